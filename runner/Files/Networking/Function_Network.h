#pragma once
// The network built-ins (the "Networking.." family), the per-step network
// poll and the UDP send they share. Script arguments are checked: a wrong
// count or kind is the non-fatal "Illegal argument count" / "Illegal argument
// type", an index that names no socket is refused, and a send never reads
// past the end of its buffer (the size is cut to the buffer's).

#include <cstdint>

// Empties the socket table and registers the sixteen built-ins.
void Network_Register();
// Every step: connects and greetings finished, servers' passes, sockets read,
// then the reliable layer's pass.
void Network_Poll();
// A UDP send of size bytes of the buffer (framed: with the 12-byte header, or
// through the reliable layer on a reliable socket); -1 for a bad index or buffer.
double Net_SendUdp(int32_t socketIndex, const char* host, int32_t port, int32_t bufferId, int32_t size, bool framed);
