// The graphs that every mode window opens alike from its Graphs menu.
#include "ui/graphs/tune_diagram.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

void TModeWindow::CMTuneDiagram()
{
    OpenTuneDiagram(*this, model());
}

}  // namespace kesta::ui
