#pragma once
// CCustomerViewWindow: the MDI frame of the customer window. Everything but
// the hosted view is CItemDlgBase's.
//
//     NBRegisterCustomerItemWindow();   // once, at program start
//     document.OpenItemWindow(kItemKindCustomer, kItemModeAdd, nullptr, 1, false, nullptr);

#include "client/issues/customer_view.h"
#include "client/windows/items/item_dlg_base.h"

class CCustomerViewWindow : public CItemDlgBase {
public:
    explicit CCustomerViewWindow(CHVDoc& document);
    ~CCustomerViewWindow() override;

    TView* GetView() override { return &m_view; }
    CCustomerView& View() { return m_view; }

private:
    CCustomerView m_view;
};

// The customer window's templates and the window manager's creator for
// 'cust'.
void NBRegisterCustomerItemWindow();
