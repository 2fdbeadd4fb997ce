// The dash, the roll, overboost and the cursor chase; target tracking in the aim cone; the hit-marker slots.
#include "tests/player/player_test_support.h"

#include <cmath>

namespace {

using playertest::PlayerTest;

// Tests the dash, the roll, overboost, the cursor chase, aim-cone tracking and the marker and
// health-bar slots. Arm clears perks and every boost and overboost counter, sets magic to 10000 of
// 20000 and the cursor gain scale to 1, places the player's screen point at (400, 300), and kills
// every unit. Tests then create only the units they need through Unit, which returns a live,
// on-screen, targetable unit with 100 hit points. SetCursors moves the steering cursor and the
// mouse together because UpdatePlayerBoost reads both. Each test then calls one update per frame
// and reads the globals it changed.
class BoostTest : public PlayerTest {
protected:
    void Arm(int character)
    {
        BeginWith(character);
        for (uint8_t& perk : gGaugePerks) perk = 0;
        gPressDash = 0;
        gBoostFrames = 0;
        gPlayerPoseCode = 0;
        gOverboostLevel = 0;
        gOverboostCharge = 0;
        gOverboostAnim = 0;
        gOverboostZoom = 0;
        gCursorGainScale = 1.0;
        gCursorGainScaleTimer = 0;
        gMagicMax = 20000;
        gMagic = 10000;
        gSpeedCounterMax = 1000;
        gSpeedCounter = 0;
        gCameraZoom = 1.0;
        // The cursor tests measure from this point: 20 px off it a dash jumps the cursor, 46 px
        // off it does not.
        gPlayer.screenX = 400;
        gPlayer.screenY = 300;
        gShieldBusy[0] = 0;
        for (UnitRecord& unit : gUnits) unit.alive = 0;
    }

    static void SetCursors(int steerX, int steerY, int mouseX, int mouseY)
    {
        gSteerCursorX = steerX;
        gSteerCursorY = steerY;
        gMouseX = int16_t(mouseX);
        gMouseY = int16_t(mouseY);
    }

    static UnitRecord& Unit(int index, double worldX, double worldY, int screenX, int screenY)
    {
        UnitRecord& u = gUnits[index];
        u = UnitRecord{};
        u.alive = u.onScreen = u.targetable = 1;
        u.worldX = worldX;
        u.worldY = worldY;
        u.screenX = screenX;
        u.screenY = screenY;
        u.hitPoints = u.maxHitPoints = 100;
        u.pilotIndex = -1;
        u.parentUnit = -1;
        return u;
    }
};

TEST_F(BoostTest, TheDashCostsAThousandOrTwoHundredDuringARoll)
{
    Arm(1);
    struct Case {
        int pose, magic, allowed, left;
    };
    // Pose 30 costs 200, so 5000 leaves 4800, and 150 is still allowed and drops to 0. Pose 0
    // costs 1000: 999 is refused and kept, 1000 leaves 0, and 2500 leaves 1500.
    const Case cases[] = {{30, 150, 1, 0}, {30, 5000, 1, 4800}, {0, 999, 0, 999}, {0, 1000, 1, 0}, {0, 2500, 1, 1500}};
    for (const Case& c : cases) {
        gPlayerPoseCode = c.pose;
        gMagic = c.magic;
        EXPECT_EQ(PayDashCost(), c.allowed) << c.pose << " " << c.magic;
        EXPECT_EQ(gMagic, c.left);
    }
}

TEST_F(BoostTest, TheCursorChasesTheMouseExceptDuringTheDash)
{
    Arm(1);
    const double gain = gCursorGain;
    ASSERT_GT(gain, 0.0);
    // A refused dash (too little magic) still chases.
    gMagic = 500;
    gPressDash = 1;
    SetCursors(400, 300, 600, 200);
    UpdatePlayerBoost(1000.0, 2000.0);
    EXPECT_EQ(gBoostFrames, 0);
    // The cursor moves the gain fraction of the way from 400 toward the mouse at 600, truncated to
    // int.
    const int x = int((600 - 400) * gain + 400);
    const int y = int((200 - 300) * gain + 300);
    EXPECT_EQ(gSteerCursorX, x);
    EXPECT_EQ(gSteerCursorY, y);
    // World cursor = (screen - centre) / zoom + centre + camera. At zoom 0.5 the offset doubles.
    EXPECT_DOUBLE_EQ(gWorldCursorX, (x - 400) / 1.0 + 400.0 + 1000.0);
    gCameraZoom = 0.5;
    gPressDash = 0;
    UpdatePlayerBoost(1000.0, 2000.0);
    EXPECT_DOUBLE_EQ(gWorldCursorY, (gSteerCursorY - 300) / 0.5 + 300.0 + 2000.0);

    // A dash with the cursor near the centre puts it 100 px ahead toward the mouse and freezes it 20 frames.
    gMagic = 5000;
    gPressDash = 1;
    // From (420, 310) with the mouse at (700, 300), the dash puts the cursor 100 px ahead of the
    // centre at (500, 300) and takes 1000 magic.
    SetCursors(420, 310, 700, 300);
    UpdatePlayerBoost(0.0, 0.0);
    EXPECT_EQ(gBoostFrames, 20);
    EXPECT_EQ(gSteerCursorX, 500);
    EXPECT_EQ(gSteerCursorY, 300);
    EXPECT_EQ(gMagic, 4000);
    gPressDash = 0;
    gSpeedCounter = 0;
    // For 20 frames the cursor holds at 500 and the speed counter gains 8 a frame (160). On frame
    // 21 the chase resumes toward 700.
    for (int frame = 0; frame < 20; ++frame) UpdatePlayerBoost(0.0, 0.0);
    EXPECT_EQ(gSteerCursorX, 500);
    EXPECT_EQ(gSpeedCounter, 20 * 8);
    UpdatePlayerBoost(0.0, 0.0);
    EXPECT_GT(gSteerCursorX, 500);

    // 46 px or more from the centre: the dash starts, the cursor chases as usual.
    gPressDash = 1;
    SetCursors(446, 300, 446, 300);
    UpdatePlayerBoost(0.0, 0.0);
    EXPECT_EQ(gBoostFrames, 20);
    EXPECT_EQ(gSteerCursorX, 446);
}

TEST_F(BoostTest, HoldingTheDashKeyChargesOverboostOnTheFiftyFirstFrame)
{
    for (int character : {1, 2}) {
        Arm(character);
        gPressDash = 2;
        gSpeedCounter = 900;
        int magicBefore = gMagic;
        // Frames 1–20 cost nothing, frames 21–50 take 20 magic each, and frames 41–50 also take 20
        // speed.
        for (int frame = 1; frame <= 50; ++frame) {
            const int speedBefore = gSpeedCounter;
            magicBefore = gMagic;
            UpdateOverboost();
            EXPECT_EQ(magicBefore - gMagic, frame > 20 ? 20 : 0) << "frame " << frame;
            EXPECT_EQ(speedBefore - gSpeedCounter, frame > 40 ? 20 : 0) << "frame " << frame;
            EXPECT_EQ(gOverboostLevel, 0);
        }
        // The 51st frame switches on: level 2 for character 1 and 4 for character 2. The zoom is
        // set to 100, the charge is cleared, and a dash starts.
        UpdateOverboost();
        const int level = character == 2 ? 4 : 2;
        EXPECT_EQ(gOverboostLevel, level);
        EXPECT_EQ(gOverboostZoom, 100);
        EXPECT_EQ(gOverboostCharge, 0);
        EXPECT_EQ(gBoostFrames, 20) << "switching on dashes";

        // Running: the level halves on run frame 30.
        for (int frame = 1; frame <= 29; ++frame) UpdateOverboost();
        EXPECT_EQ(gOverboostLevel, level);
        UpdateOverboost();
        EXPECT_EQ(gOverboostLevel, level / 2);

        // A dash press switches it off.
        gBoostFrames = 0;
        gPressDash = 1;
        UpdatePlayerBoost(0.0, 0.0);
        EXPECT_EQ(gOverboostLevel, 0);
        EXPECT_EQ(gOverboostOffCooldown, 60);
        EXPECT_EQ(gOverboostAnim, 156);
        EXPECT_EQ(gBoostFrames, 0);
    }
}

TEST_F(BoostTest, ReleasingTheKeyDrainsTheCharge)
{
    Arm(1);
    gOverboostCharge = 15;
    gOverboostZoom = 25;
    gPressDash = 0;
    // One released frame takes the charge from 15 to 13 and the zoom from 25 to 15.
    UpdateOverboost();
    EXPECT_EQ(gOverboostCharge, 13);
    EXPECT_EQ(gOverboostZoom, 15);
    gOverboostCharge = 11;
    // 11 would fall to 9, below 10, so it empties instead.
    UpdateOverboost();
    EXPECT_EQ(gOverboostCharge, 0) << "below 10 it empties";
}

TEST_F(BoostTest, ARollCostsMagicAndEndsALateShieldStrike)
{
    Arm(1);
    struct Case {
        int state, timer, ends;
    };
    // A held shield ends from timer 23 but not 22. Strike ends at 16. Strike2 ends at 16 but not
    // 15. Idle never ends.
    const Case cases[] = {{ShieldStateHeld, 23, 1},   {ShieldStateHeld, 22, 0},   {ShieldStateStrike, 16, 1},
                          {ShieldStateStrike2, 15, 0}, {ShieldStateStrike2, 16, 1}, {ShieldStateIdle, 40, 0}};
    for (const Case& c : cases) {
        RestShieldAt(gPlayer.worldX, gPlayer.worldY);
        gShieldStates[0] = int8_t(c.state);
        gShieldStateTimers[0] = uint8_t(c.timer);
        gMagic = 1000;
        // Every row starts with 1000 magic and is left with 0. Each roll sets pose 30 and three
        // invulnerable ticks.
        EXPECT_EQ(StartRoll(), gRollBurst);
        EXPECT_EQ(gMagic, 0);
        EXPECT_EQ(gPlayerPoseCode, 30);
        EXPECT_EQ(gInvulnerableTicks, 3);
        EXPECT_EQ(gShieldStateTimers[0] == 0, c.ends == 1) << c.state << " " << c.timer;
    }
}

TEST_F(BoostTest, TrackingTakesTheUnitNearestTheCursorInsideTheCone)
{
    Arm(1);
    gPlayer.worldX = gPlayer.worldY = 1000.0;
    gPlayer.facing = 0.0;
    gAimConeHalfAngle = 0.5;
    gAimMode = 1;
    gAimLock = 1;
    gAimOpen = 0;
    gCameraFollowUnit = -1;
    gSteerCursorX = 600;
    gSteerCursorY = 300;
    // The units stand 300 px ahead of the player at (1000, 1000). Unit 4 lies at atan2(400, 300) ≈
    // 0.93 rad, past the 0.5 half-angle.
    Unit(2, 1300.0, 1000.0, 650, 300);  // ahead, 50 px from the cursor
    Unit(3, 1300.0, 1010.0, 550, 300);  // ahead, 50 px: equal, the earlier stays
    Unit(4, 1300.0, 1400.0, 600, 300);  // on the cursor but outside the cone
    Unit(5, 1300.0, 990.0, 680, 300);   // farther from the cursor
    UpdateTargetTracking();
    EXPECT_EQ(gCameraFollowUnit, 2);
    EXPECT_EQ(gAimOpen, 1);

    // Dropped when it leaves the cone.
    gUnits[2].worldY = 1500.0;
    UpdateTargetTracking();
    EXPECT_EQ(gCameraFollowUnit, -1);
    EXPECT_EQ(gReticleX, 400);

    // No wrap across the seam: facing just under pi, a unit just past it lies outside.
    for (int i = 2; i <= 5; ++i) gUnits[i].alive = 0;
    gPlayer.facing = 3.1;
    // Unit 6 lies at -3.04 rad, 6.14 from the facing by plain subtraction, so it counts as
    // outside. Unit 7 at +3.04 is 0.06 away and inside.
    Unit(6, 1000.0 - 300.0 * std::cos(0.1), 1000.0 - 300.0 * std::sin(0.1), 500, 300);
    EXPECT_EQ(IsUnitInAimCone(6), 0) << "at -3.04 rad, 0.14 rad round the seam";
    Unit(7, 1000.0 - 300.0 * std::cos(0.1), 1000.0 + 300.0 * std::sin(0.1), 500, 300);
    EXPECT_EQ(IsUnitInAimCone(7), 1);

    // The cone closes once the flight step is let go, then tracking ends.
    gAimLock = 0;
    // The first call only narrows the opening. The second brings it to 0 and clears the aim mode.
    gAimOpen = 2;
    UpdateTargetTracking();
    EXPECT_EQ(gAimMode, 1);
    UpdateTargetTracking();
    EXPECT_EQ(gAimOpen, 0);
    EXPECT_EQ(gAimMode, 0);
}

TEST_F(BoostTest, AReticleOverAnUnknownTargetClassDrawsNothing)
{
    Arm(1);
    // Class 9 draws nothing, yet the reticle still moves to the unit's screen x of 650.
    Unit(2, 1300.0, 1000.0, 650, 300).targetClass = 9;
    gCameraFollowUnit = 2;
    gTrackedFrames = 40;
    gAimOpen = 30;
    DrawReticle();
    EXPECT_EQ(gReticleX, 650);
}

TEST_F(BoostTest, MarkerSlotsHoldEightHitsAFrame)
{
    ResetMarkerSlots();
    // The ninth add falls outside the slots: slots 0–7 hold units 0–7, and slot 7 keeps x 70.
    for (int k = 0; k < 9; ++k) AddMarkerSlot(0, 10.0 * k, 0.0, 0.0, k);
    for (int k = 0; k < kMarkerSlotCount; ++k) EXPECT_EQ(gMarkerSlots[k].unit, k);
    EXPECT_EQ(gMarkerSlots[7].x, 70.0) << "the ninth hit is not recorded";
    ResetMarkerSlots();
    for (const MarkerSlot& slot : gMarkerSlots) EXPECT_EQ(slot.kind, 255);
}

TEST_F(BoostTest, HealthBarsRefreshOrReplaceTheOldest)
{
    for (UnitHealthBar& bar : gUnitHealthBars) bar = UnitHealthBar{};
    AddUnitHealthBar(1);
    AddUnitHealthBar(2);
    gUnitHealthBars[0].timer = 30;
    // Adding a unit already shown refreshes its slot's timer to 64 instead of taking a new slot.
    AddUnitHealthBar(1);
    EXPECT_EQ(gUnitHealthBars[0].timer, 64);
    AddUnitHealthBar(3);
    AddUnitHealthBar(4);
    gUnitHealthBars[2].timer = 5;
    gUnitHealthBars[3].timer = 5;
    // Slots 2 and 3 tie at the lowest timer, 5. The new unit takes slot 2 and slot 3 keeps unit 4.
    AddUnitHealthBar(9);
    EXPECT_EQ(gUnitHealthBars[2].unit, 9) << "the first of the smallest timers";
    EXPECT_EQ(gUnitHealthBars[3].unit, 4);
}

} // namespace
