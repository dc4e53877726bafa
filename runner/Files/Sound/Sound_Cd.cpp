/*
 * Drives an audio CD by sending text commands to the device name cdaudio and parsing the text that
 * comes back. Queries and actions first make sure the device is open, and most go on only when it
 * reports a disc. The time format is state held by the device, so a function sets the format it
 * needs right before using it; those that switch to milliseconds set tmsf (track, minute, second,
 * frame) again afterwards. Replies are cut to a fixed length and read as numbers or compared as
 * words.
 */
#include "Files/Sound/Sound_Cd.h"

#include <cstdlib>

#include "Files/Sound/Sound_Mci.h"

namespace {

constexpr size_t kCdReplyLength = 19;       // what the CD operations read of a reply
constexpr size_t kCommandReplyLength = 255;  // what MCI_command returns of one

// The reply starts empty and stays so when nothing is written to it, which Number then reads as 0.
std::string Ask(const std::string& command, size_t length = kCdReplyLength) {
    std::string reply;
    Mci_Send(command.c_str(), &reply);
    if (reply.size() > length) reply.resize(length);
    return reply;
}

// For commands whose reply does not matter.
void Tell(const std::string& command) { Mci_Send(command.c_str(), nullptr); }

// The reply as an integer, as atoi reads it (0 for none).
int32_t Number(const std::string& reply) { return static_cast<int32_t>(std::atoi(reply.c_str())); }

// Two characters of the reply from `at`, as an integer (0 when the reply is shorter than `need`).
int32_t Field(const std::string& reply, size_t at, size_t need) {
    return reply.size() >= need ? Number(reply.substr(at, 2)) : 0;
}

// In this format a position reads as track:minute:second:frame, such as 03:01:15:20.
constexpr const char* kTmsf = "set cdaudio time format tmsf wait";
constexpr const char* kMilliseconds = "set cdaudio time format milliseconds wait";

// "open cdaudio", then the present test: the drive reports a disc.
bool OpenPresent() {
    Tell("open cdaudio");
    return Cd_Present();
}

}  // namespace

bool Cd_Present() {
    // Open is sent before each test, so callers need no open of their own.
    Tell("open cdaudio");
    return Ask("status cdaudio media present") == "true";
}

void Cd_Init() {
    // Closing first gives a fresh open, dropping settings such as the time format.
    Tell("close cdaudio");
    Tell("open cdaudio");
}

int32_t Cd_Number() {
    if (!OpenPresent()) return 0;
    return Number(Ask("status cdaudio number of tracks"));
}

bool Cd_Playing() {
    if (!OpenPresent()) return false;
    return Ask("status cdaudio mode") == "playing";
}

bool Cd_Paused() {
    if (!OpenPresent()) return false;
    const std::string mode = Ask("status cdaudio mode");
    // A stopped disc counts as paused too.
    return mode == "paused" || mode == "stopped";
}

int32_t Cd_Track() {
    Tell("open cdaudio");
    Tell(kTmsf);
    if (!Cd_Present()) return 0;
    // The track is the first two characters of a tmsf position: 03:01:15:20 gives 3.
    return Number(Ask("status cdaudio position").substr(0, 2));
}

int32_t Cd_Length() {
    Tell("open cdaudio");
    Tell("set cdaudio time format ms wait");
    const int32_t length = Cd_Present() ? Number(Ask("status cdaudio length wait")) : 0;
    Tell(kTmsf);
    return length;
}

int32_t Cd_TrackLength(int32_t track) {
    Tell("open cdaudio");
    // The range test comes before the format change, so an early return leaves the format alone.
    if (track < 1 || track > Cd_Number()) return 0;
    Tell(kMilliseconds);
    const int32_t length = Cd_Present() ? Number(Ask(Mci_Format("status cdaudio length track %d", track))) : 0;
    Tell(kTmsf);
    return length;
}

int32_t Cd_Position() {
    Tell("open cdaudio");
    Tell(kMilliseconds);
    const int32_t position = Cd_Present() ? Number(Ask("status cdaudio position")) : 0;
    Tell(kTmsf);
    return position;
}

int32_t Cd_TrackPosition() {
    Tell("open cdaudio");
    Tell(kTmsf);
    if (!Cd_Present()) return 0;
    const std::string reply = Ask("status cdaudio position");
    const int32_t minutes = Field(reply, 3, 5);
    const int32_t seconds = Field(reply, 6, 8);
    // Frames are dropped: 03:01:15:20 gives minute 1 and second 15, so (60 + 15) * 1000 = 75000
    // ms.
    return (minutes * 60 + seconds) * 1000;
}

void Cd_Play(int32_t first, int32_t last) {
    if (!Cd_Present()) return;
    Tell(kTmsf);
    if (last < first) return;
    if (first < 1) first = 1;
    // In tmsf a bare number means the start of that track, so the end is last + 1: tracks 2 to 4
    // become "from 2 to 5". When last reaches the final track, no end is given and the disc plays
    // out.
    if (last < Cd_Number()) Tell(Mci_Format("play cdaudio from %d to %d", first, last + 1));
    else Tell(Mci_Format("play cdaudio from %d", first));
}

void Cd_Stop() {
    if (Cd_Present()) Tell("stop cdaudio");
}

void Cd_Pause() {
    if (Cd_Present()) Tell("pause cdaudio");
}

void Cd_Resume() {
    if (Cd_Present()) Tell("play cdaudio");
}

void Cd_SetPosition(int32_t milliseconds) {
    if (!Cd_Present()) return;
    Tell(kMilliseconds);
    // A playing disc goes on playing from the new place; otherwise only the position moves.
    if (Cd_Playing()) Tell(Mci_Format("play cdaudio from %d", milliseconds));
    else Tell(Mci_Format("seek cdaudio to %d", milliseconds));
    Tell("set cdaudio time format tmsf");
}

void Cd_SetTrackPosition(int32_t milliseconds) {
    if (!Cd_Present()) return;
    const int32_t track = Cd_Track();
    if (track <= 0) return;
    // The offset is split into minutes and seconds: 95500 ms in track 3 gives 1 and 35, so
    // "3:1:35".
    const std::string at = Mci_Format("%d:%d:%d", track, milliseconds / 60000, milliseconds % 60000 / 1000);
    Tell(kTmsf);
    Tell((Cd_Playing() ? "play cdaudio from " : "seek cdaudio to ") + at);
    Tell("set cdaudio time format tmsf");
}

void Cd_OpenDoor() {
    Tell("open cdaudio");
    Tell("set cdaudio door open");
}

void Cd_CloseDoor() {
    Tell("open cdaudio");
    Tell("set cdaudio door closed");
}

std::string Cd_Command(const char* command) { return Ask(command != nullptr ? command : "", kCommandReplyLength); }
