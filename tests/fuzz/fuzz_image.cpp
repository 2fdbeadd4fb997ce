// The PNG and BMP decoders on arbitrary bytes, through the kit's loader for images in memory.
#include "kit/kit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 24)) return 0;
    const int n = int(size);
    ImageHandle image = KitCreateImageFromMemory(data, n, nullptr, 0);
    int w = 0, h = 0;
    if (image > 0 && KitGetImageSize(image, &w, &h) == 0 && w > 0 && h > 0) {
        // The same bytes as their own alpha image, and a sub-image of the result.
        ImageHandle withAlpha = KitCreateImageFromMemory(data, n, data, n);
        ImageHandle sub = KitCreateSubImage(w / 2, h / 2, w - w / 2, h - h / 2, image);
        if (withAlpha <= 0 || sub <= 0) __builtin_trap();
        KitDeleteHandle(sub);
        KitDeleteHandle(withAlpha);
    }
    if (image > 0) KitDeleteHandle(image);
    return 0;
}
