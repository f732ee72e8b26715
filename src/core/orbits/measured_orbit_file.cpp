/*
 * Turns loose bytes into monitor readings and, if they match the monitors one to one, into the
 * orbit in memory. The parser walks the bytes and the lattice side by side, one reading to one
 * monitor, and touches no model. The model is changed only after a parse without fault, and the
 * path is recorded last.
 */
#include "core/orbits/measured_orbit_file.h"

#include "base/number_text.h"
#include "base/text.h"
#include "core/model/kicks.h"
#include "core/model/unit_search.h"

namespace kesta {
namespace {

bool IsReadingByte(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || c == '$' || c == '\0';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// The length of a word at `at` that other programs write for a reading that is no number, such as "NaN" or "inf";
/// 0 if there is none. Taken as a separator, it would give its monitor the next reading.
std::size_t NotANumberWord(std::string_view bytes, std::size_t at)
{
    if (at > 0 && IsLetter(bytes[at - 1])) return 0;
    std::size_t end = at;
    while (end < bytes.size() && IsLetter(bytes[end])) ++end;
    const std::string word = ToUpper(bytes.substr(at, end - at));
    return word == "NAN" || word == "INF" || word == "INFINITY" ? end - at : 0;
}

}  // namespace

MeasuredOrbit ParseMeasuredOrbit(const Lattice& lattice, Plane plane, std::string_view bytes)
{
    MeasuredOrbit result;
    int unit = 1;  // from where the next monitor is sought
    const auto nextMonitor = [&] {
        while (unit <= lattice.UnitCount && !IsPickup(lattice.Kind(unit), plane)) ++unit;
        return unit <= lattice.UnitCount ? unit : 0;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t word = NotANumberWord(bytes, i);
        if (!IsReadingByte(bytes[i]) && word == 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // Reading bytes directly behind the word belong to the same reading, so "NaN0" is one
        // reading and not two.
        if (word > 0) i += word;
        while (i < bytes.size() && IsReadingByte(bytes[i])) ++i;
        const std::string_view text = bytes.substr(start, i - start);
        // The monitor is sought before the text is parsed, so a surplus reading gives
        // `TooManyReadings` even if it is no number.
        const int monitor = nextMonitor();
        if (monitor == 0) {
            result.Fault = MeasuredOrbitFault::TooManyReadings;
            return result;
        }
        // A zero byte is part of the run but never of a number, so a run that holds one is refused
        // whole.
        const std::optional<double> value = text.size() <= MaxReadingLength && text.find('\0') == std::string_view::npos
                                                ? ParseReal(text)
                                                : std::nullopt;
        if (!value) {
            result.Fault = MeasuredOrbitFault::NotANumber;
            return result;
        }
        result.Readings.push_back({monitor, *value});
        // `nextMonitor` stops on the monitor it found; without this step the next reading would go
        // to it again. With monitors at units 4 and 9, "1.5;2e-3" gives 1.5 to unit 4 and 0.002 to
        // unit 9.
        ++unit;
    }
    if (nextMonitor() != 0) result.Fault = MeasuredOrbitFault::TooFewReadings;
    return result;
}

MeasuredOrbit ReadMeasuredOrbit(Model& model, Plane plane, std::string_view bytes)
{
    MeasuredOrbit result = ParseMeasuredOrbit(model.Lattice, plane, bytes);
    if (result.Fault != MeasuredOrbitFault::None) return result;
    Orbit& orbit = model.Orbit;
    const int n = model.Lattice.UnitCount;
    // Slot n + 1, behind the last unit, is cleared too, so that nothing of the former orbit stays
    // there.
    for (int k = 1; k <= n + 1; ++k) orbit.OrbitX[k] = orbit.OrbitZ[k] = {};
    UnitArray<Coordinate>& readings = InPlane(plane, orbit.OrbitX, orbit.OrbitZ);
    for (const MonitorReading& reading : result.Readings) readings[reading.Unit].Position = reading.Position;
    PurgeKicks(orbit);
    SetResultValid(model, Result::DipoleKicks);
    SetResultValid(model, Result::MeasuredOrbit);
    orbit.LinearOpticsOrbit = true;
    return result;
}

MeasuredOrbit ReadMeasuredOrbitFile(Model& model, Plane plane, const std::filesystem::path& path)
{
    const FileContents file = ReadWholeFile(path);
    if (file.Result != IoResult::Ok) return {.Fault = MeasuredOrbitFault::Io, .Io = file.Result};
    MeasuredOrbit result = ReadMeasuredOrbit(model, plane, file.Bytes);
    if (result.Fault == MeasuredOrbitFault::None) model.Settings.FilePaths[FileKind::MeasuredOrbit] = path;
    return result;
}

}  // namespace kesta
