#include "core/matching/searches.h"

#include <cmath>
#include <limits>

namespace kesta {
namespace {

/// The problem as the searches see it: the merit of a point that has none is worse than any, and told once.
class Search {
public:
    Search(const SearchProblem& problem, const SearchReports& reports) : problem_(problem), reports_(reports) {}

    int Count() const { return problem_.VariableCount; }
    bool Step(int j, double d) const { return problem_.Step(j, d); }
    bool Set(int j, double x) const { return problem_.Set(j, x); }
    double Read(int j) const { return problem_.Read(j); }
    double StepOf(int j) const { return problem_.StepOf(j); }

    double Merit()
    {
        const double merit = problem_.Merit();
        if (std::isfinite(merit)) {
            finiteSeen_ = true;
            return merit;
        }
        const bool overflow = merit == std::numeric_limits<double>::infinity();
        bool& told = overflow ? overflowTold_ : invalidTold_;
        const std::function<void()>& report = overflow ? reports_.MeritOverflow : reports_.InvalidMerit;
        if (!told && report) report();
        told = true;
        return std::numeric_limits<double>::infinity();
    }

    /// Whether any point so far had a finite merit.
    bool FiniteSeen() const { return finiteSeen_; }

    /// The coordinates of the variables as they stand, from index 1.
    std::vector<double> Point() const
    {
        std::vector<double> point(Count() + 1);
        for (int j = 1; j <= Count(); ++j) point[j] = Read(j);
        return point;
    }

    /// Puts the variables back at `point`; the end of a run that found nothing to go by.
    SearchOutcome GiveBack(const std::vector<double>& point)
    {
        for (int j = 1; j <= Count(); ++j) Set(j, point[j]);
        return {.End = SearchEnd::NoFiniteMerit, .Merit = problem_.Merit()};
    }

    bool StopRequested() const { return reports_.StopRequested && reports_.StopRequested(); }
    void Tick() const
    {
        if (reports_.Tick) reports_.Tick();
    }
    const SearchReports& Reports() const { return reports_; }

private:
    const SearchProblem& problem_;
    const SearchReports& reports_;
    bool invalidTold_ = false, overflowTold_ = false, finiteSeen_ = false;
};

enum class [[nodiscard]] LineEnd{Done, Stopped};

/// Steps variable j by d while the merit falls, and leaves it at the lowest point found. `last` is the M1 of the
/// line search, the merit of the best point before the final step.
LineEnd LineSearch(Search& search, int j, double d, double& last)
{
    const auto apply = [&](double delta) {
        const bool ok = search.Step(j, delta);
        if (ok) search.Tick();
        return ok;
    };
    double m0 = search.Merit();
    bool reversed = false;
    if (!apply(d)) {
        reversed = true;
        d = -d;
        if (!apply(d)) return LineEnd::Done;
    }
    double m1 = search.Merit();
    last = m1;
    if (m1 > m0) {
        apply(-d);
        if (reversed) return LineEnd::Done;
        d = -d;
        std::swap(m0, m1);
        last = m1;
    }
    if (!apply(d)) return LineEnd::Done;
    double m2 = search.Merit();
    while (m2 < m1) {
        if (search.StopRequested()) return LineEnd::Stopped;
        if (!apply(d)) return LineEnd::Done;
        const double m = search.Merit();
        m0 = m1;
        m1 = m2;
        m2 = m;
        last = m1;
    }
    apply(-d);
    return LineEnd::Done;
}

}  // namespace

SearchOutcome RunDirectSearch(const SearchProblem& problem, const SearchReports& reports, SearchOptions options)
{
    Search search(problem, reports);
    const int n = search.Count();
    if (options.RefuseMatchedStart) {
        const double start = search.Merit();
        if (start == 0) return {.End = SearchEnd::AlreadyMatched, .Merit = start};
    }
    const std::vector<double> start = search.Point();
    const auto stopped = [&] {
        return search.FiniteSeen() ? SearchOutcome{.End = SearchEnd::Stopped, .Merit = search.Merit()}
                                   : search.GiveBack(start);
    };
    std::vector<double> steps(n + 1);
    for (;;) {
        for (int j = 1; j <= n; ++j) steps[j] = 3 * search.StepOf(j);
        int offset = -1;
        const double m = search.Merit();
        if (m < MatchedMerit) return {.End = SearchEnd::Matched, .Merit = m};
        if (reports.CycleStart) reports.CycleStart(m);
        double last = m;
        for (int pass = 1; pass <= 3; ++pass) {
            if (search.StopRequested()) return stopped();
            for (int j = 1; j <= n; ++j) steps[j] /= 3;
            if (++offset > n - 1) offset = 0;
            for (int k = 1; k <= n; ++k) {
                int j = k + offset;
                if (j > n) j = k - n + offset;
                if (LineSearch(search, j, steps[j], last) == LineEnd::Stopped) return stopped();
                if (reports.VariableDone) reports.VariableDone(j);
            }
            if (reports.PassDone) reports.PassDone(pass, last);
        }
        if (reports.CycleDone) reports.CycleDone();
        // Where every point is as bad as any other the line searches only wander.
        if (!search.FiniteSeen()) return search.GiveBack(start);
    }
}

namespace {

class SimplexRun {
public:
    SimplexRun(Search& search) : search_(search), n_(search.Count())
    {
        simplex_.X.assign(n_ + 2, std::vector<double>(n_ + 1));
        simplex_.F.assign(n_ + 2, 0);
        sum_.assign(n_ + 1, 0);
        trial_.assign(n_ + 1, 0);
    }

    const Simplex& Vertices() const { return simplex_; }

    /// Builds vertices 2..n+1; the number of a variable that cannot move, or 0.
    int Build(double firstMerit)
    {
        auto& [x, f] = simplex_;
        for (int i = 1; i <= n_; ++i) x[1][i] = search_.Read(i);
        f[1] = firstMerit;
        for (int v = 2; v <= n_ + 1; ++v) {
            const int i = v - 1;
            const double d = search_.StepOf(i);
            x[v] = x[1];
            bool built = false;
            for (const double delta : {d, -d, 0.01 * d}) {
                if (!search_.Step(i, delta)) continue;
                f[v] = search_.Merit();
                for (int k = 1; k <= n_; ++k) x[v][k] = search_.Read(k);  // a move may shift a neighbour too
                search_.Step(i, -delta);
                built = true;
                break;
            }
            if (!built) return i;
        }
        return 0;
    }

    /// Sets every variable to the coordinates of `point` (a refused one stays as it is); false when every one was
    /// refused. `point` then holds the coordinates read back.
    bool MoveTo(std::vector<double>& point)
    {
        bool any = false;
        for (int i = 1; i <= n_; ++i) any = search_.Set(i, point[i]) || any;
        for (int i = 1; i <= n_; ++i) point[i] = search_.Read(i);
        return any;
    }

    struct Ranking {
        int Hi = 1, Next = 1, Lo = 1;
    };

    Ranking Rank() const
    {
        const auto& f = simplex_.F;
        Ranking r;
        for (int v = 2; v <= n_ + 1; ++v) {
            if (f[v] <= f[r.Lo]) r.Lo = v;
            if (f[v] > f[r.Hi]) {
                r.Next = r.Hi;
                r.Hi = v;
            } else if (f[v] > f[r.Next]) {
                r.Next = v;
            }
        }
        return r;
    }

    void Sum()
    {
        for (int i = 1; i <= n_; ++i) {
            sum_[i] = 0;
            for (int v = 1; v <= n_ + 1; ++v) sum_[i] += simplex_.X[v][i];
        }
    }

    /// The centroid of the other vertices plus k times (X[hi] - centroid); keeps it in place of hi when better.
    double Trial(int hi, double k)
    {
        auto& [x, f] = simplex_;
        const double k1 = (1 - k) / n_;
        const double k2 = k1 - k;
        std::vector<double>& trial = trial_;
        for (int i = 1; i <= n_; ++i) trial[i] = k1 * sum_[i] - k2 * x[hi][i];
        if (!MoveTo(trial)) return f[hi];
        const double merit = search_.Merit();
        if (merit < f[hi]) {
            f[hi] = merit;
            for (int i = 1; i <= n_; ++i) sum_[i] += trial[i] - x[hi][i];
            x[hi] = trial;
        }
        return merit;
    }

    void Shrink(int lo)
    {
        auto& [x, f] = simplex_;
        for (int v = 1; v <= n_ + 1; ++v) {
            if (v == lo) continue;
            for (int i = 1; i <= n_; ++i) x[v][i] = (x[v][i] + x[lo][i]) * 0.5;
            MoveTo(x[v]);
            f[v] = search_.Merit();
        }
    }

    /// Whether the simplex stands as it stood at an earlier turn. A turn follows from the vertices and their merits
    /// alone (the merit of a point is always the same), so from then on the search would repeat the same turns for
    /// ever: it can no longer move. That happens
    /// once the vertices lie a few neighbouring doubles apart and their merits, above about 50, further apart than
    /// MatchedMerit, where the rounding of the trial points and of the merit only moves the vertices among the
    /// same few points. A repeat of any length is found within about twice its length after it began: the simplex of
    /// turn 2^k is kept until turn 2^(k+1).
    bool Repeats()
    {
        if (simplex_.F == kept_.F && simplex_.X == kept_.X) return true;
        if (++sinceKept_ == keptSpan_) {
            kept_ = simplex_;
            keptSpan_ *= 2;
            sinceKept_ = 0;
        }
        return false;
    }

    double Finish(int lo)
    {
        std::vector<double> best = simplex_.X[lo];
        MoveTo(best);
        return search_.Merit();
    }

private:
    Search& search_;
    int n_;
    Simplex simplex_;
    std::vector<double> sum_;
    std::vector<double> trial_;  // the point of the present trial, kept to spare an allocation each time
    Simplex kept_;               // the simplex of an earlier turn, for `Repeats`
    long long keptSpan_ = 1, sinceKept_ = 0;
};

}  // namespace

SearchOutcome RunSimplexSearch(const SearchProblem& problem, const SearchReports& reports, SearchOptions options)
{
    Search search(problem, reports);
    const double first = search.Merit();
    if (options.RefuseMatchedStart && first == 0) return {.End = SearchEnd::AlreadyMatched, .Merit = first};
    SimplexRun run(search);
    const std::vector<double> start = search.Point();
    if (const int blocked = run.Build(first)) {
        return {.End = SearchEnd::LimitsTooTight, .Merit = search.Merit(), .BlockedVariable = blocked};
    }
    // Vertices that are all as bad as any other give the simplex no direction.
    if (!search.FiniteSeen()) return search.GiveBack(start);
    for (;;) {
        run.Sum();
        const auto [hi, next, lo] = run.Rank();
        const auto& f = run.Vertices().F;
        const double best = f[lo];
        SearchEnd end = SearchEnd::Stopped;
        bool ends = search.StopRequested();
        if (!ends && best < MatchedMerit) {
            end = SearchEnd::Matched;
            ends = true;
        } else if (!ends && (std::abs(f[hi] - best) < MatchedMerit || run.Repeats())) {
            end = SearchEnd::LocalMinimum;
            ends = true;
        }
        if (ends) return {.End = end, .Merit = run.Finish(lo)};
        if (reports.Turn) reports.Turn(run.Vertices(), best);

        const double reflected = run.Trial(hi, -1);
        if (reflected <= f[lo]) {
            run.Trial(hi, 2);
        } else if (reflected >= f[next]) {
            const double highest = f[hi];
            if (!(run.Trial(hi, 0.5) < highest)) run.Shrink(lo);
        }
    }
}

}  // namespace kesta
