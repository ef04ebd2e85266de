/*
 * Lists the sheet's RDBMS connections and lets the user add, edit and delete them, working on the
 * sheet's own list in memory. Row numbers tie the two together: a row stands for the connection at
 * the same position among those not deleted, so the list control and the connection list have to
 * change in step. Each button handler finds or collects a connection, asks a checking method
 * whether the change is allowed, and then applies it and refreshes the affected row. Edits of
 * stored connections and deletions first fetch the projects from the server, because a connection
 * in use is restricted. Refused entries bring the dialog back with what was typed.
 */
#include "serveradmin/options/option_rdbms_page.h"

#include <QItemSelectionModel>
#include <QLabel>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "messages/admin/server_log_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/rdbms_connection_dlg.h"

namespace nb_option_rdbms_page {

constexpr uint32_t kRDBMSQuestionStyle = kMbYesNo | kMbIconExclamation;

// The cast through uint32_t keeps a negative id from being sign-extended in a wider ListValue: -1
// becomes 4294967295.
ListValue RDBMSRowData(const CNBDbRDBMSConnection& connection) {
    return static_cast<ListValue>(static_cast<uint32_t>(connection.GetRecordID()));
}

}  // namespace nb_option_rdbms_page

using namespace nb_option_rdbms_page;

CRDBMSConnections::CRDBMSConnections(COptionDlg& sheet)
    : COptionDlgPropertyPage(sheet, kTitle, kHelpPage) {}

CRDBMSConnections::~CRDBMSConnections() = default;

void CRDBMSConnections::CreateControls() {
    CNBTemplatePlacer t(*this);
    QLabel* intro = t.Label(kIdIntro, kIntro, QRect(7, 7, 248, 40));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pList = t.Place(new CCustomListCtrl(this), kIdList, QRect(7, 50, 194, 140));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    CNBButton* add = t.Button(kIdAdd, "Add", QRect(205, 50, 50, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(205, 68, 50, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(205, 86, 50, 14));
    m_pNote = t.Place(new CNBWarnStatic(this), kIdNote, QRect(7, 194, 248, 18));
    m_pNote->setWordWrap(true);
    m_pNote->clear();

    // In dialog units, so they grow with the font as the list does and leave
    // room for a vertical scroll bar: no horizontal one.
    const CNBDialogUnits units(font());
    // The columns take 30 + 90 + 60 = 180 of the list's 194 units, which leaves 14 for the frame
    // and the scroll bar.
    m_pList->InsertColumn(0, "Type", kListFormatLeft, units.ToPixelsX(30));
    m_pList->InsertColumn(1, "Connection", kListFormatLeft, units.ToPixelsX(90));
    m_pList->InsertColumn(2, "Username", kListFormatLeft, units.ToPixelsX(60));

    connect(add, &QPushButton::clicked, this, &CRDBMSConnections::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CRDBMSConnections::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CRDBMSConnections::OnDelete);
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] { OnEdit(); });
    // A Qt view gets a new selection model whenever its model is replaced, so this connection
    // holds only as long as the list keeps its present model.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CRDBMSConnections::UpdateButtons);
    // Comes last because FillList ends in UpdateButtons, which uses the Edit and Delete buttons
    // made above.
    FillList();
}

// Rebuilds the rows from the sheet's list, whose positions count from 1 while rows count from 0.
// The connections skipped here must be the same ones ConnectionOfRow skips, or a row would lead to
// the wrong connection.
void CRDBMSConnections::FillList() {
    m_pList->DeleteAllItems();
    CNBDbRDBMSConnectionList& connections = m_sheet.m_connections;
    for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
        const CNBDbRDBMSConnection* connection = connections.GetConnectionAt(i);
        if (connection == nullptr || connection->IsDeleted()) {
            continue;
        }
        const int32_t row = m_pList->InsertItem(m_pList->GetItemCount(), "");
        ShowRow(row, *connection);
    }
    UpdateButtons();
}

// The data source appears only for stored ODBC and stored Oracle connections; other types get an
// empty Connection column. Both new and edited connections pass through here, so a row looks the
// same however it came about.
void CRDBMSConnections::ShowRow(int32_t row, const CNBDbRDBMSConnection& connection) {
    const bool named = connection.m_nType == CNBDbRDBMSConnection::kStoredODBC ||
                       connection.m_nType == CNBDbRDBMSConnection::kStoredOracle;
    m_pList->SetItemText(row, 0, connection.GetTypeName());
    m_pList->SetItemText(row, 1, named ? connection.m_strDataSource.GetText() : "");
    m_pList->SetItemText(row, 2, connection.m_strUserName.GetText());
    m_pList->SetItemData(row, RDBMSRowData(connection));
}

void CRDBMSConnections::UpdateButtons() {
    // A negative index means no row is selected, and ConnectionOfRow answers null for it, so the
    // handlers do nothing even if they are reached without a selection.
    const bool selected = m_pList->GetSelectedIndex() >= 0;
    m_pEdit->setEnabled(selected);
    m_pDelete->setEnabled(selected);
}

CNBDbRDBMSConnection* CRDBMSConnections::ConnectionOfRow(int32_t row) const {
    // New connections all carry the record id -1, so the row's position,
    // not its data, says which one it is.
    if (row < 0) {
        return nullptr;
    }
    // Counts the live connections up to the wanted row. With A, a deleted B and C in the list, row
    // 0 gives A and row 1 gives C; row 2 runs off the end and gives null.
    int32_t live = 0;
    const CNBDbRDBMSConnectionList& connections = m_sheet.m_connections;
    for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
        CNBDbRDBMSConnection* connection = connections.GetConnectionAt(i);
        if (connection == nullptr || connection->IsDeleted()) {
            continue;
        }
        if (live++ == row) {
            return connection;
        }
    }
    return nullptr;
}

// Asks the server for its projects and keeps them in m_pProjects. An answer of any other type
// counts as a failure just as a failed exchange does; the earlier list then stays in place, so
// callers must go by the return value and not by the pointer.
bool CRDBMSConnections::FetchProjectList() {
    CNBRequestDataBaseList request;
    std::unique_ptr<CNBRequest> answer;
    CNimbraAdminApp& app = NBAdminApp();
    auto* list = app.Transact(&request, answer)
                     ? dynamic_cast<CNBRequestDataBaseListResp*>(answer.get())
                     : nullptr;
    if (list == nullptr) {
        app.ShowRequestFailure(answer.get());
        return false;
    }
    // The answer is destroyed when this method returns, so the projects must be taken out of it or
    // copied, never just pointed to.
    std::unique_ptr<CNBDbProjectList> projects = list->m_projects.Release();
    if (projects == nullptr) {
        // A borrowed or missing list: a copy, or nothing at all.
        projects = std::make_unique<CNBDbProjectList>();
        if (list->m_projects) {
            projects->CopyFrom(*list->m_projects.Get());
        }
    }
    // Reached only with a list in hand, possibly an empty one, so m_pProjects is not null after a
    // return of true. MayEdit and OnDelete rely on that.
    m_pProjects = std::move(projects);
    return true;
}

// The comparison by address lets a connection already in the list be checked without matching
// itself, which TakeEditedConnection needs. Deleted connections do not count, so their data source
// can be entered again.
bool CRDBMSConnections::IsDuplicate(const CNBDbRDBMSConnection& connection) const {
    const CNBDbRDBMSConnectionList& connections = m_sheet.m_connections;
    for (ArrayIndexT i = 1; i <= connections.GetCount(); ++i) {
        const CNBDbRDBMSConnection* other = connections.GetConnectionAt(i);
        if (other != nullptr && other != &connection && !other->IsDeleted() &&
            other->IsSameDataSource(connection)) {
            return true;
        }
    }
    return false;
}

const char* CRDBMSConnections::RefusalOfNew(const CNBDbRDBMSConnection& entered) const {
    const CServerDbLocation& location = m_sheet.m_nextLocation;
    // The check is against the location configured for the next start, including one just changed
    // on the Server Database page, not the one in use now. Matches() is given the connection's own
    // type, so it is the comparison of kinds before it that sets the two types against each other.
    if (location.m_nType == entered.GetConnectionKind() &&
        entered.Matches(entered.m_nType, location.m_strDataSource, location.m_strUserName,
                        location.m_strHostName, location.m_strPort)) {
        return kSameAsServerDb;
    }
    return IsDuplicate(entered) ? kNotUnique : nullptr;
}

// Checks and adds a private copy, so the caller's entries remain its own and can be shown again
// after a refusal. The result tells OnAdd whether to finish or to reopen the dialog.
CRDBMSConnections::ENewConnection CRDBMSConnections::TakeNewConnection(
    const CNBDbRDBMSConnection& entered) {
    auto connection = std::make_unique<CNBDbRDBMSConnection>();
    if (!connection->CopyFrom(entered)) {
        NBMessageBox(kCreateFailed, kMbOk | kMbIconExclamation);
        return ENewConnection::kNotMade;
    }
    if (const char* refusal = RefusalOfNew(*connection)) {
        NBMessageBox(refusal, kMbOk | kMbIconExclamation);
        return ENewConnection::kRefused;
    }
    // The plain pointer is kept because release() hands the object to the list, while ShowRow
    // still needs it afterwards.
    CNBDbRDBMSConnection* added = connection.get();
    if (!m_sheet.m_connections.AddItem(connection.release())) {
        NBMessageBox(kCreateFailed, kMbOk | kMbIconExclamation);
        return ENewConnection::kNotMade;
    }
    // The list control exists only once CreateControls has run; before that the connection is
    // added without a row, and FillList shows it later.
    const int32_t row = m_pList != nullptr ? m_pList->InsertItem(m_pList->GetItemCount(), "") : -1;
    if (row >= 0) {
        ShowRow(row, *added);
        UpdateButtons();
    }
    return ENewConnection::kTaken;
}

// Runs a fresh dialog each round until a connection is taken or the user cancels. The first round
// starts blank. After a refusal the flag stays set, so later rounds start from the last entries,
// and a failed copy or insertion then reopens the dialog instead of ending the loop.
void CRDBMSConnections::OnAdd() {
    CNBDbRDBMSConnection entered;
    bool refused = false;
    for (;;) {
        CAddRDBMSConnection dialog(this);
        if (refused) {
            dialog.SetConnection(entered);  // shown again as typed
        }
        dialog.SetDataSources(&m_sheet.m_dataSources);
        dialog.SetServerOSType(m_sheet.m_nServerPlatform);
        if (dialog.DoModal() != kIdOk) {
            return;
        }
        entered.CopyFrom(dialog.GetConnection());
        const ENewConnection result = TakeNewConnection(entered);
        if (result == ENewConnection::kTaken || (result == ENewConnection::kNotMade && !refused)) {
            return;
        }
        refused = refused || result == ENewConnection::kRefused;
    }
}

bool CRDBMSConnections::MayEdit(const CNBDbRDBMSConnection& connection, bool& poolSizesOnly) {
    poolSizesOnly = false;
    // A new connection has not been stored on the server yet, so no request is made and everything
    // about it may be edited.
    if (connection.IsNew()) {
        return true;
    }
    // Without the project list it cannot be known who depends on the connection, so the edit is
    // given up. OnDelete takes the opposite course and continues.
    if (!FetchProjectList()) {
        return false;
    }
    const int32_t id = connection.GetRecordID();
    const char* question = nullptr;
    // Active projects are asked about first, so with 2 active projects and 1 inactive one in use
    // the user sees the question about active projects. Either way, Yes permits changes to the
    // pool sizes only.
    if (m_pProjects->CountActiveProjectsUsingRDBMSConnection(id) > 0) {
        question = kActiveProjectsQuestion;
    } else if (m_pProjects->CountInactiveProjectsInUseOnRDBMSConnection(id) > 0) {
        question = kInactiveInUseQuestion;
    }
    if (question == nullptr) {
        return true;
    }
    if (NBMessageBox(question, kRDBMSQuestionStyle) != kIdYes) {
        return false;
    }
    poolSizesOnly = true;
    return true;
}

bool CRDBMSConnections::TakeEditedConnection(CNBDbRDBMSConnection& connection,
                                             const CNBDbRDBMSConnection& entered) {
    // The new values go into the listed object itself, because IsDuplicate leaves a connection out
    // by its address. The backup undoes this if another connection has the same data source.
    const std::unique_ptr<CNBDbRDBMSConnection> backup = connection.Clone();
    connection.CopyFrom(entered);
    if (IsDuplicate(connection)) {
        connection.CopyFrom(*backup);
        NBMessageBox(kNotUnique, kMbOk | kMbIconExclamation);
        return false;
    }
    // Marked only after the duplicate check, so a refused edit does not leave the connection
    // flagged as changed.
    connection.SetModified();
    if (m_pList != nullptr) {
        for (int32_t row = 0; row < m_pList->GetItemCount(); ++row) {
            // The row is found by asking which connection it stands for; the row data cannot tell
            // new connections apart, since they share the id -1.
            if (ConnectionOfRow(row) == &connection) {
                ShowRow(row, connection);
                break;
            }
        }
    }
    return true;
}

void CRDBMSConnections::OnEdit() {
    CNBDbRDBMSConnection* connection = ConnectionOfRow(m_pList->GetSelectedIndex());
    if (connection == nullptr) {
        return;
    }
    bool poolSizesOnly = false;
    if (!MayEdit(*connection, poolSizesOnly)) {
        return;
    }
    // The dialog works on this copy, so Cancel leaves the listed connection as it was. After a
    // refusal the copy still holds the typed values for the next round.
    CNBDbRDBMSConnection entered;
    entered.CopyFrom(*connection);
    for (;;) {
        CEditRDBMSConnection dialog(this);
        dialog.SetConnection(entered);
        dialog.SetDataSources(&m_sheet.m_dataSources);
        dialog.SetServerOSType(m_sheet.m_nServerPlatform);
        dialog.SetPoolSizesOnly(poolSizesOnly);
        if (dialog.DoModal() != kIdOk) {
            return;
        }
        entered.CopyFrom(dialog.GetConnection());
        if (TakeEditedConnection(*connection, entered)) {
            return;
        }
    }
}

void CRDBMSConnections::OnDelete() {
    const int32_t row = m_pList->GetSelectedIndex();
    CNBDbRDBMSConnection* connection = ConnectionOfRow(row);
    if (connection == nullptr) {
        return;
    }
    if (NBMessageBox(kDeleteQuestion, kRDBMSQuestionStyle) != kIdYes) {
        return;
    }
    // Without the project list the deletion goes on.
    if (FetchProjectList() &&
        m_pProjects->CountProjectsUsingRDBMSConnection(connection->GetRecordID()) > 0) {
        NBMessageBox(kInUse, kMbOk | kMbIconExclamation);
        return;
    }
    // The address of a derived pointer does not convert to the address of a base pointer, so a
    // variable of the base type is needed here. Do not use the connection after the call.
    CItemWithDBRecordId* item = connection;
    m_sheet.m_connections.DeleteItem(&item);
    // The row must go together with the connection, since later rows are matched by position:
    // after row 1 of three is deleted, the old row 2 is row 1 on both sides.
    m_pList->DeleteItem(row);
    UpdateButtons();
}
