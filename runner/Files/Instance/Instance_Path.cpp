// Following a path: starting it, one step along it, and the end actions
// (0 stop, 1 restart, 2 continue, 3 reverse).

#include <cmath>

#include "Files/Instance/Instance_Class.h"

namespace {

// Keeps an instance moving along a path as a fraction from 0 to 1 plus an anchor, m_PathStartX and
// m_PathStartY, which marks where the path's first point lies in the room. StartPath checks the
// path and sets both, so it must succeed before AdvancePath has anything to do. AdvancePath moves
// the fraction, applies the end action at either end, then turns and scales the offset from the
// first point and adds it to the anchor.
constexpr double kPathPiSingle = 3.1415927410125732;

constexpr int32_t kPathEndStop = 0;
constexpr int32_t kPathEndRestart = 1;
constexpr int32_t kPathEndContinue = 2;
constexpr int32_t kPathEndReverse = 3;

struct PathPoint {
    float x, y, speed;
};

PathPoint PointAt(CPath* path, double fraction) {
    double x, y, speed;
    Instance_PathPosition(path, fraction, &x, &y, &speed);
    return PathPoint{static_cast<float>(x), static_cast<float>(y), static_cast<float>(speed)};
}

}  // namespace

void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                          int32_t endAction) {
    path_index = path;
    if (path < 0) return;
    CPath* p = Instance_PathGet(path);
    // The negated comparison refuses a NaN length along with zero and negative ones.
    if (p == nullptr || !(Instance_PathLength(p) > 0.0)) {
        path_index = -1;
        return;
    }
    path_speed = pathSpeed;
    // A negative speed runs the path backwards, so it begins at the far end.
    float startFraction = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    path_position = path_positionprevious = startFraction;
    path_scale = scale;
    if (scale < 0.0f) {
        path_index = -1;
        return;
    }
    path_orientation = orientation;
    path_endaction = endAction;
    if (relative) {
        m_PathStartX = x;
        m_PathStartY = y;
    } else {
        PathPoint at = PointAt(p, startFraction);
        SetPosition(at.x, at.y);
        // The anchor stands for fraction 0 even when a backward run starts at fraction 1, hence
        // the second lookup.
        PathPoint origin = PointAt(p, 0.0);
        m_PathStartX = origin.x;
        m_PathStartY = origin.y;
    }
}

bool CInstance::AdvancePath() {
    if (path_index < 0) return false;
    CPath* p = Instance_PathGet(path_index);
    double length = Instance_PathLength(p);
    if (p == nullptr || !(length > 0.0)) return false;

    auto a = static_cast<float>(static_cast<double>(path_orientation) * kPathPiSingle / 180.0);
    auto c = static_cast<float>(std::cos(static_cast<double>(a)));
    auto s = static_cast<float>(std::sin(static_cast<double>(a)));

    PathPoint here = PointAt(p, path_position);
    // The step shrinks as the scale grows: path speed 4, point speed 100, scale 2 and length 200
    // give 4 * 0.5 / 200 = 0.01.
    float f = here.speed / (path_scale * 100.0f);
    path_position = path_position + path_speed * f / static_cast<float>(length);

    bool ended = false;
    if (path_position >= 1.0f || path_position <= 0.0f) {
        // Resting on an end with no speed does not count as reaching it.
        ended = path_speed != 0.0f;
        // The start end was passed: below 0, or exactly 0 while running backwards.
        bool atStart = path_position < 0.0f || (path_position == 0.0f && path_speed < 0.0f);
        switch (path_endaction) {
            case kPathEndStop:
                if (path_speed != 0.0f) {
                    path_position = 1.0f;
                    // Later calls return at once, but this step still places the instance through
                    // p.
                    path_index = -1;
                }
                break;
            case kPathEndRestart:
                // The overshoot carries into the next lap: 1.03 becomes 0.03, and -0.03 becomes
                // 0.97.
                path_position = atStart ? path_position + 1.0f : path_position - 1.0f;
                break;
            case kPathEndContinue: {
                PathPoint p0 = PointAt(p, 0.0);
                PathPoint p1 = PointAt(p, 1.0);
                float dx = p1.x - p0.x, dy = p1.y - p0.y;
                // Moving the anchor by the turned and scaled start-to-end offset makes the next
                // lap begin where this one ended.
                float rx = path_scale * (c * dx + s * dy);
                float ry = path_scale * (c * dy - s * dx);
                if (atStart) {
                    path_position += 1.0f;
                    m_PathStartX -= rx;
                    m_PathStartY -= ry;
                } else {
                    m_PathStartX += rx;
                    m_PathStartY += ry;
                    path_position -= 1.0f;
                }
                break;
            }
            case kPathEndReverse:
                if (atStart) {
                    path_position = -path_position;
                    path_speed = std::fabs(path_speed);
                } else {
                    // The overshoot is reflected: 1.03 becomes 0.97.
                    path_position = 2.0f - path_position;
                    path_speed = -std::fabs(path_speed);
                }
                break;
            default:
                path_position = 1.0f;
                path_index = -1;
                break;
        }
    }

    PathPoint target = PointAt(p, path_position);
    PathPoint origin = PointAt(p, 0.0);
    float dx = target.x - origin.x, dy = target.y - origin.y;
    // With y growing downwards, an orientation of 90 takes the offset (10, 0) to about (0, -10),
    // which is up.
    float nx = m_PathStartX + path_scale * (c * dx + s * dy);
    float ny = m_PathStartY + path_scale * (c * dy - s * dx);

    // The displacement passes through the speed fields only to derive direction. Clearing speed
    // afterwards zeroes them again, so ordinary motion does not add the same step twice.
    if (nx - x != hspeed) {
        hspeed = nx - x;
        ComputeDirectionSpeed();
    }
    if (ny - y != vspeed) {
        vspeed = ny - y;
        ComputeDirectionSpeed();
    }
    if (speed != 0.0f) {
        speed = 0.0f;
        ComputeHVSpeed();
    }
    if (nx != x || ny != y) {
        x = nx;
        y = ny;
        m_BBoxDirty = true;
    }
    return ended;
}
