#pragma once
// Reliable UDP: a UDP socket switched into reliable mode sends each
// network_send_udp packet as
//   u32 CRC-32 of every byte after it (CRC32_Bytes), u32 kind, u32 packet id, payload
// (kind 1 data, 2 acknowledgement carrying u32 ids, 0 plain without an id,
// only ever received). The first reliable "hi" of a run travels as
//   41 17 a1 a1 01 00 00 00 01 00 00 00 68 69
// The sender keeps every packet and sends it again every 3 s (the oldest,
// one per step) until its id is acknowledged; the receiver drops damaged and
// duplicate packets (a window of the last 255 ids per peer) and acknowledges
// about once a second, at once when 254 ids wait. Packet ids come from one
// counter for the whole run, from 1. Main thread only.
//
// Bounds: at most kReliableMaxPeers peer records (the least recently heard
// one makes room for a new peer, and the packets waiting to go to it are
// dropped); a destroyed socket's packets are not sent
// again (Reliable_ForgetSocket). A peer that never acknowledges cannot make
// the acknowledgements to it pile up: each goes out at most
// kReliableAckSends times, and at most kReliablePeerAcks wait for one peer
// (a new one puts out the oldest).

#include <cstdint>

constexpr int32_t kReliableHeaderSize = 12;
constexpr int32_t kReliableWindow = 255;
constexpr int32_t kReliableMaxPeers = 256;
constexpr float kReliableResendSeconds = 3.0f;
constexpr float kReliableAckSeconds = 1.0f;
constexpr int32_t kReliableAckSends = 5;
constexpr int32_t kReliablePeerAcks = 16;

enum ReliablePacketKind : uint32_t {
    RELIABLE_PLAIN = 0,
    RELIABLE_DATA = 1,
    RELIABLE_ACK = 2,
};

// Sends size bytes as reliable data through the socket's entry: the payload
// bytes sent, a send failure as it came, or -4 when no more than the header went out.
int32_t Reliable_Send(int32_t socketIndex, const char* address, int32_t port, const uint8_t* data, int32_t size);
// Checks and takes an incoming packet: the payload and its length, or null
// when the packet is dropped or carried no data.
const uint8_t* Reliable_Receive(int32_t socketIndex, const uint8_t* packet, int32_t length, const char* address,
                                int32_t port, int32_t* outLength);
// The per-step pass: due acknowledgements, then at most one resend.
void Reliable_Pass();
// Removes the resend entry of the id; false when none has it.
bool Reliable_Acknowledge(uint32_t packetId);
// Drops the resend entries of a socket that is being destroyed.
void Reliable_ForgetSocket(int32_t socketIndex);

int32_t Reliable_PendingResends();
int32_t Reliable_PeerCount();
// Tests: empties both lists and starts the ids at 1 again.
void Reliable_ResetForTests();
