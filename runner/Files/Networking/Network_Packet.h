#pragma once
// The wire formats of the engine's connections.
//
// Framed messages: a 12-byte little-endian header {magic 0xDEADC0DE, header
// size 12, payload length} before the payload. "hello" sent framed travels as
//   de c0 ad de 0c 00 00 00 05 00 00 00 68 65 6c 6c 6f
// The debugger link's messages start {0xBE11C0DE, 44, total length}.
//
// The greeting of a framed TCP connection: the server sends the 18 bytes
// "Playforge-Connect\0", the client answers 16 bytes {answer word 1, answer
// word 2, 16, 0}, the server confirms with 12 bytes {confirmation word 1,
// confirmation word 2, 12}. A server that cannot take the client sends
// "PF:BYE" instead and closes.

#include <cstdint>
#include <cstring>

constexpr uint32_t kNetPacketMagic = 0xDEADC0DEu;
constexpr uint32_t kNetPacketHeaderSize = 12;
constexpr uint32_t kNetDebuggerMagic = 0xBE11C0DEu;
constexpr uint32_t kNetDebuggerHeaderWord = 44;

constexpr char kNetGreetingText[] = "Playforge-Connect";  // sent with its terminator
constexpr int32_t kNetGreetingLength = sizeof(kNetGreetingText);  // 18
constexpr char kNetRefusalText[] = "PF:BYE";                    // sent without one
constexpr int32_t kNetRefusalLength = sizeof(kNetRefusalText) - 1;

constexpr uint32_t kNetAnswerWord1 = 0xCAFEF00Du;
constexpr uint32_t kNetAnswerWord2 = 0x5EED1E55u;
constexpr int32_t kNetAnswerLength = 16;
constexpr uint32_t kNetConfirmWord1 = 0xBA5EBA11u;
constexpr uint32_t kNetConfirmWord2 = 0x0DDBA11Au;
constexpr int32_t kNetConfirmLength = 12;

// The most bytes one message may claim (header included): a longer one closes
// the connection instead of sizing a buffer for it.
constexpr int64_t kNetMaxMessageBytes = 16 * 1024 * 1024;
// The most a socket keeps of framed messages its peer has not taken yet: one
// message of the largest size.
constexpr int64_t kNetMaxUnsentBytes = kNetMaxMessageBytes;

inline uint32_t Net_ReadU32(const uint8_t* bytes) {
    uint32_t v = 0;
    std::memcpy(&v, bytes, 4);
    return v;  // the machine is little-endian, as the wire is
}

inline void Net_WriteU32(uint8_t* bytes, uint32_t v) { std::memcpy(bytes, &v, 4); }

// Whether bytes (length long) begin with the three words.
inline bool Net_StartsWith(const uint8_t* bytes, int32_t length, uint32_t a, uint32_t b) {
    return length >= 8 && Net_ReadU32(bytes) == a && Net_ReadU32(bytes + 4) == b;
}
