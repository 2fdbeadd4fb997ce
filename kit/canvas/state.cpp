// Canvas state: the back buffer, the draw target, blend mode, colour scale and clip.
#include "kit/kit_internal.h"

#include <algorithm>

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

Pixels* TargetPixels(int* originX, int* originY, int* width, int* height)
{
    DrawState& s = State();
    if (s.targetHandle != kKitBackBuffer) {
        Image* img = GetImage(s.targetHandle);
        if (img && img->store) {
            *originX = img->x;
            *originY = img->y;
            *width = img->w;
            *height = img->h;
            return img->store.get();
        }
        s.targetHandle = kKitBackBuffer; // the target was deleted: fall back to the screen
    }
    Pixels& back = BackBuffer();
    *originX = 0;
    *originY = 0;
    *width = back.w;
    *height = back.h;
    return &back;
}

} // namespace kit

using kit::State;

uint32_t KitPackColor(int r, int g, int b)
{
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

int KitSetDrawBlendMode(int mode, int param)
{
    State().blendMode = mode;
    State().blendParam = std::clamp(param, 0, 255);
    return 0;
}

int KitSetDrawBright(int r, int g, int b)
{
    State().brightR = std::clamp(r, 0, 255);
    State().brightG = std::clamp(g, 0, 255);
    State().brightB = std::clamp(b, 0, 255);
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

int KitClearScreen()
{
    int ox, oy, w, h;
    kit::Pixels* p = kit::TargetPixels(&ox, &oy, &w, &h);
    for (int y = 0; y < h; ++y) std::fill_n(p->Row(oy + y) + ox, w, 0xFF000000u);
    return 0;
}
