// Tools > Administration > Link Definitions against both servers as make
// run starts them, offscreen: with a second client (B) logged on the dialog
// opens restricted and a definition added there is saved and reaches B's
// lookup after B's change list; with A alone it opens in full.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/commands/dialog_entries.h"
#include "client/views/links/config_link_definition_dlg.h"
#include "client/views/links/edit_link_definition_dlg.h"
#include "client/views/links/link_definition_list_ctrl.h"
#include "client/views/links/link_windows.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/message_texts.h"
#include "messages/session/session_messages.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_link_definitions_test {

using Config = CConfigLinkDefinitionDlg;
using Edit = CEditLinkDefinitionDlg;

// Runs the link definitions dialog through scripted modal handlers and compares what it offers
// with another user logged on and with A alone. Each test queues its handlers first, then calls
// ConfigureLinkDefinitions, which returns once the dialogs have closed. Inside a handler the
// controls are found by id, and OfferOfStored selects a stored definition and notes what the
// buttons allow. The findings go into locals captured by reference and are checked after the call,
// along with the dialog titles and the recorded boxes.
QAbstractButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
}

CLinkDefinitionListCtrl* List(QWidget* dialog) {
    return qobject_cast<CLinkDefinitionListCtrl*>(NBFindControl(dialog, Config::kIdList));
}

// The first row of a stored definition, -1 when none.
int32_t StoredRow(QWidget* dialog) {
    // Rows count from 0, unlike the positions in a CLinkDefinitionList, which start at 1.
    // Definitions still marked new are passed over, because they stay changeable even when the
    // dialog is restricted.
    CLinkDefinitionListCtrl* list = List(dialog);
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        if (!list->GetDefinitionAt(row)->IsNew()) {
            return row;
        }
    }
    return -1;
}

class LinkDefinitionsTest : public NBTwoClientWindowSuite {
protected:
    LinkDefinitionsTest() : NBTwoClientWindowSuite("ldef") {}
    void RegisterWindows() override { NBRegisterLinkWindows(); }
    void TearDown() override {
        // The entries are shared state outside the fixture, so the dialog's entry is cleared here
        // and does not carry over into a later test.
        NBGetDialogEntries().m_configLinkDefinitionDlg = nullptr;
        NBTwoClientWindowSuite::TearDown();
    }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // What a stored definition of the dialog offers: Edit's caption, and
    // whether Delete and Activate are enabled; Delete also needs it unused.
    struct Offer {
        std::string edit;
        bool deletes = false;
        bool activates = false;
        bool inUse = false;
    };
    static Offer OfferOfStored(QDialog& dialog) {
        Offer offer;
        const int32_t row = StoredRow(&dialog);
        // An ASSERT cannot be used in a function that returns a value, so a missing row is
        // recorded as a failure and an empty Offer goes back.
        EXPECT_GE(row, 0) << "the project has no stored link definition";
        if (row < 0) {
            return offer;
        }
        // The button states follow the selection, so any earlier one is dropped first and the
        // offer describes this single row.
        List(&dialog)->clearSelection();
        List(&dialog)->SelectItem(row);
        offer.edit = Button(&dialog, Config::kIdEdit)->text().toStdString();
        offer.deletes = Button(&dialog, Config::kIdDelete)->isEnabled();
        offer.activates = Button(&dialog, Config::kIdActivate)->isEnabled();
        offer.inUse = List(&dialog)->GetSelectedDefinition()->IsInUse();
        return offer;
    }
};

TEST_F(LinkDefinitionsTest, WithBLoggedOnOnlyNewOnesChangeAndTheAddedOneReachesB) {
    // The process id keeps the name apart from those left by other runs against the same server,
    // since the definition is later looked up by name.
    const std::string name = "Escalation " + std::to_string(getpid());
    CNBScriptedModalRunner runner;
    Offer stored;
    // Handlers run in the order they were queued, one for each dialog that opens: this one for the
    // list, the next for the add dialog.
    runner.Queue([&](QDialog& dialog) {
        stored = OfferOfStored(dialog);
        nb_widget_input::ShowNow(&dialog);
        // The click opens the add dialog and returns after the second handler has closed it, so
        // the new definition is already the selected row when the next checks run.
        Button(&dialog, Config::kIdAdd)->click();
        // The one just added may change.
        EXPECT_EQ(Button(&dialog, Config::kIdEdit)->text().toStdString(), "Edit");
        EXPECT_TRUE(Button(&dialog, Config::kIdDelete)->isEnabled());
        Button(&dialog, kIdOk)->click();
    });
    runner.Queue([&](QDialog& add) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&add, Edit::kIdName));
        edit->setFocus();
        nb_widget_input::KeyClicks(edit, QString::fromLatin1(name.c_str()));
        // This choice is what the behavior lookup at the end of the test searches for on B's side.
        Button(&add, Edit::kIdClosedInOrder)->click();
        Button(&add, kIdOk)->click();
    });
    Doc().ConfigureLinkDefinitions();
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{Config::kCaption, Edit::kCaptionAdd}));
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(stored.edit, "View");
    EXPECT_FALSE(stored.deletes);
    EXPECT_FALSE(stored.activates);
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{nb_link_texts::kOnlyAddAndReorder});

    std::unique_ptr<CNBLookup> lookup = LookupOfB();
    ASSERT_NE(lookup, nullptr) << m_b.Failure();
    const CLinkDefinitionList* definitions = lookup->GetLinkDefinitions();
    ASSERT_NE(definitions, nullptr);
    const CLinkDefinition* added = nullptr;
    for (ArrayIndexT i = 1; i <= definitions->GetCount(); ++i) {
        // Compares contents, not pointers, because name is a std::string.
        if (definitions->GetDefinitionAt(i)->GetName().GetText() == name) {
            added = definitions->GetDefinitionAt(i);
        }
    }
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->IsNew());
    // The lookup must find the same object by its record id as the list holds, not just one that
    // looks alike.
    EXPECT_EQ(lookup->FindLinkDefinition(added->GetRecordID()), added);
    EXPECT_NE(added->GetBehaviors().FindBehavior(
                  kLinkBehaviorClassWorkflow, kLinkRelationChildOrder, kLinkChildrenClosedInOrder),
              nullptr);
}

TEST_F(LinkDefinitionsTest, AloneEveryDefinitionMayChange) {
    // B has to be gone before the dialog opens, because its logon is what makes the dialog
    // restricted.
    ASSERT_TRUE(m_b.LogOff()) << m_b.Failure();
    CNBScriptedModalRunner runner;
    Offer stored;
    runner.Queue([&](QDialog& dialog) {
        stored = OfferOfStored(dialog);
        // Cancel leaves the project's definitions as they were.
        Button(&dialog, kIdCancel)->click();
    });
    Doc().ConfigureLinkDefinitions();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{Config::kCaption});
    EXPECT_EQ(stored.edit, "Edit");
    // Whether the stored definition is in use depends on the project's data, so the expected value
    // is derived from it: in use means Delete is disabled, unused means it is enabled.
    EXPECT_EQ(stored.deletes, !stored.inUse);
    EXPECT_TRUE(stored.activates);
    EXPECT_TRUE(Boxes().Texts().empty());
}

}  // namespace nb_link_definitions_test
