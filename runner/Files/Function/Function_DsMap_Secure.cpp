/*
 * Saves a map to a file tied to one machine and loads it back only where the tie matches. Saving
 * writes a header computed from the machine's identity, then the map's JSON in Base64. Loading
 * computes the header again, compares it with the start of the file and decodes the rest into a
 * new map. Both sides share the header code, so a change to its steps makes existing files fail to
 * load.
 */
#include "Files/Function/Function_DsMap_Secure.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Base64.h"
#include "Files/Buffer/Buffer_SHA1.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Function/Function_Json.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Linux/PlatformServicesM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Fixed for good: every machine-bound file ever written depends on them.
constexpr uint8_t kSecureMapOddKey = 0x5A;   // mixed into the code when its position is odd
constexpr uint8_t kSecureMapEvenKey = 0xC3;  // ... and when it is even
constexpr size_t kSecureMapPickIndex = 3;    // the identity character that picks the position

// A file larger than this is no map this program wrote.
constexpr off_t kSecureMapMaxFileSize = 64 << 20;

// c_str() guarantees a zero byte after the text, so reading one byte more is in range: "abc" feeds
// 4 bytes to the hash.
void Digest(const std::string& text, Sha1Context* context) {
    Sha1_Start(context);
    Sha1_AddBytes(context, text.c_str(), static_cast<int64_t>(text.size()) + 1);  // with the terminator
    Sha1_Finish(context);
}

}  // namespace

std::string DsMap_MachineHeaderFor(const char* identity) {
    // A null identity counts as empty. Position and picked character then stay 0 and the code is
    // "195".
    const std::string id = identity != nullptr ? identity : "";
    const size_t length = id.size();
    size_t position = 0;
    uint8_t picked = 0;
    if (length > 0) {
        // For "abcdef" the character at index 3 is 'd' (100), and 100 % 6 gives position 4. There
        // 'e' (0x65) is mixed with the even key into 0xA6, so the code is "166" and the extended
        // text "abcd166ef". The modulo keeps short identities in range, and the cast stops bytes
        // above 127 from going negative.
        position = static_cast<uint8_t>(id[kSecureMapPickIndex % length]) % length;
        picked = static_cast<uint8_t>(id[position]);
    }
    // The code is one byte, at most 255, so three digits and the terminator fit exactly.
    char code[4];
    std::snprintf(code, sizeof code, "%03u",
                  static_cast<unsigned>(picked ^ (position % 2 != 0 ? kSecureMapOddKey : kSecureMapEvenKey)));
    const std::string extended = id.substr(0, position) + code + id.substr(position);
    Sha1Context a, b;
    Digest(extended, &a);
    Digest(code, &b);
    std::string header;
    // Each 32-bit word gives 8 digits from either digest, so the header is 5 * 16 = 80 characters.
    // The zero padding keeps that length fixed, which loading needs to find where the body starts.
    for (int word = 0; word < 5; ++word) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%08x%08x", a.intermediateHash[word], b.intermediateHash[word]);
        header += hex;
    }
    return header;
}

std::string DsMap_MachineHeader() {
    char* identity = Os_GetMachineId();
    std::string header = DsMap_MachineHeaderFor(identity);
    // Freed only after the header is built, since the identity text is read there.
    MemoryManager_Free(identity);
    return header;
}

void F_DsMapSecureSave(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    *result = ScriptValue_Real(0);
    const int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    if (name == nullptr) name = "";
    std::string content = DsMap_MachineHeader();
    char* json = nullptr;
    DsMap_EncodeJson(id, &json);
    // When the encoder yields no text an empty object is written, so the file still holds valid
    // JSON.
    const char* text = json != nullptr ? json : "{ }";
    const int64_t length = static_cast<int64_t>(std::strlen(text)) + 1;  // the terminator travels too
    std::vector<char> encoded(static_cast<size_t>(Base64_EncodedSize(length)));
    Base64_Encode(text, length, encoded.data());
    // text may point into json, so this must wait until the encoding is done.
    MemoryManager_Free(json);
    content += encoded.data();
    if (!LoadSave_WriteFile(name, content.data(), content.size())) {
        // Reported, not silently taken for a save that happened.
        TraceConsole->Output("ds_map_secure_save: could not write \"%s\"\n", name);
        *result = ScriptValue_Real(-1);
    }
}

void F_DsMapSecureLoad(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    *result = ScriptValue_Real(-1);
    const char* name = Arg_GetString(args, 0);
    char path[kLoadSavePathCapacity];
    if (name == nullptr || !LoadSave_ResolveSavePath(path, sizeof path, name)) return;
    struct stat info {};
    // Only a regular file long enough to hold the header goes further; otherwise the result stays
    // -1.
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < kSecureMapHeaderSize) return;
    if (info.st_size > kSecureMapMaxFileSize) {
        TraceConsole->Output("ds_map_secure_load: \"%s\" is too large to be a map file\n", name);
        return;
    }
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(path, &size, kSecureMapMaxFileSize);  // it may have grown since
    if (bytes == nullptr) return;
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    MemoryManager_Free(bytes);
    // The size is tested again because the file may have changed between stat and the read.
    if (file.size() < static_cast<size_t>(kSecureMapHeaderSize) ||
        file.compare(0, kSecureMapHeaderSize, DsMap_MachineHeader()) != 0)
        return;
    const std::string body = file.substr(kSecureMapHeaderSize);
    // Four characters decode to at most three bytes. A body of 8 gives 9 * 3 / 4 + 4 = 10, enough
    // for its 6 bytes with room to spare. The file size limit keeps this well within int32.
    const size_t capacity = (body.size() + 1) * 3 / 4 + 4;
    std::vector<char> decoded(capacity, 0);
    Base64_Decode(body.c_str(), static_cast<int32_t>(capacity), decoded.data(), true);
    *result = ScriptValue_Real(DsMap_DecodeJson(decoded.data(), -1));
}
