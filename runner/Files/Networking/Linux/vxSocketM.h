#pragma once
// A socket of the scripts' network layer over POSIX: a TCP or UDP socket of a
// script, a server's listening socket, or a client a server accepted. The
// socket operations live in vxSocketM.cpp; the framing, the stream reader and
// the greeting (the engine's wire format, Network_Packet.h) in
// Network_Framing.cpp. Main thread only.
//
// Results follow the socket calls: a negative value is a failure (its error
// is kept, Net_ErrorsM.h), anything else a byte count or 0.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class Buffer_Standard;
class vxServer;

enum NetSocketKind : int32_t {
    NET_SOCKET_TCP = 0,
    NET_SOCKET_UDP = 1,
    NET_SOCKET_BLUETOOTH = 2,  // taken after an error report; gets a TCP handle where one is made
};

// Server-side state of an accepted client.
enum NetServerSideState : int32_t {
    NET_CLIENT_GREETING_SENT = 1,
    NET_CLIENT_CONNECTED = 2,
    NET_CLIENT_CLOSED = 3,
};

// Client greeting states (the step-by-step greeting).
enum NetClientGreetingState : int32_t {
    NET_GREETING_NOT_STARTED = 0,
    NET_GREETING_WAIT_TEXT = 1,
    NET_GREETING_WAIT_CONFIRM = 3,
};

// GreetingStep's results.
enum NetGreetingResult : int32_t {
    NET_GREETING_FAILED = 0,
    NET_GREETING_GOING = 1,
    NET_GREETING_CONNECTED = 2,
};

constexpr int32_t kNetSocketBufferSize = 65536;    // sockets of the create built-ins
constexpr int32_t kNetClientBufferSize = 4096;     // clients a server accepted
constexpr int32_t kNetDebuggerBufferSize = 131072;
constexpr int32_t kNetDefaultTimeoutMs = 120;
constexpr int32_t kNetGreetingWaitMs = 5000;       // each wait of the blocking greeting
constexpr int32_t kNetDatagramGrowth = 32768;
constexpr int32_t kNetDebuggerSendTimeoutMs = 2000;  // each send of a debugger connection's reply
constexpr int32_t kNetSendSliceMs = 50;              // a waiting send looks for a quit request this often

class vxSocket {
public:
    explicit vxSocket(int32_t kind);
    // An accepted client (a 4096-byte receive buffer when withBuffer).
    vxSocket(int handle, int32_t kind, bool withBuffer);
    ~vxSocket();  // Destroy: the buffers freed, both handles closed
    vxSocket(const vxSocket&) = delete;
    vxSocket& operator=(const vxSocket&) = delete;

    // --- the socket itself (vxSocketM.cpp) ---
    void AllocBuffer(int32_t size);
    bool CreateHandle();
    int32_t Setup();  // listening sockets
    int32_t SetTimeouts(int32_t receiveMs, int32_t sendMs);
    // Sends wait (at most `sendMs` each) until every byte is out; reads stay non-blocking.
    void SetBlockingSends(int32_t sendMs);
    int32_t Bind(const sockaddr_in& address);
    int32_t Listen(int32_t backlog);
    int Accept();
    int32_t Connect(const char* host, int32_t port);
    // Sends what fits within the send time-out (after the kept rest of
    // earlier messages): the count, or a failure when nothing went out.
    int32_t Send(const void* data, int32_t length);
    // Whether `length` more bytes may be kept (kNetMaxUnsentBytes in all);
    // logs the refusal when not.
    bool HasUnsentRoom(int64_t length) const;
    // Sends all the bytes: what does not fit now is kept (the caller has
    // checked the room) and goes out as the socket drains. The length, or a
    // failure when the connection fails before any of it went out.
    int32_t SendWhole(const uint8_t* data, int32_t length);
    // Sends what is kept, until the deadline (Timing_Time); a failure when the connection broke.
    int32_t DrainUnsent(int64_t deadline);
    int32_t UnsentBytes() const;
    int32_t Receive(void* into, int32_t length, int32_t flags);
    int32_t ReceiveFrom(void* into, int32_t length, int32_t flags, char addressText[16], int32_t* port);
    int32_t SendTo(const char* host, int32_t port, const void* data, int32_t length);
    int32_t Broadcast(int32_t port, const void* data, int32_t length);
    int32_t Available() const;
    int32_t Close();
    // Finishes a non-blocking connect and runs the step-by-step greeting (every step).
    void PollConnect();
    // The peer's address text from getpeername.
    void TakePeerName();
    // Receives the waiting datagrams of a script's UDP socket, each delivered as data.
    void ReadDatagrams();
    // Grows the receive buffer to at least `size` bytes (kept when larger).
    void GrowReceive(int32_t size);

    // When a send must end: now for a non-blocking socket or a time-out of 0.
    int64_t SendDeadline() const;
    // Writes until all is out, the deadline passes or a quit is requested:
    // the count, or a failure when nothing went out.
    int32_t WriteBounded(const uint8_t* data, int32_t length, int64_t deadline);

    // --- framing and greeting (Network_Framing.cpp) ---
    int32_t SendFramed(const void* data, int32_t length);
    int32_t SendToFramed(const char* host, int32_t port, const void* data, int32_t length, bool framed);
    bool ReadHeader();
    bool ReadStream(vxServer* server);
    void DeliverRaw(vxServer* server);
    // A message to scripts: the payload of a framed one, all bytes of another.
    void DeliverMessage(int32_t length, const uint8_t* data);
    int32_t ConnectFramed(const char* host, int32_t port);
    int32_t GreetingStep();
    int32_t ReadWaiting(int32_t most);
    int32_t WaitRead(int32_t milliseconds, int32_t most);

    int m_handle = -1;
    int m_broadcastHandle = -1;
    int32_t m_kind = NET_SOCKET_TCP;
    int32_t m_flags = 0;
    int32_t m_addressLength = 0;
    sockaddr_in m_peerAddress{};
    int32_t m_serverState = 0;
    bool m_debugger = false;
    bool m_connecting = false;
    bool m_greetingAfterConnect = false;
    bool m_greetingInProgress = false;
    bool m_reliable = false;
    int32_t m_clientGreetingState = NET_GREETING_NOT_STARTED;
    int64_t m_greetingStart = 0;
    int64_t m_connectStart = 0;
    Buffer_Standard* m_debuggerBuffer = nullptr;
    uint8_t* m_receive = nullptr;
    int32_t m_receiveSize = 0;
    uint8_t* m_send = nullptr;
    int32_t m_sendSize = 0;
    uint8_t* m_copy = nullptr;
    int32_t m_copySize = 0;
    int32_t m_id = -1;
    char m_peerText[16] = {};
    int32_t m_peerPort = 0;
    int32_t m_receiveTimeout = kNetDefaultTimeoutMs;
    int32_t m_sendTimeout = kNetDefaultTimeoutMs;
    int32_t m_expected = 0;  // 0 none started, -1 raw, else the whole message's length
    int32_t m_held = 0;
    std::vector<uint8_t> m_unsent;  // the rest of framed messages, in order; taken from m_unsentAt
    size_t m_unsentAt = 0;
    bool m_dead = false;  // destroyed: closed, deleted once no network code runs (NetSlot_Retire)
};
