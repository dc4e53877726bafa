#pragma once
// Performing events: the one routine through which every event runs, with its
// nesting limit and the event context scripts read (`event_object`,
// `event_type`, `event_number`: g_CurrentEventObject/Type/Number of
// Code_Services.h), the filter applied while a room change is pending, and
// running a timeline moment. Main thread only.

#include <cstdint>

class CEvent;
class CInstance;

// PerformEvent calls in progress, and their limit.
extern int32_t g_EventNestingDepth;
constexpr int32_t kEventNestingLimit = 32;

// The event (type, sub-number) of object `objectIndex` with inheritance and the
// collision fallback; *outFoundIndex receives the index of the object holding it.
CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* outFoundIndex);

// Performs the event as object `objectIndex` with no filter: false when there
// is none. Past 32 nested calls it reports the fatal error
// "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"
// and performs nothing.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);

// Whether an event may run while a room change is pending: only create,
// destroy, alarm and other events, and only for a persistent instance or in a
// persistent room. Always true while no change is pending.
bool Event_PassesRoomChangeFilter(const CInstance* self, int32_t type);

// PerformEvent behind the room-change filter.
bool Event_PerformForObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// As the self instance's own object; nothing (false) without a self instance.
bool Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// What a walk over many instances found the last time it looked an event
// up, kept for the next instance of the same object until
// g_ObjectEventsVersion (Object_Class.h) changes. Starts empty.
struct EventLookup {
    bool valid = false;
    int32_t objectIndex = -1;
    uint32_t version = 0;
    CEvent* event = nullptr;
    int32_t found = -1;
};
// Event_Perform(self, self, type, subtype), looking the event up only when
// *lookup does not hold it already for self's object. The type and
// sub-number must be the same at every call with the same lookup.
bool Event_PerformKept(CInstance* self, int32_t type, int32_t subtype, EventLookup* lookup);
// On every active instance of the current room (self and other the instance),
// in list order, skipping destroyed and deactivated instances. Nothing while a
// room change is pending.
void Event_PerformAll(int32_t type, int32_t subtype);
// Runs moment `momentIndex` of timeline `timeline` with the event context
// (timeline, 100000, the moment's time). Nothing while a room change is
// pending, for a missing timeline or an empty moment. No nesting limit.
void Event_PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t momentIndex);

// Installs Event_PerformAll as the built-in variables' event service.
void Event_InstallServices();
