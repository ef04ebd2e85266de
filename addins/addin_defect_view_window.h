#pragma once
// The add-ins' issue window: the client's CDefectViewWindow run as a modal
// dialog, carrying the workflow's event toolbar (the client's
// CDefectEventToolbar, control 242) above its view, since there is no
// Activities menu and no main toolbar to enter events from. The window
// manager attaches it once the window has initialised in its dialog:
//
//     if (auto* issue = dynamic_cast<CDefectViewWindow*>(window)) {
//         CNBAddInDefectViewWindow::Attach(*issue);   // owned by the window
//     }
//
// The dialog grows by the toolbar's height and the view sits right below
// it. The buttons' states follow every entered, refused or changed event;
// the version-names button beside the version field never shows.

#include <cstdint>

#include <QObject>
#include <QPointer>

class CDefectEventToolbar;
class CDefectViewWindow;
class CEventDefinition;
class CNBString;

class CNBAddInDefectViewWindow : public QObject {
public:
    static constexpr int32_t kToolbarId = 242;
    // What the tool-tip request's text field holds, without its terminator.
    static constexpr int32_t kToolTipChars = 79;

    // The toolbar above the window's view, owned by the window; null when
    // the window runs in no dialog or the toolbar cannot be made (the window
    // then keeps its size and has no buttons).
    static CNBAddInDefectViewWindow* Attach(CDefectViewWindow& window);
    // What Attach made for the window; null when nothing.
    static CNBAddInDefectViewWindow* Find(CDefectViewWindow& window);

    // Enables each event button whose event the issue can take now; a
    // disabled one hides when the project shows only enterable events.
    void UpdateEventButtons();
    // The tip of a button's command: the event's name, at most 79
    // characters; false for 0 or a command without an event.
    bool OnToolTipText(int32_t id, CNBString& text) const;
    // Whether the event can be entered on the shown issue now: every check
    // must pass; the workflow-override flag alone never makes it so.
    bool CanEnterEvent(const CEventDefinition& event) const;

    CDefectEventToolbar* GetToolbar() const { return m_pToolbar; }

private:
    explicit CNBAddInDefectViewWindow(CDefectViewWindow& window);
    bool Build();

    CDefectViewWindow& m_window;
    QPointer<CDefectEventToolbar> m_pToolbar;
};
