#pragma once
// Text forms of the data structures.
//
// Stacks, queues, lists, priority queues and grids write a little-endian
// binary record into a memory stream and hand it out as upper-case hex:
//   stack  101, count, the values bottom first
//   queue  201, tail, head, capacity, every slot up to the capacity
//   list   301, count, the values
//   priority 501, count, the priorities, then the values
//   grid   601, width, height, the cells column by column (x outside, y inside)
// A value is its kind word, then a double (real), a length and bytes (text), or
// rows of tagged values (array); any other kind is its kind word alone.
//
// Maps write "t:key:value" entries joined by ",", t = '0' + 1 (text key) +
// 2 (text value); a text field is its bytes in hex, any other field the 8
// payload bytes as a 64-bit number in hex from the top byte down, stopping
// once the rest is zero ({"a": 1} is "1:61:3FF0").
//
// Texts come from outside (files, ini entries, buffers), so every reader
// checks what it reads: a wrong tag, bad hex, a size that does not fit the
// bytes that are there, or a text that ends early gives false and leaves the
// structure exactly as it was. Bytes after a complete record are ignored.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CStream;

constexpr int32_t kDsTagStack = 101;
constexpr int32_t kDsTagQueue = 201;
constexpr int32_t kDsTagList = 301;
constexpr int32_t kDsTagPriority = 501;
constexpr int32_t kDsTagGrid = 601;

// Appends one tagged value. Arrays nested deeper than kArrayMaxSavedDepth
// are written as empty arrays (arrays can hold themselves).
void DS_WriteValue(CStream* stream, const ScriptValue* value);

// Releases the value, then reads one tagged value into it. With the legacy
// flag every value is a kind word, a double and a text, and becomes that text.
// The kind word comes back without its nest marks (a marked real reads as the
// real 0); other kinds read back with a zero payload, and kinds that cannot
// stand with one (objects, iterators, unknown kinds) read as undefined.
// False, with the value undefined, when the stream ends early or a length is
// impossible.
bool DS_ReadValue(ScriptValue* value, CStream* stream, bool legacy);
