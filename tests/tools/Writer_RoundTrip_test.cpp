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

using TraceLines = ConsoleLines;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string s_exePath;

class TestGameRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        previousTrace = TraceConsole;
        TraceConsole = &trace;
        std::string error;
        ASSERT_TRUE(Writer_LoadManifest(TESTGAME_MANIFEST, &manifest, &error)) << error;
        char pattern[] = "/tmp/tessarin_roundtrip_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        s_exePath = folder + "/tessarin";
        g_GameDataServices.exePath = [] { return s_exePath.c_str(); };
        GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
        GameData_InstallReaders();
        TestGame_ResetCalls();
    }

    void TearDown() override {
        for (int32_t i = 0; i < GAMEDATA_RESET_COUNT; ++i)
            if (g_GameDataServices.resets[i] != nullptr) g_GameDataServices.resets[i]();
        Script_Shutdown();
        TestSupport_FreeLoadedGame();
        TraceConsole = previousTrace;
        Support_DeleteFolderTree(folder.c_str());
    }

    // Both passes over the container the loader located.
    void Load() {
        ASSERT_TRUE(RunnerLoadGame());
        ASSERT_TRUE(GameData_ScanHeaderChunks(g_pContainerData, g_ContainerSize));
        ASSERT_TRUE(GameData_ProcessChunks(g_pContainerData, g_ContainerSize));
        record = GameData_GetLinkRecord();
        ASSERT_NE(record, nullptr);
        // The compiled game's own bytes: the readers rewrite fields of the loaded copy only.
        pristine = Blob{record->container, record->containerSize};
        chunks = ChunkMap(pristine);
    }

    std::vector<uint32_t> Table(const char* tag) const { return pristine.Table(chunks.at(tag).body); }

    // The code table entry's name of a code index, checked against the table's size.
    std::string CodeName(int32_t code) const {
        if (code < 0 || code >= record->codeEntryCount) {
            ADD_FAILURE() << "code index " << code << " outside the table";
            return "";
        }
        return record->codeTable[code].name;
    }

    int32_t SpriteIndex(const std::string& name) const { return IndexOf(manifest.sprites, name); }
    int32_t ObjectIndex(const std::string& name) const { return IndexOf(manifest.objects, name); }
    int32_t BackgroundIndex(const std::string& name) const { return IndexOf(manifest.backgrounds, name); }
    template <typename T>
    static int32_t IndexOf(const std::vector<T>& assets, const std::string& name) {
        for (size_t i = 0; i < assets.size(); ++i)
            if (assets[i].name == name) return static_cast<int32_t>(i);
        return -1;
    }

    // The 22-byte texture page entry at a container offset.
    struct Entry {
        int16_t v[11];
    };
    Entry EntryAt(uint32_t offset) const {
        Entry e{};
        for (int k = 0; k < 11; ++k) e.v[k] = pristine.I16(offset + 2 * k);
        return e;
    }

    // The decoded texture pages.
    std::vector<WriterImage> Pages() const {
        std::vector<WriterImage> pages;
        for (uint32_t page : Table("TXTR")) {
            const uint32_t data = pristine.U32(page + 4);
            WriterImage image;
            std::string error;
            EXPECT_TRUE(Png_ReadMemory(pristine.data + data, pristine.size - data, &image, &error)) << error;
            pages.push_back(image);
        }
        return pages;
    }

    // The full image a page entry describes, rebuilt from its page.
    WriterImage Unpack(const Entry& e, const std::vector<WriterImage>& pages) const {
        WriterImage full = WriterImage_Make(e.v[8], e.v[9]);
        EXPECT_GE(e.v[10], 0);
        EXPECT_LT(e.v[10], static_cast<int16_t>(pages.size()));
        if (e.v[10] < 0 || e.v[10] >= static_cast<int16_t>(pages.size())) return full;
        WriterImage_Blit(pages[e.v[10]], e.v[0], e.v[1], e.v[2], e.v[3], &full, e.v[4], e.v[5]);
        return full;
    }

    TraceLines trace;
    tagIConsole* previousTrace = nullptr;
    Manifest manifest;
    std::string folder;
    GameLinkRecord* record = nullptr;
    Blob pristine;
    std::map<std::string, ChunkSpan> chunks;
};

const std::vector<std::string> kChunkOrder = {"GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH",
                                              "SCPT", "SHDR", "FONT", "TMLN", "OBJT", "ROOM", "DAFL", "TPAG",
                                              "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};

TEST_F(TestGameRoundTrip, LoadsThroughTheRunnersLoaderWithEveryChunk) {
    Load();
    EXPECT_FALSE(trace.Starting("IFF wad found").empty());
    EXPECT_TRUE(trace.Starting("unknown Chunk").empty());
    EXPECT_TRUE(trace.Starting("Bad game data").empty()) << trace.text;
    std::vector<std::string> expected;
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
    ASSERT_EQ(file.size(), record->containerSize);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), record->container));
    EXPECT_EQ(record->containerSize, pristine.U32(4) + 8);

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
    for (uint32_t offset : Table("TPAG")) {
        const TexturePageEntry* loaded = TexturePage_GetEntry(offset);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->sourceWidth, EntryAt(offset).v[2]);
        EXPECT_GE(EntryAt(offset).v[10], 0);
        EXPECT_LT(EntryAt(offset).v[10], g_TextureIndexCount);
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
        EXPECT_EQ(object->m_SpriteIndex, o.sprite.empty() ? -1 : SpriteIndex(o.sprite));
        EXPECT_EQ(object->m_Depth, o.depth);
        EXPECT_EQ(object->m_ParentIndex, o.parent.empty() ? -100 : ObjectIndex(o.parent));
        EXPECT_EQ(object->m_Flags, (o.solid ? 1u : 0u) | (o.visible ? 2u : 0u) | (o.persistent ? 4u : 0u));
        for (const ManifestEvent& e : o.events) {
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
    EXPECT_GE(TestGame::Variable::score.id, 100000);
    EXPECT_NE(TestGame::Variable::score.id, TestGame::Variable::lives.id);

    // Calling each entry's function runs the function of that name: index, name and function agree.
    for (int32_t code = 0; code < record->codeEntryCount; ++code) {
        const CodeTableEntry* entry = &record->codeTable[code];
        const bool script = std::string(entry->name).rfind("pfl_Script_", 0) == 0;
        if (script) {
            ScriptValue result = ScriptValue_Undefined();
            ScriptValue a = ScriptValue_Real(2.5), b = ScriptValue_Real(4);
            ScriptValue* args[] = {&a, &b};
            CodeTable_ScriptFunction(entry)(nullptr, nullptr, &result, 2, args);
            EXPECT_EQ(result.kind, VALUE_REAL);
        } else {
            CodeTable_CodeFunction(entry)(nullptr, nullptr);
        }
        EXPECT_EQ(TestGame_CallCount(code), 1) << entry->name;
    }
}

TEST_F(TestGameRoundTrip, SpritesBackgroundsAndPathsMatchTheManifest) {
    Load();
    const std::vector<WriterImage> pages = Pages();
    const std::vector<uint32_t> sprites = Table("SPRT");
    ASSERT_EQ(sprites.size(), manifest.sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const ManifestSprite& s = manifest.sprites[i];
        SCOPED_TRACE(s.name);
        const uint32_t r = sprites[i];
        ASSERT_NE(r, 0u);
        EXPECT_EQ(r % 4, 0u);
        std::vector<WriterImage> frames(s.frames.size());
        std::string error;
        for (size_t f = 0; f < s.frames.size(); ++f) ASSERT_TRUE(Png_ReadFile(s.frames[f], &frames[f], &error)) << error;
        const int32_t w = frames[0].width, h = frames[0].height;
        EXPECT_EQ(pristine.TextAt(r), s.name);
        EXPECT_EQ(pristine.I32(r + 4), w);
        EXPECT_EQ(pristine.I32(r + 8), h);
        EXPECT_EQ(pristine.U32(r + 28) != 0, s.transparent);
        EXPECT_EQ(pristine.U32(r + 32) != 0, s.smooth);
        EXPECT_EQ(pristine.U32(r + 36) != 0, s.preload);
        EXPECT_EQ(pristine.I32(r + 40), s.bboxMode);
        EXPECT_EQ(pristine.U32(r + 44) != 0, s.precise);
        EXPECT_EQ(pristine.I32(r + 48), s.originX);
        EXPECT_EQ(pristine.I32(r + 52), s.originY);
        ASSERT_EQ(pristine.I32(r + 56), static_cast<int32_t>(frames.size()));

        // Box: left, right, bottom, top at +12..+24: the whole frame in full mode,
        // else the union of the frames' opaque pixels.
        int32_t left = w - 1, top = h - 1, right = 0, bottom = 0;
        for (const WriterImage& f : frames)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (f.Alpha(x, y) != 0) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
        if (s.bboxMode == 1) left = 0, top = 0, right = w - 1, bottom = h - 1;
        EXPECT_EQ(pristine.I32(r + 12), left);
        EXPECT_EQ(pristine.I32(r + 16), right);
        EXPECT_EQ(pristine.I32(r + 20), bottom);
        EXPECT_EQ(pristine.I32(r + 24), top);

        // Each frame's entry rebuilds the frame pixel for pixel.
        for (size_t f = 0; f < frames.size(); ++f) {
            const Entry e = EntryAt(pristine.U32(r + 60 + 4 * f));
            EXPECT_EQ(e.v[8], w);
            EXPECT_EQ(e.v[9], h);
            EXPECT_EQ(e.v[2], e.v[6]);  // drawn at the stored size
            EXPECT_EQ(e.v[3], e.v[7]);
            EXPECT_TRUE(Unpack(e, pages).pixels == frames[f].pixels) << "frame " << f;
        }

        // Masks: one per frame when precise, one (the union) for "single"; bit 7 first.
        const uint64_t maskAt = r + 60 + 4 * frames.size();
        const uint32_t masks = pristine.U32(maskAt);
        const uint32_t expectedMasks = s.masks == MaskMode::Single ? 1 : (s.precise ? frames.size() : 0);
        ASSERT_EQ(masks, expectedMasks);
        const int32_t rowBytes = (w + 7) / 8;
        for (uint32_t m = 0; m < masks; ++m)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    bool solid = false;
                    for (size_t f = 0; f < frames.size(); ++f)
                        if (masks == 1 ? true : f == m) solid = solid || frames[f].Alpha(x, y) != 0;
                    const uint8_t byte = pristine.data[maskAt + 4 + (static_cast<uint64_t>(m) * h + y) * rowBytes + x / 8];
                    ASSERT_EQ(((byte >> (7 - x % 8)) & 1) != 0, solid) << "mask " << m << " at " << x << "," << y;
                }
    }

    const std::vector<uint32_t> backgrounds = Table("BGND");
    ASSERT_EQ(backgrounds.size(), manifest.backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        const ManifestBackground& b = manifest.backgrounds[i];
        const uint32_t r = backgrounds[i];
        EXPECT_EQ(pristine.TextAt(r), b.name);
        EXPECT_EQ(pristine.U32(r + 4) != 0, b.transparent);
        EXPECT_EQ(pristine.U32(r + 8) != 0, b.smooth);
        EXPECT_EQ(pristine.U32(r + 12) != 0, b.preload);
        WriterImage image;
        std::string error;
        ASSERT_TRUE(Png_ReadFile(b.image, &image, &error)) << error;
        EXPECT_TRUE(Unpack(EntryAt(pristine.U32(r + 16)), pages).pixels == image.pixels);
    }

    const std::vector<uint32_t> paths = Table("PATH");
    ASSERT_EQ(paths.size(), manifest.paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const ManifestPath& p = manifest.paths[i];
        const uint32_t r = paths[i];
        EXPECT_EQ(pristine.TextAt(r), p.name);
        EXPECT_EQ(pristine.I32(r + 4), p.kind);
        EXPECT_EQ(pristine.U32(r + 8) != 0, p.closed);
        EXPECT_EQ(pristine.I32(r + 12), p.precision);
        ASSERT_EQ(pristine.U32(r + 16), p.points.size());
        for (size_t k = 0; k < p.points.size(); ++k)
            for (size_t c = 0; c < 3; ++c) EXPECT_EQ(pristine.F32(r + 20 + 12 * k + 4 * c), p.points[k][c]);
    }
}

TEST_F(TestGameRoundTrip, FontGlyphsLieOnTheirSheetInCodePointOrder) {
    Load();
    const std::vector<WriterImage> pages = Pages();
    const ChunkSpan body = chunks.at("FONT");
    const std::vector<uint32_t> fonts = Table("FONT");
    ASSERT_EQ(fonts.size(), 1u);
    const ManifestFont& f = manifest.fonts[0];
    const uint32_t r = fonts[0];
    EXPECT_EQ(pristine.TextAt(r), "FntMain");
    EXPECT_EQ(pristine.TextAt(r + 4), "Liberation Sans");
    EXPECT_EQ(pristine.I32(r + 8), f.size);
    EXPECT_EQ(pristine.U32(r + 12), 0u);
    EXPECT_EQ(pristine.U32(r + 16), 0u);
    const uint32_t packed = pristine.U32(r + 20);
    EXPECT_EQ(packed & 0xFFFF, 32u);                             // first character
    EXPECT_EQ((packed >> 24) & 0xFF, static_cast<uint32_t>(f.antialias + 1));
    EXPECT_EQ(pristine.I32(r + 24), 0x25AF);                      // last character
    EXPECT_EQ(pristine.F32(r + 32), 1.0f);
    const Entry sheetEntry = EntryAt(pristine.U32(r + 28));
    const WriterImage sheet = Unpack(sheetEntry, pages);

    // 95 printable ASCII characters and the missing-character box from the fallback font.
    const uint32_t glyphs = pristine.U32(r + 40);
    ASSERT_EQ(glyphs, 96u);
    int32_t previous = -1, lineHeight = 0;
    for (uint32_t k = 0; k < glyphs; ++k) {
        const uint32_t g = pristine.U32(r + 44 + 4 * k);
        const int32_t code = pristine.U16(g);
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
        EXPECT_EQ(inked, code != ' ') << "glyph " << code;
    }
    EXPECT_EQ(previous, 0x25AF);
    EXPECT_GT(lineHeight, 12);

    // The chunk's last 512 bytes: bytes 0-127 map to themselves, the rest to '?'.
    const uint64_t table = body.body + body.length - 512;
    for (uint32_t b = 0; b < 256; ++b) EXPECT_EQ(pristine.U16(table + 2 * b), b < 128 ? b : 0x3Fu);
}

TEST_F(TestGameRoundTrip, SoundsAndAudioGroupsCarryTheirFiles) {
    Load();
    const std::vector<uint32_t> groups = Table("AGRP");
    ASSERT_EQ(groups.size(), manifest.audioGroups.size());
    for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(pristine.TextAt(groups[i]), manifest.audioGroups[i]);

    const std::vector<uint8_t> groupFile = ReadBytes(std::string(TESTGAME_DATA_DIR) + "/audiogroup1.dat");
    const Blob group{groupFile.data(), groupFile.size()};
    const auto groupChunks = ChunkList(group);
    ASSERT_EQ(groupChunks.size(), 1u);
    ASSERT_EQ(groupChunks[0].first, "AUDO");
    EXPECT_EQ(groupChunks[0].second.body, 16u);

    const std::vector<uint32_t> sounds = Table("SOND");
    ASSERT_EQ(sounds.size(), manifest.sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        const ManifestSound& s = manifest.sounds[i];
        SCOPED_TRACE(s.name);
        const uint32_t r = sounds[i];
        const bool ogg = s.file.size() > 4 && s.file.substr(s.file.size() - 4) == ".ogg";
        EXPECT_EQ(pristine.TextAt(r), s.name);
        EXPECT_EQ(pristine.I32(r + 4), ogg ? (s.decodeOnLoad ? 103 : 102) : 101);
        EXPECT_EQ(pristine.TextAt(r + 8), ogg ? ".ogg" : ".wav");
        EXPECT_EQ(pristine.TextAt(r + 12), s.file.substr(s.file.rfind('/') + 1));
        EXPECT_EQ(pristine.F32(r + 20), s.volume);
        const int32_t groupIndex = s.group.empty() ? 0 : 1;
        EXPECT_EQ(pristine.I32(r + 28), groupIndex);
        // The sound's data: entry {u32 size, bytes} of its group's AUDO, equal to the file.
        const int32_t audo = pristine.I32(r + 32);
        const Blob& where = groupIndex == 0 ? pristine : group;
        const std::vector<uint32_t> entries =
            groupIndex == 0 ? Table("AUDO") : group.Table(groupChunks[0].second.body);
        ASSERT_GE(audo, 0);
        ASSERT_LT(audo, static_cast<int32_t>(entries.size()));
        const std::vector<uint8_t> file = ReadBytes(s.file);
        ASSERT_EQ(where.U32(entries[audo]), file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), where.data + entries[audo] + 4));
    }
    EXPECT_TRUE(Table("EXTN").empty());
    EXPECT_TRUE(Table("SHDR").empty());
}

TEST_F(TestGameRoundTrip, ObjectsAndTimelinesNameTheirCode) {
    Load();
    // The code entry behind an event body {u32 action count, action offsets}: the first action's word at +32.
    const auto codeOfBody = [&](uint64_t body) {
        EXPECT_EQ(pristine.U32(body), 1u);
        return pristine.I32(pristine.U32(body + 4) + 32);
    };

    const std::vector<uint32_t> objects = Table("OBJT");
    ASSERT_EQ(objects.size(), manifest.objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const ManifestObject& o = manifest.objects[i];
        SCOPED_TRACE(o.name);
        const uint32_t r = objects[i];
        EXPECT_EQ(pristine.TextAt(r), o.name);
        EXPECT_EQ(pristine.I32(r + 4), o.sprite.empty() ? -1 : SpriteIndex(o.sprite));
        EXPECT_EQ(pristine.U32(r + 8) != 0, o.visible);
        EXPECT_EQ(pristine.U32(r + 12) != 0, o.solid);
        EXPECT_EQ(pristine.I32(r + 16), o.depth);
        EXPECT_EQ(pristine.U32(r + 20) != 0, o.persistent);
        EXPECT_EQ(pristine.I32(r + 24), o.parent.empty() ? -100 : ObjectIndex(o.parent));
        EXPECT_EQ(pristine.I32(r + 28), -1);
        EXPECT_EQ(pristine.U32(r + 32), 0u);        // no physics
        EXPECT_EQ(pristine.F32(r + 68), 0.2f);      // friction
        const uint32_t points = pristine.U32(r + 64);
        const uint64_t block = r + 80 + 8ull * points;
        ASSERT_EQ(pristine.U32(block), 12u);
        // Every listed event, in its type's list with its number, bound to the code of its name.
        size_t found = 0;
        for (uint32_t t = 0; t < 12; ++t) {
            const std::vector<uint32_t> entries = pristine.Table(pristine.U32(block + 4 + 4 * t));
            for (uint32_t entry : entries) {
                const int32_t number = pristine.I32(entry);
                const int32_t code = codeOfBody(entry + 4);
                bool listed = false;
                for (const ManifestEvent& e : o.events) {
                    const int32_t n = e.type == 4 ? ObjectIndex(e.other) : e.number;
                    if (e.type != static_cast<int32_t>(t) || n != number) continue;
                    listed = true;
                    EXPECT_EQ(CodeName(code), "pfl_Object_" + o.name + "_" + Writer_EventTypeWord(e.type) + "_" +
                                                  std::to_string(n));
                }
                EXPECT_TRUE(listed) << "event " << t << "/" << number;
                ++found;
            }
        }
        EXPECT_EQ(found, o.events.size());
    }
    // Spot check against the generated indices the game code uses.
    const uint32_t ball = objects[TestGame::Object::ObjBall];
    const uint64_t ballCollisions = pristine.U32(ball + 80 + 4 + 4 * 4);
    ASSERT_EQ(pristine.U32(ballCollisions), 1u);
    EXPECT_EQ(pristine.I32(pristine.U32(ballCollisions + 4)), TestGame::Object::ObjBlock);
    EXPECT_EQ(codeOfBody(pristine.U32(ballCollisions + 4) + 4), TestGame::Code::pfl_Object_ObjBall_Collision_2);

    const std::vector<uint32_t> timelines = Table("TMLN");
    ASSERT_EQ(timelines.size(), manifest.timelines.size());
    const ManifestTimeline& t = manifest.timelines[0];
    EXPECT_EQ(pristine.TextAt(timelines[0]), t.name);
    ASSERT_EQ(pristine.U32(timelines[0] + 4), t.moments.size());
    for (size_t k = 0; k < t.moments.size(); ++k) {
        EXPECT_EQ(pristine.I32(timelines[0] + 8 + 8 * k), t.moments[k].time);
        EXPECT_EQ(CodeName(codeOfBody(pristine.U32(timelines[0] + 12 + 8 * k))),
                  "pfl_Timeline_" + t.name + "_" + std::to_string(t.moments[k].time));
    }
}

TEST_F(TestGameRoundTrip, RoomsInstancesTilesAndLayersMatchTheManifest) {
    Load();
    const std::vector<uint32_t> rooms = Table("ROOM");
    ASSERT_EQ(rooms.size(), manifest.rooms.size());
    std::set<int32_t> instanceIds;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const ManifestRoom& room = manifest.rooms[i];
        SCOPED_TRACE(room.name);
        const uint32_t r = rooms[i];
        EXPECT_EQ(pristine.TextAt(r), room.name);
        EXPECT_EQ(pristine.TextAt(r + 4), room.caption);
        EXPECT_EQ(pristine.I32(r + 8), room.width);
        EXPECT_EQ(pristine.I32(r + 12), room.height);
        EXPECT_EQ(pristine.I32(r + 16), room.speed);
        EXPECT_EQ(pristine.U32(r + 20) != 0, room.persistent);
        EXPECT_EQ(pristine.U32(r + 24), room.colour);
        const int32_t creation = pristine.I32(r + 32);
        if (room.creationCode.kind == ManifestCode::Kind::Own) {
            EXPECT_EQ(CodeName(creation), "pfl_RoomCC_" + room.name + "_" + std::to_string(creation) + "_Create");
        } else {
            EXPECT_EQ(creation, -1);
        }
        const uint32_t flags = pristine.U32(r + 36);
        EXPECT_EQ((flags & 1) != 0, room.viewsEnabled);
        EXPECT_EQ(static_cast<int16_t>(flags >> 16), room.layers.empty() ? 0 : 2);

        const std::vector<uint32_t> backgrounds = pristine.Table(pristine.U32(r + 40));
        ASSERT_EQ(backgrounds.size(), 8u);
        for (size_t k = 0; k < 8; ++k) {
            const bool given = k < room.backgrounds.size();
            EXPECT_EQ(pristine.U32(backgrounds[k]) != 0, given && room.backgrounds[k].visible);
            EXPECT_EQ(pristine.I32(backgrounds[k] + 8), given ? BackgroundIndex(room.backgrounds[k].background) : -1);
            if (given) {
                EXPECT_EQ(pristine.U32(backgrounds[k] + 36) != 0, room.backgrounds[k].stretch);
            }
        }
        const std::vector<uint32_t> views = pristine.Table(pristine.U32(r + 44));
        ASSERT_EQ(views.size(), 8u);
        for (size_t k = 0; k < room.views.size(); ++k) {
            const ManifestView& v = room.views[k];
            EXPECT_EQ(pristine.U32(views[k]) != 0, v.visible);
            EXPECT_EQ(pristine.I32(views[k] + 12), v.viewWidth);
            EXPECT_EQ(pristine.I32(views[k] + 28), v.portWidth);
            EXPECT_EQ(pristine.I32(views[k] + 52), ObjectIndex(v.follow));
        }

        const std::vector<uint32_t> instances = pristine.Table(pristine.U32(r + 48));
        ASSERT_EQ(instances.size(), room.instances.size());
        for (size_t k = 0; k < instances.size(); ++k) {
            const ManifestInstance& inst = room.instances[k];
            const uint32_t ir = instances[k];
            EXPECT_EQ(pristine.I32(ir), inst.x);
            EXPECT_EQ(pristine.I32(ir + 4), inst.y);
            EXPECT_EQ(pristine.I32(ir + 8), ObjectIndex(inst.object));
            const int32_t id = pristine.I32(ir + 12);
            EXPECT_TRUE(instanceIds.insert(id).second) << "id " << id << " repeated";
            if (inst.id) {
                EXPECT_EQ(id, *inst.id);
            }
            EXPECT_GE(id, 100000);
            const int32_t code = pristine.I32(ir + 16);
            if (inst.creationCode.kind == ManifestCode::Kind::Own) {
                EXPECT_EQ(CodeName(code), "pfl_RoomCC_" + room.name + "_" + std::to_string(code) + "_Create");
            } else {
                EXPECT_EQ(code, -1);
            }
            EXPECT_EQ(pristine.F32(ir + 20), inst.scaleX);
            EXPECT_EQ(pristine.F32(ir + 24), inst.scaleY);
            EXPECT_EQ(pristine.U32(ir + 28), inst.colour);
            EXPECT_EQ(pristine.F32(ir + 32), inst.rotation);
        }

        const auto checkTiles = [&](uint32_t list, const std::vector<ManifestTile>& tiles) {
            const std::vector<uint32_t> records = pristine.Table(list);
            ASSERT_EQ(records.size(), tiles.size());
            for (size_t k = 0; k < records.size(); ++k) {
                EXPECT_EQ(pristine.I32(records[k]), tiles[k].x);
                EXPECT_EQ(pristine.I32(records[k] + 8), BackgroundIndex(tiles[k].background));
                EXPECT_EQ(pristine.I32(records[k] + 12), tiles[k].left);
                EXPECT_EQ(pristine.I32(records[k] + 20), tiles[k].width);
                EXPECT_EQ(pristine.I32(records[k] + 28), tiles[k].depth);
                EXPECT_GE(pristine.I32(records[k] + 32), 10000000);
            }
        };
        checkTiles(pristine.U32(r + 52), room.tiles);
        if (room.layers.empty()) continue;
        const std::vector<uint32_t> layers = pristine.Table(pristine.U32(r + 88));
        ASSERT_EQ(layers.size(), room.layers.size());
        for (size_t k = 0; k < layers.size(); ++k) {
            const ManifestLayer& layer = room.layers[k];
            EXPECT_EQ(pristine.I32(layers[k]), layer.id);
            EXPECT_EQ(pristine.I32(layers[k] + 4), layer.kind);
            EXPECT_EQ(pristine.I32(layers[k] + 8), layer.depthNumber);
            if (layer.kind == 2) {
                ASSERT_EQ(pristine.U32(layers[k] + 12), layer.instanceIds.size());
                for (size_t n = 0; n < layer.instanceIds.size(); ++n)
                    EXPECT_EQ(pristine.I32(layers[k] + 16 + 4 * n), layer.instanceIds[n]);
            } else if (layer.kind == 3) {
                checkTiles(pristine.U32(layers[k] + 12), layer.tiles);
            }
        }
    }
}

}  // namespace
