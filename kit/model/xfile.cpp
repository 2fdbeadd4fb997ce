// Text X-files, read by the kit itself: frames and their transforms, meshes with normals, texture
// coordinates, material lists (inline or by reference), skin weights, and animation sets with rotation,
// scale, position and matrix keys. Templates and objects the kit does not use are skipped by brace matching.
//
// The file is untrusted (it comes out of an archive): every count is checked against the data left before
// anything is sized by it, every index against what it indexes, nesting is bounded, and any fault fails the
// whole load with the model left empty.
//
// What the kit keeps: one kit mesh per (file mesh, material) pair in material order, each corner of a face
// its own vertex until equal corners are joined again; faces above three corners cut into triangles;
// matrices and rotation keys turned from the file's row-vector sense into the kit's column vectors (a
// matrix transposed, a quaternion conjugated); values otherwise as written (coordinates, texture rows,
// winding).
#include "kit/model/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace kit::model {

namespace {

constexpr int kMaxDepth = 64;
constexpr size_t kMaxCorners = 64;  // corners of one face
constexpr size_t kMaxIndex = 0xFFFF; // nodes, materials and bones are kept in 16 bits

// ---- lexer -----------------------------------------------------------------------------------------------------

class Lexer {
public:
    Lexer(const uint8_t* data, size_t size) : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}

    size_t Remaining() const { return size_t(end_ - p_); }
    bool AtEnd()
    {
        SkipSpace(false);
        return p_ >= end_;
    }
    // The next significant character without taking it (0 at the end).
    char PeekChar(bool separators)
    {
        SkipSpace(separators);
        return p_ < end_ ? *p_ : 0;
    }
    bool Take(char c, bool separators = true)
    {
        if (PeekChar(separators) != c) return false;
        ++p_;
        return true;
    }
    // A name: letters, digits and the punctuation names use; stops at braces, separators and space.
    bool Name(std::string_view& out)
    {
        SkipSpace(true);
        const char* start = p_;
        while (p_ < end_ && IsNameChar(*p_)) ++p_;
        out = std::string_view(start, size_t(p_ - start));
        return !out.empty();
    }
    bool String(std::string& out)
    {
        if (!Take('"')) return false;
        const char* start = p_;
        while (p_ < end_ && *p_ != '"' && *p_ != '\n') ++p_;
        if (p_ >= end_ || *p_ != '"') return false;
        out.assign(start, size_t(p_ - start));
        ++p_;
        return true;
    }
    bool Double(double& out)
    {
        SkipSpace(true);
        auto [next, ec] = std::from_chars(p_, end_, out);
        if (ec != std::errc() || !std::isfinite(out)) return false;
        p_ = next;
        return true;
    }
    bool Float(float& out)
    {
        double d;
        if (!Double(d) || std::fabs(d) > 3.0e38) return false;
        out = float(d);
        return true;
    }
    bool Unsigned(uint32_t& out)
    {
        SkipSpace(true);
        auto [next, ec] = std::from_chars(p_, end_, out);
        if (ec != std::errc()) return false;
        p_ = next;
        return true;
    }
    // A count of items that take at least `minBytes` each: never more than the data left could hold.
    bool Count(uint32_t& out, size_t minBytes)
    {
        return Unsigned(out) && size_t(out) <= Remaining() / std::max<size_t>(minBytes, 1);
    }
    // Skips to just after the brace that closes the current object (the opening one already taken).
    bool SkipObject()
    {
        int depth = 1;
        while (p_ < end_) {
            char c = *p_;
            if (c == '"') {
                ++p_;
                while (p_ < end_ && *p_ != '"' && *p_ != '\n') ++p_;
                if (p_ < end_) ++p_;
                continue;
            }
            if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
                continue;
            }
            ++p_;
            if (c == '{') ++depth;
            else if (c == '}' && --depth == 0) return true;
        }
        return false;
    }

private:
    static bool IsNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == '$' || c == '+' || uint8_t(c) >= 0x80;
    }
    void SkipSpace(bool separators)
    {
        while (p_ < end_) {
            char c = *p_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' ||
                (separators && (c == ',' || c == ';'))) {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    const char* p_;
    const char* end_;
};

// ---- what the file holds, before it becomes kit data ----------------------------------------------------------

struct XMaterial {
    float r = 1, g = 1, b = 1, a = 1;
    float er = 0, eg = 0, eb = 0;
    std::string texture;
    std::string reference; // a name to look up among the file's top-level materials
};

struct XSkin {
    std::string frame;
    std::vector<uint32_t> vertex;
    std::vector<float> weight;
    Mat4 offset;
};

struct XMesh {
    std::vector<float> position;            // xyz
    std::vector<uint32_t> faceStart;         // into faceIndex; faceCount + 1 entries
    std::vector<uint32_t> faceIndex;
    bool hasNormals = false;
    std::vector<float> normal;               // xyz
    std::vector<uint32_t> normalFaceIndex;   // parallel to faceIndex
    std::vector<float> uv;                   // uv per vertex, or empty
    std::vector<uint32_t> faceMaterial;      // one per face, or empty
    std::vector<XMaterial> materials;
    std::vector<XSkin> skins;
    int frame = -1;                          // index into XFile::frames, -1 at the top level
    size_t FaceCount() const { return faceStart.empty() ? 0 : faceStart.size() - 1; }
    size_t VertexCount() const { return position.size() / 3; }
};

struct XFrame {
    std::string name;
    int parent = -1;
    Mat4 local;
    std::vector<int> children;
};

struct XKeys {
    std::vector<QuatKey> rotation;
    std::vector<VecKey> scaling, position;
};

struct XAnimation {
    std::string frame;
    XKeys keys;
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimation> animations;
};

struct XFile {
    std::vector<XFrame> frames;
    std::vector<int> topFrames;
    std::vector<XMesh> meshes;
    std::vector<std::pair<std::string, XMaterial>> topMaterials;
    std::vector<XAnimationSet> sets;
    double ticksPerSecond = 4800.0; // the format's own default when the file names none
};

// ---- parser ------------------------------------------------------------------------------------------------------

class Parser {
public:
    Parser(const uint8_t* data, size_t size, XFile& file) : lex_(data, size), file_(file) {}

    bool File()
    {
        while (!lex_.AtEnd()) {
            std::string_view kind;
            if (!lex_.Name(kind)) return false;
            if (kind == "template") {
                if (!SkipNamedObject()) return false;
            } else if (!Object(kind, -1, 0)) {
                return false;
            }
        }
        return true;
    }

private:
    // After the object's kind: an optional name, then its brace. A reference `{ name }` has no kind.
    bool OpenObject(std::string& name)
    {
        std::string_view n;
        if (lex_.PeekChar(true) != '{' && lex_.Name(n)) name.assign(n);
        if (!lex_.Take('{')) return false;
        // A class id may follow: <...>.
        if (lex_.PeekChar(true) == '<') {
            std::string_view skip;
            lex_.Take('<');
            while (lex_.Name(skip)) {
            }
            if (!lex_.Take('>')) return false;
        }
        return true;
    }

    bool SkipNamedObject()
    {
        std::string name;
        return OpenObject(name) && lex_.SkipObject();
    }

    // One data object at the top level or inside a frame (`frame` is its index, or -1).
    bool Object(std::string_view kind, int frame, int depth)
    {
        if (depth > kMaxDepth) return false;
        if (kind == "Frame") return Frame(frame, depth);
        if (kind == "Mesh") return Mesh(frame);
        if (kind == "AnimationSet" && frame < 0) return AnimationSet();
        if (kind == "Material" && frame < 0) {
            std::string name;
            XMaterial m;
            if (!OpenObject(name) || !MaterialBody(m)) return false;
            file_.topMaterials.emplace_back(name, std::move(m));
            return true;
        }
        if (kind == "AnimTicksPerSecond" && frame < 0) {
            std::string name;
            float ticks = 0;
            if (!OpenObject(name) || !lex_.Float(ticks) || !Close()) return false;
            // A rate of zero or less would make every time the same key; such a file keeps the default.
            if (std::isfinite(ticks) && ticks > 0) file_.ticksPerSecond = ticks;
            return true;
        }
        return SkipNamedObject(); // Header and anything else the kit does not use
    }

    bool Frame(int parent, int depth)
    {
        std::string name;
        if (!OpenObject(name) || file_.frames.size() >= kMaxIndex) return false;
        int self = int(file_.frames.size());
        XFrame f;
        f.name = name;
        f.parent = parent;
        file_.frames.push_back(std::move(f));
        if (parent >= 0) file_.frames[size_t(parent)].children.push_back(self);
        else file_.topFrames.push_back(self);
        for (;;) {
            if (lex_.Take('}')) return true;
            if (lex_.Take('{')) { // a reference to another frame's data: not used
                if (!lex_.SkipObject()) return false;
                continue;
            }
            std::string_view kind;
            if (!lex_.Name(kind)) return false;
            if (kind == "FrameTransformMatrix") {
                std::string ignored;
                if (!OpenObject(ignored) || !Matrix(file_.frames[size_t(self)].local) || !Close()) return false;
            } else if (!Object(kind, self, depth + 1)) {
                return false;
            }
        }
    }

    // Sixteen numbers in the file's row-vector layout (translation in the last row), as a column-vector matrix.
    bool Matrix(Mat4& m)
    {
        for (int i = 0; i < 16; ++i) {
            double v;
            if (!lex_.Double(v)) return false;
            m.m[i % 4][i / 4] = v;
        }
        return true;
    }

    // Ends an object whose fields were read; anything more inside it is skipped.
    bool Close() { return lex_.Take('}') || lex_.SkipObject(); }

    bool Mesh(int frame)
    {
        std::string name;
        if (!OpenObject(name)) return false;
        XMesh mesh;
        mesh.frame = frame;
        uint32_t vertices, faces;
        if (!lex_.Count(vertices, 6)) return false;
        mesh.position.resize(size_t(vertices) * 3);
        for (float& v : mesh.position)
            if (!lex_.Float(v)) return false;
        if (!lex_.Count(faces, 4)) return false;
        mesh.faceStart.reserve(size_t(faces) + 1);
        mesh.faceStart.push_back(0);
        for (uint32_t f = 0; f < faces; ++f) {
            uint32_t corners;
            if (!lex_.Count(corners, 2) || corners > kMaxCorners) return false;
            for (uint32_t c = 0; c < corners; ++c) {
                uint32_t index;
                if (!lex_.Unsigned(index) || index >= vertices) return false;
                mesh.faceIndex.push_back(index);
            }
            mesh.faceStart.push_back(uint32_t(mesh.faceIndex.size()));
        }
        for (;;) {
            if (lex_.Take('}')) break;
            if (lex_.Take('{')) {
                if (!lex_.SkipObject()) return false;
                continue;
            }
            std::string_view kind;
            if (!lex_.Name(kind)) return false;
            bool ok;
            if (kind == "MeshNormals") ok = Normals(mesh);
            else if (kind == "MeshTextureCoords") ok = TextureCoords(mesh);
            else if (kind == "MeshMaterialList") ok = MaterialList(mesh);
            else if (kind == "SkinWeights") ok = SkinWeights(mesh);
            else ok = SkipNamedObject(); // XSkinMeshHeader, vertex colours, duplication indices
            if (!ok) return false;
        }
        file_.meshes.push_back(std::move(mesh));
        return true;
    }

    bool Normals(XMesh& mesh)
    {
        std::string name;
        uint32_t count, faces;
        if (!OpenObject(name) || !lex_.Count(count, 6)) return false;
        mesh.normal.resize(size_t(count) * 3);
        for (float& v : mesh.normal)
            if (!lex_.Float(v)) return false;
        // The normals' faces must match the mesh's faces corner for corner.
        if (!lex_.Count(faces, 4) || faces != mesh.FaceCount()) return false;
        mesh.normalFaceIndex.resize(mesh.faceIndex.size());
        for (uint32_t f = 0; f < faces; ++f) {
            uint32_t corners;
            if (!lex_.Unsigned(corners) || corners != mesh.faceStart[f + 1] - mesh.faceStart[f]) return false;
            for (uint32_t c = 0; c < corners; ++c) {
                uint32_t index;
                if (!lex_.Unsigned(index) || index >= count) return false;
                mesh.normalFaceIndex[mesh.faceStart[f] + c] = index;
            }
        }
        mesh.hasNormals = true;
        return Close();
    }

    bool TextureCoords(XMesh& mesh)
    {
        std::string name;
        uint32_t count;
        if (!OpenObject(name) || !lex_.Count(count, 4) || count != mesh.VertexCount()) return false;
        mesh.uv.resize(size_t(count) * 2);
        for (float& v : mesh.uv)
            if (!lex_.Float(v)) return false;
        return Close();
    }

    bool MaterialList(XMesh& mesh)
    {
        std::string name;
        uint32_t declared, count;
        if (!OpenObject(name) || !lex_.Count(declared, 2) || !lex_.Count(count, 2)) return false;
        // One index per face; a single index stands for every face.
        if (count != mesh.FaceCount() && count != 1) return false;
        std::vector<uint32_t> indices(count);
        for (uint32_t& i : indices)
            if (!lex_.Unsigned(i)) return false;
        mesh.materials.clear();
        for (;;) {
            if (lex_.Take('}')) break;
            if (lex_.Take('{')) { // { name }: a top-level material
                std::string_view ref;
                XMaterial m;
                if (!lex_.Name(ref) || !lex_.Take('}')) return false;
                m.reference.assign(ref);
                mesh.materials.push_back(std::move(m));
            } else {
                std::string_view kind;
                if (!lex_.Name(kind)) return false;
                if (kind == "Material") {
                    std::string ignored;
                    XMaterial m;
                    if (!OpenObject(ignored) || !MaterialBody(m)) return false;
                    mesh.materials.push_back(std::move(m));
                } else if (!SkipNamedObject()) {
                    return false;
                }
            }
            if (mesh.materials.size() > kMaxIndex) return false;
        }
        if (count == 1) mesh.faceMaterial.assign(mesh.FaceCount(), indices[0]);
        else mesh.faceMaterial = std::move(indices);
        for (uint32_t i : mesh.faceMaterial)
            if (i >= mesh.materials.size()) return false;
        return true;
    }

    // After the brace: face colour, power, specular, emissive, then children (texture file name).
    bool MaterialBody(XMaterial& m)
    {
        float power, specular[3];
        if (!lex_.Float(m.r) || !lex_.Float(m.g) || !lex_.Float(m.b) || !lex_.Float(m.a) || !lex_.Float(power) ||
            !lex_.Float(specular[0]) || !lex_.Float(specular[1]) || !lex_.Float(specular[2]) || !lex_.Float(m.er) ||
            !lex_.Float(m.eg) || !lex_.Float(m.eb))
            return false;
        for (;;) {
            if (lex_.Take('}')) return true;
            if (lex_.Take('{')) {
                if (!lex_.SkipObject()) return false;
                continue;
            }
            std::string_view kind;
            if (!lex_.Name(kind)) return false;
            if (kind == "TextureFilename" || kind == "TextureFileName") {
                std::string ignored, texture;
                if (!OpenObject(ignored) || !lex_.String(texture) || !Close()) return false;
                if (m.texture.empty()) m.texture = std::move(texture);
            } else if (!SkipNamedObject()) {
                return false;
            }
        }
    }

    bool SkinWeights(XMesh& mesh)
    {
        std::string name;
        XSkin skin;
        uint32_t count;
        if (!OpenObject(name) || !lex_.String(skin.frame) || !lex_.Count(count, 4)) return false;
        skin.vertex.resize(count);
        skin.weight.resize(count);
        for (uint32_t& v : skin.vertex)
            if (!lex_.Unsigned(v) || v >= mesh.VertexCount()) return false;
        for (float& w : skin.weight)
            if (!lex_.Float(w)) return false;
        if (!Matrix(skin.offset) || !Close()) return false;
        mesh.skins.push_back(std::move(skin));
        return true;
    }

    bool AnimationSet()
    {
        XAnimationSet set;
        if (!OpenObject(set.name)) return false;
        for (;;) {
            if (lex_.Take('}')) break;
            std::string_view kind;
            if (!lex_.Name(kind)) return false;
            if (kind == "Animation") {
                XAnimation a;
                if (!Animation(a)) return false;
                set.animations.push_back(std::move(a));
            } else if (!SkipNamedObject()) {
                return false;
            }
        }
        file_.sets.push_back(std::move(set));
        return true;
    }

    bool Animation(XAnimation& a)
    {
        std::string name;
        if (!OpenObject(name)) return false;
        for (;;) {
            if (lex_.Take('}')) return true;
            if (lex_.Take('{')) { // { FrameName }: the frame the keys move
                std::string_view frame;
                if (!lex_.Name(frame) || !lex_.Take('}')) return false;
                a.frame.assign(frame);
                continue;
            }
            std::string_view kind;
            if (!lex_.Name(kind)) return false;
            if (kind == "AnimationKey") {
                if (!AnimationKey(a.keys)) return false;
            } else if (!SkipNamedObject()) {
                return false;
            }
        }
    }

    // Key type 0 rotation (w, x, y, z), 1 scale, 2 position, 3 and 4 a whole matrix.
    bool AnimationKey(XKeys& keys)
    {
        std::string name;
        uint32_t type, count;
        if (!OpenObject(name) || !lex_.Unsigned(type) || type > 4 || !lex_.Count(count, 6)) return false;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t time, values;
            if (!lex_.Unsigned(time) || !lex_.Unsigned(values)) return false;
            const uint32_t expected = type == 0 ? 4 : (type <= 2 ? 3 : 16);
            if (values != expected) return false;
            if (type == 0) {
                double q[4];
                for (double& v : q)
                    if (!lex_.Double(v)) return false;
                // Written for row vectors: the same turn for column vectors is the conjugate.
                keys.rotation.push_back({double(time), {q[0], -q[1], -q[2], -q[3]}});
            } else if (type <= 2) {
                Vec3 v;
                if (!lex_.Double(v.x) || !lex_.Double(v.y) || !lex_.Double(v.z)) return false;
                (type == 1 ? keys.scaling : keys.position).push_back({double(time), v});
            } else {
                Mat4 m;
                if (!Matrix(m)) return false;
                SplitMatrixKey(double(time), m, keys);
            }
        }
        return Close();
    }

    // A matrix key as position, scale and rotation keys of the same time.
    static void SplitMatrixKey(double time, const Mat4& m, XKeys& keys)
    {
        Vec3 s;
        s.x = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
        s.y = std::sqrt(m.m[0][1] * m.m[0][1] + m.m[1][1] * m.m[1][1] + m.m[2][1] * m.m[2][1]);
        s.z = std::sqrt(m.m[0][2] * m.m[0][2] + m.m[1][2] * m.m[1][2] + m.m[2][2] * m.m[2][2]);
        double r[3][3];
        const double sc[3] = {s.x, s.y, s.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = sc[j] > 0 ? m.m[i][j] / sc[j] : (i == j ? 1 : 0);
        // Rotation matrix to quaternion.
        Quat q;
        double trace = r[0][0] + r[1][1] + r[2][2];
        if (trace > 0) {
            double k = std::sqrt(trace + 1.0) * 2;
            q = {0.25 * k, (r[2][1] - r[1][2]) / k, (r[0][2] - r[2][0]) / k, (r[1][0] - r[0][1]) / k};
        } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
            double k = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2;
            q = {(r[2][1] - r[1][2]) / k, 0.25 * k, (r[0][1] + r[1][0]) / k, (r[0][2] + r[2][0]) / k};
        } else if (r[1][1] > r[2][2]) {
            double k = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2;
            q = {(r[0][2] - r[2][0]) / k, (r[0][1] + r[1][0]) / k, 0.25 * k, (r[1][2] + r[2][1]) / k};
        } else {
            double k = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2;
            q = {(r[1][0] - r[0][1]) / k, (r[0][2] + r[2][0]) / k, (r[1][2] + r[2][1]) / k, 0.25 * k};
        }
        keys.position.push_back({time, {m.m[0][3], m.m[1][3], m.m[2][3]}});
        keys.scaling.push_back({time, s});
        keys.rotation.push_back({time, q});
    }

    Lexer lex_;
    XFile& file_;
};

// ---- into kit data -------------------------------------------------------------------------------------------------

bool Finite(const Mat4& m)
{
    for (auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

float Unit(float x)
{
    return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 1.0f;
}

float Unit0(float x)
{
    return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
}

Material ToMaterial(const XMaterial& x)
{
    Material m;
    m.r = Unit(x.r);
    m.g = Unit(x.g);
    m.b = Unit(x.b);
    m.a = Unit(x.a);
    // X-file materials carry colours, not shares of the light: full diffuse and ambient response.
    m.diffuse = 1.0f;
    m.ambient = 1.0f;
    float level = (x.er + x.eg + x.eb) / 3.0f;
    m.emissive = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    // The device-style render takes the colours as written; the file has no ambient colour (0).
    m.emissiveColour = {Unit0(x.er), Unit0(x.eg), Unit0(x.eb)};
    m.textureName = x.texture;
    return m;
}

// Triangles of one face as corner positions within the face: a quad is cut at its concave corner (if any),
// larger faces are fanned.
void Triangulate(const XMesh& mesh, size_t f, std::vector<std::array<uint32_t, 3>>& out)
{
    out.clear();
    const uint32_t start = mesh.faceStart[f], n = mesh.faceStart[f + 1] - start;
    if (n < 3) return; // points and lines are not drawn
    if (n == 3) {
        out.push_back({0, 1, 2});
        return;
    }
    uint32_t first = 0;
    if (n == 4) {
        auto at = [&](uint32_t c) {
            const float* p = &mesh.position[3 * size_t(mesh.faceIndex[start + c % 4])];
            return Vec3{p[0], p[1], p[2]};
        };
        auto unit = [](Vec3 a, Vec3 b) {
            Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z};
            double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            return len > 0 ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{};
        };
        auto angle = [](Vec3 a, Vec3 b) { return std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0)); };
        for (uint32_t i = 0; i < 4; ++i) {
            Vec3 v = at(i);
            Vec3 left = unit(at(i + 3), v), diag = unit(at(i + 2), v), right = unit(at(i + 1), v);
            if (angle(left, diag) + angle(right, diag) > M_PI) { // the concave corner
                first = i;
                break;
            }
        }
    }
    for (uint32_t i = 1; i + 1 < n; ++i) out.push_back({first, (first + i) % n, (first + i + 1) % n});
}

// Smooth normals for a mesh part without any: every corner gets the mean of the face normals of all corners
// at its position.
void SmoothNormals(Mesh& m)
{
    const size_t n = m.VertexCount();
    std::vector<Vec3> face(n);
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const float* a = &m.position[3 * size_t(m.triangles[t])];
        const float* b = &m.position[3 * size_t(m.triangles[t + 1])];
        const float* c = &m.position[3 * size_t(m.triangles[t + 2])];
        // (c - a) x (b - a): the side the file's clockwise winding faces.
        Vec3 u{c[0] - a[0], c[1] - a[1], c[2] - a[2]}, v{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        Vec3 x{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        double len = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
        if (len > 0) x = {x.x / len, x.y / len, x.z / len};
        for (int k = 0; k < 3; ++k) {
            Vec3& s = face[m.triangles[t + size_t(k)]];
            s = {s.x + x.x, s.y + x.y, s.z + x.z};
        }
    }
    std::map<std::array<float, 3>, Vec3> byPosition;
    for (size_t v = 0; v < n; ++v) {
        Vec3& s = byPosition[{m.position[3 * v], m.position[3 * v + 1], m.position[3 * v + 2]}];
        s = {s.x + face[v].x, s.y + face[v].y, s.z + face[v].z};
    }
    for (size_t v = 0; v < n; ++v) {
        Vec3 s = byPosition[{m.position[3 * v], m.position[3 * v + 1], m.position[3 * v + 2]}];
        double len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        if (len > 0 && std::isfinite(len)) s = {s.x / len, s.y / len, s.z / len};
        else s = {};
        m.normal[3 * v] = float(s.x);
        m.normal[3 * v + 1] = float(s.y);
        m.normal[3 * v + 2] = float(s.z);
    }
}

// The four strongest influences of each file vertex, normalised.
bool Influences(const XMesh& x, const std::vector<int>& boneOf, std::vector<Influence>& out)
{
    out.assign(x.VertexCount(), Influence{});
    for (size_t s = 0; s < x.skins.size(); ++s) {
        const XSkin& skin = x.skins[s];
        for (size_t i = 0; i < skin.vertex.size(); ++i) {
            float w = skin.weight[i];
            if (!(w > 0) || !std::isfinite(w)) continue;
            Influence& inf = out[skin.vertex[i]];
            size_t weakest = 0;
            for (size_t k = 1; k < 4; ++k)
                if (inf.weight[k] < inf.weight[weakest]) weakest = k;
            if (w > inf.weight[weakest]) {
                inf.weight[weakest] = w;
                inf.bone[weakest] = uint16_t(boneOf[s]);
            }
        }
    }
    for (Influence& inf : out) {
        float total = inf.weight[0] + inf.weight[1] + inf.weight[2] + inf.weight[3];
        if (total > 0)
            for (float& w : inf.weight) w /= total;
    }
    return true;
}

bool Convert(const XFile& file, ModelData& model)
{
    // Frames, parents first. A file with one top-level frame has it as the root; otherwise an unnamed root
    // holds the top-level frames and the meshes outside any frame.
    std::vector<int> nodeOf(file.frames.size(), -1);
    std::vector<std::pair<int, int>> stack; // frame, parent node
    int root = -1;
    if (file.topFrames.size() != 1) {
        model.nodes.push_back(Node{"$dummy_root", -1, Mat4{}});
        root = 0;
    }
    for (size_t i = file.topFrames.size(); i > 0; --i) stack.push_back({file.topFrames[i - 1], root});
    while (!stack.empty()) {
        auto [frame, parent] = stack.back();
        stack.pop_back();
        const XFrame& f = file.frames[size_t(frame)];
        if (!Finite(f.local) || model.nodes.size() >= kMaxIndex) return false;
        int self = int(model.nodes.size());
        nodeOf[size_t(frame)] = self;
        model.nodes.push_back(Node{f.name, parent, f.local});
        for (size_t c = f.children.size(); c > 0; --c) stack.push_back({f.children[c - 1], self});
    }
    if (root < 0) root = 0;
    std::unordered_map<std::string, int> byName;
    for (size_t i = 0; i < model.nodes.size(); ++i) byName.try_emplace(model.nodes[i].name, int(i));

    // The top-level materials come first, in file order.
    if (file.topMaterials.size() >= kMaxIndex) return false;
    for (const auto& [name, m] : file.topMaterials) model.materials.push_back(ToMaterial(m));

    std::vector<std::array<uint32_t, 3>> tris;
    // The frames' meshes in frame order, then the meshes outside any frame, hanging from the root.
    std::vector<const XMesh*> order;
    std::vector<std::vector<const XMesh*>> byFrame(file.frames.size());
    for (const XMesh& x : file.meshes)
        if (x.frame >= 0) byFrame[size_t(x.frame)].push_back(&x);
    std::vector<int> frameOfNode(model.nodes.size(), -1);
    for (size_t f = 0; f < nodeOf.size(); ++f) frameOfNode[size_t(nodeOf[f])] = int(f);
    for (int f : frameOfNode)
        if (f >= 0)
            for (const XMesh* x : byFrame[size_t(f)]) order.push_back(x);
    for (const XMesh& x : file.meshes)
        if (x.frame < 0) order.push_back(&x);

    for (const XMesh* xp : order) {
        const XMesh& x = *xp;
        const int node = x.frame >= 0 ? nodeOf[size_t(x.frame)] : root;
        // This mesh's materials as indices into the model's list: its own in order, a reference to a
        // top-level material shared with every mesh naming it; a mesh without a list gets a plain grey one.
        std::vector<XMaterial> own = x.materials;
        if (own.empty()) {
            XMaterial grey;
            grey.r = grey.g = grey.b = 0.5f;
            own.push_back(grey);
        }
        const bool defaultGrey = x.materials.empty();
        std::vector<uint16_t> materialIndex;
        for (const XMaterial& m : own) {
            if (!m.reference.empty()) {
                auto it = std::find_if(file.topMaterials.begin(), file.topMaterials.end(),
                                       [&](const auto& p) { return p.first == m.reference; });
                if (it == file.topMaterials.end()) return false; // names a material the file does not hold
                materialIndex.push_back(uint16_t(it - file.topMaterials.begin()));
                continue;
            }
            if (model.materials.size() >= kMaxIndex) return false;
            materialIndex.push_back(uint16_t(model.materials.size()));
            model.materials.push_back(ToMaterial(m));
            // The stand-in grey lights as much under the ambient light as under the direct one.
            if (defaultGrey) model.materials.back().ambientColour = {0.5f, 0.5f, 0.5f};
        }
        // Bones: every skin must name a frame.
        std::vector<int> boneOf;
        for (const XSkin& s : x.skins) {
            auto it = byName.find(s.frame);
            if (it == byName.end() || model.bones.size() >= kMaxIndex || !Finite(s.offset)) return false;
            boneOf.push_back(int(model.bones.size()));
            model.bones.push_back(Bone{it->second, s.offset});
        }
        std::vector<Influence> influence;
        if (!x.skins.empty()) Influences(x, boneOf, influence);

        for (size_t mat = 0; mat < own.size(); ++mat) {
            Mesh mesh;
            mesh.node = node;
            // Corners become vertices; equal corners (same file vertex and normal) are one vertex.
            std::unordered_map<uint64_t, uint32_t> corner;
            for (size_t f = 0; f < x.FaceCount(); ++f) {
                const uint32_t fm = x.faceMaterial.empty() ? 0 : x.faceMaterial[f];
                if (fm != mat) continue;
                Triangulate(x, f, tris);
                for (const auto& t : tris) {
                    for (uint32_t c : t) {
                        const uint32_t at = x.faceStart[f] + c;
                        const uint32_t v = x.faceIndex[at];
                        const uint32_t nv = x.hasNormals ? x.normalFaceIndex[at] : 0;
                        auto [it, added] = corner.try_emplace((uint64_t(v) << 32) | nv, uint32_t(mesh.VertexCount()));
                        if (added) {
                            for (int k = 0; k < 3; ++k) mesh.position.push_back(x.position[3 * size_t(v) + size_t(k)]);
                            for (int k = 0; k < 3; ++k) {
                                float value = x.hasNormals ? x.normal[3 * size_t(nv) + size_t(k)] : 0.0f;
                                mesh.normal.push_back(std::isfinite(value) ? value : 0.0f);
                            }
                            mesh.uv.push_back(x.uv.empty() ? 0.0f : x.uv[2 * size_t(v)]);
                            mesh.uv.push_back(x.uv.empty() ? 0.0f : x.uv[2 * size_t(v) + 1]);
                            if (!influence.empty()) mesh.skin.push_back(influence[v]);
                        }
                        mesh.triangles.push_back(it->second);
                    }
                    mesh.triangleMaterial.push_back(materialIndex[mat]);
                }
            }
            if (mesh.triangles.empty()) continue; // a material no face uses makes no mesh
            if (!x.hasNormals) SmoothNormals(mesh);
            model.meshes.push_back(std::move(mesh));
        }
    }
    if (model.materials.empty()) model.materials.push_back(ToMaterial(XMaterial{}));

    for (const XAnimationSet& set : file.sets) {
        Animation a;
        a.name = set.name;
        for (const XAnimation& xa : set.animations) {
            auto it = byName.find(xa.frame);
            if (it == byName.end()) continue; // keys for a frame the model does not have
            Channel ch;
            ch.node = it->second;
            ch.position = xa.keys.position;
            ch.scaling = xa.keys.scaling;
            for (const QuatKey& k : xa.keys.rotation) {
                const Quat& q = k.value;
                double len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
                if (!(len > 0) || !std::isfinite(len)) return false;
                ch.rotation.push_back({k.time, {q.w / len, q.x / len, q.y / len, q.z / len}});
            }
            auto byTime = [](const auto& p, const auto& q) { return p.time < q.time; };
            std::stable_sort(ch.position.begin(), ch.position.end(), byTime);
            std::stable_sort(ch.scaling.begin(), ch.scaling.end(), byTime);
            std::stable_sort(ch.rotation.begin(), ch.rotation.end(), byTime);
            for (const auto* keys : {&ch.position, &ch.scaling})
                if (!keys->empty()) a.duration = std::max(a.duration, keys->back().time);
            if (!ch.rotation.empty()) a.duration = std::max(a.duration, ch.rotation.back().time);
            a.channels.push_back(std::move(ch));
        }
        model.animations.push_back(std::move(a));
    }
    return true;
}

} // namespace

bool ParseXFile(const uint8_t* data, size_t size, ModelData& out)
{
    out = ModelData{};
    // "xof 0303txt 0032": only the text form.
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0 || std::memcmp(data + 8, "txt ", 4) != 0) return false;
    XFile file;
    Parser parser(data + 16, size - 16, file);
    if (!parser.File()) return false;
    ModelData model;
    if (!Convert(file, model)) return false;
    model.ticksPerSecond = file.ticksPerSecond;
    out = std::move(model);
    return true;
}

bool ParseModel(const uint8_t* data, size_t size, ModelData& out)
{
    static const char kMqo[] = "Metasequoia";
    size_t skip = size >= 3 && data && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    if (data && size >= skip + 11 && std::memcmp(data + skip, kMqo, 11) == 0) return ParseMqo(data, size, out);
    if (data && size >= 4 && std::memcmp(data, "xof ", 4) == 0) return ParseXFile(data, size, out);
    out = ModelData{};
    return false;
}

} // namespace kit::model
