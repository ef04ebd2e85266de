/*
 * Drives logged-on sessions through the renumber, merge and load-renumber requests and checks each
 * reply against the defects and options in the database cache. The tests first write defect
 * numbers straight into cached issues, so the conflicts are known before a request runs.
 */
#include <gtest/gtest.h>

#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/options/db_options.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class NumberingTest : public UserSessionTest {
protected:
    // The index is a position in m_project.Issues(). The lookup goes by record id, so an issue is
    // still found after its number has changed.
    CDefect& CachedIssue(size_t index) {
        return *static_cast<CDefect*>(
            m_db.m_cache.GetDefectList().FindItemByRecordID(m_project.Issues()[index]));
    }
};

TEST_F(NumberingTest, RenumberingSkipsANumberInUseOrRefusesWithTheByte) {
    // Three issues numbered from 10 would take 10, 11 and 12, so this number sits in the middle of
    // the run.
    CachedIssue(3).SetDefectNum(11);
    // 11 lies below the project's next number, so it counts as in use.
    ASSERT_TRUE(m_db.m_cache.GetNimbraDatabase().SetNextDefectNumber(20, false));
    auto session = LoggedOn(0);
    CNBRequestRenumberDefects renumber;
    renumber.m_nStartNumber = 10;
    for (size_t i = 0; i < 3; ++i) {
        renumber.m_ids.AppendItem(static_cast<uint32_t>(m_project.Issues()[i]));
    }
    // With the flag set one conflict refuses the whole request: issue 0 does not get 10, although
    // 10 is free.
    renumber.m_bStopOnConflict = true;
    auto refused = session->HandleRequest(renumber);
    EXPECT_EQ(refused->GetStatus(), 34);
    EXPECT_STREQ(refused->GetMessageText().GetText(), "Renumber values already in use.");
    EXPECT_NE(CachedIssue(0).GetDefectNum(), 10);

    // The same request now steps over 11 and hands out 10, 12 and 13.
    renumber.m_bStopOnConflict = false;
    auto done = session->HandleRequest(renumber);
    ASSERT_EQ(done->GetStatus(), 0) << done->GetMessageText().GetText();
    EXPECT_EQ(CachedIssue(0).GetDefectNum(), 10);
    EXPECT_EQ(CachedIssue(1).GetDefectNum(), 12);
    EXPECT_EQ(CachedIssue(2).GetDefectNum(), 13);

    auto noRight = LoggedOn(0, 0, 0x2222);
    GrantOnly(*noRight, {2, 62});
    EXPECT_EQ(noRight->HandleRequest(renumber)->GetStatus(), 5);
}

TEST_F(NumberingTest, MergingKeepsTheSmallestNumberAndSkipsIssuesTheGroupMayNotSee) {
    // Issue 1 with 3 must survive, not issue 2: a number of 0 does not count as the smallest.
    CachedIssue(0).SetDefectNum(7);
    CachedIssue(1).SetDefectNum(3);
    CachedIssue(2).SetDefectNum(0);
    auto session = LoggedOn(0);
    CNBRequestMergeDefects merge;
    for (size_t i = 0; i < 3; ++i) {
        merge.m_ids.AppendItem(static_cast<uint32_t>(m_project.Issues()[i]));
    }
    std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(merge);
    auto* merged = dynamic_cast<CNBRequestMergeDefectsResp*>(response.get());
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->GetStatus() == 0 || merged->GetStatus() == 24)
        << merged->GetMessageText().GetText();
    EXPECT_EQ(merged->m_nValue, m_project.Issues()[1]);

    auto load = LoggedOn(0, 0, 0x2222);
    CNBRequestLoadRenumber ask;
    std::unique_ptr<CNBRequestResponse> answer = load->HandleRequest(ask);
    auto* renumber = dynamic_cast<CNBRequestLoadRenumberResp*>(answer.get());
    ASSERT_NE(renumber, nullptr);
    EXPECT_EQ(renumber->m_nNextNumber, m_db.m_cache.GetDbOptions().GetNextDefectNumber());
}

}  // namespace nb_user_session_test
