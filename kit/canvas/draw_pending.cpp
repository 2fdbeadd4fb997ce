// Placeholder until the canvas renderer lands: draws do nothing.
#include "kit/kit_internal.h"

namespace kit {
void CanvasDrawImage(const Image&, double, double, double, double, double, double, double, bool, bool) {}
} // namespace kit

// Each public draw returns -1 and leaves the canvas unchanged.
int KitDrawImage(int, int, ImageHandle, int) { return -1; }
int KitDrawImagePart(int, int, int, int, int, int, ImageHandle, int) { return -1; }
int KitDrawRotatedImage(int, int, double, double, ImageHandle, int, int) { return -1; }
int KitDrawRotatedImageAt(int, int, int, int, double, double, ImageHandle, int, int) { return -1; }
int KitDrawImageQuad(int, int, int, int, int, int, int, int, ImageHandle, int) { return -1; }
int KitDrawRadialGauge(int, int, double, ImageHandle, double) { return -1; }
int KitDrawLine(int, int, int, int, uint32_t, int) { return -1; }
int KitDrawCircle(int, int, int, uint32_t, int, int) { return -1; }
int KitDrawBox(int, int, int, int, uint32_t, int) { return -1; }
int KitDrawTriangle(int, int, int, int, int, int, uint32_t, int) { return -1; }
int KitDrawPixel(int, int, uint32_t) { return -1; }
int KitCaptureScreen(int, int, int, int, ImageHandle) { return -1; }
int KitSaveScreenshot(int, int, int, int, const char*, int, int, int, int) { return -1; }

#include "kit/kit_test.h"
// The back buffer is returned as it stands; nothing is flushed first.
const uint32_t* KitTestGetCanvas() { return kit::BackBuffer().px.data(); }
uint64_t KitTestHashCanvas()
{
    // FNV-1a offset basis and prime, written in decimal. Only the red, green and blue bytes are
    // folded in, so an empty buffer hashes to the basis itself.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : kit::BackBuffer().px)
        for (int s = 16; s >= 0; s -= 8) h = (h ^ ((p >> s) & 0xFF)) * 1099511628211ull;
    return h;
}
// Saving a PNG always fails here.
int KitTestSaveCanvasPng(const char*) { return -1; }
