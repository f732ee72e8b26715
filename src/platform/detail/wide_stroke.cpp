#include "platform/detail/wide_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kesta::platform::detail {

namespace {

/// How much of each pixel of an area a stroke inks, 0 to 255, row by row as the image lies, with the span of each row
/// that the stroke reached: only those are read and cleared again, as a curve across a large screen touches a small
/// part of its box. Between strokes every pixel holds 0.
class Coverage {
public:
    void Reset(const QRect& area)
    {
        area_ = area;
        const std::size_t size = std::size_t(area.width()) * std::size_t(area.height());
        // What it held is all 0, as is what it gains; a run may reach eight pixels past the last.
        if (pixels_.size() < size + 8) pixels_.resize(size + 8);
        first_.assign(std::size_t(area.height()), area.right() + 1);
        last_.assign(std::size_t(area.height()), area.left() - 1);
    }

    /// Its rows as plain pointers, which a loop keeps at hand: the bytes that it writes might be any of the
    /// members, which it would read again after each otherwise.
    struct Rows {
        uchar* Pixels;
        int* First;
        int* Last;
        std::size_t Width;
        int Left, Top;

        /// The coverage of pixel `x` of row `y` onwards, which the stroke reaches up to `last`.
        uchar* Run(int x, int last, int y) const
        {
            const std::size_t row = std::size_t(y - Top);
            First[row] = std::min(First[row], x), Last[row] = std::max(Last[row], last);
            return Pixels + row * Width + std::size_t(x - Left);
        }
    };
    Rows View()
    {
        return {pixels_.data(), first_.data(), last_.data(), std::size_t(area_.width()), area_.left(), area_.top()};
    }

    /// Calls `row(x, y, coverage, count)` for the span of each row that the stroke reached, from the top, and
    /// clears it.
    template <class Row>
    void Take(Row row)
    {
        for (std::size_t i = 0; i < first_.size(); ++i) {
            if (last_[i] < first_[i]) continue;
            uchar* coverage = pixels_.data() + i * std::size_t(area_.width()) + std::size_t(first_[i] - area_.left());
            const int count = last_[i] - first_[i] + 1;
            row(first_[i], area_.top() + static_cast<int>(i), coverage, count);
            std::memset(coverage, 0, std::size_t(count));
        }
    }

private:
    QRect area_;
    std::vector<uchar> pixels_;  // kept from stroke to stroke, so that its memory is touched once
    std::vector<int> first_, last_;
};

/// The span of a row of pixel centres at height `y` (relative to the segment's start) that lies within `reach` of
/// the segment from (0, 0) along (ux, uy) for `length`: the segment's band and its two end discs, all convex, so one
/// span. False where the row misses.
bool SpanOnRow(double y, double ux, double uy, double length, double endX, double endY, double reach, double& low,
               double& high)
{
    low = HUGE_VAL, high = -HUGE_VAL;
    const auto disc = [&](double cx, double cy) {
        const double h2 = reach * reach - (y - cy) * (y - cy);
        if (h2 < 0) return;
        const double h = std::sqrt(h2);
        low = std::min(low, cx - h), high = std::max(high, cx + h);
    };
    disc(0, 0);
    disc(endX, endY);
    if (length > 0) {
        // Across: |x·nx + y·ny| <= reach, with (nx, ny) = (-uy, ux); along: 0 <= x·ux + y·uy <= length.
        double from = -HUGE_VAL, to = HUGE_VAL;
        const auto within = [&](double a, double lowest, double highest) {
            // a·x in [lowest, highest]
            if (std::abs(a) < 1e-12) {
                if (lowest > 0 || highest < 0) from = HUGE_VAL;
                return;
            }
            double x1 = lowest / a, x2 = highest / a;
            if (x1 > x2) std::swap(x1, x2);
            from = std::max(from, x1), to = std::min(to, x2);
        };
        within(-uy, -reach - y * ux, reach - y * ux);
        within(ux, -y * uy, length - y * uy);
        if (from <= to) low = std::min(low, from), high = std::max(high, to);
    }
    return low <= high;
}

/// The coverage, 0 to 255, of a pixel whose centre lies `distance` from a stroke that reaches to `reach`: all
/// within half a pixel of the stroke's edge, none beyond, and in between as far as it lies inside.
inline int Inked(float reach, float distance)
{
    return static_cast<int>(std::clamp((reach - distance) * 255.0F + 0.5F, 0.0F, 255.0F));
}

/// Keeps the larger coverage where a pixel is reached twice.
inline void Raise(uchar& coverage, int value)
{
    coverage = static_cast<uchar>(std::max<int>(coverage, value));
}

/// Inks pixels of a row across a band, the first `distance` (signed) from its middle line and each next `step` less,
/// for a band that reaches to `reach`.
class Across {
public:
    Across(float step, float reach) : step_(step)
    {
#ifdef __SSE2__
        lane_ = _mm_set_ps(3, 2, 1, 0), sign_ = _mm_set1_ps(-0.0F), far_ = _mm_set1_ps(reach);
        scale_ = _mm_set1_ps(255.0F), half_ = _mm_set1_ps(0.5F), zero_ = _mm_setzero_ps();
        steps_ = _mm_mul_ps(lane_, _mm_set1_ps(step)), four_ = _mm_set1_ps(4 * step), lanes_ = _mm_set1_ps(4);
#else
        reach_ = reach;
#endif
    }

    /// `count` pixels from `run` on.
    void operator()(uchar* run, int count, float distance) const
    {
#ifdef __SSE2__
        // Eight pixels at a time, those past the count masked off, so that they keep what they hold (the rows have
        // room for eight more): a steep segment's row is a few pixels wide.
        const __m128 end = _mm_set1_ps(static_cast<float>(count));
        const auto inked = [&](__m128 d, __m128 index) {
            __m128 v = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(far_, _mm_andnot_ps(sign_, d)), scale_), half_);
            v = _mm_and_ps(_mm_min_ps(_mm_max_ps(v, zero_), scale_), _mm_cmplt_ps(index, end));
            return _mm_cvttps_epi32(v);
        };
        __m128 index = lane_;
        for (int i = 0; i < count; i += 8, distance -= 8 * step_) {
            const __m128 d0 = _mm_sub_ps(_mm_set1_ps(distance), steps_);
            const __m128 d1 = _mm_sub_ps(d0, four_);
            const __m128 next = _mm_add_ps(index, lanes_);
            const __m128i words = _mm_packs_epi32(inked(d0, index), inked(d1, next));
            index = _mm_add_ps(next, lanes_);
            auto* at = reinterpret_cast<__m128i*>(run + i);
            _mm_storel_epi64(at, _mm_max_epu8(_mm_loadl_epi64(at), _mm_packus_epi16(words, words)));
        }
#else
        for (int i = 0; i < count; ++i, distance -= step_) Raise(run[i], Inked(reach_, std::abs(distance)));
#endif
    }

private:
    float step_;
#ifdef __SSE2__
    __m128 lane_, sign_, far_, scale_, half_, zero_, steps_, four_, lanes_;
#else
    float reach_;
#endif
};

/// The whole numbers next below and next above `value`, which lies within a screen's width of the area: shifted to
/// be positive, truncation finds them without a branch.
constexpr double Shift = 1 << 20;

inline int Floor(double value)
{
    return static_cast<int>(value + Shift) - static_cast<int>(Shift);
}

inline int Ceil(double value)
{
    return -Floor(-value);
}

/// Inks the pixels of `area` that one segment reaches.
void Cover(const Coverage::Rows& coverage, const QRect& area, const QLineF& segment, double radius)
{
    const double x0 = segment.x1(), y0 = segment.y1();
    const double endX = segment.x2() - x0, endY = segment.y2() - y0;
    double length = std::hypot(endX, endY);
    double ux = 0, uy = 0;
    if (length > 1e-9) {
        ux = endX / length, uy = endY / length;
    } else {
        length = 0;
    }
    const double reach = radius + 0.5;  // beyond it a pixel takes nothing
    const double reach2 = reach * reach;
    const double top0 = area.top(), bottom0 = area.bottom();
    const double highest = std::clamp(std::min(y0, y0 + endY) - reach - 0.5, top0, bottom0 + 1);
    const double lowest = std::clamp(std::max(y0, y0 + endY) + reach - 0.5, top0 - 1, bottom0);
    const int top = Ceil(highest), bottom = Floor(lowest);
    if (top > bottom) return;
    // The pixels of row py from `low` to `high` (relative to the segment's start), or none.
    const double left = area.left(), right = area.right();
    const auto span = [&](int py, double low, double high, int& first, int& last) {
        first = Ceil(std::clamp(x0 + low - 0.5, left, right + 1));
        last = Floor(std::clamp(x0 + high - 0.5, left - 1, right));
        return first <= last ? coverage.Run(first, last, py) : nullptr;
    };
    // Where a row crosses the band alone, away from the ends, a pixel lies from the segment as far as from its
    // line, |ux·y − uy·x| with x and y relative to the start, and the band's edges move along the rows by ux / uy.
    // A row does so where both edges project onto the segment: y / uy lies `reach`·|ux / uy| within its ends.
    int bandTop = bottom + 1, bandBottom = bottom;
    const bool steep = std::abs(uy) > 1e-6;
    const double across = steep ? reach / std::abs(uy) : 0, slope = steep ? ux / uy : 0;
    if (steep) {
        const double inset = across * std::abs(ux), margin = 1e-7;
        double from = inset * uy, to = (length - inset) * uy;
        if (from > to) std::swap(from, to);
        from = std::max(from + margin + y0 - 0.5, highest), to = std::min(to - margin + y0 - 0.5, lowest);
        if (from <= to) bandTop = Ceil(from), bandBottom = Floor(to);
    }
    const auto general = [&](int py) {
        const double y = py + 0.5 - y0;
        double low = 0, high = 0;
        if (!SpanOnRow(y, ux, uy, length, endX, endY, reach, low, high)) return;
        int first = 0, last = 0;
        uchar* run = span(py, low, high, first, last);
        if (run == nullptr) return;
        for (int px = first; px <= last; ++px, ++run) {
            const double x = px + 0.5 - x0;
            const double t = std::clamp(x * ux + y * uy, 0.0, length);
            const double ex = x - t * ux, ey = y - t * uy;
            const double d2 = ex * ex + ey * ey;
            if (d2 < reach2) Raise(*run, Inked(static_cast<float>(reach), static_cast<float>(std::sqrt(d2))));
        }
    };
    for (int py = top; py < std::min(bandTop, bottom + 1); ++py) general(py);
    const Across ink(static_cast<float>(uy), static_cast<float>(reach));
    // Along the band's rows its edges move by `slope` and the distance of a row's first pixel by ux.
    double edge = x0 + slope * (bandTop + 0.5 - y0) - across - 0.5, middle = ux * (bandTop + 0.5 - y0) + uy * x0;
    const double width = 2 * across;
    for (int py = bandTop; py <= bandBottom; ++py, edge += slope, middle += ux) {
        const int first = Ceil(std::max(edge, left)), last = Floor(std::min(edge + width, right));
        if (first > last) continue;
        // The signed distance falls by uy from one pixel to the next.
        ink(coverage.Run(first, last, py), last - first + 1, static_cast<float>(middle - uy * (first + 0.5)));
    }
    for (int py = std::max(top, bandBottom + 1); py <= bottom; ++py) general(py);
}

/// An opaque `ink` laid with coverage `a` (0..255) on `under`, two channels at a time, each rounded as x / 255 is.
inline QRgb Blend(QRgb ink, QRgb under, uint a)
{
    const uint rest = 255 - a;
    uint redBlue = (ink & 0xff00ff) * a + (under & 0xff00ff) * rest;
    uint alphaGreen = (ink >> 8 & 0xff00ff) * a + (under >> 8 & 0xff00ff) * rest;
    redBlue = (redBlue + 0x800080 + (redBlue >> 8 & 0xff00ff)) >> 8 & 0xff00ff;
    alphaGreen = (alphaGreen + 0x800080 + (alphaGreen >> 8 & 0xff00ff)) & 0xff00ff00;
    return redBlue | alphaGreen;
}

/// Lays `ink` on a row of pixels with the coverage of each, as `Blend` does.
void LayInk(QRgb* pixel, const uchar* cover, int count, QRgb ink)
{
    int i = 0;
#ifdef __SSE2__
    // Sixteen pixels at a time, most of them between the curve's crossings or inside it, and the rest four at a
    // time: in lanes of 16 bits, each channel is `Blend`'s sum and rounding to the bit.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(static_cast<char>(0xff));
    const __m128i inks = _mm_set1_epi32(static_cast<int>(ink)), wide = _mm_unpacklo_epi8(inks, zero);
    const __m128i most = _mm_set1_epi16(255), half = _mm_set1_epi16(0x80);
    const auto blend = [&](__m128i under, __m128i a) {
        // a: the coverage of each of two pixels in its four lanes.
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(wide, a), _mm_mullo_epi16(under, _mm_sub_epi16(most, a)));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, half), _mm_srli_epi16(sum, 8)), 8);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero)) == 0xffff) continue;
        auto* at = reinterpret_cast<__m128i*>(pixel + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(c, full)) == 0xffff) {
            for (int k = 0; k < 4; ++k) _mm_storeu_si128(at + k, inks);
            continue;
        }
        // The coverage of each pixel in the four bytes of its channels.
        const __m128i low = _mm_unpacklo_epi8(c, c), high = _mm_unpackhi_epi8(c, c);
        const __m128i quads[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                                  _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
        for (int k = 0; k < 4; ++k) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(quads[k], zero)) == 0xffff) continue;
            const __m128i under = _mm_loadu_si128(at + k);
            const __m128i first = blend(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(quads[k], zero));
            const __m128i second = blend(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(quads[k], zero));
            _mm_storeu_si128(at + k, _mm_packus_epi16(first, second));
        }
    }
#endif
    for (; i < count; ++i) {
        const uint a = cover[i];
        if (a == 255) {
            pixel[i] = ink;
        } else if (a != 0) {
            pixel[i] = Blend(ink, pixel[i], a);
        }
    }
}

}  // namespace

bool StrokeWide(QImage& image, const QRect& clip, QColor colour, double width, std::span<const QLineF> segments)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    if (segments.empty()) return true;
    const double radius = width / 2;
    QRectF reached;
    for (const QLineF& segment : segments) {
        if (!std::isfinite(segment.x1() + segment.y1() + segment.x2() + segment.y2())) return false;
        reached |= QRectF(segment.p1(), segment.p2()).normalized();
    }
    const double reach = radius + 1;
    const QRect area = clip & image.rect() & reached.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    if (area.isEmpty()) return true;

    static Coverage coverage;  // windows paint on one thread
    coverage.Reset(area);
    const Coverage::Rows rows = coverage.View();
    for (const QLineF& segment : segments) Cover(rows, area, segment, radius);

    // The painter draws into the same pixels, so they are written where it would write them, never copied.
    uchar* bits = const_cast<uchar*>(image.constBits());
    const qsizetype stride = image.bytesPerLine();
    const QRgb ink = colour.rgb() | 0xff000000;
    coverage.Take([&](int left, int y, const uchar* cover, int count) {
        LayInk(reinterpret_cast<QRgb*>(bits + y * stride) + left, cover, count, ink);
    });
    return true;
}

}  // namespace kesta::platform::detail
