#pragma once
// Test support for the menu screens, over the widget tests' real game
// (UiGame.h): rooms entered as the run loop enters them, the room a step asked
// for, the widgets of a screen by their command names, a portrait display and
// keys pressed for one step.

#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Services.h"
#include "UiGame.h"

namespace MenuGame {

using namespace UiGame;
namespace R = Tessarin::Room;

// One widget of the screen: its object, its command name, its offset inside
// its parent and its absolute corner.
struct WidgetRow {
    int32_t object;
    std::string id;
    double x, y;          // `_x`, `_y`
    double absX, absY;    // `button_x`, `button_y`
    double instance;
};

class MenuTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Enters the room as the run loop does (its end, then the new room's start).
    static void Enter(int32_t room);
    // Enters a name-entry room as the main menu leads there: the entry starts
    // from the current player's name.
    static void EnterNameEntry(int32_t room);
    // The room change a step asked for (kRoomChangeNone when none); taking it clears it.
    static int32_t TakeRoomChange();
    // Steps until a room change is asked for, at most `limit`; the number of steps taken.
    static int32_t StepsUntilRoomChange(int32_t limit);
    static void Key(int32_t key);  // down for one step, then up for one
    static void ReleaseRight(int32_t x, int32_t y);
    static void PressRight(int32_t x, int32_t y);

    // Every widget of the kit in the room.
    static std::vector<WidgetRow> Widgets();
    static std::optional<WidgetRow> WidgetById(const std::string& id);
    // With one window up: "" when its widgets are all drawn over it, else which are not.
    static std::string WindowHidesWhatItHolds();
    static int32_t Count(int32_t object);
    static double First(int32_t object);  // the first instance's id, or -4
};

// A display taller than it is wide while it lives (the portrait layout).
class PortraitDisplay {
public:
    PortraitDisplay();
    ~PortraitDisplay();

private:
    BuiltinFunctionHandler m_width = nullptr, m_height = nullptr;
};

}  // namespace MenuGame
