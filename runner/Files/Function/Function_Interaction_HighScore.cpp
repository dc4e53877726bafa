// The high-score entries of the Interaction family: the table's script front
// ends (Run_Score.h), the display settings, which are kept for a table
// display that this platform does not have, and the table drawn as text.

#include <cstdio>
#include <initializer_list>

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Services.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Run/Run_Score.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

struct HighScoreDisplay {
    int32_t background = -1;
    bool border = true;
    int32_t colourBack = 0, colourNew = 0, colourOther = 0;
    ScriptString* fontName = nullptr;  // held records, or null
    int32_t fontSize = 0;
    ScriptString* caption = nullptr;
    ScriptString* nobody = nullptr;
    ScriptString* escape = nullptr;
};
HighScoreDisplay s_display;

void Hold(ScriptString** slot, const char* text) {
    ScriptString_Unref(*slot);
    *slot = ScriptString_New(text);
}

// highscore_show and the end of highscore_show_ext: the score is read for a
// display that does not exist; the input that arrived meanwhile is dropped.
void Show(ScriptValue* args) {
    Arg_GetInt32(args, 0);
    HighScore_Show();
    IO_Clear();
}

GAME_BUILTIN(F_HighscoreShow) {
    GAME_NEED_ARGS(1);
    Show(args);
}
GAME_BUILTIN(F_HighscoreSetBackground) {
    GAME_NEED_ARGS(1);
    s_display.background = Arg_GetInt32(args, 0);
}
GAME_BUILTIN(F_HighscoreSetBorder) {
    GAME_NEED_ARGS(1);
    s_display.border = Arg_GetBool(args, 0);
}
GAME_BUILTIN(F_HighscoreSetFont) {
    GAME_NEED_ARGS(3);
    const char* name = Arg_GetString(args, 0);
    if (name == nullptr) return;
    Hold(&s_display.fontName, name);
    s_display.fontSize = Arg_GetInt32(args, 1);  // the style is not read
}
GAME_BUILTIN(F_HighscoreSetStrings) {
    GAME_NEED_ARGS(3);
    Hold(&s_display.caption, Arg_GetString(args, 0));
    Hold(&s_display.nobody, Arg_GetString(args, 1));
    Hold(&s_display.escape, Arg_GetString(args, 2));
    HighScore_SetNobodyText(s_display.nobody->text);
}
GAME_BUILTIN(F_HighscoreSetColors) {
    GAME_NEED_ARGS(3);
    s_display.colourBack = Arg_GetInt32(args, 0);
    s_display.colourNew = Arg_GetInt32(args, 1);
    s_display.colourOther = Arg_GetInt32(args, 2);
}
GAME_BUILTIN(F_HighscoreShowExt) {
    GAME_NEED_ARGS(7);
    s_display.background = Arg_GetInt32(args, 1);
    s_display.border = Arg_GetBool(args, 2);
    s_display.colourNew = Arg_GetInt32(args, 3);
    s_display.colourOther = Arg_GetInt32(args, 4);
    Hold(&s_display.fontName, Arg_GetString(args, 5));
    s_display.fontSize = Arg_GetInt32(args, 6);
    Show(args);
}
GAME_BUILTIN(F_HighscoreClear) { HighScore_Clear(); }
GAME_BUILTIN(F_HighscoreAdd) {
    GAME_NEED_ARGS(2);
    HighScore_Add(Arg_GetString(args, 0), Arg_GetInt32(args, 1));
}
GAME_BUILTIN(F_HighscoreAddCurrent) {
    HighScore_Add("DEFAULT", g_RunState.score);
    IO_Clear();
}
GAME_BUILTIN(F_HighscoreValue) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetReal(result, HighScore_GetValue(Arg_GetInt32(args, 0)));
}
GAME_BUILTIN(F_HighscoreName) {
    GAME_NEED_ARGS(1);
    ScriptValue_SetString(result, HighScore_GetName(Arg_GetInt32(args, 0)));
}

// The ten places, one a row from y1 down by (y2 - y1) / 10: the name at x1,
// the score ending at x2. The current font, colour and alignment apply.
GAME_BUILTIN(F_DrawHighscore) {
    GAME_NEED_ARGS(4);
    const int32_t x1 = Arg_GetInt32(args, 0), x2 = Arg_GetInt32(args, 2);
    const int32_t y1 = Arg_GetInt32(args, 1), y2 = Arg_GetInt32(args, 3);
    const int32_t rowHeight = (y2 - y1) / kHighScorePlaces;
    int32_t y = y1;
    for (int32_t place = 1; place <= kHighScorePlaces; ++place, y += rowHeight) {
        char score[16];
        std::snprintf(score, sizeof score, "%d", HighScore_GetValue(place));
        Text_Draw(static_cast<float>(x1), static_cast<float>(y), HighScore_GetName(place), -1, -1);
        Text_Draw(static_cast<float>(x2 - Text_StringWidth(score, -1, -1)), static_cast<float>(y), score, -1, -1);
    }
}

}  // namespace

void Interaction_RegisterHighScore() {
    Code_Function_Add("highscore_show", F_HighscoreShow, 1, false);                    // (score)
    Code_Function_Add("highscore_set_background", F_HighscoreSetBackground, 1, false);  // (back)
    Code_Function_Add("highscore_set_border", F_HighscoreSetBorder, 1, false);          // (show)
    Code_Function_Add("highscore_set_font", F_HighscoreSetFont, 3, false);              // (name, size, style)
    Code_Function_Add("highscore_set_strings", F_HighscoreSetStrings, 3, false);        // (caption, nobody, escape)
    Code_Function_Add("highscore_set_colors", F_HighscoreSetColors, 3, false);          // (back, new, other)
    Code_Function_Add("highscore_show_ext", F_HighscoreShowExt, 7, false);  // (score, back, border, c1, c2, name, size)
    Code_Function_Add("highscore_clear", F_HighscoreClear, 0, false);             // ()
    Code_Function_Add("highscore_add", F_HighscoreAdd, 2, false);                 // (name, score)
    Code_Function_Add("highscore_add_current", F_HighscoreAddCurrent, 0, false);  // ()
    Code_Function_Add("highscore_value", F_HighscoreValue, 1, false);             // (place) -> score, 0 outside 1..10
    Code_Function_Add("highscore_name", F_HighscoreName, 1, false);               // (place) -> name
    Code_Function_Add("draw_highscore", F_DrawHighscore, 4, false);               // (x1, y1, x2, y2)
}

void Interaction_FreeHighScoreDisplay() {
    for (ScriptString** held : {&s_display.fontName, &s_display.caption, &s_display.nobody, &s_display.escape})
        *held = ScriptString_Unref(*held);
    s_display = HighScoreDisplay{};
}
