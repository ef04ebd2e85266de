/*
 * Shows the linked items and the history of one link on two tab pages and lets the user reorder,
 * remove, add or promote children. SetData hands a page its pointers and LoadControls then fills
 * the controls, so they must run in that order. The link holds the state: a button changes the
 * link, and AfterChange rebuilds the lists from it, sets the buttons and has the dialog check OK
 * again. The history page only reads the link.
 */
#include "client/views/links/link_view_pages.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "client/shell/db_doc.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/views/links/link_view_dlg.h"
#include "client/views/links/select_items_for_link_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "model/users/user_base.h"

namespace {

// LoadControls puts the project's own label in place of the macro; without a lookup the button
// keeps the text from the constructor.
constexpr char kLinkPageSelectText[] = "Select %DFUP_L% to add";
constexpr char kLinkPageParent[] = "Parent";
constexpr char kLinkPageChildren[] = "Children";
constexpr char kLinkPagePeers[] = "Peers";

// The parent widget owns the button, so no page deletes it.
QPushButton* LinkPageButton(QWidget* parent, int32_t id, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    NBSetControlId(button, id);
    return button;
}

// By default a QLabel guesses the format and would take text with tags in it as markup.
QLabel* LinkPageLabel(QWidget* parent, int32_t id, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    NBSetControlId(label, id);
    return label;
}

// Multiplies first, since whole-number division drops the rest: 22 percent of 250 is 55, while 250
// / 100 * 22 would give 44.
int32_t LinkHistoryPercentOf(int32_t width, int32_t percent) {
    return width * percent / 100;
}

}  // namespace

// ---------------------------------------------------------------- linked items

CLinkedItemPage::CLinkedItemPage(QWidget* parent) : CCustomTabCtrlPage(kTemplateId, parent) {
    // Only fixed texts here; sizes, columns and contents wait for LoadControls, when the document
    // and the link are known.
    m_pFirstLabel = LinkPageLabel(this, kIdFirstLabel, kLinkPageParent);
    m_pParentList = new CLinkItemInfoListCtrl(this);
    NBSetControlId(m_pParentList, kIdParentList);
    m_pSecondLabel = LinkPageLabel(this, kIdSecondLabel, kLinkPageChildren);
    m_pChildrenList = new CLinkItemInfoListCtrl(this);
    NBSetControlId(m_pChildrenList, kIdChildrenList);
    m_pSelect = LinkPageButton(this, kIdSelect, "Select Items to add");
    m_pMoveUp = LinkPageButton(this, kIdMoveUp, "Move Up");
    m_pMoveDown = LinkPageButton(this, kIdMoveDown, "Move Down");
    m_pMakeParent = LinkPageButton(this, kIdMakeParent, "Make Parent");
    m_pRemove = LinkPageButton(this, kIdRemove, "Remove");

    connect(m_pChildrenList, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { OnChildClicked(index.row()); });
    // Catches selection changes that come without a click, such as arrow keys. The connection
    // belongs to the selection model the list has now; a later setModel on the list would bring a
    // new one that is not connected.
    connect(m_pChildrenList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_pParentList, &QAbstractItemView::clicked, this, [this] { OnParentClicked(); });
    connect(m_pMoveUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_pMoveDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_pMakeParent, &QPushButton::clicked, this, [this] { OnMakeParent(); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_pSelect, &QPushButton::clicked, this, [this] { OnSelectItems(); });
}

CLinkedItemPage::~CLinkedItemPage() = default;

// Only stores the pointers. The dialog owns the link and the index, so both must live as long as
// the page uses them.
void CLinkedItemPage::SetData(CDBDoc* document, int32_t mode, CLink* link,
                              CLinkedItemInfoList* index, CLinkViewDlg* owner) {
    m_pDocument = document;
    m_nMode = mode;
    m_pLink = link;
    m_pIndex = index;
    m_pOwner = owner;
}

// Needs SetData before it. The order matters: sizes first, then the columns that depend on them,
// then the rows.
void CLinkedItemPage::LoadControls() {
    // The lists size their columns from their width.
    PlaceControls();
    m_pParentList->InitColumns(m_pDocument);
    m_pChildrenList->InitColumns(m_pDocument);
    ApplyDefinition();
    if (const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        CNBString caption(kLinkPageSelectText);
        lookup->ReplaceLabelMacros(caption);
        m_pSelect->setText(NBToQString(caption));
    }
}

void CLinkedItemPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    PlaceControls();
}

// The parent list has a fixed height and the children list takes what is left above the Select
// button. The other four buttons form a column at the right that starts level with the children
// list.
void CLinkedItemPage::PlaceControls() {
    const CNBDialogUnits units(font());
    const int32_t w = width();
    const int32_t h = height();
    // Measured in horizontal units but used in both directions.
    const int32_t gap = units.ToPixelsX(4);
    const int32_t buttonW = units.ToPixelsX(56);
    const int32_t buttonH = units.ToPixelsY(14);
    const int32_t labelH = units.ToPixelsY(9);
    // A page narrower than the button column gives the lists no width instead of a negative one.
    const int32_t listW = std::max(0, w - buttonW - gap);
    const int32_t parentH = units.ToPixelsY(28);
    int32_t y = 0;
    m_pFirstLabel->setGeometry(0, y, listW, labelH);
    y += labelH + 2;
    m_pParentList->setGeometry(0, y, listW, parentH);
    y += parentH + gap;
    m_pSecondLabel->setGeometry(0, y, listW, labelH);
    y += labelH + 2;
    const int32_t childrenTop = y;
    const int32_t selectTop = h - buttonH;
    // The list never gets lower than a button. With a button height of 28, a gap of 8 and the list
    // starting at 100, a page height of 200 leaves 172 - 8 - 100 = 64; a height of 130 would leave
    // -6, and 28 is used.
    m_pChildrenList->setGeometry(0, childrenTop, listW,
                                 std::max(buttonH, selectTop - gap - childrenTop));
    m_pSelect->setGeometry(0, selectTop, std::min(listW, units.ToPixelsX(120)), buttonH);
    int32_t by = childrenTop;
    for (QPushButton* button : {m_pMoveUp, m_pMoveDown, m_pMakeParent, m_pRemove}) {
        button->setGeometry(listW + gap, by, buttonW, buttonH);
        by += buttonH + gap;
    }
}

// Fits the page to the link's definition, and for peers changes the link as well. An unknown
// definition leaves the labels and the parent list as they were. OK is not checked here, unlike in
// AfterChange, so that stays with the caller.
void CLinkedItemPage::ApplyDefinition() {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CLinkDefinition* definition = lookup != nullptr && m_pLink != nullptr
                                            ? lookup->FindLinkDefinition(m_pLink->GetDefinitionID())
                                            : nullptr;
    if (definition != nullptr) {
        if (definition->HasParent()) {
            m_pFirstLabel->setText(QString::fromLatin1(kLinkPageParent));
            m_pSecondLabel->setText(QString::fromLatin1(kLinkPageChildren));
            m_pParentList->setEnabled(true);
        } else {
            // Peers have no parent: one the link holds joins the others.
            if (m_pLink->HasParent()) {
                // Setting no parent moves the old one to the end of the children: 10, 14 with
                // parent 11 become 10, 14, 11. Going back to a parent definition does not restore
                // it.
                m_pLink->SetParent(nullptr);
            }
            m_pFirstLabel->clear();
            m_pSecondLabel->setText(QString::fromLatin1(kLinkPagePeers));
            m_pParentList->setEnabled(false);
        }
    }
    Refill(kSelectNone);
    // Needed even after Refill: the selection signal stays silent when nothing was selected before
    // and after, yet the definition or the number of rows may have changed.
    UpdateButtons();
}

// Rebuilds both lists from the link. selectChild counts shown rows, not the link's children, as
// those without an entry in the index have no row. A deleted parent, or one without an entry, is
// shown as none.
void CLinkedItemPage::Refill(int32_t selectChild) {
    CLinkedItemInfo* parentEntry = nullptr;
    if (m_pLink != nullptr && m_pIndex != nullptr && m_pLink->HasParent() &&
        !m_pLink->GetParent()->IsDeleted()) {
        const CLinkedItem* parent = m_pLink->GetParent();
        parentEntry = m_pIndex->FindItem(parent->GetItemType(), parent->GetItemID());
    }
    m_pParentList->ShowItem(parentEntry);
    m_pChildrenList->ShowItems(m_pLink != nullptr ? &m_pLink->GetChildren() : nullptr, m_pIndex);
    m_pChildrenList->clearSelection();
    if (selectChild != kSelectNone && m_pChildrenList->GetItemCount() > 0) {
        m_pChildrenList->SelectItem(selectChild);
        // The row is read back because it can differ from the one asked for: after the last of two
        // rows is removed, row 1 is asked for and row 0 is selected.
        const int32_t row = m_pChildrenList->GetSelectedIndex();
        if (row >= 0) {
            m_pChildrenList->scrollTo(m_pChildrenList->model()->index(row, 0));
        }
    }
}

// Apart from Select, each button needs a selected row with an entry. Of three rows, row 0 allows
// only Move Down, row 1 both moves and row 2 only Move Up; a single row allows neither.
void CLinkedItemPage::UpdateButtons() {
    const int32_t count = m_pChildrenList->GetItemCount();
    const int32_t selected = m_pChildrenList->GetSelectedIndex();
    // A link locked by another session also comes in with the view mode, so this one test covers
    // it.
    const bool changeable = m_nMode != kLinkDlgView;
    bool up = false;
    bool down = false;
    bool makeParent = false;
    bool remove = false;
    if (selected >= 0 && m_pChildrenList->GetEntryAt(selected) != nullptr) {
        up = changeable && count != 1 && selected != 0;
        down = changeable && count != 1 && selected != count - 1;
        const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
        const CLinkDefinition* definition =
            lookup != nullptr && m_pLink != nullptr
                ? lookup->FindLinkDefinition(m_pLink->GetDefinitionID())
                : nullptr;
        // Off for peers and also while no definition is chosen, as nothing then says that the link
        // has a parent.
        makeParent = changeable && definition != nullptr && definition->HasParent();
        remove = changeable;
    }
    m_pMoveUp->setEnabled(up);
    m_pMoveDown->setEnabled(down);
    m_pMakeParent->setEnabled(makeParent);
    m_pRemove->setEnabled(remove);
    m_pSelect->setEnabled(changeable);
}

// Clears before it selects, so that exactly the clicked row is selected and the buttons act on one
// child.
void CLinkedItemPage::OnChildClicked(int32_t row) {
    if (row < 0) {
        return;
    }
    m_pChildrenList->clearSelection();
    m_pChildrenList->SelectItem(row);
    m_pChildrenList->scrollTo(m_pChildrenList->model()->index(row, 0));
    UpdateButtons();
}

// Drops the selection among the children, which turns their buttons off. The link stays as it is,
// so OK needs no new check.
void CLinkedItemPage::OnParentClicked() {
    Refill(kSelectNone);
    UpdateButtons();
}

// Goes from the row to its entry and then finds the child by type and id, because row numbers and
// child positions can differ: with children 11, 12, 14 and no entry for 12, row 1 is 14. Null when
// nothing fits, which each caller checks. The item still belongs to the link.
CLinkedItem* CLinkedItemPage::SelectedChild() const {
    const CLinkedItemInfo* entry = m_pChildrenList->GetEntryAt(m_pChildrenList->GetSelectedIndex());
    if (entry == nullptr || m_pLink == nullptr) {
        return nullptr;
    }
    return m_pLink->GetChildren().FindItem(entry->GetItemType(), entry->GetItemID());
}

// The last step of every change to the link. Refill comes first, since UpdateButtons reads the new
// rows and selection, and the dialog then validates the changed link.
void CLinkedItemPage::AfterChange(int32_t selectChild) {
    Refill(selectChild);
    UpdateButtons();
    if (m_pOwner != nullptr) {
        m_pOwner->UpdateOkState();
    }
}

void CLinkedItemPage::MoveSelected(bool up) {
    CLinkedItem* child = SelectedChild();
    if (child == nullptr || m_nMode == kLinkDlgView) {
        return;
    }
    // Must be read before AfterChange, which rebuilds the list. A move down from row 1 asks for
    // row 2; a move that was refused keeps row 1.
    const int32_t row = m_pChildrenList->GetSelectedIndex();
    const bool moved =
        up ? m_pLink->GetChildren().MoveItemUp(child) : m_pLink->GetChildren().MoveItemDown(child);
    AfterChange(moved ? (up ? row - 1 : row + 1) : row);
}

void CLinkedItemPage::OnMoveUp() {
    MoveSelected(true);
}

void CLinkedItemPage::OnMoveDown() {
    MoveSelected(false);
}

void CLinkedItemPage::OnMakeParent() {
    CLinkedItem* child = SelectedChild();
    if (child == nullptr || m_nMode == kLinkDlgView) {
        return;
    }
    // Taking the child out first gives the ownership that SetParent needs and keeps the item from
    // being child and parent at once.
    std::unique_ptr<CLinkedItem> taken = m_pLink->RemoveChild(*child);
    if (taken != nullptr) {
        // A parent the link already has is not lost: it goes to the end of the children.
        m_pLink->SetParent(std::move(taken));
    }
    AfterChange(kSelectNone);
}

void CLinkedItemPage::OnRemove() {
    CLinkedItem* child = SelectedChild();
    if (child == nullptr || m_nMode == kLinkDlgView) {
        return;
    }
    const int32_t row = m_pChildrenList->GetSelectedIndex();
    // The returned item is not kept and is destroyed here, so child must not be used after this
    // line.
    m_pLink->RemoveChild(*child);
    // The row number stays; past the end that is the new last row.
    AfterChange(row);
}

void CLinkedItemPage::OnSelectItems() {
    if (m_nMode == kLinkDlgView || m_pLink == nullptr || m_pIndex == nullptr) {
        return;
    }
    CSelectItemsForLinkDlg select(this);
    // The dialog works on the page's own link and index, not on copies, and a new child needs an
    // entry in that index to get a row.
    select.SetData(m_pDocument, m_pLink, m_pIndex);
    NBRunModal(select);
    // Runs however the dialog was closed; when nothing changed, it only rebuilds the same rows and
    // clears the selection.
    AfterChange(kSelectNone);
}

// ---------------------------------------------------------------- history

CLinkHistoryListCtrl::CLinkHistoryListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

// The list must have its size by now. With 600 pixels inside the frame the columns get 132, 168
// and 300.
void CLinkHistoryListCtrl::InitColumns(CHVDoc* document) {
    m_pDocument = document;
    const int32_t width = this->width() - 2 * frameWidth();
    InsertColumn(0, "Date", kListFormatLeft, LinkHistoryPercentOf(width, 22));
    InsertColumn(1, "Who", kListFormatLeft, LinkHistoryPercentOf(width, 28));
    InsertColumn(2, "Information", kListFormatLeft, LinkHistoryPercentOf(width, 50));
    SubclassHeader();
}

// Clears first, so a null history leaves an empty list and a second call does not add the rows
// again.
void CLinkHistoryListCtrl::ShowHistory(const CLinkHistoryItemList* history) {
    DeleteAllItems();
    if (history == nullptr) {
        return;
    }
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    // Without settings the last name comes first: "Lund, Ada" instead of "Ada Lund".
    const bool lastFirst = (settings != nullptr ? settings->GetNameOrder() : kNameOrderLastFirst) ==
                           kNameOrderLastFirst;
    CNBString text;
    // The history counts from 1, the rows of the list from 0.
    for (ArrayIndexT i = 1; i <= history->GetCount(); ++i) {
        const CLinkHistoryItem* item = history->GetHistoryItemAt(i);
        if (item == nullptr) {
            continue;
        }
        // The string is shared by all rounds; without this an entry that has no date would show
        // the date of the one before.
        text.Empty();
        if (item->GetDate().IsSet()) {
            // Stored in UTC; shown in the person's time, as the issue log does.
            CHVDateTime shown;
            // The lookup converts to the user's time; without one, local time has to do.
            if (lookup != nullptr) {
                lookup->ConvertToUserTime(item->GetDate(), shown);
            } else {
                item->GetDate().ToLocal(shown);
            }
            shown.FormatDateTime(text, false, false);
        }
        // Appends at the current row count and uses the row it gets back, since skipped null
        // entries make i - 1 the wrong row.
        const int32_t row = InsertItem(GetItemCount(), text.GetText());
        CNBString who;
        if (lastFirst) {
            who.Assign(item->GetLastName().GetText());
            who.Append(", ");
            who.Append(item->GetFirstName().GetText());
        } else {
            who.Assign(item->GetFirstName().GetText());
            who.Append(" ");
            who.Append(item->GetLastName().GetText());
        }
        SetItemText(row, 1, who.GetText());
        SetItemText(row, 2, item->GetInfo().GetText());
    }
}

CLinkHistoryPage::CLinkHistoryPage(QWidget* parent) : CCustomTabCtrlPage(kTemplateId, parent) {
    m_pHistory = new CLinkHistoryListCtrl(this);
    NBSetControlId(m_pHistory, kIdHistory);
}

CLinkHistoryPage::~CLinkHistoryPage() = default;

void CLinkHistoryPage::SetData(CDBDoc* document, int32_t mode, CLink* link, CLinkViewDlg* owner) {
    m_pDocument = document;
    m_nMode = mode;
    m_pLink = link;
    m_pOwner = owner;
}

// The list gets its size before InitColumns, which works the column widths out from it. Without a
// link the columns stand without rows.
void CLinkHistoryPage::LoadControls() {
    m_pHistory->setGeometry(0, 0, width(), height());
    m_pHistory->InitColumns(m_pDocument);
    if (m_pLink != nullptr) {
        m_pHistory->ShowHistory(&m_pLink->GetHistory());
    }
}

// The list is the page's only control and fills it, so it has to follow each new size.
void CLinkHistoryPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    m_pHistory->setGeometry(0, 0, width(), height());
}
