// Instance built-in variables of the sprite, the image, the collision mask and
// the bounding box.

#include "Files/Variable/Variable_Accessors.h"

namespace {

// The pointer to member picks the field, so one body serves the float getters for frame, scale,
// angle, alpha and speed. Widening to double is exact: a stored 0.1f reads as about 0.100000001,
// not 0.1. A null self gives false and leaves value untouched.
bool GetImageSingle(CInstance* self, float CInstance::*field, ScriptValue* value) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, static_cast<double>(self->*field));
}

// A sprite dimension times a scale, formed in double precision from the single-precision
// operands; 0 while sprite_index names no sprite.
bool GetSpriteScaled(CInstance* self, int32_t InstanceSpriteInfo::*dimension, float CInstance::*scale,
                     ScriptValue* value) {
    if (self == nullptr) return false;
    InstanceSpriteInfo info{};
    // info holds usable data only after this call succeeds. A sprite that can't be found is still
    // a successful read of 0, unlike a null self, which makes the getter fail.
    if (!Instance_SpriteInfo(self->sprite_index, &info)) return Variable_ResultReal(value, 0.0);
    // The integer passes through float first, so a size above 16777216 may lose its last digit.
    // The product is then formed in double: 32 at scale 1.5 gives 48, and 32 at scale -1 gives
    // -32, as the sign is kept.
    auto size = static_cast<double>(static_cast<float>(info.*dimension));
    return Variable_ResultReal(value, size * static_cast<double>(self->*scale));
}

// A bounding-box edge, recomputed first when the box is dirty.
bool GetBBoxEdge(CInstance* self, int32_t CInstance::*edge, ScriptValue* value) {
    if (self == nullptr) return false;
    // Has to come before the read below, which takes the stored edge as it is and would otherwise
    // give the box from before the last change.
    Instance_UpdateBoundingBox(self);
    return Variable_ResultReal(value, self->*edge);
}

}  // namespace

// --- sprite and frames ---

VARIABLE_ACCESSOR(GV_SpriteIndex) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->sprite_index);
}
// Renews the skeleton state, dirties the box and restarts the animation when the
// frame is beyond the new sprite's frames.
VARIABLE_ACCESSOR(SV_SpriteIndex) {
    if (self == nullptr) return false;
    // A plain store to sprite_index would skip the follow-up work named above, so the change has
    // to go through SetSprite.
    self->SetSprite(Variable_ArgIntSingle(value));
    return true;
}
// The stored frame comes back with its fraction and isn't reduced to the sprite's frame count.
VARIABLE_ACCESSOR(GV_ImageIndex) { return GetImageSingle(self, &CInstance::image_index, value); }
VARIABLE_ACCESSOR(SV_ImageIndex) {
    if (self == nullptr) return false;
    self->image_index = Variable_ArgSingle(value);  // no wrapping
    return true;
}
// The frame when the animation stands still, else -1.
VARIABLE_ACCESSOR(GV_ImageSingle) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->image_speed == 0.0f ? static_cast<double>(self->image_index) : -1.0);
}
// Counterpart of the getter above: 2.5 freezes the animation on frame 2.5 with speed 0, while -1
// sets the speed to 1 and keeps the current frame. The speed from before a freeze isn't
// remembered.
VARIABLE_ACCESSOR(SV_ImageSingle) {
    if (self == nullptr) return false;
    double d = Variable_ArgReal(value);
    // The sign is tested on the double, before narrowing, so a tiny negative that would round to
    // zero in single precision still starts the animation. Zero takes the other branch and freezes
    // frame 0.
    if (d < 0.0) {
        self->image_speed = 1.0f;
    } else {
        self->image_index = Number_ToSingle(d);
        self->image_speed = 0.0f;
    }
    return true;
}
VARIABLE_ACCESSOR(GV_ImageNumber) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->GetFrameCount());
}
VARIABLE_ACCESSOR(GV_SpriteWidth) {
    return GetSpriteScaled(self, &InstanceSpriteInfo::width, &CInstance::image_xscale, value);
}
VARIABLE_ACCESSOR(GV_SpriteHeight) {
    return GetSpriteScaled(self, &InstanceSpriteInfo::height, &CInstance::image_yscale, value);
}
// The origin scales like the size: an origin of 16 at scale 2 reads 32, and a mirrored sprite
// reads a negative offset.
VARIABLE_ACCESSOR(GV_SpriteXOffset) {
    return GetSpriteScaled(self, &InstanceSpriteInfo::originX, &CInstance::image_xscale, value);
}
VARIABLE_ACCESSOR(GV_SpriteYOffset) {
    return GetSpriteScaled(self, &InstanceSpriteInfo::originY, &CInstance::image_yscale, value);
}

// --- image transform and colour ---

VARIABLE_ACCESSOR(GV_ImageXScale) { return GetImageSingle(self, &CInstance::image_xscale, value); }
// The scales and the angle are set through methods of the instance, while alpha, blend and speed
// are plain stores. Keep that split, since a direct store would skip whatever else the method
// does.
VARIABLE_ACCESSOR(SV_ImageXScale) {
    if (self == nullptr) return false;
    self->SetImageXScale(Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_ImageYScale) { return GetImageSingle(self, &CInstance::image_yscale, value); }
VARIABLE_ACCESSOR(SV_ImageYScale) {
    if (self == nullptr) return false;
    self->SetImageYScale(Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_ImageAngle) { return GetImageSingle(self, &CInstance::image_angle, value); }
VARIABLE_ACCESSOR(SV_ImageAngle) {
    if (self == nullptr) return false;
    self->SetImageAngle(Variable_ArgSingle(value));  // no wrapping
    return true;
}
VARIABLE_ACCESSOR(GV_ImageAlpha) { return GetImageSingle(self, &CInstance::image_alpha, value); }
VARIABLE_ACCESSOR(SV_ImageAlpha) {
    if (self == nullptr) return false;
    self->image_alpha = Variable_ArgSingle(value);  // no clamping
    return true;
}
// 0x00BBGGRR, read unsigned.
VARIABLE_ACCESSOR(GV_ImageBlend) {
    if (self == nullptr) return false;
    // image_blend is a signed field. Without the cast a value with the top bit set would read as
    // negative; with it, a stored -1 reads as 4294967295.
    return Variable_ResultReal(value, static_cast<uint32_t>(self->image_blend));
}
VARIABLE_ACCESSOR(SV_ImageBlend) {
    if (self == nullptr) return false;
    self->image_blend = Variable_ArgIntSingle(value);
    return true;
}
VARIABLE_ACCESSOR(GV_ImageSpeed) { return GetImageSingle(self, &CInstance::image_speed, value); }
VARIABLE_ACCESSOR(SV_ImageSpeed) {
    if (self == nullptr) return false;
    self->image_speed = Variable_ArgSingle(value);
    return true;
}

// --- mask and bounding box ---

VARIABLE_ACCESSOR(GV_MaskIndex) {
    if (self == nullptr) return false;
    // Gives the raw index. No sprite_index is put in its place here, whatever the value.
    return Variable_ResultReal(value, self->mask_index);
}
VARIABLE_ACCESSOR(SV_MaskIndex) {
    if (self == nullptr) return false;
    self->SetMaskIndex(Variable_ArgIntSingle(value));
    return true;
}
// The four edges differ only in the member they pass. Each read may trigger the recompute, so
// reading an edge can change the instance's cached box.
VARIABLE_ACCESSOR(GV_BBoxLeft) { return GetBBoxEdge(self, &CInstance::bbox_left, value); }
VARIABLE_ACCESSOR(GV_BBoxRight) { return GetBBoxEdge(self, &CInstance::bbox_right, value); }
VARIABLE_ACCESSOR(GV_BBoxTop) { return GetBBoxEdge(self, &CInstance::bbox_top, value); }
VARIABLE_ACCESSOR(GV_BBoxBottom) { return GetBBoxEdge(self, &CInstance::bbox_bottom, value); }
