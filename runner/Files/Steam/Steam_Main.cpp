#include "Files/Steam/Steam_Main.h"

#include <cstdio>
#include <cstdlib>

#include "Files/Extension/Extension_External.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_Services.h"
#include "Platform/Console.h"

namespace {

constexpr size_t kAppIdPathLimit = 1024;
constexpr const char* kLibraryName = "steam_api.dll";
constexpr const char* kLoadFailure = "Error loading steam_api.dll";

struct SteamModule {
    bool initialised = false;
    bool failed = false;
};
SteamModule s_steam;

// Writes the app id as decimal text; the trace says where, or that it could not.
void WriteAppIdFile(int32_t appId) {
    const std::string path = Steam_AppIdFilePath(VariableServices_ExePath());
    if (path.empty()) {
        TraceConsole->Output("Failed to open %s\n", "steam_appid.txt");
        return;
    }
    TraceConsole->Output("steamfile:%s\n", path.c_str());
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        TraceConsole->Output("Failed to open %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

}  // namespace

std::string Steam_AppIdFilePath(const char* executablePath) {
    std::string folder = executablePath != nullptr ? executablePath : "";
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    std::string path = folder + "/steam_appid.txt";
    return path.size() < kAppIdPathLimit ? path : std::string();
}

void Steam_Startup() {
    if (s_steam.initialised || s_steam.failed) {
        TraceConsole->Output("Steam already initialised\n");
        return;
    }
    const auto appId = static_cast<int32_t>(g_SteamAppId);
    if (appId == 0) return;  // Steam stays off
    if (appId > 0) WriteAppIdFile(appId);
    else TraceConsole->Output("Steam being initialised with appId %d\n", std::abs(appId));
    TraceConsole->Output("Steam_Init\n");
    // The service's library is not part of this platform: its load fails as a
    // missing library's does, nothing is opened, and the start-up fails for good.
    TraceConsole->Output("ERROR: Failed to load %s error %d\n", kLibraryName, kLoadErrorNotFound);
    TraceConsole->Output("Failed LoadSteamLib() call: %s\n", kLoadFailure);
    s_steam.failed = true;
    TraceConsole->Output("SteamInit failed: %s\n", kLoadFailure);
}

bool Steam_IsInitialised() { return s_steam.initialised; }

void Steam_Shutdown() {
    if (!s_steam.initialised) return;
    TraceConsole->Output("Steam_Shutdown\n");
    s_steam.initialised = false;
}

void Steam_ResetForTests() { s_steam = SteamModule{}; }
