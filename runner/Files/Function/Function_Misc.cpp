#include "Files/Function/Function_Misc.h"

#include <climits>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Extension/Extension_External.h"
#include "Files/Extension/Vexa_Common.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Date.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Variable_Access.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"


namespace {

constexpr int32_t kUserEventBase = 10;

// --- events ---

GAME_BUILTIN(F_EventInherited) {
    CObject* object = ObjectHash_Find(g_CurrentEventObject);
    if (object == nullptr || object->m_ParentIndex < 0 || ObjectHash_Find(object->m_ParentIndex) == nullptr) return;
    Event_PerformForObject(self, other, object->m_ParentIndex, g_CurrentEventType, g_CurrentEventNumber);
}

GAME_BUILTIN(F_EventPerform) {
    GAME_NEED_ARGS(2);
    Event_Perform(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

GAME_BUILTIN(F_EventUser) {
    GAME_NEED_ARGS(1);
    Event_Perform(self, other, EVENT_OTHER, Arg_GetInt32(args, 0) + kUserEventBase);
}

GAME_BUILTIN(F_EventPerformObject) {
    GAME_NEED_ARGS(3);
    Event_PerformForObject(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// --- external libraries ---
// Functions of shared libraries (Extension_External.h). Registered only
// outside secure mode.

constexpr int32_t kDefineFixedArguments = 5;  // dll, name, calltype, restype, argnumb

// The text of a string argument; null for any other kind (the definition then fails).
const char* TextOrNull(const ScriptValue& value) {
    return value.Kind() == VALUE_STRING ? ScriptValue_GetText(&value) : nullptr;
}

// The argument checks of the general define form; false after a report.
bool ExternalDefineArgumentsValid(int32_t argc, ScriptValue* args) {
    if (argc < kDefineFixedArguments || argc != Arg_GetInt32(args, 4) + kDefineFixedArguments) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return false;
    }
    const int32_t count = argc - kDefineFixedArguments;
    if (count > kExternalMaxArguments) {
        Error_Report("DLL functions can have at most 16 arguments", false);
        return false;
    }
    for (int32_t i = 0; count > kExternalMaxTextArguments && i < count; ++i) {
        if (Arg_GetInt32(args, kDefineFixedArguments + i) != 0) {
            Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
            return false;
        }
    }
    return true;
}

// Makes the definition; its id is the result, -1 with its report.
void DefineExternal(ScriptValue* result, const ScriptValue* args, int32_t count, const bool* argIsText,
                    int32_t callType, bool resultIsText) {
    const int32_t id = Extension_DefineExternal(TextOrNull(args[0]), TextOrNull(args[1]), callType, count, argIsText,
                                                resultIsText);
    ScriptValue_SetReal(result, id);
    if (id == -1) Error_Report("Error defining an external function.", false);
}

// external_define(dll, name, calltype, restype, argnumb, argtype1, ...)
GAME_BUILTIN(F_ExternalDefineGeneral) {
    if (!ExternalDefineArgumentsValid(argc, args)) return;
    const int32_t count = argc - kDefineFixedArguments;
    bool argIsText[kExternalMaxArguments] = {};
    for (int32_t i = 0; i < count; ++i) argIsText[i] = Arg_GetInt32(args, kDefineFixedArguments + i) == 1;
    DefineExternal(result, args, count, argIsText, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3) == 1);
}

// external_define0 .. external_define4: (dll, name, t1 .. tN, restype), the
// types rounded to the nearest integer, 1 a string.
template <int32_t N>
void F_ExternalDefineTyped(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    GAME_NEED_ARGS(N + 3);
    bool argIsText[kExternalMaxArguments] = {};
    for (int32_t i = 0; i < N; ++i) argIsText[i] = Vexa_PayloadRound(&args[2 + i]) == 1;
    DefineExternal(result, args, N, argIsText, 0, Vexa_PayloadRound(&args[2 + N]) == 1);
}

// external_define5 .. external_define8: (dll, name, restype), every argument a real.
template <int32_t N>
void F_ExternalDefineReals(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    GAME_NEED_ARGS(3);
    const bool argIsText[kExternalMaxArguments] = {};
    DefineExternal(result, args, N, argIsText, 0, Vexa_PayloadRound(&args[2]) == 1);
}

// external_call(id, args...) and external_call0 .. external_call8.
GAME_BUILTIN(F_ExternalCall) {
    if (argc < 1) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    Extension_CallExternal(Vexa_PayloadRound(&args[0]), argc - 1, args + 1, result);
}

// external_free(dll)
GAME_BUILTIN(F_ExternalFree) {
    if (argc >= 1 && args[0].Kind() == VALUE_STRING) Extension_FreeDll(ScriptValue_GetText(&args[0]));
}

// --- debug ---

GAME_BUILTIN(F_ShowDebugMessage) {
    GAME_NEED_ARGS(1);
    Misc_ShowDebugMessage(&args[0]);
}

GAME_BUILTIN(F_ShowDebugOverlay) {
    GAME_NEED_ARGS(1);
    if (Arg_GetBool(args, 0)) g_OverlayFlags |= kDebugOverlayShow;
    else g_OverlayFlags = static_cast<uint8_t>(g_OverlayFlags & ~kDebugOverlayShow);
}

// --- alarms ---

bool AlarmIndex(int32_t i) { return i >= 0 && i < kInstanceAlarmCount; }

GAME_BUILTIN(F_AlarmSet) {
    GAME_NEED_ARGS(2);
    const int32_t i = Arg_GetInt32(args, 0);
    if (self != nullptr && AlarmIndex(i)) self->SetAlarm(i, Arg_GetInt32(args, 1));
}

GAME_BUILTIN(F_AlarmGet) {
    GAME_NEED_ARGS(1);
    const int32_t i = Arg_GetInt32(args, 0);
    ScriptValue_SetReal(result, self != nullptr && AlarmIndex(i) ? self->GetAlarm(i) : -1);
}

// --- variables by name ---

// The variable id of a name argument, or -1 when the argument is not a text.
int32_t VariableId(const ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    return name != nullptr ? Code_Variable_FindOrAdd(name) : -1;
}

// The flat element of the index arguments from `first` (none: the whole
// value); false, with the report, for an index of 32000 or more.
bool ElementIndex(const ScriptValue* args, int32_t first, int32_t count, int32_t* out) {
    *out = kArrayNoIndex;
    if (count == 0) return true;
    int32_t i = Arg_GetInt32(args, first);
    int32_t j = count == 2 ? Arg_GetInt32(args, first + 1) : 0;
    if (i >= kArrayRowStride || j >= kArrayRowStride) {
        Error_Report("Array index >= 32000", false);
        return false;
    }
    // A flat index that does not fit names no element (-1).
    const int64_t flat = count == 2 ? int64_t{i} * kArrayRowStride + j : i;
    *out = flat < INT32_MIN || flat > INT32_MAX || flat == kArrayNoIndex ? -1 : static_cast<int32_t>(flat);
    return true;
}

template <bool kGlobal, int kIndices>
GAME_BUILTIN(F_VariableGet) {
    GAME_NEED_ARGS(1 + kIndices);
    const int32_t id = VariableId(args);
    int32_t index;
    if (id < 0 || !ElementIndex(args, 1, kIndices, &index)) return;
    if (kGlobal) Variable_GetGlobal(id, index, result);
    else if (self != nullptr) Variable_GetValue(self, id, index, result);
}

template <bool kGlobal, int kIndices>
GAME_BUILTIN(F_VariableSet) {
    GAME_NEED_ARGS(2 + kIndices);
    const int32_t id = VariableId(args);
    int32_t index;
    if (id < 0 || !ElementIndex(args, 1, kIndices, &index)) return;
    ScriptValue* value = &args[1 + kIndices];
    if (kGlobal) Variable_SetGlobal(id, index, value);
    else if (self != nullptr) Variable_SetValue(self, id, index, value);
}

template <bool kGlobal>
GAME_BUILTIN(F_VariableExists) {
    GAME_NEED_ARGS(1);
    const int32_t id = VariableId(args);
    ScriptValue temp = ScriptValue_Undefined();
    bool found = false;
    if (id >= 0) found = kGlobal ? Variable_GetGlobal(id, kArrayNoIndex, &temp)
                                 : self != nullptr && Variable_GetValue(self, id, kArrayNoIndex, &temp);
    found = found && temp.Kind() != VALUE_UNSET && temp.Kind() != VALUE_UNDEFINED;
    ScriptValue_Free(&temp);
    ScriptValue_SetReal(result, found ? 1 : 0);
}

}  // namespace

void Misc_ShowDebugMessage(const ScriptValue* value) {
    if (value->Kind() == VALUE_STRING) {
        const char* text = ScriptValue_GetText(value);
        OutputConsole->Output("%s\n", text != nullptr ? text : "");
        return;
    }
    TextBuffer buffer;
    ScriptValue_AppendText(&buffer, value);
    OutputConsole->Output("%s\n", buffer.base != nullptr ? buffer.base : "");
    TextBuffer_Free(&buffer);
}

void Function_Misc_Register() {
    Code_Function_Add("event_inherited", F_EventInherited, 0, false);           // ()
    Code_Function_Add("event_perform", F_EventPerform, 2, false);               // (type, number)
    Code_Function_Add("event_user", F_EventUser, 1, false);                     // (n): other event 10 + n
    Code_Function_Add("event_perform_object", F_EventPerformObject, 3, false);  // (object, type, number)
    if (!g_SecureMode) {
        Code_Function_Add("external_define", F_ExternalDefineGeneral, -1, false);  // (dll, name, calltype, restype, n, types...)
        Code_Function_Add("external_call", F_ExternalCall, -1, false);      // (id, args...)
        Code_Function_Add("external_free", F_ExternalFree, 1, false);       // (dll)
        Code_Function_Add("external_define0", F_ExternalDefineTyped<0>, 3, false);  // (dll, name, restype)
        Code_Function_Add("external_call0", F_ExternalCall, 1, false);      // (id)
        Code_Function_Add("external_define1", F_ExternalDefineTyped<1>, 4, false);  // (dll, name, t1, restype)
        Code_Function_Add("external_call1", F_ExternalCall, 2, false);      // (id, a1)
        Code_Function_Add("external_define2", F_ExternalDefineTyped<2>, 5, false);  // (dll, name, t1, t2, restype)
        Code_Function_Add("external_call2", F_ExternalCall, 3, false);      // (id, a1, a2)
        Code_Function_Add("external_define3", F_ExternalDefineTyped<3>, 6, false);  // (dll, name, t1..t3, restype)
        Code_Function_Add("external_call3", F_ExternalCall, 4, false);      // (id, a1..a3)
        Code_Function_Add("external_define4", F_ExternalDefineTyped<4>, 7, false);  // (dll, name, t1..t4, restype)
        Code_Function_Add("external_call4", F_ExternalCall, 5, false);      // (id, a1..a4)
        Code_Function_Add("external_define5", F_ExternalDefineReals<5>, 3, false);  // (dll, name, restype)
        Code_Function_Add("external_call5", F_ExternalCall, 6, false);      // (id, a1..a5)
        Code_Function_Add("external_define6", F_ExternalDefineReals<6>, 3, false);  // (dll, name, restype)
        Code_Function_Add("external_call6", F_ExternalCall, 7, false);      // (id, a1..a6)
        Code_Function_Add("external_define7", F_ExternalDefineReals<7>, 3, false);  // (dll, name, restype)
        Code_Function_Add("external_call7", F_ExternalCall, 8, false);      // (id, a1..a7)
        Code_Function_Add("external_define8", F_ExternalDefineReals<8>, 3, false);  // (dll, name, restype)
        Code_Function_Add("external_call8", F_ExternalCall, 9, false);      // (id, a1..a8)
    }
    // The window, priority and clipboard entries are the platform handlers (Vexa_Window.h).
    Code_Function_Add("window_handle", F_WindowHandle, 0, false);  // () -> pointer
    Code_Function_Add("window_device", F_WindowDevice, 0, false);  // () -> pointer
    Code_Function_Add("show_debug_message", F_ShowDebugMessage, 1, false);  // (value)
    Code_Function_Add("show_debug_overlay", F_ShowDebugOverlay, 1, false);  // (show)
    Code_Function_Add("set_program_priority", F_SetProgramPriority, 1, false);    // (level)
    Code_Function_Add("set_application_title", F_SetApplicationTitle, 1, false);  // (text)
    Code_Function_Add("alarm_set", F_AlarmSet, 2, false);  // (index, steps)
    Code_Function_Add("alarm_get", F_AlarmGet, 1, false);  // (index) -> steps, -1
    Code_Function_Add("variable_global_exists", F_VariableExists<true>, 1, false);         // (name) -> bool
    Code_Function_Add("variable_global_get", F_VariableGet<true, 0>, 1, false);           // (name) -> value
    Code_Function_Add("variable_global_array_get", F_VariableGet<true, 1>, 2, false);     // (name, i) -> value
    Code_Function_Add("variable_global_array2_get", F_VariableGet<true, 2>, 3, false);    // (name, i, j) -> value
    Code_Function_Add("variable_global_set", F_VariableSet<true, 0>, 2, false);           // (name, value)
    Code_Function_Add("variable_global_array_set", F_VariableSet<true, 1>, 3, false);     // (name, i, value)
    Code_Function_Add("variable_global_array2_set", F_VariableSet<true, 2>, 4, false);    // (name, i, j, value)
    Code_Function_Add("variable_local_exists", F_VariableExists<false>, 1, false);        // (name) -> bool
    Code_Function_Add("variable_local_get", F_VariableGet<false, 0>, 1, false);           // (name) -> value
    Code_Function_Add("variable_local_array_get", F_VariableGet<false, 1>, 2, false);     // (name, i) -> value
    Code_Function_Add("variable_local_array2_get", F_VariableGet<false, 2>, 3, false);    // (name, i, j) -> value
    Code_Function_Add("variable_local_set", F_VariableSet<false, 0>, 2, false);           // (name, value)
    Code_Function_Add("variable_local_array_set", F_VariableSet<false, 1>, 3, false);     // (name, i, value)
    Code_Function_Add("variable_local_array2_set", F_VariableSet<false, 2>, 4, false);    // (name, i, j, value)
    Code_Function_Add("clipboard_has_text", F_ClipboardHasText, 0, false);  // () -> bool
    Code_Function_Add("clipboard_set_text", F_ClipboardSetText, 1, false);  // (text)
    Code_Function_Add("clipboard_get_text", F_ClipboardGetText, 0, false);  // () -> text
    Function_Date_Register();
}
