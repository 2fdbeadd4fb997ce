// Canvas state: the back buffer, the draw target, blend mode, colour scale, clip and filter.
#include "kit/canvas/canvas.h"
#include "kit/canvas/rows_simd.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kit {

DrawState& State()
{
    static DrawState state;
    return state;
}

Pixels& BackBuffer()
{
    static Pixels back(kKitScreenWidth, kKitScreenHeight, false);
    return back;
}

void CanvasReset()
{
    FlushScreenDraws();
    State() = DrawState{};
    Pixels& back = BackBuffer();
    std::fill(back.px.begin(), back.px.end(), 0xFF000000u);
}

namespace {

bool ViewInsideStore(const Pixels* store, int x, int y, int w, int h)
{
    return store && w > 0 && h > 0 && x >= 0 && y >= 0 && x <= store->w - w && y <= store->h - h &&
           store->px.size() >= size_t(store->w) * size_t(store->h);
}

} // namespace

Pixels* TargetPixels(int* originX, int* originY, int* width, int* height)
{
    DrawState& s = State();
    if (s.targetHandle != kKitBackBuffer) {
        Image* img = GetImage(s.targetHandle);
        if (img && ViewInsideStore(img->store.get(), img->x, img->y, img->w, img->h)) {
            *originX = img->x;
            *originY = img->y;
            *width = img->w;
            *height = img->h;
            img->store->settled = false; // about to be drawn into
            return img->store.get();
        }
        // The target was deleted: fall back to the screen, whole, as a new target would be.
        KitSetDrawTarget(kKitBackBuffer);
    }
    Pixels& back = BackBuffer();
    *originX = 0;
    *originY = 0;
    *width = back.w;
    *height = back.h;
    return &back;
}

uint64_t NextPixelsSerial()
{
    static std::atomic<uint64_t> next{0};
    return ++next;
}

bool CurrentSurface(Surface* out)
{
    int ox, oy, w, h;
    Pixels* p = TargetPixels(&ox, &oy, &w, &h);
    const DrawState& s = State();
    out->store = p;
    out->stride = size_t(p->w);
    out->origin = p->px.data() + size_t(oy) * size_t(p->w) + size_t(ox);
    out->w = w;
    out->h = h;
    out->clipX1 = std::max(s.clipX1, 0);
    out->clipY1 = std::max(s.clipY1, 0);
    out->clipX2 = std::min(s.clipX2, w);
    out->clipY2 = std::min(s.clipY2, h);
    return !out->Empty();
}

Brush CurrentBrush()
{
    const DrawState& s = State();
    Brush b;
    b.mode = s.blendMode;
    b.param = uint32_t(ClampBlendParameter(s.blendParam));
    b.scale.r = uint32_t(ClampBlendParameter(s.brightR));
    b.scale.g = uint32_t(ClampBlendParameter(s.brightG));
    b.scale.b = uint32_t(ClampBlendParameter(s.brightB));
    return b;
}

bool MakeSourceView(const Image& image, bool transparent, SourceView* out)
{
    const Pixels* p = image.store.get();
    if (!ViewInsideStore(p, image.x, image.y, image.w, image.h)) return false;
    out->store = p;
    out->stride = size_t(p->w);
    out->origin = p->px.data() + size_t(image.y) * size_t(p->w) + size_t(image.x);
    out->w = image.w;
    out->h = image.h;
    out->kind = !transparent ? SourceKind::Opaque : p->hasAlpha ? SourceKind::Alpha : SourceKind::Keyed;
    return true;
}

SourceView DetachedFromSurface(const SourceView& source, const Surface& surface)
{
    if (source.store != surface.store) return source;
    if (RecordingScreenDraws(surface)) {
        // The screen drawn onto itself: everything kept before it is painted first, and the kept draw reads
        // a copy of its own that lives until it is painted.
        FlushScreenDraws();
        auto copy = std::make_shared<Pixels>(source.w, source.h, source.store->hasAlpha);
        for (int y = 0; y < source.h; ++y)
            std::memcpy(copy->Row(y), source.Row(y), size_t(source.w) * sizeof(uint32_t));
        PinForScreenDraws(copy);
        SourceView detached = source;
        detached.origin = copy->px.data();
        detached.stride = size_t(source.w);
        detached.store = copy.get();
        return detached;
    }
    // Kept between draws so drawing an image onto itself allocates only the first time.
    static std::vector<uint32_t> copy;
    copy.resize(size_t(source.w) * size_t(source.h));
    for (int y = 0; y < source.h; ++y)
        std::memcpy(copy.data() + size_t(y) * size_t(source.w), source.Row(y), size_t(source.w) * sizeof(uint32_t));
    SourceView detached = source;
    detached.origin = copy.data();
    detached.stride = size_t(source.w);
    detached.store = nullptr;
    return detached;
}

} // namespace kit

using kit::State;

uint32_t KitPackColor(int r, int g, int b)
{
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

int KitSetDrawBlendMode(int mode, int param)
{
    if (!kit::IsBlendMode(mode)) return -1;
    State().blendMode = mode;
    State().blendParam = kit::ClampBlendParameter(param);
    return 0;
}

int KitSetDrawBright(int r, int g, int b)
{
    State().brightR = kit::ClampBlendParameter(r);
    State().brightG = kit::ClampBlendParameter(g);
    State().brightB = kit::ClampBlendParameter(b);
    return 0;
}

int KitSetClipRect(int x1, int y1, int x2, int y2)
{
    auto& s = State();
    s.clipX1 = x1;
    s.clipY1 = y1;
    s.clipX2 = x2;
    s.clipY2 = y2;
    return 0;
}

int KitSetDrawTarget(ImageHandle image)
{
    auto& s = State();
    int w = kKitScreenWidth, h = kKitScreenHeight;
    if (image != kKitBackBuffer) {
        kit::Image* img = kit::GetImage(image);
        if (!img || !img->drawable) return -1;
        // Draws kept for the screen may read the new target, which is about to change: it gets a copy of its
        // own to be drawn into, unless model draws keep a depth buffer for its store (a copy would lose it).
        if (kit::HasModelDepth(img->store.get())) kit::FlushScreenDrawsReading(img->store.get());
        else kit::KeepStoreForWriting(img->store);
        w = img->w;
        h = img->h;
    }
    s.targetHandle = image;
    s.clipX1 = 0;
    s.clipY1 = 0;
    s.clipX2 = w;
    s.clipY2 = h;
    return 0;
}

int KitSetFilterMode(int mode)
{
    State().filterMode = mode;
    return 0;
}

namespace {

// A target's clear, kept with the screen's draws or painted at once: it fills its rows black (a band's rows,
// for the screen) and sets the model depths under them back to far.
struct ScreenClear {
    kit::DepthClearRows depth[2];
    int depths = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    void Paint(const kit::Surface& band) const
    {
        const int top = std::max(y1, band.clipY1), bottom = std::min(y2, band.clipY2);
        for (int y = top; y < bottom; ++y) kit::FillPixels(band.Row(y) + x1, size_t(x2 - x1), 0xFF000000u);
        for (int i = 0; i < depths; ++i) depth[i].Fill(top, bottom);
    }
};

} // namespace

// The whole target, whatever the clip, and the model depth buffer under it.
int KitClearScreen()
{
    int ox, oy, w, h;
    kit::Pixels* p = kit::TargetPixels(&ox, &oy, &w, &h);
    if (w <= 0 || h <= 0) return 0;
    kit::Surface screen{p->Row(0), size_t(p->w), p->w, p->h, 0, 0, p->w, p->h, p};
    const bool kept = kit::RecordingScreenDraws(screen);
    // Cleared at once, the target waits for what kept draws still do with it. A picture drawn into was given a
    // store of its own when it became the target, so it waits only where they read it.
    if (!kept) {
        if (p == &kit::BackBuffer()) kit::FlushScreenDraws();
        else kit::FlushScreenDrawsReading(p);
    }
    ScreenClear clear{{}, 0, ox, oy, ox + w, oy + h};
    clear.depths = kit::PlanModelDepthClear(p, ox, oy, w, h, clear.depth, 2);
    if (clear.depths < 0) {
        // More depth buffers under it than a kept clear carries: everything is painted, then cleared at once.
        kit::FlushScreenDraws();
        clear.depths = 0;
        clear.Paint(screen);
        kit::ClearModelDepth(p, ox, oy, w, h);
        return 0;
    }
    // Nothing kept before a clear of the whole screen can show: it is dropped unpainted.
    if (kept && ox == 0 && oy == 0 && w == p->w && h == p->h) kit::DropScreenDraws();
    kit::PaintOrRecord(screen, oy, oy + h, clear);
    return 0;
}
