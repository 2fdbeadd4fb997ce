// The archive key: expansion of the key string and the XOR scrambling of stored bytes.
#include "archive/archive_format.h"

#include "kit/kit.h"

#include <cstring>

namespace {

// Per-position XOR masks of the key transform; part of the format, shared with the archive writer.
constexpr uint8_t kArchiveKeyMask[ArchiveKeyLength] = {0x5A, 0xC3, 0x1E, 0x97, 0x3C, 0xE1,
                                                       0x6B, 0x0D, 0xB4, 0x72, 0xF8, 0x29};

uint8_t RotateLeft8(uint8_t b, int n)
{
    return uint8_t((b << n) | (b >> (8 - n)));
}

} // namespace

int CharSetFromCodePage(uint64_t codePage)
{
    switch (codePage) {
    case 932: return CharSetShiftJis;
    case 949: return CharSetKorean;
    case 950: return CharSetBig5;
    case 936: return CharSetGb;
    default: return CharSetDefault; // includes any value with upper bits set
    }
}

void ExpandArchiveKey(const char* keyString, uint8_t key[ArchiveKeyLength])
{
    size_t n = keyString ? std::strlen(keyString) : 0;
    for (int i = 0; i < ArchiveKeyLength; ++i) {
        // An empty string has nothing to repeat: it counts as no key string.
        uint8_t b = n ? uint8_t(keyString[size_t(i) % n]) : ArchiveKeyFiller;
        b = RotateLeft8(uint8_t(b ^ kArchiveKeyMask[i]), (i % 7) + 1);
        key[i] = (i % 2 == 0) ? uint8_t(~b) : b;
    }
}

void GetAlternativeArchiveKey(uint8_t key[ArchiveKeyLength])
{
    ExpandArchiveKey(nullptr, key);
}

void DescrambleArchiveBytes(void* buffer, uint64_t length, uint64_t position, const uint8_t key[ArchiveKeyLength])
{
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint64_t k = position % ArchiveKeyLength;
    // Single bytes up to the key's start, then whole 12-byte blocks as three 32-bit words.
    while (length > 0 && k != 0) {
        *p++ ^= key[k];
        k = (k + 1) % ArchiveKeyLength;
        --length;
    }
    uint32_t w[3];
    std::memcpy(w, key, sizeof w);
    while (length >= ArchiveKeyLength) {
        uint32_t v[3];
        std::memcpy(v, p, sizeof v);
        v[0] ^= w[0];
        v[1] ^= w[1];
        v[2] ^= w[2];
        std::memcpy(p, v, sizeof v);
        p += ArchiveKeyLength;
        length -= ArchiveKeyLength;
    }
    for (uint64_t i = 0; i < length; ++i) p[i] ^= key[i];
}

int MakeArchiveNameKey(const char* component, int charSet, ArchiveNameKey* key, int* byteLength)
{
    std::memset(key, 0, sizeof *key);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(component);
    int n = 0;
    while (s[n] != 0 && s[n] != '\\' && s[n] != '/') {
        if (n >= ArchiveMaxComponentBytes) {
            if (byteLength) *byteLength = n;
            return -1;
        }
        uint8_t c = s[n];
        if (KitIsLeadByte(charSet, c)) {
            key->name[n++] = c;
            // a lead byte at the very end has no trail byte: stop at the terminator
            if (s[n] == 0) break;
            if (n >= ArchiveMaxComponentBytes) {
                if (byteLength) *byteLength = n;
                return -1;
            }
            key->name[n] = s[n];
            ++n;
            continue;
        }
        key->name[n++] = (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
    }
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += key->name[i];
    key->sum = uint16_t(sum);
    key->words = uint16_t((n + 4) / 4);
    if (byteLength) *byteLength = n;
    return 0;
}
