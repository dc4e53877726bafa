// Joint calls the physics library would assert on (its assertions end the
// process), or that would poison its state, are refused with the assertion's
// report; instances that name nothing are reported by the creators.

#include "PhysicsJointRoom.h"

namespace {

// Script arguments arrive finite; beyond the largest single they become infinite.
constexpr double kHuge = 1e300;
// A motor whose speed or force is finite, but not its effect in one step.
constexpr const char* kMotorReport = "b2IsValid(motorSpeed * motorSpeed) && b2IsValid(h * maxMotorForce * invMass) ";

class PhysicsJointHostileTest : public PhysicsJointRoomTest {
public:
    // Calls a joint builtin by its script name and answers the number it returns: a joint id, or
    // -1 when the creation is refused.
    double Make(const char* name, std::vector<double> args) { return Call(name, std::move(args)).real; }
};

TEST_F(PhysicsJointHostileTest, RefusedCreationsReportAndMakeNothing) {
    SetUpRoom();
    struct Case {
        const char* name;
        const char* report;
        const char* builtin;
        std::vector<double> args;
    };
    // Each row spoils one thing and keeps the rest usable, so the report can be traced to it. The
    // last three rows use numbers that fit a single, whose largest value is about 3.4e38, but
    // whose squares do not: a speed of 1e20 gives 1e40. That is why they draw the motor report and
    // not the plain validity one.
    const Case cases[] = {
        {"pulley ratio 0", "ratio > b2_epsilon ", "physics_joint_pulley_create",
         {kBox1, kBox2, 208, 50, 308, 50, 0, 0, 0, 0, 0, 0}},
        {"negative pulley ratio", "ratio > b2_epsilon ", "physics_joint_pulley_create",
         {kBox1, kBox2, 208, 50, 308, 50, 0, 0, 0, 0, -1, 0}},
        {"infinite pulley body anchor", "point.IsValid() ", "physics_joint_pulley_create",
         {kBox1, kBox2, 208, 50, 308, 50, kHuge, 0, 0, 0, 1, 0}},
        {"one body twice", "def->bodyA != def->bodyB ", "physics_joint_revolute_create",
         {kBox1, kBox1, 208, 108, 0, 0, 0, 0, 0, 0, 0}},
        {"infinite distance anchor", "point.IsValid() ", "physics_joint_distance_create",
         {kGround, kBox1, kHuge, 108, 208, 108, 0}},
        {"infinite rope anchor", "point.IsValid() ", "physics_joint_rope_create",
         {kGround, kBox1, 108, 108, 208, kHuge, 100, 0}},
        {"infinite rope length", "b2IsValid(value) ", "physics_joint_rope_create",
         {kGround, kBox1, 108, 108, 208, 108, kHuge, 0}},
        {"infinite revolute motor speed", "b2IsValid(value) ", "physics_joint_revolute_create",
         {kGround, kBox1, 208, 108, 0, 0, 0, 1, kHuge, 1, 0}},
        {"infinite revolute limit", "b2IsValid(value) ", "physics_joint_revolute_create",
         {kGround, kBox1, 208, 108, kHuge, 0, 1, 0, 0, 0, 0}},
        {"infinite prismatic axis", "point.IsValid() ", "physics_joint_prismatic_create",
         {kGround, kBox1, 208, 108, kHuge, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"infinite wheel axis", "point.IsValid() ", "physics_joint_wheel_create",
         {kGround, kBox1, 208, 108, 0, kHuge, 0, 0, 0, 0, 0, 0}},
        {"negative wheel frequency", "b2IsValid(frequencyHz) && frequencyHz >= 0.0f ", "physics_joint_wheel_create",
         {kGround, kBox1, 208, 108, 0, 1, 0, 0, 0, -2, 0.5, 0}},
        {"negative weld damping ratio", "b2IsValid(dampingRatio) && dampingRatio >= 0.0f ",
         "physics_joint_weld_create", {kGround, kBox1, 208, 108, 0, 2, -0.5, 0}},
        {"infinite weld frequency", "b2IsValid(frequencyHz) && frequencyHz >= 0.0f ", "physics_joint_weld_create",
         {kGround, kBox1, 208, 108, 0, kHuge, 0.5, 0}},
        {"negative friction force", "b2IsValid(force) && force >= 0.0f ", "physics_joint_friction_create",
         {kGround, kBox1, 208, 108, -1, 1, 0}},
        {"negative friction torque", "b2IsValid(torque) && torque >= 0.0f ", "physics_joint_friction_create",
         {kGround, kBox1, 208, 108, 1, -1, 0}},
        {"prismatic motor of force and speed 1e38", kMotorReport, "physics_joint_prismatic_create",
         {kGround, kBox1, 208, 108, 0, 1, 0, 0, 0, 1e38, 1e38, 1, 0}},
        {"revolute motor of torque and speed 1e38", kMotorReport, "physics_joint_revolute_create",
         {kGround, kBox1, 208, 108, 0, 0, 0, 1e38, 1e38, 1, 0}},
        {"wheel motor of speed 1e20", kMotorReport, "physics_joint_wheel_create",
         {kGround, kBox1, 208, 108, 0, 1, 1, 10, 1e20, 2, 0.5, 0}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, as several rows share the same report and an earlier one would
        // otherwise satisfy the search.
        output.text.clear();
        EXPECT_EQ(Make(c.builtin, c.args), -1) << c.name;
        EXPECT_NE(output.text.find(c.report), std::string::npos) << c.name << ": " << output.text;
        // The library's list of joints and the table of records are counted apart, since a refusal
        // that came too late could leave an entry in just one of them.
        EXPECT_EQ(World()->world->GetJointCount(), 0) << c.name;
        EXPECT_EQ(PhysicsJoint_Count(), 0) << c.name;
    }
    Steps(3);
    // With no joint made, the box falls and its y grows beyond 100. A position turned into NaN
    // would fail too, because no comparison with NaN holds.
    EXPECT_GT(Inst(kBox1)->y, 100.0f) << "the world still steps";
}

TEST_F(PhysicsJointHostileTest, RefusedValuesReportAndChangeNothing) {
    SetUpRoom();
    // Four joints of different kinds stay alive through the whole table, because each value number
    // is meaningful for certain kinds only. The revolute joint starts with torque 5, speed 1 and
    // its motor off, so the motor report has to come even while the motor is not running.
    const double distance = Make("physics_joint_distance_create", {kGround, kBox1, 108, 108, 208, 108, 0});
    const double weld = Make("physics_joint_weld_create", {kGround, kBox2, 308, 108, 0, 2, 0.5, 0});
    const double friction = Make("physics_joint_friction_create", {kBox1, kBox2, 208, 108, 2, 3, 0});
    const double revolute = Make("physics_joint_revolute_create", {kGround, kBox2, 308, 108, 0, 0, 0, 5, 1, 0, 0});
    struct Case {
        const char* name;
        const char* report;
        double joint;
        int32_t number;
        float value;
    };
    // The numbers choose the value to set: 7 motor speed, 10 motor torque, 15 length, 17 damping
    // ratio, 18 frequency, 19 lower limit, 23 friction torque and 24 friction force.
    const Case cases[] = {
        {"negative frequency", "b2IsValid(frequencyHz) && frequencyHz >= 0.0f ", distance, 18, -1},
        {"NaN damping ratio", "b2IsValid(dampingRatio) && dampingRatio >= 0.0f ", weld, 17, kNaN},
        {"negative damping ratio", "b2IsValid(dampingRatio) && dampingRatio >= 0.0f ", weld, 17, -0.1},
        {"negative friction torque", "b2IsValid(torque) && torque >= 0.0f ", friction, 23, -1},
        {"negative friction force", "b2IsValid(force) && force >= 0.0f ", friction, 24, -5},
        {"infinite length", "b2IsValid(value) ", distance, 15, kInf},
        {"NaN motor speed", "b2IsValid(value) ", revolute, 7, kNaN},
        {"infinite motor torque", "b2IsValid(value) ", revolute, 10, -kInf},
        {"NaN lower limit", "b2IsValid(value) ", revolute, 19, kNaN},
        {"motor speed 1e20", kMotorReport, revolute, 7, 1e20f},
        {"motor torque 1e38", kMotorReport, revolute, 10, 1e38f},
    };
    for (const Case& c : cases) {
        output.text.clear();
        // Read through the getter before the refused set, so the comparison below is exact and
        // needs no tolerance. Had a NaN been stored, it would fail as well, since NaN is unequal
        // to itself.
        const double before = Get(c.joint, c.number);
        // The setter is called directly and not through a script, because script arguments arrive
        // finite and could not carry the NaN rows.
        PhysicsJoint_SetValue(PhysicsJoint_Find(static_cast<int32_t>(c.joint)), c.number, c.value);
        EXPECT_NE(output.text.find(c.report), std::string::npos) << c.name << ": " << output.text;
        EXPECT_EQ(Get(c.joint, c.number), before) << c.name;
    }
    // A bad number kept inside the library might show only once the solver uses it, so the world
    // is stepped before the positions of all its bodies are checked.
    Steps(5);
    for (b2Body* b = World()->world->GetBodyList(); b != nullptr; b = b->GetNext())
        EXPECT_TRUE(Physics_IsFinite(b->GetPosition())) << "no poisoned body";
}

// The lower limit set above the upper one is reported; the getters answer what
// was set, the library holds the joint at the lower limit.
TEST_F(PhysicsJointHostileTest, LimitsOutOfOrderAreReportedAndKeptAsSet) {
    SetUpRoom();
    struct Case {
        const char* name;
        double createLower, createUpper;
        int32_t number;  // -1: none
        double value;
        double lower, upper;  // what the getters answer
    };
    // The first row is wrong from its creation; the other two start in order, from -10 to 10, and
    // one set turns them round. Setting the upper limit to -30 must leave the lower one at -10, so
    // the getters answer -10 and -30.
    const Case cases[] = {
        {"made with the lower above the upper", 40, 10, -1, 0, 40, 10},
        {"lower set above the upper", -10, 10, 19, 20, 20, 10},
        {"upper set below the lower", -10, 10, 20, -30, -10, -30},
    };
    for (const Case& c : cases) {
        output.text.clear();
        const double id = Make("physics_joint_revolute_create",
                               {kGround, kBox1, 208, 108, c.createLower, c.createUpper, 1, 0, 0, 0, 0});
        // Unlike the refused values of the other tests, limits out of order are reported but the
        // joint is still made.
        ASSERT_GT(id, 0) << c.name;
        if (c.number >= 0) Set(id, c.number, c.value);
        EXPECT_NE(output.text.find("lower <= upper "), std::string::npos) << c.name << ": " << output.text;
        EXPECT_NEAR(Get(id, 19), c.lower, 1e-4) << c.name;
        EXPECT_NEAR(Get(id, 20), c.upper, 1e-4) << c.name;
        // The record keeps the degrees as they were set, while the library joint needs an ordered
        // pair in radians. Its own limits are therefore read here: a lower limit of 40 degrees
        // must be about 0.698 there, with the upper one no smaller.
        const auto* library = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(static_cast<int32_t>(id))->joint);
        EXPECT_LE(library->GetLowerLimit(), library->GetUpperLimit()) << c.name;
        EXPECT_NEAR(library->GetLowerLimit(), c.lower * kPhysicsPi / 180, 1e-5) << c.name;
        Steps(2);
        // Removed so that the next case's joint does not share the box with this one.
        Call("physics_joint_delete", {id});
    }
    output.text.clear();
    // The prismatic limits are distances, here 50 and -50 with the limit switched on, and the same
    // check of their order applies. The steps that follow have no expectation of their own: they
    // pass if the library does not assert.
    Make("physics_joint_prismatic_create", {kGround, kBox1, 208, 108, 1, 0, 50, -50, 1, 0, 0, 0, 0});
    EXPECT_NE(output.text.find("lower <= upper "), std::string::npos) << "prismatic: " << output.text;
    Steps(2);
}

TEST_F(PhysicsJointHostileTest, InstancesThatNameNothingAreReportedByEachCreator) {
    SetUpRoom();
    struct Creator {
        const char* name;
        const char* reportName;  // the creator's name in its missing-body text
        int32_t argumentCount;
    };
    // The rope creator names itself differently in its report, so the text to expect is kept apart
    // from the name to call. The count sizes the argument list.
    const Creator creators[] = {
        {"physics_joint_distance_create", "physics_joint_distance_create", 7},
        {"physics_joint_rope_create", "physics_rope_distance_create", 8},
        {"physics_joint_revolute_create", "physics_joint_revolute_create", 11},
        {"physics_joint_prismatic_create", "physics_joint_prismatic_create", 13},
        {"physics_joint_pulley_create", "physics_joint_pulley_create", 12},
        {"physics_joint_wheel_create", "physics_joint_wheel_create", 12},
        {"physics_joint_gear_create", "physics_joint_gear_create", 5},
        {"physics_joint_weld_create", "physics_joint_weld_create", 8},
        {"physics_joint_friction_create", "physics_joint_friction_create", 7},
    };
    struct Pair {
        double a, b;
        std::string report;  // "%s": the creator's missing-body text
    };
    // The rows with an unknown instance expect the number after rounding, so 4.6 is looked up and
    // reported as 5. The bad argument stands first in some rows and second in others, which makes
    // each creator check both.
    const Pair pairs[] = {
        {123456, kBox1, "Unable to find instance: 123456"},
        {kBox1, 99, "Unable to find instance: 99"},  // no object 99
        {kBox1, 4.6, "Unable to find instance: 5"},  // rounded
        {kBare, kBox1, "%s"},
        {kBox1, 2, "%s"},  // object 2: the bare instance
    };
    for (const Creator& c : creators) {
        for (const Pair& p : pairs) {
            // The remaining arguments are filled with 1 because only the two instances matter. For
            // the gear this also names joint 1, which does not exist here, and the instance report
            // must still appear.
            std::vector<double> args(static_cast<size_t>(c.argumentCount), 1.0);
            args[0] = p.a;
            args[1] = p.b;
            std::string error;
            EXPECT_EQ(Call(c.name, args, nullptr, &error).real, -1) << c.name;
            // The "%s" is compared as a whole and swapped for the creator's text; it is never used
            // as a format.
            const std::string want = p.report == "%s"
                                         ? std::string(c.reportName) +
                                               ": An instance does not have an associated physics representation"
                                         : p.report;
            EXPECT_NE(error.find(want), std::string::npos) << c.name << ": " << error;
        }
    }
    EXPECT_EQ(PhysicsJoint_Count(), 0);
}

TEST_F(PhysicsJointHostileTest, UnknownJointIdsAreReported) {
    SetUpRoom();
    for (const char* name : {"physics_joint_enable_motor", "physics_joint_get_value", "physics_joint_set_value"}) {
        std::string error;
        // One argument list serves all three builtins: the joint, then the switch or the value's
        // number, then the value to set. No joint has been made, so 42 names nothing.
        const ScriptValue r = Call(name, {42, 1, 1}, nullptr, &error);
        EXPECT_NE(error.find("A joint does not exist"), std::string::npos) << name << ": " << error;
        // Only the getter's answer is checked, as the other two are called for their effect.
        if (std::string(name) == "physics_joint_get_value") {
            EXPECT_EQ(r.real, -1);
        }
    }
}

}  // namespace
