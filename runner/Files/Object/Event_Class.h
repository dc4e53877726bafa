#pragma once
// CEvent: the code of one event of an object, or of one timeline moment.
//
// The container stores an event as {u32 action count, action offsets}; the
// first action's word at +32 is the code index of the compiled handler. An
// event whose name is null has not been loaded and counts as absent
// everywhere. The event owns its code entry.

#include <cstdint>

class CCode;
class CInstance;
struct ByteView;

// Event types (the sub-number's meaning in brackets).
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,       // alarm 0 .. 11
    EVENT_STEP = 3,        // 0 normal, 1 begin, 2 end
    EVENT_COLLISION = 4,   // the other object's index
    EVENT_KEYBOARD = 5,    // 0 no key, 1 any key, else the virtual-key code
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,        // 0 draw, 64 GUI, 72 .. 77 begin/end/pre/post
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
};

constexpr int32_t kStepNormal = 0;
constexpr int32_t kStepBegin = 1;
constexpr int32_t kStepEnd = 2;

constexpr int32_t kOtherGameStart = 2;
constexpr int32_t kOtherGameEnd = 3;
constexpr int32_t kOtherRoomStart = 4;
constexpr int32_t kOtherRoomEnd = 5;
constexpr int32_t kOtherUser0 = 10;
// A skeleton instance has been posed: scripts may change its bones before the world transform.
constexpr int32_t kOtherAnimationUpdate = 58;

// The event type under which a timeline moment runs.
constexpr int32_t kEventTypeTimelineMoment = 100000;

class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads the event body at `offset`: the name becomes "" and the code a new
    // entry for the first action's code index (no code when there is no
    // action). Loading again replaces the code. False, with the event left as
    // it was, when the body or its first action lies outside the container.
    bool LoadFromRecord(const ByteView& container, uint32_t offset);
    bool Prepare() { return true; }
    // Nothing to clear: the event keeps its code.
    void Clear() {}
    // Runs the code with the action library's relative flag cleared for the duration.
    bool Execute(CInstance* self, CInstance* other);
    bool IsLoaded() const { return m_pName != nullptr; }

    CCode* m_pCode = nullptr;
    const char* m_pName = nullptr;
};
