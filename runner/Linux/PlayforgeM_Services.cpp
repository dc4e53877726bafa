// Hands the run loop the modules that exist: it calls them through
// g_RunServices (start-up, preparing the game, the frame, shutdown).

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Extension/Vexa_Dialogs.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Extension/Vexa_Gui.h"
#include "Files/Extension/Vexa_OsQueries.h"
#include "Files/Extension/Vexa_Window.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/DebugOverlay_Fps.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Gui.h"
#include "Files/Graphics/Graphics_Services.h"
#include "Files/Graphics/Graphics_ShaderFunctions.h"
#include "Files/Graphics/Graphics_SpriteTextures.h"
#include "Files/Graphics/Graphics_TextDialog.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Services.h"
#include "Files/Run/Run_GameState.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Score.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Sound/Sound_Device.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/IO_InputM.h"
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

void PrepareRooms() { Room_Prepare(); }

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
    g_StepServices.joystickDetect = JoystickDetect;
    g_StepServices.joystickRead = JoystickRead;
    g_RunServices.achievementsWrite = PlatformFunctions_Shutdown;
}

}  // namespace

void Runner_InstallModuleServices() {
    // input
    g_RunServices.ioInit = IO_Init;
    g_RunServices.ioShutdown = IO_Shutdown;
    g_RunServices.pendingPointersClear = IO_ClearPendingPointers;
    g_RunServices.copyPendingPointers = IO_CopyPendingPointers;
    g_RunServices.virtualButtonsDraw = IO_DrawVirtualButtons;

    // the window and the graphics device; the window passes every event on to HandleSdlEvent
    Graphics_InstallServices(HandleSdlEvent);
    InitPFLFunctions_SetRegistrar(FAMILY_SHADERS, 0, Function_Shader_Register);
    InitPFLFunctions_SetRegistrar(FAMILY_SHADERS, 1, Function_VertexFormat_Register);

    // the frames-per-second summary printed at shutdown
    GR_Display_SetFPSSummaryPrinter(DebugOverlay_PrintFPSSummary);

    // sprites
    Sprite_InstallBitmapServices();      // frame bitmaps of sprites and backgrounds made at run time
    GR_Texture_InstallSpriteServices();  // and their texture slots
    g_RunServices.spriteInitTextures = Sprite_InitTextures;
    g_RunServices.spritesFree = Sprite_Free;
    g_RunServices.backgroundsFree = Background_Reset;

    // fonts: the FONT reader, the font-name constants, font textures, the text state
    Font_Install();
    InputQuery_SetTextEntry(TextDialog_Run);  // the input dialogs are drawn with the runner's text

    // objects, timelines and rooms of the loaded game
    g_RunServices.timelinePrepare = TimeLine_Prepare;
    g_RunServices.objectPrepare = Object_Prepare;
    g_RunServices.roomPrepare = PrepareRooms;
    g_RoomServices.resetGuiSettings = GuiLayer_Reset;  // a game's load starts with the GUI layer unset
    g_RunServices.roomsFree = Room_Free;
    g_RunServices.objectListsFree = ObjectLists_Free;
    g_RunServices.objectsFree = Object_Free;

    // particles: their tables, shape textures, the step's particle phase,
    // effects cleared at room starts, systems in the room render's depth merge
    Particle_InstallServices();

    // audio: the SOND and AUDO readers, the device at Sound_Prepare, the frame tick, shutdown
    Sound_Install();
    // the current_* variables break the time down as the date built-ins do
    Date_InstallServices();

    // the game start, room changes and the step
    Run_InstallRoomAndStep();
    GameState_InstallStepHook();
    // the high-score table: defaults at start-up, "hiscore.dat" written at shutdown when changed
    g_RunServices.highscoreDefaults = HighScore_Init;
    g_RunServices.highscoreWrite = HighScore_Save;
    g_RunServices.moduleStringsFree = Interaction_FreeHighScoreDisplay;  // the display's kept texts

    InstallPlatformServices();
}
