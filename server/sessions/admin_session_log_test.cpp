// The message log handlers in process on a real native server database:
// the web gateway's date text taken to the last second of its day, the sort
// column map of a filtered page, and the failures a closed server database
// answers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/admin/server_log_messages.h"
#include "messages/lists/server_check_messages.h"
#include "model/serverdb/log_message.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_session.h"

namespace nb_admin_session_log_test {

using nb_server_db_test::NBNativeServerDb;
using nb_server_db_test::NBTestServerDB;

class AdminSessionLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_db.Initialize(m_location.ConnectionType()));
        ASSERT_TRUE(m_db.DeleteAllLogMessages());
        m_session.SetServerDB(&m_db);
    }
    void TearDown() override { m_db.CloseAllDatabases(); }

    void AddEntry(const CHVDateTime& when, int32_t kind, const char* text,
                  const char* database = "db", const char* user = "user") {
        int32_t id = 0;
        ASSERT_TRUE(m_db.m_MessageLogTblMgr.AddLogMessage(id, kind, text, 0, database, user, &when,
                                                          nullptr));
    }
    static CHVDateTime At(int16_t day, int16_t hour, int16_t minute, int16_t second) {
        CHVDateTime when;
        when.SetDateTime(2026, 3, day, hour, minute, second);
        return when;
    }
    std::vector<std::string> Texts() {
        CNBLogMessageList all;
        EXPECT_TRUE(m_db.ReadAllLogMessagesIntoList(&all));
        std::vector<std::string> texts;
        for (ArrayIndexT i = 1; i <= all.GetCount(); ++i) {
            texts.emplace_back(all.GetMessageAt(i)->m_strMessage.GetText());
        }
        return texts;
    }
    static uint8_t StatusOf(const std::unique_ptr<CNBRequestResponse>& answer) {
        return answer != nullptr ? answer->GetStatus() : 0xff;
    }

    NBNativeServerDb m_location;
    NBTestServerDB m_db;
    CNBAdminSession m_session;
};

TEST_F(AdminSessionLogTest, WebDateTextDeletesThroughTheLastSecondOfThatDay) {
    AddEntry(At(16, 23, 59, 59), kLogKindWarning, "day before");
    AddEntry(At(17, 0, 0, 0), kLogKindWarning, "first second");
    AddEntry(At(17, 23, 59, 59), kLogKindWarning, "last second");
    AddEntry(At(18, 0, 0, 0), kLogKindWarning, "next day");
    m_session.SetFlag(CNBSession::kFlagWeb, true);
    CNBRequestDeleteLog deletion;
    deletion.m_strLimitText = "3/17/2026";
    EXPECT_EQ(StatusOf(m_session.HandleRequest(deletion)), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"next day"});

    // A set date-time is taken as it is, and the text is then not read.
    CNBRequestDeleteLog set;
    set.m_limit = At(18, 0, 0, 0);
    set.m_strLimitText = "not a date";
    EXPECT_EQ(StatusOf(m_session.HandleRequest(set)), 0);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(AdminSessionLogTest, DeletionWithoutAUsableDateIsRefused) {
    AddEntry(At(17, 12, 0, 0), kLogKindWarning, "kept");
    struct Case {
        const char* label;
        bool web;
        const char* text;
    };
    const Case cases[] = {
        {"web, unreadable", true, "the 17th"},
        {"web, empty", true, ""},
        // Only the web gateway sends the date as text.
        {"program, text only", false, "3/18/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_session.SetFlag(CNBSession::kFlagWeb, c.web);
        CNBRequestDeleteLog deletion;
        deletion.m_strLimitText = c.text;
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(deletion);
        EXPECT_EQ(StatusOf(answer), 11);
        EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
        EXPECT_STREQ(answer->GetMessageText().GetText(), "Invalid Date");
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{"kept"});
}

TEST_F(AdminSessionLogTest, FilteredPageIsSortedByTheMappedColumn) {
    // Each column orders the three entries differently; the program's 5 and
    // 6 are the list's user and database columns.
    AddEntry(At(17, 10, 0, 0), kLogKindError, "b", "db-c", "user-a");
    AddEntry(At(17, 11, 0, 0), kLogKindSevereError, "c", "db-a", "user-b");
    AddEntry(At(17, 9, 0, 0), kLogKindWarning, "a", "db-b", "user-c");
    struct Case {
        int16_t column;
        bool descending;
        std::string order;
    };
    const Case cases[] = {
        {0, false, "abc"}, {1, false, "abc"}, {2, false, "cba"},
        {4, false, "abc"}, {5, false, "bca"}, {6, false, "cab"},
        {7, false, "abc"}, {5, true, "acb"},  {-1, true, "cba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        CNBRequestAdminFilteredLogList filter;
        filter.m_nLogKind = kLogKindInformation;
        filter.m_nFilterMode = kLogFilterAndMoreSevere;
        filter.m_nSortColumn = c.column;
        filter.m_bDescending = c.descending;
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(filter);
        auto* page = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(answer.get());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetStatus(), 0);
        std::string order;
        for (ArrayIndexT i = 1; i <= page->m_messages.GetCount(); ++i) {
            order += page->m_messages.GetMessageAt(i)->m_strMessage.GetText();
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(AdminSessionLogTest, PagePastTheEndIsEmptyButCounted) {
    AddEntry(At(17, 10, 0, 0), kLogKindWarning, "only");
    CNBRequestAdminFilteredLogList filter;
    filter.m_nLogKind = kLogKindWarning;
    filter.m_nFilterMode = kLogFilterOnly;
    filter.m_nPage = 3;
    std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(filter);
    auto* page = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(answer.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetStatus(), 0);
    EXPECT_FALSE(page->HasFlag(kMsgFlagError));
    EXPECT_EQ(page->m_nPage, 3);
    EXPECT_EQ(page->m_nPageSize, 500);
    EXPECT_EQ(page->m_nRecordCount, 1);
    EXPECT_EQ(page->m_pageDates.GetCount(), 1u);
    EXPECT_EQ(page->m_messages.GetCount(), 0u);
}

TEST_F(AdminSessionLogTest, ClosedServerDatabaseAnswersUnknownErrorToEachRequest) {
    NBTestServerDB closed;
    m_session.SetServerDB(&closed);
    CNBRequestLogList list;
    std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(list);
    auto* log = dynamic_cast<CNBRequestLogListResp*>(answer.get());
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetStatus(), 255);
    ASSERT_TRUE(log->m_list);
    EXPECT_EQ(log->m_list->GetCount(), 0u);

    CNBRequestMailList mail;
    answer = m_session.HandleRequest(mail);
    auto* queue = dynamic_cast<CNBRequestMailListResp*>(answer.get());
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->GetStatus(), 255);
    EXPECT_FALSE(queue->m_messages);

    CNBRequestDeleteLog all;
    all.m_bDeleteAll = true;
    CNBRequestDeleteLog before;
    before.m_limit = At(17, 0, 0, 0);
    CNBRequestAdminFilteredLogList filter;
    CNBRequestMailProcess resend;
    resend.m_ids.Make(4u);
    // Without ids even an open server database refuses.
    CNBRequestMailProcess noIds;
    for (CNBRequest* request : std::vector<CNBRequest*>{&all, &before, &filter, &resend}) {
        SCOPED_TRACE(request->GetType());
        answer = m_session.HandleRequest(*request);
        EXPECT_EQ(StatusOf(answer), 255);
        EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
    }
    m_session.SetServerDB(&m_db);
    EXPECT_EQ(StatusOf(m_session.HandleRequest(noIds)), 255);
    EXPECT_EQ(StatusOf(m_session.HandleRequest(resend)), 0);
}

}  // namespace nb_admin_session_log_test
