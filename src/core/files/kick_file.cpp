/*
 * Reads and writes a header, whose code tells the kind of kicks, and then a pair of values for
 * each unit. Reading collects everything in local variables and checks it against the lattice and
 * the kind in force before the model is touched. TransferHeader serves both directions, so header
 * fields are read in the order in which they are written.
 */
#include "core/files/kick_file.h"

#include <algorithm>
#include <vector>

#include "core/model/kicks.h"

namespace kesta {
namespace {

/// The last digit of a file's code is the place of its kind in this list.
constexpr std::array KickKinds = {Result::QuadrupoleKicks, Result::DipoleKicks, Result::SkewKicks};
// 350 stands for quadrupole kicks, 351 for dipole kicks and 352 for skew kicks.
constexpr int FirstCode = 350, LastCode = 352;

bool IsKindInForce(const ResultFlags& flags, int code)
{
    // Only the last digit counts, so a later code such as 361 still means dipole kicks. A negative
    // code leaves a negative remainder, which must not become an index.
    const int digit = code % 10;
    return digit >= 0 && digit < std::ssize(KickKinds) && flags[KickKinds[digit]];
}

}  // namespace

KickReadResult ReadKickFile(Model& model, const std::filesystem::path& path, const std::function<void()>& accepted)
{
    const FileContents file = ReadWholeFile(path);
    return file.Result == IoResult::Ok ? ReadKicks(model, file.Bytes, accepted) : KickReadResult{file.Result};
}

KickReadResult ReadKicks(Model& model, std::string_view bytes, const std::function<void()>& accepted)
{
    ValueReader lines{bytes};
    LatticeHeader header = model.Header;
    int code = 0;
    UnitCountField count;
    TransferHeader(lines, header, code, count);
    if (!lines.Ok()) return {lines.Result()};
    const int unitCount = count.Value;
    // Checked before the vector is sized, so a wrong or negative count from the file never decides
    // how much is allocated.
    if (unitCount != model.Lattice.UnitCount) return {.Mismatch = KickMismatch::UnitCount};

    std::vector<Kick> kicks(unitCount);
    for (Kick& kick : kicks) lines(kick.H, kick.V);
    if (!lines.Ok()) return {lines.Result()};

    const bool newer = code > LastCode;
    if (!IsKindInForce(model.State.ResultValid, code)) {
        return {.NewerVersion = newer, .Mismatch = KickMismatch::KickKind};
    }
    // The callback may clear results, so the kind in force is tested before it and the lattice is
    // marked valid after it.
    if (accepted) accepted();
    model.Header = header;
    std::ranges::copy(kicks, model.Orbit.KickArray.begin());
    model.State.ResultValid[Result::Lattice] = true;
    return {.NewerVersion = newer};
}

IoResult WriteKickFile(const Model& model, const std::filesystem::path& path)
{
    const Result kind = KickKindInForce(model.State.ResultValid).value_or(Result::DipoleKicks);
    const int code = FirstCode + static_cast<int>(std::ranges::find(KickKinds, kind) - KickKinds.begin());

    ValueWriter lines;
    TransferHeader(lines, model.Header, code, model.Lattice.UnitCount);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) lines(model.Orbit.KickArray[k].H, model.Orbit.KickArray[k].V);
    return lines.Save(path);
}

}  // namespace kesta
