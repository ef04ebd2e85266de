// The issue-project cache's slot operations over a loaded seeded project.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/items/change_notification.h"
#include "model/options/db_options.h"
#include "model/tasks/task.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

using Note = std::tuple<int32_t, int32_t, int16_t>;

// Reduces the notifications to (record ID, record kind, change type) triples, so tests compare
// them without caring about their order. Entries are counted from 1. Equal triples collapse into
// one, so a check that something was announced exactly once needs the entry count as well.
std::set<Note> Notes(const CChangeNotificationList& list) {
    std::set<Note> notes;
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        const CChangeNotification* note = list.GetAt(i);
        notes.emplace(note->GetRecordId(), note->GetRecordKind(), note->GetChangeType());
    }
    return notes;
}

// The connection status the database reports, as a failed call leaves it.
struct StatusSetter : CHalvornDatabase {
    // Naming the setter through the derived struct meets the C++ access rule for protected
    // members, while the member pointer still has the base class type and can be applied to a
    // database that is no StatusSetter.
    static void Set(CHalvornDatabase& database, uint8_t status) {
        (database.*(&StatusSetter::SetLastConnectionStatus))(status);
    }
};

// Each test starts with the seeded project loaded and the write lock held, so it may read and
// change the cached lists directly without locking again.
class NimbraDbCacheSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Load(m_cache));
        m_pLock = std::make_unique<CHVDbCacheLock>(&m_cache);
        ASSERT_TRUE(m_pLock->WriteLock());
    }
    void TearDown() override {
        // The lock object was built on a pointer to the cache, so it goes before the cache is
        // unloaded. After a failed load it is still null and the reset does nothing, as TearDown
        // also runs when SetUp fails.
        m_pLock.reset();
        m_cache.Uninitialize();
    }
    // Takes a position from 0 in the seeded issue IDs and returns the cache's own object, not a
    // copy, so a change made through it is seen by later cache calls. It is null if no such issue
    // is listed.
    CDefect* Issue(size_t position) {
        return dynamic_cast<CDefect*>(
            m_cache.GetDefectList().FindItemByRecordID(m_project.Issues()[position]));
    }

    nb_cache_test::NBSeededProject m_project;
    CNimbraDbCache m_cache;
    // Declared last and so destroyed first, ahead of the cache it points to; the project outlives
    // both.
    std::unique_ptr<CHVDbCacheLock> m_pLock;
};

TEST_F(NimbraDbCacheSlotsTest, ADatabaseConnectionStatusMapsToASaveResult) {
    const struct {
        uint8_t status;
        int32_t result;
    } cases[] = {{0, 1}, {214, 1}, {215, 16}, {216, 17}, {217, 18}, {218, 1}};
    // Only 215, 216 and 217 have results of their own (16, 17 and 18). The neighbours 214 and 218
    // pin both ends of that range and give 1, just as 0 does.
    for (const auto& c : cases) {
        StatusSetter::Set(m_cache.GetNimbraDatabase(), c.status);
        EXPECT_EQ(m_cache.GetDatabaseStatus(), c.result) << int{c.status};
    }
    StatusSetter::Set(m_cache.GetNimbraDatabase(), 0);
}

TEST_F(NimbraDbCacheSlotsTest, ValueTablesAreServedByTheirTableCodes) {
    const struct {
        int32_t code;
        CFieldItemNameList* list;
    } cases[] = {
        {NBKindCode("type"), &m_cache.GetDropdownTable(CNimbraDbCache::kDropdownType)},
        {NBKindCode("prio"), &m_cache.GetDropdownTable(CNimbraDbCache::kDropdownPriority)},
        {NBKindCode("usta"), &m_cache.GetDropdownTable(CNimbraDbCache::kDropdownStatus)},
        {NBKindCode("vrsn"), &m_cache.GetDropdownTable(CNimbraDbCache::kDropdownVersion)},
        {NBKindCode("stat"), nullptr},
        {NBKindCode("fres"), nullptr},
        {NBKindCode("reso"), nullptr},
        {NBKindCode("xxxx"), nullptr},
    };
    for (const auto& c : cases) {
        // The out parameter starts as a non-null junk pointer, never dereferenced, so an expected
        // nullptr proves that the call wrote it and did not merely leave it alone.
        CFieldItemNameList* list = reinterpret_cast<CFieldItemNameList*>(1);
        m_cache.GetFieldItemListForType(list, c.code);
        EXPECT_EQ(list, c.list) << c.code;
    }
    // The status table is served under "usta" although its items carry the kind "stat", and "stat"
    // itself is refused as a table code above. The two codes are not interchangeable.
    EXPECT_EQ(m_cache.GetDropdownTable(CNimbraDbCache::kDropdownStatus).GetItemKind(),
              NBKindCode("stat"));

    // A value table is read again from the database; an unknown code is
    // refused with its text.
    CFieldItemNameList& priorities = m_cache.GetDropdownTable(CNimbraDbCache::kDropdownPriority);
    // Remembered because reading the table again must replace its values; appending them would
    // double the count.
    const size_t count = priorities.GetCount();
    EXPECT_TRUE(m_cache.SaveSingleNewFieldItem(NBKindCode("prio")));
    EXPECT_EQ(priorities.GetCount(), count);
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_cache.SaveSingleNewFieldItem(NBKindCode("xxxx")));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "2 SaveSingleNewFieldItem() parameter was an invalid table ID."});
}

TEST_F(NimbraDbCacheSlotsTest, AFieldItemIsInUseOnlyWhereAnIssueHoldsIt) {
    // The seeded issues have priorities 1 and 2.
    EXPECT_TRUE(m_cache.IsFieldItemUsedByDefects(NBKindCode("prio"), 1));
    EXPECT_TRUE(m_cache.IsFieldItemUsedByDefects(NBKindCode("prio"), 2));
    EXPECT_FALSE(m_cache.IsFieldItemUsedByDefects(NBKindCode("prio"), 99));
    // The ID is set on the issue alone and not added to the type table here: use is judged by what
    // the issues hold. The same 42 asked for as "sevr" finds nothing, since the code picks the
    // field compared.
    Issue(0)->SetTypeID(42);
    EXPECT_TRUE(m_cache.IsFieldItemUsedByDefects(NBKindCode("type"), 42));
    EXPECT_FALSE(m_cache.IsFieldItemUsedByDefects(NBKindCode("sevr"), 42));
    // Versions are never counted here, whatever the issues hold.
    EXPECT_FALSE(m_cache.IsFieldItemUsedByDefects(NBKindCode("vrsn"), 0));
    EXPECT_FALSE(m_cache.IsFieldItemUsedByDefects(NBKindCode("xxxx"), 1));
}

// Priority 1 becomes 7 in the issues, in a task and as the default of the
// issue's priority field; the notifications name each.
TEST_F(NimbraDbCacheSlotsTest, ReplacingAPriorityChangesIssuesTasksAndTheFieldDefault) {
    auto task = std::make_unique<CTask>();
    task->SetRecordID(900);
    task->SetPriorityID(1);
    // The list receives the task through release(), so this plain pointer is kept to read the
    // task's priority afterwards.
    CTask* held = task.get();
    ASSERT_TRUE(m_cache.GetTaskList().AddItem(task.release()));
    CNBFieldDefinition* field = m_cache.GetFieldDefinitions().FindField(kRecordKindDefect, 0, 5);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->GetFieldType(), kFieldControlPopup);
    field->SetDefaultVal(1);

    CChangeNotificationList notes;
    m_cache.ReplaceFieldItemInDefects(NBKindCode("prio"), 1, 7, notes);
    EXPECT_EQ(Issue(0)->GetPriorityID(), 7);
    EXPECT_EQ(Issue(1)->GetPriorityID(), 2);
    EXPECT_EQ(Issue(2)->GetPriorityID(), 7);
    EXPECT_EQ(held->GetPriorityID(), 7);
    EXPECT_EQ(field->GetDefaultVal(), 7);
    // Issue 1 has priority 2 and must not appear. The four entries are the two changed issues, the
    // task, and the field definition, which is named by the ID 5 it was looked up with.
    EXPECT_EQ(Notes(notes), (std::set<Note>{{Issue(0)->GetRecordID(), kItemKindDefect, 2},
                                            {Issue(2)->GetRecordID(), kItemKindDefect, 2},
                                            {900, NBKindCode("task"), 2},
                                            {5, NBKindCode("fldd"), 2}}));

    // Other tables leave the tasks alone.
    CChangeNotificationList none;
    // This also records severity 1 to 7, which the stale copy below depends on.
    m_cache.ReplaceFieldItemInDefects(NBKindCode("sevr"), 1, 7, none);
    EXPECT_EQ(held->GetPriorityID(), 7);
    EXPECT_EQ(Notes(none).count({900, NBKindCode("task"), 2}), 0u);

    // A copy loaded before the deletes takes the replacements when saved,
    // through a later delete of the replacement too.
    m_cache.ReplaceFieldItemInDefects(NBKindCode("prio"), 7, 9, none);
    std::unique_ptr<CDefect> stale = Issue(1)->CreateCopy();
    stale->SetPriorityID(1);
    stale->SetSeverityID(1);
    // Priority follows the chain 1 to 7 to 9. Severity stops at 7, because the step from 7 to 9
    // was recorded for priorities only; replacements must stay separate for each table.
    m_cache.ApplyValueReplacements(*stale);
    EXPECT_EQ(stale->GetPriorityID(), 9);
    EXPECT_EQ(stale->GetSeverityID(), 7);
}

TEST_F(NimbraDbCacheSlotsTest, OnlyDisplayNamesInsideTheCachedRangeAreCopied) {
    CFieldDisplayNameList& names = m_cache.GetFieldDisplayNames();
    // Two IDs just inside the range and two just outside. A label is added only where the loaded
    // project has none, so no ID is entered twice.
    for (const int32_t id : {26000, 26001, 26029, 26030}) {
        if (names.FindByRecordId(id) == nullptr) {
            ASSERT_TRUE(names.AddItem(new CFieldDisplayName(id, "label")));
        }
    }
    CFieldDisplayNameList copied;
    m_cache.BuildFieldDisplayNameList(copied);
    std::set<int32_t> ids;
    for (ArrayIndexT i = 1; i <= copied.GetCount(); ++i) {
        ids.insert(copied.GetItemAt(i)->GetRecordID());
        // The copied list must hold objects of its own; sharing the cache's would tie the two
        // lists together.
        EXPECT_NE(copied.GetItemAt(i), names.FindByRecordId(copied.GetItemAt(i)->GetRecordID()));
    }
    EXPECT_TRUE(ids.count(26001) && ids.count(26029));
    EXPECT_FALSE(ids.count(26000) || ids.count(26030));
    for (const int32_t id : ids) {
        EXPECT_TRUE(id >= 26001 && id <= 26029) << id;
    }
}

TEST_F(NimbraDbCacheSlotsTest, AChangedOptionsStampIsAnnouncedOnce) {
    CChangeNotificationList notes;
    // Setting the stamp it already has must stay silent; only the step to a different value adds
    // an entry.
    m_cache.SetDbOptionsStamp(m_cache.GetDbOptionsStamp(), notes);
    EXPECT_EQ(notes.GetEntryCount(), 0);
    m_cache.SetDbOptionsStamp(static_cast<int16_t>(m_cache.GetDbOptionsStamp() + 1), notes);
    EXPECT_EQ(Notes(notes), (std::set<Note>{{-1, NBKindCode("dbop"), 2}}));
}

TEST_F(NimbraDbCacheSlotsTest, RemovedTemplatesAreNoLongerNamedByTheOptions) {
    CNBDbOptions& options = m_cache.GetProjectOptions();
    options.SetNumber(kOptCloseTemplate, 5);
    options.SetNumber(kOptChangeTemplate, 6);
    CAdvDynamicArray removed(4);
    // With nothing removed, both references must survive. Once 5 is listed, only the option
    // holding 5 turns to -1, and the one holding 6 stays.
    m_cache.UpdateEmailTemplateReferences(removed);
    EXPECT_EQ(options.GetNumber(kOptCloseTemplate), 5);
    removed.AddUnique(5);
    m_cache.UpdateEmailTemplateReferences(removed);
    EXPECT_EQ(options.GetNumber(kOptCloseTemplate), -1);
    EXPECT_EQ(options.GetNumber(kOptChangeTemplate), 6);
}

TEST_F(NimbraDbCacheSlotsTest, AUserNameIsFoundByIdOnlyInALoadedCache) {
    // The name starts with text in it so that a lookup that misses must be seen to empty it,
    // rather than leave the previous caller's value.
    CNBString name("stale");
    m_cache.LookupUserNameByID(m_project.Users()[1], name);
    EXPECT_STREQ(name.GetText(), "Seeded ann");
    m_cache.LookupUserNameByID(123456, name);
    EXPECT_STREQ(name.GetText(), "");
    CNimbraDbCache unloaded;
    // Filled again because the miss above emptied it. The ID is the one found in the loaded cache,
    // so the empty result comes from the cache not being loaded.
    name = "stale";
    unloaded.LookupUserNameByID(m_project.Users()[1], name);
    EXPECT_STREQ(name.GetText(), "");
}

}  // namespace
