// What the writers of files for other programs have to tell the user.
#pragma once

#include <string_view>
#include <vector>

namespace kesta {

/// A message for a box with the information icon and OK.
struct ExportNotice {
    std::string_view Caption;
    std::string_view Text;

    bool operator==(const ExportNotice&) const = default;
};

/// How a writer ended. A refused file has not been begun, and the first notice says why; the notices of a written
/// file are for after it has safely reached the disk.
struct [[nodiscard]] ExportOutcome {
    bool Refused = false;
    std::vector<ExportNotice> Notices;
};

}  // namespace kesta
