// The tour's stages, in a player's order: each waits on rooms and on the
// game's state (never on time), then queues what the hand does and checks
// what the game made of it. A stage that needs code the game does not hold
// yet is skipped with a message naming the code entry.

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "Files/Code/Compiled.h"
#include "Files/Function/Function_Graphics_Sprite.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Instance/Instance_Services.h"
#include "PlayGeometry.h"
#include "Platform/Random.h"
#include "TessarinAssets.h"
#include "Tour.h"

namespace Tour {

namespace {

namespace G = Tessarin::GlobalSlot;
namespace I = Tessarin::InstanceSlot;
namespace O = Tessarin::Object;
namespace R = Tessarin::Room;
namespace S = Tessarin::Sound;
namespace C = Tessarin::Code;

constexpr char kTypedName[] = "Ada";
constexpr char kScreenName[] = "bob";   // typed on the on-screen keyboard
constexpr int32_t kStageFrameLimit = 4000;
constexpr int32_t kGameFrameLimit = 60000;
// Frames of rest on a button before its tooltip shows (a second and a half of
// the rooms' 50 steps, one step a frame), with a few to spare.
constexpr int32_t kTooltipRest = 90;
// The seed each whole game is dealt from (after the game's own randomize at
// its start), so that a run plays the same games every time.
constexpr int32_t kGameSeed = 20261219;

bool Landscape() { return GlobalNum(G::IsLandscape) == 1; }
// The layout's twin of a landscape room (the confirmation room has none).
int32_t Twin(int32_t room) { return room == R::RoomConfirm || Landscape() ? room : room + 1; }
bool In(int32_t room) { return Room() == Twin(room); }

// The stage's own progress.
struct Progress {
    int32_t phase = 0;
    int32_t frames = 0;
    int64_t mark = 0;  // a frame the stage counts sounds from
};

using StageRun = std::function<bool(Progress&)>;  // true when the stage is done

struct Stage {
    const char* name;
    int32_t needs;  // a code entry the stage cannot run without, or -1
    int32_t frameLimit;
    StageRun run;
};

// A widget by its command name, failing the stage when it is not on the screen.
// `clicks`: the click sounds the press brings (a room left by it may add its own).
bool PressWidget(const std::string& id, int32_t object = -1, int32_t clicks = 1) {
    const std::optional<Point> at = Widget(id, object);
    if (!at) {
        Fail("the screen " + std::string(RoomName(Room())) + " has no widget \"" + id + "\"");
        return false;
    }
    const int64_t from = Seen().frame;
    Click(*at);
    Then([id, from, clicks] {
            const int32_t played = PlaysSince(S::SndButtonClick, from);
            if (played != clicks) Fail("pressing \"" + id + "\" played the click " + std::to_string(played) + " times");
        });
    return true;
}

// Waits until the room is the layout's twin of `room` and its screenshot is taken.
bool Arrived(int32_t room) { return In(room) && Seen().roomShot; }

// A stage's step: once in `room`, presses the widget and goes on to the stage's next phase.
bool PressOnArrival(Progress& p, int32_t room, const std::string& widget) {
    if (!Arrived(room)) return false;
    PressWidget(widget);
    ++p.phase;
    return false;
}

// --- the play room: the computer's opponent is the hand on the mouse --------------------

double GridCell(int32_t p, int32_t cell) {
    CInstance* self = Instance_FindById(static_cast<int32_t>(GlobalAt(G::BoardInstArr, p)));
    const Compiled::Local grid = Compiled::Slot(self, I::_Grid);
    return Compiled::Num(
        Compiled::Call(Tessarin::Builtin::ds_grid_get, self, self, grid, double(cell % 5), double(cell / 5)));
}

struct Player {
    std::mt19937 rng{7};
    double planned = -4;
    int32_t drags = 0;
};
Player s_player;
std::string s_expectedName;  // the player's name after the on-screen keyboard

// Drags the token in play, when it waits for the human, onto a cell that takes it.
void PlayTurn() {
    const double token = GlobalNum(G::ActiveTokInst);
    if (token == -4 || token == s_player.planned) return;
    if (Instance_FindById(static_cast<int32_t>(token)) == nullptr) return;
    if (InstanceNum(token, I::_State) != 2) return;  // 2: waiting for the hand
    const bool fire = InstanceNum(token, I::_TokIx) == 8;
    std::vector<PlayGeometry::Point> cells;
    for (int32_t b = 0; b < 2; ++b)
        for (int32_t c = 0; c < 25; ++c)
            if (fire ? GridCell(b, c) != -1 : GridCell(b, c) == -1)
                cells.push_back(PlayGeometry::CellCentre(GlobalAt(G::BoardInstArr, b), c));
    if (cells.empty()) return;
    s_player.planned = token;
    const PlayGeometry::Point from = PlayGeometry::TokenCentre(token);
    const PlayGeometry::Point to = cells[s_player.rng() % cells.size()];
    Drag({from.x, from.y}, {to.x, to.y});
    ++s_player.drags;
}

// A game that has ended shows its result: victory, defeat or a tie, then the total score.
void ExpectResultShown() {
    if (s_player.drags == 0) Fail("the game ended without a single drag");
    std::string text;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjDisplayStatus, self, other)) {
        const Compiled::Local t(Compiled::Slot(i, I::_text));
        const char* c = ScriptValue_GetText(t.Ptr());
        if (c != nullptr) text = c;
    }
    bool result = false;
    for (int32_t slot : {G::TextVictorious, G::TextDefeated, G::TextLevelTie})
        result = result || text.rfind(GlobalText(slot), 0) == 0;
    if (!result) Fail("the finished game shows \"" + text + "\", not its result");
    std::printf("tour: the game ended after %d drags: %s\n", s_player.drags, text.c_str());
}

// The centre of the first shown instance of the object.
std::optional<Point> ShownInstanceCentre(int32_t object) {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(object, self, other))
        if (i->visible) return Point{(i->bbox_left + i->bbox_right) / 2, (i->bbox_top + i->bbox_bottom) / 2};
    return std::nullopt;
}

// --- the settings file ------------------------------------------------------------

// The settings file's sections: name -> key -> value (quotes dropped).
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
IniSections ReadIni(const std::string& path) {
    IniSections sections;
    std::ifstream file(path);
    std::string line, section;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq), v = line.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        sections[section][k] = v;
    }
    return sections;
}

// The value of a key in the current player's section of "tessarin.ini" (the
// section the game's own section names in CfgUserSect), or "".
std::string IniValue(const std::string& key) {
    const IniSections ini = ReadIni(Seen().saveFolder + "/Tessarin/tessarin.ini");
    std::string player;
    for (const auto& [name, keys] : ini)
        if (keys.count("CfgUserSect") != 0) player = keys.at("CfgUserSect");
    const auto section = ini.find(player);
    if (section == ini.end() || section->second.count(key) == 0) return "";
    return section->second.at(key);
}

// Every label of the kit on the screen: its text and its row (its corner's y).
struct LabelRow {
    std::string text;
    double y;
};
std::vector<LabelRow> LabelRows() {
    std::vector<LabelRow> rows;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (int32_t object : {O::obj_lightui_label, O::obj_lightui_label_right_align})
        for (CInstance* i : Compiled::With(object, self, other)) {
            const Compiled::Local t(Compiled::Slot(i, I::_t));
            const char* text = ScriptValue_GetText(t.Ptr());
            rows.push_back({text != nullptr ? text : std::to_string(static_cast<long long>(Compiled::Num(t))),
                            Compiled::Num(Compiled::Slot(i, I::button_y))});
        }
    return rows;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A row of the table holds the name (after its rank), and the score as a label of its own.
bool RowLists(const std::string& name, const std::string& score) {
    for (const LabelRow& n : LabelRows()) {
        const std::string text = Trimmed(n.text);
        if (text.size() < name.size() || text.compare(text.size() - name.size(), name.size(), name) != 0 ||
            text.find(". ") == std::string::npos)
            continue;
        for (const LabelRow& s : LabelRows())
            if (s.y == n.y && Trimmed(s.text) == score) return true;
    }
    return false;
}

void Skip(const std::string& what) {
    Seen().skipped.push_back(what);
    std::printf("tour: SKIPPING %s\n", what.c_str());
}

// What the pause control does when it fires: the game state saved in it and
// set to paused, every window of the kit (the in-game menu) shown.
void ShowGameMenu() {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjButtonPause, self, other)) {
        Compiled::Slot(i, I::_gameStateSave) = GlobalNum(G::GState);
        Compiled::Slot(i, I::_active) = 0;
    }
    Compiled::Global(G::GState) = 5;
    for (CInstance* i : Compiled::With(O::obj_lightui_window, self, other)) i->visible = true;
}

// --- all twenty places taken ---------------------------------------------------------
// The returning player's save area gets players of its own up to twenty
// places (written by the tour before the game starts, not typed), the last
// place Zed's with his progress: a new name then asks whose place it takes.

constexpr char kLastPlayer[] = "Zed";
constexpr char kZedQuestion[] = "Zed (Level 13, Score 3400)";

std::string IniPath() { return Seen().saveFolder + "/Tessarin/tessarin.ini"; }

// The names in the places Player0 to Player19.
std::map<std::string, std::string> PlayersByPlace() {
    std::map<std::string, std::string> players;
    for (const auto& [section, keys] : ReadIni(IniPath()))
        if (section.rfind("Player", 0) == 0 && keys.count("CfgPlayerName0") != 0)
            players[section] = keys.at("CfgPlayerName0");
    return players;
}

// The question's text (its labels joined) once it is up: "" while it is not, or
// while its window hides any of its widgets (then a failure says which).
std::string QuestionShown() {
    if (!Widget("ButtonReplace") || !Widget("ButtonKeep")) return "";
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    double window = 0;
    for (CInstance* i : Compiled::With(O::obj_lightui_window, self, other)) window = i->depth;
    for (int32_t object : {O::obj_lightui_label, O::obj_lightui_icon_button})
        for (CInstance* i : Compiled::With(object, self, other))
            if (i->depth >= window)
                Fail("a widget of the question (object " + std::to_string(object) + ") is drawn under its window");
    std::string text;
    for (const LabelRow& row : LabelRows()) text += row.text + "|";
    return text;
}

// A question seen in full: whose place goes, to whom.
void ExpectQuestion(const std::string& text, const std::string& newName) {
    if (text.find(kZedQuestion) == std::string::npos || text.find("would be replaced by " + newName) == std::string::npos)
        Fail("the question does not say that " + std::string(kZedQuestion) + " would be replaced by " + newName +
             ": " + text);
}

// Clicks the object's first instance; false (and the failure) when there is none.
bool ClickInstance(int32_t object, const char* missing) {
    const std::optional<Point> at = InstanceCentre(object);
    if (!at) {
        Fail(missing);
        return false;
    }
    Click(*at);
    return true;
}

// Clicks the on-screen keys of the letters; false (and a failure) when one is not shown.
bool ClickKeys(const std::string& letters) {
    for (const char c : letters) {
        const auto face = Seen().keyFaces.find(std::string(1, c));
        if (face == Seen().keyFaces.end()) {
            Fail(std::string("the on-screen keyboard shows no key ") + c);
            return false;
        }
        Click(face->second);
    }
    return true;
}

// Holds the on-screen "Go" key down (it leaves while held); false while it is not drawn.
bool HoldGo() {
    const auto go = Seen().keyFaces.find("Go");
    if (go == Seen().keyFaces.end()) return false;
    Hold(go->second, 2);
    return true;
}

// Phases 3 and 4 of a stage that entered a 21st name: the question read and
// shot while the name screen stays, then answered.
void AskAndAnswer(Progress& p, int32_t room, const std::string& newName, const std::string& answer) {
    if (p.phase == 3) {
        const std::string text = QuestionShown();
        if (text.empty()) return;
        if (!In(room)) Fail("the name screen was left before it asked");
        ExpectQuestion(text, newName);
        Shoot("Replace");
        p.phase = 4;
    } else if (Seen().shotRequest.empty()) {
        // No enters the on-screen keyboard afresh, and that room's end clicks as it hands the name on.
        PressWidget(answer, -1, answer == "ButtonKeep" && room == R::RoomUsersVkb ? 2 : 1);
        p.phase = 5;
    }
}

// The name on the on-screen keyboard, and in the typed entry's box.
std::string KeyboardText() {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (CInstance* i : Compiled::With(O::ObjRoomUsersVkb, self, other)) {
        const Compiled::Local t(Compiled::Slot(i, I::_KeyString));
        return ScriptValue_GetText(t.Ptr()) != nullptr ? ScriptValue_GetText(t.Ptr()) : "";
    }
    return "";
}
std::string TypedBoxText() {
    const double box = GlobalNum(G::InputBoxNameInst);
    if (Instance_FindById(static_cast<int32_t>(box)) == nullptr) return "";
    const Compiled::Local t(Compiled::TargetSlot(static_cast<int32_t>(box), I::InputBoxText));
    return ScriptValue_GetText(t.Ptr()) != nullptr ? ScriptValue_GetText(t.Ptr()) : "";
}

void AddReplaceStages(std::vector<Stage>& stages) {
    static std::map<std::string, std::string> before;
    static std::string screenNewName;
    // The name entry opens on the keyboard the player last used: the on-screen one.
    stages.push_back({"a 21st name on the on-screen keyboard, No keeps every player", -1, kStageFrameLimit,
                      [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  before = PlayersByPlace();
                                  if (before.size() != 20 || before["Player19"] != kLastPlayer)
                                      Fail("the save area holds " + std::to_string(before.size()) +
                                           " players, the last not " + kLastPlayer);
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonNameChange");
                              case 1: {
                                  if (!Arrived(R::RoomUsersVkb) || Seen().keyFaces.count("a") == 0) return false;
                                  const std::string added = "zoe";  // the keys append to the current name
                                  screenNewName = s_expectedName + added;
                                  if (!ClickKeys(added)) return false;
                                  p.phase = 2;
                                  return false;
                              }
                              case 2:
                                  if (HoldGo()) p.phase = 3;
                                  return false;
                              case 3:
                              case 4:
                                  AskAndAnswer(p, R::RoomUsersVkb, screenNewName, "ButtonKeep");
                                  return false;
                              default: {
                                  if (!In(R::RoomUsersVkb) || Widget("ButtonKeep")) return false;
                                  if (PlayersByPlace() != before) Fail("No changed the players kept");
                                  if (GlobalText(G::CfgPlayerName, 0) != s_expectedName)
                                      Fail("after No the player is \"" + GlobalText(G::CfgPlayerName, 0) + "\"");
                                  const std::string shown = KeyboardText();
                                  if (shown != screenNewName)
                                      Fail("after No the keyboard shows \"" + shown + "\", not the name typed");
                                  return true;
                              }
                          }
                      }});
    stages.push_back({"a 21st name typed, Yes replaces the last player", -1, kStageFrameLimit, [](Progress& p) {
                          static const std::string typedNewName = "Newbie";
                          switch (p.phase) {
                              case 0: {
                                  if (!In(R::RoomUsersVkb)) return false;
                                  if (ClickInstance(O::ObjButtonKb, "the on-screen keyboard offers no typed name entry"))
                                      p.phase = 1;
                                  return false;
                              }
                              case 1: {
                                  if (!Arrived(R::RoomUsersKb)) return false;
                                  const std::string kept = GlobalText(G::NewPlayerName);
                                  if (kept != screenNewName || TypedBoxText() != screenNewName)
                                      Fail("the typed entry shows \"" + TypedBoxText() + "\", not \"" + screenNewName +
                                           "\" typed on the on-screen keyboard");
                                  for (int32_t i = 0; i < 14; ++i) Key(SDLK_BACKSPACE);
                                  Type(typedNewName);
                                  p.phase = 2;
                                  return false;
                              }
                              case 2:
                                  PressWidget("ButtonOK");
                                  p.phase = 3;
                                  return false;
                              case 3:
                              case 4:
                                  AskAndAnswer(p, R::RoomUsersKb, typedNewName, "ButtonReplace");
                                  return false;
                              default: {
                                  if (!Arrived(R::RoomMainMenu)) return false;
                                  if (GlobalText(G::CfgPlayerName, 0) != typedNewName)
                                      Fail("after Yes the player is \"" + GlobalText(G::CfgPlayerName, 0) + "\"");
                                  std::map<std::string, std::string> expected = before;
                                  expected["Player19"] = typedNewName;
                                  if (PlayersByPlace() != expected) Fail("Yes did not hand exactly Zed's place over");
                                  // The new name starts as a new player: level 1, no scores, total 0.
                                  IniSections ini = ReadIni(IniPath());
                                  auto& fresh = ini["Player19"];
                                  if (fresh["CfgLevel"] != "0" || fresh["CfgHighLevel"] != "0" ||
                                      fresh["CfgTotScr"] != "0" || fresh["CfgS0"] != "0" || fresh.count("CfgS1") != 0)
                                      Fail("the new player starts at level " + fresh["CfgLevel"] + " (highest " +
                                           fresh["CfgHighLevel"] + ") with total " + fresh["CfgTotScr"] +
                                           (fresh.count("CfgS1") != 0 ? ", a score of level 2" : ""));
                                  if (GlobalNum(G::CfgTotScr) != 0 || GlobalNum(G::CfgLevel) != 0)
                                      Fail("the new player plays on with a total of " +
                                           std::to_string(GlobalNum(G::CfgTotScr)));
                                  return true;
                              }
                          }
                      }});
}

// Rests the hand on the centre of the object's first shown instance for long
// enough that its tooltip shows; false (and a failure) when none is shown.
bool RestOn(int32_t object) {
    const std::optional<Point> at = ShownInstanceCentre(object);
    if (!at) {
        Fail("no instance of object " + std::to_string(object) + " is shown to rest on");
        return false;
    }
    Rest(*at, kTooltipRest);
    return true;
}

// A finished game shown with the longest texts its result bar and its name
// panels can hold: the widest of the result lines at a three-digit level with
// a new six-digit total, a name of the on-screen keyboard's fourteen
// characters, and the widest name an opponent has. Restored once shot.
class LongestTexts {
public:
    void Show() {
        m_names[0] = GlobalText(G::CfgPlayerName, 0);
        m_names[1] = GlobalText(G::CfgPlayerName, 1);
        m_total = GlobalNum(G::CfgTotScr);
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        const int32_t font = Text_GetFont();
        Graphics_SetFont(Tessarin::Font::FontLarge);
        std::string widest;
        for (const auto& [outcome, move] : {std::pair{G::TextVictorious, G::TextLevelAdvance},
                                            {G::TextVictorious, G::TextLevelStay}, {G::TextDefeated, G::TextLevelRetreat},
                                            {G::TextDefeated, G::TextLevelStay}, {G::TextLevelTie, -1}}) {
            const std::string line = GlobalText(outcome) + (move >= 0 ? GlobalText(move) : "") + "322";
            if (Text_StringWidth(line.c_str(), -1, -1) > Text_StringWidth(widest.c_str(), -1, -1)) widest = line;
        }
        Graphics_SetFont(Tessarin::Font::FontSmall);
        std::string opponent;
        for (int32_t set = 0; set < 16; ++set)
            for (int32_t zone = 0; zone < 10; ++zone) {  // TextEnmArr[set][zone], a row of 32000 a set
                const std::string name = GlobalText(G::TextEnmArr, set * 32000 + zone);
                if (Text_StringWidth(name.c_str(), -1, -1) > Text_StringWidth(opponent.c_str(), -1, -1)) opponent = name;
            }
        Graphics_SetFont(font);
        for (CInstance* i : Compiled::With(O::ObjDisplayStatus, self, other)) {
            const Compiled::Local t(Compiled::Slot(i, I::_text));
            m_text = ScriptValue_GetText(t.Ptr()) != nullptr ? ScriptValue_GetText(t.Ptr()) : "";
            Compiled::Slot(i, I::_text) = (widest + GlobalText(G::TextNewTotalHighScore)).c_str();
            Compiled::Slot(i, I::_scoreStep) = 0;  // the whole total at once
        }
        Compiled::Global(G::CfgTotScr) = 999999;
        Compiled::SetElement(Compiled::Global(G::CfgPlayerName), 0, Compiled::Local("Wilhelmina Mox"));
        Compiled::SetElement(Compiled::Global(G::CfgPlayerName), 1, Compiled::Local(opponent.c_str()));
        std::printf("tour: the longest result \"%s\", the widest opponent \"%s\"\n", widest.c_str(), opponent.c_str());
    }
    void Restore() {
        CInstance* self = nullptr;
        CInstance* other = nullptr;
        for (CInstance* i : Compiled::With(O::ObjDisplayStatus, self, other)) Compiled::Slot(i, I::_text) = m_text.c_str();
        Compiled::Global(G::CfgTotScr) = m_total;
        for (int32_t p = 0; p < 2; ++p)
            Compiled::SetElement(Compiled::Global(G::CfgPlayerName), p, Compiled::Local(m_names[p].c_str()));
    }

private:
    std::string m_names[2], m_text;
    double m_total = 0;
};

// A deck of five pictures, the most any deck holds (three kinds of a shared
// token set, the Block and the Fire, dealt at levels 60 to 94): the play room
// started again at such a level with such sets, and afterwards with the
// player's own, which are kept here meanwhile.
class FiveDeck {
public:
    static constexpr double kLevel = 70, kSharedSet = 8;  // the opponent takes its twin, as the options give it
    void Show() {
        m_level = GlobalNum(G::CfgLevel);
        m_name = GlobalText(G::CfgPlayerName, 1);
        for (int32_t p = 0; p < 2; ++p) m_sets[p] = GlobalAt(G::CfgTokenSprIndex, p);
        Set(kLevel, kSharedSet, kSharedSet + 1);
    }
    void Restore() {
        Set(m_level, m_sets[0], m_sets[1]);
        Compiled::SetElement(Compiled::Global(G::CfgPlayerName), 1, Compiled::Local(m_name.c_str()));
    }
    // The pictures waiting in a player's deck, as its counts show them.
    static int32_t Pictures(int32_t p) {
        std::set<double> pictures;
        for (int32_t i = 0; i < 29; ++i) {
            const double token = GlobalAt(G::TokInstArr, p * 32000 + i);
            CInstance* t = Instance_FindById(static_cast<int32_t>(token));
            if (t == nullptr || t->visible) continue;
            if (InstanceNum(token, I::_TokIx) != -2 && InstanceNum(token, I::_State) != 6) pictures.insert(t->image_index);
        }
        return static_cast<int32_t>(pictures.size());
    }

private:
    // The level and sets, then the play room again, in a new game set up by them.
    static void Set(double level, double mine, double theirs) {
        Compiled::Global(G::CfgLevel) = level;
        Compiled::SetElement(Compiled::Global(G::CfgTokenSprIndex), 0, Compiled::Local(mine));
        Compiled::SetElement(Compiled::Global(G::CfgTokenSprIndex), 1, Compiled::Local(theirs));
        CInstance* board = Instance_FindById(static_cast<int32_t>(GlobalAt(G::BoardInstArr, 0)));
        Compiled::CallScript(pfl_Script_MainSetVirtualPlayerName, board, board);
        Compiled::Call(Tessarin::Builtin::room_goto, board, board, double(Room()));
    }
    double m_level = 0, m_sets[2] = {};
    std::string m_name;
};

// --- the stages ---------------------------------------------------------------------

// A whole game from the main menu, the next one started from its finished
// screen's button (until that room is shown again), the pause menu leaving
// that game while it runs, and the high scores.
void AddGameStages(std::vector<Stage>& stages) {
    stages.push_back({"play a whole game", -1, kGameFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0: {
                                  if (!Arrived(R::RoomMainMenu)) return false;
                                  const std::optional<Point> play = InstanceCentre(O::ObjBButton);
                                  if (!play) {
                                      Fail("the main menu has no play button");
                                      return false;
                                  }
                                  p.mark = Seen().frame;  // the play room starts its track as it is entered
                                  Random_SetSeed(kGameSeed);
                                  Click(*play);
                                  p.phase = 1;
                                  return false;
                              }
                              case 1:
                                  if (!In(R::RoomGame)) return false;
                                  p.phase = 2;
                                  return false;
                              case 2:
                                  if (GlobalNum(G::GState) != 6) {
                                      PlayTurn();
                                      return false;
                                  }
                                  p.phase = 3;
                                  return false;
                              default: {
                                  bool track = false;
                                  for (int32_t s = S::MusPlay0_The_Path_of_the_Goblin_King;
                                       s <= S::MusPlay3_Teller_of_the_Tales; ++s)
                                      track = track || PlaysSince(s, p.mark) > 0;
                                  if (!track) Fail("no play track started in the play room");
                                  ExpectResultShown();
                                  return true;
                              }
                          }
                      }});
    stages.push_back({"the next game from the finished game's button", -1, kGameFrameLimit, [](Progress& p) {
                          static LongestTexts longest;
                          switch (p.phase) {
                              case 0:
                                  Shoot("GameOver");  // the result and the button that leads on
                                  p.phase = 10;
                                  return false;
                              case 10:  // the same with the longest texts the result and the names can have
                                  if (!Seen().shotRequest.empty()) return false;
                                  longest.Show();
                                  Shoot("GameOver_Longest");
                                  p.phase = 11;
                                  return false;
                              case 11:
                                  if (!Seen().shotRequest.empty()) return false;
                                  longest.Restore();
                                  p.phase = 1;
                                  return false;
                              case 1: {
                                  if (!Seen().shotRequest.empty()) return false;
                                  const std::optional<Point> next = ShownInstanceCentre(O::ObjBButton);
                                  if (!next) {
                                      Fail("the finished game shows no button that starts the next one");
                                      return false;
                                  }
                                  p.mark = Seen().frame;
                                  s_player.drags = 0;
                                  Click(*next);
                                  p.phase = 2;
                                  return false;
                              }
                              case 2:  // the play room starts again
                                  if (GlobalNum(G::GState) == 6 || !In(R::RoomGame)) return false;
                                  if (PlaysSince(S::SndButtonClick, p.mark) != 1)
                                      Fail("the next-game button played its click " +
                                           std::to_string(PlaysSince(S::SndButtonClick, p.mark)) + " times");
                                  if (ShownInstanceCentre(O::ObjBButton))
                                      Fail("the next-game button is still shown while the new game runs");
                                  Revisit();
                                  p.phase = 3;
                                  return false;
                              default:  // shown again (shot, its device objects compared): the pause menu leaves it
                                  return Seen().roomShot;
                          }
                      }});
    stages.push_back({"a deck of five pictures", -1, kStageFrameLimit, [](Progress& p) {
                          static FiveDeck five;
                          static double firstToken = -4;
                          // The room started again shows a new game once its boards have dealt new decks.
                          auto newGame = [&p] {
                              if (!In(R::RoomGame) || GlobalAt(G::TokInstArr, 0) == firstToken) return false;
                              if (p.mark == 0) p.mark = Seen().frame;
                              return Seen().frame - p.mark >= 12;  // as a room's own shot, once its fades have begun
                          };
                          switch (p.phase) {
                              case 0:
                                  firstToken = GlobalAt(G::TokInstArr, 0);
                                  five.Show();
                                  p.phase = 1;
                                  return false;
                              case 1:
                                  if (!newGame()) return false;
                                  for (int32_t player = 0; player < 2; ++player) {
                                      const int32_t n = FiveDeck::Pictures(player);
                                      if (n != 5)
                                          Fail("player " + std::to_string(player) + "'s deck of a shared set holds " +
                                               std::to_string(n) + " pictures, not five");
                                  }
                                  Shoot("FiveDeck");
                                  p.phase = 2;
                                  return false;
                              case 2:
                                  if (!Seen().shotRequest.empty()) return false;
                                  firstToken = GlobalAt(G::TokInstArr, 0);
                                  p.mark = 0;
                                  five.Restore();
                                  p.phase = 3;
                                  return false;
                              default: return newGame();
                          }
                      }});
    stages.push_back({"pause menu", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:  // the pause button's tooltip, after a rest on it
                                  if (!RestOn(O::ObjButtonPause)) return false;
                                  p.phase = 10;
                                  return false;
                              case 10:
                                  Shoot("PauseTooltip");
                                  p.phase = 11;
                                  return false;
                              case 11:
                                  if (!Seen().shotRequest.empty()) return false;
                                  if (CodeEntryPresent(C::pfl_Object_ObjButtonPause_Step_0)) {
                                      Key(SDLK_ESCAPE);
                                  } else {
                                      // Until the pause control's step is in the game, its effect is put in
                                      // place by hand so the in-game menu itself can still be toured.
                                      Skip("pause by Escape: code entry pfl_Object_ObjButtonPause_Step_0 (" +
                                           std::to_string(C::pfl_Object_ObjButtonPause_Step_0) +
                                           ") has no function yet; the menu window was shown by the tour");
                                      ShowGameMenu();
                                  }
                                  p.phase = 1;
                                  return false;
                              case 1:
                                  if (GlobalNum(G::GState) != 5) return false;
                                  Shoot("Paused");  // the menu over everything of the play room
                                  p.phase = 2;
                                  return false;
                              case 2:
                                  if (!Seen().shotRequest.empty()) return false;
                                  PressWidget("ButtonAbandon");
                                  p.phase = 3;
                                  return false;
                              default: return In(R::RoomMainMenu);
                          }
                      }});
    stages.push_back({"high scores after the game", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonScores");
                              case 1: {
                                  if (!Arrived(R::RoomScores)) return false;
                                  const std::string total = IniValue("CfgTotScr");
                                  if (total.empty()) Fail("\"tessarin.ini\" holds no total score for the player");
                                  else if (!RowLists(s_expectedName, total))
                                  {
                                      std::string shown;
                                      for (const LabelRow& row : LabelRows()) shown += " [" + row.text + "]";
                                      Fail("the high scores do not list " + s_expectedName + " with " + total + ":" + shown);
                                  }
                                  PressWidget("ButtonOK");
                                  p.phase = 2;
                                  return false;
                              }
                              default: return In(R::RoomMainMenu);
                          }
                      }});
}

// From the main menu: the quit icon, then Y, or on a first start the exit icon
// (pressed where the tall layout's view of the question shows it).
void AddQuitStage(std::vector<Stage>& stages, Part part) {
    const bool byIcon = part == Part::FirstStart;
    stages.push_back({byIcon ? "quit, the exit icon" : "quit, Y", -1, kStageFrameLimit, [byIcon](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonQuit");
                              case 1:
                                  if (!Arrived(R::RoomConfirm)) return false;
                                  if (byIcon) PressWidget("ButtonExit");
                                  else Key(SDLK_y);
                                  p.phase = 2;
                                  return false;
                              default: return false;  // the run ends by itself
                          }
                      }});
}

std::vector<Stage> MakeStages(Part part) {
    std::vector<Stage> stages;
    stages.push_back({"splash", -1, kStageFrameLimit, [](Progress&) { return In(R::RoomTitle); }});
    stages.push_back({"title", -1, kStageFrameLimit, [](Progress& p) {
                          if (p.phase == 0) {
                              if (!Arrived(R::RoomTitle)) return false;
                              p.phase = 1;
                          }
                          if (p.phase == 1) {  // the music starts once its audio group has loaded
                              if (PlaysSince(S::MusTitle_Thatched_Villagers, 0) == 0) return false;
                              Click({200, 200});
                              p.phase = 2;
                              return false;
                          }
                          return !In(R::RoomTitle);
                      }});
    if (part != Part::FirstStart) {
        stages.push_back({"the player returns to the main menu", -1, kStageFrameLimit, [](Progress&) {
                              if (!Arrived(R::RoomMainMenu)) return false;
                              s_expectedName = GlobalText(G::CfgPlayerName, 0);
                              if (s_expectedName != std::string(kTypedName) + kScreenName)
                                  Fail("the returning player is \"" + s_expectedName + "\", not the one the first start left");
                              return true;
                          }});
        if (part == Part::Replace) AddReplaceStages(stages);
        else AddGameStages(stages);
        AddQuitStage(stages, part);
        return stages;
    }
    stages.push_back({"first-start name entry (typed)", -1, kStageFrameLimit, [](Progress& p) {
                          if (p.phase == 0) {
                              if (!Arrived(R::RoomUsersKb)) return false;
                              for (int32_t i = 0; i < 12; ++i) Key(SDLK_BACKSPACE);  // the guest's name goes
                              Type(kTypedName);
                              p.phase = 1;
                              return false;
                          }
                          if (p.phase == 1) {
                              PressWidget("ButtonOK");
                              p.phase = 2;
                              return false;
                          }
                          return In(R::RoomMainMenu);
                      }});
    stages.push_back({"main menu", -1, kStageFrameLimit, [](Progress&) {
                          if (!Arrived(R::RoomMainMenu)) return false;
                          if (GlobalText(G::CfgPlayerName, 0) != kTypedName)
                              Fail("the player is \"" + GlobalText(G::CfgPlayerName, 0) + "\", not the typed name");
                          return true;
                      }});
    stages.push_back({"a tooltip beside its icon", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0: {
                                  const std::optional<Point> help = Widget("ButtonHelp");
                                  if (!help) {
                                      Fail("the main menu has no help icon");
                                      return false;
                                  }
                                  Rest(*help, kTooltipRest);
                                  p.phase = 1;
                                  return false;
                              }
                              case 1:
                                  Shoot("Tooltip");
                                  p.phase = 2;
                                  return false;
                              default: return Seen().shotRequest.empty();
                          }
                      }});
    stages.push_back({"options", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  PressWidget("ButtonSelect");
                                  p.phase = 1;
                                  return false;
                              case 1: {
                                  if (!Arrived(R::RoomOptions)) return false;
                                  PressWidget("Board2");
                                  const std::optional<Point> slider = Widget("MusicSlider");
                                  if (!slider) {
                                      Fail("the options have no music slider");
                                      return false;
                                  }
                                  p.mark = static_cast<int64_t>(GlobalNum(G::CfgMusic) * 1000);
                                  Drag(*slider, {slider->x - 100, slider->y});  // a slider plays no click
                                  p.phase = 2;
                                  return false;
                              }
                              case 2:
                                  if (GlobalAt(G::CfgPlayerBoardIx, 0) != 2)
                                      Fail("board colour 2 was picked, the player's is " +
                                           std::to_string(GlobalAt(G::CfgPlayerBoardIx, 0)));
                                  if (static_cast<int64_t>(GlobalNum(G::CfgMusic) * 1000) == p.mark)
                                      Fail("dragging the music slider left the music volume as it was");
                                  PressWidget("ButtonOK");
                                  p.phase = 3;
                                  return false;
                              default: return In(R::RoomMainMenu);
                          }
                      }});
    stages.push_back({"levels (pick level 1)", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonLevels");
                              case 1:
                                  // The level panels slide in before their buttons take a press.
                                  if (!Arrived(R::RoomLevels) || Seen().roomFrames < 100) return false;
                                  PressWidget("0", O::obj_lightui_level_button);  // the first level's button carries its index
                                  p.phase = 2;
                                  return false;
                              default: return In(R::RoomMainMenu);
                          }
                      }});
    stages.push_back({"help (scroll)", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonHelp");
                              case 1: {
                                  if (!Arrived(R::RoomHelp)) return false;
                                  const std::optional<Point> box = WidgetOf(O::obj_lightui_scroll_box);
                                  if (!box) {
                                      Fail("the help has no scroll box");
                                      return false;
                                  }
                                  Wheel(-6, *box);
                                  p.phase = 2;
                                  return false;
                              }
                              case 2: {
                                  CInstance* self = nullptr;
                                  CInstance* other = nullptr;
                                  for (CInstance* i : Compiled::With(O::obj_lightui_scroll_box, self, other))
                                      if (Compiled::Num(Compiled::Slot(i, I::_scroll_step_current)) <= 0)
                                          Fail("the wheel did not scroll the help text");
                                  PressWidget("ButtonOK");
                                  p.phase = 3;
                                  return false;
                              }
                              default: return In(R::RoomMainMenu);
                          }
                      }});
    stages.push_back({"high scores", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonScores");
                              case 1:
                                  return PressOnArrival(p, R::RoomScores, "ButtonOK");
                              default: return In(R::RoomMainMenu);
                          }
                      }});
    stages.push_back({"on-screen keyboard name entry", -1, kStageFrameLimit, [](Progress& p) {
                          switch (p.phase) {
                              case 0:
                                  return PressOnArrival(p, R::RoomMainMenu, "ButtonNameChange");
                              case 1: {
                                  if (!Arrived(R::RoomUsersKb)) return false;
                                  if (ClickInstance(O::ObjButtonKbScreen, "the typed name entry offers no on-screen keyboard"))
                                      p.phase = 2;
                                  return false;
                              }
                              case 2: {
                                  if (!Arrived(R::RoomUsersVkb)) return false;
                                  if (Seen().keyFaces.count("a") == 0) return false;  // the keys are drawn
                                  {
                                      // The prompt, drawn at x 32 in the large font, ends before the name box at 314.
                                      const int32_t font = Text_GetFont();
                                      Graphics_SetFont(Tessarin::Font::FontLarge);
                                      const int32_t width =
                                          Text_StringWidth(GlobalText(G::TextMenuUsersEnterYourName, -1).c_str(), -1, -1);
                                      Graphics_SetFont(font);
                                      if (32 + width > 314)
                                          Fail("the prompt runs into the name box (" + std::to_string(width) + " pixels)");
                                  }
                                  s_expectedName = GlobalText(G::CfgPlayerName, 0) + kScreenName;  // the keys append
                                  if (!ClickKeys(kScreenName)) return false;
                                  p.phase = 3;
                                  return false;
                              }
                              case 3:
                                  if (HoldGo()) p.phase = 4;
                                  return false;
                              default:
                                  if (!In(R::RoomMainMenu)) return false;
                                  if (GlobalText(G::CfgPlayerName, 0) != s_expectedName)
                                      Fail("the player is \"" + GlobalText(G::CfgPlayerName, 0) +
                                           "\" after the on-screen keyboard");
                                  return true;
                          }
                      }});
    AddQuitStage(stages, part);
    return stages;
}

Part s_part = Part::FirstStart;
std::vector<Stage> s_stages;
size_t s_at = 0;
Progress s_progress;
bool s_finished = false;
int32_t s_idleFrames = 0;
constexpr int32_t kSettleFrames = 3;

}  // namespace

bool Stages_Frame() {
    if (s_stages.empty() && !s_finished) s_stages = MakeStages(s_part);
    if (s_at >= s_stages.size()) return s_finished = true;
    Stage& stage = s_stages[s_at];
    if (stage.needs >= 0 && !CodeEntryPresent(stage.needs)) {
        Skip(std::string(stage.name) + ": code entry " + std::to_string(stage.needs) + " has no function yet");
        ++s_at;
        s_progress = Progress{};
        return false;
    }
    if (++s_progress.frames > stage.frameLimit) {
        Fail("the stage did not finish within " + std::to_string(stage.frameLimit) + " frames (room " +
             RoomName(Room()) + ", phase " + std::to_string(s_progress.phase) + ")");
        return false;
    }
    // The hand's last events reach the game in the step of the frame that pushed them: a stage
    // reads the outcome only after that step (and the room change it asked for) has run.
    if (!HandIdle()) {
        s_idleFrames = 0;
        return false;
    }
    if (++s_idleFrames < kSettleFrames) return false;
    if (stage.run(s_progress)) {
        std::printf("tour: stage \"%s\" done at frame %lld\n", stage.name, static_cast<long long>(Seen().frame));
        ++s_at;
        s_progress = Progress{};
    }
    return false;
}

void Stages_Select(Part part) { s_part = part; }

bool Stages_FillPlaces() {
    const std::map<std::string, std::string> players = PlayersByPlace();
    std::ofstream file(IniPath(), std::ios::app | std::ios::binary);
    for (int32_t n = 0; n < 20; ++n) {
        const std::string section = "Player" + std::to_string(n);
        if (players.count(section) != 0) continue;
        if (n < 19) {
            file << "[" << section << "]\r\nCfgPlayerName0=\"Kept" << n << "\"\r\nCfgS0=\"100\"\r\nCfgTotScr=\"100\"\r\n";
            continue;
        }
        file << "[" << section << "]\r\nCfgPlayerName0=\"" << kLastPlayer
             << "\"\r\nCfgMusic=\"10\"\r\nCfgLevel=\"12\"\r\nCfgHighLevel=\"14\"\r\n";
        for (int32_t level = 0; level < 14; ++level) file << "CfgS" << level << "=\"" << (level < 13 ? 200 : 800) << "\"\r\n";
        file << "CfgTotScr=\"3400\"\r\n";
    }
    return players.count("Player19") == 0 && static_cast<bool>(file);
}

bool Stages_Finished() { return s_at >= s_stages.size() - 1 && !s_stages.empty(); }

const char* Stages_Current() { return s_at < s_stages.size() ? s_stages[s_at].name : "end"; }

}  // namespace Tour
