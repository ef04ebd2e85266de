#include "serverbase/codebase/cb_options_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_table_test_support.h"
#include "serverbase/tables/secret_columns.h"

namespace nb_cboptions_test {

using nb_cbtable_test::NativeDatabase;

constexpr char kInitialPassword[] = "first-pass";

// A new SERVOPTN in its own database, open, with no rows.
struct OptionsTable {
    explicit OptionsTable(const char* initial = kInitialPassword) : table(initial) {
        ok = db.Ok() && table.Initialize(&db.Manager()) && table.CreateTable();
    }
    NativeDatabase db;
    CCbDbTblServerOptions table;
    bool ok = false;
};

using nb_cbtable_test::RawOption;

std::map<int, RawOption> StoredRows(OptionsTable& t) {
    t.table.Flush();
    return nb_cbtable_test::ReadRawOptions(t.db.Path("SERVOPTN.NBT"), false);
}

TEST(CbOptionsTableTest, OptionsRoundTripByKind) {
    OptionsTable t;
    ASSERT_TRUE(t.ok) << t.table.GetLastErrorText().GetText();
    CCbDbTblServerOptions& o = t.table;
    const std::string longText(300, 'x');
    CHVDateTime when;
    ASSERT_TRUE(when.SetFromStorageText("2026121605:43:21", true));

    struct Case {
        const char* name;
        std::function<bool()> write;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"logical", [&] { return o.SetOptionLogical(50, true, "flag"); },
         [&] { EXPECT_TRUE(o.GetOptionLogical(50, false)); }},
        {"16-bit -1 is 65535", [&] { return o.SetOptionLong(51, 65535, "short"); },
         [&] {
             EXPECT_EQ(o.GetOptionShort(51, 7), -1);
             EXPECT_EQ(o.GetOptionLong(51, 7), 65535);
         }},
        {"16-bit keeps the low bits", [&] { return o.SetOptionLong(52, 70000, "short"); },
         [&] { EXPECT_EQ(o.GetOptionShort(52, 7), 4464); }},
        {"32-bit", [&] { return o.SetOptionLong(53, -2147483647 - 1, "long"); },
         [&] { EXPECT_EQ(o.GetOptionLong(53, 7), -2147483647 - 1); }},
        {"text cut to 255", [&] { return o.SetOptionValue(54, longText.c_str(), "text"); },
         [&] {
             CNBString text;
             EXPECT_EQ(std::string(o.GetOptionString(54, "", text)), longText.substr(0, 255));
         }},
        {"text read trimmed", [&] { return o.SetOptionValue(55, "  padded  ", "text"); },
         [&] {
             CNBString text;
             EXPECT_STREQ(o.GetOptionString(55, "", text), "padded");
         }},
        {"scrambled", [&] { return o.SetOptionScrambled(56, "s3cret", "pw", 90, 4); },
         [&] {
             CNBString text;
             EXPECT_STREQ(o.GetOptionUnscrambled(56, "", text, 4), "s3cret");
             EXPECT_EQ(std::string(o.GetOptionString(56, "", text)).find("s3cret"),
                       std::string::npos);
         }},
        {"date-time", [&] { return o.SetOptionDateTime(57, when, "when"); },
         [&] {
             CHVDateTime read;
             o.GetOptionDateTime(57, read, CHVDateTime());
             EXPECT_EQ(read.Compare(when, true), 0);
         }},
        {"unset date-time", [&] { return o.SetOptionDateTime(58, CHVDateTime(), "when"); },
         [&] {
             CHVDateTime read = when;
             o.GetOptionDateTime(58, read, when);
             EXPECT_FALSE(read.IsSet());
         }},
        {"blank reads as its own conversion, not the default",
         [&] { return o.SetOptionValue(59, "   ", "blank"); },
         [&] {
             CNBString text;
             EXPECT_STREQ(o.GetOptionString(59, "dflt", text), "");
             EXPECT_EQ(o.GetOptionLong(59, 7), 0);
             EXPECT_FALSE(o.GetOptionLogical(59, true));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write());
        nb_log_test::LogCapture log;
        c.check();
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(CbOptionsTableTest, LogicalTextsReadByTheirFirstCharacter) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    const struct {
        const char* stored;
        bool value;
    } cases[] = {{"Y", true},  {"t", true},  {"yes", true}, {"True", true},
                 {"N", false}, {"1", false}, {"", false},   {" Y", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(t.table.SetOptionValue(60, c.stored, "flag"));
        EXPECT_EQ(t.table.GetOptionLogical(60, !c.value), c.value);
    }
}

TEST(CbOptionsTableTest, IdListIsCutAfterTheLastWholeId) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    CAdvDynamicArray ids(4);
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t id = 100000 + i;  // seven characters each with its blank
        ids.InsertItems(1, kArrayLastIndex, &id);
    }
    ASSERT_TRUE(t.table.SetOptionIDList(69, &ids, "ids"));
    CNBString text;
    const std::string stored = t.table.GetOptionString(69, "", text);
    EXPECT_EQ(stored.size(), 36u * 7 - 1);  // a 37th id would pass 255
    EXPECT_EQ(stored.substr(stored.size() - 6), "100035");

    std::unique_ptr<CAdvDynamicArray> read = t.table.NewIDArrayFromOption(69, "");
    ASSERT_EQ(read->GetCount(), 36u);
    std::unique_ptr<CAdvDynamicArray> missing = t.table.NewIDArrayFromOption(70, "4 5");
    EXPECT_EQ(missing->GetCount(), 2u);
}

TEST(CbOptionsTableTest, ARowKeepsTheDescriptionItWasMadeWith) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    const std::string longDescription = "A description longer than thirty-two characters";
    ASSERT_TRUE(t.table.SetOptionValue(61, "one", longDescription.c_str()));
    ASSERT_TRUE(t.table.SetOptionValue(61, "two", "Another description"));
    const std::map<int, RawOption> rows = StoredRows(t);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(61).description, longDescription.substr(0, 32));
    EXPECT_EQ(rows.at(61).value, "two");
}

TEST(CbOptionsTableTest, MissingRowsAndClosedTablesGiveTheDefault) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    {
        nb_log_test::LogCapture log;
        CNBString text;
        EXPECT_EQ(t.table.GetOptionShort(1, 15), 15);
        EXPECT_STREQ(t.table.GetOptionString(7, "dflt", text), "dflt");
        EXPECT_TRUE(t.table.GetOptionLogical(16, true));
        EXPECT_TRUE(log.Lines().empty());
    }
    ASSERT_TRUE(t.table.SetOptionLong(1, 20, "Web inactivity logout time"));
    t.table.CloseTable();
    nb_log_test::LogCapture log;
    EXPECT_EQ(t.table.GetOptionShort(1, 15), 15);
    EXPECT_FALSE(t.table.SetOptionLong(1, 30, "Web inactivity logout time"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 Could not get option value because table was not open.",
                               "2 Could not set option value because table was not open."}));
    ASSERT_TRUE(t.table.OpenTable(false));
    EXPECT_EQ(t.table.GetOptionShort(1, 15), 20);
}

// The server options as their layout lists them: number, description as
// stored, kind, stored default ("" for none; the sealed and hashed ones
// are checked by reading them back).
struct GoldenOption {
    int number;
    const char* description;
    const char* kind;
    const char* stored;
};
const GoldenOption kGoldenServerOptions[] = {
    {1, "Web inactivity logout time", "number", "15"},
    {2, "Log level written to ServerDB", "number", "4"},
    {3, "Log level written to NT/Unix log", "number", "1"},
    {4, "Log level for email notification", "number", "0"},
    {5, "Email address for log messages", "text", ""},
    {6, "Enable SMTP sending of mail", "logical", "N"},
    {7, "SMTP Host", "text", ""},
    {8, "Enable MAPI sending of mail", "logical", "N"},
    {9, "MAPI Password", "sealed", ""},
    {10, "MAPI Profile", "text", ""},
    {11, "Web welcome text", "text", "Welcome to Nimbra Pro"},
    {12, "Pause SMTP mail", "logical", "N"},
    {13, "Pause MAPI mail", "logical", "N"},
    {14, "Return Email address for logging", "text", ""},
    {15, "Write all info to startup log", "logical", "N"},
    {16, "Warn if not start as NT service", "logical", "Y"},
    {17, "Email address type for logging", "number", "1"},
    {19, "Warn about no admin password", "logical", "Y"},
    {20, "Send one email per SMTP connect", "logical", "N"},
    {21, "Process request order", "logical", "Y"},
    {22, "SMTP Username", "text", ""},
    {23, "SMTP Password", "sealed", ""},
    {24, "SOAP inactivity logout time", "number", "10"},
    {25, "Use Transaction Encryption", "logical", "N"},
    {28, "Keyholm Password", "sealed", ""},
    {29, "Keyholm Refresh User Cache", "number", "1"},
    {30, "Local NBPro Admin Password", "hashed", kInitialPassword},
    {31, "Warn about no local admin pass", "logical", "Y"},
};

TEST(CbServerOptionsTest, DefaultsAreTheTranscribedOptions) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblServerOptions>();

    OptionsTable t;
    ASSERT_TRUE(t.ok);
    t.table.InsertDefaultRecords();
    const std::map<int, RawOption> rows = StoredRows(t);
    ASSERT_EQ(rows.size(), std::size(kGoldenServerOptions));
    CServerDbOptions record;
    ASSERT_TRUE(t.table.GetOptions(record));
    for (const GoldenOption& golden : kGoldenServerOptions) {
        SCOPED_TRACE(golden.number);
        ASSERT_EQ(rows.count(golden.number), 1u);
        const RawOption& row = rows.at(golden.number);
        EXPECT_EQ(row.description, golden.description);
        const std::string kind = golden.kind;
        if (kind == "sealed") {
            EXPECT_GE(row.value.size(), 90u);  // padded before sealing
        } else if (kind == "hashed") {
            EXPECT_TRUE(VerifyLoginPassword(golden.stored, row.value.c_str()));
        } else {
            EXPECT_EQ(row.value, golden.stored);
        }
    }
    EXPECT_STREQ(record.m_strMapiPassword.GetText(), "");
    EXPECT_STREQ(record.m_strSmtpPassword.GetText(), "");
    EXPECT_STREQ(record.m_strAccountServerPassword.GetText(), "");
    EXPECT_EQ(record.m_nServerDbLogLevel, 4);
    EXPECT_EQ(record.m_nUserCacheRefresh, 1);
}

// Every member the record's member list walks, by address.
struct MemberAddresses {
    static constexpr bool kReading = false;
    void Short(int16_t& v) { shorts.insert(&v); }
    void Byte(bool& v) { flags.insert(&v); }
    void Text(CNBString& v) { texts.insert(&v); }
    void Secret(CNBString& v) { secrets.insert(&v); }
    std::set<const void*> shorts, flags, texts, secrets;
};

TEST(CbServerOptionsTest, EveryRecordMemberHasOneOptionOfItsKind) {
    CServerDbOptions record;
    MemberAddresses walked;
    record.Members(walked);
    MemberAddresses mapped;
    for (const CServerOptionInfo& info : GetServerOptionTable()) {
        SCOPED_TRACE(info.number);
        EXPECT_LE(std::string(info.description).size(), 32u);
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, int16_t CServerDbOptions::*>) {
                    EXPECT_EQ(info.kind, CServerOptionKind::kShort);
                    EXPECT_TRUE(mapped.shorts.insert(&(record.*member)).second);
                } else if constexpr (std::is_same_v<M, bool CServerDbOptions::*>) {
                    EXPECT_EQ(info.kind, CServerOptionKind::kLogical);
                    EXPECT_TRUE(mapped.flags.insert(&(record.*member)).second);
                } else if constexpr (std::is_same_v<M, CNBString CServerDbOptions::*>) {
                    const bool secret = info.kind == CServerOptionKind::kSealed ||
                                        info.kind == CServerOptionKind::kHashed;
                    EXPECT_TRUE(secret || info.kind == CServerOptionKind::kText);
                    auto& into = secret ? mapped.secrets : mapped.texts;
                    EXPECT_TRUE(into.insert(&(record.*member)).second);
                }
            },
            info.member);
    }
    EXPECT_EQ(mapped.shorts, walked.shorts);
    EXPECT_EQ(mapped.flags, walked.flags);
    EXPECT_EQ(mapped.texts, walked.texts);
    EXPECT_EQ(mapped.secrets, walked.secrets);
}

TEST(CbServerOptionsTest, SavedOptionsReadBackAndSecretsAreNeverClear) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    t.table.InsertDefaultRecords();
    ASSERT_TRUE(t.table.SetWarnAboutNoAdminPassword(false));
    ASSERT_TRUE(t.table.SetWarnAboutNoLocalAdminPassword(false));

    CServerDbOptions saved;
    ASSERT_TRUE(t.table.GetOptions(saved));
    saved.m_nWebTimeout = -1;
    saved.m_bMapiEnabled = true;
    saved.m_strSmtpHost.Assign("smtp.example.test");
    saved.m_strMapiPassword.Assign("mapi-secret-1");
    saved.m_strSmtpPassword.Assign("smtp-secret-2");
    saved.m_strAccountServerPassword.Assign("keyholm-secret-3");
    ASSERT_TRUE(t.table.SaveOptions(saved));

    CServerDbOptions read;
    ASSERT_TRUE(t.table.GetOptions(read));
    EXPECT_EQ(read.m_nWebTimeout, -1);
    EXPECT_TRUE(read.m_bMapiEnabled);
    EXPECT_STREQ(read.m_strSmtpHost.GetText(), "smtp.example.test");
    EXPECT_STREQ(read.m_strMapiPassword.GetText(), "mapi-secret-1");
    EXPECT_STREQ(read.m_strSmtpPassword.GetText(), "smtp-secret-2");
    EXPECT_STREQ(read.m_strAccountServerPassword.GetText(), "keyholm-secret-3");
    // The warnings have their own operations; a save leaves them.
    EXPECT_FALSE(t.table.GetWarnAboutNoAdminPassword());
    EXPECT_FALSE(t.table.GetWarnAboutNoLocalAdminPassword());

    t.table.Flush();
    const std::string bytes = ReadWholeFile(t.db.Path("SERVOPTN.NBT"));
    for (const char* secret : {"mapi-secret", "smtp-secret", "keyholm-secret", kInitialPassword}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    }
}

TEST(CbServerOptionsTest, AClearPasswordAnOlderDatabaseLeftReadsAsEmpty) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.table.SetOptionValue(9, "old-clear-mapi", "MAPI Password"));
    nb_log_test::LogCapture log;
    CServerDbOptions options;
    ASSERT_TRUE(t.table.GetOptions(options));
    EXPECT_STREQ(options.m_strMapiPassword.GetText(), "");
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("2 ", 0), 0u);
    EXPECT_NE(lines[0].find("SERVOPTN"), std::string::npos);
    EXPECT_EQ(lines[0].find("old-clear-mapi"), std::string::npos);
}

TEST(CbServerOptionsTest, TheLocalAdminPasswordIsKeptAsItsHash) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    CNBString stored;
    // No row yet: the initial password, in the stored form.
    EXPECT_TRUE(VerifyLoginPassword(kInitialPassword, t.table.GetLocalAdminPassword(stored)));

    t.table.InsertDefaultRecords();
    CServerDbOptions options;
    ASSERT_TRUE(t.table.GetOptions(options));
    const std::string first = options.m_strLocalAdminPassword.GetText();
    EXPECT_EQ(first.rfind(kLoginPasswordHashPrefix, 0), 0u);
    EXPECT_TRUE(VerifyLoginPassword(kInitialPassword, first.c_str()));
    EXPECT_FALSE(VerifyLoginPassword("wrong", first.c_str()));

    ASSERT_TRUE(t.table.SaveOptions(options));  // the stored form comes back unchanged
    EXPECT_EQ(StoredRows(t).at(30).value, first);

    options.m_strLocalAdminPassword.Assign("new-pass");
    ASSERT_TRUE(t.table.SaveOptions(options));
    const std::string second = t.table.GetLocalAdminPassword(stored);
    EXPECT_EQ(StoredRows(t).at(30).value, second);
    EXPECT_TRUE(VerifyLoginPassword("new-pass", second.c_str()));
    EXPECT_FALSE(VerifyLoginPassword(kInitialPassword, second.c_str()));

    // The defaults set it back, with the rest.
    ASSERT_TRUE(t.table.SetOptionLong(1, 99, "Web inactivity logout time"));
    t.table.InsertDefaultRecords();
    EXPECT_EQ(t.table.GetOptionShort(1, 0), 15);
    EXPECT_TRUE(VerifyLoginPassword(kInitialPassword, t.table.GetLocalAdminPassword(stored)));
}

TEST(CbServerOptionsTest, APasswordThatLooksLikeAStoredFormIsHashedToo) {
    OptionsTable t;
    ASSERT_TRUE(t.ok);
    // Without a row, the fresh hash of the initial password that GetOptions
    // hands out is kept as it is.
    CServerDbOptions options;
    ASSERT_TRUE(t.table.GetOptions(options));
    const std::string handedOut = options.m_strLocalAdminPassword.GetText();
    ASSERT_TRUE(t.table.SaveOptions(options));
    EXPECT_EQ(StoredRows(t).at(30).value, handedOut);

    const std::string typed = std::string(kLoginPasswordHashPrefix) + "typed-by-hand";
    options.m_strLocalAdminPassword.Assign(typed.c_str());
    ASSERT_TRUE(t.table.SaveOptions(options));
    const std::string stored = StoredRows(t).at(30).value;
    EXPECT_EQ(stored.find("typed-by-hand"), std::string::npos);
    EXPECT_TRUE(VerifyLoginPassword(typed.c_str(), stored.c_str()));
}

TEST(CbServerOptionsTest, TheManagerForwardsAndAnswersWithoutATable) {
    OptionsTable t;  // outlives the manager's table
    ASSERT_TRUE(t.ok);
    CServerOptionsTblMgr manager;
    CServerDbOptions options;
    CNBString stored("left over");
    EXPECT_FALSE(manager.GetOptions(options));
    EXPECT_FALSE(manager.GetWarnAboutNoLocalAdminPassword());
    EXPECT_STREQ(manager.GetLocalAdminPassword(stored), "");

    t.table.CloseTable();
    t.table.Uninitialize();
    auto table = std::make_unique<CCbDbTblServerOptions>(kInitialPassword);
    CCbDbTblServerOptions* raw = table.get();
    manager.SetTableObject(std::move(table), 0, false);
    ASSERT_TRUE(manager.Initialize(&t.db.Manager()));
    ASSERT_TRUE(manager.OpenTable(false));
    ASSERT_TRUE(manager.SetWarnAboutNoAdminPassword(false));
    EXPECT_FALSE(raw->GetOptionLogical(kServerOptionWarnNoAdminPassword, true));
    EXPECT_FALSE(manager.GetWarnAboutNoAdminPassword());
    EXPECT_TRUE(manager.GetOptions(options));
}

}  // namespace nb_cboptions_test
