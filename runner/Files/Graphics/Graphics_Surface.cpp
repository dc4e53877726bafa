/*
 * Keeps surfaces as id-keyed table entries, each holding a render-target texture slot, and binds
 * them as render targets. Drawing and pixel reads look the entry up by id and pass its slot or
 * texture object to the GR_ layer. Setting slot 0 pushes a view-state record together with a
 * device level, and Surface_ResetTarget pops both, so a successful slot-0 set needs one reset.
 * Table, bindings, records and the cached application size share one static module, which the
 * device, capture, sprite and buffer layers reach through hooks.
 */
#include "Files/Graphics/Graphics_Surface.h"

#include <algorithm>
#include <cstring>

#include "Files/Buffer/Buffer_Surface.h"
#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Graphics_Frame.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TextureDraw.h"
#include "Files/Graphics/Graphics_Views.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Variable_RunState.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"

namespace {

constexpr int32_t kSurfaceTableBuckets = 128;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr const char* kNoSurface = "Trying to use non-existing surface.";
constexpr const char* kStackFull =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
constexpr const char* kEmptyScreenName = "Trying to save screen to empty image file name.";

// What a slot-0 set saves and its reset restores.
struct ViewState {
    GRViewport viewport;
    float view[5];  // x, y, width, height, angle
    bool orthographic;
    int32_t targets[kSurfaceTargetSlots];
};

// targets holds the bindings of the moment; stack[0] to stack[depth - 1] hold what earlier slot-0
// sets replaced, so depth is also the index of the next free record.
struct SurfaceModule {
    PointerHash<SurfaceEntry> table;  // buckets made on first use
    int32_t nextId = 0;               // only creation moves it; never reset within a run
    int32_t targets[kSurfaceTargetSlots] = {-1, -1, -1, -1};
    ViewState stack[kSurfaceViewStackSize] = {};
    int32_t depth = 0;
    int32_t appWidth = -1, appHeight = -1;
};
SurfaceModule s_surfaces;

// Making the buckets on demand lets Surface_ForgetAll and Surface_ResetState throw them away. Code
// that walks or searches the table has to come through here, or it could meet null buckets.
PointerHash<SurfaceEntry>* Table() {
    if (s_surfaces.table.buckets == nullptr) PointerHash_Init(&s_surfaces.table, kSurfaceTableBuckets);
    return &s_surfaces.table;
}

bool IsApplicationSurface(int32_t id) { return id == g_RunState.applicationSurface; }

void SetApplicationSize(int32_t id, int32_t width, int32_t height) {
    if (IsApplicationSurface(id)) s_surfaces.appWidth = width, s_surfaces.appHeight = height;
}

// The entry's texture object, or null.
GRTexture* TextureOf(const SurfaceEntry* entry) {
    return entry != nullptr ? GR_Texture_GetObject(entry->texture) : nullptr;
}

// The slot of a known surface, or -1.
int32_t SlotOf(int32_t id) {
    const SurfaceEntry* entry = Surface_Find(id);
    return entry != nullptr ? entry->texture : -1;
}

// Pointers got from Surface_Find for this id must not be used afterwards. The texture slot is not
// freed here: callers release it first or have none.
void RemoveEntry(int32_t id) { PointerHash_Delete(Table(), id, DisposeMode::Delete); }

bool BoundAnywhere(int32_t id) {
    return std::find(std::begin(s_surfaces.targets), std::end(s_surfaces.targets), id) != std::end(s_surfaces.targets);
}

// The view-state stack and the device's target stack move together: a record
// is only kept while the device level pushed with it is there.
void PushViewState() {
    // There is no bounds test here, so the caller checks depth first. The record must be taken
    // before the new viewport, view and targets are put in place, or a reset would restore the
    // wrong state.
    ViewState& v = s_surfaces.stack[s_surfaces.depth++];
    const GRTransformState& t = g_GRTransform;
    v.viewport = t.viewport;
    std::copy(std::begin(t.lastView), std::end(t.lastView), v.view);
    v.orthographic = t.scriptOrthographic;
    std::copy(std::begin(s_surfaces.targets), std::end(s_surfaces.targets), v.targets);
}

void DropAllTargets() {
    GR_RenderTarget_PopAll();
    s_surfaces.depth = 0;
    std::fill(std::begin(s_surfaces.targets), std::end(s_surfaces.targets), -1);
}

void PopOneTarget() { Surface_ResetTarget(); }

bool BoundTargetSize(int32_t* width, int32_t* height) {
    const SurfaceEntry* entry = Surface_Find(s_surfaces.targets[0]);
    if (entry == nullptr || s_surfaces.targets[0] < 0) return false;
    *width = entry->width;
    *height = entry->height;
    return true;
}

bool SlotPixels(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out) {
    return GR_Surface_GetPixels(GR_Texture_GetObject(slot), x, y, w, h, out);
}

// --- what the buffer transfers read and write ---

bool BufferSurfaceSize(int32_t id, int32_t* width, int32_t* height) {
    if (!Surface_Exists(id)) return false;
    *width = Surface_GetWidth(id);
    *height = Surface_GetHeight(id);
    return true;
}

// The block comes from MEM_ALLOC and passes to the caller; null when the pixels cannot be read. A
// 16 by 8 surface gives 128 pixels, so 512 bytes.
uint8_t* BufferSurfaceRead(int32_t id) {
    std::vector<uint32_t> pixels;
    if (!Surface_CopyPixels(id, 0, 0, Surface_GetWidth(id), Surface_GetHeight(id), &pixels)) return nullptr;
    const size_t bytes = pixels.size() * sizeof(uint32_t);
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(bytes));
    std::memcpy(block, pixels.data(), bytes);
    return block;
}

// The buffer's bytes need not lie on a 4-byte boundary: they are copied into whole pixels first.
void BufferSurfaceWrite(int32_t id, const uint8_t* bytes) {
    const SurfaceEntry* entry = Surface_Find(id);
    const int32_t width = Surface_GetWidth(id), height = Surface_GetHeight(id);
    // An unknown surface can answer -1 for its size, and the application surface answers its
    // cached one, so both are tested before they size the vector: a negative value cast to size_t
    // would become huge.
    if (entry == nullptr || g_pGRDevice == nullptr || width <= 0 || height <= 0) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::memcpy(pixels.data(), bytes, pixels.size() * sizeof(uint32_t));
    GraphicsFlush();  // queued vertices may still draw into or from the surface
    GR_Surface_WritePixels(pixels.data(), TextureOf(entry), 0, 0, width, height);
}

}  // namespace

void Surface_ResetState() {
    if (s_surfaces.table.buckets != nullptr) PointerHash_Term(&s_surfaces.table, DisposeMode::Delete);
    // The fresh module also puts the id counter back to 0 and the application size back to -1,
    // which Surface_ForgetAll leaves alone.
    s_surfaces = SurfaceModule{};
    g_RunState.applicationSurface = kApplicationSurfaceNone;
}

void Surface_ForgetAll() {
    // The buckets go too; the next use makes them again.
    if (s_surfaces.table.buckets != nullptr) PointerHash_Term(&s_surfaces.table, DisposeMode::Delete);
    // Only records and bindings are dropped, with no device call. nextId keeps its value, so an id
    // a script still holds does not come to name a new surface.
    s_surfaces.depth = 0;
    std::fill(std::begin(s_surfaces.targets), std::end(s_surfaces.targets), -1);
    g_RunState.applicationSurface = kApplicationSurfaceNone;
}

// --- the table ------------------------------------------------------------------------------

SurfaceEntry* Surface_Find(int32_t id) { return PointerHash_Find(Table(), id); }

bool Surface_Exists(int32_t id) { return Surface_Find(id) != nullptr; }

std::vector<int32_t> Surface_Ids() {
    std::vector<int32_t> ids;
    const PointerHash<SurfaceEntry>* table = Table();
    for (int32_t b = 0; b <= table->mask; ++b)
        for (const PointerHashNode<SurfaceEntry>* node = table->buckets[b].first; node != nullptr; node = node->next)
            ids.push_back(node->key);
    return ids;
}

int32_t Surface_Create(int32_t width, int32_t height, int32_t id) {
    SurfaceEntry* entry = nullptr;
    if (id < 0) {
        // The counter moves on even if the texture then fails, so a failed creation uses up its
        // id. With nextId 5 and ids 5 and 6 in the table, the new id is 7 and nextId becomes 8.
        id = s_surfaces.nextId;
        while (Surface_Exists(id)) ++id;
        s_surfaces.nextId = id + 1;
        // The entry goes into the table before its texture is made, so the one failure path below
        // serves new and existing ids alike by removing it.
        entry = new SurfaceEntry{id, -1, 0, 0};
        PointerHash_Insert(Table(), id, entry);
    } else {
        entry = Surface_Find(id);
        if (entry == nullptr) return -1;
        if (entry->texture >= 0) Surface_ReleaseTexture(id);  // its old texture is not kept
    }
    // A render target wider or taller than the device's largest texture
    // would be made smaller than the entry says: refused like a failed creation.
    const bool fits = width > 0 && height > 0 && width <= kGRMaxTextureSize && height <= kGRMaxTextureSize;
    const int32_t slot = fits ? GR_Texture_CreateBlank(width, height, true) : -1;
    if (slot >= 0 && GR_Texture_GetObject(slot) == nullptr) GR_Texture_Free(slot);
    if (slot < 0 || !GR_Texture_Exists(slot)) {
        // g_RunState.applicationSurface may still hold this id after the entry is removed; size
        // queries for it then answer 1 by 1 rather than the old size.
        SetApplicationSize(id, 1, 1);
        RemoveEntry(id);
        return -1;
    }
    entry->texture = slot;
    entry->width = width;
    entry->height = height;
    SetApplicationSize(id, width, height);
    return id;
}

SurfaceEntry* Surface_ReleaseTexture(int32_t id) {
    SurfaceEntry* entry = Surface_Find(id);
    if (entry == nullptr) return nullptr;
    if (BoundAnywhere(id)) Surface_ResetTarget();  // one level, whichever slot held it
    GR_Texture_Free(entry->texture);
    entry->texture = -1;
    return entry;
}

void Surface_Free(int32_t id, bool force) {
    if (!force && IsApplicationSurface(id)) return;
    if (!Surface_Exists(id)) return;
    // Queued vertices may still use the texture, so they are drawn before it is freed.
    GraphicsFlush();
    Surface_ReleaseTexture(id);
    RemoveEntry(id);
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
    // Its own size again: the surface stays as it is, contents and all (games
    // ask for the size they have every step).
    const SurfaceEntry* same = Surface_Find(id);
    if (same != nullptr && same->width == width && same->height == height && GR_Texture_GetObject(same->texture) != nullptr)
        return true;
    GraphicsFlush();
    SurfaceEntry* entry = Surface_ReleaseTexture(id);
    if (entry == nullptr) return false;
    // The entry has no texture now, so Surface_Create skips its own release and only makes the new
    // one. If that fails it removes the entry, so this pointer must not be used after the call.
    entry->width = entry->height = 0;
    SetApplicationSize(id, 1, 1);
    return Surface_Create(width, height, id) >= 0;
}

int32_t Surface_GetWidth(int32_t id) {
    // The cache answers even when the table has no such entry, for instance 1 after a failed
    // resize.
    if (IsApplicationSurface(id)) return s_surfaces.appWidth;
    const SurfaceEntry* entry = Surface_Find(id);
    return entry != nullptr ? entry->width : -1;
}

int32_t Surface_GetHeight(int32_t id) {
    if (IsApplicationSurface(id)) return s_surfaces.appHeight;
    const SurfaceEntry* entry = Surface_Find(id);
    return entry != nullptr ? entry->height : -1;
}

int32_t Surface_GetTexture(int32_t id) { return SlotOf(id); }

void Surface_FreeAll() {
    PointerHash<SurfaceEntry>* table = Table();
    // Releasing a texture leaves its node in place, so the walk stays valid. The table is cleared
    // only afterwards, because clearing it first would lose the slot numbers still to be freed.
    for (int32_t b = 0; b <= table->mask; ++b)
        for (PointerHashNode<SurfaceEntry>* node = table->buckets[b].first; node != nullptr; node = node->next)
            Surface_ReleaseTexture(node->key);
    PointerHash_Clear(table, DisposeMode::Delete);
    g_RunState.applicationSurface = kApplicationSurfaceNone;
}

void Surface_SetApplicationSize(int32_t width, int32_t height) {
    s_surfaces.appWidth = width;
    s_surfaces.appHeight = height;
}

// --- render targets -------------------------------------------------------------------------

bool Surface_SetTarget(int32_t slot, int32_t id) {
    if (slot < 0 || slot >= kSurfaceTargetSlots || g_pGRDevice == nullptr) return false;
    // Vertices queued so far belong to the old target, so they are drawn before the binding
    // changes.
    GraphicsFlush();
    const SurfaceEntry* entry = Surface_Find(id);
    GRTexture* texture = TextureOf(entry);
    // The depth test has to come before PushViewState, which writes stack[depth] unchecked: at
    // depth 36 that would be one past the end.
    if (texture == nullptr || s_surfaces.depth >= kSurfaceViewStackSize) return false;
    if (slot > 0) {
        // Extra targets are bound beside target 0 and saved with its records.
        if (!GR_RenderTarget_Set(slot, texture)) return false;
        // No record is pushed, so this binding cannot be undone alone. The next slot-0 set saves
        // its id and clears it, and the matching reset puts the id back.
        s_surfaces.targets[slot] = id;
        return true;
    }
    PushViewState();
    if (!GR_RenderTarget_Push()) {
        // The record goes again: the two stacks stay level.
        --s_surfaces.depth;
        Error_Report(kStackFull, false);
        return false;
    }
    if (!GR_RenderTarget_Set(0, texture)) {
        // Both the device level and the record go; leaving either behind would pair the next reset
        // with the wrong one.
        GR_RenderTarget_Pop();
        --s_surfaces.depth;
        return false;
    }
    // The view starts at 0, 0 with the surface's own size and no rotation, so one unit is one
    // pixel: in a 320 by 240 surface x runs from 0 to 320.
    GR_SetViewport(0, 0, entry->width, entry->height);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(entry->width), static_cast<float>(entry->height), 0.0f);
    s_surfaces.targets[0] = id;
    // A new target 0 unbinds the extra targets on the device.
    std::fill(std::begin(s_surfaces.targets) + 1, std::end(s_surfaces.targets), -1);
    GR_InvalidateVisibleArea();
    return true;
}

bool Surface_ResetTarget() {
    if (g_pGRDevice == nullptr) return false;
    GraphicsFlush();
    const int32_t before = GR_RenderTarget_Depth();
    const bool popped = GR_RenderTarget_Pop();
    // The change in depth, not the result of the pop, decides whether a record goes too. A pop
    // that took no level must leave the records alone, while one that took a level but returned
    // false still restores the view below.
    if (GR_RenderTarget_Depth() == before) return false;  // nothing was popped
    // A device level went that has no record here: there is no view state to restore, so only slot
    // 0 is marked unbound.
    if (s_surfaces.depth == 0) {
        s_surfaces.targets[0] = -1;
        return false;
    }
    // v refers to a record now above depth, which keeps its values until a later slot-0 set writes
    // over it.
    const ViewState& v = s_surfaces.stack[--s_surfaces.depth];
    // A surface freed while a later set covered it is bound no more.
    for (int32_t slot = 0; slot < kSurfaceTargetSlots; ++slot)
        s_surfaces.targets[slot] = Surface_Exists(v.targets[slot]) ? v.targets[slot] : -1;
    g_GRTransform.scriptOrthographic = v.orthographic;
    // In the GUI pass GR_GUI_Begin sets the view up again, and the recorded viewport and view are
    // not used.
    if (g_GRFrame.guiPass) {
        GR_GUI_Begin();
    } else {
        GR_SetViewport(v.viewport.x, v.viewport.y, v.viewport.width, v.viewport.height);
        GR_SetViewProjection(v.view[0], v.view[1], v.view[2], v.view[3], v.view[4]);
    }
    GR_InvalidateVisibleArea();
    return popped;
}

int32_t Surface_CurrentTarget(int32_t slot) {
    return slot >= 0 && slot < kSurfaceTargetSlots ? s_surfaces.targets[slot] : -1;
}

int32_t Surface_StackDepth() { return s_surfaces.depth; }

bool Graphics_SurfaceSetTarget(int32_t id) { return Surface_SetTarget(0, id); }

// --- drawing --------------------------------------------------------------------------------

void Surface_Draw(int32_t id, float x, float y) {
    if (Surface_Exists(id)) GR_Texture_Draw(SlotOf(id), x, y);
}

void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
    if (!Surface_Exists(id)) return;
    GR_Texture_DrawExt(SlotOf(id), 0.0f, 0.0f, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
    const SurfaceEntry* entry = Surface_Find(id);
    // Entry sizes of 0 are refused because the scales below divide by them.
    if (entry == nullptr || width <= 0.0f || height <= 0.0f || entry->width <= 0 || entry->height <= 0) return;
    // The wanted size becomes a scale: a 128 by 64 surface stretched to 256 by 32 is drawn at 2
    // across and 0.5 down.
    GR_Texture_DrawExt(entry->texture, 0.0f, 0.0f, x, y, width / static_cast<float>(entry->width),
                       height / static_cast<float>(entry->height), 0.0f, colour, alpha);
}

bool Surface_DrawPartExt(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, uint32_t colour, float alpha) {
    // Unlike the other draws, this one reports a missing surface and tells the caller through its
    // result.
    if (!Surface_Exists(id)) {
        Error_Report(kNoSurface, false);
        return false;
    }
    return GR_Texture_DrawPartExt(SlotOf(id), left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha) {
    if (!Surface_Exists(id)) return;
    GR_Texture_DrawGeneral(SlotOf(id), left, top, width, height, x, y, xscale, yscale, angle * kDegreesToRadians, c1,
                           c2, c3, c4, alpha);
}

void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool across, bool down, float left,
                       float top, float width, float height, uint32_t colour, float alpha) {
    if (!Surface_Exists(id)) return;
    GR_Texture_DrawTiled(SlotOf(id), 0.0f, 0.0f, x, y, xscale, yscale, across, down, left, top, width, height, colour,
                         alpha);
}

// --- pixels and snapshots ---------------------------------------------------------------------

bool Surface_CopyPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        std::vector<uint32_t>* pixels) {
    // Cleared first, so that without a device the caller is left with an empty vector rather than
    // old pixels.
    pixels->clear();
    if (g_pGRDevice == nullptr) return false;
    return GR_Surface_ReadPixels(TextureOf(Surface_Find(id)), x, y, width, height, pixels);
}

TBitmap* Surface_CopyToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    if (!Surface_CopyPixels(id, x, y, width, height, &pixels)) return nullptr;
    return TBitmap_FromPixels(pixels.data(), width, height);
}

void Screen_SaveToPng(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        Error_Report(kEmptyScreenName, false);
        return;
    }
    // These start as the back buffer's size. The read also gets their addresses, and the file is
    // written with the size they hold afterwards, which may be that of a bound surface.
    int32_t width = g_GRDisplay.backBufferWidth, height = g_GRDisplay.backBufferHeight;
    std::vector<uint32_t> pixels;
    if (!GR_Screen_ReadPixels(width, height, 0, 0, &width, &height, &pixels)) return;
    const std::vector<uint8_t> bytes = GR_Pixels_ToRGBA(pixels.data(), pixels.size());
    write_png_file(name, bytes.data(), width, height);
}

// --- services -------------------------------------------------------------------------------

void Surface_InstallServices() {
    g_GRDeviceHooks.surfacesFreeAll = Surface_FreeAll;
    // Both target hooks keep the two stacks level: code that pops targets through them drops the
    // view-state records along with the device levels.
    g_GRDeviceHooks.renderTargetsPopAll = DropAllTargets;
    g_GRDeviceHooks.renderTargetPop = PopOneTarget;
    g_GRCaptureBoundTargetSize = BoundTargetSize;
    g_SpriteServices.textureReadPixels = SlotPixels;
    const BufferSurfaceAccess access = {BufferSurfaceSize, BufferSurfaceRead, BufferSurfaceWrite};
    Buffer_SetSurfaceAccess(&access);
}
