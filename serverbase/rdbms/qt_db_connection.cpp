/*
 * Opens a Qt SQL connection under a process-unique name, checks that the database behind it is the
 * expected one, and runs transactions, cached statements and table look-ups on it. Initialize
 * builds the connection text, registers and opens the connection, then reads the RDBMSOPTNS table,
 * whose vendor and UUID steer later calls. State hangs on one flag, m_bHeld: while it is set Qt
 * knows the connection by m_strConnectionName, and Uninitialize undoes both. Within a PostgreSQL
 * transaction writes may be queued; GetDatabase, PreparedQuery, an uncached TableRecord and
 * CommitTransaction send them first, so order is kept. Text is Windows-1252 outside and Unicode
 * inside Qt, and ToQt and FromQt convert at the border.
 */
#include "serverbase/rdbms/qt_db_connection.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/codepage.h"
#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/string_list.h"
#include "common/sync/mutex_mgr.h"
#include "serverbase/tables/connection_types.h"

namespace {

// Commits that succeeded through CommitTransaction, over all connections. It orders no other data,
// so relaxed access is enough.
std::atomic<int64_t> g_nCommits{0};

// Guards choosing a connection name and adding it to Qt's connections, so
// two connections opening at once never pick the same name.
CNBMutex& NamingMutex() {
    // Made on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static CNBMutex mutex;
    return mutex;
}

// Qt takes the first thread that makes one of its objects for its main thread
// and keeps the SQL plug-in loaders there. Were that a worker that opens a
// connection and ends (an RDBMS test, a loader), the real main thread's Qt data
// would later belong to nothing and never be freed. Meeting Qt here, while the
// program starts on its main thread, settles that before any worker runs.
[[maybe_unused]] const bool g_bQtMainThreadSet = QThread::currentThread() != nullptr;

// A null text becomes an empty string, so callers may pass optional texts straight through.
QString ToQt(const char* text) {
    return QString::fromStdString(Cp1252ToUtf8(text != nullptr ? text : ""));
}

std::string FromQt(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// An empty part is found in any text, even an empty one. The casts to unsigned char keep bytes
// from 0x80 up from turning negative where char is signed.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && Cp1252ToLower(static_cast<unsigned char>(text[i + k])) ==
                                      Cp1252ToLower(static_cast<unsigned char>(part[k]))) {
            ++k;
        }
        if (k == part.size()) {
            return true;
        }
    }
    return false;
}

// Whether the data source would reach the ODBC driver manager as more than
// a data source's name.
bool IsConnectionString(std::string_view dataSource) {
    // "Sales" is a plain name, while "a;b", "driver=x" and "C:\x.DSN" all count as more, since the
    // words are matched without regard to case. BuildDatabaseName relies on this: past its check
    // the name holds none of these.
    return dataSource.find_first_of(";{}") != std::string_view::npos ||
           ContainsNoCase(dataSource, "DRIVER=") || ContainsNoCase(dataSource, "FILEDSN=") ||
           ContainsNoCase(dataSource, ".dsn");
}

bool ConnectionStringsAllowed() {
    // The settings are loaded anew on each call, so a change counts from the next open. Nothing
    // but the exact text "1" allows connection strings; a value that cannot be got counts as a
    // refusal.
    CNBRegistry settings(NBProgram::kIssueServer);
    settings.Load();
    CNBString value;
    return settings.GetValue(CNBString("AllowRDBMSConnectionStrings"), value, 0) && value == "1";
}

// An ODBC attribute value the driver manager reads as one value whatever it
// holds.
std::string BraceQuoted(std::string_view value) {
    // A closing brace inside the value is doubled so that it does not end the quoting: a}b;c
    // becomes {a}}b;c}.
    std::string quoted = "{";
    for (const char c : value) {
        quoted += c;
        if (c == '}') {
            quoted += '}';
        }
    }
    quoted += '}';
    return quoted;
}

std::string ErrorText(const QSqlError& error) {
    return FromQt(error.text());
}

// A value as the option tables read it: trailing white space removed.
std::string OptionText(const QVariant& value) {
    // Strips every trailing byte up to the space, control characters included, so "Y  " from a
    // padded column compares equal to "Y". Without the unsigned cast a final accented letter could
    // count as negative and be cut off too.
    std::string text = FromQt(value.toString());
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.pop_back();
    }
    return text;
}

// The match is exact, case included. Any other text gives kVendorUnknown, which ReadRDBMSOptions
// refuses.
int16_t VendorFromText(const std::string& text) {
    if (text == "SQL Server") {
        return kVendorSQLServer;
    }
    if (text == "Oracle") {
        return kVendorOracle;
    }
    if (text == "PostgreSQL") {
        return kVendorPostgreSQL;
    }
    return kVendorUnknown;
}

// The option numbers of RDBMSOPTNS.
enum : int32_t { kOptionVendor = 1, kOptionForwardOnly = 2, kOptionConnUUID = 3 };

const char* const kChangedOnOpen =
    "The server failed to initialize a connection for %s. The destination RDBMS database was "
    "changed in the ODBC manager.";

// The text with its one "%s" replaced.
std::string WithName(const char* pattern, const std::string& name) {
    // The name is put in as plain text and not scanned again, so a percent sign in a data source's
    // name does no harm, as it could in a printf format.
    std::string text = pattern;
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, name);
    }
    return text;
}

// The ODBC driver sets the process's locale while it connects, so two
// connections opened at once free each other's locale texts: opens take
// turns. Each is bounded by the login time-out set on it, so a turn comes.
bool OpenOneAtATime(QSqlDatabase& database) {
    static std::mutex opening;
    const std::lock_guard<std::mutex> turn(opening);
    return database.open();
}

// How a database's tables stand to a name, ignoring case: whether one has
// it as its unqualified name, and how many contain it.
struct SQtTableMatches {
    // For the name "users" and the tables dbo.USERS and dbo.USERSET, named is true and containing
    // is 2.
    bool named = false;
    int32_t containing = 0;
};

SQtTableMatches MatchQtTables(const QStringList& tables, const QString& name) {
    SQtTableMatches matches;
    for (const QString& table : tables) {
        // Cuts the schema off: "dbo.USERS" gives "USERS". Without a dot lastIndexOf returns -1, so
        // mid starts at 0 and keeps the whole name.
        const QString unqualified = table.mid(table.lastIndexOf('.') + 1);
        matches.named = matches.named || unqualified.compare(name, Qt::CaseInsensitive) == 0;
        matches.containing += table.contains(name, Qt::CaseInsensitive) ? 1 : 0;
    }
    return matches;
}

}  // namespace

struct CQtDbConnection::Impl {
    // A bound on the statements kept: past it they are all prepared afresh.
    static constexpr size_t kMaxPreparedQueries = 256;

    // Copies of a QSqlDatabase share one connection, so this handle has to be let go before Qt can
    // remove the connection.
    QSqlDatabase m_database;
    // Whether m_database is registered under the connection's name.
    bool m_bHeld = false;
    // Asking the driver for a table's columns is a catalogue query, and
    // preparing a statement a round trip to parse it and one to drop it:
    // both are kept for as long as the connection stays open.
    std::map<QString, QSqlRecord> m_tableRecords;
    // Keyed by the exact statement text. The map owns the queries, and the pointers PreparedQuery
    // hands out last only as long as their entries.
    std::map<QString, std::unique_ptr<QSqlQuery>> m_preparedQueries;

    // The values stand in the order of the statement's placeholders. The callback is the only way
    // the one who queued the write learns why it failed, since by then QueueWrite has long
    // returned.
    struct SWaitingWrite {
        QString statement;
        std::vector<QVariant> values;
        WriteFailed failed;
    };
    // Kept in the order queued, which is the order they are sent in.
    std::vector<SWaitingWrite> m_waitingWrites;
    bool m_bInTransaction = false;
    bool m_bDeferring = false;
    // Stays set after a failure until DeferWrites or ForgetDeferredWrites clears it, so a failure
    // met while sending for some other call is still seen by SendDeferredWrites and
    // CommitTransaction.
    bool m_bDeferredWriteFailed = false;

    // The write's report told, the deferral over.
    bool Fail(SWaitingWrite& write, const QSqlError& error) {
        // The flags are set before the callback runs, so code in it already finds the deferral
        // ended. A default-made error reaches the callback where no statement was refused but a
        // result or its row count was not as expected.
        m_bDeferring = false;
        m_bDeferredWriteFailed = true;
        write.failed(error);
        return false;
    }
};

CQtDbConnection::CQtDbConnection() : m_pImpl(std::make_unique<Impl>()) {}

CQtDbConnection::~CQtDbConnection() {
    if (m_pImpl->m_bHeld) {
        Uninitialize();
    }
}

void CQtDbConnection::SetConnectionName(const char* text, int32_t number) {
    // Gives "Main_3" for "Main" and 3, and Initialize may add a further number. Uninitialize
    // removes the Qt connection by this name, so it must not be changed while the connection is
    // held.
    m_strConnectionName.Assign(text);
    m_strConnectionName.Append("_");
    m_strConnectionName.AppendInt(number);
}

QSqlDatabase* CQtDbConnection::GetDatabase() {
    // The caller may run its own statements on the handle, and these must come after the writes
    // already queued. DatabaseHandle gives the same pointer without sending them.
    SendWaitingWrites();
    return DatabaseHandle();
}

QSqlDatabase* CQtDbConnection::DatabaseHandle() {
    // The pointer is to a member, so it lasts no longer than this object. It is null until
    // Initialize has registered the connection and again after Uninitialize.
    return m_pImpl->m_bHeld ? &m_pImpl->m_database : nullptr;
}

QSqlRecord CQtDbConnection::TableRecord(const QString& table, bool afresh) {
    // Without a connection the answer is an empty record, the same as for a table the driver
    // reports no columns for.
    if (!m_pImpl->m_bHeld) {
        return QSqlRecord();
    }
    auto& records = m_pImpl->m_tableRecords;
    if (const auto found = records.find(table); found != records.end()) {
        if (!afresh) {
            return found->second;
        }
        // Dropped before asking again, so if the table is gone by now no old record is left
        // behind.
        records.erase(found);
    }
    SendWaitingWrites();
    QSqlRecord record = m_pImpl->m_database.record(table);
    // An empty record is not kept, so a table created later is found at the next call.
    if (!record.isEmpty()) {
        records.emplace(table, record);
    }
    return record;
}

// Returns a query owned by the cache, or null with the error filled in. The pointer ends when the
// statement is forgotten, when ForgetSchema runs or when the full cache is emptied, so a caller
// must not hold it across another call of this method.
QSqlQuery* CQtDbConnection::PreparedQuery(const QString& statement, QSqlError& error) {
    if (!m_pImpl->m_bHeld) {
        error = QSqlError("", "The connection is not open.", QSqlError::ConnectionError);
        return nullptr;
    }
    // Must come before the look-up: sending runs through this method too and may add, erase or
    // clear entries. That inner call finds the queue already emptied and returns at once, so the
    // two do not recurse further.
    SendWaitingWrites();
    auto& queries = m_pImpl->m_preparedQueries;
    if (const auto found = queries.find(statement); found != queries.end()) {
        return found->second.get();
    }
    // With 256 statements kept, the next new one empties the cache and becomes its only entry.
    // Statements already kept are found above and do not get here.
    if (queries.size() >= Impl::kMaxPreparedQueries) {
        queries.clear();
    }
    auto query = std::make_unique<QSqlQuery>(m_pImpl->m_database);
    if (!query->prepare(statement)) {
        error = query->lastError();
        return nullptr;
    }
    // Reached only after a successful prepare, so a statement the server refused is prepared again
    // the next time it is asked for.
    return queries.emplace(statement, std::move(query)).first->second.get();
}

void CQtDbConnection::ForgetPreparedQuery(const QString& statement) {
    // Destroys the query, so its error must be read before this call. An unknown statement is
    // ignored.
    m_pImpl->m_preparedQueries.erase(statement);
}

void CQtDbConnection::ForgetSchema() {
    // Both caches depend on the tables' layout, so both go together once that may have changed.
    // Pointers from PreparedQuery end here.
    m_pImpl->m_preparedQueries.clear();
    m_pImpl->m_tableRecords.clear();
}

void CQtDbConnection::DeferWrites() {
    // Deferral starts only inside a running transaction on PostgreSQL, so the options must have
    // been read and StartTransaction called first. In all other cases the flag becomes false and
    // IsDeferringWrites tells the caller so.
    m_pImpl->m_bDeferring =
        m_pImpl->m_bHeld && m_pImpl->m_bInTransaction && m_options.m_nVendor == kVendorPostgreSQL;
    m_pImpl->m_bDeferredWriteFailed = false;
}

bool CQtDbConnection::IsDeferringWrites() const {
    return m_pImpl->m_bDeferring;
}

void CQtDbConnection::QueueWrite(const QString& statement, std::vector<QVariant> values,
                                 WriteFailed failed) {
    // Nothing is sent or checked here, not even whether a deferral is on. Each write must change
    // exactly one row, because SendWaitingWrites takes any other count as a failure.
    m_pImpl->m_waitingWrites.push_back({statement, std::move(values), std::move(failed)});
}

bool CQtDbConnection::SendDeferredWrites() {
    // Reports failures of the whole deferral, also of writes that an earlier GetDatabase or
    // PreparedQuery sent. The failure flag is left set, so CommitTransaction can tell that this
    // failure is not a new one.
    SendWaitingWrites();
    m_pImpl->m_bDeferring = false;
    return !m_pImpl->m_bDeferredWriteFailed;
}

// Tries several writes as one message first, and falls back to one at a time if that message
// cannot be prepared or run. A single write goes straight to the second way and so gains from the
// statement cache.
void CQtDbConnection::SendWaitingWrites() {
    Impl& impl = *m_pImpl;
    if (impl.m_waitingWrites.empty()) {
        return;
    }
    // Taken first: the statements below pass here again.
    std::vector<Impl::SWaitingWrite> writes;
    // After the swap the writes belong to this call alone: those behind a failed one are dropped
    // with the local list and not queued again.
    writes.swap(impl.m_waitingWrites);
    if (writes.size() > 1) {
        // The driver sends a text of several statements, its values in
        // place, as one message; inserts in a row into one table go as one
        // statement of several rows, which the server plans once.
        QStringList statements;
        // The index of the first write in each joined statement. Writes A, A, B, with A an insert,
        // give two statements and the indexes 0 and 2.
        std::vector<size_t> firsts;
        for (size_t i = 0; i < writes.size(); ++i) {
            const QString& statement = writes[i].statement;
            // The last such text is taken, so what follows it is the row of values. It gives -1
            // when absent, which the test for values > 0 below turns away.
            const qsizetype values = statement.lastIndexOf(" VALUES (");
            if (i > 0 && statement == writes[i - 1].statement && values > 0 &&
                statement.startsWith("INSERT INTO ")) {
                // The 8 skips " VALUES " and keeps the bracket, so "INSERT INTO T (c) VALUES (?)"
                // queued twice becomes "INSERT INTO T (c) VALUES (?), (?)". The test above
                // compares with the previous write's own text, as the joined one has already
                // grown.
                statements.back() += ", " + statement.mid(values + 8);
                continue;
            }
            firsts.push_back(i);
            statements << statement;
        }
        QSqlQuery query(impl.m_database);
        query.setForwardOnly(true);
        bool ran = query.prepare(statements.join("; "));
        // Binding goes by position. Joining kept the writes in order, so their values laid end to
        // end match the placeholders of the whole message.
        for (const Impl::SWaitingWrite& write : writes) {
            for (const QVariant& value : write.values) {
                query.addBindValue(value);
            }
        }
        if (ran && query.exec()) {
            // One result per statement, one row for each write it holds.
            for (size_t k = 0; k < firsts.size(); ++k) {
                // For indexes 0 and 2 out of three writes the first statement must report 2 - 0 =
                // 2 rows and the last 3 - 2 = 1.
                const size_t rows =
                    (k + 1 < firsts.size() ? firsts[k + 1] : writes.size()) - firsts[k];
                // After exec the first statement's result is the current one, so nextResult is
                // called only from the second on.
                if ((k > 0 && !query.nextResult()) ||
                    query.numRowsAffected() != static_cast<int>(rows)) {
                    // The row count covers the joined statement as a whole, so the failure is told
                    // to the first write in it, standing for the rest.
                    impl.Fail(writes[firsts[k]], QSqlError());
                    return;
                }
            }
            return;
        }
        // The driver put the transaction back as it stood before the
        // message; run one at a time, the failing write fails on its own as
        // it would have without the deferral, and a failure that was not a
        // write's leaves them all written.
    }
    for (Impl::SWaitingWrite& write : writes) {
        QSqlError error;
        QSqlQuery* query = PreparedQuery(write.statement, error);
        if (query == nullptr) {
            impl.Fail(write, error);
            return;
        }
        for (size_t i = 0; i < write.values.size(); ++i) {
            // Bound by position, so the values left from an earlier use of the kept query are
            // replaced.
            query->bindValue(static_cast<int>(i), write.values[i]);
        }
        if (!query->exec()) {
            // Copied first, because forgetting the statement destroys the query that holds the
            // error.
            error = query->lastError();
            ForgetPreparedQuery(write.statement);
            impl.Fail(write, error);
            return;
        }
        if (query->numRowsAffected() != 1) {
            impl.Fail(write, QSqlError());
            return;
        }
    }
}

void CQtDbConnection::ForgetDeferredWrites() {
    // The writes are dropped unsent and their callbacks are not called, so this fits only where
    // the transaction is over or given up.
    m_pImpl->m_waitingWrites.clear();
    m_pImpl->m_bDeferring = false;
    m_pImpl->m_bDeferredWriteFailed = false;
}

std::string RDBMSDataSourceDisplayName(const char* dataSource) {
    // A connection string can carry a login, so messages show a fixed text in its place. A plain
    // data source name is shown as it is, and null as empty.
    const char* text = dataSource != nullptr ? dataSource : "";
    return IsConnectionString(text) ? std::string("(connection string)") : std::string(text);
}

std::string CQtDbConnection::DisplayName() const {
    return RDBMSDataSourceDisplayName(m_strDataSource.GetText());
}

// Makes the ODBC text: data source Sales, user bob and password p}w give Sales;UID=bob;PWD={p}}w}.
// An empty user or password is left out. On false the reason is in m_strErrorText and databaseName
// is untouched.
bool CQtDbConnection::BuildDatabaseName(std::string& databaseName) {
    const std::string dataSource = m_strDataSource.GetText();
    std::string credentials;
    if (!m_strUserName.IsEmpty()) {
        // The PostgreSQL driver keeps a quoted user name's braces, so only
        // a name that needs quoting to stay one value gets them.
        const std::string_view user = m_strUserName.GetText();
        credentials += ";UID=";
        credentials += user.find_first_of(";{}") != std::string_view::npos ? BraceQuoted(user)
                                                                           : std::string(user);
    }
    if (!m_strPassword.IsEmpty()) {
        // The password is put in braces whatever it holds, unlike the user name, so a ';' in it
        // does not start a new attribute.
        credentials += ";PWD=" + BraceQuoted(m_strPassword.GetText());
    }
    if (IsConnectionString(dataSource)) {
        if (!ConnectionStringsAllowed()) {
            m_strErrorText.Assign(
                "Unable to open the database connection because the data source name holds ';', "
                "'{', '}', \"DRIVER=\", \"FILEDSN=\" or \".dsn\", and the server setting "
                "AllowRDBMSConnectionStrings does not allow connection strings.");
            return false;
        }
        // The driver takes such a data source as it is and the login after it.
        databaseName = dataSource + credentials;
        return true;
    }
    // Qt's ODBC driver reads a "DRIVER=" or "SERVER=" as a whole connection
    // string without the "DSN=" it otherwise puts first.
    // The name holds no ';', '{' or '}' and goes as it is: the driver looks
    // a quoted name up with its braces.
    const std::string quoted = dataSource + credentials;
    // Qt's ODBC driver opens any text holding ".dsn" as a file data source,
    // quoted or not, so such a login cannot be passed on safely.
    if (ContainsNoCase(quoted, ".dsn")) {
        // A data source holding ".dsn" has already left through the branch above, so a match here
        // comes from the login.
        m_strErrorText.Assign(
            "Unable to open the database connection because the user name or password holds "
            "\".dsn\": Qt's ODBC driver would open the whole connection text as a file data "
            "source instead of the data source named.");
        return false;
    }
    // The login is searched too: a password xserver=1 would make Qt leave out its own "DSN=", so
    // the text becomes DSN=Sales;UID=bob;PWD={xserver=1}.
    databaseName = ContainsNoCase(quoted, "DRIVER=") || ContainsNoCase(quoted, "SERVER=")
                       ? "DSN=" + quoted
                       : quoted;
    return true;
}

// Closes what is held, registers and opens anew, then compares the database's UUID with the
// expected one. With checkUUID false it stops after opening and does not read RDBMSOPTNS, so an
// ODBC connection keeps the vendor it had before.
bool CQtDbConnection::Initialize(bool checkUUID, bool logFailure) {
    try {
        if (m_pImpl->m_bHeld) {
            Uninitialize();
            if (m_pImpl->m_bHeld) {
                return false;
            }
        }
        // A type of 0 means the name is not one of the known drivers, and it is then handed to Qt
        // as it stands.
        const int16_t type = GetConnectionTypeForQtDriverName(m_strDriverName.GetText());
        const QString driver =
            type != 0 ? QString(GetQtDriverNameForConnectionType(type)) : ToQt(m_strDriverName);
        if (!QSqlDatabase::drivers().contains(driver)) {
            m_strErrorText.Assign("Unable to locate the database driver ");
            m_strErrorText.Append(type == kConnectionTypeOracle ? "Oracle Native" : "ODBC");
            m_strErrorText.Append(
                ". The plugin library may be missing or unsupported.  Make sure that the RDBMS "
                "client libraries have been correctly installed.");
            return false;
        }
        std::string databaseName;
        if (type == kConnectionTypeOracle) {
            // Oracle is addressed by host, port and service, as in //dbhost:1521/SALES. The login
            // is left out here and set on the database object further down.
            databaseName = std::string("//") + m_strHostName.GetText() + ":" + m_strPort.GetText() +
                           "/" + m_strDataSource.GetText();
            // These hold when the options table is not read. When it is, ReadRDBMSOptions replaces
            // the whole of m_options.
            m_options.m_bForwardOnly = true;
            m_options.m_nVendor = kVendorOracle;
        } else if (!BuildDatabaseName(databaseName)) {
            if (logFailure) {
                LogServerMessage(kLogError, m_strErrorText);
            }
            return false;
        }
        {
            // The lock spans both the search for a free name and addDatabase; released between
            // them, two threads could settle on the same name, and Qt would replace the first
            // connection with the second.
            CNBMutexMgr guard(&NamingMutex(), true);
            if (!guard.GetLock(-1)) {
                return false;
            }
            const QString base = ToQt(m_strConnectionName);
            QString candidate = base;
            // With Main_3 taken, Main_3_1 is tried, then Main_3_2 and so on.
            for (int32_t counter = 1; QSqlDatabase::contains(candidate); ++counter) {
                candidate = base + "_" + QString::number(counter);
            }
            // The name found is written back because Uninitialize removes the connection by it.
            m_strConnectionName.Assign(FromQt(candidate).c_str());
            m_pImpl->m_database = QSqlDatabase::addDatabase(driver, candidate);
            // Set as soon as Qt knows the name, so that Uninitialize cleans up after any failure
            // from here on.
            m_pImpl->m_bHeld = true;
        }
        KeepNumericLocaleC();
        QSqlDatabase& database = m_pImpl->m_database;
        if (!database.isValid()) {
            Uninitialize();
            m_strErrorText.Assign("Adding the sql database connection failed. ");
            if (logFailure) {
                LogServerMessage(kLogError, m_strErrorText);
            }
            return false;
        }
        // The text was put together in Windows-1252, so it is converted as a whole before Qt gets
        // it.
        database.setDatabaseName(QString::fromStdString(Cp1252ToUtf8(databaseName)));
        if (type == kConnectionTypeOracle) {
            // The Oracle driver takes the login apart from the name.
            database.setUserName(ToQt(m_strUserName));
            database.setPassword(ToQt(m_strPassword));
            database.setHostName(ToQt(m_strHostName));
            database.setPort(ToQt(m_strPort).toInt());
        } else {
            // Bounded, so a server that stops answering cannot hold a caller
            // (and the pool's lock) for ever.
            database.setConnectOptions("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15");
        }
        // Overwrites the local copy, which may hold the password, now that the database object has
        // its own.
        databaseName.assign(databaseName.size(), '\0');
        if (!OpenOneAtATime(database)) {
            m_strErrorText.Assign("Opening the database connection failed. ");
            m_strErrorText.Append(ErrorText(database.lastError()).c_str());
            if (logFailure) {
                LogServerMessage(kLogError, m_strErrorText);
            }
            // Comes after the driver's error has been copied, since the handle that holds it is
            // let go here.
            Uninitialize();
            return false;
        }
        if (!checkUUID) {
            return true;
        }
        CNBString optionsError;
        if (!ReadRDBMSOptions(m_options, optionsError, logFailure)) {
            // The connection stays held and open on this path, unlike after a UUID mismatch. The
            // next Initialize, Uninitialize or the destructor closes it.
            m_strErrorText.Assign(
                WithName("The server was unable to initialize the connection: %s.  ", DisplayName())
                    .c_str());
            m_strErrorText.AppendString(optionsError);
            if (logFailure) {
                LogServerMessage(kLogWarning, m_strErrorText);
            }
            return false;
        }
        // The first open with no expected UUID takes the one it finds. From then on this object
        // accepts only that database, so a data source later pointed elsewhere is noticed at the
        // next Initialize.
        if (m_strExpectedUUID.IsEmpty()) {
            m_strExpectedUUID.AssignString(m_options.m_strConnUUID);
            return true;
        }
        if (m_strExpectedUUID.Equals(m_options.m_strConnUUID)) {
            return true;
        }
        m_strErrorText.Assign(WithName(kChangedOnOpen, DisplayName()).c_str());
        // Logged even when logFailure is false, which silences the other failures above.
        LogServerMessage(kLogSevereError, m_strErrorText);
        // Another database behind the name: nothing may work on it.
        Uninitialize();
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbConnection::ProtectedInitialize");
        return false;
    }
}

// Calling this when nothing is held does nothing. The order matters: queries go first, then the
// connection is closed, the handle dropped and the name removed.
void CQtDbConnection::Uninitialize() {
    if (!m_pImpl->m_bHeld) {
        return;
    }
    try {
        // Kept statements hold the connection's handles.
        ForgetSchema();
        // Writes still waiting are lost here without a report, so a transaction must be committed
        // before the connection is given up.
        ForgetDeferredWrites();
        m_pImpl->m_bInTransaction = false;
        if (m_pImpl->m_database.isOpen()) {
            m_pImpl->m_database.close();
        }
        // Qt removes a connection quietly only once no handle to it is left.
        m_pImpl->m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(ToQt(m_strConnectionName));
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbConnection::Uninitialize");
        m_pImpl->m_database = QSqlDatabase();
    }
    // Reached after an exception too, so the object can be initialized again. Should Qt still hold
    // the old name, Initialize takes the next free number.
    m_pImpl->m_bHeld = false;
}

bool CQtDbConnection::IsOpen() {
    return m_pImpl->m_bHeld && m_pImpl->m_database.isOpen();
}

// Takes the QSqlDatabase method to call, so starting, committing and rolling back share one way of
// reporting. Without a held connection it returns false and leaves the error text as it was.
bool CQtDbConnection::RunTransactionStep(bool (QSqlDatabase::*step)(), const char* failure) {
    if (!m_pImpl->m_bHeld) {
        return false;
    }
    QSqlDatabase& database = m_pImpl->m_database;
    if ((database.*step)()) {
        return true;
    }
    m_strErrorText.Assign(failure);
    m_strErrorText.Append(ErrorText(database.lastError()).c_str());
    LogServerMessage(kLogError, m_strErrorText);
    return false;
}

bool CQtDbConnection::StartTransaction() {
    // Writes left from before must not slip into the new transaction. This also ends any deferral,
    // so DeferWrites has to be called after StartTransaction.
    ForgetDeferredWrites();
    m_pImpl->m_bInTransaction =
        RunTransactionStep(&QSqlDatabase::transaction, "Unable to start transaction. ");
    return m_pImpl->m_bInTransaction;
}

bool CQtDbConnection::CommitTransaction() {
    // A write still waiting that fails makes the commit a rollback.
    const bool failedBefore = m_pImpl->m_bDeferredWriteFailed;
    SendWaitingWrites();
    if (m_pImpl->m_bDeferredWriteFailed && !failedBefore) {
        RollbackTransaction();
        // Set after the rollback, which writes its own text when it fails.
        m_strErrorText.Assign("Unable to commit transaction. A deferred write failed.");
        return false;
    }
    const bool committed =
        RunTransactionStep(&QSqlDatabase::commit, "Unable to commit transaction. ");
    ForgetDeferredWrites();
    m_pImpl->m_bInTransaction = false;
    if (committed) {
        // Counted only once the driver has confirmed the commit.
        g_nCommits.fetch_add(1, std::memory_order_relaxed);
    }
    return committed;
}

// Statements run outside CommitTransaction are not in this count, so it measures transactions and
// not writes.
int64_t NBRdbmsCommits() {
    return g_nCommits.load(std::memory_order_relaxed);
}

bool CQtDbConnection::RollbackTransaction() {
    // Writes not yet sent would be undone anyway, so they are dropped and their callbacks not
    // called.
    ForgetDeferredWrites();
    m_pImpl->m_bInTransaction = false;
    return RunTransactionStep(&QSqlDatabase::rollback, "Unable to rollback transaction. ");
}

// Tests the connection as it stands and does not reopen it. The query proves that the server
// answers and RDBMSOPTNS can be read, and its result shows whether the database is still the
// expected one.
bool CQtDbConnection::TestConnection() {
    try {
        if (!IsOpen()) {
            m_strErrorText.Assign(
                WithName("The server was unable to connect to the database for connection: %s.  "
                         "Check your connection settings. ",
                         DisplayName())
                    .c_str());
            return false;
        }
        QSqlQuery query(m_pImpl->m_database);
        if (!query.exec("select OptValue from RDBMSOPTNS where OptDesc = 'ConnUUID'")) {
            m_strErrorText.Assign(
                WithName("The server was unable to connect to the database for connection: %s.  "
                         "Check your connection settings. ",
                         DisplayName())
                    .c_str());
            m_strErrorText.Append(ErrorText(query.lastError()).c_str());
            return false;
        }
        if (!m_strExpectedUUID.IsEmpty() && query.next()) {
            const std::string stored = OptionText(query.value(0));
            // A missing row or an empty value passes, as there is nothing to compare. Only a
            // different UUID fails the test.
            if (!stored.empty() && stored != m_strExpectedUUID.GetText()) {
                m_strErrorText.Assign(
                    WithName("The server failed to test a connection for %s. The destination "
                             "RDBMS database was changed in the ODBC manager.",
                             DisplayName())
                        .c_str());
                m_strErrorText.Append(ErrorText(query.lastError()).c_str());
                return false;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbConnection::TestConnection");
        return false;
    }
}

// Reads the options and, where the database has no UUID yet, creates and stores one, so the login
// may need the right to write to RDBMSOPTNS.
bool CQtDbConnection::ReadRDBMSOptions(CRDBMSOptions& options, CNBString& errorText,
                                       bool logFailures) {
    if (!IsOpen()) {
        errorText.Assign("There was an error initializing the RDBMSOPTNS table.");
        return false;
    }
    QSqlQuery query(m_pImpl->m_database);
    query.setForwardOnly(true);
    if (!query.exec("SELECT IDRECORD, OptValue FROM RDBMSOPTNS")) {
        if (logFailures) {
            LogServerMessage(kLogSevereError, ErrorText(query.lastError()).c_str());
        }
        errorText.Assign("The RDBMSOPTNS table was missing or invalid.");
        return false;
    }
    // Filled apart from the caller's options, which are replaced only at the end, so a failure on
    // the way leaves them unchanged.
    CRDBMSOptions read;
    bool anyRow = false;
    bool uuidRow = false;
    while (query.next()) {
        anyRow = true;
        const std::string value = OptionText(query.value(1));
        switch (query.value(0).toInt()) {
            case kOptionVendor:
                read.m_nVendor = VendorFromText(value);
                break;
            case kOptionForwardOnly:
                // Any value but "Y", lower-case "y" included, means false.
                read.m_bForwardOnly = value == "Y";
                break;
            case kOptionConnUUID:
                // Remembers that the row exists even if its value is empty, which decides between
                // UPDATE and INSERT below.
                uuidRow = true;
                read.m_strConnUUID.Assign(value.c_str());
                break;
            default:
                break;
        }
    }
    // A table without rows gets the same message as one that cannot be read.
    if (!anyRow) {
        errorText.Assign("The RDBMSOPTNS table was missing or invalid.");
        return false;
    }
    if (read.m_nVendor == kVendorUnknown) {
        errorText.Assign("An unsupported vendor type was encountered in the RDBMSOPTNS table.");
        return false;
    }
    if (read.m_strConnUUID.IsEmpty()) {
        // Braces and capitals fix one form of the text, which matters because TestConnection
        // compares it character by character.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        QSqlQuery write(m_pImpl->m_database);
        // Both statements take description, value and record number in the same order, so the
        // three values bound below fit either.
        write.prepare(
            uuidRow ? "UPDATE RDBMSOPTNS SET OptDesc = ?, OptValue = ? WHERE IDRECORD = ?"
                    : "INSERT INTO RDBMSOPTNS (OptDesc, OptValue, IDRECORD) VALUES (?, ?, ?)");
        write.addBindValue(QString("ConnUUID"));
        write.addBindValue(uuid);
        write.addBindValue(static_cast<int>(kOptionConnUUID));
        // A statement that runs but changes no row, or several, counts as a failure too, since the
        // UUID would then not be stored as one record.
        if (!write.exec() || write.numRowsAffected() != 1) {
            if (logFailures) {
                LogServerMessage(kLogSevereError, ErrorText(write.lastError()).c_str());
            }
            errorText.Assign("The RDBMSOPTNS connection UUID could not be created.");
            return false;
        }
        read.m_strConnUUID.Assign(FromQt(uuid).c_str());
    }
    options = read;
    return true;
}

bool CQtDbConnection::LoadRDBMSOptions(CNBString& message) {
    CNBString errorText;
    if (ReadRDBMSOptions(m_options, errorText, true)) {
        return true;
    }
    // Added to what message already holds, so a caller can put its own text in front.
    message.AppendString(errorText);
    return false;
}

// Only Oracle and PostgreSQL are asked. For other vendors, SQL Server among them, the answer is
// true without a query.
bool CQtDbConnection::IsUnicodeCharset(int16_t vendor) {
    const char* sql = nullptr;
    const char* supported = nullptr;
    if (vendor == kVendorOracle) {
        sql = "SELECT VALUE FROM SYS.NLS_DATABASE_PARAMETERS WHERE PARAMETER = 'NLS_CHARACTERSET'";
        supported = "AL32UTF8, UTF8";
    } else if (vendor == kVendorPostgreSQL) {
        sql =
            "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = "
            "current_database()";
        supported = "UTF8";
    } else {
        return true;
    }
    try {
        // Without a held connection the query gets an empty database handle, so exec fails and the
        // error text is filled in the usual way.
        QSqlQuery query(m_pImpl->m_bHeld ? m_pImpl->m_database : QSqlDatabase());
        query.setForwardOnly(true);
        if (!query.exec(sql) || !query.next()) {
            m_strErrorText.Assign(
                "The server was unable to determine the character set of the target database.  "
                "The following error was returned: ");
            m_strErrorText.Append(ErrorText(query.lastError()).c_str());
            return false;
        }
        const std::string charset = FromQt(query.value(0).toString());
        // Names are compared exactly: UTF8 passes for both vendors, AL32UTF8 for Oracle only, and
        // a database in WE8MSWIN1252 is refused.
        if (charset == "UTF8" || (vendor == kVendorOracle && charset == "AL32UTF8")) {
            return true;
        }
        m_strErrorText.Assign("The character set of of the target database (");
        m_strErrorText.Append(charset.c_str());
        m_strErrorText.Append(") is not one of the supported character sets (");
        m_strErrorText.Append(supported);
        m_strErrorText.Append(
            ").  Please see your database administrator about setting up a database with a "
            "valid character set.");
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbConnection::IsUnicodeCharset");
        return false;
    }
}

bool CQtDbConnection::FindExistingTables(const char* const* names, int32_t count,
                                         int32_t& foundCount, CNBStringList* found) {
    // With no names or no open connection this returns true and leaves foundCount and found as
    // they were, so the caller has to set them beforehand. FindMissingTables returns false in the
    // same case.
    if (names == nullptr || count <= 0 || !IsOpen()) {
        return true;
    }
    try {
        if (found != nullptr) {
            found->DeleteAll();
        }
        foundCount = 0;
        // The driver is asked once per call and every name is matched against that list.
        // QSql::Tables leaves out views and system tables.
        const QStringList tables = m_pImpl->m_database.tables(QSql::Tables);
        for (int32_t i = 0; i < count; ++i) {
            if (names[i] == nullptr) {
                continue;
            }
            const SQtTableMatches matches = MatchQtTables(tables, ToQt(names[i]));
            // Found by its own name only: USERSET does not stand for USERS.
            if (matches.named) {
                // Counts names and not tables, so a name given twice counts twice.
                ++foundCount;
                if (found != nullptr) {
                    found->AddText(names[i]);
                }
            }
            // Only logged, and without effect on the result: USERS beside USERSET is still found
            // once.
            if (matches.containing > 1) {
                LogServerMessage(kLogUnusualActivity,
                                 "While trying to find existing tables, more than one matching "
                                 "table was returned!");
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CQtDbConnection::FindExistingTables");
        return false;
    }
}

bool CQtDbConnection::FindMissingTables(const char* const* names, int32_t count,
                                        int32_t& presentCount, CNBStringList* missing) {
    if (names == nullptr || count <= 0 || !IsOpen()) {
        return false;
    }
    try {
        presentCount = 0;
        const QStringList tables = m_pImpl->m_database.tables(QSql::Tables);
        // Without any table the result is true with a count of 0 and nothing added to missing, so
        // the caller has to go by the count here.
        if (tables.isEmpty()) {
            return true;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (names[i] == nullptr) {
                continue;
            }
            // Equal names only: USERSET does not stand for a missing USERS.
            if (MatchQtTables(tables, ToQt(names[i])).named) {
                ++presentCount;
            } else if (missing != nullptr) {
                // Added to the list as it is: unlike FindExistingTables, this method does not
                // empty it first.
                missing->AddText(names[i]);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Runs a script's statements one after another, adding a message for each that fails, and returns
// true only if all ran. No transaction is started here, so statements that ran before a failure
// are not undone by this method.
bool CQtDbConnection::ExecuteSQLStatementFile(const char* path, bool stopAtFirstFailure,
                                              CNBStringList& messages) {
    try {
        QFile file(ToQt(path));
        // ToQt turns a null path into an empty name, so the path itself is tested before the file
        // is opened.
        if (path == nullptr || !file.open(QIODevice::ReadOnly)) {
            CNBString text("Unable to load the sql statement file: ");
            text.Append(path != nullptr ? path : "");
            messages.AddText(text);
            return false;
        }
        std::string text = Utf8ToCp1252(file.readAll().toStdString());
        // Line breaks become spaces, so a statement may span lines. A "--" comment would then
        // reach to the end of its statement, so scripts must do without them.
        for (char& c : text) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        bool allRan = true;
        size_t start = 0;
        while (start <= text.size()) {
            // Every ';' ends a statement, also one inside quotes, so a script must not hold one in
            // its values.
            size_t end = text.find(';', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string statement = text.substr(start, end - start);
            // For "a;b" the pieces start at 0 and 2, and start then becomes 4, past the size of 3,
            // which ends the loop. "a;" gives an empty last piece, skipped below.
            start = end + 1;
            while (!statement.empty() && statement.back() == ' ') {
                statement.pop_back();
            }
            if (statement.find_first_not_of(' ') == std::string::npos) {
                continue;
            }
            QSqlQuery query(m_pImpl->m_bHeld ? m_pImpl->m_database : QSqlDatabase());
            if (!query.exec(ToQt(statement.c_str()))) {
                std::string failure = "The following SQL command: '" + statement +
                                      "' returned the following error: '" +
                                      ErrorText(query.lastError()) + "'\r\n";
                messages.AddText(failure.c_str());
                allRan = false;
                if (stopAtFirstFailure) {
                    break;
                }
            }
        }
        // The script may have created or altered tables, so kept statements and column lists can
        // no longer be relied on. The same is done after an exception, as part of the script may
        // have run.
        ForgetSchema();
        return allRan;
    } catch (...) {
        ForgetSchema();
        LogUnexpectedError(kLogError, "CQtDbConnection::ExecuteSQLStatementFile");
        return false;
    }
}

void CRDBMSOptions::SetVendorFromText(const char* text) {
    // Null and unknown texts both give kVendorUnknown.
    m_nVendor = VendorFromText(text != nullptr ? text : "");
}

void CRDBMSOptions::Clear() {
    m_nVendor = kVendorUnknown;
    m_bForwardOnly = false;
    m_strConnUUID.Empty();
}
