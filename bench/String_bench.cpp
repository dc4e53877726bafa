// String built-ins: concatenation, string_pos and string_replace_all on
// texts of a few kilobytes, ASCII and accented.

#include <benchmark/benchmark.h>

#include <string>

#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Value.h"
#include "Files/Function/Function_String.h"
#include "Platform/MemoryManager.h"

namespace {

// The caller owns the string in the returned value and releases it with ScriptValue_Free. The text
// goes over as a C string, so it would end at a zero byte.
ScriptValue MakeString(const std::string& text) {
    ScriptValue v = ScriptValue_Undefined();
    ScriptValue_SetString(&v, text.c_str());
    return v;
}

// "word 0, word 1, ..." up to about `bytes` bytes; accented words when asked.
std::string Words(size_t bytes, bool accented) {
    std::string text;
    // Size is tested before a word is added, so the text ends on a whole word and may run over:
    // 1,024 asked gives 114 words, 1,030 bytes. Both word forms take five bytes, so accented and
    // plain texts have equal byte counts but different character counts.
    for (int i = 0; text.size() < bytes; ++i) text += (accented ? "m\xC3\xB6t " : "word ") + std::to_string(i) + ", ";
    return text;
}

// s = s + piece, as compiled code concatenates two string values.
void BM_String_ConcatValues(benchmark::State& state) {
    const auto pieces = static_cast<int>(state.range(0));
    ScriptValue piece = MakeString("piece-of-text ");
    for (auto _ : state) {
        ScriptValue text = MakeString("");
        for (int i = 0; i < pieces; ++i) {
            ScriptValue joined = ScriptValue_Undefined();
            // The sum goes into a separate value because text is still an operand; only afterwards
            // can the old text be freed.
            ScriptValue_Add(&joined, &text, &piece);
            ScriptValue_Free(&text);
            // The plain copy hands the string on to text, so joined must not be freed too.
            text = joined;
        }
        benchmark::DoNotOptimize(text.str);
        ScriptValue_Free(&text);
    }
    ScriptValue_Free(&piece);
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_String_ConcatValues)->Arg(16)->Arg(256);

// The plain append the library's own builders use.
void BM_String_Append(benchmark::State& state) {
    const auto pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Starts null, and each append updates the pointer through its address.
        char* text = nullptr;
        for (int i = 0; i < pieces; ++i) String_Append(&text, "piece-of-text ");
        benchmark::DoNotOptimize(text);
        MemoryManager_Free(text);
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_String_Append)->Arg(16)->Arg(256);

// string_pos of a needle near the end of the text.
void BM_String_Pos(benchmark::State& state) {
    const bool accented = state.range(1) != 0;
    std::string haystack = Words(static_cast<size_t>(state.range(0)), accented);
    // Words never yields these letters, so the only match lies at the very end and the search
    // passes over the whole text.
    haystack += "needle";
    ScriptValue args[2] = {MakeString("needle"), MakeString(haystack)};
    for (auto _ : state) {
        ScriptValue result = ScriptValue_Undefined();
        F_StringPos(&result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.real);
    }
    ScriptValue_Free(&args[0]);
    ScriptValue_Free(&args[1]);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(haystack.size()));
}
// The second argument selects accented text; the two 16,384 cases differ only in that.
BENCHMARK(BM_String_Pos)->Args({1024, 0})->Args({16384, 0})->Args({16384, 1});

// string_replace_all of ", " by "; " (one match every few words).
void BM_String_ReplaceAll(benchmark::State& state) {
    const bool accented = state.range(1) != 0;
    const std::string text = Words(static_cast<size_t>(state.range(0)), accented);
    ScriptValue args[3] = {MakeString(text), MakeString(", "), MakeString("; ")};
    for (auto _ : state) {
        ScriptValue result = ScriptValue_Undefined();
        F_StringReplaceAll(&result, nullptr, nullptr, 3, args);
        benchmark::DoNotOptimize(result.str);
        // Each pass yields a new string, which would pile up if not freed here.
        ScriptValue_Free(&result);
    }
    for (ScriptValue& v : args) ScriptValue_Free(&v);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_String_ReplaceAll)->Args({1024, 0})->Args({16384, 0})->Args({16384, 1});

}  // namespace
