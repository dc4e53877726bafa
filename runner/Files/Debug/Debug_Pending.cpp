// Stand-ins for request bodies and state writers not yet on this branch; each
// writes nothing. Removed once the real ones are merged.

#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Debug/VM_DebugState.h"

void Debug_ReadInstances(DebugRequest&, IBuffer*) {}
void Debug_ReadObjects(DebugRequest&, IBuffer*) {}
void Debug_ReadWatches(DebugRequest&, IBuffer*) {}
void Debug_ReadArrays(DebugRequest&, IBuffer*) {}
void Debug_ReadDataStructures(DebugRequest&, IBuffer*) {}
void Debug_ReadBuffers(DebugRequest&, IBuffer*, const IBuffer*) {}
void Debug_ReadSetEntry(DebugRequest&, IBuffer*) {}
void Debug_ReadImages(DebugRequest&, IBuffer*) {}
int32_t Debug_WriteGameStructure(IBuffer*) { return 0; }
void Debug_SendGameStructure(vxSocket*, IBuffer*) {}
void VM_DebugWriteBasicState(IBuffer*, int32_t) {}
void VM_DebugWriteState(IBuffer*, int32_t) {}
