/*
 * Moves the room's views after the instances they follow and converts points between window and
 * room through them. GR_Views_FollowAndMap does the moving first, then writes one mapping record
 * per visible view and the scale from the ports' common box to the application surface. The
 * conversions read those records and the shared frame and display state, so their results match
 * the views as of the latest mapping. GR_Window_ToRoom takes off the letterbox bars, tries the
 * on-screen views and falls back to the plain room size when there are none.
 */
#include "Files/Graphics/Graphics_Views.h"

#include <cmath>
#include <numbers>

#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"

GRFrameState g_GRFrame;

namespace {

// Below this many degrees a view counts as unrotated.
constexpr float kAngleEpsilon = 0.01f;
// Ids from here up name instances; below, objects.
constexpr int32_t kFirstInstanceId = 100000;

ViewMappingRecord g_Records[kViewMappingRecordCount];
// Must equal the number of active records, so records are switched on and off only through the
// set, clear and reset functions below.
int32_t g_ActiveCount = 0;

// Nearest integer, ties to even (the rounding mode's default).
int32_t RoundEven(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

// An instance id gives that instance; an object id gives the first instance in the object's list
// that is neither marked nor deactivated. Null leaves the view where it is.
CInstance* FollowedInstance(int32_t target) {
    if (target >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(target);
        return instance != nullptr && !instance->m_Marked && !instance->m_Deactivated ? instance : nullptr;
    }
    CObject* object = ObjectHash_Find(target);
    if (object == nullptr) return nullptr;
    for (auto* node = object->m_Instances.first; node != nullptr; node = node->next) {
        CInstance* instance = node->value;
        if (instance != nullptr && !instance->m_Marked && !instance->m_Deactivated) return instance;
    }
    return nullptr;
}

// One axis of following: the new view position for a point at p.
float FollowAxis(float view, float size, float p, float border) {
    // With borders this wide there is no free zone between them, so the view centres on the point.
    // Otherwise it moves just enough: for a view at 0, size 640 and border 100, a point at 600
    // gives 600 + 100 - 640 = 60.
    if (2.0f * border >= size) return p - size * 0.5f;
    if (p - border < view) return p - border;
    if (p + border > view + size) return p + border - size;
    return view;
}

// The far edge is tested last and wins: a view of 640 in a room of 500 ends at -140, not at 0.
float Clamp(float v, float size, int32_t roomSize) {
    if (v < 0.0f) v = 0.0f;
    if (v + size > static_cast<float>(roomSize)) v = static_cast<float>(roomSize) - size;
    return v;
}

// A negative speed means no limit, while 0 keeps the view from moving at all.
float LimitSpeed(float from, float to, int32_t speed) {
    if (speed < 0) return to;
    const float s = static_cast<float>(speed);
    if (to - from > s) return from + s;
    if (from - to > s) return from - s;
    return to;
}

}  // namespace

void GR_Frame_ResetState() {
    g_GRFrame = GRFrameState{false, 0, 0, 1.0f, 1.0f, 0, false};
    GR_ViewMap_ResetAll();
}

void GR_ViewMap_Set(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                    float viewY, float viewWidth, float viewHeight, float angle) {
    if (index < 0 || index >= kViewMappingRecordCount) return;
    ViewMappingRecord& r = g_Records[index];
    // Counted only when the record was inactive, so that setting it twice does not count it twice.
    if (!r.active) ++g_ActiveCount;
    r = ViewMappingRecord{true, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle};
}

void GR_ViewMap_Clear(int32_t index) {
    if (index < 0 || index >= kViewMappingRecordCount) return;
    if (g_Records[index].active) --g_ActiveCount;
    g_Records[index] = ViewMappingRecord{};
}

void GR_ViewMap_ResetAll() {
    for (ViewMappingRecord& r : g_Records) r = ViewMappingRecord{};
    g_ActiveCount = 0;
}

const ViewMappingRecord* GR_ViewMap_Get(int32_t index) {
    return index >= 0 && index < kViewMappingRecordCount ? &g_Records[index] : nullptr;
}

int32_t GR_ViewMap_ActiveCount() { return g_ActiveCount; }

// Takes a point already relative to the drawn rectangle's corner. Without an active record, or
// with an empty port, the results are left untouched, so the caller must give them values
// beforehand if it needs any.
void GR_ViewMap_WindowToRoom(int32_t index, float x, float y, int32_t* roomX, int32_t* roomY) {
    const ViewMappingRecord* r = GR_ViewMap_Get(index);
    if (r == nullptr || !r->active || r->portWidth == 0.0f || r->portHeight == 0.0f) return;
    int32_t x1, y1, x2, y2;
    GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    const float w = static_cast<float>(g_GRFrame.appSurfaceWidth), h = static_cast<float>(g_GRFrame.appSurfaceHeight);
    // The bars are the same on both sides, hence twice the corner.
    const float cw = static_cast<float>(g_GRDisplay.clientWidth - 2 * x1);
    const float ch = static_cast<float>(g_GRDisplay.clientHeight - 2 * y1);
    // Client pixels become surface pixels, then port units. With a surface 640 wide in a client
    // 1280 wide and sx 1, x 400 gives 200. The fraction is dropped before the port's corner is
    // taken off.
    float rx = std::trunc((w / cw) / g_GRFrame.sx * x);
    float ry = std::trunc((h / ch) / g_GRFrame.sy * y);
    rx -= std::trunc(r->portX);
    ry -= std::trunc(r->portY);
    const float u = rx * r->viewWidth / r->portWidth;
    const float v = ry * r->viewHeight / r->portHeight;
    if (std::fabs(r->angle) < kAngleEpsilon) {
        *roomX = RoundEven(r->viewX + u);
        *roomY = RoundEven(r->viewY + v);
        return;
    }
    // A rotated view turns around its centre; the angle is negated to undo the turn that
    // GR_ViewMap_RoomToWindow makes.
    const float du = u - r->viewWidth / 2, dv = v - r->viewHeight / 2;
    const float t = -r->angle * std::numbers::pi_v<float> / 180.0f;
    *roomX = RoundEven(r->viewX + r->viewWidth / 2 + std::cos(t) * du + std::sin(t) * dv);
    *roomY = RoundEven(r->viewY + r->viewHeight / 2 - std::sin(t) * du + std::cos(t) * dv);
}

// The result is in port coordinates: neither the surface scale nor the letterbox is applied.
// Without a usable record the rounded input itself is returned.
void GR_ViewMap_RoomToWindow(int32_t index, float roomX, float roomY, int32_t* x, int32_t* y) {
    *x = RoundEven(roomX);
    *y = RoundEven(roomY);
    const ViewMappingRecord* r = GR_ViewMap_Get(index);
    if (r == nullptr || !r->active || r->viewWidth == 0.0f || r->viewHeight == 0.0f) return;
    const float o = (roomX - r->viewX) * r->portWidth / r->viewWidth;
    const float p = (roomY - r->viewY) * r->portHeight / r->viewHeight;
    if (std::fabs(r->angle) < kAngleEpsilon) {
        *x = RoundEven(r->portX + o);
        *y = RoundEven(r->portY + p);
        return;
    }
    const float a = o - r->portWidth / 2, b = p - r->portHeight / 2;
    const float t = r->angle * std::numbers::pi_v<float> / 180.0f;
    *x = RoundEven(r->portX + r->portWidth / 2 + std::cos(t) * a + std::sin(t) * b);
    *y = RoundEven(r->portY + r->portHeight / 2 - std::sin(t) * a + std::cos(t) * b);
}

void GR_Letterbox(int32_t backWidth, int32_t backHeight, int32_t surfaceWidth, int32_t surfaceHeight, int32_t* x1,
                  int32_t* y1, int32_t* x2, int32_t* y2) {
    const float W = static_cast<float>(backWidth), H = static_cast<float>(backHeight);
    const float w = static_cast<float>(surfaceWidth), h = static_cast<float>(surfaceHeight);
    *x1 = 0;
    *y1 = 0;
    *x2 = backWidth;
    *y2 = backHeight;
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return;  // no aspect to keep
    const float aspect = w / h;
    // The surface is wider in shape than the back buffer, so bars go above and below. A 640 x 320
    // surface in 1000 x 1000 is drawn 500 high, from y 250 to 750. Equal shapes take the other
    // branch with bars of 0.
    if (H > W / aspect) {
        const float drawn = (h / w) * W;
        *y1 = static_cast<int32_t>((H - drawn) * 0.5f);
        *y2 = static_cast<int32_t>(static_cast<float>(*y1) + drawn);
    } else {
        const float drawn = H * aspect;
        *x1 = static_cast<int32_t>((W - drawn) * 0.5f);
        *x2 = static_cast<int32_t>(static_cast<float>(*x1) + drawn);
    }
}

void GR_Window_GetAppSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    if (g_GRDisplay.keepAspect && g_GRFrame.appSurfaceInUse) {
        GR_Letterbox(g_GRDisplay.backBufferWidth, g_GRDisplay.backBufferHeight, g_GRFrame.appSurfaceWidth,
                     g_GRFrame.appSurfaceHeight, x1, y1, x2, y2);
        return;
    }
    *x1 = 0;
    *y1 = 0;
    *x2 = g_GRDisplay.backBufferWidth;
    *y2 = g_GRDisplay.backBufferHeight;
}

void GR_Window_ToRoom(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY) {
    int32_t x1, y1, x2, y2;
    GR_Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    const float x = static_cast<float>(windowX - x1), y = static_cast<float>(windowY - y1);
    const CRoom* room = g_pRunRoom;
    // Views that draw to a surface of their own are left out, since a window position means
    // nothing in them.
    auto onScreen = [room](int32_t i) {
        const RoomView* v = room != nullptr ? room->m_pViews[i] : nullptr;
        return g_Records[i].active && v != nullptr && v->visible && v->surfaceId == -1;
    };
    int32_t count = 0;
    for (int32_t i = 0; i < kRoomViewCount; ++i) count += onScreen(i) ? 1 : 0;
    if (count == 0) {
        // No client area (no window, or a minimised one): nothing to scale by.
        const int32_t spanX = g_GRDisplay.clientWidth - 2 * x1, spanY = g_GRDisplay.clientHeight - 2 * y1;
        if (spanX <= 0 || spanY <= 0) {
            *roomX = windowX;
            *roomY = windowY;
            return;
        }
        const float fx = room != nullptr ? static_cast<float>(room->m_Width) : 1.0f;
        const float fy = room != nullptr ? static_cast<float>(room->m_Height) : 1.0f;
        *roomX = static_cast<int32_t>(x * fx / static_cast<float>(spanX));
        *roomY = static_cast<int32_t>(y * fy / static_cast<float>(spanY));
        return;
    }
    // The highest index that holds the point wins. Each try overwrites the result, so if no view
    // holds it, the conversion through the lowest on-screen view remains.
    for (int32_t i = kRoomViewCount - 1; i >= 0; --i) {
        if (!onScreen(i)) continue;
        GR_ViewMap_WindowToRoom(i, x, y, roomX, roomY);
        const ViewMappingRecord& r = g_Records[i];
        const float rx = static_cast<float>(*roomX), ry = static_cast<float>(*roomY);
        // Left and top edges belong to the view, right and bottom do not, so two adjoining views
        // never both claim a point. The test ignores the view's rotation.
        if (r.viewX <= rx && rx < r.viewX + r.viewWidth && r.viewY <= ry && ry < r.viewY + r.viewHeight) return;
    }
}

void GR_Window_DeviceToRoom(int32_t /*device*/, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY) {
    if (g_pRunRoom == nullptr) {
        *roomX = x;
        *roomY = y;
        return;
    }
    GR_Window_ToRoom(x, y, roomX, roomY);
}

// The speed limit comes last, so a view that starts outside the room may need several calls to get
// back in.
void GR_View_Follow(RoomView* view, float ix, float iy, int32_t roomWidth, int32_t roomHeight) {
    const float w = view->wview, h = view->hview;
    float x = FollowAxis(view->xview, w, ix, static_cast<float>(view->hborder));
    float y = FollowAxis(view->yview, h, iy, static_cast<float>(view->vborder));
    x = Clamp(x, w, roomWidth);
    y = Clamp(y, h, roomHeight);
    view->xview = LimitSpeed(view->xview, x, view->hspeed);
    view->yview = LimitSpeed(view->yview, y, view->vspeed);
}

void GR_Views_FollowAndMap(CRoom* room) {
    if (room == nullptr || !room->m_ViewsEnabled) {
        for (int32_t i = 0; i < kRoomViewCount; ++i) GR_ViewMap_Clear(i);
        return;
    }
    // All views move before any record is written, so the mapping holds the new positions.
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        RoomView* view = room->m_pViews[i];
        if (view == nullptr || !view->visible || view->object < 0) continue;
        CInstance* target = FollowedInstance(view->object);
        if (target == nullptr) continue;
        Instance_UpdateBoundingBox(target);
        GR_View_Follow(view, std::floor(target->x), std::floor(target->y), room->m_Width, room->m_Height);
    }
    // Start values far beyond usual ports, so that the first visible port replaces them.
    float left = 999999.0f, top = 999999.0f, right = -999999.0f, bottom = -999999.0f;
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        // Clearing first leaves no old record behind for a view that has gone or become invisible.
        GR_ViewMap_Clear(i);
        const RoomView* v = room->m_pViews[i];
        if (v == nullptr || !v->visible) continue;
        const float px = static_cast<float>(v->xport), py = static_cast<float>(v->yport);
        const float pw = static_cast<float>(v->wport), ph = static_cast<float>(v->hport);
        GR_ViewMap_Set(i, px, py, pw, ph, v->xview, v->yview, v->wview, v->hview, v->angle);
        left = std::fmin(left, px);
        top = std::fmin(top, py);
        right = std::fmax(right, px + pw);
        bottom = std::fmax(bottom, py + ph);
    }
    // Without a visible port there is no box to scale over.
    if (right > left && bottom > top) {
        // Surface pixels per port unit: ports covering 0 to 1280 on a surface 2560 wide give 2.
        // With no box, the previous scale stays.
        g_GRFrame.sx = static_cast<float>(g_GRFrame.appSurfaceWidth) / (right - left);
        g_GRFrame.sy = static_cast<float>(g_GRFrame.appSurfaceHeight) / (bottom - top);
    }
}
