// The administration session's message log and mail queue over loopback, on
// both servers as make run starts them. Rows are added to MSGLOG, MAILMSG
// and MAILRECP while the servers are stopped, once for these cases, and
// mail leaves for aiosmtpd; the log and the queue stay usable for the
// suite's other cases (nothing deletes the whole log).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "messages/admin/server_log_messages.h"
#include "messages/lists/server_check_messages.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/log_message.h"
#include "platform/codebase/nbcb.h"
#include "tests/server/admin_client.h"
#include "tests/server/option_table_rows.h"
#include "tests/support/smtp_fixture.h"
#include "tests/support/table_appender.h"

namespace nb_admin_log_end_to_end_test {

using namespace nb_admin_client;
using AdminSessionEndToEndTest = nb_admin_client::AdminSessionSuite;

constexpr int32_t kSeededRows = 600;
constexpr char kSeededText[] = "seeded log row ";
constexpr char kOldText[] = "seeded old row ";
constexpr char kResendSubject[] = "log suite: send again";
constexpr char kDeleteSubject[] = "log suite: delete";
// Server options: SMTP on, and its host.
constexpr int32_t kSmtpEnabledOption = 6;
constexpr int32_t kSmtpHostOption = 7;
// More tries than the mail thread makes: only a resend lets it go.
constexpr int32_t kTriesUsedUp = 9;

std::string StorageText(const CHVBaseDateTime& when) {
    CNBString text;
    when.GetStorageText(text);
    return text.GetText();
}

// What the cases share: the rows added once, and the SMTP server the
// issue server sends to.
struct SSeeded {
    bool ok = false;
    std::unique_ptr<NBSmtpFixture> smtp;
};

// Row i of the seeded log: kinds 1 to 5 in turn, database names rising
// and user names falling with i.
void AppendLogRows(CTableAppender& log) {
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    char text[64];
    for (int32_t i = 0; i < kSeededRows; ++i) {
        log.Append([&](const auto& field) {
            std::snprintf(text, sizeof text, "%s%03d", kSeededText, i);
            field("LogDate").AssignDateTime(StorageText(now).c_str());
            field("LogLevel").AssignLong(i % 5 + 1);
            field("Message").Assign(text);
            std::snprintf(text, sizeof text, "seeded-db-%03d", i);
            field("DBName").Assign(text);
            std::snprintf(text, sizeof text, "seeded-user-%03d", kSeededRows - 1 - i);
            field("UserName").Assign(text);
        });
    }
    // Today's first second, two entries of yesterday (one at its last
    // second) and one of the day before.
    CHVDateTime today(CHVBaseDateTime::kKindNow);
    today.StripTime();
    CHVDateTime yesterday = today;
    yesterday.AddSecondsCount(-1);
    CHVDateTime dayBefore = yesterday;
    dayBefore.AddDays(-1);
    CHVDateTime noon = yesterday;
    noon.AddHours(-12);
    for (const CHVDateTime& when : {today, yesterday, noon, dayBefore}) {
        log.Append([&](const auto& field) {
            field("LogDate").AssignDateTime(StorageText(when).c_str());
            field("LogLevel").AssignLong(kLogKindInformation);
            field("Message").Assign((kOldText + StorageText(when)).c_str());
        });
    }
}

void AppendMail(CTableAppender& messages, CTableAppender& recipients, const char* subject,
                const std::vector<std::string>& addresses) {
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    const int32_t id = messages.Append([&](const auto& field) {
        field("dateSent").AssignDateTime(StorageText(now).c_str());
        field("SenderAddr").Assign("log-suite@example.org");
        field("SenderName").Assign("Log Suite");
        field("Subject").Assign(subject);
        field("MsgPerRecp").Assign("F");
        field("NumOfTries").AssignLong(kTriesUsedUp);
        field("MsgHTML").Assign("F");
        nbcb::Field4memo(messages.Handle(), "BodyText").Assign("Queued by the log suite.");
    });
    for (const std::string& address : addresses) {
        recipients.Append([&](const auto& field) {
            field("idMailMsg").AssignLong(id);
            field("Name").Assign(address.c_str());
            field("Address").Assign(address.c_str());
            field("AddrType").AssignLong(kMailAddressInternet);
            field("RecipType").AssignLong(1);
            field("CldNotSend").Assign("F");
        });
    }
}

// Once per process: aiosmtpd started, the rows added and SMTP pointed at it
// in the stopped servers' files.
SSeeded& Seeded(NBRunHelperServers& servers) {
    static SSeeded seeded = [&] {
        SSeeded made;
        made.smtp = std::make_unique<NBSmtpFixture>();
        if (!made.smtp->Start(NBSmtpFixture::Mode::NoAuth) || !servers.IsRunning()) {
            return made;
        }
        servers.Stop();
        const std::string folder = servers.Home().Path("NBServDb/");
        {
            CTableAppender log(folder + "MSGLOG.NBT");
            AppendLogRows(log);
            CTableAppender messages(folder + "MAILMSG.NBT");
            CTableAppender recipients(folder + "MAILRECP.NBT");
            AppendMail(messages, recipients, kResendSubject, {"resend@example.org"});
            AppendMail(messages, recipients, kDeleteSubject,
                       {"gone@example.org", "gone-too@example.org"});
            made.ok = log.Ok() && messages.Ok() && recipients.Ok();
        }
        const std::string options = folder + "SERVOPTN.NBT";
        made.ok = NBSetOptionRow(options, kSmtpEnabledOption, "Y") &&
                  NBSetOptionRow(options, kSmtpHostOption, made.smtp->HostOption().c_str()) &&
                  made.ok;
        servers.Restart();
        return made;
    }();
    return seeded;
}

std::unique_ptr<CNBRequest> AskFilteredPage(CAdminClient& admin, int32_t kind, int32_t mode,
                                            int32_t page, int16_t column = 1) {
    CNBRequestAdminFilteredLogList filter;
    filter.m_nLogKind = kind;
    filter.m_nFilterMode = mode;
    filter.m_nPage = page;
    filter.m_nSortColumn = column;
    return admin.Ask(filter);
}

// The seeded entries of each page of a filtered read.
std::vector<std::vector<CNBLogMessage>> SeededPages(CAdminClient& admin, int32_t kind, int32_t mode,
                                                    int16_t column = 1) {
    std::vector<std::vector<CNBLogMessage>> seeded;
    int32_t pages = 1;
    for (int32_t page = 0; page < pages; ++page) {
        std::unique_ptr<CNBRequest> answer = AskFilteredPage(admin, kind, mode, page, column);
        auto* read = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(answer.get());
        EXPECT_EQ(CAdminClient::Status(answer), 0);
        if (read == nullptr) {
            break;
        }
        pages = static_cast<int32_t>(read->m_pageDates.GetCount());
        seeded.emplace_back();
        for (ArrayIndexT i = 1; i <= read->m_messages.GetCount(); ++i) {
            const CNBLogMessage& entry = *read->m_messages.GetMessageAt(i);
            if (std::string(entry.m_strMessage.GetText()).rfind(kSeededText, 0) == 0) {
                seeded.back().push_back(entry);
            }
        }
    }
    return seeded;
}

// The texts of the whole log that start with the prefix.
std::vector<std::string> LogTextsStartingWith(CAdminClient& admin, const char* prefix) {
    std::unique_ptr<CNBRequest> answer = admin.AskType(kMsgTypeLogList);
    auto* log = dynamic_cast<CNBRequestLogListResp*>(answer.get());
    std::vector<std::string> texts;
    EXPECT_EQ(CAdminClient::Status(answer), 0);
    if (log == nullptr || !log->m_list) {
        ADD_FAILURE() << "no log list";
        return texts;
    }
    for (ArrayIndexT i = 1; i <= log->m_list->GetCount(); ++i) {
        const std::string text = log->m_list->GetMessageAt(i)->m_strMessage.GetText();
        if (text.rfind(prefix, 0) == 0) {
            texts.push_back(text);
        }
    }
    return texts;
}

// The queued message with the subject, or null.
const CNBMailMessage* FindMail(const CNBRequestMailListResp* queue, const char* subject) {
    for (ArrayIndexT i = 1;
         queue != nullptr && queue->m_messages && i <= queue->m_messages->GetCount(); ++i) {
        const CNBMailMessage* message = queue->m_messages->GetMessageAt(i);
        if (message->GetSubject().Compare(subject) == 0) {
            return message;
        }
    }
    return nullptr;
}

TEST_F(AdminSessionEndToEndTest, LogAndMailRequestsRefuseTheLocalAdministrator) {
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("", LocalPassword())), 0);
    CNBRequestLogList list;
    CNBRequestDeleteLog deletion;
    deletion.m_bDeleteAll = true;
    CNBRequestAdminFilteredLogList filter;
    filter.m_nLogKind = kLogKindWarning;
    CNBRequestMailList mail;
    CNBRequestMailProcess process;
    process.m_ids.Make(4u);
    process.m_nAction = kMailProcessDelete;
    for (CNBRequest* request :
         std::vector<CNBRequest*>{&list, &deletion, &filter, &mail, &process}) {
        SCOPED_TRACE(request->GetType());
        std::unique_ptr<CNBRequest> answer = admin.Ask(*request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetType(), request->GetType());
        EXPECT_EQ(CAdminClient::Status(answer), 129);
        EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
        // Nothing of the log or the queue goes out.
        if (auto* log = dynamic_cast<CNBRequestLogListResp*>(answer.get())) {
            EXPECT_FALSE(log->m_list);
        }
        if (auto* page = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(answer.get())) {
            EXPECT_EQ(page->m_kinds.GetCount(), 0);
            EXPECT_EQ(page->m_messages.GetCount(), 0u);
        }
        if (auto* queue = dynamic_cast<CNBRequestMailListResp*>(answer.get())) {
            EXPECT_FALSE(queue->m_messages);
        }
    }
    EXPECT_EQ(admin.LogOff(), 0);
}

TEST_F(AdminSessionEndToEndTest, FilteredLogPagesFilterByKindAndSortByTheMappedColumn) {
    ASSERT_TRUE(Seeded(*s_pServers).ok) << s_pServers->Output();
    SetAdministrators("Administrator");
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("Administrator", s_pServers->GetAdminPassword())),
              0);

    // Page size 0 is 500: every entry passes "and Less Severe" than the most
    // severe kind, so the first page is full and the second holds the rest.
    std::unique_ptr<CNBRequest> first =
        AskFilteredPage(admin, kLogKindSevereError, kLogFilterAndLessSevere, 0);
    auto* page = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(first.get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetStatus(), 0);
    EXPECT_EQ(page->m_nPageSize, 500);
    ASSERT_GT(page->m_nRecordCount, kSeededRows);
    EXPECT_EQ(page->m_messages.GetCount(), 500u);
    EXPECT_EQ(page->m_pageDates.GetCount(),
              static_cast<size_t>((page->m_nRecordCount + 499) / 500));
    std::unique_ptr<CNBRequest> second =
        AskFilteredPage(admin, kLogKindSevereError, kLogFilterAndLessSevere, 1);
    auto* rest = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(second.get());
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->m_nPage, 1);
    EXPECT_GE(rest->m_messages.GetCount(), static_cast<size_t>(page->m_nRecordCount - 500));

    // The seeded rows hold 120 of each kind.
    struct Case {
        int32_t mode;
        std::vector<int16_t> kinds;
    };
    const Case cases[] = {
        {kLogFilterOnly, {3}},
        {kLogFilterAndMoreSevere, {1, 2, 3}},
        {kLogFilterAndLessSevere, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        size_t seeded = 0;
        for (const auto& entries : SeededPages(admin, kLogKindWarning, c.mode)) {
            seeded += entries.size();
            for (const CNBLogMessage& entry : entries) {
                EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), entry.m_nLogLevel),
                          c.kinds.end())
                    << entry.m_strMessage.GetText();
            }
        }
        EXPECT_EQ(seeded, c.kinds.size() * kSeededRows / 5);
    }
    page = dynamic_cast<CNBRequestAdminFilteredLogListResp*>(
        (first = AskFilteredPage(admin, kLogKindWarning, kLogFilterOnly, 0)).get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_kinds.GetCount(), 5);
    auto selected = [](const CNBDropdownData& list) {
        const CNBString* text = list.GetItemTextPtr(list.GetSelection());
        return std::string(text != nullptr ? text->GetText() : "");
    };
    EXPECT_EQ(selected(page->m_kinds), "Warning");
    EXPECT_EQ(selected(page->m_modes), "Only");

    // The program's column 5 is the user, 6 the database; the seeded names
    // run the opposite ways.
    // Each page is sorted on its own.
    for (const int16_t column : {5, 6}) {
        SCOPED_TRACE(column);
        size_t seeded = 0;
        for (const auto& entries : SeededPages(admin, kLogKindWarning, kLogFilterOnly, column)) {
            std::vector<std::string> users;
            std::vector<std::string> databases;
            for (const CNBLogMessage& entry : entries) {
                users.emplace_back(entry.m_strUserName.GetText());
                databases.emplace_back(entry.m_strDatabaseName.GetText());
            }
            seeded += entries.size();
            const std::vector<std::string>& sorted = column == 5 ? users : databases;
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
            const std::vector<std::string>& reversed = column == 5 ? databases : users;
            EXPECT_TRUE(std::is_sorted(reversed.rbegin(), reversed.rend()));
        }
        EXPECT_EQ(seeded, static_cast<size_t>(kSeededRows / 5));
    }
    EXPECT_EQ(admin.LogOff(), 0);
}

TEST_F(AdminSessionEndToEndTest, WebGatewayDeletesTheLogThroughTheEndOfTheNamedDay) {
    ASSERT_TRUE(Seeded(*s_pServers).ok) << s_pServers->Output();
    SetAdministrators("Administrator");
    CAdminClient web(Port(), kWebAdminGatewayKind);
    ASSERT_TRUE(web.IsOpen());
    ASSERT_EQ(CAdminClient::Status(
                  web.LogOn("Administrator", s_pServers->GetAdminPassword(), false, "127.0.0.1")),
              0);

    CNBRequestDeleteLog unreadable;
    unreadable.m_strLimitText = "yesterday-ish";
    std::unique_ptr<CNBRequest> answer = web.Ask(unreadable);
    EXPECT_EQ(CAdminClient::Status(answer), 11);
    EXPECT_EQ(CAdminClient::Text(answer), "Invalid Date");

    CHVDateTime yesterday(CHVBaseDateTime::kKindNow);
    yesterday.AddDays(-1);
    CNBRequestDeleteLog deletion;
    deletion.m_strLimitText =
        (std::to_string(yesterday.GetMonth()) + "/" + std::to_string(yesterday.GetDay()) + "/" +
         std::to_string(yesterday.GetYear()))
            .c_str();
    EXPECT_EQ(CAdminClient::Status(web.Ask(deletion)), 0);
    CNBRequestAdminLogoff logoff;
    EXPECT_EQ(CAdminClient::Status(web.Ask(logoff)), 0);

    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("Administrator", s_pServers->GetAdminPassword())),
              0);
    // Yesterday's last second went with the rest of that day; today's first
    // second stayed, as did every entry of today.
    CHVDateTime today(CHVBaseDateTime::kKindNow);
    today.StripTime();
    EXPECT_EQ(LogTextsStartingWith(admin, kOldText),
              std::vector<std::string>{kOldText + StorageText(today)});
    EXPECT_EQ(LogTextsStartingWith(admin, kSeededText).size(), static_cast<size_t>(kSeededRows));
    EXPECT_EQ(admin.LogOff(), 0);
}

TEST_F(AdminSessionEndToEndTest, QueuedMailIsListedDeletedAndSentAgain) {
    SSeeded& seeded = Seeded(*s_pServers);
    ASSERT_TRUE(seeded.ok) << s_pServers->Output();
    SetAdministrators("Administrator");
    CAdminClient admin(Port());
    ASSERT_EQ(CAdminClient::Status(admin.LogOn("Administrator", s_pServers->GetAdminPassword())),
              0);

    std::unique_ptr<CNBRequest> answer = admin.AskType(kMsgTypeMailList);
    ASSERT_EQ(CAdminClient::Status(answer), 0);
    auto* queue = dynamic_cast<CNBRequestMailListResp*>(answer.get());
    const CNBMailMessage* resend = FindMail(queue, kResendSubject);
    const CNBMailMessage* doomed = FindMail(queue, kDeleteSubject);
    ASSERT_NE(resend, nullptr);
    ASSERT_NE(doomed, nullptr);
    EXPECT_EQ(resend->GetNumOfTries(), kTriesUsedUp);
    EXPECT_STREQ(resend->GetSenderAddr().GetText(), "log-suite@example.org");
    ASSERT_EQ(doomed->GetRecipientCount(), 2);
    EXPECT_STREQ(doomed->GetRecipients().GetRecipientAt(2)->GetAddress().GetText(),
                 "gone-too@example.org");
    const int32_t resendId = resend->GetRecordID();
    const int32_t doomedId = doomed->GetRecordID();

    // Without the id list the request is refused.
    CNBRequestMailProcess none;
    EXPECT_EQ(CAdminClient::Status(admin.Ask(none)), 255);

    CNBRequestMailProcess deletion;
    deletion.m_ids.Make(4u).AddUnique(doomedId);
    deletion.m_nAction = kMailProcessDelete;
    EXPECT_EQ(CAdminClient::Status(admin.Ask(deletion)), 0);
    answer = admin.AskType(kMsgTypeMailList);
    queue = dynamic_cast<CNBRequestMailListResp*>(answer.get());
    EXPECT_EQ(FindMail(queue, kDeleteSubject), nullptr);
    EXPECT_NE(FindMail(queue, kResendSubject), nullptr);

    // Its tries used up, the message waits until it is sent again; then the
    // mail thread takes it (nothing leaves in the server's first minute).
    CNBRequestMailProcess again;
    again.m_ids.Make(4u).AddUnique(resendId);
    EXPECT_EQ(CAdminClient::Status(admin.Ask(again)), 0);
    ASSERT_TRUE(seeded.smtp->WaitForMails(1, 180000)) << s_pServers->ServerOutput();
    const std::vector<NBSmtpFixture::Mail> mails = seeded.smtp->ReadMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].m_recipients, std::vector<std::string>{"resend@example.org"});
    EXPECT_NE(mails[0].m_strData.find(kResendSubject), std::string::npos);
    EXPECT_EQ(admin.LogOff(), 0);
}

}  // namespace nb_admin_log_end_to_end_test
