#include "Files/Runner/GameData_Readers.h"

#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Script/Script_Main.h"

namespace {

// The script table checks every record against the container's size itself.
bool ReadScripts(uint8_t* body, uint32_t length, uint8_t* base) {
    return SCPT_Load(body, length, base, static_cast<int64_t>(GameData_Container().size));
}

}  // namespace

void GameData_InstallReaders() {
    GameData_SetChunkReader(GameData_Tag("SCPT"), ReadScripts);
    g_GameDataServices.resets[GAMEDATA_RESET_SCRIPTS] = Script_Reset;
}
