// The chromatic W-vector W = b + ja of the stored W-vector graphs: the horizontal one in the left square plot and
// the vertical one in the right, b across and a up, one point per unit end.
#pragma once

#include "ui/graphs/square_graphs.h"

namespace kesta::ui {

class TChromaticGraphWindow : public TGraphWindow {
public:
    TChromaticGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                          std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;

private:
    SquareFigure Describe() const;
    void DrawCurves(platform::Canvas& canvas, const SquareLayout& layout, const ShownGraph& graph);
};

/// "Chromatic variables" of the ring and line windows' Graphs menus, once the W-vectors are in the orbit arrays.
void OpenChromaticGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
