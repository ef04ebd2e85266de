#pragma once
// CTaskViewWindow: the MDI frame of the task window. Everything but the
// hosted view is CItemDlgBase's.
//
//     NBRegisterTaskItemWindow();   // once, at program start
//     document.OpenItemWindow(kItemKindTask, kItemModeAdd, nullptr, 1, false, nullptr);

#include "client/views/tasks/task_view.h"
#include "client/windows/items/item_dlg_base.h"

class CTaskViewWindow : public CItemDlgBase {
public:
    static constexpr int32_t kIconTaskWindow = 409;

    explicit CTaskViewWindow(CHVDoc& document);
    ~CTaskViewWindow() override;

    TView* GetView() override { return &m_view; }
    CTaskView& View() { return m_view; }

private:
    CTaskView m_view;
};

// Template 205 and the window manager's item creator for 'task'.
void NBRegisterTaskItemWindow();
