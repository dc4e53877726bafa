// The asynchronous dialogs through the runner's real start-up, under a
// display, in this process: an asynchronous dialog is drawn over the running
// game while its steps go on and takes the keyboard; its answer completes the
// request and the next queued dialog opens after the first was delivered. A
// modal dialog holds the steps, keeps its keys to itself and never answers
// the asynchronous one.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../Files/Function/BuiltinByName.h"
#include "ConsoleLines.h"
#include "InProcessRunner.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Networking/Async_Requests.h"
#include "Linux/InputQueryM.h"

namespace {

constexpr double kVkA = 'A';
constexpr double kVkEnter = 13;
constexpr uint32_t kPanelPixel = 0xFFE0E4E8u;  // the panel's light grey as the back buffer holds it

void Frame() { InProcessRunner_Frame(); }

// Keys as the window delivers them, handed over by the next frame's message pump.
void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}
void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

// The answer waiting in a completed request: "status|text" (a login's text
// as user name, '|', password), or "open" while unanswered, "gone" once delivered.
std::string Answer(int32_t id) {
    HTTP_REQ_CONTEXT* r = Async_FindRequest(id);
    if (r == nullptr) return "gone";
    if (r->m_state != HTTP_STATE_COMPLETE) return "open";
    const char* buffer = reinterpret_cast<const char*>(r->m_pBuffer);
    std::string text(buffer, static_cast<size_t>(r->m_bufferSize - 1));
    for (char& c : text)
        if (c == '\0') c = '|';
    return std::to_string(r->m_status.load()) + "|" + text;
}

// The modal dialog's frames: the pump runs frame n's input and notes the step count.
std::vector<std::function<void()>> s_modalFrames;
std::vector<int32_t> s_stepsSeen;
void ModalPump() {
    s_stepsSeen.push_back(g_StepCount);
    if (s_stepsSeen.size() <= s_modalFrames.size()) s_modalFrames[s_stepsSeen.size() - 1]();
}

class RunnerAsyncDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Platform_HasDisplay()) return;
        s_started = InProcessRunner_Start("tessarin_dialogs", InProcessRunner_BlackRooms(1), nullptr, &s_folder);
    }
    static void TearDownTestSuite() {
        if (Platform_HasDisplay()) InProcessRunner_Stop(s_folder);
    }
    void SetUp() override {
        if (!Platform_HasDisplay()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(s_started) << "the game did not start";
    }
    // What a test left open is answered and delivered, so the next finds no queue.
    void TearDown() override {
        for (int i = 0; i < 4 && InputQueryM_Shown() != nullptr; ++i) {
            PushKey(InputQueryM_Shown()->kind == TEXT_DIALOG_MESSAGE ? SDLK_RETURN : SDLK_ESCAPE);
            Frame();
            Frame();
        }
    }

    static inline std::string s_folder;
    static inline bool s_started = false;
};

TEST_F(RunnerAsyncDialogs, AnInputDialogShowsWhileTheStepsGoOnAndHasTheKeyboard) {
    const int32_t id = static_cast<int32_t>(RealByName("get_string_async", {"Name?", "Ann"}));
    ASSERT_NE(InputQueryM_Shown(), nullptr);
    EXPECT_EQ(InputQueryM_ShownId(), id);
    const int32_t steps = g_StepCount;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(g_StepCount, steps + 3) << "the game steps on under the dialog";
    const TextDialogLayout l = TextDialog_Layout(g_GRDisplay.backBufferWidth, g_GRDisplay.backBufferHeight);
    EXPECT_EQ(DisplayTest_Pixel(static_cast<int32_t>(l.panel.left) + 3, static_cast<int32_t>(l.panel.bottom) - 3),
              kPanelPixel)
        << "the panel is drawn over the frame";
    EXPECT_NE(DisplayTest_Pixel(static_cast<int32_t>(l.panel.left) - 3, static_cast<int32_t>(l.panel.top)),
              kPanelPixel)
        << "the game's frame around it";

    PushKey(SDLK_a);
    PushText("\xC3\xA9x");  // a two-byte letter and one more
    Frame();
    Frame();
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkA}), 0.0) << "the dialog's keys are not the game's";
    EXPECT_EQ(InputQueryM_Shown()->text, "Ann\xC3\xA9x");
    PushKey(SDLK_BACKSPACE);
    PushKey(SDLK_BACKSPACE);  // the whole two-byte letter goes
    PushText(" 12.5abc");
    Frame();
    EXPECT_EQ(Answer(id), "open");
    PushKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(InputQueryM_Shown(), nullptr);
    EXPECT_EQ(Answer(id), "1|Ann 12.5abc");
    Frame();
    EXPECT_EQ(Answer(id), "gone") << "delivered as the Dialog event";
    EXPECT_EQ(RealByName("keyboard_check_pressed", {kVkEnter}), 0.0) << "nor is its Enter";
}

TEST_F(RunnerAsyncDialogs, TwoMessagesOpenInTurnAndOnlyEnterClosesOne) {
    const int32_t first = static_cast<int32_t>(RealByName("show_message_async", {"one"}));
    const int32_t second = static_cast<int32_t>(RealByName("show_message_async", {"two"}));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(InputQueryM_ShownId(), first);
    PushKey(SDLK_ESCAPE);
    Frame();
    EXPECT_EQ(Answer(first), "open") << "a message closes only with OK";
    PushKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(Answer(first), "1|OK");
    EXPECT_EQ(InputQueryM_Shown(), nullptr) << "the next waits for the first's event";
    Frame();
    EXPECT_EQ(Answer(first), "gone");
    EXPECT_EQ(InputQueryM_ShownId(), second);
    EXPECT_EQ(InputQueryM_Shown()->prompt, "two");
    PushKey(SDLK_KP_ENTER);
    Frame();
    EXPECT_EQ(Answer(second), "1|OK");
}

TEST_F(RunnerAsyncDialogs, QuestionsAnswerYesOrNo) {
    const struct {
        SDL_Keycode key;
        const char* answer;
    } cases[] = {{SDLK_RETURN, "1|1"}, {SDLK_y, "1|1"}, {SDLK_ESCAPE, "0|"}, {SDLK_n, "0|"}};
    for (const auto& c : cases) {
        const int32_t id = static_cast<int32_t>(RealByName("show_question_async", {"Sure?"}));
        ASSERT_EQ(InputQueryM_ShownId(), id);
        EXPECT_EQ(InputQueryM_Shown()->kind, TEXT_DIALOG_QUESTION);
        PushKey(c.key);
        Frame();
        EXPECT_EQ(Answer(id), c.answer) << SDL_GetKeyName(c.key);
        Frame();
    }
}

TEST_F(RunnerAsyncDialogs, ALoginTakesAUserNameAndAPasswordWithTab) {
    ScopedConsoleLines trace(&TraceConsole);
    ScopedConsoleLines output(&OutputConsole);
    const struct {
        std::vector<std::function<void()>> input;
        const char* answer;  // status|user|password
    } cases[] = {
        {{[] { PushText("abc"); }, [] { PushKey(SDLK_TAB); }, [] { PushText("p#w"); }, [] { PushKey(SDLK_RETURN); }},
         "4|abc|p#w"},
        {{[] { PushKey(SDLK_TAB); }, [] { PushText("x"); }, [] { PushKey(SDLK_RETURN); }}, "0|#x"},
        {{[] { PushText("abc"); }, [] { PushKey(SDLK_ESCAPE); }}, "0|#"},
    };
    for (const auto& c : cases) {
        const int32_t id = static_cast<int32_t>(RealByName("get_login_async", {"", ""}));
        ASSERT_EQ(InputQueryM_ShownId(), id);
        EXPECT_EQ(InputQueryM_Shown()->caption, "Login");
        for (const auto& step : c.input) {
            step();
            Frame();
        }
        EXPECT_EQ(Answer(id), c.answer);
        Frame();
        EXPECT_EQ(Answer(id), "gone");
    }
    // The defaults fill the fields; the password is shown hidden.
    const int32_t id = static_cast<int32_t>(RealByName("get_login_async", {"ann", "secret"}));
    EXPECT_EQ(InputQueryM_Shown()->text, "ann");
    EXPECT_EQ(InputQueryM_Shown()->password, "secret");
    PushKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(Answer(id), "4|ann|secret");
    Frame();

    // A default past the field's length is cut between two characters, never inside one.
    std::string longName;
    for (int32_t i = 0; i < kTextDialogMaxUnits + 5; ++i) longName += "\xC3\xA9";
    RealByName("get_login_async", {longName.c_str(), ""});
    EXPECT_EQ(InputQueryM_Shown()->text, longName.substr(0, 2 * kTextDialogMaxUnits));
    PushText("z");
    Frame();
    EXPECT_EQ(InputQueryM_Shown()->text.size(), 2u * kTextDialogMaxUnits) << "a full field takes no more";
    for (const std::string& log : {trace.text, output.text}) {
        EXPECT_EQ(log.find("p#w"), std::string::npos) << "a password is never logged";
        EXPECT_EQ(log.find("secret"), std::string::npos) << "a password is never logged";
    }
}

// The modal dialog runs frames of its own: no step runs, its keys are its
// own, and its answer goes to its caller only, never to the open request.
TEST_F(RunnerAsyncDialogs, AModalDialogHoldsTheStepsAndLeavesTheOpenRequestAlone) {
    const int32_t id = static_cast<int32_t>(RealByName("get_string_async", {"Name?", ""}));
    ASSERT_EQ(InputQueryM_ShownId(), id);
    s_stepsSeen.clear();
    s_modalFrames = {[] { IO_QueueChar('x'); }, [] {}, [] {},
                     [] {
                         IO_QueueKeyDown(13, false);
                         IO_QueueKeyUp(13);
                     }};
    const MessagePumpHandler windowPump = ProcessMessages_GetHandler();
    ProcessMessages_SetHandler(ModalPump);
    const std::string answer = TextByName("get_string", {"Modal?", ""});
    ProcessMessages_SetHandler(windowPump);
    EXPECT_EQ(answer, "x");
    ASSERT_EQ(s_stepsSeen.size(), 4u);
    for (const int32_t seen : s_stepsSeen) EXPECT_EQ(seen, s_stepsSeen[0]) << "no step while the modal dialog is up";
    EXPECT_EQ(Answer(id), "open") << "the modal answer is not the asynchronous one's";
    EXPECT_EQ(InputQueryM_ShownId(), id);
    EXPECT_EQ(InputQueryM_Shown()->text, "");
    PushText("y");
    PushKey(SDLK_RETURN);
    Frame();
    EXPECT_EQ(Answer(id), "1|y");
}

}  // namespace
