// Text draws: a string is laid out from the glyph cache, its coverage (and edge) composed into one image,
// and that image drawn by the canvas, so blend mode, colour scale and clip apply to text as to pictures.
#include "kit/text/text_internal.h"

#include <hb-ot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <list>

namespace kit::text {

namespace {

struct Placed {
    const Glyph* glyph;
    int x, y; // pen position from the text's top-left, y down
};

// Buffers reused by every draw, so a frame of text allocates nothing once they have grown.
struct Scratch {
    std::vector<Placed> placed;
    std::vector<uint8_t> textLayer;
    std::vector<uint8_t> edgeLayer;
    std::shared_ptr<Pixels> run = std::make_shared<Pixels>();
    hb_buffer_t* shaper = nullptr;
    ~Scratch()
    {
        if (shaper) hb_buffer_destroy(shaper);
    }
};

Scratch& S()
{
    static Scratch scratch;
    return scratch;
}

// Runs bigger than this are not drawn (a string far longer than any screen).
constexpr int64_t kMaxRunPixels = int64_t(8) << 20;

inline uint32_t Div255(uint32_t t)
{
    return (t + 128 + ((t + 128) >> 8)) >> 8;
}

// 2^24 / a, rounded, for a = 1..255.
const std::array<uint32_t, 256>& Reciprocals()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t a = 1; a < 256; ++a) t[a] = ((uint32_t(1) << 24) + a / 2) / a;
        return t;
    }();
    return table;
}

bool IsLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Characters that are single bytes in Shift-JIS lie on their side in vertical writing.
bool IsTurnedInColumn(char32_t cp)
{
    return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F);
}

bool IsSkipped(char32_t cp)
{
    return cp < 0x20 || cp == 0x7F;
}

// Lays out horizontal lines; returns the widest line's advance.
int LayoutHorizontal(Font& font, const std::u32string& text, std::vector<Placed>* out)
{
    int penX = 0, lineTop = 0, widest = 0;
    for (char32_t cp : text) {
        if (cp == U'\n') {
            widest = std::max(widest, penX);
            penX = 0;
            lineTop += font.cellHeight;
            continue;
        }
        if (IsSkipped(cp)) continue;
        const Glyph& g = CharGlyph(font, cp);
        if (out) out->push_back({&g, penX, lineTop + font.ascent});
        penX += g.advance + font.spacing;
    }
    return std::max(widest, penX);
}

int64_t Round64(int64_t v26_6)
{
    return v26_6 >= 0 ? (v26_6 + 32) >> 6 : -((-v26_6 + 32) >> 6);
}

// Shapes a run of upright characters top to bottom with the face's vertical forms.
void LayoutUprightRun(Font& font, const char32_t* run, size_t n, int columnX, int64_t* penY64,
                      std::vector<Placed>* out)
{
    hb_buffer_t*& buf = S().shaper;
    if (!buf) buf = hb_buffer_create();
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(run), int(n), 0, int(n));
    hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
    hb_buffer_set_script(buf, HB_SCRIPT_HAN);
    hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
    hb_shape(font.hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    FT_Fixed xs = font.size->metrics.x_scale, ys = font.size->metrics.y_scale;
    int64_t centre64 = int64_t(columnX) * 64 + int64_t(font.cellHeight) * 32;
    for (unsigned i = 0; i < count; ++i) {
        // Offsets put the glyph's horizontal origin relative to the column's pen (font units, y up).
        int64_t ox = centre64 + FT_MulFix(pos[i].x_offset, xs);
        int64_t oy = *penY64 - FT_MulFix(pos[i].y_offset, ys);
        const Glyph& g = GlyphById(font, info[i].codepoint);
        if (out) out->push_back({&g, int(Round64(ox)), int(Round64(oy))});
        *penY64 += -FT_MulFix(pos[i].y_advance, ys) + int64_t(font.spacing) * 64;
    }
}

// Lays out columns top to bottom, further columns to the left; returns the longest column's advance.
int LayoutVertical(Font& font, const std::u32string& text, std::vector<Placed>* out)
{
    int columnX = 0;
    int64_t penY64 = 0, longest64 = 0;
    // Turned characters sit on a baseline that centres their cell in the column.
    int turnedBaseline = (font.cellHeight - font.ascent + font.descent) / 2;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = text[i];
        if (cp == U'\n') {
            longest64 = std::max(longest64, penY64);
            penY64 = 0;
            columnX -= font.cellHeight;
            ++i;
            continue;
        }
        if (IsSkipped(cp)) {
            ++i;
            continue;
        }
        if (IsTurnedInColumn(cp)) {
            const Glyph& g = TurnedGlyph(font, cp);
            if (out) out->push_back({&g, columnX + turnedBaseline, int(Round64(penY64))});
            penY64 += int64_t(g.advance + font.spacing) * 64;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsTurnedInColumn(text[end]) && !IsSkipped(text[end])) ++end;
        LayoutUprightRun(font, text.data() + i, end - i, columnX, &penY64, out);
        i = end;
    }
    return int(Round64(std::max(longest64, penY64)));
}

void AddCoverage(uint8_t* dst, int dstW, const std::vector<uint8_t>& src, int w, int h, int x0, int y0, int winX,
          int winY, int winW, int winH)
{
    int xa = std::max(x0, winX), xb = std::min(x0 + w, winX + winW);
    int ya = std::max(y0, winY), yb = std::min(y0 + h, winY + winH);
    for (int y = ya; y < yb; ++y) {
        const uint8_t* __restrict s = src.data() + size_t(y - y0) * size_t(w) + size_t(xa - x0);
        uint8_t* __restrict d = dst + size_t(y - winY) * size_t(dstW) + size_t(xa - winX);
        // Neighbours share only their fringe pixels, whose coverages add.
        for (int i = 0, n = xb - xa; i < n; ++i) {
            unsigned sum = unsigned(d[i]) + s[i];
            d[i] = uint8_t(sum > 255 ? 255 : sum);
        }
    }
}

// What a laid-out string covers (its glyphs' ink and edges, from its top-left) and how far it advances.
struct Layout {
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    bool anyEdge = false;
    int advance = 0; // the widest line's (or longest column's)
    bool Empty() const { return minX >= maxX || minY >= maxY; }
};

Layout Measure(const std::vector<Placed>& placed, int advance)
{
    Layout l;
    l.advance = advance;
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        if (g.w > 0 && g.h > 0) {
            l.minX = std::min(l.minX, p.x + g.left);
            l.minY = std::min(l.minY, p.y + g.top);
            l.maxX = std::max(l.maxX, p.x + g.left + g.w);
            l.maxY = std::max(l.maxY, p.y + g.top + g.h);
        }
        if (g.ew > 0 && g.eh > 0) {
            l.anyEdge = true;
            l.minX = std::min(l.minX, p.x + g.eleft);
            l.minY = std::min(l.minY, p.y + g.etop);
            l.maxX = std::max(l.maxX, p.x + g.eleft + g.ew);
            l.maxY = std::max(l.maxY, p.y + g.etop + g.eh);
        }
    }
    return l;
}

// The part of a run that is composed: its ink, cut to what the clip rectangle can show.
struct Window {
    int x = 0, y = 0, w = 0, h = 0;
};

// False when nothing of the run can show (or it is too big to draw).
bool RunWindow(const Layout& l, int x, int y, double sx, double sy, Window* out)
{
    if (l.Empty()) return false;
    int ox, oy, tw, th;
    TargetPixels(&ox, &oy, &tw, &th);
    const DrawState& st = State();
    double cx1 = std::max(0, st.clipX1), cy1 = std::max(0, st.clipY1);
    double cx2 = std::min(tw, st.clipX2), cy2 = std::min(th, st.clipY2);
    if (cx1 >= cx2 || cy1 >= cy2) return false;
    // A margin for filtered sampling.
    double vx1 = std::floor((cx1 - x) / sx) - 2, vx2 = std::ceil((cx2 - x) / sx) + 2;
    double vy1 = std::floor((cy1 - y) / sy) - 2, vy2 = std::ceil((cy2 - y) / sy) + 2;
    double wx1 = std::max<double>(l.minX, vx1), wx2 = std::min<double>(l.maxX, vx2);
    double wy1 = std::max<double>(l.minY, vy1), wy2 = std::min<double>(l.maxY, vy2);
    if (!(wx1 < wx2) || !(wy1 < wy2)) return false;
    out->x = int(wx1);
    out->y = int(wy1);
    out->w = int(wx2) - out->x;
    out->h = int(wy2) - out->y;
    return int64_t(out->w) * int64_t(out->h) <= kMaxRunPixels;
}

// Composes the placed glyphs' coverage (and edge) inside the window into an image of the text's colours.
void Compose(const std::vector<Placed>& placed, bool anyEdge, const Window& win, uint32_t colour,
             uint32_t edgeColour, Pixels& run)
{
    Scratch& sc = S();
    int w = win.w, h = win.h;
    size_t area = size_t(w) * size_t(h);
    sc.textLayer.assign(area, 0);
    if (anyEdge) sc.edgeLayer.assign(area, 0);
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        if (anyEdge && g.ew > 0)
            AddCoverage(sc.edgeLayer.data(), w, g.edge, g.ew, g.eh, p.x + g.eleft, p.y + g.etop, win.x, win.y, w, h);
        if (g.w > 0)
            AddCoverage(sc.textLayer.data(), w, g.coverage, g.w, g.h, p.x + g.left, p.y + g.top, win.x, win.y, w, h);
    }

    run.w = w;
    run.h = h;
    run.hasAlpha = true;
    run.px.resize(area);
    uint32_t rgb = colour & 0xFFFFFFu;
    uint32_t* __restrict out = run.px.data();
    const uint8_t* __restrict text = sc.textLayer.data();
    if (!anyEdge) {
        for (size_t i = 0; i < area; ++i) out[i] = rgb | (uint32_t(text[i]) << 24);
        return;
    }
    // The text over its edge, composed once so a fade treats the pair as one picture.
    uint32_t erg = edgeColour & 0xFFFFFFu;
    for (size_t i = 0; i < area; ++i) {
        uint32_t t = text[i];
        if (t == 0) {
            out[i] = erg | (uint32_t(sc.edgeLayer[i]) << 24);
            continue;
        }
        uint32_t e = Div255(uint32_t(sc.edgeLayer[i]) * (255 - t));
        uint32_t a = t + e;
        if (e == 0) {
            out[i] = rgb | (a << 24);
            continue;
        }
        // Weighted mean of the two colours: a multiply by 1/a in place of three divisions.
        uint64_t inv = Reciprocals()[a];
        auto mix = [&](int shift) {
            uint64_t sum = ((rgb >> shift) & 0xFF) * t + ((erg >> shift) & 0xFF) * e;
            return uint32_t((sum * inv + (uint64_t(1) << 23)) >> 24) << shift;
        };
        out[i] = (a << 24) | mix(16) | mix(8) | mix(0);
    }
}

// A string as a font lays it out: the text's bytes (converted the same way every time), the font, and the
// direction. Lookups use a view; kept keys own their bytes.
template <class Text>
struct TextKey {
    uint64_t font = 0;
    bool column = false;
    Text text;
};
using TextKeyView = TextKey<std::string_view>;
using TextKeyOwned = TextKey<std::string>;

struct TextKeyHash {
    using is_transparent = void;
    template <class T>
    size_t operator()(const TextKey<T>& k) const
    {
        return size_t(HashSpread(HashMix(HashMix(std::hash<std::string_view>{}(k.text), k.font), k.column)));
    }
};
struct TextKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const TextKey<A>& a, const TextKey<B>& b) const
    {
        return a.font == b.font && a.column == b.column && std::string_view(a.text) == std::string_view(b.text);
    }
};

// A composed run is the same picture whenever the string, font, window and colours are: where it lands and
// how it is scaled, blended and clipped are the canvas's work on every draw.
struct RunKey {
    TextKeyView text;
    Window win;
    uint32_t colour = 0, edgeColour = 0;
};
struct RunKeyHash {
    size_t operator()(const RunKey& k) const
    {
        uint64_t h = TextKeyHash{}(k.text);
        h = HashMix(h, uint64_t(uint32_t(k.win.x)) << 32 | uint32_t(k.win.y));
        h = HashMix(h, uint64_t(uint32_t(k.win.w)) << 32 | uint32_t(k.win.h));
        return size_t(HashSpread(HashMix(h, uint64_t(k.colour) << 32 | k.edgeColour)));
    }
};
struct RunKeyEqual {
    bool operator()(const RunKey& a, const RunKey& b) const
    {
        return TextKeyEqual{}(a.text, b.text) && a.win.x == b.win.x && a.win.y == b.win.y && a.win.w == b.win.w &&
               a.win.h == b.win.h && a.colour == b.colour && a.edgeColour == b.edgeColour;
    }
};

// The menus, the HUD and the captions draw the same strings frame after frame; their layouts and composed
// runs are kept, so a repeat only blends. Bounded in runs and bytes (the least recently drawn go first);
// what a font kept goes with the font.
class RunCache {
public:
    static constexpr size_t kMaxRuns = 256;
    static constexpr size_t kMaxBytes = size_t(4) << 20;
    static constexpr size_t kMaxRunBytes = kMaxBytes / 8; // bigger runs are composed every draw
    static constexpr size_t kMaxLayouts = 2048;

    const Layout* FindLayout(const TextKeyView& key)
    {
        auto it = layouts_.find(key);
        return it == layouts_.end() ? nullptr : &it->second;
    }

    void KeepLayout(const TextKeyView& key, const Layout& layout)
    {
        // Formatted strings (scores, timers) are new every frame: start over rather than grow for ever.
        if (layouts_.size() >= kMaxLayouts) layouts_.clear();
        layouts_.emplace(TextKeyOwned{key.font, key.column, std::string(key.text)}, layout);
    }

    std::shared_ptr<Pixels> FindRun(const RunKey& key)
    {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        runs_.splice(runs_.begin(), runs_, it->second); // most recently drawn first
        return it->second->pixels;
    }

    // A store for a new run of the key's size, or null when it is not to be kept.
    std::shared_ptr<Pixels> KeepRun(const RunKey& key)
    {
        size_t bytes = size_t(key.win.w) * size_t(key.win.h) * sizeof(uint32_t);
        if (bytes > kMaxRunBytes) return nullptr;
        while (!runs_.empty() && (runs_.size() >= kMaxRuns || bytes_ + bytes > kMaxBytes)) Drop(std::prev(runs_.end()));
        Run& run = runs_.emplace_front();
        run.text = key.text.text;
        run.key = key;
        run.key.text.text = run.text; // the list node holds the bytes the index's key views
        run.pixels = std::make_shared<Pixels>();
        run.bytes = bytes;
        bytes_ += bytes;
        index_.emplace(run.key, runs_.begin());
        return run.pixels;
    }

    void ForgetFont(uint64_t font)
    {
        for (auto it = runs_.begin(); it != runs_.end();) {
            auto next = std::next(it);
            if (it->key.text.font == font) Drop(it);
            it = next;
        }
        std::erase_if(layouts_, [font](const auto& entry) { return entry.first.font == font; });
    }

    void Clear()
    {
        index_.clear();
        runs_.clear();
        layouts_.clear();
        bytes_ = 0;
    }

    RunCacheUsage Usage() const
    {
        return {runs_.size(), bytes_, kMaxRuns, kMaxBytes, layouts_.size(), kMaxLayouts};
    }

private:
    struct Run {
        std::string text;
        RunKey key;
        std::shared_ptr<Pixels> pixels;
        size_t bytes = 0;
    };
    using RunList = std::list<Run>;

    void Drop(RunList::iterator it)
    {
        index_.erase(it->key);
        bytes_ -= it->bytes;
        runs_.erase(it);
    }

    std::unordered_map<TextKeyOwned, Layout, TextKeyHash, TextKeyEqual> layouts_;
    RunList runs_;
    std::unordered_map<RunKey, RunList::iterator, RunKeyHash, RunKeyEqual> index_;
    size_t bytes_ = 0;
};

// Never destroyed: fonts that outlive this file's statics at exit still tell it they are going.
RunCache& Runs()
{
    static RunCache* const cache = new RunCache;
    return *cache;
}

// Lays the string out into the scratch list of placed glyphs; returns its advance.
int LayOut(Font& font, bool column, std::string_view text, std::vector<Placed>* out)
{
    const std::u32string& cps = CodePoints(text);
    return column ? LayoutVertical(font, cps, out) : LayoutHorizontal(font, cps, out);
}

// The string's layout, kept; when it is laid out here, the placed glyphs are left in the scratch list.
Layout LayoutOf(Font& font, bool column, std::string_view text, bool* placedNow)
{
    TextKeyView key{font.serial, column, text};
    if (const Layout* kept = Runs().FindLayout(key)) {
        *placedNow = false;
        return *kept;
    }
    Scratch& sc = S();
    sc.placed.clear();
    int advance = LayOut(font, column, text, &sc.placed);
    Layout layout = Measure(sc.placed, advance);
    Runs().KeepLayout(key, layout);
    *placedNow = true;
    return layout;
}

int DrawString(int x, int y, double sx, double sy, std::string_view text, uint32_t colour, int fontHandle,
               uint32_t edgeColour, bool vertical)
{
    Font* font = GetFont(fontHandle);
    if (!font) return -1;
    if (std::isnan(sx) || std::isnan(sy)) return -1;
    if (!(sx > 0.0) || !(sy > 0.0) || std::isinf(sx) || std::isinf(sy)) return 0; // nothing to see
    bool column = vertical || font->vertical;
    bool placed = false;
    Layout layout = LayoutOf(*font, column, text, &placed);
    Window win;
    if (!RunWindow(layout, x, y, sx, sy, &win)) return 0;
    RunKey key{{font->serial, column, text}, win, colour & 0xFFFFFFu, layout.anyEdge ? edgeColour & 0xFFFFFFu : 0};
    RunCache& cache = Runs();
    Image view;
    view.store = cache.FindRun(key);
    if (!view.store) {
        Scratch& sc = S();
        if (!placed) {
            sc.placed.clear();
            LayOut(*font, column, text, &sc.placed);
        }
        view.store = cache.KeepRun(key);
        bool keeping = view.store != nullptr;
        if (!keeping) {
            FlushScreenDrawsReading(sc.run.get()); // a kept screen draw may still read the scratch run
            view.store = sc.run;
        }
        Compose(sc.placed, layout.anyEdge, win, colour, edgeColour, *view.store);
        // A kept run never changes again: the canvas may keep what it samples from it, as from a loaded picture.
        view.store->settled = keeping;
        sc.placed.clear();
    }
    view.w = win.w;
    view.h = win.h;
    CanvasDrawImage(view, x, y, -win.x, -win.y, sx, sy, 0.0, true, false);
    return 0;
}

// The length in bytes of the longest prefix of at most n bytes that does not end inside a double-byte
// character (a lead byte with no trail byte at all stays: it draws the replacement glyph).
size_t WholeCharacters(const char* text, size_t n, size_t fullLength)
{
    size_t i = 0;
    while (i < n) {
        if (IsLeadByte(uint8_t(text[i])) && i + 1 < fullLength) {
            if (i + 2 > n) return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return n;
}

} // namespace

void ForgetFontDraws(uint64_t fontSerial)
{
    Runs().ForgetFont(fontSerial);
}

RunCacheUsage RunCacheUsageNow()
{
    return Runs().Usage();
}

void ShutdownDraw()
{
    Runs().Clear();
    Scratch& sc = S();
    if (sc.shaper) hb_buffer_destroy(sc.shaper);
    sc.shaper = nullptr;
    sc.placed.clear();
}

} // namespace kit::text

int KitDrawText(int x, int y, const char* text, uint32_t colour, FontHandle font, uint32_t edgeColour)
{
    if (!text) return -1;
    if (kit::drawLogOn) kit::LogDraw('T', x, y, {}, 1.0, 1.0, 0.0, font, colour, 0, text);
    return kit::text::DrawString(x, y, 1.0, 1.0, text, colour, font, edgeColour, false);
}

int KitDrawScaledText(int x, int y, double scaleX, double scaleY, const char* text, uint32_t colour,
                      FontHandle font, uint32_t edgeColour)
{
    if (!text) return -1;
    if (kit::drawLogOn) kit::LogDraw('T', x, y, {}, scaleX, scaleY, 0.0, font, colour, 0, text);
    return kit::text::DrawString(x, y, scaleX, scaleY, text, colour, font, edgeColour, false);
}

int KitDrawScaledFormattedText(int x, int y, double scaleX, double scaleY, uint32_t colour, FontHandle font,
                               const char* format, ...)
{
    if (!format) return -1;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return -1;
    size_t len = std::strlen(buffer);
    // A cut may not leave half a double-byte character at the end.
    if (size_t(n) >= sizeof buffer) len = kit::text::WholeCharacters(buffer, len, len + 1);
    if (kit::drawLogOn && len > 0) kit::LogDraw('T', x, y, {}, scaleX, scaleY, 0.0, font, colour, 0, buffer, len);
    return kit::text::DrawString(x, y, scaleX, scaleY, std::string_view(buffer, len), colour, font, 0, false);
}

int KitDrawVerticalText(int x, int y, const char* text, uint32_t colour, FontHandle font, uint32_t edgeColour)
{
    if (!text) return -1;
    if (kit::drawLogOn) kit::LogDraw('T', x, y, {1}, 1.0, 1.0, 0.0, font, colour, 0, text);
    return kit::text::DrawString(x, y, 1.0, 1.0, text, colour, font, edgeColour, true);
}

int KitGetTextWidth(const char* text, int byteCount, FontHandle font)
{
    using namespace kit::text;
    Font* f = GetFont(font);
    if (!f || !text || byteCount < -1) return -1;
    size_t full = std::strlen(text);
    size_t n = full;
    if (byteCount >= 0 && size_t(byteCount) < full) n = WholeCharacters(text, size_t(byteCount), full);
    if (n == 0) return 0;
    bool placedNow = false;
    int width = LayoutOf(*f, f->vertical, std::string_view(text, n), &placedNow).advance;
    S().placed.clear();
    return std::max(width, 0);
}
