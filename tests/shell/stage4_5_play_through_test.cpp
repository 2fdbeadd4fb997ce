// Stages 4 and 5 played to their clear through the player's hand alone: a driver that goes by what the screen
// shows (the stage's targets, a beam crossing the player's line, the missile warning, the shield at rest),
// flies at the nearest target, fires, rams a drifting Brond with the shield to grab and throw it, and clicks the
// event scenes' lines on. Then the kept replay must play back frame for frame from the replay list.
#include "tests/shell/play_driver.h"

#include "fx/effects.h"

#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using playthrough::Hand;
using playthrough::PlayedRun;

constexpr int kEasy = 117;
constexpr int kLisette = 0;

// A beam that runs within `margin` px of the player: where it points and how far along it the player is.
bool BeamNearPlayer(const UnitLaser& l, double margin, double& across)
{
    if (l.state == LaserStateFree) return false;
    const double c = std::cos(l.angle), s = std::sin(l.angle);
    const double px = gPlayer.worldX - l.muzzleX, py = gPlayer.worldY - l.muzzleY;
    if (px * c + py * s < -margin) return false;
    across = -px * s + py * c;
    return std::fabs(across) < margin;
}

class StageDriver {
public:
    Hand Next()
    {
        ++pass_;
        Observe();
        if (gSceneId == SceneEvent) return playdriver::ClickThroughDialogue(pass_);
        if (gSceneId != SceneInGame) return Hand{};
        Hand h;
        const int t = NearestTarget();
        double d = 1e9;
        if (t >= 0) {
            const UnitRecord& u = gUnits[t];
            const bool brond = u.behaviourType == UnitTypeBrond;
            d = playdriver::DistanceToPlayer(u);
            if (t != lastTarget_) retreating_ = false;
            lastTarget_ = t;
            if (d < (brond ? 200 : 150)) retreating_ = true;
            if (d > (brond ? 300 : 350)) retreating_ = false;
            if (retreating_) {
                const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX) + 0.8;
                h = playdriver::FlyAt(gPlayer.worldX + 200 * std::cos(a), gPlayer.worldY + 200 * std::sin(a), false, pass_);
            } else {
                const playthrough::Point p = playdriver::SteerPoint(u.worldX, u.worldY);
                h.x = p.x;
                h.y = p.y;
                if (!brond && d < 900 && pass_ % 24 != 0) h.buttons = playdriver::kLeftButton;
            }
        }
        // A beam coming or burning across the player's line: out of it sideways.
        for (const UnitLaser& l : gUnitLasers) {
            double across = 0;
            if (!BeamNearPlayer(l, 160, across)) continue;
            const double side = l.angle + (across >= 0 ? kGamePi / 2 : -kGamePi / 2);
            h = playdriver::FlyAt(gPlayer.worldX + 300 * std::cos(side), gPlayer.worldY + 300 * std::sin(side), false, pass_);
            return h;
        }
        // Missiles closing in: flares, as the warning asks.
        if (gMissileWarnCount > 0 && pass_ % 20 < 2) h.keys.push_back(gActionKeys[KeyActionFlare]);
        if (shield_.Apply(h)) return h;
        if (!playdriver::ShieldReady() || gStageFrame < 300) return h;
        if (gHeldItem.alive) {
            double x = gPlayer.worldX + 150 * std::cos(gPlayer.facing), y = gPlayer.worldY + 150 * std::sin(gPlayer.facing);
            if (t >= 0 && d < 400) x = gUnits[t].worldX, y = gUnits[t].worldY;
            shield_.Launch(x, y, false);
            shield_.Apply(h);
            return h;
        }
        if (t < 0 || d > 330) return h;
        const UnitRecord& u = gUnits[t];
        if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) return h;
        // A drifting Brond is rammed and so grabbed; the shield otherwise stays on guard.
        if (u.behaviourType != UnitTypeBrond) return h;
        shield_.Launch(u.worldX, u.worldY, u.behaviourType != UnitTypeBrond);
        shield_.Apply(h);
        return h;
    }

    int pass_ = 0;
    int lastCount_ = -1;
    int lastTarget_ = -1;
    bool retreating_ = false;
    int lastLife_ = 0;

    // The nearest stage target still standing; a hull that no weapon can hit is fought through its body.
    static int NearestTarget()
    {
        int best = -1;
        double bestD = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!playdriver::Standing(i) || u.targetClass != 1) continue;
            int aim = i;
            if (!u.targetable) {
                for (int j = 0; j < kUnitCount; ++j)
                    if (playdriver::Standing(j) && gUnits[j].parentUnit == i && gUnits[j].targetable &&
                        gUnits[j].behaviourType == UnitTypeProtectorBody)
                        aim = j;
            }
            const double d = playdriver::DistanceToPlayer(gUnits[aim]);
            if (d < bestD) {
                bestD = d;
                best = aim;
            }
        }
        return best;
    }

private:
    // The road as it went, for a run that falls short: each change of the target count.
    void Observe()
    {
        if (gStageTargetsLeft == lastCount_) return;
        road_.push_back({gStageFrame, int(gStageTargetsLeft)});
        lastCount_ = gStageTargetsLeft;
    }

public:
    struct Step {
        int stageFrame, targetsLeft;
    };
    std::vector<Step> road_;

private:
    playdriver::ShieldHand shield_;
};

std::string RoadOf(const StageDriver& driver)
{
    std::string text;
    for (const StageDriver::Step& step : driver.road_)
        text += " " + std::to_string(step.targetsLeft) + "@" + std::to_string(step.stageFrame);
    return text;
}

class StagePlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 40000;
};

// Stage 4 starts with 13 targets (the rival, four drifting Bronds, seven gem-holding wisps, the hull); at one
// left the rival comes down from the map's top and event 4 opens as it shows; its fall clears the stage.
TEST_F(StagePlayThroughTest, DISABLED_StageFourIsClearedByPlay)
{
    StartTheRun(4, kEasy, kLisette, false);
    ASSERT_EQ(gStageTargetsLeft, 13);
    PlayedRun run;
    StageDriver driver;
    const bool cleared = PlayToTheClear([&] { return driver.Next(); }, run, kMaxPasses);
    ASSERT_TRUE(cleared) << "targets left by stage frame:" << RoadOf(driver) << "; life " << gLife;
    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(4, run);
}

// Stage 5 starts with 9 targets; at 2 left its rival (record 3) enters, and seen it asks for event 5.
TEST_F(StagePlayThroughTest, DISABLED_StageFiveIsClearedByPlay)
{
    StartTheRun(5, kEasy, kLisette, false);
    ASSERT_EQ(gStageTargetsLeft, 9);
    PlayedRun run;
    StageDriver driver;
    const bool cleared = PlayToTheClear([&] { return driver.Next(); }, run, kMaxPasses);
    ASSERT_TRUE(cleared) << "targets left by stage frame:" << RoadOf(driver) << "; life " << gLife;
    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(5, run);
}

} // namespace
