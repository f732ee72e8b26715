// The chosen variables of numerical matching as the searches move them: each change keeps the limits, sets the
// linked parameter to its ratio of the new value, keeps the edges of rectangular bends at half their angle and
// carries every changed value to the unit's family.
#pragma once

#include <vector>

#include "core/model/model.h"

namespace kesta {

/// What a parameter cell varies on its unit's type: a gradient cell varies k of a thick quadrupole or bend and kL of
/// any other unit; none for a position, which moves two lengths.
double* MatchParameterOf(Lattice& lattice, const MatchCell& cell);
const double* MatchParameterOf(const Lattice& lattice, const MatchCell& cell);

/// The coordinate of a cell: its parameter, or for a position the length of the unit before (of a scatterer, the
/// scatterer's own thickness).
double MatchCoordinate(const Lattice& lattice, const MatchCell& cell);

/// The variables of `model.Matching` with what each change touches, worked out once; the lattice must keep its
/// units and their names while this lives.
class MatchParameters {
public:
    explicit MatchParameters(Model& model);

    int Count() const { return static_cast<int>(variables_.size()) - 1; }
    /// The step of variable j's kind: lengths and positions take the thickness step on a scatterer.
    double StepOf(int j) const;
    double Value(int j) const;
    /// Changes variable j by d; false, with nothing changed, if that leaves its limits or makes a length negative.
    bool Step(int j, double d);
    /// Sets variable j to x under the same rules.
    bool Set(int j, double x);
    /// Sets variable j to x whatever its limits, with its link and family; positions are not placed.
    void Place(int j, double x);
    /// Gives every linked cell its ratio of its variable, and families and the edges of rectangular bends their
    /// values, as a change of each variable would; until then a link made on a lattice holds the cell's own value.
    void ApplyLinks();

    /// The lowest unit whose values changed since the last call, and marks it all unchanged; 0 when none did.
    /// `changed` then holds every changed unit.
    int TakeChanges(std::vector<int>& changed);

private:
    struct Variable {
        MatchCell Cell;
        double Lower = 0, Upper = 0;
        MatchCell Link;  // unit 0: none
        double Ratio = 0;
        int First = 0, Second = 0;  // the two lengths that a position moves
        // Where the cell's and the linked cell's values stand in the lattice; none for a position, or without link.
        double* Value = nullptr;
        double* Linked = nullptr;
    };

    bool Move(int j, double d);
    bool ChangeTo(int j, double x, bool limited);
    void Touch(int unit);
    void CopyToFamily(int unit, MatchParameter parameter);
    void AfterChange(const Variable& v);

    Model& model_;
    Lattice& lattice_;
    std::vector<Variable> variables_;
    UnitArray<int> firstOfFamily_;
    std::vector<std::vector<int>> families_;  // by first unit of the family
    std::vector<char> touched_;
    std::vector<int> changed_;
};

/// Moves variable n into its limits (to the upper one if they cross), with its link and family; true if it moved.
bool ClampMatchVariable(Model& model, int n);

}  // namespace kesta
