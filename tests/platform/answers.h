// Answers the modal dialogs and message boxes of a test, one step for each box that opens, as a user would.
#pragma once

#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kesta::testing {

/// What the user does with one box, from its opening to the button that closes it.
using Step = std::function<void(QWidget& box)>;

/// While it lives, each dialog or message box that opens gets the next step. A box that opens when no step is left
/// is cancelled and counted, so a test can say that none was expected. Of several, the newest answers.
class Answers {
public:
    explicit Answers(std::vector<Step> steps);
    ~Answers();
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    /// The captions of the boxes, in the order they opened.
    const std::vector<std::string>& Captions() const { return captions_; }
    /// The text of each message box, in the same order; empty for a dialog.
    const std::vector<std::string>& Texts() const { return texts_; }
    int Unexpected() const { return unexpected_; }
    bool AllTaken() const { return steps_.empty(); }

private:
    void Look();

    std::deque<Step> steps_;
    std::vector<std::string> captions_;
    std::vector<std::string> texts_;
    int unexpected_ = 0;
    class QTimer* timer_;
    Answers* previous_;
};

// Steps and their parts.

/// Types into an edit, named by its control id, as keys: what was there is replaced.
void Type(QWidget& box, int id, const std::string& text);
/// Clicks a button, check box or radio button of a dialog by control id.
void Click(QWidget& box, int id);
/// Clicks the button of a dialog or message box whose text, without "&", begins with `text`.
void Press(QWidget& box, const std::string& text);
void Key(QWidget& box, int key);

/// A step that does all these, in order.
Step Do(std::vector<Step> parts);
Step Typing(int id, std::string text);
Step Clicking(int id);
Step Pressing(std::string text);
Step Keying(int key);
/// Types a name or a path into the file chooser's own field and accepts it, as a user would.
Step ChoosingFile(std::string typed);

/// The text of an edit as it is on show.
std::string EditText(QWidget& box, int id);

}  // namespace kesta::testing
