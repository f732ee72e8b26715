#include "base/number_text.h"

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"

namespace kesta {
namespace {

/// A number as a writer wrote it, and the text it must be, blanks aside.
struct Written {
    std::string Text;
    std::string_view Expected;
};

void ExpectWritten(std::span<const Written> cases)
{
    for (const Written& c : cases) EXPECT_EQ(Trim(c.Text), c.Expected) << c.Expected;
}

TEST(NumberText, OneGrammarForAllInput)
{
    const std::pair<const char*, double> good[] = {{" +1.5 ", 1.5}, {"-.25", -0.25}, {"3.", 3}, {"1.2E-03\r", 1.2e-3}};
    for (const auto& [text, value] : good) EXPECT_EQ(ParseReal(text), value) << text;
    for (const char* text : {"", " ", "+", "+-1", "1,5", "1 5", "inf", "-nan", "1e999", "0x10", "1e"}) {
        EXPECT_FALSE(ParseReal(text)) << text;
    }
    // Below the least subnormal a number reads as zero, as one between two subnormals reads as the nearer; one
    // too large stays refused, however its digits place the point.
    const std::pair<const char*, double> tiny[] = {{"1e-400", 0},
                                                   {"-2.5E-400", 0},
                                                   {"0.0001e-320", 0},
                                                   {"123456e-330", 0},
                                                   {"1e-99999999999999999999", 0},
                                                   {"4e-320", 4e-320},
                                                   {"1000e-326", 1e-323}};
    for (const auto& [text, value] : tiny) EXPECT_EQ(ParseReal(text), value) << text;
    for (const char* text : {"1000000e303", "1e99999999999999999999", "0.001e312", "1e-400x", "-1e400"}) {
        EXPECT_FALSE(ParseReal(text)) << text;
    }
    EXPECT_EQ(ParseInteger(" +32767"), 32767);
    for (const char* text : {"32768", "1.0", ""}) EXPECT_FALSE(ParseInteger(text)) << text;
    EXPECT_EQ(ParseLongInteger("100000"), 100000);
}

TEST(NumberText, SaturatedCountsKeepTheirSign)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {" 250 ", 250},        {"99999", 32767},   {"-99999", -32768},  {"+123456789012345", 32767}, {"-0", 0},
        {"1.5", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"12a", std::nullopt}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseSaturatedInteger(text), expected) << text;
}

TEST(NumberText, HalvesRoundAwayFromZero)
{
    EXPECT_EQ(Fixed(0.125, 2), "0.13");
    EXPECT_EQ(Fixed(-2.5, 6, 0), "    -3");
    EXPECT_EQ(Fixed(-1e-9, 3), "0.000");
    EXPECT_EQ(Fixed(123456.5, 5, 0), "123457");  // a number too wide for its field is never cut
    EXPECT_EQ(Scientific(1.25, 1), "1.3E+00");
}

TEST(NumberText, FileFormHasSeventeenCharacters)
{
    EXPECT_EQ(FileReal(0.125), " 1.2500000000E-01");
    EXPECT_EQ(FileReal(-999), "-9.9900000000E+02");
    for (const double zero : {0.0, -0.0}) EXPECT_EQ(FileReal(zero), " 0.0000000000E+00");
    // What two exponent digits cannot hold has three, at either end, and reads back as what was written.
    EXPECT_EQ(FileReal(-1e-100), "-1.0000000000E-100");
    EXPECT_EQ(FileReal(1e-300), "1.0000000000E-300");
    EXPECT_EQ(FileReal(1e300), "1.0000000000E+300");
    EXPECT_EQ(FileReal(9.99999999999e-100), " 1.0000000000E-99");
    for (const double tiny : {1e-300, -2.5e-150, 4.9406564584124654e-324}) {
        EXPECT_EQ(ParseReal(FileReal(tiny)), tiny) << tiny;  // exact in ten decimals
    }
}

// Small results keep their digits: the radiation integral I5 of a low-emittance ring, 5.28E-07, is no 0.000001, a
// proton ring's energy loss no 0.00000000 keV and its energy spread no 0.000006.
TEST(NumberText, ANumberThatTheDecimalsWouldHideIsWrittenInScientificNotation)
{
    const struct {
        double Value;
        int Decimals;
        std::string_view Text;
    } cases[] = {
        {5.28e-7, 6, "  5.28000E-07"}, {-3.1e-12, 8, " -3.10000E-12"}, {5.7e-6, 6, "  5.70000E-06"},
        {1.5e-5, 6, "    0.000015"},   {0, 6, "    0.000000"},         {123.456, 6, "  123.456000"},
        {0.4, 0, "  4.00000E-01"},     {7, 0, "           7"},
    };
    for (const auto& c : cases) {
        const std::string text = FixedOrScientific(c.Value, 12, c.Decimals);
        EXPECT_EQ(text.size(), 12u) << c.Value;
        EXPECT_EQ(Trim(text), Trim(c.Text)) << c.Value;
        EXPECT_NEAR(*ParseReal(text), c.Value, std::abs(c.Value) * 1e-5 + 0.5e-6) << c.Value;
    }
}

// A unit length of 1e300 made a message of 300 digits, and an overflowed trace showed as "-nan".
TEST(NumberText, HugeNumbersAndNonNumbersStayShort)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Written cases[] = {
        {Fixed(1e300, 5), "1.00000E+300"},
        {Fixed(-2.5e20, 0), "-2.5E+20"},
        {Fixed(1e14, 2), "100000000000000.00"},
        {Fixed(1e300, 11, 5), "1.000E+300"},
        {Fixed(-1e16, 11, 5), "-1.0000E+16"},
        {Fixed(1e15, 17, 0), "1000000000000000"},
        {Fixed(-nan, 11, 5), "undefined"},
        {Fixed(nan, 4), "undefined"},
        {Fixed(-inf, 12, 6), "-infinite"},
        {Scientific(inf, 3), "infinite"},
        {FixedOrScientific(nan, 12, 6), "undefined"},
        {FittedNumber(1.79e308, 12, 4), "1.8E+308"},
        {FittedNumber(-3e13, 12, 4), "-3.00E+13"},
        {FittedNumber(-3e13, 17, 4), "-30000000000000.0"},
        {FittedNumber(123.456, 12, 4), "123.4560"},
    };
    ExpectWritten(cases);
}

// The average kinetic energy of 1e12 GeV/u showed as 1065808335687.99340820, digits beyond a double's, and the
// centroid of a small beam, or the rms of a corrected orbit, as zeros.
TEST(NumberText, NoDigitsBeyondADoublesAndNoZeroThatIsNotZero)
{
    const Written cases[] = {
        {Fixed(1065808335687.9934082, 8), "1065808335687.9934"},
        {Fixed(-123456789.123456789, 10), "-123456789.12345679"},
        {Fixed(0.5, 20), "0.50000000000000000000"},  // below 1 the decimals are the value's own
        {FittedNumber(1065808335687.9934082, 14, 8), "1065808335688"},
        {ShownNumber(-2.18e-7, 5), "-2.2E-07"},
        {ShownNumber(-5.77e-8, 6), "-5.77E-08"},
        {ShownNumber(1e-12, 8), "1.0000E-12"},
        {ShownNumber(0, 6), "0.000000"},
        {ShownNumber(0.0123, 6), "0.012300"},
        {ShownNumber(1e-120, 6), "0.000000"},  // below what scientific notation writes
        {FittedNumber(-2e-6, 8, 6), "-2.0E-06"},
        {FittedNumber(-0.123456, 8, 6), "-0.12346"},
    };
    ExpectWritten(cases);
}

TEST(NumberText, DecimalsGiveWayToDigitsAndSign)
{
    EXPECT_EQ(ChooseDecimalPlaces(123.456, 8, 4), 4);
    EXPECT_EQ(ChooseDecimalPlaces(12345.6, 8, 4), 2);
    EXPECT_EQ(ChooseDecimalPlaces(-12.3, 6, 4), 2);
    EXPECT_EQ(ChooseDecimalPlaces(1e20, 17, 10), 0);
}

// A box too narrow for a value shows a shorter form of it, never a narrowed one: each form reads back as the value
// within its last digit, and each is shorter than the one before.
TEST(NumberText, ShorterFormsKeepTheValueAsTheyShrink)
{
    const struct {
        double Value;
        int Decimals;
        std::vector<std::string_view> Forms;
    } cases[] = {
        {123456789.123,
         3,
         {"123456789.123", "123456789.12", "123456789.1", "123456789", "1.23E+08", "1.2E+08", "1E+08"}},
        {-1.3225806550e-14, 3, {"-1.3E-14", "-1E-14"}},
        {-5.14e-4, 6, {"-0.000514", "-0.00051", "-5E-04"}},  // never "-0.001" nor "0.00"
        {4.5, 2, {"4.50", "4.5", "5"}},
        {0, 4, {"0.0000", "0.000", "0.00", "0.0", "0"}},
        {std::numeric_limits<double>::quiet_NaN(), 4, {"undefined"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> forms = ShorterForms(c.Value, c.Decimals);
        EXPECT_EQ(std::vector<std::string>(c.Forms.begin(), c.Forms.end()), forms) << c.Value;
    }
}

// The tune diagram scaled to Qx 4.22999-4.23001 labelled both ends "4.2300", and a search page with steps of 0.0001
// rad labelled all nine rows "0.800": the labels take as many more decimals as tell their values apart.
TEST(NumberText, DecimalsTellDifferentValuesApart)
{
    const struct {
        std::vector<double> Values;
        int Decimals, Apart;
    } cases[] = {
        {{4.22999, 4.23001}, 4, 5},
        {{4.22999, 4.23, 4.23001}, 4, 5},
        {{0.8, 0.8001, 0.8002, 0.8003}, 3, 4},
        {{4.2, 4.5}, 4, 4},       // already apart: as many as asked for
        {{1.5, 1.5, 1.5}, 2, 2},  // equal values need nothing more
        {{1e-20, 2e-20}, 4, 20},
        {{1, 1 + 1e-10}, 0, 10},
        {{1, std::nextafter(1.0, 2.0)}, 0, 0},  // a rounding apart: alike, as no label could show it
    };
    for (const auto& c : cases) {
        const int d = DecimalsTellingApart(c.Values, c.Decimals);
        EXPECT_EQ(d, c.Apart) << c.Values.front();
        // One decimal fewer writes the two ends alike.
        if (d > c.Decimals) {
            EXPECT_EQ(Fixed(c.Values.front(), d - 1), Fixed(c.Values.back(), d - 1));
        }
    }
}

}  // namespace
}  // namespace kesta
