#pragma once
// The interpreter's state as the debugger link sends it: locals, globals,
// objects, instances, the call stack, the room's instance list, the render
// state and the two state replies (running and paused).
//
// Counted lists are u32 count then the entries; "not wanted" writes only the
// count 0 (the call stack: u32 4294967295). Flags of the state replies: bit 0
// instance list, 1 render state, 2 surfaces, 3 globals, 4 locals, 5 self, 6
// call stack.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CInstance;
class IBuffer;
struct VMFrame;
struct VxObjectBase;

// For each slot below `slotCount` whose value is set: s32 (idBase + slot) and the value.
void VM_DebugWriteLocals(IBuffer* buffer, const ScriptValue* slots, bool wanted, int32_t idBase, int32_t slotCount);
// The same over an object's value slots: the first slotCount, never past the
// object's own (a null object: only the count 0).
void VM_DebugWriteObjectSlots(IBuffer* buffer, const VxObjectBase* object, bool wanted, int32_t idBase,
                              int32_t slotCount);
// Each enumerable named property: the name as text, then its value.
void VM_DebugWriteObject(IBuffer* buffer, VxObjectBase* object, bool wanted);
void VM_DebugWriteGlobals(IBuffer* buffer, bool wanted);
void VM_DebugWriteInstance(IBuffer* buffer, CInstance* instance);
void VM_DebugWriteCallStack(IBuffer* buffer, const VMFrame* frame, bool wanted);
void VM_DebugWriteInstanceList(IBuffer* buffer, bool wanted);
void VM_DebugWriteRenderState(IBuffer* buffer, bool wanted);
void VM_DebugWriteBasicState(IBuffer* buffer, int32_t flags);
void VM_DebugWriteState(IBuffer* buffer, int32_t flags);
// Not asked: u32 0. Asked: s32 texture count and, when at least 1, s32 the
// application surface id, u32 count and every live surface's id.
void Debug_WriteSurfaceIds(IBuffer* buffer, bool asked);
