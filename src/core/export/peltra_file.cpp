/*
 * Writes the ring as comma-separated lines, one with the figures of the whole ring and then one
 * for each unit. NaturalChromaticityPerTune changes the model for a while to get its ratio,
 * whereas WritePeltraDataFile takes that ratio as an argument and only reads the model. Both use
 * the tune and lattice functions already in memory, so the optics must be computed first.
 */
#include "core/export/peltra_file.h"

#include <numbers>
#include <string>

#include <fmt/format.h>

#include "base/kept_values.h"
#include "base/number_text.h"
#include "core/export/field_text.h"
#include "core/optics/chromaticity.h"

namespace kesta {
namespace {

/// PELTRA takes no more elements than this.
constexpr int PeltraElementLimit = 50;
constexpr std::size_t PeltraNameLength = 6;

/// The first six characters between quotes. A quote inside would end the field, so it becomes an apostrophe.
std::string PeltraName(std::string_view name)
{
    std::string text = WithoutControlCharacters(name.substr(0, std::min(name.size(), PeltraNameLength)));
    for (char& c : text) {
        if (c == '"') c = '\'';
    }
    return "\"" + text + "\"";
}

}  // namespace

double NaturalChromaticityPerTune(Model& model)
{
    Lattice& lattice = model.Lattice;
    double ratio = 0;
    {
        // The strengths come back when `kept` goes out of scope, also by an exception. The inner
        // block ends its life before the second ComputeRingChromaticity, which would otherwise
        // still see the sextupoles off.
        const KeptValues kept{lattice.SextupoleStrength, lattice.MultipoleStrength};
        for (int k = 1; k <= lattice.UnitCount; ++k) {
            lattice.SextupoleStrength[k] = 0;
            // Order 3 is the thin normal sextupole; the skew one, −3, and all other orders keep
            // their strength.
            if (lattice.Kind(k) == UnitKind::Multipole && lattice.MultipoleOrder[k] == 3) {
                lattice.MultipoleStrength[k] = 0;
            }
        }
        ComputeRingChromaticity(model);
        // Must be taken here, because the calculation after the block overwrites ChromaticityX.
        ratio = model.Twiss.ChromaticityX / model.Twiss.TuneX;
    }
    ComputeRingChromaticity(model);
    return ratio;
}

ExportOutcome WritePeltraDataFile(std::ostream& out, const Model& model, double naturalChromaticityPerTune)
{
    constexpr std::string_view LineEnd = "\r\n";
    const Lattice& lattice = model.Lattice;
    const Twiss& twiss = model.Twiss;
    const int n = lattice.UnitCount;

    std::string text = fmt::format("{},{},{},{},{}", n, FileReal(model.Beam.Particle.Momentum), FileReal(twiss.TuneX),
                                   FileReal(twiss.TuneX), FileReal(naturalChromaticityPerTune));
    text += LineEnd;
    for (int k = 1; k <= n; ++k) {
        // A bend of angle 0.1 is given strength 100; a sextupole of strength 2 and length 0.5 is
        // given −(2 · 0.5) / 1000 = −0.001.
        const UnitKind kind = lattice.Kind(k);
        // A sextupole's kick is of opposite sign in PELTRA; every other unit is a bend, most of them of no angle.
        const double strength = IsBend(kind) ? lattice.BendAngleH[k] * 1000
                                : kind == UnitKind::Sextupole
                                    ? -(lattice.SextupoleStrength[k] * lattice.UnitLength[k]) / 1000
                                    : 0.0;
        // The phase goes out in turns, so π is written as 0.5. Dispersion and its slope are
        // multiplied by 1000.
        text += fmt::format("{},{},{},{},{},{},{},{},{},{}", FileReal(twiss.MuX[k] / (2 * std::numbers::pi)),
                            FileReal(twiss.BetaX[k]), FileReal(twiss.AlphaX[k]), FileReal(twiss.Dx[k] * 1000),
                            FileReal(twiss.DDx[k] * 1000), kind == UnitKind::Sextupole ? "\"Sext\"" : "\"Dipo\"",
                            PeltraName(lattice.UnitName[k]), FileReal(strength), FileReal(0), FileReal(0));
        text += LineEnd;
    }
    out << text;

    // The file is already written in full, so too many units bring a warning and no refusal. From
    // 50 units on, it takes the place of the reminder about the septa.
    if (n >= PeltraElementLimit) {
        return {.Notices = {{"WARNING",
                             "PELTRA accepts a maximum of 50 elements.  Please edit out of the file the unwanted "
                             "elements to a number less than 50."}}};
    }
    return {.Notices = {{"INFORMATION",
                         "File has been written.  Please edit file to add electrostatic septum and magnetic septum."}}};
}

}  // namespace kesta
