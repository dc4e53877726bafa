/*
 * Drives the runner's error reporting end to end: what a report says, what gets logged, whether a
 * box opens and whether the game goes on or quits. The fixture replaces the outside world with
 * stubs: name lookups, a scripted box, a recorded clipboard and a log file per process. A test
 * sets the global event, call stack or mode state, raises an error, then reads back the last
 * error, the log and the quit flags. That state is global, so Error_Reset has to run between
 * errors that must not affect each other, above all after a fatal one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Linux/ErrorFormM.h"
#include "Platform/Switches.h"

namespace {

const std::string kHashRule = std::string(92, '#') + "\n";
const std::string kDashRule = std::string(92, '-') + "\n";
const std::string kDialogHead = "\r\n" + std::string(43, '_') + "\r\n";

// An index without a name gives nullptr, which the report has to print as <undefined>; the row
// with object 99 depends on this. Index 7 is there for the collision row, where the event number
// is itself looked up as an object.
const char* FakeObjectName(int32_t index) {
    switch (index) {
        case 3: return "obj_player";
        case 7: return "obj_wall";
        default: return nullptr;
    }
}
const char* FakeTimeLineName(int32_t index) { return index == 2 ? "tl_intro" : nullptr; }

// A scripted error box: answers in turn, records what it was shown.
struct BoxScript {
    // next is the position of the first unused answer. A test can therefore push further answers
    // between two errors and the box takes them up in order.
    std::vector<int32_t> answers;
    size_t next = 0;
    std::vector<std::string> shown;
    std::vector<bool> offeredIgnore;
};
// The handlers below are plain functions with no fixture to refer to, so they reach the running
// test through these pointers. SetUp aims them at members of the fixture, which makes them valid
// only while that fixture exists.
BoxScript* s_box = nullptr;
std::vector<std::string>* s_clipboard = nullptr;

int32_t ScriptedBox(const char* text, bool canContinue) {
    s_box->shown.emplace_back(text);
    s_box->offeredIgnore.push_back(canContinue);
    // The text and the flag are stored before the answer is picked, so a box opened more often
    // than scripted still shows up in the record. It then gets -1 instead of a read past the end
    // of the vector.
    return s_box->next < s_box->answers.size() ? s_box->answers[s_box->next++] : -1;
}
void RecordClipboard(const char* text) { s_clipboard->emplace_back(text); }

// Kept at file scope because the service hooks that write them are lambdas without captures. They
// outlive each test, so SetUp has to clear them.
int s_ioClears = 0;
int s_fullscreenLeaves = 0;
std::vector<std::string> s_debugTexts;
VMFrame* s_stoppedFrame = nullptr;

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the stubs are installed, so each test starts from default
        // services plus exactly the hooks set here.
        Code_Services_Reset();
        Error_Reset();
        g_RunnerServices.objectGetName = FakeObjectName;
        g_RunnerServices.timeLineGetName = FakeTimeLineName;
        g_RunnerServices.ioClear = [] { ++s_ioClears; };
        g_RunnerServices.leaveFullscreen = [] { ++s_fullscreenLeaves; };
        s_ioClears = 0;
        s_fullscreenLeaves = 0;
        s_debugTexts.clear();
        s_stoppedFrame = nullptr;
        // The flag belongs to the whole process, so the old value is kept for TearDown. Tests run
        // headless unless they call ShowDialogs, so an error raised by default does not reach the
        // box.
        m_wasHeadless = g_isHeadless;
        g_isHeadless = true;
        // The process id keeps test processes running side by side out of each other's log. The
        // file is removed first because errors are appended, and a leftover under a reused id
        // would break the exact comparisons with Log().
        m_log = ::testing::TempDir() + "code_error_test_" + std::to_string(getpid()) + ".log";
        std::remove(m_log.c_str());
        // This points into m_log's own buffer, so m_log must not change while it is set. TearDown
        // clears the pointer before the string goes away.
        g_pOutputFile = m_log.c_str();
        s_box = &m_box;
        s_clipboard = &m_clipboard;
        ErrorForm_SetHandlers(ScriptedBox, RecordClipboard);
    }
    void TearDown() override {
        // The handlers are taken out while m_box and m_clipboard still exist, so no later error
        // can call into a destroyed fixture.
        ErrorForm_SetHandlers(nullptr, nullptr);
        Error_Reset();
        Code_Services_Reset();
        g_isHeadless = m_wasHeadless;
        g_pOutputFile = nullptr;
        std::remove(m_log.c_str());
    }

    // Reads in binary mode so that line ends compare byte for byte. If the file does not exist the
    // result is an empty string, so a test expecting "" accepts both no log and an empty one.
    std::string Log() const {
        std::ifstream in(m_log, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string Last() { return g_pErrorLast != nullptr ? g_pErrorLast->text : "<none>"; }
    // A visible run with dialogs on: the box is reached.
    static void ShowDialogs() { g_isHeadless = false; }

    bool m_wasHeadless = false;
    std::string m_log;
    BoxScript m_box;
    std::vector<std::string> m_clipboard;
};

// --- the report text ---

struct ReportCase {
    // The meaning of number and object depends on type. For a key event number is the key code,
    // for an alarm its index, for a collision the other object; for a timeline number is the step
    // and object the timeline index.
    const char* label;
    int32_t type, number, object;
    bool fatal;
    const char* expectedHead;
};

// Pins the whole text for each kind of event, down to spaces and line breaks. Some rows need a
// conversion: key 75 is the letter K, key 115 is F4 because F1 is 112, mouse 22 is Button 2
// because Button 1 is 21, and other event 12 is User Defined 2 because those start at 10.
TEST_F(ErrorTest, ReportTextNamesTheEventAndObject) {
    const ReportCase cases[] = {
        {"create", 0, 0, 3, false, "ERROR in\naction number 1\nof Create Event\nfor object obj_player:\n\n\nboom"},
        {"destroy", 1, 0, 3, false, "ERROR in\naction number 1\nof Destroy Event\nfor object obj_player:\n\n\nboom"},
        {"alarm", 2, 5, 3, false, "ERROR in\naction number 1\nof Alarm Event for alarm 5\nfor object obj_player:\n\n\nboom"},
        {"step", 3, 0, 3, false, "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\nboom"},
        {"begin step", 3, 1, 3, false, "ERROR in\naction number 1\nof  Step Event1\nfor object obj_player:\n\n\nboom"},
        {"end step", 3, 2, 3, false, "ERROR in\naction number 1\nof  Step Event2\nfor object obj_player:\n\n\nboom"},
        {"collision", 4, 7, 3, false, "ERROR in\naction number 1\nof  Step Eventobj_wall\nfor object obj_player:\n\n\nboom"},
        {"keyboard", 5, 75, 3, false,
         "ERROR in\naction number 1\nof Keyboard Event for K-key Key\nfor object obj_player:\n\n\nboom"},
        {"key press", 9, 13, 3, false,
         "ERROR in\naction number 1\nof Key Press Event for <Enter> Key\nfor object obj_player:\n\n\nboom"},
        {"key release", 10, 115, 3, false,
         "ERROR in\naction number 1\nof Key Release Event for F4 Key\nfor object obj_player:\n\n\nboom"},
        {"mouse", 6, 22, 3, false,
         "ERROR in\naction number 1\nof Mouse Event for Joystick 1 Button 2\nfor object obj_player:\n\n\nboom"},
        {"other", 7, 4, 3, false, "ERROR in\naction number 1\nof Other Event: Room Start\nfor object obj_player:\n\n\nboom"},
        {"user event", 7, 12, 3, false,
         "ERROR in\naction number 1\nof Other Event: User Defined 2\nfor object obj_player:\n\n\nboom"},
        {"async", 7, 62, 3, false, "ERROR in\naction number 1\nof Async Event: HTTP\nfor object obj_player:\n\n\nboom"},
        {"draw", 8, 0, 3, false, "ERROR in\naction number 1\nof Draw Event\nfor object obj_player:\n\n\nboom"},
        {"unknown type", 11, 0, 3, false, "ERROR in\naction number 1\nof <Unknown Event>\nfor object obj_player:\n\n\nboom"},
        {"unknown object", 0, 0, 99, false, "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\nboom"},
        {"fatal", 8, 0, 3, true, "FATAL ERROR in\naction number 1\nof Draw Event\nfor object obj_player:\n\n\nboom"},
        {"timeline", kEventTypeTimeline, 30, 2, false,
         "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nboom"},
        {"timeline fatal", kEventTypeTimeline, 0, 5, true,
         "FATAL ERROR in\naction number 1\nat time step0\nof time line <undefined>:\n\n\nboom"},
    };
    CallStackRecord outer{nullptr, "pfl_Object_obj_player_Create_0", 12};
    CallStackRecord inner{&outer, "pfl_Script_Move", 4};
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Needed on every pass: a fatal row leaves the quitting state set, and the errors of the
        // rows after it would then be dropped.
        Error_Reset();
        g_CurrentEventType = c.type;
        g_CurrentEventNumber = c.number;
        g_CurrentEventObject = c.object;
        g_pCallStackTop = &inner;
        Error_Report("boom", c.fatal);
        EXPECT_EQ(Last(), kHashRule + c.expectedHead + "\n" + kHashRule + kDashRule +
                              "called from - pfl_Script_Move (line 4)\n"
                              "called from - pfl_Object_obj_player_Create_0 (line 12)\n");
    }
}

TEST_F(ErrorTest, ShaderReportsNameTheFailingStage) {
    // Type and shader name are set once, outside the loop, so the second pass also relies on
    // Error_Reset leaving them alone. Only the stage flag changes between the passes.
    g_CurrentEventType = kEventTypeShader;
    g_pCurrentShaderName = "sh_glow";
    for (bool pixel : {true, false}) {
        SCOPED_TRACE(pixel ? "pixel" : "vertex");
        Error_Reset();
        g_CurrentShaderIsPixel = pixel;
        Error_Report("bad uniform", false);
        const std::string stage = pixel ? "Fragment" : "Vertex";
        // The heading says FATAL ERROR although the caller passed false: a shader report has one
        // fixed heading. It carries no action number, event or object lines either.
        EXPECT_EQ(Last(), kHashRule + "FATAL ERROR in " + stage +
                              " Shader compilation\n\nShaderName: sh_glow\n\n\nbad uniform\n\n" + kHashRule +
                              kDashRule);
    }
}

TEST_F(ErrorTest, CallStackLineWithoutLineNumberAndEmptyChain) {
    // A negative line number means the line is unknown and drops the "(line N)" part. Zero still
    // counts as a line and is printed, so the test for it must be "below zero" and not "zero or
    // less".
    CallStackRecord outer{nullptr, "pfl_RoomCC_room0_1_Create", -1};
    CallStackRecord inner{&outer, "pfl_Script_Init", 0};
    g_pCallStackTop = &inner;
    Error_Report("m", false);
    const std::string tail = kDashRule + "called from - pfl_Script_Init (line 0)\ncalled from - pfl_RoomCC_room0_1_Create\n";
    EXPECT_EQ(Last().substr(Last().size() - tail.size()), tail);

    Error_Reset();
    g_pCallStackTop = nullptr;
    Error_Report("m", false);
    // With no call stack the report ends in the two rules, 93 characters each with their newline,
    // and no "called from" line follows.
    EXPECT_EQ(Last().substr(Last().size() - kHashRule.size() - kDashRule.size()), kHashRule + kDashRule);
}

ErrorFramePosition s_frame;
// Stands in for a running interpreter frame. Returning true tells the report that a position is
// available; s_frame is set anew for each case before the report is made.
bool FakeFrame(ErrorFramePosition* out) {
    *out = s_frame;
    return true;
}

TEST_F(ErrorTest, InterpreterFrameLineAndActionNumber) {
    g_RunnerServices.runningFramePosition = FakeFrame;
    g_CurrentEventObject = 3;
    // The frame fields are code name, whether a line table exists, line, name from a line
    // directive, and source text. In the first row the directive name ends in 2, which becomes the
    // action number, and the name replaces the code name. The third row takes the directive's name
    // too but keeps action 1. Without a line table only the code name is printed, with no leading
    // space.
    struct Case {
        const char* label;
        ErrorFramePosition frame;
        const char* action;
        const char* frameLine;
    } cases[] = {
        {"line directive names the action", {"gml_Object_obj_player_Step_0", true, 7, "pfl_Object_obj_player_Step_2", "x = y / 0;"},
         "2", " at pfl_Object_obj_player_Step_2 (line 7) - x = y / 0;\n"},
        {"no directive", {"gml_Script_foo", true, 3, nullptr, "return a;"}, "1", " at gml_Script_foo (line 3) - return a;\n"},
        {"directive of another kind", {"gml_Script_foo", true, 3, "pfl_Script_foo", "a"}, "1", " at pfl_Script_foo (line 3) - a\n"},
        {"no line table", {"gml_Script_bar", false, 0, nullptr, nullptr}, "1", "at gml_Script_bar\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Error_Reset();
        s_frame = c.frame;
        Error_Report("oops", false);
        EXPECT_EQ(Last(), kHashRule + "ERROR in\naction number " + c.action +
                              "\nof Create Event\nfor object obj_player:\n\n\noops\n" + c.frameLine + kHashRule +
                              kDashRule);
    }
}

TEST_F(ErrorTest, MessageTextIsNeverAFormat) {
    // If this text were ever used as a format string, %s and %d would read arguments that do not
    // exist and %n would write through one. It has to come out unchanged both in the report and in
    // the log line built from it.
    const char* hostile = "100% of %s %d %n";
    Error_Report(hostile, false);
    EXPECT_NE(Last().find("\n\n\n100% of %s %d %n\n"), std::string::npos);
    EXPECT_EQ(Log(), "ERROR!!! :: " + Last() + "\n");

    Error_Reset();
    // With this set VM_RuntimeError returns after reporting. Otherwise it would end the test
    // process, as the death tests further down show.
    g_GameReturnPending = true;
    VM_RuntimeError("%s", hostile);
    EXPECT_NE(Last().find("\n\n\n100% of %s %d %n\n"), std::string::npos);
}

TEST_F(ErrorTest, OverlongTextsAreCut) {
    g_GameReturnPending = true;
    const std::string longText(5000, 'x');
    VM_RuntimeError("%s", longText.c_str());
    // The colon and line breaks before the run and the "\n#" after it fix both ends, so exactly
    // 1023 characters must have survived out of 5000.
    EXPECT_NE(Last().find(":\n\n\n" + std::string(1023, 'x') + "\n#"), std::string::npos);

    // The runtime error above left the quitting state set, so without this reset the next report
    // would be dropped and Last() would still hold the x text.
    Error_Reset();
    const std::string huge(40000, 'y');
    Error_Report(huge.c_str(), false);
    const std::string head = "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\n";
    // The limit of 32767 covers heading and message together. The heading here is 67 characters
    // long, which leaves 32700 of the 40000 y's; the closing newline and the rules are added
    // outside the limit and are always complete.
    EXPECT_EQ(Last(), kHashRule + head + std::string(32767 - head.size(), 'y') + "\n" + kHashRule + kDashRule);
}

// --- names ---

TEST(ErrorNames, KeyNames) {
    // The rows sit on both sides of each range: 47 and 58 around the digits, 64 and 91 around the
    // letters, 124 just after F12. Code 108 is a gap inside the keypad block, so that block cannot
    // be treated as one unbroken run.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "<no key>"},   {1, "<any key>"},  {8, "<Backspace>"}, {9, "<Tab>"},       {13, "<Enter>"},
        {16, "<Shift>"},   {17, "<Ctrl>"},    {18, "<Alt>"},      {27, "<Escape>"},   {32, "<Space>"},
        {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},    {36, "<Home>"},     {37, "<Left>"},
        {38, "<Up>"},      {39, "<Right>"},   {40, "<Down>"},     {45, "<Insert>"},   {46, "<Delete>"},
        {48, "0-key"},     {57, "9-key"},     {65, "A-key"},      {75, "K-key"},      {90, "Z-key"},
        {96, "Keypad-0"},  {100, "Keypad-4"}, {105, "Keypad-9"},  {106, "Keypad *"},  {107, "Keypad +"},
        {108, "<unknown>"}, {109, "Keypad -"}, {110, "Keypad ."}, {111, "Keypad /"},  {112, "F1"},
        {115, "F4"},       {123, "F12"},      {124, "<unknown>"}, {200, "<unknown>"}, {-1, "<unknown>"},
        {47, "<unknown>"}, {58, "<unknown>"}, {64, "<unknown>"},  {91, "<unknown>"},  {97, "Keypad-1"},
    };
    for (auto [code, name] : cases) EXPECT_STREQ(Error_KeyName(code), name) << code;
}

TEST(ErrorNames, MouseOtherAndAsyncNames) {
    // Joystick 2 repeats the layout of joystick 1 fifteen higher: directions from 16 and 31,
    // buttons from 21 and 36. So 43 is 43 - 36 + 1, Button 8. The numbers 20 and 35 between
    // directions and buttons have no name.
    const std::pair<int32_t, const char*> mouse[] = {
        {0, "Left Button"},  {9, "Middle Released"}, {10, "Mouse Enter"}, {11, "Mouse Leave"},
        {12, "<unknown>"},   {16, "Joystick 1 Left"}, {19, "Joystick 1 Down"}, {20, "<unknown>"},
        {21, "Joystick 1 Button 1"}, {28, "Joystick 1 Button 8"}, {29, "<unknown>"}, {31, "Joystick 2 Left"},
        {34, "Joystick 2 Down"}, {35, "<unknown>"}, {36, "Joystick 2 Button 1"}, {43, "Joystick 2 Button 8"},
        {44, "<unknown>"},   {50, "Glob Left Button"}, {58, "Glob Middle Released"}, {59, "<unknown>"},
        {60, "Mouse Wheel Up"}, {61, "Mouse Wheel Down"}, {62, "<unknown>"}, {-1, "<unknown>"},
    };
    for (auto [n, name] : mouse) EXPECT_STREQ(Error_MouseEventName(n), name) << n;

    // Numbered names count from the start of their block: 25 - 10 gives User Defined 15 and 47 -
    // 40 gives Outside View 7. One past each block must not run on into the next name.
    const std::pair<int32_t, const char*> other[] = {
        {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"}, {3, "Game End"}, {5, "Room End"},
        {6, "No More Lives"}, {7, "Animation End"}, {8, "End Of Path"}, {9, "No More Health"},
        {10, "User Defined 0"}, {25, "User Defined 15"}, {26, "<unknown>"}, {30, "Close Button"},
        {40, "Outside View 0"}, {47, "Outside View 7"}, {48, "<unknown>"}, {50, "Boundary View 0"},
        {57, "Boundary View 7"}, {58, "Animation Update"}, {59, "<unknown>"}, {-3, "<unknown>"},
    };
    for (auto [n, name] : other) EXPECT_STREQ(Error_OtherEventName(n), name) << n;

    const std::pair<int32_t, const char*> async[] = {
        {60, "Image Loaded"}, {61, "Sound Loaded"}, {62, "HTTP"}, {63, "Dialog"}, {64, "<unknown>"},
        {65, "<unknown>"}, {67, "Cloud"}, {68, "Networking"}, {69, "Steam"}, {70, "Social"}, {71, "Push"},
        {72, "Save-Load"}, {73, "Audio Recording"}, {74, "Audio Playback"}, {75, "System Event"}, {76, "<unknown>"},
    };
    for (auto [n, name] : async) EXPECT_STREQ(Error_AsyncEventName(n), name) << n;
    // For 66 the test asks only that a name exists, without fixing its wording.
    EXPECT_STRNE(Error_AsyncEventName(66), "<unknown>");

    // Type 7 covers two families, split at number 60: 59 is still looked up among the other
    // events, 60 is the first async one. Negative numbers stay on the "other" side.
    EXPECT_STREQ(Error_EventName(7, 59), "Other Event: <unknown>");
    EXPECT_STREQ(Error_EventName(7, 60), "Async Event: Image Loaded");
    EXPECT_STREQ(Error_EventName(7, -1), "Other Event: <unknown>");
    EXPECT_STREQ(Error_EventName(-2, 0), "<Unknown Event>");
    EXPECT_STREQ(Error_EventName(5, 1), "Keyboard Event for <any key> Key");
}

// --- display: dialogs, log, state ---

TEST_F(ErrorTest, HeadlessNonFatalErrorLogsAndRecords) {
    // A non-fatal error is logged and remembered, but neither the room change code nor the quit
    // flags move, so the game carries on.
    Error_Display("first", false);
    EXPECT_TRUE(m_box.shown.empty());
    EXPECT_EQ(s_fullscreenLeaves, 0);
    EXPECT_EQ(s_ioClears, 1);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_EQ(Last(), "first");
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);
    EXPECT_FALSE(g_ErrorQuitting);
    EXPECT_FALSE(g_QuitPosted);

    Error_Display("second", false);  // replaces error_last
    EXPECT_EQ(Last(), "second");
    // The new record has a single reference, held by g_pErrorLast itself.
    EXPECT_EQ(g_pErrorLast->refCount, 1);
    EXPECT_EQ(Log(), "ERROR!!! :: first\nERROR!!! :: second\n");
}

TEST_F(ErrorTest, IgnoreContinuesAbortQuits) {
    ShowDialogs();
    m_box.answers = {kErrorFormIgnore};
    Error_Display("e1", false);
    ASSERT_EQ(m_box.offeredIgnore.size(), 1u);
    EXPECT_TRUE(m_box.offeredIgnore[0]);
    EXPECT_EQ(s_fullscreenLeaves, 1);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_EQ(Last(), "e1");
    EXPECT_FALSE(g_ErrorQuitting);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);

    // The first answer is used up, so this one is what the next box returns. Abort turns even a
    // non-fatal error into a quit.
    m_box.answers.push_back(kErrorFormAbort);
    Error_Display("e2", false);
    EXPECT_TRUE(g_ErrorQuitting);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    EXPECT_TRUE(g_QuitPosted);
    EXPECT_EQ(Log(), "ERROR!!! :: e1\nERROR!!! :: e2\n");

    // Once quitting, further errors are dropped.
    Error_Display("e3", false);
    EXPECT_EQ(m_box.shown.size(), 2u);
    EXPECT_EQ(Last(), "e2");
    EXPECT_EQ(Log(), "ERROR!!! :: e1\nERROR!!! :: e2\n");
}

TEST_F(ErrorTest, FatalErrorOffersNoIgnore) {
    ShowDialogs();
    m_box.answers = {kErrorFormIgnore, kErrorFormAbort};  // Ignore is not offered: the box stays
    Error_Display("fatal one", true);
    // Two entries mean the box was shown twice: the first answer, Ignore, was refused, and Abort
    // then closed it.
    EXPECT_EQ(m_box.offeredIgnore, (std::vector<bool>{false, false}));
    EXPECT_TRUE(g_ErrorQuitting);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
}

TEST_F(ErrorTest, NoErrorsShowsNothingButLogsAndQuits) {
    // Headless mode is switched off here so that g_ShowErrorDialogs alone is what keeps the box
    // closed.
    ShowDialogs();
    g_ShowErrorDialogs = false;
    Error_Report("no dialog", true);
    EXPECT_TRUE(m_box.shown.empty());
    EXPECT_EQ(Log(), "ERROR!!! :: " + Last() + "\n");
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    EXPECT_TRUE(g_QuitPosted);
}

TEST_F(ErrorTest, ErrorsFatalOptionMakesEveryErrorFatal) {
    ShowDialogs();
    // The option changes how the error is handled, not how it is worded: the box offers no Ignore
    // and the game quits.
    g_ErrorsAreFatal = true;
    m_box.answers = {kErrorFormAbort};
    Error_Report("minor", false);
    ASSERT_EQ(m_box.offeredIgnore.size(), 1u);
    EXPECT_FALSE(m_box.offeredIgnore[0]);
    EXPECT_TRUE(g_ErrorQuitting);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeQuit);
    // The report keeps the caller's view of the error (no FATAL prefix).
    EXPECT_EQ(Last().rfind(kHashRule + "ERROR in\n", 0), 0u);
}

TEST_F(ErrorTest, SuppressedErrorsOnlySetTheFlag) {
    g_RunnerServices.stopFrame = [](VMFrame* frame) { s_stoppedFrame = frame; };
    g_ErrorsSuppressed = true;
    VM_RuntimeError("hidden %d", 1);  // returns instead of exiting
    EXPECT_TRUE(g_SuppressedError);
    // Only the address matters. The stopFrame stub stores it and the test compares it; nothing in
    // the test reads through it as a frame.
    auto* frame = reinterpret_cast<VMFrame*>(&m_box);
    VM_ExecutionError(frame, "hidden %d", 2);
    EXPECT_EQ(s_stoppedFrame, frame);
    EXPECT_EQ(g_pErrorLast, nullptr);
    EXPECT_FALSE(g_ErrorOccurred);
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeNone);

    // A report reaching the display while suppressed is recorded but not logged.
    Error_Display("quiet", false);
    EXPECT_EQ(Last(), "quiet");
    EXPECT_EQ(Log(), "");
}

TEST_F(ErrorTest, GameReturnEndsTheGameInsteadOfExiting) {
    g_GameReturnPending = true;
    VM_RuntimeError("lost %s", "it");
    EXPECT_EQ(g_RoomChangeCode, kRoomChangeEndGame);
    EXPECT_TRUE(g_ErrorQuitting);
    EXPECT_NE(Last().find("FATAL ERROR in\n"), std::string::npos);
    EXPECT_NE(Last().find("\n\n\nlost it\n"), std::string::npos);

    // An installed gameEnd hook decides how the game ends, shown by the marker value -123. The
    // error state is already quitting at this point, so the hook has to run even when further
    // errors are dropped.
    g_RunnerServices.gameEnd = [] { g_RoomChangeCode = -123; };
    VM_ExecutionError(nullptr, "again");
    EXPECT_EQ(g_RoomChangeCode, -123);
}

using ErrorDeathTest = ErrorTest;

// googletest runs suites whose name ends in DeathTest before the others, which is what the alias
// is for. In its default style the child is forked from this process and inherits the log path
// made in SetUp, so the parent can read what the child wrote.
TEST_F(ErrorDeathTest, RuntimeErrorExitsWithOneAfterTheReport) {
    EXPECT_EXIT(VM_RuntimeError("bad %s", "thing"), ::testing::ExitedWithCode(1), "");
    const std::string log = Log();
    EXPECT_EQ(log.rfind("ERROR!!! :: " + kHashRule + "FATAL ERROR in\naction number 1\nof Create Event\n", 0), 0u);
    EXPECT_NE(log.find("\n\n\nbad thing\n"), std::string::npos);
}

TEST_F(ErrorDeathTest, ExecutionErrorExitsWithMinusOne) {
    // An exit status keeps only the low eight bits, so exit code -1 arrives as 255.
    EXPECT_EXIT(VM_ExecutionError(nullptr, "stack %d", 3), ::testing::ExitedWithCode(255), "");
    EXPECT_NE(Log().find("\n\n\nstack 3\n"), std::string::npos);
}

// --- the dialog text ---

TEST_F(ErrorTest, DialogTextBreaksLinesAndExpandsTabs) {
    ShowDialogs();
    // The rows fit one rule: a CR or LF, together with one more directly after it, makes a single
    // break. So "\n\n" collapses to one break, while "\r\n\r\n" is two pairs and leaves an empty
    // line. The tab after one character is filled with spaces up to column eight.
    const std::pair<const char*, std::string> cases[] = {
        {"one\r\ntwo", "one\r\ntwo"},
        {"one\r\n\r\ntwo", "one\r\n\r\ntwo"},  // one empty line
        {"one\n\rtwo", "one\r\ntwo"},
        {"one\n\ntwo", "one\r\ntwo"},
        {"one\rtwo\nthree", "one\r\ntwo\r\nthree"},
        {"a\tb", "a       b"},
        {"tail\n", "tail\r\n"},
        {"", ""},
    };
    for (auto [text, body] : cases) {
        SCOPED_TRACE(text);
        m_box.answers.push_back(kErrorFormIgnore);
        // False means carry on and true means quit, as the Abort after the loop shows. The form
        // keeps its text after Ignore, so it can be compared as well.
        EXPECT_FALSE(Error_ShowDialog(text, true));
        EXPECT_EQ(m_box.shown.back(), kDialogHead + body);
        EXPECT_EQ(std::string(g_ErrorForm.text), kDialogHead + body);
    }
    m_box.answers.push_back(kErrorFormAbort);
    EXPECT_TRUE(Error_ShowDialog("x", true));
}

TEST_F(ErrorTest, CopyAndClearKeepTheBoxOpen) {
    ShowDialogs();
    // Step by step: Copy stores the text and the box returns, Clear empties the form and the box
    // returns showing a single space, the second Copy finds nothing to store, and Ignore closes
    // the box. That makes four showings but one clipboard entry.
    m_box.answers = {kErrorFormCopy, kErrorFormClear, kErrorFormCopy, kErrorFormIgnore};
    EXPECT_FALSE(Error_ShowDialog("report", true));
    const std::string text = kDialogHead + "report";
    EXPECT_EQ(m_clipboard, std::vector<std::string>{text});  // Copy after Clear copies nothing
    EXPECT_EQ(m_box.shown, (std::vector<std::string>{text, text, " ", " "}));
    EXPECT_EQ(g_ErrorForm.text, nullptr);
}

TEST_F(ErrorTest, DebuggerTakesTheDialog) {
    ShowDialogs();
    // A connected debugger receives the same framed text in place of the box. The result is false,
    // so the game continues even though the second argument was false.
    g_RunnerServices.debugIsConnected = [] { return true; };
    g_RunnerServices.debugPauseLoop = [](const char* text) { s_debugTexts.emplace_back(text); };
    EXPECT_FALSE(Error_ShowDialog("held", false));
    EXPECT_TRUE(m_box.shown.empty());
    EXPECT_EQ(s_debugTexts, std::vector<std::string>{kDialogHead + "held"});
}

TEST_F(ErrorTest, NoBoxWithoutDisplayOrWhenHeadless) {
    ErrorForm_SetHandlers(nullptr, nullptr);  // the SDL box: never opens here
    for (bool headless : {true, false}) {
        g_isHeadless = headless;
        // On a desktop the second pass could open a real window and wait for a click, so it runs
        // only when neither display variable is set.
        if (!headless && (getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr)) continue;
        ErrorForm_SetText("t", true);
        // With no box to ask, the result follows the flag given to ErrorForm_SetText: true gives 0
        // and false gives 1.
        EXPECT_EQ(ErrorForm_Show(), 0);
        ErrorForm_SetText("t", false);
        EXPECT_EQ(ErrorForm_Show(), 1);
    }
}

}  // namespace
