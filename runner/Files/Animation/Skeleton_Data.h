#pragma once
// The skeleton runtime's data: what a skeleton JSON file and its atlas text
// describe, read once per skeleton sprite and shared by every instance.
//
// A skeleton is a tree of bones (each bone's parent comes before it, so the
// tree has no cycles), slots that hold one attachment each and are drawn in
// their order, skins that map (slot, name) to attachments, and animations
// made of keyed timelines. Attachments are textured quads (region), textured
// triangle meshes bound to one bone (mesh) or weighted over several bones
// (skinned mesh), and polygons for hit tests (bounding box).
//
// Everything a reader fills has been checked against the input: counts,
// indices (bones, slots, triangles, edges, weights), key order, atlas regions
// and page sizes. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

// --- atlas ---

struct SkeletonAtlasPage {
    std::string name;
    int32_t width = 0, height = 0;  // pixels; the texture's picture size once made
    int32_t textureSlot = -1;       // texture slot (-1: none)
    // Texture coordinates of its regions are already in the texture's own
    // space (pages made around a sprite's frame), not relative to the page.
    bool textureSpace = false;
};

struct SkeletonAtlasRegion {
    std::string name;
    int32_t page = 0;  // index into the atlas's pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    int32_t offsetX = 0, offsetY = 0;
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;  // relative to the page (or texture space)
};

struct SkeletonAtlas {
    std::vector<SkeletonAtlasPage> pages;
    std::vector<SkeletonAtlasRegion> regions;
};

// Reads atlas text (pages: a name line, then "key: value" lines; regions: a
// name line, then indented "key: value" lines). False with the reason in
// `error` when a line or a number is bad.
bool SkeletonAtlas_Read(const char* text, uint64_t length, SkeletonAtlas* out, std::string* error);
// Once every page has its size (its texture's, else the text's): checks that
// each region lies on its page and sets its uvs. False with the reason.
bool SkeletonAtlas_Finish(SkeletonAtlas* atlas, std::string* error);
// The first region with exactly that name, or null.
const SkeletonAtlasRegion* SkeletonAtlas_FindRegion(const SkeletonAtlas& atlas, const std::string& name);

// --- skeleton data ---

struct SkeletonBoneData {
    std::string name;
    int32_t parent = -1;  // index of a bone before this one, -1 for a root
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkeletonColour {
    float r = 1, g = 1, b = 1, a = 1;
};

struct SkeletonSlotData {
    std::string name;
    int32_t bone = 0;
    SkeletonColour colour;
    std::string attachmentName;  // the setup attachment; empty for none
};

enum SkeletonAttachmentKind : int32_t {
    SKELETON_ATTACHMENT_REGION = 0,
    SKELETON_ATTACHMENT_MESH = 1,
    SKELETON_ATTACHMENT_SKINNED_MESH = 2,
    SKELETON_ATTACHMENT_BOUNDING_BOX = 3,
};

struct SkeletonAttachment {
    SkeletonAttachmentKind kind = SKELETON_ATTACHMENT_REGION;
    std::string name, path;
    SkeletonColour colour;
    // The atlas the region or mesh texture lives in and its region there
    // (regions of created attachments live in an atlas of their own).
    const SkeletonAtlas* atlas = nullptr;
    int32_t region = -1;
    // region: placement on its bone, then the four corners relative to the
    // bone (bottom left, top left, top right, bottom right) and their uvs.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};
    float uvs[8] = {};
    // mesh: x, y per vertex relative to its bone; skinned mesh: per vertex a
    // bone count and (bone, x, y, weight) per bone, flattened into `weights`
    // and `bones`; bounding box: x, y per polygon point relative to its bone.
    std::vector<float> vertices;
    std::vector<int32_t> bones;    // skinned mesh: count, then that many bone indices, per vertex
    std::vector<float> weights;    // skinned mesh: x, y, weight per bone entry
    std::vector<float> regionUVs;  // mesh: u, v per vertex, relative to the region
    std::vector<float> meshUVs;    // mesh: u, v per vertex in the page's space
    std::vector<uint16_t> triangles;
    int32_t vertexCount = 0;  // mesh, skinned mesh, bounding box points
};

// Sets a region attachment's corner offsets from its placement and region.
void SkeletonAttachment_UpdateOffset(SkeletonAttachment* attachment);
// Sets a region attachment's corner uvs and a mesh's page uvs from its region.
void SkeletonAttachment_UpdateUVs(SkeletonAttachment* attachment);

struct SkeletonSkinEntry {
    int32_t slot;
    std::string name;
    int32_t attachment;  // index into SkeletonData::attachments
};

struct SkeletonSkin {
    std::string name;
    std::vector<SkeletonSkinEntry> entries;
};

// --- animations ---

enum SkeletonCurveKind : int32_t { SKELETON_CURVE_LINEAR = 0, SKELETON_CURVE_STEPPED = 1, SKELETON_CURVE_BEZIER = 2 };

struct SkeletonCurve {
    SkeletonCurveKind kind = SKELETON_CURVE_LINEAR;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
};

enum SkeletonTimelineKind : int32_t {
    SKELETON_TIMELINE_ROTATE = 0,
    SKELETON_TIMELINE_TRANSLATE = 1,
    SKELETON_TIMELINE_SCALE = 2,
    SKELETON_TIMELINE_COLOUR = 3,
    SKELETON_TIMELINE_ATTACHMENT = 4,
};

struct SkeletonKey {
    float time = 0;
    float values[4] = {};      // rotate: angle; translate, scale: x, y; colour: r, g, b, a
    std::string name;          // attachment keys; empty for none
    SkeletonCurve curve;       // from this key to the next
};

struct SkeletonTimeline {
    SkeletonTimelineKind kind = SKELETON_TIMELINE_ROTATE;
    int32_t target = 0;  // bone or slot index
    std::vector<SkeletonKey> keys;  // ascending time
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;
    std::vector<SkeletonTimeline> timelines;
};

struct SkeletonData {
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    std::vector<SkeletonAttachment> attachments;
    std::vector<SkeletonSkin> skins;
    int32_t defaultSkin = -1;
    std::vector<SkeletonAnimation> animations;
};

// Reads skeleton JSON over an atlas that its region and mesh attachments
// name. False with the reason in `error` (the data is then incomplete).
bool SkeletonData_ReadJson(const char* text, uint64_t length, const SkeletonAtlas* atlas, SkeletonData* out,
                           std::string* error);

int32_t SkeletonData_FindBone(const SkeletonData& data, const std::string& name);
int32_t SkeletonData_FindSlot(const SkeletonData& data, const std::string& name);
int32_t SkeletonData_FindSkin(const SkeletonData& data, const std::string& name);
int32_t SkeletonData_FindAnimation(const SkeletonData& data, const std::string& name);
// The attachment a skin holds for the slot under the name; -1 when none.
int32_t SkeletonSkin_Find(const SkeletonSkin& skin, int32_t slot, const std::string& name);
