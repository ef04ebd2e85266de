// The account tables on the native engine: rows written and read through
// their records, sealed columns, the optional "Secure" column and the
// option rows.

#include "accountserver/database/cb_kh_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accountserver/protocol/kh_db_options.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace cb_kh_tables_test {

using nb_cbtable_test::CreateIn;
using nb_cbtable_test::FlushedRows;
using nb_cbtable_test::NativeDatabase;

std::unique_ptr<CHVUser> MakeUser(const std::string& login, const std::string& password) {
    auto user = std::make_unique<CHVUser>();
    user->SetFirstName("Ann");
    user->SetLastName("Lee");
    user->SetLoginName(login.c_str());
    user->SetPassword(password.c_str());
    user->SetCommandsDenied("2");
    user->SetEnabled(false);
    user->SetLdapServerId(4);
    return user;
}

TEST(CCbDbTblKHUserTest, SealedColumnsRoundTripAndNeverRepeatTheirStoredForm) {
    NativeDatabase db;
    CCbDbTblKHUser table;
    CreateIn(db, table);
    const std::string longest(33, 'p');
    std::unique_ptr<CHVUser> first = MakeUser("alee", longest);
    int32_t firstId = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(first.get(), firstId, 0));
    std::unique_ptr<CHVUser> second = MakeUser("blee", longest);
    int32_t secondId = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(second.get(), secondId, 0));

    const std::vector<std::string> rows = FlushedRows(db, table);
    ASSERT_EQ(rows.size(), 2u);
    // The Password column follows idRecord, two names and LoginName.
    const size_t passwordAt = 10 + 32 + 32 + 89;
    EXPECT_NE(rows[0].substr(passwordAt, 89), rows[1].substr(passwordAt, 89));
    EXPECT_EQ(rows[0].find(longest), std::string::npos);

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(firstId, found));
    ASSERT_TRUE(found);
    CHVUser read;
    ASSERT_TRUE(table.ReadCurrentRecord(&read));
    EXPECT_EQ(read.GetLoginName(), "alee");
    EXPECT_EQ(read.GetPassword(), longest.c_str());
    EXPECT_FALSE(read.IsEnabled());
    EXPECT_EQ(read.GetCommandsDenied(), "2");
    EXPECT_EQ(read.GetLdapServerId(), 4);

    EXPECT_TRUE(table.FindLoginAndPassword("ALEE", longest.c_str()));
    EXPECT_FALSE(table.FindLoginAndPassword("alee", "other"));

    // One character more no longer fits: the write fails, nothing is cut.
    std::unique_ptr<CHVUser> tooLong = MakeUser("clee", longest + "p");
    int32_t tooLongId = -1;
    EXPECT_FALSE(table.WriteRecordToDatabase(tooLong.get(), tooLongId, 0));
    CEmail wrongClass;
    int32_t wrongId = -1;
    EXPECT_FALSE(table.WriteRecordToDatabase(&wrongClass, wrongId, 0));
}

TEST(CCbDbTblKHOldUsernameTest, FindsLiveNamesWithoutCaseByTheirRowId) {
    NativeDatabase db;
    CCbDbTblKHOldUsername table;
    CreateIn(db, table);
    int32_t ids[3] = {-1, -1, -1};
    const char* names[3] = {"gone", "Former", "other"};
    for (int i = 0; i < 3; ++i) {
        CHVOldUsername name;
        name.SetUserId(70 + i);
        name.SetUserName(names[i]);
        ASSERT_TRUE(table.WriteRecordToDatabase(&name, ids[i], 0));
    }
    ASSERT_TRUE(table.DeleteRecordFromDatabase(ids[0]));

    int32_t recordId = 99;
    EXPECT_TRUE(table.FindOldUsername("FORMER", recordId));
    EXPECT_EQ(recordId, ids[1]);
    EXPECT_EQ(table.GetUserID(), 71);
    CNBString text;
    EXPECT_STREQ(table.GetOldUsername(text), "Former");
    EXPECT_FALSE(table.FindOldUsername("gone", recordId));
    EXPECT_EQ(recordId, -1);
}

TEST(CCbDbTblKHLDAPServerTest, SecureFlagIsStoredAndAFileWithoutItStillOpens) {
    NativeDatabase db;
    {
        CCbDbTblKHLDAPServer table;
        CreateIn(db, table);
        CHVLDAPServer server;
        server.SetName("Main");
        server.SetSecure(true);
        server.SetUserName("binder");
        server.SetUserDN("cn=binder,dc=example,dc=org");
        server.SetPassword("s3cret");
        server.SetPort(636);
        int32_t id = -1;
        ASSERT_TRUE(table.WriteRecordToDatabase(&server, id, 0));
        table.Top();
        CHVLDAPServer read;
        ASSERT_TRUE(table.ReadCurrentRecord(&read));
        EXPECT_TRUE(read.IsSecure());
        EXPECT_EQ(read.GetUserDN(), "cn=binder,dc=example,dc=org");
        EXPECT_EQ(read.GetPassword(), "s3cret");
        EXPECT_EQ(read.GetPort(), 636);
        table.CloseTable();
    }

    // A file of the older layout, without "Secure".
    NativeDatabase old;
    CCbTableLayout layout(CCbDbTblKHLDAPServer::kDesc);
    layout.fields.erase(layout.fields.end() - 2);
    {
        CCbDbTblGeneric bare;
        ASSERT_TRUE(bare.Initialize(&old.Manager(), CKHLDAPServerDesc::kTableName,
                                    layout.fields.data(), layout.tags.data()));
        ASSERT_TRUE(bare.CreateTable()) << bare.GetLastErrorText().GetText();
        bare.CloseTable();
    }
    CCbDbTblKHLDAPServer table;
    ASSERT_TRUE(table.Initialize(&old.Manager()));
    ASSERT_TRUE(table.OpenTable(false)) << table.GetLastErrorText().GetText();
    CHVLDAPServer server;
    server.SetName("Old");
    server.SetSecure(true);
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&server, id, 0));
    table.Top();
    CHVLDAPServer read;
    ASSERT_TRUE(table.ReadCurrentRecord(&read));
    EXPECT_EQ(read.GetName(), "Old");
    EXPECT_FALSE(read.IsSecure());

    // A file missing another column does not open.
    NativeDatabase broken;
    CCbTableLayout missingName(CCbDbTblKHLDAPServer::kDesc);
    missingName.fields.erase(missingName.fields.begin() + CKHLDAPServerDesc::Name);
    {
        CCbDbTblGeneric bare;
        ASSERT_TRUE(bare.Initialize(&broken.Manager(), CKHLDAPServerDesc::kTableName,
                                    missingName.fields.data(), missingName.tags.data()));
        ASSERT_TRUE(bare.CreateTable());
        bare.CloseTable();
    }
    CCbDbTblKHLDAPServer refused;
    ASSERT_TRUE(refused.Initialize(&broken.Manager()));
    EXPECT_FALSE(refused.OpenTable(false));
}

TEST(CCbDbTblKHMessageLogTest, EntriesAreStampedCutAndClearedInPlace) {
    NativeDatabase db;
    CCbDbTblKHMessageLog table;
    CreateIn(db, table);
    int32_t id = 0;
    CHVDateTime unset;
    ASSERT_TRUE(table.AddLogMessage(&id, 2, std::string(300, 'm').c_str(), 7,
                                    std::string(80, 'u').c_str(), &unset, nullptr));
    EXPECT_GT(id, 0);
    table.Top();
    CKHLogMessage read;
    ASSERT_TRUE(table.ReadCurrentRecord(&read));
    EXPECT_TRUE(read.GetLogDate().IsSet());
    EXPECT_EQ(read.GetText().GetLength(), 255);
    EXPECT_EQ(read.GetUserName().GetLength(), 65);
    EXPECT_EQ(table.GetLevel(), 2);

    table.ClearLog();
    EXPECT_EQ(table.RecordCount(), 1);
    table.Top();
    EXPECT_TRUE(table.IsDeleted());
}

TEST(CCbDbTblKHDbOptionsTest, NewRowsReadAsDefaultsAndASaveReadsBack) {
    NativeDatabase db;
    CCbDbTblKHDbOptions table;
    CreateIn(db, table);
    table.InsertDefaultRecords();
    CKHDbOptions defaults;
    ASSERT_TRUE(table.ReadDbOptions(defaults));
    EXPECT_EQ(defaults.GetMessageLogLevel(), 4);
    EXPECT_EQ(defaults.GetEventLogLevel(), 1);
    EXPECT_EQ(defaults.GetPort(), 9999);
    EXPECT_TRUE(defaults.GetUseTransactionEncryption());
    EXPECT_FALSE(defaults.GetWarnNoCommPassword());
    EXPECT_EQ(defaults.GetLDAPSyncFrequency(), 7);
    EXPECT_TRUE(defaults.GetCommPassword().IsEmpty());
    EXPECT_EQ(defaults.GetLDAPSyncTime().GetValue(), KHDefaultLDAPSyncTime().GetValue());
    CNBString stored;
    bool found = false;
    for (int32_t absent : {18, 20}) {
        ASSERT_TRUE(table.SeekByRecordID(absent, found));
        EXPECT_FALSE(found) << absent;
    }
    ASSERT_TRUE(table.SeekByRecordID(7, found));
    ASSERT_TRUE(found);
    EXPECT_GT(std::string(table.Column(CKHDbOptionsDesc::OptValue).GetString(stored)).size(), 90u);

    CKHDbOptions options;
    options.SetMessageLogLevel(3);
    options.SetCommPassword(std::string(93, 'c').c_str());
    options.SetLDAPSupportMode(kKHLDAPSupportLDAPOnly);
    options.GetPasswordOptions().m_nMinLength = 70000;  // 16 bits are kept
    options.GetPasswordOptions().m_nReuseRule = 2;
    options.GetPasswordOptions().m_nReuseDays = 30;
    options.GetPasswordOptions().m_nExpiryDays = 45;
    options.SetLDAPSyncTime(KHDefaultLDAPSyncTime());
    ASSERT_TRUE(table.SaveDbOptions(options));
    CKHDbOptions read;
    ASSERT_TRUE(table.ReadDbOptions(read));
    EXPECT_EQ(read.GetMessageLogLevel(), 3);
    EXPECT_EQ(read.GetCommPassword(), std::string(93, 'c').c_str());
    EXPECT_EQ(read.GetLDAPSupportMode(), kKHLDAPSupportLDAPOnly);
    EXPECT_EQ(read.GetPasswordOptions().m_nMinLength, static_cast<int16_t>(70000));
    EXPECT_EQ(read.GetPasswordOptions().m_nReuseDays, 30);
    EXPECT_EQ(read.GetPasswordOptions().m_nExpiryDays, 45);
    // "Pswd cannot be reused for XX days" is 33 characters: stored cut to 32.
    ASSERT_TRUE(table.SeekByRecordID(20, found));
    ASSERT_TRUE(found);
    EXPECT_STREQ(table.Column(CKHDbOptionsDesc::OptDesc).GetString(stored),
                 "Pswd cannot be reused for XX day");

    options.SetCommPassword(std::string(94, 'c').c_str());
    EXPECT_FALSE(table.SaveDbOptions(options));
}

TEST(CKHTblMgrTest, ManagersWithoutATableAnswerTheirDefaults) {
    CTblWUserIDTblMgr phones;
    EXPECT_EQ(phones.GetUserID(), -1);
    CKHMessageLogTblMgr log;
    EXPECT_EQ(log.GetLevel(), 0);
    EXPECT_FALSE(log.AddLogMessage(nullptr, 1, "x", 0, "", nullptr, nullptr));
    CHVDateTime given(CHVBaseDateTime::kKindNow);
    const double value = given.GetValue();
    EXPECT_EQ(log.GetLogDateTime(given).GetValue(), value);
    CKHUserTblMgr users;
    EXPECT_FALSE(users.GetIsUserDeleted());
    EXPECT_FALSE(users.SetIsUserDeleted(true));
    CKHOldUsernameTblMgr names;
    int32_t id = 5;
    EXPECT_FALSE(names.FindOldUsername("x", id));
    CNBString kept("kept");
    names.GetOldUsername(kept);
    EXPECT_EQ(kept, "kept");
    // A table of another interface leaves the typed view empty.
    users.SetTableObject(std::make_unique<CCbDbTblKHEmail>(), 0, false);
    EXPECT_FALSE(users.IsTableSet());
}

TEST(CCbDbTblKHUserTest, OnlyAConversionWritesTheLastLogout) {
    NativeDatabase db;
    CCbDbTblKHUser table;
    CreateIn(db, table);
    CHVDateTime logout;
    logout.SetDateTime(2026, 3, 4, 5, 6, 7);
    for (bool conversion : {false, true}) {
        SCOPED_TRACE(conversion);
        table.SetInsertWithGivenID(conversion);
        std::unique_ptr<CHVUser> user = MakeUser(conversion ? "conv" : "live", "pw");
        user->SetLastLogout(logout);
        if (conversion) {
            user->SetRecordID(500);
        }
        int32_t id = user->GetRecordID();
        ASSERT_TRUE(table.WriteRecordToDatabase(user.get(), id, 0));
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(id, found));
        ASSERT_TRUE(found);
        CHVUser read;
        ASSERT_TRUE(table.ReadCurrentRecord(&read));
        EXPECT_EQ(read.GetLastLogout().IsSet(), conversion);
    }
}

TEST(CCbDbTblKHPhoneEmailTypeTest, RowsHoldOnlyTheirIdAndCannotBeRead) {
    NativeDatabase db;
    CCbDbTblKHPhoneEmailType table;
    CreateIn(db, table);
    CEmail any;
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&any, id, 0));
    EXPECT_GT(id, 0);
    table.Top();
    EXPECT_FALSE(table.ReadCurrentRecord(&any));
}

}  // namespace cb_kh_tables_test
