#include "Files/Extension/Vexa_Callbacks.h"

#include <cmath>
#include <vector>

#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/Thread.h"

int32_t g_ScriptCallbackQueue = -1;

namespace {

Mutex* s_lock = nullptr;
ScriptCallbackRunner s_runner = nullptr;

bool RunWithScriptCall(int32_t script, int32_t argc, ScriptValue* args) {
    ScriptArrayRow row{argc, args};
    ScriptValue result = ScriptValue_Undefined();
    const bool ran = Script_Call(script, nullptr, nullptr, argc, &result, &row);
    ScriptValue_Free(&result);
    return ran;
}

bool IsReal(const ScriptValue* v) { return v->Kind() == VALUE_REAL; }

// One value out of the queue, copied with its own kind; undefined when the queue ran dry.
ScriptValue TakeCopy(CDS_Queue* queue) {
    ScriptValue copy = ScriptValue_Undefined();
    if (ScriptValue* slot = queue->Dequeue()) copy.Assign(*slot);
    return copy;
}

}  // namespace

void ScriptCallbackQueue_Init() {
    if (s_lock == nullptr) s_lock = (new Mutex())->Init("comspflcallbacks");
}

void ScriptCallbackQueue_Shutdown() {
    if (s_lock == nullptr) return;
    s_lock->Destroy();
    delete s_lock;
    s_lock = nullptr;
}

Mutex* ScriptCallbackQueue_Lock() { return s_lock; }

void ScriptCallbackQueue_SetRunner(ScriptCallbackRunner runner) { s_runner = runner; }

void ScriptCallbackQueue_Drain() {
    if (g_ScriptCallbackQueue == -1) return;
    if (s_lock != nullptr) s_lock->Lock();
    CDS_Queue* queue = DsQueue_Get(g_ScriptCallbackQueue);
    while (queue != nullptr && queue->Size() >= 1) {
        ScriptValue* head = queue->Dequeue();
        if (!IsReal(head) || head->real < 0.0 || std::isnan(head->real)) continue;
        const auto script = static_cast<int32_t>(head->real);
        ScriptValue count = TakeCopy(queue);
        double n = count.Kind() == VALUE_UNDEFINED ? 0.0 : (IsReal(&count) ? count.real : 0.0);
        ScriptValue_Free(&count);
        // A count beyond what is queued takes what is there.
        if (!(n > 0.0)) n = 0.0;
        if (n > queue->Size()) n = queue->Size();
        const auto argc = static_cast<int32_t>(n);
        std::vector<ScriptValue> args(static_cast<size_t>(argc));
        for (ScriptValue& arg : args) arg = TakeCopy(queue);
        const ScriptCallbackRunner run = s_runner != nullptr ? s_runner : RunWithScriptCall;
        run(script, argc, args.data());
        for (ScriptValue& arg : args) ScriptValue_SetUndefined(&arg);  // what the call left (Script_Call consumes them)
        // The next record may have been queued by the script: read the queue again.
        queue = DsQueue_Get(g_ScriptCallbackQueue);
    }
    if (s_lock != nullptr) s_lock->Unlock();
}
