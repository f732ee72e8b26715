// Carries out the steps of a scenario inside the running program, through Qt's own events and controls.
#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "script.h"

namespace kesta::platform {
class Window;
}

namespace kesta::drive {

/// Why a step cannot be done.
struct StepFailure {
    QString Reason;
};

class Runner : public QObject {
public:
    /// How long a closed box's event loop may take to leave the stack before the next step goes on regardless.
    static constexpr int LoopUnwindMilliseconds = 1000;

    /// Runs `steps` from `next` on, once the program's event loop runs.
    Runner(const std::vector<Step>& steps, std::size_t& next, bool times);
    ~Runner() override;

    /// False once a step could not be done.
    bool Succeeded() const { return succeeded_; }

private:
    /// The next pass comes after `milliseconds`; there is never more than one pass due.
    void Schedule(int milliseconds = 0);
    void Next();
    void Do(const Step& step);
    void ReportTime();
    void Fail(const Step& step, const QString& reason);

    // What is on top: a box (modal dialog, message box, file dialog), else a window of the program.
    QWidget* TopWidget() const;
    platform::Window* TopWindow() const;
    QWidget* TopBox() const;
    QStringList TextsOnShow() const;
    /// All that tells one state on show from another.
    QString OnShowPrint() const;

    void Menu(const QString& path, bool choose);
    void Key(const QString& name);
    void Dialog(const QString& caption);
    void Set(const QString& rest);
    void Check(const QString& label, bool checked);
    void Pick(const QString& text);
    void Press(const QString& text);
    void File(const QString& path);
    void Mouse(const QString& verb, const QString& rest);
    void Stop(const QString& rest);
    void See(const QString& text, bool present);
    void Shot(const QString& path);
    void SaveTexts(const QString& path);
    void SaveClipboard(const QString& path);
    void Printer(const QString& path);
    void Seed(const QString& rest);
    void Wait(const QString& rest);
    void Resize(const QString& rest);
    void Monkey(const QString& rest);
    void MonkeyStep(std::mt19937& random);
    void Dialogs(const Step& step);
    void DialogsStep();
    void DialogsBox(QWidget* box);
    void RestartWalk();
    void FinishWalk();

    /// What is left to do in a box that the dialogs step has opened: its choices, one a step, then Escape.
    struct BoxPlan {
        QPointer<QWidget> Box;
        std::vector<std::pair<QPointer<QWidget>, int>> Choices;  ///< a control, and the line of a list
        std::size_t Next = 0;
        int Escapes = 0;
        bool Accept = false;  ///< Enter, once its choices are made
        QString Seen;         ///< what it showed when last checked
        /// The button of its body last pressed, and the texts that it showed before, until the box is seen again.
        QString Pressed;
        QMap<QString, QString> BeforePress;
    };

    const std::vector<Step>& steps_;
    std::size_t& next_;
    bool times_;
    bool succeeded_ = true;
    bool finished_ = false;
    QElapsedTimer clock_;
    QElapsedTimer idle_;       ///< since a window was last on show
    QDeadlineTimer waitEnds_;  ///< the next step waits until then
    std::mt19937 monkey_;
    int monkeyLeft_ = 0;
    int monkeyStepsDone_ = 0;  ///< of the monkey run going on
    int monkeyChanges_ = 0;    ///< its steps after which something else was on show
    QString monkeySeen_;
    bool walking_ = false;  ///< the dialogs step is under way
    const Step* walkStep_ = nullptr;
    std::size_t walkStart_ = 0;  ///< the start step of this run, from which a walk begins again
    platform::Window* walkWindow_ = nullptr;
    std::vector<BoxPlan> plans_;
    int walkActions_ = 0;
    bool walkDirty_ = false;               ///< a box has opened since the program started
    int walkPanePresses_ = 0;              ///< of the OK of a pane, since the last command
    std::map<QString, int> walkOpenings_;  ///< of each box in this run of the program, by its caption
    QString startFile_;                    ///< the lattice that the program was started with, if any
    int baseLevel_ = -1;                   ///< the depth of the mode windows' event loop
    QElapsedTimer loopWait_;               ///< since the steps began to wait for a closed box's loop to end
    bool endArmed_ = false;                ///< the script is over and the program has its second to end
    const Step* timed_ = nullptr;
    QTimer nextPass_;  ///< the pass that is due
};

/// After the last step of a script, or one that could not be done, the program has a second to end, whatever box
/// is open or whatever it computes; then the driver ends at once with `status`, after `cleanUp`.
void ArmEndDeadline(int status);
/// The program has ended in time.
void DisarmEndDeadline();
/// What the driver must remove when it ends before the program does.
void SetEndCleanUp(std::function<void()> cleanUp);

/// Presses and releases a key, as the window system would.
void SendKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers);

/// Sends a mouse action of the program's screen to the window, as the window system would.
void SendMouse(platform::Window& window, QEvent::Type type, double x, double y, Qt::MouseButton button,
               Qt::MouseButtons held);

}  // namespace kesta::drive
