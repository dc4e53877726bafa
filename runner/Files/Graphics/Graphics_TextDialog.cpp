#include "Files/Graphics/Graphics_TextDialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/GR_Texture.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Switches.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
// About 60 frames a second while the dialog waits; the loop pumps the window once a frame itself.
constexpr std::chrono::milliseconds kFrameTime{16};
constexpr int32_t kCaretBlinkFrames = 30;      // the caret is shown, then hidden, this many frames each

// Sizes in window pixels.
constexpr float kPanelWidth = 480.0f;
constexpr float kPanelHeight = 124.0f;
constexpr float kWindowMargin = 8.0f;
constexpr float kTitleHeight = 22.0f;
constexpr float kPadding = 10.0f;
constexpr float kFieldHeight = 24.0f;
constexpr float kTextInset = 5.0f;

// Colours 0x00BBGGRR: dark text on a light panel, the caption light on dark.
constexpr uint32_t kBackdrop = 0x302820;
constexpr uint32_t kPanel = 0xE8E4E0;
constexpr uint32_t kTitleBar = 0x704830;
constexpr uint32_t kTitleText = 0xFFFFFF;
constexpr uint32_t kFrame = 0x404040;
constexpr uint32_t kField = 0xFFFFFF;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kHintText = 0x505050;
constexpr float kLoginExtraHeight = 44.0f;  // the password's label and box

// The line naming the keys, by kind.
const char* HintOf(TextDialogKind kind) {
    switch (kind) {
        case TEXT_DIALOG_QUESTION: return "Enter: Yes    Escape: No";
        case TEXT_DIALOG_MESSAGE: return "Enter: OK";
        case TEXT_DIALOG_LOGIN: return "Enter: OK    Escape: Cancel    Tab: next field";
        default: return "Enter: OK    Escape: Cancel";
    }
}

bool s_modalOpen = false;

// The text as one drawn line: '#' stays a character, line breaks show as spaces.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '#') out += "\\#";
        else out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

float LineWidth(const std::string& text) {
    return static_cast<float>(Text_StringWidth(OneLine(text).c_str(), -1, -1));
}

// The longest end of the text that fits in `width` pixels, whole code points
// only (a binary search: the width only grows as the start moves left).
std::string TailThatFits(const std::string& text, float width) {
    std::vector<size_t> starts;  // where each code point begins
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<uint8_t>(text[i]) & 0xC0u) != 0x80u) starts.push_back(i);
    starts.push_back(text.size());
    size_t low = 0, high = starts.size() - 1;  // the answer lies in [low, high]; starts[high] always fits
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (LineWidth(text.substr(starts[middle])) <= width) high = middle;
        else low = middle + 1;
    }
    return text.substr(starts[low]);
}

// A keyboard string past the dialog's limit is cut back to it: one unit is one
// code point there, so the cut falls between code points.
void KeepToLimit() {
    if (g_KeyboardStringLength <= kTextDialogMaxUnits) return;
    std::string text = IO_GetKeyboardString();
    size_t at = 0;
    for (int32_t n = 0; n < kTextDialogMaxUnits && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0u) == 0x80u) ++at;
    }
    text.resize(at);
    IO_SetKeyboardString(text.c_str());
}

void FillRect(const TextDialogRect& r, uint32_t colour) {
    Draw_SetColour(colour);
    Draw_Rectangle(r.left, r.top, r.right, r.bottom, false);
}

void OutlineRect(const TextDialogRect& r, uint32_t colour) {
    Draw_SetColour(colour);
    Draw_Rectangle(r.left, r.top, r.right, r.bottom, true);
}

void DrawText(float x, float y, const std::string& text, uint32_t colour) {
    Draw_SetColour(colour);
    Text_Draw(x, y, OneLine(text).c_str(), -1, -1);
}

// What drawing the dialog changes and puts back: the transforms, the
// viewport, the depth test, the draw colour and the text settings.
struct DrawingState {
    GRTransformState transform;
    GRMatrix view, projection, world;
    int32_t zEnable;
    uint32_t colour;
    float alpha;
    int32_t font, halign, valign;
};

DrawingState SaveDrawingState() {
    DrawingState s{};
    s.transform = g_GRTransform;
    GR_Matrix_Get(kMatrixView, &s.view);
    GR_Matrix_Get(kMatrixProjection, &s.projection);
    GR_Matrix_Get(kMatrixWorld, &s.world);
    s.zEnable = RenderStateCache::GetRenderState(kRS_ZEnable);
    s.colour = Draw_GetColour();
    s.alpha = Draw_GetAlpha();
    s.font = Text_GetFont();
    s.halign = Text_GetHAlign();
    s.valign = Text_GetVAlign();
    return s;
}

void RestoreDrawingState(const DrawingState& s) {
    GraphicsFlush();
    Text_SetFont(s.font);
    Text_SetHAlign(s.halign);
    Text_SetVAlign(s.valign);
    Draw_SetColour(s.colour);
    Draw_SetAlpha(s.alpha);
    RenderStateCache::SetRenderState(kRS_ZEnable, s.zEnable);
    GR_Matrix_Set(kMatrixView, s.view);
    GR_Matrix_Set(kMatrixProjection, s.projection);
    GR_Matrix_Set(kMatrixWorld, s.world);
    const GRViewport& v = s.transform.viewport;
    GR_SetViewport(v.x, v.y, v.width, v.height);
    g_GRTransform = s.transform;  // the view bounds, visible area and stack as they were
}

// The dialog on the back buffer, the drawing state given back; the backdrop
// hides the game behind a modal dialog.
void DrawOnBackBuffer(const TextDialog& dialog, bool backdrop) {
    const DrawingState saved = SaveDrawingState();
    const int32_t width = g_GRDisplay.backBufferWidth, height = g_GRDisplay.backBufferHeight;
    GR_SetViewport(0, 0, width, height);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    GR_Matrix_Set(kMatrixWorld, GR_Matrix_Identity());
    RenderStateCache::SetRenderState(kRS_ZEnable, 0);
    if (backdrop) Draw_Clear(kBackdrop | 0xFF000000u);
    TextDialog_Draw(dialog, width, height);
    RestoreDrawingState(saved);
}

// Binds the back buffer inside a frame being drawn; false when the frame's
// targets could not come back (the target stack is full).
bool BindBackBuffer() {
    GraphicsFlush();
    if (!GR_RenderTarget_Push()) return false;
    GR_RenderTarget_Set(0, nullptr);
    return true;
}

// One frame of the modal dialog, presented. With no scene open the frame is
// the dialog's own; inside a frame being drawn the back buffer is bound for
// the dialog and the frame's targets come back afterwards.
void PresentFrame(const TextDialog& dialog) {
    const bool ownScene = g_GRDisplay.sceneDepth == 0;
    if (ownScene) {
        if (!Start_Frame()) return;
    } else if (!BindBackBuffer()) {
        return;
    }
    DrawOnBackBuffer(dialog, true);
    if (ownScene) {
        End_Frame(true);
    } else {
        GR_D3D_Present();
        GR_RenderTarget_Pop();
    }
}

// A text as '*' for each of its code points.
std::string Hidden(const std::string& text) {
    std::string stars;
    for (const char c : text)
        if ((static_cast<uint8_t>(c) & 0xC0u) != 0x80u) stars += '*';
    return stars;
}

// A one-line field with its text's end in view and, when it has the focus
// and the caret is in its shown half of the blink, the caret after it.
void DrawField(const TextDialogRect& field, const std::string& text, bool caret) {
    FillRect(field, kField);
    OutlineRect(field, kFrame);
    const float room = field.right - field.left - 2 * kTextInset - 4.0f;
    const std::string shown = TailThatFits(text, room);
    const float textX = field.left + kTextInset, textY = field.top + 7.0f;
    DrawText(textX, textY, shown, kText);
    if (caret) {
        const float caretX = textX + LineWidth(shown) + 1.0f;
        Draw_SetColour(kText);
        Draw_Line(caretX, field.top + 4.0f, caretX, field.bottom - 4.0f);
    }
}

}  // namespace

TextDialogLayout TextDialog_Layout(int32_t windowWidth, int32_t windowHeight, TextDialogKind kind,
                                   int32_t promptLines) {
    const float w = std::max(std::min(kPanelWidth, static_cast<float>(windowWidth) - 2 * kWindowMargin), 120.0f);
    const bool login = kind == TEXT_DIALOG_LOGIN;
    const float extraLines = static_cast<float>(std::max(promptLines, 1) - 1) * kTextDialogPromptLineHeight;
    const float height = kPanelHeight + (login ? kLoginExtraHeight : 0.0f) + extraLines;
    const float left = std::floor((static_cast<float>(windowWidth) - w) / 2);
    const float top = std::floor((static_cast<float>(windowHeight) - height) / 2);
    TextDialogLayout l{};
    l.panel = {left, top, left + w, top + height};
    l.title = {left, top, left + w, top + kTitleHeight};
    l.promptX = left + kPadding;
    l.promptY = top + kTitleHeight + kPadding;
    const float fieldTop = l.promptY + 20.0f + extraLines;
    l.field = {left + kPadding, fieldTop, left + w - kPadding, fieldTop + kFieldHeight};
    l.label2Y = l.field.bottom;
    if (login) {
        l.label2Y = l.field.bottom + 6.0f;
        const float field2Top = l.label2Y + 14.0f;
        l.field2 = {left + kPadding, field2Top, left + w - kPadding, field2Top + kFieldHeight};
    }
    l.hintX = left + kPadding;
    l.hintY = (login ? l.field2.bottom : l.field.bottom) + 10.0f;
    return l;
}

std::vector<std::string> TextDialog_PromptLines(const std::string& prompt, float width, int32_t maxLines) {
    const int32_t font = Text_GetFont();
    Text_SetFont(-1);
    std::vector<std::string> lines;
    const size_t limit = static_cast<size_t>(std::max(maxLines, 1));
    size_t at = 0;
    while (lines.size() < limit) {
        size_t end = prompt.find_first_of("\r\n", at);
        if (end == std::string::npos) end = prompt.size();
        std::string piece = prompt.substr(at, end - at);
        // Wider than the panel: the longest start that fits, cut after its last space when it has one.
        while (lines.size() < limit && LineWidth(piece) > width) {
            std::vector<size_t> starts;  // the code point boundaries after the first character
            for (size_t i = 1; i < piece.size(); ++i)
                if ((static_cast<uint8_t>(piece[i]) & 0xC0u) != 0x80u) starts.push_back(i);
            starts.push_back(piece.size());
            size_t low = 0, high = starts.size() - 1;  // starts[low] fits or is the first character's end
            while (low < high) {
                const size_t middle = (low + high + 1) / 2;
                if (LineWidth(piece.substr(0, starts[middle])) <= width) low = middle;
                else high = middle - 1;
            }
            size_t cut = starts[low];
            const size_t space = piece.rfind(' ', cut - 1);
            if (space != std::string::npos && space > 0) cut = space + 1;
            lines.push_back(piece.substr(0, cut));
            piece.erase(0, cut);
        }
        if (lines.size() < limit) lines.push_back(piece);
        if (end >= prompt.size()) break;
        at = end + (prompt.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    Text_SetFont(font);
    return lines;
}

void TextDialog_Open(TextDialog* dialog, const char* caption, const char* prompt, const char* preset) {
    *dialog = TextDialog{};
    dialog->caption = caption != nullptr ? caption : "";
    dialog->prompt = prompt != nullptr ? prompt : "";
    IO_ClearKeys();
    IO_SetKeyboardString(preset);
    KeepToLimit();
    dialog->text = IO_GetKeyboardString();
}

void TextDialog_Update(TextDialog* dialog) {
    if (dialog->state != TEXT_DIALOG_OPEN) return;
    KeepToLimit();
    dialog->text = IO_GetKeyboardString();
    if (IO_KeyPressed(kKeyEscape)) dialog->state = TEXT_DIALOG_CANCELLED;
    else if (IO_KeyPressed(kKeyEnter)) dialog->state = TEXT_DIALOG_ACCEPTED;
}

void TextDialog_Draw(const TextDialog& dialog, int32_t windowWidth, int32_t windowHeight) {
    Text_SetFont(-1);  // the debug font: always there, the same in every game
    Text_SetHAlign(0);
    Text_SetVAlign(0);
    Draw_SetAlpha(1.0f);
    // As many prompt lines as the window has room for below the rest of the panel.
    const TextDialogLayout one = TextDialog_Layout(windowWidth, windowHeight, dialog.kind);
    const float lineWidth = one.panel.right - one.panel.left - 2 * kPadding;
    const float room = static_cast<float>(windowHeight) - 2 * kWindowMargin - (one.panel.bottom - one.panel.top);
    const auto maxLines = static_cast<int32_t>(std::max(room, 0.0f) / kTextDialogPromptLineHeight) + 1;
    const std::vector<std::string> promptLines =
        dialog.kind == TEXT_DIALOG_LOGIN ? std::vector<std::string>{}
                                         : TextDialog_PromptLines(dialog.prompt, lineWidth, maxLines);
    const TextDialogLayout l =
        TextDialog_Layout(windowWidth, windowHeight, dialog.kind, static_cast<int32_t>(promptLines.size()));
    FillRect(l.panel, kPanel);
    FillRect(l.title, kTitleBar);
    OutlineRect(l.panel, kFrame);
    const float titleWidth = l.title.right - l.title.left - 2 * kPadding;
    DrawText(l.title.left + kPadding, l.title.top + 6.0f, TailThatFits(dialog.caption, titleWidth), kTitleText);
    for (size_t i = 0; i < promptLines.size(); ++i)
        DrawText(l.promptX, l.promptY + static_cast<float>(i) * kTextDialogPromptLineHeight, promptLines[i], kText);
    const bool caretShown = (dialog.frames / kCaretBlinkFrames) % 2 == 0;
    switch (dialog.kind) {
        case TEXT_DIALOG_LOGIN:
            DrawText(l.promptX, l.promptY, "Username", kText);
            DrawField(l.field, dialog.text, caretShown && dialog.focus == 0);
            DrawText(l.promptX, l.label2Y, "Password", kText);
            DrawField(l.field2, Hidden(dialog.password), caretShown && dialog.focus == 1);
            break;
        case TEXT_DIALOG_INPUT: DrawField(l.field, dialog.text, caretShown); break;
        default: break;  // a question or a message: the prompt alone
    }
    DrawText(l.hintX, l.hintY, HintOf(dialog.kind), kHintText);
}

void TextDialog_DrawOverFrame(const TextDialog& dialog) {
    if (g_pGRDevice == nullptr || g_GRDisplay.sceneDepth == 0 || !BindBackBuffer()) return;
    DrawOnBackBuffer(dialog, false);
    GR_RenderTarget_Pop();
}

bool TextDialog_ModalOpen() { return s_modalOpen; }

bool TextDialog_Run(const char* caption, const char* prompt, const char* preset, std::string* answer) {
    if (g_isHeadless || g_pGRDevice == nullptr) return false;
    const std::string kept = IO_GetKeyboardString();
    TextDialog dialog;
    TextDialog_Open(&dialog, caption, prompt, preset);
    const bool running = g_RunStatus != kRunStopped;
    s_modalOpen = true;
    while (dialog.state == TEXT_DIALOG_OPEN) {
        ProcessMessages();
        if (running && g_RunStatus == kRunStopped) {  // the window was closed: the run ends
            dialog.state = TEXT_DIALOG_CANCELLED;
            break;
        }
        IO_Update();
        TextDialog_Update(&dialog);
        if (dialog.state != TEXT_DIALOG_OPEN) break;
        PresentFrame(dialog);
        ++dialog.frames;
        std::this_thread::sleep_for(kFrameTime);
    }
    s_modalOpen = false;
    IO_ClearAll();  // the dialog's keys are not the game's
    IO_SetKeyboardString(kept.c_str());
    if (dialog.state != TEXT_DIALOG_ACCEPTED) return false;
    *answer = dialog.text;
    return true;
}
