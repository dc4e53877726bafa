#include "Files/Graphics/Graphics_Services.h"

#include "Files/Code/Code_Services.h"
#include "Files/Graphics/DebugOverlay.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_BackgroundDraw.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Files/IO/IO_Main.h"
#include "Files/Option/Option.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Linux/CommonServicesM.h"
#include "Linux/Graphics_DisplayM.h"
#include "Platform/Console.h"

namespace {

void StartFrame() { Start_Frame(); }
void EndFrame(bool present) { End_Frame(present); }
void Clear(uint32_t colour) { GR_D3D_Clear(colour, 1.0f, 0, kGRClearTarget); }
void WindowSize(int32_t* width, int32_t* height) {
    *width = GR_Window_GetWidth();
    *height = GR_Window_GetHeight();
}
void ResetDisplay() { GR_D3D_ResetDisplay(); }
void CursorFromRoom(int32_t code) { GR_Window_SetCursor(code); }
// What a game starts with: the cursor from the options, texture
// interpolation from the header's flags (as the device took it).
bool OptionsShowCursor() { return Option_IsSet(kOptionShowCursor); }
bool OptionsInterpolate() { return (g_HeaderFlags & kHeaderFlagInterpolate) != 0; }

// The display mode the options ask for at start-up (-1 keeps a size, 255 a
// frequency or depth): the window takes it whenever it is full screen, as the
// display built-ins' changes do; the desktop's own mode is not changed.
bool ChangeDisplayAtStart(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    const int32_t w = width < 0 ? 0 : width, h = height < 0 ? 0 : height;
    const int32_t f = frequency == 255 ? 0 : frequency, d = depth == 255 ? 0 : depth;
    if (GR_Display_ChangeSettings(GR_Window_Handle(), w, h, f, d)) return true;
    TraceConsole->Output("No display mode %dx%d %dHz %d bits: the display mode stays\n", w, h, f, d);
    return false;
}
// At shutdown the shaders' device programs and the overlay's font go with
// the vertex formats, before the texture slots and the device.
void DeviceObjectsFree() {
    VertexFormat_FreeAll();
    Shader_FreeAll();
    DebugOverlay_Shutdown();
}

}  // namespace

void Graphics_InstallServices(bool (*inputHandler)(const SDL_Event& event)) {
    GR_D3D_ResetState();
    GR_Window_ResetState();
    GR_Transform_ResetState();
    GR_Frame_ResetState();
    RenderStateCache::Reset();
    GR_Window_InstallDeviceHooks();
    DebugOverlay_InstallServices();
    GR_Window_SetInputHandler(inputHandler);
    Win32_SetEventHandler(GR_Window_HandleSdlEvent);

    g_RunServices.windowCreate = GR_Window_Create;
    g_RunServices.windowFocus = GR_Window_Focus;
    g_RunServices.displayChangeSettings = ChangeDisplayAtStart;
    g_RunServices.deviceInit = GR_D3D_Init;
    g_RunServices.startFrame = StartFrame;
    g_RunServices.endFrame = EndFrame;
    g_RunServices.clear = Clear;
    g_RunServices.setCirclePrecision = Draw_SetCirclePrecision;
    g_RunServices.getTextureInterpolation = GR_GetTextureInterpolation;
    g_RunServices.setTextureInterpolation = GR_SetTextureInterpolation;
    g_RunServices.windowSize = WindowSize;
    g_RunServices.applyPendingWindowSize = GR_Window_ApplyPendingSize;
    g_RunServices.resetDisplay = ResetDisplay;
    g_RunServices.vertexFormatsFree = DeviceObjectsFree;
    g_RunServices.deviceShutdown = GR_D3D_Shutdown;
    g_RunServices.windowDestroy = GR_Window_Destroy;

    g_RoomRunServices.optionsShowCursor = OptionsShowCursor;
    g_RoomRunServices.optionsInterpolate = OptionsInterpolate;
    g_RoomRunServices.setCursor = CursorFromRoom;
    g_RoomRunServices.windowFitToRoom = GR_Window_FitToRoom;
    g_RoomRunServices.renderStateReset = RenderStateCache::Reset;
    g_RoomRunServices.vertexFormatsClear = VertexFormat_Reset;

    g_StepServices.drawRoom = DrawRoom;
    Background_InstallRoomDrawHooks();  // room backgrounds and tiles
    g_IOServices.windowToRoom = GR_Window_DeviceToRoom;
    g_RunnerServices.leaveFullscreen = GR_Display_LeaveFullscreenNow;
    g_GameDataServices.readGraphicsIni = GR_ReadIniOptions;
    GR_Texture_InstallServices();  // after the line above: it reads its own ini key too
    Surface_InstallServices();     // after the textures: surfaces keep the target stack's hooks
    g_RunServices.applicationSurfaceReset = AppSurface_ResetState;
    Shader_Install();              // the SHDR reader and the shaders' matrix uploads
}
