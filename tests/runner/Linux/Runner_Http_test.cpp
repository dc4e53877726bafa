// The `runner` executable with an assembled game that asks the loopback
// server for a page: http_get of an ftp URL gives -1 and starts nothing, the
// http one is answered by one final HTTP event whose map holds status 0,
// http_status 200, the served text and the id the call returned; the event
// ends the game, so the run exits 0.

#include "BytecodeGame.h"
#include "LoopbackServer.h"
#include "RunnerExecutable.h"

namespace {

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
    call.i http_get argc=1
    pop.v.v $refused$
    push.s ")" + url + R"("
    call.i http_get argc=1
    pop.v.v $asked$
    push.v $refused$
    call.i show_debug_message argc=1
    popz.v
    push.v $asked$
    call.i show_debug_message argc=1
    popz.v
.entry pfl_Object_objMain_Other_62
    push.s "status"
    push.v $async_load$
    call.i ds_map_find_value argc=2
    pop.v.v $answer$
    push.v $answer$
    push.d 1
    set.d.v kind=3
    bt progress
    push.s "id"
    push.v $async_load$
    call.i ds_map_find_value argc=2
    call.i show_debug_message argc=1
    popz.v
    push.v $answer$
    call.i show_debug_message argc=1
    popz.v
    push.s "http_status"
    push.v $async_load$
    call.i ds_map_find_value argc=2
    call.i show_debug_message argc=1
    popz.v
    push.s "result"
    push.v $async_load$
    call.i ds_map_find_value argc=2
    call.i show_debug_message argc=1
    popz.v
    call.i game_end argc=0
    popz.v
progress:
    exit.i
)";
}

const char* const kHttpManifest =
    R"({"game": {"name": "http_test", "header_version": 15}, )"
    R"("objects": [{"name": "objMain", "events": [{"type": "create"}, {"type": "other", "number": 62}]}], )"
    R"("rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})";

TEST_F(RunnerExecutable, AGameGetsItsPageFromTheLoopbackServerAndEnds) {
    LoopbackServer server;
    server.On("/page", HttpReply(200, "served text"));
    ASSERT_TRUE(server.Start());
    WriterOutput game;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(kHttpManifest, HttpGame(server.Url("/page")), &game, &error)) << error;
    Write("game.win", game.container);

    const int status = Run("-headless -output game_out.txt -debugoutput log.txt -game game.win");
    const std::string printed = ReadFile(folder_ / "game_out.txt");
    if (log_.find("No bytecode interpreter") != std::string::npos ||
        printed.find("No bytecode interpreter") != std::string::npos || err_.find("No bytecode interpreter") != std::string::npos)
        GTEST_SKIP() << "this runner has no bytecode interpreter yet";
    EXPECT_EQ(status, 0) << err_ << log_;
    // The refused call returns -1 and takes no id: the next call gets the id
    // the answer carries.
    const size_t first = printed.find("-1\n");
    ASSERT_NE(first, std::string::npos) << printed;
    const size_t idEnd = printed.find('\n', first + 3);
    ASSERT_NE(idEnd, std::string::npos) << printed;
    const std::string id = printed.substr(first + 3, idEnd - first - 3);
    EXPECT_NE(printed.find("-1\n" + id + "\n" + id + "\n0\n200\nserved text\n"), std::string::npos) << printed;
    const std::vector<HttpSeenRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u) << "the ftp URL started nothing";
    EXPECT_EQ(seen[0].target, "/page");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Playforge HTTP");
}

}  // namespace
