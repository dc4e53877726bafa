#pragma once
// Slot helpers shared by the data-structure containers.
//
// A store releases what the slot held and copies the value with references;
// a release leaves the slot undefined. Arrays grow through the memory manager,
// whose new slots are zero (the real 0) and whose blocks never shrink.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

// Kinds whose whole payload is the 8 bytes in the value: a copy is the 16 bytes.
inline bool DsValue_IsPlain(const ScriptValue* v) {
    const ScriptValueKind k = v->Kind();
    return k == VALUE_REAL || k == VALUE_INT64 || k == VALUE_BOOL;
}

// Kinds a release has to let go of (the ones ScriptValue_Free acts on).
inline bool DsValue_HoldsReference(const ScriptValue* v) {
    const ScriptValueKind k = v->Kind();
    return k == VALUE_STRING || k == VALUE_ARRAY || k == VALUE_PTR;
}

// The common case (a number over a slot holding nothing to release) is the
// 16-byte copy that Assign would make; everything else goes through Assign.
inline void DsValue_Store(ScriptValue* slot, const ScriptValue* value) {
    if (DsValue_IsPlain(value) && !DsValue_HoldsReference(slot)) {
        *slot = *value;
        return;
    }
    slot->Assign(*value);
}

inline void DsValue_Release(ScriptValue* slot) {
    if (DsValue_HoldsReference(slot)) {
        ScriptValue_SetUndefined(slot);
        return;
    }
    slot->v64 = 0;
    slot->flags = 0;
    slot->kind = VALUE_UNDEFINED;
}

// Grows a value array to at least `slots` slots.
inline void DsValues_Grow(ScriptValue** values, int32_t slots) {
    if (slots <= 0) return;
    MemoryManager_ReallocHolder(values, sizeof(ScriptValue) * static_cast<size_t>(slots), __FILE__, __LINE__);
}

// Releases slots [from, to) of a value array.
inline void DsValues_Release(ScriptValue* values, int32_t from, int32_t to) {
    if (values == nullptr) return;
    for (int32_t i = from; i < to; ++i) DsValue_Release(&values[i]);
}

// A value about to be stored into an array that may move or shift first. When
// the value lives inside that array it is copied aside, so the store never
// reads a moved or overwritten slot.
class DsStableValue {
public:
    DsStableValue(const ScriptValue* value, const ScriptValue* base, int32_t slots) : m_value(value) {
        std::less<const ScriptValue*> before;
        if (base != nullptr && !before(value, base) && before(value, base + slots)) {
            m_copy = ScriptValue_Undefined();
            m_copy.Assign(*value);
            m_value = &m_copy;
            m_owned = true;
        }
    }
    ~DsStableValue() {
        if (m_owned) ScriptValue_Free(&m_copy);
    }
    DsStableValue(const DsStableValue&) = delete;
    DsStableValue& operator=(const DsStableValue&) = delete;

    const ScriptValue* Get() const { return m_value; }

private:
    const ScriptValue* m_value;
    ScriptValue m_copy{};
    bool m_owned = false;
};

// Sorts keys by a bottom-up merge that moves a right-hand key ahead of a
// left-hand one only when greater(left, right). The comparisons of the data
// structures take a tolerance, so they are not strict weak orders; this sort
// needs none and still takes n log n comparisons, keeping keys that are not
// greater than one another in their order. Any two callers that agree on
// `greater` get the same order.
template <typename Key, typename Greater>
void DsValues_StableMerge(std::vector<Key>* keys, Greater greater) {
    const size_t n = keys->size();
    std::vector<Key> merged(n);
    for (size_t width = 1; width < n; width *= 2) {
        const Key* in = keys->data();
        Key* out = merged.data();
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t middle = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            size_t a = left, b = middle, o = left;
            while (a < middle && b < right) out[o++] = greater(in[a], in[b]) ? in[b++] : in[a++];
            while (a < middle) out[o++] = in[a++];
            while (b < right) out[o++] = in[b++];
        }
        keys->swap(merged);
    }
}

// The stable order of count elements under a three-way comparison (cmp(i, j)
// > 0: element i goes after element j), by DsValues_StableMerge of the indices.
template <typename Compare>
std::vector<int32_t> DsValues_StableOrder(int32_t count, Compare cmp) {
    std::vector<int32_t> order(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    DsValues_StableMerge(&order, [&cmp](int32_t x, int32_t y) { return cmp(x, y) > 0; });
    return order;
}
