// One instance as the debugger link sends it: its built-in fields in a fixed
// order and fixed widths (the tool reads them back by position), the physics
// body's items, the timeline fields and last its own variables.

#include <initializer_list>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_DebugIO.h"
#include "Files/Debug/VM_DebugState.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Variable/Variable_Accessors.h"

namespace {

constexpr int32_t kInstanceVariableIdBase = 100000;

void U32(IBuffer* buffer, int32_t value) { Debug_WriteU32(buffer, static_cast<uint32_t>(value)); }
void U32(IBuffer* buffer, bool value) { Debug_WriteU32(buffer, value ? 1u : 0u); }
void F32(IBuffer* buffer, float value) { Debug_WriteF32(buffer, value); }

// The physics items, each with the meaning of its built-in variable (angles in
// degrees, positions and speeds in pixels) and its width: u32 for the flags,
// f32 for the rest.
struct PhysicsItem {
    BuiltinVariableAccessor getter;
    bool flag;
};
constexpr PhysicsItem kPhysicsItems[] = {
    {GV_PhyActive, true},           {GV_PhyFixedRotation, true},   {GV_PhyRotation, false},
    {GV_PhyLinearVelocityX, false}, {GV_PhyLinearVelocityY, false}, {GV_PhySpeedX, false},
    {GV_PhySpeedY, false},          {GV_PhyPositionX, false},      {GV_PhyPositionY, false},
    {GV_PhyAngularVelocity, false}, {GV_PhyBullet, true},          {GV_PhyComX, false},
    {GV_PhyComY, false},            {GV_PhyDynamic, true},         {GV_PhyKinematic, true},
    {GV_PhyInertia, false},         {GV_PhyMass, false},           {GV_PhySleeping, true},
};
static_assert(sizeof kPhysicsItems / sizeof kPhysicsItems[0] == 18, "the tool reads 18 physics items");

// The getter's number; 0 without a body (or, for the items in pixels, without
// a world in the current room).
double PhysicsValue(const PhysicsItem& item, CInstance* instance) {
    if (instance->m_pPhysicsBody == nullptr) return 0.0;
    ScriptValue value = ScriptValue_Real(0.0);
    const bool read = item.getter(instance, kArrayNoIndex, &value) && value.Kind() == VALUE_REAL;
    const double number = read ? value.real : 0.0;
    ScriptValue_Free(&value);
    return number;
}

void WritePhysics(IBuffer* buffer, CInstance* instance) {
    for (const PhysicsItem& item : kPhysicsItems) {
        const double value = PhysicsValue(item, instance);
        if (item.flag)
            U32(buffer, value != 0.0);
        else
            F32(buffer, static_cast<float>(value));
    }
}

// The sprite's size and origin scaled by the instance; four 0 without a sprite.
void WriteSpriteExtent(IBuffer* buffer, const CInstance* instance) {
    InstanceSpriteInfo sprite{};
    const bool has = Instance_SpriteInfo(instance->sprite_index, &sprite);
    const float xscale = has ? instance->image_xscale : 0.0f, yscale = has ? instance->image_yscale : 0.0f;
    F32(buffer, static_cast<float>(sprite.width) * xscale);
    F32(buffer, static_cast<float>(sprite.height) * yscale);
    F32(buffer, static_cast<float>(sprite.originX) * xscale);
    F32(buffer, static_cast<float>(sprite.originY) * yscale);
}

}  // namespace

void VM_DebugWriteInstance(IBuffer* buffer, CInstance* instance) {
    CInstance& i = *instance;
    U32(buffer, i.id);
    U32(buffer, i.object_index);
    for (const float v : {i.x, i.y, i.direction, i.friction, i.gravity, i.gravity_direction, i.hspeed, i.vspeed,
                          i.speed, i.xprevious, i.yprevious})
        F32(buffer, v);
    U32(buffer, i.sprite_index);
    F32(buffer, i.image_alpha);
    F32(buffer, i.image_angle);
    U32(buffer, i.image_blend);
    F32(buffer, i.image_index);
    U32(buffer, i.GetFrameCount());
    F32(buffer, i.image_speed);
    F32(buffer, i.image_xscale);
    F32(buffer, i.image_yscale);
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) U32(buffer, i.GetAlarm(a));
    U32(buffer, i.path_index);
    F32(buffer, i.path_position);
    F32(buffer, i.path_positionprevious);
    U32(buffer, i.path_endaction);
    for (const float v : {i.path_scale, i.path_speed, i.path_orientation, i.xstart, i.ystart}) F32(buffer, v);
    U32(buffer, i.persistent);
    F32(buffer, i.depth);
    U32(buffer, i.visible);
    Debug_WriteS32(buffer, i.mask_index);
    U32(buffer, i.solid);
    Instance_UpdateBoundingBox(&i);
    for (const int32_t v : {i.bbox_top, i.bbox_bottom, i.bbox_left, i.bbox_right}) Debug_WriteS32(buffer, v);
    WriteSpriteExtent(buffer, &i);
    WritePhysics(buffer, &i);
    U32(buffer, i.timeline_index);
    U32(buffer, i.timeline_running);
    F32(buffer, i.timeline_speed);
    F32(buffer, i.timeline_position);
    U32(buffer, i.timeline_loop);
    VM_DebugWriteObjectSlots(buffer, &i, true, kInstanceVariableIdBase, g_InstanceVariableCount);
}
