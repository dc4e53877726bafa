#pragma once
// Test support for the board rules: the real game started in-process once
// per test program (no window, no graphics device, no audio device), the
// play room entered with the globals the game shell would have set, mouse
// input injected into the pending input, and steps run as the run loop runs
// them.
//
// The game shell's and the drawing family's pieces the rules call may not be
// linked in yet: a code-table entry without its function gets a stand-in
// written from their descriptions (recording sounds, music, errors and saved
// settings), and the drawing built-ins the rules call are pointed at
// recorders whatever is registered, so the tests see every call.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Compiled.h"
#include "Files/Function/Function_Graphics_Sprite.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Commands.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "RealGameShutdown.h"
#include "TessarinAssets.h"

namespace RulesTest {

namespace G = Tessarin::GlobalSlot;
namespace I = Tessarin::InstanceSlot;
namespace C = Tessarin::Code;
namespace O = Tessarin::Object;
using Compiled::Global;
using Compiled::Local;
using Compiled::Num;

constexpr double kNone = 99999999;

// --- what the stand-ins and recorders saw ---

// A drawing call's numbers, kept in the call: every call of every step is
// recorded, and an allocation for each was half of a played game's time
// under the address sanitizer.
class DrawNumbers {
public:
    static constexpr size_t kCapacity = 12;  // draw_sprite_pos takes 11

    void push_back(double v) {
        if (count_ == kCapacity) {
            ADD_FAILURE() << "a recorded drawing call with more than " << kCapacity << " numbers";
            return;
        }
        values_[count_++] = v;
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    double operator[](size_t i) const { return values_[i]; }
    double at(size_t i) const {
        if (i < count_) return values_[i];
        ADD_FAILURE() << "number " << i << " of a call with " << count_;
        return std::nan("");
    }
    const double* begin() const { return values_.data(); }
    const double* end() const { return values_.data() + count_; }

    friend bool operator==(const DrawNumbers& a, const std::vector<double>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend void PrintTo(const DrawNumbers& n, std::ostream* out) {
        ::testing::internal::UniversalPrint(std::vector<double>(n.begin(), n.end()), out);
    }

private:
    std::array<double, kCapacity> values_{};
    size_t count_ = 0;
};

struct DrawCall {
    std::string_view name;  // the built-in's name, one of the kDraw... below
    DrawNumbers numbers;
    std::string text;
    int32_t object = -1;  // the object of the instance that drew
};

struct Record {
    std::vector<int32_t> soundsLo, soundsHi, music;
    std::vector<std::string> errors;
    std::vector<int32_t> roomGotos;
    int32_t settingsWrites = 0;
    std::vector<DrawCall> draws;
};
inline Record& Seen() {
    static Record r;
    return r;
}

inline double RealArg(int32_t argc, ScriptValue** args, int32_t i) { return Num(Compiled::Argument(argc, args, i)); }
inline ScriptValue* Real(ScriptValue* result, double v) {
    ScriptValue_SetReal(result, v);
    return result;
}

// --- test doubles for the game shell's scripts whose effects the rules tests observe ---

template <std::vector<int32_t> Record::*kList>
ScriptValue* StandInRecordFirst(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    (Seen().*kList).push_back(static_cast<int32_t>(RealArg(argc, args, 0)));
    return Real(result, 0);
}
inline ScriptValue* StandInELog(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    const ScriptValue& text = Compiled::Argument(argc, args, 0);
    Seen().errors.push_back(text.Kind() == VALUE_STRING && text.str != nullptr ? text.str->text : "");
    return Real(result, 0);
}
inline ScriptValue* StandInCfgWrite(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    ++Seen().settingsWrites;
    return Real(result, 0);
}
// --- recorders for the drawing built-ins the rules call ---

template <const char* kName>
void RecordDraw(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    DrawCall call{kName, {}, {}, self != nullptr ? self->object_index : -1};
    for (int32_t i = 0; i < argc; ++i) {
        if (args[i].Kind() == VALUE_STRING) call.text = args[i].str != nullptr ? args[i].str->text : "";
        else call.numbers.push_back(Num(args[i]));
    }
    Seen().draws.push_back(std::move(call));
    ScriptValue_SetReal(result, 0);
}
inline void MakeColourRgb(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    double v = 0;
    if (argc >= 3) v = Num(args[0]) + 256 * Num(args[1]) + 65536 * Num(args[2]);
    ScriptValue_SetReal(result, v);
}

inline constexpr char kDrawSetAlpha[] = "draw_set_alpha", kDrawSetHalign[] = "draw_set_halign",
                      kDrawSetValign[] = "draw_set_valign", kDrawSetColour[] = "draw_set_colour",
                      kDrawRoundrect[] = "draw_roundrect", kDrawText[] = "draw_text",
                      kDrawSpriteExt[] = "draw_sprite_ext", kDrawSprite[] = "draw_sprite", kDrawSelf[] = "draw_self",
                      kDrawRectangleColour[] = "draw_rectangle_colour", kDrawTextExt[] = "draw_text_ext",
                      kDrawSetFont[] = "draw_set_font", kDrawSpritePos[] = "draw_sprite_pos";

// The font is recorded and also set, so that text is measured as the game measures it.
inline void RecordSetFont(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    RecordDraw<kDrawSetFont>(result, self, other, argc, args);
    if (argc >= 1) Graphics_SetFont(static_cast<int32_t>(Num(args[0])));
}

// Points a built-in reference of the game at a recorder (registered once per program).
inline void RecordBuiltin(NameRef& ref, const char* name, BuiltinFunctionHandler handler, int32_t count) {
    const std::string recordName = std::string("rules_test_") + name;
    int32_t id = -1;
    if (!Code_Function_FindId(recordName.c_str(), &id)) id = Code_Function_Add(recordName.c_str(), handler, count, false) - 1;
    ref.id = id;
}

// --- the runner, started once per program ---

inline void IdentityMouse(int32_t, int32_t x, int32_t y, int32_t* rx, int32_t* ry) {
    *rx = x;
    *ry = y;
}

inline void StartRunnerOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    // No audio device, and nothing written outside the build tree.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("XDG_DATA_HOME", RULES_TEST_HOME "/data", 1);
    setenv("XDG_CONFIG_HOME", RULES_TEST_HOME "/config", 1);
    Runner_InstallServices();
    g_RunServices.windowCreate = nullptr;  // no window and no graphics device: the rules need neither
    g_RunServices.deviceInit = nullptr;
    GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
    g_pRunnerCommandLine = MEM_STRDUP("tessarin -noerrors");
    Runner_ParseCommandLine(g_pRunnerCommandLine);
    ASSERT_TRUE(Runner_InitModules());
    Runner_StartUp();
    ASSERT_EQ(g_RunStatus, kRunRunning) << "the game did not start";
    g_IOServices.windowToRoom = IdentityMouse;

    // The shell's sounds, music, room changes, error log and settings writes
    // are recorded instead of performed: the rules tests look at what the
    // rules asked for (the shell's own tests cover what each one does).
    auto testDouble = [](int32_t code, ScriptFunction f) {
        g_pGameLinkRecord->codeTable[code].function = reinterpret_cast<void (*)()>(f);
    };
    testDouble(C::pfl_Script_PlaySoundLo, StandInRecordFirst<&Record::soundsLo>);
    testDouble(C::pfl_Script_PlaySoundHi, StandInRecordFirst<&Record::soundsHi>);
    testDouble(C::pfl_Script_PlayMusic, StandInRecordFirst<&Record::music>);
    testDouble(C::pfl_Script_RoomGoto, StandInRecordFirst<&Record::roomGotos>);
    testDouble(C::pfl_Script_ELog, StandInELog);
    testDouble(C::pfl_Script_MainCfgWrite, StandInCfgWrite);

    auto recorder = RecordBuiltin;
    namespace B = Tessarin::Builtin;
    recorder(B::draw_set_alpha, kDrawSetAlpha, RecordDraw<kDrawSetAlpha>, 1);
    recorder(B::draw_set_halign, kDrawSetHalign, RecordDraw<kDrawSetHalign>, 1);
    recorder(B::draw_set_valign, kDrawSetValign, RecordDraw<kDrawSetValign>, 1);
    recorder(B::draw_set_colour, kDrawSetColour, RecordDraw<kDrawSetColour>, 1);
    recorder(B::draw_roundrect, kDrawRoundrect, RecordDraw<kDrawRoundrect>, 5);
    recorder(B::draw_text, kDrawText, RecordDraw<kDrawText>, 3);
    recorder(B::draw_sprite_ext, kDrawSpriteExt, RecordDraw<kDrawSpriteExt>, 9);
    recorder(B::draw_sprite, kDrawSprite, RecordDraw<kDrawSprite>, 4);
    recorder(B::draw_self, kDrawSelf, RecordDraw<kDrawSelf>, 0);
    recorder(B::draw_rectangle_colour, kDrawRectangleColour, RecordDraw<kDrawRectangleColour>, 9);
    recorder(B::draw_text_ext, kDrawTextExt, RecordDraw<kDrawTextExt>, 5);
    recorder(B::draw_set_font, kDrawSetFont, RecordSetFont, 1);
    recorder(B::draw_sprite_pos, kDrawSpritePos, RecordDraw<kDrawSpritePos>, 11);
    if (B::make_colour_rgb.id < 0) recorder(B::make_colour_rgb, "make_colour_rgb", MakeColourRgb, 3);
}

// A built-in by name, for the set-up of globals (lists, maps).
inline Local CallByName(const char* name, std::vector<double> numbers = {}) {
    // The lookup walks the whole table: ids are kept by name (a game's ids do not change).
    static std::map<std::string, int32_t> ids;
    int32_t id = -1;
    if (auto known = ids.find(name); known != ids.end()) id = known->second;
    else if (Code_Function_FindId(name, &id)) ids.emplace(name, id);
    else ADD_FAILURE() << "no built-in " << name;
    std::vector<Local> values(numbers.begin(), numbers.end());
    std::vector<ScriptValue*> pointers;
    for (Local& v : values) pointers.push_back(v.Ptr());
    Local result;
    VM_CallBuiltin(nullptr, nullptr, result.Ptr(), static_cast<int32_t>(pointers.size()), id, pointers.data());
    return result;
}

inline CInstance* InstanceOf(double id) { return Instance_FindById(static_cast<int32_t>(id)); }
inline double Slot(double id, int32_t slot) { return Num(Compiled::TargetSlot(static_cast<int32_t>(id), slot)); }
inline void SetSlot(double id, int32_t slot, double v) {
    Compiled::SetTargetSlot(static_cast<int32_t>(id), slot, Local(v).m_Value);
}
inline double Elem(int32_t globalSlot, int32_t index) { return Num(Compiled::Element(Global(globalSlot), index)); }
inline double Elem2(int32_t globalSlot, int32_t r, int32_t c) { return Elem(globalSlot, r * 32000 + c); }

// The game started by StartRunnerOnce ends with the test program.
class RulesGameEnd : public ::testing::Environment {
public:
    void TearDown() override {
        if (g_pGameLinkRecord != nullptr) RealGame_Shutdown();
    }
};
inline ::testing::Environment* const kRulesGameEnd = ::testing::AddGlobalTestEnvironment(new RulesGameEnd);

// --- the fixture ---

class RulesGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartRunnerOnce(); }

    void SetUp() override {
        ASSERT_EQ(g_RunStatus, kRunRunning);
        Seen() = Record{};
        SetShellGlobals();
    }

    // The globals the game shell's start-up sets, with both players human.
    static void SetShellGlobals() {
        for (int32_t s : {G::Debug, G::Test, G::TestRandomly, G::TestIgnoreHand, G::GState, G::GameTurn,
                          G::FirstMover, G::StatusDisplaying, G::LastScoreDelta, G::ConsecutiveLoses,
                          G::DebugGamesWon, G::DebugGamesDrawn, G::DebugGamesLost, G::CfgFileIO, G::CfgHighLevel,
                          G::CfgTotScr, G::CfgLevel, G::CfgMode})
            Global(s) = 0;
        Global(G::ActiveTokInst) = -4;
        Global(G::HighlighedTokInst) = -4;
        Global(G::CfgGameSpeed) = 100;
        Global(G::IsLandscape) = 1;
        Global(G::DebugMsg) = "";
        for (int32_t p = 0; p < 2; ++p) {
            for (int32_t s : {G::BoardInstArr, G::DeckInstArr, G::ScoreInstArr})
                Compiled::SetElement(Global(s), p, -4);
            Compiled::SetElement(Global(G::CfgPlayerType), p, 0);
            Compiled::SetElement(Global(G::CfgTokenSprIndex), p, p);
            Compiled::SetElement(Global(G::CfgPlayerName), p, p == 0 ? "Ann" : "Bob");
            Compiled::SetElement(Global(G::PlayerDkBoardC), p, 0x204060 + p);
            Compiled::SetElement(Global(G::PlayerLtBoardC), p, 0xC0E0F0 + p);
            for (int32_t i = 0; i < 29; ++i) Compiled::SetElement(Global(G::TokInstArr), p * 32000 + i, -4);
            for (int32_t i = 0; i < 4; ++i) Compiled::SetElement(Global(G::ImgIndex), p * 32000 + i, 0);
        }
        if (Local(Global(G::TokenList)).m_Value.Kind() != VALUE_ARRAY)
            for (int32_t p = 0; p < 2; ++p) {
                Compiled::SetElement(Global(G::TokenList), p, CallByName("ds_list_create"));
                Compiled::SetElement(Global(G::TokenMap), p, CallByName("ds_map_create"));
            }
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t k = 0; k < 5; ++k) {
                Compiled::SetElement(Global(G::StatLine), d * 32000 + k, 0);
                Compiled::SetElement(Global(G::StatMask), d * 32000 + k, 0);
            }
        for (int32_t m = 0; m < 32; ++m) {
            const double gain = m == 31 ? 500 : (m == 15 || m == 30) ? 250
                                : (m == 7 || m == 14 || m == 23 || m == 28 || m == 29) ? 100 : 0;
            Compiled::SetElement(Global(G::MaskGain), m, gain);
        }
        for (int32_t i = 0; i < 500; ++i) Compiled::SetElement(Global(G::CfgS), i, -1);
        const char* hints[6] = {"Match 3 in a row to get 100 points for each match.",
                                "Match 3 or 4 In a row. You get 250 points for each 4 in a row.",
                                "Match 3, 4 or 5 In a row. You get 500 points for each 5 in a row.",
                                "Place the Blocks on your opponent's board.",
                                "Use the Fire to burn the matches or Blocks of your opponent.",
                                "Use Blocks to block your opponent's board early."};
        const int32_t hintSlots[6] = {G::TextTrain0, G::TextTrain1, G::TextTrain2, G::TextTrain3, G::TextTrain4, G::TextTrain5};
        const int32_t countSlots[6] = {G::TextTrain0Count, G::TextTrain1Count, G::TextTrain2Count,
                                       G::TextTrain3Count, G::TextTrain4Count, G::TextTrain5Count};
        for (int32_t i = 0; i < 6; ++i) {
            Global(hintSlots[i]) = hints[i];
            Global(countSlots[i]) = 4;
        }
        Global(G::TextVictorious) = "Victorious! ";
        Global(G::TextDefeated) = "Defeated! ";
        Global(G::TextLevelStay) = "Staying At Level  ";
        Global(G::TextLevelAdvance) = "Advancing To Level  ";
        Global(G::TextLevelRetreat) = "Moving Back To Level  ";
        Global(G::TextLevelTie) = "The Game Is a Tie At Level ";
        Global(G::TextTotalHighScore) = "#Total Score  ";
        Global(G::TextNewTotalHighScore) = "#NEW Total Score  ";
    }

    // Runs steps as the run loop does: a step, then the pending room change.
    static void Step(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            DoAStep();
            if (g_RoomChangeCode >= 0) Run_GotoRoom(g_RoomChangeCode);
        }
    }

    // Enters the play room at a level with a seed, as the room start would
    // leave it (turn globals back, the first mover's board to move), and runs
    // the first step, in which the boards set the level up.
    static void EnterPlayRoom(int32_t level, int32_t seed, int32_t room = Tessarin::Room::RoomGame) {
        Global(G::CfgLevel) = level;
        Random_SetSeed(seed);
        IO_ResetState();
        Run_GotoRoom(room);
        ASSERT_NE(g_pRunRoom, nullptr);
        Global(G::GameTurn) = 0;
        Global(G::ActiveTokInst) = -4;
        Global(G::HighlighedTokInst) = -4;
        Global(G::GState) = 0;
        const double first = Num(Global(G::FirstMover));
        for (int32_t p = 0; p < 2; ++p) SetSlot(Elem(G::BoardInstArr, p), I::_MyTurn, p == first ? 1 : 0);
        Step();
    }

public:
    // Steps per second of the play room.
    static double RoomSpeed() { return Num(Compiled::BuiltinGet(InstanceOf(Board(0)), Tessarin::Variable::room_speed)); }
    static double Board(int32_t p) { return Elem(G::BoardInstArr, p); }
protected:
    static double Token(int32_t p, int32_t i) { return Elem2(G::TokInstArr, p, i); }
    // Leaves waiting in player p's deck only tokens with these pictures.
    static void Waiting(int32_t p, std::vector<int32_t> pictures) {
        for (int32_t i = 0; i < 29; ++i) {
            SetSlot(Token(p, i), I::_State, 6);
            InstanceOf(Token(p, i))->visible = false;
        }
        for (size_t k = 0; k < pictures.size(); ++k) {
            const double t = Token(p, static_cast<int32_t>(k) + 1);
            SetSlot(t, I::_State, 0);
            SetSlot(t, I::_TokIx, 0);
            InstanceOf(t)->image_index = static_cast<float>(pictures[k]);
        }
    }
    static double GridCell(int32_t p, int32_t cell) {
        const Local grid = Compiled::TargetSlot(static_cast<int32_t>(Board(p)), I::_Grid);
        return Num(CallByName("ds_grid_get", {Num(grid), double(cell % 5), double(cell / 5)}));
    }
    static void SetGridCell(int32_t p, int32_t cell, double code) {
        const Local grid = Compiled::TargetSlot(static_cast<int32_t>(Board(p)), I::_Grid);
        CallByName("ds_grid_set", {Num(grid), double(cell % 5), double(cell / 5), code});
    }
    // Calls a rules script with numbers, self being the given instance (or none).
    static Local Script(ScriptFunction f, std::vector<Local> args = {}, CInstance* self = nullptr) {
        std::vector<ScriptValue*> pointers;
        for (Local& a : args) pointers.push_back(a.Ptr());
        Local result(0.0);
        f(self, self, result.Ptr(), static_cast<int32_t>(pointers.size()), pointers.data());
        return result;
    }
};

}  // namespace RulesTest
