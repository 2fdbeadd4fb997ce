// Unpacking of packed archive files.
#include "archive/archive_internal.h"

#include <algorithm>
#include <cstring>

int64_t DecodeArchiveLz(const uint8_t* src, uint64_t srcSize, uint8_t* dst, uint64_t dstSize)
{
    if (!src || srcSize < uint64_t(ArchiveLzHeaderSize)) return -1;
    uint32_t unpackedSize = ArchiveGetU32(src);
    uint32_t packedSize = ArchiveGetU32(src + 4);
    // The codes must lie inside what was read; a packed size below the header would run backwards.
    if (packedSize < uint32_t(ArchiveLzHeaderSize) || packedSize > srcSize) return -1;
    if (!dst) return int64_t(unpackedSize);
    if (unpackedSize > dstSize) return -1;

    const uint8_t escape = src[8];
    const uint8_t* in = src + ArchiveLzHeaderSize;
    const uint8_t* const inEnd = src + packedSize;
    uint8_t* out = dst;
    uint8_t* const outEnd = dst + unpackedSize;
    uint32_t kept = 0; // the distance value a "reuse" code takes

    while (in < inEnd) {
        // Literal bytes up to the next escape go across as one run.
        const auto* next = static_cast<const uint8_t*>(std::memchr(in, escape, size_t(inEnd - in)));
        const uint8_t* runEnd = next ? next : inEnd;
        if (runEnd != in) {
            const size_t run = size_t(runEnd - in);
            if (run > size_t(outEnd - out)) return -1;
            std::memcpy(out, in, run);
            out += run;
            in = runEnd;
            continue;
        }
        ++in; // the escape
        if (in == inEnd) return -1; // escape cut off at the end
        uint8_t c = *in++;
        if (c == escape) {
            if (out == outEnd) return -1;
            *out++ = escape;
            continue;
        }
        uint32_t code = (c > escape) ? uint32_t(c - 1) : uint32_t(c);
        uint32_t length = code >> 3;
        if (code & 4) {
            if (in == inEnd) return -1;
            length |= uint32_t(*in++) << 5;
        }
        length += ArchiveLzMinMatch;
        uint32_t v;
        switch (code & 3) {
        case 0:
            if (inEnd - in < 1) return -1;
            v = in[0];
            in += 1;
            break;
        case 1:
            if (inEnd - in < 2) return -1;
            v = uint32_t(in[0]) | (uint32_t(in[1]) << 8);
            in += 2;
            break;
        case 2:
            if (inEnd - in < 3) return -1;
            v = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
            in += 3;
            break;
        default: // reuse: no distance bytes, the kept value stands in for v
            v = kept;
            break;
        }
        uint64_t distance = uint64_t(v) + 1;
        kept = uint32_t(distance);
        // A match may neither start before the output nor run past its end.
        if (distance > uint64_t(out - dst)) return -1;
        if (length > uint64_t(outEnd - out)) return -1;
        const uint8_t* from = out - distance;
        if (distance >= length) {
            std::memcpy(out, from, length);
            out += length;
        } else {
            // overlapping: the last distance bytes repeat. What is written so far repeats from `from` on
            // with that period, so each pass copies all of it (a whole number of periods) once more after
            // itself, never reading what it writes.
            uint64_t done = 0;
            while (done < length) {
                const uint64_t n = std::min<uint64_t>(done + distance, length - done);
                std::memcpy(out + done, from, n);
                done += n;
            }
            out += length;
        }
    }
    // Codes that end early would leave the rest of the file undefined.
    if (out != outEnd) return -1;
    return int64_t(unpackedSize);
}
