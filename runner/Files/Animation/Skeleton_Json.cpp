// Skeleton JSON as skeleton tools export it:
//
//   {"bones": [{"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY"}],
//    "slots": [{"name", "bone", "color": "rrggbbaa", "attachment"}],
//    "skins": {"<skin>": {"<slot>": {"<name>": {"type", "path", ...}}}},
//    "animations": {"<name>": {"bones": {"<bone>": {"rotate", "translate", "scale"}},
//                              "slots": {"<slot>": {"attachment", "color"}}}}}
//
// Attachment types: "region" (the default), "mesh" (weighted when its vertex
// list is longer than its uvs), "skinnedmesh" and "weightedmesh", and
// "boundingbox"; other types are skipped. Skins may also come as a list of
// {"name", "attachments"}. Keys carry "time" and their values, and "curve":
// "linear", "stepped", [cx1, cy1, cx2, cy2], or cx1 with "c2", "c3", "c4".
//
// Everything is checked as it is read: kinds of values, finite numbers,
// names that must exist (parents before their children, so no cycles),
// index lists against their vertex counts, keys in time order.

#include <cmath>
#include <cstring>
#include <json-c/json.h>

#include "Files/Animation/Skeleton_Data.h"

namespace {

// Turns skeleton JSON into a SkeletonData. SkeletonData_ReadJson parses the text, hands the tree
// to a SkeletonJsonReader and frees it again; the reader fills the output section by section,
// resolving names to indices in the lists read before. That is why bones come first, then slots,
// then skins and animations. A method that meets bad input records a message through Fail and
// returns false, which ends the read. The lookup functions at the end serve both the reader and
// CSkeletonInstance, and return -1 when nothing matches.
constexpr int32_t kMaxMeshVertices = 65535;  // triangle indices are 16-bit

// Holds borrowed pointers only: the atlas, the output and the error string must outlive the
// reader, and the attachments it makes keep pointing at the atlas afterwards.
class SkeletonJsonReader {
public:
    SkeletonJsonReader(const SkeletonAtlas* atlas, SkeletonData* data, std::string* error)
        : m_atlas(atlas), m_data(data), m_error(error) {}

    bool Read(json_object* root);

private:
    // Keeps the first message, which needs an empty string at the start. An outer call may add its
    // own Fail after an inner one, and the inner, more exact reason survives. The constant false
    // lets callers return the call itself.
    bool Fail(const std::string& why) {
        if (m_error->empty()) *m_error = why;
        return false;
    }

    // --- values ---
    static json_object* Get(json_object* o, const char* key) {
        // json-c stores a JSON null as a null pointer, so a key set to null looks the same here as
        // a missing one and takes the caller's fallback.
        json_object* v = nullptr;
        return json_object_object_get_ex(o, key, &v) ? v : nullptr;
    }
    // Accepts integers and reals but no numeric strings or booleans. The fallback goes in only for
    // a missing or null key; a value of the wrong kind fails instead of being replaced.
    bool Number(json_object* o, const char* key, float fallback, float* out) {
        json_object* v = Get(o, key);
        if (v == nullptr) {
            *out = fallback;
            return true;
        }
        const json_type t = json_object_get_type(v);
        if (t != json_type_double && t != json_type_int) return Fail(std::string("\"") + key + "\" is not a number");
        const double d = json_object_get_double(v);
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return Fail(std::string("\"") + key + "\" is out of range");
        *out = static_cast<float>(d);
        return true;
    }
    bool Text(json_object* o, const char* key, const std::string& fallback, std::string* out) {
        json_object* v = Get(o, key);
        if (v == nullptr) {
            *out = fallback;
            return true;
        }
        if (!json_object_is_type(v, json_type_string)) return Fail(std::string("\"") + key + "\" is not a string");
        // The length is taken from json-c because a JSON string may hold a zero character, at
        // which a plain C string copy would stop.
        out->assign(json_object_get_string(v), static_cast<size_t>(json_object_get_string_len(v)));
        return true;
    }
    bool Colour(json_object* o, const char* key, SkeletonColour* out);
    bool Numbers(json_object* array, std::vector<float>* out, const char* what);

    // --- parts ---
    bool Bones(json_object* bones);
    bool Slots(json_object* slots);
    bool Skin(const std::string& name, json_object* skin);
    bool Attachment(const std::string& key, json_object* o, int32_t* index);
    bool Mesh(json_object* o, SkeletonAttachment* a, bool weighted);
    bool Region(SkeletonAttachment* a);
    bool Animation(const std::string& name, json_object* o);
    bool Keys(json_object* keys, SkeletonTimelineKind kind, int32_t target, SkeletonAnimation* animation);
    bool Curve(json_object* key, SkeletonCurve* out);

    const SkeletonAtlas* m_atlas;
    SkeletonData* m_data;
    std::string* m_error;
};

// Reads six or eight hex digits in either case as channels from 0 to 1. "ff8000" gives 255, 128
// and 0, so 1, about 0.502 and 0, and alpha keeps its starting 1 because the loop runs only three
// times. A missing key is opaque white.
bool SkeletonJsonReader::Colour(json_object* o, const char* key, SkeletonColour* out) {
    std::string hex;
    if (!Text(o, key, "ffffffff", &hex)) return false;
    if (hex.size() != 8 && hex.size() != 6) return Fail(std::string("\"") + key + "\" is not a colour");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int32_t v = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char ch = hex[i * 2 + j];
            int32_t d = -1;
            if (ch >= '0' && ch <= '9') d = ch - '0';
            if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
            if (d < 0) return Fail(std::string("\"") + key + "\" is not a colour");
            v = v * 16 + d;
        }
        c[i] = static_cast<float>(v) / 255.0f;
    }
    *out = SkeletonColour{c[0], c[1], c[2], c[3]};
    return true;
}

// Replaces out with the list's numbers. A missing list fails, so an optional one has to be tested
// for before the call, as Mesh does for "edges". Index lists pass through here as floats too, and
// Mesh checks that their entries are whole.
bool SkeletonJsonReader::Numbers(json_object* array, std::vector<float>* out, const char* what) {
    if (array == nullptr || !json_object_is_type(array, json_type_array))
        return Fail(std::string("\"") + what + "\" is not a list");
    const size_t n = json_object_array_length(array);
    out->clear();
    out->reserve(n);
    for (size_t i = 0; i < n; ++i) {
        json_object* v = json_object_array_get_idx(array, i);
        const json_type t = json_object_get_type(v);
        if (t != json_type_double && t != json_type_int) return Fail(std::string("\"") + what + "\" holds a non-number");
        const double d = json_object_get_double(v);
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return Fail(std::string("\"") + what + "\" is out of range");
        out->push_back(static_cast<float>(d));
    }
    return true;
}

bool SkeletonJsonReader::Bones(json_object* bones) {
    if (bones == nullptr || !json_object_is_type(bones, json_type_array)) return Fail("\"bones\" is not a list");
    const size_t n = json_object_array_length(bones);
    // CSkeletonInstance takes bones.front() without a test, so an empty list must fail here.
    if (n == 0) return Fail("the skeleton has no bones");
    for (size_t i = 0; i < n; ++i) {
        json_object* b = json_object_array_get_idx(bones, i);
        if (!json_object_is_type(b, json_type_object)) return Fail("a bone is not an object");
        SkeletonBoneData bone;
        std::string parent;
        if (!Text(b, "name", "", &bone.name) || !Text(b, "parent", "", &parent)) return false;
        if (bone.name.empty()) return Fail("a bone has no name");
        // The test is on the key and not on the text: a bone without the key keeps its default
        // parent, while a key with an empty string fails as an unknown name.
        if (Get(b, "parent") != nullptr) {
            // Only a bone read before this one can be its parent: no cycles.
            bone.parent = SkeletonData_FindBone(*m_data, parent);
            if (bone.parent < 0) return Fail("bone " + bone.name + " names an unknown parent " + parent);
        }
        if (!Number(b, "length", 0, &bone.length) || !Number(b, "x", 0, &bone.x) || !Number(b, "y", 0, &bone.y) ||
            !Number(b, "rotation", 0, &bone.rotation) || !Number(b, "scaleX", 1, &bone.scaleX) ||
            !Number(b, "scaleY", 1, &bone.scaleY))
            return false;
        m_data->bones.push_back(bone);
    }
    return true;
}

// Slots are optional. The order of the list becomes the slot index that skin entries and timelines
// store.
bool SkeletonJsonReader::Slots(json_object* slots) {
    if (slots == nullptr) return true;
    if (!json_object_is_type(slots, json_type_array)) return Fail("\"slots\" is not a list");
    const size_t n = json_object_array_length(slots);
    for (size_t i = 0; i < n; ++i) {
        json_object* s = json_object_array_get_idx(slots, i);
        if (!json_object_is_type(s, json_type_object)) return Fail("a slot is not an object");
        SkeletonSlotData slot;
        std::string bone;
        if (!Text(s, "name", "", &slot.name) || !Text(s, "bone", "", &bone) || !Colour(s, "color", &slot.colour))
            return false;
        json_object* attachment = Get(s, "attachment");
        if (attachment != nullptr && !json_object_is_type(attachment, json_type_null) &&
            !Text(s, "attachment", "", &slot.attachmentName))
            return false;
        if (slot.name.empty()) return Fail("a slot has no name");
        slot.bone = SkeletonData_FindBone(*m_data, bone);
        if (slot.bone < 0) return Fail("slot " + slot.name + " names an unknown bone " + bone);
        m_data->slots.push_back(slot);
    }
    return true;
}

bool SkeletonJsonReader::Region(SkeletonAttachment* a) {
    const SkeletonAtlasRegion* region = m_atlas != nullptr ? SkeletonAtlas_FindRegion(*m_atlas, a->path) : nullptr;
    if (region == nullptr) return Fail("region not found in atlas: " + a->path);
    a->atlas = m_atlas;
    // Subtracting the start of the regions turns the found pointer into an index, which needs
    // SkeletonAtlas_FindRegion to return an element of that same list.
    a->region = static_cast<int32_t>(region - m_atlas->regions.data());
    return true;
}

// Reads a plain or weighted mesh and checks its lists against the vertex count, which comes from
// the uvs, two per vertex. weighted forces the weighted layout; without it that layout is still
// used when the vertex list is not exactly two numbers per vertex.
bool SkeletonJsonReader::Mesh(json_object* o, SkeletonAttachment* a, bool weighted) {
    std::vector<float> vertices, triangles, edges;
    if (!Numbers(Get(o, "uvs"), &a->regionUVs, "uvs") || !Numbers(Get(o, "vertices"), &vertices, "vertices") ||
        !Numbers(Get(o, "triangles"), &triangles, "triangles"))
        return false;
    if (a->regionUVs.size() % 2 != 0) return Fail("mesh " + a->name + " has an odd uv count");
    const size_t count = a->regionUVs.size() / 2;
    if (count < 3 || count > kMaxMeshVertices) return Fail("mesh " + a->name + " has a bad vertex count");
    a->vertexCount = static_cast<int32_t>(count);
    // Three vertices have 6 numbers in the plain layout. With one bone each in the weighted layout
    // they have 3 times 1 + 4, so 15.
    if (!weighted && vertices.size() == count * 2) {
        a->kind = SKELETON_ATTACHMENT_MESH;
        a->vertices = vertices;
    } else {
        // Per vertex: a bone count, then (bone, x, y, weight) per bone.
        a->kind = SKELETON_ATTACHMENT_SKINNED_MESH;
        // at walks the flat list. A vertex given as 2, 0, 10, 5, 0.5, 3, 4, 6, 0.5 adds 2, 0, 3 to
        // bones and 10, 5, 0.5, 4, 6, 0.5 to weights: counts and indices in one list, three
        // numbers per bone in the other.
        size_t at = 0;
        const int32_t boneCount = static_cast<int32_t>(m_data->bones.size());
        for (size_t v = 0; v < count; ++v) {
            if (at >= vertices.size()) return Fail("mesh " + a->name + " has too few weights");
            const float n = vertices[at++];
            if (n < 1 || n > static_cast<float>(boneCount) || n != std::floor(n))
                return Fail("mesh " + a->name + " has a bad bone count");
            const auto bones = static_cast<size_t>(n);
            // at is at most the list's size here, so the unsigned subtraction cannot wrap.
            if (vertices.size() - at < bones * 4) return Fail("mesh " + a->name + " has too few weights");
            a->bones.push_back(static_cast<int32_t>(bones));
            for (size_t b = 0; b < bones; ++b) {
                const float bone = vertices[at++];
                if (bone < 0 || bone >= static_cast<float>(boneCount) || bone != std::floor(bone))
                    return Fail("mesh " + a->name + " names an unknown bone");
                a->bones.push_back(static_cast<int32_t>(bone));
                a->weights.push_back(vertices[at++]);
                a->weights.push_back(vertices[at++]);
                a->weights.push_back(vertices[at++]);
            }
        }
        // Numbers left over mean the list does not match the vertex count from the uvs.
        if (at != vertices.size()) return Fail("mesh " + a->name + " has too many weights");
    }
    if (triangles.empty() || triangles.size() % 3 != 0) return Fail("mesh " + a->name + " has a bad triangle list");
    // count is at most 65535, so an accepted index is at most 65534 and fits uint16_t.
    for (float t : triangles) {
        if (t < 0 || t >= static_cast<float>(count) || t != std::floor(t))
            return Fail("mesh " + a->name + " has a triangle outside its vertices");
        a->triangles.push_back(static_cast<uint16_t>(t));
    }
    // Edges are checked and then dropped, as is the hull below. Their entries must stay under
    // twice the vertex count, so with 4 vertices 0 to 7 are accepted.
    if (Get(o, "edges") != nullptr) {
        if (!Numbers(Get(o, "edges"), &edges, "edges")) return false;
        if (edges.size() % 2 != 0) return Fail("mesh " + a->name + " has an odd edge list");
        for (float e : edges)
            if (e < 0 || e >= static_cast<float>(count * 2) || e != std::floor(e))
                return Fail("mesh " + a->name + " has an edge outside its vertices");
    }
    float hull = 0;
    if (!Number(o, "hull", 0, &hull)) return false;
    if (hull < 0 || hull > static_cast<float>(count)) return Fail("mesh " + a->name + " has a bad hull");
    if (!Number(o, "width", 0, &a->width) || !Number(o, "height", 0, &a->height)) return false;
    return Region(a);
}

// Reads one attachment and appends it to the data. A skipped type returns true with the index
// still -1, so callers must test the index as well as the result.
bool SkeletonJsonReader::Attachment(const std::string& key, json_object* o, int32_t* index) {
    *index = -1;
    if (!json_object_is_type(o, json_type_object)) return Fail("attachment " + key + " is not an object");
    SkeletonAttachment a;
    std::string type;
    // The fallbacks chain: the path defaults to the name and the name to the key. For key "arm"
    // with neither given, "arm" is also the region looked up in the atlas.
    if (!Text(o, "name", key, &a.name) || !Text(o, "path", a.name, &a.path) || !Text(o, "type", "region", &type) ||
        !Colour(o, "color", &a.colour))
        return false;
    if (type == "region") {
        a.kind = SKELETON_ATTACHMENT_REGION;
        if (!Number(o, "x", 0, &a.x) || !Number(o, "y", 0, &a.y) || !Number(o, "rotation", 0, &a.rotation) ||
            !Number(o, "scaleX", 1, &a.scaleX) || !Number(o, "scaleY", 1, &a.scaleY) ||
            !Number(o, "width", 32, &a.width) || !Number(o, "height", 32, &a.height) || !Region(&a))
            return false;
        SkeletonAttachment_UpdateOffset(&a);
    } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        if (!Mesh(o, &a, type != "mesh")) return false;
    } else if (type == "boundingbox") {
        a.kind = SKELETON_ATTACHMENT_BOUNDING_BOX;
        if (!Numbers(Get(o, "vertices"), &a.vertices, "vertices")) return false;
        if (a.vertices.empty() || a.vertices.size() % 2 != 0)
            return Fail("bounding box " + a.name + " has a bad vertex list");
        a.vertexCount = static_cast<int32_t>(a.vertices.size() / 2);
    } else {
        return true;  // a kind this runtime does not draw or test
    }
    // Comes after Region has set the atlas and region of the drawn kinds, since their UVs depend
    // on them.
    SkeletonAttachment_UpdateUVs(&a);
    *index = static_cast<int32_t>(m_data->attachments.size());
    m_data->attachments.push_back(std::move(a));
    return true;
}

// Reads one skin as slot names, each with its attachments by key. The skin joins the data only
// when complete, though attachments read before a failure are already in the data's list.
bool SkeletonJsonReader::Skin(const std::string& name, json_object* skin) {
    if (!json_object_is_type(skin, json_type_object)) return Fail("skin " + name + " is not an object");
    SkeletonSkin out;
    out.name = name;
    json_object_object_foreach(skin, slotName, attachments) {
        const int32_t slot = SkeletonData_FindSlot(*m_data, slotName);
        if (slot < 0) return Fail(std::string("skin ") + name + " names an unknown slot " + slotName);
        if (!json_object_is_type(attachments, json_type_object)) return Fail("skin " + name + " has a bad slot entry");
        json_object_object_foreach(attachments, key, value) {
            int32_t index = -1;
            if (!Attachment(key, value, &index)) return false;
            // The entry keeps the key and not the attachment's own name, and SkeletonSkin_Find
            // compares against it. Skipped types add no entry.
            if (index >= 0) out.entries.push_back(SkeletonSkinEntry{slot, key, index});
        }
    }
    // Taken before the push, when the size is the index this skin is about to get. SetSkin uses it
    // for a null name.
    if (name == "default") m_data->defaultSkin = static_cast<int32_t>(m_data->skins.size());
    m_data->skins.push_back(std::move(out));
    return true;
}

// Reads how a key's values run on towards the next key. A missing curve and "linear" both leave
// the default-constructed value.
bool SkeletonJsonReader::Curve(json_object* key, SkeletonCurve* out) {
    json_object* c = Get(key, "curve");
    *out = SkeletonCurve{};
    if (c == nullptr) return true;
    float v[4] = {0, 0, 1, 1};
    if (json_object_is_type(c, json_type_string)) {
        const char* s = json_object_get_string(c);
        if (std::strcmp(s, "stepped") == 0) out->kind = SKELETON_CURVE_STEPPED;
        else if (std::strcmp(s, "linear") != 0) return Fail("unknown curve " + std::string(s));
        return true;
    }
    if (json_object_is_type(c, json_type_array)) {
        std::vector<float> n;
        if (!Numbers(c, &n, "curve")) return false;
        if (n.size() != 4) return Fail("a curve needs four numbers");
        for (int i = 0; i < 4; ++i) v[i] = n[static_cast<size_t>(i)];
    } else {
        // In the split form "curve" is the first number and the others have fallbacks: a curve of
        // 0.25 with c3 0.75 gives 0.25, 0, 0.75, 1. The y values are not held to [0, 1], so a
        // curve can overshoot.
        if (!Number(key, "curve", 0, &v[0]) || !Number(key, "c2", 0, &v[1]) || !Number(key, "c3", 1, &v[2]) ||
            !Number(key, "c4", 1, &v[3]))
            return false;
    }
    // The curve must stay a function of time: its control points within [0, 1] in x.
    if (v[0] < 0 || v[0] > 1 || v[2] < 0 || v[2] > 1) return Fail("a curve's control point lies outside its keys");
    *out = SkeletonCurve{SKELETON_CURVE_BEZIER, v[0], v[1], v[2], v[3]};
    return true;
}

// Builds one timeline for the bone or slot index in target. Keys must be in order from time 0 on;
// equal times are accepted, a step back fails.
bool SkeletonJsonReader::Keys(json_object* keys, SkeletonTimelineKind kind, int32_t target,
                              SkeletonAnimation* animation) {
    if (!json_object_is_type(keys, json_type_array)) return Fail("a timeline is not a list");
    SkeletonTimeline timeline;
    timeline.kind = kind;
    timeline.target = target;
    const size_t n = json_object_array_length(keys);
    for (size_t i = 0; i < n; ++i) {
        json_object* k = json_object_array_get_idx(keys, i);
        if (!json_object_is_type(k, json_type_object)) return Fail("a key is not an object");
        SkeletonKey key;
        if (!Number(k, "time", 0, &key.time)) return false;
        if (key.time < 0 || (!timeline.keys.empty() && key.time < timeline.keys.back().time))
            return Fail("keys of animation " + animation->name + " are out of time order");
        bool ok = true;
        // A missing scale factor is 1 and a missing angle or offset 0, so a key that gives only x
        // leaves y neutral.
        switch (kind) {
            case SKELETON_TIMELINE_ROTATE: ok = Number(k, "angle", 0, &key.values[0]); break;
            case SKELETON_TIMELINE_TRANSLATE:
                ok = Number(k, "x", 0, &key.values[0]) && Number(k, "y", 0, &key.values[1]);
                break;
            case SKELETON_TIMELINE_SCALE:
                ok = Number(k, "x", 1, &key.values[0]) && Number(k, "y", 1, &key.values[1]);
                break;
            case SKELETON_TIMELINE_COLOUR: {
                SkeletonColour c;
                ok = Colour(k, "color", &c);
                key.values[0] = c.r, key.values[1] = c.g, key.values[2] = c.b, key.values[3] = c.a;
                break;
            }
            case SKELETON_TIMELINE_ATTACHMENT: {
                json_object* name = Get(k, "name");
                ok = name == nullptr || json_object_is_type(name, json_type_null) || Text(k, "name", "", &key.name);
                break;
            }
        }
        // Attachment keys carry no curve: a name switches and cannot be blended.
        if (!ok || (kind != SKELETON_TIMELINE_ATTACHMENT && !Curve(k, &key.curve))) return false;
        // The duration becomes the latest key time over the animation's timelines: one that ends
        // at 0.8 and one at 1.2 give 1.2. Skeleton_FramesPerLoop later turns it into frames.
        if (key.time > animation->duration) animation->duration = key.time;
        timeline.keys.push_back(std::move(key));
    }
    // Empty timelines are dropped, so a stored one has at least one key.
    if (!timeline.keys.empty()) animation->timelines.push_back(std::move(timeline));
    return true;
}

// Reads bone and slot timelines into a local animation and adds it only when complete. List order
// matters, because a new CSkeletonInstance starts with the animation at index 0.
bool SkeletonJsonReader::Animation(const std::string& name, json_object* o) {
    if (!json_object_is_type(o, json_type_object)) return Fail("animation " + name + " is not an object");
    SkeletonAnimation animation;
    animation.name = name;
    if (json_object* bones = Get(o, "bones")) {
        if (!json_object_is_type(bones, json_type_object)) return Fail("animation " + name + " has bad bones");
        json_object_object_foreach(bones, boneName, timelines) {
            const int32_t bone = SkeletonData_FindBone(*m_data, boneName);
            if (bone < 0) return Fail("animation " + name + " names an unknown bone " + boneName);
            if (!json_object_is_type(timelines, json_type_object)) return Fail("animation " + name + " has bad bones");
            json_object_object_foreach(timelines, kindName, keys) {
                // A kind with another name matches none of these tests and is ignored, unlike an
                // unknown bone, which fails.
                const std::string k = kindName;
                if (k == "rotate" && !Keys(keys, SKELETON_TIMELINE_ROTATE, bone, &animation)) return false;
                if (k == "translate" && !Keys(keys, SKELETON_TIMELINE_TRANSLATE, bone, &animation)) return false;
                if (k == "scale" && !Keys(keys, SKELETON_TIMELINE_SCALE, bone, &animation)) return false;
            }
        }
    }
    if (json_object* slots = Get(o, "slots")) {
        if (!json_object_is_type(slots, json_type_object)) return Fail("animation " + name + " has bad slots");
        json_object_object_foreach(slots, slotName, timelines) {
            const int32_t slot = SkeletonData_FindSlot(*m_data, slotName);
            if (slot < 0) return Fail("animation " + name + " names an unknown slot " + slotName);
            if (!json_object_is_type(timelines, json_type_object)) return Fail("animation " + name + " has bad slots");
            json_object_object_foreach(timelines, kindName, keys) {
                const std::string k = kindName;
                if (k == "attachment" && !Keys(keys, SKELETON_TIMELINE_ATTACHMENT, slot, &animation)) return false;
                if (k == "color" && !Keys(keys, SKELETON_TIMELINE_COLOUR, slot, &animation)) return false;
            }
        }
    }
    m_data->animations.push_back(std::move(animation));
    return true;
}

// Only the bones are required; the other sections may be absent or null.
bool SkeletonJsonReader::Read(json_object* root) {
    if (!json_object_is_type(root, json_type_object)) return Fail("the skeleton is not a JSON object");
    if (!Bones(Get(root, "bones")) || !Slots(Get(root, "slots"))) return false;
    if (json_object* skins = Get(root, "skins")) {
        if (json_object_is_type(skins, json_type_object)) {
            json_object_object_foreach(skins, name, skin) if (!Skin(name, skin)) return false;
        } else if (json_object_is_type(skins, json_type_array)) {
            const size_t n = json_object_array_length(skins);
            for (size_t i = 0; i < n; ++i) {
                json_object* s = json_object_array_get_idx(skins, i);
                std::string name;
                if (!json_object_is_type(s, json_type_object) || !Text(s, "name", "", &name))
                    return Fail("a skin is not an object");
                // A skin without attachments is still a skin.
                json_object* attachments = Get(s, "attachments");
                json_object* empty = nullptr;
                // attachments is borrowed from the tree except for this substitute, which empty
                // owns. Only empty is released below, and json_object_put ignores null.
                if (attachments == nullptr) attachments = empty = json_object_new_object();
                const bool ok = attachments != nullptr && Skin(name, attachments);
                json_object_put(empty);
                if (!ok) return Fail("skin " + name + " cannot be read");
            }
        } else {
            return Fail("\"skins\" is neither an object nor a list");
        }
    }
    if (json_object* animations = Get(root, "animations")) {
        if (!json_object_is_type(animations, json_type_object)) return Fail("\"animations\" is not an object");
        json_object_object_foreach(animations, name, animation) if (!Animation(name, animation)) return false;
    }
    return true;
}

}  // namespace

// out is reset first and filled in place, so after a false return it may hold an incomplete
// skeleton and must not be used. Attachments in it point at atlas, which has to outlive it.
bool SkeletonData_ReadJson(const char* text, uint64_t length, const SkeletonAtlas* atlas, SkeletonData* out,
                           std::string* error) {
    *out = SkeletonData{};
    error->clear();
    // The parser takes the length as an int, so a larger one would not survive the cast.
    if (length > 0x7FFFFFFF) {
        *error = "the skeleton JSON is too large";
        return false;
    }
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        *error = "no memory for the JSON reader";
        return false;
    }
    json_object* root = json_tokener_parse_ex(tokener, text, static_cast<int>(length));
    // The error has to be read before the tokener is freed; root is a separate object and stays
    // valid.
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    // Text that breaks off inside an object ends in json_tokener_continue, which is not success,
    // so it is refused.
    if (root == nullptr || parseError != json_tokener_success) {
        json_object_put(root);
        *error = std::string("bad JSON: ") + json_tokener_error_desc(parseError);
        return false;
    }
    SkeletonJsonReader reader(atlas, out, error);
    const bool ok = reader.Read(root);
    // Names were copied into strings, so nothing in out refers to the tree.
    json_object_put(root);
    return ok;
}

namespace {

// A linear search with an exact, case-sensitive comparison. With duplicate names the first wins,
// so a later one is reachable only by index.
template <typename T>
int32_t FindByName(const std::vector<T>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t SkeletonData_FindBone(const SkeletonData& data, const std::string& name) {
    return FindByName(data.bones, name);
}
int32_t SkeletonData_FindSlot(const SkeletonData& data, const std::string& name) {
    return FindByName(data.slots, name);
}
int32_t SkeletonData_FindSkin(const SkeletonData& data, const std::string& name) {
    return FindByName(data.skins, name);
}
int32_t SkeletonData_FindAnimation(const SkeletonData& data, const std::string& name) {
    return FindByName(data.animations, name);
}

// Slot and name must both match, since the same name may appear under several slots. The result is
// an index into the data's attachments, or -1.
int32_t SkeletonSkin_Find(const SkeletonSkin& skin, int32_t slot, const std::string& name) {
    for (const SkeletonSkinEntry& e : skin.entries)
        if (e.slot == slot && e.name == name) return e.attachment;
    return -1;
}
