// Global built-in variables of the mouse and keyboard (device 0), the event
// being performed, the error state, the running script's arguments and five
// constants.
//
// Sections: mouse and keyboard; event context; error state; arguments;
// constants.

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Variable/Variable_Services.h"

namespace {

constexpr int32_t kMouseDevice = 0;
constexpr int32_t kArgumentSlots = 16;  // argument0 .. argument15
constexpr uint16_t kReplacementCharacter = 0xFFFD;

// Writes the character as 1 to 3 UTF-8 bytes and a terminator.
void EncodeUtf8(uint16_t c, char out[4]) {
    auto* p = reinterpret_cast<unsigned char*>(out);
    if (c < 0x80) {
        *p++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    *p = 0;
}

// The first character of a UTF-8 text as a 16-bit code; a malformed sequence or a
// character beyond 16 bits gives U+FFFD.
uint16_t FirstCharacter(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    unsigned lead = p[0];
    if (lead < 0x80) return static_cast<uint16_t>(lead);
    int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 0;
    if (extra == 0) return kReplacementCharacter;
    uint32_t c = lead & (extra == 1 ? 0x1Fu : 0x0Fu);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return kReplacementCharacter;
        c = (c << 6) | (p[i] & 0x3Fu);
    }
    if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800)) return kReplacementCharacter;  // overlong
    return static_cast<uint16_t>(c);
}

// Argument n of the running script: the whole value without an index, else that
// element of the array it holds; undefined when the script was given fewer.
bool GetArgumentN(int32_t n, int32_t index, ScriptValue* value) {
    if (g_pCurrentArguments != nullptr && n < g_CurrentArgumentCount)
        return ScriptValue_GetArrayElement(value, &g_pCurrentArguments[n], index);
    ScriptValue_SetUndefined(value);
    return true;
}

// Writes only into the arguments the script was given: the array holds no more.
bool SetArgumentN(int32_t n, int32_t index, const ScriptValue* value) {
    if (g_pCurrentArguments == nullptr || n < 0 || n >= g_CurrentArgumentCount) return false;
    ScriptValue_AssignIndexed(&g_pCurrentArguments[n], value, index);
    return true;
}

// A fresh value of a kind without payload.
bool ResultConstant(ScriptValue* value, ScriptValueKind kind, int64_t payload) {
    ScriptValue_SetUndefined(value);
    value->kind = kind;
    value->v64 = payload;
    return true;
}

}  // namespace

// --- mouse and keyboard ---

VARIABLE_ACCESSOR(GV_MouseX) {
    auto hook = g_VariableServices.mouseRoomX;
    return Variable_ResultReal(value, hook != nullptr ? hook(kMouseDevice) : 0);
}
VARIABLE_ACCESSOR(GV_MouseY) {
    auto hook = g_VariableServices.mouseRoomY;
    return Variable_ResultReal(value, hook != nullptr ? hook(kMouseDevice) : 0);
}
VARIABLE_ACCESSOR(GV_MouseButton) {
    auto hook = g_VariableServices.getMouseButton;
    return Variable_ResultReal(value, hook != nullptr ? hook(kMouseDevice) : 0);
}
// The input layer keeps only the buttons 1 to 3.
VARIABLE_ACCESSOR(SV_MouseButton) {
    if (g_VariableServices.setMouseButton != nullptr)
        g_VariableServices.setMouseButton(Variable_ArgInt(value), kMouseDevice);
    return true;
}
VARIABLE_ACCESSOR(GV_MouseLastButton) {
    auto hook = g_VariableServices.getMouseLastButton;
    return Variable_ResultReal(value, hook != nullptr ? hook(kMouseDevice) : 0);
}
VARIABLE_ACCESSOR(SV_MouseLastButton) {
    if (g_VariableServices.setMouseLastButton != nullptr)
        g_VariableServices.setMouseLastButton(Variable_ArgInt(value), kMouseDevice);
    return true;
}
VARIABLE_ACCESSOR(GV_KeyboardKey) {
    auto hook = g_VariableServices.getCurrentKey;
    return Variable_ResultReal(value, hook != nullptr ? hook() : 0);
}
// The input layer keeps only the key codes 0 to 255.
VARIABLE_ACCESSOR(SV_KeyboardKey) {
    if (g_VariableServices.setCurrentKey != nullptr) g_VariableServices.setCurrentKey(Variable_ArgInt(value));
    return true;
}
VARIABLE_ACCESSOR(GV_KeyboardLastKey) {
    auto hook = g_VariableServices.getLastKey;
    return Variable_ResultReal(value, hook != nullptr ? hook() : 0);
}
VARIABLE_ACCESSOR(SV_KeyboardLastKey) {
    if (g_VariableServices.setLastKey != nullptr) g_VariableServices.setLastKey(Variable_ArgInt(value));
    return true;
}
// The last character as a one-character string; character 0 reads empty.
VARIABLE_ACCESSOR(GV_KeyboardLastChar) {
    uint16_t c = g_VariableServices.getLastChar != nullptr ? g_VariableServices.getLastChar() : 0;
    char text[4];
    EncodeUtf8(c, text);
    return ScriptValue_SetString(value, text);
}
// A string's first character becomes the last character (an empty text sets 0);
// values of other kinds are ignored.
VARIABLE_ACCESSOR(SV_KeyboardLastChar) {
    if (value->Kind() != VALUE_STRING) return true;
    const char* text = ScriptValue_GetText(value);
    uint16_t c = (text != nullptr && text[0] != '\0') ? FirstCharacter(text) : 0;
    if (g_VariableServices.setLastChar != nullptr) g_VariableServices.setLastChar(c);
    return true;
}
VARIABLE_ACCESSOR(GV_KeyboardString) {
    auto hook = g_VariableServices.getKeyboardString;
    const char* text = hook != nullptr ? hook() : nullptr;
    return ScriptValue_SetString(value, text != nullptr ? text : "");
}
// A string replaces the keyboard string (the input layer keeps at most 1024
// characters); any other kind empties it.
VARIABLE_ACCESSOR(SV_KeyboardString) {
    auto hook = g_VariableServices.setKeyboardString;
    if (hook != nullptr) hook(ScriptValue_GetText(value));
    return true;
}

// --- event context ---

VARIABLE_ACCESSOR(GV_EventType) { return Variable_ResultReal(value, g_CurrentEventType); }
VARIABLE_ACCESSOR(GV_EventNumber) { return Variable_ResultReal(value, g_CurrentEventNumber); }
VARIABLE_ACCESSOR(GV_EventObject) { return Variable_ResultReal(value, g_CurrentEventObject); }
VARIABLE_ACCESSOR(GV_EventAction) { return Variable_ResultReal(value, 0.0); }

// --- error state ---

VARIABLE_ACCESSOR(GV_ErrorOccurred) { return Variable_ResultReal(value, g_ErrorOccurred ? 1.0 : 0.0); }
VARIABLE_ACCESSOR(SV_ErrorOccurred) {
    g_ErrorOccurred = Variable_RuleHalfOrMore(value);
    return true;
}
// A string sharing the last error text; empty when there is none.
VARIABLE_ACCESSOR(GV_ErrorLast) {
    ScriptValue_SetStringRecord(value, g_pErrorLast);
    return true;
}
// The value's string becomes the last error text; a value of any other kind clears it.
VARIABLE_ACCESSOR(SV_ErrorLast) {
    ScriptString* taken = value->Kind() == VALUE_STRING ? value->str : nullptr;
    if (taken != nullptr) ++taken->refCount;  // before the release: it may be the held one
    ScriptString_Unref(g_pErrorLast);
    g_pErrorLast = taken;
    return true;
}

// --- arguments ---

VARIABLE_ACCESSOR(GV_ArgumentRelative) {
    return Variable_ResultReal(value, g_RunState.actionRelative != 0 ? 1.0 : 0.0);
}
VARIABLE_ACCESSOR(GV_ArgumentCount) {
    ScriptValue_SetUndefined(value);
    return Variable_ResultReal(value, g_CurrentArgumentCount);
}
// argument[i]: only the arguments the script was given; any other index is fatal.
VARIABLE_ACCESSOR(GV_Argument) {
    if (g_pCurrentArguments != nullptr && index >= 0 && index < g_CurrentArgumentCount)
        return ScriptValue_GetArrayElement(value, &g_pCurrentArguments[index], kArrayNoIndex);
    Error_Report("illegal access of argument, argument is not provided to script", true);
    ScriptValue_SetUndefined(value);
    return true;
}
// The index addresses argument 0 to 15 (any other: 0); the value replaces it whole.
VARIABLE_ACCESSOR(SV_Argument) {
    return SetArgumentN(Variable_ClampIndex(index, kArgumentSlots), kArrayNoIndex, value);
}

#define ARGUMENT_N(n)                                                               \
    VARIABLE_ACCESSOR(GV_Argument##n) { return GetArgumentN(n, index, value); }     \
    VARIABLE_ACCESSOR(SV_Argument##n) { return SetArgumentN(n, index, value); }
ARGUMENT_N(0)
ARGUMENT_N(1)
ARGUMENT_N(2)
ARGUMENT_N(3)
ARGUMENT_N(4)
ARGUMENT_N(5)
ARGUMENT_N(6)
ARGUMENT_N(7)
ARGUMENT_N(8)
ARGUMENT_N(9)
ARGUMENT_N(10)
ARGUMENT_N(11)
ARGUMENT_N(12)
ARGUMENT_N(13)
ARGUMENT_N(14)
ARGUMENT_N(15)
#undef ARGUMENT_N

// --- constants ---

VARIABLE_ACCESSOR(GV_PointerInvalid) { return ResultConstant(value, VALUE_PTR, -1); }
VARIABLE_ACCESSOR(GV_PointerNull) { return ResultConstant(value, VALUE_PTR, 0); }
VARIABLE_ACCESSOR(GV_Undefined) { return ResultConstant(value, VALUE_UNDEFINED, 0); }
VARIABLE_ACCESSOR(GV_Null) { return ResultConstant(value, VALUE_NULL, 0); }
