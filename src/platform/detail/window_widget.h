// The Qt widget behind a window: its menu bar, its keys and the surface under the bar.
#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/window.h"

class QAction;
class QMenuBar;
class QKeyEvent;

namespace kesta::platform::detail {

class SurfaceWidget;

class WindowWidget : public QWidget {
    Q_OBJECT

public:
    WindowWidget(Window& window, int height, QWidget* ownerWidget);
    ~WindowWidget() override;

    Window& Owner() const { return window_; }
    SurfaceWidget& Surface() const { return *surface_; }
    int LogicalHeight() const { return height_; }

    void SetMenu(const std::vector<MenuItem>& bar);
    void EnableCommand(int command, bool enabled);
    bool IsCommandEnabled(int command) const;
    void SetMenuColor(Color background, Color text);
    QMenuBar* MenuBar() const { return menuBar_; }
    /// The command whose key this is, or 0.
    int KeyCommand(const QKeyEvent& event) const;
    /// Runs a command unless it is greyed.
    void RunCommand(int command);

    /// The size at which the program's screen fits best into `available`.
    QSize FittingSize(const QRect& available) const;
    /// Scales the menu bar to the widget's size, and places it and the surface under it.
    void ScaleMenuBar();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddItems(QWidget* menu, const std::vector<MenuItem>& items);

    Window& window_;
    int height_;
    QMenuBar* menuBar_ = nullptr;
    SurfaceWidget* surface_ = nullptr;
    std::multimap<int, QAction*> actions_;  // by command: its menu items
    std::map<int, int> keys_;               // the command of each key, by its combination
    QString menuStyle_;
};

}  // namespace kesta::platform::detail
