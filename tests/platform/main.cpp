// The tests of the windows and dialogs run on Qt's offscreen platform, with no display, in the program's own
// style, fonts and colours.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/application.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kesta::platform::Application application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
