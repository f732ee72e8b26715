/*
 * Converts between Qt strings and Windows-1252 bytes, and checks whether typed text can be kept.
 * Both directions share one table for bytes 0x80 to 0x9F; other bytes equal their code points. A
 * failed check shows nothing itself: it leaves a notice in a single shared slot, which a later
 * NoticeRefused call shows and empties.
 */
#include <QFile>
#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/detail/native.h"

namespace kesta::platform::detail {
namespace {

// Code points of bytes 0x80 to 0x9F; the five undefined bytes map to themselves.
constexpr std::array<char16_t, 32> HighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> Windows1252Byte(char32_t code)
{
    // Codes 0x80 to 0x9F must go through the table: U+0081 is found there, but U+0080 is not and
    // has no byte.
    if (code < 0x80 || (code >= 0xA0 && code < 0x100)) return static_cast<char>(code);
    const auto* found = std::find(HighControls.begin(), HighControls.end(), code);
    if (found == HighControls.end()) return std::nullopt;
    // The position in the table gives the byte: U+2122 stands at index 25, so it becomes 0x99.
    return static_cast<char>(0x80 + (found - HighControls.begin()));
}

}  // namespace

QString FromWindows1252(std::string_view text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        // Plain char may be signed, and a negative value would miss the range test and the table
        // index below.
        const auto byte = static_cast<unsigned char>(c);
        result.append(QChar(byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char16_t{byte}));
    }
    return result;
}

std::string ToWindows1252(const QString& text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    // By code point, so that a character beyond the first 65536 is one "?" and not two.
    for (const char32_t code : text.toUcs4()) result.push_back(Windows1252Byte(code).value_or('?'));
    return result;
}

bool FitsWindows1252(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    return std::ranges::all_of(codes, [](uint code) { return Windows1252Byte(code).has_value(); });
}

namespace {

/// What the first text refused since the last notice lacked, until it has been named.
std::optional<QString> refusal;

void Refuse(const QString& notice)
{
    // The first refusal wins; later ones are dropped until the slot is emptied.
    if (!refusal) refusal = notice;
}

}  // namespace

bool AcceptTyped(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    const auto unfit =
        std::ranges::find_if(codes, [](uint code) { return !Windows1252Byte(static_cast<char32_t>(code)); });
    if (unfit == codes.end()) return true;
    const auto code = static_cast<char32_t>(*unfit);
    Refuse(
        QStringLiteral("The character \u201C%1\u201D (U+%2) cannot be kept: texts of KESTA and its files hold only the "
                       "characters of the Windows-1252 code page.  It was not typed.")
            .arg(QString::fromUcs4(&code, 1), QString::number(code, 16).toUpper().rightJustified(4, u'0')));
    return false;
}

bool AcceptLength(const QString& text, qsizetype room, int limit)
{
    // Counted in code points, so a surrogate pair takes one place, as it becomes one byte in
    // ToWindows1252.
    const qsizetype length = text.toUcs4().size();
    // A room of zero or less refuses nothing.
    if (room <= 0 || length <= room) return true;
    Refuse(QStringLiteral("A text of %1 characters cannot be kept: this field holds at most %2.  It was not typed.")
               .arg(length)
               .arg(limit));
    return false;
}

void NoticeRefused(QWidget* near, double scale)
{
    if (!refusal) return;
    // Emptied before the warning is shown, so a refusal recorded meanwhile is kept for the next
    // call.
    const QString message = *std::exchange(refusal, std::nullopt);
    ShowWarning(near != nullptr ? near->window() : nullptr, scale, QStringLiteral("NOTICE"), message);
}

QString FromPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace kesta::platform::detail
