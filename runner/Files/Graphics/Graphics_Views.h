#pragma once
// Views to the window: the per-frame record of where each drawn view landed
// in the application surface, the letterbox rectangle the surface is drawn
// into, view following, and window (mouse) positions turned into room
// coordinates through the records of the last drawn frame. Main thread only.

#include <cstdint>

struct CRoom;
struct RoomView;

constexpr int32_t kViewMappingRecordCount = 32;

struct ViewMappingRecord {
    bool active;
    float viewX, viewY, viewWidth, viewHeight;  // room coordinates
    float portX, portY, portWidth, portHeight;  // application-surface pixels
    float angle;                                // degrees
};

// What the frame leaves for the mapping: the application surface in use this
// frame and its size, and its scale over the visible ports' bounding box.
struct GRFrameState {
    bool appSurfaceInUse;
    int32_t appSurfaceWidth, appSurfaceHeight;
    float sx, sy;
    int32_t currentView;
    bool guiPass;  // the Draw GUI events are running
};
extern GRFrameState g_GRFrame;

void GR_Frame_ResetState();

// --- mapping records ---
void GR_ViewMap_Set(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                    float viewY, float viewWidth, float viewHeight, float angle);
void GR_ViewMap_Clear(int32_t index);
void GR_ViewMap_ResetAll();
const ViewMappingRecord* GR_ViewMap_Get(int32_t index);
int32_t GR_ViewMap_ActiveCount();
// A window position (letterbox offsets already subtracted) into the room;
// outputs untouched unless the record is active with a non-empty port.
void GR_ViewMap_WindowToRoom(int32_t index, float x, float y, int32_t* roomX, int32_t* roomY);
// A room position into the port, without the application-surface scale.
void GR_ViewMap_RoomToWindow(int32_t index, float roomX, float roomY, int32_t* x, int32_t* y);

// --- the letterbox ---
// The rectangle of a back buffer of W x H that a surface of w x h fills with
// its aspect ratio kept: centred, bars on two sides.
void GR_Letterbox(int32_t backWidth, int32_t backHeight, int32_t surfaceWidth, int32_t surfaceHeight, int32_t* x1,
                  int32_t* y1, int32_t* x2, int32_t* y2);
// The whole back buffer unless the aspect ratio is kept and the application surface is in use.
void GR_Window_GetAppSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// --- the mouse ---
// A window client position into room coordinates (the current room's views).
void GR_Window_ToRoom(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);
// The input layer's hook: any device's client position into the room.
void GR_Window_DeviceToRoom(int32_t device, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);

// --- following ---
// Moves the view after a followed point (ix, iy already floored) inside a room of roomWidth x roomHeight.
void GR_View_Follow(RoomView* view, float ix, float iy, int32_t roomWidth, int32_t roomHeight);
// Each visible view after its target, then the mapping records and the scale factors.
void GR_Views_FollowAndMap(CRoom* room);
