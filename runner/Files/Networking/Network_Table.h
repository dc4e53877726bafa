#pragma once
// The table behind the socket and server indices scripts hold: 1024 entries,
// each empty or holding one socket or one server. A client a server accepted
// takes an entry of its own, marked as owned by that server. Also the
// network configuration that the built-ins set. POSIX sockets need no
// start-up call before the first one is made. Main thread only.

#include <cstdint>

class vxSocket;
class vxServer;

constexpr int32_t kNetTableSize = 1024;
constexpr int32_t kNetDefaultConnectTimeoutMs = 50000;

struct NetTableEntry {
    bool inUse = false;
    bool ownedByServer = false;
    vxSocket* socket = nullptr;
    vxServer* server = nullptr;
};

extern NetTableEntry g_NetTable[kNetTableSize];

struct NetConfig {
    int32_t connectTimeoutMs = kNetDefaultConnectTimeoutMs;
    bool nonBlockingConnect = false;
};
extern NetConfig g_NetConfig;

// The lowest free entry, marked in use; -1 when all are taken.
int32_t NetSlot_Alloc();
// Clears the entry holding the socket and deletes the socket (and a server it
// holds); its index, or -1 when no entry holds it.
int32_t NetSlot_Free(vxSocket* socket);
// The entry of a valid index (0 to 1023, in use), or null.
NetTableEntry* NetSlot_Get(int32_t index);
// The socket a built-in acts on: the entry's socket, or its server's listening socket.
vxSocket* NetSlot_Socket(int32_t index);
int32_t NetSlot_InUseCount();

// Destroying happens while sockets may be on the stack (a script destroys a
// socket from the event its own read delivered): a retired socket or server
// is closed and marked dead at once and deleted by NetSlot_FlushRetired, which
// the poll and the built-ins call once no network code is running.
void NetSlot_Retire(vxSocket* socket);
void NetSlot_Retire(vxServer* server);
void NetSlot_FlushRetired();
// Network code running (a poll, a blocking greeting, an event being delivered).
struct NetBusy {
    NetBusy();
    ~NetBusy();
    NetBusy(const NetBusy&) = delete;
    NetBusy& operator=(const NetBusy&) = delete;
};

// Every server's pass (a blocking greeting lets servers of the same program answer).
void Network_PollServers();
// Destroys an entry as network_destroy does (nothing for an entry not in use).
void Network_DestroyEntry(int32_t index);
// Every entry destroyed, the configuration back to its start (shutdown).
void Network_Shutdown();
