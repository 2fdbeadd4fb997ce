// Inside the effect subsystem: the per-type steps and draws of the effect slots, the images they share,
// and the flags the draw passes raise for their sounds.
#pragma once

#include "fx/effects.h"

extern ImageHandle gDashRingImage;       // DashRing.png
extern ImageHandle gPaperImage;          // obj/paper.png
extern ImageHandle gHeatFieldImage;      // taikikenRED.png, one column 512 px high
extern ImageHandle gShipExpImages[4];    // shipEXP.bmp
extern ImageHandle gBlackExpImages[20];  // blackEXP.bmp
extern ImageHandle gBurstRingImages[2];  // Laser_mainGUN4.png

// Draw-pass sound requests, played once after the slot pass when the game is not paused.
extern uint8_t gPlayerHitSoundPending;
extern uint8_t gScatterSoundPending;

// The ring slots' steps and draws of the simple sprite types. Each returns 1 when it knows the type.
int UpdateSpriteEffect(int slot);
int DrawSpriteEffect(int slot, double originX, double originY);

// The reserved slots: 79, 80 and 81 by type.
void UpdateReservedEffect(int slot);
void DrawReservedEffect(int slot, double originX, double originY);

// One image of gEffectImages, or -1 when the index left in a slot lies outside the table.
ImageHandle EffectImageAt(int index);

void ClearSparks();
void ResetFragmentsAndBolts();
void ResetPaperScraps();
void LoadEffectImageSet();
