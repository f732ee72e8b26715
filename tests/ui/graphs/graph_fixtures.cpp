/*
 * Builds models with their optics computed, wraps stored graphs for the EPS writer, and judges a
 * written EPS file by letting Ghostscript run it. The Ghostscript readers share one path: a
 * command line is run, its output gathers in the caller's log, and the numbers are parsed out of
 * marked lines in that log. An empty optional stands for a failed run, while an empty list means
 * that the file ran and painted nothing of that kind. The ink box is then held against the box
 * that the file's own text declares.
 */
#include "graph_fixtures.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "platform/detail/native.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::ui::test {

Model SolvedRing(std::string_view example)
{
    Model model = kesta::test::LoadExample(example);
    kesta::test::ComputeRingOptics(model);
    SetMode(model.State, Mode::Ring);
    return model;
}

std::optional<Model> SolvedMachine()
{
    // The folder of further machines that the build was told of.
    const std::filesystem::path folder = KESTA_MACHINE_REFERENCES;
    const std::filesystem::path machine = folder / "esrfdba.lat";
    // A machine file that is absent gives no model instead of a failed load, so a caller has to
    // test the result before using it.
    if (!std::filesystem::exists(machine)) return std::nullopt;
    Model model = kesta::test::LoadLattice(machine);
    kesta::test::ComputeRingOptics(model);
    SetMode(model.State, Mode::Ring);
    return model;
}

Model DriftFromWaist(double length, int slices, double beta0)
{
    // The length is shared out evenly: 10 m in 5 slices gives five drifts of 2 m, so `slices` must
    // not be zero.
    Model model = kesta::test::ModelOf(kesta::test::Repeat({kesta::test::Drift("D", length / slices)}, slices));
    // Alpha of zero in both planes is what makes the start a waist. The start values have to be in
    // place before the line optics are computed from them.
    model.Start.TwissStartValues = TwissPoint{.BetaX = beta0, .AlphaX = 0, .BetaZ = beta0, .AlphaZ = 0};
    kesta::test::ComputeLineOptics(model);
    SetMode(model.State, Mode::Line);
    return model;
}

// The result holds the address of the model and of graphs inside `memory`, not copies. Both must
// outlive it, and the family's vector must not grow or shrink while it is in use.
EpsGraph AllStored(const Model& model, GraphMemory& memory, ActionText code, GraphFamily family)
{
    EpsGraph eps{.Code = code, .Model = &model};
    const std::vector<StoredGraph>& graphs = memory[family];
    eps.FirstUnit = 1;
    eps.LastUnit = model.Lattice.UnitCount;
    eps.PointCount = model.Lattice.UnitCount;
    eps.UpperRangeHigh = eps.LowerRangeHigh = model.Lattice.TotalLength();
    eps.AllGraphs = true;
    eps.LastGraph = static_cast<int>(graphs.size());
    // Graph numbers count from 1 and the vector from 0, so graph 1 is `graphs[0]`. A family with
    // nothing stored leaves both lists empty and the last graph at 0.
    for (int j = 1; j <= eps.LastGraph; ++j) {
        eps.Numbers.push_back(j);
        eps.Graphs.push_back(&graphs[j - 1]);
    }
    return eps;
}

namespace {

/// Runs Ghostscript's command line with what it prints in `log`: false after a failure or a PostScript error.
bool RunGhostscript(const std::string& command, std::string& log)
{
    FILE* pipe = popen(command.c_str(), "r");
    // This return comes before the log is cleared, so the log then still holds whatever the caller
    // had in it.
    if (pipe == nullptr) return false;
    std::array<char, 4096> buffer{};
    log.clear();
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) log += buffer.data();
    // The output is read to its end before the pipe is closed, and a line longer than the buffer
    // is joined again in the log. The exit status is only known from this call.
    const int status = pclose(pipe);
    return status == 0 && log.find("Error") == std::string::npos;
}

/// What follows `tag` on each line that the file prints after `prologue` has redefined an operator to print it, or
/// none after a failure or a PostScript error.
std::optional<std::vector<std::string>> PrintedByGhostscript(const std::filesystem::path& eps,
                                                             const std::string& prologue, std::string_view tag,
                                                             std::string& log)
{
    // The prologue runs before the file, so the file meets the redefined operator. It stands
    // between double quotes on a shell command line and so must hold no double quote or other
    // character that the shell expands there. Error output is merged into the log, where the
    // search for "Error" can see it.
    const std::string command =
        "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage -c \"" + prologue + "\" -f \"" + eps.string() + "\" 2>&1";
    if (!RunGhostscript(command, log)) return std::nullopt;
    std::vector<std::string> printed;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Lines without the tag are passed over. The tag includes its closing space, so what is
        // kept starts at the first value.
        if (line.starts_with(tag)) printed.push_back(line.substr(tag.size()));
    }
    return printed;
}

}  // namespace

std::optional<InkBox> GhostscriptInk(const std::filesystem::path& eps, std::string& log)
{
    const std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox \"" + eps.string() + "\" 2>&1";
    if (!RunGhostscript(command, log)) return std::nullopt;
    const auto at = log.find("%%HiResBoundingBox:");
    if (at == std::string::npos) return InkBox{};  // no ink at all
    // 19 is the length of the "%%HiResBoundingBox:" marker, so reading starts at the first of the
    // four numbers.
    std::istringstream in(log.substr(at + 19));
    InkBox box;
    in >> box.Left >> box.Bottom >> box.Right >> box.Top;
    return box;
}

// A curve segment counts as one point, its control points left out, and closing a path adds none.
// A triangle made of a moveto, two linetos and a closepath is thus reported as closed with 3
// points. A path of several parts counts as closed as soon as one of them is.
std::optional<std::vector<InkStroke>> GhostscriptStrokes(const std::filesystem::path& eps, std::string& log)
{
    // Before the file runs, "stroke" is made to print what it paints: the colour, whether the path is closed, the
    // count of its points and the first of them.
    const std::string prologue =
        "/inkstroke /stroke load def "
        "/stroke { /inkclosed false def /inkpoints 0 def /inkx 0 def /inky 0 def "
        "{ inkpoints 0 eq { /inky exch def /inkx exch def } { pop pop } ifelse /inkpoints inkpoints 1 add def } "
        "{ pop pop /inkpoints inkpoints 1 add def } { 6 { pop } repeat /inkpoints inkpoints 1 add def } "
        "{ /inkclosed true def } pathforall "
        "(STROKE ) print currentrgbcolor 3 -1 roll =only ( ) print exch =only ( ) print =only ( ) print "
        "inkclosed { (1 ) } { (0 ) } ifelse print inkpoints =only ( ) print inkx =only ( ) print inky = "
        "inkstroke } def";
    const auto printed = PrintedByGhostscript(eps, prologue, "STROKE ", log);
    if (!printed) return std::nullopt;
    std::vector<InkStroke> strokes;
    for (const std::string& line : *printed) {
        std::istringstream in(line);
        InkStroke s;
        int closed = 0;
        in >> s.Red >> s.Green >> s.Blue >> closed >> s.Points >> s.X >> s.Y;
        s.Closed = closed == 1;
        strokes.push_back(s);
    }
    return strokes;
}

// The original operator still does the showing between two readings of the current point, which
// gives the left and right ends. The height is the one read before the text is shown.
std::optional<std::vector<InkText>> GhostscriptTexts(const std::filesystem::path& eps, std::string& log)
{
    // "show" is made to print where the text begins and ends, the height of its baseline and the text itself.
    const std::string prologue =
        "/inkshow /show load def "
        "/show { currentpoint 3 -1 roll dup inkshow currentpoint pop (SHOW ) print "
        "4 -1 roll =only ( ) print =only ( ) print exch =only ( ) print = } def";
    const auto printed = PrintedByGhostscript(eps, prologue, "SHOW ", log);
    if (!printed) return std::nullopt;
    std::vector<InkText> texts;
    for (const std::string& line : *printed) {
        std::istringstream in(line);
        InkText t;
        in >> t.Left >> t.Right >> t.Y;
        // The text comes last on its line because it may hold spaces: "10 42.5 7 s [m]" gives 10,
        // 42.5 and 7, then "s [m]" whole. Spaces at the start of a text are dropped.
        std::getline(in >> std::ws, t.Text);
        texts.push_back(t);
    }
    return texts;
}

std::optional<InkBox> DeclaredBox(const std::string& eps)
{
    const auto at = eps.find("%%BoundingBox:");
    if (at == std::string::npos) return std::nullopt;
    // The marker is 14 characters long. The first one in the text is taken, and a
    // "%%HiResBoundingBox:" line cannot match, since its percent signs are followed by other
    // letters.
    std::istringstream in(eps.substr(at + 14));
    InkBox box;
    // A declaration without four numbers, such as "(atend)", counts as no box.
    if (!(in >> box.Left >> box.Bottom >> box.Right >> box.Top)) return std::nullopt;
    return box;
}

::testing::AssertionResult InkWithinDeclaredBox(const std::filesystem::path& eps, const std::string& text)
{
    std::string log;
    const auto ink = GhostscriptInk(eps, log);
    if (!ink) return ::testing::AssertionFailure() << "Ghostscript failed:\n" << log;
    const auto box = DeclaredBox(text);
    if (!box) return ::testing::AssertionFailure() << "no bounding box is declared";
    // Ink that just touches an edge of the box is still inside, but there is no tolerance beyond
    // it.
    if (ink->Left < box->Left || ink->Bottom < box->Bottom || ink->Right > box->Right || ink->Top > box->Top) {
        return ::testing::AssertionFailure()
               << "ink " << ink->Left << " " << ink->Bottom << " " << ink->Right << " " << ink->Top
               << " outside the box " << box->Left << " " << box->Bottom << " " << box->Right << " " << box->Top;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsText(const platform::Window& window, const std::string& text)
{
    std::vector<std::string> painted;
    for (const auto& shown : platform::detail::PaintedTexts(window)) {
        // The painted texts are compared in Windows-1252, so `text` has to be given in that
        // encoding too: an "ä" is one byte here, not the two of UTF-8. The texts gathered on the
        // way are listed in the failure message.
        painted.push_back(platform::detail::ToWindows1252(shown.Text));
        if (painted.back() == text) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << text << "\" is not among " << ::testing::PrintToString(painted);
}

}  // namespace kesta::ui::test
