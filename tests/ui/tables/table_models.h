// A model with data in every array that the tables show.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/model.h"

namespace kesta::ui {
struct TableKind;
}

namespace kesta::test {

/// A ring with its optics, orbits and sigma matrices that differ from unit to unit, and a condensed lattice of
/// three units behind the end slot, so that no column is all zeros.
Model TableModel();

/// A kind of table as the case of a test that holds every kind to one rule.
struct KindCase {
    DisplayKind Kind;
};

void PrintTo(const KindCase& c, std::ostream* os);

/// Every kind that a table describer serves.
std::vector<KindCase> KindCases();

/// The case's name in the test's, the same in every build.
std::string KindCaseName(const KindCase& c);

/// The absolute column of the first column whose heading begins with the line `top`, so that a test names a column
/// by what it holds, wherever its kind puts it; throws if there is none.
int ColumnHeaded(const ui::TableKind& table, std::string_view top);

}  // namespace kesta::test
