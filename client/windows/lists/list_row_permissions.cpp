/*
 * Filters list selections by the permission bits stored in each row's value, then opens, deletes
 * or duplicates what is left. The row values are read from the list's record list, and a record
 * without a row counts as having no bits. Opening returns a navigation list and a position to the
 * caller, while deleting and duplicating call the document themselves. Message boxes and the
 * caller's narrow function can outlive the window, so a QPointer is checked before the window is
 * used again or the work goes on.
 */
#include "client/windows/lists/list_row_permissions.h"

#include <unordered_map>

#include <QPointer>

#include "client/shell/base/app_base.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"

namespace nb_list_row_permissions {

// The cast goes through uint32_t first, so a wider ListValue receives a negative id zero-extended
// instead of sign-extended.
void AppendId(CAdvDynamicArray& ids, int32_t id) {
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

// Positions count from 1, as the loops over ids and rows in this code do.
int32_t IdAt(const CAdvDynamicArray& ids, uint32_t index) {
    return ids.GetValue(static_cast<ArrayIndexT>(index));
}

// The selected ids that hold the bit; false, after saying why, when none
// does or none is selected.
bool PermittedSelection(CRecordToZazizBaseWindow& window, int32_t bit,
                        const CListChangeTexts& texts, CAdvDynamicArray& selected,
                        CAdvDynamicArray& kept) {
    const CRecordListView* list = window.GetListControl();
    window.GetSelectedIds(selected);
    // An empty selection ends without a message; the texts below are for rows that were selected
    // but all lack the bit.
    if (list == nullptr || selected.GetCount() == 0) {
        return false;
    }
    NBKeepPermittedRows(*list, selected, bit, kept);
    if (kept.GetCount() == 0) {
        NBMessageBox(selected.GetCount() == 1 ? texts.noneOfOne : texts.noneOfMany, kMbOk);
        return false;
    }
    return true;
}

}  // namespace nb_list_row_permissions

// Unity builds join files: no using-directive.
namespace nlrp = nb_list_row_permissions;

int32_t NBListRowBits(const CRecordListView& list, int32_t id) {
    const CNBRecordList* rows = list.GetRecordList();
    // Scans up to the first row with the id, which suits a single look-up; NBKeepPermittedRows
    // builds a map for many. A null record list ends the loop at once and gives 0.
    for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
        int32_t rowId = 0;
        int32_t value = 0;
        if (rows->GetRowInfo(row, &rowId, &value, nullptr, nullptr, nullptr) && rowId == id) {
            return value;
        }
    }
    return 0;
}

void NBKeepPermittedRows(const CRecordListView& list, const CAdvDynamicArray& ids, int32_t mask,
                         CAdvDynamicArray& kept) {
    // One pass over the rows, then one look-up per id.
    std::unordered_map<int32_t, int32_t> bits;
    const CNBRecordList* rows = list.GetRecordList();
    for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
        int32_t rowId = 0;
        int32_t value = 0;
        if (rows->GetRowInfo(row, &rowId, &value, nullptr, nullptr, nullptr)) {
            bits[rowId] = value;
        }
    }
    for (uint32_t i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = nlrp::IdAt(ids, i);
        const auto found = bits.find(id);
        // One shared bit is enough: with mask 0x6 a row value of 0x2 is kept and 0x1 is dropped.
        // An id without a row is dropped too.
        if (found != bits.end() && (found->second & mask) != 0) {
            nlrp::AppendId(kept, id);
        }
    }
}

// ids is only appended to, so it has to arrive empty: its count is later compared with the number
// of selected rows.
NBListOpen NBPermittedOpenList(CRecordToZazizBaseWindow& window, int32_t bit,
                               const CListOpenTexts& texts,
                               const std::function<void(CAdvDynamicArray&)>& narrow,
                               CAdvDynamicArray& ids, int32_t& position) {
    position = 1;
    CAdvDynamicArray selected(4);
    window.GetSelectedIds(selected);
    const CRecordListView* list = window.GetListControl();
    if (list == nullptr || selected.GetCount() == 0) {
        return NBListOpen::kStop;
    }
    QPointer<CRecordToZazizBaseWindow> self(&window);
    if (selected.GetCount() == 1) {
        const int32_t id = nlrp::IdAt(selected, 1);
        // Tested before the full list is gathered, so a refused row costs one scan. No box is
        // shown here; the caller explains kRefusedOne.
        if ((NBListRowBits(*list, id) & bit) == 0) {
            return NBListOpen::kRefusedOne;
        }
        CAdvDynamicArray all(4);
        list->GetAllIds(all, id, nullptr);
        NBKeepPermittedRows(*list, all, bit, ids);
        if (narrow) {
            narrow(ids);
            if (self == nullptr) {
                return NBListOpen::kStop;
            }
        }
        // The position is looked up after all filtering, since dropped rows shift it. If the list
        // gives 7, 9, 12, 15, row 9 lacks the bit and 12 is selected, ids becomes 7, 12, 15 and
        // position 2. A result below 1 means narrow removed the selected record itself.
        const ArrayIndexT at = ids.FindValue(id);
        if (at < 1) {
            return NBListOpen::kRefusedOne;
        }
        position = static_cast<int32_t>(at);
        return NBListOpen::kOpen;
    }
    NBKeepPermittedRows(*list, selected, bit, ids);
    // narrow is not called when the bits already left nothing.
    if (narrow && ids.GetCount() > 0) {
        narrow(ids);
        if (self == nullptr) {
            return NBListOpen::kStop;
        }
    }
    if (ids.GetCount() == 0) {
        NBMessageBox(texts.noneOfMany, kMbOk);
        return NBListOpen::kStop;
    }
    // With five rows selected and three kept, the user is told, and the three still open at
    // position 1.
    if (ids.GetCount() < selected.GetCount()) {
        NBMessageBox(texts.someOfMany, kMbOk);
        if (self == nullptr) {
            return NBListOpen::kStop;
        }
    }
    return NBListOpen::kOpen;
}

void NBDeletePermittedRows(CRecordToZazizBaseWindow& window, int32_t kind, int32_t bit,
                           const CListChangeTexts& texts) {
    CAdvDynamicArray selected(4);
    CAdvDynamicArray kept(4);
    CHVDoc* document = window.GetDocument();
    // The document is tested first, so without one no permission message appears.
    if (document == nullptr || !nlrp::PermittedSelection(window, bit, texts, selected, kept)) {
        return;
    }
    QPointer<CRecordToZazizBaseWindow> self(&window);
    // Three of five rows kept asks someDropped; five of five asks question. Either way one box
    // covers both the warning and the consent.
    const char* question =
        kept.GetCount() < selected.GetCount() ? texts.someDropped : texts.question;
    if (LabelMessageBox(question, kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        self == nullptr) {
        return;
    }
    // Passes kept, not selected, so rows without the bit are left out of the request.
    document->DeleteRecords(kind, &kept, nullptr);
    if (self == nullptr) {
        return;
    }
    window.ClearSelection();
}

void NBDuplicatePermittedRows(CRecordToZazizBaseWindow& window, int32_t kind, int32_t bit,
                              const CListChangeTexts& texts) {
    CAdvDynamicArray selected(4);
    CAdvDynamicArray kept(4);
    CHVDoc* document = window.GetDocument();
    if (document == nullptr || !nlrp::PermittedSelection(window, bit, texts, selected, kept)) {
        return;
    }
    // Asks only when some rows were dropped; a fully permitted selection is duplicated straight
    // away.
    if (kept.GetCount() < selected.GetCount()) {
        QPointer<CRecordToZazizBaseWindow> self(&window);
        if (LabelMessageBox(texts.someDropped, kMbOkCancel | kMbIconExclamation | kMbDefButton2) !=
                kIdOk ||
            self == nullptr) {
            return;
        }
    }
    document->DuplicateRecords(kind, &kept, nullptr);
}
