/*
 * Fills a report list with one row per hyperlink that is not deleted, and sorts it by rebuilding
 * it. The hyperlink list holds the sort field and direction; a heading click changes them, sorts
 * the records through the document's lookup and refills the rows. Each row carries its hyperlink's
 * key as item data, which lets the selection survive a refill and lets a deletion find the record.
 * Columns must be set up before the first fill, since cell texts go only into existing columns.
 */
#include "client/widgets/lists/hyperlink_list_ctrl.h"

#include <algorithm>

#include "client/widgets/control_context.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The lookup's value kind of a date.
constexpr int32_t kLookupKindDate = 25;

struct HyperlinkColumn {
    const char* heading;
    int32_t percent;
    int32_t format;
};

// The last column takes what the others leave.
constexpr HyperlinkColumn kHyperlinkColumns[] = {
    {"Notify Date", 15, kListFormatLeft},  {"User", 40, kListFormatLeft},
    {"Hyperlink ID", 15, kListFormatLeft}, {"Times Used", 15, kListFormatLeft},
    {"Last Used", 0, kListFormatLeft},
};

// The date as the project shows dates, else the plain short date.
CNBString ShortDateText(const CHVDateTime& date, const CHVLookup& lookup) {
    CNBString text;
    CNBFieldValue value;
    value.m_date.Assign(date);
    // The lookup returns false when it gives no text for the date, and the date then formats
    // itself.
    if (!lookup.GetItemText(text, value, kLookupKindDate, false)) {
        date.FormatDate(text);
    }
    return text;
}

}  // namespace

CHyperlinkListCtrl::CHyperlinkListCtrl(QWidget* parent) : CCustomListCtrl(parent) {
    connect(&Header(), &QHeaderView::sectionClicked, this, &CHyperlinkListCtrl::OnColumnClick);
}

ListValue CHyperlinkListCtrl::DataOfKey(int32_t key) {
    // Going through the signed pointer-sized type extends the sign of a negative key before the
    // cast; KeyOfData undoes the steps in reverse.
    return static_cast<ListValue>(static_cast<intptr_t>(key));
}

int32_t CHyperlinkListCtrl::KeyOfData(ListValue data) {
    return static_cast<int32_t>(static_cast<intptr_t>(data));
}

void CHyperlinkListCtrl::SetupColumns() {
    const int32_t width = viewport()->width();
    int32_t used = 0;
    for (int32_t column = 0; column < kColumnCount; ++column) {
        const HyperlinkColumn& c = kHyperlinkColumns[column];
        const int32_t columnWidth =
            column + 1 < kColumnCount ? width * c.percent / 100 : std::max(0, width - used);
        InsertColumn(column, c.heading, c.format, columnWidth);
        used += columnWidth;
    }
    Header().m_nSortColumn = kColumnHyperlinkId;
}

void CHyperlinkListCtrl::FillList(bool resort) {
    const CNBLookup* lookup = m_pDocument ? m_pDocument->GetLookup() : nullptr;
    if (!m_pHyperlinks || !lookup) {
        return;
    }
    // Only the records are sorted; the rows then follow list order. Without a resort they appear
    // in the order the list already has.
    if (resort) {
        m_pHyperlinks->SortWithLookup(lookup);
    }
    DeleteAllItems();
    for (ArrayIndexT i = 1; i <= m_pHyperlinks->GetCount(); ++i) {
        const CDefectHyperlink* link = m_pHyperlinks->GetHyperlinkAt(i);
        // Skipped links make row numbers drift from list positions: if the second of three is
        // deleted, rows 0 and 1 show entries 1 and 3. That is why rows are identified by key.
        if (!link || link->IsDeleted()) {
            continue;
        }
        const int32_t row = InsertItem(GetItemCount(), ShortDateText(link->GetCreated(), *lookup));
        CNBString text;
        lookup->GetUserName(text, link->GetUserId());
        SetItemText(row, kColumnUser, text);
        // The same string is reused for each cell and the numbers are appended, so it must be
        // emptied first or the user name would run into the ID.
        text.Empty();
        text.AppendUnsigned(static_cast<uint32_t>(link->GetRecordID()));
        SetItemText(row, kColumnHyperlinkId, text);
        text.Empty();
        text.AppendUnsigned(static_cast<uint32_t>(link->GetTimesUsed()));
        SetItemText(row, kColumnTimesUsed, text);
        // A link never used carries the maximum date (or none).
        if (link->GetLastLogon().IsMaxDate() || !link->GetLastLogon().IsSet()) {
            SetItemText(row, kColumnLastUsed, "Never");
        } else {
            SetItemText(row, kColumnLastUsed, ShortDateText(link->GetLastLogon(), *lookup));
        }
        SetItemData(row, DataOfKey(link->GetKey()));
    }
}

void CHyperlinkListCtrl::OnColumnClick(int32_t column) {
    if (column < 0 || column >= kColumnCount || !m_pHyperlinks) {
        return;
    }
    // This relies on the sort kinds following the column order from kSortByCreated on: column 2
    // selects that value plus 2. A new or moved column needs the matching change there.
    m_pHyperlinks->SetSortKind(column + CDefectHyperlinkList::kSortByCreated);
    Header().m_nSortColumn = static_cast<int16_t>(column);
    // The direction flips on every accepted click, also when another column is chosen: 1 becomes 2
    // and anything else becomes 1.
    m_pHyperlinks->SetSortDirection(m_pHyperlinks->GetSortDirection() == 1 ? 2 : 1);
    LList selected;
    // The selection is saved as item data because the refill removes every row; the keys find the
    // same hyperlinks at their new places. Updates stay off meanwhile, so the empty list is never
    // painted.
    GetSelectedItemData(selected);
    setUpdatesEnabled(false);
    FillList(true);
    SelectItemsByData(selected);
    setUpdatesEnabled(true);
    Header().viewport()->update();
    viewport()->update();
}

bool CHyperlinkListCtrl::DeleteItemByData(ListValue data) {
    bool recordGone = false;
    if (m_pHyperlinks) {
        const int32_t key = KeyOfData(data);
        for (ArrayIndexT i = 1; i <= m_pHyperlinks->GetCount(); ++i) {
            CDefectHyperlink* link = m_pHyperlinks->GetHyperlinkAt(i);
            if (link && link->GetKey() == key) {
                // The pointer leaves the list before the object is deleted, so the list never
                // holds a dangling entry. A list that does not own its items only drops the
                // pointer.
                m_pHyperlinks->RemoveItems(1, i);
                if (m_pHyperlinks->m_bOwnsItems) {
                    delete link;
                }
                recordGone = true;
                break;
            }
        }
    }
    // The row is removed even when no record matched, but the result is then false.
    const bool rowGone = CCustomListCtrl::DeleteItemByData(data);
    return recordGone && rowGone;
}
