#include "platform/detail/wide_stroke.h"

#include <QImage>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace kesta::platform::detail {
namespace {

constexpr QRgb Paper = 0xff0000ff, Ink = 0xffffff00;

QImage Blank()
{
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

/// How much ink a pixel took, 0 to 1, by its blue, which the ink has none of.
double Inked(const QImage& image, int x, int y)
{
    return (qBlue(Paper) - qBlue(image.pixel(x, y))) / double(qBlue(Paper));
}

/// The straight line from `a` to `b` in `parts` equal segments.
std::vector<QLineF> Parts(QPointF a, QPointF b, int parts)
{
    std::vector<QLineF> segments;
    for (int i = 0; i < parts; ++i) segments.emplace_back(a + (b - a) * i / parts, a + (b - a) * (i + 1) / parts);
    return segments;
}

/// A line drawn in many pieces inks each pixel as the same line drawn whole: where two pieces meet, the pixels that
/// both reach take the ink once, not twice.
TEST(StrokeWide, InksAPixelOnceWhereSegmentsMeet)
{
    const struct {
        QPointF From, To;
    } lines[] = {{{10.3, 40.7}, {190.1, 40.7}}, {{15.2, 10.6}, {120.9, 110.3}}, {{100.5, 5.2}, {101.4, 115.8}}};
    for (const auto& line : lines) {
        QImage whole = Blank(), pieces = Blank();
        ASSERT_TRUE(StrokeWide(whole, whole.rect(), Ink, 3, Parts(line.From, line.To, 1)));
        ASSERT_TRUE(StrokeWide(pieces, pieces.rect(), Ink, 3, Parts(line.From, line.To, 37)));
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                ASSERT_NEAR(Inked(pieces, x, y), Inked(whole, x, y), 1.5 / 255) << x << ", " << y;
            }
        }
    }
}

/// Across a straight line the ink adds up to the pen's width, wherever the line falls between pixel centres, and its
/// end is round, reaching beyond the end point on the line's axis.
TEST(StrokeWide, InksThePensWidthWithRoundEnds)
{
    for (const double width : {2.0, 3.0, 6.0}) {
        for (const double y : {40.0, 40.25, 40.5, 40.8}) {
            QImage image = Blank();
            ASSERT_TRUE(StrokeWide(image, image.rect(), Ink, width, Parts({50, y}, {150, y}, 1)));
            for (const int x : {60, 100, 140}) {
                double sum = 0;
                int rows = 0;
                for (int row = 0; row < image.height(); ++row) {
                    sum += Inked(image, x, row);
                    rows += Inked(image, x, row) > 0;
                }
                // Each pixel's share is rounded twice to a 255th: once as coverage, once as it is blended.
                EXPECT_NEAR(sum, width, rows / 255.0) << "width " << width << " at y " << y;
            }
            const double r = width / 2;
            EXPECT_GT(Inked(image, static_cast<int>(std::floor(150 + 0.6 * r)), static_cast<int>(std::floor(y))), 0);
        }
    }
}

/// Nothing falls outside the clip, and an image whose pixels it does not write is left to the painter.
TEST(StrokeWide, KeepsToTheClipAndTheImagesItKnows)
{
    QImage image = Blank();
    const QRect clip(60, 20, 50, 60);
    ASSERT_TRUE(StrokeWide(image, clip, Ink, 4, Parts({0, 0}, {200, 120}, 9)));
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!clip.contains(x, y)) {
                ASSERT_EQ(image.pixel(x, y), Paper) << x << ", " << y;
            } else {
                inside += Inked(image, x, y) > 0;
            }
        }
    }
    EXPECT_GT(inside, 100);
    QImage other(20, 20, QImage::Format_RGB16);
    other.fill(Qt::white);
    const QImage before = other;
    EXPECT_FALSE(StrokeWide(other, other.rect(), Ink, 3, Parts({0, 0}, {20, 20}, 2)));
    EXPECT_EQ(other, before);
}

/// Each pixel takes the ink in proportion to its coverage, channel by channel, over whatever lay under it: on a paper
/// whose every pixel differs, crossed by a wide zigzag whose rows are long and short, covered whole and in part.
TEST(StrokeWide, LaysTheInkOnEachPixelByItsOwnCoverage)
{
    QImage image(203, 90, QImage::Format_RGB32);
    // No blue in the paper and all of it in the ink: the blue of a pixel is then its coverage, as it was rounded.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 13 + x * 3) & 255, 0));
    }
    const QImage paper = image.copy();  // the stroke writes the pixels that it finds, shared or not
    const QColor ink(250, 5, 255);
    std::vector<QLineF> zigzag;
    for (int i = 0; i < 14; ++i)
        zigzag.emplace_back(3 + i * 14.3, i % 2 ? 80.6 : 6.2, 3 + (i + 1) * 14.3, i % 2 ? 6.2 : 80.6);
    zigzag.emplace_back(5.5, 44.3, 199.2, 47.9);
    ASSERT_TRUE(StrokeWide(image, image.rect(), ink, 7, zigzag));
    // The same stroke laid in strips a few pixels wide, on black, which its blue takes alone.
    QImage strips(image.size(), QImage::Format_RGB32);
    strips.fill(Qt::black);
    for (int left = 0; left < strips.width(); left += 5) {
        ASSERT_TRUE(StrokeWide(strips, QRect(left, 0, 5, strips.height()), ink, 7, zigzag));
    }
    int whole = 0, part = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb under = paper.pixel(x, y), shown = image.pixel(x, y);
            const int a = qBlue(shown);
            // Where a strip's edge falls changes the last bit of a distance, and now and then the level.
            ASSERT_NEAR(a, qBlue(strips.pixel(x, y)), 1) << x << ", " << y;
            whole += a == 255, part += a > 0 && a < 255;
            // The share of each, rounded to a whole level, give or take the last one.
            const auto mixed = [a](int inked, int below) { return (inked * a + below * (255 - a)) / 255.0; };
            ASSERT_NEAR(qRed(shown), mixed(ink.red(), qRed(under)), 1) << x << ", " << y;
            ASSERT_NEAR(qGreen(shown), mixed(ink.green(), qGreen(under)), 1) << x << ", " << y;
            ASSERT_EQ(qAlpha(shown), 255);
            if (a == 0) {
                ASSERT_EQ(shown, under) << x << ", " << y;
            } else if (a == 255) {
                ASSERT_EQ(shown, ink.rgb()) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(whole, 1000);
    EXPECT_GT(part, 1000);
}

}  // namespace
}  // namespace kesta::platform::detail
