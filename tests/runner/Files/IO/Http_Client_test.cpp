// The HTTP client against the loopback server: what goes on the wire, what
// comes back into the record, eight workers at most with the oldest waiter
// first, TLS with a test authority, hostile servers, shutdown while
// transfers run, and logs that keep secrets out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../Support/DsMapEntryText.h"
#include "ConsoleLines.h"
#include "Files/IO/Linux/Http_Client.h"
#include "Files/IO/Linux/Http_Transfer.h"
#include "Files/IO/Linux/Http_Url.h"
#include "Files/Support/Support_DsTables.h"
#include "LoopbackServer.h"
#include "Platform/Console.h"
#include "TestCertificates.h"

namespace {

// --- URLs, growth and lengths --------------------------------------------------------------

TEST(HttpUrl, CrackingKeepsWhatTheTransferNeedsAndDropsThePassword) {
    struct Case {
        const char* url;
        bool ok;
        const char* canonical;
        int32_t scheme, port;
        const char* user;
        const char* path;
    };
    // The first row shows that port 443 turns an http URL into https. The others show a default
    // port left out of the canonical form, a space escaped to %20, a fragment dropped and a
    // missing path filled in as "/". The user name survives in its own field and in the canonical
    // URL, while the password goes from both.
    const Case cases[] = {
        {"http://127.0.0.1:443/p", true, "https://127.0.0.1:443/p", kHttpSchemeHttps, 443, "", "/p"},
        {"http://u:s3cret@h:8080/a?b=1", true, "http://u@h:8080/a?b=1", kHttpSchemeHttp, 8080, "u", "/a?b=1"},
        {"http://h/a b?q=1 2#frag", true, "http://h/a%20b?q=1%202", kHttpSchemeHttp, 80, "", "/a%20b?q=1%202"},
        {"https://h", true, "https://h/", kHttpSchemeHttps, 443, "", "/"},
        {"ftp://u:s3cret@h/", false, "", 0, 0, "", ""},
        {"http://h:99999/", false, "", 0, 0, "", ""},
        {"", false, "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        HttpUrlParts parts;
        std::string error;
        EXPECT_EQ(Http_CrackUrl(c.url, &parts, &error), c.ok) << c.url;
        EXPECT_EQ(parts.url, c.canonical) << c.url;
        // Both the canonical URL and the error text are searched for the password, for refused
        // URLs as well, because the ftp row carries one too.
        EXPECT_EQ(parts.url.find("s3cret"), std::string::npos) << c.url;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << "the reason never repeats the URL: " << error;
        // A refused URL is held only to an empty canonical form and a clean reason, so the zeros
        // and empty strings in those rows are placeholders that nothing compares.
        if (!c.ok) continue;
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.user, c.user) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
}

TEST(HttpBody, GrowthByHalvesUpToTheLimitAndLengthsThatFitThirtyTwoBits) {
    struct Growth {
        int64_t size, needed, grown;
    };
    // Each step adds half of the current size until the need is met: 131072 becomes 196608, then
    // 294912, then 442368 for a need of 300000. Half of 0 is 0, so a start at 0 needs a step of
    // its own and lands on 2. Close to the limit the result is cut to the limit, and a need one
    // byte above it gives -1.
    const Growth growths[] = {
        {131072, 131073, 196608},
        {131072, 300000, 442368},
        {0, 1, 2},
        {kHttpBodyLimit - 10, kHttpBodyLimit, kHttpBodyLimit},
        {131072, static_cast<int64_t>(kHttpBodyLimit) + 1, -1},
    };
    for (const Growth& g : growths)
        EXPECT_EQ(Http_GrownSize(g.size, g.needed), g.grown) << g.size << " for " << g.needed;

    struct Length {
        const char* head;
        int32_t length;
    };
    // The header name matches in either case and only as a whole, so X-Content-Length does not
    // count, and the space after the colon is optional. A value that is negative, has letters
    // behind its digits or does not fit a signed 32-bit number gives -1, the same answer as no
    // length at all. The run of nines would overflow even 64 bits, so the parser may not wrap
    // around while it adds digits.
    const Length lengths[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n", 200000},
        {"HTTP/1.1 200 OK\r\ncontent-length:7\r\n\r\n", 7},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 9\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", -1},
    };
    for (const Length& l : lengths)
        EXPECT_EQ(Http_HeadContentLength(l.head, std::strlen(l.head)), l.length) << l.head;
}

// --- the client against the loopback server -------------------------------------------------

// What a record held when it was delivered.
struct Outcome {
    // These defaults are also what Deliver hands back after a timeout. A test then sees status 0
    // and an empty body next to the failed expectation.
    int32_t status = 0, received = 0, bufferSize = 0, contentLength = 0;
    bool failed = false;
    std::string body, error, contentType, extra;
};

// The callbacks are plain functions that get no pointer to the fixture, so results pass through
// this map. An id being present is the sign that its request was delivered, which is what Deliver
// waits for. It outlives a single test, so SetUp has to empty it.
std::map<int32_t, Outcome>& Outcomes() {
    static std::map<int32_t, Outcome> s;
    return s;
}
// Counts cleanup calls over all requests of one test. The tests compare it with the number of
// requests they started, which catches both a missed and a doubled cleanup.
int32_t s_cleanups = 0;

int32_t Capture(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    // The error text is a field of the derived record. The cast is valid only because this
    // callback is handed to the HTTP client's own requests and to nothing else.
    auto* request = static_cast<HTTP_REQ_CONTEXT_WIN32*>(record);
    Outcome o;
    o.status = record->m_status;
    o.received = record->m_received;
    o.bufferSize = record->m_bufferSize;
    o.contentLength = record->m_contentLength;
    o.failed = Http_RequestFailed(record);
    // The body is taken by count, not as a C string, so zero bytes would survive. The smaller of
    // the two numbers bounds the copy, so it cannot run past the buffer if the count were larger.
    o.body.assign(reinterpret_cast<const char*>(record->m_pBuffer),
                  static_cast<size_t>(std::min(o.received, o.bufferSize)));
    // A std::string must not be assigned from a null pointer, so no error text becomes the empty
    // string.
    o.error = request->m_pErrorText != nullptr ? request->m_pErrorText : "";
    CDS_Map* headers = DsMap_Get(record->m_headerMap);
    // EntryText gives the entry as "key=value", which is why the tests expect
    // "Content-Type=text/plain" and not the bare value.
    o.contentType = EntryText(headers, "Content-Type");
    o.extra = EntryText(headers, "X-Extra");
    // Stored last, when the copy is complete. From here on the tests work on the copy and need
    // nothing from the record.
    Outcomes()[record->m_id] = o;
    *resultMap = -1;
    return 0;  // no event: there is no room here
}
void CountCleanup(HTTP_REQ_CONTEXT*) { ++s_cleanups; }

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Outcomes().clear();
        s_cleanups = 0;
        // The trace console is a global pointer, so the earlier one is kept and put back in
        // TearDown. Otherwise it would point into a fixture that has been destroyed.
        previousTrace_ = TraceConsole;
        TraceConsole = &trace_;
        // A value inherited from the environment would change which authorities are trusted, so
        // each test starts without one.
        unsetenv("SSL_CERT_FILE");
    }
    void TearDown() override {
        // The client goes down first, while the server it talks to still exists, then the server,
        // then the request list. The console is restored only after these three, so whatever they
        // print still lands in trace_.
        Http_Shutdown();
        server_.Stop();
        Async_ResetForTests();
        TraceConsole = previousTrace_;
        unsetenv("SSL_CERT_FILE");
        for (const std::string& file : files_) std::remove(file.c_str());
    }

    // Http_Get reports only whether the request was taken, so the id is read beforehand. This
    // holds as long as nothing else creates an asynchronous request between the two calls.
    int32_t Get(const std::string& url) {
        const int32_t id = Async_PeekNextId();
        EXPECT_TRUE(Http_Get(url.c_str(), 0, Capture, CountCleanup, nullptr));
        return id;
    }
    int32_t Request(const std::string& url, const char* verb, const char* headers, const char* body) {
        const int32_t id = Async_PeekNextId();
        EXPECT_TRUE(Http_Request(url.c_str(), verb, headers, body, Capture, CountCleanup, nullptr, -1));
        return id;
    }
    // Runs the asynchronous phase until the request was delivered.
    Outcome Deliver(int32_t id) {
        // Polling comes first, because it joins finished workers and starts waiting requests;
        // processing then delivers what is complete. Other requests may be delivered during the
        // same wait. Their outcomes stay in the map, so a later Deliver for them succeeds on its
        // first check.
        const bool delivered = LoopbackServer::WaitFor([id] {
            Http_PollThreads();
            Async_ProcessRequests();
            // count() only looks. Indexing with [] would insert an empty outcome and end the wait
            // at once.
            return Outcomes().count(id) != 0;
        });
        EXPECT_TRUE(delivered) << "request " << id << " never completed";
        return delivered ? Outcomes()[id] : Outcome{};
    }
    static std::string ClosedPortUrl() {
        const std::string url = LoopbackServer::ClosedPortUrl("/nobody");
        EXPECT_NE(url, "");
        return url;
    }
    std::string TempFile(const std::string& pem) {
        // The name is remembered so that TearDown can remove the file after the client has stopped
        // using it.
        files_.push_back(TestCertificates_WriteTemp(pem));
        return files_.back();
    }

    LoopbackServer server_;
    ConsoleLines trace_;
    tagIConsole* previousTrace_ = nullptr;
    std::vector<std::string> files_;
};

TEST_F(HttpClientTest, AGetCarriesTheAgentAndNoAcceptTypesAndBringsBodyStatusAndHeaders) {
    // Handlers are registered by path alone: the request below adds "?x=1" and still reaches this
    // one. The value "a: b" contains a second colon, so the header line must be split at the
    // first.
    server_.On("/hello", HttpReply(201, "hello", "Content-Type: text/plain\r\nX-Extra: a: b\r\n"));
    ASSERT_TRUE(server_.Start());
    const Outcome o = Deliver(Get(server_.Url("/hello?x=1")));
    EXPECT_EQ(o.status, 201);
    EXPECT_EQ(o.body, "hello");
    EXPECT_EQ(o.contentLength, 5);
    EXPECT_FALSE(o.failed) << o.error;
    EXPECT_EQ(o.contentType, "Content-Type=text/plain") << "the header map is made on the main thread";
    EXPECT_EQ(o.extra, "X-Extra=a: b");
    // The owner's data is released exactly once, after delivery.
    EXPECT_EQ(s_cleanups, 1);
    const std::vector<HttpSeenRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/hello?x=1");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Playforge HTTP");
    EXPECT_FALSE(seen[0].HasHeader("Accept")) << seen[0].head;
    EXPECT_EQ(trace_.text.find("HttpError"), std::string::npos) << trace_.text;
}

// The worker hands the head over as text: the header map is made by the main
// thread once the worker has been joined, never while it runs.
TEST_F(HttpClientTest, TheHeaderMapIsMadeAfterTheWorkerEndsNotWhileItRuns) {
    // The handler sends the head and two of the four announced bytes, then blocks in Hold until
    // the test calls Release. This pins the worker in the middle of a transfer for as long as the
    // checks need.
    server_.On("/split", [](LoopbackServer& server, LoopbackConnection& c, const HttpSeenRequest&) {
        if (c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/split\r\nContent-Length: 4\r\n\r\nha") && server.Hold())
            c.Send("lf");
    });
    ASSERT_TRUE(server_.Start());
    const int32_t id = Get(server_.Url("/split"));
    // The pointer is good while the request is pending. It is not used again after Deliver below,
    // and the final checks read the copied outcome.
    HTTP_REQ_CONTEXT* record = Async_FindRequest(id);
    // Two received bytes prove that the worker has already read the whole head, so the missing map
    // cannot be explained by headers that had not arrived yet.
    ASSERT_TRUE(LoopbackServer::WaitFor([&] { return record->m_received.load() == 2; }));
    EXPECT_EQ(record->m_state.load(), HTTP_STATE_TRANSFERRING);
    EXPECT_EQ(record->m_contentLength.load(), 4);
    // Polling is what joins workers and makes the map, so the check means something only after a
    // poll that found this worker still running.
    Http_PollThreads();
    EXPECT_EQ(record->m_headerMap, -1) << "no map while the worker runs";
    server_.Release();
    const Outcome o = Deliver(id);
    EXPECT_EQ(o.body, "half");
    EXPECT_EQ(o.contentType, "Content-Type=text/split");
}

TEST_F(HttpClientTest, GeneralRequestsSendTheirVerbHeadersAndBodyAndTakeTheirSentState) {
    struct Case {
        const char* verb;
        const char* body;
        int32_t heldState;  // while the server holds the answer
        bool accepts;       // "Accept: */*" sent
    };
    // The verb goes out exactly as given, but only the upper-case "POST" and "GET" get a sent
    // state of their own; "post", "DELETE" and "PUT" stay at created. GET is also the one verb
    // here without an Accept header. PUT has an empty body and DELETE a null one, and both arrive
    // as empty.
    const Case cases[] = {
        {"post", "a=1", HTTP_STATE_CREATED, true},
        {"POST", "a=1", HTTP_STATE_POST_SENT, true},
        {"GET", nullptr, HTTP_STATE_GET_SENT, false},
        {"DELETE", nullptr, HTTP_STATE_CREATED, true},
        {"PUT", "", HTTP_STATE_CREATED, true},
    };
    server_.On("/held", HeldReply(200, "done"));
    ASSERT_TRUE(server_.Start());
    for (const Case& c : cases) {
        const int32_t id = Request(server_.Url("/held"), c.verb, "X-One: 1\r\nContent-Length: 999\r\n", c.body);
        // Once the server is holding, the request has been sent and no answer can come, so the
        // state read next cannot change under the test.
        ASSERT_TRUE(LoopbackServer::WaitFor([this] { return server_.Holding() == 1; })) << c.verb;
        EXPECT_EQ(Async_FindRequest(id)->m_state.load(), c.heldState) << c.verb;
        server_.Release();
        const Outcome o = Deliver(id);
        EXPECT_EQ(o.body, "done") << c.verb;
        // The requests run one after another, so the last one the server saw belongs to this case.
        const HttpSeenRequest seen = server_.Requests().back();
        EXPECT_EQ(seen.method, c.verb);
        EXPECT_EQ(seen.Header("X-One"), "1") << c.verb;
        EXPECT_EQ(seen.Header("Accept"), c.accepts ? "*/*" : "") << c.verb;
        const std::string body = c.body != nullptr ? c.body : "";
        EXPECT_EQ(seen.body, body) << c.verb;
        // The length on the wire is the body's own, never the caller's header.
        EXPECT_EQ(seen.head.find("999"), std::string::npos) << seen.head;
        // Whether an empty body is announced with a length of 0 or with none is left open, so only
        // real bodies are compared.
        if (!body.empty()) {
            EXPECT_EQ(seen.contentLength, static_cast<int64_t>(body.size())) << c.verb;
        }
    }
}

TEST_F(HttpClientTest, NineSlowGetsRunEightAtOnceAndTheOldestWaiterStartsFirst) {
    server_.On("/slow", HeldReply(200, "late"));
    ASSERT_TRUE(server_.Start());
    std::vector<int32_t> ids;
    // Ten requests are started: eight fill the worker slots, and ids[8] and ids[9] have to wait.
    // The number in the query tells them apart on the server side.
    for (int i = 0; i < 10; ++i) ids.push_back(Get(server_.Url("/slow?n=" + std::to_string(i))));
    ASSERT_TRUE(LoopbackServer::WaitFor([this] { return server_.Holding() == 8; }));
    EXPECT_EQ(Http_RunningCount(), kHttpMaxThreads);
    EXPECT_EQ(Async_FindRequest(ids[8])->m_state.load(), HTTP_STATE_GET_WAITING);
    EXPECT_EQ(Async_FindRequest(ids[9])->m_state.load(), HTTP_STATE_GET_WAITING);

    // One released reply frees one slot. Polling has to happen inside the wait, since it notices
    // the finished worker and starts the next request.
    server_.Release();
    ASSERT_TRUE(LoopbackServer::WaitFor([this] {
        Http_PollThreads();
        return server_.Requests().size() == 9 && server_.Holding() == 8;
    }));
    // The first eight arrive in no fixed order because they run side by side. Only the ninth entry
    // is sure, as it could not start before a slot was free.
    EXPECT_EQ(server_.Requests()[8].target, "/slow?n=8") << "the oldest waiter goes first";
    EXPECT_EQ(Async_FindRequest(ids[9])->m_state.load(), HTTP_STATE_GET_WAITING);

    // ids[9] does not start until Deliver polls again, so this release has to let through replies
    // that are not being held yet.
    server_.ReleaseAll();
    for (int32_t id : ids) EXPECT_EQ(Deliver(id).body, "late");
    // The peak shows that the limit held over the whole test and not just at the moments checked
    // above. Ten accepted connections mean that each request opened its own.
    EXPECT_EQ(server_.PeakConnections(), kHttpMaxThreads);
    EXPECT_EQ(server_.AcceptedConnections(), 10);
}

TEST_F(HttpClientTest, AnAnnouncedLengthSizesTheBufferOnceAndALargePostReplacesIt) {
    // 200000 bytes exceed the starting buffer of 128 KB. Growth by halves would pass through
    // 196608 and end at 294912, so a size of 200001 proves that the announced length was used.
    const std::string big(200000, 'b');
    server_.On("/big", HttpReply(200, big));
    server_.On("/post", HttpReply(200, "ok"));
    ASSERT_TRUE(server_.Start());
    const Outcome got = Deliver(Get(server_.Url("/big")));
    EXPECT_EQ(got.received, 200000);
    EXPECT_EQ(got.bufferSize, 200001) << "grown once to the length and a terminator";
    EXPECT_EQ(got.body, big);

    std::string body(200000, '\0');
    // A repeating alphabet makes a lost, doubled or shifted block visible, which a body of one
    // repeated letter would hide except for its length.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    const int32_t id = Async_PeekNextId();
    ASSERT_TRUE(Http_Post(server_.Url("/post").c_str(), body.c_str(), Capture, CountCleanup, nullptr));
    const Outcome posted = Deliver(id);
    EXPECT_EQ(posted.bufferSize, 200000) << "a body over 128 KB replaces the buffer with one of its length";
    EXPECT_EQ(posted.body, "ok");
    const HttpSeenRequest seen = server_.Requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.contentLength, 200000);
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.Header("Accept"), "*/*");
}

TEST_F(HttpClientTest, ARefusedConnectionStillCompletesWithStatus200AndNoData) {
    const Outcome o = Deliver(Get(ClosedPortUrl()));
    // Without an answer the status remains 200, so status alone does not tell success from
    // failure. The failed flag and the error text do.
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.received, 0);
    EXPECT_TRUE(o.failed);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The
    // words after it are left open.
    EXPECT_EQ(o.error.rfind("HttpSendRequest: ", 0), 0u) << o.error;
    EXPECT_EQ(trace_.Only({"HttpError:"}).size(), 1u) << trace_.text;
    EXPECT_EQ(s_cleanups, 1);
}

TEST_F(HttpClientTest, UnreadableUrlsAndRefusedRedirectsCompleteWithTheirWords) {
    server_.On("/to-ftp", RawReply("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"));
    server_.On("/there", HttpReply(200, "there", "X-Extra: final\r\n"));
    // The redirect has a body and an X-Extra header of its own. Neither "move" nor "first" may
    // show up in the outcome, so what was collected for one answer must be dropped when the next
    // begins.
    server_.On("/from", RawReply("HTTP/1.1 302 Found\r\nLocation: /there\r\nX-Extra: first\r\nContent-Length: 4\r\n"
                                 "Connection: close\r\n\r\nmove"));
    ASSERT_TRUE(server_.Start());
    // A port above 65535 cannot be parsed, yet Http_Get accepts the request and the failure
    // arrives through the normal callback. Callers therefore have one path for all failures.
    const Outcome unreadable = Deliver(Get("http://127.0.0.1:99999/"));
    EXPECT_EQ(unreadable.error.rfind("InternetCanonicalizeUrl: ", 0), 0u) << unreadable.error;
    const Outcome ftp = Deliver(Get(server_.Url("/to-ftp")));
    EXPECT_TRUE(ftp.failed) << "redirects stay on http and https";
    const Outcome followed = Deliver(Get(server_.Url("/from")));
    EXPECT_EQ(followed.body, "there");
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.extra, "X-Extra=final") << "the headers of the last answer";
}

TEST_F(HttpClientTest, HttpsPassesWithTheTrustedAuthorityAndFailsWithAnother) {
    const TestCertificates trusted = TestCertificates_Make("Tessarin Test Authority");
    const TestCertificates stranger = TestCertificates_Make("Unknown Authority");
    ASSERT_TRUE(trusted.ok && stranger.ok);
    // The certificate has to be in place before the server starts to listen.
    ASSERT_TRUE(server_.UseTls(trusted.serverCertPem, trusted.serverKeyPem));
    server_.On("/secure", HttpReply(200, "sealed"));
    ASSERT_TRUE(server_.Start());
    struct Case {
        std::string authorities;
        std::string host;
        bool passes;
    };
    // The same server certificate must match both by address and by name. In the last row only the
    // authority differs, so a failure there comes from trust and not from the host.
    const Case cases[] = {
        {trusted.caPem, "127.0.0.1", true},
        {trusted.caPem, "localhost", true},
        {stranger.caPem, "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        // The variable is set before each request, and the client has to pick up the change within
        // one process. setenv copies the value, so the temporary string may go.
        setenv("SSL_CERT_FILE", TempFile(c.authorities).c_str(), 1);
        const Outcome o = Deliver(Get("https://" + c.host + ":" + std::to_string(server_.Port()) + "/secure"));
        EXPECT_EQ(o.body, c.passes ? "sealed" : "") << c.host << " " << o.error;
        EXPECT_EQ(o.failed, !c.passes) << o.error;
        if (!c.passes) {
            EXPECT_EQ(o.error.rfind("HttpSendRequest: ", 0), 0u) << o.error;
        }
    }
}

TEST_F(HttpClientTest, HostileServersEndTheirTransfersWithBoundedMemory) {
    struct Case {
        const char* name;
        HttpHandler reply;
        const char* word;  // the failing step, "" when the transfer succeeds
        int32_t contentLength;
    };
    // A broken head fails at the send step, a body shorter than its announced length at the read
    // step. 100000000 fits 32 bits and is reported but must not size the buffer; 10^15 does not
    // fit and counts as unknown. The garbage row gives its length of 8 so that the string does not
    // depend on a terminator.
    const Case cases[] = {
        {"status line of another protocol", RawReply("HTTX/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"),
         "HttpSendRequest", -1},
        {"status without digits", RawReply("HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nhi"), "HttpSendRequest", -1},
        {"garbage", RawReply(std::string("\x01\x02\xff\xfe\r\n\r\n", 8)), "HttpSendRequest", -1},
        {"nothing at all", RawReply(""), "HttpSendRequest", -1},
        {"header line without a colon", RawReply("HTTP/1.1 200 OK\r\nNoColonHere\r\nContent-Length: 2\r\n\r\nhi"),
         "HttpSendRequest", -1},
        {"length above the sizing limit", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\nshort"),
         "InternetReadFile", 100000000},
        {"length of 10^15", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\nshort"),
         "InternetReadFile", -1},
        {"body cut off", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly ten!!"), "InternetReadFile", 1000},
        {"head of 10 MB", HeaderFloodReply(10 << 20), "HttpSendRequest", -1},
    };
    // Each case is served under its index in the table. The loop variable has to be a reference,
    // because the index is the distance between its address and the start of the array.
    for (const Case& c : cases) server_.On(std::string("/") + std::to_string(&c - cases), c.reply);
    ASSERT_TRUE(server_.Start());
    for (const Case& c : cases) {
        const Outcome o = Deliver(Get(server_.Url(std::string("/") + std::to_string(&c - cases))));
        EXPECT_EQ(o.failed, c.word[0] != '\0') << c.name << ": " << o.error;
        if (c.word[0] != '\0') {
            EXPECT_EQ(o.error.rfind(std::string(c.word) + ": ", 0), 0u) << c.name << ": " << o.error;
        }
        // The buffer must still have its starting size, even after a 10 MB head and a claimed
        // length of 100000000.
        EXPECT_EQ(o.bufferSize, kHttpRequestBufferSize) << c.name << ": nothing sized from what the server claims";
        EXPECT_EQ(o.contentLength, c.contentLength) << c.name;
    }
}

TEST_F(HttpClientTest, ShutdownStopsRunningWorkersBeforeTheirRecordsGo) {
    server_.On("/never", HeldReply(200, "never"));
    ASSERT_TRUE(server_.Start());
    // Eight of the nine requests run and one waits, so the shutdown has to clear both kinds. That
    // is why nine cleanups are expected below.
    for (int i = 0; i < 9; ++i) Get(server_.Url("/never"));
    ASSERT_TRUE(LoopbackServer::WaitFor([this] { return server_.Holding() == 8; }));
    Http_Shutdown();  // the server never answers: only a stopped worker lets this return
    EXPECT_EQ(Http_RunningCount(), 0);
    EXPECT_EQ(Async_GetHead(), nullptr) << "running and waiting records are gone";
    EXPECT_EQ(s_cleanups, 9) << "each owner's data went with its record";
    EXPECT_TRUE(Outcomes().empty()) << "nothing is delivered at shutdown";

    server_.On("/after", HttpReply(200, "again"));
    EXPECT_EQ(Deliver(Get(server_.Url("/after"))).body, "again") << "the client starts again after a shutdown";
}

TEST_F(HttpClientTest, LogsShowNeitherBodiesNorHeaderValuesNorPasswords) {
    server_.On("/cut", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\ncut"));
    ASSERT_TRUE(server_.Start());
    const std::string closed = ClosedPortUrl();
    // The URL is cut behind its scheme so that user and password can be put in front of the host.
    const std::string withPassword = "http://agent:pa55word@" + closed.substr(std::strlen("http://"));
    Deliver(Get(withPassword));
    Deliver(Request(server_.Url("/cut"), "POST", "X-Token: t0kenvalue\r\n", "b0dytext"));
    const int32_t post = Async_PeekNextId();
    ASSERT_TRUE(Http_Post(closed.c_str(), "f0rmbody", Capture, CountCleanup, nullptr));
    Deliver(post);
    // Three error lines prove that each of the three requests failed and was logged. Without this,
    // the search below would also pass on an empty trace.
    EXPECT_EQ(trace_.Only({"HttpError:"}).size(), 3u) << trace_.text;
    for (const char* secret : {"pa55word", "t0kenvalue", "b0dytext", "f0rmbody"})
        EXPECT_EQ(trace_.text.find(secret), std::string::npos) << secret << " in\n" << trace_.text;
}

}  // namespace
