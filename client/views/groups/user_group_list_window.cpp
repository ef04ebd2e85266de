/*
 * Defines the security group list window by handing its ids, strings, rights and column commands
 * to the shared list classes, which do the work. Registration ties it to the shell: the template
 * describes the view, and the creator makes a new window on each request for a group list.
 */
#include "client/views/groups/user_group_list_window.h"

#include <iterator>
#include <vector>

#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/manager/window_factory.h"
#include "model/items/tracked_item.h"

namespace {

// Filled by position, so the values have to stay in the order the struct declares. The strings and
// the rights each form a run of same-typed numbers, where a swap would still compile.
const SKindListWindowSpec kGroupListKind = {
    kItemKindUserGroup,
    CUserGroupListCtrlView::kTemplateId,
    405,
    "UserGroupListPos",
    "About_groups.html",
    kStringGroupListTitle,
    kStringGroupViewCommand,
    kStringGroupEditCommand,
    kStringGroupDeleteCommand,
    kStringGroupDuplicateCommand,
    kStringGroupDuplicatePrompt,
    kGroupRightAdd,
    kGroupRightView,
    kGroupRightEdit,
    kGroupRightDelete,
    kGroupRightDuplicate,
    kGroupRightRunSharedReports,
};

// The column menu's commands of the four fields.
constexpr CRecordListFieldCommand kGroupColumnCommands[] = {
    {1, 32844},
    {2, 32845},
    {3, 32846},
    {4, 32847},
};

// Gives an empty text for a missing string, so the template title is not built from a null
// pointer.
const char* GroupString(int32_t id) {
    const char* text = NBFindStringResource(id);
    return text != nullptr ? text : "";
}

}  // namespace

CUserGroupListView::CUserGroupListView(QWidget* parent)
    : CKindListView(kItemKindUserGroup, kColumnMenuResource,
                    std::vector<CRecordListFieldCommand>(std::begin(kGroupColumnCommands),
                                                         std::end(kGroupColumnCommands)),
                    "Security Group Actions", parent) {}

CUserGroupListCtrlView::CUserGroupListCtrlView() {
    SetToolTipTexts("Add Security Group", "View Security Group", "Edit Security Group",
                    "Delete Security Group");
}

CUserGroupListWindow::CUserGroupListWindow() : CKindListWindow(kGroupListKind) {}

CUserGroupListWindow::~CUserGroupListWindow() = default;

void NBRegisterUserGroupListWindow() {
    NBRegisterTemplate(CUserGroupListCtrlView::kTemplateId,
                       NBRecordListViewTemplate(GroupString(kStringGroupListTitle)));
    // The creator hands the new window to its caller as a raw pointer and keeps no reference to
    // it.
    NBGetWindowFactory().SetListCreator(
        kItemKindUserGroup, [](CHVDoc&) -> TWindow* { return new CUserGroupListWindow; });
}
