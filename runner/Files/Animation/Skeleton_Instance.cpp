// CSkeletonInstance: one instance's skeleton, its pose at engine frames,
// animations, skins, attachments and bone access through script maps.

#include <cmath>
#include <cstring>

#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/Console.h"

namespace {

// Drives one skeleton for one instance. Init binds the object to a sprite's shared data, SetPose
// turns an engine frame number into animation time and a world transform, and the other methods
// change or report the state in between. Data reached through shared belongs to the sprite, while
// skeleton, state, mixes and created attachments belong to the instance. SetPose can run script
// code, so deletion goes through SkeletonInstance_Delete, which waits until that code has
// returned. Bone access copies values to and from script maps by key.
constexpr int32_t kDefaultFramesPerSecond = 30;

// C++ gives a remainder the sign of the dividend, so a negative frame is lifted into 0..n-1: frame
// -1 with n 45 gives -1 and then 44. n must be positive.
int32_t WrapFrame(int32_t frame, int32_t n) {
    const int32_t r = frame % n;
    return r < 0 ? r + n : r;
}

// --- maps ---

bool MapReal(const CDS_Map* map, const char* key, float* out) {
    ScriptValue k = ScriptValue_Undefined();
    ScriptValue_SetString(&k, key);
    const DsMapEntry* e = map->Find(&k);
    ScriptValue_Free(&k);
    if (e == nullptr) return false;
    const double v = ScriptValue_NumberOrZero(&e->value);
    // A NaN or infinity counts as no value: the caller's field keeps what it had, just as for a
    // missing key.
    if (!std::isfinite(v)) return false;
    *out = static_cast<float>(v);
    return true;
}

void MapSet(CDS_Map* map, const char* key, double real, const char* text) {
    ScriptValue k = ScriptValue_Undefined(), v = ScriptValue_Real(real);
    ScriptValue_SetString(&k, key);
    if (text != nullptr) ScriptValue_SetString(&v, text);
    map->Replace(&k, &v);
    ScriptValue_Free(&k);
    ScriptValue_Free(&v);
}

}  // namespace

// Rounds the loop length to the nearest whole frame: 1.5 seconds at speed 30 is 45.5 before the
// cast and 45 after. A result below one frame, a NaN or one too large for int32_t becomes 0, which
// SetPose takes as nothing to advance. The test comes first because casting an out-of-range double
// is undefined.
int32_t Skeleton_FramesPerLoop(double duration) {
    const int32_t speed = g_pRunRoom != nullptr ? g_pRunRoom->m_Speed : kDefaultFramesPerSecond;
    const double n = static_cast<double>(speed) * duration + 0.5;
    return n >= 1 && n < 2147483647.0 ? static_cast<int32_t>(n) : 0;
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite) {
    if (sprite != nullptr && sprite->IsValid()) Init(sprite->shared);
}

// The shared_ptr keeps the data alive for the pointers taken here. state holds the address of the
// stateData member, so a memberwise copy of the object would still refer to the old one; CopyFrom
// rebuilds instead. The data must have at least one bone, which the JSON reader makes sure of.
void CSkeletonInstance::Init(const std::shared_ptr<SkeletonShared>& from) {
    shared = from;
    const SkeletonData& data = shared->data;
    Skeleton_Init(&skeleton, &data);
    // The root's setup scale is kept apart because SetPose overwrites the root's scale with
    // instance scale times this base.
    baseScaleX = data.bones.front().scaleX;
    baseScaleY = data.bones.front().scaleY;
    stateData = SkeletonStateData{&data, {}};
    state = SkeletonAnimationState{&stateData, {}};
    currentAnimation = -1;
    frame = 0;
    if (!data.animations.empty()) {
        currentAnimation = 0;
        SkeletonAnimationState_SetAnimation(&state, 0, 0, true);
    }
    Skeleton_SetSlotsToSetupPose(&skeleton);
    bounds = SkeletonBounds{};
    forcePose = true;  // never posed: the first pose computes the world transform whatever it asks
}

// Rebuilds the state from the shared data and then replays the other's choices, since its pointers
// refer to its own members and attachments. Of the tracks only track 0 is carried over. Created
// attachments must exist before the slots are filled, because SetAttachment finds them by name. An
// invalid other leaves this instance unchanged.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance& other) {
    if (!other.IsValid()) return;
    Init(other.shared);
    if (const SkeletonTrackEntry* entry = SkeletonAnimationState_GetTrack(other.state, 0)) {
        SkeletonAnimationState_SetAnimation(&state, 0, entry->animation, entry->loop);
        currentAnimation = other.currentAnimation;
    }
    skeleton.skin = other.skeleton.skin;
    Skeleton_SetSlotsToSetupPose(&skeleton);
    for (const SkeletonCreatedAttachment& c : other.created) {
        const SkeletonAttachment& a = *c.attachment;
        const SkeletonAtlasPage& page = c.atlas->pages.front();
        const SkeletonAtlasRegion& r = c.atlas->regions.front();
        CreateAttachment(a.name.c_str(), page.name.c_str(), page.textureSlot, r.width, r.height, r.u, r.v, r.u2, r.v2,
                         a.x, a.y, a.scaleX, a.scaleY, a.rotation);
    }
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const SkeletonAttachment* held = other.skeleton.slots[i].attachment;
        // Looked up by name and not copied as a pointer: the other may own the attachment, and its
        // address would dangle once the other is deleted.
        if (held != nullptr) SetAttachment(shared->data.slots[i].name.c_str(), held->name.c_str());
    }
    stateData.mixes = other.stateData.mixes;
    drawCollision = other.drawCollision;
    // The copy takes the other's pose at its next posing, whatever it matches now.
    frame = other.frame;
    skeleton.x = other.skeleton.x;
    skeleton.y = other.skeleton.y;
    SkeletonBone& root = skeleton.bones.front();
    const SkeletonBone& otherRoot = other.skeleton.bones.front();
    root.scaleX = otherRoot.scaleX;
    root.scaleY = otherRoot.scaleY;
    root.rotation = otherRoot.rotation;
    forcePose = true;
}

// Returns false only when the object was deleted after the script event; the caller must then drop
// its pointer. Without an instance and with nothing changed it returns early and keeps the last
// world transform.
bool CSkeletonInstance::SetPose(int32_t at, float x, float y, float xscale, float yscale, float angle,
                                CInstance* instance) {
    if (!IsValid()) return true;
    // Size and sign are split because the root takes only the size and the sign goes to the flip
    // flags. With xscale -2 and a base of 0.5, sx is 1 and flipX is true.
    const float sx = std::fabs(xscale * baseScaleX), sy = std::fabs(baseScaleY * yscale);
    const bool flipX = xscale * baseScaleX < 0, flipY = baseScaleY * yscale < 0;
    SkeletonBone& root = skeleton.bones.front();
    // A flip is a change of pose too: the scales alone keep only its size.
    const bool stale = forcePose || at != frame || skeleton.x != x || skeleton.y != y || root.scaleX != sx ||
                       root.scaleY != sy || root.rotation != angle || skeleton.flipX != flipX ||
                       skeleton.flipY != flipY;
    if (stale) {
        const double d = CurrentDuration();
        const int32_t n = Skeleton_FramesPerLoop(d);
        if (n > 0) {
            const int32_t now = WrapFrame(at, n), last = WrapFrame(frame, n);
            // Time only moves forward, so a smaller wrapped frame means the loop passed its end.
            // With n 45, going from frame 43 to 47 gives now 2 and last 43, so 4 steps; with a
            // duration of 1.5 that is about 0.133 seconds. Going back from 5 to 4 runs 44 steps
            // ahead.
            const int32_t steps = now - last + (now < last ? n : 0);
            SkeletonAnimationState_Update(&state, static_cast<float>(static_cast<double>(steps) / n * d));
            SkeletonAnimationState_Apply(&state, &skeleton);
        }
        frame = at;
        skeleton.x = x;
        skeleton.y = y;
        skeleton.flipX = flipX;
        skeleton.flipY = flipY;
        root.scaleX = sx;
        root.scaleY = sy;
        root.rotation = angle;
        forcePose = false;
    }
    // With an instance the event runs even for an unchanged pose, and the world transform is
    // computed again after it.
    if (!stale && instance == nullptr) return true;
    if (instance != nullptr) {
        // Scripts may change bones here; a script that changes the sprite frees this state.
        posing = true;
        Event_Perform(instance, instance, EVENT_OTHER, kOtherAnimationUpdate);
        posing = false;
        // SkeletonInstance_Delete left the deletion to this point. No member may be touched after
        // delete this.
        if (freeWhenPosed) {
            delete this;
            return false;
        }
    }
    // Runs after the event so that bone values the script set go into the world transform; the
    // bounds are then taken from the finished skeleton.
    Skeleton_UpdateWorldTransform(&skeleton);
    SkeletonBounds_Update(&bounds, skeleton);
    return true;
}

// Frees the state at once, or only marks it while SetPose is inside its script event, where an
// immediate delete would leave SetPose running on freed memory. Null is accepted.
void SkeletonInstance_Delete(CSkeletonInstance* state) {
    if (state == nullptr) return;
    if (state->posing) {
        state->freeWhenPosed = true;
        return;
    }
    delete state;
}

// --- animations and skins ---

double CSkeletonInstance::CurrentDuration() const {
    if (!IsValid() || currentAnimation < 0) return 0;
    return shared->data.animations[static_cast<size_t>(currentAnimation)].duration;
}

void CSkeletonInstance::SetAnimation(const char* name) { SetAnimationOnTrack(name, 0); }

// Sets a looping animation. A null name picks the first animation on track 0 and does nothing on
// other tracks; an unknown name changes nothing.
void CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track) {
    if (!IsValid()) return;
    const SkeletonData& data = shared->data;
    int32_t index = -1;
    if (name != nullptr) index = SkeletonData_FindAnimation(data, name);
    else if (track == 0 && !data.animations.empty()) index = 0;
    if (index < 0 || !SkeletonAnimationState_SetAnimation(&state, track, index, true)) return;
    // Only track 0 sets the loop length that SetPose counts frames by, so other tracks leave
    // currentAnimation and frame alone.
    if (track == 0) {
        currentAnimation = index;
        frame = 0;
    }
}

void CSkeletonInstance::ClearTrack(int32_t track) {
    if (IsValid()) SkeletonAnimationState_ClearTrack(&state, track);
}

// The mix goes into this instance's stateData and not into the shared data. If either name is
// unknown nothing is stored.
void CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
    if (!IsValid() || from == nullptr || to == nullptr) return;
    const int32_t a = SkeletonData_FindAnimation(shared->data, from), b = SkeletonData_FindAnimation(shared->data, to);
    if (a >= 0 && b >= 0) SkeletonStateData_SetMix(&stateData, a, b, duration);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
    const SkeletonTrackEntry* entry = IsValid() ? SkeletonAnimationState_GetTrack(state, track) : nullptr;
    return entry != nullptr ? shared->data.animations[static_cast<size_t>(entry->animation)].name : std::string();
}

double CSkeletonInstance::GetAnimationDuration(const char* name) const {
    const int32_t index = IsValid() && name != nullptr ? SkeletonData_FindAnimation(shared->data, name) : -1;
    if (index < 0) {
        TraceConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return shared->data.animations[static_cast<size_t>(index)].duration;
}

// Null selects the data's default skin if it has one, and an unknown name keeps the current skin.
// The slots are reset in each of these cases.
void CSkeletonInstance::SetSkin(const char* name) {
    if (!IsValid()) return;
    if (name == nullptr) {
        if (shared->data.defaultSkin >= 0) skeleton.skin = shared->data.defaultSkin;
    } else {
        const int32_t skin = SkeletonData_FindSkin(shared->data, name);
        if (skin >= 0) skeleton.skin = skin;
    }
    Skeleton_SetSlotsToSetupPose(&skeleton);
}

std::string CSkeletonInstance::GetSkinName() const {
    if (!IsValid() || skeleton.skin < 0) return std::string();
    return shared->data.skins[static_cast<size_t>(skeleton.skin)].name;
}

// --- attachments ---

void CSkeletonInstance::SetAttachment(const char* slotName, const char* name) {
    if (!IsValid() || slotName == nullptr) return;
    const SkeletonData& data = shared->data;
    const int32_t slot = SkeletonData_FindSlot(data, slotName);
    if (slot < 0) return;
    SkeletonSlot& s = skeleton.slots[static_cast<size_t>(slot)];
    if (name == nullptr) {
        s.attachment = nullptr;
        return;
    }
    // All skins are searched in data order, not just the current one. Created attachments come
    // second: one that shares its name with a skin's entry for this slot is not reached. A name
    // found nowhere leaves the slot as it is.
    for (const SkeletonSkin& skin : data.skins) {
        const int32_t found = SkeletonSkin_Find(skin, slot, name);
        if (found >= 0) {
            s.attachment = &data.attachments[static_cast<size_t>(found)];
            return;
        }
    }
    for (const SkeletonCreatedAttachment& c : created) {
        if (c.attachment->name == name) {
            s.attachment = c.attachment.get();
            return;
        }
    }
}

std::string CSkeletonInstance::GetAttachmentName(const char* slotName) const {
    if (!IsValid() || slotName == nullptr) return std::string();
    const int32_t slot = SkeletonData_FindSlot(shared->data, slotName);
    if (slot < 0) return std::string();
    const SkeletonAttachment* a = skeleton.slots[static_cast<size_t>(slot)].attachment;
    return a != nullptr ? a->name : std::string();
}

void CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t at, float x,
                                                   float y, float xscale, float yscale, float rotation) {
    if (sprite == nullptr || !sprite->HasEntries() || sprite->m_FrameCount <= 0) {
        OutputConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                              sprite != nullptr && sprite->m_pName != nullptr ? sprite->m_pName : "");
        return;
    }
    const int32_t index = Sprite_WrapFrame(at, sprite->m_FrameCount);
    const TexturePageEntry* entry = index < sprite->m_EntryListCount ? sprite->m_ppEntries[index] : nullptr;
    const TextureSlot* slot = entry != nullptr ? GR_Texture_GetSlot(entry->page) : nullptr;
    if (slot == nullptr) {
        OutputConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                              sprite->m_pName != nullptr ? sprite->m_pName : "");
        return;
    }
    // Source pixels become texture coordinates: a sourceX of 64 and a sourceWidth of 32 with a
    // texelWidth of 1/256 give left 0.25 and right 0.375.
    const float left = static_cast<float>(entry->sourceX) * slot->texelWidth;
    const float top = static_cast<float>(entry->sourceY) * slot->texelHeight;
    const float right = static_cast<float>(entry->sourceX + entry->sourceWidth) * slot->texelWidth;
    const float bottom = static_cast<float>(entry->sourceY + entry->sourceHeight) * slot->texelHeight;
    CreateAttachment(name, sprite->m_pName != nullptr ? sprite->m_pName : "", entry->page, sprite->m_Width,
                     sprite->m_Height, left, top, right, bottom, x, y, xscale, yscale, rotation);
}

// Builds a region attachment with a private atlas of one page and one region and adds it to
// created. It is not shown until SetAttachment puts it in a slot by name.
void CSkeletonInstance::CreateAttachment(const char* name, const char* pageName, int32_t textureSlot,
                                         int32_t pageWidth, int32_t pageHeight, float left, float top, float right,
                                         float bottom, float x, float y, float xscale, float yscale,
                                         float rotation) {
    if (!IsValid() || name == nullptr) return;
    SkeletonCreatedAttachment made;
    made.atlas = std::make_unique<SkeletonAtlas>();
    SkeletonAtlasPage page;
    page.name = pageName != nullptr ? pageName : "";
    page.textureSlot = textureSlot;
    page.textureSpace = true;  // the texture belongs to the sprite, not to this atlas
    if (const TextureSlot* s = GR_Texture_GetSlot(textureSlot)) page.width = s->width, page.height = s->height;
    made.atlas->pages.push_back(page);
    SkeletonAtlasRegion region;
    region.name = name;
    region.width = region.originalWidth = pageWidth;
    region.height = region.originalHeight = pageHeight;
    region.u = left, region.v = top, region.u2 = right, region.v2 = bottom;
    made.atlas->regions.push_back(region);
    made.attachment = std::make_unique<SkeletonAttachment>();
    SkeletonAttachment& a = *made.attachment;
    a.kind = SKELETON_ATTACHMENT_REGION;
    a.name = a.path = name;
    // A plain pointer to the atlas stays valid because made keeps both objects on the heap; the
    // move into created passes on ownership without moving them.
    a.atlas = made.atlas.get();
    a.region = 0;
    a.x = x, a.y = y, a.scaleX = xscale, a.scaleY = yscale, a.rotation = rotation;
    a.width = static_cast<float>(pageWidth);
    a.height = static_cast<float>(pageHeight);
    SkeletonAttachment_UpdateOffset(&a);
    SkeletonAttachment_UpdateUVs(&a);
    created.push_back(std::move(made));
}

// --- bones ---

namespace {

// The values setup bones and posed bones share, under their map keys.
template <typename Bone>
void PutLocal(CDS_Map* map, const Bone& b) {
    MapSet(map, "x", b.x, nullptr);
    MapSet(map, "y", b.y, nullptr);
    MapSet(map, "angle", b.rotation, nullptr);
    MapSet(map, "xscale", b.scaleX, nullptr);
    MapSet(map, "yscale", b.scaleY, nullptr);
}

// Keys missing from the map leave their field alone, so a script can pass only "angle" to turn a
// bone and keep its position and scale.
template <typename Bone>
void TakeLocal(const CDS_Map* map, Bone* b) {
    MapReal(map, "x", &b->x);
    MapReal(map, "y", &b->y);
    MapReal(map, "angle", &b->rotation);
    MapReal(map, "xscale", &b->scaleX);
    MapReal(map, "yscale", &b->scaleY);
}

// A bone without a parent writes no key, and a "parent" key already in the map stays there.
void PutParent(CDS_Map* map, const SkeletonData& data, int32_t bone) {
    const int32_t parent = data.bones[static_cast<size_t>(bone)].parent;
    if (parent >= 0) MapSet(map, "parent", 0, data.bones[static_cast<size_t>(parent)].name.c_str());
}

}  // namespace

int32_t CSkeletonInstance::FindBone(const char* name) const {
    return IsValid() && name != nullptr ? SkeletonData_FindBone(shared->data, name) : -1;
}

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t mapId) const {
    CDS_Map* map = DsMap_Get(mapId);
    const int32_t bone = FindBone(boneName);
    if (bone < 0 || map == nullptr) return false;
    const SkeletonBoneData& b = shared->data.bones[static_cast<size_t>(bone)];
    MapSet(map, "length", b.length, nullptr);
    PutLocal(map, b);
    PutParent(map, shared->data, bone);
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t mapId) {
    const CDS_Map* map = DsMap_Get(mapId);
    const int32_t bone = FindBone(boneName);
    if (bone < 0 || map == nullptr) return false;
    // Setup values belong to the sprite's data: every instance of it sees the change.
    SkeletonBoneData& b = shared->data.bones[static_cast<size_t>(bone)];
    MapReal(map, "length", &b.length);
    TakeLocal(map, &b);
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* boneName, int32_t mapId) const {
    CDS_Map* map = DsMap_Get(mapId);
    const int32_t bone = FindBone(boneName);
    if (bone < 0 || map == nullptr) return false;
    const SkeletonBone& b = skeleton.bones[static_cast<size_t>(bone)];
    PutLocal(map, b);
    MapSet(map, "worldX", b.worldX, nullptr);
    MapSet(map, "worldY", b.worldY, nullptr);
    // World angle counter-clockwise on the y-down screen, as instance angles are.
    MapSet(map, "worldAngle", std::atan2(-b.c, b.a) * 180.0 / 3.14159265358979323846, nullptr);
    // The scales are lengths of the bone's transformed axes: a 3 and c -4 give 5. A length has no
    // sign, so a mirrored bone reports a positive scale.
    MapSet(map, "worldScaleX", std::sqrt(b.a * b.a + b.c * b.c), nullptr);
    MapSet(map, "worldScaleY", std::sqrt(b.b * b.b + b.d * b.d), nullptr);
    PutParent(map, shared->data, bone);
    return true;
}

// Writes into this instance's bone only, unlike SetBoneData. During the animation update event
// SetPose computes the world transform right afterwards, so the change counts for the same posing.
// The "parent" and world keys that GetBoneState writes are not read back.
bool CSkeletonInstance::SetBoneState(const char* boneName, int32_t mapId) {
    const CDS_Map* map = DsMap_Get(mapId);
    const int32_t bone = FindBone(boneName);
    if (bone < 0 || map == nullptr) return false;
    TakeLocal(map, &skeleton.bones[static_cast<size_t>(bone)]);
    return true;
}
