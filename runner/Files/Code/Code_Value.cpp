/*
 * Manages the lifetime of script values and the records they share. Strings and arrays are
 * reference counted: Assign adds a reference, ScriptValue_Free drops one, and the last drop frees
 * the record. The setters release the old content through ScriptValue_Free and then write the new
 * kind and payload, so they need a value that is already initialised. The text helpers at the end
 * return memory-manager blocks that the caller owns, apart from Common_MessageWithNumber, which
 * returns a static buffer.
 */
#include "Files/Code/Code_Value.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/VM_DebugReferences.h"
#include "Platform/MemoryManager.h"

// --- string records ---

void ScriptString::Init(const char* source) {
    text = ScriptString_CopyText(source, &length);
    refCount = 1;
}

// The record deletes itself with the last reference, so it must have come from new, and a caller
// must not touch it after giving up its own reference.
void ScriptString::Release() {
    if (--refCount > 0) return;
    MemoryManager_Free(text);
    text = nullptr;
    length = 0;
    delete this;
}

ScriptString* ScriptString_New(const char* text) {
    auto* record = new ScriptString;
    record->Init(text);
    return record;
}

// Takes over the text without copying it. The block must come from the memory manager, because
// Release frees it there, and length must match the text since it is not measured here.
ScriptString* ScriptString_Adopt(char* text, int32_t length) {
    auto* record = new ScriptString;
    record->text = text;
    record->refCount = 1;
    record->length = length;
    return record;
}

char* ScriptString_CopyText(const char* text, int32_t* outLength) {
    // A null source stays null with length 0, which keeps it distinct from an empty string, which
    // gets a block of its own.
    if (text == nullptr) {
        *outLength = 0;
        return nullptr;
    }
    size_t n = std::strlen(text);
    *outLength = static_cast<int32_t>(n);
    auto* copy = static_cast<char*>(MEM_ALLOC(n + 1));
    std::memcpy(copy, text, n);
    return copy;
}

// Returns null so that a caller can drop its reference and clear its pointer in one assignment,
// even when other holders keep the record alive.
ScriptString* ScriptString_Unref(ScriptString* record) {
    if (record != nullptr) record->Release();
    return nullptr;
}

void ScriptString_Delete(ScriptString* record) { ScriptString_Unref(record); }

// --- values ---

namespace {

// Drops one reference to an array record; the last one frees every element.
void ScriptArray_Unref(ScriptValue* holder) {
    ScriptArray* record = holder->arr;
    // An array whose owner lets go becomes unowned, and the next value that Assign gives it to
    // takes it over.
    if (record->owner == holder) record->owner = nullptr;
    // The count is tested before it is lowered: with 2 references it falls to 1 and the array
    // stays, with 1 the elements are freed.
    if (record->refCount-- > 1) return;
    for (int32_t r = 0; r < record->rowCount; ++r) {
        ScriptArrayRow& row = record->rows[r];
        // Clearing an element releases what it holds, so nested arrays are unwound recursively
        // before their row is freed.
        for (int32_t c = 0; c < row.length; ++c) ScriptValue_SetUndefined(&row.items[c]);
        MemoryManager_Free(row.items);
    }
    MemoryManager_Free(record->rows);
    // Must come before the free, while the address still belongs to this record.
    DebugReferences_Forget(record);
    MemoryManager_Free(record);
    holder->arr = nullptr;
}

}  // namespace

void ScriptValue::Assign(const ScriptValue& source) {
    // Without this, an owned pointer assigned to itself would lose its owned flag below.
    if (this == &source) return;
    // Alias-safe: source may live inside what this value releases (an element
    // of the array this holds, or the last holder of a shared record), so its
    // payload is read and its record retained before this value lets go.
    const ScriptValue copy = source;
    const ScriptValueKind copyKind = source.Kind();
    // If source is a string with count 1 inside the array this value holds, the count goes to 2
    // here and back to 1 when the array is freed, so the text survives.
    if (copyKind == VALUE_STRING && copy.str != nullptr) ++copy.str->refCount;
    if (copyKind == VALUE_ARRAY && copy.arr != nullptr) ++copy.arr->refCount;
    if (NeedsRelease()) ScriptValue_Free(this);
    // The whole kind word is copied, including bits above the low 24, while the switch goes by the
    // kind alone.
    kind = copy.kind;
    flags = copy.flags;
    switch (copyKind) {
        case VALUE_REAL:
        case VALUE_INT64:
        case VALUE_BOOL:
            v64 = copy.v64;
            break;
        case VALUE_STRING:
            str = copy.str;
            break;
        case VALUE_ARRAY:
            arr = copy.arr;
            // Only an unowned array gets a new owner; otherwise this value just shares the record.
            if (arr != nullptr && arr->owner == nullptr) arr->owner = this;
            break;
        case VALUE_PTR:
            ptr = copy.ptr;
            // One owner only: the copy borrows the object, so it is deleted once.
            flags &= ~kValueFlagOwned;
            break;
        case VALUE_OBJECT:
        case VALUE_ITERATOR:
            ptr = copy.ptr;
            break;
        case VALUE_INT32:
            v32 = copy.v32;
            break;
        default:
            break;  // vec3, undefined, vec4, matrix, accessor, null, unset: no payload is copied
    }
}

// Releases the payload but leaves the kind as it was, so callers must write a new kind and payload
// straight afterwards.
void ScriptValue_Free(ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_STRING:
            value->str = ScriptString_Unref(value->str);
            break;
        case VALUE_ARRAY:
            if (value->arr != nullptr) ScriptArray_Unref(value);
            break;
        case VALUE_PTR:
            // Only the value carrying the owned flag deletes the object. Copies made by Assign
            // have the flag cleared and merely borrow it.
            if ((value->flags & kValueFlagOwned) != 0 && value->ptr != nullptr)
                delete static_cast<COwnedObject*>(value->ptr);
            break;
        default:
            break;
    }
}

// The release has to come first, because it finds what to free from the old kind and payload.
void ScriptValue_SetUndefined(ScriptValue* value) {
    ScriptValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

void ScriptValue_SetReal(ScriptValue* value, double d) {
    ScriptValue_Free(value);
    value->real = d;
    value->flags = 0;
    value->kind = VALUE_REAL;
}

bool ScriptValue_SetString(ScriptValue* value, const char* text) {
    // Alias-safe: the record is made before the release, since text may be
    // the text of the very string the value holds.
    ScriptString* record = ScriptString_New(text);
    ScriptValue_Free(value);
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->str = record;
    return true;
}

// Takes ownership of text, which must be a memory-manager block; null becomes an empty string.
void ScriptValue_AdoptText(ScriptValue* value, char* text) {
    ScriptString* record =
        text != nullptr ? ScriptString_Adopt(text, static_cast<int32_t>(std::strlen(text))) : ScriptString_New("");
    ScriptValue_Free(value);
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->str = record;
}

// For raw storage: nothing is released and the flags are not written, so a value that already
// holds a string or array would leak it here.
ScriptValue* ScriptValue_InitString(ScriptValue* value, const char* text) {
    value->kind = VALUE_STRING;
    value->str = ScriptString_New(text);
    return value;
}

// Shares the record instead of copying its text. The caller keeps its own reference, so a record
// with count 1 leaves here with 2.
void ScriptValue_SetStringRecord(ScriptValue* value, ScriptString* record) {
    if (record != nullptr) ++record->refCount;  // before the release: the value may hold this very record
    ScriptValue_Free(value);
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->str = record != nullptr ? record : ScriptString_New("");
}

// The text is borrowed from the record and is valid only while some value still holds that record.
// Other kinds give null, with no conversion.
const char* ScriptValue_GetText(const ScriptValue* value) {
    if (value->Kind() != VALUE_STRING || value->str == nullptr) return nullptr;
    return value->str->text;
}

// --- text helpers ---

char* VM_DuplicateText(const char* text) {
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MEM_ALLOC(n));
    std::memcpy(copy, text, n);
    return copy;
}

// A null side counts as absent: the result is a fresh copy of the other side, or null when both
// are null.
char* VM_ConcatText(const char* a, const char* b) {
    if (a == nullptr) return VM_DuplicateText(b);
    if (b == nullptr) return VM_DuplicateText(a);
    size_t na = std::strlen(a), nb = std::strlen(b);
    auto* text = static_cast<char*>(MEM_ALLOC(na + nb + 1));
    std::memcpy(text, a, na);
    std::memcpy(text + na, b, nb);
    return text;
}

// Reads at most maximum bytes, so the field needs no NUL: "abc" gives 3 with maximum 10 and 2 with
// maximum 2. A negative maximum reads nothing and is returned as it is.
int32_t Text_BoundedLength(const char* bytes, int32_t maximum) {
    const void* nul = std::memchr(bytes, 0, static_cast<size_t>(maximum > 0 ? maximum : 0));
    return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - bytes) : maximum;
}

char* Common_WideToNarrow(const char16_t* text) {
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    auto* narrow = static_cast<char*>(MEM_ALLOC(n + 1));
    // Keeps just the low byte of each unit, so 0x0141 becomes 0x41 ("A"). Characters above 0xFF
    // are not preserved.
    for (size_t i = 0; i < n; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    return narrow;
}

// Each call overwrites the same buffer, so the text must be used or copied before the next one.
// Results longer than 511 characters are cut off.
const char* Common_MessageWithNumber(const char* message, int64_t number) {
    static char s_buffer[512];
    std::snprintf(s_buffer, sizeof s_buffer, "%s%lld", message, static_cast<long long>(number));
    return s_buffer;
}
