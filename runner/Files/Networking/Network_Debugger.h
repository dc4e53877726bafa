#pragma once
// Where a debugger connection's traffic goes. The networking layer does not
// know the debugger link: the link installs these hooks when it starts, and
// the server calls them on connections marked as the debugger's. Null hooks
// (no link): the greeting completes, the link's packets are dropped, a close
// is only logged.

#include <cstdint>

class IBuffer;
class vxSocket;

struct NetDebuggerHooks {
    // The greeting of a debugger connection succeeded.
    void (*connected)(vxSocket* connection);
    // A whole message {0xBE11C0DE, 44, ...} on a debugger connection; `reply`
    // is the connection's debugger buffer, rewound to its start.
    void (*packet)(vxSocket* connection, IBuffer* reply, const uint8_t* data, int32_t length);
    // A debugger connection whose greeting had succeeded closed.
    void (*closed)(vxSocket* connection);
};
extern NetDebuggerHooks g_NetDebuggerHooks;
