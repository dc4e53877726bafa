#pragma once
// Test support: a media control back end that records every command string
// and answers from a table of replies (commands it has no reply for succeed
// with an empty one); installed for the life of the object.

#include <map>
#include <string>
#include <vector>

#include "Files/Sound/Sound_Mci.h"

class RecordingMci {
public:
    RecordingMci() {
        s_current = this;
        Mci_SetBackEnd(&kBackEnd);
    }
    ~RecordingMci() {
        Mci_SetBackEnd(nullptr);
        s_current = nullptr;
    }
    RecordingMci(const RecordingMci&) = delete;
    RecordingMci& operator=(const RecordingMci&) = delete;

    // A disc of `tracks` tracks in the drive, in `mode`, at the tmsf position.
    void InsertDisc(int tracks, const std::string& mode = "stopped", const std::string& position = "01:00:00:00") {
        replies["status cdaudio media present"] = "true";
        replies["status cdaudio number of tracks"] = std::to_string(tracks);
        replies["status cdaudio mode"] = mode;
        replies["status cdaudio position"] = position;
    }
    bool Sent(const std::string& command) const {
        for (const std::string& c : commands)
            if (c == command) return true;
        return false;
    }
    // The commands that begin with the prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : commands)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }

    std::vector<std::string> commands;
    std::map<std::string, std::string> replies;

private:
    static uint32_t Send(const char* command, std::string* reply) {
        s_current->commands.push_back(command);
        const auto found = s_current->replies.find(command);
        if (reply != nullptr && found != s_current->replies.end()) *reply = found->second;
        return MCI_OK;
    }
    static const char* Text(uint32_t) { return "recorded"; }
    static constexpr MciBackEnd kBackEnd = {Send, Text};
    static inline RecordingMci* s_current = nullptr;
};
