#pragma once
// Base64 (RFC 4648): the standard alphabet with "=" padding, no line breaks.

#include <cstdint>

// Bytes the encoder writes for count input bytes, terminator included:
// 4 * ceil(count / 3) + 1.
int64_t Base64_EncodedSize(int64_t count);

// Encodes count bytes into out, which must hold Base64_EncodedSize(count)
// bytes; the text is always terminated. A count of 0 or less writes the empty text.
void Base64_Encode(const void* bytes, int64_t count, char* out);

// Decodes the text into out, never writing more than capacity bytes in all.
// Decoding stops at the first "=" or any character outside the alphabet
// (white space included); what came before it is kept. At most capacity - 1
// decoded bytes are stored, the rest dropped; with terminate set a 0 byte
// follows them. Returns the number of decoded bytes stored.
int32_t Base64_Decode(const char* text, int32_t capacity, void* out, bool terminate);
