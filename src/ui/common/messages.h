// The numbered messages: the situations that many commands report alike, each with its caption, text and buttons.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/text_file.h"
#include "core/files/lattice_format.h"
#include "core/model/unit_rules.h"
#include "platform/message_box.h"

namespace kesta {
struct Subdivision;
}

namespace kesta::ui {

enum class MessageCode {
    LockingFailure = -3,
    AllocationFailure = -2,
    CannotCreateDialog = -1,
    CannotCreateSubWindow = 1,
    NotFound = 2,  ///< has no text of its own
    NoAccess = 5,
    ReadError = 100,
    WriteError = 101,
    FileNotAssigned = 102,
    FileNotOpen = 103,
    FileNotOpenForInput = 104,
    FileNotOpenForOutput = 105,
    InvalidNumericFormat = 106,
    WriteProtected = 150,
    UnknownUnit = 151,
    DriveNotReady = 152,
    UnknownMedia = 157,
    NoPaper = 159,
    DeviceWriteFault = 160,
    CannotDecipher = 500,
    MustBePositive = 501,
    MustNotBeNegative = 502,
    MustBeNonZero = 503,
    OutsideLattice = 510,
    DataCorrupted = 600,
    NotClosedRing = 601,
    NoLatticeForKicks = 602,
    KicksPurged = 603,
    CannotRetrieveOriginals = 604,
    NotInBeamOrder = 605,
    SelectSectionFirst = 606,
    Degenerate = 607,
    FirstUnitHasNoVariable = 608,
    SecondUnitHasNoVariable = 609,
    UnitIsNotA = 610,
    CutIntoShortLengths = 611,
    TooFewUnits = 612,
    NotUsed = 613,
    TreatedAsDrifts = 614,
    ResettingCentralOrbit = 616,
    ReturningToMainWindow = 617,
    MemoryLimitation = 618,
    NoSpaceForThinLenses = 619,
    OrbitAlreadySet = 620,
    NewerFileVersion = 622,
    PlatesTooThick = 624,
};

/// What a message box of that code shows. `detail` goes into the composed texts, cut with them to 60 characters.
struct MessageText {
    std::string_view Caption;
    std::string Text;
    platform::Icon Icon = platform::Icon::Information;
    platform::Buttons Buttons = platform::Buttons::Ok;
};
MessageText ComposeMessage(int code, std::string_view detail = {});

/// Shows the message of that code, which may be one without an entry ("Action NOT completed"), and answers the
/// button pressed. Callers of the codes with Retry and Cancel reopen their dialog on Retry.
platform::Answer ShowMessageCode(platform::Owner owner, MessageCode code, std::string_view detail = {});
platform::Answer ShowMessageCode(platform::Owner owner, int code, std::string_view detail = {});

/// What the lattice check says of a fault of that kind.
std::string_view LatticeFaultText(FaultKind kind);

/// What the box of a failed file operation shows: the code's own text where the table has one, else a text of the
/// cause, each followed by the file's name on a line of its own (none when `fileName` is empty). Never a box
/// without a caption.
MessageText ComposeFileError(IoResult result, std::string_view fileName);

/// A failed file operation on `path`, reported once with its cause and the file's name; nothing is shown for
/// success.
void ShowFileError(platform::Owner owner, IoResult result, const std::filesystem::path& path);
/// The same where no file is named.
void ShowFileError(platform::Owner owner, IoResult result);

/// Tells that names of the file at `path`, cut to what a name holds, would have made families with other values
/// one, and what they became; nothing is shown if none did.
void ShowSeparatedNames(platform::Owner owner, const std::vector<SeparatedName>& separated,
                        const std::filesystem::path& path);

/// The list of families that came in under another name, each on a line of its own: "QF  is now  QF~2".
std::string RenamedFamiliesList(const std::vector<FamilyRename>& renamed);

/// Tells that the file at `path` gave one name to units with other values, and the names that they took; nothing is
/// shown if it did not.
void ShowRenamedFamilies(platform::Owner owner, const std::vector<FamilyRename>& renamed,
                         const std::filesystem::path& path);

/// Where a cut was refused since the names of its end slices would make two magnets one family: which families and
/// which name.
std::string SliceNamesMeetText(const Subdivision& cut);

}  // namespace kesta::ui
