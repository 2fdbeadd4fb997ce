// The glowing equipment models: the crimson note and the three characters' shields, drawn as additive 3D
// objects at a rival's shield and in the event scenes. Also the six-frame count of the melee cue, which the
// avatar shows during the second melee step.
#include "player/player_local.h"

#include "services/services.h"

ModelHandle gEquipmentModels[4] = {-1, -1, -1, -1};

namespace {

constexpr const char* kEquipmentModelPaths[4] = {"RES\\TD\\CrimsonNote", "RES\\TD\\seb", "RES\\TD\\procs",
                                                 "RES\\TD\\venti"};
constexpr double kModelScale = 28.0;
// Materials set to glow; more than any of the models has.
constexpr int kGlowMaterials = 80;

} // namespace

void LoadEquipmentModels()
{
    for (ModelHandle& model : gEquipmentModels) {
        if (model > 0) KitDeleteModel(model);
        model = -1;
    }
    KitSetCameraScreenCenter(400.0, 300.0);
    for (int k = 0; k < 4; ++k) gEquipmentModels[k] = KitLoadModel(kEquipmentModelPaths[k]);
    for (ModelHandle model : gEquipmentModels) {
        if (model <= 0) continue;
        KitSetModelScale(model, kModelScale, kModelScale, kModelScale);
        KitSetCamera(model, 0.0, 0.0, -515.0, 0.0, 0.0, 0.0, 0.0, 0.1, 0.0);
        gEquipmentAnimAttach = KitAttachAnimation(model, 1);
        for (int material = 0; material < kGlowMaterials; ++material)
            KitSetMaterialBlendMode(model, material, BlendModeAdd, 255);
    }
}

void DrawEquipmentModel(int model, int alpha, int x, int y)
{
    if (model < 0 || model > 3) return;
    const ModelHandle handle = gEquipmentModels[model];
    if (handle <= 0) return;
    KitSetModelOpacity(handle, alpha * 0.05);
    const double scale = kModelScale * gCameraZoom;
    KitSetModelScale(handle, scale, scale, scale);
    const double X = x + 100;
    const double Y = y - 50;
    const double px = (X - 400.0) * 2.05 + (X - 800.0) + X;
    const double py = -((Y - 300.0) * 2.05 + (Y - 600.0) + Y);
    KitSetModelPosition(handle, px, py, 1600.0);
    KitSetModelRotation(handle, gEquipmentModelRotation[0] + Y * 0.0005, gEquipmentModelRotation[1] + X * 0.0005,
                        gEquipmentModelRotation[2]);
    KitDrawModel(handle);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void StepMeleeCue()
{
    if (gPaused) return;
    if (gSixFrameTick != gMeleeStartTick) return;
    // 255 wraps to 0 on the first tick of the step; then one count per tick up to 4.
    if (gMeleeCue == 255 || gMeleeCue < 4) gMeleeCue = uint8_t(gMeleeCue + 1);
}
