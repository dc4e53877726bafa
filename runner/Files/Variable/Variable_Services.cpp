/*
 * Routes each request to its hook in the shared table, or to a fallback while that hook is null.
 * The table is consulted on every call, so installing or resetting a hook counts from the next
 * call on. The platform fallbacks ask the running system; the others answer -1 or false, or do
 * nothing.
 */
#include "Files/Variable/Variable_Services.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

VariableServices g_VariableServices{};

namespace {

// The executable's path from /proc, read once.
const char* DefaultExePath() {
    static char s_path[4096];
    static bool s_known = false;
    if (!s_known) {
        s_known = true;
        // readlink adds no terminator, hence the spare byte; a failure gives an empty string,
        // which is then kept for later calls.
        ssize_t n = readlink("/proc/self/exe", s_path, sizeof s_path - 1);
        s_path[n > 0 ? n : 0] = '\0';
    }
    return s_path;
}

bool DefaultCurrentTm(struct tm* out) {
    time_t now = time(nullptr);
    return now != static_cast<time_t>(-1) && localtime_r(&now, out) != nullptr;
}

// The kernel's major and minor version.
int32_t DefaultOsVersion() {
    struct utsname name{};
    int major = 0, minor = 0;
    if (uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return -1;
    // These bounds keep the packed result within int32_t: 6.1 gives 6 * 65536 + 1 = 393217, and
    // 32767.65535 gives exactly 2147483647.
    if (major < 0 || major > 32767 || minor < 0 || minor > 65535) return -1;
    return major * 65536 + minor;
}

}  // namespace

bool VariableServices_RoomExists(int32_t index) {
    return g_VariableServices.roomExists != nullptr && g_VariableServices.roomExists(index);
}

int32_t VariableServices_RoomOrderFirst() {
    return g_VariableServices.roomOrderFirst != nullptr ? g_VariableServices.roomOrderFirst() : -1;
}

int32_t VariableServices_RoomOrderLast() {
    return g_VariableServices.roomOrderLast != nullptr ? g_VariableServices.roomOrderLast() : -1;
}

void VariableServices_EventPerformAll(int32_t type, int32_t number) {
    if (g_VariableServices.eventPerformAll != nullptr) g_VariableServices.eventPerformAll(type, number);
}

// The sizes are zeroed before the hook runs, so a caller may ignore the result and still read
// defined numbers.
bool VariableServices_BackgroundSize(int32_t index, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    return g_VariableServices.backgroundSize != nullptr && g_VariableServices.backgroundSize(index, width, height);
}

const char* VariableServices_ExePath() {
    const char* path = g_VariableServices.exePath != nullptr ? g_VariableServices.exePath() : DefaultExePath();
    return path != nullptr ? path : "";
}

bool VariableServices_CurrentTm(struct tm* out) {
    std::memset(out, 0, sizeof *out);
    bool ok = g_VariableServices.currentTm != nullptr ? g_VariableServices.currentTm(out) : DefaultCurrentTm(out);
    // A failing source may have filled some fields already, so they are cleared again.
    if (!ok) std::memset(out, 0, sizeof *out);
    return ok;
}

int32_t VariableServices_OsVersion() {
    return g_VariableServices.osVersion != nullptr ? g_VariableServices.osVersion() : DefaultOsVersion();
}

void VariableServices_Reset() { g_VariableServices = VariableServices{}; }
