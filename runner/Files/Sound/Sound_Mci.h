#pragma once
// The media control interface: command strings in, a reply text and an error
// code out, with a text for every error. The runner's own back end knows the
// command forms the legacy music and the CD built-ins send and nothing else:
//
//   open "<file>" type mpegvideo alias MediaFile<n>    an MP3 file (Sound_MciMedia.h)
//   open cdaudio | close <device>
//   set <device> time format milliseconds|ms|tmsf [wait]
//   set MediaFile<n> seek exactly on|off
//   set cdaudio door open|closed [wait]
//   play <device> [from <position> [to <position>]] [repeat] [wait]
//   stop <device> | pause <device> | seek <device> to start|<position>
//   status <device> mode | media present | number of tracks | position | length [track <n>] [wait]
//   setaudio MediaFile<n> volume to <0..1000>
//
// Any other text is refused with an error and an empty reply. A file name is
// one quoted word: it is never read as a keyword, and a name holding '"' is
// refused. There is no audio CD here: "cdaudio" opens, reports no media
// ("status cdaudio media present" is "false", its mode "not ready"), and every
// command that needs a disc fails with "no media".
//
// The back end is a seam: tests put a recording one in its place.

#include <cstdint>
#include <string>

enum MciError : uint32_t {
    MCI_OK = 0,
    MCI_ERROR_UNRECOGNISED_COMMAND,
    MCI_ERROR_UNRECOGNISED_KEYWORD,
    MCI_ERROR_BAD_STRING,
    MCI_ERROR_INVALID_DEVICE,
    MCI_ERROR_DUPLICATE_ALIAS,
    MCI_ERROR_FILE_NOT_FOUND,
    MCI_ERROR_CANNOT_PLAY,
    MCI_ERROR_NO_MEDIA,
    MCI_ERROR_NOT_READY,
    MCI_ERROR_BAD_INTEGER,
    MCI_ERROR_TOO_MANY_DEVICES,
    MCI_ERROR_COUNT
};

struct MciBackEnd {
    // Carries out one command; MCI_OK or an error code. `reply` (may be null) gets the answer.
    uint32_t (*send)(const char* command, std::string* reply);
    // The text of an error code.
    const char* (*errorText)(uint32_t code);
};

// Puts a back end in place of the runner's own; null puts the runner's own back.
void Mci_SetBackEnd(const MciBackEnd* backEnd);
uint32_t Mci_Send(const char* command, std::string* reply);
const char* Mci_ErrorText(uint32_t code);

// The runner's own back end, for callers that must reach it whatever is installed.
uint32_t Mci_OwnSend(const char* command, std::string* reply);
const char* Mci_OwnErrorText(uint32_t code);

// printf into a string of any length (command texts are never cut).
std::string Mci_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
