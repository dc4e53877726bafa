/*
 * Times nested sections of a frame and draws a diagnostic layer of bars, text and a small panel
 * over it. The installed hooks open a frame, which starts a total marker; sections then push and
 * pop markers, and the end of the frame closes the total, records the time, reads the mouse and
 * draws what the overlay flags ask for. Drawing goes through the vertex batch between a begin and
 * an end call that save and restore the render state. The marker list, the open-marker stack and
 * the gesture counter live in one global state.
 */
#include "Files/Graphics/DebugOverlay.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Graphics/DebugOverlay_Font.h"
#include "Files/Graphics/DebugOverlay_Fps.h"
#include "Files/Graphics/Graphics_BuiltinPictures.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/Switches.h"
#include "Platform/Timing.h"

DebugOverlayState g_DebugOverlay;
DebugOverlayAudioViews g_DebugOverlayAudioViews = {nullptr, nullptr};

namespace {

constexpr float kBarTop = 10.0f, kBarBottom = 20.0f, kBarDepth = 0.5f;
constexpr float kTextDepth = 0.7f;
constexpr int32_t kTabWidth = 64;
constexpr int32_t kGestureGrid = 10;
constexpr uint32_t kCullNone = 1;
constexpr char kBannerBuild[] = "r32908";

// The opening gestures: cells of a 10 x 10 grid over the window, in order.
// Seven steps open the information panel: the four corners clockwise from
// the top left, the top left again, then the centre twice.
constexpr OverlayGestureStep kPanelGesture[] = {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0},
                                                {0, 0, 0}, {4, 4, 1}, {4, 4, 1}};
// Eight steps show the toggles: each corner twice, clockwise from the top left.
constexpr OverlayGestureStep kTogglesGesture[] = {{0, 0, 0}, {0, 0, 0}, {9, 0, 0}, {9, 0, 0},
                                                  {9, 9, 0}, {9, 9, 0}, {0, 9, 0}, {0, 9, 0}};

// There is one slot for the saved state, so a begin and end pair must be closed before the next
// one opens; a nested begin would overwrite the outer values. Alpha blending is not kept here,
// since both ends set it to 1.
struct SavedDrawState {
    int32_t zEnable, cullMode, lighting, fog;
    GRMatrix projection, view;
};
SavedDrawState s_saved;
GRTexture* s_font = nullptr;

// Loads the font page on the first call that finds a device. While there is no device, or loading
// gives null, the result is null and the next call tries again.
GRTexture* Font() {
    if (s_font == nullptr && g_pGRDevice != nullptr) s_font = GRTexture_LoadEmbeddedPage(kBuiltinOverlayPicture);
    return s_font;
}

float BackBufferWidth() { return static_cast<float>(g_GRDisplay.backBufferWidth); }
float BackBufferHeight() { return static_cast<float>(g_GRDisplay.backBufferHeight); }

void PutVertex(BatchVertex24* v, float x, float y, float z, uint32_t colour, float u, float tv) {
    *v = BatchVertex24{x, y, z, colour, u, tv};
}

// Two triangles of a rectangle: (x1, y1) top left to (x2, y2) bottom right.
void PutQuad(BatchVertex24* v, float x1, float y1, float x2, float y2, float z, uint32_t colour, float u1, float v1,
             float u2, float v2) {
    // The corners at top right and bottom left appear in both triangles, since a triangle list
    // shares no vertices. Callers must have six vertices reserved at v.
    PutVertex(v + 0, x1, y1, z, colour, u1, v1);
    PutVertex(v + 1, x2, y1, z, colour, u2, v1);
    PutVertex(v + 2, x1, y2, z, colour, u1, v2);
    PutVertex(v + 3, x2, y1, z, colour, u2, v1);
    PutVertex(v + 4, x2, y2, z, colour, u2, v2);
    PutVertex(v + 5, x1, y2, z, colour, u1, v2);
}

void DrawTimingBars() {
    const DebugOverlayState& o = g_DebugOverlay;
    if (o.markerCount <= 0) return;
    // Six vertices per marker are reserved in one go, so marker i owns the vertices from 6 * i.
    auto* v = static_cast<BatchVertex24*>(
        GR_Batch_Alloc(GRPT_TRIANGLELIST, nullptr, kBatchKindTextured, static_cast<uint32_t>(o.markerCount) * 6));
    if (v == nullptr) return;
    const double width = g_GRDisplay.windowedWidth;
    for (int32_t i = 0; i < o.markerCount; ++i) {
        const TimingMarker& m = o.markers[i];
        // Times are taken relative to the frame's start and scaled so that kOverlayBarMicroseconds
        // fills the window's width. In a window 1280 wide, a marker starting a quarter of that
        // time into the frame begins at x = 320.
        const auto x1 = static_cast<float>(static_cast<double>(m.start - o.frameStart) / kOverlayBarMicroseconds * width);
        const auto x2 = static_cast<float>(static_cast<double>(m.end - o.frameStart) / kOverlayBarMicroseconds * width);
        PutQuad(v + 6 * i, x1, kBarTop, x2, kBarBottom, kBarDepth, GR_SwapRedBlue(m.colour), 0, 0, 0, 0);
    }
}

// "Game : ..." names the game by the file name the header records.
const char* HeaderFileName() {
    if (g_pGameHeader == nullptr) return nullptr;
    uint32_t offset = 0;
    // Copies the four bytes at offset 4 instead of reading through a cast pointer, so the header
    // needs no particular alignment.
    std::memcpy(&offset, g_pGameHeader + 4, 4);
    const char* name = nullptr;
    return GameData_ReadString(GameData_Container(), offset, &name) ? name : nullptr;
}

// The label positions here and the click areas in DebugOverlay_HandleInput are separate numbers
// that belong together: moving CLOSE or a toggle line means moving its area as well.
void DrawInfoPanel() {
    const auto width = static_cast<float>(g_GRDisplay.windowedWidth);
    DebugOverlay_DrawRect(0, 0, width, 100, 0xC0000000u);
    DebugOverlay_PrintCentred(40, width, 0xFFFFFFFFu, "Vexa Games Runner v%d.%d(%d)[%s]%c", 1, 0, 999, kBannerBuild,
                              g_ObjectSpriteMarker != 0 ? '*' : ' ');
    if (g_pGameHeader != nullptr) {
        const char* name = HeaderFileName();
        DebugOverlay_PrintCentred(54, width, 0xFFFFFFFFu, "Game : %s v%d.%d", name != nullptr ? name : "",
                                  g_GameOptions.versionMajor, g_GameOptions.versionMinor);
    }
    DebugOverlay_Print(width - 80, 80, 0xFFFFFFFFu, "CLOSE");
    if ((g_OverlayFlags & kOverlayToggles) != 0) {
        DebugOverlay_Print(10, 10, 0xFFFFFFFFu, (g_OverlayFlags & kOverlayFps) != 0 ? "FPS : ON" : "FPS : OFF");
        DebugOverlay_Print(10, 30, 0xFFFFFFFFu, (g_OverlayFlags & kOverlayAudio) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

// The virtual buttons draw their outlines in the overlay's set-up.
void DrawVirtualButtonTriangles(const VirtualButtonVertex* vertices, int32_t count) {
    if (vertices == nullptr || count <= 0) return;
    DebugOverlay_BeginDraw();
    auto* v = static_cast<BatchVertex24*>(
        GR_Batch_Alloc(GRPT_TRIANGLELIST, nullptr, kBatchKindTextured, static_cast<uint32_t>(count)));
    // The vertices are copied as raw bytes, so both vertex types must keep the same layout; the
    // assertion below checks only their size.
    if (v != nullptr) std::memcpy(v, vertices, sizeof(BatchVertex24) * static_cast<size_t>(count));
    DebugOverlay_EndDraw();
}
static_assert(sizeof(VirtualButtonVertex) == sizeof(BatchVertex24));

// A formatted text in the overlay's buffer.
struct Formatted {
    char text[kOverlayTextBuffer];
};

// Text too long for the buffer is cut and still terminated. The buffer is returned by value, so
// each print call works on its own copy.
Formatted FormatV(const char* format, va_list args) {
    Formatted out;
    std::vsnprintf(out.text, sizeof out.text, format, args);
    return out;
}

}  // namespace

void DebugOverlay_Init() {
    g_DebugOverlay.depth = 0;
    g_DebugOverlay.frameOpen = false;
    g_DebugOverlay.markerCount = 0;
    g_DebugOverlay.gestureStep = 0;
    s_font = nullptr;  // made on first use, with the device that draws it
}

// Clearing the pointer after freeing lets a second call do nothing and lets Font load the page
// again later.
void DebugOverlay_Shutdown() {
    if (s_font != nullptr) GRTexture_Free(s_font);
    s_font = nullptr;
}

// Connects the overlay to the device's frame hooks, the virtual buttons and the step markers. Each
// assignment replaces whatever the slot held before.
void DebugOverlay_InstallServices() {
    g_GRDeviceHooks.overlayInit = DebugOverlay_Init;
    g_GRDeviceHooks.overlayStartFrame = DebugOverlay_StartFrame;
    g_GRDeviceHooks.overlayEndFrame = DebugOverlay_EndFrame;
    g_VirtualButtonServices.drawTriangles = DrawVirtualButtonTriangles;
    g_StepServices.markerBegin = DebugOverlay_BeginMarker;
    g_StepServices.markerEnd = DebugOverlay_EndMarker;
}

void DebugOverlay_StartFrame() {
    DebugOverlayState& o = g_DebugOverlay;
    o.depth = 0;
    // Must be set before the total marker is begun below: DebugOverlay_BeginMarker starts a frame
    // when none is open, and the two would otherwise call each other without end.
    o.frameOpen = true;
    o.frameStart = Timing_Time();
    o.markerCount = 0;
    // Remembers the running totals, so that the end of the frame can show the difference as this
    // frame's own count.
    o.swapsAtStart = GRTexture_ChangeCount();
    o.batchesAtStart = GR_Batch_DrawCalls();
    DebugOverlay_BeginMarker(kOverlayTotalColour, "Total");
}

void DebugOverlay_BeginMarker(uint32_t colour, const char* label) {
    DebugOverlayState& o = g_DebugOverlay;
    if (!o.frameOpen) DebugOverlay_StartFrame();
    if (o.markerCount >= kOverlayMaxMarkers || o.depth >= kOverlayMarkerStack) return;
    TimingMarker& m = o.markers[o.markerCount];
    m = TimingMarker{Timing_Time(), 0, colour, label};
    // A marker that is never closed keeps an end equal to its start and so draws as a bar of no
    // width.
    m.end = m.start;
    // The stack holds indices into the marker list. With the total at index 0 and a section inside
    // it at index 1, open is {0, 1}; the next end call closes 1 and the one after it closes 0.
    o.open[o.depth++] = o.markerCount++;
}

void DebugOverlay_EndMarker() {
    DebugOverlayState& o = g_DebugOverlay;
    // An end call with nothing open is ignored, so the stack depth cannot go below zero.
    if (o.depth < 1) return;
    o.markers[o.open[--o.depth]].end = Timing_Time();
}

void DebugOverlay_EndFrame() {
    DebugOverlayState& o = g_DebugOverlay;
    if (!o.frameOpen) DebugOverlay_StartFrame();
    // Closes the innermost open marker, which is the total when the sections were closed in pairs.
    // Resetting the depth then drops whatever is still open.
    DebugOverlay_EndMarker();
    o.depth = 0;
    // Index 0 is the total marker, because DebugOverlay_StartFrame empties the list and begins
    // that marker first.
    const int64_t total = o.markerCount > 0 ? o.markers[0].end - o.markers[0].start : 0;
    // Recorded before the overlay draws, so this frame's figure leaves out the cost of drawing the
    // overlay itself.
    DebugOverlay_RecordFrame(g_GRDisplay.presentMicroseconds + total);
    DebugOverlay_HandleInput();
    // The flags are read after the input is handled, so a click that switches a view shows its
    // effect in the same frame.
    const uint8_t flags = g_OverlayFlags;
    // The toggles flag is not in this test because the toggles are drawn as part of the
    // information panel.
    if ((flags & (kOverlayInfoPanel | kOverlayFps | kOverlayAudio | kOverlayAudioSync)) != 0) {
        DebugOverlay_BeginDraw();
        if ((flags & kOverlayFps) != 0) {
            DrawTimingBars();
            DebugOverlay_PrintOutlined(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)",
                                       static_cast<int32_t>(g_DebugOverlayFps.last),
                                       static_cast<int32_t>(GRTexture_ChangeCount() - o.swapsAtStart),
                                       static_cast<int32_t>(GR_Batch_DrawCalls() - o.batchesAtStart));
        }
        if ((flags & kOverlayInfoPanel) != 0) DrawInfoPanel();
        if ((flags & kOverlayAudio) != 0 && g_DebugOverlayAudioViews.drawDebugView != nullptr)
            g_DebugOverlayAudioViews.drawDebugView();
        if ((flags & kOverlayAudioSync) != 0 && g_DebugOverlayAudioViews.drawSyncDebug != nullptr)
            g_DebugOverlayAudioViews.drawSyncDebug();
        DebugOverlay_EndDraw();
    }
    // With the frame closed, the next begin call starts a fresh one even if the device's start
    // hook has not run.
    o.frameOpen = false;
}

void DebugOverlay_BeginDraw() {
    s_saved.zEnable = RenderStateCache::GetRenderState(kRS_ZEnable);
    s_saved.cullMode = RenderStateCache::GetRenderState(kRS_CullMode);
    s_saved.lighting = RenderStateCache::GetRenderState(kRS_Lighting);
    s_saved.fog = RenderStateCache::GetRenderState(kRS_FogEnable);
    GR_Matrix_Get(kMatrixProjection, &s_saved.projection);
    GR_Matrix_Get(kMatrixView, &s_saved.view);
    const int32_t w = g_GRDisplay.backBufferWidth, h = g_GRDisplay.backBufferHeight;
    GRMatrix view = GR_Matrix_Identity();
    // A back buffer without a size skips the shift and with it the divisions by zero.
    if (w > 0 && h > 0) {
        // Moves the origin from the centre to the top left, with a tiny extra offset. At 1280 x
        // 720 the shift is about -640 and -360, so a point at (0, 0) lands on the corner.
        view.m[3][0] = static_cast<float>(-(w / 2)) - 1.0f / static_cast<float>(w);
        view.m[3][1] = static_cast<float>(-(h / 2)) + 1.0f / static_cast<float>(h);
    }
    // Puts the overlay's small depths, such as 0.5 and 0.7, near the middle of the 1 to 32000
    // range of the projection below.
    view.m[3][2] = 16000.0f;
    GR_Matrix_Set(kMatrixView, view);
    // The negative height turns the y axis over, so y grows downwards as the text and panel
    // positions expect.
    GR_Matrix_Set(kMatrixProjection, GR_Matrix_Ortho(static_cast<float>(w), static_cast<float>(-h), 1.0f, 32000.0f));
    RenderStateCache::SetRenderState(kRS_CullMode, kCullNone);
    RenderStateCache::SetRenderState(kRS_ZEnable, 0);
    RenderStateCache::SetRenderState(kRS_Lighting, 0);
    RenderStateCache::SetRenderState(kRS_FogEnable, 0);
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
    GR_Matrix_Set(kMatrixWorld, GR_Matrix_Identity());
    GRTexture_Bind(0, Font());
}

void DebugOverlay_EndDraw() {
    // Must come first: the queued overlay vertices have to be drawn while the overlay's matrices
    // and states are still set.
    GraphicsFlush();
    GRTexture_Bind(0, nullptr);
    RenderStateCache::SetRenderState(kRS_ZEnable, s_saved.zEnable);
    RenderStateCache::SetRenderState(kRS_CullMode, s_saved.cullMode);
    RenderStateCache::SetRenderState(kRS_Lighting, s_saved.lighting);
    RenderStateCache::SetRenderState(kRS_FogEnable, s_saved.fog);
    RenderStateCache::SetRenderState(kRS_AlphaBlendEnable, 1);
    GR_Matrix_Set(kMatrixProjection, s_saved.projection);
    GR_Matrix_Set(kMatrixView, s_saved.view);
}

// The colour goes into the vertices as given, without the red and blue swap that
// DebugOverlay_DrawText applies.
void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour) {
    struct Vertex16 {
        float x, y, z;
        uint32_t colour;
    };
    auto* v = static_cast<Vertex16*>(GR_Batch_Alloc(GRPT_TRIANGLESTRIP, nullptr, kBatchKindColour, 4));
    if (v == nullptr) return;
    v[0] = Vertex16{x, y + height, 0.0f, colour};  // bottom left
    v[1] = Vertex16{x, y, 0.0f, colour};           // top left
    v[2] = Vertex16{x + width, y + height, 0.0f, colour};
    v[3] = Vertex16{x + width, y, 0.0f, colour};
}

float DebugOverlay_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text, int32_t n) {
    if (text == nullptr) return 0.0f;
    const auto length = static_cast<int32_t>(std::strlen(text));
    // A negative n, or one beyond the end, means the whole text.
    const int32_t count = n < 0 || n > length ? length : n;
    // Whole-pixel positions keep the glyphs aligned with the pixel grid. The returned advance is
    // measured from this truncated start.
    const float startX = std::trunc(x);
    float at = startX;
    y = std::trunc(y);
    if (count == 0) return 0.0f;
    auto* v = static_cast<BatchVertex24*>(
        GR_Batch_Alloc(GRPT_TRIANGLELIST, Font(), kBatchKindTextured, static_cast<uint32_t>(count) * 6));
    if (v == nullptr) return 0.0f;
    const uint32_t vertexColour = GR_SwapRedBlue(colour);
    for (int32_t i = 0; i < count; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        const OverlayGlyph* g = DebugOverlay_Glyph(code);
        if (code == '\t') {
            // Moves to the next multiple of 64, counted from x = 0 and not from the start of the
            // text. From 65 it goes to 128, while a position already on 64 stays there.
            at = std::floor((at + (kTabWidth - 1)) / kTabWidth) * kTabWidth;
        } else if (code == ' ' && g != nullptr) {
            at += g->width * sx;
        }
        // Tabs, spaces and codes outside the font draw nothing: their vertices go back.
        if (code <= ' ' || g == nullptr) {
            // Space was reserved for every character, so an undrawn one returns its six vertices
            // while v stays put, which keeps the drawn quads together. For "a b" 18 are reserved,
            // 6 go back and 12 are used.
            GR_Batch_Unreserve(6);
            continue;
        }
        // Glyph positions are in pixels of the font page, so they are divided by the page size to
        // give texture coordinates.
        PutQuad(v, at, y, at + g->width * sx, y + g->height * sy, kTextDepth, vertexColour,
                g->u / static_cast<float>(kOverlayFontWidth), g->v / static_cast<float>(kOverlayFontHeight),
                (g->u + g->width) / static_cast<float>(kOverlayFontWidth),
                (g->v + g->height) / static_cast<float>(kOverlayFontHeight));
        v += 6;
        at += g->width * sx;
    }
    return at - startX;
}

float DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return 0.0f;
    va_list args;
    va_start(args, format);
    const Formatted f = FormatV(format, args);
    va_end(args);
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, f.text, -1);
}

float DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return 0.0f;
    va_list args;
    va_start(args, format);
    const Formatted f = FormatV(format, args);
    va_end(args);
    const char* text = f.text;
    // Four copies, each one pixel off diagonally, form the outline. The text itself must come
    // last: it has the same depth and covers them only by drawing order, as depth testing is off.
    DebugOverlay_DrawText(x - 1, y - 1, 1, 1, outline, text, -1);
    DebugOverlay_DrawText(x + 1, y - 1, 1, 1, outline, text, -1);
    DebugOverlay_DrawText(x - 1, y + 1, 1, 1, outline, text, -1);
    DebugOverlay_DrawText(x + 1, y + 1, 1, 1, outline, text, -1);
    // The extra 2 accounts for the outline's pixel on the left and on the right.
    return DebugOverlay_DrawText(x, y, 1, 1, colour, text, -1) + 2.0f;
}

float DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return 0.0f;
    va_list args;
    va_start(args, format);
    const Formatted f = FormatV(format, args);
    va_end(args);
    // A text 101 wide in a width of 640 starts at (641 - 101) / 2 = 270. A half pixel left over is
    // cut off by DebugOverlay_DrawText.
    const float x = (width + 1.0f - DebugOverlay_TextWidth(f.text, -1)) * 0.5f;
    return DebugOverlay_DrawText(x, y, 1, 1, colour, f.text, -1);
}

// Follows the advance rules of DebugOverlay_DrawText at scale 1, with tab stops counted from the
// text's own start. Codes without a glyph add nothing.
float DebugOverlay_TextWidth(const char* text, int32_t n) {
    if (text == nullptr) return 0.0f;
    float width = 0.0f;
    for (int32_t i = 0; text[i] != '\0' && (n < 0 || i < n); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code == '\t') {
            width = std::floor((width + (kTabWidth - 1)) / kTabWidth) * kTabWidth;
            continue;
        }
        const OverlayGlyph* g = code >= ' ' ? DebugOverlay_Glyph(code) : nullptr;
        if (g != nullptr) width += g->width;
    }
    return width;
}

// Relies on the font having a glyph for '@', whose height stands for the whole line, plus 2 pixels
// of spacing.
int32_t DebugOverlay_LineHeight() { return DebugOverlay_Glyph('@')->height + 2; }

bool DebugOverlay_MatchGesture(float x, float y, int32_t* counter, const OverlayGestureStep* steps, int32_t length) {
    const float w = static_cast<float>(g_GRDisplay.windowedWidth), h = static_cast<float>(g_GRDisplay.windowedHeight);
    if (w <= 0 || h <= 0) return false;
    // In a window 640 wide, x = 639 falls in column 9 and x = 640 would be column 10, which is
    // rejected below without touching the counter.
    const auto column = static_cast<int32_t>(x / w * kGestureGrid);
    const auto row = static_cast<int32_t>(y / h * kGestureGrid);
    // The signs of x and y are tested themselves, because the conversion truncates towards zero
    // and would put a slightly negative position in cell 0.
    if (x < 0 || y < 0 || column > kGestureGrid - 1 || row > kGestureGrid - 1) return false;
    // Both gestures share one counter. Seven steps into the eight-step gesture it holds 7, which
    // is no valid index for the seven-step one if the panel is closed then.
    if (*counter < 0 || *counter >= length) *counter = 0;
    const OverlayGestureStep& step = steps[*counter];
    // A tolerance of 1 around cell 4 accepts cells 3 to 5 on that axis. A wrong cell resets the
    // counter, and that click is not tried as a first step.
    if (std::abs(column - step.column) <= step.tolerance && std::abs(row - step.row) <= step.tolerance) {
        if (++*counter < length) return false;
        *counter = 0;
        return true;
    }
    *counter = 0;
    return false;
}

void DebugOverlay_HandleInput() {
    if (!IO_MouseButtonReleased(kIOMouseLeft, 0)) return;
    const float backWidth = BackBufferWidth(), backHeight = BackBufferHeight();
    if (backWidth <= 0 || backHeight <= 0) return;
    float spaceWidth = backWidth, spaceHeight = backHeight;
    if (const CRoom* room = g_pRunRoom; room != nullptr) {
        const RoomView* view = room->m_pViews[0];
        const bool byView = room->m_ViewsEnabled != 0 && view != nullptr && view->visible != 0;
        // Clicks are scaled from the back buffer to the port of view 0 if it is in use, else to
        // the room's size. With a back buffer 1280 wide and a room 800 wide, x = 640 becomes 400.
        spaceWidth = static_cast<float>(byView ? view->wport : room->m_Width);
        spaceHeight = static_cast<float>(byView ? view->hport : room->m_Height);
    }
    const float x = static_cast<float>(g_InputFrame.deviceMouseX[0]) * spaceWidth / backWidth;
    const float y = static_cast<float>(g_InputFrame.deviceMouseY[0]) * spaceHeight / backHeight;
    int32_t& step = g_DebugOverlay.gestureStep;
    uint8_t& flags = g_OverlayFlags;
    // While the panel is closed only its own gesture is looked for, and the click that completes
    // it does nothing else.
    if ((flags & kOverlayInfoPanel) == 0) {
        if (DebugOverlay_MatchGesture(x, y, &step, kPanelGesture, 7)) flags |= kOverlayInfoPanel;
        return;
    }
    const auto width = static_cast<float>(g_GRDisplay.windowedWidth);
    if (x > width - 80 && x < width - 16 && y >= 81 && y <= 95) {
        // The FPS and audio flags stay as they are, so those views remain on screen after the
        // panel is closed.
        flags = static_cast<uint8_t>(flags & ~(kOverlayInfoPanel | kOverlayToggles));
        return;
    }
    if ((flags & kOverlayToggles) != 0) {
        if (x >= 11 && x <= 73 && y >= 11 && y <= 25) flags ^= kOverlayFps;
        else if (x > 10 && x < 74 && y > 30 && y < 46) flags ^= kOverlayAudio;
        return;
    }
    // Reached only with the panel open and the toggles still hidden.
    if (DebugOverlay_MatchGesture(x, y, &step, kTogglesGesture, 8)) flags |= kOverlayToggles;
}
