/*
 * Checks the old options table against files written for each test. OldOptions writes an NBDBOPTN
 * table with the rows it is given, opens it through a connection and its manager, and takes
 * everything down again in its destructor. One test compares the built-in option list with a full
 * copy; the other two call ReadAllOptions, first with no rows and then with rows that differ from
 * the defaults. Both also use the accessors for options that ReadAllOptions does not store.
 */
#include "server/legacy/old_options_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/time/date_time.h"
#include "model/options/db_options.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "tests/fixtures/legacy/old_table_writer.h"
#include "tests/support/temp_folder.h"

namespace nb_old_options_table_test {

using nb_legacy_fixture::OldTable;

// NBDBOPTN with the rows given, read through a read-only connection.
class OldOptions {
public:
    // The steps depend on each other: the file must exist before the connection opens its folder,
    // and the manager must have the connection before the table is initialized with it. Tests have
    // to check Ok() before using Table().
    explicit OldOptions(const std::vector<std::pair<int32_t, std::string>>& rows) {
        m_strDir = m_temp.Root() + "/";
        OldTable table{
            "NBDBOPTN",
            {{"idRecord", 'N', 10, 0}, {"OptDesc", 'C', 32, 0}, {"OptValue", 'C', 255, 0}},
            {},
            {}};
        for (const auto& [number, value] : rows) {
            // The values follow the column order above: idRecord as text, a fixed description,
            // then the option's value.
            table.rows.push_back({{std::to_string(number), "old option", value}});
        }
        nb_legacy_fixture::WriteOldTable(m_strDir, table);
        m_bOk = m_connection.Initialize(m_strDir.c_str(), true);
        m_manager.SetDBConnection(&m_connection, kConnectionTypeNative);
        // Stops at the first failure, so the table is not opened unless the connection and the
        // table's own set-up succeeded.
        m_bOk = m_bOk && m_table.Initialize(&m_manager) && m_table.OpenTable(false);
    }
    // Undoes the constructor in reverse, so the table is closed while its connection still works.
    ~OldOptions() {
        m_table.CloseTable();
        m_table.Uninitialize();
        m_connection.Uninitialize();
    }
    bool Ok() const { return m_bOk; }
    CCbDbPre7TblNimbraDbOptions& Table() { return m_table; }

private:
    // Declared first and so destroyed last, after the connection and the table that use its
    // folder.
    NBTempFolder m_temp;
    std::string m_strDir;
    CCbDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
    CCbDbPre7TblNimbraDbOptions m_table;
    bool m_bOk = false;
};

// The list is repeated here in full, so a change to a number, kind, default or position in
// kPre7Options fails until it is made in both places.
TEST(NBPre7OptionsTable, TheOptionListIsTheDocumentedOne) {
    // number, kind letter, default
    const std::vector<std::tuple<int32_t, char, std::string>> expected = {
        {1, 'T', ""},
        {2, 'T', ""},
        {3, 'D', ""},
        {4, 'T', "postrill.htm"},
        {10, 'L', "1"},
        {11, 'L', "0"},
        {12, 'T', ""},
        {13, 'T', ""},
        {14, 'T', ""},
        {15, 'S', "10"},
        {16, 'L', "1"},
        {17, 'L', "1"},
        {18, 'S', "9"},
        {20, 'S', "1"},
        {22, 'L', "1"},
        {23, 'L', "1"},
        {24, 'T', ""},
        {28, 'L', "1"},
        {29, 'L', "1"},
        {30, 'L', "1"},
        {31, 'L', "1"},
        {38, 'L', "1"},
        {32, 'I', "1"},
        {33, 'S', "128"},
        {34, 'I', "1"},
        {35, 'L', "0"},
        {36, 'L', "1"},
        {37, 'L', "1"},
        {54, 'S', "0"},
        {55, 'L', "1"},
        {56, 'L', "0"},
        {57, 'S', "0"},
        {58, 'T', ""},
        {59, 'L', "0"},
        {60, 'T', ""},
        {61, 'I', "0"},
        {62, 'I', "0"},
        {63, 'P', ""},
        {25, 'L', "0"},
        {26, 'L', "0"},
        {27, 'L', "0"},
        {64, 'L', "1"},
        {65, 'S', "0"},
        {66, 'T', "Nimbra"},
        {67, 'L', "0"},
        {68, 'L', "0"},
        {69, 'A', ""},
        {70, 'L', "0"},
        {71, 'S', "3"},
        {72, 'L', "0"},
        {73, 'L', "1"},
        {74, 'L', "0"},
        {75, 'L', "1"},
        {76, 'S', "2"},
        {77, 'S', "0"},
        {84, 'L', "1"},
        {115, 'L', "0"},
        {85, 'L', "0"},
        {86, 'L', "0"},
        {87, 'S', "1"},
        {88, 'S', "20"},
        {89, 'L', "1"},
        {90, 'I', "3"},
        {91, 'I', "1"},
        {92, 'I', "1"},
        {93, 'I', "7"},
        {94, 'I', "3"},
        {95, 'A', ""},
        {96, 'A', ""},
        {97, 'L', "0"},
        {98, 'I', "1"},
        {99, 'L', "0"},
        {100, 'L', "1"},
        {101, 'L', "0"},
        {102, 'S', "3"},
        {103, 'L', "0"},
        {104, 'I', "3"},
        {114, 'L', "0"},
        {105, 'D', ""},
        {106, 'L', "0"},
        {107, 'T', "http://xxx.xxx.xxx.xxx/scripts/nbcgi.exe"},
        {108, 'L', "1"},
        {109, 'L', "1"},
        {110, 'L', "0"},
        {111, 'L', "0"},
        {112, 'I', "1"},
        {113, 'I', "0"},
        {116, 'L', "0"}};
    std::vector<std::tuple<int32_t, char, std::string>> actual;
    for (int32_t i = 0; i < kPre7OptionCount; ++i) {
        const CPre7OptionInfo& option = kPre7Options[i];
        // Indexed by the enum's value, so the letters must keep the order of NBPre7OptionKind:
        // kLogical is 0 and gives 'L', kShort is 1 and gives 'S', and so on to kIdList, 6, which
        // gives 'A'.
        static constexpr char kLetters[] = "LSITPDA";
        const char kind = kLetters[static_cast<int>(option.eKind)];
        std::string value;
        // Text and password entries have a pointer, even for an empty default. Numbers and flags
        // are written as digits, so L(10, true) becomes "1" and S(33, 128) becomes "128". Dates
        // and id lists stay empty, as their defaults are not in the table.
        if (option.pszDefault != nullptr) {
            value = option.pszDefault;
        } else if (kind == 'L' || kind == 'S' || kind == 'I') {
            value = std::to_string(option.nDefault);
        }
        actual.emplace_back(option.nNumber, kind, value);
    }
    // Comparing whole vectors checks the length and the order along with the entries.
    EXPECT_EQ(actual, expected);
}

TEST(NBPre7OptionsTable, NoRowsGiveTheDefaults) {
    OldOptions old({});
    ASSERT_TRUE(old.Ok());
    // Together with the later reading of the clock, this brackets ReadAllOptions, so the default
    // date can be checked without knowing its exact value.
    const CHVDateTime before(CHVBaseDateTime::kKindNow);
    CNBDbOptions options;
    // Something else first, so that every default is really written.
    options.SetText(kOptProjectName, "stale");
    options.SetFlag(kOptMailEnabled, false);
    options.SetNumber(kOptNextDefectNumber, 77);
    ASSERT_TRUE(old.Table().ReadAllOptions(options));
    EXPECT_STREQ(options.GetText(kOptProjectName).GetText(), "");
    EXPECT_STREQ(options.GetText(kOptPostrillPage).GetText(), "postrill.htm");
    EXPECT_STREQ(options.GetText(kOptReturnEmailName).GetText(), "Nimbra");
    EXPECT_STREQ(options.GetText(kOptHyperlinkUrl).GetText(),
                 "http://xxx.xxx.xxx.xxx/scripts/nbcgi.exe");
    EXPECT_STREQ(options.GetText(kOptFenlarkInDirectory).GetText(), "Fenlark_In");
    EXPECT_STREQ(options.GetText(kOptFenlarkMoveDirectory).GetText(), "Fenlark_Out");
    EXPECT_TRUE(options.GetFlag(kOptMailEnabled));
    EXPECT_FALSE(options.GetFlag(kOptMailImportEnabled));
    EXPECT_TRUE(options.GetFlag(kOptSignatureComponentOnly));
    EXPECT_EQ(options.GetNumber(kOptNextDefectNumber), 1);
    // The less common defaults show that values reach the right members: 128 belongs to option 33,
    // 20 to option 88 and 7 to option 93.
    EXPECT_EQ(options.GetNumber(kOptColumnTextLimit), 128);
    EXPECT_EQ(options.GetNumber(kOptMailImportWaitOther), 20);
    EXPECT_EQ(options.GetNumber(kOptCloseTemplate), 7);
    EXPECT_EQ(options.GetNumber(kOptMaxAuditRows), 3);
    // With no row the list is still set, only empty, so it can be used without a null check.
    EXPECT_EQ(options.GetActualHoursFieldsList()->GetCount(), 0u);
    // The creation date is the moment of reading.
    const CHVDateTime after(CHVBaseDateTime::kKindNow);
    EXPECT_GE(options.GetDate(kOptCreationDate).Compare(before, true), 0);
    EXPECT_LE(options.GetDate(kOptCreationDate).Compare(after, true), 0);
    // Option 64 has no current member and 40 is not in the list at all, so their defaults can only
    // be seen through the accessors.
    EXPECT_TRUE(old.Table().GetOption64());
    EXPECT_EQ(old.Table().GetAutoAssignKind(40), 0);
}

// The rows differ from the defaults, so a value that was not read would show: option 10 defaults
// to true and is "N" here, option 32 goes from 1 to 1234, and option 33 from 128 to 64.
TEST(NBPre7OptionsTable, RowsAreReadByKind) {
    OldOptions old({{1, "Old"},
                    {10, "N"},
                    {32, "1234"},
                    {33, "64"},
                    {19, "C:\\In"},
                    {95, "5 9"},
                    {64, "N"},
                    {107, "http://gateway/scripts/nbcgi.exe"}});
    ASSERT_TRUE(old.Ok());
    CNBDbOptions options;
    ASSERT_TRUE(old.Table().ReadAllOptions(options));
    EXPECT_STREQ(options.GetText(kOptProjectName).GetText(), "Old");
    EXPECT_FALSE(options.GetFlag(kOptMailEnabled));
    EXPECT_EQ(options.GetNumber(kOptNextDefectNumber), 1234);
    EXPECT_EQ(options.GetNumber(kOptColumnTextLimit), 64);
    // The folder is fixed, whatever the row holds.
    EXPECT_STREQ(options.GetText(kOptFenlarkInDirectory).GetText(), "Fenlark_In");
    // The text "5 9" is split at the space into two ids. Positions start at 1, so GetValue(2) is
    // the 9. The count is asserted first because the next line relies on the second id.
    ASSERT_EQ(options.GetActualHoursFieldsList()->GetCount(), 2u);
    EXPECT_EQ(options.GetActualHoursFieldsList()->GetValue(2), 9);
    // The row "N" overrides the default of true.
    EXPECT_FALSE(old.Table().GetOption64());
    EXPECT_STREQ(options.GetText(kOptHyperlinkUrl).GetText(), "http://gateway/scripts/nbcgi.exe");
}

}  // namespace nb_old_options_table_test
