/*
 * Runs the logon from choosing a server to opening the project's document. Prepare first tries to
 * do it all from the stored preferences; if that does not finish, the dialog opens on whatever
 * connection and project list Prepare obtained. Changing the server, refreshing or leaving the
 * setup dialog drops the connection and goes through ConnectToServer again, which replaces the
 * project list. OnConnect copies the fields into the members that ValidateInput and Logon read.
 * The server list, preferences and back end are borrowed and must be set before DoModal.
 */
#include "client/shell/login_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>
#include <new>

#include "client/shell/base/app_base.h"
#include "client/shell/base/general_prefs.h"
#include "client/shell/base/server_dialogs.h"
#include "client/shell/base/server_list.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/shell/logon_steps.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/dropdown_data.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/session/logon_messages.h"

namespace nb_login_dialog {

// Sent in the connect's key-exchange field; the socket puts its own value there.
constexpr int32_t kConnectValue = 5002;
constexpr int32_t kProjectListTimeout = 10;
constexpr int kDialogWidth = 253;
constexpr uint8_t kStatusNoAccountServer = 127;
constexpr int32_t kStatusAutoLogonRefused = 186;
constexpr char kNoMemory[] =
    "Failed to obtain memory.  Please free up memory by closing other applications.";
constexpr char kConnectFailed[] =
    "A connection to the Nimbra Pro server \"%s\" could not be established.\r\nPlease verify that "
    "the Nimbra Pro server at address %s and port %lu is running.";

}  // namespace nb_login_dialog

using namespace nb_login_dialog;

CLoginDialog::CLoginDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Halvorn Nimbra Pro Login"));
    const CNBDialogUnits units(font());
    // Places a control given in dialog units; id 0 means the control gets no id, as the captions
    // do.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    // The controls sit below the banner, which spans the dialog once the
    // picture exists.
    const int width = units.ToPixelsX(kDialogWidth);
    const QPixmap banner = NBLoadBitmap(kBannerBitmap);
    int top = 0;
    if (!banner.isNull()) {
        auto* picture = new QLabel(this);
        picture->setPixmap(banner.scaledToWidth(width, Qt::SmoothTransformation));
        picture->setGeometry(0, 0, width, picture->pixmap().height());
        // Turns the banner's pixel height into vertical dialog units, rounded up so that the
        // controls do not overlap the picture. With a base height of 16, 101 pixels give (808 +
        // 15) / 16 = 51 units, where plain division would give 50.
        top = (picture->height() * 8 + units.GetBaseHeight() - 1) / units.GetBaseHeight();
    }
    auto label = [&](const char* text, int y, QWidget* buddy) {
        auto* caption = new QLabel(QString::fromLatin1(text), this);
        place(caption, 0, 7, top + y + 2, 48, 8);
        // The buddy is what receives the focus when the caption's Alt shortcut is pressed.
        caption->setBuddy(buddy);
    };
    auto button = [&](const char* text, int32_t id, int x, int y) {
        auto* made = new QPushButton(QString::fromLatin1(text), this);
        place(made, id, x, top + y, 50, 14);
        // Qt makes push buttons in a dialog auto-default, so a focused one would take over Enter.
        // Turning this off leaves Enter to Connect, the default button.
        made->setAutoDefault(false);
        return made;
    };

    m_pServerCombo = new QComboBox(this);
    place(m_pServerCombo, kIdServer, 58, top + 7, 132, 12);
    label("&Server:", 7, m_pServerCombo);
    QPushButton* setup = button("S&etup", kIdSetup, 196, 6);
    m_pProjectControl = new CNBDropdownDataMenu(this);
    place(m_pProjectControl, kIdProject, 58, top + 25, 132, 12);
    label("&Project:", 25, m_pProjectControl);
    m_pUserName = new QLineEdit(this);
    place(m_pUserName, kIdUserName, 58, top + 43, 132, 12);
    label("&Username:", 43, m_pUserName);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    place(m_pPassword, kIdPassword, 58, top + 61, 132, 12);
    label("&Password:", 61, m_pPassword);
    NBLimitTextBytes(m_pUserName, kMaxLogonBytes);
    NBLimitTextBytes(m_pPassword, kMaxLogonBytes);
    m_pRemember = new QCheckBox(
        QStringLiteral("&Always login to this project with this username and password"), this);
    place(m_pRemember, kIdRemember, 7, top + 79, 239, 10);
    m_pConnect = button("&Connect", kIdConnect, 88, 97);
    m_pConnect->setDefault(true);
    QPushButton* cancel = button("Cancel", kIdCancel, 142, 97);
    QPushButton* help = button("Help", kIdHelp, 196, 97);
    QPushButton* refresh = button("&Refresh", kIdRefresh, 196, 24);
    // The last button row ends at 97 + 14 = 111 units, which leaves a margin of 7 below it.
    setFixedSize(width, units.ToPixelsY(top + 118));

    QWidget* order[] = {m_pServerCombo, setup,       m_pProjectControl, m_pUserName,
                        m_pPassword,    m_pRemember, m_pConnect,        cancel,
                        help,           refresh};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // From here on a changed index reconnects, also when code changes it. Methods that only refill
    // or preselect the combo box therefore block its signals and call OnServerChange themselves
    // where a connection is wanted.
    connect(m_pServerCombo, &QComboBox::currentIndexChanged, this, &CLoginDialog::OnServerChange);
    connect(refresh, &QPushButton::clicked, this, &CLoginDialog::OnServerChange);
    connect(setup, &QPushButton::clicked, this, &CLoginDialog::OnSetup);
    connect(m_pConnect, &QPushButton::clicked, this, &CLoginDialog::OnConnect);
    connect(cancel, &QPushButton::clicked, this, &CLoginDialog::reject);
    connect(help, &QPushButton::clicked, this, &CLoginDialog::OnHelp);
}

CLoginDialog::~CLoginDialog() = default;

// Moves the document out, so a second call returns null.
std::unique_ptr<CDBDoc> CLoginDialog::TakeDocument() {
    return std::move(m_pDocument);
}

// The dialog runs only on kShowDialog; an automatic logon's kIdOk and the 3 for missing parts go
// straight to the caller.
int32_t CLoginDialog::DoModal() {
    const int32_t prepared = Prepare();
    if (prepared != kShowDialog) {
        return prepared;
    }
    return NBRunModal(*this);
}

int32_t CLoginDialog::Prepare() {
    if (m_pServers == nullptr || m_pPrefs == nullptr || m_pBackend == nullptr) {
        return 3;
    }
    CServerEntry* entry = nullptr;
    if (m_pServers->GetCount() > 0) {
        m_strServerName = m_pPrefs->m_strLastServer;
        // The first entry serves only when no server is remembered. A remembered name that is not
        // found is not replaced here; OnInitDialog then falls back to the first server.
        entry = m_strServerName.IsEmpty() ? m_pServers->GetAt(0)
                                          : m_pServers->FindByName(m_strServerName.GetText());
    } else {
        CAddEditServer add(parentWidget());
        add.SetServerList(m_pServers);
        add.SetMode(CAddEditServer::kModeAdd);
        if (add.DoModal() == kIdOk) {
            std::unique_ptr<CServerEntry> added(new (std::nothrow) CServerEntry);
            if (added == nullptr) {
                NBMessageBox(kNoMemory, kMbOk | kMbIconExclamation);
            } else {
                added->m_strServerName = add.GetServerName();
                added->m_strAddress = add.GetAddress();
                added->m_nPort = static_cast<int32_t>(add.GetPort());
                // The name is copied before the entry is handed to the list, which owns it from
                // then on; the pointer for connecting is then fetched from the list by that name.
                m_strServerName = added->m_strServerName;
                m_pServers->Add(std::move(added));
                entry = m_pServers->FindByName(m_strServerName.GetText());
            }
        }
    }
    // Must come before the automatic logon, which uses these values, and before the dialog opens,
    // which shows them.
    m_pPrefs->GetStoredLogin(m_strUserName, m_strPassword, m_nProjectId);
    // The connection is made whether or not automatic logon is on, so the dialog can open with its
    // projects listed. The logon itself is tried only if the stored project is still in the list;
    // index 0 means it is not. Passing true keeps the option switched on after success.
    if (ConnectToServer(entry) && m_nAutoLogon != 0 && m_pProjectList != nullptr &&
        m_pProjectList->FindIndexById(m_nProjectId) != 0 && Logon(true, m_pProjectList.get())) {
        return kIdOk;
    }
    return kShowDialog;
}

void CLoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; filling the fields a second time would
    // overwrite what the user typed.
    if (!m_bOpened) {
        m_bOpened = true;
        OnInitDialog();
    }
}

void CLoginDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Brings the controls in line with what Prepare left. If the server is in the combo box and its
// projects came, they are shown without connecting again; if no list came, Connect is disabled
// until a server change or a refresh succeeds.
void CLoginDialog::OnInitDialog() {
    FillServerCombo();
    const int32_t named = m_pServerCombo->findText(NBToQString(m_strServerName), Qt::MatchExactly);
    {
        const QSignalBlocker quiet(m_pServerCombo);
        m_pServerCombo->setCurrentIndex(named);
    }
    // findText gives -1 for a server that is not listed. The first one is then selected quietly
    // and connected by one explicit call, which also works if index 0 was already current and no
    // change would be signalled.
    if (named < 0 && m_pServerCombo->count() > 0) {
        {
            const QSignalBlocker quiet(m_pServerCombo);
            m_pServerCombo->setCurrentIndex(0);
        }
        OnServerChange();
    } else if (m_pProjectList != nullptr) {
        m_pProjectControl->LoadDropdownData(m_pProjectList.get());
        m_pProjectControl->SelectId(m_nProjectId);
    } else {
        m_pConnect->setEnabled(false);
    }
    // After a refused automatic logon the stored name and password are not offered again.
    if (!m_bAutoLogonRefused) {
        m_pUserName->setText(NBToQString(m_strUserName));
        m_pPassword->setText(NBToQString(m_strPassword));
    }
    // The check box shows the option also after a refused automatic logon.
    m_pRemember->setChecked(m_pPrefs != nullptr && m_pPrefs->GetLocalOptions().m_nAutoLogin != 0);
    m_pUserName->setFocus();
}

void CLoginDialog::FillServerCombo() {
    const QSignalBlocker quiet(m_pServerCombo);
    if (m_pServers != nullptr) {
        m_pServers->FillComboBox(*m_pServerCombo);
    } else {
        m_pServerCombo->clear();
    }
}

// Combo box positions match the server list's indexes, both from 0; with nothing selected the
// index is -1 and the result null.
CServerEntry* CLoginDialog::GetSelectedEntry() const {
    const int index = m_pServerCombo->currentIndex();
    return index >= 0 && m_pServers != nullptr ? m_pServers->GetAt(index) : nullptr;
}

void CLoginDialog::OnServerChange() {
    CNBWaitCursor wait;
    // Cleared before connecting, so that a failed connection does not leave the previous server's
    // projects on offer.
    m_pProjectControl->LoadDropdownData(nullptr);
    if (m_pBackend == nullptr) {
        return;
    }
    // A failed disconnect is reported, but the newly selected server is tried all the same.
    if (m_pBackend->IsConnected() && !m_pBackend->Disconnect()) {
        NBMessageBox(kDisconnectFailed);
    }
    if (!ConnectToServer(GetSelectedEntry())) {
        m_pConnect->setEnabled(false);
        return;
    }
    m_pProjectControl->LoadDropdownData(m_pProjectList.get());
    m_pProjectControl->setCurrentIndex(0);
    m_pConnect->setEnabled(true);
    m_pUserName->setFocus();
}

void CLoginDialog::OnSetup() {
    const QString shown = m_pServerCombo->currentText();
    CAddEditServerDialog setup(this);
    setup.SetServerList(m_pServers);
    setup.DoModal();
    FillServerCombo();
    // The earlier selection is found again by name, because the setup may have changed the list.
    // Orders count from 1 and combo box indexes from 0, so order 3 selects index 2; a server that
    // is gone gives way to the first.
    const CServerEntry* before =
        m_pServers != nullptr ? m_pServers->FindByName(NBFromQString(shown).GetText()) : nullptr;
    {
        const QSignalBlocker quiet(m_pServerCombo);
        m_pServerCombo->setCurrentIndex(before != nullptr ? before->m_nOrder - 1 : 0);
    }
    // Reconnects even if the same server is selected, as its address or port may have been edited.
    OnServerChange();
}

// A failed logon leaves the dialog open for another try, except when the change of an expired
// password did not go through: Logon then sets m_bCancelled and the dialog closes as cancelled.
void CLoginDialog::OnConnect() {
    m_nProjectId = m_pProjectControl->GetSelectedId();
    m_strUserName = NBFromQString(m_pUserName->text());
    m_strPassword = NBFromQString(m_pPassword->text());
    if (!ValidateInput()) {
        return;
    }
    if (Logon(m_pRemember->isChecked())) {
        accept();
    } else if (m_bCancelled) {
        reject();
    }
}

void CLoginDialog::OnHelp() {
    NBWinHelp(kHelpPage);
}

// Null stands for both a failure, which is reported here, and an empty list, which is not. Callers
// need a non-null m_pBackend.
std::unique_ptr<CNBDropdownData> CLoginDialog::QueryProjectList() {
    CNBRequestConnect connect;
    CHVWinAppBase* app = NBGetAppBase();
    connect.SetClientKind(app != nullptr ? app->GetClientKind()
                                         : CHVWinAppBase::kClientKindDesktop);
    connect.SetKeyExchangeValue(kConnectValue);
    connect.SetSessionId(-1);
    std::unique_ptr<CNBRequest> response;
    const bool answered = m_pBackend->Transact(&connect, response, kProjectListTimeout);
    // The cast gives null for a missing response as well as for one of another type, so both take
    // the failure path below.
    auto* projects = dynamic_cast<CNBRequestConnectResp*>(response.get());
    if (answered && projects != nullptr) {
        // The list belongs to the response, which is destroyed on return, so the caller gets a
        // copy.
        return projects->GetList().GetCount() > 0 ? projects->GetList().Clone() : nullptr;
    }
    CNBString text;
    auto* refusal = dynamic_cast<CNBRequestResponse*>(response.get());
    // Only for this status is the server's own message shown; other failures use the back end's
    // status text.
    if (refusal != nullptr && refusal->GetStatus() == kStatusNoAccountServer) {
        text = refusal->GetMessageText();
    } else {
        m_pBackend->GetStatusText(text);
    }
    NBMessageBox(text);
    return nullptr;
}

// True means connected with at least one project in m_pProjectList. A server that answers without
// projects is disconnected again and counts as failed. A null entry fails without a message and
// leaves the server name and the project list as they were.
bool CLoginDialog::ConnectToServer(const CServerEntry* entry) {
    if (entry == nullptr) {
        return false;
    }
    {
        // Ends with this block, so the normal cursor is back when the connection failure is
        // reported below.
        CNBWaitCursor wait;
        m_strServerName = entry->m_strServerName;
        if (m_pBackend->Connect(entry->m_strAddress.GetText(), entry->m_nPort)) {
            m_pProjectList = QueryProjectList();
            if (m_pProjectList == nullptr) {
                m_pBackend->Disconnect();
                return false;
            }
            return true;
        }
    }
    CNBString text;
    text.Format(700, kConnectFailed, entry->m_strServerName.GetText(),
                entry->m_strAddress.GetText(), static_cast<unsigned long>(entry->m_nPort));
    NBMessageBoxWithHelp(text.GetText(), kMbOk | kMbIconExclamation, kServerHelpPage);
    return false;
}

bool CLoginDialog::ValidateInput() {
    if (m_nProjectId == -1 || m_nProjectId == 0) {
        NBMessageBox(kNoProject);
        return false;
    }
    // Trimmed on a copy: a name of blanks only is turned down, while one with blanks around it is
    // sent as typed.
    CNBString user = m_strUserName;
    if (user.Trim().IsEmpty()) {
        NBMessageBox(kNoUserName);
        return false;
    }
    return true;
}

// Sends the logon, opens the document and then stores the choices. Needs an established connection
// and the project, name and password members filled. On true, the document waits in m_pDocument
// for TakeDocument.
bool CLoginDialog::Logon(bool remember, const CNBDropdownData* projects) {
    CNBRequestLogon logon;
    logon.m_nProjectId = m_nProjectId;
    logon.m_strUserName = m_strUserName;
    logon.m_strPassword = m_strPassword;
    // Once the server has refused an automatic logon, later attempts from this dialog go out as
    // ordinary ones.
    logon.m_bAutoLogon = m_nAutoLogon != 0 && !m_bAutoLogonRefused;
    // An automatic logon has the list it was just answered; a person's
    // choice may be older than the project's name.
    std::unique_ptr<CNBDropdownData> asked;
    if (projects == nullptr) {
        // Holds the fetched list until the function returns, since projects only points into it.
        // If no list comes, the logon goes on with the project name unchanged.
        asked = QueryProjectList();
        projects = asked.get();
    }
    if (projects != nullptr) {
        projects->GetTextForId(m_nProjectId, m_strProjectName);
    }
    std::unique_ptr<CNBRequest> response;
    bool loggedOn = false;
    {
        CNBWaitCursor wait;
        loggedOn = m_pBackend->TransactDefault(&logon, response);
    }
    auto* answer = dynamic_cast<CNBRequestLogonResp*>(response.get());
    bool open = loggedOn && answer != nullptr;
    if (!open) {
        NBShowBackendFailure(*m_pBackend);
        const int32_t status = m_pBackend->GetStatus();
        // An expired password still brings an answer with a session id. The id must be set on the
        // back end before the password change runs over it; if the change succeeds, the same
        // answer serves to open the project below.
        if (status == kServerStatusPasswordExpired && answer != nullptr) {
            m_pBackend->SetSessionId(answer->GetSessionId());
            open = NBChangeExpiredPassword(this, *m_pBackend, m_strPassword);
            m_bCancelled = !open;
        } else if (status == kStatusAutoLogonRefused) {
            m_bAutoLogonRefused = true;
        }
        if (!open) {
            return false;
        }
    } else {
        m_pBackend->SetSessionId(answer->GetSessionId());
    }
    CNBWaitCursor wait;
    m_pDocument = NBOpenLoggedOnProject(m_nProjectId, *answer, *m_pBackend);
    if (m_pDocument == nullptr) {
        return false;
    }
    // Preferences are written only once the document is open, so a failed attempt does not replace
    // the stored server and logon.
    m_pPrefs->m_strLastServer = m_strServerName;
    m_pPrefs->GetLocalOptions().m_nAutoLogin = remember ? 1 : 0;
    NBRememberLogon(*m_pPrefs, m_strUserName, m_strPassword, m_nProjectId, m_strProjectName);
    return true;
}
