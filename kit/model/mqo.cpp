// Text Metasequoia documents: materials, then objects (each one mesh, in file order), ended by "Eof".
// Chunks and attributes the kit does not use are skipped by brace matching. Any count that disagrees with
// the data, or an index out of range, fails the whole load.
#include "kit/model/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace kit::model {

namespace {

// Bad marks a string with no closing quote before the end of its line or of the input; every
// reader of tokens fails on it.
enum class Tok : uint8_t { End, Newline, Word, String, LBrace, RBrace, LParen, RParen, Bad };

struct Token {
    Tok kind = Tok::End;
    std::string_view text;
};

// Splits the text into tokens with one token of lookahead: Peek scans once and caches, and the
// next call to Next returns that cached token instead of scanning again. Token text views point
// into the caller's buffer, so the buffer must outlive every token.
class Lexer {
public:
    Lexer(const char* data, size_t size) : p_(data), end_(data + size) {}

    Token Next()
    {
        if (peeked_) {
            peeked_ = false;
            return peek_;
        }
        return Scan();
    }

    Token Peek()
    {
        if (!peeked_) {
            peek_ = Scan();
            peeked_ = true;
        }
        return peek_;
    }

    // Bytes not yet scanned; a token already peeked has been taken out of this count.
    size_t Remaining() const { return size_t(end_ - p_); }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
    static bool IsDelimiter(char c)
    {
        // Words run until any of these, so "col(1" splits into the word "col" and a parenthesis,
        // and a quote ends a word even without a space.
        return IsSpace(c) || c == '\n' || c == '{' || c == '}' || c == '(' || c == ')' || c == '"';
    }

    // Skips spaces and tabs but not newlines, because the format is line based and callers need
    // Newline tokens to find where attributes and faces end.
    Token Scan()
    {
        while (p_ < end_ && IsSpace(*p_)) ++p_;
        if (p_ >= end_) return {Tok::End, {}};
        char c = *p_;
        const char* start = p_++;
        switch (c) {
        case '\n': return {Tok::Newline, {start, 1}};
        case '{': return {Tok::LBrace, {start, 1}};
        case '}': return {Tok::RBrace, {start, 1}};
        case '(': return {Tok::LParen, {start, 1}};
        case ')': return {Tok::RParen, {start, 1}};
        // A string runs to the next quote on the same line, with no escapes; the token's text
        // leaves out both quotes.
        case '"': {
            const char* q = p_;
            while (q < end_ && *q != '"' && *q != '\n') ++q;
            if (q >= end_ || *q != '"') return {Tok::Bad, {}};
            Token t{Tok::String, {p_, size_t(q - p_)}};
            p_ = q + 1;
            return t;
        }
        default:
            while (p_ < end_ && !IsDelimiter(*p_)) ++p_;
            return {Tok::Word, {start, size_t(p_ - start)}};
        }
    }

    const char* p_;
    const char* end_;
    Token peek_;
    bool peeked_ = false;
};

// std::from_chars accepts no leading plus sign, so one is dropped first; the whole text must be
// consumed, so "1.5x" fails, and infinities and NaN are refused.
bool ToDouble(std::string_view s, double* out)
{
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ToInt(std::string_view s, int64_t* out)
{
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

// One triangle after a face line is split; uv holds a u,v pair for each of the three corners, in
// corner order.
struct RawFace {
    uint32_t v[3];
    float uv[6];
    int material; // -1: none given
};

// One object chunk as read, before normals and welding: vertices is flat x,y,z, and facet is the
// smoothing angle in degrees.
struct RawObject {
    std::string name;
    bool visible = true;
    bool smooth = true;
    double facet = 59.5;
    std::vector<float> vertices;
    std::vector<RawFace> faces;
};

// Reads the whole document in one pass through the lexer. Each object becomes a Mesh as soon as
// its chunk closes, and the number of materials read so far bounds the material indices its faces
// may use.
class MqoParser {
public:
    MqoParser(const uint8_t* data, size_t size) : lex_(reinterpret_cast<const char*>(data), size) {}

    bool Parse(ModelData& out)
    {
        // Top-level chunks may come in any order, but faces check their material index against the
        // materials already read, so an object that uses one must come after the Material chunk.
        if (!Header()) return false;
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == Tok::Newline) continue;
            if (t.kind != Tok::Word) return false; // a file without "Eof" is cut short
            if (t.text == "Eof") break;
            if (t.text == "Material") {
                if (!Materials(out)) return false;
            } else if (t.text == "Object") {
                RawObject obj;
                if (!Object(obj) || !BuildMesh(obj, out)) return false;
            } else if (!SkipLine()) {
                return false;
            }
        }
        // Faces with no material were stored as kNoMaterial. One default material is appended
        // after the file's own, and those triangles are pointed at it. With the largest allowed
        // count of 0xFFFE materials, it lands at index 0xFFFE, still below the kNoMaterial marker.
        if (usesDefaultMaterial_) {
            out.materials.push_back(Material{});
            for (Mesh& m : out.meshes)
                for (uint16_t& mat : m.triangleMaterial)
                    if (mat == kNoMaterial) mat = uint16_t(out.materials.size() - 1);
        }
        return true;
    }

private:
    static constexpr uint16_t kNoMaterial = 0xFFFF;
    // Keeps every real index, and the default one added after them, below kNoMaterial so that each
    // fits uint16_t.
    static constexpr int64_t kMaxMaterials = 0xFFFE;
    // Number of faces around a vertex above which BuildMesh stops averaging normals.
    static constexpr uint32_t kMaxSmoothingFaces = 256;

    bool Expect(Tok kind)
    {
        return lex_.Next().kind == kind;
    }

    bool ExpectWord(std::string_view w)
    {
        Token t = lex_.Next();
        return t.kind == Tok::Word && t.text == w;
    }

    bool Number(double* v)
    {
        Token t = lex_.Next();
        return t.kind == Tok::Word && ToDouble(t.text, v);
    }

    bool Integer(int64_t* v)
    {
        Token t = lex_.Next();
        return t.kind == Tok::Word && ToInt(t.text, v);
    }

    bool Header()
    {
        // "Metasequoia Document" / "Format Text Ver 1.x"; a UTF-8 byte-order mark may come first.
        Token t = lex_.Next();
        if (t.kind == Tok::Word && t.text.size() > 3 && std::memcmp(t.text.data(), "\xEF\xBB\xBF", 3) == 0)
            t.text.remove_prefix(3);
        if (t.kind != Tok::Word || t.text != "Metasequoia" || !ExpectWord("Document") || !Expect(Tok::Newline))
            return false;
        while (lex_.Peek().kind == Tok::Newline) lex_.Next();
        if (!ExpectWord("Format") || !ExpectWord("Text") || !ExpectWord("Ver")) return false;
        Token v = lex_.Next();
        // Accepts any version word that starts with "1.", such as "1.0" or "1.1"; a bare "1"
        // fails.
        if (v.kind != Tok::Word || v.text.size() < 2 || v.text.substr(0, 2) != "1.") return false;
        Token rest = lex_.Next();
        return rest.kind == Tok::Newline; // "Compress" and other forms are not text
    }

    // Past a '{' already read, to its partner.
    bool SkipBlock()
    {
        // Counts nested braces, so a skipped chunk may hold further chunks. Running out of input,
        // or meeting an unterminated string, before the match fails the load.
        int depth = 1;
        while (depth > 0) {
            Token t = lex_.Next();
            if (t.kind == Tok::End || t.kind == Tok::Bad) return false;
            if (t.kind == Tok::LBrace) ++depth;
            if (t.kind == Tok::RBrace) --depth;
        }
        return true;
    }

    // The rest of a line we do not use, with any block that opens on it.
    bool SkipLine()
    {
        for (;;) {
            Token t = lex_.Peek();
            if (t.kind == Tok::End) return true;
            if (t.kind == Tok::Bad) return false;
            // Left unread so that the enclosing loop sees its own closing brace and stops there.
            if (t.kind == Tok::RBrace) return true; // closes the enclosing chunk: the caller's
            lex_.Next();
            if (t.kind == Tok::Newline) return true;
            if (t.kind == Tok::LBrace && !SkipBlock()) return false;
        }
    }

    // name(arguments): the arguments as tokens, up to the closing parenthesis on the same line.
    bool Arguments(Token* args, int maxArgs, int* count)
    {
        *count = 0;
        // Arguments past maxArgs are still counted but not stored, so callers compare the count
        // with what they need and reject extras. A newline or a brace before the closing
        // parenthesis fails.
        if (!Expect(Tok::LParen)) return false;
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == Tok::RParen) return true;
            if (t.kind != Tok::Word && t.kind != Tok::String) return false;
            if (*count < maxArgs) args[*count] = t;
            ++*count;
        }
    }

    bool Materials(ModelData& out)
    {
        int64_t count;
        // The count must fall within 0..kMaxMaterials and must match the number of material lines
        // exactly: a surplus line fails at once, and a shortfall fails at the closing brace.
        if (!Integer(&count) || count < 0 || count > kMaxMaterials || !Expect(Tok::LBrace)) return false;
        if (!out.materials.empty()) return false; // one material chunk per document
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == Tok::Newline) continue;
            if (t.kind == Tok::RBrace) break;
            // Each material line starts with its quoted name; the name itself is not kept.
            if (t.kind != Tok::String || int64_t(out.materials.size()) >= count) return false;
            Material m;
            if (!MaterialAttributes(m)) return false;
            out.materials.push_back(std::move(m));
        }
        // Read by Face to bound the material indices of objects that follow.
        materialCount_ = out.materials.size();
        return int64_t(out.materials.size()) == count;
    }

    // Reads name(arguments) pairs up to the end of the line. Attribute names it does not handle
    // are read and dropped, so they need balanced parentheses but may hold any words or strings.
    bool MaterialAttributes(Material& m)
    {
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == Tok::Newline) return true;
            if (t.kind == Tok::End) return false;
            if (t.kind != Tok::Word) return false;
            Token args[4];
            int n;
            if (!Arguments(args, 4, &n)) return false;
            double v[4] = {0, 0, 0, 0};
            // numeric is true only when no more than four arguments were given and each one is a
            // number; values not given stay 0.
            bool numeric = n <= 4;
            for (int i = 0; i < n && i < 4; ++i) numeric = numeric && args[i].kind == Tok::Word && ToDouble(args[i].text, &v[i]);
            // Colour and light values are clamped into 0..1, so col(1.2 0.5 0.5 1) stores r = 1.
            auto unit = [](double x) { return float(std::clamp(x, 0.0, 1.0)); };
            if (t.text == "col") {
                if (n != 4 || !numeric) return false;
                m.r = unit(v[0]);
                m.g = unit(v[1]);
                m.b = unit(v[2]);
                m.a = unit(v[3]);
            } else if (t.text == "dif" || t.text == "amb" || t.text == "emi") {
                if (n != 1 || !numeric) return false;
                (t.text == "dif" ? m.diffuse : t.text == "amb" ? m.ambient : m.emissive) = unit(v[0]);
            } else if (t.text == "tex") {
                if (n != 1 || args[0].kind != Tok::String) return false;
                m.textureName.assign(args[0].text);
            }
        }
    }

    // Reads the object's quoted name and its block. After visible, shading and facet, SkipLine
    // consumes the rest of the line. Vertex and face chunks end on their own closing brace, so the
    // loop continues straight after them.
    bool Object(RawObject& obj)
    {
        Token name = lex_.Next();
        if (name.kind != Tok::String || !Expect(Tok::LBrace)) return false;
        obj.name.assign(name.text);
        bool haveVertices = false, haveFaces = false;
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == Tok::Newline) continue;
            if (t.kind == Tok::RBrace) break;
            if (t.kind != Tok::Word) return false;
            if (t.text == "visible" || t.text == "shading") {
                int64_t v;
                if (!Integer(&v)) return false;
                (t.text == "visible" ? obj.visible : obj.smooth) = v != 0;
            } else if (t.text == "facet") {
                if (!Number(&obj.facet)) return false;
            } else if (t.text == "vertex") {
                // A second vertex chunk, or a second face chunk, in one object fails the load.
                if (haveVertices || !Vertices(obj)) return false;
                haveVertices = true;
                continue;
            } else if (t.text == "face") {
                if (haveFaces || !Faces(obj)) return false;
                haveFaces = true;
                continue;
            }
            if (!SkipLine()) return false;
        }
        // Indices are checked here rather than while faces are read, because the face chunk may
        // come before the vertex chunk.
        size_t vertexCount = obj.vertices.size() / 3;
        for (const RawFace& f : obj.faces)
            for (uint32_t v : f.v)
                if (v >= vertexCount) return false;
        return true;
    }

    bool Vertices(RawObject& obj)
    {
        int64_t count;
        if (!Integer(&count) || count < 0 || !Expect(Tok::LBrace)) return false;
        // Each vertex takes at least six bytes ("0 0 0\n"): a larger count cannot be in the file.
        if (uint64_t(count) > lex_.Remaining() / 6) return false;
        // Reserving in full is bounded now that count has been checked against the input size.
        obj.vertices.reserve(size_t(count) * 3);
        for (int64_t i = 0; i < count; ++i) {
            while (lex_.Peek().kind == Tok::Newline) lex_.Next();
            double x, y, z;
            if (!Number(&x) || !Number(&y) || !Number(&z)) return false;
            obj.vertices.push_back(float(x));
            obj.vertices.push_back(float(y));
            obj.vertices.push_back(float(z));
        }
        while (lex_.Peek().kind == Tok::Newline) lex_.Next();
        return Expect(Tok::RBrace);
    }

    bool Faces(RawObject& obj)
    {
        int64_t count;
        if (!Integer(&count) || count < 0 || !Expect(Tok::LBrace)) return false;
        // Each face takes at least two bytes, so a larger count cannot fit. The reservation is
        // also capped at 2^20 faces, and it is doubled because a quad becomes two triangles.
        if (uint64_t(count) > lex_.Remaining() / 2) return false;
        obj.faces.reserve(size_t(std::min<int64_t>(count, 1 << 20)) * 2);
        for (int64_t i = 0; i < count; ++i) {
            while (lex_.Peek().kind == Tok::Newline) lex_.Next();
            if (!Face(obj)) return false;
        }
        while (lex_.Peek().kind == Tok::Newline) lex_.Next();
        return Expect(Tok::RBrace);
    }

    // Reads one face line: the corner count k, then the attributes V, M, UV and any others, each
    // written as name(values). Only triangles and quads are stored; faces with any other corner
    // count are read, checked and dropped.
    bool Face(RawObject& obj)
    {
        int64_t k;
        // Corner counts outside 1..4096 fail the load.
        if (!Integer(&k) || k < 1 || k > 4096) return false;
        int64_t v[4] = {0, 0, 0, 0};
        double uv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int64_t material = -1;
        bool haveV = false;
        for (;;) {
            Token t = lex_.Next();
            // End of input in the middle of a face line fails; a newline ends the face.
            if (t.kind == Tok::Newline || t.kind == Tok::End) {
                if (t.kind == Tok::End) return false;
                break;
            }
            if (t.kind != Tok::Word || !Expect(Tok::LParen)) return false;
            int n = 0;
            for (;;) {
                Token a = lex_.Next();
                if (a.kind == Tok::RParen) break;
                if (a.kind != Tok::Word) return false;
                if (t.text == "V") {
                    int64_t x;
                    if (!ToInt(a.text, &x) || x < 0) return false;
                    // Every index is checked, but only the first four are kept, which is all that
                    // a stored triangle or quad uses.
                    if (n < 4) v[n] = x;
                } else if (t.text == "M") {
                    // M takes a single integer, and a second one fails here; a negative value
                    // means no material.
                    if (n > 0 || !ToInt(a.text, &material)) return false;
                } else if (t.text == "UV") {
                    double x;
                    if (!ToDouble(a.text, &x)) return false;
                    if (n < 8) uv[n] = x;
                }
                ++n;
            }
            // Attribute names other than V, M and UV are read along with their words and then
            // ignored.
            if (t.text == "V") {
                if (n != k) return false;
                haveV = true;
            } else if (t.text == "M") {
                if (n != 1) return false;
            } else if (t.text == "UV") {
                if (n != 2 * k) return false;
            }
        }
        // Returns before the checks below, so a line or polygon face with no V attribute is still
        // accepted.
        if (k != 3 && k != 4) return true; // lines and polygons: not drawn
        if (!haveV) return false;
        // The index must name a material already read. With no Material chunk before this object,
        // materialCount_ is 0, so any M index of 0 or more fails.
        if (material >= int64_t(materialCount_) || material > kMaxMaterials) return false;
        if (material < 0) usesDefaultMaterial_ = true;
        // Indices must fit uint32_t; their range against the object's vertex count is checked
        // later, in Object.
        for (int i = 0; i < k; ++i)
            if (v[i] > 0xFFFFFFFE) return false;
        // A quad is split along its first diagonal.
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        // For a quad V(10 11 12 13), this gives the triangles 10,11,12 and 10,12,13, and each
        // corner keeps its own UV pair.
        for (int tri = 0; tri < (k == 4 ? 2 : 1); ++tri) {
            RawFace f;
            for (int c = 0; c < 3; ++c) {
                int src = corners[tri][c];
                f.v[c] = uint32_t(v[src]);
                f.uv[2 * c] = float(uv[2 * src]);
                f.uv[2 * c + 1] = float(uv[2 * src + 1]);
            }
            f.material = int(material);
            obj.faces.push_back(f);
        }
        return true;
    }

    // Corner normals: the face normals of the faces around the corner's vertex that meet this face at an
    // angle within the object's smoothing angle (all of them flat when shading is off).
    bool BuildMesh(const RawObject& obj, ModelData& out)
    {
        // Builds an indexed mesh with one output vertex per distinct combination of position
        // index, UV and normal. A corner is therefore split where faces meet at a hard edge or
        // along a UV seam.
        Mesh mesh;
        mesh.name = obj.name;
        mesh.visible = obj.visible;
        size_t vertexCount = obj.vertices.size() / 3;
        size_t faceCount = obj.faces.size();
        std::vector<Vec3> faceNormal(faceCount);
        for (size_t f = 0; f < faceCount; ++f) {
            const float* a = &obj.vertices[3 * obj.faces[f].v[0]];
            const float* b = &obj.vertices[3 * obj.faces[f].v[1]];
            const float* c = &obj.vertices[3 * obj.faces[f].v[2]];
            double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
            double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
            // Cross product of the edges b-a and c-a. A degenerate or overflowing face gets the
            // zero normal, which adds nothing to the sums below.
            Vec3 n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
            double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            faceNormal[f] = len > 0 && std::isfinite(len) ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{};
        }
        // Faces around each vertex (counting sort).
        std::vector<uint32_t> start(vertexCount + 1, 0);
        // After the prefix sum, the faces around vertex v are around[start[v]] through
        // around[start[v+1]-1]. For example, vertex 0 used by faces 0 and 2 gives start[0]=0,
        // start[1]=2, around[0]=0 and around[1]=2.
        for (const RawFace& f : obj.faces)
            for (uint32_t v : f.v) ++start[v + 1];
        for (size_t i = 0; i < vertexCount; ++i) start[i + 1] += start[i];
        std::vector<uint32_t> around(start[vertexCount]);
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t f = 0; f < faceCount; ++f)
            for (uint32_t v : obj.faces[f].v) around[fill[v]++] = uint32_t(f);

        // A neighbour counts when the cosine of its angle to this face is at least cosFacet. The
        // default facet of 59.5 degrees gives about 0.507, and 180 degrees gives -1, so every
        // neighbour counts. With shading off, 2.0 is out of reach, and the smoothing loop below is
        // skipped anyway.
        double cosFacet = obj.smooth ? std::cos(std::clamp(obj.facet, 0.0, 180.0) * 3.14159265358979323846 / 180.0) : 2.0;
        struct Key {
            uint32_t v;
            float u, t, nx, ny, nz;
            bool operator==(const Key& o) const
            {
                return v == o.v && u == o.u && t == o.t && nx == o.nx && ny == o.ny && nz == o.nz;
            }
        };
        // Mixes the raw bits of the six fields one 32-bit word at a time, xoring each word in and
        // then multiplying.
        struct KeyHash {
            size_t operator()(const Key& k) const
            {
                uint32_t bits[6];
                bits[0] = k.v;
                std::memcpy(&bits[1], &k.u, 4);
                std::memcpy(&bits[2], &k.t, 4);
                std::memcpy(&bits[3], &k.nx, 4);
                std::memcpy(&bits[4], &k.ny, 4);
                std::memcpy(&bits[5], &k.nz, 4);
                size_t h = 1469598103934665603ull;
                for (uint32_t b : bits) h = (h ^ b) * 1099511628211ull;
                return h;
            }
        };
        // Maps each distinct corner to its output vertex index.
        std::unordered_map<Key, uint32_t, KeyHash> index;
        index.reserve(faceCount * 3);
        mesh.triangles.reserve(faceCount * 3);
        mesh.triangleMaterial.reserve(faceCount);
        for (size_t f = 0; f < faceCount; ++f) {
            const RawFace& face = obj.faces[f];
            const Vec3& fn = faceNormal[f];
            for (int c = 0; c < 3; ++c) {
                uint32_t v = face.v[c];
                Vec3 n = fn;
                // A vertex shared by very many faces is a pole or a broken file: keep the face's own normal
                // there rather than compare it with every neighbour.
                if (obj.smooth && start[v + 1] - start[v] <= kMaxSmoothingFaces) {
                    n = {};
                    for (uint32_t i = start[v]; i < start[v + 1]; ++i) {
                        const Vec3& o = faceNormal[around[i]];
                        // The face itself always counts, even with a zero normal that would fail
                        // the dot test.
                        if (o.x * fn.x + o.y * fn.y + o.z * fn.z >= cosFacet || around[i] == f)
                            n = {n.x + o.x, n.y + o.y, n.z + o.z};
                    }
                    double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                    // If the neighbouring normals cancel out, the face's own normal is used
                    // instead.
                    n = len > 0 ? Vec3{n.x / len, n.y / len, n.z / len} : fn;
                }
                Key key{v, face.uv[2 * c], face.uv[2 * c + 1], float(n.x), float(n.y), float(n.z)};
                // A corner not seen before gets the next output index, and its position, normal
                // and UV are appended; a repeated corner reuses that index.
                auto [it, added] = index.try_emplace(key, uint32_t(mesh.VertexCount()));
                if (added) {
                    mesh.position.insert(mesh.position.end(), &obj.vertices[3 * v], &obj.vertices[3 * v] + 3);
                    mesh.normal.insert(mesh.normal.end(), {key.nx, key.ny, key.nz});
                    mesh.uv.insert(mesh.uv.end(), {key.u, key.t});
                }
                mesh.triangles.push_back(it->second);
            }
            // Faces with no material get kNoMaterial here; Parse swaps in the default material
            // once the whole document has been read.
            mesh.triangleMaterial.push_back(face.material < 0 ? kNoMaterial : uint16_t(face.material));
        }
        out.meshes.push_back(std::move(mesh));
        return true;
    }

    Lexer lex_;
    size_t materialCount_ = 0;
    bool usesDefaultMaterial_ = false;
};

} // namespace

// Clears out first and fills it only after a full parse, so on any failure out is left empty
// rather than half filled.
bool ParseMqo(const uint8_t* data, size_t size, ModelData& out)
{
    out = ModelData{};
    if (!data) return false;
    MqoParser parser(data, size);
    ModelData parsed;
    if (!parser.Parse(parsed)) return false;
    out = std::move(parsed);
    return true;
}

} // namespace kit::model
