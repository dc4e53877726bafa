// Instance geometry and motion: the bounding box, the field setters, the two
// motion forms (direction and speed, horizontal and vertical speed) and
// friction and gravity.
//
// Angles are degrees counter-clockwise as seen on screen (y grows downwards,
// so direction 90 is up). Radians use pi in single precision. Derived motion
// values snap to the nearest integer when within 0.0001 of it.

#include <cmath>
#include <cstdint>
#include <utility>

#include "Files/Code/Code_Numbers.h"
#include "Files/Instance/Instance_Class.h"

namespace {

constexpr double kPiSingle = 3.1415927410125732;  // pi rounded to single precision
constexpr int32_t kProfilerEngineSection = 6;
constexpr int32_t kProfilerComputeBoundingBox = 2;

float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPiSingle / 180.0); }

// The nearest integer when within 0.0001 of it (both taken in single precision).
float Snap(float v) {
    float r = std::nearbyint(v);
    return std::fabs(v - r) < 0.0001f ? r : v;
}

// One below, saturating: an edge that is already the lowest integer stays there.
int32_t Minus1(int32_t v) { return v == INT32_MIN ? v : v - 1; }

}  // namespace

int32_t Instance_Nearest(double v) {
    double r = std::nearbyint(v);  // the default rounding: halves to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// --- the bounding box ---

void Compute_BoundingBox(CInstance* inst) {
    bool profiling = Instance_ProfilerEnter(kProfilerEngineSection, kProfilerComputeBoundingBox);

    InstanceSpriteInfo sprite{};
    int32_t collisionSprite = inst->mask_index >= 0 ? inst->mask_index : inst->sprite_index;
    if (!Instance_SpriteInfo(collisionSprite, &sprite)) {
        inst->bbox_left = inst->bbox_right = Number_TruncateToInt32(inst->x);
        inst->bbox_top = inst->bbox_bottom = Number_TruncateToInt32(inst->y);
        inst->m_Precise = false;
    } else {
        const int64_t L = sprite.bboxLeft, T = sprite.bboxTop, R = sprite.bboxRight, B = sprite.bboxBottom;
        const int64_t ox = sprite.originX, oy = sprite.originY;
        const double xs = inst->image_xscale, ys = inst->image_yscale;
        const double px = inst->x, py = inst->y;
        if (inst->image_angle == 0.0f) {
            int32_t left = Instance_Nearest(static_cast<double>(static_cast<float>(L - ox)) * xs + px);
            int32_t right = Instance_Nearest(static_cast<double>(static_cast<float>(R - L + 1)) * xs + left);
            if (left > right) std::swap(left, right);
            int32_t top = Instance_Nearest(static_cast<double>(static_cast<float>(T - oy)) * ys + py);
            int32_t bottom = Instance_Nearest(static_cast<double>(static_cast<float>(B - T + 1)) * ys + top);
            if (top > bottom) std::swap(top, bottom);
            inst->bbox_left = left;
            inst->bbox_top = top;
            inst->bbox_right = Minus1(right);
            inst->bbox_bottom = Minus1(bottom);
        } else {
            // The scaled sprite box turned about the instance's position (the sprite origin):
            // a box point (bx, by) goes to (x + c*bx + s*by, y + c*by - s*bx).
            const double x1 = static_cast<float>(static_cast<double>(std::min(L, R) - ox) * xs);
            const double x2 = static_cast<float>(static_cast<double>(std::max(L, R) - ox + 1) * xs);
            const double y1 = static_cast<float>(static_cast<double>(std::min(T, B) - oy) * ys);
            const double y2 = static_cast<float>(static_cast<double>(std::max(T, B) - oy + 1) * ys);
            const float a = Radians(inst->image_angle);
            const double c = static_cast<float>(std::cos(static_cast<double>(a)));
            const double s = static_cast<float>(std::sin(static_cast<double>(a)));
            inst->bbox_left = Instance_Nearest(px + std::fmin(c * x1, c * x2) + std::fmin(s * y1, s * y2));
            inst->bbox_right = Minus1(Instance_Nearest(px + std::fmax(c * x1, c * x2) + std::fmax(s * y1, s * y2)));
            inst->bbox_top = Instance_Nearest(py + std::fmin(c * y1, c * y2) - std::fmax(s * x1, s * x2));
            inst->bbox_bottom = Minus1(Instance_Nearest(py + std::fmax(c * y1, c * y2) - std::fmin(s * x1, s * x2)));
        }
        inst->m_Precise = sprite.precise != 0;
    }
    inst->m_BBoxDirty = false;

    if (profiling) Instance_ProfilerLeave();
}

// --- field setters ---

void CInstance::SetPosition(float newX, float newY) {
    if (x != newX || y != newY) {
        x = newX;
        y = newY;
        m_BBoxDirty = true;
    }
}

void CInstance::SetMaskIndex(int32_t index) {
    if (mask_index != index) {
        mask_index = index;
        m_BBoxDirty = true;
    }
}

void CInstance::SetImageXScale(float v) {
    if (image_xscale != v) {
        image_xscale = v;
        m_BBoxDirty = true;
    }
}

void CInstance::SetImageYScale(float v) {
    if (image_yscale != v) {
        image_yscale = v;
        m_BBoxDirty = true;
    }
}

void CInstance::SetImageAngle(float v) {
    if (image_angle != v) {
        image_angle = v;
        m_BBoxDirty = true;
    }
}

void CInstance::SetDirection(double d) {
    float v = Number_ToSingle(d);
    if (std::isinf(v)) {
        v = 0.0f;  // no angle to bring into range
    } else if (std::fabs(v) <= 360.0f * 64.0f) {
        // Steps of 360 in single precision, as few as 64 at most.
        while (v < 0.0f) v += 360.0f;
        while (v > 360.0f) v -= 360.0f;
    } else if (!std::isnan(v)) {
        // Far out: stepping would take too long, or never change the value at all.
        v = std::fmod(v, 360.0f);
        if (v < 0.0f) v += 360.0f;
    }
    direction = std::fmod(v, 360.0f);
    ComputeHVSpeed();
}

void CInstance::SetSpeed(float v) {
    if (speed != v) {
        speed = v;
        ComputeHVSpeed();
    }
}

void CInstance::SetHSpeed(float v) {
    if (hspeed != v) {
        hspeed = v;
        ComputeDirectionSpeed();
    }
}

void CInstance::SetVSpeed(float v) {
    if (vspeed != v) {
        vspeed = v;
        ComputeDirectionSpeed();
    }
}

// --- the two motion forms ---

void CInstance::ComputeHVSpeed() {
    float r = Radians(direction);
    hspeed = Snap(static_cast<float>(std::cos(static_cast<double>(r)) * speed));
    vspeed = Snap(static_cast<float>(std::sin(static_cast<double>(r)) * -speed));
    m_BBoxDirty = true;
}

void CInstance::ComputeDirectionSpeed() {
    if (hspeed == 0.0f) {
        direction = vspeed > 0.0f ? 270.0f : vspeed < 0.0f ? 90.0f : 0.0f;
    } else {
        auto d = static_cast<float>(std::atan2(static_cast<double>(vspeed), static_cast<double>(hspeed)) * 180.0 /
                                    kPiSingle);
        direction = d > 0.0f ? 360.0f - d : -d;
    }
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(std::sqrt(vspeed * vspeed + hspeed * hspeed));
    m_BBoxDirty = true;
}

void CInstance::AddMotion(float dir, float spd) {
    float r = Radians(dir);
    auto c = static_cast<float>(std::cos(static_cast<double>(r)));
    auto s = static_cast<float>(std::sin(static_cast<double>(r)));
    hspeed = c * spd + hspeed;
    vspeed = vspeed - spd * s;
    ComputeDirectionSpeed();
}

void CInstance::ApplyFrictionGravity() {
    if (friction != 0.0f) {
        float n = speed > 0.0f ? speed - friction : speed + friction;
        if ((speed > 0.0f && n < 0.0f) || (speed < 0.0f && n > 0.0f)) {
            speed = 0.0f;
            ComputeHVSpeed();
        } else if (speed != 0.0f && n != speed) {
            speed = n;
            ComputeHVSpeed();
        }
    }
    if (gravity != 0.0f) AddMotion(gravity_direction, gravity);
}

// --- alarms and path fields ---

int32_t CInstance::GetAlarm(int32_t i) const {
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(kInstanceAlarmCount) ? alarm[i] : -1;
}

void CInstance::SetAlarm(int32_t i, int32_t value) {
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(kInstanceAlarmCount)) alarm[i] = value;
}

void CInstance::SetPathPosition(float p) {
    if (p < 0.0f) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    path_position = p;
}

void CInstance::SetPathPositionPrevious(float p) {
    if (p < 0.0f) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    path_positionprevious = p;
}
