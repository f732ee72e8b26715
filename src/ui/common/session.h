// What lives for the whole run beside the model: the command line, the run's folder for temporary files, the
// flags that the mode windows hand on to each other, what they show and the graphs that the graph windows keep.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/model/model.h"
#include "platform/temporary_folder.h"
#include "ui/common/graph_memory.h"
#include "ui/common/shown_units.h"
#include "ui/common/view_state.h"

namespace kesta::ui {

struct Session {
    kesta::Model& Model;
    std::vector<std::string> Arguments;                   ///< the command line after the program's name
    platform::TemporaryFolder* TemporaryFiles = nullptr;  ///< the folder is made only when a file is first put there
    bool FirstStart = true;        ///< until the first main window has read the lattice named on the command line
    ShownUnitKinds SketchedUnits;  ///< what the graphs mark in their sketch of the lattice; cleared with the memory
    TableView View;                ///< where the table stands in the mode windows; fresh with the memory
    GraphMemory Graphs{Model};     ///< the graphs of each family that the graph windows keep
};

}  // namespace kesta::ui
