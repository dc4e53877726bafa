#pragma once
// The script value: the one value type of the script language.
//
// 16 bytes: an 8-byte payload, a flags word and a kind word. Compiled game
// code and the interpreter read and write the fields directly, so the layout
// is fixed. Strings and arrays are reference-counted records; an owning ptr
// value (flag bit 3) deletes its COwnedObject when released.

#include <cstdint>

enum ScriptValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_MATRIX = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,  // function reference: a getter or setter slot of an accessor pair
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,  // for-in property iterator
    VALUE_UNSET = 0x00FFFFFF,
};

constexpr uint32_t kKindMask = 0x00FFFFFF;        // the low 24 bits of the kind word
constexpr uint32_t kDsNestMap = 0x80000000u;      // a data structure marks a nested map
constexpr uint32_t kDsNestList = 0x40000000u;     // ... or a nested list
constexpr uint32_t kValueFlagOwned = 8;           // ptr value owns its COwnedObject
constexpr uint32_t kValueFlagAttributes = 7;      // property attributes
constexpr int32_t kArrayNoIndex = INT32_MIN;      // "the whole value" in every array access
constexpr int32_t kArrayRowStride = 32000;        // flat index = row * 32000 + column

// Base of every object an owning ptr value may hold.
class COwnedObject {
public:
    virtual ~COwnedObject() = default;
};

struct ScriptString;
struct ScriptArray;
struct VxObjectBase;
class CInstance;

struct ScriptValue {
    union {
        double real;       // real, bool
        int64_t v64;       // int64
        int32_t v32;       // int32
        void* ptr;         // ptr, accessor, iterator
        ScriptString* str; // string
        ScriptArray* arr;  // array
        VxObjectBase* obj; // object
    };
    uint32_t flags;
    uint32_t kind;

    // Copy-assignment with the reference rules of the value model. Alias-safe:
    // source may be this value or live inside what it holds (`a.Assign(a[0])`).
    void Assign(const ScriptValue& source);
    // The smallest accessors are inlined in unoptimised code too: a program
    // whose own sources are built without optimisation (the tests) would
    // otherwise lend its out-of-line copies to the optimised libraries.
    [[gnu::always_inline]] ScriptValueKind Kind() const { return static_cast<ScriptValueKind>(kind & kKindMask); }
    // True for the kinds that may own something (real, string, array, ptr).
    [[gnu::always_inline]] bool NeedsRelease() const { return (kind & 0xFFFFFC) == 0; }
    // Element address for reading from compiled code (reports errors).
    ScriptValue* ArrayElementRef(int32_t index);
};
static_assert(sizeof(ScriptValue) == 16, "compiled code relies on the 16-byte layout");

// The reference-counted string record. Immutable: a new text is a new record.
struct ScriptString {
    char* text;       // NUL-terminated UTF-8 in a memory-manager block, or null
    int32_t refCount; // holders; 1 when made
    int32_t length;   // bytes without the NUL; 0 when text is null

    void Init(const char* source);
    void Release();
};

struct ScriptArrayRow {
    int32_t length;
    ScriptValue* items;  // memory-manager block of length values, or null
};

struct ScriptArray {
    int32_t refCount;
    ScriptArrayRow* rows;  // memory-manager block of rowCount rows, or null
    ScriptValue* owner;    // the value that may write in place, or null
    int32_t visitStamp;    // text-building stamp
    int32_t rowCount;
};

// --- value constructors (fresh values own nothing) ---
[[gnu::always_inline]] inline ScriptValue ScriptValue_Real(double d) { ScriptValue v; v.v64 = 0; v.real = d; v.flags = 0; v.kind = VALUE_REAL; return v; }
[[gnu::always_inline]] inline ScriptValue ScriptValue_Undefined() { ScriptValue v; v.v64 = 0; v.flags = 0; v.kind = VALUE_UNDEFINED; return v; }
inline ScriptValue ScriptValue_Int32(int32_t i) { ScriptValue v; v.v64 = 0; v.v32 = i; v.flags = 0; v.kind = VALUE_INT32; return v; }
inline ScriptValue ScriptValue_Int64(int64_t i) { ScriptValue v; v.v64 = i; v.flags = 0; v.kind = VALUE_INT64; return v; }
inline ScriptValue ScriptValue_Bool(bool b) { ScriptValue v; v.v64 = 0; v.real = b ? 1.0 : 0.0; v.flags = 0; v.kind = VALUE_BOOL; return v; }
inline ScriptValue ScriptValue_Ptr(void* p) { ScriptValue v; v.v64 = 0; v.ptr = p; v.flags = 0; v.kind = VALUE_PTR; return v; }

// Releases what the value owns; the kind and flags words stay (the caller sets the next kind).
void ScriptValue_Free(ScriptValue* value);
// Releases the value and makes it undefined (kind 5, flags 0, payload 0).
void ScriptValue_SetUndefined(ScriptValue* value);
// Releases the value and makes it a real.
void ScriptValue_SetReal(ScriptValue* value, double d);
// Alias-safe: text may be the value's own text.
bool ScriptValue_SetString(ScriptValue* value, const char* text);
// The value becomes a string holding `text`, a memory-manager block it takes
// over (see ScriptString_Adopt); null gives the empty text.
void ScriptValue_AdoptText(ScriptValue* value, char* text);
ScriptValue* ScriptValue_InitString(ScriptValue* value, const char* text);
// Alias-safe: record may be the one the value holds.
void ScriptValue_SetStringRecord(ScriptValue* value, ScriptString* record);
const char* ScriptValue_GetText(const ScriptValue* value);

// --- string records ---
ScriptString* ScriptString_New(const char* text);
// A record that takes over `text`, holding `length` bytes and a NUL (no
// copy): a memory-manager block, or one from the heap (MemoryManager_Free
// frees either).
ScriptString* ScriptString_Adopt(char* text, int32_t length);
char* ScriptString_CopyText(const char* text, int32_t* outLength);
ScriptString* ScriptString_Unref(ScriptString* record);
void ScriptString_Delete(ScriptString* record);

// --- text helpers (results are memory-manager blocks the caller releases) ---
char* VM_DuplicateText(const char* text);
char* VM_ConcatText(const char* a, const char* b);
int32_t Text_BoundedLength(const char* bytes, int32_t maximum);
char* Common_WideToNarrow(const char16_t* text);
const char* Common_MessageWithNumber(const char* message, int64_t number);
