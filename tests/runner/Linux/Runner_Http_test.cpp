// The `runner` executable with an assembled game that asks the loopback
// server for a page: http_get of an ftp URL gives -1 and starts nothing, the
// http one is answered by one final HTTP event whose map holds status 0,
// http_status 200, the served text and the id the call returned; the event
// ends the game, so the run exits 0, with no leak.

#include "BytecodeGame.h"
#include "LoopbackServer.h"
#include "RunnerExecutable.h"

namespace {

// Arguments are whole values: a pushed text is converted before a call.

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
    LoopbackServer server_;
};

// The first room has no creation code, so the headless run goes on stepping
// until the answer's event ends the game.
TEST_F(RunnerHttp, AHeadlessGameGetsItsPageAndEndsOnTheAnswer) {
    const int status = Run("-headless -output game_out.txt -debugoutput log.txt -game game.win");
    EXPECT_EQ(status, 0) << err_ << log_;
    // The refused ftp call returns -1 and takes no id: the next call gets the
    // id the answer carries.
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
