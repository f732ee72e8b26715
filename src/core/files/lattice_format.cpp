/*
 * Converts between the bytes of a lattice file, with one value to a line, and a `LatticeDocument`.
 * The `Transfer` functions state the order of the lines once and run with a `ValueReader` or a
 * `ValueWriter`, so a change to one alters reading and writing together; the functions that
 * describe a line have to follow the same order. A read takes header, units, beam block and tables
 * in turn, and only when all lines are good settles the names and lets `EnterLattice` judge the
 * units. The names as the file has them run beside the units, index for index, until then.
 */
#include "core/files/lattice_format.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "base/numbers.h"
#include "base/text.h"
#include "core/model/family_names.h"
#include "core/model/lattice_entry.h"
#include "core/model/table_entries.h"

namespace kesta {
namespace {

using enum FileLayout;
using enum UnitKind;

// Codes from here on are ten times the layout plus the content digit; those below belong to layout
// 2.0.
constexpr int FirstVersionedCode = 300;
constexpr int HighestMultipoleOrder = 5;

// The lines of each record, for the reader and the writer alike.

/// A unit as the file has it: its name and keyword, then each field that has a line of its own in the layout, in the
/// order of `UnitFields`. Special strengths and integers travel in the places of the four angles.
void TransferRecord(auto& lines, auto& name, auto& record, auto& keyword, FileLayout layout)
{
    // Name and keyword come as arguments of their own, since the reader wants the name uncut and
    // layout 2.0 writes other keywords.
    lines(name, keyword);
    ForEachUnitField([&](const auto& declared) {
        const FieldFacts& field = declared.Facts;
        if (field.Field == UnitField::Name || field.Field == UnitField::Type) return;  // as the layout gives them
        // On reading, a field that the layout lacks is passed over and keeps the value of the
        // blank unit.
        if (field.RecordLine >= 0 && layout >= field.Since) lines(Of(record, declared.Place));
    });
}

void TransferBeamBlock(auto& lines, auto& start, auto& beam, FileLayout layout)
{
    auto& twiss = start.TwissStartValues;
    lines(twiss.BetaX, twiss.AlphaX, twiss.Dx, twiss.DDx, twiss.BetaZ, twiss.AlphaZ, twiss.Dz, twiss.DDz);
    // Layout 3.0 ends its block after the eight Twiss values; on reading, everything below keeps
    // what the document held.
    if (layout < V31) return;

    auto& place = start.SurveyStartValues;
    auto& particle = beam.Particle;
    lines(place.X.Position, place.X.Angle, place.Y.Position, place.Y.Angle, place.Z.Position, place.Z.Angle);
    lines(beam.EmittanceH, beam.EmittanceV, beam.EnvelopeSigmasH, beam.EnvelopeSigmasV);
    lines(beam.MomentumDeviation, beam.MomentumSpread);
    lines(particle.ParticleName, particle.ParticleItem, particle.RestMass, particle.ChargeState);
    lines(particle.NeutronNumber, beam.BeamCurrent);
    if (layout >= V33) lines(beam.DistributionFormFactor, particle.KineticEnergy);
}

void TransferData(auto& lines, EddyCurrentRecord& entry)
{
    lines(entry.PipeWallThickness, entry.PipeResistivity, entry.LaminationThickness, entry.EndPlateThickness);
    lines(entry.YokeResistivity, entry.IronPathLength, entry.RampFieldMin, entry.RampFieldMax, entry.RampTime);
    for (auto& row : entry.PipeTimeConstants) lines(row[0], row[1], row[2]);
    lines(entry.PoleWidth, entry.LaminationTimeConstant, entry.EndPlateTimeConstant);
    for (auto& row : entry.SolidYokeTimeConstants) lines(row[0], row[1], row[2]);
    lines(entry.PipeDataValid, entry.YokeDataValid, entry.SolidYoke);
}

void TransferData(auto& lines, ScattererRecord& entry)
{
    lines(entry.MaterialName, entry.AtomicNumber, entry.AtomicMass, entry.NuclearElasticSlope, entry.Density);
    lines(entry.RadiationLength, entry.CollisionLength, entry.InelasticLength);
    for (double& value : entry.Spare) lines(value);
    lines(entry.RadiationLengthMetres, entry.ShapeText);
}

void TransferData(auto& lines, RotationPlaneRecord& entry)
{
    lines(entry.TiltAngle);
}

void TransferEntry(auto& lines, auto& entry)
{
    lines(entry.UnitIndex, entry.UnitName, entry.UnitType);
    TransferData(lines, entry);
}

/// The real of the record that carries a field of another.
double& CarrierOf(Unit& unit, UnitField carrier)
{
    // Only a field of type double can carry. For any other type the pointer stays null, and the
    // assertion stops a debug build.
    double* place = nullptr;
    VisitUnitField(carrier, [&](const auto& declared) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(Of(unit, declared.Place))>, double>) {
            place = &Of(unit, declared.Place);
        }
    });
    assert(place);
    return *place;
}

/// Whether a multipole order is written as the layout counts: before 3.3 the orders 1..5 counted from 0.
bool CountsOrderFromZero(FileLayout layout, int order)
{
    // `order` is the number as stored. In layout 3.2 a stored 4 stands for 5, while a stored 5 or
    // above, or a negative one, is taken as it is.
    return layout < V33 && order >= 0 && order < HighestMultipoleOrder;
}

// Reading.

bool IsNewerVersion(int code)
{
    // Compares the layout part alone: 360 is newer than 3.5, 359 is not.
    return code / 10 > static_cast<int>(V35);
}

/// Moves an integer out of the real that carried it.
int TakeInteger(ValueReader& lines, double& carrier)
{
    // The carrier is set to zero so that the integer does not remain behind as a value of that
    // field.
    const int value = RoundToInt(std::exchange(carrier, 0));
    // A value outside -32768 to 32767 makes the whole read fail.
    lines.Require(std::in_range<std::int16_t>(value));
    return value;
}

/// `name` takes the name as the file has it.
Unit ReadUnit(ValueReader& lines, Unit unit, FileLayout layout, std::string_view& name)
{
    TransferRecord(lines, name, unit, unit.UnitType, layout);
    unit.UnitName = name;
    // Old keywords have to be replaced before `Kind` is asked below, because the kind decides
    // which fields are carried and where.
    for (const KindDeclaration& kind : DeclaredKinds()) {
        if (!kind.OldKeyword.empty() && unit.UnitType.View() == kind.OldKeyword) unit.UnitType = kind.Kind;
    }
    for (const CarriedField& carried : CarriedFields(Declared(unit.Kind()))) {
        double& carrier = CarrierOf(unit, carried.Carrier);
        VisitUnitField(carried.Field, [&](const auto& declared) {
            auto& field = Of(unit, declared.Place);
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, int>) {
                field = TakeInteger(lines, carrier);
            } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, double>) {
                field = std::exchange(carrier, 0);
            }
        });
    }
    // The order has only now left its carrier, so the step to counting from 1 comes last: a 0 from
    // layout 3.1 becomes 1.
    if (KindUses(unit.Kind(), UnitField::MultipoleOrder) && CountsOrderFromZero(layout, unit.MultipoleOrder)) {
        ++unit.MultipoleOrder;
    }
    return unit;
}

/// Returns the names of the units as the file has them.
std::vector<std::string_view> ReadHeaderAndUnits(ValueReader& lines, LatticeDocument& document, const Unit& blank)
{
    UnitCountField count;
    TransferHeader(lines, document.Header, document.FileVersionCode, count);
    const int unitCount = count.Value;
    // This version can lie ahead of the layout used: code 361 gives 3.6 here but is read as 3.5.
    document.Header.LoadedFileVersion = DecodeFileVersion(document.FileVersionCode);

    const FileLayout layout = LayoutOf(document.FileVersionCode);
    document.Units.clear();
    std::vector<std::string_view> names;
    if (lines.Ok()) {
        document.Units.reserve(unitCount);
        names.reserve(unitCount);
    }
    // The loop ends at the first failure, and each pass adds one unit and one name, so both
    // vectors stay equally long.
    for (int k = 1; k <= unitCount && lines.Ok(); ++k) {
        document.Units.push_back(ReadUnit(lines, blank, layout, names.emplace_back()));
    }
    return names;
}

/// Units of one name share every value, so a cut must not make two families of the file one when their units differ.
/// A family is judged by its first member; the first family under a cut name keeps it.
std::vector<SeparatedName> SeparateCutNames(std::span<Unit> units, std::span<const std::string_view> names)
{
    // Without a cut, names that differ stay apart.
    if (std::ranges::none_of(names, [](std::string_view name) { return name.size() > NameText::MaxLength; })) return {};
    std::unordered_map<NameText, std::size_t> firstUnder;   // the first unit under each cut name
    std::unordered_map<std::string_view, NameText> chosen;  // the name given to each name of the file
    std::optional<FamilyNames> free;  // made at the first clash, when no unit has been renamed yet
    std::vector<SeparatedName> separated;
    for (std::size_t k = 0; k < units.size(); ++k) {
        Unit& unit = units[k];
        // The first unit of a file name decides for the family: it starts with the cut name, and
        // later units find the choice already made.
        const auto [choice, firstMember] = chosen.try_emplace(names[k], unit.UnitName);
        if (firstMember && !unit.UnitName.IsBlank()) {
            // Only the first family under a cut name is entered here, and each later one is
            // compared with it. QUADRUPOLE_LONG_A and QUADRUPOLE_LONG_B both cut to QUADRUPOLE_L;
            // if their values differ, the second gets a free name, and if they agree, both become
            // one family.
            const auto [keeper, firstFamily] = firstUnder.try_emplace(unit.UnitName, k);
            const std::size_t kept = keeper->second;
            if (!firstFamily && names[kept] != names[k] && !IsSameMagnet(unit, units[kept])) {
                // Built from all the units, including those that this loop has yet to reach, whose
                // names are taken as well.
                if (!free) free.emplace(units);
                // The first is told of too, where it was cut.
                const SeparatedName first{std::string{names[kept]}, units[kept].UnitName};
                // A third family under the same cut name must not report the first one again.
                if (first.InFile != first.Given && std::ranges::find(separated, first) == separated.end()) {
                    separated.push_back(first);
                }
                choice->second = free->Claim(unit, unit.UnitName.View(), "");
                separated.push_back({std::string{names[k]}, choice->second});
            }
        }
        unit.UnitName = choice->second;
    }
    return separated;
}

/// Entries find their unit by its index and its name, which follows the unit's.
void RenameEntries(UnitTables& tables, std::span<const Unit> units, std::span<const std::string_view> names)
{
    ForEachTable(tables, [&](auto& table) {
        for (auto& entry : table) {
            const int index = entry.UnitIndex;
            if (index < 1 || index > std::ssize(units)) continue;
            // Compares with the name that the unit had in the file, cut to a `NameText`. An entry
            // that bears another name is left alone.
            if (entry.UnitName == NameText{names[index - 1]}) entry.UnitName = units[index - 1].UnitName;
        }
    });
}

template <class Record>
void ReadTable(ValueReader& lines, UnitTable<Record>& table, int unitCount)
{
    int count = 0;
    lines(count);
    lines.Require(count >= 0);
    // Drops the entries that the document came with, which `ReadLattice` takes from the model, so
    // a shorter table leaves none of them behind.
    table = {};
    for (int n = 1; n <= count && lines.Ok(); ++n) {
        Record entry;
        TransferEntry(lines, entry);
        // Entries beyond the room of the table are still read line by line, since the next table
        // starts after them; they are neither checked nor kept.
        if (n > MaxTableEntries) continue;
        // An entry has to point at a unit that was read; otherwise the whole read fails.
        lines.Require(entry.UnitIndex >= 1 && entry.UnitIndex <= unitCount);
        table[n] = entry;
    }
}

// Writing.

bool LayoutHasKind(FileLayout layout, UnitKind kind)
{
    return Declared(kind).Layouts.Has(layout);
}

void WriteUnitV20(ValueWriter& lines, const Unit& unit)
{
    // A kind unknown to layout 2.0 goes out as a drift of the same length, so the units behind it
    // keep their positions.
    Unit record = LayoutHasKind(V20, unit.Kind()) ? unit : Unit{.UnitLength = unit.UnitLength};
    record.UnitName = unit.UnitName.View().substr(0, NameLengthV20);
    const std::string_view keyword = Declared(LayoutHasKind(V20, unit.Kind()) ? unit.Kind() : Drift).KeywordV20;
    TransferRecord(lines, record.UnitName, record, keyword, V20);
}

void WriteUnit(ValueWriter& lines, Unit unit, FileLayout layout)
{
    if (layout == V20) return WriteUnitV20(lines, unit);

    // A layout that lacks the kind keeps a drift space, which carries nothing in the lines of others.
    if (!LayoutHasKind(layout, unit.Kind())) unit.UnitType = Drift;
    for (const CarriedField& carried : CarriedFields(Declared(unit.Kind()))) {
        double& carrier = CarrierOf(unit, carried.Carrier);
        VisitUnitField(carried.Field, [&](const auto& declared) {
            const auto field = Of(unit, declared.Place);
            if constexpr (std::is_same_v<decltype(field), const int>) {
                // Before 3.3 the orders 1 to 5 are written as 0 to 4: 3 goes out as 2. The test
                // uses `field - 1`, the number to be stored, so 6 gives 5, is out of range and
                // stays 6.
                carrier =
                    carried.Field == UnitField::MultipoleOrder && field >= 1 && CountsOrderFromZero(layout, field - 1)
                        ? field - 1
                        : field;
            } else if constexpr (std::is_same_v<decltype(field), const double>) {
                carrier = field;
            }
        });
    }
    TransferRecord(lines, unit.UnitName, unit, unit.UnitType, layout);
}

/// Entries that editing has left pointing behind the lattice are dropped: they would make the file unreadable.
template <class Record>
void WriteTable(ValueWriter& lines, const UnitTable<Record>& table, int unitCount)
{
    // A copy, because the shared transfer functions take entries they may change and because
    // dropping must not touch the document's table.
    std::vector<Record> entries{table.begin(), table.begin() + CountEntries(table)};
    std::erase_if(entries, [unitCount](const Record& entry) { return entry.UnitIndex > unitCount; });
    lines(static_cast<int>(entries.size()));
    for (Record& entry : entries) TransferEntry(lines, entry);
}

}  // namespace

int EncodeFileVersion(FileLayout layout, const ProgramState& state)
{
    if (layout == V20) return static_cast<int>(state.LatticeCheckedOk ? FileContent::Checked : FileContent::Unchecked);

    FileContent content = state.LatticeCompressed ? FileContent::Compressed : FileContent::Unchecked;
    // Being checked, or a valid Twiss result, outranks compression. For layout 3.4 the codes are
    // 343 for these, 342 for a compressed lattice and 340 otherwise.
    if (state.LatticeCheckedOk || state.ResultValid[Result::Twiss]) content = FileContent::CheckedWithBeam;
    return 10 * static_cast<int>(layout) + static_cast<int>(content);
}

double DecodeFileVersion(int code)
{
    const int tenths = code < FirstVersionedCode ? static_cast<int>(V20) : code / 10;
    return tenths / 10.0;
}

FileLayout LayoutOf(int code)
{
    return code < FirstVersionedCode ? V20 : std::min(static_cast<FileLayout>(code / 10), V35);
}

FileContent ContentOf(int code)
{
    return static_cast<FileContent>(code % 10);
}

LatticeReadResult ParseLattice(std::string_view bytes, LatticeDocument& document, const Unit& blank)
{
    ValueReader lines{bytes};
    const std::vector<std::string_view> names = ReadHeaderAndUnits(lines, document, blank);

    const int code = document.FileVersionCode, unitCount = static_cast<int>(document.Units.size());
    const FileLayout layout = LayoutOf(code);
    // Content 3 alone does not prove a beam block, since `EncodeFileVersion` also gives it to an
    // unchecked lattice with a valid Twiss result; a file that ends after its units has none.
    document.HasBeamBlock = layout >= V30 && ContentOf(code) == FileContent::CheckedWithBeam && !lines.AtEnd();
    if (document.HasBeamBlock) {
        TransferBeamBlock(lines, document.Start, document.Beam, layout);
        // A neutron number that leaves an ion no nucleons would divide its energy by nothing, or by less.
        if (layout >= V31) lines.Require(NucleonCount(document.Beam.Particle) > 0);
        if (layout >= V34) ForEachTable(document.Tables, [&](auto& table) { ReadTable(lines, table, unitCount); });
    }
    // One test covers units, beam block and tables. It stands before the names are settled, so a
    // failed read reports no renamed families.
    if (!lines.Ok()) return {lines.Result(), IsNewerVersion(code)};
    // Has to run before `EnterLattice`: that works on the cut names and would take two families of
    // the file under one cut name for one family with differing units.
    std::vector<SeparatedName> separated = SeparateCutNames(document.Units, names);
    const FileContent content = ContentOf(code);
    LatticeEntry entry =
        EnterLattice(document.Units, content == FileContent::Checked || content == FileContent::CheckedWithBeam);
    // Before 3.4 the tables are not from the file but the caller's, and their names have nothing
    // to do with these units. The renaming waits until both steps above have settled the names.
    if ((!separated.empty() || !entry.Renamed.empty()) && document.HasBeamBlock && layout >= V34)
        RenameEntries(document.Tables, document.Units, names);
    return {lines.Result(),           IsNewerVersion(code),     std::move(separated),
            std::move(entry.Renamed), std::move(entry.Refused), std::move(entry.Changed)};
}

LatticeReadResult ParseLatticeUnits(std::string_view bytes, LatticeDocument& document, const Unit& blank)
{
    ValueReader lines{bytes};
    const std::vector<std::string_view> names = ReadHeaderAndUnits(lines, document, blank);
    if (!lines.Ok()) return {lines.Result(), IsNewerVersion(document.FileVersionCode)};
    return {lines.Result(), IsNewerVersion(document.FileVersionCode), SeparateCutNames(document.Units, names)};
}

ValueWriter ComposeLattice(const LatticeDocument& document)
{
    ValueWriter lines;
    const FileLayout layout = LayoutOf(document.FileVersionCode);
    const int unitCount = static_cast<int>(document.Units.size());
    constexpr int HeaderAndBeamLines = 40, RecordLines = 15, TableLines = 3 * MaxTableEntries * 16;
    lines.Reserve(HeaderAndBeamLines + RecordLines * unitCount + TableLines);
    TransferHeader(lines, document.Header, document.FileVersionCode, unitCount);
    for (const Unit& unit : document.Units) WriteUnit(lines, unit, layout);

    if (document.HasBeamBlock && layout >= V30) {
        TransferBeamBlock(lines, document.Start, document.Beam, layout);
        if (layout >= V34) ForEachTable(document.Tables, [&](auto& table) { WriteTable(lines, table, unitCount); });
    }
    return lines;
}

namespace {

/// The lines of a unit's record in a layout, as `TransferRecord` writes them.
int RecordLines(FileLayout layout)
{
    int lines = 0;
    ForEachUnitField([&](const auto& declared) {
        // Has to count by the same test as `TransferRecord`; otherwise lines behind the first unit
        // would be laid to the wrong place.
        if (declared.Facts.RecordLine >= 0 && layout >= declared.Facts.Since) ++lines;
    });
    return lines;
}

/// What a line of a unit's record holds: the field that the kind carries there, or else the field of that line.
std::string_view RecordField(UnitKind kind, int place)
{
    std::string_view text;
    ForEachUnitField([&](const auto& declared) {
        if (declared.Facts.RecordLine == place) text = declared.Facts.InFile;
    });
    // Runs second so that a carried field replaces the name of its carrier, whose line it
    // occupies.
    for (const CarriedField& carried : CarriedFields(Declared(kind))) {
        if (FactsOf(carried.Carrier).RecordLine == place) text = FactsOf(carried.Field).InFile;
    }
    return text;
}

/// The lines of the beam block, as `TransferBeamBlock` writes them.
constexpr std::string_view BeamFields[] = {"start value of Beta-x",
                                           "start value of Alpha-x",
                                           "start value of Dx",
                                           "start value of dDx/ds",
                                           "start value of Beta-z",
                                           "start value of Alpha-z",
                                           "start value of Dz",
                                           "start value of dDz/ds",
                                           "survey start x",
                                           "survey start angle in x",
                                           "survey start y",
                                           "survey start angle in y",
                                           "survey start z",
                                           "survey start angle in z",
                                           "horizontal emittance",
                                           "vertical emittance",
                                           "horizontal envelope sigmas",
                                           "vertical envelope sigmas",
                                           "momentum deviation",
                                           "momentum spread",
                                           "particle name",
                                           "particle number",
                                           "rest mass",
                                           "charge state",
                                           "neutron number",
                                           "beam current",
                                           "distribution form factor",
                                           "kinetic energy"};

}  // namespace

std::string DescribeLatticeLine(const LatticeDocument& document, int line)
{
    constexpr int HeaderLines = 6;
    const FileLayout layout = LayoutOf(document.FileVersionCode);
    const int recordLines = RecordLines(layout);
    const int unitLines = recordLines * static_cast<int>(document.Units.size());
    if (line <= HeaderLines) return "the header";
    if (line <= HeaderLines + unitLines) {
        const int k = (line - HeaderLines - 1) / recordLines;
        const Unit& unit = document.Units[k];
        return fmt::format("the {} of unit {} ({})", RecordField(unit.Kind(), (line - HeaderLines - 1) % recordLines),
                           k + 1, Trim(unit.UnitName.View()));
    }
    const int place = line - HeaderLines - unitLines - 1;
    if (place < std::ssize(BeamFields)) return fmt::format("the {} of the beam", BeamFields[place]);
    return "an entry of the tables of eddy currents, scatterers and rotation planes";
}

}  // namespace kesta
