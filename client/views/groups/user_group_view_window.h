#pragma once
// CUserGroupViewWindow: the MDI frame of the security group window.
// Everything but the hosted view is CItemDlgBase's.
//
//     NBRegisterUserGroupItemWindow();   // once, at program start
//     document.OpenItemWindow(kItemKindUserGroup, kItemModeAdd, nullptr, 1, false, nullptr);

#include "client/views/groups/user_group_view.h"
#include "client/windows/items/item_dlg_base.h"

class CUserGroupViewWindow : public CItemDlgBase {
public:
    explicit CUserGroupViewWindow(CHVDoc& document);
    ~CUserGroupViewWindow() override;

    TView* GetView() override { return &m_view; }
    CUserGroupView& View() { return m_view; }

private:
    CUserGroupView m_view;
};

// The window's templates and the window manager's creator for 'ugrp'.
void NBRegisterUserGroupItemWindow();
