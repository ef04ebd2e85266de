#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/field_item_name.h"
#include "model/items/audit_event.h"
#include "model/options/db_options.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_builder_test::NBRecordingSink;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBTestNimbraDatabase;
namespace fs = std::filesystem;

TEST(CopyFileContents, CopiesWholeFilesAndNeverOverwrites) {
    NBTempFolder folder;
    WriteWholeFile(folder.Path("empty"), "");
    EXPECT_TRUE(CopyFileContents(folder.Path("empty").c_str(), folder.Path("empty2").c_str()));
    EXPECT_TRUE(fs::exists(folder.Path("empty2")));
    EXPECT_EQ(fs::file_size(folder.Path("empty2")), 0U);

    const std::string bytes(5000, 'x');  // more than one block
    WriteWholeFile(folder.Path("data"), bytes + std::string(1, '\0') + "tail");
    ASSERT_TRUE(CopyFileContents(folder.Path("data").c_str(), folder.Path("copy").c_str()));
    EXPECT_EQ(ReadWholeFile(folder.Path("copy")), ReadWholeFile(folder.Path("data")));

    WriteWholeFile(folder.Path("theirs"), "keep");
    EXPECT_FALSE(CopyFileContents(folder.Path("data").c_str(), folder.Path("theirs").c_str()));
    EXPECT_EQ(ReadWholeFile(folder.Path("theirs")), "keep");
    EXPECT_FALSE(CopyFileContents(folder.Path("missing").c_str(), folder.Path("m2").c_str()));
    EXPECT_FALSE(fs::exists(folder.Path("m2")));
}

// The member of an option, by its number.
NBDbOptionMember MemberOfOption(int16_t optionId) {
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        if (info.nOptionId == optionId) {
            return static_cast<NBDbOptionMember>(info.nMember);
        }
    }
    ADD_FAILURE() << "no option " << optionId;
    return static_cast<NBDbOptionMember>(0);
}

// A template with configuration and data of its own on one back end, and a
// new project made from it.
class TemplateCopyTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        m_template = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(m_template->Ok());
        NBTestNimbraDatabase db;
        ASSERT_TRUE(m_template->Open(db));
        WriteTemplateRows(db);
        if (HasFatalFailure()) {
            return;
        }
        CAuditEvent event;
        int32_t eventId = -1;
        ASSERT_TRUE(db.SaveAuditLogEvent(&event, eventId));
        nb_nimbra_test::NBTestProject::Close(db);
        SetUpParameters();
    }

    // Configuration the template has and a copy keeps, and settings of its
    // own that a copy must not keep.
    void WriteTemplateRows(NBTestNimbraDatabase& db) {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        CFieldItemName widget("Widget", 1, -1);
        int32_t widgetId = -1;
        ASSERT_TRUE(db.m_FieldProductTblMgr.WriteRecordToDatabase(&widget, widgetId, 0));
        m_nWidgetId = widgetId;
        CNBDbOptions options;
        ASSERT_TRUE(db.m_DbOptionsTblMgr.GetOptions(options));
        options.SetNumber(MemberOfOption(32), 57);
        options.SetNumber(MemberOfOption(34), 12);
        options.SetFlag(MemberOfOption(11), true);
        options.SetText(MemberOfOption(13), "account");
        options.SetText(MemberOfOption(14), "secret");
        options.SetNumber(MemberOfOption(18), 3);
        options.SetText(MemberOfOption(19), "/elsewhere/in");
        options.SetText(MemberOfOption(21), "/elsewhere/out");
        options.SetText(MemberOfOption(4), "kept.htm");
        CHVDateTime old;
        old.SetNow();
        old.AddMinutes(-60 * 24 * 400);
        options.SetDate(MemberOfOption(3), old);
        ASSERT_TRUE(db.m_DbOptionsTblMgr.SaveOptions(options));
    }

    void SetUpParameters() {
        m_strDir = m_folder.Root() + "/Copy/";
        if (GetParam() == NBBackEnd::kNative) {
            m_source = CNBProjCreateParam(kConnectionTypeNative, m_template->Dir().c_str(), nullptr,
                                          nullptr);
            m_destination =
                CNBProjCreateParam(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
            return;
        }
        auto& pg = static_cast<nb_nimbra_test::NBPgProject&>(*m_template);
        m_pDefinition = PoolDefinition(pg.Pg(), pg.ConnectionId(), 1, 4);
        m_sourceInfo = std::make_unique<CNBProjectInfo>();
        m_sourceInfo->m_strUUID = nb_nimbra_test::kTestProjectUUID;
        m_info = nb_builder_test::MakeProjectInfo("Copy");
        m_source = CNBProjCreateParam(kConnectionTypeODBC, m_template->Dir().c_str(),
                                      m_pDefinition.get(), m_sourceInfo.get());
        m_destination = CNBProjCreateParam(kConnectionTypeODBC, m_strDir.c_str(),
                                           m_pDefinition.get(), m_info.get());
    }

    bool IsNative() const { return GetParam() == NBBackEnd::kNative; }
    std::string NewUUID() const {
        return IsNative() ? nb_nimbra_test::kTestProjectUUID : m_info->m_strUUID.GetText();
    }

    NBTempFolder m_folder;
    std::unique_ptr<nb_nimbra_test::NBTestProject> m_template;
    std::string m_strDir;
    std::unique_ptr<CNBDbRDBMSConnection> m_pDefinition;
    std::unique_ptr<CNBProjectInfo> m_sourceInfo;
    std::unique_ptr<CNBProjectInfo> m_info;
    CNBProjCreateParam m_source;
    CNBProjCreateParam m_destination;
    int32_t m_nWidgetId = -1;
};

TEST_P(TemplateCopyTest, CopiesTheConfigurationResetsTheTemplatesOwnSettingsAndNoData) {
    CHVDateTime before;
    before.SetNow();
    before.AddMinutes(-1);
    {
        CNBDbBuilder builder;
        NBRecordingSink sink;
        builder.SetProgressSink(&sink);
        ASSERT_EQ(builder.CreateDatabaseFromTemplate(&m_destination, &m_source), kBuildOK);
        EXPECT_TRUE(sink.WellFormed());
        if (!IsNative()) {
            // One text per template table, in the list's order.
            const auto names = nb_builder_test::TableNames(builder.GetTemplateTables());
            std::vector<std::string> copies;
            for (const std::string& text : sink.Texts()) {
                if (text.rfind("Copying data for table ", 0) == 0) {
                    copies.push_back(text.substr(23, text.size() - 24));
                }
            }
            EXPECT_EQ(copies, names);
        }
    }
    NBTestNimbraDatabase copy;
    int32_t lockStatus = 0;
    ASSERT_TRUE(copy.Initialize(m_template->ConnectionType(), m_template->ConnectionId(),
                                m_strDir.c_str(), &lockStatus, true, NewUUID().c_str(), 0) &&
                copy.OpenDatabaseTables());
    CFieldItemNameList products(0, 0);
    ASSERT_TRUE(copy.ReadProductItemsIntoList(&products));
    ASSERT_EQ(products.GetCount(), 1U);
    EXPECT_EQ(products.GetItemNameAt(1)->GetRecordID(), m_nWidgetId);
    EXPECT_STREQ(products.GetItemNameAt(1)->GetName().GetText(), "Widget");

    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(copy.GetDBConnection(holder));
        CNBDbOptions options;
        ASSERT_TRUE(copy.m_DbOptionsTblMgr.GetOptions(options));
        EXPECT_EQ(options.GetNumber(MemberOfOption(32)), 1);
        EXPECT_EQ(options.GetNumber(MemberOfOption(34)), 1);
        EXPECT_FALSE(options.GetFlag(MemberOfOption(11)));
        EXPECT_STREQ(options.GetText(MemberOfOption(13)).GetText(), "");
        EXPECT_STREQ(options.GetText(MemberOfOption(14)).GetText(), "");
        EXPECT_EQ(options.GetNumber(MemberOfOption(18)), 9);
        EXPECT_STREQ(options.GetText(MemberOfOption(19)).GetText(), "Fenlark_In");
        EXPECT_STREQ(options.GetText(MemberOfOption(21)).GetText(), "Fenlark_Out");
        EXPECT_STREQ(options.GetText(MemberOfOption(4)).GetText(), "kept.htm");
        EXPECT_TRUE(options.GetDate(MemberOfOption(3)).IsLater(before));

        EXPECT_EQ(copy.m_AuditLogTblMgr.GetUndeletedRecordCount(), 0);
    }
    nb_nimbra_test::NBTestProject::Close(copy);
}

NB_BOTH_BACK_ENDS(TemplateCopyTest);

// The template's table files as they are, its owner lock (and so its format
// version) included; memo files where the template has them.
TEST(NativeTemplateCopy, CopiesTheTemplateTablesFilesAndTheOwnerLock) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    NBTempFolder folder;
    const std::string dir = folder.Root() + "/Copy/";
    CNBProjCreateParam source(kConnectionTypeNative, project.Dir().c_str(), nullptr, nullptr);
    CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
    std::vector<std::string> templates;
    std::vector<std::string> data;
    {
        CNBDbBuilder builder;
        ASSERT_EQ(builder.CreateDatabaseFromTemplate(&destination, &source), kBuildOK);
        templates = nb_builder_test::TableNames(builder.GetTemplateTables());
        data = nb_builder_test::TableNames(builder.GetDataTables());
    }
    templates.emplace_back("OWNERLCK");
    std::set<std::string> expected;
    for (const std::string& name : templates) {
        for (const char* ext : {".NBT", ".NBI", ".FPT"}) {
            const std::string file = name + ext;
            if (fs::exists(project.Path(file))) {
                expected.insert(file);
                if (name != "NBDBOPTN") {
                    EXPECT_EQ(ReadWholeFile(dir + file), ReadWholeFile(project.Path(file))) << file;
                }
            }
        }
    }
    for (const std::string& name : data) {
        expected.insert(name + ".NBT");
        expected.insert(name + ".NBI");
        if (fs::exists(dir + name + ".FPT")) {
            expected.insert(name + ".FPT");
        }
    }
    const std::vector<std::string> files = nb_builder_test::FileNames(dir);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expected);
}

// A copy that fails leaves no table files behind, and never removes any it
// found.
TEST(NativeTemplateCopy, AFailedCopyRemovesTheFilesItMade) {
    nb_nimbra_test::NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    ASSERT_TRUE(fs::remove(project.Path("FILTER.NBI")));
    NBTempFolder folder;
    const std::string dir = folder.Root() + "/Copy/";
    ASSERT_TRUE(fs::create_directories(dir));
    WriteWholeFile(dir + "notes.txt", "theirs");
    CNBProjCreateParam source(kConnectionTypeNative, project.Dir().c_str(), nullptr, nullptr);
    CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
    nb_log_test::LogCapture log;
    CNBDbBuilder builder;
    EXPECT_EQ(builder.CreateDatabaseFromTemplate(&destination, &source), kBuildUnknownError);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2 Creation of project failed while copying FILTER to the new directory"),
              lines.end());
    EXPECT_EQ(nb_builder_test::FileNames(dir), std::vector<std::string>{"notes.txt"});
}

}  // namespace
