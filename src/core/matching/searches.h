// The two searches that drive a merit function towards zero: the direct search ("Run-1"), which steps one variable
// at a time along its own axis, and the simplex search ("Run-2") over n + 1 vertices.
//
// They know nothing of lattices. A caller describes its n variables (1 <= n <= MaxSearchVariables, numbered from 1)
// and its merit in a SearchProblem:
//
//     SearchProblem problem{
//         .VariableCount = 6,
//         .StepOf = [&](int j) { return steps[j]; },              // the search's step of variable j, > 0
//         .Step = [&](int j, double d) { return ChangeBy(j, d); }, // false: refused, and nothing changed
//         .Set = [&](int j, double x) { return SetTo(j, x); },     // false: refused, and nothing changed
//         .Read = [&](int j) { return ValueOf(j); },               // the coordinate as it now stands
//         .Merit = [&] { Recompute(); return Merit(); }};          // >= 0; NaN or infinity: no valid point
//
// `Merit` is called after every change that is to be judged, so it recomputes whatever the variables feed; a call
// with nothing changed must give the same value again. SearchReports (every member optional) let a window show the
// progress and ask for a stop. The search leaves the variables at the best point it reached and says why it ended.
// A point whose merit is not a finite number counts as worse than any other: NaN for a point that has none, such as
// one without optics (`InvalidMerit` is told once a run), and +infinity for one whose terms are numbers but whose sum
// lies beyond the largest double (`MeritOverflow`, once a run). A run in which no point had a finite merit has nothing
// to go by: it ends, with the variables back where it found them.
#pragma once

#include <functional>
#include <vector>

namespace kesta {

inline constexpr int MaxSearchVariables = 24;

/// Below this the merit counts as matched, and a simplex whose merits lie closer than this as flat.
inline constexpr double MatchedMerit = 1e-14;

struct SearchProblem {
    int VariableCount = 0;
    std::function<double(int j)> StepOf;
    std::function<bool(int j, double d)> Step;
    std::function<bool(int j, double x)> Set;
    std::function<double(int j)> Read;
    std::function<double()> Merit;
};

/// The vertices X[v][j] and their merits F[v], v = 1..n+1, j = 1..n; index 0 is unused.
struct Simplex {
    std::vector<std::vector<double>> X;
    std::vector<double> F;
};

struct SearchReports {
    /// Polled between steps; true ends the run where it stands.
    std::function<bool()> StopRequested;
    /// Direct search: after every accepted change.
    std::function<void()> Tick;
    /// Direct search: the merit at the start of each cycle of three passes.
    std::function<void(double merit)> CycleStart;
    /// Direct search: the line search of variable j has ended.
    std::function<void(int j)> VariableDone;
    /// Direct search: pass 1, 2 or 3 of a cycle has ended, with the merit of its last line search.
    std::function<void(int pass, double merit)> PassDone;
    /// Direct search: the three passes of a cycle have ended.
    std::function<void()> CycleDone;
    /// Simplex search: a turn begins with this simplex, whose best merit is `best`.
    std::function<void(const Simplex& simplex, double best)> Turn;
    /// A point had no valid merit; told once a run.
    std::function<void()> InvalidMerit;
    /// A point's merit was too large for a number; told once a run.
    std::function<void()> MeritOverflow;
};

enum class [[nodiscard]] SearchEnd{
    Matched,         // the merit fell below MatchedMerit
    LocalMinimum,    // the simplex became flat, or stands as it stood at an earlier turn and can move no more
    Stopped,         // a stop request
    AlreadyMatched,  // the merit was zero at the start, and the caller asked to refuse that; nothing changed
    LimitsTooTight,  // a simplex vertex could not be built; nothing changed
    NoFiniteMerit,   // no point of the run had a finite merit: the variables are back at the start
};

struct SearchOutcome {
    SearchEnd End = SearchEnd::Stopped;
    /// The merit where the variables were left (simplex: of the lowest vertex).
    double Merit = 0;
    /// LimitsTooTight: the variable that could not move even with a hundredth of its step.
    int BlockedVariable = 0;
};

struct SearchOptions {
    /// Ends the run at once with AlreadyMatched when the merit at the start is exactly zero.
    bool RefuseMatchedStart = false;
};

/// Cycles of three passes over the variables, with three times the steps, the steps, and a third of them; the order
/// of the variables rotates by one each pass. Ends only when matched or stopped, or after a cycle in which no point,
/// the start included, had a finite merit.
SearchOutcome RunDirectSearch(const SearchProblem& problem, const SearchReports& reports = {},
                              SearchOptions options = {});

/// Reflection -1, expansion 2, contraction 0.5 and shrink towards the lowest vertex by 0.5; the first vertex is the
/// present point, vertex j + 1 the present point moved along variable j by its step (or back, or by a hundredth).
/// A vertex holds the coordinates read back after the move, so that refused coordinates are never recorded. Every run
/// ends by itself: where the vertices only move among the same few neighbouring doubles, it ends at a local minimum,
/// and where no vertex has a finite merit, at once.
SearchOutcome RunSimplexSearch(const SearchProblem& problem, const SearchReports& reports = {},
                               SearchOptions options = {});

}  // namespace kesta
