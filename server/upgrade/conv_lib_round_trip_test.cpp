// A project converted native -> PostgreSQL -> native keeps every row of
// every table, ids included, and its folders' files: the default project,
// and one of 1,000 issues with history, attachments and their archives,
// links, rules, reports, users' settings and lexicons, audit log and
// hyperlinks. Rows are read through the engine, not the record operations.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "model/serverdb/db_project.h"
#include "server/upgrade/conv_lib.h"
#include "server/upgrade/conv_lib_project_seed_test_support.h"
#include "server/upgrade/conv_lib_test_support.h"

namespace nb_conv_lib_round_trip_test {

namespace fs = std::filesystem;
using nb_conv_lib_test::ExpectSameRows;
using nb_conv_lib_test::ReadProjectRows;

// A new project's own limit, so that the options compare unchanged.
constexpr int32_t kSizeLimit = 25;
// A new project has no rows for the two wait options; the options' save
// writes their defaults.
const std::set<std::string> kAddedOptionRows = {"NBDBOPTN.87", "NBDBOPTN.88"};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
            files[relative] = ReadFile(entry.path().string());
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
    std::unique_ptr<CNBDbProject> source = DefineNativeSource("Full");
    const std::string dir = ProjectsDir() + "Full/";
    nb_conv_lib_seed::NBSeedCounts counts;
    ASSERT_TRUE(
        nb_conv_lib_seed::SeedProject(dir, 1000, counts, nb_conv_lib_test::kSourceProjectUUID));
    const nb_conv_lib_test::NBProjectRows before = ReadProjectRows(dir);
    EXPECT_EQ(before.at("DEFECTS").size(), 1000u);
    // The report ids include one no report stands behind.
    ASSERT_NE(counts.orphanReportId, -1);
    EXPECT_EQ(before.at("RPIDS").count(counts.orphanReportId), 1u);
    EXPECT_EQ(before.at("RPTREND").count(counts.orphanReportId), 0u);
    const auto files = FolderFiles(dir);
    ASSERT_TRUE(RoundTrip(*source));
    ExpectSameRows(
        nb_conv_lib_test::KeyFilterLinesByPlace(before),
        nb_conv_lib_test::KeyFilterLinesByPlace(ReadProjectRows(ProjectsDir() + "Back/")), {},
        kAddedOptionRows);
    EXPECT_EQ(FolderFiles(ProjectsDir() + "Back/"), files);
}

}  // namespace nb_conv_lib_round_trip_test
