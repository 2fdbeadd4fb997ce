// Stages 6 and 7 played to their clear by a player's hand.
#include "tests/shell/play_through_support.h"

#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"
#include "fx/effects.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;
using playthrough::ScreenOf;

// The player's screen point.
Point PlayerOnScreen() { return ScreenOf(gPlayer.worldX, gPlayer.worldY); }

// The enemy nearest the player that shots can hit: one on screen first, else the nearest the radar shows.
int NearestEnemy()
{
    int best = -1;
    double bestD = 1e18;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (!u.alive || u.hitPoints <= 0 || !u.targetable) continue;
        double d = std::hypot(u.worldX - gPlayer.worldX, u.worldY - gPlayer.worldY);
        if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) d += 100000;
        if (gStageNumber == 7 && u.behaviourType != UnitTypeMeteorPiece && u.behaviourType != UnitTypeMeteor) d += 1000000;
        if (d < bestD) bestD = d, best = i;
    }
    return best;
}

// A hand that flies at the nearest enemy, fires both guns in short pulls (a fresh pull launches the missiles
// once something is locked), keeps a little way off what it shoots and inside the map, and drops flares when
// the missile alert sounds.
struct Gunner {
    int pass = 0;
    int aimAt = -1;
    int standOff = getenv("SO") ? atoi(getenv("SO")) : 140;
    Hand operator()()
    {
        Hand h;
        ++pass;
        const Point me = PlayerOnScreen();
        const StageInfo& map = CurrentStageInfo();
        const double margin = 700;
        aimAt = NearestEnemy();
        auto steerTo = [&](double wx, double wy, int len) {
            const double a = std::atan2(wy - gPlayer.worldY, wx - gPlayer.worldX);
            h.x = me.x + int(len * std::cos(a)), h.y = me.y + int(len * std::sin(a));
        };
        if (gPlayer.worldX < margin || gPlayer.worldY < margin || gPlayer.worldX > map.mapWidth - margin ||
            gPlayer.worldY > map.mapHeight - margin) {
            steerTo(map.mapWidth / 2.0, map.mapHeight / 2.0, 200);
        } else if (aimAt >= 0) {
            const UnitRecord& u = gUnits[aimAt];
            const Point p = ScreenOf(u.worldX, u.worldY);
            if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) {
                steerTo(u.worldX, u.worldY, 200);
            } else if (std::hypot(p.x - me.x, p.y - me.y) < (aimAt <= 2 ? standOff : 140)) {
                const double a = std::atan2(me.y - p.y, me.x - p.x) + 0.6;
                h.x = me.x + int(200 * std::cos(a)), h.y = me.y + int(200 * std::sin(a));
            } else {
                // Guns for a while, then the cursor held still on the enemy until it locks, then one pull of
                // the player gun launches the missiles at what is locked (a shot would delay the lock).
                h.x = p.x, h.y = p.y;
                const int phase = pass % 150;
                if (phase < 90) h.buttons = (pass % 2) ? 1 | 4 : 0;
                else if (phase == 149 && gLockOnCount > 0) h.buttons = 1;
            }
        } else {
            const double a = pass * 0.01;
            h.x = me.x + int(150 * std::cos(a)), h.y = me.y + int(150 * std::sin(a));
        }
        if (gSceneId == SceneEvent) {
            h.x = 400, h.y = 300;
            h.buttons = pass % 16 == 0 ? 1 : 0; // a click moves the dialogue on
            return h;
        }
        if (gMissileWarnCount > 0 && pass % 20 == 0) h.keys.push_back(47);
        h.x = std::clamp(h.x, 110, 690), h.y = std::clamp(h.y, 30, 570);
        return h;
    }
};

class Stage67PlayThroughTest : public playthrough::PlayThroughTest {};

TEST_F(Stage67PlayThroughTest, Explore6)
{
    StartTheRun(6, 117, getenv("CH") ? atoi(getenv("CH")) : 1, false);
    PlayedRun run;
    Gunner gunner;
    int pass = 0;
    auto driver = [&]() {
        const Hand h = gunner();
        ++pass;
        if (pass % 600 == 0)
            std::printf("pass %d sf %d scene %d wave %d timer %d left %d life %d shield %d at %d %d aim %d type %d hp %d locks %d\n", pass, gStageFrame,
                        int(gSceneId), gStageCounters[0], gWaveTimer, gStageTargetsLeft, gLife, gShield,
                        int(gPlayer.worldX), int(gPlayer.worldY), gunner.aimAt,
                        gunner.aimAt >= 0 ? gUnits[gunner.aimAt].behaviourType : -1,
                        gunner.aimAt >= 0 ? gUnits[gunner.aimAt].hitPoints : 0, gLockOnCount);
        return h;
    };
    const bool cleared = PlayToTheClear(driver, run, 40000);
    std::printf("cleared %d at %d passes %d\n", cleared, run.clearedAtStageFrame[6], pass);
}

TEST_F(Stage67PlayThroughTest, Explore7)
{
    StartTheRun(7, 117, getenv("CH") ? atoi(getenv("CH")) : 1, true);
    PlayedRun run;
    Gunner gunner;
    int pass = 0;
    auto driver = [&]() {
        const Hand h = gunner();
        ++pass;
        if (pass % 600 == 0) {
            std::printf("pass %d sf %d scene %d c %d %d %d %d clock %d life %d shield %d aim %d type %d hp %d locks %d levels", pass, gStageFrame,
                        int(gSceneId), gStageCounters[0], gStageCounters[1], gStageCounters[3], gStageCounters[6], gStage7Clock, gLife, gShield,
                        gunner.aimAt, gunner.aimAt >= 0 ? gUnits[gunner.aimAt].behaviourType : -1,
                        gunner.aimAt >= 0 ? gUnits[gunner.aimAt].hitPoints : 0, gLockOnCount);
            for (int i = 0; i < kUnitCount; ++i) if (gUnits[i].behaviourType == UnitTypeMeteorPiece && gUnits[i].alive) std::printf(" %d", gUnits[i].sizeClass);
            const UnitRecord* core = gStageCounters[4] < kUnitCount ? &gUnits[gStageCounters[4]] : nullptr;
            if (core) std::printf(" core %d at %d %d", core->hitPoints, int(core->worldX), int(core->worldY));
            std::printf("\n");
        }
        return h;
    };
    const bool cleared = PlayToTheClear(driver, run, 40000);
    std::printf("cleared %d at %d passes %d\n", cleared, run.clearedAtStageFrame[7], pass);
}

} // namespace
