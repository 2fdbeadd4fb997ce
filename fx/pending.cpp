// Services of the projectile and effect subsystem that are not built yet, with minimal safe bodies (a
// neutral result, no crash) so that every caller builds against the real declarations. The work that
// builds a service moves its body out of here.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "services/stand_in_calls.h"

// Stands in until the effect images load it: the laser charge dots draw nothing until then.
ImageHandle gWhitePointImage;

// Effect slots of the warp-in portals: stand in until their owner is built.
void SpawnWarpInEffect(int kind, double x, double y) {}
void SpawnWarpInEffectLong(double x, double y) {}
void SpawnEffectType31(int variant, int kindAndMode, double x, double y, double fromX, double fromY) {}

// Event imp, menu particles, ribbons: stand in until their owners are built.
void PlaceEventObject(double x, double y) {}
// The event imp's images: the gunfire image load fills them; their owner draws them.
ImageHandle gEventImpImages[5];
ImageHandle gEventSpearImage;
void DrawBulletsAndEventObject(double originX, double originY) {}
MenuParticleControl gMenuParticleControl = {1, 0.35};
void SpawnMenuParticles(double scale) {}
void SpawnTitleSparkles() {}
void DrawMenuParticles() {}
void ResetMenuParticles() {}
void SpawnPoolParticleKind3(double x, double y, double scale, double speed, double angle) {}
void UpdatePoolParticles() { NoteStandInCall("UpdatePoolParticles"); }
void DrawPoolParticles(double originX, double originY) { NoteStandInCall("DrawPoolParticles"); }
void SpawnFreezeBurst(double x, double y) {}
void SpawnChargeParticlePair(int laser, int colour, double x, double y, double angle) {}
void SpawnLaserSpark(int radius, double x, double y) {}
void DrawEnemyHitFlashRing(int unit) {}
void UpdateRibbons(int tick) { NoteStandInCall("UpdateRibbons"); }
void DrawRibbons() { NoteStandInCall("DrawRibbons"); }
void ResetRibbons() {}
// The container covers: stand in until their owner is built (nothing drawn, no random draws).
void SpawnContainerCovers(double x, double y, double angle) {}
