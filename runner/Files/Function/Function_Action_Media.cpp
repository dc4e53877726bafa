// The action library, second half: score, lives and health with their
// conditions and drawing, captions, the high-score table, the action particle
// system (16 type and 16 emitter slots), CD audio, the cursor, web pages,
// full screen, snapshots, effects and the drawing actions.

#include <cmath>
#include <cstdio>
#include <string>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Extension/Vexa_Url.h"
#include "Files/Function/Function_Action_Internal.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Graphics/Draw_Colour.h"
#include "Files/Graphics/Draw_Shapes.h"
#include "Files/Graphics/Graphics_SpriteDraw.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Particle/Particle_Effect.h"
#include "Files/Particle/Particle_System.h"
#include "Files/Particle/Particle_Type.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Score.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_RunState.h"

namespace {

using action::F;
using action::I;
using action::RelX;
using action::RelY;
using action::SetResult;

// Handles the actions that change or test score, lives and health, draw, control the window and CD
// audio, and run one shared particle system. Registration ties each script name to a handler; a
// handler that reads arguments first checks their count, then converts them through the action
// helpers and hands the values to the drawing, window, score or particle services. Question
// actions answer 1 or 0 through the result. Score, lives, health and caption settings live in
// g_RunState, while the particle system and its slot tables are kept here between calls. Those
// tables must be reset before the first particle action runs.
constexpr int32_t kActionParticleSlots = 16;
constexpr int32_t kEventNoMoreLivesNumber = 6;
constexpr int32_t kEventNoMoreHealthNumber = 9;

int32_t s_system = -1;
// Each entry is an id, or -1 for an empty slot. Static storage starts as zeros, which the "< 0"
// tests would take for ids in use, so FunctionAction_ResetParticles has to run first.
int32_t s_types[kActionParticleSlots];
int32_t s_emitters[kActionParticleSlots];

// Operation 1: less than, 2: greater than, anything else: equal.
bool Compare(double value, double against, int32_t operation) {
    // Equality is exact: a health of 99.5 does not equal 100. With value 5 and against 10,
    // operation 1 gives true, operation 2 false and operation 0 false.
    return operation == 1 ? value < against : operation == 2 ? value > against : value == against;
}

// --- score, lives, health and captions ---

GAME_BUILTIN(F_ActionSetScore) {
    GAME_NEED_ARGS(1);
    // With the relative flag, a score of 100 and an argument of -30 give 70; without it the score
    // becomes -30. Nothing limits the range.
    g_RunState.score = action::Relative() ? g_RunState.score + I(args, 0) : I(args, 0);
}

GAME_BUILTIN(F_ActionIfScore) {
    GAME_NEED_ARGS(2);
    // The operation is rounded to the nearest whole number, by default with ties to even, so 1.6
    // selects "greater than". The number compared against keeps its fraction: a score of 10 is
    // less than 10.5.
    SetResult(result, Compare(g_RunState.score, Arg_GetReal(args, 0), static_cast<int32_t>(std::nearbyint(Arg_GetReal(args, 1)))));
}

// The caption ('#' as line breaks) followed by the number, at the (relative) position.
void DrawCaptionAndNumber(const ScriptValue* args, CInstance* self, int32_t number) {
    // Reads args[2], so callers must have checked for three arguments. Only the caption goes
    // through HashText; one that ends in '#' puts the number on the next line.
    std::string text = action::HashText(args[2]) + std::to_string(number);
    Text_Draw(RelX(args, 0, self), RelY(args, 1, self), text.c_str(), -1, -1);
}

GAME_BUILTIN(F_ActionDrawScore) {
    GAME_NEED_ARGS(3);
    DrawCaptionAndNumber(args, self, g_RunState.score);
}

// Reads no arguments of its own, because the place of the table follows from the room size.
GAME_BUILTIN(F_ActionHighscoreShow) {
    // Without a current room there is no centre to work from, so nothing is drawn and the result
    // stays untouched.
    if (g_pRunRoom == nullptr) return;
    const int32_t cx = g_pRunRoom->m_Width / 2, cy = g_pRunRoom->m_Height / 2;
    // A box of 200 by 200 around the room's centre: a 640 by 480 room gives 220, 140 to 420, 340.
    ScriptValue box[4] = {ScriptValue_Real(cx - 100), ScriptValue_Real(cy - 100), ScriptValue_Real(cx + 100),
                          ScriptValue_Real(cy + 100)};
    action::CallBuiltin("draw_highscore", self, other, result, 4, box);
}

GAME_BUILTIN(F_ActionHighscoreClear) { HighScore_Clear(); }

GAME_BUILTIN(F_ActionSetLife) {
    GAME_NEED_ARGS(1);
    // The old value is kept because the event depends on the step from one value to the other, not
    // on the new value alone.
    const int32_t before = g_RunState.lives;
    g_RunState.lives = action::Relative() ? before + I(args, 0) : I(args, 0);
    // Going from 1 to 0 raises the event; going from 0 to -1 does not raise it again. The new
    // count is stored first, so code run by the event reads it.
    if (before >= 1 && g_RunState.lives <= 0) Event_PerformAll(EVENT_OTHER, kEventNoMoreLivesNumber);
}

GAME_BUILTIN(F_ActionIfLife) {
    GAME_NEED_ARGS(2);
    SetResult(result, Compare(g_RunState.lives, Arg_GetReal(args, 0), I(args, 1)));
}

GAME_BUILTIN(F_ActionDrawLife) {
    GAME_NEED_ARGS(3);
    DrawCaptionAndNumber(args, self, g_RunState.lives);
}

GAME_BUILTIN(F_ActionDrawLifeImages) {
    GAME_NEED_ARGS(3);
    const CSprite* sprite = Sprite_Get(I(args, 2));
    if (sprite == nullptr) return;
    const float x = RelX(args, 0, self), y = RelY(args, 1, self);
    // Copies stand side by side, one sprite width apart: with x 10 and a width of 32 they start at
    // 10, 42 and 74. Zero or negative lives draw nothing.
    for (int32_t i = 0; i < g_RunState.lives; ++i)
        SpriteDraw(sprite, 0, x + static_cast<float>(i * sprite->m_Width), y, 1, 1, 0, 0xFFFFFF, 1);
}

GAME_BUILTIN(F_ActionSetHealth) {
    GAME_NEED_ARGS(1);
    const double before = g_RunState.health;
    g_RunState.health = action::Relative() ? before + Arg_GetReal(args, 0) : Arg_GetReal(args, 0);
    // Health is a real number, so any amount above 0 counts as alive: 0.5 less 1 gives -0.5 and
    // raises the event. Later drops below 0 stay silent until health has been positive again.
    if (before > 0 && g_RunState.health <= 0) Event_PerformAll(EVENT_OTHER, kEventNoMoreHealthNumber);
}

GAME_BUILTIN(F_ActionIfHealth) {
    GAME_NEED_ARGS(2);
    SetResult(result, Compare(g_RunState.health, Arg_GetReal(args, 0), I(args, 1)));
}

// The colour choices of the health bar (0x00BBGGRR).
constexpr uint32_t kNamedColours[17] = {0x000000, 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                        0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

// Choices 1 to 16 index the table directly, so 11 is red (0x0000FF). Choice 0 and anything out of
// range fall back to black instead of reading past the table.
uint32_t BackColour(int32_t choice) { return choice >= 1 && choice <= 16 ? kNamedColours[choice] : 0x000000; }

// Sets all three outputs on every path, so the caller may leave them uninitialised. Choice 0 runs
// from red through yellow to green, choice 1 from black through grey to white. Other choices give
// one flat colour, numbered one higher than in BackColour: red is 11 there and 12 here.
void BarColours(int32_t choice, uint32_t* low, uint32_t* mid, uint32_t* high) {
    if (choice == 0) {
        *low = 0x0000FF, *mid = 0x00FFFF, *high = 0x00FF00;
    } else if (choice == 1) {
        *low = 0x000000, *mid = 0x808080, *high = 0xFFFFFF;
    } else {
        // From 2 on the named colours shifted by one: 2 black .. 17 aqua.
        *low = *mid = *high = choice >= 2 && choice <= 17 ? kNamedColours[choice - 1] : 0x000000;
    }
}

GAME_BUILTIN(F_ActionDrawHealth) {
    GAME_NEED_ARGS(6);
    const int32_t back = I(args, 4);
    uint32_t low, mid, high;
    BarColours(I(args, 5), &low, &mid, &high);
    // Both corners shift by the instance's position when the flag holds. BackColour gives black
    // for choice 0 as well as choice 1, so the separate test on argument 4 is what tells the two
    // apart.
    Draw_HealthBar(RelX(args, 0, self), RelY(args, 1, self), RelX(args, 2, self), RelY(args, 3, self),
                   static_cast<float>(g_RunState.health), BackColour(back), low, mid, high, 0, Arg_GetReal(args, 4) > 0.5,
                   true);
}

// The slot owns one reference, released before the pointer is replaced. A value that is not a
// string leaves null in the slot, so the earlier caption does not linger.
void SetCaption(ScriptString** held, const ScriptValue& value) {
    const char* text = value.Kind() == VALUE_STRING && value.str != nullptr ? value.str->text : nullptr;
    ScriptString_Unref(*held);
    *held = text != nullptr ? ScriptString_New(text) : nullptr;
}

GAME_BUILTIN(F_ActionSetCaption) {
    GAME_NEED_ARGS(6);
    // Set even when all three parts are switched off. The arguments come in pairs of switch and
    // text: 0 and 1 for score, 2 and 3 for lives, 4 and 5 for health.
    g_RunState.captionInUse = 1;
    g_RunState.showScore = Arg_GetReal(args, 0) > 0.5 ? 1 : 0;
    g_RunState.showLives = Arg_GetReal(args, 2) > 0.5 ? 1 : 0;
    g_RunState.showHealth = Arg_GetReal(args, 4) > 0.5 ? 1 : 0;
    SetCaption(&g_RunState.captionScore, args[1]);
    SetCaption(&g_RunState.captionLives, args[3]);
    SetCaption(&g_RunState.captionHealth, args[5]);
}

// --- particles ---
// Slot numbers outside 0 to 15 name nothing: those actions do nothing.

bool SlotOk(int32_t slot) { return slot >= 0 && slot < kActionParticleSlots; }

// Makes the system on first need. A stored id is not trusted by itself: if the system it names no
// longer exists, a new one takes its place.
int32_t EnsureSystem() {
    if (s_system < 0 || !Particle_SystemExists(s_system)) s_system = Particle_SystemCreate();
    return s_system;
}

// The type in the slot, made when the slot has none; -1 for a slot outside the table.
int32_t EnsureType(int32_t slot) {
    if (!SlotOk(slot)) return -1;
    EnsureSystem();
    // A filled slot keeps its type, so a second action on the same slot changes that type instead
    // of making another.
    if (s_types[slot] < 0) s_types[slot] = Particle_TypeCreate();
    return s_types[slot];
}

// Only looks the slot up. Unlike EnsureType it creates nothing, so both an empty slot and a number
// outside the table give -1.
int32_t TypeIn(int32_t slot) { return SlotOk(slot) ? s_types[slot] : -1; }

GAME_BUILTIN(F_ActionPartsystCreate) {
    GAME_NEED_ARGS(1);
    // Held in a local because FunctionAction_ResetParticles also sets s_system to -1; the id is
    // put back afterwards. The result is the same system, emptied and at the new depth, with every
    // type and emitter slot free.
    const int32_t system = EnsureSystem();
    Particle_SystemClear(system);
    Particle_SystemDepth(system, F(args, 0));
    FunctionAction_ResetParticles();
    s_system = system;
}

GAME_BUILTIN(F_ActionPartsystDestroy) {
    if (s_system < 0) return;
    Particle_SystemDestroy(s_system);
    // Forgetting the id lets the next action that needs a system create one through EnsureSystem.
    s_system = -1;
}

GAME_BUILTIN(F_ActionPartsystClear) {
    // Does not go through EnsureSystem: with no system there are no particles to clear, and none
    // is made for it.
    if (s_system >= 0) Particle_ClearParticles(s_system);
}

GAME_BUILTIN(F_ActionParttypeCreateOld) {
    GAME_NEED_ARGS(6);
    const int32_t type = EnsureType(I(args, 0));
    if (type < 0) return;
    Particle_TypeShape(type, I(args, 1));
    // The size range has no growth here; F_ActionParttypeCreate passes its argument 5 in the place
    // of the first 0.
    Particle_TypeSize(type, F(args, 2), F(args, 3), 0, 0);
    Particle_TypeColour2(type, I(args, 4), I(args, 5));
}

GAME_BUILTIN(F_ActionParttypeCreate) {
    GAME_NEED_ARGS(6);
    const int32_t type = EnsureType(I(args, 0));
    if (type < 0) return;
    Particle_TypeShape(type, I(args, 1));
    Particle_TypeSprite(type, I(args, 2), true, false, false);
    Particle_TypeSize(type, F(args, 3), F(args, 4), F(args, 5), 0);
}

GAME_BUILTIN(F_ActionParttypeColour) {
    GAME_NEED_ARGS(6);
    const int32_t type = EnsureType(I(args, 0));
    if (type < 0) return;
    // Any nonzero value, negative ones included, picks the two-colour form; only 0 picks the mix.
    if (Arg_GetReal(args, 1) != 0) Particle_TypeColour2(type, I(args, 2), I(args, 3));
    else Particle_TypeColourMix(type, I(args, 2), I(args, 3));
    Particle_TypeAlpha2(type, F(args, 4), F(args, 5));
}

GAME_BUILTIN(F_ActionParttypeLife) {
    GAME_NEED_ARGS(3);
    const int32_t type = EnsureType(I(args, 0));
    if (type >= 0) Particle_TypeLife(type, I(args, 1), I(args, 2));
}

GAME_BUILTIN(F_ActionParttypeSpeed) {
    GAME_NEED_ARGS(6);
    const int32_t type = EnsureType(I(args, 0));
    if (type < 0) return;
    // Argument 5 is a slowdown while the service takes a change in speed, hence the sign: 0.1 is
    // passed on as -0.1.
    Particle_TypeSpeed(type, F(args, 1), F(args, 2), -F(args, 5), 0);
    Particle_TypeDirection(type, F(args, 3), F(args, 4), 0, 0);
}

GAME_BUILTIN(F_ActionParttypeGravity) {
    GAME_NEED_ARGS(3);
    const int32_t type = EnsureType(I(args, 0));
    if (type >= 0) Particle_TypeGravity(type, F(args, 1), F(args, 2));
}

GAME_BUILTIN(F_ActionParttypeSecondary) {
    GAME_NEED_ARGS(5);
    const int32_t type = EnsureType(I(args, 0));
    if (type < 0) return;
    // The action lists the slot before the number, the service takes the number before the type.
    // The secondary slot is only looked up, so an empty one passes -1 and is not filled.
    Particle_TypeStep(type, I(args, 2), TypeIn(I(args, 1)));
    Particle_TypeDeath(type, I(args, 4), TypeIn(I(args, 3)));
}

GAME_BUILTIN(F_ActionPartemitCreate) {
    GAME_NEED_ARGS(6);
    const int32_t slot = I(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t system = EnsureSystem();
    // The emitter is made once per slot; later calls only set its region again. The corners are
    // read with F, so the relative flag does not move them.
    if (s_emitters[slot] < 0) s_emitters[slot] = Particle_EmitterCreate(system);
    Particle_EmitterRegion(system, s_emitters[slot], F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 1), 0);
}

GAME_BUILTIN(F_ActionPartemitDestroy) {
    GAME_NEED_ARGS(1);
    const int32_t slot = I(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t system = EnsureSystem();
    if (s_emitters[slot] >= 0) Particle_EmitterDestroy(system, s_emitters[slot]);
}

// Burst and stream differ only in the service called, so that function is the template parameter
// and the checks are shared.
template <void (*Emit)(int32_t, int32_t, int32_t, int32_t)>
GAME_BUILTIN(F_ActionPartemitEmit) {
    GAME_NEED_ARGS(3);
    const int32_t slot = I(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t system = EnsureSystem();
    // Types are made on demand but an emitter is not: it needs a region, which this action has no
    // arguments for.
    if (s_emitters[slot] < 0) {
        Error_Report("The particle emitter must first be created.", false);
        return;
    }
    Emit(system, s_emitters[slot], TypeIn(I(args, 1)), I(args, 2));
}

// --- CD audio, cursor, web page, window and effects ---

template <const char* Name, int32_t Argc>
GAME_BUILTIN(F_ActionByName) {
    // The count is checked before forwarding, so the named built-in gets at least Argc values in
    // args. They are passed on unchanged, without the relative flag.
    GAME_NEED_ARGS(Argc);
    action::CallBuiltin(Name, self, other, result, Argc, args);
}

// Named arrays because a string literal cannot be a template argument, while the address of a
// static array can.
constexpr char kCdPlay[] = "cd_play", kCdStop[] = "cd_stop", kCdPause[] = "cd_pause", kCdResume[] = "cd_resume";

template <const char* Name>
GAME_BUILTIN(F_ActionCdQuery) {
    action::CallBuiltin(Name, self, other, result, 0, args);
    // The built-in has already written its own answer into result; this reduces it to 1 or 0. An
    // answer of 3 becomes 1, and one that is not a real number becomes 0.
    SetResult(result, result->Kind() == VALUE_REAL && result->real > 0.5);
}
constexpr char kCdPresent[] = "cd_present", kCdPlaying[] = "cd_playing";

GAME_BUILTIN(F_ActionSetCursor) {
    GAME_NEED_ARGS(2);
    const bool show = Arg_GetReal(args, 1) > 0;
    // The sprite is stored whatever argument 1 says; that argument decides only whether the
    // window's own cursor shows.
    g_RunState.cursorSprite = I(args, 0);
    g_GRWindow.showCursorOption = show;
    GR_Window_SetCursor(show ? 0 : -1);
}

// Only web addresses are opened, through the URL opener: never a shell, never a local file.
GAME_BUILTIN(F_ActionWebpage) {
    GAME_NEED_ARGS(1);
    const char* url = Arg_GetString(args, 0);
    // The order matters: the null test guards the scheme check, and OpenURL is reached only when
    // the scheme is allowed. Each of the three failures gives the same message.
    if (url == nullptr || !OpenURL_SchemeAllowed(url) || OpenURL(url) != 0) Error_Report("Failed to open the webpage.", false);
}

GAME_BUILTIN(F_ActionFullscreen) {
    GAME_NEED_ARGS(1);
    const int32_t mode = I(args, 0);
    // Mode 1 is windowed and mode 2 full screen; any other number switches to the opposite of the
    // current state.
    GR_Window_SetFullscreen(mode == 1 ? false : mode == 2 ? true : !GR_Window_GetFullscreen());
}

GAME_BUILTIN(F_ActionSnapshot) {
    GAME_NEED_ARGS(1);
    const char* file = Arg_GetString(args, 0);
    // Null has to be tested first, since the second test reads the first character.
    if (file == nullptr || file[0] == '\0') {
        Error_Report("Trying to save screen to empty image file name.", false);
        return;
    }
    Screen_SaveToPng(file);
}

GAME_BUILTIN(F_ActionEffect) {
    GAME_NEED_ARGS(6);
    Effect_Create(Arg_GetReal(args, 5) > 0.5, I(args, 0), RelX(args, 1, self), RelY(args, 2, self), I(args, 3), I(args, 4));
}

// --- drawing ---

GAME_BUILTIN(F_ActionDrawSprite) {
    GAME_NEED_ARGS(4);
    const CSprite* sprite = Sprite_Get(I(args, 0));
    if (sprite == nullptr) {
        Error_Report("Trying to draw a non-existing sprite.", false);
        return;
    }
    int32_t frame = I(args, 3);
    // A negative frame means the instance's current image, cut to a whole number: an image_index
    // of 2.9 draws frame 2.
    if (frame < 0 && self != nullptr) frame = static_cast<int32_t>(self->image_index);
    SpriteDraw(sprite, frame, RelX(args, 1, self), RelY(args, 2, self), 1, 1, 0, 0xFFFFFF, 1);
}

GAME_BUILTIN(F_ActionDrawBackground) {
    GAME_NEED_ARGS(4);
    if (!Background_Exists(I(args, 0))) {
        Error_Report("Trying to draw a non-existing background.", false);
        return;
    }
    // Builds a fresh list because the built-ins expect final positions, while args still holds the
    // ones before the relative shift. Argument 3 only chooses between the two names and is not
    // passed on.
    ScriptValue call[3] = {ScriptValue_Real(I(args, 0)), ScriptValue_Real(RelX(args, 1, self)),
                           ScriptValue_Real(RelY(args, 2, self))};
    action::CallBuiltin(Arg_GetReal(args, 3) > 0 ? "draw_background_tiled" : "draw_background", self, other, result, 3,
                        call);
}

GAME_BUILTIN(F_ActionDrawText) {
    GAME_NEED_ARGS(3);
    // The temporary string lives until the end of this statement, so the pointer from c_str stays
    // valid for the whole call.
    Text_Draw(RelX(args, 1, self), RelY(args, 2, self), action::HashText(args[0]).c_str(), -1, -1);
}

GAME_BUILTIN(F_ActionDrawTextTransformed) {
    GAME_NEED_ARGS(6);
    Text_DrawTransformed(RelX(args, 1, self), RelY(args, 2, self), action::HashText(args[0]).c_str(), -1, -1, F(args, 3),
                         F(args, 4), F(args, 5));
}

// The corners x1, y1, x2, y2 of arguments 0 to 3, relative when the flag holds.
struct Box {
    float x1, y1, x2, y2;
};
// Both corners shift by the same amount, so the size is kept: for an instance at 100, 50 the
// corners 0, 0, 32, 32 become 100, 50, 132, 82. Callers must have checked for at least four
// arguments.
Box BoxArgs(const ScriptValue* args, const CInstance* self) {
    return Box{RelX(args, 0, self), RelY(args, 1, self), RelX(args, 2, self), RelY(args, 3, self)};
}

GAME_BUILTIN(F_ActionDrawRectangle) {
    GAME_NEED_ARGS(5);
    const Box b = BoxArgs(args, self);
    Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, Arg_GetReal(args, 4) > 0);
}

// Colours 1 and 2 from left to right, or from top to bottom.
template <bool Vertical>
GAME_BUILTIN(F_ActionDrawGradient) {
    GAME_NEED_ARGS(6);
    const Box b = BoxArgs(args, self);
    const auto c1 = static_cast<uint32_t>(I(args, 4)), c2 = static_cast<uint32_t>(I(args, 5));
    // The colours go round the corners from the top left by way of the top right. The vertical
    // form gives the upper two colour 1 and the lower two colour 2; the other form gives colour 1
    // to the left pair.
    if (Vertical) Draw_RectangleColour(b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false);
    else Draw_RectangleColour(b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false);
}

GAME_BUILTIN(F_ActionDrawEllipse) {
    GAME_NEED_ARGS(5);
    const Box b = BoxArgs(args, self);
    Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, Arg_GetBool(args, 4));
}

GAME_BUILTIN(F_ActionDrawEllipseGradient) {
    GAME_NEED_ARGS(6);
    const Box b = BoxArgs(args, self);
    Draw_EllipseColour(b.x1, b.y1, b.x2, b.y2, static_cast<uint32_t>(I(args, 4)), static_cast<uint32_t>(I(args, 5)), false);
}

GAME_BUILTIN(F_ActionDrawLine) {
    GAME_NEED_ARGS(4);
    const Box b = BoxArgs(args, self);
    Draw_Line(b.x1, b.y1, b.x2, b.y2);
}

GAME_BUILTIN(F_ActionDrawArrow) {
    GAME_NEED_ARGS(5);
    const Box b = BoxArgs(args, self);
    // Only the end points are relative; argument 4 is passed as given.
    Draw_Arrow(b.x1, b.y1, b.x2, b.y2, F(args, 4));
}

GAME_BUILTIN(F_ActionColour) {
    GAME_NEED_ARGS(1);
    Draw_SetColour(static_cast<uint32_t>(I(args, 0)));
}

GAME_BUILTIN(F_ActionFont) {
    GAME_NEED_ARGS(2);
    Text_SetFont(I(args, 0));
    Text_SetHAlign(I(args, 1));
}

}  // namespace

// Forgets the ids without destroying what they name. A caller that wants to go on using the system
// must save its id first, as F_ActionPartsystCreate does.
void FunctionAction_ResetParticles() {
    s_system = -1;
    for (int32_t i = 0; i < kActionParticleSlots; ++i) s_types[i] = s_emitters[i] = -1;
}

void FunctionAction_RegisterScoreToEffects() {
    Code_Function_Add("action_set_score", F_ActionSetScore, 1, false);
    Code_Function_Add("action_if_score", F_ActionIfScore, 2, false);
    Code_Function_Add("action_draw_score", F_ActionDrawScore, 3, false);
    Code_Function_Add("action_highscore_show", F_ActionHighscoreShow, 11, false);
    Code_Function_Add("action_highscore_clear", F_ActionHighscoreClear, 0, false);
    Code_Function_Add("action_set_life", F_ActionSetLife, 1, false);
    Code_Function_Add("action_if_life", F_ActionIfLife, 2, false);
    Code_Function_Add("action_draw_life", F_ActionDrawLife, 3, false);
    Code_Function_Add("action_draw_life_images", F_ActionDrawLifeImages, 3, false);
    Code_Function_Add("action_set_health", F_ActionSetHealth, 1, false);
    Code_Function_Add("action_if_health", F_ActionIfHealth, 2, false);
    Code_Function_Add("action_draw_health", F_ActionDrawHealth, 6, false);
    Code_Function_Add("action_set_caption", F_ActionSetCaption, 6, false);
    Code_Function_Add("action_partsyst_create", F_ActionPartsystCreate, 1, false);
    Code_Function_Add("action_partsyst_destroy", F_ActionPartsystDestroy, 0, false);
    Code_Function_Add("action_partsyst_clear", F_ActionPartsystClear, 0, false);
    Code_Function_Add("action_parttype_create_old", F_ActionParttypeCreateOld, 6, false);
    Code_Function_Add("action_parttype_create", F_ActionParttypeCreate, 6, false);
    // Both spellings share one handler, so a change to it reaches games using either name.
    Code_Function_Add("action_parttype_color", F_ActionParttypeColour, 6, false);
    Code_Function_Add("action_parttype_colour", F_ActionParttypeColour, 6, false);
    Code_Function_Add("action_parttype_life", F_ActionParttypeLife, 3, false);
    Code_Function_Add("action_parttype_speed", F_ActionParttypeSpeed, 6, false);
    Code_Function_Add("action_parttype_gravity", F_ActionParttypeGravity, 3, false);
    Code_Function_Add("action_parttype_secondary", F_ActionParttypeSecondary, 5, false);
    Code_Function_Add("action_partemit_create", F_ActionPartemitCreate, 6, false);
    Code_Function_Add("action_partemit_destroy", F_ActionPartemitDestroy, 1, false);
    // The template argument fixes the service at compile time, giving burst and stream a handler
    // each.
    Code_Function_Add("action_partemit_burst", F_ActionPartemitEmit<Particle_EmitterBurst>, 3, false);
    Code_Function_Add("action_partemit_stream", F_ActionPartemitEmit<Particle_EmitterStream>, 3, false);
    Code_Function_Add("action_cd_play", F_ActionByName<kCdPlay, 2>, 2, false);
    Code_Function_Add("action_cd_stop", F_ActionByName<kCdStop, 0>, 0, false);
    Code_Function_Add("action_cd_pause", F_ActionByName<kCdPause, 0>, 0, false);
    Code_Function_Add("action_cd_resume", F_ActionByName<kCdResume, 0>, 0, false);
    // The two queries take no arguments and share a template that differs only in the built-in's
    // name.
    Code_Function_Add("action_cd_present", F_ActionCdQuery<kCdPresent>, 0, false);
    Code_Function_Add("action_cd_playing", F_ActionCdQuery<kCdPlaying>, 0, false);
    Code_Function_Add("action_set_cursor", F_ActionSetCursor, 2, false);
    Code_Function_Add("action_webpage", F_ActionWebpage, 1, false);
    Code_Function_Add("action_draw_sprite", F_ActionDrawSprite, 4, false);
    Code_Function_Add("action_draw_background", F_ActionDrawBackground, 4, false);
    Code_Function_Add("action_draw_text", F_ActionDrawText, 3, false);
    Code_Function_Add("action_draw_text_transformed", F_ActionDrawTextTransformed, 6, false);
    Code_Function_Add("action_draw_rectangle", F_ActionDrawRectangle, 5, false);
    // False runs the colours from left to right, true from top to bottom.
    Code_Function_Add("action_draw_gradient_hor", F_ActionDrawGradient<false>, 6, false);
    Code_Function_Add("action_draw_gradient_vert", F_ActionDrawGradient<true>, 6, false);
    Code_Function_Add("action_draw_ellipse", F_ActionDrawEllipse, 5, false);
    Code_Function_Add("action_draw_ellipse_gradient", F_ActionDrawEllipseGradient, 6, false);
    Code_Function_Add("action_draw_line", F_ActionDrawLine, 4, false);
    Code_Function_Add("action_draw_arrow", F_ActionDrawArrow, 5, false);
    Code_Function_Add("action_color", F_ActionColour, 1, false);
    Code_Function_Add("action_colour", F_ActionColour, 1, false);
    Code_Function_Add("action_font", F_ActionFont, 2, false);
    Code_Function_Add("action_fullscreen", F_ActionFullscreen, 1, false);
    Code_Function_Add("action_snapshot", F_ActionSnapshot, 1, false);
    Code_Function_Add("action_effect", F_ActionEffect, 6, false);
}
