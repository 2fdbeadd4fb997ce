// The sound-effect table, its volume arithmetic, the distance rule, the three-voice rule and the music queue.
#include "services/services_local.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, SoundTableHoldsEveryEntryWithItsBaseVolume)
{
    LoadSoundEffects(); // no sound files here: every handle fails, the table is still laid out
    // The table has 106 entries even though no file loaded.
    ASSERT_EQ(gSeTableCount, 106);
    const struct {
        int index, base;
    } bases[] = {
        {0, 100},  {1, 75},   {2, 125},  {4, 80},   {6, 60},   {22, 100}, {25, 100}, {26, 40},  {27, 60},
        {28, 100}, {32, 150}, {33, 150}, {40, 150}, {44, 90},  {45, 90},  {46, 64},  {47, 60},  {48, 64},
        {75, 64},  {76, 90},  {77, 64},  {95, 64},  {96, 100}, {101, 250}, {102, 100}, {103, 100}, {104, 50},
        {105, 25},
    };
    // A spot-check of entries whose base volume is not 100.
    for (const auto& b : bases) EXPECT_EQ(gSeTable[b.index].baseVolume, b.base) << "entry " << b.index;
    int notHundred = 0;
    for (int i = 0; i < gSeTableCount; ++i) notHundred += gSeTable[i].baseVolume != 100 ? 1 : 0;
    // 38 entries in all have a base other than 100.
    EXPECT_EQ(notHundred, 19 + 19) << "the listed bases and the 19 further swing voices, nothing else";
    // Every load fails here, so each handle must be -1, including the named and swing voice
    // handles.
    for (int i = 0; i < gSeTableCount; ++i) EXPECT_EQ(gSeTable[i].handle, -1);
    EXPECT_EQ(gSeFlakC, -1);
    EXPECT_EQ(gSeSwing30CVoices[19], -1);
    ApplySoundEffectVolume(74); // bad handles take the volume calls harmlessly
}

TEST(ShellSound, EffectVolumeArithmetic)
{
    const struct {
        int setting, base, volume;
    } cases[] = {
        {72, 100, 200}, {72, 250, 500}, {74, 100, 205}, {74, 125, 256}, {0, 250, 0}, {144, 250, 1000},
        {1, 25, 0},     {74, 64, 131},
    };
    // The table fits trunc(setting x base / 36). For example, 74 x 125 / 36 = 256.9 gives 256, and
    // 1 x 25 / 36 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(SoundEffectVolume(c.setting, c.base), c.volume) << c.setting << " x " << c.base;
}

TEST_F(ShellTest, DistanceRule)
{
    gSeVolume = 72; // 200 at the full volume
    const struct {
        int excess, volume;
    } cases[] = {{-100, 200}, {0, 200}, {500, 100}, {999, 0}, {1000, 0}, {1001, -1}};
    for (const auto& c : cases) EXPECT_EQ(AttenuatedSoundVolume(c.excess), c.volume) << "excess " << c.excess;
    // As the play functions form the excess: d - 100, or trunc(0.75 d) - 100 for gunfire.
    EXPECT_EQ(AttenuatedSoundVolume(1100 - 100), 0) << "1100 px still plays, silently";
    EXPECT_EQ(AttenuatedSoundVolume(1101 - 100), -1);
    // 0.75 x 1467 = 1100.25 truncates to 1100, giving an excess of 1000 (silent), while 1468 gives
    // 1101 and an excess of 1001 (not played).
    EXPECT_EQ(AttenuatedSoundVolume(TruncToInt(0.75 * 1467) - 100), 0);
    EXPECT_EQ(AttenuatedSoundVolume(TruncToInt(0.75 * 1468) - 100), -1);
    gSeVolume = 0;
    // With the setting at 0, even a sound at no excess plays at volume 0.
    EXPECT_EQ(AttenuatedSoundVolume(0), 0);
}

TEST(ShellSound, ThreeVoiceRule)
{
    const struct {
        bool first, second, third;
        int pick;
    } cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {true, true, false, 2}, {false, true, false, 2},
        {false, false, true, -1}, // the third still sounding blocks even with the first two free
        {true, true, true, -1},
    };
    // The flags mean a voice is still sounding. The pick is one past the last voice sounding, so
    // with only the second busy, voice 2 is chosen although voice 0 is free.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFreeVoice(c.first, c.second, c.third), c.pick) << c.first << c.second << c.third;
}

TEST_F(ShellTest, MusicVolumes)
{
    for (int percent : {0, 37, 80, 100, 255})
        for (int volume : {0, 1, 74, 143, 144}) {
            gBgmVolumePercent = uint8_t(percent);
            gBgmVolume = uint8_t(volume);
            // At fade 100 the faded volume must equal the play volume for every mix of percent and
            // setting.
            EXPECT_EQ(BgmVolumeAtFade(100), BgmPlayVolume()) << percent << "% of " << volume;
        }
    gBgmVolumePercent = 100;
    gBgmVolume = 144;
    EXPECT_EQ(BgmPlayVolume(), 367);
    // Half of 367, truncated.
    EXPECT_EQ(BgmVolumeAtFade(50), 183);
    gBgmVolume = 74;
    EXPECT_EQ(BgmPlayVolume(), 188);
}

TEST_F(ShellTest, MusicQueueMovesUpAndNeverKeepsAStaleHandle)
{
    // Numbers the kit never handed out: deleting and playing them does nothing.
    gBgmCurrent = 1001;
    gBgmNext = 1002;
    gBgmThird = 1003;
    gBgmVolumePercent = 10;
    gBgmNextVolumePercent = 20;
    gBgmThirdVolumePercent = 30;
    gBgmVolume = 0; // silent: the queue still moves

    // Each advance moves next into current and third into next, carrying their percentages along;
    // the third slot itself keeps its handle.
    AdvanceBgmQueue();
    EXPECT_EQ(gBgmCurrent, 1002);
    EXPECT_EQ(gBgmVolumePercent, 20);
    EXPECT_EQ(gBgmNext, 1003);
    EXPECT_EQ(gBgmNextVolumePercent, 30);
    EXPECT_EQ(gBgmThird, 1003) << "the third slot keeps its piece";

    AdvanceBgmQueue();
    EXPECT_EQ(gBgmCurrent, 1003);
    EXPECT_EQ(gBgmNext, 1003);

    // Current and next already hold the same handle, so this advance clears all three slots to 0
    // instead of reusing it.
    AdvanceBgmQueue();
    EXPECT_EQ(gBgmCurrent, 0) << "the deleted piece is not made current again";
    EXPECT_EQ(gBgmNext, 0);
    EXPECT_EQ(gBgmThird, 0);

    // An empty queue stays empty.
    AdvanceBgmQueue();
    EXPECT_EQ(gBgmCurrent, 0);
}

TEST_F(ShellTest, FadeCounterSteps)
{
    StartBgmFadeOut();
    // Starting a fade sets the counter one below 100.
    EXPECT_EQ(gBgmFadeCounter, 99);
    gBgmCurrent = 1001;
    gBgmNext = 1002;
    // The switch puts the counter back to 100 and makes the next piece current.
    SwitchBgmAfterFade();
    EXPECT_EQ(gBgmFadeCounter, 100);
    EXPECT_EQ(gBgmCurrent, 1002);
}

} // namespace
