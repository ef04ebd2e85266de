// The issue window's Links page without a server: an issue with three links
// of a hand-made link manager shown in a view window, the texts of both
// lists, the enabling of the buttons by rights and selection, and Delete
// Link's question. The delete and the refill after the server's change list
// run against the real servers in tests/client/issue_links_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/issues/defect_link_tab.h"
#include "client/issues/defect_links_test_support.h"
#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/links/link_manager_test_support.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_link_tab_test {

using namespace nb_defect_links_test;

// Stands in for the server's answer to a link fetch: the link as the three
// links' manager holds it, with the entries of its items.
class CLinkFetchDoc : public CDBDoc {
public:
    // One recorded request. The defaulted comparison lets a test check a whole vector of fetches
    // at once, so their count and order are pinned as well as their values.
    struct Fetch {
        int32_t kind, id, mode;
        bool operator==(const Fetch&) const = default;
    };
    // Only link fetches are answered from m_stored. Other kinds go to the base document and leave
    // no record. An id that m_stored does not hold is still recorded, but nothing is cached for it
    // and extra stays untouched.
    void RetrieveItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra) override {
        if (kind != kItemKindLink) {
            CDBDoc::RetrieveItem(kind, id, mode, extra);
            return;
        }
        m_fetches.push_back({kind, id, mode});
        if (const CLink* link = m_stored->FindLink(id)) {
            // A clone goes into the cache, so m_stored keeps its own link and can answer the same
            // id again.
            StoreCachedItem(kind, link->CloneLink());
            if (extra != nullptr) {
                extra->m_pLinkedItems = m_stored->GetItemsOfLink(id);
            }
        }
    }
    // Starts empty with each document. A test that makes several fetches on one document clears it
    // just before the step it measures.
    std::vector<Fetch> m_fetches;
    // Separate from the manager handed to the window: the ids match, the objects differ. A link
    // that came from a fetch can therefore be told by its address from the page's own.
    std::unique_ptr<CLinkManager> m_stored = ThreeLinks();
};

// What the link dialog was handed.
struct LinkDlgCall {
    // As the tests below expect it: 0 for a new link, 1 for edit, 2 for view. The initial -1
    // matches none of them.
    int32_t mode = -1;
    int32_t linkId = 0;
    // -1 means the link has no parent, as with a peer link.
    int32_t parent = -1;
    std::vector<int32_t> children;
    // Item ids in index order. The vector of numbers runs parallel to it: entries[i] and
    // numbers[i] describe the same index entry.
    std::vector<int32_t> entries;
    std::vector<int32_t> numbers;
    bool note = false;
    // Kept for comparing addresses only. The link itself is destroyed once the dialog entry has
    // returned, so this must not be dereferenced.
    const CLink* link = nullptr;
};

// Opens an issue in a real view window inside a test frame. A test that needs the link dialog
// calls FillLinkDlg, then Open, and reaches the page through Links, Details and Button. Looping
// tests call CloseWindows before the next Open, because Open replaces the document and the id list
// the old window was given.
class DefectLinkTabTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        NBRegisterIssueWindows();
        ShowFrame(1000, 760);
    }
    void TearDown() override {
        // The windows were built on m_document and m_ids, which are destroyed only after TearDown,
        // so closing here comes while both still exist.
        CloseWindows();
        PutBackHost();
        // The entry table outlives the fixture, and the function stored in it captures this. Left
        // in place, it would call into a destroyed fixture from a later test.
        NBGetDialogEntries().m_linkDlg = nullptr;
    }

    // The link dialog entry records each call and answers not saved.
    void FillLinkDlg() {
        // The link and the index arrive as owning parameters and die with the call, so whatever a
        // test wants to check is copied out here.
        NBGetDialogEntries().m_linkDlg = [this](CDBDoc&, int32_t mode, std::unique_ptr<CLink> link,
                                                std::unique_ptr<CLinkedItemInfoList> index,
                                                bool note) {
            LinkDlgCall call;
            call.mode = mode;
            call.note = note;
            call.link = link.get();
            if (link != nullptr) {
                call.linkId = link->GetRecordID();
                call.parent = link->GetParent() != nullptr ? link->GetParent()->GetItemID() : -1;
                // Positions in the link's item list are 1-based, hence the start at 1 and the
                // inclusive end.
                for (ArrayIndexT i = 1; i <= link->GetChildren().GetCount(); ++i) {
                    call.children.push_back(link->GetChildren().GetLinkedItemAt(i)->GetItemID());
                }
            }
            // A null index ends the loop before its first pass and leaves both vectors empty.
            for (int32_t i = 1; index != nullptr && i <= index->GetEntryCount(); ++i) {
                call.entries.push_back(index->GetEntryAt(i)->GetItemID());
                call.numbers.push_back(index->GetEntryAt(i)->GetNumber());
            }
            m_calls.push_back(std::move(call));
            return false;
        };
    }

    // The issue opened in a view window with the three links.
    CDefectView& Open(const std::set<int32_t>& denied = {},
                      std::unique_ptr<CLinkManager> manager = ThreeLinks(),
                      const std::vector<int32_t>& after = {}, bool doubleClickEdits = true) {
        std::unique_ptr<CLinkFetchDoc> document =
            LinkProject<CLinkFetchDoc>(denied, doubleClickEdits);
        // Taken while the concrete type is still known; the next line moves ownership into the
        // base class pointer. That assignment also destroys the document of an earlier Open.
        m_pFetching = document.get();
        m_document = std::move(document);
        // An EXPECT, because the ASSERT macros return void and cannot be used in a function that
        // returns a reference.
        EXPECT_NE(m_document, nullptr);
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(kShownId);
        issue->SetDefectNum(5);
        issue->SetSummary("Crane stalls");
        // A member rather than a local, since the window receives the bare pointer and steps
        // through the ids after Open has returned. The shown issue comes first and the ids of
        // after follow it, which is where OnNextRecord goes.
        m_ids = std::make_unique<CAdvDynamicArray>(4);
        NBAppendId(*m_ids, kShownId);
        for (const int32_t id : after) {
            NBAppendId(*m_ids, id);
        }
        auto* window = new CDefectViewWindow(*m_document);
        EXPECT_TRUE(window->Open());
        // Lives only until Open returns, while the tests read the link manager from the view
        // afterwards. The manager therefore has to leave it during the calls below.
        CNBRetrieveExtra extra;
        extra.m_pLinkManager = std::move(manager);
        window->SetExtraData(&extra);
        window->Setup(*m_document, kItemModeView, m_ids.get(), 1, false, issue.get());
        // Shown where the window manager would show it.
        window->PlaceWindow();
        CDefectView& view = window->View();
        // The person looks at the Links page: its controls are live then.
        auto* tabs = qobject_cast<CNBTabCtrl*>(view.GetTabCtrl());
        // The tab is searched for by its page instead of a fixed index. If the user's rights leave
        // out the Links page, no tab matches and the selection stays where it was.
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            // The null check keeps a tab that has no page from matching a Links page that does not
            // exist.
            if (view.GetLinksPage() != nullptr && tabs->GetPage(i) == view.GetLinksPage()) {
                view.SelectTab(i);
            }
        }
        return view;
    }

    // Links and Details dereference without a check, so they may be used only when the view has
    // its Links page. Tests that deny rights to the page ask GetLinksPage first.
    CDefectLinksListCtrl& Links(CDefectView& view) { return *view.GetLinksList(); }
    CDefectLinkDetailsListCtrl& Details(CDefectView& view) { return *view.GetLinkDetailsList(); }
    // Null when the page has no control with this id, or when that control is not a button.
    QAbstractButton* Button(CDefectView& view, int32_t id) {
        return qobject_cast<QAbstractButton*>(NBFindControl(view.GetLinksPage(), id));
    }

    // Joins the cells of each row with bars, keeping empty cells. A link row with an empty mark
    // column, Duplicate and Same fault reads "|Duplicate|Same fault"; an item row with only its
    // relation reads "Child|||".
    static std::vector<std::string> Rows(const CCustomListCtrl& list) {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < list.GetItemCount(); ++row) {
            std::string text;
            for (int32_t column = 0; column < list.GetColumnCount(); ++column) {
                text +=
                    (column > 0 ? "|" : "") + std::string(list.GetItemText(row, column).GetText());
            }
            rows.push_back(text);
        }
        return rows;
    }

    // The order of these members matters: m_app is built from the folder of m_prefs, and
    // destruction runs backwards, so the document goes before the client and the client before its
    // folder.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CDBDoc> m_document;
    // Borrowed from m_document; valid until the next Open or until the document is reset.
    CLinkFetchDoc* m_pFetching = nullptr;
    std::unique_ptr<CAdvDynamicArray> m_ids;
    std::vector<LinkDlgCall> m_calls;
};

TEST_F(DefectLinkTabTest, TheListsShowTheKnownLinksAndTheItemsOfTheSelectedOne) {
    CDefectView& view = Open();
    ASSERT_NE(view.GetLinksPage(), nullptr);
    CDefectLinksListCtrl& links = Links(view);
    ASSERT_EQ(links.GetColumnCount(), 3);
    EXPECT_EQ(links.Model().Heading(0), QString());
    EXPECT_EQ(links.Model().Heading(1), QStringLiteral("Definition"));
    EXPECT_EQ(links.Model().Heading(2), QStringLiteral("Comment"));
    // What the two text columns share: the list's width without its frame on both sides and
    // without the 24 pixel mark column. With a width of 402 and a frame of 1 this is 376, so
    // Definition gets 94 and Comment at least 244.
    const int32_t rest = links.width() - 2 * links.frameWidth() - 24;
    EXPECT_EQ(links.GetColumnWidth(0), 24);
    EXPECT_EQ(links.GetColumnWidth(1), rest * 25 / 100);
    EXPECT_GE(links.GetColumnWidth(2), rest * 65 / 100);
    // The link whose definition is gone gets no row.
    EXPECT_EQ(Rows(links),
              (std::vector<std::string>{"|Duplicate|Same fault", "|Parts|Brake parts"}));
    // Loading preselects the first row, so the details list is filled without a click.
    EXPECT_EQ(links.GetSelectedIndex(), 0);

    CDefectLinkDetailsListCtrl& details = Details(view);
    ASSERT_EQ(details.GetColumnCount(), 4);
    EXPECT_EQ(details.Model().Heading(0), QStringLiteral("Relation"));
    EXPECT_EQ(details.Model().Heading(1), QStringLiteral(" # "));
    EXPECT_EQ(details.Model().Heading(2), QStringLiteral("Summary"));
    EXPECT_EQ(details.Model().Heading(3), QStringLiteral("Status"));
    struct Case {
        int32_t link;
        std::vector<std::string> rows;
        std::vector<EListRowLook> looks;
    };
    // The star marks the shown issue's own row; its summary was set without one. The closed issue
    // is dimmed, but an item with no status text at all keeps the normal look. Items without a
    // usable number show an empty cell, not the special value their entry holds.
    const Case cases[] = {
        {0,
         {"Peer|5|Crane stalls *|Open", "Peer|6|Crane stalls again|Closed"},
         {EListRowLook::kNormal, EListRowLook::kDisabled}},
        {1,
         {"Parent|5|Crane stalls *|Open", "Child||Hoist brake|Open",
          "Child||Defect not found in database|"},
         {EListRowLook::kNormal, EListRowLook::kNormal, EListRowLook::kNormal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Row 0 is already selected on opening. Clearing first makes the first case go through a
        // real selection change too.
        links.clearSelection();
        links.SelectItem(c.link);
        EXPECT_EQ(Rows(details), c.rows);
        for (int32_t row = 0; row < static_cast<int32_t>(c.looks.size()); ++row) {
            EXPECT_EQ(details.RowLook(row), c.looks[row]) << row;
        }
    }
}

// The index as the server sends it to a group that may not see issue 12:
// its entry keeps its place with item id -1 and the server's text; issue 13
// has no entry at all.
std::unique_ptr<CLinkManager> LinksWithHiddenItems() {
    // Only the index is altered. The links keep all their items, so the parent link still names
    // two children, one with a masked entry and one with none.
    std::unique_ptr<CLinkManager> manager = ThreeLinks();
    auto& index = const_cast<CLinkedItemInfoList&>(manager->GetIndex());
    std::vector<std::unique_ptr<CLinkedItemInfo>> entries;
    for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
        // The entries are cloned before DeleteAll removes the originals, then appended in their
        // old order. Dropping one shifts the positions of those behind it.
        std::unique_ptr<CLinkedItemInfo> copy = index.GetEntryAt(i)->Clone();
        if (copy->GetItemID() == kMissingId) {
            continue;
        }
        if (copy->GetItemID() == kUnnumberedId) {
            copy->m_nItemId = -1;
            // A number is left in the hidden entry on purpose: the expected row has an empty
            // number cell, so a list that printed 42 would fail.
            copy->SetNumber(42);
            copy->SetTitle("Hidden because of group security");
            copy->m_strStatusText.Empty();
        }
        entries.push_back(std::move(copy));
    }
    index.DeleteAll();
    for (auto& entry : entries) {
        index.Append(std::move(entry));
    }
    return manager;
}

TEST_F(DefectLinkTabTest, ItemsHiddenFromTheGroupStillGetTheirRows) {
    CDefectView& view = Open({}, LinksWithHiddenItems());
    CDefectLinksListCtrl& links = Links(view);
    CDefectLinkDetailsListCtrl& details = Details(view);
    links.clearSelection();
    links.SelectItem(1);
    // As many rows as the link has items; the hidden one shows the server's
    // text but never the number it kept.
    EXPECT_EQ(Rows(details),
              (std::vector<std::string>{"Parent|5|Crane stalls *|Open",
                                        "Child||Hidden because of group security|", "Child|||"}));
    const CLinkedItemInfoList& index = view.GetLinkManager()->GetIndex();
    EXPECT_EQ(details.GetEntryAt(0), index.FindItem(kItemKindDefect, kShownId));
    for (int32_t row : {1, 2}) {
        // Row data is a 1-based index position, which leaves 0 free to mean no entry. GetEntryAt
        // turns it into null, and both issue buttons stay off even though the row has text.
        EXPECT_EQ(details.GetItemData(row), 0u) << row;
        EXPECT_EQ(details.GetEntryAt(row), nullptr) << row;
        EXPECT_EQ(details.RowLook(row), EListRowLook::kNormal) << row;
        details.clearSelection();
        details.SelectItem(row);
        EXPECT_FALSE(Button(view, kIdDefectViewLinkedIssue)->isEnabled()) << row;
        EXPECT_FALSE(Button(view, kIdDefectEditLinkedIssue)->isEnabled()) << row;
    }
    // The peer link's rows point at their own entries, wherever these stand.
    links.clearSelection();
    links.SelectItem(0);
    ASSERT_EQ(details.GetItemCount(), 2);
    EXPECT_EQ(details.GetEntryAt(0), index.FindItem(kItemKindDefect, kShownId));
    EXPECT_EQ(details.GetEntryAt(1), index.FindItem(kItemKindDefect, kOtherId));
    details.clearSelection();
    details.SelectItem(1);
    // The counterpart to the rows above: with the same rights, a row that has an entry of another
    // issue does enable the button.
    EXPECT_TRUE(Button(view, kIdDefectViewLinkedIssue)->isEnabled());
}

TEST_F(DefectLinkTabTest, TheFirstDownArrowMovesOnFromThePreselectedLink) {
    CDefectView& view = Open();
    CDefectLinksListCtrl& links = Links(view);
    ASSERT_EQ(links.GetSelectedIndex(), 0);
    // Qt moves the keyboard from the current index, not from the selection. If the preselected row
    // were only selected, the first Down would land on row 0 instead of row 1.
    EXPECT_EQ(links.currentIndex().row(), 0);
    links.setFocus();
    QTest::keyClick(&links, Qt::Key_Down);
    EXPECT_EQ(links.GetSelectedIndex(), 1);
    EXPECT_EQ(Rows(Details(view)).size(), 3u);
}

TEST_F(DefectLinkTabTest, AFailedMoveKeepsTheLinksAndASuccessfulOneDropsThem) {
    constexpr int32_t kNextId = 99;
    CDefectView& view = Open({}, ThreeLinks(), {kNextId});
    // Texts taken before the move, to compare with the lists after it fails.
    const std::vector<std::string> links = Rows(Links(view));
    const std::vector<std::string> details = Rows(Details(view));
    ASSERT_EQ(links.size(), 2u);
    // Issue 99 is in no cache and this document has no server: the fetch fails.
    view.OnNextRecord();
    EXPECT_EQ(view.GetRecordId(), kShownId);
    EXPECT_NE(view.GetLinkManager(), nullptr);
    EXPECT_EQ(Rows(Links(view)), links);
    EXPECT_EQ(Rows(Details(view)), details);
    // Selecting again after the failed move reads the links and the index anew, which shows that
    // the rows still refer to a manager that exists, not just that old text remained.
    Links(view).clearSelection();
    Links(view).SelectItem(1);
    EXPECT_EQ(Rows(Details(view)).size(), 3u);

    // Now it is cached, without links: shown with an empty page.
    auto next = std::make_unique<CDefect>();
    next->SetRecordID(kNextId);
    next->SetDefectNum(7);
    m_document->StoreCachedItem(kItemKindDefect, std::move(next));
    view.OnNextRecord();
    EXPECT_EQ(view.GetRecordId(), kNextId);
    // The rows point into the link manager, so when the move drops it both lists have to be
    // emptied with it.
    EXPECT_EQ(view.GetLinkManager(), nullptr);
    EXPECT_EQ(Links(view).GetItemCount(), 0);
    EXPECT_EQ(Details(view).GetItemCount(), 0);
}

TEST_F(DefectLinkTabTest, OnlyABrokenLinkShowsTheMarkInItsFirstColumn) {
    CDefectView& view = Open();
    CDefectLinksListCtrl& links = Links(view);
    // A selected row is painted in the highlight colour, and its pixels would be counted as a
    // mark.
    links.clearSelection();
    // Grabbed from the viewport because visualRect answers in viewport coordinates, so both use
    // the same origin.
    const QImage picture = links.viewport()->grab().toImage();
    const QColor base = links.palette().color(QPalette::Active, QPalette::Base);
    for (int32_t row = 0; row < links.GetItemCount(); ++row) {
        const QRect cell = links.visualRect(links.Model().index(row, 0));
        int marked = 0;
        // Looks at the first 16 of the column's 24 pixels. QRect::bottom is the last row inside
        // the rectangle, so the loop below leaves that row out: a cell from 0 to 19 is scanned
        // from 0 to 18.
        for (int x = cell.left(); x < cell.left() + 16; ++x) {
            for (int y = cell.top(); y < cell.bottom(); ++y) {
                marked += picture.pixelColor(x, y) != base ? 1 : 0;
            }
        }
        EXPECT_EQ(marked > 0, links.GetLinkAt(row)->IsBroken()) << row;
    }
}

TEST_F(DefectLinkTabTest, ButtonsFollowRightsAndSelection) {
    struct Case {
        const char* what;
        std::set<int32_t> denied;
        int32_t link;  // -1: none selected
        int32_t item;  // -1: none selected
        bool viewLink, editLink, deleteLink, viewIssue, editIssue;
        size_t detailRows;
    };
    // As the cases show, 139 governs View Link, 140 Edit Link and 141 Delete Link, while 2 and 3
    // govern viewing and editing the linked issue. The shown issue's own row enables neither issue
    // button. An unnumbered item turns off Edit Link for the whole link, even with no item
    // selected. With delete alone, the items are not listed.
    const Case cases[] = {
        {"peer link", {}, 0, -1, true, true, true, false, false, 2},
        {"the shown issue's own row", {}, 0, 0, true, true, true, false, false, 2},
        {"another issue", {}, 0, 1, true, true, true, true, true, 2},
        {"another issue, no edit right", {3}, 0, 1, true, true, true, true, false, 2},
        {"another issue, no view right", {2}, 0, 1, true, true, true, false, true, 2},
        {"a link with an unnumbered item", {}, 1, -1, true, false, true, false, false, 3},
        {"the unnumbered item", {}, 1, 1, true, false, true, false, false, 3},
        {"the item not found", {}, 1, 2, true, false, true, false, false, 3},
        {"no link selected", {}, -1, -1, false, false, false, false, false, 0},
        {"edit only", {139, 141}, 0, -1, false, true, false, false, false, 2},
        {"delete only", {139, 140}, 0, -1, false, false, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDefectView& view = Open(c.denied);
        ASSERT_NE(view.GetLinksPage(), nullptr);
        Links(view).clearSelection();
        if (c.link >= 0) {
            // The link is chosen before the item, because choosing a link refills the details
            // list.
            Links(view).SelectItem(c.link);
        }
        if (c.item >= 0) {
            Details(view).SelectItem(c.item);
        }
        EXPECT_EQ(Button(view, kIdDefectViewLink)->isEnabled(), c.viewLink);
        EXPECT_EQ(Button(view, kIdDefectEditLink)->isEnabled(), c.editLink);
        EXPECT_EQ(Button(view, kIdDefectDeleteLink)->isEnabled(), c.deleteLink);
        EXPECT_EQ(Button(view, kIdDefectViewLinkedIssue)->isEnabled(), c.viewIssue);
        EXPECT_EQ(Button(view, kIdDefectEditLinkedIssue)->isEnabled(), c.editIssue);
        EXPECT_EQ(static_cast<size_t>(Details(view).GetItemCount()), c.detailRows);
        CloseWindows();
    }
}

TEST_F(DefectLinkTabTest, ThePageAndWhatItOffers) {
    struct Case {
        const char* what;
        std::set<int32_t> denied;
        bool dialog;
        bool page;
    };
    // The page needs right 142 and also something to do on it: denying 138 to 141 together removes
    // it, while 141 alone is enough to keep it.
    const Case cases[] = {
        {"every right", {}, true, true},
        {"without the link dialog", {}, false, true},
        {"without the page's right", {142}, true, false},
        {"without any link right", {138, 139, 140, 141}, true, false},
        {"delete alone", {138, 139, 140}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have filled the entry; without this, the case that has no dialog
        // would still find one.
        NBGetDialogEntries().m_linkDlg = nullptr;
        if (c.dialog) {
            FillLinkDlg();
        }
        CDefectView& view = Open(c.denied);
        EXPECT_EQ(view.GetLinksPage() != nullptr, c.page);
        if (view.GetLinksPage() != nullptr) {
            // Only a program with the link dialog offers its buttons.
            for (int32_t id : {kIdDefectAddLink, kIdDefectViewLink, kIdDefectEditLink}) {
                // isHidden reads the button's own flag. isVisible would also be false whenever a
                // parent is not shown.
                EXPECT_EQ(Button(view, id)->isHidden(), !c.dialog) << id;
            }
            for (int32_t id : {kIdDefectDeleteLink, kIdDefectDiagramLinks, kIdDefectViewLinkedIssue,
                               kIdDefectEditLinkedIssue}) {
                // These four do their work without the link dialog, so they stay in every case
                // that has the page.
                EXPECT_FALSE(Button(view, id)->isHidden()) << id;
            }
        }
        CloseWindows();
    }
}

TEST_F(DefectLinkTabTest, TheLinkButtonsHandTheirLinkToTheDialog) {
    FillLinkDlg();
    CDefectView& view = Open();
    // Add: a new peer link of this issue alone, its entry from the issue.
    ASSERT_TRUE(Button(view, kIdDefectAddLink)->isEnabled());
    Button(view, kIdDefectAddLink)->click();
    // View: a copy of the peer link with its items' entries.
    Button(view, kIdDefectViewLink)->click();
    // Edit: the peer link fetched with its lock, and a copy of that.
    m_pFetching->m_fetches.clear();
    ASSERT_TRUE(Button(view, kIdDefectEditLink)->isEnabled());
    Button(view, kIdDefectEditLink)->click();
    // Exactly one fetch, in edit mode; the View click before it was answered from the links the
    // page already holds.
    EXPECT_EQ(m_pFetching->m_fetches,
              (std::vector<CLinkFetchDoc::Fetch>{{kItemKindLink, kPeerLink, kItemModeEdit}}));
    Links(view).clearSelection();
    Links(view).SelectItem(1);
    ASSERT_TRUE(Button(view, kIdDefectViewLink)->isEnabled());
    Button(view, kIdDefectViewLink)->click();
    // The parent link holds an item without a number: neither Edit Link nor
    // its handler edits it, and no lock is taken.
    m_pFetching->m_fetches.clear();
    EXPECT_FALSE(Button(view, kIdDefectEditLink)->isEnabled());
    // The handler is called directly because click on a disabled button does nothing, so only this
    // shows that the handler checks the link itself.
    view.OnEditLink();
    EXPECT_TRUE(m_pFetching->m_fetches.empty());

    // An ASSERT, since the loop below uses the call's position to index the four expected rows and
    // would run past them if there were more calls.
    ASSERT_EQ(m_calls.size(), 4u);
    struct Expected {
        int32_t mode, linkId, parent;
        std::vector<int32_t> children, entries, numbers;
    };
    // In click order: Add, View and Edit of the peer link, View of the parent link. A new link has
    // id -1 until it is saved. The parent is reported apart from the children, yet its entry comes
    // first in the index, so the last row has two children and three entries.
    const Expected expected[] = {
        {0, -1, -1, {kShownId}, {kShownId}, {5}},
        {2, kPeerLink, -1, {kShownId, kOtherId}, {kShownId, kOtherId}, {5, 6}},
        {1, kPeerLink, -1, {kShownId, kOtherId}, {kShownId, kOtherId}, {5, 6}},
        {2,
         kParentLink,
         kShownId,
         {kUnnumberedId, kMissingId},
         {kShownId, kUnnumberedId, kMissingId},
         {5, kLinkedItemNoNumber, kLinkedItemNotFound}},
    };
    const CLinkManager* shown = view.GetLinkManager();
    for (size_t i = 0; i < m_calls.size(); ++i) {
        SCOPED_TRACE(i);
        const LinkDlgCall& call = m_calls[i];
        EXPECT_EQ(call.mode, expected[i].mode);
        EXPECT_EQ(call.linkId, expected[i].linkId);
        EXPECT_EQ(call.parent, expected[i].parent);
        EXPECT_EQ(call.children, expected[i].children);
        EXPECT_EQ(call.entries, expected[i].entries);
        EXPECT_EQ(call.numbers, expected[i].numbers);
        // Only a dialog that can change the link says it saves at once.
        EXPECT_EQ(call.note, call.mode != 2);
        // The dialog owns what it got: never the page's own link.
        EXPECT_NE(call.link, shown->FindLink(call.linkId));
    }
    // Nothing saved: the page is as it was.
    EXPECT_EQ(view.GetLinkManager(), shown);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DefectLinkTabTest, ALinkDoubleClickEditsOrViewsByPreferenceAndRights) {
    struct Case {
        const char* what;
        bool doubleClickEdits;
        std::set<int32_t> denied;
        int32_t row;
        int32_t mode;  // -1: no dialog
    };
    // The fallback runs one way. With edit preferred, a link that cannot be edited is opened for
    // viewing if 139 allows it. With view preferred and 139 denied nothing opens, although the
    // edit right is there.
    const Case cases[] = {
        {"edit preferred", true, {}, 0, 1},
        {"edit preferred without 140", true, {140}, 0, 2},
        {"view preferred", false, {}, 0, 2},
        {"view preferred without 139", false, {139}, 0, -1},
        {"neither right", true, {139, 140}, 0, -1},
        // Edit Link is off for a link with an item the user cannot see.
        {"edit preferred, an unnumbered item", true, {}, 1, 2},
        {"an unnumbered item without 139", true, {139}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillLinkDlg();
        // The fixture keeps its calls across cases, and the checks below expect those of this case
        // alone.
        m_calls.clear();
        CDefectView& view = Open(c.denied, ThreeLinks(), {}, c.doubleClickEdits);
        const QRect row = Links(view).visualRect(Links(view).Model().index(c.row, 1));
        // The view takes a double click only on the row its press chose.
        QTest::mousePress(Links(view).viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseRelease(Links(view).viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(Links(view).viewport(), Qt::LeftButton, {}, row.center());
        // Stops here on a wrong count, because the lines below read the first call.
        ASSERT_EQ(m_calls.size(), c.mode == -1 ? 0u : 1u);
        if (c.mode != -1) {
            EXPECT_EQ(m_calls[0].mode, c.mode);
            EXPECT_EQ(m_calls[0].linkId, c.row == 0 ? kPeerLink : kParentLink);
        }
        // Only an edit fetches the link, with its lock.
        EXPECT_EQ(m_pFetching->m_fetches.size(), c.mode == 1 ? 1u : 0u);
        CloseWindows();
    }
}

TEST_F(DefectLinkTabTest, NoToTheDeleteQuestionChangesNothingYesSendsTheDelete) {
    CDefectView& view = Open();
    const std::vector<std::string> links = Rows(Links(view));
    const std::vector<std::string> details = Rows(Details(view));
    // Queued before the click, because the question is asked and answered inside it.
    m_boxes.QueueAnswer(kIdNo);
    Button(view, kIdDefectDeleteLink)->click();
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, kDefectDeleteLinkQuestion);
    // The mask leaves only the button bits, so the icon and other style bits are not pinned here.
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbButtonsMask, kMbYesNo);
    EXPECT_EQ(Rows(Links(view)), links);
    EXPECT_EQ(Rows(Details(view)), details);
    EXPECT_EQ(Links(view).GetSelectedIndex(), 0);

    // Yes sends it; this document has no server, which it says, and the
    // lists wait for the server's change list.
    m_boxes.QueueAnswer(kIdYes);
    Button(view, kIdDefectDeleteLink)->click();
    // The recorder is never cleared in this test: one question answered No, one answered Yes, and
    // the box about the missing connection make three.
    EXPECT_EQ(m_boxes.Boxes().size(), 3u);
    EXPECT_EQ(Rows(Links(view)), links);
}

// Runs a step while the question is up, then answers it.
class DefectLinkQuestionHook : public CNBMessageBoxRecorder {
public:
    explicit DefectLinkQuestionHook(std::function<void()> step) : m_step(std::move(step)) {}
    int32_t Show(const char* text, uint32_t style, int32_t helpTopic,
                 const char* helpPage) override {
        if (m_step) {
            // The member is emptied before the step runs, so a further box, even one raised by the
            // step itself, does not run it a second time.
            std::exchange(m_step, nullptr)();
        }
        return CNBMessageBoxRecorder::Show(text, style, helpTopic, helpPage);
    }

private:
    std::function<void()> m_step;
};

TEST_F(DefectLinkTabTest, YesAfterTheWindowAndItsProjectClosedSendsNothing) {
    CDefectView& view = Open();
    // Fetched beforehand, as the view can no longer be asked once the hook has closed its window.
    QAbstractButton* remove = Button(view, kIdDefectDeleteLink);
    // The windows go first and the document after them, both while the click on the delete button
    // is still being handled. After the question returns, the handler has neither a view nor a
    // document to work with.
    DefectLinkQuestionHook hook([this] {
        CloseWindows();
        m_document.reset();
    });
    hook.QueueAnswer(kIdYes);
    remove->click();
    // Only the question: no send, so no "not connected" box either.
    ASSERT_EQ(hook.Boxes().size(), 1u);
    EXPECT_EQ(hook.Boxes()[0].text, kDefectDeleteLinkQuestion);
}

TEST_F(DefectLinkTabTest, TheListsStretchAndTheButtonsFollowTheRightEdge) {
    CDefectView& view = Open();
    QWidget* page = view.GetLinksPage();
    ASSERT_NE(page, nullptr);
    // Reads the geometry afresh on each call, so the same helper serves before and after the
    // resize.
    const auto place = [&](int32_t id) { return NBFindControl(page, id)->geometry(); };
    const QRect links = place(kIdDefectLinksList);
    const QRect details = place(kIdDefectLinkDetails);
    const QRect remove = place(kIdDefectDeleteLink);
    const QRect edit = place(kIdDefectEditLinkedIssue);
    // Qt puts off the resize event of a hidden widget until it is shown, so the anchors would not
    // have run when the positions are compared.
    ASSERT_TRUE(page->isVisible());
    page->setFixedSize(page->width() + 100, page->height() + 60);
    // The extra 100 pixels of width go to both lists, but the extra 60 of height only to the
    // details list. The buttons keep their size and height on the page and move right by 100.
    EXPECT_EQ(place(kIdDefectLinksList), links.adjusted(0, 0, 100, 0));
    EXPECT_EQ(place(kIdDefectLinkDetails), details.adjusted(0, 0, 100, 60));
    EXPECT_EQ(place(kIdDefectDeleteLink), remove.translated(100, 0));
    EXPECT_EQ(place(kIdDefectEditLinkedIssue), edit.translated(100, 0));
}

// Uses no fixture, as the lists are tested without a window. The client is still needed, since
// widgets cannot be created without an application.
TEST(DefectLinkListsTest, WithoutALookupNeitherListGetsColumnsOrRows) {
    NBTempFolder prefs;
    CNBHeadlessClient app{prefs.Root()};
    CDBDoc unopened;
    std::unique_ptr<CLinkManager> manager = ThreeLinks();
    CDefectLinksListCtrl links;
    links.InitColumns(&unopened);
    // The manager does hold links here; the list stays empty because InitColumns found no lookup
    // in the unopened document.
    links.LoadLinks(&manager->GetLinks());
    CDefectLinkDetailsListCtrl details;
    details.InitColumns(&unopened, manager.get());
    EXPECT_EQ(links.GetColumnCount(), 0);
    EXPECT_EQ(links.GetItemCount(), 0);
    EXPECT_EQ(details.GetColumnCount(), 0);
}

}  // namespace nb_defect_link_tab_test
