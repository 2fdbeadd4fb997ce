// The terrain of stages 1 to 6: lists of composite shapes (rows, clusters, rings, groups of rocks) whose
// pieces vary with the running prop count, so the same list always gives the same map.
#include "stage/stage_local.h"

#include "player/player.h"
#include "services/services.h"

#include <cmath>

namespace {

// The running count n of the layout rules.
int N() { return gPropCount; }

// A loose rock at a world point.
void R(int x, int y) { PlaceLooseRock(0, 0, x, y); }

// A line of k clusters, each 18 cells right and 2 down from the one before.
void C(int x, int y, int k = 1)
{
    // Example: C(174, 65, 4) puts clusters at cells (174, 65), (192, 67), (210, 69) and (228, 71).
    for (int i = 0; i < k; ++i) PlaceStoneCluster(x + 18 * i, y + 2 * i);
}

// The ring's centre cell is (2x, 2y): O(91, 61) centres at cell (182, 122). Most rings take the
// default radius of 440.
void O(int x, int y, int radius = 440) { PlaceStoneRing(x, y, radius); }

// coreHitPoints defaults to 0; a few stage 3 zones pass -1.
void Z(int cellX, int cellY, int radius, int coreHitPoints = 0) { AddDarkZone(cellX, cellY, radius, coreHitPoints); }

} // namespace

// Five slots 40 px apart go down from the cell, each shifted by +12 when n % 7 == 2 and by -6 when
// n % 3 == 1. For n = 16 both apply, giving 6. A skipped slot leaves a gap of 80 px in that row.
void PlaceStoneRow(int cellX, int cellY)
{
    bool skipped = false;
    for (int k = 0; k < 5; ++k) {
        const int n = N();
        const int ox = (n % 7 == 2 ? 12 : 0) - (n % 3 == 1 ? 6 : 0);
        // One slot per row stays empty; the count does not move, so the next slot is filled.
        if (!skipped && n % 15 == 1) {
            skipped = true;
            continue;
        }
        PlaceStone(cellX, cellY, ox, 40 * k, 0);
    }
}

// Three pairs of rows at cellX - halfGap and cellX + halfGap, each pair 4 + extraStep cells below
// the last. Example: (180, 130, 2, 1) gives rows at x 178 and 182 with y 130, 135 and 140.
void PlaceStoneRowPairs(int cellX, int cellY, int8_t halfGap, int8_t extraStep)
{
    for (int i = 0; i < 3; ++i) {
        PlaceStoneRow(cellX - halfGap, cellY);
        PlaceStoneRow(cellX + halfGap, cellY);
        cellY += extraStep + 4;
    }
}

void PlaceBoulderColumn(int cellX, int count, int offsetX)
{
    // The count is wrapped into 0..7, negatives included: -1 gives 7 boulders and 8 gives none.
    const int c = ((count % 8) + 8) % 8;
    for (int i = 0; i < c; ++i) {
        const int n = N();
        // Each boulder climbs one cell row and 25 px. Its x shift is 2 * (n % 7 - 3) with a sign
        // chosen by n % 3, so it stays within 6 px of offsetX.
        const int s = n % 3 == 1 ? 1 : -1;
        PlaceBoulder(cellX, 156 - i, offsetX + 2 * s * (n % 7 - 3), -25 * i);
    }
    const int n = N();
    // When n % 4 is 2 or 3, one loose rock goes 24 px left or right of the column's world x (by
    // n's parity). Its height 7825 - 75 c is taken from the column's height c.
    if (n % 4 == 2 || n % 4 == 3) PlaceLooseRock(0, 0, 50 * cellX + offsetX + (n % 2 ? 24 : -24), 7825 - 75 * c);
}

void PlaceRockMound()
{
    PlaceBoulder(76, 160, 0, 36);
    PlaceBoulder(76, 160, 44, 75);
    PlaceBoulder(76, 160, -44, 75);
    PlaceBoulder(76, 160, 0, 150);
    PlaceBoulder(76, 160, 88, 150);
    PlaceBoulder(76, 160, -88, 150);
    // The six boulders stand in rows of one, two and three. The loose rock goes on the right or
    // left side depending on n's parity.
    const int s = N() % 2 ? 1 : -1;
    PlaceLooseRock(76, 160, 136 * s, 174);
}

void PlaceRockPile()
{
    PlaceLooseRock(148, 96, 40, 10);
    PlaceLooseRock(148, 96, 46, 0);
    PlaceLooseRock(148, 96, 60, -10);
    PlaceLooseRock(148, 96, 100, -20);
    PlaceBoulder(148, 96, 0, 0);
}

void PlaceRockGroup(int cellX, int cellY, uint8_t raised)
{
    PlaceLooseRock(cellX, cellY, 60, 40);
    PlaceLooseRock(cellX, cellY, 70, 0);
    PlaceLooseRock(cellX, cellY, 40, 10);
    PlaceLooseRock(cellX, cellY, -44, 10);
    PlaceBoulder(cellX, cellY, 0, 0);
    // `raised` lifts the rocks west of the centre boulder by 54 px and the two rocks five cells
    // east by 50 px.
    const int k = raised ? 24 : -30;
    PlaceLooseRock(cellX, cellY, -68, k + 20);
    PlaceLooseRock(cellX, cellY, -50, k + 10);
    PlaceLooseRock(cellX, cellY, -90, k);
    PlaceLooseRock(cellX + 3, cellY, 40, 30);
    PlaceLooseRock(cellX + 3, cellY, -50, 20);
    const int j = raised ? 50 : 0;
    PlaceLooseRock(cellX + 5, cellY, -40, j + 10);
    PlaceLooseRock(cellX + 5, cellY, 0, j);
    PlaceBoulder(cellX + 3, cellY, 0, 20);
}

void PlaceStoneCluster(int cellX, int cellY)
{
    struct Piece {
        int dx, dy;
    };
    // Seven stones at these fixed cell offsets. Their pixel offsets and variants come from the
    // count n read before each stone.
    static constexpr Piece kCells[7] = {{0, 0}, {5, 1}, {-6, -1}, {2, 4}, {-3, 4}, {-3, -4}, {2, -4}};
    for (int piece = 0; piece < 7; ++piece) {
        const int n = N();
        const double dn = n;
        // Variant 1 when n % 5 == 3, otherwise 2 when n % 8 == 3. Example: n = 11 gives variant 2,
        // with r = 71.
        const int variant = n % 5 == 3 ? 1 : (n % 8 == 3 ? 2 : 0);
        const double r = n % 60 + 60;
        const double c = std::cos(dn);
        const double s = std::sin(dn);
        int ox = 0, oy = 0;
        switch (piece) {
        // Pieces 0 and 1 move along one axis only, at a fixed 80 px scale. The other pieces sit at
        // angle n radians and radius 60..119.
        case 0: ox = TruncToInt(80.0 * c - 20.0); break;
        case 1: oy = TruncToInt(80.0 * s - 30.0); break;
        case 2: ox = TruncToInt(r * c); oy = TruncToInt(r * s); break;
        case 3: ox = TruncToInt(r * c); oy = TruncToInt(r * s + 10.0); break;
        case 4: ox = TruncToInt(r * c); oy = TruncToInt(r * s + 18.0); break;
        case 5: ox = TruncToInt(r * c + 10.0); oy = TruncToInt(r * s - 20.0); break;
        default: ox = TruncToInt(r * c); oy = TruncToInt(r * s + 20.0); break;
        }
        PlaceStone(cellX + kCells[piece].dx, cellY + kCells[piece].dy, ox, oy, variant);
    }
}

void PlaceStoneRingAtCell(int cellX, int cellY, int radius)
{
    // The starting angle is the count after the ring's first placement plus half a radian, so
    // rings placed later turn differently.
    double theta = N() + 0.5;
    PlaceStone(cellX, cellY, 0, 0, 0);
    int withRock = 0;
    for (int i = 0; i < 6; ++i) {
        const int n = N();
        // Once any stone sees an n that is a multiple of 8, the last argument stays 1 for the rest
        // of that ring.
        if (n % 8 == 0) withRock = 1;
        theta += 1.0367255756846319; // 0.33 pi: six steps nearly close the circle
        const double a = theta + (n % 5 - 2) * 0.12;
        // The radius moves by (n % 9 - 4) * 23, which is -92..92, scaled by 0.8..1.2. Example: n =
        // 0 gives radius - 92, since (2 % 5 - 2) is 0. The angle moves by up to 0.24 rad.
        const int rho = radius + TruncToInt((1.0 + ((n + 2) % 5 - 2) * 0.1) * ((n % 9 - 4) * 23));
        PlaceStone(cellX, cellY, TruncToInt(rho * std::cos(a)), TruncToInt(rho * std::sin(a)), withRock);
    }
}

void PlaceStoneRing(int x, int y, int radius)
{
    PlaceStoneRingAtCell(2 * x, 2 * y, radius);
}

void PlaceStoneRingRow(int row, int count)
{
    // Rows are 18 cells apart with rings 26 cells apart, and odd rows start 12 cells further
    // right. Example: row 2 has rings at x 26, 52, ... 312 on y 36.
    const int b = 18 * row;
    int a = row % 2 == 0 ? 26 : 38;
    for (int i = 0; i < count; ++i, a += 26) PlaceStoneRingAtCell(a, b, 440);
}

void ThinPropsInRect(int x, int y, int width, int height)
{
    // Among the active props strictly inside the rectangle, in record order, the 1st, 4th, 7th and
    // so on are kept and the rest are reset, so about two thirds go.
    int k = 0;
    for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
        const PropRecord& prop = gProps[p];
        if (prop.active != 1) continue;
        if (!(x < prop.worldX && prop.worldX < x + width && y < prop.worldY && prop.worldY < y + height)) continue;
        // Removed props keep their records and grid entries as inactive ones.
        if (k % 3 != 0) ResetProp(p);
        ++k;
    }
}

void ConvertRocksToBooks()
{
    for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
        PropRecord& prop = gProps[p];
        switch (prop.imageIndex) {
        case 3:
        case 11:
        case 17:
        case 18:
        case 19:
            prop.imageIndex = 100;
            // Records whose number mod 5 is 2, 3 or 4 take image 101. They also lose grabbable and
            // get 30 hit points and a 36 px radius.
            if (p % 5 >= 2) {
                prop.imageIndex = 101;
                prop.grabbable = 0;
                prop.hitPoints = 30;
                prop.radius = 36;
            }
            break;
        case 4:
        case 14: prop.imageIndex = 101; break;
        default: break;
        }
        // Only zones already added are seen, so stage 5 adds its zones before this call. Props
        // with image 2 are kept even inside a zone.
        if (IsPointInDarkZone(prop.worldX, prop.worldY) && prop.imageIndex != 2) ResetProp(p);
    }
}

// Every shape reads the running prop count, so inserting, removing or reordering any call changes
// every piece placed after it.
void BuildStage1Layout()
{
    ResetAllProps();
    R(8300, 7000), R(4300, 6000), R(4600, 6100), R(4100, 5700), R(12500, 7000), R(12300, 6900), R(9000, 9000);
    R(8000, 7100), R(7300, 12000), R(7350, 11700), R(6350, 9000), R(7000, 9200);

    C(174, 65, 4), C(200, 78, 4);
    for (int i = 0; i <= 8; ++i) {
        // c is 15 for i = 0 and 14 for i = 1, falling to 11 at i = 8. Example: line i = 0 starts
        // at cell (310, 70), the point (40, 40) moved 15 cluster steps along.
        const int c = TruncToInt(15 - 0.5 * i);
        C(40 + 8 * i + 18 * c, 40 + 11 * i + 2 * c, 3);
    }
    C(282, 168, 2), C(144, 274, 2), C(134, 283, 2), C(106, 290, 2), C(132, 303, 11), C(158, 316, 10), C(286, 219);
    C(66, 235, 3), C(292, 250, 2), C(282, 259, 3), C(192, 158, 2), C(156, 154);

    O(91, 61, 820), O(91, 91, 220), O(91, 101, 440), O(10, 113, 640), O(30, 130, 440), O(75, 104, 440);
    O(105, 104, 800), O(125, 144, 440), O(90, 113, 640), O(116, 90, 680), O(112, 126, 440), O(33, 77, 440);
    O(42, 63, 500), O(120, 20, 440), O(110, 30, 440);

    PlaceRockGroup(200, 150, 0);
}

void BuildStage2Layout()
{
    ResetAllProps();
    R(8300, 7000), R(8800, 7800), R(5000, 9800), R(6900, 10450), R(8000, 13000), R(7700, 12900), R(10700, 11500);
    R(11700, 11800), R(12700, 10800), R(12200, 8800);

    C(104, 128, 3), C(112, 139, 2), C(84, 146, 2), C(92, 157, 2), C(168, 125, 4), C(194, 138, 4), C(220, 151, 5);
    C(126, 181, 2), C(160, 205, 2), C(188, 198, 3), C(216, 191, 3), C(284, 239, 2), C(166, 54, 2);

    O(72, 51, 440), O(52, 31, 440), O(45, 125, 440), O(75, 125, 440), O(85, 115, 440);
    // This cluster line sits between the ring lists; moving it would reshape every ring after it.
    C(130, 232, 2);

    O(105, 144, 440), O(80, 80, 440), O(125, 124, 440), O(135, 125, 440), O(161, 100, 440), O(151, 110, 440);
    O(149, 97, 400), O(155, 144, 440), O(145, 144, 440), O(125, 154, 440), O(121, 150, 440), O(151, 160, 800);
    O(151, 21, 600), O(155, 28, 500), O(41, 150, 440), O(31, 160, 600), O(144, 50, 440), O(124, 40, 700);
    O(134, 36, 600), O(101, 36, 600), O(91, 36, 600), O(21, 26, 600), O(32, 21, 500), O(62, 129, 440);

    PlaceRockGroup(180, 280, 1);
}

void BuildStage3Layout()
{
    ResetAllProps();
    C(198, 98), C(188, 107, 2), C(92, 157, 2), C(54, 173, 2);
    O(50, 65), O(60, 61), O(80, 85), O(94, 85), O(104, 109), O(114, 115);
    PlaceRockGroup(82, 108, 0);
    O(134, 135), O(144, 130), O(156, 125);

    C(312, 232, 2), C(288, 290, 2), C(296, 301, 3);
    O(118, 155);
    C(74, 246, 2), C(52, 284, 3), C(68, 306, 2);
    O(60, 125);
    C(162, 276, 2), C(152, 285, 2);
    O(60, 145), O(90, 152), O(82, 160);
    PlaceRockGroup(124, 162, 0);
    O(114, 70);
    C(156, 154), C(216, 191);
    O(157, 48), O(151, 51), O(134, 60), O(134, 66);
    PlaceRockPile();
    O(81, 45), O(101, 40), O(121, 37);

    C(168, 125, 3), C(70, 195, 3), C(60, 204, 3), C(86, 217, 3);
    O(157, 20), O(150, 30);
    C(84, 55, 3), C(74, 64, 3), C(300, 170, 3), C(254, 175, 3), C(298, 190);

    // Stage 3 does not call ConvertRocksToBooks, so its zones remove none of the props placed
    // above.
    Z(214, 45, 8), Z(189, 46, 8), Z(221, 61, 6), Z(216, 76, 3), Z(216, 136, 3), Z(200, 100, 9, -1);
    Z(190, 72, 6), Z(170, 81, 6), Z(180, 94, 3), Z(220, 213, 4), Z(237, 253, 8, -1), Z(220, 275, 8);
    Z(260, 285, 8), Z(250, 271, 5), Z(83, 233, 6), Z(93, 223, 4), Z(101, 231, 3), Z(101, 201, 6, -1);
    Z(81, 209, 8), Z(61, 181, 8), Z(81, 180, 4), Z(150, 154, 3), Z(170, 148, 2), Z(160, 168, 2);
    Z(50, 219, 9), Z(190, 169, 2), Z(182, 160, 3), Z(172, 170, 2), Z(197, 220, 2), Z(195, 227, 2);
}

void BuildStage4Layout()
{
    // This layout does not reset the props itself; it relies on the loader's ResetAllProps before
    // buildLayout.
    PlaceStoneRowPairs(180, 130, 2, 1), PlaceStoneRowPairs(180, 150, 2, 0), PlaceStoneRowPairs(180, 162, 3, 0);
    PlaceStoneRowPairs(180, 175, 2, 0), PlaceStoneRowPairs(180, 192, 2, 0), PlaceStoneRowPairs(180, 206, 4, 0);
    PlaceStoneRowPairs(180, 221, 2, 1), PlaceStoneRowPairs(180, 243, 2, 2), PlaceStoneRowPairs(160, 200, 2, 1);
    PlaceStoneRowPairs(160, 180, 2, 1), PlaceStoneRowPairs(160, 228, 2, 0), PlaceStoneRowPairs(160, 238, 3, 0);
    PlaceStoneRowPairs(160, 250, 4, 0), PlaceStoneRowPairs(200, 200, 2, 1), PlaceStoneRowPairs(200, 180, 2, 1);
    PlaceStoneRowPairs(200, 228, 2, 0), PlaceStoneRowPairs(200, 238, 3, 0), PlaceStoneRowPairs(200, 250, 4, 0);

    C(130, 232, 2), C(138, 243), C(92, 248, 2), C(64, 255, 9), C(72, 266, 3), C(108, 270, 2), C(180, 278, 4);
    C(152, 285, 4), C(278, 299, 4), C(70, 286, 3), C(160, 296), C(214, 302, 4), C(60, 295, 2), C(168, 307, 2);
    C(68, 306, 2), C(122, 312, 2), C(238, 244, 3), C(310, 252), C(264, 257), C(254, 266, 2);
}

void BuildStage5Layout()
{
    PlaceRockMound();
    // 16 rows of 12 rings, 192 in all, before the thinning below.
    for (int row = 2; row <= 17; ++row) PlaceStoneRingRow(row, 12);

    ThinPropsInRect(10000, 10000, 2000, 4000), ThinPropsInRect(8000, 5000, 5000, 2000);
    ThinPropsInRect(3000, 12000, 7000, 3000), ThinPropsInRect(4000, 4000, 4000, 4000);

    // The boulder columns come after the thinning, so none of them are thinned.
    PlaceBoulderColumn(70, 2, 12), PlaceBoulderColumn(72, 3, 0), PlaceBoulderColumn(74, 2, -12);

    Z(100, 200, 3), Z(90, 210, 5), Z(86, 197, 5), Z(160, 199, 4), Z(300, 190, 3), Z(294, 206, 4), Z(141, 170, 2);
    Z(241, 180, 4), Z(201, 90, 4), Z(234, 117, 3), Z(134, 67, 3), Z(244, 257, 5), Z(264, 266, 4), Z(244, 286, 4);
    Z(231, 267, 4);

    ConvertRocksToBooks();
}

void BuildStage6Layout()
{
    // Stage 6 adds no zones of its own, so the conversion's removal sees only the zones present
    // before the layout ran.
    for (int row = 2; row <= 17; ++row) PlaceStoneRingRow(row, 12);

    ThinPropsInRect(2000, 4000, 6000, 4000), ThinPropsInRect(11000, 1000, 17000, 8000);
    ThinPropsInRect(1000, 8000, 4000, 3500), ThinPropsInRect(5000, 11000, 16000, 11000);
    ThinPropsInRect(4000, 8000, 2000, 9000), ThinPropsInRect(12000, 8000, 14000, 9000);

    ConvertRocksToBooks();
}
