/*
 * Keeps script values in arrays that grow by kDsTableGrowth slots at a time, with counts and
 * indexes marking the live part. An added value passes through DsStableValue, then DsValues_Grow
 * when the array is full, then DsValue_Store. Stack and queue removals only move an index and
 * leave the value in its slot, so the Clear methods release by capacity, not by live count. The
 * Copy methods share CopySlots, which needs the old capacity, so they update their capacity fields
 * only after it.
 */
#include "Files/Support/Support_DsQueue.h"

#include <climits>

#include "Files/Code/Code_Operators.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Support/Support_DsValues.h"

namespace {

// The highest count from which a full array may still grow, so that adding kDsTableGrowth cannot
// overflow int32_t. Beyond it, a full container silently drops the new value.
constexpr int32_t kMaxSlots = INT32_MAX - 2 * kDsTableGrowth;

// Makes `values` a copy of `source` slot for slot up to the source's capacity.
// Own slots past that capacity are released first, so no reference is left
// outside the capacity that the container will keep.
void CopySlots(ScriptValue** values, int32_t ownCapacity, const ScriptValue* source, int32_t sourceCapacity) {
    // With 48 own slots and 32 in the source, this releases slots 32 to 47.
    DsValues_Release(*values, sourceCapacity, ownCapacity);
    DsValues_Grow(values, sourceCapacity);
    for (int32_t i = 0; i < sourceCapacity; ++i) DsValue_Store(&(*values)[i], &source[i]);
}

}  // namespace

// ---------------------------------------------------------------- stack

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const ScriptValue* value) {
    // The value may lie in m_values itself, such as a slot from Top, so it is held before
    // DsValues_Grow can move the array.
    DsStableValue held(value, m_values, m_capacity);
    if (m_count >= m_capacity) {
        if (m_count > kMaxSlots) return;
        m_capacity = m_count + kDsTableGrowth;
        DsValues_Grow(&m_values, m_capacity);
    }
    DsValue_Store(&m_values[m_count], held.Get());
    ++m_count;
}

ScriptValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_values[m_count];
}

ScriptValue* CDS_Stack::Top() const { return m_count == 0 ? nullptr : &m_values[m_count - 1]; }

void CDS_Stack::Clear() {
    // Popped values stay in their slots: release up to the capacity, not the count.
    DsValues_Release(m_values, 0, m_capacity);
    m_count = 0;
    m_capacity = 0;
    MemoryManager_Free(m_values);
    m_values = nullptr;
}

void CDS_Stack::Copy(const CDS_Stack* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    CopySlots(&m_values, m_capacity, source->m_values, source->m_capacity);
    m_count = source->m_count;
    m_capacity = source->m_capacity;
}

// ---------------------------------------------------------------- queue

CDS_Queue::~CDS_Queue() {
    // Unlike the stack's, this Clear leaves the block allocated, so the destructor has to free it.
    Clear();
    MemoryManager_Free(m_values);
}

void CDS_Queue::Enqueue(const ScriptValue* value) {
    DsStableValue held(value, m_values, m_capacity);
    // Tests m_tail, not Size(): slots before m_head are not reused until Dequeue moves the live
    // values down. With head 10, tail 32 and capacity 32 the array grows, though only 22 values
    // are live.
    if (m_tail >= m_capacity) {
        if (m_tail > kMaxSlots) return;
        m_capacity = m_tail + kDsTableGrowth;
        DsValues_Grow(&m_values, m_capacity);
    }
    DsValue_Store(&m_values[m_tail], held.Get());
    ++m_tail;
}

ScriptValue* CDS_Queue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int32_t taken = m_head++;
    // With tail 40 and head going from 20 to 21, live is 19 and slots 21 to 39 are copied to 0 to
    // 18, leaving the returned slot 20 untouched. In general the test makes live at most equal to
    // taken, so the copies stay below that slot.
    if (m_head > 16 && m_head > m_tail / 2) {
        const int32_t live = m_tail - m_head;
        for (int32_t i = 0; i < live; ++i) DsValue_Store(&m_values[i], &m_values[m_head + i]);
        m_tail = live;
        m_head = 0;
    }
    return &m_values[taken];
}

ScriptValue* CDS_Queue::Head() const { return m_head == m_tail ? nullptr : &m_values[m_head]; }

ScriptValue* CDS_Queue::Tail() const { return m_head == m_tail ? nullptr : &m_values[m_tail - 1]; }

void CDS_Queue::Clear() {
    m_tail = 0;
    m_head = 0;
    DsValues_Release(m_values, 0, m_capacity);
    m_capacity = 0;
}

void CDS_Queue::Copy(const CDS_Queue* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Consumed slots are copied at their own positions too, so the source's head and tail fit
    // unchanged.
    CopySlots(&m_values, m_capacity, source->m_values, source->m_capacity);
    m_tail = source->m_tail;
    m_head = source->m_head;
    m_capacity = source->m_capacity;
}

// ---------------------------------------------------------------- priority queue

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const ScriptValue* value, const ScriptValue* priority) {
    DsStableValue heldValue(value, m_values, m_valueCapacity);
    DsStableValue heldPriority(priority, m_priorities, m_priorityCapacity);
    // Both arrays grow to the same capacity, so testing the value capacity covers the priorities
    // too.
    if (m_count >= m_valueCapacity) {
        if (m_count > kMaxSlots) return;
        const int32_t capacity = m_count + kDsTableGrowth;
        DsValues_Grow(&m_values, capacity);
        DsValues_Grow(&m_priorities, capacity);
        m_valueCapacity = capacity;
        m_priorityCapacity = capacity;
    }
    DsValue_Store(&m_values[m_count], heldValue.Get());
    DsValue_Store(&m_priorities[m_count], heldPriority.Get());
    ++m_count;
}

// The chosen entry: sign < 0 the lowest priority, > 0 the highest; an entry
// only displaces the best so far when it compares strictly beyond it.
int32_t CDS_Priority::Choose(int32_t sign) const {
    // Gives 0 even with no entries, so callers check m_count first. Priorities 5, 2, 2 with sign
    // -1 move best from 0 to 1, and the equal entry 2 does not displace it.
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        const int32_t c = ScriptValue_Compare(&m_priorities[i], &m_priorities[best], g_DsPrecision);
        if (sign < 0 ? c < 0 : c > 0) best = i;
    }
    return best;
}

// Scans linearly in storage order. Deletions move the last entry into the gap, so among duplicate
// values the one found need not be the oldest.
int32_t CDS_Priority::FindValue(const ScriptValue* value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (ScriptValue_Compare(&m_values[i], value, g_DsPrecision) == 0) return i;
    return -1;
}

ScriptValue* CDS_Priority::FindMin() const { return m_count == 0 ? nullptr : &m_values[Choose(-1)]; }

ScriptValue* CDS_Priority::FindMax() const { return m_count == 0 ? nullptr : &m_values[Choose(1)]; }

ScriptValue* CDS_Priority::FindPriority(const ScriptValue* value) const {
    const int32_t i = FindValue(value);
    return i < 0 ? nullptr : &m_priorities[i];
}

void CDS_Priority::ChangePriority(const ScriptValue* value, const ScriptValue* priority) {
    const int32_t i = FindValue(value);
    if (i >= 0) DsValue_Store(&m_priorities[i], priority);
}

void CDS_Priority::DeleteValue(const ScriptValue* value) {
    const int32_t i = FindValue(value);
    if (i < 0) return;
    const int32_t last = m_count - 1;
    DsValue_Release(&m_values[i]);
    DsValue_Release(&m_priorities[i]);
    DsValue_Store(&m_values[i], &m_values[last]);  // the last slots keep their references
    DsValue_Store(&m_priorities[i], &m_priorities[last]);
    --m_count;
}

void CDS_Priority::DeleteChosen(int32_t sign, ScriptValue* result) {
    ScriptValue_SetReal(result, 0.0);
    if (m_count == 0) return;
    const int32_t i = Choose(sign);
    const int32_t last = m_count - 1;
    // The result takes its copy before the release below drops the entry's own references.
    DsValue_Store(result, &m_values[i]);
    DsValue_Release(&m_values[i]);
    DsValue_Release(&m_priorities[i]);
    // The last entry moves as it is; its old slots become plain reals so that
    // nothing is released twice.
    m_values[i] = m_values[last];
    m_priorities[i] = m_priorities[last];
    m_values[last].kind = VALUE_REAL;
    m_priorities[last].kind = VALUE_REAL;
    --m_count;
}

void CDS_Priority::DeleteMin(ScriptValue* result) { DeleteChosen(-1, result); }

void CDS_Priority::DeleteMax(ScriptValue* result) { DeleteChosen(1, result); }

void CDS_Priority::Clear() {
    m_count = 0;
    // DeleteValue leaves references in slots past m_count, so both arrays are released up to their
    // capacity.
    DsValues_Release(m_values, 0, m_valueCapacity);
    DsValues_Release(m_priorities, 0, m_priorityCapacity);
    MemoryManager_Free(m_values);
    MemoryManager_Free(m_priorities);
    m_values = nullptr;
    m_priorities = nullptr;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    m_count = source->m_count;
    CopySlots(&m_values, m_valueCapacity, source->m_values, source->m_valueCapacity);
    CopySlots(&m_priorities, m_priorityCapacity, source->m_priorities, source->m_priorityCapacity);
    m_valueCapacity = source->m_valueCapacity;
    m_priorityCapacity = source->m_priorityCapacity;
}
