#pragma once

#include <algorithm>
#include <cmath>

namespace kesta {

/// Reads the column `to` of a table at the value `x` of its ascending column `from`: along straight lines between the
/// rows, and as the first or last row beyond them.
template <class Table, class Row>
double InterpolateInTable(const Table& table, double Row::*from, double Row::*to, double x)
{
    const auto above = std::ranges::upper_bound(table, x, {}, from);
    if (above == table.begin()) return table.front().*to;
    if (above == table.end()) return table.back().*to;
    const Row& low = *(above - 1);
    const Row& high = *above;
    return std::lerp(low.*to, high.*to, (x - low.*from) / (high.*from - low.*from));
}

}  // namespace kesta
