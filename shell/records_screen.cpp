// The records screen: the four ranking tables of the score file on pages that slide sideways, the missile
// counts and loadout of the row under the mouse, and the total play time.
#include "shell/shell.h"

#include "player/player.h"

#include <algorithm>
#include <cstdio>

int32_t gRecordsPage;
int32_t gRecordsTargetPage;
int32_t gRecordsSlideFrames;
// Horizontal shift of the whole strip of tables: table t is drawn at 800*(t-1) plus this value, so
// at rest on page 2 it is -800 and table 2 lands at x 0.
double gRecordsSlideOffset;
// Cycles through 0..62, one step per frame; it drives the highlighted arrow's fade-in and paces
// the play-time refresh.
int32_t gRecordsBlink;
// The page that the highlighted arrow leads to, or -1. It is cleared before the arrows are drawn
// each frame, so a left click only follows an arrow highlighted in that same frame.
int32_t gRecordsArrowTarget = -1;
// Seconds, minutes and hours, held between refreshes so the clock is not recomputed every frame.
int32_t gPlayTimeShown[3];

namespace {

// "ハイスコア", "ミサイル回避数:", "ミサイル撃墜数:", "プレイ時間"
constexpr const char kRecordsHeading[] = "\x83n\x83" "C\x83X\x83R\x83" "A";
constexpr const char kAvoidedLabel[] = "\x83~\x83T\x83" "C\x83\x8b\x89\xf1\x94\xf0\x90\x94:";
constexpr const char kDestroyedLabel[] = "\x83~\x83T\x83" "C\x83\x8b\x8c\x82\x92\xc4\x90\x94:";
constexpr const char kPlayTimeLabel[] = "\x83v\x83\x8c\x83" "C\x8e\x9e\x8a\xd4";

constexpr int kSlideFrames = 20;

struct CharacterLabel {
    const char* name;
    uint8_t r, g, b;
};
constexpr CharacterLabel kCharacterLabels[3] = {
    {"Lisette", 159, 159, 255}, {"Lion", 255, 159, 159}, {"Corona", 255, 199, 255}};

void Text(int x, int y, const char* text, uint32_t colour)
{
    KitDrawScaledText(x, y, 1.0, 0.6, text, colour, gMenuFont20);
}

// The page offset at rest on page p.
double RestOffset(int page) { return 800.0 - 800.0 * page; }

// The row under the mouse, -1 none.
int HoveredRow()
{
    if (gMouseY < 97 || gMouseY > 335 || gMouseX < 61) return -1;
    // Mouse y 97..335 maps to rows 0..9; for example y 335 gives 239/24 = 9. Only the left edge is
    // checked, not the right.
    return (gMouseY - 96) / 24;
}

// Draws the plain arrow, and on the mouse's side of the screen also a yellow overlay that fades in
// with the blink counter and records this arrow's page as the click target.
void DrawArrow(int tipX, int baseX, bool mouseSide, int page)
{
    KitDrawTriangle(tipX, 300, baseX, 280, baseX, 320, KitPackColor(105, 45, 0), 1);
    if (!mouseSide) return;
    KitSetDrawBlendMode(BlendModeAlpha, std::min(6 * gRecordsBlink, 255));
    KitDrawTriangle(tipX, 300, baseX, 280, baseX, 320, KitPackColor(255, 255, 0), 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
    gRecordsArrowTarget = page;
}

// Only sets the target and the frame count; the current page changes when the slide finishes in
// step 8.
void StartSlide(int page)
{
    KitPlaySound(gSeSentak, SoundPlayTypeBackground, 1);
    gRecordsTargetPage = page;
    gRecordsSlideFrames = kSlideFrames;
}

} // namespace

void EnterRecordsScreen()
{
    // The screen always opens on table 1, at rest.
    gRecordsPage = 1;
    gRecordsTargetPage = 1;
    gRecordsSlideFrames = 0;
    gRecordsSlideOffset = RestOffset(1);
    gRecordsBlink = 0;
    gRecordsArrowTarget = -1;
    // Shared with the replay menu's exit fade, so it must start at zero here or the screen would
    // open mid-fade.
    gReplayExitFrames = 0;
}

void RunRecordsScreen()
{
    // 1. the exit fade over the captured screen
    if (gReplayExitFrames >= 1) {
        // Alpha falls by 13 per frame (242 on frame 1) and clamps to 0 by frame 20, the frame on
        // which the capture is freed and the title scene takes over.
        KitSetDrawBlendMode(BlendModeAlpha, std::max(255 - 13 * gReplayExitFrames, 0));
        DrawScreenCapture();
        KitSetDrawBlendMode(BlendModeNone, 255);
        if (++gReplayExitFrames > 20) {
            FreeScreenCapture();
            gReplayExitFrames = 0;
            gSceneId = SceneTitle;
        }
        return;
    }

    // 2, 3
    DrawDarkBand();
    DrawShadedPanel(10, 390, 780, 190);
    KitDrawScaledText(50, 23, 0.59, 0.65, kRecordsHeading, KitPackColor(95, 255, 155), gMenuFont36);
    const int row = HoveredRow();
    if (row >= 0) {
        KitSetDrawBlendMode(BlendModeAdd, 30);
        DrawWhitePanel(60, row * 24 + 96, 600, 24);
        KitSetDrawBlendMode(BlendModeNone, 255);
    }

    // 4, 5
    const int page = std::clamp(int(gRecordsPage), 0, 3);
    // During a slide all four tables are drawn so the neighbours slide into view; at rest only the
    // current one is.
    for (int t = 0; t < 4; ++t)
        if (gRecordsSlideFrames > 0 || t == page)
            DrawRankingTable(t, TruncToInt(800 * (t - 1) + gRecordsSlideOffset), KitPackColor(255, 155, 155));
    // Details appear only at rest and only for a filled row, because the row index refers to the
    // resting page.
    if (row >= 0 && gHighScores[page][row].score > 0 && gRecordsSlideFrames == 0)
        DrawRankingRowDetails(page, row, gHighScores[page][row].stage);

    // 6, 7
    gRecordsBlink = gRecordsBlink >= 62 ? 0 : gRecordsBlink + 1;
    gRecordsArrowTarget = -1;
    // The two side tests leave x 400 on neither side, so neither arrow highlights there.
    if (page > 0) DrawArrow(20, 40, gMouseX <= 399, page - 1);
    if (page < 3) DrawArrow(780, 760, gMouseX > 400, page + 1);

    // 8. the slide eases a quarter of the way each frame and lands exactly on its last
    if (gRecordsSlideFrames > 0) {
        --gRecordsSlideFrames;
        // After 19 quarter steps about 0.75^19 of the gap, roughly 3 px of an 800 px move, is
        // left; the snap below removes it.
        gRecordsSlideOffset += (RestOffset(gRecordsTargetPage) - gRecordsSlideOffset) * 0.25;
        if (gRecordsSlideFrames == 0) {
            gRecordsPage = gRecordsTargetPage;
            gRecordsSlideOffset = RestOffset(gRecordsPage);
        }
    }

    // 9. the arrow keys only lead inward from the edges
    if (gRecordsSlideFrames == 0) {
        // A new slide can start only at rest; the key tests come before the mouse, so a key wins
        // over a click on the same frame.
        if (gKeyStates[203] && gRecordsPage > 0) StartSlide(gRecordsPage - 1);
        else if (gKeyStates[205] && gRecordsPage < 3) StartSlide(gRecordsPage + 1);
        else if (gPressMouseLeft == 1 && gRecordsArrowTarget >= 0) StartSlide(gRecordsArrowTarget);
    }

    // 10, 11
    DrawPlayTime();
    if (gPressMouseRight == 1) {
        KitPlaySound(gSeCansel, SoundPlayTypeBackground, 1);
        gReplayExitFrames = 1;
        // Captured now so the fade in step 1 has an image from the next frame on.
        CaptureScreen();
    }
}

void DrawRankingTable(int table, int x, uint32_t colour)
{
    if (table < 0 || table > 3) return;
    Text(x + 60, 60, "Rank", colour);
    Text(x + 146, 60, "SCORE", colour);
    DrawDifficultyName(x + 352, 23, 1, 0, table);
    const uint32_t grey = KitPackColor(166, 166, 166);
    char text[32];
    for (int r = 0; r < 10; ++r) {
        const int y = 96 + 24 * r;
        const int place = r + 1;
        // Gives 1st, 2nd and 3rd, then "th" for places 4 to 10.
        std::snprintf(text, sizeof text, r == 0 ? "%2dst" : r == 1 ? "%2dnd" : r == 2 ? "%2drd" : "%2dth", place);
        Text(x + 60, y, text, KitPackColor(225, 125, 125));
        const HighScoreEntry& e = gHighScores[table][r];
        if (e.score < 1) {
            Text(x + 146, y, "----------", grey);
            Text(x + 330, y, "-------", grey);
            Text(x + 460, y, "------", grey);
            Text(x + 570, y, "--/--", grey);
            continue;
        }
        // The stored score gets a literal trailing 0, so 1234 shows as 12340.
        std::snprintf(text, sizeof text, "%9d0", e.score);
        Text(x + 146, y, text, colour);
        // The packed value can name characters the game does not have.
        if (e.character < 3) {
            const CharacterLabel& label = kCharacterLabels[e.character];
            Text(x + 330, y, label.name, KitPackColor(label.r, label.g, label.b));
        } else {
            Text(x + 330, y, "-------", grey);
        }
        // 0 shows dashes, values above 7 show "Cleared", and 1..7 show their stage number.
        if (e.stage == 0) Text(x + 460, y, "------", colour);
        else if (e.stage > 7) Text(x + 460, y, "Cleared", KitPackColor(255, 255, 122));
        else {
            std::snprintf(text, sizeof text, "Stage%d", e.stage);
            Text(x + 460, y, text, colour);
        }
        // A zero month marks an entry without a date.
        if (e.month == 0) std::snprintf(text, sizeof text, "--/--");
        else std::snprintf(text, sizeof text, "%2d/%2d", e.month, e.day);
        Text(x + 570, y, text, colour);
    }
}

void DrawRankingRowDetails(int table, int row, int stage)
{
    DrawStoryClearNote(table, stage);
    // Row and table come from the caller, so they are range-checked before indexing the table.
    if (table >= 0 && table <= 3 && row >= 0 && row <= 9) {
        const HighScoreEntry& e = gHighScores[table][row];
        const uint32_t label = KitPackColor(215, 255, 215);
        const uint32_t number = KitPackColor(222, 222, 222);
        char text[16];
        KitDrawScaledText(114, 416, 0.75, 0.6, kAvoidedLabel, label, gMenuFont20);
        std::snprintf(text, sizeof text, "%4d", e.avoided);
        KitDrawText(300, 410, text, number, gMenuFont20);
        KitDrawScaledText(114, 446, 0.75, 0.6, kDestroyedLabel, label, gMenuFont20);
        std::snprintf(text, sizeof text, "%4d", e.destroyed);
        KitDrawText(300, 440, text, number, gMenuFont20);
        if (e.character < 3) {
            // faces only, fully shown and never hovered: the frames show at their resting level
            DrawWeaponButton(1, 100, 500, WeaponIdFor(e.character, kGunSlotShield, e.shieldShot), gMenuFont16, 255, 0);
            DrawWeaponButton(1, 260, 500, WeaponIdFor(e.character, kGunSlotMain, e.mainShot), gMenuFont16, 255, 0);
            // Any positive melee value shows the guardian face; zero or less shows the other.
            DrawGuardianButton(1, 420, 500, e.melee > 0 ? 1 : 0, gMenuFont16, 255, 0);
        }
    }
    DrawStoryClearNote(table, stage);
}

void DrawPlayTime()
{
    // The 63-step blink cycle is a multiple of 3, so the refresh falls evenly on every third
    // frame.
    if (gRecordsBlink % 3 == 0) {
        // Time since program start plus the stored total, truncated to whole seconds; for example,
        // 3725 gives 5 s, 2 min and 1 h.
        const int total = TruncToInt(KitGetMillis() * 0.001 - gProgramStartSeconds + gPlayTimeSeconds);
        gPlayTimeShown[0] = total % 60;
        gPlayTimeShown[1] = total / 60 % 60;
        gPlayTimeShown[2] = total / 3600;
    }
    const uint32_t white = KitPackColor(255, 255, 255);
    char text[16];
    // The fields are laid out right to left: seconds at 154, ":MM:" at 115, and hours padded to
    // four places at 75.
    std::snprintf(text, sizeof text, "%02d", gPlayTimeShown[0]);
    Text(154, 584, text, white);
    std::snprintf(text, sizeof text, ":%02d:", gPlayTimeShown[1]);
    Text(115, 584, text, white);
    std::snprintf(text, sizeof text, "%4d", gPlayTimeShown[2]);
    Text(75, 584, text, white);
    // the label in the smaller face, so that it ends before the hours begin
    KitDrawScaledText(10, 584, 0.75, 0.6, kPlayTimeLabel, white, gMenuFont16);
}
