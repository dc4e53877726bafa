// The http built-ins: their place in the File family, the URLs they refuse,
// and the maps their answers arrive with in the asynchronous HTTP event
// (string, file and buffer results) from the loopback server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../Run/StepDriver.h"
#include "../Support/DsMapEntryText.h"
#include "BuiltinByName.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Extension/Vexa_Functions.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Linux/Http_Client.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Files/Variable/Variable_RunState.h"
#include "Linux/PlayforgeM.h"
#include "LoopbackServer.h"
#include "ImageFixtures.h"
#include "Files/Background/Background_Main.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "ConsoleLines.h"
#include "Platform/Console.h"

namespace {

const char* const kKeys[] = {"id",     "url",           "result",         "http_status", "status",
                             "contentLength", "sizeDownloaded", "content_type", "filename"};

// An answer as a script saw it in async_load: "key=value" per key of kKeys.
using Answer = std::map<std::string, std::string>;

std::vector<Answer>& Answers() {
    static std::vector<Answer> s;
    return s;
}

// The handler of event 62: keeps every final answer (progress maps have status 1).
void RecordAnswer(int32_t, CInstance*, CInstance*) {
    CDS_Map* map = DsMap_Get(g_RunState.asyncLoad);
    if (EntryText(map, "status") == "status=1") return;
    Answer a;
    for (const char* key : kKeys) a[key] = EntryText(map, key);
    // The header map is alive while the event runs.
    const std::string headers = EntryText(map, "response_headers");
    // The entry reads like "response_headers=12"; the part after the equals sign is the id of the
    // header map.
    const int32_t headerMap = std::atoi(headers.substr(headers.find('=') + 1).c_str());
    a["content_type"] = EntryText(DsMap_Get(headerMap), "Content-Type");
    Answers().push_back(a);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a small game against a loopback server. A request started by a built-in is polled and
// delivered inside DoAStep, which fires the asynchronous event on the one instance, and
// RecordAnswer stores what the event's map held. Tests therefore start requests, call AwaitAnswers
// and then compare Answers() with what they expect. The save area is a temporary directory that
// lives as long as one test.
class HttpBuiltinTest : public StepTest {
protected:
    void SetUp() override {
        // What lives for the whole run is made before the fixture counts blocks.
        RegisterOnce("http_get", Function_File_Register);
        DsTable_Destroy(&g_DsMaps, DsMap_CreateFromPairs(0));
        Buffer_Delete(Buffer_Create(16, eBuffer_Grow, 1));
        StepTest::SetUp();
        Async_ResetForTests();
        // Both hooks are needed for an answer to arrive: the poll drives the client's transfers,
        // and asyncDeliver brings finished requests to the game.
        g_StepServices.asyncDeliver = Platform_HandleAsync;
        Platform_SetAsyncProducerPoll(Http_PollThreads);
        Answers().clear();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tessarin_http_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
        LoadSave_Reset();
        LoadSave_SetGame("proj", false, (root_ + "/game.win").c_str());
        server_.On("/text", HttpReply(200, "hello there", "Content-Type: text/plain\r\n"));
        // The explicit length keeps the zero byte in the middle; without it the string would end
        // after "ab".
        server_.On("/zero", HttpReply(200, std::string("ab\0cd", 5)));
        // The header promises 100 bytes and 7 follow, so the transfer ends short.
        server_.On("/cut", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"));
        ASSERT_TRUE(server_.Start());
        AddObject(-1, {{EVENT_OTHER, ASYNC_EVENT_HTTP, 1}, {EVENT_OTHER, ASYNC_EVENT_IMAGE_LOADED, 1}});
        LoadRooms({Room({InstanceRec{.id = 100001}})});
        StartGame();
        Steps(1);
        // Installed after the game has started and made a step, so that only what a test causes is
        // recorded.
        OnCodeRun() = RecordAnswer;
    }
    void TearDown() override {
        // The client stops first, while the server and the request list that its transfers use
        // still exist.
        Http_Shutdown();
        server_.Stop();
        Async_ResetForTests();
        Platform_SetAsyncProducerPoll(nullptr);
        LoadSave_Reset();
        std::filesystem::remove_all(root_);
        StepTest::TearDown();
    }

    // Steps until `count` answers have arrived.
    void AwaitAnswers(size_t count) {
        // Each try runs one whole step, since polling and delivery happen there. The count is the
        // total since Answers() was last emptied, which is why tests that have already received
        // some pass before + 1.
        EXPECT_TRUE(LoopbackServer::WaitFor([count] {
            DoAStep();
            return Answers().size() >= count;
        })) << Answers().size() << " answers";
    }
    static std::string ClosedPortUrl() {
        const std::string url = LoopbackServer::ClosedPortUrl("/nobody");
        EXPECT_NE(url, "");
        return url;
    }
    std::string SavePath(const std::string& name) const { return root_ + "/proj/" + name; }

    LoopbackServer server_;
    std::string root_;
};

// The number beside a name is its argument count. The neighbours on both sides are listed too,
// which pins where the four stand in the family.
TEST_F(HttpBuiltinTest, TheFourFollowTheIniEntriesInTheFamilyOrder) {
    ExpectRegisteredInOrder({{"ini_section_delete", 1},
                             {"http_post_string", 2},
                             {"http_get", 1},
                             {"http_get_file", 2},
                             {"http_request", 4},
                             {"json_encode", 1}});
}

TEST_F(HttpBuiltinTest, OnlyHttpAndHttpsUrlsStartARequest) {
    struct Case {
        const char* name;
        std::vector<Val> args;
    };
    const Case cases[] = {
        {"http_get", {"ftp://host"}},
        {"http_get", {"HTTP://host/"}},
        {"http_get", {"http:/host"}},
        {"http_get", {""}},
        {"http_get", {5}},
        {"http_post_string", {"file:///etc/passwd", "x"}},
        {"http_get_file", {"gopher://host", "f.txt"}},
        {"http_request", {"mailto:a@b", "GET", -1, ""}},
    };
    for (const Case& c : cases) {
        const int32_t before = Async_PeekNextId();
        EXPECT_EQ(RealByName(c.name, c.args), -1.0) << c.name << " " << Show(c.args[0].p());
        EXPECT_EQ(Async_PeekNextId(), before) << "nothing started";
        EXPECT_EQ(Async_GetHead(), nullptr);
    }
}

TEST_F(HttpBuiltinTest, StringResultsCarryTheTextStatusAndHeaders) {
    // Peeking does not use up the id, so three requests in a row get id, id + 1 and id + 2.
    const int32_t id = Async_PeekNextId();
    EXPECT_EQ(RealByName("http_get", {server_.Url("/text").c_str()}), id) << "the id is the counter's value";
    EXPECT_EQ(RealByName("http_post_string", {server_.Url("/zero").c_str(), "a=1&b=2"}), id + 1);
    // A connection that will be refused still gives a valid id; the failure is known only when the
    // event arrives.
    EXPECT_EQ(RealByName("http_get", {ClosedPortUrl().c_str()}), id + 2);
    AwaitAnswers(3);
    // The three transfers may finish in a different order from the one they started in, so answers
    // are looked up by id.
    std::map<std::string, Answer> byId;
    for (const Answer& a : Answers()) byId[a.at("id")] = a;
    const Answer& text = byId["id=" + std::to_string(id)];
    EXPECT_EQ(text.at("url"), "url=" + server_.Url("/text"));
    EXPECT_EQ(text.at("result"), "result=hello there");
    EXPECT_EQ(text.at("http_status"), "http_status=200");
    EXPECT_EQ(text.at("status"), "status=0");
    EXPECT_EQ(text.at("content_type"), "Content-Type=text/plain");
    EXPECT_EQ(text.at("contentLength"), "contentLength=<none>") << "not in a string result";

    const Answer& posted = byId["id=" + std::to_string(id + 1)];
    EXPECT_EQ(posted.at("result"), "result=ab") << "the text ends at the first zero byte";
    EXPECT_EQ(posted.at("status"), "status=0");
    int32_t posts = 0;
    for (const HttpSeenRequest& seen : server_.Requests()) {
        if (seen.method != "POST") continue;
        ++posts;
        EXPECT_EQ(seen.body, "a=1&b=2");
    }
    EXPECT_EQ(posts, 1);

    const Answer& refused = byId["id=" + std::to_string(id + 2)];
    // http_status reads 200 even though no server answered, so it is status that tells the
    // failure.
    EXPECT_EQ(refused.at("http_status"), "http_status=200");
    EXPECT_EQ(refused.at("status"), "status=-1");
    EXPECT_EQ(refused.at("result"), "result=");
}

TEST_F(HttpBuiltinTest, APartialAnswerIsNoSuccess) {
    RealByName("http_get", {server_.Url("/cut").c_str()});
    AwaitAnswers(1);
    EXPECT_EQ(Answers()[0].at("result"), "result=partial");
    EXPECT_EQ(Answers()[0].at("status"), "status=-1") << "the body was cut off";
}

TEST_F(HttpBuiltinTest, FileResultsWriteTheAnswerIntoTheSaveAreaAndAFailedOneLeavesTheFile) {
    RealByName("http_get_file", {server_.Url("/text").c_str(), "deep/er/page.txt"});
    AwaitAnswers(1);
    // For a file request the result is the full path of the file. The missing folders deep and er
    // are made on the way.
    EXPECT_EQ(Answers()[0].at("result"), "result=" + SavePath("deep/er/page.txt"));
    EXPECT_EQ(Answers()[0].at("status"), "status=0");
    EXPECT_EQ(ReadWhole(SavePath("deep/er/page.txt")), "hello there");

    // A transfer that fails keeps what the file held.
    for (const std::string& url : {ClosedPortUrl(), server_.Url("/cut")})
        RealByName("http_get_file", {url.c_str(), "deep/er/page.txt"});
    AwaitAnswers(3);
    EXPECT_EQ(Answers()[1].at("status"), "status=-1");
    EXPECT_EQ(Answers()[2].at("status"), "status=-1");
    // The cut transfer did receive "partial", so this also shows that received bytes do not
    // replace the file's content unless the transfer succeeds.
    EXPECT_EQ(ReadWhole(SavePath("deep/er/page.txt")), "hello there");
}

TEST_F(HttpBuiltinTest, ARequestWithAnEmptyBufferAnswersIntoIt) {
    // Every kind of buffer grows to hold the whole answer, none wraps it.
    for (const int32_t kind : {eBuffer_Grow, eBuffer_Fixed, eBuffer_Wrap}) {
        // Room for 4 bytes against an answer of 11: the copy cannot fit without growth, and a
        // wrapping buffer would overwrite its own start.
        const int32_t buffer = Buffer_Create(4, kind, 1);
        const size_t before = Answers().size();
        // A buffer whose position is 0 has no body to send and takes the answer instead. The -1
        // stands for no header map.
        RealByName("http_request", {server_.Url("/text").c_str(), "GET", -1, buffer});
        AwaitAnswers(before + 1);
        const Answer& a = Answers().back();
        EXPECT_EQ(a.at("result"), "result=11") << "kind " << kind << ": the end of the copy";
        EXPECT_EQ(a.at("contentLength"), "contentLength=11") << "kind " << kind;
        EXPECT_EQ(a.at("sizeDownloaded"), "sizeDownloaded=11") << "kind " << kind;
        EXPECT_EQ(a.at("status"), "status=0") << "kind " << kind;
        IBuffer* b = Buffer_Get(buffer);
        ASSERT_NE(b, nullptr);
        ASSERT_GE(b->m_Size, 11) << "kind " << kind;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->m_pData), 11), "hello there") << "kind " << kind;
        EXPECT_EQ(b->m_Position, 11) << "kind " << kind;
        EXPECT_EQ(server_.Requests().back().body, "") << "an empty buffer sends no body";
        Buffer_Delete(buffer);
    }

    // A buffer deleted before the answer: nothing is written anywhere.
    const int32_t gone = Buffer_Create(4, eBuffer_Grow, 1);
    const size_t before = Answers().size();
    // The request knows the buffer by its id, which no longer names anything when the answer
    // arrives, so both status and result are -1.
    RealByName("http_request", {server_.Url("/text").c_str(), "GET", -1, gone});
    Buffer_Delete(gone);
    AwaitAnswers(before + 1);
    EXPECT_EQ(Answers().back().at("status"), "status=-1");
    EXPECT_EQ(Answers().back().at("result"), "result=-1");
}

TEST_F(HttpBuiltinTest, RequestBodiesAndHeadersComeFromTheScriptsValues) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Val>> headers;
        std::string bufferBytes;  // written to a buffer of 16 bytes; "" sends the text "text body"
        std::string sent;         // the body the server saw
    };
    // An announced length wins over the position: 5 sends "01234", and 50 is cut to the 16 bytes
    // the buffer has, ten digits and six zero bytes. Without a usable length the bytes up to
    // position 7 are taken as text, which ends at the zero after "abc". 99999999999 is too large
    // for a 32-bit integer and counts as no length.
    const Case cases[] = {
        {"a text body", {{"X-A", "1"}}, "", "text body"},
        {"the announced length of a buffer", {{"Content-Length", "5"}, {"X-A", 2}}, std::string("0123456789"), "01234"},
        {"a length past the buffer", {{"Content-Length", 50}}, "0123456789", std::string("0123456789") + std::string(6, '\0')},
        {"no length: the text up to the position", {}, std::string("abc\0def", 7), "abc"},
        {"a length that fits no integer", {{"Content-Length", "99999999999"}}, std::string("abc\0def", 7), "abc"},
        {"the caller's own type", {{"Content-Type", "text/csv"}}, "", "text body"},
    };
    server_.On("/echo", HttpReply(200, "ok"));
    for (const Case& c : cases) {
        const int32_t map = DsMap_CreateFromPairs(0);
        for (const auto& [key, value] : c.headers) {
            Val k(key);
            // The value goes in with its own kind, so the number 2 has to be turned into header
            // text by the request.
            DsMap_Get(map)->Add(k.p(), value.p());
        }
        int32_t buffer = -1;
        Val body("text body");
        if (!c.bufferBytes.empty()) {
            buffer = Buffer_Create(16, eBuffer_Fixed, 1);
            // Writing moves the position past the data. That is what makes this a body to send; at
            // position 0 the buffer would receive the answer.
            Buffer_Get(buffer)->WriteBlock(c.bufferBytes.data(), 1, static_cast<int32_t>(c.bufferBytes.size()));
            body = Val(buffer);
        }
        const size_t before = Answers().size();
        RealByName("http_request", {server_.Url("/echo").c_str(), "PUT", map, body});
        AwaitAnswers(before + 1);
        const HttpSeenRequest seen = server_.Requests().back();
        EXPECT_EQ(seen.method, "PUT") << c.name;
        EXPECT_EQ(seen.body, c.sent) << c.name;
        EXPECT_EQ(seen.contentLength, static_cast<int64_t>(c.sent.size())) << c.name << ": the length sent matches";
        for (const auto& [key, value] : c.headers)
            if (std::string(key) != "Content-Length") {
                EXPECT_EQ(seen.Header(key), Show(value.p())) << c.name;
            }
        const bool typed = std::any_of(c.headers.begin(), c.headers.end(),
                                       [](const auto& h) { return std::string(h.first) == "Content-Type"; });
        if (!typed) {
            EXPECT_FALSE(seen.HasHeader("Content-Type")) << c.name << ": no type the caller did not give";
        }
        EXPECT_EQ(Answers().back().at("result"), "result=ok") << c.name << ": a sent buffer gives a string result";
        // The header map and the buffer stay the caller's, and are removed only after the answer
        // has arrived.
        DsTable_Destroy(&g_DsMaps, map);
        if (buffer >= 0) Buffer_Delete(buffer);
    }
}

// A method must be an HTTP token: a line break in it would write request lines of its own.
TEST_F(HttpBuiltinTest, AMethodThatIsNotATokenIsRefused) {
    // Besides the line breaks, the cases cover a space, an empty method, a byte outside ASCII and
    // separators such as the brackets and the colon.
    for (const char* method : {"GET\r\nX-Injected: 1", "GET\n", "GE T", "", "P\x80", "(GET)", "GET:"}) {
        const int32_t before = Async_PeekNextId();
        EXPECT_EQ(RealByName("http_request", {server_.Url("/text").c_str(), method, -1, "body"}), -1.0) << method;
        EXPECT_EQ(Async_PeekNextId(), before) << method << ": nothing started";
    }
    const char* odd = "X-Odd!#$%&'*+-.^_`|~09";
    RealByName("http_request", {server_.Url("/text").c_str(), odd, -1, ""});
    AwaitAnswers(1);
    ASSERT_EQ(server_.Requests().size(), 1u) << "only the token reached the server";
    EXPECT_EQ(server_.Requests()[0].method, odd);
}

// The runner installs the client's poll in the asynchronous phase.
TEST_F(HttpBuiltinTest, TheRunnersAsynchronousPhaseCompletesTransfers) {
    // The fixture's own poll is taken out, so the transfer can complete only if the runner's
    // installation puts one in.
    Platform_SetAsyncProducerPoll(nullptr);
    Runner_InstallModuleServices();
    StepServices_Reset();  // the step runs only the asynchronous phase of the runner's services
    g_StepServices.asyncDeliver = Platform_HandleAsync;
    RealByName("http_get", {server_.Url("/text").c_str()});
    AwaitAnswers(1);
    EXPECT_EQ(Answers()[0].at("result"), "result=hello there");
    RunServices_Reset();
}

// --- sprites and backgrounds from a web address ---

class ImageDownloadTest : public HttpBuiltinTest {
protected:
    void SetUp() override {
        RegisterOnce("sprite_add", Function_Resource_Register);
        saved_ = g_SpriteServices;
        Sprite_InstallBitmapServices();
        HttpBuiltinTest::SetUp();
        std::vector<uint32_t> pixels(64 * 32);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        const std::vector<uint8_t> png = WritePngArgb(pixels, 64, 32);
        server_.On("/pic.png", HttpReply(200, std::string(png.begin(), png.end())));
        server_.On("/junk", HttpReply(200, "not an image"));
        server_.On("/gone", HttpReply(404, "no such picture"));
        // A valid picture under a 404 shows that the status code, not the body, decides whether
        // the image is used.
        server_.On("/gonepng", HttpReply(404, std::string(png.begin(), png.end())));
    }
    void TearDown() override {
        Http_Shutdown();  // nothing arrives after the tables are gone
        Sprite_DeleteAll();
        Background_Reset();
        g_SpriteServices = saved_;
        HttpBuiltinTest::TearDown();
    }
    // The answer that names `url`.
    static Answer AnswerFor(const std::string& url) {
        // Image events carry the URL in filename. No match gives an empty map, on which the
        // caller's at() throws and fails the test.
        for (const Answer& a : Answers())
            if (a.at("filename") == "filename=" + url) return a;
        return {};
    }
    SpriteServices saved_{};
};

TEST_F(ImageDownloadTest, SpritesAndBackgroundsArriveAsTheImageLoadedEvent) {
    struct Case {
        const char* builtin;
        const char* path;
        const char* httpStatus;
        const char* status;
        int32_t width;  // 0: stays empty
        bool decodeLine;
    };
    // A status of 0 only says that the transfer ended properly, so it holds for junk and 404
    // answers too. A line about failed decoding is expected in one case, a sprite whose 200 answer
    // is no picture.
    const Case cases[] = {
        {"sprite_add", "/pic.png", "http_status=200", "status=0", 64, false},
        {"background_add", "/pic.png", "http_status=200", "status=0", 64, false},
        {"sprite_add", "/junk", "http_status=200", "status=0", 0, true},
        {"background_add", "/junk", "http_status=200", "status=0", 0, false},
        {"sprite_add", "/gone", "http_status=404", "status=0", 0, false},
        {"sprite_add", "/gonepng", "http_status=404", "status=0", 0, false},
        {"background_add", "/gonepng", "http_status=404", "status=0", 0, false},
    };
    for (const Case& c : cases) {
        Answers().clear();
        ScopedConsoleLines trace(&TraceConsole);
        // The query makes the URL differ between sprite and background requests for the same path,
        // and must be part of the name in the answer.
        const std::string url = server_.Url(c.path) + "?" + c.builtin;
        const bool sprite = std::string(c.builtin) == "sprite_add";
        const double id = sprite ? RealByName(c.builtin, {url.c_str(), 1, 0, 0, 3, 4})
                                 : RealByName(c.builtin, {url.c_str(), 0, 0});
        ASSERT_GE(id, 0) << c.builtin << " " << c.path;
        // The slot is there, empty, until the download arrives.
        EXPECT_EQ(RealByName(sprite ? "sprite_get_width" : "background_get_width", {id}), sprite ? 1 : 0);
        AwaitAnswers(1);
        const Answer a = AnswerFor(url);
        // Here id is the sprite or background index returned above, not a number from the request
        // counter.
        EXPECT_EQ(a.at("id"), "id=" + std::to_string(static_cast<int>(id))) << c.path;
        EXPECT_EQ(a.at("http_status"), c.httpStatus) << c.path;
        EXPECT_EQ(a.at("status"), c.status) << c.path;
        const char* widthOf = sprite ? "sprite_get_width" : "background_get_width";
        if (c.width > 0) {
            EXPECT_EQ(RealByName(widthOf, {id}), c.width) << c.builtin << " " << c.path;
        }
        if (sprite) {
            // A failed download leaves the slot in place with no images, still under its generated
            // name, such as __newsprite0 for index 0.
            EXPECT_EQ(RealByName("sprite_get_number", {id}), c.width > 0 ? 1 : 0) << c.path;
            EXPECT_EQ(TextByName("sprite_get_name", {id}), "__newsprite" + std::to_string(static_cast<int>(id)));
            if (c.width > 0) {
                EXPECT_EQ(RealByName("sprite_get_xoffset", {id}), 3);
            }
        } else if (c.width == 0) {
            EXPECT_EQ(RealByName(widthOf, {id}), 0) << c.path;
        }
        EXPECT_EQ(trace.Has("Failed to decode data in Sprite_Add " + url), c.decodeLine) << c.path;
    }
}

TEST_F(ImageDownloadTest, ReplacingStartsADownloadIntoTheSlotAndUpperCaseIsAFile) {
    const std::string url = server_.Url("/pic.png");
    const double index = RealByName("sprite_add", {url.c_str(), 1, 0, 0, 0, 0});
    AwaitAnswers(1);
    ASSERT_EQ(RealByName("sprite_get_number", {index}), 1);
    EXPECT_EQ(RealByName("sprite_replace", {index, url.c_str(), 2, 0, 0, 0, 0}), 0) << "nothing yet";
    AwaitAnswers(2);
    // The same 64 pixel wide picture is now cut into two images, so each is 64 / 2 = 32 wide.
    EXPECT_EQ(RealByName("sprite_get_number", {index}), 2);
    EXPECT_EQ(RealByName("sprite_get_width", {index}), 32);

    // Both counts are taken before the call: the upper-case scheme is not seen as a web address,
    // so no request id is used, and the missing file must not leave a new sprite behind.
    const int32_t requests = Async_PeekNextId();
    const int32_t count = Sprite_Count();
    EXPECT_EQ(RealByName("sprite_add", {"HTTP://127.0.0.1/pic.png", 1, 0, 0, 0, 0}), -1) << "a file that is not there";
    EXPECT_EQ(Sprite_Count(), count);
    EXPECT_EQ(Async_PeekNextId(), requests);
}

}  // namespace
