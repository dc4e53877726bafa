#pragma once
// The bodies of the debugger link's data requests: each reads its request
// body (after the 16 header bytes) and writes its reply body. Counts the tool
// sends are bounded by the bytes left in the request; a cut request answers
// what was whole and no more.

class DebugRequest;
class IBuffer;

void Debug_ReadInstances(DebugRequest& request, IBuffer* reply);       // 7
// Object and array references name only live ones the link handed out; others answer as null.
void Debug_ReadObjects(DebugRequest& request, IBuffer* reply);         // 8
void Debug_ReadWatches(DebugRequest& request, IBuffer* reply);         // 10
void Debug_ReadArrays(DebugRequest& request, IBuffer* reply);          // 12
void Debug_ReadDataStructures(DebugRequest& request, IBuffer* reply);  // 13
// `requestBuffer` is the buffer the request itself arrived in: never sent.
void Debug_ReadBuffers(DebugRequest& request, IBuffer* reply, const IBuffer* requestBuffer);  // 16
void Debug_ReadSetEntry(DebugRequest& request, IBuffer* reply);        // 17
void Debug_ReadImages(DebugRequest& request, IBuffer* reply);          // 18
