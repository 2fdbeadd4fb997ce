// The kit's 3D models: the loaded data, the posed and transformed state of one draw, and the pieces the
// loaders, the renderer and the tests share. Nothing outside kit/ (and the kit's own tests) includes this.
//
// Conventions: world x right, y up, z into the screen; a model is placed by
// world = Rz * Ry * Rx * (scale * v) + position (rotation about x first, then y, then z, in radians).
#pragma once

#include "kit/kit_internal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::model {

// ---- small maths ---------------------------------------------------------------------------------------------

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// Column vectors: p' = M * p; m[row][col].
struct Mat4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Mat4 Multiply(const Mat4& a, const Mat4& b);
Vec3 TransformPoint(const Mat4& m, const Vec3& p);
Vec3 TransformDirection(const Mat4& m, const Vec3& d);
// Rz * Ry * Rx * diag(scale), then the translation.
Mat4 PlacementMatrix(const Vec3& scale, const Vec3& rotation, const Vec3& position);

struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
};

// ---- loaded data -----------------------------------------------------------------------------------------------

struct Material {
    float r = 1, g = 1, b = 1, a = 1; // base colour (used where there is no texture)
    float diffuse = 0.8f;             // share of the directional light
    float ambient = 0.6f;             // share of the ambient light
    float emissive = 0.0f;            // light of its own
    // Colours of the device-style render (RenderModelLikeDevice): light of its own and the share of the
    // ambient light; the base colour above is the diffuse colour there.
    std::array<float, 3> emissiveColour{};
    std::array<float, 3> ambientColour{};
    std::string textureName;          // as written in the file; "" for none
    std::shared_ptr<Pixels> texture;  // null: the base colour alone
};

struct Influence {
    std::array<uint16_t, 4> bone{};  // into ModelData::bones
    std::array<float, 4> weight{};   // sum 1, unused slots 0
};

// One mesh: the unit KitSetMeshRate addresses (a Metasequoia object, an X-file mesh).
struct Mesh {
    std::string name;
    bool visible = true;
    int node = -1;                   // frame it hangs from; -1 the model's origin
    std::vector<float> position;     // xyz per vertex
    std::vector<float> normal;       // xyz per vertex, unit length
    std::vector<float> uv;           // uv per vertex
    std::vector<uint32_t> triangles; // three vertex indices each
    std::vector<uint16_t> triangleMaterial;
    std::vector<Influence> skin;     // empty, or one per vertex
    size_t VertexCount() const { return position.size() / 3; }
};

struct Node {
    std::string name;
    int parent = -1; // always an earlier node
    Mat4 local;
};

struct Bone {
    int node = 0;
    Mat4 offset; // mesh space to the bone's space in the bind pose
};

struct VecKey {
    double time;
    Vec3 value;
};
struct QuatKey {
    double time;
    Quat value;
};

struct Channel {
    int node = 0;
    std::vector<VecKey> position;
    std::vector<QuatKey> rotation;
    std::vector<VecKey> scaling;
};

struct Animation {
    std::string name;
    double duration = 0; // in the file's own time units (ticks)
    std::vector<Channel> channels;
};

struct ModelData {
    std::vector<Material> materials; // the last one may be the kit's default (white) for faces without one
    std::vector<Mesh> meshes;
    std::vector<Node> nodes;
    std::vector<Bone> bones;
    std::vector<Animation> animations;
    double ticksPerSecond = 4800.0;  // key time units in a second (X-files)
};

// ---- loaders (bytes in memory; false and an emptied model on any fault) -----------------------------------------

// Text Metasequoia: materials, objects as meshes in file order, triangles and quads, visibility.
bool ParseMqo(const uint8_t* data, size_t size, ModelData& out);
// Text X-file: frames, meshes, materials, skin weights and animation sets.
bool ParseXFile(const uint8_t* data, size_t size, ModelData& out);
bool ParseModel(const uint8_t* data, size_t size, ModelData& out);

// ---- a loaded model with its settings ----------------------------------------------------------------------------

struct CameraSetting {
    Vec3 eye, target, up;
};

struct Model {
    ModelData data;
    Vec3 scale{1, 1, 1};
    Vec3 position;
    Vec3 rotation;
    double opacity = 1.0;
    std::vector<double> meshRate;      // per mesh, 0..1
    std::vector<int> materialBlend;    // per material: -1 the default alpha blend, else a kit blend mode
    std::vector<int> materialParam;    // per material: 0..255
    int animation = -1;                // attached animation, -1 none
    double animationTime = 0;
    bool hasCamera = false;            // its own camera instead of the kit's
    CameraSetting camera;

    // Scratch of one draw, sized at load so a draw allocates nothing.
    std::vector<Mat4> nodeGlobal;
    std::vector<Mat4> boneMatrix;
    std::vector<float> posed;          // xyz per vertex of the largest mesh
    std::vector<float> posedNormal;
    std::vector<double> view;          // xyz per vertex in view space
    std::vector<float> viewNormal;
    std::vector<uint8_t> outcode;      // per vertex: a bit for each clip plane it lies outside
    std::vector<int64_t> screen;       // per vertex inside every plane: x, y in subpixels

    // Settled at load. Per mesh, per triangle: +1 or -1 where the mesh is closed (its normal
    // (p1 - p0) x (p2 - p0) times this points out of the solid); empty for an open sheet.
    std::vector<std::vector<int8_t>> outward;
    std::vector<std::vector<uint16_t>> meshMaterials; // per mesh: the materials its triangles use
    std::vector<uint8_t> opaqueTexture;                // per material: no texture, or one with no see-through texel
};

// Builds the scratch buffers and the per-mesh and per-material settings of freshly loaded data.
void PrepareModel(Model& model);

// Node transforms of the pose at `time` of `animation` (-1: the bind pose) into model.nodeGlobal and
// model.boneMatrix.
void PoseNodes(Model& model, int animation, double time);
// Vertices of one mesh in model space under the current pose (after PoseNodes), into model.posed and
// model.posedNormal.
void PoseMesh(Model& model, const Mesh& mesh);

// ---- the camera and the renderer ---------------------------------------------------------------------------------

struct Projection {
    bool orthographic = false;
    double fov = 1.0471975511965976; // vertical, radians
    double orthoSize = 1.2;          // world units across the view's height
    double centerX = 400, centerY = 300;
};

Projection& CurrentProjection();
CameraSetting DefaultCamera();

// The part of a depth buffer that draws may have written since it was last cleared (half-open, store
// coordinates; empty when x1 >= x2 or y1 >= y2): a clear need only fill that.
struct DepthArea {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
    void Add(int ax1, int ay1, int ax2, int ay2);
};

// Finer than the written area: per row of a depth buffer, a bit for each block of 2^shift pixels that draws
// may have written since it was last cleared. Where a row's bit is clear, every depth of that block in that row
// is +inf, so a test there need not read it and a clear need not fill it. Store coordinates, half-open.
struct DepthBlocks {
    int shift = 4;
    std::vector<uint64_t> rows;
    // Sized for a w x h buffer, every block clear.
    void Reset(int w, int h);
    // The bits of the blocks that [x1, x2) touches (x1 < x2).
    uint64_t Touching(int x1, int x2) const
    {
        const int b1 = x1 >> shift, b2 = (x2 - 1) >> shift;
        return ((uint64_t(2) << (b2 - b1)) - 1) << b1; // 2 << 63 wraps to 0: all 64 bits
    }
    void Mark(int y, int x1, int x2) { rows[size_t(y)] |= Touching(x1, x2); }
};

// Where a draw goes: a pixel store, the view rectangle inside it and the clip inside that view
// (half-open, view coordinates), with the depth buffer of the store (w * h floats, cleared to +inf) and,
// where the buffer keeps them, the written area and blocks the draw widens.
struct RenderTarget {
    Pixels* pixels = nullptr;
    int originX = 0, originY = 0, width = 0, height = 0;
    int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
    float* depth = nullptr;
    DepthArea* written = nullptr;
    DepthBlocks* blocks = nullptr;
};

void RenderModel(Model& model, const Projection& projection, const RenderTarget& target);
// RenderModel's eight-pixel loops run where the processor has AVX-512 and the canvas's AVX2 loops are allowed;
// tests turn them off to hold the four-pixel loops to the same bytes.
bool ModelAvx512Enabled();
void SetModelAvx512Allowed(bool allowed);

// The device-style render (KitRenderModelLikeDevice) into a w x h view of a pixel store at its origin.
struct DeviceRender {
    double world[4][4]; // row-vector
    Vec3 eye, at, up;
    double fovY = 1, nearZ = 1, farZ = 1000;
    Vec3 lightDirection{0, 0, 1};
    uint32_t ambient = 0;
    double seconds = 0;
};
bool RenderModelLikeDevice(Model& model, const DeviceRender& render, Pixels& pixels, int originX, int originY, int w,
                           int h);

// The depth buffer of a store, made on first use (the back buffer's when a model loads), and the area and the
// blocks of it draws have written.
float* DepthFor(Pixels* pixels, const std::shared_ptr<Pixels>& owner, DepthArea** written = nullptr,
                DepthBlocks** blocks = nullptr);
// The depth buffer of a store if it has one yet, or null; makes none.
const float* FindDepth(const Pixels* pixels);
void ClearAllDepth();

// Models from bytes (the loaders' common path; benchmarks and tests use it directly). `folder` is where
// texture names are looked up, with its trailing separator ("RES\gra\obj\"), or "". With
// texturesByLastPart only the last part of each texture name is looked up there.
ModelHandle AddModelFromBytes(const uint8_t* data, size_t size, const std::string& folder,
                              bool texturesByLastPart = false);
Model* GetModel(ModelHandle handle);

} // namespace kit::model
