// The graphs that every mode window opens alike from its Graphs menu.
#include "ui/graphs/survey_graph.h"
#include "ui/graphs/tune_diagram.h"
#include "ui/graphs/twiss_graph.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

void TModeWindow::CMGraphTwiss()
{
    OpenTwissGraph(*this, model());
}

void TModeWindow::CMTuneDiagram()
{
    OpenTuneDiagram(*this, model());
}

void TModeWindow::CMPlanView()
{
    OpenPlanView(*this, model());
}

void TModeWindow::CMElevationView()
{
    OpenElevationView(*this, model());
}

void TModeWindow::CMSideElevationView()
{
    OpenSideElevationView(*this, model());
}

}  // namespace kesta::ui
