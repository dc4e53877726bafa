// The real game for the widget and input box tests, with their stand-ins and recorders.

#include "UiGame.h"

#include <cstdio>

namespace {

::testing::Environment* const s_game = ::testing::AddGlobalTestEnvironment(new ShellGame::Environment);

namespace B = Tessarin::Builtin;

// Record appends here in call order for the whole process, so a test sees an earlier test's calls
// unless ClearDraws ran, which SetUp does after its own step.
std::vector<UiGame::Recorded> s_draws;
// Holds the handler each recorded built-in had before Override, or null where the runner had none.
// Record looks here to pass a call on.
std::map<std::string, BuiltinFunctionHandler> s_originals;
std::string s_clipboard;
std::vector<std::vector<std::string>> s_callbacks;

// The drawing built-ins the kit and the boxes call, and the sound player, recorded.
struct Named {
    const char* name;
    // Override writes the built-in's table index through this pointer, for an entry it found as
    // well as for one it adds.
    NameRef* ref;
};
const Named kRecorded[] = {
    {"draw_set_colour", &B::draw_set_colour},   {"draw_set_alpha", &B::draw_set_alpha},
    {"draw_set_font", &B::draw_set_font},       {"draw_set_halign", &B::draw_set_halign},
    {"draw_set_valign", &B::draw_set_valign},   {"draw_rectangle", &B::draw_rectangle},
    {"draw_sprite_part", &B::draw_sprite_part}, {"draw_sprite", &B::draw_sprite},
    {"draw_sprite_ext", &B::draw_sprite_ext},   {"draw_text", &B::draw_text},
    {"draw_text_ext", &B::draw_text_ext},       {"draw_text_color", &B::draw_text_color},
    {"draw_line_width", &B::draw_line_width},   {"draw_primitive_begin", &B::draw_primitive_begin},
    {"draw_vertex", &B::draw_vertex},           {"draw_primitive_end", &B::draw_primitive_end},
    {"surface_create", &B::surface_create},     {"surface_set_target", &B::surface_set_target},
    {"surface_reset_target", &B::surface_reset_target}, {"draw_surface", &B::draw_surface},
    {"draw_clear_alpha", &B::draw_clear_alpha}, {"surface_free", &B::surface_free},
    {"draw_roundrect_color", &B::draw_roundrect_color}, {"draw_line_color", &B::draw_line_color},
    {"draw_line_width_color", &B::draw_line_width_color}, {"draw_rectangle_color", &B::draw_rectangle_color},
    {"draw_text_transformed_colour", &B::draw_text_transformed_colour},
    {"audio_play_sound", &B::audio_play_sound},  // the click sound, to count it
};

// One handler serves every name in kRecorded, so it takes the name from g_pCurrentBuiltin, which
// must be set for the running call. The arguments become text before the original handler runs, so
// the record shows what the caller passed.
void Record(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    const std::string name = g_pCurrentBuiltin->name;
    UiGame::Recorded call{name, {}};
    for (int32_t i = 0; i < argc; ++i) call.args.push_back(UiGame::TextOf(args[i]));
    s_draws.push_back(call);
    const auto original = s_originals.find(name);
    // Where there was no original handler the call is only recorded, and the result is left as the
    // caller gave it.
    if (original != s_originals.end() && original->second != nullptr) original->second(result, self, other, argc, args);
}

// The test font's lines ("#" breaks a line, "\#" is a plain "#") and their lengths in characters.
std::vector<size_t> LineLengths(const std::string& text) {
    // Starts with one line of length 0, so an empty text still counts as one line.
    std::vector<size_t> lines{0};
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Continuation bytes have the form 10xxxxxx. Skipping them counts a two-byte character
        // such as C3 A9 once, at its lead byte.
        if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
        // Must come before the plain "#" test. "a\#b" is one line of three characters, and the
        // extra step over the "#" keeps it from breaking the line. A backslash before anything
        // else counts as a character.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            ++lines.back();
            ++i;
        } else if (c == '#') {
            // "ab#c" gives lengths 2 and 1. A "#" at the end adds an empty last line, which still
            // counts in the height.
            lines.push_back(0);
        } else {
            ++lines.back();
        }
    }
    return lines;
}

// Takes the longest line, not the whole text: "ab#cde" measures 3 characters, so 30 pixels. With
// no argument the width is 0.
void StringWidth(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    size_t widest = 0;
    if (argc > 0)
        for (size_t n : LineLengths(UiGame::TextOf(args[0]))) widest = std::max(widest, n);
    *result = ScriptValue_Real(static_cast<double>(widest) * UiGame::kAdvance);
}
// An empty text and a call without arguments both measure one line, 20 pixels. "ab#c" measures 40.
void StringHeight(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const size_t lines = argc > 0 ? LineLengths(UiGame::TextOf(args[0])).size() : 1;
    *result = ScriptValue_Real(static_cast<double>(lines) * UiGame::kLineHeight);
}
void ClipboardHasText(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    *result = ScriptValue_Real(s_clipboard.empty() ? 0 : 1);
}
void ClipboardGetText(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetString(result, s_clipboard.c_str());
}
void ClipboardSetText(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc > 0) s_clipboard = UiGame::TextOf(args[0]);
}

// Gives the named built-in the handler: in place of the runner's, or as a new
// entry when the runner has none yet. Returns the runner's handler (or null).
BuiltinFunctionHandler Override(const char* name, NameRef* ref, BuiltinFunctionHandler handler) {
    int32_t id = -1;
    // The index is checked against the table's count before it is used to read the handler below.
    if (Code_Function_FindId(name, &id) && id >= 0 && id < g_BuiltinFunctionCount) {
        // Read before the replacement. Afterwards the table would hold the new handler, and Record
        // would find itself as the original.
        const BuiltinFunctionHandler original = g_pBuiltinFunctions[id].handler;
        Code_Function_ReplaceHandler(name, handler);
        ref->id = id;
        return original;
    }
    // The result of Code_Function_Add is taken as one past the new entry's index, hence the
    // subtraction.
    ref->id = Code_Function_Add(name, handler, -1, false) - 1;
    return nullptr;
}

// Script arguments arrive as an array of pointers, unlike the flat array of values the built-in
// handlers get. The result is handed back untouched.
ScriptValue* RecordCallback(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    std::vector<std::string> call;
    for (int32_t i = 0; i < argc; ++i) call.push_back(UiGame::TextOf(*args[i]));
    s_callbacks.push_back(call);
    return result;
}
// Install stores this entry's address in the script, so it has to live as long as the process.
const CodeTableEntry s_callbackEntry = CodeTable_Script("RecordCallback", RecordCallback);

void RoomPixels(int32_t, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    *roomX = x;
    *roomY = y;
}

}  // namespace

namespace UiGame {

std::vector<Recorded>& Draws() { return s_draws; }
void ClearDraws() { s_draws.clear(); }
// Returns copies in call order, so a caller's list stays valid after ClearDraws, unlike the live
// list behind Draws.
std::vector<Recorded> DrawsOf(const std::string& name) {
    std::vector<Recorded> found;
    for (const Recorded& r : s_draws)
        if (r.name == name) found.push_back(r);
    return found;
}
std::string& Clipboard() { return s_clipboard; }
std::vector<std::vector<std::string>>& Callbacks() { return s_callbacks; }
// The recorder borrows the index of an existing game script. After Install, open_keyboard records
// its calls in this process instead of running its own native code.
int32_t CallbackScript() { return Tessarin::Script::open_keyboard; }

std::string TextOf(const ScriptValue& v) {
    if (v.Kind() == VALUE_STRING) {
        const char* t = ScriptValue_GetText(&v);
        return t != nullptr ? t : "";
    }
    if (v.Kind() == VALUE_UNDEFINED) return "undefined";
    char text[64];
    // Ten significant digits without trailing zeros, so 105.0 becomes "105" and recorded arguments
    // can be compared as plain text.
    std::snprintf(text, sizeof text, "%.10g", Compiled::Num(v));
    return text;
}

void Install() {
    static bool installed = false;
    // A second pass would save Record as the original of each recorded name, and Record would then
    // call itself without end.
    if (installed) return;
    installed = true;
    for (const Named& n : kRecorded) s_originals[n.name] = Override(n.name, n.ref, Record);
    Override("string_width", &B::string_width, StringWidth);
    Override("string_height", &B::string_height, StringHeight);
    Override("clipboard_has_text", &B::clipboard_has_text, ClipboardHasText);
    Override("clipboard_get_text", &B::clipboard_get_text, ClipboardGetText);
    Override("clipboard_set_text", &B::clipboard_set_text, ClipboardSetText);
    Script_Get(CallbackScript())->m_pNative = &s_callbackEntry;
    g_IOServices.windowToRoom = RoomPixels;
    g_StepServices.mouseRoom = nullptr;
    DoAStep();  // input queued before the first step would be dropped
    // The tests stay in the first room: the splash would move on to the title
    // (and a click there to the main menu).
    CInstance* self = Controller();
    CInstance* other = self;
    for (CInstance* i : Compiled::With(O::ObjRoomStart, self, other)) Compiled::Call(B::instance_destroy, i, other);
}

void DestroyAll() {
    CInstance* self = Controller();
    CInstance* other = self;
    // Walks every object index from the checkbox to the window, so the kit's objects must keep
    // consecutive indices with these two at the ends.
    for (int32_t object = O::obj_lightui_checkbox; object <= O::obj_lightui_window; ++object)
        for (CInstance* i : Compiled::With(object, self, other)) Compiled::Call(B::instance_destroy, i, other);
    for (int32_t object : {O::objInputBox_surface, O::ObjInputBox, O::objInputBoxNoSurface})
        for (CInstance* i : Compiled::With(object, self, other)) Compiled::Call(B::instance_destroy, i, other);
}

// The left button is brought up and the pointer sent to the corner first, in case the last test
// left them elsewhere. The recorders are emptied only after the step, so its drawing doesn't count
// towards the test.
void UiTest::SetUp() {
    Install();
    IO_QueueMouseUp(1, 0, 0);
    IO_QueueMouseMove(0, 0);
    Step();
    ClearDraws();
    Callbacks().clear();
    Clipboard().clear();
}

void UiTest::TearDown() {
    DestroyAll();
    Step();
    // Set after the step, so a room change still pending from this test doesn't carry over into
    // the next one.
    g_RoomChangeCode = kRoomChangeNone;
}

Local UiTest::Window(double x, double y, double w, double h) {
    return Script(pfl_Script_lightui_create_window, x, y, w, h, "");
}

void UiTest::Step(int32_t n) {
    for (int32_t i = 0; i < n; ++i) DoAStep();
}
void UiTest::MouseTo(int32_t x, int32_t y) { IO_QueueMouseMove(x, y); }
// The move and the button go into the same step. Where the code tests hover a step earlier, call
// Hover at the same point first.
void UiTest::Press(int32_t x, int32_t y) {
    IO_QueueMouseMove(x, y);
    IO_QueueMouseDown(1, x, y);
    Step();
}
void UiTest::Release(int32_t x, int32_t y) {
    IO_QueueMouseMove(x, y);
    IO_QueueMouseUp(1, x, y);
    Step();
}

double UiTest::GetBuiltin(const ScriptValue& instance, Compiled::Ref variable) {
    CInstance* self = Controller();
    CInstance* other = self;
    // This value remains when no instance matches, so a comparison with a real expected value
    // fails. If several match, the last one visited gives the result.
    double value = -1e300;
    for (CInstance* i : Compiled::With(Compiled::Int(instance), self, other))
        value = Compiled::Num(Compiled::BuiltinGet(i, variable));
    return value;
}
void UiTest::SetBuiltin(const ScriptValue& instance, Compiled::Ref variable, const Local& value) {
    CInstance* self = Controller();
    CInstance* other = self;
    for (CInstance* i : Compiled::With(Compiled::Int(instance), self, other)) Compiled::BuiltinSet(i, variable, value);
}

// Calls the event directly, outside a game step. After ClearDraws, Draws then holds only what this
// one event drew.
void UiTest::RunEvent(const ScriptValue& instance, CodeFunction event) {
    CInstance* self = Controller();
    CInstance* other = self;
    for (CInstance* i : Compiled::With(Compiled::Int(instance), self, other)) event(i, i);
}

}  // namespace UiGame
