#include "Files/Code/Code_Array.h"

#include <cstddef>
#include <cstdint>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Error.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

ArrayErrorInfo g_ArrayError = {0, 0, 0, 0, 0};

namespace {

struct ArrayIndex {
    int32_t row;
    int32_t column;
};

// Truncating division: the column takes the sign of the index.
ArrayIndex SplitIndex(int32_t index) { return {index / kArrayRowStride, index % kArrayRowStride}; }

void RecordArrayError(int32_t row, int32_t column, int32_t rowCount, int32_t rowLength) {
    g_ArrayError = {1, row, column, rowCount, rowLength};
}

// A nested array remembers the address of the element that owns it; when the
// row's items move to a bigger block, the owner must move with them, or a
// stale address could later pass for a different holder.
void RepointOwners(const ScriptValue* oldItems, ScriptValue* items, int32_t count) {
    auto oldBase = reinterpret_cast<uintptr_t>(oldItems);
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue& item = items[i];
        if (item.Kind() != VALUE_ARRAY || item.arr == nullptr) continue;
        if (reinterpret_cast<uintptr_t>(item.arr->owner) == oldBase + static_cast<uintptr_t>(i) * sizeof(ScriptValue))
            item.arr->owner = &item;
    }
}

// Growth is exact; new rows are empty and new elements read as the real 0.
void GrowRows(ScriptArray* record, int32_t row) {
    if (row < record->rowCount) return;
    MemoryManager_ReallocHolder(&record->rows, static_cast<size_t>(row + 1) * sizeof(ScriptArrayRow), __FILE__,
                                __LINE__);
    record->rowCount = row + 1;
}

void GrowRow(ScriptArrayRow* row, int32_t column) {
    if (column < row->length) return;
    ScriptValue* oldItems = row->items;
    MemoryManager_ReallocHolder(&row->items, static_cast<size_t>(column + 1) * sizeof(ScriptValue), __FILE__,
                                __LINE__);
    if (oldItems != nullptr && row->items != oldItems) RepointOwners(oldItems, row->items, row->length);
    row->length = column + 1;
}

// Moves a value that owns references into a target that owns nothing.
void MoveInto(ScriptValue* target, ScriptValue* temp) {
    *target = *temp;
    if (target->Kind() == VALUE_ARRAY && target->arr != nullptr && target->arr->owner == temp)
        target->arr->owner = target;
    *temp = ScriptValue_Undefined();
}

// Copy on write: the owner, or the only holder, writes in place; any other
// holder first takes a private copy and lets go of the shared record.
ScriptArray* WritableRecord(ScriptValue* value) {
    ScriptArray* record = value->arr;
    if (record->owner == value || record->refCount == 1) return record;
    ScriptArray* copy = ScriptArray_Copy(record, value);
    --record->refCount;  // other holders remain, so the record stays alive
    value->arr = copy;
    return copy;
}

void MakeEmptyArray(ScriptValue* value) {
    ScriptValue_Free(value);
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    value->arr = ScriptArray_Create(value);
}

}  // namespace

ScriptArray* ScriptArray_Create(ScriptValue* owner) {
    auto* record = static_cast<ScriptArray*>(MEM_ALLOC(sizeof(ScriptArray)));
    record->refCount = 1;
    record->owner = owner;
    return record;
}

ScriptArray* ScriptArray_Copy(const ScriptArray* source, ScriptValue* owner) {
    if (source == nullptr) return nullptr;
    ScriptArray* copy = ScriptArray_Create(owner);
    copy->rowCount = source->rowCount;
    copy->rows = static_cast<ScriptArrayRow*>(
        MEM_ALLOC(static_cast<size_t>(source->rowCount) * sizeof(ScriptArrayRow)));
    for (int32_t r = 0; r < source->rowCount; ++r) {
        const ScriptArrayRow& from = source->rows[r];
        ScriptArrayRow& to = copy->rows[r];
        to.items = static_cast<ScriptValue*>(MEM_ALLOC(static_cast<size_t>(from.length) * sizeof(ScriptValue)));
        to.length = from.length;
        for (int32_t c = 0; c < from.length; ++c) to.items[c].Assign(from.items[c]);
    }
    return copy;
}

ScriptValue* ScriptValue::ArrayElementRef(int32_t index) {
    if (Kind() != VALUE_ARRAY || arr == nullptr) {
        VM_RuntimeError("trying to index variable that is not an array");
        return this;
    }
    if (arr->owner == nullptr) arr->owner = this;
    ArrayIndex at = SplitIndex(index);
    if (at.row < 0 || at.row >= arr->rowCount) {
        VM_RuntimeError("first index out of bounds request %d maximum size is %d", at.row, arr->rowCount);
        return nullptr;
    }
    ScriptArrayRow& row = arr->rows[at.row];
    if (at.column < 0 || at.column >= row.length) {
        // The limit of the second index is the row's length.
        VM_RuntimeError("second index out of bounds request %d,%d maximum size is %d", at.row, at.column, row.length);
        return nullptr;
    }
    return &row.items[at.column];
}

bool ScriptValue_GetArrayElement(ScriptValue* result, ScriptValue* source, int32_t index) {
    // The copy is taken before result is released: result may hold the very
    // array the element lives in.
    ScriptValue copy = ScriptValue_Undefined();
    bool found = true;
    if (source->Kind() != VALUE_ARRAY) {
        if (index != kArrayNoIndex) VM_RuntimeError("trying to index a variable which is not an array");
        if (result == source) return true;
        copy.Assign(*source);
    } else if (index == kArrayNoIndex) {
        if (source->arr != nullptr && source->arr->owner == nullptr) source->arr->owner = source;
        if (result == source) return true;
        copy.Assign(*source);
    } else {
        ScriptArray* record = source->arr;
        ArrayIndex at = SplitIndex(index);
        if (record != nullptr && record->owner == nullptr) record->owner = source;
        int32_t rowCount = record != nullptr ? record->rowCount : 0;
        const ScriptArrayRow* row = at.row >= 0 && at.row < rowCount ? &record->rows[at.row] : nullptr;
        if (row != nullptr && at.column >= 0 && at.column < row->length) {
            copy.Assign(row->items[at.column]);
        } else {
            RecordArrayError(at.row, at.column, rowCount, row != nullptr ? row->length : -1);
            copy = ScriptValue_Real(0.0);
            found = false;
        }
    }
    ScriptValue_Free(result);
    MoveInto(result, &copy);
    return found;
}

ScriptValue* ScriptValue_ArrayElementForWrite(ScriptValue* value, int32_t index) {
    if (value->Kind() != VALUE_ARRAY || value->arr == nullptr) MakeEmptyArray(value);
    else WritableRecord(value);
    ScriptArray* record = value->arr;
    ArrayIndex at = SplitIndex(index);
    if (at.row < 0) return nullptr;
    GrowRows(record, at.row);
    if (at.column < 0) return nullptr;
    ScriptArrayRow& row = record->rows[at.row];
    GrowRow(&row, at.column);
    return &row.items[at.column];
}

void ScriptArray_SetElement(ScriptValue* arrayValue, const ScriptValue* source, int32_t index) {
    // Copy first: growing may move the block that source lives in.
    ScriptValue copy = ScriptValue_Undefined();
    copy.Assign(*source);
    if (arrayValue->Kind() != VALUE_ARRAY || arrayValue->arr == nullptr) MakeEmptyArray(arrayValue);
    ScriptArray* record = arrayValue->arr;
    ArrayIndex at = SplitIndex(index);
    if (at.row >= 0) GrowRows(record, at.row);
    if (at.row < 0 || at.column < 0) {
        RecordArrayError(at.row, at.column, record->rowCount, at.row >= 0 ? record->rows[at.row].length : -1);
        ScriptValue_Free(&copy);
        return;
    }
    ScriptArrayRow& row = record->rows[at.row];
    GrowRow(&row, at.column);
    ScriptValue* element = &row.items[at.column];
    ScriptValue_Free(element);
    MoveInto(element, &copy);
}

void ScriptValue_AssignIndexed(ScriptValue* target, const ScriptValue* source, int32_t index) {
    auto* shared = const_cast<ScriptValue*>(source);  // only its record's owner field may change
    if (index == kArrayNoIndex) {
        if (target->Kind() == VALUE_ARRAY && source->Kind() == VALUE_ARRAY && source->arr != nullptr &&
            source->arr->owner == nullptr)
            source->arr->owner = shared;
        if (target == source) return;
        // Copy before the release: source may live inside what target holds.
        ScriptValue copy = ScriptValue_Undefined();
        copy.Assign(*source);
        ScriptValue_SetUndefined(target);
        MoveInto(target, &copy);
        return;
    }
    // s[i] = s on a non-array s: keep the value alive across its release.
    ScriptValue keep = ScriptValue_Undefined();
    if (source == target && target->Kind() != VALUE_ARRAY) {
        keep.Assign(*source);
        source = &keep;
    }
    if (target->Kind() != VALUE_ARRAY) {
        ScriptValue_Free(target);
        target->kind = VALUE_ARRAY;
        target->arr = nullptr;
    }
    if (target->arr == nullptr) target->arr = ScriptArray_Create(target);
    else WritableRecord(target);
    if (target->arr->owner == nullptr) target->arr->owner = target;
    ScriptArray_SetElement(target, source, index);
    ScriptValue_Free(&keep);
}

// --- the saved form ---
//
// The kind word as s32, then by kind: real f64; string its text (type 11);
// array the row count, then per row its length and its elements in this same
// form. int32 (s32), int64 (u64, its 8 payload bytes) and bool (f64) carry
// their payload too; every other kind word is saved alone.

namespace {

bool WriteNumber(IBuffer* buffer, int32_t type, double number) {
    ScriptValue v = ScriptValue_Real(number);
    return buffer->Write(type, &v) == 0;
}

struct SaveWalk {
    IBuffer* buffer;
    const ScriptArray* path[kArrayMaxSavedDepth];  // the arrays being written, outermost first
    bool cut;                                      // a cycle or too deep a nesting was saved empty
};

bool SerialiseAt(SaveWalk& walk, const ScriptValue* value, int32_t depth) {
    IBuffer* buffer = walk.buffer;
    bool ok = WriteNumber(buffer, eBuffer_S32, static_cast<double>(static_cast<int32_t>(value->kind)));
    switch (value->kind) {
        case VALUE_REAL:
            ok &= WriteNumber(buffer, eBuffer_F64, value->real);
            break;
        case VALUE_STRING:
            if (ScriptValue_GetText(value) != nullptr) {
                ok &= buffer->Write(eBuffer_String, value) == 0;
            } else {
                ScriptValue empty = ScriptValue_Undefined();
                ScriptValue_SetString(&empty, "");
                ok &= buffer->Write(eBuffer_String, &empty) == 0;
                ScriptValue_Free(&empty);
            }
            break;
        case VALUE_ARRAY: {
            const ScriptArray* record = value->arr;
            if (record != nullptr) {
                bool cycle = depth >= kArrayMaxSavedDepth;
                for (int32_t d = 0; !cycle && d < depth; ++d) cycle = walk.path[d] == record;
                if (cycle) {
                    // Saved as an empty array: a cycle would never end.
                    walk.cut = true;
                    record = nullptr;
                }
            }
            int32_t rowCount = record != nullptr ? record->rowCount : 0;
            ok &= WriteNumber(buffer, eBuffer_S32, rowCount);
            if (record != nullptr) walk.path[depth] = record;
            for (int32_t r = 0; r < rowCount; ++r) {
                const ScriptArrayRow& row = record->rows[r];
                ok &= WriteNumber(buffer, eBuffer_S32, row.length);
                for (int32_t c = 0; c < row.length; ++c) ok &= SerialiseAt(walk, &row.items[c], depth + 1);
            }
            break;
        }
        case VALUE_INT32:
            ok &= WriteNumber(buffer, eBuffer_S32, value->v32);
            break;
        case VALUE_INT64: {
            ScriptValue bits = ScriptValue_Real(0.0);
            bits.v64 = value->v64;  // the payload bytes as they are: no rounding through a double
            ok &= buffer->Write(eBuffer_U64, &bits) == 0;
            break;
        }
        case VALUE_BOOL:
            ok &= WriteNumber(buffer, eBuffer_F64, value->real);
            break;
        default:
            break;
    }
    return ok;
}

// Saved games come from outside: every count is checked against the bytes
// that are left, and the total of rows and elements made is held to what
// those bytes can describe (each row and each element takes at least 4), so a
// damaged file cannot make the reader allocate far beyond its own size.
struct LoadWalk {
    IBuffer* buffer;
    int64_t budget;  // rows and elements that the remaining input can still describe
};

constexpr int64_t kMaxStoredCount = INT32_MAX / static_cast<int64_t>(sizeof(ScriptValue));

bool ReadNumber(IBuffer* buffer, int32_t type, ScriptValue* number) {
    *number = ScriptValue_Undefined();
    if (buffer->Read(type, number) != 0 || number->Kind() != VALUE_REAL) {
        ScriptValue_SetUndefined(number);
        return false;
    }
    return true;
}

bool ReadInt32(IBuffer* buffer, int32_t* out) {
    ScriptValue number;
    if (!ReadNumber(buffer, eBuffer_S32, &number)) return false;
    if (!(number.real >= INT32_MIN && number.real <= INT32_MAX)) return false;
    *out = static_cast<int32_t>(number.real);
    return true;
}

// A row count or a row length: each entry it announces needs at least 4 more bytes.
bool ReadCount(LoadWalk& walk, int32_t* count) {
    int32_t n = 0;
    if (!ReadInt32(walk.buffer, &n)) return false;
    if (n < 0 || n > walk.buffer->ReadableBytes() / 4 || n > walk.budget || n > kMaxStoredCount) return false;
    walk.budget -= n;
    *count = n;
    return true;
}

bool ReadString(IBuffer* buffer, ScriptValue* out) {
    ScriptValue text = ScriptValue_Undefined();
    int32_t result = buffer->Read(eBuffer_String, &text);
    // Past the written data means the terminator was missing: the text was cut off.
    if (result != 0 || text.Kind() != VALUE_STRING || buffer->m_Position > buffer->m_UsedSize) {
        ScriptValue_SetUndefined(&text);
        return false;
    }
    out->str = text.str;  // the record moves over
    return true;
}

// Reads into out, which owns nothing. On failure out is undefined and owns nothing.
bool DeserialiseAt(LoadWalk& walk, ScriptValue* out, int32_t depth) {
    IBuffer* buffer = walk.buffer;
    int32_t kindWord = 0;
    if (!ReadInt32(buffer, &kindWord)) {
        *out = ScriptValue_Undefined();
        return false;
    }
    out->v64 = 0;
    out->flags = 0;
    out->kind = static_cast<uint32_t>(kindWord);
    ScriptValue number;
    bool ok = true;
    switch (out->kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            ok = ReadNumber(buffer, eBuffer_F64, &number);
            if (ok) out->real = number.real;
            break;
        case VALUE_STRING:
            ok = ReadString(buffer, out);
            break;
        case VALUE_ARRAY: {
            int32_t rowCount = 0;
            if (!ReadCount(walk, &rowCount) || (rowCount > 0 && depth >= kArrayMaxSavedDepth)) {
                ok = false;
                break;
            }
            // Rows are attached as they are read, so that a failure part-way
            // releases exactly what was built.
            ScriptArray* record = ScriptArray_Create(out);
            out->arr = record;
            record->rows = static_cast<ScriptArrayRow*>(MEM_ALLOC(static_cast<size_t>(rowCount) * sizeof(ScriptArrayRow)));
            record->rowCount = rowCount;
            for (int32_t r = 0; ok && r < rowCount; ++r) {
                int32_t length = 0;
                if (!ReadCount(walk, &length)) {
                    ok = false;
                    break;
                }
                ScriptArrayRow& row = record->rows[r];
                row.items = static_cast<ScriptValue*>(MEM_ALLOC(static_cast<size_t>(length) * sizeof(ScriptValue)));
                row.length = length;
                for (int32_t c = 0; ok && c < length; ++c) ok = DeserialiseAt(walk, &row.items[c], depth + 1);
            }
            break;
        }
        case VALUE_INT32: {
            int32_t v = 0;
            ok = ReadInt32(buffer, &v);
            if (ok) out->v32 = v;
            break;
        }
        case VALUE_INT64:
            ok = ReadNumber(buffer, eBuffer_U64, &number);
            if (ok) out->v64 = number.v64;
            break;
        default:
            // Saved without payload. A nested-structure mark or a function reference or
            // iterator with no payload would name structure 0 or a null function: such
            // values come back undefined instead.
            if ((out->kind & (kDsNestMap | kDsNestList)) != 0 || out->Kind() == VALUE_ACCESSOR ||
                out->Kind() == VALUE_ITERATOR)
                *out = ScriptValue_Undefined();
            break;
    }
    if (!ok) ScriptValue_SetUndefined(out);
    return ok;
}

}  // namespace

bool ScriptValue_Serialise(const ScriptValue* value, IBuffer* buffer) {
    SaveWalk walk;
    walk.buffer = buffer;
    walk.cut = false;
    bool ok = SerialiseAt(walk, value, 0);
    if (walk.cut)
        OutputConsole->Output("ScriptValue_Serialise: an array that contains itself or nests deeper than %d was saved empty\n",
                              kArrayMaxSavedDepth);
    return ok && !walk.cut;
}

bool ScriptValue_Deserialise(ScriptValue* value, IBuffer* buffer) {
    ScriptValue_SetUndefined(value);
    LoadWalk walk{buffer, buffer->ReadableBytes() / 4};
    if (DeserialiseAt(walk, value, 0)) return true;
    OutputConsole->Output("ScriptValue_Deserialise: damaged saved value near offset %d\n", buffer->m_Position);
    return false;
}

void ScriptValue_MoveInto(ScriptValue* target, ScriptValue* source) {
    *target = *source;
    if (target->Kind() == VALUE_ARRAY && target->arr != nullptr && target->arr->owner == source)
        target->arr->owner = target;
    *source = ScriptValue_Undefined();
}
