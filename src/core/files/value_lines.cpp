#include "core/files/value_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/number_text.h"
#include "base/text.h"
#include "core/model/lattice.h"

namespace kesta {
namespace {

constexpr char EndOfFileMark = 26;
constexpr std::string_view LineEnd = "\r\n";

/// What a letter field holds when its line is empty.
constexpr char NoLetter = '\r';

bool IsSeparator(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

/// A byte that no text editor or writer of the program puts into a line: a sign of damage, such as a disk block of
/// zeros in the middle of a file. Tabs and the carriage return of a line end are allowed.
bool IsControlByte(char c)
{
    return static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\r' && c != '\n';
}

/// Whether a line that holds a number, together with the empty lines before it, is whole: no control byte anywhere
/// and nothing but blanks after a carriage return, so that no digit of the value can hide behind a separator.
bool IsWholeValueText(std::string_view text)
{
    if (std::ranges::any_of(text, IsControlByte)) return false;
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
        const std::size_t lineEnd = std::min(text.find('\n', cr), text.size());
        if (!std::ranges::all_of(text.substr(cr, lineEnd - cr), IsSeparator)) return false;
    }
    return true;
}

}  // namespace

ValueReader::ValueReader(std::string_view bytes)
    : rest_{WithoutByteOrderMark(bytes.substr(0, bytes.find(EndOfFileMark)))}
{
}

void ValueReader::Require(bool plausible)
{
    if (Ok() && !plausible) result_ = IoResult::InvalidNumber;
}

bool ValueReader::AtEnd() const
{
    return std::ranges::all_of(rest_, IsSeparator);
}

void ValueReader::Read(double& value)
{
    const auto number = ParseReal(NextToken());
    Require(number.has_value());
    value = number.value_or(0);
}

void ValueReader::Read(int& value)
{
    const auto number = ParseInteger(NextToken());
    Require(number.has_value());
    value = number.value_or(0);
}

void ValueReader::Read(bool& value)
{
    int number = 0;
    Read(number);
    value = number == 1;
}

void ValueReader::Read(UnitCountField& count)
{
    // Read whatever its size, so that a count too large for the file's integers is named for what it is.
    const auto number = ParseSaturatedInteger(NextToken());
    Require(number.has_value());
    count.Value = number.value_or(0);
    if (Ok() && (count.Value < 0 || count.Value > MaxUnits)) result_ = IoResult::UnitCountOutOfRange;
}

void ValueReader::Read(char& letter)
{
    const std::string_view line = NextLine();
    letter = line.empty() ? NoLetter : line.front();
}

std::string_view ValueReader::NextLine()
{
    if (Ok() && rest_.empty()) result_ = IoResult::EndsEarly;
    if (!Ok()) return {};
    const std::string_view line = rest_.substr(0, rest_.find('\n'));
    rest_.remove_prefix(std::min(line.size() + 1, rest_.size()));
    const std::size_t cr = std::min(line.find('\r'), line.size());
    // Text behind a carriage return is the next line of a file whose lines end with CR alone.
    if (!std::ranges::all_of(line.substr(cr), IsSeparator)) {
        result_ = IoResult::CarriageReturnLines;
        return {};
    }
    return line.substr(0, cr);
}

std::string_view ValueReader::NextToken()
{
    const std::string_view before = rest_;
    rest_ = {std::ranges::find_if_not(rest_, IsSeparator), rest_.end()};
    const std::string_view line = NextLine();
    // What is passed over must be blanks: a control byte would end the number early, or hide a line of it.
    Require(IsWholeValueText(before.substr(0, before.size() - rest_.size())));
    return {line.begin(), std::ranges::find_if(line, IsSeparator)};
}

IoResult ValueWriter::Save(const std::filesystem::path& path) const
{
    return result_ == IoResult::Ok ? WriteWholeFile(path, bytes_) : result_;
}

void ValueWriter::Write(double value)
{
    if (!ReadsBackFromFile(value)) {
        if (result_ == IoResult::Ok) refusedLine_ = lines_ + 1;
        result_ = IoResult::InvalidNumber;
    }
    static const std::string zero = FileReal(0);  // most numbers of a lattice
    bytes_.append(value == 0 ? zero : FileReal(value)).append(LineEnd);
    ++lines_;
}

void ValueWriter::Write(int value)
{
    if (!std::in_range<std::int16_t>(value)) {
        if (result_ == IoResult::Ok) refusedLine_ = lines_ + 1;
        result_ = IoResult::InvalidNumber;
    }
    bytes_.append(std::to_string(value)).append(LineEnd);
    ++lines_;
}

void ValueWriter::Write(char letter)
{
    Write(std::string_view{&letter, letter == NoLetter ? 0U : 1U});
}

void ValueWriter::Write(std::string_view text)
{
    // A pasted line break would shift the meaning of every later line.
    for (const char c : text) bytes_ += c == '\r' || c == '\n' || c == EndOfFileMark ? ' ' : c;
    bytes_ += LineEnd;
    ++lines_;
}

}  // namespace kesta
