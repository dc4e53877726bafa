// Map built-ins and the native map entry points.

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Ds_Internal.h"
#include "Files/Function/Function_DsMap_Secure.h"

namespace {

// Bucket arrays beyond this would only waste memory (16 bytes a bucket).
constexpr int32_t kMapMaxBuckets = 1 << 20;

// Like the list helper, this trusts the caller to have checked argc, and gives nullptr for an id
// that names no map.
CDS_Map* MapArg(const ScriptValue* args, int32_t n) { return Ds_Find(&g_DsMaps, DsArg_Id(args, n)); }

// A text key as a value (released by the caller).
ScriptValue TextValue(const char* text) {
    // The value gets a defined state before the text is put in. Whoever receives it owns it and
    // must call ScriptValue_Free once.
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_InitString(&v, text);
    return v;
}

DS_BUILTIN(F_DsMapCreate) {
    // Used when the script passes no count; the clamping below applies only to a count from the
    // script.
    int32_t buckets = kDsMapBuckets;
    if (argc >= 1) {
        buckets = Arg_GetInt32(args, 0);
        // A count of 0 or -5 becomes 1, so there is at least one bucket. A count of 2000000
        // becomes 1048576, which at 16 bytes a bucket keeps the array to 16 MiB.
        if (buckets < 1) buckets = 1;
        if (buckets > kMapMaxBuckets) buckets = kMapMaxBuckets;
    }
    Ds_SetReal(result, DsTable_New(&g_DsMaps, buckets));
}

// An id outside the table is reported; an empty slot inside it is not.
DS_BUILTIN(F_DsMapDestroy) {
    if (!DsArgs_Enough(argc, 1)) return;
    const int32_t id = DsArg_Id(args, 0);
    if (id < 0 || id >= g_DsMaps.length) {
        Ds_ReportMissing();
        return;
    }
    DsTable_Destroy(&g_DsMaps, id);
}

DS_BUILTIN(F_DsMapClear) {
    if (!DsArgs_Enough(argc, 1)) return;
    DsMap_Clear(DsArg_Id(args, 0));
}

DS_BUILTIN(F_DsMapCopy) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    // A source id that names no map leaves the destination unchanged.
    if (CDS_Map* source = MapArg(args, 1)) map->Copy(source);
}

DS_BUILTIN(F_DsMapSize) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Map* map = MapArg(args, 0)) Ds_SetReal(result, map->GetCount());
}

DS_BUILTIN(F_DsMapEmpty) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Map* map = MapArg(args, 0)) Ds_SetReal(result, map->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapAdd) {
    // Stored before the checks, so too few arguments, an unknown id and a refused add all read as
    // 0.
    Ds_SetReal(result, 0.0);
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_Map* map = MapArg(args, 0)) Ds_SetReal(result, map->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapSet) {
    if (!DsArgs_Enough(argc, 3)) return;
    // Gives no result and passes nullptr for the old value, which ds_map_set_post asks for by
    // passing its result instead.
    if (CDS_Map* map = MapArg(args, 0)) map->Set(&args[1], &args[2], nullptr);
}

// The result is made first, so a bad id still returns the value.
DS_BUILTIN(F_DsMapSetPre) {
    // This runs ahead of DsArgs_Enough, so it needs its own argc test before it may read args[2].
    if (argc >= 3) Ds_CopyOut(result, &args[2]);
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_Map* map = MapArg(args, 0)) map->Set(&args[1], &args[2], nullptr);
}

DS_BUILTIN(F_DsMapSetPost) {
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_Map* map = MapArg(args, 0)) map->Set(&args[1], &args[2], result);
}

// The value argument as a nested-structure mark: a real naming an existing
// list (or map). False, reported, when it names none.
bool NestedValue(const ScriptValue* arg, uint32_t mark, ScriptValue* out) {
    // Stays false unless the argument is a real, so a string is refused whatever it holds.
    bool exists = false;
    if (arg->Kind() == VALUE_REAL) {
        // The lookup drops the fraction, so 2.7 checks for structure 2, while the value stored
        // below keeps the number as given.
        const int32_t id = Number_TruncateToInt32(arg->real);
        exists = mark == kDsNestList ? DsList_Get(id) != nullptr : DsMap_Get(id) != nullptr;
    }
    if (!exists) {
        Error_Report(mark == kDsNestList ? "Invalid list index for value" : "Invalid map index for value", false);
        return false;
    }
    *out = ScriptValue_Real(arg->real);
    // The mark is put on a fresh value made from the number, so the script's own argument is left
    // unmarked.
    DsNest_Mark(out, mark);
    return true;
}

// ds_map_add_list / _map (replace false) and ds_map_replace_list / _map.
void AddNested(ScriptValue* result, int32_t argc, const ScriptValue* args, uint32_t mark, bool replace) {
    Ds_SetReal(result, 0.0);
    if (!DsArgs_Enough(argc, 3)) return;
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    ScriptValue value;
    if (!NestedValue(&args[2], mark, &value)) return;
    // The value is a plain real that holds no memory, so it needs no release after the call.
    const bool done = replace ? map->Replace(&args[1], &value) : map->Add(&args[1], &value);
    Ds_SetReal(result, done ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapAddList) { AddNested(result, argc, args, kDsNestList, false); }
DS_BUILTIN(F_DsMapAddMap) { AddNested(result, argc, args, kDsNestMap, false); }
DS_BUILTIN(F_DsMapReplaceList) { AddNested(result, argc, args, kDsNestList, true); }
DS_BUILTIN(F_DsMapReplaceMap) { AddNested(result, argc, args, kDsNestMap, true); }

DS_BUILTIN(F_DsMapReplace) {
    Ds_SetReal(result, 0.0);
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_Map* map = MapArg(args, 0)) Ds_SetReal(result, map->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapDelete) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_Map* map = MapArg(args, 0)) map->Delete(&args[1]);
}

// No 0 is stored up front as in ds_map_add, so with an unknown id the result stays as the caller
// set it.
DS_BUILTIN(F_DsMapExists) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_Map* map = MapArg(args, 0)) Ds_SetReal(result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

DS_BUILTIN(F_DsMapFindValue) {
    if (!DsArgs_Enough(argc, 2)) return;
    // Reads the id with DsArg_RoundedId, unlike the other lookups by key, so MapArg is not a
    // drop-in replacement.
    CDS_Map* map = Ds_Find(&g_DsMaps, DsArg_RoundedId(args, 0));
    if (map == nullptr) return;
    // A key that is not in the map leaves the result untouched, so a missing key raises no error
    // here.
    if (const DsMapEntry* entry = map->Find(&args[1])) Ds_CopyOutUnmarked(result, &entry->value);
}

// Ends the four key-walking built-ins. A nullptr entry means there is no key to give, and the
// result then keeps what it held on entry.
void CopyKey(ScriptValue* result, const DsMapEntry* entry) {
    if (entry != nullptr) Ds_CopyOutUnmarked(result, &entry->key);
}

DS_BUILTIN(F_DsMapFindPrevious) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_Map* map = MapArg(args, 0)) CopyKey(result, map->FindPrevious(&args[1]));
}

DS_BUILTIN(F_DsMapFindNext) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_Map* map = MapArg(args, 0)) CopyKey(result, map->FindNext(&args[1]));
}

DS_BUILTIN(F_DsMapFindFirst) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Map* map = MapArg(args, 0)) CopyKey(result, map->FindFirst());
}

DS_BUILTIN(F_DsMapFindLast) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_Map* map = MapArg(args, 0)) CopyKey(result, map->FindLast());
}

DS_BUILTIN(F_DsMapWrite) {
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_Map* map = MapArg(args, 0);
    if (map == nullptr) return;
    // Cleared first so that Ds_SetText never sees an unset pointer.
    char* text = nullptr;
    map->Write(&text);
    Ds_SetText(result, text);
}

// Map texts have one form; the legacy flag changes nothing.
DS_BUILTIN(F_DsMapRead) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_Map* map = Ds_Find(&g_DsMaps, DsArg_RoundedId(args, 0));
    if (map == nullptr) return;
    // Uses Arg_GetString where ds_list_read tests the kind itself, so a wrong argument is handled
    // by that call and not skipped here.
    const char* text = Arg_GetString(args, 1);
    if (text != nullptr) map->Read(text);
}

// Runs a map built-in with (id, text key, value) as its arguments; takes the value.
void RunWithKey(BuiltinFunctionHandler handler, int32_t id, const char* key, ScriptValue value) {
    ScriptValue args[3] = {ScriptValue_Real(id), TextValue(key), value};
    ScriptValue result = ScriptValue_Undefined();
    // Both instance pointers are null, so only handlers that do not use them may be run this way.
    handler(&result, nullptr, nullptr, 3, args);
    ScriptValue_Free(&result);
    // The key and value are released only after the handler has used them. args[0] is a real and
    // has nothing to release. args[2] is the value passed in, so the caller must not free it as
    // well.
    ScriptValue_Free(&args[1]);
    ScriptValue_Free(&args[2]);
}

// Adds straight to the map without a built-in and returns whether it was added, which RunWithKey
// cannot tell. A missing map gives false. Takes the value, as RunWithKey does.
bool AddUnchecked(int32_t id, const char* key, ScriptValue value) {
    CDS_Map* map = DsMap_Get(id);
    bool added = false;
    if (map != nullptr) {
        ScriptValue k = TextValue(key);
        added = map->Add(&k, &value);
        ScriptValue_Free(&k);
    }
    // Kept outside the block so the value is released when the map is missing too; otherwise a
    // text made by DsMap_AddStringUnchecked would leak.
    ScriptValue_Free(&value);
    return added;
}

}  // namespace

int32_t DsMap_Create() { return DsTable_New(&g_DsMaps); }

// Goes through the built-in, so an id outside the table is reported just as it is for a script.
void DsMap_Destroy(int32_t id) {
    ScriptValue arg = ScriptValue_Real(id);
    ScriptValue result = ScriptValue_Undefined();
    F_DsMapDestroy(&result, nullptr, nullptr, 1, &arg);
    ScriptValue_Free(&result);
}

// Also serves ds_map_clear; an id that names no map is ignored.
void DsMap_Clear(int32_t id) {
    if (CDS_Map* map = Ds_Find(&g_DsMaps, id)) map->Clear();
}

// Every int32 fits a double exactly, so passing it on as a real loses nothing.
void DsMap_AddInt(int32_t id, const char* key, int32_t value) { DsMap_AddReal(id, key, value); }

void DsMap_AddReal(int32_t id, const char* key, double value) {
    RunWithKey(F_DsMapAdd, id, key, ScriptValue_Real(value));
}

// Does not go through DsMap_AddReal, because a double would round values above 2^53, such as 2^53
// + 1, to a neighbour.
void DsMap_AddInt64(int32_t id, const char* key, int64_t value) {
    RunWithKey(F_DsMapAdd, id, key, ScriptValue_Int64(value));
}

// The text value made here is released by RunWithKey, so there is nothing to free afterwards.
void DsMap_AddString(int32_t id, const char* key, const char* value) {
    RunWithKey(F_DsMapAdd, id, key, TextValue(value));
}

// Runs ds_map_add_list, so NestedValue checks the id: the list must exist by now, or an error is
// reported and nothing is added. The id has to be a real, the one kind that check accepts.
void DsMap_AddList(int32_t id, const char* key, int32_t listId) {
    RunWithKey(F_DsMapAddList, id, key, ScriptValue_Real(listId));
}

// For callers that need to know the outcome: false means there was no such map or the map refused
// the add.
bool DsMap_AddRealUnchecked(int32_t id, const char* key, double value) {
    return AddUnchecked(id, key, ScriptValue_Real(value));
}

bool DsMap_AddStringUnchecked(int32_t id, const char* key, const char* value) {
    return AddUnchecked(id, key, TextValue(value));
}

// An argument count of -1 goes with ds_map_create and ds_map_read, whose last argument is
// optional. The two secure handlers come from Function_DsMap_Secure.h and are registered here with
// the rest.
void Function_DsMap_Register() {
    Code_Function_Add("ds_map_create", F_DsMapCreate, -1, false);             // ([buckets]) -> id
    Code_Function_Add("ds_map_destroy", F_DsMapDestroy, 1, false);            // (id)
    Code_Function_Add("ds_map_clear", F_DsMapClear, 1, false);                // (id)
    Code_Function_Add("ds_map_copy", F_DsMapCopy, 2, false);                  // (id, source)
    Code_Function_Add("ds_map_size", F_DsMapSize, 1, false);                  // (id) -> count
    Code_Function_Add("ds_map_empty", F_DsMapEmpty, 1, false);                // (id) -> 1 or 0
    Code_Function_Add("ds_map_add", F_DsMapAdd, 3, false);                    // (id, key, value) -> added
    Code_Function_Add("ds_map_set", F_DsMapSet, 3, false);                    // (id, key, value)
    Code_Function_Add("ds_map_set_pre", F_DsMapSetPre, 3, false);             // (id, key, value) -> value
    Code_Function_Add("ds_map_set_post", F_DsMapSetPost, 3, false);           // (id, key, value) -> old
    Code_Function_Add("ds_map_add_list", F_DsMapAddList, 3, false);           // (id, key, list) -> added
    Code_Function_Add("ds_map_add_map", F_DsMapAddMap, 3, false);             // (id, key, map) -> added
    Code_Function_Add("ds_map_replace", F_DsMapReplace, 3, false);            // (id, key, value) -> existed
    Code_Function_Add("ds_map_replace_list", F_DsMapReplaceList, 3, false);   // (id, key, list) -> existed
    Code_Function_Add("ds_map_replace_map", F_DsMapReplaceMap, 3, false);     // (id, key, map) -> existed
    Code_Function_Add("ds_map_delete", F_DsMapDelete, 2, false);              // (id, key)
    Code_Function_Add("ds_map_exists", F_DsMapExists, 2, false);              // (id, key) -> 1 or 0
    Code_Function_Add("ds_map_find_value", F_DsMapFindValue, 2, false);       // (id, key) -> value
    Code_Function_Add("ds_map_find_previous", F_DsMapFindPrevious, 2, false); // (id, key) -> key
    Code_Function_Add("ds_map_find_next", F_DsMapFindNext, 2, false);         // (id, key) -> key
    Code_Function_Add("ds_map_find_first", F_DsMapFindFirst, 1, false);       // (id) -> key
    Code_Function_Add("ds_map_find_last", F_DsMapFindLast, 1, false);         // (id) -> key
    Code_Function_Add("ds_map_write", F_DsMapWrite, 1, false);                // (id) -> text
    Code_Function_Add("ds_map_read", F_DsMapRead, -1, false);                 // (id, text [, legacy])
    Code_Function_Add("ds_map_secure_save", F_DsMapSecureSave, 2, false);     // (id, file) -> 0, -1 when unwritten
    Code_Function_Add("ds_map_secure_load", F_DsMapSecureLoad, 1, false);     // (file) -> new map or -1
}
