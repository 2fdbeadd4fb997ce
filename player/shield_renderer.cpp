// The player's shield as a posed, animated 3D model, rendered into 240 x 240 pictures that the shield drawing
// shows as sprites: the newest picture and a ring of ten older ones for the after-images.
//
// The model renders through the kit's device-style pipeline, as a small 3D device of its own would: the
// camera looks from (0, 0, -515) with its up pointing down, which turns the frame upside down; the frame is
// read back as a bottom-up bitmap, which turns it upright again and leaves it mirrored; the drawing mirrors
// it back. The model and its textures are read from the archive straight into memory.
#include "player/player_local.h"

#include "services/services.h"

#include <cmath>
#include <cstdint>

ShieldRenderer gShieldRenderer;

namespace {

constexpr int kImageSize = 240;
constexpr const char* kShieldModelPaths[3] = {"RES\\TD\\seb", "RES\\TD\\procs", "RES\\TD\\HolyC"};

// A picture is rendered when it is first shown, from the pose it was taken in: a render depends on its pose
// alone, and most frames show no picture at all (without a glow every draw of them adds nothing). One entry
// per picture held in the ring or as the newest, and a spare.
struct PendingPicture {
    ImageHandle image = 0;
    bool pending = false;
    KitDeviceRender render{};
};
PendingPicture gPendingPictures[12];

void DeleteShieldImage(ImageHandle& handle)
{
    if (handle > 0) KitDeleteHandle(handle);
    handle = 0;
}

bool HeldElsewhereInRing(ImageHandle handle)
{
    for (ImageHandle image : gShieldImages.ring)
        if (image == handle) return true;
    return gShieldImages.newest[0] == handle;
}

// The picture's entry: its own when it has one, else one whose picture is no longer held.
PendingPicture& PendingEntryFor(ImageHandle image)
{
    for (PendingPicture& p : gPendingPictures)
        if (p.image == image) return p;
    for (PendingPicture& p : gPendingPictures)
        if (p.image <= 0 || !HeldElsewhereInRing(p.image)) return p;
    return gPendingPictures[0]; // not reached: at most eleven pictures are held
}

// The picture for the newest render: the oldest ring picture is dropped and, when nothing else shows it, its
// image is drawn over instead of being deleted and made again.
ImageHandle TakeOldestForNewest()
{
    ImageHandle oldest = gShieldImages.ring[9];
    for (int k = 9; k > 0; --k) gShieldImages.ring[k] = gShieldImages.ring[k - 1];
    gShieldImages.ring[0] = gShieldImages.newest[0];
    gShieldImages.newest[0] = 0;
    int w = 0, h = 0;
    if (oldest > 0 && !HeldElsewhereInRing(oldest) && KitGetImageSize(oldest, &w, &h) == 0 && w == kImageSize &&
        h == kImageSize)
        return oldest;
    // Shared with another entry (a jump's image stays as ring entry 0 and the newest): deleted, as the
    // entries holding it then show nothing.
    DeleteShieldImage(oldest);
    return KitCreateImage(kImageSize, kImageSize);
}

void ReleaseShieldRenderer()
{
    if (gShieldRenderer.model > 0) KitDeleteModel(gShieldRenderer.model);
    gShieldRenderer = ShieldRenderer{};
}

} // namespace

void ShieldYawPitchRoll(double yaw, double pitch, double roll, double out[4][4])
{
    // Row vectors: roll about z, then pitch about x, then yaw about y (world = Rz * Rx * Ry).
    const double cy = std::cos(yaw), sy = std::sin(yaw);
    const double cp = std::cos(pitch), sp = std::sin(pitch);
    const double cr = std::cos(roll), sr = std::sin(roll);
    const double rz[3][3] = {{cr, sr, 0.0}, {-sr, cr, 0.0}, {0.0, 0.0, 1.0}};
    const double rx[3][3] = {{1.0, 0.0, 0.0}, {0.0, cp, sp}, {0.0, -sp, cp}};
    const double ry[3][3] = {{cy, 0.0, -sy}, {0.0, 1.0, 0.0}, {sy, 0.0, cy}};
    double zx[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) zx[i][j] = rz[i][0] * rx[0][j] + rz[i][1] * rx[1][j] + rz[i][2] * rx[2][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = i == 3 && j == 3 ? 1.0 : 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = zx[i][0] * ry[0][j] + zx[i][1] * ry[1][j] + zx[i][2] * ry[2][j];
}

void InitShieldRenderer(int character)
{
    // Called once a run; a renderer left from before is released first rather than leaked.
    if (gShieldRenderer.live) ShutdownShieldRenderer();
    gShieldRenderer.live = 1;
    const int index = character >= 0 && character <= 2 ? character : 0;
    // The model names its textures with a folder of their own ("TD/porigon/"); they lie beside the model.
    gShieldRenderer.model = KitLoadModelTexturesBeside(kShieldModelPaths[index]);
    if (gShieldRenderer.model <= 0) {
        // The game runs on without the rendered shield.
        gShieldRenderer.model = -1;
        KitReportAssetProblem(kShieldModelPaths[index], "the shield model did not load: the shield is not drawn");
    }
    gShieldRenderer.clock = 0;
    LoadEquipmentModels();
}

int RenderShieldModel(int time, double yaw, double pitch, double roll)
{
    if (gShieldRenderer.model <= 0) return -1;
    // The animation clock runs on; the model's set loops at its own length.
    gShieldRenderer.clock += time;
    KitDeviceRender render{};
    ShieldYawPitchRoll(yaw, pitch, roll, render.world);
    render.eye[2] = -515.0;
    render.up[1] = -0.1;
    render.fovY = 0.07853982;
    render.nearZ = 1.0;
    render.farZ = 1000.0;
    // The light is switched on but never set: the default white light shines along +z.
    render.lightDirection[2] = 1.0;
    render.ambient = 0xFFFFFF;
    render.seconds = double(gShieldRenderer.clock) / 600.0;
    const ImageHandle image = TakeOldestForNewest();
    if (image <= 0) return -1;
    gShieldImages.newest[0] = image;
    PendingPicture& entry = PendingEntryFor(image);
    entry.image = image;
    entry.pending = true;
    entry.render = render;
    return 0;
}

void ReadyShieldPicture(ImageHandle image)
{
    if (image <= 0 || gShieldRenderer.model <= 0) return;
    for (PendingPicture& p : gPendingPictures) {
        if (p.image != image || !p.pending) continue;
        p.pending = false;
        KitRenderModelLikeDevice(gShieldRenderer.model, image, &p.render);
        return;
    }
}

void ShutdownShieldRenderer()
{
    // Safe to call again: everything is cleared as it goes.
    for (PendingPicture& p : gPendingPictures) p = PendingPicture{};
    DeleteShieldImage(gShieldImages.newest[0]);
    for (ImageHandle& image : gShieldImages.ring) DeleteShieldImage(image);
    ReleaseShieldRenderer();
    for (ModelHandle& model : gEquipmentModels) {
        if (model > 0) KitDeleteModel(model);
        model = -1;
    }
}
