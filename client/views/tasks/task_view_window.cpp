/*
 * Sets up the task window's frame with its template id, saved position name and icon, and
 * registers a creator that makes a new frame for each task window asked for.
 */
#include "client/views/tasks/task_view_window.h"

#include "client/shell/manager/window_factory.h"
#include "client/widgets/resources.h"
#include "model/items/tracked_item.h"

CTaskViewWindow::CTaskViewWindow(CHVDoc& document) : CItemDlgBase(document) {
    SetViewTemplateId(kTaskViewTemplate);
    SetPositionValueName(kTaskViewPositionName);
    SetIcon(NBLoadIcon(kIconTaskWindow));
}

CTaskViewWindow::~CTaskViewWindow() = default;

void NBRegisterTaskItemWindow() {
    NBRegisterTaskViewTemplate();
    NBGetWindowFactory().SetItemCreator(
        kItemKindTask, [](CHVDoc& document, int32_t) { return new CTaskViewWindow(document); });
}
