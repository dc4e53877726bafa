#pragma once
// Test support: audio group files made in memory and a folder beside a game
// file where the engine looks for them; the engine's group table filled with
// groups that hold sounds by their index in the file.

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/Audio_Group.h"
#include "SoundFixture.h"

// A group file: an 8-byte container header, the AUDO chunk header, then its body
// (entry table with offsets from the file start, each entry a u32 count and the bytes).
inline std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& images, const char* tag = "AUDO") {
    std::vector<uint8_t> f(16, 0);
    std::memcpy(f.data(), "FORM", 4);
    std::memcpy(f.data() + 8, tag, 4);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    f.resize(f.size() + 4 + 4 * images.size());
    put(16, static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        put(20 + 4 * i, static_cast<uint32_t>(f.size()));
        const std::vector<uint8_t> entry = AudoEntry(images[i]);
        f.insert(f.end(), entry.begin(), entry.end());
    }
    put(12, static_cast<uint32_t>(f.size() - 16));
    put(4, static_cast<uint32_t>(f.size() - 8));
    return f;
}

// A folder of its own holding the game file's place: the engine reads
// "audiogroup<n>.dat" from it. Removed again with everything in it.
class GroupFolder {
public:
    explicit GroupFolder(const char* what)
        : m_dir(std::filesystem::temp_directory_path() / (std::string(what) + "." + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_dir);
        LoadSave_SetGame(nullptr, false, (m_dir / "game.win").c_str());
    }
    ~GroupFolder() {
        LoadSave_Reset();
        std::filesystem::remove_all(m_dir);
    }
    GroupFolder(const GroupFolder&) = delete;
    GroupFolder& operator=(const GroupFolder&) = delete;

    void Write(int32_t group, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(m_dir / ("audiogroup" + std::to_string(group) + ".dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path m_dir;
};

// Group records 0 .. count-1 named "audiogroup<n>" (the engine must be started).
inline void MakeGroups(int32_t count) {
    for (int32_t g = 0; g < count; ++g) {
        g_AudioGroups.push_back(std::make_unique<AudioGroup>());
        g_AudioGroups.back()->index = g;
        g_AudioGroups.back()->name = "audiogroup" + std::to_string(g);
    }
    g_Audio.groupCount = count;
}

// A sound of `group` held as entry `entry` of its group file: its id.
inline int32_t AddGroupSound(int32_t group, int32_t entry) {
    auto sound = std::make_unique<AudioAsset>();
    sound->group = group;
    sound->audoIndex = entry;
    g_Audio.assets.push_back(std::move(sound));
    g_Audio.names.push_back("g" + std::to_string(group) + "s" + std::to_string(entry));
    return static_cast<int32_t>(g_Audio.assets.size() - 1);
}

// Waits until the group's loader thread has ended (it was started).
inline void WaitForLoader(int32_t group) {
    while (g_AudioGroups[static_cast<size_t>(group)]->loader->m_running) std::this_thread::yield();
}
