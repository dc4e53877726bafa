// The test game, written by the container writer at build time and embedded
// in the test binary, loads through the runner's own loader (every chunk's
// "Process Chunk" line, the header, options, texture pages and scripts as
// the loader read them), and every record read back with the layouts equals
// what the manifest asks for.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <fstream>
#include <iterator>
#include <set>

#include "ContainerMatch.h"
#include "LoadedContainerTest.h"
#include "ContainerParse.h"
#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Image.h"
#include "ContainerWriter/Writer_Manifest.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_LinkRecord.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/VxObjectBase.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Load.h"
#include "Files/Runner/GameData_Readers.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Linux/GameLinkM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "ConsoleLines.h"
#include "LoadedGameReset.h"
#include "TestGame.h"

namespace {

// Loads the linked test game and compares three views of it: the manifest, the container bytes
// compiled into the binary, and the tables the runner filled from its own loaded copy. Each test
// calls Load before it looks at anything, because record, pristine and chunks are empty until
// then. Offsets are followed through pristine, as the readers rewrite fields of the loaded copy;
// the g_ variables and lookup functions show what the loader made of them. Larger comparisons go
// through Match, and the fixture's TearDown resets the runner between tests.
std::vector<uint8_t> ReadBytes(const std::string& path) { return ContainerMatch_ReadBytes(path); }

class TestGameRoundTrip : public LoadedContainerTest {
protected:
    // The call counts belong to the test game and not to the fixture, so they are cleared here;
    // the link record test expects a count of exactly 1 for each entry.
    void SetUp() override {
        SetUpGame(TESTGAME_MANIFEST);
        TestGame_ResetCalls();
    }

    // An asset's index is its place in the manifest's list, which is also the index the loaded
    // tables are asked for.
    int32_t SpriteIndex(const std::string& name) const { return ContainerMatch::IndexOf(manifest.sprites, name); }
    int32_t ObjectIndex(const std::string& name) const { return ContainerMatch::IndexOf(manifest.objects, name); }
};

// The order is checked both in the container and in Writer_ChunkOrder. ContainerLayout refuses new
// text once the string table is laid out, so STRG has to follow the chunks that hold names; only
// TXTR and AUDO come after it.
const std::vector<std::string> kChunkOrder = {"GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH",
                                              "SCPT", "SHDR", "FONT", "TMLN", "OBJT", "ROOM", "DAFL", "TPAG",
                                              "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};

TEST_F(TestGameRoundTrip, LoadsThroughTheRunnersLoaderWithEveryChunk) {
    Load();
    EXPECT_FALSE(trace.Starting("IFF wad found").empty());
    EXPECT_TRUE(trace.Starting("unknown Chunk").empty());
    EXPECT_TRUE(trace.Starting("Bad game data").empty()) << trace.text;
    std::vector<std::string> expected;
    // The expected lines are built from the container itself, tag and body length, and compared as
    // a whole list. This fixes the order too, and since Load makes two passes, one line per chunk
    // means that only one of them reports it.
    for (const auto& [tag, span] : ChunkList(pristine))
        expected.push_back("Process Chunk: " + tag + "   " + std::to_string(span.length));
    EXPECT_EQ(trace.Starting("Process Chunk:"), expected);
    std::vector<std::string> tags;
    for (const auto& [tag, span] : ChunkList(pristine)) tags.push_back(tag);
    EXPECT_EQ(tags, kChunkOrder);
    EXPECT_EQ(Writer_ChunkOrder(), kChunkOrder);

    // A compiled game: no bytecode chunks; the code count is the link record's.
    EXPECT_EQ(chunks.at("CODE").length, 0u);
    EXPECT_EQ(chunks.at("VARI").length, 0u);
    EXPECT_EQ(chunks.at("FUNC").length, 0u);
    EXPECT_FALSE(g_ContainerHasCode);
    EXPECT_EQ(g_CodeEntryCount, TestGame::Code::kCount);
}

TEST_F(TestGameRoundTrip, EmbeddedContainerIsTheWrittenFileAndRebuildsIdentically) {
    Load();
    const std::vector<uint8_t> file = ReadBytes(std::string(TESTGAME_DATA_DIR) + "/data.win");
    // The sizes must agree before the bytes are compared: std::equal takes its length from the
    // file alone and would read past the container if the file were longer.
    ASSERT_EQ(file.size(), record->containerSize);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), record->container));
    // The word at byte 4 counts what follows the outer tag and the length word, which take 8 bytes
    // together; a container of 100 bytes holds 92 there.
    EXPECT_EQ(record->containerSize, pristine.U32(4) + 8);

    // A second build in this process must give the same bytes as the one made at build time, so
    // nothing in the writer may depend on the time, on addresses or on an unordered container's
    // order.
    WriterOutput again;
    std::string error;
    ASSERT_TRUE(Writer_BuildGame(manifest, &again, &error)) << error;
    EXPECT_TRUE(again.container == file) << "the writer is not deterministic";
    ASSERT_EQ(again.audioGroupFiles.size(), 2u);
    EXPECT_TRUE(again.audioGroupFiles[1] == ReadBytes(std::string(TESTGAME_DATA_DIR) + "/audiogroup1.dat"));
}

TEST_F(TestGameRoundTrip, HeaderOptionsPagesAndScriptsAsTheLoaderReadThem) {
    Load();
    const ManifestGame& game = manifest.game;
    EXPECT_EQ(g_HeaderVersion, game.headerVersion);
    EXPECT_EQ(g_GameId, game.gameId);
    EXPECT_EQ(g_WindowWidth, game.windowWidth);
    EXPECT_EQ(g_WindowHeight, game.windowHeight);
    EXPECT_EQ(g_HeaderFlags, game.flags);
    // Spelled out as well as compared with the manifest: the writer and this test read the
    // manifest with the same function, so a flag misread there would agree on both sides. The four
    // bits make 0x3A.
    EXPECT_EQ(g_HeaderFlags, 0x2u | 0x8u | 0x10u | 0x20u);
    EXPECT_STREQ(g_pGameConfigName, "Default");
    EXPECT_STREQ(g_pGameProjectName, "Tessarin_test");
    EXPECT_STREQ(g_pGameDisplayName, "Tessarin Test");
    EXPECT_EQ(g_HeaderDebugByte & 1, 1);  // debug_mode off
    ASSERT_EQ(g_RoomOrderCount, 2);
    EXPECT_EQ(g_pRoomOrder[0], 0);
    EXPECT_EQ(g_pRoomOrder[1], 1);
    // Instance ids: the explicit 100100 is the highest; tiles numbered from 10000000.
    EXPECT_EQ(g_LastRoomInstanceId, 100100);
    // Counting from 10000000, this is the id of the second tile.
    EXPECT_EQ(g_LastRoomTileId, 10000001);

    EXPECT_EQ(g_GameOptions.bits, manifest.options.bits);
    EXPECT_TRUE(Option_IsSet(kOptionNewAudio));
    EXPECT_EQ(g_GameOptions.windowColour, 0x00302010u);
    ASSERT_EQ(g_GameOptions.constantCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(g_GameOptions.constantNames[i], manifest.options.constants[i].first.c_str());
        EXPECT_STREQ(g_GameOptions.constantValues[i], manifest.options.constants[i].second.c_str());
    }
    EXPECT_EQ(g_GameOptions.versionMajor, 1);
    EXPECT_EQ(g_GameOptions.versionMinor, 2);

    // Every texture page entry is one the loader accepts, and its page is in the index.
    ASSERT_EQ(g_TextureIndexCount, static_cast<int32_t>(Table("TXTR").size()));
    // The loader finds a texture page entry by its offset in the container, so the offsets of the
    // TPAG table serve as keys. In the entry read back from the compiled bytes, v[2] is the source
    // width and v[10] the index of the page, which must lie in the range 0 to g_TextureIndexCount
    // - 1.
    for (uint32_t offset : Table("TPAG")) {
        const TexturePageEntry* loaded = TexturePage_GetEntry(offset);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->sourceWidth, Match().EntryAt(offset).v[2]);
        EXPECT_GE(Match().EntryAt(offset).v[10], 0);
        EXPECT_LT(Match().EntryAt(offset).v[10], g_TextureIndexCount);
    }
    EXPECT_TRUE(trace.Starting("what!!!!").empty());

    // Scripts: names and code indices, and native entries found through the link record.
    ASSERT_EQ(Script_Count(), static_cast<int32_t>(manifest.scripts.size()));
    ASSERT_TRUE(Script_Prepare());
    for (int32_t i = 0; i < Script_Count(); ++i) {
        EXPECT_STREQ(Script_GetName(i), manifest.scripts[i].name.c_str());
        const CScript* script = Script_Get(i);
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(CodeName(script->m_CodeIndex), "pfl_Script_" + manifest.scripts[i].name);
        ASSERT_NE(script->m_pNative, nullptr);
        // The script points into the link record's own table and not at a copy, so that table has
        // to stay in place for as long as the scripts are used.
        EXPECT_EQ(script->m_pNative, &record->codeTable[script->m_CodeIndex]);
    }
}

// The chunks whose readers the runner has: its tables hold what the manifest asks for.
TEST_F(TestGameRoundTrip, ObjectRoomAndTimelineTablesAsTheLoaderReadThem) {
    Load();
    ASSERT_EQ(Object_NextIndex(), static_cast<int32_t>(manifest.objects.size()));
    for (size_t i = 0; i < manifest.objects.size(); ++i) {
        const ManifestObject& o = manifest.objects[i];
        CObject* object = ObjectHash_Find(static_cast<int32_t>(i));
        ASSERT_NE(object, nullptr) << o.name;
        EXPECT_STREQ(Object_NameOrNull(static_cast<int32_t>(i)), o.name.c_str());
        // The two references mark "none" differently: -1 for an object without a sprite, -100 for
        // one without a parent. Swapping them would turn a missing parent into a wrong comparison.
        EXPECT_EQ(object->m_SpriteIndex, o.sprite.empty() ? -1 : SpriteIndex(o.sprite));
        EXPECT_EQ(object->m_Depth, o.depth);
        EXPECT_EQ(object->m_ParentIndex, o.parent.empty() ? -100 : ObjectIndex(o.parent));
        // One bit for each property: a solid, persistent object that is not visible has 1 + 4 = 5.
        EXPECT_EQ(object->m_Flags, (o.solid ? 1u : 0u) | (o.visible ? 2u : 0u) | (o.persistent ? 4u : 0u));
        for (const ManifestEvent& e : o.events) {
            // For a collision, type 4, the event number is the index of the other object. The
            // manifest gives that object by name, so the number is looked up and e.number is not
            // used. ObjBlock has index 2, which makes the ball's function
            // pfl_Object_ObjBall_Collision_2.
            const int32_t number = e.type == 4 ? ObjectIndex(e.other) : e.number;
            CEvent* event = object->OwnEvent(e.type, number);
            ASSERT_NE(event, nullptr) << o.name << " event " << e.type << "/" << number;
            ASSERT_NE(event->m_pCode, nullptr);
            EXPECT_EQ(CodeName(event->m_pCode->m_Index),
                      "pfl_Object_" + o.name + "_" + Writer_EventTypeWord(e.type) + "_" + std::to_string(number));
        }
    }
    ASSERT_EQ(Room_Count(), static_cast<int32_t>(manifest.rooms.size()));
    for (size_t i = 0; i < manifest.rooms.size(); ++i)
        EXPECT_STREQ(Room_GetName(static_cast<int32_t>(i)), manifest.rooms[i].name.c_str());
    EXPECT_EQ(RoomOrder_First(), 0);
    EXPECT_EQ(RoomOrder_Next(0), 1);
    ASSERT_EQ(TimeLine_Count(), 1);
}

TEST_F(TestGameRoundTrip, LinkRecordNamesTheEmbeddedGameAndItsCode) {
    Load();
    EXPECT_EQ(record->globalVariableCount, manifest.globalVariableCount);
    EXPECT_EQ(record->instanceVariableCount, manifest.instanceVariableCount);
    ASSERT_EQ(record->codeEntryCount, TestGame::Code::kCount);
    // Both name lists end at a null pointer, in manifest order, ids written by the loader.
    std::vector<std::string> variables, builtins;
    for (NameRef** ref = record->variableRefs; *ref != nullptr; ++ref) variables.push_back((*ref)->name);
    for (NameRef** ref = record->builtinRefs; *ref != nullptr; ++ref) builtins.push_back((*ref)->name);
    EXPECT_EQ(variables, manifest.variableNames);
    EXPECT_EQ(builtins, manifest.builtinNames);
    // The generated source defines each reference with id 0, so an id of 100000 or more shows that
    // the loader wrote into the very objects the game's code uses.
    EXPECT_GE(TestGame::Variable::score.id, 100000);
    EXPECT_NE(TestGame::Variable::score.id, TestGame::Variable::lives.id);

    // Calling each entry's function runs the function of that name: index, name and function agree.
    for (int32_t code = 0; code < record->codeEntryCount; ++code) {
        const CodeTableEntry* entry = &record->codeTable[code];
        // The table holds functions of two signatures, and here the name's prefix tells which one
        // to call. Calling an entry through the wrong signature would be undefined behaviour.
        // rfind with position 0 matches only at the start of the name.
        const bool script = std::string(entry->name).rfind("pfl_Script_", 0) == 0;
        if (script) {
            // The result starts as undefined, so a real kind afterwards can only have been written
            // by the function. Both instance pointers are null, so the test game's functions must
            // not use them.
            ScriptValue result = ScriptValue_Undefined();
            ScriptValue a = ScriptValue_Real(2.5), b = ScriptValue_Real(4);
            ScriptValue* args[] = {&a, &b};
            CodeTable_ScriptFunction(entry)(nullptr, nullptr, &result, 2, args);
            EXPECT_EQ(result.kind, VALUE_REAL);
        } else {
            CodeTable_CodeFunction(entry)(nullptr, nullptr);
        }
        // The count is kept under the generated index, so a function placed in another entry's
        // slot leaves this entry's count wrong.
        EXPECT_EQ(TestGame_CallCount(code), 1) << entry->name;
    }
}

TEST_F(TestGameRoundTrip, SpritesBackgroundsAndPathsMatchTheManifest) {
    Load();
    Match().ExpectSpritesBackgroundsAndPaths();
}

TEST_F(TestGameRoundTrip, FontGlyphsLieOnTheirSheetInCodePointOrder) {
    Load();
    const ContainerMatch match = Match();
    const std::vector<WriterImage> pages = match.Pages();
    const ChunkBody body = chunks.at("FONT");
    const std::vector<uint32_t> fonts = Table("FONT");
    ASSERT_EQ(fonts.size(), 1u);
    const ManifestFont& f = manifest.fonts[0];
    const uint32_t r = fonts[0];
    EXPECT_EQ(pristine.TextAt(r), "FntMain");
    EXPECT_EQ(pristine.TextAt(r + 4), "Liberation Sans");
    EXPECT_EQ(pristine.I32(r + 8), f.size);
    EXPECT_EQ(pristine.U32(r + 12), 0u);
    EXPECT_EQ(pristine.U32(r + 16), 0u);
    // One word carries several fields: the first character in the low 16 bits and antialias + 1 in
    // the top byte. With an antialias of 1 and a first character of 32, the top byte is 2 and the
    // low half 0x0020.
    const uint32_t packed = pristine.U32(r + 20);
    EXPECT_EQ(packed & 0xFFFF, 32u);                             // first character
    EXPECT_EQ((packed >> 24) & 0xFF, static_cast<uint32_t>(f.antialias + 1));
    EXPECT_EQ(pristine.I32(r + 24), 0x25AF);                      // last character
    EXPECT_EQ(pristine.F32(r + 32), 1.0f);
    const ContainerMatch::Entry sheetEntry = match.EntryAt(pristine.U32(r + 28));
    // Glyph positions are relative to the font's own sheet, not to the texture page it was packed
    // into, so the sheet is cut out of its page before any pixel is looked at.
    const WriterImage sheet = match.Unpack(sheetEntry, pages);

    // 95 printable ASCII characters and the missing-character box from the fallback font.
    const uint32_t glyphs = pristine.U32(r + 40);
    // Codes 32 to 126 are 95 characters, and the box at 0x25AF is the 96th. The glyph offsets
    // start at r + 44, so glyph 2 is found through the word at r + 52.
    ASSERT_EQ(glyphs, 96u);
    int32_t previous = -1, lineHeight = 0;
    for (uint32_t k = 0; k < glyphs; ++k) {
        const uint32_t g = pristine.U32(r + 44 + 4 * k);
        const int32_t code = pristine.U16(g);
        // Strictly greater, so a character written twice fails as well as one out of order.
        EXPECT_GT(code, previous);
        previous = code;
        const int16_t x = pristine.I16(g + 2), y = pristine.I16(g + 4), w = pristine.I16(g + 6), h = pristine.I16(g + 8);
        lineHeight = std::max<int32_t>(lineHeight, h);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, sheetEntry.v[2]);
        EXPECT_LE(y + h, sheetEntry.v[3]);
        EXPECT_GT(pristine.I16(g + 10), 0) << "advance of " << code;
        bool inked = false;
        for (int32_t yy = y; yy < y + h; ++yy)
            for (int32_t xx = x; xx < x + w; ++xx) inked = inked || sheet.Alpha(xx, yy) != 0;
        // This works in both directions: a visible character must have ink in its cell, and the
        // cell of the space must be empty, which also shows that no neighbour reaches into it.
        EXPECT_EQ(inked, code != ' ') << "glyph " << code;
    }
    EXPECT_EQ(previous, 0x25AF);
    EXPECT_GT(lineHeight, 12);

    // The chunk's last 512 bytes: bytes 0-127 map to themselves, the rest to '?'.
    const uint64_t table = body.body + body.length - 512;
    for (uint32_t b = 0; b < 256; ++b) EXPECT_EQ(pristine.U16(table + 2 * b), b < 128 ? b : 0x3Fu);
}

// The runner's FONT reader takes the writer's chunk as it is: the font, its
// glyphs through their records, the box for missing characters, the code table.
TEST_F(TestGameRoundTrip, TheRunnersFontReaderReadsTheWrittenFont) {
    // This has to come before Load, since the FONT chunk is read while Load makes its passes.
    Font_Install();
    Load();
    ASSERT_EQ(Font_Count(), 1);
    EXPECT_STREQ(Font_GetName(0), "FntMain");
    const CFontPF* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Liberation Sans");
    EXPECT_EQ(font->GetSize(), manifest.fonts[0].size);
    EXPECT_EQ(font->GetGlyphCount(), 96);
    EXPECT_GT(font->LineHeight(), 12);
    ASSERT_NE(font->GetPageEntry(), nullptr);
    EXPECT_GT(font->GlyphAdvance('M'), font->GlyphAdvance('i'));
    // The font holds codes 32 to 126 and 0x25AF, so 0x263A is not among them; the lookup must give
    // the box's glyph and not a null pointer.
    EXPECT_EQ(font->LookupGlyph(0x263A)->code, 0x25AF);  // missing characters show the box
    const int32_t sprite = Sprite_AppendEmpty();
    // Two frames give the sprite font two glyphs. Its first character is 200, so the second frame
    // stands for 201, and the code table turns each byte from 128 up into '?'.
    Sprite_Get(sprite)->m_FrameCount = 2;
    EXPECT_EQ(Font_Get(Font_AddSprite(sprite, 200, false, 0))->GetGlyph(1)->code, '?');
}

TEST_F(TestGameRoundTrip, SoundsAndAudioGroupsCarryTheirFiles) {
    Load();
    ASSERT_EQ(manifest.audioGroups.size(), 2u);
    Match().ExpectSoundsAndGroups(TESTGAME_DATA_DIR);
    // The chunk is present even though the game has no shaders: its table is empty, while a
    // missing chunk would make Table throw.
    EXPECT_TRUE(Table("SHDR").empty());
}

TEST_F(TestGameRoundTrip, TheExtensionPackageNamesItsFilesAndFunctions) {
    Load();
    const std::vector<uint32_t> packages = Table("EXTN");
    ASSERT_EQ(packages.size(), 1u);
    ASSERT_EQ(manifest.extensions.size(), 1u);
    const ManifestExtension& declared = manifest.extensions[0];
    const uint32_t p = packages[0];
    EXPECT_EQ(pristine.TextAt(p), declared.name);
    ASSERT_EQ(pristine.U32(p + 12), declared.files.size());
    for (size_t f = 0; f < declared.files.size(); ++f) {
        const ManifestExtensionFile& file = declared.files[f];
        // The file count at p + 12 is followed by one offset for each file, so file 1 is found
        // through the word at p + 20. Functions hang from the file record in the same way, with
        // their count at r + 16 and their offsets from r + 20.
        const uint32_t r = pristine.U32(p + 16 + 4 * static_cast<uint32_t>(f));
        EXPECT_EQ(pristine.TextAt(r), file.fileName);
        EXPECT_EQ(pristine.TextAt(r + 8), file.initFunction) << "the initialisation name follows the finalisation's";
        EXPECT_EQ(pristine.U32(r + 12), static_cast<uint32_t>(file.kind));
        ASSERT_EQ(pristine.U32(r + 16), file.functions.size());
        for (size_t n = 0; n < file.functions.size(); ++n) {
            const uint32_t fn = pristine.U32(r + 20 + 4 * static_cast<uint32_t>(n));
            EXPECT_EQ(pristine.TextAt(fn), file.functions[n].name);
            EXPECT_EQ(pristine.I32(fn + 4), file.functions[n].id);
            EXPECT_EQ(pristine.TextAt(fn + 16), file.functions[n].externalName);
            EXPECT_EQ(pristine.U32(fn + 20), file.functions[n].argumentKinds.size());
        }
    }
}

TEST_F(TestGameRoundTrip, ObjectsAndTimelinesNameTheirCode) {
    Load();
    // Match is used only after Load, since it names code through record, which is null before
    // that.
    const ContainerMatch match = Match();
    match.ExpectObjects();
    const std::vector<uint32_t> objects = Table("OBJT");
    const auto codeOfBody = [&](uint64_t body) { return match.CodeOfBody(body); };
    // Spot check against the generated indices the game code uses.
    const uint32_t ball = objects[TestGame::Object::ObjBall];
    // The object's event table starts at byte 80 with a count word, followed by one offset for
    // each event type. Type 4 is collision, so its offset lies at 80 + 4 + 16 = 100 bytes into the
    // record.
    const uint64_t ballCollisions = pristine.U32(ball + 80 + 4 + 4 * 4);
    ASSERT_EQ(pristine.U32(ballCollisions), 1u);
    EXPECT_EQ(pristine.I32(pristine.U32(ballCollisions + 4)), TestGame::Object::ObjBlock);
    // The first word of the event is the other object's index; its code is found from the position
    // just after it.
    EXPECT_EQ(codeOfBody(pristine.U32(ballCollisions + 4) + 4), TestGame::Code::pfl_Object_ObjBall_Collision_2);

    const std::vector<uint32_t> timelines = Table("TMLN");
    ASSERT_EQ(timelines.size(), manifest.timelines.size());
    const ManifestTimeline& t = manifest.timelines[0];
    EXPECT_EQ(pristine.TextAt(timelines[0]), t.name);
    ASSERT_EQ(pristine.U32(timelines[0] + 4), t.moments.size());
    for (size_t k = 0; k < t.moments.size(); ++k) {
        // Each moment takes eight bytes, its time and then the offset of its code. Moment 1
        // therefore has its time at byte 16 of the record and its code offset at byte 20.
        EXPECT_EQ(pristine.I32(timelines[0] + 8 + 8 * k), t.moments[k].time);
        EXPECT_EQ(CodeName(codeOfBody(pristine.U32(timelines[0] + 12 + 8 * k))),
                  "pfl_Timeline_" + t.name + "_" + std::to_string(t.moments[k].time));
    }
}

TEST_F(TestGameRoundTrip, RoomsInstancesTilesAndLayersMatchTheManifest) {
    Load();
    Match().ExpectRooms();
}

}  // namespace
