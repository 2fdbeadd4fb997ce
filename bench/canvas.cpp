// Canvas throughput per draw kind against SDL2's own software renderer (SDL_CreateSoftwareRenderer on a
// surface) on the same draw list, and a synthetic busy draw list against the 17 ms frame budget.
//
// Each draw kind runs as Canvas/<kind> and Sdl/<kind>; the table printed at the end gives the speed-up (SDL
// time over canvas time, both in CPU time per iteration) beside the goal of at least 1.5x. Rotated kinds are compared
// against SDL's nearest-neighbour path, the one the goal names.
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- the same sprites on both sides ------------------------------------------------------------------------

struct Sprite {
    ImageHandle kit = -1;
    SDL_Texture* sdl = nullptr;
    int w = 0, h = 0;
};

struct Fixture {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    Sprite background, overlay, keyed, glow, alpha, text;
    bool ready = false;
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// Builds the kit image and an SDL texture of the same pixels. Keyed sprites use black as SDL's colour key.
template <class PixelFn>
Sprite MakeSprite(int w, int h, bool hasAlpha, PixelFn pixel)
{
    Sprite s;
    s.w = w;
    s.h = h;
    kit::Image img;
    img.store = std::make_shared<kit::Pixels>(w, h, hasAlpha);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixel(x, y);
            if (!hasAlpha) p |= 0xFF000000u;
            img.store->Row(y)[x] = p;
            static_cast<uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x] = p;
        }
    img.w = w;
    img.h = h;
    s.kit = kit::Images().Add(std::move(img));
    if (!hasAlpha) SDL_SetColorKey(surface, SDL_TRUE, 0xFF000000u);
    s.sdl = SDL_CreateTextureFromSurface(F().renderer, surface);
    SDL_FreeSurface(surface);
    return s;
}

void SetUpFixture()
{
    Fixture& f = F();
    if (f.ready) return;
    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    KitStartup();
    f.target = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    f.renderer = SDL_CreateSoftwareRenderer(f.target);
    f.background = MakeSprite(800, 600, false, [](int x, int y) {
        return uint32_t((x * 255 / 800) << 16 | (y * 255 / 600) << 8 | ((x ^ y) & 0xFF)) | 0x010101u;
    });
    f.overlay = MakeSprite(800, 600, false, [](int x, int y) {
        return ((x / 40 + y / 40) % 3 == 0) ? 0u : uint32_t(0x203040 + ((x * 3) & 0x3F));
    });
    f.keyed = MakeSprite(24, 24, false, [](int x, int y) {
        int d = std::abs(x - 12) + std::abs(y - 12);
        return d < 10 ? uint32_t(0x40A0FF - d * 0x040404) : 0u;
    });
    f.glow = MakeSprite(64, 64, true, [](int x, int y) {
        double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 32.0;
        uint32_t a = uint32_t(std::max(0.0, 1.0 - d) * 255);
        return a << 24 | 0xFFC080u;
    });
    f.alpha = MakeSprite(64, 64, true, [](int x, int y) {
        bool body = std::abs(x - 32) < 26 && std::abs(y - 32) < 14;
        uint32_t a = body ? 255u : (std::abs(x - 32) < 29 && std::abs(y - 32) < 17 ? 100u : 0u);
        return a << 24 | uint32_t(0x808080 + x * 0x010203);
    });
    // A glyph run: coverage in alpha, one colour.
    f.text = MakeSprite(200, 24, true, [](int x, int y) {
        bool stroke = (x % 12 < 2) || (y % 8 < 2 && x % 12 < 8);
        return (stroke && y > 2 && y < 21 ? 0xFFu : ((x + y) % 5 == 0 ? 0x60u : 0u)) << 24 | 0xFFFFFFu;
    });
    SDL_SetTextureBlendMode(f.background.sdl, SDL_BLENDMODE_NONE);
    f.ready = true;
}

// ---- the draw lists ------------------------------------------------------------------------------------------

struct Placement {
    int x, y;
    double scale, angle;
};

std::vector<Placement> Placements(int count, double minScale, double maxScale)
{
    std::vector<Placement> list;
    uint32_t r = 12345;
    for (int i = 0; i < count; ++i) {
        r = r * 1103515245u + 12345u;
        int x = int(r >> 8) % 760 + 20;
        r = r * 1103515245u + 12345u;
        int y = int(r >> 8) % 560 + 20;
        r = r * 1103515245u + 12345u;
        double t = (r >> 8) % 1000 / 1000.0;
        list.push_back({x, y, minScale + (maxScale - minScale) * t, t * 6.283});
    }
    return list;
}

// One draw kind on each side: the canvas draws through the kit, SDL through its software renderer.
struct Kind {
    const char* name;
    void (*canvas)();
    void (*sdl)();
};

void SdlCopy(const Sprite& s, int x, int y)
{
    SDL_Rect dst{x, y, s.w, s.h};
    SDL_RenderCopy(F().renderer, s.sdl, nullptr, &dst);
}

void SdlRotated(const Sprite& s, const Placement& p)
{
    SDL_FRect dst{float(p.x - s.w * p.scale / 2), float(p.y - s.h * p.scale / 2), float(s.w * p.scale),
                  float(s.h * p.scale)};
    SDL_RenderCopyExF(F().renderer, s.sdl, nullptr, &dst, p.angle * 180 / 3.14159265358979, nullptr, SDL_FLIP_NONE);
}

const std::vector<Placement>& SmallSprites()
{
    static auto list = Placements(200, 1, 1);
    return list;
}

const std::vector<Placement>& TurnedSprites()
{
    static auto list = Placements(100, 0.5, 2.0);
    return list;
}

void CanvasBackground()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawImage(0, 0, F().background.kit, 0);
}
void SdlBackground()
{
    SdlCopy(F().background, 0, 0);
}

void CanvasKeyedSprites()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
    for (auto& p : SmallSprites()) KitDrawImage(p.x, p.y, F().keyed.kit, 1);
}
void SdlKeyedSprites()
{
    SDL_SetTextureBlendMode(F().keyed.sdl, SDL_BLENDMODE_BLEND);
    for (auto& p : SmallSprites()) SdlCopy(F().keyed, p.x, p.y);
}

void CanvasAlphaSprites()
{
    KitSetDrawBlendMode(BlendModeAlpha, 200);
    for (auto& p : SmallSprites()) KitDrawImage(p.x, p.y, F().alpha.kit, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void SdlAlphaSprites()
{
    SDL_SetTextureBlendMode(F().alpha.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(F().alpha.sdl, 200);
    for (auto& p : SmallSprites()) SdlCopy(F().alpha, p.x, p.y);
}

void CanvasAdditiveSprites()
{
    KitSetDrawBlendMode(BlendModeAdd, 255);
    for (auto& p : SmallSprites()) KitDrawImage(p.x, p.y, F().glow.kit, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void SdlAdditiveSprites()
{
    SDL_SetTextureBlendMode(F().glow.sdl, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(F().glow.sdl, 255);
    for (auto& p : SmallSprites()) SdlCopy(F().glow, p.x, p.y);
}

void CanvasTurned(int filter)
{
    KitSetFilterMode(filter);
    KitSetDrawBlendMode(BlendModeAlpha, 220);
    for (auto& p : TurnedSprites()) KitDrawRotatedImage(p.x, p.y, p.scale, p.angle, F().alpha.kit, 1, 0);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void CanvasTurnedBilinear()
{
    CanvasTurned(1);
}
void CanvasTurnedNearest()
{
    CanvasTurned(0);
}
void SdlTurned()
{
    SDL_SetTextureBlendMode(F().alpha.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(F().alpha.sdl, 220);
    SDL_SetTextureScaleMode(F().alpha.sdl, SDL_ScaleModeNearest);
    for (auto& p : TurnedSprites()) SdlRotated(F().alpha, p);
}

void CanvasTurnedAdditive()
{
    KitSetFilterMode(1);
    KitSetDrawBlendMode(BlendModeAdd, 255);
    for (auto& p : TurnedSprites()) KitDrawRotatedImage(p.x, p.y, p.scale, p.angle, F().glow.kit, 1, 0);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void SdlTurnedAdditive()
{
    SDL_SetTextureBlendMode(F().glow.sdl, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(F().glow.sdl, 255);
    SDL_SetTextureScaleMode(F().glow.sdl, SDL_ScaleModeNearest);
    for (auto& p : TurnedSprites()) SdlRotated(F().glow, p);
}

void CanvasQuads()
{
    KitSetFilterMode(1);
    KitSetDrawBlendMode(BlendModeAdd, 200);
    for (auto& p : TurnedSprites())
        KitDrawImageQuad(p.x, p.y, p.x + 60, p.y + 10, p.x + 50, p.y + 70, p.x - 5, p.y + 55, F().glow.kit, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void SdlQuads()
{
    SDL_SetTextureBlendMode(F().glow.sdl, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(F().glow.sdl, 255);
    const int indices[6] = {0, 1, 3, 1, 2, 3};
    for (auto& p : TurnedSprites()) {
        SDL_Color c{255, 255, 255, 200};
        float x = float(p.x), y = float(p.y);
        SDL_Vertex v[4] = {{{x, y}, c, {0, 0}},
                           {{x + 60, y + 10}, c, {1, 0}},
                           {{x + 50, y + 70}, c, {1, 1}},
                           {{x - 5, y + 55}, c, {0, 1}}};
        SDL_RenderGeometry(F().renderer, F().glow.sdl, v, 4, indices, 6);
    }
}

void CanvasVeil()
{
    KitSetDrawBlendMode(BlendModeAlpha, 120);
    KitDrawBox(0, 0, 800, 600, 0x102030, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void SdlVeil()
{
    SDL_SetRenderDrawBlendMode(F().renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(F().renderer, 0x10, 0x20, 0x30, 120);
    SDL_Rect all{0, 0, 800, 600};
    SDL_RenderFillRect(F().renderer, &all);
}

// The clear at the top of every frame (the canvas also resets the model depth under it).
void CanvasClear()
{
    KitClearScreen();
}
void SdlClear()
{
    SDL_SetRenderDrawColor(F().renderer, 0, 0, 0, 255);
    SDL_RenderClear(F().renderer);
}

void CanvasLines()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
    for (auto& p : SmallSprites()) KitDrawLine(p.x, p.y, 800 - p.y, p.x, 0xFFFF00, 1);
}
void SdlLines()
{
    SDL_SetRenderDrawBlendMode(F().renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(F().renderer, 255, 255, 0, 255);
    for (auto& p : SmallSprites()) SDL_RenderDrawLine(F().renderer, p.x, p.y, 800 - p.y, p.x);
}

void CanvasText()
{
    KitSetDrawBlendMode(BlendModeAlpha, 255);
    for (int i = 0; i < 30; ++i) KitDrawImage(40 + (i % 3) * 250, 20 + i * 19, F().text.kit, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}
void SdlText()
{
    SDL_SetTextureBlendMode(F().text.sdl, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < 30; ++i) SdlCopy(F().text, 40 + (i % 3) * 250, 20 + i * 19);
}

const Kind kKinds[] = {
    {"OpaqueBackground", CanvasBackground, SdlBackground},
    {"KeyedSprites200", CanvasKeyedSprites, SdlKeyedSprites},
    {"AlphaSprites200", CanvasAlphaSprites, SdlAlphaSprites},
    {"AdditiveSprites200", CanvasAdditiveSprites, SdlAdditiveSprites},
    {"TurnedBilinear100", CanvasTurnedBilinear, SdlTurned},
    {"TurnedNearest100", CanvasTurnedNearest, SdlTurned},
    {"TurnedAdditive100", CanvasTurnedAdditive, SdlTurnedAdditive},
    {"Quads100", CanvasQuads, SdlQuads},
    {"FullScreenVeil", CanvasVeil, SdlVeil},
    {"ClearScreen", CanvasClear, SdlClear},
    {"Lines200", CanvasLines, SdlLines},
    {"TextRuns30", CanvasText, SdlText},
};

// ---- the busy frame ----------------------------------------------------------------------------------------

// About 600 draws: two full-screen backgrounds, 200 turned bilinear sprites of 32..128 pixels in alpha and
// add, 200 small keyed sprites, 50 boxes and lines, 30 text-sized runs.
void CanvasBusyFrame()
{
    static auto turned = Placements(200, 0.5, 2.0);
    static auto small = Placements(200, 1, 1);
    KitSetFilterMode(1);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawImage(0, 0, F().background.kit, 0);
    KitDrawImage(0, 0, F().overlay.kit, 1);
    for (size_t i = 0; i < turned.size(); ++i) {
        const Placement& p = turned[i];
        bool add = i % 2;
        KitSetDrawBlendMode(add ? BlendModeAdd : BlendModeAlpha, 200);
        KitDrawRotatedImage(p.x, p.y, p.scale, p.angle, add ? F().glow.kit : F().alpha.kit, 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
    for (auto& p : small) KitDrawImage(p.x, p.y, F().keyed.kit, 1);
    for (int i = 0; i < 25; ++i) {
        KitSetDrawBlendMode(BlendModeAlpha, 120);
        KitDrawBox(20 + i * 30, 500, 40 + i * 30, 580, 0x304050, 1);
        KitSetDrawBlendMode(BlendModeNone, 255);
        KitDrawLine(10, 10 + i * 20, 790, 30 + i * 20, 0xFFFFFF, 1 + i % 2);
    }
    KitSetDrawBlendMode(BlendModeAlpha, 255);
    for (int i = 0; i < 30; ++i) KitDrawImage(40 + (i % 3) * 250, 20 + i * 19, F().text.kit, 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void SdlBusyFrame()
{
    static auto turned = Placements(200, 0.5, 2.0);
    static auto small = Placements(200, 1, 1);
    SDL_Renderer* r = F().renderer;
    SdlCopy(F().background, 0, 0);
    SDL_SetTextureBlendMode(F().overlay.sdl, SDL_BLENDMODE_BLEND);
    SdlCopy(F().overlay, 0, 0);
    SDL_SetTextureScaleMode(F().alpha.sdl, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(F().glow.sdl, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(F().alpha.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(F().glow.sdl, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(F().alpha.sdl, 200);
    SDL_SetTextureAlphaMod(F().glow.sdl, 200);
    for (size_t i = 0; i < turned.size(); ++i) SdlRotated(i % 2 ? F().glow : F().alpha, turned[i]);
    SDL_SetTextureBlendMode(F().keyed.sdl, SDL_BLENDMODE_BLEND);
    for (auto& p : small) SdlCopy(F().keyed, p.x, p.y);
    for (int i = 0; i < 25; ++i) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 0x30, 0x40, 0x50, 120);
        SDL_Rect box{20 + i * 30, 500, 20, 80};
        SDL_RenderFillRect(r, &box);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
        SDL_RenderDrawLine(r, 10, 10 + i * 20, 790, 30 + i * 20);
    }
    SDL_SetTextureBlendMode(F().text.sdl, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < 30; ++i) SdlCopy(F().text, 40 + (i % 3) * 250, 20 + i * 19);
}

// ---- runners and the ratio table ---------------------------------------------------------------------------

void RunCanvas(benchmark::State& state, void (*draw)())
{
    SetUpFixture();
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(KitTestGetCanvas()[1234]);
    }
}

void RunSdl(benchmark::State& state, void (*draw)())
{
    SetUpFixture();
    for (auto _ : state) {
        draw();
        SDL_RenderFlush(F().renderer);
        benchmark::DoNotOptimize(static_cast<uint32_t*>(F().target->pixels)[1234]);
    }
}

// The opaque copy's bytes moved between two buffers of the picture's size with no drawing code at all: by the C
// library's copy, by one string move (on x86) and by stores that go around the cache. They are printed beside the
// canvas's and SDL's copies of the same picture, as measured: how much of a copy's time is the moving of its bytes.
// They are no bound on a copy: on some machines the canvas's copy is faster than all three.
void CopyLibrary(void* to, const void* from, size_t bytes)
{
    std::memcpy(to, from, bytes);
}

void CopyStringMove(void* to, const void* from, size_t bytes)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
#else
    std::memcpy(to, from, bytes);
#endif
}

// Stores that go around the cache, 16 bytes at a time (SDL's own opaque blit copies so): no line of the target is
// read first, so a copy larger than the cache moves fewer bytes.
void CopyAroundCache(void* to, const void* from, size_t bytes)
{
#if defined(__SSE2__)
    auto* d = static_cast<__m128i*>(to);
    const auto* s = static_cast<const __m128i*>(from);
    size_t n = bytes / 16;
    if ((reinterpret_cast<uintptr_t>(d) & 15) == 0) {
        for (size_t i = 0; i < n; ++i) _mm_stream_si128(d + i, _mm_loadu_si128(s + i));
        _mm_sfence();
    } else {
        n = 0;
    }
    std::memcpy(static_cast<char*>(to) + n * 16, static_cast<const char*>(from) + n * 16, bytes - n * 16);
#else
    std::memcpy(to, from, bytes);
#endif
}

void RunCopyFloor(benchmark::State& state, void (*copy)(void*, const void*, size_t))
{
    SetUpFixture();
    const size_t bytes = size_t(F().background.w) * size_t(F().background.h) * 4;
    std::vector<uint32_t> from(bytes / 4, 0x01020304u), to(bytes / 4);
    for (auto _ : state) {
        copy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to[1234]);
        benchmark::ClobberMemory();
    }
}

constexpr double kSpeedUpGoal = 1.5; // every draw kind at least this much faster than SDL's software renderer

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the table uses the fastest repetition (others on a shared machine only add noise).
        for (const Run& run : runs) {
            if (run.iterations <= 0) continue;
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto it = secondsPerIteration_.find(name);
            if (it == secondsPerIteration_.end() || seconds < it->second) secondsPerIteration_[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s %12s %9s   %s\n", "draw kind", "canvas", "sdl", "speed-up", "goal");
        for (const Kind& k : kKinds) Row(k.name, std::string("Canvas/") + k.name, std::string("Sdl/") + k.name);
        Row("BusyFrame", "Canvas/BusyFrame", "Sdl/BusyFrame");
        CopyRows();
        auto it = secondsPerIteration_.find("Canvas/BusyFrame");
        if (it != secondsPerIteration_.end())
            std::printf("\nsynthetic busy draw list: %.2f ms, %.1f %% of the 17 ms frame budget (the game's heaviest "
                        "frame is bench_ingame_frame's BusyFrame)\n",
                        it->second * 1e3, it->second * 1e3 / 17.0 * 100.0);
    }

private:
    // The opaque copy of the same picture by the canvas and by SDL, and its bytes moved with no drawing code, each
    // with SDL's time over it. Figures only: which is fastest changes from machine to machine and run to run.
    void CopyRows()
    {
        const char* const rows[][2] = {
            {"Canvas/OpaqueBackground", "canvas's opaque copy"},
            {"Sdl/OpaqueBackground", "SDL's opaque copy"},
            {"Floor/LibraryCopy", "C library copy"},
            {"Floor/StringMove", "string move"},
            {"Floor/AroundCache", "stores around the cache"},
        };
        auto sdl = secondsPerIteration_.find("Sdl/OpaqueBackground");
        if (sdl == secondsPerIteration_.end()) return;
        std::printf("\nthe opaque copy of one picture, and the same bytes moved with no drawing code (last three):\n");
        std::printf("%-26s %12s %14s\n", "copy", "time", "SDL's over it");
        for (const auto& row : rows) {
            auto it = secondsPerIteration_.find(row[0]);
            if (it == secondsPerIteration_.end() || it->second <= 0.0) continue;
            std::printf("%-26s %9.1f us %13.2fx\n", row[1], it->second * 1e6, sdl->second / it->second);
        }
    }

    // Speed-up: SDL's time over the canvas's for the same draw list.
    void Row(const char* name, const std::string& canvas, const std::string& sdl)
    {
        auto c = secondsPerIteration_.find(canvas), s = secondsPerIteration_.find(sdl);
        if (c == secondsPerIteration_.end() || s == secondsPerIteration_.end()) return;
        const double speedUp = c->second > 0.0 ? s->second / c->second : 0.0;
        std::printf("%-22s %9.1f us %9.1f us %8.2fx   >= %.1fx: %s\n", name, c->second * 1e6, s->second * 1e6, speedUp,
                    kSpeedUpGoal, speedUp >= kSpeedUpGoal ? "met" : "NOT MET");
    }

    std::map<std::string, double> secondsPerIteration_; // CPU time: the machine may be shared
};

} // namespace

int main(int argc, char** argv)
{
    auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const Kind& k : kKinds) {
        benchmark::RegisterBenchmark((std::string("Canvas/") + k.name).c_str(), RunCanvas, k.canvas)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string("Sdl/") + k.name).c_str(), RunSdl, k.sdl)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    }
    benchmark::RegisterBenchmark("Floor/LibraryCopy", RunCopyFloor, CopyLibrary)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("Floor/StringMove", RunCopyFloor, CopyStringMove)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("Floor/AroundCache", RunCopyFloor, CopyAroundCache)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("Canvas/BusyFrame", RunCanvas, CanvasBusyFrame)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("Sdl/BusyFrame", RunSdl, SdlBusyFrame)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    KitShutdown();
    return 0;
}
