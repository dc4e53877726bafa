#pragma once
// The calls into an external library's function: the entry point is cast to
// the exact C signature of its definition and called with the arguments in
// registers, as the C calling convention of x86-64 wants them.
//
// Up to 4 arguments each may be a double or a `const char*`; 5 to 16
// arguments are all doubles; the result is a double or a `const char*`. One
// typed call exists for each of these signatures (made by templates in the
// .cpp), so no argument is ever passed in the wrong register.

#include <cstdint>

constexpr int32_t kExternalMaxArguments = 16;
constexpr int32_t kExternalMaxTextArguments = 4;  // text arguments only up to this many arguments

// One argument as the library sees it.
union ExternalArgument {
    double real;
    const char* text;
};

struct ExternalResult {
    double real = 0.0;
    const char* text = nullptr;
};

// Whether a signature can be called: at most 16 arguments, texts only up to 4.
bool Extension_SignatureSupported(int32_t argc, const bool* argIsText);

// Calls `entry` with argc arguments of the kinds argIsText gives; the result
// is read as a text when resultIsText, else as a double. False, calling
// nothing, for a signature that is not supported.
bool Extension_Invoke(void* entry, int32_t argc, const bool* argIsText, bool resultIsText,
                      const ExternalArgument* args, ExternalResult* out);
