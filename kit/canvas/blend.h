// The canvas's colour arithmetic: every blend mode, the colour scale and the transparency rule, in integers.
//
// Notation per channel: d destination, c source colour after the colour scale, sA source alpha (the image's
// alpha, the colour key as 0 or 255, glyph coverage, or 255), p the blend parameter clamped to 0..255 and
// k = Mul255(sA, p).
//
//   mode  0 none             transparent draws Lerp255(d, c, sA), opaque draws c
//   mode  1 alpha            Lerp255(d, c, k)
//   mode  2 add              min(255, d + Mul255(c, k))
//   mode  3 subtract         max(0, d - Mul255(c, k))
//   mode  4 multiply         Mul255(d, c) where sA > 0, d elsewhere (p unused)
//   mode 10 inverted source  Lerp255(d, 255 - c, k)
//   mode 11 alpha multiply   Mul255(d, 255 - k + Mul255(c, k))
//
// 1:1 draws and shapes use these straight forms. Scaled, rotated and four-point draws sample premultiplied
// colour (so a bilinear edge never drags in the colour of a transparent neighbour); their forms below give
// the same bytes wherever sA is 0 or 255 and differ only in the rounding of part-transparent pixels (and
// multiply, which there fades with the alpha instead of applying in full).
#pragma once

#include <cstdint>

namespace kit {

// t / 255 rounded to nearest, exact for 0 <= t <= 65025. Stays below 2^16 up to t = 65152, which the
// premultiplied forms and the 16-bit SIMD lanes rely on.
constexpr uint32_t Div255(uint32_t t)
{
    return (t + 128 + ((t + 128) >> 8)) >> 8;
}

constexpr uint32_t Mul255(uint32_t a, uint32_t b)
{
    return Div255(a * b);
}

constexpr uint32_t Lerp255(uint32_t d, uint32_t c, uint32_t k)
{
    return Div255(c * k + d * (255 - k));
}

// Parameters and colour-scale values reach the kit unchecked from game formulas (318, 3600 - 12t, -5 ...).
constexpr int ClampBlendParameter(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

constexpr bool IsBlendMode(int mode)
{
    return (mode >= 0 && mode <= 4) || mode == 10 || mode == 11;
}

// Calls pick.template operator()<Mode>() for the blend mode as a constant; returns its result, or a default
// one (a null loop) for a mode the canvas does not know. Loops made once per mode are picked through it.
template <class Pick>
auto ForBlendMode(int mode, Pick&& pick) -> decltype(pick.template operator()<0>())
{
    switch (mode) {
    case 0: return pick.template operator()<0>();
    case 1: return pick.template operator()<1>();
    case 2: return pick.template operator()<2>();
    case 3: return pick.template operator()<3>();
    case 4: return pick.template operator()<4>();
    case 10: return pick.template operator()<10>();
    case 11: return pick.template operator()<11>();
    default: return {};
    }
}

// How a source pixel's alpha is found.
enum class SourceKind : uint8_t {
    Opaque, // transparent flag off: alpha 255, the image's own alpha ignored
    Keyed,  // no alpha channel: pure black (RGB 0, 0, 0) is transparent
    Alpha,  // the alpha byte
};

constexpr uint32_t SourceAlpha(SourceKind kind, uint32_t pixel)
{
    return kind == SourceKind::Opaque ? 255u
           : kind == SourceKind::Keyed ? ((pixel & 0xFFFFFFu) ? 255u : 0u)
                                       : pixel >> 24;
}

// One channel, straight source colour.
template <int Mode>
constexpr uint32_t BlendChannel(uint32_t d, uint32_t c, uint32_t sA, uint32_t k)
{
    if constexpr (Mode == 0) {
        return Lerp255(d, c, sA);
    } else if constexpr (Mode == 1) {
        return Lerp255(d, c, k);
    } else if constexpr (Mode == 2) {
        uint32_t s = d + Mul255(c, k);
        return s > 255 ? 255 : s;
    } else if constexpr (Mode == 3) {
        uint32_t s = Mul255(c, k);
        return d > s ? d - s : 0;
    } else if constexpr (Mode == 4) {
        return sA ? Mul255(d, c) : d;
    } else if constexpr (Mode == 10) {
        return Lerp255(d, 255 - c, k);
    } else {
        static_assert(Mode == 11, "not a blend mode");
        return Mul255(d, 255 - k + Mul255(c, k));
    }
}

// One channel, premultiplied source colour pc: c times sA / 255, never above sA (the samplers round it as
// (c * (sA + 1)) >> 8, exact where sA is 0 or 255).
template <int Mode>
constexpr uint32_t BlendChannelPremultiplied(uint32_t d, uint32_t pc, uint32_t sA, uint32_t p, uint32_t k)
{
    if constexpr (Mode == 0) {
        return pc + Div255(d * (255 - sA));
    } else if constexpr (Mode == 1) {
        return Div255(pc * p + d * (255 - k));
    } else if constexpr (Mode == 2) {
        uint32_t s = d + Mul255(pc, p);
        return s > 255 ? 255 : s;
    } else if constexpr (Mode == 3) {
        uint32_t s = Mul255(pc, p);
        return d > s ? d - s : 0;
    } else if constexpr (Mode == 4) {
        return Div255(d * (255 - sA + pc));
    } else if constexpr (Mode == 10) {
        return Div255((sA - pc) * p + d * (255 - k));
    } else {
        static_assert(Mode == 11, "not a blend mode");
        return Mul255(d, 255 - k + Mul255(pc, p));
    }
}

// Whole pixels, 0x??RRGGBB in and 0xFFRRGGBB out (canvas pixels are opaque).
template <int Mode>
constexpr uint32_t BlendPixel(uint32_t dst, uint32_t rgb, uint32_t sA, uint32_t k)
{
    uint32_t r = BlendChannel<Mode>((dst >> 16) & 0xFF, (rgb >> 16) & 0xFF, sA, k);
    uint32_t g = BlendChannel<Mode>((dst >> 8) & 0xFF, (rgb >> 8) & 0xFF, sA, k);
    uint32_t b = BlendChannel<Mode>(dst & 0xFF, rgb & 0xFF, sA, k);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// premultiplied = 0xAARRGGBB with RGB already multiplied by A.
template <int Mode>
constexpr uint32_t BlendPixelPremultiplied(uint32_t dst, uint32_t premultiplied, uint32_t p)
{
    uint32_t sA = premultiplied >> 24;
    uint32_t k = Mul255(sA, p);
    uint32_t r = BlendChannelPremultiplied<Mode>((dst >> 16) & 0xFF, (premultiplied >> 16) & 0xFF, sA, p, k);
    uint32_t g = BlendChannelPremultiplied<Mode>((dst >> 8) & 0xFF, (premultiplied >> 8) & 0xFF, sA, p, k);
    uint32_t b = BlendChannelPremultiplied<Mode>(dst & 0xFF, premultiplied & 0xFF, sA, p, k);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The colour scale, per channel 0..255 (255 leaves the colour alone).
struct ColourScale {
    uint32_t r = 255, g = 255, b = 255;
    constexpr bool IsIdentity() const { return (r & g & b) == 255; }
    constexpr uint32_t Apply(uint32_t rgb) const
    {
        return (Mul255((rgb >> 16) & 0xFF, r) << 16) | (Mul255((rgb >> 8) & 0xFF, g) << 8) | Mul255(rgb & 0xFF, b) |
               (rgb & 0xFF000000u);
    }
};

} // namespace kit
