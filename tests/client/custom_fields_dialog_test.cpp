// Tools > Administration > Custom Fields against both servers as make run
// starts them, offscreen, with the dialog's own entry: OK without a change
// gives the lock back and saves nothing, a lock B holds stops A at the lock
// dialog, and a pop-up field A adds with three values reaches B's next
// issue window.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/fields/add_edit_custom_field.h"
#include "client/config/fields/custom_fields_dialog.h"
#include "client/config/fields/setup_custom_drop_down_items.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/items/custom_field_tab.h"
#include "messages/fields/custom_field_messages.h"
#include "messages/projects/project_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/nb_lookup.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_custom_fields_dialog_test {

using Fields = CCustomFieldsDialog;
using Props = CAddEditCustomField;

// Drives A's real client through modal dialogs whose handlers are queued beforehand, while B
// speaks to the server over a second connection. The watcher set in SetUp notes the type of the
// requests A's document sends, and the tests judge from that list whether A fetched, saved or
// unlocked the fields. What B can fetch afterwards shows whether the server agrees. Handlers must
// be queued before EditCustomFields is called, because the dialogs open and close inside that
// call.
constexpr int32_t kGetFieldsRequest = 99;
constexpr int32_t kSaveFieldsRequest = 100;
constexpr int32_t kUnlockRequest = 67;

// An ASSERT here ends this helper alone; the calling handler goes on with its next step.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

void Type(QWidget* dialog, int32_t id, const std::string& text) {
    auto* edit = qobject_cast<CNBEdit*>(NBFindControl(dialog, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    // With the old text selected the first key replaces it, so the edit ends up with just the
    // typed text.
    edit->selectAll();
    nb_widget_input::KeyClicks(edit, QString::fromStdString(text));
}

class CustomFieldsDialogTest : public NBTwoClientWindowSuite {
protected:
    CustomFieldsDialogTest() : NBTwoClientWindowSuite("cfld") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // The entry table outlives this fixture, so it is copied before the registration changes
        // it and TearDown can put it back.
        m_saved = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        // Set after the base class has logged A on, so the logon's own requests stay out of m_sent
        // and a test can compare the whole list.
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    void TearDown() override {
        NBGetDialogEntries() = m_saved;
        NBTwoClientWindowSuite::TearDown();
    }

    // Tells that a type was sent at least once, not how often or in what order.
    bool Sent(int32_t type) const {
        return std::find(m_sent.begin(), m_sent.end(), type) != m_sent.end();
    }
    // B fetches the custom fields for editing: true when they were free,
    // and then gives them back unless keep.
    bool FetchAsB(bool keep = false) {
        CNBRequestGetCustomFieldDefinitionEditObjList load;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(load, answer, "custom fields")) {
            return false;
        }
        auto* loaded =
            dynamic_cast<CNBRequestGetCustomFieldDefinitionEditObjListResp*>(answer.get());
        // Fetching for editing takes the lock when it is free, which is why a free answer has to
        // be followed by an unlock. A failed request also gives false.
        const bool free = loaded != nullptr && !loaded->m_lock;
        if (free && !keep) {
            UnlockAsB();
        }
        return free;
    }
    void UnlockAsB() {
        CNBRequestUnlockItemToZaziz unlock;
        // The definitions are locked as one set, under this lock code and record id 1, not field
        // by field.
        unlock.SetRecordType(kLockCodeCustomFields);
        unlock.SetRecordId(1);
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(m_b.Ask(unlock, answer, "unlock")) << m_b.Failure();
    }

    CNBDialogEntries m_saved;
    std::vector<int32_t> m_sent;
};

TEST_F(CustomFieldsDialogTest, OkWithoutAChangeGivesTheLockBackAndSavesNothing) {
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        // B is logged on: only pop-up fields would open.
        EXPECT_FALSE(NBFindControl(&dialog, Fields::kIdAdd)->isEnabled());
        Click(&dialog, kIdOk);
    });
    Doc().EditCustomFields();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{Fields::kCaption});
    EXPECT_TRUE(Sent(kGetFieldsRequest));
    EXPECT_TRUE(Sent(kUnlockRequest));
    EXPECT_FALSE(Sent(kSaveFieldsRequest));
    // The structure message came once, from the document.
    EXPECT_EQ(m_client->m_boxes.Texts().size(), 1u);
    // The unlock request alone shows what A sent; B getting the fields shows that the server
    // released them.
    EXPECT_TRUE(FetchAsB()) << "the lock went back";
}

TEST_F(CustomFieldsDialogTest, WhileBHoldsTheFieldsALandsOnTheLockDialogAndSendsNothingMore) {
    ASSERT_TRUE(FetchAsB(true));
    CNBScriptedModalRunner runner;
    // No handler is queued: the runner still notes the title of the dialog that comes up.
    Doc().EditCustomFields();
    EXPECT_EQ(runner.Titles().size(), 1u);
    EXPECT_EQ(runner.Titles()[0].rfind("Locked by", 0), 0u) << runner.Titles()[0];
    // The whole list is compared: A never got the lock, so an unlock from A would be wrong here.
    EXPECT_EQ(m_sent, std::vector<int32_t>{kGetFieldsRequest});
    UnlockAsB();
}

TEST_F(CustomFieldsDialogTest, APopupFieldWithThreeValuesReachesBsNextIssueWindow) {
    // A alone may add fields.
    ASSERT_TRUE(m_b.LogOff());
    // At most five digits, so the name and code stay short yet differ between runs: process
    // 1234567 gives "Hue 34567" and "HUE34567".
    const std::string tag = std::to_string(getpid() % 100000);
    const std::string name = "Hue " + tag;
    CNBScriptedModalRunner runner;
    // The handlers nest: the click on Add opens the second dialog and returns when that one is
    // closed, so this OK comes last and saves the list with the new field in it.
    runner.Queue([](QDialog& dialog) {
        ASSERT_TRUE(NBFindControl(&dialog, Fields::kIdAdd)->isEnabled());
        Click(&dialog, Fields::kIdAdd);
        Click(&dialog, kIdOk);
    });
    runner.Queue([&](QDialog& add) {
        auto* type = qobject_cast<QComboBox*>(NBFindControl(&add, Props::kIdType));
        const int row = type->findText("Pop-Up Menu");
        type->setCurrentIndex(row);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit type->activated(row);
        Type(&add, Props::kIdName, name);
        Type(&add, Props::kIdLongLabel, name + " shade");
        Type(&add, Props::kIdCode, "HUE" + tag);
        Click(&add, Props::kIdSetupItems);
        Click(&add, kIdOk);
    });
    // Runs inside the click on the items button. The values go straight into the dialog's list
    // with orders 1, 2 and 3, which B's combo must follow.
    runner.Queue([](QDialog& items) {
        auto& dialog = static_cast<CSetupCustomDropDownItems&>(items);
        int32_t order = 1;
        for (const char* value : {"Red", "Green", "Blue"}) {
            auto* item = new CFieldItemNameEditObj;
            item->SetName(value);
            item->SetOrder(order++);
            dialog.m_pList->AddSorted(item);
        }
        dialog.accept();
    });
    Doc().EditCustomFields();
    // The third title is compared with itself, so this pins the first two titles and the count of
    // three dialogs.
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{Fields::kCaption, Props::kCaptionAdd,
                                                         runner.Titles().back()}));
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
    EXPECT_TRUE(Sent(kSaveFieldsRequest));
    // After a save A sends no unlock of its own, unlike after an OK without a change.
    EXPECT_FALSE(Sent(kUnlockRequest));

    // B's next window: a client of B's own, after A's session.
    CloseWindows();
    // The old client goes away here, so its windows had to be closed first.
    m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass"))
        << m_client->Failure();
    const CNBFieldDefinition* field =
        Doc().GetLookup()->GetFieldDefinitions()->FindByShortLabel(kRecordKindDefect, name.c_str());
    ASSERT_NE(field, nullptr);
    // The code was typed without the "Z_" it is stored with.
    EXPECT_EQ(std::string(field->GetFieldCode().GetText()), "Z_HUE" + tag);
    auto* window = dynamic_cast<CDefectViewWindow*>(Opened([&] {
        dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager())
            .OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, nullptr, 1, false, nullptr);
    }));
    ASSERT_NE(window, nullptr);
    CCustomFieldTab* page = window->View().GetCustomFieldsPage();
    ASSERT_NE(page, nullptr);
    auto* values = qobject_cast<QComboBox*>(page->FindFieldControl(field->GetFieldKey()));
    ASSERT_NE(values, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < values->count(); ++i) {
        shown.push_back(values->itemText(i).toStdString());
    }
    // The blank and "<not set>" rows are not among the values A added; without them the three must
    // remain in their order.
    std::erase(shown, std::string());
    std::erase(shown, std::string("<not set>"));
    EXPECT_EQ(shown, (std::vector<std::string>{"Red", "Green", "Blue"}));
}

}  // namespace nb_custom_fields_dialog_test
