// The shell's loads against the stand-in data set the build makes: every digit strip, cursor image and sound
// the shell asks for is found, and the bonus text comes out of its archive.
#include "archive/archive.h"
#include "tests/shell/shell_test_support.h"

#include <filesystem>
#include <set>

#ifdef VQ_GAME_DATA_DIR

namespace {

using shelltest::ShellTest;

// Checks that the shell's digit, cursor and sound loaders and its bonus-text export find their
// data in three archives linked in from the game data folder. SetUp runs the base fixture first,
// then links the archives into the working folder and turns on archive lookup with the game's
// extension and key, so every load in a test reads from those links. Each test calls a loader and
// inspects the globals it fills. The suite compiles only when VQ_GAME_DATA_DIR is defined.
class StandInDataTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The link names are relative, so the links land in the current working folder;
        // create_symlink throws if a file of that name is already there.
        for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
            std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive);
        EnableArchiveLookup(1);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
    }
};

// A handle of 0 or below counts as not loaded; EXPECT keeps going, so every empty cell is reported
// with its index.
void ExpectAllLoaded(const ImageHandle* images, int count, const char* what)
{
    for (int i = 0; i < count; ++i) EXPECT_GT(images[i], 0) << what << " cell " << i;
}

TEST_F(StandInDataTest, DigitAndCursorImagesLoad)
{
    LoadDigitImages();
    ExpectAllLoaded(gBlackDigitImages, 11, "black digits");
    ExpectAllLoaded(gSmallDigitImages, 11, "small digits");
    ExpectAllLoaded(gLargeDigitImages, 11, "large digits");
    ExpectAllLoaded(gCounterDigitImages, 40, "counter digits");
    ExpectAllLoaded(gCounterBaseImages, 10, "counter base");
    EXPECT_GT(gFpsLabelImage, 0);
    int w = 0, h = 0;
    KitGetImageSize(gLargeDigitImages[10], &w, &h);
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 18);

    LoadMouseCursor();
    EXPECT_GT(gCursorReticleImage, 0);
    ExpectAllLoaded(gCursorLineImagesH, 2, "horizontal line");
    ExpectAllLoaded(gCursorLineImagesV, 2, "vertical line");
    KitGetImageSize(gCursorLineImagesV[1], &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 800);

    // The old handle is kept across the reload, and -1 from KitGetImageSize shows that its image
    // was released.
    ImageHandle first = gBlackDigitImages[0];
    LoadDigitImages();
    EXPECT_EQ(KitGetImageSize(first, &w, &h), -1) << "a reload releases the previous set";
}

TEST_F(StandInDataTest, EverySoundEffectLoads)
{
    LoadSoundEffects();
    // ASSERT stops the test on a wrong count, so the loop never reads past a short table.
    ASSERT_EQ(gSeTableCount, 106);
    std::set<SoundHandle> distinct;
    for (int i = 0; i < gSeTableCount; ++i) {
        EXPECT_GT(gSeTable[i].handle, 0) << "entry " << i;
        distinct.insert(gSeTable[i].handle);
    }
    // If the set's size equals the table's count, no two entries share a handle.
    EXPECT_EQ(distinct.size(), 106u) << "every voice is a sound of its own";
    EXPECT_EQ(gSeTable[103].handle, gSeCrash17);
    EXPECT_EQ(gSeTable[77].handle, gSeSwing30CVoices[1]);
}

TEST_F(StandInDataTest, BonusTextComesOutOfTheArchive)
{
    EXPECT_EQ(ExportBonusText(), 1);
    const char* host = "\xe3\x81\x8a\xe3\x81\xbe\xe3\x81\x91.txt";
    EXPECT_GT(std::filesystem::file_size(host), 0u);
    EXPECT_EQ(ExportBonusText(), 0);
}

} // namespace

#endif
