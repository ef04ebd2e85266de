/*
 * Sizes, fills and writes the messages of a list window. Most of the code serves the streamed
 * type-7 answer: PrepareResponseBuffer writes the header and the members up to the list's row
 * count, WriteRowsToBuffer appends rows straight from the items, and FinishResponseBuffer adds the
 * members behind them, in that order. Two row counts stand before the rows they count, so the
 * response keeps their offsets and patches them once the rows are out. The rest mostly puts
 * messages back to their empty state.
 */
#include "messages/lists/record_list_messages.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/req_buffer.h"
#include "model/users/list_helpers.h"
#include "model/workflow/defect_workflow.h"

namespace {

// Sizes of the streamed type-7 answer: what every answer takes, what each
// column adds beside its cells, and the members that scale with their lists.
constexpr int64_t kAnswerBytes = 342;
constexpr int64_t kColumnBytes = 44;
constexpr int64_t kDisplayNameBytes = 40;
constexpr int64_t kFilterBytes = 36;
constexpr int64_t kWorkflowBytes = 3200;
// Record id, state, permission, extra value and cell count.
constexpr int64_t kRowBytes = 5 * 4;
// A text cell's planned length. Most texts are far shorter than the list's
// limit, and planning every cell at the limit would make a big list's buffer
// several times its bytes (too big for the heap, so mapped and faulted in
// afresh for each answer); longer texts grow the buffer geometrically.
constexpr int64_t kPlannedTextBytes = 32;

// A cell's bytes by the form its column's value kind gives it.
int64_t CellBytes(int32_t valueKind, int64_t textBytes) {
    switch (NBCellFormOfKind(valueKind)) {
        case NBCellForm::kValue:
            return 4;
        case NBCellForm::kText:
            // Presence byte, int32 length, then the text; this matches what WriteRow writes for a
            // web cell.
            return 1 + 4 + textBytes;
        case NBCellForm::kDouble:
            return 1 + 8;
        case NBCellForm::kDate:
        case NBCellForm::kDateTime:
            return 1 + 9;
        case NBCellForm::kStatus:
        case NBCellForm::kIdArray:
            return 1 + 4 + 16;
        case NBCellForm::kPhone:
        case NBCellForm::kPhoneList:
            return 1 + 40;
        case NBCellForm::kCustomField:
            return 1 + 12 + textBytes;
    }
    // Reached only by a form the switch does not name; it is planned like a plain int32.
    return 4;
}

// An int32 over bytes already written (a count written before its items).
void PutLongAt(CNBReqBuffer& buffer, int32_t offset, int32_t value) {
    // Writing through the data pointer leaves the buffer's write position at its end, so rows and
    // tail members can still be appended. memcpy is used because the offset need not be a multiple
    // of 4.
    std::memcpy(buffer.GetData() + offset, &value, sizeof(value));
}

int32_t CountOf(const NBHeld<CAdvDynamicArray>& held) {
    return held ? static_cast<int32_t>(held->GetCount()) : 0;
}

}  // namespace

std::unique_ptr<CWorkflow> NBMakeListWorkflow(int32_t kind) {
    // A reader passes the kind it took off the wire. Null for another kind makes that read end as
    // refused instead of building a workflow of the wrong class.
    if (kind != kItemKindDefect) {
        return nullptr;
    }
    return std::make_unique<CDefectWorkflow>();
}

// ---- CNBListWebMembers -------------------------------------------------------

void CNBListWebMembers::Reset() {
    m_heldIds.Reset();
    m_nWorkflowKind = kItemKindDefect;
    m_workflow.Reset();
    m_eventIds.Reset();
}

bool CNBListWebMembers::Borrows() const {
    // Held but not owned means lent; an empty holder counts as neither.
    const auto lent = [](const auto& held) { return held && !held.IsOwned(); };
    return lent(m_heldIds) || lent(m_workflow) || lent(m_eventIds);
}

void CNBListWebMembers::LendWorkflow(const CWorkflow* workflow) {
    // The kind goes on the wire beside the workflow, so both are set together and cannot disagree.
    m_nWorkflowKind = kItemKindDefect;
    m_workflow.Lend(workflow);
}

// ---- type 7 ------------------------------------------------------------------

bool CNBRequestGetRecordList::Init() {
    m_nListKind = 0;
    m_nFirstPosition = 0;
    m_recordIds.RemoveAllItems();
    return true;
}

bool CNBListWindowRowList::GetRow(int32_t position, CNBListWindowRow& row) const {
    // Positions are 1-based: 1 is m_rows[0], while 0 and GetCount() + 1 are refused. An entry
    // without an item counts as a record that cannot be found, and row is left untouched.
    if (position < 1 || position > GetCount() ||
        !m_rows[static_cast<size_t>(position - 1)].m_pItem) {
        return false;
    }
    row = m_rows[static_cast<size_t>(position - 1)];
    return true;
}

bool CNBRequestGetRecordListResp::Init() {
    m_nCommandMask = 0;
    m_filters.RemoveAll();
    m_nFirstPosition = 0;
    m_nItemCount = 0;
    m_nColumnCount = 0;
    m_nRowsSent = 0;
    m_nKindRights = 0;
    m_nGlobalUserRights = 0;
    m_nRowsPerPage = 0;
    m_nUnused = 0;
    m_nIssueRights = 0;
    m_nRight116 = 0;
    m_nQuickLinks = 0;
    m_bSessionFlag = false;
    m_bTextColumns = false;
    m_displayNames.EmptyListAndDeleteContents();
    m_columns.RemoveAll();
    // A fresh response owns an empty list, so GetOwnedRecordList can be filled at once. To send no
    // list at all, lend a null one.
    m_recordList.Make();
    m_globalUsers.RemoveAllItems();
    m_bWebProjectFlag = false;
    m_web.Reset();
    m_nRowsSentAt = 0;
    m_nRowCountAt = 0;
    return true;
}

bool CNBRequestGetRecordListResp::BorrowsObjects() const {
    return (m_recordList && !m_recordList.IsOwned()) || m_web.Borrows();
}

// For example, 2 rows of one text column without a length limit plan 342 + 2 * (20 + 37) + 44 =
// 500 bytes, before display names, filters and ids.
int32_t CNBRequestGetRecordListResp::EstimateBufferSize(int32_t rows) const {
    int64_t total = kAnswerBytes;
    if (const CNBRecordList* list = m_recordList.Get()) {
        // Limits of 4 to 32 are planned as they are, larger ones at 32; a limit of 3 or less also
        // plans 32.
        const int16_t limit = list->GetMaxTextLength();
        const int64_t textBytes =
            limit > 3 ? std::min<int64_t>(limit, kPlannedTextBytes) : kPlannedTextBytes;
        int64_t perRow = kRowBytes;
        for (int32_t c = 1; c <= list->GetColumnCount(); ++c) {
            // Web sessions get every column as text.
            perRow +=
                CellBytes(m_bWebSession ? kRecordListKindText : list->GetColumnType(c), textBytes);
        }
        // rows is negative when a page starts past the end of the list; it then plans no rows
        // instead of shrinking the total.
        total += perRow * std::max(rows, 0) + kColumnBytes * list->GetColumnCount();
    }
    total += kDisplayNameBytes * static_cast<int64_t>(m_displayNames.GetCount());
    total += kFilterBytes * m_filters.GetCount();
    total += 4 * (static_cast<int64_t>(m_globalUsers.GetCount()) + CountOf(m_web.HeldIds()) +
                  CountOf(m_web.EventIds()));
    if (m_web.Workflow()) {
        total += kWorkflowBytes;
    }
    // The sum is kept in 64 bits and capped at half the int32 range, which leaves callers room to
    // add the header or the bytes already written.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX / 2));
}

void CNBRequestGetRecordListResp::RowWindow(int32_t total, int32_t& first, int32_t& last) const {
    if (!m_bWebSession) {
        first = 1;
        last = total;
        return;
    }
    // With 5 rows and 2 per page, position 2 gives 2..3 and position 5 gives 5..5. Position 9
    // gives 9..5, an empty window that the row loop skips. The sum is 64-bit so that a huge
    // position cannot overflow.
    first = std::max(m_nFirstPosition, 1);
    last = static_cast<int32_t>(
        std::min<int64_t>(total, static_cast<int64_t>(first) + m_nRowsPerPage - 1));
}

bool CNBRequestGetRecordListResp::PrepareResponseBuffer() {
    // Dropped first, so that after a failure the two later steps find no buffer and return false
    // too.
    m_pPreparedBuffer.reset();
    m_nRowsSentAt = 0;
    m_nRowCountAt = 0;
    const CNBRecordList* list = m_recordList.Get();
    // The list's own writer would put these rows behind the count, and the count would no longer
    // be the last four bytes, where m_nRowCountAt expects it.
    if (list && list->GetRowCount() > 0) {
        return false;
    }
    int32_t first = 0;
    int32_t last = 0;
    RowWindow(m_nItemCount, first, last);
    auto buffer = std::make_unique<CNBReqBuffer>();
    buffer->Reset();
    buffer->SetGrowthStep(kGrowthStep);
    if (!buffer->EnsureSize(CNBReqBuffer::kHeaderSize + EstimateBufferSize(last - first + 1),
                            true)) {
        return false;
    }
    buffer->SetHeaderSequence(m_nSequence);
    buffer->SetHeaderType(m_nType);
    buffer->SetHeaderFlags(m_nFlags);
    buffer->SetPosition(CNBReqBuffer::kHeaderSize);
    buffer->WriteLong(m_nSessionId);
    CNBArchiveWriter writer(*buffer);
    HeadMembers(writer);
    // Member 6 is written with its present value only to hold the place; WriteRowsToBuffer
    // overwrites it here.
    m_nRowsSentAt = buffer->GetPosition();
    writer.Long(m_nRowsSent);
    SettingsMembers(writer);
    // A list without rows ends in its row count.
    CNBRecordList::WriteToReqBuffer(list, *buffer);
    // Without a list -1 was written and there is no count to patch; the offset stays 0, which
    // tells WriteRowsToBuffer to send no rows.
    if (list) {
        m_nRowCountAt = buffer->GetPosition() - 4;
    }
    m_pPreparedBuffer = std::move(buffer);
    return true;
}

void CNBRequestGetRecordListResp::WriteRow(const CNBListWindowRow& row,
                                           const std::vector<int32_t>& fields, CHVLookup* lookup,
                                           CNBReqBuffer& buffer) const {
    // Needs a record list; WriteRowsToBuffer returns before its loop when there is none.
    const int32_t limit = m_recordList.Get()->GetMaxTextLength();
    buffer.WriteLong(row.m_pItem->GetRecordID());
    buffer.WriteLong(row.m_nState);
    buffer.WriteLong(row.m_nPermission);
    buffer.WriteLong(row.m_nExtra);
    // The fifth of the int32s that kRowBytes plans for each row.
    buffer.WriteLong(static_cast<int32_t>(fields.size()));
    for (const int32_t field : fields) {
        if (m_bWebSession) {
            CNBString text;
            row.m_pItem->GetFieldValueAsStringForProject(field, text, lookup);
            // Presence byte of the text cell.
            buffer.WriteByte(1);
            NBWriteListText(buffer, text, limit);
        } else {
            int32_t valueKind = 0;
            row.m_pItem->WriteFieldValueToReqBuffer(field, buffer, valueKind, lookup, limit);
        }
    }
}

bool CNBRequestGetRecordListResp::WriteRowsToBuffer(const CNBListWindowRows& rows,
                                                    CHVLookup* lookup) {
    if (!m_pPreparedBuffer || m_nRowsSentAt == 0) {
        return false;
    }
    if (m_nRowCountAt == 0) {
        return true;
    }
    CNBReqBuffer& buffer = *m_pPreparedBuffer;
    int32_t first = 0;
    int32_t last = 0;
    // The window comes from the rows actually offered; m_nItemCount served only to size the buffer
    // and as a member on the wire.
    RowWindow(rows.GetCount(), first, last);
    const CNBRecordList& list = *m_recordList.Get();
    std::vector<int32_t> fields;
    fields.reserve(static_cast<size_t>(list.GetColumnCount()));
    for (int32_t c = 1; c <= list.GetColumnCount(); ++c) {
        fields.push_back(list.GetColumnKey(c));
    }
    int32_t written = 0;
    for (int32_t position = first; position <= last; ++position) {
        CNBListWindowRow row;
        // Skipped positions are not made up for: a page of 25 with one lost record sends 24 rows.
        // The second test covers row sources that return true without an item.
        if (!rows.GetRow(position, row) || !row.m_pItem) {
            continue;
        }
        WriteRow(row, fields, lookup, buffer);
        ++written;
    }
    // The member follows the buffer, so the caller can read how many rows went out.
    m_nRowsSent = written;
    PutLongAt(buffer, m_nRowsSentAt, written);
    PutLongAt(buffer, m_nRowCountAt, written);
    return true;
}

bool CNBRequestGetRecordListResp::FinishResponseBuffer() {
    if (!m_pPreparedBuffer || m_nRowsSentAt == 0) {
        return false;
    }
    CNBArchiveWriter writer(*m_pPreparedBuffer);
    TailMembers(writer);
    // Flags may have been set since the header was written, so they are written again.
    m_pPreparedBuffer->SetHeaderFlags(m_nFlags);
    // Zero offsets make further calls to WriteRowsToBuffer or FinishResponseBuffer return false
    // until the next prepare.
    m_nRowsSentAt = 0;
    m_nRowCountAt = 0;
    return true;
}

// ---- the others ----------------------------------------------------------------

bool CNBRequestGetSoapRecordList::Init() {
    m_nListKind = 0;
    m_nFilterId = 0;
    // Leaves no column list, so GetColumns returns null and a writer sends the count 0.
    m_columns.Reset();
    return true;
}

bool CNBRequestGetSoapRecordListResp::Init() {
    m_nItemCount = 0;
    m_nColumnCount = 0;
    m_nRowCount = 0;
    m_columns.RemoveAll();
    m_recordList.Empty();
    return true;
}

bool CNBRequestGetListAvailFlagsAndFieldLookupListResp::Init() {
    m_nCommandMask = 0;
    m_nGlobalUserRights = 0;
    // Nothing held is written as absent, which differs from an empty list.
    m_displayNames.Reset();
    return true;
}

bool CNBRequestLoadEditColumnHeadingsResp::Init() {
    m_nCommandMask = 0;
    m_nPrimarySortField = 0;
    m_nSecondarySortField = 0;
    m_nKindRights = 0;
    m_nUnused = 0;
    m_nQuickLinks = 0;
    m_columns.EmptyListAndDeleteContents();
    m_fields.RemoveAll();
    m_displayNames.EmptyListAndDeleteContents();
    m_web.Reset();
    return true;
}

bool CNBRequestSaveColumnHeadings::Init() {
    m_nListKind = 0;
    m_nPrimarySortField = 0;
    m_nSecondarySortField = 0;
    m_nQuickLinks = 0;
    m_columns.EmptyListAndDeleteContents();
    m_eventIds.Reset();
    return true;
}

bool CNBRequestSortOnColumn::Init() {
    m_nListKind = 0;
    m_nColumn = 0;
    return true;
}

bool CNBRequestFilterReportListByHiddenFields::Init() {
    // No list and an empty list look the same on the wire: the count 0.
    m_reportIds.Reset();
    return true;
}

bool CNBRequestFilterReportListByHiddenFieldsResp::Init() {
    m_reportIds.Reset();
    return true;
}
