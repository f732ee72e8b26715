#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "base/random.h"
#include "core/editor/subdivision.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/matrix_products.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/survey.h"
#include "core/optics/teng_edwards.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "support/reference.h"

namespace kesta {
namespace {

using test::Drift;
using test::ThinLens;

Unit ThinSkew(double strength)
{
    return {.UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = -2};
}

Unit Solenoid(double length, double strength)
{
    return {.UnitType = UnitKind::Solenoid, .UnitLength = length, .SolenoidStrength = strength};
}

/// Gives the model other units and their matrices, which is quicker than making a new one.
void Rebuild(Model& model, const std::vector<Unit>& units)
{
    SetUnits(model.Lattice, units);
    BuildAllUnitMatrices(model);
}

Matrix4 OneTurn(const Model& model)
{
    return Block<4>(model.UnitMatrix[FullProductSlot(model.Lattice)]);
}

template <int N>
double Distance(const Matrix<N>& a, const Matrix<N>& b)
{
    const Matrix<N> difference = a - b;
    double sum = 0;
    for (const double element : difference.Elements) sum += Square(element);
    return std::sqrt(sum);
}

/// Five FODO cells of random strengths, each with a skew lens and a solenoid.
std::vector<Unit> RandomCoupledRing(RandomGenerator& random, double coupling)
{
    const auto between = [&](double low, double high) { return std::lerp(low, high, random.Uniform()); };
    const double focusing = between(0.3, 0.7), defocusing = between(0.3, 0.7);
    std::vector<Unit> units;
    for (int cell = 0; cell < 5; ++cell) {
        units.insert(units.end(), {ThinLens("F", -focusing), Drift("L", 2), ThinSkew(coupling * between(-1, 1)),
                                   ThinLens("D", defocusing), Drift("S", 1), Solenoid(1, coupling * between(-2, 2))});
    }
    return units;
}

/// V as a reader of the table would build it from the angle and the matrix.
Matrix4 RotationFrom(double phi, const Matrix2& k)
{
    const bool hyperbolic = Determinant(k) < 0;
    const double c = hyperbolic ? std::cosh(phi) : std::cos(phi), s = hyperbolic ? std::sinh(phi) : std::sin(phi);
    return {{c, 0, s * k(2, 2), -s * k(1, 2), 0, c, -s * k(2, 1), s * k(1, 1),  //
             -s * k(1, 1), -s * k(1, 2), c, 0, -s * k(2, 1), -s * k(2, 2), 0, c}};
}

Matrix2 TurnOfMode(double beta, double alpha, double mu)
{
    return std::cos(mu) * Matrix2::Identity() +
           std::sin(mu) * Matrix2{{alpha, beta, -(1 + alpha * alpha) / beta, -alpha}};
}

TEST(TengEdwards, AgreesWithTheReferenceOptics)
{
    int checked = 0;
    for (const test::Reference& reference : test::AllReferences()) {
        const test::NamedValues& expected = reference.Summary;
        if (!expected.contains("eigen_tune_1")) continue;
        SCOPED_TRACE(reference.Name);
        Model model = test::SolvedModel(reference);
        ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
        EXPECT_NEAR(model.Twiss.NormalModeTune1, expected.at("eigen_tune_1"), 1e-7);
        EXPECT_NEAR(model.Twiss.NormalModeTune2, expected.at("eigen_tune_2"), 1e-7);
        EXPECT_NEAR(model.Twiss.BetaX[1] / expected.at("eigen_beta_1"), 1, 1e-7);
        EXPECT_NEAR(model.Twiss.BetaZ[1] / expected.at("eigen_beta_2"), 1, 1e-7);
        EXPECT_NEAR(model.Twiss.AlphaX[1], expected.at("eigen_alpha_1"), 1e-6);
        EXPECT_NEAR(model.Twiss.AlphaZ[1], expected.at("eigen_alpha_2"), 1e-6);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

/// A ring from a file with its unit matrices and survey, also one that is stable only through its coupling.
Model CoupledRing(const std::filesystem::path& path)
{
    Model model = test::LoadLattice(path);
    SetMode(model.State, Mode::Ring);
    BuildAllUnitMatrices(model);
    ComputeSurveyGeometry(model);
    return model;
}

const std::filesystem::path SolenoidRing = test::SourcePath("tests/scenarios/fixtures/coupled_co40.lat");

/// The coupled rings of the reference optics, and one that is stable only through its solenoids and skew quadrupoles,
/// after each solenoid of which the mode that is mainly horizontal at unit 1 is mainly vertical.
std::vector<std::pair<std::string, Model>> CoupledRings()
{
    std::vector<std::pair<std::string, Model>> rings;
    for (const test::Reference& reference : test::AllReferences()) {
        if (reference.Summary.contains("eigen_tune_1")) {
            rings.emplace_back(reference.Name, CoupledRing(reference.LatticePath));
        }
    }
    rings.emplace_back("coupled_co40", CoupledRing(SolenoidRing));
    return rings;
}

/// How much a unit's matrix, between the decompositions that the table gives at its ends, takes one mode into the
/// other, against its size: 0 where the decomposition at the exit is the one at the entry carried on.
double ModeMixing(const Model& model, int unit)
{
    const auto rotation = [&](int slot) {
        return RotationFrom(model.Coupling.CouplingAngle[slot], model.Coupling.CouplingMatrix[slot]);
    };
    const Matrix4 u = AdjugateMatrix(rotation(unit + 1)) * Block<4>(model.UnitMatrix[unit]) * rotation(unit);
    return (Distance(Block<2>(u, 1, 3), Matrix2{}) + Distance(Block<2>(u, 3, 1), Matrix2{})) / Distance(u, Matrix4{});
}

bool CouplesThePlanes(const Model& model, int unit)
{
    const Matrix4 t = Block<4>(model.UnitMatrix[unit]);
    return Block<2>(t, 1, 3) != Matrix2{} || Block<2>(t, 3, 1) != Matrix2{};
}

/// The phase [rad] that an eigenvector of the one-turn matrix gains in one turn, counted by the turns of its `plane`
/// part through the units, none of which turns it by half a circle. The eigenvector is that of the mode that is mainly
/// in `plane` at unit 1, with the sense of rotation of an uncoupled betatron oscillation.
double WindingOfEigenvector(const Model& model, Plane plane)
{
    using Vector = Eigen::Vector4cd;
    const Matrix4 turn = OneTurn(model);
    const Eigen::ComplexEigenSolver<Eigen::Matrix4cd> solver{Eigen::Matrix4d{turn.Elements.data()}.transpose()};
    const auto partNorm = [](const Vector& v, int at) { return (std::conj(v[at]) * v[at + 1]).imag(); };
    const int own = plane == Plane::Horizontal ? 0 : 2;
    Vector v;
    double mostOwn = std::numeric_limits<double>::lowest();
    for (int j = 0; j < 4; ++j) {
        const Vector w = solver.eigenvectors().col(j);
        const double norm = partNorm(w, 0) + partNorm(w, 2);
        if (norm > 0 && partNorm(w, own) / norm > mostOwn) {
            mostOwn = partNorm(w, own) / norm;
            v = w;
        }
    }
    double winding = 0;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const Matrix4 unit = Block<4>(model.UnitMatrix[k]);
        const Vector next = Eigen::Matrix4d{unit.Elements.data()}.transpose().cast<std::complex<double>>() * v;
        winding += std::arg(next[own] / v[own]);
        v = next;
    }
    return winding;
}

TEST(TengEdwards, EachModeGoesOnFromUnitToUnit)
{
    for (auto& [name, model] : CoupledRings()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
        const Twiss& t = model.Twiss;
        const int end = model.Lattice.EndSlot();
        for (int k = 1; k < end; ++k) {
            EXPECT_LT(ModeMixing(model, k), 1e-9) << k;
            // A phase stands still across a unit of no length, and grows where the planes are not coupled.
            const double stepX = t.MuX[k + 1] - t.MuX[k], stepZ = t.MuZ[k + 1] - t.MuZ[k];
            if (model.Lattice.UnitLength[k] == 0) {
                EXPECT_NEAR(stepX, 0, 1e-9) << k;
                EXPECT_NEAR(stepZ, 0, 1e-9) << k;
            } else if (!CouplesThePlanes(model, k)) {
                EXPECT_GT(stepX, 0) << k;
                EXPECT_GT(stepZ, 0) << k;
            } else {
                // Where they are coupled a phase runs back only in a unit across which mode 1 turns from mainly one
                // plane to mainly the other, and then by less than a quarter turn.
                const auto mainlyVertical = [&](int slot) { return model.Coupling.CouplingAngle[slot] > Pi / 4; };
                const double lowest = mainlyVertical(k) != mainlyVertical(k + 1) ? -Pi / 2 : 0;
                EXPECT_GT(stepX, lowest) << k;
                EXPECT_GT(stepZ, lowest) << k;
            }
        }
        // The end is unit 1 again.
        EXPECT_NEAR(t.BetaX[end] / t.BetaX[1], 1, 1e-9);
        EXPECT_NEAR(t.BetaZ[end] / t.BetaZ[1], 1, 1e-9);
        EXPECT_NEAR(t.AlphaX[end], t.AlphaX[1], 1e-9);
        EXPECT_NEAR(model.Coupling.CouplingAngle[end], model.Coupling.CouplingAngle[1], 1e-9);
    }
}

TEST(TengEdwards, ARingStableOnlyThroughItsCouplingKeepsItsModesPastItsSolenoids)
{
    Model model = CoupledRing(SolenoidRing);
    ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
    const Twiss& t = model.Twiss;
    EXPECT_NEAR(t.NormalModeTune1, 4.323983, 5e-7);
    EXPECT_NEAR(t.NormalModeTune2, 1.591466, 5e-7);
    // Between the first solenoid and the drift after it mode 1 is the mainly vertical mode, with the functions that an
    // independent code carries on there; alone, the decomposition at these points would name the modes the other way.
    EXPECT_NEAR(t.BetaX[4], 4.631, 5e-4);
    EXPECT_NEAR(t.BetaZ[4], 4.485, 5e-4);
    for (const int slot : {4, 5}) EXPECT_GT(model.Coupling.CouplingAngle[slot], Pi / 4) << slot;
    EXPECT_LT(model.Coupling.CouplingAngle[6], Pi / 4);
    // The thin skew lens, unit 5, leaves both phases where they were.
    EXPECT_NEAR(t.MuZ[6], t.MuZ[5], 1e-9);
    EXPECT_NEAR(t.MuX[6], t.MuX[5], 1e-9);
    // In the solenoid, where mode 2 turns mainly horizontal, its phase runs back; over the turn each phase is that of
    // its eigenvector all the same.
    EXPECT_LT(t.MuZ[4], t.MuZ[3]);
    const int end = model.Lattice.EndSlot();
    EXPECT_NEAR(t.MuX[end], WindingOfEigenvector(model, Plane::Horizontal), 1e-9);
    EXPECT_NEAR(t.MuZ[end], WindingOfEigenvector(model, Plane::Vertical), 1e-9);
}

TEST(TengEdwards, ModesOfRandomRingsAreTheEigenmodes)
{
    Model model = test::ModelOf({});
    RandomGenerator random{1};
    int circular = 0, hyperbolic = 0, unstable = 0, exchanging = 0;
    for (int ring = 0; ring < 150; ++ring) {
        SCOPED_TRACE(ring);
        Rebuild(model, RandomCoupledRing(random, ring % 2 ? 0.02 : 0.15));
        const Matrix4 turn = OneTurn(model);
        const Eigen::Vector4cd eigenvalues = Eigen::Matrix4d{turn.Elements.data()}.eigenvalues();
        const bool stable = eigenvalues.cwiseAbs().maxCoeff() < 1 + 1e-9;
        ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Line) == Status::Ok, stable);
        if (!stable) {
            ++unstable;
            continue;
        }

        const Twiss& twiss = model.Twiss;
        for (const double mu : {twiss.NormalModeTune1, twiss.NormalModeTune2}) {
            EXPECT_LT((eigenvalues.array() - std::polar(1.0, mu)).abs().minCoeff(), 1e-9);
        }
        Matrix4 modes;
        SetBlock(modes, 1, 1, TurnOfMode(twiss.BetaX[1], twiss.AlphaX[1], twiss.NormalModeTune1));
        SetBlock(modes, 3, 3, TurnOfMode(twiss.BetaZ[1], twiss.AlphaZ[1], twiss.NormalModeTune2));
        const Matrix4 v = RotationFrom(model.Coupling.CouplingAngle[1], model.Coupling.CouplingMatrix[1]);
        EXPECT_LT(Distance(v * modes, turn * v), 1e-9);

        const double form = Determinant(model.Coupling.CouplingMatrix[1]);
        EXPECT_NEAR(std::abs(form), 1, 1e-9);
        ++(form > 0 ? circular : hyperbolic);
        const Matrix4 halfWay = Block<4>(MultiplyUnitMatrices(model, 16, 15));
        const auto traceDifference = [](const Matrix4& m) { return m(1, 1) + m(2, 2) - m(3, 3) - m(4, 4); };
        exchanging += traceDifference(turn) * traceDifference(halfWay) < 0;
    }
    for (const int cases : {circular, hyperbolic, unstable, exchanging}) EXPECT_GT(cases, 0);
}

TEST(TengEdwards, TheTunesCountTheTurnsOfTheEigenvectors)
{
    Model model = test::ModelOf({});
    RandomGenerator random{5};
    int circular = 0, hyperbolic = 0, exchanging = 0;
    for (int ring = 0; ring < 300; ++ring) {
        SCOPED_TRACE(ring);
        Rebuild(model, RandomCoupledRing(random, ring % 2 ? 0.05 : 0.2));
        if (PropagateTengEdwardsParameters(model, Study::Line) != Status::Ok) continue;
        const Twiss& twiss = model.Twiss;
        const int end = model.Lattice.EndSlot();
        for (int k = 1; k < end; ++k) EXPECT_LT(ModeMixing(model, k), 1e-9) << k;
        EXPECT_NEAR(twiss.MuX[end], WindingOfEigenvector(model, Plane::Horizontal), 1e-9);
        EXPECT_NEAR(twiss.MuZ[end], WindingOfEigenvector(model, Plane::Vertical), 1e-9);
        ++(Determinant(model.Coupling.CouplingMatrix[1]) > 0 ? circular : hyperbolic);
        // The mainly horizontal mode becomes the mainly vertical one where the planes' traces change order; each mode
        // keeps its name all the same.
        Matrix4 turn = OneTurn(model);
        const auto traceDifference = [](const Matrix4& m) { return m(1, 1) + m(2, 2) - m(3, 3) - m(4, 4); };
        for (int k = 1; k < end; ++k) {
            const Matrix4 unit = Block<4>(model.UnitMatrix[k]);
            const Matrix4 next = unit * turn * AdjugateMatrix(unit);
            exchanging += traceDifference(turn) * traceDifference(next) < 0;
            turn = next;
        }
    }
    for (const int cases : {circular, hyperbolic, exchanging}) EXPECT_GT(cases, 0);
}

/// The one-turn matrix of uncoupled planes followed by a thin skew lens of `skew` [1/m].
Matrix6 TurnWithSkewLens(const Matrix2& horizontal, const Matrix2& vertical, double skew = 0)
{
    Matrix6 planes = Matrix6::Identity(), lens = Matrix6::Identity();
    SetBlock(planes, 1, 1, horizontal);
    SetBlock(planes, 3, 3, vertical);
    lens(2, 3) = lens(4, 1) = skew;
    return lens * planes;
}

TEST(TengEdwards, EqualTracesWithAWeakSkewLensSplitIntoModes)
{
    const Matrix4 turn = Block<4>(TurnWithSkewLens(TurnOfMode(5, 1, 1), TurnOfMode(3, 0, 1), 1e-3));
    ASSERT_EQ(turn(1, 1) + turn(2, 2), turn(3, 3) + turn(4, 4));
    const std::optional<TengEdwards> modes = ComputeTengEdwardsParameters(turn);
    ASSERT_TRUE(modes);
    EXPECT_NEAR(modes->CouplingAngle, Pi / 4, 1e-12);
    const Matrix4 u = modes->ToModes * turn * modes->FromModes;
    EXPECT_LT(Distance(Block<2>(u, 1, 3), Matrix2{}) + Distance(Block<2>(u, 3, 1), Matrix2{}), 1e-12);
    // The modes' half traces are the real parts of the eigenvalues, which the lens has parted.
    const Eigen::Vector4cd eigenvalues = Eigen::Matrix4d{turn.Elements.data()}.eigenvalues();
    for (const int at : {1, 3}) {
        const double cosMu = (u(at, at) + u(at + 1, at + 1)) / 2;
        EXPECT_LT((eigenvalues.real().array() - cosMu).abs().minCoeff(), 1e-12);
    }
    EXPECT_GT(std::abs(u(1, 1) + u(2, 2) - u(3, 3) - u(4, 4)), 1e-4);
}

TEST(TengEdwards, WeakCouplingKeepsTheWholeTuneAcrossThinLenses)
{
    Model model = test::ModelOf({});
    RandomGenerator random{2};
    for (int ring = 0; ring < 20; ++ring) {
        Rebuild(model, RandomCoupledRing(random, ring == 0 ? 0 : 1e-5));
        if (!ComputeTengEdwardsParameters(OneTurn(model))) continue;
        test::ComputeRingOptics(model);
        ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
        EXPECT_NEAR(model.Twiss.NormalModeTune1, model.Twiss.TuneX, 1e-6) << ring;
        EXPECT_NEAR(model.Twiss.NormalModeTune2, model.Twiss.TuneZ, 1e-6) << ring;
    }
}

TEST(TengEdwards, PhasesDoNotJumpWhereAStrongSolenoidTurnsThemBack)
{
    Model model = test::ModelOf({});
    RandomGenerator random{3};
    int backwardSteps = 0;
    for (int ring = 0; ring < 60; ++ring) {
        std::vector<Unit> units = RandomCoupledRing(random, 0.15);
        units.insert(units.end(), 20, Solenoid(0.02, 2));
        Rebuild(model, units);
        if (PropagateTengEdwardsParameters(model, Study::Line) != Status::Ok) continue;
        for (int k = 31; k <= 50; ++k) {
            const Twiss& twiss = model.Twiss;
            const double step = twiss.MuX[k + 1] + twiss.MuZ[k + 1] - twiss.MuX[k] - twiss.MuZ[k];
            EXPECT_LT(step, 1.5 * Pi) << ring << ' ' << k;
            backwardSteps += twiss.MuX[k + 1] < twiss.MuX[k] && twiss.MuZ[k + 1] > twiss.MuZ[k];
        }
    }
    EXPECT_GT(backwardSteps, 0);
}

TEST(TengEdwards, AClosedCouplingBumpLeavesTheTunesAlone)
{
    // Two cells of 90° in both planes make −I, so equal skew lenses on either side cancel; between them det H = 0.
    const std::vector<Unit> cell{ThinLens("F", -std::sqrt(0.5)), Drift("L", 2), ThinLens("D", std::sqrt(0.5)),
                                 Drift("L", 2)};
    std::vector<Unit> units = test::Repeat(cell, 2);
    units.insert(units.begin(), ThinSkew(0.1));
    units.insert(units.end(), {ThinSkew(-0.1), ThinLens("F", -0.6), Drift("L", 2), ThinLens("D", 0.5), Drift("L", 2)});
    Model model = test::ModelOf(units);
    test::ComputeRingOptics(model);
    ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
    EXPECT_EQ(model.Coupling.CouplingMatrix[1], Matrix2{});
    EXPECT_NEAR(model.Twiss.NormalModeTune1, model.Twiss.TuneX, 1e-12);
    EXPECT_NEAR(model.Twiss.NormalModeTune2, model.Twiss.TuneZ, 1e-12);
}

TEST(TengEdwards, ASlicedSolenoidGivesTheOpticsOfTheWholeOne)
{
    // Between two slices the slopes hold the helix's turn, and only canonical momenta make a symplectic map there.
    const Lattice lattice = test::LoadExample("coupled").Lattice;
    int solenoid = 1;
    while (lattice.Kind(solenoid) != UnitKind::Solenoid) ++solenoid;
    constexpr int Slices = 4;
    for (const int entryEnd : {0, 1, -1}) {
        SCOPED_TRACE(entryEnd);
        Model model = test::LoadExample("coupled");
        model.Lattice.SolenoidEntryEnd[solenoid] = entryEnd;
        Model reference = model;
        test::ComputeRingOptics(reference);
        ASSERT_EQ(PropagateTengEdwardsParameters(reference, Study::Ring), Status::Ok);
        ASSERT_EQ(SubdivideFamily(model, solenoid, Slices), SubdivisionResult::Ok);
        test::ComputeRingOptics(model);
        ASSERT_EQ(PropagateTengEdwardsParameters(model, Study::Ring), Status::Ok);
        ASSERT_EQ(ComputeEquilibriumSigmaMatrix(model), Status::Ok);
        const Twiss& sliced = model.Twiss;
        const Twiss& expected = reference.Twiss;
        EXPECT_NEAR(sliced.NormalModeTune1, expected.NormalModeTune1, 1e-9);
        EXPECT_NEAR(sliced.NormalModeTune2, expected.NormalModeTune2, 1e-9);
        for (int k = 1; k <= reference.Lattice.EndSlot(); ++k) {
            const int at = k <= solenoid ? k : k + Slices - 1;
            EXPECT_NEAR(sliced.BetaX[at], expected.BetaX[k], 1e-9) << k;
            EXPECT_NEAR(sliced.AlphaZ[at], expected.AlphaZ[k], 1e-9) << k;
            EXPECT_NEAR(sliced.MuX[at], expected.MuX[k], 1e-9) << k;
            EXPECT_NEAR(model.Coupling.CouplingAngle[at], reference.Coupling.CouplingAngle[k], 1e-9) << k;
        }
    }
}

TEST(SigmaMatrix, TheEquilibriumRepeatsAndHasTheProductOfTheEmittances)
{
    Model model = test::LoadExample("coupled");
    model.Beam.EmittanceH = 8;
    model.Beam.EmittanceV = 0.5;
    test::ComputeRingOptics(model);
    ASSERT_EQ(ComputeEquilibriumSigmaMatrix(model), Status::Ok);

    const int end = model.Lattice.EndSlot();
    EXPECT_LT(Distance(model.Sigma[1], model.Sigma[end]), 1e-6);
    for (int k = 1; k <= end; ++k) EXPECT_NEAR(std::sqrt(Determinant(model.Sigma[k])), 4, 1e-9);
    const Twiss& twiss = model.Twiss;
    for (const auto* d : {&twiss.Dx, &twiss.DDx, &twiss.Dz, &twiss.DDz}) {
        EXPECT_GT(std::abs((*d)[1]), 1e-4);
        EXPECT_NEAR((*d)[1], (*d)[end], 1e-12);
    }
}

/// How far Σ is from M Σ Mᵀ, relative to its size.
double Unclosed(const Matrix4& sigma, const Matrix4& turn)
{
    return Distance(turn * sigma * TransposeMatrix(turn), sigma) / Distance(sigma, Matrix4{});
}

TEST(SigmaMatrix, ClosesWhereverTheMotionIsStable)
{
    const double nan = std::nan("");
    const struct {
        const char* Name;
        Matrix2 Horizontal, Vertical;
        Status Expected;
        double Skew = 0;
        double Closure = 1e-12;  ///< for |α| ≤ 1: rounding grows with the size 1 + α² of the matrices
    } cases[] = {
        {"well apart", TurnOfMode(5, 1, 2), TurnOfMode(3, 0, 1), Status::Ok},
        {"on it, with a weak skew lens", TurnOfMode(5, 1, 1), TurnOfMode(3, 0, 1), Status::Ok, 1e-3},
        {"near the sum resonance, with a skew lens", TurnOfMode(5, 1, 2), TurnOfMode(3, 0, TwoPi - 2.01), Status::Ok,
         1e-3},
        {"near the difference resonance", TurnOfMode(5, 1, 1.01), TurnOfMode(3, 0, 1), Status::Ok},
        {"on it", TurnOfMode(5, 1, 1), TurnOfMode(3, 0, 1), Status::Ok},
        {"near the sum resonance", TurnOfMode(5, 1, 2), TurnOfMode(3, 0, TwoPi - 2.001), Status::Ok},
        // A particle from (1, 0) runs out to √(1 + α²) there, over a hundred times its start, on a stable orbit.
        {"a large alpha at the start", TurnOfMode(5, 150, 2), TurnOfMode(3, 0, 1), Status::Ok, 0,
         5e-13 * (1 + 150 * 150)},
        {"a large alpha at the start, with a skew lens", TurnOfMode(5, 1, 2), TurnOfMode(0.4, -120, 1), Status::Ok,
         1e-3, 5e-13 * (1 + 120 * 120)},
        {"integer tune", Matrix2::Identity(), TurnOfMode(3, 0, 1), Status::Unstable},
        {"diverging", {{-1.1, 0, 0, -1 / 1.1}}, TurnOfMode(3, 0, 1), Status::Unstable},
        {"not a number", TurnOfMode(5, 1, 2), {{nan, 0, 0, 1}}, Status::Unstable},
    };
    Model model = test::ModelOf({});
    for (const auto& c : cases) {
        Matrix6& turn = model.UnitMatrix[FullProductSlot(model.Lattice)];
        turn = TurnWithSkewLens(c.Horizontal, c.Vertical, c.Skew);
        model.Sigma[1] = {};
        EXPECT_EQ(ComputeEquilibriumSigmaMatrix(model), c.Expected) << c.Name;
        if (c.Expected != Status::Ok) {
            EXPECT_EQ(model.Sigma[1], Matrix4{}) << c.Name;
            continue;
        }
        EXPECT_LT(Unclosed(model.Sigma[1], Block<4>(turn)), c.Closure) << c.Name;
        EXPECT_NEAR(std::sqrt(Determinant(model.Sigma[1])), model.Beam.EmittanceH * model.Beam.EmittanceV, 1e-9);
    }
}

TEST(SigmaMatrix, ClosesOnRandomStableRingsOfBothForms)
{
    // Among them rings near the coupling resonances, where averaging over turns would close only slowly.
    Model model = test::ModelOf({});
    RandomGenerator random{6};
    int circular = 0, hyperbolic = 0;
    for (int ring = 0; ring < 150; ++ring) {
        SCOPED_TRACE(ring);
        Rebuild(model, RandomCoupledRing(random, ring % 2 ? 0.002 : 0.2));
        const Matrix4 turn = OneTurn(model);
        const Eigen::Vector4cd eigenvalues = Eigen::Matrix4d{turn.Elements.data()}.eigenvalues();
        if (!(eigenvalues.cwiseAbs().maxCoeff() < 1 + 1e-9)) continue;
        ASSERT_EQ(ComputeEquilibriumSigmaMatrix(model), Status::Ok);
        EXPECT_LT(Unclosed(model.Sigma[1], turn), 1e-9);
        EXPECT_LT(Distance(model.Sigma[1], model.Sigma[model.Lattice.EndSlot()]) / Distance(model.Sigma[1], Matrix4{}),
                  1e-9);
        ++(Determinant(ComputeTengEdwardsParameters(turn)->CouplingMatrix) > 0 ? circular : hyperbolic);
    }
    EXPECT_GT(circular, 0);
    EXPECT_GT(hyperbolic, 0);
}

TEST(SigmaMatrix, RotationPlanesOfAQuarterTurnExchangeThePlanes)
{
    Model model = test::ModelOf({test::SectorBend("B", 2, 0.3), Drift("L", 3)});
    model.Beam.EmittanceV = 4;
    model.Start.TwissStartValues = {.BetaX = 5, .AlphaX = 1, .BetaZ = 12};
    test::ComputeLineOptics(model);
    const Twiss upright = model.Twiss;

    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 2, .TiltAngle = Pi / 6};
    model.Tables.RotationPlaneTable[2] = {.UnitIndex = 2, .TiltAngle = Pi / 3};
    model.Options.RotationPlanesOn = true;
    PropagateCoupledDispersion(model, 1, 2);
    PropagateSigmaMatrixFromTwiss(model);

    EXPECT_NEAR(model.Sigma[3](1, 1), 4 * upright.BetaZ[3], 1e-12);
    EXPECT_NEAR(model.Sigma[3](3, 4), -upright.AlphaX[3], 1e-12);
    for (const int k : {2, 3}) {
        EXPECT_NEAR(model.Twiss.Dx[k], 0, 1e-15);
        EXPECT_NEAR(model.Twiss.Dz[k], -upright.Dx[k], 1e-15);
    }
}

}  // namespace
}  // namespace kesta
