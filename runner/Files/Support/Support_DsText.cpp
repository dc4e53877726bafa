/*
 * Saves the stack, queue, list, priority queue, grid and map containers as text and rebuilds them
 * from it. The binary kinds share one route: a Write method fills a CStream and FinishRecord turns
 * it into hex, while a Read method goes through OpenRecord, bounded counts and a PendingValues
 * buffer. Only when the whole record has been read does a reader clear the container and move the
 * values in, so this order must be kept for a failed read to change nothing. Maps bypass the
 * stream and the tagged values: they build their text directly and are parsed twice, first to
 * check and then to fill.
 */
#include "Files/Support/Support_DsText.h"

#include <cstring>
#include <string>

#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kTaggedValueMinBytes = 4;  // every tagged value is at least its kind word

// ---------------------------------------------------------------- checked reads

bool ReadInt(CStream* s, int32_t* out) {
    // The length is tested before the read, so a record cut short gives false here instead of a
    // number made from missing bytes.
    if (s->Remaining() < 4) return false;
    *out = s->ReadInteger();
    return true;
}

// A count of items of at least itemBytes bytes each that the stream can still hold.
bool ReadCount(CStream* s, int32_t itemBytes, int32_t* out) {
    // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
    // With 40 bytes left and 4 bytes per item, 10 is accepted and 11 refused. Callers allocate by
    // this count, so a short text cannot ask for a huge block.
    return ReadInt(s, out) && *out >= 0 && *out <= s->Remaining() / itemBytes;
}

bool ReadText(CStream* s, ScriptValue* value) {
    int32_t length;
    if (!ReadInt(s, &length) || length < 0 || length > s->Remaining()) return false;
    // The extra byte is the terminator. It is never written here and relies on the memory manager
    // handing out zeroed blocks; DecodeMapField and CDS_Map::Write build their texts the same way.
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    s->Read(text, length);
    ScriptValue_SetString(value, text);
    MemoryManager_Free(text);
    return true;
}

// Kinds that may stand with a zero payload.
bool ZeroPayloadKind(uint32_t kind) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            return true;
        default:
            return false;
    }
}

// Declared ahead because ReadArray and ReadValueAt call each other for nested arrays.
bool ReadValueAt(ScriptValue* value, CStream* s, bool legacy, int32_t depth);

bool ReadArray(ScriptValue* value, CStream* s, int32_t depth) {
    int32_t rows;
    // The writer still emits an array at exactly kArrayMaxSavedDepth, but with zero rows, so that
    // depth has to be accepted and only deeper ones refused. The limit also bounds the recursion
    // on a text that nests without end. Every row costs at least its 4-byte length, hence the item
    // size of 4.
    if (depth > kArrayMaxSavedDepth || !ReadCount(s, 4, &rows)) return false;
    value->v64 = 0;
    value->flags = 0;
    // The value becomes an array before any row is read, so when a later read fails the caller's
    // ScriptValue_SetUndefined finds the partly filled array and releases it.
    value->kind = VALUE_ARRAY;
    value->arr = ScriptArray_Create(value);
    if (rows == 0) return true;
    ScriptArray* array = value->arr;
    array->rows = static_cast<ScriptArrayRow*>(MEM_ALLOC(sizeof(ScriptArrayRow) * static_cast<size_t>(rows)));
    for (int32_t r = 0; r < rows; ++r) {
        int32_t length;
        if (!ReadCount(s, kTaggedValueMinBytes, &length)) return false;
        ScriptArrayRow& row = array->rows[r];
        array->rowCount = r + 1;  // the record stays whole for the release on failure
        if (length == 0) continue;
        row.items = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(length)));
        // The length is set before the items are read. Items not reached yet are zeroed, which is
        // the real 0, so a release after a failure half way through the row meets only valid
        // values.
        row.length = length;
        for (int32_t c = 0; c < length; ++c)
            if (!ReadValueAt(&row.items[c], s, false, depth + 1)) return false;
    }
    return true;
}

bool ReadValueAt(ScriptValue* value, CStream* s, bool legacy, int32_t depth) {
    // This releases the old content, so the caller must pass an initialised value; zeroed memory
    // counts, being the real 0.
    ScriptValue_SetUndefined(value);
    int32_t word;
    if (!ReadInt(s, &word)) return false;
    bool ok = true;
    if (legacy) {
        // In the legacy form the kind word and the double are read only to step over them. The
        // 8-byte test covers the double, and ReadText checks its own length.
        ok = s->Remaining() >= 8;
        if (ok) {
            s->ReadReal();
            ok = ReadText(s, value);
        }
    } else {
        const auto kind = static_cast<uint32_t>(word);
        // The whole word is compared, marks included, just as the writer switches on the whole
        // word. A real with a nest mark was written without its double, so it must not match here;
        // it drops to the last branch, which consumes no further bytes.
        if (kind == VALUE_REAL) {
            ok = s->Remaining() >= 8;
            if (ok) ScriptValue_SetReal(value, s->ReadReal());
        } else if (kind == VALUE_STRING) {
            ok = ReadText(s, value);
        } else if (kind == VALUE_ARRAY) {
            ok = ReadArray(value, s, depth);
        } else {
            const uint32_t bare = kind & kKindMask;  // marks (and stray top bits) dropped
            // A string kind with extra bits was written without a length or bytes, so it reads
            // back as an empty text.
            if (bare == VALUE_STRING) {
                ScriptValue_SetString(value, "");
            } else if (ZeroPayloadKind(bare)) {
                value->v64 = 0;
                value->flags = 0;
                value->kind = bare;
            }  // anything else stays undefined
        }
    }
    // Covers every failure above, including a nested one, so a caller never sees a half-read
    // value.
    if (!ok) ScriptValue_SetUndefined(value);
    return ok;
}

void WriteValueAt(CStream* s, const ScriptValue* value, int32_t depth) {
    // The kind word goes out unmasked, and what follows depends on that exact word. ReadValueAt
    // has to make the same choice for each kind, or all later values in the record would be read
    // from the wrong offset.
    s->WriteInteger(static_cast<int32_t>(value->kind));
    switch (value->kind) {
        case VALUE_REAL:
            s->WriteReal(value->real);
            break;
        case VALUE_STRING:
            s->WriteString(ScriptValue_GetText(value));
            break;
        case VALUE_ARRAY: {
            const ScriptArray* array = value->arr;
            // The array kind is already in the stream, so a row count must follow even when there
            // is nothing to save. The depth limit is also what ends the walk for an array that
            // contains itself.
            if (array == nullptr || depth >= kArrayMaxSavedDepth) {
                s->WriteInteger(0);
                break;
            }
            s->WriteInteger(array->rowCount);
            for (int32_t r = 0; r < array->rowCount; ++r) {
                const ScriptArrayRow& row = array->rows[r];
                s->WriteInteger(row.length);
                for (int32_t c = 0; c < row.length; ++c) WriteValueAt(s, &row.items[c], depth + 1);
            }
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- records

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes a record text (hex digit pairs only) and checks its tag.
bool OpenRecord(const char* text, int32_t tag, CStream* s) {
    // The text is checked to its end before any of it is decoded, so one bad digit or an odd
    // number of digits refuses the record. On success the tag has been consumed and the caller
    // continues with the first field after it.
    if (text == nullptr) return false;
    size_t length = 0;
    for (; text[length] != '\0'; ++length)
        if (HexValue(text[length]) < 0) return false;
    if (length == 0 || length % 2 != 0) return false;
    s->FromHexText(text);
    int32_t read;
    return ReadInt(s, &read) && read == tag;
}

// Values read ahead of the commit; released unless handed over.
class PendingValues {
public:
    // The slots start zeroed, so the destructor can release all of them even when ReadAll stopped
    // early.
    explicit PendingValues(int32_t count) : m_count(count) {
        if (count > 0) m_values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count)));
    }
    ~PendingValues() {
        DsValues_Release(m_values, 0, m_count);
        MemoryManager_Free(m_values);
    }
    PendingValues(const PendingValues&) = delete;
    PendingValues& operator=(const PendingValues&) = delete;

    bool ReadAll(CStream* s, bool legacy) {
        for (int32_t i = 0; i < m_count; ++i)
            if (!DS_ReadValue(&m_values[i], s, legacy)) return false;
        return true;
    }
    // Moves the values into slots that hold no references; they are ours no more.
    void MoveInto(ScriptValue* slots) {
        // The bytes are copied without touching reference counts, so ownership moves with them.
        // Whatever the target slots held is overwritten unreleased, which is why callers clear
        // them first. Only the block is freed afterwards, and the zero count leaves the destructor
        // nothing to release.
        if (m_count > 0) std::memcpy(static_cast<void*>(slots), m_values, sizeof(ScriptValue) * static_cast<size_t>(m_count));
        MemoryManager_Free(m_values);
        m_values = nullptr;
        m_count = 0;
    }

private:
    int32_t m_count;
    ScriptValue* m_values = nullptr;
};

char* FinishRecord(CStream* s) {
    char* text = nullptr;
    s->ToHexText(&text);
    return text;
}

// ---------------------------------------------------------------- map text

void AppendHexByte(std::string* out, uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    out->push_back(kDigits[b >> 4]);
    out->push_back(kDigits[b & 15]);
}

// Writes a text byte by byte, or a payload from the top byte down until only zeros remain. For
// 65537 the bits are 40F0001000000000 and the field is "40F00010": the zero byte in the middle is
// kept because a nonzero one follows. The real 0 gives an empty field.
void AppendMapField(std::string* out, const ScriptValue* v) {
    if (v->kind == VALUE_STRING) {
        const char* text = ScriptValue_GetText(v);
        for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) AppendHexByte(out, static_cast<uint8_t>(*p));
        return;
    }
    const auto bits = static_cast<uint64_t>(v->v64);
    for (int byte = 7; byte >= 0; --byte) {
        // The top byte is handled apart because its mask would need a shift by 64, which is
        // undefined for a 64-bit number.
        const uint64_t rest = byte == 7 ? bits : bits & ((uint64_t{1} << (8 * (byte + 1))) - 1);
        if (rest == 0) break;
        AppendHexByte(out, static_cast<uint8_t>(bits >> (8 * byte)));
    }
}

// A stretch of the text being parsed, not a copy: it has no terminator and is valid only as long
// as that text.
struct MapField {
    const char* start;
    size_t length;
};

// Scans one field up to ':' or ',' or the end; false unless it is hex digit
// pairs (at most 8 pairs for a number).
bool ScanMapField(const char** p, bool text, MapField* field) {
    // Leaves *p on the character that ended the field, and the caller decides whether that
    // separator is allowed there. An empty field passes, as it stands for an empty text or the
    // number 0.
    field->start = *p;
    while (**p != '\0' && **p != ':' && **p != ',') {
        if (HexValue(**p) < 0) return false;
        ++*p;
    }
    field->length = static_cast<size_t>(*p - field->start);
    return field->length % 2 == 0 && (text || field->length <= 16);
}

void DecodeMapField(const MapField& field, bool text, ScriptValue* out) {
    const size_t n = field.length / 2;
    if (text) {
        auto* bytes = static_cast<char*>(MEM_ALLOC(n + 1));
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>(HexValue(field.start[2 * i]) << 4 | HexValue(field.start[2 * i + 1]));
        ScriptValue_SetString(out, bytes);
        MemoryManager_Free(bytes);
        return;
    }
    uint64_t bits = 0;
    // The first pair lands in the top byte and bytes left out stay zero, so "4004" becomes
    // 4004000000000000, the real 2.5. ScanMapField's limit of 8 pairs keeps the shift from going
    // below 0.
    for (size_t i = 0; i < n; ++i)
        bits |= static_cast<uint64_t>(HexValue(field.start[2 * i]) << 4 | HexValue(field.start[2 * i + 1])) << (56 - 8 * i);
    // Sets the kind to real and lets go of what the value held before; the raw bits then replace
    // the payload.
    ScriptValue_SetReal(out, 0.0);
    out->v64 = static_cast<int64_t>(bits);
}

// Walks a map text; with a map, appends its entries. False for a malformed text.
bool ParseMapText(const char* text, CDS_Map* map) {
    const char* p = text;
    // An empty map is written as an empty text, so this is a valid result and not an early end.
    if (*p == '\0') return true;
    ScriptValue key = ScriptValue_Undefined();
    ScriptValue value = ScriptValue_Undefined();
    bool ok = false;
    for (;;) {
        const char type = *p;
        // The range test comes first, so p[1] is looked at only when p is not on the terminator.
        // The codes of '0' to '3' have their low two bits equal to the digit, which lets the bit
        // tests below work on the character itself.
        if (type < '0' || type > '3' || p[1] != ':') break;
        p += 2;
        const bool keyText = (type & 1) != 0;
        const bool valueText = (type & 2) != 0;
        MapField keyField, valueField;
        if (!ScanMapField(&p, keyText, &keyField) || *p != ':') break;
        ++p;
        // A value may end at ',' or at the end of the text, but a third ':' makes the entry
        // malformed.
        if (!ScanMapField(&p, valueText, &valueField) || *p == ':') break;
        if (map != nullptr) {
            DecodeMapField(keyField, keyText, &key);
            DecodeMapField(valueField, valueText, &value);
            map->AppendEntry(&key, &value);
        }
        if (*p == '\0') {
            ok = true;
            break;
        }
        // Another entry has to follow. After a trailing comma the next round finds the terminator
        // where a type digit belongs and the parse fails.
        ++p;  // the ','
    }
    ScriptValue_Free(&key);
    ScriptValue_Free(&value);
    return ok;
}

}  // namespace

void DS_WriteValue(CStream* stream, const ScriptValue* value) { WriteValueAt(stream, value, 0); }

bool DS_ReadValue(ScriptValue* value, CStream* stream, bool legacy) { return ReadValueAt(value, stream, legacy, 0); }

// ---------------------------------------------------------------- stack

void CDS_Stack::Write(char** outText) const {
    CStream s(0);
    s.WriteInteger(kDsTagStack);
    s.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&s, &m_values[i]);
    *outText = FinishRecord(&s);
}

bool CDS_Stack::Read(const char* text, bool legacy) {
    CStream s(0);
    int32_t count;
    if (!OpenRecord(text, kDsTagStack, &s) || !ReadCount(&s, kTaggedValueMinBytes, &count)) return false;
    PendingValues values(count);
    if (!values.ReadAll(&s, legacy)) return false;
    // The values are all in hand by now, so the old content can go. It has to go before MoveInto,
    // which releases nothing.
    Clear();
    DsValues_Grow(&m_values, count);
    values.MoveInto(m_values);
    m_count = count;
    m_capacity = count;
    return true;
}

// ---------------------------------------------------------------- queue

void CDS_Queue::Write(char** outText) const {
    CStream s(0);
    s.WriteInteger(kDsTagQueue);
    s.WriteInteger(m_tail);
    s.WriteInteger(m_head);
    s.WriteInteger(m_capacity);
    // The whole block is written, not just the part in use, so the saved head and tail stay
    // correct as slot indices without being shifted.
    for (int32_t i = 0; i < m_capacity; ++i) DS_WriteValue(&s, &m_values[i]);
    *outText = FinishRecord(&s);
}

bool CDS_Queue::Read(const char* text, bool legacy) {
    CStream s(0);
    int32_t tail, head, capacity;
    if (!OpenRecord(text, kDsTagQueue, &s) || !ReadInt(&s, &tail) || !ReadInt(&s, &head) ||
        !ReadCount(&s, kTaggedValueMinBytes, &capacity))
        return false;
    // Requires 0 <= head <= tail <= capacity, since both are later used with a block of exactly
    // capacity slots. A record with capacity 8, head 2 and tail 5 passes; tail 9 is refused.
    if (head < 0 || head > tail || tail > capacity) return false;
    PendingValues values(capacity);
    if (!values.ReadAll(&s, legacy)) return false;
    Clear();  // every slot of the block is free of references afterwards
    DsValues_Grow(&m_values, capacity);
    values.MoveInto(m_values);
    m_tail = tail;
    m_head = head;
    m_capacity = capacity;
    return true;
}

// ---------------------------------------------------------------- list

void CDS_List::Write(char** outText) const {
    CStream s(0);
    s.WriteInteger(kDsTagList);
    s.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&s, &m_values[i]);
    *outText = FinishRecord(&s);
}

bool CDS_List::Read(const char* text, bool legacy) {
    CStream s(0);
    int32_t count;
    if (!OpenRecord(text, kDsTagList, &s) || !ReadCount(&s, kTaggedValueMinBytes, &count)) return false;
    PendingValues values(count);
    if (!values.ReadAll(&s, legacy)) return false;
    Clear();
    // Has to run while m_capacity still describes the old block, because it is overwritten below.
    DsValues_Release(m_values, 0, m_capacity);  // stale slots too: the values move in as they are
    Reserve(count);
    values.MoveInto(m_values);
    m_count = count;
    m_capacity = count;
    return true;
}

// ---------------------------------------------------------------- priority queue

void CDS_Priority::Write(char** outText) const {
    CStream s(0);
    s.WriteInteger(kDsTagPriority);
    s.WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&s, &m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&s, &m_values[i]);
    *outText = FinishRecord(&s);
}

bool CDS_Priority::Read(const char* text, bool legacy) {
    CStream s(0);
    int32_t count;
    // Each entry needs a priority and a value, so at least 8 bytes: with 80 bytes left the count
    // can be at most 10.
    if (!OpenRecord(text, kDsTagPriority, &s) || !ReadCount(&s, 2 * kTaggedValueMinBytes, &count)) return false;
    PendingValues priorities(count);
    PendingValues values(count);
    // The order of the two reads matches Write, all priorities before the first value. If the
    // second fails, both buffers release what they had read.
    if (!priorities.ReadAll(&s, legacy) || !values.ReadAll(&s, legacy)) return false;
    Clear();
    DsValues_Grow(&m_priorities, count);
    DsValues_Grow(&m_values, count);
    priorities.MoveInto(m_priorities);
    values.MoveInto(m_values);
    m_count = count;
    m_valueCapacity = count;
    m_priorityCapacity = count;
    return true;
}

// ---------------------------------------------------------------- grid

void CDS_Grid::Write(char** outText) const {
    CStream s(0);
    s.WriteInteger(kDsTagGrid);
    s.WriteInteger(m_width);
    s.WriteInteger(m_height);
    if (m_cells != nullptr)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y) DS_WriteValue(&s, GetCell(x, y));
    *outText = FinishRecord(&s);
}

bool CDS_Grid::Read(const char* text, bool legacy) {
    CStream s(0);
    int32_t width, height;
    if (!OpenRecord(text, kDsTagGrid, &s) || !ReadInt(&s, &width) || !ReadInt(&s, &height)) return false;
    if (width < 0 || height < 0) return false;
    // The product is taken in 64 bits; 65536 by 65536 would wrap to 0 in 32 bits and pass the size
    // test. That test in turn keeps the count small enough for the cast to int32_t below.
    const int64_t cells = static_cast<int64_t>(width) * height;
    if (cells > s.Remaining() / kTaggedValueMinBytes) return false;
    // The record holds the cells column by column; the grid keeps them row by row.
    ScriptValue* pending = nullptr;
    {
        PendingValues ordered(static_cast<int32_t>(cells));
        if (!ordered.ReadAll(&s, legacy)) return false;
        // From here on no step can return early, so the plain pointer needs no guard before it is
        // freed at the end.
        pending = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(cells > 0 ? cells : 1)));
        ordered.MoveInto(pending);
    }
    SetSize(width, height);
    // Turns columns into rows. In a grid 3 wide and 2 high, the cell x = 1, y = 0 is third in the
    // record, so pending[2] goes to m_cells[1]. The values are copied as they are and their
    // references pass to the grid, so afterwards only the block of pending is freed.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) m_cells[x + y * width] = pending[static_cast<int64_t>(x) * height + y];
    MemoryManager_Free(pending);
    return true;
}

// ---------------------------------------------------------------- map

void CDS_Map::Write(char** outText) const {
    std::string text;
    auto it = Begin();
    for (DsMapEntry* entry = Next(&it); entry != nullptr; entry = Next(&it)) {
        // Even the shortest entry, "0::", is not empty, so the text is empty only before the first
        // entry and the comma falls strictly between entries.
        if (!text.empty()) text.push_back(',');
        text.push_back(static_cast<char>('0' + (entry->key.kind == VALUE_STRING ? 1 : 0) +
                                          (entry->value.kind == VALUE_STRING ? 2 : 0)));
        text.push_back(':');
        AppendMapField(&text, &entry->key);
        text.push_back(':');
        AppendMapField(&text, &entry->value);
    }
    auto* out = static_cast<char*>(MEM_ALLOC(text.size() + 1));
    std::memcpy(out, text.data(), text.size());
    *outText = out;
}

bool CDS_Map::Read(const char* text) {
    // The first walk has no map and only checks the text, so RemoveAll runs only for a text known
    // to parse. The second walk repeats the same steps on the same text, which is why its result
    // is not looked at.
    if (text == nullptr || !ParseMapText(text, nullptr)) return false;
    RemoveAll();
    ParseMapText(text, this);
    return true;
}
