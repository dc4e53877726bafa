#include "Files/Physics/Physics_ParticleShape.h"

#include <algorithm>
#include <cmath>

#include "Files/Physics/Physics_Check.h"

namespace {

// The library's stand-in for a polygon it cannot build.
constexpr float kFallbackHalfSize = 1.0f;

void MakeBox(PhysicsParticleShape* shape, float hx, float hy) {
    shape->kind = PhysicsParticleShape::Polygon;
    shape->collecting = false;
    shape->polygon.SetAsBox(hx, hy);
    shape->valid = true;
}

// The x span of row y inside the shape, widened by `slack` (the grid test
// decides at the edges); false when the row misses it.
bool RowSpan(const PhysicsParticleShape& shape, float y, float slack, float* x0, float* x1) {
    if (shape.kind == PhysicsParticleShape::Circle) {
        const float r = shape.radius;
        if (std::fabs(y) > r + slack) return false;
        const float w = std::sqrt(std::max(r * r - y * y, 0.0f));
        *x0 = -w - slack;
        *x1 = w + slack;
        return true;
    }
    // Each edge's half plane n . (p - v) <= 0 bounds x on one side.
    const b2PolygonShape& p = shape.polygon;
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    for (int32_t i = 0; i < p.m_count; ++i) {
        const b2Vec2 n = p.m_normals[i];
        const double limit = static_cast<double>(b2Dot(n, p.m_vertices[i])) - static_cast<double>(n.y) * y;
        if (n.x > 1e-6f) hi = std::min(hi, limit / n.x);
        else if (n.x < -1e-6f) lo = std::max(lo, limit / n.x);
        else if (n.x == 0.0f && n.y * (y - p.m_vertices[i].y) > 0.0f) return false;  // as the point test decides
    }
    *x0 = static_cast<float>(lo) - slack;
    *x1 = static_cast<float>(hi) + slack;
    return lo - slack <= hi + slack;
}

}  // namespace

void PhysicsParticleShape_SetCircle(PhysicsParticleShape* shape, float radius) {
    shape->kind = PhysicsParticleShape::Circle;
    shape->collecting = false;
    shape->radius = std::fabs(radius);
    shape->valid = Physics_Check(std::isfinite(radius), "b2IsValid(radius)");
}

void PhysicsParticleShape_SetBox(PhysicsParticleShape* shape, float hx, float hy) {
    MakeBox(shape, hx, hy);
    shape->valid = Physics_Check(std::isfinite(hx) && std::isfinite(hy), "b2IsValid(hx) && b2IsValid(hy)");
}

void PhysicsParticleShape_SetPolygon(PhysicsParticleShape* shape) {
    shape->kind = PhysicsParticleShape::Polygon;
    shape->collecting = true;
    shape->pointCount = 0;
    shape->valid = false;
}

bool PhysicsParticleShape_AddPoint(PhysicsParticleShape* shape, const b2Vec2& point) {
    if (shape->kind != PhysicsParticleShape::Polygon || !shape->collecting) return false;
    if (shape->pointCount >= b2_maxPolygonVertices) return false;
    shape->points[shape->pointCount++] = point;
    return true;
}

void PhysicsParticleShape_Finish(PhysicsParticleShape* shape) {
    if (shape->kind != PhysicsParticleShape::Polygon || !shape->collecting) return;
    // Checked first: the library stops the process on a polygon it cannot build.
    if (Physics_CheckPolygon(shape->points, shape->pointCount)) {
        shape->polygon.Set(shape->points, shape->pointCount);
        shape->valid = true;
    } else {
        shape->polygon.SetAsBox(kFallbackHalfSize, kFallbackHalfSize);
        shape->valid = true;
    }
}

bool PhysicsParticleShape_Contains(const PhysicsParticleShape& shape, const b2Vec2& point) {
    if (!shape.valid) return false;
    if (shape.kind == PhysicsParticleShape::Circle) return b2Dot(point, point) <= shape.radius * shape.radius;
    if (shape.kind != PhysicsParticleShape::Polygon) return false;
    const b2PolygonShape& p = shape.polygon;
    for (int32_t i = 0; i < p.m_count; ++i)
        if (b2Dot(p.m_normals[i], point - p.m_vertices[i]) > 0.0f) return false;
    return p.m_count > 0;
}

bool PhysicsParticleShape_Bounds(const PhysicsParticleShape& shape, b2Vec2* lower, b2Vec2* upper) {
    if (!shape.valid) return false;
    if (shape.kind == PhysicsParticleShape::Circle) {
        *lower = b2Vec2(-shape.radius, -shape.radius);
        *upper = b2Vec2(shape.radius, shape.radius);
        return true;
    }
    const b2PolygonShape& p = shape.polygon;
    if (shape.kind != PhysicsParticleShape::Polygon || p.m_count < 3) return false;
    *lower = *upper = p.m_vertices[0];
    for (int32_t i = 1; i < p.m_count; ++i) {
        *lower = b2Min(*lower, p.m_vertices[i]);
        *upper = b2Max(*upper, p.m_vertices[i]);
    }
    // The library's box of a polygon takes in its skin.
    const b2Vec2 skin(p.m_radius, p.m_radius);
    *lower -= skin;
    *upper += skin;
    return true;
}

bool PhysicsParticleShape_Fill(const PhysicsParticleShape& shape, const b2Transform& xf, float stride, int64_t budget,
                               PhysicsParticleShapeVisit add, void* context) {
    b2Vec2 lower, upper;
    if (!(stride > 0.0f) || !std::isfinite(stride) || !PhysicsParticleShape_Bounds(shape, &lower, &upper)) return true;
    // Grid lines as whole multiples of the stride, counted in doubles so that
    // a wide shape neither loses rows to rounding nor overflows a counter.
    const double s = stride;
    const double row0 = std::floor(lower.y / s), col0 = std::floor(lower.x / s);
    for (double row = row0; row * s < upper.y; row += 1.0) {
        // Past 2^53 grid lines the next line is the same one: the shape is too
        // large for the stride, and the search stops as if out of budget.
        if (--budget < 0 || row + 1.0 == row) return false;
        const float y = static_cast<float>(row * s);
        float x0 = 0.0f, x1 = 0.0f;
        if (!RowSpan(shape, y, stride, &x0, &x1)) continue;
        const double first = std::max(col0, std::floor(static_cast<double>(x0) / s));
        for (double col = first; col * s < upper.x && col * s <= x1; col += 1.0) {
            if (--budget < 0 || col + 1.0 == col) return false;
            const b2Vec2 p(static_cast<float>(col * s), y);
            if (!PhysicsParticleShape_Contains(shape, p)) continue;
            if (!add(context, b2Mul(xf, p))) return true;
        }
    }
    return true;
}
