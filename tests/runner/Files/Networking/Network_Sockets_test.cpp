// Sockets, servers, framing and the greeting over loopback: what travels on
// the wire, what scripts are told (the Networking event), and what hostile
// peers cannot do (oversized length words, short datagrams, floods of
// connections, sockets destroyed from their own events).

#include "Files/Networking/Network_Debugger.h"
#include "NetworkFixture.h"
#include "LoopbackServer.h"

#include <atomic>
#include <thread>

namespace {

// A framed "hello" leaves as 17 bytes: header then payload, and the call says 17.
TEST_F(NetworkTest, ASentPacketIsTheHeaderAndThePayload) {
    std::string answer, packet;  // written by the peer's thread, read after Stop() joined it
    std::atomic<bool> received{false};
    LoopbackServer peer;
    peer.OnConnection([&](LoopbackServer&, LoopbackConnection& c) {
        c.Send(GreetingBytes());
        char in[64];
        size_t got = 0;
        while (got < 16) {
            const size_t r = c.Read(in + got, 16 - got);
            if (r == 0) return;
            got += r;
        }
        answer.assign(in, 16);
        c.Send(Confirmation());
        got = 0;
        while (got < 17) {
            const size_t r = c.Read(in + got, 17 - got);
            if (r == 0) break;
            got += r;
        }
        packet.assign(in, got);
        received = true;
    });
    ASSERT_TRUE(peer.Start());
    const int32_t socket = static_cast<int32_t>(Real("network_create_socket", {0}));
    ASSERT_EQ(socket, 0);
    EXPECT_EQ(Real("network_connect", {socket, "127.0.0.1", peer.Port()}), 0);
    EXPECT_TRUE(trace_.Has("Socket Connected."));
    EXPECT_EQ(Real("network_send_packet", {socket, BufferOf("hello"), 5}), 17);
    EXPECT_TRUE(LoopbackServer::WaitFor([&] { return received.load(); }));
    peer.Stop();
    EXPECT_EQ(Hex(answer), Hex(Answer()));
    EXPECT_EQ(Hex(packet), "de c0 ad de 0c 00 00 00 05 00 00 00 68 65 6c 6c 6f");
}

// The server greets with the 18-byte text, confirms a right answer and then
// tells scripts of the client; a wrong answer is refused and closed.
TEST_F(NetworkTest, TheServerGreetsConfirmsAndAnnouncesTheClient) {
    const int32_t server = Server();
    ASSERT_GE(server, 0);
    TestPeer peer;
    EXPECT_EQ(Hex(FirstBytes(peer, server, 18)), Hex(GreetingBytes()));
    EXPECT_TRUE(seen_.empty()) << "no event before the answer";
    ASSERT_TRUE(peer.Send(Answer()));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(Hex(peer.Read(12)), Hex(Confirmation()));
    const NetSeen& e = seen_[0];
    EXPECT_EQ(e.type, "1");
    EXPECT_EQ(e.id, std::to_string(server));
    EXPECT_EQ(e.socket, "1");  // the next free entry
    EXPECT_EQ(e.port, std::to_string(PortOf(server)));
    EXPECT_EQ(e.ip, "127.0.0.1");
    EXPECT_TRUE(trace_.Has("Client(1) Connected: 127.0.0.1"));

    TestPeer liar;
    ASSERT_EQ(FirstBytes(liar, server, 18).size(), 18u);
    ASSERT_TRUE(liar.Send(Words({1, 2, 16, 0})));
    ASSERT_TRUE(PollUntil([&] { return trace_.Has("ERROR: login failed"); }));
    EXPECT_TRUE(liar.SeesEnd());
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(g_NetTable[server].server->m_clientCount, 1);
}

// Bytes that come in the same read as the answer belong to it and go with it.
TEST_F(NetworkTest, BytesBehindTheAnswerAreDroppedWithIt) {
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_EQ(FirstBytes(peer, server, 18).size(), 18u);
    ASSERT_TRUE(peer.Send(Answer() + Framed("extra")));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(Hex(peer.Read(12)), Hex(Confirmation()));
    ASSERT_TRUE(peer.Send(Framed("after")));
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    EXPECT_EQ(Types(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(seen_[1].bytes, "after");
}

// With -networkdebug a framed send and a delivered message are dumped to the trace.
TEST_F(NetworkTest, TheNetworkDebugDumpShowsWhatTravels) {
    const int32_t server = Server(10, true);
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    ASSERT_EQ(Real("network_connect_raw", {client, "127.0.0.1", PortOf(server)}), 0);
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    g_NetworkDebug = true;
    Real("network_send_packet", {client, BufferOf(std::string("hello\x01", 6)), 6});
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    g_NetworkDebug = false;
    const std::string line = "00000000 ::  68 65 6c 6c 6f 01\t h e l l o .";
    const int written = trace_.Find("WRI : " + line);
    EXPECT_GE(written, 0) << trace_.text;
    EXPECT_GE(trace_.Find("RCV : 00000000 ::  de c0 ad de 0c 00 00 00 06 00 00 00 68 65 6c 6c\t . . . . . . . . . . . . h e l l"),
              written)
        << trace_.text;
    EXPECT_GE(trace_.Find("00000010 ::  6f 01\t o ."), written);
}

TEST_F(NetworkTest, AServerOfTwoRefusesTheThirdWithBye) {
    const int32_t server = Server(2);
    TestPeer a, b, c;
    ASSERT_TRUE(Greet(a, server));
    ASSERT_TRUE(Greet(b, server));
    EXPECT_EQ(FirstBytes(c, server, 64), "PF:BYE");
    EXPECT_TRUE(trace_.Has("Client Refused: 127.0.0.1"));
    EXPECT_EQ(g_NetTable[server].server->m_clientCount, 2);
    EXPECT_EQ(NetSlot_InUseCount(), 3);
}

// How a stream is cut into messages: each case sends its segments one poll
// apart and lists the message sizes scripts are given after each segment.
struct StreamCase {
    const char* name;
    bool raw;
    std::vector<std::string> segments;
    std::vector<std::vector<int>> sizesAfter;
    std::string delivered;  // every event's bytes one after the other
};

class NetworkStreamTest : public NetworkTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(NetworkStreamTest, MessagesComeWholeAndOneEventEach) {
    const StreamCase& c = GetParam();
    const int32_t server = Server(10, c.raw);
    TestPeer peer;
    if (c.raw) ASSERT_TRUE(peer.Connect(PortOf(server)));
    else ASSERT_TRUE(Greet(peer, server));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); })) << "the connect event";
    seen_.clear();
    for (size_t i = 0; i < c.segments.size(); ++i) {
        ASSERT_TRUE(peer.Send(c.segments[i]));
        const size_t wanted = c.sizesAfter[i].size();
        if (wanted > 0) ASSERT_TRUE(PollUntil([&] { return seen_.size() >= wanted; })) << "segment " << i;
        else PollRounds(20);
        std::vector<int> sizes;
        for (const NetSeen& s : seen_) sizes.push_back(std::stoi(s.size));
        EXPECT_EQ(sizes, c.sizesAfter[i]) << "after segment " << i;
    }
    std::string delivered;
    for (const NetSeen& s : seen_) delivered += s.bytes;
    EXPECT_EQ(delivered, c.delivered);
    for (const NetSeen& s : seen_) {
        EXPECT_EQ(s.type, "3");
        EXPECT_EQ(s.id, "1") << "the accepted client's own index";
        EXPECT_EQ(std::to_string(s.bytes.size()), s.size);
    }
}

std::string Payload(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkStreamTest,
    ::testing::Values(
        StreamCase{"HundredBytesInThreeSegments", false,
                   {Framed(Payload(100)).substr(0, 32), Framed(Payload(100)).substr(32, 40),
                    Framed(Payload(100)).substr(72)},
                   {{}, {}, {100}},
                   Payload(100)},
        StreamCase{"TwoMessagesInOneSegment", false, {Framed("hello") + Framed("goodbye")}, {{5, 7}}, "hellogoodbye"},
        StreamCase{"RawBytesAsTheyCome", true, {"12345"}, {{5}}, "12345"},
        StreamCase{"AnEmptyFramedMessage", false, {Framed("")}, {{0}}, ""}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// The payload of a data event is the payload alone, and its buffer is gone after the event.
TEST_F(NetworkTest, TheDataBufferHoldsThePayloadAndIsGoneAfterTheEvent) {
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    seen_.clear();
    ASSERT_TRUE(peer.Send(Framed("payload") + Framed("second")));
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    EXPECT_EQ(seen_[0].bytes, "payload");
    EXPECT_EQ(seen_[1].bytes, "second");
    EXPECT_EQ(seen_[0].map, seen_[1].map) << "one map reused";
    EXPECT_EQ(Buffer_Get(seen_[0].buffer), nullptr);
    EXPECT_EQ(Buffer_Get(seen_[1].buffer), nullptr);
    EXPECT_EQ(g_RunState.asyncLoad, -1);
}

// A message in the debugger link's format on a script's connection is data:
// only connections of a debugger server reach the link.
TEST_F(NetworkTest, TheDebuggerFormatOnAScriptsConnectionIsData) {
    static int toLink;
    toLink = 0;
    g_NetDebuggerHooks.packet = [](vxSocket*, IBuffer*, const uint8_t*, int32_t) { ++toLink; };
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    seen_.clear();
    const std::string pause = Words({kNetDebuggerMagic, kNetDebuggerHeaderWord, 16, 3});
    ASSERT_TRUE(peer.Send(pause));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(Hex(seen_[0].bytes), Hex(pause));
    EXPECT_EQ(toLink, 0);
    g_NetDebuggerHooks = NetDebuggerHooks{};
}

TEST_F(NetworkTest, ALargeMessageSizesTheBufferToItsWholeLength) {
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    seen_.clear();
    ASSERT_TRUE(peer.Send(Framed(Payload(100000))));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(seen_[0].bytes, Payload(100000));
    EXPECT_EQ(g_NetTable[1].socket->m_receiveSize, 100012);
}

// A peer's length word never sizes a buffer beyond the limit: the connection is closed.
TEST_F(NetworkTest, AnOversizedLengthWordClosesTheConnection) {
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    seen_.clear();
    ASSERT_TRUE(peer.Send(Words({kNetPacketMagic, 12, 0xFFFFFFF0u}) + "xyz"));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(Types(), std::vector<std::string>{"2"}) << "the client is gone, nothing was delivered";
    EXPECT_TRUE(peer.SeesEnd());
    EXPECT_EQ(trace_.Starting("Error: message of 4294967292 bytes").size(), 1u) << trace_.text;
    EXPECT_EQ(g_NetTable[server].server->m_clientCount, 0);
}

// A burst of messages is handed on at most 1024 a step: a fast peer cannot hold the step.
TEST_F(NetworkTest, ABurstOfMessagesIsSpreadOverSteps) {
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    seen_.clear();
    std::string burst;
    for (int i = 0; i < 2000; ++i) burst += Framed("m");
    ASSERT_TRUE(peer.Send(burst));
    vxSocket* accepted = g_NetTable[1].socket;
    for (int i = 0; i < 5000 && accepted->Available() < static_cast<int32_t>(burst.size()); ++i) usleep(1000);
    ASSERT_EQ(accepted->Available(), static_cast<int32_t>(burst.size()));
    Network_Poll();
    EXPECT_EQ(seen_.size(), 1024u);
    Network_Poll();
    EXPECT_EQ(seen_.size(), 2000u);
}

// A header alone does not size a buffer for all it claims; the message still
// arrives whole when its bytes follow.
TEST_F(NetworkTest, ABareHeaderDoesNotClaimItsWholeLength) {
    const int32_t server = Server();
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    seen_.clear();
    const std::string message = Framed(Payload(3 * 1024 * 1024));
    ASSERT_TRUE(peer.Send(message.substr(0, 12)));
    PollRounds(10);
    vxSocket* accepted = g_NetTable[1].socket;
    EXPECT_LE(accepted->m_receiveSize, 1024 * 1024);
    std::thread rest([&] { peer.Send(message.substr(12)); });
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    rest.join();
    EXPECT_EQ(seen_[0].bytes.size(), 3u * 1024 * 1024);
    EXPECT_EQ(seen_[0].bytes, message.substr(12));
    EXPECT_EQ(accepted->m_receiveSize, 3 * 1024 * 1024 + 12);
}

// A datagram whose header claims more than came is dropped, not read past its end.
TEST_F(NetworkTest, AShortDatagramClaimingMoreIsDropped) {
    const int32_t server = static_cast<int32_t>(Real("network_create_server", {1, 0, 4}));
    ASSERT_GE(server, 0);
    TestPeer peer(SOCK_DGRAM);
    peer.Bind();
    ASSERT_TRUE(peer.SendTo(PortOf(server), Words({kNetPacketMagic, 12, 100}) + "short"));
    ASSERT_TRUE(peer.SendTo(PortOf(server), Framed("fine")));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].bytes, "fine");
    EXPECT_EQ(seen_[0].id, std::to_string(server));
    EXPECT_EQ(trace_.Starting("Error: message from 127.0.0.1:").size(), 1u) << trace_.text;
}

// Only clients that finished the greeting report their leaving.
TEST_F(NetworkTest, ADisconnectIsReportedOnlyAfterTheGreeting) {
    const int32_t server = Server();
    TestPeer early;
    ASSERT_EQ(FirstBytes(early, server, 18).size(), 18u);
    early.Close();
    ASSERT_TRUE(PollUntil([&] { return trace_.Has("Client(1) Disconnected: 127.0.0.1"); }));
    EXPECT_TRUE(seen_.empty());

    TestPeer late;
    ASSERT_TRUE(Greet(late, server));
    late.Close();
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    EXPECT_EQ(Types(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(seen_[1].id, std::to_string(server));
    EXPECT_EQ(seen_[1].socket, "1");
    EXPECT_EQ(NetSlot_InUseCount(), 1) << "the client's entry is free again";
}

// 2,000 connections to a server of 20: twenty kept, the rest refused and
// closed; the table and the server stay bounded.
TEST_F(NetworkTest, AFloodOfConnectionsStaysBounded) {
    const int32_t server = Server(20);
    std::vector<std::unique_ptr<TestPeer>> kept;
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        auto peer = std::make_unique<TestPeer>();
        const std::string first = FirstBytes(*peer, server, 6);
        ASSERT_EQ(first.size(), 6u) << i;
        if (first == "PF:BYE") ++refused;
        else kept.push_back(std::move(peer));
    }
    EXPECT_EQ(kept.size(), 20u);
    EXPECT_EQ(refused, 1980);
    EXPECT_EQ(g_NetTable[server].server->m_clientCount, 20);
    EXPECT_EQ(NetSlot_InUseCount(), 21);
}

// A script that destroys the socket from the event its own read delivered
// (data, connect) leaves nothing dangling.
TEST_F(NetworkTest, ASocketDestroyedFromItsOwnEventIsSafe) {
    const int32_t server = Server();
    onEvent_ = [](const NetSeen& e) { Real("network_destroy", {std::stoi(e.type == "1" ? e.socket : e.id)}); };
    TestPeer peer;
    ASSERT_EQ(FirstBytes(peer, server, 18).size(), 18u);
    ASSERT_TRUE(peer.Send(Answer() + Framed("more")));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    PollRounds(5);
    EXPECT_EQ(Types(), std::vector<std::string>{"1"});
    EXPECT_EQ(NetSlot_InUseCount(), 1);
    EXPECT_EQ(g_NetTable[server].server->m_clientCount, 0);

    // From the first of two messages that came together: the second is not delivered.
    onEvent_ = nullptr;
    TestPeer talker;
    ASSERT_TRUE(Greet(talker, server));
    seen_.clear();
    onEvent_ = [](const NetSeen& e) { Real("network_destroy", {std::stoi(e.id)}); };
    ASSERT_TRUE(talker.Send(Framed("first") + Framed("second")));
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    PollRounds(5);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].bytes, "first");
    EXPECT_EQ(NetSlot_InUseCount(), 1);

    // The server itself, from the connect event of its next client.
    onEvent_ = [server](const NetSeen&) { Real("network_destroy", {server}); };
    TestPeer second;
    ASSERT_TRUE(Greet(second, server));
    EXPECT_EQ(NetSlot_Get(server), nullptr);
    EXPECT_NE(NetSlot_Get(1), nullptr) << "its client stays, an ordinary socket now";
    EXPECT_FALSE(g_NetTable[1].ownedByServer);
}

// A script that destroyed the event map gets a fresh one with the next event.
TEST_F(NetworkTest, ADestroyedEventMapIsMadeAgain) {
    const int32_t server = Server(10, true);
    TestPeer first;
    ASSERT_TRUE(first.Connect(PortOf(server)));
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 1; }));
    DsTable_Destroy(&g_DsMaps, NetEvent_MapIndex());
    TestPeer second;
    ASSERT_TRUE(second.Connect(PortOf(server)));
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    EXPECT_EQ(seen_[1].type, "1");
    EXPECT_NE(DsMap_Get(NetEvent_MapIndex()), nullptr);
}

// A server closed with a connection lingering on its port can listen there again at once.
TEST_F(NetworkTest, AServerListensAgainOnItsPortAtOnce) {
    const int32_t server = Server();
    const int port = PortOf(server);
    TestPeer peer;
    ASSERT_TRUE(Greet(peer, server));
    const int32_t accepted = std::stoi(seen_[0].socket);
    Real("network_destroy", {accepted});  // this side closes first: its end waits on the port
    Real("network_destroy", {server});
    ASSERT_TRUE(peer.SeesEnd());
    EXPECT_EQ(Real("network_create_server", {0, port, 4}), server);
    EXPECT_EQ(PortOf(server), port);
}

// --- the client side ---------------------------------------------------------------------------

// A client and a server of the same program: the blocking greeting lets the
// server answer while it waits; data goes both ways.
TEST_F(NetworkTest, AClientOfTheSameProgramConnectsAndTalks) {
    const int32_t server = Server();
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    EXPECT_EQ(Real("network_connect", {client, "localhost", PortOf(server)}), 0);
    ASSERT_EQ(Types(), std::vector<std::string>{"1"});
    const int32_t accepted = std::stoi(seen_[0].socket);
    EXPECT_EQ(Real("network_send_packet", {client, BufferOf("ping"), 4}), 16);
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    EXPECT_EQ(seen_[1].id, std::to_string(accepted));
    EXPECT_EQ(seen_[1].bytes, "ping");
    EXPECT_EQ(Real("network_send_packet", {accepted, BufferOf("pong"), 4}), 16);
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 3; }));
    EXPECT_EQ(seen_[2].id, std::to_string(client));
    EXPECT_EQ(seen_[2].bytes, "pong");
    EXPECT_EQ(seen_[2].ip, "127.0.0.1");
    EXPECT_EQ(seen_[2].port, std::to_string(PortOf(server)));

    // The server closing on the client tells the client's script nothing.
    Real("network_destroy", {accepted});
    PollRounds(20);
    EXPECT_EQ(seen_.size(), 3u);
}

TEST_F(NetworkTest, ANonBlockingFramedConnectReportsAfterTheConfirmation) {
    const int32_t server = Server();
    EXPECT_EQ(Real("network_set_config", {1, 1}), 0);
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    EXPECT_EQ(Real("network_connect", {client, "127.0.0.1", PortOf(server)}), 0);
    EXPECT_TRUE(seen_.empty()) << "nothing before the poll";
    ASSERT_TRUE(PollUntil([&] { return seen_.size() == 2; }));
    EXPECT_EQ(Types(), (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(seen_[1].socket, std::to_string(client));
    EXPECT_EQ(seen_[1].id, std::to_string(client));
    EXPECT_EQ(seen_[1].succeeded, "1");
    EXPECT_EQ(seen_[1].ip, "127.0.0.1");
    EXPECT_EQ(seen_[1].port, std::to_string(PortOf(server)));
    EXPECT_TRUE(trace_.Has("Socket Connected."));
}

// Connects that cannot succeed: each ends at once, blocking or not (a refused
// connect is not left waiting for the whole time-out).
struct FailedConnectCase {
    const char* name;
    bool nonBlocking;
    bool framed;
};

class NetworkFailedConnectTest : public NetworkTest, public ::testing::WithParamInterface<FailedConnectCase> {};

TEST_P(NetworkFailedConnectTest, AClosedPortFails) {
    const FailedConnectCase& c = GetParam();
    Real("network_set_config", {1, c.nonBlocking ? 1 : 0});
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    const double result = Real(c.framed ? "network_connect" : "network_connect_raw", {client, "127.0.0.1", ClosedPort()});
    if (!c.nonBlocking) {
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(trace_.Has("Error (WSAECONNREFUSED): Connection refused.")) << trace_.text;
        return;
    }
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(seen_[0].type, "4");
    EXPECT_EQ(seen_[0].succeeded, "0");
    EXPECT_LT(g_NetTable[client].socket->m_handle, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkFailedConnectTest,
                         ::testing::Values(FailedConnectCase{"Blocking", false, true},
                                           FailedConnectCase{"BlockingRaw", false, false},
                                           FailedConnectCase{"NonBlocking", true, true},
                                           FailedConnectCase{"NonBlockingRaw", true, false}),
                         [](const ::testing::TestParamInfo<FailedConnectCase>& info) { return info.param.name; });

// Greetings that are not ours: the step-by-step client fails and closes; the blocking one returns -1.
struct BadGreetingCase {
    const char* name;
    std::string sent;
    bool nonBlocking;
};

class NetworkBadGreetingTest : public NetworkTest, public ::testing::WithParamInterface<BadGreetingCase> {};

TEST_P(NetworkBadGreetingTest, TheClientGivesUp) {
    const BadGreetingCase& c = GetParam();
    LoopbackServer peer;
    peer.OnConnection([&](LoopbackServer& s, LoopbackConnection& connection) {
        connection.Send(c.sent);
        s.Hold();  // keeps the connection open until the test ends
    });
    ASSERT_TRUE(peer.Start());
    Real("network_set_config", {1, c.nonBlocking ? 1 : 0});
    Real("network_set_config", {0, 1000});
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    const double result = Real("network_connect", {client, "127.0.0.1", peer.Port()});
    if (c.nonBlocking) {
        EXPECT_EQ(result, 0);
        ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
        EXPECT_EQ(seen_[0].type, "4");
        EXPECT_EQ(seen_[0].succeeded, "0");
    } else {
        EXPECT_EQ(result, -1);
    }
    EXPECT_LT(g_NetTable[client].socket->m_handle, 0);
    EXPECT_FALSE(trace_.Has("Socket Connected."));
    peer.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkBadGreetingTest,
    ::testing::Values(BadGreetingCase{"TwentyBytesWaiting", GreetingBytes() + "xy", true},
                      BadGreetingCase{"WrongTextStepByStep", std::string("Playforge-Connecx") + '\0', true},
                      BadGreetingCase{"WrongTextBlocking", std::string("Playforge-Connecx") + '\0', false},
                      BadGreetingCase{"ByeBlocking", "PF:BYE", false}),
    [](const ::testing::TestParamInfo<BadGreetingCase>& info) { return info.param.name; });

// The step-by-step greeting gives up once the connect time-out has passed
// (clock moved by the test): a silent server, or a confirmation of the wrong length.
struct GreetingTimeoutCase {
    const char* name;
    bool greet;  // send the greeting, then 13 bytes after the answer
    const char* line;
};

int64_t s_clock = 0;
int64_t TestClock() { return s_clock; }

class NetworkGreetingTimeoutTest : public NetworkTest, public ::testing::WithParamInterface<GreetingTimeoutCase> {};

TEST_P(NetworkGreetingTimeoutTest, TheGreetingEndsAtTheTimeout) {
    const GreetingTimeoutCase& c = GetParam();
    s_clock = 5'000'000;
    Network_SetClock(TestClock);
    std::atomic<bool> answered{false};
    LoopbackServer peer;
    peer.OnConnection([&](LoopbackServer& s, LoopbackConnection& connection) {
        if (c.greet) {
            connection.Send(GreetingBytes());
            char in[16];
            size_t got = 0;
            while (got < sizeof in) {
                const size_t r = connection.Read(in + got, sizeof in - got);
                if (r == 0) return;
                got += r;
            }
            connection.Send(std::string(13, 'z'));
        }
        answered = true;
        s.Hold();
    });
    ASSERT_TRUE(peer.Start());
    Real("network_set_config", {1, 1});
    Real("network_set_config", {0, 1000});
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    ASSERT_EQ(Real("network_connect", {client, "127.0.0.1", peer.Port()}), 0);
    vxSocket* socket = g_NetTable[client].socket;
    const int32_t waiting = c.greet ? 13 : 0;
    ASSERT_TRUE(PollUntil([&] {
        return answered.load() && socket->m_greetingInProgress && socket->Available() == waiting &&
               socket->m_clientGreetingState == (c.greet ? NET_GREETING_WAIT_CONFIRM : NET_GREETING_WAIT_TEXT);
    }));
    PollRounds(3);
    EXPECT_TRUE(seen_.empty()) << "still within the time-out";
    s_clock += 1'000'001;
    Network_Poll();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].type, "4");
    EXPECT_EQ(seen_[0].succeeded, "0");
    EXPECT_LT(socket->m_handle, 0);
    if (c.line[0] != '\0') {
        EXPECT_EQ(trace_.Starting(c.line).size(), 1u) << trace_.text;
    }
    peer.Stop();
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkGreetingTimeoutTest,
                         ::testing::Values(GreetingTimeoutCase{"SilentServer", false, "handshake wait1 time_expired 5000000 "},
                                           GreetingTimeoutCase{"ThirteenByteConfirmation", true, ""}),
                         [](const ::testing::TestParamInfo<GreetingTimeoutCase>& info) { return info.param.name; });

// A raw client reads what arrives as it comes.
TEST_F(NetworkTest, ARawClientGetsRawBytes) {
    LoopbackServer peer;
    peer.OnConnection([](LoopbackServer& s, LoopbackConnection& connection) {
        connection.Send("12345");
        s.Hold();
    });
    ASSERT_TRUE(peer.Start());
    const int32_t client = static_cast<int32_t>(Real("network_create_socket", {0}));
    EXPECT_EQ(Real("network_connect_raw", {client, "127.0.0.1", peer.Port()}), 0);
    ASSERT_TRUE(PollUntil([&] { return !seen_.empty(); }));
    EXPECT_EQ(seen_[0].bytes, "12345");
    EXPECT_EQ(seen_[0].id, std::to_string(client));
    peer.Stop();
}

}  // namespace
