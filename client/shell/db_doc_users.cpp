// The document's requests about users and customers: swapping users and
// customers, the customer search, and taking global accounts in (adding
// them to the project, or promoting a local user to one).

#include <QApplication>

#include "client/shell/base/desktop_seams.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/global_user_choice.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/shell/doc_request_parts.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/users/user_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"

namespace {

constexpr char kAddingGlobalUsers[] = "Adding global users... 0% complete.";
constexpr char kAddGlobalUsersFailed[] =
    "The server encountered an error trying to add the selected global users.";
// The status of a promotion refused before sending: a new account needs a username.
constexpr int32_t kPromoteWithoutUsername = 23;

}  // namespace

void CDBDoc::ToggleUserCustomer(const CAdvDynamicArray* ids, bool toCustomers) {
    CNBRequestToggleUserCustomer request;
    request.m_bToCustomers = toCustomers;
    if (NBAppendRequestIds(ids, request.m_recordIds) == 0) {
        return;
    }
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
}

bool CDBDoc::FindCustomer(const char* firstName, const char* lastName, const char* company,
                          bool customers, bool users, bool option,
                          std::unique_ptr<CUserList>* found) {
    CNBReqFindCustomer request;
    request.GetFirstName() = firstName;
    request.GetLastName() = lastName;
    request.GetCompany() = company;
    request.m_bIncludeCustomers = customers;
    request.m_bIncludeUsers = users;
    request.m_bReturnFeatureFlags = false;
    request.m_bMatchMode = option;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return false;
    }
    auto* answer = dynamic_cast<CNBReqFindCustomerResp*>(response.get());
    if (answer == nullptr) {
        return false;
    }
    if (found != nullptr) {
        *found = answer->ReleasePeople();
    }
    return true;
}

std::unique_ptr<CHVUserList> CDBDoc::GetGlobalUserList() {
    CNBRequestKHUserList request;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestKHUserListResp*>(response.get());
    return answer != nullptr ? answer->m_users.Release() : nullptr;
}

int32_t CDBDoc::PromoteToGlobal(int32_t kind, const CUserBase& user) {
    std::unique_ptr<CHVUserList> globals = GetGlobalUserList();
    const int16_t order =
        m_pUserSettings != nullptr ? m_pUserSettings->GetNameOrder() : kNameOrderLastFirst;
    CPromoteUserDialog dialog(QApplication::activeWindow());
    dialog.m_nKind = kind;
    user.GetFullName(dialog.m_strName, order);
    dialog.m_choices.InsertItem(-1, kNewGlobalUserId, NewGlobalUserItemText(kind));
    dialog.m_choices.SetSelection(1);
    if (globals != nullptr) {
        NBSortGlobalUsers(*globals, m_pLookup.get());
        const CNBProjectLoginSet taken(m_pLookup.get());
        CNBString name;
        for (ArrayIndexT i = 1; i <= globals->GetCount(); ++i) {
            const CHVUser* global = globals->GetUserAt(i);
            if (global == nullptr || !NBIsGlobalUserOffered(*global, kind, taken)) {
                continue;
            }
            global->GetFullName(name, order);
            const int32_t index = dialog.m_choices.InsertItem(-1, global->GetRecordID(), name);
            if (dialog.m_choices.GetSelection() == 1 &&
                name.CompareString(dialog.m_strName, false) == 0) {
                dialog.m_choices.SetSelection(index);
            }
        }
    }
    if (dialog.DoModal() != kIdOk) {
        return kPromoteNotSent;
    }
    if (dialog.m_nChosenId == kNewGlobalUserId && dialog.m_strUsername.IsEmpty()) {
        return kPromoteWithoutUsername;
    }
    CNBRequestPromoteUser request;
    request.m_nUserId = user.GetRecordID();
    request.m_nGlobalUserId = dialog.m_nChosenId;
    request.m_strLoginName = dialog.m_strUsername;
    std::unique_ptr<CNBRequest> response;
    SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    return answer != nullptr ? answer->GetStatus() : kPromoteNotSent;
}

bool CDBDoc::SaveAddGlobalUsers(const CAdvDynamicArray& ids, CNBString& text) {
    CNBRequestSaveAddGlobalUsers request;
    if (NBAppendRequestIds(&ids, request.m_globalUserIds) == 0) {
        return true;
    }
    std::unique_ptr<CNBRequest> response;
    bool ok = false;
    {
        CNBProgressScope progress(kAddingGlobalUsers);
        ok = SendRequest(&request, response, OnRequestProgress);
    }
    if (ok) {
        return true;
    }
    if (response != nullptr) {
        response->CopyMessageTo(text);
    }
    if (text.IsEmpty()) {
        text = kAddGlobalUsersFailed;
    }
    return false;
}

CNBRecordList* CDBDoc::FindCustomerHistory(int32_t customerId) const {
    return m_pCache != nullptr ? m_pCache->GetCustomerHistoryList().GetEntry(customerId) : nullptr;
}
