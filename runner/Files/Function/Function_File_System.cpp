// The File family's files and folders, directory search, file names,
// programs, command-line parameters and environment variables.
//
// Every name passes the save-area resolution: writes land in the save area;
// reads look there first, then in the bundle (the game's folder).

#include <cstring>
#include <string>

#include <unistd.h>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/CommandLineM.h"
#include "Platform/Console.h"
#include "Platform/Environment.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr size_t kPathSize = 1024;
constexpr char kFolderSeparator = '/';

FileFindList s_found{};
bool s_findActive = false;

std::string SavePath(const char* name, size_t capacity = kPathSize) {
    std::string out(capacity, '\0');
    if (!LoadSave_ResolveSavePath(out.data(), capacity, name)) return "";
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string BundlePath(const char* name) {
    std::string out(kPathSize, '\0');
    if (!LoadSave_ResolveBundlePath(out.data(), kPathSize, name)) return "";
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The save path when the file is in the save area, else the bundle path when
// it is in the bundle, else "".
std::string EitherPath(const char* name) {
    if (LoadSave_SaveFileExists(name)) return SavePath(name);
    if (LoadSave_BundleFileExists(name)) return BundlePath(name);
    return "";
}

// Takes a memory-manager text into a string (freed).
std::string Take(char* text) {
    std::string s = text != nullptr ? text : "";
    MemoryManager_Free(text);
    return s;
}

void SetResult(ScriptValue* result, const std::string& text) { ScriptValue_SetString(result, text.c_str()); }

// --- files and folders ---

GAME_BUILTIN(F_FileExists) {
    GAME_NEED_ARGS(1);
    const char* name = Arg_GetString(args, 0);
    ScriptValue_SetReal(result, LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name) ? 1 : 0);
}

// Only the save area's files may be deleted; a file only in the bundle stays.
GAME_BUILTIN(F_FileDelete) {
    GAME_NEED_ARGS(1);
    const char* name = Arg_GetString(args, 0);
    ScriptValue_SetReal(result, LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name) ? 1 : 0);
}

// A rename never replaces an existing file: it fails instead.
GAME_BUILTIN(F_FileRename) {
    GAME_NEED_ARGS(2);
    const char* from = Arg_GetString(args, 0);
    const char* to = Arg_GetString(args, 1);
    ScriptValue_SetReal(result, LoadSave_SaveFileExists(from) && LoadSave_RenameFile(from, to) ? 1 : 0);
}

GAME_BUILTIN(F_FileCopy) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, -1);
    const char* source = Arg_GetString(args, 0);
    const char* target = Arg_GetString(args, 1);
    const std::string from = EitherPath(source);
    if (from.empty()) return;
    // The target is written whole (into a temporary file renamed over it), its
    // folders made: copied from the open source in blocks, so a file of any
    // size takes a block's memory; else from the bundle's bytes read whole.
    uint64_t sourceSize = 0;
    const int fd = LoadSave_OpenRegularFile(from.c_str(), &sourceSize);
    bool written = false;
    if (fd >= 0) {
        written = LoadSave_WriteFileFrom(target, fd);
        close(fd);
    } else {
        size_t size = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(source, &size);
        if (bytes == nullptr) {
            TraceConsole->Output("Unable to open source file %s\n", source != nullptr ? source : "");
            return;
        }
        written = LoadSave_WriteFile(target, bytes, size);
        MemoryManager_Free(bytes);
    }
    if (!written) {
        TraceConsole->Output("Unable to open destination file %s\n", target != nullptr ? target : "");
        return;
    }
    ScriptValue_SetReal(result, 0);
}

GAME_BUILTIN(F_DirectoryExists) {
    GAME_NEED_ARGS(1);
    const char* name = Arg_GetString(args, 0);
    const std::string save = SavePath(name), bundle = BundlePath(name);
    const bool exists = (!save.empty() && Support_DirectoryExists(save.c_str())) ||
                        (!bundle.empty() && Support_DirectoryExists(bundle.c_str()));
    ScriptValue_SetReal(result, exists ? 1 : 0);
}

GAME_BUILTIN(F_DirectoryCreate) {
    GAME_NEED_ARGS(1);
    const std::string save = SavePath(Arg_GetString(args, 0));
    ScriptValue_SetReal(result, !save.empty() && LoadSave_CreateDirectoryTree(save.c_str()) ? 1 : 0);
}

GAME_BUILTIN(F_DirectoryDestroy) {
    GAME_NEED_ARGS(1);
    const char* name = Arg_GetString(args, 0);
    if (name != nullptr) LoadSave_DeleteDirectory(name);
}

GAME_BUILTIN(F_FileAttributes) {
    GAME_NEED_ARGS(1);
    const std::string path = EitherPath(Arg_GetString(args, 0));
    ScriptValue_SetReal(result, path.empty() ? 0 : File_GetAttributes(path.c_str()));
}

// --- directory search ---

GAME_BUILTIN(F_FileFindFirst) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetString(result, "");
    s_findActive = false;
    FileFindList_Clear(&s_found);
    const char* mask = Arg_GetString(args, 0);
    const std::string save = SavePath(mask), bundle = BundlePath(mask);
    File_FindMatches(&s_found, save.empty() ? nullptr : save.c_str(), bundle.empty() ? nullptr : bundle.c_str(),
                     Arg_GetReal(args, 1));
    if (s_found.count > 0) {
        s_findActive = true;
        ScriptValue_SetString(result, s_found.names[0]);
    }
}

GAME_BUILTIN(F_FileFindNext) {
    ScriptValue_SetString(result, "");
    if (!s_findActive) return;
    if (s_found.cursor < s_found.count) ++s_found.cursor;
    if (s_found.cursor < s_found.count) ScriptValue_SetString(result, s_found.names[s_found.cursor]);
}

GAME_BUILTIN(F_FileFindClose) {
    if (s_findActive) FileFindList_Clear(&s_found);
    s_findActive = false;
}

// --- file names ---

template <char* (*kPart)(const char*)>
GAME_BUILTIN(F_FilenamePart) {
    GAME_NEED_ARGS(1);
    const char* name = Arg_GetString(args, 0);
    SetResult(result, name != nullptr ? Take(kPart(name)) : "");
}

// The name argument; a missing one is a fatal error with the given text.
const char* RequiredName(const ScriptValue* args, const char* error) {
    const char* name = Arg_GetString(args, 0);
    if (name == nullptr) Error_Report(error, true);
    return name;
}

// The folder part of a name, or of the file it stands for when it names none.
std::string FolderOf(const char* name) {
    std::string folder = Take(Support_FileDirectory(name));
    if (!folder.empty()) return folder;
    const std::string path = EitherPath(name);
    return path.empty() ? "" : Take(Support_FileDirectory(path.c_str()));
}

GAME_BUILTIN(F_FilenamePath) {
    GAME_NEED_ARGS(1);
    const char* name = RequiredName(args, "null string passed to filename_path");
    if (name == nullptr) return;
    const std::string folder = FolderOf(name);
    SetResult(result, folder.empty() ? "" : folder + kFolderSeparator);
}

GAME_BUILTIN(F_FilenameDir) {
    GAME_NEED_ARGS(1);
    const char* name = RequiredName(args, "null string passed to filename_dir");
    if (name == nullptr) return;
    std::string folder = FolderOf(name);
    Support_StripTrailingBackslash(folder.data());
    SetResult(result, folder.c_str());
}

GAME_BUILTIN(F_FilenameChangeExt) {
    GAME_NEED_ARGS(2);
    const char* name = Arg_GetString(args, 0);
    if (name == nullptr) {
        ScriptValue_SetString(result, "");
        return;
    }
    const char* extension = Arg_GetString(args, 1);
    const std::string ext = extension != nullptr ? extension : "";
    const std::string text = name;
    // The last dot of the whole name, folders included.
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos) SetResult(result, text.substr(0, dot) + ext);
    else if (ext.empty() || ext[0] == '.') SetResult(result, text + ext);
    else SetResult(result, text + "." + ext);
}

// --- programs, parameters, environment ---

// Starting programs is refused on this platform (the support layer logs it).
GAME_BUILTIN(F_ExecuteProgram) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, 0);
    const char* program = Arg_GetString(args, 0);
    char* folder = Support_GetCurrentFolder();
    if (!Support_CreateProcess(program, Arg_GetString(args, 1), folder, Arg_GetBool(args, 2))) {
        ScriptValue_SetReal(result, -1);
        TraceConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
    }
    MemoryManager_Free(folder);
}

GAME_BUILTIN(F_ExecuteShell) {
    GAME_NEED_ARGS(2);
    ScriptValue_SetReal(result, 0);
    const char* file = Arg_GetString(args, 0);
    if (file == nullptr) return;
    char* folder = Support_GetCurrentFolder();
    if (!Support_ShellOpen(file, Arg_GetString(args, 1), folder)) {
        ScriptValue_SetReal(result, -1);
        TraceConsole->Output("Cannot execute %s\n", file);
    }
    MemoryManager_Free(folder);
}

GAME_BUILTIN(F_ParameterCount) { ScriptValue_SetReal(result, CommandLine_TokenCount()); }

GAME_BUILTIN(F_ParameterString) {
    GAME_NEED_ARGS(1);
    const char* word = CommandLine_Token(Arg_GetInt32(args, 0));
    ScriptValue_SetString(result, word != nullptr ? word : "");
}

GAME_BUILTIN(F_EnvironmentGetVariable) {
    GAME_NEED_ARGS(1);
    const char* name = Arg_GetString(args, 0);
    SetResult(result, name != nullptr ? Take(Environment_GetVariable(name)) : "");
}

}  // namespace

void FileFind_Reset() {
    FileFindList_Clear(&s_found);
    s_findActive = false;
}

void Function_FileSystem_Register() {
    FileFind_Reset();
    Code_Function_Add("file_exists", F_FileExists, 1, false);              // (name) -> bool
    Code_Function_Add("file_delete", F_FileDelete, 1, false);              // (name) -> bool
    Code_Function_Add("file_rename", F_FileRename, 2, false);              // (old, new) -> bool, never replaces
    Code_Function_Add("file_copy", F_FileCopy, 2, false);                  // (source, target) -> 0, -1
    Code_Function_Add("directory_exists", F_DirectoryExists, 1, false);    // (name) -> bool
    Code_Function_Add("directory_create", F_DirectoryCreate, 1, false);    // (name) -> bool
    Code_Function_Add("directory_destroy", F_DirectoryDestroy, 1, false);  // (name)
    Code_Function_Add("file_find_first", F_FileFindFirst, 2, false);       // (mask, attributes) -> name
    Code_Function_Add("file_find_next", F_FileFindNext, 0, false);         // () -> name
    Code_Function_Add("file_find_close", F_FileFindClose, 0, false);       // ()
    Code_Function_Add("file_attributes", F_FileAttributes, 2, false);      // (name, unused) -> bits
    Code_Function_Add("filename_name", F_FilenamePart<Support_FileName>, 1, false);        // (name) -> string
    Code_Function_Add("filename_path", F_FilenamePath, 1, false);                          // (name) -> folder/
    Code_Function_Add("filename_dir", F_FilenameDir, 1, false);                            // (name) -> folder
    Code_Function_Add("filename_drive", F_FilenamePart<Support_FileDrive>, 1, false);      // (name) -> "C:" or ""
    Code_Function_Add("filename_ext", F_FilenamePart<Support_FileExtension>, 1, false);    // (name) -> ".ext"
    Code_Function_Add("filename_change_ext", F_FilenameChangeExt, 2, false);               // (name, ext) -> string
    Code_Function_Add("execute_program", F_ExecuteProgram, 3, false);      // (program, arguments, wait): refused
    Code_Function_Add("execute_shell", F_ExecuteShell, 2, false);          // (file, arguments): refused
    Code_Function_Add("parameter_count", F_ParameterCount, 0, false);      // () -> count
    Code_Function_Add("parameter_string", F_ParameterString, 1, false);    // (n) -> word
    Code_Function_Add("environment_get_variable", F_EnvironmentGetVariable, 1, false);  // (name) -> value
}
