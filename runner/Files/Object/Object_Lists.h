#pragma once
// The per-event object lists: for each event type 0 to 10 and sub-number 0 to
// 255, the indices of the objects that handle it (own or inherited), in
// ascending index order, through which the step phases find their objects.
// Collisions use a list of object pairs instead: one entry for every two
// objects (or one object with itself) of which one runs a collision handler
// for the other, found as performing finds it (own, inherited, or written for
// an ancestor of the other object). The collision phase pairs only the two
// objects' own instances, so each two overlapping instances meet in exactly
// one entry and each of their handlers runs once. An index whose object was
// deleted since the last build stays listed: users skip indices that name no
// object, and pairs whose object records are null.

#include <cstdint>

struct CObject;

constexpr int32_t kObjectListTypes = 11;     // event types 0 .. 10
constexpr int32_t kObjectListSubtypes = 256;  // sub-numbers 0 .. 255

struct CollisionPair {
    int32_t indexA;
    int32_t indexB;
    CObject* objectA;  // null once the object was deleted
    CObject* objectB;
};

// Builds every list (game start, object_set_parent, object_event_clear):
// create and destroy from every object; alarms to 12, steps to 16, keyboard,
// key press and key release to 255, mouse and other to 128; draw only sub 0;
// collisions as pairs.
void ObjectLists_Build();
// Rebuilds the lists of one type for sub-numbers 0 .. highest.
void ObjectLists_BuildForType(int32_t type, int32_t highest);
// The pairs of objects joined by a collision handler in either direction, each once.
void ObjectLists_BuildCollisionPairs();
// Frees every list and the pair list.
void ObjectLists_Free();

// Whether some object has its own draw event of that sub-number (an instance
// runs one only when an object of its chain has it), as of the last build:
// the frame leaves out the walks over the room for draw events no object has.
// Events are only ever loaded with the game, so a parent change or a new
// object keeps the answers right; before the first build (and after the
// lists are freed) every sub-number answers true.
bool ObjectLists_DrawEventHandled(int32_t subtype);

// The objects listed for (type, sub-number): their indices and count; null and 0 outside the lists.
const int32_t* ObjectLists_Get(int32_t type, int32_t subtype, int32_t* outCount);
const CollisionPair* ObjectLists_GetCollisionPairs(int32_t* outCount);

// Clears the object records of every pair naming the object (before it is destroyed).
void ObjectLists_ForgetObject(const CObject* object);
