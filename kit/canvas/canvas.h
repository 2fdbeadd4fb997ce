// What the canvas's own files share: the surface a draw writes, the brush (blend mode, parameter, colour
// scale), source views, row blenders and the region rasteriser every shaped draw goes through.
#pragma once

#include "kit/canvas/blend.h"
#include "kit/kit_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <new>
#include <type_traits>

namespace kit {

// ---- where and how a draw writes ---------------------------------------------------------------------------

// The current draw target, cut to the clip rectangle. Coordinates are the target's own (0, 0 top-left).
struct Surface {
    uint32_t* origin = nullptr; // pixel (0, 0)
    size_t stride = 0;          // pixels per row of the store
    int w = 0, h = 0;
    int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0; // half-open, inside the target
    const Pixels* store = nullptr;
    uint32_t* Row(int y) const { return origin + size_t(y) * stride; }
    bool Empty() const { return clipX1 >= clipX2 || clipY1 >= clipY2; }
};
// False when there is nothing to draw into (an empty clip).
bool CurrentSurface(Surface* out);

struct Brush {
    int mode = BlendModeNone;
    uint32_t param = 255;
    ColourScale scale;
    // At parameter 0 these modes give back every destination pixel unchanged (k = 0 in each of their
    // forms, and canvas pixels are always opaque), so a draw with them has no pixel to touch.
    constexpr bool ChangesNothing() const
    {
        return param == 0 && (mode == BlendModeAlpha || mode == BlendModeAdd || mode == BlendModeSubtract ||
                              mode == BlendModeInvertedSource || mode == BlendModeAlphaMultiply);
    }
};
Brush CurrentBrush();

// A readable rectangle of an image.
struct SourceView {
    const uint32_t* origin = nullptr;
    size_t stride = 0;
    int w = 0, h = 0;
    SourceKind kind = SourceKind::Opaque;
    const Pixels* store = nullptr;
    const uint32_t* Row(int y) const { return origin + size_t(y) * stride; }
};
// False for a view that does not lie inside its store (never drawn).
bool MakeSourceView(const Image& image, bool transparent, SourceView* out);
// When the source shares its pixels with the surface, reads go through a private copy taken first, so a
// draw never reads what it has just written.
SourceView DetachedFromSurface(const SourceView& source, const Surface& surface);

// ---- row blenders (rows.cpp) ---------------------------------------------------------------------------------

// The widest loops run where the processor has AVX2; tests turn them off to check the SSE2 ones too. Asked
// for on every row, so the answer is one load.
extern bool gCanvasAvx2;
inline bool CanvasAvx2Enabled()
{
    return gCanvasAvx2;
}
void SetCanvasAvx2Allowed(bool allowed);

// n pixels of a straight source row onto dst, 1:1.
void BlendRow(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush);
// A w x h rectangle of a straight source onto dst, 1:1, rows stride pixels apart; the blend is chosen once
// for the whole rectangle.
void BlendRect(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int w, int h, SourceKind kind,
               const Brush& brush);
// One source column of h pixels blended 1:1 into n side-by-side columns from dst, column i with parameter
// params[i] (0..255) in place of the brush's: the bytes of n one-pixel-wide BlendRects.
void BlendColumns(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int n, int h,
                  SourceKind kind, const Brush& brush, const uint8_t* params);
// n premultiplied samples (0xAARRGGBB) onto dst.
void BlendRowPremultiplied(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush);
// BlendRowPremultiplied with its loops picked once, for a draw of many short rows: the same bytes.
class PremultipliedRows {
public:
    explicit PremultipliedRows(const Brush& brush);
    void Blend(uint32_t* dst, const uint32_t* samples, int n) const
    {
        if (n <= 0 || !tail_) return;
        int done = wide_ && n >= 8 ? wide_(dst, samples, n, brush_) : 0;
        if (narrow_ && n - done >= 4) done += narrow_(dst + done, samples + done, n - done, brush_);
        if (done < n) tail_(dst + done, samples + done, n - done, brush_);
    }

private:
    using StepFn = int (*)(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush);
    using TailFn = void (*)(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush);
    Brush brush_;
    StepFn wide_ = nullptr, narrow_ = nullptr; // eight and four pixels a step; each returns how many it did
    TailFn tail_ = nullptr;                    // the rest; null when the brush draws nothing
};
// n pixels of one colour (0x00RRGGBB, alpha 255) onto dst.
void FillRow(uint32_t* dst, int n, uint32_t rgb, const Brush& brush);
// The portable versions the SIMD ones must match byte for byte (the tests compare them).
void BlendRowReference(uint32_t* dst, const uint32_t* src, int n, SourceKind kind, const Brush& brush);
void BlendRowPremultipliedReference(uint32_t* dst, const uint32_t* samples, int n, const Brush& brush);
void FillRowReference(uint32_t* dst, int n, uint32_t rgb, const Brush& brush);
// The portable loops for one brush and source kind, picked once (null for a mode the canvas does not know).
using BlendRowFn = void (*)(uint32_t* dst, const uint32_t* src, int n, const Brush& brush);
using BlendRectFn = void (*)(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int w, int h,
                             const Brush& brush);
BlendRowFn PickBlendRowReference(SourceKind kind, const Brush& brush);
BlendRectFn PickBlendRectReference(SourceKind kind, const Brush& brush);

// ---- screen draws (screen_draws.cpp) --------------------------------------------------------------------------

// Draws onto the back buffer are kept in call order and painted at the next flush (FlushScreenDraws) by
// several threads, each taking bands of rows and painting every command that reaches them with the clip
// narrowed to the band. Every painter gives the same pixels wherever the clip cuts it, so the screen is the
// same byte for byte as when each draw paints at once.
constexpr int kMaxDrawThreads = 16;
constexpr int kMaxPaintBands = 64;
extern bool gRecordScreenDraws;      // more than one draw thread, the kit started
extern const Pixels* gRecordedStore; // the back buffer
inline bool RecordingScreenDraws(const Surface& surface)
{
    return gRecordScreenDraws && surface.store == gRecordedStore;
}
using PaintFn = void (*)(const void* command, const Surface& band);
// Room for a command of `bytes` that may touch rows [y1, y2) of the surface.
void* RecordScreenDraw(const Surface& surface, int y1, int y2, PaintFn paint, size_t bytes);
// Keeps a store alive until the kept draws that read it are painted. Every kept draw's source is pinned, so
// the pins also tell which stores kept draws read (FlushScreenDrawsReading).
void PinForScreenDraws(const std::shared_ptr<Pixels>& store);
// The band the calling thread paints, or -1 outside a flush's bands.
int PaintingBand();
// A command's Paint(surface) at once, or kept for the flush when the surface is the screen. A command holds
// everything it reads by value (views, brush, geometry) and nothing that needs destroying.
template <class Command>
void PaintOrRecord(const Surface& surface, int y1, int y2, const Command& command)
{
    static_assert(std::is_trivially_copyable_v<Command> && std::is_trivially_destructible_v<Command>);
    if (!RecordingScreenDraws(surface)) {
        command.Paint(surface);
        return;
    }
    PaintFn paint = [](const void* c, const Surface& band) { static_cast<const Command*>(c)->Paint(band); };
    ::new (RecordScreenDraw(surface, y1, y2, paint, sizeof(Command))) Command(command);
}

// ---- regions -------------------------------------------------------------------------------------------------

// One row's run [x1, x2) of a region; x0 is where the run of the whole region starts on the row (x1 unless
// the region is a trimmed part of a larger one, see RunStarts).
struct SpanRun {
    int y, x0, x1, x2;
};

// Where each row's run of a region starts, row by row downward: a draw that covers only part of a region
// still samples each row from the start the whole region's run has there, so every pixel gets the very
// same sample. Rows are asked for in increasing order.
class RunStarts;

// Two lower and two upper bounds of a row walk, each a quotient q and remainder r of a numerator over d with
// per-row steps dq and dr, lanes side by side.
struct FourBounds {
    int64_t q[4], r[4], d[4], dq[4], dr[4];
};
// The runs of rows [y, y + rows) of such a walk cut to [lo, hi), empty rows left out, as the portable walk
// makes them; the bounds come back stepped past the rows. With starts given (lanes 0 and 1 the two lower
// bounds of a whole region this one is part of, 2 and 3 the same again), each run's x0 is the whole region's
// start, at least startLo; else x1. Returns how many runs (call only when CanvasAvx2Enabled()).
int FourBoundRunsAvx2(FourBounds& bounds, FourBounds* starts, int64_t startLo, int y, int rows, int64_t lo, int64_t hi,
                      SpanRun* runs);

// A convex region as the intersection of half-planes with integer (1/16 pixel) coefficients. A pixel
// belongs to it when its centre lies strictly inside every half-plane, or on an edge that is a top or left
// edge; so regions that share an edge cover each pixel along it exactly once.
class Region {
public:
    static constexpr int kMaxEdges = 8;

    // A convex polygon in either winding. A polygon with no area is empty.
    void SetPolygon(const double* xy, int count);
    // The half-plane to the right of the line from (x0, y0) to (x1, y1) on screen (y down).
    void AddHalfPlane(double x0, double y0, double x1, double y1);
    void SetEmpty() { empty_ = true; }
    // Puts the line from (x0, y0) to (x1, y1) in place of side `side` of the polygon last set (points given
    // in the polygon's own order), and keeps rows outside [yMin, yMax] out of the walk.
    void ReplaceSide(int side, double x0, double y0, double x1, double y1);
    void NarrowRows(double yMin, double yMax);
    bool Empty() const { return empty_; }
    // Rows [y1, y2) that may hold a pixel of it, whatever the clip.
    void RowBounds(int* y1, int* y2) const;
    // Same pixels in every clip: the same edges in the same order.
    bool SameAs(const Region& other) const;
    uint64_t Hash() const;

    // Calls span(y, x1, x2) for every row's run [x1, x2) inside the region and the surface's clip.
    template <class F>
    void ForEachSpan(const Surface& surface, F&& span) const;
    // The same runs in the same order, handed over up to kSpanBatch at a time as batch(runs, count): the row
    // walk then runs with nothing else in its loop. The runs are the caller's to change (their x0).
    static constexpr int kSpanBatch = 64;
    template <class F>
    void ForEachSpanBatch(const Surface& surface, F&& batch) const;
    // The same for a region that is part of `whole`, each run's x0 where whole's run starts on its row.
    template <class F>
    void ForEachSpanBatch(const Surface& surface, const Region& whole, F&& batch) const;

private:
    friend class RunStarts;
    struct HalfPlane {
        int64_t a, b, c; // a*X + b*Y + c > 0 inside, X and Y in 1/16 pixel
        bool tie;        // the edge itself belongs to the region
    };
    void AddEdge(double x0, double y0, double x1, double y1);
    // The rows [y1, y2) the region covers inside the surface's clip; false when there are none.
    bool RowsInClip(const Surface& surface, int& y1, int& y2) const;

    // Walks the rows downward; each edge's bound is kept as a quotient and remainder, so a row costs no
    // division. Edges are sorted once into left bounds, right bounds, bounds the same on every row (upright
    // edges) and tests that keep or drop whole rows (level edges).
    class RowWalker {
        friend class Region;

    public:
        // startsOnly keeps only what Start needs (the lower bounds).
        RowWalker(const Region& region, int y, bool startsOnly = false);
        // Calls span(y, x1, x2) for rows [y1, y2) from the walker's first row, each run cut to [lo, hi).
        template <class F>
        void Walk(int y1, int y2, int64_t lo, int64_t hi, F& span);
        template <class F>
        void WalkBatches(int y1, int y2, int64_t lo, int64_t hi, F& batch);
        // The first column of the current row's run, cut to lo (empty rows not told apart), and a row down.
        int64_t Start(int64_t lo) const
        {
            int64_t l = std::max(lo, fixedLo_);
            for (int i = 0; i < lowers_; ++i) l = std::max(l, lower_[i].q);
            return l;
        }
        void NextStart()
        {
            for (int i = 0; i < lowers_; ++i) Step(lower_[i]);
        }

    private:
        // Cuts [lo, hi) to the current row; false when nothing of the row is inside.
        bool Span(int64_t* lo, int64_t* hi) const;
        void Next();
        // Walk for a fixed number of left and right bounds and row tests, all kept in registers: the shapes
        // of turned and of upright rectangles, and of triangles.
        template <int Lowers, int Uppers, int Tests, class F>
        void WalkBounds(int y1, int y2, int64_t lo, int64_t hi, F& span) const;
        template <int Lowers, int Uppers, class F>
        void WalkBoundsBatches(int y1, int y2, int64_t lo, int64_t hi, F& batch) const;

        struct Bound {
            int64_t q, r, d, dq, dr; // the bound as quotient q and remainder r of a numerator over d; per-row steps
        };
        // One row down: the remainder carries into the quotient without a division.
        static void Step(Bound& b)
        {
            b.r += b.dr;
            const bool carry = b.r >= b.d;
            b.q += b.dq + carry;
            b.r -= carry ? b.d : 0;
        }
        struct RowTest {
            int64_t q, dq; // the row is inside while q > 0
        };
        Bound lower_[kMaxEdges], upper_[kMaxEdges];
        RowTest tests_[kMaxEdges];
        int lowers_ = 0, uppers_ = 0, testCount_ = 0;
        int64_t fixedLo_ = INT64_MIN, fixedHi_ = INT64_MAX;
    };

    HalfPlane MakeEdge(double x0, double y0, double x1, double y1);

    HalfPlane edges_[kMaxEdges];
    int count_ = 0;
    bool empty_ = false;
    bool reversed_ = false; // the polygon was given anticlockwise on screen: its sides were turned round
    double yMin_ = 0, yMax_ = 0;
};

// Inlined: every row of every shaped draw takes these.
inline bool Region::RowWalker::Span(int64_t* lo, int64_t* hi) const
{
    for (int i = 0; i < testCount_; ++i)
        if (tests_[i].q <= 0) return false;
    int64_t l = std::max(*lo, fixedLo_), h = std::min(*hi, fixedHi_);
    for (int i = 0; i < lowers_; ++i) l = std::max(l, lower_[i].q);
    for (int i = 0; i < uppers_; ++i) h = std::min(h, upper_[i].q);
    *lo = l;
    *hi = h;
    return l < h;
}

inline void Region::RowWalker::Next()
{
    for (int i = 0; i < lowers_; ++i) Step(lower_[i]);
    for (int i = 0; i < uppers_; ++i) Step(upper_[i]);
    for (int i = 0; i < testCount_; ++i) tests_[i].q += tests_[i].dq;
}

template <int Lowers, int Uppers, int Tests, class F>
void Region::RowWalker::WalkBounds(int y1, int y2, int64_t lo, int64_t hi, F& span) const
{
    Bound lower[Lowers > 0 ? Lowers : 1], upper[Uppers > 0 ? Uppers : 1];
    RowTest tests[Tests > 0 ? Tests : 1];
    for (int i = 0; i < Lowers; ++i) lower[i] = lower_[i];
    for (int i = 0; i < Uppers; ++i) upper[i] = upper_[i];
    for (int i = 0; i < Tests; ++i) tests[i] = tests_[i];
    lo = std::max(lo, fixedLo_);
    hi = std::min(hi, fixedHi_);
    for (int y = y1; y < y2; ++y) {
        bool inside = true;
        for (int i = 0; i < Tests; ++i) inside = inside && tests[i].q > 0;
        int64_t l = lo, h = hi;
        for (int i = 0; i < Lowers; ++i) l = std::max(l, lower[i].q);
        for (int i = 0; i < Uppers; ++i) h = std::min(h, upper[i].q);
        if (inside && l < h) span(y, int(l), int(h));
        for (int i = 0; i < Lowers; ++i) Step(lower[i]);
        for (int i = 0; i < Uppers; ++i) Step(upper[i]);
        for (int i = 0; i < Tests; ++i) tests[i].q += tests[i].dq;
    }
}

template <class F>
void Region::RowWalker::Walk(int y1, int y2, int64_t lo, int64_t hi, F& span)
{
    if (testCount_ == 0) {
        if (lowers_ == 2 && uppers_ == 2) return WalkBounds<2, 2, 0>(y1, y2, lo, hi, span);
        if (lowers_ == 1 && uppers_ == 2) return WalkBounds<1, 2, 0>(y1, y2, lo, hi, span);
        if (lowers_ == 2 && uppers_ == 1) return WalkBounds<2, 1, 0>(y1, y2, lo, hi, span);
        if (lowers_ == 1 && uppers_ == 1) return WalkBounds<1, 1, 0>(y1, y2, lo, hi, span);
    } else if (testCount_ == 2 && lowers_ == 0 && uppers_ == 0) {
        return WalkBounds<0, 0, 2>(y1, y2, lo, hi, span);
    }
    for (int y = y1; y < y2; ++y, Next()) {
        int64_t l = lo, h = hi;
        if (Span(&l, &h)) span(y, int(l), int(h));
    }
}

template <int Lowers, int Uppers, class F>
void Region::RowWalker::WalkBoundsBatches(int y1, int y2, int64_t lo, int64_t hi, F& batch) const
{
    constexpr int kBounds = Lowers + Uppers;
    Bound bounds[kBounds];
    for (int i = 0; i < Lowers; ++i) bounds[i] = lower_[i];
    for (int i = 0; i < Uppers; ++i) bounds[Lowers + i] = upper_[i];
    lo = std::max(lo, fixedLo_);
    hi = std::min(hi, fixedHi_);
    SpanRun runs[kSpanBatch];
    if constexpr (Lowers == 2 && Uppers == 2) {
        // Turned rectangles, the bulk of all draws: all four bounds a row at a time in one register.
        if (CanvasAvx2Enabled()) {
            FourBounds four;
            for (int i = 0; i < 4; ++i) {
                four.q[i] = bounds[i].q;
                four.r[i] = bounds[i].r;
                four.d[i] = bounds[i].d;
                four.dq[i] = bounds[i].dq;
                four.dr[i] = bounds[i].dr;
            }
            for (int y = y1; y < y2;) {
                const int rows = std::min(y2 - y, kSpanBatch);
                const int count = FourBoundRunsAvx2(four, nullptr, 0, y, rows, lo, hi, runs);
                y += rows;
                if (count > 0) batch(runs, count);
            }
            return;
        }
    }
    for (int y = y1; y < y2;) {
        // Working copies for the batch, so they stay in registers through its rows.
        Bound l0[Lowers], u0[Uppers];
        for (int i = 0; i < Lowers; ++i) l0[i] = bounds[i];
        for (int i = 0; i < Uppers; ++i) u0[i] = bounds[Lowers + i];
        const int end = std::min(y2, y + kSpanBatch);
        int count = 0;
        for (; y < end; ++y) {
            int64_t l = lo, h = hi;
            for (int i = 0; i < Lowers; ++i) l = std::max(l, l0[i].q);
            for (int i = 0; i < Uppers; ++i) h = std::min(h, u0[i].q);
            runs[count] = {y, int(l), int(l), int(h)};
            count += l < h;
            for (int i = 0; i < Lowers; ++i) Step(l0[i]);
            for (int i = 0; i < Uppers; ++i) Step(u0[i]);
        }
        for (int i = 0; i < Lowers; ++i) bounds[i] = l0[i];
        for (int i = 0; i < Uppers; ++i) bounds[Lowers + i] = u0[i];
        if (count > 0) batch(runs, count);
    }
}

template <class F>
void Region::RowWalker::WalkBatches(int y1, int y2, int64_t lo, int64_t hi, F& batch)
{
    if (testCount_ == 0) {
        if (lowers_ == 2 && uppers_ == 2) return WalkBoundsBatches<2, 2>(y1, y2, lo, hi, batch);
        if (lowers_ == 1 && uppers_ == 2) return WalkBoundsBatches<1, 2>(y1, y2, lo, hi, batch);
        if (lowers_ == 2 && uppers_ == 1) return WalkBoundsBatches<2, 1>(y1, y2, lo, hi, batch);
        if (lowers_ == 1 && uppers_ == 1) return WalkBoundsBatches<1, 1>(y1, y2, lo, hi, batch);
    }
    SpanRun runs[kSpanBatch];
    int count = 0;
    auto keep = [&](int y, int x1, int x2) {
        runs[count++] = {y, x1, x1, x2};
        if (count == kSpanBatch) {
            batch(runs, count);
            count = 0;
        }
    };
    Walk(y1, y2, lo, hi, keep);
    if (count > 0) batch(runs, count);
}

inline bool Region::RowsInClip(const Surface& surface, int& y1, int& y2) const
{
    if (empty_ || surface.Empty()) return false;
    const double top = std::floor(yMin_), bottom = std::ceil(yMax_);
    y1 = top <= surface.clipY1 ? surface.clipY1 : top >= surface.clipY2 ? surface.clipY2 : int(top);
    y2 = bottom >= surface.clipY2 ? surface.clipY2 : bottom <= surface.clipY1 ? surface.clipY1 : int(bottom);
    return y1 < y2;
}

template <class F>
void Region::ForEachSpanBatch(const Surface& surface, F&& batch) const
{
    int y1 = 0, y2 = 0;
    if (!RowsInClip(surface, y1, y2)) return;
    RowWalker rows(*this, y1);
    rows.WalkBatches(y1, y2, surface.clipX1, surface.clipX2, batch);
}

template <class F>
void Region::ForEachSpanBatch(const Surface& surface, const Region& whole, F&& batch) const
{
    int y1 = 0, y2 = 0;
    if (!RowsInClip(surface, y1, y2)) return;
    RowWalker rows(*this, y1), starts(whole, y1, true);
    const int64_t startLo = std::max<int64_t>(surface.clipX1, starts.fixedLo_);
    if (CanvasAvx2Enabled() && rows.testCount_ == 0 && rows.lowers_ == 2 && rows.uppers_ == 2 && starts.lowers_ == 2) {
        // Both walks a row at a time in registers.
        FourBounds four, anchor;
        using Bound = RowWalker::Bound;
        auto lanes = [](FourBounds& f, const Bound& a, const Bound& b, const Bound& c, const Bound& d) {
            const Bound* all[4] = {&a, &b, &c, &d};
            for (int i = 0; i < 4; ++i) {
                f.q[i] = all[i]->q;
                f.r[i] = all[i]->r;
                f.d[i] = all[i]->d;
                f.dq[i] = all[i]->dq;
                f.dr[i] = all[i]->dr;
            }
        };
        lanes(four, rows.lower_[0], rows.lower_[1], rows.upper_[0], rows.upper_[1]);
        lanes(anchor, starts.lower_[0], starts.lower_[1], starts.lower_[0], starts.lower_[1]);
        const int64_t lo = std::max<int64_t>(surface.clipX1, rows.fixedLo_),
                      hi = std::min<int64_t>(surface.clipX2, rows.fixedHi_);
        SpanRun runs[kSpanBatch];
        for (int y = y1; y < y2;) {
            const int n = std::min(y2 - y, kSpanBatch);
            const int count = FourBoundRunsAvx2(four, &anchor, startLo, y, n, lo, hi, runs);
            y += n;
            if (count > 0) batch(runs, count);
        }
        return;
    }
    int at = y1;
    auto anchored = [&](SpanRun* runs, int count) {
        for (int i = 0; i < count; ++i) {
            for (; at < runs[i].y; ++at) starts.NextStart();
            runs[i].x0 = int(starts.Start(startLo));
        }
        batch(runs, count);
    };
    rows.WalkBatches(y1, y2, surface.clipX1, surface.clipX2, anchored);
}

template <class F>
void Region::ForEachSpan(const Surface& surface, F&& span) const
{
    int y1 = 0, y2 = 0;
    if (!RowsInClip(surface, y1, y2)) return;
    RowWalker rows(*this, y1);
    rows.Walk(y1, y2, surface.clipX1, surface.clipX2, span);
}

class RunStarts {
public:
    // lo is the clip's left edge.
    RunStarts(const Region& region, int64_t lo) : region_(region), lo_(lo) {}
    int At(int y)
    {
        if (!walker_) {
            // Made at the first row asked for, in storage left as it is until then: most draws never ask.
            walker_ = new (storage_) Region::RowWalker(region_, y, true);
            y_ = y;
        }
        for (; y_ < y; ++y_) walker_->NextStart();
        return int(walker_->Start(lo_));
    }

private:
    const Region& region_;
    int64_t lo_;
    int y_ = 0;
    Region::RowWalker* walker_ = nullptr;
    alignas(Region::RowWalker) unsigned char storage_[sizeof(Region::RowWalker)];
};

// Texture coordinates as an affine function of the screen point (X, Y), in source pixels of the view.
struct TexMap {
    double u0 = 0, ux = 1, uy = 0;
    double v0 = 0, vx = 0, vy = 1;
};

// 16.16 fixed point, rounded half away from zero, held well inside int64 whatever the double.
inline int64_t ToFixed(double v)
{
    constexpr double kLimit = double(int64_t(1) << 46);
    if (!(v > -kLimit)) v = -kLimit; // also catches NaN
    if (v > kLimit) v = kLimit;
    double scaled = v * 65536.0;
    return int64_t(scaled + (scaled >= 0 ? 0.5 : -0.5));
}

// A region filled from a transformed image (nearest or bilinear, clamped to the view). With whole given,
// region is a part of it (all of the whole's pixels it leaves out blend a clear sample), and each pixel gets
// the sample a draw of the whole region gives it.
void DrawSampledRegion(const Surface& surface, const Region& region, const SourceView& source, const TexMap& map,
                       bool bilinear, const Brush& brush, const Region* whole = nullptr);

// ---- clear margins (margins.cpp) -----------------------------------------------------------------------------

// The texels [x1, x2) x [y1, y2) of a view outside which every texel is clear: alpha 0 in an alpha source, RGB
// 0 in a keyed one. Empty when the whole view is clear.
struct TexelBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
};
// The box of a view of a loaded picture (worked out once per view and kept while its store is settled);
// false where it is not known: an opaque view, a store something draws into, a copy.
bool FindSolidBox(const SourceView& source, TexelBox* box);
// True when a clear texel leaves every destination pixel exactly as it was, whatever the filter: a
// transparent source, a known blend mode, a target whose pixels are opaque (each blend writes alpha 255).
bool ClearTexelsChangeNothing(const Surface& surface, const SourceView& source, const Brush& brush);
// Tests turn the trimming off to compare the bytes of both ways.
void SetCanvasTrimAllowed(bool allowed);
bool CanvasTrimEnabled();
// A region filled from an image placed 1:1 with its top-left at (left, top).
void DrawBlitRegion(const Surface& surface, const Region& region, const SourceView& source, int64_t left, int64_t top,
                    const Brush& brush);
// A region filled with one colour.
void FillRegion(const Surface& surface, const Region& region, uint32_t rgb, const Brush& brush);

// The largest coordinate the canvas keeps exact; farther points only decide which side a line lies on.
constexpr double kCanvasCoordinateLimit = 1 << 20;

} // namespace kit
