// The timeline, object and room entries of the Resource family. Changes to a
// room template take effect the next time the room is entered.

#include <algorithm>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// --- timelines ---

GAME_BUILTIN(F_TimelineExists) { ScriptValue_SetReal(result, TimeLine_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_TimelineGetName) { Resource_SetName(result, TimeLine_GetName(Arg_GetInt32(args, 0))); }
GAME_BUILTIN(F_TimelineAdd) { ScriptValue_SetReal(result, TimeLine_Add()); }

// The existence test, the delete function and the message all go to the shared helper, so an index
// with no timeline is reported there and this handler needs no check of its own.
GAME_BUILTIN(F_TimelineDelete) {
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), TimeLine_Exists, TimeLine_Delete,
                            "Trying to delete non-existing timeline.");
}

// An index with no timeline is ignored without an error. The second argument is the step the
// moment belongs to, not its position among the timeline's moments.
GAME_BUILTIN(F_TimelineMomentClear) {
    if (CTimeLine* timeline = TimeLine_Get(Arg_GetInt32(args, 0))) timeline->ClearMoment(Arg_GetInt32(args, 1));
}

GAME_BUILTIN(F_TimelineClear) {
    if (CTimeLine* timeline = TimeLine_Get(Arg_GetInt32(args, 0))) timeline->Clear();
}

// Writes a trace line only: the arguments are not read and the timeline keeps its moments.
// timeline_moment_add_script is the entry that changes them.
GAME_BUILTIN(F_TimelineMomentAdd) { TraceConsole->Output("timeline_moment_add :: deprecated function\n"); }

GAME_BUILTIN(F_TimelineMomentAddScript) {
    CTimeLine* timeline = TimeLine_Get(Arg_GetInt32(args, 0));
    if (timeline == nullptr) return;
    const int32_t step = Arg_GetInt32(args, 1);
    const int32_t script = Arg_GetInt32(args, 2);
    // A negative position means the step has no moment yet. If step 10 already has one, a call
    // with step 10 and script 7 replaces its script instead of adding a second moment for the same
    // step.
    if (timeline->FindMoment(step) < 0) timeline->AddMomentScript(step, script);
    else timeline->SetMomentScript(step, script);
}

GAME_BUILTIN(F_TimelineSize) {
    const CTimeLine* timeline = TimeLine_Get(Arg_GetInt32(args, 0));
    // The -1 keeps a missing timeline apart from one that exists but holds no moments.
    ScriptValue_SetReal(result, timeline != nullptr ? timeline->GetMomentCount() : -1);
}

GAME_BUILTIN(F_TimelineMaxMoment) {
    const CTimeLine* timeline = TimeLine_Get(Arg_GetInt32(args, 0));
    // Takes the time of the last moment as the largest, so it depends on the moments being held in
    // ascending step order. With three moments it reads position 2; with none it asks for position
    // -1 and passes on whatever GetMomentTime answers.
    ScriptValue_SetReal(result, timeline != nullptr ? timeline->GetMomentTime(timeline->GetMomentCount() - 1) : -1);
}

// --- objects ---

CObject* ObjectArg(const ScriptValue* args) { return ObjectHash_Find(Arg_GetInt32(args, 0)); }

GAME_BUILTIN(F_ObjectExists) { ScriptValue_SetReal(result, Object_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_ObjectGetName) { Resource_SetName(result, Object_GetName(Arg_GetInt32(args, 0))); }

// An integer field; -1 with no object.
template <int32_t CObject::*Field>
GAME_BUILTIN(F_ObjectGetInt) {
    const CObject* object = ObjectArg(args);
    ScriptValue_SetReal(result, object != nullptr ? object->*Field : -1);
}

// The field is a template argument, so each registered name gets its own handler. The value is
// stored as given, without checking that a sprite or mask index exists. The parent index must not
// be set this way, because it needs the cycle check and list rebuild in F_ObjectSetParent.
template <int32_t CObject::*Field>
GAME_BUILTIN(F_ObjectSetInt) {
    if (CObject* object = ObjectArg(args)) object->*Field = Arg_GetInt32(args, 1);
}

// A flag bit as 1 or 0; 0 with no object.
template <uint32_t Bit>
GAME_BUILTIN(F_ObjectGetFlag) {
    const CObject* object = ObjectArg(args);
    ScriptValue_SetReal(result, object != nullptr && (object->m_Flags & Bit) != 0 ? 1 : 0);
}

// Changes one bit and leaves the rest of m_Flags alone: with flags 101 in binary and Bit 001,
// false gives 100 and true gives 101.
template <uint32_t Bit>
GAME_BUILTIN(F_ObjectSetFlag) {
    CObject* object = ObjectArg(args);
    if (object == nullptr) return;
    if (Arg_GetBool(args, 1)) object->m_Flags |= Bit;
    else object->m_Flags &= ~Bit;
}

// Physics use has a field of its own rather than a bit in m_Flags, so F_ObjectGetFlag cannot serve
// it.
GAME_BUILTIN(F_ObjectGetPhysics) {
    const CObject* object = ObjectArg(args);
    ScriptValue_SetReal(result, object != nullptr && object->m_UsesPhysics ? 1 : 0);
}

// Only a real ancestor answers 1: the stored "no parent" values (-1, and
// -100 from the container) are not objects, so a parentless object has none.
GAME_BUILTIN(F_ObjectIsAncestor) {
    const CObject* object = ObjectArg(args);
    const int32_t ancestor = Arg_GetInt32(args, 1);
    ScriptValue_SetReal(result, object != nullptr && ancestor >= 0 && object->IsDescendantOf(ancestor) ? 1 : 0);
}

// Changes the parent only after all the checks have passed. An unknown object, or an object named
// as its own parent, is ignored silently; a missing parent or a cycle is reported, and the old
// parent stays.
GAME_BUILTIN(F_ObjectSetParent) {
    const int32_t index = Arg_GetInt32(args, 0);
    const int32_t parent = Arg_GetInt32(args, 1);
    CObject* object = ObjectHash_Find(index);
    if (parent == index || object == nullptr) return;
    // Any negative number detaches the object and is stored as -1, so object_get_parent answers -1
    // afterwards whichever negative value the script passed.
    if (parent < 0) {
        object->m_ParentIndex = -1;
        ++g_ObjectEventsVersion;
        return;
    }
    const CObject* parentObject = ObjectHash_Find(parent);
    if (parentObject == nullptr) {
        Error_Report("Setting a non-existing parent.", false);
        return;
    }
    // The question is whether the new parent already descends from this object. If object 2 has
    // parent 1, making 2 the parent of 1 would give the chain 1, 2, 1 and a walk up the parents
    // would never end. The self-parent case was already turned away above.
    if (parentObject->IsDescendantOf(index)) {
        Error_Report("Creating a cycle in the parent relation.", false);
        return;
    }
    object->SetParent(parent);
    // Has to come after SetParent, since a rebuild before it would still work from the old parent.
    ObjectLists_Build();
}

GAME_BUILTIN(F_ObjectAdd) { ScriptValue_SetReal(result, Object_Add()); }

// Works like F_TimelineDelete, with the object functions handed to the shared helper.
GAME_BUILTIN(F_ObjectDelete) {
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Object_Exists, Object_Delete,
                            "Trying to delete non-existing object.");
}

// Clearing one event keeps the event (events are compiled code that cannot be
// taken apart at run time); the per-event lists are rebuilt all the same.
GAME_BUILTIN(F_ObjectEventClear) {
    CObject* object = ObjectArg(args);
    // The event is looked up by type and number. A missing object, or a pair for which no event is
    // found, skips the rebuild.
    if (object != nullptr && object->FindEvent(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) != nullptr)
        ObjectLists_Build();
}

GAME_BUILTIN(F_ObjectEventAdd) { TraceConsole->Output("object_event_add :: deprecated function\n"); }

// --- rooms ---

CRoom* RoomArg(const ScriptValue* args) { return Room_Get(Arg_GetInt32(args, 0)); }

GAME_BUILTIN(F_RoomExists) { ScriptValue_SetReal(result, Room_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_RoomGetName) { Resource_SetName(result, Room_GetName(Arg_GetInt32(args, 0))); }

// Serves the width and height. The number is stored without a range check, so zero and negative
// sizes are kept as given, and a missing room is ignored.
template <int32_t CRoom::*Field>
GAME_BUILTIN(F_RoomSetInt) {
    if (CRoom* room = RoomArg(args)) room->*Field = Arg_GetInt32(args, 1);
}

// Stores exactly 1 or 0 in the byte field, whatever the script passed as its truth value.
template <uint8_t CRoom::*Field>
GAME_BUILTIN(F_RoomSetFlag) {
    if (CRoom* room = RoomArg(args)) room->*Field = Arg_GetBool(args, 1) ? 1 : 0;
}

// A memory-manager text field becomes a copy of the argument.
template <char* CRoom::*Field>
GAME_BUILTIN(F_RoomSetText) {
    CRoom* room = RoomArg(args);
    if (room == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The field must own its block. If two rooms shared one text pointer, this free would leave
    // the other room pointing at released memory.
    MemoryManager_Free(room->*Field);
    // A null argument text is stored as an empty copy, so it is never handed to the duplicate
    // call.
    room->*Field = MEM_STRDUP(text != nullptr ? text : "");
}

// The colour is stored even when the show argument is false, so a hidden colour is still replaced.
GAME_BUILTIN(F_RoomSetBackgroundColour) {
    CRoom* room = RoomArg(args);
    if (room == nullptr) return;
    room->m_BackgroundColour = Arg_GetInt32(args, 1);
    room->m_ShowColour = Arg_GetBool(args, 2) ? 1 : 0;
}

// Background record n (0 to 7; other n do nothing); its scales become 1.
GAME_BUILTIN(F_RoomSetBackground) {
    CRoom* room = RoomArg(args);
    const int32_t n = Arg_GetInt32(args, 1);
    // The range test has to stand before the array access: the conditions are evaluated from left
    // to right, and n would otherwise index outside m_pBackgrounds. A slot inside the range may
    // still hold no record, hence the null test.
    if (room == nullptr || n < 0 || n >= kRoomBackgroundCount || room->m_pBackgrounds[n] == nullptr) return;
    RoomBackground& b = *room->m_pBackgrounds[n];
    b.visible = Arg_GetBool(args, 2) ? 1 : 0;
    b.foreground = Arg_GetBool(args, 3) ? 1 : 0;
    // The background index is stored without checking that such a background exists.
    b.index = Arg_GetInt32(args, 4);
    b.x = Arg_GetFloat(args, 5);
    b.y = Arg_GetFloat(args, 6);
    b.htiled = Arg_GetBool(args, 7) ? 1 : 0;
    b.vtiled = Arg_GetBool(args, 8) ? 1 : 0;
    b.hspeed = Arg_GetFloat(args, 9);
    b.vspeed = Arg_GetFloat(args, 10);
    b.alpha = Arg_GetFloat(args, 11);
    // The twelve arguments carry no scale, so one left from earlier is overwritten here.
    b.xscale = 1.0f;
    b.yscale = 1.0f;
}

// View n (0 to 7; other n do nothing): the view rectangle as reals, the
// port, borders, speeds and followed object as integers.
GAME_BUILTIN(F_RoomSetView) {
    CRoom* room = RoomArg(args);
    const int32_t n = Arg_GetInt32(args, 1);
    // Same guard as in F_RoomSetBackground, with n checked before it is used as an index and the
    // slot checked for null.
    if (room == nullptr || n < 0 || n >= kRoomViewCount || room->m_pViews[n] == nullptr) return;
    RoomView& v = *room->m_pViews[n];
    v.visible = Arg_GetBool(args, 2) ? 1 : 0;
    v.xview = Arg_GetFloat(args, 3);
    v.yview = Arg_GetFloat(args, 4);
    v.wview = Arg_GetFloat(args, 5);
    v.hview = Arg_GetFloat(args, 6);
    v.xport = Arg_GetInt32(args, 7);
    v.yport = Arg_GetInt32(args, 8);
    v.wport = Arg_GetInt32(args, 9);
    v.hport = Arg_GetInt32(args, 10);
    v.hborder = Arg_GetInt32(args, 11);
    v.vborder = Arg_GetInt32(args, 12);
    v.hspeed = Arg_GetInt32(args, 13);
    v.vspeed = Arg_GetInt32(args, 14);
    // Argument 15 is the last of the sixteen. The object index is stored as given, without a check
    // that the object exists.
    v.object = Arg_GetInt32(args, 15);
}

GAME_BUILTIN(F_RoomAdd) { ScriptValue_SetReal(result, Room_Add()); }

GAME_BUILTIN(F_RoomDuplicate) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The source is checked first, so a missing room gives -1 and Room_Duplicate is not called.
    ScriptValue_SetReal(result, Room_Exists(index) ? Room_Duplicate(index) : -1);
}

GAME_BUILTIN(F_RoomAssign) {
    // The first argument is the room that is overwritten and the second its source. Neither is
    // checked here; a false return from Room_Assign is what triggers the report, and the script
    // result is left unset.
    if (!Room_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))) Error_Report("Error assigning a room.", false);
}

GAME_BUILTIN(F_RoomInstanceAdd) {
    CRoom* room = RoomArg(args);
    // The answer is the id from AddTemplateInstance, or -1 with no room. The object index in
    // argument 3 is passed on unchecked.
    ScriptValue_SetReal(result, room != nullptr ? room->AddTemplateInstance(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                                                             Arg_GetInt32(args, 3))
                                                : -1);
}

// Clears the stored instances, so the next visit starts without them.
GAME_BUILTIN(F_RoomInstanceClear) {
    if (CRoom* room = RoomArg(args)) room->ClearTemplateInstances();
}

// A template tile; white, its alpha from the optional alpha argument.
int32_t AddTemplateTile(ScriptValue* args, float xscale, float yscale, uint32_t colour) {
    const int32_t background = Arg_GetInt32(args, 1);
    // The background is tested before the room, so a bad background is reported even when the room
    // is missing too. A missing room on its own gives -1 without a report.
    if (!Background_Exists(background)) {
        Error_Report("Background does not exist.", false);
        return -1;
    }
    CRoom* room = RoomArg(args);
    if (room == nullptr) return -1;
    // Arguments 2 to 8 are left, top, width, height, x, y and depth. Both tile entries share this
    // layout; only the extended one has arguments beyond 8, and it reads those itself.
    return room->AddTile(background, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                         Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7), Arg_GetInt32(args, 8),
                         xscale, yscale, colour);
}

// The top byte of the colour is the alpha, so this is opaque white at normal scale.
GAME_BUILTIN(F_RoomTileAdd) { ScriptValue_SetReal(result, AddTemplateTile(args, 1.0f, 1.0f, 0xFFFFFFFFu)); }

GAME_BUILTIN(F_RoomTileAddExt) {
    // Clamping comes before the conversion below, because turning a negative double into an
    // unsigned integer is undefined and a value above 1 would overflow the alpha byte.
    const double alpha = std::clamp(Arg_GetReal(args, 11), 0.0, 1.0);
    // The fraction is cut off, not rounded: alpha 0.5 gives 127.5, then 127, and the colour
    // 0x7FFFFFFF. Alpha 1 gives 0xFFFFFFFF, the same as room_tile_add.
    const uint32_t colour = (static_cast<uint32_t>(alpha * 255.0) << 24) | 0xFFFFFFu;
    ScriptValue_SetReal(result, AddTemplateTile(args, static_cast<float>(Arg_GetReal(args, 9)),
                                                static_cast<float>(Arg_GetReal(args, 10)), colour));
}

GAME_BUILTIN(F_RoomTileClear) {
    if (CRoom* room = RoomArg(args)) room->ClearTemplateTiles();
}

}  // namespace

// The number after each handler is its argument count. The handlers do not check the count
// themselves, so it must cover the highest argument index they read.
void Resource_RegisterTimelines() {
    Code_Function_Add("timeline_exists", F_TimelineExists, 1, false);
    Code_Function_Add("timeline_get_name", F_TimelineGetName, 1, false);
    // A second name for the same handler; object_name and room_name are paired in the same way.
    Code_Function_Add("timeline_name", F_TimelineGetName, 1, false);
    Code_Function_Add("timeline_add", F_TimelineAdd, 0, false);
    Code_Function_Add("timeline_delete", F_TimelineDelete, 1, false);
    Code_Function_Add("timeline_moment_clear", F_TimelineMomentClear, 2, false);  // (ind, step)
    Code_Function_Add("timeline_clear", F_TimelineClear, 1, false);
    Code_Function_Add("timeline_moment_add", F_TimelineMomentAdd, 3, false);                // (ind, step, code)
    Code_Function_Add("timeline_moment_add_script", F_TimelineMomentAddScript, 3, false);  // (ind, step, script)
    Code_Function_Add("timeline_size", F_TimelineSize, 1, false);
    Code_Function_Add("timeline_max_moment", F_TimelineMaxMoment, 1, false);
}

void Resource_RegisterObjects() {
    Code_Function_Add("object_exists", F_ObjectExists, 1, false);
    Code_Function_Add("object_get_name", F_ObjectGetName, 1, false);
    Code_Function_Add("object_name", F_ObjectGetName, 1, false);
    Code_Function_Add("object_get_sprite", F_ObjectGetInt<&CObject::m_SpriteIndex>, 1, false);
    Code_Function_Add("object_get_depth", F_ObjectGetInt<&CObject::m_Depth>, 1, false);
    Code_Function_Add("object_get_mask", F_ObjectGetInt<&CObject::m_MaskIndex>, 1, false);
    // The parent is read through the plain field getter but written through a handler of its own,
    // so a stored -1 or -100 comes back unchanged.
    Code_Function_Add("object_get_parent", F_ObjectGetInt<&CObject::m_ParentIndex>, 1, false);
    Code_Function_Add("object_get_solid", F_ObjectGetFlag<kObjectFlagSolid>, 1, false);
    Code_Function_Add("object_get_visible", F_ObjectGetFlag<kObjectFlagVisible>, 1, false);
    Code_Function_Add("object_get_persistent", F_ObjectGetFlag<kObjectFlagPersistent>, 1, false);
    Code_Function_Add("object_get_physics", F_ObjectGetPhysics, 1, false);
    Code_Function_Add("object_is_ancestor", F_ObjectIsAncestor, 2, false);  // (ind, ancestor)
    Code_Function_Add("object_set_sprite", F_ObjectSetInt<&CObject::m_SpriteIndex>, 2, false);
    Code_Function_Add("object_set_depth", F_ObjectSetInt<&CObject::m_Depth>, 2, false);
    Code_Function_Add("object_set_mask", F_ObjectSetInt<&CObject::m_MaskIndex>, 2, false);
    Code_Function_Add("object_set_solid", F_ObjectSetFlag<kObjectFlagSolid>, 2, false);
    Code_Function_Add("object_set_visible", F_ObjectSetFlag<kObjectFlagVisible>, 2, false);
    Code_Function_Add("object_set_persistent", F_ObjectSetFlag<kObjectFlagPersistent>, 2, false);
    Code_Function_Add("object_set_parent", F_ObjectSetParent, 2, false);  // (ind, parent)
    Code_Function_Add("object_add", F_ObjectAdd, 0, false);
    Code_Function_Add("object_delete", F_ObjectDelete, 1, false);
    Code_Function_Add("object_event_clear", F_ObjectEventClear, 3, false);  // (ind, type, number)
    Code_Function_Add("object_event_add", F_ObjectEventAdd, 4, false);      // (ind, type, number, code)
}

void Resource_RegisterRooms() {
    Code_Function_Add("room_exists", F_RoomExists, 1, false);
    Code_Function_Add("room_get_name", F_RoomGetName, 1, false);
    Code_Function_Add("room_name", F_RoomGetName, 1, false);
    Code_Function_Add("room_set_width", F_RoomSetInt<&CRoom::m_Width>, 2, false);
    Code_Function_Add("room_set_height", F_RoomSetInt<&CRoom::m_Height>, 2, false);
    Code_Function_Add("room_set_caption", F_RoomSetText<&CRoom::m_pCaption>, 2, false);
    Code_Function_Add("room_set_persistent", F_RoomSetFlag<&CRoom::m_Persistent>, 2, false);
    // Only replaces the stored creation code text; nothing is compiled or run by this call.
    Code_Function_Add("room_set_code", F_RoomSetText<&CRoom::m_pCreationCodeText>, 2, false);
    Code_Function_Add("room_set_background_color", F_RoomSetBackgroundColour, 3, false);   // (ind, col, show)
    Code_Function_Add("room_set_background_colour", F_RoomSetBackgroundColour, 3, false);  // (ind, col, show)
    Code_Function_Add("room_set_background", F_RoomSetBackground, 12, false);  // (ind, n, vis, fore, back, x, y, ht, vt, hs, vs, alpha)
    Code_Function_Add("room_set_view", F_RoomSetView, 16, false);  // (ind, n, vis, xv, yv, wv, hv, xp, yp, wp, hp, hb, vb, hs, vs, obj)
    Code_Function_Add("room_set_view_enabled", F_RoomSetFlag<&CRoom::m_ViewsEnabled>, 2, false);
    Code_Function_Add("room_add", F_RoomAdd, 0, false);
    Code_Function_Add("room_duplicate", F_RoomDuplicate, 1, false);
    Code_Function_Add("room_assign", F_RoomAssign, 2, false);             // (ind, source)
    Code_Function_Add("room_instance_add", F_RoomInstanceAdd, 4, false);  // (ind, x, y, obj) -> id
    Code_Function_Add("room_instance_clear", F_RoomInstanceClear, 1, false);
    Code_Function_Add("room_tile_add", F_RoomTileAdd, 9, false);         // (ind, back, l, t, w, h, x, y, depth) -> id
    // Arguments 0 to 8 match room_tile_add, so AddTemplateTile can read them for both; the scales
    // and alpha follow as 9, 10 and 11.
    Code_Function_Add("room_tile_add_ext", F_RoomTileAddExt, 12, false);  // (... depth, xscale, yscale, alpha) -> id
    Code_Function_Add("room_tile_clear", F_RoomTileClear, 1, false);
}
