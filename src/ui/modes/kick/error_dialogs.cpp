#include "ui/modes/kick/error_dialogs.h"

#include <cmath>
#include <string>
#include <vector>

#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::AsFixed;
using platform::Button;
using platform::Columns;
using platform::Control;
using platform::Edit;
using platform::Group;
using platform::Note;
using platform::Static;

constexpr int SigmaCountId = 98, GradientSigmaCountId = 99;
constexpr double MaxTilt = 0.1;  // [rad]

const Button AddErrorButton{platform::IdOk, "Add error", true};

Edit CountField(int id, std::string label, double value)
{
    return Edit{id, std::move(label), AsFixed(value, 4), 8, 8};
}

Edit ValueField(int id, std::string label, double value)
{
    return Edit{id, std::move(label), AsFixed(value, 8), 12, 12};
}

Edit NameField(int id, std::string label, const NameText& name)
{
    return Edit{id, std::move(label), name.String(), 12, 12, platform::Holds::Text};
}

/// Two planes side by side: the labelled horizontal fields under "HORIZONTAL", the vertical ones under "VERTICAL",
/// then the fields of one value, which align with the horizontal ones. The headings stand over the fields.
Control PlaneColumns(std::vector<Control> horizontal, std::vector<Control> vertical, std::vector<Control> single)
{
    horizontal.insert(horizontal.begin(), Static{111, " ", "HORIZONTAL"});
    vertical.insert(vertical.begin(), Static{112, "", "VERTICAL"});
    for (Control& field : single) horizontal.push_back(std::move(field));
    return Columns{{std::move(horizontal), std::move(vertical)}};
}

Control NotesBox(std::vector<std::string> notes)
{
    std::vector<Control> controls;
    for (std::string& note : notes) controls.push_back(Note{std::move(note)});
    return Group{90, "NOTES:", std::move(controls)};
}

const char* const AddedLinearly = "Errors will be added linearly to any errors already in the file.";
const char* const Overlapping = "Overlapping error distributions will be added linearly.";
const char* const ByHand = "Point errors can be added directly by hand.";
const char* const SlicesDipole =
    "If random errors are applied to a unit that has been sub-divided, then each slice gets a different random error.";
const char* const SlicesGradient =
    "If random errors are applied to a unit that has been sub-divided, then each slice "
    "will receive a different random error.";

/// The numbers of a dialog, read in the order of `ids`; the first that cannot be read is named by `name`.
std::vector<double> ReadAll(Input& in, std::string_view name, std::initializer_list<int> ids)
{
    std::vector<double> values;
    for (const int id : ids) values.push_back(in.Real(name, id));
    return values;
}

void RequireTilt(Input& in, double tilt, int id)
{
    in.Require(
        std::abs(tilt) <= MaxTilt,
        {.Caption = "FAULT", .Text = "Sigma for tilt angles is limited to a maximum of  +/- 0.1 radian.", .Field = id});
}

/// Random sigmas are kept as magnitudes.
void Magnitudes(std::vector<double>& values)
{
    for (double& value : values) value = std::abs(value);
}

bool RandomDipole(platform::Owner owner, RandomDipoleErrors& s)
{
    Dialog dialog{
        "RANDOM  DIPOLE  ERRORS",
        {NotesBox({"Half the error will be attributed to each end of the magnet (except for axial shifts)",
                   AddedLinearly, Overlapping, ByHand, SlicesDipole}),
         CountField(SigmaCountId, "No. of sigma at which error distributions are truncated", s.SigmaCount),
         Group{91,
               "ANY COMBINATION:",
               {PlaneColumns({ValueField(102, "Sigma for kick error in all dipoles [rad]", s.KickSigmaH),
                              ValueField(106, "Sigma for transverse shifts of all quads [m]", s.QuadShiftSigmaH),
                              ValueField(109, "Sigma for kick in named unit/series[rad]", s.SeriesKickSigmaH)},
                             {ValueField(103, "", s.KickSigmaV), ValueField(107, "", s.QuadShiftSigmaV),
                              ValueField(110, "", s.SeriesKickSigmaV)},
                             {NameField(108, "Name of unit/series in which to apply error", s.SeriesName),
                              ValueField(104, "Sigma for axial shift of all dipoles [m]", s.AxialShiftSigma),
                              ValueField(105, "Sigma for transverse tilt of all dipoles [rad]", s.TiltSigma)})}}},
        {AddErrorButton, platform::CancelButton}};
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const double count = in.Real("# of sigma", SigmaCountId);
        std::vector<double> v = ReadAll(in, "error sigma", {102, 103, 104, 105, 106, 107, 109, 110});
        RequireTilt(in, v[3], 105);
        Magnitudes(v);
        return RandomDipoleErrors{.SigmaCount = std::abs(count),
                                  .KickSigmaH = v[0],
                                  .KickSigmaV = v[1],
                                  .AxialShiftSigma = v[2],
                                  .TiltSigma = v[3],
                                  .QuadShiftSigmaH = v[4],
                                  .QuadShiftSigmaV = v[5],
                                  .SeriesName = NameText{in.Text(108)},
                                  .SeriesKickSigmaH = v[6],
                                  .SeriesKickSigmaV = v[7]};
    });
    if (read) s = *read;
    return read.has_value();
}

bool SystematicDipole(platform::Owner owner, SystematicDipoleErrors& s)
{
    Dialog dialog{"SYSTEMATIC  DIPOLE ERRORS",
                  {NotesBox({"Half the error will be attributed to each end of the magnet (except for axial shifts)",
                             AddedLinearly, Overlapping, ByHand}),
                   Group{91,
                         "ANY COMBINATION:",
                         {PlaneColumns({ValueField(102, "Kick error in all dipoles [rad]", s.KickH),
                                        ValueField(106, "Transverse shift of all quadrupoles [m]", s.QuadShiftH),
                                        ValueField(109, "Kick error in named unit/series [rad]", s.SeriesKickH)},
                                       {ValueField(103, "", s.KickV), ValueField(107, "", s.QuadShiftV),
                                        ValueField(110, "", s.SeriesKickV)},
                                       {NameField(108, "Name of unit/series in which to apply error", s.SeriesName),
                                        ValueField(104, "Axial shift of all dipoles [m]", s.AxialShift),
                                        ValueField(105, "Transverse tilt of all dipoles [rad]", s.Tilt)})}}},
                  {AddErrorButton, platform::CancelButton}};
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const std::vector<double> v = ReadAll(in, "error limit", {102, 103, 104, 105, 106, 107, 109, 110});
        RequireTilt(in, v[3], 105);
        return SystematicDipoleErrors{.KickH = v[0],
                                      .KickV = v[1],
                                      .AxialShift = v[2],
                                      .Tilt = v[3],
                                      .QuadShiftH = v[4],
                                      .QuadShiftV = v[5],
                                      .SeriesName = NameText{in.Text(108)},
                                      .SeriesKickH = v[6],
                                      .SeriesKickV = v[7]};
    });
    if (read) s = *read;
    return read.has_value();
}

/// The notes of the gradient dialogs, with the centred line that says what their kicks are.
Control GradientNotes(bool randomErrors, bool skew)
{
    std::vector<std::string> notes{randomErrors ? "Half the error will be attributed to each end of the element."
                                                : "Half the error will be attributed to each end of the magnet.",
                                   AddedLinearly, Overlapping, ByHand};
    if (randomErrors) notes.emplace_back(SlicesGradient);
    Control box = NotesBox(std::move(notes));
    std::get<Group>(box.Item).Controls.push_back(Note{skew ? "Kicks = Int. norm. skew quad. grad. = delta(ksL) [m-1]"
                                                           : "Kicks = Int. norm. quad. grad. = delta(kL) [m-1]"});
    return box;
}

bool RandomQuadrupole(platform::Owner owner, RandomQuadrupoleErrors& s)
{
    Dialog dialog{"RANDOM  QUADRUPOLE ERRORS",
                  {GradientNotes(true, false),
                   CountField(GradientSigmaCountId, "No. of sigma at which distributions are truncated", s.SigmaCount),
                   Group{91,
                         "ANY COMBINATION:",
                         {ValueField(102, "Sigma for int. norm. quad. error in all dipoles", s.DipoleSigma),
                          ValueField(103, "Sigma for int. norm. quad. error in all quadrupoles", s.QuadrupoleSigma),
                          NameField(104, "Name of unit/series in which to apply errors", s.SeriesName),
                          ValueField(105, "Sigma for int. norm. quad. error in named unit/series", s.SeriesSigma)}}},
                  {AddErrorButton, platform::CancelButton}};
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const double count = in.Real("# of sigma", GradientSigmaCountId);
        std::vector<double> v = ReadAll(in, "error sigma", {102, 103, 105});
        Magnitudes(v);
        return RandomQuadrupoleErrors{.SigmaCount = std::abs(count),
                                      .DipoleSigma = v[0],
                                      .QuadrupoleSigma = v[1],
                                      .SeriesName = NameText{in.Text(104)},
                                      .SeriesSigma = v[2]};
    });
    if (read) s = *read;
    return read.has_value();
}

bool SystematicQuadrupole(platform::Owner owner, SystematicQuadrupoleErrors& s)
{
    Dialog dialog{"SYSTEMATIC  QUADRUPOLE  ERRORS",
                  {GradientNotes(false, false),
                   Group{91,
                         "ANY COMBINATION:",
                         {ValueField(102, "Integrated norm. quad. error in dipoles", s.InDipoles),
                          ValueField(103, "Integrated norm. quad. error in quadrupoles", s.InQuadrupoles),
                          NameField(104, "Name of unit/series in which to apply error", s.SeriesName),
                          ValueField(105, "Integrated norm. quad. error in unit/series", s.InSeries)}}},
                  {AddErrorButton, platform::CancelButton}};
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const std::vector<double> v = ReadAll(in, "error", {102, 103, 105});
        return SystematicQuadrupoleErrors{
            .InDipoles = v[0], .InQuadrupoles = v[1], .SeriesName = NameText{in.Text(104)}, .InSeries = v[2]};
    });
    if (read) s = *read;
    return read.has_value();
}

bool RandomSkew(platform::Owner owner, RandomSkewErrors& s)
{
    Dialog dialog{
        "RANDOM SKEW QUADRUPOLE ERRORS",
        {GradientNotes(true, true),
         CountField(GradientSigmaCountId, "No. of sigma at which distributions are truncated", s.SigmaCount),
         Group{91,
               "ANY COMBINATION:",
               {ValueField(106, "Sigma for tilt error in all units with a normal quadrupole gradient [rad]",
                           s.QuadTiltSigma),
                ValueField(107, "Sigma for vertical shifts of all units with normal sextupole gradients [m]",
                           s.SextupoleShiftSigma),
                ValueField(102, "Sigma for int. norm. skew quad. error in all dipoles", s.DipoleSigma),
                ValueField(103, "Sigma for int. norm. skew quad. error in all quadrupoles", s.QuadrupoleSigma),
                NameField(104, "Name of unit/series in which to apply errors", s.SeriesName),
                ValueField(105, "Sigma for int. norm. skew quad. error in named unit/series", s.SeriesSigma)}}},
        {AddErrorButton, platform::CancelButton}};
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const double count = in.Real("# of sigma", GradientSigmaCountId);
        std::vector<double> v = ReadAll(in, "error sigma", {106, 107, 102, 103, 105});
        Magnitudes(v);
        return RandomSkewErrors{.SigmaCount = std::abs(count),
                                .QuadTiltSigma = v[0],
                                .SextupoleShiftSigma = v[1],
                                .DipoleSigma = v[2],
                                .QuadrupoleSigma = v[3],
                                .SeriesName = NameText{in.Text(104)},
                                .SeriesSigma = v[4]};
    });
    if (read) s = *read;
    return read.has_value();
}

bool SystematicSkew(platform::Owner owner, SystematicSkewErrors& s)
{
    Dialog dialog{
        "SYSTEMATIC SKEW QUADRUPOLE ERRORS",
        {GradientNotes(false, true),
         Group{91,
               "ANY COMBINATION:",
               {ValueField(106, "Tilt in all units with a normal quadrupole grad. [rad]", s.QuadTilt),
                ValueField(107, "Vert. shift in all units with a normal sextupole grad. [m]", s.SextupoleShift),
                ValueField(102, "Int. norm. skew quad. kick in all dipoles", s.InDipoles),
                ValueField(103, "Int. norm. skew quad. kick in all quadrupoles", s.InQuadrupoles),
                NameField(104, "Name of unit/series in which to apply error", s.SeriesName),
                ValueField(105, "Int. norm. skew quad. kick in named unit/series", s.InSeries)}}},
        {AddErrorButton, platform::CancelButton}};
    const auto read = AskUntilValid(owner, dialog, [](Input& in) {
        const std::vector<double> v = ReadAll(in, "error", {106, 107, 102, 103, 105});
        return SystematicSkewErrors{.QuadTilt = v[0],
                                    .SextupoleShift = v[1],
                                    .InDipoles = v[2],
                                    .InQuadrupoles = v[3],
                                    .SeriesName = NameText{in.Text(104)},
                                    .InSeries = v[4]};
    });
    if (read) s = *read;
    return read.has_value();
}

}  // namespace

bool AskErrorSettings(platform::Owner owner, KickErrorSettings& settings, ErrorKind kind, bool randomErrors)
{
    switch (kind) {
        case ErrorKind::Dipole:
            return randomErrors ? RandomDipole(owner, settings.RandomDipole)
                                : SystematicDipole(owner, settings.SystematicDipole);
        case ErrorKind::Quadrupole:
            return randomErrors ? RandomQuadrupole(owner, settings.RandomQuadrupole)
                                : SystematicQuadrupole(owner, settings.SystematicQuadrupole);
        case ErrorKind::Skew:
            return randomErrors ? RandomSkew(owner, settings.RandomSkew)
                                : SystematicSkew(owner, settings.SystematicSkew);
    }
    return false;
}

}  // namespace kesta::ui
