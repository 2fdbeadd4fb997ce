// A text-heavy frame: 40 lines of mixed kana, kanji and ASCII at three sizes, from warm glyph caches (the
// state of every frame after the first). The counter "frame_budget" is the share of a 17 ms frame spent.
#include "kit/kit.h"
#include "kit/kit_test.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Shift-JIS lines of the kinds the menus, the HUD and the dialogue draw.
const char* const kLines[] = {
    "\x83\x8A\x83\x76\x83\x8C\x83\x43\x95\xDB\x91\xB6 Stage 3", // リプレイ保存 Stage 3
    "\x96\xDA\x95\x57\x81\x46\x93\x47\x82\xF0\x91\x53\x96\xC5\x82\xB9\x82\xE6\x81\x42 SCORE 0012345", // 目標：敵を全滅せよ。
    "\x82\xBF\x82\xE5\x82\xC1\x82\xC6\x91\xD2\x82\xC1\x82\xC4\x81\x5B\x81\x49 (ABC) 1.04c",       // ちょっと待ってー！
    "PERK SET  HP 120/150  \x8C\x82\x94\x6A 12/30  \x83\x58\x83\x65\x81\x5B\x83\x57 5", // 撃破 ステージ
};

struct Fonts {
    FontHandle sizes[3];
    FontHandle vertical;
};

Fonts& Setup()
{
    static Fonts fonts = [] {
        KitStartOptions options{1, 1, 1};
        KitSetStartOptions(&options);
        KitStartup();
        KitSetFilterMode(1);
        const char* gothicP = "HGP\xBA\xDE\xBC\xAF\xB8" "E";
        Fonts f;
        f.sizes[0] = KitCreateFont(gothicP, 12, 1, 2);
        f.sizes[1] = KitCreateFont(gothicP, 20, 4, 2);
        f.sizes[2] = KitCreateFont(gothicP, 36, 4, 3, 2);
        f.vertical = KitCreateFont("@\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 20, 1, 2);
        return f;
    }();
    return fonts;
}

void DrawTextFrame(benchmark::State& state, int kind)
{
    Fonts& f = Setup();
    KitSetDrawBlendMode(kind == 1 ? BlendModeAlpha : BlendModeNone, 200);
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            const char* line = kLines[i % 4];
            FontHandle font = f.sizes[i % 3];
            int y = (i * 15) % 580;
            switch (kind) {
            case 0:
            case 1:
                KitDrawText(10 + (i % 2) * 200, y, line, 0xFFFFFF, font, 0);
                break;
            case 2:
                KitDrawScaledText(10, y, 0.9, 0.8, line, 0xFFFFFF, font);
                break;
            case 3:
                KitDrawVerticalText(780 - i * 19, 10, line, 0, f.vertical);
                break;
            }
        }
        benchmark::DoNotOptimize(KitTestGetCanvas());
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
    state.counters["frame_budget"] =
        benchmark::Counter(double(state.iterations()) * 0.017, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 40);
}

void TextFramePlain(benchmark::State& state) { DrawTextFrame(state, 0); }
void TextFrameAlpha(benchmark::State& state) { DrawTextFrame(state, 1); }
void TextFrameScaled(benchmark::State& state) { DrawTextFrame(state, 2); }
void TextFrameVertical(benchmark::State& state) { DrawTextFrame(state, 3); }

// Measuring, as the menus do for centring.
void TextWidths(benchmark::State& state)
{
    Fonts& f = Setup();
    int sum = 0;
    for (auto _ : state)
        for (int i = 0; i < 40; ++i) sum += KitGetTextWidth(kLines[i % 4], -1, f.sizes[i % 3]);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 40);
}

} // namespace

BENCHMARK(TextFramePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextFrameAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextFrameScaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextFrameVertical)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWidths)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
