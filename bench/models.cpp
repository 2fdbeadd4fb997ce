// A stage frame's worth of models: 40 Metasequoia spheres of 200 to 2000 triangles placed over the play
// field the way the stage draws place them (depth 1600, the plain helper's constants), drawn into the back
// buffer after a clear, in both projections. Reports milliseconds per frame and the share of a 17 ms frame.
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "kit/model/model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A latitude-longitude sphere of radius 150 with about `triangles` triangles, as Metasequoia text.
std::string SphereText(int triangles)
{
    // Each face is a quad, so rings × segments × 2 lands near the requested triangle count: 200
    // gives rings int(sqrt(100)) = 10 and segments 200 / 20 = 10, which is 100 quads. Both are
    // held to at least 3.
    int rings = std::max(3, int(std::sqrt(triangles / 2.0)));
    int segments = std::max(3, triangles / (2 * rings));
    std::string v, f;
    int vertices = 0, faces = 0;
    const double pi = 3.14159265358979323846;
    // The grid has rings + 1 rows and segments + 1 columns, so the seam column and the pole points
    // are repeated; this lets the face loop index its neighbours without wrapping. a runs from 0
    // to pi, from the top pole (y = 150) to the bottom one.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            double a = pi * r / rings, b = 2 * pi * s / segments;
            char line[96];
            std::snprintf(line, sizeof line, "\t\t%.4f %.4f %.4f\n", 150 * std::sin(a) * std::cos(b),
                          150 * std::cos(a), 150 * std::sin(a) * std::sin(b));
            v += line;
            ++vertices;
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // i0 and i1 are neighbours in row r, and i2 and i3 are the same columns one row down.
            // (r + s) % 2 alternates the opaque and the translucent material in a checkerboard.
            int i0 = r * (segments + 1) + s, i1 = i0 + 1, i2 = i0 + segments + 1, i3 = i2 + 1;
            char line[160];
            std::snprintf(line, sizeof line, "\t\t4 V(%d %d %d %d) M(%d) UV(0 0 1 0 1 1 0 1)\n", i0, i1, i3, i2,
                          (r + s) % 2);
            f += line;
            ++faces;
        }
    return "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 2 {\n"
           "\t\"a\" col(0.9 0.6 0.2 1) dif(0.8) amb(0.6)\n\t\"b\" col(0.2 0.5 0.9 0.7) dif(0.8) amb(0.6)\n}\n"
           "Object \"sphere\" {\n\tvertex " +
           std::to_string(vertices) + " {\n" + v + "\t}\n\tface " + std::to_string(faces) + " {\n" + f +
           "\t}\n}\nEof\n";
}

struct Scene {
    std::vector<ModelHandle> models;
    int triangles = 0;
};

Scene& TheScene()
{
    // The scene is built on the first call, which also starts the kit; both projection runs share
    // the same 40 models.
    static Scene scene;
    if (scene.models.empty()) {
        KitStartOptions options{1, 1, 1};
        KitSetStartOptions(&options);
        KitStartup();
        for (int i = 0; i < 40; ++i) {
            // Triangle targets rise evenly from 200 (i = 0) to 2000 (i = 39); i = 20 asks for 200
            // + 36000 / 39 = 1123.
            int tris = 200 + i * 1800 / 39;
            std::string text = SphereText(tris);
            ModelHandle h = kit::model::AddModelFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "");
            // The count reported is what the loader produced for the first mesh, not the requested
            // target.
            scene.triangles += int(kit::model::GetModel(h)->data.meshes[0].triangleMaterial.size());
            scene.models.push_back(h);
        }
    }
    return scene;
}

void PlaceModels(const Scene& scene, bool ortho)
{
    for (size_t i = 0; i < scene.models.size(); ++i) {
        ModelHandle h = scene.models[i];
        // The models sit on an 8-by-5 grid, with columns 75 apart from x = 130 and rows 110 apart
        // from y = 60; the last model sits at (655, 500).
        int x = 130 + int(i % 8) * 75, y = 60 + int(i / 8) * 110;
        // Most are props the size of a wall piece; every eighth is as large as a magic circle.
        double k = i % 8 == 7 ? 0.1 : 0.03;
        if (ortho) {
            double s = k * 2.7;
            KitSetModelScale(h, s * 0.005, s * 0.005, s * 0.005);
            // Offsets from (400, 300) are shrunk by 0.002: x = 130 lands at 399.46, so the
            // orthographic models crowd near the centre.
            KitSetModelPosition(h, (x - 400) * 0.002 + 400, 300 - (y - 300) * 0.002, 1600);
        } else {
            // X works out to trunc(4.05x − 1215), so x = 130 gives −688.5, cut to −688. Likewise y
            // = 60 gives Y = −1263, which is placed at +1263.
            double X = std::trunc((x - 300) * 2.05 + (x - 700) + (x + 100));
            double Y = std::trunc((y - 372) * 2.05 + (y - 672) + (y - 72));
            KitSetModelScale(h, 28 * k, 28 * k, 28 * k);
            KitSetModelPosition(h, X, -Y, 1600);
        }
        KitSetModelRotation(h, 0.3 * double(i), 0.2, 0.1 * double(i));
    }
}

void DrawFrame(const Scene& scene)
{
    // Clearing the depth here means every iteration draws against an empty depth buffer rather
    // than the previous frame's.
    KitClearScreen();
    kit::ClearModelDepth(&kit::BackBuffer(), 0, 0, kKitScreenWidth, kKitScreenHeight);
    for (ModelHandle h : scene.models) KitDrawModel(h);
}

// Arg 0 measures perspective and Arg 1 orthographic. The projection is set before PlaceModels,
// which chooses its formula by the same flag.
void BM_StageModels(benchmark::State& state)
{
    Scene& scene = TheScene();
    bool ortho = state.range(0) != 0;
    if (ortho)
        KitSetOrthographic(1.2);
    else
        KitSetPerspective(1.0471976);
    PlaceModels(scene, ortho);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DrawFrame(scene);
        benchmark::DoNotOptimize(KitTestGetCanvas());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["triangles"] = scene.triangles;
    // The share is mean seconds per frame over 0.017, so 4.25 ms a frame gives 0.25; zero
    // iterations give 0 instead of dividing by zero.
    state.counters["share_of_17ms"] = state.iterations() ? seconds / double(state.iterations()) / 0.017 : 0.0;
    state.SetLabel(ortho ? "orthographic" : "perspective");
    // Restoring perspective leaves the kit in that projection whichever run this was.
    KitSetPerspective(1.0471976);
}
BENCHMARK(BM_StageModels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
