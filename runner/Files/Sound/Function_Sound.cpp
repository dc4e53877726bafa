// The Sound family's handlers and its registration table (the script API of
// audio, one line per built-in with its argument count).

#include "Files/Sound/Function_Sound.h"

#include <iterator>

#include "Files/Sound/Function_SoundArgs.h"
#include "Files/Sound/Function_SoundLegacy.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Debug.h"
#include "Files/Sound/Audio_Record.h"
#include "Files/Sound/Audio_SyncGroup.h"
#include "Files/Sound/Audio_Voice.h"
#include "Platform/Console.h"

namespace {

// The three helpers below fix the parameter order to args, argc, n so that the one-letter macros
// can stay short. The argument count travels with each fetch, so SoundArg_Int has what it needs to
// notice an argument the script left out; the handlers that read numbers do not check argc
// themselves.
int32_t ArgInt(const ScriptValue* args, int32_t argc, int32_t n) { return SoundArg_Int(args, argc, n); }
// Used for gains, pitches and track positions in seconds. It hands on what SoundArg_Float returns,
// with no double in between on this side.
float ArgFloat(const ScriptValue* args, int32_t argc, int32_t n) { return SoundArg_Float(args, argc, n); }
// Reads the argument as a double and narrows it to float, which is what the engine's coordinates,
// distances and priorities take. Floats hold whole numbers exactly up to 16777216, so a coordinate
// of 16777217 arrives as 16777216.
float ArgRealF(const ScriptValue* args, int32_t argc, int32_t n) {
    return static_cast<float>(SoundArg_Real(args, argc, n));
}

// These shorthands expand to code that names args and argc, so they work only inside a function
// with parameters of exactly those names, as the SOUND_BUILTIN handlers have. R and F both give a
// float but fetch it through different helpers. The names are so short that they are undefined
// again right after the last handler, before they can collide with anything else.
#define I(n) ArgInt(args, argc, n)
#define R(n) ArgRealF(args, argc, n)
#define F(n) ArgFloat(args, argc, n)
// Leaves the calling handler at once when audio is off, so it has to be the first statement,
// before an argument is read or the engine is touched. The result is then not written, and the
// script sees whatever value the caller had put there. The macro is a bare if without its
// semicolon: the call site supplies that, and it must stand as a statement of its own, not
// directly in front of an else.
#define AUDIO_SWITCH() \
    if (Audio_IsOff()) return

// Takes a double so that the ids, masks and floats returned by the engine all widen on the way in.
// An int32_t or uint32_t is represented exactly; a float keeps its rounded value.
void SetReal(ScriptValue* result, double value) { ScriptValue_SetReal(result, value); }

// --- the deprecated music functions ---------------------------------------------------------------

SOUND_BUILTIN(F_AudioPlayMusic) {
    // The deprecated handlers sit behind the same switch, so with audio off they do not even print
    // their notice. Apart from the notice nothing happens: the sound and loop arguments are
    // accepted, because the name is registered with two, and then ignored.
    AUDIO_SWITCH();
    TraceConsole->Output("audio_play_music :: deprecated function\n");
}
SOUND_BUILTIN(F_AudioStopMusic) {
    AUDIO_SWITCH();
    TraceConsole->Output("audio_stop_music :: deprecated function\n");
}
SOUND_BUILTIN(F_AudioPauseMusic) {
    AUDIO_SWITCH();
    TraceConsole->Output("audio_pause_music :: deprecated function\n");
}
SOUND_BUILTIN(F_AudioResumeMusic) {
    AUDIO_SWITCH();
    TraceConsole->Output("audio_resume_music :: deprecated function\n");
}
SOUND_BUILTIN(F_AudioMusicIsPlaying) {
    AUDIO_SWITCH();
    TraceConsole->Output("audio_music_is_playing :: deprecated function\n");
    // This is the one deprecated music function that answers a question, so it sets an explicit 0
    // and a script testing it takes the not playing branch. The other music handlers leave the
    // result alone.
    SetReal(result, 0.0);
}
SOUND_BUILTIN(F_AudioMusicGain) { AUDIO_SWITCH(); TraceConsole->Output("audio_music_gain :: deprecated function\n"); }

// --- listener --------------------------------------------------------------------------------------

SOUND_BUILTIN(F_ListenerPosition) { AUDIO_SWITCH(); Audio_ListenerSetPosition(0, R(0), R(1), R(2)); }
// The older listener functions carry no listener argument and act on listener 0. Their script
// arguments therefore start at index 0, while the audio_listener_set_ versions name the listener
// first and shift the rest by one.
SOUND_BUILTIN(F_ListenerVelocity) { AUDIO_SWITCH(); Audio_ListenerSetVelocity(0, R(0), R(1), R(2)); }
SOUND_BUILTIN(F_ListenerOrientation) {
    AUDIO_SWITCH();
    // The first three numbers are the look-at vector and the last three the up vector. The order
    // matters, since six plain floats give the compiler no means of catching a swap.
    Audio_ListenerSetOrientation(0, R(0), R(1), R(2), R(3), R(4), R(5));
}
SOUND_BUILTIN(F_ListenerSetPosition) { AUDIO_SWITCH(); Audio_ListenerSetPosition(I(0), R(1), R(2), R(3)); }
SOUND_BUILTIN(F_ListenerSetVelocity) { AUDIO_SWITCH(); Audio_ListenerSetVelocity(I(0), R(1), R(2), R(3)); }
SOUND_BUILTIN(F_ListenerSetOrientation) {
    AUDIO_SWITCH();
    // Same vectors as the call without a listener, moved up by one: argument 0 is the listener, 1
    // to 3 look-at, 4 to 6 up. The highest index read is 6, which is why the table registers seven
    // arguments.
    Audio_ListenerSetOrientation(I(0), R(1), R(2), R(3), R(4), R(5), R(6));
}
// The map goes back to the script as a number, its id, like the other handles of this API.
SOUND_BUILTIN(F_ListenerGetData) { AUDIO_SWITCH(); SetReal(result, Audio_ListenerGetData(I(0))); }
// Equivalent to F_SetMasterGain with listener 0, so both names change the same gain and the later
// call wins.
SOUND_BUILTIN(F_MasterGain) { AUDIO_SWITCH(); Audio_SetMasterGain(0, F(0)); }
SOUND_BUILTIN(F_SetMasterGain) { AUDIO_SWITCH(); Audio_SetMasterGain(I(0), F(1)); }
SOUND_BUILTIN(F_GetMasterGain) { AUDIO_SWITCH(); SetReal(result, Audio_GetMasterGain(I(0))); }
SOUND_BUILTIN(F_FalloffSetModel) { AUDIO_SWITCH(); Audio_FalloffSetModel(I(0)); }
SOUND_BUILTIN(F_GetListenerMask) { AUDIO_SWITCH(); SetReal(result, g_AudioSpace.listenerMask); }
// Writes the shared mask directly instead of going through an Audio_ function, so this handler
// itself recomputes nothing for voices that are already playing. The cast keeps the bit pattern:
// -1 from the script becomes 0xFFFFFFFF, every bit set.
SOUND_BUILTIN(F_SetListenerMask) { AUDIO_SWITCH(); g_AudioSpace.listenerMask = static_cast<uint32_t>(I(0)); }
SOUND_BUILTIN(F_GetListenerInfo) { AUDIO_SWITCH(); SetReal(result, Audio_GetListenerInfo(I(0))); }
// The count is a constant, in line with the older functions that address listener 0 without asking
// for an index.
SOUND_BUILTIN(F_GetListenerCount) { AUDIO_SWITCH(); SetReal(result, 1.0); }
// The mask is unsigned, so a voice with all 32 bits set reads back as 4294967295 and not as -1,
// even if the script set it with -1.
SOUND_BUILTIN(F_SoundGetListenerMask) { AUDIO_SWITCH(); SetReal(result, Audio_SoundGetListenerMask(I(0))); }
SOUND_BUILTIN(F_SoundSetListenerMask) {
    AUDIO_SWITCH();
    // Argument 0 is a voice id here, not a sound id, unlike in most of the audio_sound_ functions.
    // The mask is fetched as a signed integer and reinterpreted, so negative script values select
    // the high bits.
    Audio_SoundSetListenerMask(I(0), static_cast<uint32_t>(I(1)));
}

// --- emitters --------------------------------------------------------------------------------------

SOUND_BUILTIN(F_EmitterPosition) { AUDIO_SWITCH(); Audio_EmitterPosition(I(0), R(1), R(2), R(3)); }
SOUND_BUILTIN(F_EmitterVelocity) { AUDIO_SWITCH(); Audio_EmitterVelocity(I(0), R(1), R(2), R(3)); }
SOUND_BUILTIN(F_EmitterCreate) { AUDIO_SWITCH(); SetReal(result, Audio_EmitterCreate()); }
SOUND_BUILTIN(F_EmitterFree) { AUDIO_SWITCH(); Audio_EmitterFree(I(0)); }
// Yes or no answers are spelled out as 1.0 and 0.0 throughout the family, because they reach the
// script as reals.
SOUND_BUILTIN(F_EmitterExists) { AUDIO_SWITCH(); SetReal(result, Audio_EmitterExists(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_EmitterGain) { AUDIO_SWITCH(); Audio_EmitterGain(I(0), F(1)); }
SOUND_BUILTIN(F_EmitterPitch) { AUDIO_SWITCH(); Audio_EmitterPitch(I(0), F(1)); }
// The order is reference distance, maximum distance, factor. F_PlaySoundAt passes the same three
// in the same order, after its position.
SOUND_BUILTIN(F_EmitterFalloff) { AUDIO_SWITCH(); Audio_EmitterFalloff(I(0), R(1), R(2), R(3)); }
SOUND_BUILTIN(F_EmitterGetGain) { AUDIO_SWITCH(); SetReal(result, Audio_EmitterGetGain(I(0))); }
SOUND_BUILTIN(F_EmitterGetPitch) { AUDIO_SWITCH(); SetReal(result, Audio_EmitterGetPitch(I(0))); }
// One body serves six built-ins. A handler receives nothing but the script's arguments, so the
// wanted component cannot be passed at run time; it is fixed at compile time, and each
// instantiation is a separate function the table can point to. The table uses 0, 1, 2 for x, y, z
// and 3, 4, 5 for the velocity, so F_EmitterGet<4> answers audio_emitter_get_vy. These numbers
// must agree with what Audio_EmitterGetComponent expects.
template <int32_t Component>
SOUND_BUILTIN(F_EmitterGet) {
    AUDIO_SWITCH();
    SetReal(result, Audio_EmitterGetComponent(I(0), Component));
}
SOUND_BUILTIN(F_EmitterGetListenerMask) { AUDIO_SWITCH(); SetReal(result, Audio_EmitterGetListenerMask(I(0))); }
SOUND_BUILTIN(F_EmitterSetListenerMask) {
    AUDIO_SWITCH();
    // Same conversion as for a voice's mask: the signed integer is reinterpreted bit for bit, so
    // -2 becomes 0xFFFFFFFE, every bit but the lowest.
    Audio_EmitterSetListenerMask(I(0), static_cast<uint32_t>(I(1)));
}

// --- playing -----------------------------------------------------------------------------------------

SOUND_BUILTIN(F_AudioSystem) { AUDIO_SWITCH(); SetReal(result, g_Audio.newAudio ? 1.0 : 0.0); }
// Looping needs a value of at least 1 after conversion to an integer, so 0 and negative values
// play the sound once. The number returned is the new voice's id, which the functions taking a
// sound or a voice accept later on.
SOUND_BUILTIN(F_PlaySound) { AUDIO_SWITCH(); SetReal(result, Audio_PlaySound(I(0), R(1), I(2) >= 1)); }
// Mind the argument order, which differs from audio_play_sound: the emitter comes first, and the
// loop flag stands before the priority. Exchanging the last two would still compile, because a
// bool and a float convert to each other silently.
SOUND_BUILTIN(F_PlaySoundOn) { AUDIO_SWITCH(); SetReal(result, Audio_PlaySoundOn(I(0), I(1), I(2) >= 1, R(3))); }
SOUND_BUILTIN(F_PlaySoundAt) {
    AUDIO_SWITCH();
    // Nine arguments in script order: sound, position, reference distance, maximum distance,
    // factor, loop, priority. On an integer, the test above 0 is the same as the test for at least
    // 1 in the other play functions.
    SetReal(result, Audio_PlaySoundAt(I(0), R(1), R(2), R(3), R(4), R(5), R(6), I(7) > 0, R(8)));
}
// One integer covers both uses: a sound's id or the id of a single voice. Voice ids are counted up
// from kAudioVoiceBase + 1, which sets them apart from the small asset indices, and the engine
// function sorts out which was meant.
SOUND_BUILTIN(F_StopSound) { AUDIO_SWITCH(); Audio_StopSound(I(0)); }
SOUND_BUILTIN(F_PauseSound) { AUDIO_SWITCH(); Audio_PauseSound(I(0)); }
SOUND_BUILTIN(F_ResumeSound) { AUDIO_SWITCH(); Audio_ResumeSound(I(0)); }
SOUND_BUILTIN(F_PauseAll) { AUDIO_SWITCH(); Audio_PauseAll(); }
SOUND_BUILTIN(F_ResumeAll) { AUDIO_SWITCH(); Audio_ResumeAll(); }
SOUND_BUILTIN(F_IsPlaying) { AUDIO_SWITCH(); SetReal(result, Audio_IsPlaying(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_IsPaused) { AUDIO_SWITCH(); SetReal(result, Audio_IsPaused(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_Exists) { AUDIO_SWITCH(); SetReal(result, Audio_Exists(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_GetType) { AUDIO_SWITCH(); SetReal(result, Audio_GetType(I(0))); }
// Changing the count empties the voice table, as the voice header notes, so voice ids a script
// kept from before the change no longer lead to a voice.
SOUND_BUILTIN(F_ChannelNum) { AUDIO_SWITCH(); Audio_SetChannelCount(I(0)); }
// The third argument is a duration in milliseconds, which the engine turns into a number of frames
// at the room's speed for a fade.
SOUND_BUILTIN(F_SoundGain) { AUDIO_SWITCH(); Audio_SoundGain(I(0), F(1), I(2)); }
SOUND_BUILTIN(F_SoundPitch) { AUDIO_SWITCH(); Audio_SoundPitch(I(0), F(1)); }
SOUND_BUILTIN(F_StopAll) { AUDIO_SWITCH(); Audio_StopAll(); }
SOUND_BUILTIN(F_SoundLength) { AUDIO_SWITCH(); SetReal(result, Audio_SoundLength(I(0))); }
// The gain is stored as a float and widened here, so a gain of 0.1 reads back as about
// 0.100000001. Scripts that compare it for equality with what they set can miss.
SOUND_BUILTIN(F_SoundGetGain) { AUDIO_SWITCH(); SetReal(result, Audio_SoundGetGain(I(0))); }
SOUND_BUILTIN(F_SoundGetPitch) { AUDIO_SWITCH(); SetReal(result, Audio_SoundGetPitch(I(0))); }
SOUND_BUILTIN(F_GetName) { AUDIO_SWITCH(); ScriptValue_SetString(result, Audio_GetName(I(0))); }
SOUND_BUILTIN(F_SetTrackPosition) { AUDIO_SWITCH(); Audio_SetTrackPosition(I(0), F(1)); }
// Seconds in both directions, as floats, so a position read here can be passed to
// audio_sound_set_track_position without conversion.
SOUND_BUILTIN(F_GetTrackPosition) { AUDIO_SWITCH(); SetReal(result, Audio_GetTrackPosition(I(0))); }

// --- audio groups: what needs no group loader ----------------------------------------------------------

SOUND_BUILTIN(F_GroupLoad) { AUDIO_SWITCH(); SetReal(result, AudioGroup_LoadFile(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_GroupUnload) { AUDIO_SWITCH(); SetReal(result, AudioGroup_Unload(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_GroupLoadProgress) { AUDIO_SWITCH(); SetReal(result, AudioGroup_LoadProgress(I(0))); }
SOUND_BUILTIN(F_GroupName) { AUDIO_SWITCH(); ScriptValue_SetString(result, AudioGroup_Name(I(0))); }
SOUND_BUILTIN(F_CreateBufferSound) {
    AUDIO_SWITCH();
    // The six integers go through unchanged and in script order, with the offset and length before
    // the channels. All have the same type, so the compiler would not notice two of them
    // exchanged.
    SetReal(result, Audio_CreateBufferSound(I(0), I(1), I(2), I(3), I(4), I(5)));
}
// The script gets 1 or 0 back from this free, as it does from F_FreePlayQueue, whereas
// F_EmitterFree and F_DestroySyncGroup leave the result unset.
SOUND_BUILTIN(F_FreeBufferSound) { AUDIO_SWITCH(); SetReal(result, Audio_FreeBufferSound(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_CreatePlayQueue) { AUDIO_SWITCH(); SetReal(result, Audio_CreatePlayQueue(I(0), I(1), I(2))); }
SOUND_BUILTIN(F_FreePlayQueue) { AUDIO_SWITCH(); SetReal(result, Audio_FreePlayQueue(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_QueueSound) { AUDIO_SWITCH(); SetReal(result, Audio_QueueSound(I(0), I(1), I(2), I(3))); }
// Starting obeys the audio switch while stopping does not, and the arguments differ too: this one
// takes a recorder, F_StopRecording the channel.
SOUND_BUILTIN(F_StartRecording) { AUDIO_SWITCH(); SetReal(result, Audio_StartRecording(I(0))); }
// Runs even with audio off: a recorder may outlive the switch.
SOUND_BUILTIN(F_StopRecording) { SetReal(result, Audio_StopRecording(I(0))); }
SOUND_BUILTIN(F_GetRecorderCount) { AUDIO_SWITCH(); SetReal(result, Audio_GetRecorderCount()); }
SOUND_BUILTIN(F_GetRecorderInfo) { AUDIO_SWITCH(); SetReal(result, Audio_GetRecorderInfo(I(0))); }
// Arg_GetString is given no argument count, unlike the numeric helpers, so the check for at least
// one argument has to happen here; otherwise a call without arguments would read past the array.
// In that case Audio_CreateStream receives a null name.
SOUND_BUILTIN(F_CreateStream) { AUDIO_SWITCH(); SetReal(result, Audio_CreateStream(argc > 0 ? Arg_GetString(args, 0) : nullptr)); }
SOUND_BUILTIN(F_DestroyStream) { AUDIO_SWITCH(); SetReal(result, Audio_DestroyStream(I(0))); }
SOUND_BUILTIN(F_GroupIsLoaded) { AUDIO_SWITCH(); SetReal(result, Audio_GroupIsLoaded(I(0)) ? 1.0 : 0.0); }
// --- sync groups and the debug displays ------------------------------------------------------------

SOUND_BUILTIN(F_CreateSyncGroup) { AUDIO_SWITCH(); SetReal(result, Audio_CreateSyncGroup(R(0) > 0.0f)); }
SOUND_BUILTIN(F_DestroySyncGroup) { AUDIO_SWITCH(); Audio_DestroySyncGroup(I(0)); }
SOUND_BUILTIN(F_PlayInSyncGroup) { AUDIO_SWITCH(); SetReal(result, Audio_PlayInSyncGroup(I(0), I(1))); }
SOUND_BUILTIN(F_StartSyncGroup) { AUDIO_SWITCH(); Audio_StartSyncGroup(I(0)); }
SOUND_BUILTIN(F_PauseSyncGroup) { AUDIO_SWITCH(); Audio_PauseSyncGroup(I(0)); }
SOUND_BUILTIN(F_ResumeSyncGroup) { AUDIO_SWITCH(); Audio_ResumeSyncGroup(I(0)); }
SOUND_BUILTIN(F_StopSyncGroup) { AUDIO_SWITCH(); Audio_StopSyncGroup(I(0)); }
SOUND_BUILTIN(F_SyncGroupTrackPos) { AUDIO_SWITCH(); SetReal(result, Audio_SyncGroupGetTrackPos(I(0))); }
SOUND_BUILTIN(F_SyncGroupIsPlaying) { AUDIO_SWITCH(); SetReal(result, Audio_SyncGroupIsPlaying(I(0)) ? 1.0 : 0.0); }
SOUND_BUILTIN(F_SyncGroupDebug) { AUDIO_SWITCH(); Audio_SyncGroupDebug(I(0)); }
// Like the sync group's loop flag, a value above 0 switches the display on and anything else
// switches it off.
SOUND_BUILTIN(F_AudioDebug) { AUDIO_SWITCH(); Audio_Debug(R(0) > 0.0f); }

// The engine is addressed by sound id, so stopping a group means walking the asset table and
// stopping the members one at a time. An asset's index is its id, and empty slots are skipped
// before their group is read. With groups 1, 0, empty, 1 in slots 0 to 3, a call for group 1 stops
// sounds 0 and 3. A group without members is simply no work.
SOUND_BUILTIN(F_GroupStopAll) {
    AUDIO_SWITCH();
    const int32_t group = I(0);
    for (size_t id = 0; id < g_Audio.assets.size(); ++id)
        if (g_Audio.assets[id] != nullptr && g_Audio.assets[id]->group == group)
            Audio_StopSound(static_cast<int32_t>(id));
}
// Follows the same walk as F_GroupStopAll and sets the gain on each member sound; no gain is
// stored for the group here, so an asset that joins the table later is not affected by an earlier
// call. The arguments are read once before the loop, which gives all members the same gain and
// fade time.
SOUND_BUILTIN(F_GroupSetGain) {
    AUDIO_SWITCH();
    const int32_t group = I(0);
    const float gain = F(1);
    const int32_t milliseconds = I(2);
    for (size_t id = 0; id < g_Audio.assets.size(); ++id)
        if (g_Audio.assets[id] != nullptr && g_Audio.assets[id]->group == group)
            Audio_SoundGain(static_cast<int32_t>(id), gain, milliseconds);
}

#undef I
#undef R
#undef F
#undef AUDIO_SWITCH

// --- registration ----------------------------------------------------------------------------------------

struct Registration {
    // Points to a string literal, which lives as long as the program. Function_Sound_Info hands
    // this pointer out without copying, so a name built at run time would need the same lifetime.
    const char* name;
    BuiltinFunctionHandler handler;
    // The count registered with the script system. It must be at least one more than the highest
    // index the handler reads: F_PlaySoundAt reads up to index 8 and is registered with 9.
    int32_t argumentCount;
};

// The single list behind registration, count and lookup: a new built-in needs its handler and one
// row here, and the size follows by itself. The position of a row is its index in
// Function_Sound_Info, so inserting in the middle shifts the later ones. Several names may share a
// handler, as the effect and 3D functions do with F_SoundAccepted, each keeping its own argument
// count. The handlers of the first two blocks are declared in the legacy header.
const Registration kSoundFamily[] = {
    // the legacy layer
    {"sound_play", F_SoundPlay, 1},                             // (sound)
    {"sound_loop", F_SoundLoop, 1},                             // (sound)
    {"sound_stop", F_SoundStop, 1},                             // (sound)
    {"sound_stop_all", F_SoundStopAll, 0},                      // ()
    {"sound_isplaying", F_SoundIsPlaying, 1},                   // (sound) -> bool
    {"sound_volume", F_SoundVolume, 2},                         // (sound, volume)
    {"sound_fade", F_SoundFade, 3},                             // (sound, volume, ms)
    {"sound_pan", F_SoundAccepted, 2},                          // (sound, pan)
    {"sound_background_tempo", F_SoundIgnored, 1},              // (factor)
    {"sound_global_volume", F_SoundGlobalVolume, 1},            // (volume)
    {"sound_set_search_directory", F_SoundIgnored, 1},          // (directory)
    {"sound_effect_set", F_SoundAccepted, 2},                   // (sound, effects)
    {"sound_effect_chorus", F_SoundAccepted, 8},                // (sound, wet, depth, feedback, frequency, wave, delay, phase)
    {"sound_effect_compressor", F_SoundAccepted, 7},            // (sound, gain, attack, release, threshold, ratio, delay)
    {"sound_effect_echo", F_SoundAccepted, 6},                  // (sound, wet, feedback, leftdelay, rightdelay, pandelay)
    {"sound_effect_flanger", F_SoundAccepted, 8},               // (sound, wet, depth, feedback, frequency, wave, delay, phase)
    {"sound_effect_gargle", F_SoundAccepted, 3},                // (sound, rate, wave)
    {"sound_effect_equalizer", F_SoundAccepted, 4},             // (sound, center, bandwidth, gain)
    {"sound_effect_reverb", F_SoundAccepted, 5},                // (sound, gain, mix, time, ratio)
    {"sound_3d_set_sound_position", F_SoundAccepted, 4},        // (sound, x, y, z)
    {"sound_3d_set_sound_velocity", F_SoundAccepted, 4},        // (sound, x, y, z)
    {"sound_3d_set_sound_distance", F_SoundAccepted, 3},        // (sound, min, max)
    {"sound_3d_set_sound_cone", F_SoundAccepted, 7},            // (sound, x, y, z, anglein, angleout, voloutside)
    // CD audio and the media control interface
    {"cd_init", F_CdInit, 0},                                   // ()
    {"cd_present", F_CdPresent, 0},                             // () -> bool
    {"cd_number", F_CdNumber, 0},                               // () -> tracks
    {"cd_playing", F_CdPlaying, 0},                             // () -> bool
    {"cd_paused", F_CdPaused, 0},                               // () -> bool
    {"cd_track", F_CdTrack, 0},                                 // () -> track
    {"cd_length", F_CdLength, 0},                               // () -> ms
    {"cd_track_length", F_CdTrackLength, 1},                    // (track) -> ms
    {"cd_position", F_CdPosition, 0},                           // () -> ms
    {"cd_track_position", F_CdTrackPosition, 0},                // () -> ms
    {"cd_play", F_CdPlay, 2},                                   // (first, last)
    {"cd_stop", F_CdStop, 0},                                   // ()
    {"cd_pause", F_CdPause, 0},                                 // ()
    {"cd_resume", F_CdResume, 0},                               // ()
    {"cd_set_position", F_CdSetPosition, 1},                    // (ms)
    {"cd_set_track_position", F_CdSetTrackPosition, 1},         // (ms)
    {"cd_open_door", F_CdOpenDoor, 0},                          // ()
    {"cd_close_door", F_CdCloseDoor, 0},                        // ()
    {"MCI_command", F_MciCommand, 1},                           // (command) -> text
    // the new-audio engine
    {"audio_listener_position", F_ListenerPosition, 3},            // (x, y, z)
    {"audio_listener_velocity", F_ListenerVelocity, 3},            // (vx, vy, vz)
    {"audio_listener_orientation", F_ListenerOrientation, 6},      // (lookat x, y, z, up x, y, z)
    {"audio_emitter_position", F_EmitterPosition, 4},              // (emitter, x, y, z)
    {"audio_emitter_velocity", F_EmitterVelocity, 4},              // (emitter, vx, vy, vz)
    {"audio_system", F_AudioSystem, 0},                            // () -> 1 new audio, 0 legacy
    {"audio_emitter_create", F_EmitterCreate, 0},                  // () -> emitter
    {"audio_emitter_free", F_EmitterFree, 1},                      // (emitter)
    {"audio_play_sound", F_PlaySound, 3},                          // (sound, priority, loop) -> voice
    {"audio_play_sound_on", F_PlaySoundOn, 4},                     // (emitter, sound, loop, priority) -> voice
    {"audio_play_sound_at", F_PlaySoundAt, 9},                     // (sound, x, y, z, ref, max, factor, loop, prio) -> voice
    {"audio_falloff_set_model", F_FalloffSetModel, 1},             // (model)
    {"audio_stop_sound", F_StopSound, 1},                          // (sound or voice)
    {"audio_pause_sound", F_PauseSound, 1},                        // (sound or voice)
    {"audio_resume_sound", F_ResumeSound, 1},                      // (sound or voice)
    {"audio_pause_all", F_PauseAll, 0},                            // ()
    {"audio_resume_all", F_ResumeAll, 0},                          // ()
    {"audio_is_playing", F_IsPlaying, 1},                          // (sound or voice) -> bool
    {"audio_is_paused", F_IsPaused, 1},                            // (sound or voice) -> bool
    {"audio_exists", F_Exists, 1},                                 // (sound or voice) -> bool
    {"audio_master_gain", F_MasterGain, 1},                        // (gain)
    {"audio_emitter_exists", F_EmitterExists, 1},                  // (emitter) -> bool
    {"audio_get_type", F_GetType, 1},                              // (sound) -> 1 streamed, 0 in memory, -1
    {"audio_emitter_gain", F_EmitterGain, 2},                      // (emitter, gain)
    {"audio_emitter_pitch", F_EmitterPitch, 2},                    // (emitter, pitch)
    {"audio_emitter_falloff", F_EmitterFalloff, 4},                // (emitter, reference, max, factor)
    {"audio_channel_num", F_ChannelNum, 1},                        // (channels)
    {"audio_play_music", F_AudioPlayMusic, 2},                     // (sound, loop): deprecated
    {"audio_stop_music", F_AudioStopMusic, 0},                     // (): deprecated
    {"audio_pause_music", F_AudioPauseMusic, 0},                   // (): deprecated
    {"audio_resume_music", F_AudioResumeMusic, 0},                 // (): deprecated
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},          // () -> 0: deprecated
    {"audio_music_gain", F_AudioMusicGain, 2},                     // (gain, time): deprecated
    {"audio_sound_gain", F_SoundGain, 3},                          // (sound or voice, gain, ms)
    {"audio_sound_pitch", F_SoundPitch, 2},                        // (sound or voice, pitch)
    {"audio_stop_all", F_StopAll, 0},                              // ()
    {"audio_sound_length", F_SoundLength, 1},                      // (sound or voice) -> seconds
    {"audio_emitter_get_gain", F_EmitterGetGain, 1},               // (emitter) -> gain
    {"audio_emitter_get_pitch", F_EmitterGetPitch, 1},             // (emitter) -> pitch
    {"audio_emitter_get_x", F_EmitterGet<0>, 1},                   // (emitter) -> x
    {"audio_emitter_get_y", F_EmitterGet<1>, 1},                   // (emitter) -> y
    {"audio_emitter_get_z", F_EmitterGet<2>, 1},                   // (emitter) -> z
    {"audio_emitter_get_vx", F_EmitterGet<3>, 1},                  // (emitter) -> vx
    {"audio_emitter_get_vy", F_EmitterGet<4>, 1},                  // (emitter) -> vy
    {"audio_emitter_get_vz", F_EmitterGet<5>, 1},                  // (emitter) -> vz
    {"audio_listener_set_position", F_ListenerSetPosition, 4},     // (listener, x, y, z)
    {"audio_listener_set_velocity", F_ListenerSetVelocity, 4},     // (listener, vx, vy, vz)
    {"audio_listener_set_orientation", F_ListenerSetOrientation, 7},  // (listener, lookat x, y, z, up x, y, z)
    {"audio_listener_get_data", F_ListenerGetData, 1},             // (listener) -> map
    {"audio_set_master_gain", F_SetMasterGain, 2},                 // (listener, gain)
    {"audio_get_master_gain", F_GetMasterGain, 1},                 // (listener) -> gain
    {"audio_sound_get_gain", F_SoundGetGain, 1},                   // (sound or voice) -> gain
    {"audio_sound_get_pitch", F_SoundGetPitch, 1},                 // (sound or voice) -> pitch
    {"audio_get_name", F_GetName, 1},                              // (sound or voice) -> text
    {"audio_sound_set_track_position", F_SetTrackPosition, 2},     // (sound or voice, seconds)
    {"audio_sound_get_track_position", F_GetTrackPosition, 1},     // (sound or voice) -> seconds
    {"audio_group_load", F_GroupLoad, 1},                             // (group) -> bool
    {"audio_group_unload", F_GroupUnload, 1},                      // (group) -> bool
    {"audio_group_is_loaded", F_GroupIsLoaded, 1},                 // (group) -> bool
    {"audio_group_load_progress", F_GroupLoadProgress, 1},         // (group) -> percent, -1 failed
    {"audio_group_name", F_GroupName, 1},                           // (group) -> text
    {"audio_group_stop_all", F_GroupStopAll, 1},                   // (group)
    {"audio_group_set_gain", F_GroupSetGain, 3},                   // (group, gain, ms)
    {"audio_create_buffer_sound", F_CreateBufferSound, 6},           // (buffer, format, rate, offset, length, chans) -> sound
    {"audio_free_buffer_sound", F_FreeBufferSound, 1},                // (sound)
    {"audio_create_play_queue", F_CreatePlayQueue, 3},               // (format, rate, channels) -> queue
    {"audio_free_play_queue", F_FreePlayQueue, 1},                    // (queue)
    {"audio_queue_sound", F_QueueSound, 4},                           // (queue, buffer, offset, length)
    {"audio_start_recording", F_StartRecording, 1},                 // (recorder) -> buffer
    {"audio_stop_recording", F_StopRecording, 1},                    // (channel): runs even with audio off
    {"audio_get_recorder_count", F_GetRecorderCount, 0},              // () -> count
    {"audio_get_recorder_info", F_GetRecorderInfo, 1},               // (recorder) -> map
    {"audio_sound_get_listener_mask", F_SoundGetListenerMask, 1},  // (voice) -> mask
    {"audio_sound_set_listener_mask", F_SoundSetListenerMask, 2},  // (voice, mask)
    {"audio_emitter_get_listener_mask", F_EmitterGetListenerMask, 1},  // (emitter) -> mask
    {"audio_emitter_set_listener_mask", F_EmitterSetListenerMask, 2},  // (emitter, mask)
    {"audio_get_listener_mask", F_GetListenerMask, 0},             // () -> mask
    {"audio_set_listener_mask", F_SetListenerMask, 1},             // (mask)
    {"audio_get_listener_info", F_GetListenerInfo, 1},             // (listener) -> map
    {"audio_get_listener_count", F_GetListenerCount, 0},           // () -> 1
    {"audio_create_sync_group", F_CreateSyncGroup, 1},          // (loop) -> group
    {"audio_destroy_sync_group", F_DestroySyncGroup, 1},          // (group)
    {"audio_play_in_sync_group", F_PlayInSyncGroup, 4},         // (group, sound, ...) -> voice
    {"audio_start_sync_group", F_StartSyncGroup, 1},            // (group)
    {"audio_pause_sync_group", F_PauseSyncGroup, 1},            // (group)
    {"audio_resume_sync_group", F_ResumeSyncGroup, 1},           // (group)
    {"audio_stop_sync_group", F_StopSyncGroup, 1},             // (group)
    {"audio_sync_group_get_track_pos", F_SyncGroupTrackPos, 1},    // (group) -> seconds
    {"audio_sync_group_debug", F_SyncGroupDebug, 1},            // (group)
    {"audio_sync_group_is_playing", F_SyncGroupIsPlaying, 1},       // (group) -> bool
    {"audio_create_stream", F_CreateStream, 1},                      // (file name) -> sound
    {"audio_destroy_stream", F_DestroyStream, 1},                    // (sound)
    {"audio_debug", F_AudioDebug, 1},                       // (enable)
};

}  // namespace

// Adds the rows in table order, so if a name were listed twice, what happens would be up to
// Code_Function_Add; nothing here looks for duplicates.
void Function_Sound_Register() {
    for (const Registration& entry : kSoundFamily)
        Code_Function_Add(entry.name, entry.handler, entry.argumentCount, false);
}

// Derived from the array itself, so it cannot drift from the table. The cast to a signed type lets
// callers and Function_Sound_Info compare it with a signed index without a mixed-sign comparison.
int32_t Function_Sound_Count() { return static_cast<int32_t>(std::size(kSoundFamily)); }

// Gives code outside this file a view of the table, which is private to the unnamed namespace,
// without exposing the handlers. Valid indices run from 0 to Function_Sound_Count() - 1.
SoundBuiltinInfo Function_Sound_Info(int32_t index) {
    // Negative indices and the count itself are both out of range and yield a null name with 0
    // arguments. Callers have to test the name, since 0 arguments is also a normal answer, for
    // example for audio_stop_all.
    if (index < 0 || index >= Function_Sound_Count()) return {nullptr, 0};
    return {kSoundFamily[index].name, kSoundFamily[index].argumentCount};
}

