// The report data base: definition, wire form, row and column tables, row
// sorting and the field values that become columns or rows.

#include "model/reports/data/report_data.h"

#include <cstring>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/users/user_group.h"

namespace {

// Each entry's presence flag.
constexpr int32_t kEntryFlagBytes = 2;
// A present column: flag, empty label, id, total.
constexpr int32_t kColumnEntryBytes = 2 + 4 + 4 + 8;
// A present row: flag, empty label, value count.
constexpr int32_t kRowEntryBytes = 2 + 4 + 2;

// Reads a string only when its count is there; ReadString alone takes a cut
// count for an empty string.
bool ReadCheckedString(CNBReqBuffer& buffer, CNBString& text) {
    // The four bytes checked are the string's count, so a message cut before or inside that count
    // is refused here.
    return buffer.GetRemaining() >= 4 && buffer.ReadString(text);
}

// The count of a list: -1 and 0 are an empty list; any other negative count
// and one the message cannot hold are refused.
bool ReadListCount(CNBReqBuffer& buffer, int32_t& count) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    count = buffer.ReadLong();
    if (count == -1) {
        count = 0;
    }
    // The smallest entry is a missing one, which is just its two flag bytes, so a count of 10
    // needs at least 20 bytes left. Checking this first keeps a huge count from driving a long
    // loop of allocations.
    return count >= 0 && buffer.CanHold(count, kEntryFlagBytes);
}

// The entries of a column or row list, each behind an int16 presence flag
// (0: a missing entry).
template <class List, class WriteEntry>
void WriteFlaggedEntries(const List& list, CNBReqBuffer& buffer, WriteEntry writeEntry) {
    // The count includes the missing entries, so every entry keeps its position when the list is
    // read back.
    buffer.WriteLong(static_cast<int32_t>(list.GetCount()));
    // List positions run from 1 to GetCount() inclusive, unlike the 0-based indexes of a row's
    // values.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const auto* entry = list.GetAt(i);
        buffer.WriteShort(entry ? 1 : 0);
        if (entry) {
            writeEntry(*entry);
        }
    }
}

// Reads what WriteFlaggedEntries wrote; the list is emptied when an entry is
// refused.
template <class Entry, class List, class ReadEntry>
bool ReadFlaggedEntries(List& list, CNBReqBuffer& buffer, ReadEntry readEntry) {
    list.DeleteAll();
    int32_t count = 0;
    bool ok = ReadListCount(buffer, count);
    // A refused count leaves ok false, so the loop is skipped and the cleanup below runs.
    for (int32_t i = 0; ok && i < count; ++i) {
        if (buffer.GetRemaining() < kEntryFlagBytes) {
            ok = false;
            break;
        }
        const int16_t present = buffer.ReadShort();
        if (present == 0) {
            // A missing entry still takes a place in the list. Dropping it would shift the later
            // columns away from the row values that share their positions.
            ok = list.Append(nullptr);
            continue;
        }
        auto entry = std::make_unique<Entry>();
        // The order of the tests matters: a flag such as 2 is refused before any field is read,
        // and the entry is handed over only after its fields were read. An entry refused on the
        // way is freed by its unique_ptr.
        ok = present == 1 && readEntry(*entry) && list.Append(std::move(entry));
    }
    if (!ok) {
        list.DeleteAll();
    }
    return ok;
}

}  // namespace

// ---- rows and columns ----------------------------------------------------------

CNBReportDataRowInfo::~CNBReportDataRowInfo() = default;

void CNBReportDataRowInfo::SetValueCount(int16_t count) {
    // The trailing parentheses zero the new array; without them AddToValue would add to
    // indeterminate values. The allocation comes before the old values are dropped and before the
    // count changes, so a throwing new leaves the row as it was.
    m_pValues.reset(count > 0 ? new double[static_cast<size_t>(count)]() : nullptr);
    m_nValueCount = count > 0 ? count : 0;
}

double CNBReportDataRowInfo::GetValue(int32_t index) const {
    // SetValueCount sets the array and the count together, so a row without values has count 0 and
    // the null array is not touched.
    return index >= 0 && index < m_nValueCount ? m_pValues[static_cast<size_t>(index)] : 0;
}

void CNBReportDataRowInfo::SetValue(int32_t index, double value) {
    if (index >= 0 && index < m_nValueCount) {
        m_pValues[static_cast<size_t>(index)] = value;
    }
}

void CNBReportDataRowInfo::AddToValue(int32_t index, double value) {
    if (index >= 0 && index < m_nValueCount) {
        m_pValues[static_cast<size_t>(index)] += value;
    }
}

LList& CNBReportDataRowInfo::GetItemList() {
    // Asking for the list creates it, even for a row that counted nothing; GetItemListIfAny looks
    // without creating.
    if (!m_pItemList) {
        m_pItemList = std::make_unique<LList>();
    }
    return *m_pItemList;
}

CNBReportDataColumnInfoList::~CNBReportDataColumnInfoList() {
    DeleteAll();
}

bool CNBReportDataColumnInfoList::Append(std::unique_ptr<CNBReportDataColumnInfo> column) {
    // Ownership passes only when the list took the pointer. If AppendItem fails, the unique_ptr
    // still holds the column and deletes it on return.
    if (!AppendItem(reinterpret_cast<ListValue>(column.get()))) {
        return false;
    }
    column.release();
    return true;
}

void CNBReportDataColumnInfoList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // Missing entries are null, and deleting null does nothing.
        delete GetAt(i);
    }
    // The list still holds the deleted pointers until this call. Emptying it also makes a second
    // DeleteAll harmless, as when the destructor follows an explicit call.
    RemoveAllItems();
}

ArrayIndexT CNBReportDataColumnInfoList::FindColumnById(int32_t id) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBReportDataColumnInfo* column = GetAt(i);
        // Missing entries are skipped but still counted, so the result remains a true list
        // position.
        if (column && column->m_nId == id) {
            return i;
        }
    }
    return 0;
}

ArrayIndexT CNBReportDataColumnInfoList::FindColumnByLabel(const char* label) const {
    const size_t n = label ? std::strlen(label) : 0;
    for (ArrayIndexT i = 1; label && i <= GetCount(); ++i) {
        const CNBReportDataColumnInfo* column = GetAt(i);
        // Comparing the lengths first rules out prefixes: "Open" does not match a column labelled
        // "Open Items". The bytes are then compared exactly, case included. An empty label matches
        // the first column with an empty label, while a null one ends the loop before it starts.
        if (column && static_cast<size_t>(column->m_strLabel.GetLength()) == n &&
            std::memcmp(column->m_strLabel.GetText(), label, n) == 0) {
            return i;
        }
    }
    return 0;
}

bool CNBReportDataColumnInfoList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteFlaggedEntries(*this, buffer, [&buffer](const CNBReportDataColumnInfo& column) {
        buffer.WriteNBString(column.m_strLabel);
        buffer.WriteLong(column.m_nId);
        buffer.WriteDouble(column.m_dTotal);
    });
    return true;
}

bool CNBReportDataColumnInfoList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadFlaggedEntries<CNBReportDataColumnInfo>(
        *this, buffer, [&buffer](CNBReportDataColumnInfo& column) {
            // Of the 18 bytes of a smallest column, the flag and the label's count (2 + 4) are
            // already read. The 12 left are the int32 id and the double total, checked together
            // before either is read.
            if (!ReadCheckedString(buffer, column.m_strLabel) ||
                buffer.GetRemaining() < kColumnEntryBytes - 6) {
                return false;
            }
            column.m_nId = buffer.ReadLong();
            column.m_dTotal = buffer.ReadDouble();
            return true;
        });
}

CNBReportDataRowInfoList::~CNBReportDataRowInfoList() {
    DeleteAll();
}

bool CNBReportDataRowInfoList::Append(std::unique_ptr<CNBReportDataRowInfo> row) {
    // As with the columns, the row is released only after the list has accepted it.
    if (!AppendItem(reinterpret_cast<ListValue>(row.get()))) {
        return false;
    }
    row.release();
    return true;
}

void CNBReportDataRowInfoList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

void CNBReportDataRowInfoList::SetSorting(int32_t primaryColumn, int16_t primaryDirection,
                                          int32_t secondaryColumn, int16_t secondaryDirection) {
    // This only stores the keys; the rows keep their order until Sort is called.
    m_nPrimaryColumn = primaryColumn;
    m_nPrimaryDirection = primaryDirection;
    m_nSecondaryColumn = secondaryColumn;
    m_nSecondaryDirection = secondaryDirection;
}

void CNBReportDataRowInfoList::Sort() {
    // Both conditions must hold to skip the sort. With column -1 and direction 1 the sort still
    // runs: GetValue(-1) is 0 for every row, so the primary key ties and the secondary one
    // decides.
    if (m_nPrimaryColumn == -1 && m_nPrimaryDirection == 0) {
        return;
    }
    // The qualified name runs the base class's sort; an unqualified call would enter this override
    // again.
    USortedList::Sort();
}

int32_t CNBReportDataRowInfoList::CompareValues(ListValue a, ListValue b) const {
    // The items are the row pointers that Append stored as ListValue, cast back here.
    return CompareRows(reinterpret_cast<const CNBReportDataRowInfo*>(a),
                       reinterpret_cast<const CNBReportDataRowInfo*>(b));
}

int32_t CNBReportDataRowInfoList::CompareRows(const CNBReportDataRowInfo* a,
                                              const CNBReportDataRowInfo* b) const {
    // Missing rows go last, whatever the direction.
    if (!a || !b) {
        // A present row goes before a missing one, and two missing rows are equal. Returning here
        // also keeps the value comparison below from using a null row.
        return a ? -1 : (b ? 1 : 0);
    }
    const auto compareAt = [a, b](int32_t column, int16_t direction) {
        // A row with too few values yields 0 for the column, so short rows sort as if they held
        // zeros there.
        const double first = a->GetValue(column);
        const double second = b->GetValue(column);
        if (first < second) {
            // For values 3 and 7 the result is -1 when ascending, which puts 3 first, and 1 when
            // descending, which puts 7 first.
            return direction == 1 ? -1 : 1;
        }
        if (first > second) {
            return direction == 1 ? 1 : -1;
        }
        return 0;
    };
    const int32_t primary = compareAt(m_nPrimaryColumn, m_nPrimaryDirection);
    // The secondary key only breaks ties. Rows with values (5, 2) and (5, 9), primary column 0 and
    // secondary column 1 ascending, tie on 5 and are then ordered by 2 before 9.
    if (primary != 0 || m_nSecondaryColumn == -1 || m_nSecondaryDirection == 0) {
        return primary;
    }
    return compareAt(m_nSecondaryColumn, m_nSecondaryDirection);
}

bool CNBReportDataRowInfoList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteFlaggedEntries(*this, buffer, [&buffer](const CNBReportDataRowInfo& row) {
        buffer.WriteNBString(row.m_strLabel);
        buffer.WriteShort(row.m_nValueCount);
        // The loop writes exactly the number of values announced just before, which is how the
        // reader finds the next row.
        for (int16_t k = 0; k < row.m_nValueCount; ++k) {
            buffer.WriteDouble(row.GetValue(k));
        }
    });
    return true;
}

bool CNBReportDataRowInfoList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadFlaggedEntries<CNBReportDataRowInfo>(
        *this, buffer, [&buffer](CNBReportDataRowInfo& row) {
            // A smallest row has 8 bytes, of which the flag and the label's count (6) are behind
            // us, so the 2 bytes of the value count must still be there.
            if (!ReadCheckedString(buffer, row.m_strLabel) ||
                buffer.GetRemaining() < kRowEntryBytes - 6) {
                return false;
            }
            const int16_t values = buffer.ReadShort();
            // Each value takes 8 bytes, so a count of 3 needs 24 bytes left. A negative or too
            // large count is refused before SetValueCount allocates anything.
            if (values < 0 || !buffer.CanHold(values, 8)) {
                return false;
            }
            // The row must be sized first, because SetValue ignores an index outside the current
            // count.
            row.SetValueCount(values);
            for (int16_t k = 0; k < values; ++k) {
                row.SetValue(k, buffer.ReadDouble());
            }
            return true;
        });
}

// ---- the base ------------------------------------------------------------------

CNBReportData::CNBReportData() {
    m_strScratch.Clear(1024);
    m_strOutput.Clear(1024);
    m_reportDate.SetNow();
}

// The delegated constructor runs first, so SetReport finds no earlier definition to release.
CNBReportData::CNBReportData(std::unique_ptr<CReport> report) : CNBReportData() {
    SetReport(std::move(report));
}

CNBReportData::~CNBReportData() {
    ReleaseReport();
}

void CNBReportData::ReleaseReport() {
    // A borrowed definition is just forgotten. Resetting the pointer and the flag together makes a
    // repeated call harmless.
    if (m_bOwnsReport) {
        delete m_pReport;
    }
    m_pReport = nullptr;
    m_bOwnsReport = false;
}

void CNBReportData::SetReport(std::unique_ptr<CReport> report) {
    ReleaseReport();
    m_pReport = report.release();
    // A null report is accepted and leaves the data without a definition and without ownership.
    m_bOwnsReport = m_pReport != nullptr;
}

void CNBReportData::SetBorrowedReport(CReport* report) {
    // This also clears the ownership flag, so the borrowed definition is not deleted later. The
    // pointer must not be the definition this object already owns, since that one is deleted here
    // before the pointer is stored.
    ReleaseReport();
    m_pReport = report;
}

CItemToZazizList* CNBReportData::GetItemList() const {
    return nullptr;
}

int16_t CNBReportData::GetReportKind() const {
    return m_nReportKind;
}

bool CNBReportData::CheckFieldSecurity(CFieldSecurityList*, CNBLookup*) {
    return true;
}

void CNBReportData::WriteXML(CNBFile*, const CUser*, const char*, CNBLookup*, CFieldSecurityList*,
                             CNBReportProject*, int32_t) {}

bool CNBReportData::PrepareReportData(int32_t, CNBReportProject*, CNBLookup*, CFieldSecurityList*,
                                      CDisplaySettings*) {
    return false;
}

bool CNBReportData::HasCharts() const {
    const int16_t kind = GetReportKind();
    // The cast below depends on this test. The data's kind and the definition's own kind must
    // agree, so a list definition attached to trend data answers false instead of being treated as
    // a graphing report.
    if ((kind != kReportKindDistrib && kind != kReportKindTrend) || !m_pReport ||
        m_pReport->GetReportKind() != kind) {
        return false;
    }
    const CReportChartList& charts = static_cast<const CGraphingReport*>(m_pReport)->GetChartList();
    for (ArrayIndexT i = 1; i <= charts.GetCount(); ++i) {
        // Charts marked deleted remain in the list, so a non-empty list alone does not mean there
        // is a chart to show.
        if (!charts.GetAt(i)->IsDeleted()) {
            return true;
        }
    }
    return false;
}

void CNBReportData::WriteHTML(CNBFile*, CNBLookup*, CHVLookup*, void*) {}

bool CNBReportData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nRestrictionFlag);
    if (!m_pReport) {
        // Without a definition the form ends here, and a style sheet text that is set is not sent.
        buffer.WriteShort(0);
        return true;
    }
    buffer.WriteShort(1);
    // The kind goes ahead of the members because the reader must create the right report object
    // before it can read them.
    buffer.WriteShort(m_pReport->GetReportKind());
    if (!m_pReport->WriteMembersToReqBuffer(buffer)) {
        // The restriction flag, the presence flag and the kind are already in the buffer at this
        // point, so after false its content is incomplete.
        return false;
    }
    buffer.WriteNBString(m_strStyleSheetText);
    return true;
}

bool CNBReportData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The old state is dropped before anything is read, so a refused message leaves no definition,
    // a restriction flag of 0 and an empty style sheet text.
    ReleaseReport();
    m_nRestrictionFlag = 0;
    m_strStyleSheetText.Empty();
    if (buffer.GetRemaining() < 4 + 2) {
        return false;
    }
    const int32_t restriction = buffer.ReadLong();
    const int16_t present = buffer.ReadShort();
    if (present == 0) {
        m_nRestrictionFlag = restriction;
        return true;
    }
    if (present != 1 || buffer.GetRemaining() < 2) {
        return false;
    }
    std::unique_ptr<CReport> report = CReportList::CreateReport(buffer.ReadShort());
    CNBString sheet;
    // The tests run left to right: a kind that yields no report stops before the members are read,
    // and the style sheet is read only after the members succeeded.
    if (!report || !report->ReadMembersFromReqBuffer(buffer) || !ReadCheckedString(buffer, sheet)) {
        return false;
    }
    // Values are taken over only once the whole form has been read. Until then they sit in locals,
    // and a partly read report is freed by its unique_ptr.
    m_nRestrictionFlag = restriction;
    m_strStyleSheetText = sheet;
    SetReport(std::move(report));
    return true;
}

int16_t CNBReportData::GetContentsKind() const {
    return kReportShowDefects;
}

bool CNBReportData::CheckViewRight(const CUserGroup* group) const {
    if (!group) {
        return true;
    }
    // The kind comes from a virtual call, so a derived report is judged by the records it shows,
    // not by the base's answer.
    switch (GetContentsKind()) {
        case kReportShowDefects:
            return !group->IsCommandDenied(2);
        case kReportShowUsers:
            return !group->IsCommandDenied(6);
        case kReportShowUserGroups:
            return !group->IsCommandDenied(10);
        case kReportShowTestConfigs:
            return !group->IsCommandDenied(15);
        case kReportShowCustomers:
            return !group->IsCommandDenied(57);
        case kReportShowFilters:
            // Either right is enough: with 19 denied and 83 granted the result is true, and only
            // denying both refuses the view. The reports case works the same way.
            return !group->IsCommandDenied(19) || !group->IsCommandDenied(83);
        case kReportShowReports:
            return !group->IsCommandDenied(23) || !group->IsCommandDenied(88);
        case kReportShowTasks:
            return !group->IsCommandDenied(43);
        default:
            return true;
    }
}

bool CNBReportData::FilterUsesHiddenField(int32_t filterId, CFieldSecurityList* fieldSecurity,
                                          CNBLookup* lookup) {
    // Filter id 0 or a missing lookup is answered with false, without any search.
    if (filterId == 0 || !lookup) {
        return false;
    }
    // The cast gives null both for a filter that was not found and for one of another class;
    // either way no hidden field is reported.
    const auto* filter = dynamic_cast<const CDefectFilter*>(lookup->FindFilter(filterId));
    return filter && filter->UsesHiddenField(fieldSecurity);
}

bool CNBReportData::WriteReportTables(CNBReqBuffer& buffer,
                                      const CNBReportDataColumnInfoList* columns,
                                      const CNBReportDataRowInfoList* rows) {
    // A null table and an empty one differ on the wire: null is the int16 0 alone, empty is the
    // int16 1 followed by an int32 count of 0. The reader restores the same difference.
    buffer.WriteShort(columns ? 1 : 0);
    if (columns && !columns->WriteToReqBuffer(buffer)) {
        return false;
    }
    buffer.WriteShort(rows ? 1 : 0);
    return !rows || rows->WriteToReqBuffer(buffer);
}

bool CNBReportData::ReadReportTables(CNBReqBuffer& buffer,
                                     std::unique_ptr<CNBReportDataColumnInfoList>& columns,
                                     std::unique_ptr<CNBReportDataRowInfoList>& rows) {
    // Both results are cleared first, so a refusal at the first flag cannot leave tables from an
    // earlier read.
    columns.reset();
    rows.reset();
    // Any flag other than 0 or 1 is malformed.
    auto readPresence = [&buffer](bool& present) {
        if (buffer.GetRemaining() < 2) {
            return false;
        }
        const int16_t flag = buffer.ReadShort();
        present = flag == 1;
        return flag == 0 || flag == 1;
    };
    bool present = false;
    if (!readPresence(present)) {
        return false;
    }
    if (present) {
        // The list is filled apart and moved to the caller only when complete.
        auto list = std::make_unique<CNBReportDataColumnInfoList>();
        if (!list->ReadFromReqBuffer(buffer)) {
            return false;
        }
        columns = std::move(list);
    }
    if (!readPresence(present)) {
        // The columns were already accepted, but they are dropped again so that the caller never
        // gets columns from a message whose row part was refused.
        columns.reset();
        return false;
    }
    if (present) {
        auto list = std::make_unique<CNBReportDataRowInfoList>();
        if (!list->ReadFromReqBuffer(buffer)) {
            columns.reset();
            return false;
        }
        rows = std::move(list);
    }
    return true;
}

void CNBReportData::SortReportRows(const CNBReportDataColumnInfoList* columns,
                                   CNBReportDataRowInfoList* rows, const CReportSorting* sorting) {
    if (!rows || !sorting || sorting->GetPrimaryField() == 0) {
        return;
    }
    const auto positionOf = [columns](int32_t id) -> int32_t {
        const ArrayIndexT at = columns ? columns->FindColumnById(id) : 0;
        // List positions start at 1 and value indexes at 0, so an id found in the third column
        // gives 2. An id that is not found gives 0, the first value. Since -1 is never returned, a
        // secondary order of 0 is what switches the secondary key off here. The row values must
        // follow the column order, missing columns included.
        return at ? static_cast<int32_t>(at) - 1 : 0;
    };
    rows->SetSorting(positionOf(sorting->GetPrimaryField()), sorting->GetPrimaryOrder(),
                     positionOf(sorting->GetSecondaryField()), sorting->GetSecondaryOrder());
    rows->Sort();
}

// ---- field values as columns ---------------------------------------------------

namespace {

constexpr int32_t kFillNoSelection = -2;

void FillList(CNBDropdownData& data, CNBLookup& lookup, int32_t code) {
    lookup.FillItemDropdown(code, data, kFillNoSelection, false, false, -1);
}

// The lookup adds named lists sorted, so the customers are filled apart to
// stay behind the users.
void FillUsersThenCustomers(CNBDropdownData& data, CNBLookup& lookup) {
    FillList(data, lookup, NBKindCode("user"));
    CNBDropdownData customers;
    FillList(customers, lookup, NBKindCode("cust"));
    for (int32_t i = 1; i <= customers.GetCount(); ++i) {
        data.InsertItemString(-1, customers.GetItemId(i), customers.GetItemTextPtr(i));
    }
}

struct FixedChoice {
    int32_t id;
    const char* text;
};

constexpr FixedChoice kAgeChoices[] = {
    {1, "< 15 Days"}, {2, "15 Days"}, {3, "30 Days"},  {4, "45 Days"},
    {5, "60 Days"},   {6, "75 Days"}, {7, "90+ Days"},
};
constexpr FixedChoice kReportHoursChoices[] = {{19, "Actual Hours"}, {31, "Estimated Hours"}};
constexpr FixedChoice kOpenClosedChoices[] = {{1, "Open"}, {2, "Closed"}};
constexpr FixedChoice kFoundChoices[] = {{1, "Found"}};

// The array's size is deduced, so a choice added to a table is picked up without changing a count.
template <size_t N>
void AppendFixedChoices(CNBDropdownData& data, const FixedChoice (&choices)[N]) {
    for (const FixedChoice& choice : choices) {
        data.InsertItem(-1, choice.id, choice.text);
    }
}

// A field without fixed choices: its definition decides.
void FillDefinedFieldValues(CNBDropdownData& data, int32_t fieldKey, CNBLookup& lookup,
                            bool includeInactive) {
    const CNBFieldDefinition* definition =
        lookup.FindFieldDefinitionByKey(kRecordKindDefect, fieldKey);
    // An unknown field adds nothing to the dropdown.
    if (!definition) {
        return;
    }
    // The ids used from here on are taken out of the key and are numbered apart from the cases of
    // FillValueDropdown: the status list is 5 here and 6 there.
    const int32_t fieldId = FieldKeyFieldId(fieldKey);
    // Above 300 the definition's control type selects the values, and types other than the two
    // below add nothing. Id 300 itself still goes to the switch.
    if (fieldId > 300) {
        if (definition->GetFieldType() == kFieldControlVersionPopup) {
            FillList(data, lookup, NBKindCode("vrsn"));
        } else if (definition->GetFieldType() == kFieldControlPopup) {
            const CFieldItemNameList* items = definition->GetItemList();
            // The null test sits in the loop condition, so a pop-up without an item list simply
            // adds no values.
            for (ArrayIndexT i = 1; items && i <= items->GetCount(); ++i) {
                const CFieldItemName* item = items->GetItemNameAt(i);
                if (item) {
                    data.InsertItem(-1, item->GetRecordID(), item->GetName().GetText());
                }
            }
        }
        return;
    }
    switch (fieldId) {
        case 1:
        case 6:
            FillUsersThenCustomers(data, lookup);
            break;
        case 5:
            lookup.FillStatusDropdownWithTotals(data, kFillNoSelection, includeInactive, false,
                                                false);
            break;
        case 7:
            FillList(data, lookup, NBKindCode("vrsn"));
            break;
        default:
            break;
    }
}

}  // namespace

int32_t CNBReportData::GetValueListOfField(int32_t fieldId) {
    if (fieldId == 44) {
        return NBKindCode("ugrp");
    }
    // Field 12's values are the version list, filled with field 7's.
    return fieldId == 12 ? 0 : nb_lookup_fill::ListCodeOfFixedField(fieldId);
}

void CNBReportData::FillValueDropdown(CNBDropdownData& data, int32_t fieldId, CNBLookup* lookup,
                                      bool includeInactive) {
    if (!lookup) {
        return;
    }
    // A non-zero code settles the field here, so the switch below sees only fields whose code is
    // 0. That is why field 12 must answer 0: it has to reach the version case.
    if (const int32_t code = GetValueListOfField(fieldId)) {
        FillList(data, *lookup, code);
        return;
    }
    switch (fieldId) {
        case 6:
            // includeInactive matters for status lists only, here and in FillDefinedFieldValues;
            // the other lists are filled the same either way.
            lookup->FillStatusDropdownWithTotals(data, kFillNoSelection, includeInactive, false,
                                                 false);
            break;
        case 7:
        case 12:
            FillList(data, *lookup, NBKindCode("vrsn"));
            break;
        case 9:
        case 28:
        case 51:
        case 53:
        case 101:
        case 102:
        case 104:
            FillUsersThenCustomers(data, *lookup);
            break;
        case 34:
        case 35:
        case 45:
        case 88:
            // These four fields offer the single value "Found" with id 1, so a report over one of
            // them gets one entry from here.
            AppendFixedChoices(data, kFoundChoices);
            break;
        case 52:
            lookup->FillCreationMethodDropdown(data);
            break;
        case 89:
            AppendFixedChoices(data, kAgeChoices);
            break;
        case 90:
            AppendFixedChoices(data, kReportHoursChoices);
            break;
        case 100:
            AppendFixedChoices(data, kOpenClosedChoices);
            break;
        default:
            // The number is passed on as a field key, from which FillDefinedFieldValues finds the
            // definition and extracts the id.
            FillDefinedFieldValues(data, fieldId, *lookup, includeInactive);
            break;
    }
}
