// Reading the kit's record of draw calls in a test: the draws of one text, one image or one kind, so a screen
// is held to the positions, colours and alphas it is meant to show.
#pragma once

#include "kit/kit_test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vqtest {

// Keeps the draw calls made while it lives.
class DrawRecording {
public:
    DrawRecording() { KitTestRecordDraws(1); }
    ~DrawRecording() { KitTestRecordDraws(0); }
    DrawRecording(const DrawRecording&) = delete;
    DrawRecording& operator=(const DrawRecording&) = delete;
    // Forgets what was drawn so far (before the frame a test looks at).
    void Restart() { KitTestRecordDraws(1); }
    const std::vector<KitDrawRecord>& All() const { return KitTestDrawRecords(); }
};

inline uint32_t Rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// The draws of exactly this text, in order.
inline std::vector<KitDrawRecord> TextDraws(const std::string& text)
{
    std::vector<KitDrawRecord> found;
    for (const KitDrawRecord& r : KitTestDrawRecords())
        if (r.kind == 'T' && r.text == text) found.push_back(r);
    return found;
}

// The first draw of this text in this colour (a glow's dark passes and a shadow are other colours); null when
// it was not drawn.
inline const KitDrawRecord* FindText(const std::string& text, uint32_t colour)
{
    for (const KitDrawRecord& r : KitTestDrawRecords())
        if (r.kind == 'T' && r.text == text && r.colour == colour) return &r;
    return nullptr;
}

// The draws of one image handle, in order.
inline std::vector<KitDrawRecord> ImageDraws(int image)
{
    std::vector<KitDrawRecord> found;
    for (const KitDrawRecord& r : KitTestDrawRecords())
        if (r.kind != 'T' && r.image == image && r.image != 0) found.push_back(r);
    return found;
}

// The draws of one kind ('B' box, 'V' triangle ...), in order.
inline std::vector<KitDrawRecord> KindDraws(char kind)
{
    std::vector<KitDrawRecord> found;
    for (const KitDrawRecord& r : KitTestDrawRecords())
        if (r.kind == kind) found.push_back(r);
    return found;
}

} // namespace vqtest
