// Binding the packages at start-up, finding and calling their functions by
// id, and their initialisation and finalisation functions.
//
// Function ids come from the container, so they live in a sparse lookup: a
// huge id costs one entry like any other.

#include <cstdio>
#include <unordered_map>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Services.h"
#include "Files/Code/Code_Value.h"
#include "Files/Extension/Extension_External.h"
#include "Files/Extension/Extension_Package.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"
#include "Files/Run/Run_Shutdown.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Script/Script_Main.h"
#include "Platform/Random.h"

namespace {

// What Extension_Packages_CallFunction does with a bound id: External goes to
// Extension_CallExternal, anything else makes it return false.
enum class CallRoute : int32_t {
    External = 0,   // through its external definition (-1: calls nothing)
    NotCallable = 2,
};

// The defaults describe an unbound id: the external route with definition -1.
// Extension_Packages_CallFunction uses such a value for ids missing from the lookup.
struct BoundFunction {
    const CExtensionFunction* function = nullptr;
    int32_t definition = -1;
    CallRoute route = CallRoute::External;
};

// Entries can be null: a zero offset in the container leaves one, and so does a package dropped by
// Extension_Prepare. Each loop over the list has to test for it.
std::vector<std::unique_ptr<CExtensionPackage>> s_packages;
// The values point at functions stored inside s_packages, so the file and function vectors must
// not be resized while anything is bound.
std::unordered_map<int32_t, BoundFunction> s_bound;
// Upper limit for callable ids; -1 while nothing is bound, which makes every call fail the range
// test.
int32_t s_highestId = -1;

constexpr int32_t kTempNameRange = 999;

bool IsMakerPackage(const CExtensionPackage& package) { return package.name == kExtensionMakerPackage; }

// Ties a function to its package and records how its id is called. If two functions share an id,
// the one bound last wins.
void BindFunction(CExtensionPackage* package, const CExtensionFile& file, CExtensionFunction& function) {
    function.package = package;
    BoundFunction& bound = s_bound[function.id];
    // Kinds of file that match neither branch below keep this entry, so their functions can be
    // called but do nothing.
    bound = BoundFunction{&function, -1, CallRoute::External};
    if (file.kind == kExtensionFileLibrary) {
        bool argIsText[kExtensionArgumentKinds] = {};
        const int32_t argc = function.argumentCount;
        // The argument count comes from the container and may exceed the number of kinds stored,
        // so both limits apply.
        for (int32_t i = 0; i < argc && i < kExtensionArgumentKinds; ++i)
            argIsText[i] = function.ArgumentKind(i) == kExtensionKindText;
        bound.definition = Extension_DefineExternal(file.fileName.c_str(), function.externalName.c_str(),
                                                    function.callKind == kExtensionCallKindCdecl ? 0 : 1, argc, argIsText,
                                                    function.resultKind == kExtensionKindText);
    } else if (file.kind == kExtensionFileUncallable) {
        function.text.clear();
        // This route is what makes a later call return false instead of reaching
        // Extension_CallExternal.
        bound.route = CallRoute::NotCallable;
    }
}

// One file's initialisation or finalisation function; false after its fatal error.
bool RunFileFunction(const CExtensionPackage& package, const std::string& name, const char* missingFormat) {
    // Both functions are optional, and a file that names none counts as a success.
    if (name.empty()) return true;
    // Scripts need an instance to run on, and no room instance is involved here, so a temporary
    // one serves as both self and other.
    auto* temp = new CInstance(0.0f, 0.0f, 0, 0, false);
    ScriptValue result = ScriptValue_Real(0.0);
    bool ran = true;
    // Scripts are searched first, so a script hides a package function of the same name.
    if (const int32_t script = Script_Find(name.c_str()); script >= 0) {
        if (!Script_Call(script, temp, temp, 0, &result, nullptr)) {
            Error_Display(Code_GetErrorText(), true);
            ran = false;
        }
    } else if (const CExtensionFunction* function = ExtensionPackage_FindFunction(package, name.c_str())) {
        Extension_Packages_CallFunction(function->id, 0, nullptr, &result);
    } else {
        // snprintf cuts an overlong name to fit; missingFormat must hold exactly one %s.
        char text[1024];
        std::snprintf(text, sizeof text, missingFormat, name.c_str());
        Error_Display(text, true);
        ran = false;
    }
    // Failures are carried in ran rather than returned at once, so that the result and the
    // temporary instance are released on every path.
    ScriptValue_Free(&result);
    delete temp;
    return ran;
}

// Goes through packages and their files in load order and stops at the first failure: if the
// second of three files fails, the third never runs.
bool RunFileFunctions(bool init) {
    for (const auto& package : s_packages) {
        if (package == nullptr) continue;
        for (const CExtensionFile& file : package->files) {
            const bool ran = init ? RunFileFunction(*package, file.initFunction, "Could not locate initialization function %s")
                                  : RunFileFunction(*package, file.finalFunction, "Could not locate finalization function %s");
            if (!ran) return false;
        }
    }
    return true;
}

// The game start stops at a failed initialisation: the process then ends
// with a failure status once the start has unwound, unless another game
// waits for this one to return to it.
bool StartGameInit() {
    if (Extension_RunInitFunctions()) return true;
    if (!g_GameReturnPending) Runner_RequestProcessEnd(kExitRuntimeError);
    return false;
}

}  // namespace

// Hands out the list itself, not a copy; Extension_Load assigns the newly read packages through
// it.
std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages() { return s_packages; }

// The temporary name lasts only until the reader finds a name in the package's record; a record
// without one keeps it.
std::unique_ptr<CExtensionPackage> ExtensionPackage_New() {
    auto package = std::make_unique<CExtensionPackage>();
    package->name = "temp" + std::to_string(Random_Int(kTempNameRange));
    return package;
}

const CExtensionFunction* ExtensionFile_FindFunction(const CExtensionFile& file, const char* name) {
    // Comparing a std::string with a null pointer is undefined, so null has to be turned away
    // first.
    if (name == nullptr) return nullptr;
    for (const CExtensionFunction& function : file.functions)
        if (function.name == name) return &function;
    return nullptr;
}

// Files are searched in order and the first match wins. The pointer refers into the package and
// lasts only as long as it does.
const CExtensionFunction* ExtensionPackage_FindFunction(const CExtensionPackage& package, const char* name) {
    for (const CExtensionFile& file : package.files)
        if (const CExtensionFunction* function = ExtensionFile_FindFunction(file, name)) return function;
    return nullptr;
}

// Runs after loading and before any call by id. The first pass drops the maker package and defines
// constants, the second binds what remains.
bool Extension_Prepare() {
    for (auto& package : s_packages) {
        if (package == nullptr) continue;
        if (IsMakerPackage(*package)) {
            package.reset();
            continue;
        }
        for (const CExtensionFile& file : package->files)
            for (const CExtensionConstant& constant : file.constants)
                Code_Constant_Define(constant.name.c_str(), constant.value.c_str());
    }
    // Starting from an empty lookup lets this run again without keeping pointers or ids from an
    // earlier set of packages.
    s_bound.clear();
    s_highestId = -1;
    for (auto& package : s_packages) {
        if (package == nullptr) continue;
        for (CExtensionFile& file : package->files)
            for (CExtensionFunction& function : file.functions) {
                if (function.id > s_highestId) s_highestId = function.id;
                BindFunction(package.get(), file, function);
            }
    }
    return true;
}

int32_t Extension_Packages_FindFunction(const char* name) {
    if (name == nullptr) return -1;
    for (const auto& package : s_packages) {
        // The maker package is skipped here too, because it stays in the list until
        // Extension_Prepare has run.
        if (package == nullptr || IsMakerPackage(*package)) continue;
        if (const CExtensionFunction* function = ExtensionPackage_FindFunction(*package, name)) return function->id;
    }
    return -1;
}

bool Extension_Packages_CallFunction(int32_t id, int32_t argc, ScriptValue* args, ScriptValue* result) {
    // With ids 3 and 10 bound, 11 and -1 return false here, while 7 passes and takes the unbound
    // entry below: nothing is called, yet the result is true.
    if (id < 0 || id > s_highestId) return false;
    // An id below the highest that no function has is unbound: it calls nothing.
    const auto found = s_bound.find(id);
    // Taken by value, so the call below does not depend on the entry staying in s_bound.
    const BoundFunction bound = found != s_bound.end() ? found->second : BoundFunction{};
    if (bound.route != CallRoute::External) return false;
    Extension_CallExternal(bound.definition, argc, args, result);
    return true;
}

bool Extension_RunInitFunctions() { return RunFileFunctions(true); }
bool Extension_RunFinalFunctions() { return RunFileFunctions(false); }

// The lookup goes first because its entries point into the packages freed after it.
void Extension_FreePackages() {
    s_bound.clear();
    s_highestId = -1;
    s_packages.clear();
    s_packages.shrink_to_fit();
}

int32_t Extension_HighestId() { return s_highestId; }

// Hooks the extension code into the runner's service tables. The hooks follow a package's life:
// the chunk reader fills the list, prepare binds it, init runs the start functions, calls go by
// id, final runs the closing functions, and free empties everything.
void Extension_Install() {
    GameData_SetChunkReader(GameData_Tag("EXTN"), Extension_Load);
    g_GameDataServices.extensionsFree = Extension_FreePackages;
    g_RunServices.extensionPrepare = Extension_Prepare;
    g_RunnerServices.extensionFindFunction = Extension_Packages_FindFunction;
    g_RunnerServices.extensionCallFunction = Extension_Packages_CallFunction;
    g_RoomRunServices.extensionsInit = StartGameInit;
    g_RoomRunServices.extensionsFinal = Extension_RunFinalFunctions;
}
