// The application that a benchmark of windows and painting needs, on Qt's offscreen platform unless told otherwise,
// with a screen as large as the largest window that the benchmarks show.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace kesta::bench {

/// Qt's own notes about what the offscreen platform cannot do say nothing about the figures.
inline void Message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

inline QApplication& Application()
{
    static int argc = 1;
    static char name[] = "kesta-bench";
    static char* argv[] = {name, nullptr};
    // The platform reads the screen's description as the application starts; the file goes right after.
    const QString screen = QDir::tempPath() + QString("/kesta-bench-screen-%1.json").arg(getpid());
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        QFile file(screen);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2160, )"
                       R"("logicalDpi": 96}]})");
            file.close();
            setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.toStdString()).c_str(), 0);
        } else {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
    }
    [[maybe_unused]] static const bool quiet = (qInstallMessageHandler(&Message), true);
    // Made once and never destroyed: a static application would be torn down at exit after Qt's own globals
    // (its input devices among them) are gone, and crash there.
    static QApplication* const application = new QApplication(argc, argv);
    QFile::remove(screen);
    return *application;
}

}  // namespace kesta::bench
