/*
 * Moves an instance one step towards a goal, either straight or by trying directions that turn
 * further and further away from it, and plans whole paths by repeating such steps. The planners
 * really move the instance while PlannedPath records where it goes; Finish then writes the path
 * and puts the instance back, so every exit after the recorder is built has to go through it. The
 * potential functions share one settings record that stays in force between calls.
 */
#include "Files/Motion/Motion_Planning.h"

#include <cmath>
#include <vector>

#include "Files/Code/Code_Numbers.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Run/Run_Commands.h"

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;

MotionPotentialSettings s_Settings;

// A spot beyond the range of a position (single precision) is never free.
bool SpotFree(CInstance* instance, double x, double y, int32_t obj, bool checkAll) {
    const float fx = Number_ToSingle(x), fy = Number_ToSingle(y);
    return std::isfinite(fx) && std::isfinite(fy) && Command_IsPlaceFree(instance, fx, fy, obj, checkAll);
}

bool AtGoal(const CInstance* instance, double x, double y) { return instance->x == x && instance->y == y; }

// A goal a position can hold and a speed that is a number.
bool Usable(double x, double y, double speed) {
    return std::isfinite(Number_ToSingle(x)) && std::isfinite(Number_ToSingle(y)) && std::isfinite(speed);
}

// Into [0, 360).
double Wrap360(double d) {
    // fmod keeps the sign, so -90 stays -90 and then becomes 270. A tiny negative value plus 360
    // can round to 360 itself, which the last line turns into 0.
    d = std::fmod(d, kFullTurn);
    if (d < 0.0) d += kFullTurn;
    return d >= kFullTurn ? 0.0 : d;
}

// The points a planner records and the length the path will have, summed
// the way CPath sums its straight segments, so a check against the length
// needs no recompute of the path per step.
class PlannedPath {
public:
    explicit PlannedPath(CInstance* instance)
        : m_Instance(instance), m_X(instance->x), m_Y(instance->y), m_Direction(instance->direction) {}

    void Add(float x, float y) {
        if (!m_Points.empty()) {
            const double dx = static_cast<double>(x) - m_Points.back().x;
            const double dy = static_cast<double>(y) - m_Points.back().y;
            m_Length += static_cast<float>(std::sqrt(dx * dx + dy * dy));
        }
        m_Points.push_back(PathPoint{x, y, kMotionPathPointSpeed});
    }
    void AddInstance() { Add(m_Instance->x, m_Instance->y); }
    float Length() const { return m_Length; }

    // Writes the points into the path (straight, open), puts the instance back
    // where it started and answers the result.
    bool Finish(CPath* path, bool result) {
        path->SetKind(kPathKindStraight);
        path->SetClosed(false);
        path->AssignPoints(m_Points);
        m_Instance->SetPosition(m_X, m_Y);
        m_Instance->SetDirection(m_Direction);
        return result;
    }

private:
    CInstance* m_Instance;
    float m_X, m_Y, m_Direction;
    std::vector<PathPoint> m_Points;
    float m_Length = 0.0f;
};

}  // namespace

// Angles run counter-clockwise from the right while y grows downwards, so the atan2 angle is
// mirrored: dx 1, dy -1 gives -45 and answers 45; dx 1, dy 1 gives 45 and answers 315. Equal
// points answer 0.
float Motion_PointDirection(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0) return dy > 0.0 ? 270.0f : dy < 0.0 ? 90.0f : 0.0f;
    const double a = std::atan2(dy, dx) / kDegreesToRadians;
    return static_cast<float>(a <= 0.0 ? -a : kFullTurn - a);
}

// --- linear ---

bool Motion_LinearStep(CInstance* instance, double x, double y, double speed, int32_t obj, bool checkAll) {
    if (instance == nullptr || !Usable(x, y, speed)) return false;
    if (AtGoal(instance, x, y)) return true;
    const double ix = instance->x, iy = instance->y;
    const double d = std::hypot(x - ix, y - iy);
    const bool reached = speed >= d;
    // d is above 0 here, since AtGoal has dealt with equal points. From (0, 0) to (30, 40) at
    // speed 10, d is 50 and the step goes to (6, 8).
    const double tx = reached ? x : ix + (x - ix) * speed / d;
    const double ty = reached ? y : iy + (y - iy) * speed / d;
    if (SpotFree(instance, tx, ty, obj, checkAll)) {
        instance->SetDirection(Motion_PointDirection(ix, iy, tx, ty));
        instance->SetPosition(static_cast<float>(tx), static_cast<float>(ty));
    }
    // Tells that the goal lay within one step, even when the spot was taken and the instance
    // stayed put.
    return reached;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, double x, double y, double speed, int32_t obj,
                       bool checkAll) {
    if (instance == nullptr || path == nullptr || !(speed > 0.0) || !Usable(x, y, speed)) return false;
    PlannedPath planned(instance);
    for (int32_t step = 0; step < kMotionPathMaxSteps; ++step) {
        planned.AddInstance();
        const float bx = instance->x, by = instance->y;
        if (Motion_LinearStep(instance, x, y, speed, obj, checkAll)) {
            planned.Add(static_cast<float>(x), static_cast<float>(y));
            return planned.Finish(path, true);
        }
        // From an unchanged position the next step would end the same way, so planning stops here
        // instead of using up the step limit.
        if (instance->x == bx && instance->y == by) return planned.Finish(path, false);
    }
    return planned.Finish(path, false);
}

// --- potential ---

void Motion_PotentialSettings(double maxRotation, double rotationStep, double ahead, bool onTheSpot) {
    // A NaN fails the comparison and becomes 1 too. The minimum matters most for rotationStep, as
    // a step of 0 would keep the loop in Motion_PotentialStep from ending.
    const auto atLeastOne = [](double v) { return v >= 1.0 ? Number_ToSingle(v) : 1.0f; };
    s_Settings.maxRotation = atLeastOne(maxRotation);
    s_Settings.rotationStep = atLeastOne(rotationStep);
    s_Settings.ahead = atLeastOne(ahead);
    s_Settings.onTheSpot = onTheSpot;
}

MotionPotentialSettings Motion_GetPotentialSettings() { return s_Settings; }

void Motion_ResetPotentialSettings() { s_Settings = MotionPotentialSettings{}; }

bool Motion_PotentialTryDirection(double d, CInstance* instance, double speed, int32_t obj, bool checkAll) {
    if (instance == nullptr || !std::isfinite(d)) return false;
    d = Wrap360(d);
    double turn = std::fabs(Wrap360(instance->direction) - d);
    // Takes the shorter way round: from 350 to 10 the difference is 340, so the turn is 20.
    if (turn > kHalfTurn) turn = kFullTurn - turn;
    if (turn > s_Settings.maxRotation) return false;
    const double dx = std::cos(d * kDegreesToRadians) * speed, dy = -std::sin(d * kDegreesToRadians) * speed;
    const double x = instance->x, y = instance->y;
    // Tests two spots, not the line between them: with speed 4 and ahead 3, those 12 and 4 pixels
    // away. The instance changes after both pass, so a refused direction leaves it as it was.
    if (!SpotFree(instance, x + dx * s_Settings.ahead, y + dy * s_Settings.ahead, obj, checkAll)) return false;
    if (!SpotFree(instance, x + dx, y + dy, obj, checkAll)) return false;
    instance->SetDirection(d);
    instance->SetPosition(static_cast<float>(x + dx), static_cast<float>(y + dy));
    return true;
}

bool Motion_PotentialStep(CInstance* instance, double x, double y, double speed, int32_t obj, bool checkAll) {
    if (instance == nullptr || !Usable(x, y, speed)) return false;
    if (AtGoal(instance, x, y)) return true;
    // The last step goes directly to the goal, without the turn limit or the look-ahead.
    if (speed >= std::hypot(x - instance->x, y - instance->y)) {
        if (SpotFree(instance, x, y, obj, checkAll)) {
            instance->SetDirection(Motion_PointDirection(instance->x, instance->y, x, y));
            instance->SetPosition(static_cast<float>(x), static_cast<float>(y));
        }
        return true;
    }
    const double goal = Motion_PointDirection(instance->x, instance->y, x, y);
    // Fans out from the goal direction, lower angle first: with goal 90 and a step of 30 the tries
    // are 90, 60, 120, 30, 150 and so on. A successful try still returns false, because the goal
    // is not reached yet.
    for (double m = 0.0; m < kHalfTurn; m += s_Settings.rotationStep) {
        if (Motion_PotentialTryDirection(goal - m, instance, speed, obj, checkAll)) return false;
        if (m > 0.0 && Motion_PotentialTryDirection(goal + m, instance, speed, obj, checkAll)) return false;
    }
    // Turning in place lets a later step take directions that the turn limit ruled out now.
    if (s_Settings.onTheSpot) instance->SetDirection(static_cast<double>(instance->direction) + s_Settings.maxRotation);
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, double x, double y, double speed, double factor,
                          int32_t obj, bool checkAll) {
    if (instance == nullptr || path == nullptr || !(factor >= 1.0) || !(speed > 0.0) || !Usable(x, y, speed) ||
        !std::isfinite(factor))
        return false;
    PlannedPath planned(instance);
    planned.AddInstance();
    // With a distance of 100 and a factor of 4, planning fails once the recorded length passes
    // 400. The segment that reaches the goal is added without this check.
    const double longest = factor * std::hypot(x - instance->x, y - instance->y);
    float previous = planned.Length();
    int32_t stalls = 0;
    for (int32_t step = 0; step < kMotionPathMaxSteps; ++step) {
        if (Motion_PotentialStep(instance, x, y, speed, obj, checkAll)) {
            planned.Add(static_cast<float>(x), static_cast<float>(y));
            return planned.Finish(path, true);
        }
        planned.AddInstance();
        if (planned.Length() > longest) return planned.Finish(path, false);
        // An unchanged length means a step without movement. Some in a row are allowed, since
        // onTheSpot may be turning the instance towards a direction it can take.
        stalls = planned.Length() == previous ? stalls + 1 : 0;
        if (stalls > kMotionPathMaxStalls) return planned.Finish(path, false);
        previous = planned.Length();
    }
    return planned.Finish(path, false);
}
