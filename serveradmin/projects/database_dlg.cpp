/*
 * Runs the administrator's project window, which lists the server's projects and turns its buttons
 * into requests. DoModal fetches the list before the window opens; TakeProjectList stores the
 * reply, FillProjectList shows it and the selection decides which buttons work. Handlers do not
 * patch the stored list: they send copies or ids, and after success fetch everything again, mostly
 * through RefreshAndFill. While the server still reports projects loading, a timer repeats that
 * fetch. A failed fetch closes the window with a result code, since the rows can no longer be
 * trusted to match the server.
 */
#include "serveradmin/projects/database_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>

#include "client/shell/base/desktop_seams.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/nb_string.h"
#include "common/wire/backend.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/projects/confirm_dlg.h"
#include "serveradmin/projects/db_set_dlg.h"
#include "serveradmin/projects/project_list_ctrl.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// The columns: heading and width in pixels at the usual font.
struct ProjectColumn {
    const char* heading;
    int32_t width;
};
constexpr ProjectColumn kProjectColumns[] = {
    {"ID", 25},      {"Description", 100}, {"Version", 50},
    {"Status", 150}, {"Type", 125},        {"Location", 200},
};

// Native: the directory; RDBMS: "data source : user" (the user only when
// there is one).
CNBString ProjectLocationText(const CNBDbProject& project,
                              const CNBDbRDBMSConnectionList& connections) {
    CNBString text;
    if (project.m_nProjectType == CNBDbProject::kNativeProject) {
        text = project.m_strDirectory;
    } else if (project.m_nProjectType == CNBDbProject::kRDBMSProject) {
        const CNBDbRDBMSConnection* connection =
            connections.FindConnection(project.m_nConnectionId);
        // The shared connection list is asked first, by id; the connection stored in the project
        // itself is the fallback when the id is not found. With data source "sales" and user
        // "admin" the text is "sales : admin", without a user just "sales". A project of neither
        // type leaves the text empty.
        if (connection == nullptr) {
            connection = &project.m_connection;
        }
        text = connection->m_strDataSource;
        if (!connection->m_strUserName.IsEmpty()) {
            text += " : ";
            text += connection->m_strUserName;
        }
    }
    return text;
}

// 85 names its two projects through its base's members.
class CProjectSwapRequest : public CNBRequestSwapDataBase {
public:
    // The base constructor takes no ids here, so they are set in the body. SwapProjects passes the
    // selected project first and its neighbour second.
    CProjectSwapRequest(int32_t first, int32_t second) {
        m_nFirst = first;
        m_nSecond = second;
    }
};

}  // namespace

CDataBaseDlg::CDataBaseDlg(QWidget* parent, int32_t refreshMs)
    : QDialog(parent), m_pApp(&NBAdminApp()), m_nRefreshMs(refreshMs) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    CreateControls();
    // Only the period is set here. The timer does not run until DoModal has seen from the first
    // reply that projects are still loading.
    m_refreshTimer.setInterval(m_nRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CDataBaseDlg::OnTimer);
}

CDataBaseDlg::~CDataBaseDlg() = default;

// Places all controls in dialog units at their opening positions and connects them. Nothing here
// depends on the server's reply; what does is adjusted later by InitLayout and
// EnableProjectButtons.
void CDataBaseDlg::CreateControls() {
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(474), units.ToPixelsY(252));
    CNBTemplatePlacer t(*this);
    m_pList = t.Place(new CProjectListCtrl(this), kIdList, QRect(7, 7, 404, 152));
    // Several rows can be selected at once. Remove, Delete, Activate and Inactivate act on all of
    // them, while Edit, Create from Template, Up and Down work on a single row.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The widths grow with a larger font, as the dialog does, and are never
    // narrower than the header's own measure of the heading, so none is cut.
    const int32_t fontScale = units.ToPixelsX(400);
    // The id column also holds a four-digit id with room to spare.
    const int32_t idWidth = m_pList->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    int32_t column = 0;
    for (const ProjectColumn& c : kProjectColumns) {
        // The table's widths hold when 400 dialog units measure 740 pixels. With a font that makes
        // them 925, a width of 100 becomes 100 * 925 / 740 = 125. Multiplying before dividing
        // keeps the integer division from losing the fraction too early.
        m_pList->InsertColumn(column, c.heading, kListFormatLeft, c.width * fontScale / 740);
        // The scaled width is read back from the list and is only a lower bound: the heading's own
        // size, and for column 0 the width of five digits, can raise it but not reduce it.
        m_pList->SetColumnWidth(column, std::max({m_pList->GetColumnWidth(column),
                                                  m_pList->header()->sectionSizeHint(column),
                                                  column == 0 ? idWidth : 0}));
        ++column;
    }
    m_pRefresh = t.Button(kIdRefresh, "Re&fresh", QRect(417, 7, 50, 14));
    m_pUp = t.Button(kIdUp, "U&p", QRect(417, 27, 50, 14));
    m_pDown = t.Button(kIdDown, "&Down", QRect(417, 45, 50, 14));

    // The selection's buttons under the list.
    const int32_t rowY = 165;
    m_pEdit = t.Button(kIdEdit, "&Edit", QRect(7, rowY, 50, 14));
    m_pRemove = t.Button(kIdRemove, "&Remove", QRect(61, rowY, 50, 14));
    m_pActivate = t.Button(kIdActivate, "&Activate", QRect(115, rowY, 50, 14));
    m_pInactivate = t.Button(kIdInactivate, "&Inactivate", QRect(169, rowY, 50, 14));
    m_pUpgrade = t.Button(kIdUpgrade, "&Upgrade", QRect(223, rowY, 50, 14));
    m_pConvert = t.Button(kIdConvert, "C&onvert", QRect(277, rowY, 50, 14));
    m_pDelete = t.Button(kIdDelete, "De&lete", QRect(331, rowY, 50, 14));

    // The caption is 8 units high and the button beside it 14, so an offset of (14 - 8) / 2 = 3
    // centres the text on the button.
    const auto text = [&](int32_t id, const char* caption, int32_t y) {
        return static_cast<CNBStatic*>(t.Label(id, caption, QRect(100, y + 3, 300, 8)));
    };
    m_pCreate = t.Button(kIdCreate, "Crea&te", QRect(7, 188, 86, 14));
    m_pCreateText = text(kIdCreateText, "Create a new project", 188);
    m_pCreateFromTemplate =
        t.Button(kIdCreateFromTemplate, "Create fro&m Template", QRect(7, 206, 86, 14));
    m_pTemplateText =
        text(kIdTemplateText, "Create a new project based on the selected project", 206);
    m_pAddExisting = t.Button(kIdAddExisting, "Add E&xisting", QRect(7, 224, 86, 14));
    m_pAddExistingText =
        text(kIdAddExistingText, "Add an existing project (e.g., previously removed project)", 224);
    m_pClose = t.Button(kIdClose, "&Close", QRect(417, 231, 50, 14));

    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCreate, &QPushButton::clicked, this, &CDataBaseDlg::OnCreate);
    connect(m_pCreateFromTemplate, &QPushButton::clicked, this,
            &CDataBaseDlg::OnCreateFromTemplate);
    connect(m_pEdit, &QPushButton::clicked, this, &CDataBaseDlg::OnEdit);
    connect(m_pRemove, &QPushButton::clicked, this, &CDataBaseDlg::OnRemove);
    connect(m_pUp, &QPushButton::clicked, this, &CDataBaseDlg::OnUp);
    connect(m_pDown, &QPushButton::clicked, this, &CDataBaseDlg::OnDown);
    connect(m_pAddExisting, &QPushButton::clicked, this, &CDataBaseDlg::OnAddExisting);
    connect(m_pDelete, &QPushButton::clicked, this, &CDataBaseDlg::OnDelete);
    connect(m_pUpgrade, &QPushButton::clicked, this, &CDataBaseDlg::OnUpgrade);
    connect(m_pConvert, &QPushButton::clicked, this, &CDataBaseDlg::OnConvert);
    connect(m_pActivate, &QPushButton::clicked, this, &CDataBaseDlg::OnActivate);
    connect(m_pInactivate, &QPushButton::clicked, this, &CDataBaseDlg::OnInactivate);
    connect(m_pRefresh, &QPushButton::clicked, this, &CDataBaseDlg::OnRefresh);
    connect(m_pList, &QAbstractItemView::doubleClicked, this, &CDataBaseDlg::OnListDblClk);
    // Qt creates a new selection model when a view gets another model, so this connection lasts
    // only as long as the list keeps its model. FillProjectList respects that by assigning new
    // rows to the existing model.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDataBaseDlg::OnListItemChanged);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // With the window context F1 works whichever control of this window has the focus.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

// The order matters: the first fetch supplies the server type and flags that InitLayout and the
// buttons read, and a failure returns before any window appears. The return value is either that
// early failure code or the result the window was closed with.
int32_t CDataBaseDlg::DoModal() {
    if (!RefreshProjectList()) {
        return kResultRefreshFailed;
    }
    InitLayout();
    FillProjectList(false, false);
    if (m_bProjectsLoading) {
        StartRefreshTimer(m_nRefreshMs);
    }
    // FillProjectList has just set the buttons from the selection; this starts the window with the
    // project buttons off until a selection change turns them on.
    EnableProjectButtons(false);
    m_pList->SubclassHeader();
    const int32_t result = NBRunModal(*this);
    // The window can be closed while projects are still loading, so the timer is stopped here on
    // every way out of the modal run.
    StopRefreshTimer();
    return result;
}

// The type comes from the last project list reply, so the answer means something only after
// RefreshProjectList has succeeded once.
bool CDataBaseDlg::RDBMSSupported() const {
    return m_nServerOSType == 1 || m_nServerOSType == 2 || m_nServerOSType == 4;
}

void CDataBaseDlg::InitLayout() {
    // Without RDBMS support Convert goes, and Delete, when offered, takes its
    // place.
    if (!RDBMSSupported()) {
        // Hiding is done once, before the window is shown. Delete's visibility is left to
        // EnableProjectButtons, because the flag behind it can change with each reply.
        m_pConvert->hide();
        if (m_bRDBMSProjectsDestroyable) {
            m_pDelete->move(m_pConvert->pos());
        }
    }
}

void CDataBaseDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being hidden. Attaching again would
    // take a resized window as the starting point, so the anchors are set up the first time only.
    if (m_bLaidOut) {
        return;
    }
    m_bLaidOut = true;
    // The size it opens with is its smallest; the anchors count from it.
    m_initialOuterSize = frameGeometry().size();
    m_initialClientSize = size();
    setMinimumSize(size());
    // DoModal has called InitLayout before this point, so Delete is attached where it finally
    // stands, including when it took the place of Convert.
    m_pList->AttachControl(m_pList, CNBLocationRule{false, false, true, true});
    for (CNBButton* button : {m_pRefresh, m_pUp, m_pDown}) {
        button->AttachControl(button, CNBLocationRule{true, false, false, false});
    }
    for (CNBButton* button :
         {m_pEdit, m_pRemove, m_pActivate, m_pInactivate, m_pUpgrade, m_pConvert, m_pDelete,
          m_pCreate, m_pCreateFromTemplate, m_pAddExisting}) {
        button->AttachControl(button, CNBLocationRule{false, true, false, false});
    }
    for (CNBStatic* text : {m_pCreateText, m_pTemplateText, m_pAddExistingText}) {
        text->AttachControl(text, CNBLocationRule{false, true, false, false});
    }
    m_pClose->AttachControl(m_pClose, CNBLocationRule{true, true, false, false});
}

void CDataBaseDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizes that arrive before the first show, such as the one from CreateControls, come before
    // the opening size is known and the controls are attached.
    if (!m_bLaidOut) {
        return;
    }
    setUpdatesEnabled(false);
    // The distance is measured from the opening size, not from the previous resize. A window
    // opened 700 wide and now 760 gives 60, and gives 60 again however many steps led there, so
    // rounding or missed steps cannot add up.
    const int32_t dx = width() - m_initialClientSize.width();
    const int32_t dy = height() - m_initialClientSize.height();
    m_pList->Apply(dx, dy);
    for (CNBButton* button :
         {m_pRefresh, m_pUp, m_pDown, m_pEdit, m_pRemove, m_pActivate, m_pInactivate, m_pUpgrade,
          m_pConvert, m_pDelete, m_pCreate, m_pCreateFromTemplate, m_pAddExisting, m_pClose}) {
        button->Apply(dx, dy);
    }
    for (CNBStatic* text : {m_pCreateText, m_pTemplateText, m_pAddExistingText}) {
        text->Apply(dx, dy);
    }
    setUpdatesEnabled(true);
}

void CDataBaseDlg::ShowFailure(const CNBRequest* response, bool warning) const {
    CNBString text;
    m_pApp->GetFailureText(response, text);
    NBMessageBox(text, warning ? kMbOk | kMbIconExclamation : kMbOk);
}

// Succeeds only if the exchange worked and the answer has the expected type; the cast of a null or
// different answer gives null. On failure the message is shown here and the old list and flags
// stay untouched. Callers must follow a success with FillProjectList so the rows match the new
// data.
bool CDataBaseDlg::RefreshProjectList() {
    CNBRequestDataBaseList request;
    std::unique_ptr<CNBRequest> answer;
    const bool sent = m_pApp->Transact(&request, answer);
    auto* list = dynamic_cast<CNBRequestDataBaseListResp*>(answer.get());
    if (!sent || list == nullptr) {
        ShowFailure(answer.get(), false);
        return false;
    }
    TakeProjectList(*list);
    return true;
}

void CDataBaseDlg::TakeProjectList(CNBRequestDataBaseListResp& answer) {
    auto projects = std::make_unique<CNBDbProjectList>();
    if (answer.m_projects) {
        // An owned list is moved out of the reply, which avoids a copy. A list the reply merely
        // refers to belongs to someone else and is copied. A reply without a list leaves an empty
        // one, so m_pProjects is not null afterwards.
        if (answer.m_projects.IsOwned()) {
            projects = answer.m_projects.Release();
        } else {
            projects->CopyFrom(*answer.m_projects.Get());
        }
    }
    // The previous list is destroyed here. Project pointers obtained from it, for example through
    // SelectedProjects, must not be used after a refresh.
    m_pProjects = std::move(projects);
    m_nServerOSType = answer.m_nServerKind;
    m_bProjectPathsAllowed = answer.m_bProjectPathsAllowed;
    m_bRDBMSProjectsDestroyable = answer.m_bRDBMSProjectsDestroyable;
    m_bProjectsLoading = answer.m_bProjectsLoading;
    m_connections.CopyFrom(answer.m_connections);
}

// Fetches and shows the list without restoring a selection. On failure the timer is stopped before
// the window is closed with failResult, so that no further tick refreshes a closing window.
// Callers must check for false before they announce success or touch the timer.
bool CDataBaseDlg::RefreshAndFill(int32_t failResult) {
    if (!RefreshProjectList()) {
        StopRefreshTimer();
        done(failResult);
        return false;
    }
    FillProjectList(false, false);
    return true;
}

void CDataBaseDlg::RememberSelection() {
    const QModelIndex current = m_pList->currentIndex();
    // The current row can be unselected, for instance after a Ctrl+click on it. The remembered row
    // is then left as it was, which is why MoveSelected checks for a selection first.
    if (current.isValid() &&
        m_pList->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        m_nRememberedRow = current.row();
    }
}

// With select false the rows are just replaced. With select true the remembered row is selected
// again, and keep decides which one that is: false takes the row current before the refill, true
// trusts m_nRememberedRow as the caller set it.
void CDataBaseDlg::FillProjectList(bool select, bool keep) {
    setUpdatesEnabled(false);
    if (select && !keep) {
        RememberSelection();
    }
    if (m_pProjects == nullptr) {
        m_pProjects = std::make_unique<CNBDbProjectList>();
    }
    m_pList->SetProjects(*m_pProjects);
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(m_pProjects->GetCount());
    // Project positions count from 1 and list rows from 0, so project 1 becomes row 0.
    for (ArrayIndexT i = 1; i <= m_pProjects->GetCount(); ++i) {
        const CNBDbProject* project = m_pProjects->GetProjectAt(i);
        if (project == nullptr) {
            continue;
        }
        const int32_t id = project->GetRecordID();
        rows.push_back(
            {static_cast<ListValue>(static_cast<uint32_t>(id)),
             {QString::number(id), NBToQString(project->m_strDescription),
              NBToQString(project->m_strProjectVersion), NBToQString(project->m_strLoadStatusText),
              QString::fromLatin1(GetProjectTypeName(project->m_nProjectType)),
              NBToQString(ProjectLocationText(*project, m_connections))}});
    }
    m_pList->Model().AssignRows(std::move(rows));
    // The new list may be shorter than the old one; a remembered row 5 is ignored when only five
    // rows, 0 to 4, remain.
    if (select && m_nRememberedRow >= 0 && m_nRememberedRow < m_pList->GetItemCount()) {
        m_pList->setCurrentIndex(m_pList->Model().index(m_nRememberedRow, 0));
        m_pList->SelectItem(m_nRememberedRow);
        m_pList->setFocus(Qt::OtherFocusReason);
    }
    setUpdatesEnabled(true);
    // The rows and the server's flags may both have changed, so the buttons are set again even
    // when no selection was restored.
    UpdateProjectButtons();
}

// Touches only the buttons that need a selected project; Create, Add Existing, Refresh and Close
// stay as they are. Convert and Delete have a second condition from the server's reply, so a
// selection alone does not enable them.
void CDataBaseDlg::EnableProjectButtons(bool enable) {
    for (CNBButton* button : {m_pRemove, m_pEdit, m_pCreateFromTemplate, m_pDown, m_pUp, m_pUpgrade,
                              m_pActivate, m_pInactivate}) {
        button->setEnabled(enable);
    }
    m_pConvert->setEnabled(enable && RDBMSSupported());
    m_pDelete->setVisible(m_bRDBMSProjectsDestroyable);
    m_pDelete->setEnabled(enable && m_bRDBMSProjectsDestroyable);
}

void CDataBaseDlg::UpdateProjectButtons() {
    EnableProjectButtons(m_pList->GetSelectedIndex() >= 0);
}

void CDataBaseDlg::OnListItemChanged() {
    UpdateProjectButtons();
}

void CDataBaseDlg::OnListDblClk() {
    if (m_pList->GetSelectedIndex() >= 0) {
        OnEdit();
    }
}

// Walks the rows from top to bottom and finds each selected project by the id in its row; an id no
// longer in the list is left out. The pointers refer into m_pProjects and last until the next
// refresh.
std::vector<const CNBDbProject*> CDataBaseDlg::SelectedProjects() const {
    std::vector<const CNBDbProject*> selected;
    if (m_pProjects == nullptr) {
        return selected;
    }
    for (int32_t row = 0; row < m_pList->GetItemCount(); ++row) {
        if (!m_pList->selectionModel()->isRowSelected(row, QModelIndex())) {
            continue;
        }
        const auto id = static_cast<int32_t>(static_cast<uint32_t>(m_pList->GetItemData(row)));
        if (const CNBDbProject* project = m_pProjects->FindProject(id)) {
            selected.push_back(project);
        }
    }
    return selected;
}

void CDataBaseDlg::OnCreate() {
    CreateProject(-1, kModeCreate, CNBDbProject::kNativeProject);
}

void CDataBaseDlg::OnCreateFromTemplate() {
    const int32_t row = m_pList->GetSelectedIndex();
    if (row < 0 || m_pProjects == nullptr) {
        return;
    }
    const CNBDbProject* project = m_pProjects->GetProjectAt(static_cast<ArrayIndexT>(row) + 1);
    if (project == nullptr) {
        return;
    }
    // Checked before the setup dialog opens, so the user does not fill it in for a template that
    // cannot be used yet.
    if (project->m_bNeedsUpgrade) {
        NBMessageBox(kTemplateNeedsUpgrade, kMbOk);
        return;
    }
    CreateProject(project->GetRecordID(), kModeTemplate, project->m_nProjectType);
}

// Asks for the settings and sends them, repeating until the project is created or the dialog is
// cancelled. The project lives outside the loop, so after a failure the dialog opens again with
// what was entered. A templateId of -1 means no template.
void CDataBaseDlg::CreateProject(int32_t templateId, int32_t mode, int16_t projectType) {
    CDBSetDlg dlg(this);
    CNBDbProject project;
    project.m_nProjectType = projectType;
    for (;;) {
        if (!RunProjectSetup(dlg, mode, project)) {
            return;
        }
        CNBRequestCreateDataBase request;
        NBCopyIntoThroughWire(project, request.m_project);
        request.m_bFromTemplate = templateId != -1;
        request.m_nTemplateId = templateId;
        NBProgressCallback progress;
        // The type is tested after the dialog has run, because it may have been changed there.
        // Other project types send the request with an empty callback and no progress window.
        if (project.m_nProjectType == CNBDbProject::kRDBMSProject) {
            m_pProgress = CreateProgressDialog(" ");
            progress = [this](CNBRequest* message) {
                // The callback holds this and looks the progress window up at each message, so it
                // does nothing once m_pProgress has been reset.
                if (m_pProgress == nullptr) {
                    return;
                }
                const CNBString* text = message != nullptr ? message->GetMessage() : nullptr;
                SetProgressDialogText(m_pProgress.get(), text != nullptr ? text->GetText() : "");
            };
        }
        std::unique_ptr<CNBRequest> answer;
        bool created = m_pApp->Transact(&request, answer, progress);
        bool reopen = true;
        if (!created) {
            const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
            if (response != nullptr && response->GetStatus() == kStatusNoProjectTables) {
                // The tables first, then the same request once more.
                const CNBDbRDBMSConnection* connection =
                    m_connections.FindConnection(project.m_nConnectionId);
                // If the tables are not created, no failure text is shown here and the loop
                // returns to the setup dialog.
                if (CreateProjectTables(connection != nullptr ? *connection
                                                              : project.m_connection)) {
                    // The first answer is dropped so that a failure text can come only from the
                    // second attempt. There is just one repeat: if it fails too, even with the
                    // same status, the failure is shown and the setup dialog opens again.
                    answer.reset();
                    created = m_pApp->Transact(&request, answer, progress);
                    if (!created) {
                        ShowFailure(answer.get(), false);
                    }
                }
            } else {
                ShowFailure(answer.get(), false);
            }
        }
        // The progress window goes before the list is refreshed or the setup dialog returns, so it
        // does not stay over either.
        m_pProgress.reset();
        if (created) {
            RefreshAndFill(kResultRefreshFailedAfterChange);
            reopen = false;
        }
        if (!reopen) {
            return;
        }
    }
}

// Loads the dialog from project and writes back only after OK, so a cancel leaves the caller's
// project unchanged. The mode, path permission and connections are set on each run because the
// same dialog object is used again after a failed request.
bool CDataBaseDlg::RunProjectSetup(CDBSetDlg& dlg, int32_t mode, CNBDbProject& project) {
    dlg.SetApplication(m_pApp);
    dlg.SetMode(mode);
    dlg.SetPathsAllowed(m_bProjectPathsAllowed ? 1 : 0);
    dlg.SetConnections(&m_connections);
    NBCopyIntoThroughWire(project, dlg.GetProject());
    if (dlg.DoModal() != kIdOk) {
        return false;
    }
    NBCopyIntoThroughWire(dlg.GetProject(), project);
    return true;
}

bool CDataBaseDlg::CreateProjectTables(const CNBDbRDBMSConnection& connection) {
    return NBCreateProjectTables(this, connection);
}

void CDataBaseDlg::OnAddExisting() {
    CDBSetDlg dlg(this);
    CNBDbProject project;
    for (;;) {
        if (!RunProjectSetup(dlg, kModeAddExisting, project)) {
            return;
        }
        CNBRequestAddEditDataBase request;
        request.m_projects.AddItem(project.Clone().release());
        std::unique_ptr<CNBRequest> answer;
        if (m_pApp->Transact(&request, answer)) {
            // The request has succeeded by now; the missing directory is only a notice, and the
            // project is listed all the same.
            const auto* added = dynamic_cast<const CNBRequestAddEditDataBaseResp*>(answer.get());
            if (added != nullptr && !added->m_bDirectoryExists) {
                NBMessageBox(kDirectoryNotFound, kMbOk);
            }
            RefreshAndFill(kResultRefreshFailedAfterChange);
            return;
        }
        ShowFailure(answer.get(), true);
        const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
        // An answer of another type, or none, counts as status 0.
        const int32_t status = response != nullptr ? response->GetStatus() : 0;
        // Added all the same, old or unreadable: listed, no second dialog.
        if (status == kStatusAddedNeedsConversion || status == kStatusAddedUnreadable) {
            RefreshAndFill(kResultRefreshFailedAfterChange);
            return;
        }
    }
}

void CDataBaseDlg::OnEdit() {
    const int32_t row = m_pList->GetSelectedIndex();
    if (row < 0 || m_pProjects == nullptr) {
        return;
    }
    const CNBDbProject* selected = m_pProjects->GetProjectAt(static_cast<ArrayIndexT>(row) + 1);
    if (selected == nullptr) {
        return;
    }
    // Editing works on a copy. The list keeps the server's values until a request has been
    // accepted and the list fetched again, and entries rejected by the server are offered once
    // more on the next pass.
    CNBDbProject project;
    NBCopyIntoThroughWire(*selected, project);
    CDBSetDlg dlg(this);
    for (;;) {
        if (!RunProjectSetup(dlg, kModeEdit, project)) {
            return;
        }
        CNBRequestAddEditDataBase request;
        request.m_projects.AddItem(project.Clone().release());
        std::unique_ptr<CNBRequest> answer;
        if (m_pApp->Transact(&request, answer)) {
            RefreshAndFill(kResultRefreshFailedAfterChange);
            return;
        }
        ShowFailure(answer.get(), true);
    }
}

void CDataBaseDlg::OnRemove() {
    LList selected;
    // The ids are collected before the question is asked, so the request covers the rows selected
    // when the button was pressed. All of them go out in a single request.
    if (m_pList->GetSelectedItemData(selected) == 0) {
        return;
    }
    CNBRequestDeleteDataBase request;
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        request.m_recordIds.AppendItem(static_cast<uint32_t>(selected.ValueAt(i)));
    }
    if (NBMessageBox(kAskRemove, kMbYesNo | kMbIconQuestion) == kIdYes) {
        std::unique_ptr<CNBRequest> answer;
        if (m_pApp->Transact(&request, answer)) {
            // A failed refresh has already reported itself and closed the window, so the success
            // message is left out then.
            if (RefreshAndFill(kResultRefreshFailed)) {
                NBMessageBox(kRemoved, kMbOk);
            }
        } else {
            ShowFailure(answer.get(), false);
        }
    }
    UpdateProjectButtons();
}

void CDataBaseDlg::OnDelete() {
    if (!m_bRDBMSProjectsDestroyable) {
        return;
    }
    const std::vector<const CNBDbProject*> selected = SelectedProjects();
    if (selected.empty()) {
        return;
    }
    CNBRequestDestroyRDBMSProject request;
    // The whole selection is checked before anything is asked or sent. With two inactive RDBMS
    // projects and one native one selected, the native one ends the whole action and neither of
    // the others is deleted. The loop also copies the ids, so no project pointer is needed after
    // the confirmation.
    for (const CNBDbProject* project : selected) {
        if (project->m_nProjectType != CNBDbProject::kRDBMSProject) {
            NBMessageBox(kDeleteNative, kMbOk);
            UpdateProjectButtons();
            return;
        }
        if (project->m_bActive) {
            NBMessageBox(kDeleteActive, kMbOk);
            UpdateProjectButtons();
            return;
        }
        request.m_recordIds.AppendItem(static_cast<uint32_t>(project->GetRecordID()));
    }
    CConfirmDlg confirm(kConfirmDeleteCaption, kConfirmDeleteText, kConfirmDeleteOk,
                        kConfirmDeleteCancel, this, 2);
    if (confirm.DoModal() == kIdOk) {
        std::unique_ptr<CNBRequest> answer;
        if (m_pApp->Transact(&request, answer)) {
            if (RefreshAndFill(kResultRefreshFailed)) {
                NBMessageBox(kDeleted, kMbOk);
            }
        } else {
            ShowFailure(answer.get(), false);
        }
    }
    UpdateProjectButtons();
}

void CDataBaseDlg::ActivateSelected(bool active) {
    CNBRequestAddEditDataBase request;
    for (const CNBDbProject* project : SelectedProjects()) {
        // The flag is changed on a clone, which the request receives through release. If the
        // server refuses, the stored project still has its old state.
        std::unique_ptr<CNBDbProject> copy = project->Clone();
        copy->m_bActive = active;
        request.m_projects.AddItem(copy.release());
    }
    if (request.m_projects.GetCount() == 0) {
        return;
    }
    std::unique_ptr<CNBRequest> answer;
    if (m_pApp->Transact(&request, answer)) {
        RefreshAndFill(kResultRefreshFailed);
    } else {
        ShowFailure(answer.get(), false);
    }
}

void CDataBaseDlg::OnActivate() {
    ActivateSelected(true);
}

void CDataBaseDlg::OnInactivate() {
    ActivateSelected(false);
}

// Exchanges the places of two projects on the server only; the caller must fetch the list again to
// see the new order.
bool CDataBaseDlg::SwapProjects(int32_t selectedId, int32_t otherId) {
    CProjectSwapRequest request(selectedId, otherId);
    std::unique_ptr<CNBRequest> answer;
    if (m_pApp->Transact(&request, answer)) {
        return true;
    }
    ShowFailure(answer.get(), true);
    return false;
}

// Moves one project by swapping it with the neighbour at step, -1 for up and 1 for down. With row
// 3 and step -1, rows 3 and 2 swap ids on the server, the list is fetched and row 2 is selected,
// so the selection follows the project and the button can be pressed again.
void CDataBaseDlg::MoveSelected(int32_t step) {
    // Without a selection the refill would bring back an earlier one.
    if (m_pList->GetSelectedIndex() < 0) {
        return;
    }
    // Remembers the current row and selects it again after the refill, so the move starts from the
    // remembered row.
    FillProjectList(true, false);
    const int32_t row = m_pList->GetSelectedIndex();
    if (row < 0) {
        return;
    }
    const int32_t other = row + step;
    if (other < 0) {
        NBMessageBox(kCannotMoveUp, kMbOk);
        return;
    }
    if (other >= m_pList->GetItemCount()) {
        NBMessageBox(kCannotMoveDown, kMbOk);
        return;
    }
    const auto idAt = [this](int32_t at) {
        return static_cast<int32_t>(static_cast<uint32_t>(m_pList->GetItemData(at)));
    };
    if (!SwapProjects(idAt(row), idAt(other))) {
        return;
    }
    if (!RefreshProjectList()) {
        StopRefreshTimer();
        done(kResultRefreshFailedAfterChange);
        return;
    }
    // Set after the fetch and passed with keep true; with false, RememberSelection could overwrite
    // it with the row from before the move.
    m_nRememberedRow = other;
    FillProjectList(true, true);
}

void CDataBaseDlg::OnUp() {
    MoveSelected(-1);
}

void CDataBaseDlg::OnDown() {
    MoveSelected(1);
}

void CDataBaseDlg::OnRefresh() {
    RefreshAndFill(kResultRefreshFailed);
}

void CDataBaseDlg::StartRefreshTimer(int32_t periodMs) {
    m_refreshTimer.start(periodMs);
}

void CDataBaseDlg::StopRefreshTimer() {
    m_refreshTimer.stop();
}

bool CDataBaseDlg::NestedDialogOpen() const {
    const QDialog* running = NBInnermostModalDialog();
    const QWidget* modal = QApplication::activeModalWidget();
    // Both sources are asked, and either one naming a window other than this one is enough. This
    // window being modal itself does not count as nested.
    return (running != nullptr && running != this) || (modal != nullptr && modal != this);
}

void CDataBaseDlg::OnTimer() {
    // A worker using the connection, or a request of this window under way
    // (a nested dialog's loop runs the timer too): skip the tick. Inside a
    // nested dialog a failed refresh would close this window under it while
    // its caller goes on; the timer keeps running and refreshes after.
    if (m_pApp->m_bConnectionInUse.load() || m_pApp->GetBackend().IsBusy() || NestedDialogOpen()) {
        return;
    }
    // Counts ticks that really start a refresh; skipped ones return above.
    ++m_nTimerRefreshes;
    if (!RefreshAndFill(kResultRefreshFailed)) {
        return;
    }
    // Read after the refresh, so the flag is from the newest reply. The timer ends with the first
    // reply that reports loading finished.
    if (!m_bProjectsLoading) {
        StopRefreshTimer();
    }
}
