// Values that a calculation changes for a while and must give back however it ends.
#pragma once

#include <tuple>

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

}  // namespace kesta
