#include "platform/message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"

namespace kesta::platform {
namespace {

QMessageBox::Icon NativeIcon(Icon icon)
{
    switch (icon) {
        case Icon::Stop: return QMessageBox::Critical;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Information: return QMessageBox::Information;
        case Icon::Question: return QMessageBox::Question;
        case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first;
    QMessageBox::StandardButton escape;
};

ButtonSet NativeButtons(Buttons buttons)
{
    switch (buttons) {
        case Buttons::OkCancel: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
        case Buttons::YesNo: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
        case Buttons::YesNoCancel:
            return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel};
        case Buttons::RetryCancel:
            return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Cancel};
        case Buttons::Ok: break;
    }
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

Answer AnswerOf(int button)
{
    switch (button) {
        case QMessageBox::Cancel: return Answer::Cancel;
        case QMessageBox::Retry: return Answer::Retry;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Ok;
    }
}

/// The text with a break allowed inside each word longer than a line: a number of 309 digits would otherwise widen
/// the box beyond the screen. The breaks are zero-width spaces, which show nothing.
QString Breakable(const QString& text)
{
    constexpr int Longest = 48;
    QString result;
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > Longest && !c.isLowSurrogate()) {
            result += QChar(0x200B);
            run = 1;
        }
        result += c;
    }
    return result;
}

/// A message box whose width follows its text: Qt's own wraps its text at 500 pixels whatever the text's size, so
/// that a box at a window's large scale shows a few words a line beside a tiny icon. The limits here are those at
/// the program's own scale, grown with the text, and never wider than the screen.
class ScaledMessageBox : public QMessageBox {
public:
    ScaledMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* owner)
        : QMessageBox(icon, caption, text, buttons, owner)
    {
    }
    double Scale = 1;
    static constexpr int IconSide = 32;  ///< as on the desktop, at the program's own scale

    /// The icon at the window's scale. The desktop's icons may have no image that large: the
    /// largest is then drawn larger, smoothly.
    void SetIcon(Icon icon)
    {
        setIcon(icon);
        const QStyle::StandardPixmap kinds[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
        if (icon < Information || icon > Question) return;
        const int side = static_cast<int>(std::lround(IconSide * Scale));
        const QIcon image = style()->standardIcon(kinds[icon - Information], nullptr, this);
        const qreal ratio = devicePixelRatio();
        QPixmap pixmap = image.pixmap(QSize(side, side), ratio);
        if (pixmap.width() < std::lround(side * ratio)) {
            QSize largest;
            for (const QSize size : image.availableSizes()) largest = size.width() > largest.width() ? size : largest;
            if (largest.isValid()) pixmap = image.pixmap(largest);
            pixmap = pixmap.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(ratio);
        }
        setIconPixmap(pixmap);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        Fit();
        // A box with no window on show to stand over, such as one before the first window opens, stands in the
        // middle of the screen.
        const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        if ((over == nullptr || !over->isVisible()) && screen() != nullptr) {
            const QRect screenArea = screen()->availableGeometry();
            QRect place = frameGeometry();
            place.moveCenter(screenArea.center());
            move(place.topLeft());
        }
    }

    // Qt's own sizing runs again whenever the box's layout changes; this one follows it.
    bool event(QEvent* event) override
    {
        const bool done = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible()) Fit();
        return done;
    }

private:
    void Fit()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QLayout* grid = layout();
        if (label == nullptr || grid == nullptr) return;
        const QRect screen = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        const auto minimumWidth = [grid] {
            grid->activate();
            return grid->totalMinimumSize().width();
        };
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        label->setWordWrap(false);
        int width = minimumWidth();
        // The scale follows the screen's height, so that on a screen much wider than high the limit at that scale
        // would wrap a short message: one that fits on a line a quarter of the screen wide stands on one line.
        const int beside = std::max(0, width - label->sizeHint().width());
        const int soft = std::min(screen.width() - 8,
                                  std::max(std::min(screen.width() / 2, static_cast<int>(std::lround(500 * Scale))),
                                           beside + screen.width() / 4 + 2 * label->margin()));
        const int hard = std::max(soft, std::min(screen.width() - static_cast<int>(std::lround(480 * Scale)),
                                                 static_cast<int>(std::lround(1000 * Scale))));
        if (width > soft) {
            label->setWordWrap(true);
            width = std::min(std::max(soft, minimumWidth()), hard);
        }
        width = std::min(width, screen.width() - 8);
        const int height =
            grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : grid->totalSizeHint().height();
        setFixedSize(width, std::min(height, screen.height() - 40));
        // The box is sized: the layout request that this sets going would only size it again, and again.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

/// Shows a box of the program's look over `owner` at `scale`, with texts as Qt holds them; `safe` makes the answer
/// that changes nothing, such as No, the default.
Answer ShowBox(QWidget* owner, double scale, Icon icon, const QString& caption, const QString& text, Buttons buttons,
               bool safe = false)
{
    ButtonSet set = NativeButtons(buttons);
    if (safe) set.first = set.escape;
    ScaledMessageBox box(NativeIcon(icon), caption, Breakable(text), set.buttons, owner);
    box.Scale = std::max(1.0, detail::TakeScale(&box, scale));
    // The icon is drawn at the size of the text that the box now has.
    box.SetIcon(NativeIcon(icon));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(set.first);
    box.setEscapeButton(set.escape);
    // The buttons read as they always have, whatever the desktop's language.
    box.button(set.first)->setFocus();
    for (const auto& [button, label] : {std::pair{QMessageBox::Ok, "OK"}, std::pair{QMessageBox::Cancel, "Cancel"},
                                        std::pair{QMessageBox::Retry, "&Retry"}, std::pair{QMessageBox::Yes, "&Yes"},
                                        std::pair{QMessageBox::No, "&No"}}) {
        if (QAbstractButton* push = box.button(button)) push->setText(label);
    }
    return AnswerOf(box.exec());
}

}  // namespace

Answer ShowMessage(Owner owner, std::string_view caption, std::string_view text, Icon icon, Buttons buttons)
{
    // A box that a dialog opens is at the dialog's scale, any other at its window's.
    const Dialog* dialog = owner.OwnerDialog();
    const double scale = dialog != nullptr ? detail::DialogScale(*dialog) : detail::WidgetScale(owner.OwnerWindow());
    return ShowBox(detail::OwnerWidget(owner), scale, icon, detail::FromWindows1252(caption),
                   detail::FromWindows1252(text), buttons);
}

namespace detail {

void ShowWarning(QWidget* near, double scale, const QString& caption, const QString& text)
{
    ShowBox(near, scale, Icon::Warning, caption, text, Buttons::Ok);
}

bool AskWarning(QWidget* near, double scale, const QString& caption, const QString& text)
{
    return ShowBox(near, scale, Icon::Warning, caption, text, Buttons::YesNo, true) == Answer::Yes;
}

}  // namespace detail
}  // namespace kesta::platform
