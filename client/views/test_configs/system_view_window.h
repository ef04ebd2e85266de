#pragma once
// CSystemViewWindow: the MDI frame of the test configuration window.
// Everything but the hosted view is CItemDlgBase's.
//
//     NBRegisterSystemItemWindow();   // once, at program start
//     document.OpenItemWindow(kItemKindSystem, kItemModeAdd, nullptr, 1, false, nullptr);

#include "client/views/test_configs/system_view.h"
#include "client/windows/items/item_dlg_base.h"

class CSystemViewWindow : public CItemDlgBase {
public:
    explicit CSystemViewWindow(CHVDoc& document);
    ~CSystemViewWindow() override;

    TView* GetView() override { return &m_view; }
    CSystemView& View() { return m_view; }

private:
    CSystemView m_view;
};

// The window's templates and the window manager's creator for 'scfg'.
void NBRegisterSystemItemWindow();
