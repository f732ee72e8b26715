// The application that a benchmark of windows and painting needs, on Qt's offscreen platform unless told otherwise.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace kesta::bench {

inline QApplication& Application()
{
    static int argc = 1;
    static char name[] = "kesta-bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
    return application;
}

}  // namespace kesta::bench
