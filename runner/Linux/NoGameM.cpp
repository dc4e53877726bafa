// The runner without a compiled game: no link record, so the loader reads a game file.

#include "Linux/GameLinkM.h"

GameLinkRecordProvider Game_GetLinkRecordProvider() { return nullptr; }
