// Stand-ins for the instance and object writers until they are merged in.
#include "Files/Debug/VM_DebugState.h"

void VM_DebugWriteInstance(IBuffer*, CInstance*) {}
void VM_DebugWriteObject(IBuffer*, VxObjectBase*, bool) {}
