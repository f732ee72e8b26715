/*
 * Checks the unit matrices against an independent solution of the motion. For each thick unit,
 * EquationsOfMotion gives constant coefficients whose matrix exponential is the body, and EndLens
 * adds the thin lenses at its two ends; the product must match BuildUnitMatrix. Thin units are
 * compared with very short or weak thick ones, and a bend in both planes with the same bend in
 * one. ThickUnits supplies the cases, under ideal conditions and with orbit angles, space charge
 * and fringe fields.
 */
#include "core/optics/unit_matrix.h"

#include <gtest/gtest.h>
#include <unsupported/Eigen/MatrixFunctions>

#include "base/numbers.h"
#include "support/lattices.h"
#include "support/matrices.h"

namespace kesta {
namespace {

using Eigen::MatrixXd;
using test::MaxDifference;
using test::ToEigen;

// These indices start at 0 for Eigen, while Matrix6 counts from 1: (Xp, Dpp) here is element (2,
// 6) there.
enum Index { X, Xp, Z, Zp, Path, Dpp };

/// The coefficients A of X' = A·X inside a unit.
MatrixXd EquationsOfMotion(const Unit& unit, const MatrixConditions& conditions)
{
    // Curvatures are angle over length, so the unit must have a length.
    const double h = unit.BendAngleH / unit.UnitLength, v = unit.BendAngleV / unit.UnitLength;
    MatrixXd a = MatrixXd::Zero(6, 6);
    a(X, Xp) = a(Z, Zp) = 1;
    // Positive terms defocus. The orbit angle of the other plane weakens the gradient: −0.2 leaves
    // the factor 1 − 0.04/2 = 0.98. The weak focusing h² and the space charge are not scaled.
    a(Xp, X) = unit.QuadGradient * (1 - Square(conditions.OrbitAngleZ) / 2) - h * h + conditions.SpaceChargeKx;
    a(Zp, Z) = -unit.QuadGradient * (1 - Square(conditions.OrbitAngleX) / 2) - v * v + conditions.SpaceChargeKz;
    a(Xp, Z) = a(Zp, X) = unit.SkewQuadStrength;
    // The solenoid couples each angle to the other with opposite signs, unlike the skew gradient
    // above, which couples positions with equal signs.
    a(Xp, Zp) = unit.SolenoidStrength;
    a(Zp, Xp) = -unit.SolenoidStrength;
    a(Xp, Dpp) = h;
    a(Zp, Dpp) = -v;
    // The path terms mirror the dispersion sources with opposite signs, as a symplectic matrix
    // requires.
    a(Path, X) = -h;
    a(Path, Z) = v;
    a(Path, Dpp) = 1 / Square(conditions.RelativisticGamma);
    return a;
}

/// The thin lens at the entry (`side` 1) or exit (−1) of a unit: a pole face or a solenoid's end.
MatrixXd EndLens(const Unit& unit, const MatrixConditions& conditions, int side)
{
    MatrixXd lens = MatrixXd::Identity(6, 6);
    const double edge = side > 0 ? unit.EdgeAngle1 : unit.EdgeAngle2;
    // One of the two angles is zero in the cases here, so the sum is the angle of the bend. The
    // magnitude makes a face act alike for either bending direction.
    const double h = std::abs(unit.BendAngleH + unit.BendAngleV) / unit.UnitLength;
    // The fringe field reduces the edge angle only in the plane without bending. With gap 0.04,
    // integral 0.5, h = 0.25 and edge 0.3, psi is 0.01 · 1.135 = 0.01135.
    const double psi = 2 * unit.MagnetGap * conditions.FringeFieldIntegral * h * (1 + 1.5 * edge * edge);
    lens(Xp, X) = h * std::tan(edge);
    lens(Zp, Z) = -h * std::tan(edge - psi);
    if (unit.BendAngleV != 0) std::swap(lens(Xp, X), lens(Zp, Z));

    const int flag = side > 0 ? unit.SolenoidEntryEnd : unit.SolenoidExitEnd;
    if (flag != NoEndField) {
        // The flag shares out the end's kick: 0 gives half of the strength to each plane, 1 gives
        // all of it to x' and −1 all of it to z'. The exit reverses the signs of the entry.
        lens(Xp, Z) = side * unit.SolenoidStrength * (1 + flag) / 2;
        lens(Zp, X) = -side * unit.SolenoidStrength * (1 - flag) / 2;
    }
    return lens;
}

// Returns the largest deviation of RᵀJR from J, where J pairs each coordinate with its own angle
// or momentum.
double SymplecticError(const Matrix6& r)
{
    Matrix6 j;
    for (const int i : {1, 3, 5}) SetBlock(j, i, i, Matrix2{{0, 1, -1, 0}});
    return MaxDifference(TransposeMatrix(r) * j * r, j);
}

// The member hides the type of the same name, hence the qualified `kesta::Unit`. A case without
// conditions gets a finite gamma, which keeps the path term 1/γ² = 0.25 visible.
struct Case {
    kesta::Unit Unit;
    MatrixConditions Conditions = {.RelativisticGamma = 2};
};

Unit Solenoid(double strength, int entryEnd, int exitEnd)
{
    return {.UnitType = "SOLEN",
            .UnitLength = 1.3,
            .SolenoidStrength = strength,
            .SolenoidEntryEnd = entryEnd,
            .SolenoidExitEnd = exitEnd};
}

std::vector<Case> ThickUnits()
{
    const MatrixConditions everything{.RelativisticGamma = 1.2,
                                      .FringeFieldIntegral = 0.5,
                                      .SpaceChargeKx = 0.02,
                                      .SpaceChargeKz = 0.05,
                                      .OrbitAngleX = 0.1,
                                      .OrbitAngleZ = -0.2};
    std::vector<Case> cases = {{test::Drift("", 3)},
                               {{.UnitType = "SEXTU", .UnitLength = 0.4, .SextupoleStrength = 9}},
                               {Solenoid(0.7, NoEndField, NoEndField)},
                               {Solenoid(0.7, 0, NoEndField)},
                               {Solenoid(0.7, -1, 1)}};
    // ±0.0625 cancels the weak focusing of the bends exactly.
    for (const double k : {0.0, 1e-12, -3e-7, 0.0625, -0.0625, 0.9, -0.9}) {
        // Each k adds 16 cases to the five above, so a failing number leads back to its k: numbers
        // 21 to 36 belong to 1e-12.
        cases.push_back({test::Quadrupole("", 0.5, k)});
        cases.push_back({test::Quadrupole("", 0.5, k), everything});
        cases.push_back({{.UnitType = "SKEWQ", .UnitLength = 0.8, .SkewQuadStrength = k}});
        for (const int end : {-1, 0, 1}) cases.push_back({Solenoid(k, end, end)});
        for (const auto& [h, v] : {std::pair{0.5, 0.0}, {-0.5, 0.0}, {0.0, 0.5}, {0.0, -0.5}, {0.0, 0.0}}) {
            // The sign of the horizontal angle also picks the type; the expected matrix treats
            // both types alike.
            const Unit bend{.UnitType = h > 0 ? "SBEND" : "RBEND",
                            .UnitLength = 2,
                            .BendAngleH = h,
                            .BendAngleV = v,
                            .EdgeAngle1 = 0.3,
                            .EdgeAngle2 = -0.1,
                            .QuadGradient = k,
                            .MagnetGap = 0.04};
            cases.push_back({bend});
            cases.push_back({bend, everything});
        }
    }
    return cases;
}

TEST(UnitMatrix, SolvesTheEquationsOfMotionAndIsSymplectic)
{
    int number = 0;
    for (const auto& [unit, conditions] : ThickUnits()) {
        SCOPED_TRACE(testing::Message{} << "case " << number++ << ", " << unit.UnitType.View());
        const Matrix6 r = BuildUnitMatrix(unit, conditions);
        const MatrixXd generator = EquationsOfMotion(unit, conditions) * unit.UnitLength;
        const MatrixXd body = generator.exp();
        // Matrices act from right to left: entry lens, body, exit lens.
        EXPECT_LT(MaxDifference(ToEigen(r), EndLens(unit, conditions, -1) * body * EndLens(unit, conditions, 1)),
                  1e-11);
        // Inside a solenoid the angles are not canonical momenta, so the matrix is symplectic only
        // when both end fields are included.
        if (unit.SolenoidEntryEnd != NoEndField && unit.SolenoidExitEnd != NoEndField) {
            EXPECT_LT(SymplecticError(r), 1e-12);
        }
    }
}

TEST(UnitMatrix, ThinUnitsAreTheLimitOfThickOnes)
{
    // The thick partner has K = 0.01 / 1e-9 = 1e7, which keeps K · length at the thin strength.
    // What remains differs in the order of the length, hence the tolerance.
    constexpr double Strength = 0.01, Length = 1e-9;
    const auto multipole = [](int order) {
        return Unit{.UnitType = "MPOLE", .MultipoleStrength = Strength, .MultipoleOrder = order};
    };
    const std::pair<Unit, Unit> cases[] = {
        {test::ThinLens("", Strength), test::Quadrupole("", Length, Strength / Length)},
        {multipole(2), test::Quadrupole("", Length, Strength / Length)},
        {multipole(-2), {.UnitType = "SKEWQ", .UnitLength = Length, .SkewQuadStrength = Strength / Length}},
        {multipole(3), test::Drift("", 0)},
        {multipole(-4), test::Drift("", 0)}};
    for (const auto& [thin, thick] : cases) {
        EXPECT_LT(MaxDifference(BuildUnitMatrix(thin, {}), BuildUnitMatrix(thick, {})), 2 * Length);
    }

    // A thin dipole has only the dispersion of the bend that deflects alike.
    const Matrix6 right = BuildUnitMatrix(test::SectorBend("", 1, -Strength), {});
    // A positive thin strength matches a negative horizontal but a positive vertical angle; both
    // give −0.01. The thick bend has the sine instead, off by 0.01³/6 = 1.7e-7, which the
    // tolerance allows.
    const Matrix6 up = BuildUnitMatrix({.UnitType = "SBEND", .UnitLength = 1, .BendAngleV = Strength}, {});
    EXPECT_NEAR(BuildUnitMatrix(multipole(1), {})(2, 6), right(2, 6), 1e-6);
    EXPECT_NEAR(BuildUnitMatrix(multipole(-1), {})(4, 6), up(4, 6), 1e-6);
}

TEST(UnitMatrix, AVerticalAngleBesideAHorizontalOneOnlyAddsDispersion)
{
    Unit bend = test::SectorBend("", 2, 0.5);
    Matrix6 expected = BuildUnitMatrix(bend, {});
    // A deflection spread evenly over the length 2 shifts the position by 0.1 · 2/2, the same
    // number as the angle. The vertical plane gets no weak focusing from it.
    expected(3, 6) = expected(4, 6) = -0.1;
    expected(5, 3) = expected(5, 4) = 0.1;
    bend.BendAngleV = 0.1;
    EXPECT_LT(MaxDifference(BuildUnitMatrix(bend, {}), expected), 1e-15);
}

}  // namespace
}  // namespace kesta
