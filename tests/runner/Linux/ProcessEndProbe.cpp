// The test game's runner as a process the process-end tests drive from the
// outside. Once the game runs it streams the game's music (SndMusic, alone in
// its audio group, played by a stream worker thread) and logs
// "Probe: streaming". With PROBE_DIALOG=1 in its environment it then raises a
// run-time error and logs "Probe: error dialog" first: the error dialog waits
// for a click that never comes.

#include <cstdlib>
#include <cstring>

#include "Files/Code/Code_Error.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Voice.h"
#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"
#include "Platform/Console.h"
#include "TestGame.h"

namespace {

enum class Stage { LoadMusic, StartMusic, RaiseError, Done };
Stage s_stage = Stage::LoadMusic;

void OnFrame() {
    switch (s_stage) {
        case Stage::LoadMusic:
            AudioGroup_LoadFile(TestGame::AudioGroup::audiogroup_sfx);
            s_stage = Stage::StartMusic;
            break;
        case Stage::StartMusic:
            if (!AudioGroup_IsLoaded(TestGame::AudioGroup::audiogroup_sfx)) break;
            if (Audio_PlaySound(TestGame::Sound::SndMusic, 10.0f, true) >= 0) TraceConsole->Output("Probe: streaming\n");
            else TraceConsole->Output("Probe: the music did not start\n");
            s_stage = Stage::RaiseError;
            break;
        case Stage::RaiseError: {
            s_stage = Stage::Done;
            const char* dialog = std::getenv("PROBE_DIALOG");
            if (dialog == nullptr || std::strcmp(dialog, "1") != 0) break;
            TraceConsole->Output("Probe: error dialog\n");
            Error_Report("Probe: an error whose dialog nobody closes", false);
            break;
        }
        case Stage::Done: break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_FrameHooks.beginFrame = OnFrame;
    GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
    return Playforge_Main(argc, argv);
}
