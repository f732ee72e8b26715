/*
 * Writes computed results as text tables with a quoted heading line and one column per value.
 * WriteExportFile collects the chosen groups once and uses that list for both the heading and the
 * rows, which keeps titles and values aligned. For each row it works out a FileRow, from which
 * AppendGroup picks the values, and a FieldLine gathers the text until the line is complete.
 * Separatrices are lists of points and not values per unit, so they have a writer of their own.
 * Neither writer checks whether the results are valid; IsExportGroupAvailable answers that
 * separately.
 */
#include "core/export/export_file.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/export/field_text.h"
#include "core/model/beam_sizes.h"
#include "core/optics/orbit_point.h"
#include "core/optics/scatterers.h"

namespace kesta {
namespace {

using Titles = std::vector<std::string_view>;

/// Each group's column titles, all of 12 characters but "Index".
const std::array<Titles, ExportGroupCount>& GroupTitles()
{
    // The position in this list is the group's number less one, and the titles stand in the order
    // in which AppendGroup writes the values. A change to the enumeration or to a group's values
    // has to be made here too, or columns end up under the wrong titles.
    static const std::array<Titles, ExportGroupCount> titles{{
        {"Element Name", "Element Type"},
        {"Index", "   Length   ", "Total Dist. "},
        {"X-coordinate", "Y-coordinate", "Z-coordinate", "Horiz. angle", " Tilt angle ", "Eleva. angle"},
        {"   Beta-x   ", "  Alpha-x   ", "    Mu-x    ", "   Beta-z   ", "   Alpha-z  ", "    Mu-z    "},
        {"     Dx     ", "   dDx/ds   ", "     Dz     ", "   dDz/ds   ", "    Dnx     ", " dDnx/dmux  ", "    Dnz     ",
         "  dDnz/dmuz "},
        {"   x-track  ", "dx-track/ds ", "   z-track  ", "dz-track/ds "},
        {"   x-C.O.   ", "   z-C.O.   "},
        {"   Sigma-x  ", "   Sigma-z  "},
        {"-x envelope ", "-xp envelope", "+xp envelope", "+x envelope "},
        {"-z envelope ", "-zp envelope", "+zp envelope", "+z envelope "},
        {"  xn-track  ", "dxn-tr/dmu-x", "  zn-track  ", "dzn-tr/dmu-z"},
        {" Xtr-coord. ", " Ytr-coord. ", " Ztr-coord. "},
        {"H-bend angle", "V-bend angle", " Entry edge ", " Exit edge  ", "   k-quad   ", "   kk-sext  "},
        {"    hh11    ", "    hh12    ", "    hv11    ", "    hv12    ", "    hs11    ", "    hs12    "},
        {"    hh21    ", "    hh22    ", "    hv21    ", "    hv22    ", "    hs21    ", "    hs22    "},
        {"    vh11    ", "    vh12    ", "    vv11    ", "    vv12    ", "    vs11    ", "    vs12    "},
        {"    vh21    ", "    vh22    ", "    vv21    ", "    vv22    ", "    vs21    ", "    vs22    "},
        {"    x_x_    ", "    x_xp    ", "    x_z_    ", "    x_zp    "},
        {"    xpx_    ", "    xpxp    ", "    xpz_    ", "    xpzp    "},
        {"    z_x_    ", "    z_xp    ", "    z_z_    ", "    z_zp    "},
        {"    zpx_    ", "    zpxp    ", "    zpz_    ", "    zpzp    "},
        {"     x1     ", "  dx1/ds    ", "  x1-step   ", "     x2     ", "  dx2/ds    ", "  x2-step   ", "     x3     ",
         "  dx3/ds    ", "  x3-step   ", "     x1p    ", "  dx1p/ds   ", "  x1p-step  ", "     x2p    ", "  dx2p/ds   ",
         "  x2p-step  ", "     x3p    ", "  dx3p/ds   ", "  x3p-step  "},
    }};
    return titles;
}

constexpr std::string_view LineEnd = "\r\n";

/// One line of the file, each field followed by the separator.
class FieldLine {
public:
    // The separator also follows the last field, so each line ends with a separator and then the
    // line end. Heading and rows are both built this way and have matching field counts.
    explicit FieldLine(char separator) : separator_{separator} {}

    void Real(double value)
    {
        AppendFileReal(text_, value);
        text_ += separator_;
    }
    void Text(std::string_view field)
    {
        text_ += field;
        text_ += separator_;
    }
    void WriteTo(std::ostream& out)
    {
        text_ += LineEnd;
        out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        // Emptying the text lets one object serve for all lines of a file; without it each line
        // would repeat those before it.
        text_.clear();
    }

private:
    char separator_;
    std::string text_;
};

void WriteHeading(std::ostream& out, std::span<const ExportGroup> groups, char separator)
{
    FieldLine line{separator};
    for (const ExportGroup group : groups) {
        for (const std::string_view title : GroupTitles()[static_cast<int>(group) - 1]) {
            // Quotes and five blanks make a field of 19 characters out of a title of 12.
            line.Text(fmt::format("\"{}\"     ", title));
        }
    }
    line.WriteTo(out);
}

/// Where a line of the file stands: the point of the orbit arrays and the unit there.
struct FileRow {
    // Counts on through all turns, whereas Unit starts again at 1 with each turn. The two differ
    // by TurnOffset.
    int Point = 1;
    int TurnOffset = 0;
    int Unit = 1;
    double Distance = 0;  ///< from the start to the entry of the unit
};

/// The sigma matrix that belongs to the optics in memory. Uncoupled planes have it from their Twiss functions and the
/// emittance there; coupled or rotated ones only from the propagated matrices.
Matrix4 CurrentSigmaMatrix(const Model& model, int slot)
{
    // The propagated matrix already holds the terms between the planes, which the calculation
    // below cannot supply.
    if (model.Options.CoupledOpticsOn || model.Options.RotationPlanesOn) return model.Sigma[slot];
    const Twiss& twiss = model.Twiss;
    const bool scattered = model.Options.ScatterersInBeam;
    // With scatterers in the beam the emittance changes along the lattice and is read for this
    // slot; otherwise one value per plane holds everywhere.
    const double emittanceH = scattered ? model.Scattered.ScatteredEmittanceX[slot] : model.Beam.EmittanceH;
    const double emittanceV = scattered ? model.Scattered.ScatteredEmittanceZ[slot] : model.Beam.EmittanceV;
    Matrix4 sigma;
    // Each plane fills its own 2 by 2 block on the diagonal, horizontal in rows 1 and 2, vertical
    // in rows 3 and 4. No terms between the planes are set.
    SetBlock(sigma, 1, 1, SecondMoments({emittanceH, twiss.BetaX[slot], twiss.AlphaX[slot]}));
    SetBlock(sigma, 3, 3, SecondMoments({emittanceV, twiss.BetaZ[slot], twiss.AlphaZ[slot]}));
    return sigma;
}

void AppendEnvelope(FieldLine& line, const Model& model, Plane plane, const FileRow& row)
{
    // The centre is taken at the orbit point, but the sizes at the unit. Over several turns the
    // envelope can therefore shift from turn to turn while its width at a unit stays the same.
    const double centre = EnvelopeCentre(model, plane, row.Point);
    const double betatron = GetScaledBeamHalfSize(model, plane, row.Unit);
    const double momentum = GetDispersionSize(model, plane, row.Unit);
    // Runs from the lowest edge to the highest, as the titles do. A centre of 1, a momentum part
    // of 2 and a betatron part of 3 give -4, -1, 3 and 6.
    for (const double value :
         {centre - momentum - betatron, centre - momentum, centre + momentum, centre + momentum + betatron}) {
        line.Real(value);
    }
}

void AppendGroup(FieldLine& line, const Model& model, Study study, ExportGroup group, const FileRow& row)
{
    const Lattice& lattice = model.Lattice;
    const Twiss& twiss = model.Twiss;
    const Survey& survey = model.Survey;
    const Orbit& orbit = model.Orbit;
    // Optics, survey and lattice arrays are read with `u`, orbit arrays with `r`. In a lattice of
    // 4 units, the sixth line of a display over several turns has r = 6 and u = 2. Swapping them
    // would go unnoticed as long as only one turn is shown, where both are equal.
    const int u = row.Unit, r = row.Point;
    const auto reals = [&line](std::initializer_list<double> values) {
        for (const double value : values) line.Real(value);
    };
    switch (group) {
        case ExportGroup::Identifiers:
            line.Text(QuotedField(lattice.UnitName[u]));
            line.Text(QuotedField(lattice.UnitType[u].View()));
            return;
        case ExportGroup::Position:
            // Written as a whole number, without the format for reals.
            line.Text(fmt::format("{}", u));
            reals({lattice.UnitLength[u], row.Distance});
            return;
        case ExportGroup::Geometry:
            reals({survey.SurveyX[u].Position, survey.SurveyY[u].Position, survey.SurveyZ[u].Position,
                   survey.SurveyX[u].Angle, survey.SurveyY[u].Angle, survey.SurveyZ[u].Angle});
            return;
        case ExportGroup::Twiss:
            reals({twiss.BetaX[u], twiss.AlphaX[u], twiss.MuX[u], twiss.BetaZ[u], twiss.AlphaZ[u], twiss.MuZ[u]});
            return;
        case ExportGroup::Dispersion: {
            const Coordinate x = ComputeNormalisedDispersion(twiss, Plane::Horizontal, u);
            const Coordinate z = ComputeNormalisedDispersion(twiss, Plane::Vertical, u);
            reals({twiss.Dx[u], twiss.DDx[u], twiss.Dz[u], twiss.DDz[u], x.Position, x.Angle, z.Position, z.Angle});
            return;
        }
        case ExportGroup::Tracking:
            reals({orbit.OrbitX[r].Position, orbit.OrbitX[r].Angle, orbit.OrbitZ[r].Position, orbit.OrbitZ[r].Angle});
            return;
        case ExportGroup::ClosedOrbit: reals({orbit.OrbitX[r].Position, orbit.OrbitZ[r].Position}); return;
        case ExportGroup::BeamSizes:
            reals({GetBeamHalfSize(model, Plane::Horizontal, u), GetBeamHalfSize(model, Plane::Vertical, u)});
            return;
        case ExportGroup::EnvelopesH: AppendEnvelope(line, model, Plane::Horizontal, row); return;
        case ExportGroup::EnvelopesV: AppendEnvelope(line, model, Plane::Vertical, row); return;
        case ExportGroup::NormalisedTrack: {
            const Coordinate x = NormaliseOrbitAtUnit(model, Plane::Horizontal, r);
            const Coordinate z = NormaliseOrbitAtUnit(model, Plane::Vertical, r);
            reals({x.Position, x.Angle, z.Position, z.Angle});
            return;
        }
        case ExportGroup::RealSpaceTrack: {
            // Needs the turn offset besides the point, since the place in space depends on the
            // unit while the orbit counts through all turns.
            const Vector3 place = ComputeOrbitPointInSpace(model, study, r, row.TurnOffset).Position;
            reals({place.X, place.Y, place.Z});
            return;
        }
        case ExportGroup::BasicParameters:
            reals({lattice.BendAngleH[u], lattice.BendAngleV[u], lattice.EdgeAngle1[u], lattice.EdgeAngle2[u],
                   lattice.QuadGradient[u], lattice.SextupoleStrength[u]});
            return;
        case ExportGroup::MatrixRowsX:
        case ExportGroup::MatrixRowsXSlope:
        case ExportGroup::MatrixRowsZ:
        case ExportGroup::MatrixRowsZSlope: {
            // The distance from the first of the four groups gives the matrix row, so MatrixRowsZ
            // becomes row 3. This relies on the four enumerators being consecutive and in this
            // order.
            const int i = static_cast<int>(group) - static_cast<int>(ExportGroup::MatrixRowsX) + 1;
            for (int j = 1; j <= 6; ++j) line.Real(model.UnitMatrix[u](i, j));
            return;
        }
        case ExportGroup::SigmaRowX:
        case ExportGroup::SigmaRowXSlope:
        case ExportGroup::SigmaRowZ:
        case ExportGroup::SigmaRowZSlope: {
            // The same scheme as for the unit matrices, with rows of four values. The whole sigma
            // matrix is worked out anew for each row group and line.
            const int i = static_cast<int>(group) - static_cast<int>(ExportGroup::SigmaRowX) + 1;
            const Matrix4 sigma = CurrentSigmaMatrix(model, u);
            for (int j = 1; j <= 4; ++j) line.Real(sigma(i, j));
            return;
        }
        // Adds no fields; WriteSeparatrixExport writes these columns.
        case ExportGroup::Separatrices: return;
    }
}

}  // namespace

bool IsExportGroupAvailable(const Model& model, ExportGroup group)
{
    const ResultFlags& valid = model.State.ResultValid;
    switch (group) {
        case ExportGroup::Identifiers:
        case ExportGroup::Position:
        // These groups show input and not results, so they need a lattice that is valid and has
        // also passed its check.
        case ExportGroup::BasicParameters: return valid[Result::Lattice] && model.State.LatticeCheckedOk;
        case ExportGroup::Geometry: return valid[Result::Geometry];
        case ExportGroup::Twiss:
        case ExportGroup::Dispersion:
        case ExportGroup::SigmaRowX:
        case ExportGroup::SigmaRowXSlope:
        case ExportGroup::SigmaRowZ:
        // The sigma rows depend on the Twiss result even where they are read from the propagated
        // matrices.
        case ExportGroup::SigmaRowZSlope: return valid[Result::Twiss];
        case ExportGroup::Tracking:
        case ExportGroup::NormalisedTrack:
        case ExportGroup::RealSpaceTrack: return valid[Result::Trajectory];
        case ExportGroup::ClosedOrbit: return valid[Result::ClosedOrbit];
        case ExportGroup::BeamSizes:
        case ExportGroup::EnvelopesH:
        case ExportGroup::EnvelopesV: return valid[Result::Envelopes];
        case ExportGroup::MatrixRowsX:
        case ExportGroup::MatrixRowsXSlope:
        case ExportGroup::MatrixRowsZ:
        case ExportGroup::MatrixRowsZSlope: return valid[Result::Matrices];
        case ExportGroup::Separatrices: return valid[Result::Maps];
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

void WriteExportFile(std::ostream& out, const Model& model, Study study, const ExportChoice& choice)
{
    std::vector<ExportGroup> groups;
    // Goes through the groups by number, so the columns come in that fixed order however the
    // choice was made. The loop ends before ExportGroupCount itself, which leaves out the last
    // group.
    for (int g = 1; g < ExportGroupCount; ++g) {
        if (choice.Has(static_cast<ExportGroup>(g))) groups.push_back(static_cast<ExportGroup>(g));
    }
    WriteHeading(out, groups, choice.Separator);

    const Lattice& lattice = model.Lattice;
    const Orbit& orbit = model.Orbit;
    const int n = lattice.UnitCount;
    // One line more than there are units, to show the end of the lattice. With 4 units and 3 turns
    // there are 13 lines, with a single turn 5. An empty lattice gives one line, and the tests for
    // n > 0 also prevent a division by zero below.
    const int lines = orbit.MultiTurnDisplay && n > 0 ? n * orbit.DisplayTurnCount + 1 : n + 1;
    FieldLine line{choice.Separator};
    FileRow row;
    for (int r = 1; r <= lines; ++r) {
        // Must come before Unit is set anew, because the length to add is that of the unit just
        // passed. The distance is not reset, so it keeps growing from turn to turn.
        if (r > 1) row.Distance += lattice.UnitLength[row.Unit];
        row.Point = r;
        row.TurnOffset = orbit.MultiTurnDisplay && n > 0 ? (r - 1) / n * n : 0;
        row.Unit = r - row.TurnOffset;
        for (const ExportGroup group : groups) AppendGroup(line, model, study, group, row);
        line.WriteTo(out);
    }
}

// Puts two lists of points side by side, nine columns for each. Both hold three curves whose
// points alternate, so one line takes three neighbouring points, one of each curve.
void WriteSeparatrixExport(std::ostream& out, std::span<const Coordinate> first, std::span<const Coordinate> second,
                           char separator)
{
    constexpr int Points = 2000;
    constexpr double EndMarker = 9999;
    const ExportGroup group[] = {ExportGroup::Separatrices};
    WriteHeading(out, group, separator);

    FieldLine line{separator};
    // Gives 665 lines whatever the lists hold. The last start is 1993, and the furthest point
    // asked for is 1998, within the limit of 2000.
    for (int i = 1; i <= Points - 7; i += 3) {
        for (const std::span<const Coordinate> points : {first, second}) {
            const auto point = [&points](int k) {  // the lists count from 1
                // A list that is shorter, or empty, is filled up with the end marker instead of
                // being read past its end.
                return k <= static_cast<int>(points.size()) ? points[k - 1] : Coordinate{EndMarker, EndMarker};
            };
            for (int j = 0; j < 3; ++j) {
                // The next point of the same curve lies three places on: for i = 4 and j = 1 these
                // are points 5 and 8.
                const Coordinate here = point(i + j), next = point(i + j + 3);
                line.Real(here.Position);
                line.Real(here.Angle);
                // The step to the curve's next point, 0.5 from 2.0 to 2.5. Where the curve ends
                // there is no step, and the marker is written instead of a large false difference.
                line.Real(next.Position == EndMarker ? EndMarker : next.Position - here.Position);
            }
        }
        line.WriteTo(out);
    }
}

}  // namespace kesta
