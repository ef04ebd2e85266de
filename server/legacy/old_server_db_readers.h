#pragma once
// The readers of the two old server-database generations: each puts its
// table objects into the upgrade driver's managers and reads the two record
// kinds whose form changed, the queued mail and the server options.
//
//     CVer60ServerDB reader;              // for OWNERLCK version "6.0"
//     reader.Initialize(directory);       // then as the driver says

#include "server/legacy/ver_independent_server_db.h"

class CVer60ServerDB : public CVerIndependentServerDB {
public:
    bool CreateDatabaseTables() override;
    const char* GetVersionString() override { return "6.0"; }
    bool ReadAllMailMessagesIntoList(CNBMailMessageList& list) override;
    bool ReadAllServerDbOptions(CServerDbOptions& options) override;
};

// 2.0g: its own MAILMSG (no HTML flag) and SERVOPTN (fewer options), the
// 6.0 classes for the other four tables.
class CVer20gServerDB : public CVerIndependentServerDB {
public:
    bool CreateDatabaseTables() override;
    const char* GetVersionString() override { return "2.0g"; }
    bool ReadAllMailMessagesIntoList(CNBMailMessageList& list) override;
    bool ReadAllServerDbOptions(CServerDbOptions& options) override;
};
