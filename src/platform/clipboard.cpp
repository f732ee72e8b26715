/*
 * Converts between the program's bytes and Qt's strings at each crossing; reading turns characters
 * outside the code page into "?".
 */
#include "platform/clipboard.h"

#include <QApplication>
#include <QClipboard>

#include "platform/detail/native.h"

namespace kesta::platform {

void SetClipboardText(std::string_view text)
{
    QApplication::clipboard()->setText(detail::FromWindows1252(text));
}

std::string ClipboardText()
{
    return detail::ToWindows1252(QApplication::clipboard()->text());
}

}  // namespace kesta::platform
