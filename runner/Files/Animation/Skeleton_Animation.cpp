// Animations: keyed timelines applied to a skeleton, and the animation state
// that plays them on tracks, looping, and mixes from one to the next.
//
// Rotations, translations and scales are keyed relative to the setup pose
// (setup + key for rotation and translation, setup x key for scale). A
// timeline moves a value `alpha` of the way from where it is to the keyed
// value; alpha 1 sets it. Before its first key a timeline changes nothing.

#include <algorithm>
#include <cmath>

#include "Files/Animation/Skeleton_Runtime.h"

namespace {

// Since fmod keeps the sign and leaves a value strictly between -360 and 360, one correction is
// enough: 350 becomes -10 and -270 becomes 90. Both 180 and -180 stay as they are.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

// The key at or before `time` and the fraction of the way to the next one
// (after the curve); -1 before the first key.
int32_t KeyAt(const SkeletonTimeline& t, float time, float* fraction) {
    const std::vector<SkeletonKey>& keys = t.keys;
    // The empty test has to come first, because front() needs at least one key.
    if (keys.empty() || time < keys.front().time) return -1;
    // The keys must be sorted by time. The search finds the first key strictly later than `time`,
    // so with keys at 0, 1 and 2 a time of 1 gives index 1. The divisor below is then above zero,
    // even where keys share a time.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float v, const SkeletonKey& k) { return v < k.time; });
    const auto index = static_cast<int32_t>(next - keys.begin()) - 1;
    *fraction = 0;
    if (next != keys.end()) {
        const SkeletonKey& k = keys[static_cast<size_t>(index)];
        *fraction = SkeletonCurve_Apply(k.curve, (time - k.time) / (next->time - k.time));
    }
    return index;
}

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

void ApplyTimeline(const SkeletonTimeline& t, Skeleton* skeleton, float time, float alpha) {
    float f = 0;
    const int32_t i = KeyAt(t, time, &f);
    if (i < 0) return;
    const SkeletonKey& k = t.keys[static_cast<size_t>(i)];
    // At the last key n is k itself, so the blends below hold its values.
    const SkeletonKey& n = static_cast<size_t>(i) + 1 < t.keys.size() ? t.keys[static_cast<size_t>(i) + 1] : k;
    const auto target = static_cast<size_t>(t.target);
    switch (t.kind) {
        case SKELETON_TIMELINE_ROTATE: {
            SkeletonBone& bone = skeleton->bones[target];
            // Wrapping the difference turns the bone the short way: from 170 to -170 the step is
            // 20, not -340, and halfway gives 180.
            const float keyed = k.values[0] + WrapDegrees(n.values[0] - k.values[0]) * f;
            // The way from the current pose to the keyed angle is wrapped too, so a mix also turns
            // by the shorter side. The stored rotation itself is not wrapped.
            const float amount = WrapDegrees(skeleton->data->bones[target].rotation + keyed - bone.rotation);
            bone.rotation += amount * alpha;
            return;
        }
        case SKELETON_TIMELINE_TRANSLATE: {
            SkeletonBone& bone = skeleton->bones[target];
            const SkeletonBoneData& setup = skeleton->data->bones[target];
            bone.x += (setup.x + Lerp(k.values[0], n.values[0], f) - bone.x) * alpha;
            bone.y += (setup.y + Lerp(k.values[1], n.values[1], f) - bone.y) * alpha;
            return;
        }
        case SKELETON_TIMELINE_SCALE: {
            SkeletonBone& bone = skeleton->bones[target];
            const SkeletonBoneData& setup = skeleton->data->bones[target];
            bone.scaleX += (setup.scaleX * Lerp(k.values[0], n.values[0], f) - bone.scaleX) * alpha;
            bone.scaleY += (setup.scaleY * Lerp(k.values[1], n.values[1], f) - bone.scaleY) * alpha;
            return;
        }
        // Colours are keyed as absolute values; the setup pose plays no part here.
        case SKELETON_TIMELINE_COLOUR: {
            SkeletonColour& c = skeleton->slots[target].colour;
            c.r += (Lerp(k.values[0], n.values[0], f) - c.r) * alpha;
            c.g += (Lerp(k.values[1], n.values[1], f) - c.g) * alpha;
            c.b += (Lerp(k.values[2], n.values[2], f) - c.b) * alpha;
            c.a += (Lerp(k.values[3], n.values[3], f) - c.a) * alpha;
            return;
        }
        // An attachment cannot be blended, so alpha and the fraction are ignored: in a mix the
        // incoming animation's attachment shows as soon as its key is reached, however small alpha
        // is. An empty name clears the slot.
        case SKELETON_TIMELINE_ATTACHMENT:
            skeleton->slots[target].attachment =
                k.name.empty() ? nullptr : Skeleton_GetAttachment(*skeleton, t.target, k.name);
            return;
    }
}

// A one-shot entry holds its end pose, while a looping one passes its time on unwrapped for
// SkeletonAnimation_Apply to wrap. With a duration of 2 and a time of 5 the result is 2 or 5, and
// the 5 then becomes 1.
float EntryTime(const SkeletonTrackEntry& e, const SkeletonData& data) {
    const float duration = data.animations[static_cast<size_t>(e.animation)].duration;
    return !e.loop && e.time > duration ? duration : e.time;
}

}  // namespace

float SkeletonCurve_Apply(const SkeletonCurve& curve, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    switch (curve.kind) {
        case SKELETON_CURVE_LINEAR: return fraction;
        // A stepped key holds its own value until the next key's time.
        case SKELETON_CURVE_STEPPED: return 0;
        case SKELETON_CURVE_BEZIER: break;
    }
    // The cubic from (0, 0) to (1, 1) through the two control points: find
    // the parameter whose x is the fraction (x rises with it), give its y.
    auto bezier = [](float p1, float p2, float t) {
        const float u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Bisection: x at the middle decides which half to keep, and 24 halvings narrow the interval
    // to about 6e-8, near the precision of a float.
    float lo = 0, hi = 1;
    for (int32_t i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        if (bezier(curve.cx1, curve.cx2, mid) < fraction) lo = mid;
        else hi = mid;
    }
    return bezier(curve.cy1, curve.cy2, (lo + hi) / 2);
}

void SkeletonAnimation_Apply(const SkeletonAnimation& animation, Skeleton* skeleton, float time, bool loop,
                             float alpha) {
    // The duration test keeps fmod from dividing by zero, which would give NaN. A time equal to
    // the duration wraps to 0, the start of the loop.
    if (loop && animation.duration > 0) time = std::fmod(time, animation.duration);
    for (const SkeletonTimeline& t : animation.timelines) ApplyTimeline(t, skeleton, time, alpha);
}

// --- state data ---

void SkeletonStateData_SetMix(SkeletonStateData* stateData, int32_t from, int32_t to, float duration) {
    // Replacing in place keeps one entry per pair. The pair is ordered: a mix from 1 to 2 says
    // nothing about 2 to 1.
    for (SkeletonMix& m : stateData->mixes) {
        if (m.from == from && m.to == to) {
            m.duration = duration;
            return;
        }
    }
    stateData->mixes.push_back(SkeletonMix{from, to, duration});
}

float SkeletonStateData_GetMix(const SkeletonStateData& stateData, int32_t from, int32_t to) {
    for (const SkeletonMix& m : stateData.mixes)
        if (m.from == from && m.to == to) return m.duration;
    // An unset pair gives 0, which SetAnimation treats as a switch without a mix.
    return 0;
}

// --- state ---

bool SkeletonAnimationState_SetAnimation(SkeletonAnimationState* state, int32_t track, int32_t animation, bool loop) {
    const SkeletonData& data = *state->stateData->data;
    if (track < 0 || track >= kSkeletonMaxTracks || animation < 0 ||
        static_cast<size_t>(animation) >= data.animations.size())
        return false;
    // Tracks skipped over by the growth are null, which Update and Apply pass by. This must
    // precede taking the reference below, since a resize can move the elements.
    if (state->tracks.size() <= static_cast<size_t>(track)) state->tracks.resize(static_cast<size_t>(track) + 1);
    auto entry = std::make_unique<SkeletonTrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    std::unique_ptr<SkeletonTrackEntry>& current = state->tracks[static_cast<size_t>(track)];
    if (current != nullptr) {
        entry->mixDuration = SkeletonStateData_GetMix(*state->stateData, current->animation, animation);
        // `previous` is set only with a duration above zero, which Apply relies on when it divides
        // by it. Otherwise the old entry is destroyed by the assignment below.
        if (entry->mixDuration > 0) {
            current->previous.reset();  // one mix at a time: from what shows now
            entry->previous = std::move(current);
        }
    }
    current = std::move(entry);
    return true;
}

void SkeletonAnimationState_ClearTrack(SkeletonAnimationState* state, int32_t track) {
    if (track >= 0 && static_cast<size_t>(track) < state->tracks.size())
        state->tracks[static_cast<size_t>(track)].reset();
}

// The entry still belongs to the state; replacing or clearing the track can destroy it.
const SkeletonTrackEntry* SkeletonAnimationState_GetTrack(const SkeletonAnimationState& state, int32_t track) {
    if (track < 0 || static_cast<size_t>(track) >= state.tracks.size()) return nullptr;
    return state.tracks[static_cast<size_t>(track)].get();
}

void SkeletonAnimationState_Update(SkeletonAnimationState* state, float delta) {
    for (std::unique_ptr<SkeletonTrackEntry>& entry : state->tracks) {
        if (entry == nullptr) continue;
        entry->time += delta;
        // The outgoing animation keeps playing during the mix.
        if (entry->previous != nullptr) {
            entry->previous->time += delta;
            entry->mixTime += delta;
        }
    }
}

void SkeletonAnimationState_Apply(SkeletonAnimationState* state, Skeleton* skeleton) {
    const SkeletonData& data = *state->stateData->data;
    // Tracks apply in index order, so a higher track overrides the values it shares with lower
    // ones.
    for (std::unique_ptr<SkeletonTrackEntry>& entry : state->tracks) {
        if (entry == nullptr) continue;
        const SkeletonAnimation& animation = data.animations[static_cast<size_t>(entry->animation)];
        const float time = EntryTime(*entry, data);
        if (entry->previous == nullptr) {
            SkeletonAnimation_Apply(animation, skeleton, time, entry->loop, 1.0f);
            continue;
        }
        const SkeletonTrackEntry& previous = *entry->previous;
        // The outgoing pose goes on in full first, and the new animation then moves it by alpha.
        // At 0.1 of a 0.4 mix alpha is 0.25, so an x of 10 heading for 30 becomes 15.
        SkeletonAnimation_Apply(data.animations[static_cast<size_t>(previous.animation)], skeleton,
                                EntryTime(previous, data), previous.loop, 1.0f);
        float alpha = entry->mixTime / entry->mixDuration;
        if (alpha >= 1) {
            alpha = 1;
            // This frees the entry `previous` refers to, so that reference must not be used
            // afterwards.
            entry->previous.reset();
        }
        SkeletonAnimation_Apply(animation, skeleton, time, entry->loop, alpha);
    }
}
