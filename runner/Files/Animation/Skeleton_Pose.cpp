// A posed skeleton: setup pose, skins, world transform, attachment geometry
// and the bounds made of bounding-box polygons.

#include <algorithm>
#include <cmath>

#include "Files/Animation/Skeleton_Runtime.h"

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Applies the bone's world matrix, then its world position, so the result is in room pixels only
// after Skeleton_UpdateWorldTransform has run for the current pose.
void Transform(const SkeletonBone& bone, float lx, float ly, float* wx, float* wy) {
    *wx = bone.a * lx + bone.b * ly + bone.worldX;
    *wy = bone.c * lx + bone.d * ly + bone.worldY;
}

}  // namespace

// --- attachments ---

void SkeletonAttachment_UpdateOffset(SkeletonAttachment* a) {
    // Without a usable atlas region the quad is the attachment's full width by height, centred on
    // its origin.
    float regionScaleX = a->scaleX, regionScaleY = a->scaleY;
    float offsetX = 0, offsetY = 0, regionWidth = a->width, regionHeight = a->height;
    if (a->atlas != nullptr && a->region >= 0) {
        const SkeletonAtlasRegion& r = a->atlas->regions[static_cast<size_t>(a->region)];
        // Zero original sizes would divide by zero below. The scales map region pixels to
        // attachment units: width 100 over originalWidth 50 gives 2, so a 40 wide region with
        // offsetX 5 spans -50 + 10 = -40 to -40 + 80 = 40.
        if (r.originalWidth > 0 && r.originalHeight > 0) {
            regionScaleX = a->width / static_cast<float>(r.originalWidth) * a->scaleX;
            regionScaleY = a->height / static_cast<float>(r.originalHeight) * a->scaleY;
            offsetX = static_cast<float>(r.offsetX);
            offsetY = static_cast<float>(r.offsetY);
            regionWidth = static_cast<float>(r.width);
            regionHeight = static_cast<float>(r.height);
        }
    }
    const float localX = -a->width / 2 * a->scaleX + offsetX * regionScaleX;
    const float localY = -a->height / 2 * a->scaleY + offsetY * regionScaleY;
    const float localX2 = localX + regionWidth * regionScaleX;
    const float localY2 = localY + regionHeight * regionScaleY;
    const float cosine = std::cos(a->rotation * kDegToRad), sine = std::sin(a->rotation * kDegToRad);
    // The translation goes into the cosine terms alone, so each corner sum below picks up a->x or
    // a->y exactly once.
    const float xc = localX * cosine + a->x, xs = localX * sine;
    const float yc = localY * cosine + a->y, ys = localY * sine;
    const float x2c = localX2 * cosine + a->x, x2s = localX2 * sine;
    const float y2c = localY2 * cosine + a->y, y2s = localY2 * sine;
    // Corner order is bottom left, top left, top right, bottom right, and must match the uv order
    // in SkeletonAttachment_UpdateUVs.
    const float corners[8] = {xc - ys, yc + xs, xc - y2s, y2c + xs, x2c - y2s, y2c + x2s, x2c - ys, yc + x2s};
    std::copy(corners, corners + 8, a->offset);
}

void SkeletonAttachment_UpdateUVs(SkeletonAttachment* a) {
    if (a->atlas == nullptr || a->region < 0) return;
    const SkeletonAtlasRegion& r = a->atlas->regions[static_cast<size_t>(a->region)];
    if (a->kind == SKELETON_ATTACHMENT_REGION) {
        // Corners bottom left, top left, top right, bottom right; a region
        // stored turned on its page turns its uvs with it.
        const float plain[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
        const float turned[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
        std::copy(r.rotate ? turned : plain, (r.rotate ? turned : plain) + 8, a->uvs);
        return;
    }
    // Other kinds carry uvs relative to the region, which are stretched here over its rectangle on
    // the page.
    const float w = r.u2 - r.u, h = r.v2 - r.v;
    a->meshUVs.resize(a->regionUVs.size());
    for (size_t i = 0; i + 1 < a->regionUVs.size(); i += 2) {
        if (r.rotate) {
            // On a turned region the mesh's v runs along the page's u, and its u runs backwards
            // along the page's v. So (0, 0) lands on (r.u, r.v2), the same page corner the turned
            // region table gives its top left.
            a->meshUVs[i] = r.u + a->regionUVs[i + 1] * w;
            a->meshUVs[i + 1] = r.v + h - a->regionUVs[i] * h;
        } else {
            a->meshUVs[i] = r.u + a->regionUVs[i] * w;
            a->meshUVs[i + 1] = r.v + a->regionUVs[i + 1] * h;
        }
    }
}

// --- skeleton ---

void Skeleton_Init(Skeleton* skeleton, const SkeletonData* data) {
    *skeleton = Skeleton{};
    // Only the pointer is kept, and slots later point at attachments inside the data, so the data
    // must outlive the skeleton and its attachments must not move.
    skeleton->data = data;
    skeleton->bones.resize(data->bones.size());
    skeleton->slots.resize(data->slots.size());
    // The skin is set before the slots are posed because their attachments are looked up through
    // it.
    skeleton->skin = data->defaultSkin;
    Skeleton_SetBonesToSetupPose(skeleton);
    Skeleton_SetSlotsToSetupPose(skeleton);
}

void Skeleton_SetBonesToSetupPose(Skeleton* skeleton) {
    for (size_t i = 0; i < skeleton->bones.size(); ++i) {
        const SkeletonBoneData& d = skeleton->data->bones[i];
        SkeletonBone& b = skeleton->bones[i];
        // Only local values are reset; the world matrices stay as they were until
        // Skeleton_UpdateWorldTransform runs.
        b.x = d.x, b.y = d.y, b.rotation = d.rotation, b.scaleX = d.scaleX, b.scaleY = d.scaleY;
    }
}

void Skeleton_SetSlotsToSetupPose(Skeleton* skeleton) {
    for (size_t i = 0; i < skeleton->slots.size(); ++i) {
        const SkeletonSlotData& d = skeleton->data->slots[i];
        SkeletonSlot& s = skeleton->slots[i];
        s.colour = d.colour;
        // The slot ends up with no attachment either when the setup pose names none or when
        // neither skin holds the name.
        s.attachment = d.attachmentName.empty()
                           ? nullptr
                           : Skeleton_GetAttachment(*skeleton, static_cast<int32_t>(i), d.attachmentName);
    }
}

const SkeletonAttachment* Skeleton_GetAttachment(const Skeleton& skeleton, int32_t slot, const std::string& name) {
    const SkeletonData& data = *skeleton.data;
    // The current skin comes first, so it overrides the default one name by name; a negative index
    // means no skin and is skipped.
    for (int32_t skin : {skeleton.skin, data.defaultSkin}) {
        if (skin < 0) continue;
        const int32_t found = SkeletonSkin_Find(data.skins[static_cast<size_t>(skin)], slot, name);
        if (found >= 0) return &data.attachments[static_cast<size_t>(found)];
    }
    return nullptr;
}

void Skeleton_UpdateWorldTransform(Skeleton* skeleton) {
    // A single forward pass works only if each parent has a lower index than its children;
    // otherwise a child would combine with its parent's matrix from the previous update.
    for (size_t i = 0; i < skeleton->bones.size(); ++i) {
        SkeletonBone& bone = skeleton->bones[i];
        const float r = bone.rotation * kDegToRad;
        // Local matrix, rotation after scale: 90 degrees with scaleX 2 and scaleY 1 gives la 0, lb
        // -1, lc 2, ld 0.
        const float la = std::cos(r) * bone.scaleX, lb = -std::sin(r) * bone.scaleY;
        const float lc = std::sin(r) * bone.scaleX, ld = std::cos(r) * bone.scaleY;
        const int32_t parent = skeleton->data->bones[i].parent;
        if (parent < 0) {
            // Flips and the downward y axis turn the root; children inherit through its matrix.
            const float sx = skeleton->flipX ? -1.0f : 1.0f;
            const float sy = skeleton->flipY ? 1.0f : -1.0f;
            // sx scales the x row and sy the y row. With no flip or rotation and unit scale, d is
            // -1, so a local point 10 up lands at worldY - 10, higher on screen.
            bone.a = la * sx, bone.b = lb * sx, bone.c = lc * sy, bone.d = ld * sy;
            bone.worldX = bone.x * sx + skeleton->x;
            bone.worldY = bone.y * sy + skeleton->y;
            continue;
        }
        const SkeletonBone& p = skeleton->bones[static_cast<size_t>(parent)];
        Transform(p, bone.x, bone.y, &bone.worldX, &bone.worldY);
        // Parent matrix times local matrix, so rotation, scale and flips accumulate down the
        // chain.
        bone.a = p.a * la + p.b * lc, bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc, bone.d = p.c * lb + p.d * ld;
    }
}

void Skeleton_AttachmentWorldVertices(const Skeleton& skeleton, int32_t slot, const SkeletonAttachment& a,
                                      std::vector<float>* out) {
    // The slot's bone places regions, plain meshes and bounding boxes; skinned meshes name their
    // own bones instead.
    const SkeletonBone& bone = skeleton.bones[static_cast<size_t>(skeleton.data->slots[static_cast<size_t>(slot)].bone)];
    switch (a.kind) {
        case SKELETON_ATTACHMENT_REGION:
            out->resize(8);
            for (size_t i = 0; i < 8; i += 2) Transform(bone, a.offset[i], a.offset[i + 1], &(*out)[i], &(*out)[i + 1]);
            return;
        case SKELETON_ATTACHMENT_MESH:
        case SKELETON_ATTACHMENT_BOUNDING_BOX:
            out->resize(a.vertices.size());
            for (size_t i = 0; i + 1 < a.vertices.size(); i += 2)
                Transform(bone, a.vertices[i], a.vertices[i + 1], &(*out)[i], &(*out)[i + 1]);
            return;
        case SKELETON_ATTACHMENT_SKINNED_MESH: {
            out->assign(static_cast<size_t>(a.vertexCount) * 2, 0.0f);
            // b walks a list of runs, a bone count followed by that many bone indices, while w
            // walks x, y, weight triples. Bones {2, 0, 3, 1, 3} describe one vertex on bones 0 and
            // 3 and a second on bone 3, using nine weights.
            size_t b = 0, w = 0;
            for (size_t v = 0; v < static_cast<size_t>(a.vertexCount); ++v) {
                const auto count = static_cast<size_t>(a.bones[b++]);
                float x = 0, y = 0;
                for (size_t k = 0; k < count; ++k, ++b, w += 3) {
                    float wx = 0, wy = 0;
                    Transform(skeleton.bones[static_cast<size_t>(a.bones[b])], a.weights[w], a.weights[w + 1], &wx, &wy);
                    // Each position is given in its own bone's space, and the world results are
                    // blended by weight. The weights are not normalised here, so they have to sum
                    // to 1 in the data.
                    x += wx * a.weights[w + 2];
                    y += wy * a.weights[w + 2];
                }
                (*out)[v * 2] = x;
                (*out)[v * 2 + 1] = y;
            }
            return;
        }
    }
}

// --- bounds ---

void SkeletonBounds_Update(SkeletonBounds* bounds, const Skeleton& skeleton) {
    size_t used = 0;
    bounds->minX = bounds->minY = bounds->maxX = bounds->maxY = 0;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const SkeletonAttachment* a = skeleton.slots[i].attachment;
        if (a == nullptr || a->kind != SKELETON_ATTACHMENT_BOUNDING_BOX) continue;
        // Polygon vectors left from the last update are refilled, which reuses their storage; the
        // resize at the end drops the surplus.
        if (bounds->polygons.size() <= used) bounds->polygons.emplace_back();
        std::vector<float>& polygon = bounds->polygons[used];
        Skeleton_AttachmentWorldVertices(skeleton, static_cast<int32_t>(i), *a, &polygon);
        for (size_t k = 0; k + 1 < polygon.size(); k += 2) {
            // The very first vertex replaces the zeros set above; otherwise a polygon spanning x
            // 300 to 400 would report minX 0.
            const bool first = used == 0 && k == 0;
            bounds->minX = first ? polygon[k] : std::min(bounds->minX, polygon[k]);
            bounds->maxX = first ? polygon[k] : std::max(bounds->maxX, polygon[k]);
            bounds->minY = first ? polygon[k + 1] : std::min(bounds->minY, polygon[k + 1]);
            bounds->maxY = first ? polygon[k + 1] : std::max(bounds->maxY, polygon[k + 1]);
        }
        ++used;
    }
    bounds->polygons.resize(used);
}

bool SkeletonPolygon_ContainsPoint(const std::vector<float>& p, float x, float y) {
    const size_t n = p.size() / 2;
    if (n < 3) return false;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
        // One end must be strictly below y and the other at or above it. A vertex shared by two
        // edges is then not counted twice on a pass through, and horizontal edges drop out, so yj
        // - yi is never zero below.
        if ((yi < y && yj >= y) || (yj < y && yi >= y)) {
            // Counts crossings left of the point: the edge (0, 0) to (10, 10) at y 4 crosses at x
            // 4, so a point at x 6 flips the state.
            if (xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
        }
    }
    return inside;
}

bool SkeletonPolygon_IntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2, float y2) {
    const size_t n = p.size() / 2;
    if (n < 2) return false;
    // Line intersection by determinants. Segment (0, 0) to (10, 10) against edge (0, 10) to (10,
    // 0) gives det3 -200 and meets at (5, 5).
    const float w12 = x1 - x2, h12 = y1 - y2, det1 = x1 * y2 - y1 * x2;
    float x3 = p[(n - 1) * 2], y3 = p[(n - 1) * 2 + 1];
    for (size_t i = 0; i < n; ++i) {
        const float x4 = p[i * 2], y4 = p[i * 2 + 1];
        const float det2 = x3 * y4 - y3 * x4, w34 = x3 - x4, h34 = y3 - y4;
        const float det3 = w12 * h34 - h12 * w34;
        // Zero means parallel lines, so an edge lying along the segment counts for nothing itself.
        if (det3 != 0) {
            const float x = (det1 * w34 - w12 * det2) / det3;
            const float y = (det1 * h34 - h12 * det2) / det3;
            auto within = [](float v, float a, float b) { return (v >= a && v <= b) || (v >= b && v <= a); };
            // The point lies on both infinite lines, so it must also fall within both stretches,
            // ends included. A segment wholly inside the polygon touches no edge and gives false.
            if (within(x, x3, x4) && within(x, x1, x2) && within(y, y3, y4) && within(y, y1, y2)) return true;
        }
        x3 = x4;
        y3 = y4;
    }
    return false;
}

// Tests the polygons as the last SkeletonBounds_Update left them, so it must follow that call
// whenever the pose changes.
bool SkeletonBounds_ContainsPoint(const SkeletonBounds& bounds, float x, float y) {
    for (const std::vector<float>& p : bounds.polygons)
        if (SkeletonPolygon_ContainsPoint(p, x, y)) return true;
    return false;
}

bool SkeletonBounds_IntersectsSegment(const SkeletonBounds& bounds, float x1, float y1, float x2, float y2) {
    for (const std::vector<float>& p : bounds.polygons)
        if (SkeletonPolygon_IntersectsSegment(p, x1, y1, x2, y2)) return true;
    return false;
}
