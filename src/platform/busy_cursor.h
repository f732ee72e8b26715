// The hourglass.
#pragma once

namespace kesta::platform {

/// The hourglass for as long as it lives; long calculations hold one.
class BusyCursor {
public:
    BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor();
};

}  // namespace kesta::platform
