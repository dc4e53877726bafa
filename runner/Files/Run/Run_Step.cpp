/*
 * Runs one step of the game: input, the event phases in a fixed order, movement, collision,
 * drawing and background scrolling. DoAStep drives it, and most phases walk the per-event object
 * lists and perform an event on the instances that qualify. Events may queue object, depth and
 * activation changes; UpdateActiveLists commits these between phases, so the room list is not
 * reordered by them in the middle of a walk. Serial numbers from Step_TakeSerial bound which
 * instances a walk may visit. A pending room change ends the step after the phase that caused it.
 * Work owned by other modules is reached through the optional hooks in g_StepServices.
 */
#include "Files/Run/Run_Step.h"

#include <cmath>
#include <initializer_list>

#include "Files/Code/Code_Services.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Pool.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Collision.h"
#include "Files/Run/Run_Main.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

StepServices g_StepServices = {};
// Bit 16 means the devices have still to be looked for; bits 0 and 1 then record whether device 0
// and device 1 were found.
uint32_t g_JoystickPresence = 0x10000u;
// Makes UpdateActiveLists refresh the room's activation even when the activation queue is empty.
bool g_ActivationChanged = false;

void StepServices_Reset() {
    g_StepServices = StepServices{};
    g_JoystickPresence = 0x10000u;
    g_ActivationChanged = false;
}

namespace {

constexpr int32_t kOtherOutsideRoom = 0;
constexpr int32_t kOtherIntersectBoundary = 1;
constexpr int32_t kOtherAnimationEnd = 7;
constexpr int32_t kOtherEndOfPath = 8;
// The view events are numbered by view: view 3 uses 43 for outside and 53 for boundary.
constexpr int32_t kOtherOutsideView0 = 40;
constexpr int32_t kOtherBoundaryView0 = 50;

// Reports a named profiler section for the lifetime of a local object, so an early return closes
// it too. The leave call is made only where the enter hook is also set, which keeps the two
// paired.
struct Section {
    explicit Section(const char* name) {
        if (g_StepServices.profilerEnter != nullptr) g_StepServices.profilerEnter(name);
    }
    ~Section() {
        if (g_StepServices.profilerEnter != nullptr && g_StepServices.profilerLeave != nullptr)
            g_StepServices.profilerLeave();
    }
    // A copy would report the same leave twice.
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
};

// A timing marker of the frame profiler over a part of the step, closed on
// every way out of the part (a room change ends the step early).
struct Marker {
    Marker(uint32_t colour, const char* label) {
        if (g_StepServices.markerBegin != nullptr) g_StepServices.markerBegin(colour, label);
    }
    ~Marker() {
        if (g_StepServices.markerBegin != nullptr && g_StepServices.markerEnd != nullptr) g_StepServices.markerEnd();
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
};

constexpr uint32_t kMarkerInput = 0xFF00FF00u;   // green
constexpr uint32_t kMarkerUpdate = 0xFF0000FFu;  // red
constexpr uint32_t kMarkerDraw = 0xFF00FFFFu;    // yellow
constexpr uint32_t kMarkerScroll = 0xFF008080u;  // olive

// Calls fn(instance) for every visitable instance of the objects listed for
// (type, sub-number). The next node is taken before the instance is handled.
// An object's list is oldest first, which is mostly the pool's slot order, so
// the records a few slots on are asked for ahead, and the next node while
// this instance's event runs (a node freed meanwhile is never read).
template <typename Fn>
void VisitList(int32_t type, int32_t subtype, uint64_t serial, Fn fn) {
    int32_t count = 0;
    const int32_t* objects = ObjectLists_Get(type, subtype, &count);
    for (int32_t k = 0; k < count; ++k) {
        CObject* object = ObjectHash_Find(objects[k]);
        // A listed index may no longer name an object; its entry is passed over.
        if (object == nullptr) continue;
        for (SLinkedListNode<CInstance>* node = object->m_Instances.first; node != nullptr;) {
            SLinkedListNode<CInstance>* next = node->next;
            CInstance* inst = node->value;
            __builtin_prefetch(next);
            InstancePool_PrefetchForEvent(inst, kInstancePoolWalkAhead);
            if (Step_Visitable(inst, serial)) fn(inst);
            node = next;
        }
    }
}

void VisitPerform(int32_t type, int32_t subtype) {
    EventLookup lookup;  // the listed objects' instances mostly share a few events
    VisitList(type, subtype, Step_TakeSerial(),
              [&](CInstance* inst) { Event_PerformKept(inst, type, subtype, &lookup); });
}

// Every instance of the current room in list order, the next taken first.
// The list is mostly creation order, so the records a few slots on are asked
// for ahead (Instance_Pool.h): the walks' bodies are too short to hide a miss.
template <typename Fn>
void ForEachRoomInstance(Fn fn) {
    if (g_pRunRoom == nullptr) return;
    for (CInstance* inst = g_pRunRoom->m_Active.first; inst != nullptr;) {
        CInstance* next = inst->m_pNext;
        InstancePool_Prefetch(inst, kInstancePoolWalkAhead);
        fn(inst);
        inst = next;
    }
}

bool RoomChangePending() { return g_RoomChangeCode != kRoomChangeNone; }

// Whether some object has an event of the kind (the per-event lists hold its objects).
bool Listed(int32_t type, int32_t subtype) {
    int32_t count = 0;
    ObjectLists_Get(type, subtype, &count);
    return count > 0;
}

// The animation pre-pass; notes whether any instance runs a timeline or follows a path.
void AnimatePrePass(bool* anyTimeline, bool* anyPath) {
    // Looked up once for the whole walk, so that instances do not each search the event lists.
    const bool animationEndListed = Listed(EVENT_OTHER, kOtherAnimationEnd);
    ForEachRoomInstance([&](CInstance* inst) {
        inst->xprevious = inst->x;
        inst->yprevious = inst->y;
        inst->path_positionprevious = inst->path_position;
        inst->image_index = static_cast<float>(static_cast<double>(inst->image_index) + inst->image_speed);
        const int32_t frames = inst->GetFrameCount();
        // Without frames there is no animation to end: the index just advances.
        // The index wraps for every instance, also one destroyed or deactivated
        // earlier in this pass; only its Animation End is not performed.
        if (frames > 0) {
            bool ended = false;
            // With 4 frames, 3.5 plus a speed of 1 gives 4.5, which wraps to 0.5; backwards, 0.25
            // with a speed of -0.5 gives -0.25, which wraps to 3.75. At most one frame count is
            // taken off or added per step.
            if (static_cast<int64_t>(inst->image_index) >= frames) {
                inst->image_index -= static_cast<float>(frames);
                ended = true;
            } else if (inst->image_index < 0.0f) {
                inst->image_index += static_cast<float>(frames);
                ended = true;
            }
            if (ended && animationEndListed && !inst->m_Marked && !inst->m_Deactivated)
                Event_Perform(inst, inst, EVENT_OTHER, kOtherAnimationEnd);
        }
        // Read after Animation End has run, so a timeline or path started by that event still
        // counts in this step.
        if (inst->timeline_running) *anyTimeline = true;
        if (inst->path_index >= 0) *anyPath = true;
    });
}

// Runs one phase, brings the lists up to date, and tells whether the step goes on.
template <typename Fn>
bool Phase(Fn fn) {
    fn();
    // The lists are updated even when a room change is pending, so no queued change is left behind
    // when the step stops.
    UpdateActiveLists();
    return !RoomChangePending();
}

bool HasBox(CInstance* inst) {
    InstanceSpriteInfo info{};
    // The sprite is tried first and the mask stands in when it yields nothing. False tells the
    // caller to test the instance's x and y instead, as the box has not been updated.
    if (!Instance_SpriteInfo(inst->sprite_index, &info) && !Instance_SpriteInfo(inst->mask_index, &info)) return false;
    Instance_UpdateBoundingBox(inst);
    return true;
}

void MouseRoomPosition(int32_t* x, int32_t* y) {
    // An installed hook replaces the built-in position completely; otherwise device 0 is read.
    if (g_StepServices.mouseRoom != nullptr) {
        g_StepServices.mouseRoom(x, y);
        return;
    }
    *x = IO_GetMouseRoomX(0);
    *y = IO_GetMouseRoomY(0);
}

}  // namespace

// Hands out the current number and moves on, so two walks that take their own serial never share
// one.
uint64_t Step_TakeSerial() { return g_EventSerial++; }

// Commits what events have queued, in a fixed order: object changes, then depth, then activation.
// It must not be called from inside a walk of the room list, because it unlinks and reinserts
// instances.
void UpdateActiveLists() {
    Section section("UpdateActiveLists");
    if (g_ObjectChangeQueue.count > 0) {
        // Committing may not queue again, but index by position anyway.
        for (int32_t i = 0; i < g_ObjectChangeQueue.count; ++i) g_ObjectChangeQueue.items[i]->CommitObjectChange();
        PointerList_Clear(&g_ObjectChangeQueue);
    }
    if (g_DepthResortQueue.count > 0) {
        CRoom* room = g_pRunRoom;
        if (room != nullptr) {
            // The queued instances are all taken out first and put back together below, so none is
            // placed relative to a neighbour whose own depth is still to be sorted.
            for (int32_t i = 0; i < g_DepthResortQueue.count; ++i) {
                CInstance* inst = g_DepthResortQueue.items[i];
                if (!inst->m_Deactivated) {
                    // An instance is in the room list if its predecessor points to it or, without
                    // a predecessor, if it is the head. Removing one that is not linked would
                    // damage the list.
                    const bool listed = inst->m_pPrev != nullptr ? inst->m_pPrev->m_pNext == inst : room->m_Active.first == inst;
                    if (listed) InstanceList_Remove(&room->m_Active, inst);
                    else g_DepthResortQueue.items[i] = nullptr;  // not in the room list: leave it out
                }
            }
            // Deactivated instances were not unlinked above, so inserting them would link them a
            // second time or bring them back; their entries are nulled. The insertion is therefore
            // handed an array that may contain nulls.
            for (int32_t i = 0; i < g_DepthResortQueue.count; ++i)
                if (g_DepthResortQueue.items[i] != nullptr && g_DepthResortQueue.items[i]->m_Deactivated)
                    g_DepthResortQueue.items[i] = nullptr;
            InstanceList_InsertAllByDepth(&room->m_Active, g_DepthResortQueue.items, g_DepthResortQueue.count);
        }
        // Emptied even when there is no room, so entries do not carry over into a room entered
        // later.
        PointerList_Clear(&g_DepthResortQueue);
    }
    if (g_ActivationChanged || g_ActivationQueue.count > 0) {
        if (g_pRunRoom != nullptr) g_pRunRoom->UpdateActivation();
        PointerList_Clear(&g_ActivationQueue);
        g_ActivationChanged = false;
    }
}

void HandleStep(int32_t kind) {
    Section section("HandleStep");
    VisitPerform(EVENT_STEP, kind);
}

void HandleAlarm() {
    Section section("HandleAlarm");
    // One serial serves every alarm number, so an earlier alarm's event does not change which
    // instances the later ones may visit.
    const uint64_t serial = Step_TakeSerial();
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) {
        VisitList(EVENT_ALARM, a, serial, [&](CInstance* inst) {
            // The alarm reads 0 through its own event and -1 in the next phase;
            // one set to 0 by a script therefore stops without firing.
            if (inst->alarm[a] < 0) return;
            // Alarms run in rising order: if alarm 0's event sets alarm 3 to 5, and the object has
            // an alarm 3 event, that alarm is counted down to 4 in this same step.
            if (--inst->alarm[a] != 0) return;
            // Nothing writes the alarm after this, so an event that sets its own alarm again keeps
            // the new value.
            Event_Perform(inst, inst, EVENT_ALARM, a);
        });
    }
}

void HandleTimeLines() {
    const uint64_t serial = Step_TakeSerial();
    ForEachRoomInstance([&](CInstance* inst) {
        if (!Step_Visitable(inst, serial) || !inst->timeline_running || inst->timeline_index < 0) return;
        // Index, speed and position are copied before any moment runs, so a moment that changes
        // them does not alter the span being played.
        const int32_t index = inst->timeline_index;
        CTimeLine* tl = TimeLine_Get(index);
        if (tl == nullptr || tl->GetMomentCount() <= 0) return;
        const double s = inst->timeline_speed;
        const float p = inst->timeline_position;
        const int32_t lastTime = tl->GetMomentTime(tl->GetMomentCount() - 1);
        if (s > 0.0) {
            // Plays the moments from p up to but not including p + s. With moments at 0, 10 and 20
            // and speed 1, position 9 plays nothing and position 10 plays the second; the open end
            // keeps a moment from playing twice.
            const int32_t from = tl->FirstMomentAtOrAfter(p);
            const int32_t to = tl->FirstMomentAtOrAfter(p + s);
            for (int32_t m = from; m < to; ++m) Event_PerformTimelineMoment(inst, inst, index, m);
            // Advances only if no moment moved the position, so a jump made by a script is kept.
            if (inst->timeline_position == p) inst->timeline_position = static_cast<float>(p + s);
        } else if (s < 0.0) {
            const int32_t from = tl->LastMomentAtOrBefore(p);
            const int32_t to = tl->FirstMomentAtOrAfter(p + s);
            for (int32_t m = from; m >= 0 && m > to; --m) Event_PerformTimelineMoment(inst, inst, index, m);
            if (inst->timeline_position == p) inst->timeline_position = static_cast<float>(p + s);
            inst->m_TimelinePrevious = p;
            // The overshoot is dropped: position 2 at speed -5 gives -3, and with a last moment at
            // 30 the timeline resumes at 30, not 27.
            if (inst->timeline_loop && inst->timeline_position < 0.0f)
                inst->timeline_position = static_cast<float>(lastTime);
            return;
        } else {
            // At speed 0 a script may still move the position by hand, and the moments it passed
            // going forward are played: from 5 to 12 plays one at 10. A position left alone gives
            // an empty span.
            const int32_t from = tl->FirstMomentAtOrAfter(inst->m_TimelinePrevious);
            const int32_t to = tl->FirstMomentAtOrAfter(p);
            for (int32_t m = from; m < to; ++m) Event_PerformTimelineMoment(inst, inst, index, m);
        }
        inst->m_TimelinePrevious = p;
        // The test is strict because a moment at the last time is still due when the position
        // equals it. With a last moment at 30, position 30 stays for the next step and 31 goes
        // back to 0.
        if (inst->timeline_loop && inst->timeline_position > static_cast<float>(lastTime))
            inst->timeline_position = 0.0f;
    });
}

void HandleKeyboard() {
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    // Sub-numbers 0 and 1 lie below this range and serve the no-key and any-key events after the
    // loop.
    for (int32_t k = 8; k < kIOKeyCount; ++k) {
        const bool pressed = IO_KeyPressed(k);
        // A key that reads as pressed counts as held too, so a tap already over when it is read
        // still gets its keyboard event.
        if (IO_KeyDown(k) || pressed) {
            anyHeld = true;
            VisitPerform(EVENT_KEYBOARD, k);
        }
        if (pressed) {
            anyPressed = true;
            VisitPerform(EVENT_KEYPRESS, k);
        }
        if (IO_KeyReleased(k)) {
            anyReleased = true;
            VisitPerform(EVENT_KEYRELEASE, k);
        }
    }
    // Each of the three kinds gets exactly one of these per step: 1 when some key qualified, 0
    // when none did.
    VisitPerform(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    VisitPerform(EVENT_KEYPRESS, anyPressed ? 1 : 0);
    VisitPerform(EVENT_KEYRELEASE, anyReleased ? 1 : 0);
}

void HandleJoystick() {
    // Detection runs once, on the first call after the bit was set; setting bit 16 again makes the
    // next call look anew.
    if ((g_JoystickPresence & 0x10000u) != 0) {
        g_JoystickPresence &= ~0x10000u;
        for (int32_t device = 0; device < 2; ++device)
            if (g_StepServices.joystickDetect != nullptr && g_StepServices.joystickDetect(device))
                g_JoystickPresence |= 1u << device;
    }
    if ((g_JoystickPresence & 3u) == 0 || g_StepServices.joystickRead == nullptr) return;
    for (int32_t device = 0; device < 2; ++device) {
        if ((g_JoystickPresence & (1u << device)) == 0) continue;
        JoystickReading r{};
        // A failed reading skips the device for this step but leaves its presence bit, so it is
        // tried again next time.
        if (!g_StepServices.joystickRead(device, &r)) continue;
        // Device 0 uses 16 to 19 for the directions and 21 to 28 for the buttons; device 1 uses 31
        // to 34 and 36 to 43.
        const int32_t base = device == 0 ? 16 : 31;
        // Readings from 20000 to 44000, both included, count as centred and perform no direction
        // event.
        if (r.x < 20000) VisitPerform(EVENT_MOUSE, base + 0);
        if (r.x > 44000) VisitPerform(EVENT_MOUSE, base + 1);
        if (r.y < 20000) VisitPerform(EVENT_MOUSE, base + 2);
        if (r.y > 44000) VisitPerform(EVENT_MOUSE, base + 3);
        for (int32_t i = 1; i <= 8; ++i)
            if ((r.buttons & (1u << (i - 1))) != 0) VisitPerform(EVENT_MOUSE, base + 4 + i);
    }
}

void HandleMouse() {
    Section section("HandleMouse");
    int32_t mx = 0, my = 0;
    // Read once, so every test in this call uses the same point even if an event moves the view.
    MouseRoomPosition(&mx, &my);
    auto under = [&](int32_t n) {
        VisitList(EVENT_MOUSE, n, Step_TakeSerial(), [&](CInstance* inst) {
            if (inst->CollisionPoint(mx, my, true)) Event_Perform(inst, inst, EVENT_MOUSE, n);
        });
    };
    auto global = [&](int32_t n) { VisitPerform(EVENT_MOUSE, n); };

    bool anyButton = false;
    // Button 1 maps to 0, 4 and 7 for held, pressed and released over the instance, and to 50, 53
    // and 56 regardless of position; buttons 2 and 3 follow on from these.
    for (int32_t b = 1; b <= 3; ++b) {
        if (IO_MouseButtonDown(b, 0) || IO_MouseButtonPressed(b, 0)) {
            anyButton = true;
            under(b - 1);
            global(49 + b);
        }
    }
    if (!anyButton) under(3);
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonPressed(b, 0)) continue;
        under(b + 3);
        // Inside the loop on purpose of counting: two buttons pressed in one step perform this
        // event twice.
        global(12);
        global(52 + b);
    }
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonReleased(b, 0)) continue;
        under(b + 6);
        global(13);
        global(55 + b);
    }

    // Enter and leave: each instance's over state is updated once.
    const uint64_t v = Step_TakeSerial();
    for (int32_t n : {10, 11}) {
        int32_t count = 0;
        const int32_t* objects = ObjectLists_Get(EVENT_MOUSE, n, &count);
        for (int32_t k = 0; k < count; ++k) {
            CObject* object = ObjectHash_Find(objects[k]);
            if (object == nullptr) continue;
            // No event runs in this loop, so the next node need not be taken ahead.
            for (SLinkedListNode<CInstance>* node = object->m_Instances.first; node != nullptr; node = node->next) {
                CInstance* inst = node->value;
                if (inst->m_Marked || inst->m_Deactivated || inst->m_CreationSerial >= v) continue;
                inst->m_CreationSerial = v;
                const int32_t now = inst->CollisionPoint(mx, my, true) ? 1 : 2;
                // The low two bits hold 1 for over and 2 for not over; the two above hold what
                // changed. Going from 2 to 1 gives 13, which passes the enter test (13 & 5 is 5);
                // going from 1 to 2 gives 14, which passes the leave test (14 & 10 is 10). Staying
                // over gives 1 and passes neither.
                inst->m_MouseState = ((now ^ (inst->m_MouseState & 3)) << 2) | now;
            }
        }
    }
    // The events run after all states are updated, so an instance moved by one of them does not
    // change another's enter or leave.
    VisitList(EVENT_MOUSE, 10, Step_TakeSerial(), [&](CInstance* inst) {
        if ((inst->m_MouseState & 5) == 5) Event_Perform(inst, inst, EVENT_MOUSE, 10);
    });
    VisitList(EVENT_MOUSE, 11, Step_TakeSerial(), [&](CInstance* inst) {
        if ((inst->m_MouseState & 10) == 10) Event_Perform(inst, inst, EVENT_MOUSE, 11);
    });

    if (IO_WheelUp(0)) global(60);
    if (IO_WheelDown(0)) global(61);
}

bool HandleInstanceMovement(bool anyPath) {
    Section section("HandleInstanceMovement");
    CRoom* room = g_pRunRoom;
    if (room == nullptr) return false;
    // In a physics room the world update replaces the movement below. The true result makes
    // DoAStep skip HandleCollision.
    if (room->m_pPhysicsWorld != nullptr) {
        if (g_StepServices.physicsWorldUpdate != nullptr) g_StepServices.physicsWorldUpdate(room, room->m_Speed, anyPath);
        return true;
    }
    const uint64_t serial = Step_TakeSerial();
    ForEachRoomInstance([&](CInstance* inst) {
        if (inst->m_Marked || inst->m_Deactivated || !inst->InMotion()) return;
        inst->ApplyFrictionGravity();
        // AdvancePath stands first in the condition, so the path advances for newer instances as
        // well; the serial holds back only their event.
        if (inst->AdvancePath() && inst->m_CreationSerial <= serial)
            Event_Perform(inst, inst, EVENT_OTHER, kOtherEndOfPath);
        // The speeds are read after the path event, so a change that event makes to them takes
        // effect in this step.
        if (inst->hspeed != 0.0f || inst->vspeed != 0.0f) inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
    });
    return false;
}

void HandleOther() {
    Section section("HandleOther");
    CRoom* room = g_pRunRoom;
    if (room == nullptr) return;
    const float w = static_cast<float>(room->m_Width);
    const float h = static_cast<float>(room->m_Height);

    VisitList(EVENT_OTHER, kOtherOutsideRoom, Step_TakeSerial(), [&](CInstance* inst) {
        // Touching the edge still counts as inside: in a room 640 wide, a box with its left side
        // at 640 is inside and one at 641 is outside.
        const bool inside = HasBox(inst) ? (inst->bbox_right >= 0 && inst->bbox_left <= w && inst->bbox_bottom >= 0 &&
                                            inst->bbox_top <= h)
                                         : (inst->x >= 0 && inst->x <= w && inst->y >= 0 && inst->y <= h);
        if (inside) {
            inst->m_OutsideRoom = false;
        } else if (!inst->m_OutsideRoom) {
            Event_Perform(inst, inst, EVENT_OTHER, kOtherOutsideRoom);
            // Remembers that the event has been performed, so it is not repeated while the
            // instance stays out; coming back inside arms it again.
            inst->m_OutsideRoom = true;
        }
    });
    VisitList(EVENT_OTHER, kOtherIntersectBoundary, Step_TakeSerial(), [&](CInstance* inst) {
        const bool within = HasBox(inst) ? (inst->bbox_left >= 0 && inst->bbox_right <= w && inst->bbox_top >= 0 &&
                                            inst->bbox_bottom <= h)
                                         : (inst->x >= 0 && inst->x <= w && inst->y >= 0 && inst->y <= h);
        // Unlike the outside event, this one keeps no flag and repeats in each step in which the
        // box is not wholly within the room.
        if (!within) Event_Perform(inst, inst, EVENT_OTHER, kOtherIntersectBoundary);
    });
    if (room->m_ViewsEnabled == 0) return;
    // The outside events of all the visible views come before the first boundary event.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t v = 0; v < kRoomViewCount; ++v) {
            const RoomView* view = room->m_pViews[v];
            if (view == nullptr || view->visible == 0) continue;
            const float l = static_cast<float>(std::nearbyint(view->xview));
            const float t = static_cast<float>(std::nearbyint(view->yview));
            // The far edge is rounded from the unrounded sum: xview 10.6 with wview 100 gives the
            // edges 11 and 111.
            const float r = static_cast<float>(std::nearbyint(static_cast<double>(view->xview) + view->wview));
            const float b = static_cast<float>(std::nearbyint(static_cast<double>(view->yview) + view->hview));
            const int32_t n = (pass == 0 ? kOtherOutsideView0 : kOtherBoundaryView0) + v;
            VisitList(EVENT_OTHER, n, Step_TakeSerial(), [&](CInstance* inst) {
                const bool box = HasBox(inst);
                const bool pointIn = l <= inst->x && inst->x <= r && t <= inst->y && inst->y <= b;
                bool skip;
                // Pass 0 skips a box that overlaps or touches the view; pass 1 skips only one
                // lying wholly within it. Without a box both passes test the same point.
                if (pass == 0)
                    skip = box ? (inst->bbox_right >= l && inst->bbox_left <= r && inst->bbox_bottom >= t &&
                                  inst->bbox_top <= b)
                               : pointIn;
                else
                    skip = box ? (inst->bbox_left >= l && inst->bbox_right <= r && inst->bbox_top >= t &&
                                  inst->bbox_bottom <= b)
                               : pointIn;
                if (!skip) Event_Perform(inst, inst, EVENT_OTHER, n);
            });
        }
    }
}

void Event_PerformListed(int32_t type, int32_t subtype, bool filtered) {
    VisitList(type, subtype, Step_TakeSerial(), [&](CInstance* inst) {
        if (filtered) Event_Perform(inst, inst, type, subtype);
        else PerformEvent(inst, inst, inst->object_index, type, subtype);
    });
}

void Event_PerformOther(int32_t n) {
    const bool known = (n >= 60 && n <= 64) || n == 67 || (n >= 69 && n <= 75);
    // Returns before a serial is taken, so an unlisted number such as 65 has no effect at all.
    if (!known) return;
    Event_PerformListed(EVENT_OTHER, n, false);
}

void HandleAsync() {
    if (g_StepServices.asyncDeliver != nullptr) g_StepServices.asyncDeliver();
}

void HandleCollision() {
    Section section("HandleCollision");
    Collision_RunPass(CollisionSearch::Grid);
}

void DoAStep() {
    const int64_t now = Run_Now();
    // Measured from the start of one step to the start of the next, so it includes the time spent
    // drawing and waiting between them.
    g_RunState.deltaTime = now - g_FramePacing.previousStepTime;
    g_FramePacing.previousStepTime = now;

    if (g_StepServices.collectGarbage != nullptr) g_StepServices.collectGarbage();
    else VM_CollectGarbage(nullptr);
    if (g_StepServices.applyQueuedLoad != nullptr) g_StepServices.applyQueuedLoad();

    {
        const Marker marker(kMarkerInput, "IO&Vexa");
        IO_Update();
        if (g_StepServices.afterInputUpdate != nullptr) g_StepServices.afterInputUpdate();
    }
    // Tested after the input update, so input stays current while the game is frozen.
    if (g_StepServices.frozenInactive != nullptr && g_StepServices.frozenInactive()) return;
    if (g_pRunRoom == nullptr) return;  // no room entered (the game did not start)

    {
        const Marker marker(kMarkerUpdate, "Update");
        bool anyTimeline = false, anyPath = false;
        AnimatePrePass(&anyTimeline, &anyPath);

        bool physicsStepped = false;
        // The && chain fixes the order of the phases and stops at the first one that leaves a room
        // change pending. New work belongs in a Phase of its own, so that its queued changes are
        // committed before the next phase.
        const bool completed =
            Phase([] { HandleStep(kStepBegin); }) &&
            Phase([] {
                if (g_StepServices.networkPoll != nullptr) g_StepServices.networkPoll();
            }) &&
            Phase([&] {
                // The flag comes from the pre-pass: if no timeline was running then, one started
                // in Begin Step waits for the next step.
                if (anyTimeline) HandleTimeLines();
            }) &&
            Phase(HandleAlarm) && Phase(HandleKeyboard) && Phase(HandleJoystick) && Phase(HandleMouse) &&
            Phase([] { HandleStep(kStepNormal); }) &&
            Phase([&] { physicsStepped = HandleInstanceMovement(anyPath); }) && Phase(HandleOther) &&
            Phase(HandleAsync) && Phase([&] {
                if (!physicsStepped) HandleCollision();
            }) &&
            Phase([] { HandleStep(kStepEnd); });
        // Leaving here also skips particles, drawing, scrolling and the step count.
        if (!completed) return;

        if (g_StepServices.particlesUpdate != nullptr) g_StepServices.particlesUpdate();
    }
    if (g_pRunRoom == nullptr) return;
    {
        const Marker marker(kMarkerDraw, "Draw");
        // Destroyed instances leave the room before it is drawn, so drawing does not meet them.
        if (g_InstanceDestroyedWaiting) g_pRunRoom->RemoveDestroyedInstances();
        if (g_DrawEnabled && g_StepServices.drawRoom != nullptr) {
            g_StepServices.drawRoom();
            // Draw events can queue changes as well; they are committed before the backgrounds
            // scroll.
            UpdateActiveLists();
        }
    }
    const Marker marker(kMarkerScroll, "Scroll");
    if (g_pRunRoom != nullptr) g_pRunRoom->ScrollBackgrounds();
    UpdateActiveLists();
    // Counts only steps that got this far, not frozen ones or those cut short by a room change.
    ++g_StepCount;
}
