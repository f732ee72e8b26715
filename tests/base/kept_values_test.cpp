/*
 * Checks that scope guards put variables back, or run an undo action, when a scope is left by
 * return or by exception.
 */
#include "base/kept_values.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace kesta {
namespace {

TEST(KeptValues, GivesBackWhatWasChangedOnAReturnAndOnAnException)
{
    std::vector<double> strengths{1, 2, 3};
    double chromaticity = -1.5;
    const auto change = [&](bool fail) {
        // Has to be constructed before the changes, since it restores the values held at this
        // point.
        const KeptValues kept{strengths, chromaticity};
        strengths.assign(3, 0);
        chromaticity = 7;
        if (fail) throw std::runtime_error{"stopped"};
        // Gives 0 + 7, which shows that the changes were in force inside the scope.
        return strengths[0] + chromaticity;  // read before the values come back
    };
    EXPECT_EQ(change(false), 7);
    EXPECT_EQ(strengths, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(chromaticity, -1.5);
    EXPECT_THROW(change(true), std::runtime_error);
    EXPECT_EQ(strengths, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(chromaticity, -1.5);
}

TEST(Undo, UndoesOnAReturnAndOnAnExceptionUnlessTheChangeIsKept)
{
    std::vector<int> undone;
    const auto run = [&](int id, bool keep, bool fail) {
        Undo undo{[&] { undone.push_back(id); }};
        if (fail) throw std::runtime_error{"stopped"};
        // Run 2 gets here and keeps its change; run 3 throws earlier, so its undo still runs.
        if (keep) undo.Keep();
    };
    run(1, false, false);
    run(2, true, false);
    EXPECT_THROW(run(3, false, true), std::runtime_error);
    EXPECT_EQ(undone, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace kesta
