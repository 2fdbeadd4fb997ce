// Clear margins of loaded pictures: most sprites are clear around the edges, and a draw that a clear texel
// leaves alone need not visit them.
#include "kit/canvas/canvas.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {
namespace {

bool gTrim = true;

// Boxes of the views drawn lately, four ways to each set of the key's hash, the one used longest ago making
// way. A settled store never changes its pixels, and its serial is never reused, so a kept box stays right
// for as long as the key matches.
class BoxCache {
public:
    struct Key {
        uint64_t serial = 0;
        size_t offset = 0;
        int w = 0, h = 0;
        SourceKind kind = SourceKind::Opaque;
        bool operator==(const Key&) const = default;
    };

    const TexelBox& Find(const Key& key, const SourceView& source)
    {
        const uint64_t hash =
            HashMix(HashMix(HashMix(key.serial, key.offset), uint64_t(uint32_t(key.w)) << 32 | uint32_t(key.h)),
                    uint64_t(key.kind));
        Slot* set = &slots_[HashSpread(hash) % kSets * kWays];
        ++clock_;
        Slot* oldest = set;
        for (int i = 0; i < kWays; ++i) {
            if (set[i].used && set[i].key == key) {
                set[i].lastUse = clock_;
                return set[i].box;
            }
            if (set[i].lastUse < oldest->lastUse) oldest = &set[i];
        }
        oldest->key = key;
        oldest->box = Measure(source);
        oldest->used = true;
        oldest->lastUse = clock_;
        return oldest->box;
    }

private:
    static constexpr size_t kSets = 1024;
    static constexpr int kWays = 4;
    struct Slot {
        Key key;
        TexelBox box;
        bool used = false;
        uint64_t lastUse = 0;
    };

    // The rows with a solid texel are found from the top and the bottom; between them only the columns outside
    // the box so far are looked at, from each end of the row inwards.
    static TexelBox Measure(const SourceView& source)
    {
        const uint32_t mask = source.kind == SourceKind::Keyed ? 0x00FFFFFFu : 0xFF000000u;
        const int w = source.w, h = source.h;
        int y1 = 0;
        while (y1 < h && FirstSolid(source.Row(y1), 0, w, mask) == w) ++y1;
        if (y1 == h) return {};
        int y2 = h;
        while (FirstSolid(source.Row(y2 - 1), 0, w, mask) == w) --y2; // row y1 stops it
        int x1 = w, x2 = 0;
        for (int y = y1; y < y2; ++y) {
            const uint32_t* row = source.Row(y);
            x1 = FirstSolid(row, 0, x1, mask);
            x2 = AfterLastSolid(row, x2, w, mask);
        }
        return {x1, y1, x2, y2};
    }

    // The first texel of [from, to) with a bit of `mask` set, or `to`.
    static int FirstSolid(const uint32_t* row, int from, int to, uint32_t mask)
    {
        int x = from;
#if defined(__SSE2__)
        const __m128i bits = _mm_set1_epi32(int(mask)), zero = _mm_setzero_si128();
        for (; x + 4 <= to; x += 4) {
            const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), bits);
            const int clear = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero)));
            if (clear != 0xF) return x + __builtin_ctz(unsigned(~clear));
        }
#endif
        while (x < to && !(row[x] & mask)) ++x;
        return x;
    }

    // One past the last texel of [from, to) with a bit of `mask` set, or `from`.
    static int AfterLastSolid(const uint32_t* row, int from, int to, uint32_t mask)
    {
        int x = to;
#if defined(__SSE2__)
        const __m128i bits = _mm_set1_epi32(int(mask)), zero = _mm_setzero_si128();
        for (; x - 4 >= from; x -= 4) {
            const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 4)), bits);
            const int clear = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero)));
            if (clear != 0xF) return x - 4 + 32 - __builtin_clz(unsigned(~clear & 0xF));
        }
#endif
        while (x > from && !(row[x - 1] & mask)) --x;
        return x;
    }

    std::array<Slot, kSets * kWays> slots_{};
    uint64_t clock_ = 0;
};

} // namespace

bool FindSolidBox(const SourceView& source, TexelBox* box)
{
    if (source.kind == SourceKind::Opaque || !source.store || !source.store->settled ||
        source.origin < source.store->px.data() || source.w <= 0 || source.h <= 0)
        return false;
    static BoxCache cache;
    const BoxCache::Key key{source.store->serial, size_t(source.origin - source.store->px.data()), source.w, source.h,
                            source.kind};
    *box = cache.Find(key, source);
    return true;
}

bool ClearTexelsChangeNothing(const Surface& surface, const SourceView& source, const Brush& brush)
{
    // Under a clear texel (straight alpha 0, or a premultiplied sample of 0) k is 0 and every mode's form
    // gives back d: Lerp255(d, c, 0), d + 0, d - 0, the multiply's "d where sA is 0", Mul255(d, 255).
    return gTrim && source.kind != SourceKind::Opaque && IsBlendMode(brush.mode) && surface.store &&
           !surface.store->hasAlpha;
}

void SetCanvasTrimAllowed(bool allowed)
{
    gTrim = allowed;
}

bool CanvasTrimEnabled()
{
    return gTrim;
}

} // namespace kit
