// Global built-in variables over the current room and the run state: the room
// and its settings, the room-change request, score, lives and health with their
// display switches and captions, the instance census, frame figures and a few
// engine facts.
//
// Sections: room; score, lives, health; captions; census and frame figures.

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kEventOther = 7;  // ev_other
constexpr int32_t kEventNoMoreLives = 6;
constexpr int32_t kEventNoMoreHealth = 9;
constexpr int32_t kNoOne = -4;

// A caption getter: a string sharing the held text (empty when none).
bool GetCaption(ScriptString* held, ScriptValue* value) {
    ScriptValue_SetStringRecord(value, held);
    return true;
}

// A caption setter: the value's string becomes the held text. A value of any
// other kind holds no text (and reads empty).
bool SetCaption(ScriptString** held, const ScriptValue* value) {
    ScriptString* taken = value->Kind() == VALUE_STRING ? value->str : nullptr;
    if (taken != nullptr) ++taken->refCount;  // before the release: it may be the held one
    ScriptString_Unref(*held);
    *held = taken;
    return true;
}

bool GetByte(uint8_t field, ScriptValue* value) { return Variable_ResultReal(value, field != 0 ? 1.0 : 0.0); }

}  // namespace

// --- room ---

VARIABLE_ACCESSOR(GV_Room) { return Variable_ResultReal(value, g_RunState.roomIndex); }
// Asks for a room change at the end of the frame; an index naming no room is fatal.
VARIABLE_ACCESSOR(SV_Room) {
    int32_t room = Variable_ArgInt(value);
    g_RoomChangeCode = room;
    g_RunState.transitionKind = 0;
    if (!VariableServices_RoomExists(room)) {
        Error_Report(Common_MessageWithNumber("Unexisting room number: ", room), true);
        g_RoomChangeCode = kRoomChangeQuit;
    }
    return true;
}
VARIABLE_ACCESSOR(GV_RoomFirst) { return Variable_ResultReal(value, VariableServices_RoomOrderFirst()); }
VARIABLE_ACCESSOR(GV_RoomLast) { return Variable_ResultReal(value, VariableServices_RoomOrderLast()); }

// Outside a room the room's settings read 0 (the caption empty) and writes are dropped.
VARIABLE_ACCESSOR(GV_RoomWidth) { return Variable_ResultReal(value, g_pRunRoom != nullptr ? g_pRunRoom->m_Width : 0); }
VARIABLE_ACCESSOR(SV_RoomWidth) {
    if (g_pRunRoom != nullptr) g_pRunRoom->m_Width = Variable_ArgInt(value);
    return true;
}
VARIABLE_ACCESSOR(GV_RoomHeight) {
    return Variable_ResultReal(value, g_pRunRoom != nullptr ? g_pRunRoom->m_Height : 0);
}
VARIABLE_ACCESSOR(SV_RoomHeight) {
    if (g_pRunRoom != nullptr) g_pRunRoom->m_Height = Variable_ArgInt(value);
    return true;
}
VARIABLE_ACCESSOR(GV_RoomCaption) {
    const char* caption = g_pRunRoom != nullptr ? g_pRunRoom->m_pCaption : nullptr;
    return ScriptValue_SetString(value, caption != nullptr ? caption : "");
}
// A string: the room keeps a copy of its text. Any other kind: no caption.
VARIABLE_ACCESSOR(SV_RoomCaption) {
    if (g_pRunRoom == nullptr) return true;
    const char* text = ScriptValue_GetText(value);
    char* copy = text != nullptr ? VM_DuplicateText(text) : nullptr;
    MemoryManager_Free(g_pRunRoom->m_pCaption);
    g_pRunRoom->m_pCaption = copy;
    return true;
}
VARIABLE_ACCESSOR(GV_RoomSpeed) { return Variable_ResultReal(value, g_pRunRoom != nullptr ? g_pRunRoom->m_Speed : 0); }
VARIABLE_ACCESSOR(SV_RoomSpeed) {
    int32_t speed = Variable_ArgInt(value);
    if (speed < 1) {
        Error_Report("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (g_pRunRoom != nullptr) g_pRunRoom->m_Speed = speed;
    return true;
}
VARIABLE_ACCESSOR(GV_RoomPersistent) {
    return GetByte(g_pRunRoom != nullptr ? g_pRunRoom->m_Persistent : 0, value);
}
VARIABLE_ACCESSOR(SV_RoomPersistent) {
    if (g_pRunRoom != nullptr) g_pRunRoom->m_Persistent = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}

// Transitions are not supported: every write ends at 0.
VARIABLE_ACCESSOR(GV_TransitionKind) { return Variable_ResultReal(value, g_RunState.transitionKind); }
VARIABLE_ACCESSOR(SV_TransitionKind) {
    g_RunState.transitionKind = Variable_ArgInt(value);
    TraceConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_RunState.transitionKind = 0;
    return true;
}
VARIABLE_ACCESSOR(GV_TransitionSteps) { return Variable_ResultReal(value, 0.0); }
VARIABLE_ACCESSOR(SV_TransitionSteps) { return true; }

// --- score, lives, health ---

VARIABLE_ACCESSOR(GV_Score) { return Variable_ResultReal(value, g_RunState.score); }
VARIABLE_ACCESSOR(SV_Score) {
    g_RunState.score = Variable_ArgInt(value);
    return true;
}
// Running out of lives performs ev_no_more_lives on every instance.
VARIABLE_ACCESSOR(GV_Lives) { return Variable_ResultReal(value, g_RunState.lives); }
VARIABLE_ACCESSOR(SV_Lives) {
    int32_t before = g_RunState.lives;
    g_RunState.lives = Variable_ArgInt(value);
    if (before > 0 && g_RunState.lives <= 0) VariableServices_EventPerformAll(kEventOther, kEventNoMoreLives);
    return true;
}
// Stored unrounded; running out performs ev_no_more_health on every instance.
VARIABLE_ACCESSOR(GV_Health) { return Variable_ResultReal(value, g_RunState.health); }
VARIABLE_ACCESSOR(SV_Health) {
    double before = g_RunState.health;
    g_RunState.health = Variable_ArgReal(value);
    if (before > 0.0 && g_RunState.health <= 0.0) VariableServices_EventPerformAll(kEventOther, kEventNoMoreHealth);
    return true;
}
// Any write to show_score puts the score captions in use.
VARIABLE_ACCESSOR(GV_ShowScore) { return GetByte(g_RunState.showScore, value); }
VARIABLE_ACCESSOR(SV_ShowScore) {
    g_RunState.captionInUse = 1;
    g_RunState.showScore = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}
VARIABLE_ACCESSOR(GV_ShowLives) { return GetByte(g_RunState.showLives, value); }
VARIABLE_ACCESSOR(SV_ShowLives) {
    g_RunState.showLives = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}
VARIABLE_ACCESSOR(GV_ShowHealth) { return GetByte(g_RunState.showHealth, value); }
VARIABLE_ACCESSOR(SV_ShowHealth) {
    g_RunState.showHealth = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}

// --- captions ---

VARIABLE_ACCESSOR(GV_CaptionScore) { return GetCaption(g_RunState.captionScore, value); }
VARIABLE_ACCESSOR(SV_CaptionScore) { return SetCaption(&g_RunState.captionScore, value); }
VARIABLE_ACCESSOR(GV_CaptionLives) { return GetCaption(g_RunState.captionLives, value); }
VARIABLE_ACCESSOR(SV_CaptionLives) { return SetCaption(&g_RunState.captionLives, value); }
VARIABLE_ACCESSOR(GV_CaptionHealth) { return GetCaption(g_RunState.captionHealth, value); }
VARIABLE_ACCESSOR(SV_CaptionHealth) { return SetCaption(&g_RunState.captionHealth, value); }

// --- census, frame figures, engine facts ---

VARIABLE_ACCESSOR(GV_InstanceCount) {
    return Variable_ResultReal(value, g_pRunRoom != nullptr ? g_pRunRoom->m_Active.count : 0);
}
// The id of the instance at that position of the active list; noone for any other index.
VARIABLE_ACCESSOR(GV_InstanceId) {
    int32_t id = kNoOne;
    if (g_pRunRoom != nullptr && index >= 0 && index < g_pRunRoom->m_Active.count) {
        CInstance* inst = g_pRunRoom->m_Active.first;
        for (int32_t i = 0; i < index && inst != nullptr; ++i) inst = inst->m_pNext;
        if (inst != nullptr) id = inst->id;
    }
    return Variable_ResultReal(value, id);
}
VARIABLE_ACCESSOR(GV_CursorSprite) { return Variable_ResultReal(value, g_RunState.cursorSprite); }
VARIABLE_ACCESSOR(SV_CursorSprite) {
    g_RunState.cursorSprite = Variable_ArgInt(value);
    return true;
}
VARIABLE_ACCESSOR(GV_Fps) { return Variable_ResultReal(value, g_RunState.fps); }
VARIABLE_ACCESSOR(GV_FpsReal) { return Variable_ResultReal(value, static_cast<double>(g_RunState.fpsReal)); }
VARIABLE_ACCESSOR(GV_DeltaTime) { return Variable_ResultReal(value, static_cast<double>(g_RunState.deltaTime)); }
VARIABLE_ACCESSOR(GV_ApplicationSurface) { return Variable_ResultReal(value, g_RunState.applicationSurface); }
VARIABLE_ACCESSOR(GV_AsyncLoad) { return Variable_ResultReal(value, g_RunState.asyncLoad); }
VARIABLE_ACCESSOR(GV_DisplayAA) { return Variable_ResultReal(value, g_RunState.displayAA); }
VARIABLE_ACCESSOR(GV_WebGLEnabled) { return Variable_ResultReal(value, 1.0); }
VARIABLE_ACCESSOR(GV_SecureMode) { return Variable_ResultReal(value, 0.0); }
