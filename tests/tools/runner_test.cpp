// vq-run as a user runs it: it refuses a folder without the game's data, leaves the player's files alone
// unless asked, and writes the drawn frames as PNG.
#include "tests/shell/shell_test_support.h"
#include "tests/support/harness.h"
#include "tests/support/special_files.h"
#include "tools/destination/replace_file.h"
#include "tools/destination/signal_cleanup.h"
#include "tools/runner/headless_runner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using vqtest::ReadBytes;

struct RunResult {
    int status = -1;
    std::string output; // stdout and stderr
};

// `shell` runs before the runner in the same shell (a umask, say).
RunResult RunRunner(const std::string& arguments, const std::string& shell = "")
{
    RunResult result;
    const std::string command = shell + std::string(VQ_RUNNER_EXE) + " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) result.output += buffer.data();
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The signals that end a run from outside: a terminal's interrupt and quit keys, its closing (a remote login
// ended), and a kill.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// vq-run started in the background with its output and errors into `out`, this process's environment with TMPDIR
// at `temp` (a sanitizer build's options go along), every signal the tools handle as a fresh shell leaves it but
// `ignored` (as nohup leaves SIGHUP), no core, and a file-size limit when one above 0 is given. -1 when it could
// not be started.
pid_t StartRunner(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& temp,
                  int ignored = 0, rlim_t fileSizeLimit = 0)
{
    std::vector<std::string> words = {VQ_RUNNER_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string tmpdir = "TMPDIR=" + temp.string();
    std::vector<char*> env = {tmpdir.data()};
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0) env.push_back(*variable);
    env.push_back(nullptr);
    // Made before the fork: the child of a process with threads calls only what a signal handler may.
    struct sigaction byDefault, ignore;
    std::memset(&byDefault, 0, sizeof byDefault);
    std::memset(&ignore, 0, sizeof ignore);
    byDefault.sa_handler = SIG_DFL;
    ignore.sa_handler = SIG_IGN;
    std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
    signals.insert(signals.end(), {SIGPIPE, SIGXFSZ});
    sigset_t none;
    sigemptyset(&none);
    const struct rlimit noCore = {0, 0};
    const struct rlimit size = {fileSizeLimit, fileSizeLimit};
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    for (int signal : signals)
        if (::sigaction(signal, signal == ignored ? &ignore : &byDefault, nullptr) != 0) ::_exit(126);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0) ::_exit(126);
    if (fileSizeLimit > 0 && ::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), env.data());
    ::_exit(127);
}

// Waits up to a minute for `ready`.
template <typename Ready>
bool WaitFor(Ready ready)
{
    for (int wait = 0; wait < 1200; ++wait) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

// Whether the bytes are a PNG file to its end chunk.
bool IsWholePng(const std::vector<uint8_t>& png)
{
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const std::vector<uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    return png.size() > signature.size() + end.size() &&
           std::equal(signature.begin(), signature.end(), png.begin()) &&
           std::equal(end.begin(), end.end(), png.end() - std::ptrdiff_t(end.size()));
}

// The name of the shot of a game frame.
std::string ShotName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return name;
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(vqtest::OutputPath(std::string("runner/") + info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "game");
    }

    // A game folder that sees the stand-in archives.
    fs::path GameFolder()
    {
        for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
            fs::create_symlink(fs::path(VQ_GAME_DATA_DIR) / archive, dir_ / "game" / archive);
        return dir_ / "game";
    }

    fs::path dir_;
};

TEST_F(RunnerTest, AFolderWithoutTheGamesDataIsRefused)
{
    const fs::path empty = dir_ / "game";
    RunResult r = RunRunner("--data '" + empty.string() + "' --frames 5");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("holds no game data"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("RES.vud"), std::string::npos) << "the missing archives are named: " << r.output;
    EXPECT_EQ(r.output.find("digest"), std::string::npos) << "no digest of empty data: " << r.output;

    // Archives that are there but do not open with the key in use are refused too.
    std::ofstream(empty / "archive_key.txt") << "NotTheKey\n";
    GameFolder();
    r = RunRunner("--data '" + empty.string() + "' --frames 5");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("archive_key.txt"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("digest"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, TheGameFoldersFilesAreLeftAloneUnlessAsked)
{
    const fs::path game = GameFolder();
    // A played score file and settings: the run reads them, a story start would count an attempt in them.
    fs::copy_file(vqtest::DataPath("shell/score_played.bin"), game / "VOrivur.dat");
    fs::copy_file(vqtest::DataPath("shell/settings_custom.bin"), game / "setting.ini");
    const auto score = ReadBytes(game / "VOrivur.dat");
    const auto settings = ReadBytes(game / "setting.ini");

    RunResult r = RunRunner("--data '" + game.string() + "' --story --stage 1 --frames 30 --every 30");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadBytes(game / "VOrivur.dat"), score);
    EXPECT_EQ(ReadBytes(game / "setting.ini"), settings);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(game)) ++entries;
    EXPECT_EQ(entries, 5u) << "nothing new in the game folder";

    r = RunRunner("--data '" + game.string() + "' --story --stage 1 --frames 30 --every 30 --in-place");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(ReadBytes(game / "VOrivur.dat"), score) << "asked to, the run saves as the game does";
}

// A shot takes its name's place without writing into an older file there: a second name of that file keeps its
// bytes.
TEST_F(RunnerTest, ShotsAreTheDrawnFramesAsPng)
{
    const fs::path game = GameFolder();
    const fs::path shots = dir_ / "shots";
    fs::create_directories(shots);
    std::ofstream(shots / "older.png") << "an older shot";
    fs::create_hard_link(shots / "older.png", shots / "frame_000010.png");
    RunResult r =
        RunRunner("--data '" + game.string() + "' --units 12 --frames 20 --every 10 --shots '" + shots.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name : {"frame_000010.png", "frame_000020.png"}) {
        const auto png = ReadBytes(shots / name);
        ASSERT_GT(png.size(), 1000u) << name;
        const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin())) << name;
        // IHDR: 800 x 600.
        EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 800) << name;
        EXPECT_EQ((png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23], 600) << name;
    }
    EXPECT_NE(ReadBytes(shots / "frame_000010.png"), ReadBytes(shots / "frame_000020.png"))
        << "each shot is its own frame";
    EXPECT_FALSE(fs::exists(shots / "frame_000005.png"));
    EXPECT_EQ(vqtest::DescribePath((shots / "older.png").string()), "file of 13 bytes \"an older shot\"");
    EXPECT_EQ(vqtest::FolderEntries(shots.string()),
              (std::vector<std::string>{"frame_000010.png", "frame_000020.png", "older.png"}))
        << "nothing is left beside the shots";
}

// A shot's name taken while the run goes on, by a link made once the first shots are written, is left as it
// became: the run stops at that shot (exit 1), writing nothing through the link and leaving nothing beside it.
// The run is held (SIGSTOP) while the link is made at the name of a shot still to come.
TEST_F(RunnerTest, AShotsNameTakenDuringTheRunIsLeftAsItBecame)
{
    const fs::path game = GameFolder();
    const fs::path shots = dir_ / "shots";
    fs::create_directories(shots);
    const fs::path out = dir_ / "out.txt";
    constexpr int kEvery = 50, kFrames = 3000;
    const pid_t pid = StartRunner({"--data", game.string(), "--frames", std::to_string(kFrames), "--every",
                                   std::to_string(kEvery), "--shots", shots.string()},
                                  out, dir_);
    ASSERT_GT(pid, 0);
    const bool shot = WaitFor([&] { return fs::exists(shots / ShotName(kEvery)); });
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(raw)) << "status " << raw << ": " << ReadText(out);
    ASSERT_TRUE(shot);
    int last = 0;
    for (const std::string& name : vqtest::FolderEntries(shots.string()))
        if (name.size() == 16 && name.rfind("frame_", 0) == 0) last = std::max(last, std::atoi(name.c_str() + 6));
    const int taken = last + 2 * kEvery;
    ASSERT_LE(taken, kFrames);
    const fs::path link = shots / ShotName(taken);
    ASSERT_EQ(vqtest::MakeSpecialFile(vqtest::SpecialFile::SymbolicLink, link.string()), "");
    const std::string became = vqtest::DescribePath(link.string());
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);

    const std::string output = ReadText(out);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << "status " << raw << ": " << output;
    EXPECT_NE(output.find(link.string() + " is a symbolic link, not a plain file: it is left as it is; the run "
                                          "stops here"),
              std::string::npos)
        << output;
    EXPECT_EQ(vqtest::DescribePath(link.string()), became);
    std::vector<std::string> expected = {ShotName(taken) + ".target"};
    for (int frame = kEvery; frame <= taken; frame += kEvery) expected.push_back(ShotName(frame));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(vqtest::FolderEntries(shots.string()), expected) << "the shots before it, the link and its file";
}

// The "frame F digest HEX" lines of a run's output, in order.
std::vector<std::string> DigestLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("frame ", 0) == 0 && line.find(" digest ") != std::string::npos) lines.push_back(line);
    return lines;
}

// Story stage 2 with wisps around the start and the gun held: once combat has started (stage frame 289)
// the pause key opens the pause menu and, pressed again, closes it; the wisps wear the rival down until
// the stage asks for its event scene (stage frame 459), which the held skip key runs through.
constexpr const char* kStage2Input = "0 550 300 1\n"
                                     "100 400 450 1\n"
                                     "200 250 300 1\n"
                                     "300 400 150 1 1\n"
                                     "302 400 150 1\n"
                                     "310 400 150 1 1\n"
                                     "312 550 300 1\n"
                                     "400 400 450 1\n"
                                     "470 400 300 0 29\n";

TEST_F(RunnerTest, AStoryStagePlaysBackInAFreshProcessWithTheRecordedDigestAtEveryFrame)
{
    const fs::path game = GameFolder();
    // The run goes on for a while after the event scene.
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << kStage2Input;
    const std::string data = "--data '" + game.string() + "' --units 30 --every 1";
    const fs::path replay = dir_ / "run.rpl";
    const RunResult run = RunRunner(data + " --story --stage 2 --frames 720 --input '" + input.string() +
                                    "' --save-replay '" + replay.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> recorded = DigestLines(run.output);
    ASSERT_GT(recorded.size(), 600u);
    EXPECT_LT(recorded.size(), 700u) << "the paused passes are no game frames";

    const RunResult played = RunRunner(data + " --play-replay '" + replay.string() + "' --stage 2");
    ASSERT_EQ(played.status, 0) << played.output;
    const std::vector<std::string> back = DigestLines(played.output);
    ASSERT_EQ(back.size(), recorded.size()) << "the playback ends with its recording";
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], recorded[i]) << "game frame " << i + 1;

    // A stage the replay does not hold, and a file that is no replay, are refused with a message.
    const RunResult missing = RunRunner(data + " --play-replay '" + replay.string() + "' --stage 5");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("holds no stage 5"), std::string::npos) << missing.output;
    const RunResult notReplay = RunRunner(data + " --play-replay '" + input.string() + "'");
    EXPECT_EQ(notReplay.status, 1);
    EXPECT_NE(notReplay.output.find("is no replay"), std::string::npos) << notReplay.output;
}

// The line's game frame number.
int LineFrame(const std::string& line)
{
    return std::atoi(line.c_str() + 6);
}

// Paused at pass 300 by the pause key and left paused: the passes after it are no game frames, and the run's
// lines, at every interval, end where its playback ends, on its last game frame; so do its last shot and its
// snapshot, which are those of a run that stops on that frame.
TEST_F(RunnerTest, ARunEndingOnPausedPassesEndsOnItsLastGameFrameAsItsPlaybackDoes)
{
    const fs::path game = GameFolder();
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << "0 550 300 1\n"
                            "100 400 450 1\n"
                            "200 250 300 1\n"
                            "300 400 150 1 1\n"
                            "302 400 150 1\n";
    const std::string data = "--data '" + game.string() + "' --units 30";
    const fs::path replay = dir_ / "run.rpl";
    const std::string stage2 = data + " --story --stage 2 --input '" + input.string() + "'";
    const std::string run = stage2 + " --frames 306";
    // The shots and snapshot of a run into dir_/name.
    auto outputs = [&](const std::string& name) {
        return " --shots '" + (dir_ / name).string() + "' --snapshot '" + (dir_ / (name + ".bin")).string() + "'";
    };
    const RunResult every1 = RunRunner(run + " --every 1 --save-replay '" + replay.string() + "'");
    ASSERT_EQ(every1.status, 0) << every1.output;
    const std::vector<std::string> lines = DigestLines(every1.output);
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(LineFrame(lines[i]), int(i) + 1) << lines[i];
    ASSERT_LT(lines.size(), 306u) << "the run ends on paused passes";
    const RunResult played = RunRunner(data + " --play-replay '" + replay.string() + "' --stage 2 --every 1" +
                                       " --snapshot '" + (dir_ / "played.bin").string() + "'");
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(DigestLines(played.output), lines);

    // A last game frame off the interval is still the last line, with the digest it had (few shots: each
    // takes a while to write).
    constexpr int kEvery = 130;
    const RunResult sparseRun = RunRunner(run + " --every " + std::to_string(kEvery) + outputs("paused"));
    ASSERT_EQ(sparseRun.status, 0) << sparseRun.output;
    const std::vector<std::string> sparse = DigestLines(sparseRun.output);
    ASSERT_FALSE(sparse.empty());
    EXPECT_EQ(sparse.back(), lines.back());
    const int lastFrame = LineFrame(lines.back());
    ASSERT_NE(lastFrame % kEvery, 0) << "the case needs a last frame between two intervals";
    for (size_t i = 0; i + 1 < sparse.size(); ++i) EXPECT_EQ(sparse[i], lines[size_t(kEvery * (i + 1) - 1)]);

    // Every pass up to the pause stepped the game: a run of that many passes stops on the same frame.
    const RunResult stopped = RunRunner(stage2 + " --frames " + std::to_string(lastFrame) + " --every 1000" +
                                        outputs("stopped"));
    ASSERT_EQ(stopped.status, 0) << stopped.output;
    ASSERT_EQ(DigestLines(stopped.output), std::vector<std::string>{lines.back()});
    char shot[32];
    std::snprintf(shot, sizeof shot, "frame_%06d.png", lastFrame);
    const auto picture = ReadBytes(dir_ / "stopped" / shot);
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(ReadBytes(dir_ / "paused" / shot) == picture) << "the shot shows the game frame, not the pause";
    const auto snapshot = ReadBytes(dir_ / "stopped.bin");
    ASSERT_FALSE(snapshot.empty());
    EXPECT_TRUE(ReadBytes(dir_ / "paused.bin") == snapshot) << "the snapshot is the game frame's, not the pause's";
    EXPECT_TRUE(ReadBytes(dir_ / "played.bin") == snapshot) << "and its playback's";
}

// A replay with nothing to play for its stage cannot be used: the playback says it is damaged and exits 1
// without a digest line, where the whole file plays. A story run of stage 1: its frames, then the marker of
// stage 2 that ends them.
TEST_F(RunnerTest, AReplayWithNothingToPlayIsRefusedAsDamaged)
{
    const fs::path game = GameFolder();
    const std::string data = "--data '" + game.string() + "'";
    const fs::path recorded = dir_ / "run.rpl";
    const RunResult run =
        RunRunner(data + " --story --stage 1 --frames 30 --every 30 --save-replay '" + recorded.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<uint8_t> whole = ReadBytes(recorded);
    constexpr size_t kHeader = 300, kRecord = 8;
    ASSERT_GT(whole.size(), kHeader + kRecord);
    ASSERT_EQ(shelltest::Le32At(whole, whole.size() - 4), -2) << "the stream ends with stage 2's marker";
    const std::vector<uint8_t> header(whole.begin(), whole.begin() + kHeader);
    std::vector<uint8_t> endOnly = header;
    endOnly.insert(endOnly.end(), whole.end() - kRecord, whole.end());

    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        int status;
    } cases[] = {
        {"whole", whole, 0},
        {"cut to its header", header, 1},
        {"its stage starting at its end record", endOnly, 1},
    };
    const fs::path replay = dir_ / "case.rpl";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(replay, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        const RunResult played = RunRunner(data + " --play-replay '" + replay.string() + "' --every 1000");
        EXPECT_EQ(played.status, c.status) << played.output;
        if (c.status == 0) {
            EXPECT_EQ(DigestLines(played.output), std::vector<std::string>{DigestLines(run.output).back()});
        } else {
            EXPECT_TRUE(DigestLines(played.output).empty()) << played.output;
            EXPECT_NE(played.output.find("is damaged"), std::string::npos) << played.output;
        }
    }
}

// The cursor held in the corner flies the character off the map: the drain breaks the shield, then takes the
// life, and the player is shot down long before the run's passes end. The game then asks whether to keep the
// replay, and right clicks meanwhile would answer no.
constexpr const char* kShotDownInput = "0 0 0 0\n"
                                       "2400 0 0 2\n"
                                       "2402 0 0 0\n"
                                       "2404 0 0 2\n"
                                       "2406 0 0 0\n";

// A replay is written whole, over the old one in one step, or not at all: the run that is shot down keeps the
// stage it played (its playback shows the run's frames up to where the defeat stored the stage, 60 frames into
// the fall, as the game's own replays of a lost stage end), a run with no frame to keep is refused and leaves
// the older replay at the path alone, and a new replay takes the path's place without writing into the old
// file (a second name of the old file keeps its bytes).
TEST_F(RunnerTest, ARunsReplayIsWrittenWholeOrRefused)
{
    const fs::path game = GameFolder();
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << kShotDownInput;
    const std::string data = "--data '" + game.string() + "'";
    const fs::path replay = dir_ / "replays" / "run.rpl";
    const fs::path older = dir_ / "older.rpl";
    fs::create_directories(replay.parent_path());
    const std::string save = " --save-replay '" + replay.string() + "'";

    RunResult r = RunRunner(data + " --frames 30 --every 30" + save);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<uint8_t> first = ReadBytes(replay);
    ASSERT_GT(first.size(), 300u + 8u);
    fs::create_hard_link(replay, older);

    // Lines every 50 game frames: a line for every frame costs more than the rest of the run.
    const std::string every = " --every 50";
    const RunResult run = RunRunner(data + " --frames 3000" + every + " --input '" + input.string() + "'" + save);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("left its stage"), std::string::npos) << "the run says where it stopped";
    const std::vector<uint8_t> lost = ReadBytes(replay);
    ASSERT_GT(lost.size(), 300u + 8u);
    EXPECT_TRUE(ReadBytes(older) == first) << "the new replay was written beside the old file and renamed over it";
    const int frameCount = shelltest::Le32At(lost, 146 + 4 * 1);
    ASSERT_GT(frameCount, 0) << "the header gives stage 1 its frames";

    const RunResult played = RunRunner(data + " --play-replay '" + replay.string() + "'" + every);
    ASSERT_EQ(played.status, 0) << played.output;
    const std::vector<std::string> recorded = DigestLines(run.output);
    const std::vector<std::string> back = DigestLines(played.output);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(LineFrame(back.back()), frameCount) << "the playback shows the frames the defeat stored";
    ASSERT_GT(LineFrame(recorded.back()), frameCount + 200) << "the run went on through the fall and the fade";
    for (size_t i = 0; i + 1 < back.size(); ++i) ASSERT_EQ(back[i], recorded[i]);

    // No frame played: nothing to keep, and the older replay stays.
    r = RunRunner(data + " --frames 0" + save);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no replay is written"), std::string::npos) << r.output;
    EXPECT_TRUE(ReadBytes(replay) == lost);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(replay.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u) << "nothing is left beside the replay";
}

// A game folder without its score file: the run creates it with the default rankings, as the game's start does,
// and ranks a lost story run against them. The normal table keeps its six default scores above anything the
// run scored, and the untouched easy table is the default whole.
TEST_F(RunnerTest, ARunInPlaceRanksAgainstTheScoreFileItCreates)
{
    const fs::path game = GameFolder();
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << kShotDownInput;
    ASSERT_FALSE(fs::exists(game / "VOrivur.dat"));
    const RunResult r = RunRunner("--data '" + game.string() +
                                  "' --story --in-place --frames 3000 --every 3000 --input '" + input.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_NE(r.output.find("left its stage"), std::string::npos) << "the player was shot down: " << r.output;
    const std::vector<uint8_t> file = ReadBytes(game / "VOrivur.dat");
    ASSERT_EQ(file.size(), 860u);
    // The default tables: scores, packed characters, counts, melee choices; easy at 20, normal at 180.
    constexpr int32_t kScores[10] = {5000, 4000, 3000, 2000, 1000, 500, 0, 0, 0, 0};
    constexpr int32_t kPacked[10] = {1, 0, 2, 1, 0, 2, 0, 0, 0, 0};
    constexpr int32_t kCounts[10] = {100100, 80020, 20010, 0, 0, 0, 0, 0, 0, 0};
    constexpr int32_t kMelee[10] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    auto at = [&](size_t table, size_t column, size_t row) {
        return shelltest::Le32At(file, 20 + 160 * table + 40 * column + 4 * row);
    };
    for (size_t row = 0; row < 10; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(at(0, 0, row), kScores[row]);
        EXPECT_EQ(at(0, 1, row), kPacked[row]);
        EXPECT_EQ(at(0, 2, row), kCounts[row]);
        EXPECT_EQ(at(0, 3, row), kMelee[row]);
        if (row < 6) {
            EXPECT_EQ(at(1, 0, row), kScores[row]);
            EXPECT_EQ(at(1, 1, row), kPacked[row]);
        } else {
            EXPECT_GE(at(1, 0, row), 0) << "no empty row written into the table";
        }
    }
}

TEST_F(RunnerTest, HelpDocumentsTheInputFileAndBadArgumentsAreRefused)
{
    RunResult r = RunRunner("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* text :
         {"--input FILE", "FRAME MOUSEX MOUSEY BUTTONS", "--shots DIR", "--in-place", "--play-replay FILE",
          // the rule that parts a playback from its run on purpose
          "130 frames",
          // the values each number takes: the game's difficulty codes, the unit table's 124 records, and the
          // painters' default as the kit counts them
          "117 easy, 33 normal (default),", "68 hard, 3 very hard", "--character C     0..2", "--units N         0..124",
          "--frames N        0 or more", "interval in game frames, 1 or more", "--draw-threads N  0..16",
          "0 (the default) one for each core the process may run on,\n                    at most 4"})
        EXPECT_NE(r.output.find(text), std::string::npos) << text;
    // The edges of what the help states are taken, on both sides of each: the refused sides are in the tools'
    // table of wrong command lines.
    for (const char* edges : {"--difficulty 117 --character 2 --units 124 --draw-threads 16 --every 1",
                              "--difficulty 68 --character 0 --units 0 --draw-threads 0", "--difficulty 3"}) {
        r = RunRunner(std::string(edges) + " --frames 2");
        EXPECT_EQ(r.status, 0) << edges << ": " << r.output;
        EXPECT_NE(r.output.find("frame 2 digest"), std::string::npos) << edges << ": " << r.output;
    }
    EXPECT_EQ(RunRunner("--stage 9").status, 2);
    // The story's stages are 1..7: its stage 8 would be recorded as a survival run.
    r = RunRunner("--story --stage 8");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("the story has no stage 8"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("digest"), std::string::npos) << r.output;
    EXPECT_EQ(RunRunner("--story --stage 7 --frames 1").status, 0);
    EXPECT_EQ(RunRunner("--stage 8 --frames 1").status, 0) << "survival";
    EXPECT_EQ(RunRunner("--frames").status, 2);
    EXPECT_EQ(RunRunner("--bogus").status, 2);
    EXPECT_EQ(RunRunner("--play-replay a.rpl --save-replay b.rpl").status, 2);
    EXPECT_EQ(RunRunner("--play-replay a.rpl --in-place").status, 2) << "a playback never uses the player's slots";
}

// The scene's skip clicks travel in the play frames after it, one word a frame (the count, then each click):
// a stage that ends within those frames must still hand all of them to its replay, or the scene plays back on
// the playback clock and the stage parts from its recording.
TEST_F(RunnerTest, AStageEndingJustAfterItsEventScenePlaysTheSceneBackAsRecorded)
{
    const fs::path game = GameFolder();
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << kStage2Input;
    const std::string data = "--data '" + game.string() + "' --units 30 --every 1";
    const fs::path replay = dir_ / "run.rpl";
    // The scene's last pass is pass 681: the run ends two play frames after it.
    const RunResult run = RunRunner(data + " --story --stage 2 --frames 683 --input '" + input.string() +
                                    "' --save-replay '" + replay.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("inside an event scene"), std::string::npos) << run.output;

    // The stage's frames: the stream starts with the marker of stage 2; its frame count is in the header.
    const std::vector<uint8_t> file = ReadBytes(replay);
    auto i32 = [&](size_t at) { return shelltest::Le32At(file, at); };
    auto digits = [&](size_t frame) { return i32(300 + 8 * (frame + 1) + 4); };
    ASSERT_GT(file.size(), 308u);
    ASSERT_EQ(i32(304), -2) << "the stream opens with stage 2's marker";
    const int frameCount = i32(146 + 4 * 2);
    const size_t frames = (file.size() - 300) / 8 - 2; // less the markers of stages 2 and 3
    constexpr int32_t kWord = 19683;                   // 3^9: the first value above the nine press digits
    size_t first = 0;
    while (first < frames && digits(first) < kWord) ++first;
    ASSERT_LT(first, frames) << "the scene's click count travels in the stream";
    const int clicks = digits(first) / kWord - 1;
    ASSERT_GT(clicks, 0) << "the held skip key clicked through the scene";
    EXPECT_GT(int(first) + clicks + 1, frameCount) << "the stage ends before its frames can carry every word";
    ASSERT_LE(first + size_t(clicks) + 1, frames) << "every word is in the stream, the last ones after the stage's end";
    for (int k = 1; k <= clicks; ++k) EXPECT_GE(digits(first + size_t(k)), kWord) << "click " << k;
    EXPECT_EQ(i32(300 + 8 * (frames + 1) + 4), -3) << "stage 3's marker follows the words";

    const RunResult played = RunRunner(data + " --play-replay '" + replay.string() + "' --stage 2");
    ASSERT_EQ(played.status, 0) << played.output;
    const std::vector<std::string> recorded = DigestLines(run.output);
    const std::vector<std::string> back = DigestLines(played.output);
    ASSERT_EQ(back.size(), recorded.size()) << "the playback ends with its recording";
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], recorded[i]) << "game frame " << i + 1;
}

// The files in a folder and its subfolders, with their bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles(const fs::path& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files[fs::relative(e.path(), folder).string()] =
            e.is_regular_file() ? ReadBytes(e.path()) : std::vector<uint8_t>{};
    return files;
}

// The runner records and plays back through the replay slot 20 of its game folder; that slot, in a player's
// folder, holds the player's replay. Neither a run in the scratch folder nor one in the game folder touches it
// or leaves the run's replay stream (Replay/Rtemp) behind, and the save that would go through the slot is
// refused in the game folder. A story run from stage 2 writes the stream at its start.
TEST_F(RunnerTest, APlayersReplaySlotIsNeverTouched)
{
    const fs::path game = GameFolder();
    fs::create_directories(game / "Replay");
    std::vector<uint8_t> players(8500);
    for (size_t i = 0; i < players.size(); ++i) players[i] = uint8_t(i * 7 + 3);
    std::ofstream(game / "Replay" / "Rre20.rpl", std::ios::binary)
        .write(reinterpret_cast<const char*>(players.data()), std::streamsize(players.size()));
    const auto before = FolderFiles(game / "Replay");
    const std::string data = "--data '" + game.string() + "' --story --stage 2 --frames 30 --every 30";
    const fs::path saved = dir_ / "run.rpl";

    RunResult r = RunRunner(data + " --in-place --save-replay '" + saved.string() + "'");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--save-replay is not with --in-place"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(saved));

    r = RunRunner(data + " --save-replay '" + saved.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(ReadBytes(saved).size(), 300u) << "the run's replay, saved through the scratch folder's slot";
    r = RunRunner(data + " --in-place");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(FolderFiles(game / "Replay") == before) << "the slot file byte for byte, and nothing beside it";
}

// A destination that cannot take its file is found before the run, which is then not started: its frames
// would be lost at the end.
TEST_F(RunnerTest, ADestinationThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    const fs::path game = GameFolder();
    const std::string data = "--data '" + game.string() + "' --frames 30 --every 1";
    const fs::path missing = dir_ / "no such folder" / "out.bin";
    const struct {
        const char* option;
        fs::path path;
        const char* words;
    } cases[] = {
        {"--save-replay", missing, "cannot write the replay"},
        {"--snapshot", missing, "cannot write the snapshot"},
        {"--save-replay", dir_, "is a folder"},
        {"--snapshot", dir_, "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path.string());
        const RunResult r = RunRunner(data + " " + c.option + " '" + c.path.string() + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("digest"), std::string::npos) << "nothing was run: " << r.output;
    }
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 1u) << "no probe left beside a destination";
}

// An output path that is there and is no plain file is the user's or the system's: the run is refused before
// any frame (its frames would be lost at the end), and the path is left as it was, with nothing beside it. A
// run that wrote anyway would hang on a pipe with no reader: `timeout` ends such a run.
void ExpectRefusedAndLeftAsItWas(const std::string& run, const fs::path& path, const std::string& words)
{
    const std::string before = vqtest::DescribePath(path.string());
    ASSERT_NE(before, "nothing") << path;
    const std::vector<std::string> beside = vqtest::FolderEntries(path.parent_path().string());
    const RunResult r = RunRunner(run, "timeout 120 ");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(words), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("digest"), std::string::npos) << "no frame was run: " << r.output;
    EXPECT_EQ(vqtest::DescribePath(path.string()), before) << "the path is as it was";
    EXPECT_EQ(vqtest::FolderEntries(path.parent_path().string()), beside) << "nothing is left beside it";
}

// Each kind of path that is no plain file, as the replay's and the snapshot's destination. As root (as CI and
// containers run the tests) the full and the null device are made too, and stay devices with their numbers.
class RunnerOutputTest : public RunnerTest, public ::testing::WithParamInterface<vqtest::SpecialFileCase> {};

TEST_P(RunnerOutputTest, IsRefusedBeforeTheRunAndLeftAsItWas)
{
    const std::string data = "--data '" + GameFolder().string() + "' --frames 20 --every 10";
    for (const char* option : {"--save-replay", "--snapshot"}) {
        SCOPED_TRACE(option);
        const fs::path out = dir_ / (option + 2);
        fs::create_directories(out);
        const fs::path given = out / "given";
        if (const std::string why = vqtest::MakeSpecialFile(GetParam().kind, given.string()); !why.empty())
            GTEST_SKIP() << "cannot be made here (" << why << "): as the tests run in CI, as root, it can";
        ExpectRefusedAndLeftAsItWas(data + " " + option + " '" + given.string() + "'", given,
                                    std::string(GetParam().words) + ", not a plain file");
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, RunnerOutputTest, ::testing::ValuesIn(vqtest::kSpecialFiles),
                         [](const auto& kind) { return std::string(kind.param.name); });

// A link to nowhere is a link still; a shot's name taken by a pipe before the run would take the first line's
// shot.
TEST_F(RunnerTest, ADanglingLinkAndAShotsPipeAreRefusedAndLeftAsTheyWere)
{
    const fs::path link = dir_ / "dangling";
    fs::create_symlink(dir_ / "nowhere", link);
    const fs::path shots = dir_ / "shots";
    fs::create_directories(shots);
    ASSERT_EQ(::mkfifo((shots / "frame_000010.png").c_str(), 0644), 0);
    const std::string data = "--data '" + GameFolder().string() + "' --frames 20 --every 10";
    ExpectRefusedAndLeftAsItWas(data + " --save-replay '" + link.string() + "'", link,
                                "is a symbolic link, not a plain file");
    ExpectRefusedAndLeftAsItWas(data + " --shots '" + shots.string() + "'", shots / "frame_000010.png",
                                "frame_000010.png is a pipe (FIFO), not a plain file");
}

// The write asks first: a path that is no plain file when it starts is left as it is, with no temporary beside
// it, and a plain file is replaced.
TEST_F(RunnerTest, TheWriteRefusesWhatIsNoPlainFileWhenItStarts)
{
    const fs::path target = dir_ / "target.bin";
    std::ofstream(target) << "kept";
    const fs::path pipe = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const fs::path link = dir_ / "link";
    fs::create_symlink(target, link);
    const std::vector<uint8_t> bytes(5000, 0x5a);
    for (const fs::path& path : {pipe, link}) {
        SCOPED_TRACE(path.filename().string());
        const std::string before = vqtest::DescribePath(path.string());
        const std::vector<std::string> beside = vqtest::FolderEntries(dir_.string());
        std::string error;
        EXPECT_FALSE(vqtools::WriteFileReplacing(path.string(), bytes, error));
        EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
        EXPECT_EQ(vqtest::DescribePath(path.string()), before);
        EXPECT_EQ(vqtest::FolderEntries(dir_.string()), beside);
    }
    EXPECT_EQ(ReadBytes(target).size(), 4u);
    std::string error;
    ASSERT_TRUE(vqtools::WriteFileReplacing(target.string(), bytes, error)) << error;
    EXPECT_EQ(ReadBytes(target), bytes) << "a plain file is replaced";
}

// The path may change while the write runs (a long run ends with it, a shot comes at any time): the write asks
// again once its file beside the path is whole, and leaves what the path has become as it is, with nothing
// beside it. Each kind takes the place of an older plain file between the two questions.
TEST_F(RunnerTest, TheWriteLeavesWhatThePathBecameWhileItWrote)
{
    const std::vector<uint8_t> bytes(5000, 0x5a);
    for (const vqtest::SpecialFileCase& kind : vqtest::kSpecialFiles) {
        SCOPED_TRACE(kind.name);
        const fs::path dir = dir_ / kind.name;
        fs::create_directories(dir);
        const fs::path path = dir / "out.bin";
        std::ofstream(path) << "older";
        const fs::path staged = dir / "staged";
        if (!vqtest::MakeSpecialFile(kind.kind, staged.string()).empty()) continue; // devices: root only
        const std::string became = vqtest::DescribePath(staged.string());
        std::vector<std::string> entries = vqtest::FolderEntries(dir.string());
        entries.erase(std::find(entries.begin(), entries.end(), "staged"));

        bool changed = false;
        std::string error;
        EXPECT_FALSE(vqtools::WriteFileReplacing(path.string(), bytes, error, [&] {
            fs::remove(path);
            fs::rename(staged, path);
            changed = true;
        }));
        ASSERT_TRUE(changed);
        EXPECT_NE(error.find(path.string() + " " + kind.words + ", not a plain file"), std::string::npos) << error;
        EXPECT_EQ(vqtest::DescribePath(path.string()), became);
        EXPECT_EQ(vqtest::FolderEntries(dir.string()), entries);
    }
}

// A game keeps its run's replay stream in Replay/Rtemp of its folder until it exits, and a run's start deletes
// the one it finds: while one is there a game may be running in that folder, and a run in place would lose that
// game's run. It is refused before anything runs, the stream kept byte for byte. With none there, a story run
// from stage 2, whose start writes the stage's marker into the stream, leaves no stream of its own, nor the
// replay folder it made.
TEST_F(RunnerTest, ARunInPlaceIsRefusedWhileAGamesReplayStreamIsThere)
{
    const fs::path game = GameFolder();
    fs::create_directories(game / "Replay");
    const std::vector<uint8_t> stream = {0xfe, 0xff, 0xfe, 0xff, 0xfe, 0xff, 0xff, 0xff, 0x90, 0x01, 0x2c, 0x01};
    std::ofstream(game / "Replay" / "Rtemp", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    const std::vector<std::string> entries = vqtest::FolderEntries(game.string());
    const std::string run = "--data '" + game.string() + "' --story --stage 2 --frames 30 --every 30 --in-place";

    RunResult r = RunRunner(run);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("a game may be running in that folder"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("one left by a game that has ended may be removed"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("digest"), std::string::npos) << r.output;
    EXPECT_EQ(ReadBytes(game / "Replay" / "Rtemp"), stream);
    EXPECT_EQ(vqtest::FolderEntries(game.string()), entries) << "the game's saves are not made";
    EXPECT_EQ(vqtest::FolderEntries((game / "Replay").string()), std::vector<std::string>{"Rtemp"});

    fs::remove_all(game / "Replay");
    r = RunRunner(run);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(game / "Replay")) << "the run's own stream is gone, and the folder it made for it";
}

// A saved replay is a new file of the user's: its mode is what the umask leaves of rw-rw-rw-.
TEST_F(RunnerTest, ASavedReplaysModeFollowsTheUmask)
{
    const fs::path game = GameFolder();
    const struct {
        const char* umask;
        unsigned mode;
    } cases[] = {{"027", 0640}, {"002", 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        const fs::path replay = dir_ / (std::string("run_") + c.umask + ".rpl");
        const RunResult r = RunRunner("--data '" + game.string() + "' --frames 30 --every 30 --save-replay '" +
                                          replay.string() + "'",
                                      std::string("umask ") + c.umask + "; ");
        ASSERT_EQ(r.status, 0) << r.output;
        struct stat st;
        ASSERT_EQ(::stat(replay.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
    }
}

// Each of them in the middle of a run that writes shots and is to save its replay: the scratch folder goes with
// the process, which ends by the signal as it would have, nothing is left beside the replay, and every shot there
// is whole. A quit leaves no core. A signal ignored when the run starts (nohup leaves SIGHUP so) stays ignored:
// sent mid-run, the run goes on to its end and writes its outputs whole.
TEST_F(RunnerTest, ASignalRemovesTheScratchFolder)
{
    const fs::path game = GameFolder();
    struct Row {
        int signal;
        bool ignored;
    };
    std::vector<Row> rows;
    for (int signal : kEndingSignals) rows.push_back({signal, false});
    rows.push_back({SIGHUP, true});
    constexpr int kEvery = 100, kIgnoredFrames = 400;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(strsignal(row.signal)) + (row.ignored ? ", ignored" : ""));
        const std::string name = std::to_string(row.signal) + (row.ignored ? "_ignored" : "");
        const fs::path temp = dir_ / ("tmp_" + name);
        const fs::path saves = dir_ / ("saves_" + name);
        const fs::path shots = dir_ / ("shots_" + name);
        for (const fs::path& folder : {temp, saves, shots}) fs::create_directories(folder);
        const fs::path out = dir_ / ("out_" + name + ".txt");
        const pid_t pid = StartRunner({"--data", game.string(), "--frames",
                                       row.ignored ? std::to_string(kIgnoredFrames) : "100000", "--every",
                                       std::to_string(kEvery), "--shots", shots.string(), "--save-replay",
                                       (saves / "run.rpl").string()},
                                      out, temp, row.ignored ? row.signal : 0);
        ASSERT_GT(pid, 0);
        // Under way: its scratch folder made and a shot written.
        EXPECT_TRUE(WaitFor([&] { return !fs::is_empty(temp) && !fs::is_empty(shots); }));
        const bool endedBefore = ReadText(out).find(" ms per frame") != std::string::npos;
        ::kill(pid, row.signal);
        int raw = 0;
        ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
        if (row.ignored) {
            EXPECT_FALSE(endedBefore) << "the signal came after the run";
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "status " << raw << ": " << ReadText(out);
            EXPECT_EQ(vqtest::FolderEntries(saves.string()), std::vector<std::string>{"run.rpl"});
            EXPECT_GT(ReadBytes(saves / "run.rpl").size(), 300u);
            EXPECT_EQ(vqtest::FolderEntries(shots.string()).size(), size_t(kIgnoredFrames / kEvery));
        } else {
            EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == row.signal) << "status " << raw;
            EXPECT_TRUE(fs::is_empty(saves)) << fs::begin(fs::directory_iterator(saves))->path();
        }
        EXPECT_TRUE(fs::is_empty(temp)) << fs::begin(fs::directory_iterator(temp))->path();
        for (const std::string& shot : vqtest::FolderEntries(shots.string())) {
            EXPECT_TRUE(shot.size() == 16 && shot.rfind("frame_", 0) == 0 && shot.substr(12) == ".png") << shot;
            EXPECT_TRUE(IsWholePng(ReadBytes(shots / shot))) << shot;
        }
    }
}

// A run in place stopped by a file-size limit (SIGXFSZ, as ulimit -f leaves it) while it writes its snapshot:
// the handler removes the snapshot's file on its way and the run's replay stream both, so an older snapshot
// stays whole and the next run in place is not refused. The limit is half the snapshot, which is larger than
// anything else the run writes.
TEST_F(RunnerTest, ARunInPlaceStoppedAsItWritesLeavesNoStream)
{
    const fs::path game = GameFolder();
    const fs::path snapshots = dir_ / "snapshots";
    fs::create_directories(snapshots);
    const fs::path snapshot = snapshots / "last.bin";
    const std::string run = "--data '" + game.string() + "' --story --stage 2 --frames 30 --every 30 --in-place";
    const RunResult whole = RunRunner(run + " --snapshot '" + snapshot.string() + "'");
    ASSERT_EQ(whole.status, 0) << whole.output;
    const rlim_t limit = rlim_t(ReadBytes(snapshot).size() / 2);
    for (const auto& e : fs::recursive_directory_iterator(game)) {
        if (e.is_symlink() || !e.is_regular_file()) continue;
        ASSERT_LT(e.file_size(), limit) << e.path();
    }
    std::ofstream(snapshot, std::ios::trunc) << "older";

    const fs::path out = dir_ / "out.txt";
    const pid_t pid = StartRunner({"--data", game.string(), "--story", "--stage", "2", "--frames", "30", "--every",
                                   "30", "--in-place", "--snapshot", snapshot.string()},
                                  out, dir_, 0, limit);
    ASSERT_GT(pid, 0);
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGXFSZ) << "status " << raw << ": " << ReadText(out);
    EXPECT_FALSE(fs::exists(fs::symlink_status(game / "Replay" / "Rtemp")));
    EXPECT_EQ(vqtest::FolderEntries(snapshots.string()), std::vector<std::string>{"last.bin"});
    EXPECT_EQ(vqtest::DescribePath(snapshot.string()), "file of 5 bytes \"older\"");

    const RunResult again = RunRunner(run);
    EXPECT_EQ(again.status, 0) << again.output;
}

// The handler's own work, as a run meets it, for each signal (and SIGPIPE, which ends a run whose output went
// into a pipe that was closed, and SIGXFSZ, which ends a write past the file-size limit): the scratch folder
// with files, folders and a link in it, the temporary of a save on its way into place, both made in the
// handler's record, and the run's own file of a known name recorded before them (a run in place keeps its replay
// stream so); what the link points at and the file the save would replace stay.
TEST_F(RunnerTest, TheSignalHandlerRemovesTheRecordedFileAndFolder)
{
    const fs::path outside = dir_ / "RES.vud";
    std::ofstream(outside) << "archive";
    const fs::path kept = dir_ / "run.rpl";
    std::ofstream(kept) << "old";
    const std::string folderPattern = (dir_ / "vq-run-XXXXXX").string();
    const std::string filePattern = kept.string() + ".XXXXXX";
    const std::string runFile = (dir_ / "Rtemp").string();

    std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
    signals.insert(signals.end(), {SIGPIPE, SIGXFSZ});
    for (int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only what a forked child of a process with threads may call, up to the signal. The signal as a
            // fresh process has it, and a quit leaves no core.
            const struct rlimit noCore = {0, 0};
            struct sigaction byDefault;
            std::memset(&byDefault, 0, sizeof byDefault);
            byDefault.sa_handler = SIG_DFL;
            sigset_t none;
            sigemptyset(&none);
            if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::sigaction(signal, &byDefault, nullptr) != 0 ||
                ::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
                ::_exit(2);
            vqtools::RemoveLeftoversOnSignal();
            const int stream = ::open(runFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (stream < 0 || ::close(stream) != 0) ::_exit(8);
            vqtools::SetSignalLeftoverRunFile(runFile.c_str());
            char* folder = vqtools::SignalLeftoverFolderPattern(folderPattern);
            char* temp = vqtools::SignalLeftoverFilePattern(filePattern);
            if (!folder || !mkdtemp(folder) || !temp) ::_exit(3);
            const int fd = mkstemp(temp);
            if (fd < 0 || ::write(fd, "half", 4) != 4) ::_exit(4);
            const int dir = ::open(folder, O_RDONLY | O_DIRECTORY);
            if (dir < 0 || ::mkdirat(dir, "Replay", 0755) != 0 || ::mkdirat(dir, "Replay/deeper", 0755) != 0)
                ::_exit(5);
            for (const char* name : {"setting.ini", "Replay/Rtemp", "Replay/deeper/a"})
                if (::close(::openat(dir, name, O_WRONLY | O_CREAT, 0644)) != 0) ::_exit(6);
            if (::symlinkat(outside.c_str(), dir, "RES.vud") != 0) ::_exit(7);
            ::raise(signal);
            ::_exit(0); // not reached
        }
        int raw = 0;
        ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal) << "status " << raw;
        EXPECT_EQ(vqtest::FolderEntries(dir_.string()), (std::vector<std::string>{"RES.vud", "game", "run.rpl"}));
        EXPECT_EQ(ReadBytes(outside).size(), 7u);
        EXPECT_EQ(ReadBytes(kept).size(), 3u);
    }
}

// A stage with nothing to play is refused with its frame count, and the message names the stages the file
// can play; without --stage it names the stage the file has, not one it never held (a story run begun at
// stage 3 has no count for stages 1 and 2). The counts are set in the header of a recorded run.
TEST_F(RunnerTest, AStageWithoutFramesIsRefusedNamingItsCount)
{
    const fs::path game = GameFolder();
    const std::string data = "--data '" + game.string() + "' --every 1000";
    const fs::path free1 = dir_ / "free1.rpl";
    const fs::path story3 = dir_ / "story3.rpl";
    ASSERT_EQ(RunRunner(data + " --frames 30 --save-replay '" + free1.string() + "'").status, 0);
    ASSERT_EQ(RunRunner(data + " --story --stage 3 --frames 30 --save-replay '" + story3.string() + "'").status, 0);
    constexpr size_t kFrameCounts = 146;
    const struct {
        const fs::path& recorded;
        int stage;
        int32_t count;
        const char* asked; // --stage, or "" for none
        const char* words;
    } cases[] = {
        {free1, 1, -1, "", "holds no frame of stage 1 (its frame count is -1); it has no stage with frames"},
        {free1, 1, 0, "", "holds no stage 1 (its frame count is 0); it has no stage with frames"},
        {story3, 3, -59, "", "holds no frame of stage 3 (its frame count is -59)"},
        {story3, 3, 30, "--stage 5", "holds no stage 5 (its frame count is 0); the stages it can play: 3"},
    };
    const fs::path replay = dir_ / "case.rpl";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded.filename().string() + " " + std::to_string(c.count) + " " + c.asked);
        std::vector<uint8_t> bytes = ReadBytes(c.recorded);
        ASSERT_GT(bytes.size(), 300u);
        for (size_t k = 0; k < 4; ++k)
            bytes[kFrameCounts + 4 * size_t(c.stage) + k] = uint8_t(uint32_t(c.count) >> (8 * k));
        std::ofstream(replay, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const RunResult r = RunRunner(data + " --play-replay '" + replay.string() + "' " + c.asked);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("digest"), std::string::npos) << r.output;
    }
}

// A run stopped on the pass its event scene closes (pass 681 of the input above) has no play frame after the
// scene, yet the scene's clicks went to its replay: the playback runs the scene to its close, line for line
// with the run. Stopped one pass earlier, inside the scene, the run says its replay ends where the scene
// began, and the playback ends there.
TEST_F(RunnerTest, ARunStoppedAsItsSceneClosesPlaysTheSceneBack)
{
    const fs::path game = GameFolder();
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << kStage2Input;
    const std::string data = "--data '" + game.string() + "' --units 30 --every 1";
    const struct {
        int passes;
        bool insideTheScene;
    } cases[] = {{681, false}, {680, true}};
    for (const auto& c : cases) {
        const fs::path replay = dir_ / ("run" + std::to_string(c.passes) + ".rpl");
        const RunResult run = RunRunner(data + " --story --stage 2 --frames " + std::to_string(c.passes) +
                                        " --input '" + input.string() + "' --save-replay '" + replay.string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("inside an event scene") != std::string::npos, c.insideTheScene)
            << c.passes << ": " << run.output;
        const RunResult played = RunRunner(data + " --play-replay '" + replay.string() + "' --stage 2");
        ASSERT_EQ(played.status, 0) << played.output;
        const std::vector<std::string> recorded = DigestLines(run.output);
        const std::vector<std::string> back = DigestLines(played.output);
        ASSERT_FALSE(back.empty()) << played.output;
        ASSERT_LE(back.size(), recorded.size()) << c.passes;
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(back[i], recorded[i]) << c.passes << ": game frame " << i + 1;
        if (c.insideTheScene) {
            // the stage asks for its scene at stage frame 459: the playback ends on that frame
            EXPECT_EQ(LineFrame(back.back()), 459) << c.passes;
        } else {
            EXPECT_EQ(back.size(), recorded.size()) << c.passes << ": the playback shows the whole scene";
        }
    }
}

} // namespace
