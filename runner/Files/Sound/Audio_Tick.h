#pragma once
// The per-frame audio work, in the order the rest of the engine relies on.

// Once per frame from the run loop, after the frame wait and before the step.
// Nothing when audio is off.
void SoundTick();
// The new-audio engine's frame: groups, listener, streams, fades, voices,
// emitters, recording, queues.
void Audio_Tick();
