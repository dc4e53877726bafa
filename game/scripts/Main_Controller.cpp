// The main controller's room start, begin step, step and game end: the
// per-room play state, the step counters, the canvas fit, the audio groups
// loaded one at a time in the background, the music of each room, and the
// game's tables released at the end.

#include <iterator>

#include "Shell.h"

using namespace Shell;

namespace {

// The audio groups the game loads, in load order (the title music first).
constexpr int32_t kAudioGroupLoadOrder[] = {AG::audiogroup_MusTitle, AG::audiogroup_SndFX,    AG::audiogroup_MusPlay0,
                                            AG::audiogroup_MusFX,    AG::audiogroup_MusPlay1, AG::audiogroup_MusPlay2,
                                            AG::audiogroup_MusPlay3};
constexpr int32_t kAudioGroupCount = static_cast<int32_t>(std::size(kAudioGroupLoadOrder));

// The game state of a finished game in the play room (no play music then).
constexpr double kGameOverState = 6;

// A group whose file could not be used reads -1 as its progress: the game
// plays on without it, and nothing of it is asked for again.
bool GroupFailed(CInstance* self, CInstance* other, int32_t group) {
    return Lt(Call(B::audio_group_load_progress, self, other, group), 0);
}

// The audio group of the play music's track at MusIndex.
int32_t PlayMusicGroup() {
    const int32_t track = Int(Global(G::MusIndex));
    return track >= 0 && track < static_cast<int32_t>(std::size(kPlayMusicGroups)) ? kPlayMusicGroups[track] : -1;
}


}  // namespace

// MainRoomStart(): every room starts with the play state reset and its speed and colours set.
ScriptValue* pfl_Script_MainRoomStart(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                      ScriptValue**) {
    CODE_FRAME("pfl_Script_MainRoomStart");
    LINE(1);
    BuiltinSet(self, V::room_speed, Global(G::RoomSpeed));
    LINE(2);
    BuiltinSet(self, V::background_colour, Call(B::make_colour_rgb, self, other, 64, 0, 0));
    BuiltinSet(self, V::background_showcolour, 1);
    Call(B::window_set_colour, self, other, 0);
    LINE(3);
    Global(G::GameRoomHeartBeat) = 0;
    Global(G::GameTurn) = 0;
    Global(G::ActiveTokInst) = kNoone;
    Global(G::HighlighedTokInst) = kNoone;
    Global(G::GState) = 0;
    Global(G::FairRandom) = kNone;
    LINE(4);
    WITH(O::ObjBoard) {
        const Var player = Slot(self, I::_Player);
        if (Eq(player, 0)) Slot(self, I::_MyTurn) = Eq(Global(G::FirstMover), 0) ? 1 : 0;
        else if (Eq(player, 1)) Slot(self, I::_MyTurn) = Eq(Global(G::FirstMover), 1) ? 1 : 0;
    }
    LINE(5);
    if (InRooms(self, R::RoomGame, R::RoomGameP)) {
        Global(G::MusIndex) += 1;
        if (Ge(Global(G::MusIndex), Call(B::array_length_1d, self, other, Global(G::MusPlay)))) Global(G::MusIndex) = 0;
    }
    LINE(6);
    if (Cond(Global(G::Debug))) Call(B::show_debug_overlay, self, other, 1);
    // The room is drawn in the shape it is shown in, whatever the layout: its
    // own, or its view's port where it shows through a view (the quit question
    // in the tall layout), so that a wide room met in the tall layout (the
    // splash) is letterboxed in the window, not stretched to the layout's shape.
    const bool viewed = Cond(BuiltinGet(self, V::view_enabled));
    Call(B::surface_resize, self, other, BuiltinGet(self, V::application_surface),
         viewed ? BuiltinGet(self, V::view_wport, 0) : BuiltinGet(self, V::room_width),
         viewed ? BuiltinGet(self, V::view_hport, 0) : BuiltinGet(self, V::room_height));
    return result;
}

// MainStepBegin(): counters, canvas, audio groups one at a time, the room's music.
ScriptValue* pfl_Script_MainStepBegin(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                      ScriptValue**) {
    CODE_FRAME("pfl_Script_MainStepBegin");
    LINE(1);
    Global(G::GameRoomHeartBeat) += 1;
    Global(G::GameHeartBeat) += 1;
    LINE(2);
    CallScript(pfl_Script_MainScaleCanvas, self, other);
    LINE(3);
    bool titleMusicReady = false, playMusicReady = false;
    LINE(4);
    if (Cond(Global(G::AudioGroupsLoaded))) {
        titleMusicReady = playMusicReady = true;
    } else {
        Var groups = Slot(self, I::AudioG);
        for (int32_t i = 0; i < kAudioGroupCount; ++i) SetElement(groups, i, kAudioGroupLoadOrder[i]);
        for (int32_t i = 0; i < kAudioGroupCount; ++i) {
            const Local group = Element(groups, i);
            const Local progress = Call(B::audio_group_load_progress, self, other, group);
            if (Lt(progress, 0)) {  // failed: passed over, the later groups load all the same
                if (i == kAudioGroupCount - 1) Global(G::AudioGroupsLoaded) = 1;
                continue;
            }
            if (Lt(progress, 100)) {
                if (Eq(progress, 0)) Call(B::audio_group_load, self, other, group);
                break;
            }
            titleMusicReady = playMusicReady = true;
            Global(G::MusIndex) = 0;
            if (i == kAudioGroupCount - 1) Global(G::AudioGroupsLoaded) = 1;
        }
    }
    LINE(5);
    // A track whose group failed is not asked for: every step would stop the
    // other voices for it and be refused.
    if (InRooms(self, R::RoomTitle, R::RoomTitleP) && titleMusicReady &&
        !GroupFailed(self, other, AG::audiogroup_MusTitle))
        CallScript(pfl_Script_PlayMusic, self, other, S::MusTitle_Thatched_Villagers, 1);
    LINE(6);
    if (InRooms(self, R::RoomGame, R::RoomGameP) && playMusicReady && Ne(Global(G::GState), kGameOverState) &&
        !GroupFailed(self, other, PlayMusicGroup()))
        CallScript(pfl_Script_PlayMusic, self, other, Element(Global(G::MusPlay), Global(G::MusIndex)), 1);
    return result;
}

// MainStep(): in a browser, the window is centred whenever the canvas size changed.
ScriptValue* pfl_Script_MainStep(CInstance* self, CInstance* other, ScriptValue* result, int32_t, ScriptValue**) {
    CODE_FRAME("pfl_Script_MainStep");
    if (OnDesktop(self)) return result;
    if (Ne(BuiltinGet(self, V::browser_width), Global(G::CurrentWidth)) ||
        Ne(BuiltinGet(self, V::browser_height), Global(G::CurrentHeight)))
        Call(B::window_center, self, other);
    return result;
}

// MainDestroy(): the game's tables released at game end.
ScriptValue* pfl_Script_MainDestroy(CInstance* self, CInstance* other, ScriptValue* result, int32_t,
                                    ScriptValue**) {
    CODE_FRAME("pfl_Script_MainDestroy");
    LINE(1);
    for (int32_t slot : {G::BoardInstArr, G::DeckInstArr, G::ScoreInstArr, G::TokInstArr, G::SpiralX, G::SpiralY,
                         G::SpiralVX, G::SpiralVY, G::ZZV, G::MaskGain, G::MusPlay, G::MoveMsg, G::StatLine,
                         G::StatMask, G::PlayerDkBoardC, G::PlayerLtBoardC, G::PlayerDkBoardSpr, G::ImgIndex,
                         G::TextEnmArr, G::TextCharacterArr, G::TextHelpArr})
        Global(slot) = 0;
    LINE(2);
    for (int32_t slot : {G::ActiveTokInst, G::HighlighedTokInst, G::InputBoxNameInst, G::LastMusicInst,
                         G::LastHiSoundInst, G::LastLoSoundInst}) {
        const Local target(Global(slot));
        WITH(target) { Call(B::instance_destroy, self, other); }
    }
    LINE(3);
    for (int32_t slot : {G::CfgPlayerType, G::CfgPlayerBoardIx, G::CfgTokenSprIndex, G::CfgPlayerName})
        Global(slot) = 0;
    LINE(4);
    Call(B::ds_list_destroy, self, other, Element(Global(G::TokenList), 1));
    Call(B::ds_list_destroy, self, other, Element(Global(G::TokenList), 0));
    Global(G::TokenList) = 0;
    Call(B::ds_map_destroy, self, other, Element(Global(G::TokenMap), 1));
    Call(B::ds_map_destroy, self, other, Element(Global(G::TokenMap), 0));
    Global(G::TokenMap) = 0;
    return result;
}
