// The interpreter's state for the debugger link: the counted lists of
// locals, globals, object properties and the room's instances, and the reply
// the tool gets while the game runs.
//
// Sections: counted lists; the state replies.

#include "Files/Debug/VM_DebugState.h"

#include <algorithm>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Debug/VM_DebugStructures.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/javascript/JS_Iterator.h"
#include "Files/javascript/JS_Property.h"

namespace {

// Flags of the state replies.
constexpr int32_t kWantInstanceList = 1 << 0;
constexpr int32_t kWantGlobals = 1 << 3;

bool Wants(int32_t flags, int32_t bit) { return (flags & bit) != 0; }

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

// --- the state replies -----------------------------------------------------------------------

void VM_DebugWriteBasicState(IBuffer* buffer, int32_t flags) {
    VM_DebugWriteGlobals(buffer, Wants(flags, kWantGlobals));
    VM_DebugWriteDSCounts(buffer);
    VM_DebugWriteInstanceList(buffer, Wants(flags, kWantInstanceList));
}
