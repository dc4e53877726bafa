// The main of every test executable: GoogleTest's, with no message box left
// to wait for a click.

#include <gtest/gtest.h>

#include "MessageBoxCapture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    MessageBoxTest_InstallUnexpectedBoxHandler();
    return RUN_ALL_TESTS();
}
