// The scatterer design file (*.uss): the nozzle's units and the parameter rows behind them, the scattering law, the
// collimator, the beam and the scatterer entries, one value a line under the header of the lattice file.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/files/value_lines.h"
#include "core/model/model.h"

namespace kesta {

/// Why a design file was refused, beyond its bytes.
enum class DesignFileFault {
    None,
    TooOld,       ///< a version below 3.4, which holds no scatterer design
    NotANozzle,   ///< not the five units of a nozzle, a negative count of entries, or an entry at no unit of it
    OutOfLimits,  ///< a value that the design's dialogs refuse, named by `Limit`
};

struct DesignReadResult {
    IoResult Result = IoResult::Ok;
    DesignFileFault Fault = DesignFileFault::None;
    bool NewerVersion = false;  ///< the user is to be warned
    DesignLimit Limit = DesignLimit::None;
    bool Ok() const { return Result == IoResult::Ok && Fault == DesignFileFault::None; }
};

/// The file of the design in memory, in the layout of version 3.4.
ValueWriter ComposeScattererDesign(const Model& model);
[[nodiscard]] IoResult WriteScattererDesignFile(const Model& model, const std::filesystem::path& path);

/// Reads a design into the model as it was saved, whose beam then has the relativistic data of its energy. A file is
/// refused, and changes nothing, if it is cut short, holds a malformed number or a control byte among its numbers,
/// is no nozzle, or holds a value that the design's dialogs refuse.
[[nodiscard]] DesignReadResult ReadScattererDesign(Model& model, std::string_view bytes);
[[nodiscard]] DesignReadResult ReadScattererDesignFile(Model& model, const std::filesystem::path& path);

}  // namespace kesta
