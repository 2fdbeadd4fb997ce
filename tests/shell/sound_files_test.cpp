// Each sound-effect handle plays the file it is named after (callers pick sounds by these names).
#include "tests/shell/ingame_test_support.h"

#include <gtest/gtest.h>

namespace {

using ingametest::GameTest;

class SoundFilesTest : public GameTest {};

TEST_F(SoundFilesTest, EachHandlePlaysItsOwnFile)
{
    // Loading sets every handle at once; gSeOk at zero or below means the sound data could not be
    // loaded.
    LoadSoundEffects();
    if (gSeOk <= 0) GTEST_SKIP() << "the stand-in data set is not built";
    // gSeFlak and gSeFlakC both expect flak.wav, so two handles may share one file.
    const struct {
        const SoundHandle* handle;
        const char* path;
    } cases[] = {
        {&gSeClear, "RES\\se\\clear.wav"},     {&gSeOk, "RES\\se\\OK.wav"},
        {&gSeSelect, "RES\\se\\select.wav"},   {&gSeCansel, "RES\\se\\cansel.wav"},
        {&gSePause, "RES\\se\\pause.wav"},     {&gSeFlak, "RES\\se\\flak.wav"},
        {&gSeFlakC, "RES\\se\\flak.wav"},      {&gSeSentak, "RES\\se\\sentak.wav"},
        {&gSeSwingHeavy, "RES\\se\\swing_heavy.wav"}, {&gSeSwing2, "RES\\se\\swing2.wav"},
        {&gSeCliffFailure1, "UDT\\cliff-failure1.ogg"}, {&gSeCrash17C, "PA090\\crash17.wav"},
    };
    for (const auto& c : cases) {
        // A handle above zero was loaded, and the kit's test hook reports the path it was loaded
        // from.
        ASSERT_GT(*c.handle, 0) << c.path;
        EXPECT_STREQ(KitTestSoundPath(*c.handle), c.path);
    }
}

} // namespace
