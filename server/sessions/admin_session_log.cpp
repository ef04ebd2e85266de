// The administration session's message log and mail queue: the whole log,
// a filtered page of it, deleting entries, and the queued mail listed,
// deleted or sent again.

#include "messages/admin/server_log_messages.h"
#include "messages/lists/server_check_messages.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/log_message.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"

namespace nb_admin_session_log {

constexpr uint8_t kLocalAdminRefused = 129;
constexpr uint8_t kUnknownError = 255;
constexpr const char kInvalidDateText[] = "Invalid Date";

// The cut-off of 81: the request's date-time, or for the web gateway, which
// sends a date's text, the last second of that day so that its entries go
// too. Unset when there is none.
CHVDateTime DeleteLogLimit(const CHVDateTime& limit, const CNBString& limitText, bool fromWeb) {
    if (limit.IsSet() || !fromWeb) {
        return limit;
    }
    CHVDate day;
    day.ParseText(limitText.GetText());
    CHVDateTime last(day);
    last.AddDays(1);
    last.AddSecondsCount(-1);
    return last;
}

}  // namespace nb_admin_session_log

using namespace nb_admin_session_log;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminLogListRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestLogListResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminRefused);
    }
    CNBLogMessageList& list = response->m_list.Make();
    CHalvornServerDB* serverDb = GetServerDB();
    if (serverDb == nullptr || !serverDb->ReadAllLogMessagesIntoList(&list)) {
        list.EmptyListAndDeleteContents();
        return Finish(std::move(response), kUnknownError);
    }
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminDeleteLogRequest(
    CNBRequest& request) {
    auto* deletion = dynamic_cast<CNBRequestDeleteLog*>(&request);
    if (deletion == nullptr) {
        return nullptr;
    }
    if (m_bLocalAdministrator) {
        return Answer(request, kLocalAdminRefused);
    }
    CHalvornServerDB* serverDb = GetServerDB();
    if (deletion->m_bDeleteAll) {
        const bool deleted = serverDb != nullptr && serverDb->DeleteAllLogMessages();
        return Answer(request, deleted ? 0 : kUnknownError);
    }
    const CHVDateTime limit =
        DeleteLogLimit(deletion->m_limit, deletion->m_strLimitText, IsWebSession());
    if (!limit.IsSet()) {
        return Answer(request, 11, kInvalidDateText);
    }
    const bool deleted = serverDb != nullptr && serverDb->DeleteLogMessagesBefore(limit);
    return Answer(request, deleted ? 0 : kUnknownError);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminFilteredLogList(
    CNBRequest& request) {
    auto* filter = dynamic_cast<CNBRequestAdminFilteredLogList*>(&request);
    if (filter == nullptr) {
        return nullptr;
    }
    auto response = StartAnswer<CNBRequestAdminFilteredLogListResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminRefused);
    }
    response->FillChoices(filter->m_nLogKind, filter->m_nFilterMode);
    response->m_nPage = filter->m_nPage;
    response->m_nPageSize = filter->GetPageSizeUsed();
    CHalvornServerDB* serverDb = GetServerDB();
    // A page past the end reads as an empty page.
    const bool read =
        serverDb != nullptr &&
        serverDb->ReadAllLogMessagesIntoList(
            static_cast<int16_t>(filter->m_nLogKind), static_cast<int16_t>(filter->m_nFilterMode),
            filter->m_nPage, response->m_nPageSize, &response->m_messages, response->m_nRecordCount,
            &response->m_pageDates);
    if (!read) {
        return Finish(std::move(response), kUnknownError);
    }
    response->m_messages.SetSortColumn(filter->GetListSortColumn(), !filter->m_bDescending);
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminMailListRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestMailListResp>(request);
    if (m_bLocalAdministrator) {
        return Finish(std::move(response), kLocalAdminRefused);
    }
    CNBMailMessageList& list = response->m_messages.Make();
    CHalvornServerDB* serverDb = GetServerDB();
    if (serverDb == nullptr || !serverDb->ReadAllMailMessagesIntoList(&list)) {
        response->m_messages.Reset();
        return Finish(std::move(response), kUnknownError);
    }
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminMailProcessRequest(
    CNBRequest& request) {
    auto* process = dynamic_cast<CNBRequestMailProcess*>(&request);
    if (process == nullptr) {
        return nullptr;
    }
    if (m_bLocalAdministrator) {
        return Answer(request, kLocalAdminRefused);
    }
    CHalvornServerDB* serverDb = GetServerDB();
    // Without ids the server database refuses (255); a resend wakes the
    // mail thread after its commit.
    const bool processed = serverDb != nullptr &&
                           serverDb->ProcessMailMessages(process->m_ids.GetOwned(),
                                                         process->m_nAction != kMailProcessRetry);
    return Answer(request, processed ? 0 : kUnknownError);
}
