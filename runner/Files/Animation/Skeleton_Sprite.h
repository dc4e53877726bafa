#pragma once
// Skeleton sprites: the runner's side of the skeleton runtime.
//
// `CSkeletonSprite` holds a sprite's skeleton (its atlas with page textures,
// and the skeleton data), read from the data embedded in a SPRT record or
// from a ".json" file with its ".atlas" beside it. `CSkeletonInstance` holds
// one instance's pose, animation state, created attachments and bounds. The
// engine's frames become animation time: one loop of an animation lasts
// duration x room speed frames (30 without a room).
//
// The skeleton data is shared: instances keep it alive, so a sprite deleted
// or replaced while instances still pose its skeleton leaves them valid.
// Log lines go to the trace console. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/Skeleton_Runtime.h"

class CInstance;
class CDS_List;
class CSprite;

// The atlas and data of one skeleton and the textures of its atlas pages
// (freed with the last holder).
struct SkeletonShared {
    SkeletonShared() = default;
    ~SkeletonShared();
    SkeletonShared(const SkeletonShared&) = delete;
    SkeletonShared& operator=(const SkeletonShared&) = delete;
    SkeletonAtlas atlas;
    SkeletonData data;
};

struct CSkeletonSprite {
    std::shared_ptr<SkeletonShared> shared;

    // The embedded data: the JSON text, the atlas text and the PNG image back
    // to back (the texts scrambled; the data is left as it is). False, with
    // "Error: %s\n" logged, when any part is bad.
    bool LoadFromData(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t pngLength,
                      uint32_t pageWidth, uint32_t pageHeight);
    // "<folder><name>.json" and "<folder><name>.atlas" for a path
    // "<folder><name>.<ext>"; a path without a folder reads from the game's
    // own folders (the save area, else the bundle) like every other file.
    bool LoadFromFile(const char* path);
    bool IsValid() const { return shared != nullptr; }
    void Free() { shared.reset(); }

    // --- drawing ---
    // The sprite draw: the drawing instance's own skeleton state (when it is
    // this sprite's) posed with its Animation Update event, else a one-off pose.
    void Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
              CInstance* current) const;
    void DrawInstance(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale,
                      float yscale, float angle, uint32_t colour, float alpha, CInstance* instance) const;
    void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                    float yscale, float angle, uint32_t colour, float alpha) const;
    void DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale, float yscale,
                       float angle) const;

    // --- lists (names appended to a list; slots as new maps) ---
    void ListAnimations(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    void ListSlots(CDS_List* list) const;
};

// A region attachment made at run time and the atlas its region lives in.
struct SkeletonCreatedAttachment {
    std::unique_ptr<SkeletonAtlas> atlas;
    std::unique_ptr<SkeletonAttachment> attachment;
};

struct CSkeletonInstance {
    explicit CSkeletonInstance(const CSkeletonSprite* sprite);
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Init(const std::shared_ptr<SkeletonShared>& shared);
    void CopyFrom(const CSkeletonInstance& other);
    bool IsValid() const { return shared != nullptr; }

    // Poses at an engine frame; with an instance its Animation Update event
    // runs before the world transform. False when that event freed this
    // state (the instance changed sprite): the caller must not touch it again.
    bool SetPose(int32_t frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance);

    // --- animations and skins ---
    void SetAnimation(const char* name);
    void SetAnimationOnTrack(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    void SetMix(const char* from, const char* to, float duration);
    std::string GetAnimationName(int32_t track) const;
    double GetAnimationDuration(const char* name) const;
    // The current animation's duration in seconds (0 without one).
    double CurrentDuration() const;
    void SetSkin(const char* name);
    std::string GetSkinName() const;

    // --- attachments ---
    void SetAttachment(const char* slot, const char* name);
    std::string GetAttachmentName(const char* slot) const;
    void CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame, float x, float y,
                                    float xscale, float yscale, float rotation);
    void CreateAttachment(const char* name, const char* pageName, int32_t textureSlot, int32_t pageWidth,
                          int32_t pageHeight, float left, float top, float right, float bottom, float x, float y,
                          float xscale, float yscale, float rotation);

    // --- bones (keys of script maps) ---
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);
    int32_t FindBone(const char* name) const;  // -1 when none

    // --- bounds and collisions (each poses first, without an instance) ---
    bool GetBoundingBox(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, int32_t frame, float x, float y,
                        float xscale, float yscale, float angle);
    bool CollidePoint(int32_t frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool CollideLine(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                     float x2, float y2);
    bool CollideRectangle(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1,
                          float y1, float x2, float y2);
    bool CollideEllipse(int32_t frame, float x, float y, float xscale, float yscale, float angle, float left,
                        float top, float right, float bottom);
    bool CollideSkeleton(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                         CSkeletonInstance* other, int32_t otherFrame, float otherX, float otherY,
                         float otherXscale, float otherYscale, float otherAngle);
    // Against a sprite's frame placed at (originX, originY) in the room with
    // its box, scale and angle (degrees).
    bool CollideSprite(int32_t frame, float x, float y, float xscale, float yscale, float angle, const CSprite* sprite,
                       int32_t otherLeft, int32_t otherTop, int32_t otherRight, int32_t otherBottom,
                       int32_t imageIndex, float originX, float originY, float otherXscale, float otherYscale,
                       float otherAngle);

    int32_t frame = 0;
    bool drawCollision = false;
    float baseScaleX = 1, baseScaleY = 1;
    std::vector<SkeletonCreatedAttachment> created;
    Skeleton skeleton;
    SkeletonBounds bounds;
    int32_t currentAnimation = -1;  // of track 0
    SkeletonStateData stateData;
    SkeletonAnimationState state;
    std::shared_ptr<SkeletonShared> shared;
    // The next pose is taken whatever the last one was (after a copy).
    bool forcePose = false;
    // Set while SetPose runs the Animation Update event; a free asked for
    // meanwhile waits until the event is over.
    bool posing = false, freeWhenPosed = false;
};

// Frees a state made with new, or marks it to be freed when its pose ends.
void SkeletonInstance_Delete(CSkeletonInstance* state);

// Draws the posed skeleton's attachments in slot order (colour 0x00BBGGRR).
void Skeleton_Draw(const Skeleton& skeleton, uint32_t colour, float alpha);
// The bounds box and every polygon edge, in the current draw colour.
void Skeleton_DrawBounds(const SkeletonBounds& bounds);

// The frames one loop of an animation of `duration` seconds takes at the
// current room speed (30 without a room): speed x duration + 0.5, truncated.
int32_t Skeleton_FramesPerLoop(double duration);
