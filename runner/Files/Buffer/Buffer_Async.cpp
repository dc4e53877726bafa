// Asynchronous buffer save and load: the built-ins, the request record and
// its file work.

#include "Files/Buffer/Buffer_Async.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/Function_Buffer_Internal.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Requests of the open group (or of the call being made outside one), newest first.
BufferAsyncEntry* s_pendingSaves = nullptr;
// At most one of the two lists holds entries: each of the two built-ins refuses while the other's
// list is non-empty, and a submit clears both.
BufferAsyncEntry* s_pendingLoads = nullptr;
// Also the switch between queueing and submitting: while it is set, a save or load only adds to
// its list, and the group end submits the whole list as one request.
char* s_groupName = nullptr;  // null while no group is open

// Group options: stored for platforms with save dialogs; nothing here reads them.
char* s_subtitle = nullptr;
char* s_slotTitle = nullptr;
bool s_showDialog = false;
int32_t s_padIndex = 0;
int32_t s_slotSize = 0;

// Frees a whole list, null included. The link is read before its entry is deleted; the strings and
// bytes come from the memory manager, the entry itself from new, so each goes back its own way.
void FreeEntries(BufferAsyncEntry* entry) {
    while (entry != nullptr) {
        BufferAsyncEntry* next = entry->next;
        MemoryManager_Free(entry->fileName);
        MemoryManager_Free(entry->data);
        delete entry;
        entry = next;
    }
}

void SetResult(ScriptValue* result, double value) { *result = ScriptValue_Real(value); }

const char* TextArg(const ScriptValue* args, int32_t n) {
    const char* text = Arg_GetString(args, n);
    return text != nullptr ? text : "";
}

// A group name becomes a folder of the save area: no whitespace, no
// separators, and not a name that means this folder or its parent.
bool GroupNameIsAllowed(const char* name) {
    // These two hold no separator, so the character check below would let them through.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, " \t\r\n\\/") == nullptr;
}

// The file's bytes from the save area, else from the bundle; null when neither has it.
uint8_t* ReadEither(const std::string& path, size_t* size) {
    // The save area comes first, so a file the game has written hides the bundled one of the same
    // name. The size limit is what lets the caller narrow the length to int32_t.
    uint8_t* data = LoadSave_ReadSaveFile(path.c_str(), size, kBufferMaxSize);
    return data != nullptr ? data : LoadSave_ReadBundleFile(path.c_str(), size, kBufferMaxSize);
}

// Tries up to four places in order: the group folder in the save area, then in the bundle, then
// the bare file name in each. An empty file counts as loaded and leaves the buffer as it was.
bool LoadEntry(const BufferAsyncEntry& entry, const char* group) {
    // Looked up again by id, since the script may have deleted the buffer between the call and
    // this point.
    IBuffer* buffer = Buffer_Get(entry.bufferId);
    if (buffer == nullptr) return false;  // deleted before the request ran
    size_t size = 0;
    uint8_t* data = ReadEither(std::string(group) + "/" + entry.fileName, &size);
    if (data == nullptr) data = ReadEither(entry.fileName, &size);
    if (data == nullptr) return false;
    bool loaded = true;
    if (size > 0) {
        const auto length = static_cast<int32_t>(size);  // no more than a buffer holds
        // A negative size asks for the whole file: with -1 and a file of 10 bytes the count is 10,
        // while a size of 4 stays 4.
        const int32_t count = entry.size < 0 ? length : entry.size;
        loaded = IBuffer_CopyFromMemory(buffer, data, length, 0, count, entry.offset, true, false, false) >= 0;
    }
    MemoryManager_Free(data);
    return loaded;
}

}  // namespace

// Takes ownership of the entries but copies the group name, because the group end frees its own
// string right after submitting.
ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(BufferAsyncEntry* entries, const char* groupName,
                                                         bool isSave, int32_t groupFlag)
    : HTTP_REQ_CONTEXT(nullptr, 0, BufferAsync_MakeEventMap, nullptr, nullptr, false),
      m_pEntries(entries),
      m_pGroupName(VM_DuplicateText(groupName)),
      m_isSave(isSave ? 1 : 0),
      m_groupFlag(groupFlag) {
    // The file work hangs on this hook; submitting a request does not itself read or write a file.
    m_poll = BufferAsync_Process;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    FreeEntries(m_pEntries);
    MemoryManager_Free(m_pGroupName);
}

// Hands a pending list over to a new request and returns the request's id, which the script later
// finds as "id" in the event map. Callers pass the head of one of the pending lists, and the
// pointer comparison tells which one to spare.
int32_t BufferAsync_Submit(bool isSave, BufferAsyncEntry* entries, const char* groupName, int32_t groupFlag) {
    // The request takes over the list it was given; the other one is dropped.
    if (entries != s_pendingSaves) FreeEntries(s_pendingSaves);
    if (entries != s_pendingLoads) FreeEntries(s_pendingLoads);
    // Both heads must be cleared: the request now owns the entries, and a head left behind would
    // have them freed twice and later calls linked to them.
    s_pendingSaves = s_pendingLoads = nullptr;
    auto* record = new ASYNC_SAVE_LOAD_REQ_CONTEXT(entries, groupName, isSave, groupFlag);
    return record->m_id;
}

// Works through every entry in a single call. A failure does not stop the rest: if the second of
// three files fails, the third is still handled, and the request as a whole reports status 0.
void BufferAsync_Process(HTTP_REQ_CONTEXT* base) {
    auto* record = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    // A further poll of a finished request must not write or load its files again.
    if (record->m_state.load() == HTTP_STATE_COMPLETE) return;
    const char* group = record->m_pGroupName != nullptr ? record->m_pGroupName : "default";
    for (const BufferAsyncEntry* entry = record->m_pEntries; entry != nullptr; entry = entry->next) {
        bool done;
        if (record->m_isSave != 0) {
            const std::string path = std::string(group) + "/" + entry->fileName;
            done = LoadSave_WriteFile(path.c_str(), entry->data, static_cast<size_t>(entry->size));
        } else {
            done = LoadEntry(*entry, group);
        }
        if (!done) record->m_saveLoadStatus = 0;
    }
    // Set after the loop, so that whoever sees the request complete also finds its final status.
    record->m_state = HTTP_STATE_COMPLETE;
}

// Each entry of the map is a key, a number and a text; the text is null as all three values are
// numbers. One status stands for the whole group and does not tell which file failed.
int32_t BufferAsync_MakeEventMap(HTTP_REQ_CONTEXT* base, void*, int32_t* resultMap) {
    const auto* record = static_cast<const ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    *resultMap = DsMap_CreateFromPairs(3, "id", static_cast<double>(record->m_id), nullptr, "status",
                                       static_cast<double>(record->m_saveLoadStatus), nullptr, "error",
                                       static_cast<double>(record->m_error), nullptr);
    return ASYNC_EVENT_SAVE_LOAD;
}

// Drops what is queued but not submitted, and closes an open group without an error. Requests
// already submitted own their entries and name, so they are not touched.
void BufferAsync_Reset() {
    FreeEntries(s_pendingSaves);
    FreeEntries(s_pendingLoads);
    s_pendingSaves = s_pendingLoads = nullptr;
    MemoryManager_Free(s_groupName);
    MemoryManager_Free(s_subtitle);
    MemoryManager_Free(s_slotTitle);
    s_groupName = s_subtitle = s_slotTitle = nullptr;
    s_showDialog = false;
    s_padIndex = s_slotSize = 0;
}

// --- built-ins ---

namespace {


// Arguments are buffer, file name, offset and size. Inside a group the result stays -1 even on
// success, as the id only exists once the group ends.
void F_SaveAsync(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetResult(result, -1);
    if (s_pendingLoads != nullptr) {
        VM_RuntimeError("mixing async save and loads in the same group");
        return;
    }
    if (argc < 4) return;
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    if (buffer == nullptr) {
        BufferArg_Report("buffer_save_async: ", "Illegal Buffer Index");
        return;
    }
    // The bytes are taken now (the range clamped to the buffer): later
    // changes to the buffer do not reach the file.
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    buffer->CopyRangeOut(&bytes, &length, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), false);
    auto* entry = new BufferAsyncEntry;
    entry->fileName = VM_DuplicateText(TextArg(args, 1));
    entry->data = bytes;
    // The length actually copied, not the size asked for; the write relies on it matching the
    // bytes.
    entry->size = length;
    entry->offset = Arg_GetInt32(args, 2);
    entry->next = s_pendingSaves;
    s_pendingSaves = entry;
    // Outside a group the list holds just this entry, so it leaves at once as a request of its
    // own.
    if (s_groupName == nullptr) SetResult(result, BufferAsync_Submit(true, s_pendingSaves, "default", 0));
}

void F_LoadAsync(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetResult(result, -1);
    if (s_pendingSaves != nullptr) {
        VM_RuntimeError("mixing async save and loads in the same group");
        return;
    }
    if (argc < 4) return;
    const int32_t id = Arg_GetInt32(args, 0);
    if (Buffer_Get(id) == nullptr) {
        BufferArg_Report("buffer_load_async: ", "Illegal Buffer Index");
        return;
    }
    auto* entry = new BufferAsyncEntry;
    // Unlike a save, a load keeps only the id and the range as given; both are resolved when the
    // request runs.
    entry->bufferId = id;
    entry->fileName = VM_DuplicateText(TextArg(args, 1));
    entry->offset = Arg_GetInt32(args, 2);
    entry->size = Arg_GetInt32(args, 3);
    entry->next = s_pendingLoads;
    s_pendingLoads = entry;
    if (s_groupName == nullptr) SetResult(result, BufferAsync_Submit(false, s_pendingLoads, "default", 0));
}

// The name is checked before it is stored, so a refused name leaves no group open.
void F_GroupBegin(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (s_groupName != nullptr) {
        VM_RuntimeError("only one buffer group at a time");
        return;
    }
    const char* name = argc > 0 ? TextArg(args, 0) : "";
    if (!GroupNameIsAllowed(name)) {
        VM_RuntimeError("Group name should not contain whitespace or slash characters.");
        return;
    }
    s_groupName = VM_DuplicateText(name);
}

void F_GroupEnd(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    SetResult(result, -1);
    if (s_groupName == nullptr) {
        VM_RuntimeError("no matching buffer_group_begin");
        return;
    }
    // The request carries flag 1 for a group, 0 for a single call.
    if (s_pendingLoads != nullptr) SetResult(result, BufferAsync_Submit(false, s_pendingLoads, s_groupName, 1));
    else if (s_pendingSaves != nullptr) SetResult(result, BufferAsync_Submit(true, s_pendingSaves, s_groupName, 1));
    MemoryManager_Free(s_groupName);
    s_groupName = nullptr;
    // Still -1 when neither list had entries. The group is already closed by now, so after this
    // error a new one can begin.
    if (result->real < 0) VM_RuntimeError("no content in group to save");
}

// The result is 1 for "subtitle", "slottitle" and "showdialog"; the other options leave it 0, even
// when their value was taken.
void F_GroupOption(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    SetResult(result, 0);
    if (argc < 2 || args[0].Kind() != VALUE_STRING) return;
    const char* option = TextArg(args, 0);
    const char* text = args[1].Kind() == VALUE_STRING ? Arg_GetString(args, 1) : nullptr;
    // A value that is not a string clears the stored text and still gives 1.
    auto replace = [&](char** stored) {
        MemoryManager_Free(*stored);
        *stored = text != nullptr ? VM_DuplicateText(text) : nullptr;
        SetResult(result, 1);
    };
    if (std::strcmp(option, "subtitle") == 0) {
        replace(&s_subtitle);
    } else if (std::strcmp(option, "slottitle") == 0) {
        replace(&s_slotTitle);
    } else if (std::strcmp(option, "showdialog") == 0) {
        s_showDialog = Arg_GetReal(args, 1) > 0;
        SetResult(result, 1);
    } else if (std::strcmp(option, "temprloc") == 0) {
        // Takes effect at once and is not tied to the open group: the path joins the write
        // whitelist.
        if (text != nullptr) PathList_Add(&WritePathWhitelist, text, true);
    } else if (std::strcmp(option, "savepadindex") == 0) {
        s_padIndex = Arg_GetInt32(args, 1);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        s_slotSize = Arg_GetInt32(args, 1);
    } else {
        TraceConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

}  // namespace

// The handlers are local to this source file, so scripts reach them only through these names.
void BufferAsync_Install() {
    Code_Function_ReplaceHandler("buffer_save_async", F_SaveAsync);
    Code_Function_ReplaceHandler("buffer_load_async", F_LoadAsync);
    Code_Function_ReplaceHandler("buffer_async_group_begin", F_GroupBegin);
    Code_Function_ReplaceHandler("buffer_async_group_end", F_GroupEnd);
    Code_Function_ReplaceHandler("buffer_async_group_option", F_GroupOption);
}
