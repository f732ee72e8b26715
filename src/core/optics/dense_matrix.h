#pragma once

#include <cassert>
#include <numeric>
#include <span>
#include <vector>

namespace kesta {

/// A matrix whose size is known only at run time, such as the response of monitors to correctors. Unlike `Matrix` it
/// is indexed from 0, as are the vectors that go with it. It is stored column after column and starts as zero.
class DenseMatrix {
public:
    DenseMatrix() = default;
    DenseMatrix(int rows, int columns) : rows_{rows}, columns_{columns}, elements_(std::size_t(rows) * columns) {}

    /// Ones on the diagonal.
    static DenseMatrix Identity(int rows, int columns)
    {
        DenseMatrix result{rows, columns};
        for (int i = 0; i < rows && i < columns; ++i) result(i, i) = 1;
        return result;
    }

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    double& operator()(int row, int column) { return elements_[Offset(row, column)]; }
    double operator()(int row, int column) const { return elements_[Offset(row, column)]; }

    std::span<double> Column(int column) { return std::span{elements_}.subspan(Offset(column), rows_); }
    std::span<const double> Column(int column) const { return std::span{elements_}.subspan(Offset(column), rows_); }

    bool operator==(const DenseMatrix&) const = default;

private:
    std::size_t Offset(int column) const
    {
        assert(column >= 0 && column < columns_);
        return std::size_t(column) * rows_;
    }
    std::size_t Offset(int row, int column) const
    {
        assert(row >= 0 && row < rows_);
        return Offset(column) + row;
    }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<double> elements_;
};

inline DenseMatrix TransposeMatrix(const DenseMatrix& m)
{
    DenseMatrix result{m.Columns(), m.Rows()};
    for (int j = 0; j < m.Columns(); ++j) {
        for (int i = 0; i < m.Rows(); ++i) result(j, i) = m(i, j);
    }
    return result;
}

inline double DotProduct(std::span<const double> a, std::span<const double> b)
{
    assert(a.size() == b.size());
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

/// sum += factor·term
inline void AddMultiple(std::span<double> sum, double factor, std::span<const double> term)
{
    assert(sum.size() == term.size());
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += factor * term[i];
}

}  // namespace kesta
