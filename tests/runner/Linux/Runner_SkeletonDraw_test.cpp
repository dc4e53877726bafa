// A skeleton sprite from a container drawn by the `runner` executable under
// the test's display (Xvfb with Mesa's software renderer in CI): the game's
// draw event draws the fixture skeleton turned by 90 degrees and reads back
// the pixels where its parts must land.

#include "../Files/Graphics_API/DisplayTestEnvironment.h"
#include "BytecodeGame.h"
#include "RunnerExecutable.h"
#include "SkeletonFixture.h"

namespace {

// Pixel readings the draw event prints, one line each: "<label><colour>".
std::string PrintPixel(const std::string& label, int x, int y) {
    return "    push.s \"" + label + "\"\n    push.e " + std::to_string(y) + "\n    conv.i.v\n    push.e " +
           std::to_string(x) + "\n    conv.i.v\n    call.i draw_getpixel argc=2\n    call.i string argc=1\n" +
           "    add.v.s\n    call.i show_debug_message argc=1\n    popz.v\n";
}

// draw_sprite_ext(0, 0, 100, 100, 1, 1, 90, white, 1), arguments pushed last first.
const char* const kDraw = R"(
.entry pfl_Object_objMain_Draw_0
    push.e 1
    conv.i.v
    push.i 16777215
    conv.i.v
    push.e 90
    conv.i.v
    push.e 1
    conv.i.v
    push.e 1
    conv.i.v
    push.e 100
    conv.i.v
    push.e 100
    conv.i.v
    push.e 0
    conv.i.v
    push.e 0
    conv.i.v
    call.i draw_sprite_ext argc=9
    popz.v
)";

class RunnerSkeletonDraw : public RunnerExecutable {};

TEST_F(RunnerSkeletonDraw, ATurnedSkeletonShowsItsRegionsWhereTheyLand) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (the test suite runs under Xvfb)";
    DisplayTest_UseSoftpipe();
    keepDisplay_ = true;
    SkeletonFixture_WriteFiles(folder_, "skeleton");
    const std::string manifest =
        R"({"game": {"name": "skeleton_draw", "header_version": 15, "window": [200, 200]},
            "sprites": [)" + SkeletonFixture_ManifestSprite("sprSkeleton", folder_) + R"(],
            "objects": [{"name": "objMain", "events": [{"type": "draw"}]}],
            "rooms": [{"name": "rmMain", "size": [200, 200], "colour": 0, "show_colour": true,
                       "instances": [{"object": "objMain"}]}]})";
    // Turned 90: the box (red) stays on root at (100, 100); the arm leaves
    // root 10 up and the strip (green) runs 20 to the left from there.
    std::string code = kDraw;
    code += PrintPixel("box centre ", 100, 100);
    code += PrintPixel("strip middle ", 90, 90);
    code += PrintPixel("where the unturned strip would be ", 110, 85);
    code += "    call.i game_end argc=0\n    popz.v\n";
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(manifest, code, &out, &error)) << error;
    Write("game.win", out.container);
    EXPECT_EQ(Run("-output log.txt -game game.win"), 0) << err_ << log_;
    EXPECT_NE(log_.find("box centre 255\n"), std::string::npos) << log_;
    EXPECT_NE(log_.find("strip middle 65280\n"), std::string::npos) << log_;
    EXPECT_NE(log_.find("where the unturned strip would be 0\n"), std::string::npos) << log_;
}

}  // namespace
