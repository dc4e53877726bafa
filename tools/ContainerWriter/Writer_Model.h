#pragma once
// The writer's picture of a game between the passes: the manifest with every
// name resolved to its index, the code table numbered, instance and tile ids
// given out (Writer_Resolve), and the assets loaded and packed onto texture
// pages (Writer_LoadAssets); Writer_LayOut turns it into the container's
// chunks. Internal to the writer.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Assembler/Asm_Program.h"
#include "ContainerWriter/Writer_Font.h"
#include "ContainerWriter/Writer_Game.h"
#include "ContainerWriter/Writer_Image.h"
#include "ContainerWriter/Writer_Manifest.h"
#include "ContainerWriter/Writer_Pack.h"

constexpr int32_t kFirstInstanceId = 100000;
constexpr int32_t kFirstTileId = 10000000;
constexpr int32_t kNoParent = -100;
constexpr int32_t kEventTypes = 12;
constexpr uint32_t kActionSize = 36;  // the code index sits in the last word
constexpr int32_t kRoomBackgrounds = 8;
constexpr int32_t kRoomViews = 8;

struct ResolvedEvent {
    int32_t type, number, code;
};

struct ResolvedInstance {
    const ManifestInstance* source;
    int32_t object, id, code;
};

struct ResolvedTile {
    const ManifestTile* source;
    int32_t background, id;
};

struct ResolvedLayer {
    const ManifestLayer* source;
    int32_t background;
    std::vector<ResolvedTile> tiles;
};

struct ResolvedRoom {
    int32_t creationCode = -1;
    std::vector<int32_t> backgrounds;  // per record
    std::vector<int32_t> follow;       // per view
    std::vector<ResolvedInstance> instances;
    std::vector<ResolvedTile> tiles;
    std::vector<ResolvedLayer> layers;
};

struct ResolvedObject {
    int32_t sprite = -1, parent = kNoParent, mask = -1;
    std::vector<ResolvedEvent> events;
};

// One image on the texture pages, and the entry that describes where it went.
struct PageImage {
    WriterImage image;         // what goes on the page (trimmed for sprite frames)
    int32_t targetX = 0, targetY = 0;
    int32_t fullWidth = 0, fullHeight = 0;
    std::string owner;
};

struct LoadedSprite {
    int32_t width = 0, height = 0;
    std::array<int32_t, 4> bbox{};  // left, top, right, bottom
    std::vector<int32_t> frameImages;  // page image per frame
    std::vector<std::vector<uint8_t>> masks;  // packed rows
    // A frame-less sprite (kind 1 vector, 2 skeleton; 0 has frames): the u32
    // values its record holds from +72, then its data.
    int32_t kind = 0;
    std::vector<uint32_t> kindValues;
    std::vector<uint8_t> kindData;
};

struct LoadedSound {
    std::vector<uint8_t> bytes;
    int32_t flags = 101;
    std::string type;
    int32_t group = 0;
    int32_t audoIndex = 0;
};

struct WriterGame {
    const Manifest* m = nullptr;
    // Resolution.
    std::vector<WriterCodeEntry> code;
    std::vector<int32_t> scriptCode;
    std::vector<std::vector<int32_t>> momentCode;
    std::vector<ResolvedObject> objects;
    std::vector<ResolvedRoom> rooms;
    std::vector<int32_t> roomOrder;
    int32_t lastInstanceId = kFirstInstanceId, lastTileId = kFirstTileId;

    // Assets. Every image (sprite frame, background, font sheet) is a page
    // image; its index names its texture page entry.
    std::vector<PageImage> pageImages;
    std::vector<LoadedSprite> sprites;
    std::vector<int32_t> backgroundImages;
    std::vector<RenderedFont> fonts;
    std::vector<int32_t> fontImages;
    std::vector<LoadedSound> sounds;
    std::vector<std::array<std::string, 6>> shaderSources;
    PackResult packed;
    std::vector<std::vector<uint8_t>> pagePngs;

    // Bytecode (a manifest with "bytecode"): the assembled program, and for
    // each code index the program's entry (-1: held free, no code).
    bool bytecode = false;
    AsmProgram program;
    std::vector<int32_t> codeEntries;
};

// Names to indices, the code table, instance and tile ids, the room order.
bool Writer_Resolve(WriterGame* game, std::string* error);
// Sprite frames, backgrounds, font sheets, sounds and shader sources; the pages packed.
bool Writer_LoadAssets(WriterGame* game, std::string* error);
// Assembles the manifest's bytecode: each code entry takes the assembled entry
// of its name (an entry of its own without one fails), and the assembled
// entries no owner names are added to the code table after them.
bool Writer_AssembleCode(WriterGame* game, std::string* error);
// The container and the audio group files, laid out in two passes.
bool Writer_LayOut(const WriterGame& game, WriterOutput* out, std::string* error);
// CODE, VARI and FUNC (empty for a compiled game): the blocks with their
// chains and string indices, in the current or the old format.
class ContainerLayout;
void Writer_WriteBytecode(ContainerLayout& c, const WriterGame& game);
// The debug file beside a bytecode container (DBGI line tables, SCPT source
// texts by code index); empty when no entry has either.
bool Writer_DebugFile(const WriterGame& game, std::vector<uint8_t>* out, std::string* error);
