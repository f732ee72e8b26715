#include "core/matching/searches.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace kesta {
namespace {

double Sq(double x)
{
    return x * x;
}

/// Variables on a box with a merit of their values alone, so that any recorded point can be judged afresh.
struct Bowl {
    std::vector<double> X, Lower, Upper, Steps, Centre;
    std::function<double(const std::vector<double>&)> F = [this](const std::vector<double>& x) {
        double s = 0;
        for (size_t j = 1; j < x.size(); ++j) s += (x[j] - Centre[j]) * (x[j] - Centre[j]) * static_cast<double>(j);
        return s;
    };
    int Evaluations = 0;

    bool Allowed(int j, double x) const { return x >= Lower[j] && x <= Upper[j]; }

    SearchProblem Problem()
    {
        return {.VariableCount = static_cast<int>(X.size()) - 1,
                .StepOf = [this](int j) { return Steps[j]; },
                .Step = [this](int j, double d) { return Allowed(j, X[j] + d) && (X[j] += d, true); },
                .Set = [this](int j, double x) { return Allowed(j, x) && (X[j] = x, true); },
                .Read = [this](int j) { return X[j]; },
                .Merit =
                    [this] {
                        ++Evaluations;
                        return F(X);
                    }};
    }
};

Bowl ThreeVariables()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {.X = {0, 0, 0, 0},
            .Lower = {0, -inf, -inf, -inf},
            .Upper = {0, inf, inf, inf},
            .Steps = {0, 0.1, 0.2, 0.05},
            .Centre = {0, 0.37, -1.2, 2.5}};
}

TEST(Searches, BothReachTheMinimumOfABowl)
{
    for (const bool simplex : {false, true}) {
        Bowl bowl = ThreeVariables();
        // The direct search keeps its steps; as a user does, divide them by 10 when a cycle no longer improves.
        double previous = std::numeric_limits<double>::infinity();
        const SearchReports reports{.CycleStart = [&](double m) {
            if (m >= previous) {
                for (double& step : bowl.Steps) step /= 10;
            }
            previous = m;
        }};
        const SearchOutcome outcome =
            simplex ? RunSimplexSearch(bowl.Problem()) : RunDirectSearch(bowl.Problem(), reports);
        EXPECT_EQ(outcome.End, SearchEnd::Matched) << simplex;
        EXPECT_LT(outcome.Merit, MatchedMerit);
        EXPECT_EQ(outcome.Merit, bowl.F(bowl.X));  // the merit told is that of the point left
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(bowl.X[j], bowl.Centre[j], 1e-7) << simplex << j;
    }
}

TEST(Searches, EveryVertexHoldsThePointItsMeritWasTakenAt)
{
    // A limit that cuts through the bowl refuses many trial coordinates; the vertices must never record them.
    Bowl bowl = ThreeVariables();
    bowl.Upper[2] = -1.5;
    bowl.X[2] = -1.6;
    int turns = 0;
    bool faithful = true;
    const SearchReports reports{.Turn = [&](const Simplex& s, double best) {
        ++turns;
        double lowest = std::numeric_limits<double>::infinity();
        for (int v = 1; v <= 4; ++v) {
            faithful = faithful && s.F[v] == bowl.F(s.X[v]) && s.X[v][2] <= bowl.Upper[2];
            lowest = std::min(lowest, s.F[v]);
        }
        faithful = faithful && best == lowest;
    }};
    const SearchOutcome outcome = RunSimplexSearch(bowl.Problem(), reports);
    EXPECT_TRUE(faithful);
    EXPECT_GT(turns, 10);
    EXPECT_EQ(outcome.Merit, bowl.F(bowl.X));
    EXPECT_LT(outcome.Merit, bowl.F({0, 0, -1.6, 0}) / 10);
    EXPECT_LE(bowl.X[2], bowl.Upper[2]);
}

TEST(Searches, StartsThatCannotRunChangeNothing)
{
    struct Case {
        const char* name;
        bool simplex;
        double centre1, lower2, upper2;
        SearchEnd end;
        int blocked;
    };
    const Case cases[] = {
        {"matched, direct", false, 0, -1, 1, SearchEnd::AlreadyMatched, 0},
        {"matched, simplex", true, 0, -1, 1, SearchEnd::AlreadyMatched, 0},
        // Variable 2 sits in a box narrower than a hundredth of its step.
        {"too tight", true, 1, -1e-4, 1e-4, SearchEnd::LimitsTooTight, 2},
    };
    for (const Case& c : cases) {
        Bowl bowl{.X = {0, 0, 0},
                  .Lower = {0, -1, c.lower2},
                  .Upper = {0, 1, c.upper2},
                  .Steps = {0, 0.1, 0.1},
                  .Centre = {0, c.centre1, 0}};
        const std::vector<double> start = bowl.X;
        const SearchOptions options{.RefuseMatchedStart = true};
        const SearchOutcome outcome =
            c.simplex ? RunSimplexSearch(bowl.Problem(), {}, options) : RunDirectSearch(bowl.Problem(), {}, options);
        EXPECT_EQ(outcome.End, c.end) << c.name;
        EXPECT_EQ(outcome.BlockedVariable, c.blocked) << c.name;
        EXPECT_EQ(bowl.X, start) << c.name;
    }
}

TEST(Searches, ASimplexOfEqualMeritsIsALocalMinimum)
{
    // One variable on a flat merit: two vertices, equal values, and the search ends before any trial.
    Bowl bowl{.X = {0, 0.5}, .Lower = {0, -1}, .Upper = {0, 1}, .Steps = {0, 0.1}, .Centre = {0, 0}};
    bowl.F = [](const std::vector<double>&) { return 2.0; };
    int turns = 0;
    const SearchOutcome outcome = RunSimplexSearch(bowl.Problem(), {.Turn = [&](const Simplex&, double) { ++turns; }});
    EXPECT_EQ(outcome.End, SearchEnd::LocalMinimum);
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(bowl.X[1], 0.6);  // on a tie the later vertex is the lowest
}

TEST(Searches, TheDirectSearchNeverRisesAndStopsWhereItStands)
{
    // A merit that the steps cannot bring below the threshold: it cycles until asked to stop.
    Bowl bowl = ThreeVariables();
    bowl.F = [&bowl](const std::vector<double>& x) {
        double s = 1;
        for (int j = 1; j <= 3; ++j) s += std::abs(x[j] - bowl.Centre[j]);
        return s;
    };
    std::vector<double> cycleMerits, variablesDone;
    int polls = 0;
    const SearchReports reports{
        .StopRequested = [&] { return ++polls > 400; },
        .CycleStart = [&](double m) { cycleMerits.push_back(m); },
        .VariableDone = [&](int j) { variablesDone.push_back(j); },
    };
    const SearchOutcome outcome = RunDirectSearch(bowl.Problem(), reports);
    EXPECT_EQ(outcome.End, SearchEnd::Stopped);
    ASSERT_GT(cycleMerits.size(), 3U);
    for (size_t c = 1; c < cycleMerits.size(); ++c) EXPECT_LE(cycleMerits[c], cycleMerits[c - 1]);
    EXPECT_EQ(outcome.Merit, bowl.F(bowl.X));
    EXPECT_LE(outcome.Merit, cycleMerits.back());
    // The order rotates by one each pass: 1 2 3, 2 3 1, 3 1 2.
    ASSERT_GE(variablesDone.size(), 9U);
    EXPECT_EQ(std::vector(variablesDone.begin(), variablesDone.begin() + 9),
              (std::vector<double>{1, 2, 3, 2, 3, 1, 3, 1, 2}));
}

TEST(Searches, AVariableOnItsLimitStepsTheOtherWay)
{
    Bowl bowl{.X = {0, 1}, .Lower = {0, -1}, .Upper = {0, 1}, .Steps = {0, 0.1}, .Centre = {0, 0.25}};
    std::vector<double> tried;
    SearchProblem problem = bowl.Problem();
    const auto step = problem.Step;
    problem.Step = [&](int j, double d) {
        tried.push_back(d);
        return step(j, d);
    };
    RunDirectSearch(problem, {.StopRequested = [&] { return tried.size() > 2; }});
    ASSERT_GE(tried.size(), 2U);
    EXPECT_GT(tried[0], 0);  // refused: above the upper limit
    EXPECT_EQ(tried[1], -tried[0]);
    EXPECT_LE(bowl.X[1], 1);
}

TEST(Searches, PointsWithoutAMeritAreWorseThanAnyAndToldOnce)
{
    // Beyond x = 0.3 the merit is not a number: neither search may settle there, and the warning comes once a run.
    for (const bool simplex : {false, true}) {
        Bowl bowl{
            .X = {0, 0, 0}, .Lower = {0, -5, -5}, .Upper = {0, 5, 5}, .Steps = {0, 0.5, 0.5}, .Centre = {0, 1, 0.5}};
        const auto bowlMerit = bowl.F;
        bowl.F = [bowlMerit](const std::vector<double>& x) {
            return x[1] > 0.3 ? std::numeric_limits<double>::quiet_NaN() : bowlMerit(x);
        };
        int warnings = 0, polls = 0;
        const SearchReports reports{.StopRequested = [&] { return ++polls > 3000; },
                                    .InvalidMerit = [&] { ++warnings; }};
        const SearchOutcome outcome =
            simplex ? RunSimplexSearch(bowl.Problem(), reports) : RunDirectSearch(bowl.Problem(), reports);
        EXPECT_EQ(warnings, 1) << simplex;
        EXPECT_TRUE(std::isfinite(outcome.Merit)) << simplex;
        EXPECT_LE(bowl.X[1], 0.3) << simplex;
        EXPECT_NEAR(bowl.X[2], 0.5, 1e-3) << simplex;
    }
}

TEST(Searches, ARunWithoutAFiniteMeritEndsWhereItBegan)
{
    // A weight so large that every square term overflows, and a merit that is no number anywhere: both searches end
    // by themselves, with the variables back at the start and the overflow told as such.
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const bool overflow : {true, false}) {
        for (const bool simplex : {false, true}) {
            SCOPED_TRACE(testing::Message() << (overflow ? "overflow" : "no merit") << (simplex ? ", simplex" : ""));
            Bowl bowl{.X = {0, 0.25, -0.5},
                      .Lower = {0, -inf, -inf},
                      .Upper = {0, inf, inf},
                      .Steps = {0, 0.1, 0.1},
                      .Centre = {0, 30, 30}};
            const auto bowlMerit = bowl.F;
            bowl.F = [bowlMerit, overflow](const std::vector<double>& x) {
                return overflow ? 1e308 * bowlMerit(x) : std::numeric_limits<double>::quiet_NaN();
            };
            int invalid = 0, overflows = 0, polls = 0;
            const SearchReports reports{.StopRequested = [&] { return ++polls > 100000; },
                                        .InvalidMerit = [&] { ++invalid; },
                                        .MeritOverflow = [&] { ++overflows; }};
            const SearchOutcome outcome =
                simplex ? RunSimplexSearch(bowl.Problem(), reports) : RunDirectSearch(bowl.Problem(), reports);
            EXPECT_EQ(outcome.End, SearchEnd::NoFiniteMerit);
            EXPECT_LT(polls, 100);
            EXPECT_EQ(bowl.X, (std::vector<double>{0, 0.25, -0.5}));
            EXPECT_EQ(overflows, overflow ? 1 : 0);
            EXPECT_EQ(invalid, overflow ? 0 : 1);
        }
    }
}

TEST(Searches, EverySimplexEndsByItself)
{
    // A merit of hundreds whose last bits vary from one double of the variables to the next, as those of a long
    // calculation do: however close the vertices come, their merits never lie within 1e-14 of each other, and the
    // simplex ends up moving among the same few points for ever. It must end there as a local minimum, no higher
    // than it began, at the point whose merit it tells. The seeds pick noises that kept the search running.
    struct Case {
        int variables;
        std::uint64_t seed;
    };
    for (const Case c : {Case{1, 207}, Case{1, 232}, Case{2, 5}, Case{2, 11}}) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const std::size_t size = c.variables + 1;
        Bowl bowl{.X = std::vector<double>(size, 0),
                  .Lower = std::vector<double>(size, -inf),
                  .Upper = std::vector<double>(size, inf),
                  .Steps = std::vector<double>(size, 0.1)};
        bowl.F = [seed = c.seed](const std::vector<double>& x) {
            std::uint64_t h = seed;
            double s = 517.76;
            for (std::size_t j = 1; j < x.size(); ++j) {
                h = (h ^ std::bit_cast<std::uint64_t>(x[j])) * 0x9E3779B97F4A7C15U;
                s += Sq(x[j] - 0.3 * static_cast<double>(j));
            }
            return s + 1e-12 * static_cast<double>(h >> 54) / 1024;
        };
        const double start = bowl.F(bowl.X);
        int turns = 0;
        // A search that still runs after this many turns would never end.
        const SearchReports reports{.StopRequested = [&] { return turns > 100000; },
                                    .Turn = [&](const Simplex&, double) { ++turns; }};
        const SearchOutcome outcome = RunSimplexSearch(bowl.Problem(), reports);
        EXPECT_EQ(outcome.End, SearchEnd::LocalMinimum) << c.variables << " " << c.seed << " after " << turns;
        EXPECT_EQ(outcome.Merit, bowl.F(bowl.X));
        EXPECT_LE(outcome.Merit, start);
        // Where the noise outweighs the bowl.
        for (int j = 1; j <= c.variables; ++j) EXPECT_NEAR(bowl.X[j], 0.3 * j, 1e-5) << c.variables << " " << c.seed;
    }
}

}  // namespace
}  // namespace kesta
