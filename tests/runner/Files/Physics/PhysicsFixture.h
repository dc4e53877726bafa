#pragma once
// Test support for the physics world: the step driver's objects and rooms with
// the physics hooks installed, a 16 x 16 box shape, captured trace and output
// lines, and helpers that bind fixtures and step the room.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../Run/StepDriver.h"
#include "ConsoleLines.h"
#include "Files/Physics/Physics_Body.h"
#include "Files/Physics/Physics_Check.h"
#include "Files/Physics/Physics_Contacts.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Physics/Physics_World.h"
#include "Platform/Console.h"

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PhysicsTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        Physics_InstallServices();
        Physics_ResetAssertHandler();
        savedTrace_ = TraceConsole;
        savedOutput_ = OutputConsole;
        TraceConsole = &trace;
        OutputConsole = &output;
    }
    void TearDown() override {
        PhysicsFixture_DeleteAll();
        Physics_ResetAssertHandler();
        PhysicsJoint_DeleteAll();
        StepTest::TearDown();
        TraceConsole = savedTrace_;
        OutputConsole = savedOutput_;
    }

    // An object whose instances get a 16 x 16 box body (density 0: static).
    CObject* BoxObject(float density, std::vector<EventDesc> events = {}, const char* name = "objBox") {
        CObject* o = AddObject(-1, std::move(events));
        o->SetName(name);
        o->m_SpriteIndex = 0;
        o->m_UsesPhysics = true;
        o->m_PhysicsShape = kPhysicsShapeBox;
        o->m_pShapePoints = const_cast<CObjectShapePoint*>(kBoxPoints);
        o->m_ShapePointCount = 4;
        o->m_Density = density;
        o->m_Restitution = 0.0f;
        o->m_LinearDamping = 0.0f;
        o->m_AngularDamping = 0.0f;
        o->m_Friction = 0.5f;
        return o;
    }

    // A physics room (speed 30, scale 0.1, gravity (0, 10)) as the current room.
    void StartPhysicsRoom(std::vector<InstanceRec> instances, int32_t speed = 30) {
        RoomDesc d = Room(std::move(instances));
        d.physics = true;
        d.speed = speed;
        LoadRooms({d});
        StartGame();
    }

public:
    PhysicsWorld* World() { return g_pRunRoom != nullptr ? g_pRunRoom->m_pPhysicsWorld : nullptr; }
protected:
    static CInstance* Inst(int32_t id) { return Instance_FindById(id); }

    // A script fixture with a box of half size 8 x 8 pixels at scale 0.1.
    static PhysicsFixture* BoxFixture(float density) {
        PhysicsFixture* f = PhysicsFixture_Create();
        PhysicsFixture_SetBoxShape(f, 0.8f, 0.8f);
        f->density = density;
        return f;
    }

    static int LineCount(const ConsoleLines& console, const std::string& line) {
        int n = 0;
        for (const std::string& l : console.Lines()) n += l == line;
        return n;
    }

    static constexpr CObjectShapePoint kBoxPoints[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};

    ConsoleLines trace;
    ConsoleLines output;

private:
    tagIConsole* savedTrace_ = nullptr;
    tagIConsole* savedOutput_ = nullptr;
};
