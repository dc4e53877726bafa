// The tour's driver: the hand pushes SDL events, the eye reads the game.

#include "Tour_Driver.h"

#include <SDL.h>

#include <cmath>
#include <deque>

#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Compiled.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "TessarinAssets.h"

namespace Tour {

namespace {

namespace O = Tessarin::Object;
namespace I = Tessarin::InstanceSlot;
namespace V = Tessarin::Variable;

// --- room points to window pixels -------------------------------------------------

// The view mapping is affine: two window points read back through it give its
// inverse. Without a mapping (no frame drawn yet) room pixels are window pixels.
SDL_Point ToWindow(Point p) {
    if (g_IOServices.windowToRoom == nullptr) return {p.x, p.y};
    constexpr int32_t kSpan = 1000;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    g_IOServices.windowToRoom(0, 0, 0, &x0, &y0);
    g_IOServices.windowToRoom(0, kSpan, kSpan, &x1, &y1);
    // An axis with no extent would make the division below divide by zero, so the point is passed
    // through unchanged.
    if (x1 == x0 || y1 == y0) return {p.x, p.y};
    // Room pixels per window pixel. The readings are whole numbers, and the long span keeps their
    // rounding small: one pixel off in x1 shifts the scale by only 0.001.
    const double sx = static_cast<double>(x1 - x0) / kSpan, sy = static_cast<double>(y1 - y0) / kSpan;
    // The inverse of the mapping: with x0 = 20 and x1 = 520 the scale is 0.5, and room x 270
    // becomes window x 500.
    return {static_cast<int>(std::lround((p.x - x0) / sx)), static_cast<int>(std::lround((p.y - y0) / sy))};
}

// The point is converted when the event is pushed, not when it is queued, so it follows the view
// mapping in force at that frame.
void PushMouse(Uint32 type, Point p) {
    const SDL_Point w = ToWindow(p);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = w.x;
        e.motion.y = w.y;
    } else {
        // Motion and button data are separate members of the SDL_Event union, so the fields filled
        // in must match the type.
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = w.x;
        e.button.y = w.y;
    }
    SDL_PushEvent(&e);
}

void PushKey(Uint32 type, int32_t key) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // Derived from the keycode through the current keyboard layout, so both fields name the same
    // key.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void PushText(char c) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The zeroed event supplies the terminator. One char is one byte, so this suits ASCII text
    // only.
    e.text.text[0] = c;
    SDL_PushEvent(&e);
}

// The hand's script, first in, first out. The functions below only append to it, and HandFrame
// runs one entry per call, so the number of entries is the number of frames a gesture takes.
std::deque<std::function<void()>> s_actions;

Compiled::Local Get(const Compiled::Var& v) { return Compiled::Local(v); }

// A text as it is; a number (a level button's id) as its whole decimal.
std::string TextOf(const ScriptValue& v) {
    const char* t = ScriptValue_GetText(&v);
    if (t != nullptr) return t;
    const double n = Compiled::Num(v);
    // 12 gives "12", which can match an id written as text, while 2.5 gives "2.500000".
    return n == std::floor(n) ? std::to_string(static_cast<long long>(n)) : std::to_string(n);
}

// Every object of the widget kit: a widget's command name is its `_id`.
constexpr int32_t kKitObjects[] = {O::obj_lightui_checkbox,      O::obj_lightui_container,
                                   O::obj_lightui_icon_button,   O::obj_lightui_label,
                                   O::obj_lightui_level_button,  O::obj_lightui_menu_button,
                                   O::obj_lightui_panel,         O::obj_lightui_radio,
                                   O::obj_lightui_scroll_box,    O::obj_lightui_slider,
                                   O::obj_lightui_toggle,        O::obj_lightui_window};

}  // namespace

void Move(Point p) {
    s_actions.push_back([p] { PushMouse(SDL_MOUSEMOTION, p); });
}
void Down(Point p) {
    s_actions.push_back([p] { PushMouse(SDL_MOUSEBUTTONDOWN, p); });
}
void Up(Point p) {
    s_actions.push_back([p] { PushMouse(SDL_MOUSEBUTTONUP, p); });
}
// Takes four frames, with the press and the release in separate ones.
void Click(Point p) {
    Move(p);
    Move(p);  // hover is tested in the step before the press
    Down(p);
    Up(p);
}
// The repeated moves to the same point are there to pass frames with the button down. With frames
// at 0 this is the same as Click.
void Hold(Point p, int32_t frames) {
    Move(p);
    Move(p);
    Down(p);
    for (int32_t i = 0; i < frames; ++i) Move(p);
    Up(p);
}
// Each move takes up one frame without changing the position; a count of zero or less queues
// nothing.
void Rest(Point p, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) Move(p);
}
void Drag(Point from, Point to) {
    Move(from);
    Move(from);
    Down(from);
    // The midpoint gives the game a step of movement with the button down before the end point is
    // reached; the repeated move to the end lets the pointer stay there a frame before the
    // release.
    Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    Move(to);
    Move(to);
    Up(to);
}
// Down and up are separate entries, so the key stays down from one frame to the next.
void Key(int32_t sdlKey) {
    s_actions.push_back([sdlKey] { PushKey(SDL_KEYDOWN, sdlKey); });
    s_actions.push_back([sdlKey] { PushKey(SDL_KEYUP, sdlKey); });
}
void Type(const std::string& text) {
    for (char c : text) {
        // SDL's keycodes for letters are the lower-case ones, so 'A' is pressed as 'a'. No Shift
        // is pressed: the capital reaches the game only in the text event.
        const int32_t key = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        // The key press and its text go out in the same frame. Both values are captured by copy
        // because the loop is long over when this runs.
        s_actions.push_back([c, key] {
            PushKey(SDL_KEYDOWN, key);
            PushText(c);
        });
        s_actions.push_back([key] { PushKey(SDL_KEYUP, key); });
    }
}
// One notch per frame, with the sign of dy as the direction: -3 queues three events of -1. The
// wheel event is given no position, so the pointer is moved to the place first.
void Wheel(int32_t dy, Point at) {
    Move(at);
    for (int32_t i = 0; i < std::abs(dy); ++i)
        s_actions.push_back([dy] {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = dy > 0 ? 1 : -1;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&e);
        });
}
// The check takes its turn in the queue like an event, so it runs one HandFrame after the action
// queued before it.
void Then(std::function<void()> check) { s_actions.push_back(std::move(check)); }
bool HandIdle() { return s_actions.empty(); }
void HandFrame() {
    if (s_actions.empty()) return;
    // Taken out of the queue before it is called, so an action may queue more or call HandClear
    // without destroying itself while it runs.
    const std::function<void()> action = std::move(s_actions.front());
    s_actions.pop_front();
    action();
}
// Drops releases that are still waiting as well, so a press already pushed gets no matching Up
// from the queue.
void HandClear() { s_actions.clear(); }

// --- the eye ---------------------------------------------------------------------

int32_t Room() {
    // The first ObjMain instance answers for the game. Without one the result is -1, which
    // RoomName turns into "NoRoom".
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjMain, self, other))
        return Compiled::Int(Compiled::BuiltinGet(i, V::room));
    return -1;
}

Point ShownSize() {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjMain, self, other)) {
        // With views on, the size is that of view 0's port; otherwise it is the room's own.
        if (Compiled::Cond(Compiled::BuiltinGet(i, V::view_enabled)))
            return {Compiled::Int(Compiled::BuiltinGet(i, V::view_wport, 0)),
                    Compiled::Int(Compiled::BuiltinGet(i, V::view_hport, 0))};
        return {Compiled::Int(Compiled::BuiltinGet(i, V::room_width)), Compiled::Int(Compiled::BuiltinGet(i, V::room_height))};
    }
    return {0, 0};
}

const char* RoomName(int32_t room) {
    // Indexed by room number, so the order must follow the room indices. The assertion below
    // catches a wrong count but not a wrong order.
    static const char* const kNames[] = {"RoomStart",  "RoomTitle",   "RoomTitleP",   "RoomMainMenu", "RoomMainMenuP",
                                         "RoomOptions", "RoomOptionsP", "RoomGame",    "RoomGameP",    "RoomHelp",
                                         "RoomHelpP",  "RoomLevels",  "RoomLevelsP",  "RoomScores",   "RoomScoresP",
                                         "RoomUsersKb", "RoomUsersKbP", "RoomUsersVkb", "RoomUsersVkbP", "RoomConfirm"};
    static_assert(sizeof kNames / sizeof kNames[0] == Tessarin::Room::kCount);
    return room >= 0 && room < Tessarin::Room::kCount ? kNames[room] : "NoRoom";
}

double GlobalNum(int32_t slot) { return Compiled::Num(Get(Compiled::Global(slot))); }
double GlobalAt(int32_t slot, int32_t index) { return Compiled::Num(Compiled::Element(Compiled::Global(slot), index)); }
std::string GlobalText(int32_t slot, int32_t index) {
    // A negative index asks for the variable itself, any other for that element of the array it
    // holds.
    if (index < 0) return TextOf(Get(Compiled::Global(slot)));
    return TextOf(Compiled::Element(Compiled::Global(slot), index));
}
double InstanceNum(double instance, int32_t slot) {
    return Compiled::Num(Compiled::TargetSlot(static_cast<int32_t>(instance), slot));
}

namespace {
// The halves are cut off, not rounded: a corner at 10 with a width of 25 gives 22.
Point WidgetCentre(CInstance* i) {
    // A scroll box keeps its own rectangle in its `_x`, `_y`; the other widgets their corner in `button_x`, `button_y`.
    const bool box = i->object_index == O::obj_lightui_scroll_box;
    const double x = Compiled::Num(Compiled::Slot(i, box ? I::_x : I::button_x));
    const double y = Compiled::Num(Compiled::Slot(i, box ? I::_y : I::button_y));
    return {static_cast<int32_t>(x + Compiled::Num(Compiled::Slot(i, I::_w)) / 2),
            static_cast<int32_t>(y + Compiled::Num(Compiled::Slot(i, I::_h)) / 2)};
}
}  // namespace

// Takes the first instance found, visible or not. WidgetCentre reads the kit's own slots, so the
// object has to be one of the widget kit; InstanceCentre serves the others.
std::optional<Point> WidgetOf(int32_t object) {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(object, self, other)) return WidgetCentre(i);
    return std::nullopt;
}

// A visible match is returned at once, and the first hidden one is kept as a fallback for when no
// visible widget has the id. Among several visible matches the order of kKitObjects decides. A
// negative `only` searches every kind in that list.
std::optional<Point> Widget(const std::string& id, int32_t only) {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    std::optional<Point> hidden;
    for (int32_t object : kKitObjects)
        for (CInstance* i : Compiled::With(object, self, other)) {
            if (only >= 0 && object != only) continue;
            if (TextOf(Compiled::Slot(i, I::_id)) != id) continue;
            const Point p = WidgetCentre(i);
            if (i->visible) return p;
            if (!hidden) hidden = p;
        }
    return hidden;
}

// Works from the bounding box instead of the kit's slots, and does not look at visibility.
std::optional<Point> InstanceCentre(int32_t object) {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(object, self, other))
        return Point{(i->bbox_left + i->bbox_right) / 2, (i->bbox_top + i->bbox_bottom) / 2};
    return std::nullopt;
}

int32_t InstanceCount(int32_t object) {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    return Compiled::With(object, self, other).Count();
}

bool CodeEntryPresent(int32_t codeIndex) {
    const CodeTableEntry* entry = GameLink_GetCodeEntry(codeIndex);
    // An entry can exist without a function behind it, and that counts as absent too.
    return entry != nullptr && entry->function != nullptr;
}

}  // namespace Tour
