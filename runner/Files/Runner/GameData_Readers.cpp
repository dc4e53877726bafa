/*
 * Connects the subsystems that parse chunks to the loader by filling its reader table and its
 * service hooks. Nothing is parsed here: the loader calls these functions later, the VARI reader
 * in the first pass and the chunk readers in the full pass. The installation must therefore come
 * before the first scan.
 */
#include "Files/Runner/GameData_Readers.h"

#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Load.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"

namespace {

// The script table checks every record against the container's size itself.
bool ReadScripts(uint8_t* body, uint32_t length, uint8_t* base) {
    // The size comes from the container of the running pass, so this works only while
    // g_pContainerBase and g_pContainerEnd are set, as they are during the full pass.
    return SCPT_Load(body, length, base, static_cast<int64_t>(GameData_Container().size));
}

}  // namespace

void GameData_InstallReaders() {
    GameData_SetFirstPassVariReader(VARI_Load);
    GameData_SetChunkReader(GameData_Tag("FUNC"), FUNC_Load);
    GameData_SetChunkReader(GameData_Tag("CODE"), CODE_Fixup);
    // CODE is handled in two steps: CODE_Fixup when its chunk is met, CODE_Link after the whole
    // walk, when the functions and assets it may name have been read.
    g_GameDataServices.linkCode = CODE_Link;
    GameData_SetChunkReader(GameData_Tag("SCPT"), ReadScripts);
    g_GameDataServices.resets[GAMEDATA_RESET_SCRIPTS] = Script_Reset;
    Sprite_Install();
    Background_Install();
    Path_Install();

    GameData_SetChunkReader(GameData_Tag("TMLN"), TimeLine_Load);
    GameData_SetChunkReader(GameData_Tag("OBJT"), Object_Load);
    GameData_SetChunkReader(GameData_Tag("ROOM"), Room_Load);
    g_GameDataServices.resets[GAMEDATA_RESET_TIMELINES] = TimeLine_Init;
    g_GameDataServices.resets[GAMEDATA_RESET_OBJECTS] = Object_Init;
    g_GameDataServices.resets[GAMEDATA_RESET_ROOMS] = Room_Init;
    // Used on unload, whereas the TimeLine_Init reset above runs at the start of each full pass.
    g_GameDataServices.timelineFree = TimeLine_FreeTables;
    Object_InstallServices();
    Event_InstallServices();
    TimeLine_InstallServices();
    Room_InstallServices();
}
