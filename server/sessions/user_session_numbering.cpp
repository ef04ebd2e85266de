// Issue numbers: the renumber dialog (46), renumbering (47), numbering the
// issues without one (45) and merging issues (44). The cache does the work
// under its own write lock; the session checks rights and the signature
// and passes on only the issues the user's group may see.

#include "common/log_hook.h"
#include "messages/numbering/numbering_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/electronic_signature.h"
#include "model/options/db_options.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// Used for renumbering and also for numbering the issues without a number; the log does not tell
// the two apart.
constexpr char kRenumberSignatureLog[] =
    "User %s tried to renumber defects with an invalid electronic signature.";
constexpr char kMergeSignatureLog[] =
    "User %s tried to merge defects with an invalid electronic signature.";

}  // namespace

// ------------------------------------------------------------ 46

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadRenumberRequest(CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadRenumberResp>(request);
    try {
        // Filled in before the first check, so a refused answer carries the flags too.
        response->m_nFeatureFlags = GetWebNavigationFlags();
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (IsWebSession()) {
            if (cache == nullptr) {
                // Caught below and answered with 106. A web session without a cache therefore
                // never gets to the rights check, while other sessions get 5 without the right and
                // 12 with it.
                throw NBRaisedStatus{106};
            }
            BuildFieldLabelTokens(cache->GetLookup().GetLabels(), response->m_displayNames.Make());
        }
        // The labels are already in the answer at this point, so a web session refused for its
        // rights still receives them.
        if (!HasSecurityRight(63)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (cache == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        const CNBDbOptions& options = cache->GetDbOptions();
        response->m_nNextNumber = options.GetNextDefectNumber();
        response->m_bSignaturesRequired = options.GetFlag(kOptSignaturesRequired);
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to renumber defects because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadRenumberRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 47, 45, 44

template <class Operation>
void CNBUserSession::RunNumberingOperation(CNBRequestResponse& response, int32_t right,
                                           const CAdvDynamicArray& requestedIds,
                                           const CElectronicSignature* signature,
                                           const char* signatureLog, Operation&& operation) {
    // The order is right, cache, signature, visible issues, then the work, and the first failure
    // ends it with nothing changed in the cache. The response is touched only on failure, so a
    // caller finds its status as StartResponse left it when all went well.
    if (!HasSecurityRight(right)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    if (GetNimbraDbCache() == nullptr) {
        Refuse(response, 12, kDatabaseErrorText);
        return;
    }
    // The operation gets the signature returned here and not the one of the request; accepted owns
    // it until the operation has returned.
    uint8_t status = 0;
    std::unique_ptr<CElectronicSignature> accepted =
        ValidateElectronicSignature(signature, signatureLog, status);
    if (status != 0) {
        Refuse(response, status, kProcessingErrorText);
        return;
    }
    CAdvDynamicArray ids(4);
    // Issues the user's group may not see are left out without an error, so the work may cover
    // fewer issues than were asked for. This has to come before the read lock is given up.
    VisibleIssueIds(requestedIds, ids);
    // The cache takes its write lock itself.
    UnlockDbCache();
    // GetNimbraDbCache would take the read lock again, and the cache could then not get its write
    // lock. The pointer is used without a check because a missing cache was refused above.
    const int32_t result = operation(*GetNimbraDbCacheWithoutLock(), ids, accepted.get());
    // Anything but 0 is the cache's own result code; it is translated into a status and a text for
    // the client.
    if (result != 0) {
        CNBString text;
        const uint8_t failure = GetRecordErrorText(result, text);
        Refuse(response, failure, text.GetText());
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRenumberDefectsRequest(
    CNBRequest& request) {
    auto& renumber = static_cast<CNBRequestRenumberDefects&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // 63 is the right the renumber dialog asks for as well. The lambda may capture by
        // reference because it runs before RunNumberingOperation returns.
        RunNumberingOperation(*response, 63, renumber.m_ids, renumber.m_signature.Get(),
                              kRenumberSignatureLog,
                              [&](CNimbraDbCache& cache, const CAdvDynamicArray& ids,
                                  const CElectronicSignature* signature) {
                                  return cache.RenumberDefects(ids, renumber.m_nStartNumber,
                                                               renumber.m_bStopOnConflict,
                                                               GetUserRecordID(), signature);
                              });
        // Reached after a refusal too, since a refusal only sets the response and does not throw.
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleRenumberDefectsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleNumberDefectsRequest(
    CNBRequest& request) {
    auto& number = static_cast<CNBRequestNumberDefects&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Numbering has its own right, 62, so a user may number new issues without being allowed
        // to renumber existing ones.
        RunNumberingOperation(
            *response, 62, number.m_ids, number.m_signature.Get(), kRenumberSignatureLog,
            [&](CNimbraDbCache& cache, const CAdvDynamicArray& ids,
                const CElectronicSignature* signature) {
                return cache.AssignDefectNumbers(ids, GetUserRecordID(), signature);
            });
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleNumberDefectsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleMergeDefectsRequest(CNBRequest& request) {
    auto& merge = static_cast<CNBRequestMergeDefects&>(request);
    auto response = StartResponse<CNBRequestMergeDefectsResp>(request);
    try {
        // Stays -1 when the request is refused before the cache is asked, for instance without
        // right 47, and the client then receives -1 as the value.
        int32_t merged = -1;
        RunNumberingOperation(
            *response, 47, merge.m_ids, merge.m_signature.Get(), kMergeSignatureLog,
            [&](CNimbraDbCache& cache, const CAdvDynamicArray& ids,
                const CElectronicSignature* signature) {
                // The result code is returned for the common error handling, while the value for
                // the answer comes back through merged.
                return cache.MergeDefects(ids, GetUserRecordID(), signature, &merged);
            });
        response->m_nValue = merged;
        // The web pages take a merge whose texts conflicted as done.
        if (IsWebSession() && response->GetStatus() == 24) {
            Refuse(*response, 0);
        }
        ProcessChangeNotificationsForNonWebSession();
    } catch (...) {
        LogHandlerException("HandleMergeDefectsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
