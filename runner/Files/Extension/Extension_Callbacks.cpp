/*
 * Gives an extension library four entry points into the runner and guards each of them.
 * ExtensionCallbacks_HandTo records the calling thread and passes the addresses over; every
 * callback then compares its own thread with the recorded one before it touches a map. Those that
 * take a map index also look the map up, and refusals are logged.
 */
#include "Files/Extension/Extension_Callbacks.h"

#include <cstdarg>
#include <thread>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/Console.h"

namespace {

// Until a hand-over sets it, this matches no running thread, so every callback is refused.
std::thread::id s_mainThread;

bool OnMainThread(const char* callback) {
    if (std::this_thread::get_id() == s_mainThread) return true;
    TraceConsole->Output("Extension callback %s refused: it was called from a thread other than the main thread\n",
                         callback);
    return false;
}

bool MapExists(const char* callback, int32_t map) {
    if (DsMap_Get(map) != nullptr) return true;
    TraceConsole->Output("Extension callback %s: map %d does not exist\n", callback, map);
    return false;
}

}  // namespace

void ExtensionCallbacks_HandTo(void* registerEntry) {
    if (registerEntry == nullptr) return;
    // Recorded before the call, since a library may use the callbacks from inside its register
    // entry.
    s_mainThread = std::this_thread::get_id();
    reinterpret_cast<ExtensionRegisterCallbacks>(registerEntry)(
        reinterpret_cast<void*>(&ExtensionCallback_PostMapEvent), reinterpret_cast<void*>(&ExtensionCallback_CreateMap),
        reinterpret_cast<void*>(&ExtensionCallback_AddReal), reinterpret_cast<void*>(&ExtensionCallback_AddText));
}

void ExtensionCallback_PostMapEvent(int32_t map, int32_t eventNumber) {
    // The thread test must come first, because MapExists already reads the map table.
    if (!OnMainThread("post map event") || !MapExists("post map event", map)) return;
    Async_PostMapEvent(map, eventNumber);
}

int32_t ExtensionCallback_CreateMap(int32_t count, ...) {
    if (!OnMainThread("create map")) return -1;
    va_list pairs;
    va_start(pairs, count);
    const int32_t map = DsMap_CreateFromPairsV(count, pairs);
    va_end(pairs);
    return map;
}

void ExtensionCallback_AddReal(int32_t map, const char* key, double value) {
    if (!OnMainThread("add real") || !MapExists("add real", map)) return;
    DsMap_AddRealUnchecked(map, key, value);
}

void ExtensionCallback_AddText(int32_t map, const char* key, const char* value) {
    if (!OnMainThread("add text") || !MapExists("add text", map)) return;
    DsMap_AddStringUnchecked(map, key, value);
}
