/*
 * Translates between kinds of statistics run and their two-letter codes through one table,
 * searched in either direction, and picks which of the three sample vectors a kind uses.
 */
#include "core/model/statistics_data.h"

#include <array>
#include <utility>

namespace kesta {
namespace {

constexpr std::array<std::pair<StatisticsKind, std::string_view>, 6> Codes{{
    {StatisticsKind::Trajectories, "TS"},
    {StatisticsKind::ClosedOrbits, "CS"},
    {StatisticsKind::CorrectedOrbits, "CC"},
    {StatisticsKind::LineModulation, "ES"},
    {StatisticsKind::RingModulation, "BS"},
    {StatisticsKind::Coupling, "JS"},
}};

}  // namespace

// The match is exact, so "ts" finds nothing.
std::optional<StatisticsKind> StatisticsKindOf(std::string_view code)
{
    for (const auto& [kind, name] : Codes) {
        if (name == code) return kind;
    }
    return std::nullopt;
}

std::string_view StatisticsCode(StatisticsKind kind)
{
    for (const auto& [k, name] : Codes) {
        if (k == kind) return name;
    }
    return {};
}

std::vector<StatisticsSample>& DataSetOf(StatisticsData& data, StatisticsKind kind)
{
    switch (kind) {
        case StatisticsKind::Trajectories:
        case StatisticsKind::ClosedOrbits:
        case StatisticsKind::CorrectedOrbits: return data.OrbitStatistics;
        case StatisticsKind::LineModulation:
        case StatisticsKind::RingModulation: return data.GradientStatistics;
        // Leaves the switch for the return below it, which gives the function a value on every
        // path.
        case StatisticsKind::Coupling: break;
    }
    return data.CouplingStatistics;
}

const std::vector<StatisticsSample>& DataSetOf(const StatisticsData& data, StatisticsKind kind)
{
    // Casting const away is sound here because the other overload merely selects a member and
    // writes nothing.
    return DataSetOf(const_cast<StatisticsData&>(data), kind);
}

}  // namespace kesta
