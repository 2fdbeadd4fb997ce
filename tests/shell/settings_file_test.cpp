// setting.ini: what LoadSettings reads and derives, and which bytes each save rewrites.
#include "tests/shell/shell_test_support.h"

#include <filesystem>

namespace {

using shelltest::Fixture;
using shelltest::ReadBytes;
using shelltest::ShellTest;
using shelltest::WriteBytes;

// The custom fixture sets every field away from the defaults, so each value read proves its byte
// was used; the derived choices and the frame-skip pattern are checked as well.
TEST_F(ShellTest, LoadSettingsReadsEveryField)
{
    PlaceFixture("settings_custom.bin", "setting.ini");
    LoadSettings();
    EXPECT_EQ(gBgmVolume, 100);
    EXPECT_EQ(gSeVolume, 12);
    EXPECT_EQ(gPlayerCharacter, 2);
    EXPECT_EQ(gWeaponCode[0], 7);
    EXPECT_EQ(gWeaponCode[1], 5);
    EXPECT_EQ(gWeaponCode[2], 26);
    EXPECT_EQ(gMeleePacked, 35);
    const uint8_t keys[kKeyActionCount] = {19, 1, 57, 30, 32, 31, 17, 47, 241, 242, 240};
    for (int i = 0; i < kKeyActionCount; ++i) {
        EXPECT_EQ(gActionKeys[i], keys[i]) << "action " << i;
        EXPECT_STREQ(gActionKeyLabels[i], GetKeyName(keys[i])) << "label of action " << i;
    }
    EXPECT_EQ(gCursorLineDensity, 150);
    EXPECT_EQ(gFrameSkipLevel, 3);
    EXPECT_EQ(gMouseConfine, 1);
    EXPECT_EQ(gDemoIdleSeconds, -4) << "-2 seconds loads as -4";
    EXPECT_EQ(gDemoNextEntry, 0) << "a negative idle time walks the saved replays";
    EXPECT_EQ(gBlueMissileSmoke, 0);
    EXPECT_EQ(gShowBossShield, 1);
    // Weapon code 7: main 1, shield 2; 26: main 2, shield 2, the third digit not decoded.
    EXPECT_EQ(gMainShotChoice[0], 1);
    EXPECT_EQ(gShieldShotChoice[0], 2);
    EXPECT_EQ(gMainShotChoice[2], 2);
    EXPECT_EQ(gShieldShotChoice[2], 2);
    EXPECT_EQ(gThirdSlotChoice[2], 0);
    // Melee 35 = 3 + 0 * 4 + 2 * 16.
    EXPECT_EQ(gMeleeChoice[0], 3);
    EXPECT_EQ(gMeleeChoice[1], 0);
    EXPECT_EQ(gMeleeChoice[2], 2);
    // Level 3 gives the pattern -1, 1, 0 with last index 2.
    EXPECT_EQ(gFrameSkipPattern[0], -1);
    EXPECT_EQ(gFrameSkipPattern[1], 1);
    EXPECT_EQ(gFrameSkipPattern[2], 0);
    EXPECT_EQ(gFrameSkipLastIndex, 2);
    EXPECT_EQ(ReadBytes("setting.ini"), Fixture("settings_custom.bin")) << "loading writes nothing to a whole file";
}

TEST_F(ShellTest, SaveSettingsRewritesOnlyItsBytes)
{
    // The file is loaded first so the bytes SaveSettings leaves alone hold known fixture values to
    // compare against.
    PlaceFixture("settings_custom.bin", "setting.ini");
    LoadSettings();
    gBgmVolume = 1;
    gSeVolume = 2;
    for (int i = 0; i < kKeyActionCount; ++i) gActionKeys[i] = uint8_t(60 + i);
    gCursorLineDensity = 7;
    gFrameSkipLevel = 2;
    gMouseConfine = 0;
    gDemoIdleSeconds = 30;
    gBlueMissileSmoke = 1;
    gShowBossShield = 0;
    gPlayerCharacter = 0; // not a byte SaveSettings owns
    SaveSettings();

    auto before = Fixture("settings_custom.bin");
    auto after = ReadBytes("setting.ini");
    // Bytes 3 to 9 hold the character, the three weapon codes and the melee byte, which
    // SaveSettings leaves as they were.
    ASSERT_EQ(after.size(), 36u);
    for (int i : {0, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23, 24, 25, 26, 27, 34, 35})
        EXPECT_EQ(after[size_t(i)], before[size_t(i)]) << "byte " << i << " is not SaveSettings'";
    EXPECT_EQ(after[1], 1);
    EXPECT_EQ(after[2], 2);
    for (int i = 0; i < kKeyActionCount; ++i) EXPECT_EQ(after[size_t(10 + i)], 60 + i);
    // Bytes 28 to 33 in order: cursor line density, frame-skip level, mouse confine, demo idle
    // seconds, blue missile smoke, boss shield.
    const uint8_t options[6] = {7, 2, 0, 30, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after[size_t(28 + i)], options[i]) << "byte " << 28 + i;
    EXPECT_EQ(gDemoNextEntry, -1) << "a positive idle time always plays the shipped demo";
    // Level 2 shortens the pattern to -1, 0 with last index 1.
    EXPECT_EQ(gFrameSkipPattern[0], -1);
    EXPECT_EQ(gFrameSkipPattern[1], 0);
    EXPECT_EQ(gFrameSkipLastIndex, 1);
}

// One clamping case: the byte at `offset` is replaced by `stored` before loading, and `read` must
// then return `expected`.
struct ClampCase {
    int offset;
    uint8_t stored;
    int (*read)();
    int expected;
};

// Plain getters so the case table can hold a function pointer to each global it checks.
int DemoIdle() { return gDemoIdleSeconds; }
int SkipLevel() { return gFrameSkipLevel; }
int Character() { return gPlayerCharacter; }
int BgmVolume() { return gBgmVolume; }
int SeVolume() { return gSeVolume; }
int LastIndex() { return gFrameSkipLastIndex; }

TEST_F(ShellTest, LoadSettingsHoldsValuesToTheirRanges)
{
    // Byte 31 is a signed byte whose magnitude is raised to at least 4 with its sign kept (0 and 2
    // become 4, 0xFE becomes -4, 0x80 stays -128); a frame-skip level of 7 or 128 becomes 0;
    // character 5 becomes 0; either volume is capped at 144.
    const ClampCase cases[] = {
        {31, 2, DemoIdle, 4},          {31, 0, DemoIdle, 4},       {31, 3, DemoIdle, 4},
        {31, 4, DemoIdle, 4},          {31, 0xFE, DemoIdle, -4},   {31, 0xFD, DemoIdle, -4},
        {31, 0xFC, DemoIdle, -4},      {31, 0x80, DemoIdle, -128}, {31, 60, DemoIdle, 60},
        {29, 128, SkipLevel, 0},       {29, 7, SkipLevel, 0},      {29, 7, LastIndex, 0},
        {29, 2, SkipLevel, 2},         {29, 2, LastIndex, 1},      {29, 0, LastIndex, 0},
        {3, 5, Character, 0},          {3, 2, Character, 2},
        {1, 200, BgmVolume, 144},      {2, 255, SeVolume, 144},    {1, 144, BgmVolume, 144},
    };
    for (const ClampCase& c : cases) {
        // Every case starts again from the default image, so only the one changed byte differs.
        auto image = Fixture("settings_default.bin");
        image[size_t(c.offset)] = c.stored;
        WriteBytes("setting.ini", image);
        LoadSettings();
        EXPECT_EQ(c.read(), c.expected) << "byte " << c.offset << " = " << int(c.stored);
    }
}

// A level of 7 is also rejected on save, which zeroes the level, the whole pattern and the last
// index.
TEST_F(ShellTest, SavedFrameSkipLevelSevenBecomesZero)
{
    PlaceFixture("settings_default.bin", "setting.ini");
    LoadSettings();
    gFrameSkipLevel = 7;
    SaveSettings();
    EXPECT_EQ(gFrameSkipLevel, 0);
    EXPECT_EQ(gFrameSkipPattern[0], 0);
    EXPECT_EQ(gFrameSkipPattern[1], 0);
    EXPECT_EQ(gFrameSkipPattern[2], 0);
    EXPECT_EQ(gFrameSkipLastIndex, 0);
}

TEST_F(ShellTest, LoadoutPacksAndDecodes)
{
    PlaceFixture("settings_default.bin", "setting.ini");
    gPlayerCharacter = 2;
    const uint8_t main[3] = {1, 2, 0}, shield[3] = {2, 0, 1}, third[3] = {1, 0, 2}, melee[3] = {3, 0, 2};
    for (int c = 0; c < 3; ++c) {
        gMainShotChoice[c] = main[c];
        gShieldShotChoice[c] = shield[c];
        gThirdSlotChoice[c] = third[c];
        gMeleeChoice[c] = melee[c];
    }
    // Bytes 4 to 6 pack main + 3 x shield + 9 x third per character; byte 7 packs melee as 3 + 0 x
    // 4 + 2 x 16 = 35.
    SaveLoadoutSettings();
    auto after = ReadBytes("setting.ini");
    EXPECT_EQ(after[3], 2);
    EXPECT_EQ(after[4], 1 + 3 * 2 + 9 * 1);
    EXPECT_EQ(after[5], 2);
    EXPECT_EQ(after[6], 0 + 3 * 1 + 9 * 2);
    EXPECT_EQ(after[7], 35);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gThirdSlotChoice[c], 0) << "decoding after the write drops the third slot";

    // The globals are spoiled so ReloadLoadoutSettings can only restore them from the bytes just
    // written.
    gPlayerCharacter = 0;
    gMeleeChoice[0] = gMeleeChoice[1] = gMeleeChoice[2] = 0;
    gMainShotChoice[0] = 0;
    ReloadLoadoutSettings();
    EXPECT_EQ(gPlayerCharacter, 2);
    EXPECT_EQ(gMainShotChoice[0], 1);
    EXPECT_EQ(gShieldShotChoice[0], 2);
    EXPECT_EQ(gMeleeChoice[0], 3);
    EXPECT_EQ(gMeleeChoice[2], 2);
}

TEST_F(ShellTest, MissingOrShortSettingsFileLoadsDefaultsAndIsMadeWhole)
{
    // The fresh working folder has no setting.ini yet.
    LoadSettings();
    EXPECT_EQ(gBgmVolume, 74);
    // The defaults give action 10 the key code 1.
    EXPECT_EQ(gActionKeys[10], 1);
    EXPECT_EQ(gDemoIdleSeconds, 60);
    EXPECT_EQ(ReadBytes("setting.ini"), Fixture("settings_default.bin")) << "a missing file is created";

    // A 10-byte file ends before byte 10, so the first action key must come from the defaults
    // while byte 7 is still read.
    PlaceFixture("settings_short_10.bin", "setting.ini");
    LoadSettings();
    EXPECT_EQ(gBgmVolume, 20) << "the bytes a short file has are used";
    EXPECT_EQ(gMeleePacked, 63);
    EXPECT_EQ(gActionKeys[0], 240) << "the missing tail comes from the defaults";
    // After loading, the short file has been padded out to the full 36 bytes.
    EXPECT_EQ(ReadBytes("setting.ini").size(), 36u);
}

} // namespace
