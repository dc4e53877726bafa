// Watch expressions: reading a watch request, binding each expression to this
// run, checking and evaluating it.
//
// A watch in the request: u32 id, its name, u32 byte count and the bytes,
// then three fix-up lists. Variables and functions: u32 count of names, per
// name its text, u32 count of code offsets and the offsets; the word 4 bytes
// after each offset takes the name's id (variables keep the word's top 4
// flag bits). Then u32 count and the watch's strings; then u32 count of
// offsets, the word 4 bytes before each becoming a push of a watch string.
// Every patched word must lie inside the code, or the watch is not run.

#include "Files/Debug/Debug_Watch.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Instance/Instance_Class.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kWatchStringPush = 0xC0070000u;  // push.ds: its operand indexes the watch's strings
constexpr const char* kUnableToEvaluate = "Unable to evaluate";
// Branches and calls a watch evaluated outside running code may take: a watch
// that loops answers "Unable to evaluate" instead of holding the game.
constexpr int64_t kWatchStepLimit = 1000000;

CInstance* s_pScratch = nullptr;

// The id a variable operand at `offset` takes for `name`: as the loader binds
// it (one table of names, or the table of the scope the instruction names).
int32_t VariableId(const char* name, uint32_t word, uint32_t reference) {
    if (!Code_Variable_UsesScopeTables()) return Code_Variable_FindOrAdd(name);
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    int32_t slot = -1;
    switch (Code_VariableOperandScope(word, reference)) {
        case kVariableScopeGlobal: slot = Code_Variable_FindGlobalSlot(name); break;
        case kVariableScopeInstance: slot = Code_Variable_FindInstanceSlot(name); break;
        case kVariableScopeLocal: break;  // a watch has no locals of its own
        default:
            slot = Code_Variable_FindInstanceSlot(name);
            if (slot < 0) slot = Code_Variable_FindGlobalSlot(name);
            break;
    }
    return slot >= 0 ? kVariableIdSlotBase + slot : -1;
}

// One watch as read from the request.
struct Watch {
    uint8_t* code = nullptr;  // memory-manager block
    int32_t length = 0;
    bool bound = true;        // every fix-up named something and lay inside the code
    char** strings = nullptr;
    uint32_t stringCount = 0;

    ~Watch() {
        MemoryManager_Free(code);
        for (uint32_t i = 0; i < stringCount; ++i) MemoryManager_Free(strings[i]);
        MemoryManager_Free(strings);
    }
    // True when a word at [at, at + 4) lies inside the code.
    bool Inside(int64_t at) const { return at >= 0 && at + 4 <= length; }
};

// A count of entries of at least `size` bytes each. More than the request
// holds: the watch is cut (the request is marked so) and 0 entries are read.
uint32_t Counted(DebugRequest& request, size_t size) {
    const uint32_t asked = request.ReadU32();
    if (asked <= request.Remaining() / size) return asked;
    request.Skip(request.Remaining() + 1);
    return 0;
}

// A list of names, each with offsets; `bind` patches one offset for a name.
// False when the request was cut.
template <typename Bind>
bool ReadFixups(DebugRequest& request, Watch* watch, Bind bind) {
    const uint32_t names = Counted(request, 8);
    for (uint32_t i = 0; i < names && !request.Cut(); ++i) {
        char* name = request.ReadString();
        const uint32_t offsets = Counted(request, 4);
        for (uint32_t k = 0; k < offsets && !request.Cut(); ++k) {
            const int64_t at = static_cast<int64_t>(request.ReadU32()) + 4;
            if (request.Cut()) break;
            if (!watch->bound) continue;
            if (!watch->Inside(at) || name == nullptr) watch->bound = false;
            else watch->bound = bind(name, watch->code + at);
        }
        MemoryManager_Free(name);
    }
    return !request.Cut();
}

// Reads one watch after its id and name. False when the request was cut.
bool ReadWatch(DebugRequest& request, Watch* watch) {
    const uint32_t length = request.ReadU32();
    if (request.Cut() || length > request.Remaining()) {
        request.Skip(request.Remaining() + 1);  // cut
        return false;
    }
    watch->length = static_cast<int32_t>(length);
    watch->code = static_cast<uint8_t*>(MemoryManager_Alloc(length > 0 ? length : 1, __FILE__, __LINE__, true));
    for (uint32_t i = 0; i < length; ++i) watch->code[i] = request.ReadU8();

    const bool variables = ReadFixups(request, watch, [](const char* name, uint8_t* operand) {
        const uint32_t old = VM_ReadWord(operand);
        const int32_t id = VariableId(name, VM_ReadWord(operand - 4), old);
        if (id < 0) return false;
        VM_WriteWord(operand, (old & ~kVMRefIdMask) | (static_cast<uint32_t>(id) & kVMRefIdMask));
        return true;
    });
    const bool functions = variables && ReadFixups(request, watch, [](const char* name, uint8_t* operand) {
        int32_t id = -1;
        if (!Code_Function_FindId(name, &id)) return false;
        VM_WriteWord(operand, static_cast<uint32_t>(id));
        return true;
    });
    if (!functions) return false;

    const uint32_t strings = Counted(request, 4);
    watch->strings = static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * (strings > 0 ? strings : 1), __FILE__,
                                                             __LINE__, true));
    for (uint32_t i = 0; i < strings; ++i) {
        char* text = request.ReadString();
        if (text == nullptr) return false;
        watch->strings[watch->stringCount++] = text;
    }

    const uint32_t pushes = Counted(request, 4);
    for (uint32_t i = 0; i < pushes; ++i) {
        const int64_t at = static_cast<int64_t>(request.ReadU32()) - 4;
        if (request.Cut()) return false;
        if (!watch->Inside(at)) watch->bound = false;
        else if (watch->bound) VM_WriteWord(watch->code + at, kWatchStringPush);
    }
    return !request.Cut();
}

}  // namespace

bool Debug_EvaluateWatch(uint8_t* code, int32_t length, const VMWatchStrings& strings, ScriptValue* result) {
    if (g_VMExecuteCode == nullptr || g_CodeMode != CodeMode::Bytecode) return false;
    if (!Code_VerifyWatch(code, length, strings.count)) return false;

    CInstance* self = nullptr;
    CInstance* other = nullptr;
    if (g_pVMCurrentFrame != nullptr) {
        self = g_pVMCurrentFrame->self;
        other = g_pVMCurrentFrame->other;
    } else {
        if (s_pScratch == nullptr) s_pScratch = new CInstance(0.0f, 0.0f, 0, -1, false);
        self = other = s_pScratch;
    }

    CCode watch(-1, 0);
    watch.m_pName = "watch";
    watch.m_pBuffer = new VMBuffer;
    watch.m_pBuffer->m_Length = length;
    watch.m_pBuffer->m_pBuffer = code;

    // The watch runs as it is: no step or pause request may stop inside it,
    // and its errors are only noted.
    const DebugStepState step = g_DebugStep;
    g_DebugStep.mode = -1;
    g_DebugStep.pauseRequest = 0;
    const VMWatchStrings outerStrings = g_VMWatchStrings;
    g_VMWatchStrings = strings;
    const bool suppressed = g_ErrorsSuppressed, dialogs = g_ShowErrorDialogs, outerError = g_SuppressedError;
    g_ErrorsSuppressed = true;
    g_ShowErrorDialogs = false;
    g_SuppressedError = false;

    // Inside running code the watch shares that run's count of steps.
    const int64_t stepLimit = g_VMStepLimit;
    if (g_pVMCurrentFrame == nullptr && (stepLimit <= 0 || stepLimit > kWatchStepLimit))
        g_VMStepLimit = kWatchStepLimit;
    VM_ExecuteCode(&watch, self, other, result, nullptr, 0, nullptr, 0, nullptr);
    const bool failed = g_SuppressedError;
    g_VMStepLimit = stepLimit;

    g_SuppressedError = outerError;
    g_ShowErrorDialogs = dialogs;
    g_ErrorsSuppressed = suppressed;
    g_VMWatchStrings = outerStrings;
    g_DebugStep = step;
    return !failed;
}

void Debug_WatchShutdown() {
    delete s_pScratch;
    s_pScratch = nullptr;
}

void Debug_ReadWatches(DebugRequest& request, IBuffer* reply) {
    // Each watch takes at least its id, name length, byte count and four counts.
    const uint32_t asked = request.ReadU32();
    const size_t fit = request.Remaining() / 28;
    const uint32_t n = fit < asked ? static_cast<uint32_t>(fit) : asked;
    const int32_t at = Debug_BeginCount(reply);
    uint32_t written = 0;
    for (; written < n; ++written) {
        const uint32_t id = request.ReadU32();
        char* name = request.ReadString();
        MemoryManager_Free(name);
        Watch watch;
        if (request.Cut() || !ReadWatch(request, &watch)) break;
        ScriptValue value = ScriptValue_Undefined();
        const VMWatchStrings strings{watch.strings, watch.stringCount};
        if (!watch.bound || !Debug_EvaluateWatch(watch.code, watch.length, strings, &value))
            ScriptValue_SetString(&value, kUnableToEvaluate);
        Debug_WriteU32(reply, id);
        VM_DebugWriteValue(&value, reply);
        ScriptValue_SetUndefined(&value);
    }
    Debug_EndCount(reply, at, written);
}
