#include "layout_check.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace kesta::drive {
namespace {

QString Describe(const QRect& r)
{
    return QStringLiteral("%1 × %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.left()).arg(r.top());
}

QRect GlobalRect(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

/// The scroll area that a control of the box stands in, if any.
QScrollArea* ScrollAreaOf(const QWidget* widget, const QWidget* box)
{
    for (QWidget* up = widget->parentWidget(); up != nullptr && up != box; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    }
    return nullptr;
}

/// Whether the part of the box that shows the control shows all of its width: the screen, or the visible part of
/// the scroll area it stands in, which may hide it only above or below, where scrolling reaches it.
QString CutAcross(const QWidget* widget, const QWidget* box, const QRect& screen)
{
    const QRect place = GlobalRect(widget);
    if (const QScrollArea* area = ScrollAreaOf(widget, box)) {
        const QRect view = GlobalRect(area->viewport());
        if (place.left() < view.left() || place.right() > view.right()) {
            return QStringLiteral("is cut by the edge of its scroll area (%1 of %2)")
                .arg(Describe(place), Describe(view));
        }
        return {};
    }
    if (!screen.contains(place)) return QStringLiteral("lies off the screen (%1)").arg(Describe(place));
    return {};
}

/// The widest line of a text in the widget's font.
int TextWidth(const QWidget& widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

bool IsControl(const QWidget* widget)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(widget->objectName()).hasMatch() || widget->objectName() == QLatin1String("qt_msgbox_label");
}

/// The controls of the box that the program writes its results into: texts with a control id.
std::vector<QLabel*> ResultLabels(QWidget* box)
{
    std::vector<QLabel*> labels;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->window() == box && label->isVisibleTo(box) && IsControl(label)) labels.push_back(label);
    }
    return labels;
}

}  // namespace

QStringList LayoutFaults(QWidget* box)
{
    QStringList faults;
    const QRect screen = box->screen() != nullptr ? box->screen()->availableGeometry() : QRect();
    const QRect frame = box->frameGeometry(), inside = box->geometry();
    if (!screen.contains(frame)) faults << QStringLiteral("the box (%1) is not within the screen").arg(Describe(frame));
    // Where the window system adds no frame, a title bar must still find room above the box.
    if (frame.top() == inside.top() && inside.top() - screen.top() < 24 && inside.height() + 24 <= screen.height()) {
        faults << QStringLiteral("the box (%1) leaves no room for its title bar").arg(Describe(inside));
    }
    // A box with no window on show to stand over, such as one before the first window, stands in the middle.
    const QWidget* over = box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr;
    if ((over == nullptr || !over->isVisible()) && (std::abs(frame.center().x() - screen.center().x()) > 2 ||
                                                    std::abs(frame.center().y() - screen.center().y()) > 2)) {
        faults << QStringLiteral("the box (%1), with no window on show, is not in the middle of the screen")
                      .arg(Describe(frame));
    }
    const auto own = [box](const QWidget* widget) { return widget->window() == box && widget->isVisibleTo(box); };
    for (const QPushButton* button : box->findChildren<QPushButton*>()) {
        if (!own(button)) continue;
        const QString cut = CutAcross(button, box, screen);
        if (!cut.isEmpty()) faults << QStringLiteral("the button \"%1\" %2").arg(button->text(), cut);
    }
    for (const QLineEdit* edit : box->findChildren<QLineEdit*>()) {
        if (!own(edit) || !IsControl(edit) || edit->text().isEmpty()) continue;
        // The room for text inside the frame and the margins of a line edit.
        const int frameWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const QMargins margins = edit->textMargins();
        const int room = edit->width() - 2 * frameWidth - 4 - margins.left() - margins.right();
        if (edit->echoMode() == QLineEdit::Normal && TextWidth(*edit, edit->text()) > room) {
            faults << QStringLiteral("the field %1 cuts \"%2\"").arg(edit->objectName(), edit->text());
        }
        const QString cut = CutAcross(edit, box, screen);
        if (!cut.isEmpty()) faults << QStringLiteral("the field %1 %2").arg(edit->objectName(), cut);
    }
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (!own(label) || !IsControl(label) || label->text().isEmpty()) continue;
        if (!label->wordWrap() && TextWidth(*label, label->text()) > label->contentsRect().width()) {
            faults << QStringLiteral("the text %1 cuts \"%2\"").arg(label->objectName(), label->text());
        }
        const QString cut = CutAcross(label, box, screen);
        if (!cut.isEmpty()) faults << QStringLiteral("the text %1 %2").arg(label->objectName(), cut);
    }
    // A message that would stand on one line a quarter of the screen wide is not wrapped into several, at any scale.
    if (const auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); message != nullptr) {
        const QString text = message->text().remove(QChar(0x200B));
        const int lineHeight = message->fontMetrics().height();
        if (message->wordWrap() && message->height() > lineHeight * 3 / 2 && !text.contains('\n') &&
            TextWidth(*message, text) <= screen.width() / 4) {
            faults << QStringLiteral("the message \"%1\" wraps in a box %2 wide").arg(text).arg(box->width());
        }
    }
    return faults;
}

QMap<QString, QString> ResultTexts(QWidget* box)
{
    QMap<QString, QString> texts;
    for (const QLabel* label : ResultLabels(box)) texts.insert(label->objectName(), label->text());
    return texts;
}

QStringList HiddenResults(QWidget* box, const QMap<QString, QString>& before, const QString& button)
{
    const QRect screen = box->screen() != nullptr ? box->screen()->availableGeometry() : QRect();
    QStringList hidden;
    QString first;
    for (const QLabel* label : ResultLabels(box)) {
        const auto old = before.find(label->objectName());
        if (label->text().trimmed().isEmpty() || (old != before.end() && *old == label->text())) continue;
        const QRect place = GlobalRect(label);
        const QScrollArea* area = ScrollAreaOf(label, box);
        const QRect view = area != nullptr ? GlobalRect(area->viewport()).intersected(screen) : screen;
        if (view.contains(place)) continue;
        if (hidden.isEmpty()) first = QStringLiteral("%1 of %2").arg(Describe(place), Describe(view));
        hidden << QStringLiteral("%1 \"%2\"").arg(label->objectName(), label->text().trimmed());
    }
    // One fault for each press: the texts that it wrote out of view, and where the first of them lies.
    if (hidden.isEmpty()) return {};
    return {QStringLiteral("%1 of the texts that \"%2\" wrote lie out of view (%3): %4")
                .arg(hidden.size())
                .arg(button, first, hidden.join(QStringLiteral(", ")))};
}

}  // namespace kesta::drive
