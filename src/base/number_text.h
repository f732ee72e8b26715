// The one reader and the one writer of numbers. Neither knows of locales; rounding is half away from zero.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

/// A finite decimal number that the files can hold (see `ReadsBackFromFile`). Surrounding blanks and a leading "+"
/// are allowed; "inf" and "nan" are not, nor is a number too large for a double. One too small for a double reads as
/// zero.
std::optional<double> ParseReal(std::string_view text);

/// Whether `FileReal` writes the value in a form that reads back as a number: a finite value that its 11 significant
/// digits do not round beyond the largest double, as they round 1.79769313486e308 up to 1.7976931349E+308.
bool ReadsBackFromFile(double value);

/// A whole number of the 16-bit range, which is what files and most input fields hold.
std::optional<int> ParseInteger(std::string_view text);

/// A whole number of the 32-bit range.
std::optional<int> ParseLongInteger(std::string_view text);

/// A whole number as typed, of any length; one beyond the 16-bit range is as large as that range allows, with its
/// sign. Counts typed into dialogs are read so, and a huge one is then refused as too large rather than unreadable.
std::optional<int> ParseSaturatedInteger(std::string_view text);

/// What the writers below show in place of a value that is not a finite number: NaN is "undefined", an infinity
/// "infinite" or "-infinite". No text of the program shows "nan" or "inf".
inline constexpr std::string_view UndefinedText = "undefined", InfiniteText = "infinite";

/// Fixed-point notation, such as "-12.500". What rounds to zero has no sign. No digit beyond the 17 significant
/// ones that a double holds: fewer decimals for a large number. From 1e15 on, where fixed notation would show digits
/// that a double does not hold (up to 309 of them), scientific notation with as many decimals, at least 1 and at
/// most 10. These rules hold for every writer below.
std::string Fixed(double value, int decimals);

/// The same, right-justified in at least `width` characters; a number from 1e15 on in scientific notation in
/// `width` characters, or in as few as it needs.
std::string Fixed(double value, int width, int decimals);

/// Fixed-point notation in `width` characters, unless the decimals would show a number that is not 0 with fewer than
/// two significant digits (with no decimals, as zero): they would show it as zero or round most of it away, as 6
/// decimals do 5.28E-07 and 5.7E-06. Then scientific notation in the same width. An exact zero stays fixed.
std::string FixedOrScientific(double value, int width, int decimals);

/// A value as messages, dialogs and edits show it: with `decimals`, unless they would hide it, as
/// `FixedOrScientific` tells; then in scientific notation of about the same length, such as "-2.180E-07" for 6.
std::string ShownNumber(double value, int decimals);

/// A value in a field of `width`, as table cells and panels show it: with `decimals`, or as many of them as fit.
/// A number that the decimals would hide, as `FixedOrScientific` tells, and one of which not even the whole part
/// fits are in scientific notation in about the width that the decimals take (no less than 9 characters),
/// right-justified in the field.
std::string FittedNumber(double value, int width, int decimals);

/// Scientific notation, such as "1.250E-01". −0 and magnitudes below 1e-99 are written as zero.
std::string Scientific(double value, int decimals);

/// The 17-character form of the program's files, such as " 1.2500000000E-01". A magnitude of 1e100 or more, or
/// one below 1e-99, has a three-digit exponent in place of the blank before a positive value; −0 is written as zero.
std::string FileReal(double value);

/// The same at the end of `text`, for writers of long files.
void AppendFileReal(std::string& text, double value);

/// The most decimals, `decimals` at most, with which `value` fits into `width` characters.
int ChooseDecimalPlaces(double value, int width, int decimals);

/// The forms of a value from the fullest to the shortest, each shorter than the one before, for a box that holds
/// what fits: as `ShownNumber` writes it with `decimals`, then with fewer decimals as long as they do not hide it,
/// then in scientific notation with fewer decimals down to none. 123456789.123 with 3 decimals runs from
/// "123456789.123" through "123456789" to "1.23E+08" and "1E+08"; -5.14e-4 with 6 from "-0.000514" to "-5E-04".
std::vector<std::string> ShorterForms(double value, int decimals);

/// Values shown together, as the ends of an axis or the labels of a grid: each as `FittedNumber` writes it in `width`
/// with the decimals that all of them fit with, and with one character and one decimal more at a time until values
/// that differ read differently. Only values of the same axis are told apart where `axes` gives each value's axis,
/// and only values that differ within 11 significant digits, the most that the files hold.
std::vector<std::string> FittedNumbersApart(std::span<const double> values, int width, int decimals,
                                            std::span<const int> axes = {});

/// The decimals, `decimals` or more, with which `Fixed` writes any two different values of `values` differently:
/// 4 decimals write 4.22999 and 4.23001 alike as "4.2300", 5 tell them apart. Values that differ only beyond 11
/// significant digits count as equal.
int DecimalsTellingApart(std::span<const double> values, int decimals);

}  // namespace kesta
