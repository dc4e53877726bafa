#pragma once
// The input box's rules, shared by its three objects (the box drawn straight
// to the screen, the one drawn through a surface and the one that polls each
// key): each object's events call the rules in their own order.

#include "Lightui.h"

namespace InputBox {

using namespace Lightui;

// A paste inserts at most this many characters of the clipboard: the box's
// position searches measure prefixes one by one, so a huge clipboard would
// hold the game up for seconds at every step.
constexpr int32_t kPasteLimit = 256;
// A history stack longer than this is cut back to the present text.
constexpr int32_t kHistoryLimit = 30;

// Create: the record's defaults with the given background alpha; the surface
// variant makes its surface before the stacks.
void Create(CInstance* self, CInstance* other, double fillAlpha, bool withSurface);
// The step's rules, in the order the objects run them.
void ClickRule(CInstance* self, CInstance* other, bool activationClearsKeys);
void DragRule(CInstance* self, CInstance* other);
void DoubleClickCountdown(CInstance* self, CInstance* other);
void BlinkRule(CInstance* self);
void BlinkRestart(CInstance* self);
void HistoryRule(CInstance* self, CInstance* other);
// The key guard and the key table of the box that acts on the last key.
void LastKeyRule(CInstance* self, CInstance* other);
// The keys of the box that polls each key.
void PolledKeys(CInstance* self, CInstance* other);
void ScrollRule(CInstance* self, CInstance* other);
void CleanUpRule(CInstance* self, CInstance* other);
void HistoryLimit(CInstance* self, CInstance* other);
// True when the character may be typed into the box: one character, not a control character.
bool Typable(CInstance* self, CInstance* other, const ScriptValue& character);
// The clipboard's text cut to the paste limit.
Local ClipboardText(CInstance* self, CInstance* other);
// Draw: background, border, visible slice, selection and caret, straight to the screen.
void DrawDirect(CInstance* self, CInstance* other);
// Frees the two stacks (and the surface) once; later calls do nothing.
void Release(CInstance* self, CInstance* other);

}  // namespace InputBox
