// Fonts: faces found on the system or registered from the game's data, font handles, glyph rendering and
// the glyph caches.
#include "kit/text/text_internal.h"
#include "kit/kit_test.h"

#include FT_GLYPH_H
#include FT_SIZES_H
#include FT_STROKER_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace kit::text {

namespace {

// Upper bound for cell heights, both for the default size and for fonts made by KitCreateFont;
// KitCreateFont also clamps spacing to plus or minus this value.
constexpr int kMaxCellHeight = 256;
// KitCreateFont caps any edge size asked for at this many pixels.
constexpr int kMaxEdgeSize = 16;
// The edge width, in pixels, used when a caller passes a negative edge size and for an edged
// default font.
constexpr int kDefaultEdgeSize = 1;
constexpr int kDefaultCellHeight = 24;

// The system faces the game's face names map to.
constexpr const char* kGothic = "IPAGothic";
// Faces asked for by the proportional game names resolve to this family; every other name falls
// back to kGothic.
constexpr const char* kPGothic = "IPAPGothic";

// Transparent hashing lets the conversion cache be searched with a std::string_view, so a lookup
// builds no std::string.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// All process-wide text state, reached only through T().
struct TextState {
    FT_Library library = nullptr;
    // A null entry records a family whose lookup or open failed, so it is not tried again.
    std::map<std::string, std::shared_ptr<Face>> systemFaces; // by family asked for
    struct Private {
        std::string key; // the game path it was read from
        std::shared_ptr<Face> face;
    };
    // Searched newest first by family, so a later registration of the same family wins.
    std::vector<Private> privateFaces; // in the order added
    HandleTable<std::unique_ptr<Font>> fonts{HandleKind::Font, 4096};
    int defaultSize = kDefaultCellHeight;
    int defaultType = FontTypeAntialiasedEdge;
    std::unique_ptr<Font> defaultFont; // rebuilt when the default size or type changes
    // Set when building the default font failed; GetFont then stops retrying until the default
    // size or type changes or fonts are shut down.
    bool defaultFailed = false;
    // Shift JIS bytes to their code points, cleared once it holds 4096 strings.
    std::unordered_map<std::string, std::u32string, StringHash, std::equal_to<>> converted;
    // Reused for every all-ASCII string CodePoints is asked for, so such strings need no cache
    // entry.
    std::u32string asciiScratch;

    // Fonts before faces before the library, also when the kit was never shut down.
    ~TextState()
    {
        // Fonts hold FT_Size objects and shared faces, and faces hold FT_Face objects, so each
        // must be released before what it depends on; FT_Done_FreeType comes last.
        fonts.Clear();
        defaultFont.reset();
        privateFaces.clear();
        systemFaces.clear();
        if (library) FT_Done_FreeType(library);
    }
};

// A function-local static, built on first use, so the state exists before any other kit call
// touches it.
TextState& T()
{
    static TextState state;
    return state;
}

// Only ASCII letters are folded; bytes from 0x80 up must match exactly, so "ipagothic" equals
// "IPAGothic" but Japanese UTF-8 names must match byte for byte.
bool EqualsAsciiFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x >= 'A' && x <= 'Z') x = uint8_t(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = uint8_t(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Decodes big-endian UTF-16 as found in sfnt name records; a trailing odd byte is dropped and an
// unpaired surrogate is written out as a three-byte sequence.
std::string Utf16BeToUtf8(const uint8_t* p, size_t n)
{
    std::string out;
    for (size_t i = 0; i + 1 < n; i += 2) {
        uint32_t c = (uint32_t(p[i]) << 8) | p[i + 1];
        // The i + 3 < n test makes sure a low half exists before it is read. For example, D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < n) {
            uint32_t lo = (uint32_t(p[i + 2]) << 8) | p[i + 3];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Every family name of the face, in every language it carries (the caption face is asked for by its
// Japanese name).
std::vector<std::string> FamilyNames(FT_Face face)
{
    std::vector<std::string> names;
    if (face->family_name) names.emplace_back(face->family_name);
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) != 0) continue;
        if (n.name_id != TT_NAME_ID_FONT_FAMILY && n.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY) continue;
        std::string s;
        // Microsoft and Unicode platform records are UTF-16BE; Mac Roman records are copied byte
        // for byte.
        if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE)
            s = Utf16BeToUtf8(n.string, n.string_len);
        else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN)
            s.assign(reinterpret_cast<const char*>(n.string), n.string_len);
        // Empty and duplicate names are dropped, so the same family stored in several platform
        // records appears once.
        if (!s.empty() && std::find(names.begin(), names.end(), s) == names.end()) names.push_back(std::move(s));
    }
    return names;
}

// Takes ownership of the bytes: FreeType and HarfBuzz both read the face straight from face->file,
// which therefore lives exactly as long as the Face.
std::shared_ptr<Face> OpenFace(WholeFile file, int index, std::string origin)
{
    // The size has to fit both FT_Long and HarfBuzz's unsigned length, so anything over INT32_MAX
    // is refused rather than truncated.
    if (!file.data || file.size == 0 || file.size > size_t(INT32_MAX) || !Library()) return nullptr;
    auto face = std::make_shared<Face>();
    face->file = std::move(file);
    face->hostPath = std::move(origin);
    face->index = index;
    if (FT_New_Memory_Face(Library(), face->file.data, FT_Long(face->file.size), index, &face->ft) != 0) {
        // Clearing the pointer keeps ~Face from handing FT_Done_Face a handle that was never
        // opened.
        face->ft = nullptr;
        return nullptr;
    }
    // Only scalable faces can be sized to any cell height.
    if (!FT_IS_SCALABLE(face->ft) || face->ft->units_per_EM == 0) return nullptr;
    FT_Select_Charmap(face->ft, FT_ENCODING_UNICODE);
    // The blob borrows the bytes without a release callback; hb_face_create keeps its own
    // reference to the blob, so dropping ours right away leaves the HarfBuzz face usable.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->file.data), unsigned(face->file.size),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->hb = hb_face_create(blob, unsigned(index));
    hb_blob_destroy(blob);
    face->families = FamilyNames(face->ft);
    return face;
}

// An empty path means no usable file was found.
struct FontFile {
    std::string path;
    int index = 0;
};

// FcFontMatch returns its closest match even when the family differs, so the result is checked
// against every family name it reports.
bool FamilyMatches(FcPattern* match, const char* family)
{
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        if (EqualsAsciiFolded(reinterpret_cast<const char*>(s), family)) return true;
    return false;
}

bool CoversJapanese(FcPattern* match)
{
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) != FcResultMatch) return false;
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

// The file fontconfig gives for the family; failing that, any face that writes Japanese, so the game still
// shows its text on a machine without the IPA fonts. Looked up once per process.
FontFile FindSystemFontFile(const char* family)
{
    // Results are cached per family, including the empty result of a failed search.
    static std::map<std::string, FontFile> found;
    auto it = found.find(family);
    if (it != found.end()) return it->second;
    FontFile result;
    // One fontconfig set-up serves every family: building it scans the font folders' caches.
    static FcConfig* const config = FcInitLoadConfigAndFonts();
    if (config) {
        // Pass 0 asks for the family itself, and pass 1 asks only for a scalable face that covers
        // "ja"; the second pass runs only when the first found no file.
        for (int pass = 0; pass < 2 && result.path.empty(); ++pass) {
            FcPattern* pattern = FcPatternCreate();
            if (pass == 0) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Configuration and default substitution must be applied to the pattern before
            // FcFontMatch, as fontconfig expects.
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult r = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config, pattern, &r)) {
                FcChar8* file = nullptr;
                int index = 0;
                bool ok = pass == 0 ? FamilyMatches(match, family) : CoversJapanese(match);
                if (ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                    // A match without an FC_INDEX keeps index 0, the first face in the file.
                    FcPatternGetInteger(match, FC_INDEX, 0, &index);
                    result.path = reinterpret_cast<const char*>(file);
                    result.index = index;
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
    }
    if (result.path.empty()) std::fprintf(stderr, "kit: no font file found for %s\n", family);
    found[family] = result;
    return result;
}

std::shared_ptr<Face> SystemFace(const char* family)
{
    TextState& t = T();
    auto it = t.systemFaces.find(family);
    if (it != t.systemFaces.end()) return it->second;
    FontFile file = FindSystemFontFile(family);
    std::shared_ptr<Face> face;
    // Families that resolve to the same face (the fallback for both, say) share one read of the file.
    for (auto& [name, other] : t.systemFaces)
        if (other && other->hostPath == file.path && other->index == file.index) face = other;
    WholeFile bytes;
    if (!face && !file.path.empty() && MapHostFile(file.path, bytes))
        face = OpenFace(std::move(bytes), file.index, file.path);
    if (!face && !file.path.empty()) std::fprintf(stderr, "kit: cannot open font file %s\n", file.path.c_str());
    // The entry is stored even when face is null.
    t.systemFaces[family] = face; // a failure is remembered too: no retry every frame
    return face;
}

std::shared_ptr<Face> PrivateFaceByFamily(std::string_view utf8Family)
{
    auto& list = T().privateFaces;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        for (auto& name : it->face->families)
            if (EqualsAsciiFolded(name, utf8Family)) return it->face;
    return nullptr;
}

// The face a game face name (UTF-8, without the '@') stands for.
std::shared_ptr<Face> FaceForName(std::string_view family)
{
    if (auto face = PrivateFaceByFamily(family)) return face;
    // The face names the game asks for, and the faces that stand in for them.
    if (family == "HGPｺﾞｼｯｸE" || EqualsAsciiFolded(family, kPGothic)) return SystemFace(kPGothic);
    if (family == "ＭＳ ゴシック" || EqualsAsciiFolded(family, kGothic)) return SystemFace(kGothic);
    // The caption face ships with the game's data; a stand-in file registers under its own family.
    if (family == "しねきゃぷしょん" && !T().privateFaces.empty()) return T().privateFaces.back().face;
    // Any name not recognised above, including an empty one, falls back to the fixed-pitch system
    // face.
    return SystemFace(kGothic);
}

// Each font gets its own FT_Size on the shared FT_Face, so fonts of different heights can share
// one face; anything that depends on the size must activate font->size first, as RenderGlyph does.
std::unique_ptr<Font> MakeFont(std::shared_ptr<Face> face, int cellHeight, int thickness, int type, int edgeSize,
                               int spacing, bool vertical)
{
    if (!face || !face->ft) return nullptr;
    auto font = std::make_unique<Font>();
    // Serials are unique for the life of the process; ~Font passes its serial to ForgetFontDraws.
    // A font that fails below has already taken a serial.
    static uint64_t serials = 0;
    font->serial = ++serials;
    if (FT_New_Size(face->ft, &font->size) != 0) return nullptr;
    font->face = std::move(face);
    FT_Activate_Size(font->size);
    // Sizes are cell heights (ascender plus descender), as the game's faces were asked for.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, FT_Long(cellHeight) * 64, 0, 0};
    // A 24-pixel cell is requested as 24 * 64 = 1536 in 26.6 fixed point.
    if (FT_Request_Size(font->face->ft, &request) != 0) return nullptr;
    FT_Face ft = font->face->ft;
    FT_Fixed yScale = font->size->metrics.y_scale;
    // Metrics are scaled into 26.6 and rounded to whole pixels: 1000 (15.625 px) gives (1000 + 32)
    // >> 6 = 16.
    font->ascent = int((FT_MulFix(ft->ascender, yScale) + 32) >> 6);
    font->descent = int((FT_MulFix(-ft->descender, yScale) + 32) >> 6);
    // Guards against faces whose ascender and descender are both zero, so line height is never
    // zero.
    if (font->ascent + font->descent <= 0) font->ascent = cellHeight;
    font->cellHeight = cellHeight;
    font->thickness = thickness;
    font->type = type;
    bool edged = type == FontTypeEdge || type == FontTypeAntialiasedEdge;
    // Non-edged types always store 0, so RenderGlyph can use edgeSize > 0 alone to decide whether
    // to stroke.
    font->edgeSize = edged ? edgeSize : 0;
    font->spacing = spacing;
    font->vertical = vertical;
    font->hb = hb_font_create(font->face->hb);
    hb_ot_font_set_funcs(font->hb);
    int upem = ft->units_per_EM;
    // Setting the scale to units per em makes HarfBuzz report positions and advances in font
    // units, not pixels.
    hb_font_set_scale(font->hb, upem, upem);
    return font;
}

// Produces a tightly packed 8-bit coverage map, w bytes per row; pixel modes other than mono and
// gray leave every pixel at 0.
void CopyBitmap(const FT_Bitmap& bm, std::vector<uint8_t>& out, int* w, int* h)
{
    *w = int(bm.width);
    *h = int(bm.rows);
    out.assign(size_t(*w) * size_t(*h), 0);
    for (int y = 0; y < *h; ++y) {
        const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        uint8_t* dst = out.data() + size_t(y) * size_t(*w);
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // In mono bitmaps the leftmost pixel is the high bit, so x = 10 reads byte 1 with mask
            // 0x80 >> 2 = 0x20.
            for (int x = 0; x < *w; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Gray levels are stretched to 0..255; with the usual 256 levels the bytes are copied
            // unchanged.
            int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
            for (int x = 0; x < *w; ++x) dst[x] = uint8_t(levels == 255 ? row[x] : row[x] * 255 / levels);
        }
    }
}

// A hollow box for characters the face cannot show, when its own missing-glyph shape is empty.
void DrawReplacementBox(const Font& font, Glyph& g)
{
    // For a 24-pixel cell with ascent 20 the box is 10 wide and 15 tall; top = -h puts its bottom
    // on the baseline.
    int h = std::max(4, font.ascent * 3 / 4);
    int w = std::max(3, font.cellHeight / 2 - 2);
    g.w = w;
    g.h = h;
    g.left = 1;
    g.top = -h;
    g.coverage.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) g.coverage[size_t(y) * size_t(w) + size_t(x)] = 255;
    // The advance is raised if needed so the box keeps a pixel clear on each side.
    g.advance = std::max(g.advance, w + 2);
}

Glyph RenderGlyph(Font& font, FT_UInt glyphId, bool replacement)
{
    Glyph g;
    FT_Face ft = font.face->ft;
    // Fonts share the FT_Face, so this font's size must be made active before loading, or the
    // glyph would come out at whichever size was active last.
    FT_Activate_Size(font.size);
    bool aa = font.type == FontTypeAntialiased || font.type == FontTypeAntialiasedEdge;
    // Embedded bitmaps are skipped so every glyph is loaded as an outline, which the stroker can
    // grow and any cell height can scale.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (aa ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
    FT_Render_Mode mode = aa ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    if (FT_Load_Glyph(ft, glyphId, flags) == 0) {
        // The advance is in 26.6 and is rounded to whole pixels.
        g.advance = int((ft->glyph->advance.x + 32) >> 6);
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(ft->glyph, &glyph) == 0) {
            if (font.edgeSize > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Glyph stroked = nullptr;
                FT_Stroker stroker = nullptr;
                // The stroke radius is in 26.6, so an edge size of 2 becomes 128, a two-pixel
                // border.
                if (FT_Glyph_Copy(glyph, &stroked) == 0 && FT_Stroker_New(Library(), &stroker) == 0) {
                    FT_Stroker_Set(stroker, FT_Fixed(font.edgeSize) * 64, FT_STROKER_LINECAP_ROUND,
                                   FT_STROKER_LINEJOIN_ROUND, 0);
                    // The outside border filled is the glyph grown by the edge size.
                    if (FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) == 0 &&
                        FT_Glyph_To_Bitmap(&stroked, mode, nullptr, 1) == 0) {
                        auto* bg = reinterpret_cast<FT_BitmapGlyph>(stroked);
                        CopyBitmap(bg->bitmap, g.edge, &g.ew, &g.eh);
                        g.eleft = bg->left;
                        // Offsets are stored y-down, so the bitmap's top is negated.
                        g.etop = -bg->top;
                    }
                }
                if (stroker) FT_Stroker_Done(stroker);
                if (stroked) FT_Done_Glyph(stroked);
            }
            // The glyph is converted in place, and the single FT_Done_Glyph after it frees the
            // result whether or not the conversion worked.
            if (FT_Glyph_To_Bitmap(&glyph, mode, nullptr, 1) == 0) {
                auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
                CopyBitmap(bg->bitmap, g.coverage, &g.w, &g.h);
                g.left = bg->left;
                g.top = -bg->top;
            }
            FT_Done_Glyph(glyph);
        }
    }
    // The box is drawn only when the glyph is a replacement and produced no coverage; a
    // missing-glyph shape the face draws itself is kept.
    if (replacement && g.coverage.empty()) {
        DrawReplacementBox(font, g);
        g.edge.clear();
        g.ew = g.eh = 0;
        if (font.edgeSize > 0) {
            // A box one edge wider all round, for the edge beneath it.
            int e = font.edgeSize;
            // With a 10 by 15 box and an edge of 1, the edge is a solid 12 by 17 block starting
            // one pixel up and to the left.
            g.ew = g.w + 2 * e;
            g.eh = g.h + 2 * e;
            g.eleft = g.left - e;
            g.etop = g.top - e;
            g.edge.assign(size_t(g.ew) * size_t(g.eh), 255);
        }
    }
    return g;
}

// The glyph id a character shows with; unknown characters and U+FFFD show the face's missing-glyph shape.
FT_UInt GlyphIdFor(Font& font, char32_t cp, bool* replacement)
{
    // Index 0 means the character is not in the face's Unicode charmap.
    FT_UInt id = FT_Get_Char_Index(font.face->ft, FT_ULong(cp));
    *replacement = id == 0;
    return id;
}

} // namespace

// The body runs before any member is destroyed, so the file bytes both libraries read from are
// still there while they are released.
Face::~Face()
{
    if (hb) hb_face_destroy(hb);
    if (ft) FT_Done_Face(ft);
}

// The body runs before the member face is released, so the FT_Size is freed while its FT_Face
// still exists.
Font::~Font()
{
    ForgetFontDraws(serial);
    if (hb) hb_font_destroy(hb);
    if (size) FT_Done_Size(size);
}

// FreeType is set up lazily; a failed set-up leaves the library null and is retried on the next
// call.
FT_Library Library()
{
    TextState& t = T();
    if (!t.library && FT_Init_FreeType(&t.library) != 0) t.library = nullptr;
    return t.library;
}

// The default handle builds its font lazily from the current default size and type with thickness
// 4; every other handle is looked up in the table and yields null when unknown.
Font* GetFont(int handle)
{
    TextState& t = T();
    if (handle == kKitDefaultFont) {
        if (!t.defaultFont && !t.defaultFailed) {
            bool edged = t.defaultType == FontTypeEdge || t.defaultType == FontTypeAntialiasedEdge;
            t.defaultFont = MakeFont(SystemFace(kGothic), t.defaultSize, 4, t.defaultType,
                                     edged ? kDefaultEdgeSize : 0, 0, false);
            t.defaultFailed = !t.defaultFont;
        }
        return t.defaultFont.get();
    }
    std::unique_ptr<Font>* f = t.fonts.Get(handle);
    return f ? f->get() : nullptr;
}

// Glyphs are rendered once per code point and cached on the font.
const Glyph& CharGlyph(Font& font, char32_t cp)
{
    auto it = font.byChar.find(uint32_t(cp));
    if (it != font.byChar.end()) return it->second;
    bool replacement = false;
    FT_UInt id = GlyphIdFor(font, cp, &replacement);
    return font.byChar.emplace(uint32_t(cp), RenderGlyph(font, id, replacement)).first->second;
}

// Used for glyph ids from shaping; id 0 is the face's missing glyph and gets the replacement
// treatment.
const Glyph& GlyphById(Font& font, uint32_t glyphId)
{
    auto it = font.byGlyphId.find(glyphId);
    if (it != font.byGlyphId.end()) return it->second;
    return font.byGlyphId.emplace(glyphId, RenderGlyph(font, FT_UInt(glyphId), glyphId == 0)).first->second;
}

namespace {

// Turns a bitmap a quarter clockwise; (left, top) are the offsets of the bitmap from the pen, y down.
void TurnBitmap(const std::vector<uint8_t>& src, int w, int h, int left, int top, std::vector<uint8_t>& dst,
                int* nw, int* nh, int* nleft, int* ntop)
{
    *nw = h;
    *nh = w;
    // dst(x, y) takes src row h - 1 - x, column y, which turns the bitmap clockwise; a 2 by 3
    // bitmap becomes 3 by 2, and an empty bitmap stays empty.
    dst.assign(src.size(), 0);
    for (int y = 0; y < *nh; ++y)
        for (int x = 0; x < *nw; ++x) dst[size_t(y) * size_t(*nw) + size_t(x)] = src[size_t(h - 1 - x) * size_t(w) + size_t(y)];
    // A pixel at (u, v) from the pen goes to (-v - 1, u).
    *nleft = -(top + h);
    *ntop = left;
}

} // namespace

// Builds the quarter-turned glyph used for vertical text once per code point, turning the coverage
// and the edge alike and keeping the advance.
const Glyph& TurnedGlyph(Font& font, char32_t cp)
{
    auto it = font.turned.find(uint32_t(cp));
    if (it != font.turned.end()) return it->second;
    const Glyph& g = CharGlyph(font, cp);
    Glyph t;
    t.advance = g.advance;
    TurnBitmap(g.coverage, g.w, g.h, g.left, g.top, t.coverage, &t.w, &t.h, &t.left, &t.top);
    TurnBitmap(g.edge, g.ew, g.eh, g.eleft, g.etop, t.edge, &t.ew, &t.eh, &t.eleft, &t.etop);
    return font.turned.emplace(uint32_t(cp), std::move(t)).first->second;
}

// The returned reference holds only until the next call: ASCII results share one scratch buffer,
// and a later call may clear the cache.
const std::u32string& CodePoints(std::string_view sjis)
{
    // Plain ASCII (scores, timers, labels) is the same in Unicode: no conversion, no allocation.
    if (std::all_of(sjis.begin(), sjis.end(), [](char c) { return uint8_t(c) < 0x80; })) {
        std::u32string& ascii = T().asciiScratch;
        ascii.assign(sjis.begin(), sjis.end());
        return ascii;
    }
    auto& cache = T().converted;
    auto it = cache.find(sjis);
    if (it != cache.end()) return it->second;
    // Formatted strings (scores, timers) are new every frame: start over rather than grow for ever.
    if (cache.size() >= 4096) cache.clear();
    return cache.emplace(std::string(sjis), SjisToUtf32(sjis)).first->second;
}

// A null name gives the file of the fixed-pitch face; a leading '@' is ignored; an empty string
// means the face could not be opened.
std::string ResolveFaceFile(const char* sjisFace)
{
    if (!sjisFace) {
        auto face = SystemFace(kGothic);
        return face ? face->hostPath : std::string();
    }
    std::string_view name(sjisFace);
    if (!name.empty() && name[0] == '@') name.remove_prefix(1);
    auto face = FaceForName(SjisToUtf8(name));
    return face ? face->hostPath : std::string();
}

// Releases in the same order as ~TextState and restores the defaults, so later calls start over
// and Library() sets FreeType up again. The file lookups cached inside FindSystemFontFile are
// kept.
void ShutdownFonts()
{
    TextState& t = T();
    t.fonts.Clear();
    t.defaultFont.reset();
    t.defaultFailed = false;
    t.privateFaces.clear();
    t.systemFaces.clear();
    t.converted.clear();
    if (t.library) FT_Done_FreeType(t.library);
    t.library = nullptr;
    t.defaultSize = kDefaultCellHeight;
    t.defaultType = FontTypeAntialiasedEdge;
}

} // namespace kit::text

namespace kit {

bool DeleteFontHandle(int handle)
{
    return text::T().fonts.Remove(handle);
}

} // namespace kit

using kit::text::T;

// Accepts 1 to kMaxCellHeight; setting the same size keeps the current default font, and a new
// size drops it so GetFont rebuilds it.
int KitSetDefaultFontSize(int size)
{
    if (size <= 0 || size > kit::text::kMaxCellHeight) return -1;
    if (T().defaultSize != size) {
        T().defaultSize = size;
        T().defaultFont.reset();
        T().defaultFailed = false;
    }
    return 0;
}

// A changed type drops the default font and clears the failure flag, just as a size change does.
int KitSetDefaultFontType(int type)
{
    if (type < kit::text::FontTypeNormal || type > kit::text::FontTypeAntialiasedEdge) return -1;
    if (T().defaultType != type) {
        T().defaultType = type;
        T().defaultFont.reset();
        T().defaultFailed = false;
    }
    return 0;
}

FontHandle KitCreateFont(const char* face, int size, int thickness, int type, int edgeSize, int spacing)
{
    using namespace kit::text;
    TextState& t = T();
    // Negative size and type take the current defaults; after that, size 0, sizes over
    // kMaxCellHeight and types over the last type return -1.
    if (size < 0) size = t.defaultSize; // -1: the default size
    if (type < 0) type = t.defaultType;
    if (size == 0 || size > kMaxCellHeight || type > FontTypeAntialiasedEdge) return -1;
    // A negative edge size becomes 1, and any edge size is capped at 16.
    if (edgeSize < 0) edgeSize = kDefaultEdgeSize;
    edgeSize = std::min(edgeSize, kMaxEdgeSize);
    spacing = std::clamp(spacing, -kMaxCellHeight, kMaxCellHeight);
    std::string_view name(face ? face : "");
    // A leading '@' asks for vertical text and is not part of the face name.
    bool vertical = !name.empty() && name[0] == '@';
    if (vertical) name.remove_prefix(1);
    // A null face name becomes empty and therefore resolves to the fixed-pitch fallback.
    auto font = MakeFont(FaceForName(kit::SjisToUtf8(name)), size, thickness, type, edgeSize, spacing, vertical);
    if (!font) return -1;
    return t.fonts.Add(std::move(font));
}

// Only fonts from KitCreateFont are removed; the default font is kept.
int KitDeleteAllFonts()
{
    T().fonts.Clear();
    return 0;
}

int KitAddPrivateFont(const char* path)
{
    using namespace kit::text;
    if (!path || !*path) return -1;
    TextState& t = T();
    // Duplicates are recognised by the path string exactly as passed, and registering one again
    // returns success.
    for (auto& p : t.privateFaces)
        if (p.key == path) return 0; // already registered
    kit::WholeFile bytes;
    if (!kit::ReadOrMapWholeFile(path, bytes)) {
        KitReportAssetProblem(path, "the file cannot be found or read");
        return -1;
    }
    // Only the first face in the file (index 0) is opened.
    auto face = OpenFace(std::move(bytes), 0, kit::HostPath(path));
    if (!face) {
        KitReportAssetProblem(path, "not a font file that opens (damaged or unsupported)");
        return -1;
    }
    t.privateFaces.push_back({path, std::move(face)});
    return 0;
}

const char* KitTestFontFilePath(const char* face)
{
    // The returned pointer stays good until the next call overwrites the string.
    static std::string path;
    path = kit::text::ResolveFaceFile(face);
    return path.c_str();
}
