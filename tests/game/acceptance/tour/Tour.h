#pragma once
// What the tour's program and its stages share: the run's record (sounds
// played through the audio built-ins, the key faces drawn, failures) and the
// stage machine's entry points.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Tour_Driver.h"

namespace Tour {

struct SoundPlay {
    int32_t sound;
    int32_t room;
    int64_t frame;
};

struct Record {
    int64_t frame = 0;         // frames run so far
    int32_t roomFrames = 0;    // frames since the current room was entered
    bool roomShot = false;     // the current room's screenshot is taken
    std::vector<SoundPlay> sounds;
    std::map<std::string, Point> keyFaces;    // labels drawn in colour in the last whole frame, at their centres
    std::map<std::string, Point> drawnFaces;  // ... so far in this frame
    std::vector<std::string> failures;
    std::vector<std::string> skipped;  // stages that wait for code not yet in the game
    std::string saveFolder;            // the save area of this run
    std::string shotRequest;           // a screenshot asked for within the room, named by this
};
Record& Seen();

void Fail(const std::string& what);
// A screenshot of the room as it is now (at the end of this frame), its name ending in `label`.
void Shoot(const std::string& label);
// The room started again without leaving it: from here on it counts as a new
// visit (shot again, its device objects checked again).
void Revisit();
// How many times the sound was played since the frame.
int32_t PlaysSince(int32_t sound, int64_t frame);

// The tour in four runs, each starting from the save area the one before it
// leaves: the first start (name entry, every menu, the on-screen keyboard, the
// quit), the first game (a whole game, the next game from its button, the
// pause menu, the high scores, the quit), the player returning (a whole game at
// the level reached, then as the first game, with every place for a player
// taken), and a 21st player (refused once, then replacing the last player).
enum class Part { FirstStart, FirstGame, Returning, Replace };
// Before the first frame: which run this is.
void Stages_Select(Part part);
// Before the returning player's start: the settings file in the save area gets
// players of its own up to twenty places, Zed's the last. False when the file
// had its last place taken already, or could not be written.
bool Stages_FillPlaces();

// The stage machine: one call per frame; true once every stage has run.
bool Stages_Frame();
// Every stage has run.
bool Stages_Finished();
// The stage the tour is in, for failure messages.
const char* Stages_Current();

}  // namespace Tour
