// The server-database location set-up that follows a logon whose check found
// no usable server database.
#include <memory>

#include "client/widgets/message_box.h"
#include "common/string_list.h"
#include "common/wire/backend.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_location_messages.h"
#include "model/serverdb/server_db_location.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/specify_db_location_dlg.h"

namespace nb_admin_login_location {

constexpr char kOfferSetup[] =
    "Either the server database cannot be found or is unreadable.\r\nDo you want to configure "
    "the database location now?";

}  // namespace nb_admin_login_location

// Answering No sends nothing. After Yes, the location dialog opens only once the special logon has
// returned 0, because its requests go out on that session.
void CNimbraAdminApp::OfferDbLocationSetup(QWidget* parent) {
    if (NBMessageBox(nb_admin_login_location::kOfferSetup, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    if (LogonForDbLocation() == 0) {
        ShowDbLocationDialog(parent);
    }
}

int32_t CNimbraAdminApp::LogonForDbLocation() {
    CNBRequestAdminLogon logon;
    // Marks the logon as one for the location set-up; the name and password stay unset.
    logon.m_bLocationSession = true;
    std::unique_ptr<CNBRequest> answer;
    if (Transact(&logon, answer)) {
        return 0;
    }
    ShowRequestFailure(answer.get());
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
    // Without a response to read, the status comes from the connection itself. The failure has
    // been shown by then, so the caller stays silent.
    return response != nullptr ? response->GetStatus() : GetBackend().GetStatus();
}

void CNimbraAdminApp::ShowDbLocationDialog(QWidget* parent) {
    CNBReqGetCurServDbLocationForEdit fetch;
    std::unique_ptr<CNBRequest> answer;
    if (!Transact(&fetch, answer)) {
        ShowRequestFailure(answer.get());
        return;
    }
    const auto* stored = dynamic_cast<const CNBReqGetCurServDbLocationForEditResp*>(answer.get());
    // A request can succeed and still bring an answer of another type, which is handled as a
    // failure with no answer to quote.
    if (stored == nullptr) {
        ShowRequestFailure(nullptr);
        return;
    }
    // The dialog receives pointers to these two locals, so they must be declared outside it and
    // live until DoModal returns.
    CServerDbLocation location;
    stored->m_location.CopyTo(location);
    CNBStringList dataSources;
    stored->m_dataSources.CopyTo(dataSources);
    CSpecifyDbLocationDlg dialog(parent);
    dialog.SetLocation(&location);
    dialog.SetDataSources(&dataSources);
    dialog.SetOpenedAtLogon(true);
    dialog.DoModal();
}
