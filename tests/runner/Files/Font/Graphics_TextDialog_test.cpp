// The text-entry dialog: its logic over the input layer (typing, backspace,
// Enter, Escape, the length limit), the modal loop with scripted key presses
// on the recording device (never shown headless, the game's input given back,
// the frame it interrupts kept), and what it draws.

#include "Files/Graphics/Graphics_TextDialog.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../Graphics/DrawRecording.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Linux/ProcessMessagesM.h"
#include "Platform/Switches.h"

namespace {

// Backspace is used both as a key code and as a character code: Press queues the value 8 through
// both paths.
constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;

// Typing as the window side delivers it: the key goes down and, for a
// character, its text arrives.
void Type(const std::string& text) {
    // Each byte is queued as its own character, so callers pass plain ASCII. The cast keeps a byte
    // above 0x7F from turning negative where char is signed.
    for (const char c : text) IO_QueueChar(static_cast<uint8_t>(c));
}
// Down and up are queued together, so the whole press falls into one input step. Only Backspace
// also sends a character; Enter and Escape arrive as keys alone.
void Press(int32_t key) {
    IO_QueueKeyDown(key, false);
    if (key == kBackspace) IO_QueueChar(kBackspace);
    IO_QueueKeyUp(key);
}

// The scripted frames of the modal loop: the pump runs frame n's input.
std::vector<std::function<void()>> s_frames;
// Counts pumps past the end of the script too, so a loop that runs on after its answer fails the
// tests' exact counts.
size_t s_pumped = 0;
void ScriptedPump() {
    if (s_pumped < s_frames.size()) s_frames[s_pumped]();
    ++s_pumped;
}

// Runs the dialog as if a 640 x 480 window were up, with ScriptedPump in place of the message
// handler. The headless flag and run status are globals that the tests change, so they are saved
// here and put back afterwards.
class TextDialogTest : public DrawRecordingTest {
protected:
    void SetUp() override {
        DrawRecordingTest::SetUp();
        IO_ResetState();
        IO_Update();  // past the start-up sync: queued input is seen from now on
        g_GRDisplay.backBufferWidth = 640;
        g_GRDisplay.backBufferHeight = 480;
        g_GRDisplay.firstShowPending = false;  // a running game's window is up
        headless_ = g_isHeadless;
        g_isHeadless = false;
        status_ = g_RunStatus;
        s_frames.clear();
        s_pumped = 0;
        ProcessMessages_SetHandler(ScriptedPump);
    }
    void TearDown() override {
        // The handler goes first, so no later pump can run frames left over in s_frames, which
        // only SetUp clears.
        ProcessMessages_SetHandler(nullptr);
        g_RunStatus = status_;
        g_isHeadless = headless_;
        IO_ResetState();
        Text_Shutdown();
        Font_Init();
        DrawRecordingTest::TearDown();
    }
    // One step of input into the dialog.
    static void Frame(TextDialog* dialog, const std::function<void()>& input) {
        // The order matters: input has to be queued before IO_Update makes it visible, and the
        // dialog reads it after that. Updating the dialog first would make it act one step late.
        input();
        IO_Update();
        TextDialog_Update(dialog);
    }

    bool headless_ = false;
    uint8_t status_ = kRunStopped;
};

TEST_F(TextDialogTest, TypingEditsThePresetEnterAcceptsEscapeCancels) {
    // Each lambda is one step. In the second row "Box" loses its x, then "b" and Enter come in the
    // same step and still give "Bob", so text is taken before the answer. The third row shows that
    // Backspace on an empty text does nothing. The fourth shows that a cancelled dialog keeps its
    // edited text; it is TextDialog_Run that withholds it from the caller.
    const struct {
        const char* preset;
        std::vector<std::function<void()>> input;
        TextDialogState state;
        const char* text;
    } cases[] = {
        {"An", {[] { Type("n"); }, [] { Press(kEnter); }}, TEXT_DIALOG_ACCEPTED, "Ann"},
        {"", {[] { Type("Box"); }, [] { Press(kBackspace); }, [] { Type("b"); Press(kEnter); }}, TEXT_DIALOG_ACCEPTED,
         "Bob"},
        {"", {[] { Press(kBackspace); }, [] { Type("#1"); }, [] { Press(kEnter); }}, TEXT_DIALOG_ACCEPTED, "#1"},
        {"12", {[] { Type("3"); }, [] { Press(kEscape); }}, TEXT_DIALOG_CANCELLED, "123"},
        {"x", {[] { Press(kEnter); Press(kEscape); }}, TEXT_DIALOG_CANCELLED, "x"},  // Escape wins
        {"x", {[] { Type("y"); }}, TEXT_DIALOG_OPEN, "xy"},
    };
    for (const auto& c : cases) {
        TextDialog dialog;
        TextDialog_Open(&dialog, "Game", "Name?", c.preset);
        EXPECT_EQ(dialog.text, c.preset);
        for (const auto& input : c.input) Frame(&dialog, input);
        EXPECT_EQ(dialog.state, c.state) << c.preset;
        EXPECT_EQ(dialog.text, c.text) << c.preset;
        // One more step after the script: the row left open must still grow, from "xy" to "xyz",
        // while an answered one must ignore the key.
        Frame(&dialog, [] { Type("z"); });
        EXPECT_EQ(dialog.text, c.state == TEXT_DIALOG_OPEN ? std::string(c.text) + "z" : std::string(c.text))
            << "an answered dialog no longer changes";
        // The rows share one input layer, so it is cleared before the next dialog opens.
        IO_ClearAll();
    }
}

TEST_F(TextDialogTest, TheTextStopsAtItsLongestAndALongerPresetIsCut) {
    TextDialog dialog;
    // One unit short of the limit, so of "bc" the b fits and the c does not.
    TextDialog_Open(&dialog, "Game", "Name?", std::string(kTextDialogMaxUnits - 1, 'a').c_str());
    Frame(&dialog, [] { Type("bc"); });
    EXPECT_EQ(dialog.text, std::string(kTextDialogMaxUnits - 1, 'a') + "b") << "the unit past the limit is dropped";
    Frame(&dialog, [] { Press(kBackspace); });
    Frame(&dialog, [] { Type("d"); });
    EXPECT_EQ(dialog.text, std::string(kTextDialogMaxUnits - 1, 'a') + "d") << "and typing goes on after a deletion";

    // The limit counts characters, not bytes. Each of these takes two bytes, so the text kept is 2
    // * kTextDialogMaxUnits bytes long; a limit in bytes would keep only half of that.
    std::string long_preset;
    for (int32_t i = 0; i < kTextDialogMaxUnits + 5; ++i) long_preset += "\xC3\xA9";  // two bytes, one unit each
    TextDialog_Open(&dialog, "Game", "Name?", long_preset.c_str());
    EXPECT_EQ(dialog.text, long_preset.substr(0, 2 * kTextDialogMaxUnits));
    // Null strings are accepted as empty, and opening again replaces the text of the previous use.
    TextDialog_Open(&dialog, nullptr, nullptr, nullptr);
    EXPECT_EQ(dialog.text, "");
    EXPECT_EQ(dialog.caption, "");
}

TEST_F(TextDialogTest, HeadlessOrWithoutADeviceTheDialogIsNeverShown) {
    // This string and "kept" are markers: a refused dialog must leave the game's keyboard string
    // and the caller's answer as they were.
    IO_SetKeyboardString("game's");
    std::string answer = "kept";
    g_isHeadless = true;
    EXPECT_FALSE(TextDialog_Run("Game", "Name?", "Ann", &answer));
    g_isHeadless = false;
    g_pGRDevice = nullptr;
    EXPECT_FALSE(TextDialog_Run("Game", "Name?", "Ann", &answer));
    // Put back before the checks below and the teardown, which go on using the recording device.
    g_pGRDevice = device;
    EXPECT_EQ(answer, "kept");
    EXPECT_EQ(s_pumped, 0u) << "no frame ran";
    EXPECT_STREQ(IO_GetKeyboardString(), "game's");
    EXPECT_TRUE(device->Lines("Present").empty());
}

TEST_F(TextDialogTest, TheLoopDrawsFramesUntilEnterThenGivesTheGameItsInputBack) {
    IO_SetKeyboardString("game's");
    IO_QueueKeyDown('A', false);
    IO_Update();
    // The text goes "Bo", "Box", "Bo", "Bob". Enter comes with the last letter, and the answered
    // step is not drawn, hence four pumps but three presents.
    s_frames = {[] { Type("Bo"); }, [] { Type("x"); }, [] { Press(kBackspace); }, [] { Type("b"); Press(kEnter); }};
    std::string answer;
    ASSERT_TRUE(TextDialog_Run("Game", "Name?", "", &answer));
    EXPECT_EQ(answer, "Bob");
    EXPECT_EQ(s_pumped, 4u) << "one pump a frame, none after the answer";
    EXPECT_EQ(device->Lines("Present").size(), 3u) << "a frame for each unanswered step";
    EXPECT_EQ(device->Lines("BeginScene").size(), 3u);
    // Opened outside a frame, the dialog begins its own scenes and has to close each one.
    EXPECT_EQ(g_GRDisplay.sceneDepth, 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "game's");
    EXPECT_FALSE(IO_KeyDown('A')) << "the input held when the dialog opened is dropped";
    EXPECT_FALSE(IO_KeyPressed(kEnter)) << "the dialog's Enter is not the game's";

    s_frames = {[] { Type("zz"); }, [] { Press(kEscape); }};
    // The first run left this at 4, past the end of the new two-step script; without the reset no
    // input would be delivered.
    s_pumped = 0;
    answer = "kept";
    EXPECT_FALSE(TextDialog_Run("Game", "Name?", "Ann", &answer));
    EXPECT_EQ(answer, "kept");

    // Closing the window (the run is asked to stop) cancels.
    g_RunStatus = kRunRunning;
    // The second step presses no key and only changes the run status. Two pumps in all mean that
    // the loop notices the stop in the very frame it happens.
    s_frames = {[] { Type("a"); }, [] { g_RunStatus = kRunStopped; }};
    s_pumped = 0;
    EXPECT_FALSE(TextDialog_Run("Game", "Name?", "", &answer));
    EXPECT_EQ(s_pumped, 2u);
}

TEST_F(TextDialogTest, OpenedInsideAFrameItDrawsOnTheBackBufferAndKeepsTheFramesState) {
    // A frame being drawn into a render target with a view of its own.
    ASSERT_TRUE(Start_Frame());
    // The target is 64 x 32, unlike the 640 x 480 back buffer, so a viewport or view that is not
    // restored shows up below.
    const int32_t slot = GR_Texture_CreateBlank(64, 32, true);
    GRTexture* target = GR_Texture_GetObject(slot);
    ASSERT_TRUE(GR_RenderTarget_Push());
    ASSERT_TRUE(GR_RenderTarget_Set(0, target));
    GR_SetViewport(0, 0, 64, 32);
    GR_SetViewProjection(10, 20, 64, 32, 0);
    GRMatrix view{}, projection{};
    GR_Matrix_Get(kMatrixView, &view);
    GR_Matrix_Get(kMatrixProjection, &projection);
    const int32_t viewLeft = g_GRTransform.viewLeft;
    // The dialog draws with colours of its own, so the game's colour and alignment are set to
    // values that would be seen to change.
    Draw_SetColour(0x123456);
    Text_SetHAlign(2);
    // Drops the calls made by the setup, so the counts below cover the dialog alone.
    device->ClearJournal();

    s_frames = {[] { Type("ok"); }, [] { Press(kEnter); }};
    std::string answer;
    ASSERT_TRUE(TextDialog_Run("Game", "Name?", "", &answer));
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(device->Lines("Present").size(), 1u);
    EXPECT_TRUE(device->Lines("EndScene").empty()) << "the frame's scene stays open";
    EXPECT_EQ(g_GRDisplay.sceneDepth, 1);
    EXPECT_EQ(GR_RenderTarget_Current(0), target);
    // Still the one push made above: whatever the dialog pushes it must also pop.
    EXPECT_EQ(GR_RenderTarget_Depth(), 1);
    GRMatrix after{};
    GR_Matrix_Get(kMatrixView, &after);
    EXPECT_EQ(std::memcmp(&after, &view, sizeof view), 0);
    GR_Matrix_Get(kMatrixProjection, &after);
    EXPECT_EQ(std::memcmp(&after, &projection, sizeof projection), 0);
    EXPECT_EQ(g_GRTransform.viewport.width, 64);
    EXPECT_EQ(g_GRTransform.viewLeft, viewLeft);
    // Only the three colour bytes are compared; the top byte is masked off.
    EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(Text_GetHAlign(), 2);
    GR_RenderTarget_Pop();
    End_Frame(false);
}

// The glyph quads (textured) of the draw calls, as their top-left corners and colours.
struct Glyph {
    // Taken from vertices 0 and 2 of a quad. The bottom edge is not kept, which is why Inside
    // tests only the top vertically.
    float left, top, right;
    uint32_t colour;
};
// A quad is six vertices. Solid rectangles carry zero texture coordinates, and glyphs are told
// apart by a non-zero one. Vertex k + 2 is looked at as well because a glyph in the page's
// top-left corner has u and v of 0 at its first vertex.
std::vector<Glyph> Glyphs(const std::vector<DrawCall>& draws) {
    std::vector<Glyph> out;
    for (const DrawCall& call : draws)
        for (size_t k = 0; k + 6 <= call.v.size(); k += 6)
            if (call.v[k].u != 0 || call.v[k].v != 0 || call.v[k + 2].u != 0)
                out.push_back({call.v[k].x, call.v[k].y, call.v[k + 2].x, call.v[k].colour});
    return out;
}

// Left and right must both lie within the rectangle, but vertically only the glyph's top is
// tested, so a cell reaching below the bottom edge still counts as inside.
bool Inside(const Glyph& g, const TextDialogRect& r) {
    return g.left >= r.left && g.right <= r.right && g.top >= r.top && g.top < r.bottom;
}

TEST_F(TextDialogTest, TheTextIsDrawnDarkInsideItsLightFieldAndALongTextShowsItsEnd) {
    const TextDialogLayout l = TextDialog_Layout(640, 480);
    EXPECT_EQ(l.panel.left + l.panel.right, 640.0f) << "centred";
    EXPECT_EQ(l.panel.top + l.panel.bottom, 480.0f);
    EXPECT_TRUE(l.field.left > l.panel.left && l.field.right < l.panel.right && l.field.bottom < l.panel.bottom);
    // One view unit is one pixel here, so vertex positions compare directly with the layout's
    // rectangles.
    GR_SetViewport(0, 0, 640, 480);
    GR_SetViewProjection(0, 0, 640, 480, 0);

    TextDialog dialog;
    dialog.caption = "Game";
    dialog.prompt = "Name?";
    dialog.text = "abc";
    dialog.frames = 0;  // the caret is shown
    TextDialog_Draw(dialog, 640, 480);
    const std::vector<DrawCall> draws = Draws();
    std::vector<Glyph> inField;
    for (const Glyph& g : Glyphs(draws))
        if (Inside(g, l.field)) inField.push_back(g);
    // The caret is shown but must not count: it has to be drawn without texture, or there would be
    // four.
    ASSERT_EQ(inField.size(), 3u) << "the three typed characters";
    for (const Glyph& g : inField) EXPECT_EQ(g.colour & 0xFFFFFFu, 0u) << "black text";
    // The field is filled white before its text.
    bool whiteField = false;
    // The fill is recognised by an opaque white, untextured vertex exactly on the field's top-left
    // corner.
    for (const DrawCall& call : draws)
        for (const DrawnVertex& v : call.v)
            if (v.x == l.field.left && v.y == l.field.top && v.colour == 0xFFFFFFFFu && v.u == 0) whiteField = true;
    EXPECT_TRUE(whiteField);
    size_t glyphsOutside = 0;
    for (const Glyph& g : Glyphs(draws)) glyphsOutside += Inside(g, l.panel) ? 0 : 1;
    EXPECT_EQ(glyphsOutside, 0u) << "everything is drawn on the panel";

    // 300 characters do not fit: the last ones are shown, all inside the field.
    dialog.text = std::string(299, 'm') + "Z";
    TextDialog_Draw(dialog, 640, 480);
    std::vector<Glyph> shown;
    // Chosen by height alone, so a glyph that sticks out to the left or right of the field is
    // still collected and fails the Inside check below.
    for (const Glyph& g : Glyphs(Draws()))
        if (g.top >= l.field.top && g.top < l.field.bottom) shown.push_back(g);
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), 300u);
    for (const Glyph& g : shown) EXPECT_TRUE(Inside(g, l.field)) << g.left << ".." << g.right;
    float rightmost = 0;
    for (const Glyph& g : shown) rightmost = std::max(rightmost, g.right);
    EXPECT_GT(rightmost, l.field.right - 30) << "the end of the text is in view";
}

// A login's password is drawn as one star a character: what it says never reaches the screen.
TEST_F(TextDialogTest, ALoginDrawsItsPasswordAsStarsInItsOwnField) {
    const TextDialogLayout l = TextDialog_Layout(640, 480, TEXT_DIALOG_LOGIN);
    EXPECT_GT(l.field2.top, l.field.bottom);
    EXPECT_LT(l.field2.bottom, l.hintY);
    EXPECT_LT(l.hintY, l.panel.bottom);
    GR_SetViewport(0, 0, 640, 480);
    GR_SetViewProjection(0, 0, 640, 480, 0);
    // Draws a login with the given password and returns how many glyphs land in the second field,
    // with a string of their positions and texture corners. Two passwords that look alike on
    // screen give equal pairs; a different glyph or spacing changes the string.
    const auto drawn = [this, &l](const std::string& password) {
        TextDialog dialog;
        dialog.kind = TEXT_DIALOG_LOGIN;
        dialog.caption = "Login";
        dialog.text = "ann";
        dialog.password = password;
        TextDialog_Draw(dialog, 640, 480);
        size_t glyphs = 0;
        std::string signature;  // each glyph's place and texture corner, in order
        for (const DrawCall& call : Draws())
            for (size_t k = 0; k + 6 <= call.v.size(); k += 6) {
                const DrawnVertex& v = call.v[k];
                const Glyph g{v.x, v.y, call.v[k + 2].x, v.colour};
                // The opposite of the test in Glyphs: untextured quads and those outside the
                // password field are skipped.
                if ((v.u == 0 && v.v == 0 && call.v[k + 2].u == 0) || !Inside(g, l.field2)) continue;
                ++glyphs;
                signature += std::to_string(v.x) + "," + std::to_string(v.u) + "," + std::to_string(v.v) + ";";
            }
        return std::make_pair(glyphs, signature);
    };
    // Five bytes but four characters: the last is a two-byte one, and '#' must count as an
    // ordinary character.
    const auto secret = drawn("p#w\xC3\xA9");
    EXPECT_EQ(secret.first, 4u) << "one glyph a character, the two-byte one included";
    EXPECT_EQ(secret, drawn("****"));
    EXPECT_EQ(secret, drawn("zzzz")) << "another password of the same length looks the same";
}

// Measures with font -1 and leaves it selected.
float DebugWidth(const std::string& text) {
    Text_SetFont(-1);
    return static_cast<float>(Text_StringWidth(text.c_str(), -1, -1));
}

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80, so a line starting with it
// was cut inside a character, while the lead byte 0xC3 gives 0xC0 and passes. An empty line passes
// too.
bool StartsACodePoint(const std::string& text) { return text.empty() || (static_cast<uint8_t>(text[0]) & 0xC0u) != 0x80u; }

// The prompt's lines: its own line breaks, then wrapping at spaces (or inside
// a word that is too long by itself, between its characters), never past the cap.
TEST_F(TextDialogTest, APromptIsBrokenAtItsLineBreaksAndWrappedToThePanel) {
    // "\r\n" is one break, not two, whereas the "\r\r" below leaves an empty line between. An
    // empty prompt still gives one line.
    EXPECT_EQ(TextDialog_PromptLines("one\rtwo\r\nthree\nfour", 1000, 10),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(TextDialog_PromptLines("", 1000, 10), (std::vector<std::string>{""}));
    EXPECT_EQ(TextDialog_PromptLines("a\r\rb", 1000, 10), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TextDialog_PromptLines("1\r2\r3\r4", 1000, 2), (std::vector<std::string>{"1", "2"})) << "the cap";

    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    std::string letters;
    for (int i = 0; i < 200; ++i) letters += "x\xC3\xA9";  // one word: two-byte characters between letters
    for (const std::string& text : {words, letters}) {
        const float width = DebugWidth("word10 word11 word12");
        // The cap of 1000 is out of reach, since the longer text has 400 characters; nothing may
        // be dropped, or the joined lines could not equal the text.
        const std::vector<std::string> lines = TextDialog_PromptLines(text, width, 1000);
        ASSERT_GT(lines.size(), 2u);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(DebugWidth(lines[i]), width) << lines[i];
            EXPECT_TRUE(StartsACodePoint(lines[i])) << "line " << i << " starts inside a character";
            // The last line is left out because it ends with the text, not at a break.
            if (text == words && i + 1 < lines.size()) {
                EXPECT_EQ(lines[i].back(), ' ') << "broken after a space";
            }
            joined += lines[i];
        }
        EXPECT_EQ(joined, text) << "nothing lost, nothing added";
    }
}

TEST_F(TextDialogTest, APromptOfThreeLinesGrowsThePanelAndMovesTheRestDown) {
    const TextDialogLayout one = TextDialog_Layout(640, 480, TEXT_DIALOG_INPUT, 1);
    const TextDialogLayout three = TextDialog_Layout(640, 480, TEXT_DIALOG_INPUT, 3);
    // One line is already part of the basic layout, so three lines add two line heights.
    const float grown = 2 * kTextDialogPromptLineHeight;
    EXPECT_EQ(three.panel.bottom - three.panel.top, one.panel.bottom - one.panel.top + grown);
    // Measured from promptY because the panel stays centred: growing by two line heights moves its
    // top up by one, so positions on the screen shift by less than the full growth.
    EXPECT_EQ(three.field.top - three.promptY, one.field.top - one.promptY + grown);
    EXPECT_EQ(three.hintY - three.promptY, one.hintY - one.promptY + grown);
    EXPECT_EQ(three.panel.top + three.panel.bottom, 480.0f) << "still centred";
}

}  // namespace

