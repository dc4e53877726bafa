// The network built-ins, registered in this order:
//   network_create_socket (type) -> index           network_create_socket_ext (type, port) -> index
//   network_create_server (type, port, max) -> index network_create_server_raw (type, port, max) -> index
//   network_connect (socket, host, port) -> 0        network_connect_raw (socket, host, port) -> 0
//   network_send_packet (socket, buffer, size)       network_send_raw (socket, buffer, size)
//   network_send_broadcast (socket, port, buffer, size)
//   network_send_udp (socket, host, port, buffer, size)
//   network_send_udp_raw (socket, host, port, buffer, size)
//   network_resolve (host) -> text                   network_receive_packet (socket, buffer, size) -> 0
//   network_destroy (socket) -> -1                   network_set_timeout (socket, read ms, write ms)
//   network_set_config (parameter, value)

#include "Files/Networking/Function_Network.h"

#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Networking/Linux/Net_ErrorsM.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Reliable.h"
#include "Files/Networking/Network_Table.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

// The first argument of network_set_config. It decides how the second is read: milliseconds for
// the connect timeout, an on/off number for non-blocking connects, and a socket index for the two
// reliable settings.
enum NetConfigParameter : int32_t {
    NET_CONFIG_CONNECT_TIMEOUT = 0,
    NET_CONFIG_NONBLOCKING = 1,
    NET_CONFIG_RELIABLE_ON = 2,
    NET_CONFIG_RELIABLE_OFF = 3,
};

// Gives every built-in below the one signature that Code_Function_Add is handed; the macro is
// undefined again after the last of them.
#define NET_BUILTIN(name)                                                                                  \
    void name([[maybe_unused]] ScriptValue* result, CInstance*, CInstance*, [[maybe_unused]] int32_t argc, \
              [[maybe_unused]] ScriptValue* args)

void Report(const char* text) { Error_Report(text, false); }

// argc must be the length of kinds, each argument of its kind ('r' a number, 's' a string).
bool CheckArgs(int32_t argc, const ScriptValue* args, const char* kinds) {
    // With kinds "rsr" a call needs exactly three arguments: number, string, number. Callers store
    // their failure result before calling this, so they can simply return when it answers false.
    if (argc != static_cast<int32_t>(std::strlen(kinds))) {
        Report("Illegal argument count");
        return false;
    }
    for (int32_t i = 0; i < argc; ++i) {
        const bool ok = kinds[i] == 's' ? args[i].Kind() == VALUE_STRING : Arg_IsNumber(args[i]);
        if (!ok) {
            Report("Illegal argument type");
            return false;
        }
    }
    return true;
}

int32_t Int(const ScriptValue* args, int32_t n) { return Arg_GetInt32(args, n); }

// The bytes a send may take from the buffer: the size asked for, cut to what the buffer holds.
int32_t SendableSize(const IBuffer* buffer, int32_t size) {
    // A request for 300 bytes from a buffer of 256 sends 256, and a negative size sends 0, so the
    // send never reads past the buffer's data.
    if (size < 0) return 0;
    return size > buffer->m_Size ? buffer->m_Size : size;
}

// The socket entry of a connect: a plain socket (not a server); null after reporting.
vxSocket* ConnectTarget(int32_t index) {
    // An entry that holds a server has no socket of its own, so it is refused in the same way as
    // an index without an entry.
    NetTableEntry* entry = NetSlot_Get(index);
    if (entry == nullptr || entry->socket == nullptr) {
        Report("Illegal socket index");
        return nullptr;
    }
    return entry->socket;
}

// The socket and the buffer of a send; false when either is missing.
bool SendTarget(int32_t index, int32_t bufferId, vxSocket** socket, IBuffer** buffer) {
    *socket = NetSlot_Socket(index);
    *buffer = Buffer_Get(bufferId);
    // Both outputs are written even on failure, and nothing is reported here; the callers answer
    // -1.
    return *socket != nullptr && *buffer != nullptr;
}

// Takes the slot first, so a full table is noticed before any socket exists. The socket gets its
// receive buffer and its own index as id before it is put into the table. Returns the index, or -1
// after a report.
int32_t CreateSocket(int32_t kind) {
    if (kind == NET_SOCKET_BLUETOOTH) Report("Error: Bluetooth not yet implemented");
    const int32_t index = NetSlot_Alloc();
    if (index < 0) {
        Report("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new vxSocket(kind);
    socket->AllocBuffer(kNetSocketBufferSize);
    socket->m_id = index;
    g_NetTable[index].socket = socket;
    return index;
}

NET_BUILTIN(F_NetworkCreateSocket) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "r")) return;
    const int32_t index = CreateSocket(Int(args, 0));
    if (index < 0) return;
    vxSocket* socket = g_NetTable[index].socket;
    // Only a UDP socket gets its system handle at this point; a TCP socket is returned without
    // one.
    if (socket->m_kind == NET_SOCKET_UDP) socket->CreateHandle();
    *result = ScriptValue_Real(index);
}

NET_BUILTIN(F_NetworkCreateSocketExt) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "rr")) return;
    const int32_t index = CreateSocket(Int(args, 0));
    if (index < 0) return;
    vxSocket* socket = g_NetTable[index].socket;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // Binds on every local interface rather than a single address.
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // The cast keeps the low 16 bits, so a port of 70000 becomes 4464. Port 0 lets the system pick
    // a free one.
    any.sin_port = htons(static_cast<uint16_t>(Int(args, 1)));
    // The handle must exist before the bind; the short circuit skips the bind when creating it
    // fails.
    if (!socket->CreateHandle() || socket->Bind(any) != 0) {
        // The socket is already in the table here, so it is given up through its entry, and the
        // script gets the -1 stored above.
        Network_DestroyEntry(index);
        return;
    }
    *result = ScriptValue_Real(index);
}

void CreateServer(ScriptValue* result, int32_t argc, ScriptValue* args, bool raw) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "rrr")) return;
    const int32_t kind = Int(args, 0);
    const int32_t maximum = Int(args, 2);
    // Maximums from 1 up to and including kNetMaxServerClients pass. Both limits are checked
    // before a slot is taken, so a refusal leaves nothing to undo.
    if (maximum > kNetMaxServerClients) {
        char text[128];
        std::snprintf(text, sizeof text, "Maximum number of clients for server must be less than %d on this platform",
                      kNetMaxServerClients);
        Report(text);
        return;
    }
    if (maximum < 1) {
        Report("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (kind == NET_SOCKET_BLUETOOTH) Report("Error: Bluetooth not yet implemented");
    const int32_t index = NetSlot_Alloc();
    if (index < 0) {
        Report("Cannot allocate anymore sockets");
        return;
    }
    auto* server = new vxServer(raw);
    // The server is not in the table until it has started. On failure it is therefore deleted
    // directly and the reserved slot is put back to a default entry, instead of going through
    // Network_DestroyEntry.
    if (server->Start(kind, Int(args, 1), maximum, false) != 0) {
        delete server;
        g_NetTable[index] = NetTableEntry{};
        return;
    }
    g_NetTable[index].server = server;
    // The id is the table index, the same number the script receives.
    server->SetId(index);
    *result = ScriptValue_Real(index);
}

NET_BUILTIN(F_NetworkCreateServer) { CreateServer(result, argc, args, false); }
NET_BUILTIN(F_NetworkCreateServerRaw) { CreateServer(result, argc, args, true); }

// Serves both connect built-ins; framed selects ConnectFramed for network_connect, while the raw
// variant calls Connect. A bad argument list answers 0 and a missing socket -1; otherwise the
// result is whatever the connect returned.
void ConnectSocket(ScriptValue* result, int32_t argc, ScriptValue* args, bool framed) {
    *result = ScriptValue_Real(0);
    if (!CheckArgs(argc, args, "rsr")) return;
    vxSocket* socket = ConnectTarget(Int(args, 0));
    if (socket == nullptr) {
        *result = ScriptValue_Real(-1);
        return;
    }
    const char* host = Arg_GetString(args, 1);
    const int32_t port = Int(args, 2);
    *result = ScriptValue_Real(framed ? socket->ConnectFramed(host, port) : socket->Connect(host, port));
    // Network_Poll does this too at its end; doing it here means that entries retired during the
    // connect need not wait for the next poll.
    NetSlot_FlushRetired();
}

NET_BUILTIN(F_NetworkConnect) { ConnectSocket(result, argc, args, true); }
NET_BUILTIN(F_NetworkConnectRaw) { ConnectSocket(result, argc, args, false); }

// Serves network_send_packet (framed) and network_send_raw. The result is the socket's own answer,
// or -1 when the arguments, the socket or the buffer are not usable.
void SendStream(ScriptValue* result, int32_t argc, ScriptValue* args, bool framed) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "rrr")) return;
    vxSocket* socket = nullptr;
    IBuffer* buffer = nullptr;
    if (!SendTarget(Int(args, 0), Int(args, 1), &socket, &buffer)) return;
    const int32_t size = SendableSize(buffer, Int(args, 2));
    *result = ScriptValue_Real(framed ? socket->SendFramed(buffer->m_pData, size) : socket->Send(buffer->m_pData, size));
}

NET_BUILTIN(F_NetworkSendPacket) { SendStream(result, argc, args, true); }
NET_BUILTIN(F_NetworkSendRaw) { SendStream(result, argc, args, false); }

NET_BUILTIN(F_NetworkSendBroadcast) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "rrrr")) return;
    vxSocket* socket = NetSlot_Socket(Int(args, 0));
    if (socket == nullptr) return;
    IBuffer* buffer = Buffer_Get(Int(args, 2));
    // Unlike the other sends, a missing buffer is reported here; a missing socket still fails
    // silently with -1.
    if (buffer == nullptr) {
        Report("Illegal Buffer ID");
        return;
    }
    const int32_t size = SendableSize(buffer, Int(args, 3));
    // The broadcast's own count is used only to detect failure. On success the script gets the
    // size after cutting: asking for 100 bytes of a 64 byte buffer answers 64, while a negative
    // value is passed on unchanged.
    const int32_t sent = socket->Broadcast(Int(args, 1), buffer->m_pData, size);
    *result = ScriptValue_Real(sent < 0 ? sent : size);
}

// Checks only the argument kinds; looking up the socket and buffer and cutting the size happen in
// Net_SendUdp, which code outside this file can call with the same effect.
void SendUdpPacket(ScriptValue* result, int32_t argc, ScriptValue* args, bool framed) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "rsrrr")) return;
    *result = ScriptValue_Real(
        Net_SendUdp(Int(args, 0), Arg_GetString(args, 1), Int(args, 2), Int(args, 3), Int(args, 4), framed));
}

NET_BUILTIN(F_NetworkSendUdp) { SendUdpPacket(result, argc, args, true); }
NET_BUILTIN(F_NetworkSendUdpRaw) { SendUdpPacket(result, argc, args, false); }

NET_BUILTIN(F_NetworkResolve) {
    // Set first, so that the result is defined on the paths that fail: wrong arguments or a host
    // that gives no text.
    ScriptValue_SetString(result, nullptr);
    if (!CheckArgs(argc, args, "s")) return;
    char* text = Net_ResolveText(Arg_GetString(args, 0));
    if (text != nullptr) ScriptValue_SetString(result, text);
    // The resolved text is owned here and must be freed after the result has been set from it.
    MemoryManager_Free(text);
}

NET_BUILTIN(F_NetworkReceivePacket) {
    *result = ScriptValue_Real(0);
    if (!CheckArgs(argc, args, "rrr")) return;
    // Only the buffer id is checked; the call reads no data and answers 0 in every case. Incoming
    // data is read by Network_Poll.
    if (Buffer_Get(Int(args, 1)) == nullptr) Report("Illegal Buffer ID");
}

NET_BUILTIN(F_NetworkDestroy) {
    *result = ScriptValue_Real(-1);
    if (!CheckArgs(argc, args, "r")) return;
    // The result stays -1 even when an entry was destroyed, so a script cannot tell success from
    // it.
    Network_DestroyEntry(Int(args, 0));
}

NET_BUILTIN(F_NetworkSetTimeout) {
    *result = ScriptValue_Real(0);
    if (!CheckArgs(argc, args, "rrr")) return;
    vxSocket* socket = NetSlot_Socket(Int(args, 0));
    // An index without a socket answers 0 and changes nothing.
    if (socket != nullptr) *result = ScriptValue_Real(socket->SetTimeouts(Int(args, 1), Int(args, 2)));
}

NET_BUILTIN(F_NetworkSetConfig) {
    *result = ScriptValue_Real(0);
    if (argc != 2) {
        Report("Illegal argument count");
        return;
    }
    if (!Arg_IsNumber(args[0]) && !Arg_IsNumber(args[1])) {
        Report("Illegal argument type");
        return;
    }
    const int32_t value = Int(args, 1);
    switch (Int(args, 0)) {
        case NET_CONFIG_CONNECT_TIMEOUT: g_NetConfig.connectTimeoutMs = value; break;
        // Uses the real number instead of the integer above: 0.75 switches non-blocking connects
        // on, 0.5 leaves them off.
        case NET_CONFIG_NONBLOCKING: g_NetConfig.nonBlockingConnect = Arg_GetReal(args, 1) > 0.5; break;
        case NET_CONFIG_RELIABLE_ON:
        case NET_CONFIG_RELIABLE_OFF:
            // Here the value is a socket index. Both parameters share this body and the comparison
            // picks the flag: 2 sets it, 3 clears it. An index without a socket is ignored and
            // still answers 0.
            if (vxSocket* socket = NetSlot_Socket(value); socket != nullptr)
                socket->m_reliable = Int(args, 0) == NET_CONFIG_RELIABLE_ON;
            break;
        default:
            Report("network_set_config : unknown parameter");
            *result = ScriptValue_Real(-1);
    }
}

#undef NET_BUILTIN

}  // namespace

// The common path of both UDP built-ins. Returns -1 when the socket or the buffer is missing,
// otherwise the answer of the send that was chosen.
double Net_SendUdp(int32_t socketIndex, const char* host, int32_t port, int32_t bufferId, int32_t size, bool framed) {
    vxSocket* socket = nullptr;
    IBuffer* buffer = nullptr;
    if (!SendTarget(socketIndex, bufferId, &socket, &buffer)) return -1;
    size = SendableSize(buffer, size);
    // Reliable delivery needs both a framed send and the socket's reliable flag, so
    // network_send_udp_raw goes straight to the socket even when the flag is set.
    if (framed && socket->m_reliable) return Reliable_Send(socketIndex, host, port, buffer->m_pData, size);
    return socket->SendToFramed(host, port, buffer->m_pData, size, framed);
}

void Network_Poll() {
    {
        // Events run during the walk may destroy entries. The guard lives through the whole walk
        // and the reliable pass, and the surrounding braces end it before NetSlot_FlushRetired, so
        // retired objects are let go only once this loop no longer holds pointers to them.
        const NetBusy busy;
        for (int32_t i = 0; i < kNetTableSize; ++i) {
            // A reference, not a copy: the tests after PollConnect must see the slot as the events
            // left it.
            const NetTableEntry& entry = g_NetTable[i];
            if (!entry.inUse) continue;
            if (entry.server != nullptr) {
                // A server does its own polling; sockets it owns also sit in the table, and
                // ownedByServer keeps this loop from reading them a second time.
                entry.server->Poll();
                continue;
            }
            vxSocket* socket = entry.socket;
            if (socket == nullptr) continue;
            // Data left over from earlier sends goes out before the connection is checked and
            // anything new is read.
            if (socket->UnsentBytes() > 0) socket->DrainUnsent(Timing_Time());
            // The test that follows compares the slot with the saved pointer before it looks at
            // the receive buffer and the connection flags, so a socket that has left its slot is
            // skipped without reading those fields.
            socket->PollConnect();
            // Its connect event may have destroyed it.
            if (!entry.inUse || entry.socket != socket || socket->m_receive == nullptr || entry.ownedByServer ||
                socket->m_connecting || socket->m_greetingInProgress)
                continue;
            // Reached only by a socket that has a receive buffer, is not owned by a server and has
            // finished connecting and greeting. Kinds other than TCP and UDP read nothing.
            if (socket->m_kind == NET_SOCKET_TCP) socket->ReadStream(nullptr);
            else if (socket->m_kind == NET_SOCKET_UDP) socket->ReadDatagrams();
        }
        // Runs once per poll, after all slots have been visited and still under the guard.
        Reliable_Pass();
    }
    NetSlot_FlushRetired();
}

void Network_Register() {
    // Every slot is emptied first, so registering again starts from a clear table instead of
    // keeping sockets and servers of an earlier run.
    for (int32_t i = 0; i < kNetTableSize; ++i) Network_DestroyEntry(i);
    // The number after each function is its argument count. It has to agree with the count the
    // function checks itself, such as 5 for the kinds "rsrrr", so change both together.
    Code_Function_Add("network_create_socket", F_NetworkCreateSocket, 1, false);          // (type) -> index
    Code_Function_Add("network_create_socket_ext", F_NetworkCreateSocketExt, 2, false);   // (type, port) -> index
    Code_Function_Add("network_create_server", F_NetworkCreateServer, 3, false);          // (type, port, max) -> index
    Code_Function_Add("network_create_server_raw", F_NetworkCreateServerRaw, 3, false);   // (type, port, max) -> index
    Code_Function_Add("network_connect", F_NetworkConnect, 3, false);                     // (socket, host, port) -> 0
    Code_Function_Add("network_connect_raw", F_NetworkConnectRaw, 3, false);              // (socket, host, port) -> 0
    Code_Function_Add("network_send_packet", F_NetworkSendPacket, 3, false);              // (socket, buffer, size) -> sent
    Code_Function_Add("network_send_raw", F_NetworkSendRaw, 3, false);                    // (socket, buffer, size) -> sent
    Code_Function_Add("network_send_broadcast", F_NetworkSendBroadcast, 4, false);        // (socket, port, buffer, size)
    Code_Function_Add("network_send_udp", F_NetworkSendUdp, 5, false);         // (socket, host, port, buffer, size)
    Code_Function_Add("network_send_udp_raw", F_NetworkSendUdpRaw, 5, false);  // (socket, host, port, buffer, size)
    Code_Function_Add("network_resolve", F_NetworkResolve, 1, false);                     // (host) -> text
    Code_Function_Add("network_receive_packet", F_NetworkReceivePacket, 3, false);        // (socket, buffer, size) -> 0
    Code_Function_Add("network_destroy", F_NetworkDestroy, 1, false);                     // (socket) -> -1
    Code_Function_Add("network_set_timeout", F_NetworkSetTimeout, 3, false);              // (socket, read, write) -> 0
    Code_Function_Add("network_set_config", F_NetworkSetConfig, 2, false);                // (parameter, value) -> 0
}
