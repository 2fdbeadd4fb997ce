// The vitals: damage through the shield and life by character and attack type, the low-shield bleed, the
// shield's break and recovery, regeneration from coins and the HUD, magic, and the defeat sequence frame by
// frame with its stored result.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"

namespace {

using playertest::PlayerTest;

class VitalsTest : public PlayerTest {
protected:
    // Starts the character's stage, then zeroes overboost, the gauge bonus (stage counter 7), hit
    // stun and gauge charge, sets base zoom 1 and a shield circle radius of 30 (below the 70 that
    // makes a ramming shield), so each case's numbers follow only from what it sets itself.
    void Begin(int character, int stage = 1)
    {
        BeginWith(character, stage);
        gShieldHitCircles[0].radius = 30.0;
        gBaseZoom = 1.0;
        gOverboostLevel = 0;
        gStageCounters[7] = 0;
        gHitStun = 0;
        gGaugeCharge = 0;
    }
};

// One blocked hit: the inputs set before DamagePlayerShield, then the shield loss and hit stun it
// must give.
struct ShieldCase {
    const char* what;
    int character;
    int attackType;
    double baseZoom;
    int gaugeBonus;
    int overboost;
    int cost;     // trunc(base x 0.01 x k x f)
    int hitStun;  // 120 unless the character's factor is 0
};

TEST_F(VitalsTest, ABlockedHitCostsTheShieldByCharacterTypeAndSpeed)
{
    const ShieldCase cases[] = {
        {"Lion blocks a missile at zoom 1.0, bonus 10", 1, AttackTypeMissile, 1.0, 10, 0, 155, 120},
        {"Lisette blocks a fast bullet for nothing", 0, AttackTypeFastBullet, 1.0, 0, 0, 0, 0},
        {"Corona blocks a blade", 2, AttackTypeMelee, 1.0, 0, 0, 60, 120},
        {"an overboosting Lion blocks flak: f = 2 - zoom", 1, AttackTypeFlak, 0.8, 0, 1, 108, 120},
        {"a fast Lion blocks a bullet: f = zoom", 1, AttackTypeBullet, 0.7, 0, 0, 14, 120},
    };
    // Each row restarts the stage, so the shield, stun and indicator left by the row before cannot
    // carry over.
    for (const ShieldCase& c : cases) {
        Begin(c.character);
        gBaseZoom = c.baseZoom;
        gStageCounters[7] = uint8_t(c.gaugeBonus);
        gOverboostLevel = int8_t(c.overboost);
        // The cost is measured as a drop from whatever shield the stage starts with, not from the
        // maximum.
        const int32_t before = gShield;
        DamagePlayerShield(c.attackType, 0.0);
        EXPECT_EQ(before - gShield, c.cost) << c.what;
        EXPECT_EQ(gHitStun, c.hitStun) << c.what;
        // No row breaks the shield, so the recovery countdown stays 0; the indicator is set even
        // on the zero-cost row.
        EXPECT_EQ(gShieldRecovery, 0) << c.what;
        EXPECT_EQ(gHitIndicatorFrames[2], 396) << c.what << ": the shield-hit indicator";
    }
}

TEST_F(VitalsTest, ARammingShieldOnlyChargesTheGaugeUpTo1000)
{
    Begin(1);
    // Radius 70 makes the shield a ramming one: the hit charges the gauge instead of costing the
    // shield or stunning.
    gShieldHitCircles[0].radius = 70.0;
    gGaugeCharge = 995;
    const int32_t shield = gShield;
    DamagePlayerShield(AttackTypeMissile, 0.0);
    EXPECT_EQ(gGaugeCharge, 1000) << "+ trunc(12 x 0.75), capped";
    EXPECT_EQ(gShield, shield);
    EXPECT_EQ(gHitStun, 0);
}

TEST_F(VitalsTest, ALowShieldBleedsIntoLifeUnlessEasy)
{
    Begin(0); // Lisette: threshold 500, shield maximum 600, life maximum 800
    ASSERT_EQ(gShieldMax, 600);
    ASSERT_EQ(gLifeMax, 800);
    struct {
        int bonus;
        int easy;
        int bleed;
    } cases[] = {
        {0, 0, 20},  // trunc(0.5 x 0.3 x 800 x 100 / 600)
        {10, 0, 18}, // trunc(0.5 x 0.28 x 800 x 100 / 600)
        {0, 1, 0},
    };
    for (const auto& c : cases) {
        // Both values are reset each row because ApplyShieldDamage lowers both.
        gLife = 800;
        // 250 less 100 leaves 150, below Lisette's threshold of 500, so the bleed applies.
        gShield = 250;
        gStageCounters[7] = uint8_t(c.bonus);
        // This flag stands for easy: set, the shield still falls but life is untouched.
        gNoShieldBleed = uint8_t(c.easy);
        ApplyShieldDamage(100);
        EXPECT_EQ(800 - gLife, c.bleed) << "bonus " << c.bonus << ", easy " << c.easy;
        EXPECT_EQ(gShield, 150);
        if (c.bleed) {
            EXPECT_EQ(gLifeBarWidth, gLife * 140 / 800);
        }
    }
    gNoShieldBleed = 0;
    gLife = 5;
    gShield = 10;
    // 10 - 300 = -290; the bleed would take more than the 5 points of life but stops at 1.
    ApplyShieldDamage(300);
    EXPECT_EQ(gLife, 1) << "the bleed never takes the last point of life";
    EXPECT_EQ(gShield, -290) << "the shield value may go negative";
    // With combat off, ApplyShieldDamage changes nothing.
    gEnemyFireEnabled = 0;
    ApplyShieldDamage(50);
    EXPECT_EQ(gShield, -290) << "nothing while combat is off";
}

TEST_F(VitalsTest, TheShieldBreaksAndComesBackAfterItsCountdown)
{
    Begin(0);
    gRefillBonus = 7;
    const int breaks = gShieldBreakCount;
    // The next effect slot is read before the break, so the burst flash it spawns is found at that
    // index.
    const int slot = gEffectSlotNext;
    // One point left, so any costing hit breaks the shield.
    gShield = 1;
    DamagePlayerShield(AttackTypeMissile, 0.0);
    EXPECT_EQ(gShieldRecovery, 421);
    EXPECT_EQ(gShieldStates[0], ShieldStateBroken);
    EXPECT_EQ(gShieldShotReady[0], 0);
    EXPECT_EQ(gShieldBreakCount, breaks + 1);
    EXPECT_EQ(gHitShake, 30);
    EXPECT_EQ(gHitStun, 0);
    EXPECT_EQ(gRefillBonus, 0) << "falls by 10, not below 0";
    EXPECT_EQ(gHitIndicatorFrames[1], 396);
    const EffectSlot& burst = gEffectSlots[slot];
    EXPECT_EQ(burst.effectType, EffectTypeFlash);
    EXPECT_EQ(burst.timer, 20);
    EXPECT_EQ(burst.alphaParam, 31);
    EXPECT_EQ(burst.worldX, gPlayer.worldX);

    // A blocked hit on a broken shield only charges the gauge.
    const int32_t shield = gShield;
    DamagePlayerShield(AttackTypeBullet, 0.0);
    EXPECT_EQ(gShield, shield);

    // Calls 1 to 420 keep it broken; call 421 ends the countdown.
    for (int frame = 1; frame < 421; ++frame) {
        RegenerateShield();
        ASSERT_EQ(gShieldStates[0], ShieldStateBroken) << "frame " << frame;
    }
    RegenerateShield();
    EXPECT_EQ(gShieldRecovery, 0);
    EXPECT_EQ(gShield, gShieldMax) << "back whole on frame 421";
    EXPECT_EQ(gShieldStates[0], ShieldStateIdle);
    EXPECT_EQ(gShieldShotReady[0], 1);
}

TEST_F(VitalsTest, TheGaugeBonusReturnsTheShieldEarlyWhileBodyHitsStillReachLife)
{
    Begin(1);
    gStageCounters[7] = 10;
    BreakPlayerShield();
    // With bonus 10, call 411 brings the countdown from 421 down to 10 and the shield returns
    // whole then, before the countdown ends.
    for (int frame = 1; frame < 411; ++frame) RegenerateShield();
    EXPECT_EQ(gShieldStates[0], ShieldStateBroken);
    RegenerateShield();
    EXPECT_EQ(gShieldRecovery, 10);
    EXPECT_EQ(gShield, gShieldMax) << "the countdown reached the bonus";
    const int32_t life = gLife;
    // The countdown still running, a body hit goes to life.
    DamagePlayerLife(AttackTypeBullet, gPlayer.worldX, gPlayer.worldY);
    EXPECT_EQ(life - gLife, 97) << "trunc(100 x 0.97) while the countdown still runs";
}

TEST_F(VitalsTest, TheShieldRegeneratesOnlyWithoutStunAndOnlyOnDrawnHudFrames)
{
    Begin(0);
    gShield = 300;
    gHitStun = 2;
    // A stun of 2 takes two calls to run out; only the third call adds a point.
    RegenerateShield();
    RegenerateShield();
    EXPECT_EQ(gShield, 300) << "the stun runs out first";
    RegenerateShield();
    EXPECT_EQ(gShield, 301);

    // Five frames with the HUD hidden add nothing; five with it shown add one point each.
    gHudVisible = 0;
    for (int k = 0; k < 5; ++k) Frame(600, 300);
    EXPECT_EQ(gShield, 301) << "hidden HUD: no regeneration";
    gHudVisible = 1;
    for (int k = 0; k < 5; ++k) Frame(600, 300);
    EXPECT_EQ(gShield, 306);
}

TEST_F(VitalsTest, BodyHitsWearTheShieldThenLife)
{
    Begin(1);
    const int32_t shield = gShield;
    // The first hit meets a standing shield; setting the recovery countdown below makes later hits
    // reach life.
    DamagePlayerLife(AttackTypeFlak, 0.0, 0.0);
    EXPECT_EQ(shield - gShield, 150) << "the standing shield takes the whole base damage";
    EXPECT_EQ(gHitIndicatorFrames[0], 396);
    EXPECT_EQ(gHitStun, 120);

    gShieldRecovery = 200;
    gLife = 1600;
    const struct {
        int type;
        int loss;
        int shake;
    } cases[] = {{AttackTypeBullet, 100, 30}, {AttackTypeFastBullet, 2, 4}, {AttackTypeMelee, 200, 30}};
    for (const auto& c : cases) {
        const int32_t life = gLife;
        DamagePlayerLife(c.type, 0.0, 0.0);
        EXPECT_EQ(life - gLife, c.loss) << "type " << c.type;
        EXPECT_EQ(gHitShake, c.shake) << "type " << c.type;
        // The bar scales life to 140 px at Lion's maximum of 1600.
        EXPECT_EQ(gLifeBarWidth, gLife * 140 / 1600);
    }
}

TEST_F(VitalsTest, StageTwoCannotBeLost)
{
    Begin(0, 2);
    gShieldRecovery = 200;
    gLife = 50;
    // On stage 2 a killing blow holds life at 1 and asks for event 21 instead of starting the
    // defeat.
    DamagePlayerLife(AttackTypeMelee, 0.0, 0.0);
    EXPECT_EQ(gLife, 1);
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, 21);
    EXPECT_EQ(gDefeatTimer, 0);
    // The request is cleared so it does not carry into whatever runs next.
    gEventRequest = 0;
}

TEST_F(VitalsTest, LifeBelowZeroWithCombatOffDoesNothingAndKeepsTheBarOnTheGauge)
{
    Begin(0);
    gShieldRecovery = 200;
    gEnemyFireEnabled = 0;
    gLife = 50;
    DamagePlayerLife(AttackTypeMelee, 0.0, 0.0);
    EXPECT_EQ(gLife, -150);
    EXPECT_EQ(gDefeatTimer, 0) << "no defeat during scripted scenes";
    // Life of -150 gives a bar of 0, and life above the maximum gives the full 140.
    EXPECT_EQ(gLifeBarWidth, 0) << "not a wrapped byte";
    gLife = 2000;
    UpdateLifeBarWidth();
    EXPECT_EQ(gLifeBarWidth, 140);
}

TEST_F(VitalsTest, TheDefeatRunsOnItsFrames)
{
    Begin(0);
    gStoryMode = 1;
    gScore[0] = 1234;
    gShieldRecovery = 200;
    gLife = 100;
    DamagePlayerLife(AttackTypeMelee, 0.0, 0.0);
    // A killing blow with combat on starts the defeat at timer 1 and turns combat and the HUD off.
    ASSERT_EQ(gDefeatTimer, 1);
    EXPECT_EQ(gEnemyFireEnabled, 0);
    EXPECT_EQ(gHudVisible, 0);
    EXPECT_EQ(gPlayerPoseCode, 29);
    EXPECT_EQ(gLifeBarWidth, 0);

    // Score slot 1 is set to -1 so the moment the score is copied there can be seen.
    gScore[1] = -1;
    gPlayerVisible = 1;
    int vanished = 0, stored = 0, fadeFrom = 0, title = 0;
    // The argument cycles through 0 to 5; the loop keeps the timer at which each milestone first
    // happens.
    for (int frame = 0; frame < 600 && gSceneId == SceneInGame; ++frame) {
        const uint8_t fadeBefore = gFadeLevel;
        UpdateDefeatSequence(frame % 6);
        if (!stored && gScore[1] == 1234) stored = gDefeatTimer;
        if (!vanished && !gPlayerVisible) vanished = gDefeatTimer;
        if (!fadeFrom && gFadeMode == 3) fadeFrom = gDefeatTimer;
        ASSERT_EQ(gInvulnerableTicks, 2);
        if (gSceneId != SceneInGame) {
            title = gDefeatTimer;
            // These checks take a fade of 5 a step: the scene leaves on the step whose level
            // before was within 5 of passing 120.
            EXPECT_GT(fadeBefore + 5, 120) << "the title returns once the fade passes 120";
            EXPECT_LE(fadeBefore, 120) << "and not a frame later";
        }
    }
    EXPECT_EQ(stored, 60);
    EXPECT_EQ(gReplayLastStoredStage, 1);
    EXPECT_EQ(vanished, 94);
    EXPECT_EQ(fadeFrom, 281);
    EXPECT_GT(title, 281);
}

TEST_F(VitalsTest, ALostSurvivalRunRecordsNoNegativeLife)
{
    Begin(1);
    gSurvivalMode = 1;
    gShieldRecovery = 200;
    gLife = 10;
    DamagePlayerLife(AttackTypeMelee, 0.0, 0.0);
    ASSERT_LT(gLife, 0);
    while (gDefeatTimer < 60) UpdateDefeatSequence(0);
    // The stored survival life is 0, not the negative life left by the blow.
    EXPECT_EQ(gSurvivalPlayerLife[1], 0);
    gSurvivalMode = 0;
}

TEST_F(VitalsTest, CoinsRefillTheShieldAndLife)
{
    Begin(1); // Lion: life maximum 1600
    gScore[0] = 0;
    gRefillBonus = 49;
    // With the flag 1, a coin pays the bonus x 20 into the score and raises the bonus by 1, up to
    // 50.
    RefillShield(1);
    EXPECT_EQ(gScore[0], 49 * 20) << "the bonus pays below a gauge of 20000";
    EXPECT_EQ(gRefillBonus, 50);
    RefillShield(1);
    EXPECT_EQ(gRefillBonus, 50) << "capped";
    gShield = gShieldMax - 4;
    // With the flag 0, a coin adds 10 to the shield.
    RefillShield(0);
    EXPECT_EQ(gShield, gShieldMax) << "+10, capped";
    gShieldRecovery = 15;
    gShield = 0;
    // While the countdown runs, a coin takes 10 off it: 15 to 5, then 5 to 1, its floor.
    RefillShield(0);
    EXPECT_EQ(gShieldRecovery, 5);
    RefillShield(0);
    EXPECT_EQ(gShieldRecovery, 1) << "not below 1";

    gLifeRegenRate = 1.0;
    gGaugePerks[16] = 0;
    gLife = 160; // 10 %: factor 3.51 of 8
    // 160 + 28 = 188; at 1500 the same call adds only 4.
    RegenerateLife(1);
    EXPECT_EQ(gLife, 188);
    gLife = 1500; // held at 90 %: factor 0.53 of 8
    RegenerateLife(1);
    EXPECT_EQ(gLife, 1504);
    // With the flag 0, no life is added.
    RegenerateLife(0);
    EXPECT_EQ(gLife, 1504);
}

TEST_F(VitalsTest, MagicRegeneratesAndOverboostDrainsItToTheSwitchOff)
{
    Begin(0); // Lisette: magic 14000, drain 12
    gOverboostDrain = 12;
    gOverboostMagicCap = 20;
    gMagic = 1000;
    gInvulnerableTicks = 0;
    // The gain is 38 with argument 0, 20 with argument 1, and 26 while invulnerable.
    UpdateMagic(0);
    EXPECT_EQ(gMagic, 1038);
    UpdateMagic(1);
    EXPECT_EQ(gMagic, 1058);
    gInvulnerableTicks = 3;
    UpdateMagic(0);
    EXPECT_EQ(gMagic, 1084);
    gMagic = gMagicMax - 5;
    UpdateMagic(0);
    EXPECT_EQ(gMagic, gMagicMax);

    gOverboostLevel = 1;
    gMagic = 5000;
    // Under overboost, 5000 is first held to 20 % of 14000, 2800, then drained by 12.
    UpdateMagic(0);
    EXPECT_EQ(gMagic, 2800 - 12) << "held to 20 % first";
    gMagic = 105;
    // 105 - 12 = 93: above 100 before the drain, so overboost stays on; the next call finds 93 and
    // turns it off.
    UpdateMagic(0);
    EXPECT_EQ(gMagic, 93);
    EXPECT_EQ(gOverboostLevel, 1);
    UpdateMagic(0);
    EXPECT_EQ(gOverboostLevel, 0) << "switched off at 100 or less";
    EXPECT_EQ(gOverboostAnim, 156);
}

} // namespace
