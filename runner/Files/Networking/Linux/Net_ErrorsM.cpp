/*
 * Turns the errors of POSIX socket calls and name lookups into Windows numbers and turns IPv4
 * addresses into text and back. Two error values are kept apart: s_lastSocketError, filled from
 * errno by Net_TakeErrno right after a failing call and printed by Net_ReportWinsockError, and
 * g_NetLastError, which Net_Resolve writes when it had to ask the resolver. Neither is cleared by
 * every success, so each means something only after a call known to have set it.
 */
#include "Files/Networking/Linux/Net_ErrorsM.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

int32_t g_NetLastError = 0;

namespace {

// A later success does not reset this, so it is worth reading only after a call has reported
// failure.
int32_t s_lastSocketError = 0;

struct ErrnoMapping {
    int error;
    int32_t wsa;
};

// Scanned from the front, first match wins. ESHUTDOWN and EPIPE share 10058, so the way back from
// a Windows number to an errno is not unique.
constexpr ErrnoMapping kErrnoMappings[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},       {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},          {EAGAIN, 10035},       {EINPROGRESS, 10036},
    {EALREADY, 10037},     {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},     {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {ENOBUFS, 10055},
    {EISCONN, 10056},      {ENOTCONN, 10057},        {ESHUTDOWN, 10058},    {ETIMEDOUT, kWsaTimedOut},
    {ECONNREFUSED, kWsaConnRefused}, {EHOSTUNREACH, 10065}, {EPIPE, 10058},
};

struct ErrorText {
    int32_t wsa;
    const char* text;
};

// The texts as the log has always shown them, slips included.
constexpr ErrorText kErrorTexts[] = {
    {10004, "Error (WSAEINTR): interrupted system call\n"},
    {10009, "Error (WSAEBADF): bad file number\n"},
    {10013, "Error (WSAEACCES): permission denied\n"},
    {10014, "Error (WSAEFAULT): bad address\n"},
    {10022, "Error (WSAEINVAL): invalid argument\n"},
    {10024, "Error (WSAEMFILE): too many open files\n"},
    {10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {10037, "Error (WSAEALREADY): operation already in progress\n"},
    {10038, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {10039, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {10040, "Error (WSAEDESTADDRREQ): message too long\n"},
    {10041, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {10042, "Error (WSAEPROTOTYPE): bad protocol option / protocol not available\n"},
    {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {10045, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

// getaddrinfo returns its own EAI_ codes, not errno values, so they cannot go through
// kErrnoMappings. EAI_NODATA is not defined by every C library, hence the guard around its case.
int32_t LookupErrorToWsa(int code) {
    switch (code) {
        case EAI_AGAIN: return kWsaTryAgain;
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
            return kWsaHostNotFound;
        default: return kWsaNoRecovery;
    }
}

}  // namespace

int32_t Net_WsaFromErrno(int error) {
    // POSIX lets the two names have different values; folding them into one means the table needs
    // a single entry.
    if (error == EWOULDBLOCK) error = EAGAIN;
    for (const ErrnoMapping& m : kErrnoMappings)
        if (m.error == error) return m.wsa;
    // ENOENT, which is 2 on Linux, is not in the table and comes out as 10002.
    return 10000 + error;
}

const char* Net_WinsockErrorText(int32_t wsaError) {
    for (const ErrorText& e : kErrorTexts)
        if (e.wsa == wsaError) return e.text;
    // Some numbers in the mapping table have no text, such as 10054 for ECONNRESET; the report
    // then prints nothing.
    return nullptr;
}

int32_t Net_LastSocketError() { return s_lastSocketError; }

int32_t Net_TakeErrno() {
    // errno has to be read before another library call can overwrite it, so this belongs directly
    // after the failing call.
    s_lastSocketError = Net_WsaFromErrno(errno);
    return s_lastSocketError;
}

void Net_SetLastSocketError(int32_t wsaError) { s_lastSocketError = wsaError; }

void Net_ReportWinsockError() {
    const char* text = Net_WinsockErrorText(s_lastSocketError);
    if (text != nullptr) TraceConsole->Output("%s", text);
}

void Net_AddressText(const sockaddr_in& address, char out[16]) {
    const auto* b = reinterpret_cast<const uint8_t*>(&address.sin_addr.s_addr);
    std::snprintf(out, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

bool Net_Resolve(const char* host, sockaddr_in* out) {
    if (host == nullptr) return false;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    // Clears the port as well: it stays 0 until the caller fills it in.
    std::memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    // A dotted address returns here without a lookup and leaves g_NetLastError as it was.
    if (inet_pton(AF_INET, host, &out->sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host, nullptr, &hints, &found);
    if (code != 0 || found == nullptr) {
        g_NetLastError = LookupErrorToWsa(code);
        return false;
    }
    // The first result is taken. The cast holds because the hints ask for AF_INET alone, and the
    // address must be copied out before the list is freed.
    out->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    g_NetLastError = 0;
    return true;
}

char* Net_ResolveText(const char* host) {
    sockaddr_in address{};
    if (!Net_Resolve(host, &address)) return nullptr;
    char text[16];
    Net_AddressText(address, text);
    // The copy outlives the local array; the caller owns it and gives it back to the memory
    // manager.
    return MEM_STRDUP(text);
}
