#include "Files/Code/Code_Constant.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Code_NumberReader.h"
#include "Linux/MessageBoxM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

// The table: two blocks kept in step, grown by one entry per addition
// (so each new slot comes out zero-filled: the real 0).
char** g_names = nullptr;
ScriptValue* g_values = nullptr;
int32_t g_count = 0;

ConstantAssetFind g_assetFind[CONSTANT_ASSET_KIND_COUNT] = {};
void (*g_platformRegistrar)() = nullptr;

// Caption of the invalid-name box: the default display name of a game.
constexpr const char* kMessageCaption = "Made with Playforge";

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    return *a == *b;
}

// Exact byte comparison, last entry first.
ScriptValue* FindExact(const char* name) {
    for (int32_t i = g_count - 1; i >= 0; --i)
        if (std::strcmp(g_names[i], name) == 0) return &g_values[i];
    return nullptr;
}

// Blanks and control characters: bytes 1 to 32.
bool IsBlank(char c) { return static_cast<unsigned char>(c) - 1u < 32u; }

// A copy without leading and trailing blanks and control characters (bytes
// 1 to 32). Bytes of 0x80 and above stay: cutting them would turn a name
// with a non-ASCII letter at either end into a different, valid name.
char* TrimNameCopy(const char* text) {
    size_t begin = 0;
    size_t end = std::strlen(text);
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    char* copy = static_cast<char*>(MEM_ALLOC(end - begin + 1));
    std::memcpy(copy, text + begin, end - begin);
    copy[end - begin] = '\0';
    return copy;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [+-] then "$" or "0x" and 1 to 16 hex digits.
bool ParseHex(const char* p, const char* end, bool negative, double* out) {
    if (end - p > 16) return false;
    uint64_t v = 0;
    bool overflowed = false;
    if (Number_ReadDigits(p, end, 16, &v, &overflowed) != end) return false;
    *out = negative ? -static_cast<double>(v) : static_cast<double>(v);
    return true;
}

// [+-] digits [. digits] [e [+-] digits] and nothing else; a number beyond
// the range of a double is no number.
bool ParseDecimal(const char* begin, const char* end, double* out) {
    return Number_ReadDecimal(begin, end, NumberOutOfRange::Refuse, out) == end;
}

// The value of a constant from its definition text: a number (decimal, or
// hex written "$FF" / "0xFF") becomes a real, a text in double or single
// quotes becomes a string; anything else (empty, an expression, another
// constant's name) is the real 0.
void ParseValueText(const char* text, ScriptValue* out) {
    ScriptValue_SetReal(out, 0.0);
    if (text == nullptr) return;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    if (begin == end) return;

    if (end - begin >= 2 && (*begin == '"' || *begin == '\'') && end[-1] == *begin) {
        size_t length = static_cast<size_t>(end - begin - 2);
        char* inner = static_cast<char*>(MEM_ALLOC(length + 1));
        std::memcpy(inner, begin + 1, length);
        ScriptValue_SetString(out, inner);
        MemoryManager_Free(inner);
        return;
    }

    double v = 0;
    const char* p = begin;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    bool parsed = false;
    if (p < end && *p == '$')
        parsed = ParseHex(p + 1, end, negative, &v);
    else if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        parsed = ParseHex(p + 2, end, negative, &v);
    else
        parsed = ParseDecimal(begin, end, &v);
    if (parsed) ScriptValue_SetReal(out, v);
}

void ShowInvalidName(const char* name) {
    char message[1024];
    std::snprintf(message, sizeof message, "Constant name %s  is not valid.", name);
    Platform_MessageBox(kMessageCaption, message);
}

}  // namespace

void Code_Constant_Add(const char* name, const ScriptValue& value) {
    size_t count = static_cast<size_t>(g_count) + 1;
    MemoryManager_ReallocHolder(&g_names, count * sizeof(char*), __FILE__, __LINE__);
    MemoryManager_ReallocHolder(&g_values, count * sizeof(ScriptValue), __FILE__, __LINE__);
    g_names[g_count] = VM_DuplicateText(name);
    g_values[g_count].Assign(value);
    g_count = static_cast<int32_t>(count);
}

void Code_Constant_AddReal(const char* name, double value) {
    Code_Constant_Add(name, ScriptValue_Real(value));
}

ScriptValue* Code_Constant_FindNoCase(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = g_count - 1; i >= 0; --i)
        if (EqualsNoCase(g_names[i], name)) return &g_values[i];
    return nullptr;
}

bool Code_Constant_Resolve(const char* name, ScriptValue* out) {
    ScriptValue_SetReal(out, -1.0);
    if (name == nullptr) return false;
    for (ConstantAssetFind find : g_assetFind) {
        if (find == nullptr) continue;
        int32_t index = find(name);
        if (index >= 0) {
            out->real = index;
            return true;
        }
    }
    if (ScriptValue* value = FindExact(name)) {
        out->Assign(*value);
        return true;
    }
    return false;
}

bool Code_Constant_IsValidName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(*name)) return false;
    for (const char* p = name + 1; *p != '\0'; ++p)
        if (!letter(*p) && !IsDigit(*p)) return false;
    return true;
}

bool Code_Constant_Define(const char* name, const char* valueText) {
    char* trimmed = TrimNameCopy(name != nullptr ? name : "");
    bool valid = Code_Constant_IsValidName(trimmed);
    if (valid) {
        ScriptValue value = ScriptValue_Real(0.0);
        ParseValueText(valueText, &value);
        Code_Constant_Add(trimmed, value);
        ScriptValue_Free(&value);
    } else {
        ShowInvalidName(trimmed);
    }
    MemoryManager_Free(trimmed);
    return valid;
}

bool Code_Constant_Prepare(int32_t count, const char* const* names, const char* const* valueTexts) {
    for (int32_t i = 0; i < count; ++i) {
        const char* name = names != nullptr ? names[i] : nullptr;
        const char* valueText = valueTexts != nullptr ? valueTexts[i] : nullptr;
        if (!Code_Constant_Define(name, valueText)) return false;
    }
    return true;
}

void Code_Constant_Free() {
    for (int32_t i = 0; i < g_count; ++i) {
        MemoryManager_Free(g_names[i]);
        ScriptValue_SetUndefined(&g_values[i]);
    }
    MemoryManager_Free(g_names);
    MemoryManager_Free(g_values);
    g_names = nullptr;
    g_values = nullptr;
    g_count = 0;
}

int32_t Code_Constant_Count() { return g_count; }

const char* Code_Constant_GetName(int32_t index) {
    return (index >= 0 && index < g_count) ? g_names[index] : nullptr;
}

ScriptValue* Code_Constant_GetValue(int32_t index) {
    return (index >= 0 && index < g_count) ? &g_values[index] : nullptr;
}

void Code_Constant_SetAssetFind(ConstantAssetKind kind, ConstantAssetFind find) {
    if (kind >= 0 && kind < CONSTANT_ASSET_KIND_COUNT) g_assetFind[kind] = find;
}

int32_t Code_Constant_FindAsset(ConstantAssetKind kind, const char* name) {
    if (kind < 0 || kind >= CONSTANT_ASSET_KIND_COUNT || g_assetFind[kind] == nullptr || name == nullptr) return -1;
    return g_assetFind[kind](name);
}

void Code_Constant_SetPlatformRegistrar(void (*registrar)()) { g_platformRegistrar = registrar; }

void Code_Constant_RegisterBuiltIns() {
    Code_Constant_AddBuiltInList(g_SecureMode);
    // Stub until the platform-services family exists: it installs
    // PlatformServices_RegisterConstants here (the os_, device_, browser_ ...
    // constants); until then no registrar is installed and none are added.
    if (g_platformRegistrar != nullptr) g_platformRegistrar();
}
