#pragma once
// Test support: the Steam module in the test's process over the real service
// library (steam_api.so beside the test program), for app id 480 handed over
// in the environment (a negative header id: no steam_appid.txt is written
// beside the shared test program). Each test has a folder of its own with its
// own XDG_DATA_HOME (the service's store and the game's save area) and its own
// control file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Steam/Function_Steam.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"

namespace fs = std::filesystem;

// An asynchronous result as the asynchronous phase would hand it to scripts:
// its event number and its map's entries as text ("key" -> value: a text as
// it is, a real with %.17g, a 64-bit integer as "i64:<n>"). A nested list of
// maps becomes "key[i].inner" entries and "key" -> "list:<count>".
struct SteamEvent {
    int32_t event = 0;
    std::map<std::string, std::string> values;
    std::string operator[](const std::string& key) const {
        const auto it = values.find(key);
        return it != values.end() ? it->second : "<none>";
    }
};

inline std::string SteamValueText(const ScriptValue& value) {
    char text[64];
    if (value.Kind() == VALUE_STRING) {
        const char* t = ScriptValue_GetText(&value);
        return t != nullptr ? t : "";
    }
    if (value.Kind() == VALUE_INT64) return "i64:" + std::to_string(value.v64);
    if (value.Kind() == VALUE_REAL) {
        std::snprintf(text, sizeof text, "%.17g", value.real);
        return text;
    }
    return "kind:" + std::to_string(value.Kind());
}

inline void SteamSnapshot(CDS_Map* map, const std::string& prefix, std::map<std::string, std::string>* out) {
    if (map == nullptr) return;
    auto it = map->Begin();
    for (DsMapEntry* e = CDS_Map::Next(&it); e != nullptr; e = CDS_Map::Next(&it)) {
        const std::string key = prefix + SteamValueText(e->key);
        if (CDS_List* list = DsNest_MarkedList(&e->value)) {
            (*out)[key] = "list:" + std::to_string(list->GetCount());
            for (int32_t i = 0; i < list->GetCount(); ++i)
                SteamSnapshot(DsNest_MarkedMap(list->GetItem(i)), key + "[" + std::to_string(i) + "].", out);
        } else {
            (*out)[key] = SteamValueText(e->value);
        }
    }
}

class SteamServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarin_steam_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ / "game");
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        setenv("STEAM_SERVICE_CONTROL", (folder_ / "control.txt").c_str(), 1);
        LoadSave_SetGame("steam_game", false, (folder_ / "game" / "game.win").c_str());
        Code_Function_Free();
        Steam_ResetForTests();
        Async_ResetForTests();
    }
    void TearDown() override {
        Steam_ResetForTests();
        Code_Function_Free();
        Async_ResetForTests();
        LoadSave_Reset();
        g_SteamAppId = 0;
        unsetenv("STEAM_SERVICE_CONTROL");
        unsetenv(kSteamServiceAppIdVariable);
        fs::remove_all(folder_);
    }

    // Registers the steam built-ins, which starts the module with these
    // controls; true when the service is initialised.
    bool Start(const std::string& controls = "") {
        std::ofstream(folder_ / "control.txt") << controls;
        g_SteamAppId = static_cast<uint32_t>(-480);
        Function_Steam_Register();
        return Steam_IsInitialised();
    }

    // A second run of the game: the module shut down and started again, over the same store.
    bool Restart(const std::string& controls = "") {
        Steam_ResetForTests();
        Code_Function_Free();
        return Start(controls);
    }

    // Steps of the polling phase.
    static void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) Steam_Process();
    }

    // Delivers every complete record of the request list, in list order, as
    // the asynchronous phase does; the results as text.
    static std::vector<SteamEvent> Deliver() {
        std::vector<SteamEvent> events;
        HTTP_REQ_CONTEXT* record = Async_GetHead();
        while (record != nullptr) {
            if (record->m_state.load() != HTTP_STATE_COMPLETE) {
                record = record->m_pNext;
                continue;
            }
            Async_Unlink(record);
            SteamEvent event;
            int32_t map = -1;
            event.event = record->m_completion(record, record->m_pUserData, &map);
            SteamSnapshot(DsMap_Get(map), "", &event.values);
            if (map >= 0) DsMap_Destroy(map);
            if (record->m_cleanup != nullptr) record->m_cleanup(record);
            delete record;
            events.push_back(event);
            record = Async_GetHead();
        }
        return events;
    }

    // The events of one kind ("event_type"), in delivery order.
    static std::vector<SteamEvent> OfType(const std::vector<SteamEvent>& events, const std::string& type) {
        std::vector<SteamEvent> kept;
        for (const SteamEvent& e : events)
            if (e["event_type"] == type) kept.push_back(e);
        return kept;
    }

    // The service's store folder of this test's user.
    fs::path Store() const {
        std::error_code error;
        for (fs::directory_iterator it(folder_ / "data" / "steam-service" / "480", error), end; !error && it != end;
             it.increment(error))
            return it->path();
        return {};
    }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScopedConsoleLines trace_{&TraceConsole};
    fs::path folder_;
};
