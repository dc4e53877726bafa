/*
 * Holds a timeline's moments in two parallel arrays, one of times and one of actions, which share
 * a single count and capacity. Loading fills them in record order, and the script edits insert,
 * replace or remove one entry while keeping both arrays in step. The list owns the events it
 * refers to, so each path that drops an action passes it to Release first. Lookups are linear
 * scans that depend on ascending times.
 */
#include "Files/timeline/TimeLine_Class.h"

#include <cstring>

#include "Files/Code/Code_Services.h"
#include "Files/Object/Event_Class.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_View.h"
#include "Platform/MemoryManager.h"

CTimeLine::~CTimeLine() {
    Clear();
}

void CTimeLine::Release(TimeLineMoment moment) {
    // A script moment is an odd number, not an address, so it must never reach delete.
    if (moment != kTimeLineMomentEmpty && !TimeLineMoment_IsScript(moment)) delete TimeLineMoment_Event(moment);
}

void CTimeLine::Reserve(int32_t count) {
    if (count <= m_Capacity) return;
    // Doubles from 4, or from the present capacity: at capacity 4, a request for 9 goes through 8
    // to 16. m_Count is left alone.
    int32_t capacity = m_Capacity > 0 ? m_Capacity : 4;
    while (capacity < count) capacity *= 2;
    MemoryManager_ReallocHolder(&m_pEvents, sizeof(TimeLineMoment) * static_cast<size_t>(capacity), __FILE__,
                                __LINE__);
    MemoryManager_ReallocHolder(&m_pTimes, sizeof(int32_t) * static_cast<size_t>(capacity), __FILE__, __LINE__);
    m_Capacity = capacity;
}

// The position must lie in 0 to m_Count; m_Count itself appends. The caller picks it so that the
// times stay ascending.
void CTimeLine::InsertAt(int32_t position, int32_t time, TimeLineMoment moment) {
    Reserve(m_Count + 1);
    const auto later = static_cast<size_t>(m_Count - position);
    std::memmove(m_pEvents + position + 1, m_pEvents + position, later * sizeof(TimeLineMoment));
    std::memmove(m_pTimes + position + 1, m_pTimes + position, later * sizeof(int32_t));
    m_pEvents[position] = moment;
    m_pTimes[position] = time;
    ++m_Count;
}

void CTimeLine::Clear() {
    for (int32_t i = 0; i < m_Count; ++i) Release(m_pEvents[i]);
    MemoryManager_Free(m_pEvents);
    MemoryManager_Free(m_pTimes);
    m_pEvents = nullptr;
    m_pTimes = nullptr;
    // Capacity goes back to 0 along with the arrays, so a later Reserve allocates afresh.
    m_Count = m_Capacity = 0;
}

bool CTimeLine::LoadFromRecord(const ByteView& container, uint32_t offset) {
    Clear();
    uint32_t count = 0;
    // The sums are made in 64 bits so that a large offset or count cannot wrap round and pass the
    // bounds test. Once it passes, the reads in the loop stay inside the container.
    if (offset == 0 || !container.ReadU32(static_cast<uint64_t>(offset) + 4, &count) ||
        !container.Contains(static_cast<uint64_t>(offset) + 8, 8ull * count))
        return false;
    // Per moment: its slot in the two arrays (which grow by doubling, so at
    // most twice the moments) and its event with the event's code.
    const uint64_t perMoment = 2 * (sizeof(TimeLineMoment) + sizeof(int32_t)) + sizeof(CEvent) + sizeof(CCode);
    // Charged before anything is allocated, so a huge count is refused before it costs memory.
    if (!GameData_Charge(count, perMoment)) return false;
    Reserve(static_cast<int32_t>(count > 0 ? count : 1));
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = static_cast<uint64_t>(offset) + 8 + 8ull * i;
        int32_t time = 0;
        uint32_t body = 0;
        container.ReadI32(at, &time);
        container.ReadU32(at + 4, &body);
        auto* e = new CEvent;
        if (!e->LoadFromRecord(container, body)) {
            // This event is not in the list yet, so it is deleted here; the earlier ones are
            // already counted and are released by Clear.
            delete e;
            return false;
        }
        m_pTimes[m_Count] = time;
        m_pEvents[m_Count] = TimeLineMoment_FromEvent(e);
        ++m_Count;
    }
    return true;
}

bool CTimeLine::Prepare() {
    g_CurrentEventType = kEventTypeTimelineMoment;
    for (int32_t i = 0; i < m_Count; ++i) {
        g_CurrentEventNumber = m_pTimes[i];
        CEvent* e = TimeLineMoment_Event(m_pEvents[i]);
        // Script and empty moments give a null event and have nothing to prepare.
        if (e != nullptr && !e->Prepare()) return false;
    }
    return true;
}

int32_t CTimeLine::GetMomentTime(int32_t n) const { return n >= 0 && n < m_Count ? m_pTimes[n] : 0; }

TimeLineMoment CTimeLine::GetMomentEvent(int32_t n) const {
    return n >= 0 && n < m_Count ? m_pEvents[n] : kTimeLineMomentEmpty;
}

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_pTimes[i] == time) return i;
    return -1;
}

int32_t CTimeLine::FirstMomentAtOrAfter(double t) const {
    // With times 0, 10 and 20, t = 10.5 gives index 2 and t = 25 gives 3, the count.
    for (int32_t i = 0; i < m_Count; ++i)
        if (static_cast<double>(m_pTimes[i]) >= t) return i;
    return m_Count;
}

int32_t CTimeLine::LastMomentAtOrBefore(double t) const {
    // Scans from the end, so the first hit is the latest: with times 0, 10 and 20, t = 10.5 gives
    // index 1.
    for (int32_t i = m_Count - 1; i >= 0; --i)
        if (static_cast<double>(m_pTimes[i]) <= t) return i;
    return -1;
}

void CTimeLine::AddMomentScript(int32_t time, int32_t script) {
    if (FindMoment(time) >= 0) return;
    int32_t position = 0;
    // Ends just past the last earlier time: adding 15 to 0, 10, 20 gives position 2.
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_pTimes[i] < time) position = i + 1;
    InsertAt(position, time, TimeLineMoment_FromScript(script));
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    Release(m_pEvents[i]);
    m_pEvents[i] = TimeLineMoment_FromScript(script);
}

void CTimeLine::ClearMoment(int32_t time) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    Release(m_pEvents[i]);
    // Closes the gap in both arrays; removing index 1 of 4 moves two entries down. The capacity is
    // kept.
    const auto later = static_cast<size_t>(m_Count - i - 1);
    std::memmove(m_pEvents + i, m_pEvents + i + 1, later * sizeof(TimeLineMoment));
    std::memmove(m_pTimes + i, m_pTimes + i + 1, later * sizeof(int32_t));
    --m_Count;
}
