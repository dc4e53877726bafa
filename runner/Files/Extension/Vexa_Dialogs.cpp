#include "Files/Extension/Vexa_Dialogs.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Code_Services.h"
#include "Files/Networking/Async_Requests.h"
#include "Files/Support/Support_DsMap.h"
#include "Linux/MessageBoxM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

char* CopyOrNull(const char* text) { return text != nullptr ? MEM_STRDUP(text) : nullptr; }

int32_t StringResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap);
int32_t MessageResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap);
int32_t LoginResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* resultMap);
void DialogFinished(HTTP_REQ_CONTEXT* record);

AsyncCompletion CompletionOf(DialogKind kind) {
    switch (kind) {
        case DIALOG_MESSAGE: return MessageResult;
        case DIALOG_LOGIN: return LoginResult;
        default: return StringResult;  // input and question give the same map
    }
}

class DialogRequest;
DialogRequest* s_dialogHead = nullptr;  // the dialog queue, newest first; the oldest is on screen

// A dialog's request: a record of the request list that is also in the dialog queue until its answer was delivered.
class DialogRequest : public HTTP_REQ_CONTEXT {
public:
    DialogRequest(DialogKind kind, const char* first, const char* second, const char* third)
        : HTTP_REQ_CONTEXT(nullptr, 0, CompletionOf(kind), DialogFinished, nullptr, false),
          m_first(CopyOrNull(first)), m_second(CopyOrNull(second)), m_third(CopyOrNull(third)), m_kind(kind) {
        m_ownerFlag = 1;
    }
    // A record deleted before its answer was delivered (the list dropped) leaves the queue too.
    ~DialogRequest() override {
        Unqueue();
        if (m_kind == DIALOG_LOGIN && m_second != nullptr) explicit_bzero(m_second, std::strlen(m_second));
        MemoryManager_Free(m_first);
        MemoryManager_Free(m_second);
        MemoryManager_Free(m_third);
    }
    // False when it was not queued.
    bool Unqueue() {
        for (DialogRequest** link = &s_dialogHead; *link != nullptr; link = &(*link)->m_pNextDialog) {
            if (*link == this) {
                *link = m_pNextDialog;
                m_pNextDialog = nullptr;
                return true;
            }
        }
        return false;
    }

    DialogRequest* m_pNextDialog = nullptr;
    char* m_first;   // caption; a login's default user name
    char* m_second;  // prompt or message; a login's default password
    char* m_third;   // an input's default answer
    DialogKind m_kind;
};

DialogOpener s_opener = nullptr;
TextEntryDialog s_textEntry = nullptr;

}  // namespace

// Message boxes for questions and messages (each answers with its fallback
// when no box can be shown), the text-entry dialog for input; no login dialog.
void InputQuery_OpenModal(int32_t id, DialogKind kind, const char* first, const char* second, const char* third) {
    const DebugModalScope keepDebuggerServed;
    switch (kind) {
        case DIALOG_QUESTION: {
            const bool yes = InputQuery_ShowQuestion(first, second);
            TraceConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
            InputQuery_CompleteRequest(id, yes ? 1 : 0, yes ? "1" : "");
            break;
        }
        case DIALOG_MESSAGE: {
            static const char* const kButtons[] = {"OK"};
            Platform_MessageBoxChoice(first != nullptr ? first : "", second != nullptr ? second : "", kButtons, 1, 0);
            InputQuery_CompleteRequest(id, 1, "OK");
            break;
        }
        case DIALOG_INPUT: {
            std::string answer;
            const bool entered = InputQuery_GetString(first, second, third, &answer);
            InputQuery_CompleteRequest(id, entered ? 1 : 0, entered ? answer.c_str() : "");
            break;
        }
        case DIALOG_LOGIN: InputQuery_CompleteLogin(id, "", ""); break;
    }
}

namespace {

// Opens the oldest queued request's dialog.
void ShowNextDialog() {
    DialogRequest* oldest = s_dialogHead;
    if (oldest == nullptr) return;
    while (oldest->m_pNextDialog != nullptr) oldest = oldest->m_pNextDialog;
    (s_opener != nullptr ? s_opener : InputQuery_OpenModal)(oldest->m_id, oldest->m_kind, oldest->m_first, oldest->m_second,
                                                      oldest->m_third);
}

int32_t Queue(DialogKind kind, const char* first, const char* second, const char* third) {
    const bool wasEmpty = s_dialogHead == nullptr;
    auto* record = new DialogRequest(kind, first, second, third);
    record->m_pNextDialog = s_dialogHead;
    s_dialogHead = record;
    const int32_t id = record->m_id;
    if (wasEmpty) ShowNextDialog();
    return id;
}

// The request on screen (the oldest queued) when it has that id and no answer yet, else null:
// only the dialog on screen can be answered, so answers arrive in queue order.
DialogRequest* Waiting(int32_t id) {
    DialogRequest* oldest = s_dialogHead;
    if (oldest == nullptr) return nullptr;
    while (oldest->m_pNextDialog != nullptr) oldest = oldest->m_pNextDialog;
    return oldest->m_id == id && oldest->m_state != HTTP_STATE_COMPLETE ? oldest : nullptr;
}

// The answer becomes the record's buffer; `received` bytes of it count.
void Complete(DialogRequest* record, int32_t status, const std::string& text, int32_t received) {
    MemoryManager_Free(record->m_pBuffer);
    record->m_pBuffer = static_cast<uint8_t*>(MEM_ALLOC(text.size() + 1));
    std::memcpy(record->m_pBuffer, text.c_str(), text.size() + 1);  // a login's text holds a terminator inside
    record->m_bufferSize = static_cast<int32_t>(text.size()) + 1;
    record->m_received = received;
    record->m_status = status;
    record->m_state = HTTP_STATE_COMPLETE;
}

// The cleanup, once the answer's event has run: the request leaves the queue
// and the next dialog opens (so one dialog is on screen at a time).
void DialogFinished(HTTP_REQ_CONTEXT* record) {
    auto* dialog = static_cast<DialogRequest*>(record);
    // A dropped request that was not on screen leaves the one on screen open.
    const bool onScreen = dialog->m_pNextDialog == nullptr;
    if (dialog->Unqueue() && onScreen) ShowNextDialog();
}

const char* BufferText(const HTTP_REQ_CONTEXT* record) {
    return record->m_pBuffer != nullptr ? reinterpret_cast<const char*>(record->m_pBuffer) : "";
}

int32_t StringResult(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    const char* buffer = BufferText(record);
    const int32_t received = record->m_received;
    const std::string answer(buffer, strnlen(buffer, static_cast<size_t>(received > 0 ? received : 0)));
    *resultMap = DsMap_CreateFromPairs(4, "id", static_cast<double>(record->m_id), nullptr,  //
                                       "result", 0.0, answer.c_str(),                         //
                                       "value", InputQuery_AnswerValue(answer.c_str()), nullptr,
                                       "status", static_cast<double>(record->m_status.load()), nullptr);
    return ASYNC_EVENT_DIALOG;
}

int32_t MessageResult(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    *resultMap = DsMap_CreateFromPairs(2, "id", static_cast<double>(record->m_id), nullptr,  //
                                       "status", static_cast<double>(record->m_status.load()), nullptr);
    return ASYNC_EVENT_DIALOG;
}

// The buffer holds the user name, a terminator (the '#' for an empty name)
// and the password; the received count is the user name's length. Once the
// map holds them the buffer is wiped: the password is in the script's hands.
int32_t LoginResult(HTTP_REQ_CONTEXT* record, void*, int32_t* resultMap) {
    const char* buffer = BufferText(record);
    const int32_t n = record->m_received;
    const std::string user(buffer, static_cast<size_t>(n));
    const char* password = n + 1 < record->m_bufferSize ? buffer + n + 1 : "";
    *resultMap = DsMap_CreateFromPairs(4, "id", static_cast<double>(record->m_id), nullptr,  //
                                       "username", 0.0, user.c_str(),                          //
                                       "password", 0.0, password,                              //
                                       "status", static_cast<double>(record->m_status.load()), nullptr);
    if (record->m_pBuffer != nullptr && record->m_bufferSize > 0)
        explicit_bzero(record->m_pBuffer, static_cast<size_t>(record->m_bufferSize));
    return ASYNC_EVENT_DIALOG;
}

}  // namespace

int32_t InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText) {
    return Queue(DIALOG_INPUT, caption, prompt, defaultText);
}
int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* text) {
    return Queue(DIALOG_QUESTION, caption, text, nullptr);
}
int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text) {
    return Queue(DIALOG_MESSAGE, caption, text, nullptr);
}
int32_t InputQuery_GetLoginAsync(const char* defaultUser, const char* defaultPassword) {
    return Queue(DIALOG_LOGIN, defaultUser, defaultPassword, nullptr);
}

void InputQuery_SetOpener(DialogOpener opener) { s_opener = opener; }

void InputQuery_SetTextEntry(TextEntryDialog dialog) { s_textEntry = dialog; }

bool InputQuery_ShowQuestion(const char* caption, const char* text) {
    static const char* const kButtons[] = {"Yes", "No"};
    constexpr int kNo = 1;  // the answer when no box can be shown
    return Platform_MessageBoxChoice(caption != nullptr ? caption : "", text != nullptr ? text : "", kButtons, 2,
                                     kNo) == 0;
}

bool InputQuery_GetString(const char* caption, const char* prompt, const char* preset, std::string* answer) {
    std::string kept = preset != nullptr ? preset : "";
    if (kept.size() > kInputQueryPresetBytes) {
        size_t cut = kInputQueryPresetBytes;
        while (cut > 0 && (static_cast<uint8_t>(kept[cut]) & 0xC0u) == 0x80u) --cut;  // not inside a code point
        kept.resize(cut);
    }
    return s_textEntry != nullptr && s_textEntry(caption, prompt, kept.c_str(), answer);
}

void InputQuery_CompleteRequest(int32_t id, int32_t status, const char* answer) {
    DialogRequest* record = Waiting(id);
    if (record == nullptr) return;
    const std::string text = answer != nullptr ? answer : "";
    Complete(record, status, text, static_cast<int32_t>(text.size()) + 1);
}

void InputQuery_CompleteLogin(int32_t id, const char* user, const char* password) {
    DialogRequest* record = Waiting(id);
    if (record == nullptr) return;
    const std::string name = user != nullptr ? user : "";
    const char* secret = password != nullptr ? password : "";
    std::string text;  // built in place: no temporary copy of the password is left behind
    text.reserve(name.size() + 1 + std::strlen(secret));
    text.append(name).append(1, '#').append(secret);
    const auto n = static_cast<int32_t>(name.size());
    if (n != 0) text[static_cast<size_t>(n)] = '\0';
    Complete(record, n != 0 ? n + 1 : 0, text, n);
    InputQuery_Wipe(&text);
}

void InputQuery_Wipe(std::string* text) {
    if (!text->empty()) explicit_bzero(text->data(), text->size());
    text->clear();
}

double InputQuery_AnswerValue(const char* text) {
    if (text == nullptr) return 0.0;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    bool any = p > digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        any = any || p > fraction;
    }
    if (!any) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        if (std::isdigit(static_cast<unsigned char>(*e))) {
            p = e;
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
    }
    // Only the decimal prefix goes to the conversion (no hexadecimal, infinity or NaN forms).
    return std::strtod(std::string(start, p).c_str(), nullptr);
}
