#pragma once
// Test fixture for loading bytecode games: the loader's fixture with every
// chunk reader installed, bytecode mode, a built-in function and variable the
// games name, and a dump of every code entry once a game is loaded.

#include <memory>

#include "BytecodeGame.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Dump.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Script/Script_Main.h"
#include "LoaderFixture.h"

class BytecodeLoadTest : public LoaderTest {
protected:
    static void Nothing(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
    static bool ReadNothing(CInstance*, int32_t, ScriptValue*) { return true; }

    void SetUp() override {
        LoaderTest::SetUp();
        GameData_InstallReaders();
        g_CodeMode = CodeMode::Bytecode;
        Code_Function_Add("show_message", Nothing, 1, false);
        Variable_BuiltIn_Add("room_speed", ReadNothing, ReadNothing);
        m_headless = g_isHeadless;
        g_isHeadless = true;  // a fatal load error shows no dialog
    }
    void TearDown() override {
        FreeTables();
        g_isHeadless = m_headless;
        LoaderTest::TearDown();
    }

    static void FreeTables() {
        Object_Free();
        Room_Free();
        Script_Reset();
    }

    // Builds a game (the assertion fails on a writer error).
    WriterOutput Build(const std::string& assembly, int version = 15) {
        WriterOutput out;
        std::string error;
        EXPECT_TRUE(BuildBytecodeGame(BytecodeManifest(version), assembly, &out, &error)) << error;
        return out;
    }

    // Both passes over an exactly sized copy (kept until the next load).
    bool Load(const std::vector<uint8_t>& bytes) {
        FreeTables();
        if (bytes.empty()) return false;
        m_block.reset(new uint8_t[bytes.size()]);
        std::memcpy(m_block.get(), bytes.data(), bytes.size());
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        const bool first = GameData_ScanHeaderChunks(m_block.get(), size);
        return GameData_ProcessChunks(m_block.get(), size) && first;
    }

    // Every code entry's dump, in code order.
    std::string DumpAll() {
        ConsoleLines lines;
        for (int32_t i = 0; i < g_CodeChunk.count; ++i) {
            CCode code(i, 0);
            VM_DumpCode(code.m_pName, code.m_pBuffer, &lines);
        }
        return lines.text;
    }

    // Name and operand of each dumped line, trailing blanks dropped.
    std::vector<std::string> DumpTexts(int32_t entry) {
        ConsoleLines lines;
        CCode code(entry, 0);
        VM_DumpCode(code.m_pName, code.m_pBuffer, &lines);
        std::vector<std::string> texts;
        for (std::string line : lines.Lines()) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            texts.push_back(line.size() > 36 ? line.substr(36) : line);
        }
        return texts;
    }

    std::unique_ptr<uint8_t[]> m_block;
    bool m_headless = false;
};
