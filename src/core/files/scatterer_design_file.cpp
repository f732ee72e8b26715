/*
 * Saves and loads the scatterer design by way of a DesignDocument, which stands between the model
 * and the lines of text. The Transfer templates fix the order of the values once, and run with a
 * ValueWriter to save or a ValueReader to load. DocumentOf fills the document from the model for
 * saving. Loading fills it from the bytes, has LimitOf judge it, and only then copies it into the
 * model, so that a refused file leaves the model as it was.
 */
#include "core/files/scatterer_design_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number_text.h"
#include "core/files/lattice_format.h"
#include "core/model/points.h"

namespace kesta {
namespace {

constexpr int NozzleRows = NozzleUnitCount + 3;  // the units, the end slot and the target's two rows
constexpr int DesignCode = 34;                   // version 3.4

/// What the file holds, read before any of it reaches the model.
struct DesignDocument {
    LatticeHeader Header;
    int FileVersionCode = 0;
    int UnitCount = 0;
    // The three row vectors start at the size that a nozzle file needs; DocumentOf resizes them to
    // the model's own unit count.
    std::vector<NameText> Names = std::vector<NameText>(NozzleRows);
    std::vector<TypeKeyword> Types = std::vector<TypeKeyword>(NozzleRows);
    std::vector<double> Lengths = std::vector<double>(NozzleRows);
    std::array<double, 5> Polynomial{};
    double CollimatorRadiusSigmas = 0;
    TwissPoint Twiss;
    kesta::Beam Beam;
    std::vector<ScattererRecord> Entries;
};

/// Reader and writer alike, through the same calls.
void TransferHeader(auto& lines, LatticeHeader& header, int& code, int& count)
{
    lines(header.LatticeDate, header.LatticeName, header.MachineKind, header.LatticeTitle, code, count);
}

// The order of the calls is the file format: a value moved here moves in both directions, and
// files already saved would then be misread. The row vectors must hold at least `rows` elements.
void TransferBody(auto& lines, DesignDocument& d, int rows)
{
    for (int k = 0; k < rows; ++k) lines(d.Names[k], d.Types[k], d.Lengths[k]);
    for (double& a : d.Polynomial) lines(a);
    lines(d.CollimatorRadiusSigmas);
    TwissPoint& t = d.Twiss;
    lines(t.BetaX, t.AlphaX, t.Dx, t.DDx, t.BetaZ, t.AlphaZ, t.Dz, t.DDz);
    Beam& b = d.Beam;
    lines(b.EmittanceH, b.EmittanceV, b.EnvelopeSigmasH, b.EnvelopeSigmasV, b.MomentumDeviation, b.MomentumSpread);
    BeamParticle& p = b.Particle;
    // The beam current is a field of the beam, but its line lies between two of the particle's.
    lines(p.ParticleName, p.ParticleItem, p.RestMass, p.ChargeState, p.NeutronNumber, b.BeamCurrent, p.KineticEnergy);
}

void TransferEntry(auto& lines, ScattererRecord& e)
{
    // Each entry takes sixteen lines, the spare fields included; leaving one out would shift all
    // the entries after it.
    lines(e.UnitIndex, e.UnitName, e.UnitType, e.MaterialName, e.AtomicNumber, e.AtomicMass, e.NuclearElasticSlope,
          e.Density, e.RadiationLength, e.CollisionLength, e.InelasticLength, e.Spare[0], e.Spare[1], e.Spare[2],
          e.RadiationLengthMetres, e.ShapeText);
}

/// A real as the file keeps it: the limits are judged on that, so that a design read and written again is judged
/// alike, whatever digits the file that was read had.
double AtFilePrecision(double value)
{
    return ParseReal(FileReal(value)).value_or(value);
}

/// The first value of the document that the design's dialogs would refuse.
DesignLimit LimitOf(DesignDocument d)
{
    // The document was passed by value, so the rounding stays in this copy and the model later
    // receives the numbers as they were read.
    for (double& length : d.Lengths) length = AtFilePrecision(length);
    d.CollimatorRadiusSigmas = AtFilePrecision(d.CollimatorRadiusSigmas);
    for (double* value : {&d.Twiss.BetaX, &d.Twiss.BetaZ, &d.Beam.EmittanceH, &d.Beam.EmittanceV,
                          &d.Beam.Particle.KineticEnergy, &d.Beam.Particle.RestMass}) {
        *value = AtFilePrecision(*value);
    }
    for (ScattererRecord& e : d.Entries) {
        for (double* value : {&e.Density, &e.RadiationLength, &e.CollisionLength, &e.InelasticLength}) {
            *value = AtFilePrecision(*value);
        }
    }
    // Rows are counted from 1, as the lattice's slots are, while the vector starts at 0.
    const auto length = [&d](int row) { return d.Lengths[row - 1]; };
    const double overall = length(NozzleUnitCount + 1);
    // The file has no spacing limits: the distance between the foils stands for both.
    const NozzleGeometry nozzle{.Overall = overall,
                                .MinSpacing = length(InterDrift),
                                .MaxSpacing = length(InterDrift),
                                .FlatFoil = length(FlatFoil),
                                .ShapedFoil = length(ShapedFoil),
                                .CollimatorSigmas = d.CollimatorRadiusSigmas,
                                .FieldDiameter = length(NozzleUnitCount + 2),
                                .FieldUniformity = length(NozzleUnitCount + 3)};
    // The comparisons are written as negated conditions so that a NaN, for which every comparison
    // is false, is refused too.
    if (!(length(Equaliser) >= 0 && length(MainDrift) > 0)) return DesignLimit::Distances;
    if (const DesignLimit limit = CheckNozzleGeometry(nozzle); limit != DesignLimit::None) return limit;
    // The lengths before the main drift plus the main drift must give the overall length. With an
    // overall length of 10 and a front of 4, a main drift of 6 passes, while 6.0001 misses by
    // 1e-4, far above the allowed 1e-8. The sum relies on FlatFoil to MainDrift being consecutive
    // rows.
    double front = 0;
    for (int k = FlatFoil; k < MainDrift; ++k) front += length(k);
    // The file keeps eleven digits of each length.
    if (!(std::abs(overall - front - length(MainDrift)) <= 1e-9 * overall)) return DesignLimit::MainDrift;

    const TwissPoint& t = d.Twiss;
    if (!(t.BetaX > 0 && t.BetaZ > 0)) return DesignLimit::Beta;
    if (!(d.Beam.EmittanceH > 0 && d.Beam.EmittanceV > 0)) return DesignLimit::Emittance;
    const BeamParticle& p = d.Beam.Particle;
    if (!(p.KineticEnergy > 0)) return DesignLimit::Energy;
    if (!(p.RestMass > 0)) return DesignLimit::Mass;
    if (p.ChargeState == 0) return DesignLimit::Charge;
    if (p.NeutronNumber < 0) return DesignLimit::Neutrons;
    for (const ScattererRecord& e : d.Entries) {
        // Only the material named exactly "Vacuum" may have no density. The three lengths below
        // may be zero for any material, but not negative.
        if (!(e.Density > 0) && e.MaterialName != "Vacuum") return DesignLimit::Density;
        if (!(e.RadiationLength >= 0 && e.CollisionLength >= 0 && e.InelasticLength >= 0)) return DesignLimit::Lengths;
    }
    return DesignLimit::None;
}

DesignDocument DocumentOf(const Model& model)
{
    DesignDocument d;
    d.Header = model.Header;
    d.FileVersionCode = EncodeFileVersion(static_cast<FileLayout>(DesignCode), model.State);
    d.UnitCount = model.Lattice.UnitCount;
    // The model may hold another number of units than a nozzle, so the rows follow its count; the
    // three slots behind the units go along.
    d.Names.resize(d.UnitCount + 3);
    d.Types.resize(d.UnitCount + 3);
    d.Lengths.resize(d.UnitCount + 3);
    for (int k = 1; k <= d.UnitCount + 3; ++k) {
        d.Names[k - 1] = model.Lattice.UnitName[k];
        d.Types[k - 1] = model.Lattice.UnitType[k];
        d.Lengths[k - 1] = model.Lattice.UnitLength[k];
    }
    d.Polynomial = model.Scatterer.ScatterPolynomial;
    d.CollimatorRadiusSigmas = model.Scatterer.CollimatorRadiusSigmas;
    d.Twiss = GetTwissPoint(model.Twiss, 1);
    d.Beam = model.Beam;
    const auto& table = model.Tables.ScattererTable;
    for (int k = 1; k <= CountEntries(table); ++k) d.Entries.push_back(table[k]);
    return d;
}

}  // namespace

ValueWriter ComposeScattererDesign(const Model& model)
{
    // The Transfer functions take mutable references, because a reader fills the fields through
    // them, so the const model is copied first.
    DesignDocument d = DocumentOf(model);
    ValueWriter lines;
    TransferHeader(lines, d.Header, d.FileVersionCode, d.UnitCount);
    TransferBody(lines, d, d.UnitCount + 3);
    int count = static_cast<int>(d.Entries.size());
    lines(count);
    for (ScattererRecord& entry : d.Entries) TransferEntry(lines, entry);
    return lines;
}

IoResult WriteScattererDesignFile(const Model& model, const std::filesystem::path& path)
{
    const ValueWriter lines = ComposeScattererDesign(model);
    if (lines.Result() != IoResult::Ok) return lines.Result();
    return lines.Save(path);
}

// The checks run from the header to the limits, and the first that fails decides what is reported.
// All of them work on the local document.
DesignReadResult ReadScattererDesign(Model& model, std::string_view bytes)
{
    DesignDocument d;
    ValueReader lines{bytes};
    UnitCountField unitCount;
    // A UnitCountField does not fit the int& of the local TransferHeader, so this call takes the
    // shared template of value_lines.h, and a count out of range gets its own result.
    TransferHeader(lines, d.Header, d.FileVersionCode, unitCount);
    // This has to come before the version is judged: a failed read leaves the code at 0, and a
    // file cut short would be reported as too old.
    if (!lines.Ok()) return {lines.Result()};
    d.UnitCount = unitCount.Value;
    const double version = DecodeFileVersion(d.FileVersionCode);
    // A newer file is still read in the layout of 3.4 and only flagged. The margin of 1e-9 is
    // there because 3.4 has no exact binary form.
    DesignReadResult read{.NewerVersion = version > 3.4 + 1e-9};
    // Earlier versions hold no design; one that claims another nozzle is none that this mode can use.
    if (version < 3.4 - 1e-9) return {.Fault = DesignFileFault::TooOld};
    if (d.UnitCount != NozzleUnitCount)
        return {.Fault = DesignFileFault::NotANozzle, .NewerVersion = read.NewerVersion};
    TransferBody(lines, d, NozzleRows);
    int count = 0;
    lines(count);
    if (!lines.Ok()) return {lines.Result(), DesignFileFault::None, read.NewerVersion};
    if (count < 0) return {.Fault = DesignFileFault::NotANozzle, .NewerVersion = read.NewerVersion};
    count = std::min(count, MaxTableEntries);  // the table's room; a longer list is read that far
    d.Entries.resize(count);
    for (ScattererRecord& entry : d.Entries) {
        TransferEntry(lines, entry);
        // After a failed read the index is 0. Without the test of Ok, a file cut short would be
        // reported as no nozzle instead of as ending early.
        if (lines.Ok() && (entry.UnitIndex < 1 || entry.UnitIndex > NozzleUnitCount)) {
            return {.Fault = DesignFileFault::NotANozzle, .NewerVersion = read.NewerVersion};
        }
    }
    if (!lines.Ok()) return {lines.Result(), DesignFileFault::None, read.NewerVersion};
    if (const DesignLimit limit = LimitOf(d); limit != DesignLimit::None) {
        return {.Fault = DesignFileFault::OutOfLimits, .NewerVersion = read.NewerVersion, .Limit = limit};
    }

    // From here on the model is changed, and no later step returns a fault.
    model.Header = d.Header;
    model.Header.LoadedFileVersion = version;
    // The blank unit supplies every field of a unit that the file does not hold.
    const Unit blank = BlankUnit(model.Settings);
    std::vector<Unit> units;
    for (int k = 0; k < NozzleUnitCount; ++k) {
        Unit unit = blank;
        unit.UnitName = d.Names[k];
        unit.UnitType = d.Types[k];
        unit.UnitLength = d.Lengths[k];
        units.push_back(unit);
    }
    Lattice& lattice = model.Lattice;
    SetUnits(lattice, units, blank);
    // The rows behind the units are no units themselves, so they are copied slot by slot after
    // SetUnits.
    for (int k = NozzleUnitCount + 1; k <= NozzleRows; ++k) {
        lattice.UnitName[k] = d.Names[k - 1];
        lattice.UnitType[k] = d.Types[k - 1];
        lattice.UnitLength[k] = d.Lengths[k - 1];
    }
    ScattererDesign& design = model.Scatterer;
    design.ScatterPolynomial = d.Polynomial;
    design.CollimatorRadiusSigmas = d.CollimatorRadiusSigmas;
    // The field's diameter and uniformity now stand in two places. DocumentOf saves those of the
    // lattice slots, so a change made to the design alone would not reach the file.
    design.FieldDiameter = lattice.UnitLength[NozzleUnitCount + 2];
    design.FieldUniformity = lattice.UnitLength[NozzleUnitCount + 3];
    model.Start.TwissStartValues = d.Twiss;
    model.Start.TwissStartUnit = 1;
    PutTwissPoint(model.Twiss, 1, d.Twiss);
    model.Beam = d.Beam;
    // The nozzle's scatterers are the file's, and no others.
    auto& table = model.Tables.ScattererTable;
    // Slots beyond `count` are blanked, or entries of the previous design would stay behind the
    // new ones.
    for (int k = 1; k <= MaxTableEntries; ++k) table[k] = k <= count ? d.Entries[k - 1] : ScattererRecord{};
    // Must follow the assignment of the beam, whose energy and mass have just been replaced.
    ComputeRelativisticData(model);
    model.State.ResultValid[Result::Lattice] = true;
    model.State.LatticeCheckedOk = true;
    model.State.LatticeCompressed = false;
    model.Options.ScatterersInBeam = true;
    return read;
}

DesignReadResult ReadScattererDesignFile(Model& model, const std::filesystem::path& path)
{
    const FileContents file = ReadWholeFile(path);
    if (file.Result != IoResult::Ok) return {file.Result};
    return ReadScattererDesign(model, file.Bytes);
}

}  // namespace kesta
