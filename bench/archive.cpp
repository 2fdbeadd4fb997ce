// Archive reading: unpacking a packed 20 MB archive against zlib's inflate of the same data (level 6), and
// opening an archive of 600 entries and looking every one up.
#include "archive/archive_internal.h"
#include "tools/archive_writer/archive_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Twenty files of one MiB each (1 << 20 = 1,048,576 bytes), 20,971,520 bytes in all, shared by the
// archive and the zlib side.
constexpr int kFiles = 20;
constexpr size_t kFileSize = 1 << 20; // 20 x 1 MB

// Game-like data: runs of repeated structure (image rows, tables) mixed with noise (compressed audio).
std::vector<uint8_t> AssetLikeData(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out;
    out.reserve(size);
    // An xorshift state that reaches zero stays zero, so the seed is mixed and offset by one;
    // seeds here run 1 to 20, one per file.
    uint32_t s = seed * 2654435761u + 1;
    auto next = [&]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    while (out.size() < size) {
        uint32_t r = next();
        // Low three bits below 3 is a 3-in-8 chance of a back-copy, taken only once 64 bytes
        // exist, so the copy always has history to draw on.
        if ((r & 7) < 3 && out.size() > 64) {
            // Distance is 1 to min(size, 32768), within deflate's 32 KB window, and length is 4 to
            // 27. A distance below the length repeats a short pattern: distance 1 with length 10
            // repeats the last byte ten times.
            size_t distance = 1 + (next() % std::min<size_t>(out.size(), 32768));
            size_t length = 4 + (next() % 24);
            size_t from = out.size() - distance;
            // The reserve above means push_back never reallocates here, because out never grows
            // past size while out[from + k] is read.
            for (size_t k = 0; k < length && out.size() < size; ++k) out.push_back(out[from + k]);
        } else {
            // A literal byte from bits 11 to 18 of r stands in for the noisy part.
            out.push_back(uint8_t(r >> 11));
        }
    }
    return out;
}

struct Fixture {
    std::string path;
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::vector<uint8_t>> zlibFiles;
    // The whole archive file's size, headers included, not only the packed entries.
    uint64_t packedBytes = 0;
    uint64_t zlibBytes = 0;
};

std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

const Fixture& Data()
{
    // Built once on the first call, so every benchmark reads the same archive and zlib buffers and
    // only the first run pays for building them.
    static Fixture f = [] {
        Fixture x;
        x.path = TempFile("vq_bench_archive_20mb.vud");
        ArchiveWriter writer;
        for (int i = 0; i < kFiles; ++i) {
            x.files.push_back(AssetLikeData(kFileSize, uint32_t(i + 1)));
            writer.AddFile("gra\\file" + std::to_string(i) + ".bin", x.files.back(), ArchivePacking::Pack);
            // compressBound gives the worst-case output size; compress2 then sets n to the bytes
            // actually written, and z is trimmed to that.
            uLongf n = compressBound(uLong(kFileSize));
            std::vector<uint8_t> z(n);
            compress2(z.data(), &n, x.files.back().data(), uLong(kFileSize), 6);
            z.resize(n);
            x.zlibBytes += n;
            x.zlibFiles.push_back(std::move(z));
        }
        ArchiveWriterOptions options;
        options.keyString = std::string(kDefaultArchiveKeyString);
        writer.WriteFile(x.path, options);
        x.packedBytes = std::filesystem::file_size(x.path);
        return x;
    }();
    return f;
}

void UnpackAll(ArchiveContext* context)
{
    for (int i = 0; i < kFiles; ++i) {
        ArchivedFileState state{};
        // The name must match the one given to AddFile, backslash included.
        OpenFileInArchive(&state, context, ("gra\\file" + std::to_string(i) + ".bin").c_str(), 0);
        benchmark::DoNotOptimize(state.unpacked);
        CloseFileInArchive(&state);
    }
}

void InflateAll(std::vector<uint8_t>& out)
{
    const Fixture& f = Data();
    for (const auto& z : f.zlibFiles) {
        // n goes back to the buffer's full size each time because uncompress overwrites it with
        // the length produced.
        uLongf n = uLongf(out.size());
        uncompress(out.data(), &n, z.data(), uLong(z.size()));
        benchmark::DoNotOptimize(out.data());
    }
}

// Read, descramble and unpack every file of the archive (the file cache is warm).
void BM_ArchiveUnpack20MB(benchmark::State& state)
{
    const Fixture& f = Data();
    ArchiveContext context{};
    // A nonzero result means the archive could not be opened.
    if (OpenArchiveStreamed(&context, f.path.c_str(), kDefaultArchiveKeyString) != 0) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    // The archive is opened once outside the timed loop, so only lookup, read and unpacking are
    // timed.
    for (auto _ : state) UnpackAll(&context);
    CloseArchiveContext(&context);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
    // Packed size over raw size: a 12,582,912-byte archive gives 12,582,912 / 20,971,520 = 60
    // percent.
    state.counters["packed_percent"] = 100.0 * double(f.packedBytes) / double(kFiles * kFileSize);
}
BENCHMARK(BM_ArchiveUnpack20MB)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate20MB(benchmark::State& state)
{
    const Fixture& f = Data();
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state) InflateAll(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
    state.counters["packed_percent"] = 100.0 * double(f.zlibBytes) / double(kFiles * kFileSize);
}
BENCHMARK(BM_ZlibInflate20MB)->Unit(benchmark::kMillisecond);

// Both in one run, as a ratio: above 1 the archive unpacks faster than zlib inflates.
void BM_ArchiveVsZlibRatio(benchmark::State& state)
{
    const Fixture& f = Data();
    ArchiveContext context{};
    if (OpenArchiveStreamed(&context, f.path.c_str(), kDefaultArchiveKeyString) != 0) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    std::vector<uint8_t> out(kFileSize);
    double archiveSeconds = 0, zlibSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        UnpackAll(&context);
        auto t1 = std::chrono::steady_clock::now();
        InflateAll(out);
        auto t2 = std::chrono::steady_clock::now();
        // Each side's time is summed over all iterations, so the rates below are averages over the
        // whole run.
        archiveSeconds += std::chrono::duration<double>(t1 - t0).count();
        zlibSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    CloseArchiveContext(&context);
    // Decimal megabytes: 20 x 1,048,576 / 1e6 = 20.97 per iteration.
    const double mb = double(kFiles * kFileSize) / 1e6 * double(state.iterations());
    state.counters["archive_MBps"] = mb / archiveSeconds;
    state.counters["zlib_MBps"] = mb / zlibSeconds;
    // Example: zlib taking 0.10 s and the archive 0.05 s gives 2.
    state.counters["archive_over_zlib"] = zlibSeconds / archiveSeconds;
}
BENCHMARK(BM_ArchiveVsZlibRatio)->Unit(benchmark::kMillisecond);

// Open an archive of 600 entries (20 folders of 30) and look every one up, as a start-up would.
void BM_OpenAndLookUp600(benchmark::State& state)
{
    // The 600-entry archive of 64-byte stored entries is written once and reused by every run.
    static const std::string path = [] {
        std::string p = TempFile("vq_bench_archive_600.vud");
        ArchiveWriter writer;
        for (int d = 0; d < 20; ++d)
            for (int i = 0; i < 30; ++i)
                writer.AddFile("dir" + std::to_string(d) + "\\entry_" + std::to_string(i) + ".png",
                               std::vector<uint8_t>(64, uint8_t(i)), ArchivePacking::Store);
        ArchiveWriterOptions options;
        options.keyString = std::string(kDefaultArchiveKeyString);
        writer.WriteFile(p, options);
        return p;
    }();
    // The names differ in case from the ones written, so found_per_run shows how many lookups
    // matched regardless of case; 600 means all did.
    std::vector<std::string> names;
    for (int d = 0; d < 20; ++d)
        for (int i = 0; i < 30; ++i) names.push_back("DIR" + std::to_string(d) + "\\Entry_" + std::to_string(i) + ".PNG");
    int64_t found = 0;
    for (auto _ : state) {
        ArchiveContext context{};
        // Opening is inside the loop, so each iteration times the open, all 600 lookups and the
        // close.
        OpenArchiveStreamed(&context, path.c_str(), kDefaultArchiveKeyString);
        for (const std::string& n : names) {
            ArchiveFileEntry e;
            // A zero result counts as found.
            found += FindArchiveFileEntry(&context, n.c_str(), &e) == 0;
        }
        CloseArchiveContext(&context);
    }
    state.counters["found_per_run"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_OpenAndLookUp600)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
