// Model handles, their settings, the kit camera, textures and the depth buffers of the draw targets.
#include "kit/canvas/blend.h"
#include "kit/canvas/rows_simd.h"
#include "kit/image/image_decode.h"
#include "kit/model/model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

namespace kit {

namespace {

HandleTable<model::Model>& Models()
{
    static HandleTable<model::Model> table(HandleKind::Model);
    return table;
}

struct DepthBuffer {
    const Pixels* key = nullptr;
    std::weak_ptr<Pixels> owner; // empty for the back buffer, which lives as long as the program
    bool ownerless = false;
    int w = 0, h = 0;
    std::vector<float> depth;
    model::DepthArea written; // everything outside holds +inf
    model::DepthBlocks blocks; // every clear block holds +inf
};

std::vector<DepthBuffer>& DepthBuffers()
{
    static std::vector<DepthBuffer> buffers;
    return buffers;
}

bool Live(const DepthBuffer& b)
{
    return b.ownerless || !b.owner.expired();
}

bool Finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// The part of a game path up to and including its last separator; '\' inside a double-byte character is
// not a separator.
std::string FolderOf(const char* path)
{
    size_t end = 0;
    for (size_t i = 0; path[i]; ++i) {
        uint8_t c = uint8_t(path[i]);
        if (KitIsLeadByte(0, c) && path[i + 1]) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') end = i + 1;
    }
    return std::string(path, end);
}

// Texture names come from the file: keep them inside the model's folder. A name with a drive, a root or
// a parent step is reduced to its last part.
std::string SafeTextureName(const std::string& name)
{
    bool reduce = name.empty() || name[0] == '\\' || name[0] == '/';
    size_t partStart = 0, last = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        uint8_t c = i < name.size() ? uint8_t(name[i]) : uint8_t('\\');
        if (i < name.size() && KitIsLeadByte(0, c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == ':') reduce = true;
        if (c == '\\' || c == '/') {
            if (name.compare(partStart, i - partStart, "..") == 0) reduce = true;
            if (i < name.size()) last = i + 1;
            partStart = i + 1;
        }
    }
    if (!reduce) return name;
    std::string tail = name.substr(last);
    return tail == ".." ? std::string() : tail;
}

// The part of a texture name after its last separator.
std::string LastPartOf(const std::string& name)
{
    return name.substr(FolderOf(name.c_str()).size());
}

void LoadTextures(model::ModelData& data, const std::string& folder, bool lastPartOnly)
{
    std::map<std::string, std::shared_ptr<Pixels>> loaded;
    for (model::Material& m : data.materials) {
        if (m.textureName.empty()) continue;
        std::string name = lastPartOnly ? LastPartOf(m.textureName) : SafeTextureName(m.textureName);
        if (name.empty() || name == "..") continue;
        std::string path = folder + name;
        auto it = loaded.find(path);
        if (it == loaded.end()) {
            std::shared_ptr<Pixels> pixels;
            std::vector<uint8_t> bytes;
            if (ReadWholeFile(path.c_str(), bytes)) {
                auto decoded = std::make_shared<Pixels>();
                if (DecodeImage(bytes.data(), bytes.size(), *decoded) && decoded->w > 0 && decoded->h > 0)
                    pixels = std::move(decoded);
            }
            it = loaded.emplace(path, std::move(pixels)).first;
        }
        m.texture = it->second; // a texture that cannot be read leaves the material colour
    }
}

model::Model* ModelOf(ModelHandle handle)
{
    return Models().Get(handle);
}

} // namespace

namespace model {

Projection& CurrentProjection()
{
    static Projection projection;
    return projection;
}

Model* GetModel(ModelHandle handle)
{
    return ModelOf(handle);
}

ModelHandle AddModelFromBytes(const uint8_t* data, size_t size, const std::string& folder, bool texturesByLastPart)
{
    Model m;
    if (!ParseModel(data, size, m.data)) return -1;
    LoadTextures(m.data, folder, texturesByLastPart);
    PrepareModel(m);
    ModelHandle handle = Models().Add(std::move(m));
    // The game draws its models into the back buffer: its depth buffer (w * h floats) is made now, while
    // loading, rather than inside the first in-game frame.
    if (handle > 0) DepthFor(&BackBuffer(), nullptr);
    return handle;
}

void DepthBlocks::Reset(int w, int h)
{
    shift = 4;
    while (((std::max(w, 1) - 1) >> shift) >= 64) ++shift;
    rows.assign(size_t(std::max(h, 0)), 0);
}

void DepthArea::Add(int ax1, int ay1, int ax2, int ay2)
{
    if (ax1 >= ax2 || ay1 >= ay2) return;
    if (Empty()) {
        *this = {ax1, ay1, ax2, ay2};
        return;
    }
    x1 = std::min(x1, ax1);
    y1 = std::min(y1, ay1);
    x2 = std::max(x2, ax2);
    y2 = std::max(y2, ay2);
}

float* DepthFor(Pixels* pixels, const std::shared_ptr<Pixels>& owner, DepthArea** written, DepthBlocks** blocks)
{
    auto& buffers = DepthBuffers();
    // Kept screen triangles hold pointers into these: they are painted before the list or a buffer changes.
    if (!std::all_of(buffers.begin(), buffers.end(), Live)) FlushScreenDraws();
    std::erase_if(buffers, [](const DepthBuffer& b) { return !Live(b); });
    for (DepthBuffer& b : buffers) {
        if (b.key != pixels) continue;
        bool same = b.ownerless ? !owner : (owner && !b.owner.owner_before(owner) && !owner.owner_before(b.owner));
        if (!same) continue;
        if (b.w != pixels->w || b.h != pixels->h) {
            FlushScreenDraws();
            b.w = pixels->w;
            b.h = pixels->h;
            b.depth.assign(size_t(b.w) * size_t(b.h), INFINITY);
            b.written = {};
            b.blocks.Reset(b.w, b.h);
        }
        if (written) *written = &b.written;
        if (blocks) *blocks = &b.blocks;
        return b.depth.data();
    }
    FlushScreenDraws();
    DepthBuffer b;
    b.key = pixels;
    b.owner = owner;
    b.ownerless = !owner;
    b.w = pixels->w;
    b.h = pixels->h;
    b.depth.assign(size_t(b.w) * size_t(b.h), INFINITY);
    b.blocks.Reset(b.w, b.h);
    buffers.push_back(std::move(b));
    if (written) *written = &buffers.back().written;
    if (blocks) *blocks = &buffers.back().blocks;
    return buffers.back().depth.data();
}

const float* FindDepth(const Pixels* pixels)
{
    FlushScreenDraws(); // kept screen triangles write depth
    for (const DepthBuffer& b : DepthBuffers())
        if (b.key == pixels && Live(b)) return b.depth.data();
    return nullptr;
}

void ClearAllDepth()
{
    FlushScreenDraws(); // kept screen draws hold pointers into the buffers
    DepthBuffers().clear();
}

} // namespace model

namespace {

// Works out the clear of one buffer under a rectangle and shrinks its written area at once; the fill itself
// follows (DepthClearRows::Fill). False when the rectangle misses what draws wrote.
bool PlanDepthClear(DepthBuffer& b, int originX, int originY, int width, int height, DepthClearRows* out)
{
    int x1 = std::max(originX, 0), y1 = std::max(originY, 0);
    int x2 = std::min(originX + width, b.w), y2 = std::min(originY + height, b.h);
    if (x1 >= x2 || y1 >= y2) return false;
    model::DepthArea& d = b.written;
    const model::DepthBlocks& k = b.blocks;
    if (x1 == 0 && y1 == 0 && x2 == b.w && y2 == b.h) {
        // The whole buffer: every written block, wherever the written area says. Kept screen draws dropped
        // before a whole-screen clear (their own clear among them) leave written blocks the area no longer holds.
        const uint64_t all = k.Touching(0, b.w);
        *out = {b.depth.data(), b.blocks.rows.data(), b.w, k.shift, 0, 0, b.w, b.h, all, all};
        d = {};
        return true;
    }
    // Outside the written area every depth is +inf already: only the overlap is filled.
    const int fx1 = std::max(x1, d.x1), fy1 = std::max(y1, d.y1);
    const int fx2 = std::min(x2, d.x2), fy2 = std::min(y2, d.y2);
    if (fx1 >= fx2 || fy1 >= fy2) return false;
    // Of the overlap, only the written blocks of each row are filled. A block's bit clears where the part of
    // it inside the written area lies inside the clear: its rest is +inf already.
    const uint64_t touched = k.Touching(fx1, fx2);
    *out = {b.depth.data(), b.blocks.rows.data(), b.w, k.shift, fx1, fy1, fx2, fy2, touched,
            touched & ~(d.x1 < x1 ? k.Touching(d.x1, x1) : 0) & ~(d.x2 > x2 ? k.Touching(x2, d.x2) : 0)};
    // The area shrinks where the clear spans it whole one way; a clear inside it leaves it as it was.
    if (x1 <= d.x1 && x2 >= d.x2) {
        if (y1 <= d.y1) d.y1 = std::max(d.y1, y2);
        else if (y2 >= d.y2) d.y2 = std::min(d.y2, y1);
    } else if (y1 <= d.y1 && y2 >= d.y2) {
        if (x1 <= d.x1) d.x1 = std::max(d.x1, x2);
        else if (x2 >= d.x2) d.x2 = std::min(d.x2, x1);
    }
    if (d.Empty()) d = {};
    return true;
}

} // namespace

void DepthClearRows::Fill(int fromRow, int toRow) const
{
    for (int y = std::max(fromRow, y1); y < std::min(toRow, y2); ++y) {
        uint64_t dirty = blocks[size_t(y)] & touched;
        blocks[size_t(y)] &= ~inside;
        float* row = depth + size_t(y) * size_t(stride);
        while (dirty) {
            // One fill for each stretch of neighbouring written blocks.
            const int first = std::countr_zero(dirty);
            const int end = first + std::countr_one(dirty >> first);
            dirty = end >= 64 ? 0 : dirty & (~uint64_t(0) << end);
            const int from = std::max(x1, first << shift), to = std::min(x2, end << shift);
            FillFloats(row + from, size_t(to - from), INFINITY);
        }
    }
}

int PlanModelDepthClear(const Pixels* target, int originX, int originY, int width, int height,
                        DepthClearRows* out, int room)
{
    const auto under = [target](const DepthBuffer& b) { return b.key == target && Live(b); };
    auto& buffers = DepthBuffers();
    if (std::count_if(buffers.begin(), buffers.end(), under) > room) return -1;
    int planned = 0;
    for (DepthBuffer& b : buffers)
        if (under(b) && PlanDepthClear(b, originX, originY, width, height, out + planned)) ++planned;
    return planned;
}

bool HasModelDepth(const Pixels* target)
{
    const auto& buffers = DepthBuffers();
    return std::any_of(buffers.begin(), buffers.end(), [target](const DepthBuffer& b) { return b.key == target; });
}

void ClearModelDepth(const Pixels* target, int originX, int originY, int width, int height)
{
    if (target == &BackBuffer()) FlushScreenDraws(); // kept screen triangles write the screen's depth
    for (DepthBuffer& b : DepthBuffers()) {
        DepthClearRows rows;
        if (b.key == target && Live(b) && PlanDepthClear(b, originX, originY, width, height, &rows))
            rows.Fill(rows.y1, rows.y2);
    }
}

bool DeleteModelHandle(int handle)
{
    return Models().Remove(handle);
}

void ModelsShutdown()
{
    Models().Clear();
    model::ClearAllDepth();
    model::CurrentProjection() = model::Projection{};
}

} // namespace kit

using kit::ModelOf;

ModelHandle KitLoadModel(const char* path)
{
    if (!path || !*path) return -1;
    std::vector<uint8_t> bytes;
    if (!kit::ReadWholeFile(path, bytes)) return -1;
    return kit::model::AddModelFromBytes(bytes.data(), bytes.size(), kit::FolderOf(path));
}

ModelHandle KitLoadModelTexturesBeside(const char* path)
{
    if (!path || !*path) return -1;
    std::vector<uint8_t> bytes;
    if (!kit::ReadWholeFile(path, bytes)) return -1;
    return kit::model::AddModelFromBytes(bytes.data(), bytes.size(), kit::FolderOf(path), true);
}

int KitDeleteModel(ModelHandle model)
{
    kit::FlushScreenDraws(); // kept triangles read its textures
    return kit::DeleteModelHandle(model) ? 0 : -1;
}

int KitDrawModel(ModelHandle model)
{
    kit::model::Model* m = ModelOf(model);
    if (!m) return -1;
    kit::DrawState& s = kit::State();
    kit::model::RenderTarget t;
    t.pixels = kit::TargetPixels(&t.originX, &t.originY, &t.width, &t.height);
    if (!t.pixels) return -1;
    std::shared_ptr<kit::Pixels> owner;
    if (s.targetHandle != kKitBackBuffer)
        if (kit::Image* img = kit::GetImage(s.targetHandle)) owner = img->store;
    t.clipX1 = s.clipX1;
    t.clipY1 = s.clipY1;
    t.clipX2 = s.clipX2;
    t.clipY2 = s.clipY2;
    t.depth = kit::model::DepthFor(t.pixels, owner, &t.written, &t.blocks);
    kit::model::RenderModel(*m, kit::model::CurrentProjection(), t);
    return 0;
}

int KitSetPerspective(double fov)
{
    if (!(fov > 0.001 && fov < 3.14)) return -1;
    auto& p = kit::model::CurrentProjection();
    p.orthographic = false;
    p.fov = fov;
    return 0;
}

int KitSetOrthographic(double size)
{
    if (!(size > 0) || !std::isfinite(size)) return -1;
    auto& p = kit::model::CurrentProjection();
    p.orthographic = true;
    p.orthoSize = size;
    return 0;
}

int KitSetCameraScreenCenter(double x, double y)
{
    if (!kit::Finite({x, y})) return -1;
    auto& p = kit::model::CurrentProjection();
    p.centerX = x;
    p.centerY = y;
    return 0;
}

int KitSetCamera(ModelHandle model, double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                 double targetZ, double upX, double upY, double upZ)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || !kit::Finite({eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ})) return -1;
    m->hasCamera = true;
    m->camera = {{eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ}, {upX, upY, upZ}};
    return 0;
}

int KitSetModelScale(ModelHandle model, double sx, double sy, double sz)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || !kit::Finite({sx, sy, sz})) return -1;
    m->scale = {sx, sy, sz};
    return 0;
}

int KitSetModelPosition(ModelHandle model, double x, double y, double z)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || !kit::Finite({x, y, z})) return -1;
    m->position = {x, y, z};
    return 0;
}

int KitSetModelRotation(ModelHandle model, double rx, double ry, double rz)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || !kit::Finite({rx, ry, rz})) return -1;
    m->rotation = {rx, ry, rz};
    return 0;
}

int KitSetModelOpacity(ModelHandle model, double rate)
{
    kit::model::Model* m = ModelOf(model);
    if (!m) return -1;
    m->opacity = std::isfinite(rate) ? std::clamp(rate, 0.0, 1.0) : 0.0;
    return 0;
}

int KitSetMeshRate(ModelHandle model, int mesh, double rate)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || mesh < 0 || size_t(mesh) >= m->meshRate.size()) return -1;
    m->meshRate[size_t(mesh)] = std::isfinite(rate) ? std::clamp(rate, 0.0, 1.0) : 0.0;
    return 0;
}

int KitSetMaterialBlendMode(ModelHandle model, int material, int mode, int param)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || material < 0 || size_t(material) >= m->materialBlend.size() || !kit::IsBlendMode(mode)) return -1;
    m->materialBlend[size_t(material)] = mode;
    m->materialParam[size_t(material)] = kit::ClampBlendParameter(param);
    return 0;
}

int KitAttachAnimation(ModelHandle model, int index)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || index < 0 || size_t(index) >= m->data.animations.size()) return -1;
    m->animation = index;
    m->animationTime = 0;
    return 0;
}

int KitSetModelAnimationTime(ModelHandle model, int attach, double time)
{
    kit::model::Model* m = ModelOf(model);
    if (!m || attach != 0 || m->animation < 0 || !std::isfinite(time)) return -1;
    double duration = m->data.animations[size_t(m->animation)].duration;
    m->animationTime = std::clamp(time, 0.0, duration);
    return 0;
}
