// The debugger link's packets: dispatch on the command, the control
// commands, the request-reply frame (one command or a batch), and the status
// and interpreter-state bodies. The other request bodies are in
// Debug_Requests.h; the game structure in Debug_GameData.h.
//
// Request: {0xBE11C0DE, 44, total length, command, parameter, body...}.
// Reply:   {0xBE11C0DE, total length (written last), command, body...}.
// Requests are outside input: read through DebugRequest, never past their
// end; a cut body changes nothing.

#include <algorithm>
#include <cstdint>

#include "Files/Buffer/Buffer_Standard.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Output.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Debug/Profiler.h"
#include "Files/Debug/VM_DebugState.h"
#include "Files/Networking/Linux/vxServerM.h"
#include "Files/Networking/Linux/vxSocketM.h"
#include "Files/Networking/Network_Packet.h"
#include "Files/Run/Run_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

enum DebugCommand : int32_t {
    kCommandStatus = 1,
    kCommandGameStructure = 2,
    kCommandPause = 3,
    kCommandResume = 4,
    kCommandStep = 6,
    kCommandInstances = 7,
    kCommandObjects = 8,
    kCommandBreakpoints = 9,
    kCommandWatches = 10,
    kCommandVMState = 11,
    kCommandArrays = 12,
    kCommandDataStructures = 13,
    kCommandRestart = 14,
    kCommandSelectedInstance = 15,
    kCommandBuffers = 16,
    kCommandSetEntry = 17,
    kCommandImages = 18,
    kCommandBatch = 19,
};

constexpr size_t kCommandOffset = 12;         // request: the command word; bodies of requests follow it
constexpr size_t kBreakpointsStart = 20;      // the breakpoint list follows the parameter word
constexpr size_t kBreakpointEntryBytes = 12;  // u64 address, u32 flag
constexpr uint32_t kSelectedInstanceReplyLength = 16;
constexpr int32_t kStatusProfilerBit = 1;
constexpr int32_t kStatusNoSyncBit = 2;

// Status: u32 echo and s32 flags in; paused, echo, mean frame rate, memory,
// u64 0, the pending output and the profiler's samples out.
bool ReadStatus(DebugRequest& request, IBuffer* reply) {
    const uint32_t echo = request.ReadU32();
    const int32_t flags = request.ReadS32();
    if (request.Cut()) return false;
    Debug_WriteU32(reply, DebugLink_IsPaused() ? 1u : 0u);
    Debug_WriteU32(reply, echo);
    Debug_WriteS32(reply, DebugLink_TakeMeanFrameRate());
    Debug_WriteU32(reply, DebugLink_MemoryInUse());
    Debug_WriteU64(reply, 0);
    Debug_WriteOutputText(reply);
    Profiler::WriteSamples(reply);
    Profiler::SetEnabled((flags & kStatusProfilerBit) != 0);
    g_SleepEnabled = (flags & kStatusNoSyncBit) == 0;  // room-speed sync
    return true;
}

// The interpreter's state: the basic state while running, the whole state while held.
bool ReadVMState(DebugRequest& request, IBuffer* reply) {
    const int32_t flags = request.ReadS32();
    if (request.Cut()) return false;
    const bool paused = DebugLink_IsPaused();
    Debug_WriteU32(reply, paused ? 1u : 0u);
    if (!paused) {
        VM_DebugWriteBasicState(reply, flags);
        return true;
    }
    Debug_WriteU32(reply, DebugLink_MemoryInUse());
    Debug_WriteU64(reply, 0);
    VM_DebugWriteState(reply, flags);
    return true;
}

// One request-reply body; false once the request is cut (nothing further can be read).
bool Debug_ReadCommand(int32_t command, DebugRequest& request, IBuffer* reply) {
    switch (command) {
        case kCommandStatus: return ReadStatus(request, reply);
        case kCommandVMState: return ReadVMState(request, reply);
        case kCommandInstances: Debug_ReadInstances(request, reply); break;
        case kCommandObjects: Debug_ReadObjects(request, reply); break;
        case kCommandWatches: Debug_ReadWatches(request, reply); break;
        case kCommandArrays: Debug_ReadArrays(request, reply); break;
        case kCommandDataStructures: Debug_ReadDataStructures(request, reply); break;
        case kCommandBuffers: Debug_ReadBuffers(request, reply, reply); break;
        case kCommandSetEntry: Debug_ReadSetEntry(request, reply); break;
        case kCommandImages: Debug_ReadImages(request, reply); break;
        default: TraceConsole->Output("Debug_ReadCommand: unknown command %d\n", command); break;
    }
    return !request.Cut();
}

// Batch: s32 n echoed, then n times a sub-command echoed and its body. The
// count written is the number of sub-commands answered (a cut request ends it).
void ReadBatch(DebugRequest& request, IBuffer* reply) {
    const int32_t asked = request.ReadS32();
    if (request.Cut()) return;
    const size_t most = request.Remaining() / 4;  // every sub-command takes at least its number
    const uint32_t n = asked < 0 ? 0u : static_cast<uint32_t>(std::min<size_t>(static_cast<size_t>(asked), most));
    const int32_t at = Debug_BeginCount(reply);
    uint32_t answered = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t sub = request.ReadS32();
        if (request.Cut()) break;
        Debug_WriteU32(reply, static_cast<uint32_t>(sub));
        ++answered;
        if (!Debug_ReadCommand(sub, request, reply)) break;
    }
    Debug_EndCount(reply, at, answered);
}

void BeginReply(IBuffer* reply, int32_t command) {
    reply->Seek(eBuffer_SeekStart, 0);
    Debug_WriteU32(reply, kNetDebuggerMagic);
    Debug_WriteU32(reply, 0);  // the length, written last
    Debug_WriteU32(reply, static_cast<uint32_t>(command));
}

void FinishReply(vxSocket* connection, IBuffer* reply) {
    const int32_t length = reply->m_Position;
    Debug_EndCount(reply, 4, static_cast<uint32_t>(length));
    DebugLink_SendReply(connection, reply, length);
}

void RequestReply(vxSocket* connection, IBuffer* reply, int32_t command, DebugRequest& request) {
    BeginReply(reply, command);  // the request stands at its body, after its 16 header bytes
    if (command == kCommandBatch) ReadBatch(request, reply);
    else Debug_ReadCommand(command, request, reply);
    FinishReply(connection, reply);
}

// u32 count, then u64 address and u32 flag (1 add, 0 remove) per entry. A
// count the packet does not hold is refused whole.
void SetBreakpoints(DebugRequest& request) {
    request.Skip(kBreakpointsStart - request.Position());
    const uint32_t count = request.ReadU32();
    if (request.Cut() || count > request.Remaining() / kBreakpointEntryBytes) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t address = request.ReadU64();
        const uint32_t flag = request.ReadU32();
        auto* word = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
        if (flag == 1) VM_AddBreakpoint(word);
        else if (flag == 0) VM_RemoveBreakpoint(word);
    }
}

void SendSelectedInstance(vxSocket* connection, IBuffer* reply) {
    reply->Seek(eBuffer_SeekStart, 0);
    Debug_WriteU32(reply, kNetDebuggerMagic);
    Debug_WriteU32(reply, kSelectedInstanceReplyLength);
    Debug_WriteU32(reply, kCommandSelectedInstance);
    Debug_WriteS32(reply, DebugLink_SelectedInstance());
    DebugLink_SendReply(connection, reply, static_cast<int32_t>(kSelectedInstanceReplyLength));
}

}  // namespace

void ProcessDebugPacket(vxSocket* connection, IBuffer* reply, const uint8_t* packet, int32_t size) {
    if (reply == nullptr || packet == nullptr || size < 0) return;
    DebugRequest request(packet, static_cast<size_t>(size));
    request.Skip(kCommandOffset);
    const auto command = static_cast<int32_t>(request.ReadU32());
    switch (command) {
        case kCommandGameStructure: Debug_SendGameStructure(connection, reply); break;
        case kCommandPause: Debug_SetPaused(true); break;
        case kCommandResume: Debug_SetPaused(false); break;
        case kCommandStep: {
            const int32_t kind = request.ReadS32();
            if (!request.Cut()) Debug_Step(kind);
            break;
        }
        case kCommandBreakpoints: SetBreakpoints(request); break;
        case kCommandRestart: g_RoomChangeCode = kRoomChangeRestart; break;
        case kCommandSelectedInstance: SendSelectedInstance(connection, reply); break;
        case kCommandStatus:
        case kCommandInstances:
        case kCommandObjects:
        case kCommandWatches:
        case kCommandVMState:
        case kCommandArrays:
        case kCommandDataStructures:
        case kCommandBuffers:
        case kCommandSetEntry:
        case kCommandImages:
        case kCommandBatch: RequestReply(connection, reply, command, request); break;
        default: OutputConsole->Output("ProcessDebugPacket called with unknown command %d\n", command); break;
    }
}

bool DebugLink_SendReply(vxSocket* connection, IBuffer* reply, int32_t length) {
    if (connection == nullptr || reply == nullptr || length < 0 || length > reply->m_Size) return false;
    int32_t sent = 0;
    while (sent < length) {
        const int32_t n = connection->Send(reply->m_pData + sent, length - sent);
        if (n <= 0) return false;  // the connection's send time-out passed, or it is gone
        sent += n;
    }
    return true;
}

uint32_t DebugLink_MemoryInUse() {
    int64_t held = static_cast<int64_t>(Debug_OutputBytesHeld());
    if (const vxServer* server = DebugLink_Server(); server != nullptr)
        for (const vxSocket* client : server->m_clients.clients)
            if (client != nullptr && client->m_debuggerBuffer != nullptr) held += client->m_debuggerBuffer->m_AllocatedSize;
    const int64_t inUse = int64_t{MemoryManager_BytesInUse()} - held;
    return inUse > 0 ? static_cast<uint32_t>(inUse) : 0u;
}
