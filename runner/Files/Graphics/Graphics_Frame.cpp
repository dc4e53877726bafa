/*
 * Renders one frame of the current room, from the pre-draw events through the views and post-draw
 * to the GUI and the cursor. DrawRoom runs the sequence and calls DrawTheRoom once per visible
 * view, or once for the whole room; that in turn lays backgrounds, the depth-merged instances and
 * tiles, and foregrounds over each other. The passes share g_GRTransform (visible area, 3D mode)
 * and g_GRFrame (scale, current view, GUI flag), so viewport and projection must be set before
 * DrawTheRoom. Draws are batched, hence the flushes before a target, viewport or view matrix
 * changes.
 */
#include "Files/Graphics/Graphics_Frame.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_DepthSystems.h"
#include "Files/Graphics/Graphics_Gui.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Option/Option.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_RunState.h"

GRRoomDrawHooks g_GRRoomDrawHooks;

namespace {

// Draw depths of the background and foreground passes and of draw end; the
// merged body is kept above the foregrounds.
constexpr float kBackgroundDepth = 12000.0f;
constexpr float kForegroundDepth = -12000.0f;
constexpr float kDrawEndDepth = -13000.0f;
constexpr float kMaxBodyDepth = 11000.0f;
// The cursor is drawn in front of everything.
constexpr float kCursorDepth = 16000.0f;

// Caps only the upper end: depth 15000 is drawn at 11000, short of the backgrounds' 12000, while
// -500 stays -500. The drawing order still follows the uncapped depth.
void SetBodyDepth(float depth) { GR_SetDrawDepth(std::min(depth, kMaxBodyDepth)); }

// Asked when a walk reaches the instance, not once per frame, so an instance hidden or destroyed
// by an earlier handler of the same pass is skipped.
bool InstanceDrawable(const CInstance* instance) {
    return !instance->m_Marked && !instance->m_Deactivated && instance->visible;
}

// The test for the subtype as a whole comes first, so an event that no object handles is rejected
// without looking at the instance's object, which may be null.
bool HasDrawEvent(const CInstance* instance, int32_t subtype) {
    return ObjectLists_DrawEventHandled(subtype) && instance->m_pObject != nullptr &&
           instance->m_pObject->HasEvent(EVENT_DRAW, subtype);
}

// The clear of the window outside the room: the game options' window colour.
void ClearWithWindowColour() { GR_D3D_Clear(g_GameOptions.windowColour | 0xFF000000u, 1.0f, 0, kGRClearTarget); }

void VisitInstance(CInstance* instance, void*) { GR_DrawInstance(instance); }
void VisitTile(const RoomTile* tile, void*) { GR_DrawTile(tile); }

// Runs twice per view, once for each value of foreground. Array order is painting order, so a
// later entry covers an earlier one.
void DrawBackgrounds(const CRoom* room, bool foreground) {
    if (g_GRRoomDrawHooks.backgroundDrawTiled == nullptr) return;
    // The caller must have brought the visible area up to date; tiling fills exactly this
    // rectangle.
    const VisibleArea& a = g_GRTransform.visible;
    for (const RoomBackground* b : room->m_pBackgrounds) {
        if (b == nullptr || !b->visible || (b->foreground != 0) != foreground) continue;
        // Without an existence hook every index counts as existing; the same holds for tiles.
        if (g_GRRoomDrawHooks.backgroundExists != nullptr && !g_GRRoomDrawHooks.backgroundExists(b->index)) continue;
        // The area is passed as left, top, width and height: minX 100 and maxX 740 give a width of
        // 640.
        g_GRRoomDrawHooks.backgroundDrawTiled(b->index, b->x, b->y, b->xscale, b->yscale, b->htiled != 0,
                                              b->vtiled != 0, static_cast<float>(a.minX), static_cast<float>(a.minY),
                                              static_cast<float>(a.maxX - a.minX),
                                              static_cast<float>(a.maxY - a.minY), static_cast<uint32_t>(b->blend),
                                              b->alpha);
    }
}

}  // namespace

// Merges two sequences that must already be in order: the active list, read backwards from its
// last and deepest instance, and the tile array, read forwards from its deepest tile. Nothing is
// sorted here; DrawRoom sorts the tiles beforehand. Instances at 100 and 0 with tiles at 100 and
// 50 come out as instance 100, tile 100, tile 50, instance 0.
void GR_DepthMerge(CRoom* room, const GRDepthVisitor& visitor) {
    CInstance* instance = room->m_Active.last;
    int32_t tile = 0;
    // Both helpers capture their cursor by reference and move it on to the next drawable entry, or
    // to the end.
    auto skipInstances = [&instance] {
        while (instance != nullptr && !InstanceDrawable(instance)) instance = instance->m_pPrev;
    };
    auto skipTiles = [room, &tile] {
        while (tile < room->m_TileCount && !room->m_pTiles[tile].visible) ++tile;
    };
    for (;;) {
        skipInstances();
        skipTiles();
        const bool tileLeft = tile < room->m_TileCount;
        if (instance == nullptr && !tileLeft) break;
        // The strict comparison is what puts the instance first at equal depth.
        if (tileLeft && (instance == nullptr || room->m_pTiles[tile].depth > instance->depth)) {
            visitor.tile(&room->m_pTiles[tile++], visitor.context);
        } else {
            CInstance* drawn = instance;
            instance = instance->m_pPrev;  // before the visit: a draw event may move the instance
            visitor.instance(drawn, visitor.context);
        }
    }
}

namespace {

// A Draw event replaces the default drawing entirely: an instance that has one shows its sprite
// only if the handler draws it.
void DrawInstanceBody(CInstance* instance) {
    if (HasDrawEvent(instance, kDrawEventDraw)) {
        Event_Perform(instance, instance, EVENT_DRAW, kDrawEventDraw);
        return;
    }
    const CSprite* sprite = Sprite_Exists(instance->sprite_index) ? Sprite_Get(instance->sprite_index) : nullptr;
    if (sprite == nullptr) return;
    // Floor and a plain cast differ below zero: -0.5 becomes frame -1 here, where the cast alone
    // would give 0. An index of 2.9 is frame 2.
    const int32_t frame = static_cast<int32_t>(std::floor(instance->image_index));
    // The comparisons are exact, so an alpha of 0.99 or the slightest rotation takes the general
    // draw below.
    if (instance->image_xscale == 1.0f && instance->image_yscale == 1.0f && instance->image_angle == 0.0f &&
        instance->image_blend == 0xFFFFFF && instance->image_alpha == 1.0f) {
        SpriteDrawSimple(sprite, frame, instance->x, instance->y);
        return;
    }
    SpriteDraw(sprite, frame, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
               instance->image_angle, static_cast<uint32_t>(instance->image_blend), instance->image_alpha);
}

}  // namespace

// The previous current instance is put back afterwards, so a draw started from inside another
// instance's handler leaves that outer instance current. The draw depth is not put back; each body
// draw sets its own.
void GR_DrawInstance(CInstance* instance) {
    SetBodyDepth(instance->depth);
    CInstance* outer = SpriteDraw_SetCurrentInstance(instance);
    DrawInstanceBody(instance);
    SpriteDraw_SetCurrentInstance(outer);
}

void GR_DrawTile(const RoomTile* t) {
    SetBodyDepth(t->depth);
    if (g_GRRoomDrawHooks.backgroundDrawPart == nullptr) return;
    if (g_GRRoomDrawHooks.backgroundExists != nullptr && !g_GRRoomDrawHooks.backgroundExists(t->background)) return;
    // The corner opposite the tile's position. A negative scale puts it on the other side: x 100,
    // width 32 and xscale -1 give x2 = 68, which is why the test below takes the minimum and
    // maximum.
    const float x2 = t->x + static_cast<float>(t->width) * t->xscale;
    const float y2 = t->y + static_cast<float>(t->height) * t->yscale;
    const VisibleArea& a = g_GRTransform.visible;
    // A tile that only touches the edge of the visible area is still drawn, as the comparisons are
    // strict.
    if (std::min(t->x, x2) > static_cast<float>(a.maxX) || std::min(t->y, y2) > static_cast<float>(a.maxY) ||
        std::max(t->x, x2) < static_cast<float>(a.minX) || std::max(t->y, y2) < static_cast<float>(a.minY)) {
        return;
    }
    g_GRRoomDrawHooks.backgroundDrawPart(t->background, static_cast<float>(t->left), static_cast<float>(t->top),
                                         static_cast<float>(t->width), static_cast<float>(t->height), t->x, t->y,
                                         t->xscale, t->yscale, static_cast<uint32_t>(t->blend), t->alpha);
}

GRDepthSystemHooks g_GRDepthSystemHooks;

namespace {

// The self-drawing systems woven into the body: the depth of the next ones
// to draw (not above kGRNoSystemDepth: none left).
struct SystemWeave {
    float next;
};

// Draws the systems of every depth left that is not below `depth`.
void DrawSystemsDownTo(SystemWeave* weave, float depth) {
    const GRDepthSystemHooks& hooks = g_GRDepthSystemHooks;
    // Equality is included, so systems at exactly this depth go under the instance or tile about
    // to be drawn.
    while (weave->next > kGRNoSystemDepth && weave->next >= depth) {
        const float drawn = weave->next;
        SetBodyDepth(drawn);
        hooks.drawAtDepth(drawn);
        // The tolerance is measured from the depth just drawn, not from the last one skipped.
        // After drawing 50, a system at 49.995 is passed over as already drawn, and one at 20
        // becomes the next.
        float next = hooks.nextDepthBelow(drawn);
        while (next > kGRNoSystemDepth && drawn - next < kGRSystemDepthTolerance) next = hooks.nextDepthBelow(next);
        weave->next = next;
    }
}

// The systems change the draw depth and GR_DrawInstance sets it again, so they must come first.
void VisitInstanceAfterSystems(CInstance* instance, void* weave) {
    DrawSystemsDownTo(static_cast<SystemWeave*>(weave), instance->depth);
    GR_DrawInstance(instance);
}

void VisitTileAfterSystems(const RoomTile* tile, void* weave) {
    DrawSystemsDownTo(static_cast<SystemWeave*>(weave), tile->depth);
    GR_DrawTile(tile);
}

}  // namespace

void GR_DrawDepthMerged(CRoom* room) {
    const GRDepthSystemHooks& hooks = g_GRDepthSystemHooks;
    // A partly filled set of hooks counts as none, since the weave needs all three.
    if (hooks.maxDepth == nullptr || hooks.nextDepthBelow == nullptr || hooks.drawAtDepth == nullptr) {
        GR_DepthMerge(room, GRDepthVisitor{VisitInstance, VisitTile, nullptr});
        GraphicsFlush();
        return;
    }
    // Systems are drawn over everything deeper and under everything shallower.
    SystemWeave weave{hooks.maxDepth()};
    // The visitor holds a pointer to the local weave, which is sound because the merge finishes
    // before this function returns.
    GR_DepthMerge(room, GRDepthVisitor{VisitInstanceAfterSystems, VisitTileAfterSystems, &weave});
    // Minus infinity lies below every depth, so this draws the systems shallower than the last
    // instance or tile, and all of them in a room that has neither.
    DrawSystemsDownTo(&weave, -HUGE_VALF);
    GraphicsFlush();
}

// The clear waits for the first instance that will really handle the event. With no such instance
// the result is false and the target is untouched, which tells DrawRoom to clear later.
bool GR_PerformPreDrawEvent(CRoom* room, int32_t subtype, bool clearFirst) {
    GR_InvalidateVisibleArea();
    bool cleared = false;
    for (CInstance* i = room->m_Active.last; i != nullptr;) {
        // Read before the event, since the handler may move or destroy the instance.
        CInstance* next = i->m_pPrev;
        if (InstanceDrawable(i) && HasDrawEvent(i, subtype)) {
            if (clearFirst && !cleared) {
                ClearWithWindowColour();
                cleared = true;
            }
            Event_Perform(i, i, EVENT_DRAW, subtype);
        }
        i = next;
    }
    return cleared;
}

void GR_PerformDrawEvent(CRoom* room, int32_t subtype) { GR_PerformPreDrawEvent(room, subtype, false); }

namespace {

// The frame's draw events: a walk over the room for an event no object has
// would perform nothing and only mark the visible area changed.
bool PerformPreDrawEventIfHandled(CRoom* room, int32_t subtype, bool clearFirst) {
    if (ObjectLists_DrawEventHandled(subtype)) return GR_PerformPreDrawEvent(room, subtype, clearFirst);
    // Keeps the one lasting effect of the skipped walk: the visible area must be worked out again.
    GR_InvalidateVisibleArea();
    return false;
}

void PerformDrawEventIfHandled(CRoom* room, int32_t subtype) { PerformPreDrawEventIfHandled(room, subtype, false); }

}  // namespace

void DrawTheRoom(CRoom* room) {
    GR_InvalidateVisibleArea();
    GR_UpdateVisibleArea();
    uint32_t flags = 0;
    if (g_GRTransform.mode3D) flags |= kGRClearDepth;
    if (room->m_ShowColour != 0) flags |= kGRClearTarget;
    // Any clear also takes depth and stencil, even when only the colour was asked for. With 3D off
    // and no room colour nothing is cleared, and what the target held shows through.
    if (flags != 0) {
        flags |= kGRClearDepth | kGRClearStencil;
        GR_D3D_Clear(static_cast<uint32_t>(room->m_BackgroundColour) | 0xFF000000u, 1.0f, 0, flags);
    }
    PerformDrawEventIfHandled(room, kDrawEventBegin);
    // Needed again because the begin pass invalidated the area, and its handlers may have changed
    // the projection. The backgrounds and tile culling rely on it.
    GR_UpdateVisibleArea();
    GR_SetDrawDepth(kBackgroundDepth);
    DrawBackgrounds(room, false);
    GR_DrawDepthMerged(room);
    GR_UpdateVisibleArea();
    GR_SetDrawDepth(kForegroundDepth);
    DrawBackgrounds(room, true);
    GR_SetDrawDepth(kDrawEndDepth);
    PerformDrawEventIfHandled(room, kDrawEventEnd);
}

namespace {

constexpr const char* kUnbalancedSurfaceStack =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";

// The cursor sprite at device 0's window position, never culled.
void DrawCursorSprite() {
    const CSprite* sprite = Sprite_Exists(g_RunState.cursorSprite) ? Sprite_Get(g_RunState.cursorSprite) : nullptr;
    if (sprite == nullptr) return;
    GRMatrix view = GR_Matrix_Identity();
    // Shifts the origin to the middle of the back buffer: at 1280 x 720 the offsets are -640 and
    // -360, so window position (640, 360) lands on the view's centre.
    view.m[3][0] = -static_cast<float>(g_GRDisplay.backBufferWidth) * 0.5f;
    view.m[3][1] = -static_cast<float>(g_GRDisplay.backBufferHeight) * 0.5f;
    view.m[3][2] = kCursorDepth;
    GR_Matrix_Set(kMatrixView, view);
    const bool scriptOrthographic = g_GRTransform.scriptOrthographic;
    g_GRTransform.scriptOrthographic = true;  // the draw skips its culling while this is set
    // The cursor's image index arrives with the cursor built-ins; until then its first frame.
    SpriteDraw(sprite, 0, static_cast<float>(g_InputFrame.deviceMouseX[0]),
               static_cast<float>(g_InputFrame.deviceMouseY[0]), 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    // Submits the cursor while the view matrix set above is still in place.
    GraphicsFlush();
    g_GRTransform.scriptOrthographic = scriptOrthographic;
}

void DrawViews(CRoom* room) {
    if (room->m_ClearWindowBeforeViews) ClearWithWindowColour();
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView* v = room->m_pViews[i];
        if (v == nullptr || !v->visible) continue;
        g_GRFrame.currentView = i;
        // A view with a surface of its own draws into all of it; else (or when
        // that surface is gone) into its port.
        bool ownSurface = false;
        if (v->surfaceId != -1 && Surface_Exists(v->surfaceId)) {
            // What is batched so far belongs to the old target and must go out before the switch.
            GraphicsFlush();
            ownSurface = Surface_SetTarget(0, v->surfaceId);
        }
        if (ownSurface) {
            GR_SetViewport(0, 0, Surface_GetWidth(v->surfaceId), Surface_GetHeight(v->surfaceId));
        } else {
            // Ports are scaled and then truncated: an xport of 101 at scale 1.5 becomes 151. A
            // view's own surface is used at its full size, unscaled.
            GR_SetViewport(static_cast<int32_t>(static_cast<float>(v->xport) * g_GRFrame.sx),
                           static_cast<int32_t>(static_cast<float>(v->yport) * g_GRFrame.sy),
                           static_cast<int32_t>(static_cast<float>(v->wport) * g_GRFrame.sx),
                           static_cast<int32_t>(static_cast<float>(v->hport) * g_GRFrame.sy));
        }
        GR_SetViewProjection(v->xview, v->yview, v->wview, v->hview, v->angle);
        DrawTheRoom(room);
        // Only a set that succeeded is undone; an extra or missing reset would upset the stack
        // depth that DrawRoom checks.
        if (ownSurface) Surface_ResetTarget();
    }
    GraphicsFlush();
}

}  // namespace

void DrawRoom() {
    CRoom* room = g_pRunRoom;
    const int32_t W = g_GRDisplay.backBufferWidth, H = g_GRDisplay.backBufferHeight;
    AppSurface_Prepare();

    GR_SetViewport(0, 0, W, H);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H), 0.0f);
    g_GRFrame.sx = g_GRFrame.sy = 1.0f;
    // Without a room the frame ends here, with the window-sized viewport and projection already
    // set.
    if (room == nullptr) return;

    const bool clearFirst = room->m_ClearDisplayBuffer != 0 && g_GRFrame.appSurfaceInUse;
    // Pre-draw runs whether or not it clears first.
    const bool clearedFirst = PerformPreDrawEventIfHandled(room, kDrawEventPre, clearFirst);
    // True when a clear was wanted but no pre-draw handler triggered it. It then happens just
    // before post-draw, so it cannot wipe what those handlers draw.
    const bool clearLater = clearFirst && !clearedFirst;
    AppSurface_BeginViews();

    GR_Views_FollowAndMap(room);
    // GR_DepthMerge depends on this order; one sort serves every view of the frame.
    room->SortTilesByDepth();
    if (room->m_ViewsEnabled) {
        DrawViews(room);
    } else {
        g_GRFrame.currentView = 0;
        GraphicsFlush();
        GR_SetViewport(0, 0, g_GRFrame.appSurfaceWidth, g_GRFrame.appSurfaceHeight);
        GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(room->m_Width), static_cast<float>(room->m_Height), 0.0f);
        DrawTheRoom(room);
    }
    AppSurface_EndViews();

    const bool mode3D = g_GRTransform.mode3D;
    const bool perspective = g_GRTransform.perspective;
    // Post-draw and the copy to the window run flat, at scale 1. The saved mode and scale are put
    // back afterwards.
    g_GRTransform.mode3D = false;
    GR_SetViewport(0, 0, W, H);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H), 0.0f);
    const float sx = g_GRFrame.sx, sy = g_GRFrame.sy;
    g_GRFrame.sx = g_GRFrame.sy = 1.0f;
    if (clearLater) ClearWithWindowColour();
    PerformDrawEventIfHandled(room, kDrawEventPost);
    g_GRFrame.sx = sx;
    g_GRFrame.sy = sy;
    // Checked after post-draw, so a set left open by any earlier handler of the frame is caught
    // too.
    if (Surface_StackDepth() != 0) {
        // A set without its reset: this frame shows no application surface, GUI or cursor.
        Error_Display(kUnbalancedSurfaceStack, false);
        g_GRTransform.mode3D = mode3D;
        g_GRFrame.currentView = 0;
        return;
    }
    AppSurface_DrawToWindow();

    g_GRTransform.mode3D = mode3D;
    GR_Set3DMode(false);
    GR_SetDrawDepth(0.0f);
    g_GRFrame.guiPass = true;
    GR_GUI_Begin();
    PerformDrawEventIfHandled(room, kDrawEventGuiBegin);
    PerformDrawEventIfHandled(room, kDrawEventGui);
    PerformDrawEventIfHandled(room, kDrawEventGuiEnd);
    GR_GUI_End();
    g_GRFrame.guiPass = false;
    // The GUI's batched draws must go out before the cursor replaces the view matrix.
    GraphicsFlush();
    DrawCursorSprite();

    // Restores the 3D mode and perspective saved after the views, so changes made to them by
    // post-draw or GUI handlers do not reach the next frame.
    GR_Set3DMode(mode3D);
    GR_SetPerspective(perspective);
    g_GRFrame.currentView = 0;
}
