// Stage 1's driver: a player's hand that fights the stage by what the screen shows, shared by the stage's
// play-throughs. It cuts a Brond's seized wisp with the shield's swing, grabs and throws a freed Brond, circles
// the protector's body while the guns work on it, shoots down the chains that close in, and flees while the
// shield is spent.
#pragma once

#include "tests/play/play_driver.h"

#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace stageone {

using playdriver::Hand;

// How the driver fights (found by playing; none is a rule of the game).
constexpr double kStandOff = 230;     // from a Brond while its seized wisp is cut
constexpr int kHealBelow = 75;        // life per cent below which healing coins come first
constexpr double kLead = 20;          // frames of a unit's motion a shield launch leads it by
constexpr int kShieldNeeded = 50;     // shield per cent without which a Brond or the hull is left alone
constexpr double kHullNear = 300;     // the protector's body is circled at this distance

class Stage1Driver {
public:
    // How far the driver backs off while its shield is spent (on normal the hull's turrets reach farther).
    explicit Stage1Driver(double fleeTo = 1600) : fleeTo_(fleeTo) {}

    // With this set the hull is never fought, and with nothing else left to fight the player keeps to the
    // map's far side from it, shooting down the chains that come close.
    bool leaveTheHull = false;
    // Set by a recorder after each setback: the hand then turns the mouse a little about the player, so that the
    // try after a rewind plays otherwise.
    int attempt = 0;

    Hand Next()
    {
        Hand h = Decide();
        if (attempt > 0 && gSceneId == SceneInGame) {
            const playthrough::Point me = playdriver::PlayerOnScreen();
            const double a = ((attempt * 37) % 9 - 4) * 0.12;
            const double dx = h.x - me.x, dy = h.y - me.y;
            h.x = std::clamp(int(me.x + dx * std::cos(a) - dy * std::sin(a)), playdriver::kEdge, 800 - playdriver::kEdge);
            h.y = std::clamp(int(me.y + dx * std::sin(a) + dy * std::cos(a)), playdriver::kEdge, 600 - playdriver::kEdge);
        }
        return h;
    }

    Hand Decide()
    {
        ++pass_;
        Observe();
        if (gSceneId == SceneEvent) return playdriver::ClickThroughDialogue(pass_);
        if (gSceneId != SceneInGame) return Hand{};
        Hand h;
        const int t = NearestTarget();
        if (t < 0 && leaveTheHull) return AwayFromTheHull();
        double d = 1e9;
        if (t >= 0) d = playdriver::DistanceToPlayer(gUnits[t]);
        const bool brond = t >= 0 && gUnits[t].behaviourType == UnitTypeBrond;
        fleeing_ = false;
        const bool hull = t >= 0 && gUnits[t].behaviourType == UnitTypeProtectorBody;
        // chains that circle close by are shot down on the way, but never while a Brond is fought
        const int threat = brond || d > 1200 ? -1 : NearestThreat(450);
        if ((gShieldRecovery > 0 || ((brond || hull) && gShield * 100 < gShieldMax * kShieldNeeded)) && d < fleeTo_) {
            // the shield spent: away from what is fought, and its missiles, until the shield stands again
            const UnitRecord& u = gUnits[t];
            const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX);
            h = playdriver::FlyAt(gPlayer.worldX + 600 * std::cos(a), gPlayer.worldY + 600 * std::sin(a), false, pass_);
            fleeing_ = true;
        } else if (threat >= 0) {
            const UnitRecord& c = gUnits[threat];
            const playthrough::Point p = playdriver::AimPoint(c.worldX, c.worldY, 100);
            h.x = p.x;
            h.y = p.y;
            if (pass_ % 24 != 0) h.buttons = playdriver::kLeftButton;
        } else if (brond) {
            // stand off on this side of the Brond, where the shield reaches its seized wisp
            const UnitRecord& u = gUnits[t];
            const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX);
            const playthrough::Point p = playdriver::SteerPoint(u.worldX + kStandOff * std::cos(a), u.worldY + kStandOff * std::sin(a));
            h.x = p.x;
            h.y = p.y;
        } else if (t >= 0) {
            const UnitRecord& u = gUnits[t];
            if (t != lastTarget_) retreating_ = false;
            lastTarget_ = t;
            if (d < (hull ? kHullNear : 150)) retreating_ = true;
            if (d > (hull ? kHullNear + 250 : 350)) retreating_ = false;
            if (retreating_) {
                const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX) + 0.8;
                h = playdriver::FlyAt(gPlayer.worldX + 200 * std::cos(a), gPlayer.worldY + 200 * std::sin(a), false, pass_);
            } else {
                const playthrough::Point p = playdriver::SteerPoint(u.worldX, u.worldY);
                h.x = p.x;
                h.y = p.y;
                if (d < 900 && pass_ % 24 != 0) h.buttons = playdriver::kLeftButton;
            }
        }
        // low on life: the healing coins first, unless a Brond is close
        if (gLife * 100 < gLifeMax * kHealBelow && (!brond || d > 1500))
            if (const Coin* c = playdriver::NearestCoin(900, true)) {
                const playthrough::Point p = playdriver::SteerPoint(c->worldX, c->worldY);
                h.x = p.x;
                h.y = p.y;
                h.buttons = 0;
            }
        if (brond && d < 1500) playdriver::UseFlaresAndDashes(h, pass_, d);
        else playdriver::UseFlaresAndDashes(h, pass_, d, false);
        if (playdriver::DodgeBeam(h)) {
            shield_.Apply(h);
            return h;
        }
        if (shield_.Apply(h)) return h;
        if (!playdriver::ShieldReady() || gStageFrame < 300) return h;
        if (gHeldItem.alive) {
            double x = gPlayer.worldX + 150 * std::cos(gPlayer.facing), y = gPlayer.worldY + 150 * std::sin(gPlayer.facing);
            if (t >= 0 && d < 400) x = gUnits[t].worldX, y = gUnits[t].worldY;
            shield_.Launch(x, y, false);
            shield_.Apply(h);
            return h;
        }
        if (t < 0 || fleeing_ || d > (brond ? kStandOff + 140 : 380)) return h;
        const UnitRecord& u = gUnits[t];
        if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) return h;
        if (u.behaviourType != UnitTypeBrond) {
            shield_.Launch(u.worldX + kLead * (u.worldX - prevX_[t]), u.worldY + kLead * (u.worldY - prevY_[t]), true);
        } else if (u.parentUnit >= 0 && playdriver::Standing(u.parentUnit)) {
            const UnitRecord& w = gUnits[u.parentUnit];
            const int k = u.parentUnit;
            shield_.Launch(w.worldX + kLead * (w.worldX - prevX_[k]), w.worldY + kLead * (w.worldY - prevY_[k]), true);
        } else {
            shield_.Launch(u.worldX, u.worldY, false);
        }
        shield_.Apply(h);
        return h;
    }

    int pass_ = 0;
    int lastCount_ = -1;
    int lastTarget_ = -1;
    bool retreating_ = false;
    bool fleeing_ = false;
    int lastLife_ = 0, lastShieldValue_ = 0;

private:
    Hand AwayFromTheHull()
    {
        Hand h;
        double x = 9000, y = 9000;
        for (const UnitRecord& u : gUnits)
            if (u.alive && u.hitPoints > 0 && u.behaviourType == UnitTypeProtectorHull) x = 18000 - u.worldX, y = 18000 - u.worldY;
        const int threat = NearestThreat(900);
        const Coin* coin = gLife * 100 < gLifeMax * kHealBelow ? playdriver::NearestCoin(900, true) : nullptr;
        if (coin) {
            const playthrough::Point p = playdriver::SteerPoint(coin->worldX, coin->worldY);
            h.x = p.x;
            h.y = p.y;
        } else if (threat >= 0) {
            const playthrough::Point p = playdriver::AimPoint(gUnits[threat].worldX, gUnits[threat].worldY, 100);
            h.x = p.x;
            h.y = p.y;
            if (pass_ % 24 != 0) h.buttons = playdriver::kLeftButton;
        } else {
            const playthrough::Point p = playdriver::SteerPoint(x, y);
            h.x = p.x;
            h.y = p.y;
        }
        if (playdriver::DodgeBeam(h)) h.buttons = 0;
        playdriver::UseFlaresAndDashes(h, pass_, 0, true);
        return h;
    }

    // The nearest chain member flying on the screen close by: they circle the player and shoot.
    static int NearestThreat(double bestD)
    {
        int best = -1;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!playdriver::Standing(i) || u.behaviourType != UnitTypeChain || !u.onScreen) continue;
            const double d = playdriver::DistanceToPlayer(u);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    }

    // The nearest stage target still standing; a hull that no weapon can hit is fought through its body (unless
    // it is left alone).
    int NearestTarget() const
    {
        int best = -1;
        double bestD = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!playdriver::Standing(i) || u.targetClass != 1) continue;
            if (leaveTheHull && u.behaviourType == UnitTypeProtectorHull) continue;
            int aim = i;
            if (!u.targetable) {
                for (int j = 0; j < kUnitCount; ++j)
                    if (playdriver::Standing(j) && gUnits[j].parentUnit == i && gUnits[j].targetable &&
                        gUnits[j].behaviourType == UnitTypeProtectorBody)
                        aim = j;
            }
            const double d = playdriver::DistanceToPlayer(gUnits[aim]);
            if (d < bestD) {
                bestD = d;
                best = aim;
            }
        }
        return best;
    }

    void Observe()
    {
        for (int i = 0; i < kUnitCount; ++i) {
            prevX_[i] = curX_[i];
            prevY_[i] = curY_[i];
            curX_[i] = gUnits[i].worldX;
            curY_[i] = gUnits[i].worldY;
        }
    }

    double fleeTo_;
    playdriver::ShieldHand shield_;
    double prevX_[kUnitCount] = {}, prevY_[kUnitCount] = {}, curX_[kUnitCount] = {}, curY_[kUnitCount] = {};
};

} // namespace stageone
