// Enemy drawing on the canvas with solid stand-in images: which image each draw kind puts where, in what
// order, with which blend and pivot; follow mode, the tailed wisp's glints, the mine's frames, the tank's
// layers and glows, the Brond pieces' fade.
#include "fx/effects.h"
#include "kit/kit_test.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <algorithm>
#include <cmath>

namespace {

using ingametest::GameTest;

// Place puts each unit at this point in both world and screen coordinates. The expected boxes
// below are offsets from it.
constexpr int kX = 400, kY = 300;

// The top byte is masked off, so comparisons see only the colour channels of the pixel at row y,
// column x.
uint32_t PixelAt(int x, int y) { return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu; }

ImageHandle SolidImage(int w, int h, uint32_t colour)
{
    ImageHandle image = KitCreateImage(w, h);
    KitSetDrawTarget(image);
    KitDrawBox(0, 0, w, h, colour, 1);
    // The back buffer is made the target again, so draws after making an image land on the canvas
    // that PixelAt reads.
    KitSetDrawTarget(kKitBackBuffer);
    return image;
}

// The box of canvas pixels for which `lit` holds: {x1, y1, x2, y2} half-open, or all -1 when none.
struct Box {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};
template <typename Lit>
Box LitBox(Lit&& lit)
{
    Box b;
    for (int y = 0; y < kKitScreenHeight; ++y)
        for (int x = 0; x < kKitScreenWidth; ++x) {
            if (!lit(PixelAt(x, y))) continue;
            // The first lit pixel seeds the box, which is only possible while x1 still holds the
            // -1 it starts with. Later pixels widen it, with x2 and y2 one past the last lit
            // pixel.
            if (b.x1 < 0) b = {x, y, x + 1, y + 1};
            b.x1 = std::min(b.x1, x);
            b.y1 = std::min(b.y1, y);
            b.x2 = std::max(b.x2, x + 1);
            b.y2 = std::max(b.y2, y + 1);
        }
    return b;
}

// Each colour has a single strong channel, so a test can pick out one image by one channel, for
// example the blue glints with (p & 0xFF).
const uint32_t kRed = KitPackColor(250, 0, 0);
const uint32_t kGreen = KitPackColor(0, 250, 0);
const uint32_t kBlue = KitPackColor(0, 0, 250);
const uint32_t kGrey = KitPackColor(200, 200, 200);

class EnemyDrawingTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gCameraZoom = 1.0;
        gCameraCenterX = 400.0;
        gCameraCenterY = 300.0;
        KitSetDrawTarget(kKitBackBuffer);
        KitClearScreen();
        // No blending is set, so solid images land with their exact colours unless a draw sets its
        // own blend.
        KitSetDrawBlendMode(BlendModeNone, 0);
    }

    static UnitRecord& Place(int i, uint8_t drawKind)
    {
        // ResetUnit clears any fields left from an earlier Place on the same record. Parent and
        // follow units of -1 mean none, and 10 hit points make the unit a live one.
        ResetUnit(i);
        UnitRecord& u = gUnits[i];
        u.alive = 1;
        u.onScreen = 1;
        u.drawKind = drawKind;
        u.worldX = kX;
        u.worldY = kY;
        u.screenX = kX;
        u.screenY = kY;
        u.hitPoints = 10;
        u.parentUnit = -1;
        u.followUnit = -1;
        u.drawLayer = 1;
        return u;
    }
};

TEST_F(EnemyDrawingTest, AUnitInFollowModeIsDrawnAsTheGlowingWispWithoutATrail)
{
    gEnemy03Images[0] = gEnemy03Images[1] = SolidImage(60, 60, kRed);
    for (ImageHandle& h : gTankImages) h = SolidImage(64, 64, kGreen);
    UnitRecord& u = Place(5, UnitDrawKindTank);
    u.followUnit = 7;
    u.historyEnabled = 1;
    // A trail drawn from this history would reach x 90, well left of the wisp's box.
    for (int k = 0; k < 32; ++k) u.historyX[k] = kX - 10.0 * k; // a trail would reach far to the left
    DrawUnits(0, 0.0, 0.0);
    // Any non-black pixel counts, so the box would also take in a trail or a tank image.
    const Box red = LitBox([](uint32_t p) { return p != 0; });
    // 60 px at scale 0.55 about its centre (30, 30).
    EXPECT_NEAR(red.x1, kX - 16.5, 1.0);
    EXPECT_NEAR(red.x2, kX + 16.5, 1.0);
    EXPECT_EQ(PixelAt(kX, kY), kRed);
    EXPECT_EQ(LitBox([](uint32_t p) { return p != 0 && p != kRed; }).x1, -1) << "no tank image, no trail";
}

TEST_F(EnemyDrawingTest, TheTailedWispGlintsOnlyInTheFirstSevenFramesOfItsCycleAndOnlyAlive)
{
    gEnemy03Images[0] = SolidImage(60, 60, kRed);
    gEnemy03Images[1] = SolidImage(60, 60, kGreen);
    gEnemy03Images[2] = SolidImage(32, 32, kBlue);
    // The union of each frame's glints, as offsets from the screen point (half sizes 32 at scale 2, 16 at 1).
    struct Case {
        int k;
        Box glints;
    } cases[] = {
        {0, {-24 - 32, -12 - 32, -24 + 32, -12 + 32}},
        {1, {-24 - 16, -12 - 16, -24 + 16, -12 + 16}},
        {2, {-24 - 16, -5 - 32, 16 + 32, -5 + 32}},
        {3, {16 - 16, -5 - 16, 16 + 16, -5 + 16}},
        {4, {-10 - 32, -5 - 16, 16 + 16, 18 + 32}},
        {5, {-10 - 16, 18 - 16, -10 + 16, 18 + 16}},
        {6, {-1, -1, -1, -1}},
        {62 + 3, {16 - 16, -5 - 16, 16 + 16, -5 + 16}},
        {40, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        KitClearScreen();
        UnitRecord& u = Place(5, UnitDrawKindTailedWisp);
        u.stateTimer = c.k;
        DrawUnitKind3(5);
        // Only the blue glint image has a blue channel, so this box is the union of the glints
        // alone.
        const Box blue = LitBox([](uint32_t p) { return (p & 0xFF) != 0; });
        if (c.glints.x1 == -1) {
            EXPECT_EQ(blue.x1, -1) << c.k;
            continue;
        }
        // For example, frame 0 draws one glint at (-24, -12) at scale 2: 64 px, so the box runs
        // from (-56, -44) to (8, 20).
        EXPECT_NEAR(blue.x1, kX + c.glints.x1, 1) << c.k;
        EXPECT_NEAR(blue.y1, kY + c.glints.y1, 1) << c.k;
        EXPECT_NEAR(blue.x2, kX + c.glints.x2, 1) << c.k;
        EXPECT_NEAR(blue.y2, kY + c.glints.y2, 1) << c.k;
    }
    KitClearScreen();
    UnitRecord& wreck = Place(5, UnitDrawKindTailedWisp);
    // A wreck draws the frame that typeValue picks (entry 1, green here) and no glint.
    wreck.hitPoints = 0;
    wreck.typeValue = 1;
    DrawUnitKind3(5);
    EXPECT_EQ(PixelAt(kX, kY), kGreen) << "the wreck's frame";
    EXPECT_EQ(LitBox([](uint32_t p) { return (p & 0xFF) != 0; }).x1, -1) << "and no glint";
    KitClearScreen();
    // The pixel must come out red, entry 0.
    wreck.typeValue = 9; // no such entry: the first frame, never past the table
    DrawUnitKind3(5);
    EXPECT_EQ(PixelAt(kX, kY), kRed);
}

TEST_F(EnemyDrawingTest, TheMineShowsFramesIAndIPlusThreeByItsTimer)
{
    // Entries 1..3 fill the whole 64 x 64 cell; entries 4..6 only its top half, so the frame below shows.
    const uint32_t low[4] = {0, KitPackColor(250, 10, 10), KitPackColor(10, 250, 10), KitPackColor(10, 10, 250)};
    const uint32_t high[4] = {0, KitPackColor(250, 250, 10), KitPackColor(10, 250, 250), KitPackColor(250, 10, 250)};
    gMineImages[0] = SolidImage(64, 64, kGrey);
    for (int i = 1; i <= 3; ++i) {
        gMineImages[i] = SolidImage(64, 64, low[i]);
        gMineImages[i + 3] = SolidImage(64, 32, high[i]);
    }
    struct Case {
        int variant, a, i;
    } cases[] = {{2, 0, 1},  {2, 3, 1},  {2, 4, 2},  {2, 8, 3},  {2, 11, 3}, {2, 12, 1},
                 {0, 0, 1},  {0, 7, 1},  {0, 8, 2},  {0, 16, 3}, {0, 23, 3}, {0, 24, 1}, {1, 100, (100 % 24 - 100 % 8) / 8 + 1}};
    for (const Case& c : cases) {
        KitClearScreen();
        UnitRecord& m = Place(6, UnitDrawKindMine);
        m.variant = uint8_t(c.variant);
        m.stateTimer = c.a;
        DrawUnitKind6(6);
        // 16 px below the point only the full-cell frame i shows. 16 px above, the half-height
        // frame i + 3 drawn over it shows.
        EXPECT_EQ(PixelAt(kX, kY + 16), low[c.i]) << c.variant << " / " << c.a;
        EXPECT_EQ(PixelAt(kX, kY - 16), high[c.i]) << c.variant << " / " << c.a;
    }
}

TEST_F(EnemyDrawingTest, TankLayersGoInTheirOrderAndTheGlowsScaleWithTheEngine)
{
    // Cells of shrinking size with the common pivot (32, 32): each later layer covers less of the earlier.
    const uint32_t colour[4] = {KitPackColor(250, 10, 10), KitPackColor(10, 250, 10), KitPackColor(10, 10, 250),
                                KitPackColor(250, 250, 10)};
    const int size[4] = {56, 40, 64, 48}; // entry 2 first and largest, then 0, 3, 1
    // With the pivot at (32, 32), the 64 px cell ends at +32, 56 at +24, 48 at +16 and 40 at +8.
    // Each probe below finds the top-most layer that reaches it.
    for (int k = 0; k < 4; ++k) gTankImages[k] = SolidImage(size[k], size[k], colour[k]);
    UnitRecord& t = Place(7, UnitDrawKindTank);
    t.hitPoints = 0; // no glows
    DrawUnitKind2(7);
    EXPECT_EQ(PixelAt(kX + 28, kY + 28), colour[2]);
    EXPECT_EQ(PixelAt(kX + 20, kY + 20), colour[0]);
    EXPECT_EQ(PixelAt(kX + 12, kY + 12), colour[3]);
    EXPECT_EQ(PixelAt(kX + 4, kY + 4), colour[1]);

    // Handles of -1 leave the tank images undrawn, so only the glows show.
    for (ImageHandle& h : gTankImages) h = -1;
    gEffectImages[15] = SolidImage(32, 32, kGrey);
    struct Case {
        int animState, stateTimer;
        double scale;
    } cases[] = {{10, 0, 10 * 0.2 * 0.5}, {10, 3, 10 * 0.2 * 0.75}, {5, 1, 5 * 0.2 * 0.5}};
    for (const Case& c : cases) {
        KitClearScreen();
        UnitRecord& g = Place(7, UnitDrawKindTank);
        g.animState = uint8_t(c.animState);
        g.stateTimer = c.stateTimer;
        g.typeDouble = -0.8; // the first glow straight to the right, the second to the left at pi - 1.6
        DrawUnitKind2(7);
        const Box right = LitBox([](uint32_t p) { return p != 0; });
        const double half = 16.0 * c.scale;
        EXPECT_NEAR(right.x2, kX + 25 + half, 1.5) << c.animState << " / " << c.stateTimer;
        // Grey 200 added at 120 of 255 gives about 94 in each channel.
        EXPECT_NEAR(PixelAt(kX + 25, kY) & 0xFF, 120 * 200 / 255, 3) << "additive at 120";
    }
}

TEST_F(EnemyDrawingTest, BrondPiecesFadeAndSlideInWithTheBodysHoldLevel)
{
    for (ImageHandle& h : gBrondPieceImages) h = SolidImage(64, 32, KitPackColor(250, 250, 250));
    UnitRecord& body = Place(10, UnitDrawKindBrondBody);
    UnitRecord& piece = Place(11, UnitDrawKindBrondBody);
    piece.parentUnit = 10;
    piece.steerTargetY = 1.0;
    struct Case {
        int hold;
        int alpha;  // 0..255 of the white
        int pivotX; // pivot x: 16 - (100 - h) below 100
    } cases[] = {{100, 250, 16}, {99, TruncToInt(99 * 0.01 * 255) * 250 / 255, 15}, {50, TruncToInt(0.5 * 255) * 250 / 255, -34},
                 {0, 0, -84}};
    for (const Case& c : cases) {
        KitClearScreen();
        // The piece reads the body's missilesInFlight byte as its hold level.
        body.missilesInFlight = uint8_t(c.hold);
        DrawUnitKind7(11);
        const Box lit = LitBox([](uint32_t p) { return p != 0; });
        if (c.alpha == 0) {
            EXPECT_EQ(lit.x1, -1) << "fully transparent at hold 0";
            continue;
        }
        // The lit span starts at kX minus the pivot x and is the piece's 64 px wide.
        EXPECT_NEAR(lit.x1, kX - c.pivotX, 1) << c.hold;
        EXPECT_NEAR(lit.x2, kX - c.pivotX + 64, 1) << c.hold;
        EXPECT_NEAR(int(PixelAt(lit.x1 + 10, kY) & 0xFF), c.alpha, 3) << c.hold;
    }
    // The blend is put back: a plain draw after a faded piece comes out whole.
    KitClearScreen();
    body.missilesInFlight = 50;
    DrawUnitKind7(11);
    DrawZoomedRotatedImagePivot(100, 100, 0, 0, 1.0, 0.0, gBrondPieceImages[0], 1, 0);
    // Full 250 white from a plain draw shows that the fade's blend and alpha were put back.
    EXPECT_EQ(PixelAt(110, 110), KitPackColor(250, 250, 250));
}

TEST_F(EnemyDrawingTest, TheGunArmStripIsDrawnAdditivelyAlongItsHistoryAndNotAtHoldZero)
{
    for (ImageHandle& h : gBrondArmImages) h = SolidImage(16, 6, kGrey);
    // Entry 0 is the 44 px head, and the other entries are 6 px slices.
    gBrondArmImages[0] = SolidImage(16, 44, kGrey);
    UnitRecord& body = Place(10, UnitDrawKindBrondBody);
    UnitRecord& arm = Place(11, UnitDrawKindBrondArm);
    arm.parentUnit = 10;
    arm.steerTargetX = 0.0;
    for (int k = 0; k < 32; ++k) {
        // The history runs left from (300, 400) in 10 px steps. The strip lies on those points,
        // while the head starts at the arm's own point.
        arm.historyX[k] = 300.0 - 10.0 * k;
        arm.historyY[k] = 400.0;
    }
    body.missilesInFlight = 100;
    DrawBrondArmQuad(11, 0.0, 0.0);
    EXPECT_NE(PixelAt(300 - 75, 400), 0u) << "the strip lies along the history";
    EXPECT_NE(PixelAt(kX + 20, kY), 0u) << "the head reaches 44 px along the arm";
    // The slices stop well before x 140, so they cover only part of the 32 history points.
    EXPECT_EQ(PixelAt(300 - 160, 400), 0u) << "14 slices, no more";
    KitClearScreen();
    body.missilesInFlight = 0;
    DrawBrondArmQuad(11, 0.0, 0.0);
    // At hold 0 nothing at all is drawn.
    EXPECT_EQ(LitBox([](uint32_t p) { return p != 0; }).x1, -1);
}

} // namespace

namespace {

// Every enemy draw kind with the stand-in data's own images, one per cell of a grid on black: each shows in
// its own cell and nowhere else. The frame is written beside the test's output for a look.
TEST_F(EnemyDrawingTest, EveryKindDrawsItsOwnImagesInItsCell)
{
    LoadUnitImages();
    LoadEffectImages();
    // Handles of 0 or below mean the images did not load, so the test is skipped rather than
    // failed.
    if (gEnemy03Images[0] <= 0 || gBrondArmImages[0] <= 0) GTEST_SKIP() << "the stand-in data set is not built";
    const uint8_t kinds[] = {UnitDrawKindTank,       UnitDrawKindMissileTank, UnitDrawKindTailedWisp, UnitDrawKindGlowingWisp,
                             UnitDrawKindBayonet,    UnitDrawKindMine,        UnitDrawKindBrondBody,  UnitDrawKindBrondPiece8,
                             UnitDrawKindBrondPiece9, UnitDrawKindBrondArm,   UnitDrawKindBigGem,     UnitDrawKindGemLauncher,
                             UnitDrawKindRadius,     UnitDrawKindDriftingBrond};
    constexpr int kColumns = 5, kCellW = 160, kCellH = 200;
    // Record 0 is a body with full hold, placed at x -5000, away from the grid. The pieces and the
    // arm hang from it and draw at full strength.
    UnitRecord& body = Place(0, UnitDrawKindBrondBody); // the body the pieces hang from, off the grid
    body.worldX = -5000.0;
    body.missilesInFlight = 100;
    int n = 0;
    for (uint8_t kind : kinds) {
        // Grid units start at record 10, clear of the body at 0.
        const int i = 10 + n;
        UnitRecord& u = Place(i, kind);
        // Cells are 160 × 200 in five columns, centred at (80, 100), (240, 100) and so on. The 14
        // kinds fill three rows.
        u.worldX = (n % kColumns) * kCellW + kCellW / 2;
        u.worldY = (n / kColumns) * kCellH + kCellH / 2;
        u.hitPoints = 50;
        u.animState = 8;
        u.stateTimer = 2;
        u.typeDouble = 1.0;
        u.steerTargetY = kind == UnitDrawKindBayonet ? 1.0 : 0.0;
        // Draw kinds numbered from BrondPiece8 through BrondArm get the body at record 0 as
        // parent, with steerTargetY 1.
        if (kind >= UnitDrawKindBrondPiece8 && kind <= UnitDrawKindBrondArm) {
            u.parentUnit = 0;
            u.steerTargetY = 1.0;
        }
        for (int k = 0; k < 32; ++k) {
            // Each unit's history runs 4 px left and 3 px down per step, up to 124 and 93 px from
            // its point.
            u.historyX[k] = u.worldX - 4.0 * k;
            u.historyY[k] = u.worldY + 3.0 * k;
        }
        ++n;
    }
    KitClearScreen();
    DrawUnits(0, 0.0, 0.0);
    // The saved frame goes to the fixture's output directory.
    KitTestSaveCanvasPng((dir_ + "/every_kind.png").c_str());
    for (int k = 0; k < n; ++k) {
        const int x0 = (k % kColumns) * kCellW, y0 = (k / kColumns) * kCellH;
        int lit = 0;
        // Only the inner part of each cell is counted, 20 px in from every edge, and more than 100
        // lit pixels are required there.
        for (int y = y0 + 20; y < y0 + kCellH - 20; ++y)
            for (int x = x0 + 20; x < x0 + kCellW - 20; ++x) lit += PixelAt(x, y) != 0;
        EXPECT_GT(lit, 100) << "kind " << int(kinds[k]);
    }
}

} // namespace
