// Framed messages over loopback through the runner's sockets (a framed send,
// the server's pass reassembling each message into a buffer and its event)
// beside the same bytes through plain send and recv on a loopback pair; and
// the per-step network poll with nothing open beside one with a server and
// eight greeted, idle clients.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "Files/Networking/Function_Network.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Table.h"

namespace {

constexpr int kMessagesPerRound = 64;
constexpr int kPayload = 64;

// A framed server of the table on an ephemeral port; its index (-1 when it did not start).
int32_t StartServer() {
    const int32_t index = NetSlot_Alloc();
    auto* server = new vxServer(false);
    if (index < 0 || server->Start(NET_SOCKET_TCP, 0, 16, false) != 0) {
        delete server;
        return -1;
    }
    g_NetTable[index].server = server;
    server->SetId(index);
    return index;
}

// A client of the table connected to the server with the greeting; null when it failed.
vxSocket* ConnectClient(int32_t server) {
    const int32_t index = NetSlot_Alloc();
    auto* client = new vxSocket(NET_SOCKET_TCP);
    client->AllocBuffer(kNetSocketBufferSize);
    client->m_id = index;
    g_NetTable[index].socket = client;
    return client->ConnectFramed("127.0.0.1", g_NetTable[server].server->m_listener->m_peerPort) == 0 ? client
                                                                                                     : nullptr;
}

// The accepted side of the first client: the server's entry after the client's.
vxSocket* AcceptedOf(const vxSocket* client) {
    for (NetTableEntry& e : g_NetTable)
        if (e.inUse && e.ownedByServer && e.socket != nullptr && e.socket->m_id > client->m_id) return e.socket;
    return nullptr;
}

void BM_Network_FramedMessages(benchmark::State& state) {
    const int32_t server = StartServer();
    vxSocket* client = server >= 0 ? ConnectClient(server) : nullptr;
    vxSocket* accepted = client != nullptr ? AcceptedOf(client) : nullptr;
    if (accepted == nullptr) {
        state.SkipWithError("no loopback connection");
        Network_Shutdown();
        return;
    }
    std::vector<uint8_t> payload(kPayload, 0x5A);
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerRound; ++i) client->SendFramed(payload.data(), kPayload);
        // Until every byte sent has been read and delivered.
        for (int guard = 0; guard < 100000 && (accepted->Available() > 0 || accepted->m_held > 0); ++guard)
            Network_Poll();
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerRound);
    Network_Shutdown();
}
BENCHMARK(BM_Network_FramedMessages);

void BM_PlainSocket_Messages(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
    const int sender = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(sender, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        state.SkipWithError("no loopback connection");
        close(sender);
        close(listener);
        return;
    }
    const int receiver = accept(listener, nullptr, nullptr);
    // The same bytes as the framed messages: header and payload.
    std::vector<uint8_t> message(kPayload + 12, 0x5A);
    std::vector<uint8_t> into(message.size() * kMessagesPerRound);
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerRound; ++i) send(sender, message.data(), message.size(), MSG_NOSIGNAL);
        size_t got = 0;
        while (got < into.size()) {
            const ssize_t r = recv(receiver, into.data() + got, into.size() - got, 0);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        benchmark::DoNotOptimize(into.data());
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerRound);
    close(receiver);
    close(sender);
    close(listener);
}
BENCHMARK(BM_PlainSocket_Messages);

void BM_Network_PollEmpty(benchmark::State& state) {
    for (auto _ : state) Network_Poll();
}
BENCHMARK(BM_Network_PollEmpty);

void BM_Network_PollIdleConnections(benchmark::State& state) {
    const int32_t server = StartServer();
    int connected = 0;
    for (int i = 0; i < 8 && server >= 0; ++i) connected += ConnectClient(server) != nullptr ? 1 : 0;
    if (connected != 8) {
        state.SkipWithError("the clients did not connect");
    } else {
        for (auto _ : state) Network_Poll();
    }
    Network_Shutdown();
}
BENCHMARK(BM_Network_PollIdleConnections);

}  // namespace
