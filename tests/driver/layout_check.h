// What a user would find wrong with a dialog or message box on show: a part of it off the screen, a button out of
// reach, a field that cuts its text.
#pragma once

#include <QMap>
#include <QStringList>

class QWidget;

namespace kesta::drive {

/// Each fault of the box as it stands, in words; none for a box that is whole.
QStringList LayoutFaults(QWidget* box);

/// The texts of the box's results and other texts that the program writes, by control id.
QMap<QString, QString> ResultTexts(QWidget* box);

/// Each text that `button` wrote, changed from `before`, that lies outside the visible part of the box or of its
/// scroll area, where the user who pressed the button would not see it.
QStringList HiddenResults(QWidget* box, const QMap<QString, QString>& before, const QString& button);

}  // namespace kesta::drive
