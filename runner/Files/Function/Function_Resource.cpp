// The Resource family's registration, the asset-name queries and the
// handlers every asset kind shares.

#include "Files/Function/Function_Resource.h"

#include <string>
#include <string_view>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/GR_ScreenGrab.h"
#include "Platform/Console.h"

namespace {

// asset_get_type asks the tables in this order, which differs from the
// order names resolve in (timelines before scripts before rooms here too,
// but fonts after paths and the two sound tables sharing one kind).
struct AssetTypeProbe {
    ConstantAssetKind kind;
    ResourceAssetType type;
};
// The first hit decides, so the order matters when a name is used twice: a sprite and a script of
// the same name answer 1 (sprite). Both sound tables give 2, so a caller cannot tell which one
// held the name.
constexpr AssetTypeProbe kAssetTypeOrder[] = {
    {CONSTANT_ASSET_OBJECT, RESOURCE_ASSET_OBJECT},       {CONSTANT_ASSET_SPRITE, RESOURCE_ASSET_SPRITE},
    {CONSTANT_ASSET_SOUND, RESOURCE_ASSET_SOUND},         {CONSTANT_ASSET_AUDIO, RESOURCE_ASSET_SOUND},
    {CONSTANT_ASSET_BACKGROUND, RESOURCE_ASSET_BACKGROUND}, {CONSTANT_ASSET_PATH, RESOURCE_ASSET_PATH},
    {CONSTANT_ASSET_FONT, RESOURCE_ASSET_FONT},           {CONSTANT_ASSET_TIMELINE, RESOURCE_ASSET_TIMELINE},
    {CONSTANT_ASSET_SCRIPT, RESOURCE_ASSET_SCRIPT},       {CONSTANT_ASSET_ROOM, RESOURCE_ASSET_ROOM},
};

// Code_Constant_Resolve writes the answer into result itself, which is why nothing is set here.
GAME_BUILTIN(F_AssetGetIndex) { Code_Constant_Resolve(Arg_GetString(args, 0), result); }

GAME_BUILTIN(F_AssetGetType) { ScriptValue_SetReal(result, Resource_AssetType(Arg_GetString(args, 0))); }

}  // namespace

// Kept outside the anonymous namespace because other files of the family register it, for instance
// under font_set_cache_size.
GAME_BUILTIN(F_ResourceIgnored) { ScriptValue_SetReal(result, 0.0); }

GAME_BUILTIN(F_ResourceUnsupported) {
    TraceConsole->Output("%s\n", "unsupported function");
    ScriptValue_SetReal(result, -1.0);
}

void Resource_SetName(ScriptValue* result, const char* name) { ScriptValue_SetString(result, name != nullptr ? name : ""); }

// The existence test runs first, so `remove` is not called for a missing index. A removal that
// fails also answers 0 but reports nothing here.
void Resource_DeleteOrReport(ScriptValue* result, int32_t index, bool (*exists)(int32_t), bool (*remove)(int32_t),
                             const char* missing) {
    if (!exists(index)) {
        Error_Report(missing, false);
        ScriptValue_SetReal(result, 0);
        return;
    }
    ScriptValue_SetReal(result, remove(index) ? 1 : 0);
}

TBitmap* Resource_GrabScreen(const ScriptValue* args) {
    return GR_Screen_GrabToBitmap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                  Arg_GetInt32(args, 3));
}

// The surface id takes args[0], so the rectangle sits one place later than in Resource_GrabScreen.
TBitmap* Resource_CopySurface(const ScriptValue* args) {
    return Surface_CopyToBitmap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

double Resource_PrefetchEach(const ScriptValue* argument, const char* builtin, const char* notArray,
                             bool (*prefetch)(int32_t id)) {
    if (argument->Kind() != VALUE_ARRAY) {
        TraceConsole->Output("%s", notArray);
        return -1;
    }
    const ScriptArray* array = argument->arr;
    // An array with two or more rows is refused as a whole; its first row is not prefetched on its
    // own.
    if (array == nullptr || array->rows == nullptr || array->rowCount != 1) {
        TraceConsole->Output("%s: array parameter invalid\n", builtin);
        return -1;
    }
    const ScriptArrayRow& row = array->rows[0];
    // An empty row, or one without item storage, skips the loop and answers 0.
    for (int32_t i = 0; i < row.length && row.items != nullptr; ++i) {
        const ScriptValue& element = row.items[i];
        if (element.Kind() != VALUE_REAL) {
            TraceConsole->Output("%s: array entry %d has wrong type\n", builtin, i);
            continue;
        }
        // The cast drops the fraction, so 4.9 prefetches id 4. A false answer abandons the
        // remaining elements, while those already handed to `prefetch` are not undone.
        if (!prefetch(static_cast<int32_t>(element.real))) return -1;
    }
    return 0;
}

ResourceAssetType Resource_AssetType(const char* name) {
    // Answered before the loop, so Code_Constant_FindAsset is not given a null name.
    if (name == nullptr) return RESOURCE_ASSET_UNKNOWN;
    for (const AssetTypeProbe& probe : kAssetTypeOrder)
        if (Code_Constant_FindAsset(probe.kind, name) >= 0) return probe.type;
    return RESOURCE_ASSET_UNKNOWN;
}

// The order of these calls is the order in which the entries are added; moving one moves its whole
// block, and the two name queries come last.
void Function_Resource_Register() {
    Resource_RegisterSprites();
    Resource_RegisterBackgrounds();
    Resource_RegisterSounds();
    Resource_RegisterFonts();
    Resource_RegisterScripts();
    Resource_RegisterPaths();
    Resource_RegisterTimelines();
    Resource_RegisterObjects();
    Resource_RegisterRooms();
    Code_Function_Add("asset_get_index", F_AssetGetIndex, 1, false);  // (name) -> index or -1
    Code_Function_Add("asset_get_type", F_AssetGetType, 1, false);    // (name) -> asset_* kind
}
