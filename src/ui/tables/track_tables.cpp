#include "ui/tables/track_tables.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "core/model/beam_sizes.h"
#include "core/model/unit_search.h"
#include "core/optics/orbit_point.h"

namespace kesta::ui {
namespace {

/// A track of several turns runs on through them, one line per unit and turn, and has no exit line; otherwise the
/// table shows one line per unit and the exit.
TableKind AlongTrack(const Model& model, DisplayKind kind, std::string title)
{
    TableKind table = OneLinePerUnit(model, kind, std::move(title));
    const int n = model.Lattice.UnitCount;
    if (model.Orbit.MultiTurnDisplay && n > 0) {
        table.LastLine = table.LastPaintedLine = table.LastNamedLine = n * std::max(1, model.Orbit.DisplayTurnCount);
        table.EndRows.clear();
        table.RunsThroughTurns = true;
    }
    table.SummaryFirstLine = table.LastLine + 2;
    table.Detail = LineDetail::UnitMatrix;
    // Every line opens the matrix of its own unit, in whichever turn it lies.
    table.LastDetailLine = std::max(n + 2, table.LastLine);
    return table;
}

/// The turn of the line, in a closed ring; elsewhere there are no turns and the cell is blank.
Column TurnColumn(const Model& model)
{
    const bool closedRing = model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
    return {.Value = [&model, closedRing](const CellPlace& place) {
        if (!closedRing) return CellValue{};
        return CellValue{TurnText(place.Turn + model.Orbit.DisplayFirstTurn)};
    }};
}

/// A part of the orbit at the table's line, which in a track of several turns is a point of a later turn.
auto AtLine(const UnitArray<Coordinate>& array, double Coordinate::*part)
{
    return [&array, part](const CellPlace& place) { return CellValue{array[place.Line].*part}; };
}

Column Value(std::string top, std::string bottom, int decimals, std::function<CellValue(const CellPlace&)> value)
{
    return {.Heading = {std::move(top), std::move(bottom)}, .Decimals = decimals, .Value = std::move(value)};
}

/// A figure of the track's point in the hall.
auto InSpace(const Model& model, double (*part)(const OrbitPoint&))
{
    return [&model, part](const CellPlace& place) {
        return CellValue{part(ComputeOrbitPointInSpace(model, StudyOf(model.State.ModeName), place.Line,
                                                       place.Turn * model.Lattice.UnitCount))};
    };
}

auto Normalised(const Model& model, Plane plane, double Coordinate::*part)
{
    return [&model, plane, part](const CellPlace& place) {
        return CellValue{NormaliseOrbitAtUnit(model, plane, place.Line).*part};
    };
}

/// One plane of the envelope: the inner (or lower) limit, the edge of the momentum part, the centre, and the same
/// outwards. The half-widths are those of the line's unit; the centre may follow the track.
void AddEnvelopePlane(std::vector<Column>& columns, const Model& model, Plane plane)
{
    const bool x = plane == Plane::Horizontal;
    const bool coupled = model.Options.CoupledOpticsOn || model.Options.RotationPlanesOn;
    // Under coupled optics or rotated planes beta alone says nothing of the beam's size.
    Column beta =
        Value(x ? "Beta-x" : "Beta-z", "[m]", 3, PerUnit(InPlane(plane, model.Twiss.BetaX, model.Twiss.BetaZ)));
    if (coupled) beta = {.Value = [](const CellPlace&) { return CellValue{}; }};
    columns.push_back(std::move(beta));
    columns.push_back(Value(x ? "Sigma-x" : "Sigma-z", "[mm]", 3,
                            FromSlot([&model, plane](int slot) { return GetBeamHalfSize(model, plane, slot); })));
    const auto limit = [&model, plane](double momentumSide, double betatronSide) {
        return [&model, plane, momentumSide, betatronSide](const CellPlace& place) {
            return CellValue{EnvelopeCentre(model, plane, place.Line) +
                             momentumSide * GetDispersionSize(model, plane, place.Slot) +
                             betatronSide * GetScaledBeamHalfSize(model, plane, place.Slot)};
        };
    };
    columns.push_back(Value(x ? "x-inner" : "z-lower", "[m]", 4, limit(-1, -1)));
    columns.push_back(Value(x ? "xp-inner" : "zp-lower", "[m]", 4, limit(-1, 0)));
    columns.push_back(Value(x ? "Trajectory-x" : "Trajectory-z", "[m]", 4, limit(0, 0)));
    columns.push_back(Value(x ? "xp-outer" : "zp-upper", "[m]", 4, limit(1, 0)));
    columns.push_back(Value(x ? "x-outer" : "z-upper", "[m]", 4, limit(1, 1)));
    columns.push_back(TurnColumn(model));
}

/// The orbit in memory and the survey of the lattice, line by line.
TableKind OrbitSurvey(const Model& model, DisplayKind kind, std::string title)
{
    const Orbit& orbit = model.Orbit;
    const Survey& survey = model.Survey;
    TableKind table = OneLinePerUnit(model, kind, std::move(title));
    table.Columns = {
        Value("Length", "[m]", 5, PerUnit(model.Lattice.UnitLength)),
        GapColumn(),
        Value("x-Track", "[m]", 5, PerUnit(orbit.OrbitX, &Coordinate::Position)),
        Value("dx/ds-Track", "[rad]", 6, PerUnit(orbit.OrbitX, &Coordinate::Angle)),
        Value("z-Track", "[m]", 5, PerUnit(orbit.OrbitZ, &Coordinate::Position)),
        Value("dz/ds-Track", "[rad]", 6, PerUnit(orbit.OrbitZ, &Coordinate::Angle)),
        GapColumn(),
        Value("Survey-X", "[m]", 5, PerUnit(survey.SurveyX, &Coordinate::Position)),
        Value("Survey-Y", "[m]", 5, PerUnit(survey.SurveyY, &Coordinate::Position)),
        Value("Survey-Z", "[m]", 5, PerUnit(survey.SurveyZ, &Coordinate::Position)),
        GapColumn(),
        Value("Surv. H. Ang.", "[rad]", 6, PerUnit(survey.SurveyX, &Coordinate::Angle)),
        Value("Surv. Elev.", "[rad]", 6, PerUnit(survey.SurveyZ, &Coordinate::Angle)),
        EndColumn(),
    };
    return table;
}

}  // namespace

std::string TurnText(int turn)
{
    return "    Turn " + PadLeft(std::to_string(turn), 6) + "  ";
}

TableKind DescribeTrajectory(const Model& model)
{
    const Orbit& orbit = model.Orbit;
    TableKind table =
        AlongTrack(model, TableOf(Result::Trajectory),
                   OpticsTitle(model, "TRACKING with Off-Axis matrices dp/p=", "TRACKING (Distorted-Orbit matrices)",
                               "TRACKING with On-Axis matrices"));
    const auto length = Value("Length", "[m]", 4, PerUnit(model.Lattice.UnitLength));
    const auto kick = [&orbit](double Kick::*part) {
        return [&orbit, part](const CellPlace& place) { return CellValue{orbit.KickArray[place.Slot].*part}; };
    };
    table.Columns = {
        length,
        Value("Kick-x", "[rad]", 6, kick(&Kick::H)),
        Value("x-Track", "[m]", 4, AtLine(orbit.OrbitX, &Coordinate::Position)),
        Value("dx/ds-Track", "", 5, AtLine(orbit.OrbitX, &Coordinate::Angle)),
        TurnColumn(model),
        Value("Kick-z", "[rad]", 6, kick(&Kick::V)),
        Value("z-Track", "[m]", 4, AtLine(orbit.OrbitZ, &Coordinate::Position)),
        Value("dz/ds-Track", "", 5, AtLine(orbit.OrbitZ, &Coordinate::Angle)),
        TurnColumn(model),
        length,
        Value("x-norm.", "[m1/2]", 4, Normalised(model, Plane::Horizontal, &Coordinate::Position)),
        Value("dx/ds-norm.", "[m1/2]", 5, Normalised(model, Plane::Horizontal, &Coordinate::Angle)),
        Value("z-norm.", "[m1/2]", 4, Normalised(model, Plane::Vertical, &Coordinate::Position)),
        Value("dz/ds-norm.", "[m1/2]", 5, Normalised(model, Plane::Vertical, &Coordinate::Angle)),
        TurnColumn(model),
        Value("Survey-X", "[m]", 4, InSpace(model, [](const OrbitPoint& p) { return p.Position.X; })),
        Value("Survey-Y", "[m]", 4, InSpace(model, [](const OrbitPoint& p) { return p.Position.Y; })),
        Value("Survey-Z", "[m]", 4, InSpace(model, [](const OrbitPoint& p) { return p.Position.Z; })),
        Value("Surv. H. Ang.", "[rad]", 5, InSpace(model, [](const OrbitPoint& p) { return p.HorizontalAngle; })),
        Value("Surv. Elev.", "[rad]", 5, InSpace(model, [](const OrbitPoint& p) { return p.Elevation; })),
        EndColumn(),
    };
    // A lost particle's track ends where it was lost, with the loss mark, its unit and its turn.
    if (const int loss = orbit.TrackLossSlot; loss > 0 && loss <= table.LastLine) {
        table.LastLine = table.LastPaintedLine = table.LastNamedLine = loss;
        table.SummaryFirstLine = loss + 2;
        table.EndRows = {{loss, "   Lost     "}};
        table.Title += "  -  " + TrackLossText(model);
    }
    return table;
}

std::string TrackLossText(const Model& model)
{
    const Orbit& orbit = model.Orbit;
    const int loss = orbit.TrackLossSlot;
    if (loss <= 0) return {};
    const int unit = std::clamp(loss == 1 ? 1 : UnitOfPoint(loss - 1, model.Lattice.UnitCount), 1,
                                std::max(1, model.Lattice.UnitCount));
    return fmt::format("Particle lost in unit {} ({}), turn {}", unit, Trim(model.Lattice.UnitName[unit].View()),
                       orbit.TrackLossTurn);
}

TableKind DescribeEnvelopes(const Model& model)
{
    const std::string title =
        model.Options.ScatterersInBeam
            ? std::string{"BEAM ENVELOPES WITH SCATTERING"}
            : OpticsTitle(model,
                          "BEAM ENVELOPES with Off-Axis functions dp/p=", "BEAM ENVELOPES (Distorted-Orbit matrices)",
                          "BEAM ENVELOPES (On-Axis)");
    TableKind table = AlongTrack(model, TableOf(Result::Envelopes), title);
    const auto length = Value("Length", "[m]", 4, PerUnit(model.Lattice.UnitLength));
    table.Columns.push_back(length);
    AddEnvelopePlane(table.Columns, model, Plane::Horizontal);
    table.Columns.push_back(length);
    AddEnvelopePlane(table.Columns, model, Plane::Vertical);
    table.Columns.push_back(EndColumn());
    return table;
}

TableKind DescribeOffAxisOrbit(const Model& model)
{
    return OrbitSurvey(model, TableOf(Result::OffAxisOrbit),
                       "EQUILIBRIUM ORBIT FOR dp/p=" + OffAxisMomentumText(model));
}

TableKind DescribeDistortedOrbit(const Model& model)
{
    return OrbitSurvey(model, TableOf(Result::DistortedOrbit), "DISTORTED ORBIT");
}

}  // namespace kesta::ui
