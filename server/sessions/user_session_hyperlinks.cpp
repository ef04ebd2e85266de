// The project's issue hyperlinks as an administrator lists (273, the web
// page of 276) and deletes them (275). The lists go out in their client form,
// every key tail empty; the web rows name a link by issue, user, dates and
// uses only.

#include "common/log_hook.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/message_texts.h"
#include "model/fields/field_display_name.h"
#include "model/items/defect_hyperlink.h"
#include "model/lookup/nb_lookup.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

bool CNBUserSession::CopyHyperlinksInto(CNBHyperlinkListResponse& response) {
    // The copy takes the cache's own read lock.
    UnlockDbCache();
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    auto list = std::make_unique<CDefectHyperlinkList>();
    if (cache == nullptr || !cache->GetDefectHyperlinkListCopy(*list)) {
        Refuse(response, 106, nb_link_texts::kHyperlinkCopyFailed);
        return false;
    }
    response.SetList(std::move(list));
    return true;
}

// ------------------------------------------------------------ 273

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetDefectHyperlinkList(
    CNBRequest& request) {
    auto& get = static_cast<CNBReqGetDefectHyperlinkList&>(request);
    auto response = StartResponse<CNBReqGetDefectHyperlinkListResp>(request);
    try {
        if (get.m_bForEditing && !HasSecurityRight(75)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CopyHyperlinksInto(*response);
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleGetDefectHyperlinkList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 275

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteDefectHyperlink(
    CNBRequest& request) {
    auto& remove = static_cast<CNBReqDeleteDefectHyperlink&>(request);
    auto response = StartResponse<CNBReqDeleteDefectHyperlinkResp>(request);
    try {
        if (!HasSecurityRight(75)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // The deletion takes the cache's write side.
        UnlockDbCache();
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        if (cache->DeleteDefectHyperlinks(remove.m_recordIds, true)) {
            Refuse(*response, 16, kDatabaseErrorText);
            return response;
        }
        if (remove.m_bReturnList) {
            CopyHyperlinksInto(*response);
        }
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleDeleteDefectHyperlink");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 276

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebGetEditHyperlinkList(
    CNBRequest& request) {
    auto& get = static_cast<CNBReqWebGetEditHyperlinkList&>(request);
    auto response = StartResponse<CNBReqWebGetEditHyperlinkListResp>(request);
    try {
        if (!HasSecurityRight(75)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        CDefectHyperlinkList list;
        if (!cache->GetDefectHyperlinkListCopy(list)) {
            Refuse(*response, 106, nb_link_texts::kHyperlinkCopyFailed);
            return response;
        }
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        list.SetSortKind(get.m_nSortField);
        list.SetSortDirection(get.m_nSortDirection);
        list.SortWithLookup(&m_lookup);
        list.FillWebRows(response->m_hyperlinks, &m_lookup);
        response->m_nFeatureFlags = GetWebNavigationFlags();
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleWebGetEditHyperlinkList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
