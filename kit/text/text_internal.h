// What the text group's files share: faces, font handles and their glyph caches.
#pragma once

#include "kit/kit_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kit::text {

// One font file in memory: its FreeType face and HarfBuzz face share the bytes.
struct Face {
    WholeFile file; // the face's bytes: FreeType and HarfBuzz read them in place
    std::string hostPath; // where it came from, for messages and tests
    int index = 0;        // which face of the file
    FT_Face ft = nullptr;
    hb_face_t* hb = nullptr;
    std::vector<std::string> families; // UTF-8 family names found in its name table
    ~Face();
};

// A rendered glyph: 8-bit coverage, and the edge (the stroked outline) when the font has one. Offsets are
// from the pen position on the baseline to the bitmap's top-left, y down.
struct Glyph {
    int w = 0, h = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;
    int ew = 0, eh = 0, eleft = 0, etop = 0;
    std::vector<uint8_t> edge;
    int advance = 0; // horizontal advance in whole pixels
};

enum : int {
    FontTypeNormal = 0,
    FontTypeEdge = 1,
    FontTypeAntialiased = 2,
    FontTypeAntialiasedEdge = 3,
};

struct Font {
    uint64_t serial = 0; // never reused: what the draw caches know a font by
    std::shared_ptr<Face> face;
    FT_Size size = nullptr;
    hb_font_t* hb = nullptr;
    int cellHeight = 0;
    int thickness = 0;
    int type = FontTypeAntialiasedEdge;
    int edgeSize = 0; // 0: no edge drawn
    int spacing = 0;
    bool vertical = false;
    int ascent = 0;  // whole pixels above the baseline
    int descent = 0; // whole pixels below it (positive)
    std::unordered_map<uint32_t, Glyph> byChar;    // horizontal, by code point
    std::unordered_map<uint32_t, Glyph> byGlyphId; // upright vertical forms, by glyph id
    std::unordered_map<uint32_t, Glyph> turned;    // half-width characters turned for vertical writing
    ~Font();
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    Font(Font&&) = delete;
};

// The font behind a handle (kKitDefaultFont included), or null.
Font* GetFont(int handle);
FT_Library Library();

const Glyph& CharGlyph(Font& font, char32_t cp);
const Glyph& GlyphById(Font& font, uint32_t glyphId);
const Glyph& TurnedGlyph(Font& font, char32_t cp);

// The string as code points, valid until the next call; repeated strings are converted once.
const std::u32string& CodePoints(std::string_view sjis);

// Host path of the file a Shift-JIS face name resolves to ("" when none).
std::string ResolveFaceFile(const char* sjisFace);

// Drops whatever the draw caches keep of a font (its destructor calls it).
void ForgetFontDraws(uint64_t fontSerial);

// What the cache of composed text runs holds, against its bounds.
struct RunCacheUsage {
    size_t runs = 0, bytes = 0;         // kept runs and their pixel bytes
    size_t maxRuns = 0, maxBytes = 0;   // the bounds
    size_t layouts = 0, maxLayouts = 0; // kept layouts (sizes of strings) and their bound
};
RunCacheUsage RunCacheUsageNow();

// Shutdown of each part of the group (kit::TextShutdown calls them).
void ShutdownFonts();
void ShutdownDraw();
void ShutdownInput();

} // namespace kit::text
