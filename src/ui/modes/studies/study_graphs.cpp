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

namespace kesta::ui {

void TStudyWindow::CMGraphTwiss()
{
    OpenTwissGraph(*this, model());
}

void TStudyWindow::CMGraphTengEdwards()
{
    OpenTengEdwardsGraph(*this, model());
}

void TStudyWindow::CMGraphBeamEnvelopes()
{
    OpenEnvelopeGraph(*this, model());
}

void TStudyWindow::CMGraphNormalisedDispersion()
{
    OpenNormalisedDispersionGraph(*this, model());
}

void TStudyWindow::CMGraphApertures()
{
    OpenApertureGraph(*this, model());
}

void TStudyWindow::CMGraphClosedOrbits()
{
    OpenClosedOrbitGraph(*this, model());
}

void TStudyWindow::CMGraphLinearCoupling()
{
    OpenCouplingGraph(*this, model());
}

void TStudyWindow::ShowChromaticGraph()
{
    if (!model().State.ResultValid[Result::WVectors] && !ComputeWVectors(model())) {
        ShowMessageCode(*this, 0);
        return;
    }
    OpenChromaticGraph(*this, model());
}

}  // namespace kesta::ui
