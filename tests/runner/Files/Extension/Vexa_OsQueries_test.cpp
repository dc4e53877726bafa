// OS and device queries, the pause event and the priority level.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
#include <string>

#include "ConsoleLines.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Device.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Linux/CommonServicesM.h"
#include "Linux/PlatformServicesM.h"
#include "Linux/PlayforgeM.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/MemoryManager.h"

namespace {

// Runs the OS, device, pause and priority built-ins directly through their handlers, with no
// script running, and checks the ScriptValue each call leaves. Text and Real make an argument-free
// call and turn the result into a plain C++ value. The environment, the query services, the pause
// event and the step hooks belong to the whole process, so a test sets the state it needs first
// and puts shared state back afterwards. The pause tests depend on order: a request or focus
// event, then an update, then the query. Text copies the characters before freeing the result that
// holds them.
std::string Text(BuiltinFunctionHandler handler) {
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, 0, nullptr);
    const char* t = ScriptValue_GetText(&result);
    std::string text = t != nullptr ? t : "";
    ScriptValue_Free(&result);
    return text;
}

double Real(BuiltinFunctionHandler handler) {
    ScriptValue result = ScriptValue_Undefined();
    handler(&result, nullptr, nullptr, 0, nullptr);
    // NaN compares false with everything, itself included, so a result of the wrong kind fails
    // both EXPECT_EQ and EXPECT_GE instead of passing as 0.
    return result.Kind() == VALUE_REAL ? result.real : NAN;
}

// Sets LANG for one test, clearing the variables that outrank it.
class LocaleScope {
public:
    explicit LocaleScope(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv, because the pointer from getenv need not
            // survive a change to the environment. The optional keeps "not set" apart from "set to
            // an empty string".
            saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }
    // Runs at the end of each block, so one locale never leaks into the next. A variable that was
    // absent is removed again, not left behind as an empty one.
    ~LocaleScope() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(OsQueries, LanguageAndRegionComeFromTheUsersLocaleThroughTheLanguageTable) {
    EXPECT_STREQ(Os_LanguageCodeForId(0x06), "da");
    EXPECT_STREQ(Os_LanguageCodeForId(0x29), "--") << "0x29 is not in the table";
    EXPECT_STREQ(Os_LanguageCodeForId(0x92), "ku");
    {
        LocaleScope scope("da_DK.UTF-8");
        EXPECT_EQ(Text(F_OsGetLanguage), "da");
        EXPECT_EQ(Text(F_OsGetRegion), "DK");
    }
    {
        // The two halves are answered separately: "xx" has no entry in the language table and
        // gives "--", while "YY" is still returned as the region.
        LocaleScope scope("xx_YY");
        EXPECT_EQ(Text(F_OsGetLanguage), "--");
        EXPECT_EQ(Text(F_OsGetRegion), "YY");
    }
    {
        // "C" names neither language nor region, so the language falls back to "en" and the region
        // to an empty text.
        LocaleScope scope("C");
        EXPECT_EQ(Text(F_OsGetLanguage), "en");
        EXPECT_EQ(Text(F_OsGetRegion), "");
    }
}

TEST(OsQueries, FixedDesktopAnswers) {
    EXPECT_EQ(Real(F_CodeIsCompiled), 1.0);
    EXPECT_EQ(Real(F_VexaGetPlatform), 0.0);
    EXPECT_EQ(Real(F_VexaGetDevice), -1.0);
    EXPECT_EQ(Real(F_DeviceGetTiltX), 0.0);
    EXPECT_EQ(Real(F_DeviceIsKeypadOpen), 0.0);
    EXPECT_EQ(Os_GetType(), 0) << "the game's data was made for os_windows";
    const double a = Real(F_GetTimer);
    const double b = Real(F_GetTimer);
    // Equality is allowed because both reads can land on the same microsecond.
    EXPECT_GE(b, a) << "the microsecond clock does not run backwards";
}

TEST(OsQueries, WithNoVideoAdapterOsGetInfoIsAnEmptyMapTheGameOwns) {
    // The reset state reports no video adapter, and the built-in must still create a map, so the
    // id is valid and the count is 0.
    OsQueryServices_Reset();
    const double id = Real(F_OsGetInfo);
    CDS_Map* map = DsMap_Get(static_cast<int32_t>(id));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetCount(), 0);
    // Answers true for index 0 only, so a caller that counts upwards finds exactly one adapter.
    // That one adapter is enough for the map to hold its five entries.
    g_OsQueryServices.videoAdapter = [](int32_t i, const char** d, const char** n) {
        *d = "Soft Adapter";
        *n = "\\\\.\\DISPLAY1";
        return i == 0;
    };
    const double second = Real(F_OsGetInfo);
    CDS_Map* info = DsMap_Get(static_cast<int32_t>(second));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetCount(), 5);
    OsQueryServices_Reset();
    // The maps stay in g_DsMaps after the query, as each call makes one that its caller must
    // destroy by id.
    DsTable_Destroy(&g_DsMaps, static_cast<int32_t>(id));
    DsTable_Destroy(&g_DsMaps, static_cast<int32_t>(second));
}

TEST(PauseEvent, TwoDeactivationsInOneStepGiveOnePausedStepAndTwoLines) {
    ScopedConsoleLines trace(&TraceConsole);
    PauseEvent_Reset();
    // Both requests come before an update, so they fold into one: the first update starts the
    // pause, the second ends it, and the third finds nothing to do and adds no line.
    PauseEvent_Request();
    PauseEvent_Request();
    PauseEvent_Update();
    EXPECT_EQ(Real(F_OsIsPaused), 1.0);
    PauseEvent_Update();
    EXPECT_EQ(Real(F_OsIsPaused), 0.0);
    PauseEvent_Update();
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"Pause event has been registered for this frame",
                                                        "Pause event has been unregistered"}));
}

// Each ask returns a text that the caller must release with MemoryManager_Free, so the two are
// compared first and then freed separately.
TEST(MachineId, SameTextOnEveryAskAndNeverEmpty) {
    char* a = Os_GetMachineIdText();
    char* b = Os_GetMachineIdText();
    EXPECT_STRNE(a, "");
    EXPECT_STREQ(a, b);
    EXPECT_EQ(std::strchr(a, '\n'), nullptr);
    MemoryManager_Free(a);
    MemoryManager_Free(b);
}

TEST(ProgramPriority, LevelsRoundHalfToEven) {
    // 2.5 goes down to 2 and 3.5 up to 4, the even neighbour each time. Rounding halves away from
    // zero would give 3 and -3 for 2.5 and -2.5.
    ScriptValue v = ScriptValue_Real(2.5);
    EXPECT_EQ(Priority_Level(&v), 2);
    v = ScriptValue_Real(3.5);
    EXPECT_EQ(Priority_Level(&v), 4);
    v = ScriptValue_Real(-2.5);
    EXPECT_EQ(Priority_Level(&v), -2);
}

TEST(PauseEvent, TheWindowLosingTheForegroundPausesTheNextStep) {
    ScopedConsoleLines trace(&TraceConsole);
    PauseEvent_Reset();
    Runner_InstallModuleServices();
    ASSERT_TRUE(Win32_InitCommonServices(nullptr));
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL copies the event into its queue, and ProcessMessages takes it from there. The focus loss
    // only records a request; the pause becomes visible when afterInputUpdate runs, and the next
    // run clears it.
    SDL_PushEvent(&event);
    ProcessMessages();
    EXPECT_EQ(Real(F_OsIsPaused), 0.0) << "not before the step's tick";
    g_StepServices.afterInputUpdate();
    EXPECT_EQ(Real(F_OsIsPaused), 1.0);
    g_StepServices.afterInputUpdate();
    EXPECT_EQ(Real(F_OsIsPaused), 0.0);
    // Undoes the start-up and the installed hooks, so later tests neither receive window events
    // nor run these services.
    Win32_GdiplusShutdown();
    Win32_SetEventHandler(nullptr);
    StepServices_Reset();
    RunServices_Reset();
}


// The runner hands the window built-ins its main window, device and caption.
TEST(WindowLink, TheRunnersWindowAndDeviceReachTheBuiltins) {
    Runner_InstallModuleServices();
    ScriptValue title = ScriptValue_Undefined();
    // The escapes are the UTF-8 bytes of an accented e, and the caption must return them
    // unchanged. Each hex escape ends at the next character that is not a hex digit, here the "t"
    // or a backslash.
    ScriptValue_SetString(&title, "Tessarin \xC3\xA9t\xC3\xA9");
    ScriptValue result = ScriptValue_Undefined();
    F_SetApplicationTitle(&result, nullptr, nullptr, 1, &title);
    EXPECT_STREQ(GR_Window_GetCaption(), "Tessarin \xC3\xA9t\xC3\xA9");
    ScriptValue_Free(&title);
    ScriptValue handle = ScriptValue_Undefined(), device = ScriptValue_Undefined();
    F_WindowHandle(&handle, nullptr, nullptr, 0, nullptr);
    F_WindowDevice(&device, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(handle.ptr, static_cast<void*>(GR_Window_Handle()));
    EXPECT_EQ(device.ptr, static_cast<void*>(g_pGRDevice));
    GR_Window_ResetState();
    Win32_SetEventHandler(nullptr);
    StepServices_Reset();
    RunServices_Reset();
}

}  // namespace
