#pragma once
// Base64 coding and MD5 / SHA-1 digests of texts and files. Digests are
// lower-case hex: 32 digits for MD5, 40 for SHA-1. The "unicode" forms digest
// the text as one little-endian 16-bit unit per character.

#include "Files/Extension/Vexa_Common.h"

VEXA_BUILTIN(F_Base64Encode);       // base64_encode(text)
VEXA_BUILTIN(F_Base64Decode);       // base64_decode(text)
VEXA_BUILTIN(F_Md5StringUnicode);   // md5_string_unicode(text)
VEXA_BUILTIN(F_Md5StringUtf8);      // md5_string_utf8(text)
VEXA_BUILTIN(F_Md5File);            // md5_file(name) -> "" when it is in neither the save area nor the bundle
VEXA_BUILTIN(F_Sha1StringUnicode);  // sha1_string_unicode(text)
VEXA_BUILTIN(F_Sha1StringUtf8);     // sha1_string_utf8(text)
VEXA_BUILTIN(F_Sha1File);           // sha1_file(name)
