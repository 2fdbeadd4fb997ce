// The data archive's byte layout and scrambling: the values the reader and the archive writer share.
//
// Layout (all numbers little-endian): [header][file data][head block = name table | file table | dir table].
// Every stored byte is the plain byte XOR key[P mod 12], with the key position P given by the version:
// header bytes use their file offset; the head block its file offset (below 5) or its index in the block
// (5 and 6); file data its file offset (below 5) or the entry's unpacked size + its index in the stored bytes.
#pragma once

#include <cstdint>

// ---- header ----------------------------------------------------------------------------------------------

constexpr uint16_t ArchiveMagic = 0x5844; // "DX"
constexpr int ArchiveMaxVersion = 6;
constexpr int ArchiveHeaderSizeV1 = 24;   // versions 0-3
constexpr int ArchiveHeaderSizeV4 = 28;   // versions 4 and 5: + u32 code page
constexpr int ArchiveHeaderSize64 = 48;   // version 6: u64 offsets and code page

// ---- tables ----------------------------------------------------------------------------------------------

constexpr uint32_t ArchiveDirAttribute = 0x10;
constexpr uint32_t ArchiveFileAttribute = 0x20; // what the writer gives plain files; the reader ignores it
constexpr int ArchiveFileEntrySizeV1 = 40;      // versions 0 and 1: no packed size
constexpr int ArchiveFileEntrySizeV2 = 44;      // versions 2-5
constexpr int ArchiveFileEntrySize64 = 64;      // version 6
constexpr int ArchiveDirEntrySize32 = 16;
constexpr int ArchiveDirEntrySize64 = 32;
// Packed size of a file stored without packing (all ones in the field's width).
constexpr uint32_t ArchiveStoredSize = 0xFFFFFFFFu;
constexpr uint64_t ArchiveStoredSize64 = ~uint64_t(0);
// Parent of the root and the root's own entry (all ones in the field's width).
constexpr uint32_t ArchiveNoEntry = 0xFFFFFFFFu;
constexpr uint64_t ArchiveNoEntry64 = ~uint64_t(0);

// Name entry: u16 L, u16 byte sum of the uppercased name, 4L bytes uppercased, 4L bytes stored case.
constexpr int ArchiveNameEntryFixedSize = 4;
// Longest path component a name key holds; longer components are never found.
constexpr int ArchiveMaxComponentBytes = 255;

// One path component in the form names are looked up and stored: single-byte a-z uppercased (a lead byte
// and its trail byte copied unchanged), zero-padded to 4L bytes with L = (length + 4) / 4, and the byte sum
// of the uppercased bytes.
struct ArchiveNameKey {
    uint8_t name[ArchiveMaxComponentBytes + 5];
    uint16_t words; // L
    uint16_t sum;
};
// The component ends at NUL, '\' or '/' (a trail byte 0x5C does not end it). byteLength gets its length in
// the path. 0, or -1 for a component longer than ArchiveMaxComponentBytes.
int MakeArchiveNameKey(const char* component, int charSet, ArchiveNameKey* key, int* byteLength);

// ---- packed data -----------------------------------------------------------------------------------------

// u32 unpacked size, u32 packed size (this header included), u8 escape code, then the codes.
constexpr int ArchiveLzHeaderSize = 9;
constexpr int ArchiveLzMinMatch = 4;
constexpr int ArchiveLzMaxMatch = 8195;          // ((31 | 255 << 5) + 4)
constexpr uint32_t ArchiveLzMaxDistance = 1u << 24; // three distance bytes

// ---- character sets --------------------------------------------------------------------------------------

enum CharSetIndex : int {
    CharSetDefault = 0,
    CharSetShiftJis = 1,
    CharSetKorean = 2,
    CharSetBig5 = 3,
    CharSetGb = 4,
};
constexpr uint32_t ArchiveCodePageShiftJis = 932;
int CharSetFromCodePage(uint64_t codePage);

// ---- key -------------------------------------------------------------------------------------------------

constexpr int ArchiveKeyLength = 12;
// Key bytes of a null key string before the per-position transform.
constexpr uint8_t ArchiveKeyFiller = 0xAA;

// The 12-byte key of a key string; null or "" gives the filler key, which is also the alternative key an
// archive written without a key string opens with under any set key.
void ExpandArchiveKey(const char* keyString, uint8_t key[ArchiveKeyLength]);
void GetAlternativeArchiveKey(uint8_t key[ArchiveKeyLength]);
// XORs length bytes in place with the key, the first byte at key position P. Scrambling is the same call.
void DescrambleArchiveBytes(void* buffer, uint64_t length, uint64_t position, const uint8_t key[ArchiveKeyLength]);

// ---- little-endian fields --------------------------------------------------------------------------------

inline uint16_t ArchiveGetU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t ArchiveGetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t ArchiveGetU64(const uint8_t* p)
{
    return uint64_t(ArchiveGetU32(p)) | (uint64_t(ArchiveGetU32(p + 4)) << 32);
}
inline void ArchivePutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void ArchivePutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void ArchivePutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
