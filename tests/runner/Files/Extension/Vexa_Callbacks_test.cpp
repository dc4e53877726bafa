// The script callback queue runs queued calls in order with their arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Extension/Vexa_Callbacks.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/MemoryManager.h"

namespace {

// Checks that a flat queue of values is cut into records of script number, argument count and
// arguments, and that the runner gets them in queue order. The fixture installs Recorder as the
// runner and makes a new queue; the tests push raw values, drain the queue and compare what
// Recorder left in s_calls. The queue is reached through the global g_ScriptCallbackQueue, so its
// id must be set before a push.
struct Call {
    int32_t script;
    std::vector<std::string> args;  // reals as numbers, strings quoted
};
std::vector<Call> s_calls;

bool Recorder(int32_t script, int32_t argc, ScriptValue* args) {
    Call call{script, {}};
    // Arguments are kept as text, so a record does not depend on the values after the call. The
    // quotes tell the string "5" from the number 5.
    for (int32_t i = 0; i < argc; ++i) {
        if (args[i].Kind() == VALUE_STRING) call.args.push_back(std::string("'") + ScriptValue_GetText(&args[i]) + "'");
        else call.args.push_back(std::to_string(static_cast<int>(args[i].real)));
    }
    s_calls.push_back(call);
    return true;
}

class CallbackQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_calls.clear();
        ScriptCallbackQueue_Init();
        ScriptCallbackQueue_SetRunner(Recorder);
        g_ScriptCallbackQueue = DsTable_New(&g_DsQueues);
    }
    void TearDown() override {
        // The table needs the id to find the queue, so the id is reset after the destroy.
        DsTable_Destroy(&g_DsQueues, g_ScriptCallbackQueue);
        g_ScriptCallbackQueue = -1;
        ScriptCallbackQueue_SetRunner(nullptr);
        ScriptCallbackQueue_Shutdown();
    }
    static void Push(double d) {
        ScriptValue v = ScriptValue_Real(d);
        DsQueue_Get(g_ScriptCallbackQueue)->Enqueue(&v);
    }
    static void PushText(const char* text) {
        ScriptValue v = ScriptValue_Undefined();
        ScriptValue_InitString(&v, text);
        DsQueue_Get(g_ScriptCallbackQueue)->Enqueue(&v);
        ScriptValue_Free(&v);
    }
};

TEST_F(CallbackQueueTest, RecordsRunInQueueOrderWithTheirArguments) {
    Push(-1);  // dropped
    Push(7);
    Push(0);   // script 7, no arguments
    Push(3);
    Push(2.9);  // the count truncates to 2
    PushText("a");
    Push(5);
    PushText("s");  // a string cannot start a record: dropped
    Push(4);
    Push(1);
    PushText("last");
    ScriptCallbackQueue_Drain();
    ASSERT_EQ(s_calls.size(), 3u);
    EXPECT_EQ(s_calls[0].script, 7);
    EXPECT_TRUE(s_calls[0].args.empty());
    EXPECT_EQ(s_calls[1].script, 3);
    EXPECT_EQ(s_calls[1].args, (std::vector<std::string>{"'a'", "5"}));
    EXPECT_EQ(s_calls[2].script, 4);
    EXPECT_EQ(s_calls[2].args, (std::vector<std::string>{"'last'"}));
    // Dropped values are consumed too: eleven pushes, three calls, nothing left.
    EXPECT_EQ(DsQueue_Get(g_ScriptCallbackQueue)->Size(), 0);
}

TEST_F(CallbackQueueTest, ACountBeyondTheQueueTakesWhatIsThereAndNoQueueIsNothingToDo) {
    Push(2);
    Push(10);  // ten arguments promised
    // The one value that remains becomes the sole argument of script 2.
    Push(1);
    ScriptCallbackQueue_Drain();
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].args, (std::vector<std::string>{"1"}));

    s_calls.clear();
    const int32_t queue = g_ScriptCallbackQueue;
    g_ScriptCallbackQueue = -1;
    ScriptCallbackQueue_Drain();
    EXPECT_TRUE(s_calls.empty());
    // The id goes back so that TearDown destroys the queue made in SetUp.
    g_ScriptCallbackQueue = queue;
}

}  // namespace
