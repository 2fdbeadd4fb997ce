// Regions and samplers: which pixels a shaped draw covers, and what colour a transformed image gives there.
#include "kit/canvas/canvas.h"
#include "kit/canvas/rows_simd.h"
#include "kit/canvas/sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kit {
namespace {

// Divisions rounding toward minus and plus infinity; d > 0.
int64_t FloorDiv(int64_t n, int64_t d)
{
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// llround(v * 16) without the library call (half away from zero): the fraction left after truncating is
// exact while the value is far below 2^52, as edges brought near the canvas are.
int64_t SnapToSixteenths(double v)
{
    const double s = v * 16.0;
    const int64_t t = int64_t(s);
    const double f = s - double(t);
    return t + (f >= 0.5) - (f <= -0.5);
}

} // namespace

void Region::SetPolygon(const double* xy, int count)
{
    count_ = 0;
    empty_ = false;
    if (count < 3 || count > kMaxEdges) {
        empty_ = true;
        return;
    }
    double area = 0;
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        if (!std::isfinite(xy[2 * i]) || !std::isfinite(xy[2 * i + 1])) {
            empty_ = true;
            return;
        }
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    if (!(area != 0) || !std::isfinite(area)) {
        empty_ = true;
        return;
    }
    yMin_ = yMax_ = xy[1];
    for (int i = 1; i < count; ++i) {
        yMin_ = std::min(yMin_, xy[2 * i + 1]);
        yMax_ = std::max(yMax_, xy[2 * i + 1]);
    }
    // Clockwise on screen keeps the inside on the right of every edge.
    reversed_ = area < 0;
    for (int i = 0; i < count && !empty_; ++i) {
        int j = (i + 1) % count;
        if (area > 0)
            AddEdge(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
        else
            AddEdge(xy[2 * j], xy[2 * j + 1], xy[2 * i], xy[2 * i + 1]);
    }
}

void Region::AddHalfPlane(double x0, double y0, double x1, double y1)
{
    if (!empty_) AddEdge(x0, y0, x1, y1);
}

void Region::AddEdge(double x0, double y0, double x1, double y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || count_ >= kMaxEdges) {
        empty_ = true;
        return;
    }
    const double limit = kCanvasCoordinateLimit;
    if (std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}) > limit) {
        // Move the end points along the line to near the canvas, in an order that does not depend on the
        // edge's direction, so two regions sharing the edge still meet exactly.
        bool swapped = x0 > x1 || (x0 == x1 && y0 > y1);
        if (swapped) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        double dx = x1 - x0, dy = y1 - y0;
        double length = std::hypot(dx, dy);
        if (!(length > 0) || !std::isfinite(length)) {
            empty_ = true;
            return;
        }
        dx /= length;
        dy /= length;
        const double cx = 2048, cy = 2048; // inside every canvas
        double t = (cx - x0) * dx + (cy - y0) * dy;
        double fx = x0 + t * dx, fy = y0 + t * dy;
        if (!(std::fabs(fx) <= limit && std::fabs(fy) <= limit)) {
            // The line passes far from any canvas: it keeps all of it or none.
            double side = dx * (cy - y0) - dy * (cx - x0);
            if (swapped) side = -side;
            if (!(side > 0)) empty_ = true;
            return;
        }
        x0 = fx;
        y0 = fy;
        x1 = fx + dx * 4096;
        y1 = fy + dy * 4096;
        if (swapped) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
    }
    const HalfPlane& e = edges_[count_++] = MakeEdge(x0, y0, x1, y1);
    if (e.a == 0 && e.b == 0) empty_ = true;
}

Region::HalfPlane Region::MakeEdge(double x0, double y0, double x1, double y1)
{
    int64_t sx0 = SnapToSixteenths(x0), sy0 = SnapToSixteenths(y0);
    int64_t sx1 = SnapToSixteenths(x1), sy1 = SnapToSixteenths(y1);
    HalfPlane e;
    e.a = sy0 - sy1;
    e.b = sx1 - sx0;
    e.c = (sy1 - sy0) * sx0 - (sx1 - sx0) * sy0;
    e.tie = e.a > 0 || (e.a == 0 && e.b > 0);
    return e;
}

void Region::ReplaceSide(int side, double x0, double y0, double x1, double y1)
{
    // Only lines near the canvas, whose points need no moving; a side left as it was is never wrong.
    const double limit = kCanvasCoordinateLimit;
    if (empty_ || side < 0 || side >= count_ || !(std::fabs(x0) <= limit && std::fabs(y0) <= limit &&
                                                 std::fabs(x1) <= limit && std::fabs(y1) <= limit))
        return;
    const HalfPlane e = reversed_ ? MakeEdge(x1, y1, x0, y0) : MakeEdge(x0, y0, x1, y1);
    if (e.a == 0 && e.b == 0) return;
    edges_[side] = e;
}

void Region::NarrowRows(double yMin, double yMax)
{
    yMin_ = std::max(yMin_, yMin);
    yMax_ = std::min(yMax_, yMax);
    if (!(yMin_ < yMax_)) empty_ = true;
}

Region::RowWalker::RowWalker(const Region& region, int y, bool startsOnly)
{
    const int64_t Y = int64_t(y) * 16 + 8;
    for (int i = 0; i < region.count_; ++i) {
        const HalfPlane& e = region.edges_[i];
        if (startsOnly && e.a <= 0) continue; // no lower bound: the divisions are saved
        // Along a row the edge function at pixel x's centre is a*(16x + 8) + b*Y + c = step*x + k, and k
        // grows by 16b from one row to the next.
        const int64_t step = e.a * 16, k = e.a * 8 + e.b * Y + e.c, dk = e.b * 16;
        if (step == 0) {
            // The whole row is in while k > 0, or k >= 0 on an edge that belongs to the region.
            tests_[testCount_++] = {k + (e.tie ? 1 : 0), dk};
            continue;
        }
        // From step*x + k > 0 (>= 0 for a tie): with step > 0 a lower bound x > -k/step, with step < 0 an
        // upper bound x < k/-step. Each bound is taken as floor(n/d) + 1 for a numerator n that the tie
        // shifts by one: ceil(m/d) = floor((m - 1)/d) + 1.
        const bool lower = step > 0;
        const int64_t d = lower ? step : -step;
        int64_t n = lower ? -k : k;
        const int64_t dn = lower ? -dk : dk;
        if (lower ? e.tie : !e.tie) --n;
        Bound b;
        b.d = d;
        b.q = FloorDiv(n, d);
        b.r = n - b.q * d;
        ++b.q;
        b.dq = FloorDiv(dn, d);
        b.dr = dn - b.dq * d;
        if (b.dq == 0 && b.dr == 0) {
            // An upright edge: the same bound on every row.
            if (lower)
                fixedLo_ = std::max(fixedLo_, b.q);
            else
                fixedHi_ = std::min(fixedHi_, b.q);
        } else if (lower) {
            lower_[lowers_++] = b;
        } else {
            upper_[uppers_++] = b;
        }
    }
}

bool Region::SameAs(const Region& other) const
{
    if (empty_ != other.empty_ || count_ != other.count_ || yMin_ != other.yMin_ || yMax_ != other.yMax_) return false;
    for (int i = 0; i < count_; ++i) {
        const HalfPlane &a = edges_[i], &b = other.edges_[i];
        if (a.a != b.a || a.b != b.b || a.c != b.c || a.tie != b.tie) return false;
    }
    return true;
}

namespace {

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

uint64_t Region::Hash() const
{
    uint64_t h = HashMix(uint64_t(count_), empty_);
    for (int i = 0; i < count_; ++i)
        h = HashMix(HashMix(HashMix(h, uint64_t(edges_[i].a)), uint64_t(edges_[i].b)),
                    uint64_t(edges_[i].c) * 2 + edges_[i].tie);
    return HashMix(HashMix(h, Bits(yMin_)), Bits(yMax_));
}

namespace {

// Samples of transformed draws repeated frame after frame (the same loaded picture, place, turn and clip;
// only the blend may differ): the menus' light rays hold still for their whole lives while they fade. A
// draw is kept the second time it is seen, and later repeats blend the kept samples instead of sampling
// again. The key holds everything the samples depend on, so a kept run gives the very same samples.
class SampleCache {
public:
    static constexpr size_t kBudget = size_t(1) << 21; // samples, 8 MB
    // A band's cache keeps a share of the budget: it holds only the band's rows of each draw.
    explicit SampleCache(size_t budget = kBudget / 8) : budget_(budget) {}

    struct Key {
        uint64_t serial = 0;
        size_t offset = 0, stride = 0;
        int w = 0, h = 0;
        SourceKind kind = SourceKind::Opaque;
        bool bilinear = false;
        bool trimmed = false; // the samples of the region's trimmed part only (its clear margins left out)
        double map[6] = {};
        int clip[4] = {};
        const Region* region = nullptr; // compared through SameAs; the kept entry holds its own copy
        uint64_t hash = 0;
    };

    static bool Eligible(const SourceView& source)
    {
        return source.store && source.store->settled && source.origin >= source.store->px.data();
    }

    static Key MakeKey(const Surface& surface, const Region& region, const SourceView& source, const TexMap& map,
                       bool bilinear, bool trimmed)
    {
        Key k;
        k.serial = source.store->serial;
        k.offset = size_t(source.origin - source.store->px.data());
        k.stride = source.stride;
        k.w = source.w;
        k.h = source.h;
        k.kind = source.kind;
        k.bilinear = bilinear;
        k.trimmed = trimmed;
        const double m[6] = {map.u0, map.ux, map.uy, map.v0, map.vx, map.vy};
        std::copy(m, m + 6, k.map);
        const int clip[4] = {surface.clipX1, surface.clipY1, surface.clipX2, surface.clipY2};
        std::copy(clip, clip + 4, k.clip);
        k.region = &region;
        uint64_t h = HashMix(HashMix(HashMix(region.Hash(), k.serial), k.offset), k.stride);
        h = HashMix(HashMix(HashMix(h, uint64_t(k.w) << 32 | uint32_t(k.h)), uint64_t(k.kind) * 4 + bilinear * 2 + trimmed),
                    uint64_t(uint32_t(clip[0])) << 32 | uint32_t(clip[1]));
        h = HashMix(h, uint64_t(uint32_t(clip[2])) << 32 | uint32_t(clip[3]));
        for (double v : m) h = HashMix(h, Bits(v));
        k.hash = HashSpread(h);
        return k;
    }

    // How strong each block of kBlock kept samples is at most: the highest colour byte in the low byte, the
    // highest alpha in the high one. Blocks run along each span from its start.
    static constexpr int kBlock = 16;
    struct Span {
        int y, x1, x2;
    };
    struct Kept {
        std::vector<Span> spans; // the region's runs in the clip, as ForEachSpan gives them
        std::vector<uint32_t> samples;
        std::vector<uint16_t> strength;
    };

    // The kept samples of this draw, or null.
    const Kept* Find(const Key& key)
    {
        ++clock_;
        if (!Present(key.hash)) return nullptr;
        for (Entry& e : entries_)
            if (e.key.hash == key.hash && Same(e, key)) {
                e.lastUse = clock_;
                return &e.kept;
            }
        return nullptr;
    }

    // A draw that was not found: true when it has been seen lately, and so should be kept.
    bool SeenBefore(uint64_t hash)
    {
        uint64_t& slot = seen_[(hash >> 17) % kSeen];
        if (slot == hash) return true;
        slot = hash;
        return false;
    }

    void Keep(const Key& key, const Region& region, Kept&& kept)
    {
        if (kept.samples.size() > budget_) return;
        total_ += kept.samples.size();
        // Oldest first out, until the new run fits.
        while ((total_ > budget_ || entries_.size() >= kMaxEntries) && !entries_.empty()) {
            auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                           [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
            total_ -= oldest->kept.samples.size();
            *oldest = std::move(entries_.back());
            entries_.pop_back();
        }
        Entry e;
        e.key = key;
        e.region = region;
        e.key.region = nullptr;
        e.kept = std::move(kept);
        e.lastUse = clock_;
        entries_.push_back(std::move(e));
        for (uint64_t& bits : present_) bits = 0;
        for (const Entry& other : entries_) present_[(other.key.hash >> 6) % 4] |= uint64_t(1) << (other.key.hash % 64);
    }

private:
    static constexpr size_t kMaxEntries = 64;
    static constexpr int kSeen = 256; // draws seen lately, one slot per hash value's bits

    struct Entry {
        Key key;
        Region region;
        Kept kept;
        uint64_t lastUse = 0;
    };

    static bool Same(const Entry& e, const Key& k)
    {
        const Key& a = e.key;
        return a.serial == k.serial && a.offset == k.offset && a.stride == k.stride && a.w == k.w && a.h == k.h &&
               a.kind == k.kind && a.bilinear == k.bilinear && a.trimmed == k.trimmed && std::memcmp(a.map, k.map, sizeof a.map) == 0 &&
               std::equal(a.clip, a.clip + 4, k.clip) && e.region.SameAs(*k.region);
    }

    // One bit per hash value's low bits for every kept entry: most draws are not kept, and this answers
    // them without a look at the entries.
    bool Present(uint64_t hash) const { return (present_[(hash >> 6) % 4] >> (hash % 64)) & 1; }

    size_t budget_;
    std::vector<Entry> entries_;
    size_t total_ = 0;
    uint64_t clock_ = 0;
    uint64_t present_[4] = {};
    uint64_t seen_[kSeen] = {};
};

// One cache for draws painted whole and one for each band of the screen's flush: a band's draws are cut to
// the band (its clip is in the key), and each band is painted by one thread at a time.
SampleCache& Cache()
{
    static SampleCache whole(SampleCache::kBudget);
    static SampleCache bands[kMaxPaintBands];
    const int band = PaintingBand();
    return band < 0 ? whole : bands[band];
}

} // namespace

namespace {

constexpr int kChunk = 256; // samples per run of the sampler; each run starts from exact coordinates

int ClampTo(int64_t i, int last)
{
    return i < 0 ? 0 : i > last ? last : int(i);
}

// Nearest samples of an unturned draw (u depends on the column only, v on the row only): the source columns
// of a span are worked out once, and a row landing on the same source row as the one before reuses its
// samples. Each 256-pixel run starts from exact coordinates as the sampler's runs do, so every sample is the
// one SampleNearest gives.
class UnturnedRows {
public:
    UnturnedRows(const SourceView& source, const TexMap& map) : source_(source), map_(map), du_(ToFixed(map.ux)) {}

    // The samples of the span [x1, x2) of row y, whose runs start from x0; good until the next call.
    const uint32_t* Samples(int y, int x0, int x1, int x2)
    {
        const double Y = y + 0.5;
        const int n = x2 - x1;
        if (x0 != x0_ || x1 != x1_ || x2 != x2_) {
            x0_ = x0;
            x1_ = x1;
            x2_ = x2;
            sourceRow_ = -1;
            if (columns_.size() < size_t(n)) {
                columns_.resize(size_t(n));
                samples_.resize(size_t(n));
            }
            const int lastX = source_.w - 1;
            for (int at = x0 + (x1 - x0) / kChunk * kChunk; at < x2; at += kChunk) {
                const int from = std::max(at, x1), to = std::min(x2, at + kChunk);
                // uy is zero, so the row plays no part in u.
                int64_t u = ToFixed(map_.u0 + map_.ux * (at + 0.5) + map_.uy * Y) + (from - at) * du_;
                int32_t* column = columns_.data() + (from - x1);
                for (int i = 0, m = to - from; i < m; ++i, u += du_) column[i] = ClampTo(u >> 16, lastX);
            }
        }
        const int row = ClampTo(ToFixed(map_.v0 + map_.vx * (x1 + 0.5) + map_.vy * Y) >> 16, source_.h - 1);
        if (row != sourceRow_) {
            SampleColumns(source_, row, columns_.data(), n, samples_.data());
            sourceRow_ = row;
        }
        return samples_.data();
    }

private:
    const SourceView& source_;
    const TexMap& map_;
    const int64_t du_;
    int x0_ = 0, x1_ = 0, x2_ = -1, sourceRow_ = -1;
    // Kept between draws, so small draws allocate nothing.
    static thread_local std::vector<int32_t> columns_;
    static thread_local std::vector<uint32_t> samples_;
};

thread_local std::vector<int32_t> UnturnedRows::columns_;
thread_local std::vector<uint32_t> UnturnedRows::samples_;

} // namespace

namespace {

void PaintSampledRegion(const Surface& surface, const Region& region, const SourceView& source, const TexMap& map,
                        bool bilinear, const Brush& brush, const Region* whole)
{
    uint32_t samples[kChunk];
    const int64_t du = ToFixed(map.ux), dv = ToFixed(map.vx);
    const PremultipliedRows blend(brush);
    SampleCache::Key key;
    SampleCache::Kept keeping;
    bool keep = false;
    if (SampleCache::Eligible(source)) {
        // A trimmed region follows from the whole one, the map and the picture: the whole one is the key.
        key = SampleCache::MakeKey(surface, whole ? *whole : region, source, map, bilinear, whole != nullptr);
        if (const SampleCache::Kept* kept = Cache().Find(key)) {
            // A block changes nothing where every sample is transparent, and in add and subtract also where
            // even its strongest colour byte times the parameter rounds to 0 (Mul255(c, p) = 0 for c * p < 128).
            const bool additive = brush.mode == BlendModeAdd || brush.mode == BlendModeSubtract;
            if (additive && brush.param == 0) return;
            const int shift = additive ? 0 : 8;
            const uint32_t least = additive ? (127 + brush.param) / brush.param : 1; // the parameter is not 0 here
            auto live = [&](uint16_t strength) { return ((strength >> shift) & 0xFFu) >= least; };
            const uint32_t* next = kept->samples.data();
            const uint16_t* strength = kept->strength.data();
            constexpr int kBlock = SampleCache::kBlock;
            for (const SampleCache::Span& span : kept->spans) {
                uint32_t* row = surface.Row(span.y) + span.x1;
                const int n = span.x2 - span.x1, blocks = (n + kBlock - 1) / kBlock;
                for (int b = 0; b < blocks;) {
                    if (!live(strength[b])) {
                        ++b;
                        continue;
                    }
                    int end = b + 1;
                    while (end < blocks && live(strength[end])) ++end;
                    const int from = b * kBlock, to = std::min(n, end * kBlock);
                    blend.Blend(row + from, next + from, to - from);
                    b = end;
                }
                next += n;
                strength += blocks;
            }
            return;
        }
        keep = Cache().SeenBefore(key.hash);
    }
    const bool unturned = !bilinear && map.uy == 0 && map.vx == 0;
    const SampleFn sample = PickSampler(source, bilinear);
    UnturnedRows unturnedRows(source, map);
    // Each row's runs of kChunk samples start from exact coordinates where the whole region's run starts
    // (the batched walk below works that out for itself).
    RunStarts starts(whole ? *whole : region, surface.clipX1);
    auto sampleSpan = [&](uint32_t* row, int y, int x0, int x1, int x2, auto&& done) {
        const double Y = y + 0.5;
        for (int at = x0 + (x1 - x0) / kChunk * kChunk; at < x2; at += kChunk) {
            const int from = std::max(at, x1), n = std::min(x2, at + kChunk) - from;
            const double X = at + 0.5;
            sample(source, ToFixed(map.u0 + map.ux * X + map.uy * Y) + (from - at) * du,
                   ToFixed(map.v0 + map.vx * X + map.vy * Y) + (from - at) * dv, du, dv, n, samples);
            blend.Blend(row + from, samples, n);
            done(n);
        }
    };
    if (!keep) {
        // The usual case, a draw that is not kept: loops with nothing else to do on each row.
        if (unturned) {
            region.ForEachSpan(surface, [&](int y, int x1, int x2) {
                const int x0 = whole ? starts.At(y) : x1;
                blend.Blend(surface.Row(y) + x1, unturnedRows.Samples(y, x0, x1, x2), x2 - x1);
            });
            return;
        }
        // Nearest samples blended as they are read, where the processor has the wide loops: the region's
        // runs are gathered a batch at a time, so the row walk and the pixel loop each keep their registers.
        NearestRun run;
        if (const NearestSpansFn direct =
                !bilinear && CanvasAvx2Enabled() ? PickNearestSpansAvx2(surface, source, map, brush, du, dv, &run)
                                                 : nullptr) {
            if (whole) {
                region.ForEachSpanBatch(surface, *whole, [&](const SpanRun* spans, int count) { direct(run, spans, count); });
            } else {
                region.ForEachSpanBatch(surface, [&](const SpanRun* spans, int count) { direct(run, spans, count); });
            }
            return;
        }
        region.ForEachSpan(surface, [&](int y, int x1, int x2) {
            sampleSpan(surface.Row(y), y, whole ? starts.At(y) : x1, x1, x2, [](int) {});
        });
        return;
    }
    region.ForEachSpan(surface, [&](int y, int x1, int x2) {
        uint32_t* row = surface.Row(y);
        const int x0 = whole ? starts.At(y) : x1;
        if (unturned) {
            const uint32_t* spanSamples = unturnedRows.Samples(y, x0, x1, x2);
            blend.Blend(row + x1, spanSamples, x2 - x1);
            keeping.samples.insert(keeping.samples.end(), spanSamples, spanSamples + (x2 - x1));
        } else {
            sampleSpan(row, y, x0, x1, x2,
                       [&](int n) { keeping.samples.insert(keeping.samples.end(), samples, samples + n); });
        }
        keeping.spans.push_back({y, x1, x2});
        const uint32_t* span = keeping.samples.data() + (keeping.samples.size() - size_t(x2 - x1));
        for (int i = 0; i < x2 - x1; i += SampleCache::kBlock) {
            uint32_t colour = 0, alpha = 0;
            for (int j = i; j < std::min(x2 - x1, i + SampleCache::kBlock); ++j) {
                const uint32_t t = span[j];
                colour = std::max({colour, (t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF});
                alpha = std::max(alpha, t >> 24);
            }
            keeping.strength.push_back(uint16_t(alpha << 8 | colour));
        }
    });
    Cache().Keep(key, whole ? *whole : region, std::move(keeping));
}

struct SampledRegionDraw {
    Region region;
    SourceView source;
    TexMap map;
    bool bilinear;
    Brush brush;
    void Paint(const Surface& surface) const { PaintSampledRegion(surface, region, source, map, bilinear, brush, nullptr); }
};

// A trimmed part of a region, which samples as the whole does.
struct SampledPartDraw {
    SampledRegionDraw part;
    Region whole;
    void Paint(const Surface& surface) const
    {
        PaintSampledRegion(surface, part.region, part.source, part.map, part.bilinear, part.brush, &whole);
    }
};

struct BlitRegionDraw {
    Region region;
    SourceView source;
    int64_t left, top;
    Brush brush;
    void Paint(const Surface& surface) const;
};

void BlitRegionDraw::Paint(const Surface& surface) const
{
    region.ForEachSpan(surface, [&](int y, int x1, int x2) {
        int64_t sy = int64_t(y) - top;
        if (sy < 0 || sy >= source.h) return;
        int64_t a = std::max<int64_t>(x1, left), b = std::min<int64_t>(x2, int64_t(left) + source.w);
        if (a >= b) return;
        BlendRow(surface.Row(y) + a, source.Row(int(sy)) + (a - left), int(b - a), source.kind, brush);
    });
}

struct FillRegionDraw {
    Region region;
    uint32_t rgb;
    Brush brush;
    void Paint(const Surface& surface) const
    {
        region.ForEachSpan(surface, [&](int y, int x1, int x2) { FillRow(surface.Row(y) + x1, x2 - x1, rgb, brush); });
    }
};

// A region's draw at once, or kept for the rows the region reaches.
template <class Command>
void PaintOrRecordRegion(const Surface& surface, const Region& region, const Command& command)
{
    if (region.Empty()) return;
    int y1, y2;
    region.RowBounds(&y1, &y2);
    PaintOrRecord(surface, y1, y2, command);
}

} // namespace

void Region::RowBounds(int* y1, int* y2) const
{
    // Past the canvas's reach a row number only needs to lie beyond every clip.
    constexpr double kFar = 1 << 30;
    *y1 = int(std::clamp(std::floor(yMin_), -kFar, kFar));
    *y2 = int(std::clamp(std::ceil(yMax_), -kFar, kFar));
    if (empty_) *y2 = *y1;
}

void DrawSampledRegion(const Surface& surface, const Region& region, const SourceView& source, const TexMap& map,
                       bool bilinear, const Brush& brush, const Region* whole)
{
    const SampledRegionDraw d{region, source, map, bilinear, brush};
    if (whole)
        PaintOrRecordRegion(surface, region, SampledPartDraw{d, *whole});
    else
        PaintOrRecordRegion(surface, region, d);
}

void DrawBlitRegion(const Surface& surface, const Region& region, const SourceView& source, int64_t left, int64_t top,
                    const Brush& brush)
{
    PaintOrRecordRegion(surface, region, BlitRegionDraw{region, source, left, top, brush});
}

void FillRegion(const Surface& surface, const Region& region, uint32_t rgb, const Brush& brush)
{
    PaintOrRecordRegion(surface, region, FillRegionDraw{region, rgb, brush});
}

} // namespace kit
