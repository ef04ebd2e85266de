#pragma once
// What a list window shows: the record list a list answer carried, with the
// pop-up lists and values that came with it; and the merge that appends
// freshly fetched rows to a list already shown.
//
//     CNBRecordListData data(response);    // takes the response's list
//     MergeRecordList(shown.GetRecordList(), data.GetRecordList(), 0);

#include <cstdint>
#include <memory>

#include "common/dropdown_data.h"
#include "model/reports/record_list.h"

class CNBRequestGetRecordListResp;

class CNBRecordListData {
public:
    // Takes the response's record list over (the response keeps none; null
    // when it held none or only lent one) and copies the rest.
    explicit CNBRecordListData(CNBRequestGetRecordListResp& response);
    virtual ~CNBRecordListData();
    CNBRecordListData(const CNBRecordListData&) = delete;
    CNBRecordListData& operator=(const CNBRecordListData&) = delete;

    // The answer's first pop-up list (the issue list's filters).
    CNBDropdownData* GetPopupList() const { return m_pPopupList.get(); }
    // Per column: the field key as id, the heading as text.
    CNBDropdownData* GetColumnHeadings() const { return m_pColumnHeadings.get(); }
    CNBRecordList* GetRecordList() const { return m_pRecordList.get(); }
    // The list-window command mask, the user's rights for the kind, the
    // answer's spare value and the issue-list rights.
    int16_t GetValue1() const { return m_nValue1; }
    int16_t GetValue2() const { return m_nValue2; }
    int16_t GetValue3() const { return m_nValue3; }
    int16_t GetValue4() const { return m_nValue4; }

private:
    std::unique_ptr<CNBDropdownData> m_pPopupList;
    std::unique_ptr<CNBDropdownData> m_pColumnHeadings;
    std::unique_ptr<CNBRecordList> m_pRecordList;
    int16_t m_nValue1 = 0;
    int16_t m_nValue2 = 0;
    int16_t m_nValue3 = 0;
    int16_t m_nValue4 = 0;
};

// Appends rows of the fresh list to the target: row 0 all of them, n >= 1
// only its row n (nothing past its last row or for a negative n). Each row
// with a cell list is appended with owned copies of its cells, made by the
// target's column kinds; rows without one are left out. The rows are not
// sorted into place.
//
// False, nothing appended, when either list is null or they differ in column
// count, record kind, a column's field key, or (when the target has rows) a
// column's value kind. A target without rows takes the fresh list's value
// kinds; the columns are checked from the last, and kinds taken over before
// a mismatch stay.
bool MergeRecordList(CNBRecordList* target, const CNBRecordList* fresh, int32_t row);
