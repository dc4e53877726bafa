#pragma once
// The place tests, moves, motion, box distances and paths of the Game
// family, registered in three runs around the family's other entries.

void Function_GameMove_RegisterPlaces();           // move_random .. move_snap
void Function_GameMove_RegisterMoves();            // move_contact .. motion_add
void Function_GameMove_RegisterDistancesAndPaths();  // distance_to_object, path_start, path_end
