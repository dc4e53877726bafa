#pragma once
// Test support: the real game's audio as the run loop drives it, for tests
// over ShellGame.h: a begin step of the controller with the audio-group
// frame pass after it, a few frames of audio work with the stream workers
// stepped by hand, and the room the room built-in reads.

#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Stream.h"
#include "Files/Sound/Audio_Tick.h"
#include "Files/Variable/Variable_RunState.h"
#include "ShellGame.h"

namespace ShellAudio {

using namespace ShellGame;

// One begin step of the controller, then the loader threads finished and
// the frame's pass over the groups, as the next frame would find them.
inline void BeginStep() {
    Script(pfl_Script_MainStepBegin);
    AudioGroup_WaitForLoaders();
    AudioGroup_FramePass();
}

// A few frames' audio work, the stream workers stepped by hand: a voice told
// to stop fades out over two frames, and a streamed one ends once its worker
// has let go of the channel.
inline void AudioFrames() {
    Stream_SetManualForTests(true);
    for (int frame = 0; frame < 4; ++frame) {
        Stream_StepWorkers();
        SoundTick();
    }
}

// A script, then the frames that make what it did audible.
template <typename... A>
void Audible(ScriptFunction script, const A&... a) {
    Script(script, a...);
    AudioFrames();
}

inline bool Playing(double soundOrVoice) { return Compiled::Cond(Builtin(B::audio_is_playing, soundOrVoice)); }

// The current room as the room built-in reads it, for the time of a test.
class InRoom {
public:
    explicit InRoom(int32_t room) : m_Saved(g_RunState.roomIndex) { g_RunState.roomIndex = room; }
    ~InRoom() { g_RunState.roomIndex = m_Saved; }

private:
    int32_t m_Saved;
};

}  // namespace ShellAudio
