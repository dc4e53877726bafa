/*
 * Enters and leaves rooms, and starts and ends a game around them. Run_EndRoom moves the
 * persistent instances into the carry list as copies, then parks the room in its slot or deletes
 * it. Run_StartRoom takes the parked room, or builds one from its template, and hands the copies
 * over before creation code and Room Start run. An ending therefore has to come before the next
 * start, as in Run_GotoRoom. The room slots, the carry list and g_pRunRoom are the state that
 * passes between the two.
 */
#include "Files/Run/Run_Room.h"

#include <initializer_list>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

RoomRunServices g_RoomRunServices = {};

void RoomRunServices_Reset() { g_RoomRunServices = RoomRunServices{}; }

namespace {

// Indexed by room number. A null slot means that the room is built from its template on entry; a
// filled one is owned here and entered as it was left.
CRoom** s_Rooms = nullptr;
int32_t s_RoomCount = 0;

// Owned copies, not the room's own instances, so they outlive the room they came from.
CInstance** s_Carry = nullptr;
int32_t s_CarryCount = 0;
int32_t s_CarryCapacity = 0;

// Deletes whatever is still carried, then leaves room for `capacity` copies, or no array at all
// for 0. Slots already handed over by ReceiveCarried are null, and deleting null does nothing.
void CarryEmpty(int32_t capacity) {
    for (int32_t i = 0; i < s_CarryCount; ++i) delete s_Carry[i];
    MemoryManager_Free(s_Carry);
    s_Carry = nullptr;
    s_CarryCount = 0;
    s_CarryCapacity = 0;
    if (capacity > 0) {
        s_Carry = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(capacity)));
        s_CarryCapacity = capacity;
    }
}

// Takes ownership of the copy. A full list grows by five: after CarryEmpty(10), the eleventh copy
// raises the capacity from 10 to 15.
void CarryAppend(CInstance* copy) {
    if (s_CarryCount == s_CarryCapacity) {
        s_CarryCapacity = s_CarryCount + 5;
        MemoryManager_ReallocHolder(&s_Carry, sizeof(CInstance*) * static_cast<size_t>(s_CarryCapacity), __FILE__,
                                    __LINE__);
    }
    s_Carry[s_CarryCount++] = copy;
}

void FreeDestroyed() {
    if (g_pRunRoom != nullptr) g_pRunRoom->RemoveDestroyedInstances();
}

// Searches the deactivated list too; otherwise ReceiveCarried would add a second instance with an
// id the room already holds.
CInstance* FindInRoom(CRoom* room, int32_t id) {
    for (InstanceList* list : {&room->m_Active, &room->m_Deactive})
        for (CInstance* inst = list->first; inst != nullptr; inst = inst->m_pNext)
            if (inst->id == id) return inst;
    return nullptr;
}

// Persistent instances arriving: each updates the instance of its id or becomes a new one.
void ReceiveCarried(CRoom* room) {
    for (int32_t i = 0; i < s_CarryCount; ++i) {
        CInstance* c = s_Carry[i];
        if (c == nullptr) continue;
        CInstance* target = FindInRoom(room, c->id);
        if (target != nullptr) {
            target->CopyFrom(c, !target->m_Deactivated);
            target->RecreatePhysicsFixture(room);
        } else {
            // The new instance keeps the carried id, so a lookup by that id finds it in this room
            // as well. The template did not make it, so it is entered into the active list, the id
            // hash and its layer by hand.
            target = new CInstance(c->x, c->y, c->id, c->object_index, false);
            target->CopyFrom(c, true);
            target->RecreatePhysicsFixture(room);
            InstanceList_InsertByDepth(&room->m_Active, target);
            Instance_AddToIdHash(target);
            Layer_AddInstance(target);
        }
        // Makes RunCreation pass over an instance that the template also made under this id: it
        // arrives with its carried state and must not be created anew.
        target->m_Carried = true;
        delete c;
        // Without this, CarryEmpty below would delete the same copy a second time.
        s_Carry[i] = nullptr;
    }
    CarryEmpty(0);
}

// Create event then creation code of each instance the room's template made.
void RunCreation(CRoom* room) {
    for (int32_t i = 0; i < room->m_CreatedIdCount; ++i) {
        // Looked up afresh by id, because the Create events of earlier instances run in between
        // and may have removed this one.
        CInstance* inst = Instance_FindById(room->m_pCreatedIds[i]);
        if (inst == nullptr) continue;
        if (inst->m_Carried) {
            inst->m_Carried = false;
            continue;
        }
        if (inst->m_Marked) continue;
        Event_PerformForObject(inst, inst, inst->object_index, EVENT_CREATE, 0);
        // Tested again since the Create event just run may have marked the instance destroyed; its
        // creation code is then skipped.
        if (inst->m_pCreationCode != nullptr && !inst->m_Marked) {
            ScriptValue result{};
            Code_Execute(inst, inst, inst->m_pCreationCode, &result, 1);
            ScriptValue_Free(&result);
        }
        inst->m_CreateDone = true;
    }
    room->FreeCreatedIds();
}

void RunRoomCreationCode(CRoom* room) {
    // Scripts run with a stand-in instance as self and other.
    auto* stand = new CInstance(0.0f, 0.0f, 0, 0, false);
    ScriptValue result{};
    Code_Execute(stand, stand, room->m_pCode, &result, 1);
    ScriptValue_Free(&result);
    delete stand;
}

}  // namespace

void RoomStateArray_SetLength(int32_t count) {
    if (count <= 0) {
        for (int32_t i = 0; i < s_RoomCount; ++i) {
            // Unset before the delete, so that g_pRunRoom does not point at a freed room.
            if (s_Rooms[i] == g_pRunRoom) Run_SetCurrentRoom(nullptr);
            delete s_Rooms[i];
        }
        MemoryManager_Free(s_Rooms);
        s_Rooms = nullptr;
        s_RoomCount = 0;
        return;
    }
    MemoryManager_ReallocHolder(&s_Rooms, sizeof(CRoom*) * static_cast<size_t>(count), __FILE__, __LINE__);
    // Reallocated memory is not cleared. Growing from 4 to 7 sets slots 4, 5 and 6 to null.
    for (int32_t i = s_RoomCount; i < count; ++i) s_Rooms[i] = nullptr;
    s_RoomCount = count;
}

int32_t RoomStateArray_Length() { return s_RoomCount; }

CRoom* RoomStateArray_Get(int32_t index) { return index >= 0 && index < s_RoomCount ? s_Rooms[index] : nullptr; }

void RoomStateArray_Set(int32_t index, CRoom* room) {
    if (index < 0 || index >= s_RoomCount || s_Rooms[index] == room) return;
    // The current room is still in use by the run, so it only loses its slot here.
    if (s_Rooms[index] != g_pRunRoom) delete s_Rooms[index];
    s_Rooms[index] = room;
}

int32_t Run_CarryCount() { return s_CarryCount; }

void Run_FreeCarryList() { CarryEmpty(0); }

// A parked room skips the Create events and both kinds of creation code, and only receives carried
// instances and Room Start. A new room gets its carried instances before RunCreation, which needs
// their marks to know whom to skip. Game Start comes between the Create events and the room's
// creation code.
void Run_StartRoom(int32_t n, bool gameStart) {
    // Cleared before any script runs, so that a code found after the return was requested during
    // this room's start.
    g_RoomChangeCode = kRoomChangeNone;
    if (gameStart) IO_Clear();
    if (g_RoomRunServices.clearEffectParticles != nullptr) g_RoomRunServices.clearEffectParticles();
    if (n < 0 || Room_Get(n) == nullptr) {
        // Nothing to enter: the run goes on without a room (the step then does nothing).
        TraceConsole->Output("%s", Common_MessageWithNumber("No room to enter: ", n));
        TraceConsole->Output("\n");
        Run_SetCurrentRoom(nullptr);
        CarryEmpty(0);
        return;
    }
    if (n >= s_RoomCount) RoomStateArray_SetLength(n + 1);
    g_RunState.roomIndex = n;
    CRoom* room = s_Rooms[n];
    const bool kept = room != nullptr;
    if (kept) {
        // Reverses the parking in Run_EndRoom, which took these instances out of the object lists
        // and the id hash. Their layers are built again below.
        for (CInstance* inst = room->m_Active.first; inst != nullptr; inst = inst->m_pNext) {
            if (inst->m_pObject != nullptr) inst->m_pObject->AddInstance(inst);
            Instance_AddToIdHash(inst);
        }
        Run_SetCurrentRoom(room);
    } else {
        room = new CRoom;
        s_Rooms[n] = room;
        Run_SetCurrentRoom(room);
        room->CopyFrom(Room_Get(n), true);
    }
    Layers_Init();
    Layers_BuildForRoom(room);
    if (g_RoomRunServices.windowFitToRoom != nullptr) g_RoomRunServices.windowFitToRoom();

    ReceiveCarried(room);
    if (!kept) RunCreation(room);
    FreeDestroyed();
    if (gameStart) {
        Event_PerformAll(EVENT_OTHER, kOtherGameStart);
        FreeDestroyed();
    }
    if (!kept && room->m_pCode != nullptr && g_pRunRoom == room) {
        RunRoomCreationCode(room);
        // -headless ends here: nothing more runs, and the callers unwind
        // before the process ends. A room without creation code goes on.
        Run_AfterRoomCreationCode();
        if (Runner_ProcessEndRequested()) return;
    }
    Event_PerformAll(EVENT_OTHER, kOtherRoomStart);
    FreeDestroyed();
}

void Run_EndRoom(bool gameEnd) {
    Layers_Clear();
    CRoom* room = g_pRunRoom;
    if (room == nullptr) return;
    UpdateActiveLists();  // pending object and depth changes belong to this room
    FreeDestroyed();
    // The code is set aside while the end events run and put back afterwards, so a room change
    // requested by a Room End or Game End script cannot replace the one under way.
    const int32_t savedCode = g_RoomChangeCode;
    g_RoomChangeCode = kRoomChangeNone;
    Event_PerformAll(EVENT_OTHER, kOtherRoomEnd);
    FreeDestroyed();
    if (gameEnd) {
        Event_PerformAll(EVENT_OTHER, kOtherGameEnd);
        FreeDestroyed();
    }
    UpdateActiveLists();
    g_RoomChangeCode = savedCode;
    if (g_RoomRunServices.virtualKeysReset != nullptr) g_RoomRunServices.virtualKeysReset();

    CarryEmpty(10);
    for (CInstance* inst = room->m_Active.first; inst != nullptr; inst = inst->m_pNext) {
        // Marked and deactivated instances do not travel, even when they are persistent.
        if (inst->m_Marked || inst->m_Deactivated || !inst->persistent) continue;
        auto* copy = new CInstance(inst->x, inst->y, inst->id, inst->object_index, false);
        copy->CopyFrom(inst, false);
        CarryAppend(copy);
        // The original leaves the room in the FreeDestroyed after the loop; a parked room would
        // otherwise keep its own instance while the copy lives on elsewhere.
        inst->MarkDestroyed();
    }
    FreeDestroyed();

    const int32_t index = g_RunState.roomIndex;
    if (room->m_Persistent != 0) {
        // The room stays in memory, but its active instances leave the object lists, layers and id
        // hash, so that lookups from the next room do not reach them.
        for (CInstance* inst = room->m_Active.first; inst != nullptr; inst = inst->m_pNext) {
            if (inst->m_pListedObject != nullptr) inst->m_pListedObject->RemoveInstance(inst);
            Layer_RemoveInstance(inst);
            Instance_RemoveFromIdHash(inst);
        }
    } else {
        // The slot is emptied only if it still holds this very room; another room placed there by
        // RoomStateArray_Set has to stay.
        if (index >= 0 && index < s_RoomCount && s_Rooms[index] == room) s_Rooms[index] = nullptr;
        delete room;
    }
    Run_SetCurrentRoom(nullptr);
    g_ActivationChanged = false;
    // Entries still queued would refer to instances of the room just left.
    PointerList_Clear(&g_ActivationQueue);
    PointerList_Clear(&g_DepthResortQueue);
}

void Run_GotoRoom(int32_t n) {
    Run_EndRoom(false);
    Run_StartRoom(n, false);
}

void StartGame() {
    TraceConsole->Output("StartGame()\n");
    ObjectLists_Build();
    g_RunState.score = 0;
    g_RunState.lives = -1;
    g_RunState.cursorSprite = -1;
    g_StepCount = 0;
    g_RunState.transitionKind = 0;
    // A failed extension start returns before any room is entered.
    if (g_RoomRunServices.extensionsInit != nullptr && !g_RoomRunServices.extensionsInit()) return;
    const bool showCursor = g_RoomRunServices.optionsShowCursor == nullptr || g_RoomRunServices.optionsShowCursor();
    if (g_RoomRunServices.setCursor != nullptr) g_RoomRunServices.setCursor(showCursor ? 0 : -1);
    const bool interpolate = g_RoomRunServices.optionsInterpolate != nullptr && g_RoomRunServices.optionsInterpolate();
    RunServices_Call(g_RunServices.setTextureInterpolation, interpolate);

    RoomStateArray_SetLength(0);
    if (Room_Count() > 0) RoomStateArray_SetLength(Room_Count());
    CarryEmpty(0);

    const int32_t first = RoomOrder_First();
    g_RoomChangeCode = first;
    Run_StartRoom(first, true);
    if (Runner_ProcessEndRequested()) return;  // -headless: the process ends once this has unwound
    // The first room's scripts may have asked for another room. A code of 3 is carried out at
    // once, but only one such switch is made here: a request from that second room stays pending.
    // Negative codes such as kRoomChangeRestart (-200) are left pending too.
    if (g_RoomChangeCode >= 0) {
        const int32_t next = g_RoomChangeCode;
        Run_EndRoom(false);
        Run_StartRoom(next, false);
    }
    TraceConsole->Output("StartGame() - DONE\n");
    MemoryManager_PrintTotal();
}

// The room has to end first, while g_pRunRoom still exists to receive the Room End and Game End
// events; only then are the parked rooms deleted. A failing extensionsFinal leaves out all later
// resets and the garbage collection.
void Run_EndGame() {
    Run_EndRoom(true);
    CarryEmpty(0);  // nothing travels past the end of a game
    RoomStateArray_SetLength(0);
    Run_SetCurrentRoom(nullptr);
    if (g_RoomRunServices.extensionsFinal != nullptr && !g_RoomRunServices.extensionsFinal()) return;
    if (g_RoomRunServices.setCursor != nullptr) g_RoomRunServices.setCursor(0);
    if (g_RoomRunServices.stopAllSounds != nullptr) g_RoomRunServices.stopAllSounds();
    if (g_RoomRunServices.textReset != nullptr) g_RoomRunServices.textReset();
    if (g_RoomRunServices.renderStateReset != nullptr) g_RoomRunServices.renderStateReset();
    if (g_RoomRunServices.vertexFormatsClear != nullptr) g_RoomRunServices.vertexFormatsClear();
    VM_CollectGarbage(nullptr);
}

void Run_InstallRoomAndStep() {
    g_RunServices.startGame = StartGame;
    g_RunServices.endGame = Run_EndGame;
    g_RunServices.gotoRoom = Run_GotoRoom;
    g_RunServices.doAStep = DoAStep;
    g_RunServices.carryListFree = Run_FreeCarryList;
    // The hook takes no argument, so a lambda supplies the length 0 that deletes all rooms.
    g_RunServices.roomStatesFree = [] { RoomStateArray_SetLength(0); };
}
