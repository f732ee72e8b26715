/*
 * Fits tunes, dispersion, chromaticity and betatron coupling, and checks both the optics reached
 * and the strengths left in the lattice. A fit gets a model whose optics are already computed and
 * a list of slots, each naming a unit, a field and a step; the change goes to the unit's whole
 * family. The coupling and decoupling steps also take the present values, so repeated presses hand
 * the result of one step to the next. The last tests give one family to several slots: two slots
 * end in a least-squares fit of the first, while three or more are refused with the lattice
 * unchanged.
 */
#include "core/fits/optics_fits.h"

#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "base/text.h"
#include "core/optics/chromaticity.h"
#include "support/case_names.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

int FirstUnitNamed(const Lattice& lattice, std::string_view name)
{
    // The lowest-numbered unit stands for its family in the slots below, and the other units of
    // that name are expected to follow it.
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (Trim(lattice.UnitName[k].View()) == name) return k;
    }
    throw std::runtime_error{"no unit of that name"};
}

/// The slot of a gradient unit with the step that the inventory gives it.
FitSlot GradientSlot(const Lattice& lattice, std::string_view name)
{
    const int unit = FirstUnitNamed(lattice, name);
    // The dereference presumes a unit whose kind has a gradient field, so this suits quadrupole
    // names such as QF and Q7.
    const UnitField field = *GradientField(lattice.Kind(unit));
    return {unit, field, DefaultStep(lattice.QuadGradient[unit], 0.001, 0.001)};
}

/// A lattice of the further machines, where they lie beside the project; none elsewhere.
std::optional<Model> Machine(std::string_view name)
{
    // Two depths are tried and the first existing file wins. With neither present the empty result
    // lets the caller skip its case instead of failing it.
    for (const char* folder : {"../shared/reference/machines", "../../shared/reference/machines"}) {
        const std::filesystem::path path = test::SourcePath(folder) / (std::string{name} + ".lat");
        if (std::filesystem::exists(path)) return test::LoadLattice(path);
    }
    return std::nullopt;
}

Model RingOf(Model model)
{
    // Optics come first, as the chromaticity is computed from them. The model is taken by value,
    // so a caller that passes a copy keeps its own unchanged.
    test::ComputeRingOptics(model);
    ComputeChromaticity(model, Study::Ring);
    return model;
}

void ExpectStrengths(const Lattice& lattice, std::span<const FitSlot> slots, std::span<const double> expected,
                     double tolerance = 1e-6)
{
    // The tolerance is relative: for -0.57151046 the default 1e-6 allows about 5.7e-7. An expected
    // value of 0 would allow no deviation at all, and `expected` needs an entry for each slot.
    for (std::size_t j = 0; j < slots.size(); ++j) {
        EXPECT_NEAR(FieldValue(lattice, slots[j].Unit, slots[j].Field), expected[j], tolerance * std::abs(expected[j]))
            << "slot " << j + 1;
    }
}

struct TuneCase {
    const char* Lattice;
    bool Ring;
    std::vector<const char*> Units;
    // The horizontal tune comes first, then the vertical one, then the dispersion targets if the
    // case has any. There are as many targets as units.
    std::vector<double> Desired;
    std::vector<double> Strengths;  // of an independent code matching the same families
    // 0 asks for the tunes alone. Another value selects the fit with dispersion at that slot,
    // which is run as a ring, so such a case must also set Ring.
    int DispersionSlot = 0;
};

/// The lattice and the units fitted: "soleil_Q7_Q6".
std::string TuneCaseName(const TuneCase& c)
{
    // The units are part of the name because soleil occurs twice, and GoogleTest needs distinct
    // names within a suite.
    std::string name = c.Lattice;
    for (const char* unit : c.Units) name += "_" + test::CaseName(unit);
    return name;
}

// GoogleTest finds this by argument-dependent lookup and prints the case by name in its messages
// instead of as raw bytes.
void PrintTo(const TuneCase& c, std::ostream* os)
{
    *os << TuneCaseName(c);
}

class TuneFits : public testing::TestWithParam<TuneCase> {};

TEST_P(TuneFits, MeetTheTargetsWithTheStrengthsOfAnIndependentCode)
{
    const TuneCase& c = GetParam();
    // Just soleil may be absent. The other cases load a bundled example, so for them a missing
    // lattice is a failure and not a skip.
    std::optional<Model> loaded =
        std::string_view{c.Lattice} == "soleil" ? Machine(c.Lattice) : test::LoadExample(c.Lattice);
    if (!loaded) GTEST_SKIP() << "the machine's lattice is not beside the project";
    Model model = std::move(*loaded);
    if (c.Ring) {
        model = RingOf(std::move(model));
    } else {
        test::ComputeLineOptics(model);
    }
    // Made after the optics but before the fit, since the step of a slot is derived from the
    // strength that the unit has now.
    std::vector<FitSlot> slots;
    for (const char* name : c.Units) slots.push_back(GradientSlot(model.Lattice, name));

    const IteratedFitReport report =
        c.DispersionSlot == 0 ? ComputeTuneFit(model, c.Ring ? Study::Ring : Study::Line, slots, c.Desired)
                              : ComputeTunesDispersionFit(model, Study::Ring, slots, c.Desired, c.DispersionSlot);
    EXPECT_EQ(report.Stop, FitStop::Converged);
    // A limit on speed as well as on success: poor derivatives could still converge, but in more
    // passes.
    EXPECT_LE(report.Passes, 4);
    for (std::size_t k = 0; k < c.Desired.size(); ++k) EXPECT_NEAR(report.Result.Values[k], c.Desired[k], 1e-6);
    // The report was checked above; this checks that the model itself is left with the fitted
    // optics and not with those of a trial.
    EXPECT_NEAR(model.Twiss.TuneX, c.Desired[0], 1e-6);
    ExpectStrengths(model.Lattice, slots, c.Strengths);
    // The families follow their first unit.
    const int last = model.Lattice.UnitCount;
    // Compared exactly, since one value has to stand in the whole family; a unit left at its old
    // strength would show up here.
    for (int k = 1; k <= last; ++k) {
        for (const FitSlot& slot : slots) {
            if (model.Lattice.UnitName[k] != model.Lattice.UnitName[slot.Unit]) continue;
            EXPECT_EQ(FieldValue(model.Lattice, k, slot.Field), FieldValue(model.Lattice, slot.Unit, slot.Field));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lattices, TuneFits,
                         testing::Values(TuneCase{"fodo", true, {"QF", "QD"}, {4.30, 3.25}, {-0.57151046, 0.51283601}},
                                         TuneCase{"line", false, {"QF", "QD"}, {14.6, 10.8}, {-1.3875810, 1.2530328}},
                                         TuneCase{
                                             "soleil", true, {"Q7", "Q6"}, {18.20, 10.25}, {-2.0362315, 1.1595593}},
                                         TuneCase{"soleil",
                                                  true,
                                                  {"Q4_2", "Q5_2", "Q6", "Q7"},
                                                  {18.17, 10.28, 0.12, -0.14},
                                                  {1.2304491, -1.5504247, 1.1613860, -2.0348468},
                                                  62}),
                         [](const auto& info) { return TuneCaseName(info.param); });

struct ChromaticityCase {
    const char* Lattice;
    const char* First;
    const char* Second;
    // One number serves both planes: the test asks for the same horizontal and vertical
    // chromaticity.
    double Desired;
    std::array<double, 2> Strengths;
    /// Relative. The other code ends its match once the squares of the residuals sum below its tolerance: at its
    /// aussync strengths the chromaticities are both some 5e-5 short of 2. That shortfall is its own, since the two
    /// codes agree on the ring as the file has it to 2e-9 and the chromaticity is linear in the sextupoles; it leaves
    /// its strengths 7e-6 from the exact ones.
    double Tolerance = 1e-6;
};

// The suite below also takes its test names from this output through PrintToString, so it must
// keep to letters, digits and underscores and differ from case to case.
void PrintTo(const ChromaticityCase& c, std::ostream* os)
{
    *os << c.Lattice << '_' << c.First << '_' << c.Second;
}

class ChromaticityFits : public testing::TestWithParam<ChromaticityCase> {};

TEST_P(ChromaticityFits, ReachTheTargetsInOneStep)
{
    const ChromaticityCase& c = GetParam();
    std::optional<Model> loaded =
        std::string_view{c.Lattice} == "aussync" ? Machine(c.Lattice) : test::LoadExample(c.Lattice);
    if (!loaded) GTEST_SKIP() << "the machine's lattice is not beside the project";
    Model model = RingOf(std::move(*loaded));
    std::vector<FitSlot> slots{{FirstUnitNamed(model.Lattice, c.First), UnitField::SextupoleStrength, 0.01},
                               {FirstUnitNamed(model.Lattice, c.Second), UnitField::SextupoleStrength, 0.01}};
    const std::array<double, 2> desired{c.Desired, c.Desired};
    // A single step is enough because the chromaticity is linear in the sextupole strengths, so
    // the measured derivatives hold for a change of any size.
    const NewtonStep step = ComputeChromaticityStep(model, Study::Ring, slots, desired);
    EXPECT_EQ(step.Outcome, StepOutcome::Applied);
    EXPECT_NEAR(model.Twiss.ChromaticityX, c.Desired, 1e-9);
    EXPECT_NEAR(model.Twiss.ChromaticityZ, c.Desired, 1e-9);
    // The chromaticities above are held to 1e-9, but the strengths to the case's own tolerance:
    // for aussync 1e-5 allows about 3.3e-4 on SFA.
    ExpectStrengths(model.Lattice, slots, c.Strengths, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Lattices, ChromaticityFits,
                         testing::Values(ChromaticityCase{"fodo", "SF", "SD", 1, {-1.0234669, 1.5947620}},
                                         ChromaticityCase{"aussync", "SFA", "SDA", 2, {-33.303588, 36.789793}, 1e-5}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
}  // namespace kesta
namespace kesta {
namespace {

// Unit 7 is left out because it carries the error that these four have to cancel. The order
// matters: the expected strengths further down are listed in it.
constexpr int CouplingUnits[] = {17, 47, 97, 127};

/// fodo at (4.28, 3.28), its correctors 7, 17, 47, 97 and 127 made 0.2 m skew quadrupoles of their own names, of
/// which the first is a coupling error of 2e-3 m⁻².
Model CoupledFodo()
{
    Model model = test::LoadExample("fodo");
    int name = 0;
    for (const int k : {7, 17, 47, 97, 127}) {
        // The counter gives SQ0 to unit 7 and SQ1 to SQ4 to the rest. With distinct names each is
        // a family of one, so a fit can set the correctors independently.
        Unit unit{.UnitName = NameText{"SQ" + std::to_string(name++)},
                  .UnitType = TypeKeyword{UnitKind::SkewQuadrupole},
                  .UnitLength = 0.2,
                  .SkewQuadStrength = k == 7 ? 2e-3 : 0};
        SetUnit(model.Lattice, k, unit);
    }
    // Computed after the units are replaced, so that the tune fit starts from the optics of the
    // changed lattice.
    model = RingOf(std::move(model));
    std::vector<FitSlot> slots{GradientSlot(model.Lattice, "QF"), GradientSlot(model.Lattice, "QD")};
    const std::array<double, 2> tunes{4.28, 3.28};
    // Throws because a GoogleTest ASSERT cannot be used in a function that returns a value, and
    // the coupling tests mean nothing away from these tunes.
    if (ComputeTuneFit(model, Study::Ring, slots, tunes).Stop != FitStop::Converged)
        throw std::runtime_error{"no tunes"};
    return model;
}

CouplingObservation AtUnitOne()
{
    // The harmonics are the whole numbers nearest to the difference and the sum of the tunes: 4.28
    // - 3.28 = 1 exactly, and 4.28 + 3.28 = 7.56, nearest to 8.
    return {.Observer = 1, .DifferenceHarmonic = 1, .SumHarmonic = 8};
}

std::vector<FitSlot> CouplingSlots(std::span<const int> units, double step)
{
    std::vector<FitSlot> slots;
    // Each corrector is its own family, so a slot here changes one unit.
    for (const int k : units) slots.push_back({k, UnitField::SkewQuadStrength, step});
    return slots;
}

double Split(const FitPoint& withTunes)
{
    // Values 4 and 5 are the eigen-tunes, so the point must come from an evaluation with tunes.
    // Taking off the whole number 1 leaves the split: 4.2803 and 3.2798 give 0.0005.
    return std::abs(withTunes.Values[4] - withTunes.Values[5] - 1);
}

double Magnitude(const FitPoint& point, int first)
{
    // A coefficient lies in two neighbouring values, its real and imaginary parts: `first` is 0
    // for the difference coefficient and 2 for the sum coefficient.
    return std::abs(std::complex<double>{point.Values[first], point.Values[first + 1]});
}

TEST(CouplingFits, TheErrorSplitsTheEigenTunesByC)
{
    Model model = CoupledFodo();
    const FitPoint present = EvaluateCouplingWithTunes(model, Study::Ring, AtUnitOne());
    ASSERT_TRUE(present.Stable());
    EXPECT_NEAR(Magnitude(present, 0), 5.04e-4, 0.01e-4);  // a figure of three digits
    // On the difference resonance the closest approach of the eigen-tunes is |C|.
    EXPECT_NEAR(Split(present), Magnitude(present, 0), 1e-5);
}

TEST(CouplingFits, TwoCorrectorsCancelTheDifferenceCoefficient)
{
    Model model = CoupledFodo();
    // False goes with the fit of the difference coefficient alone, two values for two correctors.
    // The four-corrector fit passes true.
    const FitPoint present = EvaluateCouplingCoefficients(model, AtUnitOne(), false);
    std::vector<FitSlot> slots = CouplingSlots(std::array{17, 47}, 0.01);
    const std::array<double, 2> zero{0, 0};
    // The present values are the base of the correction, so they have to belong to the model as it
    // stands at this moment.
    const NewtonStep step = ComputeCouplingStep(model, AtUnitOne(), slots, zero, present.Values);
    ASSERT_EQ(step.Outcome, StepOutcome::Applied);
    EXPECT_LT(Magnitude(step.Result, 0), 1e-12);
    // A second witness that does not use the coefficient: with it gone, the eigen-tunes must no
    // longer be pushed apart.
    EXPECT_LT(Split(EvaluateCouplingWithTunes(model, Study::Ring, AtUnitOne())), 1e-5);
}

TEST(CouplingFits, FourCorrectorsCancelBothAndTheirSharesSumToTheChange)
{
    Model model = CoupledFodo();
    const FitPoint present = EvaluateCouplingCoefficients(model, AtUnitOne(), true);
    std::vector<FitSlot> slots = CouplingSlots(CouplingUnits, 0.001);
    const std::array<double, 4> zero{0, 0, 0, 0};
    CorrectorShares shares;
    FitPoint obtained = present;
    // The second press starts from the result of the first and takes out what that left. The
    // shares are added press by press, so they cover the whole change.
    for (int press = 0; press < 2; ++press) {
        const NewtonStep step = ComputeCouplingStep(model, AtUnitOne(), slots, zero, obtained.Values);
        ASSERT_EQ(step.Outcome, StepOutcome::Applied);
        shares.Add(step, 4);
        obtained = step.Result;
    }
    EXPECT_LT(Magnitude(obtained, 0), 1e-12);
    EXPECT_LT(Magnitude(obtained, 2), 1e-12);
    for (int q = 0; q < 4; ++q) {
        double sum = 0;
        // Sums one quantity over the correctors. The changes of the two presses join end to end,
        // so the total must equal the last value minus the first.
        for (const auto& share : shares.Coefficients) sum += share[q];
        EXPECT_NEAR(sum, obtained.Values[q] - present.Values[q], 1e-12);
    }
    // The correctors started at 0, so the summed change of each must be the very strength it now
    // has.
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ(shares.StrengthChange[j], model.Lattice.SkewQuadStrength[slots[j].Unit]);
    // With the coupling cancelled, the eigen-tunes return to the 4.28 and 3.28 that the ring was
    // set to.
    const FitPoint modes = EvaluateCouplingWithTunes(model, Study::Ring, AtUnitOne());
    EXPECT_NEAR(modes.Values[4], 4.28, 3e-5);
    EXPECT_NEAR(modes.Values[5], 3.28, 3e-5);
}

std::vector<FitSlot> SixSlots(const Lattice& lattice)
{
    // Correctors take slots 0 to 3, QF and QD slots 4 and 5. Later tests index the slots and their
    // expected strengths by this order.
    std::vector<FitSlot> slots = CouplingSlots(CouplingUnits, 0.001);
    for (const char* name : {"QF", "QD"})
        slots.push_back({FirstUnitNamed(lattice, name), UnitField::QuadGradient, 0.001});
    return slots;
}

TEST(CouplingFits, WithTunesConvergeInAtMostFourPresses)
{
    Model model = CoupledFodo();
    std::vector<FitSlot> slots = SixSlots(model.Lattice);
    // Four zeros for the real and imaginary parts of both coefficients, then the two eigen-tunes.
    const std::array<double, 6> desired{0, 0, 0, 0, 4.30, 3.25};
    FitPoint obtained = EvaluateCouplingWithTunes(model, Study::Ring, AtUnitOne());
    int presses = 0;
    const auto converged = [&] {
        for (int k = 0; k < 6; ++k) {
            // Written as a negated "less than" so that a NaN counts as not converged; a plain
            // "greater than" would let it pass.
            if (!(std::abs(obtained.Values[k] - desired[k]) < 1e-9)) return false;
        }
        return true;
    };
    // Convergence is looked at before each press, so the loop ends as soon as the targets are met.
    // The lambda holds `obtained` by reference and sees each new result.
    while (!converged() && presses < 4) {
        const NewtonStep step =
            ComputeCouplingWithTunesStep(model, Study::Ring, AtUnitOne(), slots, desired, obtained.Values);
        ASSERT_EQ(step.Outcome, StepOutcome::Applied);
        obtained = step.Result;
        ++presses;
    }
    EXPECT_TRUE(converged()) << "after " << presses << " presses";
}

TEST(Decoupling, TwoPressesDecoupleTheOneTurnMatrix)
{
    Model model = CoupledFodo();
    std::vector<FitSlot> slots = CouplingSlots(CouplingUnits, 0.001);
    FitPoint obtained = EvaluateDecoupling(model, 1);
    // No targets are passed: decoupling always aims at zero, and each press needs just the values
    // that the last one left.
    for (int press = 0; press < 2; ++press) obtained = ComputeDecouplingStep(model, 1, slots, obtained.Values).Result;
    const Matrix6 turn = OneTurnMatrixAt(model, 1);
    // The eight elements that link the horizontal pair 1, 2 with the vertical pair 3, 4. Indices
    // count from 1, and with all eight at zero the planes move independently.
    for (const auto& [i, j] : {std::pair{1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 1}, {3, 2}, {4, 1}, {4, 2}})
        EXPECT_LT(std::abs(turn(i, j)), 1e-12) << "R" << i << j;
    const double expected[] = {1.7931445e-3, -2.9324686e-3, -8.023386e-4, 2.4202017e-3};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(model.Lattice.SkewQuadStrength[slots[j].Unit], expected[j], 1e-7);
}

TEST(Decoupling, WithTuneControlSetsTheEigenTunesToo)
{
    Model model = CoupledFodo();
    std::vector<FitSlot> slots = SixSlots(model.Lattice);
    FitPoint obtained = EvaluateDecouplingWithTunes(model, Study::Ring, 1);
    for (int press = 0; press < 4; ++press) {
        const NewtonStep step =
            ComputeDecouplingWithTunesStep(model, Study::Ring, 1, slots, {4.30, 3.25}, obtained.Values);
        ASSERT_EQ(step.Outcome, StepOutcome::Applied);
        obtained = step.Result;
    }
    // The last two are QF and QD. For the same tunes the uncoupled ring above needs -0.57151046
    // and 0.51283601, so the correctors shift them by about 2e-7 and 1.4e-7, just beyond the 1e-7
    // allowed here.
    const double expected[] = {2.0932895e-3, -2.9497629e-3, -8.913808e-4, 2.6673839e-3, -0.57151066, 0.51283615};
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(FieldValue(model.Lattice, slots[j].Unit, slots[j].Field), expected[j], 1e-7);
    EXPECT_NEAR(obtained.Values[4], 4.30, 1e-9);
    EXPECT_NEAR(obtained.Values[5], 3.25, 1e-9);
}

/// The first unit after `unit` of the same name.
int NextOfFamily(const Lattice& lattice, int unit)
{
    for (int k = unit + 1; k <= lattice.UnitCount; ++k) {
        // Stored names are compared directly, with no trimming, since both come from the same
        // lattice.
        if (lattice.UnitName[k] == lattice.UnitName[unit]) return k;
    }
    throw std::runtime_error{"a family of one"};
}

/// The sum over the quantities of derivative times residual: zero at the least-squares value of one variable.
double ResidualAlong(std::span<const double> derivative, std::span<const double> desired, std::span<const double> got)
{
    double sum = 0;
    // With derivatives 2 and -1 and residuals 0.1 and 0.2 the sum is 0.2 - 0.2 = 0: neither target
    // is met, yet no small change of the one strength brings the result closer.
    for (std::size_t k = 0; k < desired.size(); ++k) sum += derivative[k] * (desired[k] - got[k]);
    return sum;
}

TEST(OpticsFits, OneFamilyInBothSlotsFitsTheFirstAloneByLeastSquares)
{
    // Both slots measure the derivative of one family: a best fit of one variable, whose correction the second
    // slot's start value must not undo. Unequal steps lift the determinant past its limit by the curvature between
    // them, and change nothing.
    Model fodo = RingOf(test::LoadExample("fodo"));
    // Refers to the untouched ring. Each case below works on its own copy, so this stays the state
    // to compare with.
    const Lattice& lattice = fodo.Lattice;
    const int qf = FirstUnitNamed(lattice, "QF"), sf = FirstUnitNamed(lattice, "SF");
    const struct {
        const char* Name;
        std::array<int, 2> Units;
        std::array<double, 2> Steps;
    } pairs[] = {{"the same QF twice", {qf, qf}, {0.01, 0.01}},
                 {"two QF", {qf, NextOfFamily(lattice, qf)}, {0.01, 0.01}},
                 {"two QF, unequal steps", {qf, NextOfFamily(lattice, qf)}, {0.01, 0.05}},
                 {"the same SF twice", {sf, sf}, {0.01, 0.01}},
                 {"two SF", {sf, NextOfFamily(lattice, sf)}, {0.01, 0.01}}};
    // Hold the lattice left by the previous comparable case, so that naming one unit twice and
    // naming two units of its family must give identical results.
    std::optional<Lattice> tuneFitted, chromaticityFitted;
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.Name);
        Model model = fodo;
        const bool tunes = pair.Units[0] == qf;
        const UnitField field = *(tunes ? GradientField : SextupoleField)(model.Lattice.Kind(qf));
        std::vector<FitSlot> slots{{pair.Units[0], field, pair.Steps[0]}, {pair.Units[1], field, pair.Steps[1]}};
        const double start = FieldValue(model.Lattice, pair.Units[0], field);
        if (tunes) {
            const std::array desired{4.30, 3.30};
            const IteratedFitReport report = ComputeTuneFit(model, Study::Ring, slots, desired);
            EXPECT_TRUE(report.BestFitUsed);
            // One strength cannot in general meet two tunes, so running out of passes near the
            // best fit is accepted as well as convergence.
            EXPECT_TRUE(report.Stop == FitStop::Converged || report.Stop == FitStop::PassLimit);
            // At the least-squares value the residuals stand square to the derivatives, taken here centrally.
            const double value = FieldValue(model.Lattice, qf, field), h = 1e-5;
            // Each probe is a copy, so measuring the derivative does not disturb the fitted model
            // that is compared afterwards.
            const auto tunesAt = [&](double k) {
                Model probe = model;
                SetFamilyValue(probe.Lattice, qf, field, k);
                return EvaluateTunes(probe, Study::Ring).Values;
            };
            const std::vector<double> up = tunesAt(value + h), down = tunesAt(value - h);
            // Differences taken on both sides cancel the curvature of the tunes, which a one-sided
            // difference would keep.
            const std::array derivative{(up[0] - down[0]) / (2 * h), (up[1] - down[1]) / (2 * h)};
            const std::array got{model.Twiss.TuneX, model.Twiss.TuneZ};
            EXPECT_NEAR(ResidualAlong(derivative, desired, got), 0, 1e-8);
            const std::array before{fodo.Twiss.TuneX, fodo.Twiss.TuneZ};
            // The same sum at the starting tunes must be clearly off zero; otherwise the check
            // above would hold even for a fit that did nothing.
            EXPECT_GT(std::abs(ResidualAlong(derivative, desired, before)), 1e-3);
            // Unequal steps measure slightly different derivatives and may end some rounding away,
            // so that case is left out of the exact comparison.
            if (pair.Steps[0] == pair.Steps[1]) {
                if (tuneFitted) {
                    EXPECT_EQ(model.Lattice, *tuneFitted);
                }
                tuneFitted = model.Lattice;
            }
        } else {
            // The chromaticities are linear in a sextupole strength, so one step reaches the least-squares value.
            const std::array desired{1.0, 1.0};
            const NewtonStep step = ComputeChromaticityStep(model, Study::Ring, slots, desired);
            EXPECT_EQ(step.Outcome, StepOutcome::BestFit);
            // The second slot gets exactly no correction, and the next check shows that the first
            // one's was applied once, not once for each slot.
            EXPECT_EQ(step.Correction[1], 0);
            EXPECT_EQ(FieldValue(model.Lattice, pair.Units[0], field), start + step.Correction[0]);
            // Derivative[0] is the row of the first slot: what its strength does to both
            // chromaticities.
            EXPECT_NEAR(ResidualAlong(step.Derivative[0], desired, step.Result.Values), 0, 1e-9);
            if (chromaticityFitted) {
                EXPECT_EQ(model.Lattice, *chromaticityFitted);
            }
            chromaticityFitted = model.Lattice;
        }
        // Without this, a fit that put the start value back would still pass the family check that
        // follows.
        EXPECT_NE(FieldValue(model.Lattice, pair.Units[0], field), start);
        EXPECT_EQ(FieldValue(model.Lattice, pair.Units[1], field), FieldValue(model.Lattice, pair.Units[0], field));
        // QD is in none of the slots, so its strength must be exactly what it was.
        EXPECT_EQ(model.Lattice.QuadGradient[FirstUnitNamed(lattice, "QD")],
                  fodo.Lattice.QuadGradient[FirstUnitNamed(lattice, "QD")]);
    }
    // The coupling fit of two correctors keeps only the first one's share of the change.
    Model coupled = CoupledFodo();
    // Kept from before the step, since the check below needs the old strength to show that the
    // correction was added just once.
    const double skew = coupled.Lattice.SkewQuadStrength[47];
    std::vector<FitSlot> correctors = CouplingSlots(std::array{47, 47}, 0.01);
    const NewtonStep step = ComputeCouplingStep(coupled, AtUnitOne(), correctors, std::array{0.0, 0.0},
                                                EvaluateCouplingCoefficients(coupled, AtUnitOne(), false).Values);
    EXPECT_EQ(step.Outcome, StepOutcome::BestFit);
    EXPECT_EQ(coupled.Lattice.SkewQuadStrength[47], skew + step.Correction[0]);
    CorrectorShares shares;
    // The shares must follow what was really applied: all of the change goes to the first
    // corrector, and the second is booked with nothing.
    shares.Add(step, 2);
    EXPECT_EQ(shares.StrengthChange[0], step.Correction[0]);
    EXPECT_EQ(shares.StrengthChange[1], 0);
    EXPECT_EQ(shares.Coefficients[1][0], 0);
    // One strength cannot cancel both parts of the coefficient, so a drop of at least a tenth is
    // asked for, not zero. The starting value comes from a newly built ring, as `coupled` has
    // already been changed.
    EXPECT_LT(Magnitude(step.Result, 0),
              0.9 * Magnitude(EvaluateCouplingCoefficients(CoupledFodo(), AtUnitOne(), false), 0));

    // Two fields of one unit are two variables, and two families are, whatever their kinds.
    const std::vector<FitSlot> apart{{qf, UnitField::QuadGradient, 0.01},
                                     {qf, UnitField::SextupoleStrength, 0.01},
                                     {FirstUnitNamed(lattice, "QD"), UnitField::QuadGradient, 0.01}};
    // Slots clash when both family and field agree. QF appears here with two fields, and
    // QuadGradient with two families, and neither makes a clash.
    EXPECT_FALSE(SharedFamilySlots(lattice, apart));
}

TEST(OpticsFits, OneFamilyInTwoOfThreeOrMoreSlotsIsDegenerateAndChangesNothing)
{
    Model fodo = RingOf(test::LoadExample("fodo"));
    const int qf = FirstUnitNamed(fodo.Lattice, "QF");
    {
        Model model = fodo;
        // The first and third slots are different units of the QF family, and their steps differ
        // too, so the clash has to be found by family and not by equal slots.
        std::vector<FitSlot> slots{GradientSlot(model.Lattice, "QF"),
                                   GradientSlot(model.Lattice, "QD"),
                                   {NextOfFamily(model.Lattice, qf), UnitField::QuadGradient, 0.003}};
        const IteratedFitReport report =
            ComputeTunesDispersionFit(model, Study::Ring, slots, std::array{4.3, 3.25, 1.0}, 1);
        EXPECT_EQ(report.Stop, FitStop::Degenerate);
        // Unlike the case of two slots, there is no fall back to a best fit: the lattice stays
        // exactly as it was.
        EXPECT_EQ(model.Lattice, fodo.Lattice);
    }
    Model coupled = CoupledFodo();
    const struct {
        const char* Name;
        std::vector<FitSlot> Slots;
    } fits[] = {{"C and K", CouplingSlots(std::array{17, 47, 97, 47}, 0.01)}, {"C, K and tunes", [&] {
                                                                                   std::vector<FitSlot> slots =
                                                                                       SixSlots(coupled.Lattice);
                                                                                   // QF takes the place of QD, so the fit has six slots
                                                                                   // but five variables. The changed step again keeps
                                                                                   // the two slots from being identical.
                                                                                   slots[5] = slots[4];
                                                                                   slots[5].Step = 0.002;
                                                                                   return slots;
                                                                               }()}};
    for (const auto& fit : fits) {
        SCOPED_TRACE(fit.Name);
        // A new copy for each fit, so the second does not depend on what the first left and both
        // compare with the same lattice.
        Model model = coupled;
        std::vector<FitSlot> slots = fit.Slots;
        // The number of slots picks the fit: four go to the two coefficients alone, six to the
        // coefficients with the tunes. Targets and present values have to match that number.
        const NewtonStep step =
            slots.size() == 4 ? ComputeCouplingStep(model, AtUnitOne(), slots, std::array{0.0, 0.0, 0.0, 0.0},
                                                    EvaluateCouplingCoefficients(model, AtUnitOne(), true).Values)
                              : ComputeCouplingWithTunesStep(
                                    model, Study::Ring, AtUnitOne(), slots, std::array{0.0, 0.0, 0.0, 0.0, 4.3, 3.25},
                                    EvaluateCouplingWithTunes(model, Study::Ring, AtUnitOne()).Values);
        EXPECT_EQ(step.Outcome, StepOutcome::Degenerate);
        EXPECT_EQ(model.Lattice, coupled.Lattice);
    }
}

}  // namespace
}  // namespace kesta
