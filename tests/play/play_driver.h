// The player's hand for play-through drivers: what a player does with the mouse and its buttons, worked out from
// what the screen shows (where the units, the player and the shield are). A stage's driver picks what to go
// for; these pieces fly there, aim, launch the shield and grab and throw with it.
#pragma once

#include "tests/play/play_through_support.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace playdriver {

using playthrough::Hand;
using playthrough::Point;

// The loadout's characters, and the difficulty the play-throughs are played on.
constexpr int kLisette = 0;
constexpr int kLion = 1;
constexpr int kEasy = DifficultyEasy;

constexpr int kLeftButton = 1;   // the player gun (and the dialogue's click)
constexpr int kRightButton = 2;  // the shield bash
constexpr int kMiddleButton = 4; // the shield gun

// The mouse stays this far inside the screen's edge (the game holds it within 10..790 and 10..590).
constexpr int kEdge = 12;

inline Point PlayerOnScreen() { return playthrough::ScreenOf(gPlayer.worldX, gPlayer.worldY); }

inline double DistanceToPlayer(double x, double y) { return std::hypot(x - gPlayer.worldX, y - gPlayer.worldY); }
inline double DistanceToPlayer(const UnitRecord& u) { return DistanceToPlayer(u.worldX, u.worldY); }

// In use and with hit points left.
inline bool Live(const UnitRecord& u) { return u.alive != 0 && u.hitPoints > 0; }

// Of the enemy missiles in flight, the live launcher nearest the player within `within` pixels (units of
// target class 2, which are not to be fought, never count); -1 for none.
inline int NearestMissileLauncher(double within)
{
    int best = -1;
    double bestDistance = within;
    for (const EnemyMissile& m : gEnemyMissiles) {
        if (!m.active || m.launcherUnit < 0 || m.launcherUnit >= kUnitCount) continue;
        const UnitRecord& u = gUnits[m.launcherUnit];
        if (!Live(u) || u.targetClass == 2) continue;
        const double d = DistanceToPlayer(u.worldX, u.worldY);
        if (d < bestDistance) {
            bestDistance = d;
            best = m.launcherUnit;
        }
    }
    return best;
}

// A unit that is there to be fought: in use and not yet brought down.
inline bool Standing(int unit)
{
    return unit >= 0 && unit < kUnitCount && gUnits[unit].alive != 0 && gUnits[unit].hitPoints > 0;
}

// A world point held inside the stage's map by `margin` pixels: outside it the player is drained.
inline void KeepInsideMap(double& x, double& y, double margin = 300)
{
    const StageInfo& map = CurrentStageInfo();
    x = std::clamp(x, margin, map.mapWidth - margin);
    y = std::clamp(y, margin, map.mapHeight - margin);
}

// Where the mouse goes to fly the player toward a world point: the point itself when it shows on the screen,
// else where the line from the player toward it meets the screen's edge.
inline Point SteerPoint(double worldX, double worldY)
{
    KeepInsideMap(worldX, worldY);
    const Point p = playthrough::ScreenOf(worldX, worldY);
    const Point me = PlayerOnScreen();
    double dx = p.x - me.x, dy = p.y - me.y;
    if (dx == 0 && dy == 0) dx = 1;
    double k = 1.0;
    if (me.x + dx > 800 - kEdge) k = std::min(k, (800 - kEdge - me.x) / dx);
    if (me.x + dx < kEdge) k = std::min(k, (kEdge - me.x) / dx);
    if (me.y + dy > 600 - kEdge) k = std::min(k, (600 - kEdge - me.y) / dy);
    if (me.y + dy < kEdge) k = std::min(k, (kEdge - me.y) / dy);
    return {int(std::lround(me.x + dx * k)), int(std::lround(me.y + dy * k))};
}

// The mouse held at least `reach` pixels from the player toward a world point (so that a press of the player gun
// fires rather than swings the melee weapon, and the flight keeps its speed).
inline Point AimPoint(double worldX, double worldY, int reach = 120)
{
    Point p = SteerPoint(worldX, worldY);
    const Point me = PlayerOnScreen();
    const double dx = p.x - me.x, dy = p.y - me.y, d = std::hypot(dx, dy);
    if (d < reach) {
        const double k = reach / std::max(d, 1.0);
        p = {int(me.x + dx * k), int(me.y + dy * k)};
    }
    p.x = std::clamp(p.x, kEdge, 800 - kEdge);
    p.y = std::clamp(p.y, kEdge, 600 - kEdge);
    return p;
}

// The play area on the screen, between the HUD's side panels (its bounds are outside it).
constexpr int kViewLeft = 100, kViewRight = 700, kViewTop = 20, kViewBottom = 580;

// A screen point well inside the play area, clear of the HUD's side panels.
inline bool WellInView(const Point& at)
{
    return at.x > kViewLeft && at.x < kViewRight && at.y > kViewTop && at.y < kViewBottom;
}

// The hand's mouse brought well inside the play area.
inline void KeepWellInView(Hand& h)
{
    h.x = std::clamp(h.x, kViewLeft + 1, kViewRight - 1);
    h.y = std::clamp(h.y, kViewTop + 1, kViewBottom - 1);
}

// The mouse on a unit, where the lock-on cursor builds locks on it: the unit itself while it shows well inside
// the screen and more than 90 pixels from the player there, else `reach` pixels toward it.
inline Point CursorOn(const UnitRecord& u, int reach = 150)
{
    const Point at = playthrough::ScreenOf(u.worldX, u.worldY);
    if (WellInView(at) && DistanceToPlayer(u) * gCameraZoom > 90) return at;
    return AimPoint(u.worldX, u.worldY, reach);
}

// Flies toward the unit; with `fire` the player gun's button is down, lifted for one pass in every `pulse` so
// that each press also moves a line of dialogue on.
inline Hand FlyAt(double worldX, double worldY, bool fire, int pass, int pulse = 24)
{
    Hand h;
    const Point p = AimPoint(worldX, worldY);
    h.x = p.x;
    h.y = p.y;
    if (fire && pass % pulse != 0) h.buttons = kLeftButton;
    return h;
}

// A charged beam about to fire (the last `frames` of its charge) whose line runs within `margin` pixels of the
// player: the hand flies square off the line, on the player's side of it, as fast as the mouse allows.
inline bool DodgeBeam(Hand& h, int frames = 48, double margin = 260)
{
    for (const UnitLaser& l : gUnitLasers) {
        if (l.state != LaserStateLive || l.timer < 19 || l.timer > 19 + frames) continue;
        const double cx = std::cos(l.angle), cy = std::sin(l.angle);
        const double px = gPlayer.worldX - l.muzzleX, py = gPlayer.worldY - l.muzzleY;
        const double along = px * cx + py * cy;
        const double side = -px * cy + py * cx; // signed distance from the beam's line
        if (along < 0 || std::fabs(side) > margin) continue;
        const double s = side >= 0 ? 1.0 : -1.0;
        const Point me = PlayerOnScreen();
        h.x = std::clamp(int(me.x - s * cy * 380), kEdge, 800 - kEdge);
        h.y = std::clamp(int(me.y + s * cx * 380), kEdge, 600 - kEdge);
        h.buttons = 0;
        return true;
    }
    return false;
}

// The nearest coin in free flight within `radius` pixels (healing ones only, when asked): a pass over it takes it.
inline const Coin* NearestCoin(double radius, bool healingOnly)
{
    const Coin* best = nullptr;
    for (const Coin& c : gCoins) {
        if (!c.active || (healingOnly && !c.healing)) continue;
        const double d = std::hypot(c.worldX - gPlayer.worldX, c.worldY - gPlayer.worldY);
        if (d < radius) {
            radius = d;
            best = &c;
        }
    }
    return best;
}

constexpr int kDashKey = 17;
constexpr int kFlareKey = 47;

// Enemy missiles in flight within `radius` pixels of the player.
inline int EnemyMissilesNear(double radius)
{
    int n = 0;
    for (const EnemyMissile& m : gEnemyMissiles)
        if (m.active && std::hypot(m.worldX - gPlayer.worldX, m.worldY - gPlayer.worldY) < radius) ++n;
    return n;
}

// Flares when a swarm of missiles closes in and none of the player's flares is out; a dash now and then on a
// long way, while the magic lasts. Each is a key pressed for one pass.
inline void UseFlaresAndDashes(Hand& h, int pass, double wayLeft, bool flares = true)
{
    if (flares && gPlayerFlareCount == 0 && EnemyMissilesNear(600) >= 3 && pass % 8 == 0) h.keys.push_back(kFlareKey);
    else if (wayLeft > 1500 && gMagic >= 1000 && pass % 30 == 0) h.keys.push_back(kDashKey);
}

// The shield rests on the player and a launch would take it.
inline bool ShieldReady()
{
    return gShieldStates[0] == ShieldStateIdle && gShieldRecovery == 0 && gShieldBusy[0] == 0;
}

// The right button over the passes of one launch of the shield at a world point. A swing keeps the button down
// until the shield has arrived (it then sweeps its blade there); a ram lets it go at once, so the shield rams
// what it meets and grabs what can be grabbed. With an item held, the launch uses the item (a light one is
// thrown along the shield's flight).
class ShieldHand {
public:
    void Launch(double worldX, double worldY, bool swing)
    {
        targetX_ = worldX;
        targetY_ = worldY;
        swing_ = swing;
        passes_ = 0;
        active_ = true;
    }
    bool Active() const { return active_; }

    // Sets the mouse and the right button of this pass; false once the launch is over (the hand is then free).
    bool Apply(Hand& h)
    {
        if (!active_) return false;
        ++passes_;
        if (passes_ == 1) {
            // the release before the press, so the press counts as new
            h.buttons &= ~kRightButton;
            return true;
        }
        if (passes_ == 2) {
            const Point p = playthrough::ScreenOf(targetX_, targetY_);
            h.x = std::clamp(p.x, kEdge, 800 - kEdge);
            h.y = std::clamp(p.y, kEdge, 600 - kEdge);
            h.buttons = (h.buttons & ~kLeftButton) | kRightButton;
            return true;
        }
        const bool flying = gShieldStates[0] == ShieldStateLaunched;
        if (swing_ && flying && passes_ < 120) {
            h.buttons = (h.buttons & ~kLeftButton) | kRightButton;
            return true;
        }
        h.buttons &= ~kRightButton;
        if (flying || (passes_ < 200 && !ShieldReady())) return true;
        active_ = false;
        return false;
    }

private:
    double targetX_ = 0, targetY_ = 0;
    bool swing_ = false;
    bool active_ = false;
    int passes_ = 0;
};

// The left button for an event scene's line read at leisure: pressed once every 40 passes, and only once the
// scene has faded in.
inline int ReadThenClick(int pass) { return gEventFade == 0 && pass % 40 == 0 ? kLeftButton : 0; }

// The event scene of this id is playing.
inline bool InEvent(int id) { return gSceneId == SceneEvent && gEventId == id; }

// An event scene's dialogue: the left button pressed now and then, as a player clicks the lines on.
inline Hand ClickThroughDialogue(int pass)
{
    Hand h;
    h.buttons = pass % 6 == 0 ? kLeftButton : 0;
    return h;
}

} // namespace playdriver
