// Laslett's coefficients of the electric image forces in a chamber, by the ratio of its two half-apertures.
#pragma once

namespace kesta {

/// The incoherent coefficient ε1 for the plane whose half-aperture is `h2`: 0 in a round chamber, π²/48 between
/// parallel plates, and negative if that plane is the wider one.
double ImageCoefficient1(double h1, double h2);

/// The coherent coefficient ξ1 for the plane whose half-aperture is `h2`: from 0 up to π²/16 between parallel plates.
double ImageCoefficient2(double h1, double h2);

}  // namespace kesta
