#pragma once
// Samples of the administration messages' record lists for the populator
// of the whole-catalogue tests: two records each, filled through their own
// member lists.

#include <memory>

#include "common/archive_test_support.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/user_conflict.h"

inline void NBSampleFill(CNBMailRecipientList& recipients, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto recipient = std::make_unique<CNBMailRecipient>();
        recipient->Members(fill);
        if (recipients.AddItem(recipient.get())) {
            recipient.release();
        }
    }
}

inline void NBSampleFill(CNBMailMessageList& messages, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto message = std::make_unique<CNBMailMessage>();
        message->Members(fill);
        if (messages.AddItem(message.get())) {
            message.release();
        }
    }
}

inline void NBSampleFill(CNBUserConflictList& conflicts, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto conflict = std::make_unique<CNBUserConflict>();
        conflict->Members(fill);
        conflicts.AddConflict(std::move(conflict));
    }
}

inline void NBSampleFill(CNBDbRDBMSConnectionList& connections, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto connection = std::make_unique<CNBDbRDBMSConnection>();
        connection->Members(fill);
        if (connections.AddItem(connection.get())) {
            connection.release();
        }
    }
}

inline void NBSampleFill(CNBDbProjectList& projects, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto project = std::make_unique<CNBDbProject>();
        project->Members(fill);
        if (projects.AddItem(project.get())) {
            project.release();
        }
    }
}
