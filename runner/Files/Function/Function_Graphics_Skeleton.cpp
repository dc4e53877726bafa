// The Graphic family's skeleton built-ins: animations, mixes, skins,
// attachments and bones of the calling instance's skeleton state, the
// skeleton draws, and the lists of a skeleton sprite's names.
//
// Instance built-ins answer -1 (a few 0 or the empty text) when the calling
// instance has no skeleton state; sprite built-ins do nothing for a sprite
// that is not a skeleton sprite.

#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Internal.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_DsTables.h"

namespace {

using GraphicsBuiltins::Single;

CSkeletonInstance* StateOf(CInstance* self) { return self != nullptr ? self->GetSkeletonInstance() : nullptr; }

// A string argument's text; null for any other kind (no name).
const char* NameArg(const ScriptValue* args, int32_t n) {
    return args[n].Kind() == VALUE_STRING ? Arg_GetString(args, n) : nullptr;
}

void SetText(ScriptValue* result, const std::string& text) { ScriptValue_SetString(result, text.c_str()); }

// The skeleton of a sprite argument; null for a sprite of another kind or none.
const CSkeletonSprite* SkeletonArg(const ScriptValue* args, int32_t n) {
    const CSprite* sprite = Sprite_Exists(Arg_GetInt32(args, n)) ? Sprite_Get(Arg_GetInt32(args, n)) : nullptr;
    if (sprite == nullptr || sprite->m_Kind != SPRITE_KIND_SKELETON || sprite->m_pSkeleton == nullptr) return nullptr;
    return sprite->m_pSkeleton;
}

// --- animations ---

GAME_BUILTIN(F_SkeletonAnimationSet) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? 1 : 0);
    if (s == nullptr) return;
    s->SetAnimation(NameArg(args, 0));
    self->image_index = 0;
}

// skeleton_animation_get and skeleton_animation_get_ext: the track only with one argument.
GAME_BUILTIN(F_SkeletonAnimationGet) {
    const CSkeletonInstance* s = StateOf(self);
    SetText(result, s != nullptr ? s->GetAnimationName(argc == 1 ? Arg_GetInt32(args, 0) : 0) : std::string());
}

GAME_BUILTIN(F_SkeletonAnimationGetDuration) {
    const CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? s->GetAnimationDuration(NameArg(args, 0)) : 0);
}

GAME_BUILTIN(F_SkeletonAnimationClear) {
    if (CSkeletonInstance* s = StateOf(self)) s->ClearTrack(Arg_GetInt32(args, 0));
    ScriptValue_SetReal(result, 0);
}

GAME_BUILTIN(F_SkeletonAnimationMix) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? 1 : -1);
    if (s != nullptr) s->SetMix(NameArg(args, 0), NameArg(args, 1), Single(args, 2));
}

GAME_BUILTIN(F_SkeletonAnimationSetExt) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? 1 : -1);
    if (s != nullptr) s->SetAnimationOnTrack(NameArg(args, 0), Arg_GetInt32(args, 1));
}

// --- attachments and skins ---

GAME_BUILTIN(F_SkeletonAttachmentSet) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? 1 : -1);
    if (s == nullptr) return;
    // A sprite index stands for its sprite's name; one that names no sprite clears the slot.
    const char* name = NameArg(args, 1);
    if (args[1].Kind() != VALUE_STRING) {
        const int32_t sprite = Arg_GetInt32(args, 1);
        name = Sprite_Exists(sprite) ? Sprite_Get(sprite)->m_pName : nullptr;
    }
    s->SetAttachment(NameArg(args, 0), name);
}

GAME_BUILTIN(F_SkeletonAttachmentGet) {
    const CSkeletonInstance* s = StateOf(self);
    SetText(result, s != nullptr ? s->GetAttachmentName(NameArg(args, 0)) : std::string());
}

GAME_BUILTIN(F_SkeletonAttachmentCreate) {
    CSkeletonInstance* s = StateOf(self);
    const int32_t sprite = Arg_GetInt32(args, 1), frame = Arg_GetInt32(args, 2);
    if (s == nullptr || !Sprite_Exists(sprite) || frame < 0) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    s->CreateAttachmentFromSprite(NameArg(args, 0), Sprite_Get(sprite), frame, Single(args, 3), Single(args, 4),
                                  Single(args, 5), Single(args, 6), Single(args, 7));
    ScriptValue_SetReal(result, 1);
}

GAME_BUILTIN(F_SkeletonSkinSet) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? 1 : -1);
    if (s != nullptr) s->SetSkin(NameArg(args, 0));
}

GAME_BUILTIN(F_SkeletonSkinGet) {
    const CSkeletonInstance* s = StateOf(self);
    SetText(result, s != nullptr ? s->GetSkinName() : std::string());
}

GAME_BUILTIN(F_SkeletonCollisionDrawSet) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s != nullptr ? 1 : -1);
    if (s != nullptr) s->drawCollision = Arg_GetBool(args, 0);
}

// --- bones ---

template <bool (CSkeletonInstance::*kRead)(const char*, int32_t) const>
void BoneRead(ScriptValue* result, CInstance* self, const ScriptValue* args) {
    const CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s == nullptr ? -1 : (s->*kRead)(NameArg(args, 0), Arg_GetInt32(args, 1)) ? 1 : 0);
}

template <bool (CSkeletonInstance::*kWrite)(const char*, int32_t)>
void BoneWrite(ScriptValue* result, CInstance* self, const ScriptValue* args) {
    CSkeletonInstance* s = StateOf(self);
    ScriptValue_SetReal(result, s == nullptr ? -1 : (s->*kWrite)(NameArg(args, 0), Arg_GetInt32(args, 1)) ? 1 : 0);
}

GAME_BUILTIN(F_SkeletonBoneDataGet) { BoneRead<&CSkeletonInstance::GetBoneData>(result, self, args); }
GAME_BUILTIN(F_SkeletonBoneDataSet) { BoneWrite<&CSkeletonInstance::SetBoneData>(result, self, args); }
GAME_BUILTIN(F_SkeletonBoneStateGet) { BoneRead<&CSkeletonInstance::GetBoneState>(result, self, args); }
GAME_BUILTIN(F_SkeletonBoneStateSet) { BoneWrite<&CSkeletonInstance::SetBoneState>(result, self, args); }

// --- drawing ---

GAME_BUILTIN(F_DrawSkeleton) {
    ScriptValue_SetReal(result, -1);
    if (const CSkeletonSprite* k = SkeletonArg(args, 0))
        k->DrawInstance(NameArg(args, 1), NameArg(args, 2), Arg_GetInt32(args, 3), Single(args, 4), Single(args, 5),
                        Single(args, 6), Single(args, 7), Single(args, 8), Arg_GetUint32(args, 9), Single(args, 10),
                        self);
}

GAME_BUILTIN(F_DrawSkeletonTime) {
    ScriptValue_SetReal(result, -1);
    if (const CSkeletonSprite* k = SkeletonArg(args, 0))
        k->DrawAtTime(NameArg(args, 1), NameArg(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                      Single(args, 6), Single(args, 7), Single(args, 8), Arg_GetUint32(args, 9), Single(args, 10));
}

// The outlines take the given colour; the draw colour is put back afterwards.
GAME_BUILTIN(F_DrawSkeletonCollision) {
    ScriptValue_SetReal(result, -1);
    const CSkeletonSprite* k = SkeletonArg(args, 0);
    if (k == nullptr) return;
    const uint32_t colour = Draw_GetColour();
    Draw_SetColour(Arg_GetUint32(args, 8));
    k->DrawCollision(NameArg(args, 1), Arg_GetInt32(args, 2), Single(args, 3), Single(args, 4), Single(args, 5),
                     Single(args, 6), Single(args, 7));
    Draw_SetColour(colour);
}

// --- lists ---

// The list and the sprite's skeleton of a list built-in, each reported when missing.
const CSkeletonSprite* ListArgs(const ScriptValue* args, const char* notSkeleton, CDS_List** list) {
    *list = DsList_Get(Arg_GetInt32(args, 1));
    if (*list == nullptr) {
        Error_Report("Data structure with index does not exist.", false);
        return nullptr;
    }
    const CSkeletonSprite* k = SkeletonArg(args, 0);
    if (k == nullptr) Error_Report(notSkeleton, false);
    return k;
}

GAME_BUILTIN(F_SkeletonAnimationList) {
    ScriptValue_SetReal(result, -1);
    CDS_List* list = nullptr;
    if (const CSkeletonSprite* k = ListArgs(args, "skeleton_animation_list: Sprite is not a Skeleton", &list))
        k->ListAnimations(list);
}

GAME_BUILTIN(F_SkeletonSkinList) {
    ScriptValue_SetReal(result, -1);
    CDS_List* list = nullptr;
    if (const CSkeletonSprite* k = ListArgs(args, "skeleton_skin_list: Sprite is not a Skeleton", &list))
        k->ListSkins(list);
}

GAME_BUILTIN(F_SkeletonSlotData) {
    ScriptValue_SetReal(result, -1);
    CDS_List* list = nullptr;
    if (const CSkeletonSprite* k = ListArgs(args, "skeleton_slot_map: Sprite is not a Skeleton", &list))
        k->ListSlots(list);
}

}  // namespace

void Function_Graphics_RegisterSkeleton() {
    // instance
    Code_Function_Add("skeleton_animation_set", F_SkeletonAnimationSet, 1, false);                    // (name)
    Code_Function_Add("skeleton_animation_get", F_SkeletonAnimationGet, 0, false);                    // ()
    Code_Function_Add("skeleton_animation_get_ext", F_SkeletonAnimationGet, 1, false);                // (track)
    Code_Function_Add("skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1, false);   // (name)
    Code_Function_Add("skeleton_animation_clear", F_SkeletonAnimationClear, 1, false);                // (track)
    Code_Function_Add("skeleton_animation_mix", F_SkeletonAnimationMix, 3, false);                    // (from, to, duration)
    Code_Function_Add("skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2, false);             // (name, track)
    Code_Function_Add("skeleton_attachment_set", F_SkeletonAttachmentSet, 2, false);                  // (slot, attachment)
    Code_Function_Add("skeleton_attachment_get", F_SkeletonAttachmentGet, 1, false);                  // (slot)
    Code_Function_Add("skeleton_attachment_create", F_SkeletonAttachmentCreate, 8, false);            // (name, sprite, subimg, xo, yo, xs, ys, rot)
    Code_Function_Add("skeleton_skin_set", F_SkeletonSkinSet, 1, false);                              // (name)
    Code_Function_Add("skeleton_skin_get", F_SkeletonSkinGet, 0, false);                              // ()
    Code_Function_Add("skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1, false);           // (enable)
    Code_Function_Add("skeleton_bone_data_get", F_SkeletonBoneDataGet, 2, false);                     // (bone, map)
    Code_Function_Add("skeleton_bone_data_set", F_SkeletonBoneDataSet, 2, false);                     // (bone, map)
    Code_Function_Add("skeleton_bone_state_get", F_SkeletonBoneStateGet, 2, false);                   // (bone, map)
    Code_Function_Add("skeleton_bone_state_set", F_SkeletonBoneStateSet, 2, false);                   // (bone, map)
    // sprite
    Code_Function_Add("draw_skeleton", F_DrawSkeleton, 11, false);                     // (sprite, anim, skin, frame, x, y, xs, ys, rot, colour, alpha)
    Code_Function_Add("draw_skeleton_time", F_DrawSkeletonTime, 11, false);            // (sprite, anim, skin, time, x, y, xs, ys, rot, colour, alpha)
    Code_Function_Add("draw_skeleton_collision", F_DrawSkeletonCollision, 9, false);   // (sprite, anim, frame, x, y, xs, ys, rot, colour)
    Code_Function_Add("skeleton_animation_list", F_SkeletonAnimationList, 2, false);   // (sprite, list)
    Code_Function_Add("skeleton_skin_list", F_SkeletonSkinList, 2, false);             // (sprite, list)
    Code_Function_Add("skeleton_slot_data", F_SkeletonSlotData, 2, false);             // (sprite, list)
}
