/*
 * Holds one dialog in s_shown, edits it from SDL events and hands its answer to the request that
 * opened it. InputQueryM_Open fills the state, InputQueryM_HandleSdlEvent passes keys to KeyDown
 * and typed text to Type, and Answer clears the state and completes the request by its id.
 * InputQueryM_Open replaces whatever is shown without answering it, so requests must come one at a
 * time.
 */
#include "Linux/InputQueryM.h"

#include <string>

#include "Files/Graphics_API/Graphics_D3D.h"
#include "Platform/Console.h"
#include "Platform/Switches.h"

namespace {

struct ShownDialog {
    bool open = false;
    int32_t id = -1;
    TextDialog view;
};
// The default state means no dialog: open is false and id is -1. CloseShown returns to it.
ShownDialog s_shown;
// A question answered with Y or N: the text of that key press is the dialog's too.
bool s_swallowText = false;

// The field that typing goes to, or null (questions and messages have none).
std::string* FocusedField() {
    switch (s_shown.view.kind) {
        case TEXT_DIALOG_INPUT: return &s_shown.view.text;
        case TEXT_DIALOG_LOGIN: return s_shown.view.focus == 0 ? &s_shown.view.text : &s_shown.view.password;
        default: return nullptr;
    }
}

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx: the two
// bytes C3 A9 of an accented e count as one.
size_t CodePoints(const std::string& text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<uint8_t>(c) & 0xC0u) != 0x80u;
    return n;
}

// Appends typed text up to the field's limit, whole code points only.
void Type(std::string* field, const char* typed) {
    size_t count = CodePoints(*field);
    for (const char* p = typed; *p != '\0';) {
        // Moves past the lead byte and its continuation bytes, so the limit can drop a character
        // but not split one. The terminating zero is no continuation byte and stops the scan.
        const char* next = p + 1;
        while ((static_cast<uint8_t>(*next) & 0xC0u) == 0x80u) ++next;
        if (count >= static_cast<size_t>(kTextDialogMaxUnits)) break;
        field->append(p, static_cast<size_t>(next - p));
        ++count;
        p = next;
    }
}

// Pops bytes until a lead byte has gone: for C3 A9 first A9, then C3, which ends the loop. An
// empty field stays empty.
void EraseLastCodePoint(std::string* field) {
    while (!field->empty()) {
        const auto last = static_cast<uint8_t>(field->back());
        field->pop_back();
        if ((last & 0xC0u) != 0x80u) break;
    }
}

// The dialog leaves the screen; what was typed is wiped.
void CloseShown() {
    InputQuery_Wipe(&s_shown.view.text);
    InputQuery_Wipe(&s_shown.view.password);
    s_shown = ShownDialog{};
}

// Answers the request and closes the dialog (the answer may open nothing:
// the next one waits for this one's event).
void Answer(bool ok) {
    // CloseShown resets the id, so it is copied first.
    const int32_t id = s_shown.id;
    switch (s_shown.view.kind) {
        case TEXT_DIALOG_INPUT: {
            const std::string text = ok ? s_shown.view.text : std::string();
            CloseShown();
            InputQuery_CompleteRequest(id, ok ? 1 : 0, text.c_str());
            break;
        }
        case TEXT_DIALOG_QUESTION:
            CloseShown();
            TraceConsole->Output(ok ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
            InputQuery_CompleteRequest(id, ok ? 1 : 0, ok ? "1" : "");
            break;
        case TEXT_DIALOG_MESSAGE:
            CloseShown();
            InputQuery_CompleteRequest(id, 1, "OK");
            break;
        case TEXT_DIALOG_LOGIN:
            // The strings are passed straight from the view, so the completion has to run before
            // CloseShown wipes them.
            if (ok) InputQuery_CompleteLogin(id, s_shown.view.text.c_str(), s_shown.view.password.c_str());
            else InputQuery_CompleteLogin(id, "", "");
            CloseShown();
            break;
    }
}

void KeyDown(SDL_Keycode key) {
    const TextDialogKind kind = s_shown.view.kind;
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: Answer(true); break;
        case SDLK_ESCAPE:
            if (kind != TEXT_DIALOG_MESSAGE) Answer(false);  // a message closes only with OK
            break;
        case SDLK_y:
        case SDLK_n:
            if (kind == TEXT_DIALOG_QUESTION) {
                Answer(key == SDLK_y);
                // SDL sends the letter as a separate text event after the key press, when the
                // question is already closed; without the flag that text would go on to the game.
                s_swallowText = true;
            }
            break;
        case SDLK_BACKSPACE:
            if (std::string* field = FocusedField()) EraseLastCodePoint(field);
            break;
        case SDLK_TAB:
            if (kind == TEXT_DIALOG_LOGIN) s_shown.view.focus = 1 - s_shown.view.focus;
            break;
        default: break;
    }
}

TextDialogKind ViewKind(DialogKind kind) {
    switch (kind) {
        case DIALOG_QUESTION: return TEXT_DIALOG_QUESTION;
        case DIALOG_MESSAGE: return TEXT_DIALOG_MESSAGE;
        case DIALOG_LOGIN: return TEXT_DIALOG_LOGIN;
        default: return TEXT_DIALOG_INPUT;
    }
}

}  // namespace

void InputQueryM_Open(int32_t id, DialogKind kind, const char* first, const char* second, const char* third) {
    if (g_isHeadless || g_pGRDevice == nullptr) {
        InputQuery_OpenModal(id, kind, first, second, third);
        return;
    }
    // Clears what an earlier dialog left, such as its focus and frame count.
    CloseShown();
    s_shown.open = true;
    s_shown.id = id;
    TextDialog& view = s_shown.view;
    view.kind = ViewKind(kind);
    if (kind == DIALOG_LOGIN) {
        view.caption = "Login";
        // Presets go through Type, so they obey the same length limit as typed text.
        Type(&view.text, first != nullptr ? first : "");
        Type(&view.password, second != nullptr ? second : "");
    } else {
        view.caption = first != nullptr ? first : "";
        view.prompt = second != nullptr ? second : "";
        if (kind == DIALOG_INPUT) Type(&view.text, third != nullptr ? third : "");
    }
}

bool InputQueryM_HandleSdlEvent(const SDL_Event& event) {
    // Tested before the open check, since the answered question is no longer open. If another key
    // press comes first, the flag is dropped and that press is handled as usual.
    if (s_swallowText && (event.type == SDL_TEXTINPUT || event.type == SDL_KEYDOWN)) {
        s_swallowText = false;
        if (event.type == SDL_TEXTINPUT) return true;
    }
    if (!s_shown.open || TextDialog_ModalOpen()) return false;
    switch (event.type) {
        case SDL_KEYDOWN: KeyDown(event.key.keysym.sym); return true;
        case SDL_TEXTINPUT:
            if (std::string* field = FocusedField()) Type(field, event.text.text);
            return true;
        default: return false;  // key releases, the mouse and the window stay the game's
    }
}

void InputQueryM_Draw() {
    if (!s_shown.open) return;
    TextDialog_DrawOverFrame(s_shown.view);
    ++s_shown.view.frames;
}

const TextDialog* InputQueryM_Shown() { return s_shown.open ? &s_shown.view : nullptr; }
int32_t InputQueryM_ShownId() { return s_shown.open ? s_shown.id : -1; }
