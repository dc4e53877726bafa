#include "Linux/PlayforgeM.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_CRC32.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Statics.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Math.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Function_Network.h"
#include "Files/Option/Option.h"
#include "Files/Particle/Function_Particle.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Score.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Runner/TexturePage_Ahead.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Function_Sound.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Support/Support_Stream.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Linux/CommandLineM.h"
#include "Linux/CommonServicesM.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/ProcessMessagesM.h"
#include "Linux/QuitRequestM.h"
#include "Platform/Console.h"
#include "Files/javascript/JS_CoreMethods.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"
#include "Platform/Timing.h"

namespace {

constexpr unsigned kStartupRandomSeed = 1;  // the C library's generator, the same at every start
constexpr int32_t kCirclePrecision = 24;

// -noerrors was given in this pass: the option defaults of the full pass must not undo it.
bool s_noErrorsRequested = false;
// The game did not start in this pass (none found, the container refused, or a
// preparation step failed): the process ends with kExitNoGame.
bool s_gameNotStarted = false;

// --- built-in families -------------------------------------------------------------------

using Registrar = void (*)();

struct FamilySlot {
    const char* label;
    Registrar parts[kFamilyRegistrarParts];
};

constexpr FamilySlot kStartFamilies[FAMILY_COUNT] = {
    {"HighScore..", {}},  // registers nothing; InitPFLFunctions loads the table's file first
    {"Game..", {Function_Game_Register}},
    {"Math..", {Function_Math_Register}},
    {"Graphic..", {Function_Graphics_Register}},
    {"Action..", {Function_Action_Register}},
    {"File..", {Function_File_Register}},
    {"Resource..", {Function_Resource_Register}},
    {"Interaction..", {Function_Interaction_Register}},
    {"3D..", {}},
    {"Particle..", {Function_Particle_Register}},
    {"Misc..", {Function_Misc_Register}},
    {"DS..", {Function_DS_Register}},
    {"Sound..", {Function_Sound_Register}},
    {"Physics..", {Function_Physics_Register}},
    {"Gamepad..", {}},
    {"Buffers..", {Function_Buffer_Register, nullptr, BufferAsync_Install}},  // part 1: the vertex buffers
    {"Networking..", {Network_Register}},
    {"Shaders..", {nullptr, nullptr, nullptr, InitPushFunctions}},
    // The platform services, then the Windows 8 stubs.
    {"Vexa..", {PlatformFunctions_Register, Win8Functions_Register}},
};

FamilySlot s_families[FAMILY_COUNT] = {};
bool s_familiesSet = false;

void EnsureFamilies() {
    if (s_familiesSet) return;
    for (int32_t i = 0; i < FAMILY_COUNT; ++i) s_families[i] = kStartFamilies[i];
    s_familiesSet = true;
}

// --- the command line ----------------------------------------------------------------------

// Whether a token of the text equals `wanted`, read with the tokenizer's rules
// (separators of code 32 or below, quotes toggle and are dropped) without
// touching the token list.
bool CommandLineHasToken(const char* commandLine, const char* wanted) {
    if (commandLine == nullptr) return false;
    std::string token;
    bool quoted = false;
    bool inToken = false;
    for (const char* c = commandLine;; ++c) {
        const bool end = *c == '\0';
        if (end || (!quoted && static_cast<unsigned char>(*c) <= 32)) {
            if (inToken && token == wanted) return true;
            token.clear();
            inToken = false;
            if (end) return false;
            continue;
        }
        inToken = true;
        if (*c == '"') quoted = !quoted;
        else token += *c;
    }
}

// A path made absolute against the current folder, "." and ".." parts folded.
std::string AbsolutePath(const char* path) {
    char* cwd = Support_GetCurrentFolder();
    std::string full = LoadSave_NormalisePath(path != nullptr && path[0] != '\0' ? path : ".", cwd);
    MemoryManager_Free(cwd);
    return full.empty() ? "/" : full;
}

void SetRequestedGameFile(const std::string& path) {
    char* copy = MEM_STRDUP(path.c_str());
    MemoryManager_Free(g_pRequestedGameFile);
    g_pRequestedGameFile = copy;
}

// A quit event from the pump stops the run.
void StopRun() { g_RunStatus = kRunStopped; }

// --- start-up steps --------------------------------------------------------------------------

void LogStep(const char* label) { TraceConsole->Output("%s\n", label); }

void LogBanner() {
    TraceConsole->Output("\n");
    TraceConsole->Output("***************************************\n");
    TraceConsole->Output("*     Vexa Games Runner v%d.%d(%d)[r%d]    *\n", 1, 0, 999, 32908);
    TraceConsole->Output("***************************************\t \n");
}

// Five splash frames one after the other, with linear interpolation.
void ShowSplash() {
    const bool interpolation =
        g_RunServices.getTextureInterpolation != nullptr && g_RunServices.getTextureInterpolation();
    RunServices_Call(g_RunServices.setTextureInterpolation, true);
    for (int32_t i = 0; i < 5; ++i) {
        RunServices_Call(g_RunServices.startFrame);
        RunServices_Call(g_RunServices.clear, 0xFF000000u);
        Splash_DrawFrame(i);
        RunServices_Call(g_RunServices.endFrame, true);
        ProcessMessages();
    }
    RunServices_Call(g_RunServices.setTextureInterpolation, interpolation);
    Splash_DrawFrame(-1);
}

// The display mode the options ask for: a code outside the tables keeps that setting.
void ApplyDisplayModeOption() {
    static constexpr int32_t kWidths[] = {320, 640, 800, 1024, 1280, 1600};
    static constexpr int32_t kHeights[] = {240, 480, 600, 768, 1024, 1200};
    static constexpr int32_t kFrequencies[] = {60, 70, 85, 100, 120};
    const GameOptions& options = g_GameOptions;
    int32_t depth = 255;
    if (options.colourDepthCode == 1) depth = 16;
    if (options.colourDepthCode == 2) depth = 32;
    int32_t width = -1;
    int32_t height = -1;
    if (options.resolutionCode >= 1 && options.resolutionCode <= 6) {
        width = kWidths[options.resolutionCode - 1];
        height = kHeights[options.resolutionCode - 1];
    }
    int32_t frequency = 255;
    if (options.frequencyCode >= 1 && options.frequencyCode <= 5) frequency = kFrequencies[options.frequencyCode - 1];
    if (g_RunServices.displayChangeSettings != nullptr)
        g_RunServices.displayChangeSettings(width, height, frequency, depth);
}

// --- preparing the modules -------------------------------------------------------------------

bool PrepareExtensions() {
    return g_RunServices.extensionPrepare == nullptr || g_RunServices.extensionPrepare();
}

bool PrepareConstants() {
    return Code_Constant_Prepare(g_GameOptions.constantCount, g_GameOptions.constantNames,
                                 g_GameOptions.constantValues);
}

bool PrepareTimelines() { return g_RunServices.timelinePrepare == nullptr || g_RunServices.timelinePrepare(); }

bool PrepareObjects() { return g_RunServices.objectPrepare == nullptr || g_RunServices.objectPrepare(); }

bool PrepareRooms() {
    RunServices_Call(g_RunServices.roomPrepare);
    return true;
}

bool PrepareSounds() {
    RunServices_Call(g_RunServices.soundOpenDevice);
    RunServices_Call(g_RunServices.soundLegacyPrepare);
    RunServices_Call(g_RunServices.audioPrepareAssets);
    return true;
}

struct PrepareStep {
    const char* log;
    bool (*run)();
    const char* failure;  // null: the step always succeeds
};

constexpr PrepareStep kPrepareSteps[] = {
    {"Extension_Prepare() \n", PrepareExtensions, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", PrepareConstants, "Failed to define the constants."},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", PrepareTimelines, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", PrepareObjects, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", PrepareRooms, nullptr},
    {"Sound_Prepare() \n", PrepareSounds, nullptr},
};

}  // namespace

// --- built-in families -------------------------------------------------------------------------

void InitPFLFunctions_SetRegistrar(BuiltinFamily family, int32_t part, void (*registrar)()) {
    if (family < 0 || family >= FAMILY_COUNT || part < 0 || part >= kFamilyRegistrarParts) return;
    EnsureFamilies();
    s_families[family].parts[part] = registrar;
}

void InitPFLFunctions_ResetRegistrars() { s_familiesSet = false; }

void InitPFLFunctions() {
    EnsureFamilies();
    // The high-score file is the first step of the registration; it is read
    // before the family labels so that the save area's first log line does
    // not split their line.
    HighScore_Load();
    for (const FamilySlot& family : s_families) {
        TraceConsole->Output("%s", family.label);
        for (Registrar registrar : family.parts)
            if (registrar != nullptr) registrar();
    }
    TraceConsole->Output("Fini\n");
}

// --- the entry ---------------------------------------------------------------------------------

void Runner_InstallServices() {
    GameData_InstallReaders();
    g_GameDataServices.registerBuiltins = InitPFLFunctions;
    g_GameDataServices.exitProcess = Runner_EndProcess;  // no game: the temporary folder goes too
    Script_InstallLookup();
    CStream_SetFileReaders([](const char* path, size_t* size) { return LoadSave_ReadSaveFile(path, size); },
                           [](const char* path, size_t* size) { return LoadSave_ReadBundleFile(path, size); });
    Runner_InstallModuleServices();
    Statics_Init();
}

void Runner_ParseCommandLine(const char* commandLine) {
    // Known before the first log line (the save area's, from the look for a
    // game beside the program): a headless run prints nothing to standard output.
    if (CommandLineHasToken(commandLine, "-headless")) g_isHeadless = true;
    const std::string dataWin = std::string(Win32_GetExeFolder()) + kDefaultGameFileName;
    if (LoadSave_FileExists(dataWin.c_str())) SetRequestedGameFile(dataWin);  // never waits on a FIFO
    g_ShowErrorDialogs = true;
    CommandLine_Parse(commandLine);
    s_noErrorsRequested = !g_ShowErrorDialogs;
    if (CommandLineHasToken(commandLine, "-headless")) Win32_InstallHeadlessHandlers();
    if (g_pRequestedGameFile != nullptr && g_pRequestedGameFile[0] != '\0')
        SetRequestedGameFile(AbsolutePath(g_pRequestedGameFile));
}

bool Runner_InitModules() {
    RunServices_Call(g_RunServices.builtinPicturesRegister);
    Timing_Init();
    CRC32_InitTable();
    Win32_InitCommonServices(StopRun);
    RunServices_Call(g_RunServices.pendingPointersClear);
    Support_InitFileModule();
    RunServices_Call(g_RunServices.setCirclePrecision, kCirclePrecision);
    Code_Constant_RegisterBuiltIns();
    RunServices_Call(g_RunServices.viewMappingsReset);
    RunServices_Call(g_RunServices.particlesInit);
    Run_InitGlobals();
    RunServices_Call(g_RunServices.soundLegacyInit);
    Variable_BuiltIn_Init();
    RunServices_Call(g_RunServices.pathTableClear);
    RunServices_Call(g_RunServices.highscoreDefaults);
    Run_ClearQueues();
    ProcessMessages();
    return true;
}

void Runner_StartUp() {
    LogBanner();
    if (!RunnerLoadGame()) {
        s_gameNotStarted = true;
        return;
    }

    LogStep("Get Resolution");
    if (!GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize)) {
        s_gameNotStarted = true;  // the loader logged why, and "Failed to load the game"
        return;
    }

    // The texture pages decode on worker threads while the window and the
    // device are made; the loader takes them when it makes their textures.
    if (!GRTexture_OnDemand()) TexturePage_DecodeAhead(g_pContainerData, g_ContainerSize);

    LogStep("Create Window");
    if (g_RunServices.windowCreate != nullptr && !g_RunServices.windowCreate(g_WindowWidth, g_WindowHeight)) {
        TexturePage_EndDecodeAhead();
        return;
    }

    LogStep("Init Graphics");
    if (!InitGraphicsAndTextures()) {
        TexturePage_EndDecodeAhead();
        return;
    }

    LogStep("IO Init");
    RunServices_Call(g_RunServices.ioInit);

    LogStep("Process Messages");
    ProcessMessages();

    LogStep("Splash!");
    if (!g_isHeadless && Splash_IsAvailable()) ShowSplash();

    LogStep("Start Frame");
    RunServices_Call(g_RunServices.startFrame);

    LogStep("Part Create Textures");
    RunServices_Call(g_RunServices.particleCreateTextures);

    LogStep("Debug Init Remote Interface");
    RunServices_Call(g_RunServices.debugInitRemoteInterface);

    LogStep("VM Init");
    VM_Init();

    LogStep("Create Score Form");
    LogStep("Create Load Form");
    LogStep("Create Error Form");

    LogStep("Do The Work");
    PrepareGame();
}

bool PrepareGame() {
    std::srand(kStartupRandomSeed);
    JS_SeedRandom(kStartupRandomSeed);  // Math.random's own generator
    const bool loaded = LoadGameData();
    TexturePage_EndDecodeAhead();  // what the load did not take
    if (!loaded) {  // it logs the failure itself
        s_gameNotStarted = true;
        return false;
    }
    // The full pass put the options' defaults in place: -noerrors holds all the same.
    if (s_noErrorsRequested) g_ShowErrorDialogs = false;
    Variable_InitGlobalFlags();
    TraceConsole->Output("PrepareGame()\n");
    if (!Runner_PrepareModules()) {
        s_gameNotStarted = true;  // the failed step's message box said why
        return false;
    }
    TraceConsole->Output("Run_Start\n");
    Run_Start();
    return true;
}

bool Runner_PrepareModules() {
    for (const PrepareStep& step : kPrepareSteps) {
        TraceConsole->Output("%s", step.log);
        if (!step.run() && step.failure != nullptr) {
            GR_Display_ShowMessage(step.failure);
            return false;
        }
    }
    TraceConsole->Output("InitGraphics() \n");
    TraceConsole->Output("Finished PrepareGame() \n");
    return true;
}

bool InitGraphicsAndTextures() {
    if (Option_IsSet(kOptionDisplayModeSwitch)) ApplyDisplayModeOption();
    TraceConsole->Output("GR_D3D_Init()\n");
    if (g_RunServices.deviceInit != nullptr && !g_RunServices.deviceInit(g_WindowWidth, g_WindowHeight, g_HeaderFlags))
        return false;
    TraceConsole->Output("Background_InitTextures()\n");
    RunServices_Call(g_RunServices.backgroundInitTextures);
    TraceConsole->Output("Sprite_InitTextures()\n");
    RunServices_Call(g_RunServices.spriteInitTextures);
    TraceConsole->Output("Font_InitTextures()\n");
    RunServices_Call(g_RunServices.fontCreateAllTextures);
    return true;
}

int Runner_RunPasses() {
    do {
        g_RunnerRestart = false;
        s_gameNotStarted = false;
        Runner_ParseCommandLine(g_pRunnerCommandLine);
        if (!Runner_InitModules()) break;
        Runner_StartUp();
        if (Runner_ProcessEnded()) return Runner_ProcessExitCode();
        RunServices_Call(g_RunServices.windowFocus);
        while (g_RunStatus == kRunRunning) {
            RunServices_Call(g_RunServices.copyPendingPointers);
            Run_Frame();
            // A headless run ended at a room's creation code: the shutdown is done.
            if (Runner_ProcessEnded()) return Runner_ProcessExitCode();
            ProcessMessages();
        }
        QuitRequest_SetShuttingDown(true);
        RunServices_Call(g_RunServices.endGame);
        Runner_StopServices();
        Win32_PostQuit();
        Runner_Shutdown();
        QuitRequest_SetShuttingDown(false);
        Runner_PrepareGameSwitch();
        Run_ResetGlobals();
        g_RunnerFirstRun = false;
        // A quit signal or a lost display ends the process, not only this game.
        if (QuitRequest_Pending()) return QuitRequest_ExitCode();
    } while (g_RunnerRestart);
    return s_gameNotStarted ? kExitNoGame : Runner_ExitStatus(0);
}

int Playforge_Main(int argc, char** argv) {
    QuitRequest_Install();
    MemoryManager_StaticInit();
    Runner_InstallServices();
    g_pRunnerCommandLine = CommandLine_FromArguments(argc, argv);
    Win32_UnflattenFiles(Win32_GetExeFolder());
    const int code = Runner_RunPasses();
    Statics_Shutdown();
    CommandLine_Free();
    GameData_Shutdown();
    MemoryManager_Free(g_pRunnerCommandLine);
    g_pRunnerCommandLine = nullptr;
    MemoryManager_Term();
    return code;
}
