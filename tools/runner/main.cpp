// vq-run: runs a stage headless on a data folder with scripted input, prints the state digest and can write
// the drawn frames as PNG. See Help() for the options and the input file's format.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "shell/shell.h"
#include "shell/state_digest.h"
#include "tools/destination/replace_file.h"
#include "tools/destination/signal_cleanup.h"
#include "tools/runner/headless_runner.h"
#include "units/units.h"

#include <chrono>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifndef VQ_RUNNER_DEFAULT_DATA
#define VQ_RUNNER_DEFAULT_DATA "."
#endif

namespace fs = std::filesystem;

namespace {

void Help(std::FILE* out)
{
    std::fprintf(out,
                 "usage: vq-run [options]\n"
                 "Runs a stage headless on the game's data, as the game's own frame loop runs it, and prints\n"
                 "\"frame F digest HEX\" every K game frames and for the last one, then the time per frame. F counts\n"
                 "game frames: a paused pass is none, a pass of an event scene is one, as a replay counts them. The\n"
                 "digest leaves out what a replay's playback keeps for itself (the scene, the stage results of its\n"
                 "file, the fade at its end) and the pause question's fade-in count, so the lines of a recorded run\n"
                 "of one stage and of its playback (--play-replay) are the same line for line, up to the frames the\n"
                 "replay keeps: a stage lost when the player is shot down keeps its frames up to 60 into the fall\n"
                 "(as the game's replays of a lost stage end), and its playback ends there. One rule of the game\n"
                 "parts a playback from its run on purpose, and the digest shows it: a dialogue line that waits for\n"
                 "the skip input (one a story trigger posts, or one that follows another while an event scene is\n"
                 "asked for or a stage's clear is under way) shows until a click or the skip key, at most 3600\n"
                 "frames, in the run, and for 130 frames in a playback, unless the playback is of an event scene\n"
                 "that plays its recorded clicks; the lines after such a line differ from there.\n"
                 "A run stops when it leaves its stages (the game then asks whether to keep the replay).\n"
                 "\n"
                 "  --data DIR        the game folder: its archives (RES.vud, UDT.vud, PA090.vud), archive_key.txt,\n"
                 "                    setting.ini and VOrivur.dat (default %s)\n"
                 "  --stage N         stage 1..8 (default 1)\n"
                 "  --difficulty C    difficulty code, one of the game's four: 117 easy, 33 normal (default),\n"
                 "                    68 hard, 3 very hard\n"
                 "  --character C     0..2 (default 0)\n"
                 "  --story           story mode (else free play; stage 8 is then survival)\n"
                 "  --units N         0..%d wisps placed around the start point on top of the stage's own, in the\n"
                 "                    unit table's free records (default 0)\n"
                 "  --frames N        0 or more passes of the frame loop to run (default 600); a playback ends\n"
                 "                    with its recording's last frame, or after N passes when N is given\n"
                 "  --every K         digest (and shot) interval in game frames, 1 or more (default 60)\n"
                 "  --shots DIR       also write the drawn frame with each digest line as DIR/frame_FFFFFF.png,\n"
                 "                    written beside it and renamed into place as --save-replay's FILE; such\n"
                 "                    a name taken by anything but a plain file (a link, a pipe, ...) is left\n"
                 "                    as it is and refused (exit 1): before the run when it is there already,\n"
                 "                    else at the shot, and the run stops there\n"
                 "  --input FILE      scripted input (format below; default: mouse at 400,300, nothing held)\n"
                 "  --snapshot FILE   write the state snapshot of the last game frame (every digest field's bytes, for\n"
                 "                    naming the fields that differ from another run of the same build), written\n"
                 "                    beside FILE and renamed into place; FILE is tried and refused as\n"
                 "                    --save-replay's is\n"
                 "  --save-replay FILE  end the stage after the run as leaving it from the pause menu does, but\n"
                 "                    keeping every frame it played where the pause menu keeps 60 fewer (a\n"
                 "                    stage the game ended itself keeps the frames it stored), and write its\n"
                 "                    replay, recorded by the game itself through the replay slot 20 of the\n"
                 "                    scratch folder, to FILE: written beside it and renamed into place, so an\n"
                 "                    older FILE stays whole until the new one is. FILE's folder is tried before\n"
                 "                    the run (exit 1 when it cannot take the file), and a FILE that is there\n"
                 "                    must be a plain file: a folder, a link, a device or a pipe is refused\n"
                 "                    (exit 1) and left as it is, before the run and again as the file would\n"
                 "                    replace it. A run with no frame of a stage to keep is refused (exit 1,\n"
                 "                    FILE left alone). Not with --in-place.\n"
                 "                    The stand-in data's demo is made this way.\n"
                 "  --play-replay FILE  play a replay file back, as the replay list plays it: --stage picks the\n"
                 "                    stage of a story replay (default the first it holds frames of), a free\n"
                 "                    run's replay plays its own stage; difficulty, character and mode come from\n"
                 "                    the file. A stage whose frame count in the file is 0 (one the run did not\n"
                 "                    play) or below has nothing to play: refused (exit 1), naming the stage,\n"
                 "                    its count and the stages the file can play; without --stage, a story\n"
                 "                    replay with no stage to play names the first stage it has a count for.\n"
                 "                    --input is then the viewer's (the dash key fast-forwards, the pause key\n"
                 "                    pauses).\n"
                 "                    Example: vq-run --story --stage 2 --input in.txt --every 1 --save-replay r.rpl\n"
                 "                             vq-run --play-replay r.rpl --stage 2 --every 1\n"
                 "                    print the same digest lines. --units places the wisps again: give the\n"
                 "                    recording's number. Not with --save-replay or --in-place.\n"
                 "  --in-place        run in the game folder itself: the game's own saves (setting.ini,\n"
                 "                    VOrivur.dat) are then written there; the replay stream the run makes\n"
                 "                    (Replay/Rtemp) is deleted at the end, as the game's exit does, or by the\n"
                 "                    signals below. While a Replay/Rtemp is there (a game may be running in\n"
                 "                    that folder, and its run would be lost) the run is refused (exit 1) and\n"
                 "                    the file left as it is; one left by a game that has ended may be removed.\n"
                 "                    Without it the run works on copies in a scratch folder (vq-run-XXXXXX in\n"
                 "                    the temporary folder) that is removed at the end, or by SIGINT, SIGTERM,\n"
                 "                    SIGHUP, SIGQUIT, SIGPIPE or SIGXFSZ (a file-size limit), as is a file on\n"
                 "                    its way into place; a signal ignored when the run starts (nohup) stays\n"
                 "                    ignored. The game folder is left as it was.\n"
                 "  --draw-threads N  0..16 threads that paint the screen, the frames the same for every N; 1 paints\n"
                 "                    every draw at once; 0 (the default) one for each core the process may run on,\n"
                 "                    at most 4\n"
                 "  --help            this text\n"
                 "\n"
                 "Input file: one entry per line, \"FRAME MOUSEX MOUSEY BUTTONS [KEY ...]\", '#' starts a comment.\n"
                 "  FRAME    the first pass of the frame loop (counted from 0, as --frames counts them) the\n"
                 "           entry applies to; they must rise. Its buttons and keys hold until the next\n"
                 "           entry; its mouse position is set on that pass only, so where the game moves the\n"
                 "           cursor (the dash does) it stays where the game put it: to keep the cursor where\n"
                 "           the input says, give each pass an entry of its own.\n"
                 "  MOUSEX/Y the mouse in 800x600 screen pixels.\n"
                 "  BUTTONS  bit 0 left, bit 1 right, bit 2 middle.\n"
                 "  KEY      DirectInput key codes held down (0..255), e.g. 1 Esc, 17 W, 57 Space.\n"
                 "  Example:  0 400 300 0\n"
                 "            30 520 240 1 17\n"
                 "\n"
                 "Exit status: 0 after the run, 1 when the data, the input, a shot, the snapshot or the replay cannot\n"
                 "be used or saved (a destination that is no plain file among them) and for --in-place while\n"
                 "Replay/Rtemp is there, 2 for a bad command line.\n",
                 VQ_RUNNER_DEFAULT_DATA, kUnitCount);
}

constexpr int kLastStoryStage = 7;

// A wrong command line: the usage and what is wrong with it on the error stream, status 2.
int Usage(const std::string& why)
{
    std::fprintf(stderr, "usage: vq-run [options]\nvq-run: %s\nvq-run --help tells what each option does.\n",
                 why.c_str());
    return 2;
}

bool ReadNumber(const char* text, int& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!text[0] || *end || value < -1000000000L || value > 1000000000L) return false;
    out = int(value);
    return true;
}

// The archives the game opens beside itself, and one file of each that the game's data check loads.
struct DataProbe {
    const char* archive;
    const char* asset;
};
constexpr DataProbe kDataProbes[] = {
    {"RES.vud", "RES\\gra\\logo\\TITLE.bmp"},
    {"UDT.vud", "UDT\\test.bmp"},
    {"PA090.vud", "PA090\\090test.bmp"},
};
// The player's files the game reads from its folder.
constexpr const char* kPlayerFiles[] = {"archive_key.txt", "setting.ini", "VOrivur.dat"};

// Refuses a folder without the game's archives, before anything is started in it.
bool CheckDataFolder(const fs::path& data)
{
    std::string missing;
    for (const DataProbe& probe : kDataProbes) {
        std::error_code ec;
        if (fs::is_regular_file(data / probe.archive, ec)) continue;
        missing += std::string(missing.empty() ? "" : ", ") + probe.archive;
    }
    if (missing.empty()) return true;
    std::fprintf(stderr,
                 "vq-run: %s holds no game data (missing: %s).\n"
                 "        Point --data at the game folder with the archives (the build makes the stand-in set in\n"
                 "        build/game).\n",
                 data.string().c_str(), missing.c_str());
    return false;
}

// After the kit started: every archive must open with the key in use and give its probe file.
bool CheckDataLoads()
{
    bool ok = true;
    for (const DataProbe& probe : kDataProbes) {
        ImageHandle image = KitLoadImage(probe.asset);
        if (image == -1) {
            std::fprintf(stderr, "vq-run: %s does not give its data (damaged, or not made with the key in use: "
                                 "the first line of archive_key.txt)\n",
                         probe.archive);
            ok = false;
        } else {
            KitDeleteHandle(image);
        }
    }
    return ok;
}

// A scratch folder that sees the game folder's archives and holds copies of the player's files, so that a
// run reads what the game reads and writes nothing into the game folder. Removed by the destructor.
class ScratchFolder {
public:
    bool Make(const fs::path& data)
    {
        std::error_code ec;
        const std::string pattern = (fs::temp_directory_path(ec) / "vq-run-XXXXXX").string();
        if (ec) return false;
        // Made in the signal handler's record: a signal from then on removes the folder.
        char* name = vqtools::SignalLeftoverFolderPattern(pattern);
        if (!name || !mkdtemp(name)) {
            vqtools::ForgetSignalLeftoverFolder();
            return false;
        }
        path_ = name;
        for (const auto& entry : fs::directory_iterator(data, ec)) {
            const fs::path& from = entry.path();
            std::string ext = from.extension().string();
            for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (ext != ".vud") continue;
            fs::create_symlink(fs::absolute(from), path_ / from.filename(), ec);
            if (ec) return false;
        }
        for (const char* file : kPlayerFiles) {
            if (!fs::exists(data / file, ec)) continue;
            fs::copy_file(data / file, path_ / file, ec);
            if (ec) return false;
        }
        return true;
    }
    const fs::path& path() const { return path_; }
    ~ScratchFolder()
    {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
        vqtools::ForgetSignalLeftoverFolder();
    }

private:
    fs::path path_;
};

// A file written after the run: its folder must take a new file now, or the run would be lost at its end; and
// what is at the path must be a plain file to replace, or nothing.
bool CheckDestination(const std::string& path, const char* what)
{
    if (const std::string refusal = vqtools::DestinationRefusal(path); !refusal.empty()) {
        std::fprintf(stderr, "vq-run: the %s %s; nothing was run\n", what, refusal.c_str());
        return false;
    }
    // Tried as the save makes its file, beside the path under a temporary name, and removed at once.
    std::string probe;
    const int fd = vqtools::OpenTempBeside(path, probe);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
    vqtools::ForgetSignalLeftoverFile();
    if (fd < 0) {
        std::fprintf(stderr, "vq-run: cannot write the %s %s (%s); nothing was run\n", what, path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// A shot's name taken before the run by anything but a plain file is refused before any frame is run.
bool CheckShot(const fs::path& path)
{
    const std::string refusal = vqtools::DestinationRefusal(path.string());
    if (refusal.empty()) return true;
    std::fprintf(stderr, "vq-run: the shot %s; nothing was run\n", refusal.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data = VQ_RUNNER_DEFAULT_DATA;
    std::string inputPath;
    std::string shotsDir;
    std::string snapshotPath;
    std::string replayPath;
    std::string playPath;
    bool inPlace = false;
    bool stageGiven = false;
    vqrunner::StageSetup setup;
    int frames = 0;
    bool framesGiven = false; // else 600 for a run, the whole recording for a playback
    int every = 60;
    int drawThreads = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int* number = nullptr;
        std::string* text = nullptr;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            Help(stdout);
            return 0;
        }
        if (!std::strcmp(arg, "--story")) {
            setup.storyMode = 1;
            continue;
        }
        if (!std::strcmp(arg, "--in-place")) {
            inPlace = true;
            continue;
        }
        if (!std::strcmp(arg, "--data")) text = &data;
        else if (!std::strcmp(arg, "--input")) text = &inputPath;
        else if (!std::strcmp(arg, "--shots")) text = &shotsDir;
        else if (!std::strcmp(arg, "--snapshot")) text = &snapshotPath;
        else if (!std::strcmp(arg, "--save-replay")) text = &replayPath;
        else if (!std::strcmp(arg, "--play-replay")) text = &playPath;
        else if (!std::strcmp(arg, "--stage")) {
            number = &setup.stage;
            stageGiven = true;
        }
        else if (!std::strcmp(arg, "--difficulty")) number = &setup.difficultyCode;
        else if (!std::strcmp(arg, "--character")) number = &setup.character;
        else if (!std::strcmp(arg, "--units")) number = &setup.extraUnits;
        else if (!std::strcmp(arg, "--frames")) {
            number = &frames;
            framesGiven = true;
        }
        else if (!std::strcmp(arg, "--every")) number = &every;
        else if (!std::strcmp(arg, "--draw-threads")) number = &drawThreads;
        else return Usage(std::string("no option ") + arg);
        if (!hasValue) return Usage(std::string(arg) + " needs a value");
        const char* value = argv[++i];
        if (number && !ReadNumber(value, *number))
            return Usage(std::string(arg) + " takes a whole number, not \"" + value + "\"");
        if (text) {
            // An empty name is no file: made absolute it would throw, and the run would abort.
            if (!value[0]) return Usage(std::string(arg) + " needs a name, not an empty one");
            *text = value;
        }
    }
    if (setup.stage < 1 || setup.stage > 8) return Usage("--stage is 1..8");
    // The game offers these four; any other code has no tuning and scores nothing, and one outside 3..127 has no
    // difficulty index for the tables the game reads by it.
    const int difficulty = setup.difficultyCode;
    if (difficulty != DifficultyEasy && difficulty != DifficultyNormal && difficulty != DifficultyHard &&
        difficulty != DifficultyVeryHard)
        return Usage("--difficulty is one of the game's codes: 117 easy, 33 normal, 68 hard, 3 very hard");
    if (setup.character < 0 || setup.character > 2) return Usage("--character is 0..2");
    if (setup.extraUnits < 0 || setup.extraUnits > kUnitCount)
        return Usage("--units is 0.." + std::to_string(kUnitCount) + ", the unit table's records");
    if (frames < 0) return Usage("--frames is 0 or more");
    if (every < 1) return Usage("--every is 1 or more");
    if (drawThreads < 0 || drawThreads > 16) return Usage("--draw-threads is 0..16");
    // The story ends with stage 7; its run at stage 8 would be recorded as a survival replay and play back
    // as one.
    if (setup.storyMode && setup.stage > kLastStoryStage && playPath.empty())
        return Usage("the story has no stage " + std::to_string(setup.stage) + " (its stages are 1.." +
                     std::to_string(kLastStoryStage) + "); stage 8 is survival: run it without --story");
    // A playback and a save work on the replay slot 20 of the game's folder: a scratch folder's, never the
    // player's.
    if (!playPath.empty() && !replayPath.empty()) return Usage("--play-replay is not with --save-replay");
    if (!playPath.empty() && inPlace) return Usage("--play-replay is not with --in-place: it uses a replay slot");
    if (!replayPath.empty() && inPlace)
        return Usage("--save-replay is not with --in-place: it saves through a replay slot, which stays the "
                     "player's");
    for (std::string* path : {&snapshotPath, &replayPath, &playPath}) {
        std::error_code failed;
        const fs::path absolute = path->empty() ? fs::path() : fs::absolute(*path, failed);
        if (!failed && !absolute.empty()) *path = absolute.string();
    }
    // A playback ends with its recording; the bound only stops one whose event scene waits for ever.
    if (!framesGiven) frames = playPath.empty() ? 600 : 4 * kReplayFrameCount;

    std::vector<vqrunner::InputEntry> entries;
    if (!inputPath.empty()) {
        std::ifstream in(inputPath);
        if (!in) {
            std::fprintf(stderr, "vq-run: cannot read %s\n", inputPath.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!vqrunner::ParseInputScript(text.str(), entries, error)) {
            std::fprintf(stderr, "vq-run: %s: %s\n", inputPath.c_str(), error.c_str());
            return 1;
        }
    }

    std::error_code ec;
    const fs::path dataPath = fs::absolute(data, ec);
    if (ec || !fs::is_directory(dataPath, ec)) {
        std::fprintf(stderr, "vq-run: %s is not a folder\n", data.c_str());
        return 1;
    }
    if (!CheckDataFolder(dataPath)) return 1;
    // The game keeps the stream of a run's replay in its folder until it exits, which deletes it; a game's run
    // start deletes the one it finds. One there now is a running game's, whose run a run here would lose.
    const fs::path replayFolder = dataPath / "Replay";
    const fs::path stream = replayFolder / "Rtemp";
    if (inPlace && fs::exists(fs::symlink_status(stream, ec))) {
        std::fprintf(stderr,
                     "vq-run: %s is there: a game may be running in that folder, and its run would be lost to a run "
                     "in place; nothing was run, and the file is left as it is (one left by a game that has ended "
                     "may be removed)\n",
                     stream.c_str());
        return 1;
    }
    vqtools::RemoveLeftoversOnSignal();
    if (!replayPath.empty() && !CheckDestination(replayPath, "replay")) return 1;
    if (!snapshotPath.empty() && !CheckDestination(snapshotPath, "snapshot")) return 1;
    fs::path shotsPath;
    if (!shotsDir.empty()) {
        shotsPath = fs::absolute(shotsDir, ec);
        if (!ec) fs::create_directories(shotsPath, ec);
        if (ec) {
            std::fprintf(stderr, "vq-run: cannot make the shots folder %s\n", shotsDir.c_str());
            return 1;
        }
        for (const auto& entry : fs::directory_iterator(shotsPath, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("frame_", 0) != 0 || entry.path().extension() != ".png") continue;
            if (!CheckShot(entry.path())) return 1;
        }
    }

    ScratchFolder scratch;
    if (!inPlace && !scratch.Make(dataPath)) {
        std::fprintf(stderr, "vq-run: cannot prepare a scratch folder for the run\n");
        return 1;
    }
    fs::current_path(inPlace ? dataPath : scratch.path(), ec);
    if (ec) {
        std::fprintf(stderr, "vq-run: cannot enter the data folder %s\n", data.c_str());
        return 1;
    }
    // A run in the game folder deletes the stream it made, as the game's exit does, and the replay folder it
    // made for it.
    const bool removeFolder = inPlace && !fs::exists(fs::symlink_status(replayFolder, ec));
    const bool removeStream = inPlace;
    if (removeStream) vqtools::SetSignalLeftoverRunFile(stream.c_str());

    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    KitSetDrawThreads(drawThreads);
    if (KitStartup() != 0) {
        std::fprintf(stderr, "vq-run: the headless kit did not start\n");
        return 1;
    }
    vqrunner::UseDataFolder();
    if (!CheckDataLoads()) {
        KitShutdown();
        return 1;
    }
    // The game makes its menu fonts at start-up, long before a stage: captions and dialogue draw with them.
    CreateMenuFonts();
    const bool playing = !playPath.empty();
    if (playing) {
        std::string error;
        if (!vqrunner::StartReplayRun(playPath, stageGiven ? setup.stage : 0, setup.extraUnits, error)) {
            std::fprintf(stderr, "vq-run: %s\n", error.c_str());
            KitShutdown();
            return 1;
        }
    } else {
        vqrunner::StartRun(setup);
    }
    vqrunner::ScriptedInput input(std::move(entries));

    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    int ran = 0;
    int gameFrames = 0;
    int printed = 0; // the game frame of the last line
    auto printLine = [&] {
        printed = gameFrames;
        std::printf("frame %d digest %016" PRIx64 "\n", gameFrames, vqrunner::PlayedStateDigest());
        if (shotsPath.empty()) return true;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", gameFrames);
        const std::string shot = (shotsPath / name).string();
        std::vector<uint8_t> png;
        std::string error;
        if (KitTestCanvasPng(png) != 0) error = "cannot encode the shot " + shot;
        else if (vqtools::WriteFileReplacing(shot, png, error)) return true;
        std::fprintf(stderr, "vq-run: %s; the run stops here\n", error.c_str());
        return false;
    };
    // A run that ends on passes that do not step the game (paused ones, a stage's tally) ends, as its playback
    // does, on its last game frame. Such a pass leaves the game where it was but not quite as it was (the
    // pause's flags, the draws' screen points), so the game frame before it is kept first, while its line or
    // the snapshot is still due; a pass sure to step the game needs nothing kept.
    vqrunner::KeptGameFrame kept;
    int keptFrame = -1; // the game frame kept
    bool afterGameFrame = false;
    const bool keepSnapshot = !snapshotPath.empty();
    for (int f = 0; f < frames && !(playing && vqrunner::ReplayRunOver()); ++f) {
        input.ApplyForFrame(f);
        const bool linePending = printed != gameFrames;
        const bool frameDue = afterGameFrame && (linePending || keepSnapshot);
        const bool sureToStep = frameDue && vqrunner::NextPassStepsTheGame();
        if (frameDue && !sureToStep) {
            vqrunner::KeepGameFrame(kept, linePending && !shotsPath.empty());
            keptFrame = gameFrames;
        }
        bool gameFrame = false;
        const bool quit = vqrunner::RunOneFrame(gameFrame) != 0;
        ran = f + 1;
        if (frameDue && sureToStep && !gameFrame && !quit) {
            std::fprintf(stderr, "vq-run: pass %d did not step the game though nothing paused it; game frame %d "
                                 "was not kept for its line\n",
                         ran, gameFrames);
            status = 1;
            break;
        }
        afterGameFrame = gameFrame;
        if (gameFrame) ++gameFrames;
        // A run is over once the game asks whether to keep its replay: the script's input would answer.
        const bool left = !playing && vqrunner::RunHasLeftItsStages();
        const bool last = quit || left || ran == frames || (playing && vqrunner::ReplayRunOver());
        bool ok = true;
        if (gameFrame) {
            if (gameFrames % every == 0 || last) ok = printLine();
        } else if (last && printed != gameFrames && keptFrame == gameFrames) {
            vqrunner::AsKeptGameFrame(kept, [&] { ok = printLine(); });
        }
        if (!ok) {
            status = 1;
            break;
        }
        if (quit) {
            std::fprintf(stderr, "vq-run: the game closed its window at frame %d\n", ran);
            break;
        }
        if (left && ran < frames) {
            std::fprintf(stderr, "vq-run: the run left its stage at pass %d (the game asks whether to keep its "
                                 "replay); the passes after it are not run\n",
                         ran);
            break;
        }
    }
    if (keepSnapshot) {
        StateSnapshot present;
        const bool useKept = !afterGameFrame && keptFrame == gameFrames;
        if (!useKept) vqrunner::CapturePlayedState(present);
        const StateSnapshot& snapshot = useKept ? kept.state : present;
        std::string error;
        if (!vqtools::WriteFileReplacing(snapshotPath, snapshot.bytes, error)) {
            std::fprintf(stderr, "vq-run: %s\n", error.c_str());
            status = 1;
        }
    }
    if (!replayPath.empty() && status == 0 && vqrunner::InEventScene())
        std::fprintf(stderr, "vq-run: the run ends inside an event scene: its replay plays up to where the scene "
                             "began (the scene's clicks travel in the frames after it)\n");
    if (!replayPath.empty() && status == 0) {
        std::string error;
        if (!vqrunner::SaveRecordedReplay(replayPath, error)) {
            std::fprintf(stderr, "vq-run: %s: %s\n", replayPath.c_str(), error.c_str());
            status = 1;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames in %.1f ms: %.3f ms per frame (%.1f %% of the 17 ms budget)\n", ran, ms,
                ran ? ms / ran : 0.0, ran ? ms / ran / 17.0 * 100.0 : 0.0);
    KitShutdown();
    fs::current_path(dataPath, ec);
    if (removeStream) fs::remove(stream, ec);
    if (removeFolder) fs::remove(replayFolder, ec); // only when empty
    vqtools::SetSignalLeftoverRunFile(nullptr);
    return status;
}
