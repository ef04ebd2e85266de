/*
 * Edits one project record, m_project, in a dialog that serves creating, creating from a template,
 * editing and adding an existing project. DoModal asks for the server's system, then InitDialog
 * copies the record into the controls with m_bFilling set, so that the change handlers stay quiet
 * until all lists are loaded. After that, changes of type, connection or available project show,
 * hide and refill the dependent controls. OnOK validates first and only then has StoreProject
 * write the record, so Cancel leaves m_project as it was. The mode, the record and m_pConnections
 * are read during InitDialog and so have to be set before DoModal.
 */
#include "serveradmin/projects/db_set_dlg.h"

#include <memory>

#include <QCheckBox>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "messages/admin/rdbms_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/projects/db_list_dlg.h"
#include "serveradmin/shell/admin_app.h"

namespace {

constexpr char kSetDirectoryNote[] =
    "Enter the name of the directory you want to create for this project. A subdirectory is "
    "created in the Nimbra Pro/NBServDB/NBDbs directory.";
constexpr char kSetDirectoryNotePaths[] =
    "Enter the name of the directory you want to create for this project. A subdirectory is "
    "created in the Nimbra Pro/NBServDB/NBDbs directory. You can enter a subdirectory name or a "
    "fully qualified path name.";
constexpr char kSetExistingNotePaths[] =
    "Enter the Nimbra Pro project directory you would like to add to the server. You can enter "
    "a subdirectory name or a fully qualified path name.";
constexpr char kSetExistingNote[] =
    "Enter the Nimbra Pro project directory you would like to add to the server. Do not enter a "
    "fully qualified path name.";
constexpr char kSetProjectNameNote[] =
    "Enter a name for the project. The project name is also used as a directory name on the "
    "server.";
constexpr char kSetExistingProjectNote[] = "Select the Nimbra Pro project you want to add.";

QLabel* SetWrapped(CNBTemplatePlacer& t, int32_t id, const char* text, QRect rect) {
    QLabel* label = t.Label(id, text, rect);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void SetShown(bool shown, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        control->setVisible(shown);
    }
}

// The connection list's text: data source (or service name) and user.
CNBString SetConnectionText(const CNBDbRDBMSConnection& connection) {
    CNBString text;
    // A source "Sales" with the user "anna" reads "Sales - anna", and without a user just "Sales".
    // Connections of other types add no source name.
    if (connection.m_nType == CNBDbRDBMSConnection::kStoredODBC ||
        connection.m_nType == CNBDbRDBMSConnection::kStoredOracle) {
        text = connection.m_strDataSource;
    }
    if (!connection.m_strUserName.IsEmpty()) {
        text += " - ";
        text += connection.m_strUserName;
    }
    return text;
}

void SetAppend(CNBDropdownData& list, int32_t id, const CNBString& text) {
    list.AppendItemString(id, &text);
}

}  // namespace

CDBSetDlg::CDBSetDlg(QWidget* parent) : CDBManageBaseDlg(parent) {
    setWindowTitle(QStringLiteral("Project Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    CreateControls();
}

CDBSetDlg::~CDBSetDlg() = default;

// The directory controls and the connection controls are laid out over the same area of the
// Location box, so ShowControlsForType has to keep one of the two sets hidden.
void CDBSetDlg::CreateControls() {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(290), units.ToPixelsY(318));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Description: ", QRect(7, 9, 52, 8));
    m_pDescription = t.Edit(kIdDescription, QRect(62, 7, 221, 12));
    t.Label(0, "Project Type:", QRect(7, 26, 52, 8));
    m_pType = t.Menu(kIdProjectType, QRect(62, 24, 120, 12));

    t.Place(new CNBGroupBox(this), 0, QRect(7, 42, 276, 118))->setTitle(QStringLiteral("Location"));
    m_pDirectoryNote = SetWrapped(t, kIdDirectoryNote, kSetDirectoryNote, QRect(14, 55, 262, 34));
    m_pDirectoryLabel = t.Label(kIdDirectoryLabel, "Project Directory: ", QRect(14, 96, 64, 8));
    m_pDirectory = t.Edit(kIdDirectory, QRect(80, 94, 140, 12));
    m_pBrowse = t.Button(kIdBrowse, "Browse...", QRect(224, 93, 52, 14));

    m_pConnectionLabel = t.Label(kIdConnectionLabel, "Connection:", QRect(14, 56, 50, 8));
    m_pConnection = t.Menu(kIdConnection, QRect(68, 54, 208, 12));
    m_pConnectionGroup = t.Place(new CNBGroupBox(this), kIdConnectionGroup, QRect(14, 70, 262, 34));
    m_pConnectionGroup->setTitle(QStringLiteral("Connection Information"));
    m_pDataSourceLabel =
        t.Label(kIdDataSourceLabel, "Data Source/Service Name:", QRect(20, 81, 98, 8));
    m_pDataSource = t.Label(kIdDataSource, "", QRect(120, 81, 150, 8));
    m_pUserLabel = t.Label(kIdUserLabel, "Username:", QRect(20, 92, 98, 8));
    m_pUser = t.Label(kIdUser, "", QRect(120, 92, 150, 8));
    m_pProjectNameNote =
        SetWrapped(t, kIdProjectNameNote, kSetProjectNameNote, QRect(14, 109, 262, 18));
    m_pProjectNameLabel = t.Label(kIdProjectNameLabel, "Project Name:", QRect(14, 132, 50, 8));
    m_pProjectName = t.Edit(kIdProjectName, QRect(68, 130, 150, 12));
    // Shares its rectangle with the project name field; at most one of them is visible, depending
    // on the mode.
    m_pAvailable = t.Menu(kIdAvailableProjects, QRect(68, 130, 150, 12));
    m_pShowInUse = t.Check(kIdShowInUse, "Show projects that are currently in use by other servers",
                           QRect(14, 146, 262, 10));

    t.Place(new CNBGroupBox(this), 0, QRect(7, 164, 276, 128))
        ->setTitle(QStringLiteral("Project Settings"));
    m_pActive = t.Check(kIdActive, "Project is active", QRect(14, 176, 262, 10));
    m_pWebLogin = t.Check(kIdWebLogin, "Include project in web login drop-down list",
                          QRect(14, 188, 262, 10));
    m_pOtherLogins = t.Check(kIdOtherLogins, "Include project in non-web login drop-down list",
                             QRect(14, 200, 262, 10));
    m_pCompactAlways = t.Check(kIdCompactAlways,
                               "Always compact the project when the Nimbra Pro server is started",
                               QRect(14, 212, 262, 10));
    m_pCompactOnce = t.Check(kIdCompactOnce,
                             "Compact the project the next time the Nimbra Pro server is started",
                             QRect(14, 224, 262, 10));
    t.Label(0, "Notes:", QRect(14, 238, 40, 8));
    m_pNotes = t.Place(new QPlainTextEdit(this), kIdNotes, QRect(14, 248, 262, 38));
    // Tab moves on to the next control instead of being typed into the notes.
    m_pNotes->setTabChangesFocus(true);

    m_pAnalyze = t.Button(kIdAnalyze, "Analyze", QRect(7, 298, 50, 14));
    m_pAnalyze->hide();
    m_pOk = t.Button(kIdOkButton, "OK", QRect(179, 298, 50, 14));
    m_pCancel = t.Button(kIdCancelButton, "Cancel", QRect(233, 298, 50, 14));
    m_pOk->setDefault(true);

    NBLimitTextBytes(m_pDescription, kMaxDescription);
    NBLimitTextBytes(m_pDirectory, kMaxDirectory);
    NBLimitTextBytes(m_pProjectName, kMaxProjectName);
    m_pDescription->installEventFilter(this);

    // currentIndexChanged is also emitted when code loads or selects entries, not just when the
    // user does. The m_bFilling test in this handler and the next two keeps them from running on
    // half-loaded lists.
    connect(m_pType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling) {
            ShowControlsForType();
        }
    });
    connect(m_pConnection, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling) {
            OnConnectionChanged();
        }
    });
    connect(m_pAvailable, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling) {
            OnAvailableProjectChanged();
        }
    });
    // clicked is emitted for user actions and not for setChecked, so resetting or loading the
    // check boxes in InitDialog does not start these handlers.
    connect(m_pShowInUse, &QCheckBox::clicked, this, &CDBSetDlg::FillAvailableProjects);
    connect(m_pCompactAlways, &QCheckBox::clicked, this, &CDBSetDlg::OnAlwaysCompact);
    connect(m_pBrowse, &QPushButton::clicked, this, &CDBSetDlg::OnBrowse);
    connect(m_pOk, &QPushButton::clicked, this, &CDBSetDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &CDBSetDlg::OnHelp);
}

int32_t CDBSetDlg::DoModal() {
    // Comes first because the name checks and the folder name derived from the description depend
    // on the system. If the request fails, the earlier value stays and the dialog opens all the
    // same.
    GetServerOSType();
    InitDialog();
    return NBRunModal(*this);
}

const char* CDBSetDlg::HelpPageFor(int32_t mode) {
    switch (mode) {
        case kModeEdit:
            return "Edit_database.html";
        case kModeAddExisting:
            return "Add_existing.html";
        case kModeCreateFromTemplate:
            return "Create_template.html";
        // Covers plain creation as well as any mode value without a case of its own; InitDialog
        // picks its window title the same way.
        default:
            return "Create_database.html";
    }
}

void CDBSetDlg::OnHelp() {
    NBAdminApp().WinHelp(HelpPageFor(m_nMode));
}

void CDBSetDlg::InitDialog() {
    // Set for the whole loading phase: selecting an entry in one list would otherwise run handlers
    // that read lists not yet filled, or overwrite the description just loaded.
    m_bFilling = true;
    const bool paths = m_bPathsAllowed != 0;
    switch (m_nMode) {
        case kModeEdit:
            setWindowTitle(QStringLiteral("Edit Project"));
            break;
        case kModeAddExisting:
            setWindowTitle(QStringLiteral("Add Existing Project"));
            break;
        case kModeCreateFromTemplate:
            setWindowTitle(QStringLiteral("Create Project From Template"));
            break;
        default:
            setWindowTitle(QStringLiteral("Create Project"));
            break;
    }
    // The same object serves every mode: each showing sets its own texts.
    if (m_nMode == kModeAddExisting) {
        m_pProjectNameNote->setText(QString::fromLatin1(kSetExistingProjectNote));
        m_pDirectoryNote->setText(
            QString::fromLatin1(paths ? kSetExistingNotePaths : kSetExistingNote));
    } else {
        m_pProjectNameNote->setText(QString::fromLatin1(kSetProjectNameNote));
        m_pDirectoryNote->setText(
            QString::fromLatin1(paths ? kSetDirectoryNotePaths : kSetDirectoryNote));
    }
    // Clears what an earlier showing of the same object left behind, so its projects cannot appear
    // under another connection.
    m_pShowInUse->setChecked(false);
    m_availableProjects.RemoveAll();
    LoadProject();
    FillTypeList();
    FillConnectionList();
    // Has to be cleared before the calls below. FillAvailableProjects and ShowControlsForType pass
    // the chosen project on to the description only while the flag is off.
    m_bFilling = false;
    // Done by hand, since the selection signal was ignored during filling. In the mode for adding
    // an existing project this also sends the request for the connection's projects.
    OnConnectionChanged();
    // Reads the check boxes, so it must follow LoadProject.
    InitCompactChecks();
    ShowControlsForType();
    m_pDescription->setFocus();
}

void CDBSetDlg::LoadProject() {
    m_pDescription->setText(NBToQString(m_project.m_strDescription));
    m_pDirectory->setText(NBToQString(m_project.m_strDirectory));
    m_pActive->setChecked(m_project.m_bActive);
    m_pWebLogin->setChecked(m_project.m_bWebLogin);
    m_pOtherLogins->setChecked(m_project.m_bOtherLogins);
    m_pCompactAlways->setChecked(m_project.m_bCompactAlways);
    m_pCompactOnce->setChecked(m_project.m_bCompactOnce);
    m_pProjectName->setText(NBToQString(m_project.m_strProjectName));
    // The record keeps CR LF line ends, as the Windows program writes them.
    QString notes = NBToQString(m_project.m_strNotes);
    // The edit control works with bare line feeds: a stored "a", CR, LF, "b" is shown as two
    // lines, and StoreProject puts the CR back.
    notes.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_pNotes->setPlainText(notes);
}

void CDBSetDlg::FillTypeList() {
    CNBDropdownData types;
    // A template fixes the storage type, so its own type is the only entry.
    if (m_nMode == kModeCreateFromTemplate) {
        SetAppend(types, m_project.m_nProjectType, GetProjectTypeName(m_project.m_nProjectType));
    } else {
        SetAppend(types, CNBDbProject::kNativeProject,
                  GetProjectTypeName(CNBDbProject::kNativeProject));
        // The database type is offered only when there is at least one connection to choose, as
        // such a project cannot be located without one.
        if (m_pConnections != nullptr && m_pConnections->GetCount() > 0) {
            SetAppend(types, CNBDbProject::kRDBMSProject,
                      GetProjectTypeName(CNBDbProject::kRDBMSProject));
        }
    }
    m_pType->LoadDropdownData(&types);
    m_pType->SelectId(m_project.m_nProjectType);
}

void CDBSetDlg::FillConnectionList() {
    CNBDropdownData connections;
    if (m_pConnections != nullptr) {
        // Connections are counted from 1 to GetCount() inclusive. Each entry carries the
        // connection's record ID instead of its position, so a skipped null does not shift the
        // later ones, and the ID can be handed to FindConnection as it is.
        for (ArrayIndexT i = 1; i <= m_pConnections->GetCount(); ++i) {
            const CNBDbRDBMSConnection* connection = m_pConnections->GetConnectionAt(i);
            if (connection != nullptr) {
                SetAppend(connections, connection->GetRecordID(), SetConnectionText(*connection));
            }
        }
    }
    m_pConnection->LoadDropdownData(&connections);
    m_pConnection->SelectId(m_project.m_nConnectionId);
}

int16_t CDBSetDlg::GetSelectedType() const {
    // Visibility and validation compare this only with kNativeProject, so every other id is
    // treated there as a database project.
    return static_cast<int16_t>(m_pType->GetSelectedId());
}

void CDBSetDlg::InitCompactChecks() {
    // Compacting at every start includes the next one, so the one-time box is cleared and locked
    // while the other is ticked. This also settles a record that was loaded with both flags set.
    if (m_pCompactAlways->isChecked()) {
        m_pCompactOnce->setChecked(false);
        m_pCompactOnce->setEnabled(false);
    } else {
        m_pCompactOnce->setEnabled(true);
    }
    // An existing project keeps its storage and its location.
    const bool editable = m_nMode != kModeEdit;
    // StoreProject skips the same values in edit mode; a field unlocked here would accept input
    // that is then not saved.
    m_pType->setEnabled(editable);
    m_pDirectory->setEnabled(editable);
    m_pConnection->setEnabled(editable);
    m_pProjectName->setEnabled(editable);
}

void CDBSetDlg::OnAlwaysCompact() {
    // Clearing the tick unlocks the one-time box but does not bring back a tick it had before.
    if (m_pCompactAlways->isChecked()) {
        m_pCompactOnce->setChecked(false);
        m_pCompactOnce->setEnabled(false);
    } else {
        m_pCompactOnce->setEnabled(true);
    }
}

// The type picks the set of controls and the mode refines it. For a database project being added,
// the list of available projects and the in-use box are shown while the name field and Browse are
// hidden; for a native one being added, Browse appears beside the directory field.
void CDBSetDlg::ShowControlsForType() {
    const bool native = GetSelectedType() == CNBDbProject::kNativeProject;
    const bool adding = m_nMode == kModeAddExisting;
    SetShown(native,
             {m_pDirectoryNote, m_pDirectoryLabel, m_pDirectory, m_pCompactAlways, m_pCompactOnce});
    m_pBrowse->setVisible(native && adding);
    SetShown(!native,
             {m_pConnectionLabel, m_pConnection, m_pConnectionGroup, m_pDataSourceLabel,
              m_pDataSource, m_pUserLabel, m_pUser, m_pProjectNameNote, m_pProjectNameLabel});
    m_pProjectName->setVisible(!native && !adding);
    m_pAvailable->setVisible(!native && adding);
    m_pShowInUse->setVisible(!native && adding);
    // Switching to the database type brings the available project's name into the description; for
    // the native type the called method does nothing.
    if (adding && !m_bFilling) {
        OnAvailableProjectChanged();
    }
}

void CDBSetDlg::OnConnectionChanged() {
    const CNBDbRDBMSConnection* connection =
        m_pConnections != nullptr ? m_pConnections->FindConnection(m_pConnection->GetSelectedId())
                                  : nullptr;
    // Without a current entry the result of the lookup is dropped, whatever id it was made with.
    if (m_pConnection->currentIndex() < 0) {
        connection = nullptr;
    }
    m_pDataSource->setText(connection != nullptr ? NBToQString(connection->m_strDataSource)
                                                 : QString());
    m_pUser->setText(connection != nullptr ? NBToQString(connection->m_strUserName) : QString());
    // Only adding an existing project needs the server's list; the other modes stop after showing
    // the connection's details.
    if (m_nMode != kModeAddExisting) {
        return;
    }
    // Emptied before the request, so that a failure leaves no projects of the previously selected
    // connection on offer.
    m_availableProjects.RemoveAll();
    if (connection != nullptr) {
        CNBRequestGetAvailProjectsForRDBMS request;
        request.m_connection.CopyFrom(*connection);
        // Falls back to the process's application when none was set, unlike GetServerOSType, which
        // then sends nothing.
        CNimbraAdminApp& app = m_pApp != nullptr ? *m_pApp : NBAdminApp();
        std::unique_ptr<CNBRequest> answer;
        const bool listed = app.Transact(&request, answer);
        auto* projects = dynamic_cast<CNBRequestGetAvailProjectsForRDBMSResp*>(answer.get());
        // Both tests are needed: the exchange can succeed and still bring an answer of another
        // type, for which the cast gives null.
        if (listed && projects != nullptr) {
            m_availableProjects.TakeItems(projects->m_projects);
        } else {
            CNBString text;
            app.GetFailureText(answer.get(), text);
            NBMessageBox(text, kMbOk);
        }
    }
    // Runs after a failure or without a connection too, which then empties the drop-down.
    FillAvailableProjects();
}

// Filters m_availableProjects into the drop-down. The full answer stays in the member, so ticking
// or clearing the in-use box needs no new request.
void CDBSetDlg::FillAvailableProjects() {
    const bool showInUse = m_pShowInUse->isChecked();
    CNBDropdownData shown;
    for (int32_t i = 1; i <= m_availableProjects.GetCount(); ++i) {
        int32_t id = 0;
        CNBString name;
        if (!m_availableProjects.GetItem(i, &id, &name)) {
            continue;
        }
        // The id marks whose project it is, not which one, so several entries can share it. Those
        // of this server are listed in either case, the rest only while the box is ticked. That is
        // why the project is later identified by its text.
        if (id == CNBRequestGetAvailProjectsForRDBMSResp::kThisServersProject || showInUse) {
            SetAppend(shown, id, name);
        }
    }
    // The old value is put back at the end instead of a plain false, so a caller that is itself
    // filling stays guarded.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pAvailable->LoadDropdownData(&shown);
    // Shown again after a failed request, the project chosen before stays.
    const int32_t chosen = m_project.m_strProjectName.IsEmpty()
                               ? -1
                               : m_pAvailable->findText(NBToQString(m_project.m_strProjectName));
    // findText gives -1 for a name that is not in the list; the selection then stays as loading
    // left it.
    if (chosen >= 0) {
        m_pAvailable->setCurrentIndex(chosen);
    }
    m_bFilling = filling;
    // The signals raised while loading were ignored, so the description is brought up to date
    // here.
    if (!m_bFilling) {
        OnAvailableProjectChanged();
    }
}

// Replaces the description with the name of the selected project, including text typed before.
// With nothing selected, or for a native project, whose list is hidden, the description is left
// alone.
void CDBSetDlg::OnAvailableProjectChanged() {
    if (m_pAvailable->currentIndex() >= 0 && GetSelectedType() != CNBDbProject::kNativeProject) {
        m_pDescription->setText(m_pAvailable->currentText());
    }
}

bool CDBSetDlg::eventFilter(QObject* watched, QEvent* event) {
    // Acts when the description loses the focus, before the field itself handles the event. The
    // event is then passed to the base class and not swallowed here, so the field can still finish
    // its own focus handling.
    if (watched == m_pDescription && event->type() == QEvent::FocusOut) {
        OnDescriptionKillFocus();
    }
    return CDBManageBaseDlg::eventFilter(watched, event);
}

// Suggests a folder and project name from the description. Only empty fields are filled, so a name
// already entered is not overwritten. With paths off on a Windows server, "Q1/Q2 plan" suggests
// "Q1Q2 plan"; with paths allowed the text is taken unchanged.
void CDBSetDlg::OnDescriptionKillFocus() {
    if (m_nMode == kModeAddExisting) {
        return;
    }
    CNBString name = NBFromQString(m_pDescription->text());
    RemoveInvalidChars(name, m_nServerOSType, m_bPathsAllowed != 0);
    if (m_pProjectName->text().isEmpty()) {
        m_pProjectName->setText(NBToQString(name));
    }
    if (m_pDirectory->text().isEmpty()) {
        m_pDirectory->setText(NBToQString(name));
    }
}

void CDBSetDlg::OnBrowse() {
    CDBListDlg list(this);
    // A null pointer is fine here, as the list then uses the process's application.
    list.SetApplication(m_pApp);
    list.DoModal();
    m_strBuffer = list.GetChosenDirectory();
    // The folder also serves as the description, because leaving the description field derives
    // nothing in this mode. Browse is visible only when adding a native project.
    m_pDirectory->setText(NBToQString(m_strBuffer));
    m_pDescription->setText(NBToQString(m_strBuffer));
}

void CDBSetDlg::FocusField(QLineEdit* field) {
    field->setFocus();
    // With the text selected, the next keystroke replaces the refused entry.
    field->selectAll();
}

void CDBSetDlg::OnOK() {
    // Evaluation stops at the first failing check, so the user sees one message at a time. The
    // directory and the project name checks each pass at once for the other's project type, so
    // only one of them applies.
    if (!ValidateDescription() || !ValidateDirectory() || !ValidateProjectName()) {
        return;
    }
    // Has to come before accept(), which ends the modal run and lets the caller read m_project.
    StoreProject();
    accept();
}

bool CDBSetDlg::ValidateDescription() {
    const QString description = m_pDescription->text();
    if (description.isEmpty()) {
        NBMessageBox("You must enter a description.", kMbOk);
        m_pDescription->setFocus();
        return false;
    }
    if (description.startsWith(QLatin1Char(' '))) {
        NBMessageBox("The first character of the description cannot be a space.", kMbOk);
        FocusField(m_pDescription);
        return false;
    }
    return true;
}

bool CDBSetDlg::ValidateDirectory() {
    if (GetSelectedType() != CNBDbProject::kNativeProject) {
        return true;
    }
    // The check without arguments reads m_strBuffer, so the field's text has to be placed there
    // first.
    m_strBuffer = NBFromQString(m_pDirectory->text());
    // Stays null when ShowInvalidCharsMessage has already put up its own box, which prevents a
    // second one. The empty test comes first because GetAt(0) needs a character. The order also
    // picks the message: on Windows without paths, " a:b" is reported for its colon and not for
    // its leading space.
    const char* refusal = nullptr;
    if (m_strBuffer.IsEmpty()) {
        refusal = "You must enter a directory name.";
    } else if (!IsValidPathText()) {
        ShowInvalidCharsMessage(m_bPathsAllowed != 0 ? kPathFormat : kDirectoryFormat);
    } else if (m_strBuffer.GetAt(0) == ' ') {
        refusal = "The first character of the directory name cannot be a space.";
    } else {
        return true;
    }
    if (refusal != nullptr) {
        NBMessageBox(refusal, kMbOk);
    }
    FocusField(m_pDirectory);
    return false;
}

bool CDBSetDlg::ValidateProjectName() {
    if (GetSelectedType() == CNBDbProject::kNativeProject) {
        return true;
    }
    const bool adding = m_nMode == kModeAddExisting;
    // When adding, the name comes from the server's list, yet it goes through the same checks,
    // since StoreProject uses it as the project's path as well.
    m_strBuffer = NBFromQString(adding ? m_pAvailable->currentText() : m_pProjectName->text());
    const char* refusal = nullptr;
    if (m_strBuffer.IsEmpty()) {
        refusal = adding ? "You must specify a Nimbra Pro project to be added."
                         : "You must enter a project name.";
    } else if (!IsValidPathText()) {
        ShowInvalidCharsMessage(kProjectNameFormat);
    } else if (m_strBuffer.GetAt(0) == ' ') {
        refusal = "The first character of the project name cannot be a space.";
    } else {
        return true;
    }
    if (refusal != nullptr) {
        NBMessageBox(refusal, kMbOk);
    }
    // The list has no text to select, so it only gets the focus.
    if (adding) {
        m_pAvailable->setFocus();
    } else {
        FocusField(m_pProjectName);
    }
    return false;
}

void CDBSetDlg::StoreProject() {
    // In edit mode the type, connection, project name and path keep the values they were loaded
    // with.
    if (m_nMode != kModeEdit) {
        m_project.m_nProjectType = GetSelectedType();
        if (m_project.m_nProjectType == CNBDbProject::kRDBMSProject) {
            const CNBDbRDBMSConnection* connection =
                m_pConnections != nullptr && m_pConnection->currentIndex() >= 0
                    ? m_pConnections->FindConnection(m_pConnection->GetSelectedId())
                    : nullptr;
            // Both the ID and a full copy of the connection are stored, so the record does not
            // depend on m_pConnections afterwards. If none is found, the record keeps the
            // connection it had.
            if (connection != nullptr) {
                m_project.m_nConnectionId = connection->GetRecordID();
                m_project.m_connection.CopyFrom(*connection);
            }
            const CNBString name = NBFromQString(
                m_nMode == kModeAddExisting ? m_pAvailable->currentText() : m_pProjectName->text());
            m_project.m_strProjectName = name;
            // A database project has no directory field of its own; its name doubles as the path.
            m_project.SetDbPath(name.GetText());
        } else {
            // The temporary string lives until the end of this statement, so SetDbPath may read
            // the pointer during the call but must not keep it.
            m_project.SetDbPath(NBFromQString(m_pDirectory->text()).GetText());
        }
    }
    // From here on the values are stored in every mode.
    m_project.m_strDescription = NBFromQString(m_pDescription->text());
    m_project.m_bActive = m_pActive->isChecked();
    m_project.m_bWebLogin = m_pWebLogin->isChecked();
    m_project.m_bOtherLogins = m_pOtherLogins->isChecked();
    m_project.m_bCompactAlways = m_pCompactAlways->isChecked();
    // The two compact flags are not stored as set together, because ticking the permanent one
    // clears and locks this one.
    m_project.m_bCompactOnce = m_pCompactOnce->isChecked();
    QString notes = m_pNotes->toPlainText();
    // toPlainText separates lines with a bare line feed, so the replacement cannot double a CR:
    // "a", LF, "b" becomes "a", CR, LF, "b", one byte longer per line break.
    notes.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m_project.m_strNotes = NBFromQString(notes);
}
