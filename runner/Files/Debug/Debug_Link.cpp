// The debugger link's state, its server, the per-frame service, the pause
// loop, the clicked-instance pick and the ping.

#include "Files/Debug/Debug_Link.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugReferences.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_Output.h"
#include "Files/Debug/Debug_Watch.h"
#include "Files/Debug/Profiler.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Debugger.h"
#include "Files/Networking/Network_Table.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Console.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

// Starts with every hook null; Debug_SetPaused tests bringToFront before calling it.
DebugLinkServices g_DebugLinkServices = {};

namespace {

constexpr int64_t kPingInterval = 500'000;  // microseconds
constexpr int32_t kPauseLoopSleepMs = 5;     // between the pause loop's passes
constexpr char kPingText[] = "PFS:Ping";
// Leaves out the terminating zero: the 9-byte array gives 8 bytes to send.
constexpr int32_t kPingLength = sizeof(kPingText) - 1;

// All the link's state in one place, so that DebugLink_Reset can restore the start values by
// assigning a fresh one. In stepRequest and selectedInstance -1 means none, and in lastPing 0
// means no ping tried yet.
struct LinkState {
    bool connected = false;
    bool paused = false;
    int32_t stepRequest = -1;
    vxServer* server = nullptr;
    vxSocket* pingSocket = nullptr;
    char toolAddress[64] = {};
    int32_t toolPort = 0;
    bool pinging = false;
    int64_t lastPing = 0;
    int32_t selectedInstance = -1;
    bool leftWasDown = false;
    int64_t frameRateSum = 0;
    int32_t frameRateSamples = 0;
    // The server is being polled: code the link runs meanwhile (a watch)
    // must not poll it again nor hold the game.
    bool polling = false;
};
LinkState s_link;

// The interpreter's hook: the error text goes to the tool, then the game waits.
void PauseForCode(const char* errorText) {
    // A null text is a stop without an error and leaves an error text still waiting for the tool
    // as it was.
    if (errorText != nullptr) Debug_SetErrorText(errorText);
    DebugLink_PauseLoop();
}

void NoteServiceTime() { g_DebugStep.serviceTime = Timing_Time(); }

// The server's routes for debugger connections.
void Connected(vxSocket*) {
    // A connected tool no longer needs the announcement, so pinging ends here.
    Debug_DestroyPingSocket();
    Debug_SetConnected(true);
}

void Packet(vxSocket* connection, IBuffer* reply, const uint8_t* data, int32_t length) {
    ProcessDebugPacket(connection, reply, data, length);
}

void Closed(vxSocket*) {
    // Clearing the paused flag is what lets a game held in DebugLink_PauseLoop run on once its
    // tool has gone.
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

// The mouse as the window last reported it: the step, which folds input
// into the frame copy, does not run while the game is held.
void MouseInRoom(int32_t* x, int32_t* y) {
    *x = g_InputPending.mouseX;
    *y = g_InputPending.mouseY;
    // The window position goes in by value and the room position comes back through the same two
    // variables. Without the hook the window position is used as it is.
    if (g_IOServices.windowToRoom != nullptr) g_IOServices.windowToRoom(0, *x, *y, x, y);
}

}  // namespace

void DebugLink_Install() {
    g_RunServices.debugInitRemoteInterface = Debug_InitRemoteInterface;
    g_RunServices.debugTick = Debug_Tick;
    g_RunnerServices.debugIsConnected = DebugLink_IsConnected;
    g_RunnerServices.debugPauseLoop = PauseForCode;
    g_RunnerServices.debugTick = Debug_Tick;
    g_RunnerServices.debugModalBegin = Debug_StartModalThread;
    g_RunnerServices.debugModalEnd = Debug_StopModalThread;
    g_NetDebuggerHooks = NetDebuggerHooks{Connected, Packet, Closed};
}

void Debug_InitRemoteInterface() {}

// --- the server ------------------------------------------------------------------------------

bool DebugLink_CreateServer(int32_t port) {
    if (s_link.server != nullptr) return true;
    auto* server = new vxServer(false);
    // Any result but 0 is a failure; s_link.server is still null then, so a later call can try
    // again.
    if (server->Start(NET_SOCKET_TCP, port, kNetMaxServerClients, true, true) != 0) {
        delete server;
        return false;
    }
    s_link.server = server;
    NoteServiceTime();
    // The tool's profiler view: a debugger-mode profiler unless one was set up already.
    if (!g_Profiler.initialised) Profiler::Init(nullptr, 0);
    Console_SetDebugForward(Debug_OutputAppend);
    return true;
}

void DebugLink_DestroyServer() {
    // The keep-alive thread polls s_link.server, so it must be stopped and joined before the
    // server is taken down.
    if (DebugLink_ModalThreadRunning()) Debug_StopModalThread();
    vxServer* server = s_link.server;
    if (server == nullptr) return;
    // Runs the same steps as a tool's own disconnect: breakpoints cleared, game resumed,
    // connection state dropped.
    if (s_link.connected) Closed(nullptr);
    // From here on DebugLink_PollServer and Debug_Tick return at once, whatever the teardown below
    // sets off.
    s_link.server = nullptr;
    Console_SetDebugForward(nullptr);
    server->ReleaseClients();  // a debugger client has no table entry: retired with the server
    NetSlot_Retire(server);
    NetSlot_FlushRetired();
    // Must follow the removal of the console forward, since a line appended later would allocate
    // the buffer again.
    Debug_OutputFree();
    Debug_WatchShutdown();
}

vxServer* DebugLink_Server() { return s_link.server; }

int32_t DebugLink_ServerPort() {
    return s_link.server != nullptr && s_link.server->m_listener != nullptr ? s_link.server->m_listener->m_peerPort
                                                                              : -1;
}

void DebugLink_PollServer() {
    if (s_link.server == nullptr || s_link.polling) return;
    s_link.polling = true;
    {
        // Lives only for the poll: the inner scope ends it before the retired slots are flushed
        // below.
        const NetBusy busy;
        s_link.server->Poll();
    }
    s_link.polling = false;
    NetSlot_FlushRetired();
}

bool DebugLink_Polling() { return s_link.polling; }

// --- the service -----------------------------------------------------------------------------

void Debug_Tick() {
    // The polling test stands before the disarming, so a tick run from inside a request does not
    // disarm and re-arm breakpoints in the middle of the outer pass.
    if (s_link.server == nullptr || s_link.polling) return;
    NoteServiceTime();
    // Requests may add or remove breakpoints, so the poll runs with them disarmed and the changed
    // set is armed afterwards.
    VM_DisarmBreakpoints();
    DebugLink_PollServer();
    VM_ArmBreakpoints();
    if (s_link.pinging) Debug_Ping();
    if (s_link.paused) {
        DebugLink_PickClickedInstance();
        // Ticks of a held game add no sample, which keeps them out of the mean frame rate.
        if (s_link.paused) return;
    }
    DebugLink_AddFrameRateSample(g_RunState.fps);
}

bool DebugLink_PauseLoop() {
    if (s_link.polling) return false;  // inside the link's own request: nothing could resume it
    s_link.paused = true;
    g_DebuggerPause = true;
    // A step request left from an earlier stop would otherwise end this wait on its first pass.
    s_link.stepRequest = -1;
    g_DebugStep.pauseRequest = 0;
    for (;;) {
        DebugLink_PickClickedInstance();
        NoteServiceTime();
        ProcessMessages();
        DebugLink_PollServer();
        // Tested before the paused flag because Debug_Step clears that flag too; in the other
        // order a step would be reported as a plain resume. Debug_Step has already cleared both
        // pause flags by now.
        if (s_link.stepRequest >= 0) return true;
        if (!s_link.paused || s_link.server == nullptr || g_QuitPosted) break;
        Thread_Sleep(kPauseLoopSleepMs);
    }
    // Still set when the loop ended through a quit or a missing server, so both flags are cleared
    // here as well.
    s_link.paused = false;
    g_DebuggerPause = false;
    return false;
}

// --- state -----------------------------------------------------------------------------------

bool DebugLink_IsConnected() { return s_link.connected; }

void Debug_SetConnected(bool on) {
    s_link.connected = on;
    OutputConsole->Output(on ? "Debugger connected\n" : "Debugger disconnected\n");
    if (on) return;
    DebugReferences_Clear();  // a new tool gets references anew
    // A status request may have turned this off for the tool.
    g_SleepEnabled = true;  // room-speed sync
    Profiler::SetEnabled(false);
}

void Debug_SetPaused(bool on) {
    // Taken before the flag is overwritten. Only a change from paused to running raises the
    // window, so a tool that disconnects from a running game does not.
    const bool resuming = s_link.paused && !on;
    Profiler::Pause(on);
    s_link.paused = on;
    g_DebuggerPause = on;
    s_link.stepRequest = -1;
    g_DebugStep.mode = -1;
    g_DebugStep.pauseRequest = 0;
    if (resuming && g_DebugLinkServices.bringToFront != nullptr) g_DebugLinkServices.bringToFront();
}

bool DebugLink_IsPaused() { return s_link.paused; }

void Debug_Step(int32_t kind) {
    // Records where the step starts before the flags below let the pause loop return.
    VM_DebugBeginStep(g_pVMCurrentFrame, kind);  // without a frame: no origin
    s_link.paused = false;
    g_DebuggerPause = false;
    s_link.stepRequest = kind;
}

int32_t DebugLink_StepRequest() { return s_link.stepRequest; }

void Debug_ClearBreakpoints() { VM_ClearBreakpoints(); }

int32_t DebugLink_SelectedInstance() { return s_link.selectedInstance; }

void DebugLink_PickClickedInstance() {
    // Button numbers start at 1, the array at 0.
    const bool down = g_InputPending.mouseDown[kIOMouseLeft - 1] != 0;
    const bool pressed = down && !s_link.leftWasDown;
    // Stored before the early return so that a release is noticed too; a button held over many
    // passes counts as one press.
    s_link.leftWasDown = down;
    if (!pressed) return;
    // Cleared before the search, so a click that hits no instance deselects.
    s_link.selectedInstance = -1;
    int32_t x = 0, y = 0;
    MouseInRoom(&x, &y);
    const CInstance* hit = Command_InstancePosition(static_cast<float>(x), static_cast<float>(y), kTargetAll);
    if (hit != nullptr) s_link.selectedInstance = hit->id;
}

int32_t DebugLink_TakeMeanFrameRate() {
    // Samples of 60 and 59 give 119 / 2 = 59.
    const int32_t mean =
        s_link.frameRateSamples > 0 ? static_cast<int32_t>(s_link.frameRateSum / s_link.frameRateSamples) : 0;
    s_link.frameRateSum = 0;
    s_link.frameRateSamples = 0;
    return mean;
}

void DebugLink_AddFrameRateSample(int32_t fps) {
    s_link.frameRateSum += fps;
    ++s_link.frameRateSamples;
}

// --- the ping --------------------------------------------------------------------------------

bool DebugLink_StartPing(const char* address, int32_t port) {
    // Comes before the address test, so a call with a null address still ends an earlier ping.
    Debug_DestroyPingSocket();
    if (address == nullptr) return false;
    auto* socket = new vxSocket(NET_SOCKET_UDP);
    if (!socket->CreateHandle()) {
        delete socket;
        return false;
    }
    s_link.pingSocket = socket;
    // Copies at most 63 characters and fills the rest with zeros, so the last byte stays the
    // terminator and nothing of a longer earlier address remains.
    std::strncpy(s_link.toolAddress, address, sizeof s_link.toolAddress - 1);
    s_link.toolPort = port;
    s_link.pinging = true;
    // Makes the first Debug_Ping send without waiting for the interval.
    s_link.lastPing = 0;
    return true;
}

void Debug_DestroyPingSocket() {
    if (s_link.pingSocket == nullptr) return;
    // Logged before the delete because the handle is read from the socket.
    TraceConsole->Output("DebuggerDestroyIPSocket %d\n", s_link.pingSocket->m_handle);
    delete s_link.pingSocket;
    s_link.pingSocket = nullptr;
    s_link.pinging = false;
}

void Debug_Ping() {
    const int64_t now = Timing_Time();
    // After a ping at 1,000,000 a call at 1,400,000 returns, and one at 1,500,000 sends.
    if (s_link.lastPing != 0 && now - s_link.lastPing < kPingInterval) return;
    // Set before sending, so a failed send also waits a full interval.
    s_link.lastPing = now;
    OutputConsole->Output("PingIP %s Port:%d\n", s_link.toolAddress, s_link.toolPort);
    if (s_link.pingSocket == nullptr) return;
    const int32_t r = s_link.pingSocket->SendTo(s_link.toolAddress, s_link.toolPort, kPingText, kPingLength);
    TraceConsole->Output("---sent= %d\n", r < 0 ? r : kPingLength);  // the bytes sent, or the failure
}

// --- reset -----------------------------------------------------------------------------------

void DebugLink_Reset() {
    // Server and socket go first: the assignment below overwrites the only pointers to them kept
    // here.
    DebugLink_DestroyServer();
    Debug_DestroyPingSocket();
    // Read after the server's teardown, which has already resumed the game if a tool was
    // connected. The global pause flag is touched only if the link still holds the game.
    const bool wasPaused = s_link.paused;
    s_link = LinkState{};
    if (wasPaused) g_DebuggerPause = false;
    g_DebugStep.serviceTime = 0;
}
