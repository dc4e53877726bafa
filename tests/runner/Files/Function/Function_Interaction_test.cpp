// The Interaction family through the registry: keyboard and mouse wrappers
// over the input state, the dialogs' headless answers, display texts, the
// not-implemented texts, and the high-score table drawn on the recording device.

#include "Files/Function/Function_Interaction.h"

#include <map>

#include "../Code/ErrorCapture.h"
#include "../Graphics_API/TextureFixture.h"
#include "../IO/InputFixture.h"
#include "BuiltinByName.h"
#include "Files/Extension/Vexa_Dialogs.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Networking/Async_Requests.h"
#include "Linux/Graphics_DisplayM.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Run/Run_Score.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/PlatformServicesM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

namespace {

// The key codes handed to the built-ins are plain numbers: 65 is the letter A, as in ASCII.
constexpr int32_t kKeyA = 65;
constexpr int32_t kKeyShift = 16;

// Drives the built-ins over the simulated input of InputTest. A test queues key and mouse events
// and calls Step, which folds them into the state that the checks read. The headless switch is on
// for each test, and TearDown restores it and drops the dialog opener and open requests before the
// base class ends.
class InteractionTest : public InputTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("keyboard_check", Function_Interaction_Register); }
    void SetUp() override {
        InputTest::SetUp();
        // Remembered so that TearDown gives back the value from before the test and not simply
        // false.
        headless_ = g_isHeadless;
        g_isHeadless = true;  // no dialog opens: each answers as cancelled
    }
    void TearDown() override {
        g_isHeadless = headless_;
        InputQuery_SetOpener(nullptr);
        Async_ResetForTests();  // the asynchronous dialogs' requests
        InputTest::TearDown();
    }
    bool headless_ = false;
};

TEST_F(InteractionTest, KeyZeroMeansNoKeyAndKeyOneAnyKey) {
    // Code 0 asks whether no key is down, so it is true before anything is pressed, and code 1 is
    // its opposite.
    EXPECT_EQ(RealByName("keyboard_check", {0}), 1);
    EXPECT_EQ(RealByName("keyboard_check", {1}), 0);
    // Codes outside the key range answer 0 and report nothing; 300 here, and -1 and 256 further
    // down, the latter just past the last code of a byte.
    EXPECT_EQ(RealByName("keyboard_check_pressed", {300}), 0);
    // Queuing alone changes nothing for keyboard_check: the key counts as held only after the Step
    // that follows.
    IO_QueueKeyDown(kKeyA, false);
    Step();
    EXPECT_EQ(RealByName("keyboard_check", {0}), 0);
    EXPECT_EQ(RealByName("keyboard_check", {1}), 1);
    EXPECT_EQ(RealByName("keyboard_check", {kKeyA}), 1);
    EXPECT_EQ(RealByName("keyboard_check", {kKeyShift}), 0);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kKeyA}), 1);
    EXPECT_EQ(RealByName("keyboard_check_pressed", {1}), 1);
    EXPECT_EQ(RealByName("keyboard_check", {-1}), 0);
    EXPECT_EQ(RealByName("keyboard_check", {256}), 0);
    EXPECT_TRUE(Interaction_KeyboardCheck(kKeyA));
    // A step without new events: the key stays down, but its "pressed" mark is gone.
    Step();
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kKeyA}), 0) << "pressed lasts one step";
    EXPECT_EQ(RealByName("keyboard_check_pressed", {0}), 1) << "no key was pressed this step";
    IO_QueueKeyUp(kKeyA);
    Step();
    // The release shows in the step that takes in the key-up, and with no other key down code 0 is
    // true again.
    EXPECT_EQ(RealByName("keyboard_check_released", {kKeyA}), 1);
    EXPECT_EQ(RealByName("keyboard_check", {0}), 1);
}

TEST_F(InteractionTest, ClearingKeysAndButtons) {
    IO_QueueKeyDown(kKeyA, false);
    IO_QueueMouseDown(1, 0, 0);
    IO_QueueMouseDown(2, 0, 0);
    IO_QueueMouseDown(3, 0, 0);
    Step();
    EXPECT_EQ(RealByName("mouse_check_button", {2}), 1);
    EXPECT_EQ(RealByName("mouse_check_button_pressed", {3}), 1);
    // Forgets the key without a key-up having arrived, so the script sees it as released although
    // it is still physically down in the simulation.
    CallByName("keyboard_clear", {kKeyA});
    EXPECT_EQ(RealByName("keyboard_check", {kKeyA}), 0);
    // Out of range: must be passed over without touching the state.
    CallByName("keyboard_clear", {999});  // ignored
    // Clears one button only; button 1 keeps its state, as the check below shows.
    CallByName("mouse_clear", {2});
    EXPECT_EQ(RealByName("mouse_check_button", {2}), 0);
    EXPECT_EQ(RealByName("mouse_check_button", {1}), 1);
    // The code -1 stands for all buttons, here the remaining 1 and 3.
    CallByName("mouse_clear", {-1});
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(RealByName("mouse_check_button", {b}), 0) << "button " << b;
    // The wheel is an event too and is read after a step; the two directions are kept apart.
    IO_QueueWheelDown();
    Step();
    EXPECT_EQ(RealByName("mouse_wheel_down"), 1);
    EXPECT_EQ(RealByName("mouse_wheel_up"), 0);
}

// The family's direct entries are the platform handlers: the button codes -1
// (any) and 0 (none), and the direct key test reading the live input.
TEST_F(InteractionTest, DirectEntriesAreThePlatformHandlers) {
    // Buttons have their own special codes: 0 for no button, as with keys, but -1 for any button,
    // where keys use 1.
    EXPECT_EQ(RealByName("mouse_check_button", {0}), 1) << "no button held";
    EXPECT_EQ(RealByName("mouse_check_button", {-1}), 0);
    IO_QueueMouseDown(3, 0, 0);
    Step();
    EXPECT_EQ(RealByName("mouse_check_button", {0}), 0);
    EXPECT_EQ(RealByName("mouse_check_button", {-1}), 1) << "any button";
    EXPECT_EQ(RealByName("mouse_check_button_pressed", {-1}), 1);
    // The argument is rounded, not cut: cutting 2.6 would ask for button 2.
    EXPECT_EQ(RealByName("mouse_check_button_released", {2.6}), 0) << "rounds to 3, which is held";
    EXPECT_EQ(RealByName("mouse_check_button", {4}), 0);

    // Simulates a press from a script. There is no Step between this call and the checks on
    // purpose: the direct test sees the key at once, while keyboard_check still works on the state
    // of the last step.
    CallByName("keyboard_key_press", {kKeyA});
    EXPECT_EQ(RealByName("keyboard_check_direct", {kKeyA}), 1) << "live, before the step folds it in";
    EXPECT_EQ(RealByName("keyboard_check", {kKeyA}), 0);
    EXPECT_EQ(RealByName("keyboard_check_direct", {0}), 0) << "no 'no key' code for the direct test";
    // The direct state follows the release at once as well, again without a step.
    CallByName("keyboard_key_release", {kKeyA});
    EXPECT_EQ(RealByName("keyboard_check_direct", {kKeyA}), 0);
    EXPECT_EQ(RealByName("joystick_direction", {1}), 101) << "no joystick answers: the centre";
}

TEST_F(InteractionTest, TheKeyMap) {
    // Makes the A key count as 66. The map covers the valid key codes only, so 300 comes back
    // unchanged, and unsetting the map lets each key stand for itself again.
    CallByName("keyboard_set_map", {kKeyA, 66});
    EXPECT_EQ(RealByName("keyboard_get_map", {kKeyA}), 66);
    EXPECT_EQ(RealByName("keyboard_get_map", {300}), 300);
    CallByName("keyboard_unset_map");
    EXPECT_EQ(RealByName("keyboard_get_map", {kKeyA}), kKeyA);
}

TEST_F(InteractionTest, DisplayTextTurnsHashesIntoLineBreaks) {
    // A plain # becomes a line break, and a # after a backslash stays a # while the backslash
    // goes. The doubled backslash below is C++ spelling for a single one. A number is turned into
    // text first, with two decimals when it is not whole.
    Val twoLines("first#second");
    EXPECT_EQ(Interaction_DisplayText(twoLines.p()), "first\nsecond");
    Val literal("100\\# sure");
    EXPECT_EQ(Interaction_DisplayText(literal.p()), "100# sure");
    Val real(1.5);
    EXPECT_EQ(Interaction_DisplayText(real.p()), "1.50");
}

TEST_F(InteractionTest, HeadlessDialogsAnswerAsCancelled) {
    // The answer for "cancelled" depends on the kind of dialog: 0 for a question, an empty text
    // for a string or a file name, and no result at all for a number. The preset values Ann and 12
    // are not used as answers.
    EXPECT_EQ(RealByName("show_question", {"Quit?"}), 0);
    EXPECT_EQ(TextByName("get_string", {"Name?", "Ann"}), "");
    EXPECT_EQ(CallByName("get_integer", {"Age?", 12}).v.kind, static_cast<uint32_t>(VALUE_UNDEFINED))
        << "a cancelled number dialog sets no result";
    EXPECT_EQ(TextByName("get_open_filename", {"*.txt", ""}), "");
    EXPECT_EQ(TextByName("get_save_filename", {"*.txt", ""}), "");
    EXPECT_GE(RealByName("show_message_async", {"hi"}), 0) << "a request id: the answer arrives as an event";
}

// The text-entry dialog answering with a scripted text (null: cancelled).
const char* s_typed = nullptr;
// Caption, prompt and preset of the last call joined with bars, so that one comparison covers all
// three.
std::string s_entryAsked;
// Stands in for the platform's text entry. Returning false means cancelled, and the answer is then
// left untouched.
bool TypedAnswer(const char* caption, const char* prompt, const char* preset, std::string* answer) {
    s_entryAsked = std::string(caption) + "|" + prompt + "|" + preset;
    if (s_typed == nullptr) return false;
    *answer = s_typed;
    return true;
}

TEST_F(InteractionTest, InputDialogsTakeTheTypedTextWithTheWindowCaptionAndTheDisplayPreset) {
    // The headless switch from SetUp is still on, so an installed text entry is asked even then.
    InputQuery_SetTextEntry(TypedAnswer);
    s_typed = "Bob";
    EXPECT_EQ(TextByName("get_string", {"Name#?", "An#n"}), "Bob");
    // Only the preset is turned into display text: its # becomes a line break, while the # in the
    // prompt stays.
    EXPECT_EQ(s_entryAsked, std::string(GR_Display_GetCaption()) + "|Name#?|An\nn") << "the prompt as given";
    s_typed = "12abc";
    // The leading digits count and the rest is dropped, so 12abc gives 12.
    EXPECT_EQ(RealByName("get_integer", {"Age?", 3}), 12);
    s_typed = "abc";
    // Text without leading digits gives 0. The preset 3 is only shown in the dialog and is no
    // fallback.
    EXPECT_EQ(RealByName("get_integer", {"Age?", 3}), 0);
    s_typed = nullptr;
    EXPECT_EQ(TextByName("get_string", {"Name?", "Ann"}), "");
    EXPECT_EQ(CallByName("get_integer", {"Age?", 12}).v.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // The text entry is a global that TearDown does not reset, so the test removes it itself.
    InputQuery_SetTextEntry(nullptr);
}

// What the asynchronous dialog opener was given.
std::vector<std::string> s_opened;

// Writes each request as one line: id, kind, then the three texts with bars between them. A null
// pointer is written as <null>, so a text that was not given can be told from an empty one.
void RecordOpened(int32_t id, DialogKind kind, const char* first, const char* second, const char* third) {
    auto text = [](const char* t) { return std::string(t != nullptr ? t : "<null>"); };
    s_opened.push_back(std::to_string(id) + " " + std::to_string(kind) + " " + text(first) + "|" + text(second) +
                       "|" + text(third));
}

// Each asynchronous built-in queues its kind of request and returns its id;
// questions, messages and input defaults are display texts (prompts and
// login texts are passed as given), with the window caption.
TEST_F(InteractionTest, AsyncDialogsQueueTheirRequestsWithTheirTexts) {
    InputQuery_SetOpener(RecordOpened);
    const std::string caption = GR_Display_GetCaption();
    // The first digit of each expected line is the dialog kind: 2 for a message, 1 for a question,
    // 0 for text entry and 3 for a login. The integer form shares kind 0 with the string form and
    // passes its preset as the text 12.
    const struct {
        const char* name;
        std::vector<Val> args;
        std::string opened;  // after the id
    } cases[] = {
        {"show_message_async", {"a#b"}, "2 " + caption + "|a\nb|<null>"},
        {"show_question_async", {"c\\#d"}, "1 " + caption + "|c#d|<null>"},
        {"get_string_async", {"Name#?", "An#n"}, "0 " + caption + "|Name#?|An\nn"},
        {"get_integer_async", {"Age?", 12}, "0 " + caption + "|Age?|12"},
        {"get_login_async", {"ann", "p#w"}, "3 ann|p#w|<null>"},
    };
    for (const auto& c : cases) {
        s_opened.clear();
        // Has to be read before the call, which uses that id up. The same number must then come
        // back as the result and reach the opener.
        const int32_t next = Async_PeekNextId();
        EXPECT_EQ(RealByName(c.name, c.args), next) << c.name;
        // Exactly one request for each call; stopping here also keeps the next line from reading
        // an empty list.
        ASSERT_EQ(s_opened.size(), 1u) << c.name;
        EXPECT_EQ(s_opened[0], std::to_string(next) + " " + c.opened) << c.name;
        // Drops the open request, so that none is left over when the next case starts.
        Async_ResetForTests();
    }
}

TEST_F(InteractionTest, ModalDialogsDropTheInputHeldWhenTheyOpened) {
    IO_InstallServices();  // IO_Clear reaches the input state
    for (const char* dialog : {"show_message", "show_question", "io_clear"}) {
        // The key goes down and no key-up follows before the dialog. Only the dialog can have
        // caused the 0 checked below, which keeps a key let go while the dialog was open from
        // seeming held afterwards.
        IO_QueueKeyDown(kKeyA, false);
        Step();
        ASSERT_EQ(RealByName("keyboard_check", {kKeyA}), 1);
        CallByName(dialog, {"Ready?#Go"});
        EXPECT_EQ(RealByName("keyboard_check", {kKeyA}), 0) << dialog;
        // Lets the key go in the input state too, so the next round starts with a new press.
        IO_QueueKeyUp(kKeyA);
        Step();
    }
    // The same setup with an asynchronous form: the script runs on while the dialog is open, so
    // held keys must go on counting.
    IO_QueueKeyDown(kKeyA, false);
    Step();
    CallByName("get_string_async", {"Name?", ""});
    EXPECT_EQ(RealByName("keyboard_check", {kKeyA}), 1) << "the asynchronous forms keep the input";
}

// What the fake dialog was asked last.
struct DialogAsk {
    bool save = false;
    std::string filter, name, folder, title;
};
DialogAsk s_asked;

// Stands in for the platform's file dialog: it records what was asked and answers with a path
// built from the name it was given, so an extension added on the way shows in the result. The path
// is a heap copy because the receiving side frees it.
char* AnswerDialog(bool save, const char* filter, const char* name, const char* folder, const char* title) {
    auto text = [](const char* t) { return std::string(t != nullptr ? t : "<null>"); };
    s_asked = {save, text(filter), text(name), text(folder), text(title)};
    return MEM_STRDUP((std::string("/elsewhere/") + text(name)).c_str());
}

// The file dialogs are the platform's: the save form names the save dialog
// (which adds the filter's extension), the short forms pass no folder or
// title, and the pick is whitelisted for reading (open) or writing (save).
TEST(InteractionFileDialogs, PicksComeFromThePlatformDialogsAndAreWhitelisted) {
    // A plain test without the InteractionTest fixture, so it registers the family itself and
    // later saves and restores the headless switch by hand.
    RegisterOnce("keyboard_check", Function_Interaction_Register);
    FileDialog_SetRunner(AnswerDialog);
    // The open form passes the name on as it is, and the short form leaves folder and title null.
    EXPECT_EQ(TextByName("get_open_filename", {"Boards|*.brd", "a.brd"}), "/elsewhere/a.brd");
    EXPECT_FALSE(s_asked.save);
    EXPECT_EQ(s_asked.folder, "<null>");
    EXPECT_EQ(s_asked.title, "<null>");
    // A path picked in an open dialog joins the read list only, so a script may read that file
    // without also gaining the right to write it.
    EXPECT_TRUE(PathList_Matches(ReadPathWhitelist, "/elsewhere/a.brd"));
    EXPECT_FALSE(PathList_Matches(WritePathWhitelist, "/elsewhere/a.brd")) << "opened: read only";

    // The name b has no extension, so the save form takes it from the filter *.brd and the path
    // ends in b.brd. The open form further down leaves d as it is.
    EXPECT_EQ(TextByName("get_save_filename_ext", {"Boards|*.brd", "b", "/tmp", "Save as"}), "/elsewhere/b.brd");
    EXPECT_TRUE(s_asked.save);
    EXPECT_EQ(s_asked.filter, "Boards|*.brd");
    EXPECT_EQ(s_asked.folder, "/tmp");
    EXPECT_EQ(s_asked.title, "Save as");
    EXPECT_TRUE(PathList_Matches(WritePathWhitelist, "/elsewhere/b.brd"));
    // The lists are kept apart in this direction as well: picking a file to save does not allow
    // reading it.
    EXPECT_FALSE(PathList_Matches(ReadPathWhitelist, "/elsewhere/b.brd")) << "saved: write only";

    EXPECT_EQ(TextByName("get_save_filename", {"Boards|*.brd", "c"}), "/elsewhere/c.brd");
    EXPECT_TRUE(s_asked.save) << "the short save form is the save dialog too";
    EXPECT_EQ(TextByName("get_open_filename_ext", {"Boards|*.brd", "d", "/srv", "Open"}), "/elsewhere/d");
    EXPECT_FALSE(s_asked.save);
    EXPECT_EQ(s_asked.folder, "/srv");

    FileDialog_SetRunner(nullptr);
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    EXPECT_EQ(TextByName("get_open_filename", {"*.txt", ""}), "") << "cancelled: the last path is freed";
    g_isHeadless = headless;
}

// The splash and page displays have no display here: each succeeds (no
// error) and drops the input held when it was shown.
TEST_F(InteractionTest, SplashesAndPagesSucceedAndDropTheInput) {
    IO_InstallServices();
    // Each entry has the argument count its built-in takes. The test creates none of the files
    // named here, and yet no "not found" error may appear.
    const struct {
        const char* name;
        std::vector<Val> args;
    } cases[] = {{"splash_show_video", {"intro.ogv", 1}},  {"splash_show_image", {"logo.png", 100}},
                 {"splash_show_text", {"rules.txt", 0}},   {"show_image", {"board.png", 1, 50}},
                 {"show_video", {"end.ogv", 0, 0}},        {"show_text", {"help.txt", 0, 255, 10}}};
    for (const auto& c : cases) {
        // A key is held before each display, so the 0 read afterwards shows that the display
        // dropped it.
        IO_QueueKeyDown(kKeyA, false);
        Step();
        ErrorCapture errors;
        CallByName(c.name, c.args);
        EXPECT_FALSE(errors.Says("not found")) << c.name;
        EXPECT_EQ(RealByName("keyboard_check", {kKeyA}), 0) << c.name;
        // Ends the press, so that the next case begins with a key that goes down anew.
        IO_QueueKeyUp(kKeyA);
        Step();
    }
}

TEST_F(InteractionTest, ShowErrorReportsWithTheAbortFlag) {
    ErrorCapture errors;
    // The second argument is the abort flag; 0 reports the text and lets the program, and so this
    // test, go on.
    CallByName("show_error", {"broken board", 0});
    EXPECT_TRUE(errors.Says("broken board"));
}

TEST_F(InteractionTest, NotImplementedTextsAreExact) {
    // The line is compared as a whole, spelling and spacing included, so the texts in the table
    // must match the built-ins' output letter for letter.
    struct Case {
        const char* name;
        std::vector<Val> args;
        const char* line;
        double result;  // NaN: no result
    };
    // Marks the built-ins that leave the result undefined, as opposed to those that answer 0 or 1.
    const double none = std::nan("");
    const std::vector<Case> cases = {
        {"show_info", {}, "show_info(str) not supported", none},
        {"load_info", {"f"}, "load_info(str) not supported", 0},
        {"show_message_ext", {"t", "a", "b", "c"}, "show_message_ext(str,but1,but2,but3) not impleneted", 1},
        {"show_menu", {"a|b", 0}, "show_menu(str,default) not implemented.", 0},
        {"show_menu_pos", {0, 0, "a|b", 0}, "show_menu_pos(X,Y,str,default) not implemented.", 0},
        {"get_color", {0}, "get_color(def) is not implemented", 0},
        {"message_background", {0}, "message_background(back) not impleneted", none},
        {"message_button", {0}, "message_button(spr) not impleneted", none},
        {"message_alpha", {1}, "message_alpha(alpha) not impleneted", none},
        {"message_text_font", {"a", 1, 0, 0}, "message_text_font(name,size,color,style) not impleneted", none},
        {"message_button_font", {"a", 1, 0, 0}, "message_button_font(name,size,color,style) not impleneted", none},
        {"message_input_font", {"a", 1, 0, 0}, "message_input_font(name,size,color,style) not impleneted", none},
        {"message_mouse_color", {0}, "message_mouse_color(col) not impleneted", none},
        {"message_input_color", {0}, "message_input_color(col) not impleneted", none},
        {"message_position", {0, 0}, "message_position(x,y) not impleneted", none},
        {"message_size", {1, 1}, "message_size(w,h)not impleneted", none},
        {"message_caption", {1, "c"}, "message_caption(show,str) not impleneted", none},
    };
    for (const Case& c : cases) {
        // One capture for each case. Since the whole text is compared with one line and its line
        // break, a second line from the same call would fail as well.
        ScopedConsoleLines trace(&TraceConsole);
        Val r = CallByName(c.name, c.args);
        EXPECT_EQ(trace.text, std::string(c.line) + "\n") << c.name;
        if (std::isnan(c.result)) {
            EXPECT_EQ(r.v.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << c.name;
        } else {
            // The value -99 is not among the expected results, so a result that is not a real
            // fails here and cannot pass as 0.
            EXPECT_EQ(r.v.kind == VALUE_REAL ? r.v.real : -99, c.result) << c.name;
        }
    }
    // These two answer with an empty text and not a number, so they are checked outside the table;
    // their lines must come in the order of the calls.
    ScopedConsoleLines trace(&TraceConsole);
    EXPECT_EQ(TextByName("get_directory", {"x"}), "");
    EXPECT_EQ(TextByName("get_directory_alt", {"c", "r"}), "");
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"get_directory(dname) not implemented.",
                                                        "get_directory_alt(capt,root) not implemented."}));
}

TEST_F(InteractionTest, TheFirstNineteenCarryTheFlagAndTheKeyboardWrappersKeepTheirOrder) {
    // Starts at -1, which is neither of the expected values, so a call that left the flag
    // untouched would be noticed.
    int32_t flag = -1;
    Code_Function_Get(IndexOf("show_text"), nullptr, nullptr, nullptr, &flag);
    EXPECT_EQ(flag, 1);
    Code_Function_Get(IndexOf("show_message"), nullptr, nullptr, nullptr, &flag);
    EXPECT_EQ(flag, 0);
    // A distance of 18 means nineteen entries with both ends counted; show_message, whose flag is
    // 0, is not among them.
    EXPECT_EQ(IndexOf("show_text") - IndexOf("splash_set_caption"), 18);
    const std::vector<const char*> order = {"keyboard_set_map", "keyboard_get_map", "keyboard_unset_map",
                                            "keyboard_check", "keyboard_check_pressed", "keyboard_check_released",
                                            "keyboard_check_direct", "mouse_check_button",
                                            "mouse_check_button_pressed", "mouse_check_button_released",
                                            "mouse_wheel_up", "mouse_wheel_down"};
    // Starts at 1 because each entry is compared with the one before it. A gap of exactly one also
    // rules out another entry slipped in between.
    for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(IndexOf(order[i]), IndexOf(order[i - 1]) + 1) << order[i];
}

TEST_F(InteractionTest, ThePlatformEntriesSitInTheirFixedPlaces) {
    // This run ends with keyboard_set_map, where the order list of the test above begins, and the
    // next one starts with mouse_wheel_down, where that list ends. Together they fix one unbroken
    // stretch from get_directory_alt to keyboard_clear.
    ExpectRegisteredInOrder({{"get_directory_alt", 2}, {"keyboard_get_numlock", 0}, {"keyboard_set_numlock", 1},
                             {"keyboard_key_press", 1}, {"keyboard_key_release", 1}, {"keyboard_set_map", 2}});
    ExpectRegisteredInOrder({{"mouse_wheel_down", 0}, {"joystick_exists", 1}, {"joystick_direction", 1},
                             {"joystick_name", 1}, {"joystick_axes", 1}, {"joystick_buttons", 1},
                             {"joystick_has_pov", 1}, {"joystick_check_button", 2}, {"joystick_xpos", 1},
                             {"joystick_ypos", 1}, {"joystick_zpos", 1}, {"joystick_rpos", 1}, {"joystick_upos", 1},
                             {"joystick_vpos", 1}, {"joystick_pov", 1}, {"keyboard_clear", 1}});
    ExpectRegisteredInOrder({{"device_mouse_dbclick_enable", 1}, {"keyboard_wait", 0}, {"mouse_wait", 0},
                             {"browser_input_capture", 1}});
}

TEST_F(InteractionTest, HighScoreEntriesSitInTheirPlacesAndReachTheTable) {
    // The numbers are argument counts. load_info and draw_highscore are the outer neighbours that
    // hold the high-score block in place.
    ExpectRegisteredInOrder({{"load_info", 1}, {"highscore_show", 1}, {"highscore_set_background", 1},
                             {"highscore_set_border", 1}, {"highscore_set_font", 3}, {"highscore_set_strings", 3},
                             {"highscore_set_colors", 3}, {"highscore_show_ext", 7}, {"highscore_clear", 0},
                             {"highscore_add", 2}, {"highscore_add_current", 0}, {"highscore_value", 1},
                             {"highscore_name", 1}, {"draw_highscore", 4}});
    // The table is global, so it is freed and set up anew; its places then show the built-in text
    // <nobody>.
    HighScore_Free();
    HighScore_Init();
    EXPECT_EQ(TextByName("highscore_name", {10}), "<nobody>");
    // The second text is the one for empty places. It takes effect through the clear that follows,
    // which refills the table with it.
    CallByName("highscore_set_strings", {"Best", "-", "Esc"});
    CallByName("highscore_clear");
    EXPECT_EQ(TextByName("highscore_name", {10}), "-") << "the nobody text fills cleared places";
    EXPECT_FALSE(HighScore_Changed()) << "a clear is not a change";

    // The current score is read from the run state, and the entry gets the name DEFAULT, as the
    // second place shows below.
    g_RunState.score = 12;
    CallByName("highscore_add_current");
    CallByName("highscore_add", {"ann", 12.9});  // the score is truncated: 12 goes below the other 12
    CallByName("highscore_add", {"bob", 20});
    EXPECT_EQ(TextByName("highscore_name", {1}), "bob");
    // Places count from 1 with the highest score first: 20, then the two scores of 12 in the order
    // they were added.
    EXPECT_EQ(TextByName("highscore_name", {2}), "DEFAULT");
    EXPECT_EQ(TextByName("highscore_name", {3}), "ann");
    EXPECT_EQ(RealByName("highscore_value", {3}), 12);
    // The table has ten places, so 11 lies outside and gives 0 without an error.
    EXPECT_EQ(RealByName("highscore_value", {11}), 0);
    EXPECT_TRUE(HighScore_Changed());

    // Nothing is compared after these three calls: they only have to run through without a
    // display.
    CallByName("highscore_set_font", {"Serif", 14, 0});
    CallByName("highscore_show_ext", {5, 1, 0, 0xFF, 0xFF00, "Sans", 12});
    CallByName("highscore_show", {5});
    HighScore_Free();
    // The display settings made above are held apart from the score table and have to be freed on
    // their own.
    Interaction_FreeHighScoreDisplay();
    g_RunState.score = 0;
}

// The table drawn with the debug font (glyphs 6 wide, quads widened by half
// a pixel on each side).
class HighScoreDrawTest : public TextureRecordingTest {
protected:
    static void SetUpTestSuite() { RegisterOnce("keyboard_check", Function_Interaction_Register); }
    // Starts each test with an empty table, the default drawing colour and font -1, the debug
    // font, because the expected positions are worked out from its glyph width.
    void SetUp() override {
        TextureRecordingTest::SetUp();
        HighScore_Free();
        HighScore_Init();
        Draw_ResetColour();
        Text_SetFont(-1);
    }
    void TearDown() override {
        // The text state goes before the base class takes down the recording device.
        Text_Shutdown();
        HighScore_Free();
        TextureRecordingTest::TearDown();
    }
    // The glyphs drawn since the last call, by row (the top y): their left x, in drawing order.
    std::map<float, std::vector<float>> Rows() {
        // Glyphs are collected in a batch, so without the flush the latest ones would be missing
        // from the draw calls counted below.
        GraphicsFlush();
        std::map<float, std::vector<float>> rows;
        for (size_t n = seen; n < DrawCalls(); ++n) {
            const std::vector<BatchVertex24> v = Drawn(n);
            // Each glyph is six vertices, of which the first is its top left corner. Adding half a
            // pixel undoes the widening, so the map holds whole positions.
            for (size_t k = 0; k + 6 <= v.size(); k += 6) rows[v[k].y + 0.5f].push_back(v[k].x + 0.5f);
        }
        // The next call starts after these draws and returns only what was drawn since.
        seen = DrawCalls();
        return rows;
    }
    size_t seen = 0;
};

TEST_F(HighScoreDrawTest, TenRowsWithTheNameAtTheLeftAndTheScoreEndingAtTheRight) {
    HighScore_Add("ann", 12);
    HighScore_Add("bo", 7);
    // The height 105 over ten rows gives a step of 10 in whole pixels, so the rows start at 0, 10
    // and so on up to 90.
    CallByName("draw_highscore", {0, 0, 200, 105});
    const std::vector<float> nobody = {0, 6, 12, 18, 24, 30, 36, 42};  // "<nobody>"
    std::map<float, std::vector<float>> want;
    // Scores are aligned by their end: two glyphs of 6 pixels take 12, so "12" starts at 200 - 12
    // = 188, and a single digit starts at 194.
    want[0] = {0, 6, 12, 188, 194};  // "ann", then "12" ending at 200
    want[10] = {0, 6, 194};          // "bo", "7"
    // The eight places without an entry are drawn as well, with the nobody text and the score 0.
    for (int32_t row = 2; row < 10; ++row) {
        want[static_cast<float>(row * 10)] = nobody;
        want[static_cast<float>(row * 10)].push_back(194);  // "0"
    }
    EXPECT_EQ(Rows(), want);

    // The row step is (y2 - y1) / 10 in whole pixels: 19 / 10 is 1; upwards it is negative.
    CallByName("draw_highscore", {10, 5, 100, 24});
    std::map<float, std::vector<float>> rows = Rows();
    // With a step of 1 the rows lie at 5 to 14, each on a line of its own. The lookups by row
    // below need them to be there.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.begin()->first, 5.0f);
    EXPECT_EQ(rows.rbegin()->first, 14.0f);
    EXPECT_EQ(rows[5.0f].front(), 10.0f);
    EXPECT_EQ(rows[5.0f].back(), 94.0f);  // "12" ends at 100
    // The bottom lies above the top: (0 - 100) / 10 is -10, so the first place is at 100 and the
    // tenth at 10. The map sorts by position, so its first row here is the last place of the
    // table.
    CallByName("draw_highscore", {0, 100, 50, 0});
    rows = Rows();
    EXPECT_EQ(rows.begin()->first, 10.0f);
    EXPECT_EQ(rows.rbegin()->first, 100.0f);
}

}  // namespace
