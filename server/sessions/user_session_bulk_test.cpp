/*
 * Drives the three bulk change requests through a session's handler and checks both the answer and
 * the stored issues. Desktop-style sessions send a complete change with the save, while the web
 * test builds one in the session by a load and an update and then saves without sending any. The
 * tests start from a priority none of their issues has, so finding it on an issue afterwards
 * proves that the save put it there. Locks held by a second session, closed issues and a
 * restricted user provide the reasons for leaving an issue unchanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "messages/bulk/bulk_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/options/db_options.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class BulkChangeTest : public UserSessionTest {
protected:
    const CDefect* Stored(int32_t id) { return StoredIssue(id); }
    // Gives access to the issue in the cache itself. Changes made through it skip locking and
    // saving, so a test can arrange a state without adding history.
    CDefect* StoredForChange(int32_t id) {
        return static_cast<CDefect*>(Cache().GetDefectList().FindItemByRecordID(id));
    }
    // The first seeded issue and copies of it, count in all.
    std::vector<int32_t> IssuesUpTo(size_t count) {
        // Starts from one seeded issue, so all ids in the result stand for issues with like values
        // and differ only in what a test changes on them.
        std::vector<int32_t> ids{m_project.Issues()[0]};
        AddIssueCopies(ids, count);
        return ids;
    }
    // A priority no seeded issue has.
    int32_t NewPriority(const std::vector<int32_t>& ids) {
        // Tries the project's priorities in order and takes the first that none of the given
        // issues holds. Only those ids are checked, so the list must contain every issue the test
        // will compare.
        CNBDropdownData priorities;
        Cache().GetLookup().FillItemDropdown(NBKindCode("prio"), priorities, -1, false, false, -1);
        for (int32_t i = 1; i <= priorities.GetCount(); ++i) {
            const int32_t id = priorities.GetItemId(i);
            bool held = false;
            for (int32_t issue : ids) {
                held = held || Stored(issue)->GetPriorityID() == id;
            }
            if (!held) {
                return id;
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so a value still has to be
        // returned.
        ADD_FAILURE() << "no free priority";
        return -1;
    }
    static std::unique_ptr<CBulkFieldChange> PriorityChange(const std::vector<int32_t>& ids,
                                                            int32_t priority) {
        auto change = std::make_unique<CBulkFieldChange>();
        for (int32_t id : ids) {
            change->GetSelectedIssues().AppendItem(static_cast<uint32_t>(id));
        }
        // Only the priority is set. The other fields stay as a new change has them, which leaves
        // them alone on the issues.
        change->GetGeneralChange()->SetPriority(priority);
        return change;
    }
    static std::unique_ptr<CNBRequestResponse> Save(CNBUserSession& session,
                                                    std::unique_ptr<CBulkFieldChange> change) {
        // A null change sends the request without one. That is how a web session saves, and also
        // how the refusal of an empty save is reached.
        CNBRequestSaveEditBulkFieldChanges request;
        if (change != nullptr) {
            request.SetBulkChange(std::move(change));
        }
        return session.HandleRequest(request);
    }
    static std::unique_ptr<CNBRequestResponse> Load(CNBUserSession& session, const char* ids) {
        CNBRequestLoadEditBulkFieldChanges request;
        // Two arbitrary values that the handler must hand back unchanged; the web test looks for
        // them in the response.
        request.SetValues(3, 4);
        request.GetIdText().Assign(ids);
        return session.HandleRequest(request);
    }
    // Label words can be renamed in a project, so expected texts are run through the same macro
    // replacement as the server's messages.
    CNBString Expand(const char* text) {
        CNBString expanded(text);
        Cache().GetLookup().ReplaceLabelMacros(expanded);
        return expanded;
    }
};

// Twelve issues: two locked by another session, one closed for a user
// without right 39, one already holding the value. Eight are saved, each
// with one new history entry; the held one is not saved; the three others
// are named one per line; progress goes out after the fifth and tenth.
TEST_F(BulkChangeTest, ASaveOverTwelveIssuesNamesEachIssueItLeftUnchanged) {
    // The special cases sit at positions 3, 6, 8 and 10 of the selection, with ordinary issues
    // around them, so a loop that stopped at the first refusal would be noticed.
    const std::vector<int32_t> ids = IssuesUpTo(12);
    const int32_t priority = NewPriority(ids);
    const int32_t lockedA = ids[2];
    const int32_t lockedB = ids[9];
    const int32_t closed = ids[5];
    const int32_t holding = ids[7];
    for (int32_t id : {lockedA, lockedB}) {
        // The locks are taken for another user under session id 0x7777, so the saving session
        // meets them as foreign ones.
        ASSERT_TRUE(Cache().GetRecordLockForUserSession(id, kItemKindDefect, m_project.Users()[1],
                                                        0x7777, nullptr));
    }
    StoredForChange(closed)->SetClosed(true);
    // This issue already has the value to be set, so the change has no effect on it: no history
    // entry and no line in the message.
    StoredForChange(holding)->SetPriorityID(priority);
    std::vector<int32_t> history;
    for (int32_t id : ids) {
        history.push_back(Stored(id)->GetHistoryEventCount());
    }
    auto session = LoggedOn(0);
    // Right 130 is the one bulk changes ask for; the refusal test grants the same set without it
    // and gets status 5. Leaving out 39 is what makes the closed issue refuse the change.
    GrantOnly(*session, {2, 3, 117, 130});
    std::vector<std::string> progress;
    // Returning true stands for a client that received the text; false would count as a lost
    // connection.
    session->SetProgressObserver([&](const char* text) {
        progress.push_back(text);
        return true;
    });

    auto saved = Save(*session, PriorityChange(ids, priority));

    // Not a failure of the whole run: 107 only says that some issues were left unchanged, and the
    // other eight are stored.
    EXPECT_EQ(saved->GetStatus(), 107);
    auto line = [&](int32_t id, const char* tail) {
        std::string text = Expand("%DFUS_L% #").GetText();
        return text + std::to_string(Stored(id)->GetDefectNum()) + tail;
    };
    const std::string locked = " was not changed because it is locked by another user.";
    // The lines follow the order of the selection, so the closed issue stands between the two
    // locked ones. The separator is a plain line break because this is no web session, and none
    // follows the last line.
    EXPECT_EQ(std::string(saved->GetMessageText().GetText()),
              line(lockedA, locked.c_str()) + "\r\n" +
                  line(closed, " was not changed because you may not change it.") + "\r\n" +
                  line(lockedB, locked.c_str()));
    // Progress counts issues visited, not issues saved: the locked third one is part of the first
    // five. No text follows the twelfth, as 12 is not a multiple of 5.
    EXPECT_EQ(progress,
              (std::vector<std::string>{"Processing Bulk Field Changes ...  42% complete",
                                        "Processing Bulk Field Changes ...  83% complete"}));
    for (size_t i = 0; i < ids.size(); ++i) {
        const CDefect* issue = Stored(ids[i]);
        const bool changed =
            ids[i] != lockedA && ids[i] != lockedB && ids[i] != closed && ids[i] != holding;
        EXPECT_EQ(issue->GetHistoryEventCount(), history[i] + (changed ? 1 : 0)) << i;
        // The issue that held the value from the start is included here, although it is expected
        // to have no new history entry.
        if (ids[i] != closed && ids[i] != lockedA && ids[i] != lockedB) {
            EXPECT_EQ(issue->GetPriorityID(), priority) << i;
        }
        // Asks only about the saving session. The foreign locks are still there and do not matter
        // for this check.
        EXPECT_FALSE(Cache().IsRecordLockedBy(ids[i], kItemKindDefect, session->GetSessionID()));
    }
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    EXPECT_NE(session->GetBulkChange(), nullptr) << "a failed save keeps the change";
}

// A missing and a hidden issue read alike, by the client's record id; a
// client that cannot hear progress ends with 18 yet every issue is changed.
TEST_F(BulkChangeTest, MissingAndHiddenIssuesReadAlikeAndALostClientStillGetsEveryIssue) {
    const std::vector<int32_t> ids = m_project.Issues();
    const int32_t priority = NewPriority(ids);
    auto session = LoggedOn(0);
    LimitAdminToOwnIssues();
    const int32_t admin = m_project.Users()[0];
    std::vector<int32_t> sent = ids;
    // An id that no issue has, to be compared with the hidden one.
    sent.push_back(999999);
    int32_t hidden = -1;
    for (int32_t id : ids) {
        // The admin is limited to issues found by that user, so any other issue is hidden. It does
        // not matter which one the loop ends with.
        if (!Stored(id)->IsFoundByUser(admin)) {
            hidden = id;
        }
    }
    ASSERT_NE(hidden, -1) << "the seeded project has an issue the admin did not find";
    // Every progress text fails to arrive. The first goes out after the fifth issue, so the
    // selection needs at least five ids for the status to become 18.
    session->SetProgressObserver([](const char*) { return false; });

    auto saved = Save(*session, PriorityChange(sent, priority));

    EXPECT_EQ(saved->GetStatus(), 18);
    // The flag marks the session to end with its connection once the client is known to be gone.
    EXPECT_TRUE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
    const std::string text = saved->GetMessageText().GetText();
    const std::string missing = " was not changed because it could not be found.";
    EXPECT_NE(
        text.find(std::string(Expand("%DFUS_L% with record id ").GetText()) + "999999" + missing),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(std::to_string(hidden) + missing), std::string::npos) << text;
    // Compares two truth values: an issue has the new priority exactly when the admin may see it.
    // This covers the issues after the lost connection and the hidden ones alike.
    for (int32_t id : ids) {
        EXPECT_EQ(Stored(id)->GetPriorityID() == priority, Stored(id)->IsFoundByUser(admin)) << id;
    }
}

// The non-web save takes the change it carries whole: nothing of the
// session's earlier change (its ids, its priority) is applied.
TEST_F(BulkChangeTest, ANonWebSaveTakesTheChangeItCarriesAsAFreshObject) {
    const std::vector<int32_t> ids = IssuesUpTo(4);
    const int32_t priority = NewPriority(ids);
    auto session = LoggedOn(0);
    const std::string first = std::to_string(ids[0]);
    // Leaves a change for the first issue in the session, which the save must then replace and not
    // merge with.
    ASSERT_EQ(Load(*session, first.c_str())->GetStatus(), 0);
    ASSERT_NE(session->GetBulkChange(), nullptr);
    // Written straight into the session's change. If the save mixed the two, this priority would
    // show up on one of the issues.
    session->GetBulkChange()->GetGeneralChange()->SetPriority(priority);
    // One above the present value, so the comparison after the save cannot succeed by chance.
    const int32_t severity = Stored(ids[1])->GetSeverityID() + 1;
    auto change = std::make_unique<CBulkFieldChange>();
    change->GetSelectedIssues().AppendItem(static_cast<uint32_t>(ids[1]));
    change->GetGeneralChange()->SetSeverity(severity);
    const int32_t before = Stored(ids[0])->GetPriorityID();

    auto saved = Save(*session, std::move(change));

    EXPECT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(Stored(ids[1])->GetSeverityID(), severity);
    EXPECT_NE(Stored(ids[1])->GetPriorityID(), priority);
    // The first issue was selected only in the earlier change, so it must be left out of the save
    // altogether.
    EXPECT_EQ(Stored(ids[0])->GetPriorityID(), before);
    EXPECT_EQ(session->GetBulkChange(), nullptr) << "a save without error ends the change";
}

TEST_F(BulkChangeTest, ARefusedSignatureOrMissingRightSavesNothing) {
    const std::vector<int32_t> ids = IssuesUpTo(3);
    const int32_t priority = NewPriority(ids);
    auto session = LoggedOn(0);
    CNBDbOptions& options = Cache().GetProjectOptions();
    options.SetFlag(kOptSignaturesRequired, true);
    options.SetFlag(kOptAuditTrailEnabled, true);
    // Signatures are required and none is sent, so the save stops before its first issue. The
    // change was already taken over by then, which is why the session holds it below.
    EXPECT_EQ(Save(*session, PriorityChange(ids, priority))->GetStatus(), 16);
    // Switched off again so that the next refusal can only come from the missing right.
    options.SetFlag(kOptSignaturesRequired, false);

    const CBulkFieldChange* kept = session->GetBulkChange();
    ASSERT_NE(kept, nullptr) << "a failed save keeps its change";
    GrantOnly(*session, {2, 3, 117});
    EXPECT_EQ(Save(*session, PriorityChange(ids, priority))->GetStatus(), 5);
    // Compares addresses: the session still holds the very object from the first save, because the
    // rights check comes before the new change is taken.
    EXPECT_EQ(session->GetBulkChange(), kept) << "a refused save does not take the change";
    // A second session that holds no change yet, needed to show that a refused load does not
    // create one.
    auto fresh = LoggedOn(0, 0, 0x2345);
    GrantOnly(*fresh, {2, 3, 117});
    EXPECT_EQ(Load(*fresh, "1,2")->GetStatus(), 5);
    EXPECT_EQ(fresh->GetBulkChange(), nullptr);
    for (int32_t id : ids) {
        EXPECT_NE(Stored(id)->GetPriorityID(), priority);
    }
}

TEST_F(BulkChangeTest, ALoadWithoutIssuesKeepsNoChangeAndAnEmptySaveIsRefused) {
    auto session = LoggedOn(0);
    auto loaded = Load(*session, "");
    EXPECT_EQ(loaded->GetStatus(), 107);
    EXPECT_STREQ(loaded->GetMessageText().GetText(),
                 Expand("You must select one or more %DFLP_L%.").GetText());
    EXPECT_EQ(session->GetBulkChange(), nullptr);
    // The three requests refuse differently when no issues are chosen: the load with 107, the save
    // with 11 and the update with 7.
    EXPECT_EQ(Save(*session, nullptr)->GetStatus(), 11);
    CNBRequestUpdateEditBulkFieldChanges update;
    EXPECT_EQ(session->HandleRequest(update)->GetStatus(), 7);
}

// The web gateway's road: load, a page of form values, save; the dialog
// shows the change it keeps, with a change per custom issue field.
TEST_F(BulkChangeTest, AWebSessionBuildsTheChangeStepByStepAndSavesIt) {
    const std::vector<int32_t> ids = IssuesUpTo(3);
    const int32_t priority = NewPriority(ids);
    // Two issues are locked, not one, because a separator appears in the message only between two
    // lines.
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(ids[1], kItemKindDefect, m_project.Users()[1],
                                                    0x7777, nullptr));
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(ids[2], kItemKindDefect, m_project.Users()[1],
                                                    0x7777, nullptr));
    auto web = LoggedOn(CNBSession::kFlagWeb);
    const std::string text =
        std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[2]);
    auto loaded = Typed<CNBRequestLoadEditBulkFieldChangesResp>(Load(*web, text.c_str()));
    ASSERT_EQ(loaded->GetStatus(), 0);
    // The same address, not an equal copy: the response lends the session's change.
    EXPECT_EQ(loaded->GetBulkChange().Get(), web->GetBulkChange());
    EXPECT_EQ(loaded->GetFirstValue(), 3);
    EXPECT_EQ(loaded->GetSecondValue(), 4);
    // The lent objects have already been written into the response's buffer by the time the
    // handler returns it.
    EXPECT_TRUE(loaded->HasPreparedBuffer());
    EXPECT_GT(loaded->GetDropdown(kBulkDropdownEvents).GetCount(), 0);
    EXPECT_EQ(loaded->GetDropdown(kBulkDropdownPriority).GetItemId(1), -1) << "<Do not change>";

    CNBRequestUpdateEditBulkFieldChanges update;
    update.SetFieldGroup(2);
    // The code is swapped as the web gateway sends it; the handler swaps it back. Sent unswapped,
    // it would match no field.
    uint32_t code = static_cast<uint32_t>(NBKindCode("PRIO"));
    SwapBytes32(code);
    update.GetValues().InsertItem(-1, static_cast<int32_t>(code), std::to_string(priority).c_str());
    ASSERT_EQ(web->HandleRequest(update)->GetStatus(), 0);

    // No change is sent, so the one kept in the session is used. It still has the three ids from
    // the load and now also the priority from the update.
    auto saved = Save(*web, nullptr);
    EXPECT_EQ(saved->GetStatus(), 107);
    const std::string message = saved->GetMessageText().GetText();
    EXPECT_NE(message.find("<br/>"), std::string::npos) << message;
    EXPECT_EQ(message.find("\r\n"), std::string::npos) << message;
    EXPECT_EQ(Stored(ids[0])->GetPriorityID(), priority);
    // A locked issue keeps its old priority, while the free one in the same run is stored.
    EXPECT_NE(Stored(ids[1])->GetPriorityID(), priority);
}

}  // namespace nb_user_session_test
