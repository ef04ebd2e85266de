// The administration session's message log and mail queue through its
// dispatcher in process, on a native server database filled once per
// process, each against its baseline in the same run:
// - BM_FilteredLogPage/<page>: 148, a page of 500 of 1,000,000 MSGLOG rows
//   ("Only", kind 3, sorted by date) for the first, a middle and the last
//   page; baseline BM_Baseline_SqliteLogPage/<page>: SQLite on the same rows,
//   COUNT(*) plus the page by LIMIT/OFFSET, filtered and sorted the same.
//   Target: within 2x of the baseline.
// - BM_MailQueue: 91 over 10,000 queued messages of three recipients each,
//   its answer's bytes written and sent over a socket pair; baseline
//   BM_Baseline_SqliteMailQueue: SQLite reading the same messages and
//   recipients plus a raw send of as many bytes over the same pair.
//   Target: within 2x of the baseline.
// Each answer is checked against its baseline's, or the run fails.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/drained_pair.h"
#include "bench/native_server_db_bench.h"
#include "bench/sqlite_bench_support.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "messages/admin/server_log_messages.h"
#include "messages/lists/server_check_messages.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/log_message.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_session.h"

namespace {

// A single fixture writes every log row and mail both to the server database and to a SQLite file,
// under the same record ids, so that answers can be compared row by row. The log benchmarks
// compare one page from both sides before they time their own. The mail benchmarks send the
// encoded queue through a socket pair, the baseline with filler bytes of equal length. Any
// difference or refusal aborts the process, so a printed time belongs to work that gave the
// expected rows. The fixture is built on first use, and either kind of benchmark pays for filling
// both log and mail.
constexpr int32_t kLogRows = 1000000;
constexpr int32_t kPageSize = 500;
// Divides without a remainder into 2,000 pages, numbered 0 to 1999, so the last page is as full as
// the others.
constexpr int32_t kPages = kLogRows / kPageSize;
constexpr int32_t kKind = kLogKindWarning;
constexpr int32_t kMails = 10000;
constexpr int32_t kRecipients = 3;
constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE91}";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_session_bench: %s\n", what.c_str());
    std::abort();
}

// The using line makes an inherited member public, so that FillLog can add rows to the message log
// table directly, with dates of its own choosing.
class CBenchServerDB : public CNimbraServerDB {
public:
    using CHalvornServerDB::m_MessageLogTblMgr;
};

// The server database and the same rows in SQLite, made once.
class CAdminFixture {
public:
    // The first call fills a million log rows and takes long, so it must stay outside the timed
    // loops. The object is never deleted, which also keeps the prepared statements in the
    // functions below usable until the process ends.
    static CAdminFixture& Get() {
        static CAdminFixture* fixture = new CAdminFixture();
        return *fixture;
    }

    CNBAdminSession& Session() { return m_session; }
    nb_sqlite_bench::CSqliteConnection& Sqlite() { return m_sqlite; }
    CDrainedPair& Pair() { return m_pair; }

private:
    // The tables must exist before the two fills, which prepare their inserts against them. The
    // SQLite file lies in the server database's folder, so m_server has to be declared, and
    // thereby built, before m_sqlite is opened here. The session gets the database last, when it
    // is full.
    CAdminFixture() : m_server(kServerUUID, false) {
        m_sqlite.OpenWal(m_server.Root() + "/baseline.sqlite");
        // An INTEGER PRIMARY KEY is SQLite's own row number, so reading msglog by id needs no sort
        // and no further index.
        m_sqlite.Exec(
            "CREATE TABLE msglog (id INTEGER PRIMARY KEY, logdate REAL, level INTEGER, "
            "message TEXT, errnum INTEGER, dbname TEXT, username TEXT)");
        m_sqlite.Exec(
            "CREATE TABLE mailmsg (id INTEGER PRIMARY KEY, sent REAL, senderaddr TEXT, "
            "sendername TEXT, subject TEXT, body TEXT, perrecp INTEGER, lasttry REAL, "
            "tries INTEGER, html INTEGER)");
        m_sqlite.Exec(
            "CREATE TABLE mailrecp (id INTEGER PRIMARY KEY, msg INTEGER, name TEXT, "
            "address TEXT, addrtype INTEGER, reciptype INTEGER, cldnotsend INTEGER)");
        // SQLite ends each index entry with the row id, so this index yields recipients ordered by
        // message and then by id, the order SqliteMailRows asks for.
        m_sqlite.Exec("CREATE INDEX mailrecp_msg ON mailrecp (msg)");
        FillLog();
        FillMail();
        m_session.SetServerDB(&m_server.Db());
    }

    void FillLog() {
        // All inserts share one transaction; otherwise SQLite would commit each of the million
        // rows separately.
        m_sqlite.Exec("BEGIN");
        sqlite3_stmt* insert =
            m_sqlite.Prepare("INSERT INTO msglog VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        CHVDateTime when(CHVBaseDateTime::kKindNow);
        // The log starts 1,003,600 seconds before now and moves on one second a row, so the last
        // row is dated 3,601 seconds ago and none lies in the future.
        when.AddSeconds(-kLogRows - 3600.0, 1.0);
        for (int32_t i = 0; i < kLogRows; ++i) {
            // Levels run 1, 2, 3, 4, 5 and start again, so any 500 rows in a line hold exactly 100
            // of each level.
            const int32_t level = 1 + i % 5;
            const std::string text = "Log entry " + std::to_string(i) + " of the admin benchmark.";
            const std::string user = "admin" + std::to_string(i % 17);
            int32_t id = 0;
            // The id comes back from the table manager and goes into the SQLite row as well.
            // Without equal ids the page comparison could not work.
            if (!m_server.Db().m_MessageLogTblMgr.AddLogMessage(
                    id, level, text.c_str(), i % 13, "Project", user.c_str(), &when, nullptr)) {
                Fail("a log row could not be added");
            }
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_double(insert, 2, when.GetValue());
            sqlite3_bind_int(insert, 3, level);
            // SQLite copies this text, because the string ends with the loop round. The literal
            // project name below lasts for good, so it is bound without a copy.
            sqlite3_bind_text(insert, 4, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, i % 13);
            sqlite3_bind_text(insert, 6, "Project", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, user.c_str(), -1, SQLITE_TRANSIENT);
            nb_sqlite_bench::Check(sqlite3_step(insert), m_sqlite.db);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
            // No two rows share a date, so sorting by date gives the same order as sorting by id
            // and ties cannot make the two sides differ.
            when.AddSeconds(1.0, 1.0);
        }
        sqlite3_finalize(insert);
        m_sqlite.Exec("COMMIT");
    }

    void FillMail() {
        CNBMailMessageList queue;
        FillBenchMailQueue(queue, kMails, kRecipients, true);
        // The queue is saved first and copied afterwards, so the ids put into SQLite are those the
        // messages carry once the server has stored them.
        if (!m_server.Db().SaveMailMessageList(&queue)) {
            Fail("the mails could not be queued");
        }
        m_sqlite.Exec("BEGIN");
        // Only seven of the ten columns are bound; perrecp, lasttry and html are a constant 0. In
        // the recipients' insert, reciptype is a constant 1 and cldnotsend 0.
        sqlite3_stmt* message =
            m_sqlite.Prepare("INSERT INTO mailmsg VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7, 0)");
        sqlite3_stmt* recipient =
            m_sqlite.Prepare("INSERT INTO mailrecp VALUES (?1, ?2, ?3, ?4, ?5, 1, 0)");
        for (ArrayIndexT i = 1; i <= queue.GetCount(); ++i) {
            const CNBMailMessage* queued = queue.GetMessageAt(i);
            sqlite3_bind_int(message, 1, queued->GetRecordID());
            sqlite3_bind_double(message, 2, queued->GetSent().GetValue());
            // SQLITE_STATIC means that SQLite keeps the pointer and makes no copy, so each text
            // must stay unchanged until the step below has run.
            sqlite3_bind_text(message, 3, queued->GetSenderAddr().GetText(), -1, SQLITE_STATIC);
            sqlite3_bind_text(message, 4, queued->GetSenderName().GetText(), -1, SQLITE_STATIC);
            sqlite3_bind_text(message, 5, queued->GetSubject().GetText(), -1, SQLITE_STATIC);
            sqlite3_bind_text(message, 6, queued->GetBody().GetText(), -1, SQLITE_STATIC);
            sqlite3_bind_int(message, 7, queued->GetNumOfTries());
            nb_sqlite_bench::Check(sqlite3_step(message), m_sqlite.db);
            sqlite3_reset(message);
            const CNBMailRecipientList& recipients = queued->GetRecipients();
            for (ArrayIndexT r = 1; r <= recipients.GetCount(); ++r) {
                const CNBMailRecipient* to = recipients.GetRecipientAt(r);
                sqlite3_bind_int(recipient, 1, to->GetRecordID());
                // The message's id links the recipient to its mail. SqliteMailRows later puts the
                // two together by this column.
                sqlite3_bind_int(recipient, 2, queued->GetRecordID());
                sqlite3_bind_text(recipient, 3, to->GetName().GetText(), -1, SQLITE_STATIC);
                sqlite3_bind_text(recipient, 4, to->GetAddress().GetText(), -1, SQLITE_STATIC);
                sqlite3_bind_int(recipient, 5, to->GetAddrType());
                nb_sqlite_bench::Check(sqlite3_step(recipient), m_sqlite.db);
                sqlite3_reset(recipient);
            }
        }
        sqlite3_finalize(message);
        sqlite3_finalize(recipient);
        m_sqlite.Exec("COMMIT");
    }

    CBenchNativeServerDb<CBenchServerDB> m_server;
    CNBAdminSession m_session;
    nb_sqlite_bench::CSqliteConnection m_sqlite;
    CDrainedPair m_pair;
};

// Turns a benchmark argument into a zero-based page: 0 gives 0, 1 gives 1000, and anything else
// gives 1999, the last page.
int32_t PageNumber(int64_t which) {
    return which == 0 ? 0 : which == 1 ? kPages / 2 : kPages - 1;
}

// ---- 148

struct SLogPage {
    // Counts the rows of the whole log and not just those of the page: 1,000,000 on both sides.
    int32_t total = 0;
    // Kept in the order they were answered, so comparing two pages checks the sorting as well as
    // the choice of rows.
    std::vector<int32_t> ids;
};

// The session first cuts the page out of the whole log and then filters it, as the equal result of
// the SQLite query shows. A page therefore holds fewer than 500 messages: 100 of the wanted kind
// in this data. Collecting the ids is part of the timed work on both sides.
SLogPage SessionLogPage(CNBAdminSession& session, int32_t page) {
    CNBRequestAdminFilteredLogList filter;
    filter.m_nLogKind = kKind;
    filter.m_nFilterMode = kLogFilterOnly;
    filter.m_nPage = page;
    filter.m_nSortColumn = 1;
    std::unique_ptr<CNBRequestResponse> answer = session.HandleRequest(filter);
    auto* read = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(answer.get());
    if (read == nullptr || read->GetStatus() != 0) {
        Fail("the filtered page was refused");
    }
    SLogPage result{read->m_nRecordCount, {}};
    for (ArrayIndexT i = 1; i <= read->m_messages.GetCount(); ++i) {
        result.ids.push_back(read->m_messages.GetMessageAt(i)->GetRecordID());
    }
    return result;
}

// Holds a full copy of a row, so that the baseline also has to fetch every column and allocate its
// texts instead of just stepping over the rows.
struct SSqliteLogRow {
    int32_t id;
    double date;
    int32_t level;
    std::string message;
    int32_t errorNumber;
    std::string database;
    std::string user;
};

// The limit sits in the inner query, so 500 rows are taken by id first and only those are filtered
// and sorted. Page 1000 skips 500,000 rows, takes the next 500 and keeps 100. Moving the level
// test inside would give other pages than the session's.
SLogPage SqliteLogPage(nb_sqlite_bench::CSqliteConnection& sqlite, int32_t page,
                       std::vector<SSqliteLogRow>& rows) {
    // Prepared once, on the connection of the first call, so that preparing is not timed in each
    // round. Later calls use that same connection whatever they pass in, so only the fixture's may
    // be given.
    static sqlite3_stmt* count = sqlite.Prepare("SELECT COUNT(*) FROM msglog");
    static sqlite3_stmt* select = sqlite.Prepare(
        "SELECT * FROM (SELECT * FROM msglog ORDER BY id LIMIT ?1 OFFSET ?2) "
        "WHERE level = ?3 ORDER BY logdate, id");
    SLogPage result;
    nb_sqlite_bench::Check(sqlite3_step(count), sqlite.db);
    result.total = sqlite3_column_int(count, 0);
    sqlite3_reset(count);
    sqlite3_bind_int(select, 1, kPageSize);
    sqlite3_bind_int64(select, 2, static_cast<int64_t>(page) * kPageSize);
    sqlite3_bind_int(select, 3, kKind);
    // clear() keeps the vector's capacity, so repeated rounds do not pay for growing it again.
    rows.clear();
    while (sqlite3_step(select) == SQLITE_ROW) {
        rows.push_back({sqlite3_column_int(select, 0), sqlite3_column_double(select, 1),
                        sqlite3_column_int(select, 2),
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 3)),
                        sqlite3_column_int(select, 4),
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 5)),
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 6))});
        result.ids.push_back(rows.back().id);
    }
    // Ends the read and readies the statement for the next page's values.
    sqlite3_reset(select);
    return result;
}

// Also fails when both pages are empty, since two empty lists would be equal and prove nothing. It
// runs before the timed loop of both log benchmarks, so the statements are already prepared and
// the page has been read once by each side.
void CheckSamePage(int32_t page) {
    CAdminFixture& fixture = CAdminFixture::Get();
    std::vector<SSqliteLogRow> rows;
    const SLogPage ours = SessionLogPage(fixture.Session(), page);
    const SLogPage theirs = SqliteLogPage(fixture.Sqlite(), page, rows);
    if (ours.total != theirs.total || ours.ids != theirs.ids || ours.ids.empty()) {
        Fail("the session's page differs from SQLite's");
    }
}

void BM_FilteredLogPage(benchmark::State& state) {
    CAdminFixture& fixture = CAdminFixture::Get();
    const int32_t page = PageNumber(state.range(0));
    CheckSamePage(page);
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a result that nobody uses.
        benchmark::DoNotOptimize(SessionLogPage(fixture.Session(), page));
    }
    state.counters["page"] = page;
}

void BM_Baseline_SqliteLogPage(benchmark::State& state) {
    CAdminFixture& fixture = CAdminFixture::Get();
    const int32_t page = PageNumber(state.range(0));
    CheckSamePage(page);
    std::vector<SSqliteLogRow> rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SqliteLogPage(fixture.Sqlite(), page, rows));
    }
    state.counters["page"] = page;
}

// ---- 91

// The answer's bytes, written and sent; their number.
size_t SendMailQueue(CAdminFixture& fixture) {
    // The whole queue must come back, exactly 10,000 messages, before its size counts for
    // anything. Listing, encoding and sending all fall into the timed part, and the returned
    // length tells the baseline how much to send.
    CNBRequestMailList request;
    std::unique_ptr<CNBRequestResponse> answer = fixture.Session().HandleRequest(request);
    auto* queue = dynamic_cast<CNBRequestMailListResp*>(answer.get());
    if (queue == nullptr || queue->GetStatus() != 0 || !queue->m_messages ||
        queue->m_messages->GetCount() != static_cast<size_t>(kMails)) {
        Fail("the mail queue was not listed");
    }
    std::unique_ptr<CNBReqBuffer> bytes;
    answer->GetReqBuffer(&bytes);
    if (bytes == nullptr) {
        Fail("the mail queue's answer was not written");
    }
    const auto length = static_cast<size_t>(bytes->GetLength());
    fixture.Pair().Send(bytes->GetData(), length);
    return length;
}

// The strings are copies because SQLite's column pointers last only until the next step. The
// recipients stay empty until the second query assigns them.
struct SSqliteMail {
    int32_t id;
    std::string senderAddr;
    std::string senderName;
    std::string subject;
    std::string body;
    int32_t tries;
    struct SRecipient {
        int32_t id;
        std::string name;
        std::string address;
        int32_t addrType;
    };
    std::vector<SRecipient> recipients;
};

// Reads all mails by id, then all recipients by mail id, and joins them in a single pass, which
// avoids a query per mail. Returns the number of recipients that found their mail, 30,000 when the
// data is whole. As in SqliteLogPage, the statements stay tied to the first connection passed.
size_t SqliteMailRows(nb_sqlite_bench::CSqliteConnection& sqlite, std::vector<SSqliteMail>& mails) {
    static sqlite3_stmt* messages = sqlite.Prepare(
        "SELECT id, senderaddr, sendername, subject, body, tries FROM mailmsg ORDER BY id");
    static sqlite3_stmt* recipients =
        sqlite.Prepare("SELECT id, msg, name, address, addrtype FROM mailrecp ORDER BY msg, id");
    auto text = [](sqlite3_stmt* stmt, int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
    };
    mails.clear();
    while (sqlite3_step(messages) == SQLITE_ROW) {
        mails.push_back({sqlite3_column_int(messages, 0),
                         text(messages, 1),
                         text(messages, 2),
                         text(messages, 3),
                         text(messages, 4),
                         sqlite3_column_int(messages, 5),
                         {}});
    }
    sqlite3_reset(messages);
    // Position of the mail being filled. It only moves forward, which is right because both
    // queries are sorted by mail id.
    size_t next = 0;
    size_t count = 0;
    while (sqlite3_step(recipients) == SQLITE_ROW) {
        const int32_t owner = sqlite3_column_int(recipients, 1);
        // With mails 1, 2 and 3 and recipients owned by 1, 1, 1 and 2, the position stays at 0 for
        // the first three and moves to 1 at the fourth.
        while (next < mails.size() && mails[next].id < owner) {
            ++next;
        }
        // A recipient whose mail does not exist is passed over and not counted, so the caller
        // notices it by the smaller total.
        if (next < mails.size() && mails[next].id == owner) {
            mails[next].recipients.push_back({sqlite3_column_int(recipients, 0),
                                              text(recipients, 2), text(recipients, 3),
                                              sqlite3_column_int(recipients, 4)});
            ++count;
        }
    }
    sqlite3_reset(recipients);
    return count;
}

void BM_MailQueue(benchmark::State& state) {
    CAdminFixture& fixture = CAdminFixture::Get();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = SendMailQueue(fixture);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Baseline_SqliteMailQueue(benchmark::State& state) {
    CAdminFixture& fixture = CAdminFixture::Get();
    // Runs the session's path once, untimed, to get the length. The filler then costs the socket
    // the same without any encoding.
    const std::vector<uint8_t> bytes(SendMailQueue(fixture), 'g');
    std::vector<SSqliteMail> mails;
    // The counts are checked once before the timing: 30,000 recipients joined and 10,000 mails
    // read. This first read also prepares the statements and gives the vector its capacity.
    if (SqliteMailRows(fixture.Sqlite(), mails) != static_cast<size_t>(kMails * kRecipients) ||
        mails.size() != static_cast<size_t>(kMails)) {
        Fail("SQLite read another queue");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(SqliteMailRows(fixture.Sqlite(), mails));
        fixture.Pair().Send(bytes.data(), bytes.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

// The arguments 0, 1 and 2 are choices for PageNumber and not page numbers. The page really read
// appears in the "page" counter, as 0, 1000 or 1999.
BENCHMARK(BM_FilteredLogPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_SqliteLogPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_SqliteMailQueue)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
