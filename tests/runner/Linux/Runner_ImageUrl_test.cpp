// The `runner` executable with an assembled game that adds sprites and a
// background from the loopback server: each add answers an index at once,
// each download arrives as one image-loaded event (60) whose map holds the
// index, status 0 and http_status 200; the PNG sprite and background are
// then 64 wide, the sprite whose data is no image stays without frames and
// the log says so. The third answer ends the game, so the run exits 0.

#include <algorithm>
#include <sstream>

#include "BytecodeGame.h"
#include "ImageFixtures.h"
#include "LoopbackServer.h"
#include "RunnerExecutable.h"

namespace {

// async_load's value of the key as text, left on top of the stack.
std::string AnswerText(const std::string& key) {
    return "    push.s \"" + key + "\"\n    conv.s.v\n    push.v $async_load$\n    call.i ds_map_find_value argc=2\n" +
           "    call.i string argc=1\n";
}

// A call of `builtin` with the URL and the numbers, kept in `global`.
std::string Add(const std::string& builtin, const std::string& url, int numbers, const std::string& global) {
    std::string code;
    for (int i = 0; i < numbers; ++i) code += "    push.d 0\n    conv.d.v\n";
    return code + "    push.s \"" + url + "\"\n    conv.s.v\n    call.i " + builtin + " argc=" +
           std::to_string(numbers + 1) + "\n    pop.v.v $" + global + "$\n    push.v $" + global + "$\n" + kShowTop;
}

// Prints the three indices, then one line "answer <id> <status> <http_status>"
// per answer; after the third, the widths of the sprite and the background
// and the frame count of the sprite whose data is no image, and ends.
std::string ImageGame(const std::string& png, const std::string& junk) {
    return R"(
.global sprite 0
.global background 1
.global junk 2
.global answers 3
.builtin async_load
.entry pfl_Object_objMain_Create_0
    push.d 0
    conv.d.v
    pop.v.v $answers$
)" + Add("sprite_add", png, 5, "sprite") +
           Add("background_add", png + "?background", 2, "background") + Add("sprite_add", junk, 5, "junk") +
           ".entry pfl_Object_objMain_Other_60\n    push.s \"answer \"\n" + AnswerText("id") +
           "    add.v.s\n    push.s \" \"\n    add.s.v\n" + AnswerText("status") +
           "    add.v.v\n    push.s \" \"\n    add.s.v\n" + AnswerText("http_status") + "    add.v.v\n" + kShowTop +
           R"(    push.v $answers$
    push.d 1
    add.d.v
    pop.v.v $answers$
    push.v $answers$
    push.d 3
    set.d.v kind=3
    bf wait
    push.v $sprite$
    call.i sprite_get_width argc=1
)" + kShowTop + "    push.v $background$\n    call.i background_get_width argc=1\n" + kShowTop +
           "    push.v $junk$\n    call.i sprite_get_number argc=1\n" + kShowTop +
           "    call.i game_end argc=0\n    popz.v\nwait:\n    exit.i\n";
}

const char* const kImageManifest =
    R"({"game": {"name": "image_url_test", "header_version": 15}, )"
    R"("objects": [{"name": "objMain", "events": [{"type": "create"}, {"type": "other", "number": 60}]}], )"
    R"("rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})";

class RunnerImageUrl : public RunnerExecutable {
protected:
    void SetUp() override {
        RunnerExecutable::SetUp();
        std::vector<uint32_t> pixels(64 * 32, 0xFF3366CCu);
        const std::vector<uint8_t> png = WritePngArgb(pixels, 64, 32);
        server_.On("/pic.png", HttpReply(200, std::string(png.begin(), png.end())));
        server_.On("/junk", HttpReply(200, "this is no picture"));
        ASSERT_TRUE(server_.Start());
        WriterOutput game;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(kImageManifest, ImageGame(server_.Url("/pic.png"), server_.Url("/junk")), &game,
                                      &error))
            << error;
        Write("game.win", game.container);
    }
    LoopbackServer server_;
};

TEST_F(RunnerImageUrl, DownloadedSpritesAndBackgroundsArriveAsImageLoadedEvents) {
    const int status = Run("-headless -output game_out.txt -debugoutput log.txt -game game.win");
    EXPECT_EQ(status, 0) << err_ << log_;
    std::istringstream printed(ReadFile(folder_ / "game_out.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u) << printed.str();
    const std::string sprite = lines[0], background = lines[1], junk = lines[2];
    std::vector<std::string> answers(lines.begin() + 3, lines.begin() + 6);
    std::sort(answers.begin(), answers.end());
    std::vector<std::string> expected = {"answer " + sprite + " 0 200", "answer " + background + " 0 200",
                                         "answer " + junk + " 0 200"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(lines[6], "64") << "the sprite's width";
    EXPECT_EQ(lines[7], "64") << "the background's width";
    EXPECT_EQ(lines[8], "0") << "the sprite whose data is no image has no frames";
    EXPECT_NE(log_.find("Failed to decode data in Sprite_Add " + server_.Url("/junk")), std::string::npos) << log_;
}

}  // namespace
