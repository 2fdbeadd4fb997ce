// The replay screens of the front end: the list of the 20 slots with a stage list for the chosen replay,
// the question after a run whether to keep its replay, and the save screen with its title field.
#include "shell/shell_local.h"

#include "player/player.h"
#include "stage/stage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

int32_t gReplayChosenEntry;
int32_t gReplayHoverEntry = -1;
int32_t gReplayStageListFrames;
int32_t gReplayExitFrames;
int32_t gReplayAskFrames;
int32_t gReplayFigureLevel;
int32_t gReplayTitleInput = -1;
uint8_t gReplaySaveFailed;

namespace {

// "リプレイ再生", "リプレイ保存", "記録日", "リプレイを保存しますか？"
constexpr const char kReplayListHeading[] = "\x83\x8a\x83v\x83\x8c\x83" "C\x8d\xc4\x90\xb6";
constexpr const char kReplaySaveHeading[] = "\x83\x8a\x83v\x83\x8c\x83" "C\x95\xdb\x91\xb6";
constexpr const char kRecordDateHeading[] = "\x8bL\x98^\x93\xfa";
constexpr const char kAskSaveQuestion[] =
    "\x83\x8a\x83v\x83\x8c\x83" "C\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";
// "タイトルを入力してください", "半角英数のみ使えます", "Enterで入力完了", "スコア:"
constexpr const char kTitlePrompt[] =
    "\x83^\x83" "C\x83g\x83\x8b\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";
constexpr const char kTitleCharsNote[] = "\x94\xbc\x8ap\x89p\x90\x94\x82\xcc\x82\xdd\x8eg\x82\xa6\x82\xdc\x82\xb7";
constexpr const char kTitleEnterNote[] = "Enter\x82\xc5\x93\xfc\x97\xcd\x8a\xae\x97\xb9";
constexpr const char kScoreLabel[] = "\x83X\x83R\x83" "A:";
// "リプレイを保存できませんでした"
constexpr const char kSaveFailedNotice[] = "\x83\x8a\x83v\x83\x8c\x83" "C\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc"
                                           "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";

// Why the last save failed, as the save screen shows it under the list.
char gSaveFailedReason[256];

constexpr int kAskFadeFrames = kReplayAskFadeFrames;
// The question stands on the yes/no panel (x 250..550): its letters, with their shadow, keep this far inside.
constexpr int kAskQuestionWidth = 300 - 2 * 12;
constexpr int kAskSaveScreen = kReplaySaveScreenStep;
constexpr int kAskDone = kReplaySaveScreenStep + 1; // the question is answered; the title fades in

struct CharacterLabel {
    const char* name;
    uint8_t r, g, b;
};
constexpr CharacterLabel kCharacterLabels[3] = {
    {"Lisette", 159, 159, 255}, {"Lion", 255, 159, 159}, {"Corona", 255, 199, 255}};

uint32_t HeadingGreen() { return KitPackColor(95, 255, 155); }
uint32_t White() { return KitPackColor(255, 255, 255); }

void PlaySe(SoundHandle sound) { KitPlaySound(sound, SoundPlayTypeBackground, 1); }

void ListText(int x, int y, const char* text, uint32_t colour)
{
    KitDrawScaledText(x, y, 1.0, 0.6, text, colour, gMenuFont20);
}

// The stage list's rows: stage i (1..7) stands at this y.
double StageRowY(int stage) { return (stage + 0.5 - 5) * 33 + 250; }

bool IsSurvivalEntry(const ReplayListEntry& e) { return e.lastStage == 8; }

// The name's column of a recorded difficulty code; -1 for a code without one.
int DifficultyIndexOfCode(uint8_t code)
{
    switch (code) {
    case DifficultyEasy: return 0;
    case DifficultyNormal: return 1;
    case DifficultyHard: return 2;
    case DifficultyVeryHard: return 3;
    default: return -1;
    }
}

// The row under the mouse in the open stage list, 0 none.
int PickStageRow(const ReplayListEntry& e)
{
    if (gMouseX < 201 || gMouseX > 599) return 0;
    if (IsSurvivalEntry(e)) return gMouseY >= 217.5 && gMouseY <= 250.5 && e.score[8] >= 0 ? 8 : 0;
    if (gMouseY < 118.5 || gMouseY > 381.5) return 0;
    int row = 0;
    for (int stage = 1; stage <= 8; ++stage)
        if (gMouseY > StageRowY(stage) - 16 && e.score[stage] >= 0) row = stage;
    return row;
}

void DrawStageRows(const ReplayListEntry& e, int selected)
{
    char text[32];
    if (IsSurvivalEntry(e)) {
        if (selected == 8) {
            KitSetDrawBlendMode(BlendModeAdd, 100);
            DrawWhitePanel(260, 217, 280, 30);
            KitSetDrawBlendMode(BlendModeNone, 255);
        }
        ListText(300, 221, "SURVIVAL", White());
        std::snprintf(text, sizeof text, "%08d0", e.score[8]);
        ListText(410, 221, text, White());
        return;
    }
    for (int stage = 1; stage <= 7; ++stage) {
        const int y = TruncToInt(StageRowY(stage));
        KitDrawRotatedImage(300, y, 1.0, 0.0, gStagePictureImage, 1);
        KitDrawRotatedImage(364, y + 3, 0.75, 0.0, gStageNumberImages[stage], 1);
        int32_t score = e.score[stage];
        if (stage == 7 && score == 0) score = e.score[0]; // a cleared run shows its total on the last stage
        if (score < 0) {
            KitSetDrawBlendMode(BlendModeAlpha, 122);
            ListText(410, y - 12, "---------", White());
            KitSetDrawBlendMode(BlendModeNone, 255);
        } else {
            std::snprintf(text, sizeof text, "%08d0", score);
            ListText(410, y - 12, text, White());
        }
    }
    if (selected >= 1 && selected <= 8) {
        KitSetDrawBlendMode(BlendModeAdd, 100);
        DrawWhitePanel(260, TruncToInt(StageRowY(selected) - 16), 280, 30);
        KitSetDrawBlendMode(BlendModeNone, 255);
    }
}

void StartChosenReplay(int stage)
{
    const ReplayListEntry& e = gReplayList[gReplayChosenEntry];
    PlaySe(gSeOk);
    KitDrawRotatedImage(400, 300, 1.0, 0.0, gEnteringImage, 1);
    gReplayStageListFrames = 0;
    gSceneId = SceneReplay;
    gStoryMode = e.storyFlag;
    gStageNumber = uint8_t(stage);
    ResetScores(stage, 1);
    // The survival row plays in survival mode, any other row not, whatever the last run was.
    gSurvivalMode = stage == 8 && IsSurvivalEntry(e) ? 1 : 0;
    // The player's own loadout, read back by the list after playback. Kept here, once: the stages a story
    // replay goes on to load over the replay's loadout.
    SaveLoadoutSettings();
    if (LoadReplay(gReplayChosenEntry, stage, e.storyFlag) == 0) {
        ReturnToTitle(SceneReplay);
        return;
    }
    ReleaseStageAssets();
    BeginStage(gDifficultyCode, 1);
}

// The exit fade over the captured screen; true while it runs.
bool RunExitFade()
{
    if (gReplayExitFrames < 1) return false;
    KitSetDrawBlendMode(BlendModeAlpha, std::max(255 - 13 * gReplayExitFrames, 0));
    DrawScreenCapture();
    KitSetDrawBlendMode(BlendModeNone, 255);
    if (++gReplayExitFrames > 20) {
        FreeScreenCapture();
        gReplayExitFrames = 0;
        gSceneId = SceneTitle;
    }
    return true;
}

// Under the list, in its own letters: every failed save is told there, also the ones no message box repeats.
void DrawSaveFailedNotice()
{
    const uint32_t colour = KitPackColor(255, 170, 170);
    for (const auto& [text, y] : {std::pair<const char*, int>{kSaveFailedNotice, 342}, {gSaveFailedReason, 362}})
        ListText(400 - KitGetTextWidth(text, -1, gMenuFont20) / 2, y, text, colour);
}

void CloseTitleField()
{
    if (gReplayTitleInput >= 0) KitDeleteTextInput(gReplayTitleInput);
    gReplayTitleInput = -1;
}

// The question is done with (saved, or "No"): the run's stream is let go and the title fades in.
void CloseQuestionToTitle()
{
    gFadeMode = 1;
    gRequestedScene = SceneTitle;
    ResetReplayRecording();
    gReplayAskFrames = kAskDone;
}

void SaveToChosenSlot()
{
    char typed[64] = {};
    KitGetTextInputString(typed, gReplayTitleInput);
    std::memset(gReplayTitle, 0, sizeof gReplayTitle);
    std::memcpy(gReplayTitle, typed, std::min(std::strlen(typed), sizeof gReplayTitle - 1));
    CloseTitleField();
    const int slot = gReplayChosenEntry + 1;
    if (WriteReplayFile(slot) != 0) {
        // Nothing was saved: the player hears it and may try again or leave with a right click; the slot
        // keeps its old replay.
        gReplaySaveFailed = 1;
        PlaySe(gSeCansel);
        char name[32];
        ReplaySlotFileName(slot, name, sizeof name);
        std::snprintf(gSaveFailedReason, sizeof gSaveFailedReason, "%s could not be saved (%s).", name,
                      ReplaySaveProblem());
        TellSaveProblemOnce(name, gSaveFailedReason); // once a run per slot; the screen tells every time
        return;
    }
    gReplaySaveFailed = 0;
    PlaySe(gSeOk);
    CloseQuestionToTitle();
}

} // namespace

// ---- the replay list -------------------------------------------------------------------------------------------

int DrawReplayList(int interactive)
{
    const uint32_t heading = KitPackColor(255, 255, 255);
    for (const int x : {50, 430}) {
        ListText(x, 60, "No", heading);
        ListText(x + 56, 60, "Name", heading);
        ListText(x + 250, 60, kRecordDateHeading, heading);
    }
    char text[32];
    for (int e = 0; e < 20; ++e) {
        const ReplayListEntry& entry = gReplayList[e];
        const int x = e < 10 ? 50 : 430;
        const int y = 96 + 24 * (e % 10);
        std::snprintf(text, sizeof text, "%02d", e + 1);
        ListText(x, y, text, White());
        ListText(x + 56, y, entry.present ? entry.title : "------------", White());
        if (entry.present) std::snprintf(text, sizeof text, "%02d/%02d", entry.month, entry.day);
        ListText(x + 250, y, entry.present ? text : "-----", White());
    }

    gReplayHoverEntry = -1;
    if (gMouseX >= 31 && gMouseX <= 763 && gMouseY >= 98 && gMouseY <= 335 && (gMouseX < 380 || gMouseX > 410)) {
        const int row = std::clamp((gMouseY - 96) / 24, 0, 9);
        gReplayHoverEntry = (gMouseX < 380 ? 0 : 10) + row;
    }
    if (!interactive) return -1;
    if (gReplayHoverEntry >= 0) {
        KitSetDrawBlendMode(BlendModeAdd, 200);
        DrawWhitePanel((gReplayHoverEntry < 10 ? 50 : 430) - 10, 96 + 24 * (gReplayHoverEntry % 10), 294, 24);
        KitSetDrawBlendMode(BlendModeNone, 255);
        DrawReplayDetails(gReplayHoverEntry);
        if (gPressMouseLeft == 1) {
            gReplayChosenEntry = gReplayHoverEntry;
            return gReplayHoverEntry;
        }
    }
    if (gPressMouseRight == 1) PlaySe(gSeCansel);
    return -1;
}

void DrawReplayDetails(int entry)
{
    if (entry < 0 || entry >= kReplayListCount) return;
    const ReplayListEntry& e = gReplayList[entry];
    char text[48];
    if (e.character < 3) {
        const CharacterLabel& label = kCharacterLabels[e.character];
        ListText(40, 410, label.name, KitPackColor(label.r, label.g, label.b));
    } else {
        ListText(40, 410, "-------", White());
    }
    if (e.lastStage > 7) ListText(40, 440, "SURVIVAL MODE", White());
    else if (e.present && DifficultyIndexOfCode(e.difficulty) >= 0)
        DrawDifficultyName(72, 436, 1, 0, DifficultyIndexOfCode(e.difficulty)); // its name starts left of x
    else ListText(40, 440, "-----------", White());
    if (e.lastStage == 0 || e.lastStage == 8) {
        ListText(40, 470, "-----", White());
    } else {
        std::snprintf(text, sizeof text, "STAGE%d%s", e.lastStage, e.storyFlag ? "(StoryMode)" : "(StageSelect)");
        ListText(40, 470, text, White());
    }
    ListText(40, 500, kScoreLabel, White());
    if (e.present && e.score[0] >= 0) std::snprintf(text, sizeof text, "%07d0", e.score[0]);
    else std::snprintf(text, sizeof text, "--------");
    ListText(110, 500, text, White());
    if (!e.present || e.character > 2) return;
    // faces only, fully shown and never hovered: the frames show at their resting level
    DrawWeaponButton(1, 330, 420, WeaponIdFor(e.character, kGunSlotShield, e.weaponDigits[1]), gMenuFont16, 255, 0);
    DrawWeaponButton(1, 490, 420, WeaponIdFor(e.character, kGunSlotMain, e.weaponDigits[0]), gMenuFont16, 255, 0);
    DrawGuardianButton(1, 330, 490, e.melee > 0 ? 1 : 0, gMenuFont16, 255, 0);
}

void DrawReplayMenuFigure()
{
    if (gStoryProgress < 5) return;
    const bool emptyHovered =
        gReplayHoverEntry < 0 || (gReplayHoverEntry < 15 && !gReplayList[gReplayHoverEntry].present);
    if (gReplayStageListFrames == 0 && emptyHovered) gReplayFigureLevel = std::min(gReplayFigureLevel + 2, 90);
    else gReplayFigureLevel = std::max(gReplayFigureLevel - 3, 0);
    if (gReplayFigureLevel == 0) return;
    const int x = 718 - 18 * gReplayFigureLevel / 90;
    KitSetDrawBlendMode(BlendModeAlpha, std::min(3 * gReplayFigureLevel, 255));
    KitSetDrawBright(155, 155, 155);
    KitDrawRotatedImage(x, 400, 0.5, 0.0, gClearNoteImages[0], 1, 1);
    KitSetDrawBright(255, 255, 255);
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void RunReplayMenu()
{
    if (RunExitFade()) return;
    DrawDarkBand();
    DrawShadedPanel(10, 390, 780, 190);
    DrawGlowText(50, 26, kReplayListHeading, HeadingGreen(), 255);
    const bool listOpen = gReplayStageListFrames > 0;
    const int clicked = DrawReplayList(listOpen ? 0 : 1);
    if (!listOpen && clicked >= 0 && gReplayList[clicked].present) {
        PlaySe(gSeSentak);
        gReplayStageListFrames = 1;
    }
    DrawReplayMenuFigure();

    if (!listOpen) {
        if (gReplayStageListFrames == 0 && gPressMouseRight == 1) {
            CaptureScreen();
            gReplayExitFrames = 1;
            ResetReplayRecording();
        }
        return;
    }

    gReplayStageListFrames = std::min(gReplayStageListFrames + 1, 10);
    const ReplayListEntry& e = gReplayList[gReplayChosenEntry];
    DrawReplayDetails(gReplayChosenEntry);
    DrawShadedPanel(200, 100, 400, 270);
    const int selected = PickStageRow(e);
    DrawStageRows(e, selected);
    if (gPressMouseRight == 1) {
        PlaySe(gSeSentak);
        gReplayStageListFrames = 0;
    } else if (gPressMouseLeft == 1 && selected != 0 && gReplayStageListFrames > 8) {
        StartChosenReplay(selected);
    }
}

// ---- keeping the replay of a run --------------------------------------------------------------------------------

void AskSaveReplay()
{
    KitDrawImage(0, 0, gTitleImage, 0);
    if (gReplayAskFrames >= kAskSaveScreen) {
        if (gReplayAskFrames == kAskSaveScreen) RunReplaySaveScreen();
        return;
    }
    if (gReplayAskFrames >= 1) {
        const int alpha = std::max(255 - 25 * gReplayAskFrames, 0);
        KitSetDrawBlendMode(BlendModeAlpha, alpha);
        DrawShadowedTextCentredWithin(400, 260, kAskSaveQuestion, White(), kAskQuestionWidth);
        KitSetDrawBlendMode(BlendModeNone, 255);
        if (++gReplayAskFrames > kAskFadeFrames) gReplayAskFrames = kAskSaveScreen;
        return;
    }
    const int choice = PickYesNo();
    DrawYesNoPanel(choice, 1);
    // over the panel, as the pause's question
    DrawShadowedTextCentredWithin(400, 260, kAskSaveQuestion, White(), kAskQuestionWidth);
    if (gPressMouseLeft == 1 && choice == 1) {
        PlaySe(gSeOk);
        ScanReplaySlots();
        KitClearCharBuffer();
        gReplaySaveFailed = 0;
        gReplayAskFrames = 1;
    } else if ((gPressMouseLeft == 1 && choice == 2) || gPressMouseRight == 1) {
        PlaySe(gSeCansel);
        CloseQuestionToTitle();
    }
}

void RunReplaySaveScreen()
{
    DrawDarkBand();
    DrawShadedPanel(10, 390, 780, 190);
    DrawGlowText(50, 26, kReplaySaveHeading, HeadingGreen(), 255);
    if (gReplayTitleInput < 0) {
        if (gReplaySaveFailed) DrawSaveFailedNotice();
        const int clicked = DrawReplayList(1); // its right click plays the cancel sound
        if (clicked >= 0 && clicked < 20) {
            gReplayTitleInput = KitCreateTextInput(12, 0, 1, 0, 0);
            KitSetActiveTextInput(gReplayTitleInput);
        } else if (gPressMouseRight == 1) {
            // a save that cannot be written must not hold the player here: leave as "No" does
            CloseQuestionToTitle();
        }
        return;
    }
    DrawReplayList(0);
    DrawShadedPanel(200, 150, 400, 300);
    DrawShadowedText(230, 190, kTitlePrompt);
    KitDrawTextInput(300, 240, gReplayTitleInput);
    DrawShadowedText(260, 330, kTitleCharsNote);
    DrawShadowedText(280, 380, kTitleEnterNote);
    const int state = KitCheckTextInput(gReplayTitleInput);
    if (state == 1) {
        SaveToChosenSlot();
    } else if (gPressMouseRight == 1 || state != 0) {
        CloseTitleField();
        PlaySe(gSeCansel);
    }
}
