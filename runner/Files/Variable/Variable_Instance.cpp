// Instance built-in variables: position and motion, identity, alarms, the
// solid/visible/persistent flags, depth, and the path and timeline state.
//
// Sections: position and motion; identity and alarms; flags and depth; path;
// timeline. Fields are single precision unless noted; every setter narrows
// before storing or comparing.

#include "Files/Variable/Variable_Accessors.h"

namespace {

// A plain single-precision field: read back exactly as stored.
bool GetSingle(CInstance* self, float CInstance::*field, ScriptValue* value) {
    if (self == nullptr) return false;
    // Single to double is exact, so this adds no rounding beyond what the setter did when it
    // narrowed.
    return Variable_ResultReal(value, static_cast<double>(self->*field));
}

// Suits fields that need nothing else done when they change. Position, velocity, alarms, depth and
// some path fields have setters of their own below for that reason. Writing 0.1 stores the nearest
// float, so it reads back as about 0.100000001.
bool SetSingle(CInstance* self, float CInstance::*field, const ScriptValue* value) {
    if (self == nullptr) return false;
    self->*field = Variable_ArgSingle(value);
    return true;
}

// Flags reach scripts as the reals 1 and 0, not as a separate boolean kind.
bool GetFlag(CInstance* self, bool CInstance::*field, ScriptValue* value) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, (self->*field) ? 1.0 : 0.0);
}

// Takes a finished bool because callers turn the script value into a flag by different rules. That
// conversion runs before the null check here, as it is part of the call's arguments.
bool SetFlag(CInstance* self, bool CInstance::*field, bool on) {
    if (self == nullptr) return false;
    self->*field = on;
    return true;
}

}  // namespace

// --- position and motion ---

VARIABLE_ACCESSOR(GV_X) { return GetSingle(self, &CInstance::x, value); }
VARIABLE_ACCESSOR(SV_X) {
    if (self == nullptr) return false;
    // SetPosition takes both coordinates, so the current y is passed back to move along x alone.
    // Storing x directly would bypass the instance's own handling of a move.
    self->SetPosition(Variable_ArgSingle(value), self->y);
    return true;
}
VARIABLE_ACCESSOR(GV_Y) { return GetSingle(self, &CInstance::y, value); }
VARIABLE_ACCESSOR(SV_Y) {
    if (self == nullptr) return false;
    self->SetPosition(self->x, Variable_ArgSingle(value));
    return true;
}
// The previous and start positions are plain records: writing them doesn't move the instance.
VARIABLE_ACCESSOR(GV_XPrevious) { return GetSingle(self, &CInstance::xprevious, value); }
VARIABLE_ACCESSOR(SV_XPrevious) { return SetSingle(self, &CInstance::xprevious, value); }
VARIABLE_ACCESSOR(GV_YPrevious) { return GetSingle(self, &CInstance::yprevious, value); }
VARIABLE_ACCESSOR(SV_YPrevious) { return SetSingle(self, &CInstance::yprevious, value); }
VARIABLE_ACCESSOR(GV_XStart) { return GetSingle(self, &CInstance::xstart, value); }
VARIABLE_ACCESSOR(SV_XStart) { return SetSingle(self, &CInstance::xstart, value); }
VARIABLE_ACCESSOR(GV_YStart) { return GetSingle(self, &CInstance::ystart, value); }
VARIABLE_ACCESSOR(SV_YStart) { return SetSingle(self, &CInstance::ystart, value); }

VARIABLE_ACCESSOR(GV_HSpeed) { return GetSingle(self, &CInstance::hspeed, value); }
// hspeed and vspeed describe the same motion as speed and direction: speed 5 at direction 0 is
// hspeed 5 and vspeed 0. The four setters therefore go through methods, and none of them should
// become a plain SetSingle.
VARIABLE_ACCESSOR(SV_HSpeed) {
    if (self == nullptr) return false;
    self->SetHSpeed(Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_VSpeed) { return GetSingle(self, &CInstance::vspeed, value); }
VARIABLE_ACCESSOR(SV_VSpeed) {
    if (self == nullptr) return false;
    self->SetVSpeed(Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_Direction) { return GetSingle(self, &CInstance::direction, value); }
VARIABLE_ACCESSOR(SV_Direction) {
    if (self == nullptr) return false;
    // Narrowed first and widened again for the double parameter, so the wrap starts from the
    // single-precision value. An argument of 370 ends up as 10.
    self->SetDirection(static_cast<double>(Variable_ArgSingle(value)));  // wraps into 0 .. 360
    return true;
}
VARIABLE_ACCESSOR(GV_Speed) { return GetSingle(self, &CInstance::speed, value); }
VARIABLE_ACCESSOR(SV_Speed) {
    if (self == nullptr) return false;
    self->SetSpeed(Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_Friction) { return GetSingle(self, &CInstance::friction, value); }
VARIABLE_ACCESSOR(SV_Friction) { return SetSingle(self, &CInstance::friction, value); }
VARIABLE_ACCESSOR(GV_Gravity) { return GetSingle(self, &CInstance::gravity, value); }
VARIABLE_ACCESSOR(SV_Gravity) { return SetSingle(self, &CInstance::gravity, value); }
// Not wrapped, unlike direction.
VARIABLE_ACCESSOR(GV_GravityDirection) { return GetSingle(self, &CInstance::gravity_direction, value); }
// A plain store, so 370 reads back as 370.
VARIABLE_ACCESSOR(SV_GravityDirection) { return SetSingle(self, &CInstance::gravity_direction, value); }

// --- identity and alarms ---

VARIABLE_ACCESSOR(GV_ObjectIndex) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->object_index);
}
VARIABLE_ACCESSOR(GV_Id) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->id);
}
VARIABLE_ACCESSOR(GV_Alarm) {
    if (self == nullptr) return false;
    // An index outside the alarm range is mapped to alarm 0 instead of making the read fail.
    return Variable_ResultReal(value, self->GetAlarm(Variable_ClampIndex(index, kInstanceAlarmCount)));
}
VARIABLE_ACCESSOR(SV_Alarm) {
    if (self == nullptr) return false;
    // Uses the same index mapping as the getter, so a read with the same index finds the alarm
    // just written, even when that index was out of range.
    self->SetAlarm(Variable_ClampIndex(index, kInstanceAlarmCount), Variable_ArgIntSingle(value));
    return true;
}

// --- flags and depth ---

VARIABLE_ACCESSOR(GV_Solid) { return GetFlag(self, &CInstance::solid, value); }
// solid, visible and persistent share the non-zero rule, which isn't the one the timeline flags
// use. Swapping the rules would change which script values switch a flag on.
VARIABLE_ACCESSOR(SV_Solid) { return SetFlag(self, &CInstance::solid, Variable_RuleNonZero(value)); }
VARIABLE_ACCESSOR(GV_Visible) { return GetFlag(self, &CInstance::visible, value); }
VARIABLE_ACCESSOR(SV_Visible) { return SetFlag(self, &CInstance::visible, Variable_RuleNonZero(value)); }
VARIABLE_ACCESSOR(GV_Persistent) { return GetFlag(self, &CInstance::persistent, value); }
VARIABLE_ACCESSOR(SV_Persistent) { return SetFlag(self, &CInstance::persistent, Variable_RuleNonZero(value)); }

VARIABLE_ACCESSOR(GV_Depth) { return GetSingle(self, &CInstance::depth, value); }
// A changed depth queues the instance (once) for re-insertion into the room list.
VARIABLE_ACCESSOR(SV_Depth) {
    if (self == nullptr) return false;
    // Narrowing has to come before the comparison. The double 0.1 never equals its stored float,
    // so comparing the raw argument would queue the instance again on each repeated write of the
    // same depth.
    float depth = Variable_ArgSingle(value);
    if (depth != self->depth) {
        self->depth = depth;
        // The queue holds the instance pointer, not the depth. Going from 0 to 5 and then to 10
        // before the queue is handled leaves one entry, and the instance already carries the final
        // 10.
        PointerList_AddUnique(&g_DepthResortQueue, self);
    }
    return true;
}

// --- path ---

VARIABLE_ACCESSOR(GV_PathIndex) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->path_index);
}
VARIABLE_ACCESSOR(GV_PathPosition) { return GetSingle(self, &CInstance::path_position, value); }
VARIABLE_ACCESSOR(SV_PathPosition) {
    if (self == nullptr) return false;
    // Unlike scale and orientation below, the position is kept in a range, so writing 1.5 reads
    // back as 1.
    self->SetPathPosition(Variable_ArgSingle(value));  // clamps into 0 .. 1
    return true;
}
VARIABLE_ACCESSOR(GV_PathPositionPrevious) { return GetSingle(self, &CInstance::path_positionprevious, value); }
VARIABLE_ACCESSOR(SV_PathPositionPrevious) {
    if (self == nullptr) return false;
    self->SetPathPositionPrevious(Variable_ArgSingle(value));
    return true;
}
VARIABLE_ACCESSOR(GV_PathSpeed) { return GetSingle(self, &CInstance::path_speed, value); }
VARIABLE_ACCESSOR(SV_PathSpeed) {
    if (self == nullptr) return false;
    self->SetPathSpeed(Variable_ArgSingle(value));
    return true;
}
// Scale and orientation are plain stores without clamping or wrapping.
VARIABLE_ACCESSOR(GV_PathScale) { return GetSingle(self, &CInstance::path_scale, value); }
VARIABLE_ACCESSOR(SV_PathScale) { return SetSingle(self, &CInstance::path_scale, value); }
VARIABLE_ACCESSOR(GV_PathOrientation) { return GetSingle(self, &CInstance::path_orientation, value); }
VARIABLE_ACCESSOR(SV_PathOrientation) { return SetSingle(self, &CInstance::path_orientation, value); }
VARIABLE_ACCESSOR(GV_PathEndAction) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->path_endaction);
}
VARIABLE_ACCESSOR(SV_PathEndAction) {
    if (self == nullptr) return false;
    // Whatever integer the script gives is kept, so code that acts on path_endaction has to cope
    // with values it doesn't know.
    self->path_endaction = Variable_ArgIntSingle(value);  // no range check
    return true;
}

// --- timeline ---

VARIABLE_ACCESSOR(GV_TimelineIndex) {
    if (self == nullptr) return false;
    return Variable_ResultReal(value, self->timeline_index);
}
// Position, speed and the flags stay as they are.
VARIABLE_ACCESSOR(SV_TimelineIndex) {
    if (self == nullptr) return false;
    // Choosing a timeline therefore neither rewinds nor starts it. A script that wants it to run
    // from the beginning also has to write the position and the running flag.
    self->timeline_index = Variable_ArgIntSingle(value);
    return true;
}
VARIABLE_ACCESSOR(GV_TimelinePosition) { return GetSingle(self, &CInstance::timeline_position, value); }
// Stored without a clamp, unlike path_position, so negative and fractional positions are kept.
VARIABLE_ACCESSOR(SV_TimelinePosition) { return SetSingle(self, &CInstance::timeline_position, value); }
VARIABLE_ACCESSOR(GV_TimelineSpeed) { return GetSingle(self, &CInstance::timeline_speed, value); }
VARIABLE_ACCESSOR(SV_TimelineSpeed) { return SetSingle(self, &CInstance::timeline_speed, value); }
VARIABLE_ACCESSOR(GV_TimelineRunning) { return GetFlag(self, &CInstance::timeline_running, value); }
VARIABLE_ACCESSOR(SV_TimelineRunning) {
    // Uses the at-least-one rule, as the loop flag does, and not the non-zero rule of solid and
    // visible.
    return SetFlag(self, &CInstance::timeline_running, Variable_RuleAtLeastOne(value));
}
VARIABLE_ACCESSOR(GV_TimelineLoop) { return GetFlag(self, &CInstance::timeline_loop, value); }
VARIABLE_ACCESSOR(SV_TimelineLoop) { return SetFlag(self, &CInstance::timeline_loop, Variable_RuleAtLeastOne(value)); }
