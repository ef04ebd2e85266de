/*
 * Lets the administrator choose where a converted or upgraded project, or a whole list of them,
 * will live: in a folder on the server or in an RDBMS. DoModal asks for the server's OS type and
 * has OnInitDialog set texts and lists; the chosen type then decides which of two overlapping sets
 * of controls is shown. OnOK checks the input, writes the destination into the caller's own
 * project or list and lets the server verify it before closing. An RDBMS connection must first
 * pass a test and have its tables, which m_bTablesVerified remembers until another connection is
 * picked.
 */
#include "serveradmin/projects/project_destination_dlg.h"

#include <memory>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/test_connection_dlg.h"

namespace {

constexpr char kDestinationCaption[] = "Project Destination";
constexpr char kListTop[] = "Enter the location for the converted projects.";
// With a list there are no fields for a directory or project name, so this text and the next tell
// the administrator where the names come from.
constexpr char kListNative[] =
    "When you convert multiple projects Nimbra Pro automatically generates directory names based "
    "on the current directory name. If you want to enter specific directory names convert each "
    "project individually.";
constexpr char kListRDBMS[] =
    "When you convert multiple projects Nimbra Pro automatically generates project names based "
    "on the current project name. If you want to enter specific project names convert each "
    "project individually.";
// The place marker here and in kUpgradeTop receives the project's description through
// DestinationFilled.
constexpr char kConvertTop[] = "Enter the location for the converted project: %s.";
constexpr char kConvertNative[] =
    "Enter the name of the directory you want to create for this project. The converted project "
    "directories will be created in the specified directory.";
// Serves both converting one project and upgrading, unlike the native texts, which differ between
// the two.
constexpr char kSingleRDBMS[] =
    "Enter the name of the Nimbra Pro project you want to create. A subdirectory is also created "
    "in the Nimbra Pro/NBServDB/NBDbs directory to store attachments, Fenlark files, and report "
    "stylesheets.";
constexpr char kUpgradeTop[] =
    "The project: %s  requires a major upgrade, you must choose a type and location for the "
    "upgraded project.";
constexpr char kUpgradeNative[] =
    "Enter the name of the directory you want to create for this project. The upgraded project "
    "directories will be created in the specified directory.";
constexpr int32_t kMaxDirectoryBytes = 255;
constexpr int32_t kMaxProjectNameBytes = 32;

// The text with its one "%s" replaced by the value.
QString DestinationFilled(const char* format, const CNBString& value) {
    // Plain replacement and not printf formatting, so a percent sign in a project's description is
    // shown as it is.
    CNBString text(format);
    text.Replace("%s", value.GetText(), 1);
    return NBToQString(text);
}

// "data source - user", as the connection lists show a connection.
CNBString DestinationConnectionText(const CNBDbRDBMSConnection& connection) {
    CNBString text;
    // The data source is shown for these two types alone. A stored ODBC connection with source
    // nimbra_pg and user nimbra reads "nimbra_pg - nimbra"; with no user the dash is left out as
    // well.
    if (connection.m_nType == CNBDbRDBMSConnection::kStoredODBC ||
        connection.m_nType == CNBDbRDBMSConnection::kStoredOracle) {
        text = connection.m_strDataSource;
    }
    if (!connection.m_strUserName.IsEmpty()) {
        text.Append(" - ");
        text.Append(connection.m_strUserName.GetText());
    }
    return text;
}

}  // namespace

// Creates the controls of both destinations at once, partly in the same place, and leaves the
// mode's texts empty. OnInitDialog must run before a showing to fill them and to hide the set that
// is not needed. Positions are in dialog units, so they follow the font.
CProjectDestinationDlg::CProjectDestinationDlg(QWidget* parent) : CDBManageBaseDlg(parent) {
    setWindowTitle(QString::fromLatin1(kDestinationCaption));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(280), units.ToPixelsY(182));
    // Each control gets its id here because ShowControlsForType finds controls by id and not
    // through members.
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    auto text = [&](int32_t id, const char* caption, const QRect& rect, bool wrap) {
        auto* label = new CNBStatic(this);
        label->setText(QString::fromLatin1(caption));
        label->setWordWrap(wrap);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(label, id, rect);
        return label;
    };
    m_pTopText = text(kIdTopText, "", QRect(7, 7, 266, 24), true);
    // The text will contain a project's description. A label left to detect the format itself
    // could take something like angle brackets for markup; the data source and user labels are set
    // to plain text for the same reason.
    m_pTopText->setTextFormat(Qt::PlainText);
    text(kIdTypeLabel, "Project Type:", QRect(7, 38, 60, 8), false);
    m_pTypeList = new CNBDropdownDataMenu(this);
    place(m_pTypeList, kIdTypeList, QRect(72, 36, 130, 12));
    // Native destination.
    m_pNativeText = text(kIdNativeText, "", QRect(7, 56, 266, 26), true);
    text(kIdDirectoryLabel, "Project Directory:", QRect(7, 90, 62, 8), false);
    m_pDirectory = new CNBEdit(this);
    place(m_pDirectory, kIdDirectory, QRect(72, 88, 201, 12));
    // RDBMS destination.
    text(kIdConnectionLabel, "Connection:", QRect(7, 56, 60, 8), false);
    m_pConnectionList = new CNBDropdownDataMenu(this);
    place(m_pConnectionList, kIdConnectionList, QRect(72, 54, 201, 12));
    auto* group = new CNBGroupBox(this);
    group->setTitle(QStringLiteral("Connection Information"));
    place(group, kIdConnectionGroup, QRect(7, 70, 266, 36));
    text(kIdDataSourceLabel, "Data Source/Service Name:", QRect(14, 81, 92, 8), false);
    m_pDataSource = text(kIdDataSource, "", QRect(108, 81, 160, 8), false);
    m_pDataSource->setTextFormat(Qt::PlainText);
    text(kIdUserLabel, "Username:", QRect(14, 93, 92, 8), false);
    m_pUser = text(kIdUser, "", QRect(108, 93, 160, 8), false);
    m_pUser->setTextFormat(Qt::PlainText);
    text(kIdProjectNameLabel, "Project Name:", QRect(7, 114, 60, 8), false);
    m_pProjectName = new CNBEdit(this);
    place(m_pProjectName, kIdProjectName, QRect(72, 112, 130, 12));
    m_pRDBMSText = text(kIdRDBMSText, "", QRect(7, 130, 266, 26), true);
    auto button = [&](int32_t id, const char* caption, int32_t left) {
        auto* push = new CNBButton(this);
        push->setText(QString::fromLatin1(caption));
        place(push, id, QRect(left, 162, 50, 14));
        return push;
    };
    CNBButton* ok = button(kIdOk, "OK", 168);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    CNBButton* cancel = button(kIdCancel, "Cancel", 223);
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it instead of OK.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
    // activated reports the user's choices and not those made by code, so OnInitDialog has to call
    // ShowControlsForType itself. The connection list uses currentIndexChanged, which also reports
    // changes made by code and is therefore blocked while that list is filled.
    connect(m_pTypeList, qOverload<int>(&QComboBox::activated), this,
            [this] { ShowControlsForType(); });
    connect(m_pConnectionList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { OnConnectionChanged(); });
    // One chain serves both types, since Tab skips hidden controls.
    setTabOrder(m_pTypeList, m_pDirectory);
    setTabOrder(m_pDirectory, m_pConnectionList);
    setTabOrder(m_pConnectionList, m_pProjectName);
    setTabOrder(m_pProjectName, ok);
    setTabOrder(ok, cancel);
}

CProjectDestinationDlg::~CProjectDestinationDlg() = default;

// Switches the dialog to list mode. The pointer is kept and OnOK writes into the list, so it must
// stay alive until the dialog has finished.
void CProjectDestinationDlg::SetProjectList(CNBDbProjectList* projects) {
    m_pProjectList = projects;
    m_bListMode = true;
}

// The OS type is fetched before the showing because ReadFolderName judges names by it. When the
// caller has not set what the mode needs, kNothingToPlace is returned and no dialog appears.
int32_t CProjectDestinationDlg::DoModal() {
    if (m_pApp == nullptr) {
        SetApplication(&NBAdminApp());
    }
    GetServerOSType();
    if (!OnInitDialog()) {
        return kNothingToPlace;
    }
    return NBRunModal(*this);
}

// One native project is enough for true, and an empty list gives false. The project or list must
// be set, which OnInitDialog checks before it calls this.
bool CProjectDestinationDlg::InvolvesNativeProject() const {
    if (!m_bListMode) {
        return m_pProject->m_nProjectType == CNBDbProject::kNativeProject;
    }
    for (ArrayIndexT i = 1; i <= m_pProjectList->GetCount(); ++i) {
        if (m_pProjectList->GetProjectAt(i)->m_nProjectType == CNBDbProject::kNativeProject) {
            return true;
        }
    }
    return false;
}

// Used to leave out connections that the projects already sit on. In list mode one project using a
// connection removes it from the choice for the whole list.
bool CProjectDestinationDlg::IsConnectionUsed(int32_t connectionId) const {
    if (!m_bListMode) {
        return m_pProject->m_nConnectionId == connectionId;
    }
    for (ArrayIndexT i = 1; i <= m_pProjectList->GetCount(); ++i) {
        if (m_pProjectList->GetProjectAt(i)->m_nConnectionId == connectionId) {
            return true;
        }
    }
    return false;
}

bool CProjectDestinationDlg::OnInitDialog() {
    // A list can do without connections, and the connection menu then stays empty. A single
    // project needs both pointers.
    if (m_bListMode ? m_pProjectList == nullptr
                    : (m_pProject == nullptr || m_pConnections == nullptr)) {
        return false;
    }
    // List positions start at 1. An empty list gives no first project, so the description stays
    // empty and, when upgrading, no type is preselected.
    const CNBDbProject* first =
        m_bListMode ? (m_pProjectList->GetCount() > 0 ? m_pProjectList->GetProjectAt(1) : nullptr)
                    : m_pProject;
    const CNBString description = first != nullptr ? first->m_strDescription : CNBString();
    if (m_bConvert && m_bListMode) {
        m_pTopText->setText(QString::fromLatin1(kListTop));
        m_pNativeText->setText(QString::fromLatin1(kListNative));
        m_pRDBMSText->setText(QString::fromLatin1(kListRDBMS));
    } else if (m_bConvert) {
        m_pTopText->setText(DestinationFilled(kConvertTop, description));
        m_pNativeText->setText(QString::fromLatin1(kConvertNative));
        m_pRDBMSText->setText(QString::fromLatin1(kSingleRDBMS));
    } else {
        // Upgrading uses these texts in list mode too, with the first project's description
        // standing in the sentence.
        m_pTopText->setText(DestinationFilled(kUpgradeTop, description));
        m_pNativeText->setText(QString::fromLatin1(kUpgradeNative));
        m_pRDBMSText->setText(QString::fromLatin1(kSingleRDBMS));
    }

    CNBDropdownData connections;
    if (m_pConnections != nullptr) {
        for (ArrayIndexT i = 1; i <= m_pConnections->GetCount(); ++i) {
            const CNBDbRDBMSConnection* connection = m_pConnections->GetConnectionAt(i);
            if (connection->IsDeleted() || IsConnectionUsed(connection->GetRecordID())) {
                continue;
            }
            const CNBString text = DestinationConnectionText(*connection);
            connections.AppendItemString(connection->GetRecordID(), &text);
        }
    }
    {
        // Loading the entries and clearing the choice would each set off OnConnectionChanged;
        // blocked here, it runs once below.
        const QSignalBlocker quiet(m_pConnectionList);
        m_pConnectionList->LoadDropdownData(&connections);
        // The administrator picks the connection.
        m_pConnectionList->setCurrentIndex(-1);
    }
    // With nothing chosen this clears both information labels and the mark that tables were
    // verified, so the state of an earlier showing does not carry over.
    OnConnectionChanged();

    CNBDropdownData types;
    types.InsertItem(-1, CNBDbProject::kNativeProject,
                     GetProjectTypeName(CNBDbProject::kNativeProject));
    types.InsertItem(-1, CNBDbProject::kRDBMSProject,
                     GetProjectTypeName(CNBDbProject::kRDBMSProject));
    m_pTypeList->LoadDropdownData(&types);
    // An upgrade starts from the project's present type. When there is no project or its type is
    // not in the list, nothing is chosen, and OnOK asks for a type.
    if (!m_bConvert) {
        if (first == nullptr || !m_pTypeList->SelectId(first->m_nProjectType)) {
            m_pTypeList->setCurrentIndex(-1);
        }
    } else if (InvolvesNativeProject()) {
        // A conversion that includes a native project can go to an RDBMS and nowhere else, so the
        // type is set and locked.
        m_pTypeList->SelectId(CNBDbProject::kRDBMSProject);
        m_pTypeList->setEnabled(false);
    } else {
        // With RDBMS projects alone, native is the suggestion, but the list stays enabled so that
        // another connection can be chosen instead.
        m_pTypeList->SelectId(CNBDbProject::kNativeProject);
    }
    ShowControlsForType();
    NBLimitTextBytes(m_pDirectory, kMaxDirectoryBytes);
    NBLimitTextBytes(m_pProjectName, kMaxProjectNameBytes);
    return true;
}

void CProjectDestinationDlg::ShowControlsForType() {
    // No selection counts as not native, so the RDBMS controls are shown in that case.
    const bool native = m_pTypeList->GetSelectedId() == CNBDbProject::kNativeProject;
    auto show = [this](int32_t id, bool visible) { NBFindControl(this, id)->setVisible(visible); };
    show(kIdNativeText, native);
    // In list mode no single directory or name could fit several projects, so the entry fields
    // stay hidden for both types.
    show(kIdDirectoryLabel, native && !m_bListMode);
    show(kIdDirectory, native && !m_bListMode);
    for (const int32_t id :
         {kIdConnectionLabel, kIdConnectionList, kIdConnectionGroup, kIdDataSourceLabel,
          kIdDataSource, kIdUserLabel, kIdUser, kIdRDBMSText}) {
        show(id, !native);
    }
    show(kIdProjectNameLabel, !native && !m_bListMode);
    show(kIdProjectName, !native && !m_bListMode);
}

void CProjectDestinationDlg::OnConnectionChanged() {
    // Reset before anything else, because the verification belongs to the connection that was
    // chosen before. Left set, OnOK would accept the new one without testing it.
    m_bTablesVerified = false;
    const CNBDbRDBMSConnection* connection =
        m_pConnections != nullptr
            ? m_pConnections->FindConnection(m_pConnectionList->GetSelectedId())
            : nullptr;
    // The index is checked besides the lookup, so that with nothing chosen the labels are empty
    // whatever the lookup returned.
    if (m_pConnectionList->currentIndex() < 0 || connection == nullptr) {
        m_pDataSource->clear();
        m_pUser->clear();
        return;
    }
    m_pDataSource->setText(NBToQString(connection->m_strDataSource));
    m_pUser->setText(NBToQString(connection->m_strUserName));
}

// Reads and checks a name for both destinations. The order is empty, refused characters, leading
// blank, and the first failure shows its message, puts the focus back and selects the text. The
// name is written to the caller's string even when it is refused, so it may be used only after
// true.
bool CProjectDestinationDlg::ReadFolderName(CNBEdit* edit, const char* emptyText,
                                            const char* charsFormat, const char* spaceText,
                                            CNBString& name) {
    name = edit->GetText();
    // Trimmed before the test for emptiness: "Demo. " becomes "Demo", while ". " becomes empty and
    // is refused as a missing name.
    name.TrimRightChars(". ");
    auto refuse = [edit] {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    };
    if (name.IsEmpty()) {
        NBMessageBox(emptyText, kMbOk | kMbIconExclamation);
        return refuse();
    }
    // The check works on m_strBuffer and not on an argument, so the trimmed name has to be stored
    // there first.
    m_strBuffer = name;
    if (!IsValidPathText()) {
        ShowInvalidCharsMessage(charsFormat);
        return refuse();
    }
    // Reading the first character is valid here because an empty name was refused above.
    if (name.GetText()[0] == ' ') {
        NBMessageBox(spaceText, kMbOk | kMbIconExclamation);
        return refuse();
    }
    return true;
}

// Each return before the end leaves the dialog open for another try. The destination is written
// into the records before VerifyDestination, which builds its request from them, so the two steps
// cannot change places.
void CProjectDestinationDlg::OnOK() {
    const int32_t type = m_pTypeList->GetSelectedId();
    // Also catches a type list with nothing chosen, as an upgrade can start.
    if (type != CNBDbProject::kNativeProject && type != CNBDbProject::kRDBMSProject) {
        NBMessageBox(kSelectType, kMbOk | kMbIconExclamation);
        return;
    }
    if (type == CNBDbProject::kNativeProject) {
        if (m_bListMode) {
            // The folder names are left as they are; the server makes them unique in
            // VerifyDestination. Name and connection belong to an RDBMS project, so they are
            // emptied and set to -1.
            for (ArrayIndexT i = 1; i <= m_pProjectList->GetCount(); ++i) {
                CNBDbProject* project = m_pProjectList->GetProjectAt(i);
                project->m_nProjectType = CNBDbProject::kNativeProject;
                project->m_strProjectName.Empty();
                project->m_nConnectionId = -1;
            }
        } else {
            CNBString directory;
            // The wording of the refusal follows the setting: a path name where full paths are
            // allowed, otherwise a directory name.
            if (!ReadFolderName(m_pDirectory, kEnterDirectory,
                                m_bPathsAllowed != 0 ? kPathChars : kDirectoryChars,
                                kDirectorySpace, directory)) {
                return;
            }
            m_pProject->m_nProjectType = CNBDbProject::kNativeProject;
            m_pProject->SetDbPath(directory.GetText());
            m_pProject->m_nConnectionId = -1;
        }
    } else {
        const CNBDbRDBMSConnection* connection =
            m_pConnectionList->currentIndex() < 0 || m_pConnections == nullptr
                ? nullptr
                : m_pConnections->FindConnection(m_pConnectionList->GetSelectedId());
        if (connection == nullptr) {
            NBMessageBox(kSelectConnection, kMbOk | kMbIconExclamation);
            return;
        }
        // Testing the connection can take several dialogs, so a success is remembered. If the
        // project name is refused afterwards, the next OK goes straight to the name check.
        if (!m_bTablesVerified) {
            if (!CheckConnectionTables(*connection)) {
                return;
            }
            m_bTablesVerified = true;
        }
        if (m_bListMode) {
            for (ArrayIndexT i = 1; i <= m_pProjectList->GetCount(); ++i) {
                CNBDbProject* project = m_pProjectList->GetProjectAt(i);
                // Has to come before the type is overwritten below. A native project takes its
                // folder's name as project name, so folder "Demo" becomes project "Demo"; a
                // project that is already in an RDBMS keeps the name it has.
                if (project->m_nProjectType == CNBDbProject::kNativeProject) {
                    project->m_strProjectName = project->m_strDirectory;
                }
                project->m_nProjectType = CNBDbProject::kRDBMSProject;
                project->m_nConnectionId = connection->GetRecordID();
                project->m_connection.CopyFrom(*connection);
            }
        } else {
            CNBString name;
            if (!ReadFolderName(m_pProjectName, kEnterProjectName, kProjectNameChars,
                                kProjectNameSpace, name)) {
                return;
            }
            m_pProject->m_nProjectType = CNBDbProject::kRDBMSProject;
            m_pProject->m_strProjectName = name;
            // The name also serves as the folder, since an RDBMS project still needs a
            // subdirectory on the server for attachments and other files, as the dialog's text
            // says.
            m_pProject->m_strDirectory = name;
            m_pProject->m_nConnectionId = connection->GetRecordID();
            m_pProject->m_connection.CopyFrom(*connection);
        }
    }
    // When this fails the dialog stays open with the choices in place, and the next OK fills the
    // records again.
    if (VerifyDestination()) {
        done(kIdOk);
    }
}

// Goes through three stages: the connection test, the question to the server whether the project
// tables exist, and the offer to create them if not. True means that the tables are there and OnOK
// may go on.
bool CProjectDestinationDlg::CheckConnectionTables(const CNBDbRDBMSConnection& connection) {
    // Zero is the test's success; any other result ends the check without asking the server.
    if (NBShowTestConnection(this, connection) != 0) {
        return false;
    }
    CNBAdminVerifyTablesExistForRDBMSConnRequest request;
    request.m_connection.CopyFrom(connection);
    std::unique_ptr<CNBRequest> answer;
    if (!NBAdminApp().Transact(&request, answer)) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return false;
    }
    const auto* tables =
        dynamic_cast<const CNBAdminVerifyTablesExistForRDBMSConnResponse*>(answer.get());
    // An answer of another class gives a null pointer here and is treated like missing tables.
    if (tables != nullptr && tables->m_bTablesExist) {
        return true;
    }
    return CreateProjectTables(connection);
}

// True counts as verified, just as if the tables had been there before.
bool CProjectDestinationDlg::CreateProjectTables(const CNBDbRDBMSConnection& connection) {
    return NBCreateProjectTables(this, connection);
}

// For one project the server is asked to check the typed name and folder, and a failure is shown
// so that the administrator can change them. For a list there is nothing to retype, so
// m_bMakeUnique asks the server to adjust the names.
bool CProjectDestinationDlg::VerifyDestination() {
    CNBAdminVerifyProjectNameAndDirAreUniqueRequest request;
    request.m_bMakeUnique = m_bListMode;
    if (m_bListMode) {
        request.m_destinations.CopyFrom(*m_pProjectList);
    } else {
        // A clone goes into the request, so the caller's project is not handed over; release
        // passes the copy on to the request's list.
        request.m_destinations.AddInListOrder(m_pProject->Clone().release());
    }
    std::unique_ptr<CNBRequest> answer;
    if (!NBAdminApp().Transact(&request, answer)) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return false;
    }
    if (m_bListMode) {
        // The server made the names and folders unique; its list is the one to use.
        if (const auto* unique =
                dynamic_cast<const CNBAdminVerifyProjectNameAndDirAreUniqueResponse*>(
                    answer.get())) {
            // Copied into the caller's list in place, because the caller reads the final names
            // there. With an answer of another class the list stays as it was sent.
            m_pProjectList->CopyFrom(unique->m_projects);
        }
    }
    return true;
}
