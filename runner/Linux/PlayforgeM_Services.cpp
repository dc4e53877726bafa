// Hands the run loop the modules that exist: it calls them through
// g_RunServices (start-up, preparing the game, the frame, shutdown).

#include "Files/Animation/Skeleton_Services.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Path/Path_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Extension/Extension_Package.h"
#include "Files/Extension/Vexa_Dialogs.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Extension/Vexa_Gui.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_3D.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Gamepad.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/DebugOverlay_Fps.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Gui.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Graphics_Services.h"
#include "Files/Graphics/Graphics_ShaderFunctions.h"
#include "Files/Graphics/Graphics_SpriteTextures.h"
#include "Files/Graphics/Graphics_TextDialog.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_XInput.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Files/IO/Linux/Http_Client.h"
#include "Files/Networking/Function_Network.h"
#include "Files/Networking/Network_Table.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Services.h"
#include "Files/Run/Run_GameState.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Score.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Sound/Sound_Device.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Sprite/Sprite_Vector.h"
#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/javascript/JS_Global.h"
#include "Files/javascript/JS_Internals.h"
#include "Files/javascript/JS_Resource.h"
#include "Linux/GamepadM.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/IO_InputM.h"
#include "Linux/InputQueryM.h"
#include "Linux/PlatformServicesM.h"
#include "Linux/PlayforgeM.h"

namespace {

// The GUI layer's layout lives with its built-ins; the drawing reads it here.
void GuiLayout(GRGuiLayout* out) {
    const GuiLayerSettings& s = g_GuiLayerSettings;
    out->width = s.width;
    out->height = s.height;
    out->maximise = s.maximise;
    out->xScale = s.xScale;
    out->yScale = s.yScale;
    out->hasXOffset = s.xOffset != kGuiNoOffset;
    out->hasYOffset = s.yOffset != kGuiNoOffset;
    out->xOffset = s.xOffset;
    out->yOffset = s.yOffset;
}
void GuiDrawing(bool on) { g_GuiLayerSettings.drawing = on; }

void RoomPrepareService() { Room_Prepare(); }

// Option bit 15: no step while another program's window is the active one. A
// run without a window has no window to lose the focus and never pauses.
bool FrozenInactive() {
    return Option_IsSet(kOptionPauseWhenInactive) && GR_Window_Handle() != nullptr && !Window_SdlHasFocus();
}

// The main window losing the foreground to another program is the pause
// event (the runner has one window, so focus never passes to another of
// ours); every event then goes on to the input layer.
bool HandleSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PauseEvent_Request();
    if (InputQueryM_HandleSdlEvent(event)) return true;  // an open modeless dialog has the keyboard
    return IO_HandleSdlEvent(event);
}

// Joysticks 1 and 2 as the step's joystick events read them.
bool JoystickDetect(int32_t device) {
    JoystickSnapshot s{};
    return Joystick_Read(device + 1, &s);
}

bool JoystickRead(int32_t device, JoystickReading* out) {
    JoystickSnapshot s{};
    if (!Joystick_Read(device + 1, &s)) return false;
    *out = JoystickReading{s.axes[0], s.axes[1], s.buttons};
    return true;
}

// The virtual buttons: "options.ini" buttons, cleared at every room end,
// tested through the GUI layer's inverse transform and drawn over the frame
// with the same mapping (the GUI size onto the letterbox).
void InstallVirtualButtons() {
    g_GameDataServices.readVirtualButtonsIni = [](IniFile* ini) { IO_ReadVirtualButtonsIni(ini); };
    g_RoomRunServices.virtualKeysReset = IO_ClearVirtualButtons;
    VirtualButtonServices& s = g_VirtualButtonServices;
    s.guiInverseMatrix = [](float m[16]) {
        const GRMatrix& inverse = GR_GUI_InverseView();
        for (int32_t i = 0; i < 16; ++i) m[i] = inverse.m[i / 4][i % 4];
        return true;
    };
    s.guiSize = [](int32_t* width, int32_t* height) {
        *width = g_GuiLayerSettings.width;
        *height = g_GuiLayerSettings.height;
    };
    s.backBufferSize = [](int32_t* width, int32_t* height) {
        *width = g_GRDisplay.backBufferWidth;
        *height = g_GRDisplay.backBufferHeight;
        return *width > 0 && *height > 0;
    };
    s.appSurfaceOffset = [](int32_t* x, int32_t* y) {
        int32_t right = 0, bottom = 0;
        GR_Window_GetAppSurfaceRect(x, y, &right, &bottom);
    };
}

// Game controllers over SDL: made while the built-ins register, polled every
// live step, scanned at every device change, announced again at a restart.
void InstallGamepads() {
    GamepadM_Install();
    InitPFLFunctions_SetRegistrar(FAMILY_GAMEPAD, 0, Function_Gamepad_Register);  // then the pads
    g_IOServices.gamepadsPoll = XInput_Poll;
    g_IOServices.gamepadsShutdown = Gamepad_Shutdown;
    g_RunServices.gamepadsRediscover = Gamepad_AnnounceConnected;
    GR_Window_SetDeviceChangeHandler(XInput_Scan);
}

// The platform services: their constants, the per-step tick, the
// asynchronous phase, joysticks and shutdown.
void InstallPlatformServices() {
    Code_Constant_SetPlatformRegistrar(PlatformConstants_Register);
    g_OsQueryServices.setCheckedMode = Runner_SetCheckedMode;
    g_OsQueryServices.videoAdapter = GR_Display_GetAdapter;  // the records of "Enumerate Adapters"
    g_WindowLinkServices.hasFocus = Window_SdlHasFocus;
    g_WindowLinkServices.windowHandle = [] { return static_cast<void*>(GR_Window_Handle()); };
    g_WindowLinkServices.windowDevice = [] { return static_cast<void*>(g_pGRDevice); };
    // The caption is UTF-8 on this platform, so the title shows as the script wrote it.
    g_WindowLinkServices.setTitle = GR_Window_SetCaption;
    g_GuiServices.displayDpi = Display_GetDpi;
    g_GuiServices.applyGuiTransform = GR_GUI_ApplyTransform;
    g_GuiServices.appSurfaceRect = GR_Window_GetAppSurfaceRect;
    g_GRGuiHooks.layout = GuiLayout;
    g_GRGuiHooks.drawing = GuiDrawing;
    // The application surface: the frame reads the GUI built-ins' switches.
    g_GRAppSurfaceSwitches = &g_AppSurfaceSwitches;
    g_StepServices.afterInputUpdate = PlatformFunctions_Tick;
    g_StepServices.frozenInactive = FrozenInactive;
    g_StepServices.asyncDeliver = Platform_HandleAsync;
    Platform_SetAsyncProducerPoll(Http_PollThreads);  // the HTTP workers that have ended, before the list
    g_StepServices.joystickDetect = JoystickDetect;
    g_StepServices.joystickRead = JoystickRead;
    g_RunServices.achievementsWrite = PlatformFunctions_Shutdown;
    // sockets and servers, then the Steam service: polled in the step's network phase; sockets all closed at shutdown
    g_StepServices.networkPoll = [] {
        Network_Poll();
        Steam_Process();
    };
    g_RunServices.socketsCloseAll = Network_Shutdown;
}

// The asset kinds of the "resource" object, in the order its members are made.
int32_t ObjectCount() { return Object_NextIndex(); }
const char* ShaderName(int32_t index) {
    const ShaderRecord* shader = Shader_Get(index);
    return shader != nullptr ? shader->name : nullptr;
}
void CreateResourceObject() {
    static const JSAssetKind kKinds[] = {
        {ObjectCount, Object_Exists, Object_NameOrNull},
        {Sprite_Count, Sprite_Exists, Sprite_GetName},
        {Sound_Count, Sound_Exists, Sound_GetName},
        {Audio_GetAssetCount, Audio_Exists, Audio_GetAssetName},
        {Background_Count, Background_Exists, Background_GetName},
        {Path_Count, Path_Exists, Path_GetName},
        {Font_Count, Font_Exists, Font_GetName},
        {TimeLine_Count, TimeLine_Exists, TimeLine_GetName},
        {Script_Count, Script_Exists, Script_GetName},
        {Room_Count, Room_Exists, Room_GetName},
        {Shader_Count, Shader_Exists, ShaderName},
    };
    JS_CreateResourceObject(kKinds, static_cast<int32_t>(sizeof kKinds / sizeof kKinds[0]));
}

}  // namespace

void Runner_InstallModuleServices() {
    // input
    g_RunServices.ioInit = IO_Init;
    g_RunServices.ioShutdown = IO_Shutdown;
    g_RunServices.pendingPointersClear = IO_ClearPendingPointers;
    g_RunServices.copyPendingPointers = IO_CopyPendingPointers;
    g_RunServices.virtualButtonsDraw = IO_DrawVirtualButtons;
    IO_Record_Install();  // -record and -playback
    InstallVirtualButtons();
    InstallGamepads();

    // the window and the graphics device; the window passes every event on to HandleSdlEvent
    Graphics_InstallServices(HandleSdlEvent);
    InitPFLFunctions_SetRegistrar(FAMILY_SHADERS, 0, Function_Shader_Register);
    InitPFLFunctions_SetRegistrar(FAMILY_SHADERS, 1, Function_VertexFormat_Register);
    // 3-D drawing, lights and models; the vertex buffers after the buffers, their writers switched by release mode
    InitPFLFunctions_SetRegistrar(FAMILY_3D, 0, Function_3D_Register);
    InitPFLFunctions_SetRegistrar(FAMILY_BUFFERS, 1, Function_VertexBuffer_Register);
    g_RunServices.selectVertexBuiltins = VertexBuffer_BindHandlers;
    // Steam: the start-up decision, the steam built-ins, and the service's shutdown
    InitPFLFunctions_SetRegistrar(FAMILY_SHADERS, 2, Function_Steam_Register);
    g_RunServices.steamShutdown = Steam_Shutdown;

    // the frames-per-second summary printed at shutdown
    GR_Display_SetFPSSummaryPrinter(DebugOverlay_PrintFPSSummary);

    // sprites
    Sprite_InstallBitmapServices();      // frame bitmaps of sprites and backgrounds made at run time
    GR_Texture_InstallSpriteServices();  // and their texture slots
    SpriteVector_Install();              // vector sprites: reading, bounds and release
    Skeleton_Install();                  // skeleton sprites: reading, drawing, instance states and bounds
    g_RunServices.spriteInitTextures = Sprite_InitTextures;
    g_RunServices.spritesFree = Sprite_Free;
    g_RunServices.backgroundsFree = Background_Reset;

    // fonts: the FONT reader, the font-name constants, font textures, the text state
    Font_Install();
    InputQuery_SetTextEntry(TextDialog_Run);  // the input dialogs are drawn with the runner's text
    // the asynchronous dialogs: modeless, over each frame, while the game steps on
    InputQuery_SetOpener(InputQueryM_Open);
    g_RunServices.dialogDraw = InputQueryM_Draw;

    // the bytecode interpreter (the runner without a compiled game runs the container's code)
    VM_Install();
    JS_Install();  // the object runtime: accessor properties, object-to-number, its collector roots
    g_GameDataServices.initStandardObjects = JS_InitStandardObjects;  // header flag bit 15
    g_GameDataServices.createResourceObject = CreateResourceObject;   // after every chunk has loaded

    // objects, timelines and rooms of the loaded game
    g_RunServices.timelinePrepare = TimeLine_Prepare;
    g_RunServices.objectPrepare = Object_Prepare;
    g_RunServices.roomPrepare = RoomPrepareService;
    g_RoomServices.resetGuiSettings = GuiLayer_Reset;  // a game's load starts with the GUI layer unset
    g_RunServices.roomsFree = Room_Free;
    g_RunServices.objectListsFree = ObjectLists_Free;
    g_RunServices.objectsFree = Object_Free;

    // physics: room worlds, instance bodies, the phy_ variables, the step's world update
    Physics_InstallServices();

    // particles: their tables, shape textures, the step's particle phase,
    // effects cleared at room starts, systems in the room render's depth merge
    Particle_InstallServices();

    // audio: the SOND and AUDO readers, the device at Sound_Prepare, the frame tick, shutdown
    Sound_Install();
    // the current_* variables break the time down as the date built-ins do
    Date_InstallServices();

    // extension packages: the EXTN reader, binding at Extension_Prepare, calls by
    // function id, the initialisation and finalisation functions
    Extension_Install();

    // the game start, room changes and the step
    Run_InstallRoomAndStep();
    GameState_InstallStepHook();
    // the high-score table: defaults at start-up, "hiscore.dat" written at shutdown when changed
    g_RunServices.highscoreDefaults = HighScore_Init;
    g_RunServices.highscoreWrite = HighScore_Save;
    g_RunServices.moduleStringsFree = Interaction_FreeHighScoreDisplay;  // the display's kept texts
    // motion planning: the grid table and the search queue freed at shutdown
    Motion_InstallServices();
    // the profiler: frames, steps, sections and code calls; -profiledump's report
    Profiler_Install();
    // the debugger link: dormant until a debug server is asked for; the run loop's and the interpreter's service
    DebugLink_Install();
    g_DebugLinkServices.bringToFront = GR_Window_BringToFront;

    InstallPlatformServices();
}
