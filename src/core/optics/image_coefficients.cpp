/*
 * Looks up two image coefficients for a pair of half-axes h1 and h2 by interpolating over their
 * ratio in one shared table.
 */
#include "core/optics/image_coefficients.h"

#include <array>

#include "core/optics/interpolation.h"

namespace kesta {
namespace {

// Each coefficient has its own ratio column, so the two halves of a row belong to different
// shapes.
struct ImageRow {
    double IncoherentRatio, Incoherent;
    double CoherentRatio, Coherent;
};

constexpr std::array<ImageRow, 8> ImageCoefficientTable{{
    {1.0, 0, 0.2, 0},
    {1.1, 0.0429, 0.4, 0.025},
    {1.2, 0.0714, 0.6, 0.145},
    {1.5, 0.1321, 0.8, 0.3},
    {2.0, 0.1714, 1.0, 0.43},
    {2.5, 0.1893, 1.25, 0.525},
    {3.0, 0.2036, 1.67, 0.59},
    {3.5, 0.2056, 2.5, 0.6169},
}};

}  // namespace

double ImageCoefficient1(double h1, double h2)
{
    // Swapping the arguments flips the sign and keeps the ratio at 1 or more, where the table
    // starts: (1, 2) gives −0.1714.
    if (h1 < h2) return -ImageCoefficient1(h2, h1);
    return InterpolateInTable(ImageCoefficientTable, &ImageRow::IncoherentRatio, &ImageRow::Incoherent, h1 / h2);
}

double ImageCoefficient2(double h1, double h2)
{
    // The whole last interval counts as parallel plates.
    const double ratio = h1 / h2;
    // A ratio of 2 gives 0.6169, while exactly 1.67 still gives 0.59.
    if (ratio > ImageCoefficientTable.rbegin()[1].CoherentRatio) return ImageCoefficientTable.back().Coherent;
    return InterpolateInTable(ImageCoefficientTable, &ImageRow::CoherentRatio, &ImageRow::Coherent, ratio);
}

}  // namespace kesta
