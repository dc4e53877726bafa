#pragma once
// Test support for the socket layer: a started room whose one instance
// handles the Networking event (code 1) and records what each event carried,
// the built-ins registered, the trace console captured, plain POSIX peers on
// 127.0.0.1, and a poll loop that gives up after a bounded number of rounds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../Function/BuiltinByName.h"
#include "../Run/StepDriver.h"
#include "../Support/DsMapEntryText.h"
#include "ConsoleLines.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Networking/Function_Network.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Clock.h"
#include "Files/Networking/Network_Events.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Networking/Network_Reliable.h"
#include "Files/Networking/Network_Table.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Switches.h"

// What one network event carried (keys missing from the map read "<none>").
struct NetSeen {
    std::string type, id, socket, port, ip, size, succeeded;
    int32_t map = -1;
    int32_t buffer = -1;
    std::string bytes;  // the data event's buffer, read during the event
};

// A TCP or UDP socket of the test on 127.0.0.1 (blocking; every wait bounded).
class TestPeer {
public:
    explicit TestPeer(int type = SOCK_STREAM) : fd_(socket(AF_INET, type | SOCK_CLOEXEC, 0)) {}
    ~TestPeer() { Close(); }
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    bool Connect(int port) {
        const sockaddr_in to = Loopback(port);
        return connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    // Binds to an ephemeral loopback port; its number.
    int Bind() {
        sockaddr_in at = Loopback(0);
        bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        socklen_t size = sizeof at;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
        return ntohs(at.sin_port);
    }
    bool Send(const std::string& bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool SendTo(int port, const std::string& bytes) {
        const sockaddr_in to = Loopback(port);
        return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Up to n bytes, waiting at most 5 s for each chunk; fewer at the end of the stream.
    std::string Read(size_t n) {
        std::string got;
        while (got.size() < n) {
            if (!Readable(5000)) break;
            char chunk[65536];
            const ssize_t r = recv(fd_, chunk, std::min(sizeof chunk, n - got.size()), 0);
            if (r <= 0) break;
            got.append(chunk, static_cast<size_t>(r));
        }
        return got;
    }
    // One datagram, "" when none comes within the wait.
    std::string ReadDatagram(int ms = 5000) {
        if (!Readable(ms)) return "";
        char chunk[65536];
        const ssize_t r = recv(fd_, chunk, sizeof chunk, 0);
        return r > 0 ? std::string(chunk, static_cast<size_t>(r)) : "";
    }
    bool Readable(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    // True once the peer closed (EOF within the wait).
    bool SeesEnd() {
        if (!Readable(5000)) return false;
        char c;
        return recv(fd_, &c, 1, 0) == 0;
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int Fd() const { return fd_; }

    static sockaddr_in Loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }

private:
    int fd_;
};

// Little-endian words as bytes.
inline std::string Words(std::initializer_list<uint32_t> words) {
    std::string s;
    for (uint32_t w : words) s.append(reinterpret_cast<const char*>(&w), 4);
    return s;
}
inline std::string Framed(const std::string& payload) {
    return Words({kNetPacketMagic, kNetPacketHeaderSize, static_cast<uint32_t>(payload.size())}) + payload;
}
inline std::string Answer() { return Words({kNetAnswerWord1, kNetAnswerWord2, 16, 0}); }
inline std::string Confirmation() { return Words({kNetConfirmWord1, kNetConfirmWord2, 12}); }
inline std::string GreetingBytes() { return std::string(kNetGreetingText, kNetGreetingLength); }

inline std::string Hex(const std::string& bytes) {
    std::string out;
    char chunk[4];
    for (unsigned char c : bytes) {
        std::snprintf(chunk, sizeof chunk, out.empty() ? "%02x" : " %02x", c);
        out += chunk;
    }
    return out;
}

// A port nothing listens on: bound, then closed.
inline int ClosedPort() {
    TestPeer probe;
    return probe.Bind();
}

class NetworkTest : public StepTest {
protected:
    void SetUp() override {
        // The map and buffer tables grow once and live for the run: grow them before counting blocks.
        DsTable_Destroy(&g_DsMaps, DsMap_CreateFromPairs(0));
        Buffer_Delete(Buffer_Create(16, 1, 1));
        StepTest::SetUp();
        Code_Function_Free();
        Network_Register();
        Reliable_ResetForTests();
        NetEvent_ResetForTests();
        g_NetConfig = NetConfig{};
        seen_.clear();
        onEvent_ = nullptr;
        AddObject(-1, {{EVENT_OTHER, ASYNC_EVENT_NETWORKING, 1}});
        LoadRooms({Room({InstanceRec{.id = 100001}})});
        StartGame();
        CodeRuns().clear();
        OnCodeRun() = [this](int32_t code, CInstance*, CInstance*) {
            if (code == 1) Record();
        };
    }
    void TearDown() override {
        OnCodeRun() = nullptr;
        g_NetworkDebug = false;
        Network_Shutdown();
        DeleteBuffers();
        Network_SetClock(nullptr);
        Reliable_ResetForTests();
        NetEvent_ResetForTests();
        Code_Function_Free();
        ClearErrors();
        StepTest::TearDown();
    }

    void Record() {
        CDS_Map* map = DsMap_Get(g_RunState.asyncLoad);
        auto value = [&](const char* key) {
            const std::string e = EntryText(map, key);
            return e.substr(e.find('=') + 1);
        };
        NetSeen s;
        s.type = value("type");
        s.id = value("id");
        s.socket = value("socket");
        s.port = value("port");
        s.ip = value("ip");
        s.size = value("size");
        s.succeeded = value("succeeded");
        s.map = g_RunState.asyncLoad;
        if (s.type == "3") {
            s.buffer = std::stoi(value("buffer"));
            IBuffer* b = Buffer_Get(s.buffer);
            if (b != nullptr) s.bytes.assign(reinterpret_cast<const char*>(b->m_pData), static_cast<size_t>(b->m_Size));
        }
        seen_.push_back(s);
        if (onEvent_) onEvent_(seen_.back());
    }

    // Polls until the condition holds (at most about five seconds of rounds).
    static bool PollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            Network_Poll();
            if (done()) return true;
            usleep(1000);
        }
        return false;
    }
    // Polls a few rounds (for "nothing more happens").
    static void PollRounds(int n) {
        for (int i = 0; i < n; ++i) {
            Network_Poll();
            usleep(1000);
        }
    }

    static double Real(const char* name, std::vector<Val> args) { return RealByName(name, std::move(args)); }
    // A buffer holding the bytes (freed by the test through Buffer_Delete or at tear-down).
    int32_t BufferOf(const std::string& bytes) {
        const int32_t id = Buffer_Create(static_cast<int32_t>(bytes.size()), eBuffer_Fixed, 1);
        if (!bytes.empty()) std::memcpy(Buffer_Get(id)->m_pData, bytes.data(), bytes.size());
        buffers_.push_back(id);
        return id;
    }
    // The port a server of the table listens on, or a bound socket's.
    static int PortOf(int32_t index) {
        vxSocket* s = NetSlot_Socket(index);
        if (s == nullptr || s->m_handle < 0) return -1;
        sockaddr_in at{};
        socklen_t size = sizeof at;
        getsockname(s->m_handle, reinterpret_cast<sockaddr*>(&at), &size);
        return ntohs(at.sin_port);
    }
    // A framed TCP server on an ephemeral port.
    int32_t Server(int32_t maximum = 10, bool raw = false) {
        return static_cast<int32_t>(Real(raw ? "network_create_server_raw" : "network_create_server", {0, 0, maximum}));
    }
    // Connects the peer to the server and reads the first n bytes it is sent ("" when none came).
    static std::string FirstBytes(TestPeer& peer, int32_t server, size_t n) {
        if (!peer.Connect(PortOf(server)) || !PollUntil([&] { return peer.Readable(0); })) return "";
        return peer.Read(n);
    }
    // Connects the peer to the server and runs the greeting from the peer's side.
    bool Greet(TestPeer& peer, int32_t server) {
        size_t before = seen_.size();
        if (FirstBytes(peer, server, kNetGreetingLength) != GreetingBytes() || !peer.Send(Answer())) return false;
        return PollUntil([&] { return seen_.size() > before; }) && peer.Read(kNetConfirmLength) == Confirmation();
    }
    std::vector<std::string> Types() const {
        std::vector<std::string> types;
        for (const NetSeen& s : seen_) types.push_back(s.type);
        return types;
    }

    void DeleteBuffers() {
        for (int32_t id : buffers_) Buffer_Delete(id);
        buffers_.clear();
    }

    ScopedConsoleLines trace_{&TraceConsole};
    std::vector<NetSeen> seen_;
    std::function<void(const NetSeen&)> onEvent_;
    std::vector<int32_t> buffers_;
};
