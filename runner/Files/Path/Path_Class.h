#pragma once
// A path: control points {x, y, speed} with a kind (0 straight, 1 smooth), a
// closed flag and a smoothing precision, and the polyline computed from them
// with the distance along it, so a position at any fraction is quick to find.
// Every change recomputes the polyline, its length and its travel time.

#include <cstdint>
#include <vector>

constexpr int32_t kPathKindStraight = 0;
constexpr int32_t kPathKindSmooth = 1;
constexpr int32_t kPathPrecisionMax = 8;
constexpr int32_t kPathPrecisionDefault = 4;

// Speed is a factor in percent of the follower's path speed.
struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;
};

struct PathComputedPoint {
    float x, y, speed;
    float distance;  // along the polyline from the first computed point
};

class CPath {
public:
    // Appends a point; its index.
    int32_t AddPoint(float x, float y, float speed);
    // Before point `index`; the count appends; other indices do nothing.
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);  // inside the points only
    void DeletePoint(int32_t index);                                   // inside the points only
    void Clear();
    // Replaces every point at once (one recompute, for planners that build long paths).
    void AssignPoints(const std::vector<PathPoint>& points);

    // 0 straight, 1 smooth; any other value straight.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0 .. kPathPrecisionMax.
    void SetPrecision(int32_t precision);

    // Kind, closed flag, precision and points of the other path.
    void Assign(const CPath& other);
    // Copies of the other path's points after this one's (nothing for none).
    void Append(const CPath* other);
    void Reverse();  // nothing for fewer than 2 points
    void Shift(float dx, float dy);
    // About the centre of the points' bounding box: x mirrored, y flipped,
    // a turn by degrees (counter-clockwise on a y-down screen), a scale.
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Scale(float sx, float sy);

    // The point at a fraction of the length (0 start, 1 end): x, y and speed
    // interpolated along the polyline; (0, 0, 100) for an empty path.
    PathPoint GetPosition(double fraction) const;
    // Control point `index`; (0, 0, 1) outside the points.
    PathPoint GetPoint(int32_t index) const;

    float GetLength() const { return m_Length; }
    float GetTime() const { return m_Time; }
    int32_t GetCount() const { return static_cast<int32_t>(m_Points.size()); }
    int32_t GetKind() const { return m_Kind; }
    int32_t GetPrecision() const { return m_Precision; }
    bool GetClosed() const { return m_Closed; }
    const std::vector<PathComputedPoint>& GetComputed() const { return m_Computed; }

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(int32_t depth, PathPoint p0, PathPoint p1, PathPoint p2);
    void AppendComputed(const PathPoint& p);
    template <typename Fn>
    void TransformAboutCentre(Fn fn);

    std::vector<PathPoint> m_Points;
    std::vector<PathComputedPoint> m_Computed;
    int32_t m_Kind = kPathKindStraight;
    bool m_Closed = true;
    int32_t m_Precision = kPathPrecisionDefault;
    float m_Length = 0.0f;
    float m_Time = 0.0f;
};
