/*
 * Copies the values of one slot between the separate per-unit arrays and a single record, and
 * measures how far two optics records differ.
 */
#include "core/model/points.h"

#include "base/numbers.h"

namespace kesta {

TwissPoint GetTwissPoint(const Twiss& twiss, int slot)
{
    return {.BetaX = twiss.BetaX[slot],
            .AlphaX = twiss.AlphaX[slot],
            .BetaZ = twiss.BetaZ[slot],
            .AlphaZ = twiss.AlphaZ[slot],
            .Dx = twiss.Dx[slot],
            .DDx = twiss.DDx[slot],
            .Dz = twiss.Dz[slot],
            .DDz = twiss.DDz[slot]};
}

void PutTwissPoint(Twiss& twiss, int slot, const TwissPoint& point)
{
    twiss.BetaX[slot] = point.BetaX;
    twiss.AlphaX[slot] = point.AlphaX;
    twiss.BetaZ[slot] = point.BetaZ;
    twiss.AlphaZ[slot] = point.AlphaZ;
    twiss.Dx[slot] = point.Dx;
    twiss.DDx[slot] = point.DDx;
    twiss.Dz[slot] = point.Dz;
    twiss.DDz[slot] = point.DDz;
}

SurveyPoint GetSurveyPoint(const Survey& survey, int slot)
{
    // Filled by position, so the order here must follow the members of SurveyPoint.
    return {survey.SurveyX[slot], survey.SurveyY[slot], survey.SurveyZ[slot]};
}

// All eight terms weigh alike, so 0.001 in an alpha counts as much as 1 mm in a beta. No root is
// taken: doubling every difference quadruples the result.
double TwissPointMismatch(const TwissPoint& a, const TwissPoint& b)
{
    return 1e6 * (Square(a.BetaX - b.BetaX) + Square(a.BetaZ - b.BetaZ) + Square(a.AlphaX - b.AlphaX) +
                  Square(a.AlphaZ - b.AlphaZ) + Square(a.Dx - b.Dx) + Square(a.Dz - b.Dz) + Square(a.DDx - b.DDx) +
                  Square(a.DDz - b.DDz));
}

}  // namespace kesta
