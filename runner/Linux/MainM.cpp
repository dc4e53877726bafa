// The process entry: the runner's entry loop does the rest.

#include "Files/Code/Code_Services.h"
#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"

int main(int argc, char** argv) {
    // The compiled game this executable carries: `tessarin` embeds its container, `runner` none.
    const GameLinkRecordProvider game = Game_GetLinkRecordProvider();
    GameData_SetLinkRecordProvider(game);
    // Without compiled code the game's code is the container's bytecode.
    g_CodeMode = game != nullptr ? CodeMode::Native : CodeMode::Bytecode;
    return Playforge_Main(argc, argv);
}
