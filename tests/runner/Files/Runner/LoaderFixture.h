#pragma once
// Test fixture for the game loader: captures the trace console as lines,
// and puts back every piece of state the loader touches.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ContainerBuilder.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Option/Option.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_LinkRecord.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

class TraceLines : public tagIConsole {
public:
    void OutputV(const char* format, va_list args) override {
        char line[4096];
        vsnprintf(line, sizeof line, format, args);
        text += line;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // The lines that begin with one of the prefixes, in order.
    std::vector<std::string> Only(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> kept;
        for (const std::string& line : Lines())
            for (const std::string& prefix : prefixes)
                if (line.compare(0, prefix.size(), prefix) == 0) {
                    kept.push_back(line);
                    break;
                }
        return kept;
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : Lines()) n += l == line;
        return n;
    }
    std::string text;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousTrace = TraceConsole;
        TraceConsole = &trace;
        ResetState();
    }

    void TearDown() override {
        ResetState();
        TraceConsole = m_previousTrace;
    }

    // Both passes straight over a block (no ownership taken).
    bool RunPasses(std::vector<uint8_t>& bytes) {
        const bool first = GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool full = GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return first && full;
    }

    static void ResetState() {
        GameData_Shutdown();
        GameData_ResetServices();
        GameData_ResetChunkReaders();
        GameData_SetLinkRecordProvider(nullptr);
        if (g_pGlobalObject != nullptr) VxObjectBase_Free(g_pGlobalObject);
        g_pGlobalObject = nullptr;
        VxObjectBase_PurgePool();
        ObjectTable_Free();
        Code_Function_Free();
        Code_Variable_Free();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_FreeWorkingDirectory();
        LoadSave_Reset();
        Error_Reset();
        Code_Services_Reset();
        g_GameOptions.bits = 0;
        g_GameDataVersion = 800;
        g_GlobalVariableCount = g_InstanceVariableCount = 0;
        g_ObjectModelEnabled = false;
        g_ErrorsAreFatal = false;
        g_UnsetVariableOption = false;
        g_SecureMode = false;
        g_GameReturnPending = false;
        g_ForceWindowed = false;
        g_DebugMode = false;
        g_TraceCode = false;
        g_OverlayFlags = 0;
        g_pPhysicsInstallAssertHandler = nullptr;
        for (char** text : {&g_pRequestedGameFile, &g_pExitGameFile}) {
            MemoryManager_Free(*text);
            *text = nullptr;
        }
    }

    TraceLines trace;

private:
    tagIConsole* m_previousTrace = nullptr;
};

// The strings a header names, in a STRG chunk: {u32 length, text, NUL} per entry.
inline ContainerBuilder& AddStrings(ContainerBuilder& b,
                                    const std::vector<std::pair<std::string, std::string>>& texts) {
    b.Begin("STRG").U32(static_cast<uint32_t>(texts.size()));
    for (const auto& entry : texts) b.Ref("len_" + entry.first);
    for (const auto& [label, text] : texts) {
        b.Label("len_" + label).U32(static_cast<uint32_t>(text.size()));
        b.Text(label, text);
    }
    return b.End();
}

inline std::vector<std::pair<std::string, std::string>> HeaderStrings() {
    return {{"config", "Default"}, {"project", "Tessarin_demo"}, {"display", "Tessarin"}};
}
