// ObjRoomOptions: board colour, volumes and speed of the current player, and,
// for the developer only, whether the opponent is a human or the computer.

#include "../scripts/Menus.h"

using namespace Menus;

namespace {

// The colours become frames 30 to 35 and ids "Board0" to "Board5".
constexpr int32_t kBoardColours = 6;
constexpr double kSliderX = 45;

// A volume row: its label, the slider below it and the value it shows.
struct VolumeRow {
    // Like value below, an index into the globals, so the table holds no text and no setting of
    // its own.
    int32_t text;
    double labelY, sliderY;
    int32_t value;
    // The three sliders share one callback; the id names the row it is called for.
    const char* id;
};
// The sliders are 100 apart, each about 40 below its label. A further row needs only an entry
// here, as long as it fits the window's height of 528.
constexpr VolumeRow kVolumeRows[] = {{G::TextLabelMusic, 194, 236, G::CfgMusic, "MusicSlider"},
                                     {G::TextLabelSound, 296, 336, G::CfgSound, "SoundSlider"},
                                     {G::TextLabelSpeed, 396, 436, G::CfgGameSpeed, "SpeedSlider"}};

}  // namespace

void pfl_Object_ObjRoomOptions_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomOptions_Create_0");
    LINE(1);
    // Supplies _MenuX, _MenuY, _OkY and _MenuOutline, which are all read below.
    pfl_Object_ObjRoomParent_Create_0(self, other);
    LINE(2);
    // A size of its own instead of the parent's, which follows the room: 640 - 2 * 32 = 576 wide
    // and 600 - 2 * 36 = 528 high.
    const Local w = Local(640) - Local(Slot(self, I::_MenuX)) * 2;
    const Local h = Local(600) - Local(Slot(self, I::_MenuY)) * 2;
    LINE(3);
    const bool landscape = Cond(Global(G::IsLandscape));
    // Only one axis is shifted in each layout. In a landscape room 1000 wide ox is (1000 - 576) /
    // 2 = 212, and with _MenuX added the window starts at x 244.
    const Local ox = landscape ? Local((BuiltinGet(self, V::room_width) - w) / 2) : Local(0);
    const Local oy = landscape ? Local(0) : Local((BuiltinGet(self, V::room_height) - h) / 2);
    LINE(4);
    // The parent's _OkX is a fixed 915 and does not suit this width, so x is counted back from the
    // window's right side.
    const Local okX = w - kOkInset, okY = Slot(self, I::_OkY);
    LINE(5);
    const Local window = CallScript(pfl_Script_lightui_create_window, self, other, Slot(self, I::_MenuX) + ox,
                                    Slot(self, I::_MenuY) + oy, w, h, Global(G::TextMenuUserOptions),
                                    Slot(self, I::_MenuOutline));
    WITH(Int(window)) {
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        LINE(6);
        // This row takes the place of the board colour heading, which is left out below when Debug
        // is on.
        if (Cond(Global(G::Debug))) {
            const Local label = Widget(pfl_Script_lightui_create_label, self, other, 20, 50, "Opponent is:");
            SetFontColor(self, other, label, 65280);
            // Both radio buttons get the same id, "ButtonRadioPType1", and differ in their values
            // "0" and "1". The 1 in the id is the element of CfgPlayerType they stand for.
            const Local id = Local("ButtonRadioPType") + Str(self, other, Local(1));
            const Local type = Element(Global(G::CfgPlayerType), 1);
            // Type 0 marks this button and type 1 the other; with a different value neither is
            // marked.
            const Local human = Widget(pfl_Script_lightui_create_radio, self, other, 180, 50, Eq(type, 0) ? 1 : 0,
                                       "Human", Str(self, other, Local(0)), id, Scr::RoomOptionsPTypeRadioButtonCallback);
            SetFontColor(self, other, human, 16776960);
            const Local computer = Widget(pfl_Script_lightui_create_radio, self, other, 350, 50, Eq(type, 1) ? 1 : 0,
                                          "Computer", Str(self, other, Local(1)), id,
                                          Scr::RoomOptionsPTypeRadioButtonCallback);
            SetFontColor(self, other, computer, 16776960);
        }
        LINE(7);
        // The icons start at x 40 and stand 86 apart, the last at 40 + 86 * 5 = 470, inside the
        // width of 576.
        for (int32_t i = 0; i < kBoardColours; ++i)
            Widget(pfl_Script_lightui_create_icon_button, self, other, 40 + 86 * i, 90, 30 + i,
                   Local("Board") + Str(self, other, Local(i)), Scr::RoomOptionsBoardColorCallback);
        LINE(8);
        if (!Cond(Global(G::Debug))) {
            const Local heading =
                Widget(pfl_Script_lightui_create_label, self, other, 35, 54, Global(G::TextLabelBoardColor));
            SetFontColor(self, other, heading, 65280);
        }
        LINE(9);
        // The sliders span the window, as far in from its right side as from its left (300 wide, they filled half of it).
        const Local sliderWidth = w - 2 * kSliderX;
        // The slider width is 576 - 2 * 45 = 486, so each ends at 531 and leaves 45 on the right
        // as well.
        for (const VolumeRow& row : kVolumeRows) {
            Widget(pfl_Script_lightui_create_label, self, other, 35, row.labelY, Global(row.text));
            // The setting is read here once, as the slider's starting value.
            Widget(pfl_Script_lightui_create_slider, self, other, kSliderX, row.sliderY, sliderWidth, Global(row.value),
                   row.id, Scr::RoomOptionsSliderCallback);
        }
        LINE(10);
        // The id must stay the one that the Escape handler passes to the same callback.
        const Local ok = Widget(pfl_Script_lightui_create_icon_button, self, other, okX, okY, 7, "ButtonOK",
                                Scr::RoomOptionsButtonCallback);
        SetWidget(ok, I::_tooltipText, Global(G::TextTooltipReturn));
    }
}

void pfl_Object_ObjRoomOptions_KeyPress_27(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomOptions_KeyPress_27");
    // Escape leaves as the OK button does.
    CallScript(pfl_Script_RoomOptionsButtonCallback, self, other, "ButtonOK");
}
