// The graphs that the ring and line windows open from their Graphs menu.
#include "core/optics/w_vectors.h"
#include "ui/common/messages.h"
#include "ui/graphs/aperture_graph.h"
#include "ui/graphs/chromatic_graph.h"
#include "ui/graphs/coupling_graph.h"
#include "ui/graphs/dispersion_graph.h"
#include "ui/graphs/envelope_graph.h"
#include "ui/graphs/twiss_graph.h"
#include "ui/modes/studies/study_window.h"
#include "ui/orbits/closed_orbit_graph.h"
#include "ui/windows/output_commands.h"

namespace kesta::ui {

void TStudyWindow::CMGraphTwiss()
{
    OpenTwissGraph(*this, session());
}

void TStudyWindow::CMGraphTengEdwards()
{
    OpenTengEdwardsGraph(*this, session());
}

void TStudyWindow::CMGraphBeamEnvelopes()
{
    OpenEnvelopeGraph(*this, session());
}

void TStudyWindow::CMGraphNormalisedDispersion()
{
    OpenNormalisedDispersionGraph(*this, session());
}

void TStudyWindow::CMGraphApertures()
{
    OpenApertureGraph(*this, session());
}

void TStudyWindow::CMGraphClosedOrbits()
{
    OpenClosedOrbitGraph(*this, session());
}

void TStudyWindow::CMGraphLinearCoupling()
{
    OpenCouplingGraph(*this, session());
}

/// The W-vectors of the optics in memory, computed once; false, after telling why, when they cannot be.
bool TStudyWindow::HaveWVectors()
{
    if (model().State.ResultValid[Result::WVectors] || ComputeWVectors(model())) return true;
    ShowMessageCode(*this, 0);
    return false;
}

void TStudyWindow::ShowChromaticTable()
{
    if (HaveWVectors()) ShowTable(TableOf(Result::WVectors), "SC");
    EnableStudyMenu();
}

void TStudyWindow::ShowChromaticGraph()
{
    if (HaveWVectors()) OpenChromaticGraph(*this, session());
}

void TStudyWindow::CMWritePeltraDataFile()
{
    WritePeltraDataFile(*this, model());
}

}  // namespace kesta::ui
