// The archive's LZ packing: greedy matches found through hash chains over a 1 MB window.
#include "tools/archive_writer/archive_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// There are 2^18 hash heads and a 1 MiB back-reference window.
constexpr int kHashBits = 18;
constexpr size_t kWindow = size_t(1) << 20;
// At most 16 chain steps per position bound the search time.
constexpr int kChainDepth = 16;
constexpr size_t kGoodEnough = 256; // a match this long ends the search

uint32_t Load4(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t Hash4(const uint8_t* p)
{
    // The four bytes are multiplied as one word and the top kHashBits bits are kept.
    return (Load4(p) * 2654435761u) >> (32 - kHashBits);
}

// Bytes a and b have in common from the start, at most limit.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit)
{
    size_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        // XOR finds the differing bits, and trailing zeros divided by 8 give the first differing
        // byte in memory, given little-endian loads.
        if (x != y) return n + size_t(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

int DistanceBytes(size_t distance)
{
    uint64_t v = distance - 1;
    // The distance is stored minus one: 1..256 take one byte, up to 65536 take two, and anything
    // larger takes three.
    return v < 0x100 ? 1 : v < 0x10000 ? 2 : 3;
}

} // namespace

std::vector<uint8_t> PackArchiveLz(const uint8_t* data, size_t size)
{
    // These header bytes are left zero and filled in at the end.
    std::vector<uint8_t> out(ArchiveLzHeaderSize);
    out.reserve(ArchiveLzHeaderSize + size + size / 64 + 16);

    // The escape code is the rarest byte, so literals rarely need doubling.
    uint64_t counts[256] = {};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    // Among tied counts, min_element picks the lowest byte value.
    const uint8_t escape = uint8_t(std::min_element(counts, counts + 256) - counts);

    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    // When the input is shorter than the window, prev is indexed directly by position (mask 0).
    // Empty input still gets one slot.
    std::vector<int64_t> prev(std::min(kWindow, std::max<size_t>(size, 1)), -1);
    const size_t prevMask = prev.size() == kWindow ? kWindow - 1 : 0;
    auto insert = [&](size_t at) {
        // Positions with fewer than four bytes left are never hashed.
        if (at + 4 > size) return;
        uint32_t h = Hash4(data + at);
        size_t slot = prevMask ? (at & prevMask) : at;
        prev[slot] = head[h];
        head[h] = int64_t(at);
    };

    size_t i = 0;
    while (i < size) {
        size_t bestLength = 0, bestDistance = 0;
        if (i + ArchiveLzMinMatch <= size) {
            const size_t maxLength = std::min<size_t>(ArchiveLzMaxMatch, size - i);
            int64_t candidate = head[Hash4(data + i)];
            for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
                size_t distance = i - size_t(candidate);
                // The search stops at the first candidate beyond the window or the format's
                // maximum distance.
                if (distance >= kWindow || distance > ArchiveLzMaxDistance) break;
                const uint8_t* a = data + candidate;
                const uint8_t* b = data + i;
                // cheap rejections first: the byte that would make it longer, then the first four
                if (a[bestLength] == b[bestLength] && Load4(a) == Load4(b)) {
                    size_t n = CommonLength(a, b, maxLength);
                    if (n > bestLength) {
                        bestLength = n;
                        bestDistance = distance;
                        if (n == maxLength || n >= kGoodEnough) break;
                    }
                }
                candidate = prev[prevMask ? (size_t(candidate) & prevMask) : size_t(candidate)];
            }
        }
        // A match must cost fewer bytes than the literals it replaces.
        size_t cost = bestLength ? 2 + (bestLength - ArchiveLzMinMatch > 31 ? 1 : 0) + size_t(DistanceBytes(bestDistance)) : 0;
        if (bestLength >= size_t(ArchiveLzMinMatch) && cost < bestLength) {
            const uint32_t lengthCode = uint32_t(bestLength - ArchiveLzMinMatch);
            const int distanceBytes = DistanceBytes(bestDistance);
            // Bits 3-7 hold the length code's low five bits, bit 2 flags an extra length byte, and
            // bits 0-1 hold the distance byte count minus one. Codes at or above the escape are
            // shifted up by one, so an escape followed by itself means a literal.
            uint32_t code = ((lengthCode & 31) << 3) | (lengthCode > 31 ? 4u : 0u) | uint32_t(distanceBytes - 1);
            out.push_back(escape);
            out.push_back(uint8_t(code >= escape ? code + 1 : code));
            if (lengthCode > 31) out.push_back(uint8_t(lengthCode >> 5));
            const uint32_t v = uint32_t(bestDistance - 1);
            for (int k = 0; k < distanceBytes; ++k) out.push_back(uint8_t(v >> (8 * k)));
            // Every matched position is hashed so later matches can start inside it.
            for (size_t k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            out.push_back(data[i]);
            // A literal equal to the escape is written twice.
            if (data[i] == escape) out.push_back(escape);
            insert(i);
            ++i;
        }
    }
    // The header holds the unpacked size, the total packed size including the header, and the
    // escape byte.
    ArchivePutU32(out.data(), uint32_t(size));
    ArchivePutU32(out.data() + 4, uint32_t(out.size()));
    out[8] = escape;
    return out;
}
