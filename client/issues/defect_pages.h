#pragma once
// The issue window's tab pages. Each is a thin page whose controls the view
// binds to its own members; a page only hands its controls' notices to the
// view through its back-pointer, and does nothing before the view set it.
// The Detail page is in defect_detail_wnd.h, the Links page in
// defect_link_tab.h.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>
#include <QSize>
#include <QSpinBox>
#include <QWidget>

#include "client/widgets/layout/nb_location.h"
#include "client/windows/items/custom_field_tab.h"

class CDefectView;

// A page's controls that follow the page's size: each is moved and
// stretched by the page's growth since it was attached, by its rule.
class CDefectPageAnchors {
public:
    // Records the page's size as the start.
    void Start(const QWidget* page);
    void Attach(QWidget* control, const CNBLocationRule& rule);
    // Applies the rules for the page's present size.
    void Apply(const QWidget* page);

private:
    std::vector<std::unique_ptr<CNBLocation>> m_anchors;
    QSize m_start;
};

// The rules of page controls: stretched, moved with the right or bottom
// edge, or moved down and stretched across.
constexpr CNBLocationRule kDefectStretch = {false, false, true, true};
constexpr CNBLocationRule kDefectStretchX = {false, false, true, false};
constexpr CNBLocationRule kDefectMoveX = {true, false, false, false};
constexpr CNBLocationRule kDefectMoveY = {false, true, false, false};
constexpr CNBLocationRule kDefectMoveYStretchX = {false, true, true, false};

// What every page of the issue window keeps: the view it reports to.
class CDefectPageLink {
public:
    void SetDefectView(CDefectView* view) { m_pView = view; }
    CDefectView* GetDefectView() const { return m_pView; }

private:
    QPointer<CDefectView> m_pView;
};

// A spin button that is also a layout anchor (the "Current Report" spin).
class CNBSpinButtonCtrl : public QSpinBox, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBSpinButtonCtrl(QWidget* parent = nullptr);
};

class CCustomFieldTab : public CCustomFieldEditViewTab, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CCustomFieldTab(QWidget* parent = nullptr);
};

class CWorkFlowTab : public QWidget, public CNBLocation, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CWorkFlowTab(QWidget* parent = nullptr);
    // Connects the event table's notices to the view and anchors the
    // controls.
    void ConnectControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDefectPageAnchors m_anchors;
};

class CWorkaroundTab : public QWidget, public CNBLocation, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CWorkaroundTab(QWidget* parent = nullptr);
    void ConnectControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDefectPageAnchors m_anchors;
};

class CNotifyTab : public QWidget, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CNotifyTab(QWidget* parent = nullptr);
    // Add and Remove go to the view as its notify codes.
    void ConnectControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDefectPageAnchors m_anchors;
};

class CHistoryTab : public QWidget, public CNBLocation, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CHistoryTab(QWidget* parent = nullptr);
    // A click on a column of the modification table sorts by it.
    void ConnectControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDefectPageAnchors m_anchors;
};

// The templates of the Workflow, Workaround, Notify and History pages.
void NBRegisterDefectPageTemplates();
