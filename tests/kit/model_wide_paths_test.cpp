// The model rasterisers' four- and eight-pixel paths against their one-pixel loops: the same colour and depth bytes on
// triangles of every kind (shared edges, slivers, smaller than a pixel, far larger than the view, cut by the
// clip, the near and the far plane, lying exactly on one another), in every blend, with and without textures;
// and the depth clears that fill only what draws wrote.
#include "kit/canvas/canvas.h"
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/model/model.h"
#include "kit/model/raster_span.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kit::model::Model;

class WideModelPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kit::CanvasAvx2Enabled()) GTEST_SKIP() << "no AVX2 here: only the one-pixel loops run";
    }
    void TearDown() override
    {
        kit::SetCanvasAvx2Allowed(true);
        kit::model::SetModelAvx512Allowed(true);
    }
};

// Odd sizes so wrapping shows; clear, half-clear and solid texels.
std::shared_ptr<kit::Pixels> WideTestTexture()
{
    auto t = std::make_shared<kit::Pixels>(7, 5, true);
    for (int y = 0; y < t->h; ++y)
        for (int x = 0; x < t->w; ++x) {
            const uint32_t alpha = (x + y) % 3 == 0 ? 0x00u : (x + y) % 3 == 1 ? 0x80u : 0xFFu;
            t->Row(y)[x] = (alpha << 24) | uint32_t((x * 37 + y * 91) & 0xFF) << 16 | uint32_t((x * 53) & 0xFF) << 8 |
                           uint32_t((y * 71 + 20) & 0xFF);
        }
    return t;
}

struct SoupShape {
    double centre[3]; // the middle of the field of triangles
    double spread;    // how far their corners scatter
    double depth;     // how far along z
};

// A field of triangles in model space: ordinary ones, slivers, specks, giants, a grid of quads sharing their
// edges, and copies of earlier triangles under another material (equal depths). Materials: 0 plain opaque,
// 1 textured, 2 plain half-see-through, 3 textured solid, 4 plain and lit from behind, 5 plain, half-see-through
// and fully lit at every corner (a light of its own).
Model TriangleSoup(uint32_t seed, const SoupShape& shape)
{
    Model m;
    kit::model::ModelData& d = m.data;
    d.materials.resize(6);
    d.materials[0].r = 0.9f, d.materials[0].g = 0.4f, d.materials[0].b = 0.2f;
    d.materials[1].texture = WideTestTexture();
    d.materials[2].a = 0.5f, d.materials[2].g = 0.7f;
    auto solid = std::make_shared<kit::Pixels>(*WideTestTexture());
    for (uint32_t& p : solid->px) p |= 0xFF000000u;
    d.materials[3].texture = solid;
    d.materials[4].diffuse = 0.3f, d.materials[4].emissive = 0.2f;
    d.materials[5].a = 0.6f, d.materials[5].r = 0.3f, d.materials[5].emissive = 1.0f;
    for (kit::model::Material& mat : d.materials) {
        mat.emissiveColour = {0.1f, 0.0f, 0.2f};
        mat.ambientColour = {0.3f, 0.3f, 0.3f};
    }
    kit::model::Mesh mesh;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto corner = [&](double cx, double cy, double cz, double r) {
        mesh.position.insert(mesh.position.end(), {float(cx + unit(rng) * r), float(cy + unit(rng) * r),
                                                   float(cz + unit(rng) * shape.depth * (r / shape.spread))});
        double nx = unit(rng), ny = unit(rng), nz = -1.0;
        double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        mesh.normal.insert(mesh.normal.end(), {float(nx / len), float(ny / len), float(nz / len)});
        mesh.uv.insert(mesh.uv.end(), {float(unit(rng) * 2.5 + 0.5), float(unit(rng) * 2.5 + 0.5)});
    };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c, uint16_t material) {
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
        mesh.triangleMaterial.push_back(material);
    };
    auto next = [&] { return uint32_t(mesh.position.size() / 3); };
    const double s = shape.spread;
    const double sizes[] = {0.02 * s, 0.003 * s, 0.3 * s, 40.0 * s}; // ordinary, speck, large, giant
    for (int i = 0; i < 120; ++i) {
        const double r = sizes[i % 4];
        const double cx = shape.centre[0] + unit(rng) * s, cy = shape.centre[1] + unit(rng) * s,
                     cz = shape.centre[2] + unit(rng) * shape.depth;
        const uint32_t v = next();
        corner(cx, cy, cz, r);
        if (i % 7 == 3) { // a sliver: the third corner just off the line of the other two
            corner(cx, cy, cz, r);
            const float* p = &mesh.position[3 * size_t(v)];
            mesh.position.insert(mesh.position.end(), {float((p[0] + p[3]) * 0.5 + 0.01 * s), float((p[1] + p[4]) * 0.5),
                                                       float((p[2] + p[5]) * 0.5)});
            mesh.normal.insert(mesh.normal.end(), {0.0f, 0.0f, -1.0f});
            mesh.uv.insert(mesh.uv.end(), {0.25f, 0.75f});
        } else {
            corner(cx, cy, cz, r);
            corner(cx, cy, cz, r);
        }
        triangle(v, v + 1, v + 2, uint16_t(i % 6));
        if (i % 5 == 2) triangle(v, v + 1, v + 2, uint16_t((i + 1) % 6)); // the same place, drawn again
    }
    // A grid of quads: every inner edge is shared by two triangles.
    const uint32_t g = next();
    for (int y = 0; y <= 4; ++y)
        for (int x = 0; x <= 4; ++x) {
            mesh.position.insert(mesh.position.end(),
                                 {float(shape.centre[0] + (x - 2) * 0.17 * s + unit(rng) * 0.02 * s),
                                  float(shape.centre[1] + (y - 2) * 0.13 * s + unit(rng) * 0.02 * s),
                                  float(shape.centre[2] + unit(rng) * 0.1 * shape.depth)});
            mesh.normal.insert(mesh.normal.end(), {0.0f, 0.6f, -0.8f});
            mesh.uv.insert(mesh.uv.end(), {float(x) * 0.3f, float(y) * 0.4f});
        }
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t a = g + y * 5 + x;
            triangle(a, a + 1, a + 6, uint16_t((x + y) % 6));
            triangle(a, a + 6, a + 5, uint16_t((x + y + 1) % 6));
        }
    d.meshes.push_back(std::move(mesh));
    kit::model::PrepareModel(m);
    return m;
}

std::vector<uint32_t> Background(size_t n)
{
    std::vector<uint32_t> px(n);
    for (size_t i = 0; i < n; ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return px;
}

// How many entries differ (a count reads better than two dumped buffers).
template <typename T>
int Differing(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += std::memcmp(&a[i], &b[i], sizeof(T)) != 0;
    return n;
}

struct Rendered {
    std::vector<uint32_t> pixels;
    std::vector<float> depth;
    int changed = 0;
};

enum class Lanes { One, Four, Eight };

// Where the view lies: in a store of 310 pixels a row the depth buffer keeps a bit for each 16 pixels; in one
// past 1024 pixels, for each 32, and the view starts part-way into a block. The first draw stops at a block's
// end (view x firstClipX2), inside the clear that follows it.
struct StoreLayout {
    int storeWidth, originX, firstClipX2;
};
constexpr StoreLayout kNarrowStore{310, 5, 123}, kWideStore{1100, 731, 101};

// Two draws of the soup (the second turned a little, meeting the first's depths) into a 300 x 220 view at
// (originX, 7) of a larger store, clipped to a rectangle inside the view (the first draw to its left part), with
// the store's own depth buffer; between them a clear of a part of the depths whose edges fall inside the
// buffer's blocks and which takes in the end of what the first draw wrote, so that the second draw meets
// cleared depths, written ones, never-written ones and all of them in one row.
Rendered DrawSoup(Model& m, const kit::model::Projection& pr, Lanes lanes, StoreLayout layout)
{
    kit::SetCanvasAvx2Allowed(lanes != Lanes::One);
    kit::model::SetModelAvx512Allowed(lanes == Lanes::Eight);
    auto store = std::make_shared<kit::Pixels>(layout.storeWidth, 230);
    std::vector<uint32_t> start = Background(store->px.size());
    std::copy(start.begin(), start.end(), store->px.begin());
    Rendered out;
    kit::model::RenderTarget t;
    t.pixels = store.get();
    t.originX = layout.originX, t.originY = 7, t.width = 300, t.height = 220;
    t.clipX1 = 3, t.clipY1 = 2, t.clipX2 = 297, t.clipY2 = 215;
    t.depth = kit::model::DepthFor(store.get(), store, &t.written, &t.blocks);
    const kit::model::Vec3 rotation = m.rotation;
    t.clipX2 = layout.firstClipX2;
    kit::model::RenderModel(m, pr, t);
    t.clipX2 = 297;
    kit::ClearModelDepth(store.get(), layout.originX + 56, 45, 137, 103);
    m.rotation = {rotation.x + 0.05, rotation.y - 0.04, rotation.z + 0.03};
    kit::model::RenderModel(m, pr, t);
    m.rotation = rotation;
    out.pixels.assign(store->px.begin(), store->px.end());
    out.depth.assign(t.depth, t.depth + store->px.size());
    for (size_t i = 0; i < start.size(); ++i) out.changed += out.pixels[i] != start[i];
    return out;
}

TEST_F(WideModelPaths, ModelDrawsGiveTheSameBytesFourAndEightPixelsAtATime)
{
    kit::model::Projection perspective;
    perspective.centerX = 150, perspective.centerY = 110;
    kit::model::Projection ortho = perspective;
    ortho.orthographic = true;
    ortho.orthoSize = 600;
    struct Case {
        int blend, param;
        double opacity;
        bool ortho;
        SoupShape shape;
        bool flat = false; // every triangle square to the view at a depth of exactly 1024: copies tie exactly
    };
    // The default camera sits 519.6 in front of z = 0: the perspective soups reach through the near plane.
    const SoupShape nearSoup{{400, 300, -200}, 300, 400}, farSoup{{400, 300, 2000}, 900, 1500},
                    orthoSoup{{400, 300, 0}, 200, 300};
    const Case cases[] = {
        {-1, 255, 1.0, false, nearSoup}, {-1, 255, 0.6, false, farSoup}, {1, 140, 1.0, false, farSoup},
        {0, 255, 1.0, false, nearSoup},
        {0, 128, 1.0, false, farSoup},   {2, 200, 1.0, false, nearSoup}, {3, 255, 0.8, false, nearSoup},
        {3, 120, 1.0, false, farSoup},
        {4, 255, 1.0, false, farSoup},   {10, 160, 1.0, false, nearSoup}, {11, 90, 0.7, false, farSoup},
        {-1, 255, 1.0, true, orthoSoup}, {2, 255, 0.5, true, orthoSoup},
        {-1, 255, 1.0, true, {{400, 300, 0}, 200, 0}, true}, {1, 255, 1.0, true, {{400, 300, 0}, 200, 0}, true},
    };
    kit::model::SetModelAvx512Allowed(true);
    const bool eightHere = kit::model::ModelAvx512Enabled();
    uint32_t seed = 7;
    for (const Case& c : cases) {
        Model m = TriangleSoup(seed++, c.shape);
        m.rotation = c.flat ? kit::model::Vec3{} : kit::model::Vec3{0.1, -0.2, 0.05};
        if (c.flat) {
            m.hasCamera = true;
            m.camera = {{400, 300, -1024}, {400, 300, 0}, {0, 1, 0}};
        }
        m.opacity = c.opacity;
        for (size_t i = 0; i < m.materialBlend.size(); ++i) {
            m.materialBlend[i] = c.blend;
            m.materialParam[i] = c.param;
        }
        const kit::model::Projection& pr = c.ortho ? ortho : perspective;
        for (const StoreLayout layout : {kNarrowStore, kWideStore}) {
            const Rendered one = DrawSoup(m, pr, Lanes::One, layout);
            const Rendered four = DrawSoup(m, pr, Lanes::Four, layout);
            SCOPED_TRACE(testing::Message() << "blend " << c.blend << " param " << c.param << " opacity "
                                            << c.opacity << (c.ortho ? " orthographic" : " perspective")
                                            << ", a store " << layout.storeWidth << " pixels wide");
            EXPECT_GT(one.changed, 5000) << "the soup covers much of the view";
            EXPECT_EQ(Differing(one.pixels, four.pixels), 0);
            EXPECT_EQ(Differing(one.depth, four.depth), 0) << "depths, to the bit";
            if (!eightHere) continue; // no AVX-512 here: the four-pixel loops stand alone
            const Rendered eight = DrawSoup(m, pr, Lanes::Eight, layout);
            EXPECT_EQ(Differing(one.pixels, eight.pixels), 0) << "eight pixels at a time";
            EXPECT_EQ(Differing(one.depth, eight.depth), 0) << "eight pixels at a time, depths";
        }
    }
}

// A two-sided sheet as the loader gives it (each face twice, the back face with corners of its own on the same
// spots), bumpy so that it dips behind a solid quad drawn first, and a few back faces starting from another
// corner: drawn whole it gives the bytes of its triangles drawn one at a time, in every blend, see-through and
// solid, plain and textured (with see-through texels and without), one, four and eight pixels at a time.
std::string TwoSidedSheetText()
{
    constexpr int kCols = 7, kRows = 5;
    std::string text = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 2 {\n"
                       "\"glow\" col(1.000 0.450 0.200 1.000)\n"
                       "\"core\" col(0.300 0.600 1.000 1.000)\n}\nObject \"sheet\" {\nvertex " +
                       std::to_string((kCols + 1) * (kRows + 1)) + " {\n";
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kCols; ++x)
            text += std::to_string(x * 90 - 315) + " " + std::to_string(y * 80 - 200) + " " +
                    std::to_string(((x * 7 + y * 3) % 5 - 2) * 30) + "\n";
    text += "}\nface " + std::to_string(kCols * kRows * 2) + " {\n";
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            const int a = y * (kCols + 1) + x, b = a + 1, c = b + kCols + 1, d = a + kCols + 1;
            const std::string m = " M(" + std::to_string((x + y) % 2) + ")";
            auto uv = [&](int v) {
                return std::to_string(double(v % (kCols + 1)) * 0.4) + " " +
                       std::to_string(double(v / (kCols + 1)) * 0.3);
            };
            const std::string front = "4 V(" + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                                      " " + std::to_string(d) + ")" + m + " UV(" + uv(a) + " " + uv(b) + " " + uv(c) +
                                      " " + uv(d) + ")\n";
            // Every fifth back face starts from another corner: the same spots, another order.
            const int s = (x + 2 * y) % 5 == 0 ? 1 : 0;
            const int back[4] = {a, d, c, b};
            std::string face = "4 V(", uvs = " UV(";
            for (int k = 0; k < 4; ++k) {
                face += std::to_string(back[(k + s) % 4]) + (k < 3 ? " " : ")");
                uvs += uv(back[(k + s) % 4]) + (k < 3 ? " " : ")\n");
            }
            text += front + face + m + uvs;
        }
    return text + "}\n}\nEof\n";
}

TEST_F(WideModelPaths, ATwoSidedSheetGivesTheBytesOfItsFacesDrawnOneByOne)
{
    const std::string sheetText = TwoSidedSheetText();
    Model sheet;
    ASSERT_TRUE(kit::model::ParseMqo(reinterpret_cast<const uint8_t*>(sheetText.data()), sheetText.size(), sheet.data));
    ASSERT_EQ(sheet.data.meshes.size(), 1u);
    ASSERT_EQ(sheet.data.meshes[0].triangleMaterial.size(), 7u * 5u * 4u);
    kit::model::PrepareModel(sheet);
    // The solid quad: across the sheet's middle, at its mean depth.
    const std::string quadText = "Metasequoia Document\nFormat Text Ver 1.0\n"
                                 "Material 1 {\n\"m\" col(0.2 0.9 0.3 1)\n}\n"
                                 "Object \"q\" {\nvertex 4 {\n-200 -120 -10\n220 -120 25\n220 130 25\n-200 130 -10\n}\n"
                                 "face 1 {\n4 V(0 1 2 3) M(0)\n}\n}\nEof\n";
    Model quad;
    ASSERT_TRUE(kit::model::ParseMqo(reinterpret_cast<const uint8_t*>(quadText.data()), quadText.size(), quad.data));
    kit::model::PrepareModel(quad);

    kit::model::Projection pr;
    pr.centerX = 150, pr.centerY = 110;
    enum Texture { kNone, kSeeThrough, kSolid };
    struct Case {
        int blend, param;
        double rate; // the sheet's draw rate: below 1 it is see-through
        Texture texture;
    };
    const Case cases[] = {{-1, 255, 0.6, kNone},      {-1, 255, 0.6, kSeeThrough}, {-1, 255, 1.0, kSeeThrough},
                          {-1, 255, 1.0, kNone},      {-1, 255, 1.0, kSolid},      {0, 255, 1.0, kSolid},
                          {1, 128, 1.0, kNone},       {2, 255, 0.8, kNone},        {2, 200, 1.0, kSeeThrough},
                          {3, 180, 0.7, kNone},       {4, 255, 1.0, kNone},        {10, 160, 0.5, kSeeThrough},
                          {11, 90, 0.7, kNone},       {0, 128, 1.0, kNone},        {1, 140, 0.9, kSeeThrough},
                          {1, 100, 1.0, kSeeThrough}, {1, 100, 1.0, kSolid}};
    auto solid = std::make_shared<kit::Pixels>(*WideTestTexture());
    for (uint32_t& p : solid->px) p |= 0xFF000000u;
    kit::model::SetModelAvx512Allowed(true);
    const bool eightHere = kit::model::ModelAvx512Enabled();
    for (const Case& c : cases) {
        sheet.data.materials[1].texture = c.texture == kNone    ? nullptr
                                          : c.texture == kSolid ? solid
                                                                : WideTestTexture();
        kit::model::PrepareModel(sheet); // settles which textures see through
        sheet.meshRate[0] = c.rate;
        for (size_t i = 0; i < sheet.materialBlend.size(); ++i) {
            sheet.materialBlend[i] = c.blend;
            sheet.materialParam[i] = c.param;
        }
        sheet.position = {400, 300, 0};
        sheet.rotation = {0.5, -0.3, 0.2};
        quad.position = sheet.position;
        quad.rotation = sheet.rotation;
        auto draw = [&](Lanes lanes, bool oneByOne) {
            kit::SetCanvasAvx2Allowed(lanes != Lanes::One);
            kit::model::SetModelAvx512Allowed(lanes == Lanes::Eight);
            auto store = std::make_shared<kit::Pixels>(kNarrowStore.storeWidth, 230);
            const std::vector<uint32_t> start = Background(store->px.size());
            std::copy(start.begin(), start.end(), store->px.begin());
            kit::model::RenderTarget t;
            t.pixels = store.get();
            t.originX = kNarrowStore.originX, t.originY = 7, t.width = 300, t.height = 220;
            t.clipX1 = 3, t.clipY1 = 2, t.clipX2 = 297, t.clipY2 = 215;
            t.depth = kit::model::DepthFor(store.get(), store, &t.written, &t.blocks);
            kit::model::RenderModel(quad, pr, t);
            if (oneByOne) {
                const kit::model::Mesh whole = sheet.data.meshes[0];
                kit::model::Mesh& mesh = sheet.data.meshes[0];
                for (size_t k = 0; k < whole.triangleMaterial.size(); ++k) {
                    mesh.triangles.assign(whole.triangles.begin() + 3 * k, whole.triangles.begin() + 3 * k + 3);
                    mesh.triangleMaterial.assign(1, whole.triangleMaterial[k]);
                    kit::model::RenderModel(sheet, pr, t);
                }
                mesh = whole;
            } else {
                kit::model::RenderModel(sheet, pr, t);
            }
            Rendered out;
            out.pixels.assign(store->px.begin(), store->px.end());
            out.depth.assign(t.depth, t.depth + store->px.size());
            for (size_t i = 0; i < start.size(); ++i) out.changed += out.pixels[i] != start[i];
            return out;
        };
        for (Lanes lanes : {Lanes::One, Lanes::Four, Lanes::Eight}) {
            if (lanes == Lanes::Eight && !eightHere) continue;
            SCOPED_TRACE(testing::Message() << "blend " << c.blend << " param " << c.param << " rate " << c.rate
                                            << " texture " << int(c.texture) << ", lanes "
                                            << (lanes == Lanes::One ? 1 : lanes == Lanes::Four ? 4 : 8));
            const Rendered whole = draw(lanes, false), oneByOne = draw(lanes, true);
            EXPECT_GT(whole.changed, 20000) << "the sheet covers most of the view";
            EXPECT_EQ(Differing(whole.pixels, oneByOne.pixels), 0);
            EXPECT_EQ(Differing(whole.depth, oneByOne.depth), 0);
        }
    }
}

// The covered run of an edge carried from row to row is the run a pixel-by-pixel test of e + step * i > 0 finds:
// edges crossing the row, leaving it wholly inside or outside, level ones, values landing exactly on zero, and
// row steps that are and are not multiples of the pixel step.
TEST(ModelEdgeRows, CarriedRunsMatchAPixelByPixelTest)
{
    constexpr int64_t kWidth = 48;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int64_t> stepOf(-4000, 4000), rowStepOf(-90000, 90000), placeOf(-12, kWidth + 12);
    struct Edge {
        int64_t step, rowStep, place; // place: the pixel the first row's edge crosses at
    };
    std::vector<Edge> edges = {{16, 0, 5},     {-16, 0, 5},  {0, 0, 0},     {0, 32, -1},   {0, -32, 3},
                               {32, 64, 0},    {-32, -64, 9}, {7, 48, 20},   {-7, 48, 20},  {1, -1, 40},
                               {-1, 1, 0},     {4000, 4000, 12}, {-4000, 12000, 30}};
    for (int i = 0; i < 400; ++i) edges.push_back({stepOf(rng), rowStepOf(rng), placeOf(rng)});
    for (const Edge& edge : edges) {
        // Values exactly on the crossing (no pixel there is inside) and just off it.
        for (int64_t nudge : {int64_t(0), int64_t(1), int64_t(-1), int64_t(5)}) {
            const int64_t e = (edge.step == 0 ? edge.place : -edge.step * edge.place) + nudge;
            kit::model::EdgeRows rows(e, edge.step, edge.rowStep);
            for (int64_t y = 0; y < 60; ++y, rows.NextRow()) {
                const int64_t value = e + edge.rowStep * y;
                int64_t wantFirst = kWidth, wantLast = -1;
                for (int64_t i = 0; i < kWidth; ++i)
                    if (value + edge.step * i > 0) {
                        wantFirst = std::min(wantFirst, i);
                        wantLast = i;
                    }
                int64_t first = 0, last = kWidth - 1;
                rows.Narrow(&first, &last);
                const bool same = rows.Value() == value &&
                                  (wantLast < 0 ? first > last : first == wantFirst && last == wantLast);
                ASSERT_TRUE(same) << "e " << e << " step " << edge.step << " row step " << edge.rowStep << " row " << y
                                  << ": value " << rows.Value() << " for " << value << ", run " << first << ".." << last
                                  << " for " << wantFirst << ".." << wantLast;
            }
        }
    }
}

// The device-style render of a soup around the origin: near 1 and far 400 cut some triangles, a wide view
// and a camera close by make giants of others; half the triangles face away and are culled.
std::vector<uint32_t> DeviceSoup(Model& m, bool wide, double yaw)
{
    kit::SetCanvasAvx2Allowed(wide);
    kit::Pixels store(250, 246);
    std::vector<uint32_t> start = Background(store.px.size());
    std::copy(start.begin(), start.end(), store.px.begin());
    kit::model::DeviceRender r{};
    r.world[0][0] = std::cos(yaw), r.world[0][2] = -std::sin(yaw);
    r.world[1][1] = 1.0;
    r.world[2][0] = std::sin(yaw), r.world[2][2] = std::cos(yaw);
    r.world[3][3] = 1.0;
    r.eye = {0, 0, -120};
    r.up = {0, 1, 0};
    r.fovY = 1.1;
    r.nearZ = 1.0;
    r.farZ = 400.0;
    r.lightDirection = {0.3, -0.2, 1.0};
    r.ambient = 0x405060;
    EXPECT_TRUE(kit::model::RenderModelLikeDevice(m, r, store, 4, 3, 240, 240));
    return {store.px.begin(), store.px.end()};
}

TEST_F(WideModelPaths, DeviceRendersGiveTheSameBytesFourPixelsAtATime)
{
    const SoupShape shapes[] = {{{0, 0, 0}, 60, 150}, {{10, -5, 200}, 150, 250}, {{0, 0, -100}, 40, 30}};
    uint32_t seed = 31;
    for (const SoupShape& shape : shapes) {
        Model m = TriangleSoup(seed++, shape);
        for (double yaw : {0.0, 0.7, 2.9}) {
            const std::vector<uint32_t> one = DeviceSoup(m, false, yaw);
            const std::vector<uint32_t> four = DeviceSoup(m, true, yaw);
            int lit = 0;
            for (uint32_t p : one) lit += (p & 0xFFFFFFu) != 0 && (p >> 24) == 0xFF;
            EXPECT_GT(lit, 3000) << "seed " << seed - 1 << " yaw " << yaw;
            EXPECT_EQ(Differing(one, four), 0) << "seed " << seed - 1 << " yaw " << yaw;
        }
    }
}

// A render's depths never reach the next render: after a render that covers much of the view, one that covers
// little gives what it gives after a render of another size (which starts from a wholly fresh buffer).
TEST(ModelDepthReuse, ADeviceRenderStartsFromAFarDepthEverywhere)
{
    Model big = TriangleSoup(5, {{0, 0, -60}, 50, 20});
    Model small = TriangleSoup(6, {{0, 0, 100}, 30, 60});
    kit::Pixels other(100, 80);
    kit::model::DeviceRender r{};
    r.world[0][0] = r.world[1][1] = r.world[2][2] = r.world[3][3] = 1.0;
    r.eye = {0, 0, -120};
    r.up = {0, 1, 0};
    r.fovY = 1.1;
    r.nearZ = 1.0;
    r.farZ = 400.0;
    auto render = [&](Model& m) {
        kit::Pixels store(240, 240);
        EXPECT_TRUE(kit::model::RenderModelLikeDevice(m, r, store, 0, 0, 240, 240));
        return std::vector<uint32_t>(store.px.begin(), store.px.end());
    };
    EXPECT_TRUE(kit::model::RenderModelLikeDevice(big, r, other, 0, 0, 100, 80));
    const std::vector<uint32_t> fresh = render(small);
    render(big);
    EXPECT_EQ(Differing(render(small), fresh), 0);
}

// Clears of the screen's model depth, whole and in parts, after draws: every cleared depth is +inf and every
// other keeps what the draws left, whatever part of the buffer the clear only had to fill.
using ModelDepthClears = vqtest::HeadlessTest;

TEST_F(ModelDepthClears, ClearsResetTheirRectangleAndNothingElse)
{
    const std::string soup = "Metasequoia Document\nFormat Text Ver 1.0\n"
                             "Material 1 {\n\"m\" col(1.000 1.000 1.000 1.000)\n}\n"
                             "Object \"o\" {\nvertex 4 {\n-200 -150 0\n200 -150 0\n200 150 40\n-200 150 40\n}\n"
                             "face 2 {\n3 V(0 1 2) M(0)\n3 V(0 2 3) M(0)\n}\n}\nEof\n";
    const ModelHandle h =
        kit::model::AddModelFromBytes(reinterpret_cast<const uint8_t*>(soup.data()), soup.size(), "");
    ASSERT_GT(h, 0);
    const float* depth = kit::model::FindDepth(&kit::BackBuffer());
    ASSERT_NE(depth, nullptr);
    const size_t n = size_t(kKitScreenWidth) * size_t(kKitScreenHeight);
    std::vector<float> expected(depth, depth + n);
    auto draw = [&](double x, double y) {
        KitSetModelPosition(h, x, y, 0);
        ASSERT_EQ(KitDrawModel(h), 0);
        kit::FlushScreenDraws(); // the depth is read here directly, not through the kit
        expected.assign(depth, depth + n);
    };
    auto clear = [&](int x, int y, int w, int hgt) {
        kit::ClearModelDepth(&kit::BackBuffer(), x, y, w, hgt);
        for (int yy = std::max(y, 0); yy < std::min(y + hgt, kKitScreenHeight); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, kKitScreenWidth); ++xx)
                expected[size_t(yy) * kKitScreenWidth + size_t(xx)] = std::numeric_limits<float>::infinity();
        return std::memcmp(expected.data(), depth, n * sizeof(float)) == 0;
    };
    draw(400, 300);
    EXPECT_TRUE(clear(0, 0, 401, 600)) << "whole rows' left part";
    EXPECT_TRUE(clear(300, 200, 100, 80)) << "inside what was drawn";
    EXPECT_TRUE(clear(0, 280, 800, 40)) << "a band of whole rows through the middle";
    EXPECT_TRUE(clear(0, 400, 800, 200)) << "the bottom rows whole, below that band";
    draw(150, 450);
    draw(600, 150);
    EXPECT_TRUE(clear(100, 0, 50, 600)) << "a band of whole columns through the middle";
    EXPECT_TRUE(clear(0, 0, 120, 600)) << "the left columns whole, beside that band";
    EXPECT_TRUE(clear(0, 0, 800, 250)) << "the top rows whole";
    draw(200, 300);
    EXPECT_TRUE(clear(500, -50, 400, 700)) << "a right part beyond the edges";
    EXPECT_TRUE(clear(-10, 350, 300, 400)) << "a bottom-left part beyond the edges";
    draw(400, 300);
    EXPECT_TRUE(clear(0, 0, 800, 600)) << "everything";
    const int far = int(std::count_if(depth, depth + n, [](float d) { return std::isinf(d); }));
    EXPECT_EQ(far, int(n));
    draw(390, 310);
    EXPECT_LT(std::count_if(depth, depth + n, [](float d) { return std::isinf(d); }), long(n) - 10000)
        << "the draw after a clear writes depth again";
    KitDeleteModel(h);
}

} // namespace
