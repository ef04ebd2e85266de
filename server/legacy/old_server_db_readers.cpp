#include "server/legacy/old_server_db_readers.h"

#include <memory>

#include "common/log_hook.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/server_db_options.h"
#include "server/legacy/old_server_tables.h"

namespace nb_old_server_db_readers {

constexpr char kMailFailure[] =
    "Unable to read the list of mail messages from the server database because ";

// Every live MAILMSG row with its recipients; a row that fails is logged,
// left out, and the walk goes on.
template <class Table, class Read>
bool ReadMail(CVerIndependentServerDB& driver, Table* table, CNBMailMessageList& list,
              Read&& read) {
    list.RemoveAll();
    if (table == nullptr) {
        return false;
    }
    bool ok = true;
    bool more = table->Top() && !table->Eof();
    while (more) {
        if (!table->IsDeleted()) {
            auto message = std::make_unique<CNBMailMessage>();
            const char* reason = nullptr;
            if (!read(*table, message.get())) {
                reason = "reading the database mail message failed";
            } else if (!driver.ReadMailRecipients(message->GetRecordID(), *message)) {
                reason = "of an error reading the list of mail recipients";
            } else if (!list.AddItem(message.get())) {
                reason = "creating a mail message object failed.";
            }
            if (reason != nullptr) {
                driver.LogUpgradeMessageParts(kLogError, kMailFailure, reason);
                ok = false;
            } else {
                message.release();
            }
        }
        more = table->Skip(1) && !table->Eof();
    }
    return ok;
}

// The options of either generation; the initial local administrator
// password is the server's setting, whatever the old table held.
template <class Table>
bool ReadOptions(CVerIndependentServerDB& driver, Table* table, const CNBString& password,
                 CServerDbOptions& options, const char* readFailure, const char* exceptionText) {
    try {
        if (table == nullptr) {
            driver.LogUpgradeMessage(kLogError,
                                     "TblServerOptions wasn't set when converting the table");
            return false;
        }
        table->SetInitialAdminPassword(password.GetText());
        if (!table->ReadAllOptions(options)) {
            if (readFailure != nullptr) {
                driver.LogUpgradeMessage(kLogError, readFailure);
            }
            return false;
        }
        return true;
    } catch (...) {
        driver.LogUpgradeMessage(kLogError, exceptionText);
        return false;
    }
}

}  // namespace nb_old_server_db_readers

using namespace nb_old_server_db_readers;

bool CVer60ServerDB::CreateDatabaseTables() {
    SetTable(kRoleProjectList, std::make_unique<CCbDb60TblNBDatabase>());
    SetTable(kRoleServerUsers, std::make_unique<CCbDb60TblServerUsers>());
    SetTable(kRoleServerOptions, std::make_unique<CCbDb60TblServerOptions>(GetDirectory()));
    SetTable(kRoleMessageLog, std::make_unique<CCbDb60TblMessageLog>());
    SetTable(kRoleMailMessages, std::make_unique<CCbDb60TblMailMessage>());
    SetTable(kRoleMailRecipients, std::make_unique<CCbDb60TblMailRecipient>());
    return true;
}

bool CVer60ServerDB::ReadAllMailMessagesIntoList(CNBMailMessageList& list) {
    try {
        return ReadMail(*this, GetTableAs<CCbDb60TblMailMessage>(kRoleMailMessages), list,
                        [](CCbDb60TblMailMessage& table, CNBMailMessage* message) {
                            return table.ReadMailMessage(message);
                        });
    } catch (...) {
        LogUpgradeMessageParts(
            kLogError, kMailFailure,
            "an unexpected error occurred in CVer60ServerDB::ReadAllMailMessagesIntoList.");
        return false;
    }
}

bool CVer60ServerDB::ReadAllServerDbOptions(CServerDbOptions& options) {
    CNBString password;
    GetInitialAdminPassword(password);
    return ReadOptions(*this, GetTableAs<CCbDb60TblServerOptions>(kRoleServerOptions), password,
                       options, "Unable to read Server Database Options table during the upgrade.",
                       "CVer60ServerDB::ReadAllServerDbOptions unexpectedly failed");
}

bool CVer20gServerDB::CreateDatabaseTables() {
    SetTable(kRoleMailMessages, std::make_unique<CCbDb20gTblMailMessage>());
    SetTable(kRoleServerOptions, std::make_unique<CCbDb20gTblServerOptions>(GetDirectory()));
    SetTable(kRoleProjectList, std::make_unique<CCbDb60TblNBDatabase>());
    SetTable(kRoleServerUsers, std::make_unique<CCbDb60TblServerUsers>());
    SetTable(kRoleMessageLog, std::make_unique<CCbDb60TblMessageLog>());
    SetTable(kRoleMailRecipients, std::make_unique<CCbDb60TblMailRecipient>());
    return true;
}

bool CVer20gServerDB::ReadAllMailMessagesIntoList(CNBMailMessageList& list) {
    try {
        return ReadMail(*this, GetTableAs<CCbDb20gTblMailMessage>(kRoleMailMessages), list,
                        [](CCbDb20gTblMailMessage& table, CNBMailMessage* message) {
                            return table.ReadRecord(message);
                        });
    } catch (...) {
        LogUpgradeMessageParts(
            kLogError, kMailFailure,
            "an unexpected error occurred in CVer20gServerDB::ReadAllMailMessagesIntoList.");
        return false;
    }
}

bool CVer20gServerDB::ReadAllServerDbOptions(CServerDbOptions& options) {
    CNBString password;
    GetInitialAdminPassword(password);
    return ReadOptions(*this, GetTableAs<CCbDb20gTblServerOptions>(kRoleServerOptions), password,
                       options, nullptr,
                       "CVer20gServerDB::ReadAllServerDbOptions unexpectedly failed");
}
