// Tools > Configure List Values against both servers as make run starts
// them, offscreen, with a second client (B) as the witness: OK without a
// change gives the lock back and saves nothing, a list B holds shows the
// lock holder and nothing more, Cancel > No leaves the list as it was, two
// names that differ only in case are saved, and a deleted product that an
// issue uses is replaced in that issue.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_entries.h"
#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/reassign_item_dialog.h"
#include "client/config/fields/setup_item_list_dialog.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/lists/item_list_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_item_name.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_value_list_editor_test {

using Ids = CSetupValuesTemplate;
constexpr int32_t kProducts = NBKindCode("prod");
constexpr int32_t kPriorities = NBKindCode("prio");

void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

CFieldValueListBox* List(QWidget* dialog) {
    return qobject_cast<CFieldValueListBox*>(NBFindControl(dialog, Ids::kIdList));
}

int32_t RowOf(QWidget* dialog, const std::string& name) {
    for (int32_t row = 0; row < List(dialog)->GetItemCount(); ++row) {
        if (name == List(dialog)->GetItemText(row, 0).GetText()) {
            return row;
        }
    }
    return -1;
}

// A name dialog step: types the name and presses OK.
CNBScriptedModalRunner::Step Named(const std::string& text) {
    return [text](QDialog& dialog) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, CAddEditNameDialog::kIdName));
        edit->setFocus();
        nb_widget_input::KeyClicks(edit, QString::fromLatin1(text.c_str()));
        Click(&dialog, kIdOk);
    };
}

// A list as B fetched it: the names of its live values and their record ids.
struct Fetched {
    bool locked = false;
    bool received = false;
    std::vector<std::string> names;
    std::vector<int32_t> ids;
};

class ValueListEditorTest : public NBTwoClientWindowSuite {
protected:
    ValueListEditorTest() : NBTwoClientWindowSuite("vlst") {}
    void RegisterWindows() override { NBRegisterConfigDialogEntries(); }
    void TearDown() override {
        NBGetDialogEntries().m_setupItemListDialog = nullptr;
        NBTwoClientWindowSuite::TearDown();
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }
    static std::string Unique(const char* what) {
        static int32_t s_nCount = 0;
        return what + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
    }

    // The entry main() fills, as the menu command runs it.
    void OpenList(int32_t kind) {
        ASSERT_TRUE(NBGetDialogEntries().m_setupItemListDialog);
        NBGetDialogEntries().m_setupItemListDialog(Doc(), kind);
    }

    // B's fetch of the list for editing; unless hold, B gives it back at once.
    Fetched FetchByB(int32_t kind, bool hold = false) {
        Fetched seen;
        CNBRequestGetFieldItemNameEditObjList get;
        get.SetCode(kind);
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "value list")) {
            return seen;
        }
        auto* list = dynamic_cast<CNBRequestGetFieldItemNameEditObjListResp*>(answer.get());
        if (list == nullptr) {
            return seen;
        }
        seen.locked = list->GetLock() != nullptr;
        const CFieldItemNameEditObjList* values = list->GetValues().GetList();
        seen.received = values != nullptr;
        for (ArrayIndexT i = 1; values != nullptr && i <= values->GetCount(); ++i) {
            const CFieldItemNameEditObj* value = values->GetEditObjAt(i);
            if (!value->IsDeleted()) {
                seen.names.emplace_back(value->GetName().GetText());
                seen.ids.push_back(value->GetRecordID());
            }
        }
        if (!seen.locked && !hold) {
            UnlockByB(kind);
        }
        return seen;
    }
    void UnlockByB(int32_t kind) {
        CNBRequestUnlockItemToZaziz unlock;
        unlock.SetRecordType(kind);
        unlock.SetRecordId(1);
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(m_b.Ask(unlock, answer, "unlock")) << m_b.Failure();
    }
    static bool Has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(ValueListEditorTest, OkUnchangedOnlyUnlocksAndBothCasesOfANameAreSaved) {
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) { Click(&dialog, kIdOk); });
    OpenList(kPriorities);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Setup Priority Names"});
    // B's fetch is not refused: the unlock went.
    EXPECT_FALSE(FetchByB(kPriorities).locked);

    const std::string upper = Unique("Alpha");
    std::string lower = upper;
    lower[0] = 'a';
    runner.Queue([](QDialog& dialog) {
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, kIdOk);
    });
    runner.Queue(Named(upper));
    runner.Queue(Named(lower));
    OpenList(kPriorities);
    EXPECT_EQ(runner.LeftOpen(), 0);
    // B is logged on: stored values could not have been deleted.
    EXPECT_EQ(Boxes().Texts(),
              std::vector<std::string>(2, CSetupItemListDialogBase::kNotExclusiveText));
    // B sees both names with the list free.
    const Fetched saved = FetchByB(kPriorities);
    EXPECT_FALSE(saved.locked);
    EXPECT_TRUE(Has(saved.names, upper));
    EXPECT_TRUE(Has(saved.names, lower));
}

TEST_F(ValueListEditorTest, AListBHoldsShowsItsHolderAndCancelNoLeavesTheListAsItWas) {
    const Fetched held = FetchByB(kPriorities, true);
    ASSERT_TRUE(held.received) << m_b.Failure();
    CNBScriptedModalRunner runner;
    OpenList(kPriorities);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Locked by"});
    EXPECT_TRUE(Boxes().Texts().empty());
    UnlockByB(kPriorities);

    const std::string name = Unique("Dropped");
    runner.Queue([](QDialog& dialog) {
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, kIdCancel);
    });
    runner.Queue(Named(name));
    Boxes().QueueAnswer(kIdNo);
    OpenList(kPriorities);
    EXPECT_EQ(Boxes().Texts().back(), kConfigChangesQuestion);
    const Fetched after = FetchByB(kPriorities);
    EXPECT_FALSE(after.locked) << "Cancel gave the lock back";
    EXPECT_EQ(after.names, held.names);
}

TEST_F(ValueListEditorTest, ADeletedProductInUseIsReplacedInTheIssue) {
    const std::string gone = Unique("Gone");
    const std::string kept = Unique("Kept");
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& dialog) {
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, Ids::kIdAdd);
        Click(&dialog, kIdOk);
    });
    runner.Queue(Named(gone));
    runner.Queue(Named(kept));
    OpenList(kProducts);
    const Fetched products = FetchByB(kProducts);
    ASSERT_TRUE(Has(products.names, gone));
    const int32_t goneId =
        products.ids[std::find(products.names.begin(), products.names.end(), gone) -
                     products.names.begin()];
    const int32_t keptId =
        products.ids[std::find(products.names.begin(), products.names.end(), kept) -
                     products.names.begin()];

    // B files an issue on the product that will go.
    const int32_t issue = AddIssue(Unique("Uses a product "));
    ASSERT_NE(issue, 0) << m_b.Failure();
    {
        ASSERT_TRUE(m_b.LockRecord(kItemKindDefect, issue)) << m_b.Failure();
        std::unique_ptr<CNBRequest> answer;
        const auto* loaded =
            dynamic_cast<const CDefect*>(m_b.GetRecord(kItemKindDefect, issue, answer));
        ASSERT_NE(loaded, nullptr) << m_b.Failure();
        std::unique_ptr<CDefect> changed = loaded->CreateCopy();
        changed->SetProductID(goneId);
        ASSERT_TRUE(m_b.SaveRecord(kItemKindDefect, std::move(changed))) << m_b.Failure();
        m_b.UnlockRecord(kItemKindDefect, issue);
    }
    // Alone on the project A may delete stored values.
    ASSERT_TRUE(m_b.LogOff());
    Boxes().Clear();
    runner.Queue([&](QDialog& dialog) {
        List(&dialog)->SelectRow(RowOf(&dialog, gone));
        Click(&dialog, Ids::kIdDelete);
        EXPECT_EQ(RowOf(&dialog, gone), -1);
        Click(&dialog, kIdOk);
    });
    runner.Queue([&](QDialog& reassign) {
        auto* entries =
            qobject_cast<QComboBox*>(NBFindControl(&reassign, CReassignItemDialog::kIdNewItem));
        entries->setCurrentIndex(entries->findText(QString::fromLatin1(kept.c_str())));
        Click(&reassign, kIdOk);
    });
    OpenList(kProducts);
    EXPECT_EQ(runner.Titles().back(), CReassignItemDialog::kCaption);
    EXPECT_TRUE(Boxes().Texts().empty()) << Boxes().Texts().front();

    ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
    std::unique_ptr<CDefect> stored = Stored(issue);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    EXPECT_EQ(stored->GetProductID(), keptId);
    EXPECT_FALSE(Has(FetchByB(kProducts).names, gone));
}

}  // namespace nb_value_list_editor_test
