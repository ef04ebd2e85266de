#pragma once
// The checks before the server switches to a server database location or
// converts into one: an RDBMS location must hold all of the server tables
// (or, as a conversion destination, hold them empty), carry the current
// owner-lock version and not be held by another server.
//
//     CServerDbLocationValidator validator(location);
//     if (validator.ValidateForChangeTo(true) != 0) { ... validator.GetMessage() ... }

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/nb_string.h"
#include "model/serverdb/server_db_location.h"

class CCurrentDBConnectionMgr;
class CNBStringList;
class CQtDbConnection;
class CTblGeneric;
class CTblMgr;

// What a server's database holds, as the checks see it. The issue server's
// is the default; the account server names its own tables.
struct SServerDbTableKind {
    using MakeTable = std::function<std::unique_ptr<CTblGeneric>()>;
    const char* const* requiredNames = nullptr;
    int32_t requiredCount = 0;
    const char* ownerLockVersion = "";
    // The tables a conversion destination must hold empty.
    std::vector<std::pair<const char*, MakeTable>> dataTables;
    // The table a location to change to must hold users in.
    MakeTable makeUsersTable;
    // The server's UUID for the in-use check.
    std::function<void(CNBString&)> getServerUUID;
    // Whether a partial set of tables is analysed for the issue server's
    // own report.
    bool analyzeMissing = false;
};
// The issue server's tables.
const SServerDbTableKind& IssueServerDbTableKind();

class CServerDbLocationValidator {
public:
    // The kind is not owned and must outlive the validator.
    explicit CServerDbLocationValidator(const CServerDbLocation& location,
                                        const SServerDbTableKind& kind = IssueServerDbTableKind());

    // 0 usable, 1 error, 2 no server tables, 3 held by another server, 4
    // some tables missing, 5 the connection did not open.
    int16_t ValidateForChangeTo(bool checkOtherServer);
    // 0 usable, 1 error, 2 no server tables, 3 some tables missing, 4 the
    // connection did not open, 6 tables holding data.
    int16_t ValidateForConvDest(const CServerDbLocation& current);

    // Initializes and opens the table unless it is open already; empty when
    // it has no first row. With release it is closed and uninitialized
    // again. A failure's sentence is appended to message.
    static bool CheckTableEmpty(CCurrentDBConnectionMgr* connectionMgr, CTblMgr& manager,
                                bool release, bool& empty, CNBString& message);
    bool CheckServerUsersPresent(CCurrentDBConnectionMgr* connectionMgr);
    // 0, 1 or 6 as ValidateForConvDest answers.
    int16_t CheckServerTablesEmpty(CCurrentDBConnectionMgr* connectionMgr);

    const CNBString& GetMessage() const { return m_strMessage; }
    const CServerDbLocation& GetLocation() const { return m_location; }

private:
    // The connection to the location; false with the reason in errorText.
    bool OpenConnection(CQtDbConnection& connection, CCurrentDBConnectionMgr& connectionMgr,
                        const char* description, CNBString& errorText);
    // The RDBMS options, the owner lock ("7.0") and, when asked, the in-use
    // check: 0, 1 with the failure's text, or 3 when another server holds it.
    int16_t CheckIdentity(CQtDbConnection& connection, CCurrentDBConnectionMgr& connectionMgr,
                          bool checkOtherServer);
    // What one validation says when the server tables are not all there.
    struct SPresenceTexts {
        int16_t connectionCode;
        const char* connectionFailure;
        const char* countFailure;
        int16_t missingCode;
        const char* missingLead;
    };
    static constexpr int16_t kAllPresent = -1;
    // Opens the connection and counts the server tables: kAllPresent, or
    // the code to answer with its message.
    int16_t CheckTablesPresent(CQtDbConnection& connection, CCurrentDBConnectionMgr& connectionMgr,
                               const char* description, const SPresenceTexts& texts);

    CServerDbLocation m_location;
    CNBString m_strMessage;
    const SServerDbTableKind& m_kind;
};

// A bare name becomes a folder under base; any other directory stays as it is.
void ResolveServerDbDirectory(CNBString& result, const char* directory, const char* base);
// No ':', '/' or '\'.
bool IsBareName(const char* text);
// This server's UUID.
void GetServerUUIDText(CNBString& target);
