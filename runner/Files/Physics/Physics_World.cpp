#include "Files/Physics/Physics_World.h"

#include <cmath>

#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Contacts.h"
#include "Files/Physics/Physics_Debug.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Particle.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Step.h"

namespace {

constexpr int32_t kOtherEndOfPath = 8;

PhysicsWorld* MakeWorld(float scale, int32_t updateSpeed, const b2Vec2& gravity) {
    auto* world = new PhysicsWorld;
    PhysicsContactStack_Init(&world->contacts);
    world->world = new b2World(gravity);
    world->updateSpeed = updateSpeed;
    world->scale = scale;
    world->listener = new CRunnerContactListener(world);
    world->world->SetContactListener(world->listener);
    world->filter = new CRunnerContactFilter;
    world->world->SetContactFilter(world->filter);
    world->debugRender = new CPhysicsDebugRender(world);
    world->world->SetDebugDraw(world->debugRender);
    // Forces set by scripts act over every sub-step; the update clears them after the last.
    world->world->SetAutoClearForces(false);
    return world;
}

// The path pass: instances on paths move along them; bodies that are not dynamic follow.
void AdvancePaths(PhysicsWorld* world, CRoom* room) {
    for (CInstance* inst = room->m_Active.first; inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        if (inst->path_index >= 0) {
            if (inst->AdvancePath()) Event_Perform(inst, inst, EVENT_OTHER, kOtherEndOfPath);
            PhysicsBody* body = inst->m_pPhysicsBody;
            if (body != nullptr && body->body != nullptr && body->body->GetType() != b2_dynamicBody)
                PhysicsBody_SetPosition(body, inst->x * world->scale, inst->y * world->scale);
        }
        inst = next;
    }
}

// The record of the body when it is the instance's own.
PhysicsBody* RecordOf(b2Body* b) {
    CInstance* inst = Physics_BodyInstance(b);
    if (inst == nullptr || inst->m_pPhysicsBody == nullptr || inst->m_pPhysicsBody->body != b) return nullptr;
    return inst->m_pPhysicsBody;
}

// What the checks before the library cannot foresee (forces that add up past
// the largest single, extremes meeting in a contact) can still leave a body
// not finite after a step; it would stay so for the rest of the run. Such a
// body is reported once a step and put back where the step found it, at rest.
void RestorePoisonedBodies(PhysicsWorld* world) {
    bool reported = false;
    for (b2Body* b = world->world->GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (Physics_IsBodyStateFinite(b)) continue;
        if (!reported)
            reported = !Physics_Check(false, "m_sweep.c.IsValid() && b2IsValid(m_sweep.a) && v.IsValid() && b2IsValid(w)");
        const PhysicsBody* record = RecordOf(b);
        b->SetTransform(record != nullptr ? b2Vec2(record->previousX, record->previousY) : b2Vec2_zero,
                        record != nullptr ? record->previousAngle : 0.0f);
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0.0f);
    }
}

struct ProfileSection {
    ProfileSection() {
        if (g_StepServices.profilerEnter != nullptr) g_StepServices.profilerEnter("PhysicsWorldUpdate");
    }
    ~ProfileSection() {
        if (g_StepServices.profilerEnter != nullptr && g_StepServices.profilerLeave != nullptr)
            g_StepServices.profilerLeave();
    }
    ProfileSection(const ProfileSection&) = delete;
    ProfileSection& operator=(const ProfileSection&) = delete;
};

}  // namespace

// --- the world's life ---

PhysicsWorld* PhysicsWorld_Create(float scale, int32_t updateSpeed) {
    return MakeWorld(scale, updateSpeed, b2Vec2(0.0f, 10.0f));
}

PhysicsWorld* PhysicsWorld_CreateCopy(const PhysicsWorld* source) {
    PhysicsWorld* world = MakeWorld(source->scale, source->updateSpeed, source->world->GetGravity());
    world->iterations = source->iterations;
    return world;
}

void PhysicsWorld_Destroy(PhysicsWorld* world) {
    if (world == nullptr) return;
    PhysicsParticles_Destroy(world->particles);
    world->particles = nullptr;
    world->world->SetContactListener(nullptr);
    delete world->listener;
    world->listener = nullptr;
    // Every instance bound to this world loses its body, whether or not its room
    // is the current one: no instance may keep a body of a world that is gone.
    for (b2Body* b = world->world->GetBodyList(); b != nullptr;) {
        b2Body* next = b->GetNext();
        if (PhysicsBody* record = RecordOf(b)) {
            CInstance* inst = Physics_BodyInstance(b);
            PhysicsBody_Free(record);
            inst->m_pPhysicsBody = nullptr;
        }
        b = next;
    }
    // The records of the joints left go now, for a world of any room: no id may
    // name a joint of a world that is gone.
    PhysicsWorld_ForgetJoints(world);
    world->world->SetDebugDraw(nullptr);
    world->world->SetContactFilter(nullptr);
    delete world->world;
    delete world->debugRender;
    delete world->filter;
    PhysicsContactStack_Free(&world->contacts);
    delete world;
}

void PhysicsWorld_SetGravity(PhysicsWorld* world, float x, float y) {
    if (!Physics_Check(std::isfinite(x) && std::isfinite(y), "gravity.IsValid()") ||
        !Physics_CheckGravity(world->world, b2Vec2(x, y), PhysicsWorld_TimeStep(world)))
        return;
    world->world->SetGravity(b2Vec2(x, y));
    if (x == 0.0f && y == 0.0f) return;
    for (b2Body* b = world->world->GetBodyList(); b != nullptr; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
}

float PhysicsWorld_InverseScale(const PhysicsWorld* world) { return 1.0f / world->scale; }

float PhysicsWorld_TimeStep(const PhysicsWorld* world) {
    return world->updateSpeed > 0 ? 1.0f / static_cast<float>(world->updateSpeed) : 1.0f;
}

PhysicsWorld* Physics_CurrentWorld() { return g_pRunRoom != nullptr ? g_pRunRoom->m_pPhysicsWorld : nullptr; }

// --- the step ---

PhysicsSubSteps PhysicsWorld_SubSteps(int32_t updateSpeed, int32_t roomSpeed) {
    PhysicsSubSteps steps;
    if (roomSpeed <= 0) return steps;
    const float u = static_cast<float>(updateSpeed);
    steps.inverse = static_cast<float>(1.0 / u);
    steps.remaining = static_cast<float>(u / static_cast<float>(roomSpeed));
    return steps;
}

bool PhysicsSubSteps::Next(float* timeStep) {
    if (!(remaining > 0.0f)) return false;
    *timeStep = remaining > 1.0f ? inverse : remaining * inverse;
    remaining -= 1.0f;
    return true;
}

void PhysicsWorld_Update(PhysicsWorld* world, CRoom* room, int32_t roomSpeed, bool pathsPending) {
    ProfileSection section;
    if (roomSpeed <= 0) return;
    if (pathsPending && room != nullptr) AdvancePaths(world, room);
    if (world->paused) return;

    for (b2Body* b = world->world->GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (PhysicsBody* record = RecordOf(b)) {
            record->previousX = b->GetPosition().x;
            record->previousY = b->GetPosition().y;
            record->previousAngle = b->GetAngle();
        }
    }
    PhysicsWorld_UpdateSprings(world);
    PhysicsSubSteps steps = PhysicsWorld_SubSteps(world->updateSpeed, roomSpeed);
    for (float dt = 0.0f; steps.Next(&dt);) {
        world->world->Step(dt, world->iterations, world->iterations);
        PhysicsParticles_Step(world, dt);
    }
    world->world->ClearForces();
    RestorePoisonedBodies(world);
    PhysicsWorld_WriteBack(world);
    PhysicsWorld_DispatchContacts(world);
}

void PhysicsWorld_WriteBack(PhysicsWorld* world) {
    const float k = PhysicsWorld_InverseScale(world);
    for (b2Body* b = world->world->GetBodyList(); b != nullptr; b = b->GetNext()) {
        CInstance* inst = Physics_BodyInstance(b);
        if (inst == nullptr) continue;
        const float a = b->GetAngle();
        float ox = 0.0f, oy = 0.0f;
        if (PhysicsBody* record = inst->m_pPhysicsBody) {
            ox = record->offsetX;
            oy = record->offsetY;
        }
        float rx = ox, ry = oy;
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            rx = ox * c - oy * s;
            ry = ox * s + oy * c;
        }
        inst->x = b->GetPosition().x * k + rx;
        inst->y = b->GetPosition().y * k + ry;
        inst->SetImageAngle(-a * 180.0f / kPhysicsPi);
        inst->m_BBoxDirty = true;
    }
}
