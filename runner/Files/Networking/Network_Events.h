#pragma once
// The "Networking" asynchronous events (other event 68). Unlike the other
// asynchronous results they do not wait for the asynchronous phase: each is
// delivered at once, inside the network poll or the built-in that caused it,
// to every instance of the objects that handle event 68, with `async_load`
// naming one map that is reused (emptied) for every network event:
//
//   connect / disconnect  {"type" 1 or 2, "id" server, "socket" client, "port", "ip"}
//   data                  {"type" 3, "id" receiver, "buffer", "size", "ip", "port"}
//   non-blocking connect  {"type" 4, "socket", "id" (the same), "succeeded" 1 or 0, "ip", "port"}
//
// A data event's buffer is deleted right after the event: scripts read it there.

#include <cstdint>

enum NetworkEventType : int32_t {
    NETWORK_EVENT_CONNECT = 1,
    NETWORK_EVENT_DISCONNECT = 2,
    NETWORK_EVENT_DATA = 3,
    NETWORK_EVENT_NONBLOCKING_CONNECT = 4,
};

void NetEvent_Connection(int32_t serverIndex, int32_t socketIndex, int32_t port, const char* address, bool connected);
void NetEvent_ConnectResult(int32_t socketIndex, bool succeeded);
void NetEvent_Data(int32_t index, int32_t bufferId, int32_t size);

// The index of the reused event map (-1 before the first event).
int32_t NetEvent_MapIndex();
// Tests: forgets the map (destroying it) so the next event makes a new one.
void NetEvent_ResetForTests();
