// A player of story stage 2 for the tests that need its scenes or its clear by play: Lion on easy, steered by
// what the screen shows. The cursor leads the flight toward the nearest target; the gun and, every third
// pass, the shield gun fire; in an event scene the dialogue is clicked on every 25 passes. The hulls stand
// until event 2, the rival fights beside the player, and each time the player's life runs out the rescue
// (event 21) takes one target off; at two targets left the rescue's goal test asks for event 2, and after
// it the hulls fall and the last rescue clears the stage.
#pragma once

#include "kit/kit_test.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tools/runner/headless_runner.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace stagetwo {

inline vqrunner::StageSetup StorySetup()
{
    vqrunner::StageSetup setup;
    setup.stage = 2;
    setup.storyMode = 1;
    setup.character = 1;
    setup.difficultyCode = DifficultyEasy;
    return setup;
}

// The input of one pass. Until event 2 the guns hold fire once `holdFireAt` targets or fewer are left, so
// that from then on only the rescues lower the count.
inline void PlayerInput(int pass, int holdFireAt)
{
    int x = 400, y = 300;
    double nearest = 1e18;
    for (int i = 2; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (u.alive == 0 || u.hitPoints <= 0 || u.targetClass != 1) continue;
        const double dx = u.worldX - gPlayer.worldX, dy = u.worldY - gPlayer.worldY;
        const double d = std::hypot(dx, dy);
        if (d >= nearest) continue;
        nearest = d;
        const double reach = std::min(250.0, d * 0.5);
        x = 400 + int(reach * dx / std::max(d, 1.0));
        y = 300 + int(reach * dy / std::max(d, 1.0));
    }
    const bool afterEvent2 = gStageCounters[1] > 0;
    int buttons = 0;
    if (gSceneId == SceneEvent) buttons = pass % 25 == 0 ? 1 : 0;
    else if (gStageTargetsLeft > holdFireAt || afterEvent2) buttons = pass % 3 == 0 ? 4 : 1;
    KitTestSetMouse(x, y, buttons);
}

} // namespace stagetwo
