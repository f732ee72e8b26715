/*
 * Turns the lattice into a MAD input deck. MakeMadLabels first settles one label for each family,
 * and WriteMadFile then writes a definition for the first unit of each family, the beam line that
 * names all units in order, and a fixed set of commands. The choice of signs passes down to
 * WriteDefinition and WriteBend, which turn the attributes that depend on the sense of x.
 * Statement and WriteBeamLine build their lines in memory and break them with "&" before they grow
 * too long. A last loop over the units gathers the notices.
 */
#include "core/export/mad_file.h"

#include <unordered_map>
#include <unordered_set>

#include "base/number_text.h"
#include "base/text.h"
#include "core/export/field_text.h"
#include "core/model/families.h"

namespace kesta {
namespace {

/// MAD reads the first 80 characters of a line.
constexpr std::size_t MadLineLength = 80;
/// The longest name that MAD keeps.
constexpr std::size_t MadNameLength = 16;
constexpr std::string_view LineEnd = "\r\n";

/// Words of MAD's own that this file uses; a label must not stand for one of them.
constexpr std::string_view MadKeywords[] = {"DRIFT",    "MARKER",   "HMONITOR",  "VMONITOR", "MONITOR",    "HKICKER",
                                            "VKICKER",  "KICKER",   "SBEND",     "RBEND",    "QUADRUPOLE", "SEXTUPOLE",
                                            "OCTUPOLE", "SOLENOID", "MULTIPOLE", "LINE",     "SEQUENCE",   "TITLE",
                                            "USE",      "PRINT",    "TWISS",     "RETURN",   "BEAM",       "STOP"};

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsLabelCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

/// The program's usual replacements, then "_" for every other character that MAD does not allow in a name; a name that
/// does not begin with a letter is given one.
std::string MadName(std::string_view name)
{
    std::string label;
    for (const char c : Trim(name)) {
        switch (c) {
            case '<': label += 'v'; break;
            case '>': label += 'u'; break;
            case '!': label += '.'; break;
            case '%': label += 'x'; break;
            case '~': label += 'z'; break;
            default: label += IsLabelCharacter(c) ? c : '_';
        }
    }
    // "1Q" becomes "U1Q", and an empty name becomes "U". The letter goes in before the cut below,
    // so it counts among the 16 characters.
    if (label.empty() || !IsLetter(label.front())) label.insert(0, "U");
    // The cut can make two different names equal; LabelRegister.Claim tells them apart again.
    return label.substr(0, MadNameLength);
}

/// Hands out labels that no other label equals, letters of either case counting as one.
class LabelRegister {
public:
    LabelRegister()
    {
        // The keywords count as labels already handed out, so a unit named "Drift" is written as
        // "Drift_2". They stand in capitals because Claim looks labels up in that form.
        for (const std::string_view keyword : MadKeywords) taken_.insert(std::string{keyword});
    }

    std::string Claim(const std::string& wanted)
    {
        std::string label = wanted;
        // The insertion is itself the test: it fails while the label is taken. The set holds the
        // label in capitals, but the caller gets it back with its letters as they were.
        for (int n = 2; !taken_.insert(ToUpper(label)).second; ++n) {
            const std::string suffix = "_" + std::to_string(n);
            // Each try starts from the wanted name, so the third of a kind ends in "_3" and not in
            // "_2_3". A name of 16 characters gives up its last two for "_2", which keeps the
            // label within MAD's length.
            label = wanted.substr(0, MadNameLength - suffix.size()) + suffix;
        }
        return label;
    }

private:
    std::unordered_set<std::string> taken_;
};

/// r(x) of the file, in which a negated zero stays without its sign.
std::string Real(double value)
{
    // Negative zero compares equal to 0 too, so negating a strength of zero in the writers below
    // leaves no minus sign in the file.
    return FileReal(value == 0 ? 0.0 : value);
}

/// One MAD statement, its attributes separated by commas and carried onto further lines where the line is full.
class Statement {
public:
    // The head counts as content of the line, so the first attribute is set off from the keyword
    // by a comma.
    explicit Statement(std::string head) : line_{std::move(head)} {}

    void Add(std::string_view attribute)
    {
        constexpr std::size_t Continuation = 3;  // ", &"
        // The 2 is the ", " before the attribute, and room for a later ", &" is always kept. After
        // 60 characters an attribute of 15 still fits, 60 + 2 + 15 + 3 = 80; one of 16 goes to the
        // next line.
        if (line_.size() + 2 + attribute.size() + Continuation > MadLineLength) Break();
        if (!fresh_) line_ += ", ";
        line_ += attribute;
        fresh_ = false;
    }
    /// Ends the line here, as the layout of a bend asks.
    void Break()
    {
        text_ += line_ + ", &";
        text_ += LineEnd;
        // The comma already stands before the "&", so the new line begins with a blank alone and
        // `fresh_` keeps Add from writing a second comma.
        line_ = " ";
        fresh_ = true;
    }
    // Appends the pending line without "&", which ends the statement. Call it once, as the last
    // step: a second call would write the whole statement again with its last line repeated.
    void WriteTo(std::ostream& out)
    {
        text_ += line_;
        text_ += LineEnd;
        out << text_;
    }

private:
    std::string text_;
    std::string line_;
    bool fresh_ = false;
};

std::string Attribute(std::string_view name, double value)
{
    return std::string{name} + "=" + Real(value);
}

// How one multipole order is written: the attribute, the factor on the program's strength for
// either choice of signs, and the tilt. The normal factor is −1 for each order that has a field;
// the strict one differs from it just where mirroring x turns the field.
struct MultipoleForm {
    std::string_view Attribute;
    int StrictSign, NormalSign;
    std::string_view Tilt;  ///< empty for a normal multipole
};

/// By `MultipoleOrder` −5..5. Strict signs mirror x, which turns the sign of the normal dipole, sextupole and
/// decapole and of the skew quadrupole and octupole.
const MultipoleForm* FindMultipoleForm(int order)
{
    static const MultipoleForm forms[] = {{"K4L", -1, -1, "T4"}, {"K3L", 1, -1, "T3"},  {"K2L", -1, -1, "T2"},
                                          {"K1L", 1, -1, "T1"},  {"K0L", -1, -1, "T0"}, {"", 0, 0, ""},
                                          {"K0L", 1, -1, ""},    {"K1L", -1, -1, ""},   {"K2L", 1, -1, ""},
                                          {"K3L", -1, -1, ""},   {"K4L", 1, -1, ""}};
    // Order 0 has an empty row only so that order + 5 is the index: −5 finds row 0, and 3 finds
    // row 8, K2L. Order 0 and orders out of range give null, on which the caller writes a
    // MULTIPOLE without attributes.
    if (order < -5 || order > 5 || order == 0) return nullptr;
    return &forms[order + 5];
}

void WriteBend(std::ostream& out, const std::string& label, const Unit& unit, MadSigns signs, double fringeIntegral)
{
    // Any vertical angle makes the bend vertical, and the choice of signs then has no effect on
    // it.
    const bool vertical = unit.BendAngleV != 0;
    const bool strict = signs == MadSigns::Strict;
    double angle = 0, edgeSign = 0, sextupoleSign = 1;
    if (vertical) {
        // Turned by the tilt, a positive MAD angle bends down, and the gradient focuses what is x before the turn.
        angle = -unit.BendAngleV;
        // In all three branches the edge angles take the sign of the written ANGLE. A BendAngleV
        // of −0.1 gives ANGLE 0.1 and unchanged edges; 0.1 gives ANGLE −0.1 and negated edges.
        edgeSign = unit.BendAngleV < 0 ? 1 : -1;
    } else if (strict) {
        angle = -unit.BendAngleH;
        edgeSign = unit.BendAngleH < 0 ? 1 : -1;
    } else {
        angle = unit.BendAngleH;
        edgeSign = unit.BendAngleH >= 0 ? 1 : -1;
        // The same factor as `-mirror` in WriteDefinition, so the sextupole part of a horizontal
        // bend and a separate sextupole keep the same sense.
        sextupoleSign = -1;
    }
    Statement bend{label + ": SBEND"};
    bend.Add(Attribute("L", unit.UnitLength));
    bend.Add(Attribute("ANGLE", angle));
    bend.Break();
    // QuadGradient has the opposite sense to K1: 0.5 is written as −0.5 in a horizontal bend. In a
    // vertical one the tilt exchanges the planes, so it stays 0.5.
    bend.Add(Attribute("K1", vertical ? unit.QuadGradient : -unit.QuadGradient));
    bend.Add(Attribute("E1", edgeSign * unit.EdgeAngle1));
    bend.Add(Attribute("E2", edgeSign * unit.EdgeAngle2));
    // Without a value, TILT turns a bend by MAD's default of 90°.
    if (vertical) bend.Add("TILT");
    bend.Break();
    bend.Add(Attribute("K2", sextupoleSign * unit.SextupoleStrength));
    bend.Add(Attribute("HGAP", unit.MagnetGap));
    bend.Add(Attribute("FINT", fringeIntegral));
    bend.WriteTo(out);
}

void WriteDefinition(std::ostream& out, const std::string& label, const Unit& unit, MadSigns signs,
                     double fringeIntegral)
{
    const double mirror = signs == MadSigns::Strict ? -1 : 1;  // of what x's mirror turns
    const double length = unit.UnitLength;
    const auto element = [&](std::string_view keyword, std::initializer_list<std::string> attributes) {
        Statement statement{label + ": " + std::string{keyword}};
        for (const std::string& attribute : attributes) statement.Add(attribute);
        statement.WriteTo(out);
    };
    switch (unit.Kind()) {
        case UnitKind::Marker: element("MARKER", {"TYPE=MM"}); return;
        case UnitKind::HPickup: element("HMONITOR", {Attribute("L", length)}); return;
        case UnitKind::VPickup: element("VMONITOR", {Attribute("L", length)}); return;
        case UnitKind::HVPickup: element("MONITOR", {Attribute("L", length)}); return;
        case UnitKind::HCorrector: element("HKICKER", {Attribute("L", length), "KICK=0.0"}); return;
        case UnitKind::VCorrector: element("VKICKER", {Attribute("L", length), "KICK=0.0"}); return;
        case UnitKind::HVCorrector: element("KICKER", {Attribute("L", length), "HKICK=0.0", "VKICK=0.0"}); return;
        case UnitKind::Quadrupole:
            // MAD's QUADRUPOLE has no K2, so a combined magnet becomes an SBEND whose ANGLE is
            // left out and hence zero. WriteMadFile repeats this test for its notice; the two must
            // stay in step.
            if (unit.SextupoleStrength == 0) {
                element("QUADRUPOLE", {Attribute("L", length), Attribute("K1", -unit.QuadGradient)});
            } else {
                element("SBEND", {Attribute("L", length), Attribute("K1", -unit.QuadGradient),
                                  Attribute("K2", -mirror * unit.SextupoleStrength)});
            }
            return;
        case UnitKind::Sextupole:
            // A strength of 2 gives K2 = −2 with normal signs and 2 with strict ones. The K1 of an
            // upright quadrupole needs no such factor, since mirroring x leaves its field as it
            // is.
            element("SEXTUPOLE", {Attribute("L", length), Attribute("K2", -mirror * unit.SextupoleStrength)});
            return;
        case UnitKind::SkewQuadrupole:
            // A quadrupole turned by 45°, whose sense of coupling the mirror turns.
            element("QUADRUPOLE", {Attribute("L", length), Attribute("K1", -mirror * unit.SkewQuadStrength), "TILT"});
            return;
        case UnitKind::Solenoid:
            element("SOLENOID", {Attribute("L", length), Attribute("KS", mirror * unit.SolenoidStrength)});
            return;
        case UnitKind::ThinQuadrupole: element("MULTIPOLE", {Attribute("K1L", -unit.ThinQuadStrength)}); return;
        case UnitKind::Multipole: {
            // An order without a field in this program has none in MAD either.
            Statement multipole{label + ": MULTIPOLE"};
            if (const MultipoleForm* form = FindMultipoleForm(unit.MultipoleOrder)) {
                const int sign = signs == MadSigns::Strict ? form->StrictSign : form->NormalSign;
                multipole.Add(Attribute(form->Attribute, sign * unit.MultipoleStrength));
                // T0 to T4 without a value stand for MAD's default angle, which makes the
                // multipole a skew one.
                if (!form->Tilt.empty()) multipole.Add(form->Tilt);
            }
            multipole.WriteTo(out);
            return;
        }
        case UnitKind::SectorBend:
        case UnitKind::RectangularBend: WriteBend(out, label, unit, signs, fringeIntegral); return;
        default:
            // Drift spaces, scatterers among them, and what the optics takes for one.
            element("DRIFT", {Attribute("L", length)});
            return;
    }
}

void WriteBeamLine(std::ostream& out, const MadLabels& labels)
{
    constexpr std::size_t NamesPerLine = 4;
    constexpr std::size_t Continuation = 3;  // ", &", or the ")" that ends the line
    const std::string indent(16, ' ');
    std::string text;
    std::string line = labels.Line + ": LINE=(";
    std::size_t onLine = 0;
    for (const std::string& name : labels.Units) {
        const std::size_t comma = onLine > 0 ? 1 : 0;
        // The comma counts only between names. After the indent of 16, three names of 16
        // characters reach 16 + 48 + 2 = 66; a fourth would need 66 + 1 + 16 + 3 = 86, so it moves
        // down although the line holds fewer than four.
        if (onLine > 0 &&
            (onLine == NamesPerLine || line.size() + comma + name.size() + Continuation > MadLineLength)) {
            text += line + ", &";
            text += LineEnd;
            line = indent;
            onLine = 0;
        }
        if (onLine > 0) line += ',';
        line += name;
        ++onLine;
    }
    text += line + ")";
    text += LineEnd;
    out << text;
}

/// The lattice's name as the string of the title, where a quote would end it early.
std::string TitleText(std::string_view name)
{
    std::string title;
    for (const char c : WithoutControlCharacters(name)) {
        if (c != '"') title += c;
    }
    return title;
}

}  // namespace

bool AllBendsPositive(const Lattice& lattice)
{
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        // Vertical angles are not looked at, and zero passes, so a lattice without bends gives
        // true.
        if (lattice.BendAngleH[k] < 0) return false;
    }
    return true;
}

MadLabels MakeMadLabels(const Lattice& lattice, std::string_view latticeName)
{
    const int n = lattice.UnitCount;
    const UnitArray<int> first = FirstOfFamily(lattice);
    LabelRegister labels;
    MadLabels result;
    // The beam line claims its label before any unit does and so keeps its name: with a lattice
    // "RING", a unit "Ring" becomes "Ring_2". The lattice name is tested for being empty here
    // because MadName would turn it into a bare "U".
    result.Line = labels.Claim(Trim(latticeName).empty() ? std::string{"LATTICE"} : MadName(latticeName));
    result.Units.resize(n);
    result.Defines.resize(n);
    for (int k = 1; k <= n; ++k) {
        const bool defines = first[k] == k;
        result.Defines[k - 1] = defines;
        // A later member copies the label of its family's first unit, which this ascending loop
        // has already filled in. Claiming again would give it a new label that no definition
        // introduces.
        result.Units[k - 1] = defines ? labels.Claim(MadName(lattice.UnitName[k])) : result.Units[first[k] - 1];
    }
    return result;
}

std::optional<ExportNotice> RefuseMadFile(const Lattice& lattice)
{
    if (lattice.UnitCount < 1) return ExportNotice{"NO ACTION!", "There are no units in the lattice."};
    return std::nullopt;
}

ExportOutcome WriteMadFile(std::ostream& out, const Model& model, MadSigns signs)
{
    const Lattice& lattice = model.Lattice;
    const int n = lattice.UnitCount;
    if (const auto refusal = RefuseMadFile(lattice)) return {.Refused = true, .Notices = {*refusal}};

    const std::string_view latticeName = model.Header.LatticeName;
    const MadLabels labels = MakeMadLabels(lattice, latticeName);
    // Reaches the file as FINT of the bends; with the dipole fringe field switched off in the
    // options it is written as 0.
    const double fringeIntegral =
        Includes(model.Options.FringeFieldModel, FringeFieldModel::Dipole) ? model.Options.FringeFieldIntegral : 0;

    out << "TITLE \"" << TitleText(latticeName) << '"' << LineEnd << LineEnd;
    // The values of a definition are those of the family's first unit alone. All definitions come
    // before the beam line, which refers to them by label.
    for (int k = 1; k <= n; ++k) {
        if (labels.Defines[k - 1])
            WriteDefinition(out, labels.Units[k - 1], GetUnit(lattice, k), signs, fringeIntegral);
    }
    out << LineEnd;
    WriteBeamLine(out, labels);
    out << LineEnd << "Use, " << labels.Line << LineEnd << "Print, full" << LineEnd << "Twiss, save" << LineEnd
        << "Return" << LineEnd;

    bool solenoidEnds = false, quadrupoleSextupoles = false, rectangularBends = false;
    for (int k = 1; k <= n; ++k) {
        const UnitKind kind = lattice.Kind(k);
        // Any value but zero at either end counts, the −999 of "no end" as well as a slot.
        // WriteDefinition does not write these fields, so this notice is the only trace of them.
        solenoidEnds |=
            kind == UnitKind::Solenoid && (lattice.SolenoidEntryEnd[k] != 0 || lattice.SolenoidExitEnd[k] != 0);
        quadrupoleSextupoles |= kind == UnitKind::Quadrupole && lattice.SextupoleStrength[k] != 0;
        rectangularBends |= kind == UnitKind::RectangularBend;
    }
    ExportOutcome outcome;
    if (solenoidEnds) {
        outcome.Notices.push_back(
            {"WARNING",
             "Lattice contains one, or more, solenoids with end-field slots or the \"no-end\" condition (-999), which "
             "are not supported by MAD.  These have been replaced by circular end-fields."});
    }
    if (quadrupoleSextupoles) {
        outcome.Notices.push_back(
            {"INFORMATION",
             "Lattice contains one ,or more, quadrupoles with built-in sextupole components.  MAD does not support "
             "this combination so the unit(s) has (have) been replaced by an SBEND with zero angle."});
    }
    if (rectangularBends) {
        outcome.Notices.push_back(
            {"INFORMATION", "There are RBENDS in the lattice.  These have been converted to SBENDS."});
    }
    return outcome;
}

}  // namespace kesta
