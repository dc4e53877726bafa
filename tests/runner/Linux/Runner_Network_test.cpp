// Two `runner` processes on loopback, each with an assembled game: a server
// game that prints the connect event and the client's message and echoes it
// back, and a client game that connects (blocking, with the greeting), sends
// "hello" framed and prints the echo. Both end by game_end and exit 0.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "BytecodeGame.h"
#include "RunnerExecutable.h"

namespace RunnerNetworkTest {

std::string Number(double d) { return "    push.d " + std::to_string(d) + "\n    conv.d.v\n"; }
std::string Text(const std::string& s) { return "    push.s \"" + s + "\"\n    conv.s.v\n"; }
// async_load's value of the key, left on top of the stack.
std::string Answer(const std::string& key) {
    return Text(key) + "    push.v $async_load$\n    call.i ds_map_find_value argc=2\n";
}
// The text of the event's buffer (buffer_read of a string), left on top of the stack.
std::string BufferText() { return Number(11) + Answer("buffer") + "    call.i buffer_read argc=2\n"; }
// Jumps to `label` unless async_load's "type" is `type`.
std::string UnlessType(int type, const std::string& label) {
    return Answer("type") + "    push.d " + std::to_string(type) + "\n    set.d.v kind=3\n    bf " + label + "\n";
}

std::string ServerGame(int port) {
    return ".global server 0\n.builtin async_load\n.entry pfl_Object_objMain_Create_0\n" + Number(4) +
           Number(port) + Number(0) + "    call.i network_create_server argc=3\n    pop.v.v $server$\n" +
           Text("listening") + kShowTop + ".entry pfl_Object_objMain_Other_68\n" + UnlessType(1, "data") +
           Text("connect") + kShowTop + "    exit.i\ndata:\n" + UnlessType(3, "done") + BufferText() + kShowTop +
           Answer("size") + Answer("buffer") + Answer("id") + "    call.i network_send_packet argc=3\n    popz.v\n" +
           "    call.i game_end argc=0\n    popz.v\ndone:\n    exit.i\n";
}

std::string ClientGame(int port) {
    return ".global sock 0\n.global buf 1\n.builtin async_load\n.entry pfl_Object_objMain_Create_0\n" + Number(0) +
           "    call.i network_create_socket argc=1\n    pop.v.v $sock$\n" + Number(port) + Text("127.0.0.1") +
           "    push.v $sock$\n    call.i network_connect argc=3\n" + kShowTop + Number(1) + Number(1) +
           Number(16) + "    call.i buffer_create argc=3\n    pop.v.v $buf$\n" + Text("hello") + Number(11) +
           "    push.v $buf$\n    call.i buffer_write argc=3\n    popz.v\n" +
           "    push.v $buf$\n    call.i buffer_tell argc=1\n    push.v $buf$\n    push.v $sock$\n" +
           "    call.i network_send_packet argc=3\n" + kShowTop + ".entry pfl_Object_objMain_Other_68\n" +
           UnlessType(3, "done") + BufferText() + kShowTop + "    call.i game_end argc=0\n    popz.v\ndone:\n    exit.i\n";
}

const char* const kManifest =
    R"({"game": {"name": "net_test", "header_version": 15}, )"
    R"("objects": [{"name": "objMain", "events": [{"type": "create"}, {"type": "other", "number": 68}]}], )"
    R"("rooms": [{"name": "rmMain", "instances": [{"object": "objMain"}]}]})";

// A loopback port that was free a moment ago.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    close(fd);
    return ntohs(at.sin_port);
}

class RunnerNetwork : public RunnerExecutable {};

TEST_F(RunnerNetwork, AServerAndAClientGameTalkOverLoopback) {
    const int port = FreePort();
    for (const auto& [name, code] : {std::pair{"server.win", ServerGame(port)}, std::pair{"client.win", ClientGame(port)}}) {
        WriterOutput game;
        std::string error;
        ASSERT_TRUE(BuildBytecodeGame(kManifest, code, &game, &error)) << error;
        Write(name, game.container);
    }
    int serverStatus = -1;
    std::thread server([&] {
        const std::string command = "cd '" + folder_.string() +
                                    "' && timeout -k 5 60 env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR=tmp XDG_DATA_HOME=data "
                                    "./runner -headless -output server_out.txt -game server.win >server_std.txt 2>&1";
        const int status = std::system(command.c_str());
        serverStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    bool listening = false;
    for (int i = 0; i < 600 && !listening; ++i) {  // a bound on the wait, never a timing check
        listening = ReadFile(folder_ / "server_out.txt").find("listening") != std::string::npos;
        if (!listening) usleep(50'000);
    }
    int clientStatus = -1;
    if (listening) clientStatus = Run("-headless -output client_out.txt -game client.win");
    server.join();
    ASSERT_TRUE(listening) << ReadFile(folder_ / "server_std.txt");
    EXPECT_EQ(clientStatus, 0) << err_;
    EXPECT_EQ(serverStatus, 0) << ReadFile(folder_ / "server_std.txt");
    EXPECT_EQ(ReadFile(folder_ / "server_out.txt"), "listening\nconnect\nhello\n");
    // The connect's result, the bytes sent (the text, its terminator and the header), the echo.
    EXPECT_EQ(ReadFile(folder_ / "client_out.txt"), "0\n18\nhello\n");
}

}  // namespace RunnerNetworkTest
