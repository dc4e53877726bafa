/*
 * Keeps a table of functions found in shared libraries and calls them with script values. A new
 * definition passes the signature and name checks, the path lookup, dlopen and the symbol lookup,
 * then lands at the end of s_definitions, where its position is the index scripts hold. A call
 * goes from index to definition, turns each script value into a double or a text pointer, and
 * leaves the typed call to Extension_Invoke. Definitions with the same path share one dlopen
 * handle, so freeing a library has to clear that handle in each of them.
 */
#include "Files/Extension/Extension_External.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Code/Code_Value.h"
#include "Files/Extension/Extension_Callbacks.h"
#include "Files/Extension/Vexa_Common.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

constexpr const char* kRegisterCallbacks = "RegisterCallbacks";

// Held by pointer so that a definition keeps its address when the vector grows; a pointer from
// ExternalDefinitions_Get lasts until ExternalDefinitions_Resize drops that entry.
std::vector<std::unique_ptr<ExternalDefinition>> s_definitions;

bool EndsWithDll(const std::string& name) {
    // The length test keeps the pointer arithmetic inside the string and rejects a bare ".dll",
    // which would leave no name in front of ".so". Case is ignored: "Sound.DLL" also yields
    // "Sound.so".
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0;
}

// The file names a library name stands for: itself, then "x.so" for "x.dll".
std::vector<std::string> FileNames(const char* dll) {
    std::vector<std::string> names{dll};
    if (EndsWithDll(names[0])) names.push_back(names[0].substr(0, names[0].size() - 4) + ".so");
    return names;
}

// The real path of a file or folder ("" when it does not resolve).
std::string RealPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free below.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string result = real;
    std::free(real);
    return result;
}

// The library's file in the game's folder ("" when there is none).
std::string BundleFile(const char* dll) {
    if (!LoadSave_HasGameFile()) return {};  // no game folder: the current folder is never searched
    const std::string folder = LoadSave_GetBundleFolder();
    for (const std::string& name : FileNames(dll)) {
        const std::string path = folder + name;
        // The name as given wins over its ".so" form. A match inside the save area is skipped, and
        // the loop still tries the next name.
        if (LoadSave_FileExists(path.c_str()) && !Extension_InSaveArea(path)) return path;
    }
    return {};
}

void ReportLoadFailure(int code, const char* message) {
    OutputConsole->Output("LoadLibraryA failed with error code %d\n", code);
    OutputConsole->Output("%s\n", message != nullptr ? message : "no message from the loader");
}

// dlopen, keeping the current folder whatever the library's initialisers do.
void* OpenKeepingFolder(const char* path) {
    char folder[PATH_MAX];
    const bool known = getcwd(folder, sizeof folder) != nullptr;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (known && chdir(folder) != 0) TraceConsole->Output("Could not return to the folder %s\n", folder);
    return handle;
}

// Loads the library at a resolved path (a bundle file, or a name for the
// system's search); null after the failure lines.
void* OpenLibrary(const char* dll, const std::string& path) {
    // Clears an error left by an earlier dl call, so that the text read below belongs to this
    // load.
    dlerror();
    // A slash can only come from BundleFile, because Extension_LibraryNameAllowed refuses names
    // that contain one.
    if (path.find('/') != std::string::npos) {  // the game's own file
        void* handle = OpenKeepingFolder(path.c_str());
        if (handle == nullptr) ReportLoadFailure(kLoadErrorBadFormat, dlerror());
        return handle;
    }
    std::string message;
    for (const std::string& name : FileNames(dll)) {
        if (void* handle = OpenKeepingFolder(name.c_str())) return handle;
        const char* error = dlerror();
        // The first error is kept: when both "x.dll" and "x.so" fail, the report is about the name
        // the script gave.
        if (message.empty() && error != nullptr) message = error;
    }
    ReportLoadFailure(kLoadErrorNotFound, message.c_str());
    return nullptr;
}

void* DlsymResolver(void* module, const char* symbol) { return dlsym(module, symbol); }

// The handle of the last definition loaded from this path, or null.
void* LoadedModule(const std::string& path) {
    // Freed definitions keep their path with a null module. Scanning from the newest finds a
    // reloaded library: with entry 0 freed and entry 1 loaded again from the same path, entry 1
    // answers.
    for (auto it = s_definitions.rbegin(); it != s_definitions.rend(); ++it)
        if ((*it)->dllPath == path) return (*it)->module;
    return nullptr;
}

// A script value as a real argument: numbers of every kind by their value, anything else 0.
double RealArgument(const ScriptValue& value) { return Vexa_PayloadReal(&value); }

const char* TextArgument(const ScriptValue& value) {
    return value.Kind() == VALUE_STRING ? ScriptValue_GetText(&value) : nullptr;
}

}  // namespace

bool Extension_InSaveArea(const std::string& file) {
    const char* prefix = LoadSave_GetSavePrePend();
    if (prefix == nullptr || prefix[0] == '\0') return false;
    const std::string saveRoot = RealPath(prefix);
    const std::string real = RealPath(file);
    // Both sides are resolved first, so a symbolic link leading into the save area is caught. The
    // added "/" stops at a folder boundary: root "/g/save" matches "/g/save/x.so" but not
    // "/g/saves/x.so".
    return !saveRoot.empty() && !real.empty() && real.compare(0, saveRoot.size() + 1, saveRoot + "/") == 0;
}

bool Extension_LibraryNameAllowed(const char* dll) {
    return dll != nullptr && dll[0] != '\0' && std::strchr(dll, '/') == nullptr && std::strchr(dll, '\\') == nullptr &&
           std::strstr(dll, "..") == nullptr;
}

std::string Extension_ResolveLibraryPath(const char* dll) {
    if (!Extension_LibraryNameAllowed(dll)) return {};
    std::string bundle = BundleFile(dll);
    return bundle.empty() ? std::string(dll) : bundle;
}

void* Extension_FindEntry(void* module, const char* function, int32_t argc, const bool* argIsText,
                          ExternalSymbolResolver resolve, int32_t* decorated) {
    *decorated = 0;
    if (module == nullptr || function == nullptr || resolve == nullptr) return nullptr;
    if (void* entry = resolve(module, function)) return entry;
    int32_t bytes = 0;
    // One text and two reals make 4 + 8 + 8 = 20, so "f" is looked up as "_f@20".
    for (int32_t i = 0; i < argc; ++i) bytes += argIsText[i] ? 4 : 8;
    char name[512];
    std::snprintf(name, sizeof name, "_%s@%d", function, bytes);
    void* entry = resolve(module, name);
    if (entry != nullptr) *decorated = 1;
    return entry;
}

int32_t Extension_DefineExternal(const char* dll, const char* function, int32_t /*callType*/, int32_t argc,
                                 const bool* argIsText, bool resultIsText) {
    // Must come before anything is stored: it bounds argc by kExternalMaxArguments, the size of
    // the array the kinds are copied into below.
    if (argc < 0 || (argc > 0 && argIsText == nullptr) || !Extension_SignatureSupported(argc, argIsText)) return -1;
    if (dll == nullptr || function == nullptr) return -1;
    if (g_SecureMode) {
        TraceConsole->Output("External library %s not loaded: external libraries are off in secure mode\n", dll);
        return -1;
    }
    const std::string path = Extension_ResolveLibraryPath(dll);
    if (path.empty()) {
        OutputConsole->Output("External library %s refused: name a library by its file name alone\n", dll);
        return -1;
    }

    void* module = LoadedModule(path);
    // Remembers whether this call opened the library. If the symbol is missing, only a handle
    // opened here may be closed; a shared one still serves other definitions.
    const bool opened = module == nullptr;
    if (opened && (module = OpenLibrary(dll, path)) == nullptr) return -1;

    auto definition = std::make_unique<ExternalDefinition>();
    definition->entry = Extension_FindEntry(module, function, argc, argIsText, DlsymResolver, &definition->decorated);
    if (definition->entry == nullptr) {
        if (opened) dlclose(module);  // no definition holds it
        return -1;
    }
    definition->dllPath = path;
    definition->module = module;
    definition->functionName = function;
    definition->argumentCount = argc;
    for (int32_t i = 0; i < argc; ++i) definition->argumentIsText[i] = argIsText[i];
    definition->resultIsText = resultIsText;
    // Copied out because the next line moves the definition into the table.
    void* entry = definition->entry;
    s_definitions.push_back(std::move(definition));
    // The library is not entered at all while external calls are off.
    if (std::strstr(function, kRegisterCallbacks) != nullptr && !g_ExtensionCallsOff) ExtensionCallbacks_HandTo(entry);
    return static_cast<int32_t>(s_definitions.size()) - 1;
}

void Extension_CallExternal(int32_t index, int32_t argc, const ScriptValue* args, ScriptValue* result) {
    // Set before any check, so every early return leaves the real 0.
    ScriptValue_SetReal(result, 0.0);
    const ExternalDefinition* definition = ExternalDefinitions_Get(index);
    // argc must equal the stored count, which was limited when the function was defined; that
    // keeps the loop inside both arguments and argumentIsText.
    if (definition == nullptr || definition->module == nullptr || argc != definition->argumentCount) return;
    if (g_ExtensionCallsOff) return;

    ExternalArgument arguments[kExternalMaxArguments];
    for (int32_t i = 0; i < argc; ++i) {
        if (definition->argumentIsText[i])
            arguments[i].text = TextArgument(args[i]);
        else
            arguments[i].real = RealArgument(args[i]);
    }
    ExternalResult answer;
    if (!Extension_Invoke(definition->entry, argc, definition->argumentIsText, definition->resultIsText, arguments,
                          &answer))
        return;
    if (definition->resultIsText)
        ScriptValue_SetString(result, answer.text);  // a null text: a string without text
    else
        ScriptValue_SetReal(result, answer.real);
}

void Extension_FreeDll(const char* dll) {
    if (dll == nullptr) return;
    const std::string resolved = Extension_ResolveLibraryPath(dll);
    void* closed = nullptr;
    for (const auto& definition : s_definitions) {
        if (definition->module == nullptr) continue;
        // The raw name finds libraries loaded through the system's search, even if a bundle file
        // of that name exists by now; the resolved path finds those loaded from the game's folder.
        if (definition->dllPath != dll && definition->dllPath != resolved) continue;
        if (closed == nullptr) {
            // The definitions sharing a path came from one dlopen, so one dlclose matches it.
            closed = definition->module;
            dlclose(closed);
        }
        // The entry pointer stays set but is stale after the close; this null is what makes
        // Extension_CallExternal return early.
        definition->module = nullptr;
    }
}

int32_t ExternalDefinitions_Count() { return static_cast<int32_t>(s_definitions.size()); }

const ExternalDefinition* ExternalDefinitions_Get(int32_t index) {
    if (index < 0 || index >= ExternalDefinitions_Count()) return nullptr;
    return s_definitions[static_cast<size_t>(index)].get();
}

void ExternalDefinitions_Resize(int32_t count) {
    if (count < 0) count = 0;
    // Only ever shrinks: growing would add null pointers, which LoadedModule and Extension_FreeDll
    // dereference.
    if (count < ExternalDefinitions_Count()) s_definitions.resize(static_cast<size_t>(count));
    if (count == 0) s_definitions.shrink_to_fit();
}
