// The logon loop of the administration program and the server-database
// check it runs before every logon.
#include <memory>

#include "client/shell/base/server_list.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/lists/server_check_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/login_dlg.h"

namespace nb_admin_login_loop {

// A status in the server's answer. CLoginDlg::kResultServerDbNotReady has the same number but is a
// dialog result.
constexpr uint8_t kStatusServerDbNotInited = 199;
constexpr int32_t kStateBeingUpgraded = 0x20;
constexpr int32_t kStateMajorUpgrade = 0x10;
constexpr int32_t kStateBit4 = 0x4;
constexpr int32_t kStateBit2 = 0x2;

constexpr char kBeingUpgraded[] =
    "The Nimbra Pro server database is currently being upgraded.  Please try again later.";
constexpr char kMajorUpgrade[] =
    "The Nimbra Pro server database must undergo a major upgrade and requires a new RDBMS "
    "physical database.\r\nCreate a new RDBMS physical database and back up the Nimbra Pro "
    "server database before upgrading it.\r\n\r\nDo you want to upgrade the database now?";

// Reduces a masked bit to 0 or 1, so Bit(0x30, 0x20) is 1 and not 0x20.
int32_t Bit(int32_t value, int32_t bit) {
    return (value & bit) != 0 ? 1 : 0;
}

}  // namespace nb_admin_login_loop

// True does not mean logged on: Cancel also returns true, and m_bLoggedOn tells the two apart.
// False follows a refused major upgrade or a database location problem.
bool CNimbraAdminApp::RunLoginLoop(QWidget* parent) {
    using namespace nb_admin_login_loop;
    CNBKeyStore& store = GetPrefs().GetStore();
    // Lives outside the loop, so servers edited through Setup are still there when the dialog
    // comes back.
    CServerList servers(CNBKeyStore(store.GetHive(), store.GetFolder()),
                        CServerList::GetClientServersKey());
    bool result = true;
    for (;;) {
        CLoginDlg login(parent);
        login.SetServerList(&servers);
        const int32_t answer = login.DoModal();
        // Looked at before the result, so a location problem found by the check ends the loop
        // whatever code the dialog returned.
        if (m_nDbLocationProblem != 0) {
            break;
        }
        // A database that is not ready (199) answered the check before any
        // logon: that result leaves the program logged off.
        TakeLogonResult(answer);
        // A local administrator skips the upgrade questions below.
        if (answer == CLoginDlg::kResultLocalNoAdministrators ||
            answer == CLoginDlg::kResultLocalNoKeyholm) {
            break;
        }
        if (answer != CLoginDlg::kResultLoggedOn && answer != CLoginDlg::kResultServerDbNotReady) {
            break;
        }
        if (m_nDbBeingUpgraded != 0) {
            NBMessageBox(kBeingUpgraded, kMbOk | kMbIconExclamation);
            // Starts again with a new dialog; the user leaves this cycle with Cancel, which breaks
            // out above.
            continue;
        }
        bool answeredYes = false;
        result = ConfirmServerDbUpgrade(answeredYes);
        // Also false when there was nothing to ask, and then result is true. After Yes a new
        // dialog is shown, and cancelling that one keeps the true result.
        if (!answeredYes) {
            break;
        }
    }
    if (m_nDbLocationProblem != 0) {
        // The location session opened by the set-up is logged off with the
        // rest.
        m_bLoggedOn.store(true);
        OfferDbLocationSetup(parent);
        result = false;
        // Left set, it would stop the next run of the loop after its first dialog.
        m_nDbLocationProblem = 0;
        LogoffAndDisconnect();
    } else if (!result) {
        LogoffAndDisconnect();
    }
    return result;
}

void CNimbraAdminApp::FillConnectRequest(CNBRequestConnect& connect) {
    connect.SetClientKind(kAdminClientKind);
    connect.SetKeyExchangeValue(kConnectKeyValue);
}

void CNimbraAdminApp::TakeLogonResult(int32_t result) {
    const bool local = result == CLoginDlg::kResultLocalNoAdministrators ||
                       result == CLoginDlg::kResultLocalNoKeyholm;
    // Returning here leaves all three flags as they were, so a cancelled dialog does not clear an
    // earlier logon.
    if (!local && result != CLoginDlg::kResultLoggedOn) {
        return;
    }
    m_bLoggedOn.store(true);
    m_bLocalAdministrator.store(local);
    // Codes 1 and 67 set this flag; only 68 clears it.
    m_bKeyholm.store(result != CLoginDlg::kResultLocalNoKeyholm);
}

// The return value says whether the logon may stand, and answeredYes whether to go round again. No
// upgrade gives true and false, Yes gives true and true, No gives false and false.
bool CNimbraAdminApp::ConfirmServerDbUpgrade(bool& answeredYes) {
    answeredYes = false;
    if (m_nDbMajorUpgrade == 0) {
        return true;
    }
    answeredYes =
        NBMessageBox(nb_admin_login_loop::kMajorUpgrade, kMbYesNo | kMbIconQuestion) == kIdYes;
    return answeredYes;
}

bool CNimbraAdminApp::VerifyServerDbInited(bool* answered) {
    CNBRequestVerifyServerDbInited verify;
    std::unique_ptr<CNBRequest> answer;
    const bool succeeded = Transact(&verify, answer);
    // Filled apart from the return value, since false alone cannot tell a database that is not
    // ready from a lost answer.
    if (answered != nullptr) {
        *answered = dynamic_cast<const CNBRequestResponse*>(answer.get()) != nullptr;
    }
    return TakeServerDbState(succeeded, answer.get());
}

bool CNimbraAdminApp::TakeServerDbState(bool succeeded, const CNBRequest* answer) {
    using namespace nb_admin_login_loop;
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    // Tested before succeeded, so a reported success without a response still returns false and
    // leaves the stored values alone.
    if (response == nullptr) {
        return false;
    }
    if (succeeded) {
        m_nDbBeingUpgraded = m_nDbStateBit4 = m_nDbStateBit2 = m_nDbMajorUpgrade =
            m_nDbLocationProblem = 0;
        return true;
    }
    if (response->GetStatus() != kStatusServerDbNotInited) {
        // The logon goes on and reports its own error.
        return true;
    }
    const auto* state = dynamic_cast<const CNBRequestOneLongResp*>(answer);
    // A 199 without a value counts as 0: every flag is cleared, yet the check still fails.
    const int32_t value = state != nullptr ? state->m_nValue : 0;
    m_nDbBeingUpgraded = Bit(value, kStateBeingUpgraded);
    m_nDbStateBit4 = Bit(value, kStateBit4);
    m_nDbStateBit2 = Bit(value, kStateBit2);
    m_nDbMajorUpgrade = Bit(value, kStateMajorUpgrade);
    // Either bit means a location problem. A value of 0x12 sets the major upgrade, bit 2 and
    // location flags.
    m_nDbLocationProblem = m_nDbStateBit4 | m_nDbStateBit2;
    return false;
}

void CNimbraAdminApp::ShowStatusText() {
    CNBString text;
    GetBackend().GetStatusText(text);
    NBMessageBox(text, kMbOk | kMbIconExclamation);
}
