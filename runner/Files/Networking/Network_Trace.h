#pragma once
// The trace dump of -networkdebug: a prefix line ("WRI : " before a framed
// send, "RCV : " before a received message is delivered), then 16 bytes a
// line: "%08x :: " offset, " %02x" per byte, a tab, " %c" per byte with every
// byte that is no letter or digit shown as '.'.

#include <cstdint>

class tagIConsole;

void Net_HexDump(tagIConsole* console, const uint8_t* data, int32_t length);
// The prefix and the dump when -networkdebug is on.
void Net_TraceBytes(const char* prefix, const uint8_t* data, int32_t length);
