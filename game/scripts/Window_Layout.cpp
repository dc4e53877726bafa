// The window's layout: a wide room set for landscape displays, a tall one for
// upright ones, and the window fitted to the display or the browser's canvas
// with the room's shape.

#include "Shell.h"

using namespace Shell;

namespace {

constexpr int32_t kLandscapeWidth = 1024, kLandscapeHeight = 600;
constexpr int32_t kPortraitWidth = 640, kPortraitHeight = 960;
// The window's largest side, and its smallest as a fraction of the layout.
constexpr int32_t kWindowMax = 9999, kWindowMinDivisor = 8;

}  // namespace

// MainSetAspectRatio(): the layout from the shape of the display (or the browser's canvas).
ScriptValue* pfl_Script_MainSetAspectRatio(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                           ScriptValue**) {
    CODE_FRAME("pfl_Script_MainSetAspectRatio");
    LINE(1);
    Local width, height;
    if (!OnDesktop(self)) {
        width = BuiltinGet(self, V::browser_width);
        height = BuiltinGet(self, V::browser_height);
    } else {
        width = Call(B::display_get_width, self, other);
        height = Call(B::display_get_height, self, other);
    }
    LINE(2);
    const bool upright = Lt(width, height);
    Global(G::RoomWidth) = upright ? kPortraitWidth : kLandscapeWidth;
    Global(G::RoomHeight) = upright ? kPortraitHeight : kLandscapeHeight;
    Global(G::IsLandscape) = upright ? 0 : 1;
    return result;
}

// MainScaleCanvas(): the window shrunk to the space there is, keeping the room's shape;
// alarm 3 of the caller centres it one step later.
ScriptValue* pfl_Script_MainScaleCanvas(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                        ScriptValue**) {
    CODE_FRAME("pfl_Script_MainScaleCanvas");
    bool changed = false;
    Local aspect;
    const auto fitCurrent = [&](const Local& width, const Local& height) {
        Global(G::CurrentWidth) = Call(B::min, self, other, Global(G::RoomWidth), width);
        Global(G::CurrentHeight) = Call(B::min, self, other, Global(G::RoomHeight), height);
        aspect = Call(B::clamp, self, other, Global(G::RoomWidth) / Global(G::RoomHeight), 0.1, 5);
        changed = true;
    };
    if (!OnDesktop(self)) {
        LINE(1);
        const Local width = BuiltinGet(self, V::browser_width), height = BuiltinGet(self, V::browser_height);
        if (Ne(width, Global(G::CurrentWidth)) || Ne(height, Global(G::CurrentHeight))) {
            fitCurrent(width, height);
            Call(B::window_center, self, other);
        }
    } else {
        LINE(2);
        const Local width = Call(B::display_get_width, self, other), height = Call(B::display_get_height, self, other);
        if (Lt(width, Global(G::CurrentWidth)) || Lt(height, Global(G::CurrentHeight))) fitCurrent(width, height);
    }
    LINE(3);
    if (!changed) return result;
    Local width, height;
    if (Gt(Global(G::CurrentWidth) / aspect, Global(G::CurrentHeight))) {
        height = Local(Global(G::CurrentHeight));
        width = Global(G::CurrentHeight) * aspect;
    } else {
        width = Local(Global(G::CurrentWidth));
        height = Global(G::CurrentWidth) / aspect;
    }
    width = Call(B::clamp, self, other, width, Div(Global(G::RoomWidth), kWindowMinDivisor), kWindowMax);
    height = Call(B::clamp, self, other, height, Div(Global(G::RoomHeight), kWindowMinDivisor), kWindowMax);
    Call(B::window_set_size, self, other, width, height);
    BuiltinSet(self, V::alarm, 1, 3);
    return result;
}

ScriptValue* pfl_Script_MainScaleFullCanvas(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_MainScaleFullCanvas");
    return result;
}
