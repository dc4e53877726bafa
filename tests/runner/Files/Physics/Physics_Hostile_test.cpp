// Values the physics library would assert on (its assertions end the
// process) are refused with a report and change nothing; the run goes on.

#include <functional>

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "PhysicsFixture.h"

namespace {

// Drives the physics calls with values that the library would assert on and checks that each is
// reported in the output while the bodies stay as they were. The tests share a room with a dynamic
// box, which takes the body calls, and a bare instance, which takes fixture bindings and must stay
// without a body after a refusal. Other tests cover a step that overflows, writes through built-in
// variables, changes made during a step and a room scale of zero.
class PhysicsHostileTest : public PhysicsTest {
public:
    // A room with one dynamic box (100001) and a bare instance (100002).
    void SetUpRoom() {
        BoxObject(0.5f);
        AddObject();
        StartPhysicsRoom({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001},
                          InstanceRec{.x = 200, .y = 50, .object = 1, .id = 100002}});
    }
    PhysicsBody* Box() { return Inst(100001)->m_pPhysicsBody; }
    // Binds a fixture built by `make` to the bare instance.
    int32_t BindBare(const std::function<void(PhysicsFixture*)>& make) {
        // The fixture is shaped first and bound last, so the value under test meets the checks
        // made at binding. Callers look at the instance's body afterwards to see whether anything
        // was bound.
        PhysicsFixture* f = PhysicsFixture_Create();
        make(f);
        return PhysicsWorld_BindFixture(World(), f, Inst(100002), 0, 0);
    }
    static void Polygon(PhysicsFixture* f, std::vector<b2Vec2> points) {
        PhysicsFixture_SetPolygonShape(f);
        for (const b2Vec2& p : points) {
            // Writes straight into the storage and so skips the convexity check made when points
            // are added; otherwise a bad outline would be caught before binding. A polygon has
            // room for eight points, so a list passed here may not be longer.
            f->points[static_cast<size_t>(f->pointCount++)] = p;
        }
    }
};

TEST_F(PhysicsHostileTest, EachRefusedValueIsReportedAndChangesNothing) {
    SetUpRoom();
    struct Case {
        const char* name;
        const char* report;
        std::function<void(PhysicsHostileTest*)> call;
        // Runs before the position and mass are recorded, so a change made here counts as the
        // starting state and not as an effect of the refused call.
        std::function<void(PhysicsHostileTest*)> prepare = nullptr;  // before the box is measured
    };
    // The box made as light as a finite mass can make it.
    const auto featherweight = [](auto* t) { PhysicsBody_SetMassData(t->Box(), 1e-30f, 0.0f, 0.0f, 1e-30f); };
    // Each report is the text of the failed condition and is searched for in the output. Some rows
    // use values that are finite and overflow only when combined: a force of 1e20 acting 1e20
    // metres off the centre makes a torque of 1e40.
    const Case cases[] = {
        {"NaN gravity", "gravity.IsValid() ", [](auto* t) { PhysicsWorld_SetGravity(t->World(), kNaN, 0); }},
        {"infinite position", "position.IsValid() ", [](auto* t) { PhysicsBody_SetPosition(t->Box(), kInf, 0); }},
        {"NaN rotation", "b2IsValid(angle) ", [](auto* t) { PhysicsBody_SetRotation(t->Box(), kNaN); }},
        {"infinite velocity", "v.IsValid() ", [](auto* t) { PhysicsBody_SetLinearVelocity(t->Box(), 0, -kInf); }},
        {"NaN force", "force.IsValid() && point.IsValid() ",
         [](auto* t) { PhysicsBody_ApplyForce(t->Box(), 0, 0, kNaN, 0); }},
        {"negative damping", "b2IsValid(damping) && damping >= 0.0f ",
         [](auto* t) { PhysicsBody_SetLinearDamping(t->Box(), -1.0f); }},
        {"inertia about the centre not positive", "m_I > 0.0f ",
         [](auto* t) { PhysicsBody_SetMassData(t->Box(), 1.0f, 1.0f, 0.0f, 0.5f); }},
        {"negative density", "b2IsValid(density) && density >= 0.0f ",
         [](auto* t) { PhysicsBody_SetDensity(t->Box(), 0, -2.0f); }},
        {"nine-point polygon", "3 <= count && count <= b2_maxPolygonVertices ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 PhysicsFixture_SetPolygonShape(f);
                 for (int i = 0; i < 9; ++i) {
                     const float a = static_cast<float>(i) * 2.0f * kPhysicsPi / 9.0f;
                     // A polygon's storage holds eight points, so it is widened before the ninth
                     // is written. After the first pass the call changes nothing.
                     f->points.resize(9);
                     f->points[static_cast<size_t>(f->pointCount++)] = b2Vec2(std::cos(a), std::sin(a));
                 }
             });
         }},
        {"degenerate polygon", "area > b2_epsilon ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { Polygon(f, {{0, 0}, {1, 0}, {2, 0}}); }); }},
        {"polygon points too close", "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { Polygon(f, {{0, 0}, {1, 0}, {1, 1}, {1.002f, 1}}); }); }},
        {"NaN polygon point", "vertices[i].IsValid() ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { Polygon(f, {{0, 0}, {1, 0}, {kNaN, 1}}); }); }},
        {"chain points too close", "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 PhysicsFixture_SetChainShape(f, false);
                 PhysicsFixture_AddPoint(f, 0, 0);
                 // The points are 0.001 apart and the library's slop is 0.005, so the squared
                 // distance of 0.000001 stays below the required 0.000025.
                 PhysicsFixture_AddPoint(f, 0.001f, 0);
             });
         }},
        {"zero-length edge", "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { PhysicsFixture_SetEdgeShape(f, 1, 1, 1, 1); }); }},
        {"empty box", "hx > 0.5f * b2_linearSlop && hy > 0.5f * b2_linearSlop ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { PhysicsFixture_SetBoxShape(f, 0, 1); }); }},
        {"negative radius", "radius >= 0.0f ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { PhysicsFixture_SetCircleShape(f, -1); }); }},
        {"negative fixture damping", "b2IsValid(damping) && damping >= 0.0f ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 // A valid circle, so that the damping is the only thing left to refuse.
                 PhysicsFixture_SetCircleShape(f, 1);
                 f->angularDamping = -0.5f;
             });
         }},
        {"NaN friction", "b2IsValid(friction) && friction >= 0.0f ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 PhysicsFixture_SetCircleShape(f, 1);
                 f->friction = kNaN;
             });
         }},
        // Finite values whose effect is not finite in single precision.
        {"an 8-pixel box at a scale of 1e30", "b2IsValid(area) && b2IsValid(I) ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 // Half of 8 pixels at a scale of 1e30 is 4e30. The area would be 8e30 squared, or
                 // 6.4e61, which a single cannot hold.
                 PhysicsFixture_SetBoxShape(f, 4e30f, 4e30f);
                 f->density = 1.0f;
             });
         }},
        {"a static box of half size 1e20", "b2IsValid(area) && b2IsValid(I) ",
         [](auto* t) { t->BindBare([](PhysicsFixture* f) { PhysicsFixture_SetBoxShape(f, 1e20f, 1e20f); }); }},
        {"density 3e38", "massData->IsValid() ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 // The area is 1.6 * 1.6 = 2.56, so a density of 3e38 gives a mass of about
                 // 7.7e38, past the largest single.
                 PhysicsFixture_SetBoxShape(f, 0.8f, 0.8f);
                 f->density = 3e38f;
             });
         }},
        {"density 3e38 set on the body", "massData->IsValid() ",
         [](auto* t) { PhysicsBody_SetDensity(t->Box(), 0, 3e38f); }},
        {"density 3e38 on an 8-pixel box: a mass gravity cannot weigh", "b2IsValid(m_mass * gravity) ",
         [](auto* t) {
             t->BindBare([](PhysicsFixture* f) {
                 // Here the area is only 0.64 and the mass, about 1.9e38, is still finite. It is
                 // the weight that overflows, under any gravity stronger than about 1.8.
                 PhysicsFixture_SetBoxShape(f, 0.4f, 0.4f);
                 f->density = 3e38f;
             });
         }},
        {"a gravity the box cannot weigh under", "b2IsValid(m_mass * gravity) ",
         [](auto* t) { PhysicsWorld_SetGravity(t->World(), 0, 3e38f); }},
        {"force 3e38 on mass 1e-30", "b2IsValid(h * m_invMass * force) && b2IsValid(h * m_invI * torque) ",
         [](auto* t) { PhysicsBody_ApplyForce(t->Box(), 10, 5, 3e38f, 3e38f); }, featherweight},
        {"force 1e20 far off the centre", "b2IsValid(h * m_invMass * force) && b2IsValid(h * m_invI * torque) ",
         [](auto* t) { PhysicsBody_ApplyForce(t->Box(), 1e20f, 5, 0, 1e20f); }},
        {"torque 3e38 on inertia 1e-30", "b2IsValid(h * m_invI * torque) ",
         [](auto* t) { PhysicsBody_ApplyTorque(t->Box(), 3e38f); }, featherweight},
        {"impulse 3e38 on mass 1e-30",
         "b2IsValid(m_invMass * impulse) && b2IsValid(m_invI * b2Cross(point - m_sweep.c, impulse)) ",
         [](auto* t) { PhysicsBody_ApplyImpulse(t->Box(), 10, 5, 3e38f, 0); }, featherweight},
        {"angular impulse 3e38 on inertia 1e-30", "b2IsValid(m_invI * impulse) ",
         [](auto* t) { PhysicsBody_ApplyAngularImpulse(t->Box(), 3e38f); }, featherweight},
    };
    for (const Case& c : cases) {
        // Rows share one box, so the mass left by an earlier row's preparation is undone before
        // this row prepares and measures.
        Box()->body->ResetMassData();  // the mass its fixture gives
        if (c.prepare) c.prepare(this);
        // Cleared after the preparation, so the report found below can only come from the call
        // under test.
        output.text.clear();
        const b2Vec2 position = Box()->body->GetPosition();
        const float mass = Box()->body->GetMass();
        c.call(this);
        EXPECT_NE(output.text.find(c.report), std::string::npos) << c.name << ": " << output.text;
        EXPECT_EQ(Box()->body->GetPosition(), position) << c.name;
        EXPECT_EQ(Box()->body->GetMass(), mass) << c.name;
        EXPECT_EQ(Inst(100002)->m_pPhysicsBody, nullptr) << c.name << ": nothing bound";
        // Stops the box between rows, so that no motion carries over into the next one.
        Box()->body->SetLinearVelocity(b2Vec2_zero);
        Box()->body->SetAngularVelocity(0.0f);
    }
    // The last row leaves the box with a mass of 1e-30, so its normal mass is put back before the
    // world steps.
    Box()->body->ResetMassData();
    Steps(3);  // the world still steps
    EXPECT_GT(Inst(100001)->y, 50.0f);
    EXPECT_TRUE(Physics_IsBodyStateFinite(Box()->body));
}

// Forces that add up past the largest single in the library itself: the step
// that leaves the body not finite is reported and undone, and the run goes on.
TEST_F(PhysicsHostileTest, AStepThatLeavesABodyNotFiniteIsReportedAndUndone) {
    SetUpRoom();
    Steps(2);
    // Forces through the centre of mass add no torque, so only the linear motion overflows.
    const b2Vec2 centre = Box()->body->GetWorldCenter();
    // Applied on the library body directly, past the checks of the physics calls. Each force is
    // finite, but 3e38 + 3e38 exceeds the largest single, so the sum becomes infinite inside the
    // library.
    Box()->body->ApplyForce(b2Vec2(3e38f, 0), centre, true);
    Box()->body->ApplyForce(b2Vec2(3e38f, 0), centre, true);
    const b2Vec2 before = Box()->body->GetPosition();
    output.text.clear();
    Steps(1);
    EXPECT_NE(output.text.find("m_sweep.c.IsValid() && b2IsValid(m_sweep.a) && v.IsValid() && b2IsValid(w) "),
              std::string::npos)
        << output.text;
    EXPECT_TRUE(Physics_IsBodyStateFinite(Box()->body));
    EXPECT_EQ(Box()->body->GetPosition(), before);
    // The instance takes its position from the body, so it must not have picked up the broken
    // state either.
    EXPECT_TRUE(std::isfinite(Inst(100001)->x) && std::isfinite(Inst(100001)->y));
    const float y = Inst(100001)->y;
    // Later steps must move the box again, so the infinite force may not outlive the step that was
    // undone.
    Steps(3);
    EXPECT_GT(Inst(100001)->y, y) << "it falls on";
}

TEST_F(PhysicsHostileTest, WithTheAssertionHandlerARefusalIsARuntimeError) {
    SetUpRoom();
    g_pPhysicsInstallAssertHandler();
    // The inertia is given about the body's origin. With mass 1 and the centre 1 metre away, the
    // inertia about the centre is 0.5 - 1 * 1 = -0.5, which is not positive.
    PhysicsBody_SetMassData(Box(), 1.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_NE(LastError().find("m_I > 0.0f "), std::string::npos) << LastError();
    EXPECT_TRUE(g_ErrorOccurred);
}

// NaN written through a spinning box's variables: the numbers are refused
// and change nothing, so it spins on; a flag takes NaN as false (more than
// half is the rule), and `phy_active` false stops the body where it is with
// the spin it had, as the library keeps an inactive body's velocities: the
// spin reads back while the body does not turn.
TEST_F(PhysicsHostileTest, NaNThroughTheBodysVariables) {
    SetUpRoom();
    // Ties the variable table to this scope, so it is freed even when a fatal assertion leaves the
    // test early.
    struct Registry {
        Registry() { Variable_BuiltIn_Init(); }
        ~Registry() { Variable_BuiltIn_Free(); }
    } registry;
    CInstance* box = Inst(100001);
    auto write = [&](const char* name, double value) {
        ScriptValue v = ScriptValue_Real(value);
        return Variable_SetValue(box, Variable_BuiltIn_Find(name), kArrayNoIndex, &v);
    };
    auto read = [&](const char* name) {
        // Starts at -1, a value that none of the later checks on the active flag would accept, so
        // a read that stored nothing would show.
        ScriptValue v = ScriptValue_Real(-1.0);
        EXPECT_TRUE(Variable_GetValue(box, Variable_BuiltIn_Find(name), kArrayNoIndex, &v)) << name;
        return v.real;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 300 degrees a second at 30 steps a second is 10 degrees a step, so the spin is easy to tell
    // from a body that stands still.
    ASSERT_TRUE(write("phy_angular_velocity", 300.0));
    Steps(1);
    output.text.clear();
    for (const char* name : {"phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity",
                             "phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_angular_damping", "phy_linear_damping"})
        write(name, nan);
    // Ten variables are written but only the angular velocity is refused with this condition, so
    // its line must appear exactly once.
    EXPECT_EQ(LineCount(output, "b2IsValid(w) "), 1) << output.text;
    const double spin = read("phy_angular_velocity"), turned = read("phy_rotation");
    EXPECT_NEAR(spin, 300.0, 1.0);
    Steps(3);
    EXPECT_NEAR(read("phy_angular_velocity"), spin, 1.0);
    // Three steps at 300 degrees a second add 3 * 300 / 30 = 30 degrees to the angle read before
    // them.
    EXPECT_NEAR(read("phy_rotation"), turned + 3.0 * spin / 30.0, 1.0) << "it spins on";

    write("phy_active", nan);
    EXPECT_EQ(read("phy_active"), 0.0);
    const double kept = read("phy_angular_velocity"), at = read("phy_rotation"), y = box->y;
    EXPECT_NEAR(kept, spin, 1.0);
    Steps(3);
    // Compared exactly and not within a margin, because an inactive body is not simulated and even
    // damping may not touch its kept spin.
    EXPECT_EQ(read("phy_angular_velocity"), kept);
    EXPECT_EQ(read("phy_rotation"), at);
    EXPECT_EQ(box->y, y);
}

// A change of a body while the library steps (from inside one of its callbacks).
TEST_F(PhysicsHostileTest, BodyChangesDuringAStepAreRefused) {
    BoxObject(0.5f, {{EVENT_COLLISION, 1, 1}});
    BoxObject(0.0f);
    // The boxes are 16 pixels high and 16 apart, so they start edge to edge and the contact begins
    // within the first steps.
    StartPhysicsRoom({InstanceRec{.x = 100, .y = 70, .object = 0, .id = 100001},
                      InstanceRec{.x = 100, .y = 86, .object = 1, .id = 100002}});
    struct Meddler : b2ContactListener {
        PhysicsBody* body = nullptr;
        int calls = 0;
        // The library calls this in the middle of a step, while the world is locked. The four
        // calls cover position, velocity, activity and fixture removal, and each must be refused
        // on its own.
        void BeginContact(b2Contact*) override {
            ++calls;
            PhysicsBody_SetPosition(body, 1, 1);
            // Aimed at the static box on purpose: a velocity would normally turn it kinematic, so
            // its type after the run shows whether the refusal came before that change.
            PhysicsBody_SetLinearVelocity(Instance_FindById(100002)->m_pPhysicsBody, 1, 0);
            PhysicsBody_SetActive(body, false);
            PhysicsBody_RemoveFixture(body, 0);
        }
    } meddler;
    // Set before any step, because the callback hands this pointer to the physics calls.
    meddler.body = Inst(100001)->m_pPhysicsBody;
    World()->world->SetContactListener(&meddler);
    Steps(20);
    World()->world->SetContactListener(World()->listener);
    ASSERT_GT(meddler.calls, 0);
    EXPECT_GE(LineCount(output, "IsLocked() == false "), 4);  // each of the four calls
    EXPECT_EQ(Inst(100002)->m_pPhysicsBody->body->GetType(), b2_staticBody);
    Steps(2);
}

TEST_F(PhysicsHostileTest, ARoomCannotGiveItsWorldAScaleItCannotInvert) {
    BoxObject(0.5f);
    RoomDesc d = Room({InstanceRec{.x = 100, .y = 50, .object = 0, .id = 100001}});
    d.physics = true;
    // Pixels are found by dividing metres by this scale, so zero has no inverse. The room is
    // expected to start without a world at all.
    d.pixelsToMetres = 0.0f;
    LoadRooms({d});
    StartGame();
    EXPECT_EQ(World(), nullptr);
    EXPECT_NE(output.text.find("scale > 0.0f "), std::string::npos);
    // The room holds an object set up for physics but has no world, and its steps must still run.
    Steps(2);
}

}  // namespace
