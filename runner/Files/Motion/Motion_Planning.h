#pragma once
// Stepwise motion planning: an instance steps toward a goal point while
// avoiding collisions, walking straight (linear) or steering around obstacles
// by trying directions that fan out from the goal's (potential), or a whole
// path is planned by simulating such steps and recording the positions.
//
// The spot test is Command_IsPlaceFree with the object argument and the
// check-all flag: obj kTargetAll (-3) tests against every instance (check all)
// or the solid ones; any other obj tests for not meeting obj. Positions and
// directions change only through CInstance::SetPosition and SetDirection.
// A goal or a speed that is not a finite number (or a goal beyond what a
// position can hold) never moves anything; a spot beyond it is never free.
// Main thread only.

#include <cstdint>

class CInstance;
class CPath;

// The potential planner's settings, shared by every instance.
struct MotionPotentialSettings {
    float maxRotation = 30.0f;   // largest change of direction per step, degrees
    float rotationStep = 10.0f;  // increment between tried directions, degrees
    float ahead = 3.0f;          // steps ahead a tried direction must be free
    bool onTheSpot = true;       // when no direction works, turn on the spot
};

// A planned path stops after this many steps (false, instance restored): a
// tiny speed or a huge length factor would otherwise run practically for ever.
constexpr int32_t kMotionPathMaxSteps = 10000;
// A potential path fails after more stalls in a row than this.
constexpr int32_t kMotionPathMaxStalls = 100;
// Every point of a planned path has this speed.
constexpr float kMotionPathPointSpeed = 100.0f;

// Degrees from (x1, y1) toward (x2, y2), y growing downward: 0 east, 90 up,
// 270 down; 0 for the same point.
float Motion_PointDirection(double x1, double y1, double x2, double y2);

// One straight step toward (x, y); true when the goal was within reach (also
// when its spot was taken and the instance stayed).
bool Motion_LinearStep(CInstance* instance, double x, double y, double speed, int32_t obj, bool checkAll);
// Fills the path (straight, open) with the steps toward the goal; true when
// they reach it. The instance ends where it started.
bool Motion_LinearPath(CInstance* instance, CPath* path, double x, double y, double speed, int32_t obj,
                       bool checkAll);

// Each of the three numbers below 1 (or not a number) becomes 1.
void Motion_PotentialSettings(double maxRotation, double rotationStep, double ahead, bool onTheSpot);
MotionPotentialSettings Motion_GetPotentialSettings();
// The settings back to their initial values.
void Motion_ResetPotentialSettings();

// Moves one step in direction d when the turn from the instance's direction
// is within the maximum rotation and the spots one and `ahead` steps along
// are free; true when it moved.
bool Motion_PotentialTryDirection(double d, CInstance* instance, double speed, int32_t obj, bool checkAll);
// One steering step toward (x, y); true when the goal was within reach.
bool Motion_PotentialStep(CInstance* instance, double x, double y, double speed, int32_t obj, bool checkAll);
// Fills the path (straight, open) with steering steps toward the goal; false
// for a factor below 1 or a speed not above 0, when the path grows longer
// than factor times the straight distance, or after more than
// kMotionPathMaxStalls steps in a row without progress. The instance ends
// where it started.
bool Motion_PotentialPath(CInstance* instance, CPath* path, double x, double y, double speed, double factor,
                          int32_t obj, bool checkAll);
