#pragma once
// What the built-in variables need of rooms, events, backgrounds, input, the
// physics world and the platform.
//
// Each need is a hook in `g_VariableServices` that the owning subsystem
// installs; the call wrappers below give the defaults while a hook is null:
// no rooms (every room index is unknown, the room order is empty), events
// are not performed, no backgrounds, the mouse at 0,0 with no buttons, no
// keys and an empty keyboard string (input writes are dropped), no physics
// bodies, and the platform answers from the running system.
//
// Main thread only.

#include <cstdint>
#include <ctime>

class CInstance;
struct PhysicsBody;
struct PhysicsWorld;

// --- physics body state ---

constexpr int32_t kPhysicsBodyStatic = 0;
constexpr int32_t kPhysicsBodyKinematic = 1;
constexpr int32_t kPhysicsBodyDynamic = 2;

constexpr uint32_t kPhysicsBodyAwake = 2;
constexpr uint32_t kPhysicsBodyBullet = 8;
constexpr uint32_t kPhysicsBodyFixedRotation = 16;
constexpr uint32_t kPhysicsBodyActive = 32;

// A body as the last world step left it. Lengths in metres, angles in radians.
struct PhysicsBodyState {
    int32_t type;    // kPhysicsBody{Static,Kinematic,Dynamic}
    uint32_t flags;  // kPhysicsBody{Awake,Bullet,FixedRotation,Active}
    float x, y;
    float angle;
    float worldCentreX, worldCentreY;
    float localCentreX, localCentreY;
    float velocityX, velocityY;  // metres per second
    float angularVelocity;       // radians per second
    float mass;
    float inertia;  // about the local centre
    float linearDamping, angularDamping;
    float previousX, previousY;  // stored by the world before each step
};

struct VariableServices {
    // Rooms.
    bool (*roomExists)(int32_t index);
    int32_t (*roomOrderFirst)();
    int32_t (*roomOrderLast)();
    // Performs an event on every active instance of the current room.
    void (*eventPerformAll)(int32_t type, int32_t number);
    // Backgrounds: size of background asset `index`; false when it names none.
    bool (*backgroundSize)(int32_t index, int32_t* width, int32_t* height);

    // Input (device 0 is the system mouse). The setters apply their own range rules.
    int32_t (*mouseRoomX)(int32_t device);
    int32_t (*mouseRoomY)(int32_t device);
    int32_t (*getMouseButton)(int32_t device);
    void (*setMouseButton)(int32_t button, int32_t device);
    int32_t (*getMouseLastButton)(int32_t device);
    void (*setMouseLastButton)(int32_t button, int32_t device);
    int32_t (*getCurrentKey)();
    void (*setCurrentKey)(int32_t key);
    int32_t (*getLastKey)();
    void (*setLastKey)(int32_t key);
    uint16_t (*getLastChar)();
    void (*setLastChar)(uint16_t character);
    // UTF-8 text valid until the next call.
    const char* (*getKeyboardString)();
    // Decodes the UTF-8 text (null empties it).
    void (*setKeyboardString)(const char* text);

    // Physics: the body's state (false: none to read) and the operations on it.
    bool (*bodyGetState)(PhysicsBody* body, PhysicsBodyState* out);
    void (*bodySetPosition)(PhysicsBody* body, float x, float y);  // metres; wakes the body
    void (*bodySetRotation)(PhysicsBody* body, float degrees);      // wakes the body
    // A non-zero velocity makes a static body kinematic first; wakes the body.
    void (*bodySetLinearVelocity)(PhysicsBody* body, float vx, float vy);
    void (*bodySetAngularVelocity)(PhysicsBody* body, float degreesPerSecond);
    void (*bodySetLinearDamping)(PhysicsBody* body, float damping);
    void (*bodySetAngularDamping)(PhysicsBody* body, float damping);
    void (*bodySetBullet)(PhysicsBody* body, bool on);
    void (*bodySetFixedRotation)(PhysicsBody* body, bool on);
    void (*bodySetActive)(PhysicsBody* body, bool on);
    // The running collision pair: points of the pair when self owns one of its bodies.
    int32_t (*worldContactCount)(PhysicsWorld* world, CInstance* self);
    bool (*worldContactPoint)(PhysicsWorld* world, CInstance* self, int32_t n, float* x, float* y);
    bool (*worldContactNormal)(PhysicsWorld* world, CInstance* self, int32_t n, float* x, float* y);

    // Platform.
    const char* (*exePath)();           // the running executable
    bool (*currentTm)(struct tm* out);  // calendar time as the date built-ins' time zone says
    int32_t (*osVersion)();             // major * 65536 + minor, -1 when unknown
};
extern VariableServices g_VariableServices;

// --- calls with their defaults ---
bool VariableServices_RoomExists(int32_t index);
int32_t VariableServices_RoomOrderFirst();
int32_t VariableServices_RoomOrderLast();
void VariableServices_EventPerformAll(int32_t type, int32_t number);
bool VariableServices_BackgroundSize(int32_t index, int32_t* width, int32_t* height);
// The executable's path ("" when unknown), owned by the service.
const char* VariableServices_ExePath();
// False when no calendar time could be had (out is then zeroed).
bool VariableServices_CurrentTm(struct tm* out);
int32_t VariableServices_OsVersion();

// Every hook back to null (tests, shutdown).
void VariableServices_Reset();
