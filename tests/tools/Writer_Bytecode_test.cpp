// The container writer's bytecode games: the code table tied to the
// assembled entries, the files written beside the container, and the
// read-back check of CODE, VARI, FUNC and the debug file.

#include <gtest/gtest.h>

#include <filesystem>

#include "BytecodeGame.h"
#include "ContainerWriter/Writer_CodeGen.h"

namespace {

// Assembles a small bytecode game from the text below and a manifest, then looks at the results:
// the code list, raw container words, and the files on disk. Each test builds for itself through
// BuildBytecodeGame, so none depends on another. The text also fixes numbers expected further
// down, such as its three entries and the three uses of score.
const char* const kGame = R"(
.global score 0
.entry pfl_Script_Add
.source return 1;
.line 1
    push.v $score$
    ret.v
.entry pfl_Object_objMain_Create_0
    call.i Add argc=0
    popz.v
    push.v $score$
    pop.v.v $score$
    push.s "hi"
    popz.s
.entry pfl_Helper
    exit.i
)";

TEST(WriterBytecode, OwnersTakeTheirEntriesAndTheRestFollow) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(BytecodeManifest(), kGame, &out, &error)) << error;
    ASSERT_EQ(out.code.size(), 3u);
    EXPECT_EQ(out.code[0].name, "pfl_Script_Add");
    EXPECT_EQ(out.code[1].name, "pfl_Object_objMain_Create_0");
    EXPECT_EQ(out.code[2].name, "pfl_Helper") << "an entry no owner names comes after the owners'";
    EXPECT_EQ(ContainerU32(out.container, FindChunk(out.container, "CODE").offset), 3u);
    EXPECT_FALSE(out.debugFile.empty());
}

TEST(WriterBytecode, AnOwnEntryWithoutAssembledCodeIsAnError) {
    WriterOutput out;
    std::string error;
    EXPECT_FALSE(BuildBytecodeGame(BytecodeManifest(), ".entry pfl_Script_Add\n", &out, &error));
    EXPECT_NE(error.find("pfl_Object_objMain_Create_0: "), std::string::npos) << error;
    EXPECT_NE(error.find("has no entry of that name"), std::string::npos) << error;
    EXPECT_TRUE(out.container.empty());
    // The unknown instruction stands on the second line of this text, and the message counts lines
    // from 1.
    EXPECT_FALSE(BuildBytecodeGame(BytecodeManifest(), ".entry pfl_Script_Add\n frob\n", &out, &error));
    EXPECT_NE(error.find(": line 2: unknown instruction frob"), std::string::npos) << error;
}

TEST(WriterBytecode, TheReadBackCheckFollowsEveryChain) {
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(BytecodeManifest(), kGame, &out, &error)) << error;
    const uint32_t vari = FindChunk(out.container, "VARI").offset + 12;  // score's record, after the counts
    const uint32_t first = ContainerU32(out.container, vari + 16);
    struct Case {
        const char* name;
        uint32_t at, value;
        const char* message;
    };
    // The word at first is the instruction that uses score first, so first + 4 is its operand and
    // no instruction. The game uses score three times, occurrences 0 to 2, so a claimed count of 9
    // fails at occurrence 3, the first past the real chain. The FUNC case sends Add's chain to an
    // instruction that uses a variable.
    const Case cases[] = {
        {"chain into an operand", vari + 16, first + 4, "VARI variable score: occurrence 0"},
        {"chain too long", vari + 12, 9, "VARI variable score: occurrence 3"},
        {"function chain to a variable", FindChunk(out.container, "FUNC").offset + 12, first,
         "FUNC function Add: occurrence 0"},
        {"string index", FindCodeWord(out.container, 0xC0060000u) + 4, 99, "CODE: a string constant at"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the message can come only from the one word patched
        // here.
        std::vector<uint8_t> bytes = out.container;
        ContainerPutU32(bytes, c.at, c.value);
        EXPECT_FALSE(Writer_CheckContainer(bytes, out.audioGroupFiles, 3, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    std::vector<uint8_t> debug = out.debugFile;
    // The game has three entries; the same untouched file is refused when four are expected.
    EXPECT_TRUE(Writer_CheckDebugFile(debug, 3, &error)) << error;
    EXPECT_FALSE(Writer_CheckDebugFile(debug, 4, &error));
    ContainerPutU32(debug, 4, 1);
    EXPECT_FALSE(Writer_CheckDebugFile(debug, 3, &error));
}

TEST(WriterBytecode, TheDebugFileLiesBesideTheContainerOnlyWhenThereIsOne) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessarin_writer_bytecode";
    // A failed assertion leaves the test before the removal at its end, so a folder from an
    // earlier run may still be here.
    std::filesystem::remove_all(dir);
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(BuildBytecodeGame(BytecodeManifest(), kGame, &out, &error)) << error;
    WriterFiles files;
    files.outDir = dir.string();
    ASSERT_TRUE(Writer_WriteFiles(out, files, &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(dir / "data.vxdebug"), out.debugFile.size());
    out.debugFile.clear();  // the same game without sources: an older debug file must not stay
    ASSERT_TRUE(Writer_WriteFiles(out, files, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "data.vxdebug"));
    std::filesystem::remove_all(dir);
}

}  // namespace
