// A bytecode game's code in the container: the assembled program tied to the
// code table, CODE (records, then blocks), VARI and FUNC (each name with the
// chain of its occurrences), the string table indices of string constants,
// and the debug file beside the container.

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ContainerWriter/Writer_Layout.h"
#include "ContainerWriter/Writer_Model.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_CodeRecord.h"

namespace {

// One occurrence of a variable or function: its place in the CODE body.
struct Occurrence {
    int64_t position;  // of the instruction word, from the CODE body's start
    // Index into the program's blocks, and so into CodePlan's blockAt, words and labels as well.
    size_t block;
    size_t word;       // index of the instruction word in its block
};

using Chains = std::vector<std::vector<Occurrence>>;

// Plan fills this completely before a byte of CODE is written; the chunk writers then only read
// it. Positions count from the start of the CODE body, so the entry count is at 0.
struct CodePlan {
    std::vector<int64_t> blockAt;                      // body position of each block
    std::vector<std::vector<uint32_t>> words;          // each block with its operands filled in
    std::vector<std::vector<std::vector<std::string>>> labels;  // per block, per word: labels placed before it
    Chains variables, functions;
};

// Null for a code entry without assembled code, which is marked by -1. The pointer reaches into
// g.program.entries and holds as long as that vector is unchanged.
const AsmEntry* EntryOf(const WriterGame& g, size_t code) {
    const int32_t e = g.codeEntries[code];
    return e < 0 ? nullptr : &g.program.entries[static_cast<size_t>(e)];
}

uint32_t BlockBytes(const WriterGame& g, const AsmEntry& e) {
    return static_cast<uint32_t>(g.program.blocks[static_cast<size_t>(e.block)].words.size() * 4);
}

// Where the records and blocks go: the current format puts every record
// first and the blocks after them; the old one each entry's words after its record.
void PlaceBlocks(const WriterGame& g, CodePlan* plan) {
    const AsmProgram& p = g.program;
    const size_t n = g.codeEntries.size();
    plan->blockAt.assign(p.blocks.size(), 0);
    // The body opens with the entry count and one reference per entry, four bytes each: with 3
    // entries the first record starts at 16.
    int64_t at = 4 + 4 * static_cast<int64_t>(n);
    if (!p.oldNumbering) {
        at += kVMCodeRecordSizeCurrent * static_cast<int64_t>(n);
        // Goes by block, not by entry, so a block that several entries name is laid out once.
        // WriteCode must emit the blocks in this same order.
        for (size_t b = 0; b < p.blocks.size(); ++b) {
            plan->blockAt[b] = at;
            at += static_cast<int64_t>(p.blocks[b].words.size()) * 4;
        }
        return;
    }
    // In this format a block's place comes from its entry, so the file order is that of the code
    // table and can differ from the block order. An entry without code still takes up a record.
    for (size_t i = 0; i < n; ++i) {
        at += kVMCodeRecordSizeOld;
        if (const AsmEntry* e = EntryOf(g, i)) {
            plan->blockAt[static_cast<size_t>(e->block)] = at;
            at += BlockBytes(g, *e);
        }
    }
}

// Builds one chain per variable or per function, chosen by the member pointer refs. Needs blockAt
// to be final. A name that is never used keeps an empty chain, so indices still match the
// program's tables.
Chains CollectChains(const WriterGame& g, const CodePlan& plan, size_t count,
                     std::vector<AsmOperandRef> AsmBlock::*refs) {
    Chains chains(count);
    for (size_t b = 0; b < g.program.blocks.size(); ++b)
        for (const AsmOperandRef& r : g.program.blocks[b].*refs)
            chains[static_cast<size_t>(r.index)].push_back(Occurrence{plan.blockAt[b] + r.at, b, r.at / 4});
    // Links run forward through the file, while the old format may place blocks out of index
    // order. Without the sort a distance could be negative and would be mangled by the mask.
    for (std::vector<Occurrence>& chain : chains)
        std::sort(chain.begin(), chain.end(),
                  [](const Occurrence& a, const Occurrence& b) { return a.position < b.position; });
    return chains;
}

// Each occurrence's operand takes the distance to the next; the first gets a label.
void LinkChains(const Chains& chains, const char* prefix, uint32_t mask, CodePlan* plan) {
    for (size_t k = 0; k < chains.size(); ++k) {
        const std::vector<Occurrence>& chain = chains[k];
        for (size_t i = 0; i < chain.size(); ++i) {
            // The last occurrence gets 0. Occurrences at 100, 140 and 200 store 40, 60 and 0.
            const int64_t distance = i + 1 < chain.size() ? chain[i + 1].position - chain[i].position : 0;
            uint32_t& operand = plan->words[chain[i].block][chain[i].word + 1];
            // Bits outside the mask belong to the assembled operand and are kept: with mask
            // 0x0FFFFFFF, operand 0xA0000000 and distance 40 give 0xA0000028.
            operand = (operand & ~mask) | (static_cast<uint32_t>(distance) & mask);
        }
        // The label goes on the instruction word, not on the operand after it. An empty chain gets
        // none, which the VARI and FUNC writers must allow for.
        if (!chain.empty()) plan->labels[chain[0].block][chain[0].word].push_back(prefix + std::to_string(k));
    }
}

// The order matters: blocks are placed first because the chains need their positions, and words
// and labels are copied before LinkChains writes into them. The program itself is not changed.
CodePlan Plan(ContainerLayout& c, const WriterGame& g) {
    const AsmProgram& p = g.program;
    CodePlan plan;
    PlaceBlocks(g, &plan);
    for (const AsmBlock& block : p.blocks) {
        plan.words.push_back(block.words);
        plan.labels.emplace_back(block.words.size());
        // Reference offsets are in bytes and name the instruction word; the operand is the word
        // after it. An offset of 12 means word 3, with its operand in word 4.
        for (const AsmOperandRef& s : block.strings)
            plan.words.back()[s.at / 4 + 1] = c.StringIndex(p.strings[static_cast<size_t>(s.index)]);
    }
    plan.variables = CollectChains(g, plan, p.variables.size(), &AsmBlock::variables);
    plan.functions = CollectChains(g, plan, p.functions.size(), &AsmBlock::functions);
    // The old format leaves the top 3 bits of a variable's operand alone, the current one the top
    // 4. A function's operand is all distance.
    LinkChains(plan.variables, "$vari", p.oldNumbering ? 0x1FFFFFFFu : 0x0FFFFFFFu, &plan);
    LinkChains(plan.functions, "$func", 0xFFFFFFFFu, &plan);
    return plan;
}

// Labels are set before their word is written, so that they mark its position.
void EmitBlock(ContainerLayout& c, const CodePlan& plan, size_t b) {
    for (size_t w = 0; w < plan.words[b].size(); ++w) {
        for (const std::string& label : plan.labels[b][w]) c.Label(label);
        c.U32(plan.words[b][w]);
    }
}

// Shared by the reference list and the records, so both sides spell the label alike.
std::string CodeLabel(size_t i) { return "$code" + std::to_string(i); }

// Has to emit just what PlaceBlocks counted. A field added to a record here without a change to
// the record size there would shift the blocks and make the stored offsets and the chains point to
// wrong places.
void WriteCode(ContainerLayout& c, const WriterGame& g, const CodePlan& plan) {
    const AsmProgram& p = g.program;
    const size_t n = g.codeEntries.size();
    c.BeginChunk("CODE");
    c.U32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) c.Ref(CodeLabel(i));
    int64_t at = 4 + 4 * static_cast<int64_t>(n);  // body position of the next record
    for (size_t i = 0; i < n; ++i) {
        const AsmEntry* e = EntryOf(g, i);
        c.Label(CodeLabel(i));
        // An entry without assembled code still gets a record, with its name from the code table
        // and a length of zero, so later entries keep their indices.
        c.Text(e != nullptr ? e->name : g.code[i].name);
        c.U32(e != nullptr ? BlockBytes(g, *e) : 0);
        if (!p.oldNumbering) {
            c.U16(e != nullptr ? e->locals : 0);
            c.U16(e != nullptr ? e->arguments : 0);
            // The offset is relative to its own field, 12 bytes into the record after name, length
            // and the two 16-bit counts. For a record at 16 the field is at 28, so a block at 100
            // is stored as 72. An entry without code gets 0.
            const int64_t block = e != nullptr ? plan.blockAt[static_cast<size_t>(e->block)] : at + 12;
            c.I32(static_cast<int32_t>(block - (at + 12)));
            c.U32(e != nullptr ? e->start : 0);
            at += kVMCodeRecordSizeCurrent;
        } else if (e != nullptr) {
            // The old record carries no block offset: the words must follow it directly.
            EmitBlock(c, plan, static_cast<size_t>(e->block));
        }
    }
    // The current format writes the blocks after the last record, in the index order PlaceBlocks
    // assumed.
    if (!p.oldNumbering)
        for (size_t b = 0; b < p.blocks.size(); ++b) EmitBlock(c, plan, b);
    c.EndChunk();
}

// The three counts and the scope and slot fields exist in the current format only; an old record
// is name, occurrence count and first occurrence.
void WriteVariables(ContainerLayout& c, const WriterGame& g, const CodePlan& plan) {
    const AsmProgram& p = g.program;
    c.BeginChunk("VARI");
    if (!p.oldNumbering) {
        c.U32(p.globalCount);
        c.U32(p.instanceCount);
        c.U32(p.localCount);
    }
    for (size_t k = 0; k < p.variables.size(); ++k) {
        c.Text(p.variables[k].name);
        if (!p.oldNumbering) {
            c.I32(p.variables[k].scope);
            c.I32(p.variables[k].slot);
        }
        c.U32(static_cast<uint32_t>(plan.variables[k].size()));
        // An unused variable has no $vari label, since LinkChains labels the first occurrence of a
        // chain, so it must not be referred to by that name.
        c.Ref(plan.variables[k].empty() ? "" : "$vari" + std::to_string(k));
    }
    c.EndChunk();
}

void WriteFunctions(ContainerLayout& c, const WriterGame& g, const CodePlan& plan) {
    const AsmProgram& p = g.program;
    c.BeginChunk("FUNC");
    // The old format has no count in front of its records.
    if (!p.oldNumbering) c.U32(static_cast<uint32_t>(p.functions.size()));
    for (size_t k = 0; k < p.functions.size(); ++k) {
        c.Text(p.functions[k]);
        c.U32(static_cast<uint32_t>(plan.functions[k].size()));
        c.Ref(plan.functions[k].empty() ? "" : "$func" + std::to_string(k));
    }
    if (!p.oldNumbering) {
        // Each entry's local names, by code index.
        std::vector<const AsmEntry*> entries;
        // Entries without code are filtered out before the count is written, so this list can be
        // shorter than the code table. That is why the entry's name is stored with its locals.
        for (size_t i = 0; i < g.codeEntries.size(); ++i)
            if (const AsmEntry* e = EntryOf(g, i)) entries.push_back(e);
        c.U32(static_cast<uint32_t>(entries.size()));
        for (const AsmEntry* e : entries) {
            c.U32(static_cast<uint32_t>(e->localNames.size()));
            c.Text(e->name);
            for (const auto& [slot, name] : e->localNames) {
                c.U32(static_cast<uint32_t>(slot));
                c.Text(name);
            }
        }
    }
    c.EndChunk();
}

}  // namespace

// Ties the code table to the assembled program. Afterwards codeEntries runs parallel to g->code
// and holds a program entry's index or -1. A game without bytecode succeeds with -1 throughout.
bool Writer_AssembleCode(WriterGame* g, std::string* error) {
    const Manifest& m = *g->m;
    g->bytecode = !m.bytecode.empty();
    g->codeEntries.assign(g->code.size(), -1);
    if (!g->bytecode) return true;
    std::ifstream file(m.bytecode, std::ios::binary);
    if (!file) {
        *error = "cannot read the bytecode " + m.bytecode;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string message;
    // The header version decides between the old and the current instruction format; the rest of
    // the code reads that choice from program.oldNumbering.
    if (!Asm_Assemble(text.str(), m.game.headerVersion < kVMOldFormatBelow, &g->program, &message)) {
        *error = m.bytecode + ": " + message;
        return false;
    }
    const std::vector<AsmEntry>& entries = g->program.entries;
    std::vector<bool> named(entries.size(), false);
    for (size_t i = 0; i < g->code.size(); ++i) {
        // A reserved entry keeps its -1 and needs no code in the bytecode file.
        if (g->code[i].reserved) continue;
        const AsmEntry* e = Asm_FindEntry(g->program, g->code[i].name);
        if (e == nullptr) {
            *error = g->code[i].name + ": " + m.bytecode + " has no entry of that name";
            return false;
        }
        g->codeEntries[i] = static_cast<int32_t>(e - entries.data());
        named[static_cast<size_t>(e - entries.data())] = true;
    }
    // Assembled entries that the code table did not name go at its end, so indices already given
    // out stay valid. With 3 code entries that match 3 of 5 assembled ones, the other two become 3
    // and 4. Both vectors must grow together.
    for (size_t k = 0; k < entries.size(); ++k) {
        if (named[k]) continue;
        g->code.push_back(WriterCodeEntry{entries[k].name, false, false});
        g->codeEntries.push_back(static_cast<int32_t>(k));
    }
    return true;
}

void Writer_WriteBytecode(ContainerLayout& c, const WriterGame& g) {
    if (!g.bytecode) {
        // A game without bytecode still has the three chunks, with empty bodies.
        for (const char* tag : {"CODE", "VARI", "FUNC"}) {
            c.BeginChunk(tag);
            c.EndChunk();
        }
        return;
    }
    // One plan serves all three chunks: VARI and FUNC refer to labels that are placed while CODE
    // is written.
    const CodePlan plan = Plan(c, g);
    WriteCode(c, g, plan);
    WriteVariables(c, g, plan);
    WriteFunctions(c, g, plan);
}

// Success with an empty out means that no entry has source text or line data, so there is nothing
// to store.
bool Writer_DebugFile(const WriterGame& g, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    bool any = false;
    for (size_t i = 0; i < g.codeEntries.size(); ++i)
        if (const AsmEntry* e = EntryOf(g, i)) any = any || !e->source.empty() || !e->lines.empty();
    if (!any) return true;
    const size_t n = g.codeEntries.size();
    // A layout of its own, apart from the container's, because the references must resolve to
    // positions in this file.
    ContainerLayout d;
    d.BeginChunk("DBGI");
    d.U32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const AsmEntry* e = EntryOf(g, i);
        // An entry without lines still takes a place in the list, so that a place in it is a code
        // index. SCPT does the same for sources.
        d.Ref(e != nullptr && !e->lines.empty() ? "$lines" + std::to_string(i) : "");
    }
    for (size_t i = 0; i < n; ++i) {
        const AsmEntry* e = EntryOf(g, i);
        if (e == nullptr || e->lines.empty()) continue;
        d.Label("$lines" + std::to_string(i));
        // Counts words, not pairs: 3 lines are stored as 6.
        d.U32(static_cast<uint32_t>(e->lines.size() * 2));
        for (const AsmLine& line : e->lines) {
            d.U32(line.codeOffset);
            d.U32(line.textPosition);
        }
    }
    d.EndChunk();
    d.BeginChunk("SCPT");
    d.U32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const AsmEntry* e = EntryOf(g, i);
        d.Ref(e != nullptr && !e->source.empty() ? "$source" + std::to_string(i) : "");
    }
    for (size_t i = 0; i < n; ++i) {
        const AsmEntry* e = EntryOf(g, i);
        if (e == nullptr || e->source.empty()) continue;
        d.Label("$source" + std::to_string(i));
        // The list in SCPT points to this reference, which in turn points to the text right behind
        // it.
        d.Ref("$sourcetext" + std::to_string(i));
        d.Label("$sourcetext" + std::to_string(i));
        d.Data(e->source.data(), e->source.size());
        // The text ends in a zero byte and is padded to a multiple of four, which keeps the next
        // entry's reference aligned.
        d.U8(0);
        d.Align(4);
    }
    d.EndChunk();
    return d.Finish(out, error);
}
