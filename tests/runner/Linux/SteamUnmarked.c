/* A library named like the Steam service's but without its marker: the
 * runner must refuse it before calling anything in it. Loading it leaves
 * "steam_api_loaded" in the current folder; a call of any entry point leaves
 * "steam_api_called". */

#include <stdint.h>
#include <stdio.h>

static void Leave(const char* name) {
    FILE* file = fopen(name, "w");
    if (file != NULL) fclose(file);
}

__attribute__((constructor)) static void Loaded(void) { Leave("steam_api_loaded"); }

#define CALLED(result) \
    Leave("steam_api_called"); \
    return result

int SteamAPI_Init(void) { CALLED(1); }
int SteamAPI_InitSafe(void) { CALLED(1); }
void* SteamClient(void) { CALLED(NULL); }
void SteamAPI_RunCallbacks(void) { CALLED(); }
void SteamAPI_Shutdown(void) { CALLED(); }
int32_t SteamAPI_GetHSteamUser(void) { CALLED(1); }
int32_t SteamAPI_GetHSteamPipe(void) { CALLED(1); }
void SteamAPI_RegisterCallback(void* callback, int32_t id) { (void)callback; (void)id; CALLED(); }
void SteamAPI_UnregisterCallback(void* callback) { (void)callback; CALLED(); }
void SteamAPI_RegisterCallResult(void* callback, uint64_t call) { (void)callback; (void)call; CALLED(); }
void SteamAPI_UnregisterCallResult(void* callback, uint64_t call) { (void)callback; (void)call; CALLED(); }
