// The link dialog without a server: adding a link against its definition,
// the switch to peers, the moves and Make Parent, the history's names, the
// read-only state of a link another session holds, and Cancel's question.
// What the dialog sends (the save, the lock given back) runs against the
// real servers in tests/client/link_view_dlg_test.cpp.

#include "client/views/links/link_view_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_links_test_support.h"
#include "client/shell/client_cache.h"
#include "client/shell/locked_dlg.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/views/links/link_view_pages.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "model/items/record_lock.h"
#include "model/users/display_settings.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_link_view_dlg_test {

using namespace nb_defect_links_test;

// Third item beside kShownId and kOtherId; Index() marks only kOtherId closed, so this one counts
// as open.
constexpr int32_t kThirdId = 14;

// Gives each test its own document and shows the dialog without DoModal, so no modal loop runs and
// the test itself clicks, calls accept() or reject() and reads the controls. The dialogs hold the
// document by raw pointer; as locals of the test body they are gone before the fixture releases
// it.
class LinkViewDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_document = LinkProject({});
        // A fatal failure in SetUp keeps the test body from running, so the helpers use m_document
        // without a null check.
        ASSERT_NE(m_document, nullptr);
    }

    // Entries of 10 (open), 11 (closed) and 14 (open), in that order.
    static std::unique_ptr<CLinkedItemInfoList> Index(std::initializer_list<int32_t> ids) {
        auto index = std::make_unique<CLinkedItemInfoList>();
        for (const int32_t id : ids) {
            auto entry = std::make_unique<CLinkedItemInfo>(kItemKindDefect, id);
            // Number and id differ, id 14 getting number 9, so the ids that Children() returns
            // cannot match by way of the number.
            entry->SetNumber(id - 5);
            entry->SetTitle(("Issue " + std::to_string(id)).c_str());
            // The closed entry is what the dimming test looks for; its row must differ from that
            // of an open one.
            entry->SetOpen(id != kOtherId);
            index->Append(std::move(entry));
        }
        return index;
    }

    // The index is both the list of entries and the source of the new link's children:
    // Add({kShownId, kThirdId}) starts with two children and no parent.
    std::unique_ptr<CLinkViewDlg> Add(std::initializer_list<int32_t> ids) {
        auto dialog = std::make_unique<CLinkViewDlg>();
        dialog->SetLink(m_document.get(), Index(ids), false);
        nb_widget_input::ShowNow(dialog.get());
        return dialog;
    }
    // The dialog takes the link over, so a test that opens several dialogs builds a link for each.
    // The ids need not cover all of the link's items, which is how a child without an entry is set
    // up.
    std::unique_ptr<CLinkViewDlg> Edit(std::unique_ptr<CLink> link,
                                       std::initializer_list<int32_t> ids,
                                       int32_t mode = kLinkDlgEdit) {
        auto dialog = std::make_unique<CLinkViewDlg>();
        dialog->SetData(m_document.get(), mode, std::move(link), Index(ids), true);
        nb_widget_input::ShowNow(dialog.get());
        return dialog;
    }

    // Must return void, as the ASSERT macros return from the function they stand in. A failed one
    // leaves only this helper; the calling test goes on.
    static void ChooseDefinition(CLinkViewDlg& dialog, int32_t id) {
        auto* definitions =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, CLinkViewDlg::kIdDefinition));
        ASSERT_NE(definitions, nullptr);
        // findData gives -1 for an id that is not in the drop-down, and the id is then printed
        // with the failure.
        const int row = definitions->findData(id);
        ASSERT_GE(row, 0) << id;
        definitions->setCurrentIndex(row);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand after the row is set.
        emit definitions->activated(row);
    }
    // Null when the id is unknown or the control has another type, since qobject_cast passes null
    // on. Buttons are the default type; labels need Find<QLabel>.
    template <class T = QPushButton>
    static T* Find(const QWidget& parent, int32_t id) {
        return qobject_cast<T*>(NBFindControl(&parent, id));
    }
    // "(none)" keeps a missing label apart from an empty one, which matters where the expected
    // text is "".
    static std::string Text(const QWidget& parent, int32_t id) {
        const auto* label = Find<QLabel>(parent, id);
        return label != nullptr ? label->text().toStdString() : "(none)";
    }
    // The item ids the children list shows, in order.
    static std::vector<int32_t> Children(const CLinkedItemPage& page) {
        // Read from the rows and not from the link, so a child that the list leaves out is absent
        // here too.
        std::vector<int32_t> ids;
        for (int32_t row = 0; row < page.GetChildrenList()->GetItemCount(); ++row) {
            ids.push_back(page.GetChildrenList()->GetEntryAt(row)->GetItemID());
        }
        return ids;
    }
    // Sends a real click, so the view's own selection handling and the page's clicked handler both
    // run. Item views take mouse input on their viewport, and visualRect is in viewport
    // coordinates, so the centre of the cell can be used as it is.
    static void ClickChild(CLinkedItemPage& page, int32_t row) {
        CLinkItemInfoListCtrl* list = page.GetChildrenList();
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        nb_widget_input::Click(list->viewport(), cell.center());
    }
    // isEnabledTo also looks at the parents between the control and its window, so a control on a
    // disabled page counts as disabled. The state of the window itself is left out, and a missing
    // control counts as disabled.
    static bool Enabled(const QWidget& parent, int32_t id) {
        const QWidget* control = NBFindControl(&parent, id);
        return control != nullptr && control->isEnabledTo(control->window());
    }

    std::unique_ptr<CDBDoc> m_document;
};

// Takes a new link through its states: no definition, which turns OK off; a definition that wants
// a parent, which adds a reason; a link that fits after Make Parent; and back to no definition.
TEST_F(LinkViewDlgTest, AddingKeepsOkOffWithTheDefinitionsReasonUntilTheLinkFits) {
    std::unique_ptr<CLinkViewDlg> dialog = Add({kShownId, kThirdId});
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Add Link");
    EXPECT_EQ(dialog->GetTabs()->GetItemCount(), 1) << "no history for a new link";
    EXPECT_TRUE(Enabled(*dialog, CLinkViewDlg::kIdDefinition));
    EXPECT_FALSE(Find<QLabel>(*dialog, CLinkViewDlg::kIdNote)->isVisibleTo(dialog.get()));
    EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdOk)) << "no definition yet";

    // The family definition wants a parent, while both items are still children, so the warning
    // names the parent.
    ChooseDefinition(*dialog, kFamilyDefinition);
    EXPECT_EQ(dialog->GetLink()->GetDefinitionID(), kFamilyDefinition);
    EXPECT_EQ(Text(*dialog, CLinkViewDlg::kIdWarning), "The parent item is missing from the link");
    EXPECT_TRUE(Find<QLabel>(*dialog, CLinkViewDlg::kIdWarning)->isVisibleTo(dialog.get()));
    EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdOk));
    EXPECT_TRUE(Enabled(*dialog, CLinkViewDlg::kIdViewDefinition));
    {
        // The handler is queued before the click because the click runs the modal dialog before it
        // returns; the title is therefore known on the next line. The block ends the runner's life
        // with this one dialog.
        CNBScriptedModalRunner runner;
        std::string title;
        runner.Queue([&title](QDialog& shown) {
            title = shown.windowTitle().toStdString();
            shown.reject();
        });
        Find(*dialog, CLinkViewDlg::kIdViewDefinition)->click();
        EXPECT_EQ(title, "View Link Definition");
    }

    CLinkedItemPage& page = *dialog->GetLinkedItemPage();
    // Row 0 is kShownId, the first id given to Add. Once it is the parent, kThirdId remains as the
    // child and the definition is met.
    ClickChild(page, 0);
    Find(page, CLinkedItemPage::kIdMakeParent)->click();
    EXPECT_TRUE(dialog->GetLink()->IsParent(kItemKindDefect, kShownId));
    EXPECT_FALSE(Find<QLabel>(*dialog, CLinkViewDlg::kIdWarning)->isVisibleTo(dialog.get()));
    EXPECT_TRUE(Enabled(*dialog, CLinkViewDlg::kIdOk));

    // The drop-down's data for no definition is 0 while the link stores -1, so the two values must
    // not be compared directly.
    ChooseDefinition(*dialog, 0);
    EXPECT_EQ(dialog->GetLink()->GetDefinitionID(), -1) << "<not set>";
    EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdOk));
    EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdViewDefinition));
}

// Switching from a parent definition to a peer definition changes the link, not just the labels:
// the parent has to become one of the peers.
TEST_F(LinkViewDlgTest, PeersTakeTheParentAmongTheChildren) {
    std::unique_ptr<CLinkViewDlg> dialog = Add({kShownId, kOtherId, kThirdId});
    ChooseDefinition(*dialog, kFamilyDefinition);
    CLinkedItemPage& page = *dialog->GetLinkedItemPage();
    EXPECT_EQ(Text(page, CLinkedItemPage::kIdFirstLabel), "Parent");
    EXPECT_EQ(Text(page, CLinkedItemPage::kIdSecondLabel), "Children");
    // Row 1 is kOtherId, so kShownId and kThirdId remain as children.
    ClickChild(page, 1);
    Find(page, CLinkedItemPage::kIdMakeParent)->click();
    EXPECT_EQ(page.GetParentList()->GetItemCount(), 1);
    EXPECT_EQ(Children(page), (std::vector<int32_t>{kShownId, kThirdId}));

    // The former parent is added at the end: 10 and 14 with parent 11 become 10, 14, 11. It does
    // not return to row 1, where it stood before Make Parent.
    ChooseDefinition(*dialog, kDuplicateDefinition);
    EXPECT_FALSE(dialog->GetLink()->HasParent());
    EXPECT_EQ(Children(page), (std::vector<int32_t>{kShownId, kThirdId, kOtherId}));
    EXPECT_EQ(page.GetParentList()->GetItemCount(), 0);
    EXPECT_EQ(Text(page, CLinkedItemPage::kIdFirstLabel), "");
    EXPECT_EQ(Text(page, CLinkedItemPage::kIdSecondLabel), "Peers");
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdParentList));
    // A row is selected first, since without a selection Make Parent would be off whatever the
    // definition says.
    ClickChild(page, 0);
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdMakeParent)) << "peers have no parent";
    EXPECT_TRUE(Enabled(*dialog, CLinkViewDlg::kIdOk));
}

// Follows three children through each button; after each step the rows and the selected row must
// agree with the change made to the link.
TEST_F(LinkViewDlgTest, MovesRemoveAndMakeParentKeepTheRowsInStep) {
    std::unique_ptr<CLinkViewDlg> dialog = Add({kShownId, kOtherId, kThirdId});
    ChooseDefinition(*dialog, kFamilyDefinition);
    CLinkedItemPage& page = *dialog->GetLinkedItemPage();
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdMoveUp)) << "nothing selected";
    EXPECT_TRUE(Enabled(page, CLinkedItemPage::kIdSelect));

    // With three rows, row 0 can only go down and row 2 can only go up.
    ClickChild(page, 0);
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdMoveUp)) << "the first child";
    EXPECT_TRUE(Enabled(page, CLinkedItemPage::kIdMoveDown));
    Find(page, CLinkedItemPage::kIdMoveDown)->click();
    EXPECT_EQ(Children(page), (std::vector<int32_t>{kOtherId, kShownId, kThirdId}));
    EXPECT_EQ(page.GetChildrenList()->GetSelectedIndex(), 1) << "the selection moved along";
    // No new click is needed, as the selection went along to row 1. This move gives 11, 14, 10,
    // and the Move Up below swaps the last two back to 11, 10, 14.
    Find(page, CLinkedItemPage::kIdMoveDown)->click();
    EXPECT_EQ(page.GetChildrenList()->GetSelectedIndex(), 2);
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdMoveDown)) << "the last child";
    Find(page, CLinkedItemPage::kIdMoveUp)->click();
    EXPECT_EQ(Children(page), (std::vector<int32_t>{kOtherId, kShownId, kThirdId}));

    // Make Parent twice: the first parent goes back among the children.
    ClickChild(page, 0);
    // From 11, 10, 14 the first round takes 11 as parent and leaves 10, 14. The second takes 10,
    // and 11 goes to the end, which leaves 14, 11.
    Find(page, CLinkedItemPage::kIdMakeParent)->click();
    ClickChild(page, 0);
    Find(page, CLinkedItemPage::kIdMakeParent)->click();
    EXPECT_TRUE(dialog->GetLink()->IsParent(kItemKindDefect, kShownId));
    EXPECT_EQ(Children(page), (std::vector<int32_t>{kThirdId, kOtherId}));
    // Make Parent leaves nothing selected, so a row must be clicked again before Remove can work.
    EXPECT_EQ(page.GetChildrenList()->GetSelectedIndex(), -1);

    // Row 1 is the last of two. After the removal there is no row 1, and the selection falls back
    // to row 0.
    ClickChild(page, 1);
    Find(page, CLinkedItemPage::kIdRemove)->click();
    EXPECT_EQ(Children(page), std::vector<int32_t>{kThirdId});
    EXPECT_EQ(page.GetChildrenList()->GetSelectedIndex(), 0) << "the last remaining row";
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdMoveUp)) << "one row";
    EXPECT_FALSE(Enabled(page, CLinkedItemPage::kIdMoveDown));
}

// The link has three children but the index has no entry for kMissingId, so two rows appear and 14
// stands in row 1 although it is the third child.
TEST_F(LinkViewDlgTest, ChildrenWithoutEntriesAreLeftOutAndClosedOnesDimmed) {
    auto link = nb_link_test::ParentLink(kParentLink, kFamilyDefinition, kShownId,
                                         {kOtherId, kMissingId, kThirdId});
    std::unique_ptr<CLinkViewDlg> dialog = Edit(std::move(link), {kShownId, kOtherId, kThirdId});
    CLinkedItemPage& page = *dialog->GetLinkedItemPage();
    EXPECT_EQ(Children(page), (std::vector<int32_t>{kOtherId, kThirdId}));
    // Row 0 is kOtherId, the closed entry; row 1 is open and keeps the normal look.
    EXPECT_EQ(page.GetChildrenList()->RowLook(0), EListRowLook::kDisabled);
    EXPECT_EQ(page.GetChildrenList()->RowLook(1), EListRowLook::kNormal);
    EXPECT_EQ(page.GetParentList()->GetItemCount(), 1);
    EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdDefinition)) << "a stored link";
    EXPECT_TRUE(Find<QLabel>(*dialog, CLinkViewDlg::kIdNote)->isVisibleTo(dialog.get()));
    EXPECT_EQ(Text(*dialog, CLinkViewDlg::kIdNote),
              "Changes saved by the user will be made immediately.");
}

// Both modes end up read-only, but only an edit reports the foreign lock; a view has no use for
// the lock and hides the button.
TEST_F(LinkViewDlgTest, AnotherSessionsLockMakesEverythingReadOnly) {
    // The last argument is the holding session; the same 4242 is used further down to take the
    // lock out of the cache again.
    m_document->GetCache()->GetRecordLockList().Append(
        std::make_unique<CRecordLock>(kParentLink, kItemKindLink, 2, 4242));
    struct Case {
        int32_t mode;
        bool lockShown;
    };
    for (const Case& c : {Case{kLinkDlgEdit, true}, Case{kLinkDlgView, false}}) {
        SCOPED_TRACE(c.mode);
        auto link = nb_link_test::ParentLink(kParentLink, kFamilyDefinition, kShownId, {kThirdId});
        std::unique_ptr<CLinkViewDlg> dialog = Edit(std::move(link), {kShownId, kThirdId}, c.mode);
        EXPECT_EQ(dialog->IsLockedByOther(), c.lockShown);
        EXPECT_FALSE(dialog->IsEditable());
        EXPECT_EQ(Find(*dialog, CLinkViewDlg::kIdLock)->isVisibleTo(dialog.get()), c.lockShown);
        EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdOk));
        EXPECT_FALSE(Enabled(*dialog, CLinkViewDlg::kIdComment));
        // The page knows nothing of locks: the dialog hands it the view mode, and the page's own
        // mode checks turn the buttons off.
        EXPECT_EQ(dialog->GetLinkedItemPage()->GetMode(), kLinkDlgView);
        EXPECT_EQ(dialog->GetTabs()->GetItemCount(), 2);
        // Select a child first, because Remove is off without a selection and the check would then
        // say nothing about the mode.
        ClickChild(*dialog->GetLinkedItemPage(), 0);
        EXPECT_FALSE(Enabled(*dialog->GetLinkedItemPage(), CLinkedItemPage::kIdRemove));
        EXPECT_FALSE(Enabled(*dialog->GetLinkedItemPage(), CLinkedItemPage::kIdSelect));
    }
    // The lock button shows who holds the link.
    auto link = nb_link_test::ParentLink(kParentLink, kFamilyDefinition, kShownId, {kThirdId});
    std::unique_ptr<CLinkViewDlg> dialog = Edit(std::move(link), {kShownId, kThirdId});
    CNBScriptedModalRunner runner;
    bool locked = false;
    runner.Queue([&locked](QDialog& shown) {
        locked = dynamic_cast<CLockedDlg*>(&shown) != nullptr;
        shown.reject();
    });
    Find(*dialog, CLinkViewDlg::kIdLock)->click();
    EXPECT_TRUE(locked);
    // The dialog stays open with its lock button while the lock leaves the cache, so the next
    // click finds no holder and gives the message.
    m_document->GetCache()->GetRecordLockList().RemoveAllLocksForSession(4242);
    CNBMessageBoxRecorder boxes;
    Find(*dialog, CLinkViewDlg::kIdLock)->click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Lock information could not be found"});
}

// Takes all three answers to the question in one dialog; only No closes it, since Yes cannot save
// a link that breaks its definition.
TEST_F(LinkViewDlgTest, CancelsYesShowsWhyAnInvalidLinkCannotBeSaved) {
    std::unique_ptr<CLinkViewDlg> dialog = Add({kShownId, kThirdId});
    ChooseDefinition(*dialog, kFamilyDefinition);
    CNBMessageBoxRecorder boxes;
    // One answer is queued for the question; the second box only tells the reason. Choosing the
    // definition already changed the link, which is why reject() asks at all.
    boxes.QueueAnswer(kIdYes);
    dialog->reject();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{CLinkViewDlg::kSaveQuestion,
                                        "The parent item is missing from the link"}));
    EXPECT_TRUE(dialog->isVisible()) << "stays open";
    // Cancel in the question stays too; No closes.
    boxes.QueueAnswer(kIdCancel);
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    boxes.QueueAnswer(kIdNo);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Box 0 is the question from the first reject(). The mask cuts the default button out of the
    // style bits, and it must be the third button.
    EXPECT_EQ(boxes.Boxes()[0].style & kMbDefButtonMask, static_cast<uint32_t>(kMbDefButton3));
}

// Opens the same history under both name orders; it also covers an entry without a date and the
// buttons of the view mode.
TEST_F(LinkViewDlgTest, HistoryNamesFollowTheNameOrder) {
    struct Case {
        int16_t order;
        const char* who;
    };
    for (const Case& c : {Case{1, "Lund, Ada"}, Case{0, "Ada Lund"}}) {
        SCOPED_TRACE(c.order);
        // The document hands its settings out as const, hence the cast. The order must be set
        // before the dialog opens, because the names are put together when the rows are filled.
        const_cast<CUserDisplaySettings*>(m_document->GetUserDisplaySettings())
            ->SetNameOrder(c.order);
        auto link = nb_link_test::PeerLink(kPeerLink, {kShownId, kThirdId});
        link->SetDefinitionID(kDuplicateDefinition);
        // No date is set on this entry, so its first column must stay empty.
        auto item = std::make_unique<CLinkHistoryItem>();
        item->SetFirstName("Ada");
        item->SetLastName("Lund");
        item->SetInfo("Link created");
        link->AddHistoryItem(std::move(item));
        std::unique_ptr<CLinkViewDlg> dialog =
            Edit(std::move(link), {kShownId, kThirdId}, kLinkDlgView);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "View Link");
        const CLinkHistoryListCtrl* history = dialog->GetHistoryPage()->GetHistoryList();
        ASSERT_EQ(history->GetItemCount(), 1);
        EXPECT_EQ(std::string(history->GetItemText(0, 1).GetText()), c.who);
        EXPECT_EQ(std::string(history->GetItemText(0, 2).GetText()), "Link created");
        EXPECT_EQ(std::string(history->GetItemText(0, 0).GetText()), "") << "no date";
        // In view mode the real OK is hidden and the Cancel button carries the text "OK", so the
        // user sees one button that closes.
        EXPECT_FALSE(Find(*dialog, CLinkViewDlg::kIdOk)->isVisibleTo(dialog.get()));
        EXPECT_EQ(Find(*dialog, CLinkViewDlg::kIdCancel)->text().toStdString(), "OK");
        // View: OK closes as Cancel, asking nothing.
        CNBMessageBoxRecorder boxes;
        dialog->accept();
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

}  // namespace nb_link_view_dlg_test
