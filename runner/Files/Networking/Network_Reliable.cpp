/*
 * Turns a socket's datagrams into numbered, checksummed packets and repeats them until the peer
 * confirms them. Outgoing data and acknowledgements both pass through SendPacket, which leaves a
 * copy in s_resends. Incoming packets go through Reliable_Receive, which notes their ids in the
 * sender's record in s_peers and lets acknowledged ids remove entries from s_resends.
 * Reliable_Pass has to be called repeatedly, since it sends the waiting acknowledgements and the
 * repeats.
 */
#include "Files/Networking/Network_Reliable.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Clock.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Networking/Network_Table.h"
#include "Platform/Console.h"

namespace {

// One sent packet waiting for its acknowledgement. It names the socket by table index, not by
// pointer, so a repeat looks the socket up afresh.
struct ReliableResendEntry {
    uint32_t packetId;
    std::vector<uint8_t> packet;  // header included
    std::string address;
    int32_t port;
    int32_t socketIndex;
    int64_t lastSend;
    uint32_t kind;
    int32_t sends;
};

bool GoesTo(const ReliableResendEntry& e, int32_t socketIndex, const std::string& address, int32_t port) {
    return e.socketIndex == socketIndex && e.port == port && e.address == address;
}

// What has been received from one address, port and socket index. The slots from ackStart up to,
// but not including, writeIndex hold ids still to be acknowledged; equal indices mean none. Older
// ids stay in the ring to recognise duplicates.
struct ReliablePeer {
    std::string address;
    int32_t port;
    int32_t socketIndex;
    uint32_t ring[kReliableWindow] = {};
    uint8_t ackStart = 0;
    uint8_t writeIndex = 0;
    int64_t lastAck = 0;
    int64_t lastHeard = 0;
};

uint32_t s_nextPacketId = 1;
std::list<ReliableResendEntry> s_resends;  // oldest send first
std::list<ReliablePeer> s_peers;           // in order of creation

// Clock values are in microseconds, and the limit itself does not count as elapsed: a difference
// of 3,000,000 against 3 seconds is still false.
bool Elapsed(int64_t since, float seconds) {
    return static_cast<float>(Network_Now() - since) / 1000000.0f > seconds;
}

// Sends the packet as a raw datagram through the socket of the index (nothing
// when the index no longer names a socket).
int32_t SendRaw(int32_t socketIndex, const std::string& address, int32_t port, const std::vector<uint8_t>& packet) {
    vxSocket* socket = NetSlot_Socket(socketIndex);
    if (socket == nullptr) return -1;
    return socket->SendToFramed(address.c_str(), port, packet.data(), static_cast<int32_t>(packet.size()), false);
}

// Builds, checksums, sends and keeps a packet of the kind with the next id.
int32_t SendPacket(int32_t socketIndex, const char* address, int32_t port, uint32_t kind, const uint8_t* data,
                   int32_t size) {
    // The id is used up even when the send fails, so no later packet shares it with the kept copy.
    const uint32_t id = s_nextPacketId++;
    std::vector<uint8_t> packet(static_cast<size_t>(kReliableHeaderSize) + static_cast<size_t>(size));
    Net_WriteU32(packet.data() + 4, kind);
    Net_WriteU32(packet.data() + 8, id);
    if (size > 0) std::memcpy(packet.data() + kReliableHeaderSize, data, static_cast<size_t>(size));
    // The checksum comes last because it covers the kind, id and payload written above. For a
    // 2-byte payload the packet is 14 bytes and the checksum covers the last 10.
    Net_WriteU32(packet.data(), CRC32_Bytes(packet.data() + 4, static_cast<int32_t>(packet.size()) - 4));
    const int32_t result = SendRaw(socketIndex, address, port, packet);
    if (kind == RELIABLE_ACK) {
        // The oldest acknowledgement still waiting for this peer makes room.
        const std::string to(address);
        int32_t waiting = 0;
        auto oldest = s_resends.end();
        for (auto it = s_resends.begin(); it != s_resends.end(); ++it) {
            if (it->kind != RELIABLE_ACK || !GoesTo(*it, socketIndex, to, port)) continue;
            // The lowest id marks the oldest, not the list position, because Reliable_Pass moves
            // repeated entries to the back.
            if (oldest == s_resends.end() || it->packetId < oldest->packetId) oldest = it;
            ++waiting;
        }
        // Erasing before the new entry is added keeps the count at the limit: 16 waiting become
        // 15, then 16 again.
        if (waiting >= kReliablePeerAcks) s_resends.erase(oldest);
    }
    // Kept whatever the send returned, so a packet whose first send failed is tried again by
    // Reliable_Pass.
    s_resends.push_back(
        ReliableResendEntry{id, std::move(packet), address, port, socketIndex, Network_Now(), kind, 1});
    return result;
}

ReliablePeer* FindPeer(const char* address, int32_t port, int32_t socketIndex) {
    for (ReliablePeer& p : s_peers)
        if (p.port == port && p.socketIndex == socketIndex && p.address == address) return &p;
    return nullptr;
}

// Sends all waiting ids in one acknowledgement packet. The index difference can wrap: with
// ackStart 250 and writeIndex 4 it is -246, plus 255 gives 9 ids, from slots 250 to 254 and 0 to
// 3.
void Flush(ReliablePeer& peer) {
    int32_t pending = peer.writeIndex - peer.ackStart;
    if (pending < 0) pending += kReliableWindow;
    // lastAck stays untouched here, so after a quiet spell the first new id is acknowledged on the
    // next pass.
    if (pending == 0) return;
    std::vector<uint8_t> ids(static_cast<size_t>(pending) * 4);
    for (int32_t i = 0; i < pending; ++i)
        Net_WriteU32(ids.data() + 4 * i, peer.ring[(peer.ackStart + i) % kReliableWindow]);
    SendPacket(peer.socketIndex, peer.address.c_str(), peer.port, RELIABLE_ACK, ids.data(), pending * 4);
    peer.ackStart = peer.writeIndex;
    peer.lastAck = Network_Now();
}

// A new peer record; with the list full the least recently heard peer goes first.
ReliablePeer& NewPeer(const char* address, int32_t port, int32_t socketIndex) {
    if (static_cast<int32_t>(s_peers.size()) >= kReliableMaxPeers) {
        auto quietest = s_peers.begin();
        for (auto it = s_peers.begin(); it != s_peers.end(); ++it)
            if (it->lastHeard < quietest->lastHeard) quietest = it;
        // What was waiting to go to it goes with it (acknowledgements to a
        // forged source would otherwise wait for an answer forever).
        s_resends.remove_if([&](const ReliableResendEntry& e) {
            // The comparison reads the quietest record, so this must run before that record is
            // erased.
            return GoesTo(e, quietest->socketIndex, quietest->address, quietest->port);
        });
        s_peers.erase(quietest);
    }
    s_peers.emplace_back();
    ReliablePeer& peer = s_peers.back();
    peer.address = address;
    peer.port = port;
    peer.socketIndex = socketIndex;
    // Starting the clock now lets ids gather for about a second before the first acknowledgement.
    peer.lastAck = Network_Now();
    return peer;
}

// Notes a received id; false for a duplicate.
bool Record(int32_t socketIndex, const char* address, int32_t port, uint32_t id) {
    ReliablePeer* peer = FindPeer(address, port, socketIndex);
    if (peer != nullptr) {
        for (uint32_t seen : peer->ring) {
            if (seen != id) continue;
            TraceConsole->Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(id), address, port);
            return false;
        }
    } else {
        peer = &NewPeer(address, port, socketIndex);
    }
    peer->lastHeard = Network_Now();
    peer->ring[peer->writeIndex] = id;
    peer->writeIndex = static_cast<uint8_t>((peer->writeIndex + 1) % kReliableWindow);
    int32_t pending = peer->writeIndex - peer->ackStart;
    if (pending < 0) pending += kReliableWindow;
    // Flushing at 254 is necessary: one more id would bring writeIndex round to ackStart, which
    // reads as nothing waiting.
    if (pending == kReliableWindow - 1) Flush(*peer);
    return true;
}

}  // namespace

int32_t Reliable_Send(int32_t socketIndex, const char* address, int32_t port, const uint8_t* data, int32_t size) {
    const int32_t result = SendPacket(socketIndex, address, port, RELIABLE_DATA, data, size);
    if (result < 0) return result;
    // Header bytes are not reported to the caller: 14 bytes sent return 2, while an empty payload
    // sends 12 and returns -4.
    if (result <= kReliableHeaderSize) return -4;
    return result - kReliableHeaderSize;
}

// The returned pointer points into the caller's packet buffer, so it lasts no longer than that
// buffer.
const uint8_t* Reliable_Receive(int32_t socketIndex, const uint8_t* packet, int32_t length, const char* address,
                                int32_t port, int32_t* outLength) {
    *outLength = 0;
    // Shorter than its checksum and kind cannot be checked: damaged.
    if (length < 8 || Net_ReadU32(packet) != CRC32_Bytes(packet + 4, length - 4)) {
        TraceConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    const uint32_t kind = packet[4];
    // Plain packets have no id, so they are neither checked for duplicates nor acknowledged, and
    // their payload starts at byte 8.
    if (kind == RELIABLE_PLAIN) {
        *outLength = length - 8;
        return packet + 8;
    }
    if ((kind == RELIABLE_DATA || kind == RELIABLE_ACK) && length >= kReliableHeaderSize) {
        // Acknowledgements are recorded too, so they are themselves acknowledged, which is what
        // ends their repeats.
        if (!Record(socketIndex, address, port, Net_ReadU32(packet + 8))) return nullptr;
        if (kind == RELIABLE_DATA) {
            *outLength = length - kReliableHeaderSize;
            return packet + kReliableHeaderSize;
        }
        // Ids that match no entry are ignored, as are fewer than four bytes left at the end.
        for (int32_t at = kReliableHeaderSize; at + 4 <= length; at += 4) Reliable_Acknowledge(Net_ReadU32(packet + at));
        return nullptr;
    }
    TraceConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
    return nullptr;
}

void Reliable_Pass() {
    for (ReliablePeer& peer : s_peers)
        if (Elapsed(peer.lastAck, kReliableAckSeconds)) Flush(peer);
    // Every send goes to the back of the list, so when the front entry is not due, none is.
    if (s_resends.empty() || !Elapsed(s_resends.front().lastSend, kReliableResendSeconds)) return;
    ReliableResendEntry entry = std::move(s_resends.front());
    s_resends.pop_front();
    // An acknowledgement sent often enough without an answer is given up.
    if (entry.kind == RELIABLE_ACK && entry.sends >= kReliableAckSends) return;
    SendRaw(entry.socketIndex, entry.address, entry.port, entry.packet);
    entry.lastSend = Network_Now();
    ++entry.sends;
    // Back of the list with a fresh time, which keeps the list ordered by last send.
    s_resends.push_back(std::move(entry));
}

bool Reliable_Acknowledge(uint32_t packetId) {
    for (auto it = s_resends.begin(); it != s_resends.end(); ++it) {
        if (it->packetId != packetId) continue;
        s_resends.erase(it);
        return true;
    }
    return false;
}

void Reliable_ForgetSocket(int32_t socketIndex) {
    s_resends.remove_if([socketIndex](const ReliableResendEntry& e) { return e.socketIndex == socketIndex; });
}

int32_t Reliable_PendingResends() { return static_cast<int32_t>(s_resends.size()); }
int32_t Reliable_PeerCount() { return static_cast<int32_t>(s_peers.size()); }

void Reliable_ResetForTests() {
    s_resends.clear();
    s_peers.clear();
    s_nextPacketId = 1;
}
