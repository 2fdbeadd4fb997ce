// The meteor of stage 7: the guarded core and when it opens, a piece's break and restore, the drum placement,
// the pieces' reset with the core, the death sequence's bursts, the visibility by group, the draw order and the
// glow a breaking piece leaves.
// The pieces are placed away from the records just before the core, as the free-record search may place them.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "fx/fx_local.h"
#include "stage/stage_scripts.h"
#include "tests/support/draw_records.h"
#include "tests/fx/fx_test_support.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using stagetest::StageWorldTest;

constexpr int kCore = 60;
constexpr int kFirstPiece = 20;

class MeteorTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        ResetMeteorWorld();
    }

    static void ResetMeteorWorld()
    {
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        for (uint8_t& c : gStageCounters) c = 0;
        for (RayExplosion& r : gRayExplosions) r = RayExplosion{};
        gRayExplosionNext = 0;
        gSpawnByClassOnly = 0;
        gStageNumber = 7;
        gEndSequenceCounter = 0;
        gDefeatTimer = 0;
        gEnemyFireEnabled = 1;
        gDifficultyCode = DifficultyNormal;
        gPlayer.worldX = 9000;
        gPlayer.worldY = 9000;
        PlaceMeteor();
    }

    static UnitRecord& Core() { return gUnits[kCore]; }
    static UnitRecord& Piece(int slot) { return gUnits[kFirstPiece + slot]; }

    // The core in record 60, its pieces in records 20..31; records 48..59 hold fully broken decoys of the same
    // type that belong to no meteor.
    static void PlaceMeteor()
    {
        UnitRecord& c = Core();
        c.alive = 1;
        c.behaviourType = UnitTypeMeteor;
        c.drawKind = UnitDrawKindMeteor;
        c.drawLayer = 99;
        c.hitPoints = c.maxHitPoints = 15000;
        c.typeParam = 0;
        c.targetable = 0;
        c.worldX = 1000;
        c.worldY = 2000;
        for (int slot = 0; slot < 12; ++slot) {
            UnitRecord& p = Piece(slot);
            p.alive = 1;
            p.behaviourType = UnitTypeMeteorPiece;
            p.variant = uint8_t(slot);
            p.hitPoints = p.maxHitPoints = 12000;
            p.typeParam = 32;
            p.targetable = 1;
            p.parentUnit = kCore;
            c.historyHeading[slot] = kFirstPiece + slot;
            UnitRecord& decoy = gUnits[kCore - 12 + slot];
            decoy.alive = 1;
            decoy.behaviourType = UnitTypeMeteorPiece;
            decoy.sizeClass = 4;
            decoy.hitPoints = 12000;
            decoy.parentUnit = -1;
        }
    }

    static int CountAlive(int type)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.alive != 0 && u.behaviourType == type;
        return n;
    }
};

TEST_F(MeteorTest, CoreStaysGuardedUntilItsOwnLastPieceIsFullyBroken)
{
    for (int slot = 0; slot < 12; ++slot) Piece(slot).sizeClass = 4;
    Piece(7).sizeClass = 3;
    Core().hitPoints = 9000; // damage taken while guarded
    UpdateUnitType40(kCore);
    EXPECT_EQ(Core().hitPoints, 15000) << "no damage sticks";
    EXPECT_EQ(Core().targetable, 0) << "the decoys before the core are not its pieces";
    EXPECT_EQ(Core().typeParam, 0);

    Piece(7).sizeClass = 4;
    UpdateUnitType40(kCore);
    EXPECT_EQ(Core().targetable, 1);
    EXPECT_EQ(Core().typeParam, 32);
    EXPECT_EQ(Core().kindFlag, 2);
    Core().hitPoints = 9000;
    UpdateUnitType40(kCore);
    EXPECT_EQ(Core().hitPoints, 9000) << "an open core keeps its damage";
}

TEST_F(MeteorTest, CoreWithATableOutsideTheUnitsNeverReadsPastIt)
{
    // A core in record 3 has no twelve records before it; an index out of the table names no piece.
    UnitRecord& c = gUnits[3];
    c = Core();
    for (int slot = 0; slot < 12; ++slot) c.historyHeading[slot] = slot < 6 ? -1.0 : 500.0;
    c.onScreen = 0;
    UpdateUnitType40(3);
    EXPECT_EQ(c.targetable, 1) << "no piece holds it closed";
    MarkUnitVisibleByGroup(3);
    EXPECT_EQ(c.onScreen, 0);
    DrawMeteorUnit(3);
}

TEST_F(MeteorTest, PieceBreaksOnTheNextUpdateAndComesBackAfter181Frames)
{
    struct Case {
        int level;
        int targetableAfter;
    };
    for (const Case& k : {Case{0, 1}, Case{3, 0}}) {
        ResetMeteorWorld();
        UnitRecord& p = Piece(5);
        p.sizeClass = int8_t(k.level);
        p.hitPoints = 9999;
        UpdateUnitType41(kFirstPiece + 5);
        EXPECT_EQ(p.stateTimer, 1);
        EXPECT_EQ(p.sizeClass, k.level + 1);
        EXPECT_EQ(p.targetable, 0);
        EXPECT_EQ(p.typeParam, 0);
        EXPECT_EQ(p.kindFlag, 5);
        EXPECT_EQ(gStageCounters[0], 1) << "the break moves the meteor's phase on";
        for (int f = 2; f <= 180; ++f) UpdateUnitType41(kFirstPiece + 5);
        EXPECT_EQ(p.hitPoints, 9999) << "still breaking at frame 180";
        UpdateUnitType41(kFirstPiece + 5);
        EXPECT_EQ(p.stateTimer, 0);
        EXPECT_EQ(p.hitPoints, 12000);
        EXPECT_EQ(p.targetable, k.targetableAfter) << "level " << k.level + 1;
        EXPECT_EQ(p.typeParam, k.targetableAfter ? 32 : 0);
        EXPECT_EQ(gStageCounters[0], 1) << "one callback per break";
    }
}

TEST_F(MeteorTest, ArmouredPieceThrowsMeteorFragmentsOnTheFrameAfterAHit)
{
    UnitRecord& p = Piece(0);
    p.hitFlash = 24;
    UpdateUnitType41(kFirstPiece);
    EXPECT_EQ(gRayExplosions[0].kind, RayExplosionFree);
    p.hitFlash = 23;
    UpdateUnitType41(kFirstPiece);
    EXPECT_EQ(gRayExplosions[0].kind, RayExplosionMeteor);
    EXPECT_EQ(gRayExplosions[0].timer, 124);
}

TEST_F(MeteorTest, PiecesSitOnTheTurningDrumAndPullInWithDamage)
{
    UnitRecord& c = Core();
    c.heading = 0.3;
    c.turnRate = 1.1;
    struct Case {
        int slot;
        int level;
        double offset;
        double rowAngle; // where the row's centre lies from the core, 160 px out; NaN for the middle row
    };
    const double h = c.heading;
    const Case cases[] = {
        {0, 0, 0.8, -h - kGamePi / 2},    {3, 2, 2.35, -h - kGamePi / 2}, {4, 1, kGamePi, NAN},
        {7, 4, 3 * kGamePi / 2, NAN},      {9, 3, 5.515, kGamePi / 2 - h}, {10, 0, 3.925, kGamePi / 2 - h},
    };
    for (const Case& k : cases) {
        UnitRecord& p = Piece(k.slot);
        p.sizeClass = int8_t(k.level);
        UpdateUnitType41(kFirstPiece + k.slot);
        const double rho = std::cos(c.turnRate + k.offset) * (1 - 0.07 * k.level) * 170;
        double cx = c.worldX, cy = c.worldY;
        if (!std::isnan(k.rowAngle)) {
            cx += 160 * std::cos(k.rowAngle);
            cy += 160 * std::sin(k.rowAngle);
        }
        EXPECT_NEAR(p.worldX, cx + rho * std::cos(-h), 1e-9) << "slot " << k.slot;
        EXPECT_NEAR(p.worldY, cy + rho * std::sin(-h), 1e-9) << "slot " << k.slot;
    }
}

TEST_F(MeteorTest, PiecesGoOnlyOnceTheCorePointsAreBelowZeroOrItIsGone)
{
    struct Case {
        int coreHitPoints;
        int coreAlive;
        int pieceAlive;
    };
    for (const Case& k : {Case{0, 1, 1}, Case{-1, 1, 0}, Case{500, 0, 0}}) {
        ResetMeteorWorld();
        Core().hitPoints = int16_t(k.coreHitPoints);
        Core().alive = uint8_t(k.coreAlive);
        UpdateUnitType41(kFirstPiece + 2);
        EXPECT_EQ(Piece(2).alive, k.pieceAlive) << "core points " << k.coreHitPoints << ", alive " << k.coreAlive;
    }
}

TEST_F(MeteorTest, CoreTurnsWhileAliveAndDriftsAlongOneRadianFasterInView)
{
    UnitRecord& c = Core();
    c.worldX = 10000; // well inside the map's edges
    c.worldY = 20000;
    c.turnRate = 2 * kGamePi - 0.005;
    c.onScreen = 1;
    UpdateUnitType40(kCore);
    EXPECT_NEAR(c.turnRate, 0.005, 1e-12) << "the drum angle wraps";
    EXPECT_DOUBLE_EQ(c.heading, 0.005);
    EXPECT_DOUBLE_EQ(c.worldX, 10000 + 4 * std::cos(1.0));
    EXPECT_DOUBLE_EQ(c.worldY, 20000 + 4 * std::sin(1.0));
    c.onScreen = 0;
    c.hitPoints = -3;
    const double x = c.worldX;
    UpdateUnitType40(kCore);
    EXPECT_DOUBLE_EQ(c.heading, 0.005) << "a destroyed core stops turning";
    EXPECT_DOUBLE_EQ(c.worldX, x + 0.5 * std::cos(1.0)) << "and keeps drifting";
}

// Stage 7's map is 64000 px square; the core's course turns back toward its middle (32000, 32000) once the
// core is more than 2000 px into the edge band, 0.01 rad a frame.
constexpr double kMeteorMap = 64000.0, kMeteorBand = 2000.0;

TEST_F(MeteorTest, CoreDriftsAlongOneRadianUpToTheEdgeLineAndTurnsBackPastIt)
{
    struct Case {
        const char* what;
        double y;
        int onScreen;
        double course; // the travel direction after the frame
    } cases[] = {
        {"on the bottom line, in view", kMeteorMap - kMeteorBand, 1, 1.0},
        // the middle lies north-west, behind it: the short way round is by the east
        {"past the line, in view", kMeteorMap - kMeteorBand + 0.5, 1, 0.99},
        {"on the line, out of view", kMeteorMap - kMeteorBand, 0, 1.0},
        {"past the line, out of view", kMeteorMap - kMeteorBand + 0.5, 0, 0.99},
    };
    for (const Case& k : cases) {
        ResetMeteorWorld();
        UnitRecord& c = Core();
        c.worldX = 38000;
        c.worldY = k.y;
        c.onScreen = uint8_t(k.onScreen);
        UpdateUnitType40(kCore);
        const double speed = k.onScreen ? 4.0 : 0.5;
        EXPECT_NEAR(c.steerTargetY, k.course, 1e-12) << k.what;
        EXPECT_NEAR(c.worldX, 38000 + speed * std::cos(k.course), 1e-9) << k.what;
        EXPECT_NEAR(c.worldY, k.y + speed * std::sin(k.course), 1e-9) << k.what;
    }
}

TEST_F(MeteorTest, CoreKeptInViewStaysOnTheMapAndKeepsEachCourseTheEdgeTurnsItTo)
{
    // From the spawn point (4500, 9000) in view for good: along one radian, unchanged, until it is past the bottom
    // line (the first it meets); then every edge turns it back. At 4 px and 0.01 rad a frame it turns on a circle
    // of 400 px, so no edge takes it more than 800 px past the line (a quarter turn square on, a half turn at
    // worst by a corner) and its pieces, 330 px out, stay on the map. Away from the edges it keeps its new
    // course rather than take up one radian again.
    UnitRecord& c = Core();
    c.worldX = 4500;
    c.worldY = 9000;
    c.onScreen = 1;
    const auto past = [&](int side) {
        const double d[4] = {kMeteorBand - c.worldX, c.worldX - (kMeteorMap - kMeteorBand), kMeteorBand - c.worldY,
                             c.worldY - (kMeteorMap - kMeteorBand)};
        return d[side];
    };
    enum { kWest, kEast, kNorth, kSouth };
    double farthest = 0.0;
    int firstSide = -1;
    bool met[4] = {};
    bool leftTheBottom = false;
    for (int frame = 0; frame < 120000; ++frame) {
        const double x = c.worldX, y = c.worldY;
        bool pastAny = false;
        for (int side = 0; side < 4; ++side) pastAny |= past(side) > 0.0;
        UpdateUnitType40(kCore);
        if (firstSide < 0 && !pastAny) {
            ASSERT_EQ(c.steerTargetY, 1.0) << "frame " << frame;
            ASSERT_EQ(c.worldX, x + 4.0 * std::cos(1.0)) << "frame " << frame;
            ASSERT_EQ(c.worldY, y + 4.0 * std::sin(1.0)) << "frame " << frame;
        }
        for (int side = 0; side < 4; ++side) {
            if (past(side) <= 0.0) continue;
            if (firstSide < 0) firstSide = side;
            met[side] = true;
            farthest = std::max(farthest, past(side));
        }
        if (met[kSouth] && c.worldY < kMeteorMap / 2) leftTheBottom = true;
        ASSERT_TRUE(c.worldX >= 0 && c.worldX <= kMeteorMap && c.worldY >= 0 && c.worldY <= kMeteorMap)
            << "frame " << frame << " at " << c.worldX << ", " << c.worldY;
    }
    EXPECT_EQ(firstSide, kSouth);
    EXPECT_TRUE(leftTheBottom) << "it crosses back to the map's upper half";
    EXPECT_GT(farthest, 0.0);
    EXPECT_LT(farthest, 800.0);
    EXPECT_TRUE(met[kWest] && met[kEast] && met[kNorth] && met[kSouth]) << "in 120000 frames it meets every edge";
}

TEST_F(MeteorTest, DeathSequenceBurstsAroundTheCoreWithTheNumberForYDrawnFirst)
{
    UnitRecord& c = Core();
    c.hitPoints = -10;
    c.stateTimer = 120; // 120 frames after its destruction
    KitSeedRandom(77);
    const int ry = KitGetRandom(400);
    const int rx = KitGetRandom(400);
    KitSeedRandom(77);
    const double x = c.worldX, y = c.worldY;
    UpdateUnitType40(kCore); // frame 121: the first burst, four shards and no pod
    EXPECT_EQ(c.typeParam, 0);
    int shards = 0;
    for (const UnitRecord& u : gUnits) {
        if (u.alive == 0 || u.behaviourType != UnitTypeDropPod) continue;
        ++shards;
        EXPECT_EQ(u.worldX, x + rx - 200);
        EXPECT_EQ(u.worldY, y + ry - 200);
        EXPECT_EQ(u.variant, 0);
    }
    EXPECT_EQ(shards, 4);
    for (int f = 122; f < 150; ++f) UpdateUnitType40(kCore);
    EXPECT_EQ(CountAlive(UnitTypeDropPod), 12) << "bursts at frames 121, 131 and 141";
}

TEST_F(MeteorTest, OpenCoreAnswersAHitEightFramesLaterWithABurstAndAScrollFan)
{
    UnitRecord& c = Core();
    c.typeParam = 32;
    c.hitFlash = 17;
    UpdateUnitType40(kCore);
    EXPECT_EQ(CountAlive(UnitTypeDropPod), 0);
    c.hitFlash = 16;
    UpdateUnitType40(kCore);
    EXPECT_EQ(CountAlive(UnitTypeDropPod), 5) << "a pod and four shards";
    EXPECT_EQ(CountAlive(UnitTypeScroll), 7);
}

TEST_F(MeteorTest, CoreIsSeenWhenAnyOfItsOwnPiecesIsInTheDrawingBox)
{
    struct Case {
        int x, y;
        int seen;
    };
    for (const Case& k : {Case{960, 800, 1}, Case{-160, -200, 1}, Case{961, 0, 0}, Case{0, -201, 0}}) {
        for (int i = 0; i < kUnitCount; ++i) {
            gUnits[i].screenX = 5000;
            gUnits[i].screenY = 0;
        }
        gUnits[kCore - 1].screenX = 0; // a decoy in view
        Core().onScreen = 0;
        Piece(11).screenX = k.x;
        Piece(11).screenY = k.y;
        MarkUnitVisibleByGroup(kCore);
        EXPECT_EQ(Core().onScreen, k.seen) << k.x << ", " << k.y;
    }
}

TEST_F(MeteorTest, PiecesAreDrawnFrontColumnFirstByTheDrumAngle)
{
    struct Case {
        double phi;
        int order[12];
    };
    const Case cases[] = {
        {1.0, {2, 10, 7, 3, 11, 4, 1, 9, 6, 0, 8, 5}},
        {0.5, {2, 10, 4, 3, 11, 5, 1, 9, 7, 0, 8, 6}},
        {3.0, {1, 9, 6, 2, 10, 7, 0, 8, 5, 3, 11, 4}},
        {5.0, {3, 11, 5, 0, 8, 6, 2, 10, 4, 1, 9, 7}},
        {6.0, {3, 11, 4, 0, 8, 5, 2, 10, 7, 1, 9, 6}},
    };
    for (const Case& k : cases) {
        int order[12];
        MeteorPieceDrawOrder(k.phi, order);
        for (int n = 0; n < 12; ++n) EXPECT_EQ(order[n], k.order[n]) << "phi " << k.phi << ", draw " << n;
    }
}

TEST_F(MeteorTest, EveryThirdFrameAPieceTrailsAWispAwayFromThePointAheadOfTheCore)
{
    for (Spark& s : gSparks) s = Spark{};
    gSparkNext = 0;
    UnitRecord& p = Piece(4);
    p.worldX = 1100;
    p.worldY = 2100;
    Core().steerTargetY = 1.0;
    KitSeedRandom(5);
    const int rx = KitGetRandom(64);
    const int ry = KitGetRandom(64);
    KitSeedRandom(5);
    SpawnMeteorPieceTrail(kFirstPiece + 4);
    const Spark& s = gSparks[0];
    EXPECT_EQ(s.life, 30);
    EXPECT_EQ(s.worldX, 1100 + rx - 32);
    EXPECT_EQ(s.worldY, 2100 + ry - 32);
    const double tx = 1000 + 100 * std::cos(1.0), ty = 2000 + 100 * std::sin(1.0);
    EXPECT_DOUBLE_EQ(s.direction, std::atan2(s.worldY - ty, s.worldX - tx));
    EXPECT_EQ(s.image, CarryWispImage());

    gSparkNext = 0;
    for (Spark& k : gSparks) k = Spark{};
    for (int f = 0; f < 6; ++f) UpdateUnitType41(kFirstPiece + 4);
    EXPECT_EQ(gSparkNext, 2) << "frames 1 and 4";
}

class MeteorGlowTest : public MeteorTest {
protected:
    bool UsesData() const override { return true; }
};

TEST_F(MeteorGlowTest, ABreakingPieceLeavesAGlowBehindTheUnitsThatSwellsPulsesAndFades)
{
    if (!HasData()) GTEST_SKIP() << "needs the stand-in data set";
    ReplaceStrip(gShipExpImages, 4, "RES\\gra\\shipEXP.bmp"); // the glow's cells, as the effect images load them
    UnitRecord& p = Piece(5);
    p.hitPoints = 9999;
    p.worldX = 1234.0;
    p.worldY = 2345.0;
    UpdateUnitType41(kFirstPiece + 5); // the break's first frame, before the piece takes its drum place
    const int slot = fxtest::LastRingSlot();
    const EffectSlot& e = gEffectSlots[slot];
    ASSERT_EQ(e.effectType, EffectTypeMeteorGlow);
    EXPECT_EQ(e.worldX, 1234.0);
    EXPECT_EQ(e.worldY, 2345.0);
    EXPECT_EQ(e.timer, 100);
    EXPECT_DOUBLE_EQ(e.scale, 0.7);
    EXPECT_EQ(e.alphaParam, 180);

    // a = the timer after the step: +7 strength while a >= 85; below 85 the cell toggles on odd a; below 60
    // -5 strength and +0.01 scale; +0.01 scale while below 1. Drawn added at the strength (the kit holds it to
    // 255), cell `frame` of the ship glow, 4 x scale, at the point minus the view origin.
    struct Case {
        int updates, strength;
        double drawnScale;
        int cell;
    } cases[] = {{1, 187, 2.84, 0},  {10, 250, 3.2, 0}, {15, 255, 3.4, 0},  {16, 255, 3.44, 0}, {17, 255, 3.48, 1},
                 {19, 255, 3.56, 0}, {30, 255, 4.0, 1}, {46, 255, 4.24, 1}, {60, 185, 4.8, 0},  {97, 0, 6.28, 1}};
    vqtest::DrawRecording recording;
    int updates = 0;
    for (const Case& c : cases) {
        fxtest::UpdateEffectsUpTo(updates, c.updates);
        recording.Restart();
        DrawEffectsBackLayer(1234.0 - 400.0, 2345.0 - 300.0);
        std::vector<KitDrawRecord> glows;
        for (const KitDrawRecord& r : recording.All())
            if (r.image == gShipExpImages[0] || r.image == gShipExpImages[1]) glows.push_back(r);
        ASSERT_EQ(glows.size(), 1u) << "after " << c.updates;
        EXPECT_EQ(glows[0].image, gShipExpImages[c.cell]) << "after " << c.updates;
        EXPECT_EQ(glows[0].x, 400) << "after " << c.updates;
        EXPECT_EQ(glows[0].y, 300) << "after " << c.updates;
        EXPECT_NEAR(glows[0].scaleX, c.drawnScale, 1e-9) << "after " << c.updates;
        EXPECT_EQ(glows[0].angle, 0.0) << "after " << c.updates;
        EXPECT_EQ(glows[0].blendMode, BlendModeAdd) << "after " << c.updates;
        EXPECT_EQ(glows[0].blendParam, c.strength) << "after " << c.updates;
    }
    for (int n = 98; n <= 100; ++n) UpdateEffects();
    EXPECT_EQ(e.effectType, 0) << "gone when the timer falls below 1";
}

} // namespace
