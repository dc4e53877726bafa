/*
 * Calls a function whose signature is known only at run time, by choosing among calls compiled in
 * advance. Templates produce one thunk per supported signature, and constexpr tables hold their
 * addresses. Extension_Invoke checks the signature, picks a thunk by result kind, argument count
 * and, for short lists, a bit mask of the text arguments, then runs it. The thunk casts the entry
 * point, unpacks the argument unions and stores the result.
 */
#include "Files/Extension/Extension_Thunks.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

using Thunk = void (*)(void* entry, const ExternalArgument* args, ExternalResult* out);

template <bool IsText>
using ArgType = std::conditional_t<IsText, const char*, double>;

template <bool IsText>
ArgType<IsText> Take(const ExternalArgument& a) {
    if constexpr (IsText)
        return a.text;
    else
        return a.real;
}

// Writes only the field that matches R; the other keeps the default Extension_Invoke gave it.
template <typename R>
void Store(R value, ExternalResult* out) {
    if constexpr (std::is_same_v<R, double>)
        out->real = value;
    else
        out->text = value;
}

constexpr bool TextAt(uint32_t mask, size_t i) { return ((mask >> i) & 1u) != 0; }

// --- up to 4 arguments: bit i of Mask set when argument i is a text ---

template <typename R, uint32_t Mask, size_t... I>
void CallSmall(void* entry, const ExternalArgument* args, ExternalResult* out, std::index_sequence<I...>) {
    using Function = R (*)(ArgType<TextAt(Mask, I)>...);
    // The index pack pairs each argument with its mask bit. With three arguments and Mask 5
    // (binary 101) the entry is called as R(const char*, double, const char*).
    Store<R>(reinterpret_cast<Function>(entry)(Take<TextAt(Mask, I)>(args[I])...), out);
}

template <typename R, size_t N, uint32_t Mask>
void SmallThunk(void* entry, const ExternalArgument* args, ExternalResult* out) {
    CallSmall<R, Mask>(entry, args, out, std::make_index_sequence<N>{});
}

// Four arguments give 2^4 = 16 masks. Rows for fewer arguments fill only their first 2^N slots and
// leave the rest null; TextMask sets no bit at or above argc, so those are not reached.
constexpr size_t kSmallMasks = size_t{1} << kExternalMaxTextArguments;
using SmallRow = std::array<Thunk, kSmallMasks>;

template <typename R, size_t N, uint32_t... Masks>
constexpr SmallRow MakeSmallRow(std::integer_sequence<uint32_t, Masks...>) {
    SmallRow row{};
    ((row[Masks] = &SmallThunk<R, N, Masks>), ...);
    return row;
}

template <typename R>
constexpr std::array<SmallRow, kExternalMaxTextArguments + 1> kSmall = {
    MakeSmallRow<R, 0>(std::make_integer_sequence<uint32_t, 1>{}),
    MakeSmallRow<R, 1>(std::make_integer_sequence<uint32_t, 2>{}),
    MakeSmallRow<R, 2>(std::make_integer_sequence<uint32_t, 4>{}),
    MakeSmallRow<R, 3>(std::make_integer_sequence<uint32_t, 8>{}),
    MakeSmallRow<R, 4>(std::make_integer_sequence<uint32_t, 16>{}),
};

// --- 5 to 16 arguments, every one a double ---

template <size_t>
using Real = double;

template <typename R, size_t... I>
void CallWide(void* entry, const ExternalArgument* args, ExternalResult* out, std::index_sequence<I...>) {
    using Function = R (*)(Real<I>...);
    // Reads .real unconditionally, which holds because Extension_SignatureSupported rejects texts
    // in lists this long.
    Store<R>(reinterpret_cast<Function>(entry)(args[I].real...), out);
}

template <typename R, size_t N>
void WideThunk(void* entry, const ExternalArgument* args, ExternalResult* out) {
    CallWide<R>(entry, args, out, std::make_index_sequence<N>{});
}

using WideTable = std::array<Thunk, kExternalMaxArguments + 1>;

template <typename R, size_t... N>
constexpr WideTable MakeWideTable(std::index_sequence<N...>) {
    WideTable table{};
    ((table[N] = &WideThunk<R, N>), ...);
    return table;
}

// One slot more than the maximum lets the argument count index the table directly. Slots 0 to 4
// are filled too, but Extension_Invoke takes those counts from kSmall.
template <typename R>
constexpr WideTable kWide = MakeWideTable<R>(std::make_index_sequence<kExternalMaxArguments + 1>{});

uint32_t TextMask(int32_t argc, const bool* argIsText) {
    uint32_t mask = 0;
    // Text, real, text gives 1 | 4 = 5.
    for (int32_t i = 0; i < argc; ++i)
        if (argIsText[i]) mask |= 1u << i;
    return mask;
}

}  // namespace

bool Extension_SignatureSupported(int32_t argc, const bool* argIsText) {
    if (argc < 0 || argc > kExternalMaxArguments) return false;
    if (argc <= kExternalMaxTextArguments) return true;
    for (int32_t i = 0; i < argc; ++i)
        if (argIsText[i]) return false;
    return true;
}

bool Extension_Invoke(void* entry, int32_t argc, const bool* argIsText, bool resultIsText,
                      const ExternalArgument* args, ExternalResult* out) {
    *out = ExternalResult{};
    // This check also bounds the table lookups below, and *out is already reset, so a refused call
    // leaves 0.0 and a null text.
    if (entry == nullptr || !Extension_SignatureSupported(argc, argIsText)) return false;
    const size_t count = static_cast<size_t>(argc);
    Thunk thunk;
    if (argc <= kExternalMaxTextArguments) {
        const uint32_t mask = TextMask(argc, argIsText);
        thunk = resultIsText ? kSmall<const char*>[count][mask] : kSmall<double>[count][mask];
    } else {
        thunk = resultIsText ? kWide<const char*>[count] : kWide<double>[count];
    }
    thunk(entry, args, out);
    return true;
}
