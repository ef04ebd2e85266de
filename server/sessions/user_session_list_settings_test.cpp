/*
 * Sends list settings requests through a session's HandleRequest against a test project and checks
 * the answers as well as what the project then stores or locks. The sorting, history and selection
 * tables each work on one session, so a row's expected values depend on the rows before it and the
 * rows can't be reordered. The cases for column headings and display settings log on a new session
 * for each row. The to-do list is checked on the session directly, without a request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/wire/message_test_support.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_bytes_test_support.h"
#include "messages/settings/preference_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/items/reported_by.h"
#include "model/reports/record_list.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class ListSettingsTest : public UserSessionTest {
protected:
    // The admin found this issue; with LimitAdminToOwnIssues it is the only
    // one the admin sees.
    void AdminFound(int32_t issueId) {
        auto reportedBy = std::make_unique<CReportedByRecord>();
        reportedBy->SetFoundByID(m_project.Users()[0]);
        Issue(issueId)->AddReportedByRecord(std::move(reportedBy), true);
    }
    // The list-window settings of a kind as the project stores them for the user.
    std::unique_ptr<CUserDisplaySettings> Stored(int32_t userIndex) {
        auto settings = std::make_unique<CUserDisplaySettings>();
        EXPECT_TRUE(Cache().GetUserDisplaySettings(m_project.Users()[userIndex], *settings));
        return settings;
    }
};

// Gives field and width pairs in list order, so that one comparison covers fields, widths and
// sequence. List indexes run from 1 to the count.
std::vector<std::pair<int32_t, int16_t>> ColumnsOf(const CColumnAttributeList& columns) {
    std::vector<std::pair<int32_t, int16_t>> out;
    for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
        int32_t field = 0;
        int16_t width = 0;
        columns.GetColumnAt(i, field, width);
        out.emplace_back(field, width);
    }
    return out;
}

uint8_t SortOn(CNBUserSession& session, int32_t kind, int16_t field) {
    CNBRequestSortOnColumn request;
    request.m_nListKind = kind;
    request.m_nColumn = field;
    return session.HandleRequest(request)->GetStatus();
}

TEST_F(ListSettingsTest, SortingOnAColumnTogglesItsOrderAndANewColumnStartsAscending) {
    auto session = LoggedOn(0);
    const int32_t kind = kItemKindUser;
    struct Step {
        int16_t field;
        int32_t primary;
        int16_t order;
    };
    // The first row holds only if the user list isn't already sorted ascending on field 4 after
    // log-on. Each repeat of a field flips the order, and the move from 4 to 6 starts ascending
    // again.
    const Step steps[] = {{4, 4, kSortAscending},
                          {4, 4, kSortDescending},
                          {4, 4, kSortAscending},
                          {6, 6, kSortAscending},
                          {6, 6, kSortDescending}};
    for (const Step& s : steps) {
        // Builds the list first. Without it, the check for a null shown list further down would
        // pass even if sorting dropped nothing.
        ASSERT_NE(session->GetCurrentList(kind), nullptr);
        ASSERT_EQ(SortOn(*session, kind, s.field), 0);
        EXPECT_EQ(session->GetPrimarySortField(kind), s.primary);
        EXPECT_EQ(session->GetSortOrder(kind), s.order);
        EXPECT_EQ(session->GetShownList(kind), nullptr) << "the next list is built again";
    }
    session->UnlockDbCache();
    auto settings = Stored(0);
    const CListWindowAttribute* stored = settings->GetListWindowAttribute(kind);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetPrimarySortField(), 6);
    EXPECT_EQ(stored->GetSortOrder(), kSortDescending);

    EXPECT_EQ(SortOn(*session, NBKindCode("zzzz"), 4), 11) << "a kind without a list window";
}

TEST_F(ListSettingsTest, ASortTheProjectCannotStoreIsRefusedAndForgotten) {
    auto session = LoggedOn(0);
    // The session now acts for a user the project doesn't hold, so the save fails although the
    // list window is found. That gives status 12 rather than 11.
    session->SetLoggedOnUser(kProjectId, 999999, "ghost", "Ghost");
    const int32_t before = session->GetPrimarySortField(kItemKindDefect);
    // Sorts on a field other than the current one, so the primary field really changes and the
    // last check would fail without the rollback.
    EXPECT_EQ(SortOn(*session, kItemKindDefect, static_cast<int16_t>(before + 3)), 12);
    EXPECT_EQ(session->GetPrimarySortField(kItemKindDefect), before);
}

TEST_F(ListSettingsTest, SavedColumnHeadingsReplaceTheColumnsOrOnTheWebKeepTheirWidths) {
    struct Case {
        uint32_t flags;
        std::vector<std::pair<int32_t, int16_t>> columns;
        std::vector<int32_t> events;
    };
    // Both rows send columns 5 and 9 with width 0 and events 4 and 6, to a session holding column
    // 1 at 80 and column 5 at 120. Without the web flag the columns are stored as sent and the
    // events ignored. With it column 5 keeps its 120, while column 9 has no former width and stays
    // at 0. Column 1 goes in both.
    const Case cases[] = {
        {0, {{5, 0}, {9, 0}}, {}},
        {CNBSession::kFlagWeb, {{5, 120}, {9, 0}}, {4, 6}},
    };
    int16_t low16 = 0x2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto session = LoggedOn(c.flags, 0, ++low16);
        const int32_t kind = kItemKindDefect;
        CColumnAttributeList* columns = session->GetColumnAttributeList(kind);
        ASSERT_NE(columns, nullptr);
        // Starts from known columns and no events, so the results don't depend on the settings the
        // test project begins with.
        columns->EmptyListAndDeleteContents();
        columns->AddColumn(1, 80);
        columns->AddColumn(5, 120);
        session->GetDisplaySettings().GetEventList(kind)->RemoveAllItems();

        CNBRequestSaveColumnHeadings save;
        save.m_nListKind = kind;
        save.m_nPrimarySortField = 9;
        save.m_nSecondarySortField = 5;
        save.m_nQuickLinks = 3;
        save.m_columns.AddColumn(5, 0);
        save.m_columns.AddColumn(9, 0);
        auto events = std::make_unique<CAdvDynamicArray>(4);
        events->AppendItem(4);
        events->AppendItem(6);
        save.m_eventIds.Own(std::move(events));
        ASSERT_EQ(session->HandleRequest(save)->GetStatus(), 0);
        session->UnlockDbCache();

        auto stored = Stored(0);
        const CListWindowAttribute* window = stored->GetListWindowAttribute(kind);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetPrimarySortField(), 9);
        EXPECT_EQ(window->GetSecondarySortField(), 5);
        EXPECT_EQ(window->GetQuickLinks(), 3);
        EXPECT_EQ(ColumnsOf(window->GetColumnAttributeList()), c.columns);
        std::vector<int32_t> storedEvents;
        for (ArrayIndexT i = 1; i <= window->GetEventList().GetCount(); ++i) {
            storedEvents.push_back(window->GetEventList().GetValue(i));
        }
        EXPECT_EQ(storedEvents, c.events);
    }
    auto session = LoggedOn(0);
    CNBRequestSaveColumnHeadings unknown;
    unknown.m_nListKind = NBKindCode("zzzz");
    EXPECT_EQ(session->HandleRequest(unknown)->GetStatus(), 11);
}

// The issue window's history table shows the session's history sort.
TEST_F(ListSettingsTest, TheHistorySortFlipsOnTheSameColumnAndRefusesColumnsOutsideOneToThree) {
    const int32_t id = m_project.Issues()[0];
    // Of one length: texts compare by length first.
    AddHistoryEntries(*Issue(id), m_project.Users()[0],
                      {{2, "Change B"}, {1, "Change A"}, {3, "Change C"}});
    auto session = LoggedOn(0);
    // Loads the issue window anew and returns the column marked as sorted and the text of the
    // first entry. Row 1 holds the headings and row 2 the first entry; a table with fewer rows
    // gives an empty pair, which fails the comparison instead of reading a missing cell.
    auto firstEntry = [&]() -> std::pair<std::string, std::string> {
        auto loaded = LoadIssue(*session, id, kItemWindowView);
        const CNBRecordList* table = loaded->m_history.Get();
        if (table == nullptr || table->GetRowCount() < 2) {
            return {};
        }
        std::string marked;
        for (int32_t column = 1; column <= 3; ++column) {
            const CNBRecordListCell* cell = nullptr;
            table->GetCell(1, column, &cell, nullptr);
            const std::string heading = cell->GetObject<CNBString>()->GetText();
            // The sorted column's heading ends in an apostrophe. The empty check comes first
            // because back() is undefined on an empty string.
            if (!heading.empty() && heading.back() == '\'') {
                marked = std::to_string(column);
            }
        }
        const CNBRecordListCell* cell = nullptr;
        table->GetCell(2, 3, &cell, nullptr);
        return {marked, cell->GetObject<CNBString>()->GetText()};
    };
    struct Step {
        int16_t column;
        uint8_t status;
        const char* marked;
        const char* first;
    };
    // The session starts on column 1 descending. Column 3 is new, so it starts ascending with
    // Change A and then flips to Change C. Columns 0 and 4 are refused and leave mark and order
    // alone. Column 1 comes back ascending, because its earlier order isn't remembered.
    const Step steps[] = {
        {3, 0, "3", "Change A"},  {3, 0, "3", "Change C"}, {0, 11, "3", "Change C"},
        {4, 11, "3", "Change C"}, {1, 0, "1", "Change A"}, {1, 0, "1", "Change C"},
    };
    EXPECT_EQ(firstEntry(), std::make_pair(std::string("1"), std::string("Change C")));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.column);
        CNBRequestSetDefectHistorySortColumn sort;
        sort.m_nColumn = s.column;
        EXPECT_EQ(session->HandleRequest(sort)->GetStatus(), s.status);
        EXPECT_EQ(firstEntry(), std::make_pair(std::string(s.marked), std::string(s.first)));
    }
}

// A test that calls this can't have a local struct named Step, as that would hide the function.
std::unique_ptr<CNBRequestGetNextPrevSelectedResp> Step(CNBUserSession& session, int32_t kind,
                                                        int32_t id, bool forward) {
    CNBRequestGetNextPrevSelected request;
    request.SetKind(kind);
    request.SetCurrentId(id);
    request.SetForward(forward);
    return Typed<CNBRequestGetNextPrevSelectedResp>(session.HandleRequest(request));
}

TEST_F(ListSettingsTest, SteppingThroughTheSelectionStopsAtBothEnds) {
    auto session = LoggedOn(0);
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    // Selected out of numerical order, so that stepping by position and stepping by id would give
    // different answers.
    for (uint32_t id : {30u, 10u, 20u}) {
        ids->AppendItem(id);
    }
    session->SetSelection(kItemKindDefect, std::move(ids));
    struct Case {
        int32_t id;
        bool forward;
        int32_t answer;
    };
    // Forward from 10 gives 20, and another step stays on 20, the end; 30 has nothing before it
    // and stays too. An id of -1 returns the current record in either direction. 77 isn't
    // selected, so that step starts from the current 30 and gives 10.
    const Case steps[] = {
        {10, true, 20},  {20, true, 20}, {-1, true, 20}, {30, false, 30},
        {-1, false, 30}, {-1, true, 30}, {77, true, 10}, {10, false, 30},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(c.id);
        auto answer = Step(*session, kItemKindDefect, c.id, c.forward);
        EXPECT_EQ(answer->GetStatus(), 0);
        EXPECT_EQ(answer->GetRecordId(), c.answer);
    }
    EXPECT_EQ(Step(*session, kItemKindUser, -1, true)->GetStatus(), 6) << "no selection";
    EXPECT_EQ(Step(*session, kItemKindUser, 5, true)->GetStatus(), 6);
    EXPECT_EQ(Step(*session, NBKindCode("zzzz"), 5, true)->GetStatus(), 6);
    session->SetSelection(kItemKindUser, std::make_unique<CAdvDynamicArray>(4));
    EXPECT_EQ(Step(*session, kItemKindUser, 5, false)->GetStatus(), 6) << "an empty selection";
}

// ------------------------------------------------------------ item lists

std::unique_ptr<CNBRequestGetItemToZazizListResp> ItemList(CNBUserSession& session, int32_t kind,
                                                           std::vector<int32_t> ids) {
    CNBRequestGetItemToZazizList request;
    request.SetKind(kind);
    for (int32_t id : ids) {
        request.GetIds().AppendItem(static_cast<uint32_t>(id));
    }
    auto response = Typed<CNBRequestGetItemToZazizListResp>(session.HandleRequest(request));
    // The list in the answer may point into the cache, but the bytes to send were prepared during
    // the request, before the lock is given up here.
    session.UnlockDbCache();
    return response;
}

// No list and an empty list both give an empty vector; a test that needs the difference has to
// look at GetList itself.
std::vector<int32_t> IdsOf(const CNBRequestGetItemToZazizListResp& response) {
    std::vector<int32_t> ids;
    const CItemToZazizList* list = response.GetList();
    for (ArrayIndexT i = 1; list != nullptr && i <= list->GetCount(); ++i) {
        ids.push_back(list->GetItemAt(i)->GetRecordID());
    }
    return ids;
}

TEST_F(ListSettingsTest, AnItemListAnswersTheKnownIdsInTheRequestsOrder) {
    const std::vector<int32_t>& issues = m_project.Issues();
    auto session = LoggedOn(0);
    // Third, first, second can't come from a sorted list, and the id 999999, which the project
    // lacks, has to drop out without an error.
    auto picked = ItemList(*session, kItemKindDefect, {issues[2], 999999, issues[0], issues[1]});
    ASSERT_EQ(picked->GetStatus(), 0);
    EXPECT_EQ(IdsOf(*picked), (std::vector<int32_t>{issues[2], issues[0], issues[1]}));
    EXPECT_TRUE(picked->HasPreparedBuffer());

    auto whole = ItemList(*session, kItemKindDefect, {});
    EXPECT_EQ(whole->GetList(), &Cache().GetDefectList()) << "the cache's own list, lent";
    EXPECT_TRUE(whole->HasPreparedBuffer()) << "written while the cache was locked";
    auto priorities = ItemList(*session, NBKindCode("prio"), {});
    EXPECT_TRUE(priorities->BorrowsObjects());
    EXPECT_GT(priorities->GetList()->GetCount(), 0u);

    auto unknown = ItemList(*session, NBKindCode("zzzz"), {});
    EXPECT_EQ(unknown->GetStatus(), 0);
    EXPECT_EQ(unknown->GetList(), nullptr);
}

TEST_F(ListSettingsTest, AnItemListHoldsOnlyWhatTheUserMaySee) {
    const std::vector<int32_t>& issues = m_project.Issues();
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    User(2)->SetCustomer(true);
    const int32_t others = SaveTestFilter(Cache(), ann, kFilterPrivate, "ann's own");
    const int32_t shared = SaveTestFilter(Cache(), ann, kFilterSharedWithEveryone, "everyone's");
    AdminFound(issues[1]);
    LimitAdminToOwnIssues();

    auto session = LoggedOn(0);
    // The admin has right 2, so it is the group restriction that hides the other issues, both when
    // the whole list is walked and when ids are picked.
    EXPECT_EQ(IdsOf(*ItemList(*session, kItemKindDefect, {})), std::vector<int32_t>{issues[1]});
    EXPECT_EQ(IdsOf(*ItemList(*session, kItemKindDefect, {issues[0], issues[1]})),
              std::vector<int32_t>{issues[1]});
    EXPECT_EQ(IdsOf(*ItemList(*session, kItemKindDefectFilter, {others, shared})),
              std::vector<int32_t>{shared});

    auto usersOnly = LoggedOn(0, 0, 0x2222);
    GrantOnly(*usersOnly, {6});
    EXPECT_EQ(IdsOf(*ItemList(*usersOnly, kItemKindUser, {ann, bob})), std::vector<int32_t>{ann})
        << "the customer needs right 57";
    EXPECT_TRUE(IdsOf(*ItemList(*usersOnly, kItemKindDefect, {issues[1]})).empty())
        << "issues need right 2";
    EXPECT_TRUE(IdsOf(*ItemList(*usersOnly, kItemKindTask, {})).empty());
    EXPECT_NE(ItemList(*usersOnly, NBKindCode("prio"), {})->GetList(), nullptr)
        << "value lists go as they are";
}

TEST_F(ListSettingsTest, AnItemListOfPeopleNeverCarriesAStoredPassword) {
    User(1)->SetPassword("Ann-Stored-Secret");
    auto session = LoggedOn(0);
    for (int32_t kind : {kItemKindUser, kItemKindCustomer}) {
        // No ids asks for everyone, one id for that user alone. The handler can lend the cache's
        // own list for the first but builds a new one for the second, so both ways out are tried.
        for (std::vector<int32_t> ids : {std::vector<int32_t>{}, {m_project.Users()[1]}}) {
            auto response = ItemList(*session, kind, ids);
            // An answer without a list would hold no password either and would pass the next check
            // for the wrong reason.
            ASSERT_NE(response->GetList(), nullptr);
            EXPECT_FALSE(NBHasBytes(WireBytes(*response), "Ann-Stored-Secret"))
                << kind << " " << ids.size();
        }
    }
}

// ------------------------------------------------------------ display settings

std::unique_ptr<CNBRequestGetDisplaySettingsResp> Settings(CNBUserSession& session, int32_t userId,
                                                           bool lock) {
    CNBRequestGetDisplaySettings request;
    request.m_nUserId = userId;
    request.m_bLock = lock;
    auto response = Typed<CNBRequestGetDisplaySettingsResp>(session.HandleRequest(request));
    session.UnlockDbCache();
    return response;
}

TEST_F(ListSettingsTest, DisplaySettingsOfAnotherUserNeedItsRightsAndComeWithItsLock) {
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    User(2)->SetCustomer(true);
    auto admin = LoggedOn(0);
    auto own = Settings(*admin, 0, false);
    ASSERT_EQ(own->GetStatus(), 0);
    ASSERT_TRUE(own->m_displaySettings);
    EXPECT_FALSE(own->m_recordLock);
    EXPECT_TRUE(own->HasPreparedBuffer());

    auto locked = Settings(*admin, ann, true);
    ASSERT_EQ(locked->GetStatus(), 0);
    EXPECT_TRUE(locked->m_displaySettings);
    EXPECT_FALSE(locked->m_recordLock) << "the lock was taken";
    EXPECT_TRUE(Cache().IsRecordLockedBy(ann, kItemKindUser, admin->GetSessionID()));

    // Logged on as the same user as the first session. The lock belongs to a session, not a user,
    // so this one doesn't get it and is told the holder.
    auto second = LoggedOn(0, 0, 0x2222);
    auto refused = Settings(*second, ann, true);
    EXPECT_EQ(refused->GetStatus(), 0) << "a refused lock is no error";
    EXPECT_TRUE(refused->m_displaySettings);
    ASSERT_TRUE(refused->m_recordLock);
    EXPECT_EQ(refused->m_recordLock->GetSessionId(), admin->GetSessionID());

    struct Case {
        std::vector<int32_t> rights;
        int32_t user;
        bool lock;
        uint8_t status;
    };
    // Ann is a user: right 6 shows her settings, and locking them takes 7 as well. Bob is a
    // customer, so he needs 57 and 58 in the same way, and 6 and 7 don't help. User 0 is the
    // session's own and passes with no rights. 999999 isn't found and counts as a user, so right 6
    // lets it through to the read, which fails with 12.
    const Case cases[] = {
        {{2}, ann, false, 5},  {{6}, ann, false, 0}, {{6}, ann, true, 5}, {{6, 7}, bob, false, 5},
        {{57}, bob, false, 0}, {{57}, bob, true, 5}, {{}, 0, false, 0},   {{6}, 999999, false, 12},
    };
    int32_t low16 = 0x3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        auto session = LoggedOn(0, 0, ++low16);
        GrantOnly(*session, c.rights);
        EXPECT_EQ(Settings(*session, c.user, c.lock)->GetStatus(), c.status);
    }
}

// ------------------------------------------------------------ the to-do list

TEST_F(ListSettingsTest, TheToDoListShowsOnlyIssuesTheUserMaySee) {
    const std::vector<int32_t>& issues = m_project.Issues();
    CAdvDynamicArray admin(4);
    // Both issues are assigned to the admin, so only the group's limit can keep one of them off
    // the list.
    admin.AppendItem(static_cast<uint32_t>(m_project.Users()[0]));
    Issue(issues[0])->SetAssignedUsers(admin);
    Issue(issues[1])->SetAssignedUsers(admin);
    AdminFound(issues[1]);
    LimitAdminToOwnIssues();
    auto session = LoggedOn(0);
    std::vector<int32_t> listed;
    const CItemToZazizList* todo = session->GetCurrentList(kItemKindTask);
    ASSERT_NE(todo, nullptr);
    for (ArrayIndexT i = 1; i <= todo->GetCount(); ++i) {
        listed.push_back(todo->GetItemAt(i)->GetRecordID());
    }
    // The to-do list carries an issue under its negated record id: issue 5 would be listed as -5.
    // The count also shows that it isn't listed twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), -issues[1]), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), -issues[0]), 0) << "hidden by the group";

    // Asking for the hidden issue by id doesn't bring it back: of the two ids given, the rebuilt
    // list keeps one.
    CAdvDynamicArray both(4);
    both.AppendItem(static_cast<uint32_t>(-issues[0]));
    both.AppendItem(static_cast<uint32_t>(-issues[1]));
    ASSERT_TRUE(session->RebuildCurrentList(kItemKindTask, &both));
    ASSERT_EQ(session->GetCurrentList(kItemKindTask)->GetCount(), 1u);
    EXPECT_EQ(session->GetCurrentList(kItemKindTask)->GetItemAt(1)->GetRecordID(), -issues[1]);
    session->UnlockDbCache();
}

}  // namespace nb_user_session_test
