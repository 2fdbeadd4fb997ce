// Capital ships: the part hit shapes, what breaking each part kind does, the sinking hull's timeline, the
// ship layouts and their refusals, the marker list, and the turret and hull behaviours on scripted player
// positions.
#include "tests/units/capital_ship_support.h"

#include "fx/effects.h"
#include "units/units_local.h"

#include <cmath>
#include <vector>

namespace {

using unitstest::kShipX;
using unitstest::kShipY;

class CapitalShipTest : public unitstest::CapitalShipWorldTest {
protected:
    void SetUp() override
    {
        CapitalShipWorldTest::SetUp();
        // Each test starts from a score of zero, so the score the kind 13 and kind 15 parts take
        // away is measured from a known value.
        gScore[0] = 0;
    }

    static int Protector()
    {
        // A protector hull at the ship's point. The result is the hull record, or -1 when the
        // spawn is refused, as the refusal test shows for these same arguments with one flag
        // changed.
        const int hull = SpawnShipType70(12, kShipX, kShipY, 0.0, 1, -1);
        // The hit test skips parts whose onScreen flag is 0, so the parts get screen positions
        // straight away.
        ShowParts();
        return hull;
    }

    // Stamps the enemy bullet ring so that a shot shows as a change of its next index.
    static int BulletsFired(int before) { return (gEnemyBulletNext - before + kEnemyBulletCount) % kEnemyBulletCount; }

    // Counts the flak shells whose state is 1. The escort test sets every state to 0 before it
    // fires, so the count is the number of shells fired since then.
    static int ActiveFlakShells()
    {
        int n = 0;
        for (const FlakShell& s : gFlakShells) n += s.state == 1;
        return n;
    }
};

// ---- part records ------------------------------------------------------------------------------------------

TEST_F(CapitalShipTest, HitShapesOfEachPartKind)
{
    const int hull = Frigate();
    ASSERT_GE(hull, 0);
    // The hull's typeValue holds the index of its first part record. The frigate's parts follow it
    // with kinds 5, 6, 7 and 8 (see FrigateLayout), so first + 1 is kind 6, first + 2 is kind 7
    // and first + 3 is kind 8.
    const int first = gUnits[hull].typeValue;
    ASSERT_GE(first, 0);
    // A hand-made part of each square kind and the protector's engine, away from the frigate.
    ShipPartRecord& square = gShipParts[40];
    square = ShipPartRecord{};
    square.partKind = 20;
    square.hittable = 1;
    square.onScreen = 1;
    square.hitPoints = 300;
    square.worldX = 20000.0;
    square.worldY = 20000.0;
    ShipPartRecord& engine = gShipParts[41];
    // The engine copies the square's flags, hit points and y of 20000, then takes its own kind and
    // x.
    engine = square;
    engine.partKind = 31;
    engine.worldX = 30000.0;

    struct Case {
        double x, y;
        int part;
        const char* rule;
    };
    // Each pair probes just inside and just outside one shape. Kind 6 hits at 24 from its centre
    // and misses at 26 (radius 25). Kind 8 hits at 14 from its segment and misses at 17 (limit
    // 15). The square hits at its corner (+45, -45) and misses at +46. Kind 31 hits at 39 and
    // misses at 41 (radius 40).
    const Case cases[] = {
        {kShipX + 76.0 + 24.0, kShipY + 79.0, first + 1, "kind 6: circle of 25 about (76, 79)"},
        {kShipX + 76.0, kShipY + 79.0 + 26.0, -1, "kind 6: outside the circle"},
        {kShipX - 154.5 + 10.0, kShipY - 43.5 + 10.0, first + 2, "kind 7: within 15 of its segment"},
        {kShipX - 150.0, kShipY + 55.0 + 14.0, first + 3, "kind 8: within 15 of its segment"},
        {kShipX - 150.0, kShipY + 55.0 + 17.0, -1, "kind 8: farther than 15"},
        {kShipX, kShipY, -1, "kind 5 is not hittable"},
        {20000.0 + 9.0 + 45.0, 20000.0 + 8.0 - 45.0, 40, "kinds 19..23: the square of 45 about (9, 8)"},
        {20000.0 + 9.0 + 46.0, 20000.0 + 8.0, -1, "kinds 19..23: outside the square"},
        {30000.0 + 110.0, 20000.0 - 78.0 + 39.0, 41, "kind 31: circle of 40 about (110, -78)"},
        {30000.0 + 110.0 + 41.0, 20000.0 - 78.0, -1, "kind 31: outside the circle"},
    };
    // HitTestShipParts returns the index of the part under the point, or -1 when no part is there.
    for (const Case& c : cases) EXPECT_EQ(HitTestShipParts(c.x, c.y), c.part) << c.rule;

    // Each flag is put back before the next one is cleared, so each check tests a single cause.
    gShipParts[first + 1].onScreen = 0;
    EXPECT_EQ(HitTestShipParts(kShipX + 76.0, kShipY + 79.0), -1) << "a part off screen is never hit";
    gShipParts[first + 1].onScreen = 1;
    gShipParts[first + 1].hittable = 0;
    EXPECT_EQ(HitTestShipParts(kShipX + 76.0, kShipY + 79.0), -1) << "a part not hittable is never hit";
}

TEST_F(CapitalShipTest, BreakingAWeakPointBlowsOffTheTurretAboveIt)
{
    const int hull = Frigate();
    const int first = gUnits[hull].typeValue;
    // A part breaks only when its hit points are 0. Setting them by hand stands in for the damage
    // that would bring them there.
    gShipParts[first + 1].hitPoints = 0; // kind 6
    DestroyShipPart(first + 1);
    EXPECT_EQ(gUnits[hull + 2].alive, 0) << "kind 6 takes the turret two records after the hull";
    EXPECT_EQ(gUnits[hull + 1].alive, 1);
    // A broken part is kept for a countdown of 80 updates before its record is cleared (see
    // ABrokenPartStays78Frames).
    EXPECT_EQ(gShipParts[first + 1].removeCountdown, 80);

    gShipParts[first + 3].hitPoints = 0; // kind 8
    DestroyShipPart(first + 3);
    EXPECT_EQ(gUnits[hull + 1].alive, 0) << "kind 8 takes the turret right after the hull";

    // With one hit point left, DestroyShipPart changes nothing: the countdown stays at 0.
    gShipParts[first + 2].hitPoints = 1; // kind 7 still holds
    DestroyShipPart(first + 2);
    EXPECT_EQ(gShipParts[first + 2].removeCountdown, 0) << "a part with hit points left does not break";
}

TEST_F(CapitalShipTest, BreakingTheEngineKillsItAndSlowsTheHull)
{
    const int hull = Protector();
    ASSERT_GE(hull, 0);
    const int first = gUnits[hull].typeValue;
    // A speed above 0.2 and a known heading show the cap. After the break the velocity is 0.2
    // along heading 0.5, about (0.1755, 0.0959).
    gUnits[hull].speed = 1.5;
    gUnits[hull].heading = 0.5;
    gShipParts[first + 1].hitPoints = 0; // kind 31
    DestroyShipPart(first + 1);
    // The engine is the record two after the protector hull (see ProtectorLayout). Breaking its
    // kind 31 part turns that record into a wreck.
    EXPECT_EQ(gUnits[hull + 2].behaviourType, UnitTypeWreck) << "the engine two records after the hull dies";
    EXPECT_LE(gUnits[hull].speed, 0.2);
    EXPECT_NEAR(gUnits[hull].velocityX, 0.2 * std::cos(0.5), 1e-12);
    EXPECT_NEAR(gUnits[hull].velocityY, 0.2 * std::sin(0.5), 1e-12);
}

TEST_F(CapitalShipTest, ScorePartsTakeScoreButNeverBelowZero)
{
    struct Case {
        uint8_t kind;
        int32_t before, after;
    };
    // Kind 13 takes 20000 (50000 becomes 30000) and kind 15 takes 10000 (25000 becomes 15000).
    // When the score is smaller than that, as with 15000 and 4000, the result is held at 0.
    for (const Case c : {Case{13, 15000, 0}, Case{13, 50000, 30000}, Case{15, 25000, 15000}, Case{15, 4000, 0}}) {
        // Clearing the table leaves record 0 as the only part, with default fields apart from the
        // ones set here.
        ClearShipParts();
        gShipParts[0].partKind = c.kind;
        gShipParts[0].hitPoints = 0;
        gScore[0] = c.before;
        DestroyShipPart(0);
        EXPECT_EQ(gScore[0], c.after) << "kind " << int(c.kind) << " from " << c.before;
    }
}

TEST_F(CapitalShipTest, ABrokenPartStays78FramesAndBreaksOnlyOnce)
{
    const int hull = Frigate();
    const int first = gUnits[hull].typeValue;
    gShipParts[first + 2].hitPoints = 0;
    // The break sets the countdown to 80. Ten updates bring it to 70. The 79th update after the
    // break clears the kind to 0 and leaves coinCode at 255.
    DestroyShipPart(first + 2);
    for (int frame = 0; frame < 10; ++frame) UpdateShipParts();
    // The turret over a weak point still takes damage after the part broke: no fresh countdown.
    DestroyShipPart(first + 2);
    EXPECT_EQ(gShipParts[first + 2].removeCountdown, 70);
    for (int frame = 10; frame < 78; ++frame) UpdateShipParts();
    EXPECT_EQ(gShipParts[first + 2].partKind, 7) << "still there after 78 frames";
    UpdateShipParts();
    EXPECT_EQ(gShipParts[first + 2].partKind, 0);
    EXPECT_EQ(gShipParts[first + 2].coinCode, 255);
}

TEST_F(CapitalShipTest, RecordsRelativeToAHullNearTheTableEndAreLeftAlone)
{
    // Kinds 2, 6, 12, 17 and 31 reach records 9, 2, 13, 1 and 2 after their owner.
    for (uint8_t kind : {2, 6, 12, 17, 31}) {
        ClearShipParts();
        gShipParts[0].partKind = kind;
        // The owner sits near the end of the unit table, so the records its kind reaches lie close
        // to or past the end. The part must still break with its usual countdown of 80.
        gShipParts[0].ownerUnit = 122;
        gShipParts[0].hitPoints = 0;
        DestroyShipPart(0);
        EXPECT_EQ(gShipParts[0].removeCountdown, 80) << "kind " << int(kind);
    }
    // These three calls have no expectations. The test passes if they return: a hull at 120, and
    // part indexes one past the end and below 0.
    gUnits[120].alive = 1;
    DestroyHullTurrets(120);
    DestroyShipPart(kShipPartCount);
    DestroyShipPart(-1);
}

// ---- the sinking hull ----------------------------------------------------------------------------------------

TEST_F(CapitalShipTest, ASinkingProtectorLosesItsTurretsThenItsPartsThenItsRecord)
{
    const int hull = Protector();
    const int first = gUnits[hull].typeValue;
    // With zero hit points, DestroyUnit turns the protector into a sinking hull with a timer of
    // 120. The timeline below counts down from there.
    gUnits[hull].hitPoints = 0;
    DestroyUnit(hull, 0);
    ASSERT_EQ(gUnits[hull].behaviourType, UnitTypeSinkingHull);
    ASSERT_EQ(gUnits[hull].stateTimer, 120);

    // The first update must not count the hull as a stage target again, so the target count is
    // read before it.
    const int targets = gStageTargetsLeft;
    // The first update brings the timer to 119. It turns the body (the record after the hull) and
    // turrets 3 to 10 into wrecks. The engine, two records after the hull, is not checked here.
    UpdateUnitType98(hull);
    EXPECT_EQ(gUnits[hull].stateTimer, 119) << "the body breaking with the turrets does not sink the hull again";
    EXPECT_EQ(gUnits[hull].behaviourType, UnitTypeSinkingHull);
    EXPECT_EQ(gStageTargetsLeft, targets);
    EXPECT_EQ(gUnits[hull + 1].behaviourType, UnitTypeWreck);
    for (int slot = 3; slot <= 10; ++slot)
        EXPECT_EQ(gUnits[hull + slot].behaviourType, UnitTypeWreck) << "turret " << slot << " dies at 119";

    while (gUnits[hull].stateTimer > 75) UpdateUnitType98(hull);
    // The parts are untouched while the timer is 75 or more.
    EXPECT_EQ(gShipParts[first].removeCountdown, 0);
    UpdateUnitType98(hull); // 74
    EXPECT_EQ(gShipParts[first].removeCountdown, 80) << "the parts break at 74";
    EXPECT_EQ(gShipParts[first + 1].removeCountdown, 80);

    // 74 more updates bring the timer from 74 down to 0. The hull is still sinking at 0, and one
    // more update frees its record.
    for (int timer = 73; timer >= 0; --timer) UpdateUnitType98(hull);
    EXPECT_EQ(gUnits[hull].behaviourType, UnitTypeSinkingHull) << "still sinking at 0";
    UpdateUnitType98(hull);
    EXPECT_EQ(gUnits[hull].alive, 0) << "the record is freed below 0";
}

TEST_F(CapitalShipTest, ASinkingFrigateKeepsItsTurretsRidingButSilent)
{
    const int hull = Frigate();
    gUnits[hull].hitPoints = 0;
    DestroyUnit(hull, 0);
    UpdateUnitType98(hull);
    UnitRecord& turret = gUnits[hull + 4];
    // Unlike the protector's turrets, the frigate's turret at slot 4 keeps its turret type after
    // the first sinking update, and its targetClass reads 2.
    EXPECT_EQ(turret.behaviourType, UnitTypeHullTurret) << "only the protector's turrets die at 119";
    EXPECT_EQ(turret.targetClass, 2);

    // A turret of a sunk hull follows the hull but neither aims nor fires.
    gUnits[hull].worldX += 50.0;
    const double aim = turret.steerTargetX;
    const int timer = turret.stateTimer;
    const int bullets = gEnemyBulletNext;
    // 140 updates span a full firing cycle of the plain gun (see
    // DefaultGunFiresOnItsFramesOnlyOnScreen). Even so, the aim, the timer and the bullet ring all
    // stay unchanged.
    for (int frame = 0; frame < 140; ++frame) UpdateUnitType80(hull + 4);
    EXPECT_DOUBLE_EQ(turret.worldX, gUnits[hull].worldX + 83.0);
    EXPECT_DOUBLE_EQ(turret.steerTargetX, aim);
    EXPECT_EQ(turret.stateTimer, timer);
    EXPECT_EQ(BulletsFired(bullets), 0);
}

// ---- layouts ---------------------------------------------------------------------------------------------------

TEST_F(CapitalShipTest, FrigateLayout)
{
    const int hull = Frigate();
    ASSERT_GE(hull, 0);
    const UnitRecord& h = gUnits[hull];
    EXPECT_EQ(h.behaviourType, UnitTypeFrigateCore);
    EXPECT_EQ(h.drawKind, 101);
    EXPECT_EQ(h.hitPoints, 950);
    EXPECT_EQ(h.targetClass, 1);
    EXPECT_EQ(gStageTargetsLeft, 1) << "the frigate is always a stage target";
    // The draw kinds of turret slots 1 to 6, in order.
    const int kinds[] = {69, 70, 65, 65, 67, 71};
    for (int slot = 1; slot <= 6; ++slot) {
        const UnitRecord& t = gUnits[hull + slot];
        EXPECT_EQ(t.behaviourType, UnitTypeHullTurret);
        EXPECT_EQ(t.parentUnit, hull);
        // Firing timers start at 26, 52, 78, 104, 130 and 156, so no two turrets share a frame.
        EXPECT_EQ(t.stateTimer, slot * 26) << "turrets fire out of step";
        EXPECT_EQ(t.hitPoints, 170);
        EXPECT_EQ(t.drawKind, kinds[slot - 1]);
    }
    // A turret's shipPartIndex names the part its damage goes to. This pairs slot 1 with kind 8
    // and slot 2 with kind 6, the same pairs the weak point test breaks.
    EXPECT_EQ(gUnits[hull + 1].shipPartIndex, h.typeValue + 3) << "damage of the limited flak gun goes to kind 8";
    EXPECT_EQ(gUnits[hull + 2].shipPartIndex, h.typeValue + 1) << "damage of the missile battery goes to kind 6";
    EXPECT_EQ(gUnits[hull + 3].typeValue, -1);
    // For a limited turret, homeX is the upper limit of its aim and homeY the lower one.
    // LimitedTurretsStayWithinTheirLimits checks the aim against these two values.
    EXPECT_DOUBLE_EQ(gUnits[hull + 5].homeX, -0.3);
    EXPECT_DOUBLE_EQ(gUnits[hull + 5].homeY, -2.9);
    const int kindsOfParts[] = {5, 6, 7, 8};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gShipParts[h.typeValue + k].partKind, kindsOfParts[k]);
}

TEST_F(CapitalShipTest, ProtectorLayout)
{
    const int hull = Protector();
    ASSERT_GE(hull, 0);
    // The body is the record after the hull and the engine the one after that. The eight turrets
    // follow at records hull + 3 to hull + 10.
    EXPECT_EQ(gUnits[hull + 1].behaviourType, UnitTypeProtectorBody) << "the body takes the free record after the hull";
    EXPECT_EQ(gUnits[hull + 1].hitPoints, 950);
    const UnitRecord& engine = gUnits[hull + 2];
    EXPECT_EQ(engine.drawKind, 77);
    EXPECT_EQ(engine.hitPoints, 30000);
    for (int slot = 3; slot <= 10; ++slot) EXPECT_EQ(gUnits[hull + slot].hitPoints, 190);
    EXPECT_EQ(gUnits[hull + 7].typeValue, 2);
    EXPECT_DOUBLE_EQ(gUnits[hull + 10].homeX, 3.1);
}

TEST_F(CapitalShipTest, AShipIsRefusedWithoutPartRecordsOrTurretRecords)
{
    // No run of four free part records: the hull is given back.
    for (int i = 0; i < kShipPartCount; i += 3) gShipParts[i].partKind = 1;
    // Marking every third record leaves free runs of only two (1 and 2, 4 and 5, and so on), one
    // short of the four the frigate needs.
    EXPECT_EQ(SpawnShipType65(kShipX, kShipY, 0.0), -1);
    // The refused spawn leaves no unit record alive and the stage target count unchanged.
    for (const UnitRecord& u : gUnits) EXPECT_EQ(u.alive, 0);
    EXPECT_EQ(gStageTargetsLeft, 0);
    // The part table is cleared again, so the two cases below fail only on unit records.
    ClearShipParts();

    // The records after the hull run past the table's end.
    for (int i = 0; i < 119; ++i) gUnits[i].alive = 1;
    // With records 0 to 118 taken, the hull would land at 119 and its six turrets would run past
    // the end of the table.
    EXPECT_EQ(SpawnShipType65(kShipX, kShipY, 0.0), -1);
    // Nothing is left alive from record 119 on, so the refused hull was given back too.
    for (int i = 119; i < kUnitCount; ++i) EXPECT_EQ(gUnits[i].alive, 0) << i;

    // A record after the hull is taken: the turret is not written over it.
    for (int i = 0; i < 119; ++i) gUnits[i].alive = 0;
    // With records 0 to 2 free, the hull would take 0 and its turrets 1 to 6, which include the
    // tank at 3.
    gUnits[3].alive = 1;
    gUnits[3].behaviourType = UnitTypeTank;
    EXPECT_EQ(SpawnShipType65(kShipX, kShipY, 0.0), -1);
    EXPECT_EQ(gUnits[3].behaviourType, UnitTypeTank);
    // The protector needs even more records after its hull, so it is refused on the same table.
    EXPECT_EQ(SpawnShipType70(12, kShipX, kShipY, 0.0, 0, -1), -1);
}

TEST_F(CapitalShipTest, MarkerListHoldsFiftyAndImageEntriesEndWithTheirUnit)
{
    // Sixty adds, with the list held at kRadarMarkerCount entries. The unit indexes wrap at the
    // table size.
    for (int i = 0; i < 60; ++i) AddRadarMarkerCircle400(i % kUnitCount);
    EXPECT_EQ(gRadarMarkerCount, kRadarMarkerCount);
    ClearRadarMarkers();

    // A second glow for the same unit adds no entry.
    AddRadarMarkerCircle70(7);
    AddRadarMarkerCircle70(7);
    EXPECT_EQ(gRadarMarkerCount, 1) << "one glow per unit";

    // The image entry for unit 9 takes index 1, after unit 7's glow at 0. An alive value of 2
    // still counts as alive.
    gUnits[9].alive = 2;
    AddRadarMarkerImage(9);
    DrawRadarMarkers(0.0, 0.0);
    EXPECT_EQ(gRadarMarkers[1].markerKind, 1) << "an alive byte of 2 must not make the entry a glow";
    gUnits[9].alive = 0;
    // DrawRadarMarkers is where an image entry ends: once its unit's alive byte is 0, the entry's
    // kind reads 0 after the draw.
    DrawRadarMarkers(0.0, 0.0);
    EXPECT_EQ(gRadarMarkers[1].markerKind, 0);
}

// ---- turret and hull behaviours --------------------------------------------------------------------------------

TEST_F(CapitalShipTest, AimTurretSnapsOrBuildsItsTurnRate)
{
    const int hull = Frigate();
    // Slot 4 is a plain gun with no aim limits, so only AimTurret's turning rule shapes the
    // results.
    const int t = hull + 4;
    struct Case {
        double playerAngle; // from the turret, at 500 px
        double aim, turnRate;
        double wantAim, wantTurnRate;
        const char* rule;
    };
    // Worked cases. An error of 1.0 from a rest turn gives a rate of 0.0045 and an aim of 0.0045.
    // A rate of -0.03 against the error is set to 0 before it builds. 0.088 + 0.0045 = 0.0925 is
    // cut to 0.09. From -3.0 toward 3.0 the raw error of 6.0 wraps to about -0.283, so the turn
    // goes negative.
    const Case cases[] = {
        {0.04, 0.0, 0.05, 0.04, 0.0, "within 0.05 the aim snaps and the turn stops"},
        {1.0, 0.0, 0.0, 0.0045, 0.0045, "the turn builds by 0.0045 toward the error"},
        {1.0, 0.0, -0.03, 0.0045, 0.0045, "a turn the other way is dropped first"},
        {1.0, 0.0, 0.088, 0.09, 0.09, "the turn is limited to 0.09"},
        {-1.0, 0.0, 0.0, -0.0045, -0.0045, "and the same the other way"},
        {3.0, -3.0, 0.0, -3.0045, -0.0045, "the error is wrapped: the short way round"},
    };
    for (const Case& c : cases) {
        UnitRecord& u = gUnits[t];
        // The player is placed from the turret's own position, so the angle to the player is
        // exactly the case's angle.
        gPlayer.worldX = u.worldX + 500.0 * std::cos(c.playerAngle);
        gPlayer.worldY = u.worldY + 500.0 * std::sin(c.playerAngle);
        u.steerTargetX = c.aim;
        u.turnRate = c.turnRate;
        EXPECT_NEAR(AimTurret(t, 3, 6.0), c.wantAim, 1e-6) << c.rule;
        EXPECT_NEAR(u.turnRate, c.wantTurnRate, 1e-12) << c.rule;
    }
}

TEST_F(CapitalShipTest, DefaultGunFiresOnItsFramesOnlyOnScreen)
{
    struct Case {
        int difficulty;
        std::vector<int> frames;
    };
    const Case cases[] = {{DifficultyEasy, {0, 21, 42, 63}}, {DifficultyNormal, {0, 17, 34, 51, 68}}};
    for (const Case& c : cases) {
        // The tables are prepared again for each difficulty, so the second frigate starts from the
        // same empty world.
        PrepareStageUnits(0, 0);
        gDifficultyCode = c.difficulty;
        const int hull = Frigate();
        UnitRecord& t = gUnits[hull + 4]; // a plain gun
        // Starting at 139 makes the loop run one full 140-frame cycle down to 0.
        t.stateTimer = 139;
        std::vector<int> fired;
        for (int frame = 0; frame < 140; ++frame) {
            const int before = gEnemyBulletNext;
            UpdateUnitType80(hull + 4);
            // The timer is recorded after the update, so the lists hold the timer values at which
            // a bullet left: every 21 on easy and every 17 on normal.
            if (BulletsFired(before) != 0) fired.push_back(t.stateTimer);
        }
        EXPECT_EQ(fired, c.frames) << "difficulty " << c.difficulty;

        // The same frigate, with the gun's onScreen flag cleared.
        t.onScreen = 0;
        const int before = gEnemyBulletNext;
        for (int frame = 0; frame < 140; ++frame) UpdateUnitType80(hull + 4);
        EXPECT_EQ(BulletsFired(before), 0) << "off screen it holds its fire";
    }
}

TEST_F(CapitalShipTest, LimitedTurretsStayWithinTheirLimits)
{
    const int hull = Frigate();
    // Slot 5: a tracer gun held between -2.9 and -0.3; slot 1: a flak gun held between 1.0 and 3.0.
    for (double playerAngle : {-1.5, 0.0, 1.5, 3.0, -3.0}) {
        for (int slot : {5, 1}) {
            UnitRecord& t = gUnits[hull + slot];
            // The player is 800 px from the turret at the given angle. Several angles lie outside
            // each gun's range, so the aim has to stop at a limit.
            gPlayer.worldX = t.worldX + 800.0 * std::cos(playerAngle);
            gPlayer.worldY = t.worldY + 800.0 * std::sin(playerAngle);
            bool touched = false;
            for (int frame = 0; frame < 200; ++frame) {
                UpdateUnitType80(hull + slot);
                // After every update the aim must lie in [homeY, homeX]. ASSERT stops the test at
                // the first frame that breaks this.
                ASSERT_GE(t.steerTargetX, t.homeY) << "slot " << slot << " player at " << playerAngle;
                ASSERT_LE(t.steerTargetX, t.homeX) << "slot " << slot << " player at " << playerAngle;
                // Only for the tracer gun, and only while its timer is 31 or more: an aim sitting
                // exactly on a limit must show a timer of 50.
                if (slot == 5 && t.stateTimer >= 31 && (t.steerTargetX == t.homeX || t.steerTargetX == t.homeY)) {
                    touched = true;
                    EXPECT_EQ(t.stateTimer, 50) << "touching a limit sets the frame to 50";
                }
            }
            // At 1.5 the player is far outside the tracer gun's range from -2.9 to -0.3. The aim
            // must reach a limit at least once.
            if (slot == 5 && playerAngle == 1.5) {
                EXPECT_TRUE(touched) << "a player below the tracer gun";
            }
        }
    }
}

TEST_F(CapitalShipTest, EscortFlakShotsPerCycleByDifficulty)
{
    struct Case {
        int difficulty;
        int auxAfterShot;
        int shotsPerCycle;
    };
    // After its first shot the auxTimer drops to 9, 41 or 77 by difficulty. On very hard it stays
    // 300, and there the cycle count is not checked.
    const Case cases[] = {{DifficultyEasy, 9, 1}, {DifficultyNormal, 41, 2}, {DifficultyHard, 77, 3},
                          {DifficultyVeryHard, 300, 0}};
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        gDifficultyCode = c.difficulty;
        UnitRecord& u = gUnits[5];
        u.alive = 1;
        u.behaviourType = UnitTypeEscortShip;
        u.worldX = kShipX;
        u.worldY = kShipY;
        u.variant = 1;
        u.auxTimer = 300;
        // From a timer of 7, the update's frame is 8, which fires while it is below auxTimer.
        u.stateTimer = 7;
        gPlayer.worldX = kShipX + 600.0;
        gPlayer.worldY = kShipY;
        u.steerTargetX = 0.0;
        // All shell states are set to 0 before each count, so the count is only the shells fired
        // since.
        for (FlakShell& s : gFlakShells) s.state = 0;
        UpdateUnitType86(5);
        ASSERT_EQ(ActiveFlakShells(), 1) << "frame 8 fires while below auxTimer";
        EXPECT_EQ(u.auxTimer, c.auxAfterShot) << "difficulty " << c.difficulty << " (very hard keeps its value)";
        if (c.shotsPerCycle == 0) continue;
        // 321 updates from a timer of 320 cover one whole cycle, so the count is the number of
        // shots per cycle.
        u.stateTimer = 320;
        for (FlakShell& s : gFlakShells) s.state = 0;
        for (int frame = 0; frame < 321; ++frame) {
            u.worldX = kShipX; // the player stays in range
            u.worldY = kShipY;
            UpdateUnitType86(5);
        }
        EXPECT_EQ(ActiveFlakShells(), c.shotsPerCycle) << "difficulty " << c.difficulty;
    }
}

TEST_F(CapitalShipTest, ATransportEscapeCountsOnlyWhenItWasTheLast)
{
    const int width = CurrentStageInfo().mapWidth;
    for (int i : {10, 11}) {
        UnitRecord& u = gUnits[i];
        u.alive = 1;
        u.behaviourType = UnitTypeTransport;
        // At 1000 px short of the map's width, one update of a transport frees its record.
        u.worldX = width - 1000.0;
        u.worldY = 1000.0;
        u.stateTimer = 0; // the next frame is 1: not a flak frame
    }
    // The counter rises only when the transport that leaves is the last one alive.
    gStageCounters[0] = 0;
    UpdateUnitType22(10);
    EXPECT_EQ(gUnits[10].alive, 0);
    EXPECT_EQ(gStageCounters[0], 0) << "another transport is still out there";
    UpdateUnitType22(11);
    EXPECT_EQ(gStageCounters[0], 1);
}

TEST_F(CapitalShipTest, ProtectorRunChecksTheIndexesItReads)
{
    const int hull = Protector();
    UnitRecord& h = gUnits[hull];
    h.variant = 7;
    // Index 200 is beyond the unit table, so the run must not read a record there. For one update
    // the hull keeps its type and moves no more than 4.2 px.
    gStageCounters[4] = 200; // no such record: the run has nowhere to go
    const double x = h.worldX;
    UpdateUnitType70(hull);
    EXPECT_EQ(h.behaviourType, UnitTypeProtectorHull);
    EXPECT_NEAR(h.worldX, x, 4.2);

    // Without its engine the hull loses a hit point a frame.
    gUnits[hull + 2].hitPoints = 0;
    // Record hull + 2 is the engine. With its hit points at 0, each update takes one hit point
    // from the hull.
    const int hp = h.hitPoints;
    UpdateUnitType70(hull);
    EXPECT_EQ(h.hitPoints, hp - 1);
}

} // namespace
