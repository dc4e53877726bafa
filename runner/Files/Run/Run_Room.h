#pragma once
// Room switching and game start: entering the first room, ending a room and
// entering another, persistent rooms kept between visits, persistent
// instances carried from room to room, the fixed order of the Create events,
// instance and room creation codes and the Game Start, Room Start, Room End
// and Game End events, the end of a game and its restart.
//
// Subsystems outside the run loop (extensions, the window cursor, particles,
// virtual keys, sounds, text, the render-state cache, vertex formats) are
// reached through `g_RoomRunServices`; a null hook means "not present":
// actions do nothing and the extension hooks succeed. Main thread only.

#include <cstdint>

struct CRoom;
class CInstance;

struct RoomRunServices {
    bool (*extensionsInit)();   // Extension_RunInitFunctions
    bool (*extensionsFinal)();  // Extension_RunFinalFunctions
    bool (*optionsShowCursor)();  // null: shown
    bool (*optionsInterpolate)(); // null: off
    void (*setCursor)(int32_t cursor);  // 0 the default cursor, -1 none
    void (*clearEffectParticles)();
    void (*windowFitToRoom)();
    void (*virtualKeysReset)();
    void (*stopAllSounds)();
    void (*textReset)();
    void (*renderStateReset)();
    void (*vertexFormatsClear)();
};
extern RoomRunServices g_RoomRunServices;
void RoomRunServices_Reset();

// Starts (or restarts) the game in the first room of the room order.
void StartGame();
// Enters room n (gameStart: the first room of a game).
void Run_StartRoom(int32_t n, bool gameStart);
// Ends the current room (gameEnd: with Game End).
void Run_EndRoom(bool gameEnd);
// Run_EndRoom without game end, then Run_StartRoom of n without game start.
void Run_GotoRoom(int32_t n);
// Ends the room with Game End, drops every room and ends the game's services.
void Run_EndGame();

// The room state array: 0 deletes every room and frees the array; other
// lengths reallocate it (new slots are none).
void RoomStateArray_SetLength(int32_t count);
int32_t RoomStateArray_Length();
CRoom* RoomStateArray_Get(int32_t index);  // null out of range or for an empty slot
// Puts a room into a slot (a loaded game), deleting the room the slot held
// unless it is the current one. Indices out of range do nothing.
void RoomStateArray_Set(int32_t index, CRoom* room);

// The persistent instances travelling between rooms.
int32_t Run_CarryCount();
// Deletes every carried copy and frees the list (shutdown).
void Run_FreeCarryList();

// Installs StartGame, Run_EndGame, Run_GotoRoom, DoAStep, Run_FreeCarryList
// and the room state array's release into the run loop's hooks
// (g_RunServices). Start-up calls it once before the game starts.
void Run_InstallRoomAndStep();
