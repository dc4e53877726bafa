// The instruction format: lengths, branch targets, the old numbering's
// rewrite (and its inverse, which the assembler uses) and the block walk.

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/VM_Bytecode.h"

namespace {

TEST(VMBytecode, InstructionLengthFollowsTheFirstTypeOnlyWithTheOperandBit) {
    struct Case {
        uint32_t word;
        int32_t length;
    };
    const Case cases[] = {
        {VM_MakeWord(eVMOp_Push, eVMType_Double, 0, 0), 12},
        {VM_MakeWord(eVMOp_Push, eVMType_Int64, 0, 0), 12},
        {VM_MakeWord(eVMOp_Push, eVMType_Float, 0, 0), 8},
        {VM_MakeWord(eVMOp_Push, eVMType_Int32, 0, 0), 8},
        {VM_MakeWord(eVMOp_Push, eVMType_Bool, 0, 0), 8},
        {VM_MakeWord(eVMOp_Push, eVMType_Variable, 0, 0), 8},
        {VM_MakeWord(eVMOp_Push, eVMType_String, 0, 0), 8},
        {VM_MakeWord(eVMOp_Push, eVMType_DebugString, 0, 0), 8},  // one word, as for a string
        {VM_MakeWord(eVMOp_Push, eVMType_Short, 0, 0xFFFF), 4},   // ".e" lives in the argument
        {VM_MakeWord(eVMOp_Push, 9, 0, 0), 4},
        {VM_MakeWord(eVMOp_Pop, eVMType_Short, 0, 0), 4},          // pop.e has no reference
        {VM_MakeWord(eVMOp_Add, eVMType_Double, eVMType_Double, 0), 4},  // no operand bit: types do not count
        {VM_MakeWord(eVMOp_Break, eVMType_Short, 0, 0xFFFF), 4},
        {0xB6FFFFFFu, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(VM_InstructionLength(c.word), c.length) << std::hex << c.word;
}

TEST(VMBytecode, StackItemsKeepTheirTypeSizes) {
    // The index is the type code, from double at 0 to string at 6. A .v item takes 16 bytes, and
    // the codes from 7 on take none.
    const int32_t sizes[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t t = 0; t < 16; ++t) EXPECT_EQ(VM_StackItemSize(t), sizes[t]) << t;
}

TEST(VMBytecode, BranchTargetsCountWordsFromTheBranch) {
    // The low 23 bits are a signed count of 4-byte words: 0x7FFFFF is -1, so a branch at 0x20
    // lands on 0x20 - 4 = 0x1C.
    EXPECT_EQ(VM_BranchTarget(0xB6000000u | 0x7FFFFF, 0x20), 0x1C);  // offset -1: the word before
    EXPECT_EQ(VM_BranchTarget(0xB6000000u, 0x20), 0x20);             // offset 0: itself
    EXPECT_EQ(VM_BranchTarget(0xB6000000u | 0x7FFFFE, 0x20), 0x18);
    // Masking bit 23 leaves a count of 3, and 0x10 + 3 * 4 is 0x1C. Taken as a sign, that bit
    // would send the target far backwards.
    EXPECT_EQ(VM_BranchTarget(0xBA800003u, 0x10), 0x1C) << "bit 23 is pushenv's flag, not part of the count";
    EXPECT_TRUE(VM_IsBranchForm(0xB7));
    EXPECT_FALSE(VM_IsBranchForm(0xFF)) << "break has the operand bit";
    EXPECT_TRUE(VM_IsPopEnvDrop(0xBBF00000u));
    // This is an ordinary popenv that loops back two words; a negative count must not be mistaken
    // for the form that drops the record.
    EXPECT_FALSE(VM_IsPopEnvDrop(0xBB7FFFFEu));
}

TEST(VMBytecode, OldNumberingRewritesToTheCurrentOne) {
    struct Case {
        uint32_t old, current;
    };
    // Type bits and branch counts have to survive the rewrite. A comparison's kind comes from its
    // old opcode byte: 0x11 gives kind 1 and 0x16 gives kind 6.
    const Case cases[] = {
        {0x41050000u, 0x45050000u},  // pop
        {0x82000000u, 0x86000000u},  // dup
        {0x03020000u, 0x07020000u},  // conv
        {0x04000000u, 0x08000000u},  // mul ...
        {0x10000000u, 0x14000000u},  // ... to shr
        {0x11220000u, 0x15220100u},  // the comparisons become set with their kind in bits 8-15
        {0x16220000u, 0x15220600u},
        {0xB7000002u, 0xB6000002u},  // b, bt, bf
        {0xB9000002u, 0xB8000002u},
        {0xDA020001u, 0xD9020001u},  // call
        {0xBB000004u, 0xBA000004u},  // pushenv, popenv
        {0xBC000004u, 0xBB000004u},
        {0x9D000000u, 0x9C000000u},  // ret, exit
        {0x9E000000u, 0x9D000000u},
        {0x9F020000u, 0x9F020000u},  // the old popz keeps its byte
        {0xC0020000u, 0xC0020000u},  // push
        {0xFF0FFFFFu, 0xFF0FFFFFu},  // break
    };
    for (const Case& c : cases) EXPECT_EQ(VM_RemapOldWord(c.old), c.current) << std::hex << c.old;
}

TEST(VMBytecode, EveryCurrentOpcodeWithAnOldFormComesBackFromIt) {
    int32_t count = 0;
    const VMOpcodeInfo* table = VM_OpcodeTable(&count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t opcode = table[i].opcode;
        // Old comparisons had one opcode per kind, so set needs a kind to have an old form at all.
        // Any from 1 to 6 would serve here.
        const uint32_t kind = opcode == eVMOp_Set ? 4 : 0;
        uint8_t old = 0;
        const bool exists = VM_OldOpcodeFor(opcode, kind, &old);
        // These four have no old byte, so the inverse must report failure for them and success for
        // the rest of the table.
        const bool newOnly = opcode == eVMOp_PushLocal || opcode == eVMOp_PushGlobal ||
                             opcode == eVMOp_PushBuiltin || opcode == eVMOp_PushShort;
        EXPECT_EQ(exists, !newOnly) << std::hex << int(opcode);
        if (!exists) continue;
        // Only the opcode byte is filled in. The kind checked below therefore has to come from the
        // old opcode itself.
        const uint32_t back = VM_RemapOldWord(static_cast<uint32_t>(old) << 24);
        const uint8_t expected = opcode == eVMOp_PopZ ? static_cast<uint8_t>(eVMOp_PopZOld) : opcode;  // runs as popz
        EXPECT_EQ(VM_Opcode(back), expected) << std::hex << int(opcode);
        if (opcode == eVMOp_Set) {
            EXPECT_EQ((back >> 8) & 0xFF, kind);
        }
    }
    uint8_t old = 0;
    EXPECT_FALSE(VM_OldOpcodeFor(eVMOp_Set, 7, &old)) << "only the typed kinds 1-6 had opcodes";
}

TEST(VMBytecode, OnlyTheTableNamesOpcodes) {
    EXPECT_STREQ(VM_OpcodeName(0xC1), "push.l");
    EXPECT_STREQ(VM_OpcodeName(0x99), "call");
    EXPECT_STREQ(VM_OpcodeName(0x9F), "unknown") << "the old popz runs but has no name";
    EXPECT_STREQ(VM_OpcodeName(0x01), "unknown");
    // Lookup and naming are separate: 0x9F is found as an entry although its name reads as
    // unknown.
    EXPECT_NE(VM_FindOpcode(0x9F), nullptr);
    EXPECT_EQ(VM_FindOpcode(0x00), nullptr);
    EXPECT_EQ(VM_FindOpcode(0x88), nullptr) << "an old push.i byte rewritten wrongly";
    EXPECT_EQ(VM_TypeSuffixCount(0xC0), 1);
    EXPECT_EQ(VM_TypeSuffixCount(0x45), 2);
    EXPECT_EQ(VM_TypeSuffixCount(0xB6), 0);
}

TEST(VMBytecode, TheWalkStopsAtAnInstructionThatDoesNotFit) {
    // A 12-byte push.d is followed by one 4-byte word, 16 bytes in all. The two zero words are the
    // double's operand and must not be visited as instructions.
    std::vector<uint32_t> words = {VM_MakeWord(eVMOp_Push, eVMType_Double, 0, 0), 0, 0, 0x9C000000u};
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    std::vector<int64_t> seen;
    // The walk returns the offset where it stopped, so a result equal to the block size means that
    // everything fitted. Rewriting is off, which lets the same words serve all three walks.
    EXPECT_EQ(VM_WalkBlock(bytes, 16, false, [&](int64_t at, uint32_t) { seen.push_back(at); }), 16);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 12}));
    EXPECT_EQ(VM_WalkBlock(bytes, 8, false, [](int64_t, uint32_t) {}), 0) << "the double's operand runs past 8";
    EXPECT_EQ(VM_WalkBlock(bytes, 14, false, [](int64_t, uint32_t) {}), 12) << "a partial word";
}

TEST(VMBytecode, TheWalkRewritesOldWordsOnceAndMeasuresThemAsTheyWere) {
    // The old pop takes 8 bytes, so 0x20000000 is its operand and stays as it is. A second rewrite
    // would do damage: the new set byte 0x15 is also an old comparison opcode.
    std::vector<uint32_t> words = {0x41050000u, 0x20000000u, 0x16220000u};
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    EXPECT_EQ(VM_WalkBlock(bytes, 12, true, [](int64_t, uint32_t) {}), 12);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x45050000u, 0x20000000u, 0x15220600u}));
}

}  // namespace
