// A player's setting.ini and VOrivur.dat are never lost: a file that cannot be read is kept under a backup
// name before anything is written in its place (or left alone, with a message), an invalid score file that
// could not be backed up is never read as it stands, and a save that cannot be made is said once. A named
// pipe in place of any file the game reads is refused at once, never waited on.
#include "tests/shell/shell_test_support.h"
#include "tests/support/hang_guard.h"
#include "tests/support/special_files.h"

#include <filesystem>
#include <functional>
#include <string>

namespace {

using shelltest::Fixture;
using shelltest::Le32At;
using shelltest::ReadBytes;
using shelltest::ShellTest;
using shelltest::WriteBytes;

// A valid file past the read limit: its first bytes are a good score file, the rest play data of its own.
std::vector<uint8_t> OversizedCopyOf(const std::vector<uint8_t>& head)
{
    std::vector<uint8_t> bytes(size_t(2) << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct FileCase {
    const char* file;
    const char* fixture;
    size_t layoutSize;
    std::function<void()> write;
};

std::vector<FileCase> FileCases()
{
    return {
        {"VOrivur.dat", "score_played.bin", 860, [] { WriteCharacterStats(); }},
        {"setting.ini", "settings_custom.bin", 36, [] { SaveSettings(); }},
    };
}

TEST_F(ShellTest, UnreadableFileIsKeptAsABackupBeforeItIsWrittenOver)
{
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> original = OversizedCopyOf(Fixture(c.fixture));
        WriteBytes(c.file, original);
        ::testing::internal::CaptureStderr();
        c.write();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadBytes(std::string(c.file) + ".bak"), original) << "every byte of the old file is kept";
        EXPECT_EQ(ReadBytes(c.file).size(), c.layoutSize) << "a new file in the game's layout";
        EXPECT_NE(log.find(std::string(c.file) + ".bak"), std::string::npos) << log;
        const std::string told = KitTestLastMessageText();
        EXPECT_NE(told.find(std::string(c.file) + " could not be used"), std::string::npos) << told;
        EXPECT_NE(told.find("kept as " + std::string(c.file) + ".bak,"), std::string::npos) << told;
        // told once: the next save finds a good file and says nothing
        const int boxes = KitTestMessageBoxCount();
        c.write();
        EXPECT_EQ(KitTestMessageBoxCount(), boxes);
    }
}

TEST_F(ShellTest, NamedPipeInPlaceOfASavedFileIsRefusedAtOnce)
{
    std::filesystem::create_directory("Replay");
    for (const char* name : {"setting.ini", "VOrivur.dat", "archive_key.txt", "Replay/Rre01.rpl", "Replay/Rtemp"})
        ASSERT_TRUE(vqtest::MakeNamedPipe(name));
    const auto isPipe = [](const char* name) {
        return std::filesystem::status(name).type() == std::filesystem::file_type::fifo;
    };

    // The launcher: setting.ini is set aside as an unreadable file is, and a new one made; the score file
    // is left alone, as an unreadable one is.
    int radio = -2;
    EXPECT_TRUE(vqtest::FinishesWithoutWaiting([&] { radio = PrepareLauncherFiles(); }));
    EXPECT_EQ(radio, 0);
    EXPECT_EQ(ReadBytes("setting.ini"), Fixture("settings_default.bin"));
    EXPECT_TRUE(isPipe("setting.ini.bak"));
    EXPECT_STREQ(KitTestLastMessageText(),
                 "setting.ini could not be used (not a regular file). Nothing in it is lost: it was kept as "
                 "setting.ini.bak, and a new setting.ini was started.");
    EXPECT_TRUE(isPipe("VOrivur.dat"));

    char key[256] = {};
    ReplayFrame frame{1, 1, 1};
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(vqtest::FinishesWithoutWaiting([&] {
        LoadSettings();
        LoadScoreFile();
        ReadArchiveKeySetting(key, sizeof key);
        ScanReplaySlots();
        EXPECT_FALSE(ReadReplayEntryFile(0, bytes));
        gReplayFrames[0] = frame;
        EXPECT_EQ(AppendStageToReplayTemp(2), -1) << "the stream cannot be written";
        EXPECT_EQ(WriteReplayFile(2), -1);
    }));
    EXPECT_STREQ(key, kDefaultArchiveKeyString);
    EXPECT_EQ(gHighScores[0][0].score, -1) << "no row read from the pipe";
    EXPECT_FALSE(gReplayList[0].present);
    EXPECT_FALSE(std::filesystem::exists("Replay/Rre02.rpl"));

    // The first write of the score file sets the pipe aside like an unreadable file.
    EXPECT_TRUE(vqtest::FinishesWithoutWaiting([] { WriteCharacterStats(); }));
    EXPECT_TRUE(isPipe("VOrivur.dat.bak"));
    EXPECT_EQ(ReadBytes("VOrivur.dat").size(), 860u);
    EXPECT_TRUE(isPipe("Replay/Rre01.rpl") && isPipe("Replay/Rtemp")) << "what could not be read is left alone";
}

TEST_F(ShellTest, UnreadableFileStaysUntouchedWhenItCannotBeSetAside)
{
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.file);
        // every backup name is taken
        WriteBytes(std::string(c.file) + ".bak", {1});
        for (int n = 1; n < 100; ++n) WriteBytes(std::string(c.file) + ".bak" + std::to_string(n), {1});
        const std::vector<uint8_t> original = OversizedCopyOf(Fixture(c.fixture));
        WriteBytes(c.file, original);
        ::testing::internal::CaptureStderr();
        c.write();
        c.write();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadBytes(c.file), original);
        EXPECT_EQ(Count(log, std::string(c.file) + " could not be used"), 2u)
            << "told once, on stderr and in a message box: " << log;
    }
}

TEST_F(ShellTest, InvalidScoreFileThatCouldNotBeBackedUpReadsAsTheDefaults)
{
    PlaceFixture("score_zero_filled.bin", "VOrivur.dat");
    WriteBytes("VOrivur.dat.bak", {1});
    for (int n = 1; n < 100; ++n) WriteBytes("VOrivur.dat.bak" + std::to_string(n), {1});
    PrepareLauncherFiles();
    ASSERT_EQ(ReadBytes("VOrivur.dat"), Fixture("score_zero_filled.bin")) << "the launcher could not back it up";

    gStoryProgress = 3;
    LoadScoreFile();
    LoadSettings();
    EXPECT_EQ(gStoryProgress, 0) << "zero-filled progress would read as 6: every stage open";
    const int32_t kDefaultScores[10] = {5000, 4000, 3000, 2000, 1000, 500, 0, 0, 0, 0};
    for (int r = 0; r < 10; ++r) EXPECT_EQ(gHighScores[0][r].score, kDefaultScores[r]) << "row " << r;
    EXPECT_EQ(gStoryAttempts[0][0], 0);

    ::testing::internal::CaptureStderr();
    RaiseStoryProgress(2);
    WriteStoryCounters();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes("VOrivur.dat"), Fixture("score_zero_filled.bin")) << "never written over without a backup";
    EXPECT_EQ(gStoryProgress, 2) << "the run goes on in memory";
}

TEST_F(ShellTest, InvalidScoreFileIsKeptAsABackupAtTheFirstWrite)
{
    PlaceFixture("score_zero_filled.bin", "VOrivur.dat");
    LoadScoreFile();
    ::testing::internal::CaptureStderr();
    RaiseStoryProgress(2);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes("VOrivur.dat.bak"), Fixture("score_zero_filled.bin"));
    auto expected = Fixture("score_default.bin");
    WriteLe32(expected.data(), kScoreProgressOffset + 2);
    EXPECT_EQ(ReadBytes("VOrivur.dat"), expected) << "the defaults, not the invalid bytes, with the change";
}

TEST_F(ShellTest, SaveWithoutATemporaryFileWritesInPlace)
{
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.file);
        PlaceFixture(c.fixture, c.file);
        // A folder where the temporary file would go stands for a game folder that cannot be written.
        std::filesystem::create_directory(std::string(c.file) + ".tmp");
    }
    LoadSettings();
    LoadScoreFile();
    gBgmVolume = 3;
    SaveSettings();
    gSurvivalScore[1] = 4321;
    WriteCharacterStats();

    const auto settings = ReadBytes("setting.ini");
    ASSERT_EQ(settings.size(), 36u);
    EXPECT_EQ(settings[kSettingsBgmVolume], 3);
    EXPECT_EQ(settings[kSettingsCharacter], Fixture("settings_custom.bin")[kSettingsCharacter]) << "the rest is kept";
    const auto score = ReadBytes("VOrivur.dat");
    ASSERT_EQ(score.size(), 860u);
    EXPECT_EQ(Le32At(score, kScoreSurvivalScore + 4), 4321);
    EXPECT_EQ(Le32At(score, 0), Le32At(Fixture("score_played.bin"), 0)) << "the rest of the file is kept";
}

TEST_F(ShellTest, LinkAtTheTemporaryNameIsNeverWrittenThrough)
{
    // A file elsewhere, and a link to it where the settings' temporary file goes.
    std::filesystem::create_directory("elsewhere");
    WriteBytes("elsewhere/notes.txt", {'k', 'e', 'e', 'p'});
    const std::string target = (std::filesystem::current_path() / "elsewhere/notes.txt").string();
    ASSERT_EQ(::symlink(target.c_str(), "setting.ini.tmp"), 0);
    const std::string link = vqtest::DescribePath("setting.ini.tmp");

    // A first start makes setting.ini, and cannot: the player is told why.
    ::testing::internal::CaptureStderr();
    PrepareLauncherFiles();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const char* told = "setting.ini could not be saved (setting.ini.tmp is a symbolic link). Changes made now are "
                       "kept only until the game ends; check that the game folder and the file can be written.";
    EXPECT_STREQ(KitTestLastMessageText(), told);
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("setting.ini")));
    EXPECT_EQ(vqtest::DescribePath("setting.ini.tmp"), link) << "the link and what it points at are as they were";

    // With a setting.ini, its own bytes are updated instead.
    PlaceFixture("settings_custom.bin", "setting.ini");
    LoadSettings();
    gBgmVolume = 3;
    SaveSettings();
    const auto settings = ReadBytes("setting.ini");
    ASSERT_EQ(settings.size(), 36u);
    EXPECT_EQ(settings[kSettingsBgmVolume], 3);
    EXPECT_EQ(std::filesystem::symlink_status("setting.ini").type(), std::filesystem::file_type::regular);
    EXPECT_EQ(vqtest::DescribePath("setting.ini.tmp"), link);
}

TEST_F(ShellTest, SaveThatCannotBeWrittenIsToldOnce)
{
    std::filesystem::create_directory("setting.ini.tmp");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WriteGameFile(kSettingsFileName, std::vector<uint8_t>(36, 0)), -1);
    EXPECT_EQ(WriteGameFile(kSettingsFileName, std::vector<uint8_t>(36, 0)), -1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists("setting.ini"));
    EXPECT_EQ(Count(log, "setting.ini could not be saved"), 2u) << "once on stderr, once in a message box: " << log;
}

} // namespace
