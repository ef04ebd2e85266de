// Users and customers: saving, deleting, listing and exporting them.
#include <cstdio>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/app/xml/kh_xml_output_file.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "model/users/hv_user.h"

// Adds or changes a user. The stored user is found by login name under a read lock, the rights are
// checked, the record ID and password are filled in, and then the cache saves the result.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminAddEditUser(CNBRequest& request) {
    auto& edit = static_cast<CKHRequestAdminAddEditUser&>(request);
    auto response = MakeResponse<CKHRequestAdminAddEditUserResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    if (edit.m_user.GetOwned() == nullptr) {
        Fail(*response, 16, "Unhandled Request!.");
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    CHVUser& user = *edit.m_user.GetOwned();
    {
        // The read lock lasts for this block only, so it is not held during SaveUser. The pointer
        // stored is into the cache and must not be used after the block.
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 22);
            return response;
        }
        // When a login name changes, the stored user is still under the old one. For a change from
        // "ann" to "anna" the request carries "ann" as the former name, and without it the edit
        // would be taken for a new user.
        const CNBString& lookup =
            edit.m_strFormerLoginName.IsEmpty() ? user.GetLoginName() : edit.m_strFormerLoginName;
        const CHVUser* stored = cache.GetUsers().FindUserByLoginName(lookup.GetText());
        // Both the rights being saved and the rights already stored are checked. Checking the new
        // ones alone would let this session edit a user with full access by sending a denied list
        // along.
        if (m_bUserAdministrationOnly &&
            (IsCommandsDeniedNone(user.GetCommandsDenied()) ||
             (stored != nullptr && IsCommandsDeniedNone(stored->GetCommandsDenied())))) {
            Fail(*response, 5);
            return response;
        }
        // The record ID in the request is overwritten, so the name lookup alone decides which
        // record is changed. -1 means a new user.
        user.SetRecordID(stored != nullptr ? stored->GetRecordID() : -1);
        if (stored != nullptr) {
            // The user list shows a stored password as the placeholder.
            CNBString password(stored->GetPassword());
            // Keeps the stored password if the request just sends the placeholder back, and takes
            // the request's password otherwise.
            password.AssignUnlessPlaceholder(user.GetPassword());
            user.SetPassword(password.GetText());
        }
    }
    int32_t recordId = -1;
    const int32_t code = cache.SaveUser(&user, &recordId);
    if (code == 0) {
        response->m_nValue = recordId;
        return response;
    }
    CNBString text;
    const uint8_t status = GetSaveErrorResult(code, text);
    // A password too long is refused as the save's own status says, never cut.
    Fail(*response, code == CKeyholmDbCache::kPasswordTooLong ? status : 16, text.GetText());
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminDeleteUser(CNBRequest& request) {
    const auto& remove = static_cast<const CKHRequestAdminDeleteUser&>(request);
    auto response = MakeResponse(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    // Only a session limited to user administration needs this lookup. The lock ends with the
    // block, before DeleteUser is called.
    if (m_bUserAdministrationOnly) {
        CKeyholmDbCache& cache = *GetKHDbCache();
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 22);
            return response;
        }
        ArrayIndexT index = 0;
        const CHVUser* stored = cache.GetUsers().FindUserByRecordID(remove.m_nRecordId, index);
        // An unknown record ID is not refused here but passed on to DeleteUser, and any result
        // other than 0 is answered with 16.
        if (stored != nullptr && IsCommandsDeniedNone(stored->GetCommandsDenied())) {
            Fail(*response, 5);
            return response;
        }
    }
    if (GetKHDbCache()->DeleteUser(remove.m_nRecordId, GetUserRecordID()) != 0) {
        Fail(*response, 16);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminUserList(CNBRequest& request) {
    const auto& ask = static_cast<const CKHRequestAdminUserList&>(request);
    auto response = MakeResponse<CKHRequestAdminUserListResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    CKHDbCacheLock lock(&cache.GetLockState());
    if (!lock.ReadLock()) {
        Fail(*response, 22);
        return response;
    }
    if (ask.m_nRecordId == -1) {
        // The whole list is written straight from the cache while it is
        // locked, with no copy of its users; the bytes carry the flags the
        // answer is sent with, and nothing keeps pointing into the cache.
        response->m_object.Lend(&cache.GetUsers());
        // The buffer has to be prepared before Reset, as the lent list is what it is written from.
        // Both happen before the lock is released on return.
        response->Validate();
        response->PrepareBuffer();
        response->m_object.Reset();
        return response;
    }
    // A single user is answered as a list with one entry. An unknown record ID gives an empty list
    // and no error.
    auto list = std::make_unique<CHVUserList>();
    ArrayIndexT index = 0;
    if (const CHVUser* user = cache.GetUsers().FindUserByRecordID(ask.m_nRecordId, index)) {
        // The copy is made under the lock, so the list owns its entry and the lock can be released
        // before the answer is handed over.
        list->AddItem(user->CreateCopy().release());
    }
    lock.ReleaseAllLocks();
    response->m_object.Own(std::move(list));
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminExportRecords(
    CNBRequest& request) {
    const auto& ask = static_cast<const CKHRequestAdminExportRecords&>(request);
    auto response = MakeResponse<CKHRequestAdminExportRecordsResp>(request);
    if (!m_bImportExportAllowed) {
        Fail(*response, 5);
        return response;
    }
    CKeyholmDbCache* cache = GetKHDbCache();
    if (cache == nullptr) {
        Fail(*response, 1);
        return response;
    }
    CKHDbCacheLock lock(&cache->GetLockState());
    if (!lock.ReadLock()) {
        Fail(*response, 106);
        return response;
    }
    CNBString path;
    if (MakeTempFileName(path) == 0) {
        Fail(*response, 16, "Error generating temp file name.");
        return response;
    }
    CNBFile file;
    if (!file.OpenPath(path.GetText(), kNBOpenEmpty)) {
        // The path may already exist on disk although it could not be opened, so it is removed
        // here too.
        std::remove(path.GetText());
        Fail(*response, 16, "Error opening temp file.");
        return response;
    }
    uint32_t written = 0;
    bool failed = false;
    // An exception is turned into the failed flag so that closing the file, releasing the lock and
    // removing the file happen on every way out.
    try {
        CKHXMLOutputFile out(file, cache->GetUsers(), ask.m_bEncodePasswords);
        out.WriteHeader();
        written = out.WriteAllUsers();
        out.WriteFooter();
        failed = out.Failed();
    } catch (...) {
        failed = true;
    }
    file.Close();
    lock.ReleaseAllLocks();
    if (failed) {
        std::remove(path.GetText());
        Fail(*response, 16, "An error occurred while processing the export record request.");
    } else if (written == 0) {
        // The file is not empty even without users, since it has a header and footer, so the
        // number of users written decides.
        std::remove(path.GetText());
        Fail(*response, 16, "There were no records to export.");
    } else {
        // From here the response is responsible for the file, which is why this branch does not
        // remove it.
        response->SendTemporaryCopy(path.GetText());
    }
    return response;
}
