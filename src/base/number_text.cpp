#include "base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/text.h"

namespace kesta {
namespace {

/// Whether a decimal number, written in full, is less than 1 in magnitude: its first digit that is not zero stands
/// after the point, once the exponent has moved it. Such a number that a double cannot hold is too small, not too
/// large.
bool IsBelowOne(std::string_view number)
{
    if (number.starts_with('-')) number.remove_prefix(1);
    const std::size_t mark = number.find_first_of("eE");
    const std::string_view digits = number.substr(0, mark);
    const std::string_view exponentText = mark == std::string_view::npos ? "0" : number.substr(mark + 1);
    long exponent = 0;
    const std::string_view power = exponentText.starts_with('+') ? exponentText.substr(1) : exponentText;
    // An exponent beyond the range of a long leaves no doubt either way.
    if (std::from_chars(power.data(), power.data() + power.size(), exponent).ec != std::errc{}) {
        return power.starts_with('-');
    }
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    // The power of ten of the first significant digit.
    const long place = first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
    return place + exponent < 0;
}

template <class Number>
std::optional<Number> Parse(std::string_view text)
{
    text = Trim(text);
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    Number value{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if constexpr (std::is_floating_point_v<Number>) {
        // A number too small for a double reads as zero, the double nearest to it, as the subnormal numbers read
        // as the nearest of them.
        if (error == std::errc::result_out_of_range && stop == end && IsBelowOne(text)) return 0.0;
    }
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

/// The library rounds exact halves to even. One step outwards sends them away from zero instead.
double NudgedOutwards(double value)
{
    return std::nextafter(value, 2 * value);
}

constexpr int MostDecimals = 40;

/// Room for any double in either notation.
using NumberBuffer = char[320 + MostDecimals];

char* FormatTo(NumberBuffer& buffer, double value, std::chars_format format, int decimals)
{
    return std::to_chars(buffer, std::end(buffer), value, format, std::clamp(decimals, 0, MostDecimals)).ptr;
}

std::string Format(double value, std::chars_format format, int decimals)
{
    NumberBuffer buffer;
    return {buffer, FormatTo(buffer, value, format, decimals)};
}

/// Magnitudes below 1e-99, which would need three exponent digits, are written as zero unless `keepTiny`.
char* ScientificTo(NumberBuffer& buffer, double value, int decimals, bool keepTiny = false)
{
    if (value == 0 || (!keepTiny && std::abs(value) < 1e-99)) value = 0;
    // A subnormal value has too few bits for the step to be small.
    const double magnitude = std::abs(value);
    if (decimals < 14 && magnitude < 1e300 && magnitude >= std::numeric_limits<double>::min()) {
        value = NudgedOutwards(value);
    }
    char* const end = FormatTo(buffer, value, std::chars_format::scientific, decimals);
    std::replace(buffer, end, 'e', 'E');
    return end;
}

/// Beyond this, fixed notation would show digits that a double does not hold.
constexpr double LargestFixed = 1e15;

std::optional<std::string_view> NonFiniteWord(double value)
{
    if (std::isnan(value)) return UndefinedText;
    if (std::isinf(value)) return value < 0 ? std::string_view{"-infinite"} : InfiniteText;
    return std::nullopt;
}

/// Scientific notation in `width` characters, or as few as the number needs: a sign or blank, a digit, the point,
/// the decimals and the exponent of two or three digits.
std::string ScientificInWidth(double value, int width)
{
    const int exponentDigits = std::abs(value) >= 9.5e99 ? 3 : 2;
    return PadLeft(Scientific(value, std::max(0, width - 5 - exponentDigits)), width);
}

/// Whether fixed decimals would show a number that is not 0 with fewer than two significant digits; without
/// decimals, whether they would show it as zero. Below 1e-99, which scientific notation writes as zero, it is zero.
bool HiddenByDecimals(double value, int decimals)
{
    const double magnitude = std::abs(value);
    return magnitude >= 1e-99 && magnitude < (decimals > 0 ? std::pow(10.0, 1 - decimals) : 0.5);
}

/// Whether two values differ within the 11 significant digits that the files hold; beyond them no label could show
/// the difference, and values a rounding apart would take 17 digits.
bool WorthTellingApart(double a, double b)
{
    return a != b && !(std::abs(a - b) <= 1e-11 * std::max(std::abs(a), std::abs(b)));
}

}  // namespace

std::optional<double> ParseReal(std::string_view text)
{
    const auto value = Parse<double>(text);
    return value && ReadsBackFromFile(*value) ? value : std::nullopt;
}

bool ReadsBackFromFile(double value)
{
    if (!std::isfinite(value)) return false;
    // Below the largest value of 11 digits nothing rounds up into an overflow; above it the written form decides.
    constexpr double LargestOfElevenDigits = 1.7976931348e308;
    if (std::abs(value) <= LargestOfElevenDigits) return true;
    const auto written = Parse<double>(FileReal(value));
    return written && std::isfinite(*written);
}

std::optional<int> ParseInteger(std::string_view text)
{
    return Parse<std::int16_t>(text);
}

std::optional<int> ParseLongInteger(std::string_view text)
{
    return Parse<std::int32_t>(text);
}

std::optional<int> ParseSaturatedInteger(std::string_view text)
{
    const std::string_view digits = Trim(text);
    if (const auto value = ParseLongInteger(digits)) return std::clamp(*value, -32768, 32767);
    const std::size_t start = !digits.empty() && (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
    if (digits.size() == start || digits.find_first_not_of("0123456789", start) != std::string_view::npos) {
        return std::nullopt;
    }
    return digits[0] == '-' ? -32768 : 32767;
}

namespace {

/// The significant digits that tell every double from its neighbours; any further digit is not the value's.
constexpr int DoubleDigits = std::numeric_limits<double>::max_digits10;

/// Fixed-point notation of a finite number, of any length, with no more digits than a double holds.
std::string FixedNotation(double value, int decimals)
{
    if (const double magnitude = std::abs(value); magnitude >= 1) {
        const int whole = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        decimals = std::min(decimals, std::max(0, DoubleDigits - whole));
    }
    // An exact half has no more binary places than the decimals shown plus one.
    const double scaled = std::ldexp(value, decimals + 1);
    if (std::abs(std::fmod(scaled, 2)) == 1 && std::abs(value) * std::pow(10, decimals) < 1e15) {
        value = NudgedOutwards(value);
    }
    std::string text = Format(value, std::chars_format::fixed, decimals);
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace

std::string Fixed(double value, int decimals)
{
    if (const auto word = NonFiniteWord(value)) return std::string{*word};
    if (std::abs(value) >= LargestFixed) return Scientific(value, std::clamp(decimals, 1, 10));
    return FixedNotation(value, decimals);
}

std::string Fixed(double value, int width, int decimals)
{
    if (const auto word = NonFiniteWord(value)) return PadLeft(*word, width);
    std::string text = FixedNotation(value, decimals);
    if (std::ssize(text) > width && std::abs(value) >= LargestFixed) return ScientificInWidth(value, width);
    return PadLeft(text, width);
}

std::string Scientific(double value, int decimals)
{
    if (const auto word = NonFiniteWord(value)) return std::string{*word};
    NumberBuffer buffer;
    return {buffer, ScientificTo(buffer, value, decimals)};
}

std::string ShownNumber(double value, int decimals)
{
    if (!HiddenByDecimals(value, decimals)) return Fixed(value, decimals);
    // In about the length that the fixed decimals take.
    return Scientific(value, std::clamp(decimals - 4, 1, 10));
}

std::string FixedOrScientific(double value, int width, int decimals)
{
    if (!HiddenByDecimals(value, decimals)) return Fixed(value, width, decimals);
    // A sign, a digit, the point and "E-07" leave the rest of the width for decimals.
    return PadLeft(Scientific(value, std::max(1, width - 7)), width);
}

std::string FittedNumber(double value, int width, int decimals)
{
    // Scientific notation takes about the width of the decimals, as a column of them does.
    const int scientificWidth = std::min(width, std::max(9, decimals + 3));
    if (HiddenByDecimals(value, decimals)) {
        return PadLeft(FixedOrScientific(value, scientificWidth, decimals), width);
    }
    const int fitting = ChooseDecimalPlaces(value, width, decimals);
    if (std::isfinite(value) && std::ssize(FixedNotation(value, fitting)) > width) {
        return PadLeft(ScientificInWidth(value, scientificWidth), width);
    }
    return Fixed(value, width, fitting);
}

std::string FileReal(double value)
{
    std::string text;
    AppendFileReal(text, value);
    return text;
}

void AppendFileReal(std::string& text, double value)
{
    constexpr std::ptrdiff_t Width = 17;
    NumberBuffer buffer;
    // A value too small for two exponent digits is written with three, as one too large is: read back as zero it
    // would change the lattice, and a checked one would open unchecked.
    const std::string_view number{buffer, ScientificTo(buffer, value, 10, true)};
    text.append(std::max<std::ptrdiff_t>(0, Width - std::ssize(number)), ' ');
    text += number;
}

std::vector<std::string> ShorterForms(double value, int decimals)
{
    std::vector<std::string> forms{ShownNumber(value, decimals)};
    const auto add = [&forms](std::string text) {
        if (text.size() < forms.back().size()) forms.push_back(std::move(text));
    };
    if (!std::isfinite(value)) return forms;
    // Fewer decimals as long as they do not hide the value, as 3 would hide 0.000514.
    for (int d = decimals - 1; d >= 0 && !HiddenByDecimals(value, d); --d) add(Fixed(value, d));
    for (int d = 10; d >= 0; --d) add(Scientific(value, d));
    return forms;
}

std::vector<std::string> FittedNumbersApart(std::span<const double> values, int width, int decimals,
                                            std::span<const int> axes)
{
    std::vector<std::string> texts(values.size());
    const auto apart = [&] {
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (std::size_t j = i + 1; j < values.size(); ++j) {
                if (!axes.empty() && axes[i] != axes[j]) continue;
                if (WorthTellingApart(values[i], values[j]) && Trim(texts[i]) == Trim(texts[j])) return false;
            }
        }
        return true;
    };
    // Eleven significant digits tell apart any two values worth it well before the last round.
    for (int more = 0; more <= 24; ++more) {
        int common = decimals + more;
        for (const double v : values) {
            if (std::isfinite(v)) common = std::min(common, ChooseDecimalPlaces(v, width + more, decimals + more));
        }
        for (std::size_t i = 0; i < values.size(); ++i) texts[i] = FittedNumber(values[i], width + more, common);
        if (apart()) break;
    }
    return texts;
}

int DecimalsTellingApart(std::span<const double> values, int decimals)
{
    const auto apart = [values](int d) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (std::size_t j = i + 1; j < values.size(); ++j) {
                if (WorthTellingApart(values[i], values[j]) && Fixed(values[i], d) == Fixed(values[j], d)) {
                    return false;
                }
            }
        }
        return true;
    };
    // Fixed notation tells every two doubles apart well before it runs out of decimals.
    while (decimals < MostDecimals && !apart(decimals)) ++decimals;
    return decimals;
}

int ChooseDecimalPlaces(double value, int width, int decimals)
{
    if (value < 0) decimals = std::max(0, std::min(decimals, width - 3));
    double limit = std::pow(10, std::max(0, width - 1 - decimals));
    for (; decimals > 0 && !(-limit / 10 < value && value < limit); --decimals) limit *= 10;
    return decimals;
}

}  // namespace kesta
