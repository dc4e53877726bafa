// The texture entries of the Graphic family: the textures and texture
// coordinates of sprite frames, backgrounds and fonts, and the sampling
// options. A texture a script holds is either a texture slot id (from
// surface_get_texture) or a pointer value naming a texture page entry (from
// the getters here); both are taken wherever a texture is.

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_States.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"


void Graphics_ReturnRealArray(ScriptValue* result, std::initializer_list<double> values) {
    Graphics_ReturnRealArray(result, values.begin(), static_cast<int32_t>(values.size()));
}

void Graphics_ReturnRealArray(ScriptValue* result, const double* values, int32_t count) {
    ScriptValue_SetUndefined(result);
    for (int32_t index = 0; index < count; ++index)
        if (ScriptValue* element = ScriptValue_ArrayElementForWrite(result, index))
            *element = ScriptValue_Real(values[index]);
}

namespace {

constexpr const char* kNoSprite = "Trying to get texture from non-existing sprite.";
constexpr const char* kNoBackground = "Trying to get texture from non-existing background.";
constexpr const char* kNoFont = "trying to get texture from non-existing font";

// What an asset's image is drawn from: a page entry (assets from the game
// data), else a texture slot (assets made at run time), else neither (-1).
struct AssetTexture {
    TexturePageEntry* entry;
    int32_t slot;
};

void SetTexture(ScriptValue* result, const AssetTexture& t) {
    ScriptValue_SetUndefined(result);
    void* value = t.entry != nullptr ? static_cast<void*>(t.entry) : reinterpret_cast<void*>(static_cast<intptr_t>(t.slot));
    *result = ScriptValue_Ptr(value);
}

// The four texture coordinates of the entry's rectangle on its page, and the
// four placing it in the full image; without an entry the whole texture.
void SetUvs(ScriptValue* result, const TexturePageEntry* e, bool withPlacement) {
    const TextureSlot* page = e != nullptr ? GR_Texture_GetSlot(e->page) : nullptr;
    if (page == nullptr) {
        if (withPlacement) return Graphics_ReturnRealArray(result, {0, 0, 1, 1, 0, 0, 1, 1});
        return Graphics_ReturnRealArray(result, {0, 0, 1, 1});
    }
    const float rw = page->texelWidth, rh = page->texelHeight;
    const double left = static_cast<float>(e->sourceX) * rw, top = static_cast<float>(e->sourceY) * rh;
    const double right = static_cast<float>(e->sourceX + e->targetWidth) * rw;
    const double bottom = static_cast<float>(e->sourceY + e->targetHeight) * rh;
    if (!withPlacement) return Graphics_ReturnRealArray(result, {left, top, right, bottom});
    const double xscale = e->fullWidth != 0 ? static_cast<double>(e->sourceWidth) / e->fullWidth : 0.0;
    const double yscale = e->fullHeight != 0 ? static_cast<double>(e->sourceHeight) / e->fullHeight : 0.0;
    Graphics_ReturnRealArray(result, {left, top, right, bottom, static_cast<double>(e->targetX),
                                      static_cast<double>(e->targetY), xscale, yscale});
}

// --- sprites ---

// The frame's texture (the frame taken modulo the frame count); a negative
// frame is the calling instance's image index rounded down.
AssetTexture FrameTexture(const CSprite* sprite, int32_t frame, const CInstance* self) {
    if (frame < 0) frame = self != nullptr ? static_cast<int32_t>(std::floor(self->image_index)) : 0;
    if (sprite->m_FrameCount <= 0) return AssetTexture{nullptr, -1};
    frame %= sprite->m_FrameCount;
    if (frame < 0) frame += sprite->m_FrameCount;
    if (sprite->HasEntries())
        return AssetTexture{frame < sprite->m_EntryListCount ? sprite->m_ppEntries[frame] : nullptr, -1};
    const bool hasSlot = sprite->m_pTextures != nullptr && frame < sprite->m_TextureCount;
    return AssetTexture{nullptr, hasSlot ? sprite->m_pTextures[frame] : -1};
}

GAME_BUILTIN(F_SpriteGetTexture) {
    GAME_NEED_ARGS(2);
    const CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    if (sprite == nullptr) return Error_Report(kNoSprite, false);
    if (sprite->m_Kind == SPRITE_KIND_VECTOR || sprite->m_Kind == SPRITE_KIND_SKELETON) {
        Error_Report(sprite->m_Kind == SPRITE_KIND_VECTOR ? "sprite_get_texture: not supported for vector sprites"
                                                           : "sprite_get_texture: not supported for skeleton based sprites",
                     false);
        return ScriptValue_SetReal(result, -1.0);
    }
    SetTexture(result, FrameTexture(sprite, Arg_GetInt32(args, 1), self));
}

GAME_BUILTIN(F_SpriteGetUvs) {
    GAME_NEED_ARGS(2);
    const CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    if (sprite == nullptr) return Error_Report(kNoSprite, false);
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) return Error_Report("sprite_get_uvs: not supported for vector sprites", false);
    SetUvs(result, FrameTexture(sprite, Arg_GetInt32(args, 1), self).entry, true);
}

// --- backgrounds and fonts ---

const CBackground* TextureBackgroundArg(const ScriptValue* args) {
    const CBackground* background = Background_Get(Arg_GetInt32(args, 0));
    if (background == nullptr) Error_Report(kNoBackground, false);
    return background;
}

GAME_BUILTIN(F_BackgroundGetTexture) {
    GAME_NEED_ARGS(1);
    if (const CBackground* b = TextureBackgroundArg(args))
        SetTexture(result, AssetTexture{const_cast<TexturePageEntry*>(b->GetPageEntry()), b->GetTextureId()});
}

GAME_BUILTIN(F_BackgroundGetUvs) {
    GAME_NEED_ARGS(1);
    if (const CBackground* b = TextureBackgroundArg(args)) SetUvs(result, b->GetPageEntry(), false);
}

// The font of the first argument; null after the report.
const CFontPF* FontArg(const ScriptValue* args) {
    const CFontPF* font = Font_Get(Arg_GetInt32(args, 0));
    if (font == nullptr) Error_Report(kNoFont, false);
    return font;
}

// The font's texture-page entry, or its own texture when it has none (TrueType fonts).
GAME_BUILTIN(F_FontGetTexture) {
    GAME_NEED_ARGS(1);
    if (const CFontPF* font = FontArg(args))
        SetTexture(result, AssetTexture{font->GetPageEntry(), font->GetOwnTexture()});
}

GAME_BUILTIN(F_FontGetUvs) {
    GAME_NEED_ARGS(1);
    if (const CFontPF* font = FontArg(args)) SetUvs(result, font->GetPageEntry(), false);
}

// --- textures ---

// The texture slot a texture argument names, or -1 (page entry handles name none).
int32_t SlotArg(const ScriptValue* args, int32_t n) {
    const int64_t value = Arg_GetNumberOrPointer(args, n);
    return value >= 0 && value <= INT32_MAX && GR_Texture_Exists(static_cast<int32_t>(value))
               ? static_cast<int32_t>(value)
               : -1;
}

GAME_BUILTIN(F_TextureExists) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, SlotArg(args, 0) >= 0 ? 1.0 : 0.0);
}

GAME_BUILTIN(F_TextureGetWidth) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, GR_Texture_GetWidth(SlotArg(args, 0)));
}

GAME_BUILTIN(F_TextureGetHeight) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, GR_Texture_GetHeight(SlotArg(args, 0)));
}

GAME_BUILTIN(F_TextureSetInterpolation) {
    GAME_NEED_ARGS(1);
    GR_SetTextureInterpolation(Arg_GetBool(args, 0));
}

GAME_BUILTIN(F_TextureSetInterpolationExt) {
    GAME_NEED_ARGS(2);
    GR_SetTextureInterpolationExt(Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

GAME_BUILTIN(F_TextureSetBlending) {
    GAME_NEED_ARGS(1);
    GR_SetTextureBlending(Arg_GetBool(args, 0));
}

GAME_BUILTIN(F_TextureSetRepeat) {
    GAME_NEED_ARGS(1);
    GR_SetTextureRepeat(Arg_GetBool(args, 0));
}

GAME_BUILTIN(F_TextureSetRepeatExt) {
    GAME_NEED_ARGS(2);
    GR_SetTextureRepeatExt(Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

GAME_BUILTIN(F_TexturePreload) {
    GAME_NEED_ARGS(1);
    const int32_t slot = SlotArg(args, 0);
    if (slot >= 0) GRTexture_Prefetch(GR_Texture_GetObject(slot));
}

// OpenGL keeps texture residency to itself: a slot's priority changes nothing.
GAME_BUILTIN(F_TextureSetPriority) {}

}  // namespace

void Function_Graphics_RegisterTextures() {
    Code_Function_Add("sprite_get_texture", F_SpriteGetTexture, 2, false);                  // (spr, subimg)
    Code_Function_Add("background_get_texture", F_BackgroundGetTexture, 1, false);          // (back)
    Code_Function_Add("font_get_texture", F_FontGetTexture, 1, false);                      // (font)
    Code_Function_Add("sprite_get_uvs", F_SpriteGetUvs, 2, false);                          // (spr, subimg)
    Code_Function_Add("background_get_uvs", F_BackgroundGetUvs, 1, false);                  // (back)
    Code_Function_Add("font_get_uvs", F_FontGetUvs, 1, false);                              // (font)
    Code_Function_Add("texture_exists", F_TextureExists, 1, false);                         // (tex)
    Code_Function_Add("texture_get_width", F_TextureGetWidth, 1, false);                    // (tex)
    Code_Function_Add("texture_get_height", F_TextureGetHeight, 1, false);                  // (tex)
    Code_Function_Add("texture_set_interpolation", F_TextureSetInterpolation, 1, false);    // (enable)
    Code_Function_Add("texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2, false);  // (stage, enable)
    Code_Function_Add("texture_set_blending", F_TextureSetBlending, 1, false);              // (enable)
    Code_Function_Add("texture_set_repeat", F_TextureSetRepeat, 1, false);                  // (enable)
    Code_Function_Add("texture_set_repeat_ext", F_TextureSetRepeatExt, 2, false);          // (stage, enable)
    Code_Function_Add("texture_preload", F_TexturePreload, 1, false);                       // (tex)
    Code_Function_Add("texture_set_priority", F_TextureSetPriority, 2, false);              // (tex, prio)
}
