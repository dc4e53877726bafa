#pragma once
// The Game family: instances and collision queries, activation, rooms and the
// end of the game, the transition stubs, sleep, and the point and rectangle
// shape tests (Function_Shape.h). Room changes are requests: the built-ins
// set the room-change code and the run loop acts on it after the step.
//
// Object references: -1 self, -2 other, -3 all, -4 noone, 0 to 99999 an
// object (with its descendants), 100000 and above an instance id. Only live
// active instances count (not destroyed, not deactivated).

#include <cstdint>

class CInstance;

// Inline forms the compiled game calls.
// instance_create: the new instance's id, or -1 when none was made.
int32_t Game_InstanceCreate(float x, float y, int32_t object);
// instance_destroy on an instance (its Destroy event runs once).
void Game_InstanceDestroy(CInstance* instance);
// instance_exists: -3 any, -1 self, -2 other, an id, or an object (also an
// instance waiting to be activated this step whose object is it or descends from it).
bool Game_InstanceExists(CInstance* self, CInstance* other, int32_t target);
// Game_End (the end of the game after the step) is declared in Code_Services.h.

// Registers the family in its fixed order: places and moves, distances and
// paths, motion planning, instances and collisions, rooms and the game,
// shapes.
void Function_Game_Register();
// The motion-planning part (Function_Game_Motion.cpp).
void Function_GameMotion_Register();
// The instance and collision part of the order (Function_Game_Instance.cpp).
void Function_GameInstance_Register();
