// The program's application: it exists for the whole run, before any window opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing.h"

namespace kesta::platform {

/// The colours in which the program's controls and windows show themselves, whatever the desktop's are.
struct ColorScheme {
    Color ActiveBorder{0x80, 0x80, 0x80};
    Color ActiveCaption{0x00, 0x00, 0x80};  ///< the menu bar of the mode's window
    Color ApplicationWorkspace{0xc0, 0xc0, 0xc0};
    Color ButtonFace{0xc0, 0xc0, 0xc0};
    Color ButtonShadow{0x80, 0x80, 0x80};
    Color ButtonText{0x00, 0x00, 0x00};
    Color CaptionText{0xff, 0xff, 0xff};
    Color GreyText{0x80, 0x80, 0x80};
    Color Highlight{0x00, 0x00, 0x00};
    Color HighlightText{0xff, 0xff, 0xff};
    Color InactiveBorder{0x80, 0x80, 0x80};
    Color InactiveCaption{0x80, 0x80, 0x80};
    Color Menu{0xe0, 0xe0, 0xe0};
    Color MenuText{0x00, 0x00, 0x00};
    Color ScrollBar{0xe0, 0xe0, 0xe0};
    Color WindowBackground{0xff, 0xff, 0xff};
    Color WindowFrame{0x00, 0x00, 0x00};
    Color WindowText{0x00, 0x00, 0x00};
};

class Application {
public:
    /// Whether the program can show its windows; `problem` says why not.
    static bool CanStart(std::string& problem);

    /// `argc` and `argv` must outlive the application.
    Application(int& argc, char** argv);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    /// The command line after the program's name, as the user typed it.
    std::vector<std::string> Arguments() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Applies to every control from now on; a window's menu bar takes the caption colours when it is opened.
void InstallColorScheme(const ColorScheme& scheme);
const ColorScheme& InstalledColorScheme();

}  // namespace kesta::platform
