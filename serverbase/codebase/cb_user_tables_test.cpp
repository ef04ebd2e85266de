#include "serverbase/codebase/cb_user_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "common/wire_test_builder.h"
#include "serverbase/codebase/cb_table_test_support.h"

// Named: the folder's tests share unity batches.
namespace nb_cbusers_test {

using nb_cbtable_test::CreateIn;
using nb_cbtable_test::NativeDatabase;
using nb_cbtable_test::Stamp;
using nb_cbtable_test::StoredRow;
using nb_cbtable_test::StoredRows;
using nb_table_test::GetLe;

TEST(CbUserTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblUser>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblUserSettings>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblSpellChk>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblSystemConfiguration>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblTask>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblUserGroup>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblSCCIProjects>();
}

template <class Table>
void ExpectMemberList(const char* label) {
    nb_cbtable_test::ExpectColumnsMatchDescription<Table>(label);
    nb_cbtable_test::ExpectEveryColumnWalked<Table>(label);
}

TEST(CbUserTablesLayoutTest, MemberListsMatchTheirDescriptionsAndWalkEveryColumn) {
    ExpectMemberList<CCbDbTblUser>("USERS");
    ExpectMemberList<CCbDbTblUserSettings>("USERSET");
    ExpectMemberList<CCbDbTblSpellChk>("SPELLCHK");
    ExpectMemberList<CCbDbTblSystemConfiguration>("SYSCONF");
    ExpectMemberList<CCbDbTblTask>("TASK");
    ExpectMemberList<CCbDbTblUserGroup>("USERGRP");
    ExpectMemberList<CCbDbTblSCCIProjects>("SCCPROJ");
}

template <class Table>
void SeekTo(Table& table, int32_t id) {
    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    ASSERT_TRUE(found) << id;
}

// Writes the record, reopens the table through a new object and reads the
// row back.
template <class Table>
void ExpectRoundTrip(const char* label, const std::function<void(typename Table::Record&)>& fill,
                     const std::function<void(const typename Table::Record&,
                                              const typename Table::Record&)>& check) {
    SCOPED_TRACE(label);
    NativeDatabase db;
    typename Table::Record in;
    fill(in);
    int32_t id = 0;
    {
        Table table;
        CreateIn(db, table);
        ASSERT_TRUE(table.WriteRecordToDatabase(&in, id, 0)) << table.GetLastErrorText().GetText();
        ASSERT_TRUE(table.Flush());
        table.CloseTable();
    }
    Table table;
    ASSERT_TRUE(table.Initialize(&db.Manager()));
    ASSERT_TRUE(table.OpenTable(false));
    SeekTo(table, id);
    typename Table::Record back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(back.GetRecordID(), id);
    check(in, back);
}

std::string StdText(const CNBString& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

std::vector<int32_t> Ids(const CAdvDynamicArray& ids) {
    std::vector<int32_t> values;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        values.push_back(ids.GetValue(i));
    }
    return values;
}

std::unique_ptr<CAdvDynamicArray> IdArray(const std::vector<int32_t>& values) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t value : values) {
        ids->InsertItems(1, kArrayLastIndex, &value);
    }
    return ids;
}

// A user with every column set apart from the defaults.
void FillUser(CUser& u) {
    u.SetActive(false);
    u.SetBetaSite(true);
    u.SetCustomer(true);
    u.SetGlobal(true);
    u.SetGroupId(4);
    u.SetFirstName("Ann");
    u.SetLastName("Lee");
    u.SetLoginName("ann.lee");
    u.SetCompany("Acme");
    u.SetAddress("1 Main St");
    u.SetPhoneType(0, 3);
    u.SetPhoneNumber(0, "555-0100");
    u.SetPhoneType(1, 2);
    u.SetPhoneNumber(1, "555-0101");
    u.SetEmailType(-1);
    u.SetEmailAddress("ann@example.com");
    u.SetNotes("first line\r\nsecond");
    u.GetSystem()->SetRecordID(12);
}

void FillTask(CTask& t) {
    t.SetType(CTask::kTypeReminder);
    t.SetStatus(-3);
    t.SetPriorityID(6);
    t.SetAssignedUsers(*IdArray({9}));
    t.SetAssignedByID(2);
    t.SetSummary("Ship it");
    t.SetVersionDue("7.1");
    t.SetDescription("all of it");
    t.SetDueDate(Stamp(24, 17, 30, 0));
    t.SetAssignedDate(Stamp(1, 9, 0, 0));
}

// The display settings' numbers and texts, none of them a default.
void FillSettingsValues(CUserDisplaySettings& s) {
    s.SetNameOrder(0);
    s.SetRecordsPerPage(32000);
    s.SetAfterAdd(-2);
    s.SetSccUserName("builder");
    s.SetSccPassword("scc pass");
    s.SetSccProjectName("$/Main");
    s.SetSccDatabasePath("/srv/scc");
    s.SetWebTimeZoneOption(CUserDisplaySettings::kWebTimeZoneOffset);
    s.SetWebTimeZoneOffset(-720);
}

TEST(CbUserTablesRowTest, RecordsComeBackAsTheyWereWritten) {
    ExpectRoundTrip<CCbDbTblUser>("USERS", FillUser, [](const CUser& in, const CUser& back) {
        EXPECT_FALSE(back.IsActive());
        EXPECT_TRUE(back.IsBetaSite());
        EXPECT_TRUE(back.IsCustomer());
        EXPECT_TRUE(back.IsGlobal());
        EXPECT_EQ(back.GetGroupId(), 4);
        EXPECT_EQ(StdText(back.GetFirstName()), "Ann");
        EXPECT_EQ(StdText(back.GetLastName()), "Lee");
        EXPECT_EQ(StdText(back.GetLoginName()), "ann.lee");
        EXPECT_EQ(StdText(back.GetCompany()), "Acme");
        EXPECT_EQ(StdText(back.GetAddress()), "1 Main St");
        EXPECT_EQ(back.GetPhoneType(0), 3);
        EXPECT_STREQ(back.GetPhoneNumberText(0), "555-0100");
        EXPECT_EQ(back.GetPhoneType(1), 2);
        EXPECT_STREQ(back.GetPhoneNumberText(1), "555-0101");
        EXPECT_EQ(back.GetEmailType(), -1);
        CNBString email;
        back.GetEmailAddress(email);
        EXPECT_EQ(StdText(email), "ann@example.com");
        EXPECT_EQ(StdText(back.GetNotes()), StdText(in.GetNotes()));
        EXPECT_EQ(back.GetSystem()->GetRecordID(), 12);
        EXPECT_FALSE(back.GetLastLogout().IsSet());  // an ordinary write stores none
    });
    ExpectRoundTrip<CCbDbTblUserSettings>(
        "USERSET",
        [](CUserDisplaySettings& s) {
            s.SetPlaySound(false);
            s.SetShowDialog(true);
            s.SetDoubleClickEdits(false);
            s.SetAssignmentInStatus(false);
            s.SetGreyClosed(false);
            s.SetWarnFieldRelation(false);
            FillSettingsValues(s);
        },
        [](const CUserDisplaySettings&, const CUserDisplaySettings& back) {
            EXPECT_FALSE(back.GetPlaySound());
            EXPECT_TRUE(back.GetShowDialog());
            EXPECT_FALSE(back.GetDoubleClickEdits());
            EXPECT_EQ(back.GetNameOrder(), 0);
            EXPECT_EQ(back.GetRecordsPerPage(), 32000);
            EXPECT_FALSE(back.GetAssignmentInStatus());
            EXPECT_FALSE(back.GetGreyClosed());
            EXPECT_FALSE(back.GetWarnFieldRelation());
            EXPECT_EQ(back.GetAfterAdd(), -2);
            EXPECT_EQ(StdText(back.GetSccUserName()), "builder");
            EXPECT_EQ(StdText(back.GetSccPassword()), "scc pass");
            EXPECT_EQ(StdText(back.GetSccProjectName()), "$/Main");
            EXPECT_EQ(StdText(back.GetSccDatabasePath()), "/srv/scc");
            EXPECT_EQ(back.GetWebTimeZoneOption(), CUserDisplaySettings::kWebTimeZoneOffset);
            EXPECT_EQ(back.GetWebTimeZoneOffset(), -720);
        });
    ExpectRoundTrip<CCbDbTblSystemConfiguration>(
        "SYSCONF",
        [](CSystem& s) {
            for (int32_t field = 1; field <= 12; ++field) {
                s.GetFieldText(field)->Assign(("text " + std::to_string(field)).c_str());
            }
            s.SetLocation("Lab 2");
            s.SetOtherHardware("dongle");
            s.SetMultipleMonitors(true);
            s.SetHasDevice(CSystem::kScanner, true);
            s.SetDeviceModel(CSystem::kScanner, "Scan 9");
            s.SetDeviceModel(CSystem::kPrinter, "Laser 4");
        },
        [](const CSystem&, const CSystem& back) {
            for (int32_t field = 1; field <= 12; ++field) {
                EXPECT_EQ(StdText(*back.GetFieldText(field)), "text " + std::to_string(field));
            }
            EXPECT_EQ(StdText(back.GetLocation()), "Lab 2");
            EXPECT_EQ(StdText(back.GetOtherHardware()), "dongle");
            EXPECT_TRUE(back.HasMultipleMonitors());
            EXPECT_TRUE(back.HasDevice(CSystem::kScanner));
            EXPECT_FALSE(back.HasDevice(CSystem::kPrinter));
            EXPECT_EQ(StdText(back.GetDeviceModel(CSystem::kScanner)), "Scan 9");
            EXPECT_EQ(StdText(back.GetDeviceModel(CSystem::kPrinter)), "Laser 4");
            EXPECT_EQ(StdText(back.GetDeviceModel(CSystem::kModem)), "");
        });
    ExpectRoundTrip<CCbDbTblTask>("TASK", FillTask, [](const CTask&, const CTask& back) {
        EXPECT_EQ(back.GetType(), CTask::kTypeReminder);
        EXPECT_EQ(back.GetStatus(), -3);
        EXPECT_EQ(back.GetPriorityID(), 6);
        EXPECT_EQ(Ids(back.GetAssignedUsers()), (std::vector<int32_t>{9}));
        EXPECT_EQ(back.GetAssignedByID(), 2);
        EXPECT_EQ(StdText(back.GetSummary()), "Ship it");
        EXPECT_EQ(StdText(back.GetVersionDue()), "7.1");
        EXPECT_EQ(StdText(back.GetDescription()), "all of it");
        EXPECT_TRUE(back.GetDueDate().IsSameDay(Stamp(24, 0, 0, 0)));
        EXPECT_TRUE(back.GetAssignedDate().IsSameDay(Stamp(1, 0, 0, 0)));
    });
    ExpectRoundTrip<CCbDbTblUserGroup>(
        "USERGRP",
        [](CUserGroup& g) {
            g.SetName("Testers");
            g.SetDescription("QA");
            g.SetNotes("night shift");
            g.SetInUserPopups(false);
            g.SetInCustomerPopups(true);
            g.SetOnlyMyAdded(true);
            g.SetDefaultFilterId(14);
            g.SetDeniedCommands((IdArray({3, 0, 70000})));
            g.SetDeniedEvents((IdArray({5, 8})));
            auto security = std::make_unique<CFieldSecurityList>();
            security->SetAccessLevel(1001, kFieldSecurityAdd, kFieldAccessHidden);
            security->SetAccessLevel(7, kFieldSecurityEdit, kFieldAccessReadOnly);
            g.SetFieldSecurityList(std::move(security));
        },
        [](const CUserGroup&, const CUserGroup& back) {
            EXPECT_EQ(StdText(back.GetName()), "Testers");
            EXPECT_EQ(StdText(back.GetDescription()), "QA");
            EXPECT_EQ(StdText(back.GetNotes()), "night shift");
            EXPECT_FALSE(back.IsInUserPopups());
            EXPECT_TRUE(back.IsInCustomerPopups());
            EXPECT_TRUE(back.IsOnlyMyAdded());
            EXPECT_EQ(back.GetDefaultFilterId(), 14);
            EXPECT_EQ(Ids(back.GetDeniedCommands()), (std::vector<int32_t>{3, 0, 70000}));
            EXPECT_EQ(Ids(back.GetDeniedEvents()), (std::vector<int32_t>{5, 8}));
            EXPECT_EQ(back.GetFieldSecurityList().GetAccessLevel(1001, kFieldSecurityAdd),
                      kFieldAccessHidden);
            EXPECT_EQ(back.GetFieldSecurityList().GetAccessLevel(7, kFieldSecurityEdit),
                      kFieldAccessReadOnly);
        });
    ExpectRoundTrip<CCbDbTblSCCIProjects>(
        "SCCPROJ", [](SCCIProjectPathRecord& p) { p.SetProjectPath("$/Main/src"); },
        [](const SCCIProjectPathRecord&, const SCCIProjectPathRecord& back) {
            EXPECT_EQ(StdText(back.GetProjectPath()), "$/Main/src");
        });
    ExpectRoundTrip<CCbDbTblSpellChk>(
        "SPELLCHK",
        [](CUserLexiconInfo& l) {
            l.SetOptionBits(0x40001);
            l.SetLanguageId(7);
            l.SetLexiconSearch(-2);
            l.GetWords().AddWord(CLexiconWord("teh", "the", 3));
        },
        [](const CUserLexiconInfo&, const CUserLexiconInfo& back) {
            EXPECT_EQ(back.GetOptionBits(), 0x40001);
            EXPECT_EQ(back.GetLanguageId(), 7);
            EXPECT_EQ(back.GetLexiconSearch(), -2);
            ASSERT_EQ(back.GetWords().GetEntryCount(), 1);
            EXPECT_STREQ(back.GetWords().GetAt(1)->GetWord(), "teh");
            EXPECT_EQ(StdText(back.GetWords().GetAt(1)->GetSecondWord()), "the");
            EXPECT_EQ(back.GetWords().GetAt(1)->GetAction(), 3);
        });
}

// A distinct value in every column, so two columns swapped fail; flags take
// further rows, each flag its own pattern of Y and N over the rows.
TEST(CbUserTablesRowTest, EveryColumnIsStoredInItsOwnPlace) {
    using nb_cbtable_test::ExpectStoredColumns;
    using nb_cbtable_test::Pad;
    using nb_cbtable_test::Right;
    using nb_cbtable_test::StoredFlags;
    const std::string blankDate(8, ' ');
    // The dates are written whole, only their reading drops the time.
    const std::string day24 = nb_cbtable_test::StampBytes(24, 17, 30, 0);
    const std::string day1 = nb_cbtable_test::StampBytes(1, 9, 0, 0);

    const auto userFlags = [](bool active, bool betaSite, bool customer, bool global) {
        return [=](CUser& u) {
            u.SetActive(active);
            u.SetBetaSite(betaSite);
            u.SetCustomer(customer);
            u.SetGlobal(global);
        };
    };
    ExpectStoredColumns<CCbDbTblUser>({
        {FillUser,
         {{"Active", "N"},
          {"idUsrGroup", Right(4, 10)},
          {"FirstName", Pad("Ann", 32)},
          {"LastName", Pad("Lee", 32)},
          {"LoginName", std::nullopt},
          {"dateLogout", blankDate},
          {"Notes", "first line\r\nsecond"},
          {"PhoneType1", " 3"},
          {"PhoneNum1", Pad("555-0100", 32)},
          {"PhoneType2", " 2"},
          {"PhoneNum2", Pad("555-0101", 32)},
          {"BetaSite", "Y"},
          {"Company", Pad("Acme", 63)},
          {"Address", Pad("1 Main St", 255)},
          {"EMailType", "-1"},
          {"EMailAddr", Pad("ann@example.com", 63)},
          {"idTestConf", Right(12, 10)},
          {"IsCustomer", "Y"},
          {"IsGlobal", "Y"}}},
        {userFlags(true, false, true, false),
         StoredFlags(
             {{"Active", true}, {"BetaSite", false}, {"IsCustomer", true}, {"IsGlobal", false}})},
        {userFlags(true, true, false, false),
         StoredFlags(
             {{"Active", true}, {"BetaSite", true}, {"IsCustomer", false}, {"IsGlobal", false}})},
    });

    const auto settings = [](bool sound, bool dialog, bool doubleClick, bool assignment, bool grey,
                             bool warn) {
        return [=](CUserDisplaySettings& s) {
            s.SetPlaySound(sound);
            s.SetShowDialog(dialog);
            s.SetDoubleClickEdits(doubleClick);
            s.SetAssignmentInStatus(assignment);
            s.SetGreyClosed(grey);
            s.SetWarnFieldRelation(warn);
        };
    };
    ExpectStoredColumns<CCbDbTblUserSettings>({
        {[&](CUserDisplaySettings& s) {
             settings(true, false, true, false, true, false)(s);
             FillSettingsValues(s);
         },
         {{"NotfSound", "Y"},
          {"NotfDialog", "N"},
          {"DblClkEdit", "Y"},
          {"NameOrder", "0"},
          {"RecPerPage", "32000"},
          {"AsgnInStat", "N"},
          {"GrayClosed", "Y"},
          {"WarnFldRel", "N"},
          {"AftDefAdd", "-2"},
          {"SCCIUname", Pad("builder", 64)},
          {"SCCIPwd", std::nullopt},
          {"ProjName", Pad("$/Main", 255)},
          {"DBPath", Pad("/srv/scc", 255)},
          {"WebTzOpt", "2"},
          {"WebTzOff", "  -720"}}},
        {settings(false, true, true, false, false, true), StoredFlags({{"NotfSound", false},
                                                                       {"NotfDialog", true},
                                                                       {"DblClkEdit", true},
                                                                       {"AsgnInStat", false},
                                                                       {"GrayClosed", false},
                                                                       {"WarnFldRel", true}})},
        {settings(false, false, false, true, true, true), StoredFlags({{"NotfSound", false},
                                                                       {"NotfDialog", false},
                                                                       {"DblClkEdit", false},
                                                                       {"AsgnInStat", true},
                                                                       {"GrayClosed", true},
                                                                       {"WarnFldRel", true}})},
    });

    ExpectStoredColumns<CCbDbTblUserGroup>({
        {[](CUserGroup& g) {
             g.SetName("Testers");
             g.SetDescription("QA");
             g.SetNotes("night shift");
             g.SetInUserPopups(true);
             g.SetInCustomerPopups(true);
             g.SetOnlyMyAdded(false);
             g.SetDefaultFilterId(14);
             g.SetDeniedCommands(IdArray({3, 0, 70000}));
             g.SetDeniedEvents(IdArray({5, 8}));
         },
         {{"Name", Pad("Testers", 32)},
          {"Desc", Pad("QA", 255)},
          {"Notes", Pad("night shift", 255)},
          {"InUsrPopup", "Y"},
          {"InCstPopup", "Y"},
          {"idDefFilt", Right(14, 10)},
          {"OnlyMyAdd", "N"},
          {"CommDenied", "3 0 70000"},
          {"FieldSec", ""},
          {"EvtDenied", "5 8"}}},
        {[](CUserGroup& g) {
             g.SetInUserPopups(true);
             g.SetInCustomerPopups(false);
             g.SetOnlyMyAdded(true);
         },
         StoredFlags({{"InUsrPopup", true}, {"InCstPopup", false}, {"OnlyMyAdd", true}})},
    });

    const auto devices = [](bool monitors, bool cdRom, bool scanner, bool modem, bool printer) {
        return [=](CSystem& s) {
            s.SetMultipleMonitors(monitors);
            s.SetHasDevice(CSystem::kCdRom, cdRom);
            s.SetHasDevice(CSystem::kScanner, scanner);
            s.SetHasDevice(CSystem::kModem, modem);
            s.SetHasDevice(CSystem::kPrinter, printer);
        };
    };
    const auto deviceFlags = [&](bool monitors, bool cdRom, bool scanner, bool modem,
                                 bool printer) {
        return StoredFlags({{"HasMultMon", monitors},
                            {"HasCDROM", cdRom},
                            {"HasScanr", scanner},
                            {"HasModem", modem},
                            {"HasPrint", printer}});
    };
    // The record's texts by field number: 1 name, 2 brand, 3 model, 4 CPU
    // type, 5 CPU speed, 6 OS name, 7 OS version, 8 RAM, 9 ROM, 10 disk
    // type, 11 disk size, 12 video.
    std::map<std::string, std::optional<std::string>> configuration = {
        {"ConfType", "2"},
        {"SysName", Pad("f1", 32)},
        {"Location", Pad("Lab 2", 255)},
        {"CompModel", Pad("f3", 255)},
        {"CompBrand", Pad("f2", 255)},
        {"CPUType", Pad("f4", 32)},
        {"CPUSpeed", Pad("f5", 32)},
        {"HDiskTypt", Pad("f10", 255)},
        {"HDiskSize", Pad("f11", 255)},
        {"RAMSize", Pad("f8", 32)},
        {"ROMSize", Pad("f9", 32)},
        {"OSName", Pad("f6", 63)},
        {"OSVersion", Pad("f7", 32)},
        {"VideoName", Pad("f12", 63)},
        {"CDROMModel", Pad("CD 1", 63)},
        {"ScanrModel", Pad("Scan 9", 63)},
        {"ModemModel", Pad("Dial 3", 63)},
        {"PrintModel", Pad("Laser 4", 63)},
        {"OtherHW", Pad("dongle", 255)},
    };
    configuration.merge(deviceFlags(true, false, true, false, true));
    ExpectStoredColumns<CCbDbTblSystemConfiguration>({
        {[&](CSystem& s) {
             for (int32_t field = 1; field <= 12; ++field) {
                 s.GetFieldText(field)->Assign(("f" + std::to_string(field)).c_str());
             }
             s.SetLocation("Lab 2");
             s.SetOtherHardware("dongle");
             devices(true, false, true, false, true)(s);
             s.SetDeviceModel(CSystem::kCdRom, "CD 1");
             s.SetDeviceModel(CSystem::kScanner, "Scan 9");
             s.SetDeviceModel(CSystem::kModem, "Dial 3");
             s.SetDeviceModel(CSystem::kPrinter, "Laser 4");
         },
         configuration, kConfigTypeTest},
        {devices(false, true, true, false, false), deviceFlags(false, true, true, false, false)},
        {devices(false, false, false, true, true), deviceFlags(false, false, false, true, true)},
    });

    ExpectStoredColumns<CCbDbTblTask>({
        {FillTask,
         {{"TaskType", " 2"},
          {"TaskStatus", "-3"},
          {"idPriority", Right(6, 10)},
          {"Summary", Pad("Ship it", 255)},
          {"VersionDue", Pad("7.1", 32)},
          {"dateDue", day24},
          {"dateAssign", day1},
          {"idAsgToUsr", Right(9, 10)},
          {"idAsgByUsr", Right(2, 10)},
          {"Desc", "all of it"}}},
    });

    ExpectStoredColumns<CCbDbTblSCCIProjects>({
        {[](SCCIProjectPathRecord& p) { p.SetProjectPath("$/Main/src"); },
         {{"ProjPath", "$/Main/src"}}},
    });
}

TEST(CbUserTablesRowTest, AUserRowHoldsFlagsTypesAndASealedLoginName) {
    NativeDatabase db;
    CCbDbTblUser users;
    CreateIn(db, users);
    CUser u;
    u.SetLoginName("ann.lee");
    u.SetEmailType(-1);
    u.GetPhones().RemoveAll();  // no phone entries at all
    u.GetEmails().RemoveAll();
    int32_t id = 0;
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0));
    EXPECT_EQ(u.GetEmails().GetCount(), 1u);  // the write gave the user its e-mail entry
    ASSERT_TRUE(users.Flush());

    const std::vector<StoredRow> rows = StoredRows(db, "USERS");
    ASSERT_EQ(rows.size(), 1u);
    StoredRow row = rows[0];
    EXPECT_EQ(row["Active"], "Y");
    EXPECT_EQ(row["BetaSite"], "N");
    EXPECT_EQ(row["PhoneType1"], " 1");
    EXPECT_EQ(row["PhoneNum1"], std::string(32, ' '));
    EXPECT_EQ(row["PhoneType2"], " 1");
    EXPECT_EQ(row["EMailType"], " 1");  // the new entry's type
    EXPECT_EQ(row["dateLogout"], std::string(8, ' '));
    EXPECT_EQ(row["LoginName"].find("ann.lee"), std::string::npos);
    EXPECT_EQ(row["LoginName"].find(' '), std::string::npos) << "the sealed form fills 89";

    CUser back;
    back.GetPhones().RemoveAll();
    SeekTo(users, id);
    ASSERT_TRUE(users.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetPhones().GetCount(), 2u);
    EXPECT_EQ(back.GetPhoneType(0), 1);
    EXPECT_EQ(back.GetPhoneType(1), 1);
    EXPECT_EQ(StdText(back.GetLoginName()), "ann.lee");

    // -1 fits the 2-wide column.
    u.SetRecordID(id);
    u.SetEmailType(-1);
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0));
    ASSERT_TRUE(users.Flush());
    EXPECT_EQ(StoredRows(db, "USERS")[0]["EMailType"], "-1");
}

// A secret whose sealed form is wider than its column is refused, never cut.
// Sealed forms grow in steps: 33 characters still take 89 letters and 66
// still 177; 34 and 67 take more.
TEST(CbUserTablesRowTest, SecretsWhoseSealedFormIsWiderThanTheColumnAreRefused) {
    const struct {
        const char* label;
        size_t login;
        size_t password;
        bool stored;
    } cases[] = {{"empty", 0, 0, true},
                 {"at the minimum", 32, 64, true},
                 {"the last that fit", 33, 66, true},
                 {"the first that do not", 34, 67, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeDatabase db;
        CCbDbTblUser users;
        CCbDbTblUserSettings settings;
        CreateIn(db, users);
        CreateIn(db, settings);
        const std::string login(c.login, 'l');
        const std::string password(c.password, 'p');
        CUser u;
        u.SetLoginName(login.c_str());
        CUserDisplaySettings s;
        s.SetSccPassword(password.c_str());
        int32_t id = 0;
        EXPECT_EQ(users.WriteRecordToDatabase(&u, id, 0), c.stored);
        int32_t settingsId = 0;
        EXPECT_EQ(settings.WriteRecordToDatabase(&s, settingsId, 0), c.stored);
        EXPECT_EQ(users.RecordCount(), c.stored ? 1 : 0);
        EXPECT_EQ(settings.RecordCount(), c.stored ? 1 : 0);
        if (!c.stored) {
            continue;
        }
        SeekTo(users, id);
        CUser back;
        ASSERT_TRUE(users.ReadCurrentRecord(&back));
        EXPECT_EQ(StdText(back.GetLoginName()), login);
        SeekTo(settings, settingsId);
        CUserDisplaySettings settingsBack;
        ASSERT_TRUE(settings.ReadCurrentRecord(&settingsBack));
        EXPECT_EQ(StdText(settingsBack.GetSccPassword()), password);
    }
}

TEST(CbUserTablesRowTest, TheLogoutIsWrittenOnlyByItsOwnOperationOrAConversion) {
    NativeDatabase db;
    CUserTblMgr users;
    users.SetTableObject(std::make_unique<CCbDbTblUser>(), 0, false);
    ASSERT_TRUE(users.Initialize(&db.Manager()));
    ASSERT_TRUE(users.CreateTable());
    CUser u;
    u.SetLastLogout(Stamp(3, 8, 0, 0));
    u.SetGroupId(5);
    u.GetSystem()->SetRecordID(40);
    int32_t id = 0;
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0));
    const auto logout = [&] {
        bool found = false;
        users.SeekByRecordID(id, found);
        CUser back;
        EXPECT_TRUE(users.ReadCurrentRecord(&back));
        return back.GetLastLogout();
    };
    EXPECT_FALSE(logout().IsSet());

    ASSERT_TRUE(users.SetLastLogoutDateTime(Stamp(4, 18, 30, 0)));
    EXPECT_EQ(logout().Compare(Stamp(4, 18, 30, 0), true), 0);
    u.SetRecordID(id);
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0));
    EXPECT_EQ(logout().Compare(Stamp(4, 18, 30, 0), true), 0) << "kept by an ordinary write";

    users.SetInsertWithGivenID(true);
    ASSERT_TRUE(users.WriteRecordToDatabase(&u, id, 0));
    EXPECT_EQ(logout().Compare(Stamp(3, 8, 0, 0), true), 0) << "a conversion stores the record's";

    EXPECT_EQ(users.GetUserGroupRecordID(), 5);
    EXPECT_EQ(users.GetTestConfigID(), 40);
    ASSERT_TRUE(users.SetUserGroupRecordID(6));
    EXPECT_EQ(users.GetUserGroupRecordID(), 6);
}

TEST(CbUserTablesRowTest, NumbersTooWideForTheirColumnStoreAStarAndReadZero) {
    NativeDatabase db;
    CCbDbTblUserSettings settings;
    CreateIn(db, settings);
    CUserDisplaySettings s;
    s.SetNameOrder(-1);
    s.SetWebTimeZoneOption(-1);
    s.SetWebTimeZoneOffset(70000);  // only the low 16 bits are kept
    int32_t id = 0;
    nb_log_test::LogCapture capture;
    ASSERT_TRUE(settings.WriteRecordToDatabase(&s, id, 0));
    EXPECT_EQ(
        capture.Lines(),
        (std::vector<std::string>{
            std::to_string(kLogWarning) +
                " The value -1 did not fit column NameOrder of table USERSET and was "
                "stored as '*'.",
            std::to_string(kLogWarning) +
                " The value 65535 did not fit column WebTzOpt of table USERSET and was stored "
                "as '*'."}));
    ASSERT_TRUE(settings.Flush());
    StoredRow row = StoredRows(db, "USERSET")[0];
    EXPECT_EQ(row["NameOrder"], "*");
    EXPECT_EQ(row["WebTzOpt"], "*");
    EXPECT_EQ(row["WebTzOff"], "  4464");

    SeekTo(settings, id);
    CUserDisplaySettings back;
    ASSERT_TRUE(settings.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetNameOrder(), 0);
    EXPECT_EQ(back.GetWebTimeZoneOption(), 0);
    EXPECT_EQ(back.GetWebTimeZoneOffset(), 4464);
}

TEST(CbUserTablesRowTest, TheConfigurationKindComesFromTheContextAndStaysOutOfTheRecord) {
    NativeDatabase db;
    CTestConfigTblMgr configs;
    configs.SetTableObject(std::make_unique<CCbDbTblSystemConfiguration>(), 0, false);
    ASSERT_TRUE(configs.Initialize(&db.Manager()));
    ASSERT_TRUE(configs.CreateTable());
    const struct {
        int32_t context;
        int32_t stored;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        CSystem s;
        s.SetName("box");
        int32_t id = 0;
        ASSERT_TRUE(configs.WriteRecordToDatabase(&s, id, c.context));
        bool found = false;
        ASSERT_TRUE(configs.SeekByRecordID(id, found));
        EXPECT_EQ(configs.GetConfigType(), c.stored);
        CSystem back;
        ASSERT_TRUE(configs.ReadCurrentRecord(&back));
        EXPECT_EQ(StdText(back.GetName()), "box");
    }
}

TEST(CbUserTablesRowTest, ATaskKeepsOnlyItsFirstAssignedUser) {
    const struct {
        const char* label;
        std::vector<int32_t> assigned;
        std::string stored;
        std::vector<int32_t> read;
    } cases[] = {
        {"three", {8, 3, 5}, "         8", {8}},
        {"none", {}, "         0", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeDatabase db;
        CTaskTblMgr tasks;
        tasks.SetTableObject(std::make_unique<CCbDbTblTask>(), 0, false);
        ASSERT_TRUE(tasks.Initialize(&db.Manager()));
        ASSERT_TRUE(tasks.CreateTable());
        CTask t;
        t.SetAssignedUsers(*IdArray(c.assigned));
        t.SetPriorityID(2);
        int32_t id = 0;
        ASSERT_TRUE(tasks.WriteRecordToDatabase(&t, id, 0));
        ASSERT_TRUE(tasks.Flush());
        EXPECT_EQ(StoredRows(db, "TASK")[0]["idAsgToUsr"], c.stored);
        bool found = false;
        ASSERT_TRUE(tasks.SeekByRecordID(id, found));
        CTask back;
        ASSERT_TRUE(tasks.ReadCurrentRecord(&back));
        EXPECT_EQ(Ids(back.GetAssignedUsers()), c.read);
        EXPECT_EQ(tasks.GetAssignedToUserID(), c.read[0]);
        ASSERT_TRUE(tasks.SetPriorityID(9));
        EXPECT_EQ(tasks.GetPriorityID(), 9);
    }
}

// Ids of five digits: 583 of them take 3497 characters and a 584th would
// end at 3503; a cut on the text would leave "10" of it, another id.
TEST(CbUserTablesRowTest, DeniedIdListsAreCutAfterTheLastWholeIdWithin3500) {
    NativeDatabase db;
    CCbDbTblUserGroup groups;
    CreateIn(db, groups);
    std::vector<int32_t> many;
    std::string expected;
    for (int32_t i = 0; i < 600; ++i) {
        many.push_back(10000 + i);
        if (i < 583) {
            expected += (i == 0 ? "" : " ") + std::to_string(10000 + i);
        }
    }
    ASSERT_EQ(expected.size(), 3497u);
    CUserGroup g;
    g.SetDeniedCommands((IdArray(many)));
    g.SetDeniedEvents((IdArray(many)));
    int32_t id = 0;
    ASSERT_TRUE(groups.WriteRecordToDatabase(&g, id, 0));
    SeekTo(groups, id);
    CNBString stored;
    groups.ColumnMemo(CUserGroupDesc::CommDenied).GetBytes(stored);
    EXPECT_EQ(StdText(stored), expected);
    EXPECT_EQ(groups.GetStrEventSecurityDenied(stored), expected);

    CUserGroup back;
    ASSERT_TRUE(groups.ReadCurrentRecord(&back));
    const std::vector<int32_t> kept(many.begin(), many.begin() + 583);
    EXPECT_EQ(Ids(back.GetDeniedCommands()), kept);
    EXPECT_EQ(Ids(back.GetDeniedEvents()), kept);
}

TEST(CbUserTablesRowTest, StoredDeniedListsReadOnlyTheirNumbers) {
    NativeDatabase db;
    CUserGroupTblMgr groups;
    groups.SetTableObject(std::make_unique<CCbDbTblUserGroup>(), 0, false);
    ASSERT_TRUE(groups.Initialize(&db.Manager()));
    ASSERT_TRUE(groups.CreateTable());
    CUserGroup g;
    int32_t id = 0;
    ASSERT_TRUE(groups.WriteRecordToDatabase(&g, id, 0));
    bool found = false;
    ASSERT_TRUE(groups.SeekByRecordID(id, found));
    ASSERT_TRUE(groups.SetStrEventSecurityDenied("  12  x 0 7 4294967295 "));
    CNBString text;
    EXPECT_STREQ(groups.GetStrEventSecurityDenied(text), "12  x 0 7 4294967295");
    CUserGroup back;
    ASSERT_TRUE(groups.ReadCurrentRecord(&back));
    EXPECT_EQ(Ids(back.GetDeniedEvents()), (std::vector<int32_t>{12, 0, 7, -1}));
    EXPECT_TRUE(Ids(back.GetDeniedCommands()).empty());
}

std::string Bytes(const NBWireBuilder& body) {
    return std::string(body.Bytes().begin(), body.Bytes().end());
}

TEST(CbSpellChkTest, TheWordListIsStoredAsTheRequestBufferBody) {
    NativeDatabase db;
    CCbDbTblSpellChk spelling;
    CreateIn(db, spelling);
    spelling.SetInsertWithGivenID(true);
    const struct {
        const char* label;
        int32_t recordId;
        std::vector<CLexiconWord> words;
        NBWireBuilder stored;  // count, then per word two counted texts and the action
    } cases[] = {
        {"a user's two words",
         4,
         {CLexiconWord("teh", "the", 105), CLexiconWord("colour", "", -1)},
         NBWireBuilder().Long(2).Text("teh").Text("the").Short(105).Text("colour").Text("").Short(
             -1)},
        {"the project's, empty", CSpellChkDesc::kProjectRecordId, {}, NBWireBuilder().Long(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CUserLexiconInfo info;
        info.SetRecordID(c.recordId);
        for (const CLexiconWord& word : c.words) {
            ASSERT_TRUE(info.GetWords().AddWord(word));
        }
        int32_t id = 0;
        ASSERT_TRUE(spelling.WriteRecordToDatabase(&info, id, 0));
        EXPECT_EQ(id, c.recordId);
        SeekTo(spelling, id);
        CNBString stored;
        spelling.ColumnMemo(CSpellChkDesc::dmtlex).GetBytes(stored);
        EXPECT_EQ(StdText(stored), Bytes(c.stored));

        CUserLexiconInfo back;
        ASSERT_TRUE(spelling.ReadCurrentRecord(&back));
        ASSERT_EQ(back.GetWords().GetEntryCount(), static_cast<int32_t>(c.words.size()));
        for (size_t i = 0; i < c.words.size(); ++i) {
            const CLexiconWord* word = back.GetWords().GetAt(static_cast<int32_t>(i + 1));
            EXPECT_STREQ(word->GetWord(), c.words[i].GetWord());
            EXPECT_EQ(StdText(word->GetSecondWord()), StdText(c.words[i].GetSecondWord()));
            EXPECT_EQ(word->GetAction(), c.words[i].GetAction());
        }
    }
}

TEST(CbSpellChkTest, ADamagedWordListFailsTheRead) {
    const struct {
        const char* label;
        std::string memo;
    } cases[] = {
        {"a count no memo can hold", Bytes(NBWireBuilder().Long(2147483647))},
        {"the absent-list count", Bytes(NBWireBuilder().Long(-1))},
        {"a negative count", Bytes(NBWireBuilder().Long(-7).Long(0).Long(0).Short(0))},
        {"more words than bytes", Bytes(NBWireBuilder().Long(3).Text("one").Text("").Short(1))},
        {"a word text past the end",
         Bytes(NBWireBuilder().Long(1).Long(2147483647).Long(0).Short(0))},
        {"a second word past the end",
         Bytes(NBWireBuilder().Long(1).Text("teh").Long(400).Short(0))},
    };
    NativeDatabase db;
    CCbDbTblSpellChk spelling;
    CreateIn(db, spelling);
    CUserLexiconInfo info;
    int32_t id = 0;
    ASSERT_TRUE(spelling.WriteRecordToDatabase(&info, id, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SeekTo(spelling, id);
        ASSERT_TRUE(
            spelling.ColumnMemo(CSpellChkDesc::dmtlex)
                .AssignStringWithLength(c.memo.data(), static_cast<uint32_t>(c.memo.size())));
        CUserLexiconInfo back;
        back.GetWords().AddWord("left over");
        EXPECT_FALSE(spelling.ReadCurrentRecord(&back));
        EXPECT_EQ(back.GetWords().GetEntryCount(), 0);
    }
}

// Rows 3, 7 and 9, all marked deleted, as the path save leaves them.
class CbSCCIProjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_projects.SetTableObject(std::make_unique<CCbDbTblSCCIProjects>(), 0, true);
        ASSERT_TRUE(m_projects.Initialize(&m_db.Manager()));
        ASSERT_TRUE(m_projects.CreateTable());
        for (int32_t id : {3, 7, 9}) {
            SCCIProjectPathRecord path;
            path.SetRecordID(id);
            path.SetProjectPath(("$/p" + std::to_string(id)).c_str());
            int32_t written = 0;
            ASSERT_TRUE(m_projects.WriteRecordToDatabase(&path, written, 0));
            ASSERT_TRUE(m_projects.DeleteRecordFromDatabase(id));
        }
    }
    std::vector<int32_t> LiveIds() {
        std::vector<int32_t> ids;
        m_projects.Top();
        while (!m_projects.Eof()) {
            if (!m_projects.IsDeleted()) {
                ids.push_back(m_projects.GetRecordID());
            }
            if (!m_projects.Skip(1)) {
                break;
            }
        }
        return ids;
    }

    NativeDatabase m_db;
    CSCCIProjectsTblMgr m_projects;
};

TEST_F(CbSCCIProjectsTest, TheFirstRowAtOrAboveTheIdIsRecalled) {
    const struct {
        int32_t id;
        bool recalled;
        std::vector<int32_t> live;
    } cases[] = {{5, true, {7}}, {7, true, {7}}, {1, true, {3}}, {10, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (int32_t id : {3, 7, 9}) {
            m_projects.DeleteRecordFromDatabase(id);
        }
        ASSERT_TRUE(LiveIds().empty());
        EXPECT_EQ(m_projects.RecallRecordAtOrAboveID(c.id), c.recalled);
        EXPECT_EQ(LiveIds(), c.live);
    }
    // Recalled rows read back their paths.
    ASSERT_TRUE(m_projects.RecallRecordAtOrAboveID(9));
    bool found = false;
    ASSERT_TRUE(m_projects.SeekByRecordID(9, found));
    ASSERT_TRUE(found);
    SCCIProjectPathRecord back;
    ASSERT_TRUE(m_projects.ReadCurrentRecord(&back));
    EXPECT_EQ(StdText(back.GetProjectPath()), "$/p9");
}

TEST(CbSCCIProjectsEmptyTest, AnEmptyTableRecallsNothingAndPathsAreCutAt4000) {
    NativeDatabase db;
    CCbDbTblSCCIProjects projects;
    CreateIn(db, projects);
    EXPECT_FALSE(projects.RecallRecordAtOrAboveID(1));
    SCCIProjectPathRecord path;
    path.SetProjectPath(std::string(4100, 'p').c_str());
    int32_t id = 0;
    ASSERT_TRUE(projects.WriteRecordToDatabase(&path, id, 0));
    SeekTo(projects, id);
    SCCIProjectPathRecord back;
    ASSERT_TRUE(projects.ReadCurrentRecord(&back));
    EXPECT_EQ(StdText(back.GetProjectPath()), std::string(4000, 'p'));
}

TEST(CbUserTablesManagerTest, ATypedManagerRefusesATableWithoutItsInterface) {
    NativeDatabase db;
    CUserTblMgr users;
    users.SetTableObject(std::make_unique<CCbDbTblTask>(), 0, false);
    EXPECT_FALSE(users.Initialize(&db.Manager()));
    EXPECT_EQ(users.GetTestConfigID(), -1);
    EXPECT_EQ(users.GetUserGroupRecordID(), 0);
    EXPECT_FALSE(users.SetLastLogoutDateTime(Stamp(1, 0, 0, 0)));
    CNBString error;
    EXPECT_STREQ(users.GetLastError(error), "");

    CUserTblMgr real;
    real.SetTableObject(std::make_unique<CCbDbTblUser>(), 0, false);
    ASSERT_TRUE(real.Initialize(&db.Manager()));
    ASSERT_TRUE(real.CreateTable());
    CUser u;
    int32_t id = 0;
    ASSERT_TRUE(real.WriteRecordToDatabase(&u, id, 0));
    CTask other;
    EXPECT_FALSE(real.ReadCurrentRecord(&other));
    EXPECT_STREQ(real.GetLastError(error),
                 "An error occurred while reading a record from table USERS.");
}

}  // namespace nb_cbusers_test
