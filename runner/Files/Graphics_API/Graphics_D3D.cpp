/*
 * Creates the graphics device, opens and closes its scenes, resets it for a new size or mode and
 * takes it down. g_GRDisplay is the shared record of sizes, sync choice and scene state.
 * GR_D3D_Init makes the device through GR_D3D_CreateDevice and sets the first states; Start_Frame
 * and End_Frame then enclose the drawing, with sceneDepth at 1 between them. Antialiasing, the
 * present interval and pending sizes are noted in the record and reach the device at the next
 * GR_D3D_Reset. Window, overlay, surface and render-target work goes through the hooks in
 * g_GRDeviceHooks.
 */
#include "Files/Graphics_API/Graphics_D3D.h"

#include <cstdlib>

#include "Files/Base/IniFile.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/Graphics_DisplayM.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"
#include "Platform/Timing.h"

GRDisplayState g_GRDisplay;
GRDeviceHooks g_GRDeviceHooks;

namespace {

constexpr char kCreateDeviceFailed[] =
    "Failed to create Direct3D Device. Please check that your drivers are up-to-date. Alternatively try switching "
    "your computer to a lower resolution to reduce graphics memory requirements.";
constexpr char kColourDepthMessage[] =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display "
    "properties and run again.";
constexpr int32_t kFirstShowPasses = 10;
constexpr int32_t kMaxSimultaneousTargets = 4;

// The window's client size, or the back buffer's when there is no window.
void ClientSize(int32_t* width, int32_t* height) {
    *width = g_GRDisplay.backBufferWidth;
    *height = g_GRDisplay.backBufferHeight;
    if (g_GRDeviceHooks.windowExists != nullptr && g_GRDeviceHooks.windowExists() &&
        g_GRDeviceHooks.windowClientSize != nullptr)
        g_GRDeviceHooks.windowClientSize(width, height);
}

// The size a full-screen back buffer takes: the window's own once the request
// has been made, which stays smaller than the screen where nothing (no window
// manager) carried the request out. Otherwise the picture would be drawn for
// the screen and shown cut, an enlarged corner of it.
void FullScreenSize(int32_t* width, int32_t* height) {
    // The caller's values are left alone when there is no window or it reports an empty size, so
    // they must already hold the screen size.
    int32_t w = 0, h = 0;
    if (g_GRDeviceHooks.windowExists == nullptr || !g_GRDeviceHooks.windowExists() ||
        g_GRDeviceHooks.windowClientSize == nullptr)
        return;
    g_GRDeviceHooks.windowClientSize(&w, &h);
    if (w > 0 && h > 0) {
        *width = w;
        *height = h;
    }
}

bool WindowExists() { return g_GRDeviceHooks.windowExists != nullptr && g_GRDeviceHooks.windowExists(); }

// Depends on alternateSync and vsync as they are now, so it has to be asked again whenever a
// fallback turns alternateSync off.
int32_t PresentInterval() {
    if (g_GRDisplay.alternateSync) return GRPRESENT_ONE;
    return g_GRDisplay.vsync ? GRPRESENT_DEFAULT : GRPRESENT_IMMEDIATE;
}

void PopAllTargets() { RunServices_Call(g_GRDeviceHooks.renderTargetsPopAll); }

bool CreateWithParams(const GRPresentParams& params) { return g_pGRDevice->Create(params); }

// A reset back buffer is cleared whole, as Direct3D's reset leaves its
// viewport over all of it, and the viewport the frames set is put back. (A
// clear of part of the window is drawn by the software renderer, with a
// program compiled on first use.)
void ClearResetBackBuffer() {
    const GRDisplayState& d = g_GRDisplay;
    if (g_pGRDevice == nullptr || d.sceneDepth != 1) return;  // no clear outside a scene
    // Batched drawing belongs to the old viewport and goes out before it changes.
    GraphicsFlush();
    // Set on the device directly, so g_GRTransform.viewport keeps the frame's own viewport for the
    // line that puts it back.
    g_pGRDevice->SetViewport(GRViewport{0, 0, d.backBufferWidth, d.backBufferHeight, 0.0f, 1.0f});
    GR_D3D_Clear(0, 1.0f, 0, kGRClearAll);
    g_pGRDevice->SetViewport(g_GRTransform.viewport);
}

// The last rung of the ladder: the message, then the process ends.
void DeviceCreationFailed() {
    GR_Display_ShowError(kCreateDeviceFailed);
    delete g_pGRDevice;
    g_pGRDevice = nullptr;
    Runner_EndProcess(kDeviceFailureExitCode);
}

}  // namespace

// --- lifecycle -------------------------------------------------------------------------------

void GR_D3D_ResetState() {
    GRDisplayState& d = g_GRDisplay;
    // Defaults first, then the fields that start with another value.
    d = GRDisplayState{};
    d.plainInterface = true;
    // GR_D3D_CreateDevice looks at this switch again, so one turned on after the reset still
    // counts.
    d.alternateSync = g_AlternateSyncMethod;
    d.swapEffect = GRSWAP_COPY;
    d.manualClears = g_ManualClears;
    d.simultaneousTargets = 1;
    d.backBufferWidth = d.windowedWidth = 640;
    d.backBufferHeight = d.windowedHeight = 480;
    // kNoPendingSize means that no size was asked for. GR_D3D_Reset tests only the width, so width
    // and height have to be set and cleared together.
    d.pendingWidth = d.pendingHeight = kNoPendingSize;
    d.savedWidth = d.savedHeight = kNoPendingSize;
    d.firstShowPending = true;
}

bool GR_D3D_ColourDepthAccepted(int32_t bits) {
    // A 24-bit X display (Xvfb's default) stores its pixels in 32 bits: as good as 32.
    return bits == 16 || bits == 24 || bits == 32;
}

// Sets up the device and the state that goes with it; on a wrong colour depth it returns before
// any device is made. A window that already exists limits the size: 1024 x 600 asked for in an 800
// x 600 client area becomes 800 x 600.
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t headerFlags) {
    GRDisplayState& d = g_GRDisplay;
    if (WindowExists()) {
        int32_t cw = 0, ch = 0;
        ClientSize(&cw, &ch);
        if (width > cw) width = cw;
        if (height > ch) height = ch;
    }
    d.screenWidth = g_GRTransform.screenWidth = width;
    d.screenHeight = g_GRTransform.screenHeight = height;
    // The recording device of a headless run has no display to ask.
    if (!g_isHeadless && !GR_D3D_ColourDepthAccepted(GR_Display_GetColourDepth())) {
        GR_Display_ShowMessage(kColourDepthMessage);
        return false;
    }
    const bool created = GR_D3D_CreateDevice(width, height, headerFlags);
    if (g_pGRDevice == nullptr) return created;
    GR_Matrix_Set(kMatrixWorld, GR_Matrix_Identity());
    RunServices_Call(g_GRDeviceHooks.textureSlotsClear);
    // Reset before the states are restored, because the new device starts from its own state and
    // not from what the cache last recorded.
    RenderStateCache::Reset();
    GR_D3D_RestoreStates();
    GR_D3D_Clear(0, 1.0f, 0, kGRClearAll);
    GraphicsFlush();
    GR_SetViewport(0, 0, d.backBufferWidth, d.backBufferHeight);
    // The projection covers the back buffer as it came out of device creation, which in full
    // screen can differ from the size passed in.
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(d.backBufferWidth), static_cast<float>(d.backBufferHeight),
                         0.0f);
    d.sceneDepth = 0;
    // Made once per device: GR_D3D_Shutdown releases the texture and sets the handle back to 0.
    if (d.whiteTexture == 0) {
        static constexpr uint32_t kWhite = 0xFFFFFFFFu;
        d.whiteTexture = g_pGRDevice->CreateTexture(1, 1, false);
        g_pGRDevice->UpdateTexture(d.whiteTexture, 0, 0, 1, 1, &kWhite, 1);
    }
    return created;
}

// Works down a ladder of settings: the wanted ones, the same without alternate sync if that was
// on, then a 16-bit depth buffer with discard swapping and software vertex processing. If the last
// one fails too, the error is shown and the process is ended. The sizes and limits in g_GRDisplay
// are filled in only after a device was created.
bool GR_D3D_CreateDevice(int32_t width, int32_t height, uint32_t flags) {
    GRDisplayState& d = g_GRDisplay;
    // No desktop window manager to load here: the presentation that waits for
    // the vertical blank itself is only used where a back end offers it.
    d.alternateSync = d.alternateSync || g_AlternateSyncMethod;
    d.plainInterface = !d.extendedAvailable;
    if (d.plainInterface) d.alternateSync = false;
    d.vsync = (flags & kHeaderFlagVSync) != 0;
    // Must follow the lines that settle alternateSync and vsync, as it is worked out from both.
    const int32_t interval = PresentInterval();
    d.interpolate = (flags & kHeaderFlagInterpolate) != 0;
    d.keepAspect = (flags & kHeaderFlagKeepAspect) != 0;
    d.borderless = (flags & kHeaderFlagBorderless) != 0;
    d.softwareVertexProcessing = (flags & kHeaderFlagSoftwareVertices) != 0 || g_SoftwareVertexProcessing;

    TraceConsole->Output(d.plainInterface ? "Create D3D9 interface\n" : "Create D3D9Ex interface\n");
    g_pGRDevice = GR_Device_Make();
    if (g_pGRDevice == nullptr) {
        GR_Display_ShowError(d.plainInterface ? "Failed to create Direct3D 9 device" : "Failed to create Direct3D 9ex device");
        return false;
    }
    TraceConsole->Output("Graphics device: %s\n", g_pGRDevice->Name());

    TraceConsole->Output("Enumerate Adapters\n");
    GR_Display_EnumAdapters();
    d.manualClears = d.manualClears || g_ManualClears;
    // Full screen ignores the size asked for and takes the screen's.
    if ((flags & kHeaderFlagFullScreen) != 0) {
        width = GR_Display_GetScreenWidth();
        height = GR_Display_GetScreenHeight();
    }
    TraceConsole->Output("Selected Resolution: %dx%d\n", width, height);

    TraceConsole->Output("Prepare to create device\n");
    GRPresentParams p;
    p.width = width;
    p.height = height;
    p.depthStencilBits = 24;
    p.multisample = 0;
    p.windowed = (flags & kHeaderFlagFullScreen) == 0;
    p.presentInterval = interval;
    p.softwareVertexProcessing = d.softwareVertexProcessing;
    // The count goes with the swap effect: Direct3D's copy effect allows a single back buffer,
    // while flipping uses two. The fallbacks therefore change both together.
    p.backBufferCount = d.alternateSync ? 2 : 1;
    p.swapEffect = d.alternateSync ? GRSWAP_FLIPEX : GRSWAP_COPY;
    d.swapEffect = p.swapEffect;
    d.multisample = 0;
    d.fullscreen = (flags & kHeaderFlagFullScreen) != 0;

    TraceConsole->Output("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
                         d.softwareVertexProcessing ? "Software vertex processing" : "Hardware vertex processing");
    bool created = CreateWithParams(p);
    if (!created && d.alternateSync) {
        // Cleared before the interval is worked out again, or PresentInterval would still answer
        // for alternate sync.
        d.alternateSync = false;
        p.presentInterval = PresentInterval();
        p.backBufferCount = 1;
        p.swapEffect = d.swapEffect = GRSWAP_COPY;
        created = CreateWithParams(p);
    }
    if (!created) {
        p.depthStencilBits = 16;
        p.swapEffect = GRSWAP_DISCARD;
        p.softwareVertexProcessing = true;
        TraceConsole->Output("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n");
        created = CreateWithParams(p);
    }
    if (!created) {
        DeviceCreationFailed();
        return false;
    }
    // Measured only now, and written to the parameters as well, so that the record and later
    // resets start from the size the window really has.
    if (d.fullscreen) {
        FullScreenSize(&width, &height);
        p.width = width;
        p.height = height;
    }
    // GR_D3D_Reset starts from this copy, so the depth bits and vertex processing of the settings
    // that worked carry over to later resets.
    d.present = p;

    GR_Display_SetAdapterDescriptions(g_pGRDevice->AdapterDescription().c_str());
    TraceConsole->Output("Creating screen render target\n");
    d.backBufferWidth = width;
    d.backBufferHeight = height;
    TraceConsole->Output("Get Device Caps\n");
    const GRDeviceCaps caps = g_pGRDevice->Caps();
    d.supportedMultisample = 0;
    // The sample count serves as its own bit: support for 2, 4 and 8 samples gives 2 | 4 | 8 = 14.
    for (int32_t samples = 2; samples <= 16; samples *= 2)
        if (g_pGRDevice->CheckMultiSample(samples)) d.supportedMultisample |= static_cast<uint32_t>(samples);
    g_RunState.displayAA = static_cast<int32_t>(d.supportedMultisample);  // display_aa
    d.simultaneousTargets =
        caps.simultaneousRenderTargets < kMaxSimultaneousTargets ? caps.simultaneousRenderTargets : kMaxSimultaneousTargets;
    d.pendingWidth = d.pendingHeight = kNoPendingSize;
    d.sceneDepth = 0;
    RunServices_Call(g_GRDeviceHooks.overlayInit);
    TraceConsole->Output("Graphics initialisation end...\n");
    return true;
}

bool Start_Frame() {
    if (g_pGRDevice == nullptr) return false;
    return GR_D3D_BeginScene();
}

// With `present` false the scene is closed but nothing is shown, as GR_Display_LeaveFullscreenNow
// needs in the middle of a frame.
bool End_Frame(bool present) {
    if (g_pGRDevice == nullptr) return false;
    GR_D3D_EndScene();
    if (!present) return true;
    // The time covers all of GR_D3D_Present, including its wait for the vertical blank.
    const int64_t start = Timing_Time();
    const bool presented = GR_D3D_Present();
    g_GRDisplay.presentMicroseconds = Timing_Time() - start;
    return presented;
}

bool GR_D3D_BeginScene() {
    GRDisplayState& d = g_GRDisplay;
    if (g_pGRDevice == nullptr || d.sceneDepth != 0) return false;
    const GRDeviceStatus status = g_pGRDevice->TestCooperativeLevel();
    // A lost device behind the plain Direct3D 9 interface cannot be reset until it reports
    // NOTRESET, so "lost" alone leads to a reset only with the extended interface.
    if (status == GRDEVICE_NOTRESET || (status == GRDEVICE_LOST && !d.plainInterface)) GR_D3D_ResetDisplay();
    g_pGRDevice->BeginScene();
    PopAllTargets();
    ClientSize(&d.clientWidth, &d.clientHeight);
    RunServices_Call(g_GRDeviceHooks.overlayStartFrame);
    // Opens the way for GR_D3D_Clear, GR_D3D_EndScene and the clear after a reset, all of which do
    // nothing at any other depth.
    d.sceneDepth = 1;
    return true;
}

bool GR_D3D_EndScene() {
    GRDisplayState& d = g_GRDisplay;
    if (g_pGRDevice == nullptr || d.sceneDepth != 1) return false;
    // The frame's own drawing goes out before the overlay, which therefore lies on top of it. The
    // later flushes send what the overlay and the target changes left in the batch.
    GraphicsFlush();
    RunServices_Call(g_GRDeviceHooks.overlayEndFrame);
    d.sceneDepth = 0;
    GraphicsFlush();
    // Targets that the frame pushed and did not pop are taken off while the device scene is still
    // open.
    const int32_t depth = g_GRDeviceHooks.renderTargetDepth != nullptr ? g_GRDeviceHooks.renderTargetDepth() : 0;
    if (depth == 1) RunServices_Call(g_GRDeviceHooks.renderTargetPop);
    else if (depth > 1) PopAllTargets();
    GraphicsFlush();
    RunServices_Call(g_GRDeviceHooks.batchEndFrame);
    g_pGRDevice->EndScene();
    PopAllTargets();
    return true;
}

// Does its work once, until GR_D3D_ResetState sets firstShowPending again. The window is shown ten
// times, or once when borderless, with messages handled after each pass. Both presenting and
// leaving full screen call it, so the first of them to run shows the window.
bool GR_Display_ShowWindowFirst() {
    GRDisplayState& d = g_GRDisplay;
    if (!d.firstShowPending) return false;
    const int32_t passes = d.borderless ? 1 : kFirstShowPasses;
    for (int32_t i = 0; i < passes; ++i) {
        RunServices_Call(g_GRDeviceHooks.windowShow);
        ProcessMessages();
    }
    d.firstShowPending = false;
    return true;
}

bool GR_D3D_Present() {
    // Comes before the device check, so the window appears even when there is no device to
    // present.
    GR_Display_ShowWindowFirst();
    if (g_pGRDevice == nullptr) return false;
    // A busy wait, used only with both alternate sync and vsync on, and passed over when a display
    // reset is due now.
    if (g_GRDisplay.alternateSync && g_GRDisplay.vsync && g_PendingDisplayReset != kDisplayResetNow) {
        while (!g_pGRDevice->InVerticalBlank()) {
        }
    }
    return g_pGRDevice->Present();
}

// Picks a size, puts the window in its mode, resets the device with up to two fallbacks, then
// brings the sizes, window and states in line with the result. The size is the pending one or the
// last windowed one in a window, and the screen's in full screen.
bool GR_D3D_Reset() {
    GRDisplayState& d = g_GRDisplay;
    // In a window a saved size becomes the pending one, unless a size was already asked for. It is
    // dropped either way, so it counts once.
    if (!d.fullscreen && d.savedWidth != kNoPendingSize) {
        if (d.pendingWidth == kNoPendingSize) {
            d.pendingWidth = d.savedWidth;
            d.pendingHeight = d.savedHeight;
        }
        d.savedWidth = d.savedHeight = kNoPendingSize;
    }
    PopAllTargets();
    if (g_pGRDevice == nullptr) return false;
    // The antialiasing level may have been set without asking the device. An unsupported one is
    // dropped, and the swap effect goes back to copy with it.
    if (d.multisample != 0 && !g_pGRDevice->CheckMultiSample(d.multisample)) {
        d.multisample = 0;
        d.swapEffect = GRSWAP_COPY;
    }
    GRPresentParams p = d.present;
    p.presentInterval = PresentInterval();
    const bool pending = d.pendingWidth != kNoPendingSize;
    int32_t width = pending ? d.pendingWidth : d.backBufferWidth;
    int32_t height = pending ? d.pendingHeight : d.backBufferHeight;
    if (!d.fullscreen) {
        p.windowed = true;
        // Leaving a 1920 x 1080 full screen with no size asked for returns to the last windowed
        // size, say 640 x 480, and not to the back buffer's.
        if (!pending) {
            width = d.clientWidth = d.windowedWidth;
            height = d.clientHeight = d.windowedHeight;
        }
    } else {
        p.windowed = false;
        width = d.backBufferWidth = GR_Display_GetScreenWidth();
        height = d.backBufferHeight = GR_Display_GetScreenHeight();
    }
    // The window changes before the device does, so that FullScreenSize below can measure what it
    // became.
    if (g_GRDeviceHooks.windowApplyMode != nullptr) g_GRDeviceHooks.windowApplyMode(p.windowed, width, height, false);
    if (!p.windowed) FullScreenSize(&width, &height);
    d.backBufferWidth = p.width = width;
    d.backBufferHeight = p.height = height;
    p.backBufferCount = d.alternateSync ? 2 : 1;
    p.swapEffect = d.alternateSync ? GRSWAP_FLIPEX : d.swapEffect;
    p.multisample = d.multisample;
    bool ok = g_pGRDevice->Reset(p);
    if (!ok) {
        TraceConsole->Output("Reset() Failed: %X\n", 0x88760868u);  // the device stays lost
        // The first fallback gives up alternate sync, the second antialiasing. Both write to
        // g_GRDisplay as well, so the following resets do not try the refused settings again.
        if (d.alternateSync) {
            d.alternateSync = false;
            p.presentInterval = PresentInterval();
            p.swapEffect = d.swapEffect;
            p.backBufferCount = 1;
            ok = g_pGRDevice->Reset(p);
        }
        if (!ok) {
            d.multisample = p.multisample = 0;
            d.swapEffect = p.swapEffect = GRSWAP_DISCARD;
            TraceConsole->Output("Change SWAP+Multisample type effect, try Reset() again\n");
            ok = g_pGRDevice->Reset(p);
            // Leaving here keeps the pending size, so the next reset asks for it again.
            if (!ok) return false;
        }
    }
    d.present = p;
    if (d.pendingWidth != kNoPendingSize) {
        if (!d.fullscreen) {
            d.backBufferWidth = d.pendingWidth;
            d.backBufferHeight = d.pendingHeight;
        }
        GR_SetScreenSize(d.backBufferWidth, d.backBufferHeight);
    }
    if (!d.fullscreen) {
        if (d.pendingWidth != kNoPendingSize) {
            d.windowedWidth = d.pendingWidth;
            d.windowedHeight = d.pendingHeight;
        }
        // In a window the client area, the back buffer and the windowed size are made equal once
        // the device has accepted the reset.
        d.clientWidth = d.backBufferWidth = d.windowedWidth;
        d.clientHeight = d.backBufferHeight = d.windowedHeight;
        if (g_GRDeviceHooks.windowApplyMode != nullptr)
            g_GRDeviceHooks.windowApplyMode(true, d.windowedWidth, d.windowedHeight, !d.userSized);
        GR_SetScreenSize(d.backBufferWidth, d.backBufferHeight);
    } else if (d.pendingWidth != kNoPendingSize) {
        // In full screen a size asked for does not change the back buffer; it is remembered as the
        // window's size for when full screen is left.
        d.windowedWidth = d.pendingWidth;
        d.windowedHeight = d.pendingHeight;
    }
    // Counts for one reset only, and is cleared after the window call above has read it.
    d.userSized = false;
    ClearResetBackBuffer();
    d.pendingWidth = d.pendingHeight = kNoPendingSize;
    // A Direct3D reset puts the device's states back to their defaults, so they have to be set
    // again.
    GR_D3D_RestoreStates();
    return true;
}

bool GR_D3D_ResetDisplay() {
    // Direct3D 9 refuses a reset while surfaces in its default memory pool exist, so they are
    // freed first. They are gone even if the reset then fails.
    RunServices_Call(g_GRDeviceHooks.surfacesFreeAll);
    const bool ok = GR_D3D_Reset();
    if (ok) {
        ClearResetBackBuffer();
        GR_D3D_RestoreStates();
    }
    return ok;
}

// Limits the size to the screen, so 2560 x 1080 asked for on a 1920 x 1080 screen becomes 1920 x
// 1080. If that is the size already recorded, the viewport and projection are left as they are.
void GR_SetScreenSize(int32_t width, int32_t height) {
    const int32_t screenWidth = GR_Display_GetScreenWidth();
    const int32_t screenHeight = GR_Display_GetScreenHeight();
    if (width > screenWidth) width = screenWidth;
    if (height > screenHeight) height = screenHeight;
    GRDisplayState& d = g_GRDisplay;
    if (width == d.screenWidth && height == d.screenHeight) return;
    d.screenWidth = g_GRTransform.screenWidth = width;
    d.screenHeight = g_GRTransform.screenHeight = height;
    if (g_pGRDevice != nullptr) {
        // Flushed before the viewport changes, so that drawing already batched still lands where
        // it was meant to.
        GraphicsFlush();
        GR_SetViewport(0, 0, width, height);
    }
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

// Sets the viewport on the device only; it neither flushes the batch nor changes the record in
// g_GRTransform.
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_pGRDevice != nullptr) g_pGRDevice->SetViewport(GRViewport{x, y, width, height, 0.0f, 1.0f});
}

// Resizes the window and the drawing area without touching the device. The pending size is not
// cleared, so the next GR_D3D_Reset still sees it and sizes the back buffer to match.
void GR_Display_ApplyPendingSize() {
    GRDisplayState& d = g_GRDisplay;
    if (d.fullscreen || d.pendingWidth == kNoPendingSize || d.pendingHeight == kNoPendingSize || !WindowExists())
        return;
    RunServices_Call(g_GRDeviceHooks.windowResizeClient, d.pendingWidth, d.pendingHeight);
    GR_SetScreenSize(d.pendingWidth, d.pendingHeight);
}

void GR_Display_LeaveFullscreenNow() {
    GR_Display_ShowWindowFirst();
    GRDisplayState& d = g_GRDisplay;
    if (!d.fullscreen) return;
    // Must be false before GR_D3D_Reset, which takes the mode from it.
    d.fullscreen = false;
    // Remembered first because End_Frame sets sceneDepth to 0. The scene is closed without
    // presenting around the reset and opened again afterwards, so the caller can go on drawing.
    const bool inScene = d.sceneDepth == 1;
    if (inScene) End_Frame(false);
    GR_D3D_Reset();
    if (inScene) Start_Frame();
}

void GR_D3D_Clear(uint32_t colour, float, uint32_t, uint32_t flags) {
    // The depth and stencil values are always 1.0 and 0: a clear resets the buffers.
    if (g_pGRDevice == nullptr || flags == 0 || g_GRDisplay.sceneDepth != 1) return;
    // Drawing in the batch was asked for before the clear; sent later, it would show on top of it.
    GraphicsFlush();
    // Manual clears are a workaround for drivers that cannot clear a Direct3D
    // target; the device's own clear serves every back end here.
    g_pGRDevice->Clear(flags, GR_SwapRedBlue(colour), 1.0f, 0);
}

// The object is static and shared by all callers, so it must not be given to GRTexture_Free, which
// would delete it. Null while the device texture does not exist.
GRTexture* GR_D3D_WhiteTexture() {
    // Not one of the texture module's objects: it only carries the device's
    // handle, which lives and dies with the device (GR_D3D_Init, GR_D3D_Shutdown).
    static GRTexture s_white;
    if (g_GRDisplay.whiteTexture == 0) return nullptr;
    s_white.width = s_white.height = 1;
    s_white.device = g_GRDisplay.whiteTexture;
    return &s_white;
}

void GR_D3D_Shutdown() {
    GRDisplayState& d = g_GRDisplay;
    if (GRTexture* white = GR_D3D_WhiteTexture()) GR_Batch_ForgetTexture(white);  // a batch open on it is drawn first
    // The white texture, the surfaces and the vertex buffers all go while the device still exists,
    // as GR_D3D_Release deletes it.
    if (g_pGRDevice != nullptr && d.whiteTexture != 0) g_pGRDevice->ReleaseTexture(d.whiteTexture);
    d.whiteTexture = 0;
    RunServices_Call(g_GRDeviceHooks.surfacesFreeAll);
    RunServices_Call(g_GRDeviceHooks.vertexBuffersReleaseAll);
    GR_D3D_Release();
}

void GR_D3D_Release() {
    // The targets are popped first, because putting the earlier ones back needs a device.
    PopAllTargets();
    if (g_pGRDevice != nullptr) {
        g_pGRDevice->Release();
        delete g_pGRDevice;
        g_pGRDevice = nullptr;
    }
    // Cleared so that a size saved under this device is not taken up by a reset of the next one.
    g_GRDisplay.savedWidth = g_GRDisplay.savedHeight = kNoPendingSize;
    g_GRDisplay.sceneDepth = 0;
}

// --- settings ----------------------------------------------------------------------------------

void GR_Display_SetAntialias(int32_t samples) {
    const bool valid = samples == 2 || samples == 4 || samples == 8 || samples == 16;
    // Counts other than these four, such as 3, turn antialiasing off. GR_D3D_Reset still checks a
    // valid one against the device.
    g_GRDisplay.multisample = valid ? samples : 0;
    // Direct3D allows multisampling only with the discard swap effect, so the two are set
    // together.
    g_GRDisplay.swapEffect = valid ? GRSWAP_DISCARD : GRSWAP_COPY;
}

// The new present interval reaches the device at the next GR_D3D_Reset.
void GR_Display_SetVSync(bool on) { g_GRDisplay.vsync = on; }

bool GR_D3D_GetInterpolationSetting() { return g_GRDisplay.interpolate; }

// Settings from the command line win: a key is looked at only when its switch was not given there,
// or, for alternate sync, is not already on.
void GR_ReadIniOptions(IniFile* ini) {
    if (ini == nullptr) return;
    // A missing key and an empty value both count as not given, so the current setting stays.
    const auto present = [ini](const char* key) {
        const char* text = ini->ReadString("Windows", key, nullptr);
        return text != nullptr && text[0] != '\0';
    };
    // Texture objects made on first use are the texture module's concern; it reads CreateTexturesOnDemand itself.
    if (!g_VertexBufferMethodFromCommandLine && present("VertexBufferMethod")) {
        const int32_t method = ini->ReadInt("Windows", "VertexBufferMethod", 0);
        // A number outside 0 to 2 is ignored and the earlier method kept.
        if (method >= 0 && method <= 2) g_VertexBufferMethod = method;
    }
    if (!g_AlternateSyncMethod && present("AlternateSyncMethod") && ini->ReadInt("Windows", "AlternateSyncMethod", 0) != 0) {
        g_AlternateSyncMethod = true;
        // Set here too, because GR_D3D_ResetState may already have copied the switch. The option
        // can only turn alternate sync on; a 0 in the file changes nothing.
        g_GRDisplay.alternateSync = true;
    }
    if (!g_SleepMarginFromCommandLine && present("SleepMargin")) {
        const int32_t margin = ini->ReadInt("Windows", "SleepMargin", kDefaultSleepMargin);
        // Zero and negative margins both become 0: -5 gives 0, while 1 and above are taken as they
        // are.
        g_SleepMargin = margin < 1 ? 0 : margin;
    }
}
