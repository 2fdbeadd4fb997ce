// The dialogue panels as a stage shows them: stage 1's opening conversation posted by the stage itself at its
// frame 359, each panel's box, portrait, radio noise and two columns of text held to their places, blends and
// slide while the panel opens and once it is open.
#include "story/story_local.h"

#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/support/draw_records.h"

#include <string>
#include <vector>

namespace {

// What one panel put on screen in one frame.
struct PanelDraws {
    const KitDrawRecord* box = nullptr;   // the outer white box, 90 x 440
    const KitDrawRecord* inner = nullptr; // the denser inside, 4 pixels in
    const KitDrawRecord* portrait = nullptr;
    const KitDrawRecord* noise = nullptr; // the grey veil over the portrait
    std::vector<const KitDrawRecord*> noiseLines;
    const KitDrawRecord* line1 = nullptr;
    const KitDrawRecord* line2 = nullptr;
};

// The draws of the panel whose box starts in [left, right] on the screen.
PanelDraws FindPanel(int left, int right, int boxY, const MessageSlot& slot)
{
    const uint32_t white = vqtest::Rgb(255, 255, 255);
    const uint32_t grey = vqtest::Rgb(205, 205, 205);
    PanelDraws p;
    for (const KitDrawRecord& r : KitTestDrawRecords()) {
        if (r.kind == 'B' && r.colour == white && r.fill == 1 && r.y == boxY && r.x >= left && r.x <= right &&
            r.more[0] - r.x == 90 && r.more[1] - r.y == 440)
            p.box = &r;
    }
    if (!p.box) return p;
    const int x = p.box->x;
    for (const KitDrawRecord& r : KitTestDrawRecords()) {
        if (r.kind == 'B' && r.colour == white && r.x == x + 4 && r.y == boxY + 4) p.inner = &r;
        if (r.kind == 'R' && r.image == slot.faceImage && slot.faceImage > 0) p.portrait = &r;
        if (r.kind == 'B' && r.colour == grey && r.x == x) p.noise = &r;
        if (r.kind == 'L' && r.x == x && r.more[0] == x + 90) p.noiseLines.push_back(&r);
        if (r.kind == 'T' && r.more[0] == 1 && r.text == slot.line1 && r.x == x + 52) p.line1 = &r;
        if (r.kind == 'T' && r.more[0] == 1 && r.text == slot.line2 && r.x == x + 18) p.line2 = &r;
    }
    return p;
}

class DialoguePanelsTest : public ingametest::GameTest {
protected:
    // Stage 1 on normal for Lisette, variant 0: at frame 359 the stage opens its tutorial conversation, message 4
    // (Aka over the radio, right panel), which goes on with message 5 (Lisette, left panel).
    void SetUp() override
    {
        GameTest::SetUp();
        StartStage(1);
        gPlayerCharacter = 0;
        ASSERT_EQ(GetSelectedMeleeChoice(), 0);
        KitTestSetMouse(400, 300, 0);
        while (gStageFrame < 359) vqrunner::RunOneFrame();
    }
};

TEST_F(DialoguePanelsTest, PanelsSlideInFadeInAndSitAtTheirPlaces)
{
    vqtest::DrawRecording recording;
    const MessageSlot& right = gMessageSlots[1];
    const MessageSlot& left = gMessageSlots[0];
    ASSERT_EQ(right.messageId, 4) << "the stage posts its opening dialogue at frame 359";
    ASSERT_EQ(right.noiseFlag, 1) << "the fixture needs a portrait over the radio";
    ASSERT_GT(right.faceImage, 0);

    // The right panel: box origin (696, 30), portrait below the box, mirrored. Opening counter o below 10:
    // shifted 10 - o to the right, box alpha 2 o x 10, portrait alpha 2.55 o x 10; open: in place, box alpha
    // 200, portrait unblended.
    struct Step {
        int o;
        int x;
        int boxAlpha;
        int portraitBlend, portraitAlpha;
    };
    const Step rightSteps[] = {
        {2, 704, 40, BlendModeAlpha, 51},
        {5, 701, 100, BlendModeAlpha, 127},
        {9, 697, 180, BlendModeAlpha, 229},
        {10, 696, 200, BlendModeNone, -1},
    };
    int noiseLineLow = 10000, noiseLineHigh = -10000;
    for (const Step& step : rightSteps) {
        do {
            recording.Restart();
            vqrunner::RunOneFrame();
        } while (right.openCounter < step.o && gStageFrame < 400);
        ASSERT_EQ(right.openCounter, step.o);
        const PanelDraws p = FindPanel(680, 720, 30, right);
        ASSERT_NE(p.box, nullptr) << "o " << step.o;
        EXPECT_EQ(p.box->x, step.x) << "o " << step.o;
        EXPECT_EQ(p.box->blendMode, BlendModeAlpha);
        EXPECT_EQ(p.box->blendParam, step.boxAlpha) << "o " << step.o;
        ASSERT_NE(p.inner, nullptr) << "o " << step.o;
        EXPECT_EQ(p.inner->more[0], step.x + 86);
        EXPECT_EQ(p.inner->more[1], 30 + 436);
        EXPECT_EQ(p.inner->blendParam, step.boxAlpha);

        ASSERT_NE(p.portrait, nullptr) << "o " << step.o;
        EXPECT_EQ(p.portrait->x, step.x + 45);
        EXPECT_EQ(p.portrait->y, 30 + 486);
        EXPECT_DOUBLE_EQ(p.portrait->scaleX, 0.5);
        EXPECT_DOUBLE_EQ(p.portrait->angle, 0.0);
        EXPECT_EQ(p.portrait->fill, 1) << "the right panel's portrait is mirrored";
        EXPECT_EQ(p.portrait->blendMode, step.portraitBlend) << "o " << step.o;
        if (step.portraitAlpha >= 0) {
            EXPECT_EQ(p.portrait->blendParam, step.portraitAlpha) << "o " << step.o;
        }

        // The radio noise over the portrait box x..x+90, y+441..y+531.
        ASSERT_NE(p.noise, nullptr) << "o " << step.o;
        EXPECT_EQ(p.noise->y, 30 + 441);
        EXPECT_EQ(p.noise->more[0], step.x + 90);
        EXPECT_EQ(p.noise->more[1], 30 + 531);
        EXPECT_GE(p.noise->blendParam, 100);
        EXPECT_LT(p.noise->blendParam, 200);
        ASSERT_EQ(p.noiseLines.size(), 2u) << "a grey line and a black one";
        EXPECT_EQ(p.noiseLines[0]->colour, vqtest::Rgb(205, 205, 205));
        EXPECT_EQ(p.noiseLines[1]->colour, 0u);

        ASSERT_NE(p.line1, nullptr) << "o " << step.o;
        ASSERT_NE(p.line2, nullptr) << "o " << step.o;
        EXPECT_EQ(p.line1->y, 30 + 20);
        EXPECT_EQ(p.line2->y, 30 + 20);
        for (const KitDrawRecord* line : {p.line1, p.line2}) {
            EXPECT_EQ(line->colour, 0u);
            EXPECT_EQ(line->image, gVerticalFont20);
            EXPECT_EQ(line->blendMode, BlendModeAlpha);
            EXPECT_EQ(line->blendParam, right.textAlpha);
        }
    }

    // The open panel over its time: the noise lines lie at the bottom edge less 0..90, so they reach from the
    // band's last row to its first and never onto the box; the left panel waits for the chain.
    int frames = 0;
    while (left.openCounter == 0 && frames < 400) {
        recording.Restart();
        vqrunner::RunOneFrame();
        ++frames;
        if (left.openCounter != 0) break;
        const PanelDraws p = FindPanel(696, 696, 30, right);
        ASSERT_NE(p.box, nullptr) << "frame " << gStageFrame;
        ASSERT_EQ(p.noiseLines.size(), 2u);
        for (const KitDrawRecord* line : p.noiseLines) {
            EXPECT_EQ(line->y, line->more[1]) << "the noise lines are level";
            noiseLineLow = std::min(noiseLineLow, line->y);
            noiseLineHigh = std::max(noiseLineHigh, line->y);
        }
        EXPECT_EQ(FindPanel(0, 30, 120, left).box, nullptr) << "no left panel before the chain";
    }
    EXPECT_EQ(noiseLineHigh, 30 + 531) << "the lowest line lies on the box's bottom edge";
    EXPECT_EQ(noiseLineLow, 30 + 441);

    // The chain opens message 5 on the left ten frames before the right one's end, drawn in that same frame at
    // o = 1: slid 9 pixels out to x = 5, box alpha 20, portrait alpha 25, above the box and not mirrored.
    ASSERT_EQ(left.messageId, 5);
    ASSERT_EQ(left.openCounter, 1);
    ASSERT_GT(left.faceImage, 0);
    EXPECT_EQ(left.noiseFlag, 0);
    const struct {
        int o, x, boxAlpha, portraitBlend, portraitAlpha;
    } leftSteps[] = {{1, 5, 20, BlendModeAlpha, 25}, {10, 14, 200, BlendModeNone, -1}};
    for (const auto& step : leftSteps) {
        while (left.openCounter < step.o) {
            recording.Restart();
            vqrunner::RunOneFrame();
        }
        ASSERT_EQ(left.openCounter, step.o);
        const PanelDraws p = FindPanel(0, 30, 120, left);
        ASSERT_NE(p.box, nullptr) << "o " << step.o;
        EXPECT_EQ(p.box->x, step.x);
        EXPECT_EQ(p.box->blendParam, step.boxAlpha);
        ASSERT_NE(p.inner, nullptr);
        EXPECT_EQ(p.inner->more[1], 120 + 436);
        ASSERT_NE(p.portrait, nullptr) << "o " << step.o;
        EXPECT_EQ(p.portrait->x, step.x + 45);
        EXPECT_EQ(p.portrait->y, 120 - 46);
        EXPECT_DOUBLE_EQ(p.portrait->scaleX, 0.5);
        EXPECT_EQ(p.portrait->fill, 0) << "the left panel's portrait is not mirrored";
        EXPECT_EQ(p.portrait->blendMode, step.portraitBlend);
        if (step.portraitAlpha >= 0) {
            EXPECT_EQ(p.portrait->blendParam, step.portraitAlpha);
        }
        EXPECT_EQ(p.noise, nullptr) << "no radio noise on a face-to-face line";
        ASSERT_NE(p.line1, nullptr) << "o " << step.o;
        ASSERT_NE(p.line2, nullptr) << "o " << step.o;
        EXPECT_EQ(p.line1->y, 140);
        EXPECT_EQ(p.line2->y, 140);
        EXPECT_EQ(p.line1->blendParam, left.textAlpha);
    }
}

} // namespace
