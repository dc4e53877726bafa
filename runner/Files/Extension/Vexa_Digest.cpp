/*
 * Implements the script built-ins that code text as Base64 and digest texts or game files with MD5
 * and SHA-1. Each takes its first argument through TextArgument and leaves a string in result. The
 * text digests hand one whole buffer to Md5Result or Sha1Result, while the file digests hold their
 * own context and let DigestFile feed it chunk by chunk. A context goes through start, add, finish
 * and format in that order.
 */
#include "Files/Extension/Vexa_Digest.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Buffer/Buffer_MD5.h"
#include "Files/Buffer/Buffer_SHA1.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Utf8.h"
#include "Files/IO/Linux/LoadSave.h"

namespace {

constexpr size_t kFileChunk = 2048;
constexpr size_t kDigestPathSize = 2048;

const char* TextArgument(int32_t argc, ScriptValue* args) {
    // A missing argument and a null string both become an empty text, so callers can use strlen
    // and loop on the pointer without a null check.
    const char* text = argc >= 1 ? Arg_GetString(args, 0) : nullptr;
    return text != nullptr ? text : "";
}

// One 16-bit unit per character, two bytes each, low byte first.
std::vector<uint8_t> Utf16LittleEndian(const char* text) {
    std::vector<uint8_t> bytes;
    const char* cursor = text;
    while (*cursor != '\0') {
        // Utf8_Decode moves the cursor past the character it reads, which is what ends the loop.
        // The letter A (0x41) gives the bytes 41 00, the euro sign (0x20AC) gives AC 20.
        const uint16_t unit = Utf8_Decode(&cursor);
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// Feeds the game file of that name (the save area first, then the bundle) to
// `add` in chunks; false when it is in neither or cannot be read.
template <typename Add>
bool DigestFile(const char* name, Add add) {
    char path[kDigestPathSize] = {};
    if (LoadSave_SaveFileExists(name)) LoadSave_ResolveSavePath(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name)) LoadSave_ResolveBundlePath(path, sizeof path, name);
    else return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t chunk[kFileChunk];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) add(chunk, n);
    // fread returns 0 at the end of the file and also on an error, so ferror has to tell a whole
    // file from a broken read, and it must be asked before fclose.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

void Md5Result(ScriptValue* result, const void* bytes, size_t count) {
    Md5Context context;
    Md5_Start(&context);
    Md5_AddBytes(&context, bytes, static_cast<int64_t>(count));
    Md5_Finish(&context);
    char text[kMd5TextSize];
    Md5_FormatHex(&context, text);
    ScriptValue_SetString(result, text);
}

void Sha1Result(ScriptValue* result, const void* bytes, size_t count) {
    Sha1Context context;
    Sha1_Start(&context);
    Sha1_AddBytes(&context, bytes, static_cast<int64_t>(count));
    Sha1_Finish(&context);
    char text[kSha1TextSize];
    Sha1_FormatHex(&context, text);
    ScriptValue_SetString(result, text);
}

}  // namespace

VEXA_BUILTIN(F_Base64Encode) {
    const char* text = TextArgument(argc, args);
    const auto length = static_cast<int64_t>(std::strlen(text));
    std::string out(static_cast<size_t>(Base64_EncodedSize(length)), '\0');
    Base64_Encode(text, length, out.data());
    ScriptValue_SetString(result, out.c_str());
}

VEXA_BUILTIN(F_Base64Decode) {
    const char* text = TextArgument(argc, args);
    // Four Base64 characters carry three bytes, and the 4 extra make up for the rounding down: 8
    // characters give 6 + 4 = 10 bytes, an empty text gives 4.
    const size_t capacity = 3 * std::strlen(text) / 4 + 4;
    std::string out(capacity, '\0');
    Base64_Decode(text, static_cast<int32_t>(capacity), out.data(), true);
    ScriptValue_SetString(result, out.c_str());  // up to the first 0 byte
}

VEXA_BUILTIN(F_Md5StringUtf8) {
    const char* text = TextArgument(argc, args);
    Md5Result(result, text, std::strlen(text));
}

VEXA_BUILTIN(F_Md5StringUnicode) {
    const std::vector<uint8_t> units = Utf16LittleEndian(TextArgument(argc, args));
    Md5Result(result, units.data(), units.size());
}

VEXA_BUILTIN(F_Sha1StringUtf8) {
    const char* text = TextArgument(argc, args);
    Sha1Result(result, text, std::strlen(text));
}

VEXA_BUILTIN(F_Sha1StringUnicode) {
    const std::vector<uint8_t> units = Utf16LittleEndian(TextArgument(argc, args));
    Sha1Result(result, units.data(), units.size());
}

VEXA_BUILTIN(F_Md5File) {
    Md5Context context;
    Md5_Start(&context);
    // The lambda holds the context by reference, so the digest builds up across chunks. On failure
    // the partly fed context is dropped and the answer is an empty string. An empty file is no
    // failure: it gives the digest of zero bytes.
    if (!DigestFile(TextArgument(argc, args), [&](const uint8_t* b, size_t n) {
            Md5_AddBytes(&context, b, static_cast<int64_t>(n));
        }))
        return (void)ScriptValue_SetString(result, "");
    Md5_Finish(&context);
    char text[kMd5TextSize];
    Md5_FormatHex(&context, text);
    ScriptValue_SetString(result, text);
}

VEXA_BUILTIN(F_Sha1File) {
    Sha1Context context;
    Sha1_Start(&context);
    if (!DigestFile(TextArgument(argc, args), [&](const uint8_t* b, size_t n) {
            Sha1_AddBytes(&context, b, static_cast<int64_t>(n));
        }))
        return (void)ScriptValue_SetString(result, "");
    Sha1_Finish(&context);
    char text[kSha1TextSize];
    Sha1_FormatHex(&context, text);
    ScriptValue_SetString(result, text);
}
