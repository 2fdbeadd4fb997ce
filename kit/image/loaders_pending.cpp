// Placeholder until the decoders land.
#include "kit/kit_internal.h"

// Each load here fails with -1, the same result the file loaders give for an unreadable file.
ImageHandle KitLoadImage(const char*, int) { return -1; }
ImageHandle KitLoadMirroredImage(const char*) { return -1; }
int KitLoadImageStrip(const char*, int cells, int, int, int, int, ImageHandle* handles)
{
    // Every handle is set to -1 when an array is given; a zero or negative count writes nothing.
    for (int i = 0; handles && i < cells; ++i) handles[i] = -1;
    return -1;
}
int KitLoadMirroredImageStrip(const char* path, int cells, int perRow, int rows, int w, int h, ImageHandle* handles)
{
    // Passes everything on, so it fails the same way as the plain strip.
    return KitLoadImageStrip(path, cells, perRow, rows, w, h, handles);
}
ImageHandle KitCreateImageFromMemory(const void*, int, const void*, int) { return -1; }
