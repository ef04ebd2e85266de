// Finding people: the users and customers whose names and company match a
// client's criteria (197).

#include "common/log_hook.h"
#include "messages/bulk/bulk_messages.h"
#include "model/fields/field_display_name.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// Answers in two parts: the search, then the field security, name order and labels that go with
// the people. m_bNoSearch leaves out the first part, and a failed search sets a refusal but still
// lets the second part be filled.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleFindCustomerRequest(CNBRequest& request) {
    auto& find = static_cast<CNBReqFindCustomer&>(request);
    auto response = StartResponse<CNBReqFindCustomerResp>(request);
    try {
        // People are shown only to those who may view them.
        if (!HasSecurityRight(57) && !HasSecurityRight(6)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!find.m_bNoSearch) {
            UnlockDbCache();
            CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
            auto people = std::make_unique<CUserList>();
            // Keeps a status ready for the case without a cache, where the search never runs to
            // set one.
            int32_t status = 255;
            // Each include flag counts only together with its own right: a client with right 57
            // alone that asks for both kinds gets customers and no users.
            const bool found =
                cache != nullptr &&
                cache->FindCustomersBySearchCriteria(
                    *people, find.GetFirstName().GetText(), find.GetLastName().GetText(),
                    find.GetCompany().GetText(), find.m_bIncludeUsers && HasSecurityRight(6),
                    find.m_bIncludeCustomers && HasSecurityRight(57), status, find.m_bMatchMode);
            if (found) {
                response->SetPeople(std::move(people));
            } else {
                Refuse(*response, static_cast<uint8_t>(status));
            }
        }
        response->GetFieldSecurity().Lend(&m_fieldSecurity);
        response->SetNameOrder(m_displaySettings.GetNameOrder());
        if (find.m_bReturnFeatureFlags) {
            response->SetFeatureFlags(GetWebNavigationFlags());
            if (SetUpLookup()) {
                BuildFieldLabelTokens(m_lookup.GetLabels(), response->GetFieldDisplayNames());
            }
        }
        AddResponseNotificationFlags(*response);
        // The response borrows the session's field security, so its buffer is built before the
        // cache is unlocked and the lookup gives up its borrowed lists.
        response->PrepareBuffer();
        UnlockDbCache();
        m_lookup.ReleaseBorrowedLists();
    } catch (...) {
        LogHandlerException("HandleFindCustomerRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
