// Global built-in variables over the current room's eight background slots and
// eight view slots, the room's background colour and its view switch.
//
// Indexed variables take the slot number 0 to 7; any other index (the no-index
// value included) addresses slot 0. Outside a room, or for a slot the room
// does not have, reads give 0 and writes are dropped. Integers round the
// double; geometry is stored in single precision.

#include "Files/Variable/Variable_Accessors.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Variable/Variable_Services.h"

namespace {

// Null has two causes, no current room or an empty slot pointer, and callers treat both alike. By
// the index rule above, 9 leads to slot 0 and not to the last slot, 7.
RoomBackground* BackgroundSlot(int32_t index) {
    return g_pRunRoom != nullptr ? g_pRunRoom->m_pBackgrounds[Variable_ClampIndex(index, kRoomBackgroundCount)]
                                 : nullptr;
}

// Looked up afresh on every access, so no slot pointer outlives a room change. The result may be
// null, just as for backgrounds.
RoomView* ViewSlot(int32_t index) {
    return g_pRunRoom != nullptr ? g_pRunRoom->m_pViews[Variable_ClampIndex(index, kRoomViewCount)] : nullptr;
}

// Field readers and writers of a slot record, by field type.
template <typename Slot>
bool GetSlotSingle(Slot* slot, float Slot::*field, ScriptValue* value) {
    // Widening to double is exact, so a script sees the rounding done when the value was stored: a
    // field holding 0.1f reads as about 0.100000001.
    return Variable_ResultReal(value, slot != nullptr ? static_cast<double>(slot->*field) : 0.0);
}
// Reports success even when the slot is null: a dropped write is not an error for the script.
template <typename Slot>
bool SetSlotSingle(Slot* slot, float Slot::*field, const ScriptValue* value) {
    if (slot != nullptr) slot->*field = Variable_ArgSingle(value);
    return true;
}
template <typename Slot>
bool GetInt(Slot* slot, int32_t Slot::*field, ScriptValue* value) {
    // Every int32_t fits a double exactly, so what was stored is what the script reads, sign
    // included.
    return Variable_ResultReal(value, slot != nullptr ? slot->*field : 0);
}
template <typename Slot>
bool SetInt(Slot* slot, int32_t Slot::*field, const ScriptValue* value) {
    // The value is converted only when there is a slot to receive it; without one the argument is
    // not even looked at.
    if (slot != nullptr) slot->*field = Variable_ArgInt(value);
    return true;
}
template <typename Slot>
bool GetSlotFlag(Slot* slot, uint8_t Slot::*field, ScriptValue* value) {
    // Any non-zero byte reads as 1, so scripts see only 0 or 1 even if other code stored another
    // value in the flag.
    return Variable_ResultReal(value, slot != nullptr && slot->*field != 0 ? 1.0 : 0.0);
}
template <typename Slot>
bool SetSlotFlag(Slot* slot, uint8_t Slot::*field, const ScriptValue* value) {
    // The rule function decides what counts as on; the byte written is always exactly 0 or 1.
    if (slot != nullptr) slot->*field = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}

// The size of the background asset a slot shows; 0 when it shows none.
bool GetBackgroundSize(int32_t index, bool height, ScriptValue* value) {
    // The size is asked of the asset on each read and is not kept in the slot, so it follows a
    // change of the slot's index at once.
    RoomBackground* slot = BackgroundSlot(index);
    int32_t w = 0, h = 0;
    // The result can be ignored because the wrapper zeroes both sizes first; with no slot, the
    // initial zeros above stand.
    if (slot != nullptr) VariableServices_BackgroundSize(slot->index, &w, &h);
    return Variable_ResultReal(value, height ? h : w);
}

}  // namespace

// --- room-wide ---

// 0x00BBGGRR, read unsigned.
VARIABLE_ACCESSOR(GV_BackgroundColor) {
    // The field is signed, so the cast to unsigned matters once the top bit is set: a stored -1
    // reads as 4294967295, where a slot's blend colour would read -1.
    int32_t colour = g_pRunRoom != nullptr ? g_pRunRoom->m_BackgroundColour : 0;
    return Variable_ResultReal(value, static_cast<uint32_t>(colour));
}
// `index` and `value` come from the accessor macro; the room-wide variables ignore `index`, so any
// index reaches the same field.
VARIABLE_ACCESSOR(SV_BackgroundColor) {
    if (g_pRunRoom != nullptr) g_pRunRoom->m_BackgroundColour = Variable_ArgInt(value);
    return true;
}
VARIABLE_ACCESSOR(GV_BackgroundShowColor) {
    return Variable_ResultReal(value, g_pRunRoom != nullptr && g_pRunRoom->m_ShowColour != 0 ? 1.0 : 0.0);
}
// Independent of the colour itself: switching this off keeps the stored colour for when it is
// switched on again.
VARIABLE_ACCESSOR(SV_BackgroundShowColor) {
    if (g_pRunRoom != nullptr) g_pRunRoom->m_ShowColour = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}
VARIABLE_ACCESSOR(GV_ViewEnabled) {
    return Variable_ResultReal(value, g_pRunRoom != nullptr && g_pRunRoom->m_ViewsEnabled != 0 ? 1.0 : 0.0);
}
// Changes only the room's switch; the visible flags of the single view slots keep their values.
VARIABLE_ACCESSOR(SV_ViewEnabled) {
    if (g_pRunRoom != nullptr) g_pRunRoom->m_ViewsEnabled = Variable_RuleAtLeastOne(value) ? 1 : 0;
    return true;
}
// Comes from the run state and not from the room, so it needs no room check and still answers when
// there is no current room.
VARIABLE_ACCESSOR(GV_ViewCurrent) { return Variable_ResultReal(value, g_RunState.viewCurrent); }

// --- background slots ---

VARIABLE_ACCESSOR(GV_BackgroundVisible) { return GetSlotFlag(BackgroundSlot(index), &RoomBackground::visible, value); }
VARIABLE_ACCESSOR(SV_BackgroundVisible) { return SetSlotFlag(BackgroundSlot(index), &RoomBackground::visible, value); }
VARIABLE_ACCESSOR(GV_BackgroundForeground) {
    return GetSlotFlag(BackgroundSlot(index), &RoomBackground::foreground, value);
}
VARIABLE_ACCESSOR(SV_BackgroundForeground) {
    return SetSlotFlag(BackgroundSlot(index), &RoomBackground::foreground, value);
}
// No check that the background exists.
VARIABLE_ACCESSOR(GV_BackgroundIndex) { return GetInt(BackgroundSlot(index), &RoomBackground::index, value); }
// The number is stored as converted, even if it names no background; the width and height
// variables look it up when they are read.
VARIABLE_ACCESSOR(SV_BackgroundIndex) { return SetInt(BackgroundSlot(index), &RoomBackground::index, value); }
VARIABLE_ACCESSOR(GV_BackgroundX) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::x, value); }
// Single precision holds whole numbers exactly only up to 16777216; a position of 16777217 is
// stored as 16777216.
VARIABLE_ACCESSOR(SV_BackgroundX) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::x, value); }
VARIABLE_ACCESSOR(GV_BackgroundY) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::y, value); }
VARIABLE_ACCESSOR(SV_BackgroundY) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::y, value); }
// The asset's own width, without the slot's scale: a 64 pixel background at xscale 2 still reads
// 64.
VARIABLE_ACCESSOR(GV_BackgroundWidth) { return GetBackgroundSize(index, false, value); }
VARIABLE_ACCESSOR(GV_BackgroundHeight) { return GetBackgroundSize(index, true, value); }
VARIABLE_ACCESSOR(GV_BackgroundHTiled) { return GetSlotFlag(BackgroundSlot(index), &RoomBackground::htiled, value); }
VARIABLE_ACCESSOR(SV_BackgroundHTiled) { return SetSlotFlag(BackgroundSlot(index), &RoomBackground::htiled, value); }
VARIABLE_ACCESSOR(GV_BackgroundVTiled) { return GetSlotFlag(BackgroundSlot(index), &RoomBackground::vtiled, value); }
VARIABLE_ACCESSOR(SV_BackgroundVTiled) { return SetSlotFlag(BackgroundSlot(index), &RoomBackground::vtiled, value); }
VARIABLE_ACCESSOR(GV_BackgroundXScale) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::xscale, value); }
// Affects neither the width nor the height variable, so a script that wants the drawn size must
// multiply for itself.
VARIABLE_ACCESSOR(SV_BackgroundXScale) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::xscale, value); }
VARIABLE_ACCESSOR(GV_BackgroundYScale) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::yscale, value); }
VARIABLE_ACCESSOR(SV_BackgroundYScale) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::yscale, value); }
VARIABLE_ACCESSOR(GV_BackgroundHSpeed) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::hspeed, value); }
// Only records the speed; x and y are not moved here.
VARIABLE_ACCESSOR(SV_BackgroundHSpeed) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::hspeed, value); }
VARIABLE_ACCESSOR(GV_BackgroundVSpeed) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::vspeed, value); }
VARIABLE_ACCESSOR(SV_BackgroundVSpeed) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::vspeed, value); }
// Unlike the room colour, the slot's blend colour reads signed.
VARIABLE_ACCESSOR(GV_BackgroundBlend) { return GetInt(BackgroundSlot(index), &RoomBackground::blend, value); }
VARIABLE_ACCESSOR(SV_BackgroundBlend) { return SetInt(BackgroundSlot(index), &RoomBackground::blend, value); }
VARIABLE_ACCESSOR(GV_BackgroundAlpha) { return GetSlotSingle(BackgroundSlot(index), &RoomBackground::alpha, value); }
// No limit to the range 0 to 1 is applied here.
VARIABLE_ACCESSOR(SV_BackgroundAlpha) { return SetSlotSingle(BackgroundSlot(index), &RoomBackground::alpha, value); }

// --- view slots ---

VARIABLE_ACCESSOR(GV_ViewVisible) { return GetSlotFlag(ViewSlot(index), &RoomView::visible, value); }
// A slot's own flag, separate from the room's view switch; setting it does not turn views on for
// the room.
VARIABLE_ACCESSOR(SV_ViewVisible) { return SetSlotFlag(ViewSlot(index), &RoomView::visible, value); }
// The view rectangle is held in single precision, so a fraction such as 10.5 survives, while the
// port fields further down hold whole numbers.
VARIABLE_ACCESSOR(GV_ViewXView) { return GetSlotSingle(ViewSlot(index), &RoomView::xview, value); }
VARIABLE_ACCESSOR(SV_ViewXView) { return SetSlotSingle(ViewSlot(index), &RoomView::xview, value); }
VARIABLE_ACCESSOR(GV_ViewYView) { return GetSlotSingle(ViewSlot(index), &RoomView::yview, value); }
VARIABLE_ACCESSOR(SV_ViewYView) { return SetSlotSingle(ViewSlot(index), &RoomView::yview, value); }
VARIABLE_ACCESSOR(GV_ViewWView) { return GetSlotSingle(ViewSlot(index), &RoomView::wview, value); }
// Changes the view's width alone; the port's width is a separate field and is not adjusted to keep
// the scale.
VARIABLE_ACCESSOR(SV_ViewWView) { return SetSlotSingle(ViewSlot(index), &RoomView::wview, value); }
VARIABLE_ACCESSOR(GV_ViewHView) { return GetSlotSingle(ViewSlot(index), &RoomView::hview, value); }
VARIABLE_ACCESSOR(SV_ViewHView) { return SetSlotSingle(ViewSlot(index), &RoomView::hview, value); }
VARIABLE_ACCESSOR(GV_ViewXPort) { return GetInt(ViewSlot(index), &RoomView::xport, value); }
// Rounded on the way in: 100.7 is stored, and read back, as 101.
VARIABLE_ACCESSOR(SV_ViewXPort) { return SetInt(ViewSlot(index), &RoomView::xport, value); }
VARIABLE_ACCESSOR(GV_ViewYPort) { return GetInt(ViewSlot(index), &RoomView::yport, value); }
VARIABLE_ACCESSOR(SV_ViewYPort) { return SetInt(ViewSlot(index), &RoomView::yport, value); }
VARIABLE_ACCESSOR(GV_ViewWPort) { return GetInt(ViewSlot(index), &RoomView::wport, value); }
VARIABLE_ACCESSOR(SV_ViewWPort) { return SetInt(ViewSlot(index), &RoomView::wport, value); }
VARIABLE_ACCESSOR(GV_ViewHPort) { return GetInt(ViewSlot(index), &RoomView::hport, value); }
VARIABLE_ACCESSOR(SV_ViewHPort) { return SetInt(ViewSlot(index), &RoomView::hport, value); }
// An angle set to 370 reads back as 370 and not as 10, so code comparing angles must reduce them
// itself.
VARIABLE_ACCESSOR(GV_ViewAngle) { return GetSlotSingle(ViewSlot(index), &RoomView::angle, value); }
VARIABLE_ACCESSOR(SV_ViewAngle) { return SetSlotSingle(ViewSlot(index), &RoomView::angle, value); }  // no wrapping
VARIABLE_ACCESSOR(GV_ViewHBorder) { return GetInt(ViewSlot(index), &RoomView::hborder, value); }
VARIABLE_ACCESSOR(SV_ViewHBorder) { return SetInt(ViewSlot(index), &RoomView::hborder, value); }
VARIABLE_ACCESSOR(GV_ViewVBorder) { return GetInt(ViewSlot(index), &RoomView::vborder, value); }
VARIABLE_ACCESSOR(SV_ViewVBorder) { return SetInt(ViewSlot(index), &RoomView::vborder, value); }
// Whole numbers, unlike the background speeds: 2.4 becomes 2 here, while a background slot keeps
// the fraction.
VARIABLE_ACCESSOR(GV_ViewHSpeed) { return GetInt(ViewSlot(index), &RoomView::hspeed, value); }
VARIABLE_ACCESSOR(SV_ViewHSpeed) { return SetInt(ViewSlot(index), &RoomView::hspeed, value); }
VARIABLE_ACCESSOR(GV_ViewVSpeed) { return GetInt(ViewSlot(index), &RoomView::vspeed, value); }
VARIABLE_ACCESSOR(SV_ViewVSpeed) { return SetInt(ViewSlot(index), &RoomView::vspeed, value); }
VARIABLE_ACCESSOR(GV_ViewObject) { return GetInt(ViewSlot(index), &RoomView::object, value); }
// Stored without looking the object up, so the field may hold a number that names none.
VARIABLE_ACCESSOR(SV_ViewObject) { return SetInt(ViewSlot(index), &RoomView::object, value); }
VARIABLE_ACCESSOR(GV_ViewSurfaceId) { return GetInt(ViewSlot(index), &RoomView::surfaceId, value); }
// Just a number: setting it neither checks that such a surface exists nor frees or takes over the
// one named before.
VARIABLE_ACCESSOR(SV_ViewSurfaceId) { return SetInt(ViewSlot(index), &RoomView::surfaceId, value); }
