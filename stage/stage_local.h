// What only the stage world's own files (and their tests) share: the stage background images and what the
// loader sets per stage, the inner steps of the background passes, and the composite shapes of the layouts.
#pragma once

#include "stage/stage.h"

#include <cstdint>

// ---- stage background images (loaded with a run's first stage) ---------------------------------------------

extern ImageHandle gCaveBackImage;      // "RES\gra\bg\caveBack.png"
extern ImageHandle gDarkWorldImage;     // "RES\gra\bg\yamiworld.png"
extern ImageHandle gLibraryBgImage;     // "RES\gra\bg\BG_hon.png"
extern ImageHandle gLavaBgImage;        // "UDT\bg\yougan_pre.png"
extern ImageHandle gCaveRockImage;      // "RES\gra\bg\caveiwa.png"
extern ImageHandle gCaveRockGreenImage; // "RES\gra\bg\caveiwa_green.png"
extern ImageHandle gCloudPurpleImage;   // "RES\gra\bg\cloud_purple.png"
extern ImageHandle gCloudWhiteImage;    // "RES\gra\bg\cloud_white.png"

// ---- what LoadStage sets per stage ----------------------------------------------------------------------------

struct StageMusic {
    const char* path;   // null: no piece
    int32_t loopBackMs; // -1: no loop points
    int32_t loopEndMs;
};

enum BgSpriteSet : uint8_t {
    BgSpriteSetNone = 0,
    BgSpriteSetRubble = 1,
    BgSpriteSetPaperScreens = 2,
    BgSpriteSetBooks = 3,
};

struct StageLoadSettings {
    StageMusic music[3]; // current, next, third
    uint8_t volumePercent[3];
    ImageHandle* farImage;
    ImageHandle* nearImage; // null: no near layer
    uint8_t scrollMode;
    double verticalFactor;
    uint8_t goalType;
    BgSpriteSet spriteSet;
    void (*buildLayout)(); // null: no terrain
    int16_t seconds;
};

// The settings of stages 1..8; null for any other number (the defaults stay, no layout, 600 seconds).
const StageLoadSettings* FindStageLoadSettings(int stage);

// ---- props ---------------------------------------------------------------------------------------------------

// Every cell and list empty, no list taken and the table's count 0 (the records themselves are left alone).
void EmptyPropGrid();

// ---- background passes ---------------------------------------------------------------------------------------

void MoveBgSprites(double stepX, double stepY);
void DrawBgSprites();
void CyclePaperScreenImage(int sprite);
void DrawFarBackgroundStrip();

// ---- layout shapes (cells of 50 world pixels) ----------------------------------------------------------------

void PlaceStoneRow(int cellX, int cellY);
void PlaceStoneRowPairs(int cellX, int cellY, int8_t halfGap, int8_t extraStep);
void PlaceBoulderColumn(int cellX, int count, int offsetX);
void PlaceRockMound();
void PlaceRockPile();
void PlaceRockGroup(int cellX, int cellY, uint8_t raised);
void PlaceStoneCluster(int cellX, int cellY);
// Six stones around a centre stone at the 50-pixel cell (cellX, cellY), base radius in world pixels.
void PlaceStoneRingAtCell(int cellX, int cellY, int radius);
// A ring centred on the world point (100 x, 100 y).
void PlaceStoneRing(int x, int y, int radius);
void PlaceStoneRingRow(int row, int count);

// ---- event scene ----------------------------------------------------------------------------------------------

// The update case of an event id (nothing for an id without one).
void UpdateEventScene(int eventId);

// ---- the meteor ---------------------------------------------------------------------------------------------

// The twelve slots in the order they are drawn for the drum angle phi: the front column first, the back last.
void MeteorPieceDrawOrder(double phi, int order[12]);
void SpawnMeteorPieceTrail(int unit);
void DrawMeteorPiece(int coreUnit, int slot);
// A piece of the destroyed core flying out along the angle of its record number, fading out by frame 180.
void DrawScatteredMeteorPiece(int coreUnit, int pieceUnit, ModelHandle model);
