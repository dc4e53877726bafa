// The values read from the settings file, checked against their ranges as
// they are read: a hand-edited or damaged value never reaches a setter, a
// table index or a score sum.

#include <cmath>
#include <set>
#include <string>

#include "Settings.h"

using namespace Shell;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// A decimal number as the scripts store it (and a player would type it):
// blanks around it, a sign, digits with at most one point, an exponent.
bool IsDecimalText(const char* text) {
    const char* p = text;
    while (IsSpaceOrTab(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    int32_t digits = 0;
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.')
        for (++p; IsDigit(*p); ++p) ++digits;
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!IsDigit(*p)) return false;
        while (IsDigit(*p)) ++p;
    }
    while (IsSpaceOrTab(*p)) ++p;
    return *p == '\0';
}

// The warnings given since the game (re)started.
std::set<std::string>& WarnedValues() {
    static std::set<std::string> warned;
    return warned;
}

bool InRange(double v, const CfgRange& range) {
    if (!std::isfinite(v) || v < range.low || v > range.high) return false;
    const bool whole = v == std::floor(v);
    return whole || (!range.whole && v >= 0);
}

}  // namespace

namespace Shell {

void CfgWarnValue(CInstance* self, CInstance* other, const ScriptValue& section, const ScriptValue& key,
                  const ScriptValue& text, const ScriptValue& used) {
    const Local line = Join(Global(G::CfgFile), " Warning: [", section, "] ", key, "=\"", text, "\" is out of range, ",
                            Str(self, other, used), " is used");
    // The start-up reads the header twice: each bad value is said once a run.
    const char* chars = ScriptValue_GetText(line.Ptr());
    if (chars == nullptr || !WarnedValues().insert(chars).second) return;
    Call(B::show_debug_message, self, other, line);
}

void CfgForgetWarnings() { WarnedValues().clear(); }

Local CfgReadNumber(CInstance* self, CInstance* other, const ScriptValue& section, const char* key,
                    const ScriptValue& missing, const CfgRange& range, double fallback, bool repair) {
    if (!Cond(Call(B::ini_key_exists, self, other, section, key))) return Local(missing);
    const Local text = Call(B::ini_read_string, self, other, section, key, "");
    const char* chars = ScriptValue_GetText(text.Ptr());
    if (chars != nullptr && IsDecimalText(chars)) {
        const Local value = Call(B::ini_read_real, self, other, section, key, missing);
        if (InRange(Num(value), range)) return value;
    }
    const Local used(fallback);
    CfgWarnValue(self, other, section, Local(key), text, used);
    if (repair) Call(B::ini_write_string, self, other, section, key, CallScript(pfl_Script_NumToStr, self, other, used));
    return used;
}

Local CfgReadSideNumber(CInstance* self, CInstance* other, const ScriptValue& section, const char* key, int32_t side,
                        const ScriptValue& missing, const CfgRange& range, bool repair) {
    const Local sideKey = Join(key, Str(self, other, Local(side)));
    return CfgReadNumber(self, other, section, ScriptValue_GetText(sideKey.Ptr()), missing, range, side, repair);
}

bool CfgIsPlayerSection(CInstance* self, CInstance* other, const ScriptValue& section) {
    if (!Cond(Call(B::is_string, self, other, section))) return false;
    for (int32_t n = 0; n < kMaxPlayers; ++n)
        if (Eq(section, PlayerSection(self, other, n))) return true;
    return false;
}

}  // namespace Shell
