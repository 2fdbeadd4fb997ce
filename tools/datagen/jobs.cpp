// The asset list and the worker threads that make it.
#include "services/asset_layouts.h"
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace datagen {

// Images in table order come first, then sounds and models, then the font, text and demo replay;
// this order fixes the order of the generated files.
std::vector<AssetJob> ListAssetJobs(const Options& options)
{
    std::vector<AssetJob> jobs;
    // Images: one job per image of the layout table (a second cut of the same file adds nothing).
    for (int i = 0; i < kAssetImageLayoutCount; ++i) {
        const AssetImageLayout& layout = kAssetImageLayouts[i];
        // A layout is kept only when looking up its own path with 0 yields it, so a path listed
        // twice gets one job.
        if (FindAssetImageLayout(layout.path, 0) != &layout) continue;
        // The job holds a reference into kAssetImageLayouts, not a copy of the layout.
        jobs.push_back({layout.path, "image",
                        [&layout](Bytes& out, std::string& error) { return MakeImage(layout, out, error); }});
    }
    AddSoundJobs(jobs);
    AddModelJobs(jobs);

    // The caption font: any Japanese TrueType face serves, the kit registers it under the name asked for.
    const std::string font = options.fontPath;
    // The font path is captured by value, so the job does not depend on `options` after this
    // returns.
    jobs.push_back({"PA090\\cinecaption2.28.ttf", "font", [font](Bytes& out, std::string& error) {
                        std::error_code ec;
                        // The error-code overload makes a missing file a failure instead of an
                        // exception.
                        const auto size = std::filesystem::file_size(font, ec);
                        FILE* f = ec ? nullptr : std::fopen(font.c_str(), "rb");
                        if (!f) {
                            error = "cannot read font " + font;
                            return false;
                        }
                        out.resize(size_t(size));
                        const size_t got = std::fread(out.data(), 1, out.size(), f);
                        std::fclose(f);
                        // A count below the size catches a file that shrank; under 12 bytes there
                        // is no room for a TrueType offset table.
                        if (got != out.size() || out.size() < 12) {
                            error = "short font file " + font;
                            return false;
                        }
                        return true;
                    }});
    jobs.push_back({"UDT\\おまけ.txt", "text", [](Bytes& out, std::string& error) {
                        const std::string text = "おまけテキスト\r\n"
                                                 "velquorine の代用データです。\r\n"
                                                 "本物のデータを持っていれば、RES.vud などを置き換えてください。\r\n"
                                                 "This is the stand-in data set of velquorine.\r\n";
                        std::string sjis;
                        // Fails when any character lacks a Shift-JIS form; the lines end in CRLF.
                        if (!Utf8ToShiftJis(text, sjis)) {
                            error = "bonus text has no Shift-JIS form";
                            return false;
                        }
                        out.assign(sjis.begin(), sjis.end());
                        return true;
                    }});
    // The title's demo: a run of stage 2 recorded by the game itself from a scripted input
    // (tools/datagen/demo_input.txt; the target demo-replay records it again).
    jobs.push_back({"RES\\demo.rpl", "data", [](Bytes& out, std::string& error) {
                        const std::string path = VQ_DEMO_REPLAY_FILE;
                        FILE* f = std::fopen(path.c_str(), "rb");
                        if (!f) {
                            error = "cannot read the demo replay " + path;
                            return false;
                        }
                        out.clear();
                        uint8_t chunk[65536];
                        size_t got = 0;
                        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
                        // A read error and end of file both end the loop; ferror tells them apart.
                        const bool failed = std::ferror(f) != 0;
                        std::fclose(f);
                        // the magic the game checks before anything else
                        if (failed || out.size() < 300 || out[0] != 0xa9 || out[1] != 0x04) {
                            error = "the demo replay " + path + " is not a replay file";
                            return false;
                        }
                        return true;
                    }});
    return jobs;
}

// Workers take job indices from one atomic counter and each writes only its own slots of `files`,
// `errors` and `ok`, so no lock is needed.
bool RunAssetJobs(const std::vector<AssetJob>& jobs, int threads, std::vector<GeneratedFile>& files, std::string& error)
{
    files.assign(jobs.size(), GeneratedFile{});
    std::vector<std::string> errors(jobs.size());
    // char rather than bool: std::vector<bool> packs bits, so threads writing neighbouring entries
    // would race.
    std::vector<char> ok(jobs.size(), 0);
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (;;) {
            // fetch_add hands each index out exactly once; a worker returns once the list is used
            // up.
            const size_t i = next.fetch_add(1);
            if (i >= jobs.size()) return;
            files[i].path = jobs[i].path;
            const auto start = std::chrono::steady_clock::now();
            ok[i] = jobs[i].make(files[i].bytes, errors[i]) ? 1 : 0;
            files[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A job that reports success but makes no bytes still counts as failed.
            if (ok[i] && files[i].bytes.empty()) {
                ok[i] = 0;
                errors[i] = "made no bytes";
            }
        }
    };
    // Kept within 1..16, so the 64 that main accepts becomes 16.
    threads = std::clamp(threads, 1, 16);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    // The calling thread works too, so threads=1 starts no extra thread.
    worker();
    // All workers are joined before any result is read.
    for (std::thread& t : pool) t.join();
    // The first failure in list order, so the message does not depend on thread timing.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!ok[i]) {
            error = jobs[i].path + ": " + (errors[i].empty() ? std::string("failed") : errors[i]);
            return false;
        }
    }
    return true;
}

// Walks the tree and returns the first ipag.ttf in directory order; any iteration error, including
// a missing /usr/share/fonts, ends the walk, leaving "" when nothing was found.
std::string FindDefaultFont()
{
    const std::filesystem::path root("/usr/share/fonts");
    std::error_code ec;
    std::string found;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == "ipag.ttf") {
            found = it->path().string();
            break;
        }
    }
    return found;
}

} // namespace datagen
