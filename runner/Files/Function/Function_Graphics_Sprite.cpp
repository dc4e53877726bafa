// The Graphic family's sprite, background and text-drawing built-ins: they
// check their asset, pick the frame, fill in the defaults (white, the
// current draw alpha, the current room's size for tiling) and call the
// sprite and background draws or the text layout.

#include "Files/Function/Function_Graphics_Sprite.h"

#include <cmath>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Internal.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Graphics_BackgroundDraw.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

namespace {

using GraphicsBuiltins::Colour;
using GraphicsBuiltins::Single;
using GraphicsBuiltins::kWhite;

// The instance's frame for a negative one: image_index rounded down.
int32_t FrameFor(const CInstance* self, int32_t frame) {
    // A frame of 0 or more passes through untouched, and so does a negative one when there is no
    // instance to take an image_index from, so the draw called next can still receive a negative
    // frame. With an instance, frame -1 and image_index 2.7 give frame 2.
    if (frame >= 0 || self == nullptr) return frame;
    // Floor and a plain cast differ below zero: an image_index of -0.25 becomes -1 here, where the
    // cast alone would give 0. The result is not wrapped to the sprite's number of frames at this
    // point.
    return static_cast<int32_t>(std::floor(self->image_index));
}

// Arguments 0 and 1: the sprite (reported when missing) and its frame.
const CSprite* SpriteAndFrame(const ScriptValue* args, const CInstance* self, int32_t* frame) {
    // The frame is written before the sprite is checked, so it is set even when null comes back.
    // Callers therefore decide on the returned pointer, not on the frame.
    const int32_t index = Arg_GetInt32(args, 0);
    *frame = FrameFor(self, Arg_GetInt32(args, 1));
    // The index comes straight from the script, so it is tested before Sprite_Get. A missing
    // sprite is reported once here, and callers that receive null just return without a second
    // message.
    if (!Sprite_Exists(index)) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return nullptr;
    }
    return Sprite_Get(index);
}

// The part, general and pos draws work on bitmap frames only.
template <const char* kVector, const char* kSkeleton>
bool RefusedKind(const CSprite* sprite) {
    // Dereferences the sprite at once, so the caller must have ruled out null first. True means
    // the draw must be dropped and the message is already reported; a sprite of any other kind
    // gives false and no message.
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        Error_Report(kVector, false);
        return true;
    }
    if (sprite->m_Kind == SPRITE_KIND_SKELETON) {
        Error_Report(kSkeleton, false);
        return true;
    }
    return false;
}

// These messages are named arrays because they serve as template arguments of RefusedKind: C++
// accepts the address of an object with static storage there, but not a string literal or a
// pointer to one. Each draw passes its own pair, so the report names the script function that was
// called.
constexpr char kPartVector[] = "draw_sprite_part: not supported for vector sprites";
constexpr char kPartSkeleton[] = "draw_sprite_part: not supported for skeleton based sprites";
constexpr char kPartExtVector[] = "draw_sprite_part_ext: not supported for vector sprites";
constexpr char kPartExtSkeleton[] = "draw_sprite_part_ext: not supported for skeleton based sprites";
constexpr char kGeneralVector[] = "draw_sprite_general: not supported for vector sprites";
constexpr char kGeneralSkeleton[] = "draw_sprite_general: not supported for skeleton based sprites";
constexpr char kPosVector[] = "draw_sprite_pos: not supported for vector sprites";
constexpr char kPosSkeleton[] = "draw_sprite_pos: not supported for skeleton based sprites";

// Tiles cover the current room from (0, 0), whatever the view.
float RoomWidth() { return g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Width) : 0.0f; }
// Without a running room both sizes are 0, so the tiled draws are handed an area of no extent
// instead of reading through a null room pointer.
float RoomHeight() { return g_pRunRoom != nullptr ? static_cast<float>(g_pRunRoom->m_Height) : 0.0f; }

// --- sprites ---

GAME_BUILTIN(F_DrawSprite) {
    int32_t frame = 0;
    // The arguments after sprite and frame are read only once the sprite is known to exist. Scale,
    // angle, colour and alpha are left to SpriteDrawSimple.
    if (const CSprite* s = SpriteAndFrame(args, self, &frame))
        SpriteDrawSimple(s, frame, Single(args, 2), Single(args, 3));
}

GAME_BUILTIN(F_DrawSpriteExt) {
    int32_t frame = 0;
    // Colour and alpha come from the script here, so the current draw alpha is not passed on as it
    // is in the variants that fill in defaults.
    if (const CSprite* s = SpriteAndFrame(args, self, &frame))
        SpriteDraw(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5), Single(args, 6),
                   Colour(args, 7), Single(args, 8));
}

GAME_BUILTIN(F_DrawSpritePart) {
    int32_t frame = 0;
    const CSprite* s = SpriteAndFrame(args, self, &frame);
    // The null test must stay on the left: || stops there for a missing sprite, and RefusedKind
    // would otherwise read m_Kind through a null pointer.
    if (s == nullptr || RefusedKind<kPartVector, kPartSkeleton>(s)) return;
    // Arguments 2 to 5 are the rectangle inside the frame (left, top, width, height), and 6 and 7
    // the place it is drawn at. The short form fixes both scales at 1 and fills in white and the
    // current draw alpha.
    Sprite_DrawPart(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5), Single(args, 6),
                    Single(args, 7), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawSpritePartExt) {
    int32_t frame = 0;
    const CSprite* s = SpriteAndFrame(args, self, &frame);
    if (s == nullptr || RefusedKind<kPartExtVector, kPartExtSkeleton>(s)) return;
    // Shares Sprite_DrawPart with draw_sprite_part: arguments 2 to 7 mean the same, and 8 to 11
    // (two scales, colour, alpha) replace the constants used there.
    Sprite_DrawPart(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5), Single(args, 6),
                    Single(args, 7), Single(args, 8), Single(args, 9), Colour(args, 10), Single(args, 11));
}

GAME_BUILTIN(F_DrawSpriteGeneral) {
    int32_t frame = 0;
    const CSprite* s = SpriteAndFrame(args, self, &frame);
    if (s == nullptr || RefusedKind<kGeneralVector, kGeneralSkeleton>(s)) return;
    // After the rectangle (2 to 5) and the position (6 and 7) come the scales (8 and 9), the
    // rotation (10), four separate colours (11 to 14) and one alpha for the whole picture (15).
    Sprite_DrawGeneral(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5), Single(args, 6),
                       Single(args, 7), Single(args, 8), Single(args, 9), Single(args, 10), Colour(args, 11),
                       Colour(args, 12), Colour(args, 13), Colour(args, 14), Single(args, 15));
}

GAME_BUILTIN(F_DrawSpriteStretched) {
    int32_t frame = 0;
    // Arguments 4 and 5 are the width and height to fill, not scale factors. There is no
    // RefusedKind test on this path, so vector and skeleton sprites are passed on to
    // Sprite_DrawStretched as well.
    if (const CSprite* s = SpriteAndFrame(args, self, &frame))
        Sprite_DrawStretched(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5), kWhite,
                             Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawSpriteStretchedExt) {
    int32_t frame = 0;
    if (const CSprite* s = SpriteAndFrame(args, self, &frame))
        Sprite_DrawStretched(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                             Colour(args, 6), Single(args, 7));
}

GAME_BUILTIN(F_DrawSpriteTiled) {
    int32_t frame = 0;
    // The script's x and y go in as the position, while the area is given separately as 0, 0 and
    // the room's size. In a room 1024 wide and 768 high the last four bounds are 0, 0, 1024 and
    // 768, whatever x and y are.
    if (const CSprite* s = SpriteAndFrame(args, self, &frame))
        Sprite_DrawTiled(s, frame, Single(args, 2), Single(args, 3), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(),
                         RoomHeight(), kWhite, Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawSpriteTiledExt) {
    int32_t frame = 0;
    // The same room-sized area as draw_sprite_tiled; only the scales, colour and alpha are taken
    // from the script in place of 1, white and the draw alpha.
    if (const CSprite* s = SpriteAndFrame(args, self, &frame))
        Sprite_DrawTiled(s, frame, Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5), true, true, 0.0f,
                         0.0f, RoomWidth(), RoomHeight(), Colour(args, 6), Single(args, 7));
}

// Its frame is used as given (no image_index for a negative one).
GAME_BUILTIN(F_DrawSpritePos) {
    // The lookup is written out because SpriteAndFrame would run the frame through FrameFor and
    // replace a negative one. The missing-sprite message has to be kept the same as the one there.
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Sprite_Exists(index)) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    const CSprite* s = Sprite_Get(index);
    if (RefusedKind<kPosVector, kPosSkeleton>(s)) return;
    // Arguments 2 to 9 are four x, y pairs, one for each corner, so no scale or angle is passed.
    // The colour has all 32 bits set, unlike kWhite, whose top byte is 0; the alpha travels
    // separately as argument 10.
    Sprite_DrawPos(s, Arg_GetInt32(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                   Single(args, 6), Single(args, 7), Single(args, 8), Single(args, 9), 0xFFFFFFFFu, Single(args, 10));
}

// Goes through the function that C++ callers can use too, so a script's draw_self and a call from
// the runner draw the instance in the same way.
GAME_BUILTIN(F_DrawSelf) { Graphics_DrawSelf(self); }

// --- backgrounds ---

const CBackground* BackgroundArg(const ScriptValue* args) {
    // There is no separate existence test as for sprites: a null from Background_Get is what marks
    // the index as missing. The report is made here, so the built-ins below only need to skip
    // their draw.
    const CBackground* b = Background_Get(Arg_GetInt32(args, 0));
    if (b == nullptr) Error_Report("Trying to draw non-existing background.", false);
    return b;
}

GAME_BUILTIN(F_DrawBackground) {
    // Backgrounds have no frame argument, so each later argument sits one place lower than in the
    // matching sprite built-in: x is argument 1 here and argument 2 in draw_sprite.
    if (const CBackground* b = BackgroundArg(args)) Background_Draw(b, Single(args, 1), Single(args, 2));
}

GAME_BUILTIN(F_DrawBackgroundExt) {
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawExt(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                           Colour(args, 6), Single(args, 7));
}

GAME_BUILTIN(F_DrawBackgroundPart) {
    // Arguments 1 to 4 are the rectangle inside the background and 5 and 6 its place on the
    // target; scale 1, white and the current draw alpha fill the rest.
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawPart(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                            Single(args, 6), 1.0f, 1.0f, kWhite, Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawBackgroundPartExt) {
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawPart(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                            Single(args, 6), Single(args, 7), Single(args, 8), Colour(args, 9), Single(args, 10));
}

GAME_BUILTIN(F_DrawBackgroundGeneral) {
    // Laid out like draw_sprite_general but shifted down by one: the rotation is argument 9, the
    // four colours 10 to 13 and the alpha 14.
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawGeneral(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                               Single(args, 6), Single(args, 7), Single(args, 8), Single(args, 9), Colour(args, 10),
                               Colour(args, 11), Colour(args, 12), Colour(args, 13), Single(args, 14));
}

GAME_BUILTIN(F_DrawBackgroundStretched) {
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawStretched(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), kWhite,
                                 Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawBackgroundStretchedExt) {
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawStretched(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), Colour(args, 5),
                                 Single(args, 6));
}

GAME_BUILTIN(F_DrawBackgroundTiled) {
    // As for tiled sprites, the area is the room from its origin, and a null room makes it 0 by 0.
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawTiled(b, Single(args, 1), Single(args, 2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(),
                             RoomHeight(), kWhite, Draw_GetAlpha());
}

GAME_BUILTIN(F_DrawBackgroundTiledExt) {
    if (const CBackground* b = BackgroundArg(args))
        Background_DrawTiled(b, Single(args, 1), Single(args, 2), Single(args, 3), Single(args, 4), true, true, 0.0f,
                             0.0f, RoomWidth(), RoomHeight(), Colour(args, 5), Single(args, 6));
}

// --- text ---

// Argument n of any kind as the text that is drawn (strings as they are,
// whole reals without decimals, others with two).
struct ArgText {
    explicit ArgText(const ScriptValue* value) { ScriptValue_AppendText(&buffer, value); }
    // The text belongs to this object, so a pointer from c_str() dies with it. The built-ins below
    // keep the ArgText in a named local, which holds the text until the draw call has returned.
    ~ArgText() { TextBuffer_Free(&buffer); }
    // A member-wise copy would hold the same base pointer, and both destructors would then free
    // the same storage.
    ArgText(const ArgText&) = delete;
    ArgText& operator=(const ArgText&) = delete;
    // A buffer that has no storage gives a valid empty string, so the text draws are never handed
    // a null pointer from here.
    const char* c_str() const { return buffer.base != nullptr ? buffer.base : ""; }
    TextBuffer buffer;
};

GAME_BUILTIN(F_DrawSetFont) { Graphics_SetFont(Arg_GetInt32(args, 0)); }
GAME_BUILTIN(F_DrawSetHAlign) { Graphics_SetHAlign(Arg_GetInt32(args, 0)); }
GAME_BUILTIN(F_DrawSetVAlign) { Graphics_SetVAlign(Arg_GetInt32(args, 0)); }

// Passes -1 for both the line separation and the width, so string_width(s) gives the same as
// string_width_ext(s, -1, -1). The argument is read with Arg_GetString rather than ArgText, so the
// number formatting used by the text draws is not applied here.
GAME_BUILTIN(F_StringWidth) { ScriptValue_SetReal(result, Text_StringWidth(Arg_GetString(args, 0), -1, -1)); }
GAME_BUILTIN(F_StringHeight) { ScriptValue_SetReal(result, Text_StringHeight(Arg_GetString(args, 0), -1, -1)); }

GAME_BUILTIN(F_StringWidthExt) {
    ScriptValue_SetReal(result, Text_StringWidth(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(F_StringHeightExt) {
    ScriptValue_SetReal(result,
                        Text_StringHeight(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(F_DrawText) {
    // The text is argument 2, after x and y, in each of the text draws. Going through ArgText lets
    // a script pass a number directly: 5 is drawn as "5" and 2.5 as "2.50".
    const ArgText text(&args[2]);
    Text_Draw(Single(args, 0), Single(args, 1), text.c_str(), -1, -1);
}

GAME_BUILTIN(F_DrawTextExt) {
    const ArgText text(&args[2]);
    Text_Draw(Single(args, 0), Single(args, 1), text.c_str(), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

GAME_BUILTIN(F_DrawTextTransformed) {
    const ArgText text(&args[2]);
    // Separation and width stay at -1, so arguments 3 to 5 are the two scales and the angle. In
    // the ext form those two come first and push the scales and angle to 5 to 7.
    Text_DrawTransformed(Single(args, 0), Single(args, 1), text.c_str(), -1, -1, Single(args, 3), Single(args, 4),
                         Single(args, 5));
}

GAME_BUILTIN(F_DrawTextExtTransformed) {
    const ArgText text(&args[2]);
    Text_DrawTransformed(Single(args, 0), Single(args, 1), text.c_str(), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                         Single(args, 5), Single(args, 6), Single(args, 7));
}

GAME_BUILTIN(F_DrawTextColour) {
    const ArgText text(&args[2]);
    // Arguments 3 to 6 are four colours and 7 is the alpha. This form takes its alpha from the
    // script, whereas draw_text passes none.
    Text_DrawColour(Single(args, 0), Single(args, 1), text.c_str(), -1, -1, Colour(args, 3), Colour(args, 4),
                    Colour(args, 5), Colour(args, 6), Single(args, 7));
}

GAME_BUILTIN(F_DrawTextExtColour) {
    const ArgText text(&args[2]);
    Text_DrawColour(Single(args, 0), Single(args, 1), text.c_str(), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                    Colour(args, 5), Colour(args, 6), Colour(args, 7), Colour(args, 8), Single(args, 9));
}

GAME_BUILTIN(F_DrawTextTransformedColour) {
    const ArgText text(&args[2]);
    Text_DrawTransformedColour(Single(args, 0), Single(args, 1), text.c_str(), -1, -1, Single(args, 3), Single(args, 4),
                               Single(args, 5), Colour(args, 6), Colour(args, 7), Colour(args, 8), Colour(args, 9),
                               Single(args, 10));
}

GAME_BUILTIN(F_DrawTextExtTransformedColour) {
    const ArgText text(&args[2]);
    // The fullest form: separation and width (3 and 4), scales and angle (5 to 7), four colours (8
    // to 11), then the alpha (12). The shorter forms leave out groups but keep this order.
    Text_DrawTransformedColour(Single(args, 0), Single(args, 1), text.c_str(), Arg_GetInt32(args, 3),
                               Arg_GetInt32(args, 4), Single(args, 5), Single(args, 6), Single(args, 7),
                               Colour(args, 8), Colour(args, 9), Colour(args, 10), Colour(args, 11), Single(args, 12));
}

}  // namespace

void Graphics_DrawSelf(CInstance* self) {
    // An instance without a valid sprite is skipped silently, unlike the draw_sprite built-ins,
    // which report an error. Having no sprite is an ordinary state for an instance.
    if (self == nullptr || !Sprite_Exists(self->sprite_index)) return;
    // Makes this instance the current one for the length of the draw and keeps the previous one.
    // Saving it rather than resetting to null matters when this runs while another instance is
    // already current.
    CInstance* outer = SpriteDraw_SetCurrentInstance(self);
    // The frame is floored directly instead of through FrameFor, because it always comes from
    // image_index: 3.9 draws frame 3. The other values are the instance's own, with image_blend
    // reinterpreted as an unsigned colour word.
    SpriteDraw(Sprite_Get(self->sprite_index), static_cast<int32_t>(std::floor(self->image_index)), self->x, self->y,
               self->image_xscale, self->image_yscale, self->image_angle, static_cast<uint32_t>(self->image_blend),
               self->image_alpha);
    // Must run on each path that passed the set above; a return added between the two would leave
    // this instance current for later draws.
    SpriteDraw_SetCurrentInstance(outer);
}

// The C++ counterpart of draw_sprite_ext, with the arguments already converted. It does nothing
// for a missing sprite and reports no error, and it leaves the current instance as it is.
void Graphics_DrawSpriteExt(CInstance* self, int32_t sprite, int32_t frame, float x, float y, float xscale,
                            float yscale, float angle, uint32_t colour, float alpha) {
    if (!Sprite_Exists(sprite)) return;
    // self is used only to resolve a negative frame, so it may be null; the negative frame is then
    // passed to SpriteDraw unchanged.
    SpriteDraw(Sprite_Get(sprite), FrameFor(self, frame), x, y, xscale, yscale, angle, colour, alpha);
}

// These three setters are the common way in for the script built-ins above and for C++ callers, so
// both change the same text state.
void Graphics_SetFont(int32_t font) { Text_SetFont(font); }
void Graphics_SetHAlign(int32_t align) { Text_SetHAlign(align); }
void Graphics_SetVAlign(int32_t align) { Text_SetVAlign(align); }

void Function_Graphics_RegisterSpriteAndText() {
    // sprites
    Code_Function_Add("draw_sprite", F_DrawSprite, 4, false);                            // (sprite, subimg, x, y)
    // The count must cover the highest argument the handler reads: F_DrawSpriteExt goes up to
    // args[8], hence 9. When a handler gains an argument, this number has to change with it.
    Code_Function_Add("draw_sprite_ext", F_DrawSpriteExt, 9, false);                     // (sprite, subimg, x, y, xscale, yscale, rot, colour, alpha)
    Code_Function_Add("draw_sprite_part", F_DrawSpritePart, 8, false);                   // (sprite, subimg, left, top, width, height, x, y)
    Code_Function_Add("draw_sprite_part_ext", F_DrawSpritePartExt, 12, false);           // (..., x, y, xscale, yscale, colour, alpha)
    // The part left out is the same as in draw_sprite_part: sprite, subimg, left, top, width,
    // height, x, y. Those 8 and the 8 written out make 16.
    Code_Function_Add("draw_sprite_general", F_DrawSpriteGeneral, 16, false);            // (..., xscale, yscale, rot, c1, c2, c3, c4, alpha)
    Code_Function_Add("draw_sprite_stretched", F_DrawSpriteStretched, 6, false);         // (sprite, subimg, x, y, width, height)
    Code_Function_Add("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8, false);  // (..., colour, alpha)
    Code_Function_Add("draw_sprite_tiled", F_DrawSpriteTiled, 4, false);                 // (sprite, subimg, x, y)
    Code_Function_Add("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8, false);          // (..., xscale, yscale, colour, alpha)
    Code_Function_Add("draw_sprite_pos", F_DrawSpritePos, 11, false);                    // (sprite, subimg, x1, y1 ... x4, y4, alpha)
    Code_Function_Add("draw_self", F_DrawSelf, 0, false);                                // ()
    // backgrounds
    Code_Function_Add("draw_background", F_DrawBackground, 3, false);                            // (back, x, y)
    Code_Function_Add("draw_background_ext", F_DrawBackgroundExt, 8, false);                     // (back, x, y, xscale, yscale, rot, colour, alpha)
    Code_Function_Add("draw_background_part", F_DrawBackgroundPart, 7, false);                   // (back, left, top, width, height, x, y)
    Code_Function_Add("draw_background_part_ext", F_DrawBackgroundPartExt, 11, false);           // (..., xscale, yscale, colour, alpha)
    Code_Function_Add("draw_background_general", F_DrawBackgroundGeneral, 15, false);            // (..., rot, c1, c2, c3, c4, alpha)
    Code_Function_Add("draw_background_stretched", F_DrawBackgroundStretched, 5, false);         // (back, x, y, width, height)
    Code_Function_Add("draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7, false);  // (..., colour, alpha)
    Code_Function_Add("draw_background_tiled", F_DrawBackgroundTiled, 3, false);                 // (back, x, y)
    Code_Function_Add("draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7, false);          // (back, x, y, xscale, yscale, colour, alpha)
    // text
    Code_Function_Add("draw_set_font", F_DrawSetFont, 1, false);                // (font)
    Code_Function_Add("draw_set_halign", F_DrawSetHAlign, 1, false);            // (halign)
    Code_Function_Add("draw_set_valign", F_DrawSetVAlign, 1, false);            // (valign)
    // Not registered as pure even though it only measures: the result depends on the font chosen
    // with draw_set_font, so the same string can give different widths.
    Code_Function_Add("string_width", F_StringWidth, 1, false);                 // (string)
    Code_Function_Add("string_height", F_StringHeight, 1, false);               // (string)
    Code_Function_Add("string_width_ext", F_StringWidthExt, 3, false);          // (string, sep, w)
    Code_Function_Add("string_height_ext", F_StringHeightExt, 3, false);        // (string, sep, w)
    Code_Function_Add("draw_text", F_DrawText, 3, false);                       // (x, y, text)
    Code_Function_Add("draw_text_ext", F_DrawTextExt, 5, false);                // (x, y, text, sep, w)
    Code_Function_Add("draw_text_transformed", F_DrawTextTransformed, 6, false);         // (x, y, text, xscale, yscale, angle)
    Code_Function_Add("draw_text_ext_transformed", F_DrawTextExtTransformed, 8, false);  // (x, y, text, sep, w, xscale, yscale, angle)
    Code_Function_Add("draw_text_colour", F_DrawTextColour, 8, false);                   // (x, y, text, c1, c2, c3, c4, alpha)
    // Both spellings share one handler, so their argument counts have to stay equal; the same
    // holds for the other colour and color pairs below.
    Code_Function_Add("draw_text_color", F_DrawTextColour, 8, false);
    Code_Function_Add("draw_text_ext_colour", F_DrawTextExtColour, 10, false);           // (x, y, text, sep, w, c1 ... c4, alpha)
    Code_Function_Add("draw_text_ext_color", F_DrawTextExtColour, 10, false);
    Code_Function_Add("draw_text_transformed_colour", F_DrawTextTransformedColour, 11, false);  // (x, y, text, xscale, yscale, angle, c1 ... c4, alpha)
    Code_Function_Add("draw_text_transformed_color", F_DrawTextTransformedColour, 11, false);
    Code_Function_Add("draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13, false);  // (x, y, text, sep, w, xscale, yscale, angle, c1 ... c4, alpha)
    Code_Function_Add("draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13, false);
}
