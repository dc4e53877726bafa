#pragma once
// Workshop items (user-generated content): creating and updating items,
// subscribing, install and download state, downloading shared content,
// item details and paged queries. Asynchronous answers become "Steam"
// events (69) whose ids are taken from the request counter; installed
// items' folders join the save area's write whitelist, so that the file
// functions accept paths inside them. Called only while the service is
// initialised; main thread only.

#include <cstdint>

// --- immediate operations (reals unless stated; 0 or a zero handle when refused) ---
uint64_t SteamUGC_StartItemUpdate(int32_t consumerApp, uint64_t item);
double SteamUGC_SetItemTitle(uint64_t update, const char* title);
double SteamUGC_SetItemDescription(uint64_t update, const char* description);
double SteamUGC_SetItemVisibility(uint64_t update, int32_t visibility);
double SteamUGC_SetItemTags(uint64_t update, const char* const* tags, int32_t count);
// The folder (or file) as a script names it: in the save area, else in the game's folder.
double SteamUGC_SetItemContent(uint64_t update, const char* folder);
double SteamUGC_SetItemPreview(uint64_t update, const char* file);
// Fills the map (when its id is 0 or more) with the update's status; always 1.
double SteamUGC_GetItemUpdateProgress(uint64_t update, int32_t mapId);
double SteamUGC_NumSubscribedItems();
// Replaces the list's contents with the subscribed item ids; their count.
double SteamUGC_GetSubscribedItems(int32_t listId);
double SteamUGC_GetItemInstallInfo(uint64_t item, int32_t mapId);
double SteamUGC_GetItemUpdateInfo(uint64_t item, int32_t mapId);

uint64_t SteamUGC_CreateQueryUser(int32_t listType, int32_t matching, int32_t sortOrder, int32_t page);
uint64_t SteamUGC_CreateQueryUserEx(int32_t listType, int32_t matching, int32_t sortOrder, int32_t page,
                                    int32_t account, int32_t creatorApp, int32_t consumerApp);
uint64_t SteamUGC_CreateQueryAll(int32_t queryType, int32_t matching, int32_t page);
uint64_t SteamUGC_CreateQueryAllEx(int32_t queryType, int32_t matching, int32_t page, int32_t creatorApp,
                                   int32_t consumerApp);
double SteamUGC_SetCloudFileNameFilter(uint64_t query, const char* name);
double SteamUGC_SetMatchAnyTag(uint64_t query, bool on);
double SteamUGC_SetSearchText(uint64_t query, const char* text);
double SteamUGC_SetRankedByTrendDays(uint64_t query, int32_t days);
double SteamUGC_AddRequiredTag(uint64_t query, const char* tag);
double SteamUGC_AddExcludedTag(uint64_t query, const char* tag);
double SteamUGC_SetReturnLongDescription(uint64_t query, bool on);
double SteamUGC_SetReturnTotalOnly(uint64_t query, bool on);
double SteamUGC_SetAllowCachedResponse(uint64_t query, int32_t maxAgeSeconds);

// --- asynchronous operations: the request id; the result map follows ---
// The content goes to the save area under the name (a name that would leave
// it gives -1 and no event).
double SteamUGC_Download(uint64_t content, const char* fileName);
double SteamUGC_CreateItem(int32_t consumerApp, int32_t fileType);
double SteamUGC_SubmitItemUpdate(uint64_t update, const char* changeNote);
double SteamUGC_SubscribeItem(uint64_t item);
double SteamUGC_UnsubscribeItem(uint64_t item);
double SteamUGC_RequestItemDetails(uint64_t item, int32_t maxAgeSeconds);
double SteamUGC_SendQuery(uint64_t query);

// The install folder of an installed item joins the write whitelist
// (a legacy item's: the folder of its file).
void SteamUGC_WhitelistItem(uint64_t item);
void SteamUGC_WhitelistFolder(const char* folder, uint32_t itemState);

// Set-up and shutdown (the Steam start-up and shutdown call them).
void SteamUGC_Init();
void SteamUGC_Free();
