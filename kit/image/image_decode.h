// The image decoders behind the loaders: whole files in memory to straight ARGB pixel stores.
#pragma once

#include "kit/kit_internal.h"

#include <cstddef>
#include <cstdint>

namespace kit {

// Larger images are refused before anything is allocated. The game's largest image is 974 x 2560
// (1.76 million pixels); these leave room for more than four times that, and keep what a few bytes of
// run-length data can make the decoder allocate and fill to 32 MiB.
constexpr int kMaxImageSide = 4096;
constexpr int64_t kMaxImagePixels = int64_t(4096) * 2048;

// Also notes the refusal for ImageDecodeProblem.
bool ImageSizeAllowed(int64_t w, int64_t h);
// Why the last DecodeImage on this thread failed, in words.
const char* ImageDecodeProblem();

// Each fills `out` (size, pixels, has-alpha) and returns true, or returns false and leaves `out` empty.
bool DecodePng(const uint8_t* data, size_t size, Pixels& out);
// The general PNG reader alone, which DecodePng leaves every file to that is not plain 8-bit RGB or RGBA.
bool DecodePngWithLibpng(const uint8_t* data, size_t size, Pixels& out);
bool DecodeBmp(const uint8_t* data, size_t size, Pixels& out);
// Three-byte pixels to opaque ARGB, four at a time where SSSE3 is there; returns how many it converted, the
// caller doing the rest (the last few always). bgr: the bytes run blue, green, red (BMP), else red, green, blue.
size_t SpreadThreeBytePixels(const uint8_t* src, uint32_t* dst, size_t pixels, bool bgr);
// Chooses the decoder by the first bytes ("\x89PNG", "BM"), never by a file name.
bool DecodeImage(const uint8_t* data, size_t size, Pixels& out);

} // namespace kit
