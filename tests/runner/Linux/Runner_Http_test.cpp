// The `runner` executable with an assembled game that asks the loopback
// server for a page: http_get of an ftp URL gives -1 and starts nothing, the
// http one is answered by one final HTTP event whose map holds status 0,
// http_status 200, the served text and the id the call returned; the event
// ends the game, so the run exits 0. A headless run ends right after its
// first room is made, before any step: its transfer is never delivered, and
// the runner's shutdown must stop it (or drop its record) and exit 0 with no
// leak all the same.

#include <cstdlib>

#include "../Files/Graphics_API/DisplayTestEnvironment.h"
#include "BytecodeGame.h"
#include "LoopbackServer.h"
#include "RunnerExecutable.h"

namespace {

// Arguments are whole values: a pushed text is converted before a call.
// The value on top of the stack printed as one line.
const char* const kShowTop = "    call.i show_debug_message argc=1\n    popz.v\n";

// async_load's value of the key, left on top of the stack.
std::string AnswerValue(const std::string& key) {
    return "    push.s \"" + key + "\"\n    conv.s.v\n    push.v $async_load$\n    call.i ds_map_find_value argc=2\n";
}

// What the game prints, one show_debug_message a line: the two ids the calls
// returned, then, from the final answer, its id, status, http_status and result.
// Progress answers (status 1) are passed over.
std::string HttpGame(const std::string& url) {
    return R"(
.global refused 0
.global asked 1
.global answer 2
.builtin async_load
.entry pfl_Object_objMain_Create_0
    push.s "ftp://127.0.0.1/page"
    conv.s.v
    call.i http_get argc=1
    pop.v.v $refused$
    push.s ")" + url + R"("
    conv.s.v
    call.i http_get argc=1
    pop.v.v $asked$
    push.v $refused$
)" + kShowTop + "    push.v $asked$\n" + kShowTop +
           ".entry pfl_Object_objMain_Other_62\n" + AnswerValue("status") + R"(    pop.v.v $answer$
    push.v $answer$
    push.d 1
    set.d.v kind=3
    bt progress
)" + AnswerValue("id") + kShowTop + "    push.v $answer$\n" + kShowTop + AnswerValue("http_status") + kShowTop +
           AnswerValue("result") + kShowTop + R"(    call.i game_end argc=0
    popz.v
progress:
    exit.i
)";
}

const char* const kHttpManifest =
    R"({"game": {"name": "http_test", "header_version": 15}, )"
    R"("objects": [{"name": "objMain", "events": [{"type": "create"}, {"type": "other", "number": 62}]}], )"
    R"("rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})";

class RunnerHttp : public RunnerExecutable {
protected:
    void SetUp() override {
        RunnerExecutable::SetUp();
        server_.On("/page", HttpReply(200, "served text"));
        ASSERT_TRUE(server_.Start());
        WriterOutput game;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(kHttpManifest, HttpGame(server_.Url("/page")), &game, &error)) << error;
        Write("game.win", game.container);
    }
    // True when this runner cannot run the game's code (it has no interpreter yet).
    bool NoInterpreter() const {
        const std::string printed = ReadFile(folder_ / "game_out.txt");
        for (const std::string* text : {&log_, &err_, &printed})
            if (text->find("No bytecode interpreter") != std::string::npos) return true;
        return false;
    }

    LoopbackServer server_;
};

TEST_F(RunnerHttp, AHeadlessRunRefusesTheFtpUrlAndEndsBeforeTheAnswerWithoutLeaks) {
    const int status = Run("-headless -output game_out.txt -debugoutput log.txt -game game.win");
    if (NoInterpreter()) GTEST_SKIP() << "this runner has no bytecode interpreter yet";
    EXPECT_EQ(status, 0) << err_ << log_;
    const std::string printed = ReadFile(folder_ / "game_out.txt");
    EXPECT_EQ(printed.rfind("-1\n", 0), 0u) << printed;
    EXPECT_EQ(printed.find("served text"), std::string::npos) << "no step ran, so no answer came\n" << printed;
}

TEST_F(RunnerHttp, AGameOnADisplayGetsItsPageAndEndsOnTheAnswer) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no display (the test run provides a virtual one)";
    // Without an interpreter the game would never end on a display: ask a headless run first.
    Run("-headless -output game_out.txt -debugoutput log.txt -game game.win");
    if (NoInterpreter()) GTEST_SKIP() << "this runner has no bytecode interpreter yet";
    fs::remove(folder_ / "game_out.txt");
    DisplayTest_UseSoftpipe();
    const int status = Run("-output game_out.txt -debugoutput log.txt -game game.win", true);
    EXPECT_EQ(status, 0) << err_ << log_;
    // The refused call returns -1 and takes no id: the next call gets the id
    // the answer carries.
    const std::string printed = ReadFile(folder_ / "game_out.txt");
    ASSERT_EQ(printed.rfind("-1\n", 0), 0u) << printed;
    const std::string id = printed.substr(3, printed.find('\n', 3) - 3);
    EXPECT_EQ(printed, "-1\n" + id + "\n" + id + "\n0\n200\nserved text\n");
    const std::vector<HttpSeenRequest> seen = server_.Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().target, "/page");
    EXPECT_EQ(seen.back().Header("User-Agent"), "Playforge HTTP");
}

}  // namespace
