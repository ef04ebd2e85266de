/*
 * Builds small projects on the native and the Postgres back end with only the field steps of the
 * builder, then opens them as a project database and compares what is read back with golden
 * listings. NBBuiltProject supplies the destination, NBFieldsTestBuilder runs the steps around the
 * content, and the fixture joins the two: Build must finish before OpenBuilt, and the reads come
 * last. Further tests cover a second run over the same labels, custom pop-up values, a null list
 * and a label that the table refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_default_fields_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;

// Given to the Postgres project when it is built and to the database when it is opened, so both
// sides have to use this one constant.
constexpr char kBuiltProjectUUID[] = "{5A1C0E2B-0000-4000-8000-0000000000D1}";

// The golden listing of a new project, typed in apart from the builder.
const fs::path& ListingDir() {
    // Found from the path of this source file, so the tests need the source tree in place when
    // they run, not just when they are compiled.
    static const fs::path dir = fs::path(__FILE__).parent_path() / "testdata" / "default_project";
    return dir;
}

// The fields of a listing line: split at unescaped '|', escapes undone.
std::vector<std::string> SplitListingLine(const std::string& line) {
    // Starting with one empty field means that each separator only has to open the next one:
    // "a||b" gives three fields, the middle one empty, and an empty line gives one.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash at the very end has nothing to escape, so it falls through to the last
        // branch and is kept as a character.
        if (line[i] == '\\' && i + 1 < line.size()) {
            // Stepping over the escaped character here keeps an escaped separator from splitting
            // the field. Apart from n and r, which become line breaks, a character stands for
            // itself.
            const char next = line[++i];
            fields.back() += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else if (line[i] == '|') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

struct SListing {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// A file that cannot be opened gives an empty listing and no error of its own; the header
// comparison in the test is what fails then.
SListing ReadListing(const char* fileName) {
    SListing listing;
    std::ifstream in(ListingDir() / fileName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first line that is neither blank nor a comment is the header. A split line has at
        // least one field, so the header is no longer empty after that and later lines become
        // rows.
        if (listing.header.empty()) {
            listing.header = SplitListingLine(line);
        } else {
            listing.rows.push_back(SplitListingLine(line));
        }
    }
    return listing;
}

// The column names of a table in the order of its description, without ProjectID, which the
// listings do not carry. Comparing them with a listing's header shows that the listing still fits
// the table before any row is compared.
template <class Desc>
std::vector<std::string> ColumnsWithoutProject() {
    std::vector<std::string> names;
    for (const CTableColumnDesc& column : Desc::kColumns) {
        if (std::string(column.name) != "ProjectID") {
            names.emplace_back(column.name);
        }
    }
    return names;
}

std::string StoredText(const CNBString& text) {
    std::string value = text.GetText();
    // Cuts blanks at the end only: for "AB  " the last other character is at 1, so the erase
    // starts at 2. For a text of blanks alone the search returns npos, adding 1 wraps to 0 and the
    // whole text goes.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

// A definition read back, as the listing writes its FLDDFNTN row.
std::vector<std::string> DefinitionRow(const CNBFieldDefinition& d) {
    // Numbers and flags pass through one conversion, so a flag appears as 1 or 0. The 18 values
    // must stay in the column order of the listing, since rows are compared place by place.
    auto n = [](int64_t value) { return std::to_string(value); };
    return {n(d.GetRecordID()),          n(d.GetEntityType()),
            n(d.GetEntityRID()),         n(d.GetFieldID()),
            n(d.GetPosition()),          StoredText(d.GetFieldCode()),
            n(d.GetFieldType()),         n(d.GetFieldOpts()),
            n(d.GetAttFlag()),           StoredText(d.GetShortName()),
            StoredText(d.GetLongName()), StoredText(d.GetWebCode()),
            n(d.GetMaxSize()),           n(d.IsActive()),
            n(d.GetEdtReqDflt()),        n(d.GetDefaultVal()),
            n(d.GetAllowDeflt()),        n(d.IsRequired())};
}

// The builder's steps up to the default content, then the content steps of
// a test, then the build's end.
class NBFieldsTestBuilder : public CNBDbBuilder {
public:
    using CNBDbBuilder::m_CustomFieldItemTblMgr;
    using CNBDbBuilder::m_FieldDefinitionsTblMgr;
    using CNBDbBuilder::m_FieldNameTblMgr;

    // Brings a destination to the point where default content can be written. The destination is
    // set first because the later steps work on it. A native project then only needs its tables
    // created, while the other kind takes the owner lock, starts a transaction and gets its
    // project record; the first status that is not kBuildOK is returned.
    uint8_t Prepare(CNBProjCreateParam* destination) {
        m_pDestination = destination;
        CreateTableObjects();
        uint8_t status = InitializeTables();
        if (status != kBuildOK) {
            return status;
        }
        if (IsNativeDestination()) {
            return CreateAllTables() ? kBuildOK : kBuildUnknownError;
        }
        status = CheckOwnerLockAndStartTransaction();
        return status != kBuildOK ? status : InsertProjectRecord(destination->m_pProjectInfo);
    }
    // Stands in for the opening that WriteDefaultFieldDefinitions expects from its caller. The
    // label step does without it, since it opens its own table.
    bool OpenFieldTables() {
        return EnsureOpen(m_FieldDefinitionsTblMgr) && EnsureOpen(m_CustomFieldItemTblMgr);
    }
    uint8_t Finish(uint8_t status) { return FinishBuild(status); }
};

// A destination on either back end that a project database opens once built.
class NBBuiltProject {
public:
    // Prepares the destination but builds nothing. The native branch passes no connection and no
    // project information. The Postgres branch does not check whether its project came up, so a
    // test has to look at Error() before it uses the object.
    explicit NBBuiltProject(NBBackEnd backEnd) {
        if (backEnd == NBBackEnd::kNative) {
            m_strDir = m_folder.Root() + "/";
            m_destination =
                CNBProjCreateParam(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
            return;
        }
        m_pPg = std::make_unique<NBPgProject>();
        m_strDir = m_pPg->Dir();
        m_pConnection = PoolDefinition(m_pPg->Pg(), m_pPg->ConnectionId(), 1, 4);
        m_info.m_strName = "Defaults";
        m_info.m_strUUID = kBuiltProjectUUID;
        m_info.m_strVersion = CHVDbBuilder::kDatabaseVersion;
        // The destination holds the address of m_info, so the information has to be filled in and
        // stay in place for as long as the destination is used.
        m_destination =
            CNBProjCreateParam(kConnectionTypeODBC, m_strDir.c_str(), m_pConnection.get(), &m_info);
    }

    std::string Error() const {
        return m_pPg != nullptr && !m_pPg->Ok() ? m_pPg->Error() : std::string();
    }
    CNBProjCreateParam* Destination() { return &m_destination; }
    NBPgProject* Pg() const { return m_pPg.get(); }

    // The tables are opened only after Initialize has succeeded. Native projects have no
    // connection and pass -1 for its id. The lock status is taken because the call needs a place
    // for it, and is not looked at.
    bool Open(CNimbraDatabase& db) const {
        int32_t lockStatus = 0;
        const int32_t connectionId = m_pPg != nullptr ? m_pPg->ConnectionId() : -1;
        return db.Initialize(m_destination.m_nConnectionType, connectionId, m_strDir.c_str(),
                             &lockStatus, true, kBuiltProjectUUID, 0) &&
               db.OpenDatabaseTables();
    }

private:
    // Members are destroyed in reverse order, so the destination goes first, then the information
    // and connection it refers to, and the Postgres project and the folder go last.
    NBTempFolder m_folder;
    std::unique_ptr<NBPgProject> m_pPg;
    std::unique_ptr<CNBDbRDBMSConnection> m_pConnection;
    CNBProjectInfo m_info;
    std::string m_strDir;
    CNBProjCreateParam m_destination;
};

class DefaultFieldsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take a usable
    // project for granted.
    void SetUp() override { ASSERT_TRUE(m_project.Error().empty()) << m_project.Error(); }
    void TearDown() override {
        if (m_bOpen) {
            m_db.CloseAllTables();
            m_db.Uninitialize(false);
        }
    }

    // Builds the project with only the given content steps; false when a
    // step failed (the build's end still runs, as a build's does).
    template <class Steps>
    bool Build(Steps&& steps) {
        // The builder lives only inside this method, so it is gone before the same project is
        // opened for reading.
        NBFieldsTestBuilder builder;
        const uint8_t prepared = builder.Prepare(m_project.Destination());
        EXPECT_EQ(prepared, kBuildOK);
        // The steps are not run on a project that could not be prepared.
        const bool ok = prepared == kBuildOK && steps(builder);
        EXPECT_EQ(builder.Finish(kBuildOK), kBuildOK);
        return ok;
    }
    void OpenBuilt() {
        ASSERT_TRUE(m_project.Open(m_db));
        // Set only after a successful open; if the open fails, the assertion returns first and
        // TearDown does not close a database that was never opened.
        m_bOpen = true;
    }
    std::map<int32_t, std::string> ReadLabels() {
        CFieldDisplayNameList list;
        EXPECT_TRUE(m_db.ReadAllFieldDisplayNamesIntoList(&list));
        std::map<int32_t, std::string> labels;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            const CFieldDisplayName* label = list.GetLabelAt(i);
            // emplace refuses a key it already holds, so a second row with the same id fails the
            // test here instead of disappearing in the map.
            EXPECT_TRUE(labels.emplace(label->GetRecordID(), StoredText(label->GetText())).second)
                << "label " << label->GetRecordID() << " is stored twice";
        }
        return labels;
    }

    // Declared before the database, so it is built first and destroyed last, and the folder or
    // Postgres project outlives the database that reads from it.
    NBBuiltProject m_project{GetParam()};
    CNimbraDatabase m_db;
    bool m_bOpen = false;
};

TEST_P(DefaultFieldsTest, DefinitionsAndLabelsReadBackAsTheListingHasThem) {
    ASSERT_TRUE(Build([](NBFieldsTestBuilder& builder) {
        return builder.OpenFieldTables() && builder.InsertDefaultFieldDefinitions() == kBuildOK &&
               builder.InsertDefaultFieldDisplayNames();
    }));
    OpenBuilt();

    const SListing definitions = ReadListing("FLDDFNTN.txt");
    ASSERT_EQ(definitions.header, ColumnsWithoutProject<CFieldDefinitionsDesc>());
    ASSERT_EQ(definitions.rows.size(), 48u);
    CNBFieldDefinitionList stored;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&stored, false));
    ASSERT_EQ(stored.GetCount(), definitions.rows.size());
    for (const std::vector<std::string>& row : definitions.rows) {
        // Rows are matched by the record id in their first column and not by position, so the
        // order of reading does not matter. Together with the equal counts above, this leaves no
        // room for an extra definition.
        const auto* definition =
            static_cast<const CNBFieldDefinition*>(stored.FindByRecordId(std::stoi(row[0])));
        ASSERT_NE(definition, nullptr) << "no definition with record id " << row[0];
        EXPECT_EQ(DefinitionRow(*definition), row);
    }

    const SListing labels = ReadListing("DISPNAME.fields.txt");
    ASSERT_EQ(labels.header, ColumnsWithoutProject<CFieldNameDesc>());
    ASSERT_EQ(labels.rows.size(), 191u);
    std::map<int32_t, std::string> read = ReadLabels();
    for (const std::vector<std::string>& row : labels.rows) {
        const int32_t id = std::stoi(row[0]);
        // A native read drops the blanks at both ends (" AND " reads "AND").
        const std::string expected = GetParam() == NBBackEnd::kNative
                                         ? row[1].substr(row[1].find_first_not_of(' '))
                                         : row[1];
        // An id that was not stored gives an empty text here and so fails against its label. Each
        // label found is then removed, which leaves only the ones the listing does not know.
        EXPECT_EQ(read[id], expected) << "label " << id;
        read.erase(id);
    }
    // What is left are the generic labels written before these.
    for (const auto& [id, text] : read) {
        EXPECT_TRUE(id >= 24700 && id <= 24712) << "label " << id << " \"" << text << "\"";
    }
}

TEST_P(DefaultFieldsTest, WritingTheLabelsAgainLeavesOneRowPerIdWithTheDefaultText) {
    ASSERT_TRUE(Build([](NBFieldsTestBuilder& builder) {
        if (!builder.InsertDefaultFieldDisplayNames()) {
            return false;
        }
        // Changes a label between the two runs, so the test can tell a second run that restores
        // the default text from one that skips ids already present.
        builder.m_FieldNameTblMgr.SetFieldDisplayName(25209, "Changed by a user");
        return builder.InsertDefaultFieldDisplayNames();
    }));
    OpenBuilt();
    // ReadLabels fails the test on an id stored twice.
    std::map<int32_t, std::string> labels = ReadLabels();
    // 13 generic labels, 24700 to 24712, and the 191 of the tracker make 204; the second run must
    // not add to that.
    EXPECT_EQ(labels.size(), 13u + 191u);
    EXPECT_EQ(labels[25209], "Wendmere integration");
    EXPECT_EQ(labels[25210], "Tarnwell");
}

TEST_P(DefaultFieldsTest, CustomPopupItemsAreStoredUnderTheirDefinition) {
    CNBFieldDefinitionList list;
    CNBFieldDefinition* withItems =
        list.CreateDefinition(kRecordKindDefect, 0, 301, "CUS1", 15, "Build", "Build", "CUS1",
                              kFieldControlPopup, 0, true, false, true, 0, -1, -1, true);
    withItems->CreateItemList();
    // The numbers run against the order of adding: Nightly is added first with 2, Release second
    // with 1.
    withItems->AddPopupItem(new CFieldItemName("Nightly", 2, -1));
    withItems->AddPopupItem(new CFieldItemName("Release", 1, -1));
    list.CreateDefinition(kRecordKindDefect, 0, 302, "CUS2", 15, "Lab", "Lab", "CUS2",
                          kFieldControlPopup, 0, true, false, true, 0, -1, -1, true);
    ASSERT_TRUE(Build([&](NBFieldsTestBuilder& builder) {
        // An empty list has to succeed without writing, which the count of two stored definitions
        // confirms further down.
        CNBFieldDefinitionList empty;
        return builder.OpenFieldTables() && builder.WriteDefaultFieldDefinitions(&empty) &&
               builder.WriteDefaultFieldDefinitions(&list);
    }));
    OpenBuilt();

    CNBFieldDefinitionList stored;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&stored, false));
    ASSERT_EQ(stored.GetCount(), 2u);
    const CNBFieldDefinition* build = stored.FindField(kRecordKindDefect, 0, 301);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(build->GetItemList(), nullptr);
    std::vector<std::string> names;
    for (ArrayIndexT i = 1; i <= build->GetItemList()->GetCount(); ++i) {
        names.push_back(build->GetItemList()->GetItemNameAt(i)->GetName().GetText());
    }
    // The values come back in the order of the numbers they were created with, not in the order
    // they were written.
    EXPECT_EQ(names, (std::vector<std::string>{"Release", "Nightly"}));
    const CNBFieldDefinition* lab = stored.FindField(kRecordKindDefect, 0, 302);
    ASSERT_NE(lab, nullptr);
    EXPECT_TRUE(lab->GetItemList() == nullptr || lab->GetItemList()->GetCount() == 0);
}

NB_BOTH_BACK_ENDS(DefaultFieldsTest);

TEST(DefaultFieldDefinitionsTest, AMissingListIsRefusedWithItsMessage) {
    nb_log_test::LogCapture log;
    NBFieldsTestBuilder builder;
    // The null check comes before any table is used, so this builder needs no destination and no
    // open tables.
    EXPECT_FALSE(builder.WriteDefaultFieldDefinitions(nullptr));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2 WriteDefaultFieldDefinitions(..) NULL default list object passed in"),
              lines.end());
}

// A label the table refuses fails the step with the table's reason; the
// labels before it stay and none after it is written.
TEST(DefaultFieldsPgTest, ALabelThatCannotBeWrittenFailsTheStep) {
    NBBuiltProject project(NBBackEnd::kPostgres);
    ASSERT_TRUE(project.Error().empty()) << project.Error();
    // Makes the table refuse exactly one label, March, which has others before and after it in its
    // group. It is added before Prepare starts the build's transaction.
    ASSERT_TRUE(project.Pg()->Pg().Exec(
        "ALTER TABLE DISPNAME ADD CONSTRAINT no_march CHECK (idRecord <> 20203)"));
    nb_log_test::LogCapture log;
    NBFieldsTestBuilder builder;
    ASSERT_EQ(builder.Prepare(project.Destination()), kBuildOK);
    EXPECT_FALSE(builder.InsertDefaultFieldDisplayNames());
    // February was written before the refusal and April would have come after it. The rows are
    // sought before Finish ends the build, and the result of each seek is checked apart from
    // found, so a seek that fails is not taken for a missing row.
    for (const auto& [id, written] : {std::pair{20202, true}, {20203, false}, {20204, false}}) {
        bool found = false;
        EXPECT_TRUE(builder.m_FieldNameTblMgr.SeekByRecordID(id, found));
        EXPECT_EQ(found, written) << "label " << id;
    }
    // A failed build is ended with its failure status, and that same status has to come back.
    EXPECT_EQ(builder.Finish(kBuildDatabaseError), kBuildDatabaseError);

    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "2 Unable to create a field display name in a new database: label 20203."),
              lines.end());
}

}  // namespace
}  // namespace nb_default_fields_test
