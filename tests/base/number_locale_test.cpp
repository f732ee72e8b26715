#include <clocale>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace kesta {
namespace {

/// The numeric conventions of a German desktop: a decimal comma and dots between thousands.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

/// Sets the C and C++ locales of a decimal-comma desktop for as long as it lives, as the window system does at
/// start-up, and puts back the classic ones.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new DecimalComma)))
    {
        // Where the machine has a German locale the C library takes it too; otherwise the C++ locale alone shows it.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        std::locale::global(previous_);
    }

private:
    std::locale previous_;
};

/// Files, cells and dialogs read and write numbers alike whatever the desktop's locale: the point stays the
/// decimal separator and a comma is refused, in both directions.
TEST(NumberText, ReadAndWrittenAlikeUnderADecimalCommaLocale)
{
    const std::string classicFile = FileReal(1234.5678), classicFixed = Fixed(-0.125, 10, 4);
    const DecimalCommaLocale german;
    EXPECT_EQ(FileReal(1234.5678), classicFile);
    EXPECT_EQ(FileReal(1234.5678), " 1.2345678000E+03");
    EXPECT_EQ(Fixed(-0.125, 10, 4), classicFixed);
    EXPECT_EQ(Scientific(6.02e23, 2), "6.02E+23");
    EXPECT_EQ(ParseReal(" 1.2345678000E+03"), 1234.5678);
    EXPECT_EQ(ParseReal("0.5"), 0.5);
    EXPECT_FALSE(ParseReal("0,5"));
    EXPECT_FALSE(ParseReal("1.234,5"));
    EXPECT_EQ(ParseInteger("1234"), 1234);
    EXPECT_FALSE(ParseInteger("1.234"));
}

}  // namespace
}  // namespace kesta
