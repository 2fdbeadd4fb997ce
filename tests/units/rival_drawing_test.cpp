// Rival drawing on the canvas: the flash frame by the flash timer, the booster entry by the countdown, the
// charge gauge's three ranges, the stage 4 sight, the afterimages, the mirrored side, the draw-pass flash of
// the stage 3 rival; the loaders' sprite sets and booster entries; a golden frame of every rival kind.
#include "player/player.h"
#include "kit/kit_test.h"
#include "services/asset_layouts.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/support/draw_records.h"
#include "units/units_local.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using ingametest::GameTest;

// Tests that call the rival draw routines directly against the test canvas and then read pixels or
// draw records back. Each test uses Place to put one rival, unit 2 with pilot record 0, at the
// screen centre. It sets one pilot or global field, calls a single draw routine, and checks the
// colour at chosen points or that nothing was drawn. Solid images in distinct colours fill the
// sprite tables, so a single pixel shows which image was chosen. Loader tests compare images by
// the canvas hash of each one drawn at the top-left. The last test checks all six rival draw kinds
// against a golden frame.
constexpr int kX = 400, kY = 300;
constexpr int kRival = 2;
constexpr int kPilot = 0;

// The canvas is row-major with kKitScreenWidth pixels per row. The top byte is masked off so
// comparisons see only the 24-bit colour. There is no bounds check, so callers must keep x and y
// on screen.
uint32_t PixelAt(int x, int y) { return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu; }

bool CanvasBlank()
{
    const uint32_t* c = KitTestGetCanvas();
    // Blank means every pixel's colour bits are zero. The top byte is ignored, the same way
    // PixelAt ignores it.
    return std::all_of(c, c + kKitScreenWidth * kKitScreenHeight, [](uint32_t p) { return (p & 0xFFFFFFu) == 0; });
}

ImageHandle SolidImage(int w, int h, uint32_t colour)
{
    // The box fills the whole new image. The draw target is then set back to the back buffer,
    // because every later draw in a test expects to land on the canvas.
    ImageHandle image = KitCreateImage(w, h);
    KitSetDrawTarget(image);
    KitDrawBox(0, 0, w, h, colour, 1);
    KitSetDrawTarget(kKitBackBuffer);
    return image;
}

// Each frame index gets its own colour, so a pixel read back identifies the frame. For example, k
// = 0 gives (40, 250, 100) and k = 5 gives (140, 150, 100).
uint32_t Shade(int k) { return KitPackColor(40 + 20 * k, 250 - 20 * k, 100); }

// The canvas hash of one image drawn whole at the top-left corner.
uint64_t HashOf(ImageHandle image)
{
    // Clearing first makes the hash depend only on this image. That way two images that draw the
    // same pixels give the same hash.
    KitClearScreen();
    KitDrawImage(0, 0, image, 0);
    return KitTestHashCanvas();
}

// The fixture sets the camera to zoom 1 centred on (400, 300), with no play-area flash, no strike
// facing, no pause and no blending. It leaves the back buffer clear as the draw target.
class RivalDrawingTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gCameraZoom = 1.0;
        gCameraCenterX = 400.0;
        gCameraCenterY = 300.0;
        gPlayAreaFlash = 0;
        gRivalStrikeFacing = 0;
        gPaused = 0;
        KitSetDrawTarget(kKitBackBuffer);
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
        // Every booster slot is set to -1, so a test only sees the flame images it installs
        // itself.
        for (auto& set : gRivalBoosterImages) std::fill(std::begin(set), std::end(set), -1);
    }

    // A rival with pilot record 0 at the middle of the screen, facing right, showing no image yet.
    static UnitRecord& Place(int rivalId)
    {
        // Both records are reset first, so fields set by an earlier case in a loop do not carry
        // into the next one.
        ResetUnit(kRival);
        ResetPilotRecord(kPilot);
        UnitRecord& u = gUnits[kRival];
        u.alive = 1;
        u.onScreen = 1;
        // World and screen positions are both set, so a draw routine lands at the centre whichever
        // one it reads.
        u.worldX = u.screenX = kX;
        u.worldY = u.screenY = kY;
        u.hitPoints = 100;
        u.pilotIndex = kPilot;
        PilotRecord& p = gPilots[kPilot];
        p.rivalId = int8_t(rivalId);
        p.ownerUnit = kRival;
        p.spriteImage = -1;
        p.countdown = 200; // no booster entry
        return u;
    }
    static PilotRecord& Pilot() { return gPilots[kPilot]; }
};

// The cases fit frame = ((timer - 1) % 24) / 4. For example, timer 12 gives 11 / 4 = 2, and timer
// 25 wraps back to frame 0, as timer 1 does.
TEST_F(RivalDrawingTest, TheFlashFrameFollowsTheFlashTimerFourFramesEachOverTwentyFour)
{
    // Rival id 4's six flash frames start at kPilotFlashSpriteBase + 4 * 6. Each one is a 90x90
    // solid in Shade(k), so the centre pixel names the frame drawn.
    for (int k = 0; k < 6; ++k) gPilotMovingSprites[kPilotFlashSpriteBase + 4 * 6 + k] = SolidImage(90, 90, Shade(k));
    struct Case {
        int timer, frame;
    } cases[] = {{1, 0}, {4, 0}, {5, 1}, {12, 2}, {21, 5}, {24, 5}, {25, 0}, {48, 5}, {49, 0}};
    for (const Case& c : cases) {
        KitClearScreen();
        Place(4);
        Pilot().flashTimer = int8_t(c.timer);
        DrawRivalSprite(kRival, 2);
        EXPECT_EQ(PixelAt(kX, kY), Shade(c.frame)) << c.timer;
    }
    // This time the flash timer is left as Place leaves it, and a white sprite is installed. The
    // white centre shows that the pilot's own image is drawn instead of a flash frame.
    KitClearScreen();
    Place(4);
    Pilot().spriteImage = SolidImage(90, 90, KitPackColor(250, 250, 250));
    DrawRivalSprite(kRival, 2);
    EXPECT_EQ(PixelAt(kX, kY), KitPackColor(250, 250, 250)) << "no flash: the pilot's own sprite";
}

TEST_F(RivalDrawingTest, TheBoosterShowsTheCountdownsEntryBehindThePilotOnlyWhileAlive)
{
    // Booster set 1 gets one colour per countdown entry, so the pixel behind the pilot names the
    // entry that was chosen.
    for (int k = 0; k < kRivalBoosterEntries; ++k) gRivalBoosterImages[1][k] = SolidImage(150, 120, Shade(k));
    // The flame's pivot is its right edge's middle at 0.7: it reaches 105 px behind the pilot.
    for (int k : {0, 3, 11}) {
        KitClearScreen();
        Place(5);
        Pilot().countdown = uint8_t(k);
        DrawRivalSprite(kRival, 1);
        // 70 px behind the pilot lies inside the 105 px the flame reaches. 20 px ahead lies beyond
        // the pivot.
        EXPECT_EQ(PixelAt(kX - 70, kY), Shade(k)) << k;
        EXPECT_EQ(PixelAt(kX + 20, kY), 0u) << "nothing ahead of the pivot";
    }
    KitClearScreen();
    // Everything else is the same as a drawn case except the unit's hit points, so this case
    // isolates the alive check.
    Place(5).hitPoints = 0;
    Pilot().countdown = 3;
    DrawRivalSprite(kRival, 1);
    EXPECT_EQ(PixelAt(kX - 70, kY), 0u) << "no flame at 0 hit points";
    KitClearScreen();
    Place(5);
    Pilot().countdown = 12; // past the table: nothing rather than a stray handle
    DrawRivalSprite(kRival, 1);
    // The whole canvas is checked here, and spriteImage is still -1. This confirms that neither a
    // flame nor a pilot image is drawn.
    EXPECT_TRUE(CanvasBlank());
}

TEST_F(RivalDrawingTest, TheSecondSideIsMirroredAndTurnedHalfATurn)
{
    // Top half red, bottom half green: mirrored left to right and turned by pi, the green comes on top.
    const ImageHandle image = SolidImage(90, 90, KitPackColor(0, 250, 0));
    // The top half is painted red over the green image. The back buffer is then restored as the
    // draw target before drawing.
    KitSetDrawTarget(image);
    KitDrawBox(0, 0, 90, 45, KitPackColor(250, 0, 0), 1);
    KitSetDrawTarget(kKitBackBuffer);
    for (int side : {0, 1}) {
        KitClearScreen();
        Place(3);
        Pilot().spriteImage = image;
        Pilot().spriteSide = uint8_t(side);
        DrawRivalSprite(kRival, 0);
        // 20 px above the centre lies in the top half of the 90 px image. Side 0 keeps it red,
        // while side 1 shows the green from the bottom half.
        EXPECT_EQ(PixelAt(kX, kY - 20), side == 0 ? KitPackColor(250, 0, 0) : KitPackColor(0, 250, 0)) << side;
    }
}

TEST_F(RivalDrawingTest, TheChargeGaugeIsARingFrom60To79AndTheCursorGaugeBelow)
{
    // The gauge images are loaded before any case draws.
    LoadBoostGauge(1);
    const uint32_t cyan = KitPackColor(153, 255, 255);
    for (int c : {60, 70, 79}) {
        KitClearScreen();
        Place(0);
        Pilot().chargeTimer = c;
        DrawRivalChargeGauge(kRival);
        // Worked values: charge 60 gives a ring radius of 70, 70 gives 170, and 79 gives 260,
        // measured to the right of the rival.
        const int r = (c - 53) * 10;
        EXPECT_EQ(PixelAt(kX + r, kY), cyan) << c;
        // 6 px inside the radius is still black, so the ring is a thin line rather than a filled
        // disc.
        EXPECT_EQ(PixelAt(kX + r - 6, kY), 0u) << c << ": an outline";
    }
    struct Case {
        int charge, hitPoints;
        bool drawn;
    } cases[] = {{80, 100, false}, {59, 100, true}, {21, 100, true}, {20, 100, false}, {65, 0, false}};
    for (const Case& c : cases) {
        KitClearScreen();
        Place(0).hitPoints = int16_t(c.hitPoints);
        Pilot().chargeTimer = c.charge;
        DrawRivalChargeGauge(kRival);
        EXPECT_EQ(!CanvasBlank(), c.drawn) << c.charge << " / " << c.hitPoints;
    }
}

TEST_F(RivalDrawingTest, TheStage4SightClosesInOnTheShieldsRider)
{
    const uint32_t red = KitPackColor(255, 0, 0);
    // Unit 0 is placed at the centre. Every expected point of the sight is measured from there.
    ResetUnit(0);
    gUnits[0].screenX = kX;
    gUnits[0].screenY = kY;
    for (int g : {1, 5, 11}) {
        KitClearScreen();
        // The rival is moved far off screen, so any pixel found belongs to the sight.
        Place(2).screenX = -500; // the rival itself off to the side
        gPlayAreaFlash = int8_t(g);
        DrawStage4Rival(kRival);
        // mid is 66 for every g, since h + m is always 132. For g = 1, h = 14 and m = 118. For g =
        // 11, h = 34 and m = 98. The two lines close in as g grows.
        const int h = 2 * g + 12, m = 120 - 2 * g, mid = (h + m) / 2;
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                EXPECT_EQ(PixelAt(kX + sx * h, kY + sy * mid), red) << g;
                EXPECT_EQ(PixelAt(kX + sx * m, kY + sy * mid), red) << g;
                EXPECT_EQ(PixelAt(kX + sx * mid, kY + sy * h), red) << g;
                EXPECT_EQ(PixelAt(kX + sx * mid, kY + sy * m), red) << g;
                EXPECT_EQ(PixelAt(kX + sx * mid, kY + sy * mid), 0u) << g << ": open between the lines";
                // 6 px past the outer line is empty, so the sight ends at distance m.
                EXPECT_EQ(PixelAt(kX + sx * (m + 6), kY + sy * mid), 0u) << g;
            }
    }
    // Flash values 0 and 12 draw nothing. This bounds the sight to flash values 1 through 11.
    for (int g : {0, 12}) {
        KitClearScreen();
        Place(2).screenX = -500;
        gPlayAreaFlash = int8_t(g);
        DrawStage4Rival(kRival);
        EXPECT_TRUE(CanvasBlank()) << g;
    }
}

TEST_F(RivalDrawingTest, AfterimagesStandAtEverySecondHistoryPointWhileTheStrikeFacingRuns)
{
    // The slot is chosen by rival id 3 and the current sprite phase, the one this rival draws
    // from.
    gPilotMovingSprites[3 * 3 + gPilotSpritePhase % 3] = SolidImage(90, 90, KitPackColor(200, 200, 200));
    UnitRecord& u = Place(3);
    // Every history point is parked far off screen. Only the entries set next can then put
    // anything on the canvas.
    for (int k = 0; k < 32; ++k) u.historyX[k] = u.historyY[k] = -5000.0;
    u.historyX[2] = kX;
    u.historyY[2] = kY + 150;
    u.historyX[1] = kX;
    u.historyY[1] = kY - 150;
    gRivalStrikeFacing = 20;
    DrawStage5Afterimages(kRival);
    EXPECT_NE(PixelAt(kX, kY + 150), 0u) << "entry 2 is drawn";
    EXPECT_EQ(PixelAt(kX, kY - 150), 0u) << "entry 1 is not";
    // Add blending at 120 on black scales each channel 200 by 120 / 255. In integer arithmetic
    // that gives 94.
    EXPECT_EQ(PixelAt(kX, kY + 150), KitPackColor(120 * 200 / 255, 120 * 200 / 255, 120 * 200 / 255))
        << "added at 6 x the strike facing";
    // Sixteen images, entries 0, 2, ..., 30 in order, each turned by the facing, added at 6 x 20.
    for (int k = 0; k < 32; ++k) {
        // Entry k sits at (kX + 3k, kY - 2k), so the i-th image, drawn from entry 2i, is at (kX +
        // 6i, kY - 4i).
        u.historyX[k] = kX + 3 * k;
        u.historyY[k] = kY - 2 * k;
    }
    // Each recorded image's angle is expected to be this steerTargetY value.
    u.steerTargetY = 0.7;
    {
        // The recording captures draw calls only while it is in scope, so the block limits it to
        // this one call.
        vqtest::DrawRecording recording;
        DrawStage5Afterimages(kRival);
        const std::vector<KitDrawRecord>& all = recording.All();
        ASSERT_EQ(all.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(all[size_t(i)].x, kX + 6 * i) << "image " << i;
            EXPECT_EQ(all[size_t(i)].y, kY - 4 * i) << "image " << i;
            EXPECT_DOUBLE_EQ(all[size_t(i)].angle, 0.7) << "image " << i;
            EXPECT_EQ(all[size_t(i)].blendMode, BlendModeAdd) << "image " << i;
            EXPECT_EQ(all[size_t(i)].blendParam, 120) << "image " << i;
        }
    }
    // Facing 0 with the unit alive draws nothing, and so does facing 20 at 0 hit points. The
    // afterimages need both.
    for (int facing : {0, 20}) {
        KitClearScreen();
        gRivalStrikeFacing = uint8_t(facing);
        u.hitPoints = int16_t(facing == 0 ? 100 : 0);
        DrawStage5Afterimages(kRival);
        EXPECT_TRUE(CanvasBlank()) << facing;
    }
}

TEST_F(RivalDrawingTest, TheStage3FlashCountsDownInTheDrawButNotOnAPausedFrame)
{
    // Rival id 1's flash frames start at kPilotFlashSpriteBase + 6.
    for (int k = 0; k < 6; ++k) gPilotMovingSprites[kPilotFlashSpriteBase + 6 + k] = SolidImage(90, 90, Shade(k));
    UnitRecord& u = Place(1);
    u.animState = 7;
    // Starting from animState 7, one draw leaves 6 and shows flash frame 2. The draw pass itself
    // moves the counter.
    DrawStage3Rival(kRival);
    EXPECT_EQ(u.animState, 6);
    EXPECT_EQ(PixelAt(kX, kY), Shade(2));
    gPaused = 1;
    KitClearScreen();
    DrawStage3Rival(kRival);
    EXPECT_EQ(u.animState, 6) << "a paused frame moves nothing on";
    EXPECT_EQ(PixelAt(kX, kY), Shade(2));
}

TEST_F(RivalDrawingTest, LoadersFillTheSpriteSetsWithTheFlashFramesInTheirOrder)
{
    struct Strip {
        // Unfilled cells stay -1, so a strip shorter than eight cells cannot leave stray values.
        ImageHandle cells[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };
    auto load = [](const char* path, int mirrored) {
        Strip s;
        LoadImageStripByLayout(path, s.cells, 0, mirrored);
        return s;
    };
    // Sets 3..5 and the held set 0: plain 0, plain 1, mirrored 0, plain 2, plain 3, mirrored 2.
    LoadUnitImages();
    struct SetCase {
        int set;
        const char* stand;
        const char* spin;
    } sets[] = {{3, "RES\\gra\\player\\kino_stand.png", "RES\\gra\\player\\kino_spinning.png"},
                {5, "RES\\gra\\player\\Aka_stand.png", "RES\\gra\\player\\Aka_Spinning.png"}};
    for (const SetCase& c : sets) {
        const Strip stand = load(c.stand, 0), plain = load(c.spin, 0), mirrored = load(c.spin, 1);
        // This is the documented order: cells 0 and 1 plain, then cell 0 mirrored, then cells 2
        // and 3 plain, then cell 2 mirrored.
        const ImageHandle order[6] = {plain.cells[0], plain.cells[1], mirrored.cells[0],
                                      plain.cells[2], plain.cells[3], mirrored.cells[2]};
        std::set<uint64_t> distinct;
        for (int k = 0; k < 6; ++k) {
            distinct.insert(HashOf(order[k]));
            EXPECT_EQ(HashOf(gPilotMovingSprites[kPilotFlashSpriteBase + c.set * 6 + k]), HashOf(order[k]))
                << c.set << " flash " << k;
        }
        // Six distinct hashes mean the comparison above could not pass with two frames swapped.
        EXPECT_EQ(distinct.size(), 6u) << "the stand-in frames tell each other apart";
        // The middle facing sprite of each set is the stand strip's cell 1.
        EXPECT_EQ(HashOf(gPilotFacingSprites[c.set * 3 + 1]), HashOf(stand.cells[1])) << c.set;
    }

    // Set 0 waits for the recurring rival.
    gPilotFacingSprites[0] = -1;
    // Drawing handle -1 gives the hash of an empty slot, which is the baseline before the fill.
    EXPECT_EQ(HashOf(gPilotFacingSprites[0]), HashOf(-1));
    FillRecurringRivalSprites();
    // The recurring rival's facing sprite is the mask stand strip's cell 0. Its flash slot 2 is
    // the mirrored mask spin cell 0.
    EXPECT_EQ(HashOf(gPilotFacingSprites[0]), HashOf(load("RES\\gra\\player\\mask_stand.png", 0).cells[0]));
    EXPECT_EQ(HashOf(gPilotMovingSprites[kPilotFlashSpriteBase + 2]),
              HashOf(load("RES\\gra\\player\\mask_spin.png", 1).cells[0]));

    // Set 2 by the player character: the roll strip's first six cells, unmirrored.
    struct CharacterCase {
        int character;
        const char* stand;
        const char* roll;
        const char* lance;
    } characters[] = {{0, "RES\\gra\\player\\Li_stand_EN.png", "RES\\gra\\player\\Li_Roll.png",
                       "RES\\gra\\player\\Li_blade01.png"},
                      {2, "RES\\gra\\player\\Ls_senaka.png", "RES\\gra\\player\\Ls_Roll.png",
                       "RES\\gra\\player\\Ls_blade01.png"}};
    for (const CharacterCase& c : characters) {
        gPlayerCharacter = uint8_t(c.character);
        // The loader reads gPlayerCharacter, so each character case reloads after setting it.
        LoadStage4RivalImages();
        const Strip roll = load(c.roll, 0);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(HashOf(gPilotMovingSprites[kPilotFlashSpriteBase + 12 + k]), HashOf(roll.cells[k]))
                << c.character << " flash " << k;
        // Facing sprite 6 is the first of set 2, taken from the character's stand strip.
        EXPECT_EQ(HashOf(gPilotFacingSprites[6]), HashOf(load(c.stand, 0).cells[0])) << c.character;
        EXPECT_EQ(HashOf(gRivalLanceImages[4]), HashOf(load(c.lance, 0).cells[4])) << c.character;
    }
    // The character is set back to 0, so later tests see the default.
    gPlayerCharacter = 0;
}

TEST_F(RivalDrawingTest, BoosterEntriesAreTheStripsCellsInTheFlameOrder)
{
    ImageHandle cells[8];
    LoadImageStripByLayout("RES\\gra\\player\\Booster_red.png", cells);
    LoadRivalBoosterImages(1, "RES\\gra\\player\\Booster_red.png");
    // Entry k of the flame takes the strip cell at expected[k]. For example, entries 1 and 2 both
    // show cell 5.
    const int expected[kRivalBoosterEntries] = {0, 5, 5, 4, 4, 1, 2, 3, 7, 7, 6, 6};
    std::set<uint64_t> distinct;
    for (ImageHandle cell : cells) distinct.insert(HashOf(cell));
    // This is a hard stop: with two cells alike, the entry-by-entry comparison could pass by
    // chance.
    ASSERT_EQ(distinct.size(), 8u) << "the stand-in cells tell each other apart";
    for (int k = 0; k < kRivalBoosterEntries; ++k)
        EXPECT_EQ(HashOf(gRivalBoosterImages[1][k]), HashOf(cells[expected[k]])) << k;
    LoadRivalBoosterImages(3, "RES\\gra\\player\\Booster_red.png"); // no such set: ignored
}

TEST_F(RivalDrawingTest, EveryRivalKindAsThePlayerSeesIt)
{
    LoadUnitImages();
    LoadStage4RivalImages();
    LoadBoostGauge(1);
    LoadHud(1); // the barrier rings
    ReplaceStrip(gSlashImages, 8, "RES\\gra\\player\\force.png"); // the blades
    gShowBossShield = 1;
    // gFullMapFrames is cleared along with the shield flag set just above, so the frame drawn does
    // not depend on what earlier tests left there.
    gFullMapFrames = 0;
    struct Kind {
        int drawKind, rivalId, x, y, countdown, charge, flash;
    } kinds[] = {
        {UnitDrawKindRecurringRival, 0, 150, 150, 3, 40, 0}, {UnitDrawKindStage3Rival, 1, 400, 150, 6, 65, 0},
        {UnitDrawKindStage4Rival, 2, 650, 150, 0, 0, 0},     {UnitDrawKindStage5Rival, 3, 150, 420, 9, 0, 0},
        {UnitDrawKindStage6Rival, 4, 400, 420, 1, 0, 10},    {UnitDrawKindStage8Rival, 5, 650, 420, 11, 0, 0},
    };
    FillRecurringRivalSprites();
    for (int i = 0; i < 6; ++i) {
        const Kind& k = kinds[i];
        // The units are records 10 through 15 and the pilots are records 0 through 5, so each kind
        // has its own pair.
        ResetUnit(10 + i);
        ResetPilotRecord(i);
        UnitRecord& u = gUnits[10 + i];
        PilotRecord& p = gPilots[i];
        u.alive = 1;
        u.hitPoints = 100;
        u.drawKind = uint8_t(k.drawKind);
        u.drawLayer = 1;
        u.worldX = k.x;
        u.worldY = k.y;
        // A different steering target per kind turns each one by a different angle.
        u.steerTargetX = u.steerTargetY = 0.3 * i;
        u.pilotIndex = int8_t(i);
        for (int h = 0; h < 32; ++h) {
            // The history trails left by 4 px per entry. This gives the stage 5 rival's
            // afterimages a visible spread.
            u.historyX[h] = k.x - 4.0 * h;
            u.historyY[h] = k.y;
        }
        p.rivalId = int8_t(k.rivalId);
        p.ownerUnit = 10 + i;
        // The sprite is the middle moving image of the kind's own rival id.
        p.spriteImage = gPilotMovingSprites[k.rivalId * 3 + 1];
        p.countdown = uint8_t(k.countdown);
        p.chargeTimer = k.charge;
        p.flashTimer = int8_t(k.flash);
        p.hitPoints = 30;
        p.maxHitPoints = 50;
        // Alternating sides draws every second kind mirrored.
        p.spriteSide = uint8_t(i % 2);
    }
    gPilots[5].swingTimer = 20; // the stage 8 rival's blades out
    gPilots[5].bladeReach = 100;
    gPilots[5].bladeActive = 1;
    gPilots[2].swingTimer = 12; // the stage 4 rival's lance
    gPilots[2].bladeReach = 100;
    // A running strike facing makes the stage 5 rival draw its afterimages.
    gRivalStrikeFacing = 30;
    KitClearScreen();
    // The draw kinds as the unit pass calls them (the pass itself also draws the shield's model for two).
    for (int i = 0; i < 6; ++i) {
        UnitRecord& u = gUnits[10 + i];
        // Screen positions are the truncated world positions, which the unit pass would normally
        // set.
        u.screenX = TruncToInt(u.worldX);
        u.screenY = TruncToInt(u.worldY);
        switch (u.drawKind) {
        case UnitDrawKindRecurringRival: DrawRecurringRival(10 + i); break;
        case UnitDrawKindStage3Rival: DrawStage3Rival(10 + i); break;
        case UnitDrawKindStage4Rival: DrawStage4Rival(10 + i); break;
        case UnitDrawKindStage5Rival: DrawStage5Rival(10 + i); break;
        case UnitDrawKindStage6Rival: DrawRivalSprite(10 + i, 2); break;
        case UnitDrawKindStage8Rival: DrawStage8Rival(10 + i); break;
        default: break;
        }
    }
    // A blank canvas is rejected first, so an empty frame cannot match an empty golden image.
    EXPECT_FALSE(CanvasBlank());
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("units", "rival_kinds"));
}

} // namespace
