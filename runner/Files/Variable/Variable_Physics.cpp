// Instance built-in variables of the physics body (phy_*).
//
// They read the body as the last world step left it and act on it at once.
// Without a body (or, for the variables in pixels, without a world in the
// current room) every getter and setter gives false and changes nothing.
// Pixels = metres / scale; speeds in pixels per step divide by the room speed
// as well. Quotients of single-precision operands are formed in double.

#include <cmath>

#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_Services.h"

namespace {

// Kept as a double so that no further rounding enters the division in Degrees. An angle equal to
// single-precision pi comes out as 180.
constexpr double kPiSingle = 3.1415927410125732;  // pi rounded to single precision

// Takes the world from the running room and not from the instance. Null means there is no running
// room or that the room has no physics world, and callers treat both alike.
PhysicsWorld* CurrentWorld() { return g_pRunRoom != nullptr ? g_pRunRoom->m_pPhysicsWorld : nullptr; }

// The scale is metres per pixel. Without the service it is 1, so metres and pixels coincide.
double WorldScale(PhysicsWorld* world) {
    float scale = g_InstanceServices.physicsWorldScale != nullptr ? g_InstanceServices.physicsWorldScale(world) : 1.0f;
    return static_cast<double>(scale);
}

// Steps per second, used to turn speeds per second into speeds per step. Without a running room 30
// is assumed.
double RoomSpeed() { return g_pRunRoom != nullptr ? static_cast<double>(g_pRunRoom->m_Speed) : 30.0; }

// The instance's body and its state; false when there is none to read.
struct Body {
    // Set by ReadBody once the state has been read, so it is non-null exactly when that call gave
    // true.
    PhysicsBody* body = nullptr;
    // A copy taken at the time of the read. The setters act on the body itself and don't update
    // this copy.
    PhysicsBodyState state{};
    PhysicsWorld* world = nullptr;  // the current room's, or null
    // Stays 1 when there is no world. The getters and setters that use it ask for a world, so they
    // work with the real scale.
    double scale = 1.0;
};

// Nearly all accessors below start here. needWorld is true for variables in pixels, which need the
// world's scale, and false for angles, damping, flags and mass. After a false result the output
// may be partly filled, so callers return at once without using it.
bool ReadBody(CInstance* self, Body* out, bool needWorld) {
    if (self == nullptr || self->m_pPhysicsBody == nullptr || g_VariableServices.bodyGetState == nullptr) return false;
    out->world = CurrentWorld();
    if (needWorld && out->world == nullptr) return false;
    if (!g_VariableServices.bodyGetState(self->m_pPhysicsBody, &out->state)) return false;
    out->body = self->m_pPhysicsBody;
    // The world may be null here when needWorld is false, and the scale service must not be asked
    // about a null world.
    if (out->world != nullptr) out->scale = WorldScale(out->world);
    return true;
}

// Worked out in double, then narrowed to float, so scripts see a single-precision angle. It also
// converts angular velocity, from radians to degrees per second.
double Degrees(float radians) { return static_cast<float>(static_cast<double>(radians) * 180.0 / kPiSingle); }

// Dividing by metres per pixel gives pixels per second, and dividing by steps per second gives
// pixels per step. With 7.5 m/s, scale 0.125 and room speed 30: 7.5 / 0.125 = 60, and 60 / 30 = 2.
double PixelSpeed(float metresPerSecond, double scale) {
    return static_cast<double>(metresPerSecond) / scale / RoomSpeed();
}

// Takes metres per second. The service sets both components together, so a setter for one axis
// passes the other back from the state it has just read; passing 0 would stop the body on that
// axis.
bool SetVelocity(const Body& b, double vx, double vy) {
    if (g_VariableServices.bodySetLinearVelocity == nullptr) return false;
    g_VariableServices.bodySetLinearVelocity(b.body, static_cast<float>(vx), static_cast<float>(vy));
    return true;
}

// Takes metres, again both coordinates at once. Values arrive in double and are narrowed here,
// after the scaling, so a setter rounds its product once.
bool SetPosition(const Body& b, double x, double y) {
    if (g_VariableServices.bodySetPosition == nullptr) return false;
    g_VariableServices.bodySetPosition(b.body, static_cast<float>(x), static_cast<float>(y));
    return true;
}

// bit is a mask tested against the state's flags. No world is needed, as flags have no unit.
bool GetFlagBit(CInstance* self, uint32_t bit, ScriptValue* value) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    return Variable_ResultReal(value, (b.state.flags & bit) != 0 ? 1.0 : 0.0);
}

// The caller passes the service function itself, which may be null; then the setter gives false
// and the body is left alone. The more-than-half rule differs from the rules used for the instance
// flags and the timeline flags.
bool SetFlagBit(CInstance* self, void (*hook)(PhysicsBody*, bool), const ScriptValue* value) {
    Body b;
    if (!ReadBody(self, &b, false) || hook == nullptr) return false;
    hook(b.body, Variable_RuleMoreThanHalf(value));
    return true;
}

using ContactQuery = bool (*)(PhysicsWorld*, CInstance*, int32_t, float*, float*);

// Contact getters ask the world whether self is part of the running collision pair;
// they do not need self's own body.
bool GetContact(CInstance* self, int32_t n, ContactQuery query, bool wantY, ScriptValue* value) {
    PhysicsWorld* world = CurrentWorld();
    if (self == nullptr || world == nullptr || query == nullptr) return false;
    float x = 0.0f, y = 0.0f;
    // A query that finds no such contact makes the getter fail instead of giving 0. n is passed on
    // unchecked, so range checks are up to the query.
    if (!query(world, self, n, &x, &y)) return false;
    // The query fills both coordinates and one is picked here. No scale is applied, so the value
    // has the unit the query delivers.
    return Variable_ResultReal(value, static_cast<double>(wantY ? y : x));
}

}  // namespace

// --- position and rotation ---

VARIABLE_ACCESSOR(GV_PhyPositionX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // Metres to pixels: a body at 5 m with scale 0.125 reads 40.
    return Variable_ResultReal(value, static_cast<double>(b.state.x) / b.scale);
}
VARIABLE_ACCESSOR(SV_PhyPositionX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // The reverse of the getter: 40 pixels times 0.125 is 5 m. The y from the state is already in
    // metres and must not be scaled again.
    return SetPosition(b, b.scale * Variable_ArgReal(value), b.state.y);
}
VARIABLE_ACCESSOR(GV_PhyPositionY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return Variable_ResultReal(value, static_cast<double>(b.state.y) / b.scale);
}
VARIABLE_ACCESSOR(SV_PhyPositionY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return SetPosition(b, b.state.x, b.scale * Variable_ArgReal(value));
}
VARIABLE_ACCESSOR(GV_PhyRotation) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    // The state holds the angle in radians. It isn't wrapped here, so a body that has turned more
    // than once can read beyond 360.
    return Variable_ResultReal(value, Degrees(b.state.angle));
}
VARIABLE_ACCESSOR(SV_PhyRotation) {
    Body b;
    if (!ReadBody(self, &b, false) || g_VariableServices.bodySetRotation == nullptr) return false;
    // The argument is handed over unconverted, so any change of unit is left to the service.
    g_VariableServices.bodySetRotation(b.body, Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_PhyPositionXPrevious) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // Comes from the same state record as the current position and is scaled the same way, so the
    // difference of the two is a distance in pixels.
    return Variable_ResultReal(value, static_cast<double>(b.state.previousX) / b.scale);
}
VARIABLE_ACCESSOR(GV_PhyPositionYPrevious) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return Variable_ResultReal(value, static_cast<double>(b.state.previousY) / b.scale);
}

// --- velocities ---

VARIABLE_ACCESSOR(GV_PhyAngularVelocity) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    return Variable_ResultReal(value, Degrees(b.state.angularVelocity));
}
VARIABLE_ACCESSOR(SV_PhyAngularVelocity) {
    Body b;
    if (!ReadBody(self, &b, false) || g_VariableServices.bodySetAngularVelocity == nullptr) return false;
    g_VariableServices.bodySetAngularVelocity(b.body, Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_PhyLinearVelocityX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // Pixels per second: the room speed plays no part here, unlike in the phy_speed getters below.
    // At scale 0.125, 7.5 m/s reads 60.
    return Variable_ResultReal(value, static_cast<double>(b.state.velocityX) / b.scale);
}
VARIABLE_ACCESSOR(SV_PhyLinearVelocityX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // The untouched y component is passed in metres per second, just as it was read.
    return SetVelocity(b, b.scale * Variable_ArgReal(value), b.state.velocityY);
}
VARIABLE_ACCESSOR(GV_PhyLinearVelocityY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return Variable_ResultReal(value, static_cast<double>(b.state.velocityY) / b.scale);
}
VARIABLE_ACCESSOR(SV_PhyLinearVelocityY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return SetVelocity(b, b.state.velocityX, b.scale * Variable_ArgReal(value));
}
VARIABLE_ACCESSOR(GV_PhySpeedX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return Variable_ResultReal(value, PixelSpeed(b.state.velocityX, b.scale));
}
VARIABLE_ACCESSOR(SV_PhySpeedX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // The inverse of PixelSpeed: 2 pixels per step at scale 0.125 and room speed 30 is 2 * 0.125 *
    // 30 = 7.5 m/s. Leaving out the room speed would make this the same as setting the linear
    // velocity.
    return SetVelocity(b, b.scale * Variable_ArgReal(value) * RoomSpeed(), b.state.velocityY);
}
VARIABLE_ACCESSOR(GV_PhySpeedY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return Variable_ResultReal(value, PixelSpeed(b.state.velocityY, b.scale));
}
VARIABLE_ACCESSOR(SV_PhySpeedY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return SetVelocity(b, b.state.velocityX, b.scale * Variable_ArgReal(value) * RoomSpeed());
}
// Components and the sum of squares narrowed before the root, the root narrowed again.
VARIABLE_ACCESSOR(GV_PhySpeed) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // Each axis is converted to pixels per step before the root is taken. Components of 3 and 4
    // give 25 and then a speed of 5.
    auto sx = static_cast<float>(PixelSpeed(b.state.velocityX, b.scale));
    auto sy = static_cast<float>(PixelSpeed(b.state.velocityY, b.scale));
    // Casting one factor is enough to form each product in double. The narrowing at each stage
    // decides the last digits of the result, so dropping a cast can change what scripts read.
    auto squares = static_cast<float>(static_cast<double>(sx) * sx + static_cast<double>(sy) * sy);
    return Variable_ResultReal(value, static_cast<float>(std::sqrt(static_cast<double>(squares))));
}

// --- damping and flags ---

VARIABLE_ACCESSOR(GV_PhyAngularDamping) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    // Damping is passed through without scale or room speed, in both the getter and the setter.
    return Variable_ResultReal(value, b.state.angularDamping);
}
VARIABLE_ACCESSOR(SV_PhyAngularDamping) {
    Body b;
    if (!ReadBody(self, &b, false) || g_VariableServices.bodySetAngularDamping == nullptr) return false;
    g_VariableServices.bodySetAngularDamping(b.body, Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_PhyLinearDamping) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    return Variable_ResultReal(value, b.state.linearDamping);
}
VARIABLE_ACCESSOR(SV_PhyLinearDamping) {
    Body b;
    if (!ReadBody(self, &b, false) || g_VariableServices.bodySetLinearDamping == nullptr) return false;
    g_VariableServices.bodySetLinearDamping(b.body, Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_PhyBullet) { return GetFlagBit(self, kPhysicsBodyBullet, value); }
// The service pointer is looked up on each call, so a service installed later is picked up.
// SetFlagBit deals with a null one.
VARIABLE_ACCESSOR(SV_PhyBullet) { return SetFlagBit(self, g_VariableServices.bodySetBullet, value); }
VARIABLE_ACCESSOR(GV_PhyFixedRotation) { return GetFlagBit(self, kPhysicsBodyFixedRotation, value); }
VARIABLE_ACCESSOR(SV_PhyFixedRotation) { return SetFlagBit(self, g_VariableServices.bodySetFixedRotation, value); }
VARIABLE_ACCESSOR(GV_PhyActive) { return GetFlagBit(self, kPhysicsBodyActive, value); }
VARIABLE_ACCESSOR(SV_PhyActive) { return SetFlagBit(self, g_VariableServices.bodySetActive, value); }
VARIABLE_ACCESSOR(GV_PhySleeping) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    // The state records awake, the opposite of this variable, so the test is inverted and
    // GetFlagBit can't be used.
    return Variable_ResultReal(value, (b.state.flags & kPhysicsBodyAwake) == 0 ? 1.0 : 0.0);
}
VARIABLE_ACCESSOR(GV_PhyDynamic) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    // type is a single value and not a set of bits, hence the comparison. A body that is neither
    // dynamic nor kinematic reads 0 from both variables.
    return Variable_ResultReal(value, b.state.type == kPhysicsBodyDynamic ? 1.0 : 0.0);
}
VARIABLE_ACCESSOR(GV_PhyKinematic) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    return Variable_ResultReal(value, b.state.type == kPhysicsBodyKinematic ? 1.0 : 0.0);
}

// --- mass ---

VARIABLE_ACCESSOR(GV_PhyMass) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    return Variable_ResultReal(value, b.state.mass);
}
// The inertia about the body's origin: mass times the squared centre offset plus the
// inertia about the centre.
VARIABLE_ACCESSOR(GV_PhyInertia) {
    Body b;
    if (!ReadBody(self, &b, false)) return false;
    const PhysicsBodyState& s = b.state;
    // The squared distance from the body's origin to its centre of mass. With an offset of (3, 4)
    // it is 25; for mass 2 and a central inertia of 10 the result below is 25 * 2 + 10 = 60. No
    // scale is applied, so lengths stay in metres.
    auto offset = static_cast<float>(static_cast<double>(s.localCentreX) * s.localCentreX +
                                     static_cast<double>(s.localCentreY) * s.localCentreY);
    return Variable_ResultReal(value, static_cast<float>(static_cast<double>(offset) * s.mass + s.inertia));
}
VARIABLE_ACCESSOR(GV_PhyComX) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    // Uses the centre in world coordinates, not the local offset that the inertia uses, so it
    // moves with the body and is given in room pixels.
    return Variable_ResultReal(value, static_cast<double>(b.state.worldCentreX) / b.scale);
}
VARIABLE_ACCESSOR(GV_PhyComY) {
    Body b;
    if (!ReadBody(self, &b, true)) return false;
    return Variable_ResultReal(value, static_cast<double>(b.state.worldCentreY) / b.scale);
}

// --- contacts of the running collision pair ---

VARIABLE_ACCESSOR(GV_PhyCollisionPoints) {
    PhysicsWorld* world = CurrentWorld();
    // Like GetContact, this asks for a world but not for a body on self. A missing count service
    // reads as 0 contacts, whereas a missing contact query makes the coordinate getters fail.
    if (self == nullptr || world == nullptr) return false;
    int32_t count =
        g_VariableServices.worldContactCount != nullptr ? g_VariableServices.worldContactCount(world, self) : 0;
    return Variable_ResultReal(value, count);
}
// The script's index chooses the contact and goes to the query as it is, without the clamping used
// for alarms.
VARIABLE_ACCESSOR(GV_PhyCollisionX) {
    return GetContact(self, index, g_VariableServices.worldContactPoint, false, value);
}
VARIABLE_ACCESSOR(GV_PhyCollisionY) {
    return GetContact(self, index, g_VariableServices.worldContactPoint, true, value);
}
// Takes the same route as the contact point, with the normal query in its place, so it fails under
// the same conditions.
VARIABLE_ACCESSOR(GV_PhyColNormalX) {
    return GetContact(self, index, g_VariableServices.worldContactNormal, false, value);
}
VARIABLE_ACCESSOR(GV_PhyColNormalY) {
    return GetContact(self, index, g_VariableServices.worldContactNormal, true, value);
}
