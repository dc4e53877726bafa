#pragma once
// The socket layer's errors and name lookups over POSIX. Errors are kept as
// the Windows socket error numbers the log texts and scripts know (10035 for
// a call that would block, 10061 for a refused connection ...): every failing
// call stores its errno here translated, and `Net_ReportWinsockError` writes
// the text of the last one to the trace console.

#include <netinet/in.h>

#include <cstdint>

// Windows socket error numbers used by the layer itself.
constexpr int32_t kWsaWouldBlock = 10035;
constexpr int32_t kWsaTimedOut = 10060;
constexpr int32_t kWsaConnRefused = 10061;
constexpr int32_t kWsaHostNotFound = 11001;
constexpr int32_t kWsaTryAgain = 11002;
constexpr int32_t kWsaNoRecovery = 11003;

// The Windows number of an errno value (a number without a counterpart: 10000 + errno).
int32_t Net_WsaFromErrno(int error);
// The log text of a Windows socket error, or null for the errors that have none.
const char* Net_WinsockErrorText(int32_t wsaError);

// The error of the last failing socket call (as Net_WsaFromErrno gives it).
int32_t Net_LastSocketError();
// Stores errno as the last socket error and returns its Windows number.
int32_t Net_TakeErrno();
void Net_SetLastSocketError(int32_t wsaError);
// Writes the text of the last socket error to the trace console (nothing for
// errors without a text).
void Net_ReportWinsockError();

// The result of the last connect or name lookup (0 after a success).
extern int32_t g_NetLastError;

// The IPv4 address of a host: "localhost" is 127.0.0.1, a dotted address is
// taken as it is, any other name is looked up (its failure becomes
// g_NetLastError). False when there is none.
bool Net_Resolve(const char* host, sockaddr_in* out);
// The dotted text of the resolved address in a new memory-manager block, or null.
char* Net_ResolveText(const char* host);
// "%d.%d.%d.%d" of an address into `out` (16 bytes).
void Net_AddressText(const sockaddr_in& address, char out[16]);
