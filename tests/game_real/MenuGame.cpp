// The menu tests' support: rooms, room changes, keys, the screen's widgets.

#include "MenuGame.h"

#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"

namespace MenuGame {

namespace {

// Stands in for the built-in: it ignores its arguments and reports a fixed 640, which with the
// height of 960 makes a portrait screen.
void PortraitWidth(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    *result = ScriptValue_Real(640);
}
void PortraitHeight(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    *result = ScriptValue_Real(960);
}
// Looks up the handler now in force, so that it can be put back later. An unknown name or an id
// outside the table gives nullptr.
BuiltinFunctionHandler Handler(const char* name) {
    int32_t id = -1;
    if (!Code_Function_FindId(name, &id) || id < 0 || id >= g_BuiltinFunctionCount) return nullptr;
    return g_pBuiltinFunctions[id].handler;
}

// Widgets, and the lookups built on it, see these objects alone; a new kind of widget must be
// added here. The order is also the order of the rows.
constexpr int32_t kKitObjects[] = {O::obj_lightui_checkbox,      O::obj_lightui_container,
                                   O::obj_lightui_icon_button,   O::obj_lightui_label,
                                   O::obj_lightui_label_right_align, O::obj_lightui_level_button,
                                   O::obj_lightui_level_complete_badge, O::obj_lightui_menu_button,
                                   O::obj_lightui_panel,         O::obj_lightui_panel_container,
                                   O::obj_lightui_radio,         O::obj_lightui_scroll_box,
                                   O::obj_lightui_slider,        O::obj_lightui_toggle,
                                   O::obj_lightui_window};

}  // namespace

// The initialisers save the old handlers before the body replaces them. The aspect ratio script
// has to run last, as it works from the size the display functions report.
PortraitDisplay::PortraitDisplay() : m_width(Handler("display_get_width")), m_height(Handler("display_get_height")) {
    Code_Function_ReplaceHandler("display_get_width", PortraitWidth);
    Code_Function_ReplaceHandler("display_get_height", PortraitHeight);
    Script(pfl_Script_MainSetAspectRatio);
}
// Puts the handlers back first, then runs the script again so the game's layout matches the real
// display size.
PortraitDisplay::~PortraitDisplay() {
    Code_Function_ReplaceHandler("display_get_width", m_width);
    Code_Function_ReplaceHandler("display_get_height", m_height);
    Script(pfl_Script_MainSetAspectRatio);
}

void MenuTest::SetUp() {
    UiTest::SetUp();
    // Clears a room change that the base set-up may have left pending.
    g_RoomChangeCode = kRoomChangeNone;
}

// Back in the first room, without its splash (which would move on by itself).
void MenuTest::TearDown() {
    Enter(R::RoomStart);
    g_RoomChangeCode = kRoomChangeNone;
    CInstance* self = Controller();
    CInstance* other = self;
    // Must follow Enter, since the instances to destroy belong to the room just entered.
    for (CInstance* i : Compiled::With(O::ObjRoomStart, self, other)) Compiled::Call(B::instance_destroy, i, other);
    UiTest::TearDown();
    // Cleared once more, so a request made during the tear-down does not reach the next test.
    g_RoomChangeCode = kRoomChangeNone;
}

// The code is cleared before the change and not after it, so a caller can see a request made by
// the new room's own events.
void MenuTest::Enter(int32_t room) {
    g_RoomChangeCode = kRoomChangeNone;
    Run_GotoRoom(room);  // what the new room's Create and Room Start events ask for stays
}

void MenuTest::EnterNameEntry(int32_t room) {
    // Set before the room is entered, so that its opening events already find the first player's
    // name.
    Global(G::NewPlayerName) = Compiled::Element(Global(G::CfgPlayerName), 0);
    Enter(room);
}

// Reading consumes the request: a second call returns kRoomChangeNone unless another one was made
// in between.
int32_t MenuTest::TakeRoomChange() {
    const int32_t code = g_RoomChangeCode;
    g_RoomChangeCode = kRoomChangeNone;
    return code;
}

// Counts from 1 and returns -1 when the limit runs out. The code stays set, so TakeRoomChange can
// still fetch it.
int32_t MenuTest::StepsUntilRoomChange(int32_t limit) {
    for (int32_t n = 1; n <= limit; ++n) {
        Step();
        if (g_RoomChangeCode != kRoomChangeNone) return n;
    }
    return -1;
}

// Press and release fall in separate steps, so the game sees the key held for one step.
void MenuTest::Key(int32_t key) {
    IO_QueueKeyDown(key, false);
    Step();
    IO_QueueKeyUp(key);
    Step();
}
// The button stays down until ReleaseRight, so a test can look at the state in between. The move
// is queued first to put the pointer in place.
void MenuTest::PressRight(int32_t x, int32_t y) {
    IO_QueueMouseMove(x, y);
    IO_QueueMouseDown(2, x, y);
    Step();
}
void MenuTest::ReleaseRight(int32_t x, int32_t y) {
    IO_QueueMouseMove(x, y);
    IO_QueueMouseUp(2, x, y);
    Step();
}

// The rows are a snapshot: positions do not follow a widget that moves later, but the instance id
// allows another lookup.
std::vector<WidgetRow> MenuTest::Widgets() {
    std::vector<WidgetRow> rows;
    CInstance* self = Controller();
    CInstance* other = self;
    for (int32_t object : kKitObjects)
        for (CInstance* i : Compiled::With(object, self, other)) {
            const Local id = Compiled::BuiltinGet(i, V::id);
            rows.push_back({object, TextOf(Compiled::Slot(i, I::_id)), Compiled::Num(Compiled::Slot(i, I::_x)),
                            Compiled::Num(Compiled::Slot(i, I::_y)), Compiled::Num(Compiled::Slot(i, I::button_x)),
                            Compiled::Num(Compiled::Slot(i, I::button_y)), Compiled::Num(id)});
        }
    return rows;
}

// An empty text means nothing is hidden. A greater depth is drawn further back, so widgets must
// lie below the window's depth. Without exactly one window there is no depth to compare with, and
// the number of windows is returned instead.
std::string MenuTest::WindowHidesWhatItHolds() {
    CInstance* self = Controller();
    CInstance* other = self;
    double window = 0;
    size_t windows = 0;
    for (CInstance* i : Compiled::With(O::obj_lightui_window, self, other)) {
        window = Compiled::Num(Compiled::BuiltinGet(i, V::depth));
        ++windows;
    }
    if (windows != 1) return std::to_string(windows) + " windows";
    std::string hidden;
    for (const WidgetRow& row : Widgets()) {
        const double depth = Compiled::Num(Compiled::BuiltinGet(Instance_FindById(static_cast<int32_t>(row.instance)), V::depth));
        // An equal depth counts as hidden too, because the drawing order is then not settled by
        // depth.
        if (row.object != O::obj_lightui_window && depth >= window)
            hidden += "widget " + row.id + " of object " + std::to_string(row.object) + " at depth " +
                      std::to_string(depth) + " under its window's " + std::to_string(window) + "\n";
    }
    return hidden;
}

// If two widgets share an id, the first in the order of kKitObjects is returned.
std::optional<WidgetRow> MenuTest::WidgetById(const std::string& id) {
    for (const WidgetRow& row : Widgets())
        if (row.id == id) return row;
    return std::nullopt;
}

int32_t MenuTest::Count(int32_t object) {
    CInstance* self = Controller();
    CInstance* other = self;
    return Compiled::With(object, self, other).Count();
}

// Returns the id of the first instance, or -4, GameMaker's noone, when there is none.
double MenuTest::First(int32_t object) {
    CInstance* self = Controller();
    CInstance* other = self;
    for (CInstance* i : Compiled::With(object, self, other)) return Compiled::Num(Compiled::BuiltinGet(i, V::id));
    return -4;
}

}  // namespace MenuGame
