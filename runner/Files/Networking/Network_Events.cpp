/*
 * Turns a network occurrence into key/value pairs in one shared map and runs the scripts' handlers
 * before returning to the caller. The three senders keep the same order: PrepareMap empties or
 * makes the map, Add fills it, and Perform publishes its index while the handlers run. The map's
 * contents therefore last only until the next network event.
 */
#include "Files/Networking/Network_Events.h"

#include "Files/Networking/Async_Requests.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Table.h"
#include "Files/Object/Event_Class.h"
#include "Files/Run/Run_Step.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

int32_t s_map = -1;

// The map emptied, or made when there is none (also when a script destroyed it).
CDS_Map* PrepareMap() {
    CDS_Map* map = s_map >= 0 ? DsMap_Get(s_map) : nullptr;
    if (map != nullptr) {
        map->Clear();
        return map;
    }
    map = new CDS_Map();
    s_map = DsMap_AllocSlot();
    DsTable_Store(&g_DsMaps, s_map, map);
    return map;
}

void Add(CDS_Map* map, const char* key, double value) { map->AddStringKey(key, value, nullptr); }
// A null text is stored as an empty string.
void Add(CDS_Map* map, const char* key, const char* text) { map->AddStringKey(key, 0.0, text != nullptr ? text : ""); }

// Event 68 on every instance of each object that handles it; data events
// perform without the room-change filter.
void Perform(bool data) {
    g_RunState.asyncLoad = s_map;
    Event_PerformListed(EVENT_OTHER, ASYNC_EVENT_NETWORKING, !data);
    // Outside the event async_load names no map, though s_map itself stays alive for reuse.
    g_RunState.asyncLoad = -1;
}

}  // namespace

void NetEvent_Connection(int32_t serverIndex, int32_t socketIndex, int32_t port, const char* address, bool connected) {
    CDS_Map* map = PrepareMap();
    Add(map, "type", connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
    Add(map, "id", serverIndex);
    Add(map, "socket", socketIndex);
    Add(map, "port", port);
    Add(map, "ip", address);
    Perform(false);
}

void NetEvent_ConnectResult(int32_t socketIndex, bool succeeded) {
    // The slot may hold no socket; the event then still goes out, with an empty "ip" and port 0.
    const vxSocket* socket = NetSlot_Socket(socketIndex);
    CDS_Map* map = PrepareMap();
    Add(map, "type", NETWORK_EVENT_NONBLOCKING_CONNECT);
    Add(map, "socket", socketIndex);
    Add(map, "id", socketIndex);
    Add(map, "succeeded", succeeded ? 1.0 : 0.0);
    Add(map, "ip", socket != nullptr ? socket->m_peerText : "");
    Add(map, "port", socket != nullptr ? socket->m_peerPort : 0);
    Perform(false);
}

void NetEvent_Data(int32_t index, int32_t bufferId, int32_t size) {
    // The address is read from the socket's kept peer fields, so whoever receives the data has to
    // fill those in before delivering it.
    const vxSocket* socket = NetSlot_Socket(index);
    CDS_Map* map = PrepareMap();
    Add(map, "type", NETWORK_EVENT_DATA);
    Add(map, "id", index);
    Add(map, "buffer", bufferId);
    Add(map, "size", size);
    Add(map, "ip", socket != nullptr ? socket->m_peerText : "");
    Add(map, "port", socket != nullptr ? socket->m_peerPort : 0);
    Perform(true);
}

int32_t NetEvent_MapIndex() { return s_map; }

void NetEvent_ResetForTests() {
    if (s_map >= 0) DsTable_Destroy(&g_DsMaps, s_map);
    s_map = -1;
}
