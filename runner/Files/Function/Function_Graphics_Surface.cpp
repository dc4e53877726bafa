// The surface entries of the Graphic family: creating, resizing, freeing and
// querying surfaces, binding them as render targets, drawing them, reading
// their pixels, saving them as PNG files and copying between them. A built-in
// that needs a surface reports "Trying to use non-existing surface." once for
// an id without one and does nothing else.

#include <cstdint>
#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Internal.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_AppSurface.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

using GraphicsBuiltins::F;
using GraphicsBuiltins::kWhite;

constexpr const char* kNoSurface = "Trying to use non-existing surface.";
constexpr int32_t kMaxSurfaceSide = 8192;

// The surface named by argument n, or null after the report.
const SurfaceEntry* SurfaceArg(const ScriptValue* args, int32_t n) {
    const SurfaceEntry* entry = Surface_Find(Arg_GetInt32(args, n));
    if (entry == nullptr) Error_Report(kNoSurface, false);
    return entry;
}

void SetFlag(ScriptValue* result, bool flag) { ScriptValue_SetReal(result, flag ? 1.0 : 0.0); }

uint32_t ColourWord(const ScriptValue* args, int32_t n) { return Arg_GetUint32(args, n); }

// --- the table ---

GAME_BUILTIN(F_SurfaceCreate) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, Surface_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), -1));
}

GAME_BUILTIN(F_SurfaceCreateExt) {
    Error_Report("surface_create_ext() not supported", false);
    ScriptValue_SetReal(result, -1.0);
}

GAME_BUILTIN(F_SurfaceResize) {
    GAME_NEED_ARGS(3);
    const int32_t id = Arg_GetInt32(args, 0);
    const int32_t width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    // A width of 0 passes (the resize then fails and the surface is gone); a height of 0 does not.
    if (width < 0 || width > kMaxSurfaceSide || height < 1 || height > kMaxSurfaceSide) {
        Error_Report("Invalid surface dimensions", false);
        return;
    }
    if (id == g_RunState.applicationSurface) {
        AppSurface_RequestResize(width, height);  // the next frame carries it out
        ScriptValue_SetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id)) {
        Error_Report("Surface does not exist", false);
        return;
    }
    SetFlag(result, Surface_Resize(id, width, height));
}

GAME_BUILTIN(F_SurfaceExists) {
    GAME_NEED_ARGS(1);
    SetFlag(result, Surface_Exists(Arg_GetInt32(args, 0)));
}

GAME_BUILTIN(F_SurfaceFree) {
    GAME_NEED_ARGS(1);
    const int32_t id = Arg_GetInt32(args, 0);
    if (id == g_RunState.applicationSurface) return;  // never freed this way, and no message
    if (SurfaceArg(args, 0) != nullptr) Surface_Free(id, false);
}

GAME_BUILTIN(F_SurfaceGetWidth) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, Surface_GetWidth(Arg_GetInt32(args, 0)));
}

GAME_BUILTIN(F_SurfaceGetHeight) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, Surface_GetHeight(Arg_GetInt32(args, 0)));
}

// A pointer value holding the texture slot, usable wherever a texture is taken.
GAME_BUILTIN(F_SurfaceGetTexture) {
    GAME_NEED_ARGS(1);
    const int32_t slot = Surface_GetTexture(Arg_GetInt32(args, 0));
    ScriptValue_SetUndefined(result);
    if (slot < 0) return ScriptValue_SetReal(result, -1.0);
    *result = ScriptValue_Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(slot)));
}

// --- targets ---

GAME_BUILTIN(F_SurfaceSetTarget) {
    GAME_NEED_ARGS(1);
    SetFlag(result, Surface_SetTarget(0, Arg_GetInt32(args, 0)));
}

GAME_BUILTIN(F_SurfaceSetTargetExt) {
    GAME_NEED_ARGS(2);
    SetFlag(result, Surface_SetTarget(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}

GAME_BUILTIN(F_SurfaceResetTarget) { SetFlag(result, Surface_ResetTarget()); }

// --- drawing ---

GAME_BUILTIN(F_DrawSurface) {
    GAME_NEED_ARGS(3);
    if (SurfaceArg(args, 0) != nullptr) Surface_Draw(Arg_GetInt32(args, 0), F(args, 1), F(args, 2));
}

GAME_BUILTIN(F_DrawSurfaceExt) {
    GAME_NEED_ARGS(8);
    if (SurfaceArg(args, 0) == nullptr) return;
    Surface_DrawExt(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                    ColourWord(args, 6), F(args, 7));
}

GAME_BUILTIN(F_DrawSurfacePart) {
    GAME_NEED_ARGS(7);
    if (SurfaceArg(args, 0) == nullptr) return;
    Surface_DrawPartExt(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                        F(args, 6), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawSurfacePartExt) {
    GAME_NEED_ARGS(11);
    if (SurfaceArg(args, 0) == nullptr) return;
    Surface_DrawPartExt(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                        F(args, 6), F(args, 7), F(args, 8), ColourWord(args, 9), F(args, 10));
}

GAME_BUILTIN(F_DrawSurfaceGeneral) {
    GAME_NEED_ARGS(15);
    if (SurfaceArg(args, 0) == nullptr) return;
    Surface_DrawGeneral(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                        F(args, 6), F(args, 7), F(args, 8), F(args, 9), ColourWord(args, 10), ColourWord(args, 11),
                        ColourWord(args, 12), ColourWord(args, 13), F(args, 14));
}

GAME_BUILTIN(F_DrawSurfaceStretched) {
    GAME_NEED_ARGS(5);
    if (SurfaceArg(args, 0) == nullptr) return;
    Surface_DrawStretched(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), kWhite,
                          Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawSurfaceStretchedExt) {
    GAME_NEED_ARGS(7);
    if (SurfaceArg(args, 0) == nullptr) return;
    Surface_DrawStretched(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), ColourWord(args, 5),
                          F(args, 6));
}

// Tiled both ways over the current room.
void DrawTiled(const ScriptValue* args, float xscale, float yscale, uint32_t colour, float alpha) {
    const float roomWidth = g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Width) : 0.0f;
    const float roomHeight = g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Height) : 0.0f;
    Surface_DrawTiled(Arg_GetInt32(args, 0), F(args, 1), F(args, 2), xscale, yscale, true, true, 0.0f, 0.0f,
                      roomWidth, roomHeight, colour, alpha);
}

GAME_BUILTIN(F_DrawSurfaceTiled) {
    GAME_NEED_ARGS(3);
    if (SurfaceArg(args, 0) != nullptr) DrawTiled(args, 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawSurfaceTiledExt) {
    GAME_NEED_ARGS(7);
    if (SurfaceArg(args, 0) != nullptr) DrawTiled(args, F(args, 3), F(args, 4), ColourWord(args, 5), F(args, 6));
}

// --- pixels ---

// The rectangle as a PNG file, alpha as read; nothing for an empty rectangle.
void SaveRectangle(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    if (name == nullptr || !Surface_CopyPixels(id, x, y, width, height, &pixels)) return;
    const std::vector<uint8_t> bytes = GR_Pixels_ToRGBA(pixels.data(), pixels.size());
    write_png_file(name, bytes.data(), width, height);
}

GAME_BUILTIN(F_SurfaceSave) {
    GAME_NEED_ARGS(2);
    const SurfaceEntry* entry = SurfaceArg(args, 0);
    if (entry != nullptr) SaveRectangle(entry->id, Arg_GetString(args, 1), 0, 0, entry->width, entry->height);
}

GAME_BUILTIN(F_SurfaceSavePart) {
    GAME_NEED_ARGS(6);
    const SurfaceEntry* entry = SurfaceArg(args, 0);
    if (entry == nullptr) return;
    SaveRectangle(entry->id, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                  Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
}

// The pixel as 0xAABBGGRR; 0 outside the surface (negative coordinates count as 0).
uint32_t SurfacePixelAt(int32_t id, int32_t x, int32_t y) {
    std::vector<uint32_t> pixel;
    if (!Surface_CopyPixels(id, x, y, 1, 1, &pixel)) return 0;
    return GR_SwapRedBlue(pixel[0]);
}

GAME_BUILTIN(F_SurfaceGetPixelExt) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, 0.0);
    const SurfaceEntry* entry = SurfaceArg(args, 0);
    if (entry != nullptr)
        ScriptValue_SetReal(result, SurfacePixelAt(entry->id, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(F_SurfaceGetPixel) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, 0.0);
    const SurfaceEntry* entry = SurfaceArg(args, 0);
    if (entry == nullptr) return;
    ScriptValue_SetReal(result, SurfacePixelAt(entry->id, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) & 0xFFFFFFu);
}

// The source's rectangle (xs, ys, ws, hs) into the destination at (x, y).
void Copy(const ScriptValue* args, int32_t xs, int32_t ys, int32_t ws, int32_t hs) {
    const SurfaceEntry* destination = SurfaceArg(args, 0);
    if (destination == nullptr) return;
    const SurfaceEntry* source = SurfaceArg(args, 3);
    if (source == nullptr) return;
    GR_Surface_CopyRect(GR_Texture_GetObject(destination->texture), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                        GR_Texture_GetObject(source->texture), xs, ys, ws, hs);
}

GAME_BUILTIN(F_SurfaceCopy) {
    GAME_NEED_ARGS(4);
    const SurfaceEntry* source = Surface_Find(Arg_GetInt32(args, 3));
    Copy(args, 0, 0, source != nullptr ? source->width : 0, source != nullptr ? source->height : 0);
}

GAME_BUILTIN(F_SurfaceCopyPart) {
    GAME_NEED_ARGS(8);
    Copy(args, Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

}  // namespace

void Function_Graphics_RegisterSurfaces() {
    Code_Function_Add("surface_create", F_SurfaceCreate, 2, false);                  // (w, h)
    Code_Function_Add("surface_create_ext", F_SurfaceCreateExt, 3, false);           // (name, w, h): not supported
    Code_Function_Add("surface_resize", F_SurfaceResize, 3, false);                  // (id, w, h)
    Code_Function_Add("surface_exists", F_SurfaceExists, 1, false);                  // (id)
    Code_Function_Add("surface_free", F_SurfaceFree, 1, false);                      // (id)
    Code_Function_Add("surface_get_width", F_SurfaceGetWidth, 1, false);             // (id)
    Code_Function_Add("surface_get_height", F_SurfaceGetHeight, 1, false);           // (id)
    Code_Function_Add("surface_get_texture", F_SurfaceGetTexture, 1, false);         // (id)
    Code_Function_Add("surface_set_target", F_SurfaceSetTarget, 1, false);           // (id)
    Code_Function_Add("surface_set_target_ext", F_SurfaceSetTargetExt, 2, false);    // (slot, id)
    Code_Function_Add("surface_reset_target", F_SurfaceResetTarget, 0, false);       // ()
    Code_Function_Add("draw_surface", F_DrawSurface, 3, false);                      // (id, x, y)
    Code_Function_Add("draw_surface_ext", F_DrawSurfaceExt, 8, false);               // (id, x, y, xs, ys, rot, col, a)
    Code_Function_Add("draw_surface_part", F_DrawSurfacePart, 7, false);             // (id, l, t, w, h, x, y)
    Code_Function_Add("draw_surface_part_ext", F_DrawSurfacePartExt, 11, false);     // (... x, y, xs, ys, col, a)
    Code_Function_Add("draw_surface_general", F_DrawSurfaceGeneral, 15, false);      // (... rot, c1, c2, c3, c4, a)
    Code_Function_Add("draw_surface_stretched", F_DrawSurfaceStretched, 5, false);   // (id, x, y, w, h)
    Code_Function_Add("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7, false);  // (... w, h, col, a)
    Code_Function_Add("draw_surface_tiled", F_DrawSurfaceTiled, 3, false);           // (id, x, y)
    Code_Function_Add("draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7, false);    // (id, x, y, xs, ys, col, a)
    Code_Function_Add("surface_save", F_SurfaceSave, 2, false);                      // (id, fname)
    Code_Function_Add("surface_save_part", F_SurfaceSavePart, 6, false);             // (id, fname, x, y, w, h)
    Code_Function_Add("surface_getpixel_ext", F_SurfaceGetPixelExt, 3, false);       // (id, x, y)
    Code_Function_Add("surface_getpixel", F_SurfaceGetPixel, 3, false);              // (id, x, y)
    Code_Function_Add("surface_copy", F_SurfaceCopy, 4, false);                      // (dest, x, y, src)
    Code_Function_Add("surface_copy_part", F_SurfaceCopyPart, 8, false);             // (dest, x, y, src, xs, ys, ws, hs)
}
