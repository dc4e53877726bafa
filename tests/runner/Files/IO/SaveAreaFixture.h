#pragma once
// Test fixture: a temporary tree with a save area, a game folder and a folder
// outside both, the current folder set to the game folder, and the trace
// console captured. Nothing touches the real home folder.
//
//   <root>/data/          XDG_DATA_HOME
//   <root>/data/proj/     the save area (project name "proj")
//   <root>/game/          the bundle (game file game.win), the current folder
//   <root>/outside/       neither

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ConsoleLines.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Platform/Console.h"

using CaptureConsole = ConsoleLines;

class SaveAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessarin_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        data = root + "/data";
        save = data + "/proj";
        game = root + "/game";
        outside = root + "/outside";
        for (const std::string& folder : {data, game, outside}) ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previousFolder = here;
        ASSERT_EQ(chdir(game.c_str()), 0);
        const char* old = getenv("XDG_DATA_HOME");
        hadDataHome = old != nullptr;
        if (hadDataHome) previousDataHome = old;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        previousTrace = TraceConsole;
        TraceConsole = &trace;
        LoadSave_Reset();
        LoadSave_SetGame("proj", false, (game + "/game.win").c_str());
    }

    void TearDown() override {
        LoadSave_Reset();
        TraceConsole = previousTrace;
        if (hadDataHome) setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        if (!previousFolder.empty()) {
            EXPECT_EQ(chdir(previousFolder.c_str()), 0);
        }
        if (!root.empty()) Support_DeleteFolderTree(root.c_str());
    }

    static void WriteText(const std::string& path, const std::string& text) {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    static std::string ReadText(const std::string& path) {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr) return "<missing>";
        std::string text;
        char block[4096];
        size_t got;
        while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
        fclose(file);
        return text;
    }

    static bool Exists(const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }

    std::string root, data, save, game, outside;
    CaptureConsole trace;

private:
    std::string previousFolder;
    std::string previousDataHome;
    bool hadDataHome = false;
    tagIConsole* previousTrace = nullptr;
};
