// The bar of 23 push buttons along the foot of every graph window: one class, and a table of where each button
// stands and what it means to the base window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pane.h"
#include "platform/window.h"

namespace kesta::ui {

/// The buttons, by their place in the bar: a column 1 to 16, and the lower half ("L") of a split column.
enum class GraphButton {
    B1,
    B2,
    B3,
    B4,
    B5,
    B6,
    B7,
    B8,
    B9,
    B10,
    B11,
    B12,
    B13,
    B14,
    B15,
    B16,
    B3L,
    B10L,
    B11L,
    B12L,
    B13L,
    B14L,
    B15L,
};

inline constexpr int GraphButtonCount = 23;

enum class ButtonPlace { Full, UpperHalf, LowerHalf };

struct GraphButtonSpec {
    GraphButton Button;
    int Column;  ///< 1 to 16
    ButtonPlace Place;
    std::string_view Caption;  ///< given by the base window; empty for a button without a base meaning
};

/// In the order in which the buttons are made: 1 to 16, 3L, 10L to 15L.
extern const std::array<GraphButtonSpec, GraphButtonCount> GraphButtonTable;

const GraphButtonSpec& SpecOf(GraphButton button);

/// Where a button lies in its window.
platform::Rect GraphButtonPlace(const GraphButtonSpec& spec);

/// The top of the bar.
int GraphButtonBarTop();

/// One button of the bar. Its face goes down on a press and up on the release, which then tells the window, wherever
/// the pointer is: the button holds the mouse from the press on.
class TGraphButton : public platform::Pane {
public:
    TGraphButton(platform::Window& window, const GraphButtonSpec& spec, std::function<void(GraphButton)> released);

    const GraphButtonSpec& Spec() const { return spec_; }
    const std::string& Caption() const { return caption_; }
    /// Shown at once.
    void SetCaption(std::string_view caption);

protected:
    void Paint(platform::Canvas& canvas) override;
    void Mouse(const platform::MouseEvent& event) override;

private:
    void DrawFace(platform::Canvas& canvas, bool released) const;

    const GraphButtonSpec& spec_;
    std::string caption_;
    std::function<void(GraphButton)> released_;
    bool pressed_ = false;
};

}  // namespace kesta::ui
