#pragma once
// Message boxes in tests. The tests' main installs a handler that fails the
// running test at once when a box would open (nobody is there to click it);
// a test that means to open one records it with a MessageBoxCapture, which
// answers in place of the user.

#include <string>
#include <vector>

struct ShownMessageBox {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
};

// The handler the tests' main installs: an unexpected box is a failure of the
// running test, answered as if closed without a choice.
void MessageBoxTest_InstallUnexpectedBoxHandler();

// Records every box shown while it lives and answers with `answer` (a button
// index; anything out of range closes the box without a choice). Restores the
// unexpected-box handler when it goes.
class MessageBoxCapture {
public:
    explicit MessageBoxCapture(int answer = -1);
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<ShownMessageBox>& Boxes() const;
    // True when some recorded box's text contains `text`.
    bool Showed(const std::string& text) const;
};
