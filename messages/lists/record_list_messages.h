#pragma once
// The list window messages: the rows of a list (7, and 183 for SOAP
// clients), what the user may do with lists (19), the filter, columns and
// sorting of a list window (20 to 23) and the reports a user may see (160).
//
// The server streams a type-7 answer instead of building its rows in a
// CNBRecordList first:
//
//     CNBRequestGetRecordListResp response(request);
//     ... members 1 to 17, the list's columns and values, web members ...
//     response.SetWebSession(web);
//     if (!response.PrepareResponseBuffer()) fail;     // header to row count
//     response.WriteRowsToBuffer(rows, lookup);         // the rows, from items
//     response.FinishResponseBuffer();                  // members 19 to 23, flags
//
// and the buffer reads on the other side as one written by WriteMembers.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/string_list.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/workflow/workflow_members.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_display_name.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/workflow/workflow.h"

class CHVLookup;

enum : int16_t {
    kMsgTypeGetRecordList = 7,
    kMsgTypeGetListAvailFlagsAndFieldLookupList = 19,
    kMsgTypeUseFilter = 20,
    kMsgTypeLoadEditColumnHeadings = 21,
    kMsgTypeSaveColumnHeadings = 22,
    kMsgTypeSortOnColumn = 23,
    kMsgTypeFilterReportListByHiddenFields = 160,
    kMsgTypeGetSoapRecordList = 183,
};

// The workflow of a list kind; null for a kind that has none.
std::unique_ptr<CWorkflow> NBMakeListWorkflow(int32_t kind);

namespace nb_lists {

// The landed carriers' readers append: a message read into an object in use
// must not keep what it held.
inline void ClearForRead(CNBDropdownData& list) {
    list.RemoveAll();
}
inline void ClearForRead(CFieldDisplayNameLookupList& list) {
    list.EmptyListAndDeleteContents();
}
inline void ClearForRead(CNBListboxData& list) {
    list.RemoveAll();
}
inline void ClearForRead(CNBStringList& list) {
    list.DeleteAll();
}

template <class Ar, class List>
void FreshList(Ar& ar, List& list) {
    if constexpr (Ar::kReading) {
        ClearForRead(list);
    }
    ar.List(&list);
}

// A record list the message may hold, lend or lack (-1 on the wire); a
// reader owns what it reads and holds none after -1.
template <class Ar>
void HeldRecordList(Ar& ar, NBHeld<CNBRecordList>& held) {
    if constexpr (Ar::kReading) {
        if (ar.Buffer().IsAbsentListNext()) {
            ar.Buffer().ReadLong();
            held.Reset();
            return;
        }
        if (!held.IsOwned()) {
            held.Make();
        }
        ar.List(held.GetOwned());
    } else {
        // The writers only read it.
        ar.List(const_cast<CNBRecordList*>(held.Get()));
    }
}

// int32 count, then that many int32 ids; a reader takes the count 0 as no
// list, and a writer without a list writes 0.
template <class Ar>
void CountedIds(Ar& ar, NBHeld<CAdvDynamicArray>& held) {
    int32_t count = held ? static_cast<int32_t>(held->GetCount()) : 0;
    const bool any = ar.Count(count, 4) && count > 0;
    if constexpr (Ar::kReading) {
        held.Reset();
        if (!any) {
            return;
        }
        CAdvDynamicArray& ids = held.Make(4);
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            ar.Long(id);
            ids.AppendItem(static_cast<uint32_t>(id));
        }
    } else {
        for (int32_t i = 1; any && i <= count; ++i) {
            int32_t id = held->GetValue(i);
            ar.Long(id);
        }
    }
}

}  // namespace nb_lists

// What types 7 and 21 send web sessions of the issue list beside the list:
// the session's id array, the project's workflow and the window's event ids,
// each behind a presence byte. A server-filled message lends them.
class CNBListWebMembers {
public:
    CNBListWebMembers() = default;

    void Reset();
    bool Borrows() const;

    NBHeld<CAdvDynamicArray>& HeldIds() { return m_heldIds; }
    const NBHeld<CAdvDynamicArray>& HeldIds() const { return m_heldIds; }
    NBHeld<CWorkflow>& Workflow() { return m_workflow; }
    const NBHeld<CWorkflow>& Workflow() const { return m_workflow; }
    NBHeld<CAdvDynamicArray>& EventIds() { return m_eventIds; }
    const NBHeld<CAdvDynamicArray>& EventIds() const { return m_eventIds; }
    int32_t GetWorkflowKind() const { return m_nWorkflowKind; }
    // Lends the issue workflow under its kind.
    void LendWorkflow(const CWorkflow* workflow);

    template <class Ar>
    void Members(Ar& ar) {
        ar.Optional(m_heldIds);
        NBTypedWorkflowMember(ar, m_workflow, m_nWorkflowKind, NBWorkflowForm::kFull,
                              [&] { return NBMakeListWorkflow(m_nWorkflowKind); });
        ar.Optional(m_eventIds);
    }

private:
    NBHeld<CAdvDynamicArray> m_heldIds;
    int32_t m_nWorkflowKind = kItemKindDefect;
    NBHeld<CWorkflow> m_workflow;
    NBHeld<CAdvDynamicArray> m_eventIds;
};

// ---- type 7 -----------------------------------------------------------------

class CNBRequestGetRecordList : public CNBRequest {
public:
    CNBRequestGetRecordList() : CNBRequest(kMsgTypeGetRecordList) { Init(); }
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nListKind);
        ar.Long(m_nFirstPosition);
        ar.List(&m_recordIds);
    }

    int32_t m_nListKind = 0;
    // 1-based; 0 or less: where the session left this list.
    int32_t m_nFirstPosition = 0;
    // Non-web clients: the records to list instead of the window's filter.
    CAdvDynamicArray m_recordIds{4};
};

// One row of a list window as the session computes it for an item.
struct CNBListWindowRow {
    const CItemToZaziz* m_pItem = nullptr;
    int32_t m_nState = 0;
    // Bit 0 view, bit 2 edit.
    int32_t m_nPermission = 5;
    // Issues: the current state; 0 for other lists.
    int32_t m_nExtra = 0;
};

// The rows a type-7 answer streams, by 1-based position in the whole list.
class CNBListWindowRows {
public:
    virtual ~CNBListWindowRows() = default;
    virtual int32_t GetCount() const = 0;
    // False for a record that cannot be found: the row is skipped.
    virtual bool GetRow(int32_t position, CNBListWindowRow& row) const = 0;
};

// Rows the caller has collected; items are borrowed.
class CNBListWindowRowList : public CNBListWindowRows {
public:
    void Add(const CNBListWindowRow& row) { m_rows.push_back(row); }
    int32_t GetCount() const override { return static_cast<int32_t>(m_rows.size()); }
    bool GetRow(int32_t position, CNBListWindowRow& row) const override;

private:
    std::vector<CNBListWindowRow> m_rows;
};

class CNBRequestGetRecordListResp : public CNBRequestResponse {
public:
    CNBRequestGetRecordListResp() : CNBRequestResponse(kMsgTypeGetRecordList) { Init(); }
    explicit CNBRequestGetRecordListResp(const CNBRequest& request) : CNBRequestResponse(request) {
        Init();
    }
    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    // The list the response owns (null when it lends one or holds none).
    CNBRecordList* GetOwnedRecordList() { return m_recordList.GetOwned(); }
    const CNBRecordList* GetRecordList() const { return m_recordList.Get(); }
    void LendRecordList(const CNBRecordList* list) { m_recordList.Lend(list); }
    // The owned list handed over; the response keeps none.
    std::unique_ptr<CNBRecordList> ReleaseRecordList() { return m_recordList.Release(); }
    CNBListWebMembers& Web() { return m_web; }

    // Off the wire: web sessions get one page of text cells.
    void SetWebSession(bool web) { m_bWebSession = web; }
    // The buffer the server sends, sized for the rows members 3, 4 and 9
    // plan, holding everything up to the record list's row count. False
    // when no buffer can be had or the record list already holds rows.
    bool PrepareResponseBuffer();
    // Writes the rows from the items and sets the row counts (member 6 and
    // the list's) to the rows written; skipped records are not counted.
    // Nothing for a response without a record list.
    bool WriteRowsToBuffer(const CNBListWindowRows& rows, CHVLookup* lookup);
    // Members 19 to 23 and the header flags as they stand now.
    bool FinishResponseBuffer();
    // What the buffer is sized at for so many rows.
    int32_t EstimateBufferSize(int32_t rows) const;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([this](CNBReqBuffer& b) {
            b.SetGrowthStep(kGrowthStep);
            b.EnsureSize(
                b.GetLength() + EstimateBufferSize(m_recordList ? m_recordList->GetRowCount() : 0),
                true);
        });
        HeadMembers(ar);
        ar.Long(m_nRowsSent);
        SettingsMembers(ar);
        nb_lists::HeldRecordList(ar, m_recordList);
        TailMembers(ar);
    }

    int16_t m_nCommandMask = 0;
    CNBDropdownData m_filters;
    int32_t m_nFirstPosition = 0;
    int32_t m_nItemCount = 0;
    int32_t m_nColumnCount = 0;
    int32_t m_nRowsSent = 0;
    int16_t m_nKindRights = 0;
    int16_t m_nGlobalUserRights = 0;
    int16_t m_nRowsPerPage = 0;
    int16_t m_nUnused = 0;
    int16_t m_nIssueRights = 0;
    int16_t m_nRight116 = 0;
    int32_t m_nQuickLinks = 0;
    bool m_bSessionFlag = false;
    bool m_bTextColumns = false;
    CFieldDisplayNameLookupList m_displayNames;
    CNBDropdownData m_columns;
    CAdvDynamicArray m_globalUsers{4};
    bool m_bWebProjectFlag = false;

private:
    static constexpr int32_t kGrowthStep = 4096;

    // Common body and members 1 to 5.
    template <class Ar>
    void HeadMembers(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nCommandMask);
        nb_lists::FreshList(ar, m_filters);
        ar.Long(m_nFirstPosition);
        ar.Long(m_nItemCount);
        ar.Long(m_nColumnCount);
    }
    // Members 7 to 17.
    template <class Ar>
    void SettingsMembers(Ar& ar) {
        ar.Short(m_nKindRights);
        ar.Short(m_nGlobalUserRights);
        ar.Short(m_nRowsPerPage);
        ar.Short(m_nUnused);
        ar.Short(m_nIssueRights);
        ar.Short(m_nRight116);
        ar.Long(m_nQuickLinks);
        ar.Byte(m_bSessionFlag);
        ar.Byte(m_bTextColumns);
        nb_lists::FreshList(ar, m_displayNames);
        nb_lists::FreshList(ar, m_columns);
    }
    // Members 19 to 23.
    template <class Ar>
    void TailMembers(Ar& ar) {
        ar.List(&m_globalUsers);
        ar.Byte(m_bWebProjectFlag);
        m_web.Members(ar);
    }
    // The 1-based positions a web page or a whole list covers.
    void RowWindow(int32_t total, int32_t& first, int32_t& last) const;
    // fields: the list's column keys in order.
    void WriteRow(const CNBListWindowRow& row, const std::vector<int32_t>& fields,
                  CHVLookup* lookup, CNBReqBuffer& buffer) const;

    NBHeld<CNBRecordList> m_recordList;
    CNBListWebMembers m_web;
    bool m_bWebSession = false;
    // Where the streamed buffer's two row counts stand; 0 before preparing.
    int32_t m_nRowsSentAt = 0;
    int32_t m_nRowCountAt = 0;
};

// ---- type 183 ---------------------------------------------------------------

class CNBRequestGetSoapRecordList : public CNBRequest {
public:
    CNBRequestGetSoapRecordList() : CNBRequest(kMsgTypeGetSoapRecordList) { Init(); }
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    // Null until the sender makes one or the request reads itself.
    CColumnAttributeList* GetColumns() { return m_columns.GetOwned(); }
    CColumnAttributeList& MakeColumns() { return m_columns.Make(); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nListKind);
        ar.Long(m_nFilterId);
        if constexpr (Ar::kReading) {
            if (!m_columns.IsOwned()) {
                m_columns.Make();
            }
            ar.List(m_columns.GetOwned());
        } else {
            // Without a list: an empty one, the count 0.
            static CColumnAttributeList none;
            ar.List(m_columns ? m_columns.GetOwned() : &none);
        }
    }

    int32_t m_nListKind = 0;
    // -1 keeps the issue window's filter.
    int32_t m_nFilterId = 0;

private:
    NBHeld<CColumnAttributeList> m_columns;
};

class CNBRequestGetSoapRecordListResp : public CNBRequestResponse {
public:
    CNBRequestGetSoapRecordListResp() : CNBRequestResponse(kMsgTypeGetSoapRecordList) { Init(); }
    explicit CNBRequestGetSoapRecordListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {
        Init();
    }
    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nItemCount);
        ar.Long(m_nColumnCount);
        ar.Long(m_nRowCount);
        nb_lists::FreshList(ar, m_columns);
        ar.Writing([this](CNBReqBuffer& b) {
            b.SetGrowthStep(4096);
            b.EnsureSize(b.GetLength() + m_recordList.EstimateWireSize(), true);
        });
        ar.List(&m_recordList);
    }

    int32_t m_nItemCount = 0;
    int32_t m_nColumnCount = 0;
    int32_t m_nRowCount = 0;
    CNBDropdownData m_columns;
    CNBRecordList m_recordList;
};

// ---- type 19 ----------------------------------------------------------------

class CNBRequestGetListAvailFlagsAndFieldLookupList : public CNBRequest {
public:
    CNBRequestGetListAvailFlagsAndFieldLookupList()
        : CNBRequest(kMsgTypeGetListAvailFlagsAndFieldLookupList) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO
};

class CNBRequestGetListAvailFlagsAndFieldLookupListResp : public CNBRequestResponse {
public:
    CNBRequestGetListAvailFlagsAndFieldLookupListResp()
        : CNBRequestResponse(kMsgTypeGetListAvailFlagsAndFieldLookupList) {
        Init();
    }
    explicit CNBRequestGetListAvailFlagsAndFieldLookupListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {
        Init();
    }
    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nCommandMask);
        ar.Short(m_nGlobalUserRights);
        ar.Optional(m_displayNames);
    }

    int16_t m_nCommandMask = 0;
    int16_t m_nGlobalUserRights = 0;
    // Owned.
    NBHeld<CFieldDisplayNameLookupList> m_displayNames;
};

// ---- types 20 and 21 ----------------------------------------------------------

// A request of one int32 (CNBRequestWithLong): 20 the issue list's filter id,
// 21 a list kind.
using CNBRequestUseFilter = CNBRequestWithLong<kMsgTypeUseFilter>;
using CNBRequestLoadEditColumnHeadings = CNBRequestWithLong<kMsgTypeLoadEditColumnHeadings>;

class CNBRequestLoadEditColumnHeadingsResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditColumnHeadingsResp() : CNBRequestResponse(kMsgTypeLoadEditColumnHeadings) {
        Init();
    }
    explicit CNBRequestLoadEditColumnHeadingsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {
        Init();
    }
    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_web.Borrows(); }

    CNBListWebMembers& Web() { return m_web; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(b.GetLength() + 1500, true); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nCommandMask);
        ar.Long(m_nPrimarySortField);
        ar.Long(m_nSecondarySortField);
        ar.Short(m_nKindRights);
        ar.Short(m_nUnused);
        ar.Long(m_nQuickLinks);
        ar.List(&m_columns);
        nb_lists::FreshList(ar, m_fields);
        nb_lists::FreshList(ar, m_displayNames);
        m_web.Members(ar);
    }

    int16_t m_nCommandMask = 0;
    int32_t m_nPrimarySortField = 0;
    int32_t m_nSecondarySortField = 0;
    int16_t m_nKindRights = 0;
    int16_t m_nUnused = 0;
    int32_t m_nQuickLinks = 0;
    CColumnAttributeList m_columns;
    // First "-- Not Used --" (id 0), then the fields that may be columns.
    CNBDropdownData m_fields;
    CFieldDisplayNameLookupList m_displayNames;

private:
    CNBListWebMembers m_web;
};

// ---- type 22 ----------------------------------------------------------------

class CNBRequestSaveColumnHeadings : public CNBRequest {
public:
    CNBRequestSaveColumnHeadings() : CNBRequest(kMsgTypeSaveColumnHeadings) { Init(); }
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nListKind);
        ar.Short(m_nPrimarySortField);
        ar.Short(m_nSecondarySortField);
        ar.Long(m_nQuickLinks);
        ar.List(&m_columns);
        ar.Optional(m_eventIds);
    }

    int32_t m_nListKind = 0;
    int16_t m_nPrimarySortField = 0;
    int16_t m_nSecondarySortField = 0;
    int32_t m_nQuickLinks = 0;
    CColumnAttributeList m_columns;
    NBHeld<CAdvDynamicArray> m_eventIds;
};

// ---- type 23 ----------------------------------------------------------------

class CNBRequestSortOnColumn : public CNBRequest {
public:
    CNBRequestSortOnColumn() : CNBRequest(kMsgTypeSortOnColumn) { Init(); }
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nListKind);
        ar.Short(m_nColumn);
    }

    int32_t m_nListKind = 0;
    // 1-based position in the window's columns.
    int16_t m_nColumn = 0;
};

// ---- type 160 ---------------------------------------------------------------

class CNBRequestFilterReportListByHiddenFields : public CNBRequest {
public:
    CNBRequestFilterReportListByHiddenFields()
        : CNBRequest(kMsgTypeFilterReportListByHiddenFields) {}
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        nb_lists::CountedIds(ar, m_reportIds);
    }

    NBHeld<CAdvDynamicArray> m_reportIds;
};

class CNBRequestFilterReportListByHiddenFieldsResp : public CNBRequestResponse {
public:
    CNBRequestFilterReportListByHiddenFieldsResp()
        : CNBRequestResponse(kMsgTypeFilterReportListByHiddenFields) {}
    explicit CNBRequestFilterReportListByHiddenFieldsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}
    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_lists::CountedIds(ar, m_reportIds);
    }

    // Owned; none for an empty answer.
    NBHeld<CAdvDynamicArray> m_reportIds;
};
