// The real game's container, built from game/assets at build time and
// embedded with its link record, read back through the runner's own loader:
// every record equals the manifest, the indices the game's code relies on
// are where it expects them, and the code table has its three runs (scripts,
// object event handlers, instance creation codes).

#include <unistd.h>

#include <fstream>
#include <iterator>

#include <cmath>

#include "AssetBuilder/Asset_Synth.h"
#include "Files/Graphics_API/Graphics_Png.h"
#include "Files/Runner/GameHeader.h"
#include "Files/Script/Script_Class.h"
#include "LoadedContainerTest.h"
#include "TessarinAssets.h"

namespace {

constexpr int32_t kScripts = 213, kHandlers = 239, kCreationCodes = 17;
constexpr int32_t kFirstHandler = kScripts, kFirstCreationCode = kScripts + kHandlers;

class RealGameContainer : public LoadedContainerTest {
protected:
    void SetUp() override { SetUpGame(REALGAME_MANIFEST); }
};

TEST_F(RealGameContainer, LoadsThroughTheRunnersLoaderAndIsTheWrittenFile) {
    Load();
    EXPECT_TRUE(trace.Starting("Bad game data").empty()) << trace.text;
    EXPECT_TRUE(trace.Starting("unknown Chunk").empty());
    std::ifstream file(std::string(REALGAME_DATA_DIR) + "/data.win", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), record->containerSize);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), record->container));
    // Our own FORM length and its 8 header bytes, whatever size the game's assets make.
    EXPECT_EQ(record->containerSize, pristine.U32(4) + 8);
    ASSERT_GE(g_RoomOrderCount, 1);
    EXPECT_EQ(g_pRoomOrder[0], Tessarin::Room::RoomStart) << "the game starts in RoomStart";
    EXPECT_EQ(record->globalVariableCount, 199);
    EXPECT_EQ(record->instanceVariableCount, 289);
    // The contact sheet of every sprite lies beside the container.
    EXPECT_EQ(access((std::string(REALGAME_DATA_DIR) + "/contact_sheet.png").c_str(), R_OK), 0);
}

TEST_F(RealGameContainer, AssetCountsAndFixedIndices) {
    namespace S = Tessarin::Sprite;
    EXPECT_EQ(S::kCount, 60);
    const int32_t boards[] = {S::SprBoardBlack, S::SprBoardBlue,   S::SprBoardBrown, S::SprBoardGreen,
                              S::SprBoardPurple, S::SprBoardRed, S::SprBoardWhite};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(boards[i], 2 + i);
    EXPECT_EQ(S::SprTok0, 15);
    EXPECT_EQ(S::SprTok8, 23);
    EXPECT_EQ(S::SprTok15, 30);
    EXPECT_EQ(S::spr_char, 57);
    EXPECT_EQ(Tessarin::Font::kCount, 2);
    EXPECT_EQ(Tessarin::Font::FontSmall, 0);
    EXPECT_EQ(Tessarin::Font::FontLarge, 1);
    EXPECT_EQ(Tessarin::Sound::kCount, 16);
    EXPECT_EQ(Tessarin::Sound::SndButtonClick, 10);
    EXPECT_EQ(Tessarin::Sound::MusTitle_Thatched_Villagers, 6);
    EXPECT_EQ(Tessarin::AudioGroup::kCount, 8);
    EXPECT_EQ(Tessarin::Object::kCount, 54);
    EXPECT_EQ(Tessarin::Object::obj_lightui_checkbox, 0);
    EXPECT_EQ(Tessarin::Object::obj_lightui_window, 15);
    EXPECT_EQ(Tessarin::Object::ObjButtonParent, 16);
    EXPECT_EQ(Tessarin::Object::ObjMain, 48);
    EXPECT_EQ(Tessarin::Object::ObjBoard, 49);
    EXPECT_EQ(Tessarin::Object::ObjToken, 53);
    EXPECT_EQ(Tessarin::Room::kCount, 20);
    EXPECT_EQ(Tessarin::Room::RoomStart, 0);
    EXPECT_EQ(Tessarin::Room::RoomTitle, 1);
    EXPECT_EQ(Tessarin::Room::RoomMainMenu, 3);
    EXPECT_EQ(Tessarin::Room::RoomGame, 7);
    EXPECT_EQ(Tessarin::Room::RoomGameP, 8);
    EXPECT_EQ(Tessarin::Room::RoomConfirm, 19);
    EXPECT_EQ(Tessarin::Script::kCount, 212);  // the code table holds entry 212 free: no script is named for it

    // Audio groups: title music alone, the result music, the effects, one group per play track.
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> groups = {
        {1, {6}}, {2, {0, 1, 7}}, {3, {8, 9, 10, 11, 12, 13, 14, 15}}, {4, {2}}, {7, {3}}, {5, {4}}, {6, {5}}};
    for (const auto& [group, sounds] : groups)
        for (int32_t sound : sounds)
            EXPECT_EQ(manifest.sounds[sound].group, manifest.audioGroups[group]) << manifest.sounds[sound].name;
}

TEST_F(RealGameContainer, CodeTableHasItsThreeRuns) {
    Load();
    ASSERT_EQ(record->codeEntryCount, 469);
    EXPECT_EQ(g_CodeEntryCount, 469);
    EXPECT_EQ(CodeName(0), "pfl_Script_MainCreate");
    EXPECT_EQ(CodeName(452), "pfl_RoomCC_RoomGame_452_Create");
    EXPECT_EQ(CodeName(468), "pfl_RoomCC_RoomUsersKbP_468_Create");
    EXPECT_EQ(Tessarin::Code::pfl_RoomCC_RoomGameP_460_Create, 460);

    // Every script's code lies in the first run; every event's in the second; every
    // instance creation code in the third, named after its own index.
    ASSERT_TRUE(Script_Prepare());
    for (int32_t i = 0; i < Script_Count(); ++i) {
        const CScript* script = Script_Get(i);
        ASSERT_NE(script, nullptr);
        EXPECT_LT(script->m_CodeIndex, kFirstHandler);
        EXPECT_EQ(CodeName(script->m_CodeIndex), "pfl_Script_" + manifest.scripts[i].name);
    }
    // Events with code of their own; the others name an entry of another event.
    int32_t events = 0;
    for (const ManifestObject& o : manifest.objects)
        for (const ManifestEvent& e : o.events) events += e.code.kind == ManifestCode::Kind::Own;
    int32_t heldFree = 0;
    for (int32_t code = kFirstHandler; code < kFirstCreationCode; ++code) {
        const std::string name = CodeName(code);
        if (name.rfind("pfl_Reserved_", 0) == 0) {
            ++heldFree;
            // Its function only returns.
            ASSERT_NE(record->codeTable[code].function, nullptr) << name;
            CodeTable_CodeFunction(&record->codeTable[code])(nullptr, nullptr);
        } else {
            EXPECT_EQ(name.rfind("pfl_Object_", 0), 0u) << name;
        }
    }
    // 239 handler entries: the event lists name all but the ones still held free.
    EXPECT_EQ(events + heldFree, kHandlers);
    // Entry 212, held free in the scripts' run, is a script that hands back its result untouched.
    ASSERT_EQ(CodeName(212), "pfl_Reserved_212");
    ScriptValue result = ScriptValue_Real(7);
    EXPECT_EQ(CodeTable_ScriptFunction(&record->codeTable[212])(nullptr, nullptr, &result, 0, nullptr), &result);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    int32_t creationCodes = 0;
    for (const ManifestRoom& room : manifest.rooms)
        for (const ManifestInstance& inst : room.instances)
            if (inst.creationCode.kind == ManifestCode::Kind::Own) {
                const int32_t code = kFirstCreationCode + creationCodes++;
                EXPECT_EQ(CodeName(code), "pfl_RoomCC_" + room.name + "_" + std::to_string(code) + "_Create");
            }
    EXPECT_EQ(creationCodes, kCreationCodes);
}

// Every code entry has its function, but for the play room's effects, buttons
// and displays that are still being written.
TEST_F(RealGameContainer, EveryCodeEntryHasItsFunction) {
    Load();
    const std::vector<std::string> stillWritten = {
        "pfl_Object_ObjBonus_",        "pfl_Object_ObjButtonPause_", "pfl_Object_ObjButtonPlay_",
        "pfl_Object_ObjCBT_",          "pfl_Object_ObjDisplayStatus_", "pfl_Object_ObjFps_",
        "pfl_Object_ObjLabelTitle_",   "pfl_Object_ObjMatchLine_Draw_0", "pfl_Object_ObjPixelDust_",
        "pfl_Object_ObjSlider_"};
    for (int32_t code = 0; code < record->codeEntryCount; ++code) {
        const std::string name = CodeName(code);
        bool waits = false;
        for (const std::string& prefix : stillWritten) waits = waits || name.rfind(prefix, 0) == 0;
        if (!waits) {
            EXPECT_NE(record->codeTable[code].function, nullptr) << code << " " << name;
        }
    }
}

TEST_F(RealGameContainer, SpritesMatchTheManifest) {
    Load();
    Match().ExpectSpritesBackgroundsAndPaths();
}

TEST_F(RealGameContainer, SoundsAndAudioGroupsMatchTheManifest) {
    Load();
    Match().ExpectSoundsAndGroups(REALGAME_DATA_DIR);
}

TEST_F(RealGameContainer, ObjectsAndRoomsMatchTheManifest) {
    Load();
    Match().ExpectObjects();
    Match().ExpectRooms();
    // Every room is authored at speed 40.
    for (const ManifestRoom& room : manifest.rooms) EXPECT_EQ(room.speed, 40) << room.name;
}

// The title's footer lines, stacked at one x in the tall layout, start at one
// x within their pictures (centred, lines of other lengths started apart).
TEST(RealGameArt, TheFooterLinesStartAtOneX) {
    int32_t starts[2] = {-1, -1};
    for (int32_t frame = 0; frame < 2; ++frame) {
        const std::string path = std::string(REALGAME_DATA_DIR) + "/sprites/SprFootPage_" + std::to_string(frame) + ".png";
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        int32_t w = 0, h = 0;
        const uint32_t* pixels = Png_Load(bytes.data(), bytes.size(), &w, &h);
        ASSERT_NE(pixels, nullptr) << path;
        for (int32_t x = 0; x < w && starts[frame] < 0; ++x)
            for (int32_t y = 0; y < h; ++y)
                if ((pixels[y * w + x] >> 24) > 128) {
                    starts[frame] = x;
                    break;
                }
        Png_Free();
    }
    EXPECT_GE(starts[0], 0);
    EXPECT_NEAR(starts[0], starts[1], 2) << "the second line starts elsewhere";
}

// The game's sounds from their tables: music loops without a step at the loop
// point and runs a while; effects are short.
TEST(RealGameSounds, MusicLoopsWithoutAClickAndEffectsAreShort) {
    std::vector<SynthTune> tunes;
    std::string error;
    ASSERT_TRUE(Synth_LoadTunes(REALGAME_TUNES, &tunes, &error)) << error;
    ASSERT_EQ(tunes.size(), 16u);
    int32_t music = 0;
    for (const SynthTune& tune : tunes) {
        SCOPED_TRACE(tune.name);
        const std::vector<float> s = Synth_Render(tune);
        const double seconds = static_cast<double>(s.size()) / kSynthRate;
        if (tune.name.rfind("Mus", 0) == 0) {
            ++music;
            EXPECT_TRUE(tune.loop);
            EXPECT_GE(seconds, 8.0);
            double largest = 0;
            for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(double(s[i]) - s[i - 1]));
            EXPECT_LE(std::fabs(double(s.front()) - s.back()), largest) << "a click at the loop point";
        } else {
            EXPECT_FALSE(tune.loop);
            EXPECT_LT(seconds, 0.8);
        }
    }
    EXPECT_EQ(music, 8);
}

}  // namespace
