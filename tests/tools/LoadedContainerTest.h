#pragma once
// Test fixture: a compiled game's embedded container located through its link
// record and loaded by the runner's own loader (both passes), with its
// manifest beside it for the record-by-record checks (ContainerMatch.h). The
// trace console is captured; everything the load left behind is freed after
// each test.

#include <unistd.h>

#include "ConsoleLines.h"
#include "ContainerMatch.h"
#include "ContainerParse.h"
#include "ContainerWriter/Writer_Manifest.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/GameLinkM.h"
#include "LoadedGameReset.h"
#include "Platform/Console.h"

class LoadedContainerTest : public ::testing::Test {
protected:
    // The game linked into the test binary, whose manifest lies at manifestPath.
    void SetUpGame(const char* manifestPath) {
        previousTrace = TraceConsole;
        TraceConsole = &trace;
        std::string error;
        ASSERT_TRUE(Writer_LoadManifest(manifestPath, &manifest, &error)) << error;
        char pattern[] = "/tmp/tessarin_container_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ExePath() = folder + "/tessarin";
        g_GameDataServices.exePath = [] { return ExePath().c_str(); };
        GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
        GameData_InstallReaders();
    }

    void TearDown() override {
        for (int32_t i = 0; i < GAMEDATA_RESET_COUNT; ++i)
            if (g_GameDataServices.resets[i] != nullptr) g_GameDataServices.resets[i]();
        Script_Shutdown();
        TestSupport_FreeLoadedGame();
        if (previousTrace != nullptr) TraceConsole = previousTrace;
        if (!folder.empty()) Support_DeleteFolderTree(folder.c_str());
    }

    // Both passes over the container the loader located.
    void Load() {
        ASSERT_TRUE(RunnerLoadGame());
        ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
        ASSERT_TRUE(GameData_ProcessChunks(g_pContainerData, g_ContainerSize));
        record = GameData_GetLinkRecord();
        ASSERT_NE(record, nullptr);
        // The compiled game's own bytes: the readers rewrite fields of the loaded copy only.
        pristine = Blob{record->container, record->containerSize};
        chunks = ChunkMap(pristine);
    }

    std::vector<uint32_t> Table(const char* tag) const { return pristine.Table(chunks.at(tag).body); }

    // The code table entry's name of a code index, checked against the table's size.
    std::string CodeName(int32_t code) const {
        if (code < 0 || code >= record->codeEntryCount) {
            ADD_FAILURE() << "code index " << code << " outside the table";
            return "";
        }
        return record->codeTable[code].name;
    }

    // The record-by-record checks against the manifest.
    ContainerMatch Match() const {
        return ContainerMatch{manifest, pristine, chunks, [this](int32_t code) { return CodeName(code); }};
    }

    ConsoleLines trace;
    tagIConsole* previousTrace = nullptr;
    Manifest manifest;
    std::string folder;
    GameLinkRecord* record = nullptr;
    Blob pristine;
    std::map<std::string, ChunkBody> chunks;

private:
    static std::string& ExePath() {
        static std::string path;
        return path;
    }
};
