#pragma once
// A script's server: a listening TCP socket with the clients it accepted, or
// a bound UDP socket. Every step its pass (`Poll`) accepts, greets and reads
// clients without waiting (one zero-time-out poll per server; 100 us for UDP).
// Main thread only.

#include <cstdint>

#include "Files/Networking/Linux/vxSocketM.h"

class Buffer_Standard;

constexpr int32_t kNetClientSetCapacity = 1024;
constexpr int32_t kNetMaxServerClients = 1014;
constexpr int32_t kNetListenBacklog = 5;
constexpr int32_t kNetServerBufferSize = 65536;

// The server's sockets (the listening one first). A client takes the first
// empty slot; nothing is added when all 1024 are taken.
struct NetClientSet {
    vxSocket* clients[kNetClientSetCapacity] = {};
    int32_t count = 0;  // slots in use

    bool Add(vxSocket* client);
    // Whether the client was in the set.
    bool Remove(const vxSocket* client);
};

class vxServer {
public:
    explicit vxServer(bool raw);
    ~vxServer();  // Destroy: the listening socket closed and deleted
    vxServer(const vxServer&) = delete;
    vxServer& operator=(const vxServer&) = delete;

    // A debugger server (`debugger`) marks its clients as the debugger link's;
    // `loopbackOnly` listens on 127.0.0.1 alone (the debugger link's servers).
    int32_t Start(int32_t kind, int32_t port, int32_t maximumClients, bool debugger, bool loopbackOnly = false);
    void SetId(int32_t index);
    bool RemoveClient(vxSocket* client);
    void Poll();
    void PollTcp();
    void PollUdp();
    // A complete message of a client (Network_Framing.cpp).
    void HandleMessage(vxSocket* client, const uint8_t* data, int32_t length);
    // Lets go of every client still in the set without closing it (destroying the server).
    void ReleaseClients();

    vxSocket* m_listener = nullptr;
    NetClientSet m_clients;
    uint8_t* m_receive = nullptr;
    int32_t m_receiveSize = 0;
    int32_t m_debuggerBufferSize = kNetDebuggerBufferSize;
    int32_t m_id = -1;
    bool m_raw = false;
    int32_t m_kind = NET_SOCKET_TCP;
    int32_t m_maxClients = kNetMaxServerClients;
    int32_t m_clientCount = 0;
    bool m_dead = false;  // destroyed: deleted once no network code runs (NetSlot_Retire)

private:
    void AcceptOne();
    void ReadClient(vxSocket* client);
};
