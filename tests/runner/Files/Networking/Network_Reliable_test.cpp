// Reliable UDP over loopback with a clock the test moves: the packet format,
// duplicates, acknowledgements about once a second, resends every three
// seconds, damaged packets, and the bounds on peers and resends.

#include "Files/Buffer/Buffer_CRC32.h"
#include "NetworkFixture.h"

namespace {

int64_t s_now = 0;
int64_t FakeNow() { return s_now; }
constexpr int64_t kSecond = 1000000;

class ReliableTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        s_now = 1000 * kSecond;
        Network_SetClock(FakeNow);
        // The script's socket, bound to an ephemeral port, reliable.
        socket_ = static_cast<int32_t>(Real("network_create_socket_ext", {1, 0}));
        ASSERT_GE(socket_, 0);
        EXPECT_EQ(Real("network_set_config", {2, socket_}), 0);
        ASSERT_TRUE(g_NetTable[socket_].socket->m_reliable);
        peerPort_ = peer_.Bind();
    }
    // A packet as a peer of ours builds it.
    static std::string Packet(uint32_t kind, uint32_t id, const std::string& payload) {
        std::string body = Words({kind, id}) + payload;
        return Words({CRC32_Bytes(body.data(), static_cast<int32_t>(body.size()))}) + body;
    }
    int32_t Send(const std::string& bytes) {
        return static_cast<int32_t>(
            Real("network_send_udp", {socket_, "127.0.0.1", peerPort_, BufferOf(bytes), static_cast<int>(bytes.size())}));
    }
    void FromPeer(const std::string& datagram) { ASSERT_TRUE(peer_.SendTo(PortOf(socket_), datagram)); }
    // Polls once the datagram has surely arrived (the peer's sends reach the socket in order).
    void PollAfterArrival() {
        const int port = PortOf(socket_);
        ASSERT_TRUE(PollUntil([&] { return g_NetTable[socket_].socket->Available() == 0; })) << port;
    }
    std::string Expected() const { return "127.0.0.1:" + std::to_string(peerPort_); }

    int32_t socket_ = -1;
    int peerPort_ = 0;
    TestPeer peer_{SOCK_DGRAM};
};

TEST_F(ReliableTest, TheFirstReliablePacketOfTheRun) {
    EXPECT_EQ(Send("hi"), 2);
    EXPECT_EQ(Hex(peer_.ReadDatagram()), "41 17 a1 a1 01 00 00 00 01 00 00 00 68 69");
    // 100 bytes go as 112.
    EXPECT_EQ(Send(std::string(100, 'x')), 100);
    const std::string second = peer_.ReadDatagram();
    EXPECT_EQ(second.size(), 112u);
    EXPECT_EQ(second.substr(4, 8), Words({1, 2})) << "kind 1, the next id";
}

TEST_F(ReliableTest, ADuplicateIsDeliveredOnce) {
    FromPeer(Packet(1, 77, "once"));
    FromPeer(Packet(1, 77, "once"));
    PollAfterArrival();
    PollRounds(3);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].bytes, "once");
    EXPECT_EQ(seen_[0].id, std::to_string(socket_));
    EXPECT_EQ(seen_[0].ip + ":" + seen_[0].port, Expected());
    EXPECT_EQ(trace_.Count("Already received packet 77 from " + Expected()), 1);
}

// Damaged, unknown and too-short packets are dropped and never acknowledged.
TEST_F(ReliableTest, DamagedPacketsAreDroppedUnacknowledged) {
    std::string damaged = Packet(1, 5, "payload");
    damaged[14] ^= 0x01;
    FromPeer(damaged);
    FromPeer(Packet(9, 6, "odd"));
    FromPeer("abc");
    PollAfterArrival();
    PollRounds(3);
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(trace_.Count("RELY: crc on incoming packet from " + Expected() + " does not match, discarding!"), 2);
    EXPECT_EQ(trace_.Count("RELY: malformed packet from " + Expected() + " (unknown type).  discarding!"), 1);
    s_now += 2 * kSecond;
    Network_Poll();
    EXPECT_EQ(peer_.ReadDatagram(100), "") << "nothing to acknowledge";
}

// A plain packet (kind 0) carries its payload from offset 8.
TEST_F(ReliableTest, APlainPacketIsDeliveredFromItsEighthByte) {
    const std::string body = Words({0}) + "plain";
    FromPeer(Words({CRC32_Bytes(body.data(), static_cast<int32_t>(body.size()))}) + body);
    PollAfterArrival();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].bytes, "plain");
}

TEST_F(ReliableTest, AnAcknowledgementFollowsAboutASecondLater) {
    FromPeer(Packet(1, 40, "a"));
    PollAfterArrival();
    s_now += kSecond / 2;
    Network_Poll();
    EXPECT_EQ(peer_.ReadDatagram(50), "") << "not yet";
    s_now += kSecond / 2 + 1;
    Network_Poll();
    const std::string ack = peer_.ReadDatagram();
    ASSERT_EQ(ack.size(), 16u);
    EXPECT_EQ(ack.substr(4), Words({2, 1, 40})) << "kind 2, id 1, acknowledging 40";
    EXPECT_EQ(Net_ReadU32(reinterpret_cast<const uint8_t*>(ack.data())), CRC32_Bytes(ack.data() + 4, 12));
}

TEST_F(ReliableTest, TwoHundredFiftyFourPendingIdsAreAcknowledgedAtOnce) {
    // In batches, so the socket's queue never overflows.
    for (uint32_t id = 1; id <= 254; ++id) {
        FromPeer(Packet(1, id, "x"));
        if (id % 50 == 0 || id == 254) PollAfterArrival();
    }
    EXPECT_EQ(seen_.size(), 254u);
    const std::string ack = peer_.ReadDatagram();
    ASSERT_EQ(ack.size(), 12u + 254u * 4u) << "without waiting for the interval";
    EXPECT_EQ(ack.substr(12, 8), Words({1, 2}));
}

TEST_F(ReliableTest, AnUnacknowledgedPacketGoesAgainEveryThreeSeconds) {
    EXPECT_EQ(Send("again"), 5);
    const std::string first = peer_.ReadDatagram();
    ASSERT_FALSE(first.empty());
    s_now += 3 * kSecond - 10;
    Network_Poll();
    EXPECT_EQ(peer_.ReadDatagram(50), "");
    s_now += 20;
    Network_Poll();
    EXPECT_EQ(peer_.ReadDatagram(), first);
    s_now += 3 * kSecond + 1;
    Network_Poll();
    EXPECT_EQ(peer_.ReadDatagram(), first);

    // Its acknowledgement ends the resends.
    FromPeer(Packet(2, 900, Words({1})));
    PollAfterArrival();
    EXPECT_EQ(Reliable_PendingResends(), 0);
    s_now += 10 * kSecond;
    Network_Poll();
    const std::string next = peer_.ReadDatagram(100);
    if (!next.empty()) {
        EXPECT_EQ(next.substr(4, 4), Words({2})) << "only our acknowledgement of 900 may follow";
    }
}

// A destroyed socket's packets are dropped, not sent through the next socket of its index.
TEST_F(ReliableTest, ADestroyedSocketsResendsAreDropped) {
    Send("one");
    Send("two");
    peer_.ReadDatagram();
    peer_.ReadDatagram();
    EXPECT_EQ(Reliable_PendingResends(), 2);
    EXPECT_EQ(Real("network_destroy", {socket_}), -1);
    EXPECT_EQ(Reliable_PendingResends(), 0);
    const int32_t next = static_cast<int32_t>(Real("network_create_socket", {1}));
    EXPECT_EQ(next, socket_) << "the index is taken again";
    s_now += 4 * kSecond;
    Network_Poll();
    EXPECT_EQ(peer_.ReadDatagram(100), "");
}

// Forged sources: peer records stay capped, and what waits for a forgotten peer goes with it.
TEST_F(ReliableTest, ForgedSourcesStayBounded) {
    for (int i = 0; i < 2000; ++i) {
        const std::string packet = Packet(1, static_cast<uint32_t>(i + 1), "spoof");
        int32_t length = 0;
        // Loopback sources only: the acknowledgements really go out.
        const std::string address = "127.9." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        s_now += 1000;
        EXPECT_NE(Reliable_Receive(socket_, reinterpret_cast<const uint8_t*>(packet.data()),
                                   static_cast<int32_t>(packet.size()), address.c_str(), 40000, &length),
                  nullptr);
        if (i % 100 == 99) {
            s_now += 2 * kSecond;
            Reliable_Pass();  // acknowledgements to the forged sources, which wait on the resend list
        }
    }
    EXPECT_LE(Reliable_PeerCount(), kReliableMaxPeers);
    EXPECT_LE(Reliable_PendingResends(), kReliableMaxPeers);
}

// A peer that sends and never acknowledges: the acknowledgements to it stay
// few and are given up after a few sends; the script's own packets stay.
TEST_F(ReliableTest, AnUnansweringPeerCannotPileUpAcknowledgements) {
    EXPECT_EQ(Send("mine"), 4);
    uint32_t id = 1;
    for (int32_t round = 0; round < 40; ++round) {
        for (int32_t i = 0; i < kReliableWindow - 1; ++i, ++id) {  // a full ring: acknowledged at once
            const std::string packet = Packet(1, id, "x");
            int32_t length = 0;
            Reliable_Receive(socket_, reinterpret_cast<const uint8_t*>(packet.data()),
                             static_cast<int32_t>(packet.size()), "127.0.0.1", peerPort_, &length);
        }
        s_now += kSecond / 10;
        Reliable_Pass();
    }
    EXPECT_LE(Reliable_PendingResends(), 1 + kReliablePeerAcks);
    for (int32_t pass = 0; pass < 2 * kReliableAckSends * (kReliablePeerAcks + 1); ++pass) {
        s_now += 3 * kSecond + 1;
        Reliable_Pass();
    }
    EXPECT_EQ(Reliable_PendingResends(), 1) << "only the script's own packet still waits";
}

}  // namespace
