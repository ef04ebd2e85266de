#pragma once
// CKHAdminComms: the administration program's one connection to an account
// server. Every request is an exchange of its own: connect, the connect
// message (client kind 22), the administrator's logon, the request and its
// answer, disconnect; nothing stays open between two requests.
//
//     CKHAdminComms& comms = *doc.GetComms();
//     comms.SetServerAddress("127.0.0.1");
//     comms.SetPort(5100);
//     comms.SetUserName("Administrator");
//     comms.SetPassword(typed);
//     CNBString about;
//     if (!comms.GetAboutText(about)) {
//         Show(comms.GetLastErrorText());
//     }
//
// After a failure GetLastStatus holds the server's status byte (0: the
// server could not be reached, 10: no answer) and GetLastErrorText the
// server's text, else the connection's. The password lives only here, is
// never logged and is wiped when it changes and when the object goes.
#include <cstdint>
#include <memory>

#include "accountserver/protocol/keyholm_connection.h"
#include "common/nb_string.h"

class CConfigDbSupportOptions;
class CHVDateTime;
class CHVLDAPDataRecordList;
class CHVLDAPServerList;
class CHVUser;
class CHVUserList;
class CKHDbOptions;
class CKHLogMessageList;
class CKHOptionsEditObj;
class CNBStringList;
class CServerDbLocation;

// The client kind this program connects as.
constexpr int16_t kKHAdminClientKind = 22;
constexpr int32_t kKHAdminDefaultPort = 5100;

// Zeroes the text's bytes where they lie and empties it; the block stays.
void NBWipeString(CNBString& text);

class CKHAdminComms : public CHVKeyholmConnection {
public:
    CKHAdminComms();
    ~CKHAdminComms() override;

    // Makes the back end when there is none; false when its socket could
    // not be made.
    bool HandleInitialization() override;
    // The exchange with the logon (the password argument is not used: the
    // administrator's own goes with the logon).
    bool HandleSendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                           const NBProgressCallback& progress, bool logonOnly, bool checkForUpdate,
                           const CNBString* password) override;
    // Nothing to do: every exchange names its server itself.
    bool HandleSendRequestToServer(const char* address, int32_t port,
                                   const CNBString* password) override;
    // One exchange. logonOnly: the logon checks the password's expiry and
    // nothing is sent after it; withLogon clear: the request goes right
    // after the connect message. The response stays the caller's when
    // asked for.
    virtual bool Logon(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                       const NBProgressCallback& progress, bool logonOnly, bool withLogon);

    // Drops the back end; the next exchange makes a new one.
    void Reset();

    void SetServerAddress(const CNBString& address) { m_strServerAddress = address; }
    const CNBString& GetServerAddress() const { return m_strServerAddress; }
    void SetPort(int32_t port) { m_nPort = port; }
    int32_t GetPort() const { return m_nPort; }
    void SetUserName(const CNBString& name) { m_strUserName = name; }
    const CNBString& GetUserName() const { return m_strUserName; }
    // The former password is wiped.
    void SetPassword(const CNBString& password);
    const CNBString& GetPassword() const { return m_strPassword; }
    // Every logon asks for the database-location session.
    void SetDbLocationSession(bool on) { m_bDbLocationSession = on; }
    bool IsDbLocationSession() const { return m_bDbLocationSession; }

    // Both false until the administrator's own record was seen in a list.
    bool HasUserAdministrationAccessOnly() const;
    bool HasFullAccess() const;
    bool IsOwnRecordKnown() const { return m_bOwnRecordKnown; }
    const CNBString& GetOwnCommandsDenied() const { return m_strOwnCommandsDenied; }
    // Whether a back end exists (tests read it after Reset).
    bool HasBackend() const { return m_pBackend != nullptr; }

    // 2105, without a logon: the account database's status flags.
    bool GetServerDbStatusFromServer(int32_t& flags);
    // 2063: the user (and the name it had before a rename); the saved
    // record id.
    bool AddEditUser(CHVUser& user, int32_t& recordId, const CNBString* formerLoginName);
    // 2065 for the user's record id; the user becomes the answer's first.
    // True at once, nothing sent, for null or record id -1.
    bool RefreshUser(CHVUser* user);
    // 2065 for every user; the list is handed over.
    bool GetUserList(std::unique_ptr<CHVUserList>& list);
    bool DeleteUser(int32_t recordId);
    bool SaveLDAPServerList(CHVLDAPServerList& list);
    bool GetLDAPServerList(std::unique_ptr<CHVLDAPServerList>& list);
    // 2085; true only when the answer's status is 0.
    bool QueryLDAPServers(std::unique_ptr<CHVLDAPDataRecordList>& records,
                          std::unique_ptr<CNBStringList>& errors, const CNBString& nameFilter,
                          const CNBString& userNameFilter, const CNBString& spareLogin,
                          bool excludeExisting, bool limit, int32_t limitCount);
    // 2086 for the logins (none for null); true only when the answer's
    // status is 0. A failed exchange leaves the answer's text in errorText.
    bool QueryExistingLDAPUsers(const CNBStringList* logins,
                                std::unique_ptr<CHVLDAPDataRecordList>& records,
                                std::unique_ptr<CNBStringList>& errors, CNBString& errorText);
    // 2087: a trial bind with a configuration not yet saved.
    bool ValidateLDAPServerConnection(const CNBString& host, const CNBString& port,
                                      const CNBString& base, const CNBString& userName,
                                      const CNBString& userDN, const CNBString& password,
                                      bool& bound, CNBString& text);
    // 2061: the options (handed over) and the answer's number.
    bool GetServerDbOptions(std::unique_ptr<CKHDbOptions>& options, int32_t& value);
    bool SaveServerDbOptions(CKHDbOptions& options);
    bool GetLogList(std::unique_ptr<CKHLogMessageList>& list);
    bool DeleteAllLogEntries();
    bool DeleteLogEntriesUpToDate(const CHVDateTime& cutoff);
    // 121.
    bool GetAboutText(CNBString& text);
    // 2070: the file at the path; progress gets the server's progress
    // messages.
    bool ImportXMLFile(const CNBString& path, bool validateOnly,
                       const NBProgressCallback& progress);
    // 2069: the received file replaces the target.
    bool ExportRecords(bool encryptPasswords, const CNBString& target);
    // 2076.
    bool ChangePassword(const CNBString& userName, const CNBString& newPassword);
    bool GetKHOptionsEditObj(CKHOptionsEditObj& editObj, CNBStringList& dataSources);
    bool SaveKHOptionsEditObj(const CKHOptionsEditObj& editObj);
    bool GetServerDbLocation(CServerDbLocation& location, CNBStringList& dataSources,
                             CConfigDbSupportOptions& supportOptions);
    bool SaveServerDbLocation(const CServerDbLocation& location);
    // 0 on success, else the last status; detail: 0 on success, the
    // answer's number for status 23 (1 without an answer).
    uint8_t SendValidated(CNBRequest& request, int16_t& detail);
    bool SendAndDiscard(CNBRequest& request);

private:
    bool Send(CNBRequest& request, std::unique_ptr<CNBRequest>* response = nullptr) {
        return HandleSendRequest(&request, response, {}, false, false, nullptr);
    }
    // Status and text of a refused or missing answer.
    void TakeFailure(const CNBRequest* answer, uint8_t missingStatus);
    // An answer of another kind than the request's: status 10 and its text;
    // false.
    bool FailUnexpected();
    void NoteOwnRecord(const CHVUser& user);

    bool m_bDbLocationSession = false;
    CNBString m_strServerAddress;
    int32_t m_nPort = kKHAdminDefaultPort;
    CNBString m_strUserName;
    CNBString m_strPassword;
    bool m_bOwnRecordKnown = false;
    CNBString m_strOwnCommandsDenied;
};
