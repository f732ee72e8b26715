/*
 * Turns particle and map files into particles of the store, and the store back into text. Both
 * readers go through ReadGroups, which cuts the bytes into lines and fields, collects a fixed
 * number of fields, and lets a callable make each group a particle, an omission or a fault.
 * Accepted particles wait in a list and reach the store after the whole text has passed, so a
 * refusal leaves the store untouched. The writers put a separator behind every value, which the
 * readers' field splitting tolerates at the end of a line.
 */
#include "core/tracking/particle_files.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/number_text.h"
#include "base/text.h"

namespace kesta {
namespace {

constexpr char EndOfFileByte = 26;

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

bool IsControlByte(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20;
    // the cast keeps UTF-8 letters in a heading from counting as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    // Folds ASCII letters alone, so the result does not depend on the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `lower` must already be in lower case, since only `text` is folded.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Lower(text[i]) != lower[i]) return false;
    }
    return true;
}

bool StartsIgnoringCase(std::string_view text, std::string_view lower)
{
    return text.size() >= lower.size() && EqualsIgnoringCase(text.substr(0, lower.size()), lower);
}

/// A decimal number as written, whether or not a double can hold it: sign, digits with an optional point, exponent.
bool HasNumberSyntax(std::string_view text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // Digits before and after the point are counted together, so "5." and ".5" pass while "."
    // fails.
    int digits = 0;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        int exponent = 0;
        while (at < text.size() && IsDigit(text[at])) ++at, ++exponent;
        // An exponent mark needs at least one digit behind it: "1e" and "1e+" are not numbers.
        if (exponent == 0) return false;
    }
    return at == text.size();
}

/// The words that programs write for values that are not finite: NaN and infinities in their usual spellings, and
/// numbers too large for a double (one too small reads as zero).
bool IsNonFiniteWord(std::string_view text)
{
    // ReadGroups asks after ParseReal has given no value, so a word like 1e999 arrives here.
    // HoldsNumbers asks about fields without digits, which cannot pass this test.
    if (HasNumberSyntax(text)) return true;  // read only when it is not a finite number
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (EqualsIgnoringCase(text, "nan") || EqualsIgnoringCase(text, "inf") || EqualsIgnoringCase(text, "infinity")) {
        return true;
    }
    if (StartsIgnoringCase(text, "nan(") && text.ends_with(')')) return true;
    // 1.#INF, 1.#IND, 1.#QNAN and 1.#SNAN, perhaps with trailing digits.
    if (!StartsIgnoringCase(text, "1.#")) return false;
    text.remove_prefix(3);
    // None of these words begins another, so the first match decides. "-1.#IND00" has lost its
    // sign and "1.#" by now, matches "ind" and leaves "00", which is accepted.
    for (const std::string_view word : {"inf", "ind", "qnan", "snan"}) {
        if (!StartsIgnoringCase(text, word)) continue;
        const std::string_view rest = text.substr(word.size());
        for (const char c : rest) {
            if (!IsDigit(c)) return false;
        }
        return true;
    }
    return false;
}

/// One field of a line of numbers.
struct Field {
    // A view into the caller's bytes, valid while they live; FaultAt copies the quoted word into a
    // string of its own.
    std::string_view Text;
    std::optional<double> Value;  ///< none for a value that is not finite
};

/// The fields of a line between its separators.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSeparator(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsSeparator(line[at])) ++at;
        // A run of separators counts as one, so "1,,2" gives two fields, and separators at the end
        // of a line add none.
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

/// A line holds numbers when one of its fields has a digit or names a value that is not finite.
bool HoldsNumbers(const std::vector<std::string_view>& fields)
{
    // One digit anywhere is enough: "Turn 5" is a line of numbers, and its word "Turn" is then
    // refused. A line of "nan" words counts too, so lost particles are not mistaken for a heading.
    for (const std::string_view field : fields) {
        for (const char c : field) {
            if (IsDigit(c)) return true;
        }
        if (IsNonFiniteWord(field)) return true;
    }
    return false;
}

/// The bytes before byte 26, when nothing but blanks, line ends and more bytes 26 follow it.
std::string_view BeforeEndOfFile(std::string_view bytes)
{
    const std::size_t end = bytes.find(EndOfFileByte);
    if (end == std::string_view::npos) return bytes;
    // If anything else follows the first byte 26, the text is returned whole, and the control-byte
    // test in ReadGroups then reports the line as damaged.
    for (std::size_t i = end; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != EndOfFileByte && c != ' ' && c != '\t' && c != '\r' && c != '\n') return bytes;  // a damaged file
    }
    return bytes.substr(0, end);
}

/// A fault at `line`, quoting at most this many bytes of its text.
constexpr std::size_t QuotedLength = 40;

ParticleFileRead FaultAt(ParticleFileFault fault, int line, std::string_view word = {})
{
    ParticleFileRead read;
    read.Fault = fault;
    read.Line = line;
    read.Word = std::string{word.substr(0, QuotedLength)};
    return read;
}

// A finished particle held back until the rest of the file has been accepted.
struct Pending {
    Coordinate H, V;
    ParticleState State;
};

/// What one complete group of fields makes: a particle, one to leave out, or a fault.
struct Made {
    // Looked at before LeftOut; `Particle` counts only when there is neither a fault nor an
    // omission.
    ParticleFileFault Fault = ParticleFileFault::None;
    std::string_view Word;
    bool LeftOut = false;
    Pending Particle;
};

/// Reads groups of `width` numbers, each made into a particle by `make`.
template <class Make>
ParticleFileRead ReadGroups(ParticleStore& store, std::string_view bytes, int width, Make make)
{
    bytes = BeforeEndOfFile(WithoutByteOrderMark(bytes));
    // Commas and semicolons are not blanks here, so a file of nothing but those ends as NoParticle
    // instead of Empty.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) return FaultAt(ParticleFileFault::Empty, 0);

    std::vector<Pending> read;
    std::vector<Field> group;
    // `groupLine` is where the current particle begins, which may lie above `line` when it runs
    // over a line end.
    int groupLine = 0, line = 0;
    ParticleFileRead result;
    std::size_t at = 0;
    bool full = false;
    while (at < bytes.size() && !full) {
        // One line, up to CR LF, LF or CR.
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const std::string_view text = bytes.substr(at, end - at);
        at = end;
        // CR and a following LF are taken together, so CR LF counts as one line and the reported
        // line numbers stay right.
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        ++line;

        // Comes before headings are passed over, so a control byte in a heading refuses the file
        // as well.
        for (const char c : text) {
            if (IsControlByte(c)) return FaultAt(ParticleFileFault::Damaged, line);
        }
        const std::vector<std::string_view> fields = SplitFields(text);
        if (!HoldsNumbers(fields)) continue;  // a heading, a note or a blank line
        const bool goesOn = !group.empty();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string_view word = fields[i];
            if (goesOn && group.empty()) return FaultAt(ParticleFileFault::Layout, line, word);
            Field field{word, std::nullopt};
            if (word.size() > MaxParticleTokenLength) return FaultAt(ParticleFileFault::NotANumber, line, word);
            field.Value = ParseReal(word);
            // A word for a non-finite value stays in the group without a value, so it keeps its
            // column and the numbers behind it are not shifted.
            if (!field.Value && !IsNonFiniteWord(word)) return FaultAt(ParticleFileFault::NotANumber, line, word);
            if (group.empty()) groupLine = line;
            group.push_back(field);
            if (static_cast<int>(group.size()) < width) continue;
            const Made made = make(group);
            group.clear();
            // Reported at the line where the particle begins, even if the faulty number stands
            // further down.
            if (made.Fault != ParticleFileFault::None) return FaultAt(made.Fault, groupLine, made.Word);
            if (made.LeftOut) {
                // The old count is compared, so the line is set by the first omission and kept
                // through later ones.
                if (result.Skipped++ == 0) result.FirstSkippedLine = groupLine;
                continue;
            }
            read.push_back(made.Particle);
            if (store.ParticleCount + static_cast<int>(read.size()) + 1 > MaxParticles) {
                // Ends the loop instead of returning, so the particles gathered so far are still
                // appended below; the rest of the file is not looked at.
                result.Fault = ParticleFileFault::StoreFull;
                full = true;
                break;
            }
        }
    }
    if (!full && !group.empty()) return FaultAt(ParticleFileFault::Incomplete, groupLine);
    if (read.empty()) {
        ParticleFileRead none = FaultAt(ParticleFileFault::NoParticle, 0);
        // A count above 0 tells the caller that particles were there but all left out, as opposed
        // to a file of headings.
        none.Skipped = result.Skipped;
        none.FirstSkippedLine = result.FirstSkippedLine;
        return none;
    }
    // The one place where the store changes; every return with a refusal lies above it.
    for (const Pending& p : read) store.Append(p.H, p.V, p.State);
    result.Read = static_cast<int>(read.size());
    return result;
}

bool AnyNonFinite(const std::vector<Field>& group)
{
    for (const Field& field : group) {
        if (!field.Value) return true;
    }
    return false;
}

void Append(std::string& text, double value, char separator)
{
    AppendFileReal(text, value);
    text += separator;
}

}  // namespace

bool Refused(const ParticleFileRead& read)
{
    // StoreFull is a fault that still adds particles, so testing Fault against None alone would
    // misreport it as a refusal.
    return read.Fault != ParticleFileFault::None && read.Fault != ParticleFileFault::StoreFull;
}

ParticleFileRead ReadParticleCoordinates(ParticleStore& store, std::string_view bytes)
{
    return ReadGroups(store, bytes, ParticleFileWidth, [](const std::vector<Field>& g) {
        Made made;
        const Field& dpp = g[4];
        const Field& colourField = g[5];
        std::optional<int> colour;
        // Without a value the colour stays empty. AnyNonFinite then leaves the particle out,
        // before `*colour` is read.
        if (colourField.Value) {
            colour = ParseLongInteger(colourField.Text);
            if (!colour) return Made{.Fault = ParticleFileFault::NotAColour, .Word = colourField.Text};
        }
        // Tested ahead of AnyNonFinite, so a deviation of −1.5 refuses the file even if another
        // value of that particle is NaN.
        if (dpp.Value && !(*dpp.Value > -1)) {
            return Made{.Fault = ParticleFileFault::MomentumBelowLimit, .Word = dpp.Text};
        }
        if (AnyNonFinite(g)) {
            made.LeftOut = true;
            return made;
        }
        // The colour was read as a signed number; −1 becomes 0xFFFFFFFF, which ParticleFileText
        // writes as −1 again.
        made.Particle = {
            {*g[0].Value, *g[1].Value}, {*g[2].Value, *g[3].Value}, {*dpp.Value, static_cast<std::uint32_t>(*colour)}};
        return made;
    });
}

ParticleFileRead ReadMapParticles(ParticleStore& store, std::string_view bytes, double dpp)
{
    return ReadGroups(store, bytes, MapFileWidth, [dpp](const std::vector<Field>& g) {
        Made made;
        // Covers all ten numbers, so a particle is left out for a non-finite invariant too,
        // although just the first four are used.
        if (AnyNonFinite(g)) {
            made.LeftOut = true;
            return made;
        }
        made.Particle = {{*g[0].Value, *g[1].Value}, {*g[2].Value, *g[3].Value}, {dpp, YellowParticle}};
        return made;
    });
}

char ParticleFileSeparator(double formatOption)
{
    // An exact comparison: a value merely close to 3.2 gets the blank.
    if (formatOption == 3.2) return '\t';
    if (formatOption == 3.4) return ',';
    return ' ';
}

std::string ParticleFileText(const ParticleStore& store, char separator)
{
    std::string text;
    // A starting size of 100 bytes per particle, not a limit; the string grows if lines are
    // longer.
    text.reserve(static_cast<std::size_t>(store.ParticleCount) * 100);
    for (int i = 1; i <= store.ParticleCount; ++i) {
        Append(text, store.ParticlesH[i].Position, separator);
        Append(text, store.ParticlesH[i].Angle, separator);
        Append(text, store.ParticlesV[i].Position, separator);
        Append(text, store.ParticlesV[i].Angle, separator);
        Append(text, store.ParticleStates[i].MomentumDeviation, separator);
        // The colour is a 32-bit word, written as the signed number that the reader takes.
        text += std::to_string(static_cast<std::int32_t>(store.ParticleStates[i].Colour));
        text += separator;
        text += "\r\n";
    }
    return text;
}

std::string MapFileText(const ParticleStore& store, int points, const TwissPoint& at, char separator)
{
    std::string text;
    const double rootX = std::sqrt(at.BetaX), rootZ = std::sqrt(at.BetaZ);
    // Points count from 1, and the cap keeps the index below MaxTrackPoints whatever `points`
    // says.
    for (int t = 1; t <= std::min(points, MaxTrackPoints - 1); ++t) {
        const TrackPoint& p = store.BeamParticles[t];
        const double x = p.X.Position, xp = p.X.Angle, z = p.Z.Position, zp = p.Z.Angle;
        // Both beta values must be above 0, as their roots divide here. With beta 4, alpha 1, x =
        // 0.002 and x' = 0.001, xn is 0.001 and dxn is 0.001 + 0.002 = 0.003, so the invariant xn²
        // + dxn² is 1e-5.
        const double xn = x / rootX, dxn = at.AlphaX * x / rootX + rootX * xp;
        const double zn = z / rootZ, dzn = at.AlphaZ * z / rootZ + rootZ * zp;
        // The order is part of the format: ReadMapParticles takes the first four as coordinates,
        // and the number of values must equal MapFileWidth.
        for (const double value : {x, xp, z, zp, xn, dxn, zn, dzn, xn * xn + dxn * dxn, zn * zn + dzn * dzn}) {
            Append(text, value, separator);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace kesta
