// The text form that the program's files share: one value on each line, its meaning given by its place alone.
// Reader and writer are called alike, so one function template can describe a record for both.
#pragma once

#include <string>
#include <string_view>

#include "base/text_file.h"
#include "core/model/state.h"
#include "core/model/unit.h"

namespace kesta {

/// The number of units that a file's header gives. Reading refuses one that is negative, or more than a lattice holds,
/// as `UnitCountOutOfRange`.
struct UnitCountField {
    int Value = 0;
};

/// Takes values from the lines of a file. Lines end with CR LF or LF, and character 26 ends the file; a UTF-8
/// byte-order mark before the first line is passed over. A line that goes on after a carriage return, as the lines of
/// a file whose lines end with CR alone do, is refused as `CarriageReturnLines`.
/// After the first failure nothing more is read, so a caller may look at `Result` once, at the end.
class ValueReader {
public:
    /// `bytes` must outlive the reader.
    explicit ValueReader(std::string_view bytes);

    /// Reads one line into each field.
    void operator()(auto&... fields) { (Read(fields), ...); }

    /// Fails with `InvalidNumber` unless `plausible`.
    void Require(bool plausible);

    /// Nothing but blanks and line ends is left.
    bool AtEnd() const;

    /// `EndsEarly` if the file ended early, `InvalidNumber` if a number was malformed, not finite or implausible, or
    /// the cause of the unit count's or the line ends' refusal.
    IoResult Result() const { return result_; }
    bool Ok() const { return result_ == IoResult::Ok; }

private:
    void Read(double& value);
    void Read(int& value);
    void Read(bool& value);
    void Read(char& letter);
    void Read(UnitCountField& count);
    void Read(TypeKeyword& type) { type = NextLine(); }
    /// The whole line, however long; it lives as long as the bytes.
    void Read(std::string_view& text) { text = NextLine(); }
    template <int Capacity>
    void Read(BoundedText<Capacity>& text)
    {
        text = NextLine();
    }

    std::string_view NextLine();
    std::string_view NextToken();

    std::string_view rest_;
    IoResult result_ = IoResult::Ok;
};

/// Composes a file in memory, with CR LF line ends.
class ValueWriter {
public:
    /// Writes one line for each field.
    void operator()(const auto&... fields) { (Write(fields), ...); }

    const std::string& Bytes() const { return bytes_; }

    /// Makes room for about `lines` lines, which saves copying a large file as it grows.
    void Reserve(std::size_t lines) { bytes_.reserve(lines * LineSize); }

    /// `InvalidNumber` if a number was written that a reader would refuse.
    IoResult Result() const { return result_; }
    /// The line, counted from 1, of the first such number; 0 if there is none.
    int RefusedLine() const { return refusedLine_; }

    /// Replaces the file at `path`, but never by one that could not be read again.
    [[nodiscard]] IoResult Save(const std::filesystem::path& path) const;

private:
    static constexpr std::size_t LineSize = 19;  ///< a real and its line end

    void Write(double value);
    void Write(int value);
    void Write(bool value) { Write(value ? 1 : 0); }
    void Write(char letter);
    void Write(const TypeKeyword& type) { Write(type.View()); }
    void Write(std::string_view text);

    std::string bytes_;
    IoResult result_ = IoResult::Ok;
    int lines_ = 0;
    int refusedLine_ = 0;
};

/// The six lines with which lattice, kick and design files begin.
void TransferHeader(auto& lines, auto& header, auto& code, auto& count)
{
    lines(header.LatticeDate, header.LatticeName, header.MachineKind, header.LatticeTitle, code, count);
}

}  // namespace kesta
