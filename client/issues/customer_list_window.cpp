// The customer list window: the person list over the customer kind, with
// its Search button.

#include "client/issues/customer_list_window.h"

#include <QPointer>

#include "client/issues/find_customer_dlg.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"

namespace nb_customer_list_window {

// Sets up the customer list by handing the shared person-list code one table of customer texts,
// rights and commands, and adds a search to it. NBRegisterCustomerWindows makes the view template
// and the window known and has to run before a customer list can be created through the factory.
// InitializeView gives each extra button a code, and OnPersonButton acts on that code: search is
// handled here, the others by the base class. A customer found by the search opens for editing or
// viewing, depending on the user's rights.
constexpr char kPositionName[] = "CustomerListPos";
constexpr char kHelpTopic[] = "About_customers.html";
constexpr char kTitleText[] = "Customers";
constexpr char kLocalDeleteQuestion[] =
    "Deleting a customer can result in lost historic information such as Reported By and "
    "%DFUS_L% Action information.  It is recommended that you \"Inactivate\" customers to avoid "
    "loss of historic information.\n\nThere is no undo available.  Are you sure you want to "
    "delete the selected customer?";
constexpr char kGlobalDeleteQuestion[] =
    "One of the customers selected is available to all projects.  Deleting this customer will "
    "not remove it from any other projects, it will only be disassociated from this project.  "
    "This will result in lost historic information such as Reported By and %DFUS_L% Action "
    "information.  It is recommended that you \"Inactivate\" customers to avoid loss of "
    "historic information.\n\nThere is no undo available.  Are you sure you want to delete the "
    "selected customer?";
constexpr char kInactivateQuestion[] =
    "Inactive users cannot login to Nimbra, receive email, or be assigned %DFLP_L%.\n"
    "Are you sure you want to inactivate the selected user(s)?";

// The fields of menu 230 and their commands; 10 sits under "Statistics".
constexpr CRecordListFieldCommand kColumnCommands[] = {
    {1, 32844}, {2, 32845}, {3, 32846}, {4, 32847},  {5, 32848},  {6, 32849},
    {7, 32850}, {8, 32851}, {9, 32852}, {10, 32853}, {12, 32854}, {13, 417},
};

// The initializers are matched to the struct's members by position, and many neighbours share a
// type, so two swapped entries would still compile and show the wrong text or check the wrong
// right. The list view and the window both use this one table, which keeps them in agreement.
const SPersonListKind kKind = {
    kItemKindCustomer,
    kTitleText,
    kHelpTopic,
    kPositionName,
    CCustomerListCtrlView::kTemplateId,
    CCustomerListWindow::kRightView,
    CCustomerListWindow::kRightEdit,
    CCustomerListWindow::kRightAdd,
    CCustomerListWindow::kRightDelete,
    CCustomerListWindow::kRightDuplicate,
    CCustomerListWindow::kRightMakeUser,
    CCustomerListWindow::kRightActivation,
    CCustomerListWindow::kCmdMakeUser,
    CCustomerListWindow::kCmdPromote,
    CCustomerListWindow::kCmdRetrieveGlobal,
    false,
    "&View Customer...\tAlt+Enter",
    "&Edit Customer...\tCtrl+E",
    "Delete Customer\tAlt+Del",
    "Duplicate Customer",
    "Make Customer a User\t Ctrl+M",
    "Activate Customer",
    "Inactivate Customer",
    "Promote Customer",
    "Retrieve Global Customer",
    "Duplicate Customer(s)",
    "Transfer To User List",
    "Activate Customer(s)",
    "Inactivate Customer(s)",
    kLocalDeleteQuestion,
    kGlobalDeleteQuestion,
    kInactivateQuestion,
    kMbYesNo | kMbIconExclamation | kMbDefButton2,
    kMbYesNo | kMbIconQuestion | kMbDefButton2,
    "Customer Actions",
    {
        CRecordToZazizBaseWindow::kCmdViewItem,
        CRecordToZazizBaseWindow::kCmdEditItem,
        CRecordToZazizBaseWindow::kCmdDeleteItem,
        CRecordToZazizBaseWindow::kCmdDuplicate,
        0,
        CCustomerListWindow::kCmdMakeUser,
        CPersonListWindow::kCmdActivate,
        CPersonListWindow::kCmdInactivate,
        0,
        CCustomerListWindow::kCmdPromote,
        CCustomerListWindow::kCmdRetrieveGlobal,
    },
    {10},
    0,
};

// The three buttons stand in one row without overlapping: the first spans 207 to 310, the next 311
// to 361 and the last 363 to 413. That just fits the template width of 414 set in
// NBRegisterCustomerWindows, so a wider button needs a wider template.
void BuildCustomerListViewControls(QWidget& view) {
    NBBuildPersonListViewControls(
        view, {
                  {CCustomerListCtrlView::kIdRetrieveGlobal,
                   "Retrieve Global Customer",
                   {207, 2, 103, 14}},
                  {CCustomerListCtrlView::kIdPromote, "Promote", {311, 2, 50, 14}},
                  {CCustomerListCtrlView::kIdSearch, "Search", {363, 2, 50, 14}},
              });
}

}  // namespace nb_customer_list_window

// Unity builds join files: no using-directive.
namespace ncl = nb_customer_list_window;

// The column table is copied into a vector through its begin and end, so a new row in the table
// needs no count to be changed here.
CCustomerListView::CCustomerListView(QWidget* parent)
    : CPersonListView(ncl::kKind, kColumnMenuResource,
                      std::vector<CRecordListFieldCommand>(std::begin(ncl::kColumnCommands),
                                                           std::end(ncl::kColumnCommands)),
                      parent) {}

CCustomerListCtrlView::CCustomerListCtrlView() {
    SetToolTipTexts("Add Customer", "View Customer", "Edit Customer", "Delete Customer");
}

// The base class sets up the view first, then the extra buttons are added. Each row ties a control
// id from BuildCustomerListViewControls to a code for the window; a button missing from either
// list would not work.
void CCustomerListCtrlView::InitializeView() {
    CRecordToZazizBaseView::InitializeView();
    NBSetUpPersonListButtons(
        *this, m_list.GetDocument(),
        {
            {kIdSearch, 319, "Find Customer", CCustomerListWindow::kCodeSearch, true},
            {kIdRetrieveGlobal, 470, "Retrieve Global Customer",
             CCustomerListWindow::kCodeRetrieveGlobal, false},
            {kIdPromote, 469, "Promote Customer", CCustomerListWindow::kCodePromote, false},
        });
}

CCustomerListWindow::CCustomerListWindow() : CPersonListWindow(ncl::kKind) {}

CCustomerListWindow::~CCustomerListWindow() = default;

// The base class updates the common buttons first. Without an edit or delete button there is
// nothing more to do. Search needs only one of the two rights: a user who may view but not edit
// can still search, and FindCustomer then opens the result for viewing.
void CCustomerListWindow::UpdateCommandButtons() {
    CPersonListWindow::UpdateCommandButtons();
    if (m_pEditButton == nullptr || m_pDeleteButton == nullptr) {
        return;
    }
    if (QWidget* search = NBFindControl(&m_view, CCustomerListCtrlView::kIdSearch)) {
        search->setEnabled(HasRight(kRightView) || HasRight(kRightEdit));
    }
}

// Any code other than search must go on to the base class, or the promote and retrieve buttons
// would do nothing.
void CCustomerListWindow::OnPersonButton(int32_t code) {
    if (code == kCodeSearch) {
        FindCustomer();
    } else {
        CPersonListWindow::OnPersonButton(code);
    }
}

void CCustomerListWindow::FindCustomer() {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    // Read once and used twice, so that the button text in the dialog and the mode in which the
    // customer opens cannot differ.
    const bool edit = HasRight(kRightEdit);
    QPointer<CCustomerListWindow> self(this);
    CFindCustomerDlg find(this);
    find.Init(document, document->GetLookup(), edit ? "Edit" : "View", true, true);
    // The dialog must have run before its selection is read, which the order of this test ensures.
    // An id of -1 means that no customer was selected, so even OK then opens nothing.
    if (NBRunModal(find) != kIdOk || self == nullptr || find.GetSelectedId() == -1) {
        return;
    }
    OpenCustomer(edit ? kItemModeEdit : kItemModeView, find.GetSelectedId());
}

// The template is registered under the same id that the kind table names. The creator returns a
// new window on each call and ignores the document it is given.
void NBRegisterCustomerWindows() {
    NBRegisterTemplate(CCustomerListCtrlView::kTemplateId,
                       CNBTemplate{"", QSize(414, 49), ncl::BuildCustomerListViewControls});
    NBGetWindowFactory().SetListCreator(
        kItemKindCustomer, [](CHVDoc&) -> TWindow* { return new CCustomerListWindow; });
}
