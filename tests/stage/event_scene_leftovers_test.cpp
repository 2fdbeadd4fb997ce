// What an event scene clears on its first and last frames (the avatar's roll, the missile power's state), and
// two records the events place: the soul fire that rides beside the shield in event 71 and the ring burst that
// ends the charge of event 51.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage_scripts.h"
#include "story/story.h"
#include "units/units.h"

#include <cmath>
#include <functional>

namespace {

using stagetest::EventSceneTest;

class EventLeftoversTest : public EventSceneTest {
protected:
    // A scene without dialogue (an end sequence runs), played to its end; the frames it took.
    static int PlayQuietScene()
    {
        gEndSequenceCounter = 5;
        Enter(99);
        return RunToEnd(200);
    }
};

TEST_F(EventLeftoversTest, ARollLeftByTheLastSceneDoesNotGoOnInTheNext)
{
    PushPlayerInEvent3(0, 0.0); // event 3's push starts the avatar's roll
    ASSERT_EQ(gEventRollCounter, 1);
    Enter(99);
    RunEventScene();
    EXPECT_EQ(gEventRollCounter, 0) << "the scene's first frame sets the roll back";
}

TEST_F(EventLeftoversTest, TheMissilePowerComesBackFullWithNothingOverdrawnRefusedOrDelayed)
{
    struct Case {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"a spend (delay 300) and a refusal (flash 82)",
         [] {
             SpendMissilePower(1);
             RefuseMissiles();
         }},
        {"overdrawn",
         [] {
             for (int k = 0; k < 20 && !gMissilePowerEmpty; ++k) SpendMissilePower(1);
         }},
    };
    for (const Case& c : cases) {
        gMissilePower = 42.0;
        gMissilePowerEmpty = 0;
        gMissilePowerDelay = 0;
        gPowerFlash = 0;
        c.before();
        ASSERT_TRUE(gMissilePowerEmpty != 0 || (gMissilePowerDelay == 300 && gPowerFlash == 82)) << c.what;
        ASSERT_EQ(PlayQuietScene(), 151) << c.what;
        EXPECT_EQ(gMissilePower, 42.0) << c.what;
        EXPECT_EQ(gMissilePowerEmpty, 0) << c.what;
        EXPECT_EQ(gMissilePowerDelay, 0) << c.what;
        EXPECT_EQ(gPowerFlash, 0) << c.what;
    }
}

TEST_F(EventLeftoversTest, InEvent71SoulFireRecordZeroRidesBesideTheShield)
{
    for (int frame = 1; frame <= 3; ++frame) {
        UpdateEventScene(EventStage7);
        const ShieldRecord& s = gShields[0];
        EXPECT_EQ(gSoulFires[0].worldX, s.worldX + 100.0) << frame;
        EXPECT_EQ(gSoulFires[0].worldY, s.worldY) << frame;
    }
}

TEST_F(EventLeftoversTest, Event51sChargeEndsInARingBurstOfTheBladeCell)
{
    UnitRecord& r1 = gUnits[1];
    UnitRecord& r3 = gUnits[3];
    r1.alive = r3.alive = 1;
    r1.worldX = 5000.0;
    r1.worldY = 4000.0;
    r3.worldX = 5040.0; // within 64 px: the charge ends this frame
    r3.worldY = 4000.0;
    r3.heading = 2.0;
    const int slot = gRingExplosionNext;
    UpdateEventScene(EventStage5Scripted);
    ASSERT_EQ(gEventCounters[0], 90);
    const RingExplosion& ring = gRingExplosions[slot];
    EXPECT_EQ(ring.active, 1);
    EXPECT_EQ(ring.worldX, 5040.0);
    EXPECT_EQ(ring.angle, kGamePi);
    EXPECT_EQ(ring.imageCell, 6) << "the kind byte 6, as the stage-2 blade hits";
}

} // namespace
