/*
 * Sets up the security group's window on the shared item dialog base and registers its creator
 * with the window factory.
 */
#include "client/views/groups/user_group_view_window.h"

#include "client/shell/manager/window_factory.h"
#include "client/widgets/resources.h"
#include "model/items/tracked_item.h"

namespace {
constexpr int32_t kIconGroupWindow = 405;
}  // namespace

CUserGroupViewWindow::CUserGroupViewWindow(CHVDoc& document) : CItemDlgBase(document) {
    SetViewTemplateId(kGroupViewTemplate);
    SetPositionValueName(kGroupPositionName);
    SetIcon(NBLoadIcon(kIconGroupWindow));
    // The hosted view gets the same document as the base.
    m_view.SetOpeningDocument(&document);
}

CUserGroupViewWindow::~CUserGroupViewWindow() = default;

void NBRegisterUserGroupItemWindow() {
    NBRegisterUserGroupViewTemplates();
    // Creates a new window per call; the integer argument is ignored.
    NBGetWindowFactory().SetItemCreator(kItemKindUserGroup, [](CHVDoc& document, int32_t) {
        return new CUserGroupViewWindow(document);
    });
}
