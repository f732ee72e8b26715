/*
 * Pushes a wait cursor on Qt's override stack and pops it again, so holders can nest.
 */
#include "platform/busy_cursor.h"

#include <QApplication>

namespace kesta::platform {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace kesta::platform
