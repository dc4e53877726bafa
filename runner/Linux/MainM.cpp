// The process entry: the runner's entry loop does the rest.

#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"

int main(int argc, char** argv) {
    // The compiled game this executable carries: `tessarin` embeds its container, `runner` none.
    GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
    return Playforge_Main(argc, argv);
}
