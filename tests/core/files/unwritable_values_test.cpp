// A value that the lattice file could not read back, typed or read, would make every later save fail: it is refused
// where it comes in, and a save that meets one made by a calculation names where it stands.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/files/lattice_file.h"
#include "support/files.h"
#include "support/lattices.h"

namespace kesta {
namespace {

constexpr int HeaderLines = 6, RecordLines = 15;

/// Line `line` of a file, counted from 1, replaced.
std::string ReplaceLine(std::string bytes, int line, std::string_view text)
{
    std::size_t begin = 0;
    for (int k = 1; k < line; ++k) begin = bytes.find('\n', begin) + 1;
    return bytes.replace(begin, bytes.find('\r', begin) - begin, text);
}

std::string Compose(const Model& model)
{
    return ComposeLattice(DocumentOf(model)).Bytes();
}

// The length of unit 2 of fodo, as a file holds it and as it is typed. Before, every value in the left column
// was kept, and each save after it failed with "Invalid numeric format." and the path alone.
TEST(UnwritableValues, AValueIsKeptOnlyIfItsWrittenFormReadsBack)
{
    const struct {
        const char* text;
        bool kept;  ///< read from the file and typed alike, and then written and read back as it is
    } cases[] = {
        {"1.7975E+308", true},               // 1.7975000000E+308 reads back
        {"1.7976931348E+308", true},         // the largest value of 11 digits
        {"-1.7976931348E+308", true},        //
        {"1.79769313484E+308", true},        // written as 1.7976931348E+308
        {"1.79769313486E+308", false},       // written as 1.7976931349E+308, beyond the largest double
        {"1.7976931348623157E+308", false},  // the largest double
        {"-1.79769313486E+308", false},      //
        {"1.7976931349E+308", false},        // no double at all
        {"4.9406564584E-324", true},         // the smallest subnormal reads back
    };
    const Model fodo = test::LoadExample("fodo");
    const std::string file = Compose(fodo);
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseReal(text).has_value(), kept) << "typed into a cell or a field";

        Model model = fodo;
        const LatticeReadResult read = ReadLattice(model, ReplaceLine(file, HeaderLines + RecordLines + 3, text));
        if (!kept) {
            EXPECT_EQ(read.Result, IoResult::InvalidNumber);
            EXPECT_EQ(model.Lattice.UnitLength[2], fodo.Lattice.UnitLength[2]) << "the model is as it was";
            continue;
        }
        ASSERT_EQ(read.Result, IoResult::Ok);
        const double value = model.Lattice.UnitLength[2];
        EXPECT_EQ(value, *ParseReal(text));
        test::ScratchFolder folder;
        ASSERT_EQ(WriteLatticeFile(model, folder / "kept.lat"), IoResult::Ok);
        Model again = fodo;
        ASSERT_EQ(ReadLatticeFile(again, folder / "kept.lat").Result, IoResult::Ok);
        EXPECT_EQ(again.Lattice.UnitLength[2], *ParseReal(FileReal(value)));
        EXPECT_EQ(UnwritableValuePlace(model), "");
    }
}

// What a calculation leaves that no file can hold is found before anything is written, and named.
TEST(UnwritableValues, ASaveThatFailsOnAValueNamesItsUnitAndField)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        void (*spoil)(Model&, double);
        double value;
        const char* place;
    } cases[] = {
        {[](Model& m, double v) { m.Lattice.UnitLength[2] = v; }, inf, "the length of unit 2 (D015)"},
        {[](Model& m, double v) { m.Lattice.QuadGradient[1] = v; }, 1.79769313486e308, "the gradient of unit 1 (QF)"},
        {[](Model& m, double v) { m.Lattice.MagnetGap[11] = v; }, nan, "the half gap of unit 11 (QD)"},
        {[](Model& m, double v) { m.Beam.EmittanceH = v; }, -inf, "the horizontal emittance of the beam"},
        {[](Model& m, double v) { m.Start.TwissStartValues.DDx = v; }, nan, "the start value of dDx/ds of the beam"},
    };
    test::ScratchFolder folder;
    const Model fodo = test::LoadExample("fodo");
    ASSERT_EQ(WriteLatticeFile(fodo, folder / "ring.lat"), IoResult::Ok);
    const std::string old = ReadWholeFile(folder / "ring.lat").Bytes;
    for (const auto& [spoil, value, place] : cases) {
        Model model = fodo;
        spoil(model, value);
        EXPECT_EQ(WriteLatticeFile(model, folder / "ring.lat"), IoResult::InvalidNumber) << place;
        EXPECT_EQ(UnwritableValuePlace(model), place);
        EXPECT_TRUE(ReadWholeFile(folder / "ring.lat").Bytes == old) << place;
    }
}

}  // namespace
}  // namespace kesta
