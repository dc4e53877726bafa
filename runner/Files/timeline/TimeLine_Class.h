#pragma once
// CTimeLine: a list of moments, each a time in steps and an action: the event
// code stored in the game container, or a script set at run time. Times are
// kept ascending and unique; every lookup relies on it.

#include <cstdint>

class CEvent;
struct ByteView;

// A moment's action: a CEvent reference, or a script moment stored as
// script index * 2 + 1 (odd, which no event reference can be); 0 is empty.
using TimeLineMoment = uintptr_t;
constexpr TimeLineMoment kTimeLineMomentEmpty = 0;

inline bool TimeLineMoment_IsScript(TimeLineMoment m) { return (m & 1u) != 0; }
inline int32_t TimeLineMoment_Script(TimeLineMoment m) { return static_cast<int32_t>(static_cast<intptr_t>(m) >> 1); }
inline CEvent* TimeLineMoment_Event(TimeLineMoment m) {
    return TimeLineMoment_IsScript(m) ? nullptr : reinterpret_cast<CEvent*>(m);
}
inline TimeLineMoment TimeLineMoment_FromScript(int32_t script) {
    return static_cast<TimeLineMoment>((static_cast<intptr_t>(script) << 1) | 1);
}
inline TimeLineMoment TimeLineMoment_FromEvent(CEvent* e) { return reinterpret_cast<TimeLineMoment>(e); }

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Fills the moments from the record at `offset`: {name offset, u32 count,
    // count x {i32 time, event body offset}}. False when the record or an event
    // body lies outside the container (the moments read so far stay).
    bool LoadFromRecord(const ByteView& container, uint32_t offset);
    // Removes every moment: script moments are dropped, events destroyed.
    void Clear();
    // Prepares each moment's event with the error context's number set to its time.
    bool Prepare();

    int32_t GetMomentCount() const { return m_Count; }
    // Moment n's time; 0 outside the moments.
    int32_t GetMomentTime(int32_t n) const;
    // Moment n's action; empty outside the moments.
    TimeLineMoment GetMomentEvent(int32_t n) const;
    // The index of the moment at exactly that time; -1 when none.
    int32_t FindMoment(int32_t time) const;
    // The first moment whose time is at least t; the count when there is none.
    int32_t FirstMomentAtOrAfter(double t) const;
    // The last moment whose time is at most t; -1 when there is none.
    int32_t LastMomentAtOrBefore(double t) const;
    // Inserts a script moment at its place in time order; nothing when the time is taken.
    void AddMomentScript(int32_t time, int32_t script);
    // Makes an existing moment run the script (an event there is destroyed); nothing when absent.
    void SetMomentScript(int32_t time, int32_t script);
    // Removes the moment at that time; nothing when absent.
    void ClearMoment(int32_t time);

private:
    void Reserve(int32_t count);
    void InsertAt(int32_t position, int32_t time, TimeLineMoment moment);
    static void Release(TimeLineMoment moment);

    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    TimeLineMoment* m_pEvents = nullptr;
    int32_t* m_pTimes = nullptr;
};
