#pragma once
// The game structure the debugger link sends on request (command 2): code
// entries with their compiled bodies, objects and their event handlers,
// scripts, the names of built-ins and variables, the string table, rooms and
// their creation codes, timelines and their moments; in one packet
// {0xBE11C0DE, total length, 2, sections 'VER_' 'CODE' 'OBJ_' 'SCRT' 'FUNC'
// 'CCOD' 'TMLN'}. Also the link's byte-block encoding.
//
// Body addresses are u64 of the whole address of a code entry's instruction
// block (0 when it has none): the tool sends addresses inside these blocks back
// as breakpoints. Room instances are named from the debug file's instance
// records {u32 instance id, u32 offset of the name text in the debug file},
// "<null>" without one. Main thread only.

#include <cstdint>

class IBuffer;
class vxSocket;

// u32 length, the bytes, zero bytes up to the next multiple of 4.
void Debug_WriteBytes(IBuffer* buffer, const void* bytes, uint32_t length);

// The whole packet written into `buffer` from its start; returns its length.
int32_t Debug_WriteGameStructure(IBuffer* buffer);
// Writes the packet into the connection's reply buffer, logs
// "Debug_SendGameStructure: packet size %d\n" and sends it.
void Debug_SendGameStructure(vxSocket* connection, IBuffer* buffer);

// The sections, each after its tag.
void Debug_WriteCode(IBuffer* buffer);
void Debug_WriteObjectsStructure(IBuffer* buffer);
void Debug_WriteScripts(IBuffer* buffer);
void Debug_WriteNames(IBuffer* buffer);
void Debug_WriteRooms(IBuffer* buffer);
void Debug_WriteTimelines(IBuffer* buffer);
