// Drawing skeletons: the posed attachments as textured triangles through the
// primitive batcher, the bounds as lines, and the sprite-level draws that
// pose an instance's own skeleton or a one-off one.

#include <algorithm>
#include <cmath>

#include "Files/Animation/Skeleton_Sprite.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Instance/Instance_Class.h"

namespace {

// Batch requests of a mesh are split into whole triangles.
constexpr uint32_t kTrianglesPerRequest = 21845;

// Clamping before the cast keeps the result within one byte, so it can't spill into its neighbour
// when packed. The fraction is dropped: 0.5 gives 127.
uint32_t Channel(float a, float b, float c) {
    const float v = std::clamp(a * b * c, 0.0f, 1.0f) * 255.0f;
    return static_cast<uint32_t>(v);
}

// 0xAARRGGBB from the slot's and skeleton's colours, a script colour (0x00BBGGRR) and alpha.
uint32_t VertexColour(const SkeletonColour& slot, const SkeletonColour& skeleton, uint32_t colour, float alpha) {
    // Red sits in the low byte of the script colour and ends up in bits 16 to 23. With everything
    // else at 1, 0x000000FF becomes 0xFFFF0000. The script colour's top byte is ignored; opacity
    // comes from alpha.
    const float r = static_cast<float>(colour & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    return Channel(slot.a, skeleton.a, alpha) << 24 | Channel(slot.r, skeleton.r, r) << 16 |
           Channel(slot.g, skeleton.g, g) << 8 | Channel(slot.b, skeleton.b, b);
}

// The texture an attachment draws from, and the scale from its uvs to the
// texture's own (a page picture may be smaller than its texture).
struct PageTexture {
    GRTexture* texture;
    float uScale, vScale;
};

// A null texture tells the caller to skip the attachment. The slot is looked up on every draw, so
// nothing here holds on to a texture between draws.
PageTexture TextureOf(const SkeletonAttachment& a) {
    if (a.atlas == nullptr || a.region < 0) return PageTexture{nullptr, 1, 1};
    const SkeletonAtlasPage& page = a.atlas->pages[static_cast<size_t>(a.atlas->regions[static_cast<size_t>(a.region)].page)];
    const TextureSlot* slot = GR_Texture_GetSlot(page.textureSlot);
    if (slot == nullptr || slot->texture == nullptr) return PageTexture{nullptr, 1, 1};
    // These uvs already cover the texture itself, so scaling them again would shrink the picture.
    if (page.textureSpace) return PageTexture{slot->texture, 1, 1};
    // For a picture 100 wide with a texelWidth of 1/128 the scale is 0.78125, so a uv of 1 lands
    // on the picture's edge instead of the texture's.
    return PageTexture{slot->texture, static_cast<float>(slot->width) * slot->texelWidth,
                       static_cast<float>(slot->height) * slot->texelHeight};
}

void DrawRegion(const Skeleton& skeleton, int32_t slot, const SkeletonAttachment& a, uint32_t colour,
                std::vector<float>* world) {
    const PageTexture t = TextureOf(a);
    if (t.texture == nullptr) return;
    // Fills world with x, y for the four corners in the same order as a.uvs, which is why one
    // index c serves both below.
    Skeleton_AttachmentWorldVertices(skeleton, slot, a, world);
    auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, t.texture, kBatchKindTextured, 6));
    if (v == nullptr) return;
    // Corners 2, 3, 4 and 4, 1, 2 (top left, top right, bottom right; bottom right, bottom left, top left).
    static constexpr int32_t kOrder[6] = {1, 2, 3, 3, 0, 1};
    const float z = g_GRTransform.drawDepth;
    for (int32_t i = 0; i < 6; ++i) {
        const auto c = static_cast<size_t>(kOrder[i]) * 2;
        v[i] = BatchVertex24{(*world)[c], (*world)[c + 1], z, colour, a.uvs[c] * t.uScale, a.uvs[c + 1] * t.vScale};
    }
}

// Writes out a full vertex for each triangle index, so corners shared by triangles are repeated.
// It has no branch for the mesh kind: Skeleton_AttachmentWorldVertices yields x, y per vertex for
// both.
void DrawMesh(const Skeleton& skeleton, int32_t slot, const SkeletonAttachment& a, uint32_t colour,
              std::vector<float>* world) {
    const PageTexture t = TextureOf(a);
    if (t.texture == nullptr) return;
    Skeleton_AttachmentWorldVertices(skeleton, slot, a, world);
    const float z = g_GRTransform.drawDepth;
    const size_t count = a.triangles.size();
    // Steps by 65535 indices, a multiple of three, so no triangle is split between requests. A
    // mesh of 30000 triangles has 90000 indices and goes out as 65535 and then 24465.
    for (size_t start = 0; start < count; start += kTrianglesPerRequest * 3) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(count - start, kTrianglesPerRequest * 3));
        auto* v = static_cast<BatchVertex24*>(GR_Batch_Alloc(GRPT_TRIANGLELIST, t.texture, kBatchKindTextured, n));
        // Gives up on the rest of the mesh; pieces already written to the batch stay there.
        if (v == nullptr) return;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(a.triangles[start + i]) * 2;
            v[i] = BatchVertex24{(*world)[k], (*world)[k + 1], z, colour, a.meshUVs[k] * t.uScale,
                                 a.meshUVs[k + 1] * t.vScale};
        }
    }
}

// The same pose and frame as a new state of its own, freed after one draw.
std::unique_ptr<CSkeletonInstance> Temporary(const CSkeletonSprite& sprite) {
    // The caller's unique_ptr may free this right after drawing, because the draw functions copy
    // positions, uvs and colours into the batch.
    return std::make_unique<CSkeletonInstance>(&sprite);
}

// Folds the empty name into null, so callers have one case to test for no name.
const char* NameOrNone(const char* name) { return name != nullptr && name[0] != '\0' ? name : nullptr; }

}  // namespace

// Draws the pose as it stands, so SetPose must have run first. Slots go in array order, which is
// the drawing order.
void Skeleton_Draw(const Skeleton& skeleton, uint32_t colour, float alpha) {
    // One scratch buffer is passed to every slot, so its storage can be reused.
    std::vector<float> world;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const SkeletonSlot& slot = skeleton.slots[i];
        if (slot.attachment == nullptr) continue;
        const uint32_t c = VertexColour(slot.colour, skeleton.colour, colour, alpha);
        switch (slot.attachment->kind) {
            case SKELETON_ATTACHMENT_REGION: DrawRegion(skeleton, static_cast<int32_t>(i), *slot.attachment, c, &world); break;
            case SKELETON_ATTACHMENT_MESH:
            case SKELETON_ATTACHMENT_SKINNED_MESH:
                DrawMesh(skeleton, static_cast<int32_t>(i), *slot.attachment, c, &world);
                break;
            case SKELETON_ATTACHMENT_BOUNDING_BOX: break;
        }
    }
}

// The enclosing box comes first and is drawn even when there are no polygons; then each polygon is
// drawn, closed by joining its last point to its first.
void Skeleton_DrawBounds(const SkeletonBounds& b) {
    Draw_Line(b.minX, b.minY, b.minX, b.maxY);
    Draw_Line(b.minX, b.maxY, b.maxX, b.maxY);
    Draw_Line(b.maxX, b.maxY, b.maxX, b.minY);
    Draw_Line(b.maxX, b.minY, b.minX, b.minY);
    for (const std::vector<float>& p : b.polygons) {
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            Draw_Line(p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1]);
        }
    }
}

// The instance's own skeleton is used only when it shares this sprite's data. Otherwise a null
// instance is passed on, which makes DrawInstance build a temporary one with no animation or skin
// named.
void CSkeletonSprite::Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                           float alpha, CInstance* current) const {
    if (!IsValid()) return;
    CSkeletonInstance* own = current != nullptr ? current->GetSkeletonInstance() : nullptr;
    if (own == nullptr || own->shared != shared) {
        DrawInstance(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
        return;
    }
    // Passing current is what lets the pose run an event, unlike the other draws here. After a
    // false result own must not be touched, so the return comes before any read of it.
    if (!own->SetPose(frame, x, y, xscale, yscale, angle, current)) return;  // the event changed the sprite
    Skeleton_Draw(own->skeleton, colour, alpha);
    if (own->drawCollision) Skeleton_DrawBounds(own->bounds);
}

// When the instance's skeleton matches this sprite it is changed in place: the animation, skin and
// pose set here remain on it after the draw. Otherwise the changes die with the temporary.
void CSkeletonSprite::DrawInstance(const char* animation, const char* skin, int32_t frame, float x, float y,
                                   float xscale, float yscale, float angle, uint32_t colour, float alpha,
                                   CInstance* instance) const {
    if (!IsValid()) return;
    CSkeletonInstance* own = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (own == nullptr || own->shared != shared) {
        temporary = Temporary(*this);
        own = temporary.get();
    }
    // From here a name is either null or not empty, so the comparisons below never get a null.
    animation = NameOrNone(animation);
    skin = NameOrNone(skin);
    // A named animation is set only when it differs from the current one, so repeated draws under
    // one name don't set it again. The skin follows the same rule.
    if (animation == nullptr) own->SetAnimation(nullptr);
    else if (own->GetAnimationName(0) != animation) own->SetAnimation(animation);
    if (skin == nullptr) own->SetSkin(nullptr);
    else if (own->GetSkinName() != skin) own->SetSkin(skin);
    own->SetPose(frame, x, y, xscale, yscale, angle, nullptr);
    Skeleton_Draw(own->skeleton, colour, alpha);
}

// Turns a time in the animation into a frame number and then draws as for any frame, always on a
// temporary instance.
void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                                 float yscale, float angle, uint32_t colour, float alpha) const {
    if (!IsValid()) return;
    const std::unique_ptr<CSkeletonInstance> own = Temporary(*this);
    own->SetAnimation(NameOrNone(animation));
    own->SetSkin(NameOrNone(skin));
    // Must follow SetAnimation, since the duration is that of the animation just chosen.
    const double d = own->CurrentDuration();
    const int32_t n = Skeleton_FramesPerLoop(d);
    // The half rounds to the nearest frame. With a duration of 2, 60 frames per loop and time 0.5,
    // this is 60 * 0.25 + 0.5 = 15.5, so frame 15. Time past the end is not wrapped here: 2.5
    // gives frame 75.
    const double at = d > 0 ? n * (static_cast<double>(time) / d) + 0.5 : 0;
    // A NaN or a value too large for int32 falls back to frame 0 instead of reaching the cast.
    const int32_t frame = std::fabs(at) < 2e9 ? static_cast<int32_t>(at) : 0;
    own->SetPose(frame, x, y, xscale, yscale, angle, nullptr);
    Skeleton_Draw(own->skeleton, colour, alpha);
}

// Sets no skin, so the bounds are those of the skin a new instance starts with.
void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale,
                                    float yscale, float angle) const {
    if (!IsValid()) return;
    const std::unique_ptr<CSkeletonInstance> own = Temporary(*this);
    own->SetAnimation(NameOrNone(animation));
    own->SetPose(frame, x, y, xscale, yscale, angle, nullptr);
    Skeleton_DrawBounds(own->bounds);
}
