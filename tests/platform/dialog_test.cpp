#include "platform/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "platform/detail/native.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace kesta::platform {
namespace {

using testing::Answers;
using testing::Clicking;
using testing::Do;
using testing::Keying;
using testing::Pressing;
using testing::Step;
using testing::Typing;

Dialog Sample()
{
    return Dialog{
        "SAMPLE  DIALOG",
        {Note{"Values are in metres."}, Edit{101, "Third", AsFixed(1.0 / 3, 4)}, Edit{102, "Tiny", AsFixed(3e-5, 4)},
         Edit{103, "Count", AsInteger(7), 6}, Group{104, "Colour", {Radio{105, "Red", true}, Radio{106, "Green"}}},
         Group{107, "Plane", {Radio{108, "Horizontal"}, Radio{109, "Vertical", true}}}, Check{110, "Apply"},
         Check{111, "No data", CheckState::Greyed, true},
         List{112, "Particles", {"Proton", "Electron", "Deuteron"}, 0}}};
}

// A field that the user leaves alone gives back the very value it was given, however few digits it shows, and a value
// that its decimals would show as zero is shown in scientific notation; one that was typed in gives what was typed.
TEST(DialogTest, UntouchedFieldsKeepTheirExactValueAndTypedOnesAreRead)
{
    Dialog dialog = Sample();
    {
        Answers answers{{Do({Typing(103, "12"), Pressing("OK")})}};
        ASSERT_EQ(dialog.Run(nullptr), IdOk);
        EXPECT_EQ(answers.Captions(), std::vector<std::string>{"SAMPLE  DIALOG"});
    }
    EXPECT_EQ(dialog.Text(101), "0.3333");
    EXPECT_EQ(dialog.Real(101), 1.0 / 3);
    EXPECT_EQ(dialog.Real(102), 3e-5);
    EXPECT_EQ(dialog.Text(102), "3.0E-05");
    EXPECT_EQ(dialog.Integer(103), 12);

    // Typing the same digits again is a new value.
    Answers retyped{{Do({Typing(101, "0.3333"), Pressing("OK")})}};
    ASSERT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_EQ(dialog.Real(101), 0.3333);
}

// A text that the program puts into a field shorter than it is shown whole, and an untouched field gives back the
// whole value; the user may shorten it, never lengthen it.
TEST(DialogTest, TheProgramsTextIsShownWholeInAShorterField)
{
    Dialog dialog{"", {Edit{101, "Sigmas", AsFixed(123.456789, 4), 7, 6, Holds::Text}}};
    testing::Answers answers{{[](QWidget& box) {
                                  EXPECT_EQ(testing::EditText(box, 101), "123.4568");
                                  testing::Press(box, "OK");
                              },
                              [](QWidget& box) {
                                  auto* edit = box.findChild<QLineEdit*>("101");
                                  edit->setFocus();
                                  edit->end(false);
                                  QTest::keyClick(edit, Qt::Key_Backspace);
                                  QTest::keyClick(edit, Qt::Key_9);
                                  QTest::keyClick(edit, Qt::Key_9);
                                  EXPECT_EQ(edit->text(), "123.4569");
                                  testing::Press(box, "OK");
                              },
                              Pressing("OK")}};
    ASSERT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_EQ(dialog.Real(101), 123.456789);
    ASSERT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_EQ(dialog.Real(101), 123.4569);
    EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"", "", "NOTICE"}));
}

// What is typed or pasted beyond a field's limit is refused with a word, never cut: cut to 16 characters, the form of
// the program's own files, "-1.2345678901E-05", became a slope 1e5 times too large. A field for a real number takes
// the longest number that the program writes, whatever its limit.
TEST(DialogTest, TextBeyondAFieldsLimitIsRefusedWithAWordAndNumbersFitInEveryRealField)
{
    struct Case {
        Holds content;
        int limit;
        const char* typed;  ///< as keys, one after the other
        const char* pasted;
        const char* kept;
        int notices;
    };
    const Case cases[] = {
        {Holds::RealNumber, 16, "-1.2345678901E-05", "", "-1.2345678901E-05", 0},
        {Holds::RealNumber, 6, "-1.2345678901E-305", "", "-1.2345678901E-305", 0},
        {Holds::RealNumber, 6, "-1.2345678901E-3051", "", "-1.2345678901E-305", 1},
        {Holds::RealNumber, 30, "", "1.000000000000000000000000000001", "", 1},
        {Holds::WholeNumber, 2, "100", "", "10", 1},
        {Holds::WholeNumber, 4, "", "12345", "", 1},
        {Holds::WholeNumber, 4, "", "1234", "1234", 0},
        {Holds::Text, 12, "", "QUADRUPOLE_F1", "", 1},
        {Holds::Text, 12, "QUADRUPOLE_F1", "", "QUADRUPOLE_F", 1},
        {Holds::Text, 0, "", "QUADRUPOLE_F1", "QUADRUPOLE_F1", 0},
    };
    for (const Case& c : cases) {
        Dialog dialog{"LIMITS", {Edit{101, "Value", "", 12, c.limit, c.content}}};
        std::vector<Step> steps{[&c](QWidget& box) {
            auto* edit = box.findChild<QLineEdit*>("101");
            edit->setFocus();
            for (const char* key = c.typed; *key != 0; ++key) QTest::keyClicks(edit, QString(QChar(*key)));
            if (*c.pasted != 0) {
                QApplication::clipboard()->setText(c.pasted);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            }
            EXPECT_EQ(edit->text().toStdString(), c.kept) << "what the field shows is what is kept";
            testing::Press(box, "OK");
        }};
        for (int n = 0; n < c.notices; ++n) steps.push_back(Pressing("OK"));
        Answers answers{std::move(steps)};
        ASSERT_EQ(dialog.Run(nullptr), IdOk);
        EXPECT_EQ(dialog.Text(101), c.kept) << c.typed << c.pasted;
        ASSERT_EQ(answers.Captions().size(), 1U + c.notices) << c.typed << c.pasted;
        if (c.notices > 0) {
            const std::string limit = std::to_string(c.content == Holds::RealNumber ? std::max(c.limit, 18) : c.limit);
            EXPECT_EQ(answers.Captions()[1], "NOTICE");
            EXPECT_NE(answers.Texts()[1].find("this field holds at most " + limit + ".  It was not typed."),
                      std::string::npos)
                << answers.Texts()[1];
        }
        EXPECT_TRUE(answers.AllTaken()) << c.typed << c.pasted;
    }
}

TEST(DialogTest, TextThatIsNoNumberReadsAsNone)
{
    Dialog dialog = Sample();
    for (const char* text : {"1.2.3", "", "inf", "1e5000", "12a"}) {
        dialog.SetText(101, text);
        EXPECT_EQ(dialog.Real(101), std::nullopt) << text;
    }
    dialog.SetText(103, "40000");  // beyond the 16-bit range
    EXPECT_EQ(dialog.Integer(103), std::nullopt);
    EXPECT_EQ(dialog.LongInteger(103), 40000);
}

TEST(DialogTest, TextsAsTypedStayForTheNextShowingWhicheverButtonEndedIt)
{
    Dialog dialog = Sample();
    Answers answers{{Do({Typing(101, "2.5x"), Clicking(106), Clicking(110), Pressing("Cancel")}), [](QWidget& box) {
                         EXPECT_EQ(testing::EditText(box, 101), "2.5x");
                         EXPECT_TRUE(box.findChild<QRadioButton*>("106")->isChecked());
                         EXPECT_TRUE(box.findChild<QCheckBox*>("110")->isChecked());
                         testing::Press(box, "OK");
                     }}};
    EXPECT_EQ(dialog.Run(nullptr), IdCancel);
    EXPECT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_TRUE(answers.AllTaken());
}

// A character that the model's text cannot hold is refused as it is typed or pasted, and a box names it: dropped
// without a word, "QF\u03a91" would become QF1 and join that family.
TEST(DialogTest, ACharacterThatTheModelsTextCannotHoldIsRefusedWithAWord)
{
    Dialog dialog = Sample();
    Answers answers{
        {[](QWidget& box) {
             auto* edit = box.findChild<QLineEdit*>("101");
             edit->setFocus();
             edit->selectAll();
             QTest::keyClick(edit, Qt::Key_Delete);
             // As an input method delivers them: é, t and € have bytes of their own; Ω and the face
             // have none.
             for (const char* typed : {"\u00e9", "\u03a9", "t", "\u20ac", "\U0001F600"}) {
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
                 QApplication::sendEvent(edit, &press);
             }
             QApplication::clipboard()->setText(QString::fromUtf8("QF\u03a91"));
             QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(edit->text(), QString::fromUtf8("\u00e9t\u20ac")) << "what the field shows is what is kept";
             testing::Press(box, "OK");
         },
         Pressing("OK"), Pressing("OK"), Pressing("OK")}};
    EXPECT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_EQ(dialog.Text(101), "\xE9t\x80");
    ASSERT_EQ(answers.Captions(), (std::vector<std::string>{"SAMPLE  DIALOG", "NOTICE", "NOTICE", "NOTICE"}));
    EXPECT_TRUE(answers.Texts()[1].starts_with("The character \u201c\u03a9\u201d (U+03A9) cannot be kept"))
        << answers.Texts()[1];
    EXPECT_TRUE(answers.Texts()[2].starts_with("The character \u201c\U0001F600\u201d (U+1F600)")) << answers.Texts()[2];
    EXPECT_TRUE(answers.Texts()[3].starts_with("The character \u201c\u03a9\u201d")) << "the paste";
}

TEST(DialogTest, EnterAnswersOkAndEscapeCancel)
{
    Dialog dialog = Sample();
    {
        Answers answers{{Do({Typing(101, "4"), Keying(Qt::Key_Return)})}};
        EXPECT_EQ(dialog.Run(nullptr), IdOk);
        EXPECT_EQ(dialog.Real(101), 4);
    }
    Answers answers{{Keying(Qt::Key_Escape)}};
    EXPECT_EQ(dialog.Run(nullptr), IdCancel);
}

// A calculator's "Compute" in the body takes Enter from the button that ends the dialog.
TEST(DialogTest, EnterPressesTheBodysDefaultButtonAndTheDialogStays)
{
    Dialog dialog{"CALCULATOR",
                  {Edit{101, "Value", ""}, Button{.Id = 110, .Text = "Compute", .Default = true}},
                  {Button{IdCancel, "Finished", true}}};
    int computed = 0;
    // A click on the button and a box shown from its notice move the focus away and back: Enter still computes.
    dialog.OnChange(110, [&computed](Dialog& d) {
        if (++computed == 1) ShowMessage(d, "FAULT", "Not yet", Icon::Stop);
    });
    Answers answers{{Do({Typing(101, "4"), Pressing("Compute"), Typing(101, "5"), Keying(Qt::Key_Return),
                         Keying(Qt::Key_Return), Pressing("Finished")}),
                     Pressing("OK")}};
    EXPECT_EQ(dialog.Run(nullptr), IdCancel);
    EXPECT_EQ(computed, 3);
}

TEST(MessageBoxTest, ANumberOf309DigitsWrapsWithinTheScreen)
{
    const std::string digits = "1" + std::string(308, '0');
    int width = 0;
    Answers answers{{[&width](QWidget& box) {
        width = box.width();
        testing::Press(box, "OK");
    }}};
    ShowMessage(nullptr, "FAULT", "Length of QF is " + digits + " m", Icon::Stop);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 700) << "the screen is 1366 wide; the box stays well inside it";
    ASSERT_EQ(answers.Texts().size(), 1U);
    EXPECT_EQ(answers.Texts()[0], "Length of QF is " + digits + " m") << "only breaks are added";
}

TEST(DialogTest, RadioButtonsExcludeOneAnotherWithinTheirGroup)
{
    Dialog dialog = Sample();
    Answers answers{{Do({Clicking(106), Clicking(108), Pressing("OK")})}};
    dialog.Run(nullptr);
    EXPECT_EQ(dialog.ChosenRadio(104), 106);
    EXPECT_EQ(dialog.ChosenRadio(107), 108);
    EXPECT_FALSE(dialog.Checked(105));
    dialog.SetChecked(109);
    EXPECT_EQ(dialog.ChosenRadio(107), 109);
    EXPECT_EQ(dialog.ChosenRadio(104), 106);
}

TEST(DialogTest, AGreyedBoxStaysGreyedAndOthersToggle)
{
    Dialog dialog = Sample();
    Answers answers{{Do({Clicking(111), Clicking(110), Pressing("OK")})}};
    dialog.Run(nullptr);
    EXPECT_EQ(dialog.State(111), CheckState::Greyed);
    EXPECT_TRUE(dialog.Checked(110));
}

TEST(DialogTest, ListsGiveTheRowChosen)
{
    Dialog dialog = Sample();
    Answers answers{{[](QWidget& box) {
        box.findChild<QListWidget*>("112")->setCurrentRow(2);
        testing::Press(box, "OK");
    }}};
    dialog.Run(nullptr);
    EXPECT_EQ(dialog.Row(112), 2);
    dialog.SetItems(112, {"Proton"});
    EXPECT_EQ(dialog.Row(112), -1);
}

// A list that clears itself when a line is clicked, as a list whose choice acts at once does, shows no line lit
// afterwards: the click's own selection of its line comes after the notice.
TEST(DialogTest, AListClearedOnItsClickShowsNoLineLit)
{
    Dialog dialog = Sample();
    int notices = 0;
    dialog.OnChange(112, [&notices](Dialog& d) {
        if (d.Row(112) >= 0) ++notices;
        d.SetRow(112, -1);
    });
    dialog.SetRow(112, -1);
    int lit = -1;
    Answers answers{{[&lit](QWidget& box) {
        auto* list = box.findChild<QListWidget*>("112");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QApplication::processEvents();
        lit = static_cast<int>(list->selectedItems().size());
        testing::Press(box, "OK");
    }}};
    dialog.Run(nullptr);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(dialog.Row(112), -1);
}

// What the scenario driver relies on: captions, control ids as object names, labels as the buddies of their edits,
// and the tab order of the description.
TEST(DialogTest, ControlsAreFoundByIdLabelAndCaption)
{
    Dialog dialog = Sample();
    Answers answers{{[](QWidget& box) {
        EXPECT_EQ(box.windowTitle(), "SAMPLE  DIALOG");
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text() == "Tiny") {
                EXPECT_EQ(label->buddy(), box.findChild<QLineEdit*>("102"));
            }
        }
        EXPECT_EQ(box.findChild<QCheckBox*>("110")->text(), "Apply");
        EXPECT_EQ(box.findChild<QPushButton*>("1")->text(), "OK");
        EXPECT_TRUE(box.findChild<QPushButton*>("1")->isDefault());
        EXPECT_EQ(box.focusWidget(), box.findChild<QLineEdit*>("101"));
        testing::Key(box, Qt::Key_Tab);
        EXPECT_EQ(box.focusWidget(), box.findChild<QLineEdit*>("102"));
        testing::Key(box, Qt::Key_Tab);
        EXPECT_EQ(box.focusWidget(), box.findChild<QLineEdit*>("103"));
        // Round the whole dialog: each stop is a control that the user sees, never the area that holds them.
        QWidget* const first = box.findChild<QLineEdit*>("101");
        for (int stop = 0; stop < 40 && box.focusWidget() != first; ++stop) {
            testing::Key(box, Qt::Key_Tab);
            EXPECT_EQ(qobject_cast<QScrollArea*>(box.focusWidget()), nullptr) << "a stop after stop " << stop;
        }
        EXPECT_EQ(box.focusWidget(), first);
        testing::Press(box, "Cancel");
    }}};
    dialog.Run(nullptr);
    EXPECT_TRUE(answers.AllTaken());
}

// Notices change other controls while the dialog is on show, and a button may open a dialog of its own.
TEST(DialogTest, NoticesShowHideEnableAndOpenNestedDialogs)
{
    Dialog dialog{"OUTER",
                  {Check{101, "Local"}, Edit{102, "Index", "5"}, Static{103, "Mass", "0.938"}, Button{104, "More..."},
                   Button{105, "Close", true}},
                  {OkButton, CancelButton}};
    dialog.Disable(102);
    dialog.OnChange(101, [](Dialog& d) { d.Enable(102, d.Checked(101)); });
    dialog.OnChange(104, [](Dialog& d) {
        Dialog inner{"INNER", {Edit{201, "Mass", d.Text(103)}}};
        if (inner.Run(d) == IdOk) d.SetText(103, inner.Text(201));
        d.Hide(101);
    });
    Answers answers{{[](QWidget& box) {
                         EXPECT_FALSE(box.findChild<QLineEdit*>("102")->isEnabled());
                         testing::Click(box, 101);
                         EXPECT_TRUE(box.findChild<QLineEdit*>("102")->isEnabled());
                         testing::Click(box, 104);  // returns once the inner dialog has closed
                         EXPECT_EQ(box.findChild<QLabel*>("103")->text(), "1.5");
                         EXPECT_FALSE(box.findChild<QCheckBox*>("101")->isVisible());
                         testing::Press(box, "Close");
                     },
                     [](QWidget& box) {
                         EXPECT_EQ(box.windowTitle(), "INNER");
                         EXPECT_EQ(box.parentWidget()->windowTitle(), "OUTER");
                         testing::Type(box, 201, "1.5");
                         testing::Press(box, "OK");
                     }}};
    EXPECT_EQ(dialog.Run(nullptr), 105);
    EXPECT_EQ(dialog.Text(103), "1.5");
    EXPECT_TRUE(dialog.Checked(101));
    EXPECT_TRUE(dialog.Enabled(102));
    EXPECT_FALSE(dialog.Shown(101));
}

// The access code's field shows stars and takes no more than its characters.
TEST(DialogTest, AMaskedEditHidesWhatIsTyped)
{
    Dialog dialog{"", {MaskedEdit{101, "", "", 6}}};
    testing::Answers answers{{[](QWidget& box) {
        auto* edit = box.findChild<QLineEdit*>("101");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        testing::Type(box, 101, "12345678");
        testing::Press(box, "OK");
    }}};
    ASSERT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_EQ(dialog.Text(101), "123456");
}

TEST(DialogTest, ADescriptionNamesEachControlOnce)
{
    EXPECT_THROW((Dialog{"", {Edit{101, "a"}, Check{101, "b"}}}), std::invalid_argument);
    Dialog dialog = Sample();
    EXPECT_THROW(dialog.Text(999), std::out_of_range);
}

}  // namespace
}  // namespace kesta::platform

namespace kesta::platform {
namespace {

class PlainWindow : public Window {
public:
    PlainWindow() : Window("PLAIN", 690) {}
};

/// Shows the window at this size in pixels, its layout settled, so that the dialogs it opens take its scale.
void ShowAtSize(PlainWindow& window, int width, int height)
{
    QWidget* widget = detail::NativeWidget(&window);
    widget->setGeometry(0, 0, width, height);
    widget->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QRect OnScreen(const QWidget& widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

}  // namespace

// A choice that shows many more fields fits the dialog to the screen again: it scrolls, its title bar and buttons
// stay on the screen, and no field is hidden across.
TEST(DialogFit, ADialogThatGrowsAfterAChoiceIsFittedToTheScreenAgain)
{
    std::vector<Control> more;
    for (int i = 0; i < 30; ++i) more.push_back(Edit{200 + i, "Extra field " + std::to_string(i), AsFixed(i, 4)});
    Dialog dialog{"GROWING", {Check{101, "Show more"}, Group{102, "More", more}}};
    dialog.Hide(102);
    dialog.OnChange(101, [](Dialog& d) { d.Show(102, d.Checked(101)); });
    int before = 0;
    Answers answers{{[&before](QWidget& box) {
        Settle();
        before = box.height();
        testing::Click(box, 101);
        Settle();
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_GT(box.height(), before);
        EXPECT_TRUE(screen.contains(box.frameGeometry())) << "the dialog stays within the screen";
        EXPECT_GE(box.geometry().top() - screen.top(), 24) << "with room for its title bar";
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            EXPECT_TRUE(screen.contains(OnScreen(*button))) << button->text().toStdString();
        }
        auto* field = box.findChild<QLineEdit*>(QStringLiteral("229"));
        auto* area = box.findChild<QScrollArea*>();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(area, nullptr);
        const QRect view = OnScreen(*area->viewport());
        EXPECT_GE(OnScreen(*field).left(), view.left());
        EXPECT_LE(OnScreen(*field).right(), view.right()) << "beside the scroll bar, not under it";
        testing::Press(box, "OK");
    }}};
    EXPECT_EQ(dialog.Run(nullptr), IdOk);
    EXPECT_GT(before, 0);
}

// A result that the program writes later, longer than the text it first showed, is shown whole, in a dialog that
// scrolls as in one that does not; and an edit given a number wider than it was made for grows to show it.
TEST(DialogFit, AResultLongerThanItsFirstTextIsShownWhole)
{
    for (const int rows : {1, 40}) {
        std::vector<Control> inputs;
        for (int i = 0; i < rows; ++i) inputs.push_back(Edit{200 + i, "Input " + std::to_string(i), AsFixed(i, 2)});
        Dialog dialog{"RESULTS",
                      {Columns{{{Group{100, "INPUT:", inputs}},
                                {Group{101, "OUTPUT:", {Static{111, "Maximum pressure [Torr]=", "**"}}},
                                 Edit{112, "Sigma", AsFixed(2.25, 2), 3}}}},
                       Button{113, "Compute"}}};
        dialog.OnChange(113, [](Dialog& d) {
            d.SetText(111, "1.628E-06 and more");
            d.SetNumber(112, AsScientific(1.2345678e-7, 6));
        });
        Answers answers{{[rows](QWidget& box) {
            Settle();
            testing::Click(box, 113);
            Settle();
            auto* result = box.findChild<QLabel*>(QStringLiteral("111"));
            auto* edit = box.findChild<QLineEdit*>(QStringLiteral("112"));
            ASSERT_NE(result, nullptr);
            ASSERT_NE(edit, nullptr);
            EXPECT_GE(result->width(), result->fontMetrics().horizontalAdvance(result->text())) << rows;
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8) << rows;
            const QRect view = OnScreen(*box.findChild<QScrollArea*>()->viewport());
            EXPECT_LE(OnScreen(*result).right(), view.right()) << rows;
            EXPECT_LE(OnScreen(*edit).right(), view.right()) << rows;
            testing::Press(box, "OK");
        }}};
        EXPECT_EQ(dialog.Run(nullptr), IdOk);
    }
}

// Columns side by side that are wider together than the screen stand one below the other, so that no value is cut
// and no scroll bar runs across; on a screen wide enough they stay side by side.
TEST(DialogFit, ColumnsTooWideForTheScreenStack)
{
    const auto wide = [](int id, int chars) {
        return Group{id, "Results", {Static{id + 1, "A result of some length=", std::string(chars, '8')}}};
    };
    for (const int chars : {10, 40}) {
        Dialog dialog{"WIDE", {Columns{{{wide(100, chars)}, {wide(200, chars)}}}}};
        Answers answers{{[chars](QWidget& box) {
            Settle();
            const QRect screen = box.screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(box.frameGeometry())) << chars;
            const QRect view = OnScreen(*box.findChild<QScrollArea*>()->viewport());
            const QRect first = OnScreen(*box.findChild<QLabel*>(QStringLiteral("101")));
            const QRect second = OnScreen(*box.findChild<QLabel*>(QStringLiteral("201")));
            EXPECT_TRUE(view.contains(first) && view.contains(second)) << chars;
            EXPECT_EQ(second.top() == first.top(), chars == 10) << "side by side only where they fit";
            testing::Press(box, "OK");
        }}};
        EXPECT_EQ(dialog.Run(nullptr), IdOk);
    }
}

// Fields of one column of the dialog begin at one place, whether they stand in the dialog, in a group or in the
// first column of a row of columns; the second columns of such rows line up too.
TEST(DialogFit, ValueColumnsLineUpAcrossGroupsAndRows)
{
    const auto corner = [](int id, const char* label) {
        return Columns{{{Edit{id, label, AsFixed(1, 4)}}, {Edit{id + 1, "", AsFixed(2, 6)}}}};
    };
    Dialog dialog{"ALIGNED",
                  {Edit{101, "A rather long label of the dialog", AsFixed(0, 4)},
                   Group{102, "Corners", {corner(110, "Left upper corner, (x, x')"), corner(112, "Right (x, x')")}},
                   Group{103, "Centre", {Edit{120, "Centre", AsFixed(3, 4)}}}, corner(130, "Short")}};
    Answers answers{{[](QWidget& box) {
        Settle();
        const auto left = [&box](const char* id) {
            return OnScreen(*box.findChild<QLineEdit*>(QString::fromLatin1(id))).left();
        };
        for (const char* id : {"110", "112", "120", "130"}) EXPECT_EQ(left(id), left("101")) << id;
        EXPECT_EQ(left("113"), left("111"));
        EXPECT_EQ(left("131"), left("111"));
        testing::Press(box, "OK");
    }}};
    EXPECT_EQ(dialog.Run(nullptr), IdOk);
}

TEST(DialogScale, DialogsAndMessageBoxesTakeTheScaleOfTheWindowThatOpenedThem)
{
    // The same window at its own size and at twice it: the text of its boxes doubles.
    struct Seen {
        int Text = 0, Box = 0;
    };
    const auto look = [](int width, int height) {
        PlainWindow window;
        ShowAtSize(window, width, height);
        Seen seen;
        Dialog dialog{"SCALED", {List{101, "Lines", {"one", "two"}, 0, 2, 20}}};
        Answers answers{{[&seen](QWidget& box) {
                             seen.Text = QFontInfo(box.findChild<QListWidget*>()->font()).pixelSize();
                             testing::Press(box, "Cancel");
                         },
                         [&seen](QWidget& box) {
                             seen.Box = QFontInfo(box.font()).pixelSize();
                             testing::Press(box, "OK");
                         }}};
        dialog.Run(window);
        ShowMessage(window, "NOTE", "A text.", Icon::Information, Buttons::Ok);
        return seen;
    };
    const Seen small = look(1024, 690), large = look(2048, 1380);
    EXPECT_GT(small.Text, 9) << "the canvas's table text, larger than the desktop's 9 points";
    EXPECT_NEAR(large.Text, 2 * small.Text, 1);
    EXPECT_NEAR(large.Box, 2 * small.Box, 1);
}

// A box that a dialog opens, such as the fault of a value that it computes with, is at the dialog's scale, and a
// message box's icon grows with it.
TEST(DialogScale, BoxesOpenedByADialogTakeItsScale)
{
    const auto look = [](int width, int height) {
        PlainWindow window;
        ShowAtSize(window, width, height);
        std::pair<int, int> seen;  // the text's size, the icon's height
        Dialog dialog{"OUTER", {Button{101, "Compute"}}};
        dialog.OnChange(101, [](Dialog& d) { ShowMessage(d, "FAULT", "Value must be >0", Icon::Stop); });
        Answers answers{{Do({Pressing("Compute"), Pressing("Cancel")}), [&seen](QWidget& box) {
                             seen.first = QFontInfo(box.font()).pixelSize();
                             for (QLabel* label : box.findChildren<QLabel*>()) {
                                 if (!label->pixmap().isNull()) seen.second = label->pixmap().height();
                             }
                             testing::Press(box, "OK");
                         }}};
        dialog.Run(window);
        return seen;
    };
    const auto small = look(1024, 690), large = look(2048, 1380);
    EXPECT_GT(small.first, 9);
    EXPECT_NEAR(large.first, 2 * small.first, 1) << "the box's text is the dialog's";
    EXPECT_NEAR(large.second, 2 * small.second, 2) << "and its icon grows as much";
}

TEST(DialogScale, TheFileChoosersButtonsAndPlacesShowIconsAsHighAsItsText)
{
    const auto look = [](int width, int height) {
        PlainWindow window;
        ShowAtSize(window, width, height);
        std::vector<int> icons;
        int text = 0;
        Answers answers{{[&](QWidget& box) {
            text = box.fontMetrics().height();
            for (const auto* button : box.findChildren<QToolButton*>()) icons.push_back(button->iconSize().height());
            icons.push_back(box.findChild<QListView*>(QStringLiteral("sidebar"))->iconSize().height());
            testing::Press(box, "Cancel");
        }}};
        EXPECT_FALSE(ChooseFile(window, FileChoice{.Caption = "CHOOSE", .Mask = "*.lat"}));
        EXPECT_GT(icons.size(), 4U);
        return std::pair{text, icons};
    };
    for (const auto& [width, height] : {std::pair{1024, 690}, std::pair{3072, 2070}}) {
        const auto [text, icons] = look(width, height);
        for (const int icon : icons) EXPECT_EQ(icon, text) << width << " x " << height;
    }
}

// The chooser's own questions, "taken.lat already exists. Do you want to replace it?" and "nosuch.lat File not
// found", stood 212 × 84 and 314 × 98 pixels on every screen while the chooser took the window's scale: they take it
// too, text and icon, and No keeps the chooser open for another name.
TEST(DialogScale, TheFileChoosersOwnQuestionsTakeItsScale)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kesta-questions-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    std::ofstream{folder / "taken.lat"} << "x\n";
    struct Seen {
        int Chooser = 0, Replace = 0, NotFound = 0, Icon = 0;
        std::string ReplaceText, NotFoundText;
    };
    const auto type = [](QWidget& chooser, const char* name) {
        auto* edit = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(name));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const auto look = [&](int width, int height) {
        PlainWindow window;
        ShowAtSize(window, width, height);
        Seen seen;
        const auto question = [](int& size, std::string& text, int* icon) {
            return [&size, &text, icon](QWidget& box) {
                size = QFontInfo(box.font()).pixelSize();
                if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                    text = label->text().remove(QChar(0x200B)).toStdString();
                }
                for (QLabel* label : box.findChildren<QLabel*>()) {
                    if (icon != nullptr && !label->pixmap().isNull()) *icon = label->pixmap().height();
                }
                QWidget* chooser = box.parentWidget();
                testing::Press(box, text.find("replace") != std::string::npos ? "No" : "OK");
                QTimer::singleShot(0, chooser, [chooser] { testing::Key(*chooser, Qt::Key_Escape); });
            };
        };
        {
            Answers answers{{[&](QWidget& chooser) {
                                 seen.Chooser = QFontInfo(chooser.font()).pixelSize();
                                 type(chooser, "taken.lat");
                             },
                             question(seen.Replace, seen.ReplaceText, &seen.Icon)}};
            EXPECT_FALSE(ChooseFile(window, FileChoice{.Caption = "SAVE", .Start = folder / "*.lat", .Save = true}));
            EXPECT_TRUE(answers.AllTaken());
        }
        {
            Answers answers{{[&](QWidget& chooser) { type(chooser, "nosuch.lat"); },
                             question(seen.NotFound, seen.NotFoundText, nullptr)}};
            EXPECT_FALSE(ChooseFile(window, FileChoice{.Caption = "OPEN", .Start = folder / "*.lat"}));
            EXPECT_TRUE(answers.AllTaken());
        }
        return seen;
    };
    const Seen small = look(1024, 690), large = look(2048, 1380);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(small.ReplaceText, "taken.lat already exists.\nDo you want to replace it?");
    EXPECT_EQ(small.NotFoundText, "nosuch.lat\nFile not found.\nPlease verify the correct file name was given.");
    for (const Seen& seen : {small, large}) {
        EXPECT_EQ(seen.Replace, seen.Chooser) << "the question's text is the chooser's";
        EXPECT_EQ(seen.NotFound, seen.Chooser);
    }
    EXPECT_NEAR(large.Replace, 2 * small.Replace, 1);
    EXPECT_NEAR(large.Icon, 2 * small.Icon, 2) << "and its icon grows as much";
}

// A picture takes the scale of its dialog as the texts do, and draws on its own ground: a red square in its middle.
TEST(DialogScale, APictureDrawsAtTheScaleOfItsDialog)
{
    const auto look = [](int width, int height) {
        PlainWindow window;
        ShowAtSize(window, width, height);
        const Picture square{.Id = 101, .Width = 40, .Height = 20, .Paint = [](Canvas& canvas) {
                                 canvas.Fill({10, 5, 30, 15}, Brush{Rgb(0xff0000)});
                             }};
        QImage seen;
        Dialog dialog{"PICTURE", {Note{"Above"}, square}};
        Answers answers{{[&seen](QWidget& box) {
            seen = box.findChild<QWidget*>("101")->grab().toImage();
            testing::Press(box, "Cancel");
        }}};
        dialog.Run(window);
        return seen;
    };
    const QImage small = look(1024, 690), large = look(2048, 1380);
    ASSERT_FALSE(small.isNull());
    EXPECT_NEAR(large.width(), 2 * small.width(), 2);
    EXPECT_NEAR(double(small.width()) / small.height(), 2, 0.1);
    for (const QImage& image : {small, large}) {
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 0, 0));
        EXPECT_NE(image.pixelColor(1, 1), QColor(255, 0, 0));
        EXPECT_NE(image.pixelColor(image.width() - 2, image.height() / 2), QColor(255, 0, 0));
    }
}

}  // namespace
}  // namespace kesta::platform
