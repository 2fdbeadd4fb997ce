// A small software painter for the stand-in art: anti-aliased shapes from distance functions, gradients,
// glows and FreeType text on a straight-alpha ARGB picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Colour Rgb(int r, int g, int b, int a = 255)
{
    return Colour{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
Colour Hex(uint32_t rgb, int a = 255);
Colour Mix(Colour a, Colour b, double t);
Colour Scale(Colour c, double f); // brightness, alpha kept
Colour WithAlpha(Colour c, int a);
// Hue 0..360, saturation and value 0..1.
Colour Hsv(double h, double s, double v, int a = 255);

class Raster {
public:
    Raster(int w, int h, Colour fill = Rgb(0, 0, 0, 0));
    int w() const { return w_; }
    int h() const { return h_; }
    const std::vector<uint32_t>& pixels() const { return px_; }
    uint32_t At(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    void Set(int x, int y, Colour c);
    // Source-over with an extra coverage factor 0..1.
    void Blend(int x, int y, Colour c, double coverage);
    // Adds the colour (times coverage) to the pixel; alpha becomes the larger of the two.
    void Add(int x, int y, Colour c, double coverage);
    bool HasTransparency() const;

private:
    int w_, h_;
    std::vector<uint32_t> px_;
};

// A rectangle of a raster that drawing is clipped to; coordinates are relative to its corner.
struct View {
    Raster* r;
    int x0, y0, w, h;
    explicit View(Raster& raster) : r(&raster), x0(0), y0(0), w(raster.w()), h(raster.h()) {}
    View(Raster& raster, int x, int y, int width, int height) : r(&raster), x0(x), y0(y), w(width), h(height) {}
};

enum class Paint { Over, Add };

// ---- fills and shapes --------------------------------------------------------------------------------------

void Fill(View v, Colour c);
void FillRect(View v, int x, int y, int w, int h, Colour c);
void StrokeRect(View v, int x, int y, int w, int h, Colour c, int thickness = 1);
void VerticalGradient(View v, Colour top, Colour bottom);
void HorizontalGradient(View v, Colour left, Colour right);

// Paints every pixel whose centre lies within `d(x, y) <= 0`, with a one-pixel anti-aliased edge.
void FillDistance(View v, double minX, double minY, double maxX, double maxY,
                  const std::function<double(double, double)>& d, Colour c, Paint mode = Paint::Over);
void Circle(View v, double cx, double cy, double r, Colour c, Paint mode = Paint::Over);
void Ring(View v, double cx, double cy, double r, double thickness, Colour c, Paint mode = Paint::Over);
void Ellipse(View v, double cx, double cy, double rx, double ry, Colour c, Paint mode = Paint::Over);
void RoundRect(View v, double x, double y, double w, double h, double radius, Colour c);
void Line(View v, double x1, double y1, double x2, double y2, double width, Colour c, Paint mode = Paint::Over);
void Polygon(View v, const std::vector<double>& xy, Colour c, Paint mode = Paint::Over);
// A soft radial glow: full colour at the centre falling to nothing at radius r, shaped by `power`.
void Glow(View v, double cx, double cy, double r, Colour c, double power = 1.5, Paint mode = Paint::Add);

// ---- marks ------------------------------------------------------------------------------------------------

// The labelled variant for debugging art and cuts: pivots, cell borders and indices, names and grids. Off
// by default, since what the generator draws is what players see. Set before any picture is made.
void SetLabelledArt(bool on);
bool LabelledArt();

// A small cross at a sprite's pivot, white on a dark outline, so rotation centres show (labelled art only).
void PivotMark(View v, double x, double y);
// A triangle pointing along +x at (x, y): the way a sprite faces at angle 0.
void FacingNotch(View v, double x, double y, double size, Colour c);
// Digits and '.' from a 3x5 pixel font, `scale` pixels per font pixel. Returns the width drawn.
int TinyText(View v, int x, int y, const std::string& text, Colour c, int scale = 1);
// Digits from a 5x7 pixel font (also 'F', 'P', 'S').
int SmallText(View v, int x, int y, const std::string& text, Colour c, int scale = 1);
// Border and index of a strip cell (labelled art only; skipped on cells too small to carry them).
void CellMarks(View v, int index, Colour c);

// ---- text -------------------------------------------------------------------------------------------------

enum class Align { Left, Centre, Right };

// FreeType text (UTF-8) with its baseline at y. The face is the one set by SetFontFile, opened once per
// thread. Returns the width in pixels; -1 when the font cannot be used.
int Text(View v, double x, double y, const std::string& text, double sizePx, Colour c, Align align = Align::Left,
         Colour outline = Rgb(0, 0, 0, 0));
int TextWidth(const std::string& text, double sizePx);
// The largest size up to maxPx at which the text fits in w x h, and draws it centred there.
void FitText(View v, double x, double y, double w, double h, const std::string& text, double maxPx, Colour c,
             Colour outline = Rgb(0, 0, 0, 0));
void SetFontFile(const std::string& path);
// Empty when the font opened, else why not.
std::string FontError();

// Deterministic noise in 0..1 from integer coordinates and a seed.
double Noise2(int x, int y, uint32_t seed);

} // namespace datagen
