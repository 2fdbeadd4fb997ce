// What the canvas tests share: a headless kit with a fresh canvas, images built pixel by pixel, and reads of
// the back buffer.
#pragma once

#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace canvastest {

using PixelFn = std::function<uint32_t(int x, int y)>;

// An image of the given pixels (0xAARRGGBB; images without alpha keep 0xFF in the top byte).
inline ImageHandle MakeImage(int w, int h, bool hasAlpha, const PixelFn& pixel)
{
    kit::Image img;
    img.store = std::make_shared<kit::Pixels>(w, h, hasAlpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixel(x, y);
            img.store->Row(y)[x] = hasAlpha ? p : (p | 0xFF000000u);
        }
    img.w = w;
    img.h = h;
    return kit::Images().Add(std::move(img));
}

inline ImageHandle MakeSolid(int w, int h, uint32_t argb, bool hasAlpha = false)
{
    return MakeImage(w, h, hasAlpha, [argb](int, int) { return argb; });
}

// RGB of a back-buffer pixel.
inline uint32_t Px(int x, int y)
{
    return KitTestGetCanvas()[y * kKitScreenWidth + x] & 0xFFFFFFu;
}

inline std::vector<uint32_t> CanvasCopy()
{
    const uint32_t* p = KitTestGetCanvas();
    return std::vector<uint32_t>(p, p + kKitScreenWidth * kKitScreenHeight);
}

// Pixels whose RGB differs from `colour`, inside [x1, x2) x [y1, y2).
inline int CountNot(uint32_t colour, int x1 = 0, int y1 = 0, int x2 = kKitScreenWidth, int y2 = kKitScreenHeight)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += Px(x, y) != colour;
    return n;
}

// Every test starts on a black canvas with the start-up draw state.
class CanvasTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vqtest::HeadlessTest::SetUp();
        kit::CanvasReset();
    }
    void TearDown() override
    {
        kit::CanvasReset();
        vqtest::HeadlessTest::TearDown();
    }
};

} // namespace canvastest
