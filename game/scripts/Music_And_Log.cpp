// Music, sound effects and the game log: one music voice at the music
// volume, two effect voices at the effect volume, trace lines made of
// bracketed parts (to the debug output or the log file), and errors shown to
// the player.

#include "Shell.h"

using namespace Shell;

namespace {

// Voice priorities: music under the effects, the high effect over the low one.
constexpr double kMusicPriority = 1, kHighPriority = 2, kLowPriority = 3;

// The gain of a volume 0 to 100: none while audio is off.
Local GainOf(const Var& volume) { return Cond(Global(G::CfgAudioEnable)) ? Local(Num(volume) / 100) : Local(0.0); }

// PlaySoundHi and PlaySoundLo: the same steps on their own voice and priority.
void PlayEffect(CInstance* self, CInstance* other, const ScriptValue& sound, int32_t voiceSlot, double priority) {
    CODE_FRAME(voiceSlot == G::LastHiSoundInst ? "pfl_Script_PlaySoundHi" : "pfl_Script_PlaySoundLo");
    LINE(1);
    if (!Cond(Call(B::audio_exists, self, other, sound))) return;
    LINE(2);
    Global(voiceSlot) = kNoone;
    Local gain = GainOf(Global(G::CfgSound));
    LINE(3);
    if (Gt(Global(G::CfgSound), 0)) {
        Global(voiceSlot) = Call(B::audio_play_sound, self, other, sound, priority, 0);
        Call(B::audio_sound_gain, self, other, Global(voiceSlot), gain, 0);
    }
}

}  // namespace

// PlayMusic(sound, loop): keeps one track playing at the music volume.
ScriptValue* pfl_Script_PlayMusic(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                  ScriptValue** args) {
    CODE_FRAME("pfl_Script_PlayMusic");
    const ScriptValue& sound = ARG(0);
    const ScriptValue& loop = ARG(1);
    LINE(1);
    if (!Cond(Call(B::audio_exists, self, other, sound))) return result;
    LINE(2);
    if (Gt(Global(G::CfgMusic), 0) && Cond(Call(B::audio_is_playing, self, other, sound)) &&
        Cond(Call(B::audio_exists, self, other, Global(G::LastMusicInst)))) {
        Local gain = GainOf(Global(G::CfgMusic));
        if (Ne(gain, Global(G::LastMusicGain))) {
            Global(G::LastMusicGain) = gain;
            Call(B::audio_sound_gain, self, other, Global(G::LastMusicInst), gain, 1);
        }
        return result;
    }
    LINE(3);
    Call(B::audio_stop_all, self, other);
    Global(G::LastMusicInst) = kNoone;
    if (Gt(Global(G::CfgMusic), 0)) {
        Global(G::LastMusicInst) = Call(B::audio_play_sound, self, other, sound, kMusicPriority, loop);
        Local gain = GainOf(Global(G::CfgMusic));
        Global(G::LastMusicGain) = gain;
        Call(B::audio_sound_gain, self, other, Global(G::LastMusicInst), gain, 1);
    }
    return result;
}

// PlaySoundHi(sound): an effect on the high voice (priority 2).
ScriptValue* pfl_Script_PlaySoundHi(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    PlayEffect(self, other, ARG(0), G::LastHiSoundInst, kHighPriority);
    return result;
}

// PlaySoundLo(sound): an effect on the low voice (priority 3).
ScriptValue* pfl_Script_PlaySoundLo(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    PlayEffect(self, other, ARG(0), G::LastLoSoundInst, kLowPriority);
    return result;
}

// DLog(...): one trace line while Debug is on. Each argument becomes "[text] ";
// a text holding "=" leaves its bracket open for the next argument.
ScriptValue* pfl_Script_DLog(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                             ScriptValue** args) {
    CODE_FRAME("pfl_Script_DLog");
    LINE(1);
    // Before start-up has set the switch, it counts as off.
    if (Global(G::Debug).Ptr()->Kind() == VALUE_UNDEFINED || Eq(Global(G::Debug), 0)) return result;
    LINE(2);
    Local line("");
    bool open = false;
    for (int32_t i = 0; i < argc; ++i) {
        Local text = Str(self, other, ARG(i));
        if (!open) line = line + "[";
        line = line + text;
        open = Gt(Call(B::string_pos, self, other, "=", text), 0);
        if (!open) line = line + "] ";
    }
    LINE(3);
    if (Eq(Global(G::LogOnFile), 0)) {
        Call(B::show_debug_message, self, other, line);
        return result;
    }
    LINE(4);
    Local file;
    if (Eq(Global(G::LogOnFile), -1)) {
        file = Call(B::file_text_open_write, self, other, Global(G::CfgLogFile));
        Global(G::LogOnFile) = 1;
    } else {
        file = Call(B::file_text_open_append, self, other, Global(G::CfgLogFile));
    }
    Call(B::file_text_write_string, self, other, file, line);
    Call(B::file_text_writeln, self, other, file);
    Call(B::file_text_close, self, other, file);
    return result;
}

// ELog(message): "<id> Error: <message>" to the log and to the player's error box.
ScriptValue* pfl_Script_ELog(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                             ScriptValue** args) {
    CODE_FRAME("pfl_Script_ELog");
    LINE(1);
    Local text = Join(Str(self, other, Global(G::CfgGameId)), " Error: ", ARG(0));
    LINE(2);
    CallScript(pfl_Script_DLog, self, other, text);
    LINE(3);
    Call(B::show_error, self, other, text, 0);
    return result;
}
