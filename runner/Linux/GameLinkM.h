#pragma once
// The compiled game an executable carries. `tessarin` links the game's
// generated link record (which defines both functions below); `runner`
// carries no game and links NoGameM.cpp, whose provider is null, so the
// loader reads the container named by -game or "data.win" beside it.

#include "Files/Runner/GameData_LinkRecord.h"

// The compiled game's record filler: the embedded container, the variable
// counts, the name references and the code table.
GameLinkRecord* Game_FillLinkRecord(GameLinkRecord* record);

// The link-record provider the entry installs into the loader (null: no compiled game).
GameLinkRecordProvider Game_GetLinkRecordProvider();
