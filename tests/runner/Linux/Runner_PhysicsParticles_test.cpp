// The `runner` executable with an assembled game that pours water: a block of
// particles made from a group box falls into a static trough, keeps every
// particle, and a region delete over the trough takes them all away at the
// next step. Headless, ended by the game's own game_end.

#include <vector>

#include "PhysicsGame.h"

namespace RunnerPhysicsParticlesTest {

// Room 400 x 300 at 60 steps a second, 10 pixels to the metre, gravity
// (0, 10). The trough: a floor 320 x 20 whose top lies at y 240, and walls
// 20 wide from y 120 down on either side (inside from x 40 to 360).
std::string Manifest() {
    const std::string block = std::string(TESTGAME_ASSETS_DIR) + "/block.png";
    return R"({"game": {"name": "physics_water", "header_version": 15},
 "sprites": [{"name": "SprBlock", "frames": [")" + block + R"("], "bbox_mode": "full", "masks": "none"}],
 "objects": [
   {"name": "objFloor", "sprite": "SprBlock",
    "physics": {"shape": 1, "density": 0, "points": [[0, 0], [320, 0], [320, 20], [0, 20]]}},
   {"name": "objWall", "sprite": "SprBlock",
    "physics": {"shape": 1, "density": 0, "points": [[0, 0], [20, 0], [20, 140], [0, 140]]}},
   {"name": "objMain", "events": [{"type": "create"}, {"type": "step"}]}],
 "rooms": [{"name": "rmWater", "size": [400, 300], "speed": 60,
   "physics": {"world": true, "gravity": [0, 10], "pixels_to_metres": 0.1},
   "instances": [{"object": "objFloor", "x": 40, "y": 240}, {"object": "objWall", "x": 20, "y": 120},
                 {"object": "objWall", "x": 360, "y": 120}, {"object": "objMain", "x": 0, "y": 0}]}]})";
}

constexpr int kSteps = 180;  // 3 seconds

// Create: particles of radius 2 pixels in a 60 x 40 box centred at (200, 150);
// the group id and the count go to the output. Step kSteps: the count and the
// group's centre, then a region delete over the whole room; step kSteps + 1:
// the count again, and the game ends.
std::string Code() {
    const std::string after = std::to_string(kSteps + 1);
    return R"(
.global steps 0
.global group 1
.global shown 2
.entry pfl_Object_objMain_Create_0
    push.e 0
    pop.v.i $steps$
)" + PhysicsCall("physics_particle_set_radius", {2}) + "    popz.v\n" +
           PhysicsCall("physics_particle_group_begin", {0, 0, 200, 150, 0, 0, 0, 0, 0xFF0000, 1, 1, 7}) +
           "    popz.v\n" + PhysicsCall("physics_particle_group_box", {30, 20, 0}) + "    popz.v\n" +
           PhysicsCall("physics_particle_group_end", {}) + "    pop.v.v $group$\n    push.v $group$\n" +
           PrintTop("group ") + PhysicsCall("physics_particle_count", {}) + PrintTop("made ") +
           PhysicsStepUntil(kSteps, "later") + PhysicsCall("physics_particle_count", {}) + PrintTop("count ") +
           "    push.v $group$\n    call.i physics_particle_group_get_centre_y argc=1\n" + PrintTop("centre y ") +
           PhysicsCall("physics_particle_delete_region_box", {200, 150, 400, 400}) + R"(    popz.v
later:
    push.v $steps$
    push.e )" + after + R"(
    set.i.v kind=3
    bf done
)" + PhysicsCall("physics_particle_count", {}) + PrintTop("after delete ") + R"(    call.i game_end argc=0
    popz.v
done:
    exit.i
)";
}

using RunnerPhysicsParticles = RunnerExecutable;

TEST_F(RunnerPhysicsParticles, PouredWaterSettlesInATroughAndARegionDeleteEmptiesIt) {
    WriterOutput game;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(Manifest(), Code(), &game, &error)) << error;
    Write("game.win", game.container);

    const int status = Run("-game game.win -headless -output game_out.txt");
    const std::string out = ReadFile(folder_ / "game_out.txt");
    EXPECT_EQ(status, 0) << err_ << out;
    double group = -1, made = 0, count = 0, centre = 0, after = -1;
    ASSERT_TRUE(NumberAfter(out, "group ", &group)) << err_ << out;
    EXPECT_EQ(group, 0) << out;
    ASSERT_TRUE(NumberAfter(out, "made ", &made)) << out;
    EXPECT_GT(made, 100) << out;
    ASSERT_TRUE(NumberAfter(out, "count ", &count)) << out;
    EXPECT_EQ(count, made) << "no particle lost: " << out;
    ASSERT_TRUE(NumberAfter(out, "centre y ", &centre)) << out;
    EXPECT_GT(centre, 200) << "the water fell: " << out;
    EXPECT_LT(centre, 240) << "and lies on the floor: " << out;
    ASSERT_TRUE(NumberAfter(out, "after delete ", &after)) << out;
    EXPECT_EQ(after, 0) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace RunnerPhysicsParticlesTest
