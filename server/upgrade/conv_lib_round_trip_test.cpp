// A project converted native -> PostgreSQL -> native keeps every row of
// every table, ids included, and its folders' files: the default project,
// and one of 1,000 issues with history, attachments and their archives,
// links, rules, reports, users' settings and lexicons, audit log and
// hyperlinks; and one whose issues, with gaps in their ids, fill several of
// the batches the issue step reads. Rows are read through the engine, not
// the record operations.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/serverdb/db_project.h"
#include "server/upgrade/conv_lib.h"
#include "server/upgrade/conv_lib_project_seed_test_support.h"
#include "server/upgrade/conv_lib_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_conv_lib_round_trip_test {

namespace fs = std::filesystem;
using nb_conv_lib_test::ExpectSameRows;
using nb_conv_lib_test::ReadProjectRows;

// A new project's own limit, so that the options compare unchanged.
constexpr int32_t kSizeLimit = 25;
// A new project has no rows for the two wait options; the options' save
// writes their defaults.
const std::set<std::string> kAddedOptionRows = {"NBDBOPTN.87", "NBDBOPTN.88"};

// Every regular file under the folder by its relative path, with content.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string relative = fs::relative(entry.path(), folder).string();
            // The engine's own files are compared as rows.
            const std::string top = relative.substr(0, relative.find('/'));
            if (top == relative || top == "Log") {
                continue;
            }
            files[relative] = ReadWholeFile(entry.path().string());
        }
    }
    return files;
}

class ConvLibRoundTripTest : public nb_conv_lib_test::NBConversionTest {
protected:
    // Source -> relational "Rel" -> native "Back"; true when both legs ran.
    bool RoundTrip(CNBDbProject& source) {
        CConvLib lib(&m_serverDb);
        MakeAbsolute(source);
        m_relational = RelationalDestination("Rel");
        if (!lib.ConvertProject(&source, m_relational.get(), source.m_strDescription.GetText(),
                                "Rel", false, kSizeLimit)) {
            return false;
        }
        MakeAbsolute(*m_relational);
        m_back = NativeDestination("Back");
        return lib.ConvertProject(m_relational.get(), m_back.get(), "Rel", "Back", false,
                                  kSizeLimit);
    }

    // The native source "name" seeded with count full issues.
    bool SeedSource(const std::string& name, int32_t count,
                    nb_conv_lib_seed::NBSeedCounts& counts) {
        m_source = DefineNativeSource(name);
        return nb_conv_lib_seed::SeedProject(ProjectsDir() + name + "/", count, counts,
                                             nb_conv_lib_test::kSourceProjectUUID);
    }

    // The native copy has every row of the seeded source, and its files.
    void ExpectBackAsBefore(const nb_conv_lib_test::NBProjectRows& before,
                            const std::map<std::string, std::string>& files) {
        ExpectSameRows(
            nb_conv_lib_test::KeyFilterLinesByPlace(before),
            nb_conv_lib_test::KeyFilterLinesByPlace(ReadProjectRows(ProjectsDir() + "Back/")), {},
            kAddedOptionRows);
        EXPECT_EQ(FolderFiles(ProjectsDir() + "Back/"), files);
    }

    std::unique_ptr<CNBDbProject> m_source;
    std::unique_ptr<CNBDbProject> m_relational;
    std::unique_ptr<CNBDbProject> m_back;
};

TEST_F(ConvLibRoundTripTest, TheDefaultProjectComesBackRowForRow) {
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Fresh");
    const nb_conv_lib_test::NBProjectRows before = ReadProjectRows(ProjectsDir() + "Fresh/");
    ASSERT_TRUE(RoundTrip(*source));
    ExpectSameRows(before, ReadProjectRows(ProjectsDir() + "Back/"), {}, kAddedOptionRows);
    EXPECT_EQ(std::string(m_back->m_strDirectory.GetText()), "Back");
}

TEST_F(ConvLibRoundTripTest, AFullProjectComesBackRowForRowWithItsFiles) {
    nb_conv_lib_seed::NBSeedCounts counts;
    ASSERT_TRUE(SeedSource("Full", 1000, counts));
    const std::string dir = ProjectsDir() + "Full/";
    const nb_conv_lib_test::NBProjectRows before = ReadProjectRows(dir);
    EXPECT_EQ(before.at("DEFECTS").size(), 1000u);
    // The report ids include one no report stands behind.
    ASSERT_NE(counts.orphanReportId, -1);
    EXPECT_EQ(before.at("RPIDS").count(counts.orphanReportId), 1u);
    EXPECT_EQ(before.at("RPTREND").count(counts.orphanReportId), 0u);
    const auto files = FolderFiles(dir);
    ASSERT_TRUE(RoundTrip(*m_source));
    ExpectBackAsBefore(before, files);
}

// Deletes the seeded issues at the given places of the list, so the ids left
// have gaps.
bool DeleteIssuesAt(const std::string& dir, const std::vector<int32_t>& issues,
                    const std::vector<size_t>& places) {
    nb_nimbra_test::NBTestNimbraDatabase db;
    int32_t lockStatus = 0;
    if (!db.Initialize(kConnectionTypeNative, -1, dir.c_str(), &lockStatus, false,
                       nb_conv_lib_test::kSourceProjectUUID, 0) ||
        !db.OpenDatabaseTables()) {
        return false;
    }
    bool ok = true;
    for (const size_t place : places) {
        ok = ok && db.DeleteDefectRecord(issues.at(place), nullptr);
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    return ok;
}

// A suite of its own: its project is the largest, and suites spread over
// the shards.
class ConvLibBatchedRoundTripTest : public ConvLibRoundTripTest {};

// The issue step reads the source a batch of ids at a time: issues on both
// sides of each batch's edge, and gaps in the ids across an edge, come back
// with every row.
TEST_F(ConvLibBatchedRoundTripTest, IssuesOverSeveralBatchesComeBackRowForRow) {
    nb_conv_lib_seed::NBSeedCounts counts;
    ASSERT_TRUE(SeedSource("Batched", 2050, counts));
    const std::string dir = ProjectsDir() + "Batched/";
    // A run of ids across the first edge, a scattered few before the second,
    // and the last issue; the links and log entries name the first twenty.
    std::vector<size_t> deleted;
    for (size_t place = 995; place <= 1004; ++place) {
        deleted.push_back(place);
    }
    for (size_t place = 1900; place < 2000; place += 7) {
        deleted.push_back(place);
    }
    deleted.push_back(counts.issues.size() - 1);
    ASSERT_TRUE(DeleteIssuesAt(dir, counts.issues, deleted));
    const nb_conv_lib_test::NBProjectRows before = ReadProjectRows(dir);
    const size_t live = counts.issues.size() - deleted.size();
    ASSERT_EQ(before.at("DEFECTS").size(), live);
    ASSERT_GT(live, 2 * CConvLib::kDefectBatchSize);
    const auto files = FolderFiles(dir);
    ASSERT_TRUE(RoundTrip(*m_source));
    ExpectBackAsBefore(before, files);
}

}  // namespace nb_conv_lib_round_trip_test
