// The runner's entry point. Start-up grows here module by module; for now it
// brings up the platform base, logs the banner and shuts down in order.

#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Platform/Switches.h"
#include "Platform/Timing.h"

namespace {

void LogBanner() {
    TraceConsole->Output("\n");
    TraceConsole->Output("***************************************\n");
    TraceConsole->Output("*     Vexa Games Runner v%d.%d(%d)[r%d]    *\n", 1, 0, 999, 32908);
    TraceConsole->Output("***************************************\t \n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-headless") == 0) g_isHeadless = true;

    MemoryManager_StaticInit();
    Random_SetSeed(0);
    Timing_Init();
    LogBanner();
    MemoryManager_PrintTotal();
    MemoryManager_Term();
    return 0;
}
