#pragma once
// The tour's driver: what a player's hand does, as SDL events pushed into the
// runner's own queue one per frame (mouse at room points mapped through the
// view of the last drawn frame, keys, typed text, the wheel), and what the
// player's eye reads of the running game (the room, globals, the widgets of
// the kit by their command names, instances of an object). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Tour {

struct Point {
    int32_t x, y;  // room pixels
};

// --- the hand: one queued action per frame -----------------------------------------

void Move(Point p);
void Down(Point p);
void Up(Point p);
void Click(Point p);                 // move, press, release
void Hold(Point p, int32_t frames);  // move, press, held for the frames, release
void Rest(Point p, int32_t frames);  // move there and stay for the frames
void Drag(Point from, Point to);     // move, press, move half way, move, release
void Key(int32_t sdlKey);            // down, then up in the next frame
void Type(const std::string& text);  // each character as its key with its text
void Wheel(int32_t dy, Point at);    // one notch per frame, up for dy > 0
// Runs in the frame it comes up, after the actions queued before it.
void Then(std::function<void()> check);
// No action is waiting.
bool HandIdle();
// Pushes the next action's events (the frame hook calls it once per frame).
void HandFrame();
// Drops every queued action (a stage gave up).
void HandClear();

// --- the eye ----------------------------------------------------------------------

int32_t Room();  // the current room's index, -1 between rooms
// The size the current room is shown at: its own, or its view's port where it shows through a view.
Point ShownSize();
const char* RoomName(int32_t room);
double GlobalNum(int32_t slot);
double GlobalAt(int32_t slot, int32_t index);
std::string GlobalText(int32_t slot, int32_t index = -1);
double InstanceNum(double instance, int32_t slot);
// The centre of a kit widget whose command name is `id` (a visible one first).
// `object` narrows the search to one kind of widget (-1: any).
std::optional<Point> Widget(const std::string& id, int32_t object = -1);
// The centre of the first widget of a kind of the kit, where it is shown.
std::optional<Point> WidgetOf(int32_t object);
// The centre of the bounding box of the object's first instance.
std::optional<Point> InstanceCentre(int32_t object);
int32_t InstanceCount(int32_t object);
// Whether the game's code table holds a function for the entry (entries whose
// code has not landed yet are empty and do nothing).
bool CodeEntryPresent(int32_t codeIndex);

}  // namespace Tour
