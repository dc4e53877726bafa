#pragma once
// The game manifest: the one source of truth for every asset index, object,
// room, instance record and code index of a game. The container writer lays
// the container out from it, and the C++ the game is compiled with (asset and
// code indices, the link record's tables) is generated from it, so the two
// cannot drift apart.
//
// A manifest is a JSON file (Writer_LoadManifest); asset files it names are
// relative to the manifest's folder. Assets refer to each other by name; code
// is named by the writer from its owner (scripts "pfl_Script_<Name>", events
// "pfl_Object_<object>_<Event>_<n>", room and instance creation codes
// "pfl_RoomCC_<room>_<index>_Create", timeline moments
// "pfl_Timeline_<timeline>_<time>").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where a piece of code comes from: none (-1), a function of its own that the
// writer names, an existing entry by name, or a raw code index (taken as it
// stands; the output check refuses one outside the code table).
struct ManifestCode {
    enum class Kind { None, Own, Named, Index };
    Kind kind = Kind::None;
    std::string name;
    int64_t index = -1;
};

struct ManifestGame {
    std::string fileName;     // header +4
    std::string configName = "Default";
    std::string projectName;  // the save folder's name
    std::string displayName;  // window caption
    int32_t gameId = 0;
    int32_t headerVersion = 15;
    bool debug = false;       // debug_mode reads 1
    std::array<uint32_t, 4> version{1, 0, 0, 0};
    int32_t windowWidth = 1024;
    int32_t windowHeight = 768;
    uint32_t flags = 0x2;               // header flags (+68)
    uint64_t optionsWord = 0;           // header +112
    uint32_t steamAppId = 0;
};

struct ManifestOptions {
    uint64_t bits = 0;
    uint32_t windowColour = 0;
    std::vector<std::pair<std::string, std::string>> constants;  // name, value text
};

enum class MaskMode { Auto, None, Single, PerFrame };

// The files of a skeleton sprite: skeleton JSON, atlas text, the atlas's one page (PNG).
struct ManifestSkeleton {
    std::string json, atlas, page;
};

struct ManifestSprite {
    std::string name;
    std::vector<std::string> frames;  // PNG files, one per frame, all of one size
    // A sprite without frames: kind 1 vector, 2 skeleton (0: frames).
    int32_t kind = 0;
    ManifestSkeleton skeleton;  // kind 2
    std::string vector;         // kind 1: its ".vxs" file
    int32_t originX = 0, originY = 0;
    bool transparent = true, smooth = false, preload = true, precise = false;
    int32_t bboxMode = 0;              // 0 automatic, 1 full image, 2 manual
    std::array<int32_t, 4> bbox{};     // manual box: left, top, right, bottom
    MaskMode masks = MaskMode::Auto;   // Auto: one per frame when precise, else none
    std::vector<int32_t> unusedFrames;  // frames the game never shows (marked on the contact sheet)
};

struct ManifestBackground {
    std::string name, image;
    bool transparent = false, smooth = false, preload = true;
};

struct ManifestPath {
    std::string name;
    int32_t kind = 0;  // 0 straight, 1 smooth
    bool closed = false;
    int32_t precision = 4;
    std::vector<std::array<float, 3>> points;  // x, y, speed
};

struct ManifestFont {
    std::string name, family, file, fallback;
    int32_t size = 12;
    bool bold = false, italic = false;
    int32_t charset = 0, antialias = 1;
    std::vector<std::pair<uint32_t, uint32_t>> ranges{{32, 127}};
    float scaleX = 1.0f, scaleY = 1.0f;
};

struct ManifestSound {
    std::string name, file;
    bool decodeOnLoad = false;  // Ogg Vorbis: decoded whole when prepared (else streamed from memory)
    float volume = 1.0f, pan = 0.0f;
    std::string group;          // audio group name; empty = the default group
    int32_t effects = 0;
};

struct ManifestScript {
    std::string name;
    ManifestCode code{ManifestCode::Kind::Own, "", -1};
};

struct ManifestShader {
    std::string name;
    int32_t type = 1;
    std::array<std::string, 6> sources;  // GLSL ES vertex/fragment, GLSL vertex/fragment, HLSL vertex/pixel (files)
    std::vector<std::string> attributes;
};

struct ManifestEvent {
    int32_t type = 0;
    int32_t number = 0;
    std::string other;  // collision events: the other object (its index is the number)
    ManifestCode code{ManifestCode::Kind::Own, "", -1};
};

struct ManifestPhysics {
    bool enabled = false, sensor = false;
    int32_t shape = 0, group = 0;
    float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    bool awake = true, kinematic = false;
    std::vector<std::array<float, 2>> points;
};

struct ManifestObject {
    std::string name, sprite, parent, mask;
    bool visible = true, solid = false, persistent = false;
    int32_t depth = 0;
    ManifestPhysics physics;
    std::vector<ManifestEvent> events;
};

struct ManifestMoment {
    int32_t time = 0;
    ManifestCode code{ManifestCode::Kind::Own, "", -1};
};

struct ManifestTimeline {
    std::string name;
    std::vector<ManifestMoment> moments;
};

struct ManifestInstance {
    std::string object;
    int32_t x = 0, y = 0;
    std::optional<int32_t> id;  // the writer numbers instances without one
    ManifestCode creationCode;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0.0f;
};

struct ManifestTile {
    std::string background;
    int32_t x = 0, y = 0, left = 0, top = 0, width = 0, height = 0, depth = 0;
    std::optional<int32_t> id;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

struct ManifestRoomBackground {
    bool visible = false, foreground = false;
    std::string background;
    int32_t x = 0, y = 0;
    bool tileX = true, tileY = true;
    int32_t speedX = 0, speedY = 0;
    bool stretch = false;
};

struct ManifestView {
    bool visible = false;
    int32_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;  // 0 size: the room's
    int32_t portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    int32_t borderX = 32, borderY = 32, speedX = -1, speedY = -1;
    std::string follow;
};

struct ManifestLayer {
    int32_t id = 0;
    int32_t kind = 2;           // 1 background, 2 instances, 3 tiles
    int32_t depthNumber = 0;    // depth (d + 1) * 100
    ManifestRoomBackground background;
    uint32_t colour = 0xFFFFFFFF;
    std::vector<int32_t> instanceIds;
    std::vector<ManifestTile> tiles;
};

struct ManifestRoom {
    std::string name, caption;
    int32_t width = 1024, height = 768, speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    ManifestCode creationCode;
    bool viewsEnabled = false, clearViews = false, clearDisplay = true;
    std::vector<ManifestRoomBackground> backgrounds;  // at most 8
    std::vector<ManifestView> views;                  // at most 8
    std::vector<ManifestInstance> instances;
    std::vector<ManifestTile> tiles;
    std::vector<ManifestLayer> layers;  // any: layer format 2
    bool physicsWorld = false;
    float gravityX = 0.0f, gravityY = 10.0f, pixelsToMetres = 0.1f;
};

struct ManifestExtensionFunction {
    std::string name, externalName;
    int32_t id = 0, callKind = 12, resultKind = 2;
    std::vector<int32_t> argumentKinds;
};

struct ManifestExtensionFile {
    std::string fileName, initFunction, finalFunction;
    int32_t kind = 1;
    std::vector<ManifestExtensionFunction> functions;
};

struct ManifestExtension {
    std::string name, second, third;
    std::vector<ManifestExtensionFile> files;
};

struct Manifest {
    std::string baseDir;  // asset paths are relative to it
    ManifestGame game;
    ManifestOptions options;
    std::vector<std::string> roomOrder;  // room names; empty: every room in index order
    int32_t globalVariableCount = 0, instanceVariableCount = 0;
    std::vector<std::string> variableNames, builtinNames;
    // Slot numbers of the compiled code's variables, by name (slot = position);
    // slots past the named ones are not named yet.
    std::vector<std::string> globalSlotNames, instanceSlotNames;
    // Code entries held free at fixed places (at, count): entries whose
    // function only returns, keeping the indices after them where the game's
    // code expects them.
    std::vector<std::pair<int32_t, int32_t>> codeReserved;
    std::vector<std::string> audioGroups;  // index 0 is the default group
    std::vector<ManifestSprite> sprites;
    std::vector<ManifestBackground> backgrounds;
    std::vector<ManifestPath> paths;
    std::vector<ManifestFont> fonts;
    std::vector<ManifestSound> sounds;
    std::vector<ManifestScript> scripts;
    std::vector<ManifestShader> shaders;
    std::vector<ManifestTimeline> timelines;
    std::vector<ManifestObject> objects;
    std::vector<ManifestRoom> rooms;
    std::vector<ManifestExtension> extensions;
    int32_t texturePageSize = 1024;
    // A bytecode game: the assembler text of its code (a file; empty: the
    // game is compiled). Each code entry the writer names takes the assembled
    // entry of that name; entries no owner names follow in the code table.
    std::string bytecode;
};

// Reads a manifest file. False with a message naming the file and the place
// (e.g. "sprites[1].origin: expected two numbers").
bool Writer_LoadManifest(const std::string& path, Manifest* out, std::string* error);

// The same from JSON text; asset paths resolve against baseDir.
bool Writer_ParseManifest(const std::string& json, const std::string& baseDir, Manifest* out, std::string* error);

// The manifest's event type names ("create" ... "keyrelease", "trigger"),
// and the word code names use ("Create" ... "KeyRelease", "Trigger").
const char* Writer_EventTypeWord(int32_t type);
