// The service tables after the runner's own start-up installed its modules:
// every hook is filled, save those on the written lists below, each with the
// feature that is still to fill it or the reason null is right. A hook that
// a change leaves null fails here until it is installed or listed; a listed
// hook that is installed after all fails too, so the lists stay true.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "ConsoleLines.h"
#include "Files/Buffer/Function_Buffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_VirtualButtons.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Services.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Variable/Variable_Services.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"

namespace {

using Hook = void (*)();

// A hook the runner leaves null, found by its place in its table.
struct NullHook {
    // Matching goes by this offset alone; the two strings serve the failure message.
    size_t offset;
    const char* name;
    const char* why;  // the feature (issue tag) that fills it, or why null is right
};
// Offset and name come from the same member token, so they cannot disagree, and an entry for a
// renamed or removed member stops compiling.
#define NULL_HOOK(Table, member, why) NullHook{offsetof(Table, member), #member, why}

// The byte offsets of the table's null hooks. The tables hold hooks only
// (function pointers, arrays of them included), one pointer after another.
template <typename Table>
std::set<size_t> NullOffsets(const Table& table) {
    // Standard layout is what offsetof relies on, and the size check rules out a table that does
    // not divide into whole pointers. Neither proves that each member is a pointer: a zero-valued
    // integer of pointer size would be counted as a null hook, so keep other data out of these
    // tables.
    static_assert(std::is_standard_layout_v<Table> && sizeof(Table) % sizeof(Hook) == 0);
    std::set<size_t> nulls;
    for (size_t at = 0; at < sizeof(Table); at += sizeof(Hook)) {
        Hook hook = nullptr;
        // The hooks have differing signatures, so each slot's bytes are copied into one common
        // pointer type instead of being read through a cast pointer.
        std::memcpy(&hook, reinterpret_cast<const char*>(&table) + at, sizeof hook);
        // An array of hooks gives one offset for each null element, not one for the whole array.
        if (hook == nullptr) nulls.insert(at);
    }
    return nulls;
}

// Compares the table with its list in both directions. With 8-byte pointers, nulls at offsets 8
// and 24 and a list naming 8 and 16 give two failures: 16 is listed but installed, and 24 is null
// but unlisted, reported as slot 3. The checks are not fatal, so one run shows every mismatch in
// the table.
template <typename Table>
void ExpectOnlyListedNulls(const char* tableName, const Table& table, const std::vector<NullHook>& listed) {
    const std::set<size_t> nulls = NullOffsets(table);
    std::set<size_t> allowed;
    // An entry made from an array member covers just its first element, as that is the offset the
    // member has.
    for (const NullHook& hook : listed) {
        allowed.insert(hook.offset);
        EXPECT_EQ(nulls.count(hook.offset), 1u)
            << tableName << "." << hook.name << " is installed now: take it off the list (" << hook.why << ")";
    }
    // An unlisted hook has no name at hand, so the message gives its index, counted from 0 in
    // pointers from the start of the table.
    for (const size_t at : nulls)
        EXPECT_EQ(allowed.count(at), 1u) << tableName << ": the hook in slot " << at / sizeof(Hook)
                                         << " is null and not on the list";
}

class RunnerServices : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The tables are globals, so the tests all look
    // at the same installed state, and a test that changed a hook would affect those after it.
    static void SetUpTestSuite() {
        MemoryManager_StaticInit();
        Runner_InstallServices();
    }
};

// All four entries wait for a feature. The change that installs one of these hooks has to delete
// its entry as well, or the first loop of ExpectOnlyListedNulls fails.
TEST_F(RunnerServices, RunHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_RunServices", g_RunServices,
                          {
        NULL_HOOK(RunServices, builtinPicturesRegister, "[builtin-pictures] the pictures compiled into the runner"),
        NULL_HOOK(RunServices, viewMappingsReset, "[views] the 32 view-mapping records"),
        NULL_HOOK(RunServices, pathTableClear, "[paths] path table at start-up"),
        NULL_HOOK(RunServices, backgroundInitTextures, "[draw-core] background textures at \"Init Graphics\""),
                          });
}

// Both entries are meant to stay, since a null here selects a default.
TEST_F(RunnerServices, StepHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_StepServices", g_StepServices,
                          {
        NULL_HOOK(StepServices, collectGarbage, "null is right: the default is VM_CollectGarbage"),
        NULL_HOOK(StepServices, mouseRoom, "null is right: the default is IO_GetMouseRoomX/Y"),
                          });
}

TEST_F(RunnerServices, RoomRunHooksAreInstalledOrListed) {
    // With an empty list, any null slot in the table is a failure.
    ExpectOnlyListedNulls("g_RoomRunServices", g_RoomRunServices,
                          {
                          });
}

// The fixture does not call IO_Init, which is why the mouse and keyboard entries are listed
// although a started game has them. Adding that call to the fixture would make those entries fail
// as installed. The last two, exePath and osVersion, stay null by design.
TEST_F(RunnerServices, VariableHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_VariableServices", g_VariableServices,
                          {
        NULL_HOOK(VariableServices, mouseRoomX, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, mouseRoomY, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, getMouseButton, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, setMouseButton, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, getMouseLastButton, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, setMouseLastButton, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, getCurrentKey, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, setCurrentKey, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, getLastKey, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, setLastKey, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, getLastChar, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, setLastChar, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, getKeyboardString, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, setKeyboardString, "installed by IO_Init at the \"IO Init\" step of the start-up"),
        NULL_HOOK(VariableServices, exePath, "null is right: the default reads /proc/self/exe"),
        NULL_HOOK(VariableServices, osVersion, "null is right: the default asks the running system"),
                          });
}

// Four of these stay null by design; windowSetColour alone waits for a feature.
TEST_F(RunnerServices, GameDataHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_GameDataServices", g_GameDataServices,
                          {
        NULL_HOOK(GameDataServices, exePath, "null is right: the default reads /proc/self/exe"),
        NULL_HOOK(GameDataServices, chooseGameFile, "null is right: no open-file dialog on this platform"),
        NULL_HOOK(GameDataServices, showMessage, "null is right: the default is Platform_MessageBox"),
        NULL_HOOK(GameDataServices, lockOrientation, "null is right: the orientation lock does nothing on this platform"),
        NULL_HOOK(GameDataServices, windowSetColour, "[gfx-window] the options' window colour"),
                          });
}

TEST_F(RunnerServices, RoomHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_RoomServices", g_RoomServices,
                          {
                          });
}

// Both entries wait for a feature, so this list should end up empty.
TEST_F(RunnerServices, InstanceHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_InstanceServices", g_InstanceServices,
                          {
        NULL_HOOK(InstanceServices, builtinVariableIsGlobal, "[object-runtime] accessor properties"),
        NULL_HOOK(InstanceServices, layerRemoveInstance, "[layers]"),
                          });
}

TEST_F(RunnerServices, InputHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_IOServices", g_IOServices,
                          {
        NULL_HOOK(IOServices, cursorPosition, "[input] the system cursor in screen pixels"),
                          });
}

TEST_F(RunnerServices, VirtualButtonHooksAreInstalledOrListed) {
    ExpectOnlyListedNulls("g_VirtualButtonServices", g_VirtualButtonServices,
                          {
                          });
}

}  // namespace

namespace {

// A family's later parts must not take each other's places: the buffer
// family's stand-ins are replaced and its vertex built-ins registered.
TEST_F(RunnerServices, EveryPartOfTheBufferFamilyTakesEffect) {
    // Nothing reads this object afterwards; it is declared first so that it lives through the
    // whole test.
    ScopedConsoleLines trace(&TraceConsole);
    // Starts from an empty function table, so what is found below was registered by this test's
    // own InitPFLFunctions call.
    Code_Function_Free();
    // Has to precede InitPFLFunctions, or the gamepad family would still be registered in that
    // call.
    InitPFLFunctions_SetRegistrar(FAMILY_GAMEPAD, 0, nullptr);  // the pads start the desktop session's services
    InitPFLFunctions();
    int32_t id = -1;
    // Fatal because id is still -1 when the lookup fails, and the next line uses it as an index.
    ASSERT_TRUE(Code_Function_FindId("buffer_save_async", &id));
    EXPECT_NE(g_pBuiltinFunctions[id].handler, F_BUFFER_Save_Async) << "still the stand-in";
    // For the vertex part being registered at all is the question, so the lookup is enough.
    EXPECT_TRUE(Code_Function_FindId("vertex_create_buffer", &id));
    Code_Function_Free();
}

}  // namespace
