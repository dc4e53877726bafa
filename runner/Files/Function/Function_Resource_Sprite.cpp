// The sprite entries of the Resource family: the queries over the sprite
// table, import from image files, the screen and surfaces, deletion, duplication, merging, alpha from
// another sprite, PNG saves, prefetch's ignored cache settings.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Console.h"
#include "Platform/TBitmap.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

// Carries script calls on sprites to the sprite table and to CSprite objects, and turns missing
// sprites or unfitting kinds into a result value, a reported error or a console line. Changes to a
// sprite's bounds also mark the room's instances that show it, because those hold bounding boxes
// computed from the old values. Images come from a file, a web address, the screen or a surface; a
// web address goes to the download code, which fills the slot later, while the others are loaded
// within the call. Resource_RegisterSprites binds the script names, and its argument counts must
// match the indices the functions read.
const CSprite* SpriteArg(const ScriptValue* args) { return Sprite_Get(Arg_GetInt32(args, 0)); }

// An integer property; -1 with no sprite.
template <int32_t CSprite::*Field>
GAME_BUILTIN(F_SpriteGetInt) {
    const CSprite* sprite = SpriteArg(args);
    // The field is a template argument, so one body serves the integer properties in the
    // registration list. A box edge or origin may itself be -1, which looks the same as a missing
    // sprite.
    ScriptValue_SetReal(result, sprite != nullptr ? sprite->*Field : -1);
}

// A flag as 1 or 0; -1 with no sprite.
template <bool CSprite::*Field>
GAME_BUILTIN(F_SpriteGetFlag) {
    const CSprite* sprite = SpriteArg(args);
    // Unlike sprite_exists, this has three outcomes, so a script testing the value as a plain
    // truth must allow for -1.
    ScriptValue_SetReal(result, sprite == nullptr ? -1 : (sprite->*Field ? 1 : 0));
}

GAME_BUILTIN(F_SpriteExists) { ScriptValue_SetReal(result, Sprite_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_SpriteGetName) { Resource_SetName(result, Sprite_GetName(Arg_GetInt32(args, 0))); }

GAME_BUILTIN(F_SpriteDelete) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Gives -1 for a missing sprite, 1 when Sprite_Delete succeeds and 0 when it returns false.
    ScriptValue_SetReal(result, Sprite_Get(index) == nullptr ? -1 : (Sprite_Delete(index) ? 1 : 0));
}

// Instances of the current room (active and deactivated) showing the sprite
// recompute their bounding boxes before their next use.
void MarkInstancesDirty(int32_t sprite) {
    // Without a current room there are no instance lists to walk.
    if (g_pRunRoom == nullptr) return;
    // Deactivated instances are included because they may become active again and would otherwise
    // come back with a box from the old sprite bounds.
    for (const InstanceList* list : {&g_pRunRoom->m_Active, &g_pRunRoom->m_Deactive})
        for (CInstance* i = list->first; i != nullptr; i = i->m_pNext)
            if (i->sprite_index == sprite) i->m_BBoxDirty = true;
}

// A change of the sprite's bounds; nothing with no sprite.
template <void (*Change)(CSprite*, const ScriptValue*)>
GAME_BUILTIN(F_SpriteChangeBounds) {
    // The index is kept beside the pointer because instances refer to their sprite by index, and
    // MarkInstancesDirty compares that.
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    Change(sprite, args);
    // Marks after the change, so that a box recomputed from here on uses the new bounds.
    MarkInstancesDirty(index);
}

void SetOffset(CSprite* s, const ScriptValue* args) {
    // Only the two origin fields change here. The boxes of instances depend on the origin, which
    // is why this runs through F_SpriteChangeBounds.
    s->m_OriginX = Arg_GetInt32(args, 1);
    s->m_OriginY = Arg_GetInt32(args, 2);
}
void SetBBoxMode(CSprite* s, const ScriptValue* args) { s->SetBoundingBoxMode(Arg_GetInt32(args, 1)); }
void SetBBox(CSprite* s, const ScriptValue* args) {
    // The script order is left, top, right, bottom, and the braces pass the values on in that
    // order.
    s->SetBoundingBox({Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4)});
}

GAME_BUILTIN(F_SpriteSetPrecise) {
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // A number above 0 turns precise on; 0 and negative numbers turn it off.
    const bool precise = Arg_GetInt32(args, 1) > 0;
    // A sprite that is not a bitmap may become precise only if it already has masks. A bitmap
    // passes without this test, and switching precise off is allowed for any kind.
    if (precise && sprite->m_Kind != SPRITE_KIND_BITMAP && sprite->m_MaskCount == 0) {
        Error_Report("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
                     false);
        return;
    }
    sprite->SetPrecise(precise);
    MarkInstancesDirty(index);
}

GAME_BUILTIN(F_SpriteCollisionMask) {
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    if (sprite == nullptr) return;
    // Covers skeleton sprites as well as vector ones, though the message names just the latter.
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // Building masks through this call makes the sprite precise, whatever mode or kind the script
    // passes.
    sprite->m_Precise = true;
    // Arguments 1 and 2 are the separate-masks flag and the box mode, 3 to 6 the box as left, top,
    // right, bottom, and 7 and 8 the mask kind and tolerance.
    sprite->BuildCollisionMasks(Arg_GetInt32(args, 1) > 0, Arg_GetInt32(args, 2),
                                {Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6)},
                                Arg_GetInt32(args, 7), Arg_GetInt32(args, 8));
}

GAME_BUILTIN(F_SpriteDuplicate) {
    const int32_t index = Arg_GetInt32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    // A missing sprite yields -1 without an error, while the two refusals below report one and
    // leave result as it was.
    if (sprite == nullptr) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        Error_Report("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_SKELETON) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    // The result is the index that Sprite_Duplicate returns.
    ScriptValue_SetReal(result, Sprite_Duplicate(index));
}

// The first refusal of built-in `builtin` taking sprite `source` into
// `destination` ("" when there is none); `missing` when either is absent.
std::string PairRefusal(const char* builtin, const char* missing, const CSprite* destination, const CSprite* source) {
    // Must come first, since the tests below read m_Kind through both pointers.
    if (destination == nullptr || source == nullptr) return missing;
    // A std::string is needed for the joins below, because two C strings cannot be added.
    const std::string name(builtin);
    // Vector is tested on both sprites before skeleton, so the order decides which message
    // appears: a skeleton destination with a vector source is refused for its source.
    if (destination->m_Kind == SPRITE_KIND_VECTOR)
        return name + ": not supported for vector sprites - destination sprite is a vector sprite";
    if (source->m_Kind == SPRITE_KIND_VECTOR)
        return name + ": not supported for vector sprites - source sprite is a vector sprite";
    if (destination->m_Kind == SPRITE_KIND_SKELETON)
        return name + ": not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    if (source->m_Kind == SPRITE_KIND_SKELETON)
        return name + ": not supported for skeleton based sprites - source sprite is a skeleton sprite";
    return "";
}

// Reports the refusal, if any; true when there was one.
bool RefusePair(const char* builtin, const char* missing, const CSprite* destination, const CSprite* source) {
    const std::string refusal = PairRefusal(builtin, missing, destination, source);
    if (!refusal.empty()) Error_Report(refusal.c_str(), false);
    // Callers stop on true, so after a false both pointers are known to be non-null and neither
    // sprite is of vector or skeleton kind.
    return !refusal.empty();
}

GAME_BUILTIN(F_SpriteAssign) {
    const int32_t destination = Arg_GetInt32(args, 0);
    const int32_t source = Arg_GetInt32(args, 1);
    // The pointers serve the check alone; the assignment itself works on the table by index.
    if (RefusePair("sprite_assign", "Cannot assign to or from non-existing sprite", Sprite_Get(destination),
                   Sprite_Get(source)))
        return;
    // Reached with two existing sprites of a permitted kind, so this message means Sprite_Assign
    // itself returned false.
    if (!Sprite_Assign(destination, source)) Error_Report("Error assigning a sprite.", false);
}

GAME_BUILTIN(F_SpriteMerge) {
    CSprite* destination = Sprite_Get(Arg_GetInt32(args, 0));
    const CSprite* source = Sprite_Get(Arg_GetInt32(args, 1));
    if (RefusePair("sprite_merge", "Cannot merge to or from non-existing sprite", destination, source)) return;
    // The destination is changed in place and keeps its index, and the source is passed as const.
    destination->Merge(source);
}

GAME_BUILTIN(F_SpriteSetAlphaFromSprite) {
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    const CSprite* source = Sprite_Get(Arg_GetInt32(args, 1));
    // Returns without a message, unlike sprite_assign and sprite_merge, which report a missing
    // sprite.
    if (sprite == nullptr || source == nullptr) return;
    // Any kind other than bitmap is refused, so a skeleton sprite gets the vector message too. The
    // sprite to change is tested before the source.
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
                     false);
        return;
    }
    if (source->m_Kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
                     "from is a vector sprite",
                     false);
        return;
    }
    sprite->SetAlphaFromSprite(source);
}

// A bitmap sprite or null; a sprite of another kind reports "<builtin>: not supported for vector sprites".
const CSprite* BitmapSpriteArg(const ScriptValue* args, const char* builtin) {
    const CSprite* sprite = SpriteArg(args);
    // A missing sprite returns as null with no message, so the callers need a single null test for
    // both cases.
    if (sprite == nullptr || sprite->m_Kind == SPRITE_KIND_BITMAP) return sprite;
    Error_Report((std::string(builtin) + ": not supported for vector sprites").c_str(), false);
    return nullptr;
}

GAME_BUILTIN(F_SpriteSave) {
    const CSprite* sprite = BitmapSpriteArg(args, "sprite_save");
    if (sprite == nullptr) return;
    // The returned bitmap belongs to this function, and the unique_ptr frees it on each way out.
    const std::unique_ptr<TBitmap> frame(sprite->GetFrameBitmap(Arg_GetInt32(args, 1)));
    // A missing frame and a failed Lock both end as null pixels and share the message below.
    uint8_t* pixels = frame != nullptr ? frame->Lock(0, nullptr, nullptr) : nullptr;
    if (pixels == nullptr) {
        TraceConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The frame's own size: it is the sprite's, and the rows are read by it.
    write_png_file(Arg_GetString(args, 2), pixels, frame->GetWidth(), frame->GetHeight());
    // Follows the write because pixels points into the locked bitmap. The early return above skips
    // it, as no lock was obtained there.
    frame->Unlock();
}

GAME_BUILTIN(F_SpriteSaveStrip) {
    const char* file = Arg_GetString(args, 1);
    // Tested before the kind, so a call without a file name ends silently even for a vector
    // sprite.
    if (SpriteArg(args) == nullptr || file == nullptr) return;
    const CSprite* sprite = BitmapSpriteArg(args, "sprite_save_strip");
    if (sprite == nullptr || sprite->m_FrameCount < 1) return;
    // Frames side by side on opaque black.
    const int64_t frameWidth = sprite->m_Width, height = sprite->m_Height;
    const int64_t width = frameWidth * sprite->m_FrameCount;
    // Empty sizes are dropped here, and the width limit makes the narrowing cast at the end of the
    // function valid.
    if (frameWidth < 1 || height < 1 || width > INT32_MAX) return;
    // Starting from a filled canvas means that a frame smaller than the sprite leaves black around
    // its pixels instead of undefined data.
    std::vector<uint32_t> canvas(static_cast<size_t>(width * height), 0xFF000000u);
    for (int32_t i = 0; i < sprite->m_FrameCount; ++i) {
        int32_t w = 0, h = 0;
        const uint32_t* pixels = nullptr;
        // m_BitmapCount may be lower than m_FrameCount, so the index is tested before m_ppBitmaps
        // is read. One missing frame abandons the whole strip, and no file is written.
        if (i >= sprite->m_BitmapCount || !SpriteBitmap_Pixels(sprite->m_ppBitmaps[i], &w, &h, &pixels)) {
            TraceConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Rows and columns are clipped to the smaller of bitmap and sprite, so an oversized bitmap
        // cannot spill into the next frame or past the canvas. With three frames 32 wide the strip
        // is 96 wide, and row 3 of frame 2 starts at 3 * 96 + 2 * 32 = 352.
        for (int64_t y = 0; y < std::min<int64_t>(h, height); ++y)
            std::copy_n(pixels + y * w, std::min<int64_t>(w, frameWidth), canvas.begin() + y * width + i * frameWidth);
    }
    // The canvas holds one 32-bit value per pixel, while the PNG writer takes bytes, so the pixels
    // are converted once the strip is complete.
    const std::vector<uint8_t> rgba = GR_Pixels_ToRGBA(canvas.data(), canvas.size());
    write_png_file(file, rgba.data(), static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// Makes the texture of every frame resident: a page entry names its page's
// slot, otherwise the frame has its own slot (-1 none).
void PrefetchFrames(const CSprite& sprite) {
    for (int32_t frame = 0; frame < sprite.m_FrameCount; ++frame) {
        const SpriteFrameTexture texture = sprite.GetFrameTexture(frame);
        // The page entry wins over the frame's own slot when both are there.
        const int32_t slot = texture.entry != nullptr ? texture.entry->page : texture.slot;
        // The preload hook is optional and is skipped when not set. Frames that share a page ask
        // for the same slot again, as repeats are not filtered out.
        if (slot >= 0 && g_SpriteServices.texturePreload != nullptr) g_SpriteServices.texturePreload(slot);
    }
}

bool PrefetchOfMany(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        TraceConsole->Output("sprite_prefetch_multi: Sprite id %d not found\n", index);
        // A missing sprite counts as true and one of another kind as false; Resource_PrefetchEach
        // receives this value for the index it passed.
        return true;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        TraceConsole->Output("sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n", index);
        return false;
    }
    PrefetchFrames(*sprite);
    return true;
}

GAME_BUILTIN(F_SpritePrefetchMulti) {
    // Passes the script's array argument with PrefetchOfMany as the function for its entries. The
    // number the helper returns becomes the result.
    ScriptValue_SetReal(result, Resource_PrefetchEach(&args[0], "sprite_prefetch_multi",
                                                      "sprite_prefetch_multi: parameter should be array of sprite indices\n",
                                                      PrefetchOfMany));
}

GAME_BUILTIN(F_SpritePrefetch) {
    const int32_t index = Arg_GetInt32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        TraceConsole->Output("sprite_prefetch: Sprite id %d not found\n", index);
        // A missing sprite gives 0, the same as a finished prefetch, so just the console line
        // tells them apart. The value -1 is kept for a sprite that is not a bitmap.
        ScriptValue_SetReal(result, 0);
        return;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        TraceConsole->Output("sprite_prefetch: not supported for vector sprites (sprite id %d)\n", index);
        ScriptValue_SetReal(result, -1);
        return;
    }
    PrefetchFrames(*sprite);
    ScriptValue_SetReal(result, 0);
}

namespace {

// The image options of sprite_add and sprite_replace: args[first ..] are
// (frames, removeback, smooth, xorig, yorig).
SpriteImageOptions AddOptions(const ScriptValue* args, int32_t first, bool precise) {
    // Needed twice: as the option itself and, inverted, as the last field.
    const bool removeBackground = Arg_GetInt32(args, first + 1) > 0;
    // The values are positional and must follow the field order of SpriteImageOptions. sprite_add
    // passes first as 1, after the file name, and sprite_replace passes 2, after index and file
    // name; with 2, the origin is read from args[5] and args[6].
    return SpriteImageOptions{Arg_GetInt32(args, first),     precise, removeBackground,
                              Arg_GetInt32(args, first + 2) > 0, false, Arg_GetInt32(args, first + 3),
                              Arg_GetInt32(args, first + 4), !removeBackground};
}

}  // namespace

// A web address gives an empty sprite at once, filled when its download arrives.
GAME_BUILTIN(F_SpriteAdd) {
    const char* file = Arg_GetString(args, 0);
    if (Resource_IsUrl(file)) {
        // The slot is made before the download starts because the request has to know which index
        // to fill, and the script gets that index back at once.
        const int32_t index = Sprite_AppendEmpty();
        // The options are read from args now and copied into the request record, so the later
        // decoding does not depend on the script's arguments.
        Resource_DownloadSprite(file, index, AddOptions(args, 1, false));
        ScriptValue_SetReal(result, index);
        return;
    }
    // A local file is loaded within the call, and the result is whatever index Sprite_Add returns.
    ScriptValue_SetReal(result, Sprite_Add(file, Arg_GetInt32(args, 1), false, Arg_GetInt32(args, 2) > 0,
                                           Arg_GetInt32(args, 3) > 0, false, Arg_GetInt32(args, 4),
                                           Arg_GetInt32(args, 5)));
}

GAME_BUILTIN(F_SpriteReplace) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Tested before the file name is looked at, so a missing sprite starts no download.
    if (Sprite_Get(index) == nullptr) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    const char* file = Arg_GetString(args, 1);
    if (Resource_IsUrl(file)) {
        // The existing sprite keeps its image until the answer is decoded, and a failed download
        // leaves it as it was.
        Resource_DownloadSprite(file, index, AddOptions(args, 2, true));
        // Here 0 says nothing about success, since the outcome is not known yet; for a local file
        // it means that the replacement failed.
        ScriptValue_SetReal(result, 0);
        return;
    }
    const bool replaced = Sprite_Replace(index, file, Arg_GetInt32(args, 2), true, Arg_GetInt32(args, 3) > 0,
                                         Arg_GetInt32(args, 4) > 0, true, Arg_GetInt32(args, 5), Arg_GetInt32(args, 6));
    ScriptValue_SetReal(result, replaced ? 1 : 0);
}

// A new sprite of one frame from the image `take` makes of args[0 ..], with
// (removeback, smooth, xorig, yorig) after it from args[flags]. The new
// sprite is the result even without an image (it stays empty).
template <TBitmap* (*Take)(const ScriptValue*), int32_t flags, bool preload>
GAME_BUILTIN(F_SpriteCreateFromImage) {
    // The slot is appended and its index stored before the image is taken, which is why a failed
    // grab still returns a valid, empty sprite.
    const int32_t index = Sprite_AppendEmpty();
    ScriptValue_SetReal(result, index);
    // Take hands over a bitmap that this function owns and frees on return.
    const std::unique_ptr<TBitmap> image(Take(args));
    if (image == nullptr) return;
    // flags is the number of arguments that Take uses: 4 for the screen (x, y, w, h) and 5 for a
    // surface, where an id comes first. The origin then lies at flags + 2 and flags + 3.
    const bool removeBackground = Arg_GetInt32(args, flags) > 0;
    // Fixed at one frame and precise, whereas sprite_add lets the script choose the frame count
    // and passes precise as false.
    const SpriteImageOptions options{1, true, removeBackground, Arg_GetInt32(args, flags + 1) > 0, preload,
                                     Arg_GetInt32(args, flags + 2), Arg_GetInt32(args, flags + 3), !removeBackground};
    Sprite_Get(index)->CreateFromImage(image.get(), options);
}

// A frame added to sprite args[0] from the image `take` makes of args[1 ..],
// with (removeback, smooth) from args[flags]; nothing with no sprite or no image.
template <TBitmap* (*Take)(const ScriptValue*), int32_t flags>
void AddFrameFromImage(const ScriptValue* args, const char* builtin) {
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    if (sprite == nullptr) return;
    // Checked before the image is taken, so a refused sprite costs no screen grab or surface copy.
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        Error_Report((std::string(builtin) + ": not supported with vector sprites").c_str(), false);
        return;
    }
    // Skipping the sprite index lets the same Take functions serve here and in
    // F_SpriteCreateFromImage, as they see their own arguments from 0.
    const std::unique_ptr<TBitmap> image(Take(args + 1));
    if (image == nullptr) return;
    // flags counts from the full argument list, so it is one higher than in
    // F_SpriteCreateFromImage: 5 for the screen and 6 for a surface.
    const bool removeBackground = Arg_GetInt32(args, flags) > 0;
    // The origin is not among the arguments, since the sprite already has one. The builtin name is
    // passed along with the image.
    sprite->AddFrameFromImage(image.get(), removeBackground, Arg_GetInt32(args, flags + 1) > 0, !removeBackground,
                              builtin);
}

// These wrappers exist to supply the script name, which the template cannot derive from Take.
GAME_BUILTIN(F_SpriteAddFromScreen) { AddFrameFromImage<Resource_GrabScreen, 5>(args, "sprite_add_from_screen"); }
GAME_BUILTIN(F_SpriteAddFromSurface) { AddFrameFromImage<Resource_CopySurface, 6>(args, "sprite_add_from_surface"); }

}  // namespace

void Resource_RegisterSprites() {
    Code_Function_Add("sprite_exists", F_SpriteExists, 1, false);
    Code_Function_Add("sprite_get_name", F_SpriteGetName, 1, false);
    // The same built-in under a second name.
    Code_Function_Add("sprite_name", F_SpriteGetName, 1, false);
    Code_Function_Add("sprite_get_number", F_SpriteGetInt<&CSprite::m_FrameCount>, 1, false);
    Code_Function_Add("sprite_get_width", F_SpriteGetInt<&CSprite::m_Width>, 1, false);
    Code_Function_Add("sprite_get_height", F_SpriteGetInt<&CSprite::m_Height>, 1, false);
    Code_Function_Add("sprite_get_xoffset", F_SpriteGetInt<&CSprite::m_OriginX>, 1, false);
    Code_Function_Add("sprite_get_yoffset", F_SpriteGetInt<&CSprite::m_OriginY>, 1, false);
    Code_Function_Add("sprite_get_bbox_mode", F_SpriteGetInt<&CSprite::m_BBoxMode>, 1, false);
    Code_Function_Add("sprite_get_bbox_left", F_SpriteGetInt<&CSprite::m_BBoxLeft>, 1, false);
    Code_Function_Add("sprite_get_bbox_right", F_SpriteGetInt<&CSprite::m_BBoxRight>, 1, false);
    Code_Function_Add("sprite_get_bbox_top", F_SpriteGetInt<&CSprite::m_BBoxTop>, 1, false);
    Code_Function_Add("sprite_get_bbox_bottom", F_SpriteGetInt<&CSprite::m_BBoxBottom>, 1, false);
    Code_Function_Add("sprite_get_transparent", F_SpriteGetFlag<&CSprite::m_Transparent>, 1, false);
    Code_Function_Add("sprite_get_smooth", F_SpriteGetFlag<&CSprite::m_Smooth>, 1, false);
    Code_Function_Add("sprite_get_preload", F_SpriteGetFlag<&CSprite::m_Preload>, 1, false);
    Code_Function_Add("sprite_get_precise", F_SpriteGetFlag<&CSprite::m_Precise>, 1, false);
    Code_Function_Add("sprite_set_offset", F_SpriteChangeBounds<SetOffset>, 3, false);       // (ind, xoff, yoff)
    Code_Function_Add("sprite_set_bbox_mode", F_SpriteChangeBounds<SetBBoxMode>, 2, false);  // (ind, mode)
    Code_Function_Add("sprite_set_bbox", F_SpriteChangeBounds<SetBBox>, 5, false);           // (ind, l, t, r, b)
    Code_Function_Add("sprite_set_precise", F_SpriteSetPrecise, 2, false);                   // (ind, precise)
    // Nine arguments, as F_SpriteCollisionMask reads up to args[8].
    Code_Function_Add("sprite_collision_mask", F_SpriteCollisionMask, 9, false);  // (ind, sep, mode, l, t, r, b, kind, tol)
    Code_Function_Add("sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2, false);  // (ind, spr)
    Code_Function_Add("sprite_delete", F_SpriteDelete, 1, false);
    Code_Function_Add("sprite_duplicate", F_SpriteDuplicate, 1, false);            // (ind) -> new index
    Code_Function_Add("sprite_assign", F_SpriteAssign, 2, false);                  // (ind, spr)
    Code_Function_Add("sprite_merge", F_SpriteMerge, 2, false);                    // (ind, spr)
    Code_Function_Add("sprite_save", F_SpriteSave, 3, false);                      // (ind, subimg, fname)
    Code_Function_Add("sprite_save_strip", F_SpriteSaveStrip, 2, false);           // (ind, fname)
    Code_Function_Add("sprite_add", F_SpriteAdd, 6, false);                       // (fname, n, removeback, smooth, xo, yo)
    Code_Function_Add("sprite_replace", F_SpriteReplace, 7, false);               // (ind, fname, n, removeback, smooth, xo, yo)
    // The template number and the count belong together: four image arguments plus removeback,
    // smooth and the two origin values make 8. A surface adds its id, which gives 5 and 9.
    Code_Function_Add("sprite_create_from_screen", F_SpriteCreateFromImage<Resource_GrabScreen, 4, true>, 8,
                      false);                                                      // (x, y, w, h, removeback, smooth, xo, yo)
    Code_Function_Add("sprite_add_from_screen", F_SpriteAddFromScreen, 7, false);  // (ind, x, y, w, h, removeback, smooth)
    Code_Function_Add("sprite_create_from_surface", F_SpriteCreateFromImage<Resource_CopySurface, 5, false>, 9,
                      false);                                                    // (id, x, y, w, h, removeback, smooth, xo, yo)
    // Six values precede the flags (sprite, surface id, x, y, w, h), and the two flags bring the
    // count to 8.
    Code_Function_Add("sprite_add_from_surface", F_SpriteAddFromSurface, 8, false);  // (ind, id, x, y, w, h, removeback, smooth)
    Code_Function_Add("sprite_prefetch", F_SpritePrefetch, 1, false);  // (ind)
    Code_Function_Add("sprite_prefetch_multi", F_SpritePrefetchMulti, 1, false);  // (array)
    // These names stay registered so that scripts using them still find a function, though they
    // share one that ignores the call.
    Code_Function_Add("sprite_set_cache_size", F_ResourceIgnored, 2, false);
    Code_Function_Add("sprite_set_cache_size_ext", F_ResourceIgnored, 3, false);
    Code_Function_Add("sprite_get_tpe", F_ResourceIgnored, 2, false);
    Code_Function_Add("sprite_add_sprite", F_ResourceUnsupported, -1, false);
    Code_Function_Add("sprite_replace_sprite", F_ResourceUnsupported, -1, false);
}
