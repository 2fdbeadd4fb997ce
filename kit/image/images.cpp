// The image table: drawable images, sub-images, sizes and deletion.
#include "kit/kit_internal.h"

namespace kit {

HandleTable<Image>& Images()
{
    static HandleTable<Image> table(HandleKind::Image);
    return table;
}

Image* GetImage(int handle)
{
    return Images().Get(handle);
}

void ImagesShutdown()
{
    FlushScreenDraws();
    KitEndImagePreload();
    Images().Clear();
}

} // namespace kit

ImageHandle KitCreateImage(int w, int h)
{
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return -1;
    kit::Image img;
    img.store = std::make_shared<kit::Pixels>(w, h, false);
    img.w = w;
    img.h = h;
    img.drawable = true;
    return kit::Images().Add(std::move(img));
}

ImageHandle KitCreateSubImage(int x, int y, int w, int h, ImageHandle parent)
{
    kit::Image* p = kit::GetImage(parent);
    if (!p || w <= 0 || h <= 0 || x < 0 || y < 0 || x > p->w - w || y > p->h - h) return -1;
    kit::Image sub;
    sub.store = p->store; // the pixels live while any view does
    sub.x = p->x + x;
    sub.y = p->y + y;
    sub.w = w;
    sub.h = h;
    sub.drawable = p->drawable;
    return kit::Images().Add(std::move(sub));
}

int KitGetImageSize(ImageHandle image, int* w, int* h)
{
    kit::Image* img = kit::GetImage(image);
    if (w) *w = img ? img->w : 0;
    if (h) *h = img ? img->h : 0;
    return img ? 0 : -1;
}

int KitDeleteAllImages()
{
    kit::Images().Clear(); // a kept screen draw keeps the picture it reads alive until it is painted
    if (kit::State().targetHandle != kKitBackBuffer) KitSetDrawTarget(kKitBackBuffer);
    return 0;
}
