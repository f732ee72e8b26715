// The statistics windows: a page of two histograms and a table over the machines of one statistics run, with the
// buttons "Finished", "Write" (EPS), "Print" and four choices of what the page shows.
//
// `TStatisticsPageWindow` is the frame that every statistics window shares: the seven buttons, painting, printing
// and the EPS file of the page that the derived window makes for its view. A derived window gives its page and
// answers its choice buttons:
//
//     StatisticsPage TStatisticsWindow::Page() const { return MakeStatisticsPage(source_, view_); }
//     void TStatisticsWindow::Choose(int button) { ...; Invalidate(); }
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/model.h"
#include "platform/window.h"
#include "ui/orbits/statistics_page.h"

namespace kesta::ui {

enum StatisticsButtonId {
    FinishedButton = 101,
    WriteButton = 102,
    PrintButton = 103,
    ChoiceButton1 = 104,  ///< and 105, 106, 107
};

/// The height of a statistics window on the program's screen.
int StatisticsWindowHeight();

class TStatisticsButton;

class TStatisticsPageWindow : public platform::Window {
public:
    /// `choices` are the captions of the buttons 104 to 107.
    TStatisticsPageWindow(platform::Window& owner, Model& model, std::string_view title,
                          const std::array<std::string, 4>& choices);
    ~TStatisticsPageWindow() override;

    /// The page of the view on show.
    virtual StatisticsPage Page() const = 0;

    /// What the release of a button does: 101 closes, 102 writes the EPS file, 103 prints, the others `Choose`.
    void Respond(int button);

    /// The page as an EPS file, in the colours that the graphs' printing choice gives.
    virtual std::string EpsText() const;

protected:
    /// Buttons 104 to 107; a button that does not act in the kind or state on show changes nothing.
    virtual void Choose(int /*button*/) {}

    /// The screen; the sheet on a page of the printer. A window whose view is no pair of histograms draws its own.
    virtual void PaintPage(platform::Canvas& canvas, const StatisticsPage& page) const;
    virtual void PrintPage(platform::Canvas& canvas, const PrinterMetrics& metrics, const StatisticsPage& page) const;
    /// The caption of the "No plot" box when no print job can start.
    virtual const char* PrintFailureCaption() const { return "ERROR"; }

    void Paint(platform::Canvas& canvas) override;
    void CloseBox() override { Respond(FinishedButton); }

    Model& model() const { return model_; }

private:
    void Write();
    void Print();

    Model& model_;
    std::vector<std::unique_ptr<TStatisticsButton>> buttons_;
};

/// The window of the orbit kinds ("TS", "CS", "CC") and of the beta-modulation kinds ("ES", "BS"). It copies the data
/// set when it opens.
class TStatisticsWindow : public TStatisticsPageWindow {
public:
    TStatisticsWindow(platform::Window& owner, Model& model, StatisticsKind kind);

    StatisticsPage Page() const override;
    const StatisticsView& View() const { return view_; }

protected:
    void Choose(int button) override;

private:
    StatisticsSource source_;
    StatisticsView view_;
};

/// Opens the window of the data set that `kind` wrote last; it blocks `owner` until "Finished".
TStatisticsWindow& OpenStatisticsWindow(platform::Window& owner, Model& model, StatisticsKind kind);

}  // namespace kesta::ui
