// The window of the main mode, which the program opens first and to which every other mode returns.
#pragma once

#include <memory>

#include "platform/window.h"
#include "ui/common/menu_table.h"
#include "ui/common/session.h"

namespace kesta::ui {

class TMainWindow : public platform::Window {
public:
    TMainWindow(Session& session, std::string_view title);
    ~TMainWindow() override;

    void CMFringeFieldCorrections();
    void CMQuit();
    void CMHelpContents();

protected:
    void Command(int command) override;
    void CloseBox() override;

private:
    static const MenuTable<TMainWindow>& Menu();

    Session& session_;
    struct Panes;
    std::unique_ptr<Panes> panes_;
};

}  // namespace kesta::ui
