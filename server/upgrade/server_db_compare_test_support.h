/*
 * Reads a server database once into plain strings, so its contents can still be compared after the
 * database has changed or closed. Building a snapshot issues the reads and notes whether they
 * succeeded, and two templates turn the records into byte strings along the way. The comparison
 * first requires the reads on both sides to have succeeded, then looks at the content. Lists are
 * compared by position, so two databases match only when they also return their records in the
 * same order.
 */
#pragma once
// Server databases compared record by record: the options, the server users,
// the message log, the mail queue with its recipients, the project
// definitions and the RDBMS connection definitions, each read through the
// database's own read-all operation and set side by side in its wire form,
// record ids included. Log entries compare by their content, since a copy
// appends them afresh.
//
//     nb_server_db_compare::NBServerDbSnapshot before(source), after(copy);
//     nb_server_db_compare::ExpectSameRecords(before, after);
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_options.h"
#include "model/serverdb/server_user.h"
#include "server/serverdb/halvorn_server_db.h"

namespace nb_server_db_compare {

template <class Record>
std::string WireForm(const Record& record) {
    CNBReqBuffer buffer;
    record.WriteMembersToReqBuffer(buffer);
    // The length is passed explicitly, so zero bytes inside the wire form are kept and take part
    // in the comparison.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                       static_cast<size_t>(buffer.GetLength()));
}

template <class List, class Get>
std::vector<std::string> WireForms(const List& list, Get get) {
    std::vector<std::string> forms;
    // These lists count from 1, so GetCount() itself is the last index. An empty list gives an
    // empty vector.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        forms.push_back(WireForm(*get(list, i)));
    }
    return forms;
}

struct NBServerDbSnapshot {
    explicit NBServerDbSnapshot(CHalvornServerDB& db) {
        CServerDbOptions options;
        ok = db.ReadServerDbOptions(options);
        this->options = WireForm(options);
        CNBServerUserList userList;
        // The read stands before "&& ok", here and below, so an earlier failure does not skip the
        // later reads, while ok still ends true only if all six succeeded.
        ok = db.ReadAllServerUsersIntoList(&userList) && ok;
        users = WireForms(userList, [](auto& l, ArrayIndexT i) { return l.GetUserAt(i); });
        CNBLogMessageList logList;
        ok = db.ReadAllLogMessagesIntoList(&logList) && ok;
        // An entry of level 2 with text "entry 0" and error 0 becomes "<date>|2|entry 0|0|Server
        // Database|ann". The record id stays out of the text.
        for (ArrayIndexT i = 1; i <= logList.GetCount(); ++i) {
            const CNBLogMessage& read = *logList.GetMessageAt(i);
            CNBString date;
            read.m_logDate.FormatLocalDateTime(date, true, false);
            log.push_back(std::string(date.GetText()) + "|" + std::to_string(read.m_nLogLevel) +
                          "|" + read.m_strMessage.GetText() + "|" +
                          std::to_string(read.m_nErrorNumber) + "|" +
                          read.m_strDatabaseName.GetText() + "|" + read.m_strUserName.GetText());
        }
        CNBMailMessageList mailList;
        ok = db.ReadAllMailMessagesIntoList(&mailList) && ok;
        mail = WireForms(mailList, [](auto& l, ArrayIndexT i) { return l.GetMessageAt(i); });
        CNBDbProjectList projectList;
        ok = db.ReadAllDbProjectsIntoList(&projectList) && ok;
        projects = WireForms(projectList, [](auto& l, ArrayIndexT i) { return l.GetProjectAt(i); });
        CNBDbRDBMSConnectionList connectionList;
        ok = db.ReadAllRDBMSConnectionsIntoList(&connectionList) && ok;
        connections = WireForms(connectionList, [](auto& l, ArrayIndexT i) {
            return l.template GetRecordAt<CNBDbRDBMSConnection>(i);
        });
    }

    bool ok = false;
    std::string options;
    std::vector<std::string> users;
    std::vector<std::string> log;
    std::vector<std::string> mail;
    std::vector<std::string> projects;
    std::vector<std::string> connections;
};

inline void ExpectSameRecords(const NBServerDbSnapshot& source, const NBServerDbSnapshot& copy) {
    // Two databases that both failed to read could otherwise compare equal as empty. A failed
    // ASSERT returns from this function only; the calling test runs on.
    ASSERT_TRUE(source.ok);
    ASSERT_TRUE(copy.ok);
    EXPECT_EQ(source.options, copy.options);
    EXPECT_EQ(source.users, copy.users);
    EXPECT_EQ(source.mail, copy.mail);
    EXPECT_EQ(source.projects, copy.projects);
    EXPECT_EQ(source.connections, copy.connections);
    EXPECT_EQ(source.log, copy.log);
}

}  // namespace nb_server_db_compare
