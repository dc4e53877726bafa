/*
 * Hands out slots of a fixed table, resolves indices to sockets and servers, and takes them apart
 * again. Removal has two stages: NetSlot_Retire closes an object and queues it, and
 * NetSlot_FlushRetired deletes the queue once no NetBusy guard is alive. Pointers held further up
 * the call stack therefore stay valid until the network code has returned.
 */
#include "Files/Networking/Network_Table.h"

#include <vector>

#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Reliable.h"

NetTableEntry g_NetTable[kNetTableSize];
NetConfig g_NetConfig;

namespace {

// The number of live NetBusy guards; a count rather than a flag because guards can nest.
int32_t s_busy = 0;
std::vector<vxSocket*> s_retiredSockets;
std::vector<vxServer*> s_retiredServers;

}  // namespace

NetBusy::NetBusy() { ++s_busy; }
NetBusy::~NetBusy() { --s_busy; }

int32_t NetSlot_Alloc() {
    for (int32_t i = 0; i < kNetTableSize; ++i) {
        if (g_NetTable[i].inUse) continue;
        g_NetTable[i] = NetTableEntry{true, false, nullptr, nullptr};
        return i;
    }
    return -1;
}

int32_t NetSlot_Free(vxSocket* socket) {
    for (int32_t i = 0; i < kNetTableSize; ++i) {
        NetTableEntry& entry = g_NetTable[i];
        // The null test matters because entries holding only a server also have a null socket and
        // would match.
        if (!entry.inUse || entry.socket != socket || socket == nullptr) continue;
        vxServer* server = entry.server;
        entry = NetTableEntry{};
        NetSlot_Retire(socket);
        if (server != nullptr) NetSlot_Retire(server);
        return i;
    }
    return -1;
}

NetTableEntry* NetSlot_Get(int32_t index) {
    if (index < 0 || index >= kNetTableSize || !g_NetTable[index].inUse) return nullptr;
    return &g_NetTable[index];
}

vxSocket* NetSlot_Socket(int32_t index) {
    NetTableEntry* entry = NetSlot_Get(index);
    if (entry == nullptr) return nullptr;
    if (entry->socket != nullptr) return entry->socket;
    return entry->server != nullptr ? entry->server->m_listener : nullptr;
}

int32_t NetSlot_InUseCount() {
    int32_t n = 0;
    for (const NetTableEntry& entry : g_NetTable) n += entry.inUse ? 1 : 0;
    return n;
}

void NetSlot_Retire(vxSocket* socket) {
    // The dead mark keeps an object from being queued, and so deleted, twice.
    if (socket == nullptr || socket->m_dead) return;
    socket->Close();
    socket->m_dead = true;
    s_retiredSockets.push_back(socket);
}

void NetSlot_Retire(vxServer* server) {
    if (server == nullptr || server->m_dead) return;
    if (server->m_listener != nullptr) server->m_listener->Close();
    server->m_dead = true;
    s_retiredServers.push_back(server);
}

void NetSlot_FlushRetired() {
    if (s_busy > 0) return;
    for (vxSocket* socket : s_retiredSockets) delete socket;
    for (vxServer* server : s_retiredServers) delete server;
    s_retiredSockets.clear();
    s_retiredServers.clear();
}

void Network_PollServers() {
    // Keeps sockets and servers retired during a Poll in memory until the loop is done.
    const NetBusy busy;
    for (int32_t i = 0; i < kNetTableSize; ++i)
        if (g_NetTable[i].inUse && g_NetTable[i].server != nullptr) g_NetTable[i].server->Poll();
}

void Network_DestroyEntry(int32_t index) {
    NetTableEntry* entry = NetSlot_Get(index);
    if (entry == nullptr) return;
    // Both pointers are copied out first, because the entry is cleared before its objects are
    // taken apart.
    vxSocket* socket = entry->socket;
    vxServer* server = entry->server;
    *entry = NetTableEntry{};
    if (server != nullptr) {
        server->ReleaseClients();
        NetSlot_Retire(server);
    }
    if (socket != nullptr) {
        // Any server may still list this socket as a client, so each one drops it before the
        // socket can be deleted.
        for (NetTableEntry& other : g_NetTable)
            if (other.inUse && other.server != nullptr) other.server->RemoveClient(socket);
        socket->m_serverState = NET_CLIENT_CLOSED;
        NetSlot_Retire(socket);
    }
    // Its packets would go out through whatever socket takes the index next.
    Reliable_ForgetSocket(index);
    // Does nothing while a guard is alive; the objects then wait for a later flush.
    NetSlot_FlushRetired();
}

void Network_Shutdown() {
    for (int32_t i = 0; i < kNetTableSize; ++i) Network_DestroyEntry(i);
    NetSlot_FlushRetired();
    g_NetConfig = NetConfig{};
}
