// Stand-in pictures. Every image of the layout table is drawn here at the table's size and cut: units,
// shots and effects as coloured shapes per family with their pivot and facing marked, digits and labels
// from the font, backgrounds as labelled gradient grids, portraits and story pictures as labelled cards.
// Strip cells carry a border and their index where they are large enough.
//
// BMP files have no alpha: they are painted on opaque black, the colour the kit keys out.
#include "services/asset_layouts.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Everything a painter needs for one image. layout gives the size and the first cut's cells. r is
// the raster being painted. bmp picks additive light on opaque black over alpha blending. stem is
// the name the dispatcher matches against. path is the table path with backslashes. seed is
// HashName(path), so each image gets noise of its own that repeats from run to run.
struct Art {
    const AssetImageLayout& layout;
    Raster& r;
    bool bmp;
    std::string stem; // file name without folder and extension
    std::string path;
    uint32_t seed;
};

// Matches the whole stem exactly; "SUUJI" does not match "SUUJI_black".
bool Is(const Art& a, const char* stem)
{
    return a.stem == stem;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // compare(0, n, prefix) compares at most the string's own length, so a stem shorter than the
    // prefix never matches and nothing is read past its end.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool Has(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

// A glow that reads the same under the alpha and the additive blends: on black in a BMP (brightness
// carries the falloff), as falling alpha in a PNG.
void Shine(const Art& a, View v, double cx, double cy, double radius, Colour c, double power = 1.5)
{
    // The one place the glow's blend is chosen from the file type. Callers pass the same colour
    // for both kinds of file.
    Glow(v, cx, cy, radius, c, power, a.bmp ? Paint::Add : Paint::Over);
}

// Calls fn for every cell of the image's first cut, then marks the cell.
template <typename Fn>
void EachCell(Art& a, Fn fn, bool marks = true, Colour markColour = Rgb(255, 255, 255, 150))
{
    const AssetImageLayout& l = a.layout;
    for (int i = 0; i < l.cells; ++i) {
        // Cells run left to right and then down. With perRow 4, cellWidth 64 and cellHeight 32,
        // cell 5 sits at (64, 32). When the layout has no cells, fn is never called.
        View cell(a.r, (i % l.perRow) * l.cellWidth, (i / l.perRow) * l.cellHeight, l.cellWidth, l.cellHeight);
        // t runs evenly from 0 at the first cell to 1 at the last: with 5 cells, cell 2 gets 0.5.
        // A single cell gets 0, so the division by cells - 1 never sees zero.
        fn(cell, i, l.cells > 1 ? double(i) / (l.cells - 1) : 0.0);
        // Marks are drawn after fn, so the border and index lie over the art instead of under it.
        if (marks) CellMarks(cell, i, markColour);
    }
}

// The shared dark rim colour behind bodies, text and figures.
Colour Outline()
{
    return Rgb(20, 20, 28);
}

// Shots: the player's aqua, the enemies' warm and bright.
constexpr Colour kPlayerShot = Rgb(90, 230, 255);
// The edge and core colours are used together by the enemy streak in PaintByName.
constexpr Colour kEnemyShotEdge = Rgb(255, 90, 30);
constexpr Colour kEnemyShotCore = Rgb(255, 240, 150);

// ---- cards, labels, backgrounds -----------------------------------------------------------------------------

void Card(View v, const std::string& title, const std::string& subtitle, Colour colour, bool opaque = true)
{
    // An opaque card fills the whole view with a gradient. A translucent card is a rounded plate
    // one pixel in, so anything behind it shows at the corners.
    if (opaque)
        VerticalGradient(v, Scale(colour, 0.55), Scale(colour, 0.25));
    else
        RoundRect(v, 1, 1, v.w - 2, v.h - 2, std::min(v.w, v.h) * 0.08, WithAlpha(Scale(colour, 0.5), 220));
    // The border grows with the card: one pixel below 120 px on the short side, then one more
    // pixel for every 60 px.
    StrokeRect(v, 0, 0, v.w, v.h, Mix(colour, Rgb(255, 255, 255), 0.5), std::max(1, std::min(v.w, v.h) / 60));
    // Without a subtitle the title may take half the height; with one it keeps to 32%, leaving the
    // band from 58% down for the subtitle.
    const double lineH = subtitle.empty() ? v.h * 0.5 : v.h * 0.32;
    FitText(v, v.w * 0.06, v.h * (subtitle.empty() ? 0.25 : 0.22), v.w * 0.88, lineH, title, 64, Rgb(255, 255, 255),
            Outline());
    if (!subtitle.empty())
        FitText(v, v.w * 0.06, v.h * 0.58, v.w * 0.88, v.h * 0.2, subtitle, 28, Mix(colour, Rgb(255, 255, 255), 0.7),
                Outline());
}

// A plate with one word on it, for HUD and menu labels; the text keeps the plate's whole height.
void Label(View v, const std::string& text, Colour colour, bool plate)
{
    // With a plate the text gets no outline (a transparent outline colour is passed below);
    // without one the dark outline keeps it readable on any ground.
    if (plate) {
        RoundRect(v, 0, 0, v.w, v.h, std::min(4.0, v.h / 3.0), WithAlpha(Scale(colour, 0.3), 210));
        StrokeRect(v, 0, 0, v.w, v.h, WithAlpha(colour, 200));
    }
    // Starts at 95% of the height and shrinks in half-pixel steps until the text fits with a pixel
    // to spare each side. Shrinking stops at size 7 even if the text is still too wide.
    double size = v.h * 0.95;
    while (size > 7 && TextWidth(text, size) > v.w - 2) size -= 0.5;
    // The baseline sits 0.36 of the size below the centre, which puts the letters' middle near the
    // plate's middle.
    Text(v, v.w / 2.0, v.h / 2.0 + size * 0.36, text, size, colour, Align::Centre, plate ? Rgb(0, 0, 0, 0) : Outline());
}

// The labelled variant's 100-pixel grid, coordinates at the crossings and the image's name, so tiling seams
// and scrolling show.
void GridOverlay(const Art& a, View v, bool coordinates = true)
{
    // Grid lines are translucent white so the picture under them still shows.
    const Colour line = Rgb(255, 255, 255, 90);
    // Lines fall at x = 0, 100, 200 and so on, so the first column of pixels always carries a line
    // and a seam between tiles shows as a line at the edge.
    for (int x = 0; x < v.w; x += 100) FillRect(v, x, 0, 1, v.h, line);
    for (int y = 0; y < v.h; y += 100) FillRect(v, 0, y, v.w, 1, line);
    if (coordinates) {
        for (int y = 0; y < v.h; y += 100) {
            // Labels go at every other vertical line (every 200 px) so the coordinate texts do not
            // run into each other.
            for (int x = 0; x < v.w; x += 200) {
                Text(v, x + 4, y + 14, std::to_string(x) + "," + std::to_string(y), 11,
                     WithAlpha(Rgb(255, 255, 255), 170));
            }
        }
    }
    // The name is placed 35% down, measured on at most 600 px of height, so in a very tall picture
    // it stays near the top.
    FitText(v, 0, std::min(v.h, 600) * 0.35, v.w, 60, a.stem, 44, Rgb(255, 255, 255, 200), Outline());
}

// ---- places --------------------------------------------------------------------------------------------------

// Smooth value noise on a lattice of `cell` pixels that wraps every `periodX` x `periodY` pixels (multiples
// of the cell), so tiled layers have no seams.
double WrapNoise(double x, double y, int cell, int periodX, int periodY, uint32_t seed)
{
    // nx and ny count lattice cells across one period, at least one each. For cell 200 and period
    // 800, nx is 4, so lattice point 4 reads the same value as point 0 and x = 800 gives exactly
    // what x = 0 gives.
    const int nx = std::max(1, periodX / cell), ny = std::max(1, periodY / cell);
    const double fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    // The smoothstep weight 3t² − 2t³ has zero slope at lattice points, so no creases show along
    // the lattice lines. t = 0.25 becomes 0.15625 and 0.5 stays 0.5.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The double modulo wraps negative indices as well: -1 becomes nx - 1, so points left of or
    // above the image still tile.
    auto at = [&](int gx, int gy) { return Noise2(((gx % nx) + nx) % nx, ((gy % ny) + ny) % ny, seed); };
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    // Blends the top and bottom edges by the smoothed vertical weight, completing the bilinear
    // blend of the four lattice values.
    return top + (bottom - top) * ty;
}

// Fractal noise in 0..1 from `octaves` layers, the first on a 200-pixel lattice (200 divides every
// background's size), each next one finer and weaker.
double Fbm(double x, double y, int w, int h, uint32_t seed, int octaves = 4, int firstCell = 200)
{
    // Each octave has half the weight of the one before (0.5, 0.25, …). Dividing by the summed
    // weights keeps the result in the range of a single layer.
    double sum = 0, weight = 0.5, total = 0;
    int cell = firstCell;
    // With the defaults, four octaves use cells of 200, 100, 50 and 25 px, with total weight
    // 0.9375. The loop also stops once a cell would fall below 2 px.
    for (int o = 0; o < octaves && cell >= 2; ++o) {
        // Each octave gets its own seed, offset by a fixed step, so the layers are not copies of
        // one pattern at different scales.
        sum += WrapNoise(x, y, cell, w, h, seed + uint32_t(o) * 977u) * weight;
        total += weight;
        weight *= 0.5;
        cell /= 2;
    }
    return sum / total;
}

// Fractal noise over a whole picture, worked out every 4 pixels and filled in between: the finest layer is
// 25 pixels across, so nothing is lost, and the large backgrounds stay quick to make.
class NoiseField {
public:
    // The grid holds Fbm samples every 4 px, with two extra columns and rows so the right and
    // lower neighbours are always in range. For w = 800 that is 202 columns. Samples past the edge
    // come from the wrapping noise, so the last grid column matches the first.
    NoiseField(int w, int h, uint32_t seed, int octaves = 4, int firstCell = 200)
        : w_(w), h_(h), gw_(w / kStep + 2), gh_(h / kStep + 2), grid_(size_t(gw_) * size_t(gh_))
    {
        for (int gy = 0; gy < gh_; ++gy)
            for (int gx = 0; gx < gw_; ++gx)
                grid_[size_t(gy) * size_t(gw_) + size_t(gx)] =
                    float(Fbm(gx * kStep, gy * kStep, w, h, seed, octaves, firstCell));
    }
    // x and y are wrapped into the picture first, so any integer works. A lookup like field(x, y +
    // 3) on the bottom row reads from the top, matching the tiling.
    double operator()(int x, int y) const
    {
        x = ((x % w_) + w_) % w_;
        y = ((y % h_) + h_) % h_;
        const int gx = x / kStep, gy = y / kStep;
        // tx and ty take only the values 0, 0.25, 0.5 and 0.75, the pixel's place between two grid
        // samples.
        const double tx = double(x % kStep) / kStep, ty = double(y % kStep) / kStep;
        const float* row = &grid_[size_t(gy) * size_t(gw_) + size_t(gx)];
        const double top = row[0] + (row[1] - row[0]) * tx;
        // row[gw_] is the sample one grid row down, so four reads give the corners for the
        // bilinear blend.
        const double bottom = row[gw_] + (row[gw_ + 1] - row[gw_]) * tx;
        return top + (bottom - top) * ty;
    }

private:
    // The sample spacing in pixels. It must divide into the 25-px finest octave, or the fine
    // detail would be lost.
    static constexpr int kStep = 4;
    int w_, h_, gw_, gh_;
    std::vector<float> grid_;
};

double SmoothStep(double e0, double e1, double x)
{
    // The position between the edges is clamped to 0..1 before smoothing, so values outside the
    // edges give flat 0 or 1.
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Far cave rock: dark, soft strata and a few faint cracks; the whole range kept low so sprites stand out.
void PaintCaveFar(Art& a)
{
    // Two fields are used: broad rock shapes, and a separate three-octave field on a 100-px
    // lattice whose midline traces the cracks.
    const int W = a.r.w(), H = a.r.h();
    const NoiseField field(W, H, a.seed, 4), cracks(W, H, a.seed ^ 0x5A5Au, 3, 100);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double n = field(x, y);
            // Exactly six sine periods fit the picture's height, so the bands meet at the top and
            // bottom when tiled. The noise term bends them.
            const double strata = 0.5 + 0.5 * std::sin(2 * kPi * 6 * y / H + n * 7.0);
            const double c = cracks(x, y);
            // Ridged noise gives boulders their rounded, lit tops; cracks run only through part of the rock.
            const double ridge = 1.0 - std::fabs(2.0 * n - 1.0);
            // A crack is drawn where the crack field is within 0.012 of its middle value. It is
            // faded in only where the rock noise is between 0.5 and 0.6 and above, so lower areas
            // stay uncracked.
            const double crack = (1.0 - SmoothStep(0.0, 0.012, std::fabs(c - 0.5))) * SmoothStep(0.5, 0.6, n);
            // Grain changes every 2 px, a coarse speckle over the smooth noise.
            const double grain = Noise2(x / 2, y / 2, a.seed) - 0.5;
            // For example n = 0.5 gives ridge = 1; with strata 0.5, no grain and no crack, v =
            // 0.35 + 0.375 + 0.3 + 0.05 = 1.075, just above the base brown. The sum can exceed 1,
            // so Scale may brighten the brown as well as darken it.
            double v = 0.35 + 0.75 * n + 0.3 * ridge * ridge + 0.1 * strata + 0.12 * grain - 0.3 * crack;
            a.r.Set(x, y, Scale(Rgb(50, 40, 34), v));
        }
    }
}

// Near rock: outcrops over a clear field, lit from above, with a dark rim; moss on the green variant.
void PaintRockNear(Art& a, Colour rock, Colour moss)
{
    // Only where the noise rises above 0.64 does rock appear. Everything lower stays transparent,
    // so the far layer shows through.
    const int W = a.r.w(), H = a.r.h();
    const NoiseField field(W, H, a.seed, 4, 200);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double n = field(x, y);
            // Coverage rises from 0 to 1 over a narrow band of noise values, giving outcrops a
            // soft edge about a pixel or two wide.
            const double cover = SmoothStep(0.64, 0.67, n);
            if (cover <= 0) continue;
            const double below = field(x, y + 3);
            // Light compares this pixel with the one 3 px below: noise falling downward means an
            // upward-facing slope, which is lit. A difference of 0.005 gives 0.75 + 0.2 = 0.95.
            // The result is clamped to 0.45..1.15.
            const double light = std::clamp(0.75 + (n - below) * 40.0, 0.45, 1.15);
            // The rim is 1 below 0.67 and fades to 0 by 0.70, so the whole fade-in band of
            // coverage is dark edge.
            const double rim = 1.0 - SmoothStep(0.67, 0.70, n);
            Colour c = Scale(rock, light * (0.85 + 0.3 * Noise2(x / 3, y / 3, a.seed)));
            // Moss is turned off by passing a colour with zero alpha, as the brown variant does.
            // It collects where the noise below is higher, and never on the rim.
            if (moss.a) c = Mix(c, moss, 0.6 * SmoothStep(0.0, 0.6, below - n + 0.5) * (1.0 - rim));
            c = Mix(c, Rgb(18, 14, 12), rim * 0.8);
            // Alpha peaks at 235, so even full rock lets a trace of the layer behind show.
            a.r.Set(x, y, WithAlpha(c, int(235 * cover)));
        }
    }
}

// Wisps of cloud or mist over a clear field, at most `alpha` strong.
void PaintWisps(Art& a, Colour c, int alpha)
{
    const int W = a.r.w(), H = a.r.h();
    const NoiseField field(W, H, a.seed, 4, 200);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Only noise above 0.55 shows at all, reaching full strength at 0.78, so the wisps are
            // patches with clear gaps between them.
            const double f = SmoothStep(0.55, 0.78, field(x, y));
            // Pixels below the threshold are never set and keep the raster's clear start.
            if (f > 0) a.r.Set(x, y, WithAlpha(Scale(c, 0.8 + 0.2 * f), int(alpha * f)));
        }
    }
}

// A dark world: a deep violet void with slow nebulae and dim stars.
void PaintVoid(Art& a)
{
    const int W = a.r.w(), H = a.r.h();
    const NoiseField field(W, H, a.seed, 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Nebulae take only the upper part of the noise, and reach at most 80% of the way to
            // the lighter violet.
            const double neb = SmoothStep(0.45, 0.8, field(x, y));
            a.r.Set(x, y, Mix(Rgb(10, 5, 20), Rgb(58, 24, 78), neb * 0.8));
        }
    }
    View all(a.r);
    // 160 stars, each with its position, size and alpha from Noise2 at fixed second arguments, so
    // they depend only on the image's seed.
    for (int k = 0; k < 160; ++k) {
        // The positions stay 3 px inside each edge, so a star is never cut by the border.
        const double x = 3 + Noise2(k, 1, a.seed) * (W - 6), y = 3 + Noise2(k, 2, a.seed) * (H - 6);
        Circle(all, x, y, 0.6 + Noise2(k, 3, a.seed) * 0.8, Rgb(190, 170, 230, 90 + int(80 * Noise2(k, 4, a.seed))));
    }
}

// A library: dim shelves of book spines between wooden posts.
void PaintLibrary(Art& a)
{
    // Shelf rows are 150 px apart. A picture whose height is not a multiple of 150 keeps a strip
    // of plain gradient at the bottom.
    const int W = a.r.w(), H = a.r.h();
    View all(a.r);
    VerticalGradient(all, Rgb(30, 22, 18), Rgb(20, 14, 12));
    const int shelf = 150;
    for (int s = 0; s < H / shelf; ++s) {
        // Each row's books stand on a board 14 px high at the bottom of the row.
        const int base = (s + 1) * shelf - 14;
        int x = 0;
        // k only indexes the noise; the loop ends when the running x reaches the width. A book's
        // width is 12 to 30 px and its height 90 to 130 px.
        for (int k = 0; x < W; ++k) {
            const int bw = 12 + int(Noise2(k, s, a.seed) * 18);
            const int bh = 90 + int(Noise2(s, k, a.seed) * 40);
            const Colour spine = Hsv(Noise2(k, s + 40, a.seed) * 360, 0.35, 0.15 + 0.1 * Noise2(k, s + 80, a.seed));
            // The width is clipped to the space left, so the last book ends at the right edge. The
            // 1-px offset leaves a dark gap between spines.
            FillRect(all, x + 1, base - bh, std::min(bw, W - x) - 1, bh, spine);
            // Two lighter bands, near the top and near the bottom of each spine.
            FillRect(all, x + 1, base - bh + 10, std::min(bw, W - x) - 1, 3, Scale(spine, 1.5));
            FillRect(all, x + 1, base - 18, std::min(bw, W - x) - 1, 3, Scale(spine, 1.5));
            x += bw;
        }
        FillRect(all, 0, base, W, 14, Rgb(62, 42, 28));
        FillRect(all, 0, base, W, 2, Rgb(84, 60, 40));
    }
    // Posts every 400 px are drawn last, over the books and boards.
    for (int x = 0; x < W; x += 400) {
        FillRect(all, x, 0, 16, H, Rgb(52, 35, 24));
        FillRect(all, x + 13, 0, 3, H, Rgb(34, 23, 16));
    }
}

// Open sky: deep blue above to a paler haze, soft clouds drifting through; kept mid-dark for the sprites.
void PaintSky(Art& a)
{
    const int W = a.r.w(), H = a.r.h();
    const NoiseField field(W, H, a.seed, 4);
    for (int y = 0; y < H; ++y) {
        // The sky colour is worked out once per row, since it depends only on y.
        const Colour sky = Mix(Rgb(26, 48, 100), Rgb(80, 112, 160), double(y) / H);
        for (int x = 0; x < W; ++x) {
            const double n = field(x, y);
            // Clouds lighten the sky by at most 45%, only where the noise rises past 0.55, so much
            // of the sky stays clear.
            a.r.Set(x, y, Mix(sky, Rgb(170, 185, 210), 0.45 * SmoothStep(0.55, 0.8, n)));
        }
    }
}

// Lava fields: dark basalt cut by glowing veins.
void PaintLava(Art& a)
{
    const int W = a.r.w(), H = a.r.h();
    const NoiseField field(W, H, a.seed, 4), veins(W, H, a.seed ^ 0xA11Au, 3);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double n = field(x, y);
            // A vein is the thin band where the second field is within 0.022 of its midline. It is
            // wider than the cracks of the cave rock.
            const double vein = 1.0 - SmoothStep(0.0, 0.022, std::fabs(veins(x, y) - 0.5));
            const double grain = Noise2(x / 2, y / 2, a.seed) - 0.5;
            const Colour rock = Scale(Rgb(46, 32, 28), 0.6 + 0.5 * n + 0.1 * grain);
            // Veins mix at most 60% toward orange, so the rock still shows through the glow.
            a.r.Set(x, y, Mix(rock, Rgb(180, 64, 20), vein * 0.6));
        }
    }
}

// A frame panel: light brushed metal with a bevel, light enough for the black numbers drawn on it.
void PaintPanel(View v)
{
    // A light gradient with a one-pixel bevel: light on the top and left edges, dark on the bottom
    // and right.
    VerticalGradient(v, Rgb(186, 190, 202), Rgb(150, 155, 170));
    FillRect(v, 0, 0, v.w, 1, Rgb(220, 224, 232));
    FillRect(v, 0, 0, 1, v.h, Rgb(220, 224, 232));
    FillRect(v, 0, v.h - 1, v.w, 1, Rgb(100, 104, 118));
    FillRect(v, v.w - 1, 0, 1, v.h, Rgb(100, 104, 118));
}

// ---- shapes of units ----------------------------------------------------------------------------------------

enum class Body { Disc, Square, Triangle, Hexagon, Capsule, Diamond, Star };

// Returns x,y pairs in one flat list, the form Polygon takes. turn is the angle of the first
// vertex; vertices follow at equal steps.
std::vector<double> RegularPolygon(double cx, double cy, double radius, int sides, double turn)
{
    std::vector<double> pts;
    for (int i = 0; i < sides; ++i) {
        const double t = turn + 2 * kPi * i / sides;
        pts.push_back(cx + radius * std::cos(t));
        pts.push_back(cy + radius * std::sin(t));
    }
    return pts;
}

// size is roughly a radius. Each shape is scaled so the shapes look about equally large: a
// square's corners sit at 1.3 size, a triangle's at 1.15 size.
void BodyShape(View v, Body body, double cx, double cy, double size, double angle, Colour c)
{
    switch (body) {
    case Body::Disc: Circle(v, cx, cy, size, c); break;
    // The extra quarter turn puts the square's edges along the axes when angle is 0.
    case Body::Square: Polygon(v, RegularPolygon(cx, cy, size * 1.3, 4, angle + kPi / 4), c); break;
    case Body::Triangle: Polygon(v, RegularPolygon(cx, cy, size * 1.15, 3, angle), c); break;
    case Body::Hexagon: Polygon(v, RegularPolygon(cx, cy, size, 6, angle), c); break;
    // A kite: its long point 1.4 size along the angle, a tail 1.1 size behind, and sides 0.5 size
    // out, so the facing reads from the shape alone.
    case Body::Diamond: {
        const double ca = std::cos(angle), sa = std::sin(angle);
        Polygon(v,
                {cx + ca * size * 1.4, cy + sa * size * 1.4, cx - sa * size * 0.5, cy + ca * size * 0.5,
                 cx - ca * size * 1.1, cy - sa * size * 1.1, cx + sa * size * 0.5, cy - ca * size * 0.5},
                c);
        break;
    }
    case Body::Capsule: {
        const double ca = std::cos(angle), sa = std::sin(angle);
        // A capsule is one thick line with rounded ends along the angle, 1.4 size long and 1.1
        // size thick.
        Line(v, cx - ca * size * 0.7, cy - sa * size * 0.7, cx + ca * size * 0.7, cy + sa * size * 0.7, size * 1.1, c);
        break;
    }
    case Body::Star: {
        std::vector<double> pts;
        // Ten points alternate between full size and 45% of it, giving a five-pointed star whose
        // first point lies along angle.
        for (int i = 0; i < 10; ++i) {
            const double t = angle + kPi * i / 5;
            const double rr = (i % 2) ? size * 0.45 : size;
            pts.push_back(cx + rr * std::cos(t));
            pts.push_back(cy + rr * std::sin(t));
        }
        Polygon(v, pts, c);
        break;
    }
    }
}

// A unit seen from above: outlined body, a light core, and a notch on the side it faces.
void Unit(View v, Body body, Colour c, double cx, double cy, double size, double angle = 0.0)
{
    // Three layers, each over the last: the outline 1.5 px larger, the body, then a light core at
    // 45% of the size.
    BodyShape(v, body, cx, cy, size + 1.5, angle, Outline());
    BodyShape(v, body, cx, cy, size, angle, c);
    BodyShape(v, body, cx, cy, size * 0.45, angle, Mix(c, Rgb(255, 255, 255), 0.45));
    // The notch's base sits at 95% of the size along the facing angle, and its triangle points
    // outward from there.
    const double nx = cx + std::cos(angle) * size * 0.95, ny = cy + std::sin(angle) * size * 0.95;
    Polygon(v,
            {nx + std::cos(angle) * size * 0.45, ny + std::sin(angle) * size * 0.45,
             nx + std::cos(angle + 2.4) * size * 0.3, ny + std::sin(angle + 2.4) * size * 0.3,
             nx + std::cos(angle - 2.4) * size * 0.3, ny + std::sin(angle - 2.4) * size * 0.3},
            Rgb(255, 255, 255));
}

// A turret from above: a grey disc with its barrel along +x.
void Turret(View v, double cx, double cy, double size, Colour c, double angle = 0.0)
{
    // The barrel is drawn before the disc, so the disc covers its root and only the part outside
    // shows. The outline barrel is longer and wider so a dark rim shows round the bright one.
    Line(v, cx, cy, cx + std::cos(angle) * size * 1.45, cy + std::sin(angle) * size * 1.45, size * 0.42 + 2, Outline());
    Line(v, cx, cy, cx + std::cos(angle) * size * 1.4, cy + std::sin(angle) * size * 1.4, size * 0.42,
         Mix(c, Rgb(255, 255, 255), 0.3));
    Circle(v, cx, cy, size + 1.5, Outline());
    Circle(v, cx, cy, size, c);
    // The inner ring at 60% of the radius marks the turret's top.
    Ring(v, cx, cy, size * 0.6, 1.5, Scale(c, 0.6));
}

// ---- people ------------------------------------------------------------------------------------------------

enum PersonPart { Whole = 0, BodyOnly = 1, LegsOnly = 2, Cloth = 3, Holding = 4 };

// A figure in a 90x90 cell facing +x, centred on the (45, 45) pivot, turned by `turn`.
void Person(View v, Colour c, double turn, int part, double blade = -1.0)
{
    // k scales from a 90-px reference cell, so the same figure fills cells of other sizes. Stroke
    // widths are multiplied by k as well.
    const double cx = v.w / 2.0, cy = v.h / 2.0, k = v.w / 90.0;
    const double ct = std::cos(turn), st = std::sin(turn);
    // P turns a point about the centre by turn and then scales it. Every part of the figure goes
    // through it, so the whole figure rotates as one.
    auto P = [&](double x, double y) {
        return std::pair<double, double>{cx + (x * ct - y * st) * k, cy + (x * st + y * ct) * k};
    };
    auto line = [&](double x1, double y1, double x2, double y2, double w, Colour col) {
        const auto a = P(x1, y1), b = P(x2, y2);
        Line(v, a.first, a.second, b.first, b.second, w * k, col);
    };
    // A thick dark rim around a bright core: drawn at half size under the beams and rings of play, the
    // figure still reads as one shape on light and dark ground alike.
    const Colour light = Mix(c, Rgb(255, 255, 255), 0.55), core = Mix(c, Rgb(255, 255, 255), 0.8), dark = Outline();
    // A cloak or skirt is drawn alone: a dark triangle and a slightly smaller light one over it.
    if (part == Cloth) {
        const auto a = P(-4, -8), b = P(-22, 22), d = P(6, 22);
        const auto a2 = P(-4, -11), b2 = P(-25, 25), d2 = P(9, 25);
        Polygon(v, {a2.first, a2.second, b2.first, b2.second, d2.first, d2.second}, WithAlpha(dark, 220));
        Polygon(v, {a.first, a.second, b.first, b.second, d.first, d.second}, WithAlpha(light, 230));
        return;
    }
    // Each leg is a wide dark stroke under a narrow coloured one, the dark showing as a 3-px rim
    // on each side.
    if (part == Whole || part == LegsOnly) {
        line(0, 8, -9, 32, 13, dark);
        line(0, 8, 7, 32, 13, dark);
        line(0, 8, -9, 32, 7, c);
        line(0, 8, 7, 32, 7, c);
    }
    // Torso, head and arm are drawn in every part except legs only and cloth only.
    if (part == Whole || part == BodyOnly || part == Holding) {
        const auto h = P(3, -24);
        line(0, -10, 0, 10, 21, dark);
        Circle(v, h.first, h.second, 13 * k, dark);
        line(0, -10, 0, 10, 14, c);
        line(0, -7, 0, 7, 5, core);
        Circle(v, h.first, h.second, 9 * k, light);
        // Eye toward the facing side.
        const auto e = P(8, -25);
        Circle(v, e.first, e.second, 2.2 * k, dark);
        // The holding pose has a short arm ending at a vertical grey bar at x 16.
        if (part == Holding) {
            line(0, -6, 16, -2, 8, dark);
            line(0, -6, 16, -2, 4, light);
            line(16, -14, 16, 10, 4, Rgb(200, 200, 220));
        } else {
            line(0, -6, 22, -4, 8, dark);
            line(0, -6, 22, -4, 4, light);
        }
    }
    if (blade >= 0) {
        // A slash arc in front, its sweep set by the frame.
        const double a0 = -1.2 + blade * 1.6;
        // Twelve segments of 0.08 rad make an arc of 0.96 rad at radius 34. Each segment is wider
        // and more opaque than the one before, so the arc is heaviest at its leading end.
        for (int i = 0; i < 12; ++i) {
            const double t1 = a0 + i * 0.08, t2 = t1 + 0.08;
            line(std::cos(t1) * 34, std::sin(t1) * 34, std::cos(t2) * 34, std::sin(t2) * 34, 3 + i * 0.3,
                 WithAlpha(Rgb(230, 240, 255), 120 + i * 10));
        }
    }
    // The facing notch is only drawn on pieces that show the torso or the whole figure.
    if (part == Whole || part == BodyOnly) {
        FacingNotch(v, cx + 33 * k * ct, cy + 33 * k * st, 6 * k, dark);
        FacingNotch(v, cx + 34 * k * ct, cy + 34 * k * st, 4 * k, Rgb(255, 255, 255));
    }
}

// prefix is matched against the image's stem, colour is 0xRRGGBB, and name is a display text.
struct Character {
    const char* prefix;
    uint32_t colour;
    const char* name;
};

// Players in magentas that no enemy, shot or stage uses (enemies are cyan and green, shots orange and
// white-yellow, grounds brown, blue and violet); rivals cool, each in a colour of its own.
constexpr Character kCharacters[] = {
    {"Ls_", 0xFF3CB4, "LISETTE"},  {"R_", 0xFF3CB4, "LISETTE"},      {"Li_", 0xFF40E0, "LION"},
    {"Colo_", 0xE850FF, "CORONA"}, {"mask_", 0x8048B0, "MASK"},      {"Spr_", 0x40B890, "SPR"},
    {"kino_", 0x30A8C0, "KINO"},   {"Sy_", 0x2A7A60, "SY"},          {"Aka_", 0x5060E0, "AKA"},
    {"Vilen_", 0x6080A0, "VILEN"}, {"General", 0x6078B0, "GENERAL"},
};

// The table is searched in order and the first matching prefix wins. A stem that matches none gets
// a fixed blue-grey.
Colour CharacterColour(const std::string& stem)
{
    for (const Character& c : kCharacters) {
        if (StartsWith(stem, c.prefix)) return Hex(c.colour);
    }
    return Hex(0x70A0C0);
}

void PaintPlayerSheet(Art& a)
{
    const Colour c = CharacterColour(a.stem);
    const std::string& s = a.stem;
    // Any of these substrings makes the sheet a full turn across its cells.
    const bool roll = Has(s, "Roll") || Has(s, "spin") || Has(s, "Spin") || Has(s, "Spining");
    const bool blade = Has(s, "blade");
    int part = Whole;
    // The checks are ordered, so a stem with both "leg" and "body" counts as legs.
    if (Has(s, "leg") || Has(s, "LEG"))
        part = LegsOnly;
    else if (Has(s, "body") || Has(s, "BODY"))
        part = BodyOnly;
    else if (Has(s, "mant") || Has(s, "skirt"))
        part = Cloth;
    // "hold" is checked last and overrides every other part found above.
    if (Has(s, "hold")) part = Holding;
    EachCell(a, [&](View v, int i, double t) {
        // A rolling sheet turns a full circle over its cells: with 8 cells, cell 2 is turned π/2.
        // Legs sway ±0.08 rad on alternate cells. Everything else stays facing +x.
        const double turn = roll ? 2 * kPi * i / a.layout.cells : (part == LegsOnly ? 0.08 * ((i % 2) ? 1 : -1) : 0.0);
        Person(v, c, turn, part, blade ? t : -1.0);
        // Speed lines at the left get shorter with each cell (24 − 3i), so a long sheet draws them
        // shrinking.
        if (Has(s, "dash")) {
            for (int k = 0; k < 3; ++k)
                Line(v, 6, 30 + k * 14, 24 - i * 3, 30 + k * 14, 2, WithAlpha(Rgb(255, 255, 255), 140));
        }
        // The pivot is marked at the cell's centre, the point the figure turns about.
        PivotMark(v, v.w / 2.0, v.h / 2.0);
    });
}

// Booster flames: cones from the nozzle at the cell's right edge (the (150, 60) pivot) toward -x.
void PaintBooster(Art& a)
{
    // "BLACK" is tested after "red", so a stem with both gets the violet flame.
    Colour hot = Rgb(120, 200, 255), core = Rgb(230, 250, 255);
    if (Has(a.stem, "red")) hot = Rgb(255, 90, 40), core = Rgb(255, 230, 150);
    if (Has(a.stem, "BLACK")) hot = Rgb(130, 40, 170), core = Rgb(200, 150, 255);
    EachCell(
        a,
        [&](View v, int i, double) {
            // Length grows by 10 every cell within a group of four, and by 25 at each new group:
            // cell 5 gives 60 + 10 + 25 = 95 px.
            const double len = 60 + 10 * (i % 4) + 25 * (i / 4);
            const double half = 14 + 3 * (i % 3);
            // Both cones start on the cell's right edge and point left. The core is half as wide
            // and 60% as long, drawn over the outer cone.
            Polygon(v, {double(v.w), v.h / 2.0 - half, double(v.w), v.h / 2.0 + half, v.w - len, v.h / 2.0},
                    WithAlpha(hot, 150));
            Polygon(
                v,
                {double(v.w), v.h / 2.0 - half * 0.5, double(v.w), v.h / 2.0 + half * 0.5, v.w - len * 0.6, v.h / 2.0},
                WithAlpha(core, 220));
            PivotMark(v, v.w - 3, v.h / 2.0);
        },
        true, Rgb(255, 255, 255, 90));
}

// ---- faces, portraits and standing pictures ------------------------------------------------------------------

// How a speaker's hair falls: each speaker is told apart by hair colour and cut, as a face is.
enum class Hair { Short, Long, Tails, Helmet, Bun, Crown, Hood, Cap, Bob };

// firstIndex plus the picture's number minus one gives the face's index shown on the labelled
// variant.
struct Speaker {
    const char* prefix;
    uint32_t colour;
    const char* initials; // the labelled variant's
    int firstIndex;       // FaceIndex of picture 01
    Hair hair;
};

// Entries are matched by prefix in this order, and the first match is used.
constexpr Speaker kSpeakers[] = {
    {"Lion_face", 0xE04030, "LI", 0, Hair::Short},     {"Lise_face", 0x3C78F0, "LS", 6, Hair::Long},
    {"Aka_face", 0xC01040, "AK", 12, Hair::Tails},     {"General", 0xA07040, "GE", 18, Hair::Helmet},
    {"PLUSsan", 0xE0B030, "PS", 19, Hair::Bun},        {"PLUS_face", 0xE0B030, "PL", 20, Hair::Bun},
    {"emp_face", 0x9050C0, "EM", 24, Hair::Crown},     {"Vilen_face", 0x6080A0, "VI", 27, Hair::Hood},
    {"Corona_face", 0xA050E0, "CO", 30, Hair::Long},   {"faceYado", 0x50B060, "YA", 36, Hair::Hood},
    {"kino_face", 0xF09020, "KI", 42, Hair::Cap},      {"syro_face", 0x207040, "SY", 48, Hair::Bob},
};

// A face looking toward +x, drawn without writing: the right panel shows it mirrored, and a mirrored face
// still reads as the same person where mirrored letters would not.
void DrawSpeakerFace(View v, const Speaker& sp, int expression)
{
    // dark is the hair's colour at 55%, used for the hood and the eyes' pupils.
    const Colour hair = Hex(sp.colour), dark = Scale(hair, 0.55), skin = Rgb(250, 222, 196);
    // Fixed coordinates: the face is laid out for a picture about 180 px across, centred a little
    // below its middle.
    const double cx = 90, cy = 100;
    // Behind the head.
    switch (sp.hair) {
    // Long hair and the hood are drawn before the head so that the head covers their middle; tails
    // and bun sit beside or above it.
    case Hair::Long:
        RoundRect(v, cx - 58, cy - 50, 116, 122, 40, Outline());
        RoundRect(v, cx - 55, cy - 47, 110, 116, 38, hair);
        break;
    case Hair::Tails:
        for (double side : {-1.0, 1.0}) {
            Ellipse(v, cx + side * 66, cy + 6, 18, 40, Outline());
            Ellipse(v, cx + side * 66, cy + 6, 15, 37, hair);
        }
        break;
    case Hair::Bun:
        Circle(v, cx - 8, cy - 66, 23, Outline());
        Circle(v, cx - 8, cy - 66, 20, hair);
        break;
    case Hair::Hood:
        Circle(v, cx, cy - 4, 70, Outline());
        Circle(v, cx, cy - 4, 67, dark);
        break;
    default: break;
    }
    // Head and the hair over it.
    Ellipse(v, cx + 2, cy + 6, 47, 55, Outline());
    // The face is offset 2 px toward +x, the side the face looks to.
    Ellipse(v, cx + 2, cy + 6, 44, 52, skin);
    Ellipse(v, cx, cy - 30, 52, 34, Outline());
    Ellipse(v, cx, cy - 30, 49, 31, hair);
    // The fringe: a jagged band of hair along the forehead, the same for every style.
    Polygon(v, {cx - 46, cy - 30, cx + 50, cy - 30, cx + 40, cy - 8, cx + 14, cy - 18, cx - 10, cy - 6, cx - 44, cy - 10},
            hair);
    // Styles drawn over the head, which the head must not hide.
    switch (sp.hair) {
    case Hair::Short:
        for (int i = 0; i < 4; ++i)
            Polygon(v, {cx - 40 + i * 22.0, cy - 50, cx - 22 + i * 22.0, cy - 52, cx - 26 + i * 22.0, cy - 76}, hair);
        break;
    case Hair::Helmet:
        Ellipse(v, cx, cy - 36, 56, 34, Outline());
        Ellipse(v, cx, cy - 36, 53, 31, Rgb(96, 104, 90));
        FillRect(v, int(cx - 56), int(cy - 22), 112, 10, Rgb(60, 64, 56));
        break;
    case Hair::Crown:
        Polygon(v, {cx - 34, cy - 52, cx + 34, cy - 52, cx + 38, cy - 86, cx + 18, cy - 64, cx, cy - 92, cx - 18, cy - 64,
                    cx - 38, cy - 86},
                Rgb(240, 200, 70));
        break;
    case Hair::Cap:
        Ellipse(v, cx, cy - 40, 72, 38, Outline());
        Ellipse(v, cx, cy - 40, 69, 35, hair);
        for (double dx : {-36.0, 0.0, 34.0}) Circle(v, cx + dx, cy - 50 + std::fabs(dx) * 0.3, 9, Rgb(255, 244, 220));
        break;
    case Hair::Bob:
        for (double side : {-1.0, 1.0}) RoundRect(v, cx + side * 46 - 12, cy - 30, 24, 74, 10, hair);
        break;
    default: break;
    }
    // Eyes toward the side it looks to, a mouth that changes with the expression.
    for (double ex : {cx - 12.0, cx + 24.0}) {
        // Both eyes are white with the pupil and highlight shifted toward +x, so the gaze follows
        // the facing.
        Ellipse(v, ex, cy + 8, 8, 11, Rgb(255, 255, 255));
        Ellipse(v, ex + 3, cy + 9, 5, 8, dark);
        Circle(v, ex + 4, cy + 6, 2, Rgb(255, 255, 255));
    }
    // expression % 3 gives −6, 0 or +6: picture 1 is flat, 2 gives a smile (the middle drops lower
    // than the corners on the y-down raster), and 3 gives −6, a frown.
    const double smile = (expression % 3 - 1) * 6.0;
    Line(v, cx - 4, cy + 34 + smile * 0.3, cx + 10, cy + 37 + smile, 3, Outline());
    Line(v, cx + 10, cy + 37 + smile, cx + 24, cy + 34 + smile * 0.3, 3, Outline());
}

void PaintFace(Art& a)
{
    View v(a.r);
    // The sweat drop and the voice-only mark are separate overlay pictures, drawn without the
    // round card.
    if (Is(a, "face_Ase")) {
        // Sweat drop over a transparent card.
        Circle(v, 130, 60, 16, Rgb(80, 160, 255, 230));
        Polygon(v, {130, 28, 116, 56, 144, 56}, Rgb(80, 160, 255, 230));
        Circle(v, 125, 56, 5, Rgb(220, 240, 255));
        return;
    }
    // A dark silhouette with a label and the facing notch.
    if (Is(a, "VOICEONLY")) {
        Circle(v, 90, 90, 86, Rgb(60, 60, 70));
        Circle(v, 90, 70, 30, Rgb(30, 30, 36));
        Ellipse(v, 90, 150, 55, 40, Rgb(30, 30, 36));
        Label(View(a.r, 20, 120, 140, 36), "VOICE", Rgb(255, 255, 255), false);
        FacingNotch(v, 160, 90, 10, Rgb(255, 255, 255));
        return;
    }
    // The speakers are tried in table order; the first whose prefix starts the stem is drawn and
    // the function returns.
    for (const Speaker& sp : kSpeakers) {
        if (!StartsWith(a.stem, sp.prefix)) continue;
        // The number is the digits after the prefix, at least 1 (no digits give 1). The index is
        // firstIndex + number − 1, except that emp_face05 and 06 map to 28 and 29, and every
        // Vilen_face maps to 27. So Lise_face03 is index 8 and emp_face02 is 25.
        const int number = std::max(1, std::atoi(a.stem.c_str() + std::strlen(sp.prefix)));
        // emp_face05/06 come after the patch face at 27.
        const int index = StartsWith(a.stem, "emp_face") && number >= 5 ? 28 + number - 5
                          : StartsWith(a.stem, "Vilen_face")            ? 27
                                                                        : sp.firstIndex + number - 1;
        const Colour c = Hex(sp.colour);
        Circle(v, 90, 90, 88, Outline());
        Circle(v, 90, 90, 85, Mix(Scale(c, 0.45), Rgb(40, 44, 60), 0.5));
        // The labelled variant shows initials and the index in place of a drawn face.
        if (LabelledArt()) {
            Circle(v, 90, 90, 70, Mix(c, Rgb(255, 255, 255), 0.25));
            FitText(v, 20, 32, 140, 80, sp.initials, 80, Rgb(255, 255, 255), Outline());
            Text(v, 90, 150, std::string("#").append(std::to_string(index)), 26, Rgb(255, 255, 255), Align::Centre, Outline());
            // Expression number along the rim.
            TinyText(v, 84, 8, std::to_string(number), Rgb(255, 255, 255), 2);
        } else {
            DrawSpeakerFace(v, sp, number);
        }
        // A notch on the side the face looks to.
        FacingNotch(v, 168, 90, 9, Rgb(255, 255, 255));
        return;
    }
    // A name under the face folder that matches no speaker gets a plain grey card.
    Card(v, a.stem, "", Hex(0x808080));
}

// A tall figure card with the name, for standing pictures and the select-screen portraits.
void PaintStanding(Art& a, const std::string& name, Colour c)
{
    View v(a.r);
    // A translucent plate inset 2 px; head, body and name are drawn over it.
    RoundRect(v, 2, 2, v.w - 4, v.h - 4, 16, WithAlpha(Scale(c, 0.35), 200));
    const double cx = v.w / 2.0, h = v.h;
    Circle(v, cx, h * 0.2, v.w * 0.14 + 2, Outline());
    Circle(v, cx, h * 0.2, v.w * 0.14, Mix(c, Rgb(255, 255, 255), 0.35));
    Polygon(v,
            {cx - v.w * 0.22, h * 0.33, cx + v.w * 0.22, h * 0.33, cx + v.w * 0.3, h * 0.92, cx - v.w * 0.3, h * 0.92},
            c);
    // The name sits across the body at 45% of the height.
    FitText(v, 8, h * 0.45, v.w - 16, h * 0.12, name, 48, Rgb(255, 255, 255), Outline());
    // Only the labelled variant adds the file name under the figure name.
    if (LabelledArt()) FitText(v, 8, h * 0.6, v.w - 16, h * 0.06, a.stem, 20, Rgb(230, 230, 230), Outline());
}

// ---- effects -------------------------------------------------------------------------------------------------

// A burst growing and fading across the cells.
void PaintBurst(Art& a, Colour outer, Colour inner, bool ring = false)
{
    EachCell(
        a,
        [&](View v, int, double t) {
            // m is half the cell's smaller side, so the burst fits non-square cells too.
            const double cx = v.w / 2.0, cy = v.h / 2.0, m = std::min(v.w, v.h) / 2.0;
            // Over the cells, the radius grows from 0.5 m to 0.98 m and the fade drops from 1 to
            // 0.3. At t = 0.5 this gives 0.74 m and 0.65, which is alpha 165.
            const double radius = m * (0.5 + 0.48 * t);
            const double fade = 1.0 - 0.7 * t;
            Shine(a, v, cx, cy, radius, WithAlpha(Scale(outer, fade), int(255 * fade)), 0.8);
            Shine(a, v, cx, cy, radius * 0.55, WithAlpha(Scale(inner, fade), int(255 * fade)), 1.0);
            // The optional ring sits at 85% of the radius, at least 1.5 px thick, and uses the
            // same blend choice as Shine.
            if (ring)
                Ring(v, cx, cy, radius * 0.85, std::max(1.5, m * 0.06), WithAlpha(Scale(inner, fade), int(200 * fade)),
                     a.bmp ? Paint::Add : Paint::Over);
        },
        true, Rgb(255, 255, 255, 70));
}

void PaintSoftBlobs(Art& a, Colour c)
{
    EachCell(
        a,
        [&](View v, int i, double t) {
            const double cx = v.w / 2.0, cy = v.h / 2.0, m = std::min(v.w, v.h) / 2.0;
            for (int k = 0; k < 4; ++k) {
                // Four glows per cell, each offset up to ±0.3 m. Noise2 is read as (i, k) for x
                // and (k, i) for y, so the two offsets differ.
                const double ox = (Noise2(i, k, a.seed) - 0.5) * m * 0.6, oy = (Noise2(k, i, a.seed) - 0.5) * m * 0.6;
                // Later cells are larger and fainter, with alpha falling from 200 to 80.
                Shine(a, v, cx + ox, cy + oy, m * (0.45 + 0.4 * t), WithAlpha(c, int(200 * (1.0 - 0.6 * t))), 1.3);
            }
        },
        true, Rgb(255, 255, 255, 60));
}

// Sub-image ribbons: columns x 24..40 hold the quads the game cuts out, stepped down the picture.
void PaintRibbon(Art& a, Colour c)
{
    View v(a.r);
    // Only columns 24 to 39 are painted. A picture narrower than 40 px gets a thinner ribbon (v.w
    // 30 gives 6 columns); the columns left of 24 stay empty.
    const int x0 = 24, width = std::min(16, v.w - x0);
    for (int y = 0; y < v.h; ++y) {
        // f runs from 1 on the top row toward 0 on the bottom, so the ribbon fades downward.
        const double f = 1.0 - double(y) / v.h;
        for (int x = 0; x < width; ++x) {
            // across is 1 in the ribbon's middle and falls to 0 at both edges.
            const double across = 1.0 - std::fabs((x + 0.5) / width - 0.5) * 2.0;
            // The top row keeps full strength; the bottom keeps 35% of it.
            const double cov = std::pow(across, 0.8) * (0.35 + 0.65 * f);
            // BMP pixels are brightened additively on their black; PNG pixels are blended in with
            // the coverage as alpha.
            if (a.bmp)
                a.r.Add(x0 + x, y, c, cov);
            else
                a.r.Blend(x0 + x, y, WithAlpha(c, int(255 * cov)), 1.0);
        }
    }
    // A small label in the unused left part.
    if (v.h >= 40 && LabelledArt()) TinyText(v, 2, 2, std::to_string(v.h), Rgb(255, 255, 255, 180));
}

// ---- the HUD -------------------------------------------------------------------------------------------------

void PaintDigitStrip(Art& a, Colour c, int style)
{
    EachCell(
        a,
        [&](View v, int i, double) {
            // Cells run 0 to 9 and then repeat.
            const int digit = i % 10;
            // An eleven-cell strip takes its last cell as the decimal point; any other strip has
            // only digits.
            const std::string text = (a.layout.cells == 11 && i == 10) ? "." : std::to_string(digit);
            if (style == 0) {
                // 3x5 cells: the pixel font fills them exactly.
                TinyText(v, 0, 0, text, c);
            } else if (style == 1) {
                // The 5×7 glyph is centred, and moved down one row when the cell is taller than
                // the font.
                SmallText(v, (v.w - 5) / 2, (v.h - 7) / 2 + (v.h > 7 ? 1 : 0), text, c);
            } else {
                Label(v, text, c, false);
            }
        },
        false);
}

void PaintRing(const Art& a, View v, double thickness, Colour c, double inset = 2)
{
    // The radius keeps the ring's outer edge inset px from the smaller side. A 64×64 view with
    // thickness 6 and inset 2 gives 32 − 2 − 3 = 27.
    const double cx = v.w / 2.0, cy = v.h / 2.0, radius = std::min(v.w, v.h) / 2.0 - inset - thickness / 2;
    Ring(v, cx, cy, radius, thickness, c, a.bmp ? Paint::Add : Paint::Over);
}

void PaintArrow(View v, Colour c, double tipX, double tipY, double length, double half)
{
    // Seven points: the tip, a head reaching back 45% of the length, and a shaft 0.8 half wide out
    // to the full length.
    Polygon(v,
            {tipX, tipY, tipX - length * 0.45, tipY - half, tipX - length * 0.45, tipY - half * 0.4, tipX - length,
             tipY - half * 0.4, tipX - length, tipY + half * 0.4, tipX - length * 0.45, tipY + half * 0.4,
             tipX - length * 0.45, tipY + half},
            c);
}

// The gauge strip: a 16x16 crosshair at x 0..15, the fill column at 16 and five 1x10 background columns.
void PaintCrosshair(Art& a)
{
    View v(a.r);
    Line(v, 8, 1, 8, 15, 1.2, Rgb(255, 255, 255));
    Line(v, 1, 8, 15, 8, 1.2, Rgb(255, 255, 255));
    // The ring is drawn in a 16×16 view, so it stays on the crosshair part of the strip.
    Ring(View(a.r, 0, 0, 16, 16), 8, 8, 5, 1.2, Rgb(120, 255, 120));
    // The fill column is set directly and is white only on rows 0 to 7.
    for (int y = 0; y < 8; ++y) a.r.Set(16, y, Rgb(255, 255, 255));
    // The five background columns are 10 px tall and set pixel by pixel at x 17 to 21.
    const Colour backs[5] = {Rgb(40, 80, 200), Rgb(40, 170, 60), Rgb(140, 60, 200), Rgb(90, 90, 90), Rgb(60, 60, 60)};
    for (int k = 0; k < 5; ++k) {
        for (int y = 0; y < 10; ++y) a.r.Set(17 + k, y, backs[k]);
    }
}

void PaintRadar(Art& a)
{
    EachCell(a, [&](View v, int i, double) {
        // Cells 0 to 2 get their own tint; every later cell is grey.
        const Colour base = i == 0   ? Rgb(10, 40, 20, 200)
                            : i == 1 ? Rgb(40, 10, 10, 200)
                            : i == 2 ? Rgb(10, 20, 50, 200)
                                     : Rgb(30, 30, 30, 200);
        Fill(v, base);
        // Grid lines are at fixed pixels 0 to 100 in steps of 25, whatever the cell's size.
        for (int k = 0; k <= 100; k += 25) {
            FillRect(v, k, 0, 1, v.h, Rgb(80, 200, 120, 120));
            FillRect(v, 0, k, v.w, 1, Rgb(80, 200, 120, 120));
        }
        StrokeRect(v, 0, 0, v.w, v.h, Rgb(120, 255, 160), 2);
    });
}

// ---- story pictures ------------------------------------------------------------------------------------------

// A person seen from the front, standing on groundY: a dark rim, a body in the speaker's colour and a light
// face. `height` is the whole figure's.
void StandingFigure(View v, double x, double groundY, double height, Colour c)
{
    // The figure is laid out on a 100-unit height: the head's centre is 86 units above the ground
    // and its radius 11.
    const double k = height / 100.0;
    const double headY = groundY - 86 * k, headR = 11 * k;
    const std::vector<double> body = {x - 12 * k, groundY - 72 * k, x + 12 * k, groundY - 72 * k,
                                      x + 20 * k, groundY - 4 * k,  x - 20 * k, groundY - 4 * k};
    // The rim is the body grown 15% sideways about x and 6% up and down about the body's middle
    // (38 units up), then drawn behind the body as its dark edge.
    std::vector<double> rim = body;
    for (size_t i = 0; i < rim.size(); i += 2) {
        rim[i] = x + (rim[i] - x) * 1.15;
        rim[i + 1] = groundY - 38 * k + (rim[i + 1] - (groundY - 38 * k)) * 1.06;
    }
    // The ground shadow is drawn first, so the figure stands over it.
    Ellipse(v, x, groundY, 26 * k, 5 * k, Rgb(0, 0, 0, 90));
    Polygon(v, rim, Outline());
    Circle(v, x, headY, headR + 2.5 * k, Outline());
    Polygon(v, body, c);
    Line(v, x, groundY - 66 * k, x, groundY - 12 * k, 4 * k, Mix(c, Rgb(255, 255, 255), 0.3));
    Circle(v, x, headY, headR, Mix(c, Rgb(255, 236, 220), 0.7));
}

// Speakers' colours, as on their portraits.
constexpr uint32_t kLiseColour = 0x3C78F0, kLionColour = 0xE04030, kCoronaColour = 0xA050E0, kAkaColour = 0xC01040,
                   kEmperorColour = 0x9050C0, kPlusColour = 0xE0B030, kKinoColour = 0xF09020,
                   kSyroColour = 0x207040;

void Stars(View v, int count, double maxY, uint32_t seed)
{
    for (int i = 0; i < count; ++i) {
        // Stars fall only between the top and maxY, and their size and alpha come from the same
        // seed.
        const double x = Noise2(i, 1, seed) * v.w, y = Noise2(i, 2, seed) * maxY;
        Circle(v, x, y, 0.8 + Noise2(i, 3, seed) * 1.4, Rgb(255, 255, 240, 120 + int(Noise2(i, 4, seed) * 120)));
    }
}

void Hill(View v, double baseY, double amplitude, double phase, Colour c)
{
    // The outline starts at the bottom-left corner, follows a sine crest sampled every 20 px, and
    // closes at the bottom-right corner.
    std::vector<double> pts = {0, double(v.h)};
    for (int x = 0; x <= v.w; x += 20) {
        pts.push_back(x);
        // Over the picture's width the sine covers 1.3 half turns, so a hill never shows a full
        // wave; phase shifts where the crest falls.
        pts.push_back(baseY - amplitude * std::sin(x / double(v.w) * kPi * 1.3 + phase));
    }
    pts.push_back(v.w);
    pts.push_back(v.h);
    Polygon(v, pts, c);
}

// A trunk with two leaf discs, one darker and lower.
void Tree(View v, double x, double groundY, double size, Colour leaves)
{
    FillRect(v, int(x - size * 0.08), int(groundY - size * 0.6), int(size * 0.16) + 1, int(size * 0.6),
             Rgb(70, 46, 30));
    Circle(v, x, groundY - size * 0.75, size * 0.42, Scale(leaves, 0.7));
    Circle(v, x - size * 0.12, groundY - size * 0.85, size * 0.28, leaves);
}

// A room of warm wood with a window onto the sky.
void RoomScene(View v, Colour sky)
{
    // Fixed pixel positions, not scaled to the view. The floor starts at row 430, the window frame
    // is at x 470..690, and a table stands on two legs.
    VerticalGradient(v, Rgb(120, 84, 56), Rgb(84, 56, 38));
    FillRect(v, 0, 430, v.w, v.h - 430, Rgb(64, 44, 30));
    for (int x = 0; x < v.w; x += 80) FillRect(v, x, 430, 3, v.h - 430, Rgb(50, 34, 24));
    FillRect(v, 470, 90, 220, 200, Rgb(60, 40, 28));
    VerticalGradient(View(*v.r, 480, 100, 200, 180), sky, Mix(sky, Rgb(255, 240, 220), 0.5));
    FillRect(v, 576, 100, 8, 180, Rgb(60, 40, 28));
    FillRect(v, 480, 186, 200, 8, Rgb(60, 40, 28));
    RoundRect(v, 180, 380, 260, 30, 6, Rgb(140, 96, 60));
    FillRect(v, 200, 408, 14, 60, Rgb(100, 70, 44));
    FillRect(v, 406, 408, 14, 60, Rgb(100, 70, 44));
}

// A hall of state: pillars, a carpet to a throne.
void HallScene(View v)
{
    VerticalGradient(v, Rgb(40, 30, 56), Rgb(70, 50, 70));
    FillRect(v, 0, 400, v.w, v.h - 400, Rgb(60, 40, 46));
    // The carpet widens from the throne's foot to the bottom edge.
    Polygon(v, {360, 400, 440, 400, 560, double(v.h), 240, double(v.h)}, Rgb(150, 30, 40));
    for (int i = 0; i < 4; ++i) {
        const int x = 60 + i * 200;
        // The two middle pillars are left out, and narrower, darker ones are drawn at x 200 and
        // 560 below instead.
        if (i == 1 || i == 2) continue;
        FillRect(v, x, 40, 50, 370, Rgb(150, 140, 130));
        FillRect(v, x + 8, 40, 8, 370, Rgb(190, 180, 170));
    }
    FillRect(v, 200, 40, 40, 370, Rgb(130, 120, 112));
    FillRect(v, 560, 40, 40, 370, Rgb(130, 120, 112));
    RoundRect(v, 360, 250, 80, 150, 10, Rgb(200, 160, 60));
    RoundRect(v, 372, 270, 56, 120, 8, Rgb(120, 30, 50));
}

void PaintEndingScene(Art& a, int number)
{
    View v(a.r);
    const Colour lise = Hex(kLiseColour), lion = Hex(kLionColour), corona = Hex(kCoronaColour),
                 aka = Hex(kAkaColour), emperor = Hex(kEmperorColour), plus = Hex(kPlusColour),
                 kino = Hex(kKinoColour), syro = Hex(kSyroColour);
    // The number picks the scene; scenes that share a case share the backdrop and differ in who
    // stands in it. A number not listed falls to the battlefield under default.
    switch (number) {
    case 0: // after the last fight: the partners gather on a hill at dusk
    case 3: // a field under the evening sun
    case 11: {
        VerticalGradient(v, Rgb(60, 50, 120), Rgb(250, 150, 90));
        Glow(v, 560, 360, 160, Rgb(255, 220, 150, 200), 1.5, Paint::Over);
        Circle(v, 560, 360, 46, Rgb(255, 236, 180));
        // The hills' phases come from the number, so scenes 0, 3 and 11 show different skylines on
        // the same dusk.
        Hill(v, 420, 40, number * 0.7, Rgb(60, 70, 60));
        Hill(v, 480, 30, 1.5 + number, Rgb(40, 50, 40));
        if (number == 0) {
            StandingFigure(v, 220, 470, 150, lise);
            StandingFigure(v, 300, 470, 130, aka);
            StandingFigure(v, 380, 470, 120, syro);
            StandingFigure(v, 450, 470, 110, kino);
        } else if (number == 3) {
            StandingFigure(v, 300, 470, 150, lise);
            StandingFigure(v, 390, 470, 140, plus);
        } else {
            StandingFigure(v, 330, 470, 150, corona);
            StandingFigure(v, 410, 470, 140, plus);
        }
        return;
    }
    case 1: // a quiet room afterwards
    case 9:
        RoomScene(v, Rgb(90, 150, 230));
        if (number == 1) {
            StandingFigure(v, 250, 500, 190, lise);
            StandingFigure(v, 360, 500, 170, plus);
        } else {
            StandingFigure(v, 250, 500, 190, corona);
            StandingFigure(v, 350, 500, 170, aka);
            StandingFigure(v, 430, 500, 150, kino);
        }
        return;
    case 2: // before the emperor
    case 6:
        HallScene(v);
        StandingFigure(v, 400, 400, 130, emperor);
        StandingFigure(v, 330, 560, 170, number == 2 ? lise : lion);
        StandingFigure(v, 480, 560, 160, plus);
        return;
    case 4: { // out of the cave into the light
        VerticalGradient(v, Rgb(30, 24, 20), Rgb(50, 40, 32));
        Ellipse(v, 400, 300, 260, 200, Rgb(255, 240, 200));
        Glow(v, 400, 300, 300, Rgb(255, 230, 180, 140), 1.2, Paint::Over);
        VerticalGradient(View(a.r, 150, 250, 500, 150), Rgb(160, 210, 255), Rgb(140, 200, 120));
        // The rock around the opening, one polygon: it follows the screen's edge and then runs
        // back round the rim of the mouth.
        Polygon(v, {0, 0, 800, 0, 800, 600, 0, 600, 0, 300, 140, 300, 170, 170, 300, 100, 500, 100, 630, 170, 660, 300,
                    600, 460, 200, 460, 140, 300, 0, 300},
                Rgb(48, 38, 32));
        FillRect(v, 0, 460, 800, 140, Rgb(40, 32, 26));
        StandingFigure(v, 300, 470, 160, aka);
        StandingFigure(v, 390, 470, 170, lion);
        StandingFigure(v, 480, 470, 140, kino);
        return;
    }
    case 5: // among the shelves of the library
        VerticalGradient(v, Rgb(50, 36, 28), Rgb(30, 22, 18));
        for (int row = 0; row < 4; ++row) {
            const int y = 40 + row * 110;
            FillRect(v, 0, y + 90, 800, 12, Rgb(90, 60, 40));
            for (int x = 10; x < 790; x += 18) {
                // Fixed seeds 91 and 92, so this scene is the same whatever the image's seed.
                const double hue = Noise2(x, row, 91) * 360;
                FillRect(v, x, y + 20 + int(Noise2(x, row, 92) * 20), 15, 70 - int(Noise2(x, row, 92) * 20),
                         Hsv(hue, 0.5, 0.45));
            }
        }
        StandingFigure(v, 330, 560, 190, lion);
        StandingFigure(v, 440, 560, 170, syro);
        StandingFigure(v, 520, 560, 150, plus);
        return;
    case 7: // a night sky over the plain
        VerticalGradient(v, Rgb(10, 16, 50), Rgb(50, 60, 110));
        Stars(v, 160, 380, 0x5EED7u);
        Circle(v, 620, 120, 40, Rgb(240, 240, 220));
        Circle(v, 636, 110, 36, Rgb(24, 32, 72));
        Hill(v, 460, 25, 0.4, Rgb(24, 30, 40));
        StandingFigure(v, 340, 500, 150, lion);
        StandingFigure(v, 430, 500, 140, emperor);
        return;
    case 8: { // a green meadow with trees
        VerticalGradient(v, Rgb(110, 170, 240), Rgb(200, 230, 250));
        Hill(v, 380, 30, 0.2, Rgb(90, 160, 80));
        Hill(v, 450, 20, 2.0, Rgb(70, 130, 60));
        for (int i = 0; i < 5; ++i) Tree(v, 60 + i * 170 + (i % 2) * 30, 400 + (i % 2) * 20, 140, Rgb(40, 120, 50));
        StandingFigure(v, 260, 520, 170, corona);
        StandingFigure(v, 350, 520, 160, aka);
        StandingFigure(v, 440, 520, 140, kino);
        StandingFigure(v, 520, 520, 150, syro);
        return;
    }
    case 10: // the burnt-out battlefield
    default:
        VerticalGradient(v, Rgb(90, 30, 30), Rgb(200, 90, 40));
        Hill(v, 380, 50, 0.9, Rgb(50, 34, 30));
        for (int i = 0; i < 8; ++i) {
            const double x = 40 + i * 100 + Noise2(i, 0, 31) * 40;
            Line(v, x, 600, x + 30 + Noise2(i, 1, 31) * 60, 420, 4, Rgb(230, 110, 30, 200));
        }
        Hill(v, 470, 20, 2.2, Rgb(34, 24, 22));
        StandingFigure(v, 300, 500, 170, corona);
        StandingFigure(v, 400, 500, 160, plus);
        StandingFigure(v, 500, 500, 150, emperor);
        return;
    }
}

// The closing picture behind the credits: a night over the hills, as near black as a night gets, since the
// credits' white lines sit on it under a half-white veil and every bit of light in it is taken from them.
void PaintCreditsBackdrop(Art& a)
{
    View v(a.r);
    // Every value stays near black, so the stars and hills barely stand out.
    VerticalGradient(v, Rgb(0, 0, 2), Rgb(2, 3, 8));
    // Forty faint stars with a fixed seed, all within the top 420 rows.
    for (int i = 0; i < 40; ++i) {
        const double x = Noise2(i, 1, 0xC2ED17u) * v.w, y = Noise2(i, 2, 0xC2ED17u) * 420;
        Circle(v, x, y, 0.8 + Noise2(i, 3, 0xC2ED17u), Rgb(150, 160, 200, 40 + int(Noise2(i, 4, 0xC2ED17u) * 50)));
    }
    Hill(v, 470, 30, 0.5, Rgb(5, 5, 9));
    Hill(v, 530, 20, 2.4, Rgb(1, 1, 3));
}

// ---- the dispatcher ------------------------------------------------------------------------------------------

// ---- the weapon panel ----------------------------------------------------------------------------------------
//
// Each gun's frame is its outline in smoked glass over the light side panel, with the places its rounds take;
// the rounds are drawn one per picture over it. What the HUD relies on: the frames leave the corner where the
// rounds' figure is subtracted clear, the reload marks leave their edges clear so the frame shows round them,
// and a round's picture holds the round alone (the HMG's round lies in the first 50 pixels of its strip, since
// the HUD slides a 50-pixel window along the strip while the gun cools).

constexpr Colour kBrass = Rgb(214, 170, 70);
constexpr Colour kBrassLight = Rgb(255, 232, 150);
constexpr Colour kBrassDark = Rgb(140, 100, 35);
constexpr Colour kCopper = Rgb(196, 104, 58);
constexpr Colour kCopperLight = Rgb(240, 168, 118);
constexpr Colour kShellRed = Rgb(196, 36, 36);
constexpr Colour kShellRedLight = Rgb(245, 105, 90);
constexpr Colour kGunGlass = Rgb(34, 40, 52, 105);  // a gun's smoked outline fill
constexpr Colour kGunEdge = Rgb(22, 24, 32, 235);
constexpr Colour kGunRim = Rgb(150, 160, 178, 235);
constexpr Colour kEmptyEdge = Rgb(225, 120, 30, 240); // a frame while its gun reloads
constexpr Colour kSlot = Rgb(16, 18, 24, 150);        // where a round sits

// A round lying along +x, its base at x: a brass case of `caseLen` (with a shoulder when `neck` is below 1)
// and a bullet of colour `tip` to the point at x + len.
void LyingRound(View v, double x, double y, double len, double h, double caseLen, double neck, Colour tip)
{
    // With a neck below 1, the shoulder starts 0.7 h before the case's end and narrows to the
    // neck. h = 6, caseLen 33 and neck 0.62 put the shoulder at 28.8 and half the neck at 1.86.
    const double cy = y + h / 2.0, shoulder = caseLen - (neck < 1.0 ? h * 0.7 : 0.0);
    const double nh = h * neck / 2.0;
    Polygon(v, {x, y, x + shoulder, y, x + caseLen, cy - nh, x + caseLen, cy + nh, x + shoulder, y + h, x, y + h},
            kBrass);
    Line(v, x + 0.8, y + h * 0.28, x + shoulder - 0.5, y + h * 0.28, std::max(0.8, h * 0.22), kBrassLight);
    Line(v, x + 0.8, y + h - 0.6, x + shoulder - 0.5, y + h - 0.6, std::max(0.6, h * 0.15), kBrassDark);
    // A box 0.9 px wide centred at x + 2.3 and as tall as the case: the dark groove behind the
    // rim.
    FillDistance(
        v, x + 1.5, y, x + 2.5, y + h,
        [=](double px, double py) { return std::max(std::fabs(px - (x + 2.3)) - 0.45, std::fabs(py - cy) - h / 2.0); },
        kBrassDark);
    const double b = x + caseLen;
    // The bullet starts 0.3 px inside the case so no gap shows at the join. It reaches full width
    // at 45% of its length, then comes to the point.
    Polygon(v, {b - 0.3, cy - nh, b + (len - caseLen) * 0.45, cy - nh, x + len, cy, b + (len - caseLen) * 0.45, cy + nh,
                b - 0.3, cy + nh},
            tip);
    Line(v, b, cy - nh * 0.45, b + (len - caseLen) * 0.5, cy - nh * 0.45, std::max(0.6, nh * 0.35),
         Mix(tip, Rgb(255, 255, 255), 0.45));
}

// Pixel-drawn rounds for pictures a few pixels across, where shapes would blur to a smear: `rows` brass rows
// from light to dark, the last `tipLen` columns the bullet, its point one row high.
void TinyLyingRound(View v, int len, int rows, int tipLen, Colour tip)
{
    for (int yy = 0; yy < rows; ++yy) {
        // Rows are shaded by thirds from light to dark; a single row takes the middle shade.
        const double shade = rows == 1 ? 0.5 : double(yy) / (rows - 1);
        const Colour body = shade < 0.34 ? kBrassLight : shade < 0.67 ? kBrass : kBrassDark;
        const Colour point = shade < 0.34 ? Mix(tip, Rgb(255, 255, 255), 0.35) : shade < 0.67 ? tip : Scale(tip, 0.7);
        FillRect(v, 0, yy, len - tipLen, 1, body);
        const bool edgeRow = yy == 0 || yy == rows - 1;
        // The top and bottom rows stop one pixel short, so the bullet's point is the middle row
        // alone when there are three rows.
        FillRect(v, len - tipLen, yy, tipLen - (edgeRow ? 1 : 0), 1, point);
    }
    // The rim column is drawn last, over the first column of every row.
    FillRect(v, 0, 0, 1, rows, kBrassDark); // the rim
}

// A standing round, point up, in a picture `w` wide: bullet rows [0, tipLen), then the case.
void TinyStandingRound(View v, int w, int h, int tipLen, Colour caseColour, Colour tip)
{
    for (int xx = 0; xx < w; ++xx) {
        const double shade = w == 1 ? 0.5 : double(xx) / (w - 1);
        // Columns by thirds: lit at 1.35, plain, then shaded at 0.7.
        const double f = shade < 0.3 ? 1.35 : shade < 0.7 ? 1.0 : 0.7;
        const bool edge = xx == 0 || xx == w - 1;
        // The outer columns start their tip 2 rows lower, rounding the point.
        FillRect(v, xx, edge ? 2 : 0, 1, tipLen - (edge ? 2 : 0), Scale(tip, f));
        FillRect(v, xx, tipLen, 1, h - tipLen, Scale(caseColour, f));
    }
    FillRect(v, 0, h - 2, w, 1, Scale(caseColour, 0.6)); // the extractor groove
}

// A red shotgun shell standing on its brass head.
void Shell(View v, double x, double y, double w, double h)
{
    // The brass head is 26% of the height. The red body overlaps it by one row so no gap shows.
    const double head = h * 0.26;
    RoundRect(v, x, y, w, h - head + 1, 1.5, kShellRed);
    Line(v, x + w * 0.3, y + 1.5, x + w * 0.3, y + h - head - 0.5, std::max(1.0, w * 0.18), kShellRedLight);
    Line(v, x + 0.8, y + 1.0, x + w - 0.8, y + 1.0, 1.0, Scale(kShellRed, 0.6)); // the crimp
    RoundRect(v, x, y + h - head, w, head, 0.8, kBrass);
    FillRect(v, int(x), int(y + h - head), int(std::ceil(w)), 1, kBrassLight);
    FillRect(v, int(x), int(y + h) - 1, int(std::ceil(w)), 1, kBrassDark);
}

// The smoked outline of a gun or an ammunition box: a filled polygon with a steel rim between dark edges, so it
// reads on the light side panel and on the loadout's dark buttons alike (amber while reloading).
void GunOutline(View v, const std::vector<double>& xy, bool reloading)
{
    // Fill first, then two passes over every edge: a 2.6-px dark line, then a 1-px rim on top of
    // it, so the rim shows with dark on both sides.
    Polygon(v, xy, kGunGlass);
    const size_t n = xy.size() / 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            // j wraps to 0 after the last point, closing the outline.
            const size_t j = (i + 1) % n;
            const Colour c = pass == 0 ? kGunEdge : reloading ? kEmptyEdge : kGunRim;
            Line(v, xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], pass == 0 ? 2.6 : 1.0, c);
        }
    }
}

void GunRect(View v, double x, double y, double w, double h, bool reloading)
{
    GunOutline(v, {x, y, x + w, y, x + w, y + h, x, y + h}, reloading);
}

void Slot(View v, double x, double y, double w, double h)
{
    RoundRect(v, x, y, w, h, 1.5, kSlot);
}

// The reload mark: an amber arrow running round a dark disc, the frame clear round it.
void PaintReloadMark(View v, double cx, double cy)
{
    // The dark disc is drawn first; the arc goes over it.
    Circle(v, cx, cy, 15, Rgb(16, 18, 24, 170));
    // The arc runs from −0.35π to 1.25π, a sweep of 1.6π, leaving a 0.4π gap for the head.
    constexpr double kR = 10.0, kT = 3.4, kFrom = -0.35 * kPi, kTo = 1.25 * kPi;
    const Colour amber = Rgb(255, 190, 60);
    // The distance is the larger of the distance from the ring's band and how far the point lies
    // past either end of the arc.
    FillDistance(
        v, cx - kR - kT, cy - kR - kT, cx + kR + kT, cy + kR + kT,
        [=](double px, double py) {
            double a = std::atan2(py - cy, px - cx);
            // atan2 gives −π..π. Adding 2π below kFrom puts every angle in [kFrom, kFrom + 2π), so
            // the arc is a single range.
            if (a < kFrom) a += 2 * kPi;
            // Past either end of the arc, in pixels along the circle (negative inside it).
            const double outside =
                a > kTo ? std::min(a - kTo, kFrom + 2 * kPi - a) * kR : -std::min(a - kFrom, kTo - a) * kR;
            // Negative inside both the ring's 3.4-px band and the angular range, positive outside
            // either.
            return std::max(std::fabs(std::hypot(px - cx, py - cy) - kR) - kT / 2.0, outside);
        },
        amber);
    // The head at the arrow's end, pointing on round the circle.
    const double ex = cx + kR * std::cos(kTo), ey = cy + kR * std::sin(kTo);
    // The derivative of (cos, sin) at kTo, the direction the arc runs as the angle grows.
    const double tx = -std::sin(kTo), ty = std::cos(kTo); // the way the arrow runs
    const double nx = std::cos(kTo), ny = std::sin(kTo);
    // The base of the head spans 11 px across the radius at the arc's end, and its point lies 6.5
    // px on along the tangent.
    Polygon(v, {ex + nx * 5.5, ey + ny * 5.5, ex - nx * 5.5, ey - ny * 5.5, ex + tx * 6.5, ey + ty * 6.5}, amber);
}

// A melee icon's tile, dark so the steel reads on the light panel.
void MeleeTile(View v)
{
    // Two rounded plates, the inner one lighter, give the tile a raised edge.
    RoundRect(v, 1, 1, v.w - 2, v.h - 2, 6, Rgb(26, 30, 40, 215));
    RoundRect(v, 3, 3, v.w - 6, v.h - 6, 5, Rgb(44, 50, 66, 120));
}

constexpr Colour kSteel = Rgb(205, 214, 228);
constexpr Colour kSteelDark = Rgb(120, 130, 150);
constexpr Colour kGrip = Rgb(120, 70, 40);
constexpr Colour kGold = Rgb(230, 185, 70);

// A broad sword from the hilt at the lower left to the point at the upper right.
void PaintBlade(View v)
{
    // Fixed points on a tile about 48 px across: the guard's centre at (12, 36) and the point at
    // (39, 9).
    const double ax = 12, ay = 36, bx = 39, by = 9; // guard centre, point
    // u is the unit vector from the guard to the point, and n is perpendicular to it; every part
    // of the sword is placed along these.
    const double ux = (bx - ax) / std::hypot(bx - ax, by - ay), uy = (by - ay) / std::hypot(bx - ax, by - ay);
    const double nx = -uy, ny = ux;
    const double w = 3.6;
    // The blade keeps its 3.6-px half width until 6 px before the point, then tapers to it.
    Polygon(v, {ax + nx * w, ay + ny * w, bx - ux * 6 + nx * w, by - uy * 6 + ny * w, bx, by, bx - ux * 6 - nx * w,
                by - uy * 6 - ny * w, ax - nx * w, ay - ny * w},
            kSteel);
    Line(v, ax + ux * 2, ay + uy * 2, bx - ux * 5, by - uy * 5, 1.2, kSteelDark); // the fuller
    Line(v, ax + nx * 7, ay + ny * 7, ax - nx * 7, ay - ny * 7, 3.0, kGold);     // the guard
    Line(v, ax - ux * 1.5, ay - uy * 1.5, ax - ux * 8, ay - uy * 8, 3.2, kGrip);
    Circle(v, ax - ux * 9.5, ay - uy * 9.5, 2.4, kGold);
}

// A spear, long and thin, its leaf-shaped head at the upper right (or pointing right when `level`).
void PaintLance(View v, bool level)
{
    // Raised, the spear runs from (7, 41) to (42, 6); level, from (4, 26) to (44, 26).
    const double ax = level ? 4 : 7, ay = level ? 26 : 41, bx = level ? 44 : 42, by = level ? 26 : 6;
    const double len = std::hypot(bx - ax, by - ay), ux = (bx - ax) / len, uy = (by - ay) / len;
    const double nx = -uy, ny = ux;
    // The shaft stops 12 px short of the point, where the head takes over.
    Line(v, ax, ay, bx - ux * 12, by - uy * 12, 2.6, kGrip);
    // The head's base is 13 px back from the point; the head is widest 5 px in front of that base.
    const double hx = bx - ux * 13, hy = by - uy * 13;
    Polygon(v, {hx, hy, hx + ux * 5 + nx * 3.6, hy + uy * 5 + ny * 3.6, bx, by, hx + ux * 5 - nx * 3.6,
                hy + uy * 5 - ny * 3.6},
            kSteel);
    Line(v, hx + ux * 1, hy + uy * 1, bx - ux * 2, by - uy * 2, 1.0, kSteelDark);
    Line(v, hx + nx * 3.5, hy + ny * 3.5, hx - nx * 3.5, hy - ny * 3.5, 2.0, kGold);
    if (level)
        for (int i = 0; i < 3; ++i) // the thrust
            Line(v, 6 + 4 * i, 18 + 8 * i, 20 + 4 * i, 18 + 8 * i, 1.2, Rgb(150, 210, 255, 150 - 30 * i));
}

// A flanged mace, head at the upper right; `swinging` adds the arc of its swing.
void PaintMace(View v, bool swinging)
{
    const double hx = 31, hy = 16;
    // The swing arc is drawn before the mace, so the mace lies over it.
    if (swinging) Ring(v, 14, 34, 25, 2.0, Rgb(150, 210, 255, 110));
    Line(v, 10, 40, hx - 3, hy + 3, 3.2, kGrip);
    // Eight flanges at 45° steps, each a triangle from radius 4 out to 10.5 around the head.
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4;
        Polygon(v, {hx + std::cos(a) * 4 - std::sin(a) * 2.2, hy + std::sin(a) * 4 + std::cos(a) * 2.2,
                    hx + std::cos(a) * 10.5, hy + std::sin(a) * 10.5, hx + std::cos(a) * 4 + std::sin(a) * 2.2,
                    hy + std::sin(a) * 4 - std::cos(a) * 2.2},
                kSteelDark);
    }
    Circle(v, hx, hy, 6.5, kSteel);
    Circle(v, hx - 2, hy - 2, 2.2, Rgb(255, 255, 255, 200));
    Circle(v, 9, 41, 2.4, kGold);
}

// Every picture of the weapon panel, the melee icons and the weapon-select frames; false for other names.
bool PaintWeaponPanelArt(Art& a)
{
    // A true return means the stem was one of these pictures and it has been drawn; false leaves
    // the dispatcher free to go on matching.
    View all(a.r);
    const std::string& s = a.stem;
    const int W = a.r.w(), H = a.r.h();
    if (StartsWith(s, "Bullet_select")) {
        // The Wak3 frame is green; every other select frame is yellow.
        StrokeRect(all, 0, 0, W, H, Is(a, "Bullet_selectWak3") ? Rgb(120, 255, 120) : Rgb(255, 230, 90), 3);
        return true;
    }
    if (Is(a, "Bullet_reload") || Is(a, "Bullet_smgReload") || Is(a, "Bullet_shotReload")) {
        PaintReloadMark(all, W / 2.0, H / 2.0);
        return true;
    }
    // ---- rounds, shells and links
    if (Is(a, "Bullet_HMG1")) {
        // The round is exactly 50 px long and starts at x 0, filling the first 50 pixels of the
        // strip.
        LyingRound(all, 0, 2, 50, 6, 33, 0.62, kCopper);
        return true;
    }
    if (Is(a, "Bullet_HMG3")) {
        // One link of the belt, on the black the BMP keys out: a round's side over a steel link.
        FillRect(all, 0, 0, 5, 1, kBrass);
        FillRect(all, 5, 0, 1, 1, kCopper);
        FillRect(all, 1, 1, 4, 1, Rgb(120, 124, 136));
        return true;
    }
    if (Is(a, "Bullet_FlaK")) {
        // A case 12 of 22 px long; the red fuze triangle is drawn over the bullet's point.
        LyingRound(all, 0, 1, 22, 8, 12, 1.0, Rgb(110, 120, 70));
        Polygon(all, {19, 3.2, 22, 5, 19, 6.8}, Rgb(220, 50, 40)); // the fuze
        return true;
    }
    if (Is(a, "Bullet_smg1")) {
        // 12 px long over three rows, with a 4-column copper tip.
        TinyLyingRound(all, 12, 3, 4, kCopper);
        return true;
    }
    if (Is(a, "Bullet_StG")) {
        TinyLyingRound(all, 16, 3, 5, kCopper);
        return true;
    }
    if (Is(a, "Bullet_shot1")) {
        Shell(all, 0.5, 0, 8, 20);
        return true;
    }
    if (Is(a, "Bullet_BTL")) {
        // 4 px wide and 34 tall, the tip taking the top 10 rows.
        TinyStandingRound(all, 4, 34, 10, kBrass, kCopper);
        return true;
    }
    if (Is(a, "Bullet_DGD")) {
        // The black rounds: a gunmetal case and a violet point.
        TinyStandingRound(all, 5, 30, 11, Rgb(120, 124, 142), Rgb(150, 70, 210));
        return true;
    }
    if (Is(a, "Bullet_PoP")) {
        Circle(all, 2.5, 2.5, 2.4, kBrassDark);
        Circle(all, 2.2, 2.2, 1.7, kBrass);
        FillRect(all, 1, 1, 1, 1, kBrassLight);
        return true;
    }
    if (Is(a, "Bullet_Python")) {
        // A round in its chamber seen from behind: the rim, the head and the primer.
        Circle(all, 4.5, 4.5, 4.4, kBrassDark);
        Circle(all, 4.5, 4.5, 3.5, kBrass);
        Circle(all, 3.6, 3.6, 1.4, Rgb(255, 232, 150, 160));
        Circle(all, 4.5, 4.5, 1.3, Rgb(190, 190, 200));
        return true;
    }
    if (Is(a, "Bullet_HBTN")) {
        LyingRound(all, 0, 0, 36, 5, 22, 1.0, Rgb(112, 118, 134));
        FillRect(all, 25, 0, 2, 5, Rgb(230, 200, 40)); // the band of a high-explosive round
        return true;
    }
    if (Is(a, "Bullet_LAY")) {
        // One charge of the launcher: a glowing cell that the HUD cuts from the left for a part charge.
        RoundRect(all, 0, 0, W, H, 1.5, Rgb(30, 150, 110));
        FillRect(all, 1, 1, W - 2, 1, Rgb(120, 255, 200));
        FillRect(all, 1, 2, W - 2, 1, Rgb(210, 255, 235));
        return true;
    }
    if (Is(a, "Bullet_GRE")) {
        // A 40 mm grenade lying in the launcher's breech (the picture is drawn 3 right and 2 down of the frame).
        const double x = 7, y = 12, h = 16;
        // A dark outline polygon first; the case, the body, the band and a highlight go over it.
        Polygon(all,
                {x - 1, y - 1, x + 18, y - 1, x + 25, y + 3, x + 28.5, y + h / 2, x + 25, y + h - 3, x + 18, y + h + 1,
                 x - 1, y + h + 1},
                Rgb(40, 42, 52));
        RoundRect(all, x, y, 9, h, 1, Rgb(170, 175, 185)); // the short case
        FillRect(all, int(x), int(y), 1, int(h), Rgb(110, 115, 125));
        Polygon(all,
                {x + 8.5, y + 1, x + 18, y + 1, x + 24, y + 4, x + 27, y + h / 2, x + 24, y + h - 4, x + 18, y + h - 1,
                 x + 8.5, y + h - 1},
                Rgb(180, 160, 70));
        FillRect(all, int(x + 12), int(y + 1), 2, int(h - 2), Rgb(230, 200, 40)); // the yellow band
        Line(all, x + 10, y + 4, x + 22, y + 4, 1.6, Rgb(230, 215, 140));
        return true;
    }
    if (Is(a, "Bullet_PythonSilinder")) {
        // The revolver's cylinder, turned by the HUD about its centre; the chambers at 60-degree steps from the top.
        const double c = W / 2.0;
        // The cylinder is centred on the picture's middle, so it needs a square picture at least
        // 36 px across.
        Circle(all, c, c, 17.5, Rgb(70, 76, 88));
        Circle(all, c - 1, c - 1, 15.5, Rgb(130, 138, 152));
        for (int k = 0; k < 6; ++k) {
            // Chamber k sits 60° times k from the top, at radius 12.
            const double ang = k * kPi / 3 - kPi / 2;
            Circle(all, c + 12 * std::cos(ang), c + 12 * std::sin(ang), 4.6, Rgb(22, 24, 30));
        }
        Circle(all, c, c, 3.0, Rgb(60, 64, 74));
        Circle(all, c, c, 1.4, Rgb(170, 176, 190));
        // The flutes between the chambers, cut out of the rim.
        for (int k = 0; k < 6; ++k) {
            // Each flute lies halfway between two chambers (30° further on), just outside the
            // cylinder's rim.
            const double f = k * kPi / 3 - kPi / 2 + kPi / 6;
            const double fx = c + 17.8 * std::cos(f), fy = c + 17.8 * std::sin(f);
            // Pixels are set to transparent directly instead of blended, so the notches come out
            // fully clear.
            for (int yy = 0; yy < H; ++yy)
                for (int xx = 0; xx < W; ++xx)
                    if (std::hypot(xx + 0.5 - fx, yy + 0.5 - fy) < 2.6) a.r.Set(xx, yy, Rgb(0, 0, 0, 0));
        }
        return true;
    }
    // ---- frames: the gun's outline and the places of its rounds
    if (Is(a, "Bullet_rifle")) {
        // Cell 1 the empty rifle, cell 0 only the round in its chamber, drawn over it while loaded.
        EachCell(a, [&](View v, int i, double) {
            // Cell 1 holds the empty gun and cell 0 only the round, placed so it lands in the slot
            // when drawn over cell 1.
            if (i == 1) {
                GunOutline(v, {0, 27, 9, 19, 29, 17, 43, 18.5, 43, 21.5, 29, 23, 26, 27, 12, 27, 3, 34}, false);
                Line(v, 22, 16, 25, 11, 1.6, kGunEdge); // the bolt handle
                Slot(v, 10, 17.5, 26, 8);
            } else {
                LyingRound(v, 11, 18.5, 24, 6, 17, 0.6, kCopper);
            }
        });
        return true;
    }
    if (Is(a, "Bullet_GREwak")) {
        GunOutline(all, {2, 12, 38, 12, 38, 32, 22, 32, 18, 40, 12, 40, 14, 32, 2, 32}, false);
        Slot(all, 8, 13, 28, 18);
        return true;
    }
    if (Is(a, "Bullet_BTLwak")) {
        // The clip of eight: a base plate and two side walls.
        GunOutline(all, {1, 6, 3, 6, 3, 38, 41, 38, 41, 6, 43, 6, 43, 42, 1, 42}, false);
        return true;
    }
    if (Is(a, "Bullet_smg2")) {
        // A magazine, its feed lips at the top and a floor plate below (the StG's too).
        GunOutline(all, {1, 1, 5, 1, 5, 3, 39, 3, 39, 1, 43, 1, 43, 41, 1, 41}, false);
        FillRect(all, 0, 41, 44, 3, Rgb(40, 44, 54, 230));
        return true;
    }
    if (Is(a, "Bullet_PythonWak")) {
        // The revolver's frame round the cylinder, the barrel to the right.
        GunOutline(all, {1, 8, 8, 1, 36, 1, 36, 13, 43, 13, 43, 19, 36, 19, 43, 43, 1, 43}, false);
        Circle(all, 22, 22, 19.5, kSlot);
        return true;
    }
    if (Is(a, "Bullet_VulcanWak")) {
        // The feed chute of the rotary gun: the barrels' drum at the left, the chute's lips at the right.
        GunOutline(all, {6, 2, 42, 2, 44, 0, 44, 44, 42, 42, 6, 42}, false);
        Ellipse(all, 4, 22, 4, 21, Rgb(40, 44, 54, 200));
        for (int y = 7; y < 40; y += 6) FillRect(all, 0, y, 3, 1, Rgb(150, 156, 170, 220));
        return true;
    }
    if (Is(a, "Bullet_sawdOff")) {
        // The break-open breech from the side: two shells' chambers and the hinge below.
        GunOutline(all, {4, 6, 38, 6, 38, 34, 26, 38, 16, 38, 4, 34}, false);
        Slot(all, 9, 11, 11, 22);
        Slot(all, 23, 11, 11, 22);
        Circle(all, 21, 37, 3, Rgb(60, 64, 76, 230));
        return true;
    }
    if (Is(a, "Bullet_LAYwak")) {
        // The launcher's charge: a cell with its terminal on top; the charges stack from the bottom.
        FillRect(all, 16, 0, 12, 4, Rgb(40, 44, 54, 230));
        GunOutline(all, {1, 4, 43, 4, 43, 43, 1, 43}, false);
        Slot(all, 3, 6, 38, 36);
        return true;
    }
    if (Is(a, "Bullet_HMG2")) {
        // The ammunition box, its top right corner cut away for the figure; cell 1 empty while reloading.
        EachCell(a, [&](View v, int i, double) {
            // The box's corner runs from (42, 1) to (52, 11), leaving the top right clear. Cell 1
            // gets the amber edge.
            GunOutline(v, {1, 1, 42, 1, 52, 11, 52, 43, 1, 43}, i == 1);
            FillRect(v, 52, 24, 5, 16, i == 1 ? kEmptyEdge : Rgb(40, 44, 54, 220)); // the feed lip
        });
        return true;
    }
    if (Is(a, "Bullet_FlaKwak")) {
        // Twin cannon: two breeches of three shells, each with its barrel pointing down to its muzzle flash.
        EachCell(a, [&](View v, int i, double) {
            // Two outlines and two barrels, all amber in cell 1.
            GunOutline(v, {1, 1, 30, 1, 30, 36, 1, 36}, i == 1);
            GunOutline(v, {31, 1, 44, 1, 60, 17, 60, 36, 31, 36}, i == 1);
            GunRect(v, 11, 36, 6, 7, i == 1);
            GunRect(v, 45, 36, 6, 7, i == 1);
        });
        return true;
    }
    if (Is(a, "Bullet_shot2")) {
        // The shotgun's side saddle: its barrel along the top and four shell loops (an MG's belt box too).
        EachCell(a, [&](View v, int i, double) {
            // The barrel strip sits above the body; four 10-px slots lie side by side inside it.
            GunOutline(v, {0, 2, 44, 2, 44, 7, 0, 7}, i == 1);
            GunOutline(v, {1, 9, 43, 9, 43, 38, 1, 38}, i == 1);
            for (int k = 0; k < 4; ++k) Slot(v, 2.5 + 10 * k, 11, 10, 22);
        });
        return true;
    }
    if (Is(a, "Bullet_wakX")) {
        // The four-barrel gun on the black the BMP keys out, clear of the belt box that overlaps its left part;
        // while reloading its barrels glow hot.
        EachCell(a, [&](View v, int i, double) {
            // Colours are set per cell: cell 1 has hot orange barrels.
            const Colour edge = Rgb(36, 38, 48);
            const Colour barrel = i == 1 ? Rgb(200, 90, 36) : Rgb(92, 98, 112);
            const Colour light = i == 1 ? Rgb(255, 170, 90) : Rgb(176, 184, 200);
            FillRect(v, 13, 9, 17, 5, edge); // the muzzle clamp
            FillRect(v, 14, 10, 15, 3, Rgb(84, 88, 102));
            for (int k = 0; k < 4; ++k) {
                // Four barrels 4 px apart, each with a dark edge, a body and a one-column
                // highlight.
                FillRect(v, 13 + 4 * k, 14, 5, 17, edge);
                FillRect(v, 14 + 4 * k, 14, 3, 17, barrel);
                FillRect(v, 14 + 4 * k, 14, 1, 17, light);
            }
            FillRect(v, 11, 31, 19, 13, edge); // the receiver
            FillRect(v, 12, 32, 17, 11, Rgb(84, 88, 102));
            FillRect(v, 12, 32, 17, 1, Rgb(130, 136, 152));
            FillRect(v, 16, 36, 9, 4, edge);
        });
        return true;
    }
    if (Is(a, "Blade_icon")) {
        // Cell 0 is the sword, cell 1 the raised spear and cell 2 the level spear.
        EachCell(a, [&](View v, int i, double) {
            MeleeTile(v);
            if (i == 0) PaintBlade(v);
            else PaintLance(v, i == 2);
        });
        return true;
    }
    if (Is(a, "Blade_icon03")) {
        EachCell(a, [&](View v, int i, double) {
            MeleeTile(v);
            PaintMace(v, i == 1);
        });
        return true;
    }
    return false;
}

// Each test returns once it has drawn, so the first match wins and the order counts: exact names
// before the prefixes that would also take them, BMP and PNG forms of one name told apart by bmp,
// and a card or gem at the end for anything left over.
void PaintByName(Art& a)
{
    View all(a.r);
    const std::string& s = a.stem;
    // The path keeps the table's backslashes, so path tests below spell folders with "\\".
    const std::string& p = a.path;
    const int W = a.r.w(), H = a.r.h();

    // Title, front end and data markers.
    if (Is(a, "TITLE")) {
        // Sixty stars in the upper 60% of the picture, with a fixed seed so the title is the same
        // in every run.
        VerticalGradient(all, Rgb(20, 30, 80), Rgb(110, 40, 90));
        for (int i = 0; i < 60; ++i) {
            const double x = Noise2(i, 1, 77) * W, y = Noise2(i, 2, 77) * H * 0.6;
            Circle(all, x, y, 1 + Noise2(i, 3, 77) * 1.5, Rgb(255, 255, 255, 200));
        }
        Glow(all, 400, 250, 300, Rgb(120, 160, 255, 120), 2.0, Paint::Over);
        // The name is the logo's, drawn over this; the note that the data is a stand-in is the credit line's.
        if (LabelledArt()) Text(all, 400, 560, "RES/gra/logo/TITLE.bmp  800x600", 14, Rgb(200, 200, 230), Align::Centre);
        return;
    }
    if (Is(a, "Marker_Velquorine") || Is(a, "090test") || Is(a, "test") || Is(a, "hold")) {
        // Flat magenta with a white border.
        Fill(all, Rgb(200, 60, 200));
        StrokeRect(all, 0, 0, W, H, Rgb(255, 255, 255));
        return;
    }
    if (Is(a, "TITLElogo01")) {
        // The glow stays inside the picture, so no edge shows where the logo ends.
        Glow(all, 400, 150, 148, Rgb(80, 120, 255, 70), 1.2, Paint::Over);
        Text(all, 400, 190, "velquorine", 140, Rgb(255, 240, 200), Align::Centre, Rgb(40, 20, 60));
        return;
    }
    if (Is(a, "rightCredit")) {
        Text(all, 2, 13, "stand-in data set", 12, Rgb(190, 190, 210), Align::Left, Outline());
        return;
    }
    if (Is(a, "recolaLight")) {
        // Alpha is 120 times the square of across, times f. It is strongest down the middle at the
        // top and fades to the sides and the bottom.
        for (int y = 0; y < H; ++y) {
            const double f = 1.0 - double(y) / H;
            for (int x = 0; x < W; ++x) {
                const double across = 1.0 - std::fabs((x + 0.5) / W - 0.5) * 2.0;
                a.r.Set(x, y, Rgb(200, 220, 255, int(120 * across * across * f)));
            }
        }
        return;
    }
    if (Is(a, "messe_ask")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                // Cell 0 is YES in green and every other cell is NO in red.
                Label(v, i == 0 ? "YES" : "NO", i == 0 ? Rgb(120, 255, 140) : Rgb(255, 130, 120), true);
            },
            false);
        return;
    }
    if (Is(a, "center_messe")) {
        static const char* const kLines[6] = {"STAGE START", "STAGE CLEAR", "EVENT END",
                                              "OUT OF AREA", "TIME OUT",    "RESUME"};
        // The text is read by cell index from a six-entry table, so this layout must have at most
        // six cells.
        EachCell(
            a, [&](View v, int i, double) { Label(v, kLines[i], Rgb(255, 240, 160), false); }, false);
        return;
    }
    if (Is(a, "enteringD")) {
        Label(all, "ENTERING", Rgb(160, 220, 255), true);
        return;
    }
    if (Is(a, "STAGE")) {
        Label(all, "STAGE", Rgb(255, 255, 255), false);
        return;
    }
    if (Is(a, "STAGEnum")) {
        PaintDigitStrip(a, Rgb(255, 230, 120), 2);
        return;
    }
    if (Is(a, "fps")) {
        SmallText(all, 1, (H - 7) / 2, "FPS", Rgb(255, 255, 255));
        return;
    }
    if (Is(a, "BREAK")) {
        Label(all, "BREAK", Rgb(255, 80, 60), false);
        return;
    }
    if (Is(a, "SRMlockTXT")) {
        Label(all, "LOCK ON", Rgb(255, 200, 80), false);
        return;
    }
    if (Is(a, "DZcoreMesse")) {
        Label(all, "CORE", Rgb(255, 120, 255), false);
        return;
    }
    if (Is(a, "EXPs")) {
        Label(all, "EXP", Rgb(160, 255, 160), false);
        return;
    }
    if (Is(a, "DigitalMOJI") && !a.bmp) {
        Label(all, "HITS", Rgb(120, 255, 255), false);
        return;
    }
    if (Is(a, "DigitalMOJI")) {
        EachCell(
            a, [&](View v, int i, double) { StrokeRect(v, 0, 0, v.w, v.h, Hsv(180 + 30 * i, 0.7, 1.0), 2); }, false);
        return;
    }
    if (StartsWith(s, "Mouse_Green") || Is(a, "Mouse")) {
        // The digit at the end picks the lit part: '1' gives 0 (none), '2' left, '3' right, '4'
        // the middle. The plain mouse gets −1 and a white body.
        const int lit = Is(a, "Mouse") ? -1 : s.back() - '1'; // 0 none, 1 left, 2 right, 3 middle
        const Colour body = Is(a, "Mouse") ? Rgb(220, 220, 230) : Rgb(80, 200, 100);
        RoundRect(all, 1, 1, W - 2, H - 2, W * 0.45, Outline());
        RoundRect(all, 2, 2, W - 4, H - 4, W * 0.42, body);
        Line(all, W / 2.0, 2, W / 2.0, H * 0.4, 1, Outline());
        Line(all, 2, H * 0.4, W - 2, H * 0.4, 1, Outline());
        // The lit button is the box between the body's top and the two division lines, pulled 0.5
        // px inside them.
        if (lit == 1)
            FillDistance(
                all, 2, 2, W / 2.0, H * 0.4,
                [&](double x, double y) { return std::max(x - W / 2.0 + 0.5, y - H * 0.4 + 0.5); }, Rgb(255, 255, 120));
        if (lit == 2)
            FillDistance(
                all, W / 2.0, 2, W - 2, H * 0.4,
                [&](double x, double y) { return std::max(W / 2.0 + 0.5 - x, y - H * 0.4 + 0.5); }, Rgb(255, 255, 120));
        if (lit == 3) Circle(all, W / 2.0, H * 0.25, 3, Rgb(255, 255, 120));
        return;
    }
    if (Is(a, "BlrBOX")) {
        RoundRect(all, 0, 0, W, H, 8, Rgb(20, 30, 50, 200));
        StrokeRect(all, 0, 0, W, H, Rgb(100, 140, 220));
        return;
    }
    if (StartsWith(s, "gradationBAR")) {
        // Strips fade with t: alpha drops from 255 to 51 at the top edge over the cells. A picture
        // without cells gets one blue gradient.
        if (a.layout.cells > 0) {
            const Colour c = Has(s, "green") ? Rgb(80, 255, 120) : Rgb(255, 255, 255);
            EachCell(
                a,
                [&](View v, int, double t) {
                    VerticalGradient(v, WithAlpha(c, int(255 * (1 - t * 0.8))), WithAlpha(c, int(90 * (1 - t * 0.8))));
                },
                false);
        } else {
            VerticalGradient(all, Rgb(120, 180, 255), Rgb(10, 40, 140));
        }
        return;
    }
    if (Is(a, "TITLEperk")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                // The name is drawn 2 px in, over the icon, and its letters reach the icon's second column: the icon
                // is a coloured tab down the first column that turns along the bottom row, under the letters.
                FillRect(v, 0, 0, 1, v.h, Hsv(i * 23.0, 0.75, 1.0));
                // The tab down the first column and its turn along the bottom share a hue that
                // steps 23° per cell.
                FillRect(v, 1, v.h - 1, 5, 1, Hsv(i * 23.0, 0.75, 1.0));
            },
            false);
        return;
    }
    if (Is(a, "sound_bar") && !a.bmp) {
        RoundRect(all, 0, 4, W, H - 8, 4, Rgb(60, 80, 120));
        HorizontalGradient(View(a.r, 2, 6, W - 4, H - 12), Rgb(60, 120, 255), Rgb(160, 220, 255));
        return;
    }
    if (Is(a, "sound_bar")) {
        FillRect(all, 0, 0, W, H, Rgb(230, 230, 230));
        StrokeRect(all, 0, 0, W, H, Rgb(120, 120, 120));
        return;
    }
    if (StartsWith(p, "RES\\sys\\manual\\")) {
        // Every picture under the manual folder becomes a card with its own name.
        Card(all, s, "manual page", Hex(0x3070A0));
        return;
    }
    if (Is(a, "select02")) {
        const NoiseField field(W, H, a.seed, 4);
        // Flat noise in teal tones; the labelled variant adds the grid.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                a.r.Set(x, y, Mix(Rgb(14, 34, 46), Rgb(30, 70, 84), 0.7 * field(x, y)));
        if (LabelledArt()) GridOverlay(a, all);
        return;
    }
    if (StartsWith(s, "sele_")) {
        // The name and colour both come from which substring the stem holds; anything else is
        // CORONA.
        PaintStanding(a,
                      Has(s, "lise")   ? "LISETTE"
                      : Has(s, "lion") ? "LION"
                                       : "CORONA",
                      Has(s, "lise")   ? Hex(0x3C78F0)
                      : Has(s, "lion") ? Hex(0xE04030)
                                       : Hex(0xA050E0));
        return;
    }
    if (Is(a, "CHARACTERS") || Is(a, "SHIELDs")) {
        static const char* const kChars[3] = {"LISETTE", "LION", "CORONA"};
        static const char* const kShields[3] = {"SEB", "PROX", "H-CROWN"};
        const bool shields = Is(a, "SHIELDs");
        EachCell(
            a,
            [&](View v, int i, double) {
                // The column picks the text. The first three cells are plain white; later cells
                // are yellow on a plate.
                const int col = i % 3;
                Label(v, shields ? kShields[col] : kChars[col], i < 3 ? Rgb(255, 255, 255) : Rgb(255, 220, 120),
                      i >= 3);
            },
            false);
        return;
    }
    if (Is(a, "seb") || Is(a, "prox2") || Is(a, "Hcrown")) {
        // Shield pictures, on black: a kite, a hexagon and a crown.
        const Colour c = Is(a, "seb") ? Rgb(80, 140, 255) : Is(a, "prox2") ? Rgb(255, 110, 80) : Rgb(200, 120, 255);
        // Fixed coordinates around the (180, 180) pivot, for a picture about 360 px across.
        if (Is(a, "seb"))
            Polygon(all, {180, 20, 300, 130, 180, 340, 60, 130}, c);
        else if (Is(a, "prox2"))
            Polygon(all, RegularPolygon(180, 180, 150, 6, kPi / 2), c);
        else
            Polygon(all, {40, 300, 40, 90, 110, 170, 180, 50, 250, 170, 320, 90, 320, 300}, c);
        FitText(all, 60, 150, 240, 60,
                Is(a, "Hcrown") ? "H-CROWN"
                : Is(a, "seb")  ? "SEB"
                                : "PROX",
                48, Rgb(255, 255, 255), Outline());
        PivotMark(all, 180, 180);
        return;
    }
    if (Is(a, "messeBox")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                StrokeRect(v, 0, 0, v.w, v.h, i ? Rgb(255, 220, 120) : Rgb(160, 200, 255), 2);
            },
            false);
        return;
    }
    if (StartsWith(s, "kino_tatie") || Is(a, "PLAS_tatie") || StartsWith(s, "stand0") || Is(a, "yadori02")) {
        // A stem starting "kino" is tested first for both name and colour, and anything unmatched
        // falls to LISETTE in blue.
        const char* name = StartsWith(s, "kino") ? "KINOSAKII"
                           : Is(a, "PLAS_tatie") ? "PLUS"
                           : Is(a, "yadori02")   ? "YADORIGI"
                           : Is(a, "stand03")    ? "SYUROGAYATSURI"
                                                 : "LISETTE";
        PaintStanding(a, name,
                      Is(a, "PLAS_tatie")     ? Hex(0xE0B030)
                      : StartsWith(s, "kino") ? Hex(0xF09020)
                      : Is(a, "yadori02")     ? Hex(0x50B060)
                      : Is(a, "stand03")      ? Hex(0x207040)
                                              : Hex(0x3C78F0));
        return;
    }

    if (Has(p, "\\face\\") || Is(a, "Vilen_face04")) {
        // Vilen_face04 is not under a face folder, but it is drawn as a face all the same.
        PaintFace(a);
        return;
    }

    // Digits.
    if (Is(a, "SUUJI_black")) {
        PaintDigitStrip(a, Rgb(10, 10, 10), 1);
        return;
    }
    if (Is(a, "smallSUUJI")) {
        PaintDigitStrip(a, Rgb(255, 255, 255), 0);
        return;
    }
    if (Is(a, "SUUJI")) {
        PaintDigitStrip(a, Rgb(255, 255, 255), 2);
        return;
    }
    if (Is(a, "DigitalCount")) {
        static const Colour kSets[4] = {Rgb(120, 255, 255), Rgb(255, 230, 90), Rgb(255, 110, 90), Rgb(150, 255, 120)};
        EachCell(
            a,
            [&](View v, int i, double) {
                // In the BMP each block of ten cells takes one of four colours (i / 10), so the
                // BMP strip has at most 40 cells; the PNG is all light grey.
                Label(v, std::to_string(i % 10), a.bmp ? kSets[i / 10] : Rgb(230, 230, 230), false);
            },
            false);
        return;
    }

    // Screen furniture.
    if (Is(a, "wak")) {
        PaintPanel(all);
        // The play field is a dark 600×560 rectangle at (100, 20), drawn over the panel; the
        // border just outside it follows.
        View field(a.r, 100, 20, 600, 560);
        VerticalGradient(field, Rgb(12, 14, 24), Rgb(24, 20, 36));
        StrokeRect(all, 98, 18, 604, 564, Rgb(90, 94, 108), 2);
        if (LabelledArt()) Text(all, 50, 300, "wak", 16, Rgb(20, 20, 30), Align::Centre);
        return;
    }
    if (StartsWith(s, "wak0")) {
        PaintPanel(all);
        if (LabelledArt()) Text(all, W / 2.0, H / 2.0 + 5, s, 12, Rgb(20, 20, 30), Align::Centre);
        return;
    }
    if (Is(a, "target_re")) {
        Ring(all, 16, 16, 11, 2, Rgb(255, 80, 80));
        Line(all, 16, 2, 16, 10, 2, Rgb(255, 80, 80));
        Line(all, 16, 22, 16, 30, 2, Rgb(255, 80, 80));
        Line(all, 2, 16, 10, 16, 2, Rgb(255, 80, 80));
        Line(all, 22, 16, 30, 16, 2, Rgb(255, 80, 80));
        PivotMark(all, 16, 16);
        return;
    }
    if (Is(a, "Mouse01") || Is(a, "Mouse02")) {
        // Guide line halves, brightest where they meet the cursor.
        const bool horizontal = Is(a, "Mouse01");
        // Two 800-px lines, one pixel row or column each. Cell 0 brightens toward its far end and
        // cell 1 toward its start. At k = 0 cell 0 has f = 0, which gives 15% brightness.
        for (int cell = 0; cell < 2; ++cell) {
            for (int k = 0; k < 800; ++k) {
                const double f =
                    cell == 0 ? (horizontal ? k / 799.0 : 1.0 - k / 799.0) : (horizontal ? 1.0 - k / 799.0 : k / 799.0);
                const Colour c = Scale(Rgb(90, 255, 140), 0.15 + 0.85 * f);
                if (horizontal)
                    a.r.Set(k, cell, c);
                else
                    a.r.Set(cell, k, c);
            }
        }
        return;
    }
    if (Is(a, "crosshair")) {
        PaintCrosshair(a);
        return;
    }
    if (Is(a, "rader")) {
        PaintRadar(a);
        return;
    }
    if (Is(a, "rader2")) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) a.r.Set(x, y, Scale(Rgb(120, 200, 140, 210), 0.2 + 0.8 * Noise2(x, y, a.seed)));
        Label(View(a.r, 10, 40, 80, 20), "JAMMED", Rgb(255, 120, 120), false);
        return;
    }
    if (Is(a, "raderMARU")) {
        Ring(all, 50, 50, 47, 5, Rgb(120, 255, 160));
        Ring(all, 50, 50, 25, 1, Rgb(120, 255, 160, 120));
        return;
    }
    if (Is(a, "rader_chip")) {
        static const uint32_t kChip[9] = {0x40FF60, 0xFF4040, 0x4080FF, 0xFFFF60, 0xFF80FF,
                                          0x60FFFF, 0xFFA040, 0xFFFFFF, 0xFF2080};
        EachCell(
            a, [&](View v, int i, double) { RoundRect(v, 0.5, 0.5, v.w - 1, v.h - 1, 2.5, Hex(kChip[i])); }, false);
        return;
    }
    if (Is(a, "rader_chipBIG")) {
        static const uint32_t kBig[3] = {0x40FF60, 0xFF4040, 0x4080FF};
        EachCell(
            a,
            [&](View v, int i, double) {
                Circle(v, 16, 16, 12, Hex(kBig[i]));
                Ring(v, 16, 16, 14, 2, Rgb(255, 255, 255));
                PivotMark(v, 16, 16);
            },
            false);
        return;
    }
    if (Is(a, "rader_chip2")) {
        StrokeRect(all, 0, 0, W, H, Rgb(255, 80, 80), 2);
        return;
    }
    if (Is(a, "raderGAMEN")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                // Odd cells put the vertical stroke at column 2 and cells 2 and 3 put the
                // horizontal stroke at row 2, so each cell is an L facing another corner.
                const int cx = (i % 2) ? 2 : 0, cy = (i / 2) ? 2 : 0;
                for (int k = 0; k < 3; ++k) {
                    // Raster Set takes picture coordinates, hence the view's own x0 and y0
                    // offsets.
                    v.r->Set(v.x0 + k, v.y0 + cy, Rgb(255, 255, 255));
                    v.r->Set(v.x0 + cx, v.y0 + k, Rgb(255, 255, 255));
                }
            },
            false);
        return;
    }
    if (Is(a, "shahei")) {
        EachCell(
            a, [&](View v, int i, double) { Circle(v, 4, 4, 3.5, i ? Rgb(200, 160, 90) : Rgb(160, 160, 170)); }, false);
        return;
    }
    if (Is(a, "map_DarkZone")) {
        Circle(all, 50, 50, 49, Rgb(60, 0, 90, 150));
        Ring(all, 50, 50, 48, 2, Rgb(200, 80, 255));
        return;
    }
    if (Is(a, "ItsDark")) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Only noise above 0.6 lights a pixel; every other pixel is set to black.
                const double n = Noise2(x / 2, y / 2, a.seed);
                a.r.Set(x, y, Scale(Rgb(160, 120, 200), n > 0.6 ? n : 0.0));
            }
        return;
    }
    if (Is(a, "target_re4")) {
        EachCell(
            a, [&](View v, int i, double) { FillRect(v, 1, 0, 2, v.h, i ? Rgb(255, 80, 80) : Rgb(120, 255, 120)); },
            false);
        return;
    }
    if (Is(a, "SquaReticle") || Is(a, "TargetSqua")) {
        EachCell(a, [&](View v, int i, double t) {
            const Colour c = Is(a, "TargetSqua") ? Hsv(120 - 60 * i, 0.8, 1.0) : Rgb(255, 255, 255);
            // The reticle's inset grows from 4 to 34 px over the cells; the other name keeps 6 px
            // and changes colour instead.
            const double inset = Is(a, "SquaReticle") ? 4 + 30 * t : 6;
            StrokeRect(v, int(inset), int(inset), int(v.w - 2 * inset), int(v.h - 2 * inset), c, 3);
            PivotMark(v, v.w / 2.0, v.h / 2.0);
        });
        return;
    }
    if (Is(a, "reticleTriangle")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                Polygon(v, {4, 16, 28, 4, 28, 28}, Hsv(120 - 60 * i, 0.8, 1.0));
            },
            false);
        return;
    }
    if (Is(a, "SRMreti01")) {
        Polygon(all, {0, 6, 12, 0, 12, 12}, Rgb(255, 210, 80));
        return;
    }
    if (StartsWith(s, "alart_arrow")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                // Hue steps from green toward red by 60° per cell; the arrow spans the cell with
                // its tip at the right edge.
                PaintArrow(v, Hsv(120 - 60 * i, 0.85, 1.0), v.w - 1, v.h / 2.0, v.w - 2, v.h / 2.0 - 1);
            },
            false);
        return;
    }
    if (StartsWith(s, "SLDindicater")) {
        RoundRect(all, 1, 0, W - 2, H, 2, Is(a, "SLDindicater") ? Rgb(90, 170, 255) : Rgb(255, 170, 90));
        return;
    }
    if (StartsWith(s, "SWDrange")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                // The glow form is thick and set further in; the plain form is thin. Cell 0 is
                // blue and later cells orange.
                PaintRing(a, v, Has(s, "Glow") ? 10 : 3, i ? Rgb(255, 150, 80, 200) : Rgb(150, 220, 255, 200),
                          Has(s, "Glow") ? 10 : 4);
            },
            false);
        return;
    }
    if (StartsWith(s, "BoostGage") || Is(a, "MousMANA") || StartsWith(s, "CoIFON") || (StartsWith(s, "OSENmeter_0"))) {
        const Colour c = StartsWith(s, "Boost")    ? Rgb(255, 180, 60, 220)
                         : Is(a, "MousMANA")       ? Rgb(160, 100, 255, 220)
                         : StartsWith(s, "CoIFON") ? Rgb(255, 255, 255, 160)
                                                   : Hsv(200 + 25 * (s.back() - '0'), 0.6, 1.0, 220);
        // The OSENmeter_0 digit sets the hue (200 + 25d), the thickness (4 + 2d) and the inset (2
        // + 5d). OSENmeter_03 gives hue 275, thickness 10 and inset 17.
        if (Is(a, "BoostGage02"))
            Circle(all, W / 2.0, H / 2.0, W * 0.3, WithAlpha(c, 150));
        else
            PaintRing(a, all, StartsWith(s, "OSEN") ? 4 + 2 * (s.back() - '0') : 6, c,
                      StartsWith(s, "OSEN") ? 2 + 5 * (s.back() - '0') : 2);
        return;
    }
    if (Is(a, "MousMANAwak")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                PaintRing(a, v, 3, i == 0 ? Rgb(160, 100, 255) : i == 1 ? Rgb(255, 200, 60) : Rgb(255, 60, 60), 1);
            },
            false);
        return;
    }
    if (StartsWith(s, "OSENmeter_NAKA")) {
        // A single glow filling a 256-px square, red when the name holds "red".
        Shine(a, all, 128, 128, 126, Has(s, "red") ? Rgb(255, 60, 40, 230) : Rgb(80, 180, 255, 230), 1.6);
        return;
    }
    // Every weapon-panel picture ends here; the tests below see only other names.
    if (PaintWeaponPanelArt(a)) return;
    if (Is(a, "shotBar")) {
        EachCell(
            a, [&](View v, int i, double) { HorizontalGradient(v, Hsv(i * 50.0, 0.8, 1.0), Hsv(i * 50.0, 0.8, 0.4)); },
            false);
        return;
    }
    if (Is(a, "shotTXT") || Is(a, "shotTXT02") || Is(a, "meleeTXT") || Is(a, "partnerTXT")) {
        static const char* const kShot[14] = {"RIFLE", "HMG", "SHOT 2",  "SWORD", "SMG", "SHOTGUN", "SHOT 6",
                                              "LANCE", "STG", "GRENADE", "FLAK",  "MG",  "SHOT 12", "SHOT 13"};
        static const char* const kShot2[9] = {"BURST", "REVOLVER", "VULCAN", "SAWED-OFF", "LAY",
                                              "DGD",   "POP",      "MACE",   "SHOT 8"};
        static const char* const kMelee[3] = {"BLADE", "LANCE", "MACE"};
        static const char* const kPartner[2] = {"DRAGON", "EMPEROR"};
        EachCell(
            a,
            [&](View v, int i, double) {
                // Each name reads its own table by cell index, so the cell counts must stay within
                // 14, 9, 3 and 2.
                const char* text = Is(a, "shotTXT")     ? kShot[i]
                                   : Is(a, "shotTXT02") ? kShot2[i]
                                   : Is(a, "meleeTXT")  ? kMelee[i]
                                                        : kPartner[i];
                Label(v, text, Rgb(255, 255, 255), false);
            },
            false);
        return;
    }
    if (Is(a, "migiGO")) {
        PaintArrow(all, Rgb(255, 220, 60), W - 1, H / 2.0, W - 2, H / 2.0 - 2);
        Text(all, 4, H / 2.0 + 4, "GO", 11, Rgb(40, 30, 0));
        return;
    }
    if (Is(a, "tutoliMOJI")) {
        // The hint's text starts 6 px in and 10 px down, and its letters take the next 14 rows: the mark keeps to
        // the column left of them and the rows above, a lit "i" and a line that leads into the text.
        const Colour glow = Rgb(90, 150, 255);
        Circle(all, 2.5, 3.5, 2.5, Rgb(200, 230, 255), Paint::Add);
        FillRect(all, 1, 8, 3, 22, glow);
        FillRect(all, 2, 9, 1, 20, Rgb(200, 230, 255));
        Line(all, 7, 5.5, W - 1, 5.5, 1.5, Rgb(60, 100, 190), Paint::Add);
        return;
    }
    if (Is(a, "indicater")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                HorizontalGradient(v, Hsv(i * 60.0, 0.7, 1.0, 220), Hsv(i * 60.0, 0.7, 0.3, 120));
            },
            false);
        return;
    }
    if (StartsWith(s, "PLUS_")) {
        const Colour c = Is(a, "PLUS_crim2")    ? Rgb(220, 50, 60)
                         : Is(a, "PLUS_radius") ? Rgb(230, 190, 50)
                                                : Rgb(120, 200, 230);
        Circle(all, W / 2.0, H / 2.0, W / 2.0 - 1, Outline());
        Circle(all, W / 2.0, H / 2.0, W / 2.0 - 2.5, c);
        Label(View(a.r, 3, H / 2 - 7, W - 6, 14),
              Is(a, "PLUS_crim2")    ? "DRG"
              : Is(a, "PLUS_radius") ? "EMP"
                                     : "DRUM",
              Rgb(255, 255, 255), false);
        return;
    }
    if (StartsWith(s, "Basute_")) {
        EachCell(a, [&](View v, int i, double) {
            // Hue steps 40° per cell; the wind set is turned half round the colour wheel.
            const Colour c = Hsv(40 * i + (Has(s, "wind") ? 180 : 0), 0.7, 1.0);
            Shine(a, v, 32, 32, 28, WithAlpha(c, 200), 1.2);
            Unit(v, Body::Diamond, c, 32, 32, 12, 0);
            if (Has(s, "wind")) PivotMark(v, 16, 32);
        });
        return;
    }
    if (Is(a, "desplItem")) {
        EachCell(
            a, [&](View v, int i, double) { Unit(v, Body::Star, Hsv(90 * i, 0.7, 1.0), 8, 8, 6.5, -kPi / 2); }, false);
        return;
    }
    if (Is(a, "ITEMwak")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                StrokeRect(v, 0, 0, v.w, v.h, Hsv(60 + 60 * i, 0.6, 1.0), 2);
                if (i == 2) PivotMark(v, 37, 16);
            },
            false);
        return;
    }

    // Player sprites and rivals.
    if (StartsWith(s, "Booster_")) {
        PaintBooster(a);
        return;
    }
    if (StartsWith(p, "RES\\gra\\player\\") || StartsWith(p, "UDT\\player\\") || Is(a, "Vilen_kumi")) {
        // Only sheets with 90-px cells are drawn as figures. Other player pictures fall through to
        // the later tests.
        if (a.layout.cells > 0 && a.layout.cellWidth == 90) {
            PaintPlayerSheet(a);
            return;
        }
    }
    if (Is(a, "standard_imp")) {
        EachCell(a, [&](View v, int i, double) {
            // The turn is 0.15 × (i − 2), so cell 2 faces straight and the others lean either
            // side.
            Person(v, Rgb(230, 210, 60), 0.15 * (i - 2), Whole);
            PivotMark(v, 45, 45);
        });
        return;
    }

    // Enemies and units.
    if (Is(a, "enemy01") || Is(a, "enemy03")) {
        const Colour c = Is(a, "enemy01") ? Rgb(60, 220, 255) : Rgb(40, 180, 160);
        EachCell(a, [&](View v, int i, double) {
            Shine(a, v, 30, 30, 28, WithAlpha(c, 120), 1.2);
            Unit(v, Body::Disc, c, 30, 30, 12 + (i % 2) * 2);
            PivotMark(v, 30, 30);
        });
        return;
    }
    if (Is(a, "enemy_GlabedWISP")) {
        Unit(all, Body::Disc, Rgb(60, 220, 255), 12, 12, 8);
        PivotMark(all, 12, 12);
        return;
    }
    if (Is(a, "enemy032") || Is(a, "kira")) {
        Shine(a, all, W / 2.0, H / 2.0, W / 2.0, Rgb(255, 255, 220, 220), 2.0);
        BodyShape(all, Body::Star, W / 2.0, H / 2.0, W * 0.4, -kPi / 2, Rgb(255, 255, 200));
        return;
    }
    if (StartsWith(s, "enemy02_")) {
        const Colour c = Has(s, "MSSL") ? Rgb(110, 120, 175) : Rgb(60, 150, 130);
        EachCell(a, [&](View v, int i, double) {
            // Cells 0 to 3 are body, hull, turret and base; each is marked at the same (32, 32)
            // pivot, so they line up when drawn over one another.
            if (i == 0) Unit(v, Body::Square, c, 32, 32, 18); // body
            if (i == 1) {
                BodyShape(v, Body::Square, 32, 32, 20, 0, Outline());
                BodyShape(v, Body::Square, 32, 32, 18.5, 0, Scale(c, 0.7));
            }                                                                  // hull
            if (i == 2) Turret(v, 32, 32, 9, Mix(c, Rgb(255, 255, 255), 0.3)); // turret
            if (i == 3) {
                Ring(v, 32, 32, 24, 3, Scale(c, 0.5));
            } // base
            PivotMark(v, 32, 32);
        });
        return;
    }
    if (Is(a, "small_jet")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                if (i == 0)
                    Unit(v, Body::Triangle, Rgb(150, 170, 220), 16, 16, 11);
                else
                    Shine(a, v, 16, 16, 15, Rgb(255, 200, 120, 230), 1.3);
                PivotMark(v, 16, 16);
            },
            false);
        return;
    }
    if (Is(a, "CoreBOX")) {
        Unit(all, Body::Square, Rgb(120, 90, 200), 64, 64, 40);
        BodyShape(all, Body::Diamond, 64, 64, 16, -kPi / 2, Rgb(120, 255, 255));
        PivotMark(all, 64, 64);
        return;
    }
    if (StartsWith(s, "bayonet")) {
        Unit(all, Body::Diamond, Is(a, "bayonet") ? Rgb(200, 210, 230) : Rgb(230, 190, 190), 32, 32, 20);
        PivotMark(all, 32, 32);
        return;
    }
    if (StartsWith(s, "Brond0")) {
        const bool large = Is(a, "Brond001");
        EachCell(a, [&](View v, int i, double) {
            const double px = large ? 32 : 16, py = large ? 32 : 16;
            Unit(v, Body::Capsule, Hsv(300 + 4 * i, 0.7, 0.95), px + (large ? 24 : 10), py, large ? 18 : 9);
            PivotMark(v, px, py);
        });
        return;
    }
    if (Is(a, "BrondArm")) {
        Unit(View(a.r, 24, 0, 16, 44), Body::Capsule, Rgb(230, 80, 230), 8, 22, 6, kPi / 2);
        for (int k = 0; k < 14; ++k)
            RoundRect(View(a.r, 24, 44 + 6 * k, 16, 6), 1, 0.5, 14, 5, 2, Hsv(300, 0.6, 0.6 + 0.02 * k));
        return;
    }
    if (Is(a, "enemyMine")) {
        EachCell(a, [&](View v, int i, double) {
            Unit(v, Body::Hexagon, Rgb(90, 120, 170), 32, 32, 22);
            // The first i of the six lights are lit, so cell 0 is dark and later cells light more
            // of them.
            for (int k = 0; k < 6; ++k) {
                const double t = kPi / 6 + k * kPi / 3;
                Circle(v, 32 + std::cos(t) * 15, 32 + std::sin(t) * 15, 3,
                       k < i ? Rgb(255, 255, 120) : Rgb(90, 40, 10));
            }
            PivotMark(v, 32, 32);
        });
        return;
    }
    if (Is(a, "RADIUS")) {
        EachCell(a, [&](View v, int i, double) {
            Unit(v, Body::Diamond, Rgb(240, 200, 60), 34, 32, 14 + (i % 3));
            PivotMark(v, 16, 32);
        });
        return;
    }
    if (Is(a, "egg") || StartsWith(s, "frigate_") || StartsWith(s, "IronCrad") || Is(a, "Monitor") ||
        Is(a, "Cruise_body") || Is(a, "Cruise_Engine") || Is(a, "Cruise_mainGUN_2")) {
        // Gun, turret and shield pieces are drawn as turrets and returned early; everything else
        // in this group is drawn as a hull.
        if (Is(a, "frigate_GUN")) {
            EachCell(
                a,
                [&](View v, int i, double) {
                    Turret(v, 20, 20, 10, i ? Rgb(170, 110, 110) : Rgb(150, 150, 160));
                    PivotMark(v, 20, 20);
                },
                false);
            return;
        }
        if (Has(s, "turret") || Has(s, "SLD")) {
            Turret(all, W / 2.0, H / 2.0, W * 0.3, Has(s, "SLD") ? Rgb(110, 150, 200) : Rgb(150, 150, 160));
            PivotMark(all, W / 2.0, H / 2.0);
            return;
        }
        // A hull: dark plate with an outline, the name, and the image point the game draws it about.
        double px = W / 2.0, py = H / 2.0;
        // These two pictures are drawn about set points, not about their centres.
        if (Is(a, "Cruise_Engine")) px = 10, py = 112;
        if (Is(a, "Cruise_mainGUN_2")) px = 90, py = 56;
        // Hull tint comes from a hash of the name, a hue from 190 to 249, so each hull keeps its
        // own grey-blue.
        const Colour c = Is(a, "egg") ? Rgb(120, 90, 60) : Hsv(HashName(s) % 60 + 190, 0.25, 0.45);
        if (Is(a, "egg"))
            Ellipse(all, px, py, W / 2.0 - 4, H / 2.0 - 4, c);
        else
            Polygon(all, {8, H * 0.5, W * 0.12, 6, W * 0.9, 6, W - 4.0, H * 0.5, W * 0.9, H - 6.0, W * 0.12, H - 6.0},
                    WithAlpha(c, 235));
        if (!Is(a, "egg")) {
            // Plating seams and a lit bridge toward the bow.
            for (int k = 1; k < 4; ++k) FillRect(all, int(W * 0.12 + k * W * 0.19), 10, 2, H - 20, Scale(c, 0.6));
            RoundRect(all, W * 0.55, H * 0.35, W * 0.2, H * 0.3, 4, Mix(c, Rgb(140, 200, 255), 0.5));
        }
        FacingNotch(all, W - 30, H / 2.0, 14, Rgb(255, 255, 255));
        if (LabelledArt()) {
            // Rings of 12, 22 and 32 px around the draw point.
            for (int k = 0; k < 3; ++k) Ring(all, px, py, 12 + 10 * k, 1, Rgb(200, 200, 220, 120));
            FitText(all, W * 0.15, H * 0.1, W * 0.7, std::min(40.0, H * 0.25), s, 32, Rgb(230, 230, 240), Outline());
        }
        PivotMark(all, px, py);
        if (Is(a, "Cruise_mainGUN_2")) PivotMark(all, 130, 56);
        return;
    }
    if (Is(a, "disrupter")) {
        EachCell(a, [&](View v, int i, double) {
            Shine(a, v, 64, 64, 60, i ? Rgb(255, 80, 200, 230) : Rgb(160, 80, 255, 230), 1.4);
            PivotMark(v, 64, 64);
        });
        return;
    }
    if (Has(s, "Tarret") || Has(s, "Turret") || Has(s, "TURRET") || Is(a, "plate")) {
        if (a.layout.cells > 0) {
            EachCell(a, [&](View v, int i, double) {
                const double half = v.w / 2.0;
                Turret(v, half, half, half * 0.45,
                       Has(s, "Rader")     ? Rgb(120, 170, 150)
                       : Has(s, "limited") ? Rgb(170, 150, 110)
                                           : Hsv(210, 0.1, 0.6 + 0.1 * i));
                PivotMark(v, half, half);
            });
        } else if (Is(a, "plate")) {
            Unit(all, Body::Square, Rgb(130, 130, 140), W / 2.0, H / 2.0, W * 0.3);
            PivotMark(all, W / 2.0, H / 2.0);
        } else {
            Turret(all, W / 2.0, H / 2.0, W * 0.3, Has(s, "MSSL") ? Rgb(170, 160, 90) : Rgb(150, 150, 160));
            PivotMark(all, W / 2.0, H / 2.0);
        }
        return;
    }

    // Shots.
    if (StartsWith(s, "ji_shot0") && !Is(a, "ji_shot05")) {
        struct ShotPivot {
            const char* stem;
            double x, y;
        };
        static const ShotPivot kPivots[] = {{"ji_shot02", 40, 15}, {"ji_shot06", 26, 5}, {"ji_shot07", 12, 12}};
        // Shots not in the table keep the pivot (30, 2).
        double px = 30, py = 2;
        for (const ShotPivot& sp : kPivots) {
            if (Is(a, sp.stem)) px = sp.x, py = sp.y;
        }
        if (Is(a, "ji_shot07")) {
            Shine(a, all, 12, 12, 12, WithAlpha(Mix(kPlayerShot, Rgb(255, 255, 255), 0.4), 240), 1.2);
            return;
        }
        // An aqua tracer ending in a white head at the pivot, pointing +x: the player's own hue, apart from
        // the enemies' warm shots.
        for (int x = 0; x <= int(px); ++x) {
            // One short segment per pixel from x = 0 to the pivot. Alpha rises from 60 to 255, and
            // the width is a third of the height, clamped to 1..3 px.
            const double f = double(x) / std::max(1.0, px);
            Line(all, x, py, x + 1, py, std::max(1.0, std::min(3.0, H / 3.0)),
                 WithAlpha(kPlayerShot, int(60 + 195 * f)));
        }
        Circle(all, px, py, std::max(1.2, std::min(3.0, H / 3.0)), Rgb(230, 255, 255));
        return;
    }
    if (Is(a, "ji_shot05")) {
        EachCell(
            a, [&](View v, int i, double) { Ellipse(v, 4.5, 3, 4, 2.5, i ? Rgb(120, 200, 255) : Rgb(120, 255, 200)); },
            false);
        return;
    }
    if (Is(a, "shot02")) {
        // Enemy bullet: a bright streak, red-orange at its edges and yellow-white along its core, with a white
        // head at (40, 1).
        for (int x = 0; x <= 40; ++x) {
            // Alpha rises from 40 at x 0 to 255 at x 40. The top and bottom rows are orange and
            // the rows between them yellow-white.
            const int alpha = int(40 + 215 * x / 40.0);
            for (int y = 0; y < H; ++y) {
                const bool edge = y == 0 || y == H - 1;
                all.r->Set(x, y, WithAlpha(edge ? kEnemyShotEdge : kEnemyShotCore, alpha));
            }
        }
        // The head at columns 38 to 41 is drawn over the streak's end.
        FillRect(all, 38, 0, 4, H, Rgb(255, 250, 230));
        return;
    }
    if (Is(a, "MGgrh")) {
        Line(all, 2, 16, 22, 16, 5, Rgb(255, 140, 40, 200));
        Circle(all, 22, 16, 4, Rgb(255, 240, 200));
        return;
    }
    if (Is(a, "missile") || Is(a, "missileContnair")) {
        auto missile = [&](View v, Colour c) {
            Line(v, 4, 8, 22, 8, 6, Outline());
            Line(v, 4, 8, 22, 8, 4, c);
            Polygon(v, {22, 5, 27, 8, 22, 11}, Rgb(255, 255, 255));
            Polygon(v, {3, 3, 8, 6, 8, 10, 3, 13}, Scale(c, 0.7));
        };
        if (a.layout.cells > 0)
            EachCell(
                a,
                [&](View v, int i, double) {
                    missile(v, Hsv(i * 45.0, 0.5, 0.95));
                    PivotMark(v, 8, 8);
                },
                false);
        else {
            missile(all, Rgb(170, 170, 120));
            PivotMark(all, 8, 8);
        }
        return;
    }
    if (Is(a, "missileContnairCover")) {
        EachCell(
            a, [&](View v, int i, double) { FillRect(v, 1, 1, v.w - 2, v.h - 2, Hsv(30, 0.4, 0.5 + 0.15 * i)); },
            false);
        return;
    }
    if (Is(a, "Flak")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                const Colour c = Hsv(30 + 70 * i, 0.7, 1.0);
                Line(v, 10, 15, 46, 15, 4, WithAlpha(c, 120));
                Ellipse(v, 46, 15, 7, 5, c);
                PivotMark(v, 46, 15);
            },
            false);
        return;
    }
    if (Is(a, "TRAIL")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                HorizontalGradient(v, Rgb(255, 230, 120, 30), Hsv(50 - 20 * i, 0.6, 1.0, 230));
            },
            false);
        return;
    }
    if (StartsWith(s, "SprkTrail")) {
        // The hue comes from the name's last character. Alpha drops by 40 per pixel from each
        // cell's left edge, and from the picture's left edge when there are no cells.
        const Colour c = Hsv(30 + 50 * (s.back() - '0'), 0.6, 1.0);
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                a.r.Set(x, y,
                        WithAlpha(c, 255 - (x % std::max(1, a.layout.cellWidth > 0 ? a.layout.cellWidth : W)) * 40));
        return;
    }
    if (Is(a, "Lockline")) {
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) a.r.Set(x, y, Scale(Rgb(255, 80, 80), 1.0 - 0.8 * x / W));
        return;
    }
    if (StartsWith(s, "SPARK_line")) {
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) a.r.Set(x, y, Rgb(255, 255, 200, int(255 * (1.0 - double(x) / W))));
        return;
    }
    if (Is(a, "whiteP")) {
        Fill(all, Rgb(255, 255, 255));
        return;
    }
    if (Is(a, "taikikenRED")) {
        for (int y = 0; y < H; ++y) a.r.Set(0, y, Rgb(255, 60, 40, int(10 + 150 * double(y) / H)));
        return;
    }
    if (Is(a, "Blue_spear")) {
        Line(all, 4, 32, 100, 32, 4, Rgb(120, 170, 255));
        Polygon(all, {100, 24, 126, 32, 100, 40}, Rgb(200, 230, 255));
        PivotMark(all, 4, 32);
        return;
    }
    if (Is(a, "missileAlart_bar")) {
        PaintArrow(all, Rgb(255, 60, 60), W - 1, H / 2.0, W - 2, H / 2.0 - 1);
        return;
    }
    if (StartsWith(s, "Laser_mainGUN_00")) {
        // The last digit sets f = d/3, and the profile's exponent is 1.5 − f. Digit 3 gives 0.5,
        // the widest, flattest beam; digit 0 gives 1.5, the narrowest.
        const double f = (s.back() - '0') / 3.0;
        for (int y = 0; y < H; ++y) {
            // across is 1 on the beam's middle row and near 0 at the top and bottom.
            const double across = 1.0 - std::fabs((y + 0.5) / H - 0.5) * 2.0;
            for (int x = 0; x < W; ++x)
                a.r.Set(x, y, Mix(Rgb(80, 160, 255, 0), Rgb(230, 245, 255), std::pow(across, 1.5 - f)));
        }
        return;
    }
    if (StartsWith(s, "Laser_mainGUN")) {
        const bool red = Has(s, "red"), black = Has(s, "Black");
        const Colour c = black ? Rgb(80, 40, 110, 230) : red ? Rgb(255, 80, 60, 230) : Rgb(120, 190, 255, 230);
        // A strip draws a glow per cell, shrinking by 4 px each cell. A single picture gets one
        // glow and a white core along row 60.
        if (a.layout.cells > 0) {
            EachCell(a, [&](View v, int i, double) {
                Shine(a, v, 25, 25, 24 - 4 * i, c, 1.4);
                PivotMark(v, 25, 25);
            });
        } else {
            const double py = 60;
            // Names holding "35" put the glow's centre at x 4 instead of 20; its radius is at most
            // 58 px.
            Shine(a, all, Has(s, "35") ? 4 : 20, py, std::min(W, 60) - 2.0, c, 1.3);
            Ellipse(all, W / 2.0, py, W / 2.0 - 2, 10, WithAlpha(Rgb(255, 255, 255), 200));
        }
        return;
    }

    // Effects.
    if (Is(a, "explosion")) {
        PaintBurst(a, Rgb(255, 120, 30), Rgb(255, 240, 180));
        return;
    }
    if (StartsWith(s, "METEOexp")) {
        const Colour outer = Has(s, "_G") ? Rgb(60, 255, 90) : Has(s, "_B") ? Rgb(70, 120, 255) : Rgb(255, 70, 40);
        PaintBurst(a, outer, Rgb(255, 255, 220), true);
        return;
    }
    if (Is(a, "blackEXP")) {
        PaintBurst(a, Rgb(110, 60, 140), Rgb(60, 30, 80), true);
        return;
    }
    if (StartsWith(s, "shipEXP")) {
        PaintBurst(a, Is(a, "shipEXPwhite") ? Rgb(180, 220, 255) : Rgb(255, 160, 60), Rgb(255, 255, 255));
        return;
    }
    if (Is(a, "small_effect") || Is(a, "small_effect_2") || Is(a, "EXP_color")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                const Colour c = Hsv(i * 47.0, 0.65, 1.0, 240);
                const double m = v.w / 2.0;
                Shine(a, v, m, m, m - 1, c, 1.6);
                // Every third cell, starting at 0, adds a white star.
                if (i % 3 == 0) BodyShape(v, Body::Star, m, m, m * 0.6, -kPi / 2, WithAlpha(Rgb(255, 255, 255), 200));
            },
            true, Rgb(255, 255, 255, 60));
        return;
    }
    if (Is(a, "force")) {
        if (a.bmp) {
            EachCell(
                a,
                [&](View v, int, double t) {
                    // The glow at (136, 80) grows from 20 to 130 px and fades over the cells.
                    Shine(a, v, 136, 80, 20 + 110 * t, Rgb(140, 200, 255, int(255 * (1 - 0.7 * t))), 1.2);
                    PivotMark(v, 136, 80);
                },
                true, Rgb(255, 255, 255, 60));
        } else {
            EachCell(
                a, [&](View v, int i, double) { Shine(a, v, 10, 10, 10, Hsv(200 + 15 * i, 0.4, 1.0, 230), 1.0); },
                false);
        }
        return;
    }
    if (Is(a, "SMOKE")) {
        PaintSoftBlobs(a, Rgb(170, 170, 175));
        return;
    }
    if (StartsWith(s, "HITODAMA")) {
        const Colour c = Has(s, "red") ? Rgb(255, 90, 50) : Rgb(80, 160, 255);
        EachCell(
            a,
            [&](View v, int i, double) {
                Circle(v, 16, 22, 7, WithAlpha(c, 220));
                Polygon(v, {9, 22, 16, 4.0 + i, 23, 22}, WithAlpha(c, 200));
                Circle(v, 16, 23, 3, Rgb(255, 255, 230));
                PivotMark(v, 16, 28);
            },
            false);
        return;
    }
    if (StartsWith(s, "hitodamaFIRE")) {
        Ring(all, 32, 32, 24, 6, Has(s, "red") ? Rgb(255, 110, 60, 200) : Rgb(90, 170, 255, 200));
        return;
    }
    if (Is(a, "MARUwind03")) {
        Ring(all, 128, 128, 110, 14, Rgb(220, 240, 255, 190));
        Ring(all, 128, 128, 96, 4, Rgb(255, 255, 255, 120));
        return;
    }
    if (Is(a, "DashRing")) {
        FillDistance(
            all, 0, 0, W, H,
            [&](double x, double y) { return std::fabs(std::hypot((x - 28) / 26, (y - 22) / 20) - 0.85) * 20 - 2; },
            Rgb(200, 230, 255, 220));
        return;
    }
    if (Is(a, "SNOWmark")) {
        for (int k = 0; k < 3; ++k) {
            const double t = k * kPi / 3;
            Line(all, 32 - std::cos(t) * 26, 32 - std::sin(t) * 26, 32 + std::cos(t) * 26, 32 + std::sin(t) * 26, 4,
                 Rgb(220, 240, 255));
        }
        PivotMark(all, 32, 32);
        return;
    }
    if (Is(a, "paper")) {
        Polygon(all, {4, 8, 26, 3, 29, 24, 7, 29}, Rgb(245, 240, 220));
        Line(all, 9, 13, 24, 10, 1, Rgb(120, 120, 120));
        return;
    }
    if (Is(a, "mzlYellow")) {
        Shine(a, all, 16, 16, 16, Rgb(255, 230, 80, 240), 1.2);
        BodyShape(all, Body::Star, 16, 16, 12, 0, Rgb(255, 255, 200, 230));
        return;
    }
    if (Is(a, "Flak_exp")) {
        PaintBurst(a, Rgb(255, 200, 80), Rgb(255, 255, 255));
        return;
    }
    if (StartsWith(s, "missileFire")) {
        EachCell(a, [&](View v, int i, double) {
            Shine(a, v, 48, 48, i ? 46 : 30, i ? Rgb(255, 210, 120, 230) : Rgb(255, 120, 40, 230), 1.4);
            PivotMark(v, 48, 48);
        });
        return;
    }
    if (Is(a, "gear_circle02")) {
        EachCell(
            a,
            [&](View v, int i, double) {
                Polygon(v, RegularPolygon(7, 6, 5.5, 8, 0.2 * i),
                        i == 0   ? Rgb(90, 150, 255)
                        : i == 1 ? Rgb(255, 110, 80)
                                 : Rgb(200, 120, 255));
                Circle(v, 7, 6, 2, Rgb(0, 0, 0, 0));
            },
            false);
        return;
    }
    if (Is(a, "RedTrail")) {
        PaintRibbon(a, Rgb(255, 60, 60));
        return;
    }
    if (StartsWith(s, "GetLaser")) {
        PaintRibbon(a, Is(a, "GetLaser") ? Rgb(120, 255, 200) : Rgb(255, 220, 90));
        return;
    }
    if (Is(a, "enemy033")) {
        PaintRibbon(a, Rgb(60, 220, 255));
        return;
    }
    if (Is(a, "WISPpart")) {
        PaintRibbon(a, Rgb(40, 180, 160));
        return;
    }
    if (Is(a, "cloud")) {
        PaintSoftBlobs(a, Rgb(230, 230, 240));
        return;
    }
    if (StartsWith(s, "Shard_")) {
        const Colour c = Is(a, "Shard_grass")   ? Rgb(190, 230, 255, 220)
                         : Is(a, "Shard_Braun") ? Rgb(150, 100, 60)
                                                : Rgb(170, 170, 170);
        Polygon(all, {W * 0.1, H * 0.3, W * 0.7, H * 0.05, W * 0.95, H * 0.6, W * 0.35, H * 0.95}, c);
        return;
    }
    if (Is(a, "ITEMcoin") || Is(a, "ITEM_BIGcoin")) {
        // Gold coins turning: the ellipse narrows and widens along the frames.
        EachCell(
            a,
            [&](View v, int i, double) {
                // The turn repeats every five cells.
                const int frame = i % 5;
                const double m = v.w / 2.0;
                // The width follows |cos(frame·π/5)|: about 1, 0.81, 0.31, 0.31 and 0.81 for
                // frames 0 to 4, so the coin narrows and widens again.
                const double squeeze = std::cos(frame * kPi / 5);
                Ellipse(v, m, m, std::max(1.0, (m - 1) * std::fabs(squeeze)), m - 1, Rgb(150, 100, 10));
                Ellipse(v, m, m, std::max(0.8, (m - 2.5) * std::fabs(squeeze)), m - 2.5, Rgb(255, 210, 40));
                // The highlight shows only when the coin is more than half its full width, which
                // is frames 0, 1 and 4.
                if (std::fabs(squeeze) > 0.5)
                    Ellipse(v, m - 1, m - 1, std::max(0.5, m * 0.3 * std::fabs(squeeze)), m * 0.3, Rgb(255, 250, 200));
                if (Is(a, "ITEM_BIGcoin") && LabelledArt()) TinyText(v, 2, 2, std::to_string(i), Rgb(80, 50, 0));
            },
            false);
        return;
    }
    // Backgrounds.
    // Backgrounds: far layers dark and soft, near layers mostly clear; the labelled variant adds a grid.
    const bool farLayer = Is(a, "caveBack") || Is(a, "BG_hon") || Is(a, "yamiworld") || Is(a, "soar") ||
                          Is(a, "yougan_pre");
    // One painter per name runs; then the labelled variant adds the grid, with coordinates only on
    // far layers.
    if (farLayer || Is(a, "caveiwa") || Is(a, "caveiwa_green") || StartsWith(s, "cloud_")) {
        if (Is(a, "caveBack")) PaintCaveFar(a);
        if (Is(a, "BG_hon")) PaintLibrary(a);
        if (Is(a, "yamiworld")) PaintVoid(a);
        if (Is(a, "soar")) PaintSky(a);
        if (Is(a, "yougan_pre")) PaintLava(a);
        if (Is(a, "caveiwa")) PaintRockNear(a, Rgb(96, 78, 64), Rgb(0, 0, 0, 0));
        if (Is(a, "caveiwa_green")) PaintRockNear(a, Rgb(84, 80, 66), Rgb(70, 110, 56));
        if (Is(a, "cloud_purple")) PaintWisps(a, Rgb(140, 90, 190), 110);
        if (Is(a, "cloud_white")) PaintWisps(a, Rgb(235, 238, 248), 80);
        // Near layers get only lines and the name, so their coordinate labels do not clutter the
        // clear field.
        if (LabelledArt()) GridOverlay(a, all, farLayer);
        return;
    }
    if (StartsWith(s, "debri") || StartsWith(s, "small_hon")) {
        const bool book = StartsWith(s, "small_hon");
        if (book) {
            // A book's hue is 20 + 40 times the last digit of its name.
            RoundRect(all, 4, 8, W - 8, H - 16, 4, Hsv(20 + 40 * (s.back() - '0'), 0.6, 0.6));
            FillRect(all, 10, 12, W - 20, 6, Rgb(240, 230, 200));
        } else
            Polygon(all, {6, H * 0.7, W * 0.3, H * 0.15, W * 0.8, H * 0.25, W - 6.0, H * 0.8, W * 0.4, H - 6.0},
                    Rgb(110, 95, 80));
        return;
    }
    if (StartsWith(s, "syouji02")) {
        // Paper in the shade of the cave, a mid-dark tone: light sprites and the HUD's green and white
        // labels still read on it.
        FillRect(all, 6, 6, W - 12, H - 12, Rgb(98, 92, 76, 232));
        for (int x = 6; x < W - 6; x += 30) FillRect(all, x, 6, 3, H - 12, Rgb(78, 56, 36));
        for (int y = 6; y < H - 6; y += 40) FillRect(all, 6, y, W - 12, 3, Rgb(78, 56, 36));
        StrokeRect(all, 4, 4, W - 8, H - 8, Rgb(58, 40, 24), 4);
        // Only names longer than "syouji02" get the coloured disc in the middle.
        if (s.size() > 8) Circle(all, W / 2.0, H / 2.0, 30, Hsv(HashName(s) % 360, 0.5, 0.55, 220));
        if (LabelledArt()) Label(View(a.r, 20, H / 2 + 34, W - 40, 20), s, Rgb(60, 40, 20), false);
        return;
    }
    if (Is(a, "Dark") || StartsWith(s, "iwa")) {
        if (Is(a, "Dark")) {
            Circle(all, W / 2.0, H / 2.0, W / 2.0 - 1, Rgb(40, 0, 60));
            Ring(all, W / 2.0, H / 2.0, W / 2.0 - 3, 3, Rgb(200, 80, 255));
        } else {
            std::vector<double> pts;
            for (int k = 0; k < 9; ++k) {
                // Nine vertices at 75 to 100% of half the width. The outline is drawn, then the
                // same points pulled in to 93% are filled in stone colour over it.
                const double t = 2 * kPi * k / 9, rr = (W / 2.0 - 2) * (0.75 + 0.25 * Noise2(k, 0, a.seed));
                pts.push_back(W / 2.0 + std::cos(t) * rr);
                pts.push_back(H / 2.0 + std::sin(t) * rr);
            }
            Polygon(all, pts, Outline());
            for (size_t k = 0; k < pts.size(); k += 2) {
                pts[k] = W / 2.0 + (pts[k] - W / 2.0) * 0.93;
                pts[k + 1] = H / 2.0 + (pts[k + 1] - H / 2.0) * 0.93;
            }
            Polygon(all, pts, Hsv(30, 0.2, 0.45 + 0.2 * Noise2(1, 1, a.seed)));
        }
        PivotMark(all, W / 2.0, H / 2.0);
        return;
    }

    // Tutorial pages and story pictures.
    if (StartsWith(s, "saksen0")) {
        if (Is(a, "saksen01")) {
            Card(all, "発射器の再起動", "tutorial", Hex(0x305080));
            return;
        }
        const Colour c = Is(a, "saksen02")           ? Rgb(255, 80, 80, 200)
                         : StartsWith(s, "saksen03") ? Rgb(120, 255, 255, 230)
                                                     : Rgb(255, 230, 120, 200);
        if (StartsWith(s, "saksen03")) {
            BodyShape(all, Body::Diamond, 280, 220, 60, -kPi / 2, c);
            if (Is(a, "saksen031")) Ring(all, 280, 220, 90, 4, Rgb(255, 255, 255, 200));
        } else {
            StrokeRect(all, 20, 20, W - 40, H - 40, c, 4);
        }
        if (LabelledArt()) Text(all, 280, H - 40.0, s, 18, Rgb(255, 255, 255), Align::Centre, Outline());
        PivotMark(all, 280, 220);
        return;
    }
    if (StartsWith(s, "ending")) {
        if (Is(a, "endingEND")) {
            PaintCreditsBackdrop(a);
            if (LabelledArt()) GridOverlay(a, all, false);
            return;
        }
        // The digits after "ending" (six characters) pick the scene. "ending03" gives 3, and a
        // name without digits gives 0.
        const int number = std::atoi(s.c_str() + 6);
        PaintEndingScene(a, number);
        if (LabelledArt()) Text(all, 400, 580, s, 18, Rgb(255, 255, 255), Align::Centre, Outline());
        return;
    }

    // Textures of the shield models, and what is left of the HUD.
    if (StartsWith(p, "RES\\TD\\")) {
        // All of these textures start from the same blue gradient; three names add a pattern over
        // it and the rest keep it plain.
        VerticalGradient(all, Rgb(90, 170, 255), Rgb(20, 60, 170));
        if (Is(a, "BLUE_lined")) {
            for (int y = 0; y < H; y += 8) FillRect(all, 0, y, W, 2, Rgb(220, 240, 255));
        } else if (Is(a, "BLUE_TEX")) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) a.r.Blend(x, y, Rgb(255, 255, 255), 0.35 * Noise2(x / 4, y / 4, a.seed));
        } else if (Is(a, "EYE")) {
            Ellipse(all, 32, 32, 28, 16, Rgb(245, 245, 250));
            Circle(all, 32, 32, 11, Rgb(200, 40, 60));
            Circle(all, 32, 32, 5, Rgb(10, 10, 10));
        }
        return;
    }
    if (Is(a, "Colo_crystal")) {
        BodyShape(all, Body::Diamond, 16, 16, 11, 0, Outline());
        BodyShape(all, Body::Diamond, 16, 16, 9.5, 0, Rgb(200, 130, 255));
        PivotMark(all, 16, 16);
        return;
    }
    if (StartsWith(s, "targetBAR")) {
        HorizontalGradient(all, Hsv(HashName(s) % 360, 0.7, 1.0), Hsv(HashName(s) % 360, 0.7, 0.35));
        StrokeRect(all, 0, 0, W, H, Rgb(255, 255, 255));
        return;
    }

    // Anything left: a labelled card (with marked cells when it is a strip) in the labelled variant, else a
    // plain glowing gem in a colour of its own.
    const Colour c = Hsv(HashName(s) % 360, 0.5, 0.9);
    // Without labels, the gem is drawn in each cell or once over the whole picture. The diamond is
    // left out below 4 px of half size.
    if (!LabelledArt()) {
        auto gem = [&](View v, int, double) {
            const double m = std::min(v.w, v.h) / 2.0;
            Shine(a, v, v.w / 2.0, v.h / 2.0, m, WithAlpha(c, 160), 1.5);
            if (m >= 4) BodyShape(v, Body::Diamond, v.w / 2.0, v.h / 2.0, m * 0.55, -kPi / 2, Mix(c, Rgb(255, 255, 255), 0.3));
        };
        // EachCell is called with its default marks, so a strip's gems still get cell borders and
        // indices.
        if (a.layout.cells > 0)
            EachCell(a, gem);
        else
            gem(all, 0, 0.0);
        return;
    }
    // The labelled variant's translucent cards carry the name, and a single picture's card also
    // gives its size.
    if (a.layout.cells > 0) {
        EachCell(a, [&](View v, int, double) { Card(v, s, "", c, false); });
    } else {
        Card(all, s, std::to_string(W) + "x" + std::to_string(H), c, false);
    }
}

} // namespace

// Fills out with the encoded image for one layout entry, or sets error and returns false. It fails
// on a missing size, an extension other than .png or .bmp, or any cut whose cells overrun the
// picture.
bool MakeImage(const AssetImageLayout& layout, Bytes& out, std::string& error)
{
    if (layout.width <= 0 || layout.height <= 0) {
        error = "no size in the layout table";
        return false;
    }
    const std::string path = layout.path;
    // The table path uses backslashes, so the name is what follows the last one, or the whole path
    // when there is none.
    const size_t slash = path.find_last_of('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // Only a lowercase ".bmp" is taken as BMP; the check below refuses every extension but these
    // two exactly.
    const bool bmp = ext == ".bmp";
    if (!bmp && ext != ".png") {
        error = "not a .png or .bmp name";
        return false;
    }
    // Every cut of this path is checked, its index rising until the lookup returns null.
    for (int cut = 0; const AssetImageLayout* l = FindAssetImageLayout(layout.path, cut); ++cut) {
        // For example, 4 cells per row at 64 px need a width of at least 256, and perRow × rows
        // must be at least the cell count.
        if (l->cells > 0 && ((l->perRow * l->cellWidth > l->width) || (l->rows * l->cellHeight > l->height) ||
                             l->perRow * l->rows < l->cells)) {
            error = "its cells do not fit its size";
            return false;
        }
    }
    // A BMP is opaque: paint it on the black the kit keys out.
    Raster raster(layout.width, layout.height, bmp ? Rgb(0, 0, 0, 255) : Rgb(0, 0, 0, 0));
    // The stem is the name without its extension. The seed hashes the whole path, so two files
    // with the same name in different folders get different noise.
    Art art{layout, raster, bmp, name.substr(0, dot), path, HashName(path)};
    PaintByName(art);
    // The finished raster is passed on before encoding, once every painter has drawn.
    KeepThumbnail(path, raster);
    if (bmp) {
        if (!EncodeBmp(raster.pixels(), layout.width, layout.height, out)) {
            error = "BMP encoder failed";
            return false;
        }
        return true;
    }
    // The PNG encoder is told whether any pixel is not opaque, and reports its own errors through
    // error.
    return EncodePng(raster.pixels(), layout.width, layout.height, raster.HasTransparency(), out, error);
}

} // namespace datagen
