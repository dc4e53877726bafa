/*
 * Assembles bytecode text into an AsmProgram in one pass over the lines, with branches patched
 * afterwards. A line is either source text, kept raw, or is split into tokens that pass through
 * labels to a directive or an instruction, which appends words to the newest block. Variable,
 * function and string operands also leave a reference in that block. Branch targets are settled
 * when a block closes and line positions when an entry closes, since both may depend on text
 * further down. The first error stops the run, and the caller then gets an empty program.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "Assembler/Asm_Program.h"
#include "Files/Code/VM_Bytecode.h"

namespace {

// Scope numbers as stored in AsmVariable. The .var directive can give other numbers; Counts treats
// those as instance variables.
constexpr int32_t kScopeGlobal = -5, kScopeInstance = -1, kScopeBuiltin = -6, kScopeLocal = -7;

// --- tokens ---------------------------------------------------------------------------

// A line split at blanks; a quoted text is one token (kept with its quotes).
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        const size_t start = i;
        if (line[i] == '"') {
            // A backslash takes the next character with it, so \" does not end the text.
            for (++i; i < line.size() && line[i] != '"'; ++i)
                if (line[i] == '\\') ++i;
            // Steps over the closing quote. In a text that is never closed this lands past the end
            // of the line, which is why the length below is cut with std::min; Quoted then turns
            // the token down unless it happens to end in a quote.
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        }
        tokens.push_back(line.substr(start, std::min(i, line.size()) - start));
    }
    return tokens;
}

// The line without its comment (";" outside quotes).
std::string StripComment(const std::string& line) {
    // Follows the same quote and backslash rules as Tokens, so the semicolon in "a;b" stays. The
    // two must agree, or a text would be cut in the middle.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (quoted && line[i] == '\\') ++i;
        else if (!quoted && line[i] == ';') return line.substr(0, i);
    }
    return line;
}

// Base 0 reads 0x10 as 16 and 010 as octal 8. The whole token must be used up, so 12x is no
// number.
std::optional<int64_t> Integer(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // Without a minus sign the text is read unsigned, so all 64 bits can be written in hex; a
    // value above INT64_MAX comes back negative. Overflow shows only in errno, which is why it is
    // cleared first.
    const bool negative = text[0] == '-';
    int64_t value = 0;
    if (negative) value = std::strtoll(text.c_str(), &end, 0);
    else value = static_cast<int64_t>(std::strtoull(text.c_str(), &end, 0));
    if (end == text.c_str() || *end != '\0' || errno != 0) return std::nullopt;
    return value;
}

// Takes whatever strtod takes, including hex floats, inf and nan, as long as nothing of the token
// is left over.
std::optional<double> Real(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

// Gives the text without quotes and escapes, or nothing for a token that is not quoted, so callers
// also use it as the test for a quoted operand.
std::optional<std::string> Quoted(const std::string& token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
    std::string text;
    for (size_t i = 1; i + 1 < token.size(); ++i) {
        char c = token[i];
        // The bound keeps the closing quote from being taken as the escaped character; a backslash
        // right before it stays as it is. Besides \n, \t and \r, an escape stands for the
        // character itself, as in \" and \\.
        if (c == '\\' && i + 2 < token.size()) {
            c = token[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        text += c;
    }
    return text;
}

// ".d" ... ".e", or a number 0-15.
std::optional<uint32_t> TypeOf(const std::string& suffix) {
    for (uint32_t t = 0; t < 16; ++t)
        if (suffix == VM_TypeSuffix(t) && !suffix.empty()) return t;
    // The suffix still has its dot, so ".13" is read as 13. It must hold at least that dot,
    // because substr(1) throws on an empty text.
    const std::optional<int64_t> n = Integer(suffix.substr(1));
    if (suffix.size() > 1 && n && *n >= 0 && *n < 16) return static_cast<uint32_t>(*n);
    return std::nullopt;
}

// --- the assembler ---------------------------------------------------------------------

struct Fixup {
    size_t word;       // index of the branch word in its block
    std::string label;
    int line;
};

// What ParseMnemonic read from an instruction's first token. Types the text doesn't give stay 0,
// so both can go into the word unconditionally.
struct Mnemonic {
    uint8_t opcode = 0;
    VMOperand operand = VMOperand::None;
    uint32_t types[2] = {0, 0};
};

// Writes straight into the caller's program; the newest block and the newest entry are the current
// ones. Labels and fixups last for a block, local names and pending lines for an entry, and the
// other names for the whole text.
class Assembler {
public:
    // The program must be cleared before this, since clearing it later would also wipe the
    // numbering set here.
    Assembler(bool oldNumbering, AsmProgram* out) : m_out(out) { out->oldNumbering = oldNumbering; }

    bool Run(const std::string& text, std::string* error) {
        std::istringstream in(text);
        std::string raw;
        while (m_error.empty() && std::getline(in, raw)) {
            ++m_line;
            // Text with CRLF line ends would otherwise carry the carriage return into .source
            // lines, which are kept raw.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            Statement(raw);
        }
        // No directive follows the last block, so it is closed here. Counts comes last because it
        // needs every variable and entry.
        if (m_error.empty()) EndBlock();
        if (m_error.empty()) Counts();
        if (!m_error.empty()) *error = m_error;
        return m_error.empty();
    }

private:
    // Keeps only the first message and always returns false, so a caller can report and leave in
    // one statement. The line comes from m_line, which the late checks set back to the line at
    // fault before calling.
    bool Fail(const std::string& message) {
        if (m_error.empty()) m_error = "line " + std::to_string(m_line) + ": " + message;
        return false;
    }

    // Points into a vector: the pointer is good only until the next block is added. The same holds
    // for Entry.
    AsmBlock* Block() { return m_out->blocks.empty() ? nullptr : &m_out->blocks.back(); }
    AsmEntry* Entry() { return m_out->entries.empty() ? nullptr : &m_out->entries.back(); }
    // Byte offset of the next word in the current block: after three words it is 12. There is no
    // null test, so callers first make sure that a block or an entry exists.
    uint32_t Here() { return static_cast<uint32_t>(Block()->words.size() * 4); }

    void Statement(const std::string& raw) {
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos) return;
        // Handled before comments and tokens, because semicolons, quotes and blanks belong to the
        // source text. Eight is the length of ".source " with its one blank; further blanks are
        // kept as indentation, and a bare .source adds an empty line.
        if (raw.compare(first, 8, ".source ") == 0 || raw.substr(first) == ".source") {
            if (Entry() == nullptr) return void(Fail(".source outside an entry"));
            Entry()->source += (raw.size() > first + 8 ? raw.substr(first + 8) : "") + "\n";
            return;
        }
        std::vector<std::string> tokens = Tokens(StripComment(raw));
        if (tokens.empty()) return;
        // Several labels may stand before one instruction, and all get the same offset. The colon
        // must end the token: "a: ret" has a label, "a:ret" has none.
        while (!tokens.empty() && tokens[0].size() > 1 && tokens[0].back() == ':' && tokens[0][0] != '"') {
            if (!Label(tokens[0].substr(0, tokens[0].size() - 1))) return;
            tokens.erase(tokens.begin());
        }
        if (tokens.empty()) return;
        if (tokens[0][0] == '.') Directive(tokens);
        else Instruction(tokens);
    }

    bool Label(const std::string& name) {
        if (Block() == nullptr) return Fail("a label outside an entry");
        // The offset is that of the next word, wherever it is written. Names need to be unique
        // only within a block, so entries sharing one block also share its labels.
        if (!m_labels.emplace(name, Here()).second) return Fail("the label " + name + " is defined twice");
        return true;
    }

    // --- directives ---

    void Directive(const std::vector<std::string>& t) {
        const std::string& d = t[0];
        if (d == ".entry" || d == ".function") EntryDirective(t);
        else if (d == ".global" || d == ".instance" || d == ".builtin" || d == ".local" || d == ".var") Declare(t);
        else if (d == ".counts") CountsDirective(t);
        else if (d == ".line" || d == ".pos") LineDirective(t);
        else if (d == ".word") WordDirective(t);
        else Fail("unknown directive " + d);
    }

    // .entry opens a new block, while .function adds an entry that starts inside the current one.
    void EntryDirective(const std::vector<std::string>& t) {
        if (t.size() < 2) return void(Fail(t[0] + " needs a name"));
        const bool shared = t[0] == ".function";
        if (shared && Block() == nullptr) return void(Fail(".function outside an entry"));
        if (shared && m_out->oldNumbering) return void(Fail("the old format has no shared blocks"));
        if (Asm_FindEntry(*m_out, t[1]) != nullptr) return void(Fail("the entry " + t[1] + " is defined twice"));
        // Has to run before the new entry is added: the pending lines belong to the entry that
        // Entry() still returns.
        if (!EndEntry()) return;
        AsmEntry entry;
        entry.name = t[1];
        if (!shared) {
            // Patches the branches of the old block, so it must come before emplace_back makes
            // another block the current one. Its own call to EndEntry finds nothing left to do.
            if (!EndBlock()) return;
            m_out->blocks.emplace_back();
        }
        entry.block = static_cast<int32_t>(m_out->blocks.size() - 1);
        // 0 after .entry, since the block is new; for a .function after five words it is 20.
        entry.start = Here();
        for (size_t i = 2; i < t.size(); ++i) {
            const size_t eq = t[i].find('=');
            const std::optional<int64_t> n = eq == std::string::npos ? std::nullopt : Integer(t[i].substr(eq + 1));
            if (!n || *n < 0 || *n > 0xFFFF) return void(Fail("expected locals=N or args=N, got " + t[i]));
            const std::string key = t[i].substr(0, eq);
            if (key == "locals") entry.locals = static_cast<uint16_t>(*n);
            else if (key == "args") entry.arguments = static_cast<uint16_t>(*n);
            else return void(Fail("unknown key " + key));
        }
        m_out->entries.push_back(entry);
        // Local names end with their entry. Global, instance and built-in names stay known.
        m_locals.clear();
    }

    // The same name, scope and slot give the index already in use. A different slot makes a second
    // variable, even under the same name.
    int32_t AddVariable(const std::string& name, int32_t scope, int32_t slot) {
        for (size_t i = 0; i < m_out->variables.size(); ++i) {
            const AsmVariable& v = m_out->variables[i];
            if (v.name == name && v.scope == scope && v.slot == slot) return static_cast<int32_t>(i);
        }
        m_out->variables.push_back(AsmVariable{name, scope, slot});
        return static_cast<int32_t>(m_out->variables.size() - 1);
    }

    void Declare(const std::vector<std::string>& t) {
        const std::string& d = t[0];
        // Token counts including the directive: .builtin has a name, .var a name, scope and slot,
        // and the others a name and slot. A built-in gets slot 0.
        const size_t wanted = d == ".builtin" ? 2 : d == ".var" ? 4 : 3;
        if (t.size() != wanted) return void(Fail(d + " takes " + std::to_string(wanted - 1) + " operands"));
        int32_t scope = d == ".global" ? kScopeGlobal : d == ".instance" ? kScopeInstance
                        : d == ".builtin" ? kScopeBuiltin : kScopeLocal;
        std::optional<int64_t> slot = wanted == 2 ? std::optional<int64_t>(0) : Integer(t.back());
        if (d == ".var") {
            const std::optional<int64_t> s = Integer(t[2]);
            if (!s) return void(Fail("expected a scope number, got " + t[2]));
            scope = static_cast<int32_t>(*s);
        }
        if (!slot || *slot < INT32_MIN || *slot > INT32_MAX) return void(Fail("expected a slot number"));
        const int32_t index = AddVariable(t[1], scope, static_cast<int32_t>(*slot));
        // Only .local names go into the entry's own table. A variable given the local scope
        // through .var is entered with the globals and stays known in later entries.
        if (scope == kScopeLocal && d == ".local") {
            if (Entry() == nullptr) return void(Fail(".local outside an entry"));
            m_locals[t[1]] = index;
            Entry()->localNames.emplace_back(static_cast<int32_t>(*slot), t[1]);
            return;
        }
        // The map holds index + 1, so the 0 that operator[] creates means "not declared yet";
        // variable 0 is stored as 1. Declaring a name again in the same scope with another slot
        // makes later uses mean the new one.
        int32_t& named = m_globals[t[1]];
        if (named != 0 && m_out->variables[static_cast<size_t>(named - 1)].scope != scope)
            return void(Fail("$" + t[1] + "$ is declared in two scopes"));
        named = index + 1;
    }

    // Only stored here. Counts uses these figures at the end in place of its own, whatever slots
    // are declared.
    void CountsDirective(const std::vector<std::string>& t) {
        if (t.size() != 4) return void(Fail(".counts takes the global, instance and local counts"));
        uint32_t* counts[3] = {&m_counts[0], &m_counts[1], &m_counts[2]};
        for (int k = 0; k < 3; ++k) {
            const std::optional<int64_t> n = Integer(t[1 + static_cast<size_t>(k)]);
            if (!n || *n < 0 || *n > UINT32_MAX) return void(Fail("expected a count"));
            *counts[k] = static_cast<uint32_t>(*n);
        }
        m_countsGiven = true;
    }

    void LineDirective(const std::vector<std::string>& t) {
        const std::optional<int64_t> n = t.size() == 2 ? Integer(t[1]) : std::nullopt;
        if (!n || *n < 0 || *n > INT32_MAX) return void(Fail(t[0] + " takes a number"));
        if (Entry() == nullptr) return void(Fail(t[0] + " outside an entry"));
        // Keeps the offset now but leaves the position to EndEntry, because the entry's .source
        // lines may still follow.
        m_pendingLines.push_back({Here(), static_cast<uint32_t>(*n), t[0] == ".line", m_line});
    }

    // Words go in as written, without being renumbered for the old format. The range takes both
    // signed and unsigned spellings: -1 and 0xFFFFFFFF give the same word.
    void WordDirective(const std::vector<std::string>& t) {
        if (Block() == nullptr) return void(Fail(".word outside an entry"));
        for (size_t i = 1; i < t.size(); ++i) {
            const std::optional<int64_t> n = Integer(t[i]);
            if (!n || *n < INT32_MIN || *n > UINT32_MAX) return void(Fail("expected a word, got " + t[i]));
            Block()->words.push_back(static_cast<uint32_t>(*n));
        }
    }

    // --- the end of an entry and of a block ---

    // Line positions: ".line n" is the first byte of source line n.
    bool EndEntry() {
        // May be null before the first entry. The loop then has nothing to do, as LineDirective
        // accepts lines only inside an entry.
        AsmEntry* e = Entry();
        for (const PendingLine& p : m_pendingLines) {
            uint32_t position = p.value;
            if (p.isLine) {
                position = 0;
                for (uint32_t line = 1; line < p.value; ++line) {
                    const size_t next = e->source.find('\n', position);
                    if (next == std::string::npos) {
                        m_line = p.line;
                        return Fail(".line " + std::to_string(p.value) + ": the source has fewer lines");
                    }
                    position = static_cast<uint32_t>(next + 1);
                }
            }
            e->lines.push_back(AsmLine{p.offset, position});
        }
        m_pendingLines.clear();
        return true;
    }

    bool EndBlock() {
        // With no block yet, as at the first .entry, this is a success; after an error in EndEntry
        // it is a failure.
        if (!EndEntry() || Block() == nullptr) return m_error.empty();
        for (const Fixup& f : m_fixups) {
            const auto found = m_labels.find(f.label);
            std::optional<int64_t> target;
            // A label wins over a number of the same spelling. A bare number is a byte offset in
            // the block, not a distance.
            if (found != m_labels.end()) target = found->second;
            else target = Integer(f.label);
            if (!target) {
                m_line = f.line;
                return Fail("there is no label " + f.label);
            }
            // The distance counts in words from the branch itself. A branch at word 3 to a label
            // at byte 32 gives (32 - 12) / 4 = 5; one back to byte 0 gives -3, stored as 0x7FFFFD.
            // The range is that of a signed 23-bit number.
            const int64_t words = (*target - static_cast<int64_t>(f.word) * 4) / 4;
            if (*target % 4 != 0 || words < -0x400000 || words >= 0x400000) {
                m_line = f.line;
                return Fail("the branch target " + f.label + " is out of reach");
            }
            uint32_t& word = Block()->words[f.word];
            // The upper nine bits stay: the opcode and bit 23, which BranchOperand may have set.
            word = (word & 0xFF800000u) | (static_cast<uint32_t>(words) & 0x7FFFFF);
        }
        m_fixups.clear();
        m_labels.clear();
        return true;
    }

    void Counts() {
        if (m_countsGiven) {
            m_out->globalCount = m_counts[0];
            m_out->instanceCount = m_counts[1];
            m_out->localCount = m_counts[2];
            return;
        }
        for (const AsmVariable& v : m_out->variables) {
            // Built-ins and negative slots take no room. For the rest the count is the highest
            // slot plus one, so slots 0 and 4 give 5.
            if (v.scope == kScopeBuiltin || v.slot < 0) continue;
            uint32_t& count = v.scope == kScopeGlobal ? m_out->globalCount
                              : v.scope == kScopeLocal ? m_out->localCount
                                                       : m_out->instanceCount;
            count = std::max(count, static_cast<uint32_t>(v.slot) + 1);
        }
        // An entry's locals= can ask for more room than its named locals use.
        for (const AsmEntry& e : m_out->entries) m_out->localCount = std::max<uint32_t>(m_out->localCount, e.locals);
    }

    // --- instructions ---

    bool ParseMnemonic(const std::string& text, Mnemonic* out) {
        int32_t count = 0;
        const VMOpcodeInfo* table = VM_OpcodeTable(&count);
        for (int32_t i = 0; i < count; ++i) {
            const VMOpcodeInfo& info = table[i];
            const size_t n = std::strlen(info.name);
            if (info.opcode == eVMOp_PopZOld || text.compare(0, n, info.name) != 0) continue;
            // The name must end here or go on with a suffix; otherwise a name that merely begins
            // the text would match.
            if (text.size() > n && text[n] != '.') continue;
            // The suffixes: ".ds" holds no dot, so splitting at dots reads every one.
            std::vector<uint32_t> types;
            bool typesRead = true;
            for (size_t at = n; at < text.size() && typesRead;) {
                const size_t next = std::min(text.find('.', at + 1), text.size());
                const std::optional<uint32_t> type = TypeOf(text.substr(at, next - at));
                if (type) types.push_back(*type);
                typesRead = type.has_value();
                at = next;
            }
            // A row that doesn't fit is passed over, not reported, because rows can share a name
            // and differ in their types. So a wrong suffix ends as "unknown instruction" too.
            if (!typesRead) continue;
            if (static_cast<int32_t>(types.size()) != VM_TypeSuffixCount(info.opcode)) continue;
            // call by id takes .i; any other type calls the function value on the stack.
            if (info.opcode == eVMOp_Call && types[0] != eVMType_Int32) continue;
            if (info.opcode == eVMOp_CallV && types[0] == eVMType_Int32) continue;
            out->opcode = info.opcode;
            out->operand = info.operand;
            for (size_t k = 0; k < types.size(); ++k) out->types[k] = types[k];
            // Comes after the copy, so break has the short type whatever the text gave.
            if (info.opcode == eVMOp_Break) out->types[0] = eVMType_Short;
            return true;
        }
        return Fail("unknown instruction " + text);
    }

    void Instruction(const std::vector<std::string>& t) {
        if (Block() == nullptr) return void(Fail("an instruction outside an entry"));
        Mnemonic m;
        if (!ParseMnemonic(t[0], &m)) return;
        std::vector<std::string> words;
        std::map<std::string, int64_t> keys;
        for (size_t i = 1; i < t.size(); ++i) {
            const size_t eq = t[i].find('=');
            // Tokens with an equals sign are keys, except quoted ones, so the string "a=b" stays
            // an operand.
            if (eq == std::string::npos || t[i][0] == '"') {
                words.push_back(t[i]);
                continue;
            }
            const std::optional<int64_t> n = Integer(t[i].substr(eq + 1));
            if (!n) return void(Fail("expected a number in " + t[i]));
            keys[t[i].substr(0, eq)] = *n;
        }
        // Checked against the list so that a misspelt key is an error and not silently ignored.
        for (const auto& [key, value] : keys) {
            (void)value;
            if (key != "arg" && key != "argc" && key != "kind" && key != "target")
                return void(Fail("unknown key " + key));
        }
        // argc wins over arg, and kind then replaces only bits 8 to 11: arg=0x1234 with kind=5
        // gives 0x1534.
        uint32_t argument = 0;
        if (keys.count("arg")) argument = static_cast<uint32_t>(keys["arg"]) & 0xFFFF;
        if (keys.count("argc")) argument = static_cast<uint32_t>(keys["argc"]) & 0xFFFF;
        if (keys.count("kind")) argument = (argument & ~0xF00u) | (static_cast<uint32_t>(keys["kind"]) & 0xF) << 8;

        // The index this instruction's word will get. Nothing is pushed until its operands are
        // read, so Here() in the operand methods below is still the offset of the instruction, not
        // of its operand word.
        const size_t at = Block()->words.size();
        uint32_t word = VM_MakeWord(m.opcode, m.types[0], m.types[1], argument);
        std::vector<uint32_t> operand;
        const bool variablePush =
            m.opcode == eVMOp_PushLocal || m.opcode == eVMOp_PushGlobal || m.opcode == eVMOp_PushBuiltin;
        const bool variable = VM_TakesVariable(word) || (variablePush && m.types[0] == eVMType_Variable);
        // Decided before the constant case, which can't read a $name$.
        if (variable) {
            if (!VariableOperand(words, keys, &word, &operand)) return;
        } else if (VM_HasOperand(m.opcode)) {
            if (!ConstantOperand(m, words, &word, &operand)) return;
        } else if (VM_IsBranchForm(m.opcode)) {
            if (!BranchOperand(m, words, at, &word)) return;
        } else if (!words.empty()) {
            // -1 and 0xFFFF mean the same bits. A number written here replaces the whole lower
            // half, including anything from arg= or kind=.
            const std::optional<int64_t> n = words.size() == 1 ? Integer(words[0]) : std::nullopt;
            if (!n || *n < -32768 || *n > 0xFFFF) return void(Fail("expected the 16-bit argument, got " + words[0]));
            word = (word & 0xFFFF0000u) | (static_cast<uint32_t>(*n) & 0xFFFF);
        }
        // Needs the finished argument, since its kind bits help choose the old opcode. Branches
        // can be renumbered before they are patched, because EndBlock leaves the top byte alone.
        if (m_out->oldNumbering && !OldNumbering(&word)) return;
        Block()->words.push_back(word);
        Block()->words.insert(Block()->words.end(), operand.begin(), operand.end());
    }

    bool OldNumbering(uint32_t* word) {
        uint8_t old = 0;
        const uint32_t kind = (*word >> 8) & 0xF;
        if (!VM_OldOpcodeFor(VM_Opcode(*word), kind, &old))
            return Fail(std::string(VM_OpcodeName(VM_Opcode(*word))) + " has no form in the old numbering");
        // The kind was read above and has gone into the choice of the old opcode, so its byte is
        // cleared for this instruction.
        if (VM_Opcode(*word) == eVMOp_Set) *word &= ~0xFF00u;
        *word = (*word & 0x00FFFFFF) | static_cast<uint32_t>(old) << 24;
        return true;
    }

    // A local hides another variable of the same name. Gives -1 for an unknown name.
    int32_t FindVariable(const std::string& name) {
        const auto local = m_locals.find(name);
        if (local != m_locals.end()) return local->second;
        const auto global = m_globals.find(name);
        return global != m_globals.end() ? global->second - 1 : -1;
    }

    bool VariableOperand(const std::vector<std::string>& words, std::map<std::string, int64_t>& keys, uint32_t* word,
                         std::vector<uint32_t>* operand) {
        if (words.empty()) return Fail("a variable is missing");
        // Plain variables have the target in the instruction and no index. The words stack and
        // index therefore clear bits, while rel and strip set them.
        uint32_t reference = kVMRefTargetInArg | kVMRefNoIndex;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& f = words[i];
            if (f == "stack") reference &= ~kVMRefTargetInArg;
            else if (f == "index") reference &= ~kVMRefNoIndex;
            else if (f == "rel") reference |= kVMRefRelative;
            else if (f == "strip") reference |= kVMRefStrip;
            else return Fail("unknown variable flag " + f);
        }
        if (m_out->oldNumbering && (reference & kVMRefStrip) != 0) return Fail("the old format has no strip flag");
        int32_t target = -1;
        const std::string& v = words[0];
        if (v.size() > 2 && v.front() == '$' && v.back() == '$') {
            const int32_t index = FindVariable(v.substr(1, v.size() - 2));
            if (index < 0) return Fail("unknown variable " + v);
            const int32_t scope = m_out->variables[static_cast<size_t>(index)].scope;
            // Only global and local variables bring their own scope along. Instance, built-in and
            // other scopes give -1, unless target= says otherwise.
            target = scope == kScopeGlobal ? kScopeGlobal : scope == kScopeLocal ? kScopeLocal : -1;
            // The id bits stay 0 here; this entry ties the instruction to its variable.
            Block()->variables.push_back(AsmOperandRef{Here(), index});
        } else {
            const std::optional<int64_t> id = Integer(v);  // a raw id, on no chain
            if (!id || *id < 0 || *id > 0x0FFFFFFF) return Fail("expected $variable$ or an id, got " + v);
            reference |= static_cast<uint32_t>(*id);
        }
        if (keys.count("target")) target = static_cast<int32_t>(keys["target"]);
        // The target fills the lower half of the word, so global, -5, becomes 0xFFFB. An explicit
        // arg= is left in place, and with stack nothing is written.
        if ((reference & kVMRefTargetInArg) != 0 && !keys.count("arg"))
            *word = (*word & 0xFFFF0000u) | (static_cast<uint32_t>(target) & 0xFFFF);
        operand->push_back(reference);
        return true;
    }

    bool ConstantOperand(const Mnemonic& m, const std::vector<std::string>& words, uint32_t* word,
                         std::vector<uint32_t>* operand) {
        const uint32_t type = m.types[0];
        const int32_t size = VM_OperandSize(type);
        if (size == 0) {
            // A short has no operand word: its number sits in the lower half of the instruction.
            // Other types of size 0 take no number at all.
            if (type != eVMType_Short) {
                if (!words.empty()) return Fail("a type without an operand takes none");
                return true;
            }
            const std::optional<int64_t> n = words.size() == 1 ? Integer(words[0]) : std::nullopt;
            if (!n || *n < -32768 || *n > 0xFFFF) return Fail("expected a 16-bit number");
            *word = (*word & 0xFFFF0000u) | (static_cast<uint32_t>(*n) & 0xFFFF);
            return true;
        }
        if (words.size() != 1) return Fail("expected one operand");
        const std::string& w = words[0];
        // A number is taken as a raw id and falls through to the plain case below; a name goes
        // into the function list.
        if (m.operand == VMOperand::Function && !Integer(w)) {
            const auto found = std::find(m_out->functions.begin(), m_out->functions.end(), w);
            // For a new name, found is the end of the list, so the difference is the index the
            // name is about to get. This must be worked out before push_back, which may invalidate
            // the iterator.
            Block()->functions.push_back(AsmOperandRef{Here(), static_cast<int32_t>(found - m_out->functions.begin())});
            if (found == m_out->functions.end()) m_out->functions.push_back(w);
            operand->push_back(0);
            return true;
        }
        // Equal texts share one entry in the string list. An unquoted number is stored as a raw
        // index.
        if (type == eVMType_String && Quoted(w)) {
            const std::string text = *Quoted(w);
            const auto found = std::find(m_out->strings.begin(), m_out->strings.end(), text);
            Block()->strings.push_back(AsmOperandRef{Here(), static_cast<int32_t>(found - m_out->strings.begin())});
            if (found == m_out->strings.end()) m_out->strings.push_back(text);
            operand->push_back(0);
            return true;
        }
        uint64_t bits = 0;
        if (type == eVMType_Double || type == eVMType_Float) {
            const std::optional<double> r = Real(w);
            if (!r) return Fail("expected a number, got " + w);
            if (type == eVMType_Float) {
                const float f = static_cast<float>(*r);
                uint32_t b;
                std::memcpy(&b, &f, 4);
                bits = b;
            } else {
                std::memcpy(&bits, &*r, 8);
            }
        } else if (type == eVMType_Bool && (w == "true" || w == "false")) {
            bits = w == "true" ? 1 : 0;
        } else {
            const std::optional<int64_t> n = Integer(w);
            if (!n) return Fail("expected a number, got " + w);
            if (size == 4 && (*n < INT32_MIN || *n > UINT32_MAX)) return Fail(w + " does not fit 32 bits");
            bits = static_cast<uint64_t>(*n);
        }
        operand->push_back(static_cast<uint32_t>(bits));
        // The low half goes first: 1.0 as a double becomes the words 0x00000000 and 0x3FF00000.
        if (size == 8) operand->push_back(static_cast<uint32_t>(bits >> 32));
        return true;
    }

    // Clears the type and argument bits first, because a branch uses the lower 24 bits for its
    // flag and distance. The target is only noted here, as its label may come later in the block.
    bool BranchOperand(const Mnemonic& m, const std::vector<std::string>& words, size_t at, uint32_t* word) {
        *word &= 0xFF000000u;
        std::vector<std::string> rest;
        for (const std::string& w : words) {
            // Bit 23 lies just above the 23-bit distance, so it survives the patching in EndBlock.
            if (w == "object" && m.opcode == eVMOp_PushEnv) *word |= 1u << 23;
            else if (w == "drop" && m.opcode == eVMOp_PopEnv) *word |= kVMPopEnvDropBits << 16;
            else rest.push_back(w);
        }
        // This form has a fixed pattern where the distance would be. It must leave no fixup, or
        // EndBlock would overwrite the pattern.
        if (VM_IsPopEnvDrop(*word)) {
            if (!rest.empty()) return Fail("popenv drop takes no target");
            return true;
        }
        if (rest.size() != 1) return Fail("a branch takes one target");
        m_fixups.push_back(Fixup{at, rest[0], m_line});
        return true;
    }

    struct PendingLine {
        uint32_t offset;
        uint32_t value;
        bool isLine;  // a source line number, else a raw text position
        int line;     // of the directive
    };

    AsmProgram* m_out;
    int m_line = 0;
    // Empty means no error so far; Run and EndBlock take it as the success flag.
    std::string m_error;
    std::map<std::string, uint32_t> m_labels;       // of the current block
    std::vector<Fixup> m_fixups;                    // of the current block
    std::map<std::string, int32_t> m_locals;        // of the current entry: variable index
    std::map<std::string, int32_t> m_globals;       // variable index + 1
    std::vector<PendingLine> m_pendingLines;        // of the current entry
    uint32_t m_counts[3] = {0, 0, 0};
    bool m_countsGiven = false;
};

}  // namespace

// The result is all or nothing: true with a whole program and an empty error, or false with a
// message and an empty program. Whatever the caller had in either output is lost.
bool Asm_Assemble(const std::string& text, bool oldNumbering, AsmProgram* out, std::string* error) {
    *out = AsmProgram{};
    error->clear();
    Assembler assembler(oldNumbering, out);
    if (assembler.Run(text, error)) return true;
    *out = AsmProgram{};
    return false;
}

// Names are unique, as EntryDirective refuses a second one, so the first match is the only one.
// The pointer is into program.entries and lasts until that vector changes; null means no such
// entry.
const AsmEntry* Asm_FindEntry(const AsmProgram& program, const std::string& name) {
    for (const AsmEntry& e : program.entries)
        if (e.name == name) return &e;
    return nullptr;
}
