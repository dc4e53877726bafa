#pragma once
// The place tests, moves, motion, box distances and paths of the Game
// family, registered in three runs around the family's other entries.

#include <cstdint>

class CInstance;

// move_random: up to `tries` random free places inside the room, snapped
// when a snap is above 0; self stays when none is free.
void GameMove_Random(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t tries);

void Function_GameMove_RegisterPlaces();           // move_random .. move_snap
void Function_GameMove_RegisterMoves();            // move_contact .. motion_add
void Function_GameMove_RegisterDistancesAndPaths();  // distance_to_object, path_start, path_end
