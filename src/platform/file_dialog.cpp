#include "platform/file_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"

namespace kesta::platform {
namespace {

std::filesystem::path ToPath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

/// "*.lat" as "*.[lL][aA][tT]", which the chooser matches whatever the file system's rule for case.
QString AnyCase(const std::string& mask)
{
    QString pattern;
    for (const QChar c : QString::fromStdString(mask)) {
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            pattern += QString("[%1%2]").arg(c.toLower(), c.toUpper());
        } else {
            pattern += c;
        }
    }
    return pattern;
}

bool HasWildCards(const std::filesystem::path& name)
{
    return name.native().find_first_of("*?") != std::string::npos;
}

/// A symbolic link that leads to no file, as one of a loop does.
bool LinkToNothing(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) &&
           !std::filesystem::exists(path, error);
}

/// Qt's chooser, whose questions before it accepts a name stand at the chooser's scale, as every other box of the
/// program does; Qt's own boxes keep the desktop's size. The texts are Qt's. It answers the file that it accepted:
/// what Qt answers once a box has been shown, or the chooser has closed, is worked out afresh from the list and the
/// name field, and is the folder on show when neither names a file any more.
class ScaledFileDialog : public QFileDialog {
public:
    ScaledFileDialog(QWidget* owner, const QString& caption) : QFileDialog(owner, caption) {}
    double Scale = 1;

    /// The file accepted, or none.
    const QString& Chosen() const { return chosen_; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return QFileDialog::accept();
        const QString file = files.front();
        const QFileInfo chosen(file);
        if (fileMode() == ExistingFile && LinkToNothing(ToPath(file))) {
            // Qt's own "File not found." would hide why a link leads nowhere: the reader names the cause.
            return Accept(file);
        }
        if (acceptMode() == AcceptSave && fileMode() == AnyFile && chosen.exists() && !chosen.isDir()) {
            // Qt asks no more: the chooser's overwrite check is off.
            const QString question = tr("%1 already exists.\nDo you want to replace it?").arg(chosen.fileName());
            if (!detail::AskWarning(this, Scale, windowTitle(), question)) return;
            return Accept(file);
        }
        if (fileMode() == ExistingFile && !chosen.exists() && !file.startsWith(QLatin1Char('$'))) {
            // A name that begins with "$" is a variable of the environment, which Qt looks up itself.
            const QString message = tr("%1\nFile not found.\nPlease verify the correct file name was given.");
            detail::ShowWarning(this, Scale, windowTitle(), message.arg(chosen.fileName()));
            return;
        }
        const auto connection =
            connect(this, &QFileDialog::fileSelected, this, [this](const QString& selected) { chosen_ = selected; });
        QFileDialog::accept();
        disconnect(connection);
    }

private:
    void Accept(const QString& file)
    {
        chosen_ = file;
        QDialog::accept();
    }

    QString chosen_;
};

}  // namespace

PathText TextOfPath(const std::filesystem::path& path)
{
    const QString text = detail::FromPath(path);
    return {detail::ToWindows1252(text), !detail::FitsWindows1252(text)};
}

std::optional<ChosenFile> ChooseFile(Owner owner, const FileChoice& choice)
{
    ScaledFileDialog dialog(detail::OwnerWidget(owner), detail::FromWindows1252(choice.Caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the chooser asks at its own scale
    dialog.Scale = detail::TakeOwnersScale(&dialog, owner);
    dialog.setAcceptMode(choice.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.Mask.empty()) {
        const QString mask = QString::fromStdString(choice.Mask);
        dialog.setNameFilters({QString("%1 (%2)").arg(mask, AnyCase(choice.Mask)), QString("* (*)")});
    }
    if (choice.DefaultExtension.size() > 1)
        dialog.setDefaultSuffix(QString::fromStdString(choice.DefaultExtension.substr(1)));

    std::error_code error;
    const std::filesystem::path start = std::filesystem::absolute(choice.Start, error);
    const std::filesystem::path folder = start.parent_path();
    if (!error && std::filesystem::is_directory(folder, error)) {
        dialog.setDirectory(detail::FromPath(folder));
        if (!HasWildCards(start.filename()) && !start.filename().empty())
            dialog.selectFile(detail::FromPath(start.filename()));
    } else {
        dialog.setDirectory(QDir::currentPath());
    }

    // The options go below the chooser's own controls.
    QButtonGroup options;
    if (!choice.Options.empty() || !choice.Notes.empty()) {
        auto* box = new QGroupBox(detail::FromWindows1252(choice.OptionsCaption), &dialog);
        auto* column = new QVBoxLayout(box);
        for (const Radio& option : choice.Options) {
            auto* button = new QRadioButton(detail::FromWindows1252(option.Label), box);
            button->setObjectName(QString::number(option.Id));
            button->setChecked(option.On);
            options.addButton(button, option.Id);
            column->addWidget(button, 0, Qt::AlignLeft);  // a click on its middle lands on its text
        }
        for (const std::string& note : choice.Notes) {
            auto* label = new QLabel(detail::FromWindows1252(note), box);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
        } else {
            dialog.layout()->addWidget(box);
        }
    }

    // Room for the list of files above the options, at the window's scale; on a screen of 768 lines it fits whole.
    const double scale = std::max(0.75, detail::WidgetScale(owner.OwnerWindow()));
    QSize size(static_cast<int>(820 * scale),
               static_cast<int>((choice.Options.empty() && choice.Notes.empty() ? 480 : 620) * scale));
    if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    // The list's columns and the places beside it are as wide as their texts at that scale, not Qt's defaults.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // The icons of the places, of "Look in" and of the buttons beside it are as high as a line of text. The chooser
    // sets some of them as it is shown, so they are set again once it is on the screen.
    const auto iconsToScale = [&dialog] {
        const int icon = dialog.fontMetrics().height();
        if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
            places->setIconSize(QSize(icon, icon));
            places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + icon / 2);
            // The list of files takes the rest.
            auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
            const QList<int> sizes = splitter != nullptr ? splitter->sizes() : QList<int>{};
            if (sizes.size() == 2 && sizes[0] + sizes[1] > 2 * places->minimumWidth()) {
                splitter->setSizes({places->minimumWidth(), sizes[0] + sizes[1] - places->minimumWidth()});
            }
        }
        if (auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
            lookIn->setIconSize(QSize(icon, icon));
        }
        for (auto* button : dialog.findChildren<QToolButton*>()) {
            button->setIconSize(QSize(icon, icon));
            button->setMinimumSize(button->sizeHint());
        }
    };
    iconsToScale();
    QTimer::singleShot(0, &dialog, iconsToScale);

    if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return std::nullopt;
    return ChosenFile{.Path = ToPath(dialog.Chosen()), .Option = std::max(options.checkedId(), 0)};
}

}  // namespace kesta::platform
