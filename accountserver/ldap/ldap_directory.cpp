#include "accountserver/ldap/ldap_directory.h"

#include <string>

#include "accountserver/ldap/ldap_connection.h"
#include "accountserver/ldap/ldap_search_filter.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/codepage.h"
#include "common/log_hook.h"

namespace nb_ldap {

std::string ToDirectory(const char* text) {
    return Cp1252ToUtf8(text ? text : "");
}

std::string ToDirectory(const CNBString& text) {
    return Cp1252ToUtf8(std::string_view(text.GetText(), text.GetLength()));
}

NBLDAPTarget TargetOf(const CHVLDAPServer& server) {
    NBLDAPTarget target;
    target.m_strHost = server.GetHost();
    target.m_nPort = server.GetPort();
    target.m_strBackupHost = server.GetBackupHost();
    target.m_nBackupPort = server.GetBackupPort();
    target.m_bSecure = server.IsSecure();
    return target;
}

NBLDAPAccount ServerAccount(const CHVLDAPServer& server) {
    return NBLDAPAccount{ToDirectory(server.GetUserName()), ToDirectory(server.GetUserDN()),
                         ToDirectory(server.GetPassword())};
}

// The failed set-up step when one is known, else the result's own text.
void SetErrorText(const NBLDAPSession& session, const LDAPResult& result, CNBString& error) {
    if (!session.m_strFailedStep.empty()) {
        error.Assign(Utf8ToCp1252(session.m_strFailedStep).c_str());
    } else {
        GetLDAPErrorText(result, error);
    }
}

std::unique_ptr<CHVLDAPDataRecord> BuildLDAPDataRecord(const CHVLDAPServer& server, LDAP* ld,
                                                       LDAPMessage* entry) {
    auto record = std::make_unique<CHVLDAPDataRecord>(server);
    BerElement* ber = nullptr;
    for (char* name = ldap_first_attribute(ld, entry, &ber); name;
         name = ldap_next_attribute(ld, entry, ber)) {
        if (struct berval** values = ldap_get_values_len(ld, entry, name)) {
            std::vector<std::string> texts;
            for (struct berval** v = values; *v; ++v) {
                texts.push_back(Utf8ToCp1252(std::string_view((*v)->bv_val, (*v)->bv_len)));
            }
            ldap_value_free_len(values);
            std::vector<const char*> array;
            for (const std::string& text : texts) {
                array.push_back(text.c_str());
            }
            array.push_back(nullptr);
            // Attributes the record did not ask for are left out.
            record->SetAttributeValues(Utf8ToCp1252(name).c_str(), array.data());
        }
        ldap_memfree(name);
    }
    if (ber) {
        ber_free(ber, 0);
    }
    return record;
}

void BuildLDAPDataRecordList(const CHVLDAPServer& server, LDAP* ld, LDAPMessage* result,
                             CHVLDAPDataRecordList& records) {
    for (LDAPMessage* entry = ldap_first_entry(ld, result); entry;
         entry = ldap_next_entry(ld, entry)) {
        records.Append(BuildLDAPDataRecord(server, ld, entry));
    }
}

// Connects with the server's account and searches; the result code of the
// step that failed, or of the search.
LDAPResult ConnectAndSearch(NBLDAPSession& session, const CHVLDAPServer& server, const char* name,
                            const char* userName, bool wildcards, const int32_t* sizeLimit,
                            const CKHLDAPSettings& settings, SearchResult& found) {
    LDAPResult result =
        ConnectAndBind(session, TargetOf(server), ServerAccount(server), false, settings);
    if (result.m_nCode != LDAP_SUCCESS) {
        return result;
    }
    std::string filter;
    if (!CHVLDAPSearchFilter(&server, name, userName).Build(wildcards, filter)) {
        return LdapCode(LDAP_FILTER_ERROR);
    }
    return LdapCode(SearchLDAPUsers(session.m_ld.get(), ToDirectory(server.GetBase()), filter,
                                    server.GetUserNameAttribute(), server.GetEmailAttribute(),
                                    sizeLimit, settings, found));
}

// The one entry of a user name: none for no match, and none with a warning
// when several match, since taking the first could be another person.
LDAPResult FindOneEntry(NBLDAPSession& session, const CHVLDAPServer& server, const char* userName,
                        const CKHLDAPSettings& settings, SearchResult& found, LDAPMessage*& entry,
                        int& count) {
    entry = nullptr;
    count = 0;
    LDAPResult result =
        ConnectAndSearch(session, server, "", userName, false, nullptr, settings, found);
    if (result.m_nCode != LDAP_SUCCESS && result.m_nCode != LDAP_SIZELIMIT_EXCEEDED) {
        return result;
    }
    LDAP* ld = session.m_ld.get();
    count = found ? ldap_count_entries(ld, found.get()) : 0;
    if (count > 1) {
        CNBString text;
        text.Format(512 + 2 * 256,
                    "The LDAP server \"%.256s\" holds %d entries for the user name \"%.256s\", so "
                    "none of them is used.",
                    server.GetName().GetText(), count, userName ? userName : "");
        LogServerMessage(kLogWarning, text);
    } else if (count == 1) {
        entry = ldap_first_entry(ld, found.get());
    }
    return LdapCode(LDAP_SUCCESS);
}

}  // namespace nb_ldap

void GetLDAPErrorText(const LDAPResult& result, CNBString& text) {
    text.Empty();
    if (result.m_nCode == 0) {
        return;
    }
    if (result.m_bSASL) {
        text.Assign(sasl_errstring(result.m_nCode, nullptr, nullptr));
    } else if (result.m_nCode == LDAP_SIZELIMIT_EXCEEDED) {
        text.Assign(kLDAPSizeLimitText);
    } else {
        text.Assign(Utf8ToCp1252(ldap_err2string(result.m_nCode)).c_str());
    }
}

bool TestLDAPServerConnection(bool secure, const char* host, int16_t port, const char* userName,
                              const char* userDN, const char* password, LDAPResult& result,
                              CNBString& error) {
    nb_ldap::NBLDAPTarget target;
    target.m_strHost.Assign(host);
    target.m_nPort = port;
    target.m_bSecure = secure;
    const nb_ldap::NBLDAPAccount account{nb_ldap::ToDirectory(userName),
                                         nb_ldap::ToDirectory(userDN),
                                         nb_ldap::ToDirectory(password)};
    nb_ldap::NBLDAPSession session;
    result = nb_ldap::ConnectAndBind(session, target, account, false, GetLDAPSettings());
    nb_ldap::SetErrorText(session, result, error);
    if (result.m_nCode != LDAP_SUCCESS) {
        return false;
    }
    if (!session.m_bEncrypted) {
        error.Assign(kLDAPUnencryptedText);
    }
    return true;
}

bool QueryLDAPServer(const CHVLDAPServer& server, const char* name, const char* userName,
                     const int32_t* sizeLimit, CHVLDAPDataRecordList& records, LDAPResult& result,
                     CNBString& error) {
    nb_ldap::NBLDAPSession session;
    nb_ldap::SearchResult found;
    result = nb_ldap::ConnectAndSearch(session, server, name, userName, true, sizeLimit,
                                       GetLDAPSettings(), found);
    nb_ldap::SetErrorText(session, result, error);
    if (result.m_nCode != LDAP_SUCCESS && result.m_nCode != LDAP_SIZELIMIT_EXCEEDED) {
        return false;
    }
    if (found) {
        nb_ldap::BuildLDAPDataRecordList(server, session.m_ld.get(), found.get(), records);
    }
    return true;
}

bool FindLDAPUserByUsername(const CHVLDAPServer& server, const char* userName,
                            std::unique_ptr<CHVLDAPDataRecord>& record, LDAPResult* result,
                            CNBString& error) {
    record.reset();
    nb_ldap::NBLDAPSession session;
    nb_ldap::SearchResult found;
    LDAPMessage* entry = nullptr;
    int count = 0;
    const LDAPResult outcome =
        nb_ldap::FindOneEntry(session, server, userName, GetLDAPSettings(), found, entry, count);
    if (result) {
        *result = outcome;
    }
    nb_ldap::SetErrorText(session, outcome, error);
    if (outcome.m_nCode != LDAP_SUCCESS) {
        return false;
    }
    if (entry) {
        record = nb_ldap::BuildLDAPDataRecord(server, session.m_ld.get(), entry);
    }
    return true;
}

bool AuthenticateLDAPUser(const CHVLDAPServer& server, const char* userName, const char* password,
                          LDAPResult& result, CNBString& error) {
    nb_ldap::NBLDAPSession session;
    if (!password || !*password) {
        result = nb_ldap::LdapCode(LDAP_INVALID_CREDENTIALS);
        nb_ldap::SetErrorText(session, result, error);
        return false;
    }
    const CKHLDAPSettings settings = GetLDAPSettings();
    std::string dn;
    {
        nb_ldap::SearchResult found;
        LDAPMessage* entry = nullptr;
        int count = 0;
        result = nb_ldap::FindOneEntry(session, server, userName, settings, found, entry, count);
        if (result.m_nCode == LDAP_SUCCESS && count == 0) {
            result = nb_ldap::LdapCode(LDAP_NO_SUCH_OBJECT);
        } else if (result.m_nCode == LDAP_SUCCESS && !entry) {
            result = nb_ldap::LdapCode(LDAP_INVALID_CREDENTIALS);
        }
        if (result.m_nCode != LDAP_SUCCESS) {
            nb_ldap::SetErrorText(session, result, error);
            return false;
        }
        // The DN stays the directory's bytes: through the code page a "?"
        // would bind as another entry or fail.
        if (char* raw = ldap_get_dn(session.m_ld.get(), entry)) {
            dn = raw;
            ldap_memfree(raw);
        }
    }
    session.Close();
    if (dn.empty()) {
        result = nb_ldap::LdapCode(LDAP_NO_SUCH_OBJECT);
        nb_ldap::SetErrorText(session, result, error);
        return false;
    }
    const nb_ldap::NBLDAPAccount account{nb_ldap::ToDirectory(userName), dn,
                                         nb_ldap::ToDirectory(password)};
    result = nb_ldap::ConnectAndBind(session, nb_ldap::TargetOf(server), account, true, settings);
    nb_ldap::SetErrorText(session, result, error);
    return result.m_nCode == LDAP_SUCCESS;
}
