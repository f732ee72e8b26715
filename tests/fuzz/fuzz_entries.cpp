#include "fuzz_entries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/text_file.h"
#include "core/files/kick_file.h"
#include "core/files/lattice_file.h"
#include "core/files/scatterer_design_file.h"
#include "core/model/unit_kinds.h"
#include "core/orbits/measured_orbit_file.h"
#include "core/tracking/particle_files.h"

namespace kesta::fuzz {
namespace {

std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] void Fail(const char* what)
{
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

/// A model is large, so each kind of input reuses one.
Model& SharedModel()
{
    static const std::unique_ptr<Model> model = std::make_unique<Model>();
    return *model;
}

/// The kick reader needs a lattice to compare with: three units, with dipole kicks in force.
Model& KickModel()
{
    static const std::unique_ptr<Model> model = [] {
        auto made = std::make_unique<Model>();
        SetUnits(made->Lattice, std::vector<Unit>(3, Unit{.UnitType = UnitKind::Drift, .UnitLength = 1}));
        made->State.ResultValid[Result::DipoleKicks] = true;
        return made;
    }();
    return *model;
}

bool SameLattice(const Model& a, const Model& b)
{
    return a.Header == b.Header && a.Lattice.UnitCount == b.Lattice.UnitCount &&
           GetUnits(a.Lattice) == GetUnits(b.Lattice) && a.Beam == b.Beam && a.Start == b.Start &&
           a.Tables == b.Tables && a.State.LatticeCheckedOk == b.State.LatticeCheckedOk;
}

/// Horizontal monitors at units 1, 3 and 5, vertical ones at 3 and 4.
Model& MonitorModel()
{
    static const std::unique_ptr<Model> model = [] {
        auto made = std::make_unique<Model>();
        const Unit drift{.UnitType = UnitKind::Drift, .UnitLength = 1};
        SetUnits(made->Lattice, std::vector<Unit>{{.UnitType = UnitKind::HPickup},
                                                  drift,
                                                  {.UnitType = UnitKind::HVPickup},
                                                  {.UnitType = UnitKind::VPickup},
                                                  {.UnitType = UnitKind::HPickup},
                                                  drift});
        made->Orbit.OrbitX[2] = {1, 2};
        made->Orbit.KickArray[2] = {3, 4};
        return made;
    }();
    return *model;
}

/// A real as a file holds it: ten decimals, however small or large. A file may give more digits than that, and a
/// save keeps only these.
double AsFiled(double value)
{
    return ParseReal(FileReal(value)).value_or(value);
}

/// Each real of the unit as a file holds it.
Unit AsFiled(Unit unit)
{
    ForEachUnitField([&](const auto& declared) {
        auto& value = Of(unit, declared.Place);
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, double>) value = AsFiled(value);
    });
    return unit;
}

/// The bytes with a zero byte at the end of line `line`, counted from 1, before its line end.
std::string WithZeroByteInLine(std::string_view bytes, int line)
{
    std::size_t end = 0;
    for (int k = 0; k < line && end != std::string_view::npos; ++k) end = bytes.find("\r\n", k == 0 ? 0 : end + 2);
    std::string damaged{bytes};
    if (end != std::string_view::npos) damaged.insert(end, 1, '\0');
    return damaged;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

/// The input behind one more byte-order mark, which the readers pass over as they pass over those it may begin with.
std::string Marked(std::string_view bytes)
{
    return std::string{ByteOrderMark} + std::string{bytes};
}

/// A private folder for the files of the checks, under the temporary directory, removed when the run ends.
const std::filesystem::path& Scratch()
{
    // Never destroyed, so that the removal at exit still finds it.
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kesta-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch folder");
        return new std::filesystem::path{pattern};
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ignored;
                                          std::filesystem::remove_all(*folder, ignored);
                                      }) == 0;
    (void)removedAtExit;
    return *folder;
}

/// The file level: the input as a file is read into a model as Open does, written as Save does, and that file
/// reads back to the same lattice, to the digits that the file keeps, and writes to the same bytes.
void CheckLatticeFiles(std::string_view bytes)
{
    const std::filesystem::path input = Scratch() / "input.lat", saved = Scratch() / "saved.lat",
                                again = Scratch() / "again.lat";
    if (WriteWholeFile(input, bytes) != IoResult::Ok) Fail("cannot write the input");
    static const std::unique_ptr<Model> read = std::make_unique<Model>(), back = std::make_unique<Model>();
    static const std::unique_ptr<const Model> reset = std::make_unique<Model>();
    *read = *reset;
    if (ReadLatticeFile(*read, input).Result != IoResult::Ok) return;
    // A number that the file could not hold was refused on reading.
    if (WriteLatticeFile(*read, saved) != IoResult::Ok) Fail("an opened lattice cannot be saved");
    *back = *reset;
    if (ReadLatticeFile(*back, saved).Result != IoResult::Ok) Fail("a saved lattice does not open");
    LatticeHeader header = back->Header;
    header.LoadedFileVersion = read->Header.LoadedFileVersion;  // the version of the file read, which may be older
    std::vector<Unit> filed = GetUnits(read->Lattice);
    std::ranges::transform(filed, filed.begin(), [](const Unit& unit) { return AsFiled(unit); });
    if (!(header == read->Header) || !(GetUnits(back->Lattice) == filed) ||
        back->State.LatticeCheckedOk != read->State.LatticeCheckedOk) {
        Fail("a saved lattice opens as another");
    }
    if (WriteLatticeFile(*back, again) != IoResult::Ok) Fail("a reopened lattice cannot be saved");
    if (ReadWholeFile(again).Bytes != ReadWholeFile(saved).Bytes) Fail("a reopened lattice saves other bytes");
}

/// The same for kicks: an accepted file is written, and that file is accepted with the same header and the same
/// kicks, to the digits that the file keeps.
void CheckKickFiles(std::string_view bytes)
{
    const std::filesystem::path input = Scratch() / "input.kck", saved = Scratch() / "saved.kck";
    if (WriteWholeFile(input, bytes) != IoResult::Ok) Fail("cannot write the input");
    static const std::unique_ptr<Model> model = std::make_unique<Model>(KickModel()),
                                        other = std::make_unique<Model>(KickModel());
    model->Orbit.KickArray = {};
    if (!ReadKickFile(*model, input).Accepted()) return;
    if (WriteKickFile(*model, saved) != IoResult::Ok) Fail("an accepted kick file cannot be saved");
    other->Orbit.KickArray = {};
    if (!ReadKickFile(*other, saved).Accepted()) Fail("a saved kick file is refused");
    UnitArray<Kick> filed = model->Orbit.KickArray;
    for (Kick& kick : filed) kick = {AsFiled(kick.H), AsFiled(kick.V)};
    if (!(other->Header == model->Header) || !(other->Orbit.KickArray == filed)) {
        Fail("a saved kick file reads as other kicks");
    }
    // A zero byte behind the unit count, a number line, damages the file.
    if (ReadKicks(*other, WithZeroByteInLine(ReadWholeFile(saved).Bytes, 6)).Result != IoResult::InvalidNumber) {
        Fail("a zero byte in a number line was not refused");
    }
}

}  // namespace

int CheckLatticeReader(const std::uint8_t* data, std::size_t size)
{
    // The document level: what is read is written, and what is written reads back to the same bytes.
    LatticeDocument first;
    const LatticeReadResult read = ParseLattice(AsText(data, size), first);
    {
        LatticeDocument second;
        const LatticeReadResult again = ParseLattice(Marked(AsText(data, size)), second);
        if (again.Result != read.Result ||
            (read.Result == IoResult::Ok && ComposeLattice(second).Bytes() != ComposeLattice(first).Bytes())) {
            Fail("a byte-order mark changed what was read");
        }
    }
    if (read.Result == IoResult::Ok) {
        const ValueWriter written = ComposeLattice(first);
        // Every number read has a written form that reads back.
        if (written.Result() != IoResult::Ok) Fail("a lattice read cannot be written");
        LatticeDocument second;
        if (ParseLattice(written.Bytes(), second).Result != IoResult::Ok) Fail("a written lattice does not read");
        if (ComposeLattice(second).Bytes() != written.Bytes()) Fail("a lattice does not write back alike");
        // A zero byte behind the version code, a number line, damages the file.
        if (ParseLattice(WithZeroByteInLine(written.Bytes(), 5), second).Result != IoResult::InvalidNumber) {
            Fail("a zero byte in a number line was not refused");
        }
    }

    // The model level: a refused file leaves everything as it was.
    Model& model = SharedModel();
    static const std::unique_ptr<Model> before = std::make_unique<Model>();
    *before = model;
    if (ReadLattice(model, AsText(data, size)).Result != IoResult::Ok && !SameLattice(model, *before)) {
        Fail("a refused lattice changed the model");
    }
    CheckLatticeFiles(AsText(data, size));
    return 0;
}

int CheckKickReader(const std::uint8_t* data, std::size_t size)
{
    Model& model = KickModel();
    const LatticeHeader header = model.Header;
    const UnitArray<Kick> kicks = model.Orbit.KickArray;
    const KickReadResult read = ReadKicks(model, AsText(data, size));
    if (!read.Accepted() && (!(model.Header == header) || !(model.Orbit.KickArray == kicks))) {
        Fail("a refused kick file changed the model");
    }
    CheckKickFiles(AsText(data, size));
    return 0;
}

int CheckMeasuredOrbitReader(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes{reinterpret_cast<const char*>(data), size};
    // One model for all inputs, whose orbit and flags are put back after each; a whole model is too large to copy.
    Model& model = MonitorModel();
    static const Orbit kept = model.Orbit;
    static const ResultFlags flags = model.State.ResultValid;
    for (const Plane plane : BothPlanes) {
        const MeasuredOrbit read = ReadMeasuredOrbit(model, plane, bytes);
        if (read.Fault != MeasuredOrbitFault::None) {
            if (!(model.Orbit == kept) || !(model.State.ResultValid == flags)) Fail("a refused file changed the orbit");
            continue;
        }
        const std::size_t monitors = plane == Plane::Horizontal ? 3 : 2;
        if (read.Readings.size() != monitors) Fail("an accepted file does not give every monitor one reading");
        std::string written;
        for (const MonitorReading& reading : read.Readings) {
            const Coordinate& point = InPlane(plane, model.Orbit.OrbitX, model.Orbit.OrbitZ)[reading.Unit];
            if (!(point.Position == reading.Position)) Fail("a reading is not where its monitor is");
            written += fmt::format("{}\r\n", reading.Position);
        }
        if (model.Orbit.KickArray[2] != Kick{}) Fail("the kicks were not cleared");
        if (ParseMeasuredOrbit(model.Lattice, plane, written).Readings != read.Readings) {
            Fail("the readings do not read back");
        }
        model.Orbit = kept;
        model.State.ResultValid = flags;
    }
    return 0;
}

/// Empties the particles held and the counts. The readers write only up to the count, which the checks below hold
/// them to, so the slots behind it are still empty; a whole store is slow to clear.
void EmptyStore(ParticleStore& store)
{
    for (int i = 1; i <= store.ParticleCount; ++i) {
        store.ParticlesH[i] = {};
        store.ParticlesV[i] = {};
        store.ParticleStates[i] = {};
    }
    store.ParticleCount = store.LiveCount = 0;
}

int CheckParticleReaders(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = AsText(data, size);
    // The store is large, so one is kept and emptied; one particle stands in it, as the readers append.
    static const std::unique_ptr<ParticleStore> store = std::make_unique<ParticleStore>();
    static const std::unique_ptr<ParticleStore> again = std::make_unique<ParticleStore>();
    const ParticleState first{0.5, YellowParticle};
    // A particle takes at least two bytes for each of its six numbers, so no read writes behind this slot.
    const int reach = std::min(MaxParticles, 2 + static_cast<int>(size / 12));
    const std::size_t lines = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                                           std::count(bytes.begin(), bytes.end(), '\r'));
    for (const bool map : {false, true}) {
        EmptyStore(*store);
        store->Append({1, 2}, {3, 4}, first);
        const ParticleFileRead read =
            map ? ReadMapParticles(*store, bytes, 0.001) : ReadParticleCoordinates(*store, bytes);
        {
            const std::string marked = Marked(bytes);
            EmptyStore(*again);
            const ParticleFileRead second =
                map ? ReadMapParticles(*again, marked, 0.001) : ReadParticleCoordinates(*again, marked);
            if (second.Fault != read.Fault || second.Read != read.Read || second.Skipped != read.Skipped ||
                second.Line != read.Line || second.Word != read.Word) {
                Fail("a byte-order mark changed what was read");
            }
        }
        if (read.Line < 0 || static_cast<std::size_t>(read.Line) > lines) Fail("a fault is placed beyond the file");
        if (!read.Word.empty() && bytes.find(read.Word) == std::string_view::npos) {
            Fail("the text at fault is not in the file");
        }
        if (read.Skipped < 0 || (read.Skipped > 0) != (read.FirstSkippedLine > 0)) Fail("a wrong count left out");
        if (Refused(read)) {
            if (read.Read != 0) Fail("a refused file counts particles");
            if (store->ParticleCount != 1 || store->LiveCount != 1) Fail("a refused file changed the counts");
            if (!(store->ParticlesH[1] == Coordinate{1, 2}) || !(store->ParticlesV[1] == Coordinate{3, 4}) ||
                !(store->ParticleStates[1] == first)) {
                Fail("a refused file changed the particle held");
            }
            for (int i = 2; i <= reach; ++i) {
                if (!(store->ParticlesH[i] == Coordinate{}) || !(store->ParticlesV[i] == Coordinate{}) ||
                    !(store->ParticleStates[i] == ParticleState{})) {
                    Fail("a refused file wrote behind the particles held");
                }
            }
            continue;
        }
        if (read.Read == 0) Fail("a file without particles is accepted");
        if (store->ParticleCount != 1 + read.Read || store->ParticleCount > reach) {
            Fail("the count is not that of the particles read");
        }
        if (read.Fault == ParticleFileFault::StoreFull && store->ParticleCount != MaxParticles) {
            Fail("the store is said to be full and is not");
        }
        int live = 0;
        for (int i = 1; i <= store->ParticleCount; ++i) live += !store->Lost(i);
        if (live != store->LiveCount) Fail("the live count is not that of the particles");
        for (int i = 1; i <= store->ParticleCount; ++i) {
            if (!(store->ParticleStates[i].MomentumDeviation > -1)) Fail("a momentum deviation at or below -1");
            for (const double value : {store->ParticlesH[i].Position, store->ParticlesH[i].Angle,
                                       store->ParticlesV[i].Position, store->ParticlesV[i].Angle}) {
                if (!std::isfinite(value)) Fail("a particle was read with a value that is not finite");
            }
        }
        // What was read is written and read again to the same particles, to the digits the file keeps.
        const std::string written = ParticleFileText(*store, ',');
        EmptyStore(*again);
        const ParticleFileRead back = ReadParticleCoordinates(*again, written);
        if (Refused(back) || back.Skipped != 0 || back.Read != store->ParticleCount) {
            Fail("the particles written do not read back");
        }
        if (ParticleFileText(*again, ',') != written) Fail("the particles read back are not those written");
    }
    return 0;
}

int CheckScattererDesignReader(const std::uint8_t* data, std::size_t size)
{
    // A refused design leaves the one in memory, and an accepted one writes, reads and writes back alike.
    static const std::unique_ptr<Model> model = std::make_unique<Model>();
    static const std::unique_ptr<Model> again = std::make_unique<Model>();
    const std::string before = ComposeScattererDesign(*model).Bytes();
    if (!ReadScattererDesign(*model, AsText(data, size)).Ok()) {
        if (ComposeScattererDesign(*model).Bytes() != before) Fail("a refused design changed the model");
        return 0;
    }
    const ValueWriter written = ComposeScattererDesign(*model);
    if (written.Result() != IoResult::Ok) return 0;
    if (!ReadScattererDesign(*again, written.Bytes()).Ok()) Fail("a written design does not read");
    if (ComposeScattererDesign(*again).Bytes() != written.Bytes()) Fail("a design does not write back alike");
    return 0;
}

}  // namespace kesta::fuzz
