#pragma once
// The main frame's events toolbar as the shell drives it; the issue library
// builds the real one (the window factory's event-toolbar creator).

#include <cstdint>

#include <QToolBar>

class CNBString;
class CWorkflow;

class CNBEventToolbarBase : public QToolBar {
public:
    using QToolBar::QToolBar;
    // The workflow's events become the buttons (null: none).
    virtual void RebuildButtons(const CWorkflow* workflow) = 0;
    // The frame's periodic update; the toolbar may drop it.
    virtual void OnIdleUpdateCmdUI() = 0;
    // The event's name for a button's command; false when there is none.
    virtual bool GetToolTipText(int32_t id, CNBString& text) const = 0;
};
