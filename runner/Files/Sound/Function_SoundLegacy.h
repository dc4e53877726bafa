#pragma once
// The Sound family's handlers of the legacy layer (sound_), of audio CD (cd_)
// and MCI_command; Function_Sound.cpp registers them in the family's order.
// sound_ handlers return at once while audio is off or the new-audio engine
// runs (sound_stop reads its argument first); a missing sound raises the
// script error "Sound does not exist." (sound_isplaying answers false). The
// cd_ handlers and MCI_command have no switch.

#include "Files/Sound/Function_SoundArgs.h"

SOUND_BUILTIN(F_SoundPlay);
SOUND_BUILTIN(F_SoundLoop);
SOUND_BUILTIN(F_SoundStop);
SOUND_BUILTIN(F_SoundStopAll);
SOUND_BUILTIN(F_SoundIsPlaying);
SOUND_BUILTIN(F_SoundVolume);
SOUND_BUILTIN(F_SoundFade);
SOUND_BUILTIN(F_SoundGlobalVolume);
// sound_pan, the effects and the 3-D settings: the sound is checked and
// loaded, its arguments read, and nothing else changes.
SOUND_BUILTIN(F_SoundAccepted);
// sound_background_tempo, sound_set_search_directory: the argument is read.
SOUND_BUILTIN(F_SoundIgnored);

SOUND_BUILTIN(F_CdInit);
SOUND_BUILTIN(F_CdPresent);
SOUND_BUILTIN(F_CdNumber);
SOUND_BUILTIN(F_CdPlaying);
SOUND_BUILTIN(F_CdPaused);
SOUND_BUILTIN(F_CdTrack);
SOUND_BUILTIN(F_CdLength);
SOUND_BUILTIN(F_CdTrackLength);
SOUND_BUILTIN(F_CdPosition);
SOUND_BUILTIN(F_CdTrackPosition);
SOUND_BUILTIN(F_CdPlay);
SOUND_BUILTIN(F_CdStop);
SOUND_BUILTIN(F_CdPause);
SOUND_BUILTIN(F_CdResume);
SOUND_BUILTIN(F_CdSetPosition);
SOUND_BUILTIN(F_CdSetTrackPosition);
SOUND_BUILTIN(F_CdOpenDoor);
SOUND_BUILTIN(F_CdCloseDoor);
SOUND_BUILTIN(F_MciCommand);
