/*
 * Turns the outcome of a particle or map file read into the text of a message box and shows it.
 * ShowParticleFileRead asks ParticleFileMessage for the box; that looks first for a refusal,
 * worded by RefusalText, then for particles left out, worded by LeftOut, and gives no box when
 * neither applies. A store that filled up is reported apart from this, by a message code.
 */
#include "ui/tracking/particle_file_messages.h"

#include <fmt/format.h>

#include "platform/file_dialog.h"

namespace kesta::ui {
namespace {

constexpr std::string_view Layouts = "a point file has 6 numbers for each particle, a map file 10";

// A clause without a closing stop, because both users carry on after it: the refusal adds a full
// stop, the notice a semicolon and the number read.
std::string LeftOut(const ParticleFileRead& read)
{
    return fmt::format(
        "{} {} with values that are not finite numbers (such as NaN or inf) {} left out, the first "
        "on line {}",
        read.Skipped, read.Skipped == 1 ? "particle" : "particles", read.Skipped == 1 ? "was" : "were",
        read.FirstSkippedLine);
}

std::string RefusalText(const ParticleFileRead& read)
{
    using F = ParticleFileFault;
    switch (read.Fault) {
        case F::Empty: return "The file is empty.";
        case F::NoParticle:
            return read.Skipped == 0 ? std::string{"The file holds no particle."}
                                     : fmt::format("The file holds no particle that can be read: {}.", LeftOut(read));
        case F::Damaged: return fmt::format("Line {} holds a control byte: the file is damaged.", read.Line);
        case F::NotANumber: return fmt::format("Line {}: \"{}\" is not a number.", read.Line, read.Word);
        case F::NotAColour:
            return fmt::format("Line {}: the colour \"{}\" is not a whole number.", read.Line, read.Word);
        case F::MomentumBelowLimit:
            return fmt::format("Line {}: the momentum deviation {} is not above -1.", read.Line, read.Word);
        case F::Layout:
            return fmt::format("Line {} ends a particle begun above it and goes on with another: {}.", read.Line,
                               Layouts);
        case F::Incomplete:
            return fmt::format("The file ends inside the particle begun on line {}: {}.", read.Line, Layouts);
        // Neither value has a sentence here, so the result is empty; StoreFull is reported by
        // ShowParticleFileRead.
        case F::None:
        case F::StoreFull: break;
    }
    return {};
}

}  // namespace

std::optional<MessageText> ParticleFileMessage(const ParticleFileRead& read, bool map, std::string_view fileName)
{
    MessageText message;
    // The refusal is tested first, so a refused read with skipped particles gets the FAULT box and
    // not the NOTICE.
    if (Refused(read)) {
        message = {"FAULT", RefusalText(read), platform::Icon::Stop};
    } else if (read.Skipped > 0) {
        message = {"NOTICE",
                   fmt::format("{}; {} {} read.", LeftOut(read), read.Read,
                               map ? (read.Read == 1 ? "point was" : "points were")
                                   : (read.Read == 1 ? "particle was" : "particles were")),
                   platform::Icon::Information};
    } else {
        return std::nullopt;
    }
    // The name goes on a line of its own; an empty name adds no blank line.
    if (!fileName.empty()) message.Text.append("\n").append(fileName);
    return message;
}

void ShowParticleFileRead(platform::Owner owner, const ParticleFileRead& read, bool map,
                          const std::filesystem::path& path)
{
    if (const auto message = ParticleFileMessage(read, map, platform::TextOfPath(path).Text)) {
        platform::ShowMessage(owner, message->Caption, message->Text, message->Icon, message->Buttons);
    }
    // Independent of the box above: a read that left out particles and also filled the store shows
    // two boxes, one after the other.
    if (read.Fault == ParticleFileFault::StoreFull) ShowMessageCode(owner, MessageCode::MemoryLimitation);
}

}  // namespace kesta::ui
