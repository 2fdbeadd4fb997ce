// The stage table and what the loader chooses for each stage: music with its loop points and track volumes,
// background images and mode, goal type, background sprites, terrain and time.
#include "stage/stage_local.h"

#include <algorithm>

// Stored as a byte; LoadStage refuses any number at or past kStageTableRows, and CurrentStageInfo
// reads row 0 for one.
uint8_t gStageNumber;

// Row k is stage k, with row 0 used when no stage is running. The loader reads the start point and
// map width from the current row and sets gFullMapZoneScale = 15000 / (width - 4000), so no row
// may have a width of 4000.
const StageInfo gStageTable[kStageTableRows] = {
    {7000, 7000, 2500, 2500, 0.1, 0.1},      // no stage running
    {18000, 18000, 2300, 6000, 0.1, 0.1},    //
    {18000, 18000, 4600, 8600, 0.1, 0.1},    //
    {18000, 18000, 3000, 12500, 0.1, 0.1},   //
    {18000, 18000, 4300, 4000, 0.1, 0.1},    //
    {18000, 18000, 3000, 6000, 0.1, 0.1},    //
    {18000, 18000, 7000, 9000, 0.1, 0.1},    //
    {64000, 64000, 3000, 9000, -0.5, -0.5},  // the background moves with the camera
    {18000, 18000, 7000, 8000, 0.1, 0.1},    // survival
};

const StageInfo& CurrentStageInfo()
{
    // The number is a byte: anything past the table reads row 0 instead.
    return gStageTable[gStageNumber < kStageTableRows ? gStageNumber : 0];
}

// Leaves the heading alone and returns false while (x, y) is at least `band` inside every map
// edge. Outside that, it turns the heading toward the map's middle by at most `turn` and returns
// true, even on a step that is already heading inward.
bool TurnBackFromMapEdge(double& heading, double x, double y, double band, double turn)
{
    const StageInfo& map = CurrentStageInfo();
    if (x >= band && x <= map.mapWidth - band && y >= band && y <= map.mapHeight - band) return false;
    const double toMiddle = AngleToPoint(map.mapWidth / 2.0, map.mapHeight / 2.0, x, y);
    // std::clamp needs -turn <= turn, so `turn` must not be negative. A larger difference is cut
    // to `turn`, so a full turn-back takes several calls.
    heading += std::clamp(AngleDifference(heading, toMiddle), -turn, turn);
    return true;
}

namespace {

// A null path makes LoadMusic return -1 without loading anything; the -1 loop points would skip
// the loop set-up in any case.
constexpr StageMusic kNoMusic = {nullptr, -1, -1};

// Entry k - 1 is stage k, with fields in StageLoadSettings order. Stages 7 and 8 have no near
// layer and no terrain. Stage 5's third piece and stage 6's second have no loop points.
const StageLoadSettings kStageLoadSettings[8] = {
    // Stage 1
    {{{"RES\\BGM\\i73003_criminal-search.ogg", 20573, 70053}, kNoMusic, kNoMusic},
     {100, 100, 100}, &gCaveBackImage, &gCaveRockImage, 0, 1.0, 0, BgSpriteSetRubble, BuildStage1Layout, 600},
    // Stage 2
    {{{"RES\\BGM\\bacteria.ogg", 12820, 96262}, {"RES\\BGM\\DS-022m.ogg", 13238, 127288}, kNoMusic},
     {80, 100, 100}, &gCaveBackImage, &gCaveRockImage, 0, 1.0, 0, BgSpriteSetRubble, BuildStage2Layout, 600},
    // Stage 3
    {{{"RES\\BGM\\rinsen.ogg", 4000, 132946}, {"RES\\BGM\\DS-060m.ogg", 2000, 157800}, kNoMusic},
     {100, 100, 100}, &gCaveBackImage, &gCaveRockGreenImage, 0, 1.0, 0, BgSpriteSetPaperScreens, BuildStage3Layout,
     600},
    // Stage 4
    {{{"RES\\BGM\\DS-066m.ogg", 16160, 134405}, {"RES\\BGM\\fire.ogg", 1460, 77860}, kNoMusic},
     {100, 100, 100}, &gDarkWorldImage, &gCloudPurpleImage, 1, -0.055, 0, BgSpriteSetNone, BuildStage4Layout, 600},
    // Stage 5
    {{{"RES\\BGM\\Galaxy_loop.ogg", 112, 108912}, {"RES\\BGM\\taiji.ogg", 104874, 213044},
      {"RES\\BGM\\ryunomai.ogg", -1, -1}},
     {100, 80, 76}, &gLibraryBgImage, nullptr, 0, 1.0, 0, BgSpriteSetBooks, BuildStage5Layout, 300},
    // Stage 6
    {{{"RES\\BGM\\shakunetsu_waltz.ogg", 815, 201134}, {"RES\\BGM\\tw039.ogg", -1, -1}, kNoMusic},
     {100, 80, 100}, &gLibraryBgImage, &gCloudWhiteImage, 0, 1.0, 6, BgSpriteSetBooks, BuildStage6Layout, 600},
    // Stage 7
    {{{"RES\\BGM\\yamiuzu.ogg", 12260, 146200}, {"RES\\BGM\\ultimata.ogg", 8800, 124000}, kNoMusic},
     {100, 110, 100}, &gSkyBgImage, nullptr, 0, 1.0, 0, BgSpriteSetNone, nullptr, 500},
    // Stage 8
    {{{"RES\\BGM\\Engagement.ogg", 5867, 188157}, kNoMusic, kNoMusic},
     {100, 100, 100}, &gLavaBgImage, nullptr, 1, -0.0666, 1, BgSpriteSetNone, nullptr, 600},
};

} // namespace

const StageLoadSettings* FindStageLoadSettings(int stage)
{
    // Row 0 and any other number outside 1..8 give null. The loader then keeps its defaults and
    // 600 seconds.
    if (stage < 1 || stage > 8) return nullptr;
    return &kStageLoadSettings[stage - 1];
}
