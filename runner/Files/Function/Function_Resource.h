#pragma once
// The Resource family: the script-visible queries and edits of every asset
// kind (sprites, backgrounds, sounds, fonts, scripts, paths, timelines,
// objects, rooms) and the two asset-name queries, registered in their fixed
// order with the argument counts of the 800 data generation.
//
// Shared conventions: getters of a missing asset answer -1 (a few 0), names
// of missing assets read "<undefined>", failures a script should see go
// through Error_Report without the fatal flag, diagnostics to the trace
// console, and a handler that sets no result leaves it as it came in.

#include <cstdint>

// The kinds asset_get_type answers (the asset_* constants).
enum ResourceAssetType : int32_t {
    RESOURCE_ASSET_UNKNOWN = -1,
    RESOURCE_ASSET_OBJECT = 0,
    RESOURCE_ASSET_SPRITE = 1,
    RESOURCE_ASSET_SOUND = 2,
    RESOURCE_ASSET_ROOM = 3,
    RESOURCE_ASSET_BACKGROUND = 4,
    RESOURCE_ASSET_PATH = 5,
    RESOURCE_ASSET_SCRIPT = 6,
    RESOURCE_ASSET_FONT = 7,
    RESOURCE_ASSET_TIMELINE = 8,
};

// The kind of the first asset bearing the name: objects, sprites, sounds
// (legacy table, then audio assets), backgrounds, paths, fonts, timelines,
// scripts, rooms; RESOURCE_ASSET_UNKNOWN when none does.
ResourceAssetType Resource_AssetType(const char* name);

// Registers the family (189 entries) in its fixed order.
void Function_Resource_Register();
