#pragma once
// The Steam module's life: whether to use Steam at all (the game header's
// Steam app id), loading the service's library, and shutting it down.
//
// This platform has no Steam library: nothing is ever loaded. A game whose
// app id is 0 leaves the service off without a word; one with an app id
// above 0 gets "steam_appid.txt" beside the executable (the id as decimal
// text, as the service would want it), logs the failed load and runs on
// without Steam. Either way every steam built-in answers as the service not
// being initialised. One start-up per process: a second one (a game switch)
// only says "Steam already initialised". Main thread only.

#include <string>

// Called once by the steam built-ins' registrar, before they register.
void Steam_Startup();
// False on this platform: no library, so no service.
bool Steam_IsInitialised();
// Nothing to stop unless the service is initialised.
void Steam_Shutdown();

// Where the app id file goes: the executable's folder (without its trailing
// '/') and "/steam_appid.txt"; "" when that path would pass 1,024 bytes.
std::string Steam_AppIdFilePath(const char* executablePath);

// Forgets the start-up, so that the next one runs afresh (tests).
void Steam_ResetForTests();
