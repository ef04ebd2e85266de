/*
 * Moves a list answer's contents into one owner, and appends rows of one record list to another.
 * The constructor takes the record list itself but clones the dropdown data, so the response may
 * go away afterwards. MergeRecordList compares the two lists first and then copies row by row; the
 * column kinds that ColumnsMatch leaves in the target decide the form of each copied cell.
 */
#include "client/shell/record_list_data.h"

#include <utility>

#include "messages/lists/record_list_messages.h"

CNBRecordListData::CNBRecordListData(CNBRequestGetRecordListResp& response)
    : m_pPopupList(response.m_filters.Clone()),
      m_pColumnHeadings(response.m_columns.Clone()),
      m_pRecordList(response.ReleaseRecordList()),
      m_nValue1(response.m_nCommandMask),
      m_nValue2(response.m_nKindRights),
      m_nValue3(response.m_nUnused),
      m_nValue4(response.m_nIssueRights) {
    if (m_pRecordList) {
        m_pRecordList->SetNaturalTextOrder(response.m_bSessionFlag);
    }
}

CNBRecordListData::~CNBRecordListData() = default;

namespace nb_record_list_merge {

// Reads both lists up to the target's column count, so the caller must have compared the counts
// before.
bool ColumnsMatch(CNBRecordList& target, const CNBRecordList& fresh) {
    const bool takeKinds = target.GetRowCount() == 0;
    for (int32_t c = target.GetColumnCount(); c >= 1; --c) {
        if (target.GetColumnKey(c) != fresh.GetColumnKey(c)) {
            return false;
        }
        if (takeKinds) {
            target.SetColumnType(c, fresh.GetColumnType(c));
        } else if (target.GetColumnType(c) != fresh.GetColumnType(c)) {
            return false;
        }
    }
    return true;
}

// A row without cells also gives true, so the merge goes on to the next one. False comes only from
// AddRow; rows appended before it stay.
bool AppendCopy(CNBRecordList& target, const CNBRecordList& fresh, int32_t row) {
    int32_t recordId = 0;
    int32_t rowValue = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    const CNBRecordListCells* cells = nullptr;
    fresh.GetRowInfo(row, &recordId, &rowValue, &cells, &value1, &value2);
    if (!cells) {
        return true;
    }
    auto copy = std::make_unique<CNBRecordListCells>();
    copy->reserve(cells->size());
    for (size_t c = 0; c < cells->size(); ++c) {
        // Columns count from 1, the cells from 0.
        const int32_t kind = target.GetColumnType(static_cast<int32_t>(c + 1));
        copy->push_back((*cells)[c].CloneFor(NBCellFormOfKind(kind)));
    }
    return target.AddRow(recordId, rowValue, std::move(copy), true, value1, value2);
}

}  // namespace nb_record_list_merge

bool MergeRecordList(CNBRecordList* target, const CNBRecordList* fresh, int32_t row) {
    if (!target || !fresh || target->GetColumnCount() != fresh->GetColumnCount() ||
        target->GetRecordType() != fresh->GetRecordType()) {
        return false;
    }
    if (!nb_record_list_merge::ColumnsMatch(*target, *fresh)) {
        return false;
    }
    int32_t first = 1;
    int32_t last = fresh->GetRowCount();
    if (row != 0) {
        first = row;
        // A row past the end gives an empty range: row 4 of 3 runs from 4 to 0, and the merge
        // still returns true.
        last = row >= 1 && row <= fresh->GetRowCount() ? row : 0;
    }
    target->ReserveRows(target->GetRowCount() + (last >= first ? last - first + 1 : 0));
    for (int32_t r = first; r <= last; ++r) {
        if (!nb_record_list_merge::AppendCopy(*target, *fresh, r)) {
            return false;
        }
    }
    return true;
}
