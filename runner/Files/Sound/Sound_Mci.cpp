// The media control interface's seam and the runner's own back end: the
// command parser, the "cdaudio" device without a disc, and the MP3 devices
// (Sound_MciMedia.cpp).

#include "Files/Sound/Sound_Mci.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "Files/Sound/Sound_MciMedia.h"

namespace {

// Pairs the two functions so that one pointer switches both: an error code is always looked up in
// the texts of the back end installed at that moment.
constexpr MciBackEnd kOwnBackEnd = {Mci_OwnSend, Mci_OwnErrorText};
const MciBackEnd* s_backEnd = &kOwnBackEnd;

// Indexed by MciError, so the texts must keep the enum's order, from MCI_OK at 0. The size comes
// from MCI_ERROR_COUNT: a code added to the enum without a text here still compiles and leaves a
// null pointer at the end.
constexpr const char* kErrorTexts[MCI_ERROR_COUNT] = {
    "The specified command was carried out.",
    "Unknown command. Check that the command is one this device knows.",
    "Unknown keyword in the command.",
    "The command's text is not well formed (a quoted name must be closed, and names may not hold '\"').",
    "The device name is not one that is open or can be opened.",
    "The alias is already being used. Use a unique alias.",
    "Cannot find the specified file.",
    "The specified file cannot be played: it may be damaged or not an MP3 file.",
    "There is no media in the device.",
    "The device is not ready: there is no audio output.",
    "A number was expected in the command.",
    "Too many files are open at once.",
};

// Compares whole words in any letter case: "PLAY" is play, "playing" is not.
bool Is(const std::string& word, const char* keyword) { return strcasecmp(word.c_str(), keyword) == 0; }

// Splits a command into words; a word in double quotes is taken as it is
// (spaces included). False for a quote left open or one inside a word.
bool Split(const char* command, std::vector<std::string>* words) {
    const char* p = command;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        std::string word;
        // The quotes are dropped here, so later steps tell a file name from a keyword by its
        // position alone. An empty pair of quotes still yields a word, an empty one, which keeps
        // the words after it in their places.
        if (*p == '"') {
            const char* end = p + 1;
            while (*end != '\0' && *end != '"') ++end;
            if (*end != '"') return false;
            word.assign(p + 1, end);
            p = end + 1;
            // A closing quote must be followed by a blank or the end: "a.mp3"type is refused, not
            // split into two words.
            if (*p != '\0' && *p != ' ' && *p != '\t') return false;
        } else {
            while (*p != '\0' && *p != ' ' && *p != '\t') {
                if (*p == '"') return false;
                word.push_back(*p++);
            }
        }
        words->push_back(word);
    }
    return true;
}

// "MediaFile" followed by one to nine digits.
bool IsMediaAlias(const std::string& word) {
    // The length of "MediaFile"; with one to nine digits a valid word has 10 to 18 characters.
    constexpr size_t prefix = 9;
    if (word.size() <= prefix || word.size() > prefix + 9 || strncasecmp(word.c_str(), "MediaFile", prefix) != 0)
        return false;
    for (size_t i = prefix; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    return true;
}

bool ParseInt(const std::string& word, int64_t* out) {
    // At most 18 characters keep the value under 10^18, which fits int64_t, so strtoll cannot
    // overflow and errno needs no check.
    if (word.empty() || word.size() > 18) return false;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // Text left after the digits, as in "12ms" or "1:30", refuses the whole word and leaves *out
    // untouched.
    if (end == nullptr || *end != '\0') return false;
    *out = v;
    return true;
}

// A CD position: a number, or colon-separated numbers (tmsf).
bool IsPosition(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word)
        if ((c < '0' || c > '9') && c != ':') return false;
    // Colons may stand only between numbers: "1:02:30" passes, ":30" and "30:" do not.
    return word.front() != ':' && word.back() != ':';
}

// The words after the device, with a trailing "wait" (or "notify") dropped.
std::vector<std::string> Rest(const std::vector<std::string>& words, size_t from) {
    // The clamp keeps the start inside the vector when there are fewer words than `from`; the
    // result is then empty.
    std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(std::min(from, words.size())),
                                  words.end());
    while (!rest.empty() && (Is(rest.back(), "wait") || Is(rest.back(), "notify"))) rest.pop_back();
    return rest;
}

void Reply(std::string* reply, const char* text) {
    if (reply != nullptr) *reply = text;
}

// --- cdaudio: a drive with no disc ---

uint32_t CdSet(const std::vector<std::string>& rest) {
    // The format is checked and not stored: without a disc no position is ever reported in it.
    if (rest.size() == 3 && Is(rest[0], "time") && Is(rest[1], "format") &&
        (Is(rest[2], "milliseconds") || Is(rest[2], "ms") || Is(rest[2], "tmsf")))
        return MCI_OK;
    if (rest.size() == 2 && Is(rest[0], "door") && (Is(rest[1], "open") || Is(rest[1], "closed"))) return MCI_OK;
    return MCI_ERROR_UNRECOGNISED_KEYWORD;
}

uint32_t CdStatus(const std::vector<std::string>& rest, std::string* reply) {
    if (rest.size() == 1 && Is(rest[0], "mode")) {
        Reply(reply, "not ready");
        return MCI_OK;
    }
    if (rest.size() == 2 && Is(rest[0], "media") && Is(rest[1], "present")) {
        Reply(reply, "false");
        return MCI_OK;
    }
    // Separates a well-formed query that needs a disc from a malformed one: "length track 3" gives
    // no media, "length track x" an unrecognised keyword.
    const bool known = (rest.size() == 3 && Is(rest[0], "number") && Is(rest[1], "of") && Is(rest[2], "tracks")) ||
                       (rest.size() == 1 && (Is(rest[0], "position") || Is(rest[0], "length"))) ||
                       (rest.size() == 3 && Is(rest[0], "length") && Is(rest[1], "track") && IsPosition(rest[2]));
    return known ? MCI_ERROR_NO_MEDIA : MCI_ERROR_UNRECOGNISED_KEYWORD;
}

// play [from <position> [to <position>]] [repeat]
bool PlayArguments(const std::vector<std::string>& rest, bool* repeat, int64_t* from) {
    *repeat = false;
    *from = -1;
    size_t i = 0;
    if (i + 1 < rest.size() && Is(rest[i], "from") && IsPosition(rest[i + 1])) {
        // A colon-separated position is no plain number, so "from 1:02" starts at 0 while "from
        // 1500" gives 1500. Without "from" the -1 set above stays and tells MediaCommand not to
        // seek.
        if (!ParseInt(rest[i + 1], from)) *from = 0;
        i += 2;
        // The end position is checked for its form and stepped over; its value reaches no caller.
        if (i + 1 < rest.size() && Is(rest[i], "to") && IsPosition(rest[i + 1])) i += 2;
    }
    if (i < rest.size() && Is(rest[i], "repeat")) {
        *repeat = true;
        ++i;
    }
    // Every word must have been used. With "repeat from 0" the parse stops after the first of
    // three words, so the command is refused.
    return i == rest.size();
}

// --- MP3 files ---

uint32_t Open(const std::vector<std::string>& words) {
    if (words.size() == 2 && Is(words[1], "cdaudio")) return MCI_OK;
    // Exactly six words, counting the verb: open, path, type, mpegvideo, alias, name. The path is
    // not compared with a keyword in this form, so a file may itself be called "alias".
    if (words.size() != 6 || !Is(words[2], "type") || !Is(words[3], "mpegvideo") || !Is(words[4], "alias"))
        return MCI_ERROR_UNRECOGNISED_KEYWORD;
    if (!IsMediaAlias(words[5])) return MCI_ERROR_INVALID_DEVICE;
    if (words[1].empty()) return MCI_ERROR_FILE_NOT_FOUND;
    return MciMedia_Open(words[5], words[1]);
}

uint32_t MediaCommand(const std::string& verb, const std::string& alias, const std::vector<std::string>& rest,
                      std::string* reply) {
    // Close comes before the check for an open file because MciMedia_Close searches for the alias
    // itself and reports an unknown one.
    if (Is(verb, "close") && rest.empty()) return MciMedia_Close(alias);
    if (!MciMedia_IsOpen(alias)) return MCI_ERROR_INVALID_DEVICE;
    if (Is(verb, "play")) {
        bool repeat = false;
        int64_t from = -1;
        if (!PlayArguments(rest, &repeat, &from)) return MCI_ERROR_UNRECOGNISED_KEYWORD;
        // The seek has to come first: it throws away the queued audio and leaves the file stopped,
        // so the play below starts at the new position. Without it, a play resumes a stopped or
        // paused file where it was held.
        if (from >= 0) {
            const uint32_t seek = MciMedia_Seek(alias, from);
            if (seek != MCI_OK) return seek;
        }
        return MciMedia_Play(alias, repeat);
    }
    if (Is(verb, "stop") && rest.empty()) return MciMedia_Stop(alias);
    if (Is(verb, "pause") && rest.empty()) return MciMedia_Pause(alias);
    if (Is(verb, "seek") && rest.size() == 2 && Is(rest[0], "to")) {
        int64_t ms = 0;
        if (Is(rest[1], "start")) return MciMedia_Seek(alias, 0);
        if (!ParseInt(rest[1], &ms)) return MCI_ERROR_BAD_INTEGER;
        return MciMedia_Seek(alias, ms);
    }
    if (Is(verb, "status") && rest.size() == 1 && Is(rest[0], "mode")) return MciMedia_Mode(alias, reply);
    if (Is(verb, "set")) {
        // MciMedia_Seek already takes milliseconds, so there is nothing to switch; "tmsf" is
        // refused for a file.
        if (rest.size() == 3 && Is(rest[0], "time") && Is(rest[1], "format") &&
            (Is(rest[2], "milliseconds") || Is(rest[2], "ms")))
            return MCI_OK;
        if (rest.size() == 3 && Is(rest[0], "seek") && Is(rest[1], "exactly") && (Is(rest[2], "on") || Is(rest[2], "off")))
            return MCI_OK;
        return MCI_ERROR_UNRECOGNISED_KEYWORD;
    }
    if (Is(verb, "setaudio") && rest.size() == 3 && Is(rest[0], "volume") && Is(rest[1], "to")) {
        int64_t volume = 0;
        if (!ParseInt(rest[2], &volume)) return MCI_ERROR_BAD_INTEGER;
        // Clamped in 64 bits before narrowing: 5000000000 becomes 1000, where casting first would
        // give an unrelated number.
        return MciMedia_SetVolume(alias, static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(volume, 1000))));
    }
    return MCI_ERROR_UNRECOGNISED_KEYWORD;
}

uint32_t CdCommand(const std::string& verb, const std::vector<std::string>& rest, std::string* reply) {
    if (Is(verb, "close")) return rest.empty() ? MCI_OK : MCI_ERROR_UNRECOGNISED_KEYWORD;
    if (Is(verb, "set")) return CdSet(rest);
    if (Is(verb, "status")) return CdStatus(rest, reply);
    if (Is(verb, "play")) {
        bool repeat = false;
        int64_t from = 0;
        // The arguments are parsed only to choose the error: a well-formed play lacks a disc, a
        // malformed one has a bad keyword.
        return PlayArguments(rest, &repeat, &from) ? MCI_ERROR_NO_MEDIA : MCI_ERROR_UNRECOGNISED_KEYWORD;
    }
    if ((Is(verb, "stop") || Is(verb, "pause")) && rest.empty()) return MCI_ERROR_NO_MEDIA;
    if (Is(verb, "seek") && rest.size() == 2 && Is(rest[0], "to") && (Is(rest[1], "start") || IsPosition(rest[1])))
        return MCI_ERROR_NO_MEDIA;
    return MCI_ERROR_UNRECOGNISED_KEYWORD;
}

}  // namespace

// Keeps the pointer, not a copy, so an installed back end must outlive its use.
void Mci_SetBackEnd(const MciBackEnd* backEnd) { s_backEnd = backEnd != nullptr ? backEnd : &kOwnBackEnd; }

uint32_t Mci_Send(const char* command, std::string* reply) {
    if (reply != nullptr) reply->clear();
    // Null is turned into an empty text, so a back end is always handed a string. The runner's own
    // finds no words in it and answers with an unrecognised command.
    return s_backEnd->send(command != nullptr ? command : "", reply);
}

const char* Mci_ErrorText(uint32_t code) { return s_backEnd->errorText(code); }

uint32_t Mci_OwnSend(const char* command, std::string* reply) {
    if (reply != nullptr) reply->clear();
    std::vector<std::string> words;
    if (command == nullptr || !Split(command, &words)) return MCI_ERROR_BAD_STRING;
    // A command needs at least a verb and a device, so "play" alone ends here and words[1] exists
    // for the code below.
    if (words.size() < 2) return MCI_ERROR_UNRECOGNISED_COMMAND;
    const std::string& verb = words[0];
    static constexpr const char* kVerbs[] = {"open", "close", "set", "play", "stop", "pause", "seek", "status", "setaudio"};
    bool known = false;
    for (const char* v : kVerbs) known = known || Is(verb, v);
    if (!known) return MCI_ERROR_UNRECOGNISED_COMMAND;
    // Open gets the uncut list because it counts words from the verb on; the other verbs get what
    // follows the device.
    if (Is(verb, "open")) return Open(words);
    const std::vector<std::string> rest = Rest(words, 2);
    if (Is(words[1], "cdaudio")) return Is(verb, "setaudio") ? MCI_ERROR_UNRECOGNISED_COMMAND : CdCommand(verb, rest, reply);
    if (IsMediaAlias(words[1])) return MediaCommand(verb, words[1], rest, reply);
    return MCI_ERROR_INVALID_DEVICE;
}

const char* Mci_OwnErrorText(uint32_t code) {
    return code < MCI_ERROR_COUNT ? kErrorTexts[code] : "Unknown media control error.";
}

std::string Mci_Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up the argument list it is given, so the measuring call works on a copy and
    // the original is left for the writing call.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra byte is for the terminating NUL that vsnprintf writes, and is cut off
        // afterwards: "MediaFile7" needs 11 bytes and ends as 10. An empty result or a format
        // error (n below 0) returns an empty string.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}
