#pragma once
// Test support for the debugger link: the tool's side of the connection (a
// plain TCP socket on 127.0.0.1 whose every wait is bounded), request
// packets, and a bounded reader of replies.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Files/Debug/Debug_Link.h"
#include "ReplyReader.h"
#include "Files/Networking/Network_Packet.h"

namespace debugtool {

constexpr int kWaitMs = 5000;  // the most any single wait of the tool lasts

inline std::string Words(std::initializer_list<uint32_t> words) {
    std::string s;
    for (uint32_t w : words) s.append(reinterpret_cast<const char*>(&w), 4);
    return s;
}

inline std::string U64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// A request: {magic, 44, total length, command} then the body (from offset 16).
inline std::string Request(uint32_t command, const std::string& body = "") {
    return Words({kNetDebuggerMagic, kNetDebuggerHeaderWord, static_cast<uint32_t>(16 + body.size()), command}) + body;
}

// The tool's side: a blocking TCP socket on 127.0.0.1 whose reads wait at most kWaitMs.
class Tool {
public:
    Tool() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int on = 1;  // each request goes out at once, not held back for the last one's acknowledgement
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~Tool() { Close(); }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    bool Connect(int port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        return connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    bool Send(const std::string& bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool Readable(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    // Exactly n bytes, or fewer when none came within a wait. `serve` runs
    // between the waits (the link's server lives on the test's thread).
    std::string Read(size_t n, void (*serve)() = nullptr) {
        std::string got;
        for (int idle = 0; got.size() < n && idle < kWaitMs;) {
            if (serve != nullptr) serve();
            if (!Readable(1)) {
                ++idle;
                continue;
            }
            char chunk[65536];
            const ssize_t r = recv(fd_, chunk, std::min(sizeof chunk, n - got.size()), 0);
            if (r <= 0) break;
            got.append(chunk, static_cast<size_t>(r));
            idle = 0;
        }
        return got;
    }
    // True once the link has closed the connection (the end of the stream
    // comes within the waits, no bytes before it).
    bool SeesEnd(void (*serve)() = nullptr) {
        for (int idle = 0; idle < kWaitMs; ++idle) {
            if (serve != nullptr) serve();
            if (!Readable(1)) continue;
            char c;
            return recv(fd_, &c, 1, 0) == 0;
        }
        return false;
    }
    // One whole reply {magic, length, ...}.
    std::string ReadReply(void (*serve)() = nullptr) {
        std::string head = Read(8, serve);
        if (head.size() < 8) return head;
        uint32_t length = 0;
        std::memcpy(&length, head.data() + 4, 4);
        if (length < 8 || length > (64u << 20)) return head;
        return head + Read(length - 8, serve);
    }
    // Nothing arrives while the link serves a few rounds.
    bool Quiet(void (*serve)()) {
        for (int i = 0; i < 20; ++i) {
            serve();
            if (Readable(1)) return false;
        }
        return true;
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int Fd() const { return fd_; }

private:
    int fd_;
};

inline void Serve() { DebugLink_PollServer(); }

// Connects the tool and runs its side of the greeting while the link serves.
inline bool Greet(Tool& tool) {
    return tool.Connect(DebugLink_ServerPort()) &&
           tool.Read(kNetGreetingLength, Serve) == std::string(kNetGreetingText, kNetGreetingLength) &&
           tool.Send(Words({kNetAnswerWord1, kNetAnswerWord2, 16, 0})) &&
           tool.Read(kNetConfirmLength, Serve) == Words({kNetConfirmWord1, kNetConfirmWord2, 12});
}

}  // namespace debugtool
