// The issue window's Links page against both servers as make run starts
// them: an issue with two links opened as a list opens it, a link that a
// second client adds reaching the page through the change list with both
// selections kept, Delete Link from the page removing the link on the
// server, the page following at the next change list, Diagram Links from
// the page and from the issue list showing the drawn picture, and the link
// dialog from the page (Add Link through the item selection and the find
// dialog, Edit Link on a link another client holds) and from the issue
// list.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/bulk_change_sheet.h"
#include "client/issues/defect_link_tab.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/diagram_link_dlg.h"
#include "client/issues/find_defect_dlg.h"
#include "client/reports/html_preview.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/views/links/link_view_dlg.h"
#include "client/views/links/link_view_pages.h"
#include "client/views/links/link_windows.h"
#include "client/views/links/select_items_for_link_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "messages/items/item_messages.h"
#include "messages/links/link_messages.h"
#include "messages/session/session_messages.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_issue_links_test {

using nb_record_road_client::CClient;

// Puts client A's Links page and issue list to work while B adds issues and links from outside,
// then compares the widgets with the links the server returns. Buttons are found by control id and
// clicked. A click that opens a modal dialog returns only when it closes, so answers are queued
// beforehand in the order the dialogs open. B's changes reach A's open pages through the timer, so
// a test ticks until the link count fits and then asserts it. This name is the link definition B
// links with and the one chosen in the dialog.
constexpr char kRelated[] = "Related Defects";

// The helpers read the widgets of an open view and answer a plain value when there is nothing to
// read: a null view or list window, an empty vector, or -1 for a missing link, item or row. They
// assert nothing themselves, so a test checks the view before it passes it on.
class IssueLinksTest : public NBTwoClientWindowSuite {
protected:
    IssueLinksTest() : NBTwoClientWindowSuite("links") {}
    void TearDown() override {
        // The dialogs a test put into the table leave with it.
        NBGetDialogEntries() = CNBDialogEntries();
        NBTwoClientWindowSuite::TearDown();
    }
    void RegisterWindows() override {
        NBRegisterIssueWindows();
        NBRegisterIssueListWindow();
    }
    // The client's recorder answers the program's boxes.
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // A opens the issue in a view window as the issue list will, with the
    // Links page in front.
    CDefectView* OpenView(int32_t id) {
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(id));
        // The window is recognised by its absence from this snapshot. If the call opens no new
        // window, the loop finds nothing and the result is null.
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        // The fetch hands the issue's link manager to the window.
        CNBRetrieveExtra extra;
        Doc().OpenItemWindow(kItemKindDefect, kItemModeView, ids, 1, true, &extra);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!before.contains(window)) {
                auto* issue = dynamic_cast<CDefectViewWindow*>(window);
                if (issue == nullptr) {
                    return nullptr;
                }
                CDefectView& view = issue->View();
                auto* tabs = qobject_cast<CNBTabCtrl*>(view.GetTabCtrl());
                for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
                    // The page is matched by pointer, so the helper does not depend on the order
                    // of the tabs. The null check keeps a view without a Links page from matching
                    // a tab that has no page either.
                    if (view.GetLinksPage() != nullptr && tabs->GetPage(i) == view.GetLinksPage()) {
                        view.SelectTab(i);
                    }
                }
                return &view;
            }
        }
        return nullptr;
    }

    // A's issue list, read again, with the issues selected.
    CDefectListWindow* ListSelecting(const std::vector<int32_t>& ids) {
        // The cast to a reference throws when the manager is of another type, while the list
        // window below is cast as a pointer and gives null.
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* list = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
        if (list == nullptr) {
            return nullptr;
        }
        // The list is read again before selecting, since B may have added the issues after the
        // list was last filled, and an id can only be selected once its row exists. The second
        // round of events lets the selection settle before a command is asked about.
        list->Refresh();
        QApplication::processEvents();
        CAdvDynamicArray select(4);
        for (const int32_t id : ids) {
            select.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        list->m_view.m_list.SelectRecordIds(&select, false);
        QApplication::processEvents();
        return list;
    }

    // A's timer until the change list came (a few turns at most).
    void TickUntil(const std::function<bool()>& done) {
        // Fixes the limit at 40 for this suite. Nothing is reported back when the limit is
        // reached, so callers assert the awaited count again afterwards.
        NBTwoClientWindowSuite::TickUntil(done, 40);
    }

    // The links' ids as the links list shows them.
    static std::vector<int32_t> LinkIds(const CDefectView& view) {
        // The ids keep the order of the rows. A view without a links list gives an empty vector,
        // the same as a page without links.
        std::vector<int32_t> ids;
        const CDefectLinksListCtrl* links = view.GetLinksList();
        for (int32_t row = 0; links != nullptr && row < links->GetItemCount(); ++row) {
            ids.push_back(links->GetLinkAt(row)->GetRecordID());
        }
        return ids;
    }
    static int32_t SelectedLinkId(const CDefectView& view) {
        const CLink* link = view.GetLinksList()->GetLinkAt(view.GetLinksList()->GetSelectedIndex());
        return link != nullptr ? link->GetRecordID() : -1;
    }
    static int32_t SelectedItemId(const CDefectView& view) {
        const CLinkedItemInfo* entry =
            view.GetLinkDetailsList()->GetEntryAt(view.GetLinkDetailsList()->GetSelectedIndex());
        return entry != nullptr ? entry->GetItemID() : -1;
    }
    // The row of the details list that shows the issue; -1 when none does.
    static int32_t ItemRow(const CDefectView& view, int32_t id) {
        const CDefectLinkDetailsListCtrl* details = view.GetLinkDetailsList();
        for (int32_t row = 0; row < details->GetItemCount(); ++row) {
            // A row may have no entry behind it; such a row is passed over.
            if (details->GetEntryAt(row) != nullptr &&
                details->GetEntryAt(row)->GetItemID() == id) {
                return row;
            }
        }
        return -1;
    }
    // The process id sets the names apart from those of other runs on the same project: in process
    // 4321, "links first " becomes "links first 4321".
    static std::string Tag(const char* what) { return what + std::to_string(getpid()); }
};

TEST_F(IssueLinksTest, ALinkAddedElsewhereArrivesWithBothSelectionsKept) {
    const int32_t shown = AddIssue(Tag("links shown "));
    const int32_t first = AddIssue(Tag("links first "));
    const int32_t second = AddIssue(Tag("links second "));
    const int32_t third = AddIssue(Tag("links third "));
    ASSERT_NE(shown * first * second * third, 0) << m_b.Failure();
    // Both links exist before the window opens, so they come with the fetched issue. Only the
    // third link, added later, has to travel through the change list.
    ASSERT_TRUE(m_b.AddLink({shown, first}, kRelated)) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({shown, second}, kRelated)) << m_b.Failure();

    CDefectView* view = OpenView(shown);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LinkIds(*view).size(), 2u);
    // The first link is selected with its items; the shown issue is marked.
    EXPECT_EQ(view->GetLinksList()->GetSelectedIndex(), 0);
    ASSERT_EQ(view->GetLinkDetailsList()->GetItemCount(), 2);
    const int32_t own = ItemRow(*view, shown);
    ASSERT_GE(own, 0);
    // The mark is a trailing " *" in column 2, so in process 4321 the text is "links shown 4321
    // *".
    EXPECT_EQ(std::string(view->GetLinkDetailsList()->GetItemText(own, 2).GetText()),
              Tag("links shown ") + " *");

    // The second link and its other item chosen by the person.
    view->GetLinksList()->clearSelection();
    view->GetLinksList()->SelectItem(1);
    const int32_t keptLink = SelectedLinkId(*view);
    // The link has two items, so the other one is in row 1 when the shown issue is in row 0, and
    // in row 0 otherwise.
    const int32_t other = ItemRow(*view, shown) == 0 ? 1 : 0;
    view->GetLinkDetailsList()->SelectItem(other);
    const int32_t keptItem = SelectedItemId(*view);
    ASSERT_NE(keptItem, shown);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(
                    NBFindControl(view->GetLinksPage(), kIdDefectViewLinkedIssue))
                    ->isEnabled());

    ASSERT_TRUE(m_b.AddLink({shown, third}, kRelated)) << m_b.Failure();
    TickUntil([&] { return LinkIds(*view).size() == 3; });
    EXPECT_EQ(LinkIds(*view).size(), 3u);
    // Selections are compared by record id, not by row, so they count as kept even if the new link
    // moves the rows.
    EXPECT_EQ(SelectedLinkId(*view), keptLink);
    EXPECT_EQ(SelectedItemId(*view), keptItem);

    // View Defect opens the selected issue with its own links.
    const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
    qobject_cast<QAbstractButton*>(NBFindControl(view->GetLinksPage(), kIdDefectViewLinkedIssue))
        ->click();
    CDefectViewWindow* opened = nullptr;
    for (QMdiSubWindow* window : m_pArea->subWindowList()) {
        if (!before.contains(window)) {
            opened = dynamic_cast<CDefectViewWindow*>(window);
        }
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->View().GetRecordId(), keptItem);
    EXPECT_EQ(opened->View().GetMode(), kItemModeView);
    // The selected item belongs to one link only, the one it shares with the shown issue. Its own
    // window must therefore list exactly that link and not the three of the first window.
    EXPECT_EQ(LinkIds(opened->View()), std::vector<int32_t>{keptLink});
    EXPECT_TRUE(Boxes().Texts().empty());
}

TEST_F(IssueLinksTest, DeleteLinkRemovesItOnTheServerAndThePageFollows) {
    const int32_t shown = AddIssue(Tag("delete shown "));
    const int32_t first = AddIssue(Tag("delete first "));
    const int32_t second = AddIssue(Tag("delete second "));
    ASSERT_NE(shown * first * second, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({shown, first}, kRelated)) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({shown, second}, kRelated)) << m_b.Failure();

    CDefectView* view = OpenView(shown);
    ASSERT_NE(view, nullptr);
    const std::vector<int32_t> links = LinkIds(*view);
    ASSERT_EQ(links.size(), 2u);
    view->GetLinksList()->clearSelection();
    view->GetLinksList()->SelectItem(0);
    const int32_t gone = SelectedLinkId(*view);
    auto* remove =
        qobject_cast<QAbstractButton*>(NBFindControl(view->GetLinksPage(), kIdDefectDeleteLink));
    ASSERT_TRUE(remove->isEnabled());
    // The question is answered while the click is being handled, so Yes has to be queued first.
    Boxes().QueueAnswer(kIdYes);
    remove->click();
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kDefectDeleteLinkQuestion});

    // The row leaves the page with a later change list, not with the click, so the test ticks
    // before it counts.
    TickUntil([&] { return LinkIds(*view).size() == 1; });
    ASSERT_EQ(LinkIds(*view).size(), 1u);
    EXPECT_NE(LinkIds(*view)[0], gone);
    // Nothing is selected in place of the deleted link.
    EXPECT_EQ(view->GetLinksList()->GetSelectedIndex(), -1);
    EXPECT_EQ(view->GetLinkDetailsList()->GetItemCount(), 0);
    // With no link selected the button has nothing to delete and must be disabled again.
    EXPECT_FALSE(remove->isEnabled());

    // The server holds just the other link of the issue now.
    std::unique_ptr<CLinkManager> stored = Doc().RetrieveLinkManager(kItemKindDefect, shown);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetLinkCount(), 1);
    EXPECT_EQ(stored->FindLink(gone), nullptr);
}

// What the diagram preview showed and did.
struct ShownDiagram {
    // Values are copied out while the preview is open, because the dialog and its widgets cannot
    // be used once the click has returned.
    std::string path;
    // Counts the pixels of the grabbed view whose grey value is below 128.
    int32_t inked = 0;
    // The page holds the picture and no text.
    bool pictureAlone = false;
    QString saveDialog;
    // Holds the raw bytes of the saved copy; a std::string keeps zero bytes too.
    std::string saved;
};

// The options dialog answered with the type, then the preview looked at:
// the picture's pixels, and Save As writing a copy to the target.
void QueueDiagramAnswers(CNBScriptedModalRunner& runner, CNBDesktopServicesRecorder& desktop,
                         int32_t type, const std::string& target, ShownDiagram& shown) {
    // The step runs after this function has returned, so the type is captured by value. It serves
    // directly as the row of the type dropdown.
    runner.Queue([type](QDialog& options) {
        qobject_cast<QComboBox*>(NBFindControl(&options, CDiagramLinkDlg::kIdDiagramType))
            ->setCurrentIndex(type);
        qobject_cast<QAbstractButton*>(NBFindControl(&options, CDiagramLinkDlg::kIdOk))->click();
    });
    // The target is copied, but the recorder and the result are held by reference. Both must live
    // until the dialogs have been answered.
    runner.Queue([&desktop, target, &shown](QDialog& dialog) {
        auto* preview = dynamic_cast<CHtmlPreviewDialog*>(&dialog);
        // An ASSERT in a lambda leaves the lambda, not the test. The result then keeps its
        // starting values, and the check for more than 200 dark pixels fails in the caller.
        ASSERT_NE(preview, nullptr);
        shown.path = preview->GetPreviewView().GetPath().GetText();
        CHtmlCtrl* html = preview->GetPreviewView().GetHtmlCtrl();
        ASSERT_NE(html, nullptr);
        // A picture in a text document appears in its plain text as one object replacement
        // character. Equality with that single character therefore rules out any text beside it,
        // and the img tag shows that the object is a picture.
        shown.pictureAlone = html->toPlainText() == QString(QChar::ObjectReplacementCharacter) &&
                             html->document()->toHtml().contains(QStringLiteral("<img"));
        const QImage shot = html->viewport()->grab().toImage();
        for (int32_t y = 0; y < shot.height(); ++y) {
            for (int32_t x = 0; x < shot.width(); ++x) {
                // Grey runs from 0 for black to 255 for white, so black lines and letters count
                // and a light page does not.
                shown.inked += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        // The recorder serves both runs of the test. Without the clearing, entry 0 in the second
        // run could be the file dialog of the first.
        desktop.m_fileDialogs.clear();
        desktop.QueueFileName(QString::fromStdString(target));
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdHtmlPreviewSaveAs))->click();
        shown.saveDialog = desktop.m_fileDialogs.empty() ? QString() : desktop.m_fileDialogs[0];
        shown.saved = ReadWholeFile(target);
        // Closing the preview ends its modal loop, which lets the click or command that started it
        // return. It comes last, after everything has been read.
        dialog.reject();
    });
}

TEST_F(IssueLinksTest, DiagramLinksFromThePageAndTheListShowsTheDrawnPicture) {
    const int32_t shown = AddIssue(Tag("diagram shown "));
    const int32_t first = AddIssue(Tag("diagram first "));
    const int32_t second = AddIssue(Tag("diagram second "));
    ASSERT_NE(shown * first * second, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({shown, first}, kRelated)) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({shown, second}, kRelated)) << m_b.Failure();
    NBTempFolder saves;
    CNBDesktopServicesRecorder desktop;

    // Both runs share these checks. The whole title list is compared, so each run needs a new
    // runner.
    const auto expectDrawn = [&](const ShownDiagram& diagram,
                                 const CNBScriptedModalRunner& runner) {
        EXPECT_EQ(runner.Titles(),
                  (std::vector<std::string>{"Diagram Link Options", "View Html - Link Diagram"}));
        EXPECT_EQ(runner.LeftOpen(), 0);
        // The size is tested first because a path of 2 characters would make size() - 4 wrap round
        // to a huge position, at which compare throws.
        EXPECT_TRUE(diagram.path.size() > 4 &&
                    diagram.path.compare(diagram.path.size() - 4, 4, ".jpg") == 0)
            << diagram.path;
        // Boxes and the issues' texts in dark ink on a light page.
        EXPECT_TRUE(diagram.pictureAlone);
        EXPECT_GT(diagram.inked, 200);
        EXPECT_EQ(diagram.saveDialog, QStringLiteral("Save Graphic File... | JPEG Files (*.jpg)"));
        // A JPEG file begins with these three bytes. If nothing was saved, substr gives an empty
        // string, which fails the comparison without throwing.
        EXPECT_EQ(diagram.saved.substr(0, 3), std::string("\xFF\xD8\xFF"));
        // The preview deleted the download when it closed.
        EXPECT_FALSE(diagram.path.empty() || std::filesystem::exists(diagram.path));
        EXPECT_TRUE(Boxes().Texts().empty());
    };

    // The Links page, issue-based.
    CDefectView* view = OpenView(shown);
    ASSERT_NE(view, nullptr);
    auto* button =
        qobject_cast<QAbstractButton*>(NBFindControl(view->GetLinksPage(), kIdDefectDiagramLinks));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    ASSERT_TRUE(button->isEnabled());
    {
        CNBScriptedModalRunner runner;
        ShownDiagram diagram;
        QueueDiagramAnswers(runner, desktop, CDiagramLinkDlg::kDefectBased, saves.Path("page.jpg"),
                            diagram);
        button->click();
        SCOPED_TRACE("the Links page");
        expectDrawn(diagram, runner);
        // Cancel asks for nothing.
        runner.Queue([](QDialog& options) { options.reject(); });
        button->click();
        EXPECT_EQ(runner.Titles().size(), 3u);
    }

    // The issue list, link-based, on the one selected linked issue.
    CDefectListWindow* list = ListSelecting({shown});
    ASSERT_NE(list, nullptr);
    CNBCommandRule rule;
    // The return value and the enabled flag are separate answers, so both are asserted before the
    // command is sent.
    ASSERT_TRUE(list->OnUpdateCommand(CDefectListWindow::kCmdDiagramLinks, rule));
    ASSERT_TRUE(rule.bEnabled);
    {
        CNBScriptedModalRunner runner;
        ShownDiagram diagram;
        QueueDiagramAnswers(runner, desktop, CDiagramLinkDlg::kLinkBased, saves.Path("list.jpg"),
                            diagram);
        EXPECT_TRUE(list->OnCommand(CDefectListWindow::kCmdDiagramLinks));
        SCOPED_TRACE("the issue list");
        expectDrawn(diagram, runner);
    }
}

// The link dialog's children as its list shows them.
std::vector<int32_t> ShownChildren(const CLinkViewDlg& dialog) {
    std::vector<int32_t> ids;
    const CLinkItemInfoListCtrl* children = dialog.GetLinkedItemPage()->GetChildrenList();
    for (int32_t row = 0; row < children->GetItemCount(); ++row) {
        ids.push_back(children->GetEntryAt(row)->GetItemID());
    }
    // Sorted so that a comparison does not depend on the order of the rows; the expected ids go
    // through Sorted for the same reason.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Takes its own copy, so the caller's vector keeps its order and a braced list can be passed
// directly.
std::vector<int32_t> Sorted(std::vector<int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

QAbstractButton* DialogButton(QWidget& dialog, int32_t id) {
    // Null comes back both when the dialog has no such control and when the control is not a
    // button.
    return qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
}

TEST_F(IssueLinksTest, AddLinkFromTheIssueWindowFindsTwoIssuesAndSavesTheLinkEveryoneSees) {
    // Both issues to be linked carry this key and the shown issue does not, so a search for it
    // finds exactly two. In process 4321 the key is "linkpick4321".
    const std::string key = "linkpick" + std::to_string(getpid());
    const int32_t shown = AddIssue(Tag("add shown "));
    const int32_t first = AddIssue(key + " one");
    const int32_t second = AddIssue(key + " two");
    ASSERT_NE(shown * first * second, 0) << m_b.Failure();
    NBRegisterLinkWindows();
    NBRegisterBulkDialogEntries();
    // A second window of A's on one of the issues to be linked.
    CDefectView* other = OpenView(first);
    CDefectView* view = OpenView(shown);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(LinkIds(*view).empty());
    auto* add = DialogButton(*view->GetLinksPage(), kIdDefectAddLink);
    ASSERT_FALSE(add->isHidden());
    ASSERT_TRUE(add->isEnabled());

    CNBScriptedModalRunner runner;
    std::vector<int32_t> found;
    std::vector<int32_t> before;
    std::vector<int32_t> after;
    bool okBefore = true;
    // The three dialogs nest. This step's click on Select opens the second dialog, whose Find
    // opens the third, so steps two and three run to their end inside that click. The steps are
    // queued in the order of opening, and the list read after the click already holds the added
    // issues.
    runner.Queue([&](QDialog& shownDialog) {
        // The cast throws if another kind of dialog opens in this place.
        auto& dialog = dynamic_cast<CLinkViewDlg&>(shownDialog);
        before = ShownChildren(dialog);
        auto* select = DialogButton(*dialog.GetLinkedItemPage(), CLinkedItemPage::kIdSelect);
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->text(), QStringLiteral("Select Defects to add"));
        select->click();
        after = ShownChildren(dialog);
        // The definition is the person's to choose; until then OK waits.
        okBefore = DialogButton(dialog, CLinkViewDlg::kIdOk)->isEnabled();
        auto* definitions =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, CLinkViewDlg::kIdDefinition));
        const int32_t row = definitions->findText(QString::fromLatin1(kRelated));
        ASSERT_GE(row, 0);
        definitions->setCurrentIndex(row);
        // Setting the index in code does not emit activated, which Qt sends only for a choice made
        // by the user. It is emitted by hand so that the dialog reacts as it would to a person.
        emit definitions->activated(row);
        ASSERT_TRUE(DialogButton(dialog, CLinkViewDlg::kIdOk)->isEnabled());
        DialogButton(dialog, CLinkViewDlg::kIdOk)->click();
    });
    runner.Queue([&](QDialog& dialog) {
        auto& selectDialog = dynamic_cast<CSelectItemsForLinkDlg&>(dialog);
        // Returns when the find dialog has closed, so the results can be read in the next line.
        DialogButton(dialog, CSelectItemsForLinkDlg::kIdFind)->click();
        CLinkItemInfoListCtrl& results = selectDialog.Results();
        for (int32_t row = 0; row < results.GetItemCount(); ++row) {
            found.push_back(results.GetEntryAt(row)->GetItemID());
        }
        // The whole result is selected, and Add is expected to be enabled by that selection.
        results.selectAll();
        ASSERT_TRUE(DialogButton(dialog, CSelectItemsForLinkDlg::kIdAdd)->isEnabled());
        DialogButton(dialog, CSelectItemsForLinkDlg::kIdAdd)->click();
    });
    runner.Queue([&](QDialog& find) {
        qobject_cast<CNBEdit*>(NBFindControl(&find, CFindDefectDlg::kIdSearchText))
            ->SetText(key.c_str());
        DialogButton(find, CFindDefectDlg::kIdFind)->click();
    });
    add->click();
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Add Link", "Select Defects to Add", "Find Defects"}));
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(before, std::vector<int32_t>{shown});
    EXPECT_EQ(Sorted(found), Sorted({first, second}));
    EXPECT_EQ(after, Sorted({shown, first, second}));
    // At that point all three issues were in the list, so it is the missing definition that kept
    // OK disabled.
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(Boxes().Texts().empty());

    // Both of A's pages follow the change list; B reads the same link.
    TickUntil([&] { return LinkIds(*view).size() == 1 && LinkIds(*other).size() == 1; });
    ASSERT_EQ(LinkIds(*view).size(), 1u);
    ASSERT_EQ(LinkIds(*other), LinkIds(*view));
    // One link with three items: the page gains a single row in the links list and three rows in
    // the details.
    EXPECT_EQ(view->GetLinkDetailsList()->GetItemCount(), 3);
    CNBRequestRetrieveLinkManager request;
    // B asks for the second issue, which A has not opened in a window, so the answer does not lean
    // on either page.
    request.m_item = CHalvornRecordIdentifier(kItemKindDefect, second);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(m_b.Send(request, answer), 0);
    auto* links = dynamic_cast<CNBRequestRetrieveLinkManagerResp*>(answer.get());
    ASSERT_NE(links, nullptr);
    // The response still belongs to answer, while the link manager is taken out of it and owned
    // here from now on.
    std::unique_ptr<CLinkManager> seen = links->Take();
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen->FindLink(LinkIds(*view)[0]), nullptr);
}

TEST_F(IssueLinksTest, EditLinkWhileBHoldsTheLinkOpensReadOnlyAndCancelGivesBackNothing) {
    const int32_t shown = AddIssue(Tag("held shown "));
    const int32_t other = AddIssue(Tag("held other "));
    ASSERT_NE(shown * other, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({shown, other}, kRelated)) << m_b.Failure();
    NBRegisterLinkWindows();
    CDefectView* view = OpenView(shown);
    ASSERT_NE(view, nullptr);
    // No row is selected by hand, because opening the view selects the first link.
    const int32_t link = SelectedLinkId(*view);
    ASSERT_NE(link, -1);
    auto* edit = DialogButton(*view->GetLinksPage(), kIdDefectEditLink);
    ASSERT_FALSE(edit->isHidden());
    ASSERT_TRUE(edit->isEnabled());
    std::map<int32_t, int32_t> sent;
    // Counts the requests A's document sends, by message type. The watcher refers to a local map,
    // so it has to be removed before the test ends.
    Doc().SetRequestWatcher([&sent](int32_t type) { ++sent[type]; });

    struct Seen {
        // The starting values are ones the tests do not expect, so a step that never ran shows up
        // as mode -1.
        int32_t mode = -1;
        bool editable = false, lockedByOther = false, lockShown = false, ok = false;
        std::vector<int32_t> children;
    };
    const auto look = [](Seen& seen) {
        // The returned step keeps a reference to the given Seen, which has to outlive the click
        // that runs the step.
        return [&seen](QDialog& shownDialog) {
            auto& dialog = dynamic_cast<CLinkViewDlg&>(shownDialog);
            seen.mode = dialog.GetMode();
            seen.editable = dialog.IsEditable();
            seen.lockedByOther = dialog.IsLockedByOther();
            seen.lockShown = DialogButton(dialog, CLinkViewDlg::kIdLock)->isVisibleTo(&dialog);
            seen.ok = DialogButton(dialog, CLinkViewDlg::kIdOk)->isEnabled();
            seen.children = ShownChildren(dialog);
            // Cancel comes after all the reading, since the click closes the dialog.
            DialogButton(dialog, CLinkViewDlg::kIdCancel)->click();
        };
    };

    // A alone edits it; Cancel without a change gives A's lock back.
    CNBScriptedModalRunner runner;
    Seen alone;
    runner.Queue(look(alone));
    edit->click();
    EXPECT_EQ(alone.mode, 1);
    EXPECT_TRUE(alone.editable);
    EXPECT_FALSE(alone.lockedByOther);
    EXPECT_FALSE(alone.lockShown);
    EXPECT_TRUE(alone.ok);
    EXPECT_EQ(alone.children, Sorted({shown, other}));
    // One release for one opening: A took the lock when the dialog opened and had not changed
    // anything.
    EXPECT_EQ(sent[kMsgTypeUnlockItemToZaziz], 1);

    // B edits it now: A sees it read-only with B's lock, and Cancel sends no
    // release of a lock A never took.
    ASSERT_TRUE(m_b.LockRecord(kItemKindLink, link)) << m_b.Failure();
    // Drops the counts of the first opening. Otherwise its release would still be counted and the
    // expected 0 below could not hold.
    sent.clear();
    Seen held;
    runner.Queue(look(held));
    edit->click();
    EXPECT_EQ(held.mode, 1);
    EXPECT_FALSE(held.editable);
    EXPECT_TRUE(held.lockedByOther);
    EXPECT_TRUE(held.lockShown);
    EXPECT_FALSE(held.ok);
    EXPECT_EQ(held.children, Sorted({shown, other}));
    // The fetch shows that the second opening did reach the server, so the missing release is not
    // for want of traffic. A type that was never sent reads as 0.
    EXPECT_EQ(sent[kMsgTypeGetItemToZaziz], 1);
    EXPECT_EQ(sent[kMsgTypeUnlockItemToZaziz], 0);
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Edit Link", "Edit Link"}));
    // Taken off while the map still exists, because requests sent during TearDown would otherwise
    // write to a destroyed one.
    Doc().SetRequestWatcher({});
    EXPECT_TRUE(Boxes().Texts().empty());
}

TEST_F(IssueLinksTest, TheIssueListsAddLinkOpensTheDialogHoldingBothSelectedIssues) {
    const int32_t first = AddIssue(Tag("list first "));
    const int32_t second = AddIssue(Tag("list second "));
    ASSERT_NE(first * second, 0) << m_b.Failure();
    NBRegisterLinkWindows();
    CDefectListWindow* list = ListSelecting({first, second});
    ASSERT_NE(list, nullptr);
    CNBCommandRule rule;
    ASSERT_TRUE(list->OnUpdateCommand(CDefectListWindow::kCmdAddLink, rule));
    ASSERT_TRUE(rule.bEnabled);

    CNBScriptedModalRunner runner;
    std::vector<int32_t> children;
    // Starts as true so that the final EXPECT_FALSE holds only if the dialog opened and was looked
    // at.
    bool note = true;
    runner.Queue([&](QDialog& shownDialog) {
        auto& dialog = dynamic_cast<CLinkViewDlg&>(shownDialog);
        children = ShownChildren(dialog);
        note = NBFindControl(&dialog, CLinkViewDlg::kIdNote)->isVisibleTo(&dialog);
        dialog.reject();
    });
    EXPECT_TRUE(list->OnCommand(CDefectListWindow::kCmdAddLink));
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Add Link"});
    // Both ids come from the list's selection, whereas the dialog opened from the Links page began
    // with its one shown issue.
    EXPECT_EQ(children, Sorted({first, second}));
    EXPECT_FALSE(note);
    EXPECT_TRUE(Boxes().Texts().empty());
}

}  // namespace nb_issue_links_test
