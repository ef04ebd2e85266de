// The issue window's Links page: its template, its two lists, and the
// view's side of it: filling the lists from the held link manager, the
// enabling of the page's buttons, Add, View, Edit and Delete Link, Diagram
// Links, opening a linked issue, and the refill when the server reports
// that the issue's links changed.

#include "client/issues/defect_link_tab.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>

#include "client/issues/defect_view.h"
#include "client/issues/diagram_link_dlg.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace {

// Every page fits tab 1036 of the main window.
const QSize kDefectLinkPageSize(335, 118);

// Rights of the page's commands.
constexpr int32_t kDefectRightViewIssue = 2;
// These rights are used in pairs: the states of the buttons follow them, and the handlers below
// ask for the same right again before they act.
constexpr int32_t kDefectRightEditIssue = 3;
constexpr int32_t kDefectRightAddLink = 138;
constexpr int32_t kDefectRightViewLink = 139;
constexpr int32_t kDefectRightEditLink = 140;
constexpr int32_t kDefectRightDeleteLink = 141;

// The buttons in the view's array, in template order.
enum : int32_t {
    // The values index m_pLinkButtons, so kDefectLinkButtonCount has to stay last to give the
    // number of buttons.
    kDefectLinkButtonAdd,
    kDefectLinkButtonView,
    kDefectLinkButtonEdit,
    kDefectLinkButtonDelete,
    kDefectLinkButtonDiagram,
    kDefectLinkButtonViewIssue,
    kDefectLinkButtonEditIssue,
    kDefectLinkButtonCount,
};

// An id's position here is its button's index in the view: CreateLinksPage stores the control
// found for entry i in m_pLinkButtons[i]. The order must therefore follow the enum above. Entry 4,
// for instance, is both kIdDefectDiagramLinks and kDefectLinkButtonDiagram; swapping two ids would
// enable the wrong button.
constexpr int32_t kDefectLinkButtonIds[kDefectLinkButtonCount] = {
    kIdDefectAddLink,      kIdDefectViewLink,        kIdDefectEditLink,       kIdDefectDeleteLink,
    kIdDefectDiagramLinks, kIdDefectViewLinkedIssue, kIdDefectEditLinkedIssue};

// Places the controls in dialog units, which ToPixels converts for the page's font. The ids set
// here are the ones by which ConnectControls and CreateLinksPage find the controls again. The
// layout has to stay within 335 by 118 units: the buttons end at 280 + 50 = 330, the last one at
// 102 + 13 = 115.
void BuildDefectLinkPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        // An id of 0 leaves the control without one, as for the "Current Links" caption, which no
        // code here looks up.
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(rect));
    };
    const auto label = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBStatic(&page);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
    };
    // The buttons share one column and differ in y. At 13 units high, the first four stand 14
    // apart and leave a gap of 1; Diagram Links starts at 72, 3 units below the end of Delete Link
    // at 69.
    const auto button = [&](int32_t id, const char* text, int32_t y) {
        auto* made = new CNBButton(&page);
        made->setText(QString::fromLatin1(text));
        place(made, id, QRect(280, y, 50, 13));
    };
    label(0, "Current Links", QRect(5, 4, 100, 8));
    place(new CDefectLinksListCtrl(&page), kIdDefectLinksList, QRect(5, 14, 270, 44));
    label(kIdDefectLinkDetailsLabel, "Link Details", QRect(5, 62, 100, 8));
    place(new CDefectLinkDetailsListCtrl(&page), kIdDefectLinkDetails, QRect(5, 72, 270, 44));
    button(kIdDefectAddLink, "Add Link", 14);
    button(kIdDefectViewLink, "View Link", 28);
    button(kIdDefectEditLink, "Edit Link", 42);
    button(kIdDefectDeleteLink, "Delete Link", 56);
    button(kIdDefectDiagramLinks, "Diagram Links", 72);
    button(kIdDefectViewLinkedIssue, "View Defect", 88);
    button(kIdDefectEditLinkedIssue, "Edit Defect", 102);
}

// Multiplies before it divides, since percent / 100 alone would be 0 in whole numbers. The result
// is cut, not rounded: 25 percent of 333 is 8325 / 100 = 83.
int32_t DefectPercentOf(int32_t width, int32_t percent) {
    return width * percent / 100;
}

}  // namespace

// ---------------------------------------------------------------- the lists

CDefectLinksListCtrl::CDefectLinksListCtrl(QWidget* parent)
    : CCustomListCtrl(parent), m_brokenMark(NBLoadIcon(kIconDefectBrokenLink).pixmap(16, 16)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Has to run before LoadLinks, which takes the lookup from the document kept here and shows no
// rows without it. The widths are worked out once, from the width the list has at this moment.
void CDefectLinksListCtrl::InitColumns(CHVDoc* document) {
    m_pDocument = document;
    if (document == nullptr || document->GetLookup() == nullptr) {
        return;
    }
    // The frame on both sides and the mark column come off first. If 400 pixels remain, Definition
    // gets 100 and Comment 260, and 40 stay free.
    const int32_t width = this->width() - 2 * frameWidth() - kMarkColumnWidth;
    // The first column has no text of its own; drawRow paints the broken mark into it.
    InsertColumn(0, "", kListFormatLeft, kMarkColumnWidth);
    InsertColumn(1, "Definition", kListFormatLeft, DefectPercentOf(width, 25));
    InsertColumn(2, "Comment", kListFormatLeft, DefectPercentOf(width, 65));
    SubclassHeader();
}

// Replaces all rows with the given links; null just empties the list. The rows point at the links
// without owning them, so the list must be emptied before the links are destroyed, as
// EmptyLinksPage does.
void CDefectLinksListCtrl::LoadLinks(const CLinkList* links) {
    DeleteAllItems();
    m_pLinks = links;
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup == nullptr || links == nullptr) {
        return;
    }
    // Positions in the link list start at 1, rows at 0. A link whose definition is not in the
    // lookup gets no row, so the two can drift apart: if the second of three links is skipped,
    // rows 0 and 1 hold links 1 and 3. Go from a row to its link through GetLinkAt, not by
    // counting.
    for (ArrayIndexT i = 1; i <= links->GetCount(); ++i) {
        CLink* link = links->GetLinkAt(i);
        const CLinkDefinition* definition =
            link != nullptr ? lookup->FindLinkDefinition(link->GetDefinitionID()) : nullptr;
        if (definition == nullptr) {
            continue;
        }
        const int32_t row = InsertItem(GetItemCount(), "");
        SetItemText(row, 1, definition->GetName().GetText());
        SetItemText(row, 2, link->GetComment().GetText());
        SetItemData(row, reinterpret_cast<ListValue>(link));
    }
}

// A row out of range, such as -1, gives null, so callers can pass the selected index on without
// testing it first.
CLink* CDefectLinksListCtrl::GetLinkAt(int32_t row) const {
    return row >= 0 && row < GetItemCount() ? reinterpret_cast<CLink*>(GetItemData(row)) : nullptr;
}

void CDefectLinksListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The base class paints the row first; painted the other way round, the row would cover the
    // mark.
    CCustomListCtrl::drawRow(painter, option, index);
    const CLink* link = GetLinkAt(index.row());
    if (link == nullptr || !link->IsBroken() || m_brokenMark.isNull() || GetColumnCount() == 0 ||
        header()->isSectionHidden(0)) {
        return;
    }
    // sectionViewportPosition gives the column's place after sideways scrolling, so the mark moves
    // with its column.
    painter->drawPixmap(header()->sectionViewportPosition(0), option.rect.top(), m_brokenMark);
}

CDefectLinkDetailsListCtrl::CDefectLinkDetailsListCtrl(QWidget* parent) : CCustomListCtrl(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The manager is borrowed and may be null. It is kept even when there is no lookup and no columns
// are made; SetLinkManager exchanges it later, when the page is emptied and refilled.
void CDefectLinkDetailsListCtrl::InitColumns(CHVDoc* document, CLinkManager* manager) {
    m_pDocument = document;
    m_pManager = manager;
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return;
    }
    const int32_t width = this->width() - 2 * frameWidth();
    // The headings for summary and status start as macros, and ReplaceLabelMacros fills in the
    // lookup's labels. Both have to be replaced before InsertColumn takes their text.
    CNBString summary("%SUMM_L%");
    lookup->ReplaceLabelMacros(summary);
    CNBString status("%STAT_L%");
    lookup->ReplaceLabelMacros(status);
    InsertColumn(0, "Relation", kListFormatLeft, DefectPercentOf(width, 20));
    InsertColumn(1, " # ", kListFormatLeft, DefectPercentOf(width, 10));
    InsertColumn(2, summary.GetText(), kListFormatLeft, DefectPercentOf(width, 50));
    InsertColumn(3, status.GetText(), kListFormatLeft, DefectPercentOf(width, 20));
    SubclassHeader();
}

// Unlike the links list, a row here holds no pointer but a position in the manager's index,
// counted from 1. OnLinkSelected stores 0 for an item that has no entry, which lies outside those
// positions. The position fits only the index it was taken from, so rows must not outlive their
// manager.
CLinkedItemInfo* CDefectLinkDetailsListCtrl::GetEntryAt(int32_t row) const {
    if (m_pManager == nullptr || row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    return m_pManager->GetIndex().GetEntryAt(static_cast<int32_t>(GetItemData(row)));
}

// An item that is no longer open is drawn as disabled; this changes its look and not whether it
// can be selected. A row without an entry keeps the normal look.
EListRowLook CDefectLinkDetailsListCtrl::RowLook(int32_t row) const {
    const CLinkedItemInfo* entry = GetEntryAt(row);
    return entry != nullptr && !entry->IsOpen() ? EListRowLook::kDisabled : EListRowLook::kNormal;
}

// ---------------------------------------------------------------- the page

CDefectLinkTab::CDefectLinkTab(QWidget* parent) : QWidget(parent) {}

// Needs the controls that BuildDefectLinkPage makes, so CreateLinksPage calls it after AddPage. A
// control that is not found gets no connection.
void CDefectLinkTab::ConnectControls() {
    m_anchors.Start(this);
    auto* links = qobject_cast<CDefectLinksListCtrl*>(NBFindControl(this, kIdDefectLinksList));
    auto* details =
        qobject_cast<CDefectLinkDetailsListCtrl*>(NBFindControl(this, kIdDefectLinkDetails));
    m_anchors.Attach(links, kDefectStretchX);
    m_anchors.Attach(details, kDefectStretch);
    for (int32_t id : kDefectLinkButtonIds) {
        m_anchors.Attach(NBFindControl(this, id), kDefectMoveX);
    }
    // Wraps a view method as a slot without arguments, which Qt accepts for signals that carry
    // some, so the same wrapper serves selection, double click and button. The view is asked for
    // when the signal arrives, not when it is connected, so a page without a view ignores it.
    const auto forward = [this](void (CDefectView::*operation)()) {
        return [this, operation] {
            if (CDefectView* view = GetDefectView()) {
                (view->*operation)();
            }
        };
    };
    // The connection belongs to the selection model the list has now; Qt gives a view a new one on
    // setModel, and the connection would be lost. It is also the object that the signal blockers
    // in the view's methods silence.
    if (links != nullptr) {
        connect(links->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                forward(&CDefectView::OnLinkSelected));
        connect(links, &QAbstractItemView::doubleClicked, this,
                forward(&CDefectView::OnLinkDblClk));
    }
    if (details != nullptr) {
        connect(details->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                forward(&CDefectView::OnLinkedItemSelected));
        connect(details, &QAbstractItemView::doubleClicked, this,
                forward(&CDefectView::OnLinkedItemDblClk));
    }
    // Pairs ids with handlers directly, so the order here does not matter, unlike that of
    // kDefectLinkButtonIds.
    const std::pair<int32_t, void (CDefectView::*)()> buttons[] = {
        {kIdDefectAddLink, &CDefectView::OnAddLink},
        {kIdDefectViewLink, &CDefectView::OnViewLink},
        {kIdDefectEditLink, &CDefectView::OnEditLink},
        {kIdDefectDeleteLink, &CDefectView::OnDeleteLink},
        {kIdDefectDiagramLinks, &CDefectView::OnDiagramLinks},
        {kIdDefectViewLinkedIssue, &CDefectView::OnViewLinkedItem},
        {kIdDefectEditLinkedIssue, &CDefectView::OnEditLinkedItem},
    };
    for (const auto& [id, operation] : buttons) {
        if (auto* button = qobject_cast<CNBButton*>(NBFindControl(this, id))) {
            connect(button, &QAbstractButton::clicked, this, forward(operation));
        }
    }
}

void CDefectLinkTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_anchors.Apply(this);
}

// Ties kDefectLinksTemplate to the page's title, size and builder; CreateLinksPage passes the same
// key to AddPage.
void NBRegisterDefectLinkTemplate() {
    NBRegisterTemplate(kDefectLinksTemplate, {"Links", kDefectLinkPageSize, BuildDefectLinkPage});
}

// ---------------------------------------------------------------- the view's side

CDefectLinkTab* CDefectView::CreateLinksPage(CNBTabCtrl& tabs) {
    // When AddPage fails, the page is deleted here and the view's pointers stay untouched. On
    // success the controls are looked up and kept. A lookup can give null, which is why the
    // methods below test the lists and buttons before using them.
    auto* page = new CDefectLinkTab;
    page->SetDefectView(this);
    if (CNBTabCtrl::AddPage(&tabs, kDefectLinksTemplate, "Links", page) == nullptr) {
        delete page;
        return nullptr;
    }
    m_pLinksList = qobject_cast<CDefectLinksListCtrl*>(NBFindControl(page, kIdDefectLinksList));
    m_pLinkDetailsList =
        qobject_cast<CDefectLinkDetailsListCtrl*>(NBFindControl(page, kIdDefectLinkDetails));
    for (int32_t i = 0; i < kDefectLinkButtonCount; ++i) {
        m_pLinkButtons[i] = qobject_cast<CNBButton*>(NBFindControl(page, kDefectLinkButtonIds[i]));
    }
    // Without the link dialog in the program its buttons are not offered.
    if (!NBGetDialogEntries().m_linkDlg) {
        // Delete and Diagram stay, as neither goes through the link dialog: OnDeleteLink asks the
        // document, OnDiagramLinks calls NBShowLinkDiagram. The hidden buttons remain in
        // m_pLinkButtons and are still enabled and disabled like the others.
        for (int32_t i : {kDefectLinkButtonAdd, kDefectLinkButtonView, kDefectLinkButtonEdit}) {
            if (m_pLinkButtons[i] != nullptr) {
                m_pLinkButtons[i]->hide();
            }
        }
    }
    page->ConnectControls();
    return page;
}

QWidget* CDefectView::LinksPageWidget() const {
    return m_pLinksPage;
}

// Has to come before the first RefillLinksPage: without the document set by InitColumns, LoadLinks
// finds no lookup and the page stays empty. The manager may still be null here, since a refill
// hands over the current one.
void CDefectView::SetUpLinkTables() {
    if (m_pLinksList == nullptr || m_pLinkDetailsList == nullptr) {
        return;
    }
    m_pLinksList->InitColumns(GetDocument());
    m_pLinkDetailsList->InitColumns(GetDocument(), m_pLinkManager.get());
}

// Call this before m_pLinkManager is replaced or dropped. With keep, the selection is stored as
// ids, not pointers, so that RefillLinksPage can find it again in another manager. Without keep,
// ids stored earlier are left alone; RefillLinksPage relies on that when it empties the page
// itself.
void CDefectView::EmptyLinksPage(bool keep) {
    if (m_pLinksList == nullptr || m_pLinkDetailsList == nullptr) {
        return;
    }
    if (keep) {
        const CLink* link = m_pLinksList->GetLinkAt(m_pLinksList->GetSelectedIndex());
        m_nKeptLinkId = link != nullptr ? link->GetRecordID() : -1;
        const CLinkedItemInfo* entry =
            m_pLinkDetailsList->GetEntryAt(m_pLinkDetailsList->GetSelectedIndex());
        // An item id of -1 means nothing was kept, and the type then has no meaning. A row the
        // server hid has no entry and so ends up here too.
        m_nKeptItemType = entry != nullptr ? entry->GetItemType() : 0;
        m_nKeptItemId = entry != nullptr ? entry->GetItemID() : -1;
    }
    // No row may point into a manager that is about to go.
    const QSignalBlocker quietLinks(m_pLinksList->selectionModel());
    const QSignalBlocker quietItems(m_pLinkDetailsList->selectionModel());
    m_pLinksList->LoadLinks(nullptr);
    m_pLinkDetailsList->DeleteAllItems();
    // With no manager, GetEntryAt gives null for any row until RefillLinksPage sets one.
    m_pLinkDetailsList->SetLinkManager(nullptr);
}

// Works from the outside in: rows go, the new manager comes, links are loaded, a link is chosen,
// its items are listed, and then the kept item is chosen. Each step needs the one before it. The
// kept ids are used up at the end.
void CDefectView::RefillLinksPage() {
    if (m_pLinksList == nullptr || m_pLinkDetailsList == nullptr) {
        return;
    }
    EmptyLinksPage(false);
    m_pLinkDetailsList->SetLinkManager(m_pLinkManager.get());
    // Any one of the four rights is enough to list the links. A user who may just delete links
    // sees them here, but OnLinkSelected leaves the details empty.
    const bool anyRight = HasRight(kDefectRightAddLink) || HasRight(kDefectRightViewLink) ||
                          HasRight(kDefectRightEditLink) || HasRight(kDefectRightDeleteLink);
    if (anyRight && m_pLinkManager != nullptr) {
        const QSignalBlocker quiet(m_pLinksList->selectionModel());
        m_pLinksList->LoadLinks(&m_pLinkManager->GetLinks());
    }
    // Must come before OnLinkSelected, because it turns off View, Edit and Delete, which
    // OnLinkSelected then turns on for the chosen link. In the reverse order they would stay off.
    UpdateLinkButtons();
    // Without a kept link the first row is chosen. With one, it is that link or nothing: if 12 was
    // kept and the rows are 10, 12 and 15, row becomes 1; if 12 has been deleted it stays -1
    // rather than jumping to another link.
    int32_t row = m_pLinksList->GetItemCount() > 0 ? 0 : -1;
    if (m_nKeptLinkId != -1) {
        row = -1;
        for (int32_t i = 0; i < m_pLinksList->GetItemCount(); ++i) {
            // GetLinkAt needs no null test here, since LoadLinks adds rows for existing links
            // alone and i stays in range.
            if (m_pLinksList->GetLinkAt(i)->GetRecordID() == m_nKeptLinkId) {
                row = i;
            }
        }
    }
    {
        // The signal is held back so that the details are built once, by the direct call below.
        // That call also covers the case where no row is chosen and no signal would come.
        const QSignalBlocker quiet(m_pLinksList->selectionModel());
        m_pLinksList->SelectItem(row);
        // The keyboard goes on from the chosen row.
        if (row >= 0) {
            // NoUpdate moves the current index and leaves the selection as SelectItem made it.
            m_pLinksList->selectionModel()->setCurrentIndex(m_pLinksList->Model().index(row, 0),
                                                            QItemSelectionModel::NoUpdate);
        }
    }
    // Fills the details list, which the search for the kept item then walks.
    OnLinkSelected();
    if (m_nKeptItemId != -1 && (HasRight(kDefectRightViewLink) || HasRight(kDefectRightEditLink))) {
        for (int32_t i = 0; i < m_pLinkDetailsList->GetItemCount(); ++i) {
            const CLinkedItemInfo* entry = m_pLinkDetailsList->GetEntryAt(i);
            if (entry != nullptr && entry->IsItem(m_nKeptItemType, m_nKeptItemId)) {
                const QSignalBlocker quiet(m_pLinkDetailsList->selectionModel());
                m_pLinkDetailsList->SelectItem(i);
                m_pLinkDetailsList->selectionModel()->setCurrentIndex(
                    m_pLinkDetailsList->Model().index(i, 0), QItemSelectionModel::NoUpdate);
            }
        }
        // Runs even when the kept item is no longer among the rows, so that the two issue buttons
        // match whatever is selected now.
        OnLinkedItemSelected();
    }
    // Cleared so that a later refill without EmptyLinksPage(true) before it starts at the first
    // row again.
    m_nKeptLinkId = -1;
    m_nKeptItemId = -1;
}

// Looks at the parent and all children, and a single item without a number refuses the whole link.
// The Edit button, OnEditLink and the double click all ask here, so they agree.
bool CDefectView::CanEditLink(const CLink& link) const {
    if (!HasRight(kDefectRightEditLink) || m_pLinkManager == nullptr) {
        return false;
    }
    // An item without a number is one the user may not see: editing the link
    // would hand it to the dialog.
    const CLinkedItemInfoList& index = m_pLinkManager->GetIndex();
    const auto unnumbered = [&index](const CLinkedItem* item) {
        const CLinkedItemInfo* entry =
            item != nullptr ? index.FindItem(item->GetItemType(), item->GetItemID()) : nullptr;
        return entry != nullptr && entry->GetNumber() == kLinkedItemNoNumber;
    };
    if (unnumbered(link.GetParent())) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= link.GetChildren().GetCount(); ++i) {
        if (unnumbered(link.GetChildren().GetLinkedItemAt(i))) {
            return false;
        }
    }
    return true;
}

// Sets the state for a page with no link selected. Add needs an issue that has a record id, as -1
// leaves a link nothing to refer to. Diagram concerns the issue's links as a whole and so does not
// depend on the selection. The other five wait for OnLinkSelected or OnLinkedItemSelected.
void CDefectView::UpdateLinkButtons() {
    const auto enable = [this](int32_t button, bool on) {
        if (m_pLinkButtons[button] != nullptr) {
            m_pLinkButtons[button]->setEnabled(on);
        }
    };
    enable(kDefectLinkButtonAdd, HasRight(kDefectRightAddLink) && GetRecordId() != -1);
    enable(kDefectLinkButtonDiagram, HasRight(kDefectRightViewLink) && m_pLinkManager != nullptr &&
                                         m_pLinkManager->GetLinkCount() > 0);
    for (int32_t button : {kDefectLinkButtonView, kDefectLinkButtonEdit, kDefectLinkButtonDelete,
                           kDefectLinkButtonViewIssue, kDefectLinkButtonEditIssue}) {
        enable(button, false);
    }
}

// Rebuilds the details for the selected link and sets the buttons that depend on it. It is run by
// the selection signal and directly by RefillLinksPage, so it has to cope with no selection and no
// manager.
void CDefectView::OnLinkSelected() {
    if (m_pLinksList == nullptr || m_pLinkDetailsList == nullptr) {
        return;
    }
    {
        // The blocker ends with the block. Without it, removing a selected row could run
        // OnLinkedItemSelected in the middle of the clearing.
        const QSignalBlocker quiet(m_pLinkDetailsList->selectionModel());
        m_pLinkDetailsList->DeleteAllItems();
    }
    const auto enable = [this](int32_t button, bool on) {
        if (m_pLinkButtons[button] != nullptr) {
            m_pLinkButtons[button]->setEnabled(on);
        }
    };
    // No item is selected after the clearing, so these go off before any of the early returns
    // below.
    enable(kDefectLinkButtonViewIssue, false);
    enable(kDefectLinkButtonEditIssue, false);
    const CLink* link = m_pLinksList->GetLinkAt(m_pLinksList->GetSelectedIndex());
    if (link == nullptr || m_pLinkManager == nullptr) {
        enable(kDefectLinkButtonView, false);
        enable(kDefectLinkButtonEdit, false);
        enable(kDefectLinkButtonDelete, false);
        return;
    }
    enable(kDefectLinkButtonView, HasRight(kDefectRightViewLink));
    enable(kDefectLinkButtonDelete, HasRight(kDefectRightDeleteLink));

    const CLinkedItemInfoList& index = m_pLinkManager->GetIndex();
    std::vector<std::pair<const CLinkedItem*, const char*>> items;
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    const CLinkDefinition* definition =
        lookup != nullptr ? lookup->FindLinkDefinition(link->GetDefinitionID()) : nullptr;
    // The definition decides the wording: with a parent, the rows read "Parent" and "Child";
    // otherwise each item, the one in the parent's place included, reads "Peer". The link's own
    // flag is used where no definition is found.
    const bool parentChild =
        definition != nullptr ? definition->HasParent() : link->IsParentChild();
    if (link->GetParent() != nullptr) {
        items.emplace_back(link->GetParent(), parentChild ? "Parent" : "Peer");
    }
    for (ArrayIndexT i = 1; i <= link->GetChildren().GetCount(); ++i) {
        if (const CLinkedItem* child = link->GetChildren().GetLinkedItemAt(i)) {
            items.emplace_back(child, parentChild ? "Child" : "Peer");
        }
    }
    // Set before the return below, which leaves the details empty for a user who may neither view
    // nor edit links. By then the View, Edit and Delete buttons are settled.
    enable(kDefectLinkButtonEdit, CanEditLink(*link));
    if (!HasRight(kDefectRightViewLink) && !HasRight(kDefectRightEditLink)) {
        return;
    }
    // One walk of the index: each entry's position, and the entries of this
    // link the server hid from the group (their item id is gone), in order.
    std::unordered_map<const CLinkedItemInfo*, ArrayIndexT> positions;
    std::vector<const CLinkedItemInfo*> hidden;
    for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
        const CLinkedItemInfo* entry = index.GetEntryAt(i);
        if (entry == nullptr) {
            continue;
        }
        // The row data has to be a position, and FindItem gives a pointer. The map turns one into
        // the other without a search of the index per row.
        positions.emplace(entry, static_cast<ArrayIndexT>(i));
        if (entry->GetItemID() == -1 && entry->HasLinkID(link->GetRecordID())) {
            hidden.push_back(entry);
        }
    }
    // Runs on across all items of the link, so a hidden entry stands in for one row at most.
    size_t nextHidden = 0;
    const QSignalBlocker quiet(m_pLinkDetailsList->selectionModel());
    CNBString text;
    for (const auto& [item, relation] : items) {
        const CLinkedItemInfo* entry = index.FindItem(item->GetItemType(), item->GetItemID());
        const int32_t row =
            m_pLinkDetailsList->InsertItem(m_pLinkDetailsList->GetItemCount(), relation);
        if (entry == nullptr) {
            // A hidden item still counts: no number, nothing to open, the
            // server's hidden text where it sent one.
            const CLinkedItemInfo* stand = nullptr;
            // Takes the next hidden entry of the item's type and passes over others for good,
            // which relies on the index listing hidden entries in the link's order. If the hidden
            // entries are of types 1, 2, 2 and the items are both of type 2, the first item takes
            // the second entry and the next item the third.
            while (stand == nullptr && nextHidden < hidden.size()) {
                if (hidden[nextHidden]->GetItemType() == item->GetItemType()) {
                    stand = hidden[nextHidden];
                }
                ++nextHidden;
            }
            m_pLinkDetailsList->SetItemText(row, 1, "");
            m_pLinkDetailsList->SetItemText(row, 2,
                                            stand != nullptr ? stand->GetTitle().GetText() : "");
            m_pLinkDetailsList->SetItemText(
                row, 3, stand != nullptr ? stand->GetStatusText().GetText() : "");
            // Positions start at 1, so 0 marks a row without an entry. Selecting it must not
            // enable the issue buttons.
            m_pLinkDetailsList->SetItemData(row, 0);
            continue;
        }
        // The same string is used for the number and then the title, so the number has to be in
        // its row before the title overwrites it.
        entry->FormatNumber(text);
        m_pLinkDetailsList->SetItemText(row, 1, text.GetText());
        text = entry->GetTitle();
        // The star marks the shown issue among the link's items; DefectOpenableLinkedIssue refuses
        // to open that row.
        if (entry->IsItem(kItemKindDefect, GetRecordId())) {
            text += " *";
        }
        m_pLinkDetailsList->SetItemText(row, 2, text.GetText());
        m_pLinkDetailsList->SetItemText(row, 3, entry->GetStatusText().GetText());
        const auto at = positions.find(entry);
        m_pLinkDetailsList->SetItemData(
            row, static_cast<ListValue>(at != positions.end() ? at->second : 0));
    }
}

namespace {

// The selected item when it is an issue other than the shown one whose
// number is known; null otherwise.
const CLinkedItemInfo* DefectOpenableLinkedIssue(const CDefectLinkDetailsListCtrl* details,
                                                 int32_t shownId) {
    const CLinkedItemInfo* entry =
        details != nullptr ? details->GetEntryAt(details->GetSelectedIndex()) : nullptr;
    if (entry == nullptr || entry->GetItemType() != kItemKindDefect ||
        entry->GetItemID() == shownId || entry->GetNumber() == kLinkedItemNoNumber ||
        entry->GetNumber() == kLinkedItemNotFound) {
        return nullptr;
    }
    return entry;
}

}  // namespace

void CDefectView::OnLinkedItemSelected() {
    // The handlers repeat this test when they run, since the selection or the index may have
    // changed after the button was enabled.
    const bool openable = DefectOpenableLinkedIssue(m_pLinkDetailsList, GetRecordId()) != nullptr;
    if (m_pLinkButtons[kDefectLinkButtonViewIssue] != nullptr) {
        m_pLinkButtons[kDefectLinkButtonViewIssue]->setEnabled(openable &&
                                                               HasRight(kDefectRightViewIssue));
    }
    if (m_pLinkButtons[kDefectLinkButtonEditIssue] != nullptr) {
        m_pLinkButtons[kDefectLinkButtonEditIssue]->setEnabled(openable &&
                                                               HasRight(kDefectRightEditIssue));
    }
}

void CDefectView::OnLinkedItemDblClk() {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr || document->GetSecurity() == nullptr) {
        return;
    }
    // Both the id and the number go to OpenLinkedIssue. A double click on the shown issue's own
    // row, or on one without a known number, does nothing.
    if (const CLinkedItemInfo* entry =
            DefectOpenableLinkedIssue(m_pLinkDetailsList, GetRecordId())) {
        OpenLinkedIssue(entry->GetItemID(), entry->GetNumber());
    }
}

namespace {

// Modes of the link dialog.
enum : int32_t {
    // These values reach the dialog as a plain int32_t, so the function behind m_linkDlg has to
    // use the same numbers.
    kDefectLinkDlgAdd = 0,
    kDefectLinkDlgEdit = 1,
    kDefectLinkDlgView = 2,
};

const CLink* DefectSelectedLink(const CDefectLinksListCtrl* links) {
    return links != nullptr ? links->GetLinkAt(links->GetSelectedIndex()) : nullptr;
}

// The link dialog, with the note that changes are saved at once where it
// can change the link; true when it saved the link.
bool DefectRunLinkDlg(CDBDoc& document, int32_t mode, std::unique_ptr<CLink> link,
                      std::unique_ptr<CLinkedItemInfoList> index, bool showNote) {
    // Takes over the link and the index, so callers pass copies or objects they made themselves.
    // The result is false both when there is no dialog or link and when nothing was saved.
    const CNBDialogEntries& entries = NBGetDialogEntries();
    if (!entries.m_linkDlg || link == nullptr) {
        return false;
    }
    // The dialog gets a list in any case, empty when the caller had no linked items to give.
    if (index == nullptr) {
        index = std::make_unique<CLinkedItemInfoList>();
    }
    return entries.m_linkDlg(document, mode, std::move(link), std::move(index), showNote);
}

}  // namespace

void CDefectView::OnAddLink() {
    CDBDoc* document = GetDBDoc();
    const CDefect* issue = GetDefect();
    if (document == nullptr || issue == nullptr || GetRecordId() == -1 ||
        !HasRight(kDefectRightAddLink)) {
        return;
    }
    // The new link starts out with this issue as its one item. The order matters: the entry is
    // filled before Append takes it, and the link is built from the index before the index is
    // moved into the dialog call.
    auto index = std::make_unique<CLinkedItemInfoList>();
    auto entry = std::make_unique<CLinkedItemInfo>();
    issue->GetLinkedItemInfo(*entry, document->GetLookup());
    index->Append(std::move(entry));
    auto link = std::make_unique<CLink>(*index);
    // The new link reaches the page through the server's change list.
    DefectRunLinkDlg(*document, kDefectLinkDlgAdd, std::move(link), std::move(index), true);
}

void CDefectView::OnViewLink() {
    CDBDoc* document = GetDBDoc();
    const CLink* link = DefectSelectedLink(m_pLinksList);
    if (document == nullptr || link == nullptr || m_pLinkManager == nullptr ||
        !HasRight(kDefectRightViewLink)) {
        return;
    }
    // Copies: a change list may replace the manager while the dialog is up.
    DefectRunLinkDlg(*document, kDefectLinkDlgView, link->CloneLink(),
                     m_pLinkManager->GetItemsOfLink(link->GetRecordID()), false);
}

void CDefectView::OnEditLink() {
    CDBDoc* document = GetDBDoc();
    const CLink* link = DefectSelectedLink(m_pLinksList);
    // No lock is taken that no dialog would give back.
    if (document == nullptr || link == nullptr || !CanEditLink(*link) ||
        !NBGetDialogEntries().m_linkDlg) {
        return;
    }
    // The server's copy with the lock when no one else holds it; the dialog
    // asks the cache whether someone does.
    CNBRetrieveExtra extra;
    // A null result covers both a failed retrieval and an item that is not a link; either way no
    // dialog opens. The call also fills extra with the items the link refers to, which the dialog
    // receives as its index.
    const auto* stored = dynamic_cast<const CLink*>(
        document->GetItem(kItemKindLink, link->GetRecordID(), kItemModeEdit, &extra));
    if (stored == nullptr) {
        return;
    }
    // The dialog owns what it is given, so it gets a clone and the document's object stays as it
    // is.
    DefectRunLinkDlg(*document, kDefectLinkDlgEdit, stored->CloneLink(),
                     std::move(extra.m_pLinkedItems), true);
}

void CDefectView::OnLinkDblClk() {
    const CLink* link = DefectSelectedLink(m_pLinksList);
    const CUserDisplaySettings* settings =
        GetDocument() != nullptr ? GetDocument()->GetUserDisplaySettings() : nullptr;
    if (link == nullptr) {
        return;
    }
    // The preference counts only where the link can be edited. A user who prefers editing but
    // lacks that right falls through to the view dialog, if viewing is allowed.
    if (settings != nullptr && settings->GetDoubleClickEdits() && CanEditLink(*link)) {
        OnEditLink();
    } else if (HasRight(kDefectRightViewLink)) {
        OnViewLink();
    }
}

void CDefectView::OnDeleteLink() {
    const CLink* link = DefectSelectedLink(m_pLinksList);
    if (link == nullptr || GetDocument() == nullptr || !HasRight(kDefectRightDeleteLink)) {
        return;
    }
    // Read before the question is asked: while the message box is up the page may be refilled, and
    // link would then point at a destroyed object.
    const int32_t linkId = link->GetRecordID();
    // Cleared by Qt when the view is destroyed. It has to be tested before GetDocument, which
    // would otherwise be called on a view that is gone.
    QPointer<CDefectView> alive(this);
    if (NBMessageBox(kDefectDeleteLinkQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    // The window or its project may have gone while the question was up.
    CHVDoc* document = alive.isNull() ? nullptr : GetDocument();
    if (document == nullptr) {
        return;
    }
    // The lists change when the server's change list says the links did.
    CAdvDynamicArray ids(4);
    NBAppendId(ids, linkId);
    document->DeleteRecords(kItemKindLink, &ids, nullptr);
}

void CDefectView::OnDiagramLinks() {
    CDBDoc* document = GetDBDoc();
    // The diagram is asked for by record id, so an issue that has none yet gets no diagram.
    if (document == nullptr || GetRecordId() == -1 || !HasRight(kDefectRightViewLink)) {
        return;
    }
    NBShowLinkDiagram(*document, this, kItemKindDefect, GetRecordId());
}

namespace {

// The linked issue in a window of its own, with its links.
void OpenDefectLinkedIssue(CHVDoc& document, int32_t mode, int32_t id) {
    // release() gives the array up to OpenItemWindow, so it must not be used or deleted here
    // afterwards. OnDeleteLink differs: it passes the address of a local array and keeps it.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    NBAppendId(*ids, id);
    CNBRetrieveExtra extra;
    document.OpenItemWindow(kItemKindDefect, mode, ids.release(), 1, true, &extra);
}

}  // namespace

void CDefectView::OnViewLinkedItem() {
    const CLinkedItemInfo* entry = DefectOpenableLinkedIssue(m_pLinkDetailsList, GetRecordId());
    if (entry != nullptr && GetDocument() != nullptr && HasRight(kDefectRightViewIssue)) {
        // The item id is passed by value, so nothing holds on to the entry if the page is refilled
        // while the window opens.
        OpenDefectLinkedIssue(*GetDocument(), kItemModeView, entry->GetItemID());
    }
}

// Follows OnViewLinkedItem, with the edit right and the edit mode in place of those for viewing.
void CDefectView::OnEditLinkedItem() {
    const CLinkedItemInfo* entry = DefectOpenableLinkedIssue(m_pLinkDetailsList, GetRecordId());
    if (entry != nullptr && GetDocument() != nullptr && HasRight(kDefectRightEditIssue)) {
        OpenDefectLinkedIssue(*GetDocument(), kItemModeEdit, entry->GetItemID());
    }
}
