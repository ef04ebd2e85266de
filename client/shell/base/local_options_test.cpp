#include "client/shell/base/local_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "tests/support/temp_folder.h"

namespace nb_local_options_test {

constexpr char kKey[] = "SOFTWARE\\Test\\Client";

class LocalOptionsTest : public ::testing::Test {
protected:
    CNBKeyStore Store() { return CNBKeyStore(NBRegHive::kUser, m_folder.Root()); }
    static std::string Describe(const CStyleSheet& sheet) {
        return std::string(sheet.GetStyleName().GetText()) + "|" + sheet.GetStyleDir().GetText() +
               "|" + std::to_string(sheet.GetReportKind()) + "|" +
               std::to_string(sheet.GetScope()) + "|" + std::to_string(sheet.GetDataProvider());
    }
    static std::vector<std::string> Describe(const CLocalOptions& options) {
        std::vector<std::string> all = {std::to_string(options.m_nMultipleInstances) +
                                        std::to_string(options.m_nConnectLastServer) +
                                        std::to_string(options.m_nAutoLogin)};
        for (int32_t i = 0; i < CLocalOptions::kStyleSheetCount; ++i) {
            all.push_back(
                Describe(options.GetStyleSheet(static_cast<CLocalOptions::EStyleSheet>(i))));
        }
        return all;
    }

    NBTempFolder m_folder;
};

TEST_F(LocalOptionsTest, AComputerWithoutTheKeyGetsTheDefaultsAndTheKey) {
    CNBKeyStore store = Store();
    CLocalOptions options;
    EXPECT_FALSE(options.Load(store, kKey));
    EXPECT_TRUE(store.KeyExists(kKey));
    EXPECT_EQ(Describe(options), (std::vector<std::string>{
                                     "000",
                                     "NonDetailReport.xslt||3|2|-1",
                                     "CustomerDetailReport.xslt||1|2|4",
                                     "DefectDetailReport.xslt||1|2|0",
                                     "FilterDetailReport.xslt||1|2|8",
                                     "ReportDetailReport.xslt||1|2|9",
                                     "UserDetailReport.xslt||1|2|1",
                                     "UserGroupDetailReport.xslt||1|2|2",
                                     "TestConfigDetailReport.xslt||1|2|3",
                                     "WorkbookDetailReport.xslt||1|2|10",
                                 }));
}

TEST_F(LocalOptionsTest, WhatIsSavedReadsBackAndTheListReportHasNoDataProvider) {
    CNBKeyStore store = Store();
    CLocalOptions saved;
    saved.m_nMultipleInstances = 1;
    saved.m_nAutoLogin = 1;
    CStyleSheet& list = saved.GetStyleSheet(CLocalOptions::kList);
    list.SetStyleName("/home/ann/reports/Wide List.xslt");
    list.SetScope(1);
    CStyleSheet& defect = saved.GetStyleSheet(CLocalOptions::kDefect);
    defect.SetStyleName("Short.xslt");
    defect.SetStyleDir("Team");
    defect.SetDataProvider(-2);
    ASSERT_TRUE(saved.Save(store, kKey));
    std::vector<CNBRegNamedValue> values;
    ASSERT_TRUE(store.GetValues(kKey, values));
    // Three flags and 44 style sheet values.
    EXPECT_EQ(values.size(), size_t{47});
    std::string bytes;
    EXPECT_FALSE(store.GetBinary(kKey, "NonDetailReportDataType", bytes));

    CLocalOptions loaded;
    EXPECT_TRUE(loaded.Load(store, kKey));
    EXPECT_EQ(Describe(loaded), Describe(saved));
    EXPECT_EQ(Describe(loaded.GetStyleSheet(CLocalOptions::kList)),
              "/home/ann/reports/Wide List.xslt||3|1|-1");
}

TEST_F(LocalOptionsTest, ValuesOfAnotherTypeOrSizeKeepTheDefault) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetDword(kKey, "DefectDetailReportName", 7));
    ASSERT_TRUE(store.SetBinary(kKey, "DefectDetailReportScope", "\x01"));
    ASSERT_TRUE(store.SetText(kKey, "AutoLogin", "1"));
    ASSERT_TRUE(store.SetDword(kKey, "ConnectLastServer", 1));
    CLocalOptions options;
    options.m_nAutoLogin = 1;
    EXPECT_TRUE(options.Load(store, kKey));
    EXPECT_EQ(Describe(options.GetStyleSheet(CLocalOptions::kDefect)),
              "DefectDetailReport.xslt||1|2|0");
    EXPECT_EQ(options.m_nAutoLogin, 0);
    EXPECT_EQ(options.m_nConnectLastServer, 1);
}

TEST_F(LocalOptionsTest, TheSnapshotRestoresEveryValue) {
    CLocalOptions options;
    options.m_nConnectLastServer = 1;
    options.GetStyleSheet(CLocalOptions::kWorkbook).SetStyleDir("Books");
    const std::vector<std::string> before = Describe(options);
    CNBReqBuffer snapshot;
    ASSERT_TRUE(options.WriteToReqBuffer(snapshot));
    options.m_nConnectLastServer = 0;
    options.GetStyleSheet(CLocalOptions::kWorkbook).SetStyleDir("Elsewhere");
    snapshot.RewindToBody();
    ASSERT_TRUE(options.ReadFromReqBuffer(snapshot));
    EXPECT_EQ(Describe(options), before);
}

}  // namespace nb_local_options_test
