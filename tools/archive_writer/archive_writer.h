// Writes data archives in the format the game's reader reads: versions 0-6, files stored or packed,
// scrambled with a key string (or none). Used by vq-pack, the stand-in data generator and the tests.
#pragma once

#include "archive/archive_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ArchivePacking {
    Store, // never packed
    Pack,  // always packed (versions 2 and later)
    Auto,  // packed when that makes it smaller
};

struct ArchiveWriterOptions {
    int version = 5;
    ArchivePacking packing = ArchivePacking::Auto;
    // Null: no key string; such an archive opens under any key string the game sets.
    std::optional<std::string> keyString;
    uint32_t codePage = ArchiveCodePageShiftJis; // written by versions 4 and later
};

// Where the writer put things, for tests that edit an archive before scrambling it.
struct ArchiveWriterLayout {
    struct File {
        std::string path;
        uint64_t dataPos;    // absolute offset of its stored bytes
        uint64_t storedSize; // bytes stored (the LZ header included when packed)
        uint64_t size;       // unpacked bytes
        uint64_t entryPos;   // absolute offset of its file-table entry
        bool packed;
        bool directory;
    };
    int version = 0;
    uint64_t headerSize = 0;
    uint64_t headOffset = 0;
    uint64_t headSize = 0;
    uint64_t fileTableOffset = 0; // in the head block
    uint64_t dirTableOffset = 0;  // in the head block
    std::vector<File> files;      // in file-table order, directories included
};

class ArchiveWriter {
public:
    ArchiveWriter();

    // A path inside the archive: Shift-JIS, '\' or '/' separators; missing directories are added. A name
    // that is already there (compared as the reader compares, case-insensitively) is refused.
    bool AddFile(const std::string& path, std::vector<uint8_t> data, std::optional<ArchivePacking> packing = {},
                 uint64_t fileTime = kDefaultFileTime);
    bool AddDirectory(const std::string& path, uint64_t fileTime = kDefaultFileTime);

    // The archive's bytes. With scramble false the bytes stay plain (for tests); ScrambleArchiveImage
    // scrambles them afterwards by the layout.
    bool Build(const ArchiveWriterOptions& options, std::vector<uint8_t>* out, std::string* error = nullptr,
               ArchiveWriterLayout* layout = nullptr, bool scramble = true) const;
    // Writes the archive through a temporary file beside hostPath renamed over it. A hostPath that is there and
    // is not a plain file (a link, a device, a pipe, a folder) is refused and left as it is.
    bool WriteFile(const std::string& hostPath, const ArchiveWriterOptions& options,
                   std::string* error = nullptr) const;

    // 2009-07-01 00:00 UTC as a FILETIME: archives come out byte-identical from run to run.
    static constexpr uint64_t kDefaultFileTime = 128908800000000000ull;

private:
    struct Node {
        std::string name; // stored case
        bool directory = false;
        std::vector<uint8_t> data;
        std::optional<ArchivePacking> packing;
        uint64_t fileTime = kDefaultFileTime;
        std::vector<int> children;
    };
    int FindChild(int parent, const std::string& name) const;
    int AddPath(const std::string& path, bool directory, uint64_t fileTime);
    std::vector<Node> nodes_; // 0 is the root
};

// Packs data into the LZ form (9-byte header included). Never uses the "reuse distance" code.
std::vector<uint8_t> PackArchiveLz(const uint8_t* data, size_t size);

// Scrambles (or descrambles) a plain archive image in place by the key positions of its version.
void ScrambleArchiveImage(std::vector<uint8_t>& image, const ArchiveWriterLayout& layout,
                          const std::optional<std::string>& keyString);
