// ObjRoomLevels: the 500 levels as numbered buttons on the pages of a paged
// panel; levels above the highest reached are locked, the others show their
// mark; choosing one makes it the current level.

#include "../scripts/Menus.h"

using namespace Menus;

namespace {

// The page number stands below the last column in the wide window; the tall
// one has no room left beside or below its grid (the number stood outside the
// room), so it shows none. The OK button stands clear of the room's edge.
struct LevelsLayout {
    int32_t pages, rows, columns;
    double base, extraY, columnStep, rowStep;
    bool pageNumber;
};
constexpr LevelsLayout kLandscape{20, 5, 10, 10, -20, 87, 95, true};
constexpr LevelsLayout kPortrait{21, 8, 6, 4, 0, 87, 102, false};

// The mark of an open level: the first decimal of its stored result (the
// result of level 1 above 100 always gives 3).
Local LevelMark(CInstance* self, CInstance* other, int32_t level) {
    const Local s = BestScore(self, other, level);
    if (level == 0 && Gt(s, 100)) return Local(3);
    return Call(B::round, self, other, s * 10 - Local(Call(B::floor, self, other, s)) * 10);
}

}  // namespace

void pfl_Object_ObjRoomLevels_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomLevels_Create_0");
    const bool landscape = Cond(Global(G::IsLandscape));
    const LevelsLayout& L = landscape ? kLandscape : kPortrait;
    LINE(1);
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    const Local okX = Local(Slot(self, I::_MenuW) - kOkInset);
    const Local okY = Slot(self, I::_OkY);
    LINE(3);
    int32_t level = 0;
    LINE(4);
    const Local window =
        CallScript(pfl_Script_lightui_create_window, self, other, Slot(self, I::_MenuX), Slot(self, I::_MenuY),
                   Slot(self, I::_MenuW), Slot(self, I::_MenuH), Global(G::TextMenuSelectLevel), Slot(self, I::_MenuOutline));
    WITH(Int(window)) {
        LINE(5);
        const Local container = Widget(pfl_Script_lightui_create_panel_container, self, other);
        LINE(6);
        const auto done = [&] { return level >= kLevelCount || Cond(CallScript(pfl_Script_IsTesting, self, other)); };
        WITH(Int(container)) {
            for (int32_t p = 0; p < L.pages; ++p) {
                if (done()) continue;
                const Local panel = Widget(pfl_Script_lightui_create_panel, self, other);
                WITH(Int(panel)) {
                    if (L.pageNumber) {
                        const Local label = Widget(pfl_Script_lightui_create_label, self, other, 880, 415,
                                                   Str(self, other, Local(p + 1)) + Local("."));
                        SetFontColor(self, other, label, 65535);
                    }
                    for (int32_t r = 0; r < L.rows; ++r) {
                        if (done()) continue;
                        for (int32_t c = 0; c < L.columns; ++c) {
                            if (done()) continue;
                            const Local high = Call(B::clamp, self, other, HighLevel(self, other), 0, kLevelCount - 1);
                            const bool locked = Gt(level, high);
                            const Local mark = locked ? Local(0) : LevelMark(self, other, level);
                            Widget(pfl_Script_lightui_create_level_button, self, other, L.base + c * L.columnStep,
                                   L.base + r * L.rowStep + L.extraY, mark, locked ? 1 : 0, level + 1, level,
                                   Scr::RoomOptionsButtonCallback);
                            ++level;
                        }
                    }
                }
            }
        }
        LINE(7);
        const Local ok = Widget(pfl_Script_lightui_create_icon_button, self, other, okX, okY, 7, "ButtonOK",
                                Scr::RoomOptionsButtonCallback);
        SetWidget(ok, I::_tooltipText, Global(G::TextTooltipReturn));
    }
}

void pfl_Object_ObjRoomLevels_KeyPress_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomLevels_KeyPress_27");
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}
