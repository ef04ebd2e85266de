// The roads that save required fields, defaults and field relationships,
// each load with its save, on a project of either back end: what the save
// leaves in the cache comes back from a fresh load, and the lock it ends
// lets another session in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/fields/field_default_messages.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/users/user.h"
#include "server/sessions/audit_session_test_support.h"

namespace nb_user_session_test {
namespace {

using nb_nimbra_test::NBBackEnd;

class FieldConfigSavesTest : public NBAuditSessionTest {
protected:
    // A session of the user holding the rights of these editors: the web
    // gateway's or the Windows client's.
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16, bool web) {
        return NBAuditSessionTest::LoggedOn(userId, low16, web, {105, 119});
    }
    CNBString EncodedNameOf(int32_t userId) {
        CNBString name;
        static_cast<const CUser*>(Cache().GetUserList().FindItemByRecordID(userId))
            ->GetDisplayName(name);
        name.EncodeHtmlChars();
        return name;
    }
    const CNBFieldDefinition* CachedField(int32_t key) {
        return Cache().GetFieldDefinitions().FindFieldByKey(kItemKindDefect, key);
    }
    const CRelationalFieldRecord* CachedRelationship(int32_t parent, int32_t child) {
        const CRelationalFieldRecordList& list = Cache().GetFieldRelationships();
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            const CRelationalFieldRecord* relationship = list.GetAt(i);
            if (relationship->GetParentFieldKey() == parent &&
                relationship->GetChildFieldKey() == child) {
                return relationship;
            }
        }
        return nullptr;
    }
    // A second session's 215 (or 127): the list when the lock was free.
    bool TakesFieldDefaults(CNBUserSession& session) {
        CNBRequestGetFieldDefListForReqFldsDefValsEdit get;
        get.m_nValue = kItemKindDefect;
        auto got =
            Typed<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(session.HandleRequest(get));
        return got != nullptr && got->GetStatus() == 0 && got->m_definitions;
    }
    bool TakesRelationships(CNBUserSession& session) {
        CNBRequestGetFieldRelationships get;
        auto got = Typed<CNBRequestGetFieldRelationshipsResp>(session.HandleRequest(get));
        return got != nullptr && got->GetStatus() == 0 && !got->m_recordLock;
    }
};

TEST_P(FieldConfigSavesTest, WebDefaultsEditCopiesMarkedSettingsAndSavesThem) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, true);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, true);
    CNBRequestLoadEditFieldDefaultList load;
    load.m_nFieldGroup = kFieldGroupGeneral;
    auto loaded = Typed<CNBResponseLoadEditFieldDefaultList>(ada->HandleRequest(load));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    ASSERT_TRUE(loaded->m_fieldGroups);
    CNBString general;
    EXPECT_TRUE(loaded->m_fieldGroups->GetTextForId(kFieldGroupGeneral, general));
    EXPECT_STREQ(general.GetText(), "General Fields");
    ASSERT_TRUE(loaded->m_definitions);
    ASSERT_GE(loaded->m_definitions->GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= loaded->m_definitions->GetCount(); ++i) {
        EXPECT_NE(loaded->m_definitions->GetDefinitionAt(i)->GetItemList(), nullptr);
    }

    // Another session sees who edits them.
    auto refused = Typed<CNBResponseLoadEditFieldDefaultList>(bob->HandleRequest(load));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetStatus(), 22);
    EXPECT_EQ(refused->m_nLocked, kConfigLockedElsewhere);
    EXPECT_STREQ(refused->m_strLockText.GetText(), EncodedNameOf(m_project.AdaId()).GetText());
    EXPECT_FALSE(refused->m_definitions);

    // The first definition marked changed, the second changed but unmarked.
    const CNBFieldDefinition* marked = loaded->m_definitions->GetDefinitionAt(1);
    const CNBFieldDefinition* unmarked = loaded->m_definitions->GetDefinitionAt(2);
    const int32_t markedKey = marked->GetFieldKey();
    const int32_t unmarkedKey = unmarked->GetFieldKey();
    const bool markedRequired = !marked->IsRequired();
    const bool unmarkedRequired = unmarked->IsRequired();
    CNBRequestUpdateFieldDefaultList update;
    auto sent = std::make_unique<CNBFieldDefinitionListEditObj>();
    for (const CNBFieldDefinition* definition : {marked, unmarked}) {
        auto copy = static_cast<const CNBFieldDefinitionEditObj*>(definition)->Clone();
        copy->SetEdtReqDflt(definition == marked);
        copy->SetRequired(!definition->IsRequired());
        copy->SetDefaultVal(7);
        sent->AddDefinition(copy.release());
    }
    update.m_definitions.Own(std::move(sent));
    EXPECT_EQ(bob->HandleRequest(update)->GetStatus(), 22) << "bob may only view them";
    EXPECT_EQ(ada->HandleRequest(update)->GetStatus(), 0);

    CNBRequestSaveEditFieldDefaultList save;
    EXPECT_EQ(ada->HandleRequest(save)->GetStatus(), 0);
    EXPECT_EQ(ada->HandleRequest(update)->GetStatus(), 12) << "the save ends the editing";
    EXPECT_TRUE(TakesFieldDefaults(*bob)) << "the save gives the lock back";
    ada.reset();
    bob.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        ASSERT_NE(CachedField(markedKey), nullptr);
        EXPECT_EQ(CachedField(markedKey)->IsRequired(), markedRequired);
        EXPECT_EQ(CachedField(markedKey)->GetDefaultVal(), 7);
        EXPECT_EQ(CachedField(unmarkedKey)->IsRequired(), unmarkedRequired);
        Reload();
    }
}

TEST_P(FieldConfigSavesTest, WholeDefaultsSaveNeedsTheLockAndStoresTheList) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, false);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, false);
    CNBRequestGetFieldDefListForReqFldsDefValsEdit get;
    get.m_nValue = kItemKindDefect;
    auto got = Typed<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(ada->HandleRequest(get));
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->GetStatus(), 0);
    ASSERT_TRUE(got->m_definitions);
    EXPECT_FALSE(got->m_lock);
    ASSERT_GT(got->m_definitions->GetCount(), 0u);

    auto held = Typed<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(bob->HandleRequest(get));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetStatus(), 0);
    EXPECT_FALSE(held->m_definitions);
    ASSERT_TRUE(held->m_lock);
    EXPECT_EQ(held->m_lock->GetUserId(), m_project.AdaId());

    // Bob holds no lock: his whole save is refused and changes nothing.
    CNBFieldDefinition* first = got->m_definitions.GetOwned()->GetDefinitionAt(1);
    const int32_t key = first->GetFieldKey();
    const bool required = !first->IsRequired();
    first->SetRequired(required);
    CNBRequestSaveReqFldsDefValsEdit save;
    save.m_definitions.Own(got->m_definitions.Release());
    save.m_nSaveFlags = kFieldSettingsPart;
    std::unique_ptr<CNBRequestResponse> answer = bob->HandleRequest(save);
    EXPECT_EQ(answer->GetStatus(), 12);
    EXPECT_STREQ(answer->GetMessageText().GetText(), "Record not locked error.");
    EXPECT_NE(CachedField(key)->IsRequired(), required);

    EXPECT_EQ(ada->HandleRequest(save)->GetStatus(), 0);
    EXPECT_TRUE(TakesFieldDefaults(*bob)) << "the save gives the lock back";
    CNBRequestSaveReqFldsDefValsEdit empty;
    EXPECT_EQ(bob->HandleRequest(empty)->GetStatus(), 11);
    ada.reset();
    bob.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        EXPECT_EQ(CachedField(key)->IsRequired(), required);
        Reload();
    }
}

TEST_P(FieldConfigSavesTest, WebRelationshipEditAddsARuleAndSavesIt) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, true);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, true);
    CNBRequestLoadFormFieldRelationships form;
    auto shown = Typed<CNBRequestLoadFormFieldRelationshipsResp>(ada->HandleRequest(form));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetStatus(), 0);
    ASSERT_TRUE(shown->m_parentFields && shown->m_childFields);
    ASSERT_GT(shown->m_parentFields->GetCount(), 0);
    ASSERT_GT(shown->m_childFields->GetCount(), 0);
    EXPECT_EQ(shown->m_parentFields->GetSelection(), 1) << "no parent asked: the first";
    // A parent and a child that have values, the parent asked for.
    auto valueCount = [this](int32_t key) {
        CNBDropdownData values;
        Cache().GetLookup().FillFieldValueDropdown(values, key, false);
        return values.GetCount();
    };
    const std::unique_ptr<CNBDropdownData> offered = shown->m_parentFields->Clone();
    int32_t parent = 0;
    int32_t child = 0;
    for (int32_t i = 1; i <= offered->GetCount() && child == 0; ++i) {
        parent = offered->GetItemId(i);
        if (valueCount(parent) == 0) {
            continue;
        }
        form.m_nValue = parent;
        shown = Typed<CNBRequestLoadFormFieldRelationshipsResp>(ada->HandleRequest(form));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->GetStatus(), 0);
        EXPECT_EQ(shown->m_parentFields->GetItemId(shown->m_parentFields->GetSelection()), parent);
        EXPECT_EQ(shown->m_childFields->FindIndexById(parent), 0);
        const CNBDropdownData* children = shown->m_childFields.Get();
        for (int32_t c = 1; c <= children->GetCount() && child == 0; ++c) {
            child = valueCount(children->GetItemId(c)) >= 2 ? children->GetItemId(c) : 0;
        }
    }
    ASSERT_NE(child, 0);

    auto refused = Typed<CNBRequestLoadFormFieldRelationshipsResp>(bob->HandleRequest(form));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetStatus(), 22);
    EXPECT_EQ(refused->m_nLocked, kConfigLockedElsewhere);
    EXPECT_STREQ(refused->m_strLockText.GetText(), EncodedNameOf(m_project.AdaId()).GetText());

    CNBRequestAddFieldRelationships add;
    add.m_strParentFieldKey.Format(16, "%d", parent);
    add.m_strChildFieldKey.Format(16, "%d", child);
    auto added = Typed<CNBRequestAddFieldRelationshipsResp>(ada->HandleRequest(add));
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetStatus(), 0);
    CNBString index;
    index.Format(16, "%d", added->m_nRelationshipIndex);

    // The parent's and child's values as the rules name them.
    CNBDropdownData parentValues;
    CNBDropdownData childValues;
    Cache().GetLookup().FillFieldValueDropdown(parentValues, parent, true);
    Cache().GetLookup().FillFieldValueDropdown(childValues, child, false);
    ASSERT_GE(parentValues.GetCount(), 2);
    ASSERT_GE(childValues.GetCount(), 2);
    const int32_t ruled = parentValues.GetItemId(2);
    const int32_t hidden = childValues.GetItemId(1);
    CNBString others;
    for (int32_t i = 2; i <= childValues.GetCount(); ++i) {
        others.Append(i > 2 ? "," : "");
        others.Append(std::to_string(childValues.GetItemId(i)).c_str());
    }

    CNBRequestLoadEditFieldRelationships open;
    open.m_bWithTable = true;
    open.m_strRelationshipIndex = index;
    open.m_strRuleParentItemId.Format(16, "%d", ruled);
    open.m_strChildItemIds = others;
    open.m_strSelectedParentItemId.Format(16, "%d", ruled);
    open.m_strChoice = "Save";
    auto page = Typed<CNBRequestLoadEditFieldRelationshipsResp>(ada->HandleRequest(open));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetStatus(), 0);
    EXPECT_EQ(std::string(page->m_strSelectedParentItemId.GetText()), std::to_string(ruled));
    EXPECT_FALSE(page->m_bAllAllowed);
    ASSERT_TRUE(page->m_childValues);
    for (int32_t i = 1; i <= page->m_childValues->GetCount(); ++i) {
        int32_t id = 0;
        int16_t kind = 0;
        page->m_childValues->GetItem(i, &id, &kind, nullptr);
        EXPECT_EQ(kind, id == hidden ? 0 : 1) << id;
    }
    const std::string table = page->m_strRulesTable.GetText();
    EXPECT_EQ(table.rfind("<table cellpadding=\"5\"", 0), 0u) << table;
    EXPECT_NE(table.find(" rowspan=\"" + std::to_string(childValues.GetCount() - 1) + "\">"),
              std::string::npos)
        << table;
    EXPECT_EQ(table.substr(table.size() - 26), "</table></td></tr></table>");

    // Stepping past the last parent value stays on it; no table unasked.
    CNBRequestLoadEditFieldRelationships step;
    step.m_strSelectedParentItemId.Format(16, "%d",
                                          parentValues.GetItemId(parentValues.GetCount()));
    step.m_nStep = 3;
    page = Typed<CNBRequestLoadEditFieldRelationshipsResp>(ada->HandleRequest(step));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_parentValues->GetSelection(), parentValues.GetCount());
    EXPECT_TRUE(page->m_bAllAllowed);
    EXPECT_TRUE(page->m_strRulesTable.IsEmpty());

    CNBRequestUpdateFieldValueRelationships store;
    store.m_strRelationshipIndex = index;
    EXPECT_EQ(ada->HandleRequest(store)->GetStatus(), 0);
    EXPECT_EQ(ada->GetEditingRelationship(), nullptr);
    CNBRequestSaveEditFieldRelationships save;
    EXPECT_EQ(ada->HandleRequest(save)->GetStatus(), 0);
    EXPECT_EQ(ada->HandleRequest(store)->GetStatus(), 7) << "the save ends the editing";
    EXPECT_TRUE(TakesRelationships(*bob)) << "the save gives the lock back";
    ada.reset();
    bob.reset();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        const CRelationalFieldRecord* stored = CachedRelationship(parent, child);
        ASSERT_NE(stored, nullptr);
        ASSERT_NE(stored->FindRuleForParentItem(ruled), nullptr);
        EXPECT_FALSE(stored->IsChildAllowed(ruled, hidden));
        EXPECT_TRUE(stored->IsChildAllowed(ruled, childValues.GetItemId(2)));
        Reload();
    }
}

TEST_P(FieldConfigSavesTest, WholeRelationshipSaveStoresTheListAndEndsTheLock) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, false);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, false);
    CNBRequestGetFieldRelationships get;
    auto got = Typed<CNBRequestGetFieldRelationshipsResp>(ada->HandleRequest(get));
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->GetStatus(), 0);
    EXPECT_FALSE(got->m_recordLock);
    const ArrayIndexT before = Cache().GetFieldRelationships().GetCount();

    auto held = Typed<CNBRequestGetFieldRelationshipsResp>(bob->HandleRequest(get));
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->m_recordLock);
    EXPECT_EQ(held->m_recordLock->GetUserId(), m_project.AdaId());
    // Asking again while holding it is refused with one's own lock.
    held = Typed<CNBRequestGetFieldRelationshipsResp>(ada->HandleRequest(get));
    ASSERT_TRUE(held->m_recordLock);
    EXPECT_EQ(held->m_recordLock->GetSessionId(), ada->GetSessionID());

    auto list = std::make_unique<CRelationalFieldRecordList>();
    auto relationship = std::make_unique<CRelationalFieldRecord>(3, 24);
    relationship->SetRecordID(-1);
    relationship->EnsureRuleForParentItem(0);
    relationship->FindRuleForParentItem(0)->AddChild(1);
    list->Append(std::move(relationship));
    CNBRequestSaveFieldRelationships save;
    save.m_relationships.Own(std::move(list));
    std::unique_ptr<CNBRequestResponse> answer = bob->HandleRequest(save);
    EXPECT_EQ(answer->GetStatus(), 12) << "bob holds no lock";
    EXPECT_STREQ(answer->GetMessageText().GetText(), "Record not locked error.");
    EXPECT_EQ(ada->HandleRequest(save)->GetStatus(), 0);
    EXPECT_EQ(Cache().GetFieldRelationships().GetCount(), before + 1);

    // Without a list the lock goes and nothing is saved.
    EXPECT_TRUE(TakesRelationships(*bob));
    CNBRequestSaveFieldRelationships nothing;
    EXPECT_EQ(bob->HandleRequest(nothing)->GetStatus(), 11);
    EXPECT_TRUE(TakesRelationships(*ada));
    ada.reset();
    bob.reset();
    Reload();
    const CRelationalFieldRecord* stored = CachedRelationship(3, 24);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->IsChildAllowed(0, 1));
}

// The saves of an edited configuration share their opening steps: without
// an edit of their own kind they answer 7 with no text, and touch no lock.
TEST_P(FieldConfigSavesTest, ASaveWithoutItsEditIsRefusedAndLeavesTheLocksAlone) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, true);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, true);
    CNBRequestLoadEditFieldDefaultList load;
    load.m_nFieldGroup = kFieldGroupGeneral;
    ASSERT_EQ(ada->HandleRequest(load)->GetStatus(), 0);
    const std::vector<std::unique_ptr<CNBRequest>> saves = [] {
        std::vector<std::unique_ptr<CNBRequest>> list;
        list.push_back(std::make_unique<CNBRequestSaveEditFieldDefaultList>());
        list.push_back(std::make_unique<CNBRequestSaveEditFieldRelationships>());
        return list;
    }();
    for (const auto& save : saves) {
        SCOPED_TRACE(save->GetType());
        for (CNBUserSession* session : {ada.get(), bob.get()}) {
            if (session == ada.get() && save->GetType() == kMsgTypeSaveEditFieldDefaultList) {
                continue;  // ada edits those
            }
            std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(*save);
            EXPECT_EQ(answer->GetStatus(), 7);
            EXPECT_STREQ(answer->GetMessageText().GetText(), "");
        }
    }
    EXPECT_FALSE(TakesFieldDefaults(*bob)) << "ada's edit still holds them";
    EXPECT_TRUE(TakesRelationships(*bob));
}

NB_BOTH_BACK_ENDS(FieldConfigSavesTest);

}  // namespace
}  // namespace nb_user_session_test
