// Fuzzes the archive reader: open (streamed and from memory), list, open and read every file, seek.
//
// Each input is tried as it stands (a scrambled archive) and once more as plain bytes scrambled here by
// their offsets, so that mutations of versions below 5 reach the tables directly.
#include "archive/archive_internal.h"
#include "tests/fuzz/fuzz_scratch_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr int kMaxVisits = 64;
constexpr uint64_t kMaxReadPerFile = 1 << 20;

void ReadFile(ArchiveContext* context, const char* name)
{
    ArchivedFileState state{};
    if (OpenFileInArchive(&state, context, name, 0) != 0) return;
    static uint8_t buffer[4096];
    uint64_t total = 0;
    uint64_t n;
    while (total < kMaxReadPerFile && (n = ReadFileInArchive(&state, buffer, 1000)) > 0) total += n;
    SeekFileInArchive(&state, -7, SEEK_END);
    ReadFileInArchive(&state, buffer, sizeof buffer);
    EofFileInArchive(&state);
    SeekFileInArchive(&state, 3, SEEK_SET);
    ReadFileInArchive(&state, buffer, 5);
    TellFileInArchive(&state);
    CloseFileInArchive(&state);
}

// Lists a directory with the find operations and reads what it finds, a few levels down.
void Walk(ArchiveContext* context, const std::string& dir, int depth, int* visits)
{
    KitFindData fd;
    ArchiveFindState* find = FindFirstInArchive(context, (dir + "*").c_str(), &fd);
    if (!find) return;
    do {
        if (++*visits > kMaxVisits) break;
        if (std::strcmp(fd.name, ".") == 0 || std::strcmp(fd.name, "..") == 0) continue;
        std::string path = dir + fd.name;
        if (fd.isDirectory) {
            if (depth < 3) Walk(context, path + "\\", depth + 1, visits);
        } else {
            ReadFile(context, path.c_str());
        }
    } while (FindNextInArchiveDir(find, &fd) == 0);
    delete find;
}

void Exercise(ArchiveContext* context)
{
    int visits = 0;
    Walk(context, "", 0, &visits);
    ReadFile(context, "packed.bin");
    ReadFile(context, "dir\\..\\dir\\inner.bin");
    ArchiveNameKey key;
    ChangeArchiveDir(context, "dir\\sub\\..", 1, &key);
}

const std::string& TempPath()
{
    static const std::string path = "/tmp/vq_fuzz_archive_" + std::to_string(getpid()) + ".vud";
    return path;
}

void RunOne(const uint8_t* data, size_t size)
{
    // streamed, as the game reads
    if (FILE* f = std::fopen(TempPath().c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        ArchiveContext context{};
        if (OpenArchiveStreamed(&context, TempPath().c_str(), kDefaultArchiveKeyString) == 0) Exercise(&context);
        CloseArchiveContext(&context);
    }
    if (size == 0) return;

    // from memory, descrambled in place; closing must give the caller's bytes back
    std::vector<uint8_t> image(data, data + size);
    ArchiveContext memory{};
    if (OpenArchiveFromMemory(&memory, image.data(), image.size(), 0, 1, nullptr) == 0) Exercise(&memory);
    CloseArchiveContext(&memory);
    if (std::memcmp(image.data(), data, size) != 0) std::abort();

    // from a copy, descrambled as read
    if (OpenArchiveFromMemory(&memory, image.data(), image.size(), 1, 0, kDefaultArchiveKeyString) == 0)
        Exercise(&memory);
    CloseArchiveContext(&memory);

    // the unpacker on its own
    std::vector<uint8_t> out(std::min<size_t>(size * 64, 1 << 16));
    DecodeArchiveLz(data, size, out.data(), out.size());
}

} // namespace

// An archive's head alone runs to tens of kilobytes: inputs must be able to hold a whole one and its files.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzfolder::AddDefaultFlags(argc, argv, "262144");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOne(data, size);
    if (size > 0) {
        std::vector<uint8_t> plain(data, data + size);
        uint8_t key[ArchiveKeyLength];
        GetAlternativeArchiveKey(key);
        DescrambleArchiveBytes(plain.data(), plain.size(), 0, key);
        RunOne(plain.data(), plain.size());
    }
    std::remove(TempPath().c_str());
    return 0;
}
