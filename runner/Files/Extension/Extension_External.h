#pragma once
// External calls: functions of shared libraries that scripts define and call
// (external_define, external_call, external_free) and that extension
// packages bind at start-up.
//
// A definition names a library, an exported symbol, the kinds of its
// arguments (real or text, at most 16, texts only up to 4 arguments) and of
// its result. Its index in the definition table is what external_define
// returns and external_call takes; definitions live for the run.
//
// Libraries are named by a plain file name. The name is looked for in the
// game's folder (the bundle), "x.dll" also as "x.so", and loaded from there by
// its absolute path; failing that the system's library search gets the name.
// Names holding "/", "\" or ".." are refused: nothing is loaded from the save
// area (where scripts can write files) or from the current folder. Libraries
// are opened with dlopen(RTLD_NOW | RTLD_LOCAL) and stay loaded until a
// script frees them. In secure mode nothing is loaded.
//
// A definition whose symbol contains "RegisterCallbacks" is called at once
// with the four callbacks of Extension_Callbacks.h. Main thread only.

#include <cstdint>
#include <string>

#include "Files/Extension/Extension_Thunks.h"

struct ScriptValue;

// The error codes a failed library load reports, as scripts and logs know
// them: there is no such library; a file that is not a library that loads here.
constexpr int kLoadErrorNotFound = 126;
constexpr int kLoadErrorBadFormat = 193;

struct ExternalDefinition {
    std::string dllPath;       // as resolved: the bundle file's absolute path, or the name as given
    void* module = nullptr;    // the dlopen handle; null once the library was freed
    std::string functionName;  // as given
    void* entry = nullptr;
    int32_t decorated = 0;     // 1: found under "_name@bytes" rather than its plain name
    int32_t argumentCount = 0;
    bool argumentIsText[kExternalMaxArguments] = {};
    bool resultIsText = false;
};

// Defines a function: its definition index, or -1 (too many arguments, a
// text among more than 4, a refused or unloadable library, a missing symbol,
// secure mode). A library that does not load is reported on the output
// console ("LoadLibraryA failed with error code %d" and the loader's message).
// The call type is not used: there is one calling convention.
int32_t Extension_DefineExternal(const char* dll, const char* function, int32_t callType, int32_t argc,
                                 const bool* argIsText, bool resultIsText);

// Calls definition `index` with argc script values (read only). The result is
// the real 0 when nothing is called: an index outside the table, a count
// other than the definition's, a freed library, or external calls switched
// off (-ext). A text result is copied into a new string; a null text gives a
// string without text. Reals passed where a text is expected arrive as null
// pointers; numbers of any kind where a real is expected arrive as their value.
void Extension_CallExternal(int32_t index, int32_t argc, const ScriptValue* args, ScriptValue* result);

// Closes the library once and clears the handle of every definition that
// names it: by its stored path, or by the name a script defined it with.
// Those definitions then call nothing; a later definition loads it again.
void Extension_FreeDll(const char* dll);

// The definitions in use, and one of them (null outside the table).
int32_t ExternalDefinitions_Count();
const ExternalDefinition* ExternalDefinitions_Get(int32_t index);
// Keeps the first `count` definitions and deletes the rest; 0 deletes them
// all. Libraries stay loaded.
void ExternalDefinitions_Resize(int32_t count);

// --- the steps, on their own ---

// Looks a symbol up in a loaded library: its plain name, then the decorated
// name "_name@bytes" (8 bytes for each real argument, 4 for each text).
// *decorated tells which one answered. ELF reads "@" in a symbol as a version,
// so only a resolver of another kind than dlsym answers the decorated name.
using ExternalSymbolResolver = void* (*)(void* module, const char* symbol);
void* Extension_FindEntry(void* module, const char* function, int32_t argc, const bool* argIsText,
                          ExternalSymbolResolver resolve, int32_t* decorated);

// True when the file lies inside the game's save area, where scripts write:
// no library is loaded from there.
bool Extension_InSaveArea(const std::string& file);
// Whether a library name may be loaded: not empty, no "/", "\" or "..".
bool Extension_LibraryNameAllowed(const char* dll);
// Where a library name leads: the absolute path of its file in the game's
// folder (the name, then "x.so" for "x.dll"), or the name itself for the
// system's search. Empty for a refused name.
std::string Extension_ResolveLibraryPath(const char* dll);
