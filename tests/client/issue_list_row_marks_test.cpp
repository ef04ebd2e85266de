// The issue list's added and changed marks against both servers: the
// reference is the user's last logout, so in the next session an issue
// added since shows the added icon, one added before and changed since the
// changed icon, and one untouched since neither.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <string>

#include "client/issues/defect_list_window.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "model/reports/record_list.h"
#include "tests/client/two_client_window_suite.h"

namespace nb_issue_list_row_marks_test {

// Dates are kept to the second: a step one second on lies after.
void NextSecond() {
    usleep(1100 * 1000);
}

class IssueListRowMarksTest : public NBTwoClientWindowSuite {
protected:
    IssueListRowMarksTest() : NBTwoClientWindowSuite("rowmarks", false) {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }

    // The flag word of the issue's row in A's list, -1 without a row.
    static int32_t RowFlags(CDefectListWindow& window, int32_t id, int32_t* row = nullptr) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        for (int32_t at = 1; rows != nullptr && at <= rows->GetRowCount(); ++at) {
            int32_t rowId = 0;
            int32_t flags = 0;
            rows->GetRowInfo(at, &rowId, &flags, nullptr, nullptr, nullptr);
            if (rowId == id) {
                if (row != nullptr) {
                    *row = at;
                }
                return flags;
            }
        }
        return -1;
    }
};

TEST_F(IssueListRowMarksTest, IssuesAddedOrChangedSinceTheLastLogoutAreMarked) {
    const int32_t earlier = AddIssue("Added before the logout");
    const int32_t untouched = AddIssue("Never touched again");
    ASSERT_NE(earlier, 0) << m_b.Failure();
    ASSERT_NE(untouched, 0) << m_b.Failure();
    // A logs off: that logout is the reference of A's next session.
    NextSecond();
    ASSERT_TRUE(m_client->CloseProject());
    NextSecond();
    const int32_t later = AddIssue("Added after the logout");
    ASSERT_NE(later, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.SaveIssueSummary(earlier, "Changed after the logout")) << m_b.Failure();
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
        << m_client->Failure();

    auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
    manager.CreateListWindow(kItemKindDefect);
    auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
    ASSERT_NE(window, nullptr);
    window->Refresh();
    QApplication::processEvents();

    int32_t row = 0;
    const int32_t added = RowFlags(*window, later, &row);
    ASSERT_NE(added, -1);
    EXPECT_NE(added & kIssueRowIconAdded, 0);
    EXPECT_FALSE(window->m_view.m_list.GetFirstIcon(row).isNull());
    const int32_t changed = RowFlags(*window, earlier, &row);
    ASSERT_NE(changed, -1);
    EXPECT_EQ(changed & kIssueRowIconAdded, 0);
    EXPECT_NE(changed & kIssueRowIconChanged, 0);
    EXPECT_FALSE(window->m_view.m_list.GetFirstIcon(row).isNull());
    const int32_t plain = RowFlags(*window, untouched, &row);
    ASSERT_NE(plain, -1);
    EXPECT_EQ(plain & (kIssueRowIconAdded | kIssueRowIconChanged), 0);
    EXPECT_TRUE(window->m_view.m_list.GetFirstIcon(row).isNull());

    // The rows a change list re-reads by id carry the same marks.
    ASSERT_TRUE(m_b.SaveIssueSummary(untouched, "Touched at last")) << m_b.Failure();
    TickUntil([&] { return (RowFlags(*window, untouched) & kIssueRowIconChanged) != 0; });
    EXPECT_NE(RowFlags(*window, untouched) & kIssueRowIconChanged, 0);
}

}  // namespace nb_issue_list_row_marks_test
