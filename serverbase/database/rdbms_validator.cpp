#include "serverbase/database/rdbms_validator.h"

#include <QtSql/QSqlDatabase>
#include <atomic>

#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"

CRDBMSValidator::CRDBMSValidator(int16_t driverKind, const char* dataSource, const char* userName,
                                 const char* password, const char* hostName, const char* port)
    : m_strDataSource(dataSource),
      m_strUserName(userName),
      m_strPassword(password),
      m_strHostName(hostName),
      m_strPort(port),
      m_nDriverKind(driverKind) {}

CRDBMSValidator::~CRDBMSValidator() {
    Reset(false);
}

int16_t CRDBMSValidator::TestConnection() {
    int16_t result = kFailure;
    try {
        result = Open();
    } catch (...) {
        m_strMessage.Append(
            "An unknown exception occurred on the server while testing the RDBMS connections.");
        m_strMessage.Append("\r\n");
        result = kException;
    }
    Reset(false);
    return result;
}

int16_t CRDBMSValidator::Open() {
    int16_t type = kConnectionTypeNone;
    const char* missing = nullptr;
    if (m_nDriverKind == kKindODBC) {
        type = kConnectionTypeODBC;
        missing =
            "The QT ODBC Driver was not available.  Make sure that the RDBMS client libraries are "
            "installed.\r\n";
    } else if (m_nDriverKind == kKindOracle) {
        type = kConnectionTypeOracle;
        missing =
            "The QT OCI Driver was not available.  Make sure that the RDBMS client libraries are "
            "installed.\r\n";
    } else {
        m_strMessage.Append("An invalid RDBMS connection type was specified.\r\n");
        return kFailure;
    }
    const char* driver = GetQtDriverNameForConnectionType(type);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        m_strMessage.Append(missing);
        return kFailure;
    }
    // Each test its own name, so two tests at once never share a connection.
    static std::atomic<int32_t> s_nextTest{0};
    m_pDatabase = std::make_unique<CQtDbConnection>();
    m_bAdded = true;
    m_pDatabase->SetDriverName(driver);
    m_pDatabase->SetDataSource(m_strDataSource.GetText());
    m_pDatabase->SetUserName(m_strUserName.GetText());
    m_pDatabase->SetPassword(m_strPassword.GetText());
    if (type == kConnectionTypeOracle) {
        m_pDatabase->SetHostName(m_strHostName.GetText());
        m_pDatabase->SetPort(m_strPort.GetText());
    }
    m_pDatabase->SetConnectionName("TestRDBMS", ++s_nextTest);
    if (m_pDatabase->Initialize(false, false)) {
        m_strMessage.Append("The RDBMS connection was successful.\r\n");
        return kSuccess;
    }
    m_strMessage.AppendString(m_pDatabase->GetErrorText());
    m_strMessage.Append("\r\n\r\n");
    m_strMessage.Append("The RDBMS connection failed.\r\n");
    return kFailure;
}

void CRDBMSValidator::Reset(bool clearMessage) {
    if (m_pDatabase != nullptr) {
        m_pDatabase->Uninitialize();
        m_pDatabase.reset();
    }
    m_bAdded = false;
    m_strDataSource.Empty();
    m_strUserName.Empty();
    m_strPassword.Empty();
    m_nDriverKind = kKindODBC;
    if (clearMessage) {
        m_strMessage.Empty();
    }
}
