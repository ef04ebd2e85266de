#pragma once
// The messages of the account server's administration program and their
// answers: its logon, the message log, the options, users, the user file
// export and import, LDAP servers, the database location and the
// conversion. The administration session
// answers them; the database status (2105) needs no session.
#include <cstdint>
#include <type_traits>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/wire/connect_messages.h"
#include "common/wire/download_response.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"

enum : int16_t {
    kMsgTypeKHAdminLogon = 2048,
    kMsgTypeKHAdminLogoff = 2049,
    kMsgTypeKHAdminLogList = 2059,
    kMsgTypeKHAdminDeleteLog = 2060,
    kMsgTypeKHAdminServerDbOptions = 2061,
    kMsgTypeKHAdminSaveServerDbOptions = 2062,
    kMsgTypeKHAdminAddEditUser = 2063,
    kMsgTypeKHAdminDeleteUser = 2064,
    kMsgTypeKHAdminUserList = 2065,
    kMsgTypeKHAdminExportRecords = 2069,
    kMsgTypeKHAdminImportXMLFile = 2070,
    kMsgTypeKHChangePassword = 2076,
    kMsgTypeKHAdminSaveLDAPServerList = 2083,
    kMsgTypeKHAdminLDAPServerList = 2084,
    kMsgTypeKHAdminQueryLDAPServers = 2085,
    kMsgTypeKHAdminQueryExistingLDAPUsers = 2086,
    kMsgTypeKHAdminValidateLDAPServerConnection = 2087,
    kMsgTypeKHAdminGetKHOptionsEditObj = 2100,
    kMsgTypeKHAdminSaveKHOptionsEditObj = 2101,
    kMsgTypeKHAdminValidateServDbLocChanges = 2102,
    kMsgTypeKHAdminCreateServerDbTablesOnRDBMS = 2103,
    kMsgTypeKHAdminTestRDBMSConnection = 2104,
    kMsgTypeKHAdminGetServerDbStatusFromServer = 2105,
    kMsgTypeKHAdminGetServerDbLocation = 2106,
    kMsgTypeKHAdminSaveServerDbLocation = 2107,
    kMsgTypeKHAdminStartServerDBConversion = 2108,
    kMsgTypeKHAdminGetServerDBConvertStatus = 2109,
};

// An administrator's logon; the location session accepts only the
// location requests.
class CKHRequestAdminLogon : public CNBRequest {
public:
    CKHRequestAdminLogon() : CNBRequest(kMsgTypeKHAdminLogon) {}
    bool Init() override {
        m_strLoginName.Empty();
        m_strPassword.Empty();
        m_bCheckPasswordExpiry = false;
        m_bServerDbLocationSession = false;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strLoginName);
        ar.Secret(m_strPassword);
        ar.Byte(m_bCheckPasswordExpiry);
        ar.Byte(m_bServerDbLocationSession);
    }

    CNBString m_strLoginName;
    CNBString m_strPassword;
    bool m_bCheckPasswordExpiry = false;
    bool m_bServerDbLocationSession = false;
};
using CKHRequestAdminLogonResp = CNBResponseWithoutMembers<kMsgTypeKHAdminLogon>;
using CKHRequestAdminLogoff = CNBRequestWithoutMembers<kMsgTypeKHAdminLogoff>;
using CKHRequestAdminLogList = CNBRequestWithoutMembers<kMsgTypeKHAdminLogList>;

// The whole message log, behind an int16 presence mark.
class CKHRequestAdminLogListResp : public CNBRequestResponse {
public:
    CKHRequestAdminLogListResp() : CNBRequestResponse(kMsgTypeKHAdminLogList) {}
    explicit CKHRequestAdminLogListResp(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override {
        m_log.Reset();
        return true;
    }
    bool BorrowsObjects() const override { return m_log && !m_log.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional16(m_log);
    }

    NBHeld<CKHLogMessageList> m_log;
};

// Delete every entry, or those older than the cut-off; the flag travels as
// an int32 and any value but 0 reads as 1.
class CKHRequestAdminDeleteLog : public CNBRequest {
public:
    CKHRequestAdminDeleteLog() : CNBRequest(kMsgTypeKHAdminDeleteLog) {}
    bool Init() override {
        m_bDeleteAll = false;
        m_cutoff.Clear();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        int32_t all = m_bDeleteAll ? 1 : 0;
        ar.Long(all);
        m_bDeleteAll = all != 0;
        NBDateMember(ar, m_cutoff);
    }

    bool m_bDeleteAll = false;
    CHVDateTime m_cutoff;
};

// A request or an answer of one optional object.
template <int16_t kType, class T, class Base>
class CKHOptionalObjectMessage : public Base {
public:
    CKHOptionalObjectMessage() : Base(kType) {}
    explicit CKHOptionalObjectMessage(
        const CNBRequest& request) requires std::is_same_v<Base, CNBRequestResponse>
        : Base(request) {}
    bool Init() override {
        m_object.Reset();
        return true;
    }
    bool IsValid() override { return true; }
    bool BorrowsObjects() const override { return m_object && !m_object.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        Base::Members(ar);
        // An answer shows stored passwords as placeholders; what a request
        // sends is written as it is.
        if constexpr (std::is_same_v<Base, CNBRequestResponse>) {
            ar.OptionalForClient(m_object);
        } else {
            ar.Optional(m_object);
        }
    }

    NBHeld<T> m_object;
};

using CKHRequestAdminServerDbOptions = CNBRequestWithoutMembers<kMsgTypeKHAdminServerDbOptions>;
// The options (port as the next start takes it) and the NT-system flag.
class CKHRequestAdminServerDbOptionsResp : public CNBRequestResponse {
public:
    CKHRequestAdminServerDbOptionsResp() : CNBRequestResponse(kMsgTypeKHAdminServerDbOptions) {}
    explicit CKHRequestAdminServerDbOptionsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override {
        m_options.Reset();
        m_nNTSystem = 0;
        return true;
    }
    bool BorrowsObjects() const override { return m_options && !m_options.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.OptionalForClient(m_options);
        ar.Long(m_nNTSystem);
    }

    NBHeld<CKHDbOptions> m_options;
    int32_t m_nNTSystem = 0;
};
using CKHRequestAdminSaveServerDbOptions =
    CKHOptionalObjectMessage<kMsgTypeKHAdminSaveServerDbOptions, CKHDbOptions, CNBRequest>;

// A user to add or change and the name it is stored under now.
class CKHRequestAdminAddEditUser : public CNBRequest {
public:
    CKHRequestAdminAddEditUser() : CNBRequest(kMsgTypeKHAdminAddEditUser) {}
    bool Init() override {
        m_user.Reset();
        m_strFormerLoginName.Empty();
        return true;
    }
    bool IsValid() override { return true; }
    bool BorrowsObjects() const override { return m_user && !m_user.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_user);
        ar.Text(m_strFormerLoginName);
    }

    NBHeld<CHVUser> m_user;
    CNBString m_strFormerLoginName;
};

// The response members and one int32 (2063's record id, 2105's status).
template <int16_t kType>
class CKHResponseWithLong : public CNBRequestResponse {
public:
    CKHResponseWithLong() : CNBRequestResponse(kType) {}
    explicit CKHResponseWithLong(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override {
        m_nValue = 0;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nValue);
    }

    int32_t m_nValue = 0;
};
using CKHRequestAdminAddEditUserResp = CKHResponseWithLong<kMsgTypeKHAdminAddEditUser>;

// One user's record id; 2065's -1 asks for every user.
template <int16_t kType, int32_t kDefault>
class CKHRequestWithRecordId : public CNBRequest {
public:
    CKHRequestWithRecordId() : CNBRequest(kType) {}
    bool Init() override {
        m_nRecordId = kDefault;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
    }

    int32_t m_nRecordId = kDefault;
};
using CKHRequestAdminDeleteUser = CKHRequestWithRecordId<kMsgTypeKHAdminDeleteUser, 0>;
using CKHRequestAdminUserList = CKHRequestWithRecordId<kMsgTypeKHAdminUserList, -1>;
using CKHRequestAdminUserListResp =
    CKHOptionalObjectMessage<kMsgTypeKHAdminUserList, CHVUserList, CNBRequestResponse>;

using CKHRequestChangePassword = CKHRequestLoginAndPassword<kMsgTypeKHChangePassword>;

// Every user and customer into an XML file; passwords encoded unless asked
// otherwise.
class CKHRequestAdminExportRecords : public CNBRequest {
public:
    CKHRequestAdminExportRecords() : CNBRequest(kMsgTypeKHAdminExportRecords) {}
    bool Init() override {
        m_bEncodePasswords = true;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bEncodePasswords);
    }

    bool m_bEncodePasswords = true;
};

// The export file follows the answer; a temporary one goes with it
// (SendTemporaryCopy).
class CKHRequestAdminExportRecordsResp : public CNBDownloadFileResponse {
public:
    CKHRequestAdminExportRecordsResp() : CNBDownloadFileResponse(kMsgTypeKHAdminExportRecords) {}
    explicit CKHRequestAdminExportRecordsResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};

// A user file to import, or with validate only set to check and save
// nothing; its bytes follow the message.
class CKHRequestAdminImportXMLFile : public CNBRequestFileTransfer {
public:
    CKHRequestAdminImportXMLFile() : CNBRequestFileTransfer(kMsgTypeKHAdminImportXMLFile) {}
    bool Init() override {
        m_bValidateOnly = false;
        return CNBRequestFileTransfer::Init();
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestFileTransfer::Members(ar);
        ar.Byte(m_bValidateOnly);
    }

    bool m_bValidateOnly = false;
};

using CKHRequestAdminSaveLDAPServerList =
    CKHOptionalObjectMessage<kMsgTypeKHAdminSaveLDAPServerList, CHVLDAPServerList, CNBRequest>;
using CKHRequestAdminSaveLDAPServerListResp =
    CNBResponseWithoutMembers<kMsgTypeKHAdminSaveLDAPServerList>;
using CKHRequestAdminLDAPServerList = CNBRequestWithoutMembers<kMsgTypeKHAdminLDAPServerList>;
using CKHRequestAdminLDAPServerListResp =
    CKHOptionalObjectMessage<kMsgTypeKHAdminLDAPServerList, CHVLDAPServerList, CNBRequestResponse>;

// A search of every enabled LDAP server; the limit counts only when asked.
class CKHRequestAdminQueryLDAPServers : public CNBRequest {
public:
    static constexpr int32_t kDefaultResultLimit = 200;

    CKHRequestAdminQueryLDAPServers() : CNBRequest(kMsgTypeKHAdminQueryLDAPServers) {}
    bool Init() override {
        m_strNameFilter.Empty();
        m_strUserNameFilter.Empty();
        m_strExistingLoginName.Empty();
        m_bExcludeExistingUsers = false;
        m_bLimitResults = false;
        m_nResultLimit = kDefaultResultLimit;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strNameFilter);
        ar.Text(m_strUserNameFilter);
        ar.Text(m_strExistingLoginName);
        ar.Byte(m_bExcludeExistingUsers);
        ar.Byte(m_bLimitResults);
        ar.Long(m_nResultLimit);
    }

    CNBString m_strNameFilter;
    CNBString m_strUserNameFilter;
    CNBString m_strExistingLoginName;
    bool m_bExcludeExistingUsers = false;
    bool m_bLimitResults = false;
    int32_t m_nResultLimit = kDefaultResultLimit;
};

// The login names of LDAP users to look up again.
class CKHRequestAdminQueryExistingLDAPUsers : public CNBRequest {
public:
    CKHRequestAdminQueryExistingLDAPUsers() : CNBRequest(kMsgTypeKHAdminQueryExistingLDAPUsers) {}
    bool Init() override {
        m_loginNames.DeleteAll();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        // The list reader appends.
        if constexpr (Ar::kReading) {
            m_loginNames.DeleteAll();
        }
        ar.List(&m_loginNames);
    }

    CNBStringList m_loginNames;
};

// The entries found and one text per server that failed; 2086's answer
// carries 2085 too.
class CKHRequestAdminQueryLDAPServersResp : public CNBRequestResponse {
public:
    CKHRequestAdminQueryLDAPServersResp() : CNBRequestResponse(kMsgTypeKHAdminQueryLDAPServers) {}
    bool Init() override {
        m_records.Reset();
        m_errors.Reset();
        return true;
    }
    bool BorrowsObjects() const override {
        return (m_records && !m_records.IsOwned()) || (m_errors && !m_errors.IsOwned());
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_records);
        ar.Optional(m_errors);
    }

    NBHeld<CHVLDAPDataRecordList> m_records;
    NBHeld<CNBStringList> m_errors;
};

// A trial connection and bind with a configuration not yet saved.
class CKHRequestAdminValidateLDAPServerConnection : public CNBRequest {
public:
    CKHRequestAdminValidateLDAPServerConnection()
        : CNBRequest(kMsgTypeKHAdminValidateLDAPServerConnection) {}
    bool Init() override {
        m_bSecure = false;
        for (CNBString* text :
             {&m_strHost, &m_strPort, &m_strBase, &m_strUserDN, &m_strUserName, &m_strPassword}) {
            text->Empty();
        }
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bSecure);
        ar.Text(m_strHost);
        ar.Text(m_strPort);
        ar.Text(m_strBase);
        ar.Text(m_strUserDN);
        ar.Text(m_strUserName);
        ar.Secret(m_strPassword);
    }

    bool m_bSecure = false;
    CNBString m_strHost;
    CNBString m_strPort;
    CNBString m_strBase;
    CNBString m_strUserDN;
    CNBString m_strUserName;
    CNBString m_strPassword;
};

class CKHRequestAdminValidateLDAPServerConnectionResp : public CNBRequestResponse {
public:
    CKHRequestAdminValidateLDAPServerConnectionResp()
        : CNBRequestResponse(kMsgTypeKHAdminValidateLDAPServerConnection) {}
    explicit CKHRequestAdminValidateLDAPServerConnectionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override {
        m_bConnected = false;
        m_strErrorText.Empty();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bConnected);
        ar.Text(m_strErrorText);
    }

    bool m_bConnected = false;
    CNBString m_strErrorText;
};

using CKHReqAdminGetKHOptionsEditObj = CNBRequestWithoutMembers<kMsgTypeKHAdminGetKHOptionsEditObj>;
// The settings and the ODBC data sources to choose a location from.
class CKHReqAdminGetKHOptionsEditObjResp : public CNBRequestResponse {
public:
    CKHReqAdminGetKHOptionsEditObjResp() : CNBRequestResponse(kMsgTypeKHAdminGetKHOptionsEditObj) {}
    explicit CKHReqAdminGetKHOptionsEditObjResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Record(m_editObj);
        // The list reader appends.
        if constexpr (Ar::kReading) {
            m_dataSources.DeleteAll();
        }
        ar.List(&m_dataSources);
    }

    CKHOptionsEditObj m_editObj;
    CNBStringList m_dataSources;
};

class CKHReqAdminSaveKHOptionsEditObj : public CNBRequest {
public:
    CKHReqAdminSaveKHOptionsEditObj() : CNBRequest(kMsgTypeKHAdminSaveKHOptionsEditObj) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_editObj);
    }

    CKHOptionsEditObj m_editObj;
};
using CKHReqAdminSaveKHOptionsEditObjResp =
    CNBResponseWithoutMembers<kMsgTypeKHAdminSaveKHOptionsEditObj>;

// A proposed location; the second flag travels with its default and means
// nothing to the account server.
class CKHReqAdminValidateServDbLocChanges : public CNBRequest {
public:
    CKHReqAdminValidateServDbLocChanges() : CNBRequest(kMsgTypeKHAdminValidateServDbLocChanges) {}
    bool Init() override {
        m_location.Clear();
        m_bSkipOtherServerCheck = false;
        m_bSecondFlag = true;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_location);
        ar.Byte(m_bSkipOtherServerCheck);
        ar.Byte(m_bSecondFlag);
    }

    CServerDbLocation m_location;
    bool m_bSkipOtherServerCheck = false;
    bool m_bSecondFlag = true;
};

// The response members and one int16 (a check's result).
template <int16_t kType, int16_t kDefault>
class CKHResponseWithShort : public CNBRequestResponse {
public:
    CKHResponseWithShort() : CNBRequestResponse(kType) {}
    explicit CKHResponseWithShort(const CNBRequest& request) : CNBRequestResponse(request) {}
    bool Init() override {
        m_nResult = kDefault;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nResult);
    }

    int16_t m_nResult = kDefault;
};
using CKHReqAdminValidateServDbLocChangesResp =
    CKHResponseWithShort<kMsgTypeKHAdminValidateServDbLocChanges, 0>;

// A location and one flag (2103: insert the default records; 2108: use
// the converted database).
template <int16_t kType, bool kDefault>
class CKHLocationAndFlagRequest : public CNBRequest {
public:
    CKHLocationAndFlagRequest() : CNBRequest(kType) {}
    bool Init() override {
        m_location.Clear();
        m_bFlag = kDefault;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_location);
        ar.Byte(m_bFlag);
    }

    CServerDbLocation m_location;
    bool m_bFlag = kDefault;
};
using CKHReqAdminCreateServerDbTablesOnRDBMS =
    CKHLocationAndFlagRequest<kMsgTypeKHAdminCreateServerDbTablesOnRDBMS, true>;
using CKHAdminRequestStartServerDBConversion =
    CKHLocationAndFlagRequest<kMsgTypeKHAdminStartServerDBConversion, false>;

// The destination check's result and whether the validation failed.
class CKHAdminRequestStartServerDBConversionResp : public CNBRequestResponse {
public:
    CKHAdminRequestStartServerDBConversionResp()
        : CNBRequestResponse(kMsgTypeKHAdminStartServerDBConversion) {}
    explicit CKHAdminRequestStartServerDBConversionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override {
        m_nResult = 1;
        m_bValidationFailed = false;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nResult);
        ar.Byte(m_bValidationFailed);
    }

    int16_t m_nResult = 1;
    bool m_bValidationFailed = false;
};

// The RDBMS connection record to try.
class CKHRequestAdminTestRDBMSConnection : public CNBRequest {
public:
    CKHRequestAdminTestRDBMSConnection() : CNBRequest(kMsgTypeKHAdminTestRDBMSConnection) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_connection);
    }

    CNBDbRDBMSConnection m_connection;
};

class CKHRequestAdminTestRDBMSConnectionResp : public CNBRequestResponse {
public:
    CKHRequestAdminTestRDBMSConnectionResp()
        : CNBRequestResponse(kMsgTypeKHAdminTestRDBMSConnection) {}
    explicit CKHRequestAdminTestRDBMSConnectionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override {
        m_nResult = 1;
        m_strText.Empty();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nResult);
        ar.Text(m_strText);
    }

    int16_t m_nResult = 1;
    CNBString m_strText;
};

using CKHReqAdminGetServerDbStatusFromServer =
    CNBRequestWithoutMembers<kMsgTypeKHAdminGetServerDbStatusFromServer>;
// The account database's status flags; never 0 (none is sent as 2).
using CKHReqAdminGetServerDbStatusFromServerResp =
    CKHResponseWithLong<kMsgTypeKHAdminGetServerDbStatusFromServer>;

using CKHReqAdminGetServerDbLocation = CNBRequestWithoutMembers<kMsgTypeKHAdminGetServerDbLocation>;
// The configured location, the ODBC data sources and what storage the
// server supports.
class CKHReqAdminGetServerDbLocationResp : public CNBRequestResponse {
public:
    CKHReqAdminGetServerDbLocationResp() : CNBRequestResponse(kMsgTypeKHAdminGetServerDbLocation) {}
    explicit CKHReqAdminGetServerDbLocationResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override {
        m_location.Clear();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Record(m_location);
        if constexpr (Ar::kReading) {
            m_dataSources.DeleteAll();
        }
        ar.List(&m_dataSources);
        ar.Record(m_supportOptions);
    }

    CServerDbLocation m_location;
    CNBStringList m_dataSources;
    CConfigDbSupportOptions m_supportOptions{false};
};

// The location to use from the next start.
class CKHReqAdminSaveServerDbLocation : public CNBRequest {
public:
    CKHReqAdminSaveServerDbLocation() : CNBRequest(kMsgTypeKHAdminSaveServerDbLocation) {}
    bool Init() override {
        m_location.Clear();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_location);
    }

    CServerDbLocation m_location;
};

using CKHAdminRequestGetServerDBConvertStatus =
    CNBRequestWithoutMembers<kMsgTypeKHAdminGetServerDBConvertStatus>;
// The worker's status code (15: not readable) and its notes.
class CKHAdminRequestGetServerDBConvertStatusResp : public CNBRequestResponse {
public:
    CKHAdminRequestGetServerDBConvertStatusResp()
        : CNBRequestResponse(kMsgTypeKHAdminGetServerDBConvertStatus) {}
    explicit CKHAdminRequestGetServerDBConvertStatusResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override {
        m_nStatus = 15;
        m_strNotes.Empty();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nStatus);
        ar.Text(m_strNotes);
    }

    int32_t m_nStatus = 15;
    CNBString m_strNotes;
};
