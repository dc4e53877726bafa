// The `runner` executable with an assembled game that drops two particle
// boxes onto a floor: a rigid one, turned, that tips flat and rests there as
// one body, and an elastic one that lands and keeps its shape. After four
// seconds the game prints each group's angle and centre, and the area of the
// box around its particles (read back through a buffer).

#include <cmath>

#include "PhysicsGame.h"

namespace RunnerPhysicsParticleBodiesTest {

// Room 400 x 300 at 60 steps a second, 10 pixels to the metre, gravity
// (0, 10); a floor 320 x 20 whose top lies at y 240, from x 40 to 360.
std::string Manifest() {
    return PhysicsGameHead("physics_bodies") + R"(
 "objects": [
   {"name": "objFloor", "sprite": "SprBlock",
    "physics": {"shape": 1, "density": 0, "points": [[0, 0], [320, 0], [320, 20], [0, 20]]}},
   {"name": "objMain", "events": [{"type": "create"}, {"type": "step"}]}],
 "rooms": [{"name": "rmBodies", "size": [400, 300], "speed": 60,
   "physics": {"world": true, "gravity": [0, 10], "pixels_to_metres": 0.1},
   "instances": [{"object": "objFloor", "x": 40, "y": 240}, {"object": "objMain", "x": 0, "y": 0}]}]})";
}

constexpr int kSteps = 240;  // 4 seconds

// Particles of radius 2 pixels (a stride of 3): each box of half size 12
// holds 9 x 9 of them, their centres 24 pixels apart from side to side.
constexpr double kSide = 24.0;
constexpr double kRestingCentreY = 240.0 - 2.0 - kSide / 2.0;

// Prints `name` angle, centre x, centre y and area of the group in the
// variable `name`: the box around the particle positions its data gives.
std::string Report(const std::string& name) {
    const std::string g = "    push.v $" + name + "$\n";
    std::string code = g + "    call.i physics_particle_group_get_angle argc=1\n" + PrintTop(name + " angle ") + g +
                       "    call.i physics_particle_group_get_centre_x argc=1\n" + PrintTop(name + " centre x ") + g +
                       "    call.i physics_particle_group_get_centre_y argc=1\n" + PrintTop(name + " centre y ") + g +
                       "    call.i physics_particle_group_count argc=1\n    pop.v.v $n$\n";
    // physics_particle_group_get_data(group, buf, 2): positions only.
    code += "    push.d 2\n    conv.d.v\n    push.v $buf$\n" + g +
            "    call.i physics_particle_group_get_data argc=3\n    popz.v\n"
            "    push.e 0\n    pop.v.i $i$\n";
    for (const char* v : {"x0", "y0"}) code += "    push.d 1e9\n    conv.d.v\n    pop.v.v $" + std::string(v) + "$\n";
    for (const char* v : {"x1", "y1"}) code += "    push.d -1e9\n    conv.d.v\n    pop.v.v $" + std::string(v) + "$\n";
    const std::string loop = name + "_loop", done = name + "_done";
    code += loop + ":\n    push.v $i$\n    push.v $n$\n    set.v.v kind=1\n    bf " + done + "\n";
    auto extend = [](const std::string& value, const std::string& lo, const std::string& hi) {
        const std::string v = "    push.v $" + value + "$\n";
        return "    push.d 8\n    conv.d.v\n    push.v $buf$\n    call.i buffer_read argc=2\n    pop.v.v $" + value +
               "$\n" + v + "    push.v $" + lo + "$\n    call.i min argc=2\n    pop.v.v $" + lo + "$\n" + v +
               "    push.v $" + hi + "$\n    call.i max argc=2\n    pop.v.v $" + hi + "$\n";
    };
    code += extend("x", "x0", "x1") + extend("y", "y0", "y1");
    code += "    push.v $i$\n    push.e 1\n    add.i.v\n    pop.v.v $i$\n    b " + loop + "\n" + done + ":\n";
    code += "    push.v $x1$\n    push.v $x0$\n    sub.v.v\n    push.v $y1$\n    push.v $y0$\n    sub.v.v\n";
    code += "    mul.v.v\n" + PrintTop(name + " area ");
    return code;
}

// Create: the rigid box (group flag 2) at (120, 150) turned by 20 degrees,
// the elastic box (flag 16) at (280, 180), and a growing buffer. Step
// kSteps: the two reports, and the game ends.
std::string Code() {
    return R"(
.global steps 0
.global rigid 1
.global elastic 2
.global shown 3
.global buf 4
.global i 5
.global n 6
.global x 7
.global y 8
.global x0 9
.global x1 10
.global y0 11
.global y1 12
.entry pfl_Object_objMain_Create_0
    push.e 0
    pop.v.i $steps$
)" + PhysicsCall("physics_particle_set_radius", {2}) +
           "    popz.v\n" + PhysicsCall("physics_particle_group_begin", {0, 2, 120, 150, 20, 0, 0, 0, 0xFF, 1, 1, 1}) +
           "    popz.v\n" + PhysicsCall("physics_particle_group_box", {12, 12, 0}) + "    popz.v\n" +
           PhysicsCall("physics_particle_group_end", {}) + "    pop.v.v $rigid$\n" +
           PhysicsCall("physics_particle_group_begin", {16, 0, 280, 180, 0, 0, 0, 0, 0xFF00, 1, 1, 2}) +
           "    popz.v\n" + PhysicsCall("physics_particle_group_box", {12, 12, 0}) + "    popz.v\n" +
           PhysicsCall("physics_particle_group_end", {}) + "    pop.v.v $elastic$\n" +
           PhysicsCall("buffer_create", {64, 1, 1}) + "    pop.v.v $buf$\n" +
           PhysicsStepUntil(kSteps, "done") + Report("rigid") + Report("elastic") +
           R"(    call.i game_end argc=0
    popz.v
done:
    exit.i
)";
}

using RunnerPhysicsParticleBodies = RunnerPhysicsGame;

TEST_F(RunnerPhysicsParticleBodies, ARigidBoxTipsFlatAndAnElasticOneKeepsItsShape) {
    int status = 0;
    std::string out;
    ASSERT_TRUE(Play(Manifest(), Code(), &status, &out)) << out;
    EXPECT_EQ(status, 0) << err_ << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    struct Expected {
        const char* name;
        double angle, centreX;
    };
    // The rigid box began at -20 degrees (the room's y points down) and lies
    // flat; the elastic one keeps the angle it was made with.
    for (const Expected& e : {Expected{"rigid", 0.0, 120.0}, Expected{"elastic", 0.0, 280.0}}) {
        const std::string name = e.name;
        double angle = -1, x = 0, y = 0, area = 0;
        ASSERT_TRUE(NumberAfter(out, name + " angle ", &angle)) << err_ << out;
        ASSERT_TRUE(NumberAfter(out, name + " centre x ", &x)) << out;
        ASSERT_TRUE(NumberAfter(out, name + " centre y ", &y)) << out;
        ASSERT_TRUE(NumberAfter(out, name + " area ", &area)) << out;
        EXPECT_NEAR(angle, e.angle, 1.0) << name << ": " << out;
        EXPECT_NEAR(x, e.centreX, 5.0) << name << ": " << out;
        EXPECT_NEAR(y, kRestingCentreY, 1.5) << name << " rests on the floor: " << out;
        EXPECT_NEAR(area, kSide * kSide, 0.05 * kSide * kSide) << name << " keeps its shape: " << out;
    }
}

}  // namespace RunnerPhysicsParticleBodiesTest
