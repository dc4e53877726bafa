#pragma once
// Extension packages: what a game's EXTN chunk declares. A package lists
// files; a file of kind 1 is a shared library whose functions scripts call
// like built-ins (function id 500000 + the function's id); any file may name
// an initialisation and a finalisation function that run when the game
// starts and ends.
//
// EXTN (little-endian u32 words; a text or a record is a u32 offset from the
// container's first byte, 0 meaning none):
//   chunk     package count P, then P package record offsets
//   package   name, second text, third text, file count F, F file record offsets
//   file      file name, finalisation name, initialisation name, kind,
//             function count N, N function record offsets
//   function  name, id, call kind, result kind (1 text), external name (the
//             library's symbol), argument count A, A argument kinds (1 text)
//
// The packages live from the load of the container to its unload. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ScriptValue;

constexpr int32_t kExtensionFileLibrary = 1;     // a shared library: its functions are bound
constexpr int32_t kExtensionFileUncallable = 4;  // its functions cannot be called
constexpr int32_t kExtensionKindText = 1;        // argument and result kinds
constexpr int32_t kExtensionKindFresh = 2;       // the kind a function starts with
constexpr int32_t kExtensionCallKindCdecl = 12;
constexpr int32_t kExtensionArgumentKinds = 16;  // kinds kept per function
constexpr const char* kExtensionMakerPackage = "VexaGames";  // the maker's own package: never bound

struct CExtensionPackage;

struct CExtensionFunction {
    std::string name;
    std::string externalName;  // the library's symbol
    int32_t callKind = 0;
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t argumentKinds[kExtensionArgumentKinds] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t resultKind = kExtensionKindFresh;
    std::string text;                      // cleared at binding for uncallable files
    CExtensionPackage* package = nullptr;  // set at binding

    // The kind of argument i; 2 outside 0..15.
    int32_t ArgumentKind(int32_t i) const {
        return i >= 0 && i < kExtensionArgumentKinds ? argumentKinds[i] : kExtensionKindFresh;
    }
};

struct CExtensionConstant {
    std::string name;
    std::string value;
};

struct CExtensionFile {
    std::string fileName;
    int32_t kind = 0;
    std::string initFunction;
    std::string finalFunction;
    std::vector<CExtensionFunction> functions;
    std::vector<CExtensionConstant> constants;  // not part of EXTN: always empty when read
};

struct CExtensionPackage {
    std::string name;  // "temp<n>" until the reader names it
    std::string second;
    std::string third;
    std::vector<CExtensionFile> files;
};

// The package array: a slot is null for a package offset of 0 and for the
// maker's package once bound.
std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages();

// A fresh package: named "temp<n>" with n a random number below 999.
std::unique_ptr<CExtensionPackage> ExtensionPackage_New();
// The first function of exactly that name in a file, or in a package over
// its files in order; null when none.
const CExtensionFunction* ExtensionFile_FindFunction(const CExtensionFile& file, const char* name);
const CExtensionFunction* ExtensionPackage_FindFunction(const CExtensionPackage& package, const char* name);

// --- the module ---

// The EXTN reader (installed with GameData_SetChunkReader): replaces the
// packages. False, with a "Bad game data" line, for a record, a text or a
// count that runs past the container, or a negative function id.
bool Extension_Load(uint8_t* body, uint32_t length, uint8_t* containerBase);
// Binds the packages: the maker's package is dropped, each file's constants
// are defined, every function is entered in the id lookup, and each function
// of a library file gets its external definition (-1 when the library or the
// symbol was not found: its calls do nothing). Always true.
bool Extension_Prepare();
// The id of the first function of that exact name (packages, then files, in
// order; the maker's package never answers), or -1.
int32_t Extension_Packages_FindFunction(const char* name);
// Calls function `id` with argc values: false for an id outside 0 .. the
// highest id and for a function that cannot be called; otherwise true with
// the function's result (the real 0 when it is not bound, as for an id in
// that range that no function has).
bool Extension_Packages_CallFunction(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result);
// Runs each file's initialisation (finalisation) function: a script of that
// name when there is one, else the package's function of that name. A
// failing script, or a name that is neither, is a fatal error ("Could not
// locate initialization function %s") and the answer is false.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();
// Frees the packages and the id lookup (the container's unload).
void Extension_FreePackages();
// The highest function id bound (-1 before binding or without functions).
int32_t Extension_HighestId();

// Installs the EXTN reader and the hooks through which the loader, the
// start-up, the run and compiled code reach this module.
void Extension_Install();
