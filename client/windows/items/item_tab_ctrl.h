#pragma once
// The tab control of the item windows (control 1036). Pages come from
// their templates and sit at (10, 30) at their template's size; only the
// first page added shows until the view selects another tab. The control
// reports a change of tab as two signals and the view decides what the
// pages do:
//
//     auto* tabs = qobject_cast<CNBTabCtrl*>(NBFindControl(view, 1036));
//     CNBTabCtrl::AddPage(tabs, 382, "Display Settings", new CDisplaySettingsTab);
//
// The view deletes the pages left on the control when it goes: a page must
// be made with new, or be a member of the view itself.
//     connect(tabs, &CNBTabCtrl::SelChanging, view, [=](int32_t old) { ... });
//     connect(tabs, &CNBTabCtrl::SelChange, view, [=](int32_t now) { ... });

#include <cstdint>
#include <utility>
#include <vector>

#include <QPointer>
#include <QSize>

#include "client/widgets/tabs/custom_tab_ctrl.h"

class CNBTabCtrl : public CCustomTabCtrl {
    Q_OBJECT

public:
    explicit CNBTabCtrl(QWidget* parent = nullptr);
    ~CNBTabCtrl() override;

    // Builds the page from the template (a plain page when none is given),
    // appends its tab and places it; only the first page is shown and
    // enabled. Null without a tab control. The page belongs to the view
    // from then on; a plain page made here dies with the control.
    static QWidget* AddPage(CNBTabCtrl* tabs, int32_t templateId, const char* label,
                            QWidget* page = nullptr);

    // Builds the template's controls into a page that has none yet and
    // sizes it from the template; a page built once is left alone. False
    // when nothing is registered under the id.
    static bool CreatePage(QWidget& page, int32_t templateId);

signals:
    // The selected tab is being left (its index) ...
    void SelChanging(int32_t index);
    // ... and the tab now selected.
    void SelChange(int32_t index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnCurrentChanged(int index);
    void KeepPageSizes();

    // The size each page had when it was added.
    std::vector<std::pair<QPointer<QWidget>, QSize>> m_pageSizes;
    int32_t m_nLastSel = -1;
};
