/*
 * Keeps the program's timelines and their names in two parallel arrays indexed by timeline number.
 * Loading sizes the table from the chunk and then fills one slot per record, while adding and
 * deleting resize it at run time. SetLength and Store do the freeing of slots, and both count on
 * unused slots being null. The table owns its timelines and name copies, so a pointer from
 * TimeLine_Get lasts only until that slot is replaced or deleted.
 */
#include "Files/timeline/TimeLine_Main.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Services.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_View.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kRecordSize = 8;  // name offset, moment count

CTimeLine** s_pTimeLines = nullptr;
char** s_pNames = nullptr;
int32_t s_Count = 0;

// Shrinking destroys the timelines and names past the new end; growing sets the new slots to null
// so that Store can delete their old contents without harm. s_Count changes last because both
// loops need the old length.
void SetLength(int32_t count) {
    for (int32_t i = count; i < s_Count; ++i) {
        delete s_pTimeLines[i];
        MemoryManager_Free(s_pNames[i]);
    }
    if (count == 0) {
        MemoryManager_Free(s_pTimeLines);
        MemoryManager_Free(s_pNames);
        s_pTimeLines = nullptr;
        s_pNames = nullptr;
    } else {
        MemoryManager_ReallocHolder(&s_pTimeLines, sizeof(CTimeLine*) * static_cast<size_t>(count), __FILE__, __LINE__);
        MemoryManager_ReallocHolder(&s_pNames, sizeof(char*) * static_cast<size_t>(count), __FILE__, __LINE__);
        for (int32_t i = s_Count; i < count; ++i) {
            s_pTimeLines[i] = nullptr;
            s_pNames[i] = nullptr;
        }
    }
    s_Count = count;
}

// Takes ownership of the line and the name, destroying what the slot held. Two nulls make the slot
// empty.
void Store(int32_t index, CTimeLine* line, char* name) {
    delete s_pTimeLines[index];
    MemoryManager_Free(s_pNames[index]);
    s_pTimeLines[index] = line;
    s_pNames[index] = name;
}

}  // namespace

void TimeLine_Init() { SetLength(0); }

void TimeLine_Free() { SetLength(0); }

void TimeLine_FreeTables() { SetLength(0); }

bool TimeLine_Load(uint8_t* body, uint32_t length, uint8_t* containerBase) {
    (void)containerBase;
    // The offsets in the body refer to the whole game container, so both views are passed on.
    return TimeLine_LoadChunk(GameData_Container(), ByteView{body, length});
}

bool TimeLine_LoadChunk(const ByteView& container, const ByteView& body) {
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, body, kRecordSize, &count)) {
        TraceConsole->Output("Bad game data: TMLN has a record table outside its bounds\n");
        return false;
    }
    if (!GameData_Charge(count, sizeof(CTimeLine*) + sizeof(char*))) return false;
    SetLength(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        // The count fills the first four bytes of the body, so entry i is at 4 + 4 * i; entry 2 is
        // at byte 12.
        body.ReadU32(4 + 4 * static_cast<uint64_t>(i), &offset);
        const auto index = static_cast<int32_t>(i);
        // Offset 0 marks an unused index: the slot stays empty so that later timelines keep their
        // numbers.
        if (offset == 0) {
            Store(index, nullptr, nullptr);
            continue;
        }
        uint32_t nameOffset = 0;
        const char* name = nullptr;
        container.ReadU32(offset, &nameOffset);
        // The name's bytes and the timeline object are charged before either is allocated.
        const bool named = GameData_ReadString(container, nameOffset, &name) &&
                           GameData_Charge(1, sizeof(CTimeLine) + (name != nullptr ? std::strlen(name) + 1 : 0));
        auto* line = named ? new CTimeLine : nullptr;
        // The line is null exactly when the name step failed, and the test order keeps it from
        // being used then. On failure the slots stored so far remain in the table.
        if (!named || !line->LoadFromRecord(container, offset)) {
            TraceConsole->Output("Bad game data: timeline %d cannot be read\n", index);
            delete line;
            return false;
        }
        Store(index, line, name != nullptr ? MEM_STRDUP(name) : nullptr);
    }
    return true;
}

bool TimeLine_Prepare() {
    for (int32_t i = 0; i < s_Count; ++i) {
        if (s_pTimeLines[i] == nullptr) continue;
        // Sets the object part of the error context; CTimeLine::Prepare sets the event type and
        // number.
        g_CurrentEventObject = i;
        if (!s_pTimeLines[i]->Prepare()) return false;
    }
    return true;
}

int32_t TimeLine_Count() { return s_Count; }

CTimeLine* TimeLine_Get(int32_t index) { return index >= 0 && index < s_Count ? s_pTimeLines[index] : nullptr; }

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

const char* TimeLine_NameOrNull(int32_t index) {
    if (!TimeLine_Exists(index)) return nullptr;
    // A timeline without a name gives an empty string, which keeps it apart from an index that
    // holds no timeline.
    return s_pNames[index] != nullptr ? s_pNames[index] : "";
}

int32_t TimeLine_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_pTimeLines[i] != nullptr && s_pNames[i] != nullptr && std::strcmp(s_pNames[i], name) == 0) return i;
    return -1;
}

int32_t TimeLine_Add() {
    // The old count is both the new index and the number in the name: with 3 slots, the new one is
    // index 3, "__newtimeline3".
    const int32_t index = s_Count;
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    SetLength(index + 1);
    Store(index, new CTimeLine, MEM_STRDUP(name));
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    Store(index, nullptr, nullptr);
    const auto later = static_cast<size_t>(s_Count - index - 1);
    std::memmove(s_pTimeLines + index, s_pTimeLines + index + 1, later * sizeof(CTimeLine*));
    std::memmove(s_pNames + index, s_pNames + index + 1, later * sizeof(char*));
    // After the move the last two slots hold the same pointers. The last must be null before
    // SetLength runs, or it would destroy a timeline and a name still in use one index lower.
    s_pTimeLines[s_Count - 1] = nullptr;
    s_pNames[s_Count - 1] = nullptr;
    SetLength(s_Count - 1);
    return true;
}

void TimeLine_InstallServices() {
    g_RunnerServices.timeLineGetName = TimeLine_NameOrNull;
    // Lets asset lookups of the timeline kind resolve names through TimeLine_Find.
    Code_Constant_SetAssetFind(CONSTANT_ASSET_TIMELINE, TimeLine_Find);
}
