#pragma once
// Where the server database lives (a native directory or an RDBMS), the
// creation of its tables in an RDBMS, and its conversion to another location
// while the server runs. The administration program sends whole location
// records; the web pages edit a session's working location (and the
// conversion destination) field by field.

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/find/filter_messages.h"
#include "messages/message_members.h"
#include "model/serverdb/server_db_location.h"

enum : int16_t {
    kMsgTypeAdminWebDispServerDbLocationPage = 302,
    kMsgTypeAdminWebUpdateServerDbLocation = 303,
    kMsgTypeAdminWebEndServerDbLocationEdit = 304,
    kMsgTypeAdminCreateServerDbTablesOnRDBMS = 314,
    kMsgTypeGetCurServDbLocationForEdit = 315,
    kMsgTypeSaveServerDbLocation = 316,
    kMsgTypeAdminBeginServDbConvDestConfig = 318,
    kMsgTypeAdminConvertServerDb = 319,
    kMsgTypeAdminEndServDbConvProcess = 321,
    kMsgTypeAdminWebUpdateServerDbConvDest = 322,
    kMsgTypeAdminWebDispServerDbConvDestPage = 323,
};

// The fields of the web form, as item ids whose four bytes spell the code
// on the wire; items with other codes are ignored. A password equal to the
// stored one's mask (or the placeholder) keeps the stored password.
inline constexpr int32_t kLocationFieldConnectionType = NBWireOrderCode("DBTP");
inline constexpr int32_t kLocationFieldDataSource = NBWireOrderCode("xdst");
inline constexpr int32_t kLocationFieldUserName = NBWireOrderCode("UNME");
inline constexpr int32_t kLocationFieldPassword = NBWireOrderCode("PSWD");
inline constexpr int32_t kLocationFieldHostName = NBWireOrderCode("HNME");
inline constexpr int32_t kLocationFieldPort = NBWireOrderCode("PORT");

// The fields of the web form, applied in their order to the working
// location (303) or the conversion destination (322); answered with a plain
// response.
template <int16_t kType>
class CNBReqAdminWebLocationFields : public CNBRequest {
public:
    CNBReqAdminWebLocationFields() : CNBRequest(kType) {}

    bool Init() override {
        m_fields.RemoveAll();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    void AddField(int32_t code, const char* value) { m_fields.InsertItem(-1, code, value); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBFreshList(ar, m_fields);
    }

    CNBDropdownData m_fields;
};

using CNBReqAdminWebUpdateServerDbLocation =
    CNBReqAdminWebLocationFields<kMsgTypeAdminWebUpdateServerDbLocation>;
using CNBReqAdminWebUpdateServerDbConvDest =
    CNBReqAdminWebLocationFields<kMsgTypeAdminWebUpdateServerDbConvDest>;

// The last fields of the form, then save (check and keep) or drop the edits.
class CNBReqAdminWebEndServerDbLocationEdit
    : public CNBReqAdminWebLocationFields<kMsgTypeAdminWebEndServerDbLocationEdit> {
public:
    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBReqAdminWebLocationFields::Members(ar);
        ar.Byte(m_bSkipInUseCheck);
        ar.Byte(m_bSave);
    }

    // Do not check whether another issue server uses the database.
    bool m_bSkipInUseCheck = false;
    bool m_bSave = false;
};

// A location check's answer: the result (0 usable), a flag, and the
// connection type of the location checked. The result goes first on the
// wire.
class CNBLocationCheckResp : public CNBRequestResponse {
public:
    CNBLocationCheckResp(int16_t type, int16_t initialResult)
        : CNBRequestResponse(type), m_nResult(initialResult), m_nInitialResult(initialResult) {}
    CNBLocationCheckResp(const CNBRequest& request, int16_t initialResult)
        : CNBRequestResponse(request), m_nResult(initialResult), m_nInitialResult(initialResult) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nResult);
        ar.Byte(m_bFlag);
        ar.Short(m_nConnectionType);
    }

    int16_t m_nResult;
    bool m_bFlag = false;
    int16_t m_nConnectionType = 0;

private:
    int16_t m_nInitialResult;
};

// The flag: the session is a location session (opened only to configure
// the server database's location).
class CNBReqAdminWebEndServerDbLocationEditResp : public CNBLocationCheckResp {
public:
    CNBReqAdminWebEndServerDbLocationEditResp()
        : CNBLocationCheckResp(kMsgTypeAdminWebEndServerDbLocationEdit, 1) {}
    explicit CNBReqAdminWebEndServerDbLocationEditResp(const CNBRequest& request)
        : CNBLocationCheckResp(request, 1) {}

    bool IsLocationSession() const { return m_bFlag; }
};

// The flag: the destination was refused.
class CNBReqAdminConvertServerDbResp : public CNBLocationCheckResp {
public:
    CNBReqAdminConvertServerDbResp() : CNBLocationCheckResp(kMsgTypeAdminConvertServerDb, 0) {}
    explicit CNBReqAdminConvertServerDbResp(const CNBRequest& request)
        : CNBLocationCheckResp(request, 0) {}

    bool WasRefused() const { return m_bFlag; }
};

// Whether the session is a location session.
class CNBRequestAdminCreateServerDbTablesOnRDBMSResp : public CNBRequestResponse {
public:
    CNBRequestAdminCreateServerDbTablesOnRDBMSResp()
        : CNBRequestResponse(kMsgTypeAdminCreateServerDbTablesOnRDBMS) {}
    explicit CNBRequestAdminCreateServerDbTablesOnRDBMSResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bLocationSession);
    }

    bool m_bLocationSession = false;
};

using CNBReqAdminWebDispServerDbLocationPage =
    CNBRequestWithoutMembers<kMsgTypeAdminWebDispServerDbLocationPage>;
using CNBReqGetCurServDbLocationForEdit =
    CNBRequestWithoutMembers<kMsgTypeGetCurServDbLocationForEdit>;
// Takes the server-database administrator lock, given only while the
// session is the server's only one.
using CNBReqAdminBeginServDbConvDestConfig =
    CNBRequestWithoutMembers<kMsgTypeAdminBeginServDbConvDestConfig>;
using CNBReqAdminWebDispServerDbConvDestPage =
    CNBRequestWithoutMembers<kMsgTypeAdminWebDispServerDbConvDestPage>;

// The common body, a location in its client form and the ODBC system
// data-source names of the server's machine.
class CNBLocationAnswer : public CNBRequestResponse {
public:
    explicit CNBLocationAnswer(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBLocationAnswer(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;

    CServerDbLocation m_location;
    CNBStringList m_dataSources;

protected:
    template <class Ar>
    void LocationMembers(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBRecordForClient(ar, m_location);
        if constexpr (Ar::kReading) {
            m_dataSources.DeleteAll();  // the list's reader appends
        }
        ar.List(&m_dataSources);
    }
};

// The web session's working location.
class CNBReqAdminWebDispServerDbLocationPageResp : public CNBLocationAnswer {
public:
    CNBReqAdminWebDispServerDbLocationPageResp()
        : CNBLocationAnswer(kMsgTypeAdminWebDispServerDbLocationPage) {}
    explicit CNBReqAdminWebDispServerDbLocationPageResp(const CNBRequest& request)
        : CNBLocationAnswer(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        LocationMembers(ar);
        ar.Short(m_nUnused);
    }

    // 1 as the server sends it; carries nothing.
    int16_t m_nUnused = 1;
};

// Creates the server-database tables in an RDBMS location.
class CNBRequestAdminCreateServerDbTablesOnRDBMS : public CNBRequest {
public:
    CNBRequestAdminCreateServerDbTablesOnRDBMS()
        : CNBRequest(kMsgTypeAdminCreateServerDbTablesOnRDBMS) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_location);
        ar.Byte(m_bInsertDefaultRecords);
        ar.Long(m_nWorkingLocation);
    }

    // A web session uses its working copy and takes only the vendor.
    CServerDbLocation m_location;
    bool m_bInsertDefaultRecords = true;
    // A web session's: 0 the location being edited, 1 the conversion
    // destination.
    int32_t m_nWorkingLocation = 0;
};

// The location in use, and whether another location is stored for the
// next start.
class CNBReqGetCurServDbLocationForEditResp : public CNBLocationAnswer {
public:
    CNBReqGetCurServDbLocationForEditResp()
        : CNBLocationAnswer(kMsgTypeGetCurServDbLocationForEdit) {}
    explicit CNBReqGetCurServDbLocationForEditResp(const CNBRequest& request)
        : CNBLocationAnswer(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        LocationMembers(ar);
        ar.Byte(m_bOtherLocationStored);
    }

    bool m_bOtherLocationStored = false;
};

// Stores a location for the next start; answered with a plain response.
class CNBReqSaveServerDbLocation : public CNBRequest {
public:
    CNBReqSaveServerDbLocation() : CNBRequest(kMsgTypeSaveServerDbLocation) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_location);
        ar.Byte(m_bUnused);
    }

    CServerDbLocation m_location;
    // Carries nothing; the issue server does not use it.
    bool m_bUnused = false;
};

// The conversion destination and the data-source names behind presence
// bytes, the connection type of the location in use, and an int16 that is 1.
// A destination the server puts in is the session's working copy, lent.
class CNBReqAdminWebDispServerDbConvDestPageResp : public CNBRequestResponse {
public:
    CNBReqAdminWebDispServerDbConvDestPageResp()
        : CNBRequestResponse(kMsgTypeAdminWebDispServerDbConvDestPage) {}
    explicit CNBReqAdminWebDispServerDbConvDestPageResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override {
        return (m_destination && !m_destination.IsOwned()) ||
               (m_dataSources && !m_dataSources.IsOwned());
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.OptionalForClient(m_destination);
        ar.Optional(m_dataSources);
        ar.Short(m_nCurrentConnectionType);
        ar.Short(m_nUnused);
    }

    NBHeld<CServerDbLocation> m_destination;
    NBHeld<CNBStringList> m_dataSources;
    int16_t m_nCurrentConnectionType = 0;
    // 1 as the server sends it; carries nothing.
    int16_t m_nUnused = 1;

protected:
    explicit CNBReqAdminWebDispServerDbConvDestPageResp(int16_t type) : CNBRequestResponse(type) {}
};

// As 323's answer: a web session gets its new destination and the
// data-source names, the administration program neither.
class CNBReqAdminBeginServDbConvDestConfigResp : public CNBReqAdminWebDispServerDbConvDestPageResp {
public:
    CNBReqAdminBeginServDbConvDestConfigResp()
        : CNBReqAdminWebDispServerDbConvDestPageResp(kMsgTypeAdminBeginServDbConvDestConfig) {}
    explicit CNBReqAdminBeginServDbConvDestConfigResp(const CNBRequest& request)
        : CNBReqAdminWebDispServerDbConvDestPageResp(request) {}
};

// Starts the conversion to a destination (a web session uses its working
// one).
class CNBReqAdminConvertServerDb : public CNBRequest {
public:
    CNBReqAdminConvertServerDb() : CNBRequest(kMsgTypeAdminConvertServerDb) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_destination);
    }

    CServerDbLocation m_destination;
};

// Ends a conversion: keep the converted database for the next start, or
// give up and release the server-database administrator lock.
class CNBReqAdminEndServDbConvProcess : public CNBRequest {
public:
    CNBReqAdminEndServDbConvProcess() : CNBRequest(kMsgTypeAdminEndServDbConvProcess) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bUseConverted);
        ar.Record(m_destination);
    }

    bool m_bUseConverted = false;
    CServerDbLocation m_destination;
};

using CNBReqAdminEndServDbConvProcessResp =
    CNBResponseWithoutMembers<kMsgTypeAdminEndServDbConvProcess>;
