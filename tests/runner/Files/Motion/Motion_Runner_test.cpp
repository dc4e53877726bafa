// The `runner` executable playing a bytecode game that plans with the mp_
// built-ins: a grid path around a wall, read back with path_get_number and
// path_get_point_x/_y, and the steps mp_potential_step takes to reach a goal
// behind a block of three solid 16 x 16 walls. The game writes what it finds
// to the output file, one value a line after a heading line.

#include <cstdlib>
#include <sstream>

#include "../../Linux/RunnerExecutable.h"
#include "BytecodeGame.h"
#include "ContainerWriter/Writer_Image.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Files/Path/Path_Class.h"

namespace {

// The grid: 5 x 5 cells of 10 pixels, a wall down column 2 but for the bottom row.
constexpr int kWallX1 = 20, kWallY1 = 0, kWallX2 = 29, kWallY2 = 39;
constexpr int kStartX = 5, kStartY = 5, kGoalX = 45, kGoalY = 5;
// The walker starts at (0, 100) and heads for (150, 100), blocks at x = 60.
constexpr int kWalkGoalX = 150, kWalkGoalY = 100, kWalkSpeed = 4, kMostSteps = 500;

// An argument pushed as a variable-sized value: a number, "text" or $variable$.
std::string Push(const std::string& a) {
    if (a[0] == '$') return "    push.v " + a + "\n";
    if (a[0] == '"') return "    push.s " + a + "\n    conv.s.v\n";
    return "    push.d " + a + "\n    conv.d.v\n";
}
// A built-in call with its arguments (the first ends on top); its result stays on the stack.
std::string Call(const std::string& name, const std::vector<std::string>& args) {
    std::string s;
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += Push(*it);
    return s + "    call.i " + name + " argc=" + std::to_string(args.size()) + "\n";
}
std::string Show(const std::string& value) { return Push(value) + "    call.i show_debug_message argc=1\n    popz.v\n"; }
std::string ShowResult(const std::string& call) { return call + "    call.i show_debug_message argc=1\n    popz.v\n"; }
std::string Store(const std::string& variable) { return "    pop.v.v $" + variable + "$\n"; }
std::string N(int n) { return std::to_string(n); }

std::string Assembly() {
    std::string s = ".global grid 0\n.global path 1\n.global i 2\n.global n 3\n.global steps 4\n.builtin x\n.builtin y\n"
                    ".entry pfl_Object_objMain_Create_0\n";
    // The grid path.
    s += Call("mp_grid_create", {"0", "0", "5", "5", "10", "10"}) + Store("grid");
    s += Call("mp_grid_add_rectangle", {"$grid$", N(kWallX1), N(kWallY1), N(kWallX2), N(kWallY2)}) + "    popz.v\n";
    s += Call("path_add", {}) + Store("path");
    s += Show("\"grid path\"");
    s += ShowResult(Call("mp_grid_path", {"$grid$", "$path$", N(kStartX), N(kStartY), N(kGoalX), N(kGoalY), "0"}));
    s += Call("path_get_number", {"$path$"}) + Store("n") + Show("$n$");
    s += Push("0") + Store("i");
    s += "points:\n    push.v $i$\n    push.v $n$\n    set.v.v kind=1\n    bf pointsDone\n";
    s += ShowResult(Call("path_get_point_x", {"$path$", "$i$"}));
    s += ShowResult(Call("path_get_point_y", {"$path$", "$i$"}));
    s += "    push.v $i$\n    push.e 1\n    add.i.v\n" + Store("i") + "    b points\npointsDone:\n";
    // The steering walk: one more step while the goal is not reached and the count is below the bound.
    s += Push("0") + Store("steps");
    s += "walk:\n    push.v $steps$\n    push.e 1\n    add.i.v\n" + Store("steps");
    s += Call("mp_potential_step", {N(kWalkGoalX), N(kWalkGoalY), N(kWalkSpeed), "0"});
    s += "    conv.v.b\n    bt walkDone\n    push.v $steps$\n" + Push(N(kMostSteps)) + "    set.v.v kind=1\n    bt walk\n";
    s += "walkDone:\n" + Show("\"potential steps\"") + Show("$steps$") + Show("$x$") + Show("$y$");
    s += "    call.i game_end argc=0\n    popz.v\n";
    return s;
}

class MotionRunner : public RunnerExecutable {
protected:
    void WriteGame() {
        WriterImage box = WriterImage_Make(16, 16);
        for (size_t i = 0; i < box.pixels.size(); ++i) box.pixels[i] = 255;  // opaque white
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(Png_Encode(box, &png, &error)) << error;
        Write("box.png", png);
        const std::string block = R"({"object": "objBlock", "x": 60, "y": )";
        const std::string manifest =
            R"({"game": {"name": "mp_test", "header_version": 15},)"
            R"( "sprites": [{"name": "sprBox", "frames": [")" + (folder_ / "box.png").string() + R"("], "bbox_mode": "full"}],)"
            R"( "objects": [{"name": "objMain", "sprite": "sprBox", "events": [{"type": "create"}]},)"
            R"( {"name": "objBlock", "sprite": "sprBox", "solid": true}],)"
            R"( "rooms": [{"name": "rmMain", "instances": [)" + block + "84}, " + block + "100}, " + block + "116}, " +
            R"({"object": "objMain", "x": 0, "y": 100}]}]})";
        WriterOutput out;
        ASSERT_TRUE(BuildBytecodeGame(manifest, Assembly(), &out, &error)) << error;
        Write("game.win", out.container);
    }
    // The numbers on the lines after a heading line of the output file, up to
    // `count` of them or the first line that is no number.
    std::vector<double> After(const std::string& heading, size_t count) {
        std::istringstream text(ReadFile(folder_ / "game_out.txt"));
        std::vector<double> values;
        bool found = false;
        for (std::string line; std::getline(text, line) && values.size() < count;) {
            if (found) {
                char* end = nullptr;
                const double v = std::strtod(line.c_str(), &end);
                if (line.empty() || *end != '\0') break;
                values.push_back(v);
            }
            found = found || line == heading;
        }
        EXPECT_EQ(values.size(), count) << heading;
        return values;
    }
};

// The game's code checks and loads; the run ends with status 0.
TEST_F(MotionRunner, TheGameLoadsAndEndsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(WriteGame());
    EXPECT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_EQ(log_.find("Bad game data"), std::string::npos) << log_;
}

TEST_F(MotionRunner, TheGameWritesTheGridPathAroundTheWallAndTheStepsToTheGoal) {
    ASSERT_NO_FATAL_FAILURE(WriteGame());
    ASSERT_EQ(Run("-headless -output game_out.txt -debugoutput log.txt -game game.win"), 0) << err_ << log_;

    // The same search in this process gives the points the game must have read back.
    const int32_t grid = MotionGrid_Create(0, 0, 5, 5, 10, 10);
    MotionGrid_AddRectangle(grid, kWallX1, kWallY1, kWallX2, kWallY2);
    CPath expected;
    ASSERT_TRUE(MotionGrid_Path(grid, &expected, kStartX, kStartY, kGoalX, kGoalY, false));
    MotionGrid_FreeAll();
    const std::vector<double> head = After("grid path", 2);
    ASSERT_EQ(head.size(), 2u);
    EXPECT_EQ(head[0], 1) << "found";
    ASSERT_EQ(head[1], expected.GetCount());
    const std::vector<double> points = After("grid path", 2 + 2 * static_cast<size_t>(expected.GetCount()));
    bool underTheWall = false;
    for (int32_t i = 0; i < expected.GetCount() && points.size() > 2 + 2 * static_cast<size_t>(i) + 1; ++i) {
        EXPECT_EQ(points[2 + 2 * i], expected.GetPoint(i).x) << "point " << i;
        EXPECT_EQ(points[3 + 2 * i], expected.GetPoint(i).y) << "point " << i;
        underTheWall = underTheWall || points[3 + 2 * i] > kWallY2;
    }
    EXPECT_TRUE(underTheWall) << "the path goes round the wall's end";

    const std::vector<double> walk = After("potential steps", 3);
    ASSERT_EQ(walk.size(), 3u);
    EXPECT_GT(walk[0], kWalkGoalX / kWalkSpeed) << "more steps than the straight line takes: it went round";
    EXPECT_LT(walk[0], kMostSteps);
    EXPECT_EQ(walk[1], kWalkGoalX);
    EXPECT_EQ(walk[2], kWalkGoalY);
}

}  // namespace
