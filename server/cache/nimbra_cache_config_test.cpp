// The issue project's configuration saves on the seeded native project:
// options (audit start, the two extra 'dbop' kinds, placeholder secrets),
// field labels that rename issue fields, link definitions and their
// pseudo fields, the workflow's deletions, and version texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/custom_value.h"
#include "model/links/link_definition.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/rules/notify_rule.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/cache/cache_saves_test_support.h"
#include "serverbase/tables/workflow_rows_test_support.h"

namespace nb_cache_config_test {
namespace {

// Names the options record both for its lock, taken with record id 1, and for its notices, which
// carry id -1.
constexpr int32_t kOptions = NBKindCode("dbop");

// Adds two helpers to the shared save fixture, so that a test edits its own copy of the options
// and hands it back through a save under the record lock.
class CacheConfigTest : public nb_cache_test::NBCacheSavesTest {
protected:
    // The clone is made under the read lock and the lock ends with the function, so a test can
    // change the copy freely without touching what the cache holds.
    std::unique_ptr<CNBDbOptions> Options() {
        auto copy = std::make_unique<CNBDbOptions>();
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        EXPECT_TRUE(cache.GetProjectOptions().Clone(*copy));
        return copy;
    }
    // Takes the record lock anew on each call, because a successful save gives it up. A test that
    // wants the answer for a missing lock must call the cache directly.
    int32_t SaveOptions(const CNBDbOptions& options) {
        EXPECT_TRUE(Lock(1, kOptions));
        return cache.SaveProjectOptions(options, kSession);
    }
};

TEST_F(CacheConfigTest, OptionsSetTheAuditStartAndAnnounceTheirExtraKinds) {
    std::unique_ptr<CNBDbOptions> options = Options();
    // Nobody holds the record lock yet, so the save is refused with 4.
    EXPECT_EQ(cache.SaveProjectOptions(*options, kSession), 4);

    // A date well in the past serves as a marker: a start in 2020 later on means the sent value
    // was kept, and a later year means the save replaced it.
    CHVDateTime sent;
    sent.SetDateAndSeconds(2020, 1, 1, 0);
    options->SetFlag(kOptAuditTrailEnabled, true);
    options->SetAuditTrailStartTime(sent);
    // The flags are inverted rather than set to fixed values, so both differ from the cached
    // options whatever the seeded project holds.
    options->SetFlag(kOptVersionSortAdvanced, !options->GetFlag(kOptVersionSortAdvanced));
    options->SetFlag(kOptEnabledEventsOnly, !options->GetFlag(kOptEnabledEventsOnly));
    options->SetText(kOptMailImportPassword, PasswordPlaceholder.GetText());
    // Drops the notices gathered so far, so that the checks below see only those of this save.
    Take();
    ASSERT_EQ(SaveOptions(*options), 0);
    std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, -1, kOptions, kChangeChanged));
    EXPECT_TRUE(Has(notices, -1, kOptions, kChangeProjectOptions));
    // Both flags changed in this save, yet only the first extra kind is announced. The second save
    // below changes one flag alone and gets the other kind instead.
    EXPECT_FALSE(Has(notices, -1, kOptions, kChangeProjectOptionsToo));
    EXPECT_TRUE(cache.IsRecordNotLocked(1, kOptions));
    // Switched on now: the start is the save's time, not the one sent.
    const CHVDateTime started = Options()->GetDate(kOptAuditTrailStart);
    EXPECT_GT(started.GetYear(), 2020);
    EXPECT_STREQ(Options()->GetText(kOptMailImportPassword).GetText(), "");

    // Already on: the start sent is kept; only OSEE changed gives kind 10.
    options = Options();
    // The fresh copy already has the audit trail enabled, so this time the start goes along
    // without the flag being switched.
    options->SetAuditTrailStartTime(sent);
    options->SetFlag(kOptEnabledEventsOnly, !options->GetFlag(kOptEnabledEventsOnly));
    ASSERT_EQ(SaveOptions(*options), 0);
    notices = Take();
    EXPECT_TRUE(Has(notices, -1, kOptions, kChangeProjectOptionsToo));
    EXPECT_FALSE(Has(notices, -1, kOptions, kChangeProjectOptions));
    // The reloaded cache shows that the start was stored, not merely held in memory.
    EXPECT_EQ(Reload()->GetProjectOptions().GetDate(kOptAuditTrailStart).GetYear(), 2020);
}

TEST_F(CacheConfigTest, ALabelRenamesItsIssueFieldAndItsDescription) {
    // The save gets two lists: the labels as the cache holds them, and a second one with just the
    // label that is to change.
    CFieldDisplayNameList current;
    CFieldDisplayNameList changed;
    CNBString before;
    CNBString longName;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        cache.BuildFieldDisplayNameList(current);
        before = *current.GetDisplayName(26008);
        longName = cache.GetFieldDefinitions().FindField(kRecordKindDefect, 0, 4)->GetLongName();
    }
    // Guards the premise of the test: if the long name did not contain the old label, the later
    // check that the old label is gone would prove nothing.
    ASSERT_NE(std::string(longName.GetText()).find(before.GetText()), std::string::npos);
    changed.AddLabel(26008, "Kind");
    // The same call is made twice, first without the record lock and then with it, so the lock
    // alone accounts for the different answers.
    EXPECT_EQ(cache.SaveFieldDisplayNameRecord(&current, &changed, kSession), 4);
    ASSERT_TRUE(Lock(1, NBKindCode("fldn")));
    Take();
    ASSERT_EQ(cache.SaveFieldDisplayNameRecord(&current, &changed, kSession), 0);
    const std::vector<Notice> notices = Take();
    // Renaming a label also rewrites a field definition, so both kinds must be announced, although
    // only the label record was locked.
    EXPECT_TRUE(Has(notices, -1, NBKindCode("fdef"), kChangeChanged));
    EXPECT_TRUE(Has(notices, -1, NBKindCode("fldn"), kChangeChanged));
    // Run once on the live cache and once on a reloaded one. The lambda returns nothing, as the
    // ASSERT macros require, and a failed ASSERT leaves only the lambda, not the test.
    auto check = [&](CNimbraDbCache* c) {
        CHVDbCacheLock lock(c);
        ASSERT_TRUE(lock.ReadLock());
        const CNBFieldDefinition* field =
            c->GetFieldDefinitions().FindField(kRecordKindDefect, 0, 4);
        EXPECT_STREQ(field->GetShortName().GetText(), "Kind");
        const std::string description(field->GetLongName().GetText());
        // The label is replaced inside the longer description: the new word must be there and the
        // old one gone.
        EXPECT_NE(description.find("Kind"), std::string::npos);
        EXPECT_EQ(description.find(before.GetText()), std::string::npos);
        EXPECT_STREQ(c->GetFieldDisplayNames().GetDisplayName(26008)->GetText(), "Kind");
    };
    check(&cache);
    // The temporary cache lives until the end of the full expression, so the pointer stays valid
    // throughout the check.
    check(Reload().get());
}

TEST_F(CacheConfigTest, LinkDefinitionsWithOneNameAreRefusedAndOthersGetTheirFields) {
    const int32_t ldfn = NBKindCode("ldfn");
    CLinkDefinitionList definitions;
    // Two definitions share one name on purpose, and the second is renamed further down to make
    // the same list acceptable.
    for (const char* name : {"Blocks", "Blocks"}) {
        auto definition = std::make_unique<CLinkDefinition>();
        definition->SetName(CNBString(name));
        definitions.AddItem(definition.release());
    }
    // The lock is tested before the names: the list already holds the duplicate, but the answer is
    // 4 until the lock is taken and 6 afterwards.
    EXPECT_EQ(cache.SaveLinkDefinitionList(definitions, 1, kSession), 4);
    ASSERT_TRUE(Lock(1, ldfn));
    EXPECT_EQ(cache.SaveLinkDefinitionList(definitions, 1, kSession), 6);
    // Positions count from 1, so this is the second "Blocks". The refused save left the record
    // lock in place, which is why the next save needs no new one.
    definitions.GetDefinitionAt(2)->SetName(CNBString("Duplicates"));
    ASSERT_EQ(cache.SaveLinkDefinitionList(definitions, 1, kSession), 0);
    EXPECT_TRUE(cache.IsRecordNotLocked(1, ldfn));

    auto check = [&](CNimbraDbCache* c) {
        CHVDbCacheLock lock(c);
        ASSERT_TRUE(lock.ReadLock());
        CLinkDefinitionList& held = c->GetLinkDefinitions();
        // The record id is looked up by name in the cache under test. Zero stands for not found
        // and stops the check.
        int32_t blocks = 0;
        for (ArrayIndexT i = 1; i <= held.GetCount(); ++i) {
            if (held.GetDefinitionAt(i)->GetName().Compare("Blocks") == 0) {
                blocks = held.GetDefinitionAt(i)->GetRecordID();
            }
        }
        ASSERT_NE(blocks, 0);
        // The pseudo fields are filed under the link definition's record id, and their names are
        // built around its name: "Blocks" gives "Has A Blocks Link".
        const CNBFieldDefinition* has =
            c->GetFieldDefinitions().FindField(kRecordKindLinkField, blocks, kLinkFieldHasLink);
        ASSERT_NE(has, nullptr);
        EXPECT_STREQ(has->GetShortName().GetText(), "Has A Blocks Link");
        EXPECT_NE(c->GetFieldDefinitions().FindField(kRecordKindLinkField, blocks,
                                                     kLinkFieldHasBrokenLink),
                  nullptr);
    };
    check(&cache);
    check(Reload().get());
}

TEST_F(CacheConfigTest, DeletedStatesAndEventsLeaveTheRulesAndTheGroups) {
    CDefectWorkflowEditObj workflow;
    CUserGroup group;
    group.SetName("Developers");
    // Filled in by the save. The group is found again by this id in the cache's list.
    int32_t groupId = -1;
    ASSERT_EQ(cache.SaveUserGroupRecord(group, kSession, &groupId), 0);
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        ASSERT_TRUE(cache.BuildWorkflowEditObj(workflow, false));
    }
    // A rule list of Bob's for a state, and the group denying an event.
    const CStateDefinition* state = workflow.FindStateByName("Open");
    // The state belongs to the local edit copy and not to the cache, so it can be used after the
    // lock is gone.
    ASSERT_NE(state, nullptr);
    const int32_t stateId = state->GetRecordID();
    const int32_t eventId = workflow.GetEventList()->GetAt(1)->GetRecordID();
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        // The rule list and the denied event are put straight into the cached objects, hence the
        // write lock.
        CNotifyRulesManager& rules =
            static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(Bob()))->GetNotifyRules();
        std::unique_ptr<CFilterRuleList> list = rules.CreateRuleList();
        list->SetKey(1, stateId);
        ASSERT_TRUE(rules.AddRuleList(std::move(list)));
        CAdvDynamicArray denied(4);
        denied.AddUnique(eventId);
        static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(groupId))
            ->DenyEvents(denied);
    }
    // The lookup hands out a const pointer, but the state belongs to the non-const workflow above,
    // so casting the const away is allowed. The state and the event are only marked, and stay in
    // their lists for the handler to find.
    const_cast<CStateDefinition*>(state)->SetDeleted(true);
    workflow.GetEventList()->GetAt(1)->SetDeleted(true);
    CChangeNotificationList notifications;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        // Called directly and without saving the workflow, so the checks below concern only what
        // the handler does to users and groups.
        cache.HandleWorkflowDefinitionDeletions(workflow, notifications);
        CUser* bob = static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(Bob()));
        EXPECT_EQ(bob->GetNotifyRules().FindRuleList(1, stateId), nullptr);
        EXPECT_FALSE(static_cast<CUserGroup*>(cache.GetUserGroupList().FindItemByRecordID(groupId))
                         ->IsEventDenied(eventId));
    }
    EXPECT_GE(notifications.GetEntryCount(), 1);
    // A missing workflow is answered with 1 and a missing record lock with 4.
    EXPECT_EQ(cache.SaveWorkflowDefinition(nullptr, kSession), 1);
    EXPECT_EQ(cache.SaveWorkflowDefinition(&workflow, kSession), 4);
}

// The cache's workflow follows the tables through saves it compares with
// what it last read: a change, its undoing, a save that fails midway (the
// old workflow kept, the same change stored by the next save) and one that
// changes nothing; a fresh load reads the same.
TEST_F(CacheConfigTest, TheWorkflowFollowsTheTablesThroughComparedSaves) {
    using nb_workflow_rows_test::RowsOf;
    constexpr int32_t kWorkflowLock = NBKindCode("wflw");
    // Each save starts from a new copy, so it carries the workflow as the cache holds it at that
    // moment.
    const auto editCopy = [&] {
        auto copy = std::make_unique<CDefectWorkflowEditObj>();
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        EXPECT_TRUE(cache.BuildWorkflowEditObj(*copy, false));
        return copy;
    };
    const auto save = [&](CDefectWorkflowEditObj& copy) {
        EXPECT_TRUE(Lock(1, kWorkflowLock));
        return cache.SaveWorkflowDefinition(&copy, kSession);
    };
    // The rows are built before the lock goes out of scope, so the result can be compared later
    // without it.
    const auto held = [&] {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        return RowsOf(cache.GetWorkflow());
    };
    const auto describeFirst = [](CDefectWorkflowEditObj& copy, const char* text) {
        copy.GetStateList()->GetAt(1)->SetDescription(text);
    };
    // The edit copy is destroyed at the end of this statement, so the description has to be copied
    // out of it.
    const CNBString original(editCopy()->GetStateList()->GetAt(1)->GetDescription());

    // The second pass puts the first description back. It has to be seen as a change against the
    // "changed" just stored, not against the text read at the start.
    for (const char* text : {"changed", original.GetText()}) {
        SCOPED_TRACE(text);
        auto copy = editCopy();
        describeFirst(*copy, text);
        ASSERT_EQ(save(*copy), 0);
        EXPECT_EQ(held(), RowsOf(*copy));
        EXPECT_EQ(RowsOf(*editCopy()), RowsOf(*copy));
    }
    const auto before = held();

    auto failing = editCopy();
    describeFirst(*failing, "again");
    // A state object among the transitions makes the save fail, while the new description of the
    // first state is a valid change by itself.
    ASSERT_TRUE(failing->GetTransitionList()->AddItem(new CDefectStateDefinition));
    {
        nb_log_test::LogCapture log;
        EXPECT_NE(save(*failing), 0);
    }
    // The lock is given back by hand, so that the next save can take it whether or not the failed
    // one kept it.
    cache.ReleaseRecordLock(1, kWorkflowLock, kSession);
    EXPECT_EQ(held(), before);

    // Sends the same text as the failed save. Had the cache taken over the failed workflow as its
    // basis for comparing, "again" would look already stored and never reach the tables, which the
    // fresh load below would reveal.
    auto retried = editCopy();
    describeFirst(*retried, "again");
    ASSERT_EQ(save(*retried), 0);
    EXPECT_EQ(held(), RowsOf(*retried));
    auto unchanged = editCopy();
    ASSERT_EQ(save(*unchanged), 0);
    EXPECT_EQ(held(), RowsOf(*retried));

    // Declared before the lock, so that the lock is destroyed first, while its cache still exists.
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    CHVDbCacheLock lock(fresh.get());
    ASSERT_TRUE(lock.ReadLock());
    EXPECT_EQ(RowsOf(fresh->GetWorkflow()), RowsOf(*retried));
}

TEST_F(CacheConfigTest, VersionTextsAreFoundAndReplacedExactly) {
    CChangeNotificationList notifications;
    CHVDbCacheLock lock(&cache);
    // The write lock is held for the whole test, because the event is changed in place.
    ASSERT_TRUE(lock.WriteLock());
    CDefect* issue = cache.GetDefectList().GetDefectAt(1);
    CDefectEvent* event = issue->GetEvent(1);
    event->SetReleaseVersion("1.0");
    // Only the whole text counts: with "1.0" stored, neither the longer "1.0a" nor the leading
    // part "1." is in use.
    EXPECT_TRUE(cache.IsVersionUsedByDefects("1.0", nullptr));
    EXPECT_FALSE(cache.IsVersionUsedByDefects("1.0a", nullptr));
    EXPECT_FALSE(cache.IsVersionUsedByDefects("1.", nullptr));
    cache.ReplaceVersionFieldItem("1.0", "1.0a", notifications);
    EXPECT_STREQ(event->GetReleaseVersion().GetText(), "1.0a");
    // One event of one issue held the text, so there is one notification.
    EXPECT_EQ(notifications.GetEntryCount(), 1);
    cache.ReplaceVersionFieldItem("1.0a", nullptr, notifications);
    EXPECT_STREQ(event->GetReleaseVersion().GetText(), "");
}

// An event keeps its custom values under the field definitions' record ids
// (here 9901 and 9902 for the event's fields 390 and 391): a version text
// and a pop-up item are in use only through that key, and a value under the
// field's number names nothing.
TEST_F(CacheConfigTest, EventValuesInUseGoByTheDefinitionsRecordId) {
    constexpr int32_t kVersionRecord = 9901;
    constexpr int32_t kPopupRecord = 9902;
    CDefectEvent* event = nullptr;
    int32_t owner = 0;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        event = cache.GetDefectList().GetDefectAt(1)->GetEvent(1);
        // The two test fields are added for this event's own definition, so they apply to the
        // event whose values are set below.
        owner = event->GetEventDefinitionID();
        CNBFieldDefinitionList& fields = cache.GetFieldDefinitions();
        nb_lookup_test::AddTestField(fields, kVersionRecord, owner, 390, "", "Built In", "Built In",
                                     kFieldControlVersionPopup, 0, 90);
        CNBFieldDefinition* popup = nb_lookup_test::AddTestField(
            fields, kPopupRecord, owner, 391, "", "Cause", "Cause", kFieldControlPopup, 1, 91);
        popup->CreateItemList();
        // The stored value "4" refers to this item by its number, not by the text "Typo".
        popup->AddPopupItem(new CFieldItemName("Typo", 4, 4));
    }
    struct Case {
        int32_t versionKey;
        int32_t popupKey;
        bool inUse;
    };
    // The first case uses the keys 9901 and 9902 and must find both values. The second uses 390
    // and 391 and must find neither.
    for (const Case& c : {Case{kVersionRecord, kPopupRecord, true}, Case{390, 391, false}}) {
        SCOPED_TRACE(c.versionKey);
        {
            CHVDbCacheLock lock(&cache);
            ASSERT_TRUE(lock.WriteLock());
            CCustomValueList& values = event->GetCustomValueList();
            // Without this, the values of the first case would still be there in the second and
            // make it look in use.
            values.EmptyListAndDeleteContents();
            values.SetValue(c.versionKey, "7.7");
            values.SetValue(c.popupKey, "4");
            EXPECT_EQ(cache.IsVersionUsedByDefects("7.7", &cache.GetFieldDefinitions()), c.inUse);
            CChangeNotificationList notifications;
            cache.ReplaceVersionFieldItem("7.7", "7.8", notifications);
            // Replacing follows the same key rule: "7.7" becomes "7.8" under 9901 but is left
            // alone under 390.
            EXPECT_STREQ(values.GetValueText(c.versionKey), c.inUse ? "7.8" : "7.7");
        }
        std::unique_ptr<CNBFieldDefinitionEditObj> edited =
            cache.BuildFieldDefinitionEditObjWithUsage(owner, 391, false);
        ASSERT_NE(edited, nullptr);
        // The cast gives null if the list is of another type, and the next line stops the test
        // before it is used.
        auto* items = dynamic_cast<CFieldItemNameEditObjList*>(edited->GetItemList());
        ASSERT_NE(items, nullptr);
        ASSERT_EQ(items->GetCount(), 1u);
        EXPECT_EQ(items->GetEditObjAt(1)->IsInUse(), c.inUse);
    }
}

}  // namespace
}  // namespace nb_cache_config_test
