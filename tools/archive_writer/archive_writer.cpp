// Lays out, packs and scrambles a data archive: [header][file data][names | file table | directory table].
#include "tools/archive_writer/archive_writer.h"

#include "kit/kit.h"
#include "tools/destination/replace_file.h"

#include <algorithm>

namespace {

// Both backslash and forward slash split a path, so "a/b" and "a\b" name the same entry.
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Components of an archive path; double-byte characters never split (a trail byte may be 0x5C).
std::vector<std::string> SplitArchivePath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t b = uint8_t(path[i]);
        // A Shift-JIS lead byte takes the next byte with it unexamined, so a trail byte equal to a
        // separator stays inside the component. A lead byte at the very end has no partner and is
        // kept as a plain byte.
        if (KitIsLeadByte(CharSetShiftJis, b) && i + 1 < path.size()) {
            current += path[i];
            current += path[++i];
        } else if (IsSeparator(char(b))) {
            // Empty components from doubled, leading or trailing separators are dropped, so
            // "\a//b\" yields just "a" and "b".
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += char(b);
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// Names match when their reader keys have the same word count and the same key bytes. A name whose
// key cannot be made matches nothing, not even itself.
bool SameName(const std::string& a, const std::string& b, int charSet)
{
    ArchiveNameKey ka, kb;
    if (MakeArchiveNameKey(a.c_str(), charSet, &ka, nullptr) != 0) return false;
    if (MakeArchiveNameKey(b.c_str(), charSet, &kb, nullptr) != 0) return false;
    return ka.words == kb.words && std::equal(ka.name, ka.name + ka.words * 4, kb.name);
}

void SetError(std::string* error, const std::string& text)
{
    // The error pointer is optional; with null the message is dropped.
    if (error) *error = text;
}

} // namespace

// Node 0 is the unnamed root directory; AddPath starts every walk there and Build starts its
// traversal there.
ArchiveWriter::ArchiveWriter()
{
    Node root;
    root.directory = true;
    nodes_.push_back(root);
}

int ArchiveWriter::FindChild(int parent, const std::string& name) const
{
    // This is a linear scan that always compares with Shift-JIS keys, whatever code page Build
    // later receives. It returns the child's index, or -1.
    for (int c : nodes_[size_t(parent)].children)
        if (SameName(nodes_[size_t(c)].name, name, CharSetShiftJis)) return c;
    return -1;
}

// The walk starts at the root, reuses existing directories and creates missing ones. It returns
// the final node, or -1 for an empty path, a bad component or a final name already present.
// Directories created before a later component fails stay in the tree.
int ArchiveWriter::AddPath(const std::string& path, bool directory, uint64_t fileTime)
{
    std::vector<std::string> parts = SplitArchivePath(path);
    if (parts.empty()) return -1;
    int node = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        // names the reader cannot hold, and "." / "..", which it reads as directory moves
        if (name.size() > size_t(ArchiveMaxComponentBytes) || name == "." || name == ".." ||
            name.find('\0') != std::string::npos)
            return -1;
        const bool last = i + 1 == parts.size();
        int child = FindChild(node, name);
        if (child >= 0) {
            // A final name that already exists is refused even when both are directories, so
            // AddDirectory on an existing directory returns false.
            if (last || !nodes_[size_t(child)].directory) return -1; // already there, or a file in the way
            node = child;
            continue;
        }
        Node n;
        n.name = name;
        // Intermediate components are always directories; only the last takes the caller's flag.
        // AddFile("a\b\c.txt") creates directories a and b and file c.txt, all with the same
        // fileTime.
        n.directory = !last || directory;
        n.fileTime = fileTime;
        nodes_.push_back(std::move(n));
        child = int(nodes_.size() - 1);
        // Children hold indices, not pointers, so growing nodes_ leaves them valid.
        nodes_[size_t(node)].children.push_back(child);
        node = child;
    }
    return node;
}

bool ArchiveWriter::AddFile(const std::string& path, std::vector<uint8_t> data, std::optional<ArchivePacking> packing,
                            uint64_t fileTime)
{
    int node = AddPath(path, false, fileTime);
    if (node < 0) return false;
    nodes_[size_t(node)].data = std::move(data);
    // A null packing makes Build fall back to options.packing.
    nodes_[size_t(node)].packing = packing;
    return true;
}

bool ArchiveWriter::AddDirectory(const std::string& path, uint64_t fileTime)
{
    return AddPath(path, true, fileTime) >= 0;
}

bool ArchiveWriter::Build(const ArchiveWriterOptions& options, std::vector<uint8_t>* out, std::string* error,
                          ArchiveWriterLayout* layoutOut, bool scramble) const
{
    const int version = options.version;
    if (version < 0 || version > ArchiveMaxVersion || !out) {
        SetError(error, "unsupported archive version");
        return false;
    }
    // Version 0 is laid out exactly as version 1, but the header still records 0.
    const int v = version == 0 ? 1 : version;
    // Version 6 and later use 64-bit fields in the header, file entries and directory entries.
    // Header sizes step at versions 4 and 6; entry sizes step at versions 2 and 6.
    const bool wide = v >= 6;
    const uint64_t headerSize = v < 4 ? ArchiveHeaderSizeV1 : v < 6 ? ArchiveHeaderSizeV4 : ArchiveHeaderSize64;
    const uint64_t entrySize = v <= 1 ? ArchiveFileEntrySizeV1 : v < 6 ? ArchiveFileEntrySizeV2 : ArchiveFileEntrySize64;
    const uint64_t dirEntrySize = wide ? ArchiveDirEntrySize64 : ArchiveDirEntrySize32;
    // Before version 4, name keys ignore the code page.
    const int charSet = v >= 4 ? CharSetFromCodePage(options.codePage) : CharSetDefault;

    // Directories breadth first; each directory's children sit together in the file table.
    std::vector<int> dirs{0};
    std::vector<uint64_t> dirOffset(nodes_.size(), 0), firstChild(nodes_.size(), 0), entryOffset(nodes_.size(), 0);
    std::vector<int> parentOf(nodes_.size(), -1), order;
    uint64_t fileTableBytes = 0;
    // dirs grows while it is read, which gives breadth-first order, and each directory's children
    // take consecutive file-table entries. For example, with root holding dir a and file x, and a
    // holding y, order is a, x, y at entries 0, E and 2E, and firstChild[a] is 2E.
    for (size_t d = 0; d < dirs.size(); ++d) {
        int dir = dirs[d];
        dirOffset[size_t(dir)] = d * dirEntrySize;
        firstChild[size_t(dir)] = fileTableBytes;
        for (int c : nodes_[size_t(dir)].children) {
            entryOffset[size_t(c)] = fileTableBytes;
            fileTableBytes += entrySize;
            parentOf[size_t(c)] = dir;
            order.push_back(c);
            if (nodes_[size_t(c)].directory) dirs.push_back(c);
        }
    }
    // A directory's table offset is its position in dirs times the entry size.
    for (size_t d = 0; d < dirs.size(); ++d) dirOffset[size_t(dirs[d])] = d * dirEntrySize;

    // Names, in file-table order.
    std::vector<uint8_t> names;
    std::vector<uint64_t> nameOffset(nodes_.size(), 0);
    for (int c : order) {
        ArchiveNameKey key;
        const std::string& name = nodes_[size_t(c)].name;
        MakeArchiveNameKey(name.c_str(), charSet, &key, nullptr);
        nameOffset[size_t(c)] = names.size();
        size_t at = names.size();
        // Each name record is a 16-bit word count, a 16-bit sum, words*4 key bytes and then the
        // stored-case name. The name sits in a zero-filled field of another words*4 bytes.
        names.resize(at + 4 + size_t(key.words) * 8, 0);
        ArchivePutU16(&names[at], key.words);
        ArchivePutU16(&names[at + 2], key.sum);
        std::copy(key.name, key.name + key.words * 4, names.begin() + long(at + 4));
        std::copy(name.begin(), name.end(), names.begin() + long(at + 4 + key.words * 4));
    }

    // File data, stored or packed.
    struct Stored {
        std::vector<uint8_t> bytes;
        bool packed = false;
        uint64_t dataOffset = 0;
    };
    std::vector<Stored> stored(nodes_.size());
    uint64_t dataBytes = 0;
    for (int c : order) {
        const Node& n = nodes_[size_t(c)];
        if (n.directory) continue;
        Stored& s = stored[size_t(c)];
        ArchivePacking mode = n.packing.value_or(options.packing);
        // Packing needs version 2 or later, a mode other than Store, and data small enough that
        // its size stays within 32 bits with room to spare.
        bool canPack = v >= 2 && mode != ArchivePacking::Store && n.data.size() <= 0xFFFFFFFFull - 64;
        if (canPack) {
            std::vector<uint8_t> packed = PackArchiveLz(n.data.data(), n.data.size());
            // Pack keeps the packed form even when it is larger; Auto keeps it only when it is
            // strictly smaller.
            if (mode == ArchivePacking::Pack || packed.size() < n.data.size()) {
                s.bytes = std::move(packed);
                s.packed = true;
            }
        }
        if (!s.packed) s.bytes = n.data;
        // Offsets are relative to dataStart; files follow one another in file-table order with no
        // gaps.
        s.dataOffset = dataBytes;
        dataBytes += s.bytes.size();
    }

    const uint64_t headSize = names.size() + fileTableBytes + dirs.size() * dirEntrySize;
    const uint64_t dataStart = headerSize;
    // The image is the header, then all file data, then the head block of names, file table and
    // directory table. Table offsets count from the head block's start. With header H and data D,
    // the head starts at H+D and the total is H+D+headSize.
    const uint64_t headOffset = dataStart + dataBytes;
    const uint64_t fileTableOffset = names.size();
    const uint64_t dirTableOffset = names.size() + fileTableBytes;
    const uint64_t total = headOffset + headSize;
    // The head block's size is always a 32-bit field; narrow versions also need the whole image to
    // fit in 32 bits.
    if (headSize > 0xFFFFFFFFull || (!wide && total > 0xFFFFFFFFull)) {
        SetError(error, "archive too large for its version");
        return false;
    }

    std::vector<uint8_t>& img = *out;
    // The image is zero-filled, so unused header bytes and name padding stay zero.
    img.assign(size_t(total), 0);
    uint8_t* h = img.data();
    ArchivePutU16(h, ArchiveMagic);
    ArchivePutU16(h + 2, uint16_t(version));
    ArchivePutU32(h + 4, uint32_t(headSize));
    if (!wide) {
        ArchivePutU32(h + 8, uint32_t(dataStart));
        ArchivePutU32(h + 12, uint32_t(headOffset));
        ArchivePutU32(h + 16, uint32_t(fileTableOffset));
        ArchivePutU32(h + 20, uint32_t(dirTableOffset));
        // Narrow headers carry the code page only from version 4; wide headers always carry it, in
        // 64 bits.
        if (v >= 4) ArchivePutU32(h + 24, options.codePage);
    } else {
        ArchivePutU64(h + 8, dataStart);
        ArchivePutU64(h + 16, headOffset);
        ArchivePutU64(h + 24, fileTableOffset);
        ArchivePutU64(h + 32, dirTableOffset);
        ArchivePutU64(h + 40, options.codePage);
    }

    ArchiveWriterLayout layout;
    layout.version = v;
    layout.headerSize = headerSize;
    layout.headOffset = headOffset;
    layout.headSize = headSize;
    layout.fileTableOffset = fileTableOffset;
    layout.dirTableOffset = dirTableOffset;

    uint8_t* head = img.data() + headOffset;
    std::copy(names.begin(), names.end(), head);
    for (int c : order) {
        const Node& n = nodes_[size_t(c)];
        const Stored& s = stored[size_t(c)];
        uint8_t* e = head + fileTableOffset + entryOffset[size_t(c)];
        const uint64_t attributes = n.directory ? ArchiveDirAttribute : ArchiveFileAttribute;
        // For a directory, the data-offset field holds its directory-table offset instead of a
        // file-data offset.
        const uint64_t dataOffset = n.directory ? dirOffset[size_t(c)] : s.dataOffset;
        const uint64_t size = n.directory ? 0 : n.data.size();
        if (!wide) {
            ArchivePutU32(e, uint32_t(nameOffset[size_t(c)]));
            ArchivePutU32(e + 4, uint32_t(attributes));
            // The same fileTime goes into all three time fields.
            for (int t = 0; t < 3; ++t) ArchivePutU64(e + 8 + 8 * t, n.fileTime);
            ArchivePutU32(e + 32, uint32_t(dataOffset));
            ArchivePutU32(e + 36, uint32_t(size));
            // This field holds the stored size when packed and the ArchiveStoredSize marker
            // otherwise. Version 1 entries end before it.
            if (v >= 2) ArchivePutU32(e + 40, s.packed ? uint32_t(s.bytes.size()) : ArchiveStoredSize);
        } else {
            ArchivePutU64(e, nameOffset[size_t(c)]);
            ArchivePutU64(e + 8, attributes);
            for (int t = 0; t < 3; ++t) ArchivePutU64(e + 16 + 8 * t, n.fileTime);
            ArchivePutU64(e + 40, dataOffset);
            ArchivePutU64(e + 48, size);
            ArchivePutU64(e + 56, s.packed ? uint64_t(s.bytes.size()) : ArchiveStoredSize64);
        }
        if (!n.directory) std::copy(s.bytes.begin(), s.bytes.end(), img.begin() + long(dataStart + s.dataOffset));

        // the node's full path, for the layout
        std::string path = n.name;
        // The walk climbs parents up to but excluding the root, joining names with a backslash, so
        // y under a becomes "a\y".
        for (int p = parentOf[size_t(c)]; p > 0; p = parentOf[size_t(p)]) path = nodes_[size_t(p)].name + "\\" + path;
        layout.files.push_back({path, n.directory ? 0 : dataStart + s.dataOffset, s.bytes.size(), size,
                                headOffset + fileTableOffset + entryOffset[size_t(c)], s.packed, n.directory});
    }
    for (int dir : dirs) {
        uint8_t* d = head + dirTableOffset + dirOffset[size_t(dir)];
        const bool root = dir == 0;
        // The root has neither a file-table entry nor a parent, so both fields get
        // ArchiveNoEntry64, truncated to 32 bits in narrow entries.
        const uint64_t own = root ? ArchiveNoEntry64 : entryOffset[size_t(dir)];
        const uint64_t parent = root ? ArchiveNoEntry64 : dirOffset[size_t(parentOf[size_t(dir)])];
        const uint64_t count = nodes_[size_t(dir)].children.size();
        // A directory's children are found as count entries starting at this file-table offset,
        // which works because the breadth-first pass kept them contiguous.
        const uint64_t first = firstChild[size_t(dir)];
        if (!wide) {
            ArchivePutU32(d, uint32_t(own));
            ArchivePutU32(d + 4, uint32_t(parent));
            ArchivePutU32(d + 8, uint32_t(count));
            ArchivePutU32(d + 12, uint32_t(first));
        } else {
            ArchivePutU64(d, own);
            ArchivePutU64(d + 8, parent);
            ArchivePutU64(d + 16, count);
            ArchivePutU64(d + 24, first);
        }
    }

    // Scrambling runs over the finished plain image. The layout is moved out only afterwards
    // because the scrambler reads it.
    if (scramble) ScrambleArchiveImage(img, layout, options.keyString);
    if (layoutOut) *layoutOut = std::move(layout);
    return true;
}

bool ArchiveWriter::WriteFile(const std::string& hostPath, const ArchiveWriterOptions& options,
                              std::string* error) const
{
    // The destination is checked before anything is built, so a refused path costs no build.
    std::string why = vqtools::DestinationRefusal(hostPath);
    if (!why.empty()) {
        SetError(error, why);
        return false;
    }
    std::vector<uint8_t> bytes;
    // Build has already set the error, and it scrambles by default here.
    if (!Build(options, &bytes, error)) return false;
    if (!vqtools::WriteFileReplacing(hostPath, bytes, why)) {
        SetError(error, why);
        return false;
    }
    return true;
}

void ScrambleArchiveImage(std::vector<uint8_t>& image, const ArchiveWriterLayout& layout,
                          const std::optional<std::string>& keyString)
{
    uint8_t key[ArchiveKeyLength];
    // With no key string, ExpandArchiveKey gets null.
    ExpandArchiveKey(keyString ? keyString->c_str() : nullptr, key);
    const uint64_t size = image.size();
    auto apply = [&](uint64_t offset, uint64_t length, uint64_t position) {
        // Testing offset first and then comparing length with size minus offset means the sum can
        // never wrap. Spans out of range are skipped without error.
        if (offset > size || length > size - offset) return; // an edited layout may point anywhere
        DescrambleArchiveBytes(image.data() + offset, length, position, key);
    };
    // layout.version holds the layout version, so version 0 images take this path too.
    if (layout.version < 5) {
        apply(0, size, 0); // every byte by its offset
        return;
    }
    // From version 5, the header and the head block each start at key position 0, and each file's
    // stored bytes start at a position equal to its unpacked size.
    apply(0, layout.headerSize, 0);
    apply(layout.headOffset, layout.headSize, 0);
    for (const ArchiveWriterLayout::File& f : layout.files)
        if (!f.directory) apply(f.dataPos, f.storedSize, f.size);
}
