/*
 * Tests values against what Box2D demands of them before they are handed over, so that a bad one
 * is reported and refused instead of tripping an assert in the library. Every refusal runs through
 * Physics_Check, which reports the text of the broken condition and returns false. Shape checks
 * look at the geometry, mass checks repeat the library's sum over a body's fixtures, and effect
 * checks work out in double precision the velocity that a push would give. Bodies and worlds are
 * only read; the one piece of state is the switch for where reports go.
 */
#include "Files/Physics/Physics_Check.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Files/Code/Code_Error.h"
#include "Platform/Console.h"

namespace {

bool s_reportAsError = false;

// The area the library's hull of the points spans must be clear of rounding:
// its centroid divides by it. A few hundred ulps of a float above zero.
constexpr float kMinimumArea = 100.0f * b2_epsilon;
// The inertia about the centre must stay positive after the library's own
// (single-precision) subtraction: keep a margin relative to the inertia.
constexpr float kInertiaMargin = 1e-4f;

// Compares squares, which saves the root. A NaN compares false and so counts as not close, which
// is why callers test for finite points first.
bool TooClose(const b2Vec2& a, const b2Vec2& b) { return b2DistanceSquared(a, b) < b2_linearSlop * b2_linearSlop; }

// Twice the signed area of the convex hull of the points (gift wrapping, as the
// library builds its polygon); 0 when fewer than 3 points remain on the hull.
float HullArea(const b2Vec2* points, int32_t count) {
    // The rightmost point, the lowest one on a tie, is sure to be a corner of the hull, so the
    // wrapping can start and end there.
    int32_t i0 = 0;
    for (int32_t i = 1; i < count; ++i)
        if (points[i].x > points[i0].x || (points[i].x == points[i0].x && points[i].y < points[i0].y)) i0 = i;
    int32_t hull[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t ih = i0;
    for (;;) {
        // Keeps hull[] from overrunning when rounding stops the walk from returning to its start.
        // A proper hull of the full size leaves through the break below before it gets here; the 0
        // makes Physics_CheckPolygon refuse the points.
        if (m >= b2_maxPolygonVertices) return 0.0f;
        hull[m] = ih;
        int32_t ie = 0;
        for (int32_t j = 1; j < count; ++j) {
            // The candidate may not be the corner we stand on, so the next point takes its place.
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = points[ie] - points[hull[m]];
            const b2Vec2 v = points[j] - points[hull[m]];
            const float c = b2Cross(r, v);
            // A negative cross product means that j lies clockwise of the candidate, so j is the
            // better next corner: r = (1, 0), v = (1, -1) gives -1. On a straight line the farther
            // point wins, which leaves points in the middle of a side off the hull.
            if (c < 0.0f) ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    // Points on one line end here with two corners.
    if (m < 3) return 0.0f;
    // A fan of triangles from the first corner, in double so that the products do not lose a thin
    // hull to rounding.
    double area = 0.0;
    for (int32_t k = 1; k + 1 < m; ++k) {
        const b2Vec2 e1 = points[hull[k]] - points[hull[0]];
        const b2Vec2 e2 = points[hull[k + 1]] - points[hull[0]];
        area += static_cast<double>(e1.x) * e2.y - static_cast<double>(e1.y) * e2.x;
    }
    // The sum is twice the area, so it is halved and its sign dropped: the triangle (0, 0), (2,
    // 0), (0, 2) sums to 4 and gives 2.
    return static_cast<float>(std::fabs(area) * 0.5);
}

// A value the library keeps in single precision; one it also squares.
bool FitsSingle(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }
// Limits the value to about 1.8e19. 1e20 would still fit a float, but its square 1e40 would not.
bool FitsSquared(double v) { return std::isfinite(v) && v * v <= FLT_MAX; }

double InverseMass(const b2Body* body) {
    const double mass = body->GetMass();
    // 0 for a body that a push cannot move, so its velocity change comes out as 0 and fits.
    return body->GetType() == b2_dynamicBody && mass > 0.0 ? 1.0 / mass : 0.0;
}

// 1 / the inertia about the centre, as the library keeps it (0 when the body cannot turn).
double InverseInertia(const b2Body* body) {
    if (body->GetType() != b2_dynamicBody || body->IsFixedRotation()) return 0.0;
    const b2Vec2 c = body->GetLocalCenter();
    // GetInertia is about the body's origin, so the share of the centre's distance is taken off:
    // inertia 1, mass 2 and centre (0.5, 0) leave 0.5, and the result is 2.
    const double aboutCentre = static_cast<double>(body->GetInertia()) -
                               static_cast<double>(body->GetMass()) * (static_cast<double>(c.x) * c.x +
                                                                       static_cast<double>(c.y) * c.y);
    return aboutCentre > 0.0 ? 1.0 / aboutCentre : 0.0;
}

// The turn about the body's centre a push at the world point gives.
double Turn(const b2Body* body, const b2Vec2& push, const b2Vec2& point) {
    const b2Vec2 c = body->GetWorldCenter();
    const double rx = static_cast<double>(point.x) - c.x, ry = static_cast<double>(point.y) - c.y;
    // With the centre at (1, 1), the point (3, 1) and the push (0, 5) this is 2 * 5 - 0 = 10.
    return rx * push.y - ry * push.x;
}

// The velocity changes of a push (force x step, or impulse) at a point.
bool PushFits(const b2Body* body, const b2Vec2& push, const b2Vec2& point, double h) {
    const double im = InverseMass(body), ii = InverseInertia(body);
    const double turn = Turn(body, push, point);
    // The velocity changes are held to the tighter limit as the library squares velocities, while
    // the turn itself only has to fit a float. A force of 600 on mass 2 over a step of 1/60
    // changes the velocity by 5.
    return FitsSquared(h * im * push.x) && FitsSquared(h * im * push.y) && FitsSingle(turn) &&
           FitsSquared(h * ii * turn);
}

double Length(const b2Vec2& v) { return std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)); }

// While shapes are being added, centre holds the sum of mass x centre, not a position; CheckSum
// divides it. The inertia is about the body's origin.
struct MassSum {
    float mass = 0.0f;
    b2Vec2 centre = b2Vec2_zero;
    float inertia = 0.0f;
};

void AddShape(MassSum* sum, const b2Shape* shape, float density) {
    // Shapes without density are left out, as the library does in its own sum.
    if (density == 0.0f) return;
    b2MassData data;
    shape->ComputeMass(&data, density);
    sum->mass += data.mass;
    sum->centre += data.mass * data.center;
    sum->inertia += data.I;
}

// The library's checks after it accumulated the body's mass (in single
// precision, as it does), and its weight under the world's gravity.
bool CheckSum(MassSum sum, const b2Body* body, bool fixedRotation) {
    // The sum comes in by value, since the centre is divided by the mass further down.
    if (!Physics_Check(Physics_IsFinite(sum.mass) && Physics_IsFinite(sum.centre) && Physics_IsFinite(sum.inertia),
                       "massData->IsValid()"))
        return false;
    const b2World* world = body->GetWorld();
    if (world != nullptr &&
        !Physics_Check(FitsSingle(static_cast<double>(sum.mass) * Length(world->GetGravity())),
                       "b2IsValid(m_mass * gravity)"))
        return false;
    // Masses 2 at x = 0 and 1 at x = 3 have summed to 3, which gives a centre of x = 1. Without
    // mass the division is left out.
    if (sum.mass > 0.0f) sum.centre *= 1.0f / sum.mass;
    // The library takes the inertia to the centre only for a body that may turn and has some, so
    // there is nothing more to test otherwise.
    if (fixedRotation || !(sum.inertia > 0.0f)) return true;
    return Physics_CheckMassData(sum.mass, sum.centre, sum.inertia);
}

}  // namespace

// Sends later refusals to Error_Report; until then, and after the reset, they go to the console.
void Physics_InstallAssertHandler() { s_reportAsError = true; }
void Physics_ResetAssertHandler() { s_reportAsError = false; }

// The condition is already evaluated by the caller and expression is only its text. Because the
// result is the condition itself, calls can be chained with && and stop at the first failure, with
// one report.
bool Physics_Check(bool condition, const char* expression) {
    if (condition) return true;
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", expression, "");
    if (s_reportAsError)
        Error_Report(text, false);
    else
        OutputConsole->Output("%s\n", text);
    return false;
}

bool Physics_IsFinite(float v) { return std::isfinite(v); }
bool Physics_IsFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool Physics_CheckUnlocked(const b2World* world) { return Physics_Check(!world->IsLocked(), "IsLocked() == false"); }

// A radius of 0 passes. The finite test comes first, so a NaN is reported as such and not as a
// negative radius.
bool Physics_CheckCircle(float radius, const b2Vec2& centre) {
    return Physics_Check(Physics_IsFinite(radius) && Physics_IsFinite(centre), "b2IsValid(radius)") &&
           Physics_Check(radius >= 0.0f, "radius >= 0.0f");
}

// Both full side lengths have to reach the slop; one thin side is enough for a refusal.
bool Physics_CheckBox(float halfWidth, float halfHeight) {
    return Physics_Check(Physics_IsFinite(halfWidth) && Physics_IsFinite(halfHeight), "b2IsValid(hx) && b2IsValid(hy)") &&
           Physics_Check(2.0f * halfWidth >= b2_linearSlop && 2.0f * halfHeight >= b2_linearSlop,
                         "hx > 0.5f * b2_linearSlop && hy > 0.5f * b2_linearSlop");
}

bool Physics_CheckEdge(const b2Vec2& a, const b2Vec2& b) {
    return Physics_Check(Physics_IsFinite(a) && Physics_IsFinite(b), "v1.IsValid() && v2.IsValid()") &&
           Physics_Check(!TooClose(a, b), "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
}

bool Physics_CheckPolygon(const b2Vec2* points, int32_t count) {
    // The count comes first because it also bounds the walk in HullArea.
    if (!Physics_Check(count >= 3 && count <= b2_maxPolygonVertices, "3 <= count && count <= b2_maxPolygonVertices"))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!Physics_Check(Physics_IsFinite(points[i]), "vertices[i].IsValid()")) return false;
    // Each pair is compared, not just neighbours, because the hull may join the points in another
    // order than given; 8 points make 28 pairs.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (!Physics_Check(!TooClose(points[i], points[j]),
                               "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
                return false;
    // Points on one line pass the tests above and are caught here, with an area of 0.
    return Physics_Check(HullArea(points, count) > kMinimumArea, "area > b2_epsilon");
}

bool Physics_CheckChain(const b2Vec2* points, int32_t count, bool loop) {
    if (!Physics_Check(count >= (loop ? 3 : 2), loop ? "count >= 3" : "count >= 2")) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!Physics_Check(Physics_IsFinite(points[i]), "vertices[i].IsValid()")) return false;
    // A loop has one more edge, from the last point back to the first: with 4 points the last
    // index is (3 + 1) % 4 = 0. Only the ends of an edge are compared, so a chain may come back to
    // an earlier point.
    const int32_t edges = loop ? count : count - 1;
    for (int32_t i = 0; i < edges; ++i)
        if (!Physics_Check(!TooClose(points[i], points[(i + 1) % count]),
                           "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
            return false;
    return true;
}

bool Physics_CheckScale(float scale) {
    // The inverse is tested too, as a tiny scale such as 1e-39 is above zero but its inverse
    // overflows a float.
    return Physics_Check(Physics_IsFinite(scale) && scale > 0.0f && Physics_IsFinite(1.0f / scale), "scale > 0.0f");
}

bool Physics_CheckDensity(float density) {
    return Physics_Check(Physics_IsFinite(density) && density >= 0.0f, "b2IsValid(density) && density >= 0.0f");
}

bool Physics_CheckFriction(float friction) {
    return Physics_Check(Physics_IsFinite(friction) && friction >= 0.0f, "b2IsValid(friction) && friction >= 0.0f");
}

bool Physics_CheckDamping(float damping) {
    return Physics_Check(Physics_IsFinite(damping) && damping >= 0.0f, "b2IsValid(damping) && damping >= 0.0f");
}

bool Physics_CheckMassData(float mass, const b2Vec2& centre, float inertia) {
    if (!Physics_Check(Physics_IsFinite(mass) && Physics_IsFinite(centre) && Physics_IsFinite(inertia),
                       "massData->IsValid()"))
        return false;
    // The library passes over an inertia that is not positive, so there is no remainder to test.
    if (!(inertia > 0.0f)) return true;
    // The library replaces a mass of 0 or less by 1, and so does this. With mass 1 and centre (1,
    // 0), inertia 2 leaves 1 and passes, while 1.00005 leaves about 0.00005, under the margin of
    // 0.0001, and is refused.
    const float m = mass > 0.0f ? mass : 1.0f;
    const float aboutCentre = inertia - m * b2Dot(centre, centre);
    return Physics_Check(aboutCentre > kInertiaMargin * inertia, "m_I > 0.0f");
}

bool Physics_CheckShapeSize(const b2Shape* shape) {
    b2MassData unit;
    // At density 1 the mass is the area, so this shows whether the shape's own size overflows. An
    // edge has neither mass nor inertia, so its squared length is tested instead.
    shape->ComputeMass(&unit, 1.0f);
    bool fits = Physics_IsFinite(unit.mass) && Physics_IsFinite(unit.center) && Physics_IsFinite(unit.I);
    if (fits && shape->GetType() == b2Shape::e_edge) {
        const auto* edge = static_cast<const b2EdgeShape*>(shape);
        fits = Physics_IsFinite(b2DistanceSquared(edge->m_vertex1, edge->m_vertex2));
    }
    return Physics_Check(fits, "b2IsValid(area) && b2IsValid(I)");
}

// Sums the mass as it would be after one change: without leaves a fixture out, changed counts at
// the new density, extra is added on top; null means no such change. It starts from the fixtures,
// not from a mass set by hand. Other bodies than dynamic ones have no such sum and pass.
bool Physics_CheckBodyMass(const b2Body* body, const b2Fixture* without, const b2Fixture* changed, float density,
                           const b2Shape* extra, float extraDensity) {
    if (body->GetType() != b2_dynamicBody) return true;
    MassSum sum;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        if (f == without) continue;
        AddShape(&sum, f->GetShape(), f == changed ? density : f->GetDensity());
    }
    if (extra != nullptr) AddShape(&sum, extra, extraDensity);
    return CheckSum(sum, body, body->IsFixedRotation());
}

// The two flags describe what the body is about to become, not what it is now.
bool Physics_CheckBodyMassAs(const b2Body* body, bool asDynamic, bool fixedRotation) {
    if (!asDynamic) return true;
    MassSum sum;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        AddShape(&sum, f->GetShape(), f->GetDensity());
    return CheckSum(sum, body, fixedRotation);
}

// --- effects on a body ---

bool Physics_CheckForce(const b2Body* body, const b2Vec2& force, const b2Vec2& point, float timeStep) {
    return Physics_Check(PushFits(body, force, point, timeStep),
                         "b2IsValid(h * m_invMass * force) && b2IsValid(h * m_invI * torque)");
}

bool Physics_CheckImpulse(const b2Body* body, const b2Vec2& impulse, const b2Vec2& point) {
    // A step of 1 makes the push count in full, since an impulse acts at once.
    return Physics_Check(PushFits(body, impulse, point, 1.0),
                         "b2IsValid(m_invMass * impulse) && b2IsValid(m_invI * b2Cross(point - m_sweep.c, impulse))");
}

bool Physics_CheckTorque(const b2Body* body, float torque, float timeStep) {
    // A body that cannot turn has an inverse of 0, so a finite torque passes for it.
    return Physics_Check(FitsSquared(static_cast<double>(timeStep) * InverseInertia(body) * torque),
                         "b2IsValid(h * m_invI * torque)");
}

bool Physics_CheckAngularImpulse(const b2Body* body, float impulse) {
    return Physics_Check(FitsSquared(InverseInertia(body) * impulse), "b2IsValid(m_invI * impulse)");
}

bool Physics_CheckGravity(const b2World* world, const b2Vec2& gravity, float timeStep) {
    const double g = Length(gravity);
    // Two limits apply: the velocity gained in one step, which is the same for each body, and the
    // weight of each dynamic body. The loop ends at the first weight that does not fit.
    bool fits = FitsSquared(g * timeStep);
    for (const b2Body* b = world->GetBodyList(); fits && b != nullptr; b = b->GetNext())
        fits = b->GetType() != b2_dynamicBody || FitsSingle(static_cast<double>(b->GetMass()) * g);
    return Physics_Check(fits, "b2IsValid(m_mass * gravity)");
}

bool Physics_CheckMotor(const b2Body* bodyA, const b2Body* bodyB, float maxForce, float speed, float timeStep,
                        bool angular) {
    // The larger inverse belongs to the lighter body, which gets the larger velocity change.
    // Masses 1 and 4 give 1; with a step of 0.02 and a force of 100 the impulse is 2 and the
    // change is 2.
    const double inverse = angular ? std::max(InverseInertia(bodyA), InverseInertia(bodyB))
                                   : std::max(InverseMass(bodyA), InverseMass(bodyB));
    const double most = static_cast<double>(timeStep) * maxForce;
    return Physics_Check(FitsSquared(speed) && FitsSingle(most) && FitsSquared(most * inverse),
                         "b2IsValid(motorSpeed * motorSpeed) && b2IsValid(h * maxMotorForce * invMass)");
}

// Gives a plain answer without a report, unlike the Physics_Check functions; what follows from
// false is up to the caller.
bool Physics_IsBodyStateFinite(const b2Body* body) {
    return Physics_IsFinite(body->GetPosition()) && Physics_IsFinite(body->GetAngle()) &&
           Physics_IsFinite(body->GetLinearVelocity()) && Physics_IsFinite(body->GetAngularVelocity()) &&
           Physics_IsFinite(body->GetWorldCenter());
}
