/*
 * Runs the dialog that edits a single login record, which is either tied to a workspace or
 * solution or is the default login. DoModal saves the record to a snapshot, Prepare copies it into
 * the controls, and accept or reject copies the controls back into the same record. That copying
 * happens before any check, so the record can hold refused values while the dialog is open, and
 * DoModal reads the snapshot back for every result but OK. Project lists are fetched from the
 * chosen server during Prepare, after a server choice and after Configure, and the user interface
 * waits meanwhile.
 */
#include "addins/addin_assoc_dialog.h"

#include <cerrno>

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

#include "client/shell/base/app_base.h"
#include "client/shell/base/server_dialogs.h"
#include "client/shell/base/server_list.h"
#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "messages/message_registry.h"

namespace nb_addin_assoc_dialog {

// Wording that differs between workspaces and solutions. The two tables below are filled by
// position and every member has the same type, so the compiler accepts swapped entries; a new
// member needs its text at the same place in both.
struct AssocTexts {
    const char* caption;
    const char* group;
    const char* location;
    const char* saveFullPath;
    const char* browseTitle;
    const char* browseFilter;
    const char* enterLocation;
    // A format whose one %s takes the bare file name; duplicateByPath takes the stored location
    // instead. The other members are shown as they stand, without formatting.
    const char* duplicateByName;
    const char* missingFile;
    const char* duplicateByPath;
};

constexpr AssocTexts kWorkspaceTexts = {
    "Associate Workspace with Nimbra",
    "Workspace Information",
    "Workspace:",
    "Save full pathname for the workspace",
    "Browse For Workspace",
    "Workspaces (*.dsw);;All Files (*)",
    "Please enter a workspace",
    "Login information for the path invariant workspace %s already exists.",
    "The specified workspace doesn't exist.",
    "Login information for the workspace %s already exists.",
};

constexpr AssocTexts kSolutionTexts = {
    "Associate Solution with Nimbra",
    "Solution Information",
    "Solution:",
    "Save full pathname for the solution",
    "Browse For Solution",
    "Solutions (*.sln);;All Files (*)",
    "Please enter a solution",
    "Login information for the path invariant solution %s already exists.",
    "The specified solution doesn't exist.",
    "Login information for the solution %s already exists.",
};

// Any type other than kWSTypeDotNet gets the workspace wording, so an unexpected value still
// yields usable texts.
const AssocTexts& TextsOf(int32_t workspaceType) {
    return workspaceType == kWSTypeDotNet ? kSolutionTexts : kWorkspaceTexts;
}

constexpr char kSelectServer[] = "Please select a server.";
constexpr char kSelectProject[] = "Please select a project.";
constexpr int32_t kMessageRoom = 1024;

// Only a path that is not there counts as missing: a file that cannot be
// opened for another reason (rights, in use) is still the user's file.
bool IsMissingFile(const CNBString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(NBToQString(path));
    // errno is read only after stat has failed, since it means nothing after a success. ENOTDIR
    // covers a path that runs through a plain file, such as /a/file.txt/b.dsw; a failure such as
    // EACCES returns false, so the path is accepted.
    return stat(name.constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

CNBString Trimmed(const QLineEdit& edit) {
    CNBString text = NBFromQString(edit.text());
    text.Trim();
    return text;
}

}  // namespace nb_addin_assoc_dialog

using namespace nb_addin_assoc_dialog;

// The login and the list are borrowed and must outlive the dialog. The cast decides the mode for
// the dialog's whole life: a null m_pAssociation means the default login, which has no location to
// edit or check. A null login is allowed here and is caught by DoModal, Prepare, accept and
// reject.
CAddInOptionsAssocWS::CAddInOptionsAssocWS(CLoginInfo* login, const char* openPath,
                                           int32_t workspaceType, const CWSLoginInfoList* list,
                                           QWidget* parent)
    : QDialog(parent),
      m_pLogin(login),
      m_pAssociation(dynamic_cast<CWSSpecificLoginInfo*>(login)),
      m_strOpenPath(openPath != nullptr ? openPath : ""),
      m_nWorkspaceType(workspaceType),
      m_pList(list),
      m_pServers(std::make_unique<CServerList>()) {
    BuildControls();
}

// Defined here because the header only forward-declares CServerList, and the unique_ptr needs the
// complete type to delete it.
CAddInOptionsAssocWS::~CAddInOptionsAssocWS() = default;

// Creates the controls for both modes at once; Prepare later hides those that do not apply.
// Positions are in dialog units, not pixels, so they scale with the font.
void CAddInOptionsAssocWS::BuildControls() {
    const AssocTexts& texts = TextsOf(m_nWorkspaceType);
    setWindowTitle(NBToQString(texts.caption));
    CNBTemplatePlacer t(*this);
    m_pGroup =
        t.Place(new QGroupBox(NBToQString(texts.group), this), kIdGroup, QRect(7, 7, 256, 62));
    m_pLocationLabel = t.Label(kIdLocationLabel, texts.location, QRect(15, 20, 60, 8));
    m_pLocation = t.Edit(kIdLocation, QRect(15, 30, 176, 12));
    m_pUseCurrent = t.Button(kIdUseCurrent, "Use Current", QRect(195, 29, 44, 14));
    m_pBrowse = t.Button(kIdBrowse, "...", QRect(241, 29, 16, 14));
    m_pSaveFullPath = t.Check(kIdSaveFullPath, texts.saveFullPath, QRect(15, 50, 240, 10));
    // Overlaps the location controls on purpose of layout: its top at 34 lies within the edit's 30
    // to 42. Only one of the two sets may be visible, which Prepare sees to.
    m_pDefaultText = t.Label(kIdDefaultText, "Default login for Nimbra", QRect(15, 34, 200, 8));
    t.Place(new QGroupBox(QStringLiteral("Nimbra Login Information"), this), 0,
            QRect(7, 74, 256, 74));
    t.Label(0, "Server:", QRect(15, 89, 42, 8));
    m_pServerCombo = t.Place(new QComboBox(this), kIdServer, QRect(60, 87, 140, 12));
    m_pServerCombo->resize(m_pServerCombo->width(), m_pServerCombo->sizeHint().height());
    auto* configure = t.Button(kIdConfigure, "Configure", QRect(205, 86, 50, 14));
    t.Label(0, "Project:", QRect(15, 105, 42, 8));
    m_pProjects = t.Menu(kIdProject, QRect(60, 103, 140, 12));
    t.Label(0, "Username:", QRect(15, 121, 42, 8));
    m_pUserName = t.Edit(kIdUserName, QRect(60, 119, 140, 12));
    t.Label(0, "Password:", QRect(15, 135, 42, 8));
    m_pPassword = t.Edit(kIdPassword, QRect(60, 133, 140, 12));
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto* ok = t.Button(kIdOk, "OK", QRect(159, 153, 50, 14));
    ok->setDefault(true);
    auto* cancel = t.Button(kIdCancel, "Cancel", QRect(213, 153, 50, 14));
    const CNBDialogUnits units(font());
    // The size leaves the same margin of 7 units at the right and bottom: the Cancel button ends
    // at 213 + 50 = 263 of 270 across and at 153 + 14 = 167 of 174 down.
    setFixedSize(units.ToPixelsX(270), units.ToPixelsY(174));
    setTabOrder(m_pLocation, m_pUseCurrent);
    setTabOrder(m_pUseCurrent, m_pBrowse);
    setTabOrder(m_pBrowse, m_pSaveFullPath);
    setTabOrder(m_pSaveFullPath, m_pServerCombo);
    setTabOrder(m_pServerCombo, configure);
    setTabOrder(configure, m_pProjects);
    setTabOrder(m_pProjects, m_pUserName);
    setTabOrder(m_pUserName, m_pPassword);
    setTabOrder(m_pPassword, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, &CAddInOptionsAssocWS::accept);
    connect(cancel, &QPushButton::clicked, this, &CAddInOptionsAssocWS::reject);
    connect(m_pUseCurrent, &QPushButton::clicked, this, &CAddInOptionsAssocWS::OnUseCurrent);
    connect(m_pBrowse, &QPushButton::clicked, this, &CAddInOptionsAssocWS::OnBrowse);
    connect(configure, &QPushButton::clicked, this, &CAddInOptionsAssocWS::OnConfigure);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex. Code that
    // selects a server itself must therefore load the projects too, as Prepare and OnConfigure do.
    connect(m_pServerCombo, qOverload<int>(&QComboBox::activated), this,
            [this] { OnServerChanged(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CAddInOptionsAssocWS::ShowHelp);
}

int32_t CAddInOptionsAssocWS::DoModal() {
    if (m_pLogin == nullptr) {
        return kIdAbort;
    }
    // The snapshot has to be taken before the dialog runs, because accept and reject both write
    // into the login. reject also compares against it to find out whether anything changed.
    m_snapshot.Restart();
    m_pLogin->WriteToReqBuffer(m_snapshot);
    m_bSnapshotTaken = true;
    Prepare();
    const int32_t result = NBRunModal(*this);
    if (result != kIdOk) {
        // reject may already have read the snapshot to its end, so it is rewound before this read.
        m_snapshot.RewindToBody();
        m_pLogin->ReadFromReqBuffer(m_snapshot);
    }
    return result;
}

void CAddInOptionsAssocWS::showEvent(QShowEvent* event) {
    // Covers a dialog shown without DoModal. Spontaneous events come from the window system, for
    // instance when a minimised window is restored, and need no filling.
    if (!event->spontaneous()) {
        Prepare();
    }
    QDialog::showEvent(event);
}

void CAddInOptionsAssocWS::Prepare() {
    if (m_bInitialised || m_pLogin == nullptr) {
        return;
    }
    // Set before the work starts, because the message boxes below process events and the first
    // showing calls Prepare again. A second pass would overwrite what the user has typed and
    // repeat the messages.
    m_bInitialised = true;
    if (m_pAssociation != nullptr) {
        m_pLocation->setText(NBToQString(m_pAssociation->m_strLocation));
        m_pSaveFullPath->setChecked(m_pAssociation->SavesFullPath());
        m_pDefaultText->hide();
        m_pUseCurrent->setEnabled(!m_strOpenPath.IsEmpty());
    } else {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 m_pLocationLabel, m_pLocation, m_pUseCurrent, m_pBrowse, m_pSaveFullPath}) {
            control->hide();
        }
    }
    m_pServers->FillComboBox(*m_pServerCombo);
    // A drop-down list starts without a choice, as the login may have none.
    m_pServerCombo->setCurrentIndex(-1);
    if (m_pServers->GetCount() == 0) {
        NBMessageBox(kAssocNoServers, kMbOk | kMbIconExclamation);
    } else if (!m_pLogin->m_strServerName.IsEmpty()) {
        const CServerEntry* entry = m_pServers->FindByName(m_pLogin->m_strServerName.GetText());
        if (entry == nullptr) {
            NBMessageBox(kAssocServerNotListed, kMbOk | kMbIconExclamation);
        } else {
            // The name is looked up again by the entry's own spelling, since findText compares
            // exactly and the login's spelling need not be the one in the list.
            m_pServerCombo->setCurrentIndex(
                m_pServerCombo->findText(NBToQString(entry->m_strServerName)));
            // When the connection itself fails, FetchProjectList has already named the address and
            // port, so this message comes second. When the server connects but sends no usable
            // list, this is the only message.
            if (!LoadProjects(*entry, m_pLogin->m_nProjectId, nullptr)) {
                CNBString text;
                text.Format(kMessageRoom, kAssocContactError, m_pLogin->m_strServerName.GetText());
                NBMessageBox(text, kMbOk | kMbIconExclamation);
            }
        }
    }
    m_pLocation->setMaxLength(kMaxLocation);
    m_pUserName->setMaxLength(kMaxLogin);
    m_pPassword->setMaxLength(kMaxLogin);
    m_pUserName->setText(NBToQString(m_pLogin->m_strUserName));
    m_pPassword->setText(NBToQString(m_pLogin->m_strPassword));
}

// Returns true only if the answer has the expected type and its list could be copied. Apart from a
// failed connection, failures are silent here, and the caller sees just false.
bool CAddInOptionsAssocWS::FetchProjectList(const CServerEntry& entry, CNBDropdownData& projects) {
    bool connected = false;
    bool fetched = false;
    {
        // The inner block ends the wait cursor and the connection before the message box below is
        // shown.
        CNBWaitCursor wait;
        CNBBackendServer backend(&GetClientMessageFactory());
        if (!backend.Init(true)) {
            return false;
        }
        // Must precede Connect to have an effect on it. The answer has a limit of its own, so a
        // slow server can hold the dialog for about 10 + 10 seconds.
        backend.GetSocket()->SetConnectTimeout(kProjectListTimeout);
        connected = backend.Connect(entry.m_strAddress.GetText(), entry.m_nPort);
        if (connected) {
            CNBRequestConnect connect;
            connect.SetClientKind(kAddInClientKind);
            connect.SetKeyExchangeValue(kConnectValue);
            connect.SetSessionId(-1);
            connect.Validate();
            std::unique_ptr<CNBRequest> response;
            const bool answered = backend.Transact(&connect, response, kProjectListTimeout);
            auto* answer = dynamic_cast<CNBRequestConnectResp*>(response.get());
            if (answered && answer != nullptr) {
                CNBReqBuffer copy;
                // The answer owns its list and is destroyed at the end of this block. Writing the
                // list to a buffer and reading it back gives the caller a separate copy.
                copy.WriteDropdownData(&answer->GetList());
                copy.RewindToBody();
                projects.RemoveAll();
                fetched = copy.ReadDropdownData(projects);
            }
            backend.Disconnect();
        }
    }
    if (!connected) {
        CNBString text;
        text.Format(kMessageRoom, kAssocConnectFailed, entry.m_strServerName.GetText(),
                    entry.m_strAddress.GetText(), static_cast<unsigned long>(entry.m_nPort));
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
    return fetched;
}

// Chooses the project in one of two ways: by text prefix when startingWith is given, otherwise by
// id with the first project as fallback. If nothing was fetched the list is emptied, so projects
// of another server cannot stay selectable.
bool CAddInOptionsAssocWS::LoadProjects(const CServerEntry& entry, int32_t selectId,
                                        const QString* startingWith) {
    CNBDropdownData projects;
    if (!FetchProjectList(entry, projects)) {
        m_pProjects->LoadDropdownData(nullptr);
        return false;
    }
    m_pProjects->LoadDropdownData(&projects);
    if (startingWith != nullptr) {
        int found = -1;
        for (int i = 0; i < m_pProjects->count() && found < 0; ++i) {
            // The first match in list order wins: with "Web" shown before, "Website" is taken if
            // it stands above "Web". An empty text is a prefix of everything, so with no earlier
            // choice the first project is selected; without a match the list is left unchosen.
            if (m_pProjects->itemText(i).startsWith(*startingWith)) {
                found = i;
            }
        }
        m_pProjects->setCurrentIndex(found);
    } else if (!m_pProjects->SelectId(selectId) && m_pProjects->count() > 0) {
        m_pProjects->setCurrentIndex(0);
    }
    return true;
}

void CAddInOptionsAssocWS::OnServerChanged() {
    const CServerEntry* entry =
        m_pServers->FindByName(NBFromQString(m_pServerCombo->currentText()).GetText());
    if (m_pServerCombo->currentIndex() < 0 || entry == nullptr) {
        m_pProjects->LoadDropdownData(nullptr);
        return;
    }
    // Copied before the list is refilled, so a project of the same name can be chosen again on the
    // new server.
    const QString shown = m_pProjects->currentText();
    LoadProjects(*entry, -1, &shown);
}

void CAddInOptionsAssocWS::OnConfigure() {
    // Remembered by name, because servers added or removed in the setup dialog can shift the
    // indexes. If the name is gone, both lists end up without a choice.
    const QString shown = m_pServerCombo->currentText();
    CAddEditServerDialog setup(this);
    setup.SetServerList(m_pServers.get());
    setup.DoModal();
    m_pServers->FillComboBox(*m_pServerCombo);
    const int index = shown.isEmpty() ? -1 : m_pServerCombo->findText(shown);
    m_pServerCombo->setCurrentIndex(index);
    if (index >= 0) {
        OnServerChanged();
    } else {
        m_pProjects->LoadDropdownData(nullptr);
    }
}

void CAddInOptionsAssocWS::OnBrowse() {
    const AssocTexts& texts = TextsOf(m_nWorkspaceType);
    const QString path = NBDesktop().GetOpenFileName(this, NBToQString(texts.browseTitle),
                                                     QString(), NBToQString(texts.browseFilter));
    if (!path.isEmpty()) {
        m_pLocation->setText(path);
    }
}

void CAddInOptionsAssocWS::OnUseCurrent() {
    if (!m_strOpenPath.IsEmpty()) {
        m_pLocation->setText(NBToQString(m_strOpenPath));
    }
}

void CAddInOptionsAssocWS::CollectControls() {
    CollectControls(false);
}

// With keepUnchosen false, an empty choice is written too: a login naming an unlisted server gets
// an empty server name, which Validate then refuses. With true, the name stays and does not count
// as a change.
void CAddInOptionsAssocWS::CollectControls(bool keepUnchosen) {
    if (m_pAssociation != nullptr) {
        m_pAssociation->m_strLocation = Trimmed(*m_pLocation);
        m_pAssociation->m_bSaveFullPath = m_pSaveFullPath->isChecked() ? 1 : 0;
    }
    if (!keepUnchosen || m_pServerCombo->currentIndex() >= 0) {
        m_pLogin->m_strServerName = NBFromQString(m_pServerCombo->currentText());
    }
    if (!keepUnchosen || m_pProjects->currentIndex() >= 0) {
        m_pLogin->m_nProjectId = m_pProjects->GetSelectedId();
        m_pLogin->m_strProjectName = NBFromQString(m_pProjects->currentText());
    }
    m_pLogin->m_strUserName = Trimmed(*m_pUserName);
    // Unlike the location and user name, the password is not trimmed, so spaces at its ends are
    // kept.
    m_pLogin->m_strPassword = NBFromQString(m_pPassword->text());
}

// Returns false in every case so that Validate can show the message, move the focus and fail in
// one statement.
bool CAddInOptionsAssocWS::Refuse(const char* text, QWidget* focus) {
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks the login, not the controls, so CollectControls has to run first.
bool CAddInOptionsAssocWS::Validate() {
    const AssocTexts& texts = TextsOf(m_nWorkspaceType);
    CNBString text;
    if (m_pAssociation != nullptr) {
        const CWSSpecificLoginInfo& entry = *m_pAssociation;
        if (entry.m_strLocation.IsEmpty()) {
            return Refuse(texts.enterLocation, m_pLocation);
        }
        // Without a list nothing counts as a duplicate. By name, a duplicate is refused without
        // looking at the disk; by full path, a missing file is reported before a duplicate.
        const bool duplicate = m_pList != nullptr && m_pList->IsDuplicate(entry);
        if (!entry.SavesFullPath() && duplicate) {
            text.Format(kMessageRoom, texts.duplicateByName, entry.GetFileName().GetText());
            return Refuse(text, m_pLocation);
        }
        if (entry.SavesFullPath() && IsMissingFile(entry.m_strLocation)) {
            return Refuse(texts.missingFile, m_pLocation);
        }
        if (entry.SavesFullPath() && duplicate) {
            text.Format(kMessageRoom, texts.duplicateByPath, entry.m_strLocation.GetText());
            return Refuse(text, m_pLocation);
        }
    }
    if (m_pLogin->m_strServerName.IsEmpty()) {
        return Refuse(kSelectServer, m_pServerCombo);
    }
    if (m_pLogin->m_nProjectId == -1 || m_pLogin->m_nProjectId == 0) {
        return Refuse(kSelectProject, m_pProjects);
    }
    return true;
}

// A failed check leaves the dialog open with the collected values already in the login; a later
// reject or the end of DoModal takes them out again.
void CAddInOptionsAssocWS::accept() {
    if (m_pLogin == nullptr) {
        return;
    }
    CollectControls(false);
    if (Validate()) {
        done(kIdOk);
    }
}

void CAddInOptionsAssocWS::reject() {
    // The controls are compared with the login as it came: a refused OK
    // may have left values in it that nobody chose.
    if (m_pLogin == nullptr || !m_bSnapshotTaken) {
        done(kIdCancel);
        return;
    }
    m_snapshot.RewindToBody();
    m_pLogin->ReadFromReqBuffer(m_snapshot);
    // Collecting into the restored login and writing it out again gives two buffers in the same
    // format, so one comparison covers every stored field.
    CollectControls(true);
    CAddInSnapshotBuffer now;
    m_pLogin->WriteToReqBuffer(now);
    if (now.IsEqual(m_snapshot)) {
        done(kIdCancel);
        return;
    }
    switch (NBMessageBox("Changes have been made.\r\nDo you want the changes to be saved?",
                         kMbYesNoCancel | kMbIconQuestion | kMbDefButton3)) {
        case kIdYes:
            // Yes goes through the same checks as OK, so the dialog stays open if one of them
            // fails.
            accept();
            return;
        case kIdNo:
            // The login still holds the edited values at this point; DoModal puts the old ones
            // back because the result is not kIdOk.
            done(kIdCancel);
            return;
        default:
            return;
    }
}

void CAddInOptionsAssocWS::ShowHelp() {
    if (CHVWinAppBase* app = NBGetAppBase()) {
        app->WinHelp(kHelpTopic);
    } else {
        NBShowHelpTopic(QString::fromLatin1(kHelpTopic));
    }
}
