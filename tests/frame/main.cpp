// The frame tests build real windows, so they run inside a QApplication.
#include "tests/support/windowapp.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests happens without the test environment.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureApplication();
    return RUN_ALL_TESTS();
}
