#pragma once
// A one-shot test of an RDBMS connection definition before it is saved: can
// the server open a database with that driver, data source and login?
//
//     CRDBMSValidator validator(0, "NimbraDb", "nimbra", password, "", "");
//     if (validator.TestConnection() != 0) { ... validator.GetMessage() ... }
//
// The connection opens through CQtDbConnection, so the login reaches the
// driver in the same quoted form as every other connection's.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"

class CQtDbConnection;

class CRDBMSValidator {
public:
    // The stored driver kinds of a connection definition.
    enum : int16_t { kKindODBC = 0, kKindOracle = 1 };
    enum : int16_t { kSuccess = 0, kFailure = 1, kException = 2 };

    CRDBMSValidator(int16_t driverKind, const char* dataSource, const char* userName,
                    const char* password, const char* hostName, const char* port);
    virtual ~CRDBMSValidator();
    CRDBMSValidator(const CRDBMSValidator&) = delete;
    CRDBMSValidator& operator=(const CRDBMSValidator&) = delete;

    // 0 success, 1 failure, 2 exception; the message explains. Resets the
    // validator afterwards, keeping the message.
    int16_t TestConnection();
    void Reset(bool clearMessage);

    const CNBString& GetMessage() const { return m_strMessage; }

private:
    int16_t Open();

    std::unique_ptr<CQtDbConnection> m_pDatabase;
    CNBString m_strDataSource;
    CNBString m_strUserName;
    CNBString m_strPassword;
    CNBString m_strHostName;
    CNBString m_strPort;
    CNBString m_strMessage;
    int16_t m_nDriverKind;
    bool m_bAdded = false;
};
