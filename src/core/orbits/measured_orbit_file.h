// The monitor readings of a real machine, one plane's closed orbit [m] at its monitors in beam order. The file has no
// structure: a reading is a run of the bytes 0-9 + - . E e $ and the zero byte, and every other byte separates them,
// but for the words NaN, inf and infinity, which are readings that are no number.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "core/model/model.h"

namespace kesta {

/// The most characters of one reading.
inline constexpr int MaxReadingLength = 32;

enum class MeasuredOrbitFault {
    None,
    Io,               ///< the file could not be read
    NotANumber,       ///< a reading is no number (such as NaN), or longer than 32 characters
    TooManyReadings,  ///< more readings than monitors of the plane
    TooFewReadings,   ///< a monitor without a reading
};

struct MonitorReading {
    int Unit = 0;
    double Position = 0;  ///< [m]

    bool operator==(const MonitorReading&) const = default;
};

struct MeasuredOrbit {
    MeasuredOrbitFault Fault = MeasuredOrbitFault::None;
    IoResult Io = IoResult::Ok;
    std::vector<MonitorReading> Readings;  ///< those read before a fault
};

/// Gives each reading of `bytes` to the next monitor of the plane.
MeasuredOrbit ParseMeasuredOrbit(const Lattice& lattice, Plane plane, std::string_view bytes);

/// Reads the file and, only if it suits the monitors, makes it the orbit in memory: both planes' orbits become 0 but
/// for the readings, the kicks are cleared and count as dipole kicks, the measured orbit is valid and from linear
/// optics, and the path is kept. Any fault changes nothing.
MeasuredOrbit ReadMeasuredOrbitFile(Model& model, Plane plane, const std::filesystem::path& path);

/// The same from the bytes of a file.
MeasuredOrbit ReadMeasuredOrbit(Model& model, Plane plane, std::string_view bytes);

}  // namespace kesta
