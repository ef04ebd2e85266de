// The user list window: the person list over the user kind.

#include "client/views/users/user_list_window.h"

#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/users/user_view.h"
#include "client/widgets/message_box.h"

namespace nb_user_list_window {

// The fields of menu 223 and their commands; 10 and 11 sit under
// "Statistics".
constexpr CRecordListFieldCommand kColumnCommands[] = {
    {1, 32844}, {2, 32845},  {3, 32846},  {4, 32847},  {8, 32848},
    {9, 32849}, {10, 32850}, {11, 32851}, {12, 32852}, {13, 416},
};

// The list view and the window are both built from this table. The values are matched to
// SPersonListKind's members by position, so entries must keep their order: two swapped ids or two
// swapped texts would still compile. In the list of menu commands the 0 stands for the separator
// between Delete and Duplicate. Both questions have No as the default button. The last braces name
// the two statistics fields, 10 and 11; a change to a user's statistics matters to the list only
// while one of them is shown.
const SPersonListKind kKind = {
    kItemKindUser,
    NBFindStringResource(kStringUsers),
    "About_users.html",
    "UserListPos",
    CUserListCtrlView::kTemplateId,
    CUserListWindow::kRightView,
    CUserListWindow::kRightEdit,
    CUserListWindow::kRightAdd,
    CUserListWindow::kRightDelete,
    CUserListWindow::kRightDuplicate,
    CUserListWindow::kRightTransfer,
    CUserListWindow::kRightActivation,
    CUserListWindow::kCmdTransferToCustomers,
    CUserListWindow::kCmdPromote,
    CUserListWindow::kCmdRetrieveGlobal,
    true,
    NBFindStringResource(kStringViewUser),
    NBFindStringResource(kStringEditUser),
    NBFindStringResource(kStringDeleteUser),
    NBFindStringResource(kStringDuplicateUser),
    NBFindStringResource(kStringMakeUserCustomer),
    "Activate User",
    "Inactivate User",
    "Promote User",
    "Retrieve Global User",
    NBFindStringResource(kStringDuplicateUsers),
    NBFindStringResource(kStringTransferToCustomers),
    NBFindStringResource(kStringActivateUsers),
    NBFindStringResource(kStringInactivateUsers),
    NBFindStringResource(kStringDeleteLocalUsersQuestion),
    NBFindStringResource(kStringDeleteGlobalUsersQuestion),
    NBFindStringResource(kStringInactivateUsersQuestion),
    kMbYesNo | kMbDefButton2,
    kMbYesNo | kMbDefButton2,
    "User Actions",
    {
        CRecordToZazizBaseWindow::kCmdViewItem,
        CRecordToZazizBaseWindow::kCmdEditItem,
        CRecordToZazizBaseWindow::kCmdDeleteItem,
        0,
        CRecordToZazizBaseWindow::kCmdDuplicate,
        CUserListWindow::kCmdTransferToCustomers,
        CPersonListWindow::kCmdActivate,
        CPersonListWindow::kCmdInactivate,
        CUserListWindow::kCmdPromote,
        CUserListWindow::kCmdRetrieveGlobal,
    },
    {CUserListView::kFoundField, CUserListView::kAssignedField},
    CUserListView::kGroupField,
};

// Retrieve Global User ends at 207 + 90 = 297 and Promote starts at 298 and ends at 348, just
// inside the template's width of 349. A wider button needs a wider template in
// NBRegisterUserWindows.
void BuildUserListViewControls(QWidget& view) {
    NBBuildPersonListViewControls(
        view, {
                  {CUserListCtrlView::kIdRetrieveGlobal, "Retrieve Global User", {207, 2, 90, 14}},
                  {CUserListCtrlView::kIdPromote, "Promote", {298, 2, 50, 14}},
              });
}

}  // namespace nb_user_list_window

// Unity builds join files: no using-directive.
namespace nul = nb_user_list_window;

// The constant array is copied into a vector for the base class. Its ten entries pair a field
// number with the menu command for that column, so a new column needs an entry there.
CUserListView::CUserListView(QWidget* parent)
    : CPersonListView(nul::kKind, kColumnMenuResource,
                      std::vector<CRecordListFieldCommand>(std::begin(nul::kColumnCommands),
                                                           std::end(nul::kColumnCommands)),
                      parent) {}

CUserListCtrlView::CUserListCtrlView() {
    SetToolTipTexts("Add User", "View User", "Edit User", "Delete User");
}

void CUserListCtrlView::InitializeView() {
    CRecordToZazizBaseView::InitializeView();
    // The ids must be the ones BuildUserListViewControls gives its two buttons. Each is tied here
    // to its picture number, tooltip and notification code, after the base class has done its own
    // setup.
    NBSetUpPersonListButtons(
        *this, m_list.GetDocument(),
        {
            {kIdPromote, 469, "Promote User", CUserListWindow::kCodePromote, false},
            {kIdRetrieveGlobal, 470, "Retrieve Global User", CUserListWindow::kCodeRetrieveGlobal,
             true},
        });
}

CUserListWindow::CUserListWindow() : CPersonListWindow(nul::kKind) {}

CUserListWindow::~CUserListWindow() = default;

void NBRegisterUserWindows() {
    // The window's view is built from this template, so it must be registered before the first
    // list window is created.
    NBRegisterTemplate(CUserListCtrlView::kTemplateId,
                       CNBTemplate{"", QSize(349, 49), nul::BuildUserListViewControls});
    // The creator ignores the document it is given. A new window is bound to one later through
    // InitListWindow, so it has no rows until then.
    NBGetWindowFactory().SetListCreator(kItemKindUser,
                                        [](CHVDoc&) -> TWindow* { return new CUserListWindow; });
    // Included so that one call prepares both the list and the window that View and Edit open from
    // it.
    NBRegisterUserItemWindow();
}
