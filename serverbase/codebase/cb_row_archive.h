#pragma once
// Record to row: a table that stores a record lists its columns once, in
// its write order, with the kinds of common/archive.h plus those only a
// table has, each column named through its description's enum:
//
//     template <class Ar>
//     static void Columns(Ar& ar, CUserRecord& r) {
//         ar.Long(D::ParentID, ar.Context1(r.m_nParentId));   // the owner's id
//         ar.Text(D::UserName, r.m_strName);                 // C: cut, read trimmed
//         ar.Byte(D::Active, r.m_bActive);                   // L: "Y"/"N"
//         ar.Short(D::Order, r.m_nOrder);                    // N, 16-bit
//         ar.DateTime(D::Created, r.m_created);              // T
//         ar.Scrambled(D::Password, r.m_strPassword, 32, kPasswordStrength);
//         ar.IdList(D::Groups, r.m_groups, kBlankIds, 3500);
//         if constexpr (!Ar::kReading) { ... }               // one-way steps
//     }
//
// CCbRowWriter (WriteEachField), CCbRowReader (ReadEachField) and
// CCbRowSignature (the names and kinds walked, for the description check)
// all walk that one list; CCbDbTblRows ties them to a table.

#include <cstdint>
#include <string>
#include <vector>

#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"

using CbIdListForm = CIdListForm;

inline char CbIdListSeparator(CbIdListForm form) {
    return form == CbIdListForm::kComma ? ',' : ' ';
}

// What every row walker shares: the context values of the write.
class CCbRowWalker {
public:
    CCbRowWalker(CCbDbTblGeneric& table, int32_t context1, int32_t context2)
        : m_table(table), m_nContext1(context1), m_nContext2(context2) {}

    // The value a write takes from the context (a parent id, an owner kind);
    // a read fills the member instead.
    int32_t& Context1(int32_t& member) { return Pick(member, m_nContext1); }
    int32_t& Context2(int32_t& member) { return Pick(member, m_nContext2); }
    bool Ok() const { return m_bOk; }

protected:
    virtual int32_t& Pick(int32_t& member, int32_t& context) = 0;
    virtual ~CCbRowWalker() = default;

    CCbDbTblGeneric& m_table;
    int32_t m_nContext1;
    int32_t m_nContext2;
    bool m_bOk = true;
};

class CCbRowWriter : public CCbRowWalker {
public:
    static constexpr bool kReading = false;
    using CCbRowWalker::CCbRowWalker;

    void Byte(int32_t c, bool& v) { Note(m_table.Column(c).AssignLogical(v)); }
    void Short(int32_t c, int16_t& v) { Note(m_table.Column(c).AssignLong(v)); }
    void Long(int32_t c, int32_t& v) { Note(m_table.Column(c).AssignLong(v)); }
    void Double(int32_t c, double& v) { Note(m_table.Column(c).AssignDouble(v)); }
    void Text(int32_t c, CNBString& v) {
        Note(IsMemo(c) ? m_table.ColumnMemo(c).AssignString(v.GetText())
                       : m_table.Column(c).AssignString(v.GetText()));
    }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        Note(m_table.WriteDateTimeField(m_table.Column(c), v));
    }
    void Date(int32_t c, CHVBaseDateTime& v) { DateTime(c, v); }
    void Scrambled(int32_t c, CNBString& v, int32_t minimumLength, int32_t strength) {
        Note(m_table.Column(c).AssignScrambledString(v.GetText(), minimumLength, strength));
    }
    void IdList(int32_t c, LArray& ids, CbIdListForm form, int32_t maxLength) {
        CNBString text;
        // Cut after the last whole id that fits, never inside a number.
        CTblGeneric::IDListToText(&ids, text, maxLength, CbIdListSeparator(form));
        Note(IsMemo(c) ? m_table.ColumnMemo(c).AssignString(text.GetText())
                       : m_table.Column(c).AssignString(text.GetText()));
    }
    void MemoBytes(int32_t c, CNBString& v) {
        Note(m_table.ColumnMemo(c).AssignStringWithLength(v.GetText(),
                                                          static_cast<uint32_t>(v.GetLength())));
    }

private:
    int32_t& Pick(int32_t&, int32_t& context) override { return context; }
    void Note(bool ok) { m_bOk = m_bOk && ok; }
    bool IsMemo(int32_t c) const {
        const CTableDesc* desc = m_table.GetDesc();
        return desc != nullptr && c >= 0 && c < desc->columnCount && desc->columns[c].type == 'M';
    }
};

class CCbRowReader : public CCbRowWalker {
public:
    static constexpr bool kReading = true;
    explicit CCbRowReader(CCbDbTblGeneric& table) : CCbRowWalker(table, 0, 0) {}

    void Byte(int32_t c, bool& v) { v = m_table.Column(c).GetLogical(); }
    // 16-bit members through the 32-bit read, low bits kept.
    void Short(int32_t c, int16_t& v) { v = static_cast<int16_t>(m_table.Column(c).GetLong()); }
    void Long(int32_t c, int32_t& v) { v = m_table.Column(c).GetLong(); }
    void Double(int32_t c, double& v) { v = m_table.Column(c).GetDouble(); }
    void Text(int32_t c, CNBString& v) {
        if (IsMemo(c)) {
            m_table.ColumnMemo(c).GetString(v);
        } else {
            m_table.Column(c).GetString(v);
        }
    }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        m_table.ReadDateTimeField(m_table.Column(c), &v);
    }
    void Date(int32_t c, CHVBaseDateTime& v) { m_table.ReadDateField(m_table.Column(c), &v); }
    void Scrambled(int32_t c, CNBString& v, int32_t, int32_t strength) {
        m_table.Column(c).GetUnscrambledString(v, strength);
    }
    void IdList(int32_t c, LArray& ids, CbIdListForm form, int32_t) {
        CNBString text;
        Text(c, text);
        ids.RemoveAllItems();
        CTblGeneric::TextToIDList(text.GetText(), &ids, CbIdListSeparator(form));
    }
    void MemoBytes(int32_t c, CNBString& v) { m_table.ColumnMemo(c).GetBytes(v); }

private:
    int32_t& Pick(int32_t& member, int32_t&) override { return member; }
    bool IsMemo(int32_t c) const {
        const CTableDesc* desc = m_table.GetDesc();
        return desc != nullptr && c >= 0 && c < desc->columnCount && desc->columns[c].type == 'M';
    }
};

// The columns a list walks, each with the kind it was walked as.
class CCbRowSignature {
public:
    static constexpr bool kReading = false;
    struct Entry {
        int32_t column;
        std::string kind;  // byte, int16, int32, double, text, datetime, date,
                           // scrambled, idlist, memobytes
    };

    void Byte(int32_t c, bool&) { Add(c, "byte"); }
    void Short(int32_t c, int16_t&) { Add(c, "int16"); }
    void Long(int32_t c, int32_t&) { Add(c, "int32"); }
    void Double(int32_t c, double&) { Add(c, "double"); }
    void Text(int32_t c, CNBString&) { Add(c, "text"); }
    void DateTime(int32_t c, CHVBaseDateTime&) { Add(c, "datetime"); }
    void Date(int32_t c, CHVBaseDateTime&) { Add(c, "date"); }
    void Scrambled(int32_t c, CNBString&, int32_t, int32_t) { Add(c, "scrambled"); }
    void IdList(int32_t c, LArray&, CbIdListForm, int32_t) { Add(c, "idlist"); }
    void MemoBytes(int32_t c, CNBString&) { Add(c, "memobytes"); }
    int32_t& Context1(int32_t& member) { return member; }
    int32_t& Context2(int32_t& member) { return member; }
    bool Ok() const { return true; }

    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    void Add(int32_t c, const char* kind) { m_entries.push_back({c, kind}); }
    std::vector<Entry> m_entries;
};

// A native table that stores records of class R through Table::Columns, a
// static member list over the description D.
template <class D, class R, class Table>
class CCbDbTblRows : public CCbDbTblOf<D> {
public:
    using Record = R;

    bool WriteEachField(CItemWithDBRecordId* record, int32_t context) override {
        return WriteEachField(record, context, 0);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override {
        R* r = dynamic_cast<R*>(record);
        if (r == nullptr) {
            return false;
        }
        CCbRowWriter writer(*this, context1, context2);
        Table::Columns(writer, *r);
        return writer.Ok();
    }
    bool ReadEachField(CItemWithDBRecordId* record) override {
        R* r = dynamic_cast<R*>(record);
        if (r == nullptr) {
            return false;
        }
        r->SetRecordID(this->GetRecordID());
        CCbRowReader reader(*this);
        Table::Columns(reader, *r);
        return reader.Ok();
    }
};

// A table whose rows belong to a parent row: a parent's rows are found in
// the tag kParentTag, passing over rows marked deleted (a tag the table does
// not have finds none). With kNeedsParent a write without a parent (-1 as
// the first context value) is refused and writes nothing. Base is the table
// class beneath, a CCbDbTblRows over the same description.
template <class D, class R, class Table, int32_t kParentTag = D::kParentTag,
          bool kNeedsParent = false, class Base = CCbDbTblRows<D, R, Table>>
class CCbDbTblParentRows : public Base {
public:
    using Base::WriteEachField;
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override {
        if (kNeedsParent && context1 == -1) {
            return false;
        }
        return Base::WriteEachField(record, context1, context2);
    }

    bool SeekByParentID(int32_t parentId, bool& found) override {
        found = false;
        return this->Guarded("SeekByParentID", [&] {
            return this->SeekByTag(this->Tag(kParentTag), static_cast<double>(parentId), found);
        });
    }
    bool SeekToNextByParentID(int32_t parentId, bool& found) override {
        found = false;
        return this->Guarded("SeekToNextByParentID", [&] {
            return this->SelectTag(this->Tag(kParentTag)) &&
                   this->SeekToNextRecordByKey(static_cast<double>(parentId), found);
        });
    }
    bool ForEachRowByParent(const std::function<bool(int32_t)>& fn) override {
        if constexpr (kParentTag < 0) {
            return false;
        } else {
            return this->Guarded("ForEachRowByParent", [&] {
                const CTableDesc* desc = this->GetDesc();
                const int32_t column =
                    desc != nullptr ? desc->FindColumn(D::kTags[kParentTag].key) : -1;
                if (column < 0 || !this->SelectTag(this->Tag(kParentTag))) {
                    return false;
                }
                // An empty table has no top row.
                this->Top();
                while (!this->Eof()) {
                    if (!this->IsDeleted() && !fn(this->Column(column).GetLong())) {
                        return false;
                    }
                    if (!this->Skip(1)) {
                        break;
                    }
                }
                return true;
            });
        }
    }
};
