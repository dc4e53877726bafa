/*
 * Gives an instance its one Box2D body and keeps the script's bindings on it. The first binding
 * creates the body and the instance's PhysicsBody record; later ones add fixtures to that body.
 * Each library fixture carries a pointer into its binding's parts, so fixtures have to go before
 * the binding or the record is freed. Values from the script pass the Physics_Check functions
 * before they reach the library, and a refused one leaves the body as it was. Calls that rebuild
 * or move the body also need a world that is not in the middle of a step.
 */
#include "Files/Physics/Physics_Body.h"

#include <cmath>
#include <cstdio>

#include "Files/Code/Code_Error.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Contacts.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Variable/Variable_Services.h"

namespace {

constexpr int32_t kBindingBuckets = 16;

// The fallback text keeps a null pointer out of the %s of the report in PhysicsWorld_BindFixture.
const char* OwnerObjectName(const CInstance* instance) {
    return instance->m_pObject != nullptr && instance->m_pObject->m_pName != nullptr ? instance->m_pObject->m_pName
                                                                                      : "<undefined>";
}

// The library body when it may be changed now.
b2Body* Changeable(PhysicsBody* body) {
    if (body == nullptr || body->body == nullptr) return nullptr;
    // The world is locked during a step, while the library walks its bodies and contacts; moving
    // or rebuilding a body then would break that walk. The refusal is reported, whereas a missing
    // body is passed over silently.
    return Physics_CheckUnlocked(body->body->GetWorld()) ? body->body : nullptr;
}

// The library fixtures of one binding on the body; a chain's segments share one part key.
void AddFixtures(PhysicsBody* record, const PhysicsFixture* fixture, const PhysicsShapeSet& shapes) {
    // The record's table owns the binding: PhysicsBody_RemoveFixture deletes it, or
    // PhysicsBody_Free together with the table.
    auto* binding = new PhysicsBinding;
    // Ids count up from 0 and are not handed out again after a removal, so an old id cannot reach
    // a newer binding.
    binding->id = record->nextBindingId++;
    const int32_t count = shapes.Count();
    // Sized once, before the loop: the address of each part goes into a fixture's user data, and
    // growing the vector later would move the parts away from under it.
    binding->parts.resize(static_cast<size_t>(count));
    b2FixtureDef def;
    def.friction = fixture->friction;
    def.restitution = fixture->restitution;
    def.density = fixture->density;
    def.isSensor = fixture->sensor;
    for (int32_t i = 0; i < count; ++i) {
        PhysicsFixturePart& part = binding->parts[static_cast<size_t>(i)];
        part.category = fixture->category;
        part.mask = fixture->mask;
        part.group = fixture->group;
        // CreateFixture clones the shape, so the shape set may go when the caller returns, and the
        // one def can serve for the next segment.
        def.shape = shapes.At(i);
        def.userData.pointer = reinterpret_cast<uintptr_t>(&part);
        part.fixture = record->body->CreateFixture(&def);
        // Must follow the line above: in the first round part is parts[0] itself, whose fixture
        // has just been set. For a chain of 4 open points the 3 segments all get the fixture of
        // segment 0 as key.
        part.key = binding->parts[0].fixture;
    }
    PointerHash_Insert(&record->bindings, binding->id, binding);
}

// Restitution only has to be finite; density and friction must also not be negative. The && stops
// at the first bad value, so one report is made.
bool CheckMaterial(const PhysicsFixture* fixture) {
    return Physics_CheckDensity(fixture->density) && Physics_CheckFriction(fixture->friction) &&
           Physics_Check(Physics_IsFinite(fixture->restitution), "b2IsValid(restitution)");
}

// Whether the body may take the shapes (their mass is what the library checks).
bool CheckShapesMass(const b2Body* body, const PhysicsShapeSet& shapes, float density) {
    for (int32_t i = 0; i < shapes.Count(); ++i)
        if (!Physics_CheckBodyMass(body, nullptr, nullptr, 0.0f, shapes.At(i), density)) return false;
    return true;
}

void DestroyBindingFixtures(PhysicsBody* record, PhysicsBinding* binding) {
    // The contact stack has to drop the pointer before DestroyFixture frees the fixture. The
    // binding itself must outlive this loop, since the fixtures' user data points into its parts.
    for (PhysicsFixturePart& part : binding->parts) {
        PhysicsWorld_ForgetFixture(record->world, part.fixture);
        record->body->DestroyFixture(part.fixture);
    }
}

b2Vec2 WorldPoint(const b2Body* body, float x, float y) { return body->GetWorldPoint(b2Vec2(x, y)); }

// The length of one library step of the body's world.
float TimeStep(const PhysicsBody* body) { return body->world != nullptr ? PhysicsWorld_TimeStep(body->world) : 1.0f; }

// Forces and impulses move only dynamic bodies, so the Apply functions return without a report for
// a static or kinematic body.
bool Dynamic(const PhysicsBody* body) { return body != nullptr && body->body != nullptr && body->body->GetType() == b2_dynamicBody; }

}  // namespace

// --- binding ---

int32_t PhysicsWorld_BindFixture(PhysicsWorld* world, PhysicsFixture* fixture, CInstance* inst, float offsetX,
                                 float offsetY) {
    // The whole binding is refused before the world is touched when the fixture has no shape, its
    // shapes cannot be made or its material is out of range.
    if (fixture->shape == PhysicsShape::None) {
        char text[512];
        std::snprintf(text, sizeof text, "No fixture shape data present for %s\n", OwnerObjectName(inst));
        Error_Display(text, true);
        return -1;
    }
    PhysicsShapeSet shapes;
    if (!PhysicsFixture_MakeShapes(fixture, inst, &shapes) || !CheckMaterial(fixture)) return -1;
    // Neither a body nor a fixture can be created inside a step.
    if (!Physics_CheckUnlocked(world->world)) return -1;

    const int32_t slot = PhysicsWorld_AssignObjectCategory(world, inst->object_index);
    // Written into the fixture, from which AddFixtures copies both values into each part. Binding
    // the same fixture to another object rewrites them here, but earlier bindings keep their own
    // copies. Without a slot both are 0.
    fixture->category = slot >= 0 ? world->categories[slot].category : 0;
    fixture->mask = slot >= 0 ? world->categories[slot].mask : 0;

    PhysicsBody* record = inst->m_pPhysicsBody;
    // Body type, damping and the awake flag also stay as the first binding made them; from this
    // fixture come only the shapes, the material and the filter values.
    if (record != nullptr && record->body != nullptr) {
        // A later binding joins the body; its offset is not used.
        if (!CheckShapesMass(record->body, shapes, fixture->density)) return -1;
        AddFixtures(record, fixture, shapes);
        return record->nextBindingId - 1;
    }

    const float scale = world->scale;
    // The y axis goes to the library unflipped, so the sign of the angle is turned instead. The
    // offset is then rotated by that angle and taken off the instance's position. With image_angle
    // 90, offset (10, 0), instance at (100, 100) and scale 0.1: c = 0, s = -1, so rx = 0 and ry =
    // -10, and the body stands at (10, 11).
    const float a = -Physics_Radians(inst->image_angle);
    const float c = std::cos(a), s = std::sin(a);
    const float rx = offsetX * c - offsetY * s;
    const float ry = offsetY * c + offsetX * s;
    b2BodyDef def;
    // Density decides first: 0.5 gives a dynamic body even when kinematic is set. With density 0
    // the kinematic flag chooses between kinematic and static.
    def.type = fixture->density > 0.0f ? b2_dynamicBody : (fixture->kinematic ? b2_kinematicBody : b2_staticBody);
    def.linearDamping = fixture->linearDamping;
    def.angularDamping = fixture->angularDamping;
    def.allowSleep = true;
    def.awake = fixture->awake;
    def.fixedRotation = false;
    def.bullet = false;
    def.enabled = true;
    // The body's user data is the instance, while a fixture's is its PhysicsFixturePart.
    def.userData.pointer = reinterpret_cast<uintptr_t>(inst);
    def.gravityScale = 1.0f;
    def.angle = a;
    def.position.Set((inst->x - rx) * scale, (inst->y - ry) * scale);
    // Tested before CreateBody, so there is nothing to undo on refusal.
    if (!Physics_CheckDamping(def.linearDamping) || !Physics_CheckDamping(def.angularDamping) ||
        !Physics_Check(Physics_IsFinite(def.position) && Physics_IsFinite(def.angle),
                       "bd->position.IsValid() && b2IsValid(bd->angle)"))
        return -1;

    b2Body* body = world->world->CreateBody(&def);
    // The mass check reads the type, the fixtures and the world from a real body, so the body is
    // made first and destroyed again when the shapes do not pass. The instance's record has not
    // been touched at this point.
    if (!CheckShapesMass(body, shapes, fixture->density)) {
        world->world->DestroyBody(body);
        return -1;
    }
    if (record == nullptr) {
        record = new PhysicsBody;
        PointerHash_Init(&record->bindings, kBindingBuckets);
        inst->m_pPhysicsBody = record;
    }
    record->body = body;
    record->world = world;
    record->offsetX = offsetX;
    record->offsetY = offsetY;
    // The previous pose starts equal to the current one; otherwise a reader of the state would see
    // a jump from (0, 0) before the first update.
    record->previousX = body->GetPosition().x;
    record->previousY = body->GetPosition().y;
    record->previousAngle = body->GetAngle();
    record->categoryIndex = slot;
    AddFixtures(record, fixture, shapes);
    PhysicsWorld_RefilterAll(world);
    return record->nextBindingId - 1;
}

// Accepts a null record and a table without buckets, so callers need no test of their own. The
// result belongs to the record and is good until the binding is removed or the record freed.
PhysicsBinding* PhysicsBody_FindBinding(PhysicsBody* body, int32_t bindingId) {
    if (body == nullptr || body->bindings.buckets == nullptr) return nullptr;
    return PointerHash_Find(&body->bindings, bindingId);
}

bool PhysicsBody_RemoveFixture(PhysicsBody* body, int32_t bindingId) {
    PhysicsBinding* binding = PhysicsBody_FindBinding(body, bindingId);
    if (binding == nullptr || body->body == nullptr) return false;
    if (!Physics_CheckUnlocked(body->body->GetWorld())) return false;
    // Destroying a fixture makes the library sum the body's mass anew, so the mass without each
    // part is tested beforehand. No fixture has gone yet when a test fails, and the binding stays
    // whole.
    for (const PhysicsFixturePart& part : binding->parts)
        if (!Physics_CheckBodyMass(body->body, part.fixture, nullptr, 0.0f, nullptr, 0.0f)) return false;
    // Fixtures first, then the table entry, then the memory that the fixtures pointed into.
    DestroyBindingFixtures(body, binding);
    PointerHash_Remove(&body->bindings, bindingId);
    delete binding;
    return true;
}

// --- material ---

namespace {
// The first part speaks for the whole binding: its fixtures are made from one def and the setters
// below change them together. Null, for which the getters answer 0, covers an unknown id, a
// destroyed body and a binding without parts.
b2Fixture* FirstFixture(PhysicsBody* body, int32_t bindingId) {
    PhysicsBinding* binding = PhysicsBody_FindBinding(body, bindingId);
    return binding != nullptr && body->body != nullptr && !binding->parts.empty() ? binding->parts[0].fixture
                                                                                   : nullptr;
}
}  // namespace

float PhysicsBody_GetFriction(PhysicsBody* body, int32_t bindingId) {
    b2Fixture* f = FirstFixture(body, bindingId);
    return f != nullptr ? f->GetFriction() : 0.0f;
}
float PhysicsBody_GetDensity(PhysicsBody* body, int32_t bindingId) {
    b2Fixture* f = FirstFixture(body, bindingId);
    return f != nullptr ? f->GetDensity() : 0.0f;
}
float PhysicsBody_GetRestitution(PhysicsBody* body, int32_t bindingId) {
    b2Fixture* f = FirstFixture(body, bindingId);
    return f != nullptr ? f->GetRestitution() : 0.0f;
}

void PhysicsBody_SetFriction(PhysicsBody* body, int32_t bindingId, float friction) {
    PhysicsBinding* binding = PhysicsBody_FindBinding(body, bindingId);
    if (binding == nullptr || body->body == nullptr || !Physics_CheckFriction(friction)) return;
    // This only stores a number, so the world may be locked. Contacts that exist already keep the
    // friction they were made with; the new value counts for later ones.
    for (PhysicsFixturePart& part : binding->parts) part.fixture->SetFriction(friction);
}

void PhysicsBody_SetRestitution(PhysicsBody* body, int32_t bindingId, float restitution) {
    PhysicsBinding* binding = PhysicsBody_FindBinding(body, bindingId);
    if (binding == nullptr || body->body == nullptr ||
        !Physics_Check(Physics_IsFinite(restitution), "b2IsValid(restitution)"))
        return;
    // As with friction, contacts that exist already keep their mixed value.
    for (PhysicsFixturePart& part : binding->parts) part.fixture->SetRestitution(restitution);
}

void PhysicsBody_SetDensity(PhysicsBody* body, int32_t bindingId, float density) {
    PhysicsBinding* binding = PhysicsBody_FindBinding(body, bindingId);
    if (binding == nullptr || Changeable(body) == nullptr || !Physics_CheckDensity(density)) return;
    // Each segment is tested before the first one is changed, so that a refusal cannot leave a
    // binding with mixed densities.
    for (const PhysicsFixturePart& part : binding->parts)
        if (!Physics_CheckBodyMass(body->body, nullptr, part.fixture, density, nullptr, 0.0f)) return;
    for (PhysicsFixturePart& part : binding->parts) part.fixture->SetDensity(density);
    // SetDensity on a fixture leaves the body's mass alone; it follows here, from the sum over the
    // fixtures. A mass given through PhysicsBody_SetMassData is lost by this. The body type does
    // not change, so a body bound as static stays static.
    body->body->ResetMassData();
}

// --- motion ---

void PhysicsBody_SetPosition(PhysicsBody* body, float x, float y) {
    b2Body* b = Changeable(body);
    if (b == nullptr || !Physics_Check(std::isfinite(x) && std::isfinite(y), "position.IsValid()")) return;
    // Places the body at once, without a sweep between the two places, and keeps its angle and
    // velocity.
    b->SetTransform(b2Vec2(x, y), b->GetAngle());
    b->SetAwake(true);
}

void PhysicsBody_SetRotation(PhysicsBody* body, float degrees) {
    b2Body* b = Changeable(body);
    // Converted before the test, so the finite check covers the value that the library receives.
    const float angle = Physics_Radians(degrees);
    if (b == nullptr || !Physics_Check(std::isfinite(angle), "b2IsValid(angle)")) return;
    b->SetTransform(b->GetPosition(), angle);
    b->SetAwake(true);
}

void PhysicsBody_SetLinearVelocity(PhysicsBody* body, float vx, float vy) {
    b2Body* b = Changeable(body);
    if (b == nullptr || !Physics_Check(std::isfinite(vx) && std::isfinite(vy), "v.IsValid()")) return;
    const b2Vec2 v(vx, vy);
    // The library does not move static bodies, so a velocity other than zero turns one into a
    // kinematic body, and it stays so afterwards. (3, 0) gives 9 > 0 and changes the type; (0, 0)
    // leaves it static.
    if (b2Dot(v, v) > 0.0f && b->GetType() == b2_staticBody) b->SetType(b2_kinematicBody);
    if (b->GetType() != b2_staticBody) {
        if (b2Dot(v, v) > 0.0f) b->SetAwake(true);
        b->SetLinearVelocity(v);
    }
    b->SetAwake(true);
}

void PhysicsBody_SetAngularVelocity(PhysicsBody* body, float degreesPerSecond) {
    b2Body* b = Changeable(body);
    const float w = Physics_Radians(degreesPerSecond);
    if (b == nullptr || !Physics_Check(std::isfinite(w), "b2IsValid(w)")) return;
    // Unlike a linear velocity, a turn does not make a static body kinematic; the value is dropped
    // for it.
    if (b->GetType() != b2_staticBody) {
        if (w * w > 0.0f) b->SetAwake(true);
        b->SetAngularVelocity(w);
    }
    b->SetAwake(true);
}

void PhysicsBody_SetMassData(PhysicsBody* body, float mass, float centreX, float centreY, float inertia) {
    b2Body* b = Changeable(body);
    if (b == nullptr) return;
    const b2Vec2 centre(centreX, centreY);
    // The inertia is taken about the body's origin and the library subtracts mass x centre² from
    // it. It does so only for a dynamic body that may turn, so only there the remainder has to be
    // positive; otherwise finite values are enough.
    if (b->GetType() == b2_dynamicBody && !b->IsFixedRotation() && !Physics_CheckMassData(mass, centre, inertia))
        return;
    if (!Physics_Check(std::isfinite(mass) && Physics_IsFinite(centre) && std::isfinite(inertia), "massData->IsValid()"))
        return;
    b2MassData data;
    data.mass = mass;
    data.center = centre;
    data.I = inertia;
    b->SetMassData(&data);
}

void PhysicsBody_ApplyForce(PhysicsBody* body, float px, float py, float fx, float fy) {
    // Dynamic has to come first, because the checks after it read the library body. The time step
    // matters as a force changes the velocity by force x step / mass.
    if (!Dynamic(body) ||
        !Physics_Check(std::isfinite(px) && std::isfinite(py) && std::isfinite(fx) && std::isfinite(fy),
                       "force.IsValid() && point.IsValid()") ||
        !Physics_CheckForce(body->body, b2Vec2(fx, fy), b2Vec2(px, py), TimeStep(body)))
        return;
    body->body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void PhysicsBody_ApplyImpulse(PhysicsBody* body, float px, float py, float ix, float iy) {
    if (!Dynamic(body) ||
        !Physics_Check(std::isfinite(px) && std::isfinite(py) && std::isfinite(ix) && std::isfinite(iy),
                       "impulse.IsValid() && point.IsValid()") ||
        !Physics_CheckImpulse(body->body, b2Vec2(ix, iy), b2Vec2(px, py)))
        return;
    // An impulse changes the velocity at once, so no time step enters the check. The last argument
    // wakes a sleeping body.
    body->body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void PhysicsBody_ApplyLocalForce(PhysicsBody* body, float px, float py, float fx, float fy) {
    if (!Dynamic(body)) return;
    // The point is turned and moved with the body, the force only turned. For a body at (5, 5)
    // turned by 90 degrees, the local point (1, 0) becomes (5, 6) and the force (2, 0) becomes (0,
    // 2). The world version then does the checks.
    const b2Vec2 point = WorldPoint(body->body, px, py);
    const b2Vec2 force = body->body->GetWorldVector(b2Vec2(fx, fy));
    PhysicsBody_ApplyForce(body, point.x, point.y, force.x, force.y);
}

void PhysicsBody_ApplyLocalImpulse(PhysicsBody* body, float px, float py, float ix, float iy) {
    if (!Dynamic(body)) return;
    const b2Vec2 point = WorldPoint(body->body, px, py);
    const b2Vec2 impulse = body->body->GetWorldVector(b2Vec2(ix, iy));
    PhysicsBody_ApplyImpulse(body, point.x, point.y, impulse.x, impulse.y);
}

void PhysicsBody_ApplyTorque(PhysicsBody* body, float torque) {
    // Weighed with the time step like a force, against the inertia instead of the mass.
    if (!Dynamic(body) || !Physics_Check(std::isfinite(torque), "b2IsValid(torque)") ||
        !Physics_CheckTorque(body->body, torque, TimeStep(body)))
        return;
    body->body->ApplyTorque(torque, true);
}

void PhysicsBody_ApplyAngularImpulse(PhysicsBody* body, float impulse) {
    if (!Dynamic(body) || !Physics_Check(std::isfinite(impulse), "b2IsValid(impulse)") ||
        !Physics_CheckAngularImpulse(body->body, impulse))
        return;
    body->body->ApplyAngularImpulse(impulse, true);
}

void PhysicsBody_SetLinearDamping(PhysicsBody* body, float damping) {
    if (body == nullptr || body->body == nullptr || !Physics_CheckDamping(damping)) return;
    // Damping is a plain stored number, so no unlocked world is asked for.
    body->body->SetLinearDamping(damping);
}

void PhysicsBody_SetAngularDamping(PhysicsBody* body, float damping) {
    if (body == nullptr || body->body == nullptr || !Physics_CheckDamping(damping)) return;
    body->body->SetAngularDamping(damping);
}

void PhysicsBody_SetBullet(PhysicsBody* body, bool on) {
    if (body != nullptr && body->body != nullptr) body->body->SetBullet(on);
}

void PhysicsBody_SetFixedRotation(PhysicsBody* body, bool on) {
    b2Body* b = Changeable(body);
    // Changing the flag makes the library sum the mass from the fixtures again, so the sum is
    // tested with the new flag, not the present one. A body that is allowed to turn again needs a
    // positive inertia about its centre.
    if (b == nullptr || !Physics_CheckBodyMassAs(b, b->GetType() == b2_dynamicBody, on)) return;
    b->SetFixedRotation(on);
}

void PhysicsBody_SetActive(PhysicsBody* body, bool on) {
    // Enabling or disabling adds or removes the body's entries in the collision tree, which is why
    // the world must be unlocked.
    if (b2Body* b = Changeable(body)) b->SetEnabled(on);
}

bool PhysicsBody_GetState(PhysicsBody* body, PhysicsBodyState* out) {
    if (body == nullptr || body->body == nullptr) return false;
    const b2Body* b = body->body;
    // The library counts 0 static, 1 kinematic, 2 dynamic.
    out->type = static_cast<int32_t>(b->GetType());
    out->flags = (b->IsAwake() ? kPhysicsBodyAwake : 0u) | (b->IsBullet() ? kPhysicsBodyBullet : 0u) |
                 (b->IsFixedRotation() ? kPhysicsBodyFixedRotation : 0u) | (b->IsEnabled() ? kPhysicsBodyActive : 0u);
    out->x = b->GetPosition().x;
    out->y = b->GetPosition().y;
    out->angle = b->GetAngle();
    out->worldCentreX = b->GetWorldCenter().x;
    out->worldCentreY = b->GetWorldCenter().y;
    out->localCentreX = b->GetLocalCenter().x;
    out->localCentreY = b->GetLocalCenter().y;
    out->velocityX = b->GetLinearVelocity().x;
    out->velocityY = b->GetLinearVelocity().y;
    out->angularVelocity = b->GetAngularVelocity();
    b2MassData mass;
    b->GetMassData(&mass);
    out->mass = mass.mass;
    // GetMassData gives the inertia about the body's origin. With mass 2, centre (1, 0) and
    // inertia 3 the result is 3 - 2 * 1 = 1.
    out->inertia = mass.I - mass.mass * b2Dot(mass.center, mass.center);  // about the centre
    out->linearDamping = b->GetLinearDamping();
    out->angularDamping = b->GetAngularDamping();
    out->previousX = body->previousX;
    out->previousY = body->previousY;
    return true;
}

// --- teardown ---

void PhysicsBody_Destroy(PhysicsBody* body) {
    if (body == nullptr || body->body == nullptr) return;
    b2Body* b = body->body;
    // Done while the fixtures still exist, as DestroyBody frees them along with the body. The
    // bindings stay in their table, because the fixtures' user data points into them until then.
    for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) PhysicsWorld_ForgetFixture(body->world, f);
    if (b->GetWorld()->IsLocked()) {
        // Nothing runs scripts inside a step; should it happen, the body stays in
        // the library, cut off from its instance, until the world goes.
        Physics_CheckUnlocked(b->GetWorld());
        // The record and the instance may be freed while this body lives on, so the pointers to
        // them are cleared; Physics_FixturePart then gives null for its fixtures.
        b->GetUserData().pointer = 0;
        for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) f->GetUserData().pointer = 0;
    } else {
        PhysicsBody_DeleteJoints(b);  // with their records, gear joints over them first
        b->GetWorld()->DestroyBody(b);
    }
    // The null marks the body as gone: a second call returns at once, and the setters and getters
    // do nothing or answer 0.
    body->body = nullptr;
}

void PhysicsBody_Free(PhysicsBody* body) {
    if (body == nullptr) return;
    // Has to come before the table is emptied, since live fixtures point into the bindings. The
    // instance's m_pPhysicsBody is not cleared here; that is left to the caller.
    PhysicsBody_Destroy(body);
    PointerHash_Term(&body->bindings, DisposeMode::Delete);
    delete body;
}

// --- overlap ---

bool Physics_TestOverlap(CInstance* self, CInstance* target, float x, float y, float degrees) {
    PhysicsBody* a = self->m_pPhysicsBody;
    PhysicsBody* b = target->m_pPhysicsBody;
    if (a == nullptr || a->body == nullptr || b == nullptr || b->body == nullptr) return false;
    // Self is only tested at this pose and its body is not moved. The angle is not negated, as in
    // PhysicsBody_SetRotation.
    const b2Transform pose(b2Vec2(x, y), b2Rot(Physics_Radians(degrees)));
    if (!Physics_Check(Physics_IsFinite(pose.p) && std::isfinite(pose.q.s) && std::isfinite(pose.q.c),
                       "xf.p.IsValid()"))
        return false;
    const b2Transform& other = b->body->GetTransform();
    // Child index 0 is enough because chains are bound as single edges. Bodies with 3 and 4
    // fixtures take up to 12 tests, ending at the first hit. Filter values and the sensor flag
    // play no part.
    for (b2Fixture* fa = a->body->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
        for (b2Fixture* fb = b->body->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, pose, other)) return true;
    return false;
}
