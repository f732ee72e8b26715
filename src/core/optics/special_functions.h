// Functions that keep the optics finite and accurate where its formulas would divide by zero or cancel.
#pragma once

namespace kesta {

/// tan x, finite even at a pole.
double SafeTangent(double x);

/// The angle in [0, 2π) of the vector (x, y); 0 for the null vector.
double PhaseAngle(double y, double x);

// The divided functions. Each is accurate to rounding for every argument, 0 included.
double SinOverArg(double x);                  ///< sin x / x
double SinhOverArg(double x);                 ///< sinh x / x
double OneMinusCosOverArg(double x);          ///< (1 − cos x) / x
double OneMinusCosOverArgSquared(double x);   ///< (1 − cos x) / x²
double OneMinusCoshOverArgSquared(double x);  ///< (1 − cosh x) / x², which is negative
double ArgMinusSinOverArgCubed(double x);     ///< (x − sin x) / x³
double ArgMinusSinhOverArgCubed(double x);    ///< (x − sinh x) / x³, which is negative

/// A function's value and derivative at one place.
struct ValueAndSlope {
    double Value = 0;
    double Slope = 0;
};

/// ∫y ds over a unit, from y at its two ends. Exact for cubics.
double HermiteIntegral(ValueAndSlope entry, ValueAndSlope exit, double length);

/// ∫f·g ds likewise. Exact if the product is a cubic.
double HermiteProductIntegral(ValueAndSlope fEntry, ValueAndSlope gEntry, ValueAndSlope fExit, ValueAndSlope gExit,
                              double length);

}  // namespace kesta
