#pragma once
// The frame render: one frame of the current room into the back buffer,
// inside the scene the device opened. Views follow their instances, each
// visible view (or the whole room when views are off) is drawn: clear, draw
// begin, backgrounds, then instances and tiles merged by depth, foregrounds,
// draw end. The pre-draw and post-draw events run over the whole window, then
// the GUI layer with its three events. It runs in the draw phase of the step.
// Main thread only.

#include <cstdint>

struct CRoom;
struct RoomTile;
class CInstance;

// Draw event sub-numbers of event type 8.
enum DrawEventNumber : int32_t {
    kDrawEventDraw = 0,
    kDrawEventGui = 64,
    kDrawEventBegin = 72,
    kDrawEventEnd = 73,
    kDrawEventGuiBegin = 74,
    kDrawEventGuiEnd = 75,
    kDrawEventPre = 76,
    kDrawEventPost = 77,
};

// What the frame draws of background assets. Each hook is null until the
// background reader installs it; null draws nothing.
struct GRRoomDrawHooks {
    bool (*backgroundExists)(int32_t index);
    void (*backgroundDrawTiled)(int32_t index, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                                float left, float top, float width, float height, uint32_t blend, float alpha);
    void (*backgroundDrawPart)(int32_t index, float left, float top, float width, float height, float x, float y,
                               float xscale, float yscale, uint32_t blend, float alpha);
};
extern GRRoomDrawHooks g_GRRoomDrawHooks;

// The depth merge's visit: instances from the highest depth down, tiles
// (already sorted deepest first) woven in; at equal depth the instance comes
// first. Destroyed, deactivated and invisible instances and invisible tiles
// are skipped.
struct GRDepthVisitor {
    void (*instance)(CInstance* instance, void* context);
    void (*tile)(const RoomTile* tile, void* context);
    void* context;
};
void GR_DepthMerge(CRoom* room, const GRDepthVisitor& visitor);

// An instance's draw: its Draw event, else its sprite where it stands.
void GR_DrawInstance(CInstance* instance);
// A tile, when its background exists and its bounds meet the visible area.
void GR_DrawTile(const RoomTile* tile);
// The body of a view: every instance and tile in depth order.
void GR_DrawDepthMerged(CRoom* room);

// Event (8, subtype) on each active, visible, living instance from the highest depth down.
void GR_PerformDrawEvent(CRoom* room, int32_t subtype);
// As GR_PerformDrawEvent; with clearFirst the target is cleared with the
// window colour just before the first handler. True when that happened.
bool GR_PerformPreDrawEvent(CRoom* room, int32_t subtype, bool clearFirst);

// The GUI layer's viewport, projection and camera over the back buffer.
void GR_GUI_Begin();

// One view (or the whole room) within the visible area the projection left.
void DrawTheRoom(CRoom* room);
void DrawRoom();
