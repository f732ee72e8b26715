// The correction of one plane of a ring's closed orbit, computed from the dipole kicks or measured at the monitors.
// Correctors are picked one at a time by how well each alone fits the remaining orbit, and for every number of them
// from a minimum to a maximum the kicks are fitted by least squares to the monitor readings.
#pragma once

#include <vector>

#include "core/optics/dense_matrix.h"
#include "core/orbits/correction_units.h"

namespace kesta {

enum class CorrectionMethod {
    GaussJordan,  ///< least squares through the normal equations: fast
    Svd,          ///< singular value decomposition: safe where correctors act alike
};

/// The orbit of the plane over all units or, for a measured orbit, at its monitors [m]; the rms is about the mean.
struct OrbitStatistics {
    double PeakToPeak = 0, Mean = 0, Rms = 0;
};

OrbitStatistics CorrectionStatistics(const Model& model, Plane plane, bool measured);

struct CorrectionSolution {
    int CorrectorCount = 0;  ///< 0 for the orbit before the correction
    OrbitStatistics Statistics;
    std::vector<double> Positions;  ///< of the plane, element 0 for unit 1, up to the end slot
    std::vector<double> Kicks;      ///< of the plane [rad], element 0 for unit 1
    std::vector<int> Selected;      ///< the units of the correctors picked, in the order picked
};

enum class [[nodiscard]] CorrectionStatus{
    Ok,
    Unusable,         ///< the monitors and correctors cannot make a correction, as their notes tell
    NoClosedOrbit,    ///< a tune is an integer
    Failed,           ///< the fit failed; the solutions listed before stay
    NoCorrectorLeft,  ///< every corrector is discounted and left out, or has no effect at the monitors
};

/// One correction dialog's calculation. It keeps a reference to the model, whose orbit and kicks it changes.
class OrbitCorrection {
public:
    /// `measured`: the orbit in memory was read from monitors, and each solution is that orbit plus the orbit change
    /// of the change of kicks.
    OrbitCorrection(Model& model, Plane plane, CorrectionUnits units, bool measured);

    /// Corrects the orbit in memory with `minimum` to `maximum` correctors, both at least 1 and brought within the
    /// number of correctors that can be picked. Memory then holds the last solution; after a failure, the solutions
    /// before it stay and memory holds the orbit and kicks from before.
    CorrectionStatus Compute(int minimum, int maximum, CorrectionMethod method);

    /// One more solution, with one more corrector than the last; none once every corrector that can be picked is in
    /// use, or before a complete `Compute`.
    CorrectionStatus AddCorrector(CorrectionMethod method);

    int MinCorrectors() const { return min_; }
    int MaxCorrectors() const { return max_; }
    bool SolutionsComputed() const { return computed_; }

    /// The first one is the orbit before the correction.
    const std::vector<CorrectionSolution>& Solutions() const { return solutions_; }

    /// Puts a solution's orbit positions and kicks of the plane into memory; solution 0 restores the state before.
    /// Without that solution nothing changes, as before the first `Compute`.
    void Load(int solution);

    /// Orbit displacement [m] at monitor i per kick of 1 rad at corrector j, indexed [monitor, corrector] from 0.
    const DenseMatrix& Response() const { return response_; }

private:
    enum class Code { Available, Selected, DiscountRemove, DiscountUse, DiscountUseSelected, NoResponse };

    CorrectionSolution Capture(int correctorCount) const;
    int Pickable() const;
    std::vector<double> Readings() const;
    int PickCorrector(const std::vector<double>& readings);
    CorrectionStatus Solve(int count, CorrectionMethod method);
    void ShowOrbit();

    Model& model_;
    Plane plane_;
    CorrectionUnits units_;
    bool measured_;
    int min_ = 1, max_ = 1;
    bool computed_ = false;
    DenseMatrix response_;
    std::vector<Code> codes_;
    std::vector<double> norms_;
    std::vector<int> picks_;  // indices of the correctors picked, in order
    std::vector<CorrectionSolution> solutions_;
};

}  // namespace kesta
