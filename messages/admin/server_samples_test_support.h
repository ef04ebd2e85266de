#pragma once
// Samples of the server-database carriers without a member list of their
// own, for the populator of the whole-catalogue tests.

#include "common/archive_test_support.h"
#include "model/serverdb/rdbms_connection.h"

// One connection filled member by member, and one with a stored password.
inline void NBSampleFill(CNBDbRDBMSConnectionList& connections, CNBArchivePopulator& fill) {
    auto* filled = new CNBDbRDBMSConnection;
    filled->Members(fill);
    connections.AddItem(filled);
    auto* sample = new CNBDbRDBMSConnection;
    sample->SetRecordID(4);
    sample->m_strHostName = "db1";
    sample->m_strPassword = "rdbms-secret";
    connections.AddItem(sample);
}
