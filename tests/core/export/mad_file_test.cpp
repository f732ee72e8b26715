/*
 * Writes lattices through WriteMadFile, reads the text back with a small MAD parser of its own,
 * and compares what the text describes with the program's results. ReadMad turns the text into
 * labelled elements, a beam line and commands; ReadBack then multiplies one ElementMatrix per
 * entry of the beam line into a matrix for the whole lattice. That matrix is set against
 * KestaMatrix, or RingOpticsOf derives tunes and chromaticities from it, while MadNonlinearKick
 * covers the multipole orders that a matrix cannot hold. The remaining tests pin down labels, line
 * layout, notices and the refusal of an empty lattice.
 */
#include "core/export/mad_file.h"

#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "base/text.h"
#include "core/aids/eddy_ring.h"
#include "core/files/snapshots.h"
#include "core/optics/lattice_matrices.h"
#include "core/particle/tracking_unit.h"
#include "core/studies/central_optics.h"
#include "support/aids.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// (x, x', y, y', dp/p): what MAD's linear optics does to a particle, less the path length.
using Matrix5 = Eigen::Matrix<double, 5, 5>;

/// A MAD element: its class and attributes. An attribute given without a value, such as a bare TILT, has none.
struct MadElement {
    std::string Class;
    // Keyed by the attribute's name as written. The value is also empty for a TYPE whose text is
    // not a number.
    std::map<std::string, std::optional<double>> Attributes;

    // An absent attribute gives the fallback. One that is present without a value makes value()
    // throw std::bad_optional_access, so attributes that may stand bare have to go through Tilt.
    double Get(const std::string& name, double otherwise = 0) const
    {
        const auto found = Attributes.find(name);
        return found == Attributes.end() ? otherwise : found->second.value();
    }
    /// A bare tilt stands for MAD's default angle.
    double Tilt(const std::string& name, double bare) const
    {
        const auto found = Attributes.find(name);
        // Three cases: absent means no tilt (0), bare means the default angle passed in, and a
        // written number is taken as it is.
        return found == Attributes.end() ? 0 : found->second.value_or(bare);
    }
};

/// A reader of the file as MAD 8 reads it, with no knowledge of the program that wrote it.
struct MadReading {
    std::string Title;
    std::map<std::string, MadElement> Elements;  ///< by label in capitals
    // Kept in the file's own case, unlike the labels in Elements and Line; comparisons have to
    // pass it through Upper.
    std::string LineLabel;
    // Labels in capitals, in the order the beam meets them, so each can be looked up in Elements
    // directly.
    std::vector<std::string> Line;
    // Whole statements that have no colon, in file order.
    std::vector<std::string> Commands;
};

std::string Upper(std::string text)
{
    return ToUpper(text);
}

// Splits at each separator without regard to parentheses or quotes, so the caller strips the
// parentheses of a LINE first. Parts are trimmed, which also removes the indentation of continued
// lines. Empty text gives one empty part, so the result has at least one entry.
std::vector<std::string> SplitTopLevel(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == separator) {
            parts.push_back(std::string{Trim(part)});
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::string{Trim(part)});
    return parts;
}

// Works in two passes: physical lines are first joined into statements, then each statement is
// sorted into title, command, beam line or element. The checks are EXPECTs because a function that
// returns a value cannot use ASSERT, so reading goes on after a failure.
MadReading ReadMad(const std::string& text)
{
    // One letter followed by up to 15 further characters, so a label has 1 to 16.
    static const std::regex label{"[A-Za-z][A-Za-z0-9._]{0,15}"};
    MadReading reading;
    std::vector<std::string> statements;
    std::string statement;
    std::istringstream lines{text};
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the line feed, so the carriage return of a CRLF ending is still
        // there to be checked.
        EXPECT_TRUE(line.ends_with('\r')) << line;
        if (line.ends_with('\r')) line.pop_back();
        // Measured after the carriage return is gone but with a trailing & still counted.
        EXPECT_LE(line.size(), 80u) << line;
        // The & must be the very last character. It is dropped and the next line is appended
        // directly, its leading blanks included.
        if (line.ends_with('&')) {
            statement += line.substr(0, line.size() - 1);
            continue;
        }
        statement += line;
        if (!Trim(statement).empty()) statements.push_back(statement);
        statement.clear();
    }
    EXPECT_TRUE(statement.empty()) << "a continued last line";

    for (const std::string& s : statements) {
        // Tested before the search for a colon, so that a title containing one is not taken for a
        // labelled statement.
        if (s.starts_with("TITLE")) {
            const std::string rest{Trim(std::string_view{s}.substr(5))};
            EXPECT_TRUE(rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') << s;
            reading.Title = rest.substr(1, rest.size() - 2);
            // An inner quote would end the title early for a reader, so none may be left between
            // the outer two.
            EXPECT_EQ(reading.Title.find('"'), std::string::npos) << s;
            continue;
        }
        const std::size_t colon = s.find(':');
        if (colon == std::string::npos) {
            reading.Commands.push_back(s);
            continue;
        }
        const std::string name{Trim(std::string_view{s}.substr(0, colon))};
        // The label is checked as written; it is put in capitals only when stored.
        EXPECT_TRUE(std::regex_match(name, label)) << "illegal label " << name;
        const std::string body{Trim(std::string_view{s}.substr(colon + 1))};
        if (body.starts_with("LINE=(")) {
            EXPECT_TRUE(body.ends_with(")")) << body;
            reading.LineLabel = name;
            // Cuts the six characters of "LINE=(" and the closing parenthesis: "LINE=(A,B)" has 10
            // characters, and substr(6, 3) leaves "A,B".
            for (const std::string& item : SplitTopLevel(body.substr(6, body.size() - 7), ',')) {
                reading.Line.push_back(Upper(item));
            }
            continue;
        }
        const std::vector<std::string> parts = SplitTopLevel(body, ',');
        MadElement element{.Class = parts[0]};
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::size_t equals = parts[i].find('=');
            // For a bare attribute equals is npos, and substr then takes the whole part as the
            // key. "K1= 2.5" gives the key "K1" and leaves " 2.5" for ParseReal.
            const std::string key = parts[i].substr(0, equals);
            // Has to come before the assignment below, whose operator[] creates the key.
            EXPECT_FALSE(element.Attributes.contains(key)) << s;
            element.Attributes[key] =
                equals == std::string::npos ? std::nullopt : ParseReal(parts[i].substr(equals + 1));
            // TYPE is exempt because its value need not be a number; any other attribute with an
            // equals sign must parse.
            if (equals != std::string::npos && key != "TYPE") {
                EXPECT_TRUE(element.Attributes[key]) << s;
            }
        }
        // Stored in capitals, so labels that differ only in case, such as qf and QF, count as the
        // same one and fail here.
        EXPECT_TRUE(reading.Elements.emplace(Upper(name), element).second) << "defined twice: " << name;
    }
    return reading;
}

/// cos, sin/√k and the dispersion pair of a plane focused by k [1/m²] and bent by h [1/m].
Eigen::Matrix3d FocusingPlane(double k, double length, double h)
{
    // These are the limits for k = 0, a drift or a pure bend, where the formulas below would
    // divide by zero. With length 2 and h = 0.1 they give s = 2 and d = 0.2.
    double c = 1, s = length, d = h * length * length / 2;
    const double root = std::sqrt(std::abs(k)) * length;
    if (k > 0) {
        c = std::cos(root), s = std::sin(root) / std::sqrt(k), d = h * (1 - c) / k;
    } else if (k < 0) {
        // Both 1 − cosh and k are negative here, so d keeps the sign of h as it does in the
        // focusing case.
        c = std::cosh(root), s = std::sinh(root) / std::sqrt(-k), d = h * (1 - c) / k;
    }
    Eigen::Matrix3d m;
    // Rows are position, slope and dp/p. The second row is the derivative of the first along the
    // length, and the last leaves the momentum unchanged.
    m << c, s, d, -k * s, c, h * s, 0, 0, 1;
    return m;
}

// Places two separate planes in one matrix: x in rows 0 and 1, y in rows 2 and 3, and the
// dispersion of each in column 4. The blocks between x and y stay zero; coupling enters only
// through Tilted or a solenoid.
Matrix5 Planes(const Eigen::Matrix3d& x, const Eigen::Matrix3d& y)
{
    Matrix5 m = Matrix5::Identity();
    m.block<2, 2>(0, 0) = x.block<2, 2>(0, 0);
    m.block<2, 1>(0, 4) = x.block<2, 1>(0, 2);
    m.block<2, 2>(2, 2) = y.block<2, 2>(0, 0);
    m.block<2, 1>(2, 4) = y.block<2, 1>(0, 2);
    return m;
}

/// MAD turns an element by ψ about s: its own x is x·cos ψ + y·sin ψ.
Matrix5 Tilted(const Matrix5& m, double psi)
{
    if (psi == 0) return m;
    Matrix5 r = Matrix5::Identity();
    const double c = std::cos(psi), s = std::sin(psi);
    r(0, 0) = r(1, 1) = r(2, 2) = r(3, 3) = c;
    r(0, 2) = r(1, 3) = s;
    r(2, 0) = r(3, 1) = -s;
    // r takes the particle into the element's own axes, m acts there, and the transpose, which is
    // the inverse of a rotation, brings it back. At ψ = π/2 the element's x is the laboratory's y,
    // which turns a horizontal bend into a vertical one.
    return r.transpose() * m * r;
}

// Gives the linear matrix of one element from its attributes alone. Attributes that act only at
// second order or higher, such as K2, are not looked at.
Matrix5 ElementMatrix(const MadElement& e)
{
    const std::string& c = e.Class;
    const double length = e.Get("L");
    // To first order these are lengths of free space. A sextupole's force starts at second order,
    // and a marker without L has length 0 and so gives the identity.
    if (c == "DRIFT" || c == "MARKER" || c.ends_with("MONITOR") || c.ends_with("KICKER") || c == "SEXTUPOLE") {
        if (c.ends_with("KICKER")) {
            // A steering kick is a constant offset that a 5×5 matrix in these coordinates cannot
            // carry, so the kickers have to come out with no strength.
            EXPECT_EQ(e.Get("KICK") + e.Get("HKICK") + e.Get("VKICK"), 0);
        }
        return Planes(FocusingPlane(0, length, 0), FocusingPlane(0, length, 0));
    }
    if (c == "QUADRUPOLE") {
        const double k1 = e.Get("K1");
        // A positive K1 focuses x and defocuses y by the same amount. A bare TILT turns the
        // quadrupole by 45°, which makes it skew.
        return Tilted(Planes(FocusingPlane(k1, length, 0), FocusingPlane(-k1, length, 0)),
                      e.Tilt("TILT", std::numbers::pi / 4));
    }
    if (c == "SBEND") {
        // The curvature needs a length other than zero.
        const double h = e.Get("ANGLE") / length, k1 = e.Get("K1");
        // HGAP is half the gap height, hence the factor 2.
        const double gap = 2 * e.Get("HGAP"), fint = e.Get("FINT");
        const auto edge = [&](double angle) {
            // The fringe field changes the vertical edge focusing only. With square faces, fint
            // 0.4, h = 0.075 and a gap of 0.03, psi is 0.0009 and the entry m(3, 2) below becomes
            // 0.075·tan(0.0009), about 6.75e-5.
            const double psi = fint * h * gap * (1 + std::pow(std::sin(angle), 2)) / std::cos(angle);
            Matrix5 m = Matrix5::Identity();
            m(1, 0) = h * std::tan(angle);
            m(3, 2) = -h * std::tan(angle - psi);
            return m;
        };
        const Matrix5 body = Planes(FocusingPlane(h * h + k1, length, h), FocusingPlane(-k1, length, 0));
        // The entrance edge E1 stands rightmost because the particle meets it first. The tilt is
        // applied to the whole product, so the edges turn together with the body.
        return Tilted(edge(e.Get("E2")) * body * edge(e.Get("E1")), e.Tilt("TILT", std::numbers::pi / 2));
    }
    if (c == "SOLENOID") {
        // The matrix is written in half of KS and divides by it, so KS must not be zero.
        const double k = e.Get("KS") / 2, cs = std::cos(k * length), sn = std::sin(k * length);
        Matrix5 m = Matrix5::Identity();
        m.block<4, 4>(0, 0) << cs * cs, sn * cs / k, sn * cs, sn * sn / k,  //
            -k * sn * cs, cs * cs, -k * sn * sn, sn * cs,                   //
            -sn * cs, -sn * sn / k, cs * cs, sn * cs / k,                   //
            k * sn * sn, -sn * cs, -k * sn * cs, cs * cs;
        return m;
    }
    if (c == "MULTIPOLE") {
        Matrix5 dipole = Matrix5::Identity(), quadrupole = Matrix5::Identity();
        // K0L bends only by the momentum error: an off-momentum particle gets the slope K0L·dp/p,
        // while the design orbit is left straight.
        dipole(1, 4) = e.Get("K0L");
        quadrupole(1, 0) = -e.Get("K1L");
        quadrupole(3, 2) = e.Get("K1L");
        // Each component is turned by its own tilt. Both only change slopes and depend only on
        // positions and dp/p, so the order of the two factors makes no difference.
        return Tilted(dipole, e.Tilt("T0", std::numbers::pi / 2)) *
               Tilted(quadrupole, e.Tilt("T1", std::numbers::pi / 4));
    }
    ADD_FAILURE() << "unknown class " << c;
    // The failure is already recorded; the identity lets the rest of the beam line be multiplied.
    return Matrix5::Identity();
}

// What the file says, and the product of its elements' matrices from the start of the beam line to
// its end.
struct MadLattice {
    MadReading Reading;
    Matrix5 Matrix = Matrix5::Identity();
};

// Exports the model, reads the text and multiplies up the beam line, checking on the way what
// holds for each exported file: one entry per unit, four commands, and a USE that names the beam
// line.
MadLattice ReadBack(const Model& model, MadSigns signs)
{
    std::ostringstream out;
    EXPECT_FALSE(WriteMadFile(out, model, signs).Refused);
    // Only Reading is given, so Matrix starts as the identity from its default initializer.
    MadLattice lattice{ReadMad(out.str())};
    const MadReading& reading = lattice.Reading;
    EXPECT_EQ(reading.Line.size(), static_cast<std::size_t>(model.Lattice.UnitCount));
    EXPECT_EQ(reading.Commands.size(), 4u);
    EXPECT_EQ(Upper(reading.Commands.at(0)), "USE, " + Upper(reading.LineLabel));
    // The beam line shares the namespace of the elements, so its label must not be one of theirs
    // even when a unit has the lattice's name.
    EXPECT_FALSE(reading.Elements.contains(Upper(reading.LineLabel)));
    for (const std::string& name : reading.Line) {
        const auto element = reading.Elements.find(name);
        if (element == reading.Elements.end()) {
            ADD_FAILURE() << "undefined " << name;
            continue;
        }
        // Later elements multiply from the left, since the particle passes them later.
        lattice.Matrix = ElementMatrix(element->second) * lattice.Matrix;
    }
    return lattice;
}

/// The lattice's own matrix in the same coordinates.
Matrix5 KestaMatrix(Model& model)
{
    BuildAllUnitMatrices(model);
    Matrix5 product = Matrix5::Identity();
    // Row and column 5 are left out, the path length that Matrix5 does not hold; index 6 becomes
    // its dp/p.
    const int index[] = {1, 2, 3, 4, 6};
    // Units are counted from 1 to UnitCount inclusive.
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        Matrix5 m;
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) m(i, j) = model.UnitMatrix[k](index[i], index[j]);
        }
        product = m * product;
    }
    return product;
}

// Sets the listed fields through pointers to members, so one helper serves for the different
// kinds; fields not listed keep their defaults.
Unit Make(std::string_view name, UnitKind kind, double length,
          std::initializer_list<std::pair<double Unit::*, double>> values)
{
    Unit unit{.UnitName = name, .UnitType = kind, .UnitLength = length};
    for (const auto& [field, value] : values) unit.*field = value;
    return unit;
}

Unit Multipole(std::string_view name, int order, double strength)
{
    return {.UnitName = name, .UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = order};
}

/// Every kind of unit, bends of both signs in both planes, and all multipole orders.
std::vector<Unit> EveryKind()
{
    using U = Unit;
    // D1 occurs twice with the same length. The reader refuses a second definition, so this also
    // checks that a repeated unit is defined once and named twice in the beam line.
    return {
        Make("B1", UnitKind::SectorBend, 2,
             {{&U::BendAngleH, 0.15},
              {&U::QuadGradient, 0.05},
              {&U::EdgeAngle1, 0.04},
              {&U::EdgeAngle2, 0.06},
              {&U::MagnetGap, 0.03}}),
        test::Drift("D1", 0.5),
        Make("BN", UnitKind::SectorBend, 1.5,
             {{&U::BendAngleH, -0.1},
              {&U::QuadGradient, -0.1},
              {&U::EdgeAngle1, 0.02},
              {&U::EdgeAngle2, -0.03},
              {&U::MagnetGap, 0.02}}),
        Make("RB", UnitKind::RectangularBend, 1,
             {{&U::BendAngleH, 0.08}, {&U::EdgeAngle1, 0.04}, {&U::EdgeAngle2, 0.04}}),
        Make("BV", UnitKind::SectorBend, 1.2,
             {{&U::BendAngleV, 0.07},
              {&U::QuadGradient, 0.2},
              {&U::EdgeAngle1, 0.03},
              {&U::EdgeAngle2, 0.01},
              {&U::MagnetGap, 0.025}}),
        Make("BVN", UnitKind::SectorBend, 0.8,
             {{&U::BendAngleV, -0.05}, {&U::QuadGradient, -0.15}, {&U::EdgeAngle1, -0.02}}),
        test::Quadrupole("QF", 0.3, -0.9),
        Make("QS", UnitKind::Quadrupole, 0.4, {{&U::QuadGradient, 0.7}, {&U::SextupoleStrength, 3}}),
        Make("SK", UnitKind::SkewQuadrupole, 0.2, {{&U::SkewQuadStrength, 0.5}}),
        Make("SO", UnitKind::Solenoid, 1, {{&U::SolenoidStrength, 0.3}}),
        test::ThinLens("TQ", 0.4),
        Make("SX", UnitKind::Sextupole, 0.25, {{&U::SextupoleStrength, -2}}),
        Multipole("M1", 1, 0.01),
        Multipole("M1S", -1, 0.02),
        Multipole("M2", 2, 0.3),
        Multipole("M2S", -2, 0.25),
        Multipole("M3", 3, 1),
        Multipole("M3S", -3, 2),
        Multipole("M4", 4, 3),
        Multipole("M4S", -4, 4),
        Multipole("M5", 5, 5),
        Multipole("M5S", -5, 6),
        Make("HM", UnitKind::HPickup, 0.1, {}),
        Make("VM", UnitKind::VPickup, 0.1, {}),
        Make("HVM", UnitKind::HVPickup, 0.1, {}),
        Make("HC", UnitKind::HCorrector, 0.2, {}),
        Make("VC", UnitKind::VCorrector, 0.2, {}),
        Make("HVC", UnitKind::HVCorrector, 0.2, {}),
        Make("MK", UnitKind::Marker, 0, {}),
        Make("SC", UnitKind::Scatterer, 0.3, {}),
        test::Quadrupole("QD", 0.3, 0.8),
        test::Drift("D1", 0.5),
    };
}

// The file holds 11 significant digits, and the product of some 30 elements of order 1 to 10 adds up their errors.
constexpr double MatrixTolerance = 1e-8;

TEST(MadFile, AnIndependentReaderGivesBackTheLatticesMatrixUnderBothSignChoices)
{
    for (const FringeFieldModel fringe : {FringeFieldModel::None, FringeFieldModel::Dipole}) {
        std::vector<Unit> units = EveryKind();
        // The optics has MAD's fringe-field angle to second order in the edge angle, so the fringe field is tested at
        // square faces, where the two agree exactly.
        if (fringe != FringeFieldModel::None) {
            // Assigns to both edges at once, leaving the gap and the bend angles as they were.
            for (Unit& unit : units) unit.EdgeAngle1 = unit.EdgeAngle2 = 0;
        }
        Model model = test::ModelOf(units);
        model.Options.FringeFieldModel = fringe;
        model.Options.FringeFieldIntegral = 0.4;
        const Matrix5 kesta = KestaMatrix(model);
        // Strict signs keep the survey's sense of turning, so MAD sees the lattice with x mirrored.
        const Matrix5 mirror = Eigen::Vector<double, 5>{-1, -1, 1, 1, 1}.asDiagonal();
        // Mirroring on both sides flips the entries that join x with y or with dp/p and keeps the
        // others. The horizontal dispersion M(0, 4) changes its sign, while M(0, 1) does not.
        const std::pair<MadSigns, Matrix5> cases[] = {{MadSigns::Normal, kesta},
                                                      {MadSigns::Strict, mirror * kesta * mirror}};
        for (const auto& [signs, expected] : cases) {
            SCOPED_TRACE(signs == MadSigns::Strict ? "strict" : "normal");
            SCOPED_TRACE(fringe == FringeFieldModel::None ? "hard edges" : "fringe fields");
            const Matrix5 mad = ReadBack(model, signs).Matrix;
            // The largest absolute difference over all 25 entries.
            EXPECT_LT((mad - expected).cwiseAbs().maxCoeff(), MatrixTolerance) << "MAD\n"
                                                                               << mad << "\nexpected\n"
                                                                               << expected;
        }
    }
}

/// MAD's thin kick of the multipole components of orders 2 and higher, each turned by its tilt:
/// Δx' − iΔy' = −KnL/n! · (x + iy)ⁿ · e^(−i(n+1)Tn), a bare Tn standing for π/(2(n+1)).
std::pair<double, double> MadNonlinearKick(const MadElement& e, double x, double y)
{
    // Collects Δx' − iΔy', so the vertical kick has to be negated on return. For K2L = 7 without
    // tilt at x = 0.003, y = −0.002 the square is 5e-6 − 1.2e-5i, the kick −1.75e-5 + 4.2e-5i, and
    // the result is Δx' = −1.75e-5, Δy' = −4.2e-5.
    std::complex<double> kick;
    double factorial = 1;
    for (int n = 2; n <= 4; ++n) {
        // Runs along with n: 2, 6 and 24 for n = 2, 3 and 4.
        factorial *= n;
        const double tilt = e.Tilt(fmt::format("T{}", n), std::numbers::pi / (2 * (n + 1)));
        kick -= e.Get(fmt::format("K{}L", n)) / factorial * std::pow(std::complex{x, y}, n) *
                std::polar(1.0, -(n + 1) * tilt);
    }
    return {kick.real(), -kick.imag()};
}

TEST(MadFile, ThinMultipolesKickAsInTrackingUnderBothSignChoices)
{
    // At this point (x + iy)ⁿ has a real and an imaginary part other than zero for n = 2, 3 and 4.
    // That matters because the tolerances below scale with the tracked kicks, and a kick of zero
    // would leave no margin.
    constexpr double x = 0.003, z = -0.002;
    for (const int order : {3, 4, 5, -3, -4, -5}) {
        Model model = test::ModelOf({Multipole("M", order, 7)});
        Particle particle{.X = x, .Z = z};
        // Tracked once, outside the loop over the signs: both files are compared with the same
        // result, and the particle's slopes afterwards are taken as the kick.
        TrackUnit(ResolveTrackingUnit(model, 1, {}), particle);
        for (const MadSigns signs : {MadSigns::Normal, MadSigns::Strict}) {
            SCOPED_TRACE(signs == MadSigns::Strict ? "strict" : "normal");
            const MadLattice mad = ReadBack(model, signs);
            const MadElement& element = mad.Reading.Elements.at(mad.Reading.Line.at(0));
            // MAD sees the mirror of x under strict signs.
            const double mirror = signs == MadSigns::Strict ? -1 : 1;
            const auto [xp, yp] = MadNonlinearKick(element, mirror * x, z);
            // The kernel's factors 1/6 and 1/24 have seven digits.
            EXPECT_NEAR(xp, mirror * particle.Xp, 1e-6 * std::abs(particle.Xp)) << order;
            EXPECT_NEAR(yp, particle.Zp, 1e-6 * std::abs(particle.Zp)) << order;
        }
    }
}

/// The periodic optics of the file's beam line by its own matrices: the tunes from the phase advanced element by
/// element, and the first-order chromaticity that its thin multipoles add, −β·K1L/4π and ±β·D·K2L/4π, by MAD's signs.
struct MadRingOptics {
    double TuneX = 0, TuneZ = 0;
    double MultipoleChromaticityX = 0, MultipoleChromaticityZ = 0;
};

// Finds the periodic solution at the start of the beam line, then carries it through the elements
// one by one. It treats the planes separately, so it holds for lattices without coupling, and it
// needs a stable motion with |cos μ| < 1 in both.
MadRingOptics RingOpticsOf(const MadLattice& mad)
{
    struct PlaneState {
        // The beta function, its alpha and the phase gathered so far; Phase starts from zero at
        // the beginning of the line.
        double Beta, Alpha, Phase = 0;
    };
    const auto periodic = [&](int i) {
        const double m11 = mad.Matrix(i, i), m12 = mad.Matrix(i, i + 1), m22 = mad.Matrix(i + 1, i + 1);
        const double cosMu = (m11 + m22) / 2;
        // The root leaves the sign of sin μ open. Taking it from m12 makes Beta = m12 / sinMu
        // positive, as a beta function must be.
        const double sinMu = std::copysign(std::sqrt(1 - cosMu * cosMu), m12);
        return PlaneState{.Beta = m12 / sinMu, .Alpha = (m11 - m22) / (2 * sinMu)};
    };
    // The arguments are the first rows of the planes: 0 for x, x' and 2 for y, y'.
    PlaneState x = periodic(0), z = periodic(2);
    // (1 − M)·(D, D') = the matrix's dispersion column.
    const Eigen::Matrix2d a = Eigen::Matrix2d::Identity() - mad.Matrix.block<2, 2>(0, 0);
    const Eigen::Vector2d column = mad.Matrix.block<2, 1>(0, 4);
    const double det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    // The 2×2 system solved by Cramer's rule; det must not be zero, which a stable horizontal
    // motion ensures.
    Eigen::Vector2d d{(a(1, 1) * column(0) - a(0, 1) * column(1)) / det,
                      (a(0, 0) * column(1) - a(1, 0) * column(0)) / det};
    const auto advance = [](PlaneState& p, const Matrix5& m, int i) {
        const double m11 = m(i, i), m12 = m(i, i + 1), m21 = m(i + 1, i), m22 = m(i + 1, i + 1);
        const double gamma = (1 + p.Alpha * p.Alpha) / p.Beta;
        // Must use Beta and Alpha from before the element, so it stands ahead of their update.
        // atan2 yields at most half a turn, so no single element may advance the phase by more
        // than π.
        p.Phase += std::atan2(m12, m11 * p.Beta - m12 * p.Alpha);
        // Held in a local because the line for Alpha still needs the old Beta. A drift of 2 from β
        // = 4, α = 0 gives γ = 0.25, β = 5, α = −0.5 and a phase of atan2(2, 4), about 0.464.
        const double beta = m11 * m11 * p.Beta - 2 * m11 * m12 * p.Alpha + m12 * m12 * gamma;
        p.Alpha = -m11 * m21 * p.Beta + (m11 * m22 + m12 * m21) * p.Alpha - m12 * m22 * gamma;
        p.Beta = beta;
    };
    MadRingOptics optics;
    for (const std::string& name : mad.Reading.Line) {
        const MadElement& e = mad.Reading.Elements.at(name);
        if (e.Class == "MULTIPOLE") {
            // Read without T1 and T2, so the sums are meant for upright multipoles. Being thin, a
            // multipole leaves β and D unchanged, and it does not matter that they are taken
            // before its matrix is applied.
            const double k1 = e.Get("K1L"), k2 = e.Get("K2L");
            optics.MultipoleChromaticityX += x.Beta * (-k1 + d(0) * k2) / (4 * std::numbers::pi);
            optics.MultipoleChromaticityZ += z.Beta * (k1 - d(0) * k2) / (4 * std::numbers::pi);
        }
        const Matrix5 m = ElementMatrix(e);
        advance(x, m, 0);
        advance(z, m, 2);
        d = m.block<2, 2>(0, 0) * d + m.block<2, 1>(0, 4);
    }
    // The phase was summed over the elements, so the tune includes its whole number of turns,
    // which the matrix of one revolution alone would not show.
    optics.TuneX = x.Phase / (2 * std::numbers::pi);
    optics.TuneZ = z.Phase / (2 * std::numbers::pi);
    return optics;
}

/// fodo in the ring window with chamber data for MB, QF and QD, and their eddy currents on.
Model FodoWithEddyCurrents(bool alignRamps)
{
    Model model = test::FodoWithEddyData();
    const RampInput ramp{.InjectionLevel = 1,
                         .ExtractionLevel = 3,
                         .RampDuration = 0.05,
                         .CalculationTime = 0.02,
                         .AlignRamps = alignRamps};
    EXPECT_EQ(SwitchEddyCurrentsOn(model, Study::Ring, ramp), EddyOutcome::On);
    return model;
}

// The file of a ring with its eddy currents on holds every pseudo-unit: read without the program, it gives the
// ring's tunes; and with the ramps aligned, where the errors leave the linear optics alone, the chromaticity that its
// multipoles add is what the ring's chromaticity gained.
TEST(MadFile, TheFileOfARingWithEddyCurrentsGivesItsTunesAndChromaticities)
{
    const Model model = FodoWithEddyCurrents(false);
    const MadRingOptics mad = RingOpticsOf(ReadBack(model, MadSigns::Normal));
    EXPECT_NEAR(mad.TuneX, model.Twiss.TuneX, 1e-6);
    EXPECT_NEAR(mad.TuneZ, model.Twiss.TuneZ, 1e-6);

    Model aligned = FodoWithEddyCurrents(true);
    const MadRingOptics alignedMad = RingOpticsOf(ReadBack(aligned, MadSigns::Normal));
    // The copy keeps the pseudo-units in place and only their strengths go to zero, so both models
    // have the same units and lengths and differ by the multipoles alone.
    Model bare = aligned;
    for (int k = 1; k <= bare.Lattice.UnitCount; ++k) {
        if (bare.Lattice.Kind(k) == UnitKind::Multipole) bare.Lattice.MultipoleStrength[k] = 0;
    }
    SetResultValid(bare, Result::Matrices);
    // The copy still carries the Twiss results of the ring with eddy currents, so they must be
    // recomputed before the differences below mean anything.
    ASSERT_EQ(RecomputeOptics(bare, Study::Ring), Status::Ok);
    // With aligned ramps the multipoles must not move the tune: the file that contains them agrees
    // with the ring where they are zero.
    EXPECT_NEAR(alignedMad.TuneX, bare.Twiss.TuneX, 1e-6);
    const double gainX = aligned.Twiss.ChromaticityX - bare.Twiss.ChromaticityX;
    const double gainZ = aligned.Twiss.ChromaticityZ - bare.Twiss.ChromaticityZ;
    // Guards the comparison below, which a gain near zero would pass without showing anything;
    // 1e-3 is ten times its tolerance.
    EXPECT_GT(std::abs(gainX), 1e-3) << "the eddy-current sextupoles are to weigh";
    EXPECT_NEAR(alignedMad.MultipoleChromaticityX, gainX, 1e-4);
    EXPECT_NEAR(alignedMad.MultipoleChromaticityZ, gainZ, 1e-4);
}

TEST(MadFile, EachUnitOfAHostileLatticeHasItsOwnLegalLabelInTheBeamLine)
{
    // The names clash by letter case, by characters a label cannot hold, by a leading digit, by
    // length, with a MAD class (DRIFT) and with the beam line itself (RING). Nearly all lengths
    // differ, so a mixed-up definition shows in the total. QF comes twice with one length and
    // shares its definition.
    std::vector<Unit> units = {
        test::Drift("", 1),
        test::Quadrupole("", 0.2, 0.5),
        test::Drift("Q-1", 0.3),
        test::Drift("Q_1", 0.4),
        test::Drift("qf", 0.5),
        test::Drift("QF", 0.6),
        test::Drift("Q\"X", 0.7),
        test::Drift("a'b,c;d&e", 0.8),
        test::Drift("{3}", 0.9),
        test::Drift("1QD", 1.1),
        test::Drift("RING", 1.2),
        test::Drift("DRIFT", 1.3),
        test::Drift("ABCDEFGHIJKL", 1.4),
        test::Drift("abcdefghijkl", 1.5),
        test::Drift("ABCDEFGHIJK-", 1.6),
        test::Drift("Q\xE9", 1.7),
        test::Drift("Q\t1", 1.8),
        test::Drift("  ", 1.9),
        test::Drift("QF", 0.6),
    };
    // Labels of 15 characters, four of which do not fit on a line of the beam line, and a definition that must be
    // carried onto a second line.
    for (const char* name : {"1ABCDEFGHIJK", "1abcdefghijk", "1Abcdefghijk", "1aBcdefghijk", "1abCdefghijk"}) {
        units.push_back(test::Drift(name, 0.1));
    }
    // This quadrupole and the next differ in the case of their names and in the signs of their
    // strengths, but not in length. The sum of lengths would miss a mix-up of the two; the matrix
    // comparison can show it.
    units.push_back({.UnitName = "QUADSEXTUPOL",
                     .UnitType = UnitKind::Quadrupole,
                     .UnitLength = 0.2,
                     .QuadGradient = -0.3,
                     .SextupoleStrength = -1.5});
    units.push_back({.UnitName = "quadsextupol",
                     .UnitType = UnitKind::Quadrupole,
                     .UnitLength = 0.2,
                     .QuadGradient = 0.3,
                     .SextupoleStrength = 1.5});
    // A separate copy, because a vector may not insert a range of its own elements.
    const std::vector<Unit> cell = units;
    for (int i = 0; i < 20; ++i) units.insert(units.end(), cell.begin(), cell.end());
    Model model = test::ModelOf(units);
    // The quote has to vanish from the title, and what is left, ring, equals the unit RING in
    // capitals, so ReadBack's check for a shared label is put to work.
    model.Header.LatticeName = "ri\"ng";
    const MadLattice mad = ReadBack(model, MadSigns::Normal);
    EXPECT_EQ(mad.Reading.Title, "ring");
    // Each distinct name, and each unnamed unit, got a definition of its own with its own length.
    double length = 0;
    for (const std::string& name : mad.Reading.Line) length += mad.Reading.Elements.at(name).Get("L");
    EXPECT_NEAR(length, model.Lattice.TotalLength(), 1e-9);
    // The drift spaces between the lenses make elements of order 10¹², which the file holds to 11 digits.
    const Matrix5 kesta = KestaMatrix(model);
    // Divided by the largest entry, since an absolute bound of 1e-8 cannot hold for elements this
    // large.
    EXPECT_LT((mad.Matrix - kesta).cwiseAbs().maxCoeff() / kesta.cwiseAbs().maxCoeff(), MatrixTolerance);
    // One cell has 22 distinct names, with QF counted once, and 3 unnamed units, the one of blanks
    // included. The names are shared by all 21 cells, but each unnamed unit gets its own
    // definition: 22 + 63 = 85.
    EXPECT_EQ(mad.Reading.Elements.size(), 22u + 3 * 21);
}

TEST(MadFile, TheBeamLineListsFourUnitsALineAndTheCommandsFollow)
{
    Model model = test::ModelOf({test::Drift("Q-1 A", 1), test::Quadrupole("QF", 0.5, -0.25), test::Drift("Q-1 A", 2),
                                 test::Quadrupole("QD", 0.5, 0.25), test::Drift("Q-1 A", 1)});
    model.Header.LatticeName = "RING1";
    std::ostringstream out;
    ASSERT_FALSE(WriteMadFile(out, model, MadSigns::Normal).Refused);
    // The text is compared byte for byte, CRLF endings and padding included. K1 has the opposite
    // sign to the gradient, so −0.25 is written as 2.5E-01. The fifth entry goes to a continued
    // line, and units of one name share a single definition, here with length 1.
    EXPECT_EQ(out.str(),
              "TITLE \"RING1\"\r\n"
              "\r\n"
              "Q_1_A: DRIFT, L= 1.0000000000E+00\r\n"
              "QF: QUADRUPOLE, L= 5.0000000000E-01, K1= 2.5000000000E-01\r\n"
              "QD: QUADRUPOLE, L= 5.0000000000E-01, K1=-2.5000000000E-01\r\n"
              "\r\n"
              "RING1: LINE=(Q_1_A,QF,Q_1_A,QD, &\r\n"
              "                Q_1_A)\r\n"
              "\r\n"
              "Use, RING1\r\n"
              "Print, full\r\n"
              "Twiss, save\r\n"
              "Return\r\n");
}

TEST(MadFile, BendsKeepTheirThreeLinesAndConversionsAreNoticed)
{
    // A rectangular bend in the vertical plane: it is to be written as an SBEND with a bare TILT,
    // and the strict signs turn 0.1 and 0.05 into negative values.
    Unit bend{
        .UnitName = "B", .UnitType = UnitKind::RectangularBend, .UnitLength = 1, .BendAngleV = 0.1, .EdgeAngle1 = 0.05};
    Unit solenoid{.UnitName = "S", .UnitType = UnitKind::Solenoid, .UnitLength = 1, .SolenoidExitEnd = NoEndField};
    Unit quadrupole{.UnitName = "Q", .UnitType = UnitKind::Quadrupole, .UnitLength = 1, .SextupoleStrength = 1};
    Model model = test::ModelOf({bend, solenoid, quadrupole});
    std::ostringstream out;
    const ExportOutcome outcome = WriteMadFile(out, model, MadSigns::Strict);
    // All three lines are expected even where the values are zero, and those zeros carry no minus
    // sign although strict signs reverse the angles.
    EXPECT_NE(out.str().find("B: SBEND, L= 1.0000000000E+00, ANGLE=-1.0000000000E-01, &\r\n"
                             " K1= 0.0000000000E+00, E1=-5.0000000000E-02, E2= 0.0000000000E+00, TILT, &\r\n"
                             " K2= 0.0000000000E+00, HGAP= 0.0000000000E+00, FINT= 0.0000000000E+00\r\n"),
              std::string::npos)
        << out.str();
    // An ASSERT, because the lines below index the notices. Their order is part of the check: the
    // quadrupole's sextupole comes second and the rectangular bend third.
    ASSERT_EQ(outcome.Notices.size(), 3u);
    EXPECT_EQ(outcome.Notices[0].Caption, "WARNING");
    EXPECT_TRUE(outcome.Notices[1].Text.find("quadrupoles with built-in sextupole") != std::string_view::npos);
    EXPECT_TRUE(outcome.Notices[2].Text.starts_with("There are RBENDS"));
}

// Refusal has to be decided before the first character goes out, so that the stream stays empty.
TEST(MadFile, AnEmptyLatticeIsRefusedAndNothingWritten)
{
    Model model;
    std::ostringstream out;
    EXPECT_TRUE(WriteMadFile(out, model, MadSigns::Normal).Refused);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace kesta
