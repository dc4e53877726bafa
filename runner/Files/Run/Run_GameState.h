#pragma once
// Saved games: the whole running game (run-wide values, global variables,
// every kept room with its instances and tiles, the virtual keys) written as
// one record into a buffer or a file of the save area, and loaded back.
//
// A load never happens inside a step: game_load and game_load_buffer only
// queue a buffer, and the next step applies it before anything else runs
// (the step's applyQueuedLoad hook). A saved game comes from outside, so the
// whole record is read into staging first (header, globals, rooms with their
// instances, virtual keys) and the running game changes only once all of it
// was read: a short, damaged or foreign record is refused with a warning on
// the output console and the game goes on as it was. Files are written whole
// (a temporary file renamed over the target). Main thread only.
//
// The record: a header of 18 values (the format version first), the globals
// block, the room count with the last instance and tile ids and each slot's
// presence and room, then the virtual-key block; typed values without
// padding, little-endian.

#include <cstdint>

class IBuffer;

constexpr int32_t kGameStateVersion = 851;
constexpr int32_t kGameStateFileBufferSize = 0x20000;  // the first size of a save file's buffer

// Writes the record at the buffer's position. False when a write failed or a
// room could not be saved (a room with a physics world ends the game).
bool GameState_WriteRecord(IBuffer* buffer);
// game_save: the record into a new buffer, then the buffer whole into the
// file of the save area. Nothing is written when the record failed.
void GameState_SaveFile(const char* name);
// game_save_buffer: the record at the buffer's position; false when the id
// names no buffer or the record did not fit.
bool GameState_SaveToBuffer(int32_t bufferId);
// game_load: the file (save area first, then the game's folder) read into a
// new buffer and queued; the buffer is deleted once the load was applied.
void GameState_LoadFile(const char* name);
// game_load_buffer (and the last step of GameState_LoadFile): the buffer is
// queued for the next step. False, with a warning, while a file load waits
// or when the id names no buffer.
bool GameState_QueueLoad(int32_t bufferId);
// The start of every step: applies the queued load. True when a saved game
// was loaded. The record is read from the buffer's position, which is then
// put back, so a script's buffer can be loaded again.
bool GameState_ApplyQueuedLoad();
// Drops a queued load (deleting a file load's buffer): the end of a run, tests.
void GameState_Reset();

// Installs GameState_ApplyQueuedLoad as the step's applyQueuedLoad hook.
void GameState_InstallStepHook();
