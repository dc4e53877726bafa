// Joints through the Physics family: ids, the values in their units, the
// gear's joints, motors, springs, the update speed 0, and the records going
// with the joints when joints, bodies and worlds go.

#include "PhysicsJointRoom.h"

namespace {

// Pi rounded to a single, so that the expected angles match arithmetic done in singles.
constexpr double kPi = 3.14159274;

class PhysicsJointTest : public PhysicsJointRoomTest {
public:
    // With the defaults both the limit and the motor are off. Limits are given in degrees, and the
    // answer is the joint's id, or -1 when none was made.
    double Revolute(double a, double b, double x, double y, double lower = 0, double upper = 0, double limit = 0,
                    double torque = 0, double speed = 0, double motor = 0) {
        return Call("physics_joint_revolute_create", {a, b, x, y, lower, upper, limit, torque, speed, motor, 0}).real;
    }
    double Distance(double a, double b, double x1, double y1, double x2, double y2) {
        return Call("physics_joint_distance_create", {a, b, x1, y1, x2, y2, 0}).real;
    }
    // The anchor and the horizontal axis are fixed, and so is the limit switch, which stays off:
    // lower and upper are handed over but do not hold the joint.
    double Prismatic(double a, double b, double force = 0, double speed = 0, double motor = 0, double lower = 0,
                     double upper = 0) {
        return Call("physics_joint_prismatic_create", {a, b, 208, 108, 1, 0, lower, upper, 0, force, speed, motor, 0})
            .real;
    }
    // The axis points along y and the motor is off, so only the spring's two values vary.
    double Wheel(double a, double b, double frequency = 0, double damping = 0) {
        return Call("physics_joint_wheel_create", {a, b, 208, 108, 0, 1, 0, 0, 0, frequency, damping, 0}).real;
    }
    double Weld(double a, double b, double angle = 0, double frequency = 0, double damping = 0) {
        return Call("physics_joint_weld_create", {a, b, 208, 108, angle, frequency, damping, 0}).real;
    }
    double Friction(double a, double b, double force, double torque) {
        return Call("physics_joint_friction_create", {a, b, 208, 108, force, torque, 0}).real;
    }
    // The two anchors are 100 pixels apart, so a length of 100 makes a rope that is just taut at
    // the start.
    double Rope(double a, double b, double length) {
        return Call("physics_joint_rope_create", {a, b, 108, 108, 208, 108, length, 0}).real;
    }
    // The ground anchors are (108, 50) and (308, 50), and the bodies' own anchors are zero. Each
    // side therefore runs from a ground anchor to its box's position, which is how the expected
    // lengths are worked out in the table of values.
    double Pulley(double ratio) {
        return Call("physics_joint_pulley_create", {kBox1, kBox2, 108, 50, 308, 50, 0, 0, 0, 0, ratio, 0}).real;
    }
    // The id must belong to a living joint, as the record is used without a check. Tests that
    // expect a joint to be gone call PhysicsJoint_Find themselves.
    static b2Joint* Library(double id) { return PhysicsJoint_Find(static_cast<int32_t>(id))->joint; }
    static b2Body* Body(int32_t id) { return Inst(id)->m_pPhysicsBody->body; }
};

TEST_F(PhysicsJointTest, IdsStartAtOneAndGoOnInTheNextRoom) {
    BoxObject(0.0f, {}, "objGround");
    BoxObject(0.5f, {}, "objBox");
    RoomDesc rooms[2];
    for (RoomDesc& d : rooms) {
        d = Room({InstanceRec{.x = 100, .y = 100, .object = 0}, InstanceRec{.x = 200, .y = 100, .object = 1}});
        d.physics = true;
    }
    // The two rooms get different instance ids, so that finding 100011 and missing 100001 proves
    // the change of room.
    rooms[0].instances[0].id = 100001, rooms[0].instances[1].id = 100002;
    rooms[1].instances[0].id = 100011, rooms[1].instances[1].id = 100012;
    LoadRooms({rooms[0], rooms[1]});
    StartGame();
    EXPECT_EQ(Revolute(100001, 100002, 108, 108), 1);
    Command_RoomGoto(1);
    // The change of room is only asked for above; a step has to run before the new room's
    // instances can be looked up.
    Steps(1);
    ASSERT_NE(Inst(100011), nullptr) << "in the second room";
    ASSERT_EQ(Inst(100001), nullptr);
    std::string error;
    Get(1, 0, &error);
    EXPECT_NE(error.find("A joint does not exist"), std::string::npos) << error << "the record went with its world";
    // Joint 1 is gone by now, yet its id is not given out again. A script that still holds the old
    // number gets an error and not a stranger's joint.
    EXPECT_EQ(Revolute(100011, 100012, 108, 108), 2);
    EXPECT_EQ(Revolute(100011, 100012, 108, 108), 3);
    // Only the two joints of the second room count, though three ids have been used.
    EXPECT_EQ(PhysicsJoint_Count(), 2);
}

TEST_F(PhysicsJointTest, ValuesReadBackInTheirUnits) {
    SetUpRoom();
    // Captured by the case lambdas, which run later in the loop and make their joints through the
    // fixture's helpers.
    auto* t = this;
    struct Case {
        const char* name;
        std::function<double()> make;
        // This number is set first and then getNumber is read, and the two may differ. That is how
        // a row can show that setting the lower limit leaves the upper one alone.
        int32_t setNumber;  // -1: none
        double setValue;
        int32_t getNumber;
        double expected;
    };
    // The boxes stand at (200, 100) and (300, 100). The sides are the straight distances to the
    // ground anchors: hypot(92, 50), about 104.7 pixels, and hypot(-8, 50), about 50.6.
    const double pulleyA = std::hypot(200.0 - 108.0, 100.0 - 50.0), pulleyB = std::hypot(300.0 - 308.0, 100.0 - 50.0);
    // Lengths are read in pixels but set in metres: at scale 0.1, setting 5 reads back as 50. Zero
    // and negative lengths end at the library's shortest, b2_linearSlop metres, hence the factor
    // 10. A switch set to 0.4 counts as off. A number the joint's kind does not have, or one that
    // names nothing, such as 25 or -1, answers 0 and ignores a set.
    const Case cases[] = {
        {"distance anchor 1 x", [t] { return t->Distance(kGround, kBox1, 108, 104, 208, 112); }, -1, 0, 0, 108},
        {"distance anchor 1 y", [t] { return t->Distance(kGround, kBox1, 108, 104, 208, 112); }, -1, 0, 1, 104},
        {"distance anchor 2 x", [t] { return t->Distance(kGround, kBox1, 108, 104, 208, 112); }, -1, 0, 2, 208},
        {"distance anchor 2 y", [t] { return t->Distance(kGround, kBox1, 108, 104, 208, 112); }, -1, 0, 3, 112},
        {"distance length in pixels", [t] { return t->Distance(kGround, kBox1, 108, 108, 208, 108); }, -1, 0, 15, 100},
        {"distance length set in metres", [t] { return t->Distance(kGround, kBox1, 108, 108, 208, 108); }, 15, 5, 15,
         50},
        {"pulley length A", [t] { return t->Pulley(1); }, -1, 0, 15, pulleyA},
        {"pulley length B", [t] { return t->Pulley(1); }, -1, 0, 16, pulleyB},
        {"rope maximum length", [t] { return t->Rope(kGround, kBox1, 100); }, -1, 0, 22, 100},
        {"rope maximum length set in metres", [t] { return t->Rope(kGround, kBox1, 100); }, 22, 5, 22, 50},
        {"rope has no length 1", [t] { return t->Rope(kGround, kBox1, 100); }, -1, 0, 15, 0},
        {"rope of no length: the library's shortest", [t] { return t->Rope(kGround, kBox1, 0); }, -1, 0, 22,
         b2_linearSlop * 10},
        {"rope of a negative length", [t] { return t->Rope(kGround, kBox1, -50); }, -1, 0, 22, b2_linearSlop * 10},
        {"distance set to a negative length", [t] { return t->Distance(kGround, kBox1, 108, 108, 208, 108); }, 15, -2,
         15, b2_linearSlop * 10},
        {"revolute lower limit", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, -1, 0, 19, -30},
        {"revolute upper limit", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, -1, 0, 20, 45},
        {"revolute lower set", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, 19, -10, 19, -10},
        {"revolute lower set keeps the upper", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, 19,
         -10, 20, 45},
        {"revolute upper set keeps the lower", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, 20,
         60, 19, -30},
        {"revolute limit on", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, -1, 0, 21, 1},
        {"revolute limit set off", [t] { return t->Revolute(kGround, kBox1, 108, 108, -30, 45, 1); }, 21, 0.4, 21, 0},
        {"revolute motor speed", [t] { return t->Revolute(kGround, kBox1, 108, 108, 0, 0, 0, 9, 2); }, -1, 0, 7, 2},
        {"revolute motor speed set", [t] { return t->Revolute(kGround, kBox1, 108, 108, 0, 0, 0, 9, 2); }, 7, 4, 7, 4},
        {"revolute largest torque", [t] { return t->Revolute(kGround, kBox1, 108, 108, 0, 0, 0, 9, 2); }, -1, 0, 10, 9},
        {"revolute largest torque set", [t] { return t->Revolute(kGround, kBox1, 108, 108, 0, 0, 0, 9, 2); }, 10, 3, 10,
         3},
        {"revolute has no rope length", [t] { return t->Revolute(kGround, kBox1, 108, 108); }, -1, 0, 22, 0},
        {"number 25 is nothing", [t] { return t->Revolute(kGround, kBox1, 108, 108); }, 25, 3, 25, 0},
        {"number -1 is nothing", [t] { return t->Revolute(kGround, kBox1, 108, 108); }, -1, 0, -1, 0},
        {"prismatic largest force", [t] { return t->Prismatic(kGround, kBox1, 7); }, -1, 0, 14, 7},
        {"prismatic largest force set", [t] { return t->Prismatic(kGround, kBox1, 7); }, 14, 3, 14, 3},
        {"prismatic translation at rest", [t] { return t->Prismatic(kGround, kBox1, 7); }, -1, 0, 11, 0},
        {"wheel frequency", [t] { return t->Wheel(kGround, kBox1, 4, 0.5); }, -1, 0, 18, 4},
        {"wheel damping ratio", [t] { return t->Wheel(kGround, kBox1, 4, 0.5); }, -1, 0, 17, 0.5},
        {"wheel frequency set", [t] { return t->Wheel(kGround, kBox1, 4, 0.5); }, 18, 2, 18, 2},
        {"weld reference angle, negated radians", [t] { return t->Weld(kGround, kBox1, 30); }, -1, 0, 8,
         -30 * kPi / 180},
        {"weld damping ratio set", [t] { return t->Weld(kGround, kBox1, 0, 1, 0.2); }, 17, 0.7, 17, 0.7},
        {"distance frequency set", [t] { return t->Distance(kGround, kBox1, 108, 108, 208, 108); }, 18, 3, 18, 3},
        {"friction largest force", [t] { return t->Friction(kGround, kBox1, 2, 3); }, -1, 0, 24, 2},
        {"friction largest torque", [t] { return t->Friction(kGround, kBox1, 2, 3); }, -1, 0, 23, 3},
        {"friction largest torque set", [t] { return t->Friction(kGround, kBox1, 2, 3); }, 23, 5, 23, 5},
        {"friction has no frequency", [t] { return t->Friction(kGround, kBox1, 2, 3); }, 18, 5, 18, 0},
    };
    for (const Case& c : cases) {
        // Each case makes its own joint and deletes it at the end, so no earlier set can reach a
        // later row.
        const double id = c.make();
        ASSERT_GT(id, 0) << c.name << ": " << LastError() << output.text;
        if (c.setNumber >= 0) Set(id, c.setNumber, c.setValue);
        EXPECT_NEAR(Get(id, c.getNumber), c.expected, 1e-3) << c.name;
        // None of these sets is reported, neither the clamped negative lengths nor the numbers
        // that the joint's kind lacks.
        EXPECT_EQ(output.text, "") << c.name;
        Call("physics_joint_delete", {id});
    }
}

TEST_F(PhysicsJointTest, TheJointAngleIsInRadiansTheLimitsInDegrees) {
    SetUpRoom();
    const double id = Revolute(kGround, kBox1, 208, 108, -90, 90, 1);
    // The body is turned directly and no step follows, so the joint's angle is exactly this
    // rotation and the limits have had no chance to push it back.
    PhysicsBody_SetRotation(Inst(kBox1)->m_pPhysicsBody, 30.0f);
    Set(id, 19, 30);
    // Value 8 answers radians, so 30 degrees read as about 0.5236, while value 19 on the next line
    // answers the same 30 in degrees.
    EXPECT_NEAR(Get(id, 8), 30 * kPi / 180, 1e-5);
    EXPECT_NEAR(Get(id, 19), 30, 1e-4);
    const auto* library = static_cast<b2RevoluteJoint*>(Library(id));
    EXPECT_NEAR(library->GetLowerLimit(), 30 * kPi / 180, 1e-6) << "the library takes radians";
    // Setting one limit must hand the other on unchanged: 90 degrees, about 1.5708 radians.
    EXPECT_NEAR(library->GetUpperLimit(), 90 * kPi / 180, 1e-6);
}

TEST_F(PhysicsJointTest, TheRopeIsADistanceJointFreeUpToItsLengthAndReadsAsKindTen) {
    SetUpRoom();
    const double id = Rope(kGround, kBox1, 100);
    const PhysicsJoint* record = PhysicsJoint_Find(static_cast<int32_t>(id));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<int32_t>(record->kind), 10);
    // The type is asserted before the cast below, because a static cast to the wrong joint class
    // would read foreign memory.
    ASSERT_EQ(record->joint->GetType(), e_distanceJoint);
    const auto* library = static_cast<const b2DistanceJoint*>(record->joint);
    EXPECT_NEAR(library->GetMaxLength(), 10.0f, 1e-5) << "100 pixels at scale 0.1";
    // A rope holds only against stretching, so its shortest length must be next to nothing. Were
    // it equal to the longest, the joint would be a rigid rod.
    EXPECT_LE(library->GetMinLength(), b2_linearSlop) << "free to come closer";
    EXPECT_EQ(library->GetStiffness(), 0.0f) << "no spring";
}

TEST_F(PhysicsJointTest, AGearJoinsOnlyRevoluteAndPrismaticJoints) {
    SetUpRoom();
    const double r1 = Revolute(kGround, kBox1, 208, 108);
    const double r2 = Revolute(kGround, kBox2, 308, 108);
    const double d = Distance(kBox1, kBox2, 208, 108, 308, 108);
    const double p = Prismatic(kGround, kBox2);
    std::string error;
    // A joint that exists but has the wrong kind, here the distance joint, is turned down with -1
    // and no error text. The missing joint 99 below also gives -1, but with an error.
    EXPECT_EQ(Call("physics_joint_gear_create", {kBox1, kBox2, r1, d, 1}, nullptr, &error).real, -1);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Call("physics_joint_gear_create", {kBox1, kBox2, r1, 99, 1}, nullptr, &error).real, -1);
    EXPECT_NE(error.find("A joint does not exist"), std::string::npos) << error;
    const double gear = Call("physics_joint_gear_create", {kBox1, kBox2, r1, r2, 2}).real;
    // The next id after the prismatic joint's: the two refused gears have used none up.
    EXPECT_EQ(gear, p + 1);
    EXPECT_EQ(Library(gear)->GetType(), e_gearJoint);
    EXPECT_EQ(static_cast<int32_t>(PhysicsJoint_Find(static_cast<int32_t>(gear))->kind), 6);
    EXPECT_GT(Call("physics_joint_gear_create", {kBox1, kBox2, r1, p, 1}).real, gear) << "revolute with prismatic";
    Call("physics_joint_gear_create", {kBox1, kBox2, r2, r2, 1});  // one joint twice: its body geared to itself
    Steps(3);
    // Both gears that use r2 have to go with it, the one over r1 and r2 and the one that names r2
    // twice. The library's gear joint keeps pointers to the joints it couples, so a gear left
    // behind would read freed memory in the steps that follow.
    Call("physics_joint_delete", {r2});
    Steps(3);
    EXPECT_EQ(PhysicsJoint_Count(), 4) << "r1, d, p and the gear over r1 and p";
}

TEST_F(PhysicsJointTest, TheMotorSwitchActsOnMotorJointsOnly) {
    SetUpRoom();
    struct Case {
        const char* name;
        std::function<double(PhysicsJointTest*)> make;
        std::function<bool(b2Joint*)> motorOn;  // null: no motor
    };
    // The last two rows have no motor and give null in place of a reader, which sends them down
    // the other branch of the loop.
    const Case cases[] = {
        {"revolute", [](auto* t) { return t->Revolute(kGround, kBox1, 208, 108); },
         [](b2Joint* j) { return static_cast<b2RevoluteJoint*>(j)->IsMotorEnabled(); }},
        {"prismatic", [](auto* t) { return t->Prismatic(kGround, kBox1); },
         [](b2Joint* j) { return static_cast<b2PrismaticJoint*>(j)->IsMotorEnabled(); }},
        {"wheel", [](auto* t) { return t->Wheel(kGround, kBox1); },
         [](b2Joint* j) { return static_cast<b2WheelJoint*>(j)->IsMotorEnabled(); }},
        {"weld", [](auto* t) { return t->Weld(kGround, kBox1); }, nullptr},
        {"distance", [](auto* t) { return t->Distance(kGround, kBox1, 108, 108, 208, 108); }, nullptr},
    };
    for (const Case& c : cases) {
        const double id = c.make(this);
        // Put to sleep so that waking can be seen: a switch that reaches the library's motor wakes
        // the body, and one that is ignored leaves it asleep.
        Body(kBox1)->SetAwake(false);
        // The switch is read as true from one half upwards, so 0.6 turns the motor on, and 0.4
        // further down turns it off.
        Call("physics_joint_enable_motor", {id, 0.6});
        if (c.motorOn) {
            EXPECT_TRUE(c.motorOn(Library(id))) << c.name;
            EXPECT_TRUE(Body(kBox1)->IsAwake()) << c.name;
            Call("physics_joint_enable_motor", {id, 0.4});
            EXPECT_FALSE(c.motorOn(Library(id))) << c.name;
        } else {
            EXPECT_FALSE(Body(kBox1)->IsAwake()) << c.name << ": left alone";
        }
        EXPECT_EQ(LastError(), "") << c.name;
        Call("physics_joint_delete", {id});
    }
}

// Our layer: frequency and damping ratio become the library's stiffness and
// damping (k = m w^2, c = 2 m zeta w, with m the bodies' effective mass, or
// inertia for the weld); a distance joint with a frequency is a spring.
TEST_F(PhysicsJointTest, FrequencyAndDampingRatioBecomeStiffnessAndDamping) {
    SetUpRoom();
    const float mass = Body(kBox1)->GetMass();  // the ground is static: the box's alone
    const float inertia = Body(kBox1)->GetInertia();
    const double distance = Distance(kGround, kBox1, 108, 108, 208, 108);
    const double wheel = Wheel(kGround, kBox1, 2, 0.25);
    const double weld = Weld(kGround, kBox2, 0, 3, 0.5);
    // Angular frequencies, w = 2 pi f: 2 hertz give about 12.57 and 3 hertz about 18.85 radians a
    // second.
    const double w2 = 2 * kPi * 2, w3 = 2 * kPi * 3;

    auto* d = static_cast<b2DistanceJoint*>(Library(distance));
    EXPECT_EQ(d->GetStiffness(), 0.0f);
    // Without a frequency the shortest and the longest length are equal, which leaves the joint no
    // play.
    EXPECT_EQ(d->GetMinLength(), d->GetMaxLength()) << "rigid";
    // The library joint is changed in place, so the pointer d stays good through all the sets
    // below. Each set has to work out the stiffness, the damping and the two length bounds anew
    // from what the record holds.
    Set(distance, 18, 2);
    Set(distance, 17, 0.25);
    // The tolerance is a thousandth of the expected value, as the stiffness grows with the square
    // of the frequency and a fixed tolerance would mean little.
    EXPECT_NEAR(d->GetStiffness(), mass * w2 * w2, 1e-3 * mass * w2 * w2);
    EXPECT_NEAR(d->GetDamping(), 2 * mass * 0.25 * w2, 1e-3);
    EXPECT_LT(d->GetMinLength(), d->GetLength());
    EXPECT_GT(d->GetMaxLength(), d->GetLength()) << "a spring towards its length";
    // Given in metres. A new length on a spring moves its rest length but must not pull the bounds
    // together, which would make it rigid.
    Set(distance, 15, 4);
    EXPECT_NEAR(d->GetLength(), 4.0f, 1e-6);
    EXPECT_LT(d->GetMinLength(), 4.0f) << "still a spring";
    // Frequency 0 takes the spring away. Both bounds have to close on the current length of 4 m,
    // not on the one the joint was made with.
    Set(distance, 18, 0);
    EXPECT_EQ(d->GetStiffness(), 0.0f);
    EXPECT_NEAR(d->GetMinLength(), 4.0f, 1e-6);
    EXPECT_NEAR(d->GetMaxLength(), 4.0f, 1e-6) << "rigid again at its length";

    auto* wj = static_cast<b2WheelJoint*>(Library(wheel));
    EXPECT_NEAR(wj->GetStiffness(), mass * w2 * w2, 1e-3 * mass * w2 * w2);
    EXPECT_NEAR(wj->GetDamping(), 2 * mass * 0.25 * w2, 1e-3);

    // The weld holds the second box, while the inertia was read from the first, so this comparison
    // relies on the two boxes being alike. It uses inertia and not mass because this spring works
    // against turning.
    auto* welded = static_cast<b2WeldJoint*>(Library(weld));
    EXPECT_NEAR(welded->GetStiffness(), inertia * w3 * w3, 1e-3 * inertia * w3 * w3);
    EXPECT_NEAR(welded->GetDamping(), 2 * inertia * 0.5 * w3, 1e-3);

    Call("physics_joint_delete", {wheel});  // the box hangs on the distance joint alone
    Set(distance, 18, 2);                    // a spring again, free up to the largest length
    Steps(30);
    EXPECT_TRUE(Physics_IsFinite(Body(kBox1)->GetPosition()));
    // The spring's bounds are wide open, so only its force keeps the box near. A box falling
    // freely would be caught by this limit of twice the 4 m length.
    EXPECT_LT(d->GetCurrentLength(), 2 * d->GetLength()) << "the spring holds the box";
}

// The library's spring constants follow the bodies' masses (the weld's their
// rotational inertias), so that the frequency stays what was set: a box made
// four times as dense after the joint gets a four times stiffer spring.
TEST_F(PhysicsJointTest, ASpringFollowsTheMassOfItsBodies) {
    SetUpRoom();
    struct Case {
        const char* name;
        std::function<double(PhysicsJointTest*)> make;
        std::function<float(b2Joint*)> stiffness;
    };
    const Case cases[] = {
        {"distance", [](auto* t) { return t->Distance(kGround, kBox1, 108, 108, 208, 108); },
         [](b2Joint* j) { return static_cast<b2DistanceJoint*>(j)->GetStiffness(); }},
        {"wheel", [](auto* t) { return t->Wheel(kGround, kBox1); },
         [](b2Joint* j) { return static_cast<b2WheelJoint*>(j)->GetStiffness(); }},
        {"weld", [](auto* t) { return t->Weld(kGround, kBox1); },
         [](b2Joint* j) { return static_cast<b2WeldJoint*>(j)->GetStiffness(); }},
    };
    for (const Case& c : cases) {
        // The density is put back to 0.5 for each case, since the previous one left the box at 2.
        Call("physics_set_density", {0, 0.5}, Inst(kBox1));
        const double id = c.make(this);
        Set(id, 18, 1);
        const float before = c.stiffness(Library(id));
        // An assertion and not an expectation, because the value is divided by below.
        ASSERT_GT(before, 0.0f) << c.name;
        Call("physics_set_density", {0, 2.0}, Inst(kBox1));
        // The new mass has to reach the spring by the end of one step, with no further set on the
        // joint.
        Steps(1);
        // With k = m w^2 and w unchanged, the stiffness grows as the mass does: 2 / 0.5 = 4. The
        // weld gives the same ratio, as the inertia is also proportional to the density.
        EXPECT_NEAR(c.stiffness(Library(id)) / before, 2.0 / 0.5, 1e-3) << c.name << ": density 0.5 to 2";
        Call("physics_joint_delete", {id});
    }
}

TEST_F(PhysicsJointTest, ForcesAndTorquesAnswerZeroAtUpdateSpeedZero) {
    SetUpRoom();
    // Both motors run, so that the torque and force values have something to report besides the
    // weight the joints carry.
    const double revolute = Revolute(kGround, kBox1, 208, 108, 0, 0, 0, 50, 3, 1);
    const double prismatic = Prismatic(kGround, kBox2, 50, 2, 1);
    // The library knows a joint's forces only from the impulses of a step, so some steps must have
    // run before they are read.
    Steps(5);
    struct Case {
        double joint;
        int32_t number;
    };
    const Case cases[] = {{revolute, 4}, {revolute, 5}, {revolute, 6}, {revolute, 9}, {prismatic, 13}};
    // One value other than zero is enough. Without this check, the zeros expected at the end would
    // also pass if the getters never answered anything else.
    bool anyForce = false;
    for (const Case& c : cases) {
        const double v = Get(c.joint, c.number);
        EXPECT_TRUE(std::isfinite(v)) << c.number;
        anyForce = anyForce || v != 0;
    }
    EXPECT_TRUE(anyForce) << "the joints carry the boxes at update speed 30";
    // Forces come from impulses divided by the step's time, which has no meaning at update speed
    // 0. No step runs between this call and the reads, so the impulses of the last step are still
    // in the joints and the zeros must come from the speed.
    Call("physics_world_update_speed", {0});
    ASSERT_EQ(World()->updateSpeed, 0);
    for (const Case& c : cases) EXPECT_EQ(Get(c.joint, c.number), 0) << c.number;
}

TEST_F(PhysicsJointTest, InstanceArgumentsNameSelfOtherObjectsAndIds) {
    SetUpRoom();
    struct Case {
        double a, b;
        CInstance* self;
        CInstance* other;
        b2Body* bodyA;
        b2Body* bodyB;
    };
    // In the first row, -1 and -2 stand for the self and other instances of the call. In the
    // second, 0 and 1 are object numbers and pick an instance of each object; the third uses
    // instance ids. The latter two need neither self nor other.
    const Case cases[] = {
        {-1, -2, Inst(kBox1), Inst(kGround), Body(kBox1), Body(kGround)},
        {0, 1, nullptr, nullptr, Body(kGround), Body(kBox1)},  // the first box of object 1
        {kBox2, kGround, nullptr, nullptr, Body(kBox2), Body(kGround)},
    };
    for (const Case& c : cases) {
        std::string error;
        const double id = Call("physics_joint_revolute_create", {c.a, c.b, 208, 108, 0, 0, 0, 0, 0, 0, 0}, c.self,
                               &error, c.other)
                              .real;
        ASSERT_GT(id, 0) << c.a << " " << c.b << ": " << error;
        // The order of the arguments is kept: the first instance gives body A and the second body
        // B.
        EXPECT_EQ(Library(id)->GetBodyA(), c.bodyA) << c.a;
        EXPECT_EQ(Library(id)->GetBodyB(), c.bodyB) << c.b;
    }
}

// --- records go with their joints ---

TEST_F(PhysicsJointTest, DeletingAJointUnderAGearDeletesTheGearFirst) {
    SetUpRoom();
    const double r1 = Revolute(kGround, kBox1, 208, 108);
    const double r2 = Revolute(kGround, kBox2, 308, 108);
    const double gear = Call("physics_joint_gear_create", {kBox1, kBox2, r1, r2, 1}).real;
    ASSERT_GT(gear, 0);
    Call("physics_joint_delete", {r1});
    // Deleting r1 has to remove the gear's record along with its library joint, or a script could
    // still reach the gear by its id.
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gear)), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(r1)), nullptr);
    EXPECT_NE(PhysicsJoint_Find(static_cast<int32_t>(r2)), nullptr);
    // Only r2 is left in the library, which agrees with the three lookups in the table of records.
    EXPECT_EQ(World()->world->GetJointCount(), 1);
    Steps(10);  // the gear's pointers are gone with it: nothing reads freed joints
    std::string error;
    Get(gear, 0, &error);
    EXPECT_NE(error.find("A joint does not exist"), std::string::npos) << error;
}

// The ground holds both revolute joints; the gear over them lies on the boxes.
TEST_F(PhysicsJointTest, DestroyingABodyTakesItsJointsAndTheGearsOverThem) {
    SetUpRoom();
    const double r1 = Revolute(kGround, kBox1, 208, 108);
    const double r2 = Revolute(kGround, kBox2, 308, 108);
    // The gear's joints are handed over in the opposite order to its bodies, r2 before r1, so the
    // clean-up cannot lean on their matching.
    const double gear = Call("physics_joint_gear_create", {kBox1, kBox2, r2, r1, 1}).real;
    // This joint touches neither the ground nor the gear, so it must outlive both.
    const double d = Distance(kBox2, kBox1, 308, 108, 208, 108);
    ASSERT_GT(gear, 0);
    Command_DestroyInstance(Inst(kGround));
    // The steps carry the destruction through and then run the solver on what is left, where a
    // stale pointer to the ground or its joints would be used.
    Steps(10);
    for (double gone : {r1, r2, gear}) EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gone)), nullptr) << gone;
    EXPECT_NE(PhysicsJoint_Find(static_cast<int32_t>(d)), nullptr);
    EXPECT_EQ(World()->world->GetJointCount(), 1);
    EXPECT_EQ(PhysicsJoint_Count(), 1);
}

// A world destroyed while its room is not the current one (a room left
// behind) takes its joints' records with it.
TEST_F(PhysicsJointTest, AWorldOfAnotherRoomTakesItsJointRecords) {
    SetUpRoom();
    // Belongs to the current room's world, and shows that destroying the other world removes that
    // world's records and no more.
    const double kept = Revolute(kGround, kBox1, 208, 108);
    PhysicsWorld* other = PhysicsWorld_Create(0.1f, 30);
    b2BodyDef def;
    // The definition's defaults make a static body at the origin; the second body is made dynamic
    // and stands 1 m to its right.
    b2Body* a = other->world->CreateBody(&def);
    def.type = b2_dynamicBody;
    def.position.Set(1, 0);
    b2Body* b = other->world->CreateBody(&def);
    b2RevoluteJointDef joint;
    joint.Initialize(a, b, b2Vec2(0, 0));
    // The id is copied out at once, because the record it is read from goes with the world on the
    // next line.
    const int32_t id = PhysicsWorld_CreateJoint(other, joint, PhysicsJointKind::Revolute)->id;
    PhysicsWorld_Destroy(other);
    EXPECT_EQ(PhysicsJoint_Find(id), nullptr);
    EXPECT_EQ(PhysicsJoint_Count(), 1);
    EXPECT_NE(PhysicsJoint_Find(static_cast<int32_t>(kept)), nullptr);
}

TEST_F(PhysicsJointTest, DeletingNeedsTheWorldAndIgnoresUnknownIds) {
    AddObject();
    LoadRooms({Room({InstanceRec{.object = 0, .id = 100001}})});
    StartGame();  // no world
    std::string error;
    // The world is looked for before the joint, so the report is about the missing world and not
    // about id 1, which names nothing either.
    Call("physics_joint_delete", {1}, nullptr, &error);
    EXPECT_NE(error.find("The current room does not have a physics world representation"), std::string::npos) << error;
    Call("physics_world_create", {0.1});
    // With a world present, an unknown id is passed over in silence, unlike the getter, the setter
    // and the motor switch, which report it.
    Call("physics_joint_delete", {7}, nullptr, &error);
    EXPECT_EQ(error, "");
}

}  // namespace
