/*
 * Drives user sessions through request objects and checks the status of the answers, the working
 * copy a session edits, the locks in the cache and what the cache holds after a reload. An edit
 * starts with a load, which puts a copy of the list into the session and locks the record; the
 * steps then change only that copy, and a save moves it to the cache, or to the field definition
 * being edited, while a cancel drops it. The fixture's helpers build the requests and read the
 * lists back. Sessions that the manager counts can take the administrator lock when they are
 * alone, which decides whether deleting is allowed.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "messages/fields/field_default_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/items/record_lock.h"
#include "server/sessions/audit_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"
#include "serverbase/tables/field_tables.h"

namespace nb_user_session_test {

namespace {

// Add, Delete and Edited are tied to this list; a test on another list has to build its requests
// with PopupRequest itself.
const int32_t kPrio = NBKindCode("prio");

// The base class is tested at compile time, so request types without m_nItem, such as the load and
// the save, can use the same helper. For those types an item passed in is silently ignored.
template <class Request>
std::unique_ptr<Request> PopupRequest(int32_t code, int32_t item = 0) {
    auto request = std::make_unique<Request>();
    request->m_nListCode = code;
    if constexpr (std::is_base_of_v<CNBPopupItemRequest, Request>) {
        request->m_nItem = item;
    }
    return request;
}

// Names of the live values in list order, then "|" and the deleted ones
// with the order their records move to.
std::string Shape(const CFieldItemNameEditObjList& list) {
    // With A and B live and C deleted in favour of position 2, the result is "A,B | C>2"; with
    // nothing deleted it ends in " |". List positions start at 1.
    std::string live;
    std::string deleted;
    int32_t order = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CFieldItemNameEditObj* item = list.GetEditObjAt(i);
        if (item->IsDeleted()) {
            deleted += " " + std::string(item->GetName().GetText()) + ">" +
                       std::to_string(item->GetReassignTo());
        } else {
            live += (live.empty() ? "" : ",") + std::string(item->GetName().GetText());
            // Live values must be numbered 1, 2, 3 without gaps, and deleted ones don't use up a
            // number. Every call of Shape therefore also checks the orders, even when its text is
            // thrown away.
            EXPECT_EQ(item->GetOrder(), ++order) << item->GetName().GetText();
        }
    }
    return live + " |" + deleted;
}

}  // namespace

// On a project of either back end; what a save stores comes back after a
// reload.
class ValueListTest : public NBAuditSessionTest {
protected:
    // The counted sessions go first, while everything the base fixture set up still exists. A test
    // may already have called EndCounted; the second call then finds an empty vector and does
    // nothing.
    void TearDown() override {
        EndCounted();
        NBAuditSessionTest::TearDown();
    }
    // A Windows client's session of the user with the rights of these
    // editors (value lists, the version list, labels).
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16) {
        return NBAuditSessionTest::LoggedOn(userId, low16, false, {29, 93, 118});
    }
    // Counted by the session manager, so that a lone session takes the
    // administrator lock; the fixture keeps it.
    CNBUserSession* Counted(int32_t userId, int32_t low16) {
        // The fixture owns the session and hands out a plain pointer, which is valid until
        // EndCounted. Callers must not delete it or use it after that.
        m_managed.push_back(LoggedOn(userId, low16));
        CNBUserSession* session = m_managed.back().get();
        session->SetUserSessionMgr(&m_manager);
        EXPECT_TRUE(m_manager.Add(session));
        return session;
    }
    // Each session is taken out of the manager before it is destroyed, since the manager was given
    // plain pointers.
    void EndCounted() {
        for (const auto& session : m_managed) {
            m_manager.Remove(session.get());
        }
        m_managed.clear();
    }
    std::unique_ptr<CNBResponseLoadEditPopupList> Load(CNBUserSession& session, int32_t code) {
        auto request = PopupRequest<CNBRequestLoadEditPopupList>(code);
        return Typed<CNBResponseLoadEditPopupList>(session.HandleRequest(*request));
    }
    // Keeps only the status; a test that needs the message or another field of the answer calls
    // HandleRequest directly.
    template <class Request>
    uint8_t Step(CNBUserSession& session, const std::unique_ptr<Request>& request) {
        return session.HandleRequest(*request)->GetStatus();
    }
    // The position travels as the request's item. The tests rely on out-of-range positions being
    // pulled to the nearest end: 0 puts the value first and 999 puts it last.
    uint8_t Add(CNBUserSession& session, int32_t position, const char* name) {
        auto request = PopupRequest<CNBRequestAddEditPopupList>(kPrio, position);
        request->m_strName = name;
        return Step(session, request);
    }
    // Both numbers are list positions starting at 1: the value to delete and the one its records
    // move to.
    uint8_t Delete(CNBUserSession& session, int32_t index, int32_t replacement) {
        auto request = PopupRequest<CNBRequestDeleteEditPopupList>(kPrio, index);
        request->m_nReplacement = replacement;
        return Step(session, request);
    }
    // Needs a preceding successful load. After a save or a cancel GetCachedListFor gives null,
    // which must not be dereferenced here.
    CFieldItemNameEditObjList& Edited(CNBUserSession& session) {
        return *static_cast<CFieldItemNameEditObjList*>(session.GetCachedListFor(kPrio, 0));
    }
    // The cache's live values in order.
    std::vector<std::string> CachedNames(int32_t code) {
        CFieldItemNameList* list = nullptr;
        Cache().GetFieldItemListForType(list, code);
        std::vector<std::string> names;
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            if (!list->GetItemNameAt(i)->IsDeleted()) {
                names.emplace_back(list->GetItemNameAt(i)->GetName().GetText());
            }
        }
        return names;
    }

    // Declared before the sessions so that it is destroyed after them, as they keep a pointer to
    // it.
    CNBUserSessionMgr m_manager;
    std::vector<std::unique_ptr<CNBUserSession>> m_managed;
};

// The web editor's steps on the session's copy, then the save: the cache
// holds the edited list and the locks are given back.
TEST_P(ValueListTest, TheWebEditorsStepsChangeTheCopyAndTheSaveStoresIt) {
    auto session = Counted(m_project.AdaId(), 0x11);
    auto loaded = Load(*session, kPrio);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(loaded->m_nHold, 'Y');
    EXPECT_EQ(loaded->m_nEditMode, kConfigEditModeChange);
    // A percent sign left in the title would mean a placeholder of its format was not filled in.
    EXPECT_EQ(std::string(loaded->m_strTitle.GetText()).find('%'), std::string::npos)
        << loaded->m_strTitle.GetText();
    EXPECT_NE(std::string(loaded->m_strTitle.GetText()).find("Priorities"), std::string::npos);
    ASSERT_TRUE(loaded->m_items);
    // The answer points at the session's own working copy, so the steps below can be watched
    // through the reference taken from Edited.
    EXPECT_EQ(loaded->m_items.Get(), &Edited(*session));
    EXPECT_EQ(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());

    CFieldItemNameEditObjList& list = Edited(*session);
    // Taken before any step, as the later positions are worked out from it: two values are added,
    // so the last one sits at count + 2.
    const size_t count = list.GetCount();
    ASSERT_GE(count, 2u);
    const std::string first = list.GetEditObjAt(1)->GetName().GetText();
    const std::string second = list.GetEditObjAt(2)->GetName().GetText();

    EXPECT_EQ(Add(*session, 0, "Alpha"), 0);
    EXPECT_EQ(Add(*session, 999, "Omega"), 0);
    // The refused add must leave the list as it was; otherwise Omega would no longer be at count +
    // 2 below.
    EXPECT_EQ(Add(*session, 3, first.c_str()), 86) << "a live value's name";
    EXPECT_EQ(std::string(list.GetEditObjAt(1)->GetName().GetText()), "Alpha");
    EXPECT_EQ(std::string(list.GetEditObjAt(count + 2)->GetName().GetText()), "Omega");

    // Moving renames too; a live value's name is refused.
    auto move = PopupRequest<CNBRequestMoveEditPopupList>(kPrio, 1);
    // Alpha is at position 1 and goes to 3. The first try fails on the name and must not move it
    // either, because the second try again addresses it at position 1.
    move->m_nNewIndex = 3;
    move->m_strNewName = second.c_str();
    EXPECT_EQ(Step(*session, move), 86);
    move->m_strNewName = "Beta";
    EXPECT_EQ(Step(*session, move), 0);
    EXPECT_EQ(std::string(list.GetEditObjAt(3)->GetName().GetText()), "Beta");
    // Three past the end, as the list now has count + 2 entries.
    move->m_nItem = static_cast<int32_t>(count + 5);
    EXPECT_EQ(Step(*session, move), 6);

    // Omega goes to Beta's place; then Beta goes to the first value's: Omega
    // follows on. A deleted value's name may be used again.
    const int32_t omega = static_cast<int32_t>(count + 2);
    // The same request is sent before and after Omega's deletion. Its answer turns from 0 to 1
    // once a deleted value points at position 3.
    auto check = PopupRequest<CNBRequestDeleteCheckPopupList>(kPrio, 3);
    auto inUse = Typed<CNBResponseDeleteCheckPopupList>(session->HandleRequest(*check));
    EXPECT_EQ(inUse->m_nValue, 0);
    EXPECT_EQ(Delete(*session, omega, 3), 0);
    EXPECT_EQ(Typed<CNBResponseDeleteCheckPopupList>(session->HandleRequest(*check))->m_nValue, 1);
    EXPECT_EQ(Delete(*session, 3, 1), 0);
    // Both positions are checked: first the value to delete doesn't exist, then its replacement
    // doesn't. This relies on the list having fewer than 99 entries.
    EXPECT_EQ(Delete(*session, 99, 0), 6);
    EXPECT_EQ(Delete(*session, 1, 99), 6);
    EXPECT_EQ(Add(*session, 1, "Omega"), 0);
    // Beta's deletion sends both Beta and the earlier Omega to position 1. The new Omega is then
    // inserted at 1 and pushes that value to 2, so both targets must follow it to 2. Deleted
    // values are listed in the order they were deleted.
    const std::string shape = Shape(list);
    EXPECT_NE(shape.find("| Omega>2 Beta>2"), std::string::npos) << shape;

    auto sort = PopupRequest<CNBRequestSortEditPopupList>(kPrio, 1);
    EXPECT_EQ(Step(*session, sort), 0);
    std::vector<std::string> sorted;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (!list.GetEditObjAt(i)->IsDeleted()) {
            sorted.emplace_back(list.GetEditObjAt(i)->GetName().GetText());
        }
    }
    // The order ignores case, so the comparison must too; std::is_sorted with a plain string
    // compare would put all capitals first.
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    })) << Shape(list);
    Shape(list);  // orders follow the sorted list

    // The working copy ends with a successful save, so list must not be read from here on. The
    // names in sorted are separate strings and stay usable.
    auto save = PopupRequest<CNBRequestSaveEditPopupList>(kPrio);
    auto saved = session->HandleRequest(*save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(CachedNames(kPrio), sorted);
    EXPECT_EQ(session->GetCachedListFor(kPrio, 0), nullptr);
    EXPECT_FALSE(Cache().IsRecordLockedBy(1, kPrio, session->GetSessionID()));
    EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
    // Ends the sessions before the reload, which leaves the session pointer dangling; only the
    // cache is looked at afterwards.
    EndCounted();
    Reload();
    EXPECT_EQ(CachedNames(kPrio), sorted) << "reloaded";
}

// Another session on the project: the editor holds the record lock but not
// the administrator lock, so only deleting is refused; a third session sees
// the list as another's.
TEST_P(ValueListTest, WithoutTheAdministratorLockDeletingIsRefusedAndOthersSeeTheHolder) {
    auto session = Counted(m_project.AdaId(), 0x11);
    // Logged on before the first load, so that the manager counts two sessions and the editor is
    // not alone when it asks for the list.
    auto other = Counted(m_project.BobId(), 0x22);
    ASSERT_EQ(Load(*session, kPrio)->GetStatus(), 0);
    // The list can be edited, yet m_nHold is 0 where a lone session gets 'Y'.
    EXPECT_EQ(Load(*session, kPrio)->m_nHold, 0);
    EXPECT_EQ(Add(*session, 1, "Gamma"), 0);
    auto sort = PopupRequest<CNBRequestSortEditPopupList>(kPrio, 2);
    EXPECT_EQ(Step(*session, sort), 0);
    auto refused = session->HandleRequest(*PopupRequest<CNBRequestDeleteEditPopupList>(kPrio, 1));
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_TRUE(refused->GetMessageText().IsEmpty());
    // Even asking whether a value may be deleted is refused without the administrator lock, with
    // the same status as the deletion.
    EXPECT_EQ(Step(*session, PopupRequest<CNBRequestDeleteCheckPopupList>(kPrio, 1)), 16);

    // Keeps the value-list right, so that the next answer is about the lock and not about a
    // missing right.
    GrantOnly(*other, {29});
    auto seen = Load(*other, kPrio);
    EXPECT_EQ(seen->GetStatus(), 22);
    EXPECT_EQ(seen->m_nLocked, 'Y');
    EXPECT_FALSE(seen->m_strLockText.IsEmpty());
    // Its copy is view only: steps and the save are refused.
    EXPECT_EQ(Add(*other, 1, "Delta"), 16);
    EXPECT_EQ(Step(*other, PopupRequest<CNBRequestSaveEditPopupList>(kPrio)), 5);

    // The list is still locked by the first session, but the answer changes from 22 to 5: the
    // missing right is reported ahead of the lock.
    GrantOnly(*other, {});
    EXPECT_EQ(Load(*other, kPrio)->GetStatus(), 5);
    // A cancel that names no list succeeds, even for a user without rights.
    CNBRequestCancelEditPopupList none;
    EXPECT_EQ(other->HandleRequest(none)->GetStatus(), 0);

    // A cancel drops the copy and its lock.
    CNBRequestCancelEditPopupList cancel;
    cancel.m_nValue = kPrio;
    EXPECT_EQ(session->HandleRequest(cancel)->GetStatus(), 0);
    EXPECT_EQ(session->GetCachedListFor(kPrio, 0), nullptr);
    EXPECT_FALSE(Cache().IsRecordLockedBy(1, kPrio, session->GetSessionID()));
    // With no working copy a step gets 16, and a code that belongs to no list gets the same
    // answer.
    EXPECT_EQ(Step(*session, PopupRequest<CNBRequestSortEditPopupList>(kPrio, 1)), 16);
    EXPECT_EQ(Step(*session, PopupRequest<CNBRequestSortEditPopupList>(NBKindCode("xxxx"), 1)), 16);
}

// The Windows client's whole list: fetched with the lock (exclusive when
// alone), another session gets the holder's lock, and the save needs the
// lock, the right and a value-list code.
TEST_P(ValueListTest, TheWholeListIsFetchedWithItsLockAndSavedByItsHolder) {
    auto session = Counted(m_project.AdaId(), 0x11);
    CNBRequestGetFieldItemNameEditObjList get;
    get.SetCode(NBKindCode("dfct"));
    EXPECT_EQ(session->HandleRequest(get)->GetStatus(), 11);
    get.SetCode(kPrio);
    auto got = Typed<CNBRequestGetFieldItemNameEditObjListResp>(session->HandleRequest(get));
    ASSERT_EQ(got->GetStatus(), 0);
    EXPECT_TRUE(got->GetExactUseMarks());
    // The holder gets the values and no lock object; a lock in the answer means that somebody else
    // has the list.
    EXPECT_EQ(got->GetLock(), nullptr);
    ASSERT_NE(got->GetValues().GetOwnedList(), nullptr);
    EXPECT_EQ(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());

    // Not given to the manager, so the first session still counts as the only one.
    auto other = LoggedOn(m_project.BobId(), 0x22);
    GrantOnly(*other, {29});
    auto refused = Typed<CNBRequestGetFieldItemNameEditObjListResp>(other->HandleRequest(get));
    // The status is 0 although no values come back, so a caller has to look at the lock to notice
    // the refusal.
    EXPECT_EQ(refused->GetStatus(), 0);
    EXPECT_EQ(refused->GetValues().GetList(), nullptr);
    ASSERT_NE(refused->GetLock(), nullptr);
    EXPECT_EQ(refused->GetLock()->GetSessionId(), session->GetSessionID());

    // Ownership passes from the answer to the test, which changes the list and sends it several
    // times.
    std::unique_ptr<CFieldItemNameEditObjList> list = got->GetValues().ReleaseList();
    list->GetEditObjAt(1)->SetName("Renamed");
    // SetList takes over the list it is given, so each attempt sends a fresh copy and the edited
    // list survives for the next one.
    auto saveWith = [&](CNBUserSession& by, int32_t code, const CFieldItemNameEditObjList& values) {
        CNBRequestSaveFieldItemNameEditObjList save;
        auto copy = std::make_unique<CFieldItemNameEditObjList>(values.GetItemKind(), 0);
        values.CopyTo(*copy, true);
        save.GetValues().SetList(code, std::move(copy));
        return by.HandleRequest(save);
    };
    EXPECT_EQ(saveWith(*session, NBKindCode("vrsn"), *list)->GetStatus(), 11)
        << "a code other than the list's";
    // This user has the right but not the lock and gets 12. With the right taken away as well the
    // answer is 5, so the right is checked before the lock.
    auto notLocked = saveWith(*other, kPrio, *list);
    EXPECT_EQ(notLocked->GetStatus(), 12);
    EXPECT_STREQ(notLocked->GetMessageText().GetText(), "Record not locked error.");
    GrantOnly(*other, {});
    EXPECT_EQ(saveWith(*other, kPrio, *list)->GetStatus(), 5);
    // Succeeds after the failed attempts, which must therefore have left the holder's lock in
    // place.
    ASSERT_EQ(saveWith(*session, kPrio, *list)->GetStatus(), 0);
    const std::vector<std::string> saved = CachedNames(kPrio);
    EXPECT_EQ(saved.front(), "Renamed");
    EXPECT_FALSE(Cache().IsRecordLockedBy(1, kPrio, session->GetSessionID()));
    EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
    other.reset();
    EndCounted();
    Reload();
    EXPECT_EQ(CachedNames(kPrio), saved) << "reloaded";
}

// A custom pop-up field's values edited from the custom field definitions
// being edited: the working copy takes the steps and the save puts it into
// the definition, whose editing goes on.
TEST_P(ValueListTest, ACustomFieldsValuesGoIntoTheEditedDefinition) {
    auto session = LoggedOn(m_project.AdaId(), 0x11);
    auto* fields = static_cast<CNBFieldDefinitionListEditObj*>(
        session->SetEditingObject(NBKindCode("cudf"), 0, true));
    ASSERT_NE(fields, nullptr);
    // The definition belongs to the edited list, so the pointer is good only while that list stays
    // in editing; the end of the test checks that it does.
    CNBFieldDefinition* made =
        fields->CreateDefinition(kRecordKindDefect, 0, 399, "Z_AREA", 0, "Area", "Area of work", "",
                                 kFieldControlPopup, 0, false, false, true, 0, 255, 1, true);
    session->UnlockDbCache();
    const int32_t dfct = NBKindCode("dfct");
    auto load = PopupRequest<CNBRequestLoadEditPopupList>(dfct);
    // The code only says that the field belongs to defects; the position picks which custom field
    // is meant, and every request for its values has to carry it.
    load->m_nFieldPosition = 399;
    auto loaded = Typed<CNBResponseLoadEditPopupList>(session->HandleRequest(*load));
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_STREQ(loaded->m_strTitle.GetText(), "Area");
    // The definition was made as "Z_AREA"; the field code comes back without the "Z_".
    EXPECT_STREQ(loaded->m_strFieldCode.GetText(), "AREA");
    load->m_nFieldPosition = 398;
    EXPECT_EQ(session->HandleRequest(*load)->GetStatus(), 7) << "no such custom field";

    auto add = PopupRequest<CNBRequestAddEditPopupList>(dfct, 1);
    add->m_nFieldPosition = 399;
    add->m_strName = "North";
    auto other = PopupRequest<CNBRequestAddEditPopupList>(dfct, 1);
    other->m_nFieldPosition = 398;
    other->m_strName = "South";
    EXPECT_EQ(Step(*session, other), 16) << "no working copy of that field";
    load->m_nFieldPosition = 399;
    ASSERT_EQ(session->HandleRequest(*load)->GetStatus(), 0);
    EXPECT_EQ(Step(*session, add), 0);
    // The step changed the working copy alone; North reaches the definition only with the save
    // below.
    ASSERT_EQ(made->GetItemList()->GetCount(), 0u) << "the definition waits for the save";

    auto save = PopupRequest<CNBRequestSaveEditPopupList>(dfct);
    save->m_nFieldPosition = 399;
    // These texts are sent along with the values, but only the values are taken over here; the
    // save still succeeds.
    save->m_strName = "Region";
    save->m_strLongLabel = "Region of work";
    save->m_strCode = "region";
    auto saved = session->HandleRequest(*save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    ASSERT_EQ(made->GetItemList()->GetCount(), 1u);
    EXPECT_STREQ(made->GetItemList()->GetItemNameAt(1)->GetName().GetText(), "North");
    // Without the administrator lock the definition keeps its texts.
    EXPECT_STREQ(made->GetShortName().GetText(), "Area");
    // The save ends the working copy of the values but not the editing of the definitions, which
    // must still be the same object.
    EXPECT_EQ(session->GetCachedListFor(NBKindCode("cudf"), 0), fields);
    EXPECT_EQ(Step(*session, add), 16) << "the working copy is gone";
}

// Labels follow the same pattern as value lists: the first session to fetch them gets the lock, a
// second one gets the holder's lock instead, and a save needs the lock. The saved text must be in
// the cache at once and again after a reload.
TEST_P(ValueListTest, FieldLabelsAreHandedOutUnderTheirLockAndSaved) {
    auto session = LoggedOn(m_project.AdaId(), 0x11);
    auto other = LoggedOn(m_project.BobId(), 0x22);
    GrantOnly(*other, {118});
    CNBRequestGetFieldDisplayNameList get;
    auto labels = Typed<CNBRequestGetFieldDisplayNameListResp>(session->HandleRequest(get));
    ASSERT_EQ(labels->GetStatus(), 0);
    ASSERT_TRUE(labels->m_labels);
    EXPECT_GT(labels->m_labels->GetCount(), 0u);
    auto refused = Typed<CNBRequestGetFieldDisplayNameListResp>(other->HandleRequest(get));
    EXPECT_FALSE(refused->m_labels);
    ASSERT_TRUE(refused->m_recordLock);
    EXPECT_EQ(refused->m_recordLock->GetSessionId(), session->GetSessionID());

    // The web page's copy of another's labels says who holds them.
    CNBRequestLoadEditFieldDisplayNameList load;
    auto page = Typed<CNBRequestLoadEditFieldDisplayNameListResp>(other->HandleRequest(load));
    EXPECT_EQ(page->GetStatus(), 0);
    EXPECT_EQ(page->m_nLocked, 'Y');
    EXPECT_TRUE(page->m_labels);

    // Sends a list with a single label, which the request owns, so each call builds a new one.
    auto saveBy = [](CNBUserSession& by, const char* text) {
        CNBRequestSaveFieldDisplayNameList save;
        auto changed = std::make_unique<CFieldDisplayNameList>();
        changed->AddLabel(26008, text);
        save.m_labels.Own(std::move(changed));
        return by.HandleRequest(save)->GetStatus();
    };
    EXPECT_EQ(saveBy(*other, "Kind"), 12) << "without the lock";
    EXPECT_EQ(saveBy(*session, "Kind"), 0);
    EXPECT_STREQ(Cache().GetFieldDisplayNames().GetDisplayName(26008)->GetText(), "Kind");
    // A save without a list gets 11, even from the session that saved successfully just before.
    CNBRequestSaveFieldDisplayNameList empty;
    EXPECT_EQ(session->HandleRequest(empty)->GetStatus(), 11);
    GrantOnly(*other, {});
    EXPECT_EQ(other->HandleRequest(get)->GetStatus(), 5);
    EXPECT_EQ(other->HandleRequest(load)->GetStatus(), 5);
    // Both sessions end before the reload, so the text found afterwards doesn't depend on either
    // of them.
    session.reset();
    other.reset();
    Reload();
    EXPECT_STREQ(Cache().GetFieldDisplayNames().GetDisplayName(26008)->GetText(), "Kind")
        << "reloaded";
}

// TEST_P only defines the cases; they run once the suite is instantiated with its parameters.
NB_BOTH_BACK_ENDS(ValueListTest);

// The group's rights, on the seeded project.
class SessionSecurityTest : public UserSessionTest {};

// Compares the answer with the group record in the cache, then points the user at a group that
// doesn't exist. The session stays logged on throughout, so its rights must be worked out from the
// user's current group and not kept from the logon.
TEST_F(SessionSecurityTest, SecurityAndRenamableFieldsComeFromTheUsersGroup) {
    auto session = LoggedOn(0, 0, 0x11);
    CNBRequestGetSessionSecurityAndRenamableFields get;
    auto answer =
        Typed<CNBRequestGetSessionSecurityAndRenamableFieldsResp>(session->HandleRequest(get));
    ASSERT_EQ(answer->GetStatus(), 0);
    auto* group = static_cast<CUserGroup*>(
        Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(answer->m_deniedCommands.GetCount(), group->GetDeniedCommands().GetCount());
    EXPECT_GT(answer->m_fieldDisplayNames.GetCount(), 0u);

    // No group has this id, so the request fails with 17 and the session is left without the
    // right.
    User(0)->SetGroupId(987654);
    answer = Typed<CNBRequestGetSessionSecurityAndRenamableFieldsResp>(session->HandleRequest(get));
    EXPECT_EQ(answer->GetStatus(), 17);
    EXPECT_FALSE(session->HasSecurityRight(29)) << "the session's rights follow the group";
}

}  // namespace nb_user_session_test
