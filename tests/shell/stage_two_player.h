// A player of story stage 2 for the tests that need its scenes or its clear by play: Lion on easy, steered by
// what the screen shows. The cursor leads the flight toward the nearest target; the gun and, every third
// pass, the shield gun fire; in an event scene the dialogue is clicked on every 25 passes. The hulls stand
// until event 2, the rival fights beside the player, and each time the player's life runs out the rescue
// (event 21) takes one target off; at two targets left the rescue's goal test asks for event 2, and after
// it the hulls fall and the last rescue clears the stage.
#pragma once

#include "kit/kit_test.h"
#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "tests/support/draw_records.h"
#include "tools/runner/headless_runner.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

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

// The life at the clear: the player's life and its maximum as the last frame before the tally left them
// (the clear's coins are in by then and nothing hurts the player after the goal).
struct LifeAtClear {
    int32_t life = -1, max = -1, bar = -1;
    // Called after each pass of the stage's play.
    void Note()
    {
        if (gSceneId != SceneInGame || gStageClearFrame < 1) return;
        life = gLife;
        max = gLifeMax;
        bar = gLifeBarWidth;
    }
};

// What the tally shows once every row is up and its score has stopped counting, left unclicked: the life row's
// percentage and points, and the score line.
struct TallyFigures {
    std::string lifePercent, lifePoints, score;
};

inline TallyFigures WatchTheTallyCountUp()
{
    TallyFigures seen;
    vqtest::DrawRecording recording;
    int32_t before = -1;
    for (int pass = 0; pass < 1500 && gSceneId == SceneStageClear; ++pass) {
        KitTestSetMouse(400, 300, 0);
        recording.Restart();
        vqrunner::RunOneFrame();
        const bool settled = gStageFrame > 269 && gTallyShownScore == before;
        before = gTallyShownScore;
        if (!settled) continue;
        // the life row's count at (470, 280) and its points at (540, 308); the score at (378, 400)
        for (const KitDrawRecord& r : recording.All()) {
            if (r.kind != 'T') continue;
            if (r.x == 470 && r.y == 280) seen.lifePercent = r.text;
            if (r.x == 540 && r.y == 308) seen.lifePoints = r.text;
            if (r.x == 378 && r.y == 400) seen.score = r.text;
        }
        break;
    }
    return seen;
}

// The tally's texts for a life and a score, as the rows print them on easy (factor 0.1).
inline std::string LifePercentText(int32_t life, int32_t max)
{
    char text[32];
    std::snprintf(text, sizeof text, "%4.1f\x81\x93", life * 100.0 / max);
    return text;
}
inline std::string EasyLifePointsText(int32_t life, int32_t max)
{
    char text[32];
    std::snprintf(text, sizeof text, "=%5d", 10 * int(0.1 * (life * 100.0 / max) * 10));
    return text;
}
inline std::string ScoreText(int32_t shown)
{
    char text[32];
    std::snprintf(text, sizeof text, "%10d", int(shown));
    return text;
}

} // namespace stagetwo
