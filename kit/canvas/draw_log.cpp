// The record of draw calls that the tests read: what was drawn where, with which colour and blend, so a test
// can hold a screen to its numbers rather than to a picture.
#include "kit/kit_internal.h"
#include "kit/kit_test.h"

#include <algorithm>
#include <cstring>

namespace kit {

bool drawLogOn = false;

namespace {

std::vector<KitDrawRecord>& Records()
{
    static std::vector<KitDrawRecord> records;
    return records;
}

} // namespace

void LogDraw(char kind, int x, int y, std::initializer_list<int> more, double scaleX, double scaleY, double angle,
             int image, uint32_t colour, int fill, const char* text, size_t textLength)
{
    const DrawState& s = State();
    KitDrawRecord r{};
    r.kind = kind;
    r.x = x;
    r.y = y;
    std::copy_n(more.begin(), std::min<size_t>(more.size(), 6), r.more);
    r.scaleX = scaleX;
    r.scaleY = scaleY;
    r.angle = angle;
    r.image = image;
    r.colour = colour & 0xFFFFFF;
    r.fill = fill;
    r.blendMode = s.blendMode;
    r.blendParam = s.blendParam;
    r.brightR = s.brightR;
    r.brightG = s.brightG;
    r.brightB = s.brightB;
    r.target = s.targetHandle;
    if (text) r.text.assign(text, textLength ? textLength : std::strlen(text));
    Records().push_back(std::move(r));
}

} // namespace kit

void KitTestRecordDraws(int enabled)
{
    kit::Records().clear();
    kit::drawLogOn = enabled != 0;
}

const std::vector<KitDrawRecord>& KitTestDrawRecords()
{
    return kit::Records();
}
