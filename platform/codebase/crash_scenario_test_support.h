#pragma once
// Test support: crash scenarios over the recording file system, the rule
// every crash image must obey, and a loop that kills a committing child
// process. The rule: every acknowledged unit is there whole, nothing
// unacknowledged is half visible, and every tag walk answers the same records
// as the record scan. Units commit in order, so a crash must leave the state
// after some unit j at or past the acknowledged count; that is stricter than
// "each unit whole or absent" and is what a single writer owes.
//
//     CNBCrashReopen reopen{{{"T.NBT", "T.NBI", kFields, kTags}}};
//     CNBCrashStates states;                      // state 0: what the setup left
//     states.NextUnit();
//     states.Add("T.NBT", CrashRow({"1", "first"}));
//     CNBCrashScenario scenario;
//     scenario.m_setup = [](const std::string& dir) { ... create the tables ... };
//     scenario.m_action = [](CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack)
//     {
//         ... engine calls on a Code4 whose m_pFileSystem is &fs ...;
//         ack.Acknowledge();                       // after the call that commits a unit
//     };
//     scenario.m_check = [&](const std::string& dir, const CNBCrashPoint& point) {
//         return CheckCrashImage(dir, reopen, states, point.m_nAcked);
//     };
//     CNBCrashRunResult result = RunCrashScenario(scenario);
//     EXPECT_EQ(result.Failures(), "");

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/codebase/crash_file_system_test_support.h"
#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb::crash {

// --- the test tables ----------------------------------------------------------

// The scenarios' table: a unique id, a name under a tag that allows
// duplicates, and a memo.
inline constexpr FIELD4INFO kCrashFields[] = {{"idRecord", 'N', 10, 0, 0},
                                              {"Name", 'C', 20, 0, 0},
                                              {"Notes", 'M', 10, 0, 0},
                                              {nullptr, 0, 0, 0, 0}};
inline constexpr TAG4INFO kCrashTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                                          {"tName", "Name", nullptr, 0, 0},
                                          {nullptr, nullptr, nullptr, 0, 0}};
// Without the memo, and with the id tag only.
inline constexpr FIELD4INFO kCrashPlainFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
inline constexpr TAG4INFO kCrashIdTag[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                                           {nullptr, nullptr, nullptr, 0, 0}};

// Appends a record of these layouts; a null `notes` leaves the memo empty.
inline bool AppendCrashRecord(DATA4* data, int id, const std::string& name,
                              const char* notes = nullptr) {
    if (d4appendStart(data, 0) != kOk || d4blank(data) != kOk) {
        return false;
    }
    Field4(data, "idRecord").AssignLong(id);
    Field4(data, "Name").Assign(name.c_str());
    if (notes != nullptr) {
        Field4memo(data, "Notes").Assign(notes);
    }
    return d4append(data) == kOk;
}

// Creates each data file of `names` in dir (these layouts, without a log)
// with the records put(data, id) appends for ids 1..count.
inline bool MakeCrashTables(const std::string& dir, std::initializer_list<const char*> names,
                            int count, const std::function<bool(DATA4*, int)>& put) {
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    bool ok = true;
    for (const char* name : names) {
        DATA4* data = d4create(&c4, (dir + "/" + name).c_str(), kCrashFields, kCrashTags);
        ok = ok && data != nullptr;
        for (int id = 1; ok && id <= count; ++id) {
            ok = put(data, id);
        }
        ok = ok && d4close(data) == kOk;
    }
    return ok;
}

// --- reading a folder back ----------------------------------------------------

// A table of a scenario: paths relative to the folder, the layout it was made with.
struct CNBCrashTable {
    std::string m_strData;   // "T.NBT"; also the table's name in CNBCrashStates
    std::string m_strIndex;  // "" when the table has no index
    const FIELD4INFO* m_pFields = nullptr;
    const TAG4INFO* m_pTags = nullptr;
};

// How a checker opens a crash image: as the server would, with the real engine.
struct CNBCrashReopen {
    std::vector<CNBCrashTable> m_tables;
    // After code4initLow and before the first open (a context's log, say).
    std::function<int32_t(Code4& c4, const std::string& dir)> m_prepare;
    // Run once, with every table closed, when an open answers kErrData; then
    // every table is opened again and kErrData is final.
    std::function<int32_t(const std::string& dir)> m_fix;
};

// A reopen as the server's: the context's log at dir/`log` (replacing a
// crashed run's after replaying it), and the fix on -200.
inline void UseLog(CNBCrashReopen& reopen, const std::string& log = "NBACTIVE.LOG") {
    reopen.m_prepare = [log](Code4& c4, const std::string& dir) {
        c4.m_bSafety = false;
        return code4logCreate(&c4, (dir + "/" + log).c_str(), nullptr);
    };
    reopen.m_fix = [log](const std::string& dir) {
        const std::string path = dir + "/" + log;
        const char* argv[] = {"main", "-log", path.c_str()};
        return _mainLog4Fix(3, argv, 0);
    };
}

// Each table's records in record order, rendered by CrashRow.
using CNBCrashObserved = std::map<std::string, std::vector<std::string>>;

// A record as the checker renders it: the fields' values without their pad
// blanks, joined by '|', with "*" in front when the record is deleted.
inline std::string CrashRow(std::initializer_list<std::string> values, bool deleted = false) {
    std::string row = deleted ? "*" : "";
    bool first = true;
    for (const std::string& value : values) {
        row += (first ? "" : "|") + value;
        first = false;
    }
    return row;
}

namespace detail {

inline std::string Trimmed(const char* text, size_t size) {
    std::string value(text, size);
    const size_t from = value.find_first_not_of(' ');
    const size_t to = value.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : value.substr(from, to - from + 1);
}

inline std::string CurrentRow(DATA4* d, const FIELD4INFO* fields) {
    std::string row = d4deleted(d) > 0 ? "*" : "";
    for (const FIELD4INFO* f = fields; f->name != nullptr; ++f) {
        row += f == fields ? "" : "|";
        FIELD4* field = d4field(d, f->name);
        if (field == nullptr) {
            row += "<no field>";
        } else if (f->type == 'M') {
            const int32_t rc = internal::LoadMemo(field);
            row += rc == kOk ? std::string(f4memoPtr(field), f4memoLen(field))
                             : "<memo unreadable: " + std::to_string(rc) + ">";
        } else {
            row += Trimmed(f4ptr(field), f4len(field));
        }
    }
    return row;
}

// The records in the selected order; `error` names the first call that failed.
inline std::vector<std::string> Walk(DATA4* d, const FIELD4INFO* fields, std::string& error) {
    std::vector<std::string> rows;
    int32_t rc = d4top(d);
    while (rc == kOk && d4eof(d) == 0) {
        rows.push_back(CurrentRow(d, fields));
        rc = d4skip(d, 1);
    }
    if (rc < 0) {
        error = "the walk stopped with " + std::to_string(rc);
    }
    return rows;
}

// Every tag's walk answers the scan's records, in key order.
inline std::string CheckTags(DATA4* d, const CNBCrashTable& table, std::vector<std::string> scan) {
    std::sort(scan.begin(), scan.end());
    for (const TAG4INFO* t = table.m_pTags; t != nullptr && t->name != nullptr; ++t) {
        TAG4* tag = d4tag(d, t->name);
        if (tag == nullptr) {
            return table.m_strData + ": no tag " + t->name;
        }
        d4tagSelect(d, tag);
        std::string error;
        FIELD4* key = d4field(d, t->expression);
        if (key == nullptr) {
            return table.m_strData + ": no field " + t->expression;
        }
        std::vector<std::string> walked;
        const bool number = f4type(key) == 'N' || f4type(key) == 'F';
        double lastNumber = 0;
        std::string lastText;
        for (int32_t rc = d4top(d); rc == kOk && d4eof(d) == 0; rc = d4skip(d, 1)) {
            const double value = f4double(key);
            const std::string text(f4ptr(key), f4len(key));
            if (!walked.empty() && (number ? value < lastNumber : text < lastText)) {
                error = "tag " + std::string(t->name) + " walks out of key order";
            }
            walked.push_back(CurrentRow(d, table.m_pFields));
            lastNumber = value;
            lastText = text;
        }
        d4tagSelect(d, nullptr);
        std::sort(walked.begin(), walked.end());
        if (!error.empty()) {
            return table.m_strData + ": " + error;
        }
        if (walked != scan) {
            return table.m_strData + ": tag " + t->name + " walks " +
                   std::to_string(walked.size()) + " records, the scan " +
                   std::to_string(scan.size()) + ", or other ones";
        }
    }
    return "";
}

// One pass: kErrData when some open answered it (and `error` says which).
inline int32_t ReadTables(const std::string& dir, const CNBCrashReopen& reopen,
                          CNBCrashObserved& out, std::string& error) {
    out.clear();
    Code4 c4;
    code4initLow(&c4, kInterfaceVersion);
    if (reopen.m_prepare) {
        const int32_t rc = reopen.m_prepare(c4, dir);
        if (rc != kOk) {
            error = "preparing the context answered " + std::to_string(rc);
            return rc;
        }
    }
    for (const CNBCrashTable& table : reopen.m_tables) {
        std::vector<std::string>& rows = out[table.m_strData];
        DATA4* d = d4open(&c4, (dir + "/" + table.m_strData).c_str());
        if (d == nullptr && error4code(&c4) == kErrFileNotFound) {
            continue;  // never made durable: no records
        }
        int32_t rc = d == nullptr ? error4code(&c4) : kOk;
        if (rc == kOk && !table.m_strIndex.empty() &&
            i4open(d, (dir + "/" + table.m_strIndex).c_str(), table.m_pTags) == nullptr) {
            rc = error4code(&c4);
        }
        if (rc != kOk) {
            error = table.m_strData + ": opening answered " + std::to_string(rc);
            code4close(&c4);
            return rc == kErrData ? kErrData : kErrOpen;
        }
        rows = Walk(d, table.m_pFields, error);
        if (error.empty()) {
            error = CheckTags(d, table, rows);
        } else {
            error = table.m_strData + ": " + error;
        }
        d4close(d);
        if (!error.empty()) {
            return kErrRead;
        }
    }
    return code4initUndo(&c4);
}

}  // namespace detail

// Opens every table of `reopen` in `dir` (with the fix on kErrData), fills
// `out` and answers "" or what was wrong: an open that failed, a tag walk
// that differs from the record scan. A table whose data file is missing has
// no records.
inline std::string ReadCrashTables(const std::string& dir, const CNBCrashReopen& reopen,
                                   CNBCrashObserved& out) {
    std::string error;
    int32_t rc = detail::ReadTables(dir, reopen, out, error);
    if (rc == kErrData && reopen.m_fix) {
        rc = reopen.m_fix(dir);
        if (rc != kOk) {
            return "the fix answered " + std::to_string(rc) + " after " + error;
        }
        error.clear();
        rc = detail::ReadTables(dir, reopen, out, error);
    }
    return rc == kOk ? "" : error;
}

// --- expected states ----------------------------------------------------------

// The states a scenario's units lead through, in commit order: state 0 is
// what the setup left, unit u leads from state u-1 to state u. Rows are
// rendered as CrashRow renders them.
//
//     states.Add("T.NBT", CrashRow({"1", "old"}));      // state 0
//     states.NextUnit();                                 // unit 1
//     states.Update("T.NBT", CrashRow({"1", "old"}), CrashRow({"1", "new"}));
//     states.NextUnit();                                 // unit 2
//     states.Delete("T.NBT", CrashRow({"1", "new"}));
class CNBCrashStates {
public:
    void NextUnit() { m_units.emplace_back(); }
    size_t Units() const { return m_units.size(); }

    void Add(const std::string& table, const std::string& row) { Change(table, row, +1); }
    void Remove(const std::string& table, const std::string& row) { Change(table, row, -1); }
    void Update(const std::string& table, const std::string& from, const std::string& to) {
        Remove(table, from);
        Add(table, to);
    }
    void Delete(const std::string& table, const std::string& row) { Update(table, row, "*" + row); }

    // The state j >= acked that `observed` equals, or nothing.
    std::optional<size_t> Match(const CNBCrashObserved& observed, size_t acked) const {
        std::optional<size_t> match;
        Scan(observed, [&](size_t j, size_t mismatch) {
            if (j >= acked && mismatch == 0 && !match) {
                match = j;
            }
        });
        return match;
    }

    // "" when `observed` is a state j >= acked; else the difference from the
    // nearest such state.
    std::string Check(const CNBCrashObserved& observed, size_t acked) const {
        if (acked > m_units.size()) {
            return std::to_string(acked) + " units acknowledged, " +
                   std::to_string(m_units.size()) + " described";
        }
        size_t best = acked;
        size_t bestMismatch = SIZE_MAX;
        Scan(observed, [&](size_t j, size_t mismatch) {
            if (j >= acked && mismatch < bestMismatch) {
                best = j;
                bestMismatch = mismatch;
            }
        });
        if (bestMismatch == 0) {
            return "";
        }
        std::map<std::string, int> diff = Counts(observed);
        for (const auto& [key, count] : State(best)) {
            diff[key] -= count;
        }
        std::string text = std::to_string(acked) + " of " + std::to_string(m_units.size()) +
                           " units acknowledged; nearest state " + std::to_string(best) + ":";
        int shown = 0;
        for (const auto& [key, count] : diff) {
            if (count != 0 && shown++ < 8) {
                text += (count > 0 ? "\n  unexpected " : "\n  missing ") + key;
            }
        }
        return text;
    }

private:
    struct CChange {
        std::string m_strKey;  // table '\t' row
        int m_nDelta;
    };

    void Change(const std::string& table, const std::string& row, int delta) {
        (m_units.empty() ? m_initial : m_units.back()).push_back({table + "\t" + row, delta});
    }

    static std::map<std::string, int> Counts(const CNBCrashObserved& observed) {
        std::map<std::string, int> counts;
        for (const auto& [table, rows] : observed) {
            for (const std::string& row : rows) {
                ++counts[table + "\t" + row];
            }
        }
        return counts;
    }

    std::map<std::string, int> State(size_t j) const {
        std::map<std::string, int> state;
        for (const CChange& c : m_initial) {
            state[c.m_strKey] += c.m_nDelta;
        }
        for (size_t u = 0; u < j; ++u) {
            for (const CChange& c : m_units[u]) {
                state[c.m_strKey] += c.m_nDelta;
            }
        }
        return state;
    }

    // Calls visit(j, rows that differ) for every state j, in one pass.
    template <typename Visit>
    void Scan(const CNBCrashObserved& observed, Visit visit) const {
        const std::map<std::string, int> seen = Counts(observed);
        std::map<std::string, int> state = State(0);
        size_t mismatch = 0;
        auto distance = [&](const std::string& key) {
            auto s = seen.find(key);
            return static_cast<size_t>(std::abs((s == seen.end() ? 0 : s->second) - state[key]));
        };
        for (const auto& [key, count] : seen) {
            mismatch += distance(key);
        }
        for (const auto& [key, count] : state) {
            mismatch += seen.count(key) == 0 ? static_cast<size_t>(std::abs(count)) : 0;
        }
        visit(0, mismatch);
        for (size_t u = 0; u < m_units.size(); ++u) {
            for (const CChange& c : m_units[u]) {
                mismatch -= distance(c.m_strKey);
                state[c.m_strKey] += c.m_nDelta;
                mismatch += distance(c.m_strKey);
            }
            visit(u + 1, mismatch);
        }
    }

    std::vector<CChange> m_initial;
    std::vector<std::vector<CChange>> m_units;
};

// The whole rule on one folder: "" or what broke it.
inline std::string CheckCrashImage(const std::string& dir, const CNBCrashReopen& reopen,
                                   const CNBCrashStates& states, size_t acked) {
    CNBCrashObserved observed;
    const std::string error = ReadCrashTables(dir, reopen, observed);
    return error.empty() ? states.Check(observed, acked) : error;
}

// --- scenarios ----------------------------------------------------------------

// The action's acknowledgements, each at the write point it was given at.
class CNBCrashAck {
public:
    explicit CNBCrashAck(const CNBRecordingFileSystem& fs) : m_fs(fs) {}
    // One more unit committed: the engine call that commits it answered success.
    void Acknowledge() { m_vecPoints.push_back(m_fs.Points()); }
    size_t Count() const { return m_vecPoints.size(); }
    size_t By(uint64_t point) const {
        return static_cast<size_t>(std::count_if(m_vecPoints.begin(), m_vecPoints.end(),
                                                 [point](uint64_t p) { return p <= point; }));
    }

private:
    const CNBRecordingFileSystem& m_fs;
    std::vector<uint64_t> m_vecPoints;
};

struct CNBCrashPoint {
    enum class Kind {
        kPowerLoss,        // after point m_nPoint, unsynced changes dropped
        kTorn,             // the same, with the first m_nTorn bytes of write m_nPoint kept
        kFailed,           // point m_nPoint failed; the folder as the action left it
        kFailedPowerLoss,  // point m_nPoint failed; a power loss after the action
    };
    Kind m_kind = Kind::kPowerLoss;
    uint64_t m_nPoint = 0;
    size_t m_nTorn = 0;
    size_t m_nAcked = 0;     // units acknowledged before the crash
    std::string m_strEvent;  // what the point did
};

struct CNBCrashScenario {
    // Makes the starting folder on the real file system; all it leaves counts as durable.
    std::function<void(const std::string& dir)> m_setup;
    // Engine calls on contexts whose m_pFileSystem is `fs`; must close them.
    // (A test of the checker may make `fs` lie, see LoseSyncs.)
    std::function<void(CNBRecordingFileSystem& fs, const std::string& dir, CNBCrashAck& ack)>
        m_action;
    // "" when the folder obeys the rule for point.m_nAcked acknowledged units.
    std::function<std::string(const std::string& dir, const CNBCrashPoint& point)> m_check;
    size_t m_nMaxPoints = 40;  // per pass, spread evenly over the write points
    uint32_t m_nSeed = 1;
    bool m_bTorn = true;
    bool m_bFailing = true;
};

struct CNBCrashOutcome {
    CNBCrashPoint m_point;
    std::string m_strError;  // "" when the checker passed
};

struct CNBCrashRunResult {
    uint64_t m_nPoints = 0;  // write points of the action
    size_t m_nAcked = 0;     // units it acknowledged
    std::vector<CNBCrashOutcome> m_outcomes;
    std::string m_strError;  // the harness itself failed

    // Every failed check, one a paragraph; "" when all passed.
    std::string Failures() const {
        std::string text = m_strError;
        for (const CNBCrashOutcome& o : m_outcomes) {
            if (!o.m_strError.empty()) {
                text += (text.empty() ? "" : "\n") + Describe(o.m_point) + ": " + o.m_strError;
            }
        }
        return text;
    }

    static std::string Describe(const CNBCrashPoint& p) {
        static const char* const kKinds[] = {"power loss after", "torn", "failing",
                                             "failing, then power loss, at"};
        std::string text = std::string(kKinds[static_cast<int>(p.m_kind)]) + " point " +
                           std::to_string(p.m_nPoint) + " (" + p.m_strEvent + ")";
        if (p.m_kind == CNBCrashPoint::Kind::kTorn) {
            text += " at " + std::to_string(p.m_nTorn) + " bytes";
        }
        return text + ", " + std::to_string(p.m_nAcked) + " acknowledged";
    }
};

// Up to `max` of the points 1..points, spread evenly, the last always among them.
inline std::vector<uint64_t> SpreadPoints(uint64_t points, size_t max) {
    std::vector<uint64_t> chosen;
    const uint64_t count = std::min<uint64_t>(points, std::max<size_t>(max, 1));
    for (uint64_t i = 1; i <= count; ++i) {
        chosen.push_back((i * points + count - 1) / count);
    }
    return chosen;
}

namespace detail {

inline std::string EventText(const CNBRecordingFileSystem& fs, uint64_t point) {
    if (point == 0 || point > fs.Points()) {
        return point == 0 ? "before the first" : "past the last";
    }
    const CNBCrashEvent& e = fs.Event(point);
    std::string text = std::string(CrashOpName(e.m_op)) + " " + e.m_strPath;
    if (e.m_op == NBCrashOp::kRename) {
        text += " to " + e.m_strTo;
    } else if (e.m_op == NBCrashOp::kWrite) {
        text += " " + std::to_string(e.m_bytes.size()) + " bytes at " + std::to_string(e.m_nOffset);
    }
    return text;
}

inline bool FreshCopy(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::remove_all(to, error);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, error);
    return !error;
}

}  // namespace detail

// Runs the action once on a copy of the setup to record it, checks the power
// loss image of every chosen point (and its tears), then for every chosen
// point runs the action again with that point failing and checks the folder
// it leaves and the power-loss image after it.
inline CNBCrashRunResult RunCrashScenario(const CNBCrashScenario& scenario) {
    CNBCrashRunResult result;
    NBTempFolder temp;
    const std::string setup = temp.Path("setup");
    const std::string run = temp.Path("run");
    const std::string image = temp.Path("image");
    std::filesystem::create_directories(setup);
    scenario.m_setup(setup);
    if (!temp.Ok() || !detail::FreshCopy(setup, run)) {
        result.m_strError = "Unable to prepare the scenario's folders";
        return result;
    }
    CNBRecordingFileSystem recorded(run);
    CNBCrashAck ack(recorded);
    scenario.m_action(recorded, run, ack);
    result.m_nPoints = recorded.Points();
    result.m_nAcked = ack.Count();

    auto check = [&](const std::string& dir, CNBCrashPoint point) {
        std::string error = scenario.m_check(dir, point);
        result.m_outcomes.push_back({std::move(point), std::move(error)});
    };
    std::vector<uint64_t> points = SpreadPoints(result.m_nPoints, scenario.m_nMaxPoints);
    points.insert(points.begin(), 0);
    for (uint64_t n : points) {
        const std::string event = detail::EventText(recorded, n);
        if (recorded.BuildImage(n, image)) {
            check(image, {CNBCrashPoint::Kind::kPowerLoss, n, 0, ack.By(n), event});
        }
        if (!scenario.m_bTorn) {
            continue;
        }
        for (size_t torn : recorded.TornLengths(n, scenario.m_nSeed)) {
            if (recorded.BuildImage(n, image, torn)) {
                check(image, {CNBCrashPoint::Kind::kTorn, n, torn, ack.By(n), event});
            }
        }
    }
    if (!scenario.m_bFailing) {
        return result;
    }
    points.erase(points.begin());
    for (uint64_t n : points) {
        if (!detail::FreshCopy(setup, run)) {
            result.m_strError = "Unable to copy the setup's folder";
            return result;
        }
        CNBRecordingFileSystem failing(run);
        failing.FailAt(n);
        CNBCrashAck failingAck(failing);
        scenario.m_action(failing, run, failingAck);
        const std::string event = detail::EventText(failing, n);
        if (failing.BuildImage(failing.Points(), image)) {
            check(image, {CNBCrashPoint::Kind::kFailedPowerLoss, n, 0, failingAck.Count(), event});
        }
        check(run, {CNBCrashPoint::Kind::kFailed, n, 0, failingAck.Count(), event});
    }
    return result;
}

// --- the kill loop ------------------------------------------------------------

// A child process commits numbered units and reports each acknowledged
// number through a pipe; the parent kills it with SIGKILL at a seeded random
// moment, reopens the folder and checks the rule, for a number of rounds.
// Each round's child goes on from the state the last check found.
struct CNBKillLoop {
    std::string m_strDir;  // holds the tables already
    CNBCrashReopen m_reopen;
    // In the child: commits units first, first + 1, ... and calls ack(n) once
    // unit n is acknowledged. What it answers is the child's exit status.
    std::function<int(const std::string& dir, uint32_t first,
                      const std::function<void(uint32_t)>& ack)>
        m_child;
    // In the parent: describes unit n (after states.NextUnit()).
    std::function<void(CNBCrashStates& states, uint32_t n)> m_describe;
    uint32_t m_nSeed = 1;
    int m_nRounds = 8;
    uint32_t m_nMinDelayMicros =
        0;  // the kill comes this long after the first acknowledgement at the earliest
    uint32_t m_nMaxDelayMicros = 30000;
};

struct CNBKillLoopResult {
    std::string m_strError;  // "" when every round obeyed the rule
    size_t m_nUnits = 0;     // the state the last round found
    size_t m_nAcked = 0;     // units acknowledged over all rounds
    int m_nKilled = 0;       // rounds that ended with the kill (not by the child's own end)
};

inline CNBKillLoopResult RunKillLoop(const CNBKillLoop& loop, CNBCrashStates& states) {
    CNBKillLoopResult result;
    std::mt19937 random(loop.m_nSeed);
    std::uniform_int_distribution<uint32_t> delay(loop.m_nMinDelayMicros, loop.m_nMaxDelayMicros);
    result.m_nUnits = states.Units();
    for (int round = 1; round <= loop.m_nRounds && result.m_strError.empty(); ++round) {
        const std::string where = "round " + std::to_string(round) + ": ";
        int fds[2];
        if (::pipe(fds) != 0) {
            result.m_strError = where + "Unable to make a pipe";
            break;
        }
        const uint32_t first = static_cast<uint32_t>(result.m_nUnits + 1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int writer = fds[1];
            auto ack = [writer](uint32_t n) {
                if (::write(writer, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) {
                    ::_exit(3);
                }
            };
            ::_exit(loop.m_child(loop.m_strDir, first, ack));
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            result.m_strError = where + "Unable to fork";
            break;
        }
        // The delay runs from the child's first acknowledgement, so a slow
        // start (a loaded machine, sanitizers) cannot eat the whole round.
        std::vector<uint32_t> early;
        pollfd ready{fds[0], POLLIN, 0};
        uint32_t n = 0;
        if (::poll(&ready, 1, 20000) > 0 &&
            ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            early.push_back(n);
        }
        ::usleep(delay(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        size_t acked = result.m_nUnits;
        auto next = [&](uint32_t& unit) {
            if (!early.empty()) {
                unit = early.back();
                early.pop_back();
                return true;
            }
            return ::read(fds[0], &unit, sizeof unit) == static_cast<ssize_t>(sizeof unit);
        };
        while (next(n)) {
            if (n != acked + 1) {
                result.m_strError = where + "unit " + std::to_string(n) + " acknowledged after " +
                                    std::to_string(acked);
            }
            acked = n;
            ++result.m_nAcked;
        }
        ::close(fds[0]);
        if (WIFSIGNALED(status)) {
            ++result.m_nKilled;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            result.m_strError = where + "the child ended with status " + std::to_string(status);
        }
        // The unit after the last acknowledged one may have committed unheard.
        while (states.Units() < acked + 1) {
            states.NextUnit();
            loop.m_describe(states, static_cast<uint32_t>(states.Units()));
        }
        CNBCrashObserved observed;
        std::string error = ReadCrashTables(loop.m_strDir, loop.m_reopen, observed);
        std::optional<size_t> match;
        if (error.empty()) {
            match = states.Match(observed, acked);
            error = match ? "" : states.Check(observed, acked);
        }
        if (!error.empty() && result.m_strError.empty()) {
            result.m_strError = where + error;
        }
        result.m_nUnits = match.value_or(acked);
    }
    return result;
}

}  // namespace nbcb::crash
