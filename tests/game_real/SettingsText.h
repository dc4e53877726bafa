#pragma once
// Test support: the settings file "tessarin.ini" read as text, the way the
// ini store writes it ([section] lines, key="value" lines): its values by
// section and key, and the names of its players.

#include <map>
#include <set>
#include <sstream>
#include <string>

// The settings file's name in the save area.
inline const std::string kIni = "tessarin.ini";

namespace SettingsText {

using Keys = std::map<std::string, std::string>;
using Sections = std::map<std::string, Keys>;

// Every section with its keys; a value loses its quotes. Lines of neither form are passed over.
inline Sections Parse(const std::string& text) {
    Sections sections;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            sections[section];
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        sections[section][line.substr(0, equals)] = value;
    }
    return sections;
}

// The names stored under CfgPlayerName0 in the sections Player0 to Player19.
inline std::set<std::string> Players(const std::string& text) {
    std::set<std::string> names;
    for (const auto& [section, keys] : Parse(text)) {
        if (section.rfind("Player", 0) != 0) continue;
        const auto name = keys.find("CfgPlayerName0");
        if (name != keys.end()) names.insert(name->second);
    }
    return names;
}

// A settings file of this game: its header naming the current section, then
// each section with its keys (values written quoted, CR LF line ends).
inline std::string Write(const std::string& currentSection, const Sections& players) {
    std::string text = "[Embervale]\r\nCfgGameId=\"Tessarin\"\r\nCfgUserSect=\"" + currentSection + "\"\r\n";
    for (const auto& [section, keys] : players) {
        text += "[" + section + "]\r\n";
        for (const auto& [key, value] : keys) text += key + "=\"" + value + "\"\r\n";
    }
    return text;
}

}  // namespace SettingsText
