#pragma once
// The issue server's own settings as the administration program edits them:
// the server options, the three registry settings that apply at the next
// start (listening port, account-server port and address), the MAPI
// profiles, the platform, a trial connection to an account server, the
// account servers on the network and the check of a proposed server-database
// location.
//
// Two editing styles: 87 reads everything and 90 saves everything; or 144
// loads an editing copy into the session, 145 changes it by coded values,
// 147 saves it and 146 drops it.

#include <cstdint>
#include <span>

#include "accountserver/protocol/responding_servers.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/find/filter_messages.h"
#include "messages/message_members.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"

enum : int16_t {
    kMsgTypeServerDbOptions = 87,
    kMsgTypeServerMAPIOptions = 88,
    kMsgTypeServerOSType = 89,
    kMsgTypeSaveServerDbOptions = 90,
    kMsgTypeAdminLoadEditServerDbOptions = 144,
    kMsgTypeAdminUpdateEditServerDbOptions = 145,
    kMsgTypeAdminCancelEditServerDbOptions = 146,
    kMsgTypeAdminSaveEditServerDbOptions = 147,
    kMsgTypeAdminTestConnection = 219,
    kMsgTypeAdminFindKeyholms = 242,
    kMsgTypeValidateServerDBLocationChanges = 313,
};

// Ports travel as int16 (87, 90, 144, 219, 242); both ends read them as
// unsigned 1 to 65535.
inline int16_t NBPortOnWire(int32_t port) {
    return static_cast<int16_t>(static_cast<uint16_t>(port));
}
inline int32_t NBPortFromWire(int16_t port) {
    return static_cast<uint16_t>(port);
}

// The registry settings' values when none is set.
inline constexpr int16_t kDefaultServerPort = 99;
inline constexpr int16_t kDefaultAccountServerPort = 5100;
inline constexpr const char* kDefaultAccountServerAddress = "localhost";
// Where the server's event log goes (the log page's "operating-system
// log" choice is offered unless 0).
enum : int16_t {
    kEventLogNone = 0,
    kEventLogWindowsNT = 1,
    kEventLogUnixSystemLog = 2,
};

// The server's platform; the administration program shows its connection
// and location pages for 1, 2 and 4.
enum : int16_t {
    kServerPlatformWindows = 1,
    kServerPlatformMacOSX = 2,
    kServerPlatformSolaris = 3,
    kServerPlatformLinux = 4,
};

// Whether MAPI profiles were found; with any value but 0 the profile list is
// absent, and with 2-4 the options returned have MAPI mail switched off.
enum : int16_t {
    kMapiProfilesFound = 0,
    kMapiNotUsed = 1,
    kMapiLibraryMissing = 2,
    kMapiProfilesUnreadable = 3,
    kMapiNoProfiles = 4,
};

// The pages of the options sheet that 145 names.
enum : int32_t {
    kServerOptionsPageLogging = 1,
    kServerOptionsPageMail = 2,
    kServerOptionsPagePasswords = 3,
};

// The codes of 145's entries: the item id's four bytes spell the code on
// the wire. The check-box codes of a page are cleared before its entries
// apply, because a page sends only the boxes that are checked.
inline constexpr int32_t kServerOptionCodePort = NBWireOrderCode("PORT");
inline constexpr int32_t kServerOptionCodeAccountServerPort = NBWireOrderCode("KHPT");
inline constexpr int32_t kServerOptionCodeAccountServerAddress = NBWireOrderCode("KHAD");
inline constexpr int32_t kServerOptionCodeAdminPassword = NBWireOrderCode("SUPW");
inline constexpr int32_t kServerOptionCodeAdminPasswordConfirm = NBWireOrderCode("CSPW");
// Stored passwords that other codes of a page may set.
inline constexpr int32_t kServerOptionCodeSmtpPassword = NBWireOrderCode("SPWD");
inline constexpr int32_t kServerOptionCodeMapiPassword = NBWireOrderCode("MPWD");
inline constexpr int32_t kServerOptionCodeAccountServerPassword = NBWireOrderCode("KHPW");
// The check-box codes of the page (none for another page).
std::span<const int32_t> ServerOptionCheckBoxCodes(int32_t page);

// Whether an entry's code is a password, which logs never show.
bool IsServerOptionPasswordCode(int32_t code);

// The choices of the options pages: log levels (ids 0-5), mail kinds
// (1 Internet, 2 MAPI) and intervals (ids 1-5).
void FillServerLogLevels(CNBDropdownData& levels);
void FillServerMailKinds(CNBDropdownData& kinds);
void FillServerIntervals(CNBDropdownData& intervals);

// The common response body and one int16: the platform (89) and a
// location check's result (313).
class CNBRequestOneShortResp : public CNBRequestResponse {
public:
    explicit CNBRequestOneShortResp(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBRequestOneShortResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_nValue = 0;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nValue);
    }

    int16_t m_nValue = 0;
};

using CNBRequestServerMAPIOptions = CNBRequestWithoutMembers<kMsgTypeServerMAPIOptions>;

class CNBRequestServerMAPIOptionsResp : public CNBRequestResponse {
public:
    CNBRequestServerMAPIOptionsResp() : CNBRequestResponse(kMsgTypeServerMAPIOptions) {}
    explicit CNBRequestServerMAPIOptionsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional16(m_profiles);
        ar.Short(m_nMapiStatus);
        ar.Text(m_strDefaultProfile);
    }

    // One item per profile, ids from 1 in MAPI's order; only with status 0.
    NBHeld<CNBDropdownData> m_profiles;
    int16_t m_nMapiStatus = kMapiProfilesFound;
    CNBString m_strDefaultProfile;
};

using CNBRequestServerOSType = CNBRequestWithoutMembers<kMsgTypeServerOSType>;

class CNBRequestServerOSTypeResp : public CNBRequestOneShortResp {
public:
    CNBRequestServerOSTypeResp() : CNBRequestOneShortResp(kMsgTypeServerOSType) {}
    explicit CNBRequestServerOSTypeResp(const CNBRequest& request)
        : CNBRequestOneShortResp(request) {}
};

// Changes the session's editing copy: one entry per changed value of a page,
// the id a code (kServerOptionCode..., else a code of the options record)
// and the text its value. Answered with a plain response.
class CNBRequestAdminUpdateEditServerDbOptions : public CNBRequest {
public:
    CNBRequestAdminUpdateEditServerDbOptions()
        : CNBRequest(kMsgTypeAdminUpdateEditServerDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    void AddValue(int32_t code, const char* value) { m_values.InsertItem(-1, code, value); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nPage);
        NBFreshList(ar, m_values);
    }

    int32_t m_nPage = 0;
    CNBDropdownData m_values;
};

using CNBRequestAdminCancelEditServerDbOptions =
    CNBRequestWithoutMembers<kMsgTypeAdminCancelEditServerDbOptions>;
using CNBRequestAdminSaveEditServerDbOptions =
    CNBRequestWithoutMembers<kMsgTypeAdminSaveEditServerDbOptions>;

// A trial connection and server logon to an account server before its
// address is saved; answered with a plain response. Only administration
// sessions may send it (the handler checks), since it connects anywhere.
class CNBRequestAdminTestConnection : public CNBRequest {
public:
    CNBRequestAdminTestConnection() : CNBRequest(kMsgTypeAdminTestConnection) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strAddress);
        ar.Short(m_nPort);
        ar.Secret(m_strConnectionPassword);
    }

    CNBString m_strAddress;
    int16_t m_nPort = 0;
    // Sent in the account-server logon.
    CNBString m_strConnectionPassword;
};

using CNBRequestAdminFindKeyholms = CNBRequestWithoutMembers<kMsgTypeAdminFindKeyholms>;

// The account servers that answered the discovery probe, each once.
class CNBRequestAdminFindKeyholmsResp : public CNBRequestResponse {
public:
    CNBRequestAdminFindKeyholmsResp() : CNBRequestResponse(kMsgTypeAdminFindKeyholms) {}
    explicit CNBRequestAdminFindKeyholmsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.List(&m_servers);
    }

    CKHRespondingServerList m_servers;
};

// The options and settings both answers carry (87, 144): the options and
// the MAPI profiles behind int16 flags, the listening port and the
// event-log kind; the account server's port and address with the RDBMS
// connections; the server platform and an unused text at the end. Stored
// passwords go out as placeholders.
class CNBServerOptionsAnswer : public CNBRequestResponse {
public:
    explicit CNBServerOptionsAnswer(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBServerOptionsAnswer(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override {
        return (m_options && !m_options.IsOwned()) || (m_mapiProfiles && !m_mapiProfiles.IsOwned());
    }

    NBHeld<CServerDbOptions> m_options;
    NBHeld<CNBDropdownData> m_mapiProfiles;
    int16_t m_nServerPort = kDefaultServerPort;
    // Always true from this server.
    bool m_bServerFlag = false;
    int16_t m_nEventLogKind = kEventLogNone;
    int16_t m_nMapiStatus = kMapiProfilesFound;
    int16_t m_nAccountServerPort = kDefaultAccountServerPort;
    CNBString m_strAccountServerAddress{kDefaultAccountServerAddress};
    CNBDbRDBMSConnectionList m_connections;
    // As configured for the next start.
    CServerDbLocation m_nextLocation;
    int16_t m_nServerPlatform = kServerPlatformWindows;
    CNBString m_strUnused;

protected:
    template <class Ar>
    void HeadMembers(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if (ar.Presence16(m_options)) {
            ar.ClientObject(m_options);
        }
        ar.Optional16(m_mapiProfiles);
        ar.Short(m_nServerPort);
        ar.Byte(m_bServerFlag);
        ar.Short(m_nEventLogKind);
        ar.Short(m_nMapiStatus);
    }
    template <class Ar>
    void AccountServerMembers(Ar& ar) {
        ar.Short(m_nAccountServerPort);
        ar.Text(m_strAccountServerAddress);
        NBListForClient(ar, m_connections);
    }
    template <class Ar>
    void TailMembers(Ar& ar) {
        ar.Short(m_nServerPlatform);
        ar.Text(m_strUnused);
    }
};

using CNBRequestServerDbOptions = CNBRequestWithoutMembers<kMsgTypeServerDbOptions>;

// Everything the server options sheet shows.
class CNBRequestServerDbOptionsResp : public CNBServerOptionsAnswer {
public:
    CNBRequestServerDbOptionsResp() : CNBServerOptionsAnswer(kMsgTypeServerDbOptions) {}
    explicit CNBRequestServerDbOptionsResp(const CNBRequest& request)
        : CNBServerOptionsAnswer(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        HeadMembers(ar);
        AccountServerMembers(ar);
        if constexpr (Ar::kReading) {
            m_dataSources.DeleteAll();  // the list's reader appends
        }
        ar.List(&m_dataSources);
        NBRecordForClient(ar, m_nextLocation);
        NBRecordForClient(ar, m_currentLocation);
        TailMembers(ar);
    }

    // The ODBC system data sources of the server's machine, in ODBC's order.
    CNBStringList m_dataSources;
    // The location the server runs on now.
    CServerDbLocation m_currentLocation;
};

// Saves every setting at once; answered with a plain response.
class CNBRequestSaveServerDbOptions : public CNBRequest {
public:
    CNBRequestSaveServerDbOptions() : CNBRequest(kMsgTypeSaveServerDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional16(m_options);
        ar.Short(m_nServerPort);
        ar.Short(m_nAccountServerPort);
        ar.Text(m_strAccountServerAddress);
        NBFreshList(ar, m_connections);
        ar.Record(m_nextLocation);
    }

    NBHeld<CServerDbOptions> m_options;
    int16_t m_nServerPort = kDefaultServerPort;
    int16_t m_nAccountServerPort = kDefaultAccountServerPort;
    CNBString m_strAccountServerAddress{kDefaultAccountServerAddress};
    CNBDbRDBMSConnectionList m_connections;
    CServerDbLocation m_nextLocation;
};

// Starts or continues the session's edit; the server does not read the
// number.
using CNBRequestAdminLoadEditServerDbOptions =
    CNBRequestWithLong<kMsgTypeAdminLoadEditServerDbOptions>;

// The session's editing copy, with the choices of the option pages.
class CNBRequestAdminLoadEditServerDbOptionsResp : public CNBServerOptionsAnswer {
public:
    CNBRequestAdminLoadEditServerDbOptionsResp()
        : CNBServerOptionsAnswer(kMsgTypeAdminLoadEditServerDbOptions) {}
    explicit CNBRequestAdminLoadEditServerDbOptionsResp(const CNBRequest& request)
        : CNBServerOptionsAnswer(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        HeadMembers(ar);
        if constexpr (Ar::kReading) {
            m_logLevels.RemoveAll();  // the carriers' readers append
            m_mailKinds.RemoveAll();
            m_intervals.RemoveAll();
        }
        ar.List(&m_logLevels);
        ar.List(&m_mailKinds);
        ar.List(&m_intervals);
        ar.Byte(m_bLocalAdministrator);
        AccountServerMembers(ar);
        NBRecordForClient(ar, m_nextLocation);
        ar.Byte(m_bLocationChangePending);
        TailMembers(ar);
    }

    CNBDropdownData m_logLevels;
    CNBDropdownData m_mailKinds;
    CNBDropdownData m_intervals;
    // The session was opened with the local administrator password.
    bool m_bLocalAdministrator = false;
    // The configured location differs from the one the server runs on.
    bool m_bLocationChangePending = false;
};

// Checks a proposed server-database location.
class CNBRequestValidateServerDBLocationChanges : public CNBRequest {
public:
    CNBRequestValidateServerDBLocationChanges()
        : CNBRequest(kMsgTypeValidateServerDBLocationChanges) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_location);
        ar.Byte(m_bSkipInUseCheck);
        ar.Byte(m_bUnused);
    }

    CServerDbLocation m_location;
    // When false the check also refuses a database another issue server uses.
    bool m_bSkipInUseCheck = false;
    // Not read by the server.
    bool m_bUnused = true;
};

// The check's result: 0 usable, 1 the location's own check failed, else the
// validator's code (3: another server uses the database).
class CNBRequestValidateServerDBLocationChangesResp : public CNBRequestOneShortResp {
public:
    CNBRequestValidateServerDBLocationChangesResp()
        : CNBRequestOneShortResp(kMsgTypeValidateServerDBLocationChanges) {}
    explicit CNBRequestValidateServerDBLocationChangesResp(const CNBRequest& request)
        : CNBRequestOneShortResp(request) {}
};
