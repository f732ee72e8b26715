// Top-level windows of the program and their menus.
//
// A window is laid out on the program's screen, at least 1024 wide, and scales what it shows uniformly to its real
// size. A window whose shape is wider than 1024 by its height may take the extra width (`LayoutWidth`); any width
// that it does not take is shared out on both sides. It keeps a surface that the program draws on at any time
// through `Draw`; `Invalidate` has `Paint` run soon, outside any paint event. Every coordinate here is one of the
// program's screen.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace kesta::platform {

enum class MouseButton { None, Left, Right };
enum class MouseAction { Press, Release, DoubleClick, Move };

/// In the coordinates of the window or pane that gets it; negative left of it or above it, while it holds the mouse.
struct MouseEvent {
    MouseAction Action = MouseAction::Move;
    MouseButton Button = MouseButton::None;  ///< the button that went down or up
    int X = 0, Y = 0;
    bool Control = false, Shift = false;
};

enum class Key {
    Other,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct KeyEvent {
    Key Code = Key::Other;
    char Character = 0;  ///< the Windows-1252 character typed, if any
    bool Control = false, Shift = false;
};

/// One entry of a menu. A popup has items and no command; an entry with neither is a separator.
struct MenuItem {
    int Command = 0;
    std::string Text;  ///< as shown: "&" before the mnemonic, and the key's name after a tab
    std::string Key;   ///< the key that chooses the command, by its name in Qt ("Ctrl+N", "F1"), or none
    std::vector<MenuItem> Items;
};

inline MenuItem Popup(std::string text, std::vector<MenuItem> items)
{
    return {.Text = std::move(text), .Items = std::move(items)};
}

inline MenuItem Separator()
{
    return {};
}

namespace detail {
class WindowWidget;
}  // namespace detail

class Pane;
class ScrollBar;

/// The widest layout that a window may answer for `available`: an eighth more, for which it is drawn at seven
/// eighths of the scale that its height allows.
constexpr int WidestLayout(int available)
{
    return available + available / 7;
}

/// A top-level window. A window with an owner (a graph window) blocks its owner while it is open.
/// Windows are opened with `Open` or `RunModeWindow`, which keep them until they close.
class Window {
public:
    /// `height` is that of the area below the menu bar, in the program's screen.
    Window(std::string_view title, int height, Window* owner = nullptr);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    void SetTitle(std::string_view title);
    /// A title that holds a file's name: `before`, the name in its own letters, which Windows-1252 may not hold, and
    /// `after`.
    void SetTitle(std::string_view before, const std::filesystem::path& fileName, std::string_view after);
    /// The title, with any letter of a file's name that Windows-1252 does not hold as "?".
    std::string Title() const;
    Window* Owner() const { return owner_; }
    /// The area that the program lays out: `Width()` wide and as high as asked for.
    Rect Bounds() const;
    /// The width of the window's layout on the program's screen: 1024 (`ScreenWidth`), or what `LayoutWidth`
    /// answered for the window's present shape. `Resized` tells of every change.
    int Width() const;

    /// Replaces the menu bar; every command starts enabled.
    void SetMenu(const std::vector<MenuItem>& bar);
    /// A greyed command can be chosen neither from the menu nor by its key.
    void EnableCommand(int command, bool enabled);
    bool IsCommandEnabled(int command) const;
    /// The colour of the menu bar and of its texts.
    void SetMenuColor(Color background, Color text);

    /// Draws on the window's own area, under its panes.
    Canvas Draw();
    /// Has the window's own `Paint` and every pane's run soon.
    void Invalidate();
    /// What `LayoutWidth` answers may have changed, as when a graph window turns to another view: the window is
    /// laid out again, and painted afresh if its width changed.
    void LayoutChanged();
    void SetBackground(const Brush& brush);

    void StartTimer(int id, int milliseconds);
    void StopTimer(int id);

    /// The window closes once the command that is running has ended; it is destroyed then, with the windows it owns.
    void Close();
    bool IsClosing() const { return closing_; }

protected:
    virtual void Paint(Canvas& /*canvas*/) {}
    /// A menu command or its key.
    virtual void Command(int /*command*/) {}
    /// A key that chooses no command.
    virtual void KeyDown(const KeyEvent& /*key*/) {}
    /// Mouse actions outside the panes.
    virtual void Mouse(const MouseEvent& /*event*/) {}
    virtual void Timer(int /*id*/) {}
    /// The close box of the title bar: a mode window answers it as Quit, a graph window as Back.
    virtual void CloseBox() { Close(); }
    /// A window that this one owns has closed, and may have changed what this one shows.
    virtual void OwnedWindowClosed() {}
    /// The width to lay the window out on when its shape leaves `available` (at least 1024) of the program's screen
    /// beside its height. A window that has nothing to gain keeps 1024, and is centred. A window that shows whole
    /// cells may answer up to `WidestLayout(available)`, rather than leave part of a cell unused: it is then drawn
    /// smaller by as much, and centred in its height.
    virtual int LayoutWidth(int /*available*/) const { return ScreenWidth; }
    /// `Width()` has changed: the window places its panes and scroll bars again. All of it is painted afresh then.
    virtual void Resized() {}
    /// The window has come on the screen, where the user sees what it does next.
    virtual void Shown() {}

private:
    friend class detail::WindowWidget;
    friend class Pane;
    friend class ScrollBar;
    friend struct WindowAccess;

    Window* owner_;
    bool closing_ = false;
    detail::WindowWidget* widget_;
};

/// Shows a window and keeps it until it closes.
void OpenWindow(std::unique_ptr<Window> window);

template <class W>
W& Open(std::unique_ptr<W> window)
{
    W& opened = *window;
    OpenWindow(std::move(window));
    return opened;
}

/// Shows a mode window in the program's one top-level window, which opens as large as the screen allows and keeps
/// its place, size and state from one mode to the next, and runs the program's events until the mode window has
/// closed. False when the program is to end at once.
bool RunModeWindow(std::unique_ptr<Window> window);

}  // namespace kesta::platform
