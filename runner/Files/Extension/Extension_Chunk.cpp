// The EXTN reader: packages, files and functions from the container. Every
// record, text and count is checked against the container before anything
// is built, and what is built is charged to the container's load budget.

#include <cstring>

#include "Files/Extension/Extension_Package.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_View.h"
#include "Platform/Console.h"

namespace {

constexpr uint64_t kPackageHeader = 16;   // name, second, third, file count
constexpr uint64_t kFileHeader = 20;      // name, final, init, kind, function count
constexpr uint64_t kFunctionHeader = 24;  // name, id, call kind, result kind, external name, argument count

// Walks package, file and function records by their offsets from the start of the container. Each
// level checks its record and table, charges the budget, and only then resizes and fills; the
// first failure returns false through all levels.
class ExtnReader {
public:
    explicit ExtnReader(const ByteView& container) : m_container(container) {}

    bool Package(uint32_t offset, CExtensionPackage* package) {
        // Reading before the range check works because Word gives 0 past the end. The 64-bit sum
        // keeps an offset near the 32-bit limit from wrapping round.
        const uint32_t files = Word(offset + 12ull);
        // The fixed header was covered by the offset table check in Extension_Load; this adds the
        // file table. Three files need 16 + 12 = 28 bytes.
        if (!m_container.Contains(offset, kPackageHeader + uint64_t{files} * 4))
            return Bad("package", offset, "has a file table past the end of the game data");
        // Charged before the resize, so an excessive count is refused before memory is taken for
        // it.
        if (!GameData_Charge(files, sizeof(CExtensionFile))) return false;
        const char* name = nullptr;
        if (!Text(offset, &name, "package") || !Text(offset + 4, &package->second, "package") ||
            !Text(offset + 8, &package->third, "package"))
            return false;
        // A package without a name text keeps the temporary one from ExtensionPackage_New.
        if (name != nullptr) package->name = name;
        package->files.resize(files);
        for (uint32_t f = 0; f < files; ++f) {
            const uint32_t file = Word(offset + kPackageHeader + 4ull * f);
            // A zero offset leaves a default file in its place, so the files after it keep their
            // positions.
            if (file != 0 && !File(file, &package->files[f])) return false;
        }
        return true;
    }

private:
    bool File(uint32_t offset, CExtensionFile* file) {
        // File offsets come from inside a package record, which the offset table check does not
        // cover, so the header is tested here before its count is used.
        if (!GameData_RecordFits(m_container, offset, kFileHeader))
            return Bad("file", offset, "lies past the end of the game data");
        const uint32_t functions = Word(offset + 16ull);
        if (!m_container.Contains(offset, kFileHeader + uint64_t{functions} * 4))
            return Bad("file", offset, "has a function table past the end of the game data");
        if (!GameData_Charge(functions, sizeof(CExtensionFunction))) return false;
        if (!Text(offset, &file->fileName, "file") || !Text(offset + 4, &file->finalFunction, "file") ||
            !Text(offset + 8, &file->initFunction, "file"))
            return false;
        file->kind = static_cast<int32_t>(Word(offset + 12ull));
        file->functions.resize(functions);
        for (uint32_t n = 0; n < functions; ++n) {
            const uint32_t function = Word(offset + kFileHeader + 4ull * n);
            if (function != 0 && !Function(function, &file->functions[n])) return false;
        }
        return true;
    }

    bool Function(uint32_t offset, CExtensionFunction* function) {
        if (!GameData_RecordFits(m_container, offset, kFunctionHeader))
            return Bad("function", offset, "lies past the end of the game data");
        const uint32_t arguments = Word(offset + 20ull);
        // The whole argument table must lie inside the container, even though only the first
        // kExtensionArgumentKinds entries are kept.
        if (!m_container.Contains(offset, kFunctionHeader + uint64_t{arguments} * 4))
            return Bad("function", offset, "has argument kinds past the end of the game data");
        const auto id = static_cast<int32_t>(Word(offset + 4ull));
        // Negative ids cannot be called, and -1 is the answer for "not found" in
        // Extension_Packages_FindFunction.
        if (id < 0) return Bad("function", offset, "has a negative id");
        if (!Text(offset, &function->name, "function") || !Text(offset + 16, &function->externalName, "function"))
            return false;
        function->id = id;
        function->callKind = static_cast<int32_t>(Word(offset + 8ull));
        function->resultKind = static_cast<int32_t>(Word(offset + 12ull));
        function->argumentCount = static_cast<int32_t>(arguments);
        // The full count is stored above, so argumentCount can be larger than the number of kinds
        // held.
        for (uint32_t a = 0; a < arguments && a < kExtensionArgumentKinds; ++a)
            function->argumentKinds[a] = static_cast<int32_t>(Word(offset + kFunctionHeader + 4ull * a));
        return true;
    }

    uint32_t Word(uint64_t at) const { return m_container.U32Or0(at); }

    // The text a record's word at `at` refers to (none: null).
    bool Text(uint64_t at, const char** out, const char* what) {
        if (!GameData_ReadString(m_container, Word(at), out))
            return Bad(what, static_cast<uint32_t>(at), "has a text past the end of the game data");
        // An absent text succeeds at no cost; a present one is charged by its length.
        return *out == nullptr || GameData_Charge(1, std::strlen(*out));
    }
    // Leaves the string unchanged when the record refers to no text.
    bool Text(uint64_t at, std::string* out, const char* what) {
        const char* text = nullptr;
        if (!Text(at, &text, what)) return false;
        if (text != nullptr) *out = text;
        return true;
    }

    // Always returns false, so a check can log and fail in a single return statement.
    static bool Bad(const char* what, uint32_t offset, const char* why) {
        TraceConsole->Output("Bad game data: EXTN %s record at %u %s\n", what, offset, why);
        return false;
    }

    ByteView m_container;
};

}  // namespace

// Reads the whole chunk into a local list and replaces the current packages only at the end, so a
// bad record leaves the loaded set untouched. The new functions cannot be called until
// Extension_Prepare binds them.
bool Extension_Load(uint8_t* body, uint32_t length, uint8_t*) {
    const ByteView container = GameData_Container();
    uint32_t count = 0;
    if (!GameData_CheckOffsetTable(container, ByteView{body, length}, kPackageHeader, &count)) {
        TraceConsole->Output("Bad game data: EXTN has a package record outside the game data\n");
        return false;
    }
    if (!GameData_Charge(count, sizeof(CExtensionPackage))) return false;

    std::vector<std::unique_ptr<CExtensionPackage>> packages(count);
    ExtnReader reader(container);
    const ByteView chunk{body, length};
    for (uint32_t p = 0; p < count; ++p) {
        // The chunk is a count followed by 32-bit offsets, so the entry for package 2 is at byte
        // 12.
        const uint32_t offset = chunk.U32Or0(4 + 4ull * p);
        // A zero offset keeps a null slot, which the loops over the packages skip.
        if (offset == 0) continue;
        packages[p] = ExtensionPackage_New();
        if (!reader.Package(offset, packages[p].get())) return false;
    }
    // This also clears the id lookup, whose entries point into the packages about to be replaced.
    Extension_FreePackages();
    Extension_Packages() = std::move(packages);
    return true;
}
