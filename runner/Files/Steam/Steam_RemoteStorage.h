#pragma once
// The cloud file store (remote storage) with file sharing, the publishing of
// cloud files as workshop items, and screenshots. Answers are 1 or 0 (reals)
// unless stated; failures are logged and answered, never raised as script
// errors. Called only while the service is initialised; main thread only.

#include <cstddef>
#include <cstdint>

double SteamCloud_IsEnabledForApp();
double SteamCloud_IsEnabledForAccount();
double SteamCloud_FilePersisted(const char* name);
double SteamCloud_FileExists(const char* name);
double SteamCloud_FileDelete(const char* name);
double SteamCloud_FileSize(const char* name);
double SteamCloud_GetQuotaTotal();
double SteamCloud_GetQuotaFree();
// Writes `length` bytes of the text (cut to the text; a negative length
// writes none) after telling the cloud to forget the file, then syncs it to
// every platform.
double SteamCloud_FileWrite(const char* name, const char* data, int32_t length);
// Writes a local file (the save area's, else the game's) under a cloud name.
double SteamCloud_FileWriteFile(const char* cloudName, const char* localName);
// A memory-manager copy of the file, terminated; null when it is missing, empty
// or cannot be read whole. The caller frees it.
char* SteamCloud_FileRead(const char* name);
// 1 when a share was started; its result is only logged.
double SteamCloud_FileShare(const char* name);
// 1 when the publication was started: the file (and the preview, when named)
// are shared, then published as a workshop item.
double SteamWorkshop_Publish(const char* file, const char* previewFile, const char* title, const char* description);

// 1 once per screenshot request of the service (the screenshot key), else 0.
double SteamScreenshots_IsRequested();
// The new screenshot's handle (unsigned), or -1 when the file is not found.
double SteamScreenshots_Send(const char* file, double width, double height);

// Where a local file a script names is read from: its save-area path when it
// exists there, else its path in the game's folder when it exists there.
// False (out empty) when it is in neither. Callers hold the path in this many bytes.
constexpr size_t kSteamLocalPathBytes = 1024;
bool Steam_ResolveLocalFile(const char* name, char* out, size_t capacity);

// Set-up and shutdown (the Steam start-up and shutdown call them).
void SteamWorkshop_Init();
void SteamWorkshop_Free();
void SteamScreenshots_Init();
void SteamScreenshots_Free();
