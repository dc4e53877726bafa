#pragma once
// Game controllers: a table of pads (four after start-up, indexed by the
// `pad_index` scripts use), each with analogue button and axis values, a
// button threshold, an axis dead zone and vibration. Connecting and
// disconnecting a pad posts the asynchronous System Event (other event 75)
// with the map {"event_type": "gamepad discovered" or "gamepad lost",
// "pad_index": n}. The controller library behind the pads is in
// Gamepad_XInput.h. Main thread only.
//
// Button codes: 0 .. button count - 1 name a button; a code with bit 0x1000
// names one direction of an axis (the low bits after removing 0x1000, 0x2000
// and 0x4000 are the axis; 0x2000 selects the negative direction; 0x4000 is
// ignored). Axis codes: bit 0x8000 negates the result; a code with bit
// 0x1000 reads the button (code without 0x1000) instead.

#include <cstdint>

constexpr int32_t kGamepadCount = 4;
constexpr int32_t kGamepadButtons = 16;
constexpr int32_t kGamepadAxes = 4;
constexpr int32_t kGamepadDescriptionBytes = 512;

constexpr int32_t kGamepadAxisDirection = 0x1000;
constexpr int32_t kGamepadAxisNegative = 0x2000;
constexpr int32_t kGamepadAxisIgnored = 0x4000;
constexpr int32_t kGamepadAxisNegate = 0x8000;

class CGamepad {
public:
    // Not connected, the two counts, threshold 0.5, dead zone 0, every value 0.
    CGamepad(int32_t buttons, int32_t axes);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    // Posts "gamepad discovered" or "gamepad lost" when the flag changes; a
    // pad that is no longer connected has its values cleared.
    void SetConnected(bool connected);
    bool IsConnected() const { return m_Connected; }
    // A given text that differs from the description (in its first 512
    // bytes) replaces it, cut at 512 bytes; null changes nothing.
    void SetDescription(const char* text);
    const char* GetDescription() const { return m_Description; }
    void ClearValues();

    // The counts while connected, else 0.
    int32_t ButtonCount() const;
    int32_t AxisCount() const;
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    float AxisValue(int32_t code) const;
    // The current values become the previous ones, the new ones current.
    void Update(const float* buttons, const float* axes);

    // Each clamped to 0 .. 1; sent to the pad at the next poll.
    void SetVibration(float left, float right);
    float VibrationLeft() const { return m_VibrationLeft; }
    float VibrationRight() const { return m_VibrationRight; }
    void SetColour(int32_t colour);  // no effect on this platform

    float m_ButtonThreshold = 0.5f;
    float m_AxisDeadzone = 0.0f;

private:
    // The value of an axis-direction code over an axis array (current or previous).
    float DirectionValue(int32_t code, const float* axes) const;
    // The code's value now (current) or before (previous); 0 for codes that name nothing.
    float CodeValue(int32_t code, bool current) const;
    void FreeValues();

    bool m_Connected = false;
    int32_t m_ButtonCount;
    int32_t m_AxisCount;
    float* m_pPreviousButtons = nullptr;
    float* m_pButtons = nullptr;
    float* m_pAxes = nullptr;
    float* m_pPreviousAxes = nullptr;
    float m_VibrationLeft = 0.0f;
    float m_VibrationRight = 0.0f;
    char m_Description[kGamepadDescriptionBytes + 1] = {};
};

// The table: a count and that many pads (entries may be null).
extern CGamepad** g_ppGamepads;
extern int32_t g_GamepadCount;

// Start-up (while the built-ins register): the controller library, four
// pads of 16 buttons and 4 axes, and a first scan. Pads of an earlier pass go first.
void Gamepad_Init();
// Frees every pad and closes the controller library; the count becomes 0.
void Gamepad_Shutdown();
// Resizes the table, new entries empty; the same count does nothing.
void Gamepad_SetCount(int32_t count);
// The pad of an index, or null (outside the table or an empty entry).
CGamepad* Gamepad_Get(int32_t index);
// The table position of a pad, -1 when absent.
int32_t Gamepad_IndexOf(const CGamepad* pad);
// A game restart: "gamepad discovered" again for every connected pad.
void Gamepad_AnnounceConnected();
