/*
 * Connects physics to the rest of the runner by storing its functions in the service tables that
 * rooms, instances, variables, the step and the run call through. Physics_InstallServices fills
 * the tables, and control later comes back through them, for example from CRoom::CopyFrom into
 * PhysicsWorld_CreateCopy. CRoom tests its hooks against null, so one not yet installed is
 * skipped. Shape binding goes from a definition through a temporary fixture to the instance's
 * body.
 */
#include "Files/Physics/Physics_Services.h"

#include "Files/Instance/Instance_Class.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Contacts.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Services.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Switches.h"

namespace {

// A room record's scale reaches the world only when it can be inverted.
PhysicsWorld* CreateRoomWorld(float scale, int32_t roomSpeed) {
    if (!Physics_CheckScale(scale)) return nullptr;
    return PhysicsWorld_Create(scale, roomSpeed);
}

// The room must already have a world, because PhysicsWorld_Update reads its fields without a null
// test.
void UpdateRoomWorld(CRoom* room, int32_t roomSpeed, bool anyPath) {
    PhysicsWorld_Update(room->m_pPhysicsWorld, room, roomSpeed, anyPath);
}

}  // namespace

PhysicsBody* Physics_AddInstanceFixture(PhysicsWorld* world, const PhysicsFixtureDef* def, CInstance* instance,
                                        float offsetX, float offsetY) {
    PhysicsFixture* fixture = PhysicsFixture_Create();
    // A shape of any other kind sets no geometry, yet the settings below are still copied and the
    // bind is still attempted.
    if (def->shape == PhysicsFixtureDef::Circle) {
        PhysicsFixture_SetCircleShape(fixture, def->radius);
    } else if (def->shape == PhysicsFixtureDef::Polygon) {
        PhysicsFixture_SetPolygonShape(fixture);
        for (int32_t i = 0; i < def->pointCount; ++i)
            PhysicsFixture_AddPoint(fixture, def->points[i].x, def->points[i].y);
    }
    fixture->linearDamping = def->linearDamping;
    fixture->angularDamping = def->angularDamping;
    fixture->sensor = def->sensor;
    fixture->group = def->collisionGroup;
    fixture->density = def->density;
    fixture->restitution = def->restitution;
    fixture->friction = def->friction;
    fixture->awake = def->awake;
    fixture->kinematic = def->kinematic;
    PhysicsWorld_BindFixture(world, fixture, instance, offsetX, offsetY);
    // The fixture only carries the settings to the bind, so it is deleted at once; otherwise each
    // call would leave one behind until Physics_Free.
    PhysicsFixture_Delete(fixture->id);
    return instance->m_pPhysicsBody;
}

void Physics_Free() {
    // Only the tables go here; a room's world is freed by the room through the physicsWorldFree
    // hook.
    PhysicsFixture_DeleteAll();
    PhysicsJoint_DeleteAll();
}

void Physics_InstallServices() {
    // Gives null for a scale that fails the check, so the caller must accept a room without a
    // world.
    g_RoomServices.physicsWorldCreate = CreateRoomWorld;
    g_RoomServices.physicsWorldCopy = [](PhysicsWorld* source) { return PhysicsWorld_CreateCopy(source); };
    g_RoomServices.physicsWorldSetGravity = PhysicsWorld_SetGravity;
    g_RoomServices.physicsWorldFree = PhysicsWorld_Destroy;

    // Multiplying pixels by this gives metres: at scale 0.1, 50 pixels are 5 metres.
    g_InstanceServices.physicsWorldScale = [](PhysicsWorld* world) { return world->scale; };
    g_InstanceServices.physicsAddInstanceFixture = Physics_AddInstanceFixture;
    // A body goes through the world that owns it, whichever world the caller names.
    g_InstanceServices.physicsDestroyBody = [](PhysicsWorld*, PhysicsBody* body) { PhysicsBody_Destroy(body); };
    g_InstanceServices.physicsFreeBody = PhysicsBody_Free;

    g_VariableServices.bodyGetState = PhysicsBody_GetState;
    g_VariableServices.bodySetPosition = PhysicsBody_SetPosition;
    g_VariableServices.bodySetRotation = PhysicsBody_SetRotation;
    g_VariableServices.bodySetLinearVelocity = PhysicsBody_SetLinearVelocity;
    g_VariableServices.bodySetAngularVelocity = PhysicsBody_SetAngularVelocity;
    g_VariableServices.bodySetLinearDamping = PhysicsBody_SetLinearDamping;
    g_VariableServices.bodySetAngularDamping = PhysicsBody_SetAngularDamping;
    g_VariableServices.bodySetBullet = PhysicsBody_SetBullet;
    g_VariableServices.bodySetFixedRotation = PhysicsBody_SetFixedRotation;
    g_VariableServices.bodySetActive = PhysicsBody_SetActive;
    g_VariableServices.worldContactCount = PhysicsWorld_GetContactPointCount;
    g_VariableServices.worldContactPoint = PhysicsWorld_GetContactPoint;
    g_VariableServices.worldContactNormal = PhysicsWorld_GetContactNormal;

    g_StepServices.physicsWorldUpdate = UpdateRoomWorld;
    // Stored, not called: the handler is put in place only when the holder of this pointer runs
    // it.
    g_pPhysicsInstallAssertHandler = Physics_InstallAssertHandler;
    g_RunServices.physicsFree = Physics_Free;
}
