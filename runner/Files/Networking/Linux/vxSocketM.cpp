// The socket operations over POSIX: creation and options, bind, listen,
// accept, connect (blocking with a time-out, or finished by the step's poll),
// send and receive, broadcast, close.

#include "Files/Networking/Linux/vxSocketM.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Networking/Linux/Net_ErrorsM.h"
#include "Files/Networking/Network_Clock.h"
#include "Files/Networking/Network_Events.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Networking/Network_Reliable.h"
#include "Files/Networking/Network_Table.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

constexpr int32_t kMaxDatagramsPerPoll = 1024;  // a flood waits for the next step

bool SetNonBlocking(int handle, bool on) {
    // The current flags are read first so that only O_NONBLOCK changes and the others survive.
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

int SetIntOption(int handle, int level, int name, int value) {
    return setsockopt(handle, level, name, &value, sizeof value);
}

void CloseHandle(int* handle) {
    // A closed handle is -1, which makes a second call harmless; the destructor relies on this
    // after an earlier Close.
    if (*handle < 0) return;
    shutdown(*handle, SHUT_RDWR);
    close(*handle);
    *handle = -1;
}

// The pending error of a connecting socket (SO_ERROR), as a Windows number; 0 for none.
int32_t PendingError(int handle) {
    int error = 0;
    socklen_t size = sizeof error;
    // Reading SO_ERROR also clears it, so the result has to be kept: a second call for the same
    // failure would give 0.
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Net_TakeErrno();
    return error == 0 ? 0 : Net_WsaFromErrno(error);
}

// Waits up to `ms` for the events; the events that came (0 after the time).
short WaitFor(int handle, short events, int ms) {
    pollfd p{handle, events, 0};
    const int n = poll(&p, 1, ms);
    // A failed or interrupted poll looks like a time-out to the caller. POLLERR, POLLHUP and
    // POLLNVAL can come back even though they were not asked for.
    return n > 0 ? p.revents : 0;
}

}  // namespace

// Opens nothing yet: the handle is made later by Setup, CreateHandle or Connect.
vxSocket::vxSocket(int32_t kind) : m_kind(kind) {}

// Takes over a handle that is already open, such as one from Accept; from here on the destructor
// closes it.
vxSocket::vxSocket(int handle, int32_t kind, bool withBuffer) : m_handle(handle), m_kind(kind) {
    if (withBuffer) AllocBuffer(kNetClientBufferSize);
}

vxSocket::~vxSocket() {
    MemoryManager_Free(m_receive);
    MemoryManager_Free(m_send);
    MemoryManager_Free(m_copy);
    delete m_debuggerBuffer;
    CloseHandle(&m_handle);
    CloseHandle(&m_broadcastHandle);
}

// The old contents are lost; GrowReceive is the one that keeps them.
void vxSocket::AllocBuffer(int32_t size) {
    MemoryManager_Free(m_receive);
    m_receive = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
    m_receiveSize = size;
}

void vxSocket::GrowReceive(int32_t size) {
    if (size <= m_receiveSize) return;
    // The block may move, so a pointer into the old buffer must not be used after this.
    m_receive = static_cast<uint8_t*>(MEM_REALLOC(m_receive, static_cast<size_t>(size)));
    m_receiveSize = size;
}

// Makes a plain handle that stays in blocking mode, with no options beyond the time-outs; Setup is
// the one that adds the options and switches to non-blocking.
bool vxSocket::CreateHandle() {
    if (m_kind == NET_SOCKET_UDP) m_handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    else m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_handle < 0) {
        Net_TakeErrno();
        return false;
    }
    SetTimeouts(m_receiveTimeout, m_sendTimeout);
    return true;
}

// Keeps a handle that already exists and only applies the options to it. A failing option is
// logged without stopping the setup; the result is that of the time-outs, or -1 when there is no
// handle.
int32_t vxSocket::Setup() {
    if (m_handle < 0) {
        if (m_kind == NET_SOCKET_TCP) m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        else if (m_kind == NET_SOCKET_UDP) m_handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        else return -1;
        if (m_handle < 0) {
            Net_TakeErrno();
            TraceConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (m_kind == NET_SOCKET_TCP) {
        // Small messages go out at once instead of being held back to be joined with later ones.
        if (SetIntOption(m_handle, IPPROTO_TCP, TCP_NODELAY, 1) != 0)
            TraceConsole->Output("Error (0x%8x): Could not set socket option\n", Net_TakeErrno());
        // With lingering off, close returns at once and the system still tries to deliver what it
        // has queued.
        const linger off{0, 0};
        if (setsockopt(m_handle, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0)
            TraceConsole->Output("Error (0x%08x): Could not set socket option\n", Net_TakeErrno());
        // A restarted game can listen again at once on the port it had.
        SetIntOption(m_handle, SOL_SOCKET, SO_REUSEADDR, 1);
    }
    if (!SetNonBlocking(m_handle, true)) TraceConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(m_receiveTimeout, m_sendTimeout);
}

void vxSocket::SetBlockingSends(int32_t sendMs) {
    if (m_handle < 0) return;
    // The cleared O_NONBLOCK is what SendDeadline looks for to allow waiting. Plain receives on
    // this handle may now wait too, up to the receive time-out.
    SetNonBlocking(m_handle, false);
    SetTimeouts(m_receiveTimeout, sendMs);
}

int32_t vxSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
    // The values are kept even without a handle, so a handle opened later gets them.
    m_receiveTimeout = receiveMs;
    m_sendTimeout = sendMs;
    if (m_handle < 0) return 0;
    auto apply = [this](int name, int32_t ms) {
        // 2500 ms becomes 2 s and 500000 us. A negative value is taken as 0, which for these
        // socket options means no time limit at all.
        const int64_t clamped = ms < 0 ? 0 : ms;
        timeval t{static_cast<time_t>(clamped / 1000), static_cast<suseconds_t>((clamped % 1000) * 1000)};
        const int r = setsockopt(m_handle, SOL_SOCKET, name, &t, sizeof t);
        if (r != 0) Net_TakeErrno();
        return r;
    };
    int32_t r = apply(SO_RCVTIMEO, receiveMs);
    // The send time-out is not tried once the receive one has failed, so the result is the first
    // error.
    if (r == 0) r = apply(SO_SNDTIMEO, sendMs);
    return r;
}

int32_t vxSocket::Bind(const sockaddr_in& address) {
    const int r = bind(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The number is printed in hexadecimal: a port already in use is 10048 and shows as 2740.
    if (r != 0) TraceConsole->Output("Error (0x%8x): Can't bind port\n", Net_TakeErrno());
    return r;
}

int32_t vxSocket::Listen(int32_t backlog) {
    const int r = listen(m_handle, backlog);
    if (r != 0) {
        Net_TakeErrno();
        TraceConsole->Output("Error: Can't listen to socket\n");
    }
    return r;
}

int vxSocket::Accept() {
    socklen_t size = sizeof m_peerAddress;
    // The new handle is non-blocking from the start. On a non-blocking listener, a client that
    // gave up between the poll and this call yields an error instead of a stall.
    const int handle =
        accept4(m_handle, reinterpret_cast<sockaddr*>(&m_peerAddress), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    m_addressLength = static_cast<int32_t>(size);
    if (handle < 0) {
        Net_TakeErrno();
        Net_ReportWinsockError();
    }
    return handle;
}

void vxSocket::TakePeerName() {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // When the peer cannot be asked, m_peerText keeps what it held.
    if (m_handle >= 0 && getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &size) == 0)
        Net_AddressText(peer, m_peerText);
}

// Resolves the host, starts the connect without blocking and then either waits here up to the
// time-out or leaves the rest to PollConnect. A failure after the connect was started closes the
// handle, so another attempt begins with a new one.
int32_t vxSocket::Connect(const char* host, int32_t port) {
    sockaddr_in address{};
    if (!Net_Resolve(host, &address)) return -1;
    address.sin_port = htons(static_cast<uint16_t>(port));
    Net_AddressText(address, m_peerText);
    m_peerPort = port;
    if (m_handle < 0) {
        m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (m_handle < 0) {
            g_NetLastError = Net_TakeErrno();
            return -1;
        }
        // A blocking send to a peer that stops reading gives up after the send time-out.
        SetTimeouts(m_receiveTimeout, m_sendTimeout);
    }
    SetIntOption(m_handle, IPPROTO_TCP, TCP_NODELAY, 1);
    // Non-blocking even when this call is going to wait, so that the configured time-out bounds
    // the wait and not the system's own, much longer one.
    if (!SetNonBlocking(m_handle, true)) TraceConsole->Output("ioctlsocket failed with error: %ld\n",
                                                            static_cast<long>(Net_TakeErrno()));
    // EINPROGRESS is the normal answer of a non-blocking connect still under way; any other error
    // ends the attempt.
    if (connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        g_NetLastError = Net_TakeErrno();
        TraceConsole->Output("Error (0x%8x): Could not set socket option\n", g_NetLastError);
        CloseHandle(&m_handle);
        return -1;
    }
    g_NetLastError = 0;
    // Here 0 means only that the connect has begun. The outcome comes later as an event from
    // PollConnect, and the handle stays non-blocking.
    if (g_NetConfig.nonBlockingConnect) {
        m_connecting = true;
        m_connectStart = Network_Now();
        return 0;
    }
    // A negative time-out must not mean "wait for ever".
    const short ready = WaitFor(m_handle, POLLIN | POLLOUT, std::max(g_NetConfig.connectTimeoutMs, 0));
    if (ready == 0) {
        TraceConsole->Output("Socket timeout connecting\n");
        g_NetLastError = kWsaTimedOut;
        CloseHandle(&m_handle);
        return -1;
    }
    // A refused or unreachable peer fails at once with its error.
    const int32_t pending = PendingError(m_handle);
    // Readiness says only that the attempt has ended; SO_ERROR tells whether it worked.
    if (pending != 0) {
        g_NetLastError = pending;
        Net_SetLastSocketError(pending);
        Net_ReportWinsockError();
        CloseHandle(&m_handle);
        return -1;
    }
    // Back to blocking mode, which lets later sends wait for room up to the send time-out.
    SetNonBlocking(m_handle, false);
    return 0;
}

// Called repeatedly, it moves through two stages: the connect itself, then the greeting if one was
// asked for. The result event is raised once, when the last stage needed has succeeded or either
// has failed.
void vxSocket::PollConnect() {
    if (m_connecting) {
        const short ready = m_handle >= 0 ? WaitFor(m_handle, POLLOUT, 0) : 0;
        // The error is read a single time and kept, as reading it clears it. A lost handle counts
        // as refused without being asked.
        const int32_t pending = m_handle >= 0 && ready != 0 ? PendingError(m_handle) : 0;
        const bool refused = m_handle < 0 || pending != 0 || (ready & (POLLERR | POLLNVAL)) != 0;
        if (ready != 0 && !refused) {
            m_connecting = false;
            // When a greeting is due, success is not reported yet; control falls through and the
            // first greeting step runs in this same call.
            if (m_greetingAfterConnect) {
                m_clientGreetingState = NET_GREETING_NOT_STARTED;
                m_greetingInProgress = true;
            } else {
                NetEvent_ConnectResult(m_id, true);
            }
        } else if (refused || Network_Now() - m_connectStart > int64_t{g_NetConfig.connectTimeoutMs} * 1000) {
            // A refused connect ends at once; one that never answers at the time-out.
            m_connecting = false;
            if (pending != 0) g_NetLastError = pending;
            // Closed before the event goes out, so whatever handles the event finds the socket
            // already shut.
            CloseHandle(&m_handle);
            NetEvent_ConnectResult(m_id, false);
            return;
        }
    }
    if (!m_greetingInProgress) return;
    // One greeting step per call; a result that is neither failed nor connected leaves the flag
    // set and the next call goes on.
    const int32_t step = GreetingStep();
    if (step == NET_GREETING_FAILED) {
        CloseHandle(&m_handle);
        m_greetingInProgress = false;
        NetEvent_ConnectResult(m_id, false);
    } else if (step == NET_GREETING_CONNECTED) {
        m_greetingInProgress = false;
        NetEvent_ConnectResult(m_id, true);
    }
}

// --- sending ---
//
// No send waits in the kernel: every write is MSG_DONTWAIT, and a socket in
// blocking mode waits for room here, in short slices, until its send
// time-out has passed in all (0: no waiting) or a quit is requested. The
// rest of a framed message that did not fit is kept and goes out, before
// anything sent later, as the socket drains (DrainUnsent, every step).

int64_t vxSocket::SendDeadline() const {
    const int flags = fcntl(m_handle, F_GETFL, 0);
    // If the flags cannot be read, the socket is treated as non-blocking and no waiting is
    // allowed.
    const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    const int64_t now = Timing_Time();
    // Times are in microseconds: at 5,000,000 with a time-out of 3000 ms the deadline is
    // 8,000,000. A deadline equal to now still allows one attempt, since WriteBounded writes
    // before it looks at the clock.
    return blocking && m_sendTimeout > 0 ? now + int64_t{m_sendTimeout} * 1000 : now;
}

// Gives the number of bytes the system took, which may be fewer than length. -1 comes back only
// when the connection failed before the first byte.
int32_t vxSocket::WriteBounded(const uint8_t* data, int32_t length, int64_t deadline) {
    int32_t sent = 0;
    while (sent < length) {
        const ssize_t n = send(m_handle, data + sent, static_cast<size_t>(length - sent),
                               m_flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            g_NetLastError = Net_TakeErrno();
            // Bytes already taken are reported rather than the error; a broken connection shows
            // itself again at the next write.
            return sent > 0 ? sent : -1;
        }
        const int64_t leftUs = deadline - Timing_Time();
        if (leftUs <= 0 || QuitRequest_Pending()) break;
        // Rounded up so that a rest under a millisecond does not become a zero wait and a busy
        // loop: 400 us waits 1 ms. The slice limit brings the loop back regularly to notice a
        // requested quit.
        WaitFor(m_handle, POLLOUT, static_cast<int>(std::min<int64_t>(leftUs / 1000 + 1, kNetSendSliceMs)));
    }
    return sent;
}

// A result of 0 does not mean that everything went out: callers look at m_unsent to see whether
// something is left. A negative result means the connection is lost.
int32_t vxSocket::DrainUnsent(int64_t deadline) {
    if (m_unsent.empty()) return 0;
    const int32_t left = static_cast<int32_t>(m_unsent.size() - m_unsentAt);
    const int32_t n = m_handle >= 0 ? WriteBounded(m_unsent.data() + m_unsentAt, left, deadline) : -1;
    if (n < 0) {  // the connection is broken: what waited cannot arrive whole any more
        m_unsent.clear();
        m_unsentAt = 0;
        return n;
    }
    // The front is only marked as taken, not erased: if 300 of 1000 bytes go, m_unsentAt is 300
    // and 700 still wait.
    m_unsentAt += static_cast<size_t>(n);
    if (m_unsentAt == m_unsent.size()) {
        m_unsent.clear();
        m_unsentAt = 0;
    }
    return 0;
}

int32_t vxSocket::UnsentBytes() const { return static_cast<int32_t>(m_unsent.size() - m_unsentAt); }

bool vxSocket::HasUnsentRoom(int64_t length) const {
    // The sum is made in 64 bits so a large length cannot overflow it. Reaching the limit exactly
    // is still allowed. SendWhole does not make this check itself.
    if (int64_t{UnsentBytes()} + length <= kNetMaxUnsentBytes) return true;
    TraceConsole->Output("Error: %lld bytes not sent to %s:%d, %d bytes of earlier messages still wait\n",
                         static_cast<long long>(length), m_peerText, m_peerPort, UnsentBytes());
    return false;
}

// Returns length once the message is accepted, which can mean that part or all of it is only
// queued. A negative result means the connection failed.
int32_t vxSocket::SendWhole(const uint8_t* data, int32_t length) {
    if (m_handle < 0) return -1;
    // One deadline covers both the drain and the new write, so together they wait no longer than
    // one send time-out.
    const int64_t deadline = SendDeadline();
    const int32_t drained = DrainUnsent(deadline);
    if (drained < 0) return drained;
    int32_t sent = 0;
    // While older bytes remain, nothing of the new message is written; it is queued whole behind
    // them, otherwise the stream would mix two messages.
    if (m_unsent.empty()) {
        sent = WriteBounded(data, length, deadline);
        if (sent < 0) return sent;
    }
    if (sent < length) {
        if (m_unsentAt > 0) {  // the taken front makes room first
            m_unsent.erase(m_unsent.begin(), m_unsent.begin() + static_cast<std::ptrdiff_t>(m_unsentAt));
            m_unsentAt = 0;
        }
        // With 1000 bytes kept, 600 of them taken and 250 new ones left over, the erase leaves 400
        // and this makes it 650.
        m_unsent.insert(m_unsent.end(), data + sent, data + length);
    }
    return length;
}

// Unlike SendWhole it keeps nothing: the result is the count actually written, and the caller has
// to deal with the remainder.
int32_t vxSocket::Send(const void* data, int32_t length) {
    if (m_handle < 0) return -1;
    const int64_t deadline = SendDeadline();
    const int32_t drained = DrainUnsent(deadline);
    if (drained < 0) return drained;
    if (!m_unsent.empty()) return 0;  // an earlier message's rest goes first: nothing of this fits yet
    return WriteBounded(static_cast<const uint8_t*>(data), length, deadline);
}

int32_t vxSocket::Receive(void* into, int32_t length, int32_t flags) {
    if (m_handle < 0) return -1;
    // On a TCP socket 0 means the peer closed its side. A non-blocking socket with nothing to read
    // gives -1 with 10035 as the last error.
    const ssize_t n = recv(m_handle, into, static_cast<size_t>(length), m_flags | flags);
    if (n < 0) Net_TakeErrno();
    return static_cast<int32_t>(n);
}

int32_t vxSocket::ReceiveFrom(void* into, int32_t length, int32_t flags, char addressText[16], int32_t* port) {
    if (m_handle < 0) return -1;
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = recvfrom(m_handle, into, static_cast<size_t>(length), m_flags | flags,
                               reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) {
        Net_TakeErrno();
        return -1;
    }
    // The address and port are written only after a successful read, so a failed one leaves the
    // previous sender in place.
    Net_AddressText(from, addressText);
    *port = ntohs(from.sin_port);
    return static_cast<int32_t>(n);
}

namespace {

// Gives 0 when the whole datagram was taken, -2 for a socket error and -3 for a short send.
// Datagrams bypass the unsent queue and its deadline.
int32_t SendDatagram(int handle, const sockaddr_in& to, const void* data, int32_t length, int flags) {
    const ssize_t n = sendto(handle, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) {
        Net_TakeErrno();
        return -2;
    }
    return n < length ? -3 : 0;
}

}  // namespace

int32_t vxSocket::SendTo(const char* host, int32_t port, const void* data, int32_t length) {
    sockaddr_in to{};
    // The host is resolved on every send, so a name that is not a dotted address costs a lookup
    // each time. An unknown host gives -1 even when the socket is closed.
    if (!Net_Resolve(host, &to)) return -1;
    to.sin_port = htons(static_cast<uint16_t>(port));
    if (m_handle < 0) return -2;
    return SendDatagram(m_handle, to, data, length, m_flags);
}

int32_t vxSocket::Broadcast(int32_t port, const void* data, int32_t length) {
    // Broadcasts have a handle of their own, opened at the first one and kept until the
    // destructor.
    if (m_broadcastHandle < 0) {
        m_broadcastHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (m_broadcastHandle < 0) {
            Net_TakeErrno();
            return -1;
        }
        // Without this option the system refuses to send to a broadcast address.
        SetIntOption(m_broadcastHandle, SOL_SOCKET, SO_BROADCAST, 1);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(static_cast<uint16_t>(port));
    return SendDatagram(m_broadcastHandle, to, data, length, m_flags);
}

int32_t vxSocket::Available() const {
    int waiting = 0;
    // On Linux this is the size of the next datagram for UDP and all readable bytes for TCP. A
    // closed handle or a failed query counts as nothing waiting.
    if (m_handle < 0 || ioctl(m_handle, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

// The broadcast handle stays open. A socket that is already closed gives -1.
int32_t vxSocket::Close() {
    if (m_handle < 0) return -1;
    CloseHandle(&m_handle);
    m_unsent.clear();  // nothing can carry it any more
    m_unsentAt = 0;
    return 0;
}

void vxSocket::ReadDatagrams() {
    for (int32_t n = 0; n < kMaxDatagramsPerPoll; ++n) {
        // If the handle is closed while a message is being delivered, this gives 0 on the next
        // turn and the loop ends.
        const int32_t waiting = Available();
        if (waiting <= 0) {
            // An empty datagram also reads as nothing waiting: take it off the queue.
            if (m_handle >= 0 && WaitFor(m_handle, POLLIN, 0) != 0)
                ReceiveFrom(m_receive, m_receiveSize, MSG_DONTWAIT, m_peerText, &m_peerPort);
            return;
        }
        if (waiting > m_receiveSize) GrowReceive(m_receiveSize + kNetDatagramGrowth);
        // The sender's address is kept in the socket's peer fields, where the reliable layer below
        // takes it from.
        const int32_t got = ReceiveFrom(m_receive, m_receiveSize, MSG_DONTWAIT, m_peerText, &m_peerPort);
        if (got < 0) return;
        const uint8_t* payload = m_receive;
        int32_t length = got;
        if (m_reliable) {
            payload = Reliable_Receive(m_id, m_receive, got, m_peerText, m_peerPort, &length);
            // The reliable layer has nothing to hand on for this datagram; the loop goes on with
            // the next one instead of ending the pass.
            if (payload == nullptr) continue;
        }
        DeliverMessage(length, payload);
    }
}
