/*
 * Keeps the rooms in two parallel arrays, pointers and names, that share one index and one count.
 * Loading runs from Room_Load through Room_LoadChunk to LoadRooms, which sizes both arrays from
 * the chunk's record count and then fills them slot by slot. Rooms made at run time go on the end,
 * so existing indices keep their meaning. The room order is a separate list of indices in globals,
 * read from the game header and searched linearly. Room_InstallServices hands the lookups and the
 * shutdown routine to other modules, so much of this code is reached through function pointers.
 */
#include "Files/Room/Room_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Statics.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Services.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameData_View.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kSmallestRecord = 56;

CRoom** s_pRooms = nullptr;
char** s_pNames = nullptr;
int32_t s_Count = 0;

CCode** s_pCodes = nullptr;
int32_t s_CodeCount = 0;
int32_t s_CodeCapacity = 0;

// Both loops compare against the old s_Count, so it is updated last. Shrinking from 5 to 3
// destroys slots 3 and 4; growing from 3 to 5 sets those slots to null, which marks them empty for
// Room_Get and for later deletes.
void SetLength(int32_t count) {
    for (int32_t i = count; i < s_Count; ++i) {
        delete s_pRooms[i];
        MemoryManager_Free(s_pNames[i]);
    }
    if (count == 0) {
        MemoryManager_Free(s_pRooms);
        MemoryManager_Free(s_pNames);
        s_pRooms = nullptr;
        s_pNames = nullptr;
    } else {
        MemoryManager_ReallocHolder(&s_pRooms, sizeof(CRoom*) * static_cast<size_t>(count), __FILE__, __LINE__);
        MemoryManager_ReallocHolder(&s_pNames, sizeof(char*) * static_cast<size_t>(count), __FILE__, __LINE__);
        for (int32_t i = s_Count; i < count; ++i) {
            s_pRooms[i] = nullptr;
            s_pNames[i] = nullptr;
        }
    }
    s_Count = count;
}

void FreeCodes() {
    for (int32_t i = 0; i < s_CodeCount; ++i) delete s_pCodes[i];
    MemoryManager_Free(s_pCodes);
    s_pCodes = nullptr;
    s_CodeCount = s_CodeCapacity = 0;
}

char* NewRoomName(int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "__newroom%d", number);
    return MEM_STRDUP(name);
}

// Takes ownership of both the room and the name; SetLength later deletes the one and frees the
// other. Empty slots lower down are not reused.
int32_t Append(CRoom* room, char* name) {
    const int32_t index = s_Count;
    SetLength(index + 1);
    s_pRooms[index] = room;
    s_pNames[index] = name;
    return index;
}

}  // namespace

void Room_Init() {
    SetLength(0);
    FreeCodes();
    if (g_RoomServices.resetGuiSettings != nullptr) g_RoomServices.resetGuiSettings();
}

bool Room_Load(uint8_t* body, uint32_t length, uint8_t* containerBase) {
    (void)containerBase;
    return Room_LoadChunk(GameData_Container(), ByteView{body, length});
}

namespace {

bool LoadRooms(const ByteView& container, const ByteView& body) {
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, body, kSmallestRecord, &count)) {
        TraceConsole->Output("Bad game data: ROOM has a record table outside its bounds\n");
        return false;
    }
    // The table's own memory is charged before SetLength allocates it, so an oversized count is
    // refused while the old table is still intact.
    if (!GameData_Charge(count, sizeof(CRoom*) + sizeof(char*))) return false;
    SetLength(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const auto index = static_cast<int32_t>(i);
        uint32_t offset = 0;
        // Offsets start at byte 4 of the body, so slot 2 has its offset at byte 12. The 64-bit
        // cast keeps the multiplication from wrapping.
        body.ReadU32(4 + 4 * static_cast<uint64_t>(i), &offset);
        // SetLength leaves slots below the old count filled, so a second load must release the
        // earlier room and name here. An offset of 0 then leaves the slot empty.
        delete s_pRooms[index];
        MemoryManager_Free(s_pNames[index]);
        s_pRooms[index] = nullptr;
        s_pNames[index] = nullptr;
        if (offset == 0) continue;
        if (!GameData_Charge(1, sizeof(CRoom) + sizeof(RoomTemplate))) return false;
        auto* room = new CRoom;
        if (!room->LoadFromRecord(container, offset, g_HeaderVersion)) {
            TraceConsole->Output("Bad game data: room %d cannot be read\n", index);
            delete room;
            return false;
        }
        // The table owns the room from here on, so the return below needs no delete. If the name's
        // charge fails, the room stays in its slot with a null name.
        s_pRooms[index] = room;
        // The table keeps a copy of the name of its own.
        if (room->m_pName != nullptr && !GameData_Charge(1, std::strlen(room->m_pName) + 1)) return false;
        s_pNames[index] = room->m_pName != nullptr ? MEM_STRDUP(room->m_pName) : nullptr;
    }
    return true;
}

}  // namespace

bool Room_LoadChunk(const ByteView& container, const ByteView& body) {
    // LoadRooms returns from several places; wrapping it here makes the second call run after a
    // failed load as well.
    Room_ForgetConvertedInstances();
    const bool loaded = LoadRooms(container, body);
    Room_ForgetConvertedInstances();
    return loaded;
}

bool Room_Prepare() { return true; }

int32_t Room_Count() { return s_Count; }

// The table keeps ownership. The pointer is good only until its slot is assigned, reloaded or
// freed.
CRoom* Room_Get(int32_t index) { return index >= 0 && index < s_Count ? s_pRooms[index] : nullptr; }

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

// An existing room without a name gives an empty text, which sets it apart from a missing room.
const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index)) return "<undefined>";
    return s_pNames[index] != nullptr ? s_pNames[index] : "";
}

int32_t Room_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_pRooms[i] != nullptr && s_pNames[i] != nullptr && std::strcmp(s_pNames[i], name) == 0) return i;
    return -1;
}

// --- the room order ---

bool RoomOrder_Load(const uint8_t* headerBody, uint32_t length) {
    const ByteView header{const_cast<uint8_t*>(headerBody), length};
    uint8_t version = 0;
    if (!header.ReadU8(1, &version)) return false;
    uint32_t countAt = 0, listAt = 0, count = 0;
    GameHeader_RoomOrderPosition(version, &countAt, &listAt);
    // The count must be read before the range check uses it. The product is 64-bit because 4 times
    // a count of 0x40000000 would wrap to 0 in 32 bits and pass the check.
    if (!header.ReadU32(countAt, &count) || !header.Contains(listAt, 4ull * count)) return false;
    // The old order is released only after the new one has passed its checks, so a false return
    // leaves the previous order in force.
    MemoryManager_Free(g_pRoomOrder);
    g_pRoomOrder = count > 0 ? static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * count)) : nullptr;
    g_RoomOrderCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) header.ReadI32(listAt + 4ull * i, &g_pRoomOrder[i]);
    return true;
}

int32_t RoomOrder_First() { return g_RoomOrderCount > 0 ? g_pRoomOrder[0] : -1; }

int32_t RoomOrder_Last() { return g_RoomOrderCount > 0 ? g_pRoomOrder[g_RoomOrderCount - 1] : -1; }

int32_t RoomOrder_Previous(int32_t room) {
    if (g_RoomOrderCount < 2) return -1;
    // Starts at 1 because entry 0 has nothing before it. For a room listed twice, this takes the
    // earliest entry with a predecessor, while RoomOrder_Next scans backwards and takes the latest
    // with a successor: in 3, 5, 3, 7 the room before 3 is 5 and the one after is 7.
    for (int32_t i = 1; i < g_RoomOrderCount; ++i)
        if (g_pRoomOrder[i] == room) return g_pRoomOrder[i - 1];
    return -1;
}

int32_t RoomOrder_Next(int32_t room) {
    if (g_RoomOrderCount < 2) return -1;
    for (int32_t i = g_RoomOrderCount - 2; i >= 0; --i)
        if (g_pRoomOrder[i] == room) return g_pRoomOrder[i + 1];
    return -1;
}

// --- run-time additions ---

int32_t Room_Add() {
    auto* room = new CRoom;
    room->InitPrivateTemplate();
    // Append uses s_Count as the new index, so the name carries the same number: with five slots
    // the room gets index 5 and the name __newroom5.
    return Append(room, NewRoomName(s_Count));
}

int32_t Room_Duplicate(int32_t index) {
    const CRoom* source = Room_Get(index);
    if (source == nullptr) return -1;
    auto* room = new CRoom;
    // Set before CopyFrom runs. This flag is the one difference from the copy made in Room_Assign,
    // which shares the template.
    room->m_OwnsTemplate = true;
    room->CopyFrom(source, false);
    return Append(room, NewRoomName(s_Count));
}

bool Room_Assign(int32_t index, int32_t source) {
    if (!Room_Exists(index) || !Room_Exists(source)) return false;
    auto* room = new CRoom;
    room->CopyFrom(s_pRooms[source], false);
    // Nothing refers to the replaced template room: copies hold its template by reference.
    delete s_pRooms[index];
    // Only the room pointer changes; the slot keeps its own name, so Room_Find still finds it
    // under that name.
    s_pRooms[index] = room;
    return true;
}

void Room_SetLastInstanceId(int32_t id) { g_LastRoomInstanceId = id; }

void Room_SetLastTileId(int32_t id) { g_LastRoomTileId = id; }

// Takes ownership: FreeCodes deletes the code. Capacity goes 16, 32, 64, so the seventeenth code
// triggers the second allocation.
void Room_KeepCreationCode(CCode* code) {
    if (code == nullptr) return;
    if (s_CodeCount == s_CodeCapacity) {
        s_CodeCapacity = s_CodeCapacity > 0 ? s_CodeCapacity * 2 : 16;
        MemoryManager_ReallocHolder(&s_pCodes, sizeof(CCode*) * static_cast<size_t>(s_CodeCapacity), __FILE__,
                                    __LINE__);
    }
    s_pCodes[s_CodeCount++] = code;
}

void Room_Free() {
    // Cleared before SetLength deletes the rooms, so the global does not point at a destroyed one.
    g_pRunRoom = nullptr;
    SetLength(0);
    FreeCodes();
    MemoryManager_Free(g_pRoomOrder);
    g_pRoomOrder = nullptr;
    g_RoomOrderCount = 0;
}

void Room_InstallServices() {
    g_VariableServices.roomExists = Room_Exists;
    g_GameDataServices.roomExists = Room_Exists;  // the loader checks the room order
    g_VariableServices.roomOrderFirst = RoomOrder_First;
    g_VariableServices.roomOrderLast = RoomOrder_Last;
    Code_Constant_SetAssetFind(CONSTANT_ASSET_ROOM, Room_Find);
    Statics_SetHandlers(STATICS_ROOMS, nullptr, Room_Free);
    Statics_SetHandlers(STATICS_LAYER_POOLS, nullptr, Layers_Shutdown);
}
