#include "core/optics/sigma_matrix.h"

#include <limits>

#include "base/numbers.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/materials.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/matrix_products.h"
#include "core/optics/scatterers.h"
#include "core/optics/teng_edwards.h"

namespace kesta {
namespace {

/// (x, x', z, z'), or their derivatives with respect to dp/p.
using Vector4 = std::array<double, 4>;

/// Below this, a determinant whose natural size is 1 is taken for rounding noise.
constexpr double SingularDeterminant = 1e-13;

Vector4 Apply(const Matrix4& m, const Vector4& v)
{
    Vector4 product{};
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) product[i - 1] += m(i, j) * v[j - 1];
    }
    return product;
}

Vector4 DispersionAt(const Twiss& twiss, int slot)
{
    return {twiss.Dx[slot], twiss.DDx[slot], twiss.Dz[slot], twiss.DDz[slot]};
}

void SetDispersion(Twiss& twiss, int slot, const Vector4& d)
{
    twiss.Dx[slot] = d[0];
    twiss.DDx[slot] = d[1];
    twiss.Dz[slot] = d[2];
    twiss.DDz[slot] = d[3];
}

Vector4 TransportDispersion(const Vector4& entry, const Matrix6& r)
{
    const auto [x, xSlope, z, zSlope] = Apply(Block<4>(r), entry);
    return {x + r(1, 6), xSlope + r(2, 6), z + r(3, 6), zSlope + r(4, 6)};
}

/// D = M·D + d, so D = (I − M)⁻¹·d. None on an integer tune.
std::optional<Vector4> PeriodicDispersion(const Matrix6& turn)
{
    const Matrix4 closure = Matrix4::Identity() - Block<4>(turn);
    if (!(std::abs(Determinant(closure)) > SingularDeterminant)) return std::nullopt;
    return Apply(*InvertMatrix(closure), TransportDispersion({}, turn));
}

/// M·Σ·Mᵀ, exactly symmetric.
Matrix4 TransportSigma(const Matrix4& sigma, const Matrix4& m)
{
    const Matrix4 product = m * sigma * TransposeMatrix(m);
    return 0.5 * (product + TransposeMatrix(product));
}

Matrix4 UncoupledSigma(const Matrix2& horizontal, const Matrix2& vertical)
{
    Matrix4 sigma;
    SetBlock(sigma, 1, 1, horizontal);
    SetBlock(sigma, 3, 3, vertical);
    return sigma;
}

/// What multiple scattering in `unit` adds to the sigma matrix at its exit.
Matrix4 ScatteringSigma(const Model& model, int unit)
{
    const ScattererRecord* material = FindScatterer(model, unit);
    if (!material) return {};
    const double thickness = model.Lattice.UnitLength[unit];
    const BeamParticle entering = AtKineticEnergy(model.Beam.Particle, model.Scattered.UnitKineticEnergy[unit]);
    const double thetaSq = Square(MultipleScatteringAngle(*material, thickness, entering));
    const Matrix2 moments = MmMradPerMetreRadian * ScatteringMoments(thetaSq, thickness);
    return UncoupledSigma(moments, moments);
}

Matrix4 SigmaAtExit(const Model& model, int unit)
{
    if (HasBeamStopped(model, unit)) return {};
    Matrix4 sigma = model.Sigma[unit];
    if (const double angle = RotationAtEntry(model, unit); angle != 0) {
        sigma = TransportSigma(sigma, Block<4>(BuildRotationMatrix(angle)));
    }
    sigma = TransportSigma(sigma, Block<4>(model.UnitMatrix[unit]));
    return model.Options.ScatterersInBeam ? sigma + ScatteringSigma(model, unit) : sigma;
}

Matrix4 OuterProduct(const Vector4& v)
{
    Matrix4 product;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) product(i, j) = v[i - 1] * v[j - 1];
    }
    return product;
}

/// The moments of one particle over many turns, which nearly repeat. Of a map with two stable normal modes the
/// particle stays on its invariant tori, however far a large alpha takes it from the start.
Matrix4 EstimatePeriodicSigma(const Matrix4& turn)
{
    constexpr int Turns = 250;
    Vector4 v{1, 0, 1, 0};
    Matrix4 sum = OuterProduct(v);
    for (int n = 1; n <= Turns; ++n) {
        v = Apply(turn, v);
        sum = sum + OuterProduct(v);
    }
    return 1.0 / Turns * sum;
}

/// The part of `sigma` that repeats after one turn: the limit to which averaging the matrices before and after each
/// turn converges, however slowly it would near a linear resonance. Each mode keeps the share of `sigma` that its
/// invariant measures, ½ tr(T⁻¹ · Y) over the mode's block Y of V⁻¹ Σ V⁻ᵀ, which no turn changes; the parts that
/// oscillate from turn to turn are left out. None if the modes are not both stable.
std::optional<Matrix4> PeriodicPart(const Matrix4& sigma, const Matrix4& turn)
{
    const std::optional<TengEdwards> modes = ComputeTengEdwardsParameters(turn);
    if (!modes) return std::nullopt;
    const Matrix4 inModes = modes->ToModes * sigma * TransposeMatrix(modes->ToModes);
    Matrix4 periodic;
    for (const auto& [twiss, at] : {std::pair{modes->Mode1, 1}, std::pair{modes->Mode2, 3}}) {
        const Matrix2 ellipse{{twiss.Beta, -twiss.Alpha, -twiss.Alpha, twiss.Gamma()}};
        const Matrix2 block = Block<2>(inModes, at, at);
        const double share =
            (twiss.Gamma() * block(1, 1) + 2 * twiss.Alpha * block(1, 2) + twiss.Beta * block(2, 2)) / 2;
        SetBlock(periodic, at, at, share * ellipse);
    }
    return TransportSigma(periodic, modes->FromModes);
}

/// Whether the beam fills four dimensions. The determinant is at most the product of the diagonal.
bool HasVolume(const Matrix4& sigma)
{
    const double diagonal = sigma(1, 1) * sigma(2, 2) * sigma(3, 3) * sigma(4, 4);
    return diagonal > 0 && Determinant(sigma) / diagonal > SingularDeterminant;
}

}  // namespace

void PropagateCoupledDispersion(Model& model, int first, int last)
{
    Twiss& twiss = model.Twiss;
    for (int k = first; k <= last; ++k) {
        if (const double angle = RotationAtEntry(model, k); angle != 0) {
            SetDispersion(twiss, k, TransportDispersion(DispersionAt(twiss, k), BuildRotationMatrix(angle)));
        }
        SetDispersion(twiss, k + 1, TransportDispersion(DispersionAt(twiss, k), model.UnitMatrix[k]));
    }
}

void PropagateSigmaMatrix(Model& model, int first, int last)
{
    for (int k = first; k <= last; ++k) model.Sigma[k + 1] = SigmaAtExit(model, k);
}

void PropagateSigmaMatrixFromTwiss(Model& model)
{
    const Twiss& twiss = model.Twiss;
    model.Sigma[1] = UncoupledSigma(SecondMoments({model.Beam.EmittanceH, twiss.BetaX[1], twiss.AlphaX[1]}),
                                    SecondMoments({model.Beam.EmittanceV, twiss.BetaZ[1], twiss.AlphaZ[1]}));
    PropagateSigmaMatrix(model, 1, model.Lattice.UnitCount);
}

Matrix4 ScaleToEmittances(const Matrix4& sigma, const Beam& beam)
{
    const double determinant = Determinant(sigma);
    if (!(determinant > 0)) return sigma;
    return std::sqrt(beam.EmittanceH * beam.EmittanceV / std::sqrt(determinant)) * sigma;
}

Status ComputeEquilibriumSigmaMatrix(Model& model)
{
    const Matrix6& turn = model.UnitMatrix[FullProductSlot(model.Lattice)];
    // Stability is the one-turn map's: without two stable normal modes nothing repeats.
    if (!ComputeTengEdwardsParameters(Block<4>(turn))) return Status::Unstable;
    const std::optional<Matrix4> sigma = PeriodicPart(EstimatePeriodicSigma(Block<4>(turn)), Block<4>(turn));
    if (!sigma) return Status::Unstable;
    const std::optional<Vector4> dispersion = PeriodicDispersion(turn);
    if (!dispersion || !HasVolume(*sigma)) return Status::Unstable;

    model.Sigma[1] = ScaleToEmittances(*sigma, model.Beam);
    PropagateSigmaMatrix(model, 1, model.Lattice.UnitCount);
    model.Options.RotationPlanesOn = false;
    SetDispersion(model.Twiss, 1, *dispersion);
    PropagateCoupledDispersion(model, 1, model.Lattice.UnitCount);
    return Status::Ok;
}

}  // namespace kesta
