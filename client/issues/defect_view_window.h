#pragma once
// CDefectViewWindow: the MDI frame of the issue window. Everything but the
// hosted view and the activation is CItemDlgBase's.
//
//     NBRegisterIssueWindows();   // once, at program start
//     document.OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, nullptr, 1, false);

#include "client/issues/defect_view.h"
#include "client/windows/items/item_dlg_base.h"

class CDefectViewWindow : public CItemDlgBase {
public:
    explicit CDefectViewWindow(CHVDoc& document);
    ~CDefectViewWindow() override;

    TView* GetView() override { return &m_view; }
    CDefectView& View() { return m_view; }

protected:
    void OnMdiActivate(bool active) override;

private:
    CDefectView m_view;
};

// The issue window's templates and the window manager's creator for 'dfct'.
void NBRegisterIssueWindows();
