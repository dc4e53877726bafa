#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <openssl/bio.h>
#include <openssl/pem.h>

namespace {

// Checked before a read, so a head without its blank line can pass 1 MiB by less than one
// 16384-byte chunk before reading ends.
constexpr size_t kMaxRequestHead = 1 << 20;
constexpr size_t kMaxRequestBody = 64 << 20;

// Connections whose client has not closed its end (on loopback a close
// reaches the peer's socket before the closing call returns).
int32_t PeerHeldConnections(const std::vector<int>& fds) {
    // With a timeout of 0 poll just samples the present state. If it fails, every descriptor
    // counts as held, so the result is then an upper bound.
    std::vector<pollfd> polled;
    polled.reserve(fds.size());
    for (int fd : fds) polled.push_back({fd, POLLRDHUP, 0});
    if (!polled.empty() && poll(polled.data(), polled.size(), 0) < 0) return static_cast<int32_t>(fds.size());
    int32_t held = 0;
    for (const pollfd& p : polled) {
        if ((p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) ++held;
    }
    return held;
}

std::string Lower(std::string text) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Parses the head; false when it is no request line with headers.
bool ParseHead(const std::string& head, HttpSeenRequest* out) {
    const size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string::npos) return false;
    const std::string line = head.substr(0, lineEnd);
    // Cuts the line at its first two spaces. In "GET /a?x=1 HTTP/1.1" they are at 3 and 10, so the
    // target is the 6 characters from 4, "/a?x=1", and the version is the rest.
    const size_t a = line.find(' ');
    const size_t b = a == std::string::npos ? std::string::npos : line.find(' ', a + 1);
    if (b == std::string::npos) return false;
    out->method = line.substr(0, a);
    out->target = line.substr(a + 1, b - a - 1);
    out->version = line.substr(b + 1);
    // Must be set before the Header call below, which searches this field.
    out->head = head;
    const std::string length = out->Header("Content-Length");
    // Without the header the field keeps its -1, which ServeHttp clamps to an empty body.
    if (!length.empty()) out->contentLength = std::strtoll(length.c_str(), nullptr, 10);
    return true;
}

}  // namespace

// --- connection ------------------------------------------------------------------------

size_t LoopbackConnection::Read(char* into, size_t capacity) {
    if (ssl_ != nullptr) {
        // SSL_read takes an int length, so the capacity is capped at 1 MiB before the cast.
        const int n = SSL_read(ssl_, into, static_cast<int>(std::min<size_t>(capacity, 1 << 20)));
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    const ssize_t n = recv(fd_, into, capacity, 0);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

bool LoopbackConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    // One call may take just part of the bytes, so the loop goes on from what was sent. An empty
    // text succeeds without touching the socket.
    while (sent < bytes.size()) {
        const size_t left = bytes.size() - sent;
        ssize_t n;
        if (ssl_ != nullptr) {
            n = SSL_write(ssl_, bytes.data() + sent, static_cast<int>(std::min<size_t>(left, 1 << 20)));
        } else {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
            n = send(fd_, bytes.data() + sent, left, MSG_NOSIGNAL);
        }
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// --- requests ----------------------------------------------------------------------------

std::string HttpSeenRequest::Header(const std::string& name) const {
    const std::string wanted = Lower(name) + ":";
    // Starting at the first line break skips the request line. Each turn, `at` stands on the break
    // before a header line; the head's closing break ends the loop, as nothing follows it.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t start = at + 2;
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            return value;
        }
        at = end;
    }
    return "";
}

bool HttpSeenRequest::HasHeader(const std::string& name) const {
    // The leading line break anchors the name to the start of a line, so "Host" does not match
    // inside "X-Host:". Unlike Header, this tells a header with an empty value from an absent one.
    const std::string wanted = "\r\n" + Lower(name) + ":";
    return Lower(head).find(wanted) != std::string::npos;
}

// --- the server --------------------------------------------------------------------------

LoopbackServer::LoopbackServer() {
    // A peer that goes away while a reply is written must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
}

LoopbackServer::~LoopbackServer() {
    // The threads must be joined before the context is freed, since Serve makes its sessions from
    // it.
    Stop();
    if (tls_ != nullptr) SSL_CTX_free(tls_);
}

bool LoopbackServer::UseTls(const std::string& certificatePem, const std::string& keyPem) {
    tls_ = SSL_CTX_new(TLS_server_method());
    if (tls_ == nullptr) return false;
    BIO* certBio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool ok = cert != nullptr && key != nullptr && SSL_CTX_use_certificate(tls_, cert) == 1 &&
                    SSL_CTX_use_PrivateKey(tls_, key) == 1;
    // The context holds its own references after a successful use call, so the local ones are
    // dropped on success and failure alike; the free functions accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    return ok;
}

void LoopbackServer::On(const std::string& path, HttpHandler handler) {
    // The lock lets a test add or replace a route while connections are being served.
    std::lock_guard<std::mutex> hold(lock_);
    routes_[path] = std::move(handler);
}

void LoopbackServer::OnConnection(ConnectionHandler handler) {
    std::lock_guard<std::mutex> hold(lock_);
    raw_ = std::move(handler);
}

bool LoopbackServer::Start() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || pipe(wakePipe_) != 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 64) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the pipe at once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void LoopbackServer::Stop() {
    // Makes Stop do nothing when the server never started or has already stopped, so the
    // destructor can call it after an explicit Stop.
    if (!acceptor_.joinable()) return;
    stopping_ = true;
    {
        // Taking the lock after setting the flag also serves Hold: a holder has either seen the
        // flag or is already waiting when notify_all comes, so the wake-up is not lost.
        std::lock_guard<std::mutex> hold(lock_);
        for (int fd : openFds_) shutdown(fd, SHUT_RDWR);  // ends blocked reads and writes
    }
    released_.notify_all();
    // The accept loop polls without a timeout, and this byte is what ends that wait.
    const char wake = 1;
    (void)!write(wakePipe_[1], &wake, 1);
    // Joined before the thread list is taken, so no further serving thread can be added to it.
    acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(lock_);
        threads.swap(connections_);
    }
    // Joined without the lock, since Serve needs it to finish; holding it here would deadlock.
    for (std::thread& t : threads) t.join();
    close(listenFd_);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
    listenFd_ = wakePipe_[0] = wakePipe_[1] = -1;
}

std::string LoopbackServer::Url(const std::string& path) const {
    return std::string(tls_ != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackServer::ClosedPortUrl(const std::string& path) {
    LoopbackServer gone;
    if (!gone.Start()) return "";
    // Taken while the server runs, when the port is known to have been free and bindable.
    const std::string url = gone.Url(path);
    gone.Stop();
    return url;
}

bool LoopbackServer::Hold() {
    std::unique_lock<std::mutex> hold(lock_);
    ++holding_;
    // Tickets add up, so a Release before the Hold lets it straight through. With three holders,
    // Release(2) lets two pass and the third waits on.
    released_.wait(hold, [this] { return stopping_ || allReleased_ || tickets_ > 0; });
    --holding_;
    // Tested first, so a stopping server spends no ticket and the handler learns not to reply.
    if (stopping_) return false;
    if (!allReleased_) --tickets_;
    return true;
}

void LoopbackServer::Release(int32_t count) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        tickets_ += count;
    }
    // Wakes every holder, as count may exceed one; those that find no ticket left go back to
    // waiting.
    released_.notify_all();
}

void LoopbackServer::ReleaseAll() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        allReleased_ = true;
    }
    released_.notify_all();
}

int32_t LoopbackServer::Holding() const {
    std::lock_guard<std::mutex> hold(lock_);
    return holding_;
}

bool LoopbackServer::WaitFor(const std::function<bool()>& predicate) {
    // A guard against a fault that would otherwise hang the test; no figure is measured.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Runs the predicate on the calling thread with no lock held, so it may call Holding or
    // Requests. It is tested once even if it holds at once.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<HttpSeenRequest> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

void LoopbackServer::AcceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply tried again; the loop
        // condition still sees a stop.
        if (poll(fds, 2, -1) < 0) continue;
        if (stopping_ || (fds[1].revents & POLLIN) != 0) break;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Testing the flag and listing the descriptor under one lock leaves no gap: if the flag is
        // still clear, Stop takes the lock later and finds this descriptor in the list.
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_) {  // Stop has shut the open ones down already
            close(fd);
            break;
        }
        // The peak counts the connections the client still holds: a serving
        // thread may not yet have seen a client's close when that client's next
        // connection comes in, so the open count alone would overstate it.
        const int32_t now = PeerHeldConnections(openFds_) + 1;
        openFds_.push_back(fd);
        ++open_;
        ++accepted_;
        int32_t peak = peak_.load();
        // On failure compare_exchange_weak loads the current peak into `peak`, so the loop ends
        // once the stored peak is at least `now`. With three listed, one of them closed by its
        // client, `now` is 2 + 1 = 3.
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void LoopbackServer::Serve(int fd) {
    SSL* ssl = nullptr;
    bool ready = true;
    if (tls_ != nullptr) {
        ssl = SSL_new(tls_);
        // The handshake runs on the serving thread, so a slow client does not hold up the accept
        // loop.
        ready = ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1;
    }
    if (ready) {
        LoopbackConnection connection(fd, ssl);
        ConnectionHandler raw;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Copied so that the handler runs unlocked; lock_ is not recursive, and Hold or
            // Release would deadlock under it.
            raw = raw_;
        }
        if (raw) {
            raw(*this, connection);
        } else {
            ServeHttp(connection);
        }
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    {
        // Unlisting and closing share one lock, so neither Stop nor the peak count can touch a
        // descriptor number the system has already given to something else.
        std::lock_guard<std::mutex> hold(lock_);
        openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    // Lowered after the close, so a test that sees the count fall to 0 knows the sockets are
    // closed.
    --open_;
}

void LoopbackServer::ServeHttp(LoopbackConnection& connection) {
    std::string received;
    char chunk[16384];
    size_t headEnd = std::string::npos;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos && received.size() < kMaxRequestHead) {
        const size_t n = connection.Read(chunk, sizeof chunk);
        if (n == 0) return;
        received.append(chunk, n);
    }
    HttpSeenRequest request;
    // The npos test must come first, as the addition would wrap. The + 2 keeps the last header's
    // line break, which ParseHead needs even when there are no headers.
    if (headEnd == std::string::npos || !ParseHead(received.substr(0, headEnd + 2), &request)) return;
    // The last read may have brought the start of the body along; it begins after the 4-byte
    // separator.
    request.body = received.substr(headEnd + 4);
    const auto wanted = static_cast<size_t>(std::clamp<int64_t>(request.contentLength, 0, kMaxRequestBody));
    while (request.body.size() < wanted) {
        const size_t n = connection.Read(chunk, sizeof chunk);
        // A body cut short by the peer is still recorded and answered with what arrived.
        if (n == 0) break;
        request.body.append(chunk, n);
    }
    HttpHandler handler;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded before the handler runs, so the request is visible to the test while its reply
        // is held.
        requests_.push_back(request);
        // For "/a?x=1" the mark is at 2 and the path is "/a"; without a mark, npos takes the whole
        // target.
        const std::string path = request.target.substr(0, request.target.find('?'));
        const auto route = routes_.find(path);
        if (route != routes_.end()) handler = route->second;
    }
    if (handler) {
        handler(*this, connection, request);
    } else {
        connection.Send(HttpResponseText(404, "no such path"));
    }
}

// --- replies -----------------------------------------------------------------------------

std::string HttpResponseText(int status, const std::string& body, const std::string& extraHeaders) {
    // The extra headers must end in a line break themselves, since just the blank line is added
    // after them. The 404 body "no such path" gives Content-Length 12.
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

HttpHandler HttpReply(int status, const std::string& body, const std::string& extraHeaders) {
    // Captures by value, because the handler outlives the arguments it was made from.
    return [=](LoopbackServer&, LoopbackConnection& c, const HttpSeenRequest&) {
        c.Send(HttpResponseText(status, body, extraHeaders));
    };
}

HttpHandler RawReply(const std::string& bytes) {
    return [=](LoopbackServer&, LoopbackConnection& c, const HttpSeenRequest&) { c.Send(bytes); };
}

HttpHandler HeldReply(int status, const std::string& body) {
    return [=](LoopbackServer& server, LoopbackConnection& c, const HttpSeenRequest&) {
        if (server.Hold()) c.Send(HttpResponseText(status, body));
    };
}

HttpHandler HeaderFloodReply(size_t floodBytes) {
    return [=](LoopbackServer&, LoopbackConnection& c, const HttpSeenRequest&) {
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n")) return;
        const std::string line = "X-Flood: " + std::string(1000, 'f') + "\r\n";
        // Whole lines are sent, so the flood rounds up: a line is 9 + 1000 + 2 = 1011 bytes, and
        // 2000 asked for sends two, 2022 bytes.
        for (size_t sent = 0; sent < floodBytes; sent += line.size())
            if (!c.Send(line)) return;  // the client gave up
        // Ends the head and sends the 2 body bytes announced at the start, so a client that took
        // the flood gets a complete reply.
        c.Send("\r\nok");
    };
}
