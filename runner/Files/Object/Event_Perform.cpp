/*
 * Finds the event that an object has for a type and sub-number and runs it with the current-event
 * globals set. The entry points apply the room-change filter, then reach PerformFound through
 * PerformEvent or a kept lookup. PerformFound counts the nesting depth and puts the previous event
 * context back afterwards, so events can start other events. Timeline moments take a separate path
 * that sets the same globals.
 */
#include "Files/Object/Event_Perform.h"

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Services.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

int32_t g_EventNestingDepth = 0;

namespace {

// A copy of the current-event globals, held on the stack by each running event so that a nested
// one can restore its caller's values.
struct EventContext {
    int32_t object;
    int32_t type;
    int32_t number;

    static EventContext Save() { return {g_CurrentEventObject, g_CurrentEventType, g_CurrentEventNumber}; }
    void Restore() const {
        g_CurrentEventObject = object;
        g_CurrentEventType = type;
        g_CurrentEventNumber = number;
    }
};

}  // namespace

CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* outFoundIndex) {
    return Object_FindEvent(ObjectHash_Find(objectIndex), type, subtype, outFoundIndex);
}

namespace {

// Runs event `e`, found as object `found`'s, with the nesting limit and the event context.
bool PerformFound(CInstance* self, CInstance* other, CEvent* e, int32_t found, int32_t type, int32_t subtype) {
    // Counted before the test, so the refused call must take its own step back before returning.
    if (++g_EventNestingDepth > kEventNestingLimit) {
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting",
                     true);
        --g_EventNestingDepth;
        return false;
    }
    const EventContext saved = EventContext::Save();
    // The object the event was found on, which can differ from the instance's own object index.
    g_CurrentEventObject = found;
    g_CurrentEventType = type;
    g_CurrentEventNumber = subtype;

    const bool result = e->Execute(self, other);

    --g_EventNestingDepth;
    saved.Restore();
    return result;
}

}  // namespace

// Applies no room-change filter; callers that need it check first.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    int32_t found = objectIndex;
    CEvent* e = Event_Find(objectIndex, type, subtype, &found);
    if (e == nullptr) return false;
    return PerformFound(self, other, e, found, type, subtype);
}

// While a room change is pending, only create, destroy, alarm and other events pass, and only if
// the instance or the running room is persistent. A persistent instance's alarm still runs, but
// its step event does not.
bool Event_PassesRoomChangeFilter(const CInstance* self, int32_t type) {
    if (g_RoomChangeCode == kRoomChangeNone) return true;
    const bool persistent = (self != nullptr && self->persistent) || (g_pRunRoom != nullptr && g_pRunRoom->m_Persistent);
    if (!persistent) return false;
    return type == EVENT_CREATE || type == EVENT_DESTROY || type == EVENT_ALARM || type == EVENT_OTHER;
}

bool Event_PerformForObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!Event_PassesRoomChangeFilter(self, type)) return false;
    return PerformEvent(self, other, objectIndex, type, subtype);
}

bool Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    if (self == nullptr) return false;
    if (!Event_PassesRoomChangeFilter(self, type)) return false;
    return PerformEvent(self, other, self->object_index, type, subtype);
}

// Keeps the result of Event_Find between calls, a missing event included. The lookup does not
// record type and subtype, so each pair needs an EventLookup of its own.
bool Event_PerformKept(CInstance* self, int32_t type, int32_t subtype, EventLookup* lookup) {
    if (self == nullptr) return false;
    if (!Event_PassesRoomChangeFilter(self, type)) return false;
    const int32_t objectIndex = self->object_index;
    // A changed object index or a new g_ObjectEventsVersion makes the kept event pointer stale, so
    // it is searched for again.
    if (!lookup->valid || lookup->objectIndex != objectIndex || lookup->version != g_ObjectEventsVersion) {
        lookup->found = objectIndex;
        lookup->event = Event_Find(objectIndex, type, subtype, &lookup->found);
        lookup->objectIndex = objectIndex;
        lookup->version = g_ObjectEventsVersion;
        lookup->valid = true;
    }
    if (lookup->event == nullptr) return false;
    return PerformFound(self, self, lookup->event, lookup->found, type, subtype);
}

void Event_PerformAll(int32_t type, int32_t subtype) {
    if (g_RoomChangeCode != kRoomChangeNone || g_pRunRoom == nullptr) return;
    for (CInstance* instance = g_pRunRoom->m_Active.first; instance != nullptr;) {
        // Read before the event runs, so the walk does not depend on the instance's link
        // afterwards.
        CInstance* next = instance->m_pNext;
        // The filter is asked for each instance because an earlier event in this same walk may
        // have started a room change.
        if (!instance->m_Marked && !instance->m_Deactivated && Event_PassesRoomChangeFilter(instance, type))
            PerformEvent(instance, instance, instance->object_index, type, subtype);
        instance = next;
    }
}

// Runs a moment as a script or as an event. Unlike PerformFound it does not add to the nesting
// depth, and a pending room change stops it even for persistent instances.
void Event_PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t momentIndex) {
    if (g_RoomChangeCode != kRoomChangeNone) return;
    CTimeLine* line = TimeLine_Get(timeline);
    if (line == nullptr) return;
    const TimeLineMoment moment = line->GetMomentEvent(momentIndex);
    if (moment == kTimeLineMomentEmpty) return;

    const EventContext saved = EventContext::Save();
    // For the duration, the object global holds the timeline index and the number global holds the
    // moment's time, not its index.
    g_CurrentEventObject = timeline;
    g_CurrentEventType = kEventTypeTimelineMoment;
    g_CurrentEventNumber = line->GetMomentTime(momentIndex);
    if (TimeLineMoment_IsScript(moment)) {
        ScriptValue result = ScriptValue_Undefined();
        Script_Call(TimeLineMoment_Script(moment), self, other, 0, &result, nullptr);
        // The script's return value is not used, but it still has to be freed.
        ScriptValue_Free(&result);
    } else {
        TimeLineMoment_Event(moment)->Execute(self, other);
    }
    saved.Restore();
}

// Lets the variable code reach Event_PerformAll through the services table; until this has run,
// that entry is not set from here.
void Event_InstallServices() { g_VariableServices.eventPerformAll = Event_PerformAll; }
