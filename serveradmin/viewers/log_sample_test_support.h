#pragma once
// Server-log entries as a busy server writes them, for the viewer's
// screenshots and benchmark: all five levels, messages of 40 to 400 bytes
// from a few recurring forms (so many share their first words), a minute or
// so apart.
//
//     auto log = NBSampleLog(1000);
//     dlg.TakeLog(std::move(log));

#include <cstdint>
#include <memory>
#include <string>

#include "model/serverdb/log_message.h"

inline std::unique_ptr<CNBLogMessageList> NBSampleLog(int32_t count) {
    static const char* const kForms[] = {
        "Unable to send mail to %s because the SMTP server refused the recipient.",
        "User %s logged on from 10.0.4.17.",
        "The project database %s was opened.",
        "Unable to read the attachment of issue 4711 in %s because the file is missing.",
        "Repeated failed logons for %s; the account was locked for 15 minutes.",
        "Backup of %s finished.\r\nFiles copied: 412\r\nTime taken: 00:03:12",
        "The mail queue holds messages that could not be sent to %s for 3 days.",
    };
    static const char* const kProjects[] = {"Sample Project", "Billing", "Web Shop", ""};
    static const char* const kUsers[] = {"jsmith", "akowalski", "mgarcia", "Administrator", ""};
    static const int16_t kLevels[] = {5, 5, 5, 4, 3, 5, 2, 3, 5, 1};
    auto log = std::make_unique<CNBLogMessageList>();
    CHVDateTime when;
    when.SetDateTime(2024, 3, 25, 8, 0, 0);
    std::string message;
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = new CNBLogMessage;
        entry->SetRecordID(i + 1);
        entry->m_logDate = when;
        when.AddSecondsCount(37 + (i * 7919) % 53);
        entry->m_nLogLevel = kLevels[i % 10];
        entry->m_nErrorNumber = entry->m_nLogLevel <= 3 ? 1000 + (i * 31) % 900 : 0;
        const char* user = kUsers[i % 5];
        const std::string form = kForms[(i * 5) % 7];
        message = form.substr(0, form.find("%s")) + (*user ? user : "Sample Project") +
                  form.substr(form.find("%s") + 2);
        // 40 to 400 bytes, as the server's messages run.
        const size_t length = 48 + static_cast<size_t>((i * 2654435761u) % 353);
        while (message.size() < length) {
            message += " Details: the operation was retried and logged again.";
        }
        message.resize(length);
        // Ends on a whole word where that leaves 40 bytes.
        const size_t blank = message.rfind(' ');
        if (blank != std::string::npos && blank >= 40) {
            message.resize(blank);
        }
        entry->m_strMessage = message.c_str();
        entry->m_strDatabaseName = kProjects[i % 4];
        entry->m_strUserName = user;
        log->AddItem(entry);
    }
    return log;
}
