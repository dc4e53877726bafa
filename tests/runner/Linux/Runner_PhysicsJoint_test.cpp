// The `runner` executable with an assembled physics game: a box hangs on a
// rope joint of 100 pixels from a static anchor and swings for 600 steps; each
// step writes its distance from the anchor and its height to the output.

#include <sstream>

#include "PhysicsGame.h"

namespace RunnerPhysicsJointTest {

// Room 400 x 300 at 600 steps a second (the 600 steps take one second),
// 10 pixels to the metre, gravity (0, 100) (a swing of a 10 m rope then takes
// about one second). The anchor (static) at (200, 50), the box (dynamic) at
// (300, 50): the rope starts taut and level, so the box swings down through
// (200, 150) and up the other side.
// Both shapes are 16 x 16 about their centres; without a collision event
// between them the two never collide.
std::string Manifest() {
    const std::string box = kPhysicsCentredBox;
    return PhysicsGameHead("physics_rope") + R"(
 "objects": [
   {"name": "objAnchor", "sprite": "SprBlock", "physics": {"shape": 1, "density": 0, "points": )" + box + R"(}},
   {"name": "objBox", "sprite": "SprBlock", "physics": {"shape": 1, "density": 0.5, "points": )" + box + R"(},
    "events": [{"type": "create"}, {"type": "step"}]}],
 "rooms": [{"name": "rmRope", "size": [400, 300], "speed": 600,
   "physics": {"world": true, "gravity": [0, 100], "pixels_to_metres": 0.1},
   "instances": [{"object": "objAnchor", "x": 200, "y": 50}, {"object": "objBox", "x": 300, "y": 50}]}]})";
}

constexpr int kSteps = 600;
constexpr double kRope = 100.0;

// Pushes a real argument.
std::string Push(double value) {
    std::ostringstream text;
    text << "    push.d " << value << "\n    conv.d.v\n";
    return text.str();
}

// The first step joins the box (self, -1) to the first anchor (object 0) with
// physics_joint_rope_create(0, -1, 200, 50, 300, 50, 100, 0) (arguments pushed
// last first); every step writes the distance from the anchor's centre and y;
// the step numbered kSteps ends the game.
std::string Code() {
    return R"(
.global steps 0
.global joint 1
.global dist 2
.builtin x
.builtin y
.entry pfl_Object_objBox_Create_0
    push.e 0
    pop.v.i $steps$
.entry pfl_Object_objBox_Step_0
    push.v $steps$
    push.e 1
    add.i.v
    pop.v.v $steps$
    push.v $steps$
    push.e 1
    set.i.v kind=3
    bf measure
)" + Push(0) + Push(kRope) +
           Push(50) + Push(300) + Push(50) + Push(200) + Push(-1) + Push(0) +
           R"(    call.i physics_joint_rope_create argc=8
    pop.v.v $joint$
)" + PrintVariable("rope joint ", "joint") +
           R"(measure:
    push.v $y$
    push.v $x$
)" + Push(50) + Push(200) +
           R"(    call.i point_distance argc=4
    pop.v.v $dist$
)" + PrintVariable("distance ", "dist") +
           PrintVariable("height ", "y") + R"(    push.v $steps$
    push.e )" + std::to_string(kSteps) + R"(
    set.i.v kind=3
    bf done
    call.i game_end argc=0
    popz.v
done:
    exit.i
)";
}

// Every number that follows `label` at the start of a line of `text`.
std::vector<double> NumbersAfter(const std::string& text, const std::string& label) {
    std::vector<double> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(label, 0) == 0) values.push_back(std::strtod(line.c_str() + label.size(), nullptr));
    return values;
}

using RunnerPhysicsJoint = RunnerPhysicsGame;

TEST_F(RunnerPhysicsJoint, ABoxOnARopeSwingsWithinTheRopesLength) {
    int status = 0;
    std::string out;
    ASSERT_TRUE(Play(Manifest(), Code(), &status, &out)) << out;
    EXPECT_EQ(status, 0) << err_ << out;
    EXPECT_NE(out.find("rope joint 1\n"), std::string::npos) << "the first joint of the run: " << out;

    const std::vector<double> distances = NumbersAfter(out, "distance ");
    const std::vector<double> heights = NumbersAfter(out, "height ");
    ASSERT_EQ(distances.size(), static_cast<size_t>(kSteps)) << out;
    ASSERT_EQ(heights.size(), static_cast<size_t>(kSteps)) << out;
    double longest = 0.0, shortest = 1e9, lowest = 0.0;
    for (double d : distances) longest = std::max(longest, d), shortest = std::min(shortest, d);
    for (double y : heights) lowest = std::max(lowest, y);
    EXPECT_LE(longest, kRope + 1.0) << "the rope holds the box";
    EXPECT_GE(shortest, kRope - 5.0) << "the rope stays taut through the swing";
    EXPECT_GT(lowest, 50.0 + kRope - 5.0) << "the box swings down below the anchor";
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace RunnerPhysicsJointTest
