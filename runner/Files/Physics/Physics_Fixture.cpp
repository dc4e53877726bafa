/*
 * Builds fixture descriptions step by step and turns them into Box2D shapes on demand. Create puts
 * a fixture in a table made on first use, a shape setter picks the shape and clears the old
 * points, and AddPoint then extends a polygon or chain outline. MakeShapes reads the finished
 * description without changing it, runs the physics checks and fills a PhysicsShapeSet that the
 * caller walks with Count and At. Sizes are stored unchecked by the setters, so bad values only
 * surface in MakeShapes. The table and the id counter are shared by all fixtures.
 */
#include "Files/Physics/Physics_Fixture.h"

#include <cstdio>

#include "Files/Code/Code_Error.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Physics/Physics_Check.h"
#include "Platform/Hash.h"

namespace {

constexpr int32_t kFixtureTableBuckets = 1024;

PointerHash<PhysicsFixture>* s_table = nullptr;
int32_t s_nextId = 1;

// Common start of the shape setters. It keeps points.size() equal to pointCapacity, so later code
// can write points by index below the capacity while pointCount says how many are real. Radius,
// half sizes and chainLoop from an earlier shape stay behind, which does no harm because
// MakeShapes reads only what the current shape uses.
void DropShape(PhysicsFixture* fixture, PhysicsShape shape, int32_t capacity) {
    fixture->shape = shape;
    fixture->points.clear();
    fixture->points.shrink_to_fit();
    fixture->pointCount = 0;
    fixture->pointCapacity = capacity;
    fixture->points.resize(static_cast<size_t>(capacity));
}

const char* ObjectName(const CInstance* instance) {
    return instance != nullptr && instance->m_pObject != nullptr && instance->m_pObject->m_pName != nullptr
               ? instance->m_pObject->m_pName
               : "<undefined>";
}

}  // namespace

// --- the table ---

PhysicsFixture* PhysicsFixture_Create() {
    if (s_table == nullptr) s_table = PointerHash_Create<PhysicsFixture>(kFixtureTableBuckets);
    auto* fixture = new PhysicsFixture;
    fixture->id = s_nextId++;
    PointerHash_Insert(s_table, fixture->id, fixture);
    return fixture;
}

PhysicsFixture* PhysicsFixture_Find(int32_t id) { return s_table != nullptr ? PointerHash_Find(s_table, id) : nullptr; }

bool PhysicsFixture_Delete(int32_t id) {
    PhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (fixture == nullptr) return false;
    PointerHash_Remove(s_table, id);
    delete fixture;
    return true;
}

// Fixture pointers obtained earlier dangle after this, and since ids restart, an old id may later
// find a different fixture.
void PhysicsFixture_DeleteAll() {
    PointerHash_Destroy(s_table, DisposeMode::Delete);
    s_table = nullptr;
    s_nextId = 1;
}

// --- shapes ---

void PhysicsFixture_SetCircleShape(PhysicsFixture* fixture, float radius) {
    DropShape(fixture, PhysicsShape::Circle, 0);
    fixture->radius = radius;
}

void PhysicsFixture_SetBoxShape(PhysicsFixture* fixture, float halfWidth, float halfHeight) {
    DropShape(fixture, PhysicsShape::Box, 0);
    fixture->halfWidth = halfWidth;
    fixture->halfHeight = halfHeight;
}

void PhysicsFixture_SetEdgeShape(PhysicsFixture* fixture, float x1, float y1, float x2, float y2) {
    DropShape(fixture, PhysicsShape::Edge, 2);
    fixture->points[0].Set(x1, y1);
    fixture->points[1].Set(x2, y2);
    fixture->pointCount = 2;
}

void PhysicsFixture_SetPolygonShape(PhysicsFixture* fixture) {
    DropShape(fixture, PhysicsShape::Polygon, kPhysicsPointStartCapacity);
}

void PhysicsFixture_SetChainShape(PhysicsFixture* fixture, bool loop) {
    DropShape(fixture, PhysicsShape::Chain, kPhysicsPointStartCapacity);
    fixture->chainLoop = loop;
}

// Tests every other point against each edge i to k with a cross product. For (0,0), (1,0), (1,1)
// the first edge gives side = 1 * 1 - 1 * 0 = 1, which passes; in the order (0,0), (1,1), (1,0) it
// gives 0 * 1 - 1 * 1 = -1, which fails. Two points or fewer have no turn to judge and pass.
bool PhysicsFixture_IsConvexClockwise(const b2Vec2* p, int32_t count) {
    if (count <= 2) return true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = (i + 1) % count;
        for (int32_t j = 0; j < count; ++j) {
            // The edge's own ends give a side of 0 and would fail the strict test below.
            if (j == i || j == k) continue;
            const float side = (p[j].y - p[i].y) * (p[k].x - p[i].x) - (p[j].x - p[i].x) * (p[k].y - p[i].y);
            // Zero means the point lies on the edge's line, so collinear and repeated points are
            // refused too.
            if (side <= 0.0f) return false;
        }
    }
    return true;
}

bool PhysicsFixture_AddPoint(PhysicsFixture* fixture, float x, float y) {
    if (fixture->shape == PhysicsShape::Polygon) {
        // Also keeps the write below in bounds: a polygon's room is set once to the start
        // capacity, equal to this maximum, and does not grow.
        if (fixture->pointCount >= kPhysicsPolygonMaxPoints) return false;
        fixture->points[static_cast<size_t>(fixture->pointCount++)].Set(x, y);
        if (PhysicsFixture_IsConvexClockwise(fixture->points.data(), fixture->pointCount)) return true;
        char text[160];
        std::snprintf(text, sizeof text, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                      fixture->id);
        Error_Report(text, false);
        return false;
    }
    if (fixture->shape == PhysicsShape::Chain) {
        if (fixture->pointCount >= fixture->pointCapacity) {
            // Room goes 8, 12, 18, 27. Integer division means this only grows from a count of 2 or
            // more, so the start capacity must not drop below that.
            fixture->pointCapacity = fixture->pointCount * 3 / 2;
            fixture->points.resize(static_cast<size_t>(fixture->pointCapacity));
        }
        fixture->points[static_cast<size_t>(fixture->pointCount++)].Set(x, y);
        return true;
    }
    return false;
}

// --- the library's shapes ---

int32_t PhysicsShapeSet::Count() const {
    switch (kind) {
        case PhysicsShape::Circle:
        case PhysicsShape::Box:
        case PhysicsShape::Polygon: return 1;
        case PhysicsShape::Edge:
        case PhysicsShape::Chain: return static_cast<int32_t>(edges.size());
        case PhysicsShape::None: break;
    }
    return 0;
}

// The index matters only for edges and chains, where it must lie in 0 to Count() - 1. The pointer
// refers into this set and goes stale when the set is refilled or destroyed.
const b2Shape* PhysicsShapeSet::At(int32_t i) const {
    switch (kind) {
        case PhysicsShape::Circle: return &circle;
        case PhysicsShape::Box:
        case PhysicsShape::Polygon: return &polygon;
        case PhysicsShape::Edge:
        case PhysicsShape::Chain: return &edges[static_cast<size_t>(i)];
        case PhysicsShape::None: break;
    }
    return nullptr;
}

bool PhysicsFixture_MakeShapes(const PhysicsFixture* fixture, const CInstance* instance, PhysicsShapeSet* out) {
    // An early refusal leaves the set empty, with a Count of 0, even when it held shapes from a
    // previous call.
    out->kind = PhysicsShape::None;
    out->edges.clear();
    const b2Vec2* p = fixture->points.data();
    const int32_t n = fixture->pointCount;
    switch (fixture->shape) {
        case PhysicsShape::None: return false;
        case PhysicsShape::Circle:
            if (!Physics_CheckCircle(fixture->radius, b2Vec2_zero)) return false;
            out->circle.m_radius = fixture->radius;
            out->circle.m_p.SetZero();
            break;
        case PhysicsShape::Box:
            if (!Physics_CheckBox(fixture->halfWidth, fixture->halfHeight)) return false;
            out->polygon.SetAsBox(fixture->halfWidth, fixture->halfHeight);
            break;
        case PhysicsShape::Edge:
            if (!Physics_CheckEdge(p[0], p[1])) return false;
            out->edges.emplace_back().SetTwoSided(p[0], p[1]);
            break;
        case PhysicsShape::Polygon:
            // An outline never started leaves the library an empty polygon: refused as it would assert.
            if (n == 0) return Physics_Check(false, "m_count >= 3");
            if (n < 3) {
                char text[512];
                std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s", ObjectName(instance));
                Error_Report(text, true);
                return false;
            }
            if (!Physics_CheckPolygon(p, n)) return false;
            out->polygon.Set(p, n);
            break;
        case PhysicsShape::Chain: {
            if (!Physics_CheckChain(p, n, fixture->chainLoop)) return false;
            // Four points give 4 segments in a loop, the last running from p[3] to p[4 % 4 = 0],
            // and 3 when open, where the modulo never wraps.
            const int32_t segments = fixture->chainLoop ? n : n - 1;
            out->edges.resize(static_cast<size_t>(segments));
            for (int32_t i = 0; i < segments; ++i) out->edges[static_cast<size_t>(i)].SetTwoSided(p[i], p[(i + 1) % n]);
            break;
        }
    }
    // Count and At switch on the kind, so it must be set before the size checks. A refusal there
    // returns false with the set already filled, so callers must go by the result.
    out->kind = fixture->shape;
    for (int32_t i = 0; i < out->Count(); ++i)
        if (!Physics_CheckShapeSize(out->At(i))) return false;
    return true;
}
