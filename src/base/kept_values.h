// What a calculation changes for a while and must give back however it ends.
#pragma once

#include <tuple>
#include <utility>

namespace kesta {

/// Keeps copies of the places given and puts them back when it goes, by a return or an exception, so that a
/// calculation that changes a document's arrays for a while cannot leave them changed.
template <class... T>
class KeptValues {
public:
    explicit KeptValues(T&... places) : places_{places...}, kept_{places...} {}
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;
    ~KeptValues() { places_ = kept_; }

private:
    std::tuple<T&...> places_;
    std::tuple<T...> kept_;
};

/// Undoes what a calculation changed, when it goes, by a return or an exception, unless the calculation kept its
/// result: for what takes more than putting values back, such as matrices rebuilt or places that move meanwhile.
template <class Action>
class Undo {
public:
    explicit Undo(Action action) : action_{std::move(action)} {}
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    ~Undo()
    {
        if (armed_) action_();
    }

    /// The changes stay: nothing is undone.
    void Keep() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

}  // namespace kesta
