#pragma once
// FreeType for fonts added at run time: the library is started once (by
// Font_Init) and kept for the run.

#include <cstdint>

typedef struct FT_LibraryRec_* FT_Library;

// Starts the library when it is not running; a failure is logged
// ("Error while initialising FreeType %d\n") and leaves it off.
void Font_InitFreeType();
// The running library, or null.
FT_Library Font_FreeTypeLibrary();
