/*
 * Keeps a record beside each Box2D joint made here and translates numbered property reads and
 * writes into calls on the joint's real class. CreateJoint links the two both ways: the record
 * points at the joint, and the joint's user data points at the record. Teardown of single joints
 * and of bodies runs through DestroyLibraryJoint, which removes dependent gear joints, unlists the
 * record and only then destroys the joint. Spring settings live in the record as frequency and
 * damping ratio, are converted by ApplySpring when set, and are refreshed by UpdateSprings. The
 * table, the id counter and the spring count are shared by all worlds.
 */
#include "Files/Physics/Physics_Joint.h"

#include <initializer_list>

#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_JointCheck.h"
#include "Files/Physics/Physics_World.h"
#include "Platform/Hash.h"

namespace {

constexpr int32_t kJointTableBuckets = 512;

PointerHash<PhysicsJoint>* s_joints = nullptr;
int32_t s_nextJointId = 1;
int32_t s_springs = 0;  // records whose joint is a spring (a frequency above 0), in any world

// The kinds whose record holds a meaningful frequency and damping ratio. A rope is left out
// although the library sees it as a distance joint, so its lengths are never touched by
// ApplySpring.
bool HasSpring(PhysicsJointKind kind) {
    return kind == PhysicsJointKind::Distance || kind == PhysicsJointKind::Wheel || kind == PhysicsJointKind::Weld;
}
bool IsSpring(const PhysicsJoint* record) { return record->frequency > 0.0f && HasSpring(record->kind); }

// Takes a record out of the spring count, the library joint and the table, then frees it. The
// spring test must come before the delete, and the user data must be cleared so that
// FindByLibraryJoint returns null instead of a freed record. The library joint must still exist.
void Unlist(PhysicsJoint* record) {
    if (IsSpring(record)) --s_springs;
    record->joint->GetUserData().pointer = 0;
    PointerHash_Remove(s_joints, record->id);
    delete record;
}

// The type test comes first because the cast is valid only for a real gear joint.
bool IsGearOver(b2Joint* gear, const b2Joint* joint) {
    if (gear->GetType() != e_gearJoint) return false;
    auto* g = static_cast<b2GearJoint*>(gear);
    return g->GetJoint1() == joint || g->GetJoint2() == joint;
}

// A gear joint over the joint on either body's joint list (the library puts a
// gear joint on the second bodies of its two joints), or null.
b2Joint* GearOver(b2Joint* joint) {
    for (const b2Body* body : {joint->GetBodyA(), joint->GetBodyB()})
        for (const b2JointEdge* e = body->GetJointList(); e != nullptr; e = e->next)
            if (IsGearOver(e->joint, joint)) return e->joint;
    return nullptr;
}

void WakeBodies(b2Joint* joint) {
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

float Degrees(float radians) { return radians * 180.0f / kPhysicsPi; }

// 1 / update speed for the library's force and torque queries; 0 for an update
// speed of 0 (no step, no force).
float InverseStep(const PhysicsWorld* world) {
    // An update speed of 60 gives about 0.0167 seconds.
    return world->updateSpeed != 0 ? static_cast<float>(1.0 / static_cast<double>(world->updateSpeed)) : 0.0f;
}

// The library joint as its own class; only where the record's kind says it is one.
template <typename T>
T* As(b2Joint* joint) {
    return static_cast<T*>(joint);
}

// Guards MotorSpeed and MotorMost, which treat any kind other than revolute or prismatic as a
// wheel.
bool HasMotor(PhysicsJointKind kind) {
    return kind == PhysicsJointKind::Revolute || kind == PhysicsJointKind::Prismatic || kind == PhysicsJointKind::Wheel;
}

}  // namespace

// --- the table ---

PhysicsJoint* PhysicsWorld_CreateJoint(PhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind) {
    // Tested before anything is allocated, since the library cannot create joints during a step.
    if (!Physics_CheckUnlocked(world->world)) return nullptr;
    if (s_joints == nullptr) s_joints = PointerHash_Create<PhysicsJoint>(kJointTableBuckets);
    auto* record = new PhysicsJoint;
    record->world = world;
    record->joint = world->world->CreateJoint(&def);
    record->id = s_nextJointId++;
    // The caller must pass a kind that matches the definition, because later casts rely on it
    // alone. The library type is not enough: a rope and a distance joint share one. The new record
    // has frequency 0, so it is not counted as a spring until SetFrequency is called.
    record->kind = kind;
    record->joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
    PointerHash_Insert(s_joints, record->id, record);
    return record;
}

PhysicsJoint* PhysicsJoint_Find(int32_t id) { return s_joints != nullptr ? PointerHash_Find(s_joints, id) : nullptr; }

// Removes a joint together with the gear joints built on it. A gear joint keeps pointers to its
// two joints, so it must go first or it would be left pointing at a destroyed one. Each recursive
// call takes one gear joint off the body lists, which is what ends the loop.
void PhysicsJoint_DestroyLibraryJoint(b2Joint* joint) {
    b2World* world = joint->GetBodyA()->GetWorld();
    // Needed for termination as well: in a locked world nothing would be removed, and the loop
    // below would find the same gear joint forever.
    if (!Physics_CheckUnlocked(world)) return;
    while (b2Joint* gear = GearOver(joint)) PhysicsJoint_DestroyLibraryJoint(gear);
    // Unlist writes to the joint's user data, so it has to run before DestroyJoint frees the
    // joint.
    if (PhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(joint)) Unlist(record);
    world->DestroyJoint(joint);
}

// The record is freed along with the joint, so pointers to it must not be used after a successful
// call.
bool PhysicsJoint_Delete(int32_t id) {
    PhysicsJoint* record = PhysicsJoint_Find(id);
    if (record == nullptr) return false;
    PhysicsJoint_DestroyLibraryJoint(record->joint);
    return true;
}

void PhysicsBody_DeleteJoints(b2Body* body) {
    // With the world locked, DestroyLibraryJoint returns without removing anything and the loop
    // below would never end. The loop takes the list head afresh each time because destroying one
    // joint may also remove gear joints further along, which would make a saved next pointer
    // stale.
    if (!Physics_CheckUnlocked(body->GetWorld())) return;
    while (b2JointEdge* e = body->GetJointList()) PhysicsJoint_DestroyLibraryJoint(e->joint);
}

void PhysicsWorld_ForgetJoints(PhysicsWorld* world) {
    // Only records are freed here and the library's list stays as it is, so following GetNext
    // after Unlist is fine. Joints without a record are passed over.
    for (b2Joint* j = world->world->GetJointList(); j != nullptr; j = j->GetNext())
        if (PhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(j)) Unlist(record);
}

// Writes to the library joint of every remaining record, so those joints must still exist. A world
// that is destroyed earlier has to go through PhysicsWorld_ForgetJoints first.
void PhysicsJoint_DeleteAll() {
    if (s_joints != nullptr) {
        PointerHashIterator<PhysicsJoint> it = PointerHash_Begin(s_joints);
        for (PhysicsJoint* r = PointerHashIterator_Next(&it); r != nullptr; r = PointerHashIterator_Advance(&it))
            r->joint->GetUserData().pointer = 0;
    }
    PointerHash_Destroy(s_joints, DisposeMode::Delete);
    s_joints = nullptr;
    s_nextJointId = 1;
    // The records are freed by the table and not through Unlist, so the spring count is reset by
    // hand.
    s_springs = 0;
}

int32_t PhysicsJoint_Count() { return s_joints != nullptr ? s_joints->count : 0; }

// --- our layer ---

void PhysicsJoint_SetSpringConstants(PhysicsJoint* record) {
    b2Joint* j = record->joint;
    float stiffness = 0.0f, damping = 0.0f;
    if (record->kind == PhysicsJointKind::Weld)
        b2AngularStiffness(stiffness, damping, record->frequency, record->dampingRatio, j->GetBodyA(), j->GetBodyB());
    else
        b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, j->GetBodyA(), j->GetBodyB());
    switch (record->kind) {
        case PhysicsJointKind::Distance:
            As<b2DistanceJoint>(j)->SetStiffness(stiffness);
            As<b2DistanceJoint>(j)->SetDamping(damping);
            break;
        case PhysicsJointKind::Wheel:
            As<b2WheelJoint>(j)->SetStiffness(stiffness);
            As<b2WheelJoint>(j)->SetDamping(damping);
            break;
        case PhysicsJointKind::Weld:
            As<b2WeldJoint>(j)->SetStiffness(stiffness);
            As<b2WeldJoint>(j)->SetDamping(damping);
            break;
        default: break;
    }
}

// Pushes the record's spring settings to the library, so the record must be updated first.
// Distance joints also need their length range set, because that range decides between a rigid rod
// and a spring.
void PhysicsJoint_ApplySpring(PhysicsJoint* record) {
    if (!HasSpring(record->kind)) return;
    PhysicsJoint_SetSpringConstants(record);
    if (record->kind != PhysicsJointKind::Distance) return;
    auto* d = As<b2DistanceJoint>(record->joint);
    // Each setter clamps against the other length: widen first, then narrow.
    d->SetMinLength(0.0f);
    if (record->frequency > 0.0f) {
        d->SetMaxLength(b2_maxFloat);
    } else {
        // Going from a rigid length of 3 to 5, the maximum must rise to 5 before the minimum,
        // which would otherwise be clamped to 3. Going from 5 to 3, the maximum could not fall
        // below a minimum still at 5, which is why the minimum was lowered beforehand.
        d->SetMaxLength(d->GetLength());
        d->SetMinLength(d->GetLength());
    }
}

// Keeps s_springs right by taking the record out under its old frequency and counting it again
// under the new one: 0 to 4 adds one, 4 to 6 changes nothing, 4 to 0 removes one. Writing the
// field directly would let the count drift, and UpdateSprings could then skip live springs. The
// record's kind must already be set.
void PhysicsJoint_SetFrequency(PhysicsJoint* record, float frequency) {
    s_springs -= IsSpring(record) ? 1 : 0;
    record->frequency = frequency;
    s_springs += IsSpring(record) ? 1 : 0;
}

void PhysicsWorld_UpdateSprings(PhysicsWorld* world) {
    // The count covers all worlds, so a spring in another world is enough to make this one walk
    // its joints.
    if (s_springs == 0) return;
    for (b2Joint* j = world->world->GetJointList(); j != nullptr; j = j->GetNext()) {
        PhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(j);
        // Only the constants depend on mass, so the distance joint's length range is left alone
        // here.
        if (record != nullptr && IsSpring(record)) PhysicsJoint_SetSpringConstants(record);
    }
}

// Both limits are stored before the library sees them, so they can be set one at a time and cross
// in between. With lower 1 and upper 0.5 the library gets (1, 1); raising upper to 2 then gives
// (1, 2). The result of the check is not used, and the substitution keeps the library's
// requirement that lower does not exceed upper.
void PhysicsJoint_SetRevoluteLimits(PhysicsJoint* record, float lower, float upper) {
    record->lower = lower;
    record->upper = upper;
    Physics_CheckLimits(lower, upper);
    As<b2RevoluteJoint>(record->joint)->SetLimits(lower, upper < lower ? lower : upper);
}

// --- motors, values ---

void PhysicsJoint_EnableMotor(PhysicsJoint* record, bool on) {
    b2Joint* j = record->joint;
    switch (record->kind) {
        case PhysicsJointKind::Revolute:
            WakeBodies(j);
            As<b2RevoluteJoint>(j)->EnableMotor(on);
            break;
        case PhysicsJointKind::Prismatic:
            WakeBodies(j);
            As<b2PrismaticJoint>(j)->EnableMotor(on);
            break;
        case PhysicsJointKind::Wheel:
            WakeBodies(j);
            As<b2WheelJoint>(j)->EnableMotor(on);
            break;
        default: break;
    }
}

// Lengths and positions are multiplied by the world's inverse scale, while forces, torques and
// speeds come back as the library gives them. SetValue takes lengths in metres, so the two are not
// symmetrical: with an inverse scale of 10, a length set as 2 reads back as 20. Each cast sits
// behind a test of the record's kind.
float PhysicsJoint_GetValue(const PhysicsJoint* record, int32_t number) {
    b2Joint* j = record->joint;
    const PhysicsJointKind kind = record->kind;
    const float k = PhysicsWorld_InverseScale(record->world);
    const float inv = InverseStep(record->world);
    using K = PhysicsJointKind;
    switch (number) {
        case kJointAnchor1X: return j->GetAnchorA().x * k;
        case kJointAnchor1Y: return j->GetAnchorA().y * k;
        case kJointAnchor2X: return j->GetAnchorB().x * k;
        case kJointAnchor2Y: return j->GetAnchorB().y * k;
        case kJointReactionForceX: return j->GetReactionForce(inv).x;
        case kJointReactionForceY: return j->GetReactionForce(inv).y;
        case kJointReactionTorque: return j->GetReactionTorque(inv);
        case kJointMotorSpeed:
            if (kind == K::Revolute) return As<b2RevoluteJoint>(j)->GetMotorSpeed();
            if (kind == K::Prismatic) return As<b2PrismaticJoint>(j)->GetMotorSpeed();
            if (kind == K::Wheel) return As<b2WheelJoint>(j)->GetMotorSpeed();
            return 0.0f;
        case kJointAngle:
            if (kind == K::Revolute) return As<b2RevoluteJoint>(j)->GetJointAngle();
            // For a weld this is the fixed angle between the bodies that the joint was defined
            // with, not their current one.
            if (kind == K::Weld) return As<b2WeldJoint>(j)->GetReferenceAngle();
            return 0.0f;
        case kJointMotorTorque:
            if (kind == K::Revolute) return As<b2RevoluteJoint>(j)->GetMotorTorque(inv);
            if (kind == K::Wheel) return As<b2WheelJoint>(j)->GetMotorTorque(inv);
            return 0.0f;
        case kJointMaxMotorTorque:
            if (kind == K::Revolute) return As<b2RevoluteJoint>(j)->GetMaxMotorTorque();
            if (kind == K::Wheel) return As<b2WheelJoint>(j)->GetMaxMotorTorque();
            return 0.0f;
        case kJointTranslation:
            if (kind == K::Prismatic) return As<b2PrismaticJoint>(j)->GetJointTranslation() * k;
            if (kind == K::Wheel) return As<b2WheelJoint>(j)->GetJointTranslation() * k;
            return 0.0f;
        case kJointSpeed:
            if (kind == K::Prismatic) return As<b2PrismaticJoint>(j)->GetJointSpeed();
            if (kind == K::Wheel) return As<b2WheelJoint>(j)->GetJointAngularSpeed();
            return 0.0f;
        case kJointMotorForce: return kind == K::Prismatic ? As<b2PrismaticJoint>(j)->GetMotorForce(inv) : 0.0f;
        case kJointMaxMotorForce: return kind == K::Prismatic ? As<b2PrismaticJoint>(j)->GetMaxMotorForce() : 0.0f;
        case kJointLength1:
            // This is the rest length the joint aims for, not the present distance between the
            // anchors.
            if (kind == K::Distance) return As<b2DistanceJoint>(j)->GetLength() * k;
            if (kind == K::Pulley) return As<b2PulleyJoint>(j)->GetLengthA() * k;
            return 0.0f;
        case kJointLength2: return kind == K::Pulley ? As<b2PulleyJoint>(j)->GetLengthB() * k : 0.0f;
        case kJointDampingRatio: return HasSpring(kind) ? record->dampingRatio : 0.0f;
        // Read from the record because the library stores only the derived stiffness and damping.
        case kJointFrequency: return HasSpring(kind) ? record->frequency : 0.0f;
        // Taken from the record, so it shows the limit as it was set even while the library holds
        // a substitute. Limits are in degrees here, unlike the revolute joint angle above, which
        // is in radians.
        case kJointLowerAngle: return kind == K::Revolute ? Degrees(record->lower) : 0.0f;
        case kJointUpperAngle: return kind == K::Revolute ? Degrees(record->upper) : 0.0f;
        case kJointLimitOn: return kind == K::Revolute && As<b2RevoluteJoint>(j)->IsLimitEnabled() ? 1.0f : 0.0f;
        case kJointMaxLength: return kind == K::Rope ? As<b2DistanceJoint>(j)->GetMaxLength() * k : 0.0f;
        case kJointMaxTorque: return kind == K::Friction ? As<b2FrictionJoint>(j)->GetMaxTorque() : 0.0f;
        case kJointMaxForce: return kind == K::Friction ? As<b2FrictionJoint>(j)->GetMaxForce() : 0.0f;
        default: return 0.0f;
    }
}

namespace {

// The motor's speed and its largest force (prismatic) or torque (revolute, wheel).
float MotorSpeed(const PhysicsJoint* record) {
    b2Joint* j = record->joint;
    if (record->kind == PhysicsJointKind::Revolute) return As<b2RevoluteJoint>(j)->GetMotorSpeed();
    if (record->kind == PhysicsJointKind::Prismatic) return As<b2PrismaticJoint>(j)->GetMotorSpeed();
    // Anything not handled above is cast to a wheel joint, so callers must have ruled out kinds
    // without a motor.
    return As<b2WheelJoint>(j)->GetMotorSpeed();
}
float MotorMost(const PhysicsJoint* record) {
    b2Joint* j = record->joint;
    if (record->kind == PhysicsJointKind::Revolute) return As<b2RevoluteJoint>(j)->GetMaxMotorTorque();
    if (record->kind == PhysicsJointKind::Prismatic) return As<b2PrismaticJoint>(j)->GetMaxMotorForce();
    return As<b2WheelJoint>(j)->GetMaxMotorTorque();
}
// Checks speed and strength as a pair: a caller changing one passes the other's current value. The
// last argument is true for motors that turn (revolute, wheel) and false for the prismatic one,
// which pushes.
bool MotorFits(const PhysicsJoint* record, float most, float speed) {
    return Physics_CheckMotor(record->joint->GetBodyA(), record->joint->GetBodyB(), most, speed,
                              PhysicsWorld_TimeStep(record->world), record->kind != PhysicsJointKind::Prismatic);
}

}  // namespace

void PhysicsJoint_SetValue(PhysicsJoint* record, int32_t number, float value) {
    b2Joint* j = record->joint;
    const PhysicsJointKind kind = record->kind;
    using K = PhysicsJointKind;
    switch (number) {
        case kJointMotorSpeed:
            // The kind test must stay first, since MotorMost casts on the assumption that the
            // joint has a motor.
            if (!HasMotor(kind) || !Physics_CheckJointValue(value) || !MotorFits(record, MotorMost(record), value))
                return;
            WakeBodies(j);
            if (kind == K::Revolute) As<b2RevoluteJoint>(j)->SetMotorSpeed(value);
            if (kind == K::Prismatic) As<b2PrismaticJoint>(j)->SetMotorSpeed(value);
            if (kind == K::Wheel) As<b2WheelJoint>(j)->SetMotorSpeed(value);
            return;
        case kJointMaxMotorTorque:
            if ((kind != K::Revolute && kind != K::Wheel) || !Physics_CheckJointValue(value) ||
                !MotorFits(record, value, MotorSpeed(record)))
                return;
            if (kind == K::Revolute) As<b2RevoluteJoint>(j)->SetMaxMotorTorque(value);
            if (kind == K::Wheel) As<b2WheelJoint>(j)->SetMaxMotorTorque(value);
            return;
        case kJointMaxMotorForce:
            if (kind == K::Prismatic && Physics_CheckJointValue(value) && MotorFits(record, value, MotorSpeed(record)))
                As<b2PrismaticJoint>(j)->SetMaxMotorForce(value);
            return;
        case kJointLength1:
            if (kind != K::Distance || !Physics_CheckJointValue(value)) return;
            As<b2DistanceJoint>(j)->SetLength(value);  // metres, as given
            // SetLength leaves the minimum and maximum lengths as they were, so a rigid joint
            // needs ApplySpring to move them to the new length.
            PhysicsJoint_ApplySpring(record);
            return;
        case kJointDampingRatio:
            if (!HasSpring(kind) || !Physics_CheckJointDampingRatio(value)) return;
            record->dampingRatio = value;
            PhysicsJoint_ApplySpring(record);
            return;
        case kJointFrequency:
            if (!HasSpring(kind) || !Physics_CheckJointFrequency(value)) return;
            // The record and the spring count change first, because ApplySpring reads the new
            // frequency to choose between rigid and spring.
            PhysicsJoint_SetFrequency(record, value);
            PhysicsJoint_ApplySpring(record);
            return;
        case kJointLowerAngle:
            // The other limit comes from the record, not the library, so a substituted value never
            // replaces what was set.
            if (kind == K::Revolute && Physics_CheckJointValue(value))
                PhysicsJoint_SetRevoluteLimits(record, Physics_Radians(value), record->upper);
            return;
        case kJointUpperAngle:
            if (kind == K::Revolute && Physics_CheckJointValue(value))
                PhysicsJoint_SetRevoluteLimits(record, record->lower, Physics_Radians(value));
            return;
        case kJointLimitOn:
            if (kind == K::Revolute) As<b2RevoluteJoint>(j)->EnableLimit(value > 0.5f);
            return;
        case kJointMaxLength:
            if (kind == K::Rope && Physics_CheckJointValue(value)) {
                auto* rope = As<b2DistanceJoint>(j);
                rope->SetMaxLength(value);  // metres, as given
                // Reads the maximum back because the library raises it to the minimum length if
                // the value given is smaller.
                rope->SetLength(rope->GetMaxLength());
            }
            return;
        case kJointMaxTorque:
            if (kind == K::Friction && Physics_CheckFrictionTorque(value)) As<b2FrictionJoint>(j)->SetMaxTorque(value);
            return;
        case kJointMaxForce:
            if (kind == K::Friction && Physics_CheckFrictionForce(value)) As<b2FrictionJoint>(j)->SetMaxForce(value);
            return;
        // Measured or fixed values, such as the anchors, reaction forces, joint angle and
        // translation, also end here and are ignored.
        default: return;
    }
}
