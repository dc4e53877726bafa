// The network built-ins as scripts call them: their order, argument checks,
// refused indices, sizes cut to the buffer, the configuration and name
// resolution.

#include <sched.h>
#include <sys/wait.h>

#include <cerrno>

#include "Files/Networking/Linux/Net_ErrorsM.h"
#include "NetworkFixture.h"

namespace {

// Names, order and argument counts are checked together, so adding, removing or moving a built-in
// needs the same change here.
TEST_F(NetworkTest, TheSixteenBuiltInsInTheirOrder) {
    ExpectRegisteredInOrder({{"network_create_socket", 1},
                             {"network_create_socket_ext", 2},
                             {"network_create_server", 3},
                             {"network_create_server_raw", 3},
                             {"network_connect", 3},
                             {"network_connect_raw", 3},
                             {"network_send_packet", 3},
                             {"network_send_raw", 3},
                             {"network_send_broadcast", 4},
                             {"network_send_udp", 5},
                             {"network_send_udp_raw", 5},
                             {"network_resolve", 1},
                             {"network_receive_packet", 3},
                             {"network_destroy", 1},
                             {"network_set_timeout", 3},
                             {"network_set_config", 2}});
}

// Calls that must be refused: the result and the error report (or none).
struct RefusedCase {
    // Becomes the last part of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    const char* builtin;
    std::vector<Val> args;
    double result;
    // A part of the expected report. Empty means that no error may be reported at all.
    std::string error;
};

// Adds the row to the network fixture, so each case runs with its own freshly started room.
class NetworkRefusedTest : public NetworkTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(NetworkRefusedTest, RefusedWithItsResultAndReport) {
    const RefusedCase& c = GetParam();
    // Entry 0 a UDP socket, entry 1 a server, entry 2 free; buffer 0 exists.
    ASSERT_EQ(Real("network_create_socket", {1}), 0);
    // The index is asserted because the rows name entries by number; with another layout they
    // would test something other than their names say.
    ASSERT_EQ(Server(), 1);
    BufferOf("12345");
    // Clears what the set-up calls may have reported, so the checks below see only the call under
    // test.
    ClearErrors();
    EXPECT_EQ(Real(c.builtin, c.args), c.result);
    // Searching for an empty text succeeds in any string, so rows without a report need the exact
    // comparison that follows.
    EXPECT_NE(LastError().find(c.error), std::string::npos) << "report: " << LastError();
    if (c.error.empty()) {
        EXPECT_EQ(LastError(), "");
    }
    // The socket and the server from above are still the two entries in use, so the call has
    // neither taken an entry nor freed one.
    EXPECT_EQ(NetSlot_InUseCount(), 2) << "nothing opened";
}

// The numbers lean on the set-up in the test body: entry 2 is free, 1024 is the first index past
// the table, and buffer 7 does not exist. A wrong argument type gives 0 and a wrong argument count
// gives -1, so the result has to be stated for each row.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkRefusedTest,
    ::testing::Values(
        RefusedCase{"CountOfCreate", "network_create_socket", {}, -1, "Illegal argument count"},
        RefusedCase{"KindOfConnectHost", "network_connect", {0, 5, 80}, 0, "Illegal argument type"},
        RefusedCase{"ConnectBelowZero", "network_connect", {-1, "127.0.0.1", 80}, -1, "Illegal socket index"},
        RefusedCase{"ConnectPastTheTable", "network_connect", {1024, "127.0.0.1", 80}, -1, "Illegal socket index"},
        RefusedCase{"ConnectAFreeEntry", "network_connect_raw", {2, "127.0.0.1", 80}, -1, "Illegal socket index"},
        RefusedCase{"ConnectAServer", "network_connect", {1, "127.0.0.1", 80}, -1, "Illegal socket index"},
        RefusedCase{"SendOnAFreeEntry", "network_send_packet", {2, 0, 5}, -1, ""},
        RefusedCase{"SendPastTheTable", "network_send_raw", {5000, 0, 5}, -1, ""},
        RefusedCase{"SendAMissingBuffer", "network_send_packet", {0, 7, 5}, -1, ""},
        RefusedCase{"UdpAMissingBuffer", "network_send_udp", {0, "127.0.0.1", 9, 7, 5}, -1, ""},
        RefusedCase{"UdpANegativeIndex", "network_send_udp_raw", {-3, "127.0.0.1", 9, 0, 5}, -1, ""},
        RefusedCase{"BroadcastAMissingBuffer", "network_send_broadcast", {0, 9, 7, 5}, -1, "Illegal Buffer ID"},
        RefusedCase{"BroadcastAFreeEntry", "network_send_broadcast", {2, 9, 0, 5}, -1, ""},
        RefusedCase{"ReceiveAMissingBuffer", "network_receive_packet", {0, 7, 5}, 0, "Illegal Buffer ID"},
        RefusedCase{"ReceiveAnExistingBuffer", "network_receive_packet", {0, 0, 5}, 0, ""},
        RefusedCase{"DestroyAFreeEntry", "network_destroy", {2}, -1, ""},
        RefusedCase{"DestroyPastTheTable", "network_destroy", {99999}, -1, ""},
        RefusedCase{"TimeoutOfAFreeEntry", "network_set_timeout", {2, 10, 10}, 0, ""},
        RefusedCase{"UnknownConfig", "network_set_config", {7, 1}, -1, "network_set_config : unknown parameter"},
        RefusedCase{"ConfigWithoutNumbers", "network_set_config", {"a", "b"}, 0, "Illegal argument type"},
        RefusedCase{"TooManyClients", "network_create_server", {0, 0, 1015}, -1,
                    "Maximum number of clients for server must be less than 1014 on this platform"},
        RefusedCase{"NoClients", "network_create_server_raw", {0, 0, 0}, -1,
                    "Maximum number of clients for server cannot be less than 1"},
        RefusedCase{"BluetoothServer", "network_create_server", {2, 0, 4}, -1, "Error: Bluetooth not yet implemented"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// The upper edge that goes with the TooManyClients row: 1014 is taken and 1015 is refused.
TEST_F(NetworkTest, AServerOfTheMostClientsIsTaken) {
    EXPECT_EQ(Real("network_create_server", {0, 0, 1014}), 0);
    EXPECT_EQ(g_NetTable[0].server->m_maxClients, 1014);
}

// A size beyond the buffer sends the buffer and no byte past it.
TEST_F(NetworkTest, ASendSizeIsCutToTheBuffer) {
    const int32_t server = Server(10, true);
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    ASSERT_EQ(Real("network_connect_raw", {client, "127.0.0.1", PortOf(server)}), 0);
    // The connection's event has to be in seen_ before anything is sent, because the loop below
    // skips entry 0 to collect only data.
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    const int32_t buffer = BufferOf("hello");
    // The size 1 << 30 is cut to the 5 bytes of "hello", and the packet header of three 4-byte
    // words goes before them: 12 + 5 = 17.
    EXPECT_EQ(Real("network_send_packet", {client, buffer, 1 << 30}), 17);
    // A raw send has no header, so the result is the 5 bytes alone.
    EXPECT_EQ(Real("network_send_raw", {client, buffer, 100000}), 5);
    // A negative size sends nothing and gives 0, not an error result.
    EXPECT_EQ(Real("network_send_raw", {client, buffer, -4}), 0);
    ASSERT_TRUE(PollUntil([&] { return seen_.size() >= 2; }));
    std::string all;
    // TCP keeps no message borders, so the bytes are joined and compared as one text and not event
    // by event.
    for (size_t i = 1; i < seen_.size(); ++i) all += seen_[i].bytes;
    // The framed one arrives as its payload: five bytes each, nothing from beyond the buffer.
    EXPECT_EQ(all, "hellohello");
}

// A broadcast's result when it cannot go out: run in a child process inside a
// network namespace of its own with no interface up, so nothing can leave the
// machine (loopback cannot carry a broadcast). The child's exit status is the
// built-in's result plus 10.
TEST_F(NetworkTest, ABroadcastThatCannotGoOutReturnsTheSendFailure) {
    ASSERT_EQ(Real("network_create_socket", {1}), 0);
    // The namespace change would last for the rest of the process, so a child makes it and the
    // test process keeps its own network for the tests that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Making a namespace can be forbidden to an ordinary user. The status 100 tells the parent
        // so, and lies far from the small numbers that the results give.
        if (unshare(CLONE_NEWNET) != 0) _exit(100);
        const double result = Real("network_send_broadcast", {0, 6510, BufferOf("ping"), 4});
        // An exit status holds only 0 to 255, so adding 10 brings negative results into range: -2
        // leaves as 8 and -1 as 9. _exit ends the child without exit handlers or the rest of the
        // test run.
        _exit(static_cast<int>(result) + 10);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "no network namespace can be made here";
    EXPECT_EQ(WEXITSTATUS(status) - 10, -2) << "the send failed (no route)";
}

TEST_F(NetworkTest, The1025thSocketGetsNoEntry) {
    // Fills the whole table; the comparison with i shows that indices are handed out in rising
    // order from 0.
    for (int i = 0; i < kNetTableSize; ++i) ASSERT_EQ(Real("network_create_socket", {0}), i);
    ClearErrors();
    EXPECT_EQ(Real("network_create_socket", {0}), -1);
    EXPECT_NE(LastError().find("Cannot allocate any more sockets"), std::string::npos);
    ClearErrors();
    EXPECT_EQ(Real("network_create_server", {0, 0, 4}), -1);
    // The server's text has "anymore" where the socket's has "any more", so the two checks cannot
    // share one string.
    EXPECT_NE(LastError().find("Cannot allocate anymore sockets"), std::string::npos);
    // The result is -1 here just as for a free entry, so it does not tell whether anything was
    // freed. The next line does: the new socket gets entry 1023.
    EXPECT_EQ(Real("network_destroy", {1023}), -1);
    EXPECT_EQ(Real("network_create_socket", {1}), 1023);
}

TEST_F(NetworkTest, ConfigurationAndTimeouts) {
    EXPECT_EQ(Real("network_set_config", {0, 2000}), 0);
    EXPECT_EQ(g_NetConfig.connectTimeoutMs, 2000);
    // The switch is on above one half: 0.6 sets it, while 0.5 itself clears it.
    EXPECT_EQ(Real("network_set_config", {1, 0.6}), 0);
    EXPECT_TRUE(g_NetConfig.nonBlockingConnect);
    EXPECT_EQ(Real("network_set_config", {1, 0.5}), 0);
    EXPECT_FALSE(g_NetConfig.nonBlockingConnect);
    const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {1}));
    // For parameters 2 and 3 the value is a socket's index: 2 turns its reliable flag on and 3
    // turns it off.
    EXPECT_EQ(Real("network_set_config", {2, socket}), 0);
    EXPECT_TRUE(g_NetTable[socket].socket->m_reliable);
    EXPECT_EQ(Real("network_set_config", {3, socket}), 0);
    EXPECT_FALSE(g_NetTable[socket].socket->m_reliable);
    EXPECT_EQ(Real("network_set_config", {2, 700}), 0) << "an index without a socket changes nothing";
    // The first number is the receive time-out and the second the send time-out, both in
    // milliseconds.
    EXPECT_EQ(Real("network_set_timeout", {socket, 250, 40}), 0);
    timeval t{};
    socklen_t size = sizeof t;
    // Asks the kernel and not a field of the socket, so the test sees that the time-out reached
    // the handle.
    getsockopt(g_NetTable[socket].socket->m_handle, SOL_SOCKET, SO_RCVTIMEO, &t, &size);
    // A time of 250 ms comes back as 0 s and about 250000 microseconds: 0 * 1000 + 250000 / 1000 =
    // 250.
    EXPECT_NEAR(t.tv_sec * 1000 + t.tv_usec / 1000, 250, 10) << "the kernel rounds to its tick";
    getsockopt(g_NetTable[socket].socket->m_handle, SOL_SOCKET, SO_SNDTIMEO, &t, &size);
    EXPECT_NEAR(t.tv_sec * 1000 + t.tv_usec / 1000, 40, 10);
}

// Time-outs set before a connect hold for the connection it makes.
TEST_F(NetworkTest, TimeoutsSetBeforeAConnectApplyToIt) {
    const int32_t server = Server(10, true);
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    EXPECT_EQ(Real("network_set_timeout", {client, 300, 60}), 0);
    ASSERT_EQ(Real("network_connect_raw", {client, "127.0.0.1", PortOf(server)}), 0);
    timeval t{};
    socklen_t size = sizeof t;
    // Read from the handle in use after the connect, so a handle made or replaced by connecting
    // must have been given the time-out too.
    getsockopt(g_NetTable[client].socket->m_handle, SOL_SOCKET, SO_SNDTIMEO, &t, &size);
    EXPECT_NEAR(t.tv_sec * 1000 + t.tv_usec / 1000, 60, 10);
}

// Names resolve without a lookup where they can: localhost and dotted addresses.
TEST_F(NetworkTest, ResolvingLocalNames) {
    struct Case {
        const char* host;
        const char* text;
    };
    for (const Case& c : {Case{"localhost", "127.0.0.1"}, Case{"127.0.0.1", "127.0.0.1"}, Case{"10.1.2.3", "10.1.2.3"}})
        EXPECT_EQ(TextByName("network_resolve", {c.host}), c.text) << c.host;
    // A number where a name belongs: the result keeps the string kind but its text pointer is
    // null, so code that reads it has to check the pointer first.
    Val r = CallByName("network_resolve", {5});
    EXPECT_EQ(r.v.Kind(), VALUE_STRING);
    EXPECT_EQ(ScriptValue_GetText(&r.v), nullptr) << "a string without text";
}

// The socket layer's error texts: the Windows numbers the log has always shown.
TEST(NetworkErrors, ErrnoValuesMapToTheirTexts) {
    // A null text marks a code that has a number but no text of its own, such as EADDRINUSE with
    // 10048.
    struct Case {
        int error;
        int32_t wsa;
        const char* text;
    };
    for (const Case& c : {Case{EWOULDBLOCK, 10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
                          Case{ECONNREFUSED, 10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
                          Case{EMSGSIZE, 10040, "Error (WSAEDESTADDRREQ): message too long\n"},
                          Case{EPROTONOSUPPORT, 10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
                          Case{ETIMEDOUT, 10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
                          Case{EADDRINUSE, 10048, nullptr}}) {
        // The two functions are used as a chain: the number the first returns is what the second
        // looks its text up by.
        EXPECT_EQ(Net_WsaFromErrno(c.error), c.wsa) << c.error;
        const char* text = Net_WinsockErrorText(c.wsa);
        EXPECT_EQ(text == nullptr ? std::string("<none>") : text, c.text == nullptr ? "<none>" : c.text);
    }
}

}  // namespace
