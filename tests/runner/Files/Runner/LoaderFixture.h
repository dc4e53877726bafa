/*
 * Tests built on this fixture run between two identical state resets, with the trace console
 * pointed at a line-capturing object that the fixture owns. A test typically builds a container in
 * memory, feeds it to RunPasses or to the loader, then checks globals and captured trace lines. As
 * that state is global, derived fixtures run the base SetUp before installing their own hooks.
 */
#pragma once
// Test fixture for the game loader: captures the trace console as lines,
// and puts back every piece of state the loader touches.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "LoadedGameReset.h"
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

using TraceLines = ConsoleLines;

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousTrace = TraceConsole;
        TraceConsole = &trace;
        ResetState();
    }

    // Resets first, so whatever the reset traces still reaches the live capture object; the
    // console is restored before that member is destroyed.
    void TearDown() override {
        ResetState();
        TraceConsole = m_previousTrace;
    }

    // Both passes straight over a block (no ownership taken).
    bool RunPasses(std::vector<uint8_t>& bytes) {
        // Both results are stored before being combined, so the full pass runs even when the
        // header scan fails.
        const bool first = GameData_ScanHeaderChunks(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool full = GameData_ProcessChunks(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return first && full;
    }

    static void ResetState() {
        TestSupport_FreeLoadedGame();
        g_GameDataVersion = 800;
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
        // The reset runs twice per test, so each pointer is nulled after freeing to avoid a double
        // free.
        for (char** text : {&g_pRequestedGameFile, &g_pExitGameFile}) {
            MemoryManager_Free(*text);
            *text = nullptr;
        }
    }

    TraceLines trace;

private:
    tagIConsole* m_previousTrace = nullptr;
};
