#pragma once
// Test support: a TCP server on 127.0.0.1 (an ephemeral port), optionally
// speaking TLS, that answers every connection on a thread of its own with a
// scripted handler. The HTTP tests script replies by path (HttpReply and the
// hostile replies below); socket tests script raw peers with OnConnection.
//
//   LoopbackServer server;
//   server.On("/hello", HttpReply(200, "hi"));
//   ASSERT_TRUE(server.Start());
//   ... "http://127.0.0.1:" + std::to_string(server.Port()) + "/hello"
//
// Slow replies wait in Hold() until the test calls Release() (nothing is
// timed). Stop() (and the destructor) releases every hold, shuts every open
// connection down and joins every thread. The server counts the connections
// open now and the most that were open at once, and keeps every request it
// parsed. Nothing here reaches beyond the loopback interface.

#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One accepted connection, plain or TLS.
class LoopbackConnection {
public:
    LoopbackConnection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    // Up to `capacity` bytes; 0 at the end of the stream or on an error.
    size_t Read(char* into, size_t capacity);
    // All the bytes; false when the peer is gone.
    bool Send(const std::string& bytes);
    int Fd() const { return fd_; }

private:
    int fd_;
    SSL* ssl_;
};

// A request as the server parsed it.
struct HttpSeenRequest {
    std::string method, target, version;
    std::string head;           // the request line and header lines as received
    std::string body;           // the body as far as Content-Length said
    int64_t contentLength = -1;  // the announced length, -1 without one
    // The value of a header (first occurrence, name without case), "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class LoopbackServer;
// Answers one parsed request on its connection; the connection closes after.
using HttpHandler = std::function<void(LoopbackServer& server, LoopbackConnection& connection,
                                       const HttpSeenRequest& request)>;
// Serves one whole connection (socket peers).
using ConnectionHandler = std::function<void(LoopbackServer& server, LoopbackConnection& connection)>;

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // TLS with this certificate chain and key (PEM), before Start.
    bool UseTls(const std::string& certificatePem, const std::string& keyPem);
    // HTTP: the handler for a path (the target without its query); others get 404.
    void On(const std::string& path, HttpHandler handler);
    // Raw: every connection goes to this handler instead of the HTTP parser.
    void OnConnection(ConnectionHandler handler);

    bool Start();
    void Stop();
    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    // A URL on a loopback port that was just closed: connecting is refused
    // ("" when no server could start to find the port).
    static std::string ClosedPortUrl(const std::string& path);

    // Slow replies: Hold waits for a release (each Release lets `count`
    // holders through, ReleaseAll every present and later one) or for the
    // server to stop (false then).
    bool Hold();
    void Release(int32_t count = 1);
    void ReleaseAll();

    // Connections open now, the most the clients held open at once, and
    // accepted in all.
    int32_t OpenConnections() const { return open_.load(); }
    int32_t PeakConnections() const { return peak_.load(); }
    int32_t AcceptedConnections() const { return accepted_.load(); }
    // Threads waiting in Hold now.
    int32_t Holding() const;
    // Waits (bounded, polling) until the predicate holds; false when it never did.
    static bool WaitFor(const std::function<bool()>& predicate);

    std::vector<HttpSeenRequest> Requests() const;

private:
    void AcceptLoop();
    void Serve(int fd);
    void ServeHttp(LoopbackConnection& connection);

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    SSL_CTX* tls_ = nullptr;
    std::thread acceptor_;
    std::atomic<bool> stopping_{false};
    std::atomic<int32_t> open_{0}, peak_{0}, accepted_{0};

    mutable std::mutex lock_;
    std::condition_variable released_;
    int64_t tickets_ = 0;  // holders that may still pass
    bool allReleased_ = false;
    int32_t holding_ = 0;
    std::vector<std::thread> connections_;
    std::vector<int> openFds_;
    std::map<std::string, HttpHandler> routes_;
    ConnectionHandler raw_;
    std::vector<HttpSeenRequest> requests_;
};

// --- replies -----------------------------------------------------------------------------

// "HTTP/1.1 <status> <reason>" with Content-Length, the extra header lines
// ("Name: value\r\n" each) and the body.
std::string HttpResponseText(int status, const std::string& body, const std::string& extraHeaders = "");
// Sends HttpResponseText.
HttpHandler HttpReply(int status, const std::string& body, const std::string& extraHeaders = "");
// Sends the bytes as they are (any head, cut bodies, garbage) and closes.
HttpHandler RawReply(const std::string& bytes);
// Waits in Hold, then sends the reply (or nothing when the server stops).
HttpHandler HeldReply(int status, const std::string& body);
// Sends the head of a 200 with the given extra header lines and then
// `floodBytes` of further header lines, as long as the peer reads them.
HttpHandler HeaderFloodReply(size_t floodBytes);
