// Sends to a peer that is not reading, over loopback: a framed message goes
// out whole or not at all (its rest kept and sent, in order, as the socket
// drains), a blocking send ends at its time-out (0: no waiting), and a quit
// request ends any wait.

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "Linux/QuitRequestM.h"
#include "LoopbackServer.h"
#include "NetworkFixture.h"

namespace {

// A peer that takes nothing until released, then reads its connection to the end.
class StalledPeer {
public:
    StalledPeer() {
        server_.OnConnection([this](LoopbackServer& s, LoopbackConnection& connection) {
            if (!s.Hold()) return;
            std::vector<char> chunk(65536);
            for (size_t n; (n = connection.Read(chunk.data(), chunk.size())) > 0;) {
                const std::lock_guard<std::mutex> hold(lock_);
                got_.append(chunk.data(), n);
            }
        });
    }
    bool Start() { return server_.Start(); }
    int Port() const { return server_.Port(); }
    void Release() { server_.ReleaseAll(); }
    size_t Size() {
        const std::lock_guard<std::mutex> hold(lock_);
        return got_.size();
    }
    std::string Got() {
        const std::lock_guard<std::mutex> hold(lock_);
        return got_;
    }

private:
    LoopbackServer server_;
    std::mutex lock_;
    std::string got_;
};

class SendTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(peer_.Start());
        client_ = static_cast<int32_t>(Real("network_create_socket", {0}));
        ASSERT_EQ(Real("network_connect_raw", {client_, "127.0.0.1", peer_.Port()}), 0);
        // A small send buffer: the kernel takes little, so "does not fit" comes early.
        const int small = 65536;
        setsockopt(Socket()->m_handle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    void TearDown() override {
        QuitRequest_Reset();
        NetworkTest::TearDown();
    }
    vxSocket* Socket() const { return g_NetTable[client_].socket; }
    // A buffer of n bytes of a pattern that shows a cut or a shift.
    int32_t Pattern(int32_t n, char salt) {
        std::string cycle;
        for (int32_t i = 0; i < 251; ++i) cycle += static_cast<char>(salt + i);
        std::string bytes;
        bytes.reserve(static_cast<size_t>(n) + cycle.size());
        while (bytes.size() < static_cast<size_t>(n)) bytes += cycle;
        bytes.resize(static_cast<size_t>(n));
        return BufferOf(bytes);
    }
    static std::string BytesOf(int32_t buffer) {
        const IBuffer* b = Buffer_Get(buffer);
        return std::string(reinterpret_cast<const char*>(b->m_pData), static_cast<size_t>(b->m_Size));
    }
    // Runs a send; its result and how long it took in milliseconds.
    static std::pair<double, int64_t> Timed(const char* name, std::vector<Val> args) {
        const auto begin = std::chrono::steady_clock::now();
        const double result = Real(name, std::move(args));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        return {result, ms.count()};
    }

    StalledPeer peer_;
    int32_t client_ = -1;
};

constexpr int32_t kBig = 2 * 1024 * 1024;

TEST_F(SendTest, AFramedMessageGoesOutWholeAndInOrder) {
    EXPECT_EQ(Real("network_set_timeout", {client_, 1000, 100}), 0);
    const int32_t big = Pattern(kBig, 'a');
    const int32_t small = BufferOf("after");
    EXPECT_EQ(Real("network_send_packet", {client_, big, kBig}), kBig + 12) << "accepted whole; the rest is kept";
    ASSERT_GT(Socket()->UnsentBytes(), kBig / 2) << "the peer took little of it";
    EXPECT_EQ(Real("network_send_raw", {client_, small, 5}), 0) << "raw bytes never go before a kept rest";
    EXPECT_EQ(Real("network_send_packet", {client_, small, 5}), 17) << "kept behind the first";

    peer_.Release();
    const size_t whole = static_cast<size_t>(kBig) + 12 + 17;
    ASSERT_TRUE(PollUntil([&] { return peer_.Size() >= whole; })) << peer_.Size();
    EXPECT_EQ(Socket()->UnsentBytes(), 0);
    EXPECT_TRUE(peer_.Got() == Framed(BytesOf(big)) + Framed("after")) << "two whole messages, in the order sent";
}

// A message that could not be kept whole is refused before any byte of it goes.
TEST_F(SendTest, AMessageThatCannotBeKeptIsNotBegun) {
    EXPECT_EQ(Real("network_set_timeout", {client_, 1000, 0}), 0);
    const int32_t most = static_cast<int32_t>(kNetMaxUnsentBytes) - 12;
    const int32_t zeros = Buffer_Create(most + 1, eBuffer_Fixed, 1);
    buffers_.push_back(zeros);
    const std::string to = " bytes not sent to 127.0.0.1:" + std::to_string(peer_.Port());
    EXPECT_EQ(Real("network_send_packet", {client_, zeros, most + 1}), -1) << "longer than any message kept";
    EXPECT_EQ(trace_.Starting("Error: " + std::to_string(most + 13) + to).size(), 1u);
    EXPECT_EQ(Socket()->UnsentBytes(), 0);

    const int32_t big = Pattern(kBig, 'k');
    EXPECT_EQ(Real("network_send_packet", {client_, big, kBig}), kBig + 12);
    ASSERT_GT(Socket()->UnsentBytes(), 0);
    const int32_t rest = most - Socket()->UnsentBytes() + 1;
    EXPECT_EQ(Real("network_send_packet", {client_, zeros, rest}), -1) << "with the kept rest it would not fit";
    EXPECT_EQ(trace_.Starting("Error: " + std::to_string(rest + 12) + to).size(), 1u);

    peer_.Release();
    const int32_t end = BufferOf("end");
    EXPECT_EQ(Real("network_send_packet", {client_, end, 3}), 15);
    const size_t whole = static_cast<size_t>(kBig) + 12 + 15;
    ASSERT_TRUE(PollUntil([&] { return peer_.Size() >= whole; })) << peer_.Size();
    EXPECT_TRUE(peer_.Got() == Framed(BytesOf(big)) + Framed("end")) << "nothing of the refused ones";
}

// A blocking send waits for room at most its time-out in all, and not at all for 0.
TEST_F(SendTest, ABlockingSendEndsAtItsTimeOut) {
    struct Case {
        int32_t timeoutMs;
        int64_t atLeastMs, lessThanMs;
    };
    const int32_t big = Pattern(kBig, 'b');
    for (const Case& c : {Case{0, 0, 250}, Case{300, 250, 2000}}) {
        SCOPED_TRACE(c.timeoutMs);
        EXPECT_EQ(Real("network_set_timeout", {client_, 1000, c.timeoutMs}), 0);
        const auto [sent, ms] = Timed("network_send_raw", {client_, big, kBig});
        EXPECT_GE(sent, 0);
        EXPECT_LT(sent, kBig) << "what fitted";
        EXPECT_GE(ms, c.atLeastMs);
        EXPECT_LT(ms, c.lessThanMs);
    }
}

// A send with a long time-out waits for room until a quit request ends the wait.
TEST_F(SendTest, AQuitRequestEndsAWaitingSend) {
    EXPECT_EQ(Real("network_set_timeout", {client_, 1000, 60000}), 0);
    const int32_t big = Pattern(kBig, 'q');
    std::thread quitter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QuitRequest_DisplayLost();
    });
    const auto [sent, ms] = Timed("network_send_raw", {client_, big, kBig});
    quitter.join();
    EXPECT_GE(sent, 0);
    EXPECT_LT(sent, kBig) << "what fitted";
    EXPECT_GE(ms, 90) << "it waited for room until the quit";
    EXPECT_LT(ms, 2000) << "not the 60 s time-out";
}

}  // namespace
