/*
 * Turns message codes, lattice faults and file results into the texts of message boxes, and shows
 * them. A numeric code is looked up in one constant table, from whose entry ComposeMessage builds
 * caption, text, icon and buttons; both ShowMessageCode overloads pass these to the platform's box
 * and hand back the button pressed. File results get texts of their own first and fall back on the
 * same table, so the two share one numbering. The remaining functions word longer notices about
 * family names that were changed or that collide, with lists cut after ten entries. No state is
 * kept between calls.
 */
#include "ui/common/messages.h"

#include <array>
#include <string>

#include <fmt/format.h>

#include "base/text.h"
#include "core/editor/subdivision.h"
#include "core/model/lattice.h"
#include "platform/file_dialog.h"

namespace kesta::ui {
namespace {

using platform::Buttons;
using platform::Icon;

constexpr Icon Stop = Icon::Stop;
constexpr Icon Warning = Icon::Warning;
constexpr Icon Info = Icon::Information;

/// A fixed text, or one composed around the caller's detail: `Before` + detail + `After`.
struct Entry {
    // The key of the lookup. The search stops at the first match, so a second entry with the same
    // code would never be reached.
    int Code;
    // The views in an entry point at string literals, which last for the whole run. MessageText
    // relies on that, since it keeps its caption as a view and not as a copy.
    std::string_view Caption;
    std::string_view Before;
    Icon Mark;
    Buttons Choice = Buttons::Ok;
    // Decides whether the caller's detail is used at all. When it is false, ComposeMessage takes
    // `Before` alone and applies no length limit.
    bool Composed = false;
    // Stays empty where the detail ends the sentence, as with code 610: "Unit is not a " followed
    // by the detail.
    std::string_view After = {};
};

constexpr Buttons RetryCancel = Buttons::RetryCancel;

// clang-format off
constexpr std::array Table = {
    Entry{-3, "LOW MEMORY", "Locking failure in global memory.", Stop},
    Entry{-2, "LOW MEMORY", "Allocation failure with global memory", Stop},
    Entry{-1, "LOW MEMORY", "Cannot create Dialog Box", Stop},
    Entry{1, "LOW MEMORY", "Cannot create Sub-Window.  Terminating.", Stop},
    Entry{5, "NO ACTION!", "No access.  File is probably Read-Only", Stop},
    Entry{100, "FAULT", "Disk read error.", Stop},
    Entry{101, "FAULT", "Disk write error.", Stop},
    Entry{102, "FAULT", "File not assigned.", Stop},
    Entry{103, "FAULT", "File not open.", Stop},
    Entry{104, "FAULT", "File not open for input.", Stop},
    Entry{105, "FAULT", "File not open for output.", Stop},
    Entry{106, "FAULT", "Invalid numeric format.", Stop},
    Entry{150, "FAULT", "Disk write-protected.", Stop},
    Entry{151, "FAULT", "Unknown unit.", Stop},
    Entry{152, "FAULT", "Drive not ready.", Stop},
    Entry{157, "FAULT", "Unknown media type.", Stop},
    Entry{159, "FAULT", "No paper in printer.", Stop},
    Entry{160, "FAULT", "Device write fault.", Stop},
    Entry{500, "FAULT", "Cannot decipher ", Stop, RetryCancel, true, " value(s)"},
    Entry{501, "FAULT", "", Stop, RetryCancel, true, " value(s) must be >0"},
    Entry{502, "FAULT", "", Stop, RetryCancel, true, " value(s) must not be <0"},
    Entry{503, "FAULT", "", Stop, RetryCancel, true, " value(s) must be non-zero"},
    Entry{510, "FAULT", "", Stop, RetryCancel, true, " index is outside lattice"},
    Entry{600, "FAULT", "", Warning, Buttons::Ok, true, " data may be corrupted"},
    Entry{601, "NOTICE", "The lattice must be closed ring for this routine.", Stop},
    Entry{602, "NOTICE", "A lattice must exist in memory before kicks can be added.", Stop},
    Entry{603, "KICKS PURGED", "Existing kicks were wrong type (", Warning, Buttons::Ok, true, " kicks)"},
    Entry{604, "FAULT", "Cannot retrieve the original values.", Warning},
    Entry{605, "FAULT", "", Stop, RetryCancel, true, " not in beam order"},
    Entry{606, "NO ACTION", "First select a section of lattice by dragging the mouse down the 1st column of the "
                            "display while holding the lefthand mouse button.", Info},
    Entry{607, "DEGENERATE", "A \"best\" fit will be made using the first variable only.", Info},
    Entry{608, "STOP", "1st unit has no ", Info, RetryCancel, true, " variable"},
    Entry{609, "STOP", "2nd unit has no ", Info, RetryCancel, true, " variable"},
    Entry{610, "STOP", "Unit is not a ", Info, RetryCancel, true},
    Entry{611, "FOR BETTER ACCURACY", "Cut ", Info, Buttons::OkCancel, true, " into short lengths (use Divide in EDIT)"},
    Entry{612, "FAULT", "There are too few units in the lattice for this request.", Stop},
    Entry{613, "FAULT", "Not used", Stop},
    Entry{614, "WARNING", "", Info, Buttons::Ok, true, " units will be treated as drifts"},
    Entry{616, "STOP", "", Info, Buttons::Ok, true, " Resetting central orbit"},
    Entry{617, "STOP", "", Info, Buttons::Ok, true, " Returning to Main Window"},
    Entry{618, "STOPPING", "Memory limitation", Info},
    Entry{619, "ABORTING", "Insufficient space in the memory to insert the extra thin lenses.", Info},
    Entry{620, "ABORTING", "", Info, Buttons::Ok, true, " orbit is already set"},
    Entry{622, "WARNING", "File may not execute.  File was made by a more recent version of KESTA.", Info},
    Entry{624, "FAULT", "End plate and/or laminations are too thick.", Info},
};
// clang-format on

constexpr std::size_t ComposedLength = 60;
// Bounds how much of a very long detail is copied. It is larger than ComposedLength, so the final
// cut to 60 is the one that shows in the text.
constexpr std::size_t DetailLength = 255;

}  // namespace

// Searches the table from the top. Code 510 with the detail "Quad" gives "Quad index is outside
// lattice", with Retry and Cancel. The detail is copied into the result, so the caller's text need
// not outlive the call.
MessageText ComposeMessage(int code, std::string_view detail)
{
    for (const Entry& entry : Table) {
        if (entry.Code != code) continue;
        // A fixed text leaves here at its full length. The one of code 606, for example, is far
        // longer than the 60 characters of a composed text.
        if (!entry.Composed) return {entry.Caption, std::string{entry.Before}, entry.Mark, entry.Choice};
        std::string text{entry.Before};
        text.append(detail.substr(0, DetailLength)).append(entry.After);
        // The cut falls on the end, so `After` suffers first: a detail of 50 characters with code
        // 501 makes 70, and "must be >0" is lost. Without the minimum, resize would pad a shorter
        // text with null characters.
        text.resize(std::min(text.size(), ComposedLength));
        return {entry.Caption, std::move(text), entry.Mark, entry.Choice};
    }
    // Reached by codes without an entry, such as 2 (NotFound). The empty caption is also a signal:
    // ComposeFileError recognises by it that the table had nothing and puts in a caption of its
    // own.
    return {"", "Action NOT completed", Icon::Information, Buttons::Ok};
}

platform::Answer ShowMessageCode(platform::Owner owner, int code, std::string_view detail)
{
    const MessageText message = ComposeMessage(code, detail);
    return platform::ShowMessage(owner, message.Caption, message.Text, message.Icon, message.Buttons);
}

// The cast selects the overload that takes an int. With the enumerator passed on unchanged, this
// function would call itself without end.
platform::Answer ShowMessageCode(platform::Owner owner, MessageCode code, std::string_view detail)
{
    return ShowMessageCode(owner, static_cast<int>(code), detail);
}

// The views returned refer to string literals, so callers may keep them.
std::string_view LatticeFaultText(FaultKind kind)
{
    // There is no default case, which lets a compiler that checks enumerations point out a kind
    // added without a text.
    switch (kind) {
        case FaultKind::NoLength: return "Lattice must contain at least ONE element with a finite length.";
        case FaultKind::TooManyUnits:
            // The limit is written into the text here, whereas ComposeFileError formats MaxUnits
            // into its own. A change of the limit has to be repeated in this sentence.
            return "The lattice may have at most 5000 units.  Please delete or combine units.";
        case FaultKind::NegativeLength: return "Elements cannot have negative lengths.";
        case FaultKind::NegativeGap:
            return "Pole gap can be zero (i.e. program ignores it), but it cannot be negative.";
        case FaultKind::UnknownType: return "This is not a recognisable element type.";
        case FaultKind::ZeroLength: return "Only drift spaces, thin lenses and multipole lenses can have zero length.";
        case FaultKind::BendsInBothPlanes:
            return "Dipoles are only permitted to bend in one plane (horizontal or vertical).";
        case FaultKind::RectangularBendTooStrong:
            return "Rectangular bend (RBEND) dipoles are limited to 1.4 radian.  Please sub-divide unit.";
        case FaultKind::SectorBendTooStrong:
            return "Sector bend (SBEND) dipoles are limited to 2.1 radian.  Please sub-divide unit.";
        case FaultKind::EdgeAngleTooLarge: return "Edge angles are restricted to the range +/- 0.7 radian.";
        // Read by the rule in this text, n = 3 has 2 × 3 = 6 poles and is a normal sextupole,
        // while n = -2 has four poles and is a skew quadrupole.
        case FaultKind::BadMultipoleOrder:
            return "The multipole order n is out of range.  2|n| = no. of poles ,where |n|<6 and >0. Negative n = "
                   "skew multipoles. Positive n = normal multipoles. 5=decap.,4=octup.,3=sextup.,2=quadrup., 1= "
                   "H-dipole, -1=V-dipole.";
        case FaultKind::TooManyBrackets: return "Too many brackets. Only 30 allowed";
        case FaultKind::NothingToClose: return "There is no bracket to close.";
        case FaultKind::UnreadableCode: return "Cannot decipher number of repetitions.";
        case FaultKind::CodeOutOfRange:
            return "Repetition number is out of range: -2= Mirror; -1= Invert; 0= Erase; 1 to 99= Number of "
                   "repetitions.";
        case FaultKind::NotClosed: return "One or more brackets are not closed.";
        case FaultKind::KeywordNotNormal:
            return "The element type is not written in the upper-case form that the check gives it.";
        case FaultKind::ExpansionTooLong: return "Expansion of the next bracket would overflow the memory.";
    }
    // Reached by a value that no case names. The caller then gets an empty text.
    return "";
}

// Works in three steps: the text of the cause, a caption if there is none yet, then the file's
// name. For NotFound and the name "ring.dat" the text becomes "File not found.", a line break and
// "ring.dat". Ok is not sorted out here; both ShowFileError overloads return before they call
// this.
MessageText ComposeFileError(IoResult result, std::string_view fileName)
{
    MessageText message;
    switch (result) {
        case IoResult::NotFound: message = {"FAULT", "File not found.", Stop}; break;
        case IoResult::MissingFolder: message = {"FAULT", "The folder for this file does not exist.", Stop}; break;
        case IoResult::IsFolder: message = {"FAULT", "This is a folder, not a file.", Stop}; break;
        case IoResult::NotRegularFile:
            message = {"FAULT", "This is not a regular file but a device or a pipe: it is neither read nor written.",
                       Stop};
            break;
        case IoResult::DiskFull: message = {"FAULT", "Disk write error.  The disk is full.", Stop}; break;
        case IoResult::TooLarge: message = {"FAULT", "This file is too large to be a file of KESTA.", Stop}; break;
        case IoResult::CannotRead: message = {"NO ACTION!", "No access.  The file cannot be read.", Stop}; break;
        case IoResult::EndsEarly:
            message = {"FAULT", "The file ends before its last value: it is damaged or cut short.", Stop};
            break;
        case IoResult::UnitCountOutOfRange:
            message = {"FAULT",
                       fmt::format("The number of units in line 6 is negative or more than the {} that a lattice "
                                   "holds: the file is damaged or no file of KESTA.",
                                   MaxUnits),
                       Stop};
            break;
        case IoResult::CarriageReturnLines:
            message = {"FAULT",
                       "Lines of this file end with a carriage return alone (CR), which KESTA does not read: "
                       "save it with CR LF or LF line ends.",
                       Stop};
            break;
        case IoResult::LinkLoop:
            message = {"FAULT", "The symbolic links of this name lead round in a loop, to no file.", Stop};
            break;
        case IoResult::NameTooLong:
            message = {"FAULT", "This name is longer than the file system allows for a file or a folder.", Stop};
            break;
        // The number of the result serves directly as a message code, so a result of value 101
        // would read "Disk write error.". A new result without a case above must therefore not
        // take the number of an unrelated entry. No detail is passed, so a composed entry would
        // show only its fixed parts.
        default: message = ComposeMessage(static_cast<int>(result)); break;
    }
    if (message.Caption.empty()) message.Caption = "FAULT";  // a cause that the table has no entry for
    // The name is added after the text is composed, so the cut to 60 characters does not touch it.
    if (!fileName.empty()) message.Text.append("\n").append(fileName);
    return message;
}

// Success returns at once, so callers can pass on the result of a file operation without testing
// it first.
void ShowFileError(platform::Owner owner, IoResult result, const std::filesystem::path& path)
{
    if (result == IoResult::Ok) return;
    // What TextOfPath returns lasts only to the end of this statement. That is enough, because
    // ComposeFileError copies the name into the message.
    const MessageText message = ComposeFileError(result, platform::TextOfPath(path).Text);
    platform::ShowMessage(owner, message.Caption, message.Text, message.Icon, message.Buttons);
}

void ShowFileError(platform::Owner owner, IoResult result)
{
    if (result == IoResult::Ok) return;
    // The empty name leaves out the second line, and the box shows the cause alone.
    const MessageText message = ComposeFileError(result, {});
    platform::ShowMessage(owner, message.Caption, message.Text, message.Icon, message.Buttons);
}

void ShowSeparatedNames(platform::Owner owner, const std::vector<SeparatedName>& separated,
                        const std::filesystem::path& path)
{
    if (separated.empty()) return;
    constexpr std::size_t Listed = 10;
    std::string text = fmt::format(
        "The file {} has names longer than the {} characters that a name holds. Cut, they would have made units with "
        "other values one family, so they were named:",
        platform::TextOfPath(path).Text, NameText::MaxLength);
    // At most ten names are listed, to keep the box to a bounded height. For 13 names the text has
    // ten lines and then "and 3 more.".
    for (std::size_t k = 0; k < separated.size() && k < Listed; ++k) {
        constexpr std::size_t Shown = 40;  // of a name of the file, which may be a line of any length
        const std::string_view inFile = separated[k].InFile;
        // A name of exactly 40 characters is shown whole; one of 41 shows its first 40 and "...".
        // For shorter names substr simply stops at their end.
        text += fmt::format("\n{}{}  is now  {}", inFile.substr(0, Shown), inFile.size() > Shown ? "..." : "",
                            Trim(separated[k].Given));
    }
    if (separated.size() > Listed) text += fmt::format("\nand {} more.", separated.size() - Listed);
    platform::ShowMessage(owner, "NOTICE", text, platform::Icon::Information);
}

// Each line begins with its line break, so the list can be put straight after a colon, as
// ShowRenamedFamilies does. An empty list gives an empty text, and 12 renames give ten lines and
// "and 2 more.".
std::string RenamedFamiliesList(const std::vector<FamilyRename>& renamed)
{
    constexpr std::size_t Listed = 10;
    std::string text;
    for (std::size_t k = 0; k < renamed.size() && k < Listed; ++k) {
        text += fmt::format("\n{}  is now  {}", Trim(renamed[k].From), Trim(renamed[k].To));
    }
    if (renamed.size() > Listed) text += fmt::format("\nand {} more.", renamed.size() - Listed);
    return text;
}

void ShowRenamedFamilies(platform::Owner owner, const std::vector<FamilyRename>& renamed,
                         const std::filesystem::path& path)
{
    // Without this test the box would appear with a sentence that ends in a colon and no list
    // after it.
    if (renamed.empty()) return;
    platform::ShowMessage(owner, "NOTICE",
                          fmt::format("The file {} gives one name to units with other values. Units of one name "
                                      "share all their values, so each other set of values was given a name of its "
                                      "own:{}",
                                      platform::TextOfPath(path).Text, RenamedFamiliesList(renamed)),
                          platform::Icon::Information);
}

// Tells two collisions apart. If the other family already bears the slice's name, only one family
// is being cut into that name: with family QF, other family QF1 and slice QF1, the first text
// appears. If the other family is QD instead, the slices of both would meet in one name, and the
// second text names both.
std::string SliceNamesMeetText(const Subdivision& cut)
{
    // All three are trimmed before the comparison, so that surrounding blanks cannot make equal
    // names look different.
    const std::string_view family = Trim(cut.Family), other = Trim(cut.OtherFamily), slice = Trim(cut.SliceName);
    return other == slice ? fmt::format("The end slice of {} would be named {}, which units with other values have.",
                                        family, slice)
                          : fmt::format("The end slices of {} and {} would both be named {}, but their values differ.",
                                        family, other, slice);
}

}  // namespace kesta::ui
