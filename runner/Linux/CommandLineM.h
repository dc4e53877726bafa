#pragma once
// The command line: its tokenizer, the token list that parameter_count and
// parameter_string read, and the option parser that sets the switches of
// Platform/Switches.h.
//
// Tokens are separated by characters of code 32 or below; a double quote
// toggles quoting (blanks inside are kept) and is never part of a token.
// The token buffer holds 4,095 bytes: a longer token is cut there, at a
// character boundary. The list keeps the first 100 tokens; later ones are
// still parsed as options. The first token is the executable's path.

#include <cstddef>
#include <cstdint>

constexpr size_t kCommandLineTokenSize = 4096;  // NUL included
constexpr int32_t kCommandLineMaxTokens = 100;

// Reads the token that starts at or after `position` into the token buffer
// and appends a copy to the token list; returns the position of the character
// that ended it. At the end of the text (or without a text) the buffer is
// emptied, nothing is appended and the position comes back unchanged.
size_t CommandLine_NextToken(size_t position, const char* commandLine);

// The token the last call read (empty when none).
const char* CommandLine_CurrentToken();

// Resets the per-parse options, empties the token list and applies every
// option of the text. A null text only resets the options; the token list
// stays as it was.
void CommandLine_Parse(const char* commandLine);

// The token list: count, and token n (null outside the list).
int32_t CommandLine_TokenCount();
const char* CommandLine_Token(int32_t index);

// One UTF-8 text from the process arguments whose tokens are the arguments:
// an argument that is empty or holds a character of code 32 or below is
// quoted; double quotes inside an argument cannot be carried and are dropped.
// A new memory-manager text.
char* CommandLine_FromArguments(int argc, const char* const* argv);

// Frees the token list and every text an option set (shutdown, tests).
void CommandLine_Free();
