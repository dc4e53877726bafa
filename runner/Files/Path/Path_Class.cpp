/*
 * Edits a list of control points and derives from it the polyline that followers move along. The
 * editing methods change the points or settings and then call Recompute, which rebuilds the
 * computed points from scratch, straight or smoothed, and sums up distances, length and time.
 * GetPosition reads just that derived data, so a new method that changes points, kind, closed flag
 * or precision must end in Recompute too, or positions go stale.
 */
#include "Files/Path/Path_Class.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPiFloat = 3.1415927f;
// Compared with squared distances, which saves a square root: 16 is 4 * 4.
constexpr float kSubdivideMinSquared = 16.0f;  // pieces shorter than 4 pixels are not split
constexpr float kCentreBoundStart = 100000000.0f;

// Speed is averaged along with the position, so smoothing blends speeds around a corner as well.
PathPoint Mid(const PathPoint& a, const PathPoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

float SquaredDistance(const PathPoint& a, const PathPoint& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

int32_t CPath::AddPoint(float x, float y, float speed) {
    const int32_t index = GetCount();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    // An index equal to the count is allowed, and AddPoint relies on it to append.
    if (index < 0 || index > GetCount()) return;
    m_Points.insert(m_Points.begin() + index, PathPoint{x, y, speed});
    Recompute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || index >= GetCount()) return;
    m_Points[static_cast<size_t>(index)] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    m_Points.erase(m_Points.begin() + index);
    Recompute();
}

void CPath::Clear() {
    m_Points.clear();
    Recompute();
}

void CPath::AssignPoints(const std::vector<PathPoint>& points) {
    m_Points = points;
    Recompute();
}

void CPath::SetKind(int32_t kind) {
    // The unsigned cast turns negative kinds into large numbers, so one comparison catches both
    // sides: -1 becomes straight.
    m_Kind = static_cast<uint32_t>(kind) > 1 ? kPathKindStraight : kind;
    Recompute();
}

void CPath::SetClosed(bool closed) {
    m_Closed = closed;
    Recompute();
}

void CPath::SetPrecision(int32_t precision) {
    m_Precision = std::clamp(precision, 0, kPathPrecisionMax);
    Recompute();
}

void CPath::Assign(const CPath& other) {
    if (&other == this) return;
    m_Kind = other.m_Kind;
    m_Closed = other.m_Closed;
    m_Precision = other.m_Precision;
    // The computed points are not copied; Recompute derives the same ones from the same inputs.
    m_Points = other.m_Points;
    Recompute();
}

void CPath::Append(const CPath* other) {
    if (other == nullptr || other->m_Points.empty()) return;
    // Inserting a vector's own range into itself is not allowed, since growth would invalidate the
    // iterators being read.
    const std::vector<PathPoint> copy = other->m_Points;  // the other may be this path
    m_Points.insert(m_Points.end(), copy.begin(), copy.end());
    Recompute();
}

void CPath::Reverse() {
    if (m_Points.size() < 2) return;
    std::reverse(m_Points.begin(), m_Points.end());
    Recompute();
}

void CPath::Shift(float dx, float dy) {
    for (PathPoint& p : m_Points) {
        p.x += dx;
        p.y += dy;
    }
    Recompute();
}

// Hands fn the offset of a point from the centre of the bounding box, to change in place, and
// leaves speeds alone. With x from 0 to 10 the centre is 5, so Mirror turns 0 into offset -5, then
// 5, then x = 10. For an empty path the start bounds cancel out and nothing is moved.
template <typename Fn>
void CPath::TransformAboutCentre(Fn fn) {
    float minX = kCentreBoundStart, minY = kCentreBoundStart;
    float maxX = -kCentreBoundStart, maxY = -kCentreBoundStart;
    for (const PathPoint& p : m_Points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float cx = (minX + maxX) / 2;
    const float cy = (minY + maxY) / 2;
    for (PathPoint& p : m_Points) {
        float x = p.x - cx;
        float y = p.y - cy;
        fn(&x, &y);
        p.x = x + cx;
        p.y = y + cy;
    }
    Recompute();
}

void CPath::Mirror() {
    TransformAboutCentre([](float* x, float*) { *x = -*x; });
}

void CPath::Flip() {
    TransformAboutCentre([](float*, float* y) { *y = -*y; });
}

void CPath::Rotate(float degrees) {
    const float r = degrees * kPiFloat / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    TransformAboutCentre([c, s](float* x, float* y) {
        // The signs suit a y axis that points down: at 90 degrees the offset (1, 0) becomes (0,
        // -1), which is up.
        const float nx = *x * c + *y * s;
        const float ny = *y * c - *x * s;
        *x = nx;
        *y = ny;
    });
}

void CPath::Scale(float sx, float sy) {
    TransformAboutCentre([sx, sy](float* x, float* y) {
        *x *= sx;
        *y *= sy;
    });
}

PathPoint CPath::GetPoint(int32_t index) const {
    if (index < 0 || index >= GetCount()) return {0.0f, 0.0f, 1.0f};
    return m_Points[static_cast<size_t>(index)];
}

PathPoint CPath::GetPosition(double fraction) const {
    const size_t count = m_Computed.size();
    if (count == 0) return {0.0f, 0.0f, 100.0f};
    auto point = [this](size_t i) {
        const PathComputedPoint& c = m_Computed[i];
        return PathPoint{c.x, c.y, c.speed};
    };
    // A length of 0 means the computed points coincide, so the first stands for them all.
    if (count == 1 || m_Length == 0.0f || fraction < 0.0 || fraction == 0.0) return point(0);
    if (fraction >= 1.0) return point(count - 1);
    // Example: open straight points (0, 0), (10, 0), (10, 10) have distances 0, 10, 20. Fraction
    // 0.75 gives d = 15, the search stops at i = 1, and t = 0.5 yields (10, 5). Stopping at count
    // - 2 keeps i + 1 inside the list.
    const double d = m_Length * fraction;
    size_t i = 0;
    while (i < count - 2 && !(m_Computed[i + 1].distance > d)) ++i;
    const PathComputedPoint& a = m_Computed[i];
    const PathComputedPoint& b = m_Computed[i + 1];
    // Points in the same place share a distance; this avoids dividing by zero.
    if (b.distance == a.distance) return point(i);
    const double t = (d - a.distance) / (b.distance - a.distance);
    return {static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t),
            static_cast<float>(a.speed + (b.speed - a.speed) * t)};
}

// The distance is a placeholder that Recompute fills in.
void CPath::AppendComputed(const PathPoint& p) { m_Computed.push_back({p.x, p.y, p.speed, 0.0f}); }

void CPath::ComputeStraight() {
    for (const PathPoint& p : m_Points) AppendComputed(p);
    // Repeating the first point makes the closing edge part of the length.
    if (m_Closed && !m_Points.empty()) AppendComputed(m_Points.front());
}

void CPath::ComputeSmooth() {
    const int32_t n = GetCount();
    if (n == 0) return;
    if (!m_Closed) AppendComputed(m_Points.front());
    // A closed path rounds all n corners, with the indices wrapping around; an open one leaves out
    // its two ends. Four open points give corners 1 and 2.
    const int32_t last = m_Closed ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i) {
        const PathPoint& p = m_Points[static_cast<size_t>((i - 1) % n)];
        const PathPoint& q = m_Points[static_cast<size_t>(i % n)];
        const PathPoint& r = m_Points[static_cast<size_t>((i + 1) % n)];
        Subdivide(m_Precision, Mid(p, q), q, Mid(q, r));
    }
    if (m_Closed) {
        // At precision 0 Subdivide adds nothing, so there may be no first point to repeat.
        if (!m_Computed.empty()) m_Computed.push_back(m_Computed.front());
    } else {
        AppendComputed(m_Points.back());
    }
}

// Adds points of the quadratic curve from p0 to p2 pulled towards p1, in order of travel: first
// half, middle, second half. The ends are not added, so depth d gives at most 2^d - 1 points. For
// (0, 0), (8, 0), (8, 8) the middle is (6, 2); one level deeper adds (3.5, 0.5) before it and
// (7.5, 4.5) after it, and there the 4 pixel limit stops the splitting.
void CPath::Subdivide(int32_t depth, PathPoint p0, PathPoint p1, PathPoint p2) {
    if (depth <= 0) return;
    const PathPoint m{(p0.x + 2 * p1.x + p2.x) / 4, (p0.y + 2 * p1.y + p2.y) / 4, (p0.speed + 2 * p1.speed + p2.speed) / 4};
    if (SquaredDistance(p0, p1) > kSubdivideMinSquared) Subdivide(depth - 1, p0, Mid(p0, p1), m);
    AppendComputed(m);
    if (SquaredDistance(p1, p2) > kSubdivideMinSquared) Subdivide(depth - 1, m, Mid(p1, p2), p2);
}

void CPath::Recompute() {
    m_Computed.clear();
    if (m_Kind == kPathKindSmooth) ComputeSmooth();
    else ComputeStraight();
    // Reset before the early return, so an emptied path reports 0 for both.
    m_Length = 0.0f;
    m_Time = 0.0f;
    if (m_Computed.empty()) return;
    m_Computed[0].distance = 0.0f;
    for (size_t i = 1; i < m_Computed.size(); ++i) {
        const PathComputedPoint& a = m_Computed[i - 1];
        PathComputedPoint& b = m_Computed[i];
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        const float segment = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        m_Length += segment;
        // The running sum is stored as it is, so distances do not decrease and the last one equals
        // m_Length, as the search in GetPosition expects.
        b.distance = m_Length;
        // Time for a follower moving 1 pixel a step at 100 percent: 50 pixels between speeds 100
        // and 50 average 75 percent and take about 66.7.
        m_Time += segment / (((a.speed + b.speed) * 0.5f) / 100.0f);
    }
}
