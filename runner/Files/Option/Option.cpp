/*
 * Reads the OPTN chunk into g_GameOptions: on/off options as bits of one 64-bit word, several
 * numbers, the window colour and a list of named constants. The sign of the first word picks one
 * of two layouts, and both fill the same fields. The constants are checked and charged to the
 * budget before any option is written, so a refused chunk leaves the options as they were. Both
 * the defaults and a successful load end by publishing the bits that other modules keep copies of.
 */
#include "Files/Option/Option.h"

#include <cstring>
#include <initializer_list>

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Runner/GameData_Budget.h"
#include "Files/Runner/GameData_Chunks.h"
#include "Files/Runner/GameData_Services.h"
#include "Files/Runner/GameHeader.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Switches.h"

GameOptions g_GameOptions;

namespace {

// Widened before the shift, since shifting a plain int could not reach the upper half of the word.
constexpr uint64_t Bit(int n) { return static_cast<uint64_t>(1) << n; }

// Bits the defaults leave alone.
constexpr uint64_t kKeptByDefaults = Bit(kOptionNewAudio) | Bit(23) | Bit(24) | Bit(25);
// Bits in neither this mask nor kKeptByDefaults are cleared by Option_SetDefaults.
constexpr uint64_t kDefaultBits = Bit(kOptionShowCursor) | Bit(9) | Bit(10) | Bit(11) | Bit(12) | Bit(13) |
                                  Bit(14) | Bit(16) | Bit(18);

constexpr uint32_t kNewFormVersion = 2;
// In both forms the word just before the constants, at 60 or 140, holds their count.
constexpr uint32_t kNewConstantsAt = 64;
constexpr uint32_t kOldConstantsAt = 144;

// Old form: the option bit stored in the word at each offset.
struct OldBit {
    uint32_t offset;
    int bit;
};
// The offsets skipped here, such as 20, 32 and 40, hold numbers or the colour, which LoadOldForm
// reads itself. Bit 19 has no entry, and neither form writes it.
constexpr OldBit kOldBits[] = {
    {0, 0},   {4, 1},   {8, 2},   {12, 3},  {16, 4},  {24, 5},  {28, 6},   {36, 7},   {52, 8},   {60, 9},
    {64, 10}, {68, 11}, {72, 12}, {76, 13}, {80, 14}, {88, 15}, {92, 16},  {108, 17}, {116, 18}, {124, 20},
    {128, 21}, {132, 22},
};

void FreeConstants() {
    for (int32_t i = 0; i < g_GameOptions.constantCount; ++i) {
        MemoryManager_Free(g_GameOptions.constantNames[i]);
        MemoryManager_Free(g_GameOptions.constantValues[i]);
    }
    MemoryManager_Free(g_GameOptions.constantNames);
    MemoryManager_Free(g_GameOptions.constantValues);
    // Reset together with the count, so a second call has no entries to walk.
    g_GameOptions.constantNames = nullptr;
    g_GameOptions.constantValues = nullptr;
    g_GameOptions.constantCount = 0;
}

void SetBit(int bit, bool on) {
    if (on) g_GameOptions.bits |= Bit(bit);
    else g_GameOptions.bits &= ~Bit(bit);
}

// The switches other modules keep for themselves follow the bits.
void PublishBits() {
    // These are copies, so any code that changes the bits has to publish them again.
    g_ErrorsAreFatal = Option_IsSet(kOptionErrorsFatal);
    g_UnsetVariableOption = Option_IsSet(kOptionUnsetVariableError);
}

// Every constant's name and value must be a text inside the container, and
// their copies (many constants may name one long text) fit the container's budget.
OptionLoadResult CheckConstants(const ByteView& body, uint32_t at, uint32_t count) {
    // Each constant takes 8 bytes, a name offset and a value offset. The product is 64-bit, so a
    // huge count cannot wrap round to a small size.
    if (!body.Contains(at, static_cast<uint64_t>(count) * 8)) return OptionLoadResult::Malformed;
    const ByteView container = GameData_Container();
    // Pays for the two pointer arrays; the texts are charged one constant at a time below.
    if (!GameData_Charge(count, 2 * sizeof(char*))) return OptionLoadResult::OverBudget;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameAt = 0, valueAt = 0;
        const char* name = nullptr;
        const char* value = nullptr;
        body.ReadU32(at + 8 * static_cast<uint64_t>(i), &nameAt);
        body.ReadU32(at + 8 * static_cast<uint64_t>(i) + 4, &valueAt);
        if (!GameData_ReadString(container, nameAt, &name) || !GameData_ReadString(container, valueAt, &value))
            return OptionLoadResult::Malformed;
        // Counts the terminators: the name "AB" with the value "1" costs 3 + 2 = 5 bytes. A null
        // text costs nothing and is later stored as null.
        const uint64_t copies = (name != nullptr ? strlen(name) + 1 : 0) + (value != nullptr ? strlen(value) + 1 : 0);
        if (!GameData_Charge(1, copies)) return OptionLoadResult::OverBudget;
    }
    return OptionLoadResult::Loaded;
}

// Relies on CheckConstants having passed for the same arguments, so the reads are not tested
// again.
void CopyConstants(const ByteView& body, uint32_t at, uint32_t count) {
    // Comes before the test for zero, so a chunk without constants still drops the earlier ones.
    FreeConstants();
    if (count == 0) return;
    const ByteView container = GameData_Container();
    g_GameOptions.constantNames = static_cast<char**>(MEM_ALLOC(count * sizeof(char*)));
    g_GameOptions.constantValues = static_cast<char**>(MEM_ALLOC(count * sizeof(char*)));
    g_GameOptions.constantCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameAt = 0, valueAt = 0;
        const char* name = nullptr;
        const char* value = nullptr;
        body.ReadU32(at + 8 * static_cast<uint64_t>(i), &nameAt);
        body.ReadU32(at + 8 * static_cast<uint64_t>(i) + 4, &valueAt);
        GameData_ReadString(container, nameAt, &name);
        GameData_ReadString(container, valueAt, &value);
        g_GameOptions.constantNames[i] = name != nullptr ? MEM_STRDUP(name) : nullptr;
        g_GameOptions.constantValues[i] = value != nullptr ? MEM_STRDUP(value) : nullptr;
        // If the name occurs twice, the later constant wins. Without it the version keeps the
        // value it had, which is 0 after Option_SetDefaults.
        if (name != nullptr && strcmp(name, "VersionMajor") == 0) g_GameOptions.versionMajor = Option_ParseInt(value);
        if (name != nullptr && strcmp(name, "VersionMinor") == 0) g_GameOptions.versionMinor = Option_ParseInt(value);
    }
}

// Points into the container instead of copying, so the result is usable only while the container's
// memory stays. Offset 0 means no address.
uint8_t* ContainerAddress(uint32_t offset) {
    const ByteView container = GameData_Container();
    return offset != 0 ? container.At(offset, 1) : nullptr;
}

void SetWindowColour(uint32_t colour) {
    // Stored even when no window service is installed, so the colour is not lost.
    g_GameOptions.windowColour = colour;
    if (g_GameDataServices.windowSetColour != nullptr) g_GameDataServices.windowSetColour(colour);
}

// Option_Load has already read the count at 60, so the body covers bytes 0 .. 63 and the field
// reads here need no tests.
void LoadNewForm(const ByteView& body, uint32_t count) {
    uint64_t word = 0;
    body.ReadU64(8, &word);
    const auto from = [word](int bit) { return (word & Bit(bit)) != 0; };
    // g_ForceWindowed beats the stored bit 0, here and in the old form.
    SetBit(0, from(0) && !g_ForceWindowed);
    for (int bit : {1, 2, 3, 4}) SetBit(bit, from(bit));
    body.ReadI32(16, &g_GameOptions.number16);
    SetBit(5, from(5));
    SetBit(6, from(6));
    uint32_t colour = 0;
    body.ReadU32(20, &colour);
    SetWindowColour(colour);
    SetBit(7, from(7));
    body.ReadI32(24, &g_GameOptions.colourDepthCode);
    body.ReadI32(28, &g_GameOptions.resolutionCode);
    body.ReadI32(32, &g_GameOptions.frequencyCode);
    SetBit(8, from(8));
    body.ReadI32(36, &g_GameOptions.number36);
    for (int bit = 9; bit <= 14; ++bit) SetBit(bit, from(bit));
    body.ReadI32(40, &g_GameOptions.number40);
    for (int bit : {15, 24, 25, 16}) SetBit(bit, from(bit));
    uint32_t address = 0, value56 = 0;
    body.ReadU32(52, &address);
    g_GameOptions.address52 = ContainerAddress(address);
    SetBit(17, from(17));
    body.ReadU32(56, &value56);
    g_GameOptions.switch56 = value56 != 0;
    for (int bit : {18, 20, 21, 22}) SetBit(bit, from(bit));
    // Up to header version 4 the bit keeps the value it had; the old form does the same.
    if (g_HeaderVersion > 4) SetBit(23, from(23));
    CopyConstants(body, kNewConstantsAt, count);
}

void LoadOldForm(const ByteView& body, uint32_t count) {
    const auto word = [&body](uint32_t offset) {
        uint32_t value = 0;
        body.ReadU32(offset, &value);
        return value;
    };
    // Any non-zero word turns its option on: a 7 at offset 24 sets bit 5.
    for (const OldBit& entry : kOldBits) SetBit(entry.bit, word(entry.offset) != 0);
    if (word(0) != 0 && g_ForceWindowed) SetBit(0, false);
    g_GameOptions.number16 = static_cast<int32_t>(word(20));
    SetWindowColour(word(32));
    g_GameOptions.colourDepthCode = static_cast<int32_t>(word(40));
    g_GameOptions.resolutionCode = static_cast<int32_t>(word(44));
    g_GameOptions.frequencyCode = static_cast<int32_t>(word(48));
    g_GameOptions.number36 = static_cast<int32_t>(word(56));
    g_GameOptions.number40 = static_cast<int32_t>(word(84));
    // The old form has no words for these two, so they are cleared rather than left over from
    // before.
    SetBit(24, false);
    SetBit(25, false);
    g_GameOptions.address52 = ContainerAddress(word(104));
    g_GameOptions.switch56 = word(112) != 0;
    if (g_HeaderVersion > 4) SetBit(23, word(136) != 0);
    CopyConstants(body, kOldConstantsAt, count);
}

}  // namespace

// The range is tested first because a shift by a negative count or by 64 and more is undefined;
// such bits read as off.
bool Option_IsSet(int bit) { return bit >= 0 && bit < 64 && (g_GameOptions.bits & Bit(bit)) != 0; }

void Option_SetDefaults() {
    // If bits 20 and 23 were both set before, 23 survives and 20 is cleared.
    g_GameOptions.bits = (g_GameOptions.bits & kKeptByDefaults) | kDefaultBits;
    g_GameOptions.number16 = 100;
    g_GameOptions.windowColour = 0xFFFFFF;
    g_GameOptions.colourDepthCode = 0;
    g_GameOptions.resolutionCode = 0;
    g_GameOptions.frequencyCode = 0;
    g_GameOptions.number36 = 0;
    g_GameOptions.number40 = 0;
    g_GameOptions.address52 = nullptr;
    g_GameOptions.switch56 = true;
    g_GameOptions.versionMajor = 0;
    g_GameOptions.versionMinor = 0;
    FreeConstants();
    g_ShowErrorDialogs = true;  // so -noerrors lasts only until the game's options are read
    PublishBits();
}

OptionLoadResult Option_Load(uint8_t* body, uint32_t length) {
    const ByteView view{body, length};
    int32_t first = 0;
    if (body == nullptr || !view.ReadI32(0, &first)) return OptionLoadResult::Malformed;
    // In the old form this word is the switch for bit 0; a negative value marks the new form.
    const bool newForm = first < 0;
    uint32_t count = 0;
    if (newForm) {
        uint32_t version = 0;
        if (!view.ReadU32(4, &version)) return OptionLoadResult::Malformed;
        // Decided before anything is written. Option_LoadChunk accepts this result, so loading
        // goes on with the options as they stand.
        if (version != kNewFormVersion) return OptionLoadResult::WrongVersion;
        if (!view.ReadU32(kNewConstantsAt - 4, &count)) return OptionLoadResult::Malformed;
        const OptionLoadResult constants = CheckConstants(view, kNewConstantsAt, count);
        if (constants != OptionLoadResult::Loaded) return constants;
        LoadNewForm(view, count);
    } else {
        if (!view.ReadU32(kOldConstantsAt - 4, &count)) return OptionLoadResult::Malformed;
        const OptionLoadResult constants = CheckConstants(view, kOldConstantsAt, count);
        if (constants != OptionLoadResult::Loaded) return constants;
        LoadOldForm(view, count);
    }
    PublishBits();
    return OptionLoadResult::Loaded;
}

bool Option_LoadChunk(uint8_t* body, uint32_t length) {
    switch (Option_Load(body, length)) {
        case OptionLoadResult::Loaded:
        case OptionLoadResult::WrongVersion:
            return true;
        case OptionLoadResult::OverBudget:
            return false;  // the budget logged why
        case OptionLoadResult::Malformed:
            break;
    }
    TraceConsole->Output("Bad game data: OPTN fields or constants lie outside the chunk\n");
    return false;
}

// Takes blanks, one optional sign and then digits, stopping at the first other character: "12abc"
// gives 12, "1.5" gives 1 and "abc" gives 0.
int32_t Option_ParseInt(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Holding at 2147483648, one above INT32_MAX, lets "-2147483648" come out exactly, while
        // the positive text is cut to 2147483647 below. The next digit makes at most 21474836489,
        // far inside 64 bits.
        if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;  // clamp, keep reading digits
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

// Only the constants are owned here; address52 points into the container and must not be freed.
void Option_Free() { FreeConstants(); }
