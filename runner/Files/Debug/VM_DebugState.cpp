// The interpreter's state for the debugger link: the counted lists of
// locals, globals, object properties and the room's instances, the call
// stack, the render state, the surfaces, and the two state replies (running
// and paused). The instance writer is in VM_DebugInstance.cpp.
//
// Sections: counted lists; the call stack; render state and surfaces; the
// state replies.

#include "Files/Debug/VM_DebugState.h"

#include <algorithm>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Stack.h"
#include "Files/Debug/Debug_Output.h"
#include "Files/Debug/VM_DebugStructures.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Iterator.h"
#include "Files/javascript/JS_Property.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

// Flags of the state replies.
constexpr int32_t kWantInstanceList = 1 << 0;
constexpr int32_t kWantRenderState = 1 << 1;
constexpr int32_t kWantSurfaces = 1 << 2;
constexpr int32_t kWantGlobals = 1 << 3;
constexpr int32_t kWantLocals = 1 << 4;
constexpr int32_t kWantSelf = 1 << 5;
constexpr int32_t kWantCallStack = 1 << 6;

constexpr uint32_t kNoCallStack = 0xFFFFFFFFu;
constexpr uint64_t kNoFrame = ~uint64_t{0};
constexpr int32_t kLocalIdBase = 200000;
constexpr uint32_t kRenderStateItems = 35;  // the render states, draw colour, draw alpha, 3-D mode
constexpr int32_t kRenderStatesSent = kRenderStateCount - 1;  // indices 1 to 32

bool Wants(int32_t flags, int32_t bit) { return (flags & bit) != 0; }

// Self and other may be script objects under the object model: only an
// instance has an id (and a field list).
CInstance* AsInstance(CInstance* candidate) {
    const VxObjectBase* object = reinterpret_cast<VxObjectBase*>(candidate);
    return object != nullptr && object->m_Kind == VXOBJECT_INSTANCE ? candidate : nullptr;
}
uint32_t InstanceId(CInstance* candidate) {
    const CInstance* instance = AsInstance(candidate);
    return instance != nullptr ? static_cast<uint32_t>(instance->id) : 0u;
}

uint64_t Address(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
uint64_t BlockAddress(const VMBuffer* code) { return Address(code != nullptr ? code->m_pBuffer : nullptr); }

// u32 count and the values; the count 0 when there is no array.
void WriteArguments(IBuffer* buffer, const ScriptValue* args, int32_t count) {
    if (args == nullptr || count < 0) count = 0;
    Debug_WriteU32(buffer, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) VM_DebugWriteValue(&args[i], buffer);
}

// True when a call record starts at p inside the frame's stack.
bool IsCallRecord(const VMFrame* f, const uint8_t* p) {
    if (p < f->stackBlock || p + kVMCallRecordSize > f->stackBlock + f->stackSize) return false;
    const int64_t offset = p - f->stackBlock;
    return offset % 4 == 0 && f->tags[offset / 4] == kVMTagCall;
}

// The arguments the record at p saved: inside the stack (measured from the
// record) or elsewhere.
const ScriptValue* SavedArguments(const VMFrame* f, const uint8_t* p, const VMCallRecord& r) {
    if (r.callerArguments < 0) return r.callerArgumentPointer;
    const int64_t bytes = 16 * static_cast<int64_t>(r.callerArgumentCount);
    if (r.callerArguments > (f->stackBlock + f->stackSize - p) - bytes) return nullptr;
    return reinterpret_cast<const ScriptValue*>(p + r.callerArguments);
}

}  // namespace

// --- counted lists ---------------------------------------------------------------------------

void VM_DebugWriteLocals(IBuffer* buffer, const ScriptValue* slots, bool wanted, int32_t idBase, int32_t slotCount) {
    const int32_t at = Debug_BeginCount(buffer);
    if (!wanted || slots == nullptr) return;
    uint32_t written = 0;
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        if (slots[slot].Kind() == VALUE_UNSET) continue;
        Debug_WriteS32(buffer, idBase + slot);
        VM_DebugWriteValue(&slots[slot], buffer);
        ++written;
    }
    Debug_EndCount(buffer, at, written);
}

void VM_DebugWriteObjectSlots(IBuffer* buffer, const VxObjectBase* object, bool wanted, int32_t idBase,
                              int32_t slotCount) {
    if (object == nullptr || object->m_pSlots == nullptr) {
        VM_DebugWriteLocals(buffer, nullptr, wanted, idBase, 0);
        return;
    }
    VM_DebugWriteLocals(buffer, object->m_pSlots, wanted, idBase, std::min(slotCount, object->m_SlotCount));
}

void VM_DebugWriteGlobals(IBuffer* buffer, bool wanted) {
    VM_DebugWriteObjectSlots(buffer, g_pGlobalObject, wanted, 0, g_GlobalVariableCount);
}

// The object's own enumerable properties, in for-in order; inherited ones are
// left out (their own-property read would be unset).
void VM_DebugWriteObject(IBuffer* buffer, VxObjectBase* object, bool wanted) {
    const int32_t at = Debug_BeginCount(buffer);
    if (!wanted || object == nullptr) return;
    JSPropertyIterator* it = JS_NewPropertyIterator(object, PROPERTY_ENUMERABLE, false);
    ScriptValue name = JS_UnsetValue(), value = JS_UnsetValue();
    uint32_t written = 0;
    while (it->Next(&name)) {
        JS_GetOwnProperty(object, &value, JS_TextOf(&name));
        Debug_WriteString(buffer, JS_TextOf(&name));
        VM_DebugWriteValue(&value, buffer);
        ++written;
    }
    ScriptValue_Free(&name);
    ScriptValue_Free(&value);
    JS_FreePropertyIterator(it);
    Debug_EndCount(buffer, at, written);
}

void VM_DebugWriteInstanceList(IBuffer* buffer, bool wanted) {
    const int32_t at = Debug_BeginCount(buffer);
    if (!wanted || g_pRunRoom == nullptr) return;
    const InstanceList& list = g_pRunRoom->m_Active;
    uint32_t written = 0;
    for (const CInstance* i = list.first; i != nullptr && written < static_cast<uint32_t>(list.count);
         i = i->m_pNext) {
        Debug_WriteU32(buffer, static_cast<uint32_t>(i->id));
        Debug_WriteU32(buffer, static_cast<uint32_t>(i->object_index));
        ++written;
    }
    Debug_EndCount(buffer, at, written);
}

// --- the call stack --------------------------------------------------------------------------

// From the innermost call: each record holds what its caller had (code,
// return position, self, other, arguments, locals); the next is the record
// below the caller's own.
void VM_DebugWriteCallStack(IBuffer* buffer, const VMFrame* frame, bool wanted) {
    if (!wanted) {
        Debug_WriteU32(buffer, kNoCallStack);
        return;
    }
    WriteArguments(buffer, g_pCurrentArguments, g_CurrentArgumentCount);
    const int32_t at = Debug_BeginCount(buffer);
    uint32_t written = 0;
    const uint8_t* record = frame != nullptr ? frame->stackTop : nullptr;
    while (frame != nullptr && written < static_cast<uint32_t>(std::max(frame->callDepth, 0)) &&
           IsCallRecord(frame, record)) {
        const VMCallRecord r = VM_GetCallRecord(record);
        if (r.code == nullptr || r.code->m_pBuffer == nullptr) break;
        Debug_WriteU64(buffer, BlockAddress(r.code->m_pBuffer));
        Debug_WriteU32(buffer, static_cast<uint32_t>(r.returnPc));
        Debug_WriteU32(buffer, InstanceId(r.self));
        Debug_WriteU32(buffer, InstanceId(r.other));
        WriteArguments(buffer, SavedArguments(frame, record, r), r.callerArgumentCount);
        VM_DebugWriteObjectSlots(buffer, r.locals, true, kLocalIdBase, g_LocalVariableCount);
        ++written;
        if (r.callerStackTop <= 0 || r.callerStackTop > frame->stackBlock + frame->stackSize - record) break;
        record += r.callerStackTop;
    }
    Debug_EndCount(buffer, at, written);
}

// --- render state and surfaces ---------------------------------------------------------------

void VM_DebugWriteRenderState(IBuffer* buffer, bool wanted) {
    if (!wanted) {
        Debug_WriteU32(buffer, 0);
        return;
    }
    Debug_WriteU32(buffer, kRenderStateItems);
    uint32_t states[kRenderStatesSent] = {};
    const int32_t n = std::min(RenderStateCache::WriteTo(states), kRenderStatesSent);
    for (int32_t i = 0; i < n; ++i) Debug_WriteU32(buffer, states[i]);
    Debug_WriteU32(buffer, Draw_CurrentVertexColour());
    Debug_WriteU32(buffer, Draw_CurrentAlphaByte());
    Debug_WriteU32(buffer, g_GRTransform.mode3D ? 1u : 0u);
}

void Debug_WriteSurfaceIds(IBuffer* buffer, bool asked) {
    if (!asked) {
        Debug_WriteU32(buffer, 0);
        return;
    }
    const int32_t textures = GR_Texture_SlotCount();
    Debug_WriteS32(buffer, textures);
    if (textures < 1) return;
    Debug_WriteS32(buffer, g_RunState.applicationSurface);
    const int32_t at = Debug_BeginCount(buffer);
    const std::vector<int32_t> ids = Surface_Ids();
    for (const int32_t id : ids) Debug_WriteS32(buffer, id);
    Debug_EndCount(buffer, at, static_cast<uint32_t>(ids.size()));
}

// --- the state replies -----------------------------------------------------------------------

void VM_DebugWriteBasicState(IBuffer* buffer, int32_t flags) {
    VM_DebugWriteGlobals(buffer, Wants(flags, kWantGlobals));
    VM_DebugWriteDSCounts(buffer);
    VM_DebugWriteInstanceList(buffer, Wants(flags, kWantInstanceList));
}

void VM_DebugWriteState(IBuffer* buffer, int32_t flags) {
    if (const VMFrame* f = g_pVMCurrentFrame) {
        Debug_WriteU64(buffer, BlockAddress(f->codeRecord));
        Debug_WriteU32(buffer, static_cast<uint32_t>(f->pc));
        Debug_WriteU32(buffer, InstanceId(f->self));
        Debug_WriteU32(buffer, InstanceId(f->other));
        VM_DebugWriteObjectSlots(buffer, f->locals, Wants(flags, kWantLocals), kLocalIdBase, g_LocalVariableCount);
        CInstance* self = AsInstance(f->self);
        if (Wants(flags, kWantSelf) && self != nullptr) {
            Debug_WriteU32(buffer, 1);
            VM_DebugWriteInstance(buffer, self);
        } else {
            Debug_WriteU32(buffer, 0);
        }
        VM_DebugWriteCallStack(buffer, f, Wants(flags, kWantCallStack));
    } else {
        Debug_WriteU64(buffer, kNoFrame);
    }
    VM_DebugWriteGlobals(buffer, Wants(flags, kWantGlobals));
    Debug_WriteOutputText(buffer);
    VM_DebugWriteDSCounts(buffer);
    VM_DebugWriteInstanceList(buffer, Wants(flags, kWantInstanceList));
    VM_DebugWriteRenderState(buffer, Wants(flags, kWantRenderState));
    Debug_WriteSurfaceIds(buffer, Wants(flags, kWantSurfaces));
    Debug_WriteErrorText(buffer);
}
