#pragma once
// What the game loader needs of the rest of the runner: the platform (the
// executable's path, the file dialog, message boxes, process exit), the
// built-in families' registration, the asset managers' resets, the window,
// the texture slots and the object runtime.
//
// Each is a hook that its owner installs; a null hook has a safe default
// (named on its line). Main thread only.

#include <cstdint>

class IniFile;

// The asset tables the full pass empties before it reads any chunk, in this order.
enum GameDataReset : int32_t {
    GAMEDATA_RESET_SOUNDS_LEGACY,  // SoundLegacy_Reset
    GAMEDATA_RESET_SPRITES,        // Sprite_Reset
    GAMEDATA_RESET_BACKGROUNDS,    // Background_Reset
    GAMEDATA_RESET_PATHS,          // Path_Init
    GAMEDATA_RESET_SCRIPTS,        // Script_Reset
    GAMEDATA_RESET_FONTS,          // Font_Init
    GAMEDATA_RESET_TIMELINES,
    GAMEDATA_RESET_OBJECTS,        // Object_Init
    GAMEDATA_RESET_ROOMS,          // Room_Init
    GAMEDATA_RESET_SHADERS,        // Shader_FreeAll: the records point into the container being replaced
    GAMEDATA_RESET_COUNT,
};

struct GameDataServices {
    // The running executable's full path. Default: /proc/self/exe.
    const char* (*exePath)();
    // Asks the user for a game file: a new memory-manager text, or null when
    // cancelled. Default: null (no dialog on this platform).
    char* (*chooseGameFile)();
    // The topmost message box. Default: Platform_MessageBox.
    void (*showMessage)(const char* caption, const char* text);
    // Ends the process. Default: exit(code).
    void (*exitProcess)(int code);
    // InitPFLFunctions: every built-in family registers, in its fixed order.
    void (*registerBuiltins)();
    // The readers of "options.ini", in the order they get it.
    void (*readVirtualButtonsIni)(IniFile* ini);  // IO_ReadVirtualButtonsIni
    void (*readGraphicsIni)(IniFile* ini);        // GR_ReadIniOptions (before the DEFAULT keys)
    // The platform's orientation lock (nothing on this platform).
    void (*lockOrientation)(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
    // Asset-table resets of the full pass.
    void (*resets[GAMEDATA_RESET_COUNT])();
    // Object runtime: the standard objects (header flag bit 15) and, after the
    // full pass, the global resource object.
    void (*initStandardObjects)();
    void (*createResourceObject)();
    // The window's colour (0x00BBGGRR) from the options.
    void (*windowSetColour)(uint32_t colour);
    // GR_Texture_CreateFromData: a texture slot for a page's image data (null:
    // none); length bounds the data. Default: the page number, no texture.
    int32_t (*textureCreateFromData)(const uint8_t* data, uint64_t length, int32_t unused, bool flag);
    // Shutdown of the path and timeline tables (UnloadGameData).
    void (*pathFreeAll)();
    void (*timelineFree)();
    // Whether the room table holds room `index` (the room order is checked
    // against it after the full pass). Default: the order is not checked.
    bool (*roomExists)(int32_t index);
    // After the full pass: links the bytecode and checks it (false refuses the
    // container). Default: nothing to link.
    bool (*linkCode)();
};

extern GameDataServices g_GameDataServices;

// Every hook back to its default (tests).
void GameData_ResetServices();
