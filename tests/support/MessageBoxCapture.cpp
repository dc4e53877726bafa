/*
 * Swaps the platform's message box handler between one that fails the test and one that records
 * the box and picks an answer. The records and the answer are shared by the whole file, so one
 * capture should live at a time.
 */
#include "MessageBoxCapture.h"

#include <gtest/gtest.h>

#include "Linux/MessageBoxM.h"

namespace {

std::vector<ShownMessageBox> s_boxes;
int s_answer = -1;

int FailUnexpected(const char* title, const char* text, const char* const*, int, int fallback) {
    ADD_FAILURE() << "a message box opened that no test answers: \"" << title << "\": " << text;
    return fallback;
}

int Record(const char* title, const char* text, const char* const* buttons, int buttonCount, int fallback) {
    ShownMessageBox box{title, text, {}};
    for (int i = 0; i < buttonCount; ++i) box.buttons.emplace_back(buttons[i]);
    s_boxes.push_back(std::move(box));
    // With two buttons, an answer of 1 is returned, while 2 or -1 gives the fallback.
    return s_answer >= 0 && s_answer < buttonCount ? s_answer : fallback;
}

}  // namespace

void MessageBoxTest_InstallUnexpectedBoxHandler() { Platform_SetMessageBoxHandler(FailUnexpected); }

MessageBoxCapture::MessageBoxCapture(int answer) {
    s_boxes.clear();
    s_answer = answer;
    Platform_SetMessageBoxHandler(Record);
}

MessageBoxCapture::~MessageBoxCapture() {
    // Empties the list that Boxes refers to, so copy what is needed beyond the capture's life.
    s_boxes.clear();
    MessageBoxTest_InstallUnexpectedBoxHandler();
}

const std::vector<ShownMessageBox>& MessageBoxCapture::Boxes() const { return s_boxes; }

bool MessageBoxCapture::Showed(const std::string& text) const {
    for (const ShownMessageBox& box : s_boxes)
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}
