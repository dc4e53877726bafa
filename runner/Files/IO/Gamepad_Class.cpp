// The gamepad table and one pad's values, thresholds, dead zone and vibration.

#include "Files/IO/Gamepad_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Files/Networking/Async_Requests.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

// The array is a memory-manager block, but the pads in it come from new. Pads must therefore be
// deleted one by one before the array is freed or shrunk.
CGamepad** g_ppGamepads = nullptr;
int32_t g_GamepadCount = 0;

namespace {

// At least one value is allocated, so a pad with no axes or buttons still has a real block.
float* NewValues(int32_t count) {
    return static_cast<float*>(MEM_ALLOC(sizeof(float) * static_cast<size_t>(std::max(count, 1))));
}

// Entries are set to null but the array and count stay, so a second call deletes nothing twice.
void FreePads() {
    for (int32_t i = 0; i < g_GamepadCount; ++i) {
        delete g_ppGamepads[i];
        g_ppGamepads[i] = nullptr;
    }
}

void PostConnection(int32_t index, bool connected) {
    const int32_t map = DsMap_Create();
    DsMap_AddString(map, "event_type", connected ? "gamepad discovered" : "gamepad lost");
    DsMap_AddReal(map, "pad_index", static_cast<double>(index));
    Async_PostMapEvent(map, ASYNC_EVENT_SYSTEM);
}

}  // namespace

// --- one pad ---

CGamepad::CGamepad(int32_t buttons, int32_t axes) : m_ButtonCount(buttons), m_AxisCount(axes) {
    // Two snapshots are kept for buttons and for axes; comparing them is how presses and releases
    // are found.
    m_pPreviousButtons = NewValues(buttons);
    m_pButtons = NewValues(buttons);
    m_pAxes = NewValues(axes);
    m_pPreviousAxes = NewValues(axes);
    TraceConsole->Output("GAMEPAD: %d axis values (last) at 0x%x\n", axes,
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pPreviousAxes)));
}

CGamepad::~CGamepad() { FreeValues(); }

void CGamepad::FreeValues() {
    for (float** values : {&m_pPreviousButtons, &m_pButtons, &m_pAxes, &m_pPreviousAxes}) {
        MemoryManager_Free(*values);
        *values = nullptr;
    }
}

void CGamepad::ClearValues() {
    std::fill_n(m_pPreviousButtons, m_ButtonCount, 0.0f);
    std::fill_n(m_pButtons, m_ButtonCount, 0.0f);
    std::fill_n(m_pAxes, m_AxisCount, 0.0f);
    std::fill_n(m_pPreviousAxes, m_AxisCount, 0.0f);
}

// Posts an event only when the flag changes, so repeating the same state on each poll is silent.
// The pad must already be in the table, or the event carries index -1. Threshold, dead zone and
// description survive a disconnect.
void CGamepad::SetConnected(bool connected) {
    const bool was = m_Connected;
    m_Connected = connected;
    if (was != connected) PostConnection(Gamepad_IndexOf(this), connected);
    // Both snapshots are cleared together, so with a threshold above 0 a button held at the
    // disconnect isn't reported as released.
    if (!connected) ClearValues();
}

void CGamepad::SetDescription(const char* text) {
    if (text == nullptr || std::strncmp(text, m_Description, kGamepadDescriptionBytes) == 0) return;
    std::strncpy(m_Description, text, kGamepadDescriptionBytes);
    // strncpy adds no terminator when the text has 512 bytes or more; the array has one extra byte
    // for it.
    m_Description[kGamepadDescriptionBytes] = '\0';
}

// Script-facing counts drop to 0 while disconnected; the code in this class checks ranges against
// the stored counts instead.
int32_t CGamepad::ButtonCount() const { return m_Connected ? m_ButtonCount : 0; }
int32_t CGamepad::AxisCount() const { return m_Connected ? m_AxisCount : 0; }

// Treats half an axis as a button with a value from 0 up. Code 0x3001 is the negative side of axis
// 1: at -0.8 with dead zone 0.2 it gives 0.8, and at +0.8 it gives 0. The value isn't rescaled for
// the dead zone as AxisValue does.
float CGamepad::DirectionValue(int32_t code, const float* axes) const {
    const bool negative = (code & kGamepadAxisNegative) != 0;
    // Bit 0x8000 isn't removed, so a code carrying it ends up beyond the axis count and gives 0.
    const int32_t axis = code & ~(kGamepadAxisDirection | kGamepadAxisNegative | kGamepadAxisIgnored);
    if (axis >= m_AxisCount) return 0.0f;
    const float v = axes[axis];
    const float d = m_AxisDeadzone;
    if (negative) return v < -d ? std::fabs(v) : 0.0f;
    return v > d ? v : 0.0f;
}

// Common lookup for the button queries; the flag picks the snapshot, so one code can be compared
// before and after an update.
float CGamepad::CodeValue(int32_t code, bool current) const {
    if (code < 0) return 0.0f;
    if ((code & kGamepadAxisDirection) != 0) return DirectionValue(code, current ? m_pAxes : m_pPreviousAxes);
    if (code >= m_ButtonCount) return 0.0f;
    return current ? m_pButtons[code] : m_pPreviousButtons[code];
}

bool CGamepad::ButtonDown(int32_t code) const {
    // CodeValue gives 0 for an unknown button, which would count as down with a threshold of 0, so
    // such codes are turned away first.
    if (code < 0 || ((code & kGamepadAxisDirection) == 0 && code >= m_ButtonCount)) return false;
    return CodeValue(code, true) >= m_ButtonThreshold;
}

// True when the value crossed the threshold in the last update: 0.2 before and 0.7 now with
// threshold 0.5. It stays true until the next Update, however often it is asked.
bool CGamepad::ButtonPressed(int32_t code) const {
    if (code < 0 || ((code & kGamepadAxisDirection) == 0 && code >= m_ButtonCount)) return false;
    return CodeValue(code, true) >= m_ButtonThreshold && CodeValue(code, false) < m_ButtonThreshold;
}

// The reverse crossing, from at or above the threshold to below it.
bool CGamepad::ButtonReleased(int32_t code) const {
    if (code < 0 || ((code & kGamepadAxisDirection) == 0 && code >= m_ButtonCount)) return false;
    return CodeValue(code, true) < m_ButtonThreshold && CodeValue(code, false) >= m_ButtonThreshold;
}

float CGamepad::ButtonValue(int32_t code) const { return CodeValue(code, true); }

float CGamepad::AxisValue(int32_t code) const {
    if (code < 0) return 0.0f;
    if ((code & kGamepadAxisDirection) != 0) {
        // Only bit 0x1000 is removed, so a code with further high bits falls outside the buttons
        // and gives 0.
        const int32_t button = code & ~kGamepadAxisDirection;
        return button < m_ButtonCount ? m_pButtons[button] : 0.0f;
    }
    float sign = 1.0f;
    if ((code & kGamepadAxisNegate) != 0) {
        sign = -1.0f;
        // The bit has to go before the range check, or 0x8001 would be taken for an axis that
        // doesn't exist.
        code &= ~kGamepadAxisNegate;
    }
    if (code >= m_AxisCount) return 0.0f;
    float v = m_pAxes[code];
    const float d = m_AxisDeadzone;
    if (d > 0.0f) {
        if (std::fabs(v) < d) return 0.0f;
        // Stretches what lies outside the dead zone back to the full range, so the value starts
        // from 0 at its edge instead of jumping. With dead zone 0.2, 0.6 becomes 0.4 / 0.8 = 0.5
        // and 1.0 stays 1.0.
        const float scaled = (std::fabs(v) - d) / (1.0f - d);
        v = v >= 0.0f ? scaled : -scaled;
    }
    return sign * v;
}

void CGamepad::Update(const float* buttons, const float* axes) {
    // The old values must be saved before the new ones overwrite them. Each call shifts the
    // snapshots, so a second call with the same input ends a press. The arrays passed in must hold
    // at least the pad's own counts.
    std::copy_n(m_pButtons, m_ButtonCount, m_pPreviousButtons);
    if (m_AxisCount > 0) std::copy_n(m_pAxes, m_AxisCount, m_pPreviousAxes);
    std::copy_n(buttons, m_ButtonCount, m_pButtons);
    std::copy_n(axes, m_AxisCount, m_pAxes);
}

void CGamepad::SetVibration(float left, float right) {
    // NaN counts as 0: nothing outside 0 .. 1 reaches the motors.
    m_VibrationLeft = left >= 0.0f ? std::min(left, 1.0f) : 0.0f;
    m_VibrationRight = right >= 0.0f ? std::min(right, 1.0f) : 0.0f;
}

void CGamepad::SetColour(int32_t /*colour*/) {}

// --- the table ---

void Gamepad_SetCount(int32_t count) {
    if (count < 0 || count == g_GamepadCount) return;
    // Pads beyond the new size are deleted while their entries can still be reached: going from 4
    // to 2 deletes pads 2 and 3.
    for (int32_t i = count; i < g_GamepadCount; ++i) delete g_ppGamepads[i];
    MemoryManager_ReallocHolder(&g_ppGamepads, sizeof(CGamepad*) * static_cast<size_t>(std::max(count, 1)), __FILE__,
                                __LINE__);
    // Entries gained by growing are set to null, since Gamepad_Get and the deletes read them.
    for (int32_t i = g_GamepadCount; i < count; ++i) g_ppGamepads[i] = nullptr;
    g_GamepadCount = count;
}

// Old pads go first, because the loop below overwrites the entries without deleting. The scan
// comes last, when the library is loaded and the table is filled.
void Gamepad_Init() {
    FreePads();
    XInput_Load();
    Gamepad_SetCount(kGamepadCount);
    for (int32_t i = 0; i < kGamepadCount; ++i) g_ppGamepads[i] = new CGamepad(kGamepadButtons, kGamepadAxes);
    XInput_Scan();
}

void Gamepad_Shutdown() {
    FreePads();
    MemoryManager_Free(g_ppGamepads);
    g_ppGamepads = nullptr;
    // With a count of 0, Gamepad_Get answers null and the loops over the table do nothing.
    g_GamepadCount = 0;
    XInput_Unload();
}

CGamepad* Gamepad_Get(int32_t index) { return index >= 0 && index < g_GamepadCount ? g_ppGamepads[index] : nullptr; }

// Compares pointers, so null finds the first empty entry if there is one.
int32_t Gamepad_IndexOf(const CGamepad* pad) {
    for (int32_t i = 0; i < g_GamepadCount; ++i)
        if (g_ppGamepads[i] == pad) return i;
    return -1;
}

// SetConnected stays silent for a pad that is already connected, so the events are posted directly
// here; the pads themselves don't change.
void Gamepad_AnnounceConnected() {
    for (int32_t i = 0; i < g_GamepadCount; ++i)
        if (g_ppGamepads[i] != nullptr && g_ppGamepads[i]->IsConnected()) PostConnection(i, true);
}
