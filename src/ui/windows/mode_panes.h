// The eighteen panes of a mode window and its two scroll bars, placed on the program's screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pane.h"
#include "platform/scroll_bar.h"
#include "platform/window.h"
#include "ui/windows/table_controller.h"

namespace kesta::ui {

class TModeWindow;

/// A pane whose painting and mouse actions are given as functions.
class ModePane : public platform::Pane {
public:
    struct Behaviour {
        std::function<void(platform::Canvas&)> Paint;
        std::function<void(const platform::MouseEvent&)> Mouse;
        std::function<void(int)> Timer;
    };

    ModePane(platform::Window& window, const platform::Rect& place, bool border, Behaviour behaviour)
        : Pane(window, place, border), behaviour_(std::move(behaviour))
    {
    }

protected:
    void Paint(platform::Canvas& canvas) override
    {
        if (behaviour_.Paint) behaviour_.Paint(canvas);
    }
    void Mouse(const platform::MouseEvent& event) override
    {
        if (behaviour_.Mouse) behaviour_.Mouse(event);
    }
    void Timer(int id) override
    {
        if (behaviour_.Timer) behaviour_.Timer(id);
    }

private:
    Behaviour behaviour_;
};

/// How a home-made push button looks and what it does.
struct ButtonFace {
    platform::Rect Place;  ///< of the pane, border included
    int FaceWidth = 0, FaceHeight = 0;
    std::function<std::string()> Released;  ///< the text on the raised face
    std::string Pressed;                    ///< and on the sunken one
    platform::Color Colour;
    platform::Align ReleasedAlign = platform::Align::Centre;
    bool Shifts = false;  ///< the pressed text moves in by a step from the left and the top
    std::function<void()> Action;
};

/// Goes down on the press and up on the release, which runs the action wherever the mouse is then.
class FaceButton : public platform::Pane {
public:
    FaceButton(platform::Window& window, ButtonFace face);
    void DrawFace(platform::Canvas& canvas, bool released) const;

protected:
    void Paint(platform::Canvas& canvas) override { DrawFace(canvas, true); }
    void Mouse(const platform::MouseEvent& event) override;

private:
    ButtonFace face_;
    bool pressed_ = false;
};

class ModePanes {
public:
    explicit ModePanes(TModeWindow& window);

    ModePane Status, Title, Corner, Headings, UnitColumn, Body, Bevel;
    std::vector<std::unique_ptr<FaceButton>> Buttons;
    FaceButton* UnitCount = nullptr;
    platform::ScrollBar Columns, Rows;

    ModePane& Of(TablePane pane);
    /// Lays the panes out `extra` wider than on the 1024-wide screen: the status strip, the title block, the
    /// headings, the body, the bevel and the column bar grow, and what stands right of the table moves with its
    /// right edge.
    void Place(int extra);

private:
    std::vector<platform::Rect> buttonPlaces_;  // on the 1024-wide screen
};

}  // namespace kesta::ui
