#pragma once
// The room table: every room template of the game by index (slots may be
// empty), their names, the room order that room_goto_next and its family
// follow, and the back ends of room_add, room_duplicate and room_assign.
//
// The room order is the game header's (g_pRoomOrder, g_RoomOrderCount) and the
// two id counters are the header's last room-instance and room-tile ids
// (g_LastRoomInstanceId, g_LastRoomTileId): run-time instances and tiles take
// the next id above them. Main thread only.

#include <cstdint>

class CCode;
struct CRoom;
struct ByteView;

// Empties the table and names (destroying what they held) and resets the GUI
// settings through the room services. The room order is the header's own.
void Room_Init();
// The ROOM chunk reader (a ChunkReader): the container is GameData_Container().
bool Room_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// The reader on an explicit container and body; the container version is the
// game header's. False, with a log line, when a record lies outside the container
// or would take more memory than the container's budget allows.
bool Room_LoadChunk(const ByteView& container, const ByteView& body);
// Forgets which instance records the ROOM reader converted (it refuses a
// record named twice in one chunk); Room_LoadChunk calls it before and after.
void Room_ForgetConvertedInstances();
// Nothing to prepare.
bool Room_Prepare();

int32_t Room_Count();
CRoom* Room_Get(int32_t index);  // null out of range or for an empty slot
bool Room_Exists(int32_t index);
// The name, or "<undefined>" when the index holds no room.
const char* Room_GetName(int32_t index);
// The lowest index holding a room whose name equals the text byte for byte; -1 when none.
int32_t Room_Find(const char* name);

// Reads the room order from a game header body (its version at byte 1 says where the order lies).
bool RoomOrder_Load(const uint8_t* headerBody, uint32_t length);
int32_t RoomOrder_First();  // -1 for an empty order
int32_t RoomOrder_Last();   // -1 for an empty order
// The room before / after the room in the order; -1 when it is first / last,
// not in the order, or the order has fewer than two rooms.
int32_t RoomOrder_Previous(int32_t room);
int32_t RoomOrder_Next(int32_t room);

// room_add: a room with an empty private template, named "__newroom<index>"; its index.
int32_t Room_Add();
// room_duplicate: a copy of the room with private copies of its template lists,
// named "__newroom<index>"; -1 when the index holds no room.
int32_t Room_Duplicate(int32_t index);
// room_assign: the slot at index receives a copy of the source room (sharing
// its template); the room it held is destroyed. False unless both hold rooms.
bool Room_Assign(int32_t index, int32_t source);

void Room_SetLastInstanceId(int32_t id);
void Room_SetLastTileId(int32_t id);

// The room table keeps the creation codes of the rooms it loaded until Room_Free.
void Room_KeepCreationCode(CCode* code);

// Shutdown: no current room; every room, name, creation code and the room order freed.
void Room_Free();

// Installs the room lookups of the built-in variables and the module's exit rows.
void Room_InstallServices();
