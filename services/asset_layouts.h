// The size of every image the game loads and how each strip is cut into cells. The loaders and the
// stand-in data generator both read this one table, so an image and the code that cuts it cannot disagree.
#pragma once

#include "kit/kit.h"

#include <cstdint>

struct AssetImageLayout {
    const char* path; // as the game loads it, e.g. "RES\\sys\\SUUJI.png"
    int16_t width;    // the whole image
    int16_t height;
    int16_t cells;    // 0: loaded whole (or cut by hand into sub-images)
    int16_t perRow;
    int16_t rows;
    int16_t cellWidth;
    int16_t cellHeight;
};

// One row per image, plus further rows for an image cut more than one way (same path, same size).
extern const AssetImageLayout kAssetImageLayouts[];
extern const int kAssetImageLayoutCount;

// The cut-th layout of an image (0 for the usual one), matched ignoring ASCII case and the kind of
// separator. Null when the table has no such row.
const AssetImageLayout* FindAssetImageLayout(const char* path, int cut = 0);

// Loads a strip with the table's layout into `handles` (room for its cells). -1, with the handles left
// untouched, when the table has no strip of that path and cut; else as KitLoadImageStrip.
inline int LoadImageStripByLayout(const char* path, ImageHandle* handles, int cut = 0, int mirrored = 0)
{
    const AssetImageLayout* layout = FindAssetImageLayout(path, cut);
    if (!layout || layout->cells <= 0) return -1;
    return mirrored ? KitLoadMirroredImageStrip(path, layout->cells, layout->perRow, layout->rows, layout->cellWidth,
                                                layout->cellHeight, handles)
                    : KitLoadImageStrip(path, layout->cells, layout->perRow, layout->rows, layout->cellWidth,
                                        layout->cellHeight, handles);
}
