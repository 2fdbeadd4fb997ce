// Clear margins of loaded pictures: most sprites are clear around the edges, and a draw that a clear texel
// leaves alone need not visit them.
#include "kit/canvas/canvas.h"

#include <array>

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

    static TexelBox Measure(const SourceView& source)
    {
        const uint32_t mask = source.kind == SourceKind::Keyed ? 0x00FFFFFFu : 0xFF000000u;
        TexelBox box{source.w, source.h, 0, 0};
        for (int y = 0; y < source.h; ++y) {
            const uint32_t* row = source.Row(y);
            int first = 0;
            while (first < source.w && !(row[first] & mask)) ++first;
            if (first == source.w) continue;
            int last = source.w - 1;
            while (!(row[last] & mask)) --last;
            box.x1 = std::min(box.x1, first);
            box.x2 = std::max(box.x2, last + 1);
            box.y1 = std::min(box.y1, y);
            box.y2 = y + 1;
        }
        if (box.Empty()) box = {};
        return box;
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
