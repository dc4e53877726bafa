// bytecode_assembler: assembles a bytecode text and lists what it made, or
// says on which line it stopped.
//
//   bytecode_assembler [--old] <file.asm>
//
// --old: the older opcode numbering (containers below bytecode version 15).
// Prints each block's words by entry, then the variables, functions and
// strings the container writer will turn into VARI, FUNC and STRG. Exits with
// 1 and "<file>: line <n>: <message>" on standard error when the text is wrong.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Assembler/Asm_Program.h"

int main(int argc, char** argv) {
    bool old = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--old") == 0) old = true;
        else if (path == nullptr) path = argv[i];
        else path = "";
    }
    if (path == nullptr || path[0] == '\0') {
        std::fprintf(stderr, "usage: bytecode_assembler [--old] <file.asm>\n");
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "bytecode_assembler: cannot read %s\n", path);
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    AsmProgram program;
    std::string error;
    if (!Asm_Assemble(text.str(), old, &program, &error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    for (const AsmEntry& e : program.entries) {
        const AsmBlock& block = program.blocks[static_cast<size_t>(e.block)];
        std::printf("%s: block %d from 0x%08x, locals %u, arguments %u, %zu lines\n", e.name.c_str(), e.block, e.start,
                    e.locals, e.arguments, e.lines.size());
        if (e.start != 0) continue;  // the block is listed with the entry that owns it
        for (size_t w = 0; w < block.words.size(); ++w) std::printf("  %08zx : %08x\n", w * 4, block.words[w]);
    }
    for (const AsmVariable& v : program.variables)
        std::printf("variable %s scope %d slot %d\n", v.name.c_str(), v.scope, v.slot);
    for (const std::string& f : program.functions) std::printf("function %s\n", f.c_str());
    for (const std::string& s : program.strings) std::printf("string \"%s\"\n", s.c_str());
    std::printf("counts: %u global, %u instance, %u local\n", program.globalCount, program.instanceCount,
                program.localCount);
    return 0;
}
