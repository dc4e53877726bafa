// Small scripts the rest of the game calls: conversions, tests, trimming and
// cutting texts, packed cell positions, room changes that pick the portrait
// twin, and the debug dump of a board's computer-player gains.

#include <cmath>
#include <cstdint>

#include "Shell.h"

using namespace Shell;

namespace {

// Truncated toward zero to a 64-bit integer (NaN and out-of-range values give 0).
int64_t Int64(const ScriptValue& v) {
    const double d = Num(v);
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    return static_cast<int64_t>(d);
}

// White space for trimming: codes 9 to 13 and 32.
bool IsBlank(CInstance* self, CInstance* other, const Local& text, int32_t position) {
    const double code = Num(Call(B::ord, self, other, Call(B::string_char_at, self, other, text, position)));
    return (code >= 9 && code <= 13) || code == 32;
}

constexpr int32_t kCellPack = 10000;

}  // namespace

// Iff(condition, a, b): a copy of a when the condition holds, else of b.
ScriptValue* pfl_Script_Iff(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_Iff");
    return Return(result, Cond(ARG(0)) ? ARG(1) : ARG(2));
}

ScriptValue* pfl_Script_IsEven(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsEven");
    return Return(result, Int64(ARG(0)) % 2 == 0 ? 1 : 0);
}

ScriptValue* pfl_Script_IsOdd(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_IsOdd");
    return Return(result, (Int64(ARG(0)) & 1) != 0 ? 1 : 0);
}

// BoolToStr(b): " True" only for a value equal to 1.
ScriptValue* pfl_Script_BoolToStr(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_BoolToStr");
    return Return(result, Eq(ARG(0), 1) ? " True" : "False");
}

// NumToStr(x): the text of floor(x).
ScriptValue* pfl_Script_NumToStr(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                 ScriptValue** args) {
    CODE_FRAME("pfl_Script_NumToStr");
    return Return(result, Str(self, other, Call(B::floor, self, other, ARG(0))));
}

ScriptValue* pfl_Script_StrToNum(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                 ScriptValue** args) {
    CODE_FRAME("pfl_Script_StrToNum");
    return Return(result, Call(B::real, self, other, ARG(0)));
}

// GetIndexFromString(text): the number its digits spell ("Board12" gives 12).
ScriptValue* pfl_Script_GetIndexFromString(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                           ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetIndexFromString");
    return Return(result, Call(B::real, self, other, Call(B::string_digits, self, other, ARG(0))));
}

ScriptValue* pfl_Script_SetPointXY(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_SetPointXY");
    return Return(result, Num(ARG(0)) * kCellPack + Num(ARG(1)));
}

ScriptValue* pfl_Script_GetPointX(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetPointX");
    return Return(result, static_cast<double>(Int64(ARG(0)) / kCellPack));
}

// GetPointY(p): the remainder keeps the sign of p (-5 gives -5).
ScriptValue* pfl_Script_GetPointY(CInstance*, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetPointY");
    return Return(result, Mod(ARG(0), kCellPack));
}

ScriptValue* pfl_Script_IsTesting(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_IsTesting");
    return Return(result, Int64(Global(G::Test)) > 0 || Int64(Global(G::TestRandomly)) > 0 ? 1 : 0);
}

// OsToStr(): the platform's name by os_type.
ScriptValue* pfl_Script_OsToStr(CInstance* self, CInstance*, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_OsToStr");
    static const struct {
        int32_t type;
        const char* name;
    } kNames[] = {{0, "Windows"},        {1, "Mac OS X"}, {3, "iOS"},         {4, "Android"},
                  {6, "Linux"},          {7, "Windows 8 Phone"}, {8, "Tizen"}, {9, "Windows 8 N"},
                  {12, "SP VITA"},       {14, "SP 4"},    {15, "XBox One"},   {16, "SP 3"}};
    const int32_t type = Int(BuiltinGet(self, V::os_type));
    for (const auto& entry : kNames)
        if (entry.type == type) return Return(result, entry.name);
    return Return(result, "Unknown OS");
}

// GetTrimText(text): without leading and trailing white space.
ScriptValue* pfl_Script_GetTrimText(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                    ScriptValue** args) {
    CODE_FRAME("pfl_Script_GetTrimText");
    Local text(ARG(0));
    if (Cond(Call(B::is_string, self, other, text)) && Eq(Call(B::string_length, self, other, text), 0))
        return Return(result, text);
    // Leading white space, for at most as many characters as the text has.
    const int32_t length = Int(Call(B::string_length, self, other, text));
    int32_t first = 1;
    while (first <= length && IsBlank(self, other, text, first)) ++first;
    text = Call(B::string_copy, self, other, text, first, length - first + 1);
    // Trailing white space of what is left.
    int32_t last = Int(Call(B::string_length, self, other, text));
    while (last >= 1 && IsBlank(self, other, text, last)) --last;
    return Return(result, Call(B::string_copy, self, other, text, 1, last));
}

// StrLimit(text, maximum, suffix): cut to fit, the suffix appended when cut.
ScriptValue* pfl_Script_StrLimit(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                 ScriptValue** args) {
    CODE_FRAME("pfl_Script_StrLimit");
    Local text(ARG(0));
    const ScriptValue& suffix = ARG(2);
    const Local limit = Call(B::max, self, other, ARG(1), Call(B::string_length, self, other, suffix));
    if (Le(Call(B::string_length, self, other, text), limit)) return Return(result, text);
    // Ends at the latest with the empty text: the limit is at least the suffix's length.
    while (Gt(Call(B::string_length, self, other, text + suffix), limit))
        text = Call(B::string_delete, self, other, text, Call(B::string_length, self, other, text), 1);
    return Return(result, text + suffix);
}

// RoomGoto(room): the portrait twin of a landscape room while the layout is upright.
ScriptValue* pfl_Script_RoomGoto(CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                                 ScriptValue** args) {
    CODE_FRAME("pfl_Script_RoomGoto");
    int32_t room = Int(ARG(0));
    // The landscape rooms are the odd ones from RoomTitle to RoomUsersVkb; each twin follows it.
    if (Eq(Global(G::IsLandscape), 0) && room >= R::RoomTitle && room <= R::RoomUsersVkb && room % 2 == 1) ++room;
    if (Cond(Global(G::Debug))) CallScript(pfl_Script_DLog, self, other, "Moving to room... ", Str(self, other, Local(room)));
    Call(B::room_goto, self, other, room);
    return result;
}

// ShowDsGrid(grid): board 0's computer-player gains as five trace lines (the argument is not used).
ScriptValue* pfl_Script_ShowDsGrid(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_ShowDsGrid");
    CallScript(pfl_Script_DLog, self, other, "###############  GRID  ####################");
    const int32_t board = Int(Element(Global(G::BoardInstArr), 0));
    const Local gains = TargetSlot(board, I::_GainArrAI);
    for (int32_t row = 0; row < 5; ++row) {
        Local line("");
        for (int32_t column = 0; column < 5; ++column) {
            const Local index = CallScript(pfl_Script_GetIndexFromXY, self, other, column, row);
            const Local gain = Element(gains, 1 * 32000 + Int(index));
            if (Eq(gain, kNone)) {
                line = line + " ?  ";
                continue;
            }
            const Local text = Str(self, other, gain);
            const double length = Num(Call(B::string_length, self, other, text));
            if (length == 1) line = line + "   ";
            else if (length == 2) line = line + "  ";
            line = line + text;
        }
        CallScript(pfl_Script_DLog, self, other, line);
    }
    CallScript(pfl_Script_DLog, self, other, "###########################################");
    return result;
}
