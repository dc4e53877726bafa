#pragma once
// The high-score table: the ten best (name, score) pairs of the running game,
// highest first, kept in the file "hiscore.dat" of the save area.
//
// Positions count from 1 to 10. A name is an owned text or none; empty
// positions hold the "nobody" text (initially "<nobody>", replaced by
// highscore_set_strings) and the score 0. Start-up fills the defaults, the
// first step of the built-in registration loads the file over them, and the
// shutdown writes it back when an addition changed the table since (a clear
// alone is not written). Main thread only.
//
// File: "HISC", u32 total length (these 8 bytes included), then ten entry
// records of {u32 name length n (0: no name), n name bytes, 0xF0 padding to a
// multiple of four, s32 score}; little-endian. An entry without a name is
// written with the score 0.

#include <cstdint>

constexpr int32_t kHighScorePlaces = 10;
constexpr int32_t kHighScoreMaxNameBytes = 256;  // a longer stored name ends the reading of a file
constexpr const char* kHighScoreFileName = "hiscore.dat";
constexpr const char* kHighScoreDefaultNobody = "<nobody>";

// Every position to (a copy of the nobody text, 0); the changed flag stays.
void HighScore_Init();
void HighScore_Clear();
// Stores a copy of the name (null as the empty text) and the score at a
// position; positions outside 1 to 10 are ignored.
void HighScore_SetEntry(int32_t place, const char* name, int32_t score);
// Inserts below every score greater than or equal to it; the tenth falls
// off. A score that fits nowhere changes nothing. A null name stays none.
void HighScore_Add(const char* name, int32_t score);
// The score at a position; 0 outside 1 to 10.
int32_t HighScore_GetValue(int32_t place);
// The name at a position (not copied), or null for none and outside 1 to 10.
const char* HighScore_GetName(int32_t place);
// The table display: there is none on this platform.
void HighScore_Show();
bool HighScore_Changed();

// The text empty positions get.
void HighScore_SetNobodyText(const char* text);
const char* HighScore_NobodyText();

// The file under a name of the save area. Reading takes a file only when it
// begins with "HISC" and its stored length fits what was read; it stops at a
// name longer than 256 bytes or a record that runs past the stored length.
// Writing goes through a temporary file, so the old file stays whole when it
// fails. Both clear the changed flag, whatever happened.
void HighScore_ReadFile(const char* name);
void HighScore_WriteFile(const char* name);
// "hiscore.dat": read at start-up; written at shutdown when changed.
void HighScore_Load();
void HighScore_Save();
// Frees the names and the nobody text (shutdown, tests); the table reads as empty.
void HighScore_Free();
