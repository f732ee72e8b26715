#include "core/tracking/particle_files.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/number_text.h"

namespace kesta {
namespace {

bool IsNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || c == '$' || c == '\0';
}

/// The next run of number bytes from `at` on, or an empty view at the end.
std::string_view NextToken(std::string_view bytes, std::size_t& at)
{
    while (at < bytes.size() && !IsNumberByte(bytes[at])) ++at;
    const std::size_t start = at;
    while (at < bytes.size() && IsNumberByte(bytes[at])) ++at;
    return bytes.substr(start, at - start);
}

bool Readable(std::string_view token)
{
    return token.size() <= MaxParticleTokenLength && token.find('\0') == std::string_view::npos;
}

/// Reads groups of `width` numbers, each made into a particle by `make`, which refuses a group with false.
template <class Make>
ParticleFileRead ReadGroups(ParticleStore& store, std::string_view bytes, int width, Make make)
{
    struct Pending {
        Coordinate H, V;
        ParticleState State;
    };
    std::vector<Pending> read;
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    ParticleFileRead result;
    for (;;) {
        const std::string_view token = NextToken(bytes, at);
        if (token.empty()) break;
        if (!Readable(token)) return {ParticleFileFault::NotANumber, 0};
        tokens.push_back(token);
        if (static_cast<int>(tokens.size()) < width) continue;
        Pending p;
        if (!make(tokens, p.H, p.V, p.State)) return {ParticleFileFault::NotANumber, 0};
        tokens.clear();
        read.push_back(p);
        if (store.ParticleCount + static_cast<int>(read.size()) + 1 > MaxParticles) {
            result.Fault = ParticleFileFault::StoreFull;
            break;
        }
    }
    // A number left over is still read, so that a fault in it is reported; an incomplete particle is not kept.
    for (const std::string_view token : tokens) {
        if (!ParseReal(token)) return {ParticleFileFault::NotANumber, 0};
    }
    for (const Pending& p : read) store.Append(p.H, p.V, p.State);
    result.Read = static_cast<int>(read.size());
    return result;
}

std::optional<double> Real(std::string_view token)
{
    return ParseReal(token);
}

bool MomentumDeviationValid(double dpp)
{
    return std::isfinite(dpp) && dpp > -1;
}

void Append(std::string& text, double value, char separator)
{
    AppendFileReal(text, value);
    text += separator;
}

}  // namespace

ParticleFileRead ReadParticleCoordinates(ParticleStore& store, std::string_view bytes)
{
    return ReadGroups(store, bytes, 6,
                      [](const std::vector<std::string_view>& t, Coordinate& h, Coordinate& v, ParticleState& state) {
                          std::optional<double> values[5];
                          for (int i = 0; i < 5; ++i) {
                              values[i] = Real(t[i]);
                              if (!values[i]) return false;
                          }
                          const std::optional<int> colour = ParseLongInteger(t[5]);
                          if (!colour || !MomentumDeviationValid(*values[4])) return false;
                          h = {*values[0], *values[1]};
                          v = {*values[2], *values[3]};
                          state = {*values[4], static_cast<std::uint32_t>(*colour)};
                          return true;
                      });
}

ParticleFileRead ReadMapParticles(ParticleStore& store, std::string_view bytes, double dpp)
{
    return ReadGroups(
        store, bytes, 10,
        [dpp](const std::vector<std::string_view>& t, Coordinate& h, Coordinate& v, ParticleState& state) {
            double values[4];
            for (int i = 0; i < 10; ++i) {
                const std::optional<double> value = Real(t[i]);
                if (!value) return false;
                if (i < 4) values[i] = *value;
            }
            h = {values[0], values[1]};
            v = {values[2], values[3]};
            state = {dpp, YellowParticle};
            return true;
        });
}

char ParticleFileSeparator(double formatOption)
{
    if (formatOption == 3.2) return '\t';
    if (formatOption == 3.4) return ',';
    return ' ';
}

std::string ParticleFileText(const ParticleStore& store, char separator)
{
    std::string text;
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
    for (int t = 1; t <= std::min(points, MaxTrackPoints - 1); ++t) {
        const TrackPoint& p = store.BeamParticles[t];
        const double x = p.X.Position, xp = p.X.Angle, z = p.Z.Position, zp = p.Z.Angle;
        const double xn = x / rootX, dxn = at.AlphaX * x / rootX + rootX * xp;
        const double zn = z / rootZ, dzn = at.AlphaZ * z / rootZ + rootZ * zp;
        for (const double value : {x, xp, z, zp, xn, dxn, zn, dzn, xn * xn + dxn * dxn, zn * zn + dzn * dzn}) {
            Append(text, value, separator);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace kesta
