// The tutorial page of stage 4 as a player meets it: the stage's event scene clicked through, its dialogue
// chain opening the page; then the page's briefing held frame by frame to its places, cells, alphas and
// timings over a whole loop, and its closing by the right button only.
#include "tests/shell/ingame_test_support.h"

#include "fx/effects.h"
#include "fx/fx_local.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "tests/support/draw_records.h"
#include "units/units.h"

#include <cmath>
#include <string>

namespace {

using vqtest::Rgb;

const uint32_t kPageText = Rgb(255, 238, 238);
// The page's texts as the game writes them (Shift-JIS).
const std::string kPageTitle = "\x2d\x81\x40\x94\xad\x8e\xcb\x8a\xed\x82\xcc\x8d\xc4\x8b\x4e\x93\xae\x81\x40\x2d";
const std::string kGrab1 = "\x83\x56\x81\x5b\x83\x8b\x83\x68\x83\x6f\x83\x62\x83\x56\x83\x85\x82\xc5";
const std::string kGrab2 = "\x81\x40\x83\x4e\x83\x8a\x83\x58\x83\x5e\x83\x8b\x82\xf0\x82\xc2\x82\xa9\x82\xf1\x82\xc5";
const std::string kLink1 = "\x8c\xf5\x82\xe9\x8a\xe2\x82\xcc\x8b\xdf\x82\xad\x82\xc5\x83\x6f\x83\x62\x83\x56\x83\x85\x82\xb5";
const std::string kLink2 =
    "\x81\x40\x90\xc2\x82\xa2\x8a\xe2\x82\xc9\x8d\xc4\x90\xda\x91\xb1\x82\xb7\x82\xe9\x28\x38\x8c\xc2\x29";
const std::string kLaunch = "\x82\xa4\x82\xbf\x82\xa0\x82\xb0\x82\xe9\x28\x91\x53\x8e\xa9\x93\xae\x29";
const std::string kTheEnd = "\x81\x40\x82\xa8\x82\xed\x82\xe8\x81\x42";
const std::string kBackToGame = "\x82\xc5\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9";

// The alpha a page text was drawn with; 0 when it was not drawn at all.
int TextAlpha(const std::string& text)
{
    const KitDrawRecord* r = vqtest::FindText(text, kPageText);
    return r ? r->blendParam : 0;
}

// The one draw of a briefing cell; null when the cell was not drawn, a failure when it was drawn twice.
const KitDrawRecord* CellDraw(int cell)
{
    const KitDrawRecord* found = nullptr;
    for (const KitDrawRecord& r : KitTestDrawRecords()) {
        if (r.kind == 'T' || r.image != gBriefingImages[cell] || r.image <= 0) continue;
        EXPECT_EQ(found, nullptr) << "cell " << cell << " drawn twice";
        found = &r;
    }
    return found;
}

// Whether a bolt of this frame (spawned and jittered once) runs between the two points.
bool BoltThisFrame(double x1, double y1, double x2, double y2)
{
    for (const LightningBolt& b : gLightningBolts)
        if (b.life == 1 && b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2) return true;
    return false;
}

class TutorialPageTest : public ingametest::GameTest {
protected:
    // Lisette's story run on stage 4, variant 0. Once combat runs, the stage's script asks for its event
    // scene; the player clicks the event and the dialogue after it through until the page opens.
    void SetUp() override
    {
        GameTest::SetUp();
        vqrunner::StageSetup setup;
        setup.stage = 4;
        setup.storyMode = 1;
        setup.character = 0;
        vqrunner::StartRun(setup);
        KitTestSetMouse(400, 300, 0);
        while (!gEnemyFireEnabled && gStageFrame < 400) vqrunner::RunOneFrame();
        ASSERT_EQ(gStageFrame, 289);
        // The player shoots down every target but the rival, each death checked as the unit table's
        // destruction checks it; with the rival alone the stage's hook sends the rival in, and once it is on
        // screen the script asks for the event scene.
        for (int i = 0; i < kUnitCount; ++i) {
            if (i == 1 || gUnits[i].hitPoints <= 0 || gUnits[i].targetClass != 1) continue;
            DamageUnit(i, 30000, 0, 99, 0.0);
            ASSERT_LE(gUnits[i].hitPoints, 0) << "unit " << i;
            CheckStageGoal(1, i);
        }
        ASSERT_EQ(gStageTargetsLeft, 1);
        ASSERT_EQ(gUnits[1].alive, 1) << "the rival comes";
        for (int pass = 0; pass < 3000 && gSceneId != SceneEvent; ++pass) vqrunner::RunOneFrame();
        ASSERT_EQ(gSceneId, SceneEvent) << "the rival on screen starts the stage's event";
        // The event is clicked through; the dialogue after it is read to its end.
        for (int pass = 0; pass < 6000 && !(gPaused && gTutorialPageOpen); ++pass) {
            KitTestSetMouse(400, 300, gSceneId == SceneEvent ? pass % 2 : 0);
            vqrunner::RunOneFrame();
        }
        KitTestSetMouse(400, 300, 0);
        ASSERT_EQ(gSceneId, SceneInGame);
        ASSERT_TRUE(gPaused && gTutorialPageOpen) << "the dialogue after the event opens the tutorial page";
    }

    // Passes until the page's own count reaches t; the draws of the last one are kept.
    static void PageFrame(vqtest::DrawRecording& recording, int t, int buttons = 0)
    {
        ASSERT_LT(gPauseFrames, t);
        while (gPauseFrames < t) {
            KitTestSetMouse(400, 300, gPauseFrames == t - 1 ? buttons : 0);
            recording.Restart();
            vqrunner::RunOneFrame();
            ASSERT_TRUE(gPaused && gTutorialPageOpen) << "t " << gPauseFrames;
        }
        KitTestSetMouse(400, 300, 0);
    }
};

TEST_F(TutorialPageTest, TheBriefingRunsItsLoopAndOnlyTheRightButtonLeavesIt)
{
    EXPECT_EQ(gHudVisible, 0);
    const int frozen = gStageFrame;
    vqtest::DrawRecording recording;

    // The backdrop fades in at 8 per frame; the rest shows once its alpha is above 240, from t = 31.
    for (int t : {30, 31}) {
        PageFrame(recording, t);
        const KitDrawRecord* backdrop = CellDraw(0);
        ASSERT_NE(backdrop, nullptr) << "t " << t;
        EXPECT_EQ(backdrop->x, 400);
        EXPECT_EQ(backdrop->y, 300);
        EXPECT_EQ(backdrop->more[0], 280);
        EXPECT_EQ(backdrop->more[1], 220);
        EXPECT_EQ(backdrop->blendParam, 8 * t);
        EXPECT_EQ(vqtest::FindText(kPageTitle, kPageText) != nullptr, t == 31) << "t " << t;
        EXPECT_EQ(CellDraw(5) != nullptr, t == 31) << "t " << t;
    }
    const KitDrawRecord* title = vqtest::FindText(kPageTitle, kPageText);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 260);
    EXPECT_EQ(title->y, 90);
    EXPECT_EQ(title->blendParam, 255);

    // Moments of the first loop (t = b): the texts' alphas, the shield and the crystal of the grab, the
    // blinking overlay, the launched object's rise and turn, the closing words.
    struct Moment {
        int b;
        int grab, link, launch;
        int shieldX, shieldY;   // grab phase: the shield picture
        int crystalX, crystalY; // grab phase: the crystal
        int crystalCell;
        bool overlay;
        int rise;       // launch phase: h
        double turn;    // launch phase: the object's angle per page frame
        bool theEnd;
    };
    const Moment moments[] = {
        {35, 255, 64, 0, 220, 220, 400, 300, 3, false, 0, 0, false},
        {36, 255, 64, 0, 220, 220, 400, 300, 3, true, 0, 0, false},
        {155, 255, 64, 0, 220, 220, 400, 300, 3, false, 0, 0, false},
        {156, 255, 64, 0, 220, 220, 400, 300, 3, true, 0, 0, false},
        {159, 255, 64, 0, 220, 220, 400, 300, 3, true, 0, 0, false},
        {160, 255, 64, 0, 220, 220, 400, 300, 3, false, 0, 0, false},
        {161, 255, 64, 0, 221, 221, 400, 300, 3, false, 0, 0, false},
        {200, 255, 64, 0, 244, 244, 400, 300, 3, false, 0, 0, false},
        {239, 255, 64, 0, 322, 241, 478, 297, 3, false, 0, 0, false},
        {240, 64, 64, 0, 324, 240, 480, 296, 3, false, 0, 0, false},
        {245, 64, 164, 0, 334, 240, 490, 296, 3, false, 0, 0, false},
        {250, 64, 255, 0, 344, 239, 500, 295, 3, false, 0, 0, false},
        {280, 64, 255, 0, 404, 236, 560, 292, 3, false, 0, 0, false},
        {281, 64, 255, 0, 406, 236, 562, 292, 4, false, 0, 0, false},
        {320, 64, 255, 0, 424, 232, 580, 288, 4, false, 0, 0, false},
        {499, 64, 255, 0, 424, 232, 580, 288, 4, false, 0, 0, false},
        {500, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0.0, false},
        {505, 0, 0, 100, 0, 0, 0, 0, 0, false, 0, 0.0, false},
        {513, 0, 0, 255, 0, 0, 0, 0, 0, false, 0, 0.0, false},
        {560, 0, 0, 255, 0, 0, 0, 0, 0, false, 0, 0.0, false},
        {561, 0, 0, 255, 0, 0, 0, 0, 0, false, 0, 0.3, false},
        {620, 0, 0, 255, 0, 0, 0, 0, 0, false, 0, 0.3, false},
        {621, 0, 0, 255, 0, 0, 0, 0, 0, false, 0, 0.5, false},
        {680, 0, 0, 255, 0, 0, 0, 0, 0, false, 0, 0.5, false},
        {681, 0, 0, 255, 0, 0, 0, 0, 0, false, -2, 0.5, false},
        {710, 0, 0, 255, 0, 0, 0, 0, 0, false, -60, 0.5, false},
        {711, 0, 0, 255, 0, 0, 0, 0, 0, false, -59, 0.5, false},
        {800, 0, 0, 255, 0, 0, 0, 0, 0, false, -15, 0.5, false},
        {801, 0, 0, 255, 0, 0, 0, 0, 0, false, -84, 0.5, false},
        {810, 0, 0, 255, 0, 0, 0, 0, 0, false, -300, 0.5, false},
        {811, 0, 0, 255, 0, 0, 0, 0, 0, false, -324, 0.5, false},
        {830, 0, 0, 255, 0, 0, 0, 0, 0, false, -780, 0.5, false},
        {831, 0, 0, 255, 0, 0, 0, 0, 0, false, -804, 0.5, true},
        {1059, 0, 0, 255, 0, 0, 0, 0, 0, false, -6276, 0.5, true},
    };
    const int launched = IsPilotIndex(gUnits[1].pilotIndex) ? gPilots[gUnits[1].pilotIndex].spriteImage : 0;
    ASSERT_GT(launched, 0) << "record 1's pilot holds the launched picture";
    for (const Moment& m : moments) {
        PageFrame(recording, m.b);
        ASSERT_FALSE(HasFatalFailure());
        SCOPED_TRACE("b " + std::to_string(m.b));
        EXPECT_EQ(TextAlpha(kGrab1), m.grab);
        EXPECT_EQ(TextAlpha(kGrab2), m.grab);
        EXPECT_EQ(TextAlpha(kLink1), m.link);
        EXPECT_EQ(TextAlpha(kLink2), m.link);
        EXPECT_EQ(TextAlpha(kLaunch), m.launch);
        for (const auto& [text, x, y] : {std::tuple{kGrab1, 360, 150}, std::tuple{kGrab2, 360, 174},
                                         std::tuple{kLink1, 160, 400}, std::tuple{kLink2, 160, 424},
                                         std::tuple{kLaunch, 240, 400}}) {
            const KitDrawRecord* r = vqtest::FindText(text, kPageText);
            if (!r) continue; // an invisible text need not be drawn
            EXPECT_EQ(r->x, x);
            EXPECT_EQ(r->y, y);
        }
        const KitDrawRecord* end = vqtest::FindText(kTheEnd, kPageText);
        EXPECT_EQ(end != nullptr, m.theEnd);
        if (end) {
            EXPECT_EQ(end->x, 230);
            EXPECT_EQ(end->y, 434);
            EXPECT_EQ(end->blendParam, m.launch);
        }

        const KitDrawRecord* shield = CellDraw(2);
        const KitDrawRecord* overlay = CellDraw(1);
        EXPECT_EQ(overlay != nullptr, m.overlay);
        if (m.b < 500) {
            ASSERT_NE(CellDraw(5), nullptr);
            ASSERT_NE(shield, nullptr);
            EXPECT_EQ(shield->x, m.shieldX);
            EXPECT_EQ(shield->y, m.shieldY);
            EXPECT_EQ(shield->more[0], 180);
            EXPECT_EQ(shield->more[1], 180);
            EXPECT_DOUBLE_EQ(shield->scaleX, 0.4);
            EXPECT_EQ(shield->fill, 1) << "mirrored";
            EXPECT_EQ(shield->blendMode, BlendModeAdd);
            EXPECT_EQ(shield->blendParam, 255);
            const KitDrawRecord* crystal = CellDraw(m.crystalCell);
            EXPECT_EQ(CellDraw(m.crystalCell == 3 ? 4 : 3), nullptr);
            ASSERT_NE(crystal, nullptr);
            EXPECT_EQ(crystal->x, m.crystalX);
            EXPECT_EQ(crystal->y, m.crystalY);
            EXPECT_EQ(crystal->more[0], 280);
            EXPECT_EQ(crystal->more[1], 220);
            EXPECT_DOUBLE_EQ(crystal->scaleX, 1.0);
            EXPECT_EQ(BoltThisFrame(m.crystalX - 80, m.crystalY + 30, 550, 320), m.crystalCell == 4);
        } else {
            EXPECT_EQ(shield, nullptr);
            EXPECT_EQ(CellDraw(5), nullptr);
            EXPECT_EQ(CellDraw(3), nullptr);
            const std::vector<KitDrawRecord> rocks = vqtest::ImageDraws(gBriefingImages[4]);
            ASSERT_EQ(rocks.size(), 3u);
            const int rockAt[3][2] = {{300, 300}, {500, 280}, {400, 370}};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(rocks[k].x, rockAt[k][0]);
                EXPECT_EQ(rocks[k].y, rockAt[k][1]);
                EXPECT_EQ(rocks[k].more[0], 100);
                EXPECT_EQ(rocks[k].more[1], 220);
                EXPECT_DOUBLE_EQ(rocks[k].scaleX, 0.5);
            }
            // the world behind the page draws the rival too; the page comes last
            const std::vector<KitDrawRecord> draws = vqtest::ImageDraws(launched);
            ASSERT_FALSE(draws.empty());
            const KitDrawRecord* object = &draws.back();
            EXPECT_EQ(object->x, 462);
            EXPECT_EQ(object->y, 300 + m.rise);
            EXPECT_EQ(object->more[0], 45);
            EXPECT_EQ(object->more[1], 45);
            EXPECT_DOUBLE_EQ(object->scaleX, 0.35);
            EXPECT_EQ(object->fill, 1) << "mirrored";
            EXPECT_DOUBLE_EQ(object->angle, m.turn * m.b);
            const double h = m.rise;
            const bool bolts = m.b < 811;
            EXPECT_EQ(BoltThisFrame(450, 300 + h, 330, 314), bolts);
            EXPECT_EQ(BoltThisFrame(460, 310 + h, 434, 396), bolts);
            EXPECT_EQ(BoltThisFrame(470, 298 + h, 550, 290), bolts);
        }

        // Every frame: the mouse picture and the way back.
        const std::vector<KitDrawRecord> mouse = vqtest::ImageDraws(gMouseIconImage);
        ASSERT_EQ(mouse.size(), 1u);
        EXPECT_EQ(mouse[0].x, 412);
        EXPECT_EQ(mouse[0].y, 492);
        EXPECT_EQ(mouse[0].fill, 1) << "mirrored";
        const KitDrawRecord* back = vqtest::FindText(kBackToGame, kPageText);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->x, 424);
        EXPECT_EQ(back->y, 478);
    }

    // The loop starts again at t = 1060: two frames into the second loop the grab texts are still rising.
    PageFrame(recording, 1062);
    EXPECT_EQ(TextAlpha(kGrab1), 104);
    EXPECT_EQ(TextAlpha(kLink1), 64);
    EXPECT_EQ(TextAlpha(kLaunch), 0);
    ASSERT_NE(CellDraw(0), nullptr);
    EXPECT_EQ(CellDraw(0)->blendParam, 255);
    ASSERT_NE(CellDraw(2), nullptr);
    EXPECT_EQ(CellDraw(2)->x, 220);

    // The left button does nothing here; a right press closes the page, posts the follow-up (952 for
    // Lisette's variant 0) and shows the goal caption again; the closing takes 40 frames more.
    PageFrame(recording, 1063, 1);
    EXPECT_EQ(gMenuAnimFrames, 0);
    KitStopSound(gSeCansel);
    const EffectSlot& caption = gEffectSlots[kEffectSlotCaption];
    ASSERT_FALSE(caption.effectType == EffectTypeGoalCaption && caption.timer == 0) << "the start's caption is old";
    PageFrame(recording, 1064, 2);
    EXPECT_EQ(gMenuAnimFrames, 1);
    EXPECT_EQ(KitIsSoundPlaying(gSeCansel), 1);
    EXPECT_TRUE(gMessageSlots[0].messageId == 952 || gMessageSlots[1].messageId == 952);
    EXPECT_EQ(caption.effectType, 36);
    EXPECT_EQ(caption.timer, 0);
    int closing = 0;
    while (gPaused && closing < 100) {
        vqrunner::RunOneFrame();
        ++closing;
    }
    EXPECT_EQ(closing, 40);
    EXPECT_EQ(gTutorialPageOpen, 0);
    EXPECT_EQ(gHudVisible, 1);
    EXPECT_EQ(gStageFrame, frozen) << "no stage frame passes on the page";
    vqrunner::RunOneFrame();
    EXPECT_EQ(gStageFrame, frozen + 1);
}

} // namespace
