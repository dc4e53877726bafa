// A manifest with a fault does not make a container: the build stops with a
// message that names the asset and the problem. The faults come from the
// manifest (through the writer library) and from bytes changed after writing
// (through the output check itself).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "ContainerParse.h"
#include "ContainerWriter/Writer_CodeGen.h"
#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Manifest.h"

namespace {

// Two stages are put under test: reading and building a manifest, and checking the finished bytes.
// The build tests load the test game's manifest afresh, change one thing in memory and run the
// writer; the output check tests build the good game, overwrite fields at known offsets and run
// the check alone. The parser tests use short JSON texts instead, and the code table tests follow
// indices and names from the manifest into the generated sources. Many expected messages depend on
// the test game's contents, such as its 15 code entries, so changing that game means changing them
// too.
Manifest TestManifest() {
    Manifest m;
    std::string error;
    EXPECT_TRUE(Writer_LoadManifest(TESTGAME_MANIFEST, &m, &error)) << error;
    return m;
}

// Refers to a code entry by its number in the table; the name stays empty. Nothing is checked
// here, so a test can pass a negative or too large index.
ManifestCode Index(int64_t index) { return ManifestCode{ManifestCode::Kind::Index, "", index}; }
// Refers to a code entry by its name; the index is only a filler of -1.
ManifestCode Named(const std::string& name) { return ManifestCode{ManifestCode::Kind::Named, name, -1}; }

// One row of the table below: a single change to a good manifest and a part of the message it must
// cause. The label also becomes the test's name, so it must be unique and made of letters, digits
// and underscores only.
struct Tamper {
    const char* what;
    std::function<void(Manifest&)> change;
    std::string message;  // expected within the error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Tamper.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Tamper& tamper, std::ostream* os) { *os << tamper.what; }

class WriterTamper : public ::testing::TestWithParam<Tamper> {};

TEST_P(WriterTamper, StopsTheBuildNamingTheProblem) {
    // Each case changes its own freshly loaded manifest, so the order of the cases does not
    // matter.
    Manifest m = TestManifest();
    GetParam().change(m);
    WriterOutput out;
    std::string error;
    EXPECT_FALSE(Writer_BuildGame(m, &out, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << "error was: " << error;
    // A refused manifest must leave no bytes behind that a caller could write out.
    EXPECT_TRUE(out.container.empty());
}

// Some numbers follow from the game. An event bound by index gives up its own code entry, so 15
// entries become the 14 in the first message. A held run at 20 fails because 15 entries plus 2
// held ones make a table of 17. For duplicate ids the message names the second holder: 100100 is
// set in the first room but reported at RoomSecond, where it is met again.
INSTANTIATE_TEST_SUITE_P(
    Manifest, WriterTamper,
    ::testing::Values(
        Tamper{"BadEventCodeIndex", [](Manifest& m) { m.objects[1].events[0].code = Index(57); },
               "object ObjBall event 0/0 names code index 57, but the code table has 14 entries"},
        Tamper{"BadInstanceCodeIndex", [](Manifest& m) { m.rooms[0].instances[2].creationCode = Index(-7); },
               "room RoomFirst instance 2 creation code names code index -7"},
        Tamper{"BadScriptCodeIndex", [](Manifest& m) { m.scripts[1].code = Index(15); },
               "script ScrReset names code index 15"},
        Tamper{"DuplicateInstanceId", [](Manifest& m) { m.rooms[0].instances[3].id = 100100; },
               "room RoomSecond instance 0: instance id 100100 is used twice"},
        Tamper{"DuplicateTileId",
               [](Manifest& m) {
                   // One tile belongs to the room itself and the other to a layer of another room,
                   // so the case shows that tile ids are unique across rooms and across both
                   // places.
                   m.rooms[0].tiles[0].id = 10000005;
                   m.rooms[1].layers[1].tiles[0].id = 10000005;
               },
               "tile id 10000005 is used twice"},
        Tamper{"MissingSpriteFile", [](Manifest& m) { m.sprites[0].frames[1] = m.baseDir + "/missing.png"; },
               "sprite SprBall: frame 1: cannot read"},
        Tamper{"FramesOfTwoSizes", [](Manifest& m) { m.sprites[0].frames[1] = m.baseDir + "/block.png"; },
               "sprite SprBall: frame 1"},
        Tamper{"MissingSoundFile", [](Manifest& m) { m.sounds[1].file = m.baseDir + "/gone.ogg"; },
               "sound SndChime: cannot read"},
        Tamper{"SoundOfUnknownFormat", [](Manifest& m) { m.sounds[0].file = m.baseDir + "/ball0.png"; },
               "is neither a WAV nor an Ogg Vorbis file"},
        Tamper{"ParentCycle", [](Manifest& m) { m.objects[2].parent = "ObjBrick"; },
               "object ObjBlock: its parents form a cycle"},
        Tamper{"InvalidConstantName", [](Manifest& m) { m.options.constants.push_back({"2fast", "1"}); },
               "constant \"2fast\": a constant name must be"},
        Tamper{"EmptyRoomOrder",
               [](Manifest& m) {
                   // The rooms go together with the order, so that the empty order is the only
                   // thing left to report.
                   m.rooms.clear();
                   m.roomOrder.clear();
               },
               "game header: the room order is empty"},
        Tamper{"UnknownSprite", [](Manifest& m) { m.objects[1].sprite = "SprNone"; },
               "object ObjBall: there is no sprite named SprNone"},
        Tamper{"UnknownRoomInOrder", [](Manifest& m) { m.roomOrder.push_back("RoomThird"); },
               "the room order: there is no room named RoomThird"},
        Tamper{"UnknownCodeName", [](Manifest& m) { m.objects[0].events[1].code = Named("pfl_Nothing"); },
               "object ObjController event Step_0: there is no code entry named pfl_Nothing"},
        Tamper{"ScriptBoundToAnEvent", [](Manifest& m) { m.objects[0].events[1].code = Named("pfl_Script_ScrReset"); },
               "pfl_Script_ScrReset is a script"},
        Tamper{"EventListedTwice", [](Manifest& m) { m.objects[0].events.push_back(m.objects[0].events[0]); },
               "object ObjController: the event Create_0 is listed twice"},
        Tamper{"DuplicateAssetName", [](Manifest& m) { m.sprites[1].name = "SprBall"; },
               "sprite SprBall: the name is used twice"},
        Tamper{"NameNotAnIdentifier", [](Manifest& m) { m.objects[3].name = "Obj Brick"; },
               "object \"Obj Brick\": an asset name must be"},
        Tamper{"LayerNamesAStrangerInstance", [](Manifest& m) { m.rooms[1].layers[0].instanceIds.push_back(100001); },
               "room RoomSecond layer 0: instance id 100001 is not an instance of the room"},
        Tamper{"VariableNameNotAnIdentifier", [](Manifest& m) { m.variableNames.push_back("my var"); },
               "the name reference \"my var\" is not an identifier"},
        Tamper{"BuiltinListedTwice", [](Manifest& m) { m.builtinNames.push_back("draw_text"); },
               "the name reference draw_text is listed twice"},
        Tamper{"GlobalSlotListedTwice",
               [](Manifest& m) {
                   // The whole list is replaced, so the repeated name does not depend on what the
                   // test game holds.
                   m.globalSlotNames = {"Score", "Score"};
               },
               "the global slot Score is listed twice"},
        Tamper{"InstanceSlotNotAnIdentifier", [](Manifest& m) { m.instanceSlotNames = {"_x y"}; },
               "the instance slot \"_x y\" is not an identifier"},
        Tamper{"HeldFreeRunPastTheEnd", [](Manifest& m) { m.codeReserved = {{20, 2}}; },
               "code_reserved: the run at 20 lies past the code table's end"},
        Tamper{"UnknownAudioGroup", [](Manifest& m) { m.sounds[0].group = "music"; },
               "sound SndClick: there is no audio group named music"},
        Tamper{"ImageTooLargeForAPage", [](Manifest& m) { m.texturePageSize = 64; },
               "font FntMain: image of 256 x"},
        Tamper{"MissingFontCharacter", [](Manifest& m) { m.fonts[0].ranges.push_back({0xFFFF, 0xFFFF}); },
               "font FntMain: no glyph for character U+FFFF"}),
    [](const ::testing::TestParamInfo<Tamper>& info) { return std::string(info.param.what); });

// --- the output check on bytes changed after writing --------------------------------------

class OutputCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Writer_BuildGame(TestManifest(), &out, &error)) << error;
        // The view is taken only after the build, when the container has its final size. The Put
        // helpers overwrite bytes in place and never resize, so the view and the chunk offsets
        // stay usable throughout a test.
        blob = Blob{out.container.data(), out.container.size()};
        chunks = ChunkMap(blob);
    }
    // Copying with memcpy avoids an unaligned store, since a field may lie at any byte offset. The
    // caller must keep all four bytes inside the container.
    void Put32(uint64_t at, uint32_t v) { std::memcpy(out.container.data() + at, &v, 4); }
    void Put16(uint64_t at, int16_t v) { std::memcpy(out.container.data() + at, &v, 2); }
    // Expects a refusal and returns its message for the caller to search. If the container passes,
    // the failure is recorded here and the test goes on. The 15 is the test game's number of code
    // entries.
    std::string Check() {
        std::string error;
        EXPECT_FALSE(Writer_CheckContainer(out.container, out.audioGroupFiles, 15, &error));
        return error;
    }

    WriterOutput out;
    Blob blob;
    // Looking up a name with operator[] adds an empty entry when the name is unknown, so tests
    // should use only chunks the game has.
    std::map<std::string, ChunkBody> chunks;
};

TEST_F(OutputCheck, TheWrittenGamePasses) {
    std::string error;
    EXPECT_TRUE(Writer_CheckContainer(out.container, out.audioGroupFiles, 15, &error)) << error;
    // One code entry fewer and the last room instance's code no longer exists.
    EXPECT_FALSE(Writer_CheckContainer(out.container, out.audioGroupFiles, 14, &error));
    // With 15 entries the valid indices are 0 to 14. Told that there are 14, the check must refuse
    // the reference to index 14, which shows that the caller's count is really used.
    EXPECT_NE(error.find("names code index 14"), std::string::npos) << error;
}

TEST_F(OutputCheck, PageEntryOffItsPage) {
    const uint32_t entry = blob.Table(chunks["TPAG"].body)[0];
    // The page number is the 16-bit field at +20. The game has a single texture page, so only 0 is
    // valid there.
    Put16(entry + 20, 3);
    EXPECT_NE(Check().find("texture page entry 0: page 3 is not one of the 1 texture pages"), std::string::npos);
    // Page 0 is put back first; otherwise the check would stop at the page number again and never
    // reach the rectangle.
    Put16(entry + 20, 0);
    // The entry's first field is part of its rectangle, and 4000 moves that rectangle off the
    // page.
    Put16(entry + 0, 4000);
    EXPECT_NE(Check().find("texture page entry 0: its rectangle lies outside page 0"), std::string::npos);
}

TEST_F(OutputCheck, OffsetOutsideTheContainer) {
    const uint64_t table = chunks["SPRT"].body;
    // The table holds a count at +0, record 0 at +4 and record 1 at +8, so this changes the second
    // sprite's offset to 40 bytes past the end.
    Put32(table + 8, static_cast<uint32_t>(out.container.size() + 40));
    EXPECT_NE(Check().find("SPRT: record 1 lies outside the container"), std::string::npos);
}

TEST_F(OutputCheck, SpriteFrameNotAPageEntry) {
    const uint32_t sprite = blob.Table(chunks["SPRT"].body)[0];
    // The first frame's offset follows the frame count, at +60. The sprite's own offset lies
    // inside the container but is not the start of a page entry, so a mere bounds test would let
    // it through.
    Put32(sprite + 60, sprite);
    EXPECT_NE(Check().find("sprite SprBall: texture page entry offset"), std::string::npos);
}

TEST_F(OutputCheck, MaskCountThatDoesNotFit) {
    const uint32_t sprite = blob.Table(chunks["SPRT"].body)[0];
    const uint32_t frames = blob.U32(sprite + 56);
    // The mask count comes right after the frame offsets: with 2 frames it is at 60 + 4 * 2 = 68.
    Put32(sprite + 60 + 4 * frames, 3);
    EXPECT_NE(Check().find("sprite SprBall: 3 masks for 2 frames"), std::string::npos);
    // A second sprite whose mask count claims more rows than its record holds.
    const uint32_t block = blob.Table(chunks["SPRT"].body)[1];
    // The first sprite gets a fitting count again, because the check would otherwise report it
    // before reaching the second one.
    Put32(sprite + 60 + 4 * frames, 2);
    Put32(block + 60 + 4 * blob.U32(block + 56), 1);
    // The height is at +8. Only this field grows while the record keeps its size, so the masks it
    // calls for no longer fit before the next record.
    Put32(block + 8, 400);  // a taller sprite needs a larger mask
    EXPECT_NE(Check().find("sprite SprBlock: its masks (1 of 24 x 400) run into the next record"), std::string::npos);
}

TEST_F(OutputCheck, ChunkOrderAndFraming) {
    // The FORM length at +4 leaves out the 8 bytes of its own name and length. The full container
    // size is therefore 8 too large.
    Put32(4, static_cast<uint32_t>(out.container.size()));
    EXPECT_NE(Check().find("FORM length does not match"), std::string::npos);
    // The right length is restored so that the check gets past the framing and on to the chunk
    // names.
    Put32(4, static_cast<uint32_t>(out.container.size() - 8));
    // The first chunk's name starts at offset 8. Only its four letters change, so the chunk
    // lengths still add up and the name alone is at fault.
    std::memcpy(out.container.data() + 8, "GEN7", 4);
    EXPECT_NE(Check().find("not in the order the loader requires"), std::string::npos);
}

TEST_F(OutputCheck, MissingAudioGroupFile) {
    // Index 1 stands for audiogroup1.dat, and an empty entry counts as a missing file.
    out.audioGroupFiles[1].clear();
    EXPECT_NE(Check().find("audiogroup1.dat: the audio group file is missing"), std::string::npos);
}

// --- the manifest's own form -----------------------------------------------------------------

TEST(ManifestParse, ErrorsNameThePlace) {
    // Messages begin with the path to the faulty value, with positions counted from 0. A sprite
    // with one frame accepts only frame number 0, so 1 is refused, and so is 0.5. The held run [5,
    // 2] covers 5 and 6, so [6, 1] overlaps it; a run of length 0 is refused as well.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{", "not valid JSON"},
        {"{\"sprites\": []}", "game: missing"},
        {"{\"game\": {\"name\": \"G\"}, \"sprite\": []}", "manifest: unknown key \"sprite\""},
        {"{\"game\": {\"name\": \"G\"}, \"sprites\": [{\"name\": \"S\", \"origin\": [1]}]}",
         "sprites[0].origin: expected 2 numbers"},
        {"{\"game\": {\"name\": \"G\"}, \"sprites\": [{\"name\": \"S\", \"frames\": [\"a.png\"], "
         "\"unused_frames\": [1]}]}",
         "sprites[0].unused_frames[0]: expected a frame number below 1"},
        {"{\"game\": {\"name\": \"G\"}, \"sprites\": [{\"name\": \"S\", \"frames\": [\"a.png\"], "
         "\"unused_frames\": [0.5]}]}",
         "sprites[0].unused_frames[0]: expected a frame number below 1"},
        {"{\"game\": {\"name\": \"G\"}, \"objects\": [{\"name\": \"O\", \"events\": [{\"type\": \"jump\"}]}]}",
         "objects[0].events[0].type: unknown event type \"jump\""},
        {"{\"game\": {\"name\": \"G\", \"window\": [0, 10]}}", "game.window: the window size must be positive"},
        {"{\"game\": {\"name\": \"G\", \"flags\": [\"sideways\"]}}", "game.flags[0]: unknown flag \"sideways\""},
        {"{\"game\": {\"name\": \"G\"}, \"rooms\": [{\"name\": \"R\", \"instances\": [{\"x\": 1}]}]}",
         "rooms[0].instances[0].object: missing"},
        {"{\"game\": {\"name\": \"G\"}, \"options\": {\"window_colour\": \"blue\"}}",
         "options.window_colour: expected an integer"},
        {"{\"game\": {\"name\": \"G\"}, \"code_reserved\": [[5, 2], [6, 1]]}",
         "code_reserved[1]: expected [index, count] in ascending, separate runs"},
        {"{\"game\": {\"name\": \"G\"}, \"code_reserved\": [[5, 0]]}",
         "code_reserved[0]: expected [index, count]"},
        {"{\"game\": {\"name\": \"G\"}, \"variables\": {\"globals\": 1, \"global_slots\": [\"a\", \"b\"]}}",
         "variables.global_slots: more names than global slots"},
    };
    for (const auto& c : cases) {
        Manifest m;
        std::string error;
        // The parser gets the text and a base folder only. The frame file a.png need not exist,
        // since reading images is left to the build.
        EXPECT_FALSE(Writer_ParseManifest(c.json, "/tmp", &m, &error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " gave: " << error;
    }
}

// --- entries held free, and a game whose code is still being written ------------------------

TEST(WriterCode, HeldFreeEntriesKeepTheIndicesAfterThem) {
    Manifest m = TestManifest();
    // 15 entries of its own: 2 scripts, 9 events, 2 moments, then the room's 2 creation codes.
    m.codeReserved = {{1, 2}, {17, 1}};
    // The second name is a C++ keyword, chosen to show that the generated header gives it a
    // trailing underscore while its slot number stays 1.
    m.globalSlotNames = {"Score", "default"};
    m.instanceSlotNames = {"_Player"};
    WriterOutput out;
    std::string error;
    ASSERT_TRUE(Writer_BuildGame(m, &out, &error)) << error;
    // 15 own entries and 3 held ones make 18. The game's code fills the indices that are not held,
    // in order: scripts at 0 and 3, events at 4 to 12, moments at 13 and 14, room creation codes
    // at 15 and 16. Index 17 is held right at the end, which is allowed because the table reaches
    // that far.
    ASSERT_EQ(out.code.size(), 18u);
    EXPECT_EQ(out.code[0].name, "pfl_Script_ScrAddScore");
    for (size_t i : {1u, 2u, 17u}) {
        EXPECT_TRUE(out.code[i].reserved) << i;
        EXPECT_EQ(out.code[i].name, "pfl_Reserved_" + std::to_string(i));
    }
    // The second script would be at index 1 without the held run; it moves to the first index
    // after it.
    EXPECT_EQ(out.code[3].name, "pfl_Script_ScrReset");
    EXPECT_FALSE(out.code[3].reserved);
    // Room codes are named after the index they land on.
    EXPECT_EQ(out.code[15].name, "pfl_RoomCC_RoomFirst_15_Create");
    EXPECT_EQ(out.code[16].name, "pfl_RoomCC_RoomFirst_16_Create");
    std::string check;
    // The count passed here includes the held entries, because indices in the container refer to
    // the full table.
    EXPECT_TRUE(Writer_CheckContainer(out.container, out.audioGroupFiles, 18, &check)) << check;

    // Held-free entries are null in the table and declared nowhere; with weak code every
    // other function is a weak reference, and the missing ones are counted from the sources.
    const GeneratedSources s = Writer_GenerateSources(out, "G", "/d.win", true);
    // Slot numbers by name, for the game's code.
    EXPECT_NE(s.assetsHeader.find("namespace GlobalSlot {\nconstexpr int32_t Score = 0;\nconstexpr int32_t default_ = 1;\n}"),
              std::string::npos);
    EXPECT_NE(s.assetsHeader.find("namespace InstanceSlot {\nconstexpr int32_t _Player = 0;\n}"), std::string::npos);
    // A held-free entry has a function that only returns, of the kind of the run it continues:
    // entries 1 and 2 follow a script, entry 17 a room creation code.
    EXPECT_TRUE(out.code[1].script && out.code[2].script);
    EXPECT_FALSE(out.code[17].script);
    // A held entry appears in the table under its own name with a real function, registered as a
    // script or as plain code to match its kind.
    EXPECT_NE(s.linkSource.find("CodeTable_Script(\"pfl_Reserved_1\", pfl_Reserved_1)"), std::string::npos);
    // The script form hands back the result pointer it was given, so a call to it still returns a
    // usable value.
    EXPECT_NE(s.linkSource.find("ScriptValue* pfl_Reserved_2(CInstance*, CInstance*, ScriptValue* result, int32_t, "
                                "ScriptValue**) { return result; }"),
              std::string::npos);
    EXPECT_NE(s.linkSource.find("void pfl_Reserved_17(CInstance*, CInstance*) {}"), std::string::npos);
    EXPECT_NE(s.linkSource.find("CodeTable_Code(\"pfl_Reserved_17\", pfl_Reserved_17)"), std::string::npos);
    EXPECT_EQ(s.linkSource.find("nullptr)"), std::string::npos) << "no null entry";
    // Held entries are defined in the link source itself, so they must not be weak even when weak
    // code is asked for.
    EXPECT_EQ(s.linkSource.find("weak)) void pfl_Reserved"), std::string::npos);
    EXPECT_EQ(s.assetsHeader.find("pfl_Reserved_1("), std::string::npos);
    // An undefined weak function links as a null address instead of failing the link, which lets a
    // game be linked while some of its functions are not written yet.
    EXPECT_NE(s.linkSource.find("__attribute__((weak)) ScriptValue* pfl_Script_ScrReset(CInstance* self"),
              std::string::npos);
    EXPECT_NE(s.linkSource.find("__attribute__((weak)) void pfl_Object_ObjBall_Alarm_0(CInstance* self"),
              std::string::npos);
    // Without the last argument no weak reference may appear, so a function nobody defined stops
    // the link.
    EXPECT_EQ(Writer_GenerateSources(out, "G", "/d.win").linkSource.find("weak"), std::string::npos);
    // The first text defines a function; the second only mentions one in a comment and in a call,
    // which must not count as a definition.
    const std::vector<std::string> missing = Writer_MissingCode(
        out, {"void pfl_Object_ObjBall_Alarm_0(CInstance* self, CInstance*) {}",
              "// pfl_Script_ScrReset is called here, not defined: pfl_Script_ScrReset(self"});
    // 18 entries less 3 held ones and 1 defined one leave 14.
    EXPECT_EQ(missing.size(), 14u);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "pfl_Object_ObjBall_Alarm_0"), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "pfl_Script_ScrReset"), 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "pfl_Reserved_1"), 0);
}

// What a missing code key means depends on the place: an event without one gets an entry of its
// own, while a room instance without one has no creation code. An instance asks for its own entry
// with true, and an event gives its up with false.
TEST(ManifestParse, CodeForms) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(Writer_ParseManifest(
        "{\"game\": {\"name\": \"G\"}, \"objects\": [{\"name\": \"O\", \"events\": ["
        "{\"type\": \"create\"}, {\"type\": \"step\", \"code\": \"pfl_X\"}, {\"type\": \"draw\", \"code\": 7},"
        "{\"type\": \"alarm\", \"number\": 2, \"code\": false}]}],"
        "\"rooms\": [{\"name\": \"R\", \"instances\": [{\"object\": \"O\", \"creation_code\": true}, {\"object\": \"O\"}]}]}",
        "/assets", &m, &error))
        << error;
    const std::vector<ManifestEvent>& e = m.objects[0].events;
    EXPECT_EQ(e[0].code.kind, ManifestCode::Kind::Own);
    EXPECT_EQ(e[1].code.kind, ManifestCode::Kind::Named);
    EXPECT_EQ(e[1].code.name, "pfl_X");
    EXPECT_EQ(e[2].code.kind, ManifestCode::Kind::Index);
    // The parser keeps the number as written, although this manifest has far fewer entries; the
    // range is judged when the game is built.
    EXPECT_EQ(e[2].code.index, 7);
    EXPECT_EQ(e[3].code.kind, ManifestCode::Kind::None);
    // The event's type word becomes a number, 2 for an alarm, while the separate number says which
    // alarm it is. Both happen to be 2 here.
    EXPECT_EQ(e[3].type, 2);
    EXPECT_EQ(e[3].number, 2);
    EXPECT_EQ(m.rooms[0].instances[0].creationCode.kind, ManifestCode::Kind::Own);
    EXPECT_EQ(m.rooms[0].instances[1].creationCode.kind, ManifestCode::Kind::None);
    EXPECT_EQ(m.baseDir, "/assets");
}

}  // namespace
