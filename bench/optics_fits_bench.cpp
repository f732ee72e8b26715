/*
 * Times single fit computations on the big5000 ring: tunes, dispersion, chromaticity, coupling,
 * decoupling and geometry. All benchmarks share one ring, built at first use together with the
 * numbers of the units to vary. TimeCompute runs a fit on it, then puts back the lattice values
 * and recomputes the optics, so one benchmark does not shift the start of the next. Slots, targets
 * and present values are made inside the timed part, from the optics as it stands.
 */
#include <benchmark/benchmark.h>

#include "core/fits/geometry_fit.h"
#include "core/fits/optics_fits.h"
#include "core/optics/chromaticity.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// big5000 with four correctors made skew quadrupoles of their own names and the quadrupoles of its first two cells
/// renamed, so that a fit varies small families, as a local correction does.
struct BigFitRing {
    // The type is qualified because the member has the same name.
    kesta::Model Model;
    // Unit numbers in ring order, at most four of each. The fits take the first two quadrupoles
    // without a check, so the ring must have at least two.
    std::vector<int> Skew, Quadrupoles;
    // Units count from 1, so a Bend of 0 means none was found.
    int Bend = 0, Sextupoles[2]{};
};

BigFitRing MakeBigFitRing()
{
    BigFitRing ring{test::LoadLattice(test::ExamplePath("big5000"))};
    Lattice& lattice = ring.Model.Lattice;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        // Read before the type is changed below, so the tests that follow still see the unit's old
        // kind.
        const UnitKind kind = lattice.Kind(k);
        const bool corrector =
            kind == UnitKind::HCorrector || kind == UnitKind::VCorrector || kind == UnitKind::HVCorrector;
        if (corrector && ring.Skew.size() < 4 && lattice.UnitLength[k] > 0) {
            lattice.UnitType[k] = TypeKeyword{UnitKind::SkewQuadrupole};
            lattice.UnitName[k] = NameText{"SQ" + std::to_string(ring.Skew.size())};
            // Only the first gets a strength, so the ring starts out coupled while the other three
            // begin at zero.
            lattice.SkewQuadStrength[k] = ring.Skew.empty() ? 2e-3 : 0;
            ring.Skew.push_back(k);
        }
        if (kind == UnitKind::Quadrupole && ring.Quadrupoles.size() < 4) {
            lattice.UnitName[k] = NameText{"QL" + std::to_string(ring.Quadrupoles.size())};
            ring.Quadrupoles.push_back(k);
        }
        if (IsBend(kind) && ring.Bend == 0) ring.Bend = k;
    }
    // Computed after the changes above, so that the optics and the chromaticity belong to the
    // altered ring.
    test::ComputeRingOptics(ring.Model);
    ComputeChromaticity(ring.Model, Study::Ring);
    return ring;
}

BigFitRing& Ring()
{
    // Built on the first call and handed out by reference: whatever a benchmark leaves changed is
    // seen by the next one.
    static BigFitRing ring = MakeBigFitRing();
    return ring;
}

// The field to vary follows the unit's kind: skew strength for a skew quadrupole, the gradient for
// anything else. A fit that varies another field must set it afterwards.
std::vector<FitSlot> Slots(const Lattice& lattice, std::span<const int> units)
{
    std::vector<FitSlot> slots;
    for (const int k : units) {
        const auto field =
            lattice.Kind(k) == UnitKind::SkewQuadrupole ? UnitField::SkewQuadStrength : UnitField::QuadGradient;
        slots.push_back({k, field, 0.001});
    }
    return slots;
}

/// Times one Compute from the same start each time: the values and optics are put back between them, untimed.
template <class Compute>
void TimeCompute(benchmark::State& state, Compute compute)
{
    Model& model = Ring().Model;
    // These are the fields put back after each round; a fit that varies a field not listed here
    // would drift from round to round.
    const FitSnapshot snapshot{model.Lattice,
                               {UnitField::QuadGradient, UnitField::SkewQuadStrength, UnitField::SextupoleStrength,
                                UnitField::BendAngleH, UnitField::EdgeAngle1, UnitField::EdgeAngle2}};
    for (auto _ : state) {
        compute(model);
        state.PauseTiming();
        snapshot.Restore(model.Lattice);
        // Comes after the values are restored, since the next round takes its targets from this
        // optics.
        RecomputeFitOptics(model, Study::Ring);
        state.ResumeTiming();
    }
}

void TuneFit(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        // Two quadrupoles for two targets. The targets are set relative to the present tunes, so a
        // tune of 6.2 would be sent to 6.202.
        auto slots = Slots(model.Lattice, std::span{Ring().Quadrupoles}.first(2));
        const std::array desired{model.Twiss.TuneX + 0.002, model.Twiss.TuneZ - 0.002};
        benchmark::DoNotOptimize(ComputeTuneFit(model, Study::Ring, slots, desired));
    });
}
BENCHMARK(TuneFit)->Unit(benchmark::kMillisecond);

void TunesDispersionFit(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        auto slots = Slots(model.Lattice, Ring().Quadrupoles);
        // Four targets for four quadrupoles: the tunes move, while the dispersion and its slope at
        // unit 1 are asked to stay as they are.
        const std::array desired{model.Twiss.TuneX + 0.002, model.Twiss.TuneZ - 0.002, model.Twiss.Dx[1],
                                 model.Twiss.DDx[1]};
        benchmark::DoNotOptimize(ComputeTunesDispersionFit(model, Study::Ring, slots, desired, 1));
    });
}
BENCHMARK(TunesDispersionFit)->Unit(benchmark::kMillisecond);

void ChromaticityFit(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        std::vector<FitSlot> slots = Slots(model.Lattice, std::span{Ring().Quadrupoles}.first(2));
        // Slots chose the gradient for these quadrupoles; here their sextupole strength is varied
        // instead.
        for (FitSlot& slot : slots) slot.Field = UnitField::SextupoleStrength;
        const std::array desired{model.Twiss.ChromaticityX + 0.1, model.Twiss.ChromaticityZ + 0.1};
        benchmark::DoNotOptimize(ComputeChromaticityStep(model, Study::Ring, slots, desired));
    });
}
BENCHMARK(ChromaticityFit)->Unit(benchmark::kMillisecond);

// Evaluation and step share this observation, so the present values and the step describe the same
// point.
const CouplingObservation AtUnitOne{.Observer = 1, .DifferenceHarmonic = 0, .SumHarmonic = 1};

void CouplingFit(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        auto slots = Slots(model.Lattice, Ring().Skew);
        // The step needs the present values, so evaluating them is part of the time measured.
        const FitPoint present = EvaluateCouplingCoefficients(model, AtUnitOne, true);
        const std::array<double, 4> zero{};
        benchmark::DoNotOptimize(ComputeCouplingStep(model, AtUnitOne, slots, zero, present.Values));
    });
}
BENCHMARK(CouplingFit)->Unit(benchmark::kMillisecond);

// The four skew quadrupoles and the first two quadrupoles, one unit for each of six targets. Skew
// is copied first, so the shared ring's list does not grow.
std::vector<int> SixUnits()
{
    std::vector<int> units = Ring().Skew;
    units.insert(units.end(), Ring().Quadrupoles.begin(), Ring().Quadrupoles.begin() + 2);
    return units;
}

void CouplingWithTunesFit(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        auto slots = Slots(model.Lattice, SixUnits());
        const FitPoint present = EvaluateCouplingWithTunes(model, Study::Ring, AtUnitOne);
        // The first four targets bring the coupling to zero; entries 4 and 5 are the tunes,
        // shifted by 0.002 in opposite directions.
        const std::array<double, 6> desired{0, 0, 0, 0, present.Values[4] + 0.002, present.Values[5] - 0.002};
        benchmark::DoNotOptimize(
            ComputeCouplingWithTunesStep(model, Study::Ring, AtUnitOne, slots, desired, present.Values));
    });
}
BENCHMARK(CouplingWithTunesFit)->Unit(benchmark::kMillisecond);

void Decoupling(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        auto slots = Slots(model.Lattice, Ring().Skew);
        const FitPoint present = EvaluateDecoupling(model, 1);
        benchmark::DoNotOptimize(ComputeDecouplingStep(model, 1, slots, present.Values));
    });
}
BENCHMARK(Decoupling)->Unit(benchmark::kMillisecond);

void DecouplingWithTunes(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        auto slots = Slots(model.Lattice, SixUnits());
        const FitPoint present = EvaluateDecouplingWithTunes(model, Study::Ring, 1);
        // Only the tunes get targets here, taken from entries 4 and 5 of the present values.
        const std::array tunes{present.Values[4] + 0.002, present.Values[5] - 0.002};
        benchmark::DoNotOptimize(ComputeDecouplingWithTunesStep(model, Study::Ring, 1, slots, tunes, present.Values));
    });
}
BENCHMARK(DecouplingWithTunes)->Unit(benchmark::kMillisecond);

void GeometryStage(benchmark::State& state)
{
    TimeCompute(state, [](Model& model) {
        // The target is the present angle at the ring's end plus 0.001, to be reached with the
        // first bend, so the ring must have one.
        const double end = model.Survey.SurveyX[model.Lattice.EndSlot()].Angle;
        benchmark::DoNotOptimize(
            ComputeGeometryStep(model, GeometryStage::HorizontalAngle, Ring().Bend, 0.001, end + 0.001, false));
    });
}
BENCHMARK(GeometryStage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta
