#pragma once
// The game options: the OPTN chunk (chosen when the game was built), their
// defaults, and the constants the game defines. Read by the window, the run
// loop, the error reporter and the debug overlay.

#include <cstdint>

// Option bits (bit n of the new form's word at +8).
constexpr int kOptionFullScreen = 0;        // forced off by -inawindow; read by nothing else
constexpr int kOptionNewAudio = 2;          // SOND, AUDO, AGRP use the new audio engine's readers
constexpr int kOptionShowCursor = 4;
constexpr int kOptionDisplayModeSwitch = 7; // switch the display mode at start-up with the three codes
constexpr int kOptionAltEnterFullScreen = 9;
constexpr int kOptionPauseWhenInactive = 15;
constexpr int kOptionErrorsFatal = 21;      // every run-time error is fatal
constexpr int kOptionUnsetVariableError = 22;  // unset variables read 12345678.9 with an error

struct GameOptions {
    uint64_t bits = 0;                  // the option bits above (and those kept, read by nothing)
    int32_t number16 = 0;               // +16, kept
    uint32_t windowColour = 0;          // 0x00BBGGRR
    int32_t colourDepthCode = 0;        // display-mode codes (bit 7)
    int32_t resolutionCode = 0;
    int32_t frequencyCode = 0;
    int32_t number36 = 0;               // kept
    int32_t number40 = 0;               // kept
    uint8_t* address52 = nullptr;       // a container address, kept; null when none
    bool switch56 = false;              // kept
    int32_t versionMajor = 0;           // from the constants "VersionMajor" / "VersionMinor"
    int32_t versionMinor = 0;
    int32_t constantCount = 0;
    char** constantNames = nullptr;     // owned copies; an absent text is null
    char** constantValues = nullptr;
    // "options.ini": allowed orientations (all on when absent).
    bool orientLandscape = true;
    bool orientLandscapeFlipped = true;
    bool orientPortrait = true;
    bool orientPortraitFlipped = true;
};

extern GameOptions g_GameOptions;

bool Option_IsSet(int bit);

// Every option to its default (bits 2, 23, 24 and 25 keep their values), the
// constant tables emptied, and the show-errors switch on again.
void Option_SetDefaults();

enum class OptionLoadResult {
    Loaded,
    WrongVersion,  // new form with a version other than 2: nothing changed
    Malformed,     // a field or constant outside the chunk or the container: nothing changed
    OverBudget,    // the constants' copies would pass the container's budget (logged): nothing changed
};

// Reads an OPTN body (new form when the first word is negative, else old form).
OptionLoadResult Option_Load(uint8_t* body, uint32_t length);

// The full pass's OPTN reader: Option_Load, false only for a malformed body
// (a wrong version is not the dispatcher's concern).
bool Option_LoadChunk(uint8_t* body, uint32_t length);

// The leading decimal number of a text (optional blanks and sign, then
// digits, clamped to 32 bits); 0 when there is none or no text.
int32_t Option_ParseInt(const char* text);

// Frees the constant tables (shutdown).
void Option_Free();
