// Only the platform's own sources and the scenario driver include this: it reaches the Qt objects behind the
// layer's handles.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing.h"

class QWidget;

namespace kesta::platform {
class Window;
}

namespace kesta::platform::detail {

/// The widget that owns dialogs and message boxes of this window; none for the desktop.
QWidget* NativeWidget(const Window* window);

/// Model texts are Windows-1252 bytes, as in the files.
QString FromWindows1252(std::string_view text);
/// Characters outside Windows-1252 become "?", one for each character.
std::string ToWindows1252(const QString& text);
/// Every character of the text has a Windows-1252 byte.
bool FitsWindows1252(const QString& text);
/// Where a text typed or pasted by the user crosses into the model: true if it fits. Otherwise the text is to be
/// refused, and the first character that does not fit waits for `NoticeRefused`.
bool AcceptTyped(const QString& text);
/// The same for the length of a field's text: true if it has at most `room` characters (any number if `room` is 0).
/// Otherwise the text is to be refused, never cut, and the notice names the field's `limit`.
bool AcceptLength(const QString& text, qsizetype room, int limit);
/// Once a field or a window has handled a key or a paste: a box over `near`, at its scale, names what `AcceptTyped`
/// or `AcceptLength` refused meanwhile, if anything.
void NoticeRefused(QWidget* near, double scale);
/// A warning box with OK alone over `near`, sized as every message box of the program is, for a text that the
/// model's code page cannot hold.
void ShowWarning(QWidget* near, double scale, const QString& caption, const QString& text);
/// The same with Yes and No, No the default; true for Yes.
bool AskWarning(QWidget* near, double scale, const QString& caption, const QString& text);

/// A path in its own letters, decoded as the file system names it.
QString FromPath(const std::filesystem::path& path);

/// A text painted on a window's surface and not painted over since, in the window's coordinates.
struct PaintedText {
    QString Text;
    Rect Box;
};

/// The texts on show on a window's surface, in the order they were painted.
std::vector<PaintedText> PaintedTexts(const Window& window);

/// The windows that are open, in the order they were opened.
std::vector<Window*> OpenWindows();

/// The window whose top-level widget holds the widget, if there is one.
Window* WindowOf(const QWidget* widget);

/// Where a point of the program's screen lies in the window's widget, in its own pixels.
struct WidgetPoint {
    QWidget* Target = nullptr;  ///< the deepest widget at that point
    int X = 0, Y = 0;           ///< in the coordinates of `Target`
};
WidgetPoint MapToWidget(const Window& window, Point point);

/// Runs once the application exists, before the first window opens.
void SetStartHook(std::function<void()> hook);
void RunStartHook();

/// Runs at every look of a long run for a stop request, with the number of the look in that run (from 1); it
/// answers true when it has just put input into the queue that the look must see.
void SetLookHook(std::function<bool(Window& window, int look)> hook);

/// A long run is under way: what comes from the queue at its looks comes in the middle of a command.
bool LongRunActive();

/// Ends the program as soon as control returns to the event loop, whatever is open.
void EndProgram();
bool EndRequested();

/// `ClockSeed` gives this seed from now on.
void FixClockSeed(std::uint32_t seed);

/// Print jobs go to this PDF file from now on, in place of the default printer.
void RedirectPrinting(const std::string& pdfPath);
const std::string& PrintingRedirection();

}  // namespace kesta::platform::detail
