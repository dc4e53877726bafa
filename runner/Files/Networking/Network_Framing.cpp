// The engine's wire format on a socket: framed sends, the stream reader that
// reassembles messages (or passes raw bytes on as they come), the delivery of
// a message to scripts, and the greeting on both sides.

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Clock.h"
#include "Files/Networking/Network_Debugger.h"
#include "Files/Networking/Network_Events.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Networking/Network_Table.h"
#include "Files/Networking/Network_Trace.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

// Slack that ReadWaiting adds beyond the bytes already waiting, so that the next few reads need no
// further growth.
constexpr int32_t kWaitingGrowth = 16384;
constexpr int32_t kEagerGrowthLimit = 1024 * 1024;
// Messages one read hands on; a peer that sends faster than they are handled
// leaves the rest for the next step instead of holding this one.
constexpr int32_t kMaxMessagesPerRead = 1024;

// Grows only, never shrinks. The old contents survive, but the block may move, so pointers into it
// must be taken again afterwards.
void GrowBlock(uint8_t** block, int32_t* size, int32_t wanted) {
    if (wanted <= *size) return;
    *block = static_cast<uint8_t*>(MEM_REALLOC(*block, static_cast<size_t>(wanted)));
    *size = wanted;
}

// Compares without a length check: the caller must already hold kNetGreetingLength bytes.
bool IsGreeting(const uint8_t* bytes) { return std::memcmp(bytes, kNetGreetingText, kNetGreetingLength) == 0; }

// Reads three words, so the caller must have made sure that 12 bytes arrived.
bool IsConfirmation(const uint8_t* bytes) {
    return Net_ReadU32(bytes) == kNetConfirmWord1 && Net_ReadU32(bytes + 4) == kNetConfirmWord2 &&
           Net_ReadU32(bytes + 8) == static_cast<uint32_t>(kNetConfirmLength);
}

// Checks the length itself, because it is given whatever the stream reader gathered. Only the
// first three words count; bytes after them are not looked at.
bool IsAnswer(const uint8_t* bytes, int32_t length) {
    return length >= 12 && Net_ReadU32(bytes) == kNetAnswerWord1 && Net_ReadU32(bytes + 4) == kNetAnswerWord2 &&
           Net_ReadU32(bytes + 8) == static_cast<uint32_t>(kNetAnswerLength);
}

// The bytes after the three words stay zero. Callers compare the result with kNetAnswerLength, so
// a partly sent answer fails the greeting.
int32_t SendAnswer(vxSocket* socket) {
    uint8_t answer[kNetAnswerLength] = {};
    Net_WriteU32(answer, kNetAnswerWord1);
    Net_WriteU32(answer + 4, kNetAnswerWord2);
    Net_WriteU32(answer + 8, static_cast<uint32_t>(kNetAnswerLength));
    return socket->Send(answer, kNetAnswerLength);
}

// The configured milliseconds become microseconds in 64 bits: 5000 ms gives 5,000,000, and the
// time is over only once more than that has passed.
bool Expired(int64_t since) { return Network_Now() - since > int64_t{g_NetConfig.connectTimeoutMs} * 1000; }

}  // namespace

// --- sending ---------------------------------------------------------------------------------

int32_t vxSocket::SendFramed(const void* data, int32_t length) {
    Net_TraceBytes("WRI : ", static_cast<const uint8_t*>(data), length);
    // Whole or not at all: a message that could not be kept is not begun.
    if (m_handle < 0 || !HasUnsentRoom(int64_t{length} + kNetPacketHeaderSize)) return -1;
    // Header and payload are joined in m_send, so that SendWhole can send or keep them as one run
    // of bytes and nothing can slip in between.
    GrowBlock(&m_send, &m_sendSize, length + static_cast<int32_t>(kNetPacketHeaderSize));
    Net_WriteU32(m_send, kNetPacketMagic);
    Net_WriteU32(m_send + 4, kNetPacketHeaderSize);
    // The third word counts the payload alone; ReadHeader adds the header size back on the other
    // side.
    Net_WriteU32(m_send + 8, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(m_send + kNetPacketHeaderSize, data, static_cast<size_t>(length));
    // The result includes the header: a 100-byte payload returns 100 plus kNetPacketHeaderSize.
    return SendWhole(m_send, length + static_cast<int32_t>(kNetPacketHeaderSize));
}

int32_t vxSocket::SendToFramed(const char* host, int32_t port, const void* data, int32_t length, bool framed) {
    if (!framed) {
        const int32_t r = SendTo(host, port, data, length);
        // Success reports the length asked for, not the count SendTo gave.
        return r < 0 ? r : length;
    }
    Net_TraceBytes("WRI : ", static_cast<const uint8_t*>(data), length);
    const int32_t total = length + static_cast<int32_t>(kNetPacketHeaderSize);
    // A datagram arrives as a unit, so the header has to travel in the same one as its payload.
    GrowBlock(&m_send, &m_sendSize, total);
    Net_WriteU32(m_send, kNetPacketMagic);
    Net_WriteU32(m_send + 4, kNetPacketHeaderSize);
    Net_WriteU32(m_send + 8, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(m_send + kNetPacketHeaderSize, data, static_cast<size_t>(length));
    const int32_t r = SendTo(host, port, m_send, total);
    return r < 0 ? r : total;
}

// --- the stream reader -----------------------------------------------------------------------

bool vxSocket::ReadHeader() {
    if (m_receiveSize < static_cast<int32_t>(kNetPacketHeaderSize)) GrowReceive(kNetClientBufferSize);
    // Nothing waiting, or the end of the stream: false.
    const int32_t got = Receive(m_receive, static_cast<int32_t>(kNetPacketHeaderSize), MSG_DONTWAIT);
    if (got <= 0) return false;
    // From here the bytes count as raw (-1) unless a known header proves otherwise. A first read
    // shorter than a header is not waited on; it stays raw.
    m_held = got;
    m_expected = -1;
    if (got < static_cast<int32_t>(kNetPacketHeaderSize)) return true;
    // Worked out in 64 bits, since the length word can be as high as 4294967295 and would not fit
    // the 32-bit field before the limit check.
    int64_t expected = -1;
    // The two formats count differently: a word of 100 means 100 bytes after the header in an
    // engine packet, but 100 bytes in all in a debugger message. The latter is raised to at least
    // the header size, because that much has already been read.
    if (Net_StartsWith(m_receive, got, kNetPacketMagic, kNetPacketHeaderSize))
        expected = int64_t{Net_ReadU32(m_receive + 8)} + kNetPacketHeaderSize;
    else if (Net_StartsWith(m_receive, got, kNetDebuggerMagic, kNetDebuggerHeaderWord))
        expected = std::max<int64_t>(Net_ReadU32(m_receive + 8), kNetPacketHeaderSize);
    if (expected > kNetMaxMessageBytes) {
        // A length no message of ours reaches: the peer is not speaking our format.
        TraceConsole->Output("Error: message of %lld bytes from %s:%d is over the limit of %lld, closing\n",
                             static_cast<long long>(expected), m_peerText, m_peerPort,
                             static_cast<long long>(kNetMaxMessageBytes));
        // Clearing both fields keeps ReadStream from passing the refused header on as raw bytes
        // after this returns false.
        m_expected = 0;
        m_held = 0;
        Close();
        return false;
    }
    m_expected = static_cast<int32_t>(expected);
    // Room for the whole message at once up to a point; beyond it the buffer
    // grows as the bytes come, so a bare header cannot claim 16 MiB.
    if (m_expected > m_receiveSize) GrowReceive(std::min(m_expected, kEagerGrowthLimit));
    return true;
}

bool vxSocket::ReadStream(vxServer* server) {
    // Becomes true once any bytes were read. Progress lives in m_expected and m_held, not in
    // locals, so a message may arrive over many calls.
    bool result = false;
    for (int32_t delivered = 0; delivered < kMaxMessagesPerRead;) {
        // The handler called in the previous round may have destroyed this socket; its state must
        // not be used for another read then.
        if (m_dead) return true;
        if (m_expected == 0) {
            if (!ReadHeader()) break;
            result = true;
        }
        const bool known = m_expected > 0;
        // Growth follows the bytes that really came. For a 5 MiB message a buffer starting at 1
        // MiB goes to 2, then 4, then 5 MiB.
        if (known && m_held >= m_receiveSize && m_held < m_expected)
            GrowReceive(static_cast<int32_t>(std::min<int64_t>(int64_t{m_receiveSize} * 2, m_expected)));
        // For a known message this stops at its last byte, so the start of the next one stays in
        // the system's queue for ReadHeader.
        const int32_t wanted = known ? std::min(m_expected, m_receiveSize) - m_held : m_receiveSize - m_held;
        // A message with an empty payload is complete after its header. Reading 0 more bytes would
        // return 0 and be taken for the end of the stream.
        if (!(known && m_held >= m_expected) && wanted > 0) {
            const int32_t got = Receive(m_receive + m_held, wanted, MSG_DONTWAIT);
            if (got <= 0) break;  // nothing more waiting (or the end of the stream)
            m_held += got;
            result = true;
        }
        if (known && m_held >= m_expected) {
            // The state goes back to "none started" before the handler runs, because the handler
            // may close or retire this socket.
            const int32_t length = m_held;
            m_expected = 0;
            m_held = 0;
            if (server != nullptr) server->HandleMessage(this, m_receive, length);
            else DeliverMessage(length, m_receive);
            ++delivered;
            continue;
        }
        if (!known && m_held >= m_receiveSize) {
            // Raw bytes gather up to the message limit; beyond it they go out as they are.
            if (m_receiveSize >= kNetMaxMessageBytes) break;
            GrowReceive(static_cast<int32_t>(std::min<int64_t>(int64_t{m_receiveSize} * 2, kNetMaxMessageBytes)));
        }
    }
    // Only raw bytes are flushed here. A framed message still short of its length has m_expected
    // above 0 and waits for the next call.
    if (m_expected < 1 && m_held > 0) DeliverRaw(server);
    return result;
}

void vxSocket::DeliverRaw(vxServer* server) {
    // The length is saved and the state cleared first, for the same reason as in ReadStream.
    const int32_t length = m_held;
    m_expected = 0;
    m_held = 0;
    if (server != nullptr) server->HandleMessage(this, m_receive, length);
    else DeliverMessage(length, m_receive);
}

void vxSocket::DeliverMessage(int32_t length, const uint8_t* data) {
    // Null stands for the bytes at the start of the receive buffer.
    if (data == nullptr) data = m_receive;
    if (length < 0 || data == nullptr) return;
    Net_TraceBytes("RCV : ", data, length);
    GrowBlock(&m_copy, &m_copySize, length);
    if (length > 0) std::memcpy(m_copy, data, static_cast<size_t>(length));
    // Taken only after GrowBlock, which may have moved m_copy.
    const uint8_t* payload = m_copy;
    int32_t size = length;
    if (length >= static_cast<int32_t>(kNetPacketHeaderSize) &&
        Net_StartsWith(m_copy, length, kNetPacketMagic, kNetPacketHeaderSize)) {
        const uint32_t claimed = Net_ReadU32(m_copy + 8);
        // The header size is subtracted from the real length rather than added to the claim, so a
        // claim near 4294967295 cannot wrap round and pass. A claim below the real length is
        // accepted, and the bytes beyond it are left out.
        if (claimed > static_cast<uint32_t>(length) - kNetPacketHeaderSize) {
            TraceConsole->Output("Error: message from %s:%d claims %u bytes, %d came; dropped\n", m_peerText,
                                 m_peerPort, claimed, length - static_cast<int32_t>(kNetPacketHeaderSize));
            return;
        }
        payload = m_copy + kNetPacketHeaderSize;
        size = static_cast<int32_t>(claimed);
    }
    const int32_t buffer = Buffer_Create(size, eBuffer_Fixed, 1);
    IBuffer* target = Buffer_Get(buffer);
    if (target != nullptr && size > 0) std::memcpy(target->m_pData, payload, static_cast<size_t>(size));
    NetEvent_Data(m_id, buffer, size);
    // Deleting at once works because NetEvent_Data runs the handlers before it returns.
    Buffer_Delete(buffer);
}

// --- the greeting, server side ---------------------------------------------------------------

void vxServer::HandleMessage(vxSocket* client, const uint8_t* data, int32_t length) {
    // UDP has no greeting, so its messages go straight to delivery; a TCP client must have
    // finished the greeting first.
    if (m_kind == NET_SOCKET_UDP || client->m_serverState == NET_CLIENT_CONNECTED) {
        if (client->m_debugger && Net_StartsWith(data, length, kNetDebuggerMagic, kNetDebuggerHeaderWord)) {
            // The debugger link's own messages: answered by the link into this buffer.
            if (client->m_debuggerBuffer == nullptr) return;
            // Rewound for each message, so that a reply starts at the beginning and not behind the
            // previous one.
            client->m_debuggerBuffer->Seek(eBuffer_SeekStart, 0);
            if (g_NetDebuggerHooks.packet != nullptr)
                g_NetDebuggerHooks.packet(client, client->m_debuggerBuffer, data, length);
            return;
        }
        client->DeliverMessage(length, data);
        return;
    }
    // In any other state, such as closed, the bytes are dropped.
    if (client->m_serverState != NET_CLIENT_GREETING_SENT) return;
    if (!IsAnswer(data, length)) {
        TraceConsole->Output("ERROR: login failed\n");
        // The client object must outlive this call, since m_debugger is read next to choose how it
        // is let go.
        RemoveClient(client);
        if (client->m_debugger) NetSlot_Retire(client);  // it has no table entry
        else NetSlot_Free(client);
        return;
    }
    uint8_t confirmation[kNetConfirmLength];
    Net_WriteU32(confirmation, kNetConfirmWord1);
    Net_WriteU32(confirmation + 4, kNetConfirmWord2);
    Net_WriteU32(confirmation + 8, static_cast<uint32_t>(kNetConfirmLength));
    // Goes out before the connect event: scripts may send from that event, and the waiting client
    // expects the confirmation ahead of any other bytes.
    client->Send(confirmation, kNetConfirmLength);
    client->m_serverState = NET_CLIENT_CONNECTED;
    // Scripts never hear of a debugger connection; only the hook is told.
    if (!client->m_debugger)
        NetEvent_Connection(m_id, client->m_id, client->m_peerPort, client->m_peerText, true);
    else if (g_NetDebuggerHooks.connected != nullptr)
        g_NetDebuggerHooks.connected(client);
}

// --- the greeting, client side ---------------------------------------------------------------

int32_t vxSocket::ReadWaiting(int32_t most) {
    // Three outcomes matter to WaitRead: negative for a failure, 0 for nothing there yet, and
    // above 0 for bytes placed at the start of m_receive.
    if (m_handle < 0) return -1;
    const int32_t waiting = Available();
    if (waiting <= 0) return 0;
    // Comes to the waiting count plus the slack: with 5000 bytes waiting and a 4096-byte buffer,
    // 4096 + 904 + 16384 = 21384.
    if (waiting > m_receiveSize) GrowReceive(m_receiveSize + (waiting - m_receiveSize) + kWaitingGrowth);
    // Bytes beyond `most` stay queued, so data following a greeting message is left for the stream
    // reader.
    return Receive(m_receive, waiting < most ? waiting : most, 0);
}

int32_t vxSocket::WaitRead(int32_t milliseconds, int32_t most) {
    // Measured with the runner's own clock, so a clock set through Network_SetClock does not
    // affect this wait.
    const int64_t deadline = Timing_Time() + int64_t{milliseconds} * 1000;
    for (;;) {
        const int32_t got = ReadWaiting(most);
        // Returns with the first bytes that come, even if fewer than `most`; the greeting then
        // fails on the length comparison.
        if (got != 0) return got;
        Network_PollServers();  // a server of this program accepts and greets meanwhile
        // Polling the servers can run script events, which may have closed or destroyed this very
        // socket.
        if (m_dead || m_handle < 0) return -1;
        if (Timing_Time() >= deadline) return 0;
        pollfd p{m_handle, POLLIN, 0};
        // Sleeps for at most 1 ms, which avoids spinning yet keeps the servers polled. The result
        // is not needed, as ReadWaiting looks again.
        poll(&p, 1, 1);
    }
}

int32_t vxSocket::ConnectFramed(const char* host, int32_t port) {
    const int32_t connected = Connect(host, port);
    if (connected != 0) return connected;
    if (g_NetConfig.nonBlockingConnect) {
        // The greeting is left to PollConnect, so 0 here means only that the connect was begun.
        m_greetingAfterConnect = true;
        return 0;
    }
    if (m_receiveSize < kNetGreetingLength) GrowReceive(kNetClientBufferSize);
    const NetBusy busy;  // servers' events may destroy this socket while it waits
    // The order of the tests is the protocol: greeting text in, answer out, confirmation in. Each
    // wait has its own 5000 ms, so a silent peer can hold the caller for about 10 seconds in all.
    if (WaitRead(kNetGreetingWaitMs, kNetGreetingLength) == kNetGreetingLength && IsGreeting(m_receive) &&
        SendAnswer(this) == kNetAnswerLength &&
        WaitRead(kNetGreetingWaitMs, kNetConfirmLength) == kNetConfirmLength && IsConfirmation(m_receive)) {
        TraceConsole->Output("Socket Connected.\n");
        return 0;
    }
    Close();
    return -1;
}

int32_t vxSocket::GreetingStep() {
    // Both messages are read into the start of m_receive, so there must be room before any step.
    if (m_receiveSize < kNetGreetingLength) GrowReceive(kNetClientBufferSize);
    switch (m_clientGreetingState) {
        case NET_GREETING_NOT_STARTED:
            // The first call only starts the clock; reading begins with the next one.
            m_greetingStart = Network_Now();
            TraceConsole->Output("handshake start %lld\n", static_cast<long long>(m_greetingStart));
            m_clientGreetingState = NET_GREETING_WAIT_TEXT;
            return NET_GREETING_GOING;
        case NET_GREETING_WAIT_TEXT: {
            const bool expired = Expired(m_greetingStart);
            const int32_t waiting = Available();
            TraceConsole->Output("handshake wait1 peek %d\n", waiting);
            if (expired && waiting == 0) {
                TraceConsole->Output("handshake wait1 time_expired %lld %lld\n",
                                     static_cast<long long>(m_greetingStart), static_cast<long long>(Network_Now()));
                Close();
                return NET_GREETING_FAILED;
            }
            // An incomplete greeting is only counted, not read, so its bytes stay queued until the
            // rest arrives.
            if (!expired && waiting < kNetGreetingLength) {
                TraceConsole->Output("handshake wait1 %d < %d\n", waiting, kNetGreetingLength);
                return NET_GREETING_GOING;
            }
            // Reached with time left or not: a complete greeting that came late is still accepted,
            // while a partial one falls through to the close.
            if (waiting == kNetGreetingLength) {
                const int32_t got = Receive(m_receive, kNetGreetingLength, 0);
                TraceConsole->Output("handshake wait1 read %d\n", got);
                if (got == kNetGreetingLength && IsGreeting(m_receive) && SendAnswer(this) == kNetAnswerLength) {
                    // The clock restarts, giving the confirmation a full time-out of its own.
                    m_greetingStart = Network_Now();
                    m_clientGreetingState = NET_GREETING_WAIT_CONFIRM;
                    return NET_GREETING_GOING;
                }
            }
            Close();
            return NET_GREETING_FAILED;
        }
        case NET_GREETING_WAIT_CONFIRM: {
            const bool expired = Expired(m_greetingStart);
            const int32_t waiting = Available();
            TraceConsole->Output("handshake wait2 peek %d\n", waiting);
            if (waiting != kNetConfirmLength) {
                // Anything but the 12 bytes once the time is over ends the greeting.
                if (!expired) return NET_GREETING_GOING;
                Close();
                return NET_GREETING_FAILED;
            }
            // As with the text, a confirmation that is fully there counts even when the time is
            // over.
            if (Receive(m_receive, kNetConfirmLength, 0) == kNetConfirmLength && IsConfirmation(m_receive)) {
                TraceConsole->Output("Socket Connected.\n");
                // The greeting state is not moved on, so the caller has to stop stepping after
                // this result.
                return NET_GREETING_CONNECTED;
            }
            Close();
            return NET_GREETING_FAILED;
        }
        default: return NET_GREETING_GOING;
    }
}
