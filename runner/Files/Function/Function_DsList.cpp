// List built-ins and the native list entry points.

#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Ds_Internal.h"

namespace {

// Reads args[n] without seeing argc, so a caller must pass DsArgs_Enough first. An id that names
// no list gives nullptr, which has to be tested before use.
CDS_List* ListArg(const ScriptValue* args, int32_t n) { return Ds_Find(&g_DsLists, DsArg_Id(args, n)); }

DS_BUILTIN(F_DsListCreate) { Ds_SetReal(result, DsList_Create()); }

// An id outside the table is reported; an empty slot inside it is not.
DS_BUILTIN(F_DsListDestroy) {
    if (!DsArgs_Enough(argc, 1)) return;
    const int32_t id = DsArg_Id(args, 0);
    // With a table length of 4, ids 0 to 3 go on to DsTable_Destroy, while -1 and 4 are reported.
    if (id < 0 || id >= g_DsLists.length) {
        Ds_ReportMissing();
        return;
    }
    DsTable_Destroy(&g_DsLists, id);
}

DS_BUILTIN(F_DsListClear) {
    if (!DsArgs_Enough(argc, 1)) return;
    DsList_Clear(DsArg_Id(args, 0));
}

DS_BUILTIN(F_DsListCopy) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    // The source is looked up only once the destination is known, and a missing source leaves the
    // destination as it was.
    if (CDS_List* source = ListArg(args, 1)) list->Copy(source);
}

DS_BUILTIN(F_DsListSize) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_List* list = ListArg(args, 0)) Ds_SetReal(result, list->GetCount());
}

DS_BUILTIN(F_DsListEmpty) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_List* list = ListArg(args, 0)) Ds_SetReal(result, list->Empty() ? 1.0 : 0.0);
}

// With no value after the id the common error is reported.
DS_BUILTIN(F_DsListAdd) {
    // Only the id is demanded here, so an unknown list ends the call before the missing value is
    // considered.
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    if (argc < 2) {
        Ds_ReportMissing();
        return;
    }
    // Values go in by argument order: for (id, 5, 6) argc is 3, i takes 1 and 2, and 5 is added
    // before 6.
    for (int32_t i = 1; i < argc; ++i) list->Add(&args[i]);
}

DS_BUILTIN(F_DsListInsert) {
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_List* list = ListArg(args, 0)) list->Insert(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListSet) {
    if (!DsArgs_Enough(argc, 3)) return;
    // The nullptr says the old value is not wanted; ds_list_set_post makes the same call with its
    // result there to receive it.
    if (CDS_List* list = ListArg(args, 0)) list->Set(Arg_GetInt32(args, 1), &args[2], nullptr);
}

DS_BUILTIN(F_DsListSetPost) {
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_List* list = ListArg(args, 0)) list->Set(Arg_GetInt32(args, 1), &args[2], result);
}

DS_BUILTIN(F_DsListSetPre) {
    if (!DsArgs_Enough(argc, 3)) return;
    // The id is read with DsArg_RoundedId, not through ListArg, so swapping in the helper could
    // change which list a fractional id names.
    CDS_List* list = Ds_Find(&g_DsLists, DsArg_RoundedId(args, 0));
    if (list == nullptr) return;
    list->Set(Arg_GetInt32(args, 1), &args[2], nullptr);
    // Copied from the argument and not read back from the list, so the result does not depend on
    // what Set did with the position. An unknown list has already returned with no result, unlike
    // ds_map_set_pre.
    Ds_CopyOut(result, &args[2]);
}

DS_BUILTIN(F_DsListReplace) {
    if (!DsArgs_Enough(argc, 3)) return;
    if (CDS_List* list = ListArg(args, 0)) list->Replace(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListDelete) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_List* list = ListArg(args, 0)) list->Delete(Arg_GetInt32(args, 1));
}

DS_BUILTIN(F_DsListFindIndex) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_List* list = ListArg(args, 0)) Ds_SetReal(result, list->FindIndex(&args[1]));
}

DS_BUILTIN(F_DsListFindValue) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_List* list = ListArg(args, 0)) Ds_CopyOutUnmarked(result, list->GetItem(Arg_GetInt32(args, 1)));
}

// Shared body of the two mark built-ins. GetItem gives a pointer to the stored element, so the
// mark is changed in place and its value stays as it is. The result is written only when both the
// list and the element are found.
void MarkAs(ScriptValue* result, int32_t argc, const ScriptValue* args, uint32_t mark) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_List* list = Ds_Find(&g_DsLists, DsArg_RoundedId(args, 0));
    if (list == nullptr) return;
    ScriptValue* element = list->GetItem(Arg_GetInt32(args, 1));
    if (element == nullptr) return;
    DsNest_Mark(element, mark);  // one mark at a time: the other one is cleared
    Ds_CopyOutUnmarked(result, element);
}

DS_BUILTIN(F_DsListMarkAsList) { MarkAs(result, argc, args, kDsNestList); }
DS_BUILTIN(F_DsListMarkAsMap) { MarkAs(result, argc, args, kDsNestMap); }

DS_BUILTIN(F_DsListSort) {
    if (!DsArgs_Enough(argc, 2)) return;
    if (CDS_List* list = ListArg(args, 0)) list->Sort(Arg_GetBool(args, 1));
}

DS_BUILTIN(F_DsListShuffle) {
    if (!DsArgs_Enough(argc, 1)) return;
    if (CDS_List* list = ListArg(args, 0)) list->Shuffle();
}

DS_BUILTIN(F_DsListWrite) {
    if (!DsArgs_Enough(argc, 1)) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    // Starts as nullptr so that Ds_SetText gets a defined pointer even if Write stores nothing.
    char* text = nullptr;
    list->Write(&text);
    Ds_SetText(result, text);
}

// A text argument that is not a string does nothing.
DS_BUILTIN(F_DsListRead) {
    if (!DsArgs_Enough(argc, 2)) return;
    CDS_List* list = ListArg(args, 0);
    // The kind is tested before the text is fetched, so ScriptValue_GetText is only asked about a
    // string.
    if (list == nullptr || args[1].Kind() != VALUE_STRING) return;
    const char* text = ScriptValue_GetText(&args[1]);
    // The flag is optional, so DsArg_Legacy needs argc to tell (id, text) from (id, text, legacy).
    if (text != nullptr) list->Read(text, DsArg_Legacy(argc, args));
}

}  // namespace

// Makes the same table entry as ds_list_create, so the id works equally in scripts and in native
// calls.
int32_t DsList_Create() { return DsTable_New(&g_DsLists); }

// Also the body of ds_list_clear. An id that names no list is ignored.
void DsList_Clear(int32_t id) {
    if (CDS_List* list = Ds_Find(&g_DsLists, id)) list->Clear();
}

// Keeps the number as an int64 value. A real holds whole numbers exactly only up to 2^53, so
// 9007199254740993 would turn into 9007199254740992. With no such list the value is dropped and
// the caller is not told.
void DsList_AddInt64(int32_t id, int64_t value) {
    CDS_List* list = Ds_Find(&g_DsLists, id);
    if (list == nullptr) return;
    const ScriptValue v = ScriptValue_Int64(value);
    list->Add(&v);
}

// Stores the map id as a real and marks it as a nested map. The map is not looked up here, so the
// caller must pass an id that names one.
void DsList_AddMap(int32_t listId, int32_t mapId) {
    CDS_List* list = Ds_Find(&g_DsLists, listId);
    if (list == nullptr) return;
    const ScriptValue v = ScriptValue_Real(mapId);
    list->Add(&v);
    // The mark goes on the stored element, which is the last one: after adding to a list of 3 the
    // count is 4 and the position is 3. Nothing may be added between the two calls.
    DsNest_Mark(list->GetItem(list->GetCount() - 1), kDsNestMap);
}

// The number after each handler is its argument count. It is -1 for ds_list_add and ds_list_read,
// which take a varying number, so those handlers rely on their own argc checks.
void Function_DsList_Register() {
    Code_Function_Add("ds_list_create", F_DsListCreate, 0, false);             // () -> id
    Code_Function_Add("ds_list_destroy", F_DsListDestroy, 1, false);           // (id)
    Code_Function_Add("ds_list_clear", F_DsListClear, 1, false);               // (id)
    Code_Function_Add("ds_list_copy", F_DsListCopy, 2, false);                 // (id, source)
    Code_Function_Add("ds_list_size", F_DsListSize, 1, false);                 // (id) -> count
    Code_Function_Add("ds_list_empty", F_DsListEmpty, 1, false);               // (id) -> 1 or 0
    Code_Function_Add("ds_list_add", F_DsListAdd, -1, false);                  // (id, value, ...)
    Code_Function_Add("ds_list_insert", F_DsListInsert, 3, false);             // (id, position, value)
    Code_Function_Add("ds_list_set", F_DsListSet, 3, false);                   // (id, position, value)
    Code_Function_Add("ds_list_set_post", F_DsListSetPost, 3, false);          // (id, position, value) -> old
    Code_Function_Add("ds_list_set_pre", F_DsListSetPre, 3, false);            // (id, position, value) -> value
    Code_Function_Add("ds_list_replace", F_DsListReplace, 3, false);           // (id, position, value)
    Code_Function_Add("ds_list_delete", F_DsListDelete, 2, false);             // (id, position)
    Code_Function_Add("ds_list_find_index", F_DsListFindIndex, 2, false);      // (id, value) -> index or -1
    Code_Function_Add("ds_list_find_value", F_DsListFindValue, 2, false);      // (id, position) -> value
    Code_Function_Add("ds_list_mark_as_list", F_DsListMarkAsList, 2, false);   // (id, position) -> value
    Code_Function_Add("ds_list_mark_as_map", F_DsListMarkAsMap, 2, false);     // (id, position) -> value
    Code_Function_Add("ds_list_sort", F_DsListSort, 2, false);                 // (id, ascending)
    Code_Function_Add("ds_list_shuffle", F_DsListShuffle, 1, false);           // (id)
    Code_Function_Add("ds_list_write", F_DsListWrite, 1, false);               // (id) -> text
    Code_Function_Add("ds_list_read", F_DsListRead, -1, false);                // (id, text [, legacy])
}
