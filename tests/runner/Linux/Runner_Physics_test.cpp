// The `runner` executable with an assembled physics game: a box dropped in a
// physics room falls onto a static floor and comes to rest on it, and its
// collision events with the floor are counted and written to the output.
// The run is headless: its room has no creation code, so the game runs its
// steps until its own game_end.

#include "PhysicsGame.h"

namespace RunnerPhysicsTest {

// Room 400 x 300 at 60 steps a second, 10 pixels to the metre, gravity (0, 10).
// The floor is a static box 320 x 20 whose top edge lies at y 240; the box is
// 16 x 16 about its centre, dropped from y 160. Resting, its centre lies half
// its height above the floor: y 232. The box's collision event with the floor
// gives the two objects their categories (without one they pass through each
// other).
std::string Manifest() {
    return PhysicsGameHead("physics_drop") + R"(
 "objects": [
   {"name": "objFloor", "sprite": "SprBlock",
    "physics": {"shape": 1, "density": 0, "points": [[0, 0], [320, 0], [320, 20], [0, 20]]}},
   {"name": "objBox", "sprite": "SprBlock",
    "physics": {"shape": 1, "density": 0.5, "restitution": 0.1, "points": )" + kPhysicsCentredBox + R"(},
    "events": [{"type": "create"}, {"type": "step"}, {"type": "collision", "other": "objFloor"}]}],
 "rooms": [{"name": "rmDrop", "size": [400, 300], "speed": 60,
   "physics": {"world": true, "gravity": [0, 10], "pixels_to_metres": 0.1},
   "instances": [{"object": "objFloor", "x": 40, "y": 240}, {"object": "objBox", "x": 200, "y": 160}]}]})";
}

constexpr float kRestingY = 232.0f;
constexpr int kSteps = 180;  // 3 seconds: the fall takes about 1.2

// Create sets the counts to 0 and says it ran; each collision event with the
// floor counts one; the step numbered kSteps writes the box's y and the count
// and ends the game.
std::string Code() {
    return R"(
.global steps 0
.global hits 1
.builtin y
.entry pfl_Object_objBox_Create_0
    push.e 0
    pop.v.i $steps$
    push.e 0
    pop.v.i $hits$
    push.s "box created"
    conv.s.v
    call.i show_debug_message argc=1
    popz.v
.entry pfl_Object_objBox_Collision_0
    push.v $hits$
    push.e 1
    add.i.v
    pop.v.v $hits$
.entry pfl_Object_objBox_Step_0
    push.v $steps$
    push.e 1
    add.i.v
    pop.v.v $steps$
    push.v $steps$
    push.e )" + std::to_string(kSteps) + R"(
    set.i.v kind=3
    bf done
)" + PrintVariable("box y ", "y") +
           PrintVariable("collision events ", "hits") + R"(    call.i game_end argc=0
    popz.v
done:
    exit.i
)";
}

// The number that follows `label` on its line of `text`; false when the line is missing.
bool NumberAfter(const std::string& text, const std::string& label, double* value) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return false;
    const char* start = text.c_str() + at + label.size();
    char* end = nullptr;
    *value = std::strtod(start, &end);
    return end != start;
}

using RunnerPhysics = RunnerPhysicsGame;

TEST_F(RunnerPhysics, ADroppedBoxRestsOnTheFloorAndCountsItsCollisionEvents) {
    int status = 0;
    std::string out;
    ASSERT_TRUE(Play(Manifest(), Code(), &status, &out)) << out;
    ASSERT_NE(out.find("box created\n"), std::string::npos) << err_ << out;
    EXPECT_EQ(status, 0) << err_ << out;

    double y = 0.0, hits = 0.0;
    ASSERT_TRUE(NumberAfter(out, "box y ", &y)) << out;
    EXPECT_NEAR(y, kRestingY, 1.0) << out;
    ASSERT_TRUE(NumberAfter(out, "collision events ", &hits)) << out;
    EXPECT_GT(hits, 0.0) << "the box touched the floor: " << out;
    EXPECT_LE(hits, kSteps - 60) << "none in the first second, while the box falls: " << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace RunnerPhysicsTest
