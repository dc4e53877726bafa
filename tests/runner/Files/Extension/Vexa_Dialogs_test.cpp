// The asynchronous dialogs: one on screen at a time, oldest first, the next
// opening only after the answer to the one before was delivered; the answers
// as the "Dialog" event's map; this platform's own answers.

#include <cstdio>
#include <string>
#include <vector>

#include "../Run/StepDriver.h"
#include "../Support/DsMapEntryText.h"
#include "Files/Extension/Vexa_Dialogs.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Switches.h"

namespace {

// async_load's entries, "key=value", in the Dialog event.
std::vector<std::vector<std::string>> s_events;
std::vector<int32_t> s_opened;  // the ids the opener was given
std::vector<size_t> s_eventsWhenOpened;  // how many Dialog events had run by then

// Notes the opening and gives no answer, so the dialog stays on screen until the test completes
// the request itself. The event count is taken inside the opener, the one place where the order of
// opening and delivery can be seen.
void OpenOnly(int32_t id, DialogKind, const char*, const char*, const char*) {
    s_opened.push_back(id);
    s_eventsWhenOpened.push_back(s_events.size());
}

class DialogTest : public StepTest {
protected:
    void SetUp() override {
        DsTable_Destroy(&g_DsMaps, DsMap_CreateFromPairs(0));  // the map table grows once: before counting
        StepTest::SetUp();
        Async_ResetForTests();
        // Hooks the delivery of finished requests into the step; the tests rely on it when they
        // expect DoAStep to turn an answer into a Dialog event.
        g_StepServices.asyncDeliver = Platform_HandleAsync;
        s_events.clear();
        s_opened.clear();
        s_eventsWhenOpened.clear();
        // One object with code for the Dialog event and one instance in the room: a delivered
        // answer then runs the code hook below once, and the size of s_events counts deliveries.
        AddObject(-1, {{EVENT_OTHER, ASYNC_EVENT_DIALOG, 1}});
        LoadRooms({Room({InstanceRec{.id = 100001}})});
        StartGame();
        Steps(1);
        // Reads the map while the event runs and keeps six strings in a fixed order: 0 id, 1
        // result, 2 value, 3 username, 4 password, 5 status. The tests index by these positions,
        // so a new key belongs at the end.
        OnCodeRun() = [](int32_t, CInstance*, CInstance*) {
            std::vector<std::string> seen;
            for (const char* k : {"id", "result", "value", "username", "password", "status"})
                seen.push_back(EntryText(DsMap_Get(g_RunState.asyncLoad), k));
            s_events.push_back(seen);
        };
    }
    void TearDown() override {
        // The opener and the text-entry dialog are hooks that outlive a test; null removes them,
        // so the next test does not inherit a fake.
        InputQuery_SetOpener(nullptr);
        InputQuery_SetTextEntry(nullptr);
        Async_ResetForTests();
        StepTest::TearDown();
    }
};

TEST_F(DialogTest, OneDialogAtATimeTheNextOpensAfterTheAnswerWasDelivered) {
    InputQuery_SetOpener(OpenOnly);
    const int32_t first = InputQuery_ShowMessageAsync("Game", "one");
    const int32_t second = InputQuery_ShowMessageAsync("Game", "two");
    EXPECT_EQ(second, first + 1);
    // Checked before any step: the first dialog opens inside the call that asks for it, while the
    // second request waits.
    EXPECT_EQ(s_opened, std::vector<int32_t>{first}) << "only the oldest is on screen";
    DoAStep();
    EXPECT_TRUE(s_events.empty()) << "no answer yet";

    InputQuery_CompleteRequest(second, 1, "OK");  // not on screen: ignored
    InputQuery_CompleteRequest(first, 1, "OK");
    InputQuery_CompleteRequest(first, 0, "twice");  // answered already: ignored
    EXPECT_EQ(s_opened.size(), 1u) << "the next opens only after the event ran";
    // This step delivers the first answer and then opens the second dialog, in that order.
    DoAStep();
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0][0], "id=" + std::to_string(first));
    EXPECT_EQ(s_events[0][1], "result=<none>") << "a message's map holds id and status only";
    EXPECT_EQ(s_events[0][5], "status=1");
    EXPECT_EQ(s_opened, (std::vector<int32_t>{first, second}));
    // No event had run when the first dialog opened, and one had when the second did. Had the
    // second opened before the delivery, this would read 0, 0.
    EXPECT_EQ(s_eventsWhenOpened, (std::vector<size_t>{0, 1})) << "the second opened after the first's event";

    InputQuery_CompleteRequest(second, 1, "OK");
    InputQuery_CompleteRequest(first, 0, "late");  // delivered already: dropped
    DoAStep();
    ASSERT_EQ(s_events.size(), 2u);
    EXPECT_EQ(s_events[1][0], "id=" + std::to_string(second));
    EXPECT_EQ(s_opened.size(), 2u);
    // No request record stays in the list once both answers are delivered.
    EXPECT_EQ(Async_GetHead(), nullptr);
}

// A scripted answer for the next dialog.
struct Answer {
    DialogKind kind;
    int32_t status;  // input and question
    const char* first;
    const char* second;  // a login's password
};
Answer s_answer;

// Answers from within the opener, so the request is complete before the call that made it has
// returned its id. For that reason s_answer must be set before the request is made.
void AnswerAtOnce(int32_t id, DialogKind, const char*, const char*, const char*) {
    // A login has its own completion with two texts, and the status field of Answer is not read
    // for it. The event still carries a status: 4 for "ann" and 0 for an empty name, as the table
    // below expects.
    if (s_answer.kind == DIALOG_LOGIN) InputQuery_CompleteLogin(id, s_answer.first, s_answer.second);
    else InputQuery_CompleteRequest(id, s_answer.status, s_answer.first);
}

TEST_F(DialogTest, AnswersBecomeTheEventMap) {
    InputQuery_SetOpener(AnswerAtOnce);
    const struct {
        Answer answer;
        std::vector<std::string> map;  // result, value, username, password, status
    } cases[] = {
        {{DIALOG_INPUT, 1, " 12.5abc", nullptr},
         {"result= 12.5abc", "value=12.5", "username=<none>", "password=<none>", "status=1"}},
        {{DIALOG_INPUT, 1, "abc", nullptr},
         {"result=abc", "value=0", "username=<none>", "password=<none>", "status=1"}},
        {{DIALOG_INPUT, 0, "", nullptr},
         {"result=", "value=0", "username=<none>", "password=<none>", "status=0"}},
        {{DIALOG_QUESTION, 1, "1", nullptr},
         {"result=1", "value=1", "username=<none>", "password=<none>", "status=1"}},
        {{DIALOG_QUESTION, 0, "", nullptr},
         {"result=", "value=0", "username=<none>", "password=<none>", "status=0"}},
        {{DIALOG_LOGIN, 0, "ann", "p#w"},
         {"result=<none>", "value=<none>", "username=ann", "password=p#w", "status=4"}},
        {{DIALOG_LOGIN, 0, "", "x"},
         {"result=<none>", "value=<none>", "username=", "password=x", "status=0"}},
        {{DIALOG_LOGIN, 0, "", ""},
         {"result=<none>", "value=<none>", "username=", "password=", "status=0"}},
    };
    // The cases share one run, so the recorded events are cleared for each; otherwise the size
    // check after the step would count those of earlier cases.
    for (const auto& c : cases) {
        s_answer = c.answer;
        s_events.clear();
        int32_t id = -1;
        if (c.answer.kind == DIALOG_INPUT) id = InputQuery_GetStringAsync("Game", "Name?", "default");
        else if (c.answer.kind == DIALOG_QUESTION) id = InputQuery_ShowQuestionAsync("Game", "Sure?");
        else id = InputQuery_GetLoginAsync("user", "secret");
        DoAStep();
        ASSERT_EQ(s_events.size(), 1u) << c.answer.first;
        EXPECT_EQ(s_events[0][0], "id=" + std::to_string(id));
        // Skips the id at position 0, which differs from case to case and was checked on its own,
        // and compares the other five entries with the row.
        EXPECT_EQ(std::vector<std::string>(s_events[0].begin() + 1, s_events[0].end()), c.map) << c.answer.first;
    }
}

// Once the map holds the login's texts, the record's copy of the password is wiped.
TEST_F(DialogTest, ALoginsBufferIsWipedOnceTheMapHoldsIt) {
    s_answer = {DIALOG_LOGIN, 0, "ann", "p#w"};
    InputQuery_SetOpener(AnswerAtOnce);
    const int32_t id = InputQuery_GetLoginAsync("user", "secret");
    // The record is fetched before any step, since delivery would take it off the list. It is
    // already complete because the opener answered at once.
    HTTP_REQ_CONTEXT* record = Async_FindRequest(id);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_state, HTTP_STATE_COMPLETE);
    // Eight bytes hold "ann" and "p#w" with a closing 0 each: 3 + 1 + 3 + 1.
    ASSERT_EQ(record->m_bufferSize, 8);
    int32_t map = -1;
    // Runs the completion by hand in place of a step, so that the record can still be inspected
    // afterwards. The map it makes is then this test's to destroy.
    EXPECT_EQ(record->m_completion(record, nullptr, &map), ASYNC_EVENT_DIALOG);
    EXPECT_EQ(EntryText(DsMap_Get(map), "password"), "password=p#w");
    EXPECT_EQ(EntryText(DsMap_Get(map), "username"), "username=ann");
    // The length is given explicitly on both sides; built as C strings, both would end at the
    // first 0 and the check would pass after one wiped byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->m_pBuffer), 8), std::string(8, '\0'));
    DsTable_Destroy(&g_DsMaps, map);
}

// Leading blanks and a sign are accepted, and reading stops at the first character that does not
// fit. An exponent counts only when digits follow it: "1e3x" is 1000, but "5e" and "5e+" are 5.
// Unlike with strtod, "0x10", "inf" and "nan" all give 0.
TEST(DialogAnswerValue, TheLeadingDecimalNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{" 12.5abc", 12.5}, {"abc", 0},  {"-.5", -0.5}, {"+3", 3},    {"1e3x", 1000}, {"5e", 5},
                 {"5e+", 5},         {".", 0},    {"0x10", 0},   {" inf", 0},  {"nan", 0},     {"", 0},
                 {"\t7", 7},         {"1.5.2", 1.5}};
    for (const auto& c : cases) EXPECT_EQ(InputQuery_AnswerValue(c.text), c.value) << c.text;
    EXPECT_EQ(InputQuery_AnswerValue(nullptr), 0.0);
}

// Headless no box is shown: a question answers no, a message OK, and the
// text-entry dialogs (with no text-entry dialog installed) cancelled.
TEST_F(DialogTest, HeadlessThePlatformAnswersAsCancelled) {
    const bool headless = g_isHeadless;
    g_isHeadless = true;
    // No opener is installed here, so the platform's own one runs. It answers without waiting for
    // anybody, which is why a single step can get through all four requests.
    InputQuery_ShowQuestionAsync("Game", "Quit?");
    InputQuery_ShowMessageAsync("Game", "Saved");
    InputQuery_GetStringAsync("Game", "Name?", "Ann");
    InputQuery_GetLoginAsync("ann", "pw");
    DoAStep();
    g_isHeadless = headless;
    ASSERT_EQ(s_events.size(), 4u) << "each opens after the one before was delivered, in the same phase";
    EXPECT_EQ(s_events[0][1], "result=");
    EXPECT_EQ(s_events[0][5], "status=0") << "no";
    EXPECT_EQ(s_events[1][5], "status=1") << "OK";
    EXPECT_EQ(s_events[2][1], "result=");
    EXPECT_EQ(s_events[2][5], "status=0");
    EXPECT_EQ(s_events[3][3], "username=");
    EXPECT_EQ(s_events[3][5], "status=0");
}

// What the text-entry dialog was given, and how it answers.
std::vector<std::string> s_asked;
bool s_accept = true;

// Stands in for the text-entry dialog. "<null>" shows up in s_asked when a null pointer arrives.
// The added "!" proves that an answer came from here and is not the preset handed back, and a
// refusal leaves the answer unwritten.
bool FakeTextEntry(const char* caption, const char* prompt, const char* preset, std::string* answer) {
    s_asked = {caption != nullptr ? caption : "<null>", prompt != nullptr ? prompt : "<null>",
               preset != nullptr ? preset : "<null>"};
    if (s_accept) *answer = std::string(preset) + "!";
    return s_accept;
}

// This platform's input requests open the text-entry dialog with their
// texts; its answer completes the request. The preset is cut to 8194 bytes,
// back to the start of a code point.
TEST_F(DialogTest, InputRequestsAreAnsweredByTheTextEntryDialog) {
    InputQuery_SetTextEntry(FakeTextEntry);
    s_accept = true;
    const int32_t id = InputQuery_GetStringAsync("Game", "Name?", "Ann");
    // The dialog has run by the time the request call returns; the step below only delivers its
    // answer.
    EXPECT_EQ(s_asked, (std::vector<std::string>{"Game", "Name?", "Ann"}));
    DoAStep();
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0], (std::vector<std::string>{"id=" + std::to_string(id), "result=Ann!", "value=0",
                                                     "username=<none>", "password=<none>", "status=1"}));
    s_accept = false;
    InputQuery_GetStringAsync("Game", "Age?", "12");
    DoAStep();
    ASSERT_EQ(s_events.size(), 2u);
    // After a cancel the result is empty, not the preset "12".
    EXPECT_EQ(s_events[1][1], "result=");
    EXPECT_EQ(s_events[1][5], "status=0");

    std::string euros;
    for (int i = 0; i < 3000; ++i) euros += "\xE2\x82\xAC";  // 9000 bytes of three-byte code points
    std::string answer = "kept";
    EXPECT_FALSE(InputQuery_GetString("Game", "Sum?", euros.c_str(), &answer));
    // 8194 bytes hold 2731 code points of three bytes, 8193 in all, and one byte of the next. That
    // lone byte is dropped, since a split code point would be invalid UTF-8.
    EXPECT_EQ(s_asked[2], euros.substr(0, 8193)) << "2731 whole code points";
    EXPECT_EQ(answer, "kept") << "a cancelled dialog leaves the answer alone";
    s_accept = true;
    EXPECT_TRUE(InputQuery_GetString("Game", "Sum?", nullptr, &answer));
    // A null preset reaches the dialog as an empty text, so the accepted answer is just "!".
    EXPECT_EQ(s_asked[2], "");
    EXPECT_EQ(answer, "!");
    InputQuery_SetTextEntry(nullptr);
    EXPECT_FALSE(InputQuery_GetString("Game", "Sum?", "x", &answer)) << "no dialog: cancelled";
}

}  // namespace
