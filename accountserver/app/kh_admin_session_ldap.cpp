// LDAP server configurations, directory searches and connection tests.
// Every directory call runs on copies taken under the read guard, after it
// was released.
#include <cstdlib>
#include <vector>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/ldap/ldap_directory.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "model/users/hv_user.h"

namespace kh_admin_session_ldap {

// The value of the record's user-name attribute; empty when it has none.
CNBString UserNameOf(const CHVLDAPDataRecord& record) {
    // The attribute's name comes from the record itself, so records gathered from servers that use
    // different user-name attributes can share this one lookup. A record without that attribute
    // gives an empty text, not an error; of several values only the first is taken.
    const CHVLDAPAttribute* attribute =
        record.GetAttributes().FindAttribute(record.GetUserNameAttribute().GetText());
    return attribute != nullptr ? attribute->GetFirstValue() : CNBString();
}

// Builds one line of the answer's message list: format takes the name as its one argument, and
// tail is appended after the formatting. Text that comes back from a directory belongs in tail,
// because a percent sign in it would be read as a conversion if it were part of the format.
void AddMessage(CNBStringList& messages, const char* format, const char* name,
                const char* tail = "") {
    CNBString text;
    text.Format(600, format, name);
    text.Append(tail);
    messages.AddText(text.GetText());
}

}  // namespace kh_admin_session_ldap

// Copies the configurations under the read guard and puts the list into the answer after the guard
// has ended, so the answer holds nothing that points into the cache. Deleted entries are left out,
// while disabled ones stay, since the administrator has to see them to enable them again.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminLDAPServerList(
    CNBRequest& request) {
    auto response = MakeResponse<CKHRequestAdminLDAPServerListResp>(request);
    // AnswerNoDatabase has filled in the refusal when it returns true. After this test the cache
    // pointer can be dereferenced.
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    auto list = std::make_unique<CHVLDAPServerList>();
    {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 22);
            return response;
        }
        const CHVLDAPServerList& servers = cache.GetLDAPServers();
        // These lists count from 1, so the last entry is at GetCount() and the loop runs up to and
        // including it.
        for (ArrayIndexT i = 1; i <= servers.GetCount(); ++i) {
            const CHVLDAPServer* server = servers.GetServerAt(i);
            if (server != nullptr && !server->IsDeleted()) {
                list->AddItem(server->CreateCopy().release());
            }
        }
    }
    response->m_object.Own(std::move(list));
    return response;
}

// Puts the stored bind passwords back into the sent list, then saves the list as a whole. The list
// inside the request is changed in place, which is why the request is not taken as const here.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminSaveLDAPServerList(
    CNBRequest& request) {
    auto& save = static_cast<CKHRequestAdminSaveLDAPServerList&>(request);
    auto response = MakeResponse<CKHRequestAdminSaveLDAPServerListResp>(request);
    // A request that carries no list gets the same answer as a session without a database; neither
    // leaves anything to save.
    if (save.m_object.GetOwned() == nullptr || GetKHDbCache() == nullptr) {
        AnswerInvalidDatabase(*response);
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    CHVLDAPServerList& sent = *save.m_object.GetOwned();
    {
        // The list was shown with placeholders for the stored bind passwords.
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 22);
            return response;
        }
        for (ArrayIndexT i = 1; i <= sent.GetCount(); ++i) {
            CHVLDAPServer* server = sent.GetServerAt(i);
            // Stored and sent entries are paired by record ID, not by position or name, so a
            // renamed or moved server still finds its own password. An entry with no stored
            // counterpart, such as a new one, keeps the password it was sent with.
            const CHVLDAPServer* stored =
                server != nullptr
                    ? cache.GetLDAPServers().FindServerByRecordID(server->GetRecordID())
                    : nullptr;
            if (stored != nullptr) {
                // The stored password is the starting value and gives way only to a real entry.
                // With "abc" stored, a sent placeholder leaves "abc", while a sent "xyz" replaces
                // it.
                CNBString password(stored->GetPassword());
                password.AssignUnlessPlaceholder(server->GetPassword());
                server->SetPassword(password.GetText());
            }
        }
    }
    // Runs after the read guard's block has closed, on the request's own list with the passwords
    // already put back.
    const int32_t code = cache.SaveLDAPServerList(sent);
    if (code != 0) {
        CNBString text;
        const uint8_t status = GetSaveErrorResult(code, text);
        // Only a password that is too long keeps the status that belongs to its code. Any other
        // save error is answered with 16, and the text from GetSaveErrorResult goes along in both
        // cases.
        Fail(*response, code == CKeyholmDbCache::kPasswordTooLong ? status : 16, text.GetText());
    }
    return response;
}

// Asks the enabled servers one after the other and gathers their records in one list. The
// configurations are copied first and the guard is released, so a slow directory does not hold up
// the cache. A server's error becomes a message and leaves the answer's status alone.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminQueryLDAPServers(
    CNBRequest& request) {
    using namespace kh_admin_session_ldap;
    const auto& query = static_cast<const CKHRequestAdminQueryLDAPServers&>(request);
    auto response = MakeResponse<CKHRequestAdminQueryLDAPServersResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    CHVLDAPServerList servers;
    bool anyConfigured = false;
    {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 22);
            return response;
        }
        const CHVLDAPServerList& stored = cache.GetLDAPServers();
        for (ArrayIndexT i = 1; i <= stored.GetCount(); ++i) {
            const CHVLDAPServer* server = stored.GetServerAt(i);
            if (server == nullptr || server->IsDeleted()) {
                continue;
            }
            // Set before the test for disabled servers, to keep two cases apart. With two servers
            // that are both disabled this is true and servers stays empty, so the answer is an
            // empty result; status 6 is for a database without a single undeleted configuration.
            anyConfigured = true;
            if (!server->IsDisabled()) {
                servers.AddItem(server->CreateCopy().release());
            }
        }
    }
    if (!anyConfigured) {
        Fail(*response, 6, "No LDAP Servers have been configured for this Keyholm");
        return response;
    }
    // Sorts the copies, not the cache's list. The order decides which server is asked first and so
    // the order in which records and messages are gathered.
    servers.SortByOrder();
    auto records = std::make_unique<CHVLDAPDataRecordList>();
    auto messages = std::make_unique<CNBStringList>();
    const int32_t limit = query.m_nResultLimit;
    for (ArrayIndexT i = 1; i <= servers.GetCount(); ++i) {
        const CHVLDAPServer& server = *servers.GetServerAt(i);
        LDAPResult result;
        CNBString error;
        // A true result can still come with a text, which is then listed under the server's name
        // as a remark. On false the line also gives the error code and whether it is a SASL or an
        // LDAP one. Either way the loop goes on to the next server.
        if (QueryLDAPServer(server, query.m_strNameFilter.GetText(),
                            query.m_strUserNameFilter.GetText(),
                            query.m_bLimitResults ? &limit : nullptr, *records, result, error)) {
            if (!error.IsEmpty()) {
                AddMessage(*messages, "LDAP Server '%s': ", server.GetName().GetText(),
                           error.GetText());
            }
        } else {
            CNBString head;
            head.Format(600, "LDAP Server '%s' returned the %s error code '%d': ",
                        server.GetName().GetText(), result.m_bSASL ? "SASL" : "LDAP",
                        result.m_nCode);
            head.Append(error.GetText());
            messages->AddText(head.GetText());
        }
    }
    // The guard is taken a second time because it was not held during the directory calls. The
    // comparison therefore uses the users as they are now, not as they were when the servers were
    // copied.
    if (query.m_bExcludeExistingUsers && records->GetEntryCount() > 0) {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            Fail(*response, 22);
            return response;
        }
        // Runs from the end because DeleteAt moves the later records down. With three records,
        // deleting number 2 going upwards would put the old number 3 in its place and the next
        // step would skip it.
        for (int32_t at = records->GetEntryCount(); at >= 1; --at) {
            const CNBString name = UserNameOf(*records->GetAt(at));
            // The login name the request gives as existing is exempt, so that user's own directory
            // record stays in the result although the user is in the database.
            if (name.Compare(query.m_strExistingLoginName.GetText(), true) != 0 &&
                cache.GetUsers().FindUserByLoginName(name.GetText()) != nullptr) {
                records->DeleteAt(at);
            }
        }
    }
    response->m_records.Own(std::move(records));
    response->m_errors.Own(std::move(messages));
    return response;
}

// Looks up the directory record for each login name in the request. Records and messages get one
// entry per name, in the order of the request, so entry 3 of both lists belongs to name 3. The
// guard is taken anew for each name and released before the directory is asked.
std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminQueryExistingLDAPUsers(
    CNBRequest& request) {
    using namespace kh_admin_session_ldap;
    const auto& query = static_cast<const CKHRequestAdminQueryExistingLDAPUsers&>(request);
    auto response = MakeResponse<CKHRequestAdminQueryLDAPServersResp>(request);
    if (AnswerNoDatabase(*response)) {
        return response;
    }
    CKeyholmDbCache& cache = *GetKHDbCache();
    auto records = std::make_unique<CHVLDAPDataRecordList>();
    auto messages = std::make_unique<CNBStringList>();
    for (ArrayIndexT i = 1; i <= query.m_loginNames.GetCount(); ++i) {
        const CNBString* entry = query.m_loginNames.GetAt(i);
        const CNBString name = entry != nullptr ? *entry : CNBString();
        CNBString message;
        std::unique_ptr<CHVLDAPServer> server;
        {
            CKHDbCacheLock lock(&cache.GetLockState());
            // Failing here ends the whole request; records already found for earlier names are not
            // put into the answer.
            if (!lock.ReadLock()) {
                Fail(*response, 22);
                return response;
            }
            const CHVUser* user = cache.GetUsers().FindUserByLoginName(name.GetText());
            const CHVLDAPServer* stored =
                user != nullptr
                    ? cache.GetLDAPServers().FindServerByRecordID(user->GetLdapServerId())
                    : nullptr;
            // The missing user must be tested first: stored is null both for an unknown user and
            // for an unknown configuration, and the later branches dereference user.
            if (user == nullptr) {
                message.Format(600,
                               "User '%s' cannot be found and therefore will not be refreshed "
                               "from the LDAP Server",
                               name.GetText());
            } else if (!IsActiveUser(*user)) {
                message.Format(600,
                               "User '%s' is inactive and therefore will not be refreshed from "
                               "the LDAP Server",
                               name.GetText());
            } else if (cache.GetOptions().GetLDAPSupportMode() == kKHLDAPSupportNone) {
                message.Format(600,
                               "LDAP server is not used and therefore user '%s' will not be "
                               "refreshed from the LDAP server.",
                               name.GetText());
            } else if (stored == nullptr) {
                message.Format(100, "No LDAP Server configuration with the RecordID=%d exists.",
                               user->GetLdapServerId());
            } else if (stored->IsDisabled()) {
                message.Format(600,
                               "Unable to validate against the associated LDAP Server "
                               "configuration '%s' because it has been inactivated.",
                               stored->GetName().GetText());
            } else {
                // Only this branch sets server, so a name refused above causes no directory call.
                // The copy stays usable after the guard is released.
                server = stored->CreateCopy();
            }
        }
        std::unique_ptr<CHVLDAPDataRecord> record;
        if (server) {
            FindLDAPUserByUsername(*server, name.GetText(), record, nullptr, message);
        }
        // A name without a result gets an empty record. Leaving it out would shift the later
        // records against their names and messages.
        records->Append(record ? std::move(record) : std::make_unique<CHVLDAPDataRecord>());
        messages->AddText(message.GetText());
    }
    response->m_records.Own(std::move(records));
    response->m_errors.Own(std::move(messages));
    return response;
}

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminValidateLDAPServerConnection(
    CNBRequest& request) {
    const auto& test = static_cast<const CKHRequestAdminValidateLDAPServerConnection&>(request);
    auto response = MakeResponse<CKHRequestAdminValidateLDAPServerConnectionResp>(request);
    // atoi gives 0 for a text that does not start with a number, so such an entry is tested as
    // port 0.
    const auto port = static_cast<int16_t>(std::atoi(test.m_strPort.GetText()));
    // The server list shows a stored bind password as the placeholder: a
    // stored server tested with its password untouched binds with the stored
    // one, and only to the host and as the account it is stored for.
    CNBString password(test.m_strPassword);
    if (password.Compare(PasswordPlaceholder.GetText()) == 0 && GetKHDbCache() != nullptr) {
        CKHDbCacheLock lock(&GetKHDbCache()->GetLockState());
        if (lock.ReadLock()) {
            const CHVLDAPServerList& stored = GetKHDbCache()->GetLDAPServers();
            for (ArrayIndexT i = 1; i <= stored.GetCount(); ++i) {
                const CHVLDAPServer* server = stored.GetServerAt(i);
                // The port must belong to the same host entry: the main host with the backup's
                // port is no match. A server stored as a:389 with backup b:636 matches a:389 and
                // b:636, but not a:636.
                const bool sameHost =
                    (server->GetHost() == test.m_strHost && server->GetPort() == port) ||
                    (server->GetBackupHost() == test.m_strHost && server->GetBackupPort() == port);
                if (sameHost && server->GetUserName() == test.m_strUserName &&
                    server->GetUserDN() == test.m_strUserDN) {
                    password = server->GetPassword();
                    break;
                }
            }
        }
    }
    LDAPResult result;
    CNBString error;
    TestLDAPServerConnection(test.m_bSecure, test.m_strHost.GetText(), port,
                             test.m_strUserName.GetText(), test.m_strUserDN.GetText(),
                             password.GetText(), result, error);
    // The local copy may hold a stored bind password and is not needed once the test has run.
    password.Reset();
    // A refused connection is a result and not a failed request: it is reported by this flag and
    // the error text, and the status is left as it was.
    response->m_bConnected = result.m_nCode == 0;
    response->m_strErrorText = error;
    return response;
}
