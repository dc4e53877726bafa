#include "Files/Support/Support_DsList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"
#include "Platform/Random.h"

namespace {

// Highest index a store may extend the list to (keeps count + 16 in range).
constexpr int32_t kListMaxIndex = INT32_MAX - 2 * kDsTableGrowth;

}  // namespace

namespace {

// Whether any of the n values is marked or holds a reference: a branch-free
// pass, so a list of plain numbers is dropped at the cost of one read of it.
bool DsValues_AnyToRelease(const ScriptValue* values, int32_t n) {
    uint32_t any = 0;
    for (int32_t i = 0; i < n; ++i) {
        any |= (values[i].kind & kDsNestMarks) | static_cast<uint32_t>(DsValue_HoldsReference(&values[i]));
    }
    return any != 0;
}

}  // namespace

CDS_List::~CDS_List() {
    if (!DsValues_AnyToRelease(m_values, m_count)) {
        MemoryManager_Free(m_values);
        return;
    }
    // Clear without writing slots that are about to be freed.
    DsNest_BeginClear(this);
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue* v = &m_values[i];
        if ((v->kind & kDsNestMarks) != 0) DsNest_DestroyMarked(v);
        v->kind &= 0x0000FFFFu;
        if (DsValue_HoldsReference(v)) ScriptValue_Free(v);
    }
    DsNest_EndClear(this);
    MemoryManager_Free(m_values);
}

void CDS_List::Reserve(int32_t slots) {
    if (slots <= m_slots) return;
    constexpr int64_t kMostSlots = INT32_MAX / sizeof(ScriptValue);  // the block size stays a 32-bit size
    slots = static_cast<int32_t>(std::max<int64_t>(slots, std::min<int64_t>(2 * static_cast<int64_t>(m_slots), kMostSlots)));
    DsValues_Grow(&m_values, slots);
    m_slots = slots;
}

void CDS_List::GrowTo(int32_t capacity) {
    Reserve(capacity);
    m_capacity = capacity;
}

void CDS_List::AddSlow(const ScriptValue* value) {
    DsStableValue held(value, m_values, m_capacity);
    if (m_count >= m_capacity) {
        if (m_count > kListMaxIndex) return;
        GrowTo(m_count + std::max(kDsTableGrowth, m_capacity / 8));
    }
    DsValue_Store(&m_values[m_count], held.Get());
    ++m_count;
}

void CDS_List::Insert(int32_t index, const ScriptValue* value) {
    if (index < 0 || index > m_count || m_count > kListMaxIndex) return;
    DsStableValue held(value, m_values, m_capacity);
    if (m_count >= m_capacity) GrowTo(m_count + kDsTableGrowth);
    std::memmove(static_cast<void*>(&m_values[index + 1]), &m_values[index],
                 sizeof(ScriptValue) * static_cast<size_t>(m_count - index));
    m_values[index] = ScriptValue_Real(0.0);  // the moved element's old bytes: not released
    DsValue_Store(&m_values[index], held.Get());
    ++m_count;
}

ScriptValue* CDS_List::Set(int32_t index, const ScriptValue* value, ScriptValue* previous) {
    if (index < 0 || index > kListMaxIndex) return previous;
    DsStableValue held(value, m_values, m_capacity);
    if (index >= m_count) m_count = index + 1;
    if (m_count >= m_capacity) GrowTo(m_count + kDsTableGrowth);
    if (previous != nullptr) DsValue_Store(previous, &m_values[index]);
    DsValue_Store(&m_values[index], held.Get());
    return previous;
}

void CDS_List::Replace(int32_t index, const ScriptValue* value) {
    if (index < 0 || index >= m_count) return;
    DsValue_Store(&m_values[index], value);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_count) return;
    DsValue_Release(&m_values[index]);
    std::memmove(static_cast<void*>(&m_values[index]), &m_values[index + 1],
                 sizeof(ScriptValue) * static_cast<size_t>(m_count - index - 1));
    m_values[m_count - 1] = ScriptValue_Real(0.0);
    --m_count;
}

int32_t CDS_List::FindIndex(const ScriptValue* value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (ScriptValue_Compare(&m_values[i], value, g_DsPrecision) == 0) return i;
    return -1;
}

namespace {

// Sort classes in ascending order.
enum SortClass { kSortNumber = 0, kSortNaN = 1, kSortText = 2, kSortMissingText = 3, kSortOther = 4 };

SortClass ClassOf(const ScriptValue* v, long double* number) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            const float f = Number_ToSingle(v->real);
            if (std::isnan(f)) return kSortNaN;
            *number = f;
            return kSortNumber;
        }
        case VALUE_INT32: *number = v->v32; return kSortNumber;
        case VALUE_INT64: *number = static_cast<long double>(v->v64); return kSortNumber;
        case VALUE_STRING: return v->str != nullptr ? kSortText : kSortMissingText;
        default: return kSortOther;
    }
}

}  // namespace

bool DsList_SortLess(const ScriptValue* a, const ScriptValue* b) {
    long double na = 0, nb = 0;
    const SortClass ca = ClassOf(a, &na);
    const SortClass cb = ClassOf(b, &nb);
    if (ca != cb) return ca < cb;
    switch (ca) {
        case kSortNumber: return na < nb;
        case kSortText: {
            const char* ta = a->str->text != nullptr ? a->str->text : "";
            const char* tb = b->str->text != nullptr ? b->str->text : "";
            return std::strcmp(ta, tb) < 0;  // strcmp compares unsigned bytes
        }
        case kSortOther:
            if (a->Kind() != b->Kind()) return a->Kind() < b->Kind();
            if (a->Kind() == VALUE_PTR) return std::less<const void*>()(a->ptr, b->ptr);
            return false;
        default: return false;  // NaNs and missing texts are all equal
    }
}

int32_t DsList_SortCompare(const ScriptValue* a, const ScriptValue* b) {
    long double na = 0, nb = 0;
    const bool realA = (a->Kind() == VALUE_REAL || a->Kind() == VALUE_BOOL) && ClassOf(a, &na) == kSortNumber;
    const bool realB = (b->Kind() == VALUE_REAL || b->Kind() == VALUE_BOOL) && ClassOf(b, &nb) == kSortNumber;
    if (realA && realB) return ScriptValue_Compare(a, b, g_DsPrecision);
    if (DsList_SortLess(a, b)) return -1;
    return DsList_SortLess(b, a) ? 1 : 0;
}

void CDS_List::Sort(bool ascending) {
    if (m_count < 2) return;
    // Order indices, then move the 16-byte values into place unchanged.
    std::vector<int32_t> order = DsValues_StableOrder(
        m_count, [this](int32_t x, int32_t y) { return DsList_SortCompare(&m_values[x], &m_values[y]); });
    // Descending is the ascending result reversed: equal elements end reversed.
    if (!ascending) std::reverse(order.begin(), order.end());
    std::vector<ScriptValue> moved(static_cast<size_t>(m_count));
    for (int32_t i = 0; i < m_count; ++i) moved[static_cast<size_t>(i)] = m_values[order[static_cast<size_t>(i)]];
    std::memcpy(static_cast<void*>(m_values), moved.data(), sizeof(ScriptValue) * static_cast<size_t>(m_count));
}

void CDS_List::Shuffle() {
    const int64_t swaps = 8 * static_cast<int64_t>(m_count);
    for (int64_t i = 1; i <= swaps; ++i) {
        const uint32_t a = Random_Int(m_count);
        const uint32_t b = Random_Int(m_count);
        std::swap(m_values[a], m_values[b]);
    }
}

void CDS_List::Clear() {
    DsNest_BeginClear(this);
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue* v = &m_values[i];
        if ((v->kind & kDsNestMarks) != 0) DsNest_DestroyMarked(v);
        v->kind &= 0x0000FFFFu;
        DsValue_Release(v);
    }
    m_count = 0;
    DsNest_EndClear(this);
}

void CDS_List::Copy(const CDS_List* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Slots that fall past the new capacity are released, so nothing is left
    // holding references outside the capacity.
    DsValues_Release(m_values, source->m_capacity, m_capacity);
    if (source->m_capacity > 0) Reserve(source->m_capacity);
    m_count = source->m_count;
    m_capacity = source->m_capacity;
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Store(&m_values[i], &source->m_values[i]);
}
