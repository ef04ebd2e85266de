// The server database's walks over its native tables, each against the same
// answer from a std:: pass over the same rows in one run.
//
// The server database: a native one built by CNBServerDbBuilder, filled once
// with 1,000,000 MSGLOG rows (levels 1 to 7 in turn, one second apart) and
// 10,000 server users, and kept in a folder under the build tree, keyed by
// kFixtureVersion. Every run opens a copy of it in a temporary folder and
// queues 10,000 mails there (one Internet recipient each, every seventh with
// a second, MAPI one; every tenth with four tries, every tenth tried 30
// minutes ago, every tenth tried two hours ago with two tries), so the hour
// the picker counts from is this run's.
//
// Measured:
// - the paged log read ReadAllLogMessagesIntoList(level 2, "Only", page,
//   500) for the first, a middle and the last page, against the same page,
//   total and page dates from a std::vector of the rows;
// - GetNextMailMessageToSend drained (SMTP only, each pick from the last
//   one's id), against the same picks from a std::vector of the queued rows;
// - UpdateServerUsersFromGlobalUserList with a global list of the 10,000
//   server users of which ten have a new password in each iteration, against
//   the changed users found through a std::unordered_map by login name; the
//   update's read of the server users is also measured alone.
// Each database answer is checked against its baseline's, or the run fails.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/server_db_bench_host.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Raised whenever the stored rows change.
constexpr int kFixtureVersion = 1;
constexpr int32_t kLogRows = 1000000;
constexpr int32_t kServerUsers = 10000;
constexpr int32_t kMails = 10000;
constexpr int32_t kPageSize = 500;
constexpr int16_t kQueryLevel = kLogError;
constexpr int16_t kFilterOnly = 2;
constexpr int32_t kChangedUsers = 10;
constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE01}";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "server_db_walk_bench: %s\n", what.c_str());
    std::abort();
}

std::string FixtureDir() {
    return std::string(NB_BENCH_CACHE_DIR) + "/server_db_walk_v" + std::to_string(kFixtureVersion);
}

class CBenchServerDB : public CNimbraServerDB {
public:
    using CHalvornServerDB::m_MessageLogTblMgr;
};

std::string ServerDir(const std::string& appDir) {
    return appDir + "NBServDb/";
}

CHVDateTime MinutesAgo(double minutes) {
    CHVDateTime when(CHVBaseDateTime::kKindNow);
    when.AddSeconds(-minutes, 60.0);
    return when;
}

std::string UserName(int32_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "user%05d", i);
    return text;
}

// Builds the server database and its log and users once.
void BuildFixture(const std::string& root) {
    const std::string building = root + ".building/";
    fs::remove_all(building);
    fs::create_directories(building);
    {
        CNBServerDbBuilder builder(false);
        if (!builder.BuildCodeBaseServerDbInDirectory(ServerDir(building).c_str())) {
            Fail("the server database could not be built");
        }
    }
    CBenchServerDbHost host(building, kServerUUID);
    // One sync at the end instead of one a row.
    host.m_bFlush = false;
    CBenchServerDB db;
    if (!db.Initialize(kConnectionTypeNative)) {
        Fail("the new server database did not open");
    }
    CHVDateTime when = MinutesAgo(kLogRows / 60.0 + 60.0);
    for (int32_t i = 0; i < kLogRows; ++i) {
        int32_t id = 0;
        const std::string text = "Log entry " + std::to_string(i) + " of the walk benchmark.";
        if (!db.m_MessageLogTblMgr.AddLogMessage(id, 1 + i % 7, text.c_str(), i % 13, "Project",
                                                 "admin", &when, nullptr)) {
            Fail("a log row could not be added");
        }
        when.AddSeconds(1.0, 1.0);
    }
    CNBServerUserList users;
    for (int32_t i = 1; i <= kServerUsers; ++i) {
        auto* user = new CNBServerUser;
        user->m_strUserName.Assign(UserName(i).c_str());
        user->m_strPassword.Assign(("pw-" + std::to_string(i)).c_str());
        users.AddItem(user);
    }
    if (!db.SaveServerUserList(&users)) {
        Fail("the server users could not be saved");
    }
    db.CloseAllDatabases();
    ::sync();
    fs::rename(building, root);
}

// ---- The rows as plain values, for the std:: passes

struct SLogRow {
    int32_t id;
    int16_t level;
    double date;
};

struct SMailRow {
    int32_t id;
    int16_t tries;
    bool tried;
    double lastTry;
    // Internet recipients not refused.
    int32_t sendable;
};

struct SServerUserRow {
    std::string login;
    std::string password;
    bool deleted;
};

// The server database of one run: a copy of the fixture with this run's
// mail queue.
class CWalkFixture {
public:
    static CWalkFixture& Get() {
        static CWalkFixture fixture;
        return fixture;
    }

    CBenchServerDB& Db() { return m_db; }
    const std::vector<SLogRow>& LogRows() const { return m_logRows; }
    const std::vector<SMailRow>& MailRows() const { return m_mailRows; }
    std::vector<SServerUserRow> ServerUsers() {
        CNBServerUserList users;
        if (!m_db.ReadAllServerUsersIntoList(&users)) {
            Fail("the server users could not be read");
        }
        std::vector<SServerUserRow> rows;
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            const CNBServerUser* user = users.GetUserAt(i);
            rows.push_back(
                {user->m_strUserName.GetText(), user->m_strPassword.GetText(), user->IsDeleted()});
        }
        return rows;
    }

private:
    CWalkFixture() : m_host(MakeCopy(), kServerUUID) {
        if (!m_db.Initialize(kConnectionTypeNative)) {
            Fail("the server database copy did not open");
        }
        ReadLogRows();
        QueueMails();
    }
    ~CWalkFixture() { m_db.CloseAllDatabases(); }

    std::string MakeCopy() {
        const std::string root = FixtureDir();
        if (!fs::exists(root)) {
            std::fprintf(stderr, "server_db_walk_bench: building the fixture in %s\n",
                         root.c_str());
            BuildFixture(root);
        }
        if (!m_copy.Ok()) {
            Fail("no temporary folder");
        }
        fs::copy(root, m_copy.Root(), fs::copy_options::recursive);
        return m_copy.Root() + "/";
    }

    void ReadLogRows() {
        CNBMutexMgr lock(&m_db.GetServerDbLock());
        lock.GetLock(-1);
        m_logRows.reserve(kLogRows);
        ForEachLiveRow(m_db.m_MessageLogTblMgr, [&] {
            CHVDateTime date;
            m_db.m_MessageLogTblMgr.GetLogDate(date);
            m_logRows.push_back({m_db.m_MessageLogTblMgr.GetRecordID(),
                                 m_db.m_MessageLogTblMgr.GetLogLevel(), date.GetValue()});
            return true;
        });
        if (m_logRows.size() != static_cast<size_t>(kLogRows)) {
            Fail("the log holds " + std::to_string(m_logRows.size()) + " rows");
        }
    }

    void QueueMails() {
        CNBMailMessageList queue;
        for (int32_t i = 0; i < kMails; ++i) {
            auto* message = new CNBMailMessage;
            message->SetSubject(("Mail " + std::to_string(i)).c_str());
            message->SetBody("A queued notification of the walk benchmark.");
            switch (i % 10) {
                case 3:
                    message->SetNumOfTries(4);
                    break;
                case 5:
                    message->SetNumOfTries(1);
                    message->SetLastTry(MinutesAgo(30));
                    break;
                case 7:
                    message->SetNumOfTries(2);
                    message->SetLastTry(MinutesAgo(120));
                    break;
                default:
                    break;
            }
            char address[40];
            std::snprintf(address, sizeof address, "r%d@example.com", static_cast<int>(i));
            message->AddRecipient("R", address, kMailAddressInternet, 1);
            if (i % 7 == 0) {
                message->AddRecipient("M", "mapi", kMailAddressMAPI, 1);
            }
            queue.AddItem(message);
        }
        if (!m_db.SaveMailMessageList(&queue)) {
            Fail("the mails could not be queued");
        }
        CNBMailMessageList stored;
        if (!m_db.ReadAllMailMessagesIntoList(&stored) || stored.GetCount() != kMails) {
            Fail("the queued mails could not be read back");
        }
        for (ArrayIndexT i = 1; i <= stored.GetCount(); ++i) {
            CNBMailMessage* message = stored.GetMessageAt(i);
            SMailRow row{message->GetRecordID(), message->GetNumOfTries(),
                         message->GetLastTry().IsSet(), message->GetLastTry().GetValue(), 0};
            const CNBMailRecipientList& recipients = message->GetRecipients();
            for (ArrayIndexT r = 1; r <= recipients.GetCount(); ++r) {
                const CNBMailRecipient* recipient = recipients.GetRecipientAt(r);
                if (!recipient->CouldNotSend() &&
                    recipient->GetAddrType() == kMailAddressInternet) {
                    ++row.sendable;
                }
            }
            m_mailRows.push_back(row);
        }
        std::sort(m_mailRows.begin(), m_mailRows.end(),
                  [](const SMailRow& a, const SMailRow& b) { return a.id < b.id; });
    }

    // Removed after the database and its host are gone.
    NBTempFolder m_copy;
    CBenchServerDbHost m_host;
    CBenchServerDB m_db;
    std::vector<SLogRow> m_logRows;
    std::vector<SMailRow> m_mailRows;
};

// ---- The paged log read

struct SLogPage {
    std::vector<int32_t> ids;
    int32_t total = 0;
    std::vector<double> pageDates;
    bool operator==(const SLogPage&) const = default;
};

int32_t PageNumber(int which) {
    const int32_t pages = (kLogRows + kPageSize - 1) / kPageSize;
    return which == 0 ? 0 : which == 1 ? pages / 2 : pages - 1;
}

SLogPage ReadLogPage(CBenchServerDB& db, int32_t page) {
    CNBLogMessageFilteredList list;
    CHVDateTimeList dates;
    SLogPage answer;
    if (!db.ReadAllLogMessagesIntoList(kQueryLevel, kFilterOnly, page, kPageSize, &list,
                                       answer.total, &dates)) {
        Fail("the log page could not be read");
    }
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        answer.ids.push_back(list.GetMessageAt(i)->GetRecordID());
    }
    for (ArrayIndexT i = 1; i <= dates.GetCount(); ++i) {
        answer.pageDates.push_back(dates.GetAt(i)->GetValue());
    }
    return answer;
}

SLogPage VectorLogPage(const std::vector<SLogRow>& rows, int32_t page) {
    SLogPage answer;
    answer.total = static_cast<int32_t>(rows.size());
    for (size_t i = 0; i < rows.size(); i += kPageSize) {
        answer.pageDates.push_back(rows[i].date);
    }
    const size_t first = static_cast<size_t>(page) * kPageSize;
    const size_t end = std::min(rows.size(), first + kPageSize);
    for (size_t i = first; i < end; ++i) {
        if (rows[i].level == kQueryLevel) {
            answer.ids.push_back(rows[i].id);
        }
    }
    return answer;
}

const char* PageName(int which) {
    return which == 0 ? "first" : which == 1 ? "middle" : "last";
}

void BM_LogPage_ServerDb(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    const int32_t page = PageNumber(static_cast<int>(state.range(0)));
    const SLogPage expected = VectorLogPage(fixture.LogRows(), page);
    for (auto _ : state) {
        SLogPage answer = ReadLogPage(fixture.Db(), page);
        if (!(answer == expected)) {
            Fail(std::string("the ") + PageName(static_cast<int>(state.range(0))) +
                 " log page differs from the vector's");
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetLabel(std::string(PageName(static_cast<int>(state.range(0)))) + " page, " +
                   std::to_string(expected.ids.size()) + " rows");
}
BENCHMARK(BM_LogPage_ServerDb)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_LogPage_Vector(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    const int32_t page = PageNumber(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SLogPage answer = VectorLogPage(fixture.LogRows(), page);
        benchmark::DoNotOptimize(answer);
    }
    state.SetLabel(std::string(PageName(static_cast<int>(state.range(0)))) + " page");
}
BENCHMARK(BM_LogPage_Vector)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---- Mail picking

std::vector<int32_t> DrainMail(CBenchServerDB& db) {
    std::vector<int32_t> picks;
    int32_t last = 0;
    CNBMailMessage message;
    while (db.GetNextMailMessageToSend(&message, last, true)) {
        picks.push_back(message.GetRecordID());
        last = message.GetRecordID();
    }
    return picks;
}

std::vector<int32_t> VectorPicks(const std::vector<SMailRow>& rows) {
    const double cutoff = MinutesAgo(60).GetValue();
    std::vector<int32_t> picks;
    int32_t last = 0;
    for (;;) {
        auto it = std::upper_bound(rows.begin(), rows.end(), last,
                                   [](int32_t id, const SMailRow& row) { return id < row.id; });
        it = std::find_if(it, rows.end(), [&](const SMailRow& row) {
            return row.tries <= 3 && !(row.tried && row.lastTry > cutoff) && row.sendable > 0;
        });
        if (it == rows.end()) {
            return picks;
        }
        picks.push_back(it->id);
        last = it->id;
    }
}

void BM_MailDrain_ServerDb(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    const std::vector<int32_t> expected = VectorPicks(fixture.MailRows());
    for (auto _ : state) {
        std::vector<int32_t> picks = DrainMail(fixture.Db());
        if (picks != expected) {
            Fail("the mail picks differ from the vector's: " + std::to_string(picks.size()) +
                 " against " + std::to_string(expected.size()));
        }
    }
    state.SetLabel(std::to_string(expected.size()) + " picks of " + std::to_string(kMails));
}
BENCHMARK(BM_MailDrain_ServerDb)->Unit(benchmark::kMillisecond);

void BM_MailDrain_Vector(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    for (auto _ : state) {
        std::vector<int32_t> picks = VectorPicks(fixture.MailRows());
        benchmark::DoNotOptimize(picks);
    }
}
BENCHMARK(BM_MailDrain_Vector)->Unit(benchmark::kMillisecond);

// ---- Server users from the global list

// The global users: one a server user, of which ten take a new password
// for the round.
std::unique_ptr<CHVUserList> GlobalUsers(const std::vector<SServerUserRow>& serverUsers,
                                         int64_t round) {
    auto list = std::make_unique<CHVUserList>();
    for (size_t i = 0; i < serverUsers.size(); ++i) {
        auto* user = new CHVUser;
        user->SetLoginName(serverUsers[i].login.c_str());
        const bool changed = i % (serverUsers.size() / kChangedUsers) == 0;
        user->SetPassword(changed
                              ? ("new-" + std::to_string(round) + "-" + std::to_string(i)).c_str()
                              : serverUsers[i].password.c_str());
        user->SetDeleted(serverUsers[i].deleted);
        list->AddItem(user);
    }
    return list;
}

// The server users the update changes, found through a map of the global
// users by login name.
int32_t MapChanges(const std::vector<SServerUserRow>& serverUsers, const CHVUserList& global) {
    struct SGlobal {
        const CNBString* password;
        bool deleted;
    };
    std::unordered_map<std::string, SGlobal> byLogin;
    byLogin.reserve(static_cast<size_t>(global.GetCount()));
    for (ArrayIndexT i = 1; i <= global.GetCount(); ++i) {
        const CHVUser* user = global.GetUserAt(i);
        byLogin.emplace(user->GetLoginName().GetText(),
                        SGlobal{&user->GetPassword(), user->IsDeleted()});
    }
    int32_t changes = 0;
    for (const SServerUserRow& row : serverUsers) {
        auto it = byLogin.find(row.login);
        if (it != byLogin.end() && (!it->second.password->Equals(row.password.c_str()) ||
                                    it->second.deleted != row.deleted)) {
            ++changes;
        }
    }
    return changes;
}

void BM_UsersFromGlobalList_ServerDb(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    int64_t round = 0;
    int32_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<SServerUserRow> before = fixture.ServerUsers();
        const std::unique_ptr<CHVUserList> global = GlobalUsers(before, ++round);
        changes = MapChanges(before, *global);
        state.ResumeTiming();
        if (!fixture.Db().UpdateServerUsersFromGlobalUserList(global.get())) {
            Fail("the server users were not updated");
        }
        state.PauseTiming();
        const std::vector<SServerUserRow> after = fixture.ServerUsers();
        if (MapChanges(after, *global) != 0 || after.size() != before.size()) {
            Fail("the server users do not follow the global list");
        }
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(changes) + " of " + std::to_string(kServerUsers) + " changed");
}
BENCHMARK(BM_UsersFromGlobalList_ServerDb)->Unit(benchmark::kMillisecond);

// The update's read of the server users alone, to tell it from its writes.
void BM_ReadAllServerUsers_ServerDb(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    for (auto _ : state) {
        CNBServerUserList users;
        if (!fixture.Db().ReadAllServerUsersIntoList(&users)) {
            Fail("the server users could not be read");
        }
        benchmark::DoNotOptimize(users);
    }
}
BENCHMARK(BM_ReadAllServerUsers_ServerDb)->Unit(benchmark::kMillisecond);

void BM_UsersFromGlobalList_UnorderedMap(benchmark::State& state) {
    CWalkFixture& fixture = CWalkFixture::Get();
    const std::vector<SServerUserRow> serverUsers = fixture.ServerUsers();
    const std::unique_ptr<CHVUserList> global = GlobalUsers(serverUsers, 0);
    int32_t changes = 0;
    for (auto _ : state) {
        changes = MapChanges(serverUsers, *global);
        benchmark::DoNotOptimize(changes);
    }
    state.SetLabel(std::to_string(changes) + " of " + std::to_string(kServerUsers) + " changed");
}
BENCHMARK(BM_UsersFromGlobalList_UnorderedMap)->Unit(benchmark::kMillisecond);

}  // namespace
