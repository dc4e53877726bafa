// ObjRoomGameMenu: the pause window of the play room, built hidden with the
// room; the pause control shows it and each of its commands hides it again.

#include "../scripts/Menus.h"

using namespace Menus;

namespace {

// The menu is above everything of the play room (the hint callout, the bonus
// texts and the status line included), its widgets above its window.
constexpr double kWindowDepth = -1500000;
constexpr double kWidgetDepth = -1600000;

// A command row: its icon and the label beside it.
struct CommandRow {
    double y;
    int32_t frame;
    const char* id;
    int32_t text;
    double colour;  // 0: the label's own white
};
constexpr CommandRow kCommandRows[] = {{80, 1, "ButtonAbandon", G::TextMenuGameGotoMain, 0},
                                       {176, 21, "ButtonRestart", G::TextMenuGameRestart, 0},
                                       {282, 9, "ButtonContinue", G::TextMenuGameReturn, 65280}};

// A volume's label and slider.
struct VolumeColumn {
    double labelX, sliderX;
    int32_t text, value;
    const char* id;
};
constexpr VolumeColumn kVolumeColumns[] = {{35, 45, G::TextLabelMusic, G::CfgMusic, "MusicSlider"},
                                     {315, 325, G::TextLabelSound, G::CfgSound, "SoundSlider"}};

}  // namespace

void pfl_Object_ObjRoomGameMenu_Create_0(CInstance* self, CInstance* other) {
    CODE_FRAME("pfl_Object_ObjRoomGameMenu_Create_0");
    LINE(2);
    Slot(self, I::_MenuW) = 600;
    Slot(self, I::_MenuH) = 540;
    Slot(self, I::_MenuX) = Div(BuiltinGet(self, V::room_width) - Slot(self, I::_MenuW), 2);
    Slot(self, I::_MenuY) = Div(BuiltinGet(self, V::room_height) - Slot(self, I::_MenuH), 2) + 4;
    LINE(4);
    const Local window =
        CallScript(pfl_Script_lightui_create_window, self, other, Slot(self, I::_MenuX), Slot(self, I::_MenuY),
                   Slot(self, I::_MenuW), Slot(self, I::_MenuH), Global(G::TextMenuGamePause), 1);
    WITH(Int(window)) {
        CallScript(pfl_Script_lightui_set_font_color, self, other, kWhite);
        BuiltinSet(self, V::depth, kWindowDepth);
        BuiltinSet(self, V::visible, 0);
        for (const CommandRow& row : kCommandRows) {
            const Local icon = Widget(pfl_Script_lightui_create_icon_button, self, other, 100, row.y, row.frame, row.id,
                                      Scr::RoomGameMenuButtonCallback);
            SetWidget(icon, I::_baseDepth, kWidgetDepth);
            const Local label =
                Widget(pfl_Script_lightui_create_label, self, other, 190, row.y + 28, Global(row.text));
            SetWidgetDepth(self, other, label, kWidgetDepth);
            if (row.colour != 0) SetFontColor(self, other, label, row.colour);
        }
        for (const VolumeColumn& v : kVolumeColumns) {
            const Local label = Widget(pfl_Script_lightui_create_label, self, other, v.labelX, 406, Global(v.text));
            SetWidgetDepth(self, other, label, kWidgetDepth);
            const Local slider = Widget(pfl_Script_lightui_create_slider, self, other, v.sliderX, 448, 250,
                                        Global(v.value), v.id, Scr::RoomOptionsSliderCallback);
            SetWidgetDepth(self, other, slider, kWidgetDepth);
        }
    }
}
