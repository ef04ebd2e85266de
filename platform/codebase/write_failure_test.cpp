// A logged run on a disk that fails: each kind of write, truncation and sync
// the run makes (by file and by what the run was doing) fails once, or the
// disk is full from there for a stretch of points, and the run goes on
// saving, closes and opens a table, checkpoints and stops. The folder then opens with every
// acknowledged unit, and so does the disk a power loss leaves after the stop;
// once the disk works again, saves work again in the same run. The file
// seam answers one code per kind of call, so a full disk and an I/O error
// are the same failure here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/codebase/crash_scenario_test_support.h"
#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"
#include "tests/support/temp_folder.h"

namespace nbcb::crash {
namespace write_failure_test {

constexpr int kBaseRows = 3;
constexpr int kUnits = 12;
constexpr int kRowsPerUnit = 3;
constexpr uint64_t kFullDiskPoints = 16;

int FirstId(int unit) {
    return kBaseRows + (unit - 1) * kRowsPerUnit + 1;
}

// Long enough for memo blocks of their own, different per record.
std::string Notes(int id) {
    return std::string(200 + static_cast<size_t>(id) * 53 % 700, static_cast<char>('a' + id % 26));
}

bool Put(DATA4* data, int id) {
    return AppendCrashRecord(data, id, "r" + std::to_string(id), Notes(id).c_str());
}

std::string Row(int id) {
    return CrashRow({std::to_string(id), "r" + std::to_string(id), Notes(id)});
}

// The points each stage of a run covered: (first, end) of the points.
struct CStage {
    std::string m_strName;
    uint64_t m_nFirst = 0;
    uint64_t m_nEnd = 0;
};

struct CRunResult {
    std::set<int> m_acked;
    std::vector<CStage> m_stages;
    uint64_t m_nLastUnitFirst = 0;  // the first point of the last unit
};

// The run: units of kRowsPerUnit records in transactions, the table closed
// and opened again after unit 4, a checkpoint after unit 8, the stop after
// the last. The log is kept small so that commits write pages through,
// checkpoint and restart it on their own.
CRunResult SaveRun(CNBRecordingFileSystem& fs, const std::string& dir) {
    CRunResult result;
    auto stage = [&](const std::string& name, const std::function<void()>& body) {
        CStage s{name, fs.Points() + 1, 0};
        body();
        s.m_nEnd = fs.Points() + 1;
        result.m_stages.push_back(s);
    };
    Code4 c4;
    c4.m_pFileSystem = &fs;
    code4initLow(&c4, kInterfaceVersion);
    c4.m_nAccessMode = kAccessDenyReadWrite;
    c4.m_nTableCacheBytes = 4u << 10;
    DATA4* d = nullptr;
    auto open = [&] {
        d = d4open(&c4, (dir + "/T.NBT").c_str());
        if (d != nullptr && i4open(d, nullptr, kCrashTags) == nullptr) {
            d4close(d);
            d = nullptr;
        }
    };
    bool logged = false;
    stage("the open", [&] {
        c4.m_bSafety = false;
        logged = code4logCreate(&c4, (dir + "/NBACTIVE.LOG").c_str(), nullptr) == kOk;
        c4.m_bSafety = true;
        if (logged) {
            internal::CNBLog& log = *c4.m_pLog;
            log.m_nCommittedBound = 40u << 10;
            log.m_nLimit = 12u << 10;
            log.m_nKeepBytes = 8u << 10;
            log.m_nGrowBytes = 8u << 10;
            open();
        }
    });
    if (!logged) {
        return result;
    }
    auto units = [&](int first, int last) {
        for (int unit = first; unit <= last; ++unit) {
            if (unit == kUnits) {
                result.m_nLastUnitFirst = fs.Points() + 1;
            }
            if (d == nullptr) {
                open();  // a failed open is tried again by the next save
            }
            if (d == nullptr || code4tranStart(&c4) != kOk) {
                continue;
            }
            bool ok = true;
            for (int id = FirstId(unit); ok && id < FirstId(unit + 1); ++id) {
                ok = Put(d, id);
            }
            if (!ok) {
                code4tranRollback(&c4);
            } else if (code4tranCommit(&c4) == kOk) {
                result.m_acked.insert(unit);
            }
        }
    };
    stage("a commit", [&] { units(1, 4); });
    stage("a close and open", [&] {
        if (d != nullptr) {
            d4close(d);
        }
        open();
    });
    stage("a commit", [&] { units(5, 8); });
    stage("a checkpoint", [&] { code4flush(&c4); });
    stage("a commit", [&] { units(9, kUnits); });
    stage("the stop", [&] { code4initUndo(&c4); });
    return result;
}

CNBCrashReopen Reopen() {
    CNBCrashReopen reopen;
    reopen.m_tables = {{"T.NBT", "T.NBI", kCrashFields, kCrashTags}};
    UseLog(reopen);
    return reopen;
}

// "" when the folder opens with the base records, every acknowledged unit
// whole, each other unit whole or absent, and nothing else.
std::string CheckFolder(const std::string& dir, const std::set<int>& acked) {
    CNBCrashObserved observed;
    const std::string error = ReadCrashTables(dir, Reopen(), observed);
    if (!error.empty()) {
        return error;
    }
    std::multiset<std::string> rows(observed["T.NBT"].begin(), observed["T.NBT"].end());
    std::string problems;
    auto take = [&](int id) {
        auto it = rows.find(Row(id));
        if (it == rows.end()) {
            return false;
        }
        rows.erase(it);
        return true;
    };
    for (int id = 1; id <= kBaseRows; ++id) {
        if (!take(id)) {
            problems += " missing base record " + std::to_string(id) + ";";
        }
    }
    for (int unit = 1; unit <= kUnits; ++unit) {
        int present = 0;
        for (int id = FirstId(unit); id < FirstId(unit + 1); ++id) {
            present += take(id) ? 1 : 0;
        }
        if (acked.count(unit) != 0 && present != kRowsPerUnit) {
            problems += " acknowledged unit " + std::to_string(unit) + " has " +
                        std::to_string(present) + " records;";
        } else if (present != 0 && present != kRowsPerUnit) {
            problems += " unit " + std::to_string(unit) + " is half there;";
        }
    }
    if (!rows.empty()) {
        problems += " " + std::to_string(rows.size()) + " records of no unit;";
    }
    return problems;
}

// What a point is, as a case of the table: the call, the file it touched
// and the stage of the run.
std::string Kind(const CNBCrashEvent& e, uint64_t sizeBefore, const std::string& stage) {
    std::string file = "the log";
    if (e.m_strPath.ends_with(".NBT")) {
        file = "the data file";
    } else if (e.m_strPath.ends_with(".NBI")) {
        file = "the index";
    } else if (e.m_strPath.ends_with(".FPT")) {
        file = "the memo file";
    } else if (!e.m_strPath.ends_with(".LOG")) {
        file = e.m_strPath;
    }
    std::string call = CrashOpName(e.m_op);
    if (e.m_op == NBCrashOp::kWrite) {
        if (file == "the log") {
            call = e.m_nOffset < internal::kLogHeaderSize ? "header write" : "append";
        } else {
            call = e.m_nOffset + e.m_bytes.size() > sizeBefore ? "extension" : "page write";
        }
    }
    return call + " of " + file + " in " + stage;
}

struct CCase {
    std::string m_strKind;
    uint64_t m_nPoint = 0;
};

// The first and last point of every kind the clean run met.
std::vector<CCase> Cases(const CNBRecordingFileSystem& fs, const CRunResult& run,
                         const std::string& setup) {
    std::map<std::string, uint64_t> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(setup)) {
        sizes[entry.path().filename().string()] = entry.file_size();
    }
    std::map<std::string, std::pair<uint64_t, uint64_t>> kinds;
    for (uint64_t n = 1; n <= fs.Points(); ++n) {
        const CNBCrashEvent& e = fs.Event(n);
        std::string stage = "the run";
        for (const CStage& s : run.m_stages) {
            if (n >= s.m_nFirst && n < s.m_nEnd) {
                stage = s.m_strName;
            }
        }
        uint64_t& size = sizes[e.m_strPath];
        const std::string kind = Kind(e, size, stage);
        if (e.m_op == NBCrashOp::kWrite) {
            size = std::max<uint64_t>(size, e.m_nOffset + e.m_bytes.size());
        } else if (e.m_op == NBCrashOp::kTruncate) {
            size = e.m_nOffset;
        }
        auto [it, added] = kinds.try_emplace(kind, n, n);
        it->second.second = n;
    }
    std::vector<CCase> cases;
    for (const auto& [kind, points] : kinds) {
        cases.push_back({kind, points.first});
        if (points.second != points.first) {
            cases.push_back({kind, points.second});
        }
    }
    return cases;
}

TEST(WriteFailureTest, EveryKindOfFailedWriteOrSyncLosesNoAcknowledgedUnit) {
    NBTempFolder temp;
    const std::string setup = temp.Path("setup");
    const std::string run = temp.Path("run");
    const std::string image = temp.Path("image");
    std::filesystem::create_directories(setup);
    ASSERT_TRUE(MakeCrashTables(setup, {"T.NBT"}, kBaseRows, Put));

    ASSERT_TRUE(detail::FreshCopy(setup, run));
    CNBRecordingFileSystem clean(run);
    const CRunResult cleanRun = SaveRun(clean, run);
    ASSERT_EQ(cleanRun.m_acked.size(), static_cast<size_t>(kUnits));
    EXPECT_EQ(CheckFolder(run, cleanRun.m_acked), "");
    const std::vector<CCase> cases = Cases(clean, cleanRun, setup);

    // The run meets every kind the mend is about; a run that stops meeting
    // one would test nothing of it.
    std::set<std::string> kinds;
    for (const CCase& c : cases) {
        kinds.insert(c.m_strKind);
    }
    for (const char* needed :
         {"extension of the data file in a commit", "extension of the memo file in a commit",
          "page write of the index in a commit", "append of the log in a commit",
          "extension of the data file in a checkpoint", "truncate of the log in a commit",
          "sync of the data file in a checkpoint", "sync of the memo file in a checkpoint",
          "sync of the index in a checkpoint", "sync of the log in a commit",
          "sync of the data file in a close and open", "extension of the data file in the stop",
          "header write of the log in a commit", "truncate of the log in a checkpoint"}) {
        EXPECT_EQ(kinds.count(needed), 1u) << needed << " never happened in the run";
    }

    for (const CCase& c : cases) {
        for (const uint64_t span : {uint64_t{1}, kFullDiskPoints}) {
            const std::string name = c.m_strKind + " (point " + std::to_string(c.m_nPoint) +
                                     (span == 1 ? ", once)" : ", a full disk)");
            ASSERT_TRUE(detail::FreshCopy(setup, run));
            CNBRecordingFileSystem failing(run);
            if (span == 1) {
                failing.FailAt(c.m_nPoint);
            } else {
                failing.FillDisk(c.m_nPoint, span);
            }
            const CRunResult result = SaveRun(failing, run);
            // A failed sync of the log refuses writes until the next start:
            // what the kernel kept of it is not known.
            const bool logSync = c.m_strKind.starts_with("sync of the log");
            if (!logSync && result.m_nLastUnitFirst >= c.m_nPoint + span &&
                !c.m_strKind.ends_with("the open")) {
                EXPECT_EQ(result.m_acked.count(kUnits), 1u)
                    << name << ": no save works once the disk does again";
            }
            EXPECT_EQ(CheckFolder(run, result.m_acked), "") << name << ": the folder";
            ASSERT_TRUE(failing.BuildImage(failing.Points(), image));
            EXPECT_EQ(CheckFolder(image, result.m_acked), "")
                << name << ": a power loss after the stop";
        }
    }
}

// A checkpoint that cannot write puts the next one off a little; once one
// goes through, every later round is cut at the bound again.
TEST(WriteFailureTest, AfterAFailedCheckpointLaterRoundsAreCutAtTheBoundAgain) {
    NBTempFolder temp;
    const std::string setup = temp.Path("setup");
    const std::string run = temp.Path("run");
    std::filesystem::create_directories(setup);
    ASSERT_TRUE(MakeCrashTables(setup, {"T.NBT"}, kBaseRows, Put));
    constexpr uint64_t kBound = 64u << 10;
    // The log's end before each commit that checkpointed, in order.
    auto commitAll = [&](CNBRecordingFileSystem& fs, std::vector<uint64_t>& cutAt) {
        Code4 c4;
        c4.m_pFileSystem = &fs;
        code4initLow(&c4, kInterfaceVersion);
        c4.m_nAccessMode = kAccessDenyReadWrite;
        c4.m_bSafety = false;
        ASSERT_EQ(code4logCreate(&c4, (run + "/NBACTIVE.LOG").c_str(), nullptr), kOk);
        ASSERT_EQ(code4logLimits(&c4, kBound, 0), kOk);
        DATA4* d = d4open(&c4, (run + "/T.NBT").c_str());
        ASSERT_NE(d, nullptr);
        for (int unit = 1; unit <= 400; ++unit) {
            const uint64_t end = c4.m_pLog->End();
            const uint64_t before = code4logCounts(&c4).m_nCheckpoints;
            code4tranStart(&c4);
            if (Put(d, 1000 + unit)) {
                code4tranCommit(&c4);
            } else {
                code4tranRollback(&c4);
            }
            if (code4logCounts(&c4).m_nCheckpoints != before) {
                cutAt.push_back(end);
            }
        }
        code4initUndo(&c4);
    };
    ASSERT_TRUE(detail::FreshCopy(setup, run));
    CNBRecordingFileSystem clean(run);
    std::vector<uint64_t> cleanCuts;
    commitAll(clean, cleanCuts);
    ASSERT_GE(cleanCuts.size(), 3u);
    // The first sync of the data file is the first checkpoint's.
    uint64_t firstSync = 0;
    for (uint64_t n = 1; n <= clean.Points() && firstSync == 0; ++n) {
        if (clean.Event(n).m_op == NBCrashOp::kSync && clean.Event(n).m_strPath == "T.NBT") {
            firstSync = n;
        }
    }
    ASSERT_NE(firstSync, 0u);

    ASSERT_TRUE(detail::FreshCopy(setup, run));
    CNBRecordingFileSystem failing(run);
    failing.FailAt(firstSync);
    std::vector<uint64_t> cuts;
    commitAll(failing, cuts);
    ASSERT_GE(cuts.size(), 3u);
    // The first cut came late, past the back-off; the rest at the bound.
    EXPECT_GT(cuts[0], kBound);
    for (size_t i = 1; i < cuts.size(); ++i) {
        EXPECT_LE(cuts[i], kBound) << "round " << i + 1;
    }
}

}  // namespace write_failure_test
}  // namespace nbcb::crash
