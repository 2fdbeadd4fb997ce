// Stand-in models: Metasequoia text models built from primitives, the shield renderer's skinned X files
// (frames, a mesh, skin weights, two animation sets) and its effect file.
//
// Faces are wound clockwise seen from outside, the left-handed convention of both formats, so the
// face normal cross(b - a, c - a) points outward.
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cmath>
#include <cstdio>

namespace datagen {

namespace {

// Pi is used by every angle below, which runs counterclockwise from +x in the plane it is measured
// in.
constexpr double kPi = 3.14159265358979323846;

// A plain value type; every helper below takes and returns it by value, so none of them change
// their arguments.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}
Vec3 Normalise(Vec3 a)
{
    const double l = Length(a);
    // A zero-length vector has no direction, so +z is returned instead of dividing by zero;
    // callers always get a unit vector.
    return l > 0 ? a * (1.0 / l) : Vec3{0, 0, 1};
}

// Three indices into the owning Mesh's vertices and one index into the Model's materials; the
// order of v sets the winding.
struct Face {
    int v[3];
    int material;
};

// One Metasequoia object (one kit mesh).
struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Face> faces;
    // Vertices are only ever appended, so the returned index stays valid for the life of the mesh
    // and can be stored in faces at once.
    int Add(Vec3 p)
    {
        vertices.push_back(p);
        return int(vertices.size()) - 1;
    }
    // A triangle turned so its normal points along `outward`.
    void Tri(int a, int b, int c, int material, Vec3 outward)
    {
        // If the face normal points against `outward`, swapping b and c reverses the winding. A
        // zero dot product, with `outward` lying in the face's plane, keeps the given order.
        const Vec3 n = Cross(vertices[size_t(b)] - vertices[size_t(a)], vertices[size_t(c)] - vertices[size_t(a)]);
        if (Dot(n, outward) < 0) std::swap(b, c);
        faces.push_back({{a, b, c}, material});
    }
    // A triangle turned away from a centre point (convex shapes).
    void TriFrom(int a, int b, int c, int material, Vec3 centre)
    {
        // The outward direction is from `centre` to the triangle's centroid. This is only right
        // when `centre` lies inside a convex shape; on a concave surface a triangle could be
        // turned inward.
        const Vec3 mid = (vertices[size_t(a)] + vertices[size_t(b)] + vertices[size_t(c)]) * (1.0 / 3.0);
        Tri(a, b, c, material, mid - centre);
    }
    // Both sides of a flat piece.
    void TwoSided(int a, int b, int c, int material)
    {
        // Both windings are stored, so each side of the piece has a face whose normal points
        // toward it. A plane seen from both sides therefore costs two faces per triangle.
        faces.push_back({{a, b, c}, material});
        faces.push_back({{a, c, b}, material});
    }
};

struct Material {
    std::string name;
    double r, g, b;
    double a = 1.0;
    double diffuse = 0.8, ambient = 0.6, emissive = 0.2;
};

// Every Face::material in every mesh indexes this one materials list, so the lists must be built
// together.
struct Model {
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
};

// Mixes the seed and index into a deterministic value in [0, 1]; the low 16 bits over 65535 reach
// both ends. The same seed and index always give the same value, so regenerated models come out
// identical.
double HashNoise(uint32_t seed, int i)
{
    uint32_t h = seed ^ (uint32_t(i) * 0x9E3779B1u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

// ---- primitives -------------------------------------------------------------------------------------------

void Box(Mesh& m, Vec3 centre, Vec3 half, int material)
{
    // Indices are offset by the existing vertex count, so a box can be added to a mesh that
    // already holds other shapes.
    const int base = int(m.vertices.size());
    // Bit 1 of i picks the x sign, bit 2 y and bit 4 z; for example i = 5 (binary 101) is the
    // corner at +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        m.Add({centre.x + ((i & 1) ? half.x : -half.x), centre.y + ((i & 2) ? half.y : -half.y),
               centre.z + ((i & 4) ? half.z : -half.z)});
    }
    // Each row lists the four corners that share one fixed bit, in order around the face; {0, 1,
    // 3, 2} is the -z face. Each quad is split along its first-to-third diagonal, and TriFrom
    // fixes the winding either way.
    static constexpr int kQuads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& q : kQuads) {
        m.TriFrom(base + q[0], base + q[1], base + q[2], material, centre);
        m.TriFrom(base + q[0], base + q[2], base + q[3], material, centre);
    }
}

// A cylinder along y, or a cone when the two radii differ.
void Cylinder(Mesh& m, Vec3 centre, double rBottom, double rTop, double height, int sides, int material)
{
    // Rim vertices are interleaved: the bottom corner of step i is at base + 2i and the top corner
    // at base + 2i + 1.
    const int base = int(m.vertices.size());
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides;
        m.Add({centre.x + rBottom * std::cos(a), centre.y - height / 2, centre.z + rBottom * std::sin(a)});
        m.Add({centre.x + rTop * std::cos(a), centre.y + height / 2, centre.z + rTop * std::sin(a)});
    }
    // The cap centres come after all rim vertices, so the rim arithmetic above does not have to
    // skip them.
    const int bottom = m.Add({centre.x, centre.y - height / 2, centre.z});
    const int top = m.Add({centre.x, centre.y + height / 2, centre.z});
    for (int i = 0; i < sides; ++i) {
        // j wraps the last step back to step 0, which closes the side without a duplicated seam
        // vertex.
        const int j = (i + 1) % sides;
        const int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
        m.TriFrom(b0, b1, t1, material, centre);
        // With rTop 0 every top corner sits on the axis: the second side triangle would have no
        // area and the top cap would collapse, so both are skipped and the shape becomes a cone.
        if (rTop > 0) m.TriFrom(b0, t1, t0, material, centre);
        // The caps are flat, so they are oriented by a fixed axis direction instead of from the
        // centre point.
        m.Tri(bottom, b0, b1, material, {0, -1, 0});
        if (rTop > 0) m.Tri(top, t0, t1, material, {0, 1, 0});
    }
}

// A sphere of latitude rings, its radius varied by `rough` (0 for a smooth one).
void Sphere(Mesh& m, Vec3 centre, double radius, int rings, int segments, double rough, uint32_t seed, int material)
{
    // The grid has rings + 1 rows of `segments` vertices; each pole row repeats one point
    // `segments` times.
    const int base = int(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const double phi = kPi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double th = 2 * kPi * s / segments;
            // Every copy of a pole uses the same key, so all copies get the same radius and still
            // meet at one point. With rings 6, the top pole uses key 0, the bottom pole 6000, and
            // ring 2 segment 3 uses 2003. Keys stay distinct only while segments is below 1000.
            const int key = (r == 0 || r == rings) ? r * 1000 : r * 1000 + s;
            // k lies in [1 - rough/2, 1 + rough/2]; with rough 0.45 the radius varies between
            // 0.775 and 1.225 times its value.
            const double k = 1.0 + rough * (HashNoise(seed, key) - 0.5);
            m.Add({centre.x + radius * k * std::sin(phi) * std::cos(th), centre.y + radius * k * std::cos(phi),
                   centre.z + radius * k * std::sin(phi) * std::sin(th)});
        }
    }
    // s % segments lets s + 1 on the last segment wrap back to segment 0.
    auto at = [&](int r, int s) { return base + r * segments + (s % segments); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Both triangles of a quad are skipped next to a pole: at r = 0 the first triangle's
            // two top corners coincide, and at the last ring the second triangle's two bottom
            // corners do. Either would have no area.
            if (r > 0) m.TriFrom(at(r, s), at(r, s + 1), at(r + 1, s), material, centre);
            if (r < rings - 1) m.TriFrom(at(r, s + 1), at(r + 1, s + 1), at(r + 1, s), material, centre);
        }
    }
}

// A flat ring in the x-y plane (a magic circle faces the camera), seen from both sides.
void FlatRing(Mesh& m, double rInner, double rOuter, int segments, double z, int material)
{
    // The ring is centred on the origin and does not take a centre; inner and outer vertices
    // alternate at base + 2s and base + 2s + 1.
    const int base = int(m.vertices.size());
    for (int s = 0; s < segments; ++s) {
        const double a = 2 * kPi * s / segments;
        m.Add({rInner * std::cos(a), rInner * std::sin(a), z});
        m.Add({rOuter * std::cos(a), rOuter * std::sin(a), z});
    }
    for (int s = 0; s < segments; ++s) {
        // Each segment is a quad from inner to outer on two angles, closed back to segment 0 by
        // the modulo.
        const int i0 = base + 2 * s, o0 = i0 + 1, i1 = base + 2 * ((s + 1) % segments), o1 = i1 + 1;
        m.TwoSided(i0, o0, o1, material);
        m.TwoSided(i0, o1, i1, material);
    }
}

// A flat stroke of width w from (x0, y0) to (x1, y1) in the x-y plane, both sides.
void FlatStroke(Mesh& m, double x0, double y0, double x1, double y1, double w, double z, int material)
{
    // A zero-length stroke has no direction, so it adds nothing instead of dividing by zero.
    const double len = std::hypot(x1 - x0, y1 - y0);
    if (len <= 0) return;
    // (nx, ny) is the stroke's left-hand perpendicular scaled to half the width. For a stroke from
    // (0,0) to (10,0) with w 3 it is (0, 1.5), so the corners lie at y ±1.5.
    const double nx = -(y1 - y0) / len * w / 2, ny = (x1 - x0) / len * w / 2;
    const int a = m.Add({x0 + nx, y0 + ny, z}), b = m.Add({x1 + nx, y1 + ny, z});
    const int c = m.Add({x1 - nx, y1 - ny, z}), d = m.Add({x0 - nx, y0 - ny, z});
    m.TwoSided(a, b, c, material);
    m.TwoSided(a, c, d, material);
}

// One piece of the meteor drum: a wedge of a rough cylinder between two angles and two heights.
void DrumWedge(Mesh& m, double a0, double a1, double y0, double y1, double radius, uint32_t seed, double chip,
               int material)
{
    // The curved outer face is cut into four flat steps across the wedge's angle.
    constexpr int kSteps = 4;
    // The point lies half the radius out along the middle angle, inside the wedge, so TriFrom
    // turns the outer faces away from it.
    const Vec3 centre{radius * 0.5 * std::cos((a0 + a1) / 2), (y0 + y1) / 2, radius * 0.5 * std::sin((a0 + a1) / 2)};
    // The axis vertices on x = z = 0 are shared by both caps and both cut faces.
    const int axisBottom = m.Add({0, y0, 0});
    const int axisTop = m.Add({0, y1, 0});
    std::vector<int> bottom, top;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = a0 + (a1 - a0) * i / kSteps;
        // Before chipping, each radius is 0.9 to 1.1 times `radius`; the offsets 0, 50, 100 and
        // 150 give the four noise values for each i their own indices. With chip 0.25 a radius can
        // drop to 0.65 times.
        const double rb = radius * (0.9 + 0.2 * HashNoise(seed, i) - chip * HashNoise(seed, 50 + i));
        const double rt = radius * (0.9 + 0.2 * HashNoise(seed, 100 + i) - chip * HashNoise(seed, 150 + i));
        bottom.push_back(m.Add({rb * std::cos(a), y0, rb * std::sin(a)}));
        top.push_back(m.Add({rt * std::cos(a), y1, rt * std::sin(a)}));
    }
    for (int i = 0; i < kSteps; ++i) {
        m.TriFrom(bottom[size_t(i)], bottom[size_t(i + 1)], top[size_t(i + 1)], material, centre);
        m.TriFrom(bottom[size_t(i)], top[size_t(i + 1)], top[size_t(i)], material, centre);
        // The caps are fans from the axis vertex at their height, turned to face down and up.
        m.Tri(axisBottom, bottom[size_t(i)], bottom[size_t(i + 1)], material, {0, -1, 0});
        m.Tri(axisTop, top[size_t(i)], top[size_t(i + 1)], material, {0, 1, 0});
    }
    // The two cut faces toward the axis.
    const Vec3 out0 = Vec3{std::sin(a0), 0, -std::cos(a0)};
    const Vec3 out1 = Vec3{-std::sin(a1), 0, std::cos(a1)};
    m.Tri(axisBottom, bottom[0], top[0], material, out0);
    m.Tri(axisBottom, top[0], axisTop, material, out0);
    m.Tri(axisBottom, bottom[size_t(kSteps)], top[size_t(kSteps)], material, out1);
    m.Tri(axisBottom, top[size_t(kSteps)], axisTop, material, out1);
}

// ---- Metasequoia text --------------------------------------------------------------------------------------

void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed 512-byte buffer; vsnprintf cuts longer output, so one call must stay under
// 512 characters.
void Append(std::string& s, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    s += buffer;
}

// Lines end in CRLF. A fixed scene block comes first, then the material chunk, one Object chunk
// per mesh, each with its vertex and face chunks, and finally Eof. Vertex indices in faces are
// local to each object.
std::string WriteMqo(const Model& model)
{
    std::string s = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    s += "Scene {\r\n\tpos 0.0000 0.0000 1500.0000\r\n\tlookat 0.0000 0.0000 0.0000\r\n\thead -0.5236\r\n"
         "\tpich 0.5236\r\n\tortho 0\r\n\tzoom2 5.0000\r\n\tamb 0.250 0.250 0.250\r\n}\r\n";
    // The chunk's count must match the number of material lines written below it.
    Append(s, "Material %d {\r\n", int(model.materials.size()));
    for (const Material& m : model.materials) {
        Append(s, "\t\"%s\" col(%.3f %.3f %.3f %.3f) dif(%.3f) amb(%.3f) emi(%.3f) spc(0.100) power(5.00)\r\n",
               m.name.c_str(), m.r, m.g, m.b, m.a, m.diffuse, m.ambient, m.emissive);
    }
    s += "}\r\n";
    for (const Mesh& mesh : model.meshes) {
        Append(s, "Object \"%s\" {\r\n", mesh.name.c_str());
        s +=
            "\tdepth 0\r\n\tfolding 0\r\n\tscale 1.000000 1.000000 1.000000\r\n\trotation 0.000000 0.000000 "
            "0.000000\r\n"
            "\ttranslation 0.000000 0.000000 0.000000\r\n\tvisible 15\r\n\tlocking 0\r\n\tshading 1\r\n\tfacet 59.5\r\n"
            "\tcolor 0.898 0.498 0.698\r\n\tcolor_type 0\r\n";
        // The vertex chunk lists every vertex in index order, so the face lines below can refer to
        // them by position.
        Append(s, "\tvertex %d {\r\n", int(mesh.vertices.size()));
        for (const Vec3& v : mesh.vertices) Append(s, "\t\t%.4f %.4f %.4f\r\n", v.x, v.y, v.z);
        s += "\t}\r\n";
        Append(s, "\tface %d {\r\n", int(mesh.faces.size()));
        for (const Face& f : mesh.faces) {
            const Vec3& a = mesh.vertices[size_t(f.v[0])];
            const Vec3& b = mesh.vertices[size_t(f.v[1])];
            const Vec3& c = mesh.vertices[size_t(f.v[2])];
            // Planar texture coordinates: enough for an untextured stand-in.
            auto uv = [](const Vec3& p) { return std::pair<double, double>{0.5 + p.x / 1000.0, 0.5 - p.y / 1000.0}; };
            const auto ua = uv(a), ub = uv(b), uc = uv(c);
            Append(s, "\t\t3 V(%d %d %d) M(%d) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n", f.v[0], f.v[1], f.v[2],
                   f.material, ua.first, ua.second, ub.first, ub.second, uc.first, uc.second);
        }
        s += "\t}\r\n}\r\n";
    }
    // Eof closes the document after every object chunk.
    s += "Eof\r\n";
    return s;
}

// ---- the models of the game --------------------------------------------------------------------------------

Model SingleMesh(const std::string& name, std::vector<Material> materials)
{
    // Starts a model with one empty mesh; callers fill m.meshes[0], and every face uses the
    // materials given here.
    Model m;
    m.materials = std::move(materials);
    m.meshes.push_back(Mesh{name, {}, {}});
    return m;
}

Model RockModel(const std::string& name, double radius, uint32_t seed, Material colour)
{
    Model m = SingleMesh(name, {colour});
    // 6 rings by 8 segments with roughness 0.45 gives a coarse lumpy rock; the seed picks its
    // shape.
    Sphere(m.meshes[0], {0, 0, 0}, radius, 6, 8, 0.45, seed, 0);
    return m;
}

Model WallModel(double w, double h, double d, Material colour, Material trim)
{
    Model m = SingleMesh("wall", {colour, trim});
    Box(m.meshes[0], {0, 0, 0}, {w / 2, h / 2, d / 2}, 0);
    // The trim sits on top: centred at h/2 + 15 with a half height of 15, it spans h/2 to h/2 + 30
    // and overhangs the wall by 10 on every side.
    Box(m.meshes[0], {0, h / 2 + 15, 0}, {w / 2 + 10, 15, d / 2 + 10}, 1);
    return m;
}

Model BookModel(double w, double h, double d, Material cover)
{
    // The pages are material 1. Their box is shifted 8 in x, 6 taller at each end and 10 shallower
    // on each side than the cover's box.
    Model m = SingleMesh("book", {cover, {"pages", 0.95, 0.93, 0.85}});
    Box(m.meshes[0], {0, 0, 0}, {w / 2, h / 2, d / 2}, 0);
    Box(m.meshes[0], {8, 0, 0}, {w / 2 - 4, h / 2 + 6, d / 2 - 10}, 1);
    return m;
}

// A circle of light: thin lit lines over a faint halo, so whatever stands in it stays in sight. Drawn at size 1
// the outer ring is about 130 px across the radius, at the opening size 3 about 390. Mesh 0 is the rings, mesh
// 1 the star: the two the game fades.
Model MagicCircleModel(double r, double g, double b)
{
    // mix moves a channel toward white by k; r 0.3 with k 0.7 gives 0.3 + 0.7 × 0.7 = 0.79.
    auto mix = [](double c, double k) { return c + (1.0 - c) * k; };
    // Lit by themselves; every face has a twin on its back that blends again.
    const Material line{"line", mix(r, 0.7), mix(g, 0.7), mix(b, 0.7), 0.3, 0.0, 0.0, 1.0};
    const Material halo{"halo", r, g, b, 0.07, 0.0, 0.0, 1.0};
    Model m;
    m.materials = {line, halo};
    m.meshes.push_back(Mesh{"ring", {}, {}});
    m.meshes.push_back(Mesh{"star", {}, {}});
    Mesh& rings = m.meshes[0];
    // The wide halo band (material 1) lies under two thin line rings (material 0), at 196 to 201
    // and 167 to 170.
    FlatRing(rings, 176, 222, 64, 0, 1);
    FlatRing(rings, 196, 201, 64, 0, 0);
    FlatRing(rings, 167, 170, 64, 0, 0);
    // Marks between the two rings, long and short in turn.
    for (int i = 0; i < 36; ++i) {
        // Even marks run from radius 174 to 192, odd ones from 177 to 186.
        const double a = 2 * kPi * i / 36, inner = i % 2 ? 177 : 174, outer = i % 2 ? 186 : 192;
        FlatStroke(rings, inner * std::cos(a), inner * std::sin(a), outer * std::cos(a), outer * std::sin(a), 3, 0, 0);
    }
    Mesh& star = m.meshes[1];
    FlatRing(star, 30, 50, 32, 0, 1);
    FlatRing(star, 39, 42, 32, 0, 0);
    // A five-pointed star of lines, point to point, clear of the rings so no three lines cross.
    for (int i = 0; i < 5; ++i) {
        // a1 skips ahead two points of five, so the five strokes trace a pentagram. Its points lie
        // at radius 158, inside the innermost ring line at 167.
        const double a0 = kPi / 2 + 2 * kPi * i / 5, a1 = a0 + 4 * kPi / 5;
        FlatStroke(star, 158 * std::cos(a0), 158 * std::sin(a0), 158 * std::cos(a1), 158 * std::sin(a1), 3, 0, 0);
    }
    return m;
}

Model SphereModel(Material colour, double radius)
{
    Model m = SingleMesh("sphere", {colour});
    // Roughness 0 with seed 0 leaves the sphere smooth.
    Sphere(m.meshes[0], {0, 0, 0}, radius, 10, 16, 0.0, 0, 0);
    return m;
}

// The meteor drum: row 0 top, 1 middle, 2 low; four wedges a row. Broken twins are chipped and darker. Sized to
// the game's drum: drawn at scale 1 (2.5 px a unit) the rows are 160 px apart and 170 px out from the axis.
Model MeteorPiece(int row, int wedge, bool broken)
{
    // Both stone colours use the Material defaults for alpha, diffuse, ambient and emissive.
    const Material stone = broken ? Material{"burnt", 0.30, 0.22, 0.18} : Material{"stone", 0.55, 0.42, 0.30};
    Model m = SingleMesh("piece", {stone});
    // Each row is 64 high: row 0 spans y 32 to 96, row 1 -32 to 32 and row 2 -96 to -32.
    const double y0 = 96 - 64 * (row + 1), y1 = y0 + 64;
    // Each wedge is a quarter turn; wedge 1 spans π/2 to π.
    const double a0 = wedge * kPi / 2, a1 = a0 + kPi / 2;
    // Each of the 12 pieces gets its own seed, (row × 4 + wedge + 1) × 7919; the +1 keeps piece 0
    // off seed 0. A broken piece shares its twin's seed, so only the chipping differs.
    DrumWedge(m.meshes[0], a0, a1, y0, y1, 68, uint32_t(row * 4 + wedge + 1) * 7919u, broken ? 0.25 : 0.0, 0);
    return m;
}

// `build` runs only when the job runs, not when it is queued; the job writes the MQO text into
// `out` and always reports true.
void AddMqo(std::vector<AssetJob>& jobs, const std::string& path, std::function<Model()> build)
{
    jobs.push_back({path, "model", [build](Bytes& out, std::string&) {
                        const std::string text = WriteMqo(build());
                        out.assign(text.begin(), text.end());
                        return true;
                    }});
}

// ---- X files -------------------------------------------------------------------------------------------------

struct XShape {
    // The fields are read only by WriteShieldX; the two texture names go straight into its two
    // materials.
    const char* name;
    int sides; // outline corners, 0 for the kite
    // The radius is read only when sides is not 0; the kite outline is fixed.
    double radius;
    const char* faceTexture;
    const char* sideTexture;
};

std::string Num(double v)
{
    char b[32];
    // Values under 5e-7 print as 0.000000, so rounding leftovers such as cos(π/2) are not written
    // as -0.000000.
    std::snprintf(b, sizeof b, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    return b;
}

std::string Matrix(double ty)
{
    // An identity matrix written row by row, with ty in the y slot of the fourth, translation row.
    return "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,"
           "0.000000,0.000000," +
           Num(ty) + ",0.000000,1.000000;;";
}

// A flat plate (about 30 units across, 4 thick) with two bones, lower and upper half, and two animation
// sets: 0 at rest, 1 a slow sway of the upper bone.
std::string WriteShieldX(const XShape& shape)
{
    std::vector<std::pair<double, double>> outline;
    if (shape.sides == 0) {
        outline = {{0, 15}, {10, 4}, {0, -15}, {-10, 4}};
    } else {
        for (int i = 0; i < shape.sides; ++i) {
            // The first corner lies at the top, (0, radius); later corners follow at equal angle
            // steps.
            const double a = kPi / 2 + 2 * kPi * i / shape.sides;
            outline.push_back({shape.radius * std::cos(a), shape.radius * std::sin(a)});
        }
    }
    // Clockwise seen from the front (-z): the outline above runs clockwise in x right, y up.
    const int n = int(outline.size());
    struct V {
        Vec3 p, normal;
        double u, v;
    };
    std::vector<V> verts;
    std::vector<std::array<int, 3>> tris;
    std::vector<int> triMaterial;
    // 30 units across map to one texture span, centred on the origin, with v flipped so +y runs
    // up.
    auto uv = [&](double x, double y) { return std::pair<double, double>{0.5 + x / 30.0, 0.5 - y / 30.0}; };
    // Front (z -2, facing the camera) and back (z +2) as fans.
    for (int side = 0; side < 2; ++side) {
        const double z = side == 0 ? -2.0 : 2.0;
        const Vec3 normal{0, 0, side == 0 ? -1.0 : 1.0};
        const int base = int(verts.size());
        for (auto [x, y] : outline) {
            const auto [u, v] = uv(x, y);
            verts.push_back({{x, y, z}, normal, u, v});
        }
        // A fan from the first vertex gives n - 2 triangles; the back reverses each triangle's
        // order so it faces the other way.
        for (int i = 1; i + 1 < n; ++i) {
            if (side == 0)
                tris.push_back({base, base + i, base + i + 1});
            else
                tris.push_back({base, base + i + 1, base + i});
            triMaterial.push_back(0);
        }
    }
    // The rim.
    for (int i = 0; i < n; ++i) {
        const auto [x0, y0] = outline[size_t(i)];
        const auto [x1, y1] = outline[size_t((i + 1) % n)];
        // (dy, -dx) is perpendicular to the edge and lies in the plate's plane.
        const Vec3 normal = Normalise(Vec3{y1 - y0, -(x1 - x0), 0});
        // Each rim quad has four vertices of its own, so its flat normal is not shared with the
        // front and back faces.
        const int base = int(verts.size());
        // u runs along the edge and v from front (z -2) to back (z +2).
        verts.push_back({{x0, y0, -2}, normal, 0, 0});
        verts.push_back({{x1, y1, -2}, normal, 1, 0});
        verts.push_back({{x1, y1, 2}, normal, 1, 1});
        verts.push_back({{x0, y0, 2}, normal, 0, 1});
        // Outward is `normal`: keep cross(b - a, c - a) along it.
        std::array<int, 3> t0{base, base + 1, base + 2}, t1{base, base + 2, base + 3};
        auto facing = [&](std::array<int, 3>& t) {
            const Vec3 c =
                Cross(verts[size_t(t[1])].p - verts[size_t(t[0])].p, verts[size_t(t[2])].p - verts[size_t(t[0])].p);
            if (Dot(c, normal) < 0) std::swap(t[1], t[2]);
        };
        facing(t0);
        facing(t1);
        tris.push_back(t0);
        tris.push_back(t1);
        triMaterial.push_back(1);
        triMaterial.push_back(1);
    }

    std::string s = "xof 0303txt 0032\r\n\r\n";
    // BoneLower sits at the origin inside Root, and BoneUpper sits inside BoneLower, raised 4
    // units in y.
    s += "Frame Root {\r\n FrameTransformMatrix {\r\n  " + Matrix(0) + "\r\n }\r\n";
    s += " Frame BoneLower {\r\n  FrameTransformMatrix {\r\n   " + Matrix(0) + "\r\n  }\r\n";
    // The closing braces end BoneUpper's matrix, BoneUpper and BoneLower, so the mesh that follows
    // is a child of Root.
    s += "  Frame BoneUpper {\r\n   FrameTransformMatrix {\r\n    " + Matrix(4) + "\r\n   }\r\n  }\r\n }\r\n";
    s += std::string(" Mesh ") + shape.name + "Mesh {\r\n";
    // Vertex lines are separated by commas and the last ends in a semicolon; every list below
    // follows the same rule.
    s += "  " + std::to_string(verts.size()) + ";\r\n";
    for (size_t i = 0; i < verts.size(); ++i)
        s += "  " + Num(verts[i].p.x) + ";" + Num(verts[i].p.y) + ";" + Num(verts[i].p.z) + ";" +
             (i + 1 < verts.size() ? "," : ";") + "\r\n";
    // The same face list is written twice, once for the mesh and once for MeshNormals. Normals are
    // per vertex, so the same indices address them.
    auto faceList = [&]() {
        std::string f = "  " + std::to_string(tris.size()) + ";\r\n";
        for (size_t i = 0; i < tris.size(); ++i)
            f += "  3;" + std::to_string(tris[i][0]) + "," + std::to_string(tris[i][1]) + "," +
                 std::to_string(tris[i][2]) + ";" + (i + 1 < tris.size() ? "," : ";") + "\r\n";
        return f;
    };
    s += faceList();
    s += "  MeshNormals {\r\n  " + std::to_string(verts.size()) + ";\r\n";
    for (size_t i = 0; i < verts.size(); ++i)
        s += "  " + Num(verts[i].normal.x) + ";" + Num(verts[i].normal.y) + ";" + Num(verts[i].normal.z) + ";" +
             (i + 1 < verts.size() ? "," : ";") + "\r\n";
    s += faceList() + "  }\r\n";
    s += "  MeshTextureCoords {\r\n  " + std::to_string(verts.size()) + ";\r\n";
    for (size_t i = 0; i < verts.size(); ++i)
        s += "  " + Num(verts[i].u) + ";" + Num(verts[i].v) + ";" + (i + 1 < verts.size() ? "," : ";") + "\r\n";
    s += "  }\r\n";
    // Two materials, then one material index for each triangle, in the order of tris.
    s += "  MeshMaterialList {\r\n  2;\r\n  " + std::to_string(tris.size()) + ";\r\n  ";
    for (size_t i = 0; i < triMaterial.size(); ++i)
        s += std::to_string(triMaterial[i]) + (i + 1 < triMaterial.size() ? "," : ";");
    s += "\r\n";
    for (int m = 0; m < 2; ++m) {
        // Each material gives its face colour, power, specular and emissive values, then the
        // texture named by the shape.
        s += std::string("  Material ") + (m == 0 ? "Face" : "Rim") +
             " {\r\n   0.800000;0.900000;1.000000;1.000000;;\r\n"
             "   10.000000;\r\n   0.300000;0.300000;0.300000;;\r\n   0.100000;0.100000;0.200000;;\r\n";
        s += std::string("   TextureFilename {\r\n    \"") + (m == 0 ? shape.faceTexture : shape.sideTexture) +
             "\";\r\n   }\r\n  }\r\n";
    }
    s += "  }\r\n";
    // Skin: below y 4 the lower bone, above it the upper bone, the band between shared.
    std::vector<int> lower, upper;
    std::vector<double> lowerW, upperW;
    for (size_t i = 0; i < verts.size(); ++i) {
        const double y = verts[i].p.y;
        // up rises from 0 at y -2 to 1 at y 6. At y 4 it is 0.75, so the vertex gets 0.25 on
        // BoneLower and 0.75 on BoneUpper; the two weights always sum to 1.
        const double up = std::clamp((y + 2.0) / 8.0, 0.0, 1.0);
        if (up < 1.0) {
            lower.push_back(int(i));
            lowerW.push_back(1.0 - up);
        }
        if (up > 0.0) {
            upper.push_back(int(i));
            upperW.push_back(up);
        }
    }
    // The header gives at most 2 weights per vertex, 6 per face (three vertices times two) and 2
    // bones.
    s += "  XSkinMeshHeader {\r\n   2;\r\n   6;\r\n   2;\r\n  }\r\n";
    auto weights = [&](const char* bone, const std::vector<int>& idx, const std::vector<double>& w, double offsetY) {
        std::string t =
            std::string("  SkinWeights {\r\n   \"") + bone + "\";\r\n   " + std::to_string(idx.size()) + ";\r\n   ";
        for (size_t i = 0; i < idx.size(); ++i) t += std::to_string(idx[i]) + (i + 1 < idx.size() ? "," : ";");
        t += "\r\n   ";
        for (size_t i = 0; i < w.size(); ++i) t += Num(w[i]) + (i + 1 < w.size() ? "," : ";");
        t += "\r\n   " + Matrix(offsetY) + "\r\n  }\r\n";
        return t;
    };
    s += weights("BoneLower", lower, lowerW, 0);
    // The -4 offset cancels BoneUpper's +4 position, so at rest the skinned vertices stay where
    // they were written.
    s += weights("BoneUpper", upper, upperW, -4);
    s += " }\r\n}\r\n";
    // Set 0 holds still; set 1 (the one the game attaches) sways the upper bone and back.
    s += "AnimTicksPerSecond {\r\n 60;\r\n}\r\n";
    // Key type 0 holds rotation quaternions (w first) and type 2 holds positions. Both hold the
    // rest pose from tick 0 to tick 60, one second at 60 ticks a second.
    s += "AnimationSet Rest {\r\n Animation {\r\n  {BoneUpper}\r\n  AnimationKey {\r\n   0;\r\n   2;\r\n"
         "   0;4;1.000000,0.000000,0.000000,0.000000;;,\r\n   60;4;1.000000,0.000000,0.000000,0.000000;;;\r\n  }\r\n"
         "  AnimationKey {\r\n   2;\r\n   2;\r\n   0;3;0.000000,4.000000,0.000000;;,\r\n"
         "   60;3;0.000000,4.000000,0.000000;;;\r\n  }\r\n }\r\n}\r\n";
    // The quaternion (c, 0, 0, h) turns 2 × 0.25 = 0.5 radians about z; the sway peaks at tick 30
    // and returns to rest by tick 60.
    const double h = std::sin(0.25), c = std::cos(0.25);
    s += "AnimationSet Sway {\r\n Animation {\r\n  {BoneUpper}\r\n  AnimationKey {\r\n   0;\r\n   3;\r\n"
         "   0;4;1.000000,0.000000,0.000000,0.000000;;,\r\n   30;4;" +
         Num(c) + ",0.000000,0.000000," + Num(h) +
         ";;,\r\n"
         "   60;4;1.000000,0.000000,0.000000,0.000000;;;\r\n  }\r\n  AnimationKey {\r\n   2;\r\n   2;\r\n"
         "   0;3;0.000000,4.000000,0.000000;;,\r\n   60;3;0.000000,4.000000,0.000000;;;\r\n  }\r\n }\r\n}\r\n";
    return s;
}

} // namespace

// Queues one job per model file. Shared materials are captured by copy, and each model is built
// only when its job runs.
void AddModelJobs(std::vector<AssetJob>& jobs)
{
    const Material wood{"wood", 0.55, 0.35, 0.18}, gold{"gold", 0.95, 0.80, 0.25}, grey{"stone", 0.55, 0.55, 0.58};
    AddMqo(jobs, "RES\\gra\\obj\\chest.mqo", [=] {
        Model m = SingleMesh("chest", {wood, gold});
        // The lid box is 5 wider on every side than the body and rests on its top at y 60.
        Box(m.meshes[0], {0, -40, 0}, {200, 100, 140}, 0);
        Box(m.meshes[0], {0, 90, 0}, {205, 30, 145}, 1);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\crystalCore.mqo", [] {
        Model m = SingleMesh("core", {{"crystal", 0.3, 0.9, 1.0}});
        // Two six-sided cones meet base to base at y 0, the first pointing up to y 200 and the
        // second down to y -200.
        Cylinder(m.meshes[0], {0, 100, 0}, 120, 0, 200, 6, 0);
        Cylinder(m.meshes[0], {0, -100, 0}, 0, 120, 200, 6, 0);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\wall01.mqo", [=] { return WallModel(400, 300, 60, grey, wood); });
    AddMqo(jobs, "RES\\gra\\obj\\wall02.mqo", [] {
        return WallModel(360, 320, 60, {"brick", 0.6, 0.4, 0.35}, {"trim", 0.3, 0.3, 0.3});
    });
    AddMqo(jobs, "RES\\gra\\obj\\wall03.mqo", [] {
        return WallModel(420, 260, 70, {"moss", 0.35, 0.5, 0.35}, {"trim", 0.3, 0.3, 0.3});
    });
    AddMqo(jobs, "RES\\gra\\obj\\ROCK01.mqo", [=] { return RockModel("rock", 180, 101, grey); });
    AddMqo(jobs, "RES\\gra\\obj\\ROCK03.mqo", [] { return RockModel("rock", 150, 303, {"rock", 0.5, 0.45, 0.4}); });
    AddMqo(jobs, "RES\\gra\\obj\\ROCK03_2.mqo", [] {
        return RockModel("rock", 140, 3032, {"rock", 0.45, 0.42, 0.45});
    });
    AddMqo(jobs, "RES\\gra\\obj\\Yomogiu.mqo", [] {
        Model m = SingleMesh("plant", {{"stem", 0.3, 0.6, 0.25}, {"leaf", 0.5, 0.8, 0.3}});
        // The stem spans y -200 to 200, and the leaf cone above it spans 180 to 340.
        Cylinder(m.meshes[0], {0, 0, 0}, 50, 35, 400, 10, 0);
        Cylinder(m.meshes[0], {0, 260, 0}, 140, 0, 160, 10, 1);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\wall_single.mqo", [=] {
        Model m = SingleMesh("wall", {grey});
        Box(m.meshes[0], {0, 0, 0}, {150, 150, 25}, 0);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\poll.mqo", [=] {
        Model m = SingleMesh("pillar", {grey, wood});
        Cylinder(m.meshes[0], {0, 0, 0}, 60, 60, 600, 12, 0);
        Box(m.meshes[0], {0, 310, 0}, {80, 15, 80}, 1);
        Box(m.meshes[0], {0, -310, 0}, {80, 15, 80}, 1);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\poll_shard.mqo", [=] {
        Model m = SingleMesh("shard", {grey});
        Cylinder(m.meshes[0], {0, 0, 0}, 60, 45, 150, 12, 0);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\GlassShard.mqo", [] {
        Model m = SingleMesh("glass", {{"glass", 0.75, 0.9, 1.0}});
        // Three sides give a triangular pyramid.
        Cylinder(m.meshes[0], {0, 0, 0}, 90, 0, 200, 3, 0);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\swordPLUS.mqo", [] {
        Model m = SingleMesh("sword", {{"blade", 0.85, 0.9, 1.0}, {"hilt", 0.6, 0.4, 0.1}});
        Box(m.meshes[0], {0, 220, 0}, {22, 260, 6}, 0);
        // The four-sided tip spans y 480 to 520, just above the blade, which spans -40 to 480.
        Cylinder(m.meshes[0], {0, 500, 0}, 22, 0, 40, 4, 0);
        Box(m.meshes[0], {0, -45, 0}, {80, 10, 12}, 1);
        Box(m.meshes[0], {0, -110, 0}, {12, 55, 12}, 1);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\MAGICwand.mqo", [=] {
        Model m = SingleMesh("wand", {wood, {"gem", 0.6, 0.3, 1.0}});
        Cylinder(m.meshes[0], {0, 0, 0}, 12, 12, 500, 8, 0);
        // The gem sits at y 280, above the rod, which spans -250 to 250.
        Sphere(m.meshes[0], {0, 280, 0}, 45, 6, 10, 0.0, 0, 1);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\Scroll.mqo", [=] {
        Model m = SingleMesh("scroll", {{"paper", 0.95, 0.9, 0.75}, wood});
        Box(m.meshes[0], {0, 0, 0}, {160, 110, 4}, 0);
        Cylinder(m.meshes[0], {0, 115, 0}, 18, 18, 360, 8, 1);
        return m;
    });
    AddMqo(jobs, "RES\\gra\\obj\\BIGhon.mqo", [] { return BookModel(320, 420, 90, {"cover", 0.5, 0.15, 0.15}); });
    AddMqo(jobs, "RES\\gra\\obj\\SMALLhon.mqo", [] { return BookModel(200, 260, 50, {"cover", 0.15, 0.25, 0.5}); });
    AddMqo(jobs, "RES\\gra\\obj\\MAHOUjin.mqo", [] { return MagicCircleModel(1.0, 0.45, 0.2); });
    AddMqo(jobs, "RES\\gra\\obj\\MAHOUjin_blue.mqo", [] { return MagicCircleModel(0.3, 0.6, 1.0); });
    AddMqo(jobs, "RES\\gra\\obj\\greenSphere01.mqo", [] { return SphereModel({"green", 0.3, 1.0, 0.4}, 200); });
    AddMqo(jobs, "RES\\gra\\obj\\greenSphere02.mqo", [] { return SphereModel({"green", 0.5, 1.0, 0.6}, 240); });
    AddMqo(jobs, "RES\\gra\\obj\\greenSphere03.mqo", [] { return SphereModel({"green", 0.2, 0.8, 0.3}, 160); });
    AddMqo(jobs, "RES\\gra\\obj\\greenSphere031.mqo", [] { return SphereModel({"green", 0.2, 0.7, 0.5}, 160); });
    // inside the drum: drawn at scale 0.7, a rock about 200 px across
    AddMqo(jobs, "PA090\\meteor.mqo", [] { return RockModel("meteor", 60, 9001, {"stone", 0.55, 0.42, 0.30}); });
    // File names by drum slot: 2/3, 5/6 and 10/11 swap against the numbers, as the game lists them.
    static const char* const kPieces[12] = {"TOP01", "TOP02", "TOP04", "TOP03", "MID01", "MID03",
                                            "MID02", "MID04", "LOW01", "LOW02", "LOW04", "LOW03"};
    // 24 jobs, 12 whole and 12 broken; slot / 4 picks the row and slot % 4 the wedge.
    for (int broken = 0; broken < 2; ++broken) {
        for (int slot = 0; slot < 12; ++slot) {
            const std::string path = std::string("PA090\\met") + kPieces[slot] + (broken ? "_ded" : "") + ".mqo";
            AddMqo(jobs, path, [slot, broken] { return MeteorPiece(slot / 4, slot % 4, broken != 0); });
        }
    }
    AddMqo(jobs, "PA090\\HAHENmeteor.mqo", [] { return RockModel("fragment", 50, 4242, {"stone", 0.5, 0.38, 0.28}); });

    // The seb shield uses sides 0, the kite outline, so its radius is not read.
    static const XShape kShields[] = {
        {"seb", 0, 0, "BLUE.bmp", "BLUE_lined.bmp"},  {"procs", 6, 15, "BLUE_TEX.bmp", "BLUE_lined.bmp"},
        {"HolyC", 8, 15, "EYE.bmp", "BLUE.bmp"},      {"CrimsonNote", 4, 16, "BLUE_lined.bmp", "BLUE.bmp"},
        {"venti", 3, 17, "BLUE_TEX.bmp", "BLUE.bmp"},
    };
    for (const XShape& shape : kShields) {
        // The path has no extension, and each job keeps its own copy of the shape.
        jobs.push_back({std::string("RES\\TD\\") + shape.name, "model", [shape](Bytes& out, std::string&) {
                            const std::string text = WriteShieldX(shape);
                            out.assign(text.begin(), text.end());
                            return true;
                        }});
    }
    // The vertex shader transforms each position by mViewProj only, and shades it by the normal's
    // dot with -lhtDir, kept at 0.3 or above.
    jobs.push_back(
        {"RES\\TD\\SkinnedMesh.fx", "data", [](Bytes& out, std::string&) {
             const std::string text =
                 "// Skinned mesh effect of the shield renderer (stand-in).\r\n"
                 "float4x4 mViewProj;\r\n"
                 "float3 lhtDir = {0.0f, 0.0f, -1.0f};\r\n"
                 "float4x3 mWorldMatrixArray[26];\r\n"
                 "int CurNumBones = 2;\r\n"
                 "texture tex;\r\n"
                 "sampler s0 = sampler_state { Texture = <tex>; MinFilter = Linear; MagFilter = Linear; };\r\n"
                 "struct VS_OUTPUT { float4 Pos : POSITION; float4 Diffuse : COLOR; float2 Tex0 : TEXCOORD0; };\r\n"
                 "VS_OUTPUT VShade(float4 Pos : POSITION, float3 Normal : NORMAL, float2 Tex0 : TEXCOORD0)\r\n"
                 "{\r\n"
                 "    VS_OUTPUT o;\r\n"
                 "    o.Pos = mul(Pos, mViewProj);\r\n"
                 "    o.Diffuse = max(0.3f, dot(Normal, -lhtDir));\r\n"
                 "    o.Tex0 = Tex0;\r\n"
                 "    return o;\r\n"
                 "}\r\n"
                 "technique t0 { pass p0 { VertexShader = compile vs_2_0 VShade(); } }\r\n";
             out.assign(text.begin(), text.end());
             return true;
         }});
}

} // namespace datagen
