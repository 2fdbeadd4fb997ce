// The image decoders behind the loaders: whole files in memory to straight ARGB pixel stores.
#pragma once

#include "kit/kit_internal.h"

#include <cstddef>
#include <cstdint>

namespace kit {

// Larger images are refused before anything is allocated: no asset comes near these sizes.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = (int64_t(256) << 20) / 4; // 256 MiB of ARGB

bool ImageSizeAllowed(int64_t w, int64_t h);

// Each fills `out` (size, pixels, has-alpha) and returns true, or returns false and leaves `out` empty.
bool DecodePng(const uint8_t* data, size_t size, Pixels& out);
bool DecodeBmp(const uint8_t* data, size_t size, Pixels& out);
// Chooses the decoder by the first bytes ("\x89PNG", "BM"), never by a file name.
bool DecodeImage(const uint8_t* data, size_t size, Pixels& out);

} // namespace kit
