#pragma once
// The skeleton runtime's live side: one posed skeleton (bones, slots, skin),
// its world transform, the world vertices of its attachments, the bounds
// made of its bounding-box polygons, and the animation state that plays
// animations on tracks and mixes from one to the next.
//
// Coordinates: bone values are as the data gives them (angles in degrees,
// counter-clockwise); world positions are in room pixels with y down, the
// skeleton's position included, so a root bone turned by a positive angle
// turns counter-clockwise on screen. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/Skeleton_Data.h"

struct SkeletonBone {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local, as posed
    float a = 1, b = 0, c = 0, d = 1;                          // world matrix (x' = a x + b y + worldX)
    float worldX = 0, worldY = 0;
};

struct SkeletonSlot {
    SkeletonColour colour;
    const SkeletonAttachment* attachment = nullptr;
};

struct Skeleton {
    const SkeletonData* data = nullptr;
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonSlot> slots;
    int32_t skin = -1;  // index into the data's skins; -1 none
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    SkeletonColour colour;
};

void Skeleton_Init(Skeleton* skeleton, const SkeletonData* data);
void Skeleton_SetBonesToSetupPose(Skeleton* skeleton);
// Every slot back to its setup colour and its setup attachment (from the skin).
void Skeleton_SetSlotsToSetupPose(Skeleton* skeleton);
// The attachment the current skin, else the default skin, holds for the slot under the name.
const SkeletonAttachment* Skeleton_GetAttachment(const Skeleton& skeleton, int32_t slot, const std::string& name);
// World matrices and positions of every bone, parents first.
void Skeleton_UpdateWorldTransform(Skeleton* skeleton);

// The world vertices of an attachment on its slot: 4 corners (x, y) for a
// region (bottom left, top left, top right, bottom right), one (x, y) per
// vertex for meshes and bounding boxes. `out` is resized to fit.
void Skeleton_AttachmentWorldVertices(const Skeleton& skeleton, int32_t slot, const SkeletonAttachment& attachment,
                                      std::vector<float>* out);

// --- bounds ---

struct SkeletonBounds {
    std::vector<std::vector<float>> polygons;  // world x, y pairs
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The polygons of every slot's bounding-box attachment and the box around them.
void SkeletonBounds_Update(SkeletonBounds* bounds, const Skeleton& skeleton);
bool SkeletonBounds_ContainsPoint(const SkeletonBounds& bounds, float x, float y);
bool SkeletonBounds_IntersectsSegment(const SkeletonBounds& bounds, float x1, float y1, float x2, float y2);
// The polygon test alone (even-odd rule) and its edges against a segment.
bool SkeletonPolygon_ContainsPoint(const std::vector<float>& polygon, float x, float y);
bool SkeletonPolygon_IntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

// --- animations ---

// How far along a key's curve a fraction of the way to the next key lies.
float SkeletonCurve_Apply(const SkeletonCurve& curve, float fraction);
// Poses the skeleton at `time` of the animation (wrapped when looping), each
// keyed value moved `alpha` of the way from where it is to the keyed value.
void SkeletonAnimation_Apply(const SkeletonAnimation& animation, Skeleton* skeleton, float time, bool loop,
                             float alpha);

struct SkeletonMix {
    int32_t from, to;  // animation indices
    float duration;
};

struct SkeletonStateData {
    const SkeletonData* data = nullptr;
    std::vector<SkeletonMix> mixes;
};
// Sets (or replaces) the mix time from one animation to another.
void SkeletonStateData_SetMix(SkeletonStateData* stateData, int32_t from, int32_t to, float duration);
float SkeletonStateData_GetMix(const SkeletonStateData& stateData, int32_t from, int32_t to);

struct SkeletonTrackEntry {
    int32_t animation = -1;
    bool loop = true;
    float time = 0;
    // The entry this one mixes from, while the mix lasts.
    std::unique_ptr<SkeletonTrackEntry> previous;
    float mixTime = 0, mixDuration = 0;
};

// Tracks beyond this are refused: a track number comes from scripts.
constexpr int32_t kSkeletonMaxTracks = 64;

struct SkeletonAnimationState {
    const SkeletonStateData* stateData = nullptr;
    std::vector<std::unique_ptr<SkeletonTrackEntry>> tracks;  // null: an empty track
};

// Plays the animation on the track from its start, mixing from what played
// there when the state data has a mix for the pair. False for a track outside
// [0, kSkeletonMaxTracks) or an animation the data lacks.
bool SkeletonAnimationState_SetAnimation(SkeletonAnimationState* state, int32_t track, int32_t animation, bool loop);
void SkeletonAnimationState_ClearTrack(SkeletonAnimationState* state, int32_t track);
// The track's entry, or null for an empty track or one out of range.
const SkeletonTrackEntry* SkeletonAnimationState_GetTrack(const SkeletonAnimationState& state, int32_t track);
void SkeletonAnimationState_Update(SkeletonAnimationState* state, float delta);
void SkeletonAnimationState_Apply(SkeletonAnimationState* state, Skeleton* skeleton);
