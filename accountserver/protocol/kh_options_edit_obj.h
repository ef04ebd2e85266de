#pragma once
// CKHOptionsEditObj: the account server's settings as the administration
// program edits them in one dialog (2100 reads them, 2101 stores them).
//
// Wire form: the options (CKHDbOptions); the location in use; the
// configured location, which the server takes from its next start; int32
// NT-system flag; the database support options; text the registry value
// "ValidatePooledConnectionMinutes". In memory the configured location comes
// first.

#include <cstdint>

#include "accountserver/protocol/kh_db_options.h"
#include "common/archive.h"
#include "common/nb_string.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"

class CNBPasswordOptions;
class CNBReqBuffer;

class CKHOptionsEditObj {
public:
    CKHOptionsEditObj() = default;
    virtual ~CKHOptionsEditObj() = default;
    CKHOptionsEditObj(const CKHOptionsEditObj&) = delete;
    CKHOptionsEditObj& operator=(const CKHOptionsEditObj&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Record(m_options);
        ar.Record(m_currentLocation);
        ar.Record(m_configuredLocation);
        ar.Long(m_nNTSystem);
        ar.Record(m_supportOptions);
        ar.Text(m_strValidatePooledConnectionMinutes);
    }

    // The password rules, then the validation period, which is trimmed
    // and may be blank; the first failure's text goes into message.
    bool Validate(CNBString& message);
    // Each count within 0..32 and the three character counts together at
    // most 32 (the length is not part of the sum).
    static bool ValidatePasswordRules(const CNBPasswordOptions& rules, CNBString& message);

    CKHDbOptions m_options;
    CServerDbLocation m_configuredLocation;
    CServerDbLocation m_currentLocation;
    int32_t m_nNTSystem = 0;
    CConfigDbSupportOptions m_supportOptions{false};
    CNBString m_strValidatePooledConnectionMinutes;
};
