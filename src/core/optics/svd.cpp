// Reflections bring the matrix to bidiagonal form, and shifted QR sweeps then wear its upper diagonal away.
// See Golub and Van Loan, Matrix Computations, section 8.6.
#include "core/optics/svd.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numbers.h"

namespace kesta {
namespace {

constexpr int MaxIterations = 30;  // for each singular value; two or three are usual

bool IsNegligible(double x)
{
    return std::abs(x) < 1e-12;
}

/// The Householder reflection that folds the elements of a vector from index `first` on into that one element.
class Reflection {
public:
    Reflection(std::span<const double> vector, int first) : first_{first}, normal_(vector.begin() + first, vector.end())
    {
        const double length = std::sqrt(DotProduct(normal_, normal_));
        image_ = -std::copysign(length, normal_[0]);
        normal_[0] -= image_;
        const double halfSquare = length * std::abs(normal_[0]);
        if (halfSquare > 0) {
            const double scale = 1 / std::sqrt(halfSquare);
            for (double& element : normal_) element *= scale;
        }
    }

    /// What the element `first` becomes.
    double Image() const { return image_; }

    /// m := H·m, for the columns from `first` on.
    void ApplyFromLeft(DenseMatrix& m) const
    {
        for (int j = first_; j < m.Columns(); ++j) {
            const std::span<double> column = m.Column(j).subspan(first_);
            AddMultiple(column, -DotProduct(normal_, column), normal_);
        }
    }

    /// m := m·H
    void ApplyFromRight(DenseMatrix& m) const
    {
        std::vector<double> projections(m.Rows());
        for (int j = first_; j < m.Columns(); ++j) AddMultiple(projections, normal_[j - first_], m.Column(j));
        for (int j = first_; j < m.Columns(); ++j) AddMultiple(m.Column(j), -normal_[j - first_], projections);
    }

private:
    int first_;
    std::vector<double> normal_;  ///< of length √2, so that H = 1 − normal·normalᵀ
    double image_;
};

/// The first columns of the product of these reflections.
DenseMatrix Product(const std::vector<Reflection>& reflections, int rows, int columns)
{
    DenseMatrix product = DenseMatrix::Identity(rows, columns);
    for (auto h = reflections.rbegin(); h != reflections.rend(); ++h) h->ApplyFromLeft(product);
    return product;
}

/// The Givens rotation that turns (a, b) into (√(a² + b²), 0).
class Rotation {
public:
    Rotation(double a, double b)
    {
        if (const double radius = std::hypot(a, b); radius != 0) {
            cos_ = a / radius;
            sin_ = b / radius;
        }
    }

    void Apply(double& a, double& b) const
    {
        const double turned = cos_ * a + sin_ * b;
        b = cos_ * b - sin_ * a;
        a = turned;
    }

    void ApplyToColumns(DenseMatrix& m, int a, int b) const
    {
        const std::span<double> first = m.Column(a), second = m.Column(b);
        for (int i = 0; i < m.Rows(); ++i) Apply(first[i], second[i]);
    }

private:
    double cos_ = 1;
    double sin_ = 0;
};

/// A = U·B·Vᵀ with B upper bidiagonal, for a matrix with at least as many rows as columns.
class Bidiagonal {
public:
    explicit Bidiagonal(DenseMatrix a) : diagonal_(a.Columns()), upper_(a.Columns())
    {
        const int n = a.Columns();
        std::vector<Reflection> left, right;
        std::vector<double> row(n);
        for (int k = 0; k < n; ++k) {
            left.emplace_back(a.Column(k), k).ApplyFromLeft(a);
            diagonal_[k] = left.back().Image();
            if (k + 1 == n) break;
            for (int j = k + 1; j < n; ++j) row[j] = a(k, j);
            right.emplace_back(row, k + 1).ApplyFromRight(a);
            upper_[k + 1] = right.back().Image();
        }
        u_ = Product(left, a.Rows(), n);
        v_ = Product(right, n, n);
    }

    std::optional<Svd> Diagonalise() &&
    {
        for (int last = u_.Columns() - 1; last >= 0; --last) {
            if (!Isolate(last)) return std::nullopt;
            if (diagonal_[last] < 0) {
                diagonal_[last] = -diagonal_[last];
                for (double& element : v_.Column(last)) element = -element;
            }
        }
        return Svd{std::move(u_), std::move(diagonal_), std::move(v_)};
    }

private:
    /// Sweeps until the diagonal element `last` stands alone in its column.
    bool Isolate(int last)
    {
        for (int iteration = 0; iteration < MaxIterations; ++iteration) {
            const int first = SplitOffBlock(last);
            if (first == last) return std::isfinite(diagonal_[last]);
            Sweep(first, last);
        }
        return false;
    }

    /// The first row of the unreduced block that ends with row `last`.
    int SplitOffBlock(int last)
    {
        int first = last;
        for (; first > 0 && !IsNegligible(upper_[first]); --first) {
            if (IsNegligible(diagonal_[first - 1])) {
                ClearRow(first - 1, last);
                break;
            }
        }
        return first;
    }

    /// Rotates the only element of a row whose diagonal element vanishes into the rows below it.
    void ClearRow(int row, int last)
    {
        double stray = std::exchange(upper_[row + 1], 0);
        for (int k = row + 1; k <= last && !IsNegligible(stray); ++k) {
            const Rotation rotation{diagonal_[k], stray};
            rotation.Apply(diagonal_[k], stray);
            rotation.ApplyToColumns(u_, k, row);
            stray = 0;
            if (k < last) rotation.Apply(upper_[k + 1], stray);
        }
    }

    /// Wilkinson's shift: that eigenvalue of the block's last 2×2 minor of BᵀB which is nearer to its last element.
    double Shift(int first, int last) const
    {
        const double top = Square(diagonal_[last - 1]) + (last - 1 > first ? Square(upper_[last - 1]) : 0);
        const double bottom = Square(diagonal_[last]) + Square(upper_[last]);
        const double corner = diagonal_[last - 1] * upper_[last];
        const double half = (top - bottom) / 2;
        return bottom - Square(corner) / (half + std::copysign(std::hypot(half, corner), half));
    }

    /// One implicit QR step. Its first rotation raises a bulge beside the band; the others chase it out of the block.
    void Sweep(int first, int last)
    {
        double lead = Square(diagonal_[first]) - Shift(first, last);
        double bulge = diagonal_[first] * upper_[first + 1];
        for (int k = first; k < last; ++k) {
            const Rotation ofColumns{lead, bulge};
            if (k > first) ofColumns.Apply(upper_[k], bulge);
            bulge = 0;
            ofColumns.Apply(diagonal_[k], upper_[k + 1]);
            ofColumns.Apply(bulge, diagonal_[k + 1]);
            ofColumns.ApplyToColumns(v_, k, k + 1);

            const Rotation ofRows{diagonal_[k], bulge};
            ofRows.Apply(diagonal_[k], bulge);
            bulge = 0;
            ofRows.Apply(upper_[k + 1], diagonal_[k + 1]);
            if (k + 1 < last) ofRows.Apply(bulge, upper_[k + 2]);
            ofRows.ApplyToColumns(u_, k, k + 1);
            lead = upper_[k + 1];
        }
    }

    DenseMatrix u_, v_;
    std::vector<double> diagonal_;
    std::vector<double> upper_;  ///< element k stands above diagonal element k
};

}  // namespace

std::optional<Svd> SvdDecompose(const DenseMatrix& a)
{
    if (a.Rows() >= a.Columns()) return Bidiagonal{a}.Diagonalise();
    std::optional<Svd> svd = Bidiagonal{TransposeMatrix(a)}.Diagonalise();
    if (svd) std::swap(svd->U, svd->V);
    return svd;
}

std::vector<double> SvdBackSubstitute(const Svd& svd, std::span<const double> b)
{
    std::vector<double> x(svd.V.Rows());
    for (int j = 0; j < std::ssize(svd.W); ++j) {
        if (svd.W[j] != 0) AddMultiple(x, DotProduct(svd.U.Column(j), b) / svd.W[j], svd.V.Column(j));
    }
    return x;
}

}  // namespace kesta
