#include "platform/dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/number_text.h"
#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"
#include "platform/detail/surface.h"

namespace kesta::platform {

NumberText AsFixed(double value, int decimals)
{
    return {ShownNumber(value, decimals), value};
}

NumberText AsScientific(double value, int decimals)
{
    return {Scientific(value, decimals), value};
}

NumberText AsInteger(long value)
{
    return {std::to_string(value), static_cast<double>(value)};
}

namespace {

/// Refuses a character that the model's Windows-1252 text cannot hold, as a window's keys do, and a text longer than
/// the field's limit, so that what a field shows is what the program keeps: nothing typed or pasted is cut.
class FieldValidator : public QValidator {
public:
    FieldValidator(QObject* parent, int limit, qsizetype shown) : QValidator(parent), limit_{limit} { Allow(shown); }

    /// The program's own text may be longer than the limit: it is shown whole, and the user may shorten it or
    /// change it within its length.
    void Allow(qsizetype shown) { room_ = limit_ > 0 ? std::max<qsizetype>(limit_, shown) : 0; }

    State validate(QString& input, int& /*position*/) const override
    {
        return detail::AcceptTyped(input) && detail::AcceptLength(input, room_, limit_) ? Acceptable : Invalid;
    }

private:
    int limit_;
    qsizetype room_ = 0;
};

/// The characters that may be typed in an edit; 0 for any number.
int TypedLimit(int maxLength, Holds content)
{
    if (maxLength <= 0) return 0;
    return content == Holds::RealNumber ? std::max(maxLength, LongestNumberText) : maxLength;
}

/// A field that names a character that it refused, once the key or the paste that brought it has been handled, in a
/// box at its dialog's scale.
class TextField : public QLineEdit {
public:
    TextField(const QString& text, QWidget* parent, const double& scale, int limit)
        : QLineEdit(text, parent), scale_{scale}, validator_{new FieldValidator(this, limit, text.size())}
    {
        setValidator(validator_);
    }

    /// A text that the program puts in, shown whole even where it is longer than the limit.
    void Show(const QString& text)
    {
        validator_->Allow(text.size());
        setText(text);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QLineEdit::keyPressEvent(event);
        detail::NoticeRefused(this, scale_);
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        QLineEdit::inputMethodEvent(event);
        detail::NoticeRefused(this, scale_);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QLineEdit::contextMenuEvent(event);  // its Paste
        detail::NoticeRefused(this, scale_);
    }
    void dropEvent(QDropEvent* event) override
    {
        QLineEdit::dropEvent(event);
        detail::NoticeRefused(this, scale_);
    }

private:
    const double& scale_;  ///< the dialog's, while it is on show
    FieldValidator* validator_;
};

enum class Kind { Edit, Masked, Static, Note, Check, Radio, List, Button, Group };

/// Draws a `Picture` through a canvas at the scale of its dialog.
class PictureWidget : public QWidget {
public:
    PictureWidget(Picture picture, double scale, QWidget* parent)
        : QWidget(parent), picture_(std::move(picture)), scale_(scale)
    {
        setFixedSize(static_cast<int>(std::ceil(picture_.Width * scale)),
                     static_cast<int>(std::ceil(picture_.Height * scale)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!picture_.Paint) return;
        QPainter painter(this);
        auto state = std::make_unique<detail::CanvasState>();
        state->Painter = &painter;
        state->Scale = scale_;
        state->Bounds = {0, 0, picture_.Width, picture_.Height};
        state->DeviceClip = rect();
        Canvas canvas(std::move(state));
        picture_.Paint(canvas);
    }

private:
    Picture picture_;
    double scale_;
};

/// A check box that the user can tick and clear, but not grey, nor un-grey.
class GreyableCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override
    {
        if (checkState() == Qt::PartiallyChecked) return;
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

/// A wrapped label whose height is that of the width it will have: a layout asks for the height at the width of its
/// cell, which may be more than the label's greatest width, and the label would then be cut off.
class WrappedLabel : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
};

/// A note that wraps: wide enough to read, never wider than the screen allows.
QLabel* MakeNote(const QString& text, QWidget* parent)
{
    auto* label = new WrappedLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    const int charWidth = label->fontMetrics().averageCharWidth();
    label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(text) + 2, 46 * charWidth));
    label->setMaximumWidth(90 * charWidth);
    return label;
}

Qt::CheckState NativeState(CheckState state)
{
    switch (state) {
        case CheckState::Checked: return Qt::Checked;
        case CheckState::Greyed: return Qt::PartiallyChecked;
        case CheckState::Unchecked: break;
    }
    return Qt::Unchecked;
}

CheckState StateOf(Qt::CheckState state)
{
    switch (state) {
        case Qt::Checked: return CheckState::Checked;
        case Qt::PartiallyChecked: return CheckState::Greyed;
        case Qt::Unchecked: break;
    }
    return CheckState::Unchecked;
}

/// The font of columns of characters: fixed pitch, as large as the dialog's own text.
QFont FixedPitch(const QWidget& parent)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(QFontInfo(parent.font()).pixelSize());
    return fixed;
}

int EditWidth(const QWidget& widget, int chars)
{
    return widget.fontMetrics().horizontalAdvance(QString(std::max(chars, 3), QChar('0'))) + 14;
}

/// An edit as wide as its description asks, or as the text that the program put in it, so that a value is never
/// shown cut; what the user types scrolls within the field. Very long texts stop at 40 characters' width.
void WidenToText(QLineEdit* edit, int chars)
{
    const int text = edit->fontMetrics().horizontalAdvance(edit->text()) + 14;
    edit->setFixedWidth(std::max(EditWidth(*edit, chars), std::min(text, EditWidth(*edit, 40))));
}

}  // namespace

struct Dialog::Body {
    struct Field {
        Kind kind = Kind::Edit;
        std::string text;
        std::optional<double> exact;  ///< until the user types in the field, even where it cannot show all digits
        bool typed = false;           ///< the user has typed in the edit since the dialog was made
        CheckState check = CheckState::Unchecked;
        int group = 0;  ///< a radio button's scope
        std::vector<std::string> items;
        int row = -1;
        bool shown = true;
        bool enabled = true;
    };

    Dialog* owner = nullptr;
    std::string caption;
    std::vector<Control> controls;
    std::vector<Button> buttons;
    std::map<int, Field> fields;
    QPushButton* bodyDefault = nullptr;  ///< a button of the body that Enter presses
    std::vector<int> order;
    std::map<int, Notice> notices;
    std::map<int, Notice> leaveNotices;
    bool leaving = false;  ///< a leave notice is running
    int focus = 0;
    double scale = 1;  ///< the dialog's pixels per unit of the program's screen, while on show
    int anonymousGroups = 0;

    // While on show.
    QDialog* window = nullptr;
    std::map<int, QWidget*> widgets;
    std::map<int, QLabel*> labels;
    std::map<int, int> editChars;  ///< the width that each edit's description asks for
    QWidget* content = nullptr;    ///< the controls, in a scroll area that scrolls only when the screen is too small
    QScrollArea* scroll = nullptr;
    QVBoxLayout* layout = nullptr;
    std::vector<QBoxLayout*> columnRows;  ///< the rows of `Columns`, which stack where the screen is too narrow
    /// The grids whose label columns line up, by the column of the dialog that they stand in.
    std::map<std::string, std::vector<QGridLayout*>> alignedGrids;
    bool fitting = false;
    bool fitQueued = false;
    int buttonNotices = 0;     ///< the notices of buttons of the body that are running
    std::vector<int> written;  ///< the texts that they have written, which are brought into view after them

    Field& At(int id)
    {
        const auto field = fields.find(id);
        if (field == fields.end()) throw std::out_of_range("no control " + std::to_string(id) + " in " + caption);
        return field->second;
    }

    QWidget* Widget(int id) const
    {
        const auto widget = widgets.find(id);
        return widget == widgets.end() ? nullptr : widget->second;
    }

    void Add(int id, Field field)
    {
        if (id == 0) return;
        if (!fields.emplace(id, std::move(field)).second) {
            throw std::invalid_argument("control " + std::to_string(id) + " twice in " + caption);
        }
        order.push_back(id);
    }

    void Fit();
    void QueueFit();
    void Reveal();
    void AlignLabels();
    QSize ContentSize() const;

    void Register(const std::vector<Control>& list, int group);

    /// The radio buttons of a group exclude one another.
    void SetRadio(int id)
    {
        const int group = At(id).group;
        for (auto& [other, field] : fields) {
            if (field.kind == Kind::Radio && field.group == group) {
                field.check = other == id ? CheckState::Checked : CheckState::Unchecked;
            }
        }
    }

    // Building the controls.

    void Place(QWidget* widget, int id)
    {
        if (id == 0) return;
        widget->setObjectName(QString::number(id));
        widgets[id] = widget;
    }

    void AddLabelled(QGridLayout* grid, QWidget* parent, int id, const std::string& label, QWidget* field);

    /// Across the columns; a box or button keeps its own width, so a click on its middle lands on its text.
    void AddWide(QGridLayout* grid, QWidget* widget, Qt::Alignment alignment = {})
    {
        grid->addWidget(widget, grid->rowCount(), 0, 1, 3, alignment);
    }

    void ConnectButtonNotice(QAbstractButton* button, int id);

    void Notify(int id);
    void NotifyLeave(int id);

    /// Columns of as many rows, such as check boxes beside the texts that belong to them, keep their rows level.
    static void AlignRows(const std::vector<QGridLayout*>& columns);

    /// Where a control is laid out: the grid of its rows, the widget that holds them, the radio buttons that exclude
    /// one another there and the dialog's column whose labels line up with them.
    struct Site {
        QGridLayout* grid;
        QWidget* parent;
        QButtonGroup*& radios;
        const std::string& column;
    };

    /// Lays out `list` as the rows of a grid: labels in the first column, their fields in the second.
    void Build(QGridLayout* grid, QWidget* parent, const std::vector<Control>& list, QButtonGroup*& radios,
               const std::string& column);
    /// Each kind of control, with its label if it has one.
    template <class E>  // an Edit or a MaskedEdit
    void BuildControl(const Site& site, const E& item);
    void BuildControl(const Site& site, const Static& item);
    void BuildControl(const Site& site, const Note& item);
    void BuildControl(const Site& site, const Check& item);
    void BuildControl(const Site& site, const Radio& item);
    void BuildControl(const Site& site, const List& item);
    void BuildControl(const Site& site, const Button& item);
    void BuildControl(const Site& site, const Group& item);
    void BuildControl(const Site& site, const Picture& item);
    void BuildControl(const Site& site, const Columns& item);

    QPushButton* MakeButton(const Button& button, QWidget* parent);

    /// Brings the controls on show into line with the fields.
    void ShowStates();
    /// Brings a control on show into line with its field.
    void ShowField(int id);
    void ShowRadios(int group);
};

void Dialog::Body::Register(const std::vector<Control>& list, int group)
{
    for (const Control& control : list) {
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, Edit>) {
                    Add(item.Id, {.kind = Kind::Edit, .text = item.Text.Text, .exact = item.Text.Exact});
                } else if constexpr (std::is_same_v<T, MaskedEdit>) {
                    Add(item.Id, {.kind = Kind::Masked, .text = item.Text});
                } else if constexpr (std::is_same_v<T, Static>) {
                    Add(item.Id, {.kind = Kind::Static, .text = item.Text});
                } else if constexpr (std::is_same_v<T, Note>) {
                    Add(item.Id, {.kind = Kind::Note, .text = item.Text});
                } else if constexpr (std::is_same_v<T, Check>) {
                    Add(item.Id, {.kind = Kind::Check, .text = item.Label, .check = item.State});
                } else if constexpr (std::is_same_v<T, Radio>) {
                    Add(item.Id, {.kind = Kind::Radio,
                                  .text = item.Label,
                                  .check = item.On ? CheckState::Checked : CheckState::Unchecked,
                                  .group = group});
                } else if constexpr (std::is_same_v<T, List>) {
                    Add(item.Id, {.kind = Kind::List, .items = item.Items, .row = item.Row});
                } else if constexpr (std::is_same_v<T, Button>) {
                    Add(item.Id, {.kind = Kind::Button, .text = item.Text});
                } else if constexpr (std::is_same_v<T, Group>) {
                    Add(item.Id, {.kind = Kind::Group, .text = item.Caption});
                    Register(item.Controls, item.Id != 0 ? item.Id : --anonymousGroups);
                } else if constexpr (std::is_same_v<T, Picture>) {
                    // No state: it draws the same whenever it is shown.
                } else {
                    for (const std::vector<Control>& column : item.Controls) Register(column, group);
                }
            },
            control.Item);
    }
}

void Dialog::Body::AddLabelled(QGridLayout* grid, QWidget* parent, int id, const std::string& label, QWidget* field)
{
    const int row = grid->rowCount();
    if (!label.empty()) {
        auto* text = new QLabel(detail::FromWindows1252(label), parent);
        text->setBuddy(field);
        grid->addWidget(text, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        labels[id] = text;
    }
    grid->addWidget(field, row, label.empty() ? 0 : 1, 1, label.empty() ? 2 : 1, Qt::AlignLeft | Qt::AlignVCenter);
}

void Dialog::Body::ConnectButtonNotice(QAbstractButton* button, int id)
{
    QObject::connect(button, &QAbstractButton::clicked, window, [this, button, id] {
        Field& field = At(id);
        if (field.kind == Kind::Radio) {
            if (button->isChecked()) SetRadio(id);
        } else if (field.kind == Kind::Check) {
            field.check = StateOf(qobject_cast<QCheckBox*>(button)->checkState());
        }
        Notify(id);
    });
}

/// Columns of as many rows, such as check boxes beside the texts that belong to them, keep their rows level.
void Dialog::Body::AlignRows(const std::vector<QGridLayout*>& columns)
{
    if (columns.size() < 2) return;
    const int rows = columns.front()->rowCount();
    for (const QGridLayout* column : columns) {
        if (column->rowCount() != rows) return;
    }
    for (int r = 0; r < rows; ++r) {
        int height = 0;
        for (QGridLayout* column : columns) {
            for (int c = 0; c < column->columnCount(); ++c) {
                if (QLayoutItem* cell = column->itemAtPosition(r, c))
                    height = std::max(height, cell->sizeHint().height());
            }
        }
        for (QGridLayout* column : columns) column->setRowMinimumHeight(r, height);
    }
}

void Dialog::Body::Build(QGridLayout* grid, QWidget* parent, const std::vector<Control>& list, QButtonGroup*& radios,
                         const std::string& column)
{
    alignedGrids[column].push_back(grid);
    const Site site{grid, parent, radios, column};
    for (const Control& control : list) {
        std::visit([&](const auto& item) { BuildControl(site, item); }, control.Item);
    }
}

/// An edit, or a masked edit for a password: its label beside it.
template <class E>
void Dialog::Body::BuildControl(const Site& site, const E& item)
{
    const Field& field = At(item.Id);
    int limit = item.MaxLength;
    if constexpr (std::is_same_v<E, Edit>) limit = TypedLimit(item.MaxLength, item.Content);
    auto* edit = new TextField(detail::FromWindows1252(field.text), site.parent, scale, limit);
    if constexpr (std::is_same_v<E, Edit>) {
        editChars[item.Id] = item.Chars;
        WidenToText(edit, item.Chars);
        if (item.Text.Exact) edit->setAlignment(Qt::AlignRight);
    } else {
        edit->setEchoMode(QLineEdit::Password);
        edit->setFixedWidth(EditWidth(*edit, item.MaxLength + 2));
    }
    edit->setCursorPosition(0);
    QObject::connect(edit, &QLineEdit::textEdited, window, [this, id = item.Id](const QString& text) {
        Field& field = At(id);
        field.text = detail::ToWindows1252(text);
        field.exact.reset();  // typed, even if back to the digits shown
        field.typed = true;
        Notify(id);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, window, [this, id = item.Id] { NotifyLeave(id); });
    Place(edit, item.Id);
    AddLabelled(site.grid, site.parent, item.Id, item.Label, edit);
}

/// A text that the program changes, aligned with the edits or centred across the columns.
void Dialog::Body::BuildControl(const Site& site, const Static& item)
{
    auto* text = new QLabel(detail::FromWindows1252(At(item.Id).text), site.parent);
    text->setTextFormat(Qt::PlainText);
    if (item.Columnar) text->setFont(FixedPitch(*site.parent));
    Place(text, item.Id);
    if (item.Centred && item.Label.empty()) {
        text->setAlignment(Qt::AlignHCenter);
        AddWide(site.grid, text, Qt::AlignHCenter);
    } else {
        AddLabelled(site.grid, site.parent, item.Id, item.Label, text);
    }
}

/// A wrapped paragraph across the columns.
void Dialog::Body::BuildControl(const Site& site, const Note& item)
{
    auto* note = MakeNote(detail::FromWindows1252(item.Text), site.parent);
    if (item.Id != 0) note->setText(detail::FromWindows1252(At(item.Id).text));
    Place(note, item.Id);
    AddWide(site.grid, note);
}

void Dialog::Body::BuildControl(const Site& site, const Check& item)
{
    QCheckBox* box = item.ThreeState ? new GreyableCheckBox(site.parent) : new QCheckBox(site.parent);
    box->setText(detail::FromWindows1252(item.Label));
    box->setTristate(item.ThreeState);
    box->setCheckState(NativeState(At(item.Id).check));
    ConnectButtonNotice(box, item.Id);
    Place(box, item.Id);
    AddWide(site.grid, box, Qt::AlignLeft);
}

/// A radio button, which excludes the others of its group.
void Dialog::Body::BuildControl(const Site& site, const Radio& item)
{
    auto* radio = new QRadioButton(detail::FromWindows1252(item.Label), site.parent);
    if (site.radios == nullptr) site.radios = new QButtonGroup(site.parent);
    site.radios->addButton(radio);
    radio->setChecked(At(item.Id).check == CheckState::Checked);
    ConnectButtonNotice(radio, item.Id);
    Place(radio, item.Id);
    AddWide(site.grid, radio, Qt::AlignLeft);
}

/// A list under its label, across the columns.
void Dialog::Body::BuildControl(const Site& site, const List& item)
{
    const Field& field = At(item.Id);
    auto* list = new QListWidget(site.parent);
    if (item.Columnar) list->setFont(FixedPitch(*site.parent));
    for (const std::string& line : field.items) list->addItem(detail::FromWindows1252(line));
    list->setCurrentRow(field.row);
    // A list without a current line keeps none when it takes the focus: a list whose choice acts at once must not act
    // before the user picks.
    if (field.row < 0) list->setCurrentIndex(QModelIndex());
    list->setFixedWidth(EditWidth(*list, item.Chars) + 20);
    list->setFixedHeight(list->fontMetrics().height() * std::max(item.VisibleRows, 2) + 8);
    QObject::connect(list, &QListWidget::currentRowChanged, window, [this, id = item.Id](int row) {
        At(id).row = row;
        Notify(id);
    });
    Place(list, item.Id);
    if (item.Label.empty()) {
        AddWide(site.grid, list);
    } else {
        auto* label = new QLabel(detail::FromWindows1252(item.Label), site.parent);
        if (item.Columnar) label->setFont(list->font());  // a heading over the columns
        label->setBuddy(list);
        labels[item.Id] = label;
        AddWide(site.grid, label);
        AddWide(site.grid, list);
    }
}

/// A button of the body, at the left of its row.
void Dialog::Body::BuildControl(const Site& site, const Button& item)
{
    auto* button = MakeButton(item, site.parent);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    site.grid->addLayout(row, site.grid->rowCount(), 0, 1, 3);
}

/// A group: a frame, with a caption or without, whose rows are a grid of their own.
void Dialog::Body::BuildControl(const Site& site, const Group& item)
{
    QWidget* frame = nullptr;
    if (item.Caption.empty()) {
        frame = new QWidget(site.parent);
    } else {
        frame = new QGroupBox(detail::FromWindows1252(At(item.Id).text), site.parent);
    }
    auto* inner = new QGridLayout(frame);
    if (item.Caption.empty()) inner->setContentsMargins(0, 0, 0, 0);
    inner->setColumnStretch(2, 1);
    QButtonGroup* own = nullptr;
    Build(inner, frame, item.Controls, own, site.column);
    // A frame made taller to stand level with the one beside it keeps its rows together at the top.
    inner->setRowStretch(inner->rowCount(), 1);
    Place(frame, item.Id);
    AddWide(site.grid, frame);
}

void Dialog::Body::BuildControl(const Site& site, const Picture& item)
{
    auto* picture = new PictureWidget(item, scale, site.parent);
    Place(picture, item.Id);
    AddWide(site.grid, picture, Qt::AlignCenter);
}

/// Columns side by side, whose rows stand level and stack where the screen is too narrow.
void Dialog::Body::BuildControl(const Site& site, const Columns& item)
{
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(static_cast<int>(std::lround(12 * scale)));
    columnRows.push_back(row);
    // The later columns line up with those of this row alone.
    const std::string own = site.column + '/' + std::to_string(columnRows.size()) + '.';
    std::vector<QGridLayout*> columns;
    for (std::size_t k = 0; k < item.Controls.size(); ++k) {
        auto* inner = new QGridLayout;
        inner->setColumnStretch(2, 1);
        // The first column stands where the rows above it do, and lines up with them.
        Build(inner, site.parent, item.Controls[k], site.radios, k == 0 ? site.column : own + std::to_string(k));
        columns.push_back(inner);
    }
    AlignRows(columns);
    for (QGridLayout* inner : columns) {
        inner->setRowStretch(inner->rowCount(), 1);
        row->addLayout(inner, 1);
    }
    site.grid->addLayout(row, site.grid->rowCount(), 0, 1, 3);
}

QPushButton* Dialog::Body::MakeButton(const Button& button, QWidget* parent)
{
    auto* push = new QPushButton(detail::FromWindows1252(At(button.Id).text), parent);
    if (button.Ends) {
        QObject::connect(push, &QPushButton::clicked, window, [this, id = button.Id] { window->done(id); });
    } else {
        ConnectButtonNotice(push, button.Id);
    }
    Place(push, button.Id);
    if (button.Default) bodyDefault = push;
    return push;
}

/// Brings the controls on show into line with the fields.
void Dialog::Body::ShowStates()
{
    for (const auto& [id, field] : fields) {
        QWidget* widget = Widget(id);
        if (widget == nullptr) continue;
        widget->setVisible(field.shown);
        widget->setEnabled(field.enabled);
        if (const auto label = labels.find(id); label != labels.end()) {
            label->second->setVisible(field.shown);
            label->second->setEnabled(field.enabled);
        }
    }
}

void Dialog::Body::ShowField(int id)
{
    QWidget* widget = Widget(id);
    if (widget == nullptr) return;
    const QSignalBlocker quiet(widget);
    const Field& field = fields.at(id);
    const QString text = detail::FromWindows1252(field.text);
    if (auto* edit = dynamic_cast<TextField*>(widget)) {
        edit->Show(text);
        edit->setCursorPosition(0);
        if (const auto chars = editChars.find(id); chars != editChars.end()) WidenToText(edit, chars->second);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setText(text);
        box->setCheckState(NativeState(field.check));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
        if (field.kind == Kind::Radio) {
            // An exclusive group refuses to clear its checked button, so a group left with none needs this.
            QButtonGroup* radios = button->group();
            const bool exclusive = radios != nullptr && radios->exclusive();
            if (exclusive) radios->setExclusive(false);
            button->setChecked(field.check == CheckState::Checked);
            if (exclusive) radios->setExclusive(true);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (list->count() != static_cast<int>(field.items.size())) {
            list->clear();
            for (const std::string& line : field.items) list->addItem(detail::FromWindows1252(line));
        } else {
            for (int row = 0; row < list->count(); ++row) {
                list->item(row)->setText(detail::FromWindows1252(field.items[row]));
            }
        }
        list->setCurrentRow(field.row);
        if (field.row < 0) {
            list->clearSelection();
            // A click selects its line after the change of the current line has been told, so a handler that
            // clears the list from that notice would leave the line lit: clear it again once the click is done.
            QTimer::singleShot(0, list, [list, &field] {
                if (field.row < 0) list->clearSelection();
            });
        }
    }
}

void Dialog::Body::ShowRadios(int group)
{
    for (const auto& [id, field] : fields) {
        if (field.kind == Kind::Radio && field.group == group) ShowField(id);
    }
}

namespace {

/// The widest control in a column of a grid, of the rows on show, and where the leftmost of them stands in the
/// content's coordinates; none for a grid without labelled rows.
struct ColumnExtent {
    int Left = 0, Width = 0;
};
std::optional<ColumnExtent> LabelColumn(const QGridLayout& grid, int column, const QWidget* content)
{
    std::optional<ColumnExtent> extent;
    for (int i = 0; i < grid.count(); ++i) {
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        grid.getItemPosition(i, &row, &col, &rowSpan, &colSpan);
        QLayoutItem* item = grid.itemAt(i);
        if (col != column || colSpan != 1 || item->isEmpty() || item->widget() == nullptr) continue;
        if (column == 0 && qobject_cast<QLabel*>(item->widget()) == nullptr) continue;
        const int left = item->widget()->mapTo(content, QPoint(0, 0)).x();
        if (!extent) extent = ColumnExtent{left, 0};
        extent->Left = std::min(extent->Left, left);
        extent->Width = std::max(extent->Width, item->sizeHint().width());
    }
    return extent;
}

}  // namespace

/// Watches the controls of a dialog on show: whatever changes their sizes fits the dialog to the screen again.
class FitWatch : public QObject {
public:
    explicit FitWatch(Dialog::Body& state) : state_(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched == state_.content) state_.QueueFit();
        // Once on show the frame of the window system is known, and the dialog is placed within the screen.
        if (event->type() == QEvent::Show && watched == state_.window) state_.QueueFit();
        return false;
    }

private:
    Dialog::Body& state_;
};

QSize Dialog::Body::ContentSize() const
{
    QLayout* grid = content->layout();
    grid->activate();
    QSize size = grid->totalSizeHint().expandedTo(grid->totalMinimumSize());
    if (grid->hasHeightForWidth()) size.setHeight(std::max(size.height(), grid->totalHeightForWidth(size.width())));
    return size;
}

namespace {

/// Lets the layouts take in what has changed in them, inner frames first.
void SettleLayouts()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

void Dialog::Body::AlignLabels()
{
    // From the controls' own widths each time, so that a fit undoes what an earlier one needed.
    for (auto& [column, grids] : alignedGrids) {
        for (QGridLayout* grid : grids) {
            grid->setColumnMinimumWidth(0, 0);
            grid->setColumnMinimumWidth(1, 0);
        }
    }
    // Each change moves what stands to its right: a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        // The grids are laid out at the controls' own size, inner frames too, so that each one's place is known.
        SettleLayouts();
        content->resize(ContentSize());
        content->layout()->invalidate();
        content->layout()->activate();
        for (QWidget* child : content->findChildren<QWidget*>()) {
            if (QLayout* inner = child->layout(); inner != nullptr && child->isVisibleTo(content)) {
                inner->invalidate();
                inner->activate();
            }
        }
        bool changed = false;
        for (auto& [column, grids] : alignedGrids) {
            // The fields of grids that stand in one column of the dialog begin at one place, below one another,
            // and those after them line up as well.
            std::vector<std::pair<QGridLayout*, int>> labelled;
            int fieldStart = 0, fieldWidth = 0;
            for (QGridLayout* grid : grids) {
                QWidget* frame = grid->parentWidget();
                if (frame == nullptr || (frame != content && !frame->isVisibleTo(content))) continue;
                const auto labels = LabelColumn(*grid, 0, content);
                if (!labels) continue;
                const int spacing = std::max(0, grid->horizontalSpacing());
                labelled.emplace_back(grid, labels->Left + spacing);
                fieldStart = std::max(fieldStart, labels->Left + labels->Width + spacing);
                if (const auto fields = LabelColumn(*grid, 1, content))
                    fieldWidth = std::max(fieldWidth, fields->Width);
            }
            if (labelled.size() < 2) continue;
            for (const auto& [grid, labelStart] : labelled) {
                if (grid->columnMinimumWidth(0) != fieldStart - labelStart) {
                    grid->setColumnMinimumWidth(0, fieldStart - labelStart);
                    changed = true;
                }
                if (grid->columnMinimumWidth(1) != fieldWidth) {
                    grid->setColumnMinimumWidth(1, fieldWidth);
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
    SettleLayouts();
}

void Dialog::Body::QueueFit()
{
    if (fitting || fitQueued || window == nullptr) return;
    fitQueued = true;
    QTimer::singleShot(0, window, [this] {
        fitQueued = false;
        Fit();
    });
}

void Dialog::Body::Fit()
{
    if (window == nullptr || content == nullptr || fitting) return;
    fitting = true;
    const QScreen* screen = window->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Room for the frame that the window system draws around the dialog: as it is once on show, and never less than
    // a title bar of the usual height and thin edges.
    const QRect frame = window->frameGeometry(), inside = window->geometry();
    const int titleBar = std::max(inside.top() - frame.top(), 32);
    const int edge = std::max({frame.bottom() - inside.bottom(), inside.left() - frame.left(), 4});
    const int roomWidth = available.width() - 2 * edge;
    const int roomHeight = available.height() - titleBar - edge;
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll->verticalScrollBar());

    // The area is laid out at its full size first, which scrolls it back to the top: it keeps the place it showed.
    const QPoint shown(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());

    // A scroll bar keeps a gap from the controls beside it.
    const int gap = static_cast<int>(std::lround(8 * scale));
    content->layout()->setContentsMargins(0, 0, 0, 0);

    // Side by side where the screen is wide enough; the columns stack where it is not, so that no value is cut.
    for (QBoxLayout* row : columnRows) row->setDirection(QBoxLayout::LeftToRight);
    AlignLabels();
    QSize wanted = ContentSize();
    scroll->setFixedSize(wanted);
    layout->activate();
    const QSize chrome = layout->totalSizeHint() - wanted;
    const auto tall = [&] { return wanted.height() + chrome.height() > roomHeight; };
    const auto wide = [&] { return wanted.width() + (tall() ? bar + gap : 0) + chrome.width() > roomWidth; };
    if (wide() && !columnRows.empty()) {
        for (QBoxLayout* row : columnRows) row->setDirection(QBoxLayout::TopToBottom);
        AlignLabels();
        wanted = ContentSize();
    }
    // A vertical scroll bar where the dialog is too tall, beside the controls rather than over them; a horizontal one
    // only where nothing narrower can be made.
    const bool scrollsDown = tall(), scrollsAcross = wide();
    if (scrollsDown) content->layout()->setContentsMargins(0, 0, gap, 0);
    const int width = std::min(wanted.width() + (scrollsDown ? bar + gap : 0), roomWidth - chrome.width());
    const int height = std::min(wanted.height() + (scrollsAcross ? bar : 0), roomHeight - chrome.height());
    scroll->setVerticalScrollBarPolicy(scrollsDown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(scrollsAcross ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(width, height);
    layout->activate();

    // What the changes have set going is done now, and sets no new fit going.
    SettleLayouts();
    scroll->horizontalScrollBar()->setValue(shown.x());
    scroll->verticalScrollBar()->setValue(shown.y());

    // Title bar and buttons within the screen.
    if (window->isVisible()) {
        const QSize size = window->size();
        const int left = available.left() + edge, top = available.top() + titleBar;
        const int x = std::clamp(inside.left(), left, std::max(left, available.right() + 1 - edge - size.width()));
        const int y = std::clamp(inside.top(), top, std::max(top, available.bottom() + 1 - edge - size.height()));
        if (x != inside.left() || y != inside.top()) {
            window->move(x - (inside.left() - frame.left()), y - (inside.top() - frame.top()));
        }
    }
    fitting = false;
}

void Dialog::Body::NotifyLeave(int id)
{
    const auto notice = leaveNotices.find(id);
    if (notice == leaveNotices.end() || !At(id).typed || leaving) return;
    // A message box that the notice opens takes the focus again: that is no second leaving.
    leaving = true;
    notice->second(*owner);
    leaving = false;
}

void Dialog::Body::Notify(int id)
{
    const auto notice = notices.find(id);
    if (notice == notices.end()) return;
    // What a button of the body writes, such as the results of a Compute, is brought into view once it is done.
    const bool button = At(id).kind == Kind::Button;
    if (button && buttonNotices++ == 0) written.clear();
    // The dialog is reached through the state that it owns; the notice gets the dialog itself.
    notice->second(*owner);
    if (button && --buttonNotices == 0) Reveal();
}

void Dialog::Body::Reveal()
{
    if (window == nullptr || written.empty()) return;
    // The dialog is first fitted to what the texts now hold, as large as the screen allows.
    SettleLayouts();
    Fit();
    QRect place;
    for (const int id : written) {
        const QWidget* widget = Widget(id);
        if (widget != nullptr && widget->isVisibleTo(content)) {
            place |= QRect(widget->mapTo(content, QPoint(0, 0)), widget->size());
        }
    }
    written.clear();
    if (place.isEmpty()) return;
    // With a line above for the headings of a table of results, and the field that has the focus as well where
    // both can be seen together.
    const int line = content->fontMetrics().height();
    place.adjust(0, -line, 0, 0);
    const QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && content->isAncestorOf(focused)) {
        const QRect both = place | QRect(focused->mapTo(content, QPoint(0, 0)), focused->size());
        if (both.height() <= scroll->viewport()->height() && both.width() <= scroll->viewport()->width()) {
            place = both;
        }
    }
    scroll->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1, place.height() / 2 + 1);
}

Dialog::Dialog(std::string caption, std::vector<Control> controls, std::vector<Button> buttons)
    : state_{std::make_unique<Body>()}
{
    state_->owner = this;
    state_->caption = std::move(caption);
    state_->controls = std::move(controls);
    state_->buttons = std::move(buttons);
    state_->Register(state_->controls, 0);
    for (const Button& button : state_->buttons) state_->Add(button.Id, {.kind = Kind::Button, .text = button.Text});
}

Dialog::Dialog(Dialog&& other) noexcept : state_{std::move(other.state_)}
{
    if (state_) state_->owner = this;
}

Dialog& Dialog::operator=(Dialog&& other) noexcept
{
    state_ = std::move(other.state_);
    if (state_) state_->owner = this;
    return *this;
}

Dialog::~Dialog() = default;

int Dialog::Run(Owner owner)
{
    Body& state = *state_;
    if (state.window != nullptr) throw std::logic_error(state.caption + " is already on show");

    QDialog window(detail::OwnerWidget(owner));
    window.setWindowTitle(detail::FromWindows1252(state.caption));
    window.setModal(true);
    state.scale = detail::TakeOwnersScale(&window, owner);
    state.window = &window;

    auto* content = new QWidget;
    content->setFont(window.font());
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(2, 1);
    QButtonGroup* radios = nullptr;
    state.bodyDefault = nullptr;
    state.columnRows.clear();
    state.alignedGrids.clear();
    state.editChars.clear();
    state.Build(grid, content, state.controls, radios, {});

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    QPushButton* answer = nullptr;
    for (const Button& button : state.buttons) {
        QPushButton* push = state.MakeButton(button, &window);
        if (button.Ends && answer == nullptr) answer = push;
        foot->addWidget(push);
    }
    if (state.bodyDefault != nullptr) answer = state.bodyDefault;

    // The controls stand in a scroll area that scrolls only where the screen is too small for them; the buttons stay
    // below it, always on the screen.
    auto* scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control: the area that holds them is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(&window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(scroll);
    // Only a button within the dialog becomes its lasting default, which focus moves give back.
    if (answer != nullptr) answer->setDefault(true);
    layout->addSpacing(static_cast<int>(std::lround(6 * state.scale)));
    layout->addLayout(foot);
    state.content = content;
    state.scroll = scroll;
    state.layout = layout;
    state.ShowStates();
    state.Fit();
    // Whatever changes the controls' sizes later, a choice that shows more of them or a longer result, fits the
    // dialog to the screen again.
    FitWatch watch(state);
    content->installEventFilter(&watch);
    window.installEventFilter(&watch);

    // The tab order is that of the description, and the focus starts in the first edit unless told otherwise.
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    for (const int id : state.order) {
        QWidget* widget = state.Widget(id);
        if (widget == nullptr || widget->focusPolicy() == Qt::NoFocus || qobject_cast<QGroupBox*>(widget)) continue;
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
        if (first == nullptr && qobject_cast<QLineEdit*>(widget) && state.fields.at(id).shown &&
            state.fields.at(id).enabled) {
            first = widget;
        }
    }
    if (QWidget* chosen = state.Widget(state.focus)) first = chosen;
    if (first != nullptr) {
        first->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(first)) edit->selectAll();
    }
    state.focus = 0;

    const int result = window.exec();

    // The typed texts stay for the next showing.
    for (auto& [id, field] : state.fields) {
        if (auto* edit = qobject_cast<QLineEdit*>(state.Widget(id))) field.text = detail::ToWindows1252(edit->text());
    }
    content->removeEventFilter(&watch);
    window.removeEventFilter(&watch);
    state.widgets.clear();
    state.labels.clear();
    state.columnRows.clear();
    state.alignedGrids.clear();
    state.content = nullptr;
    state.scroll = nullptr;
    state.layout = nullptr;
    state.window = nullptr;
    return result == QDialog::Rejected ? IdCancel : result;
}

const std::string& Dialog::Caption() const
{
    return state_->caption;
}

void Dialog::SetCaption(std::string caption)
{
    state_->caption = std::move(caption);
    if (state_->window != nullptr) state_->window->setWindowTitle(detail::FromWindows1252(state_->caption));
}

std::string Dialog::Text(int id) const
{
    return state_->At(id).text;
}

void Dialog::SetText(int id, std::string_view text)
{
    auto& field = state_->At(id);
    if (state_->buttonNotices > 0 && (field.kind == Kind::Static || field.kind == Kind::Note) && field.text != text) {
        state_->written.push_back(id);
    }
    field.text = text;
    field.exact.reset();
    state_->ShowField(id);
}

void Dialog::SetNumber(int id, NumberText number)
{
    auto& field = state_->At(id);
    field.text = std::move(number.Text);
    field.exact = number.Value;
    state_->ShowField(id);
}

std::optional<double> Dialog::Real(int id) const
{
    const auto& field = state_->At(id);
    if (field.exact) return field.exact;
    return ParseReal(field.text);
}

std::optional<int> Dialog::Integer(int id) const
{
    return ParseInteger(state_->At(id).text);
}

std::optional<int> Dialog::LongInteger(int id) const
{
    return ParseLongInteger(state_->At(id).text);
}

bool Dialog::Checked(int id) const
{
    return state_->At(id).check == CheckState::Checked;
}

CheckState Dialog::State(int id) const
{
    return state_->At(id).check;
}

void Dialog::SetChecked(int id, bool checked)
{
    if (state_->At(id).kind == Kind::Radio) {
        if (checked) {
            state_->SetRadio(id);
        } else {
            state_->At(id).check = CheckState::Unchecked;
        }
        state_->ShowRadios(state_->At(id).group);
    } else {
        SetState(id, checked ? CheckState::Checked : CheckState::Unchecked);
    }
}

void Dialog::SetState(int id, CheckState state)
{
    if (state_->At(id).kind == Kind::Radio) return SetChecked(id, state == CheckState::Checked);
    state_->At(id).check = state;
    state_->ShowField(id);
}

int Dialog::ChosenRadio(int groupId) const
{
    for (const int id : state_->order) {
        const auto& field = state_->fields.at(id);
        if (field.kind == Kind::Radio && field.group == groupId && field.check == CheckState::Checked) return id;
    }
    return 0;
}

int Dialog::Row(int listId) const
{
    return state_->At(listId).row;
}

void Dialog::End(int id)
{
    if (state_->window != nullptr) state_->window->done(id);
}

void Dialog::SetRow(int listId, int row)
{
    auto& field = state_->At(listId);
    field.row = row >= 0 && row < static_cast<int>(field.items.size()) ? row : -1;
    state_->ShowField(listId);
}

void Dialog::SetItems(int listId, std::vector<std::string> items)
{
    auto& field = state_->At(listId);
    field.items = std::move(items);
    if (field.row >= static_cast<int>(field.items.size())) field.row = -1;
    state_->ShowField(listId);
}

void Dialog::Show(int id, bool shown)
{
    state_->At(id).shown = shown;
    if (state_->window != nullptr) state_->ShowStates();
}

void Dialog::Enable(int id, bool enabled)
{
    state_->At(id).enabled = enabled;
    if (state_->window != nullptr) state_->ShowStates();
}

bool Dialog::Shown(int id) const
{
    return state_->At(id).shown;
}

bool Dialog::Enabled(int id) const
{
    return state_->At(id).enabled;
}

void Dialog::Focus(int id)
{
    state_->At(id);
    state_->focus = id;
    if (QWidget* widget = state_->Widget(id)) {
        widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    }
}

void Dialog::OnChange(int id, Notice notice)
{
    state_->At(id);
    state_->notices[id] = std::move(notice);
}

void Dialog::OnLeave(int id, Notice notice)
{
    state_->At(id);
    state_->leaveNotices[id] = std::move(notice);
}

std::vector<int> Dialog::Ids() const
{
    return state_->order;
}

struct DialogAccess {
    static QWidget* Widget(const Dialog& dialog) { return dialog.state_->window; }
    static double Scale(const Dialog& dialog) { return dialog.state_->scale; }
};

namespace detail {

QWidget* OwnerWidget(const Owner& owner)
{
    if (const Dialog* dialog = owner.OwnerDialog()) return DialogAccess::Widget(*dialog);
    return NativeWidget(owner.OwnerWindow());
}

double DialogScale(const Dialog& dialog)
{
    return DialogAccess::Scale(dialog);
}

}  // namespace detail
}  // namespace kesta::platform
