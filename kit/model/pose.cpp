// Transform maths, the frame hierarchy at an animation time, and skinning on the CPU.
#include "kit/model/model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

namespace kit::model {

// Product a*b of row-major matrices applied to column vectors, so the result applies b first and
// then a. PoseNodes relies on this to place a node's local transform inside its parent's.
Mat4 Multiply(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Uses only the top three rows, with column 3 as the translation. The bottom row is not read, so
// there is no perspective divide.
Vec3 TransformPoint(const Mat4& m, const Vec3& p)
{
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// Same as TransformPoint, but without the translation column.
Vec3 TransformDirection(const Mat4& m, const Vec3& d)
{
    return {m.m[0][0] * d.x + m.m[0][1] * d.y + m.m[0][2] * d.z, m.m[1][0] * d.x + m.m[1][1] * d.y + m.m[1][2] * d.z,
            m.m[2][0] * d.x + m.m[2][1] * d.y + m.m[2][2] * d.z};
}

// Takes angles in radians and scales the rotation's columns. Scale is therefore applied first,
// then rotation about x, y and z in that order, and position goes into column 3.
Mat4 PlacementMatrix(const Vec3& scale, const Vec3& rotation, const Vec3& position)
{
    double cx = std::cos(rotation.x), sx = std::sin(rotation.x);
    double cy = std::cos(rotation.y), sy = std::sin(rotation.y);
    double cz = std::cos(rotation.z), sz = std::sin(rotation.z);
    // Rz * Ry * Rx written out.
    double r[3][3] = {
        {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
        {-sy, cy * sx, cy * cx},
    };
    Mat4 m;
    const double s[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j] * s[j];
    m.m[0][3] = position.x;
    m.m[1][3] = position.y;
    m.m[2][3] = position.z;
    return m;
}

namespace {

// Fills only the rotation part; the result is a pure rotation only when q has unit length.
Mat4 QuatMatrix(const Quat& q)
{
    Mat4 m;
    double w = q.w, x = q.x, y = q.y, z = q.z;
    m.m[0][0] = 1 - 2 * (y * y + z * z);
    m.m[0][1] = 2 * (x * y - z * w);
    m.m[0][2] = 2 * (x * z + y * w);
    m.m[1][0] = 2 * (x * y + z * w);
    m.m[1][1] = 1 - 2 * (x * x + z * z);
    m.m[1][2] = 2 * (y * z - x * w);
    m.m[2][0] = 2 * (x * z - y * w);
    m.m[2][1] = 2 * (y * z + x * w);
    m.m[2][2] = 1 - 2 * (x * x + y * y);
    return m;
}

Quat Slerp(Quat a, Quat b, double t)
{
    double dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q give the same rotation, so flipping b keeps the interpolation on the shorter arc.
    if (dot < 0) { // the short way round
        b = {-b.w, -b.x, -b.y, -b.z};
        dot = -dot;
    }
    double ka = 1 - t, kb = t;
    // For nearly equal rotations, sin(angle) is close to zero, so the plain linear weights are
    // kept there and the result is normalised below.
    if (dot < 0.9995) {
        double angle = std::acos(std::min(1.0, dot));
        double s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    Quat r{ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
    double len = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
    if (len > 0) r = {r.w / len, r.x / len, r.y / len, r.z / len};
    return r;
}

// Index of the key at or before `time` and the share of the next one; keys are in time order.
template <class Key>
size_t FindKey(const std::vector<Key>& keys, double time, double* share)
{
    *share = 0;
    // With a single key, at or before the first key, or with a NaN time, index 0 is returned with
    // no share. At or after the last key, the last index is returned with no share.
    if (keys.size() < 2 || !(time > keys.front().time)) return 0;
    if (time >= keys.back().time) return keys.size() - 1;
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](double t, const Key& k) { return t < k.time; });
    // upper_bound finds the first key after time, so the key before it is at or before time. Keys
    // at 0, 10 and 20 with time 15 give i = 1 and a share of 0.5.
    size_t i = size_t(next - keys.begin()) - 1;
    double span = keys[i + 1].time - keys[i].time;
    *share = span > 0 ? (time - keys[i].time) / span : 0;
    return i;
}

Vec3 SampleVec(const std::vector<VecKey>& keys, double time, Vec3 fallback)
{
    if (keys.empty()) return fallback;
    double s;
    size_t i = FindKey(keys, time, &s);
    // A share of 0 also covers the last key, where i + 1 would be past the end.
    if (s <= 0) return keys[i].value;
    const Vec3& a = keys[i].value;
    const Vec3& b = keys[i + 1].value;
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
}

// Rebuilds the node's matrix as rotation times scale, plus translation. Each part comes from the
// channel's keys when it has some, and from the bind matrix otherwise.
Mat4 ChannelMatrix(const Channel& ch, double time, const Mat4& bind)
{
    // A channel without one kind of key keeps that part of the bind pose.
    Vec3 t{bind.m[0][3], bind.m[1][3], bind.m[2][3]};
    t = SampleVec(ch.position, time, t);
    Vec3 s{1, 1, 1};
    Mat4 r = bind;
    if (ch.scaling.empty()) {
        // The scale held in the bind matrix is the length of each of its first three columns.
        s.x = std::sqrt(bind.m[0][0] * bind.m[0][0] + bind.m[1][0] * bind.m[1][0] + bind.m[2][0] * bind.m[2][0]);
        s.y = std::sqrt(bind.m[0][1] * bind.m[0][1] + bind.m[1][1] * bind.m[1][1] + bind.m[2][1] * bind.m[2][1]);
        s.z = std::sqrt(bind.m[0][2] * bind.m[0][2] + bind.m[1][2] * bind.m[1][2] + bind.m[2][2] * bind.m[2][2]);
    } else {
        s = SampleVec(ch.scaling, time, s);
    }
    if (!ch.rotation.empty()) {
        double share;
        size_t i = FindKey(ch.rotation, time, &share);
        // Same rule as SampleVec: a share of 0 means the key at i alone, which also keeps i + 1 in
        // range.
        Quat q = share > 0 ? Slerp(ch.rotation[i].value, ch.rotation[i + 1].value, share) : ch.rotation[i].value;
        r = QuatMatrix(q);
    } else {
        // Without rotation keys, each bind column is divided by the scale, and a zero scale gives
        // a zero column. Example with no scaling keys: columns of length 2 give s = 2, the columns
        // are halved, and multiplying back by s restores the bind matrix.
        const double inv[3] = {s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = bind.m[i][j] * inv[j];
    }
    Mat4 m;
    const double sc[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r.m[i][j] * sc[j];
    m.m[0][3] = t.x;
    m.m[1][3] = t.y;
    m.m[2][3] = t.z;
    return m;
}

} // namespace

// nodeGlobal and boneMatrix must already be sized by PrepareModel. Each node starts from its local
// matrix, and animated nodes are replaced by their channel at time. Globals are then built in
// array order, which is correct only when every parent comes before its children. An animation
// index out of range gives the bind pose.
void PoseNodes(Model& model, int animation, double time)
{
    const ModelData& d = model.data;
    size_t n = d.nodes.size();
    for (size_t i = 0; i < n; ++i) model.nodeGlobal[i] = d.nodes[i].local;
    if (animation >= 0 && size_t(animation) < d.animations.size()) {
        for (const Channel& ch : d.animations[size_t(animation)].channels)
            model.nodeGlobal[size_t(ch.node)] = ChannelMatrix(ch, time, d.nodes[size_t(ch.node)].local);
    }
    for (size_t i = 0; i < n; ++i) {
        int parent = d.nodes[i].parent;
        if (parent >= 0) model.nodeGlobal[i] = Multiply(model.nodeGlobal[size_t(parent)], model.nodeGlobal[i]);
    }
    // Each bone matrix applies the bone's offset first, then its node's global matrix.
    for (size_t b = 0; b < d.bones.size(); ++b)
        model.boneMatrix[b] = Multiply(model.nodeGlobal[size_t(d.bones[b].node)], d.bones[b].offset);
}

// Writes the first VertexCount entries of the shared posed buffers, which PrepareModel sized for
// the largest mesh, so their contents belong to whichever mesh was posed last.
void PoseMesh(Model& model, const Mesh& mesh)
{
    size_t count = mesh.VertexCount();
    const float* pos = mesh.position.data();
    const float* nor = mesh.normal.data();
    float* outP = model.posed.data();
    float* outN = model.posedNormal.data();
    const Mat4* node = mesh.node >= 0 ? &model.nodeGlobal[size_t(mesh.node)] : nullptr;
    for (size_t v = 0; v < count; ++v) {
        Vec3 p{pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]};
        Vec3 n{nor[3 * v], nor[3 * v + 1], nor[3 * v + 2]};
        Vec3 rp = p, rn = n;
        // Skinned meshes use up to four bone weights per vertex and ignore the mesh's node.
        // Entries with a weight of 0 or less are skipped, and the weighted sums are used as they
        // are, without dividing by total.
        if (!mesh.skin.empty()) {
            const Influence& inf = mesh.skin[v];
            double total = 0;
            Vec3 sp, sn;
            for (int k = 0; k < 4; ++k) {
                double w = inf.weight[size_t(k)];
                if (w <= 0) continue;
                const Mat4& bm = model.boneMatrix[inf.bone[size_t(k)]];
                Vec3 tp = TransformPoint(bm, p);
                Vec3 tn = TransformDirection(bm, n);
                sp = {sp.x + tp.x * w, sp.y + tp.y * w, sp.z + tp.z * w};
                sn = {sn.x + tn.x * w, sn.y + tn.y * w, sn.z + tn.z * w};
                total += w;
            }
            if (total > 0) { // a vertex no bone holds stays where it was modelled
                rp = sp;
                rn = sn;
            }
        } else if (node) {
            // Unskinned meshes attached to a node follow that node; with no node, the vertex is
            // copied unchanged.
            rp = TransformPoint(*node, p);
            rn = TransformDirection(*node, n);
        }
        outP[3 * v] = float(rp.x);
        outP[3 * v + 1] = float(rp.y);
        outP[3 * v + 2] = float(rp.z);
        outN[3 * v] = float(rn.x);
        outN[3 * v + 1] = float(rn.y);
        outN[3 * v + 2] = float(rn.z);
    }
}

namespace {

// The outward sign of every triangle when the mesh is closed: corners welded by position, each edge met
// once in each direction, and every connected piece with a volume clearly away from zero. Empty otherwise:
// both faces of an open sheet can be seen.
std::vector<int8_t> OutwardSides(const Mesh& mesh)
{
    // The mesh is left two-sided when it has no triangles, or fewer indices than three per
    // triangle.
    const size_t count = mesh.VertexCount(), triangles = mesh.triangleMaterial.size();
    if (triangles == 0 || mesh.triangles.size() < 3 * triangles) return {};
    // Corners at exactly the same position share the index of the first vertex found there, so
    // seams split for UVs or normals still join.
    std::vector<uint32_t> weld(count);
    std::map<std::tuple<float, float, float>, uint32_t> seen;
    for (size_t v = 0; v < count; ++v) {
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(mesh.position[3 * v + i])) return {};
        auto key = std::make_tuple(mesh.position[3 * v], mesh.position[3 * v + 1], mesh.position[3 * v + 2]);
        weld[v] = seen.emplace(key, uint32_t(v)).first->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    std::vector<uint32_t> piece(count);
    std::iota(piece.begin(), piece.end(), 0u);
    // Union-find with path halving; joining the ends of each edge puts all corners of a connected
    // piece under one root.
    auto find = [&](uint32_t v) {
        while (piece[v] != v) v = piece[v] = piece[piece[v]];
        return v;
    };
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t c[3];
        for (int i = 0; i < 3; ++i) {
            if (mesh.triangles[3 * t + i] >= count) return {};
            c[i] = weld[mesh.triangles[3 * t + i]];
        }
        // Two welded corners alike in a triangle, or a directed edge used twice, means the surface
        // is not a simple closed one.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) return {};
        for (int i = 0; i < 3; ++i) {
            if (++edges[{c[i], c[(i + 1) % 3]}] > 1) return {};
            piece[find(c[i])] = find(c[(i + 1) % 3]);
        }
    }
    // Every directed edge must have its reverse, so each edge is shared by exactly two triangles
    // that wind in opposite directions along it.
    for (const auto& [edge, n] : edges)
        if (!edges.contains({edge.second, edge.first})) return {};

    // Signed volume (six times) and size of each piece, about its first corner.
    struct Piece {
        bool set = false;
        double ox = 0, oy = 0, oz = 0, volume = 0, size = 0;
    };
    std::map<uint32_t, Piece> pieces;
    auto at = [&](uint32_t v, int i) { return double(mesh.position[3 * v + i]); };
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* c = &mesh.triangles[3 * t];
        Piece& p = pieces[find(weld[c[0]])];
        if (!p.set) p = {true, at(c[0], 0), at(c[0], 1), at(c[0], 2), 0, 0};
        double a[3][3];
        for (int k = 0; k < 3; ++k) {
            a[k][0] = at(c[k], 0) - p.ox;
            a[k][1] = at(c[k], 1) - p.oy;
            a[k][2] = at(c[k], 2) - p.oz;
            p.size = std::max({p.size, std::fabs(a[k][0]), std::fabs(a[k][1]), std::fabs(a[k][2])});
        }
        // Determinant of the three corner offsets. Summed over a closed piece, it gives six times
        // the piece's signed volume, whatever origin is chosen.
        p.volume += a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                    a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    }
    // The volume is compared with the cube of the piece's largest offset, so a flat closed piece
    // is refused; a unit cube measured from a corner gives 6 against 1e-6. The negated test also
    // refuses NaN.
    for (const auto& [root, p] : pieces)
        if (!(std::fabs(p.volume) > 1e-6 * p.size * p.size * p.size)) return {};
    std::vector<int8_t> sides(triangles);
    for (size_t t = 0; t < triangles; ++t)
        sides[t] = pieces[find(weld[mesh.triangles[3 * t]])].volume > 0 ? int8_t(1) : int8_t(-1);
    return sides;
}

} // namespace

// Sizes all scratch buffers once per model so that posing needs no allocation: per-vertex buffers
// fit the largest mesh, and per-node, per-bone and per-material arrays match the data. Must run
// before PoseNodes and PoseMesh, and again whenever model.data changes.
void PrepareModel(Model& model)
{
    const ModelData& d = model.data;
    size_t maxVertices = 0;
    for (const Mesh& m : d.meshes) maxVertices = std::max(maxVertices, m.VertexCount());
    model.nodeGlobal.assign(d.nodes.size(), Mat4{});
    model.boneMatrix.assign(d.bones.size(), Mat4{});
    model.posed.assign(maxVertices * 3, 0.0f);
    model.posedNormal.assign(maxVertices * 3, 0.0f);
    model.view.assign(maxVertices * 3, 0.0);
    model.viewNormal.assign(maxVertices * 3, 0.0f);
    model.outcode.assign(maxVertices, 0);
    model.screen.assign(maxVertices * 2, 0);
    model.meshRate.assign(d.meshes.size(), 1.0);
    model.materialBlend.assign(d.materials.size(), -1);
    model.materialParam.assign(d.materials.size(), 255);
    model.outward.clear();
    model.meshMaterials.clear();
    for (const Mesh& m : d.meshes) {
        model.outward.push_back(OutwardSides(m));
        // Each mesh's list of material indices is sorted and holds no repeats.
        std::vector<uint16_t> used(m.triangleMaterial);
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        model.meshMaterials.push_back(std::move(used));
    }
    model.opaqueTexture.assign(d.materials.size(), 1);
    for (size_t i = 0; i < d.materials.size(); ++i) {
        const Pixels* tex = d.materials[i].texture.get();
        if (!tex) continue;
        // A texture counts as opaque only when the top byte of every texel is 0xFF; a single other
        // value clears the flag and ends the scan.
        for (int y = 0; y < tex->h && model.opaqueTexture[i]; ++y)
            for (int x = 0; x < tex->w; ++x)
                if ((tex->Row(y)[x] >> 24) != 0xFF) {
                    model.opaqueTexture[i] = 0;
                    break;
                }
    }
}

} // namespace kit::model
