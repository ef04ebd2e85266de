/*
 * Converts between program values and the columns of a table's current row, for text, sealed text,
 * numbers, logicals, dates and memos. Each accessor first checks that its wrapper is bound and
 * throws if not, and the table's operations catch that. Setters mark the table's record as
 * modified before they change the buffer, while getters copy into a string or date the caller
 * owns. Text from plain columns and memos shares one trimming routine.
 */
#include "serverbase/codebase/cb_field.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/tables/secret_columns.h"

// The table is kept as a plain pointer and not owned, so it has to outlive the binding. The column
// name serves the messages.
void CNBFieldBinding::Bind(CCbDbTblGeneric* table, const char* columnName, bool bound) {
    m_pTable = table;
    m_strColumn.Assign(columnName);
    m_bBound = bound;
}

// A failed check also clears the flag, so the wrapper keeps throwing until it is bound again, even
// if its field looks valid later.
void CNBFieldBinding::CheckBound(bool valid) {
    if (!m_bBound || !valid) {
        m_bBound = false;
        throw CNBUnboundColumn();
    }
}

void CNBFieldBinding::MarkModified() {
    if (m_pTable != nullptr) {
        m_pTable->MarkRecordModified();
    }
}

const char* CNBFieldBinding::TableName() const {
    return m_pTable != nullptr ? m_pTable->GetTableName().GetText() : "";
}

// CNBField4

bool CNBField4::AssignString(const char* text) {
    CheckBound(IsValid());
    MarkModified();
    Assign(text != nullptr ? text : "");
    return true;
}

bool CNBField4::AssignScrambledString(const char* text, int32_t minimumLength, int32_t strength) {
    CheckBound(IsValid());
    CNBString stored;
    // The column's width is passed along so that a sealed form too long for it is refused. The
    // return comes before any assignment, which leaves the buffer and the modified mark untouched.
    if (!SealSecretColumn(text, minimumLength, strength, static_cast<int32_t>(Len()), stored)) {
        return false;
    }
    return AssignString(stored.GetText());
}

namespace {

// What CNBString::Trim takes off either end.
bool IsTrimmed(char c) {
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // above 127 may have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The bytes trimmed at both ends into the target, copied once. An empty
// text leaves a target without a block as it is: a fresh record's member
// costs no block then.
const char* AssignTrimmed(const char* bytes, size_t length, CNBString& target) {
    // A text column's padding, passed over eight blanks at a time before
    // the general test.
    constexpr uint64_t kBlanks = 0x2020202020202020ULL;
    // Works from the end, and memcpy allows any alignment. For "abc" in a column of 255, 31 steps
    // take 248 blanks and leave 7 bytes; the byte loop below then removes the last 4.
    while (length >= sizeof kBlanks) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + length - sizeof word, sizeof word);
        if (word != kBlanks) {
            break;
        }
        length -= sizeof word;
    }
    while (length > 0 && bytes[length - 1] == ' ') {
        --length;
    }
    // Takes over where a tab or line break stopped the blank loops, and also removes blanks in
    // front of it.
    while (length > 0 && IsTrimmed(bytes[length - 1])) {
        --length;
    }
    size_t start = 0;
    while (start < length && IsTrimmed(bytes[start])) {
        ++start;
    }
    // Only a target without a block may be skipped; one that holds an earlier value must still be
    // overwritten with the empty text.
    if (start == length && target.GetData() == nullptr) {
        return target.GetText();
    }
    target.AssignBytes(bytes + start, static_cast<int32_t>(length - start));
    return target.GetText();
}

}  // namespace

const char* CNBField4::GetString(CNBString& target) {
    CheckBound(IsValid());
    // Other types are read as the engine's text form, which may have blanks in front, and trimmed
    // after the copy.
    if (Type() != 'C') {
        target.Assign(Str());
        target.Trim();
        return target.GetText();
    }
    // A text column is padded with blanks to its width: they are left out
    // before the copy rather than trimmed after it.
    return AssignTrimmed(Ptr(), Len(), target);
}

const char* CNBField4::GetUnscrambledString(CNBString& target, int32_t strength) {
    CNBString stored;
    GetString(stored);
    OpenSealedColumn(stored.GetText(), strength, TableName(), m_strColumn.GetText(), target);
    return target.GetText();
}

bool CNBField4::GetLogical() {
    CheckBound(IsValid());
    // A column of no width counts as blank, and so as false, without touching its bytes.
    const char first = Len() > 0 ? Ptr()[0] : ' ';
    return first == 'T' || first == 'Y' || first == 't' || first == 'y';
}

bool CNBField4::AssignLogical(bool flag) {
    CheckBound(IsValid());
    MarkModified();
    Assign(flag ? "Y" : "N");
    return true;
}

int CNBField4::GetInt() {
    CheckBound(IsValid());
    return Int();
}

int32_t CNBField4::GetLong() {
    CheckBound(IsValid());
    return Long();
}

bool CNBField4::AssignLong(int32_t value) {
    CheckBound(IsValid());
    MarkModified();
    // An overflow is logged but not treated as a failure: 12 in a one-digit column becomes "*" and
    // the caller still gets true.
    if (Field4::AssignLong(value) == nbcb::kErrOverflow) {
        // The width is the file format; the stored "*" must not go unnoticed.
        CNBString text;
        text.Format(512, "The value %d did not fit column %s of table %s and was stored as '*'.",
                    value, m_strColumn.GetText(), TableName());
        LogServerMessage(kLogWarning, text.GetText());
    }
    return true;
}

double CNBField4::GetDouble() {
    CheckBound(IsValid());
    return Double();
}

bool CNBField4::AssignDouble(double value) {
    CheckBound(IsValid());
    MarkModified();
    Field4::AssignDouble(value);
    return true;
}

CHVBaseDateTime& CNBField4::GetDateTime(CHVBaseDateTime& target) {
    CheckBound(IsValid());
    target.SetFromStorageText(Str(), true);
    return target;
}

bool CNBField4::AssignDateTime(const CHVBaseDateTime& value) {
    CheckBound(IsValid());
    MarkModified();
    CNBString text;
    value.GetStorageText(text);
    Field4::AssignDateTime(text.GetText());
    return true;
}

uint32_t CNBField4::GetWidth() {
    CheckBound(IsValid());
    return Len();
}

// CNBField4Memo

bool CNBField4Memo::AssignString(const char* text) {
    CheckBound(IsValid());
    MarkModified();
    // Unlike the text column, a memo passes on whether the engine accepted the value.
    return Assign(text != nullptr ? text : "") == nbcb::kOk;
}

bool CNBField4Memo::AssignStringWithLength(const char* bytes, uint32_t length) {
    CheckBound(IsValid());
    MarkModified();
    // A null pointer also sets the length to 0, or the engine would read past the end of the empty
    // literal.
    return Assign(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0) == nbcb::kOk;
}

const char* CNBField4Memo::GetString(CNBString& target) {
    CheckBound(IsValid());
    return AssignTrimmed(Ptr(), Len(), target);
}

const char* CNBField4Memo::GetBytes(CNBString& target) {
    CheckBound(IsValid());
    // Nothing is trimmed and zero bytes are kept, so callers must go by the target's length and
    // not by the first zero.
    target.AssignBytes(Ptr(), static_cast<int32_t>(Len()));
    return target.GetText();
}
