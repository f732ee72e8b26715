#include "runner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "layout_check.h"
#include "platform/detail/native.h"
#include "platform/window.h"

namespace kesta::drive {

using platform::Window;
namespace detail = platform::detail;

namespace {

/// The depth of event loops at which the innermost `Settle` runs, or -1 when none does.
int settlingLevel = -1;
/// The passes that have come to the steps: one that comes during an action of the driver shows that the action has
/// opened a box, which waits for its answer.
long long passes = 0;

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

/// Lets the program finish what the last step set going: posted events, paints, windows that close. A box that
/// opens meanwhile, such as a field's fault on losing the focus, runs a loop of its own, in which the steps go on.
void Settle()
{
    const int outer = settlingLevel;
    settlingLevel = LoopLevel();
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    settlingLevel = outer;
}

/// A dialog or message box, which may be owned by a window of the program but is none itself.
bool IsBox(const QWidget* widget)
{
    if (widget == nullptr) return false;
    const Window* owner = detail::WindowOf(widget);
    return owner == nullptr || detail::NativeWidget(owner) != widget;
}

QString MenuText(const QAction* action)
{
    return action->text().section('\t', 0, 0);
}

template <class T>
QList<T*> Visible(QWidget* top)
{
    QList<T*> result;
    // Not those of another window that the top one owns, such as a dialog. A mode window lies inside the frame.
    for (T* child : top->findChildren<T*>()) {
        if (child->window() == top->window() && child->isVisibleTo(top)) result.push_back(child);
    }
    return result;
}

/// The texts of a control, one a line.
QStringList ControlTexts(QWidget* top)
{
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        for (const QString& line : text.split('\n')) {
            if (!line.trimmed().isEmpty()) texts << line;
        }
    };
    // Without the breaks that a message box allows in words too long for a line.
    for (QLabel* label : Visible<QLabel>(top)) add(label->text().remove(QChar(0x200B)));
    for (QAbstractButton* button : Visible<QAbstractButton>(top)) add(button->text());
    for (QGroupBox* group : Visible<QGroupBox>(top)) add(group->title());
    for (QLineEdit* edit : Visible<QLineEdit>(top)) add(edit->text());
    for (QComboBox* combo : Visible<QComboBox>(top)) add(combo->currentText());
    for (QListWidget* list : Visible<QListWidget>(top)) {
        for (int i = 0; i < list->count(); ++i) add(list->item(i)->text());
    }
    for (QTextEdit* edit : Visible<QTextEdit>(top)) add(edit->toPlainText());
    for (QPlainTextEdit* edit : Visible<QPlainTextEdit>(top)) add(edit->toPlainText());
    return texts;
}

QWidget* Surface(Window& window)
{
    return detail::MapToWidget(window, platform::Point{0, 0}).Target;
}

void ClickWidget(QWidget* widget, QPoint at = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

QString Quoted(const QString& text)
{
    return '"' + text + '"';
}

/// Types the text key by key, as a keyboard does; a character that no key of Qt's names comes with its text alone,
/// as an input method delivers it. With `untilBox`, the typing stops at the first key that brings up a box, such as
/// the notice that a field cannot keep what was typed, as a person's does.
void TypeText(QWidget* widget, const QString& text, bool untilBox = false)
{
    const long long start = passes;
    for (const char32_t code : text.toUcs4()) {
        if (untilBox && passes != start) return;
        if (code >= 0x20 && code < 0x7f) {
            QTest::keyClick(widget, static_cast<char>(code));
            continue;
        }
        const QString character = QString::fromUcs4(&code, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

/// Clears a field and types into it, to the end or, with `untilBox`, until a box comes up.
void Retype(QLineEdit* edit, const QString& text, bool untilBox = false)
{
    ClickWidget(edit);
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text, untilBox);
}

}  // namespace

namespace {

/// The watch on the end: a thread of its own, since the program's thread may be busy for good.
struct EndDeadline {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Armed = false;
    int Status = 0;
    std::chrono::steady_clock::time_point Due;
    std::function<void()> CleanUp;
    bool Watching = false;
};

EndDeadline& Deadline()
{
    static EndDeadline* deadline = new EndDeadline;  // outlives every static that the program's end destroys
    return *deadline;
}

void Watch()
{
    EndDeadline& d = Deadline();
    std::unique_lock lock(d.Lock);
    for (;;) {
        d.Changed.wait(lock, [&d] { return d.Armed; });
        if (d.Changed.wait_until(lock, d.Due, [&d] { return !d.Armed; })) continue;
        std::fputs("kesta-drive: the program did not end within a second; the driver ends it\n", stderr);
        std::fflush(stderr);
        if (d.CleanUp) d.CleanUp();
        std::_Exit(d.Status);
    }
}

}  // namespace

void ArmEndDeadline(int status)
{
    EndDeadline& d = Deadline();
    const std::lock_guard lock(d.Lock);
    d.Armed = true;
    d.Status = status;
    d.Due = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    if (!d.Watching) {
        d.Watching = true;
        std::thread(Watch).detach();
    }
    d.Changed.notify_all();
}

void DisarmEndDeadline()
{
    EndDeadline& d = Deadline();
    const std::lock_guard lock(d.Lock);
    d.Armed = false;
    d.Changed.notify_all();
}

void SetEndCleanUp(std::function<void()> cleanUp)
{
    EndDeadline& d = Deadline();
    const std::lock_guard lock(d.Lock);
    d.CleanUp = std::move(cleanUp);
}

void SendKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // As the window system delivers a key to the widget with the focus: first as a possible shortcut, then as a key.
    QTest::keyClick(widget, key, modifiers);
}

void SendMouse(Window& window, QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons held)
{
    const detail::WidgetPoint target = detail::MapToWidget(window, platform::Point{x, y});
    // While a button is held the events go where it went down, as the window system's grab does.
    static QPointer<QWidget> grabbed;
    QWidget* receiver = type != QEvent::MouseButtonPress && grabbed ? grabbed.data() : target.Target;
    if (type == QEvent::MouseButtonPress) grabbed = receiver;
    const QPoint global = target.Target->mapToGlobal(QPoint(target.X, target.Y));
    const QPoint local = receiver == target.Target ? QPoint(target.X, target.Y) : receiver->mapFromGlobal(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
    if (type == QEvent::MouseButtonRelease && held == Qt::NoButton) grabbed = nullptr;
}

Runner::Runner(const std::vector<Step>& steps, std::size_t& next, bool times)
    : steps_(steps), next_(next), times_(times)
{
    // The start is timed from here, as the program begins, until its first window has settled.
    if (next > 0) {
        timed_ = &steps[next - 1];
        startFile_ = steps[next - 1].Rest.section(' ', 0, 0, QString::SectionSkipEmpty);
    }
    clock_.start();
    idle_.start();
    nextPass_.setSingleShot(true);
    connect(&nextPass_, &QTimer::timeout, this, [this] { Next(); });
    Schedule();
}

Runner::~Runner() = default;

void Runner::Schedule(int milliseconds)
{
    nextPass_.start(milliseconds);
}

void Runner::ReportTime()
{
    if (times_ && timed_ != nullptr) {
        std::printf("%lld\t%s\n", static_cast<long long>(clock_.elapsed()), qPrintable(timed_->Text));
        std::fflush(stdout);
    }
    timed_ = nullptr;
}

void Runner::Next()
{
    if (finished_) return;
    if (!waitEnds_.hasExpired()) {
        Schedule(static_cast<int>(waitEnds_.remainingTime()));
        return;
    }
    // The end of the script ends the program, whatever it still does: its second to end runs from here, and no
    // wait below can hold it. A monkey's count, and a walk through the dialogs, come first.
    if (next_ >= steps_.size() && monkeyLeft_ == 0 && monkeyStepsDone_ == 0 && !walking_ && !endArmed_) {
        endArmed_ = true;
        ArmEndDeadline(0);
    }
    // The next step waits while a step lets the program catch up; it comes at once when a box opened by the step
    // waits for its answer.
    if (settlingLevel >= 0 && LoopLevel() <= settlingLevel) return Schedule();
    // Nor while a long run shows its progress: the step that started it has not ended. A box that the run has opened
    // waits for its answer, though, and the run goes on only once it has one.
    if (detail::LongRunActive() && TopBox() == nullptr) return Schedule();
    // A box that the last step closed still has its event loop on the stack, and input sent from inside it would
    // arrive only after it has gone: the next step waits for the loop to end. A loop that its handler keeps on the
    // stack, because the handler waits in a box of its own, never ends by itself: that box then takes the step.
    int boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) boxes += widget->isVisible() && widget->isModal();
    const int level = QThread::currentThread()->loopLevel();
    if (baseLevel_ < 0) baseLevel_ = level;
    if (level > baseLevel_ + boxes) {
        if (!loopWait_.isValid()) loopWait_.start();
        if (loopWait_.elapsed() < LoopUnwindMilliseconds) {
            Schedule(1);
            return;
        }
    }
    loopWait_.invalidate();
    // A box that the settling opens takes the steps that follow in its own loop; this pass then has no more to do.
    const long long pass = ++passes;
    Schedule();
    Settle();
    if (passes != pass) return;
    // Between two modes, and while the program ends, no window is on show: the steps wait for the next one.
    if (TopWidget() == nullptr && idle_.elapsed() < 5000) {
        Schedule(5);
        return;
    }
    idle_.restart();
    if (monkeyLeft_ > 0 || monkeyStepsDone_ > 0) {
        // Whether the last step changed what is on show: the window or box on top, its title or any of its texts.
        const QString seen = OnShowPrint();
        if (monkeyStepsDone_ > 0 && seen != monkeySeen_) ++monkeyChanges_;
        monkeySeen_ = seen;
    }
    if (monkeyLeft_ > 0) {
        --monkeyLeft_;
        ++monkeyStepsDone_;
        Schedule();
        try {
            MonkeyStep(monkey_);
        } catch (const StepFailure&) {
            // An action that cannot be done is left out.
        }
        return;
    }
    if (monkeyStepsDone_ > 0) {
        detail::SetLookHook(nullptr);
        std::cerr << "monkey: " << monkeyChanges_ << " of " << monkeyStepsDone_ << " steps changed what is on show ("
                  << (100 * monkeyChanges_ + monkeyStepsDone_ / 2) / monkeyStepsDone_ << "%)\n";
        monkeyStepsDone_ = monkeyChanges_ = 0;
    }
    if (walking_) {
        Schedule();
        try {
            DialogsStep();
        } catch (const StepFailure& failure) {
            walking_ = false;
            Fail(*walkStep_, failure.Reason);
        }
        return;
    }
    ReportTime();
    if (next_ >= steps_.size()) {
        finished_ = true;
        ArmEndDeadline(0);
        detail::EndProgram();
        return;
    }
    const Step& step = steps_[next_];
    if (step.Verb == QLatin1String("start")) {
        // The program that runs ends, and the driver starts the next one.
        finished_ = true;
        detail::EndProgram();
        return;
    }
    ++next_;
    timed_ = &step;
    clock_.restart();
    // The next step comes after this one, or while a box that it opened waits for an answer.
    Schedule();
    try {
        Do(step);
    } catch (const StepFailure& failure) {
        Fail(step, failure.Reason);
    }
}

void Runner::Fail(const Step& step, const QString& reason)
{
    if (finished_) return;
    finished_ = true;
    succeeded_ = false;
    timed_ = nullptr;
    std::cerr << "line " << step.Line << ": " << qPrintable(step.Text) << "\n  cannot be done: " << qPrintable(reason)
              << "\n  on show:";
    QWidget* top = TopWidget();
    if (top != nullptr) std::cerr << " [" << qPrintable(top->windowTitle()) << "]";
    std::cerr << "\n";
    for (const QString& text : TextsOnShow()) std::cerr << "    " << qPrintable(text) << "\n";
    ArmEndDeadline(1);
    detail::EndProgram();
}

void Runner::Do(const Step& step)
{
    const QString& verb = step.Verb;
    const QString& rest = step.Rest;
    if (verb == QLatin1String("menu")) return Menu(rest, true);
    if (verb == QLatin1String("greyed")) return Menu(rest, false);
    if (verb == QLatin1String("key")) return Key(rest);
    if (verb == QLatin1String("dialog")) return Dialog(rest);
    if (verb == QLatin1String("set")) return Set(rest);
    if (verb == QLatin1String("check")) return Check(rest, true);
    if (verb == QLatin1String("uncheck")) return Check(rest, false);
    if (verb == QLatin1String("pick")) return Pick(rest);
    if (verb == QLatin1String("press")) return Press(rest);
    if (verb == QLatin1String("file")) return File(rest);
    if (verb == QLatin1String("click") || verb == QLatin1String("doubleclick") || verb == QLatin1String("rightclick") ||
        verb == QLatin1String("rightdoubleclick") || verb == QLatin1String("drag")) {
        return Mouse(verb, rest);
    }
    if (verb == QLatin1String("stop")) return Stop(rest);
    if (verb == QLatin1String("see")) return See(rest, true);
    if (verb == QLatin1String("absent")) return See(rest, false);
    if (verb == QLatin1String("shot")) return Shot(rest);
    if (verb == QLatin1String("text")) return SaveTexts(rest);
    if (verb == QLatin1String("clipboard")) return SaveClipboard(rest);
    if (verb == QLatin1String("printer")) return Printer(rest);
    if (verb == QLatin1String("seed")) return Seed(rest);
    if (verb == QLatin1String("wait")) return Wait(rest);
    if (verb == QLatin1String("resize")) return Resize(rest);
    if (verb == QLatin1String("monkey")) return Monkey(rest);
    if (verb == QLatin1String("dialogs")) return Dialogs(step);
    throw StepFailure{"there is no step " + Quoted(verb)};
}

// ---------------------------------------------------------------------------------------------------------------

QWidget* Runner::TopBox() const
{
    QWidget* modal = QApplication::activeModalWidget();
    return IsBox(modal) ? modal : nullptr;
}

Window* Runner::TopWindow() const
{
    if (TopBox() != nullptr) return nullptr;
    const auto open = detail::OpenWindows();
    for (auto i = open.rbegin(); i != open.rend(); ++i) {
        if (!(*i)->IsClosing() && detail::NativeWidget(*i)->isVisible()) return *i;
    }
    return nullptr;
}

QWidget* Runner::TopWidget() const
{
    if (QWidget* box = TopBox()) return box;
    Window* window = TopWindow();
    QWidget* top = window != nullptr ? detail::NativeWidget(window) : nullptr;
    // A plain window that the top window opened, such as the help viewer, lies above it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window && detail::WindowOf(widget) == nullptr &&
            widget->parentWidget() == top && top != nullptr) {
            return widget;
        }
    }
    return top;
}

QString Runner::OnShowPrint() const
{
    QWidget* top = TopWidget();
    if (top == nullptr) return {};
    return QString::number(reinterpret_cast<quintptr>(top)) + '\n' + top->windowTitle() + '\n' +
           TextsOnShow().join('\n');
}

QStringList Runner::TextsOnShow() const
{
    QWidget* top = TopWidget();
    if (top == nullptr) return {};
    QStringList texts;
    if (Window* window = detail::WindowOf(top); window != nullptr && TopBox() == nullptr) {
        for (const auto& painted : detail::PaintedTexts(*window)) texts << painted.Text;
    }
    texts << ControlTexts(top);
    return texts;
}

// ---------------------------------------------------------------------------------------------------------------

void Runner::Menu(const QString& path, bool choose)
{
    Window* window = TopWindow();
    if (window == nullptr) throw StepFailure{"no window of the program is on top"};
    QMenuBar* bar = detail::NativeWidget(window)->findChild<QMenuBar*>();
    if (bar == nullptr || bar->isHidden()) throw StepFailure{"the window has no menu"};

    // The items from the bar down to the one named: a path names each level; a single text is looked for anywhere.
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("\\s+>\\s+")));
    std::vector<QAction*> chain;
    const std::function<bool(QList<QAction*>, int)> find = [&](QList<QAction*> actions, int part) -> bool {
        QStringList texts;
        for (QAction* a : actions) texts << (a->isSeparator() ? QString() : MenuText(a));
        if (parts.size() > 1 || part > 0) {
            const int found = FindMatch(parts[part], texts);
            if (found < 0) return false;
            chain.push_back(actions[found]);
            if (part + 1 == parts.size()) return true;
            if (actions[found]->menu() != nullptr && find(actions[found]->menu()->actions(), part + 1)) return true;
            chain.pop_back();
            return false;
        }
        // One text: whole matches anywhere first, then beginnings.
        for (bool whole : {true, false}) {
            std::function<bool(QList<QAction*>)> search = [&](QList<QAction*> level) -> bool {
                for (QAction* a : level) {
                    if (a->isSeparator()) continue;
                    const QString text = Normalised(MenuText(a));
                    const QString key = Normalised(parts[0]);
                    const bool match = a->menu() == nullptr && (whole ? text == key : text.startsWith(key));
                    chain.push_back(a);
                    if (match) return true;
                    if (a->menu() != nullptr && search(a->menu()->actions())) return true;
                    chain.pop_back();
                }
                return false;
            };
            if (search(actions)) return true;
        }
        return false;
    };
    if (!find(bar->actions(), 0) || chain.empty()) throw StepFailure{"the menu has no item " + Quoted(path)};
    QAction* item = chain.back();
    if (!choose) {
        if (item->isEnabled()) throw StepFailure{Quoted(MenuText(item)) + " is not greyed"};
        return;
    }
    for (QAction* a : chain) {
        if (!a->isEnabled()) throw StepFailure{Quoted(MenuText(a)) + " is greyed"};
    }
    if (item->menu() != nullptr) throw StepFailure{Quoted(MenuText(item)) + " is a popup, not a command"};

    // As the user does: open the popup on the bar, then each sub-menu, then release on the item.
    ClickWidget(bar, bar->actionGeometry(chain.front()).center());
    Settle();
    QMenu* menu = chain.front()->menu();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (menu == nullptr || !menu->isVisible()) throw StepFailure{"the menu did not open"};
        const QRect place = menu->actionGeometry(chain[i]);
        if (i + 1 < chain.size()) {
            ClickWidget(menu, place.center());
            Settle();
            // A click on a sub-menu's item may leave it shut until the pointer rests there; the key opens it at once.
            if (chain[i]->menu() != nullptr && !chain[i]->menu()->isVisible()) {
                menu->setActiveAction(chain[i]);
                SendKey(menu, Qt::Key_Right, Qt::NoModifier);
                Settle();
            }
            menu = chain[i]->menu();
        } else {
            ClickWidget(menu, place.center());
        }
    }
}

void Runner::Key(const QString& name)
{
    const QKeySequence sequence(name, QKeySequence::PortableText);
    if (sequence.isEmpty()) throw StepFailure{"Qt knows no key " + Quoted(name)};
    const QKeyCombination combination = sequence[0];
    QWidget* top = TopWidget();
    if (top == nullptr) throw StepFailure{"nothing is on show"};
    // The offscreen platform does not give the activation back when a dialog closes, as a window manager does;
    // without it the window's keys would not reach its menu.
    if (QApplication::activeWindow() != top->window()) QApplication::setActiveWindow(top->window());
    // A window of the program takes its keys on its surface; a box, in the control that has the focus.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != top->window()) target = top;
    if (Window* window = detail::WindowOf(top)) target = Surface(*window);
    SendKey(target, combination.key(), combination.keyboardModifiers());
}

void Runner::Dialog(const QString& caption)
{
    QWidget* box = TopBox();
    if (box == nullptr) throw StepFailure{"no dialog is open"};
    if (FindMatch(caption, {box->windowTitle()}) < 0) {
        throw StepFailure{"the dialog on top is " + Quoted(box->windowTitle())};
    }
}

namespace {

QWidget* NeedBox(QWidget* box)
{
    if (box == nullptr) throw StepFailure{"no dialog is open"};
    return box;
}

bool IsControlId(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch();
}

}  // namespace

void Runner::Set(const QString& rest)
{
    const qsizetype equals = rest.indexOf('=');
    if (equals < 0) throw StepFailure{"a set step reads: set LABEL = TEXT"};
    const QString name = rest.left(equals).trimmed();
    QString value = rest.mid(equals + 1);
    if (value.startsWith(' ')) value.remove(0, 1);
    QWidget* box = NeedBox(TopBox());
    QLineEdit* edit = nullptr;
    if (IsControlId(name)) {
        for (QLineEdit* candidate : Visible<QLineEdit>(box)) {
            if (candidate->objectName() == name) edit = candidate;
        }
    } else {
        QList<QLabel*> labels;
        QStringList texts;
        for (QLabel* label : Visible<QLabel>(box)) {
            if (qobject_cast<QLineEdit*>(label->buddy()) != nullptr) {
                labels << label;
                texts << label->text();
            }
        }
        const int found = FindMatch(name, texts);
        if (found >= 0) edit = qobject_cast<QLineEdit*>(labels[found]->buddy());
    }
    if (edit == nullptr) throw StepFailure{"the dialog has no field " + Quoted(name)};
    if (!edit->isEnabled() || edit->isReadOnly()) throw StepFailure{"the field " + Quoted(name) + " is not editable"};
    Retype(edit, value);
}

void Runner::Check(const QString& label, bool checked)
{
    QWidget* box = NeedBox(TopBox());
    QList<QAbstractButton*> buttons;
    QStringList texts;
    for (QAbstractButton* button : Visible<QAbstractButton>(box)) {
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            buttons << button;
            texts << (IsControlId(label) ? button->objectName() : button->text());
        }
    }
    const int found = FindMatch(label, texts);
    if (found < 0) throw StepFailure{"the dialog has no check box or radio button " + Quoted(label)};
    QAbstractButton* button = buttons[found];
    if (!button->isEnabled()) throw StepFailure{Quoted(label) + " is greyed"};
    auto* checkBox = qobject_cast<QCheckBox*>(button);
    if (checkBox == nullptr && !checked) throw StepFailure{"a radio button is unchecked by checking another"};
    const Qt::CheckState wanted = checked ? Qt::Checked : Qt::Unchecked;
    // Where a click takes: a box wider than its label does not answer on its empty right.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect hit = button->style()->subElementRect(
        checkBox != nullptr ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &option, button);
    for (int clicks = 0; clicks < 3; ++clicks) {
        const bool done = checkBox != nullptr ? checkBox->checkState() == wanted : button->isChecked();
        if (done) return;
        ClickWidget(button, hit.isValid() ? hit.center() : QPoint{});
    }
    throw StepFailure{Quoted(label) + " does not change"};
}

void Runner::Pick(const QString& text)
{
    QWidget* box = NeedBox(TopBox());
    // "ID:TEXT" looks only in the list of that control id, for dialogs whose lists share their lines.
    const QRegularExpression withId{QStringLiteral("^(\\d+):(.*)$")};
    if (const auto match = withId.match(text); match.hasMatch()) {
        for (QListWidget* list : Visible<QListWidget>(box)) {
            if (list->objectName() != match.captured(1)) continue;
            QStringList texts;
            for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
            const int found = FindMatch(match.captured(2), texts);
            if (found < 0) break;
            list->scrollToItem(list->item(found));
            ClickWidget(list->viewport(), list->visualItemRect(list->item(found)).center());
            return;
        }
        throw StepFailure{"no list " + Quoted(match.captured(1)) + " of the dialog has a line " +
                          Quoted(match.captured(2))};
    }
    for (QListWidget* list : Visible<QListWidget>(box)) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        const int found = FindMatch(text, texts);
        if (found < 0) continue;
        list->scrollToItem(list->item(found));
        ClickWidget(list->viewport(), list->visualItemRect(list->item(found)).center());
        return;
    }
    for (QComboBox* combo : Visible<QComboBox>(box)) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        const int found = FindMatch(text, texts);
        if (found < 0) continue;
        ClickWidget(combo);
        Settle();
        QAbstractItemView* view = combo->view();
        const QModelIndex index = view->model()->index(found, 0);
        view->scrollTo(index);
        ClickWidget(view->viewport(), view->visualRect(index).center());
        return;
    }
    for (QRadioButton* radio : Visible<QRadioButton>(box)) {
        if (FindMatch(text, {IsControlId(text) ? radio->objectName() : radio->text()}) == 0) return ClickWidget(radio);
    }
    throw StepFailure{"no list of the dialog has a line " + Quoted(text)};
}

void Runner::Press(const QString& text)
{
    if (QWidget* box = TopBox()) {
        QList<QAbstractButton*> buttons;
        QStringList texts;
        for (QAbstractButton* button : Visible<QAbstractButton>(box)) {
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) continue;
            buttons << button;
            texts << (IsControlId(text) ? button->objectName() : button->text());
        }
        const int found = FindMatch(text, texts);
        if (found < 0) throw StepFailure{"the dialog has no button " + Quoted(text)};
        if (!buttons[found]->isEnabled()) throw StepFailure{"the button " + Quoted(text) + " is greyed"};
        return ClickWidget(buttons[found]);
    }
    Window* window = TopWindow();
    if (window == nullptr) throw StepFailure{"nothing is on show"};
    // The program draws its own buttons: a click on the middle of the caption presses the button.
    const auto painted = detail::PaintedTexts(*window);
    QStringList texts;
    for (const auto& entry : painted) texts << entry.Text;
    const int found = FindMatch(text, texts);
    if (found < 0) throw StepFailure{"the window shows no button " + Quoted(text)};
    const platform::Rect& box = painted[found].Box;
    const double x = (box.Left + box.Right) / 2.0, y = (box.Top + box.Bottom) / 2.0;
    SendMouse(*window, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*window, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

void Runner::File(const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(TopBox());
    if (dialog == nullptr) throw StepFailure{"no file dialog is open"};
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) throw StepFailure{"the file dialog has no field for the name"};
    Retype(name, QDir::current().absoluteFilePath(path));
    QTest::keyClick(name, Qt::Key_Return);
}

void Runner::Mouse(const QString& verb, const QString& rest)
{
    Window* window = TopWindow();
    if (window == nullptr) throw StepFailure{"no window of the program is on top"};
    const QStringList numbers = rest.split(' ', Qt::SkipEmptyParts);
    std::vector<double> at;
    for (const QString& number : numbers) {
        bool ok = false;
        at.push_back(number.toDouble(&ok));
        if (!ok) throw StepFailure{Quoted(number) + " is not a coordinate"};
    }
    const std::size_t wanted = verb == QLatin1String("drag") ? 4 : 2;
    if (at.size() != wanted) throw StepFailure{QStringLiteral("%1 takes %2 coordinates").arg(verb).arg(wanted)};
    for (std::size_t i = 0; i < at.size(); ++i) {
        const double limit = i % 2 == 0 ? window->Bounds().Right : window->Bounds().Bottom;
        if (at[i] < 0 || at[i] >= limit) throw StepFailure{"the point lies outside the window"};
    }
    if (verb == QLatin1String("drag")) {
        SendMouse(*window, QEvent::MouseButtonPress, at[0], at[1], Qt::LeftButton, Qt::LeftButton);
        constexpr int moves = 8;
        for (int i = 1; i <= moves; ++i) {
            const double x = at[0] + (at[2] - at[0]) * i / moves, y = at[1] + (at[3] - at[1]) * i / moves;
            SendMouse(*window, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
        }
        SendMouse(*window, QEvent::MouseButtonRelease, at[2], at[3], Qt::LeftButton, Qt::NoButton);
        return;
    }
    const bool right = verb == QLatin1String("rightclick") || verb == QLatin1String("rightdoubleclick");
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    SendMouse(*window, QEvent::MouseMove, at[0], at[1], Qt::NoButton, Qt::NoButton);
    SendMouse(*window, QEvent::MouseButtonPress, at[0], at[1], button, button);
    SendMouse(*window, QEvent::MouseButtonRelease, at[0], at[1], button, Qt::NoButton);
    if (verb == QLatin1String("doubleclick") || verb == QLatin1String("rightdoubleclick")) {
        SendMouse(*window, QEvent::MouseButtonDblClick, at[0], at[1], button, button);
        SendMouse(*window, QEvent::MouseButtonRelease, at[0], at[1], button, Qt::NoButton);
    }
}

namespace {

/// The right button goes down and up over the window, as the user asks a long run to stop.
void PressRightButton(Window& window)
{
    const QPointF centre = Surface(window)->rect().center();
    auto* press = new QMouseEvent(QEvent::MouseButtonPress, centre, Surface(window)->mapToGlobal(centre),
                                  Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    auto* release = new QMouseEvent(QEvent::MouseButtonRelease, centre, Surface(window)->mapToGlobal(centre),
                                    Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::postEvent(Surface(window), press);
    QCoreApplication::postEvent(Surface(window), release);
}

}  // namespace

void Runner::Stop(const QString& rest)
{
    bool ok = false;
    const int look = rest.toInt(&ok);
    if (!ok || look < 1) throw StepFailure{"stop takes the number of a look, from 1"};
    // The next run that begins counts its looks from 1; the one that reaches `look` gets a right-button press.
    auto armed = std::make_shared<bool>(true);
    detail::SetLookHook([armed, look](Window& window, int count) {
        if (!*armed || count != look) return false;
        *armed = false;
        PressRightButton(window);
        return true;
    });
}

void Runner::See(const QString& text, bool present)
{
    if (TopWidget() == nullptr) throw StepFailure{"nothing is on show"};
    const bool found = FindMatch(text, TextsOnShow()) >= 0;
    if (found && !present) throw StepFailure{Quoted(text) + " is on show"};
    if (!found && present) throw StepFailure{Quoted(text) + " is not on show"};
}

void Runner::Shot(const QString& path)
{
    QWidget* top = TopWidget();
    if (top == nullptr) throw StepFailure{"nothing is on show"};
    if (!top->grab().save(path, "PNG")) throw StepFailure{"cannot write " + path};
}

void Runner::SaveTexts(const QString& path)
{
    if (TopWidget() == nullptr) throw StepFailure{"nothing is on show"};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) throw StepFailure{"cannot write " + path};
    QTextStream out(&file);
    for (const QString& text : TextsOnShow()) out << text << '\n';
}

void Runner::SaveClipboard(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw StepFailure{"cannot write " + path};
    file.write(QApplication::clipboard()->text().toUtf8());
}

void Runner::Printer(const QString& path)
{
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) throw StepFailure{"printing goes to a .pdf file"};
    detail::RedirectPrinting(QDir::current().absoluteFilePath(path).toStdString());
}

void Runner::Seed(const QString& rest)
{
    bool ok = false;
    const uint seed = rest.toUInt(&ok);
    if (!ok) throw StepFailure{"seed takes a whole number"};
    detail::FixClockSeed(seed);
}

void Runner::Wait(const QString& rest)
{
    bool ok = false;
    const int milliseconds = rest.toInt(&ok);
    if (!ok || milliseconds < 0 || milliseconds > 60000) throw StepFailure{"wait takes up to 60000 milliseconds"};
    // The next step comes no sooner; the program's timers run meanwhile, as they do while a user looks on.
    waitEnds_ = QDeadlineTimer(milliseconds);
}

void Runner::Resize(const QString& rest)
{
    const QStringList numbers = rest.split(QRegularExpression(QStringLiteral("[ x]")), Qt::SkipEmptyParts);
    bool widthOk = false, heightOk = false;
    const int width = numbers.size() == 2 ? numbers[0].toInt(&widthOk) : 0;
    const int height = numbers.size() == 2 ? numbers[1].toInt(&heightOk) : 0;
    if (!widthOk || !heightOk || width < 64 || height < 48 || width > 8192 || height > 8192) {
        throw StepFailure{"resize takes a width and a height in pixels"};
    }
    QWidget* top = TopWidget();
    if (top == nullptr) throw StepFailure{"nothing is on show"};
    // The top-level window, as the user drags its corner; a mode window lies inside the frame.
    top->window()->resize(width, height);
    Settle();
}

void Runner::Monkey(const QString& rest)
{
    const QStringList numbers = rest.split(' ', Qt::SkipEmptyParts);
    bool seedOk = false, stepsOk = false;
    if (numbers.size() != 2) throw StepFailure{"monkey takes a seed and a number of steps"};
    const uint seed = numbers[0].toUInt(&seedOk);
    const int count = numbers[1].toInt(&stepsOk);
    if (!seedOk || !stepsOk || count < 0) throw StepFailure{"monkey takes a seed and a number of steps"};
    monkey_.seed(seed);
    monkeyLeft_ = count;
    // A user who starts a long run stops it with the right button after a while: some searches end only so.
    // It waits 30 to 90 looks, by the seed, so that the steps stay those of the seed.
    const int patience = 30 + static_cast<int>(seed % 61);
    detail::SetLookHook([patience](Window& window, int look) {
        if (look != patience) return false;
        PressRightButton(window);
        return true;
    });
}

namespace {

int Below(std::mt19937& random, int n)
{
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random);
}

/// Texts that a user might type: numbers fit and unfit, the largest and the smallest, words in any script, very
/// long ones, and nothing at all.
QString MonkeyText(std::mt19937& random)
{
    static const QStringList texts = {
        QStringLiteral("0"),         QStringLiteral("1"),       QStringLiteral("-1"),    QStringLiteral("0.15"),
        QStringLiteral("1e30"),      QStringLiteral("-2.5e-3"), QStringLiteral("abc"),   QStringLiteral(""),
        QStringLiteral("12,5"),      QStringLiteral("99999"),   QStringLiteral("1/0"),   QStringLiteral("  7  "),
        QStringLiteral("nan"),       QStringLiteral("-0"),      QStringLiteral("QF"),    QStringLiteral("1e308"),
        QStringLiteral("-1e308"),    QStringLiteral("1e-320"),  QStringLiteral("inf"),   QStringLiteral("-inf"),
        QStringLiteral("2"),         QStringLiteral("10"),      QStringLiteral("0.001"), QStringLiteral("5000"),
        QString(300, '9'),           QString(4000, 'x'),        QStringLiteral("été"),   QString::fromUtf8("Ωμέγα"),
        QString::fromUtf8("加速器"), QString::fromUtf8("😀"),
    };
    return texts[Below(random, static_cast<int>(texts.size()))];
}

/// Whether a point of the window lies on a painted Quit button: within its caption's box, widened by the margin that
/// the button leaves around the caption.
bool OnQuitButton(const Window& window, double x, double y)
{
    constexpr double Margin = 24;
    for (const auto& painted : detail::PaintedTexts(window)) {
        if (Normalised(painted.Text) != QLatin1String("Quit")) continue;
        const platform::Rect& box = painted.Box;
        if (x >= box.Left - Margin && x <= box.Right + Margin && y >= box.Top - Margin && y <= box.Bottom + Margin) {
            return true;
        }
    }
    return false;
}

void CollectCommands(const QList<QAction*>& actions, std::vector<QAction*>& commands)
{
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isEnabled()) continue;
        if (action->menu() != nullptr) {
            CollectCommands(action->menu()->actions(), commands);
        } else {
            commands.push_back(action);
        }
    }
}

/// The path of a command through the menus, as a menu step names it.
QString MenuPath(QAction* command)
{
    QStringList path;
    for (QObject* level = command; level != nullptr && !qobject_cast<QMenuBar*>(level); level = level->parent()) {
        if (auto* action = qobject_cast<QAction*>(level)) path.prepend(MenuText(action));
        if (auto* menu = qobject_cast<QMenu*>(level)) {
            if (menu->menuAction() != nullptr) path.prepend(MenuText(menu->menuAction()));
        }
    }
    path.removeDuplicates();
    return path.join(QStringLiteral(" > "));
}

}  // namespace

void Runner::MonkeyStep(std::mt19937& random)
{
    if (auto* files = qobject_cast<QFileDialog*>(TopBox())) {
        if (Below(random, 4) == 0) return Press(QStringLiteral("Cancel"));
        // Files are written only in the working directory. Any file may be read: the lattice that the program
        // started with, so that it comes back after a purge, what the monkey wrote, and what is no file.
        static const QStringList written = {QStringLiteral("monkey.lat"), QStringLiteral("monkey.eps"),
                                            QStringLiteral("monkey.kck"), QStringLiteral("monkey.dat"),
                                            QStringLiteral("monkey.mad")};
        QStringList read = {QStringLiteral("monkey.lat"), QStringLiteral("monkey.kck"), QStringLiteral("missing.lat"),
                            QStringLiteral(".")};
        if (!startFile_.isEmpty()) read << startFile_ << startFile_ << startFile_;
        const QStringList& names = files->acceptMode() == QFileDialog::AcceptSave ? written : read;
        return File(names[Below(random, static_cast<int>(names.size()))]);
    }
    if (QWidget* box = TopBox()) {
        const QList<QLineEdit*> edits = Visible<QLineEdit>(box);
        const QList<QAbstractButton*> buttons = Visible<QAbstractButton>(box);
        const int choice = Below(random, 10);
        if (choice < 3 && !edits.isEmpty()) {
            QLineEdit* edit = edits[Below(random, static_cast<int>(edits.size()))];
            if (!edit->isEnabled() || edit->isReadOnly()) return;
            return Retype(edit, MonkeyText(random), true);
        }
        if (choice == 3) return SendKey(box, Qt::Key_Escape, Qt::NoModifier);
        if (!buttons.isEmpty()) {
            QAbstractButton* button = buttons[Below(random, static_cast<int>(buttons.size()))];
            if (button->isEnabled()) ClickWidget(button);
        }
        return;
    }
    Window* window = TopWindow();
    if (window == nullptr) return;
    const int choice = Below(random, 10);
    if (choice < 5) {
        QMenuBar* bar = detail::NativeWidget(window)->findChild<QMenuBar*>();
        if (bar != nullptr && (bar->isHidden() || bar->actions().isEmpty())) bar = nullptr;  // a graph window's
        if (bar == nullptr && Below(random, 3) == 0) {
            // The close box of a graph window is Back: leaving one comes as readily as entering it.
            detail::NativeWidget(window)->close();
            return;
        }
        if (bar == nullptr) {
            // A graph window has its own painted bar of buttons in place of menus: press one of its texts.
            const auto painted = detail::PaintedTexts(*window);
            if (painted.empty()) return;
            const platform::Rect& box = painted[Below(random, static_cast<int>(painted.size()))].Box;
            const double x = (box.Left + box.Right) / 2.0, y = (box.Top + box.Bottom) / 2.0;
            SendMouse(*window, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
            SendMouse(*window, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
            return;
        }
        std::vector<QAction*> commands;
        CollectCommands(bar->actions(), commands);
        // Quitting would end the run before its steps are done.
        std::erase_if(commands, [](QAction* a) { return Normalised(MenuText(a)).startsWith(QLatin1String("Quit")); });
        if (commands.empty()) return;
        // The same path as a user's choice: through the menus.
        return Menu(MenuPath(commands[Below(random, static_cast<int>(commands.size()))]), true);
    }
    const double x = Below(random, platform::ScreenWidth), y = Below(random, window->Bounds().Bottom);
    if (choice < 8) {
        const Qt::MouseButton button = Below(random, 4) == 0 ? Qt::RightButton : Qt::LeftButton;
        // Nor does a click quit: one on or about the caption of a painted Quit button is left out.
        if (OnQuitButton(*window, x, y)) return;
        SendMouse(*window, QEvent::MouseButtonPress, x, y, button, button);
        SendMouse(*window, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
        return;
    }
    static const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_F3, Qt::NoModifier},
    };
    const auto& [key, modifiers] = keys[Below(random, static_cast<int>(keys.size()))];
    SendKey(Surface(*window), key, modifiers);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

/// What a walk has done so far, kept from one run of the program to the next within the driver.
struct WalkMemory {
    int Line = -1;  ///< the step that it belongs to
    std::set<QString> Done;
    std::map<QString, int> Openings;  ///< of each box, by its caption
    std::set<QString> Faults;
    QStringList FaultOrder;
    int Restarts = 0;
    std::size_t DoneAtRestart = 0;  ///< what had been done when the program last started again for greyed commands
};

void CollectAllCommands(const QList<QAction*>& actions, std::vector<QAction*>& commands)
{
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (action->menu() != nullptr) {
            CollectAllCommands(action->menu()->actions(), commands);
        } else {
            commands.push_back(action);
        }
    }
}

WalkMemory& Memory()
{
    static WalkMemory memory;
    return memory;
}

/// A painted text that may be a button of a graph window: a short caption with a letter in it.
bool ButtonLike(const QString& text)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    const QString caption = Normalised(text);
    return caption.size() <= 24 && letter.match(caption).hasMatch() && caption != QLatin1String("Quit") &&
           caption != QLatin1String("Back") && caption != QLatin1String("Exit");
}

/// A command that leaves the window or throws its lattice away, which the walk chooses after all the others.
bool Late(const QString& command)
{
    const QString text = Normalised(command);
    for (const char* start : {"Back", "Main", "New", "Open", "X-purge", "Purge"}) {
        if (text.startsWith(QLatin1String(start))) return true;
    }
    return text.contains(QLatin1String("Back to"));
}

bool Leaves(const QString& command)
{
    const QString text = Normalised(command);
    return text.startsWith(QLatin1String("Quit")) || text.startsWith(QLatin1String("Exit"));
}

}  // namespace

void Runner::Dialogs(const Step& step)
{
    WalkMemory& memory = Memory();
    if (memory.Line != step.Line) {
        memory = WalkMemory{};
        memory.Line = step.Line;
    }
    walkStep_ = &step;
    // A box on top, such as one that the command line brings up before the first window, is walked through first.
    walkWindow_ = TopWindow();
    if (walkWindow_ == nullptr && TopBox() == nullptr) throw StepFailure{"no window or box of the program is on top"};
    walkStart_ = 0;
    for (std::size_t i = 0; i + 1 < next_; ++i) {
        if (steps_[i].Verb == QLatin1String("start")) walkStart_ = i;
    }
    plans_.clear();
    walkActions_ = 0;
    walkDirty_ = false;
    walkOpenings_.clear();
    walking_ = true;
    // Nothing reaches a printer, and a long run stops at its second look, as a user stops it with the right button.
    detail::RedirectPrinting(QDir::current().absoluteFilePath(QStringLiteral("dialogs.pdf")).toStdString());
    detail::SetLookHook([](Window& window, int look) {
        if (look != 2) return false;
        PressRightButton(window);
        return true;
    });
}

void Runner::DialogsStep()
{
    WalkMemory& memory = Memory();
    if (++walkActions_ > 20000) throw StepFailure{"the walk through the dialogs does not end"};
    if (QWidget* box = TopBox()) {
        // What a box leads to may change the lattice, the mode or the options: the next command begins afresh.
        walkDirty_ = true;
        return DialogsBox(box);
    }
    Window* window = TopWindow();
    if (window == nullptr) {
        // A plain window such as the help viewer.
        if (QWidget* top = TopWidget()) top->close();
        return;
    }
    QWidget* native = detail::NativeWidget(window);
    QMenuBar* bar = native->findChild<QMenuBar*>();
    const bool menus = bar != nullptr && !bar->isHidden() && !bar->actions().isEmpty();
    // The window's caption, without the lattice's name, which comes and goes.
    const QString title = native->window()->windowTitle().section(QStringLiteral(" — "), 0, 0);
    // A command may ask on a pane of the window itself, with an OK of its own: it is pressed, as the user goes on.
    if (menus && window == walkWindow_ && walkPanePresses_ < 10) {
        for (const auto& painted : detail::PaintedTexts(*window)) {
            if (Normalised(painted.Text) != QLatin1String("OK")) continue;
            ++walkPanePresses_;
            walkDirty_ = true;
            const platform::Rect& place = painted.Box;
            const double x = (place.Left + place.Right) / 2.0, y = (place.Top + place.Bottom) / 2.0;
            SendMouse(*window, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
            SendMouse(*window, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
            return;
        }
    }
    if ((window == walkWindow_ && walkDirty_) || (window != walkWindow_ && menus)) return RestartWalk();
    if (!menus) {
        // A graph window: each of its buttons once, then Back.
        for (const auto& painted : detail::PaintedTexts(*window)) {
            if (!ButtonLike(painted.Text)) continue;
            if (!memory.Done.insert(title + QStringLiteral(" | ") + Normalised(painted.Text)).second) continue;
            if (std::getenv("KESTA_WALK_TRACE"))
                std::cerr << "walk: " << qPrintable(title + " | " + painted.Text) << "\n";
            const platform::Rect& place = painted.Box;
            const double x = (place.Left + place.Right) / 2.0, y = (place.Top + place.Bottom) / 2.0;
            SendMouse(*window, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
            SendMouse(*window, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
            return;
        }
        if (window == walkWindow_) return FinishWalk();
        native->close();
        return;
    }
    walkPanePresses_ = 0;
    std::vector<QAction*> commands;
    CollectCommands(bar->actions(), commands);
    std::stable_partition(commands.begin(), commands.end(), [](QAction* c) { return !Late(MenuText(c)); });
    for (QAction* command : commands) {
        if (Leaves(MenuText(command))) continue;
        const QString path = MenuPath(command);
        if (!memory.Done.insert(title + QStringLiteral(" | ") + path).second) continue;
        if (std::getenv("KESTA_WALK_TRACE")) std::cerr << "walk: " << qPrintable(title + " | " + path) << "\n";
        return Menu(path, true);
    }
    // Commands that are greyed now, such as those that need a lattice after one that has thrown it away, may be
    // live in a program started afresh.
    std::vector<QAction*> all;
    CollectAllCommands(bar->actions(), all);
    const bool greyedLeft = std::any_of(all.begin(), all.end(), [&memory, &title](QAction* command) {
        return !Leaves(MenuText(command)) && !memory.Done.contains(title + QStringLiteral(" | ") + MenuPath(command));
    });
    if (greyedLeft) return RestartWalk();
    FinishWalk();
}

void Runner::RestartWalk()
{
    // The program starts again from the script's start and goes on with what is left; a start that brought
    // nothing new ends the walk.
    WalkMemory& memory = Memory();
    if (memory.Done.size() == memory.DoneAtRestart) return FinishWalk();
    memory.DoneAtRestart = memory.Done.size();
    ++memory.Restarts;
    walking_ = false;
    finished_ = true;
    next_ = walkStart_;
    detail::EndProgram();
}

void Runner::FinishWalk()
{
    WalkMemory& memory = Memory();
    walking_ = false;
    detail::SetLookHook(nullptr);
    if (std::getenv("KESTA_WALK_TRACE")) {
        std::cerr << "walk: " << memory.Done.size() << " commands and buttons, " << memory.Restarts << " starts\n";
    }
    if (!memory.FaultOrder.isEmpty()) {
        Fail(*walkStep_, QString::number(memory.FaultOrder.size()) + QStringLiteral(" faults of dialogs:\n    ") +
                             memory.FaultOrder.join(QStringLiteral("\n    ")));
    }
}

void Runner::DialogsBox(QWidget* box)
{
    WalkMemory& memory = Memory();
    std::erase_if(plans_, [](const BoxPlan& plan) { return plan.Box.isNull(); });
    auto plan = std::find_if(plans_.begin(), plans_.end(), [box](const BoxPlan& p) { return p.Box == box; });
    if (plan == plans_.end()) {
        BoxPlan fresh;
        fresh.Box = box;
        // A box that comes again after one of its choices, such as a button that ends it and leads back to it, has
        // its choices made the first few times only.
        const int openings = ++memory.Openings[box->windowTitle()];
        const bool again = openings > 3;
        // Each run of the program begins afresh: a dialog is accepted the first times it opens in a run.
        fresh.Accept = ++walkOpenings_[box->windowTitle()] <= 2 && qobject_cast<QFileDialog*>(box) == nullptr &&
                       qobject_cast<QMessageBox*>(box) == nullptr;
        if (!again && qobject_cast<QFileDialog*>(box) == nullptr && qobject_cast<QMessageBox*>(box) == nullptr) {
            // Each choice once: a value in every empty field, so that what the box computes can be shown; radio
            // buttons and check boxes, the first lines of each list, the buttons of its body.
            for (QLineEdit* edit : Visible<QLineEdit>(box)) {
                if (edit->text().trimmed().isEmpty() && edit->isEnabled() && !edit->isReadOnly()) {
                    fresh.Choices.emplace_back(edit, -1);
                }
            }
            std::vector<QAbstractButton*> pushes;
            for (QAbstractButton* button : Visible<QAbstractButton>(box)) {
                if (qobject_cast<QPushButton*>(button) == nullptr) {
                    fresh.Choices.emplace_back(button, -1);
                    continue;
                }
                for (QWidget* up = button->parentWidget(); up != nullptr && up != box; up = up->parentWidget()) {
                    if (qobject_cast<QScrollArea*>(up) != nullptr) {
                        pushes.push_back(button);
                        break;
                    }
                }
            }
            for (QListWidget* list : Visible<QListWidget>(box)) {
                for (int row = 0; row < std::min(list->count(), 6); ++row) fresh.Choices.emplace_back(list, row);
            }
            // The buttons of the body come last, so that a fit's Compute finds its units chosen from the
            // inventories and writes its results.
            for (QAbstractButton* button : pushes) fresh.Choices.emplace_back(button, -1);
        }
        if (std::getenv("KESTA_WALK_TRACE")) {
            std::cerr << "walk:   box " << qPrintable(box->windowTitle()) << ", " << fresh.Choices.size() << " choices"
                      << (fresh.Accept ? ", accepted" : "") << "\n";
        }
        plans_.push_back(fresh);
        plan = std::prev(plans_.end());
    }
    const auto report = [&memory, box](const QStringList& faults) {
        for (const QString& fault : faults) {
            const QString entry = Quoted(box->windowTitle()) + ": " + fault;
            if (memory.Faults.insert(entry).second) {
                memory.FaultOrder << entry;
                std::cerr << "dialogs: " << qPrintable(entry) << "\n";
            }
        }
    };
    // What a button of the body wrote, such as the results of a Compute, is in view when the box comes back.
    if (!plan->Pressed.isEmpty()) {
        report(HiddenResults(box, plan->BeforePress, plan->Pressed));
        plan->Pressed.clear();
    }
    // The box is checked whenever what it shows has changed.
    const QString seen = box->windowTitle() + '\n' + ControlTexts(box).join('\n') + '\n' +
                         QString::number(box->width()) + 'x' + QString::number(box->height());
    if (seen != plan->Seen) {
        plan->Seen = seen;
        report(LayoutFaults(box));
    }
    while (plan->Next < plan->Choices.size()) {
        const auto [control, row] = plan->Choices[plan->Next++];
        if (control.isNull() || !control->isVisible() || !control->isEnabled()) continue;
        if (auto* list = qobject_cast<QListWidget*>(control.data())) {
            if (row >= list->count()) continue;
            list->scrollToItem(list->item(row));
            return ClickWidget(list->viewport(), list->visualItemRect(list->item(row)).center());
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control.data())) return Retype(edit, QStringLiteral("1"));
        if (auto* push = qobject_cast<QPushButton*>(control.data())) {
            plan->Pressed = Normalised(push->text());
            plan->BeforePress = ResultTexts(box);
        }
        return ClickWidget(control.data());
    }
    // All its choices made, a dialog is accepted, as the user goes on to what it leads to, unless it keeps coming
    // back; a message box or a file chooser is left with Escape. One that does not go is rejected.
    if (plan->Accept) {
        plan->Accept = false;
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != box) target = box;
        return SendKey(target, Qt::Key_Return, Qt::NoModifier);
    }
    if (++plan->Escapes > 3) {
        if (auto* dialog = qobject_cast<QDialog*>(box)) return dialog->reject();
        box->close();
        return;
    }
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != box) target = box;
    SendKey(target, Qt::Key_Escape, Qt::NoModifier);
}

}  // namespace kesta::drive
