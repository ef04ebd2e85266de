#pragma once
// The column wrappers every native table reads and writes through. A wrapper
// is bound by name to a column of its table's open data file; using one that
// is not bound throws CNBUnboundColumn, which each table operation catches
// and reports as "An unknown error occurred in <class>::<method>".
//
//     CNBField4 subject;
//     table.BindField(subject, "Subject");
//     subject.AssignString(text);              // cut to the width, blank-filled
//     subject.GetString(target);               // trimmed at both ends
//
// Every write marks the owning table modified.

#include <cstdint>
#include <exception>

#include "common/nb_string.h"
#include "platform/codebase/nbcb.h"

class CCbDbTblGeneric;
class CHVBaseDateTime;
class CHVDateTime;

class CNBUnboundColumn : public std::exception {
public:
    const char* what() const noexcept override { return "column not bound"; }
};

// What both wrappers share: the owning table and the bound state.
class CNBFieldBinding {
public:
    void Bind(CCbDbTblGeneric* table, const char* columnName, bool bound);
    bool IsBound() const { return m_bBound; }
    // Forgets the bound state (the file is being closed).
    void ForgetBinding() { m_bBound = false; }
    const CNBString& GetColumnName() const { return m_strColumn; }

protected:
    // Throws CNBUnboundColumn, clearing bound, unless the column is there.
    void CheckBound(bool valid);
    void MarkModified();
    const char* TableName() const;

    CCbDbTblGeneric* m_pTable = nullptr;
    CNBString m_strColumn;
    bool m_bBound = false;
};

class CNBField4 : public nbcb::Field4, public CNBFieldBinding {
public:
    // A null text writes an empty one; a longer one is cut to the width.
    bool AssignString(const char* text);
    // The sealed form of the text; false, writing nothing, when that form is
    // wider than the column.
    bool AssignScrambledString(const char* text, int32_t minimumLength, int32_t strength);
    // The column as text, trimmed at both ends.
    const char* GetString(CNBString& target);
    // A stored form that does not open reads as empty (logged by the opener).
    const char* GetUnscrambledString(CNBString& target, int32_t strength);
    // True for a first character T, Y, t or y.
    bool GetLogical();
    bool AssignLogical(bool flag);  // "Y" or "N"
    int GetInt();
    int32_t GetLong();
    // True even when the number did not fit and "*" was stored; that is
    // logged as a Warning naming the table, the column and the value.
    bool AssignLong(int32_t value);
    double GetDouble();
    bool AssignDouble(double value);
    // From the 16-character storage form; blanks leave the target unset.
    CHVBaseDateTime& GetDateTime(CHVBaseDateTime& target);
    bool AssignDateTime(const CHVBaseDateTime& value);  // 16 blanks when unset
    uint32_t GetWidth();
    void Unbind() {
        Init(static_cast<nbcb::FIELD4*>(nullptr));
        ForgetBinding();
    }
};

class CNBField4Memo : public nbcb::Field4memo, public CNBFieldBinding {
public:
    // The whole text, never cut; true when the engine took it.
    bool AssignString(const char* text);
    bool AssignStringWithLength(const char* bytes, uint32_t length);
    const char* GetString(CNBString& target);  // trimmed at both ends
    // The memo's bytes as stored, untrimmed.
    const char* GetBytes(CNBString& target);
};
