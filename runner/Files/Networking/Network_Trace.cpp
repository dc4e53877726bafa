/*
 * Formats bytes as hex and text lines for the console, building each line as one string so that it
 * goes out in a single Output call.
 */
#include "Files/Networking/Network_Trace.h"

#include <cstdio>
#include <string>

#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {
bool IsLetterOrDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

void Net_HexDump(tagIConsole* console, const uint8_t* data, int32_t length) {
    if (console == nullptr || data == nullptr) return;
    // Large enough for the longest piece, the offset: 8 digits, 4 further characters and the
    // terminator make 13.
    char chunk[16];
    for (int32_t line = 0; line < length; line += 16) {
        // The last line may be short: for 20 bytes the second line runs from 16 to 20.
        const int32_t end = length - line < 16 ? length : line + 16;
        std::string text;
        std::snprintf(chunk, sizeof chunk, "%08x :: ", static_cast<unsigned>(line));
        text += chunk;
        for (int32_t i = line; i < end; ++i) {
            std::snprintf(chunk, sizeof chunk, " %02x", data[i]);
            text += chunk;
        }
        text += '\t';
        for (int32_t i = line; i < end; ++i) {
            text += ' ';
            text += IsLetterOrDigit(data[i]) ? static_cast<char>(data[i]) : '.';
        }
        text += '\n';
        console->Output("%s", text.c_str());
    }
}

void Net_TraceBytes(const char* prefix, const uint8_t* data, int32_t length) {
    if (!g_NetworkDebug) return;
    TraceConsole->Output("%s", prefix);
    Net_HexDump(TraceConsole, data, length);
}
