// The English captions written into a box, panel or card in the menu face: each one's drawn ink, in the face the game
// finds on this machine, against the box it is written into. A wider face than the game was laid out for must
// squeeze a caption, never let its box cut the last letters off.
#include "tests/player/player_test_support.h"

#include "services/services.h"
#include "tests/support/draw_records.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using playertest::PlayerTest;

struct InkSpan {
    int x1 = INT_MAX, x2 = INT_MIN; // x2 exclusive
    int width() const { return x2 > x1 ? x2 - x1 : 0; }
};

// The text drawn again as recorded, alone on a black screen without a clip, and the columns its ink covers.
InkSpan InkOf(const KitDrawRecord& r)
{
    KitSetDrawTarget(kKitBackBuffer);
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    KitSetDrawBlendMode(BlendModeNone, 0);
    KitSetDrawBright(255, 255, 255);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, 0, 1);
    KitDrawScaledText(r.x, r.y, r.scaleX, r.scaleY, r.text.c_str(), 0xFFFFFF, r.image);
    const uint32_t* canvas = KitTestGetCanvas();
    InkSpan ink;
    for (int y = std::max(0, r.y - 8); y < std::min(kKitScreenHeight, r.y + 80); ++y)
        for (int x = 0; x < kKitScreenWidth; ++x)
            if (canvas[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu) {
                ink.x1 = std::min(ink.x1, x);
                ink.x2 = std::max(ink.x2, x + 1);
            }
    return ink;
}

class CaptionFitTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(PlayerCharacterLisette);
        CreateMenuFonts(); // as the front end does before any screen
    }

    // The ramming shield takes up a unit of the item code lying at it, and the HUD's panel opens until its
    // card shows (counter 13); the draws of the last frame are kept.
    static void HoldInPanel(int itemCode, vqtest::DrawRecording& recording)
    {
        ResetCarrySystem();
        RestShieldAt(1000.0, 1000.0);
        gShieldRecovery = 0;
        gShieldHitCircles[0].radius = 70.0;
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        UnitRecord& u = gUnits[20];
        u.alive = 1;
        u.behaviourType = uint8_t(itemCode);
        u.hitPoints = u.maxHitPoints = 1000;
        u.worldX = 1010.0;
        u.worldY = 1000.0;
        GrabUnitWithShield(20);
        ASSERT_EQ(gHeldItem.alive, 1) << "item code " << itemCode;
        for (int frame = 0; frame < 12; ++frame) DrawHeldItemPanel();
        recording.Restart();
        DrawHeldItemPanel();
    }
};

TEST_F(CaptionFitTest, InPlayCaptionsStayInsideTheRadarAndTheHeldItemCard)
{
    // The radar at (575, 55) clips to its 100 x 100 and writes 5 pixels in; the held-item card is written under
    // the panel, whose green frame stands at x 708 and 791 about the card's centre 750, 9 pixels from the
    // screen's edge; the sword's lines are squeezed to 80 pixels.
    const struct {
        const char* what;
        std::function<void(vqtest::DrawRecording&)> draw;
        std::vector<std::string> texts;
        int left, right;
        int fitWidth; // what a caption too wide for its box is squeezed to
    } cases[] = {
        {"the radar outside the field",
         [](vqtest::DrawRecording& recording) {
             gPlayer.worldX = 1999.0; // 1 px outside stage 1's field
             gOutsideFieldFrames = 0;
             DrawRadar(575, 55, 0, 0);
             recording.Restart();
             DrawRadar(575, 55, 0, 0); // count 2: the caption shows
         },
         {"AREA OVER"}, 575, 675, 90},
        {"the Brond's card", [](vqtest::DrawRecording& r) { HoldInPanel(31, r); },
         {"BROND", "OF", "HUMANBANE"}, 709, 791, 80},
        {"the scroll's card", [](vqtest::DrawRecording& r) { HoldInPanel(39, r); },
         {"SCROLL", "OF", "MAGIC"}, 709, 791, 80},
        {"the bayonet's card", [](vqtest::DrawRecording& r) { HoldInPanel(15, r); }, {"BAYONET"}, 709, 791, 80},
        {"the big gem's card", [](vqtest::DrawRecording& r) { HoldInPanel(46, r); }, {"?BIG GEM"}, 709, 791, 80},
        {"the pillar's card", [](vqtest::DrawRecording& r) { HoldInPanel(37, r); }, {"HASIRA"}, 709, 791, 80},
        {"the chest's card", [](vqtest::DrawRecording& r) { HoldInPanel(35, r); }, {"CHEST"}, 709, 791, 80},
        {"the wisp's card", [](vqtest::DrawRecording& r) { HoldInPanel(3, r); }, {"WISP"}, 709, 791, 80},
        {"the sword's card", [](vqtest::DrawRecording& r) { HoldInPanel(42, r); },
         {"SUPREMELY REFINED", "ENEMY", "of", "ALL CREATURE"}, 709, 791, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vqtest::DrawRecording recording;
        c.draw(recording);
        const std::vector<KitDrawRecord> draws(recording.All());
        for (const std::string& text : c.texts) {
            const KitDrawRecord* drawn = nullptr;
            for (const KitDrawRecord& r : draws)
                if (r.kind == 'T' && r.text == text) drawn = &r;
            ASSERT_NE(drawn, nullptr) << text << " was not drawn";
            const KitDrawRecord r = *drawn;
            const InkSpan ink = InkOf(r);
            EXPECT_GE(ink.x1, c.left) << text << " starts outside its box";
            EXPECT_LE(ink.x2, c.right) << text << " is cut: its ink reaches x " << ink.x2 << " (" << ink.width()
                                       << " px at x scale " << r.scaleX << ")";
            // Squeezed only as far as the box needs: what fits keeps its full width.
            if (KitGetTextWidth(text.c_str(), -1, r.image) <= c.fitWidth) {
                EXPECT_EQ(r.scaleX, 1.0) << text << " fits and is not squeezed";
            } else {
                EXPECT_GE(ink.width(), c.fitWidth - 3) << text << " is squeezed further than its box needs";
            }
        }
    }
    // The place and colour stay those of the caption on count 2.
    gPlayer.worldX = 1999.0;
    gOutsideFieldFrames = 0;
    DrawRadar(575, 55, 0, 0);
    vqtest::DrawRecording recording;
    DrawRadar(575, 55, 0, 0);
    const KitDrawRecord* areaOver = vqtest::FindText("AREA OVER", vqtest::Rgb(255, 255, 5));
    ASSERT_NE(areaOver, nullptr);
    EXPECT_EQ(areaOver->x, 580);
    EXPECT_EQ(areaOver->y, 97);
    EXPECT_EQ(areaOver->scaleY, 0.6);
}

TEST_F(CaptionFitTest, MenuCaptionsFitTheirBoxesInTheMenuFace)
{
    // Written at constant places and scales by the menu screens: the perk set's label (clipped to 120 from
    // x 600), the START button (340..460), the mode panels' titles (the panels span 460..740, the title 20 in),
    // the same titles at their final points in the confirmation frame (200..600), and the survival rows
    // (centred on 602 in the survival panel).
    const struct {
        const char* text;
        FontHandle* font;
        double sx, sy;
        int x; // INT_MIN: centred on 602 by 0.9 of its width
        int left, right;
    } cases[] = {
        {"PERK SET", &gMenuFont20, 1.0, 0.6, 600, 600, 720},
        {"START", &gMenuFont20, 1.0, 0.6, 372, 340, 460},
        {"- Story Mode -", &gMenuFont20, 1.0, 0.8, 480, 460, 740},
        {"- Practice Mode -", &gMenuFont20, 1.0, 0.8, 480, 460, 740},
        {"- Survival Mode -", &gMenuFont20, 1.0, 0.8, 480, 460, 740},
        {"- Story Mode -", &gMenuFont20, 1.0, 0.8, 322, 200, 600},
        {"- Practice Mode -", &gMenuFont20, 1.0, 0.8, 240, 200, 600},
        {"- Survival Mode -", &gMenuFont20, 1.0, 0.8, 316, 200, 600},
        {"DEFENCE CAVE", &gMenuFont36, 0.9, 0.65, INT_MIN, 460, 740},
        {"ATTACK FLEET", &gMenuFont36, 0.9, 0.65, INT_MIN, 460, 740},
    };
    for (const auto& c : cases) {
        KitDrawRecord r{};
        r.x = c.x != INT_MIN ? c.x : 602 - TruncToInt(KitGetTextWidth(c.text, -1, *c.font) * 0.9) / 2;
        r.y = 200;
        r.scaleX = c.sx;
        r.scaleY = c.sy;
        r.image = *c.font;
        r.text = c.text;
        const InkSpan ink = InkOf(r);
        EXPECT_GT(ink.width(), 0) << c.text;
        EXPECT_GE(ink.x1, c.left) << c.text;
        EXPECT_LE(ink.x2, c.right) << c.text << " at x " << c.x;
    }

    // The key names that are plain letters, centred in the config screen's 110-pixel key box.
    for (int code = 0; code < 256; ++code) {
        const std::string name = GetKeyName(code);
        const bool plain = std::none_of(name.begin(), name.end(), [](char ch) { return uint8_t(ch) >= 0x80; });
        if (name == GetKeyName(-1) || !plain) continue;
        KitDrawRecord r{};
        r.x = 640 + (110 - KitGetTextWidth(name.c_str(), -1, gMenuFont14)) / 2;
        r.y = 200;
        r.scaleX = r.scaleY = 1.0;
        r.image = gMenuFont14;
        r.text = name;
        const InkSpan ink = InkOf(r);
        EXPECT_GE(ink.x1, 640) << name;
        EXPECT_LE(ink.x2, 750) << name;
    }
}

} // namespace
