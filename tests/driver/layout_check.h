// What a user would find wrong with a dialog or message box on show: a part of it off the screen, a button out of
// reach, a field that cuts its text.
#pragma once

#include <QStringList>

class QWidget;

namespace kesta::drive {

/// Each fault of the box as it stands, in words; none for a box that is whole.
QStringList LayoutFaults(QWidget* box);

}  // namespace kesta::drive
