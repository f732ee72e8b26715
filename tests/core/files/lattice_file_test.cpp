#include "core/files/lattice_file.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(LatticeFile, ExamplesAreWrittenBackByteForByte)
{
    for (const char* name : {"big5000", "combfunc", "coupled", "dba", "fodo", "line", "rbend"}) {
        const Model model = test::LoadExample(name);
        EXPECT_TRUE(model.State.LatticeCheckedOk) << name;
        EXPECT_TRUE(ComposeLattice(DocumentOf(model)).Bytes() == ReadWholeFile(test::ExamplePath(name)).Bytes) << name;
    }
}

}  // namespace
}  // namespace kesta
