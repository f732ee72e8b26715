/*
 * Polls for the active modal widget on a timer and gives each new box the next step, which drives
 * it with synthetic keys and clicks. The caption and text are recorded before the step runs. Steps
 * run from the event loop while the box is open, so an Answers must exist before the dialog is
 * run. Controls are found by object name, the control id in decimal, and a missing one throws
 * std::runtime_error.
 */
#include "platform/answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <utility>

namespace kesta::testing {
namespace {

// The mark is a property of the box itself, so it goes when the box does, and a later box at the
// same address starts unmarked.
constexpr const char* Answered = "kesta-answered";

Answers* newest = nullptr;

QString Plain(QString text)
{
    return text.remove('&');
}

template <class Widget>
Widget& Find(QWidget& box, int id)
{
    auto* widget = box.findChild<Widget*>(QString::number(id));
    if (widget == nullptr) throw std::runtime_error("no control " + std::to_string(id));
    return *widget;
}

}  // namespace

// Instances form a chain through previous_: an older one keeps its timer but does nothing in Look
// until the newer one is gone.
Answers::Answers(std::vector<Step> steps)
    : steps_(steps.begin(), steps.end()), timer_{new QTimer}, previous_{std::exchange(newest, this)}
{
    QObject::connect(timer_, &QTimer::timeout, [this] { Look(); });
    timer_->start(5);
}

Answers::~Answers()
{
    // Hands the role back to the one before, so instances must end in the reverse order of their
    // creation, as nested locals do.
    newest = previous_;
    delete timer_;
}

void Answers::Look()
{
    QWidget* box = QApplication::activeModalWidget();
    if (newest != this) return;
    // A box not yet visible stays unmarked and is looked at again on the next tick, 5 ms later.
    if (box == nullptr || box->property(Answered).toBool() || !box->isVisible()) return;
    box->setProperty(Answered, true);
    captions_.push_back(box->windowTitle().toStdString());
    auto* message = qobject_cast<QMessageBox*>(box);
    // Without the breaks that the box allows in words too long for a line.
    texts_.push_back(message != nullptr ? message->text().remove(QChar(0x200B)).toStdString() : std::string{});
    if (steps_.empty()) {
        ++unexpected_;
        // With the box as context, Qt drops the call if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { Key(*box, Qt::Key_Escape); });
        return;
    }
    // Run from a timer of its own: a step may open a nested dialog, and a timer never fires inside its own call.
    QTimer::singleShot(0, box, [box, step = std::move(steps_.front())] { step(*box); });
    // The step leaves the queue before it has run, so AllTaken() means that the last step was
    // handed out, not that it finished.
    steps_.pop_front();
}

void Type(QWidget& box, int id, const std::string& text)
{
    auto& edit = Find<QLineEdit>(box, id);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QString::fromStdString(text));
}

void Click(QWidget& box, int id)
{
    auto& button = Find<QAbstractButton>(box, id);
    // A box or radio button answers only on its mark and its text, at the left.
    const QPoint where =
        qobject_cast<QPushButton*>(&button) != nullptr ? button.rect().center() : QPoint(6, button.height() / 2);
    QTest::mouseClick(&button, Qt::LeftButton, {}, where);
}

void Press(QWidget& box, const std::string& text)
{
    const QString wanted = QString::fromStdString(text);
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        // The first visible match in child order is clicked, so a short text such as "O" could
        // take "OK" or "Open".
        if (button->isVisible() && Plain(button->text()).startsWith(wanted)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    throw std::runtime_error("no button " + text);
}

void Key(QWidget& box, int key)
{
    QWidget* target = QApplication::focusWidget();
    // Keys go to the focused control inside the box, otherwise to the box itself.
    QTest::keyClick(target != nullptr && box.isAncestorOf(target) ? target : &box, static_cast<Qt::Key>(key));
}

Step Do(std::vector<Step> parts)
{
    return [parts = std::move(parts)](QWidget& box) {
        for (const Step& part : parts) part(box);
    };
}

Step Typing(int id, std::string text)
{
    return [id, text = std::move(text)](QWidget& box) { Type(box, id, text); };
}

Step Clicking(int id)
{
    return [id](QWidget& box) { Click(box, id); };
}

Step Pressing(std::string text)
{
    return [text = std::move(text)](QWidget& box) { Press(box, text); };
}

Step Keying(int key)
{
    return [key](QWidget& box) { Key(box, key); };
}

Step ChoosingFile(std::string typed)
{
    return [typed = std::move(typed)](QWidget& box) {
        auto* name = box.findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) throw std::runtime_error("the file chooser has no name field");
        name->setFocus();
        name->selectAll();
        // A letter that no key of the keyboard names comes as the text of a key event, as an input method gives it.
        for (const QChar letter : QString::fromStdString(typed)) {
            if (letter.unicode() < 0x80) {
                QTest::keyClick(name, letter.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            }
        }
        QTest::keyClick(name, Qt::Key_Return);
    };
}

std::string EditText(QWidget& box, int id)
{
    return Find<QLineEdit>(box, id).text().toStdString();
}

}  // namespace kesta::testing
