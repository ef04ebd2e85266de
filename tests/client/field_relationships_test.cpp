// Tools > Administration > Field Relationships against both servers as make
// run starts them, offscreen: every way out of the dialog ends the 'fldr'
// session once (B, the witness, gets the relationships unlocked afterwards),
// a lock B holds is shown and nothing more is sent, and a rule A saves
// narrows, in B's lookup, the child pop-up by the parent's value, and the
// next issue window's custom fields page offers only the allowed values once
// that priority is chosen.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/relationships/add_field_relationship_dlg.h"
#include "client/config/relationships/field_relationships_dlg.h"
#include "client/config/relationships/relate_parent_child_records_dlg.h"
#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/dropdown_data.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_field_relationships_test {

using List = CFieldRelationshipsDlg;
using Rules = CRelateParentChildRecordsDlg;
using Add = CAddFieldRelationshipDlg;

constexpr int32_t kPriorityField = 5;
const int32_t kFldr = NBKindCode("fldr");

void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// One issue's pop-up values for the lookup's relational filler.
class CIssueValues : public CNBLookup::CFieldValueAccess {
public:
    std::map<int32_t, int32_t> m_values;
    int32_t GetValueId(int32_t fieldKey, int32_t) const override {
        const auto found = m_values.find(fieldKey);
        return found != m_values.end() ? found->second : 0;
    }
    void SetValueId(int32_t fieldKey, int32_t, int32_t id) override { m_values[fieldKey] = id; }
};

class FieldRelationshipsTest : public NBTwoClientWindowSuite {
protected:
    FieldRelationshipsTest() : NBTwoClientWindowSuite("fldr") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        Doc().SetRequestWatcher([this](int32_t type) { ++m_sent[type]; });
    }
    void TearDown() override {
        Doc().SetRequestWatcher(nullptr);
        NBTwoClientWindowSuite::TearDown();
    }

    int32_t Sent(int32_t type) const {
        const auto found = m_sent.find(type);
        return found != m_sent.end() ? found->second : 0;
    }

    // B fetches the relationships for editing: the list, or null when A
    // still holds them. B gives them back unless told to hold them.
    std::unique_ptr<CRelationalFieldRecordList> FetchByB(bool hold = false) {
        CNBRequestGetFieldRelationships get;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "relationships")) {
            return nullptr;
        }
        auto* got = dynamic_cast<CNBRequestGetFieldRelationshipsResp*>(answer.get());
        if (got == nullptr || got->m_recordLock) {
            return nullptr;
        }
        std::unique_ptr<CRelationalFieldRecordList> list = got->m_relationships.Release();
        if (!hold) {
            UnlockByB();
        }
        return list;
    }
    bool UnlockByB() {
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(kFldr);
        unlock.SetRecordId(0);
        std::unique_ptr<CNBRequest> answer;
        return m_b.Ask(unlock, answer, "unlock");
    }

    int32_t Run(CNBScriptedModalRunner::Step step) {
        m_runner.Queue(std::move(step));
        List dialog;
        dialog.SetDocument(&Doc());
        return dialog.DoModal();
    }

    // An issue custom pop-up field with three values, saved through A's
    // document alone on the project; its key, 0 when it could not be saved.
    int32_t AddPopupField(const std::string& name) {
        std::unique_ptr<CRecordLock> lock;
        std::unique_ptr<CNBFieldDefinitionListEditObj> definitions =
            Doc().GetCustomFieldDefinitions(kItemKindDefect, nullptr, nullptr, &lock);
        if (definitions == nullptr || lock != nullptr) {
            return 0;
        }
        const auto id = static_cast<int16_t>(definitions->NextCustomFieldId(kFirstCustomFieldId));
        int32_t position = 1;
        for (ArrayIndexT i = 1; i <= definitions->GetCount(); ++i) {
            const CNBFieldDefinition* field = definitions->GetDefinitionAt(i);
            if (field->IsCustomField() && field->GetEntityRID() == 0) {
                position = std::max(position, field->GetPosition() + 1);
            }
        }
        const std::string code = "Z_" + std::to_string(id);
        CNBFieldDefinition* made = definitions->CreateDefinition(
            kRecordKindDefect, 0, id, code.c_str(), 15, name.c_str(), name.c_str(), "",
            kFieldControlPopup, kFieldValueInteger, true, false, true, -1, 0, position, true);
        made->CreateItemList();
        int32_t order = 1;
        for (const char* value : {"North", "South", "West"}) {
            // The definition makes edit objects of them, as its list sends.
            made->AddPopupItem(new CFieldItemName(value, order++, -1));
        }
        if (!Doc().SaveCustomFieldDefinitions(*definitions, -1)) {
            Doc().UnlockItem(kLockCodeCustomFields, 1);
            return 0;
        }
        // The key the project gave it, once A's lookup has it.
        int32_t key = 0;
        TickUntil([&] {
            const CNBFieldDefinitionList* fields = Doc().GetLookup()->GetFieldDefinitions();
            for (ArrayIndexT i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
                if (fields->GetDefinitionAt(i)->GetShortName() == name.c_str()) {
                    key = fields->GetDefinitionAt(i)->GetFieldKey();
                }
            }
            return key != 0;
        });
        return key;
    }

    std::map<int32_t, int32_t> m_sent;
    CNBScriptedModalRunner m_runner;
};

TEST_F(FieldRelationshipsTest, EveryWayOutEndsTheSessionOnce) {
    std::unique_ptr<CRelationalFieldRecordList> before = FetchByB();
    ASSERT_NE(before, nullptr) << m_b.Failure();

    // OK without a change gives the lock back and saves nothing.
    EXPECT_EQ(Run([](QDialog& dialog) { Click(&dialog, kIdOk); }), kIdOk);
    EXPECT_EQ(Sent(kMsgTypeGetFieldRelationships), 1);
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 1);
    EXPECT_EQ(Sent(kMsgTypeSaveFieldRelationships), 0);
    EXPECT_NE(FetchByB(), nullptr) << "A gave the relationships back";

    // Cancel after a change, No: nothing saved, the lock given back.
    m_sent.clear();
    m_client->m_boxes.QueueAnswer(kIdNo);
    EXPECT_EQ(Run([](QDialog& dialog) {
                  static_cast<List&>(dialog).GetList()->Append(
                      std::make_unique<CRelationalFieldRecord>(4, 33));
                  Click(&dialog, kIdCancel);
              }),
              kIdCancel);
    EXPECT_EQ(m_client->m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 1);
    EXPECT_EQ(Sent(kMsgTypeSaveFieldRelationships), 0);
    std::unique_ptr<CRelationalFieldRecordList> after = FetchByB();
    ASSERT_NE(after, nullptr) << "A gave the relationships back";
    EXPECT_EQ(after->GetCount(), before->GetCount());

    // Cancel after a change, Yes: saved as OK saves, with no unlock after.
    m_sent.clear();
    m_client->m_boxes.Clear();
    m_client->m_boxes.QueueAnswer(kIdYes);
    EXPECT_EQ(Run([](QDialog& dialog) {
                  static_cast<List&>(dialog).GetList()->Append(
                      std::make_unique<CRelationalFieldRecord>(4, 33));
                  Click(&dialog, kIdCancel);
              }),
              kIdOk);
    EXPECT_EQ(Sent(kMsgTypeSaveFieldRelationships), 1);
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 0);
    after = FetchByB();
    ASSERT_NE(after, nullptr) << "the save ended the session";
    EXPECT_EQ(after->GetCount(), before->GetCount() + 1);

    // Held by B: the holder is shown and nothing more is sent.
    ASSERT_NE(FetchByB(true), nullptr);
    m_sent.clear();
    m_client->m_boxes.Clear();
    CNBScriptedModalRunner locked;
    List dialog;
    dialog.SetDocument(&Doc());
    EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    EXPECT_EQ(locked.Titles(), std::vector<std::string>{"Locked by"});
    EXPECT_EQ(m_sent, (std::map<int32_t, int32_t>{{kMsgTypeGetFieldRelationships, 1}}));
    EXPECT_TRUE(UnlockByB());
}

TEST_F(FieldRelationshipsTest, ARuleSavedByANarrowsBsChildPopupByThePriority) {
    // A new custom field needs A alone on the project.
    ASSERT_TRUE(m_b.LogOff());
    const int32_t child = AddPopupField("Region" + std::to_string(getpid()));
    ASSERT_NE(child, 0) << (m_client->m_boxes.Texts().empty() ? "" : m_client->m_boxes.Texts()[0]);
    ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
    CNBDropdownData priorities;
    Doc().GetLookup()->FillFieldValueDropdown(priorities, kPriorityField, true);
    ASSERT_GE(priorities.GetCount(), 2);
    const int32_t chosenPriority = priorities.GetItemId(2);
    int32_t takenAway = 0;

    m_runner.Queue([](QDialog& dialog) {
        Click(&dialog, List::kIdAdd);
        Click(&dialog, kIdOk);
    });
    m_runner.Queue([child](QDialog& add) {
        auto* parent = qobject_cast<QComboBox*>(NBFindControl(&add, Add::kIdParentField));
        parent->setCurrentIndex(parent->findData(kPriorityField));
        auto* children = qobject_cast<QComboBox*>(NBFindControl(&add, Add::kIdChildField));
        children->setCurrentIndex(children->findData(child));
        Click(&add, kIdOk);
    });
    m_runner.Queue([&](QDialog& rules) {
        static_cast<Rules&>(rules).SelectParentRow(1);
        auto* checks =
            qobject_cast<CCheckableItemList*>(NBFindControl(&rules, Rules::kIdChildValues));
        ASSERT_EQ(checks->GetItemCount(), 3);
        checks->SetItemChecked(2, false);  // South
        LList unchecked(4, 0);
        checks->GetUncheckedItems(unchecked);
        takenAway = static_cast<int32_t>(unchecked.ValueAt(1));
        Click(&rules, kIdOk);
    });
    List dialog;
    dialog.SetDocument(&Doc());
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{List::kCaption, Add::kCaption, Rules::kCaption}));
    EXPECT_EQ(Sent(kMsgTypeSaveFieldRelationships), 1);
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 0);
    ASSERT_NE(takenAway, 0);

    // What the lookup's relational filler offers B in the child pop-up (the
    // filler the issue window's standard pop-ups go through).
    std::unique_ptr<CNBLookup> lookup = LookupOfB();
    ASSERT_NE(lookup, nullptr) << m_b.Failure();
    auto offered = [&](int32_t priority) {
        CIssueValues issue;
        issue.m_values[kPriorityField] = priority;
        CNBDropdownData dropdown;
        lookup->FillRelationalFieldDropdown(dropdown, child, issue, false, 0);
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
            ids.push_back(dropdown.GetItemId(i));
        }
        return ids;
    };
    const std::vector<int32_t> narrowed = offered(chosenPriority);
    const std::vector<int32_t> all = offered(0);  // no rule for no priority
    EXPECT_EQ(all.size(), 4u) << "not set and the three values";
    EXPECT_EQ(narrowed.size(), 3u);
    EXPECT_EQ(std::find(narrowed.begin(), narrowed.end(), takenAway), narrowed.end());
    EXPECT_NE(std::find(all.begin(), all.end(), takenAway), all.end());
    EXPECT_NE(FetchByB(), nullptr) << "the save ended the session";

    // The next issue window with that priority, once the rule reached the
    // window's lookup: its custom fields page offers only what the priority
    // allows, and follows the priority chosen on the main page.
    TickUntil([&] {
        const CRelationalFieldRecordList* relations =
            Doc().GetLookup()->GetRelationalFieldRecords();
        return relations != nullptr && relations->GetParentField(child) == kPriorityField;
    });
    std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
    auto* prepared = dynamic_cast<CDefect*>(made.get());
    ASSERT_NE(prepared, nullptr);
    prepared->SetPriorityID(chosenPriority);
    auto* window = dynamic_cast<CDefectViewWindow*>(Opened([&] {
        dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager())
            .OpenItemWindow(kItemKindDefect, kItemModeAddOnce, prepared, nullptr, 1, false,
                            nullptr);
    }));
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    ASSERT_NE(view.GetCustomFieldsPage(), nullptr);
    auto* region =
        qobject_cast<CNBDropdownDataMenu*>(view.GetCustomFieldsPage()->FindFieldControl(child));
    ASSERT_NE(region, nullptr) << "the field is on the custom fields page";
    auto shown = [&] {
        std::vector<int32_t> ids;
        for (int i = 0; i < region->count(); ++i) {
            ids.push_back(region->itemData(i).toInt());
        }
        return ids;
    };
    EXPECT_EQ(shown(), narrowed);
    auto* priority = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&view, kIdDefectPriority));
    ASSERT_NE(priority, nullptr);
    const int index = priority->findData(0);
    ASSERT_GE(index, 0);
    priority->setCurrentIndex(index);
    emit priority->activated(index);
    EXPECT_EQ(shown(), all);
}

}  // namespace nb_field_relationships_test
