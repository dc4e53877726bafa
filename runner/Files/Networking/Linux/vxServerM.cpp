// Servers over POSIX: starting one, and the per-step pass that accepts,
// greets or refuses new clients, reads every client's stream and notices
// the ones that left (TCP), or receives datagrams (UDP).

#include "Files/Networking/Linux/vxServerM.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <ctime>

#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Networking/Linux/Net_ErrorsM.h"
#include "Files/Networking/Network_Debugger.h"
#include "Files/Networking/Network_Events.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Networking/Network_Table.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kMaxDatagramsPerPass = 1024;  // a flood waits for the next step
constexpr long kUdpWaitNanoseconds = 100'000;

}  // namespace

// The hooks start out null, so each must be tested before it is called, as ReadClient does with
// closed.
NetDebuggerHooks g_NetDebuggerHooks = {};

// --- the client set --------------------------------------------------------------------------

bool NetClientSet::Add(vxSocket* client) {
    for (vxSocket*& slot : clients) {
        if (slot == client) return true;
        if (slot != nullptr) continue;
        slot = client;
        ++count;
        return true;
    }
    // Reached only when every slot holds some other client.
    return false;
}

bool NetClientSet::Remove(const vxSocket* client) {
    for (vxSocket*& slot : clients) {
        // The null test matters: an empty slot would match a null client and the count would drop
        // for nothing.
        if (slot != client || client == nullptr) continue;
        slot = nullptr;
        --count;
        return true;
    }
    return false;
}

// --- the server ------------------------------------------------------------------------------

vxServer::vxServer(bool raw) : m_raw(raw) {}

// Deleting the listener closes its handle too. Accepted clients are not deleted here;
// ReleaseClients is what lets go of them.
vxServer::~vxServer() {
    delete m_listener;
    MemoryManager_Free(m_receive);
}

// Returns 0 once the server is ready. On any failure m_listener is null again, which makes Poll do
// nothing, and the result is -1 or that of the failed bind or listen.
int32_t vxServer::Start(int32_t kind, int32_t port, int32_t maximumClients, bool debugger, bool loopbackOnly) {
    m_kind = kind;
    m_maxClients = maximumClients;
    if (kind != NET_SOCKET_TCP && kind != NET_SOCKET_UDP) return -1;
    m_listener = new vxSocket(kind);
    m_listener->m_debugger = debugger;
    m_listener->Setup();
    // The handle is tested rather than the result of Setup, which can also be non-zero when only a
    // time-out option failed.
    if (m_listener->m_handle < 0) {
        TraceConsole->Output("Error: Can't open main server socket\n");
        delete m_listener;
        m_listener = nullptr;
        return -1;
    }
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    any.sin_port = htons(static_cast<uint16_t>(port));
    int32_t r = m_listener->Bind(any);
    if (r != 0) TraceConsole->Output("cannot bind port ");
    if (r == 0 && kind == NET_SOCKET_TCP) {
        r = m_listener->Listen(kNetListenBacklog);
        if (r != 0) TraceConsole->Output("cannot listen on selected port");
    }
    if (r != 0) {
        delete m_listener;
        m_listener = nullptr;
        return r;
    }
    if (kind == NET_SOCKET_UDP)
        m_listener->m_debuggerBuffer = new Buffer_Standard(kNetDebuggerBufferSize, 1 /* grow */, 1);
    // Port 0 asks for any free port: the one given is the one recorded.
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    // If the system picks port 50123 for a request of 0, the recorded port becomes 50123. Should
    // getsockname fail, it stays 0.
    if (port == 0 && getsockname(m_listener->m_handle, reinterpret_cast<sockaddr*>(&bound), &size) == 0)
        port = ntohs(bound.sin_port);
    // On a listener this is the server's own port. AcceptOne copies it to each client, so
    // connection events carry the server's port and not the client's.
    m_listener->m_peerPort = port;
    // The listener sits in the set so that one poll covers it and the clients together. It is not
    // part of m_clientCount: with three clients, the set counts 4 and m_clientCount is 3.
    m_clients.Add(m_listener);
    m_receive = static_cast<uint8_t*>(MEM_ALLOC(kNetServerBufferSize));
    m_receiveSize = kNetServerBufferSize;
    return 0;
}

void vxServer::SetId(int32_t index) {
    m_id = index;
    if (m_listener != nullptr) m_listener->m_id = index;
}

bool vxServer::RemoveClient(vxSocket* client) {
    // m_clientCount drops only for a client that really was in the set, so a second removal
    // changes nothing.
    if (!m_clients.Remove(client)) return false;
    --m_clientCount;
    return true;
}

void vxServer::ReleaseClients() {
    for (vxSocket*& client : m_clients.clients) {
        // The listener keeps its slot; it belongs to the server and goes with the destructor.
        if (client == nullptr || client == m_listener) continue;
        vxSocket* released = client;
        // The slot is emptied and both counts are lowered before the socket is handed on, so the
        // set no longer refers to it.
        client = nullptr;
        --m_clients.count;
        --m_clientCount;
        // Clients with entries stay open as ordinary sockets; a debugger client has none.
        if (released->m_id >= 0 && NetSlot_Get(released->m_id) != nullptr &&
            NetSlot_Get(released->m_id)->socket == released)
            NetSlot_Get(released->m_id)->ownedByServer = false;
        else NetSlot_Retire(released);
    }
}

void vxServer::Poll() {
    if (m_listener == nullptr || m_dead) return;
    if (m_kind == NET_SOCKET_TCP) PollTcp();
    else PollUdp();
}

// Takes a snapshot of the open sockets, polls them in one call and then serves those with events.
// A client accepted during the pass is not in the snapshot and is first read on the next step.
void vxServer::PollTcp() {
    pollfd fds[kNetClientSetCapacity];
    vxSocket* sockets[kNetClientSetCapacity];
    nfds_t n = 0;
    for (vxSocket* client : m_clients.clients) {
        if (client == nullptr || client->m_handle < 0) continue;
        fds[n] = pollfd{client->m_handle, POLLIN, 0};
        // sockets and fds are filled in step, so index i names the same socket in both; skipped
        // slots leave no gap.
        sockets[n++] = client;
    }
    const int ready = poll(fds, n, 0);
    if (ready == 0) return;
    if (ready < 0) {
        Net_TakeErrno();
        Net_ReportWinsockError();
        return;
    }
    // Handling one event can mark the whole server dead, so m_dead is tested before each further
    // socket.
    for (nfds_t i = 0; i < n && !m_dead; ++i) {
        if (fds[i].revents == 0) continue;
        vxSocket* client = sockets[i];
        bool stillHere = false;
        // The set is searched by pointer value before m_dead is read, so a socket that has left
        // the set is not dereferenced.
        for (vxSocket* c : m_clients.clients) stillHere = stillHere || c == client;
        if (!stillHere || client->m_dead) continue;  // an earlier event of this pass destroyed it
        // One connection is accepted per pass. If three clients arrive together, the other two
        // wait in the listen backlog for the next two steps.
        if (client == m_listener) AcceptOne();
        else ReadClient(client);
    }
}

void vxServer::AcceptOne() {
    const int handle = m_listener->Accept();
    if (handle < 0) return;
    auto* client = new vxSocket(handle, m_kind, true);
    const bool debugger = m_listener->m_debugger;
    int32_t index = -1;
    // The order counts: the limit is tested first, so a full server takes no table entry that
    // would have to be given back. A debugger client needs no entry and keeps index -1.
    const bool room = m_clientCount < m_maxClients && (debugger || (index = NetSlot_Alloc()) >= 0);
    if (!room) {
        client->TakePeerName();
        TraceConsole->Output("Client Refused: %s\n", client->m_peerText);
        // The accepted handle is non-blocking, so a refused client that does not read cannot hold
        // up the step. The delete then closes the connection.
        if (client->Send(kNetRefusalText, kNetRefusalLength) < kNetRefusalLength) TraceConsole->Output("send error");
        delete client;
        return;
    }
    if (!debugger) {
        NetTableEntry& entry = g_NetTable[index];
        entry.ownedByServer = true;
        entry.socket = client;
    }
    client->m_debugger = debugger;
    // This count and the set are raised together, and RemoveClient lowers both.
    ++m_clientCount;
    m_clients.Add(client);
    client->TakePeerName();
    TraceConsole->Output("Client(%d) Connected: %s\n", index, client->m_peerText);
    client->m_peerPort = m_listener->m_peerPort;
    client->m_id = index;
    if (debugger) {
        client->m_debuggerBuffer = new Buffer_Standard(kNetDebuggerBufferSize, 1 /* grow */, 1);
        // The link's replies (up to megabytes) go out whole, each send bounded in time.
        client->SetBlockingSends(kNetDebuggerSendTimeoutMs);
    }
    // Without raw mode the client is only greeted here and no connection event is raised yet; a
    // raw client counts as connected at once.
    if (!m_raw) {
        client->m_serverState = NET_CLIENT_GREETING_SENT;
        if (client->Send(kNetGreetingText, kNetGreetingLength) < kNetGreetingLength) {
            // No greeting, no client: its entry is not left behind.
            RemoveClient(client);
            TraceConsole->Output("send error");
            // A debugger client has no table entry to free, so only the socket itself is retired.
            if (debugger) NetSlot_Retire(client);
            else NetSlot_Free(client);
        }
        return;
    }
    client->m_serverState = NET_CLIENT_CONNECTED;
    NetEvent_Connection(m_id, index, client->m_peerPort, client->m_peerText, true);
}

void vxServer::ReadClient(vxSocket* client) {
    // A true result means the stream is still open. A client marked dead while reading is left
    // alone too, as its end is already under way.
    if (client->ReadStream(this) || client->m_dead) return;
    TraceConsole->Output("Client(%d) Disconnected: %s\n", client->m_id, client->m_peerText);
    // What the event needs is copied first, because the client may no longer be usable once its
    // entry is freed.
    const int32_t formerIndex = client->m_id;
    const int32_t state = client->m_serverState;
    const int32_t port = client->m_peerPort;
    char address[16];
    std::memcpy(address, client->m_peerText, sizeof address);
    RemoveClient(client);
    client->Close();
    client->m_serverState = NET_CLIENT_CLOSED;
    if (client->m_debugger) {
        NetSlot_Retire(client);
        if (state == NET_CLIENT_CONNECTED && g_NetDebuggerHooks.closed != nullptr) g_NetDebuggerHooks.closed(client);
        return;
    }
    NetSlot_Free(client);
    // A client that left in the middle of the greeting was never announced as connected, so its
    // going is not announced either.
    if (state == NET_CLIENT_CONNECTED) NetEvent_Connection(m_id, formerIndex, port, address, false);
}

void vxServer::PollUdp() {
    vxSocket* listener = m_listener;
    pollfd p{listener->m_handle, POLLIN, 0};
    const timespec wait{0, kUdpWaitNanoseconds};
    // Waits at most 100 microseconds for the first datagram; the loop below then drains the queue
    // without waiting.
    if (listener->m_handle < 0 || ppoll(&p, 1, &wait, nullptr) <= 0) return;
    for (int32_t n = 0; n < kMaxDatagramsPerPass && !m_dead && !listener->m_dead; ++n) {
        const int32_t waiting = listener->Available();
        if (waiting <= 0) {
            // An empty datagram reads as nothing waiting: take it off the queue.
            p.revents = 0;
            if (poll(&p, 1, 0) > 0)
                listener->ReceiveFrom(m_receive, m_receiveSize, MSG_DONTWAIT, listener->m_peerText,
                                      &listener->m_peerPort);
            // The pass ends after an empty datagram; any behind it are read on the next step.
            return;
        }
        // For UDP the waiting size is that of the next datagram. An IPv4 datagram carries at most
        // 65507 bytes, so the initial 65536 normally suffice.
        if (waiting > m_receiveSize) {
            m_receive = static_cast<uint8_t*>(MEM_REALLOC(m_receive, m_receiveSize + kNetDatagramGrowth));
            m_receiveSize += kNetDatagramGrowth;
        }
        // The sender's address and port overwrite the listener's own fields, which from then on
        // describe the latest sender and no longer the bound port.
        const int32_t got = listener->ReceiveFrom(m_receive, m_receiveSize, MSG_DONTWAIT, listener->m_peerText,
                                                  &listener->m_peerPort);
        if (got < 0) return;
        HandleMessage(listener, m_receive, got);
    }
}
