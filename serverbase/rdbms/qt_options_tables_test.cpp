#include "serverbase/rdbms/qt_options_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/crypto/scramble.h"
#include "common/db_record_parent_list.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_options_tables_test {

class QtOptionsTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPasswordStoreKey("relational options test key");
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
        ASSERT_TRUE(Open(m_table));
    }
    void TearDown() override { SetPasswordStoreKey(CNBString()); }
    bool Open(CQtDbTblNimbraDbOptions& table, int32_t projectId = 1) {
        table.SetProjectID(projectId);
        return table.Initialize(&m_db.Manager()) && table.OpenTable(false);
    }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    void Exec(const std::string& sql) { ASSERT_TRUE(m_db.Pg().Exec(sql)) << sql; }
    std::string Value(int32_t number, int32_t project = 1) {
        return Query("SELECT OptValue FROM NBDBOPTN WHERE PROJECTID = " + std::to_string(project) +
                     " AND IDRECORD = " + std::to_string(number));
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
    CQtDbTblNimbraDbOptions m_table;
};

TEST_F(QtOptionsTablesTest, AProjectWithoutRowsReadsEveryDefault) {
    CNBDbOptions options;
    options.SetText(kOptProjectName, "stale");
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    ASSERT_TRUE(m_table.GetOptions(options));
    EXPECT_STREQ(options.GetText(kOptProjectName).GetText(), "");
    EXPECT_TRUE(options.GetFlag(kOptMailEnabled));
    EXPECT_EQ(options.GetNumber(kOptNextDefectNumber), 1);
    EXPECT_EQ(options.GetNumber(kOptColumnTextLimit), 128);
    EXPECT_STREQ(options.GetText(kOptReturnEmailName).GetText(), "Nimbra");
    EXPECT_STREQ(options.GetText(kOptPostrillPage).GetText(), "postrill.htm");
    EXPECT_FALSE(options.GetFlag(kOptVersionSortAdvanced));
    EXPECT_FALSE(options.GetDate(kOptCreationDate).IsEarlierDay(before));
    EXPECT_EQ(m_table.GetCloseNotificationTemplateID(), 7);
    EXPECT_EQ(m_table.GetFixEventID(), 3);
    EXPECT_EQ(Query("SELECT count(*) FROM NBDBOPTN"), "0");  // a getter writes nothing
}

TEST_F(QtOptionsTablesTest, ANewProjectGetsItsRowsWithTheirDescriptions) {
    m_table.InsertDefaultRecords();
    EXPECT_EQ(Value(74), "Y");
    EXPECT_EQ(Value(kDbOptionWaitInitial), "");
    EXPECT_EQ(Value(kDbOptionWaitOther), "");
    EXPECT_EQ(Query("SELECT OptDesc, OptValue FROM NBDBOPTN WHERE IDRECORD = 66"),
              "Return email name|Nimbra");
    // A description beyond the native 32 characters is kept whole.
    EXPECT_EQ(Query("SELECT OptDesc FROM NBDBOPTN WHERE IDRECORD = 118"),
              "File attachment size limit for database");
    // The creation date and the audit start are the same moment.
    EXPECT_EQ(Value(3), Value(105));
    EXPECT_EQ(Value(3).size(), 16u);
    CNBDbOptions options;
    ASSERT_TRUE(m_table.GetOptions(options));
    EXPECT_TRUE(options.GetFlag(kOptVersionSortAdvanced));
    EXPECT_EQ(options.GetNumber(kOptMailImportWaitInitial), 1);
    EXPECT_EQ(options.GetNumber(kOptMailImportWaitOther), 20);
    // Another project's table holds none of these rows.
    CQtDbTblNimbraDbOptions other;
    ASSERT_TRUE(Open(other, 2));
    EXPECT_EQ(other.RecordCount(), 0);
}

TEST_F(QtOptionsTablesTest, PasswordsAreSealedInTheirRowsAndOpenOnlyUnderTheirKey) {
    CNBDbOptions options;
    m_table.GetOptions(options);
    options.SetText(kOptMailImportPassword, "pop3-secret");
    options.SetText(kOptWendmerePassword, "wendmere-secret");
    options.SetText(kOptProjectName, "Sealed");
    ASSERT_TRUE(m_table.SaveOptions(options)) << m_table.GetLastErrorText().GetText();
    EXPECT_EQ(Value(1), "Sealed");
    EXPECT_EQ(Query("SELECT count(*) FROM NBDBOPTN WHERE OptValue LIKE '%secret%' OR OptDesc "
                    "LIKE '%secret%'"),
              "0");
    EXPECT_NE(Value(14), "");
    EXPECT_NE(Value(63), "");

    CNBDbOptions back;
    ASSERT_TRUE(m_table.GetOptions(back));
    EXPECT_STREQ(back.GetText(kOptMailImportPassword).GetText(), "pop3-secret");
    EXPECT_STREQ(back.GetText(kOptWendmerePassword).GetText(), "wendmere-secret");

    SetPasswordStoreKey("another key");
    nb_log_test::LogCapture capture;
    CNBDbOptions other;
    ASSERT_TRUE(m_table.GetOptions(other));
    EXPECT_STREQ(other.GetText(kOptMailImportPassword).GetText(), "");
    EXPECT_STREQ(other.GetText(kOptWendmerePassword).GetText(), "");
    int named = 0;
    for (const std::string& line : capture.Lines()) {
        named += line.find("NBDBOPTN") != std::string::npos ? 1 : 0;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    EXPECT_EQ(named, 2);
}

TEST_F(QtOptionsTablesTest, ValuesReadBackInTheirKindsTextForms) {
    ASSERT_TRUE(m_table.SetStringOptionValue(1, std::string(300, 'v').c_str(),
                                             std::string(70, 'd').c_str()));
    EXPECT_EQ(Query("SELECT length(OptDesc), length(OptValue) FROM NBDBOPTN"), "63|255");
    ASSERT_TRUE(m_table.SetStringOptionValue(2, "text   ", "d"));
    CNBString text;
    EXPECT_STREQ(m_table.GetStringOptionValue(2, "default", text), "text");
    EXPECT_STREQ(m_table.GetStringOptionValue(9, "default", text), "default");

    struct FlagCase {
        const char* stored;
        bool read;
    };
    for (const FlagCase& c :
         std::vector<FlagCase>{{"Y", true}, {"y", false}, {"Yes", false}, {"N", false}}) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(m_table.SetStringOptionValue(10, c.stored, "flag"));
        EXPECT_EQ(m_table.GetBoolOptionValue(10, !c.read), c.read);
    }
    EXPECT_TRUE(m_table.GetBoolOptionValue(11, true));  // no row

    ASSERT_TRUE(m_table.SetStringOptionValue(15, "70000", "short"));
    EXPECT_EQ(m_table.GetShortOptionValue(15, 10), 4464);
    ASSERT_TRUE(m_table.SetLongOptionValue(32, -5, "long"));
    EXPECT_EQ(Value(32), "-5");
    EXPECT_EQ(m_table.GetLongOptionValue(32, 1), -5);

    CAdvDynamicArray ids(4);
    ids.AddUnique(5);
    ids.AddUnique(12);
    ids.AddUnique(7);
    ASSERT_TRUE(m_table.SetActualHoursFields(&ids));
    EXPECT_EQ(Value(kDbOptionActualHoursFields), "5 12 7");
    auto back = m_table.NewIDArrayFromOptionValue(kDbOptionActualHoursFields, "");
    ASSERT_EQ(back->GetCount(), 3);
    EXPECT_EQ(back->GetValue(2), 12);
    EXPECT_EQ(m_table.NewIDArrayFromOptionValue(kDbOptionEstimatedHoursFields, "")->GetCount(), 0);

    // The folders are fixed whatever their rows hold.
    ASSERT_TRUE(m_table.SetFenlarkImportDirectory("Elsewhere"));
    EXPECT_EQ(Value(kDbOptionFenlarkInDirectory), "Elsewhere");
    CNBDbOptions options;
    m_table.GetOptions(options);
    EXPECT_STREQ(options.GetText(kOptFenlarkInDirectory).GetText(), "Fenlark_In");
}

TEST_F(QtOptionsTablesTest, ADateTimeKeepsItsValueWhenTheSeekFails) {
    CHVDateTime when;
    when.SetFromStorageText("2004011513:07:42", true);
    ASSERT_TRUE(m_table.SetCreationDate(when));
    EXPECT_EQ(Value(3), "2004011513:07:42");
    CHVDateTime read;
    CHVDateTime fallback(CHVBaseDateTime::kKindNow);
    m_table.GetDateTimeOptionValue(3, read, fallback);
    CNBString text;
    read.GetStorageText(text);
    EXPECT_STREQ(text.GetText(), "2004011513:07:42");

    Exec("DROP TABLE NBDBOPTN");
    nb_log_test::LogCapture capture;
    m_table.GetDateTimeOptionValue(3, read, fallback);
    read.GetStorageText(text);
    EXPECT_STREQ(text.GetText(), "2004011513:07:42");
    bool logged = false;
    for (const std::string& line : capture.Lines()) {
        logged = logged ||
                 line.find("Could not get option value because seek failed.") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(m_table.GetFixEventID(), 3);
}

TEST_F(QtOptionsTablesTest, ASaveTriesEveryOptionWhenOneFails) {
    CNBDbOptions options;
    m_table.GetOptions(options);
    // Too long to seal into the value column.
    options.SetText(kOptMailImportPassword, std::string(250, 'p').c_str());
    options.SetText(kOptProjectName, "Still saved");
    EXPECT_FALSE(m_table.SaveOptions(options));
    EXPECT_EQ(Value(1), "Still saved");
    EXPECT_EQ(Value(kDbOptionMailImportPassword), "");
    EXPECT_NE(Value(kDbOptionConvertAttachments), "");
}

TEST_F(QtOptionsTablesTest, ACopyTakesEveryRowWithItsNumber) {
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(m_table.ReadAllRecordsIntoList(rows));
    EXPECT_EQ(rows.GetCount(), 0);
    Exec(
        "INSERT INTO NBDBOPTN (PROJECTID, IDRECORD, OptDesc, OptValue) VALUES "
        "(1, 6, 'No accessor', 'six'), (1, 32, 'Next defect number', '41'), "
        "(3, 6, 'Other project', 'x')");
    ASSERT_TRUE(m_table.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 2);
    CQtDbTblNimbraDbOptions target;
    ASSERT_TRUE(Open(target, 2));
    target.SetInsertWithGivenID(true);
    ASSERT_TRUE(target.WriteAllRecordsFromList(rows));
    EXPECT_EQ(Query("SELECT IDRECORD, OptDesc, OptValue FROM NBDBOPTN WHERE PROJECTID = 2 "
                    "ORDER BY 1"),
              "6|No accessor|six\n32|Next defect number|41");
}

}  // namespace qt_options_tables_test
