// The HTTP front ends: http_get, http_post_string, http_get_file and
// http_request start a request on the HTTP client and return its id; the
// answer comes later as the asynchronous HTTP event (62) with a result map
// built by one of three completions:
//
//   string result  {"id", "url", "result" (the text), "http_status", "response_headers", "status"}
//   file result    {"id", "url", "result" (the path), "http_status", "response_headers", "status"}
//   buffer result  {"id", "url", "result" (end position), "http_status", "response_headers",
//                   "contentLength", "sizeDownloaded", "status"}
//
// "status" is 0 for a transfer that succeeded (and, for text and buffers,
// brought at least one byte; for files, wrote the file), else -1. A transfer
// that failed part-way never counts as a success, and it never replaces the
// file of http_get_file: the file keeps what it held.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Conversion.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Linux/Http_Client.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsTables.h"
#include "Platform/MemoryManager.h"

namespace {

// What a completion needs beside the record (the request's user data).
struct HttpCall {
    char* path = nullptr;  // file result: the save path the answer is written to (owned)
    int32_t buffer = -1;   // buffer result: the buffer the answer is copied into
};

void FreeCall(HTTP_REQ_CONTEXT* record) {
    auto* call = static_cast<HttpCall*>(record->m_pUserData);
    if (call == nullptr) return;
    MemoryManager_Free(call->path);
    delete call;
    record->m_pUserData = nullptr;
}

// The received bytes (never more than the buffer holds).
int32_t Received(const HTTP_REQ_CONTEXT* record) {
    const int32_t received = record->m_received.load();
    if (record->m_pBuffer == nullptr || received < 0) return 0;
    return received < record->m_bufferSize ? received : record->m_bufferSize;
}

const char* UrlOf(const HTTP_REQ_CONTEXT* record) { return record->m_pUrl != nullptr ? record->m_pUrl : ""; }

double StatusWhen(bool succeeded) { return succeeded ? 0.0 : -1.0; }

// The map of the string and file results: "result" is a text.
int32_t TextResultMap(const HTTP_REQ_CONTEXT* record, const char* result, bool succeeded) {
    return DsMap_CreateFromPairs(6, "id", static_cast<double>(record->m_id), nullptr,  //
                                 "url", 0.0, UrlOf(record),                            //
                                 "result", 0.0, result,                                //
                                 "http_status", static_cast<double>(record->m_status.load()), nullptr,
                                 "response_headers", static_cast<double>(record->m_headerMap), nullptr,
                                 "status", StatusWhen(succeeded), nullptr);
}

int32_t StringResult(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    const int32_t received = Received(record);
    const char* bytes = reinterpret_cast<const char*>(record->m_pBuffer);
    // The text ends at the first zero byte, or at the last byte received.
    const std::string text = received > 0 ? std::string(bytes, strnlen(bytes, static_cast<size_t>(received))) : "";
    const bool succeeded = received > 0 && !Http_RequestFailed(record);
    *resultMap = TextResultMap(record, text.c_str(), succeeded);
    return ASYNC_EVENT_HTTP;
}

int32_t FileResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap) {
    const auto* call = static_cast<const HttpCall*>(userData);
    const char* path = call != nullptr && call->path != nullptr ? call->path : "";
    const bool written = !Http_RequestFailed(record) && path[0] != '\0' &&
                         LoadSave_WriteFile(path, record->m_pBuffer, static_cast<size_t>(Received(record)));
    *resultMap = TextResultMap(record, path, written);
    return ASYNC_EVENT_HTTP;
}

int32_t BufferResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap) {
    const auto* call = static_cast<const HttpCall*>(userData);
    IBuffer* buffer = call != nullptr ? Buffer_Get(call->buffer) : nullptr;  // the script may have deleted it
    const int32_t received = Received(record);
    bool copied = false;
    if (buffer != nullptr && received > 0 && !Http_RequestFailed(record)) {
        // Every kind of buffer grows to hold the whole answer from its position.
        const int32_t end = IBuffer_CopyFromMemory(buffer, record->m_pBuffer, received, 0, received,
                                                   buffer->m_Position, true, false, false);
        copied = end >= 0;
        if (copied) buffer->m_Position = end;
    }
    const double position = buffer != nullptr ? static_cast<double>(buffer->m_Position) : -1.0;
    *resultMap = DsMap_CreateFromPairs(8, "id", static_cast<double>(record->m_id), nullptr,  //
                                       "url", 0.0, UrlOf(record),                            //
                                       "result", position, nullptr,                          //
                                       "http_status", static_cast<double>(record->m_status.load()), nullptr,
                                       "response_headers", static_cast<double>(record->m_headerMap), nullptr,
                                       "contentLength", static_cast<double>(received), nullptr,
                                       "sizeDownloaded", static_cast<double>(received), nullptr,
                                       "status", StatusWhen(copied), nullptr);
    return ASYNC_EVENT_HTTP;
}

// The URL argument when it is a text that begins "http://" or "https://", else null.
const char* UrlArgument(int32_t argc, const ScriptValue* args) {
    if (argc < 1 || args[0].Kind() != VALUE_STRING) return nullptr;
    const char* url = ScriptValue_GetText(&args[0]);
    if (url == nullptr) return nullptr;
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0 ? url : nullptr;
}

const char* TextArgument(int32_t argc, const ScriptValue* args, int32_t n) {
    if (argc <= n || args[n].Kind() != VALUE_STRING) return nullptr;
    return ScriptValue_GetText(&args[n]);
}

// A value's text as the header lines carry it.
std::string ValueText(const ScriptValue* value) {
    if (value->Kind() == VALUE_STRING) {
        const char* text = ScriptValue_GetText(value);
        return text != nullptr ? text : "";
    }
    TextBuffer buffer;
    ScriptValue_AppendText(&buffer, value);
    std::string text = buffer.base != nullptr ? buffer.base : "";
    TextBuffer_Free(&buffer);
    return text;
}

// A "Content-Length" value read as a decimal integer; -1 when it is none or
// does not fit (the body then goes without an announced length).
int32_t DecimalLength(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0 || value < 0 || value > INT32_MAX) return -1;
    return static_cast<int32_t>(value);
}

// "key: value\r\n" for each entry of the map, in its order; *length takes
// the value of a "Content-Length" entry (stays -1 without one).
std::string HeaderText(const ScriptValue* mapArgument, int32_t* length) {
    std::string text;
    CDS_Map* map = Arg_IsNumber(*mapArgument) ? DsMap_Get(static_cast<int32_t>(ScriptValue_NumberOrZero(mapArgument)))
                                              : nullptr;
    if (map == nullptr) return text;
    PointerHashIterator<DsMapEntry> it = map->Begin();
    for (DsMapEntry* e = CDS_Map::Next(&it); e != nullptr; e = CDS_Map::Next(&it)) {
        const std::string key = ValueText(&e->key);
        const std::string value = ValueText(&e->value);
        text += key + ": " + value + "\r\n";
        if (key == "Content-Length") *length = DecimalLength(value);
    }
    return text;
}

// The script's answer to a start: the id read before the request was made,
// or -1 when no request could be made (its call data is freed then).
double Started(bool started, int32_t id, HttpCall* call) {
    if (started) return id;
    MemoryManager_Free(call->path);
    delete call;
    return -1.0;
}

// The request body of http_request and where its answer goes. A text is
// sent as it is. A buffer written to (position above 0) sends its bytes from
// the start: the "Content-Length" of the headers, never past the buffer's
// size, or without one the text up to the position. A buffer at position 0
// sends nothing and receives the answer.
struct RequestBody {
    const void* bytes = nullptr;
    int32_t length = -1;
    int32_t answerBuffer = -1;
};

RequestBody BodyOf(const ScriptValue* body, int32_t contentLength) {
    RequestBody out;
    if (body->Kind() == VALUE_STRING) {
        out.bytes = ScriptValue_GetText(body);
        return out;
    }
    const int32_t id = Arg_IsNumber(*body) ? static_cast<int32_t>(ScriptValue_NumberOrZero(body)) : -1;
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr || buffer->m_pData == nullptr) return out;
    if (buffer->m_Position <= 0) {
        out.answerBuffer = id;
        return out;
    }
    out.bytes = buffer->m_pData;
    if (contentLength >= 0) {
        out.length = contentLength < buffer->m_Size ? contentLength : buffer->m_Size;
    } else {
        const int32_t written = buffer->m_Position < buffer->m_Size ? buffer->m_Position : buffer->m_Size;
        out.length = static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(buffer->m_pData),
                                                  static_cast<size_t>(written)));
    }
    return out;
}

}  // namespace

void F_HttpGet(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* url = UrlArgument(argc, args);
    if (url == nullptr) return;
    const int32_t id = Async_PeekNextId();
    auto* call = new HttpCall();
    ScriptValue_SetReal(result, Started(Http_Get(url, 0, StringResult, FreeCall, call), id, call));
}

void F_HttpPostString(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* url = UrlArgument(argc, args);
    if (url == nullptr) return;
    const char* text = TextArgument(argc, args, 1);
    const int32_t id = Async_PeekNextId();
    auto* call = new HttpCall();
    ScriptValue_SetReal(result,
                        Started(Http_Post(url, text != nullptr ? text : "", StringResult, FreeCall, call), id, call));
}

void F_HttpGetFile(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* url = UrlArgument(argc, args);
    if (url == nullptr) return;
    // The save path is fixed now, its folders made; a refused name keeps "" and the answer fails.
    char path[kLoadSavePathCapacity] = "";
    const char* name = TextArgument(argc, args, 1);
    if (name != nullptr && LoadSave_ResolveSavePath(path, sizeof path, name)) {
        char* folder = Support_FileDirectory(path);
        if (folder != nullptr && folder[0] != '\0') LoadSave_CreateDirectoryTree(folder);
        MemoryManager_Free(folder);
    }
    const int32_t id = Async_PeekNextId();
    auto* call = new HttpCall();
    call->path = MEM_STRDUP(path);
    ScriptValue_SetReal(result, Started(Http_Get(url, 0, FileResult, FreeCall, call), id, call));
}

void F_HttpRequest(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_SetReal(result, -1.0);
    const char* url = UrlArgument(argc, args);
    if (url == nullptr || argc < 4) return;
    const char* method = TextArgument(argc, args, 1);
    int32_t contentLength = -1;
    const std::string headers = HeaderText(&args[2], &contentLength);
    const RequestBody body = BodyOf(&args[3], contentLength);
    const int32_t id = Async_PeekNextId();
    auto* call = new HttpCall();
    call->buffer = body.answerBuffer;
    const AsyncCompletion completion = body.answerBuffer >= 0 ? BufferResult : StringResult;
    ScriptValue_SetReal(result, Started(Http_Request(url, method != nullptr ? method : "GET", headers.c_str(),
                                                     body.bytes, completion, FreeCall, call, body.length),
                                        id, call));
}
