#pragma once
// What the game shell's scripts share: the toolkit, the game's indices and
// slots under short names, the shell's marker values, and a few small forms
// that every script of the shell writes the same way (joining texts, calling
// a script that another part of the game defines).

#include <initializer_list>

#include "Files/Code/Compiled.h"
#include "TessarinAssets.h"

namespace Shell {

using namespace Compiled;

namespace G = Tessarin::GlobalSlot;
namespace I = Tessarin::InstanceSlot;
namespace B = Tessarin::Builtin;
namespace V = Tessarin::Variable;
namespace O = Tessarin::Object;
namespace R = Tessarin::Room;
namespace S = Tessarin::Sound;
namespace AG = Tessarin::AudioGroup;

// `noone`: no instance, no voice.
constexpr double kNoone = -4;
// The play music, played in turn (MusPlay), and the audio group of each track.
constexpr int32_t kPlayMusic[4] = {S::MusPlay0_The_Path_of_the_Goblin_King, S::MusPlay1_Sardana,
                                   S::MusPlay2_Suonatore_di_Liuto, S::MusPlay3_Teller_of_the_Tales};
constexpr int32_t kPlayMusicGroups[4] = {AG::audiogroup_MusPlay0, AG::audiogroup_MusPlay1, AG::audiogroup_MusPlay2,
                                         AG::audiogroup_MusPlay3};
// The game code's marker for "none" (no gain, no choice).
constexpr double kNone = 99999999;
// `os_browser` outside a browser (`browser_not_a_browser`).
constexpr double kNotABrowser = -1;
// The settings file holds at most this many player sections.
constexpr int32_t kMaxPlayers = 20;
// Best scores are kept for this many levels (0 to 499).
constexpr int32_t kLevelCount = 500;
// The token sets a player chooses from.
constexpr int32_t kTokenSets = 16;
// A two-dimensional element [r][c] of a global array is r * kRow + c.
constexpr int32_t kRow = 32000;
// Colours (0xBBGGRR): white, black, grey, yellow and silver.
constexpr double kWhite = 16777215;
constexpr double kBlack = 0;
constexpr double kGrey = 8421504;
constexpr double kYellow = 65535;
constexpr double kSilver = 12632256;

inline Local Text(const char* t) { return Local(t); }
inline Local Text(const Local& v) { return v; }
inline Local Text(const Var& v) { return Local(v); }
inline Local Text(const ScriptValue& v) { return Local(v); }

// The texts joined in order (every piece must be a text).
template <typename A, typename... R>
Local Join(const A& first, const R&... rest) {
    Local line = Text(first);
    ((line = line + Text(rest)), ...);
    return line;
}

// `string` of a value.
inline Local Str(CInstance* self, CInstance* other, const ScriptValue& v) {
    return Call(B::string, self, other, v);
}

// The section name of player n in the settings file: "Player" followed by n.
inline Local PlayerSection(CInstance* self, CInstance* other, int32_t n) {
    return Join(Global(G::CfgUserSectPrefix), Str(self, other, Local(n)));
}

// The best score of a level (CfgS); -1 (no score) for a level beyond the list
// held in memory, which a read of the array would report as an error.
inline Local BestScore(CInstance* self, CInstance* other, int32_t level) {
    if (level < 0 || Gt(level + 1, Call(B::array_length_1d, self, other, Global(G::CfgS)))) return Local(-1);
    return Element(Global(G::CfgS), level);
}

// True outside a browser.
inline bool OnDesktop(CInstance* self) { return Eq(BuiltinGet(self, V::os_browser), kNotABrowser); }

// Whether the instance stands in one of the two rooms (a room's landscape and portrait layouts).
inline bool InRooms(CInstance* self, int32_t landscape, int32_t portrait) {
    const Local room = BuiltinGet(self, V::room);
    return Eq(room, landscape) || Eq(room, portrait);
}

// The y a button's tooltip hangs from (DrawTooltip draws its box above the
// point it is given, in font 0): just above the button's top, or just below
// its bottom where the box would leave the room at the top. The box then
// never covers the button it explains; its x follows the mouse.
inline Local TooltipY(CInstance* self, CInstance* other, double top, double bottom, const ScriptValue& text) {
    constexpr double kPad = 5;  // DrawTooltip's pad; its outline adds a pixel around the box
    Call(B::draw_set_font, self, other, 0);
    const double h = kPad + Num(Call(B::string_height, self, other, text));
    if (top - kPad - 2 - h - 1 >= 0) return Local(top - kPad - 2);
    return Local(bottom + h + 2);
}

}  // namespace Shell

