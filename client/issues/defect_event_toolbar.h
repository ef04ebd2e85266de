#pragma once
// CDefectEventToolbar: the main frame's "Event Toolbar" (slot 129): one
// button per active workflow event that carries a custom icon, sending the
// event's command (33075 + its order) to the active window. It enables the
// events the active issue list or issue window can enter and, with "Only
// show active events in the activities menu and the events toolbar" on,
// hides the others and itself when none is left.
//
//     toolbar->RebuildButtons(document.GetWorkflow());   // a new workflow
//     toolbar->OnUpdateCmdUI(frame, true);               // list activated
//
// Idle updates run at most every 500 ms; direct calls are never throttled.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include <QToolBar>

#include "client/shell/frame/event_toolbar_base.h"

class CAdvDynamicArray;
class CEventDefinition;
class CMainFrame;
class CNBBitmap;
class CNBString;
class CWorkflow;
class QImage;
class QMdiSubWindow;

// What the toolbar asks of the issue list window: the definition ids its
// selection may enter.
class CDefectEventSource {
public:
    virtual ~CDefectEventSource() = default;
    virtual void GetEnterableEvents(CAdvDynamicArray& ids) = 0;
};

// The picture of an event icon's .bmp bytes, its sizes checked against the
// byte count first; nothing for bytes that are no such picture.
std::optional<QImage> NBDecodeEventIcon(const CNBBitmap& bitmap);

class CDefectEventToolbar : public CNBEventToolbarBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdleIntervalMs = 500;
    using Clock = std::chrono::steady_clock;

    explicit CDefectEventToolbar(QWidget* parent = nullptr);
    ~CDefectEventToolbar() override;

    // CNBEventToolbarBase
    void RebuildButtons(const CWorkflow* workflow) override;
    void OnIdleUpdateCmdUI() override;
    bool GetToolTipText(int32_t id, CNBString& text) const override;

    // The update against the frame's active child; never throttled.
    void OnUpdateCmdUI(CMainFrame* frame, bool disableIfNoHandler);
    // The update for a given active child; route answers the normal
    // command routing's enabled state for the windows that are neither an
    // issue list nor an issue window.
    void UpdateButtons(QMdiSubWindow* activeChild, const std::function<bool(int32_t)>& route);
    void DeleteBitmaps();

    const CWorkflow* GetWorkflow() const { return m_pWorkflow; }
    // Tests move the idle clock.
    void SetClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

private:
    const CWorkflow* m_pWorkflow = nullptr;
    std::function<Clock::time_point()> m_clock;
    std::optional<Clock::time_point> m_lastIdle;
    bool m_bArrangedByOption = false;
};

// Registers the toolbar with the window factory for the main frame's slot.
void NBRegisterDefectEventToolbar();
