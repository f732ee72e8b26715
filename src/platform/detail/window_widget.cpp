/*
 * Builds a window's menu bar from a list of items, turns chosen items and keys into commands for
 * the window, and fits the bar and the surface to the widget's size. `SetMenu` fills two maps,
 * from command to menu items and from key to command, which the enabling, key and command
 * functions then read. Menu, colour and size changes all end in `ScaleMenuBar`, which alone places
 * the two children.
 */
#include "platform/detail/window_widget.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>

#include "platform/detail/dispatch.h"
#include "platform/detail/native.h"
#include "platform/detail/surface_widget.h"
#include "platform/detail/window_access.h"
#include "platform/detail/window_registry.h"

namespace kesta::platform::detail {

namespace {

QString Hex(Color c)
{
    // Two digits with a leading zero for each part: unpadded, 0, 10, 0 would give "#0a0", which a
    // style sheet reads as the brighter "#00aa00".
    return QStringLiteral("#%1%2%3")
        .arg(c.Red, 2, 16, QLatin1Char('0'))
        .arg(c.Green, 2, 16, QLatin1Char('0'))
        .arg(c.Blue, 2, 16, QLatin1Char('0'));
}

}  // namespace

WindowWidget::WindowWidget(Window& window, int height, QWidget* ownerWidget)
    : QWidget(ownerWidget, Qt::Window), window_(window), height_(height)
{
    if (ownerWidget != nullptr) setWindowModality(Qt::WindowModal);
    // The menu bar and the surface are placed by hand (`ScaleMenuBar`), so that a resize gives the surface its
    // final size at once: a layout would place it under the bar's old height first, and paint it twice.
    menuBar_ = new QMenuBar(this);
    // The bar stays a child of this widget even where the desktop has a menu bar of its own, since
    // its height is part of the layout here.
    menuBar_->setNativeMenuBar(false);
    menuBar_->hide();
    surface_ = new SurfaceWidget(window, height, this);
    // Last, because it runs `ScaleMenuBar`, which needs both the bar and the surface.
    SetMenuColor({0xe0, 0xe0, 0xe0}, {0, 0, 0});
}

WindowWidget::~WindowWidget() = default;

QSize WindowWidget::FittingSize(const QRect& available) const
{
    // `isHidden` tells whether the bar was hidden explicitly; `isVisible` would be false for any
    // bar until the window is shown.
    const int logicalHeight = height_ + (menuBar_->isHidden() ? 0 : MenuBarHeight);
    const double scale = std::min(available.width() / double(ScreenWidth), available.height() / double(logicalHeight));
    return {static_cast<int>(std::floor(ScreenWidth * scale)), static_cast<int>(std::floor(logicalHeight * scale))};
}

// `menu` is the bar or a popup. Submenus are added by recursion, each popup a child of the menu
// that holds it.
void WindowWidget::AddItems(QWidget* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        const QString text = FromWindows1252(item.Text);
        if (!item.Items.empty()) {
            auto* popup = new QMenu(text, menu);
            AddItems(popup, item.Items);
            if (auto* bar = qobject_cast<QMenuBar*>(menu)) {
                bar->addMenu(popup);
            } else {
                qobject_cast<QMenu*>(menu)->addMenu(popup);
            }
            continue;
        }
        // Command 0 stands for a separator, drawn in popups only, so `KeyCommand` can return 0 for
        // no command.
        if (item.Command == 0) {
            if (auto* popup = qobject_cast<QMenu*>(menu)) popup->addSeparator();
            continue;
        }
        const int command = item.Command;
        auto choose = [this, command] { RunCommand(command); };
        auto* action = new QAction(text, menu);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, choose);
        // One command may have several items, which `EnableCommand` greys together.
        actions_.emplace(command, action);
        if (!item.Key.empty()) {
            // The key belongs to the window rather than to the menu, so that it may differ from the text shown.
            const QKeySequence key(QString::fromStdString(item.Key), QKeySequence::PortableText);
            // Only the first combination of a sequence counts, and a later item with the same key
            // takes it over.
            if (!key.isEmpty()) keys_[key[0].toCombined()] = command;
        }
    }
}

void WindowWidget::RunCommand(int command)
{
    // A command without a menu item counts as disabled, so it does not run either.
    if (!IsCommandEnabled(command) || window_.IsClosing()) return;
    Dispatch dispatch;
    WindowAccess::Command(window_, command);
}

int WindowWidget::KeyCommand(const QKeyEvent& event) const
{
    // The keypad flag is dropped so that a keypad key finds the same entry as its twin on the main
    // keys.
    const QKeyCombination combination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
    const auto found = keys_.find(combination.toCombined());
    return found == keys_.end() ? 0 : found->second;
}

void WindowWidget::SetMenu(const std::vector<MenuItem>& bar)
{
    // The maps describe the old menu and go with it; items of the new one start enabled, whatever
    // was greyed before.
    keys_.clear();
    actions_.clear();
    menuBar_->clear();
    AddItems(menuBar_, bar);
    menuBar_->setVisible(!bar.empty());
    // After the visibility is set, which decides whether the bar gets any room, and after the
    // popups exist, which take their font here.
    ScaleMenuBar();
}

void WindowWidget::EnableCommand(int command, bool enabled)
{
    const auto [first, last] = actions_.equal_range(command);
    for (auto i = first; i != last; ++i) i->second->setEnabled(enabled);
}

bool WindowWidget::IsCommandEnabled(int command) const
{
    const auto found = actions_.find(command);
    // The first item answers for all, as `EnableCommand` sets them alike.
    return found != actions_.end() && found->second->isEnabled();
}

void WindowWidget::SetMenuColor(Color background, Color text)
{
    // Only the colours are filled in here; %3 and %4 stay in the text for `ScaleMenuBar` to fill
    // with the font size and padding at each scale.
    menuStyle_ = QStringLiteral(
                     "QMenuBar { background-color: %1; color: %2; font-family: 'Liberation Sans'; font-size: %3px; }"
                     "QMenuBar::item { background: transparent; padding: 0px %4px; }"
                     "QMenuBar::item:selected { background-color: #ffffff; color: #000000; }"
                     "QMenuBar::item:disabled { color: #a0a0a0; }")
                     .arg(Hex(background), Hex(text));
    ScaleMenuBar();
}

void WindowWidget::ScaleMenuBar()
{
    if (menuBar_->isHidden()) {
        surface_->setGeometry(rect());
        return;
    }
    const int logicalHeight = height_ + MenuBarHeight;
    // At a scale of 1.5 the bar is 30 pixels high, its text 21 and its padding 12. The lower
    // limits keep a tiny window's bar at 8 pixels, or the widget's height if less, and its text at
    // 6.
    const double scale = std::max(0.25, std::min(width() / double(ScreenWidth), height() / double(logicalHeight)));
    const int barHeight = std::min(height(), std::max(8, static_cast<int>(std::lround(MenuBarHeight * scale))));
    menuBar_->setFixedHeight(barHeight);  // a bar outside a layout keeps to its height hint otherwise
    menuBar_->setGeometry(0, 0, width(), barHeight);
    surface_->setGeometry(0, barHeight, width(), height() - barHeight);
    const int fontSize = std::max(6, static_cast<int>(std::lround(14 * scale)));
    // A new style sheet polishes the bar and its menus afresh, which a resize need not wait for at every step.
    const QString style = menuStyle_.arg(fontSize).arg(static_cast<int>(std::lround(8 * scale)));
    if (style != menuBar_->styleSheet()) menuBar_->setStyleSheet(style);
    // The popups keep to the same size of text.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(fontSize);
    // The search goes through all levels, so nested submenus are reached too.
    for (QMenu* popup : menuBar_->findChildren<QMenu*>()) popup->setFont(font);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from closing the widget; the window's `CloseBox` handler decides
    // what happens.
    event->ignore();
    if (window_.IsClosing()) return;
    Dispatch dispatch;
    WindowAccess::CloseBox(window_);
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScaleMenuBar();
}

}  // namespace kesta::platform::detail
