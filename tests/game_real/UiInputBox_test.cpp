// The input box on the game's own steps: key sequences against text, caret
// and selection, undo and redo, the history's cut, the paste bound, control
// characters, the mouse, the library scripts, the text position helpers, and
// the stacks freed with the box's room.

#include "UiGame.h"

namespace {

using namespace UiGame;

constexpr int32_t kShift = 16, kControl = 17;

// The defaults let a row name only what it needs: {8, false, true} is Ctrl+Backspace and {37,
// true} is Shift+Left. The typed character is separate because a queued key press alone types
// nothing here.
struct Keystroke {
    int32_t key;
    bool shift = false;
    bool control = false;
    const char* typed = "";  // the character the key types ("" none); a control character is set directly
};

// The helpers all work on box_, so a test that creates its box without Make must assign box_
// before it calls Caret, Text or UndoDepth.
class UiInputBox : public UiTest {
protected:
    // A box at (100, 100), 400 by 40, margins 5, font 1, made active.
    Local Make(const char* text) {
        // The box is made active by writing the variable, not by a click, so the caret stays where
        // the create script put it.
        box_ = Run(pfl_Script_inputbox_create, 100, 100, 400, 40, 5, 5, text, 1);
        Set(box_, I::InputBoxActive, Local(1));
        return box_;
    }
    // The first position is the anchor and the second is the end that Shift moves. Equal values
    // mean no selection, and Caret(3, 1) selects the characters between 1 and 3 backwards.
    void Caret(double p, double s) {
        Set(box_, I::InputBoxCursorPosition, Local(p));
        Set(box_, I::InputBoxCursorSecondaryPosition, Local(s));
    }
    // Hides the mouse Press of UiTest, which is why the mouse tests below write UiTest::Press.
    // Modifiers go down before the key and come up after it, so the key is seen with them held.
    // One call takes two game steps.
    void Press(const Keystroke& k) {
        if (k.shift) IO_QueueKeyDown(kShift, false);
        if (k.control) IO_QueueKeyDown(kControl, false);
        IO_QueueKeyDown(k.key, false);
        const std::string typed = k.typed;
        // Printable characters travel through the input queue, while a control character is
        // written straight into keyboard_lastchar. The cast to unsigned keeps bytes above 127 from
        // counting as control characters.
        if (typed.size() == 1 && static_cast<unsigned char>(typed[0]) >= 32) IO_QueueChar(static_cast<uint16_t>(typed[0]));
        else if (!typed.empty()) SetBuiltin(Local(Controller()->id), V::keyboard_lastchar, Local(typed.c_str()));
        Step();
        IO_QueueKeyUp(k.key);
        if (k.control) IO_QueueKeyUp(kControl);
        if (k.shift) IO_QueueKeyUp(kShift);
        // The releases get a step of their own, so the same key in the next call is a new press
        // and not one still held.
        Step();
    }
    void Type(const std::string& text) {
        for (char c : text) {
            const char typed[2] = {c, '\0'};
            // A lower-case letter's key code is its capital's: 'q' is 113, less 32 gives 81. Any
            // other character is sent with key 32, so only the typed character tells them apart.
            Press({c >= 'a' && c <= 'z' ? c - 32 : 32, false, false, typed});
        }
    }
    std::string Text() { return GetText(box_, I::InputBoxText); }
    double P() { return Get(box_, I::InputBoxCursorPosition); }
    double S() { return Get(box_, I::InputBoxCursorSecondaryPosition); }
    // Counts the present text as well as the older ones, so a new box has a depth of 2, not 0.
    double UndoDepth() {
        return Compiled::Num(Builtin(Tessarin::Builtin::ds_stack_size, Compiled::TargetSlot(Compiled::Int(box_), I::InputBoxHistory0)));
    }

    Local box_;
};

TEST_F(UiInputBox, KeySequencesEditTheTextCaretAndSelection) {
    // These keys carry no typed character, so whatever they do comes from the key codes alone.
    const Keystroke ctrlBack{8, false, true}, ctrlDel{46, false, true}, ctrlLeft{37, false, true},
        ctrlRight{39, false, true}, shiftLeft{37, true}, left{37}, right{39}, back{8}, del{46};
    // The word moves are not mirror images: in "hello world" Ctrl+Left from 11 stops at 6, the
    // start of "world", but Ctrl+Right from 0 stops at 5, the end of "hello". A typed "#" leaves
    // the text alone yet still moves the caret from 1 to 2.
    const struct Row {
        const char* name;
        const char* text;
        double p, s;
        std::vector<Keystroke> keys;
        const char* expected;
        // The anchor and the moving end expected after the keys. Ctrl+A expects 0 and 3, so its
        // moving end is at the end of the text.
        double p2, s2;
    } rows[] = {
        {"Ctrl+Backspace at the end", "hello world", 11, 11, {ctrlBack}, "hello ", 6, 6},
        {"Ctrl+Delete", "hello world", 2, 2, {ctrlDel}, "he world", 2, 2},
        {"Ctrl+Left", "hello world", 11, 11, {ctrlLeft}, "hello world", 6, 6},
        {"Ctrl+Right", "hello world", 0, 0, {ctrlRight}, "hello world", 5, 5},
        {"Shift+Left three times", "abcdef", 6, 6, {shiftLeft, shiftLeft, shiftLeft}, "abcdef", 6, 3},
        {"Left collapses to the left end", "abcdef", 6, 3, {left}, "abcdef", 3, 3},
        {"Right collapses to the right end", "abcdef", 6, 3, {right}, "abcdef", 6, 6},
        {"Shift+Ctrl+Left moves one and collapses", "hello world", 11, 11, {{37, true, true}}, "hello world", 10, 10},
        {"Shift+Home collapses at 0", "abc", 1, 2, {{36, true}}, "abc", 0, 0},
        {"End", "abc", 1, 1, {{35}}, "abc", 3, 3},
        {"Backspace at the start", "ab", 0, 0, {back}, "ab", 0, 0},
        {"Backspace", "abc", 2, 2, {back}, "ac", 1, 1},
        {"Delete", "abc", 1, 1, {del}, "ac", 1, 1},
        {"Delete at the end", "abc", 3, 3, {del}, "abc", 3, 3},
        {"Backspace deletes the selection", "abcd", 3, 1, {back}, "ad", 1, 1},
        {"typing", "ab", 1, 1, {{88, false, false, "x"}}, "axb", 2, 2},
        {"typing over a selection", "abcd", 1, 3, {{88, false, false, "x"}}, "axd", 2, 2},
        {"a typed # is removed", "ab", 1, 1, {{51, true, false, "#"}}, "ab", 2, 2},
        {"Tab types nothing", "ab", 1, 1, {{9, false, false, "\t"}}, "ab", 1, 1},
        {"Escape types nothing", "ab", 1, 1, {{27, false, false, "\x1b"}}, "ab", 1, 1},
        {"Ctrl+C without a selection types nothing", "ab", 1, 1, {{67, false, true, "\x03"}}, "ab", 1, 1},
        {"Enter is left to the screen", "ab", 1, 1, {{13, false, false, "\r"}}, "ab", 1, 1},
        {"Ctrl+A", "abc", 1, 1, {{65, false, true, "\x01"}}, "abc", 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Make(r.text);
        Caret(r.p, r.s);
        for (const Keystroke& k : r.keys) Press(k);
        EXPECT_EQ(Text(), r.expected);
        EXPECT_EQ(P(), r.p2);
        EXPECT_EQ(S(), r.s2);
        // Every row makes a new active box, so the former one has to go before the next row's keys
        // are queued.
        DestroyAll();
    }
}

TEST_F(UiInputBox, EnterStaysInTheLastKeyForTheScreen) {
    Make("ab");
    // Queued by hand because the value must be read while the key is still down, and Press would
    // release it and step again.
    IO_QueueKeyDown(13, false);
    Step();
    // keyboard_lastkey is read through the controller, since GetBuiltin needs some instance to
    // read it from.
    EXPECT_EQ(GetBuiltin(Local(Controller()->id), V::keyboard_lastkey), 13);
    // Only queued here; the step in TearDown takes the release, so Enter isn't still held in the
    // next test.
    IO_QueueKeyUp(13);
}

TEST_F(UiInputBox, ClipboardCutCopyAndPaste) {
    Make("abcd");
    Caret(1, 3);
    // Positions 1 and 3 enclose "bc". Copying keeps both the text and the selection, and the cut
    // below relies on that selection.
    Press({67, false, true, "\x03"});
    EXPECT_EQ(Clipboard(), "bc");
    EXPECT_EQ(Text(), "abcd");
    Press({88, false, true, "\x18"});
    EXPECT_EQ(Text(), "ad");
    EXPECT_EQ(P(), 1);
    DestroyAll();

    // Four clipboard characters move the caret four; the clean-up removes the line break.
    Make("ab");
    Caret(0, 0);
    Clipboard() = "x\r\ny";
    // The caret goes from 0 to 4 by the clipboard's length, though only "x" and "y" stay. The text
    // is then "xyab", so 4 happens to be its end as well.
    Press({86, false, true, "\x16"});
    EXPECT_EQ(Text(), "xyab");
    EXPECT_EQ(P(), 4);
    DestroyAll();

    // A huge clipboard is cut to the paste limit.
    Make("");
    Clipboard() = std::string(100000, 'z');
    Press({86, false, true, "\x16"});
    // The caret is checked too, because it must advance by the 256 characters kept and not by the
    // 100000 on the clipboard.
    EXPECT_EQ(Text().size(), 256u);
    EXPECT_EQ(P(), 256);
}

TEST_F(UiInputBox, UndoAndRedoWalkTheHistoryAndTheHistoryIsCutAt31) {
    Make("");
    // Each letter is an edit of its own, so every undo below takes back one character.
    Type("ab");
    const Keystroke undo{90, false, true, "\x1a"}, redo{89, false, true, "\x19"};
    // The second redo reaches the newest text. The third finds nothing more to redo and has to
    // leave "ab" as it is.
    const struct {
        Keystroke key;
        const char* text;
    } steps[] = {{undo, "a"}, {undo, ""}, {redo, "a"}, {redo, "ab"}, {redo, "ab"}};
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(Text(), s.text);
    }
    Press(undo);
    // The text is "a" after the undo, and with the caret at 0 the new letter goes in front of it,
    // giving "ca". The redo that follows would bring back "ab" if the edit had left the redo stack
    // alone.
    Type("c");  // undo and redo leave the caret where the clean-up clamped it: at 0
    Press(redo);
    EXPECT_EQ(Text(), "ca") << "an edit empties the redo stack";
    DestroyAll();

    // Made with "" (two texts on the stack), 28 typed characters make 30; the 29th makes 31.
    Make("");
    // 2 texts from the creation and 28 edits make exactly 30, the greatest depth that is still
    // kept whole.
    Type(std::string(28, 'q'));
    EXPECT_EQ(UndoDepth(), 30);
    Type("r");
    EXPECT_EQ(UndoDepth(), 1) << "cut back to the present text";
    // With only the present text on the stack there is nothing to go back to, so the undo must
    // change nothing.
    Press(undo);
    EXPECT_EQ(Text(), std::string(28, 'q') + "r");
}

TEST_F(UiInputBox, LibraryScriptsMakeReadAndChangeTheBox) {
    // Created without Make, so the checks below see the state the script itself leaves: inactive,
    // with the caret at 0.
    const Local box = Run(pfl_Script_inputbox_create, 100, 100, 400, 40, 5, 5, "abc", 1);
    box_ = box;
    EXPECT_EQ(TextOf(Run(pfl_Script_inputbox_get_text, box)), "abc");
    EXPECT_EQ(P(), 0);
    EXPECT_EQ(Get(box, I::InputBoxActive), 0);
    // The stack holds an empty text below "abc", which is why a single undo further down empties
    // the box.
    EXPECT_EQ(UndoDepth(), 2);
    // The undo key is meant for an active box, and the create script leaves it inactive.
    Set(box, I::InputBoxActive, Local(1));
    Press({90, false, true, "\x1a"});
    EXPECT_EQ(Text(), "") << "one undo empties a new box";

    Run(pfl_Script_inputbox_set_text, box, "abcdef");
    // A backward selection: the anchor at 4 lies after the moving end at 1. The script must still
    // return "bcd" in reading order, and the deletion must bring both ends to 1, the left one.
    Caret(4, 1);
    EXPECT_EQ(TextOf(Run(pfl_Script_inputbox_get_selection, box)), "bcd");
    Run(pfl_Script_inputbox_delete_selection, box);
    EXPECT_EQ(Text(), "aef");
    EXPECT_EQ(P(), 1);
    EXPECT_EQ(S(), 1);
    EXPECT_EQ(TextOf(Run(pfl_Script_inputbox_get_selection, box)), "");
    // With both ends at 1 there is nothing selected, so the second deletion must not take a
    // character next to the caret.
    Run(pfl_Script_inputbox_delete_selection, box);
    EXPECT_EQ(Text(), "aef");

    // Size, margins and position get six different numbers, so a getter that reads the wrong
    // variable can't pass by chance.
    Run(pfl_Script_inputbox_set_size, box, 300, 50);
    Run(pfl_Script_inputbox_set_margins, box, 7, 8);
    Run(pfl_Script_inputbox_set_position, box, 20, 30);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_inputbox_get_width, box)), 300);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_inputbox_get_height, box)), 50);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_inputbox_get_margin_x, box)), 7);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_inputbox_get_margin_y, box)), 8);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_inputbox_get_x, box)), 20);
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_inputbox_get_y, box)), 30);
    Run(pfl_Script_inputbox_set_position, -4, 1, 1);  // no box: nothing happens
}

TEST_F(UiInputBox, APressPlacesTheCaretAndADoubleClickSelectsTheWord) {
    Make("hello world");
    // Make activates the box, so this is taken back to let the press prove that it activates the
    // box itself.
    Set(box_, I::InputBoxActive, Local(0));
    // The text starts at x 105, ten pixels a character: x 127 is nearer boundary 2 than 3.
    Hover(127, 120);
    UiTest::Press(127, 120);
    EXPECT_EQ(Get(box_, I::InputBoxActive), 1);
    EXPECT_EQ(P(), 2);
    UiTest::Release(127, 120);
    // The release takes one step, the wait 18 and the second press one, so the presses lie 20
    // steps apart, just inside the limit.
    Step(18);
    UiTest::Press(127, 120);
    EXPECT_EQ(P(), 0) << "a second press within 20 steps selects the word";
    EXPECT_EQ(S(), 5);
    UiTest::Release(127, 120);

    UiTest::Press(127, 120);
    UiTest::Release(127, 120);
    // With the release and the press itself the gap is now 23 steps, past the limit. The click
    // then only places the caret, at 2.
    Step(21);
    UiTest::Press(127, 120);
    EXPECT_EQ(S(), 2) << "after 21 steps it is an ordinary click";
    UiTest::Release(127, 120);
    // Lets the time limit run out, so the next press begins a new pair and doesn't complete one
    // with the press before it.
    Step(25);
    UiTest::Press(127, 120);
    UiTest::Release(127, 120);
    // The second press comes only 3 steps after the first, well within the time limit, so nothing
    // but the moved pointer can stop it from selecting the word. At x 128 the nearest boundary is
    // still 2.
    MouseTo(128, 120);
    Step();
    UiTest::Press(128, 120);
    EXPECT_EQ(S(), 2) << "the pointer moved one pixel: an ordinary click";
    UiTest::Release(128, 120);

    // The box's edges are outside it.
    UiTest::Press(100, 120);
    EXPECT_EQ(Get(box_, I::InputBoxActive), 0);
    UiTest::Release(100, 120);
}

TEST_F(UiInputBox, TextPositionHelpers) {
    // The text starts at x 100. Mode 0 takes the nearest boundary, with a tie going left: 105
    // gives 0 and 106 gives 1. Mode 1 takes the boundary to the right, so 101 gives 1, and mode -1
    // the one to the left, so 119 gives 1. Past the end mode -1 stops at 5, the start of the last
    // character, and left of the text the result is 0.
    const struct {
        const char* text;
        double x, mode, expected;
    } positions[] = {{"", 500, 0, 0},      {"", 50, 1, 0},       {"abcdef", 104, 0, 0}, {"abcdef", 106, 0, 1},
                     {"abcdef", 105, 0, 0}, {"abcdef", 1000, 0, 6}, {"abcdef", 1000, -1, 5}, {"abcdef", 101, 1, 1},
                     {"abcdef", 119, -1, 1}, {"abcdef", 50, 1, 0},  {"abcdef", 50, -1, 0}};
    for (const auto& c : positions)
        EXPECT_EQ(Compiled::Num(Run(pfl_Script_string_find_position_x, c.text, 100, c.x, c.mode)), c.expected)
            << c.text << " " << c.x << " " << c.mode;
    // The character found is the one before the nearest boundary: 112 is nearest to boundary 1,
    // after "a", and 117 to boundary 2, after "b".
    EXPECT_EQ(TextOf(Run(pfl_Script_string_find_character_x, "abcdef", 100, 112)), "a");
    EXPECT_EQ(TextOf(Run(pfl_Script_string_find_character_x, "abcdef", 100, 117)), "b");

    // The character before the position decides the run: in "hello world" 5 still gives "hello",
    // while 6 gives only the space, from 5 to 6. Position 0 has nothing before it and takes the
    // word that follows. Punctuation and spaces form one run, so "a, b" at 2 gives 1 to 3.
    const struct {
        const char* text;
        double pos, start, end;
    } words[] = {{"hello world", 11, 6, 11}, {"hello world", 2, 0, 5}, {"hello world", 5, 0, 5},
                 {"hello world", 6, 5, 6},   {"a, b", 2, 1, 3},        {"", 0, 0, 0},
                 {"abc", 3, 0, 3},           {"abc", 0, 0, 3}};
    for (const auto& w : words) {
        const Local ends = Run(pfl_Script_string_find_word_endpoints, w.text, w.pos);
        EXPECT_EQ(Compiled::Num(Compiled::Element(ends, 0)), w.start) << w.text << " " << w.pos;
        EXPECT_EQ(Compiled::Num(Compiled::Element(ends, 1)), w.end) << w.text << " " << w.pos;
    }

    // The bounds are 10 and 20 on both axes, and a point exactly on any of the four edges is
    // outside.
    const struct {
        double px, py, inside;
    } points[] = {{15, 15, 1}, {10, 15, 0}, {20, 15, 0}, {15, 10, 0}, {15, 20, 0}};
    for (const auto& p : points)
        EXPECT_EQ(Compiled::Num(Run(pfl_Script_in_bounds, p.px, p.py, 10, 10, 20, 20)), p.inside) << p.px << "," << p.py;
    EXPECT_EQ(Compiled::Num(Run(pfl_Script_in_bounds, 15, 15, 20, 10, 10, 20)), 0) << "x1 >= x2 holds no point";
}

// A box 100 wide (a text area of 90, nine characters of the test font) with
// 20 characters: the moving end at the text's end scrolls it 110 pixels left,
// and only the characters in the area are drawn, each where it lies.
TEST_F(UiInputBox, ALongTextScrollsToItsMovingEndAndDrawsOnlyTheVisibleSlice) {
    // Make always builds a box 400 wide, in which this text would fit without scrolling.
    box_ = Run(pfl_Script_inputbox_create, 100, 100, 100, 40, 5, 5, "abcdefghijklmnopqrst", 1);
    Set(box_, I::InputBoxActive, Local(1));
    Caret(20, 20);
    // The flash is switched on with its alarm ten steps away, so the single step below can't turn
    // the caret off before it is drawn.
    Set(box_, I::InputBoxCursorFlash, Local(1));
    Set(box_, I::InputBoxCursorAlarm, Local(10));
    Step();
    // 20 characters take 200 pixels and the text area 90, which leaves 110 to scroll.
    EXPECT_EQ(Get(box_, I::InputBoxScrollMaximum), 110);
    EXPECT_EQ(Get(box_, I::InputBoxScroll), 110);
    // Drops what the step itself drew, so the counts below belong to the one draw event run by
    // hand.
    ClearDraws();
    RunEvent(box_, pfl_Object_objInputBoxNoSurface_Draw_0);
    std::vector<Recorded> texts = DrawsOf("draw_text");
    ASSERT_EQ(texts.size(), 1u);
    // A scroll of 110 pixels hides 11 characters, "a" to "k", and the nine that fit run from "l"
    // to "t". Both coordinates are the box's 100 plus the margin of 5.
    EXPECT_EQ(texts[0].args, (std::vector<std::string>{"105", "105", "lmnopqrst"}));
    const std::vector<Recorded> caret = DrawsOf("draw_line_width");
    ASSERT_EQ(caret.size(), 1u);
    // The caret lies 200 pixels into the text: 105 + 200 - 110 = 195.
    EXPECT_EQ(caret[0].Num(0), 195) << "the caret at the area's right edge";
    EXPECT_EQ(DrawsOf("draw_vertex").size(), 10u) << "the border while active";

    // Everything selected: the highlight is clipped to the area, the selected slice drawn over it.
    Caret(0, 20);
    Step();
    ClearDraws();
    RunEvent(box_, pfl_Object_objInputBoxNoSurface_Draw_0);
    const std::vector<Recorded> boxes = DrawsOf("draw_rectangle");
    ASSERT_EQ(boxes.size(), 2u);
    // The second rectangle is the highlight. Unclipped it would run from -5 to 195; it starts at
    // 105 instead, and it is one line of 20 pixels high.
    EXPECT_EQ(boxes[1].args, (std::vector<std::string>{"105", "105", "195", "125", "0"}));
    texts = DrawsOf("draw_text");
    ASSERT_EQ(texts.size(), 2u);
    // The slice is drawn a second time at the same place, over the highlight, because all of it is
    // selected.
    EXPECT_EQ(texts[1].args, (std::vector<std::string>{"105", "105", "lmnopqrst"}));
    EXPECT_TRUE(DrawsOf("draw_line_width").empty()) << "no caret while text is selected";

    // Back at the start, the scroll follows the moving end to the left edge.
    Caret(0, 0);
    Step();
    EXPECT_EQ(Get(box_, I::InputBoxScroll), 0);
}

// The stacks are freed when the box's room ends: after 100 visits a new stack
// takes the first box's slot again.
TEST_F(UiInputBox, AHundredVisitsToARoomWithABoxLeaveNoStackBehind) {
    const int32_t roomIndex = g_RunState.roomIndex;
    Make("name");
    // The stack's index is kept as a number, since the box that holds it is gone after the first
    // visit.
    const double firstStack = Get(box_, I::InputBoxHistory0);
    for (int32_t visit = 0; visit < 100; ++visit) {
        Make("name");
        Step();
        // Going to the room the game is already in still ends it, so each round destroys the boxes
        // made in it.
        Run_GotoRoom(roomIndex);
        // An assertion rather than an expectation, so a failed room change stops the test at once
        // instead of failing a hundred times.
        ASSERT_EQ(g_RunState.roomIndex, roomIndex);
    }
    const Local stack = Builtin(Tessarin::Builtin::ds_stack_create);
    // The new stack gets the first box's index only if that slot was given back. A box that kept
    // its stacks would push the new one to another index.
    EXPECT_EQ(Compiled::Num(stack), firstStack);
    Builtin(Tessarin::Builtin::ds_stack_destroy, stack);

    // Destroyed during its room, a box frees them too.
    Make("name");
    // The same check for a box destroyed while its room goes on, where no room end can do the
    // freeing.
    const double held = Get(box_, I::InputBoxHistory0);
    DestroyAll();
    Step();
    const Local again = Builtin(Tessarin::Builtin::ds_stack_create);
    EXPECT_EQ(Compiled::Num(again), held);
    Builtin(Tessarin::Builtin::ds_stack_destroy, again);
}

}  // namespace

namespace {

using namespace UiGame;

// The two sister boxes, made with instance_create as nothing in the game makes them.
class UiInputBoxVariants : public UiTest {
protected:
    // instance_create takes only a place and an object, so the size and text are written
    // afterwards. Unlike the Make of UiInputBox, this one leaves the box inactive.
    Local Make(int32_t object, const char* text) {
        const Local box = Builtin(Tessarin::Builtin::instance_create, 100, 100, object);
        Set(box, I::InputBoxWidth, Local(400));
        Set(box, I::InputBoxHeight, Local(40));
        Set(box, I::InputBoxText, Local(text));
        return box;
    }
    // Only queues the input and never steps, so several calls can land in one step. A caller that
    // passes control must also release key 17 through KeysUp.
    static void Key(int32_t key, char typed, bool control = false) {
        if (control) IO_QueueKeyDown(17, false);
        IO_QueueKeyDown(key, false);
        if (typed != 0) IO_QueueChar(static_cast<uint16_t>(typed));
    }
    // Releases all the given keys in a single step, so the next Key call is seen as a new press.
    static void KeysUp(std::initializer_list<int32_t> keys) {
        for (int32_t k : keys) IO_QueueKeyUp(k);
        Step();
    }
};

TEST_F(UiInputBoxVariants, APressThatActivatesTheSurfaceBoxDropsTheKeyTypedBefore) {
    // Both boxes get the same input. The one without a surface still takes the early "x" once the
    // press activates it, while the surface box discards it.
    const struct {
        int32_t object;
        const char* text;
    } cases[] = {{O::objInputBoxNoSurface, "xab"}, {O::objInputBox_surface, "ab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const Local box = Make(c.object, "ab");
        Key(88, 'x');  // typed while the box is inactive
        Step();
        KeysUp({88});
        // x 106 is nearest to the boundary before the first character, so a kept "x" goes in front
        // and gives "xab".
        Hover(106, 120);
        UiTest::Press(106, 120);  // before the box's first character
        UiTest::Release(106, 120);
        EXPECT_EQ(Get(box, I::InputBoxActive), 1);
        EXPECT_EQ(GetText(box, I::InputBoxText), c.text);
        DestroyAll();
        // Lets the destroyed box leave the game before the next case creates its own at the same
        // place.
        Step();
    }
}

TEST_F(UiInputBoxVariants, ThePollingBoxTakesKeysInItsOrderAndKeepsEveryText) {
    const Local box = Make(O::ObjInputBox, "bc");
    Set(box, I::InputBoxActive, Local(1));
    // The caret starts at the end of "bc", so the order of the two keys shows in the result: Home
    // first gives "abc", the character first would give "bca".
    Set(box, I::InputBoxCursorPosition, Local(2));
    Set(box, I::InputBoxCursorSecondaryPosition, Local(2));
    Key(36, 0);  // Home and a character in one step: the character goes in at the start
    Key(65, 'a');
    Step();
    KeysUp({36, 65});
    EXPECT_EQ(GetText(box, I::InputBoxText), "abc");
    EXPECT_EQ(Get(box, I::InputBoxCursorPosition), 1);

    Key(81, 'q', true);  // no character is typed while Control is held
    Step();
    KeysUp({81, 17});
    EXPECT_EQ(GetText(box, I::InputBoxText), "abc");

    // The tab is written into keyboard_lastchar directly and the key is queued without a
    // character, so the box can only meet it there.
    SetBuiltin(Local(Controller()->id), V::keyboard_lastchar, Local("\t"));
    Key(9, 0);
    Step();
    KeysUp({9});
    EXPECT_EQ(GetText(box, I::InputBoxText), "abc") << "a control character is never typed";

    // Each round presses and releases the key in steps of its own, so the 40 letters make 40
    // separate edits.
    for (int32_t k = 0; k < 40; ++k) {
        Key(65, 'a');
        Step();
        KeysUp({65});
    }
    const double depth =
        Compiled::Num(Builtin(Tessarin::Builtin::ds_stack_size, Compiled::TargetSlot(Compiled::Int(box), I::InputBoxHistory0)));
    // One entry from before the typing, one for the first "a" and 40 from the loop make 42. The
    // Ctrl+Q and the tab changed no text and must not have added any.
    EXPECT_EQ(depth, 1 + 1 + 40) << "no cut at 30 entries";
}

}  // namespace
