// ObjRoomScores: every stored player but the guest, best first (by total
// score, then by highest level), with rank, name, level and score; the first
// three with medals.

#include "../scripts/Menus.h"
#include "../scripts/Settings.h"

using namespace Menus;

namespace {

// Blanks before a number so that short numbers line up roughly.
Local Padded(CInstance* self, CInstance* other, double n, std::initializer_list<std::pair<double, const char*>> pads) {
    // pads must be in rising order, since the first bound above n wins. With {10, four blanks},
    // {100, two blanks} the number 7 gets four blanks and 42 gets two.
    const Local text = Str(self, other, Local(n));
    for (const auto& [below, blanks] : pads)
        if (n < below) return Local(blanks) + text;
    // A number that reaches the last bound is wide enough already and gets no blanks.
    return text;
}

}  // namespace

void pfl_Object_ObjRoomScores_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomScores_Create_0");
    LINE(1);
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    // The width is fixed at 640 - 2 * 32 = 576; the height follows the room, through the parent's
    // _MenuH.
    const Local w = Local(640) - Local(Slot(self, I::_MenuX)) * 2;
    const Local h = Local(Slot(self, I::_MenuH)) + 10;
    // The list is 520 wide. It starts at y 130 and is 180 shorter than the window, so 50 are left
    // below it.
    const Local sw = w - 56, sh = h - 180;
    // Centred in a landscape room and 0 in an upright one; _MenuX is added when the window is
    // created.
    const Local winX = Layout(Local((BuiltinGet(self, V::room_width) - w) / 2), 0);
    const Local okX = w - kOkInset, okY = Slot(self, I::_OkY);
    // Inside WITH, self is the window or the list box. The section name is kept on the controller,
    // so its pointer is saved first.
    CInstance* const controller = self;
    LINE(3);
    const Local window = CallScript(pfl_Script_lightui_create_window, self, other, winX + Slot(self, I::_MenuX),
                                    Slot(self, I::_MenuY), w, h, Global(G::TextMenuHighScores), Slot(self, I::_MenuOutline));
    const Local gold = Call(B::make_colour_rgb, self, other, 220, 180, 10);
    const Local bronze = Call(B::make_colour_rgb, self, other, 200, 170, 150);
    WITH(Int(window)) {
        LINE(4);
        SetFontColor(self, other, Widget(pfl_Script_lightui_create_label, self, other, 295, 55, Global(G::TextMenuHighScoresLev)),
                     65280);
        SetFontColor(self, other, Widget(pfl_Script_lightui_create_label, self, other, 380, 55, Global(G::TextMenuHighScoresScr)),
                     65535);
        LINE(5);
        const Local box = Widget(pfl_Script_lightui_create_scroll_box, self, other, 10, 130, sw, sh, 16);
        LINE(6);
        // Without a settings file the list stays empty, but the window and its OK button are still
        // made.
        if (Cond(Call(B::file_exists, self, other, Global(G::CfgFile)))) {
            // GameMaker keeps one ini file open at a time, and the section and key reads below
            // work on it until ini_close.
            Call(B::ini_open, self, other, Global(G::CfgFile));
            // The queue holds section numbers (the names kept beside them), so a
            // row's priority is its own even when two shortened names are alike.
            const Local queue = Call(B::ds_priority_create, self, other);
            Local names;
            // Every possible section is tried, because a missing one may be followed by one that
            // exists.
            for (int32_t n = 0; n < kMaxPlayers; ++n) {
                Slot(controller, I::userSection) = PlayerSection(self, other, n);
                const Local section = Slot(controller, I::userSection);
                if (!Cond(Call(B::ini_section_exists, self, other, section))) continue;
                const Local name = CallScript(pfl_Script_GetFormatUserName, self, other,
                                              Call(B::ini_read_string, self, other, section, "CfgPlayerName0", ""));
                // The guest and players without a name are left out. The comparison uses the name
                // after formatting, just as it will be shown.
                if (Eq(name, Global(G::CfgGuestName)) || Eq(name, "")) continue;
                // Checked as read (another player's section is not repaired here): a number
                // that is none, or negative, reads as 0; a level of 500 or more leaves the row out.
                const Local level = CfgReadNumber(self, other, section, "CfgHighLevel", Local(0), kCfgAnyLevel, 0, false);
                // Also keeps the level's share of the priority below one point: at most 499 /
                // 1000, so a level can never outweigh a score.
                if (Ge(level, kLevelCount)) continue;
                const Local score = CfgReadNumber(self, other, section, "CfgTotScr", Local(0), kCfgTotal, 0, false);
                SetElement(names, n, name);
                // One number sorts by both values: score 1250 with level 37 gives 1250.037 and
                // comes before 1250.012, the same score with level 12. The score is rounded first,
                // as a fraction in it would be taken for a level later.
                Call(B::ds_priority_add, self, other, queue, n, Call(B::round, self, other, score) + level / 1000);
            }
            LINE(7);
            double y = 0;
            // Taking the maximum again and again gives the rows from best to worst. k and y
            // advance together, 60 to a row.
            for (int32_t k = 0; !Cond(Call(B::ds_priority_empty, self, other, queue)); ++k, y += 60) {
                const Local n = Call(B::ds_priority_find_max, self, other, queue);
                // Must be read before the delete below, since the queue then no longer knows n.
                const Local p = Call(B::ds_priority_find_priority, self, other, queue, n);
                // Takes the priority apart again: 1250.037 gives the score 1250 and the rest
                // 0.037.
                const Local score = Call(B::floor, self, other, p);
                // round, not floor: the rest times 1000 may come out slightly below 37 in binary
                // arithmetic, and floor would then give 36.
                const Local level = Call(B::round, self, other, (p - score) * 1000);
                Call(B::ds_priority_delete_max, self, other, queue);
                WITH(Int(box)) {
                    Widget(pfl_Script_lightui_create_container, self, other, 10, y, sw - 20, 65);
                    // The first three rows get frames 27, 28 and 29. kNoone stands where other
                    // buttons name their callback.
                    if (k < 3) Widget(pfl_Script_lightui_create_icon_button, self, other, 10, y - 10, 27 + k, "", kNoone);
                    // n is the section number, under which the name was stored above; the rank
                    // comes from k alone.
                    const Local rank = Str(self, other, Local(k + 1)) + Local(". ") + Element(names, n);
                    // Ranks 1 to 9 get one more blank in front, to stand nearer to the two-digit
                    // ones.
                    const Local name =
                        Widget(pfl_Script_lightui_create_label, self, other, 70, y + 10, k + 1 < 10 ? Local(" ") + rank : rank);
                    // Goes by place, not by score: two players with equal values still get
                    // different colours.
                    const Local colour = k == 0 ? gold : k == 1 ? Local(12632256) : k == 2 ? bronze : Local(kWhite);
                    WITH(Int(name)) { CallScript(pfl_Script_lightui_set_font_color, self, other, colour); }
                    // Levels are stored from 0 and shown from 1, so a stored 37 appears as 38,
                    // with two blanks before it.
                    const Local levelLabel = Widget(pfl_Script_lightui_create_label, self, other, 330, y + 10,
                                                    Padded(self, other, Num(level) + 1, {{10, "    "}, {100, "  "}}));
                    SetFontColor(self, other, levelLabel, 65280);
                    // A score of 85 gets four blanks and one of 1250 none.
                    const Local scoreLabel =
                        Widget(pfl_Script_lightui_create_label, self, other, 395, y + 10,
                               Padded(self, other, Num(score), {{10, "      "}, {100, "    "}, {1000, "  "}}));
                    SetFontColor(self, other, scoreLabel, 65535);
                }
            }
            LINE(8);
            // Reached on every path through the block, also when no player was found, so the queue
            // and the file do not stay open.
            Call(B::ds_priority_destroy, self, other, queue);
            Call(B::ini_close, self, other);
        }
        LINE(9);
        // Stands outside the file test, so there is a way back even from an empty list.
        const Local ok = Widget(pfl_Script_lightui_create_icon_button, self, other, okX, okY, 7, "ButtonOK",
                                Scr::RoomOptionsButtonCallback);
        SetWidget(ok, I::_tooltipText, Global(G::TextTooltipReturn));
    }
}

void pfl_Object_ObjRoomScores_KeyPress_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomScores_KeyPress_27");
    // Escape leaves as the OK button does.
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}
