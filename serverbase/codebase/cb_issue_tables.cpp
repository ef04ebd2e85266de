/*
 * Reads and writes single columns of the current row in the native issue tables, and works out
 * which issue number comes next. Nearly every accessor hands OnCurrentRow a plain result and a
 * lambda that touches the column, so the cursor must already stand on the wanted row. Issue
 * numbering is the exception: it walks the number tag backwards from the end and feeds what it
 * finds to a counter kept in the table object. Whole issues are written through a row writer
 * instead.
 */
#include "serverbase/codebase/cb_issue_tables.h"

#include "common/time/date_time.h"

// DEFECTS

bool CCbDbTblDefect::WriteEachField(CItemWithDBRecordId* record, int32_t context1,
                                    int32_t context2) {
    // The cast yields null both for a null record and for a record of another type, so either one
    // returns false before a writer exists and no field is touched.
    CDefect* issue = dynamic_cast<CDefect*>(record);
    if (issue == nullptr) {
        return false;
    }
    CCbRowWriter writer(*this, context1, context2);
    WriteStamped(writer, *issue, GetInsertWithGivenID());
    return writer.Ok();
}

// Number order puts the highest number last, so the first undeleted row met from the end holds the
// answer. With rows 5, 7 and 9 where 9 is deleted, Bottom() lands on 9, Skip(-1) moves to 7, and
// highest becomes 7. A true result with highest 0 means no undeleted row was found.
bool CCbDbTblDefect::FindHighestDefectNum(int32_t& highest) {
    highest = 0;
    return Guarded("FindHighestDefectNum", [&] {
        if (!SelectTag(Tag(D::tDefNum))) {
            return false;
        }
        // Only the ends of the table stop the walk quietly: an engine error
        // read as an empty table would start the numbers again at 1.
        if (!Bottom()) {
            // Both flags together mean an empty table, which counts as success with highest still
            // 0; any other failure of Bottom() is reported as false.
            return Bof() && Eof();  // no row at all
        }
        while (!Bof() && !Eof()) {
            if (!IsDeleted()) {
                highest = Column(D::DefectNum).GetLong();
                return true;
            }
            if (!Skip(-1)) {
                return Bof();  // before the first row: every row deleted
            }
        }
        return true;
    });
}

// A failed scan leaves the counter as it was. If the highest stored number is 7, numbering
// continues at 8; an empty table passes 0 and starts at 1.
bool CCbDbTblDefect::InitializeNextAvailableValues() {
    int32_t highest = 0;
    if (!FindHighestDefectNum(highest)) {
        return false;
    }
    m_counter.StartAfter(highest);
    return true;
}

bool CCbDbTblDefect::SetNextDefectNum(int32_t number, bool scanTable) {
    // The scan goes in as a callback, so the counter decides whether the table has to be walked at
    // all.
    m_counter.MoveTo(number, scanTable,
                     [&](int32_t& highest) { return FindHighestDefectNum(highest); });
    return true;
}

// Common path for the integer getters of this table. A 0 may also be the stored value, so it does
// not prove that the read failed.
int32_t CCbDbTblDefect::GetColumnLong(int32_t column) {
    return OnCurrentRow(int32_t{0}, [&] { return Column(column).GetLong(); });
}

bool CCbDbTblDefect::SetColumnLong(int32_t column, int32_t value) {
    return OnCurrentRow(false, [&] { return Column(column).AssignLong(value); });
}

int32_t CCbDbTblDefect::GetProductID() {
    return GetColumnLong(D::idProduct);
}
int32_t CCbDbTblDefect::GetDispositionID() {
    return GetColumnLong(D::idDisposit);
}
int32_t CCbDbTblDefect::GetTypeID() {
    return GetColumnLong(D::idType);
}
int32_t CCbDbTblDefect::GetPriorityID() {
    return GetColumnLong(D::idPriority);
}
int32_t CCbDbTblDefect::GetComponentID() {
    return GetColumnLong(D::idCompon);
}
int32_t CCbDbTblDefect::GetSeverityID() {
    return GetColumnLong(D::idSeverity);
}
int32_t CCbDbTblDefect::GetEnteredByID() {
    return GetColumnLong(D::idEnterBy);
}
int32_t CCbDbTblDefect::GetCreatedByUserID() {
    return GetColumnLong(D::idCreateBy);
}
int32_t CCbDbTblDefect::GetModifiedByUserID() {
    return GetColumnLong(D::idModifyBy);
}
bool CCbDbTblDefect::SetTypeID(int32_t id) {
    return SetColumnLong(D::idType, id);
}
bool CCbDbTblDefect::SetProductID(int32_t id) {
    return SetColumnLong(D::idProduct, id);
}
bool CCbDbTblDefect::SetDispositionID(int32_t id) {
    return SetColumnLong(D::idDisposit, id);
}
bool CCbDbTblDefect::SetPriorityID(int32_t id) {
    return SetColumnLong(D::idPriority, id);
}
bool CCbDbTblDefect::SetComponentID(int32_t id) {
    return SetColumnLong(D::idCompon, id);
}
bool CCbDbTblDefect::SetSeverityID(int32_t id) {
    return SetColumnLong(D::idSeverity, id);
}
bool CCbDbTblDefect::SetCreatedByUserID(int32_t id) {
    return SetColumnLong(D::idCreateBy, id);
}
bool CCbDbTblDefect::SetEnteredByID(int32_t id) {
    return SetColumnLong(D::idEnterBy, id);
}
bool CCbDbTblDefect::SetModifiedByUserID(int32_t id) {
    return SetColumnLong(D::idModifyBy, id);
}
// Changes the stored column only. The counter does not learn of the number until SetNextDefectNum
// or InitializeNextAvailableValues runs.
bool CCbDbTblDefect::SetDefectNum(int32_t number) {
    return SetColumnLong(D::DefectNum, number);
}

// DEFECTEVTS

const char* CCbDbTblDefectEvent::GetReleaseNotesVersion(CNBString& target) {
    // Emptying comes first because GetText() is evaluated before the lambda runs; otherwise the
    // plain result would show the caller's old text.
    target.Empty();
    return OnCurrentRow(target.GetText(),
                        [&] { return ColumnMemo(D::RelVersion).GetString(target); });
}

int32_t CCbDbTblDefectEvent::GetEnteredByUserID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idUser).GetLong(); });
}

int32_t CCbDbTblDefectEvent::GetOverrideWorkflowUserID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::OvrWFUsrID).GetLong(); });
}

const char* CCbDbTblDefectEvent::GetStrAssignedUsers(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(),
                        [&] { return ColumnMemo(D::AsgndUsers).GetString(target); });
}

// Writes the parent column, which ties the event to its issue; a new value moves the row to
// another owner.
bool CCbDbTblDefectEvent::SetDefectRecID(int32_t id) {
    return OnCurrentRow(false, [&] { return Column(D::ParentID).AssignLong(id); });
}

bool CCbDbTblDefectEvent::SetReleaseNotesVersion(const char* text) {
    return OnCurrentRow(false, [&] { return ColumnMemo(D::RelVersion).AssignString(text); });
}

bool CCbDbTblDefectEvent::SetEnteredByUserID(int32_t id) {
    return OnCurrentRow(false, [&] { return Column(D::idUser).AssignLong(id); });
}

bool CCbDbTblDefectEvent::SetOverrideWorkflowUserID(int32_t id) {
    return OnCurrentRow(false, [&] { return Column(D::OvrWFUsrID).AssignLong(id); });
}

bool CCbDbTblDefectEvent::SetStrAssignedUsers(const char* text) {
    return OnCurrentRow(false, [&] { return ColumnMemo(D::AsgndUsers).AssignString(text); });
}

bool CCbDbTblDefectEvent::SetEventAddOrder(int16_t order) {
    return OnCurrentRow(false, [&] { return Column(D::OrderNum).AssignLong(order); });
}

// DEFLOG

CHVDateTime& CCbDbTblDefectLog::GetLogDateTime(CHVDateTime& target) {
    // The lambda's bool only satisfies OnCurrentRow and is dropped. The caller gets its own object
    // back either way, and nothing here clears it beforehand, unlike in the string getters.
    OnCurrentRow(false, [&] { return ReadDateTimeField(Column(D::dateLog), &target) != nullptr; });
    return target;
}

int32_t CCbDbTblDefectLog::GetUserID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idUser).GetLong(); });
}

bool CCbDbTblDefectLog::SetUserID(int32_t id) {
    return OnCurrentRow(false, [&] { return Column(D::idUser).AssignLong(id); });
}

// CUSTMVAL, CSTDEVTVAL

template <class D>
const char* CbDbTblCustomFieldValueBase<D>::GetStrValue(CNBString& target) {
    // The base class depends on D, so its members need this-> to be looked up when the template is
    // instantiated.
    target.Empty();
    return this->OnCurrentRow(target.GetText(),
                              [&] { return this->Column(D::CustValue).GetString(target); });
}

template <class D>
bool CbDbTblCustomFieldValueBase<D>::SetStrValue(const char* text) {
    return this->OnCurrentRow(false, [&] { return this->Column(D::CustValue).AssignString(text); });
}

template <class D>
int32_t CbDbTblCustomFieldValueBase<D>::GetCustomFieldDefinitionRecID() {
    return this->OnCurrentRow(int32_t{0}, [&] { return this->Column(D::idCustRec).GetLong(); });
}

// The member bodies live in this source file, so other units can link only against the
// descriptions instantiated here. A further value table needs its own line.
template class CbDbTblCustomFieldValueBase<CCustomFieldValuesDesc>;
template class CbDbTblCustomFieldValueBase<CCustomDefectEventFieldsDesc>;
