// Saved games: writing the record, the load queue, and the staged load.
//
// Sections: the header, writing, the load queue, reading into staging,
// putting the staging into the running game.

#include "Files/Run/Run_GameState.h"

#include <cstring>
#include <initializer_list>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Buffer_Values.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Services.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

int32_t s_QueuedLoad = -1;       // the buffer the next step loads, or -1
int32_t s_PendingFileLoad = -1;  // the buffer a file load made (deleted after the load), or -1

// Each room slot holds at least its 4-byte presence value: bounds the stored
// room count by what the record can hold.
constexpr int32_t kMinRoomSlotBytes = 4;

// --- the header ---

// The 18 header values as read, before any of them is put into the game.
struct SavedHeader {
    int32_t gameId = 0;
    int32_t roomIndex = 0;
    int32_t roomChange = kRoomChangeNone;
    int32_t transitionKind = 0;
    int32_t score = 0;
    int32_t showScore = 0;
    int32_t captionInUse = 0;
    char* captionScore = nullptr;  // memory-manager texts, owned
    int32_t lives = 0;
    int32_t showLives = 0;
    char* captionLives = nullptr;
    double health = 0.0;
    int32_t showHealth = 0;
    char* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t stepCount = 0;
    int32_t drawEnabled = 1;
};

void FreeHeader(SavedHeader* h) {
    for (char** text : {&h->captionScore, &h->captionLives, &h->captionHealth}) {
        MemoryManager_Free(*text);
        *text = nullptr;
    }
}

const char* CaptionText(const ScriptString* caption) {
    return caption != nullptr && caption->text != nullptr ? caption->text : "";
}

bool PutInt(IBuffer* buffer, int32_t value) { return Buffer_PutNumber(buffer, eBuffer_S32, value); }

bool GetInt(IBuffer* buffer, int32_t* out) {
    double d = 0.0;
    if (!Buffer_GetNumber(buffer, eBuffer_S32, &d)) return false;
    *out = Number_TruncateToInt32(d);
    return true;
}

bool GetText(IBuffer* buffer, char** out) {
    *out = buffer->ReadString();
    return *out != nullptr;
}

bool WriteHeader(IBuffer* b) {
    const RunState& r = g_RunState;
    bool ok = PutInt(b, kGameStateVersion) && PutInt(b, r.gameId) && PutInt(b, r.roomIndex);
    ok = ok && PutInt(b, g_RoomChangeCode) && PutInt(b, r.transitionKind) && PutInt(b, r.score);
    ok = ok && PutInt(b, r.showScore) && PutInt(b, r.captionInUse) && Buffer_PutText(b, CaptionText(r.captionScore));
    ok = ok && PutInt(b, r.lives) && PutInt(b, r.showLives) && Buffer_PutText(b, CaptionText(r.captionLives));
    ok = ok && Buffer_PutNumber(b, eBuffer_F64, r.health) && PutInt(b, r.showHealth);
    ok = ok && Buffer_PutText(b, CaptionText(r.captionHealth)) && PutInt(b, r.cursorSprite);
    return ok && PutInt(b, g_StepCount) && PutInt(b, g_DrawEnabled ? 1 : 0);
}

// Fields 2 to 18 (the version was read and checked before).
bool ReadHeaderFields(IBuffer* b, SavedHeader* h) {
    return GetInt(b, &h->gameId) && GetInt(b, &h->roomIndex) && GetInt(b, &h->roomChange) &&
           GetInt(b, &h->transitionKind) && GetInt(b, &h->score) && GetInt(b, &h->showScore) &&
           GetInt(b, &h->captionInUse) && GetText(b, &h->captionScore) && GetInt(b, &h->lives) &&
           GetInt(b, &h->showLives) && GetText(b, &h->captionLives) &&
           Buffer_GetNumber(b, eBuffer_F64, &h->health) && GetInt(b, &h->showHealth) &&
           GetText(b, &h->captionHealth) && GetInt(b, &h->cursorSprite) && GetInt(b, &h->stepCount) &&
           GetInt(b, &h->drawEnabled);
}

// A room-change code the frame can act on: none, end, restart, quit, or a room that exists.
bool IsRoomChangeCode(int32_t code) {
    return code == kRoomChangeNone || code == kRoomChangeEndGame || code == kRoomChangeRestart ||
           code == kRoomChangeQuit || Room_Exists(code);
}

void ReplaceCaption(ScriptString** caption, const char* text) {
    ScriptString_Unref(*caption);
    *caption = ScriptString_New(text);
}

void ApplyHeader(const SavedHeader& h) {
    RunState& r = g_RunState;
    r.gameId = h.gameId;
    r.roomIndex = h.roomIndex;
    g_RoomChangeCode = h.roomChange;
    r.transitionKind = h.transitionKind;
    r.score = h.score;
    r.showScore = h.showScore != 0 ? 1 : 0;
    r.captionInUse = h.captionInUse != 0 ? 1 : 0;
    ReplaceCaption(&r.captionScore, h.captionScore);
    r.lives = h.lives;
    r.showLives = h.showLives != 0 ? 1 : 0;
    ReplaceCaption(&r.captionLives, h.captionLives);
    r.health = h.health;
    r.showHealth = h.showHealth != 0 ? 1 : 0;
    ReplaceCaption(&r.captionHealth, h.captionHealth);
    r.cursorSprite = h.cursorSprite;
    g_StepCount = h.stepCount;
    g_DrawEnabled = h.drawEnabled != 0;
}

// --- the staged load ---

struct StagedGame {
    SavedHeader header;
    SavedGlobals globals;
    CRoom** rooms = nullptr;  // roomCount slots, owned until they are put into the game
    int32_t roomCount = 0;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
};

void FreeStaged(StagedGame* g) {
    FreeHeader(&g->header);
    Variable_FreeSavedGlobals(&g->globals);
    for (int32_t i = 0; i < g->roomCount; ++i) delete g->rooms[i];
    MemoryManager_Free(g->rooms);
    g->rooms = nullptr;
    g->roomCount = 0;
}

// Reads the rooms part into staging: no room, instance or table of the game is touched.
const char* ReadRooms(IBuffer* b, StagedGame* g) {
    int32_t count = 0;
    if (!GetInt(b, &count) || !GetInt(b, &g->lastInstanceId) || !GetInt(b, &g->lastTileId))
        return "the room table is cut short";
    if (count < 1 || count > b->ReadableBytes() / kMinRoomSlotBytes) return "the room count is damaged";
    g->rooms = static_cast<CRoom**>(MEM_ALLOC(sizeof(CRoom*) * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count; ++i) g->rooms[i] = nullptr;
    g->roomCount = count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t present = 0;
        if (!GetInt(b, &present)) return "a room is cut short";
        if (present == 0) continue;
        g->rooms[i] = new CRoom;
        if (!g->rooms[i]->Deserialise(b, false)) return "a room is damaged or cut short";
    }
    const int32_t current = g->header.roomIndex;
    if (current < 0 || current >= count || g->rooms[current] == nullptr) return "the current room is missing";
    return nullptr;
}

// Reads the whole record into staging; the virtual keys, read last, are the
// only part that goes into the game here (their reader changes the table only
// when the whole block was read). The reason for a refusal, or null.
const char* ReadStaged(IBuffer* b, StagedGame* g) {
    int32_t version = 0;
    if (!GetInt(b, &version)) return "the header is cut short";
    if (version != kGameStateVersion) return "the saved game's format version is not 851";
    if (!ReadHeaderFields(b, &g->header)) return "the header is cut short";
    if (!IsRoomChangeCode(g->header.roomChange)) return "the room change it holds is damaged";
    switch (Variable_ReadSavedGlobals(b, &g->globals)) {
        case SavedGlobalsResult::kRead: break;
        case SavedGlobalsResult::kDamaged: return "the global variables are damaged or cut short";
        case SavedGlobalsResult::kFormatChanged: return kSavedGlobalsFormatChanged;
    }
    if (const char* why = ReadRooms(b, g)) return why;
    if (!IO_LoadVirtualButtons(b)) return "the virtual keys are damaged or cut short";
    return nullptr;
}

// Puts a completely read record into the game. Nothing here can fail.
void ApplyStaged(StagedGame* g) {
    ApplyHeader(g->header);
    Variable_ApplySavedGlobals(&g->globals);

    // The running rooms go, with every instance (their lists and table entries with them).
    if (CRoom* room = g_pRunRoom) {
        room->ClearActiveInstances();
        room->ClearDeactivatedInstances();
    }
    RoomStateArray_SetLength(0);
    Run_SetCurrentRoom(nullptr);
    Room_SetLastInstanceId(g->lastInstanceId);
    Room_SetLastTileId(g->lastTileId);
    RoomStateArray_SetLength(g->roomCount);
    for (int32_t i = 0; i < g->roomCount; ++i) {
        RoomStateArray_Set(i, g->rooms[i]);
        g->rooms[i] = nullptr;
    }
    CRoom* current = RoomStateArray_Get(g->header.roomIndex);
    Run_SetCurrentRoom(current);
    if (g_RoomRunServices.windowFitToRoom != nullptr) g_RoomRunServices.windowFitToRoom();
    current->EnterLoadedInstances();
}

void WarnRefused(const char* why) {
    OutputConsole->Output("WARNING: Game load failed, %s; the game goes on unchanged\n", why);
}

}  // namespace

// --- writing ---

bool GameState_WriteRecord(IBuffer* buffer) {
    bool ok = WriteHeader(buffer) && Variable_SaveGlobals(buffer);
    const int32_t count = RoomStateArray_Length();
    ok = ok && PutInt(buffer, count) && PutInt(buffer, g_LastRoomInstanceId) && PutInt(buffer, g_LastRoomTileId);
    for (int32_t i = 0; i < count && ok; ++i) {
        CRoom* room = RoomStateArray_Get(i);
        ok = PutInt(buffer, room != nullptr ? 1 : 0) && (room == nullptr || room->Serialise(buffer));
    }
    if (!ok) return false;
    const int32_t before = buffer->m_Position;
    IO_SaveVirtualButtons(buffer);
    // The virtual-key block always holds at least its version and count.
    return buffer->m_Position >= before + 8;
}

void GameState_SaveFile(const char* name) {
    if (name == nullptr) {
        OutputConsole->Output("WARNING: Game save failed, null filename passed\n");
        return;
    }
    IBuffer buffer(kGameStateFileBufferSize, eBuffer_Grow, 1);
    if (!GameState_WriteRecord(&buffer)) {
        OutputConsole->Output("WARNING: Game save failed, %s was not written\n", name);
        return;
    }
    // The record runs from the start to the position (the buffer's first size is only room to grow in).
    if (!LoadSave_WriteFile(name, buffer.m_pData, static_cast<size_t>(buffer.m_Position)))
        OutputConsole->Output("WARNING: Game save failed, %s could not be written\n", name);
}

bool GameState_SaveToBuffer(int32_t bufferId) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        OutputConsole->Output("WARNING: No buffer available for %d\n", bufferId);
        return false;
    }
    if (GameState_WriteRecord(buffer)) return true;
    OutputConsole->Output("WARNING: Game save into buffer %d failed: the saved game did not fit\n", bufferId);
    return false;
}

// --- the load queue ---

void GameState_LoadFile(const char* name) {
    if (name == nullptr) {
        OutputConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    char path[kLoadSavePathCapacity];
    if (!LoadSave_ResolveEitherPath(path, sizeof path, name)) {
        OutputConsole->Output("WARNING: Game load failed, %s not found\n", name);
        return;
    }
    size_t size = 0;
    uint8_t* data = LoadSave_ReadWholeFile(path, &size, kBufferMaxSize);
    if (data == nullptr) {
        OutputConsole->Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    const int32_t id = Buffer_Create(static_cast<int32_t>(size), eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer != nullptr && size > 0) memcpy(buffer->m_pData, data, size);
    MemoryManager_Free(data);
    if (GameState_QueueLoad(id))
        s_PendingFileLoad = id;
    else
        Buffer_Delete(id);
}

bool GameState_QueueLoad(int32_t bufferId) {
    if (s_PendingFileLoad != -1) {
        OutputConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_Get(bufferId) == nullptr) {
        OutputConsole->Output("WARNING: No buffer available for %d\n", bufferId);
        return false;
    }
    s_QueuedLoad = bufferId;
    return true;
}

bool GameState_ApplyQueuedLoad() {
    if (s_QueuedLoad == -1) return false;
    IBuffer* buffer = Buffer_Get(s_QueuedLoad);
    s_QueuedLoad = -1;
    bool loaded = false;
    if (buffer == nullptr) {
        WarnRefused("its buffer was deleted before the load");
    } else {
        const int32_t start = buffer->m_Position;
        StagedGame staged;
        const char* why = ReadStaged(buffer, &staged);
        if (why == nullptr) {
            ApplyStaged(&staged);
            loaded = true;
        } else {
            WarnRefused(why);
        }
        FreeStaged(&staged);
        buffer->Seek(eBuffer_SeekStart, start);
    }
    if (s_PendingFileLoad != -1) Buffer_Delete(s_PendingFileLoad);
    s_PendingFileLoad = -1;
    return loaded;
}

void GameState_Reset() {
    if (s_PendingFileLoad != -1) Buffer_Delete(s_PendingFileLoad);
    s_PendingFileLoad = -1;
    s_QueuedLoad = -1;
}

void GameState_InstallStepHook() {
    g_StepServices.applyQueuedLoad = [] { GameState_ApplyQueuedLoad(); };
}
