#include "core/optics/gauss_jordan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesta {
namespace {

struct Pivot {
    int Row = 0;
    int Column = 0;
    double Magnitude = 0;
};

/// The largest element in the rows and columns that have not had a pivot yet.
Pivot FindPivot(const DenseMatrix& a, const std::vector<int>& rows, const std::vector<int>& columns)
{
    Pivot pivot;
    for (const int column : columns) {
        for (const int row : rows) {
            const double magnitude = std::abs(a(row, column));
            if (magnitude >= pivot.Magnitude) pivot = {row, column, magnitude};
        }
    }
    return pivot;
}

}  // namespace

std::optional<std::vector<double>> GaussJordanElimination(DenseMatrix a, std::vector<double> b)
{
    const int size = a.Rows();
    assert(a.Columns() == size && std::ssize(b) == size);

    std::vector<int> rows(size);
    std::iota(rows.begin(), rows.end(), 0);
    std::vector<int> columns = rows;
    std::vector<int> rowOfUnknown(size);
    const double roundingNoise = size * std::numeric_limits<double>::epsilon() * FindPivot(a, rows, columns).Magnitude;

    while (!rows.empty()) {
        const Pivot pivot = FindPivot(a, rows, columns);
        if (pivot.Magnitude <= roundingNoise) return std::nullopt;
        std::erase(rows, pivot.Row);
        std::erase(columns, pivot.Column);
        rowOfUnknown[pivot.Column] = pivot.Row;

        // Divides the pivot's row by the pivot and removes its unknown from all other rows, one column at a time.
        const auto eliminate = [&](std::span<double> column) {
            const double scaled = column[pivot.Row] / a(pivot.Row, pivot.Column);
            AddMultiple(column, -scaled, a.Column(pivot.Column));
            column[pivot.Row] = scaled;
        };
        for (const int column : columns) eliminate(a.Column(column));
        eliminate(b);
    }

    std::vector<double> x(size);
    for (int j = 0; j < size; ++j) x[j] = b[rowOfUnknown[j]];
    if (!std::ranges::all_of(x, [](double value) { return std::isfinite(value); })) return std::nullopt;
    return x;
}

}  // namespace kesta
