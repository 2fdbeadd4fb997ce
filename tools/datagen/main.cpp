// vq-datagen: builds the stand-in data set the game and the tests run on.
//
//   vq-datagen --out DIR [--staging DIR] [--font FILE] [--jobs N] [--folders] [--timings]
//              [--only PREFIX]... [--break PATH] [--contact DIR] [--labels]
//
// Writes DIR/RES.vud, DIR/UDT.vud and DIR/PA090.vud (with --folders: UDT and PA090 as plain folders) and
// the empty folders the game expects beside them. With --staging every file is also written as a plain file
// into a folder of the generator's own there. --only makes just the assets whose path starts with PREFIX
// (e.g. "UDT\"); --break makes the named asset fail, for tests of the failure path. Fails, naming the asset,
// without touching DIR when anything cannot be made. --contact writes one overview PNG per folder of the set
// into DIR; --labels draws the labelled variant (pivots, cell borders, names and grids) for debugging the art
// and its cuts. --help says what each option does.
#include "tools/datagen/datagen.h"
#include "tools/datagen/raster.h"
#include "tools/destination/destination.h"
#include "tools/destination/replace_file.h"
#include "tools/destination/signal_cleanup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "vq-datagen: %s\n", message.c_str());
    return 1;
}

constexpr const char kUsage[] =
    "usage: vq-datagen --out DIR [--staging DIR] [--font FILE] [--jobs N] [--folders] [--timings]\n"
    "                  [--only PREFIX]... [--break PATH] [--contact DIR] [--labels]\n";

// A wrong command line: the usage and what is wrong with it on the error stream, status 2.
int Usage(const std::string& why)
{
    std::fprintf(stderr, "%svq-datagen: %s\nvq-datagen --help tells what each option does.\n", kUsage, why.c_str());
    return 2;
}

constexpr int kMaxJobs = 64;

// A thread count as the whole of the text, 1..kMaxJobs.
bool ReadJobs(const std::string& text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < 1 || value > kMaxJobs) return false;
    out = int(value);
    return true;
}

void Help()
{
    std::printf(
        "%s\n"
        "Makes the stand-in data set: every picture, sound, model and text the game loads, drawn and\n"
        "synthesised. Writes DIR/RES.vud, DIR/UDT.vud and DIR/PA090.vud and the folders the game writes into\n"
        "beside them (Replay, TD/porigon). When an asset cannot be made it names it and fails before DIR is\n"
        "touched; the same options always give the same bytes.\n"
        "\n"
        "Before any asset is made, every place the run will write is looked at, the path itself and not what a\n"
        "link there points to: DIR and the --contact folder must be folders it can write into (or absent, under\n"
        "one), each archive and overview picture the run writes absent or a plain file, and a folder it puts in\n"
        "place (--staging, --folders) absent or a folder holding nothing but files of the set, as an earlier run\n"
        "left it. Anything else there (a link, a device, a pipe, a file or folder of your own in a folder it puts\n"
        "in place) is named and left as it is, and the run fails. Each file is written under a temporary name of\n"
        "its own and renamed into place; each folder is made beside its place and swapped in, the old one moved\n"
        "aside under a name of the run's own and then removed. A run that fails or is interrupted removes what it\n"
        "had begun.\n"
        "\n"
        "  --out DIR         where the archives go (required)\n"
        "  --staging DIR     also write every file as a plain file, under its path in the set, into a new\n"
        "                    folder DIR that replaces the one an earlier run made there\n"
        "  --font FILE       the TrueType font the labels are drawn with and the game's font is copied from\n"
        "                    (default: ipag.ttf, looked for under /usr/share/fonts)\n"
        "  --jobs N          make the assets on N threads, 1..64 (default: the processor's threads, at most 4)\n"
        "  --folders         write UDT and PA090 as plain folders instead of archives (RES stays an archive)\n"
        "  --only PREFIX     make only the assets whose path starts with PREFIX, such as \"UDT\\\"; may be\n"
        "                    given more than once; an archive it makes nothing for is left as it is\n"
        "  --break PATH      make the asset of that path fail, to try the failure path\n"
        "  --contact DIR     write one overview picture (PNG) per folder of the set into DIR\n"
        "  --labels          draw the labelled variant (pivots, cell borders, names and grids), for checking\n"
        "                    the art and its cuts\n"
        "  --timings         print the slowest assets' times and the time spent writing\n"
        "  -h, --help        print this help and exit\n"
        "\n"
        "Exit status: 0 the set is written; 1 an asset could not be made, a place to write is refused or a\n"
        "file not written; 2 a wrong command line.\n",
        kUsage);
}

// Why files cannot be made in the folder, or "": it, or the nearest folder above it that is there (the run
// makes the rest), must be a folder the user may write into. The path itself must be a folder, not a link to
// one: a dangling link would be found only when the run writes.
std::string FolderToWriteIntoProblem(const std::string& dir)
{
    std::string self = dir;
    while (self.size() > 1 && self.back() == '/') self.pop_back();
    struct stat st;
    if (::lstat(self.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        const std::string what = S_ISREG(st.st_mode) ? std::string("a plain file") : DestinationProblem(self);
        return dir + " is " + what + ", not a folder: it is left as it is";
    }
    fs::path at = dir;
    std::string why;
    for (;;) {
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) why = at.string() + " is not a folder";
            else if (::access(at.c_str(), W_OK | X_OK) != 0) why = at.string() + ": " + std::strerror(errno);
            break;
        }
        if ((errno != ENOENT && errno != ENOTDIR) || at == ".") {
            why = at.string() + ": " + std::strerror(errno);
            break;
        }
        at = at.has_relative_path() && at.has_parent_path() ? at.parent_path() : fs::path(".");
    }
    return why.empty() ? why : "cannot write into " + dir + ": " + why;
}

// A folder the run makes beside its path and swaps in: what is there must be a folder holding only what the
// generator wrote, which the swap removes.
std::string FolderDestinationProblem(const std::string& dir, const std::vector<std::string>& setPaths,
                                     const std::string& root)
{
    if (std::string why = FolderToWriteIntoProblem(dir); !why.empty()) return why;
    return datagen::FolderOfOthersProblem(dir, setPaths, root);
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir, stagingDir, contactDir;
    datagen::Options options;
    options.jobs = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    bool folders = false, timings = false;
    std::vector<std::string> only;
    std::string broken;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* text = nullptr;
        std::string jobs, prefix;
        if (arg == "--out") text = &outDir;
        else if (arg == "--staging") text = &stagingDir;
        else if (arg == "--font") text = &options.fontPath;
        else if (arg == "--jobs") text = &jobs;
        else if (arg == "--only") text = &prefix;
        else if (arg == "--break") text = &broken;
        else if (arg == "--contact") text = &contactDir;
        if (text) {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            // An empty name would quietly stand for no file, or for every asset.
            if (!argv[i + 1][0]) return Usage(arg + " needs a value, not an empty one");
            *text = argv[++i];
            if (text == &jobs && !ReadJobs(jobs, options.jobs))
                return Usage("--jobs takes a number of threads, 1.." + std::to_string(kMaxJobs) + ", not \"" +
                             jobs + "\"");
            if (text == &prefix) only.push_back(prefix);
            if (text == &contactDir) datagen::KeepThumbnails(true);
            continue;
        }
        if (arg == "--timings") {
            timings = true;
            continue;
        }
        if (arg == "--labels") {
            datagen::SetLabelledArt(true);
            continue;
        }
        if (arg == "--folders") {
            folders = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            Help();
            return 0;
        }
        return Usage("no option " + arg);
    }
    if (outDir.empty()) return Usage("--out DIR is required");
    if (options.fontPath.empty()) options.fontPath = datagen::FindDefaultFont();
    if (options.fontPath.empty())
        return Fail("no Japanese TrueType font (ipag.ttf) under /usr/share/fonts: install fonts-ipafont-gothic "
                    "(scripts/install-deps.sh) or pass --font");
    datagen::SetFontFile(options.fontPath);
    if (const std::string why = datagen::FontError(); !why.empty()) return Fail(why);

    std::vector<datagen::GeneratedFile> files;
    std::string error;
    std::vector<datagen::AssetJob> jobs = datagen::ListAssetJobs(options);
    // What the generator's folders may hold, whatever part of the set this run makes.
    std::vector<std::string> setPaths;
    for (const datagen::AssetJob& job : jobs) setPaths.push_back(job.path);
    if (!only.empty()) {
        std::erase_if(jobs, [&](const datagen::AssetJob& job) {
            return std::none_of(only.begin(), only.end(),
                                [&](const std::string& prefix) { return job.path.rfind(prefix, 0) == 0; });
        });
    }
    if (jobs.empty()) return Fail("no asset path starts with the --only prefixes");
    bool brokeOne = false;
    for (datagen::AssetJob& job : jobs) {
        if (job.path == broken) {
            brokeOne = true;
            job.make = [](datagen::Bytes&, std::string& why) {
                why = "broken on request (--break)";
                return false;
            };
        }
    }
    if (!broken.empty() && !brokeOne) return Fail("no asset " + broken + " to break");

    // The roots this run writes: a partial run (--only) leaves those it makes nothing for alone.
    std::vector<std::string> roots;
    for (const char* root : {"RES", "UDT", "PA090"}) {
        const std::string prefix = std::string(root) + "\\";
        if (only.empty() || std::any_of(jobs.begin(), jobs.end(), [&](const datagen::AssetJob& job) {
                return job.path.rfind(prefix, 0) == 0;
            }))
            roots.push_back(root);
    }
    const auto asFolder = [&](const std::string& root) { return folders && root != "RES"; };
    // Everything the run will write is asked about before any asset is made.
    if (const std::string why = FolderToWriteIntoProblem(outDir); !why.empty()) return Fail(why);
    for (const std::string& root : roots) {
        // A root written as a folder removes the archive of its name: that is asked about too.
        const std::string archive = (fs::path(outDir) / (root + ".vud")).string();
        if (const std::string why = vqtools::DestinationRefusal(archive); !why.empty()) return Fail(why);
        if (asFolder(root)) {
            if (const std::string why = FolderDestinationProblem((fs::path(outDir) / root).string(), setPaths, root);
                !why.empty())
                return Fail(why);
        }
    }
    if (!stagingDir.empty()) {
        if (const std::string why = FolderDestinationProblem(stagingDir, setPaths, std::string()); !why.empty())
            return Fail(why);
    }
    if (!contactDir.empty()) {
        if (const std::string why = FolderToWriteIntoProblem(contactDir); !why.empty()) return Fail(why);
        for (const datagen::AssetJob& job : jobs) {
            if (job.kind != "image") continue;
            const std::string sheet = (fs::path(contactDir) / datagen::ContactSheetOf(job.path)).string();
            if (const std::string why = vqtools::DestinationRefusal(sheet); !why.empty()) return Fail(why);
        }
    }
    vqtools::RemoveLeftoversOnSignal();

    if (!datagen::RunAssetJobs(jobs, options.jobs, files, error)) return Fail(error);

    if (timings) {
        std::vector<const datagen::GeneratedFile*> slow;
        for (const auto& f : files) slow.push_back(&f);
        std::sort(slow.begin(), slow.end(), [](auto* x, auto* y) { return x->seconds > y->seconds; });
        for (size_t i = 0; i < slow.size() && i < 15; ++i)
            std::fprintf(stderr, "%8.3f s  %s\n", slow[i]->seconds, slow[i]->path.c_str());
    }
    const auto packStart = std::chrono::steady_clock::now();
    if (!stagingDir.empty() && !datagen::WriteFolder(stagingDir, files, setPaths, std::string(), error))
        return Fail(error);

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) return Fail("cannot create " + outDir + ": " + ec.message());
    for (const std::string& root : roots) {
        const fs::path archive = fs::path(outDir) / (root + ".vud");
        if (asFolder(root)) {
            if (!datagen::WriteFolder((fs::path(outDir) / root).string(), files, setPaths, root, error))
                return Fail(error);
            // An archive of the same name would be found first.
            fs::remove(archive, ec);
        } else if (!datagen::WriteArchive(archive.string(), files, root, error)) {
            return Fail(error);
        }
    }
    // Folders the game writes into: saved replays, and the shield renderer's copies of its model files.
    for (const char* dir : {"Replay", "TD/porigon"}) fs::create_directories(fs::path(outDir) / dir, ec);
    if (!contactDir.empty() && !datagen::WriteContactSheets(contactDir, error)) return Fail(error);
    if (timings)
        std::fprintf(stderr, "%8.3f s  writing\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - packStart).count());
    std::printf("vq-datagen: %zu files written to %s\n", files.size(), outDir.c_str());
    return 0;
}
