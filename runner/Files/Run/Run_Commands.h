#pragma once
// The commands through which the built-ins reach the run loop: create,
// destroy and change instances, set a sprite, request room changes and the
// end or restart of the game, snap, wrap and steer an instance, ask which
// instances are at a point, in a shape or near a point, test places, and move
// an instance up to or out of contact, or bounce it.
//
// Targets: kTargetAll (-3) every live instance of the current room; 100,000
// and above one instance id; anything else an object index (its instances
// and its descendants'). Self and other are resolved by the callers.

#include <cstdint>

class CInstance;

constexpr int32_t kTargetAll = -3;
constexpr int32_t kFirstInstanceId = 100000;

// --- instances ---
CInstance* Command_CreateInstance(int32_t object, float x, float y);
void Command_DestroyInstance(CInstance* instance);
void Command_ChangeInstance(CInstance* instance, int32_t object, bool performEvents);
void Command_SetSprite(CInstance* instance, int32_t sprite);
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t object, bool performEvents);

// --- rooms and the game ---
bool Command_RoomGoto(int32_t n);
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();
void Command_GameEnd();
void Command_GameRestart();

// --- motion ---
void Command_MoveSnap(CInstance* instance, float h, float v);
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical);
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool all);
bool Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool all);
void Command_MoveBounce(CInstance* instance, bool advanced, bool all);

// --- queries (none: null) ---
CInstance* Command_CollisionPoint(CInstance* caller, float x, float y, int32_t target, bool precise, bool notMe);
CInstance* Command_CollisionRectangle(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe);
CInstance* Command_CollisionEllipse(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe);
CInstance* Command_CollisionLine(CInstance* caller, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe);
CInstance* Command_InstancePosition(float x, float y, int32_t target);
CInstance* Command_InstancePlace(CInstance* caller, float x, float y, int32_t target);
bool Command_PlaceMeeting(CInstance* caller, int32_t target, float x, float y);
bool Command_PositionMeeting(float x, float y, int32_t target);
int32_t Command_InstanceNumber(int32_t target);
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
bool Command_PlaceEmpty(CInstance* caller, float x, float y);
bool Command_PlaceFree(CInstance* caller, float x, float y);
bool Command_IsPlaceFree(CInstance* caller, float x, float y, int32_t target, bool checkAll);
