#pragma once
// CMainView: the main window's one view, five large buttons that open the
// administration windows, each in its frame with a line saying what it
// manages. A button asks for its command (commandRequested) and then has
// the focus again; UpdateMainButtons enables them from the logon state.
// Enter runs the focused button's command and Escape does nothing, so the
// view never closes itself.
//
//     auto* view = new CMainView(frame);
//     connect(view, &CMainView::commandRequested, frame, &Frame::RunCommand);
//     view->UpdateMainButtons();              // after the logon state changed

#include <cstdint>

#include <QWidget>

#include "serveradmin/shell/admin_commands.h"

class CNBButton;

// The view's icons and the about box's picture live in this library's
// resources, which a static link keeps only when something names them.
void NBInitAdminShellResources();

class CMainView : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kIdProjects = 1160;
    static constexpr int32_t kIdServerUsers = 1161;
    static constexpr int32_t kIdMailQueue = 1163;
    static constexpr int32_t kIdServerLog = 1164;
    static constexpr int32_t kIdServerOptions = 1165;
    // The template's size in dialog units.
    static constexpr int32_t kWidthUnits = 252;
    static constexpr int32_t kHeightUnits = 170;

    explicit CMainView(QWidget* parent);

    // From NBAdminApp()'s flags.
    void UpdateMainButtons();
    void UpdateMainButtons(const NBAdminLogonState& state);
    // The view takes the focus as a dialog does: onto its first enabled
    // button, or itself when none is.
    void TakeFocus();
    // The line above the status bar is grey while the bar shows, else white.
    void SetStatusBarShown(bool shown);
    // The height of that line in the view.
    int32_t GetLineY() const;
    // The command of a button id; 0 for another id.
    static int32_t CommandOfButton(int32_t buttonId);
    CNBButton* GetButton(int32_t buttonId) const;

signals:
    void commandRequested(int32_t command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RunButton(CNBButton* button);

    // In the order Enter tests them.
    CNBButton* m_pProjects;
    CNBButton* m_pServerUsers;
    CNBButton* m_pMailQueue;
    CNBButton* m_pServerLog;
    CNBButton* m_pServerOptions;
    bool m_bStatusBarShown = true;
};
