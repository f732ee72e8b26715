/*
 * Turns a graph into a complete EPS file by looking its code up in a table that pairs groups of
 * codes with a function for the bounding box and one for the body. The composer writes the header,
 * sets the font and origin, lets the body draw and closes the file; the writer first checks that
 * the code is known and the graphs are present, then stores the text. The box functions read the
 * same graph's plot flags, so a box must be kept in step with what its body draws.
 */
#include "ui/graphs/eps/eps_writer.h"

#include <algorithm>

#include "ui/graphs/coupling_graph.h"
#include "ui/graphs/eps/distance_eps.h"
#include "ui/graphs/eps/tracking_eps.h"
#include "ui/graphs/survey_graph.h"
#include "ui/graphs/tune_diagram.h"

namespace kesta::ui {

namespace {

std::string Box(int left, int bottom, int right, int top)
{
    return "%%BoundingBox: " + std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(right) + " " +
           std::to_string(top);
}

std::vector<std::string> TwissBox(const EpsGraph& g)
{
    // Without flag 3 the box starts at 300, above the place of the lower plot, whose top at 176
    // lies at 286 on the page.
    return {g.PlotFlag(3) ? Box(60, 80, 520, 570) : Box(60, 300, 520, 570)};
}

/// Distance plots of two planes: each line is tested in turn, so with both plots off both single lines appear.
std::vector<std::string> PlanesBox(const EpsGraph& g, int bottom, int upperBottom, int lowerTop, int top)
{
    std::vector<std::string> lines;
    // With flag 4 off the box covers the lower plot alone; with flag 5 off, the upper one alone.
    if (!g.PlotFlag(4)) lines.push_back(Box(60, bottom, 520, lowerTop));
    if (!g.PlotFlag(5)) lines.push_back(Box(60, upperBottom, 520, top));
    if (lines.empty()) lines.push_back(Box(60, bottom, 520, top));
    return lines;
}

std::vector<std::string> EnvelopeBox(const EpsGraph& g)
{
    // The top reaches 535, so that the note above the lower plot's place stays inside when that plot is off.
    return PlanesBox(g, 60, 280, 310, 535);
}

std::vector<std::string> DistancePlanesBox(const EpsGraph& g)
{
    return PlanesBox(g, 80, 300, 310, 530);
}

std::vector<std::string> PairBox(const EpsGraph& g)
{
    std::vector<std::string> lines;
    // Flag 6 off leaves the right-hand box and flag 7 off the left-hand one; with both on, neither
    // line is added and the full width is used.
    if (!g.PlotFlag(6)) lines.push_back(Box(280, 80, 520, 345));
    if (!g.PlotFlag(7)) lines.push_back(Box(60, 80, 300, 345));
    if (lines.empty()) lines.push_back(Box(60, 80, 520, 345));
    return lines;
}

std::vector<std::string> SurveyBox(const EpsGraph&)
{
    return {Box(60, 80, 520, 570)};
}

std::vector<std::string> DistributionBox(const EpsGraph&)
{
    return {Box(60, 100, 530, 580)};
}

std::vector<std::string> PhaseSpaceBox(const EpsGraph& g)
{
    return {g.PlotFlag(2) ? Box(60, 100, 530, 345) : Box(60, 100, 300, 345)};
}

std::vector<std::string> TuneBox(const EpsGraph&)
{
    return {Box(20, 80, 560, 570)};
}

}  // namespace

const std::vector<EpsForm>& EpsForms()
{
    // Built on the first call and kept until the program ends, so the pointers `FindEpsForm` hands
    // out stay valid.
    static const std::vector<EpsForm> forms{
        {{"GT", "TE"}, TwissBox, WriteTwissEps},
        {{"GE"}, EnvelopeBox, WriteEnvelopeEps},
        {{"DC"}, DistancePlanesBox, WriteDispersionEps},
        {{"GO", "GH"}, DistancePlanesBox, WriteOrbitEps},
        {{"DP", "GI", "GJ", "GC", "QP"}, PairBox, WritePairedPlotsEps},
        {{"JA", "JR", "FA", "FJ", "EA", "EJ"}, PairBox, WriteCouplingEps},
        {{"GQ"}, TuneBox, WriteTuneDiagramEps},
        {{"G1", "G2", "G3"}, SurveyBox, WriteSurveyEps},
        {{"D1", "PO"}, DistributionBox, WriteDistributionEps},
        {{"D2", "D3", "PM", "PN"}, PhaseSpaceBox, WritePhaseSpaceEps},
    };
    return forms;
}

const EpsForm* FindEpsForm(std::string_view code)
{
    for (const EpsForm& form : EpsForms()) {
        // The loop variable must remain a reference, since its address is returned; a copy would
        // be gone by then.
        if (std::ranges::find(form.Codes, code) != form.Codes.end()) return &form;
    }
    return nullptr;
}

std::optional<std::string> ComposeGraphEps(const EpsGraph& graph)
{
    const EpsForm* form = FindEpsForm(graph.Code.View());
    if (form == nullptr) return std::nullopt;
    EpsDocument eps;
    eps.Line("%!PS-Adobe-2.0 EPSF-2.0");
    for (const std::string& line : form->Box(graph)) eps.Line(line);
    eps.Line("%%EndComments");
    eps.Line("newpath");
    eps.Line("/Helvetica findfont 11 scalefont setfont");
    // The bodies draw from their own origin, while the boxes above are in page coordinates: a
    // frame from x 0 to 440 lands at 70 to 510, inside a box from 60 to 520.
    eps.Line("70 110 translate");
    form->Body(graph, eps);
    eps.Line("showpage");
    eps.Line("%%EOF");
    return eps.Text();
}

EpsResult WriteGraphEps(const EpsGraph& graph, const std::filesystem::path& path)
{
    if (FindEpsForm(graph.Code.View()) == nullptr) return {EpsOutcome::NoEpsForm};
    // An empty list is refused only where the graph needs entries, but a null entry is refused in
    // either case, before a body can meet it.
    if ((graph.NeedsGraphs && graph.Graphs.empty()) || std::ranges::find(graph.Graphs, nullptr) != graph.Graphs.end()) {
        return {EpsOutcome::GraphMissing};
    }
    const std::optional<std::string> text = ComposeGraphEps(graph);
    // The text has a value here, because the code was already found above and an unknown code is
    // the composer's only reason to return none.
    const IoResult io = WriteWholeFile(path, *text);
    return {io == IoResult::Ok ? EpsOutcome::Written : EpsOutcome::WriteFailed, io};
}

std::string_view EpsColourLine(int graph)
{
    static constexpr std::array<std::string_view, 8> lines{
        "0 0 1 setrgbcolor",   "1 0 0 setrgbcolor", "0 1 0 setrgbcolor",       "1 0 1 setrgbcolor",
        "1 0.5 0 setrgbcolor", "0 1 1 setrgbcolor", "0.7 0.7 0.7 setrgbcolor", "0 0 0 setrgbcolor"};
    // Graph numbers count from 1: 2 gives the second line, 0 is taken as 1, and 12 gets the
    // eighth.
    return lines[std::clamp(graph, 1, 8) - 1];
}

}  // namespace kesta::ui
