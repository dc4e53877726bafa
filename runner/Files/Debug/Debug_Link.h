#pragma once
// The debugger link: the game side of a remote debugger. A tool connects to
// the link's TCP server (the engine's server, marked as a debugger server and
// listening on 127.0.0.1 only), greets it as any client does, then sends
// packets {0xBE11C0DE, 44, total length, command, parameter, body...}; the
// link obeys the control commands and answers the requests on the same
// connection (ProcessDebugPacket, Debug_Packet.cpp).
//
// The link is dormant until a server is asked for (DebugLink_CreateServer):
// a normal run makes none, Debug_Tick returns at once and no output buffer is
// kept. While a server exists, console lines are forwarded into the pending
// output for the tool.
//
// Example (a tool pausing the game at a breakpoint and stepping):
//   DebugLink_CreateServer(0);        // the run loop's Debug_Tick serves it
//   ... tool connects: "Debugger connected", DebugLink_IsConnected() ...
//   command 9 adds a breakpoint; the interpreter stops there and waits in
//   DebugLink_PauseLoop, which returns true when command 6 asks for a step.
//
// Main thread only, except the keep-alive thread (Debug_Modal.cpp), which
// serves the link while the main thread sits in a modal dialog.

#include <cstdint>

class IBuffer;
class vxServer;
class vxSocket;

// What the link needs of the window (null: nothing to do).
struct DebugLinkServices {
    void (*bringToFront)();  // resuming raises the game's window
};
extern DebugLinkServices g_DebugLinkServices;

// Installs the link's hooks: the run loop's tick, the interpreter's pause
// loop, connected query and service, the modal-dialog wraps, and the
// networking layer's debugger routes.
void DebugLink_Install();
// "Debug Init Remote Interface": nothing to start (the server is made on request).
void Debug_InitRemoteInterface();

// --- the server ---
// Starts the debug server on 127.0.0.1 (port 0: any free port) and starts
// forwarding console output; false (with the server's log line) when it
// cannot listen. A second call while one exists keeps the first.
bool DebugLink_CreateServer(int32_t port);
// Disconnects a connected tool (as its close would), destroys the server,
// stops the forwarding and frees the pending output.
void DebugLink_DestroyServer();
vxServer* DebugLink_Server();
// The port the server listens on, -1 without one.
int32_t DebugLink_ServerPort();
// One pass of the server: accepts, greets, reads and answers. Nothing while
// a pass is already under way (code run by a request polls no further).
void DebugLink_PollServer();
bool DebugLink_Polling();

// --- the per-frame service ---
// Without a server: returns at once. Else disarms the breakpoints, polls the
// server, re-arms them, pings, picks the clicked instance while paused, and
// (when not paused) adds the run loop's frame rate to the status sums.
void Debug_Tick();
// The interpreter's service: Debug_Tick when more than 500,000 us have
// passed since the last one.
void DebugLink_ServiceFromCode();
// Holds the game until the tool resumes (false) or asks for a step (true),
// servicing the link and pumping window messages meanwhile. Also ends when
// the tool disconnects or the quit message arrives.
bool DebugLink_PauseLoop();

// --- link state ---
bool DebugLink_IsConnected();
// Logs "Debugger connected\n" / "Debugger disconnected\n" on the output
// console; disconnecting turns room-speed sync back on and disables the profiler.
void Debug_SetConnected(bool on);
// Profiler paused to match, paused flag (and the run loop's debugger pause),
// step state cleared; resuming from a pause brings the window to the front.
void Debug_SetPaused(bool on);
bool DebugLink_IsPaused();
// The step origin from the current interpreter frame, paused cleared, the step request stored.
void Debug_Step(int32_t kind);
// The step kind asked for and not yet taken up, -1 none.
int32_t DebugLink_StepRequest();
void Debug_ClearBreakpoints();
// The instance last clicked while paused, -1 none.
int32_t DebugLink_SelectedInstance();
// When the left button went down since the last look: the selected instance
// becomes the first live instance of the room under the mouse (-1 none).
void DebugLink_PickClickedInstance();

// --- frame-rate figures of the status reply ---
// The mean frame rate since the last call (sum / samples, truncated; 0
// without samples); both reset.
int32_t DebugLink_TakeMeanFrameRate();
void DebugLink_AddFrameRateSample(int32_t fps);

// --- the ping that announces the game to a tool ---
// Opens the UDP ping socket towards the tool's address and port and starts pinging.
bool DebugLink_StartPing(const char* address, int32_t port);
// When a ping socket exists: logs "DebuggerDestroyIPSocket %d\n", destroys it, stops pinging.
void Debug_DestroyPingSocket();
// At most every 500,000 us: logs "PingIP %s Port:%d\n" on the output console
// and sends the datagram "PFS:Ping" ("---sent= %d\n" on the trace console).
void Debug_Ping();

// --- the keep-alive thread (Debug_Modal.cpp) ---
// Pauses the profiler and, when none runs, starts the thread that polls the
// server every 16 ms.
void Debug_StartModalThread();
// Unpauses the profiler, stops the thread and waits for it.
void Debug_StopModalThread();
bool DebugLink_ModalThreadRunning();

// --- packets (Debug_Packet.cpp) ---
// One packet from the tool (`size` bytes from its header on); replies are
// written into `reply` from its start and sent on the connection.
void ProcessDebugPacket(vxSocket* connection, IBuffer* reply, const uint8_t* packet, int32_t size);
// Sends the first `length` bytes of the reply; false when the connection did not take them all.
bool DebugLink_SendReply(vxSocket* connection, IBuffer* reply, int32_t length);
// Heap bytes in use less what the link itself holds (output buffer, connection buffers).
uint32_t DebugLink_MemoryInUse();

// Everything back to its start: server destroyed, thread stopped, state cleared (tests, shutdown).
void DebugLink_Reset();
