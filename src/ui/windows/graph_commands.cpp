// The graphs that every mode window opens alike from its Graphs menu.
#include "ui/graphs/survey_graph.h"
#include "ui/graphs/tune_diagram.h"
#include "ui/graphs/twiss_graph.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

void TModeWindow::CMGraphTwiss()
{
    OpenTwissGraph(*this, session());
}

void TModeWindow::CMTuneDiagram()
{
    OpenTuneDiagram(*this, session());
}

void TModeWindow::CMPlanView()
{
    OpenPlanView(*this, session());
}

void TModeWindow::CMElevationView()
{
    OpenElevationView(*this, session());
}

void TModeWindow::CMSideElevationView()
{
    OpenSideElevationView(*this, session());
}

}  // namespace kesta::ui
