/*
 * Multiplies unit matrices over a range of the lattice, either within one plane or in full with
 * rotation planes. Both products walk the range through one helper and put each new matrix on the
 * left, so the first unit acts first.
 */
#include "core/optics/matrix_products.h"

#include "core/optics/unit_matrix.h"

namespace kesta {
namespace {

/// Calls `visit(unit)` for the units of a range in the order in which the beam meets them.
void ForEachInRange(const Lattice& lattice, int first, int last, auto visit)
{
    // The range wraps past the end: with 10 units, 8 to 2 visits 8, 9, 10, 1, 2.
    if (last < first) {
        for (int k = first; k <= lattice.UnitCount; ++k) visit(k);
        first = 1;
    }
    for (int k = first; k <= last; ++k) visit(k);
}

}  // namespace

PlaneMatrix MultiplyUnitPlaneMatrices(const Lattice& lattice, const UnitMatrices& matrices, int first, int last,
                                      Plane plane)
{
    PlaneMatrix product;
    ForEachInRange(lattice, first, last,
                   [&](int k) { product = UnitPlaneMatrix(lattice, matrices, k, plane) * product; });
    return product;
}

double RotationAtEntry(const Model& model, int unit)
{
    if (!model.Options.RotationPlanesOn) return 0;
    double angle = 0;
    for (const RotationPlaneRecord& plane : model.Tables.RotationPlaneTable) {
        // Several planes at one unit add up.
        if (plane.UnitIndex == unit) angle += plane.TiltAngle;
    }
    return angle;
}

Matrix6 MultiplyUnitMatrices(const Model& model, int first, int last)
{
    Matrix6 product = Matrix6::Identity();
    ForEachInRange(model.Lattice, first, last, [&](int k) {
        // The rotation at the first unit's entry is left out, so joining the products of 1 to 4
        // and 5 to 9 requires RotationAtEntry for unit 5 in between.
        const double rotation = k == first ? 0 : RotationAtEntry(model, k);
        if (rotation != 0) product = BuildRotationMatrix(rotation) * product;
        product = model.UnitMatrix[k] * product;
    });
    return product;
}

}  // namespace kesta
