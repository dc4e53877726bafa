#pragma once
// "options.ini" beside the game file: section "DEFAULT" holds the allowed
// orientations and the "Debug" and "Trace" switches; the graphics options of
// section "Windows" are read first by the graphics layer's reader.

class IniFile;

// Reads the file's options (the graphics layer's reader first). Null does nothing.
void OptionsIni_Read(IniFile* ini);
