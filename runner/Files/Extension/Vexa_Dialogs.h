#pragma once
// The asynchronous dialogs: question, message, text input and login. Each
// call queues a request and returns its id at once; the request joins the
// asynchronous request list, and its answer arrives later as the result map
// of the "Dialog" event. Dialogs are shown one at a time, oldest first: the
// next opens once the answer to the one before was delivered. Main thread only.
//
// Which dialog a request shows is the opener's business (a hook, so the
// window layer or a test can answer). The window layer installs modeless
// dialogs drawn over the running game, answered while the steps go on. The
// blocking fallback (InputQuery_OpenModal, also the opener when none is
// installed) shows questions and messages as message boxes and text input in
// the text-entry dialog (below), answered before the request is queued on;
// it has no login dialog and answers a login as cancelled. Headless, or
// without a display, each answers as the user cancelling it would (a message
// as its OK button).
//
// A login's password is never logged; the copies this module keeps of it
// (the default, the answer) are wiped once they are no longer needed.

#include <cstddef>
#include <cstdint>
#include <string>

enum DialogKind : int32_t {
    DIALOG_INPUT = 0,     // result map: "id", "result", "value", "status"
    DIALOG_QUESTION = 1,  // result map: "id", "result", "value", "status"
    DIALOG_MESSAGE = 2,   // result map: "id", "status"
    DIALOG_LOGIN = 3,     // result map: "id", "username", "password", "status"
};

// The request ids. Texts are copied; any may be null.
int32_t InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* text);
int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text);
int32_t InputQuery_GetLoginAsync(const char* defaultUser, const char* defaultPassword);

// Opens the dialog of request `id`. For a login, `first` and `second` are the
// default user name and password; otherwise caption, prompt and (input only)
// the default answer. The dialog answers through the two calls below, now or later.
using DialogOpener = void (*)(int32_t id, DialogKind kind, const char* first, const char* second,
                              const char* third);
// Null restores the blocking fallback.
void InputQuery_SetOpener(DialogOpener opener);
// The blocking fallback: message boxes and the modal text entry.
void InputQuery_OpenModal(int32_t id, DialogKind kind, const char* first, const char* second, const char* third);

// The answer to request `id`: input and question (status 1 with the entered
// text or "1" for yes, 0 with "" for cancel or no), message (1 and "OK").
// Login: the user name and password (both "" for cancel); its status is the
// user name's length plus one, 0 for an empty user name. Only the dialog on
// screen can be answered, once: any other id is ignored.
void InputQuery_CompleteRequest(int32_t id, int32_t status, const char* answer);
void InputQuery_CompleteLogin(int32_t id, const char* user, const char* password);

// Overwrites a text's bytes with zeros (kept from being optimised away), then empties it.
void InputQuery_Wipe(std::string* text);

// The leading decimal number of an answer (white space skipped; sign, point
// and exponent allowed); 0 when it has none. The "value" of an input answer.
double InputQuery_AnswerValue(const char* text);

// --- the modal text-entry dialog ---

// Shows the dialog and blocks until it is answered: true with the entered
// text when it was accepted. The graphics layer installs the runner's drawn
// dialog; null (no dialog) answers as cancelled, and so does the dialog when
// the run is headless.
using TextEntryDialog = bool (*)(const char* caption, const char* prompt, const char* preset, std::string* answer);
void InputQuery_SetTextEntry(TextEntryDialog dialog);
// The modal question (a message box with "Yes" and "No"); true when answered
// "Yes", false when answered "No" or when no box can be shown.
bool InputQuery_ShowQuestion(const char* caption, const char* text);
// The modal input dialog of get_string and get_integer: the preset is kept up
// to kInputQueryPresetBytes bytes (cut at a code point).
bool InputQuery_GetString(const char* caption, const char* prompt, const char* preset, std::string* answer);
constexpr size_t kInputQueryPresetBytes = 8194;
