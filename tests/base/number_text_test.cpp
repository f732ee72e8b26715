#include "base/number_text.h"

#include <gtest/gtest.h>

namespace kesta {
namespace {

TEST(NumberText, OneGrammarForAllInput)
{
    const std::pair<const char*, double> good[] = {{" +1.5 ", 1.5}, {"-.25", -0.25}, {"3.", 3}, {"1.2E-03\r", 1.2e-3}};
    for (const auto& [text, value] : good) EXPECT_EQ(ParseReal(text), value) << text;
    for (const char* text : {"", " ", "+", "+-1", "1,5", "1 5", "inf", "-nan", "1e999", "0x10", "1e"}) {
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
    EXPECT_EQ(Fixed(1e20, 5, 0), "100000000000000000000");
    EXPECT_EQ(Scientific(1.25, 1), "1.3E+00");
}

TEST(NumberText, FileFormHasSeventeenCharacters)
{
    EXPECT_EQ(FileReal(0.125), " 1.2500000000E-01");
    EXPECT_EQ(FileReal(-999), "-9.9900000000E+02");
    for (const double zero : {0.0, -0.0, -1e-100}) EXPECT_EQ(FileReal(zero), " 0.0000000000E+00");
}

TEST(NumberText, DecimalsGiveWayToDigitsAndSign)
{
    EXPECT_EQ(ChooseDecimalPlaces(123.456, 8, 4), 4);
    EXPECT_EQ(ChooseDecimalPlaces(12345.6, 8, 4), 2);
    EXPECT_EQ(ChooseDecimalPlaces(-12.3, 6, 4), 2);
    EXPECT_EQ(ChooseDecimalPlaces(1e20, 17, 10), 0);
}

}  // namespace
}  // namespace kesta
