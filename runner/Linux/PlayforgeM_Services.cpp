// Hands the run loop the modules that exist: it calls them through
// g_RunServices (start-up, preparing the game, the frame, shutdown).

#include "Files/Graphics/DebugOverlay_Fps.h"
#include "Files/Graphics/Graphics_Services.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/IO_InputM.h"
#include "Linux/PlayforgeM.h"

namespace {

void PrepareRooms() { Room_Prepare(); }

}  // namespace

void Runner_InstallModuleServices() {
    // input
    g_RunServices.ioInit = IO_Init;
    g_RunServices.ioShutdown = IO_Shutdown;
    g_RunServices.pendingPointersClear = IO_ClearPendingPointers;
    g_RunServices.copyPendingPointers = IO_CopyPendingPointers;
    g_RunServices.virtualButtonsDraw = IO_DrawVirtualButtons;

    // the window and the graphics device; the window passes the input events on
    Graphics_InstallServices(IO_HandleSdlEvent);
    InitPFLFunctions_SetRegistrar(FAMILY_SHADERS, 1, Function_VertexFormat_Register);

    // the frames-per-second summary printed at shutdown
    GR_Display_SetFPSSummaryPrinter(DebugOverlay_PrintFPSSummary);

    // sprites
    g_RunServices.spriteInitTextures = Sprite_InitTextures;
    g_RunServices.spritesFree = Sprite_Free;

    // objects, timelines and rooms of the loaded game
    g_RunServices.timelinePrepare = TimeLine_Prepare;
    g_RunServices.objectPrepare = Object_Prepare;
    g_RunServices.roomPrepare = PrepareRooms;
    g_RunServices.roomsFree = Room_Free;
    g_RunServices.objectListsFree = ObjectLists_Free;
    g_RunServices.objectsFree = Object_Free;

    // the game start, room changes and the step
    Run_InstallRoomAndStep();
}
