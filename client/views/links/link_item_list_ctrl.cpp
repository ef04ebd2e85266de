/*
 * Shows linked items in a three-column list, filled by ShowItem with a single entry or by
 * ShowItems with a whole list resolved through an index. Each of the two clears the rows and the
 * other's pointers and records which kind is shown, which RowLook reads later. The rows hold the
 * addresses of entries owned elsewhere, so the entries must live as long as the rows do.
 */
#include "client/views/links/link_item_list_ctrl.h"

#include <vector>

#include "client/shell/hv_doc.h"
#include "client/widgets/control_text.h"
#include "model/links/link.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Multiplies before it divides, since percent / 100 alone would be 0 in integers. Results round
// down: 15 percent of 410 is 61.
int32_t LinkItemPercentOf(int32_t width, int32_t percent) {
    return width * percent / 100;
}

}  // namespace

CLinkItemInfoListCtrl::CLinkItemInfoListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

CLinkItemInfoListCtrl::~CLinkItemInfoListCtrl() = default;

void CLinkItemInfoListCtrl::InitColumns(CHVDoc* document) {
    m_pDocument = document;
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return;
    }
    const int32_t width = this->width() - 2 * frameWidth();
    // The lookup replaces the macros in place, so the headings are read from the strings only
    // after both calls.
    CNBString summary("%SUMM_L%");
    lookup->ReplaceLabelMacros(summary);
    CNBString status("%STAT_L%");
    lookup->ReplaceLabelMacros(status);
    InsertColumn(0, "Number", kListFormatLeft, LinkItemPercentOf(width, 15));
    InsertColumn(1, summary.GetText(), kListFormatLeft, LinkItemPercentOf(width, 50));
    InsertColumn(2, status.GetText(), kListFormatLeft, LinkItemPercentOf(width, 35));
    SubclassHeader();
}

void CLinkItemInfoListCtrl::ShowItem(CLinkedItemInfo* entry) {
    DeleteAllItems();
    m_nShowKind = kShowEntry;
    m_pEntry = entry;
    m_pItems = nullptr;
    m_pIndex = nullptr;
    // A null entry leaves an empty list, which is how a caller clears it.
    if (entry == nullptr) {
        return;
    }
    CNBString number;
    entry->FormatNumber(number);
    const int32_t row = InsertItem(0, number.GetText());
    SetItemText(row, 1, entry->GetTitle().GetText());
    SetItemText(row, 2, entry->GetStatusText().GetText());
    SetItemData(row, reinterpret_cast<ListValue>(entry));
}

void CLinkItemInfoListCtrl::ShowItems(const CLinkedItemList* items,
                                      const CLinkedItemInfoList* index) {
    // Painting stays off while the rows are swapped, so the emptied list is not drawn in between;
    // the repaint at the end shows the result at once.
    setUpdatesEnabled(false);
    DeleteAllItems();
    m_nShowKind = kShowList;
    m_pEntry = nullptr;
    m_pItems = items;
    m_pIndex = index;
    if (items != nullptr && index != nullptr) {
        std::vector<CNBListRowModel::Row> rows;
        // The item count is only an upper bound, as items without an entry in the index are
        // skipped.
        rows.reserve(static_cast<size_t>(items->GetCount()));
        CNBString number;
        for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
            const CLinkedItem* item = items->GetLinkedItemAt(i);
            CLinkedItemInfo* entry =
                item != nullptr ? index->FindItem(item->GetItemType(), item->GetItemID()) : nullptr;
            if (entry == nullptr) {
                continue;
            }
            entry->FormatNumber(number);
            rows.push_back({reinterpret_cast<ListValue>(entry),
                            {NBToQString(number), NBToQString(entry->GetTitle()),
                             NBToQString(entry->GetStatusText())}});
        }
        Model().AssignRows(std::move(rows));
    }
    setUpdatesEnabled(true);
    viewport()->repaint();
}

CLinkedItemInfo* CLinkItemInfoListCtrl::GetEntryAt(int32_t row) const {
    if (row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    // Undoes the cast made when the row was filled; the row data must be nothing but an entry's
    // address.
    return reinterpret_cast<CLinkedItemInfo*>(GetItemData(row));
}

EListRowLook CLinkItemInfoListCtrl::RowLook(int32_t row) const {
    if (m_nShowKind == kShowList && (m_pItems == nullptr || m_pIndex == nullptr)) {
        return EListRowLook::kHidden;
    }
    const CLinkedItemInfo* entry = GetEntryAt(row);
    return entry != nullptr && !entry->IsOpen() ? EListRowLook::kDisabled : EListRowLook::kNormal;
}
