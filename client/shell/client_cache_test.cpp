/*
 * Puts small hand-made records, list data, locks and change notices through a CNBCache, and users
 * and lists through MergeLookupIntoCache, then checks what is held afterwards. Many checks compare
 * addresses, because handing an object over must keep that very object and not an equal one. The
 * helpers at the top build records under a chosen id; Store gives one to the cache and answers the
 * pointer the cache then owns. The merge tests start from a held and a received lookup and look at
 * both after the merge, since the received one must have let go of what moved.
 */
#include "client/shell/client_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "client/config/files/import_export_template.h"
#include "client/shell/lookup_merge.h"
#include "client/shell/record_list_data.h"
#include "client/shell/record_list_test_support.h"
#include "messages/items/item_messages.h"
#include "messages/lists/record_list_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/style_sheet.h"
#include "model/users/user_base.h"

namespace {

using namespace nb_client_list_test;

constexpr int32_t kDfct = kItemKindDefect;
constexpr int32_t kUser = kItemKindUser;
constexpr int32_t kCust = kItemKindCustomer;

// The answer is typed as the base class on purpose. StoreItem takes a reference to
// unique_ptr<CItemToZaziz>; a unique_ptr<CDefect> would first be converted into a temporary, and
// the caller's pointer would be null even when the cache refused the record.
template <class T>
std::unique_ptr<CItemToZaziz> Record(int32_t id) {
    auto record = std::make_unique<T>();
    record->SetRecordID(id);
    return record;
}

// A record of the class the cache's list of the kind holds.
std::unique_ptr<CItemToZaziz> RecordOfKind(int32_t kind, int32_t id) {
    std::unique_ptr<CItemToZaziz> record = NBMakeItemOfKind(kind, 1);
    if (!record) {
        // The templates are plain records to the cache.
        record = std::make_unique<CItemToZaziz>();
    }
    record->SetRecordID(id);
    return record;
}

// The pointer answered is borrowed: it dies when the record is removed or replaced. Had the cache
// refused the record, null is answered and the record is deleted here with the local.
CItemToZaziz* Store(CNBCache& cache, int32_t kind, int32_t id) {
    std::unique_ptr<CItemToZaziz> record = RecordOfKind(kind, id);
    return cache.StoreItem(kind, std::move(record));
}

// List data of an issue list of one column (id), one row per id.
std::unique_ptr<CNBRecordListData> ListData(std::initializer_list<int32_t> ids) {
    CNBRequestGetRecordListResp answer;
    CNBRecordList* list = answer.GetOwnedRecordList();
    list->SetRecordType(kItemKindDefect);
    list->AddColumn(1, 1);
    for (int32_t id : ids) {
        AddCells(*list, id, Value(id));
    }
    return std::make_unique<CNBRecordListData>(answer);
}

// Nine kinds for eight record lists, as customers and users share one. In a single cache, storing
// the same id under both leaves just the later record.
const std::vector<int32_t> kAllKinds = {kDfct,           kUser,
                                        kCust,           kItemKindUserGroup,
                                        kItemKindSystem, kItemKindDefectFilter,
                                        kItemKindReport, kItemKindTask,
                                        kItemKindLink};

// The ids arrive unsorted and must end up as 1, 3, 9, 17, 33, 50, 90. Each kind gets its own
// cache, so that what the user pass stored cannot answer for the customer pass.
TEST(ClientCache, EveryKindFindsWhatItStoresOutOfOrderAndReplacesTheSameId) {
    for (const int32_t kind : kAllKinds) {
        SCOPED_TRACE(kind);
        CNBCache cache;
        std::vector<CItemToZaziz*> stored;
        for (const int32_t id : {50, 3, 17, 90, 9, 1, 33}) {
            stored.push_back(Store(cache, kind, id));
            ASSERT_NE(stored.back(), nullptr);
        }
        // A bisection finds them all only when the list is in id order.
        size_t at = 0;
        for (const int32_t id : {50, 3, 17, 90, 9, 1, 33}) {
            EXPECT_EQ(cache.FindItem(kind, id), stored[at++]);
        }
        // 18 falls between the held 17 and 33, so the search ends at a neighbour and must still
        // answer null.
        EXPECT_EQ(cache.FindItem(kind, 18), nullptr);

        // Storing 17 again deletes the first record 17, so stored[2] dangles from here on and must
        // not be read.
        CItemToZaziz* again = Store(cache, kind, 17);
        EXPECT_EQ(cache.FindItem(kind, 17), again);
        // One copy: once removed, no older one turns up.
        cache.RemoveItem(kind, 17);
        EXPECT_EQ(cache.FindItem(kind, 17), nullptr);
        // A second removal finds nothing and must leave the neighbours alone. The check after it
        // uses stored[4], the fifth id stored, which is 9.
        cache.RemoveItem(kind, 17);
        EXPECT_EQ(cache.FindItem(kind, 9), stored[4]);
    }
}

// One record stored under each kind is found under the other, whereas the list data of one kind
// stays invisible to the other: one row for customers, two for users.
TEST(ClientCache, CustomersAndUsersShareRecordsButNotListData) {
    CNBCache cache;
    CItemToZaziz* customer = Store(cache, kCust, 5);
    CItemToZaziz* user = Store(cache, kUser, 6);
    EXPECT_EQ(cache.FindItem(kUser, 5), customer);
    EXPECT_EQ(cache.FindItem(kCust, 6), user);

    ASSERT_TRUE(cache.SetListData(kCust, ListData({5})));
    EXPECT_EQ(cache.GetListData(kUser), nullptr);
    ASSERT_TRUE(cache.SetListData(kUser, ListData({6, 7})));
    EXPECT_EQ(cache.GetListData(kCust)->GetRecordList()->GetRowCount(), 1);
    EXPECT_EQ(cache.GetListData(kUser)->GetRecordList()->GetRowCount(), 2);
}

TEST(ClientCache, UnknownKindsDoNothingAndLeaveTheCallerItsObjects) {
    const int32_t wxyz = NBKindCode("wxyz");
    CNBCache cache;
    std::unique_ptr<CItemToZaziz> record = Record<CDefect>(4);
    // std::move is just a cast; ownership passes when the callee takes the record out of the
    // reference. As the kind is refused, the local still holds it, which the next line checks.
    EXPECT_EQ(cache.StoreItem(wxyz, std::move(record)), nullptr);
    EXPECT_NE(record, nullptr);
    EXPECT_EQ(cache.StoreItem(kDfct, nullptr), nullptr);
    EXPECT_EQ(cache.FindItem(wxyz, 4), nullptr);
    EXPECT_EQ(cache.FindItem(kDfct, 4), nullptr);
    cache.RemoveItem(wxyz, 4);

    // Kinds with records but no list window have no list data either.
    for (const int32_t kind : {kItemKindLink, NBKindCode("xprt"), wxyz}) {
        std::unique_ptr<CNBRecordListData> data = ListData({1});
        // The data is made anew in each pass, so a slot that wrongly took it shows up as a null
        // local. The row count then proves that the refused data was not emptied either.
        EXPECT_FALSE(cache.SetListData(kind, std::move(data)));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetRecordList()->GetRowCount(), 1);
        EXPECT_EQ(cache.GetListData(kind), nullptr);
    }
}

TEST(ClientCache, NewListDataReplacesTheHeldAndMergesOnlyIntoHeldData) {
    CNBCache cache;
    std::unique_ptr<CNBRecordListData> fresh = ListData({8, 9});
    // With nothing held, a merge must not quietly turn the fresh data into the held data; the slot
    // stays null.
    EXPECT_FALSE(cache.MergeRecordList(kDfct, fresh.get()));
    EXPECT_EQ(cache.GetListData(kDfct), nullptr);

    ASSERT_TRUE(cache.SetListData(kDfct, ListData({1})));
    ASSERT_TRUE(cache.SetListData(kDfct, ListData({1, 2, 3})));
    // Null fresh data also gives false, even though data is held now.
    EXPECT_FALSE(cache.MergeRecordList(kDfct, nullptr));
    // The second SetListData replaced the one row by three, so the merge gives 3 + 2 = 5 rows. Had
    // the first data been kept too, it would be 6.
    ASSERT_TRUE(cache.MergeRecordList(kDfct, fresh.get()));
    EXPECT_EQ(cache.GetListData(kDfct)->GetRecordList()->GetRowCount(), 5);
    // The caller's data is its own still.
    EXPECT_EQ(fresh->GetRecordList()->GetRowCount(), 2);
    // The held data counts per kind: issues have some by now, tasks have none, so this merge is
    // refused.
    EXPECT_FALSE(cache.MergeRecordList(kItemKindTask, fresh.get()));
}

TEST(ClientCache, ChangeCodesThatDropTheRecordAndItsLock) {
    // The table names each code with the expected outcome. 12 lies beyond the highest code that
    // drops a record, 11, and must change nothing.
    const struct {
        int16_t code;
        bool drops;
    } cases[] = {{kChangeAdded, false},          {kChangeChanged, true},
                 {kChangeDeleted, true},         {kChangeMovedToKind, true},
                 {kChangeUserStatistics, true},  {kChangeLockReleased, true},
                 {kChangeNewlyAssigned, true},   {kChangeAllOfKind, false},
                 {kChangeProjectOptions, false}, {kChangeProjectOptionsToo, false},
                 {kChangeLinkState, true},       {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CNBCache cache;
        Store(cache, kDfct, 17);
        // Record 18 and its lock get no notice. They show that a drop goes by id and does not
        // clear the whole kind.
        Store(cache, kDfct, 18);
        cache.GetRecordLockList().Append(std::make_unique<CRecordLock>(17, kDfct, 2, 40));
        cache.GetRecordLockList().Append(std::make_unique<CRecordLock>(18, kDfct, 2, 40));
        CChangeNotificationList changes;
        changes.AddNotification(17, kDfct, c.code);
        cache.ApplyChangeNotifications(changes);
        // Both sides are bools, so one line covers both outcomes: the record is gone exactly when
        // the code drops. The lock must follow the record in each case.
        EXPECT_EQ(cache.FindItem(kDfct, 17) == nullptr, c.drops);
        EXPECT_EQ(cache.FindRecordLock(kDfct, 17) == nullptr, c.drops);
        EXPECT_NE(cache.FindItem(kDfct, 18), nullptr);
        EXPECT_NE(cache.FindRecordLock(kDfct, 18), nullptr);
    }
}

TEST(ClientCache, ChangesByKind) {
    CNBCache cache;
    for (const int32_t kind : kAllKinds) {
        // Customers are left out because a customer 5 would replace the user 5 in the shared list.
        if (kind != kCust) {
            Store(cache, kind, 5);
        }
    }
    // A customer is locked as a user.
    cache.GetRecordLockList().Append(std::make_unique<CRecordLock>(5, kUser, 1, 40));
    CChangeNotificationList changes;
    // The notice says customer while the record and its lock were stored under user. Both must go,
    // so the kind has to be mapped for the lock as well as for the record.
    changes.AddNotification(5, kCust, kChangeDeleted);
    cache.ApplyChangeNotifications(changes);
    EXPECT_EQ(cache.FindItem(kUser, 5), nullptr);
    EXPECT_EQ(cache.GetRecordLockList().GetEntryCount(), 0);

    CChangeNotificationList others;
    // User 5 is already gone, and this list names it twice more, as a user and as a customer.
    // Notices for records no longer held must pass without effect on the rest.
    for (const int32_t kind : kAllKinds) {
        others.AddNotification(5, kind, kChangeChanged);
    }
    others.AddNotification(5, NBKindCode("wxyz"), kChangeChanged);
    cache.ApplyChangeNotifications(others);
    for (const int32_t kind : kAllKinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(cache.FindItem(kind, 5), nullptr);
    }
}

TEST(ClientCache, TemplatesStayByKindAndDirectionThroughNoticesUntilAReset) {
    CNBCache cache;
    CImportExportTemplateList* exports = cache.GetTemplateList(kTemplateListExport);
    CImportExportTemplateList* imports = cache.GetTemplateList(kTemplateListImport);
    ASSERT_NE(exports, nullptr);
    ASSERT_NE(imports, nullptr);
    EXPECT_NE(exports, imports);
    EXPECT_EQ(cache.GetTemplateList(kUser), nullptr);
    // A lambda and not one shared vector, so that each template gets entries of its own and a
    // change to the export template cannot show in the import one.
    auto entries = [] { return CNBTemplateEntries{{1, 1}, {3, 0}}; };
    CImportExportTemplate* users = exports->AddTemplate(
        std::make_unique<CImportExportTemplate>(kUser, kTemplateExport, entries()));
    imports->AddTemplate(
        std::make_unique<CImportExportTemplate>(kUser, kTemplateImport, entries()));
    // Changes the template through the pointer AddTemplate gave, as a dialog does. If the notices
    // below replaced or rebuilt the template, this 0 would be lost.
    users->GetEntries()[0].m_nSelected = 0;

    CChangeNotificationList changes;
    for (const int32_t code : {kChangeChanged, kChangeDeleted}) {
        // Here the record kind stands in the id place and the list code in the kind place, the
        // closest a notice can come to naming this template. The next line sends a notice for the
        // kind the template is made for. Neither may touch it.
        changes.AddNotification(kUser, kTemplateListExport, code);
        changes.AddNotification(kUser, kUser, code);
    }
    cache.ApplyChangeNotifications(changes);
    // The same template, with the person's change.
    ASSERT_EQ(exports->FindTemplate(kUser), users);
    EXPECT_EQ(users->GetEntries()[0].m_nSelected, 0);
    EXPECT_EQ(imports->FindTemplate(kUser)->GetDirection(), kTemplateImport);
    EXPECT_EQ(exports->FindTemplate(kCust), nullptr);

    cache.Reset();
    // The list pointers fetched before the reset are used again, so a reset has to empty the two
    // lists in place. Replacing them with new objects would leave these pointers dangling.
    EXPECT_EQ(exports->FindTemplate(kUser), nullptr);
    EXPECT_EQ(imports->GetCount(), 0u);
}

TEST(ClientCache, ManyNoticesInOneListLeaveExactlyTheOthers) {
    CNBCache cache;
    for (int32_t id = 1; id <= 20; ++id) {
        Store(cache, kDfct, id);
    }
    CChangeNotificationList changes;
    // Out of order, with 99 not in the cache and 3 named a second time below. If removals are
    // gathered as positions first, a doubled position must not take a neighbour out as well.
    for (const int32_t id : {20, 3, 99, 7, 1}) {
        changes.AddNotification(id, kDfct, kChangeChanged);
    }
    changes.AddNotification(3, kDfct, kChangeDeleted);
    // The document re-reads the options with the cache as the notices
    // before left it.
    bool sawEarlierRemoved = false;
    // The handler looks into the cache while the notices are still being applied. It must find 7
    // gone, as its notice came earlier, and 8 still there, as its notice comes later. Removals
    // saved up for one go must therefore be carried out before the handler is called.
    cache.SetProjectOptionsChangedHandler([&] {
        sawEarlierRemoved = cache.FindItem(kDfct, 7) == nullptr && cache.FindItem(kDfct, 8);
    });
    changes.AddNotification(-1, NBKindCode("dbop"), kChangeChanged);
    changes.AddNotification(8, kDfct, kChangeChanged);
    cache.ApplyChangeNotifications(changes);
    EXPECT_TRUE(sawEarlierRemoved);
    for (int32_t id = 1; id <= 20; ++id) {
        // Five of the twenty records go: 20, 3, 7 and 1 before the handler runs and 8 after it.
        // The other fifteen must each still be found under their own id.
        const bool removed = id == 1 || id == 3 || id == 7 || id == 8 || id == 20;
        EXPECT_EQ(cache.FindItem(kDfct, id) == nullptr, removed) << id;
    }
    // Still in order: a new record goes between the ones left.
    Store(cache, kDfct, 7);
    EXPECT_NE(cache.FindItem(kDfct, 7), nullptr);
    EXPECT_NE(cache.FindItem(kDfct, 19), nullptr);
}

// The first pass has no handler, and calling an empty std::function would throw
// std::bad_function_call, so the cache has to test it first. In the second pass one of the two
// notices is of kind 'dbop', hence one call.
TEST(ClientCache, ProjectOptionNoticesCallTheDocumentsHandler) {
    CNBCache cache;
    CChangeNotificationList changes;
    changes.AddNotification(17, kDfct, kChangeChanged);
    changes.AddNotification(-1, NBKindCode("dbop"), kChangeChanged);
    // No handler yet: nothing to call.
    cache.ApplyChangeNotifications(changes);

    int32_t calls = 0;
    cache.SetProjectOptionsChangedHandler([&calls] { ++calls; });
    cache.ApplyChangeNotifications(changes);
    EXPECT_EQ(calls, 1);
}

TEST(ClientCache, LocksHeldByOtherSessions) {
    CNBCache cache;
    CRecordLockList& locks = cache.GetRecordLockList();
    locks.Append(std::make_unique<CRecordLock>(5, kUser, 1, 40));
    locks.Append(std::make_unique<CRecordLock>(7, kItemKindLink, 1, 41));
    CRecordLock* customer = cache.FindRecordLock(kCust, 5);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(cache.FindRecordLock(kUser, 5), customer);
    EXPECT_EQ(cache.FindRecordLock(kDfct, 5), nullptr);

    // The lock on user 5 belongs to session 40, the last constructor argument. Asked by 40 it is
    // the session's own and the answer is null; asked by 41 it is another's and the lock comes
    // back. Asking for the customer finds the lock kept under the user.
    EXPECT_EQ(cache.IsLockedByOther(kCust, 5, 40), nullptr);
    EXPECT_EQ(cache.IsLockedByOther(kCust, 5, 41), customer);
    EXPECT_NE(cache.IsLockedByOther(kItemKindLink, 7, 40), nullptr);
    EXPECT_EQ(cache.IsLockedByOther(kItemKindLink, 8, 40), nullptr);
}

TEST(ClientCache, TablesByIdKeepOneOwnedEntryPerId) {
    CNBCache cache;
    CCustomerDefectHistoryList& histories = cache.GetCustomerHistoryList();
    histories.SetEntry(5, std::make_unique<CNBRecordList>());
    auto second = std::make_unique<CNBRecordList>();
    // The address is noted before the move empties `second`; afterwards it tells the second list
    // from the first, which SetEntry deletes. Two entries remain, for ids 5 and 6.
    CNBRecordList* kept = second.get();
    histories.SetEntry(5, std::move(second));
    histories.SetEntry(6, std::make_unique<CNBRecordList>());
    EXPECT_EQ(histories.GetEntry(5), kept);
    EXPECT_EQ(histories.GetEntryCount(), 2);
    histories.RemoveEntry(5);
    // Removing an id that has no entry any more does nothing, and entry 6 stays.
    histories.RemoveEntry(5);
    EXPECT_EQ(histories.GetEntry(5), nullptr);
    EXPECT_NE(histories.GetEntry(6), nullptr);
    EXPECT_EQ(cache.GetDisplaySettingsList().GetEntry(1), nullptr);
}

TEST(ClientCache, ResetEmptiesRecordsListDataAndHistories) {
    CNBCache cache;
    Store(cache, kDfct, 1);
    Store(cache, kUser, 2);
    ASSERT_TRUE(cache.SetListData(kItemKindTask, ListData({1})));
    cache.GetCustomerHistoryList().SetEntry(2, std::make_unique<CNBRecordList>());
    cache.GetRecordLockList().Append(std::make_unique<CRecordLock>(1, kDfct, 1, 40));
    cache.Reset();
    EXPECT_EQ(cache.FindItem(kDfct, 1), nullptr);
    EXPECT_EQ(cache.FindItem(kUser, 2), nullptr);
    EXPECT_EQ(cache.GetListData(kItemKindTask), nullptr);
    EXPECT_EQ(cache.GetCustomerHistoryList().GetEntryCount(), 0);
    EXPECT_NE(cache.FindRecordLock(kDfct, 1), nullptr);
    // Still in id order and owning after the reset.
    Store(cache, kDfct, 9);
    // Storing 9 and then 4 puts the new record before the held one. This fails if the reset clears
    // the records but leaves their old ids behind, since finding and inserting go by the separate
    // id array.
    Store(cache, kDfct, 4);
    EXPECT_NE(cache.FindItem(kDfct, 9), nullptr);
    EXPECT_NE(cache.FindItem(kDfct, 4), nullptr);
}

// ---------------------------------------------------------------- lookup merge

CUserBase* AddUser(CItemToZazizList& list, int32_t id, const char* lastName, bool deleted = false) {
    // The list owns the user from AddItem on; the pointer answered is for comparing and reading
    // while the list, or whoever takes the user over, keeps it.
    auto* user = new CUserBase;
    user->SetRecordID(id);
    user->SetFirstName("Ann");
    user->SetLastName(lastName);
    user->SetDeleted(deleted);
    list.AddItem(user);
    return user;
}

// List positions run from 1 to GetCount(), both included.
std::vector<int32_t> IdsInOrder(const CItemToZazizList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetItemAt(i)->GetRecordID());
    }
    return ids;
}

// The lookups own the lists, which in turn own their users; the two raw list pointers are there
// for the tests to add and count. The received lookup is on the heap so that a test can delete it
// and then use the held one.
struct LookupPair {
    CNBLookup held;
    std::unique_ptr<CNBLookup> received = std::make_unique<CNBLookup>();
    CUserBaseList* heldUsers = new CUserBaseList;
    CUserBaseList* receivedUsers = new CUserBaseList;

    LookupPair() {
        AddUser(*heldUsers, 1, "Adams");
        AddUser(*heldUsers, 2, "Baker");
        AddUser(*heldUsers, 3, "Carter");
        AddUser(*heldUsers, 4, "Dunn");
        held.SetList(kUser, heldUsers, true);
        received->SetList(kUser, receivedUsers, true);
    }
};

// Held are 1 Adams, 2 Baker, 3 Carter and 4 Dunn. User 2 changes, 3 is received as deleted and
// goes, 9 is new. User 8 is received as deleted but was not held, so it is added with its mark
// still set. By name that gives Adams, Ames, Bakerson, Bell, Dunn.
TEST(LookupMerge, UsersAreMergedByRecordId) {
    LookupPair lookups;
    CUserBase* baker = lookups.held.FindUser(2);
    CUserBase* changed = AddUser(*lookups.receivedUsers, 2, "Bakerson");
    AddUser(*lookups.receivedUsers, 3, "Carter", true);
    CUserBase* added = AddUser(*lookups.receivedUsers, 9, "Bell");
    CUserBase* addedDeleted = AddUser(*lookups.receivedUsers, 8, "Ames", true);
    // Named twice: the second copy wins, as it would added one by one.
    CUserBase* addedAgain = AddUser(*lookups.receivedUsers, 9, "Bell");
    ASSERT_NE(baker, nullptr);

    MergeLookupIntoCache(&lookups.held, lookups.received.get());
    EXPECT_EQ(lookups.held.FindUser(2), changed);
    EXPECT_EQ(lookups.held.FindUser(3), nullptr);
    EXPECT_EQ(lookups.held.FindUser(9), addedAgain);
    EXPECT_NE(added, addedAgain);
    ASSERT_EQ(lookups.held.FindUser(8), addedDeleted);
    EXPECT_TRUE(addedDeleted->IsDeleted());
    // The changed user keeps its place; new ones go in by name.
    EXPECT_EQ(IdsInOrder(*lookups.heldUsers), (std::vector<int32_t>{1, 8, 2, 9, 4}));
    EXPECT_EQ(lookups.receivedUsers->GetCount(), 0u);
    // Besides being empty, the received list must have given up ownership, as the users now belong
    // to the held list.
    EXPECT_FALSE(lookups.receivedUsers->OwnsItems());
    // The received lookup goes as the document deletes it; the held users
    // are still whole (ASan).
    lookups.received.reset();
    CNBString name;
    EXPECT_TRUE(lookups.held.GetUserName(name, 2));
}

// Ids from -7 to 3000000 make a plain table indexed by id impractical, so matching must also work
// for sparse and negative ids. Evans and Ford sort after Dunn, which puts the new id -7 last in
// spite of being the smallest.
TEST(LookupMerge, IdsFarApartAreFoundToo) {
    LookupPair lookups;
    AddUser(*lookups.heldUsers, 3000000, "Evans");
    CUserBase* far = AddUser(*lookups.receivedUsers, 3000000, "Evans");
    AddUser(*lookups.receivedUsers, -7, "Ford");
    CUserBase* near = AddUser(*lookups.receivedUsers, 4, "Dunn");
    MergeLookupIntoCache(&lookups.held, lookups.received.get());
    EXPECT_EQ(lookups.held.FindUser(3000000), far);
    EXPECT_EQ(lookups.held.FindUser(4), near);
    EXPECT_EQ(IdsInOrder(*lookups.heldUsers), (std::vector<int32_t>{1, 2, 3, 4, 3000000, -7}));
}

TEST(LookupMerge, ListsNotOwnedAreNotMerged) {
    const struct {
        const char* what;
        bool heldLookupOwns;
        bool heldListOwns;
        bool receivedListOwns;
    } cases[] = {
        {"held lookup borrows its users", false, true, true},
        {"held users not owned by their list", true, false, true},
        {"received users not owned by their list", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LookupPair lookups;
        // Whoever does not own records still has them deleted somewhere.
        std::vector<std::unique_ptr<CItemToZaziz>> keepers;
        if (!c.heldLookupOwns) {
            // Setting the same list again with false changes who deletes it, not what it holds.
            // The test then has to delete the list itself at the end.
            lookups.held.SetList(kUser, lookups.heldUsers, false);
        }
        if (!c.heldListOwns) {
            for (ArrayIndexT i = 1; i <= lookups.heldUsers->GetCount(); ++i) {
                // The keepers take over the held users before the list is told to stop owning
                // them, so each user is still deleted exactly once.
                keepers.emplace_back(lookups.heldUsers->GetItemAt(i));
            }
            lookups.heldUsers->SetOwnsItems(false);
        }
        CUserBase* fresh = AddUser(*lookups.receivedUsers, 2, "Zeller");
        if (!c.receivedListOwns) {
            keepers.emplace_back(fresh);
            lookups.receivedUsers->SetOwnsItems(false);
        }
        MergeLookupIntoCache(&lookups.held, lookups.received.get());
        // A refused merge leaves both sides as they were: user 2 is not the received one, and the
        // received list still has its single user.
        EXPECT_NE(lookups.held.FindUser(2), fresh);
        EXPECT_EQ(lookups.receivedUsers->GetCount(), 1u);
        if (!c.heldLookupOwns) {
            // The lookup lets go of the list before it is deleted, so it is not left pointing at
            // freed memory.
            lookups.held.SetList(kUser, nullptr, false);
            delete lookups.heldUsers;
        }
    }
}

// A list moves together with its ownership flag: the priorities arrive owned, the style sheets
// lent. Types, which were not received, keep the held list, and a setting the received lookup did
// not turn on stays off.
TEST(LookupMerge, OtherMembersMoveWithTheirOwnership) {
    CNBLookup held;
    auto received = std::make_unique<CNBLookup>();
    held.SetList(NBKindCode("prio"), new CFieldItemNameList(NBKindCode("prio"), 0), true);
    auto* keptTypes = new CFieldItemNameList(NBKindCode("type"), 0);
    held.SetList(NBKindCode("type"), keptTypes, true);
    held.SetLabels(new CFieldDisplayNameList, true);

    auto* priorities = new CFieldItemNameList(NBKindCode("prio"), 0);
    priorities->AddNewItem("High", 3, 1);
    received->SetList(NBKindCode("prio"), priorities, true);
    CListStyleSheetList lentSheets;
    received->SetList(NBKindCode("styl"), &lentSheets, false);
    auto* labels = new CFieldDisplayNameList;
    received->SetLabels(labels, true);
    received->SetNameFormat(2);
    received->SetSmtpConfigured(true);
    received->SetNaturalVersionOrder(true);

    MergeLookupIntoCache(&held, received.get());
    received.reset();
    const int32_t prio = CNBLookup::ListSlotOfCode(NBKindCode("prio"));
    const int32_t styl = CNBLookup::ListSlotOfCode(NBKindCode("styl"));
    EXPECT_EQ(held.GetListInSlot(prio), priorities);
    EXPECT_TRUE(held.OwnsListInSlot(prio));
    EXPECT_NE(held.FindItem(NBKindCode("prio"), 1), nullptr);
    EXPECT_EQ(held.GetListInSlot(styl), &lentSheets);
    EXPECT_FALSE(held.OwnsListInSlot(styl));
    EXPECT_EQ(held.GetLabels(), labels);
    // What the received lookup lacked stays.
    EXPECT_EQ(held.GetListByCode(NBKindCode("type")), keptTypes);
    EXPECT_EQ(held.GetNameFormat(), 2);
    EXPECT_TRUE(held.IsSmtpConfigured());
    EXPECT_TRUE(held.UsesNaturalVersionOrder());
    EXPECT_FALSE(held.IsMapiConfigured());
    // The style sheet list is a local declared after the held lookup and is therefore destroyed
    // before it. Taking it out here keeps the lookup from pointing at a dead list.
    held.SetList(NBKindCode("styl"), nullptr, false);
}

TEST(LookupMerge, NamesOrderAsAddingTheUsersOneByOne) {
    struct User {
        int32_t id;
        const char* first;
        const char* last;
        bool deleted = false;
    };
    // Ties between held and new users and among new ones, case, names
    // above 127, empty parts, changed users, a delete, a new user named
    // twice and a new one received deleted. (A change that moves a user
    // out of order leaves it in place, so the list is no longer sorted and
    // AddItem's search is no reference there.)
    const std::vector<User> held = {
        {1, "Ann", "Doe"},       {2, "Ann", "Doe"},   {3, "ann", "DOE"},
        {4, "", "\xC9mile"},     {5, "Bob", "Adams"}, {6, "", ""},
        {7, "Ann", ""},          {8, "Zed", "Young"}, {9, "Ann", "Doe Jr"},
        {10, "Ann", "\xE9mile"},
    };
    // Eleven different ids: 8 and 1 change held users, 9 deletes one, and the other eight are new,
    // with 20 sent twice and 25 already deleted. Ten held users less one plus eight new ones leave
    // 17.
    const std::vector<User> received = {
        {20, "ANN", "doe"}, {8, "Zoe", "Zimmer"},    {21, "Ann", "Doe"}, {9, "", "", true},
        {1, "ANN", "DOE"},  {22, "", "\xC9MILE"},    {23, "", ""},       {24, "Ann", "Doe,"},
        {20, "ANN", "doe"}, {25, "Al", "Doe", true}, {26, "Ann", ""},    {27, "A", "Doe"},
    };
    for (const int16_t order : {kNameOrderFirstLast, kNameOrderLastFirst}) {
        SCOPED_TRACE(order);
        const auto make = [](const User& u) {
            auto* user = new CUserBase;
            user->SetRecordID(u.id);
            user->SetFirstName(u.first);
            user->SetLastName(u.last);
            user->SetDeleted(u.deleted);
            return user;
        };
        // The lookup owns the list, so the pointer answered is good for as long as that lookup
        // lives.
        const auto fill = [&](CNBLookup& lookup, const std::vector<User>& from) {
            lookup.SetNameFormat(order);
            auto* list = new CUserBaseList;
            lookup.SetList(kUser, list, true);
            for (const User& u : from) {
                list->AddItem(make(u));
            }
            return list;
        };
        // The old way: changes in place, deletes dropped, each new user
        // (its last copy) added by AddItem in the order it first came.
        CNBLookup expected;
        CUserBaseList* one = fill(expected, held);
        CNBLookup lookup;
        CUserBaseList* users = fill(lookup, held);
        ASSERT_EQ(IdsInOrder(*one), IdsInOrder(*users));
        auto fresh = std::make_unique<CNBLookup>();
        CUserBaseList* freshUsers = fill(*fresh, received);
        // Arrival order is the received list's order.
        std::vector<const CUserBase*> newUsers;
        for (ArrayIndexT r = 1; r <= freshUsers->GetCount(); ++r) {
            const auto* u = static_cast<const CUserBase*>(freshUsers->GetItemAt(r));
            const auto sameId = [u](const CItemToZaziz* x) {
                return x->GetRecordID() == u->GetRecordID();
            };
            const auto known = std::find_if(newUsers.begin(), newUsers.end(), sameId);
            if (known != newUsers.end()) {
                *known = u;
                // A later copy of a new user takes the place of the earlier one in newUsers, so
                // the user counts from where it first came but with its last data.
                continue;
            }
            CItemToZaziz* was = nullptr;
            ArrayIndexT at = 0;
            for (ArrayIndexT i = 1; i <= one->GetCount() && !was; ++i) {
                if (sameId(one->GetItemAt(i))) {
                    was = one->GetItemAt(i);
                    at = i;
                }
            }
            // Being unknown is tested before being deleted. That is why 25, new and already marked
            // deleted, is added, while 9, which is held, is removed.
            if (!was) {
                newUsers.push_back(u);
            } else if (u->IsDeleted()) {
                // This takes the user out of the list without deleting it; the next line does
                // that.
                one->DeleteItem(was, false);
                delete was;
            } else {
                delete was;
                // The place still holds the address of the user just deleted, so it is overwritten
                // at once. A copy goes in because the received list still owns `u` and the merge
                // below hands that one over.
                one->SetValueAt(at, reinterpret_cast<ListValue>(u->CreateCopy().release()));
            }
        }
        for (const CUserBase* u : newUsers) {
            one->AddItem(u->CreateCopy().release());
        }
        MergeLookupIntoCache(&lookup, fresh.get());
        EXPECT_EQ(IdsInOrder(*users), IdsInOrder(*one));
    }
}

TEST(LookupMerge, NullLookupsDoNothing) {
    LookupPair lookups;
    MergeLookupIntoCache(&lookups.held, nullptr);
    MergeLookupIntoCache(nullptr, lookups.received.get());
    // Merging a lookup into itself must be caught: moving users out of the received list would
    // otherwise empty the held one, since they are the same.
    MergeLookupIntoCache(&lookups.held, &lookups.held);
    EXPECT_EQ(IdsInOrder(*lookups.heldUsers), (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
