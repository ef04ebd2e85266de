/*
 * Lists the projects of the connected server and moves the client from the open project to the
 * chosen one. The first showing fetches the list; OnSwitch then reads the stored logon, closes the
 * open project and has LogOnTo log on and open the new document, which waits in m_pDocument for
 * TakeDocument. The close cannot be undone, so a failure after it is kept apart from a plain
 * cancel through m_bFailed. SetPrefs and SetBackend belong before DoModal: without a backend the
 * list stays empty, and without either a switch does nothing.
 */
#include "client/shell/switch_db_dialog.h"

#include <QListWidget>
#include <QPushButton>

#include "client/shell/base/app_base.h"
#include "client/shell/base/general_prefs.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/shell/logon_steps.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"

namespace nb_switch_db_dialog {

constexpr int32_t kProjectListTimeout = 10;

}  // namespace nb_switch_db_dialog

CSwitchDBDialog::CSwitchDBDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Switch Project"));
    // The numbers below are dialog units, converted with the dialog's font.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(186), units.ToPixelsY(122));
    m_pProjects = new QListWidget(this);
    NBSetControlId(m_pProjects, kIdProjects);
    m_pProjects->setGeometry(units.ToPixels(QRect(7, 7, 172, 86)));
    auto* switchButton = new QPushButton(QStringLiteral("&Switch"), this);
    NBSetControlId(switchButton, kIdSwitch);
    switchButton->setGeometry(units.ToPixels(QRect(75, 101, 50, 14)));
    switchButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(129, 101, 50, 14)));
    // Push buttons in a QDialog are auto-default, so Cancel would otherwise take over the Enter
    // key when it gets the focus.
    cancel->setAutoDefault(false);
    setTabOrder(m_pProjects, switchButton);
    setTabOrder(switchButton, cancel);
    connect(switchButton, &QPushButton::clicked, this, &CSwitchDBDialog::OnSwitch);
    connect(cancel, &QPushButton::clicked, this, &CSwitchDBDialog::reject);
    connect(m_pProjects, &QListWidget::itemDoubleClicked, this, &CSwitchDBDialog::OnSwitch);
}

CSwitchDBDialog::~CSwitchDBDialog() = default;

int32_t CSwitchDBDialog::DoModal() {
    return NBRunModal(*this);
}

std::unique_ptr<CDBDoc> CSwitchDBDialog::TakeDocument() {
    // The move leaves the member null, so a second call returns null.
    return std::move(m_pDocument);
}

void CSwitchDBDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bFilled) {
        // Set before the fetch, so a failed fetch is not repeated at a later showing.
        m_bFilled = true;
        FillProjectList();
    }
}

void CSwitchDBDialog::FillProjectList() {
    m_pProjects->clear();
    if (m_pBackend == nullptr) {
        return;
    }
    CNBRequestGetProjectList request;
    std::unique_ptr<CNBRequest> response;
    bool listed = false;
    {
        // The block ends the wait cursor's life before a message box can open.
        CNBWaitCursor wait;
        listed = m_pBackend->Transact(&request, response, nb_switch_db_dialog::kProjectListTimeout);
    }
    // The cast gives null for a missing response as well as for one of another type, so both end
    // in the failure path.
    auto* answer = dynamic_cast<CNBRequestGetProjectListResponse*>(response.get());
    if (listed && answer != nullptr) {
        // Positions in the project list start at 1 and include the count itself.
        for (int32_t i = 1; i <= answer->m_projects.GetCount(); ++i) {
            int32_t id = 0;
            CNBString name;
            answer->m_projects.GetItem(i, &id, &name);
            auto* item = new QListWidgetItem(NBToQString(name), m_pProjects);
            // The id travels with its item, and OnSwitch reads it back from there.
            item->setData(Qt::UserRole, id);
        }
        return;
    }
    // A text in the server's response wins; otherwise the backend's status text is shown.
    auto* refusal = dynamic_cast<CNBRequestResponse*>(response.get());
    CNBString text;
    if (refusal != nullptr && !refusal->GetMessageText().IsEmpty()) {
        text = refusal->GetMessageText();
    } else {
        m_pBackend->GetStatusText(text);
    }
    NBMessageBox(text);
}

void CSwitchDBDialog::OnSwitch() {
    QListWidgetItem* selected = m_pProjects->currentItem();
    // A list can have a current item that is not selected, so both are tested.
    if (selected == nullptr || !selected->isSelected()) {
        NBMessageBox(kNoSelection);
        return;
    }
    if (m_pPrefs == nullptr || m_pBackend == nullptr) {
        return;
    }
    const int32_t projectId = selected->data(Qt::UserRole).toInt();
    const CNBString projectName = NBFromQString(selected->text());
    CNBString user;
    CNBString password;
    int32_t lastProject = 0;
    // Closing the project forgets the stored logon.
    m_pPrefs->GetStoredLogin(user, password, lastProject);
    {
        CNBWaitCursor wait;
        CHVWinAppBase* app = NBGetAppBase();
        // A window kept open keeps the project, and the switch stops.
        if (app == nullptr || !app->CloseProject()) {
            // m_bFailed stays false here, so the caller does not take this for a failed logon.
            reject();
            return;
        }
    }
    if (LogOnTo(projectId, projectName, user, password)) {
        accept();
        return;
    }
    // The old project is closed by now; the flag tells the caller that no project is open.
    m_bFailed = true;
    reject();
}

bool CSwitchDBDialog::LogOnTo(int32_t projectId, const CNBString& projectName, CNBString user,
                              CNBString password) {
    CNBRequestLogon logon;
    logon.m_nProjectId = projectId;
    logon.m_strUserName = user;
    logon.m_strPassword = password;
    std::unique_ptr<CNBRequest> response;
    bool loggedOn = false;
    {
        CNBWaitCursor wait;
        loggedOn = m_pBackend->TransactDefault(&logon, response);
    }
    auto* answer = dynamic_cast<CNBRequestLogonResp*>(response.get());
    // An expired password fails the transaction but still brings a logon response, so it is let
    // through to the password change instead of being refused.
    const bool expired =
        !loggedOn && answer != nullptr && m_pBackend->GetStatus() == kServerStatusPasswordExpired;
    if (answer == nullptr || (!loggedOn && !expired)) {
        NBShowBackendFailure(*m_pBackend);
        return false;
    }
    // Set before the password change and the opening of the project, which both work through this
    // backend.
    m_pBackend->SetSessionId(answer->GetSessionId());
    if (expired && !NBChangeExpiredPassword(this, *m_pBackend, password)) {
        return false;
    }
    CNBWaitCursor wait;
    m_pDocument = NBOpenLoggedOnProject(projectId, *answer, *m_pBackend);
    if (m_pDocument == nullptr) {
        return false;
    }
    // Comes last, so a switch that fails earlier remembers nothing.
    NBRememberLogon(*m_pPrefs, user, password, projectId, projectName);
    return true;
}
