// The report producers of the model run over a loaded project cache, and a
// detail report's records come out through the interchange writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/test_support.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

class NimbraDbCacheReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Load(m_cache));
        m_pLock = std::make_unique<CHVDbCacheLock>(&m_cache);
        ASSERT_TRUE(m_pLock->ReadLock());
    }
    void TearDown() override {
        m_pLock.reset();
        m_cache.Uninitialize();
    }
    int32_t Admin() const { return m_project.Users()[0]; }
    // Gives null when the list has no such record or the record is not a CUser.
    const CUser* AdminUser() {
        return dynamic_cast<const CUser*>(m_cache.GetUserList().FindItemByRecordID(Admin()));
    }

    nb_cache_test::NBSeededProject m_project;
    CNimbraDbCache m_cache;
    // Points at m_cache, so it is declared after it and would be destroyed before it.
    std::unique_ptr<CHVDbCacheLock> m_pLock;
};

TEST_F(NimbraDbCacheReportTest, ADetailReportWritesTheCachedIssuesThroughTheInterchangeWriter) {
    auto report = std::make_unique<CDetailReport>();
    report->SetTitle("Seeded issues");
    report->SetTypeToShow(kReportShowDefects);
    report->SetPrintAll(true);
    // The report moves into the producer here, so its settings have to be made before this line.
    CNBItemDetailReportData detail(std::move(report));
    ASSERT_TRUE(
        detail.PrepareReportData(Admin(), &m_cache, &m_cache.GetLookup(), nullptr, nullptr));
    ASSERT_NE(detail.GetItemList(), nullptr);
    EXPECT_EQ(detail.GetItemList()->GetCount(), size_t{nb_cache_test::kSeededIssueCount});

    CNBMemFile file;
    detail.WriteXML(&file, AdminUser(), "/schemas/", &m_cache.GetLookup(), nullptr, &m_cache, 0);
    const std::string xml = Text(file);
    const size_t title = xml.find("<Title>Seeded issues</Title>");
    ASSERT_NE(title, std::string::npos) << xml;
    // Starting from the title means that the first issue must come after it, and each later issue
    // after the one before.
    size_t previous = title;
    for (int32_t n = 1; n <= nb_cache_test::kSeededIssueCount; ++n) {
        // The closing "<" ends the number: "seeded 1<" does not match inside "seeded 10<".
        const size_t at = xml.find("seeded " + std::to_string(n) + "<");
        EXPECT_NE(at, std::string::npos) << n << xml;
        EXPECT_GT(at, previous) << n;
        // A missing issue leaves the position where it was, so the next one is measured against
        // the last issue found and one gap is reported once.
        previous = at == std::string::npos ? previous : at;
    }
    // Line breaks at the end are trimmed from a copy, so that the closing tag can be tested as the
    // last text whether or not a line break follows it.
    std::string end = xml;
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r')) {
        end.pop_back();
    }
    EXPECT_TRUE(end.ends_with("</NimbraData>")) << xml.substr(xml.size() - 64);
}

TEST_F(NimbraDbCacheReportTest, AListReportHasARowForEachCachedIssue) {
    auto report = std::make_unique<CListReport>();
    report->SetName("All");
    report->SetTitle("All issues");
    report->SetRecordsPerPage(25);
    report->SetTypeToShow(kReportShowDefects);
    report->SetShowList(nb_report_test::MakeIdArray({2, 5}));
    CNBItemListReportData list(std::move(report));
    ASSERT_TRUE(list.PrepareReportData(Admin(), &m_cache, &m_cache.GetLookup(), nullptr, nullptr));
    ASSERT_NE(list.GetRecordList(), nullptr);
    std::vector<int32_t> rows;
    // Rows count from 1, and only the record id is asked for.
    for (int32_t row = 1; row <= list.GetRecordList()->GetRowCount(); ++row) {
        int32_t id = 0;
        list.GetRecordList()->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        rows.push_back(id);
    }
    // Sorting takes the report's own row order out of the comparison. A missing, extra or repeated
    // issue still fails the test.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, m_project.Issues());
}

}  // namespace
