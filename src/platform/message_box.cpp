#include "platform/message_box.h"

#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

Answer ShowMessage(Owner owner, std::string_view caption, std::string_view text, Icon icon, Buttons buttons)
{
    const ButtonSet set = NativeButtons(buttons);
    QMessageBox box(NativeIcon(icon), detail::FromWindows1252(caption), Breakable(detail::FromWindows1252(text)),
                    set.buttons, detail::OwnerWidget(owner));
    detail::TakeOwnersScale(&box, owner);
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

}  // namespace kesta::platform
