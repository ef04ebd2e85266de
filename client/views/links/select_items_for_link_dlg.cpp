/*
 * Lets the user search for issues and add the selected ones to a link as children. Each way of
 * searching sets either a saved filter's id or a custom filter with the id -1, then calls
 * RunSearch, which asks the document for matching entries and rebuilds the rows. The rows, the
 * result items and the lookup map all point into data the dialog owns, so they are cleared in a
 * fixed order. The link and its index stay untouched until OnAdd, which gives them copies. SetData
 * must come before the first show, since that starts the first search.
 */
#include "client/views/links/select_items_for_link_dlg.h"

#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "client/reports/report_filter_choice.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/quick_find.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/dropdown_data.h"
#include "model/filters/defect_filter.h"
#include "model/links/link.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace {

using Dlg = CSelectItemsForLinkDlg;

// The filter label and drop-down keep the top right corner, the list
// stretches, OK and Cancel keep the bottom right corner.
const CDialogLayoutRow kSelectItemsLayout[] = {
    {Dlg::kIdFilterLabel, {1, 0, 3}, {1, 0, 2}, {1, 0, 3}, {1, 0, 2}},
    {Dlg::kIdFilter, {1, 0, 3}, {1, 0, 2}, {1, 0, 3}, {1, 0, 2}},
    {Dlg::kIdResults, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},
    {Dlg::kIdAdd, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
    {Dlg::kIdCancel, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
};

// Dialog units, not pixels: the constructor converts them with the dialog's font.
constexpr int32_t kSelectItemsWidth = 372;
constexpr int32_t kSelectItemsHeight = 230;
constexpr char kSelectItemsCaption[] = "Select %DFUP_L% to Add";
constexpr char kSelectItemsGoTo[] = "Go to %DFUS_L%#";
// The issue number, the field a go-to searches.
constexpr int32_t kSelectItemsNumberField = 1;

// Packs type and id into one key, the type in the upper 32 bits: type 2 with id 5 gives 2 * 2^32 +
// 5 = 8589934597. The id passes through uint32_t first, because a negative one widened directly
// would set all the upper bits and hide the type.
uint64_t SelectItemsKey(int32_t itemType, int32_t itemId) {
    return static_cast<uint64_t>(static_cast<uint32_t>(itemType)) << 32 |
           static_cast<uint32_t>(itemId);
}

}  // namespace

CSelectItemsForLinkDlg::CSelectItemsForLinkDlg(QWidget* parent) : QDialog(parent) {
    setSizeGripEnabled(true);
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kSelectItemsWidth), units.ToPixelsY(kSelectItemsHeight));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto button = [&](const char* text, int32_t id, int x, int y, int w) {
        auto* pushButton = new QPushButton(QString::fromLatin1(text), this);
        place(pushButton, id, x, y, w, 14);
        return pushButton;
    };
    m_pFind = button("Find", kIdFind, 7, 7, 50);
    m_pAdvancedFind = button("Advanced Find", kIdAdvancedFind, 61, 7, 62);
    m_pGoTo = button("Go to #", kIdGoTo, 127, 7, 70);
    m_pFilterLabel = new QLabel(QStringLiteral("Filter:"), this);
    m_pFilterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(m_pFilterLabel, kIdFilterLabel, 203, 8, 24, 12);
    m_pFilter = new CNBDropdownDataMenu(this);
    place(m_pFilter, kIdFilter, 231, 7, 134, 13);
    m_pResults = new CLinkItemInfoListCtrl(this);
    m_pResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(m_pResults, kIdResults, 7, 26, 358, 177);
    // Starts as "OK"; OnInitDialog renames it to "Add" on the first show.
    m_pAdd = button("OK", kIdAdd, 261, 209, 50);
    m_pAdd->setDefault(true);
    m_pCancel = button("Cancel", kIdCancel, 315, 209, 50);

    setTabOrder(m_pFind, m_pAdvancedFind);
    setTabOrder(m_pAdvancedFind, m_pGoTo);
    setTabOrder(m_pGoTo, m_pFilter);
    setTabOrder(m_pFilter, m_pResults);
    setTabOrder(m_pResults, m_pAdd);
    setTabOrder(m_pAdd, m_pCancel);

    connect(m_pFind, &QPushButton::clicked, this, [this] { OnFind(); });
    connect(m_pAdvancedFind, &QPushButton::clicked, this, [this] { OnAdvancedFind(); });
    connect(m_pGoTo, &QPushButton::clicked, this, [this] { OnGoTo(); });
    // activated fires for the user's choice and not for SelectId. That matters because RunSearch
    // refills the drop-down and selects in it: a signal that also fires for changes made in code
    // would start the next search from within the current one.
    connect(m_pFilter, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { OnFilterChanged(); });
    connect(&m_pResults->Header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnColumnClick(column); });
    connect(m_pResults, &QAbstractItemView::clicked, this, [this] { UpdateAddButton(); });
    // The keyboard moves the selection too.
    connect(m_pResults->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateAddButton(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The members that hold the results are destroyed before the QWidget base deletes the child
// controls, so without this the list would for a while keep rows whose data is gone.
CSelectItemsForLinkDlg::~CSelectItemsForLinkDlg() {
    // The rows point into the results.
    m_pResults->DeleteAllItems();
}

void CSelectItemsForLinkDlg::SetData(CDBDoc* document, CLink* link, CLinkedItemInfoList* index) {
    m_pDocument = document;
    m_pLink = link;
    m_pIndex = index;
}

void CSelectItemsForLinkDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again; the flag keeps the setup and its
    // first search to one run.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CSelectItemsForLinkDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt can deliver a resize before the first show event, and so before OnInitDialog has called
    // Init on the layout.
    m_layout.Apply();
}

// The order matters: the user's filter id is selected in the drop-down first, because
// OnFilterChanged reads it back from there, and the columns are set up before that search fills
// the rows.
void CSelectItemsForLinkDlg::OnInitDialog() {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CUserDisplaySettings* settings =
        m_pDocument != nullptr ? m_pDocument->GetUserDisplaySettings() : nullptr;
    if (lookup != nullptr) {
        if (settings != nullptr) {
            m_nFilterId = settings->GetFilterID(kItemKindDefect);
        }
        FillFilterDropdown();
        CNBString caption(kSelectItemsCaption);
        lookup->ReplaceLabelMacros(caption);
        setWindowTitle(NBToQString(caption));
        CNBString goTo(kSelectItemsGoTo);
        lookup->ReplaceLabelMacros(goTo);
        // Without a lookup the button keeps the plain "Go to #" from the constructor.
        m_pGoTo->setText(NBToQString(goTo));
    }
    m_pResults->InitColumns(m_pDocument);
    // Hidden only while no filter window is there to run.
    m_pAdvancedFind->setVisible(static_cast<bool>(NBGetDialogEntries().m_filterViewDialog));
    OnFilterChanged();
    m_pAdd->setText(QStringLiteral("Add"));
    m_pAdd->setEnabled(false);

    // The size at the first show becomes the smallest one allowed, and the layout is initialised
    // while the controls still have the positions the constructor gave them.
    m_minimumSize = size();
    setMinimumSize(m_minimumSize);
    m_layout.Init(this, nullptr, kSelectItemsLayout,
                  static_cast<int32_t>(std::size(kSelectItemsLayout)));
}

void CSelectItemsForLinkDlg::FillFilterDropdown() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return;
    }
    CNBDropdownData filters;
    NBFillReportFilterDropdown(m_pDocument, filters, -1);
    m_pFilter->LoadDropdownData(&filters);
    // Loading replaces the entries, so the current filter is selected again afterwards.
    m_pFilter->SelectId(m_nFilterId);
}

void CSelectItemsForLinkDlg::ClearResults() {
    // The rows point into the results: they go first.
    m_pResults->DeleteAllItems();
    // The map holds plain pointers to items owned by m_pResultItems and goes before them.
    m_resultByItem.clear();
    m_pResultItems.reset();
    m_pResultIndex.reset();
}

void CSelectItemsForLinkDlg::RunSearch() {
    ClearResults();
    // The new rows come in the server's order; the next click's direction
    // still follows the stored sort.
    m_pResults->Header().m_nSortColumn = -1;
    m_pResults->Header().viewport()->update();
    // An id of -1 without a custom filter means nothing to search for: the list just stays empty.
    if (m_pDocument != nullptr && (m_nFilterId != -1 || m_pCustomFilter != nullptr)) {
        // The custom filter is passed by the address of its unique_ptr, which lets the call
        // replace the object. Don't keep a raw pointer to the filter across this line.
        m_pResultIndex =
            m_pDocument->RetrieveLinkedItemInfoForFilter(m_nFilterId, &m_pCustomFilter);
    }
    if (m_pResultIndex != nullptr) {
        m_pResultItems = std::make_unique<CLinkedItemList>();
        m_resultByItem.reserve(static_cast<size_t>(m_pResultIndex->GetEntryCount()));
        // Entries count from 1, up to and including the count.
        for (int32_t i = 1; i <= m_pResultIndex->GetEntryCount(); ++i) {
            const CLinkedItemInfo* entry = m_pResultIndex->GetEntryAt(i);
            if (entry == nullptr) {
                continue;
            }
            auto item = std::make_unique<CLinkedItem>(entry->GetItemType(), entry->GetItemID());
            // On success the list owns the item, so release() hands it over and the map keeps a
            // plain pointer. A refused item is freed by its unique_ptr and gets no map entry, and
            // OnAdd then skips its row.
            if (m_pResultItems->AddItem(item.get())) {
                m_resultByItem.emplace(SelectItemsKey(entry->GetItemType(), entry->GetItemID()),
                                       item.release());
            }
        }
        m_pResults->ShowItems(m_pResultItems.get(), m_pResultIndex.get());
    }
    FillFilterDropdown();
    // The old selection went with the old rows, so the button must be set anew.
    UpdateAddButton();
}

void CSelectItemsForLinkDlg::OnFilterChanged() {
    // A filter picked from the drop-down replaces any custom one, which must not reach the search
    // along with the new id.
    m_pCustomFilter.reset();
    m_nFilterId = m_pFilter->GetSelectedId();
    RunSearch();
}

void CSelectItemsForLinkDlg::OnFind() {
    const auto& findDialog = NBGetDialogEntries().m_findDefectDlg;
    if (m_pDocument == nullptr || !findDialog) {
        return;
    }
    NBFindDefectQuery query;
    bool wrap = false;
    if (m_pCustomFilter != nullptr) {
        // Code 0 means that the new find can build on the current custom filter; for another code
        // the dialog gets the reason as text.
        const int32_t code = NBCheckQuickFind(*m_pCustomFilter, query.nFieldChoice, wrap);
        query.bCanBaseOnFilter = code == 0;
        query.strReason = NBQuickFindReason(code);
    }
    // Cancelling returns before anything is changed, so the previous results and filter stay.
    if (!findDialog(*m_pDocument, query)) {
        return;
    }
    // Building on the old filter takes three things: there is one, the user asked for it, and the
    // check allowed it. Otherwise the find starts from an empty filter. The wrap result belongs to
    // the checked filter, so it is passed on just when that filter is kept.
    const bool based = m_pCustomFilter != nullptr && query.bBaseOnFilter && query.bCanBaseOnFilter;
    if (!based) {
        m_pCustomFilter = std::make_unique<CDefectFilter>();
    }
    NBPrependQuickFind(*m_pCustomFilter, query, based && wrap);
    m_nFilterId = -1;
    RunSearch();
}

void CSelectItemsForLinkDlg::OnAdvancedFind() {
    const auto& filterWindow = NBGetDialogEntries().m_filterViewDialog;
    if (m_pDocument == nullptr || !filterWindow) {
        return;
    }
    // An existing custom filter is opened for further editing; without one the window starts from
    // an empty filter.
    if (m_pCustomFilter == nullptr) {
        m_pCustomFilter = std::make_unique<CDefectFilter>();
    }
    if (!filterWindow(*m_pDocument, m_pCustomFilter)) {
        return;
    }
    m_nFilterId = -1;
    RunSearch();
}

void CSelectItemsForLinkDlg::OnGoTo() {
    const auto& gotoDialog = NBGetDialogEntries().m_gotoDefectNumberDlg;
    if (m_pDocument == nullptr || !gotoDialog) {
        return;
    }
    int32_t number = 1;
    if (!gotoDialog(*m_pDocument, number) || number == 0) {
        return;
    }
    auto restriction = std::make_unique<CDefectIntRangeRestriction>();
    restriction->SetFieldKey(kSelectItemsNumberField);
    // Both ends are the same, so 42 gives the range 42 to 42 and matches that number alone. Unlike
    // Find, this starts from a new filter each time.
    restriction->SetRange(number, number);
    m_pCustomFilter = std::make_unique<CDefectFilter>();
    m_pCustomFilter->PrependRestriction(std::move(restriction), false);
    m_nFilterId = -1;
    RunSearch();
}

void CSelectItemsForLinkDlg::OnColumnClick(int32_t column) {
    // The stored direction is for the next click, not the last one. From the initial column 0 and
    // descending, a click on column 0 sorts descending and stores ascending; a click on column 1
    // then sorts ascending and stores descending, so a second click there reverses it.
    const int32_t direction = column == m_nSortColumn ? m_nSortDirection : kSortAscending;
    const bool ascending = direction == kSortAscending;
    // The keys once per sort, by the rows' positions before it. Descending
    // reverses the comparison, so equal rows keep their order.
    const auto rows = static_cast<size_t>(m_pResults->GetItemCount());
    if (column == 0) {
        std::vector<int32_t> numbers(rows);
        for (size_t row = 0; row < rows; ++row) {
            const CLinkedItemInfo* entry = m_pResults->GetEntryAt(static_cast<int32_t>(row));
            // A row without an entry sorts as number 0.
            numbers[row] = entry != nullptr ? entry->GetNumber() : 0;
        }
        // a and b are row positions from before the sort, which is why they can index the keys.
        // With numbers 9, 5, 6 the ascending order is rows 1, 2, 0.
        m_pResults->SortItemsStable([&numbers, ascending](int32_t a, int32_t b) {
            const int32_t first = numbers[static_cast<size_t>(a)];
            const int32_t second = numbers[static_cast<size_t>(b)];
            return ascending ? first < second : second < first;
        });
    } else if (column == 1 || column == 2) {
        std::vector<const char*> texts(rows);
        for (size_t row = 0; row < rows; ++row) {
            const CLinkedItemInfo* entry = m_pResults->GetEntryAt(static_cast<int32_t>(row));
            texts[row] = entry == nullptr ? ""
                         : column == 1    ? entry->GetTitle().GetText()
                                          : entry->GetStatusText().GetText();
        }
        // strcmp orders by unsigned bytes: case-sensitive, Windows-1252 as it is.
        m_pResults->SortItemsStable([&texts, ascending](int32_t a, int32_t b) {
            // For example, "Zoom" comes before "axle" when ascending, because capitals have the
            // lower byte values.
            const int order =
                std::strcmp(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]);
            return ascending ? order < 0 : order > 0;
        });
    }
    // Any other column compares equal: the rows keep their order.
    m_nSortColumn = column;
    m_nSortDirection = direction == kSortAscending ? kSortDescending : kSortAscending;
    m_pResults->Header().m_nSortColumn = static_cast<int16_t>(column);
    m_pResults->Header().viewport()->update();
    m_pResults->viewport()->update();
}

// Asks the selection itself, so mouse, keyboard and a refill all lead to the same state.
void CSelectItemsForLinkDlg::UpdateAddButton() {
    m_pAdd->setEnabled(m_pResults->selectionModel()->hasSelection());
}

void CSelectItemsForLinkDlg::OnAdd() {
    // Without a link and an index there is nothing to change, yet the dialog still closes as
    // accepted.
    if (m_pLink == nullptr || m_pIndex == nullptr) {
        accept();
        return;
    }
    LList selected;
    m_pResults->GetSelectedItemData(selected);
    // The link's items once: a walk of its children per row would be
    // quadratic on a large selection.
    std::unordered_set<uint64_t> held;
    const CLinkedItemList& children = m_pLink->GetChildren();
    held.reserve(static_cast<size_t>(children.GetCount()) + selected.GetCount() + 1);
    if (const CLinkedItem* parent = m_pLink->GetParent()) {
        // The parent counts as held too, so it cannot join its own link as a child.
        held.insert(SelectItemsKey(parent->GetItemType(), parent->GetItemID()));
    }
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        const CLinkedItem* child = children.GetLinkedItemAt(i);
        held.insert(SelectItemsKey(child->GetItemType(), child->GetItemID()));
    }
    std::vector<std::unique_ptr<CLinkedItem>> added;
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        const auto* entry = selected.PtrAt<const CLinkedItemInfo>(i);
        if (entry == nullptr) {
            continue;
        }
        const uint64_t key = SelectItemsKey(entry->GetItemType(), entry->GetItemID());
        const auto found = m_resultByItem.find(key);
        // insert() reports false both for an item the link already has and for one taken from an
        // earlier selected row. With 5 and 6 in the link and 6, 9, 9 selected, just one 9 is
        // added. The map is asked first, so a row without a result item is not marked as held.
        if (found == m_resultByItem.end() || !held.insert(key).second) {
            continue;
        }
        // A copy, because the original belongs to the results and goes with the dialog.
        added.push_back(found->second->Clone());
        // The index may already describe the item although the link lacks it; a second entry is
        // avoided.
        if (m_pIndex->FindItem(entry->GetItemType(), entry->GetItemID()) == nullptr) {
            m_pIndex->Append(entry->Clone());
        }
    }
    // The children are handed over in one call, in the order of the selected rows, and the call is
    // skipped when none are new.
    if (!added.empty()) {
        m_pLink->AppendNewChildren(std::move(added));
    }
    accept();
}
