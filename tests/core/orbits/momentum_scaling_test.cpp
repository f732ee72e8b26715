/*
 * Checks that a lattice scaled to another momentum exists only as long as the guard object,
 * whether its scope ends normally or by an exception.
 */
#include "core/orbits/momentum_scaling.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/optics/lattice_matrices.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(ScaledToMomentum, ScalesForItsLifeAndGivesTheNominalLatticeBackHoweverItEnds)
{
    Model model = test::LoadExample("fodo");
    BuildAllUnitMatrices(model);
    const Lattice nominal = model.Lattice;
    const UnitMatrices matrices = model.UnitMatrix;
    // The first unit with a gradient serves as the probe; the loop relies on the example having
    // one.
    int quadrupole = 1;
    while (model.Lattice.QuadGradient[quadrupole] == 0) ++quadrupole;

    for (const bool fail : {false, true}) {
        try {
            const ScaledToMomentum scaled{model, 0.01};
            EXPECT_DOUBLE_EQ(model.Lattice.QuadGradient[quadrupole], nominal.QuadGradient[quadrupole] / 1.01);
            EXPECT_NE(model.UnitMatrix[quadrupole], matrices[quadrupole]);
            // Unwinding destroys the guard before the handler runs, so both passes compare
            // afterwards.
            if (fail) throw std::runtime_error{"stopped"};
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(fail);
        }
        EXPECT_EQ(model.Lattice, nominal) << fail;
        EXPECT_EQ(model.UnitMatrix, matrices) << fail;
    }
}

}  // namespace
}  // namespace kesta
