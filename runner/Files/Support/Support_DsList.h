#pragma once
// CDS_List: an indexed, growable list of script values.
//
// Elements are values[0 .. count - 1]. Stores copy with references; moves
// inside the list (insert, delete, sort, shuffle) move the 16 bytes as they
// are. An element that is a real with kDsNestMap or kDsNestList in its kind
// word names a nested map or list, which clearing or destroying the list
// destroys. Searches compare with ScriptValue_Compare at g_DsPrecision.

#include <cstdint>

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_DsValues.h"

class CDS_List {
public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Appends a copy; the capacity grows by max(16, capacity / 8) slots.
    void Add(const ScriptValue* value) {
        // A number into a free slot is a 16-byte copy: no growth can move the
        // array under it, and the slot holds nothing to release (see m_slots).
        if (m_count < m_capacity && DsValue_IsPlain(value)) {
            m_values[m_count++] = *value;
            return;
        }
        AddSlow(value);
    }
    // Inserts before index (index == count appends); nothing outside 0 .. count.
    void Insert(int32_t index, const ScriptValue* value);
    // Stores at index, extending the count past the end. The previous-value
    // holder (when given) first receives a copy of what was there. Returns it.
    ScriptValue* Set(int32_t index, const ScriptValue* value, ScriptValue* previous);
    // Stores at an existing index only.
    void Replace(int32_t index, const ScriptValue* value);
    // Removes index, closing the gap; the vacated last slot becomes the real 0.
    void Delete(int32_t index);
    // The slot at index, or null outside 0 .. count - 1. (The block is read
    // before the check, so a loop of gets keeps it in a register.)
    ScriptValue* GetItem(int32_t index) const {
        ScriptValue* values = m_values;
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(m_count) ? values + index : nullptr;
    }
    int32_t GetCount() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // The first index comparing equal (within g_DsPrecision), else -1.
    int32_t FindIndex(const ScriptValue* value) const;
    // Stable ascending order by DsList_SortCompare; descending gives the exact
    // reverse, so equal elements end in reverse order. Numbers before texts
    // before other kinds; reals within g_DsPrecision of each other are equal.
    void Sort(bool ascending);
    // 8 x count swaps of two positions drawn with Random_Int.
    void Shuffle();
    // Destroys the nested structures that elements mark, releases every
    // element; count 0, the array stays.
    void Clear();
    // Becomes a copy of the source (marks included); null clears.
    void Copy(const CDS_List* source);

    // Text form: see Support_DsText.h.
    void Write(char** outText) const;
    bool Read(const char* text, bool legacy);

    // Makes the block hold at least `slots` slots; the capacity is not changed.
    void Reserve(int32_t slots);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_values = nullptr;
    // Slots in the block, at least the capacity. The capacity follows the
    // list's own growth rule; the block under it doubles, so appends copy each
    // element a bounded number of times. Slots at or past the count never
    // hold references or marks: the block grows zeroed (the real 0), and
    // whatever lowers the count releases (clear, read) or zeroes (delete) the
    // slots it leaves. Appends copy over them; destruction looks no further.
    int32_t m_slots = 0;

private:
    void AddSlow(const ScriptValue* value);
    void GrowTo(int32_t capacity);
};

// The strict weak order behind CDS_List::Sort: true when a sorts before b.
// Numbers (real, bool, int32, int64) first, by value, reals and bools taken at
// single precision as ScriptValue_Compare takes them (NaN after every number);
// then texts byte by byte (a missing text record last); then every other kind
// by kind number, pointers by address.
bool DsList_SortLess(const ScriptValue* a, const ScriptValue* b);

// The comparison CDS_List::Sort orders by (-1, 0, +1): two reals or bools
// (NaN aside) compare with ScriptValue_Compare at g_DsPrecision, so reals
// closer than the precision keep their order; every other pair follows
// DsList_SortLess.
int32_t DsList_SortCompare(const ScriptValue* a, const ScriptValue* b);
