// A new project built with the defaults reads back through the project
// database's own readers into the records the server works with: the same
// build that the golden listing checks row by row, seen from the other side.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/adv_dynamic_array.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_definition.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_nimbra_test::NBBackEnd;

// Handed to the builder as the administrator's login and expected back unchanged from the user
// table.
constexpr char kAdminLogin[] = "padmin";

// Copies into a std::string, so that comparisons with literals compare characters and a mismatch
// prints both texts.
std::string Text(const CNBString& text) {
    return text.GetText();
}

// The ids of a list option, joined by ",".
std::string Ids(const CAdvDynamicArray* ids) {
    // A null list gives the empty string, so an option that was never filled in shows up as a
    // failed comparison and not as a crash.
    CNBString text;
    if (ids != nullptr) {
        ids->FormatCommaList(text);
    }
    return text.GetText();
}

// Finds the option's member through the shared option table. An unknown ID adds a non-fatal
// failure and returns empty text, because the ASSERT macros cannot be used in a function that
// returns a value.
std::string OptionText(const CNBDbOptions& options, int16_t optionId) {
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        if (info.nOptionId == optionId) {
            return Text(options.GetText(static_cast<NBDbOptionMember>(info.nMember)));
        }
    }
    ADD_FAILURE() << "no option " << optionId;
    return {};
}

// How many records a reader puts into an empty list; a failed read fails
// the test.
template <class List, class Base>
size_t ReadCount(CNimbraDatabase& db, bool (Base::*read)(List*)) {
    // List and Base are deduced from the reader itself, so one helper serves readers declared on
    // CNimbraDatabase and on CHalvornDatabase. The list starts empty, which makes its count the
    // number of records this one read added.
    List list;
    EXPECT_TRUE((db.*read)(&list));
    return list.GetCount();
}

// A project built by CreateDatabaseWithDefaults on one back end, opened by a
// project database.
class NewProjectReadbackTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    // Builds the project first and then opens it with a separate database object, so the test sees
    // stored data and nothing left over from the builder. A failed ASSERT here skips the test
    // body, but TearDown still runs and relies on the two flags to know how far setup came.
    void SetUp() override {
        m_strDir = m_folder.Root() + "/Fresh/";
        // The native form needs just the folder; the Postgres branch replaces it with one that
        // also carries a connection definition and the project's info.
        CNBProjCreateParam destination(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
        if (GetParam() == NBBackEnd::kPostgres) {
            m_target = std::make_unique<nb_builder_test::NBPgBuildTarget>();
            ASSERT_TRUE(m_target->Ok()) << m_target->Error();
            // The connection must be in the pool before the builder runs, because the destination
            // names it through its definition. The flag is set after the add has succeeded, so
            // TearDown removes nothing that was not added.
            ASSERT_TRUE(GetDBConnectionPool().AddRDBMSConnection(*m_target->Definition()));
            m_bPooled = true;
            m_info = nb_builder_test::MakeProjectInfo("Fresh");
            destination = CNBProjCreateParam(kConnectionTypeODBC, m_strDir.c_str(),
                                             m_target->Definition(), m_info.get());
        }
        {
            // The inner block destroys the builder before the project is opened below.
            CNBDbBuilder builder;
            ASSERT_EQ(builder.CreateDatabaseWithDefaults(&destination, kAdminLogin), kBuildOK);
        }

        int32_t lockStatus = 0;
        const bool native = GetParam() == NBBackEnd::kNative;
        // Both back ends must be opened under the identity they were built with: native uses
        // record ID -1 and the fixed test UUID, Postgres the pooled definition's ID and the UUID
        // made for this project. The tables are opened after Initialize has succeeded.
        ASSERT_TRUE(
            m_db.Initialize(
                native ? kConnectionTypeNative : kConnectionTypeODBC,
                native ? -1 : m_target->Definition()->GetRecordID(), m_strDir.c_str(), &lockStatus,
                true, native ? nb_nimbra_test::kTestProjectUUID : m_info->m_strUUID.GetText(), 0) &&
            m_db.OpenDatabaseTables());
        m_bOpen = true;
    }
    // The project closes before its pooled connection is removed, since closing may still need
    // that connection.
    void TearDown() override {
        if (m_bOpen) {
            nb_nimbra_test::NBTestProject::Close(m_db);
        }
        if (m_bPooled) {
            GetDBConnectionPool().RemoveRDBMSConnection(m_target->Definition()->GetRecordID());
        }
    }

    // Members are destroyed in reverse order, so the database object goes before the Postgres
    // target and the folder it was opened on. Keep m_db declared after them.
    NBTempFolder m_folder;
    std::string m_strDir;
    std::unique_ptr<nb_builder_test::NBPgBuildTarget> m_target;
    std::unique_ptr<CNBProjectInfo> m_info;
    bool m_bPooled = false;
    CNimbraDatabase m_db;
    bool m_bOpen = false;
};

// Sections share what they read: the "Fix" and "Estimate" events found in the workflow supply the
// IDs expected later in the fields and the options. The ASSERTs guard counts and pointers that
// later lines depend on, the EXPECTs plain values.
TEST_P(NewProjectReadbackTest, EveryConfigurationRecordReadsBackWithItsDefaults) {
    // The administration group and its one user.
    CUserGroupList groups;
    ASSERT_TRUE(m_db.ReadAllUserGroupsIntoUserGroupList(&groups));
    ASSERT_EQ(groups.GetCount(), 1u);
    // Positions in these lists start at 1, here and in the loops below.
    const CUserGroup& group = *groups.GetGroupAt(1);
    EXPECT_EQ(Text(group.GetName()), "Administration");
    EXPECT_EQ(Text(group.GetDescription()), "Project file administration");

    CUserList users;
    ASSERT_TRUE(m_db.ReadAllUsersIntoUserList(&users));
    ASSERT_EQ(users.GetCount(), 1u);
    const CUser& admin = *users.GetUserAt(1);
    EXPECT_EQ(Text(admin.GetFirstName()), "Project Admin");
    EXPECT_EQ(Text(admin.GetLoginName()), kAdminLogin);
    // The user refers to the group by record ID, so this checks the stored link and not just that
    // both records exist.
    EXPECT_EQ(admin.GetGroupId(), group.GetRecordID());
    EXPECT_TRUE(admin.IsGlobal());
    EXPECT_TRUE(admin.IsEnabled());
    // The build was given a login name but no password, so the password must read back empty.
    EXPECT_TRUE(admin.GetPassword().IsEmpty());
    EXPECT_EQ(Text(admin.GetNotes()),
              "Administrator for this project. Responsible for managing security and backing up "
              "this project file.");
    ASSERT_NE(admin.GetSystem(), nullptr);
    EXPECT_EQ(admin.GetSystem()->GetRecordID(), 1);

    // The administrator's configuration is the only one, and read with him.
    EXPECT_EQ(ReadCount(m_db, &CNimbraDatabase::ReadAllSystemsIntoSystemList), 0u);
    EXPECT_EQ(ReadCount(m_db, &CNimbraDatabase::ReadAllTasksIntoTaskList), 0u);

    // The default workflow.
    CDefectWorkflow workflow;
    ASSERT_TRUE(workflow.CreateLists());
    ASSERT_TRUE(m_db.ReadWorkflowDefinition(&workflow));
    ASSERT_EQ(workflow.GetStateList()->GetCount(), 11u);
    ASSERT_EQ(workflow.GetEventList()->GetCount(), 11u);
    ASSERT_EQ(workflow.GetTransitionList()->GetCount(), 11u);
    // Counts active states over the whole list: 7 of the 11 are active, which leaves 4 stored but
    // inactive.
    int activeStates = 0;
    for (int32_t i = 1; i <= static_cast<int32_t>(workflow.GetStateList()->GetCount()); ++i) {
        activeStates += workflow.GetStateList()->GetAt(i)->IsActive() ? 1 : 0;
    }
    EXPECT_EQ(activeStates, 7);
    const CStateDefinition* open = workflow.GetStateList()->FindByName("Open");
    ASSERT_NE(open, nullptr);
    // Compared by record ID, so the default must point at the very record named "Open".
    EXPECT_EQ(workflow.GetDefaultStateID(), open->GetRecordID());
    const CEventDefinition* fix = workflow.GetEventList()->FindByName("Fix");
    const CEventDefinition* estimate = workflow.GetEventList()->FindByName("Estimate");
    const CEventDefinition* toTesting = workflow.GetEventList()->FindByName("Release to Testing");
    // Guards the pointers for the rest of the test; fix and estimate are dereferenced again in the
    // field and option checks.
    ASSERT_TRUE(fix != nullptr && estimate != nullptr && toTesting != nullptr);
    EXPECT_TRUE(fix->IsActive());
    EXPECT_FALSE(toTesting->IsActive());

    // The 48 issue fields (103 written before 102), the six link fields
    // and the events' own fields.
    CNBFieldDefinitionList fields;
    ASSERT_TRUE(m_db.ReadFieldDefinitionList(&fields, false));
    // 113 definitions in all. The loop counts the first two groups by kind and owner, so the 59
    // event fields are what remains.
    EXPECT_EQ(fields.GetCount(), 48u + 6u + 59u);
    int issueFields = 0;
    int linkFields = 0;
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinition& field = *fields.GetDefinitionAt(i);
        // Event fields share the defect kind but carry their event's record ID, so an entity ID of
        // 0 is what marks a field of the issue itself.
        issueFields += field.GetEntityType() == kRecordKindDefect && field.GetEntityRID() == 0;
        if (field.GetEntityType() == kRecordKindLinkField) {
            ++linkFields;
            // Each link field must belong to one of the two link definitions that are looked up by
            // these same IDs at the end of the test.
            EXPECT_TRUE(field.GetEntityRID() == 2001 || field.GetEntityRID() == 2002);
        }
    }
    EXPECT_EQ(issueFields, 48);
    EXPECT_EQ(linkFields, 6);
    const CNBFieldDefinition* summary = fields.FindField(kRecordKindDefect, 0, 2);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Text(summary->GetFieldCode()), "SUMM");
    const CNBFieldDefinition* by = fields.FindField(kRecordKindDefect, 0, 102);
    const CNBFieldDefinition* date = fields.FindField(kRecordKindDefect, 0, 103);
    ASSERT_TRUE(by != nullptr && date != nullptr);
    // The write order shows in the record IDs: the field numbered 103 was written first, so it
    // must have the lower one.
    EXPECT_LT(date->GetRecordID(), by->GetRecordID());
    const CNBFieldDefinition* resolution =
        fields.FindField(kRecordKindDefect, fix->GetRecordID(), 303);
    // Looked up under the ID of "Fix", as this field belongs to that event; its pop-up items must
    // come back attached to the definition.
    ASSERT_NE(resolution, nullptr);
    ASSERT_NE(resolution->GetItemList(), nullptr);
    ASSERT_EQ(resolution->GetItemList()->GetCount(), 6u);
    EXPECT_EQ(Text(resolution->GetItemList()->GetItemNameAt(1)->GetName()), "Code Change");
    EXPECT_EQ(ReadCount(m_db, &CHalvornDatabase::ReadFieldRelationshipsIntoList), 0u);

    // The labels: thirteen generic ones and the fields' 191.
    CFieldDisplayNameList labels;
    ASSERT_TRUE(m_db.ReadAllFieldDisplayNamesIntoList(&labels));
    EXPECT_EQ(labels.GetCount(), 13u + 191u);
    ASSERT_NE(labels.GetDisplayName(24700), nullptr);
    EXPECT_EQ(Text(*labels.GetDisplayName(24700)), "Yes");
    ASSERT_NE(labels.GetDisplayName(25209), nullptr);
    EXPECT_EQ(Text(*labels.GetDisplayName(25209)), "Wendmere integration");

    // The pop-up items; products, components and versions start empty.
    struct ItemCase {
        // Each case pairs a reader with the expected count and first item. A null first name marks
        // a list that must be empty, which is why the failure message below swaps in a word for
        // it.
        bool (CHalvornDatabase::*read)(CFieldItemNameList*);
        size_t count;
        const char* first;
    };
    const ItemCase items[] = {
        {&CHalvornDatabase::ReadTypeItemsIntoList, 5, "Crash - Data Loss"},
        {&CHalvornDatabase::ReadPriorityItemsIntoList, 5, "Immediate"},
        {&CHalvornDatabase::ReadDispositionItemsIntoList, 5, "Open - Not Reviewed"},
        {&CHalvornDatabase::ReadReproducedItemsIntoList, 5, "Always"},
        {&CHalvornDatabase::ReadSeverityItemsIntoList, 4, "Causes Crash"},
        {&CHalvornDatabase::ReadProductItemsIntoList, 0, nullptr},
        {&CHalvornDatabase::ReadComponentItemsIntoList, 0, nullptr},
        {&CHalvornDatabase::ReadVersionItemsIntoList, 0, nullptr},
    };
    for (const ItemCase& c : items) {
        // A fresh list for each reader keeps one case's items out of the next count.
        CFieldItemNameList list(0, 0);
        ASSERT_TRUE((m_db.*c.read)(&list));
        ASSERT_EQ(list.GetCount(), c.count) << (c.first != nullptr ? c.first : "empty");
        if (c.first != nullptr) {
            EXPECT_EQ(Text(list.GetItemNameAt(1)->GetName()), c.first);
        }
    }

    // Options with the time tracking fields of "Fix" and "Estimate", and the
    // project's lexicon.
    CNBDbOptions options;
    ASSERT_TRUE(m_db.ReadNBDbOptions(&options));
    // An entry packs the event's record ID above the low 16 bits and the field number 4 into them.
    // An event with record ID 3, for example, would give 3 * 65536 + 4 = 196612.
    EXPECT_EQ(Ids(options.GetActualHoursFieldsList()),
              std::to_string(fix->GetRecordID() * 65536 + 4));
    EXPECT_EQ(Ids(options.GetEstimatedHoursFieldsList()),
              std::to_string(estimate->GetRecordID() * 65536 + 4));
    EXPECT_EQ(OptionText(options, 4), "postrill.htm");
    EXPECT_EQ(options.GetLexiconInfo().GetLanguageId(), 24941);

    // No source-control paths, no rules, the seven e-mail templates.
    EXPECT_EQ(ReadCount(m_db, &CNimbraDatabase::ReadSCCIProjectPathsIntoList), 0u);
    CNotifyRulesManager notify;
    ASSERT_TRUE(m_db.ReadNotifyRulesManagerFor(&notify, 0));
    // The manager keeps several lists, and each one it holds must be empty.
    for (int32_t l = 1; l <= notify.GetListCount(); ++l) {
        EXPECT_EQ(notify.GetListAt(l)->GetCount(), 0u);
    }
    CAutoAssignRulesManager assign;
    ASSERT_TRUE(m_db.ReadAutoAssignRulesManager(&assign));
    for (int32_t l = 1; l <= assign.GetListCount(); ++l) {
        EXPECT_EQ(assign.GetListAt(l)->GetCount(), 0u);
    }
    EXPECT_EQ(ReadCount(m_db, &CHalvornDatabase::ReadEmailTemplates), 7u);

    // The two link definitions, without behaviours; the behaviours' own
    // reader works in its caller's connection.
    CLinkDefinitionList links;
    ASSERT_TRUE(m_db.ReadAllLinkDefinitionsIntoList(&links));
    ASSERT_EQ(links.GetCount(), 2u);
    const CLinkDefinition* related = links.FindDefinition(2001);
    const CLinkDefinition* parentChild = links.FindDefinition(2002);
    ASSERT_TRUE(related != nullptr && parentChild != nullptr);
    EXPECT_EQ(Text(related->GetName()), "Related Defects");
    EXPECT_EQ(Text(parentChild->GetName()), "Parent/Child");
    // Stays in scope until the loop below has finished, so both behaviour reads run while the test
    // holds a connection.
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    for (const CLinkDefinition* definition : {related, parentChild}) {
        CLinkBehaviorSet behaviors;
        ASSERT_TRUE(m_db.ReadLinkBehaviorsIntoBehaviorSet(&behaviors, definition->GetRecordID()));
        // Checks the three relations twice: as read directly here, and as they came with the
        // definition when the list was read. The two routes must agree.
        for (int32_t relation = 1; relation <= 3; ++relation) {
            EXPECT_EQ(behaviors.GetList(relation)->GetEntryCount(), 0);
            EXPECT_EQ(definition->GetBehaviors().GetList(relation)->GetEntryCount(), 0);
        }
    }
}

// A TEST_P body runs only once its suite is instantiated; this supplies the back ends that
// GetParam returns.
NB_BOTH_BACK_ENDS(NewProjectReadbackTest);

}  // namespace
