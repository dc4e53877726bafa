/*
 * Turns play, stop, status and volume requests into MCI command strings and sends them one at a
 * time. Playing takes a new alias number, then issues open, the two settings and play in that
 * order; stopping asks for the mode first and closes the file on either outcome. Two statics carry
 * the state between calls: the number from which the alias in each command is built, and whether
 * the open under that number succeeded. They part after a track ends by itself and is stopped: the
 * number stays, but nothing is open.
 */
#include "Files/Sound/Sound_Mp3.h"

#include <strings.h>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/Sound_Mci.h"
#include "Platform/Console.h"

namespace {

int32_t s_counter = 0;
bool s_open = false;  // the alias of the counter names an open file

// Sends a command; on failure logs `line` with the path (when given) and the error text.
bool Send(const std::string& command, std::string* reply, const char* line, const char* path) {
    const uint32_t error = Mci_Send(command.c_str(), reply);
    if (error == MCI_OK) return true;
    if (path != nullptr) TraceConsole->Output(line, path, Mci_ErrorText(error));
    else TraceConsole->Output(line, Mci_ErrorText(error));
    return false;
}

std::string MediaFileMode() {
    std::string reply;
    Send(Mci_Format("status MediaFile%d mode", s_counter), &reply, "error getting mp3 status - %s\n", nullptr);
    return reply;
}

}  // namespace

void Mp3_Play(const char* name, bool loop) {
    if (name == nullptr) return;
    const std::string path =
        name[0] == '/' || name[0] == '\\' ? std::string(name) : std::string(LoadSave_GetBundleFolder()) + name;
    // The path goes between double quotes in the open command, so a quote inside it would end it
    // early. Returning before the increment keeps the alias of the current file.
    if (path.find('"') != std::string::npos) {
        TraceConsole->Output("error opening mp3 file %s - %s\n", path.c_str(), Mci_ErrorText(MCI_ERROR_BAD_STRING));
        return;
    }
    // Incremented before use, so the first alias is MediaFile1 and 0 stays free to mean that there
    // is nothing to stop.
    ++s_counter;
    const char* p = path.c_str();
    // Only the result of open decides this flag: when a setting or play fails below it stays set,
    // so Mp3_Stop still closes the file.
    s_open = Send(Mci_Format("open \"%s\" type mpegvideo alias MediaFile%d", p, s_counter), nullptr,
                  "error opening mp3 file %s - %s\n", p);
    Send(Mci_Format("set MediaFile%d time format milliseconds", s_counter), nullptr,
         "error opening set file time format for %s - %s\n", p);
    Send(Mci_Format("set MediaFile%d seek exactly on", s_counter), nullptr,
         "error opening set file seek exactly for %s - %s\n", p);
    Send(loop ? Mci_Format("play MediaFile%d repeat", s_counter) : Mci_Format("play MediaFile%d", s_counter), nullptr,
         "error playing file for %s - %s\n", p);
}

bool Mp3_IsPlaying() { return strcasecmp(MediaFileMode().c_str(), "playing") == 0; }

void Mp3_Stop() {
    if (s_counter == 0 || !s_open) return;
    const std::string mode = MediaFileMode();
    if (strcasecmp(mode.c_str(), "playing") == 0 || strcasecmp(mode.c_str(), "paused") == 0) {
        Send(Mci_Format("seek MediaFile%d to start", s_counter), nullptr, "error stopping mp3 file seeking - %s\n",
             nullptr);
        Send(Mci_Format("stop MediaFile%d", s_counter), nullptr, "error stopping mp3 - %s\n", nullptr);
        Send(Mci_Format("close MediaFile%d", s_counter), nullptr, "error closing mp3 - %s\n", nullptr);
        s_counter = 0;
    } else {
        // Ended by itself: its file and source are let go all the same; the number stays taken.
        Send(Mci_Format("close MediaFile%d", s_counter), nullptr, "error closing mp3 - %s\n", nullptr);
    }
    s_open = false;
}

void Mp3_SetVolume(float volume) {
    if (s_counter == 0) return;
    // Truncated and not clamped: 0.2505 is sent as 250, and 1.5 as 1500.
    const int32_t v = static_cast<int32_t>(volume * 1000.0f);
    const uint32_t error = Mci_Send(Mci_Format("setaudio MediaFile%d volume to %d", s_counter, v).c_str(), nullptr);
    if (error != MCI_OK)
        TraceConsole->Output("error setting mp3 volume to %g(%d) - %s\n", static_cast<double>(volume), v,
                             Mci_ErrorText(error));
}

int32_t Mp3_Counter() { return s_counter; }

void Mp3_Reset() {
    s_counter = 0;
    s_open = false;
}
