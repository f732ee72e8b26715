/*
 * Moves a lattice between a `Model` and a `LatticeDocument`, and leaves the bytes to the parser
 * and composer of the lattice format. Reading starts from a document that already holds the
 * model's header, start values, beam and tables, and copies it back only after parsing has
 * succeeded: units first, then the beam block, then the state flags. Saving and the search for an
 * unwritable value build their document through the same `DocumentOf`, so a refused line number
 * means the same place in both. The remaining functions tell beforehand what a layout would merge,
 * leave out or misread.
 */
#include "core/files/lattice_file.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "core/model/family_names.h"

namespace kesta {
namespace {

/// The state that the file gives the lattice. A lattice that claims to be checked but that the check would refuse or
/// change loads as unchecked.
void AdoptLatticeState(ProgramState& state, const LatticeDocument& document, bool passesCheck)
{
    // `Unchecked` leaves `LatticeCompressed` as it stands, which is why the caller has to reset
    // the model before reading.
    switch (ContentOf(document.FileVersionCode)) {
        case FileContent::Unchecked: state.LatticeCheckedOk = false; break;
        case FileContent::Compressed:
            state.LatticeCheckedOk = false;
            state.LatticeCompressed = true;
            break;
        case FileContent::Checked:
        case FileContent::CheckedWithBeam:
            state.LatticeCheckedOk = passesCheck;
            state.LatticeCompressed = false;
            break;
    }
    state.ResultValid[Result::Lattice] = true;
    // One entry with valid pipe or yoke data is enough. Where the file brought no tables, the
    // document still holds those of the model, and they decide.
    state.ResultValid[Result::EddyCurrents] = std::ranges::any_of(
        document.Tables.EddyCurrentTable, [](const auto& entry) { return entry.PipeDataValid || entry.YokeDataValid; });
}

void AdoptBeamBlock(Model& model, const LatticeDocument& document)
{
    const FileLayout layout = LayoutOf(document.FileVersionCode);
    if (layout == FileLayout::V30) {  // it holds the default start values and nothing else
        model.Settings.DefaultTwissStart = document.Start.TwissStartValues;
        return;
    }
    // Copying the whole structures loses nothing: the document was seeded from the model, so a
    // value that the layout lacks, such as the kinetic energy before 3.3, comes back unchanged.
    model.Start = document.Start;
    model.Beam = document.Beam;
    if (layout < FileLayout::V34) return;

    model.Tables = document.Tables;
    Beam& defaults = model.Settings.DefaultBeam;
    defaults.EmittanceH = document.Beam.EmittanceH;
    defaults.EmittanceV = document.Beam.EmittanceV;
    defaults.EnvelopeSigmasH = document.Beam.EnvelopeSigmasH;
    defaults.EnvelopeSigmasV = document.Beam.EnvelopeSigmasV;
}

/// On an off-axis or distorted orbit the members of a family differ, so each needs a name of its own.
bool MembersAreApart(const OpticsOptions& options)
{
    return options.OffAxisOpticsOn || options.DistortedOrbitOn;
}

/// The name of its own of each unit: QF___12.
void MakeNamesUnique(std::vector<Unit>& units)
{
    int index = 0;
    for (Unit& unit : units) {
        // Seven characters and a number padded to five fill the 12 of a name: QUADRUPOLE as unit 3
        // becomes QUADRUP____3.
        std::string name = fmt::format("{}{:5}", unit.UnitName.View().substr(0, 7), ++index);
        std::ranges::replace(name, ' ', '_');
        unit.UnitName = name;
    }
}

}  // namespace

NamesMerged NamesMergedByLayout(const Model& model, FileLayout layout)
{
    NamesMerged merged;
    if (layout != FileLayout::V20) return merged;
    const Lattice& lattice = model.Lattice;
    std::unordered_map<std::string_view, std::size_t> groupOfCut;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const NameText& name = lattice.UnitName[k];
        // The value offered is the index that a new group would get, so it holds only together
        // with the append below. QUADRUP1 and QUADRUP2 both come under QUADRUP and form one group.
        const auto [group, added] = groupOfCut.try_emplace(name.View().substr(0, NameLengthV20), merged.Cut.size());
        if (added) merged.Cut.emplace_back();
        std::vector<NameText>& names = merged.Cut[group->second];
        if (std::ranges::find(names, name) == names.end()) names.push_back(name);
    }
    std::erase_if(merged.Cut, [](const auto& names) { return names.size() < 2; });
    return merged;
}

bool BeamDataLeftOut::Any() const
{
    return Particle || StartValues || Emittances || Momentum || RotationPlanes > 0 || Scatterers > 0 ||
           EddyCurrents > 0;
}

BeamDataLeftOut BeamDataLeftOutBy(const Model& model, FileLayout layout)
{
    // The beam block goes with a checked lattice alone, as `DocumentOf` writes it.
    if (model.State.LatticeCheckedOk || layout == FileLayout::V20) return {};
    // A file without beam data opens with the program's defaults, as a new run has them.
    const Model reopened;
    const Beam &beam = model.Beam, &other = reopened.Beam;
    const BeamParticle &particle = beam.Particle, &otherParticle = other.Particle;
    // `OpenedParticle` is filled in even when the particle is unchanged; `Any` does not look at
    // it.
    BeamDataLeftOut left{
        .Particle = !(particle.ParticleName == otherParticle.ParticleName) ||
                    particle.ParticleItem != otherParticle.ParticleItem ||
                    particle.RestMass != otherParticle.RestMass || particle.ChargeState != otherParticle.ChargeState ||
                    particle.NeutronNumber != otherParticle.NeutronNumber ||
                    particle.KineticEnergy != otherParticle.KineticEnergy,
        .StartValues = !(model.Start.TwissStartValues == reopened.Start.TwissStartValues) ||
                       !(model.Start.SurveyStartValues == reopened.Start.SurveyStartValues),
        .Emittances = beam.EmittanceH != other.EmittanceH || beam.EmittanceV != other.EmittanceV ||
                      beam.EnvelopeSigmasH != other.EnvelopeSigmasH || beam.EnvelopeSigmasV != other.EnvelopeSigmasV,
        .Momentum = beam.MomentumDeviation != other.MomentumDeviation || beam.MomentumSpread != other.MomentumSpread ||
                    beam.BeamCurrent != other.BeamCurrent ||
                    beam.DistributionFormFactor != other.DistributionFormFactor,
        .OpenedParticle = otherParticle};
    // Before 3.4 no file holds tables, whether the lattice is checked or not, so their counts stay
    // 0.
    if (layout >= FileLayout::V34) {
        left.RotationPlanes = CountEntries(model.Tables.RotationPlaneTable);
        left.Scatterers = CountEntries(model.Tables.ScattererTable);
        left.EddyCurrents = CountEntries(model.Tables.EddyCurrentTable);
    }
    return left;
}

int UnitOfOrderNotHeld(const Lattice& lattice, FileLayout layout)
{
    if (layout < FileLayout::V30 || layout >= FileLayout::V33) return 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        // Orders 0 and 1 are both written as 0, and reading adds 1 to it.
        if (lattice.Kind(k) == UnitKind::Multipole && lattice.MultipoleOrder[k] == 0) return k;
    }
    return 0;
}

LatticeReadResult ReadLatticeFile(Model& model, const std::filesystem::path& path)
{
    const FileContents file = ReadWholeFile(path);
    return file.Result == IoResult::Ok ? ReadLattice(model, file.Bytes) : LatticeReadResult{file.Result};
}

LatticeReadResult ReadLattice(Model& model, std::string_view bytes)
{
    LatticeDocument document{.Header = model.Header, .Start = model.Start, .Beam = model.Beam, .Tables = model.Tables};
    const Unit blank = BlankUnit(model.Settings);
    LatticeReadResult read = ParseLattice(bytes, document, blank);
    // Nothing has been written to the model yet, and a failed parse may leave the document half
    // filled, so this return has to stay ahead of the assignments.
    if (read.Result != IoResult::Ok) return read;

    model.Header = document.Header;
    SetUnits(model.Lattice, document.Units, blank);
    if (LayoutOf(document.FileVersionCode) == FileLayout::V20) {
        model.Lattice.UnitName[model.Lattice.EndSlot()] = "Exit   ";
    }
    if (document.HasBeamBlock) AdoptBeamBlock(model, document);
    AdoptLatticeState(model.State, document, read.PassesCheck());
    return read;
}

LatticeDocument DocumentOf(const Model& model, FileLayout layout, bool tablesEmpty)
{
    // `HasBeamBlock` follows the checked flag alone, while the version code also gets content 3
    // from a valid Twiss result. A file can therefore have that digit and no beam block, which
    // `ParseLattice` recognises by the end of the file.
    LatticeDocument document{.Header = model.Header,
                             .FileVersionCode = EncodeFileVersion(layout, model.State),
                             .Units = GetUnits(model.Lattice),
                             .HasBeamBlock = model.State.LatticeCheckedOk,
                             .Start = model.Start,
                             .Beam = model.Beam};
    if (!tablesEmpty) document.Tables = model.Tables;
    // Only the document's units are renamed; the model keeps its family names. In layout 2.0 the
    // cut to 7 characters would take the number off again, as QUADRUP____3 would become QUADRUP.
    if (layout != FileLayout::V20 && MembersAreApart(model.Options)) MakeNamesUnique(document.Units);
    return document;
}

IoResult WriteLatticeFile(const Model& model, const std::filesystem::path& path, FileLayout layout, bool tablesEmpty)
{
    return ComposeLattice(DocumentOf(model, layout, tablesEmpty)).Save(path);
}

std::string UnwritableValuePlace(const Model& model, FileLayout layout, bool tablesEmpty)
{
    const LatticeDocument document = DocumentOf(model, layout, tablesEmpty);
    const int line = ComposeLattice(document).RefusedLine();
    return line > 0 ? DescribeLatticeLine(document, line) : std::string{};
}

}  // namespace kesta
