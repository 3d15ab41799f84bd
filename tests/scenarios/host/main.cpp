/* The host suite of the scenarios: every row of every table is one GoogleTest
   test, Scenario.Row, run by ctest in a process of its own. A row that runs
   under Wine only is listed and skipped with its reason. */
#include <gtest/gtest.h>

#include "tests/scenarios/host/backend.h"
#include "tests/scenarios/scenario.h"

namespace {

class RowTest : public ::testing::Test {
public:
    explicit RowTest(const ScenarioRow* row) : row(row) {}
    void TestBody() override
    {
        if (!(row->runs.on & PLATFORM_HOST)) GTEST_SKIP() << "Wine only: " << row->runs.why;
        BeginHostRow();
        if (!HasFatalFailure()) row->walk();
        EndHostRow();
    }

private:
    const ScenarioRow* row;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (const ScenarioRow& row : ScenarioRows()) {
        const ScenarioRow* p = &row;
        ::testing::RegisterTest(row.scenario.c_str(), row.row.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [p]() -> ::testing::Test* { return new RowTest(p); });
    }
    return RUN_ALL_TESTS();
}
