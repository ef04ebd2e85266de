/*
 * Checks the pure record readers with a table of tab-separated entries, and then the queries of an
 * api whose connection is down. The second part fills outputs beforehand to show which ones a
 * failed query clears and which it leaves alone.
 */
#include "client/scc/tools/rcs_api.h"

#include <gtest/gtest.h>

#include "client/scc/scc_source_file_list.h"
#include "common/log_test_support.h"
#include "common/string_list.h"

namespace nb_rcs_api_test {

TEST(CNBRCSApiRecords, PathsAndRevisionsFromEntryRecords) {
    struct Case {
        const char* record;
        bool added;
        const char* folder;
        const char* name;
        const char* revision;
    };
    // The second record ends after its fifth tab's field, so its revision runs to the end. The
    // third has an empty revision between two tabs, yet its path is still added.
    const Case cases[] = {
        {"main\tc\t/home/ann/proj\tx\ty\t1.7\tz", true, "/home/ann/proj", "main.c", "1.7"},
        {"Makefile\t\t/home/ann/proj/\tx\ty\t1.2", true, "/home/ann/proj", "Makefile", "1.2"},
        {"a\tb.c\t/p2\tx\ty\t\tz", true, "/p2", "a.b.c", ""},
        // Too few fields: no path, no revision.
        {"main\tc", false, "", "", ""},
        {"main\tc\t/p\tx\ty", true, "/p", "main.c", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        CSCCSourceFileList files;
        EXPECT_EQ(CNBRCSApi::AddFileFromRecord(c.record, &files), c.added) << c.record;
        // Must hold before GetAt(1) is used below, hence the assertion that stops the test.
        ASSERT_EQ(files.GetCount(), c.added ? 1u : 0u) << c.record;
        if (c.added) {
            EXPECT_STREQ(files.GetAt(1)->m_folder.GetText(), c.folder) << c.record;
            EXPECT_STREQ(files.GetAt(1)->m_name.GetText(), c.name) << c.record;
        }
        EXPECT_STREQ(CNBRCSApi::GetRevisionFromRecord(c.record).GetText(), c.revision) << c.record;
    }
    // 0 and 8 lie just outside the accepted range of 1 to 7.
    for (int16_t kind : {0, 8, 100}) {
        EXPECT_FALSE(CNBRCSApi::IsFileEntryKind(kind)) << kind;
    }
    for (int16_t kind : {1, 4, 7}) {
        EXPECT_TRUE(CNBRCSApi::IsFileEntryKind(kind)) << kind;
    }
}

TEST(CNBRCSApiConnection, WithoutTheAutomationServerEveryQueryFails) {
    // Has to exist before the api, whose constructor writes the line being checked.
    nb_log_test::LogCapture log;
    CNBRCSApi api("ann");
    // Taken now, because the second wrapper constructed further down logs a line of its own.
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Unable to connect to the ComponentSoftware RCS automation server"),
              std::string::npos)
        << lines[0];
    EXPECT_FALSE(api.GetConnection().IsConnected());

    const CNBString file("/home/ann/proj/main.c");
    EXPECT_EQ(api.GetLockStatus(&file), 0);
    EXPECT_EQ(CNBRcsComApiWrapper("ann").GetLockStatus(file), 0);
    // Old text shows that a failed revision query empties its output.
    CNBString revision("stale");
    EXPECT_FALSE(api.GetFileRevision(&file, &revision));
    EXPECT_TRUE(revision.IsEmpty());
    CSCCSourceFileList files;
    // An entry from before the call shows that a failed listing neither clears nor extends the
    // list.
    files.AddFile("/kept/a.c", "");
    const CNBString folder("/home/ann/proj");
    EXPECT_FALSE(api.GetFileList(&folder, &files, nullptr));
    EXPECT_EQ(files.GetCount(), 1u);
    CNBStringList projects;
    EXPECT_FALSE(api.GetProjectTree(&folder, &projects, nullptr));
    EXPECT_FALSE(api.GetSubProjects(&folder, &projects, nullptr));
}

}  // namespace nb_rcs_api_test
