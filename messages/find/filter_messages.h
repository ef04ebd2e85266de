#pragma once
// The quick find (37) and the advanced find (118) over the issue list, and
// editing an issue filter row by row: opening it (38), changing its name,
// sharing and row layout (111), opening the editor of one restriction (112)
// and storing a restriction (113).
//
// Besides the filter it edits, a session keeps an advanced-find filter and a
// find-results filter; the two flags of these messages choose them, and
// neither set means the filter being edited.
//
// Rows travel as a row list: a count, then per slot a presence byte and the
// row, 0 for an empty slot, which reads back as an empty slot. A filter has
// at most 12 rows: a reader refuses a longer list.

#include <array>
#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"

enum : int16_t {
    kMsgTypeFindDefects = 37,
    kMsgTypeLoadEditFilter = 38,
    kMsgTypeUpdateMainFilterView = 111,
    kMsgTypeAddEditInsertFilterRestriction = 112,
    kMsgTypeSaveFilterRestriction = 113,
    kMsgTypeAdvancedFindDefects = 118,
};


// The first attribute of a stored restriction: the field key as decimal text.
inline constexpr int32_t kRestrictionAttributeFieldKey = NBWireOrderCode("RSBY");

// A row as the filter window shows it: the restriction as text.
class CNBFilterRowText {
public:
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Byte(m_bNot);
        ar.Short(m_nOpenParens);
        ar.Text(m_strRestriction);
        ar.Short(m_nCloseParens);
        ar.Long(m_nConnector);
    }

    bool m_bNot = false;
    int16_t m_nOpenParens = 0;
    CNBString m_strRestriction;
    int16_t m_nCloseParens = 0;
    int32_t m_nConnector = 0;
};

// A row's layout as the window changed it, named by its 1-based row number.
class CNBFilterRowLayout {
public:
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Short(m_nRowNumber);
        ar.Byte(m_bNot);
        ar.Short(m_nOpenParens);
        ar.Short(m_nCloseParens);
        ar.Long(m_nConnector);
    }

    int16_t m_nRowNumber = 0;
    bool m_bNot = false;
    int16_t m_nOpenParens = 0;
    int16_t m_nCloseParens = 0;
    int32_t m_nConnector = 0;
};

// Up to 12 row slots, each holding a row or empty. The list owns its rows.
template <class Row>
class CNBFilterRowList {
public:
    static constexpr int32_t kMaxRows = kFilterMaxRows;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    // A count above 12 or one the message cannot hold refuses the list.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    int32_t GetCount() const { return m_nCount; }
    // Null for an empty slot or an index past the count (0-based).
    const Row* GetRow(int32_t index) const {
        return index >= 0 && index < m_nCount ? m_slots[index].Get() : nullptr;
    }
    // Appends a slot; a null row leaves it empty. False when all 12 are used.
    bool AddRow(std::unique_ptr<Row> row) {
        if (m_nCount >= kMaxRows) {
            return false;
        }
        m_slots[m_nCount++].Own(std::move(row));
        return true;
    }

    template <class Ar>
    void Members(Ar& ar) {
        int32_t count = m_nCount;
        ar.Count(count, 1);
        if constexpr (Ar::kReading) {
            for (NBHeld<Row>& slot : m_slots) {
                slot.Reset();
            }
            if (count > kMaxRows) {
                ar.Refuse();
                count = 0;
            }
            m_nCount = count < 0 ? 0 : count;
        }
        for (int32_t i = 0; i < m_nCount; ++i) {
            ar.Optional(m_slots[i]);
        }
    }

private:
    int32_t m_nCount = 0;
    std::array<NBHeld<Row>, kMaxRows> m_slots;
};

using CNBFilterRowTextList = CNBFilterRowList<CNBFilterRowText>;
using CNBFilterRowLayoutList = CNBFilterRowList<CNBFilterRowLayout>;

// The issue field a quick find searches, by its find kind.
enum : int32_t {
    kFindKindField2 = 1,
    kFindKindField54 = 2,
    kFindKindField87 = 3,
};

class CNBRequestFindDefects : public CNBRequest {
public:
    CNBRequestFindDefects() : CNBRequest(kMsgTypeFindDefects) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFindKind);
        ar.Text(m_strText);
        ar.Byte(m_bAddToCurrentFilter);
    }

    int32_t m_nFindKind = 0;
    CNBString m_strText;
    // Put the find in front of the issue list's current filter.
    bool m_bAddToCurrentFilter = false;
};

class CNBRequestFindDefectsResp : public CNBRequestResponse {
public:
    CNBRequestFindDefectsResp() : CNBRequestResponse(kMsgTypeFindDefects) {}
    explicit CNBRequestFindDefectsResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_recordList);
    }

    // The issue server sends none: the client fetches the list.
    NBHeld<CNBRecordList> m_recordList;
};

// Answered with a plain response. The receiving session takes the filter
// over (Release); a sender that lent it keeps it.
class CNBRequestAdvancedFindDefects : public CNBRequest {
public:
    CNBRequestAdvancedFindDefects() : CNBRequest(kMsgTypeAdvancedFindDefects) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_filter);
    }

    NBHeld<CDefectFilter> m_filter;
};

// The three bytes that choose the filter a message works on.
enum : uint8_t {
    kFilterModeAdd = 0,
    kFilterModeEdit = 1,
    kFilterModeView = 2,
};

class CNBRequestLoadEditFilter : public CNBRequest {
public:
    CNBRequestLoadEditFilter() : CNBRequest(kMsgTypeLoadEditFilter) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFilterId);
        ar.Byte(m_nMode);
        ar.Byte(m_bAdvancedFind);
        ar.Byte(m_bFindResults);
    }

    int32_t m_nFilterId = 0;
    uint8_t m_nMode = kFilterModeAdd;
    bool m_bAdvancedFind = false;
    bool m_bFindResults = false;
};

class CNBRequestLoadEditFilterResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditFilterResp() : CNBRequestResponse(kMsgTypeLoadEditFilter) {}
    explicit CNBRequestLoadEditFilterResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Byte(m_bMayAddFilters);
        ar.Byte(m_nLockState);
        ar.Text(m_strLockHolder);
        ar.Byte(m_bMayChangeSharing);
        ar.Long(m_nFilterId);
        ar.Text(m_strName);
        ar.Text(m_strDescription);
        ar.Text(m_strFilterText);
        if constexpr (Ar::kReading) {
            // Both readers append.
            m_sharingChoices.RemoveAll();
            m_fieldDisplayNames.EmptyListAndDeleteContents();
        }
        ar.List(&m_sharingChoices);
        ar.Optional(m_rows);
        ar.Text(m_strTitle);
        ar.List(&m_fieldDisplayNames);
    }

    int16_t m_nItemWindowFlags = 0;
    bool m_bMayAddFilters = false;
    // 89 locked by another session, 72 read-only for hidden fields.
    uint8_t m_nLockState = 0;
    // The lock holder's name, or the hidden-fields text.
    CNBString m_strLockHolder;
    bool m_bMayChangeSharing = false;
    int32_t m_nFilterId = 0;
    CNBString m_strName;
    CNBString m_strDescription;
    // The whole filter as text.
    CNBString m_strFilterText;
    // The sharing values the user may choose, the filter's own selected.
    CNBDropdownData m_sharingChoices;
    NBHeld<CNBFilterRowTextList> m_rows;
    CNBString m_strTitle;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

// Answered with a plain response. The request owns its rows.
class CNBRequestUpdateMainFilterView : public CNBRequest {
public:
    CNBRequestUpdateMainFilterView() : CNBRequest(kMsgTypeUpdateMainFilterView) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRemoveRow);
        ar.Long(m_nFilterId);
        ar.Byte(m_nMode);
        ar.Byte(m_bAdvancedFind);
        ar.Byte(m_bFindResults);
        ar.Text(m_strName);
        ar.Text(m_strDescription);
        ar.Short(m_nSharing);
        ar.Optional(m_rows);
    }

    // 1-based; 0 removes none.
    int32_t m_nRemoveRow = 0;
    // -1 for a new filter.
    int32_t m_nFilterId = 0;
    uint8_t m_nMode = kFilterModeAdd;
    bool m_bAdvancedFind = false;
    bool m_bFindResults = false;
    CNBString m_strName;
    CNBString m_strDescription;
    // 0 leaves the sharing as it is.
    int16_t m_nSharing = 0;
    NBHeld<CNBFilterRowLayoutList> m_rows;
};

class CNBRequestAddEditInsertFilterRestriction : public CNBRequest {
public:
    CNBRequestAddEditInsertFilterRestriction()
        : CNBRequest(kMsgTypeAddEditInsertFilterRestriction) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_nMode);
        ar.Byte(m_bAdvancedFind);
        ar.Byte(m_bFindResults);
        ar.Long(m_nFieldKey);
        ar.Long(m_nFilterId);
        ar.Long(m_nRowNumber);
    }

    // 0 add a restriction, 1 edit the restriction of row m_nRowNumber.
    uint8_t m_nMode = 0;
    bool m_bAdvancedFind = false;
    bool m_bFindResults = false;
    // 0: the first field the user may see.
    int32_t m_nFieldKey = 0;
    int32_t m_nFilterId = -1;
    int32_t m_nRowNumber = 0;
};

// The forms of a date range in the restriction editor.
enum : int16_t {
    kDateRangeFormBetween = 1,
    kDateRangeFormPeriod = 2,
    kDateRangeFormLastUnits = 3,
};

class CNBRequestAddEditInsertFilterRestrictionResp : public CNBRequestResponse {
public:
    CNBRequestAddEditInsertFilterRestrictionResp()
        : CNBRequestResponse(kMsgTypeAddEditInsertFilterRestriction) {}
    explicit CNBRequestAddEditInsertFilterRestrictionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nRestrictionKind);
        ar.Short(m_nItemWindowFlags);
        ar.Byte(m_bExclude);
        ar.Text(m_strContains);
        ar.Text(m_strFirstBound);
        ar.Text(m_strSecondBound);
        ar.Short(m_nDateRangeForm);
        ar.Optional(m_values);
        ar.Optional(m_twoStates);
        ar.Optional(m_periods);
        ar.Optional(m_units);
        NBFreshList(ar, m_fieldDisplayNames);
    }

    int32_t m_nRestrictionKind = 0;
    int16_t m_nItemWindowFlags = 0;
    bool m_bExclude = false;
    // The contained text, or for date ranges the number of units.
    CNBString m_strContains;
    CNBString m_strFirstBound;
    CNBString m_strSecondBound;
    int16_t m_nDateRangeForm = 0;
    // The field's values, for an items restriction.
    NBHeld<CNBDropdownData> m_values;
    // The two choices of a two-state field, the current one marked.
    NBHeld<CNBListboxData> m_twoStates;
    // Date ranges: the named periods and the units, the current one selected.
    NBHeld<CNBDropdownData> m_periods;
    NBHeld<CNBDropdownData> m_units;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

// Answered with a plain response. The attributes' first item is
// (kRestrictionAttributeFieldKey, the field key as decimal text); each
// further one is an attribute of the restriction as (code, text).
class CNBRequestSaveFilterRestriction : public CNBRequest {
public:
    CNBRequestSaveFilterRestriction() : CNBRequest(kMsgTypeSaveFilterRestriction) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFilterId);
        ar.Byte(m_nMode);
        ar.Byte(m_bAdvancedFind);
        ar.Byte(m_bFindResults);
        ar.Long(m_nRowNumber);
        ar.Long(m_nFieldKey);
        NBFreshList(ar, m_attributes);
    }

    int32_t m_nFilterId = 0;
    // 0 add a row, 1 replace the restriction of row m_nRowNumber.
    uint8_t m_nMode = 0;
    bool m_bAdvancedFind = false;
    bool m_bFindResults = false;
    int32_t m_nRowNumber = 0;
    int32_t m_nFieldKey = 0;
    CNBDropdownData m_attributes;
};
