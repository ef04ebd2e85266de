#pragma once
// Record to row for the relational tables: the same member lists as the
// native tables (static Columns(Ar&, Record&) over a description's column
// enum, see serverbase/codebase/cb_row_archive.h) walked into and out of the
// cursor's row buffer by column name, under the relational names a
// description's kRdbmsNames gives (serverbase/tables/table_desc.h).
//
// CQtRowWriter fills the buffer (texts cut to their width, a memo's empty
// text one blank, 32-bit values in their unsigned form), CQtRowReader reads
// the current row, CQtRowSignature lists the names and kinds walked.
// CQtDbTblRows ties them to a table, so a twin is a description, a member
// list and its interface.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtSql/QSqlRecord>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/db_record.h"
#include "common/db_record_parent_list.h"
#include "common/l_array.h"
#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/secret_columns.h"
#include "serverbase/tables/table_desc.h"

// The relational name of a description's column.
template <class D>
const char* QtColumnName(int32_t c) {
    if constexpr (requires { D::kRdbmsNames; }) {
        for (const CTableColumnRename& rename : D::kRdbmsNames) {
            if (rename.column == c) {
                return rename.name;
            }
        }
    }
    return D::kColumns[c].name;
}

// The id-list forms of the member lists: 0 blank-separated, 1 comma-joined.
template <class Form>
char QtIdListSeparator(Form form) {
    return static_cast<int>(form) == 1 ? ',' : ' ';
}

template <class D>
class CQtRowWalker {
public:
    CQtRowWalker(CQtDbTblGeneric& table, int32_t context1, int32_t context2)
        : m_table(table), m_nContext1(context1), m_nContext2(context2) {}
    virtual ~CQtRowWalker() = default;

    int32_t& Context1(int32_t& member) { return Pick(member, m_nContext1); }
    int32_t& Context2(int32_t& member) { return Pick(member, m_nContext2); }
    bool Ok() const { return m_bOk; }

protected:
    virtual int32_t& Pick(int32_t& member, int32_t& context) = 0;
    static bool IsMemo(int32_t c) { return D::kColumns[c].type == 'M'; }

    CQtDbTblGeneric& m_table;
    int32_t m_nContext1;
    int32_t m_nContext2;
    bool m_bOk = true;
};

template <class D>
class CQtRowWriter : public CQtRowWalker<D> {
public:
    static constexpr bool kReading = false;
    CQtRowWriter(CQtDbTblGeneric& table, QSqlRecord* buffer, int32_t context1, int32_t context2)
        : CQtRowWalker<D>(table, context1, context2), m_pBuffer(buffer) {}

    void Byte(int32_t c, bool& v) { Set(c, QVariant(v ? 1 : 0)); }
    void Short(int32_t c, int16_t& v) { Set(c, QVariant(static_cast<int>(v))); }
    void Long(int32_t c, int32_t& v) { Set(c, QtDbLongValue(v)); }
    void Double(int32_t c, double& v) { Set(c, QVariant(v)); }
    void Text(int32_t c, CNBString& v) { PutText(c, v.GetText()); }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        if (!v.IsSet()) {
            Set(c, QVariant(QMetaType::fromType<QDateTime>()));
            return;
        }
        QDateTime value;
        CQtDbTblGeneric::FormatDateTimeForDb(v, value);
        Set(c, QVariant(value));
    }
    void Date(int32_t c, CHVBaseDateTime& v) { DateTime(c, v); }
    void Scrambled(int32_t c, CNBString& v, int32_t minimumLength, int32_t strength) {
        CNBString stored;
        if (!SealSecretColumn(v.GetText(), minimumLength, strength, D::kColumns[c].width, stored)) {
            this->m_bOk = false;
            return;
        }
        Set(c, QtDbText(stored.GetText()));
    }
    template <class Form>
    void IdList(int32_t c, LArray& ids, Form form, int32_t maxLength) {
        CNBString text;
        // Cut after the last whole id that fits, never inside a number.
        CTblGeneric::IDListToText(&ids, text, maxLength, QtIdListSeparator(form));
        PutText(c, text.GetText());
    }
    void MemoBytes(int32_t c, CNBString& v) {
        Set(c, QVariant(QByteArray(v.GetText(), v.GetLength())));
    }
    // A number column left NULL: a reference that does not apply.
    void NullLong(int32_t c) { Set(c, QVariant(QMetaType::fromType<qulonglong>())); }
    // A value stored as given, for a column whose form is the table's own.
    void Value(int32_t c, const QVariant& value) { Set(c, value); }

private:
    int32_t& Pick(int32_t&, int32_t& context) override { return context; }
    void PutText(int32_t c, const char* text) {
        if (this->IsMemo(c)) {
            CQtDbTblGeneric::SetStringFieldValue(m_pBuffer, QtColumnName<D>(c), text);
            return;
        }
        CNBString cut(text);
        cut.Truncate(D::kColumns[c].width);
        Set(c, QtDbText(cut.GetText()));
    }
    void Set(int32_t c, const QVariant& value) {
        CQtDbTblGeneric::SetFieldValue(m_pBuffer, QtColumnName<D>(c), value);
    }

    QSqlRecord* m_pBuffer;
};

template <class D>
class CQtRowReader : public CQtRowWalker<D> {
public:
    static constexpr bool kReading = true;
    explicit CQtRowReader(CQtDbTblGeneric& table) : CQtRowWalker<D>(table, 0, 0) {}

    void Byte(int32_t c, bool& v) { v = Get(c).toInt() != 0; }
    void Short(int32_t c, int16_t& v) { v = static_cast<int16_t>(Get(c).toInt()); }
    void Long(int32_t c, int32_t& v) {
        v = QtDbLongFromValue(Get(c));
        if (&v == m_pParentMember) {
            m_nParent = v;
            m_bParentRead = true;
        }
    }
    void Double(int32_t c, double& v) { v = Get(c).toDouble(); }
    void Text(int32_t c, CNBString& v) { QtDbTextFromValue(Get(c), v); }
    // The value read into the member a write takes from the first context
    // (a parent id), for a copy that must give it back.
    bool HasParent() const { return m_bParentRead; }
    int32_t GetParent() const { return m_nParent; }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        const QVariant value = Get(c);
        CQtDbTblGeneric::ParseDateTimeFromDb(value.isNull() ? QDateTime() : value.toDateTime(), v);
    }
    void Date(int32_t c, CHVBaseDateTime& v) {
        DateTime(c, v);
        v.StripTime();
    }
    void Scrambled(int32_t c, CNBString& v, int32_t, int32_t strength) {
        CNBString stored;
        Text(c, stored);
        OpenSealedColumn(stored.GetText(), strength, D::kTableName, QtColumnName<D>(c), v);
    }
    template <class Form>
    void IdList(int32_t c, LArray& ids, Form form, int32_t) {
        CNBString text;
        Text(c, text);
        ids.RemoveAllItems();
        CTblGeneric::TextToIDList(text.GetText(), &ids, QtIdListSeparator(form));
    }
    void MemoBytes(int32_t c, CNBString& v) {
        const QByteArray bytes = Get(c).toByteArray();
        v.AssignBytes(bytes.constData(), static_cast<int32_t>(bytes.size()));
    }

private:
    int32_t& Pick(int32_t& member, int32_t& context) override {
        if (&context == &this->m_nContext1) {
            m_pParentMember = &member;
        }
        return member;
    }
    QVariant Get(int32_t c) {
        const CHVQSqlCursor* cursor = this->m_table.GetCursor();
        return cursor->ValueAt(cursor->StaticColumnIndex(QtColumnName<D>(c)));
    }

    const int32_t* m_pParentMember = nullptr;
    int32_t m_nParent = 0;
    bool m_bParentRead = false;
};

// The relational columns a list walks, each with the kind it was walked as.
template <class D>
class CQtRowSignature {
public:
    static constexpr bool kReading = false;
    struct Entry {
        std::string column;
        std::string kind;
    };

    void Byte(int32_t c, bool&) { Add(c, "byte"); }
    void Short(int32_t c, int16_t&) { Add(c, "int16"); }
    void Long(int32_t c, int32_t&) { Add(c, "int32"); }
    void Double(int32_t c, double&) { Add(c, "double"); }
    void Text(int32_t c, CNBString&) { Add(c, "text"); }
    void DateTime(int32_t c, CHVBaseDateTime&) { Add(c, "datetime"); }
    void Date(int32_t c, CHVBaseDateTime&) { Add(c, "date"); }
    void Scrambled(int32_t c, CNBString&, int32_t, int32_t) { Add(c, "scrambled"); }
    template <class Form>
    void IdList(int32_t c, LArray&, Form, int32_t) {
        Add(c, "idlist");
    }
    void MemoBytes(int32_t c, CNBString&) { Add(c, "memobytes"); }
    int32_t& Context1(int32_t& member) { return member; }
    int32_t& Context2(int32_t& member) { return member; }
    bool Ok() const { return true; }

    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    void Add(int32_t c, const char* kind) { m_entries.push_back({QtColumnName<D>(c), kind}); }
    std::vector<Entry> m_entries;
};

// A relational table that stores records of class R through Table::Columns.
// The row's id is the record's id unless Table gives RowId(const R&) and
// SetRowId(R&, id) (a table keyed by another member). Table::kClassName names
// the class in the log of an unexpected error.
template <class D, class R, class Table>
class CQtDbTblRows : public CQtDbTblGeneric {
public:
    using Desc = D;
    using Record = R;

    explicit CQtDbTblRows(int32_t tableKind = MakeTableDesc<D>().IsProjectTable()
                                                  ? kTableKindProject
                                                  : kTableKindGlobal)
        : CQtDbTblGeneric(D::kTableName, tableKind) {}

    using CQtDbTblGeneric::InsertRecordInDatabase;
    using CQtDbTblGeneric::WriteEachField;

    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                int32_t context) override {
        return WriteRow(record, context, 0, newId);
    }
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId, int32_t context1,
                                int32_t context2) override {
        return WriteRow(record, context1, context2, newId);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context) override {
        return WriteRow(record, context, 0, -1);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override {
        return WriteRow(record, context1, context2, -1);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2,
                        int32_t newId) override {
        return WriteRow(record, context1, context2, newId);
    }
    bool ReadEachField(CItemWithDBRecordId* record) override { return ReadRow(record, nullptr); }
    // Every record keeps its id (conversion mode is the caller's).
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override {
        const bool withParents = list.GetParentIdCount() > 0;
        for (int32_t i = 1; i <= list.GetCount(); ++i) {
            CItemWithDBRecordId* record = nullptr;
            int32_t parent = 0;
            if (!list.GetItemAt(i, &record, withParents ? &parent : nullptr) ||
                !WriteRow(record, parent, 0, -1)) {
                return false;
            }
        }
        return true;
    }
    bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) override {
        ClearLastError();
        if (!Top()) {
            // An empty table reads nothing; a failed selection left its text.
            return GetLastErrorText().GetLength() == 0;
        }
        while (!Eof()) {
            auto record = std::make_unique<R>();
            std::optional<int32_t> parent;
            if (!ReadRow(record.get(), &parent)) {
                return false;
            }
            list.AddItem(std::move(record), parent ? &*parent : nullptr);
            Skip(1);
        }
        return true;
    }

    int32_t GetRowIdOf(CItemWithDBRecordId* record) override {
        R* r = dynamic_cast<R*>(record);
        return r != nullptr ? KeyOf(*r) : record->GetRecordID();
    }

protected:
    // Off for a table whose failed write must not be logged (the message
    // log, whose entry would log its own failure again); the failures of
    // the table's other operations are logged as before.
    void SetLogWriteFailures(bool log) { m_bLogWriteFailures = log; }

private:
    // The table class's name (Table::kClassName) for the unexpected-error log.
    static std::string Place(const char* operation) {
        if constexpr (requires { Table::kClassName; }) {
            return std::string(Table::kClassName) + operation;
        } else {
            return std::string(D::kTableName) + operation;
        }
    }
    // parent (when asked for) receives the member a write takes from the
    // first context, when the list has one.
    bool ReadRow(CItemWithDBRecordId* record, std::optional<int32_t>* parent) {
        R* r = dynamic_cast<R*>(record);
        if (r == nullptr || GetCursor() == nullptr || !GetCursor()->IsValid()) {
            return false;
        }
        try {
            AssignKey(*r, GetRecordID());
            CQtRowReader<D> reader(*this);
            Table::Columns(reader, *r);
            if (parent != nullptr && reader.HasParent()) {
                *parent = reader.GetParent();
            }
            return reader.Ok();
        } catch (...) {
            LogUnexpectedError(kLogError, Place("::ReadEachField").c_str());
            return false;
        }
    }
    static int32_t KeyOf(const R& r) {
        if constexpr (requires { Table::RowId(r); }) {
            return Table::RowId(r);
        } else {
            return r.GetRecordID();
        }
    }
    static void AssignKey(R& r, int32_t id) {
        if constexpr (requires { Table::SetRowId(r, id); }) {
            Table::SetRowId(r, id);
        } else {
            r.SetRecordID(id);
        }
    }

    bool WriteRow(CItemWithDBRecordId* record, int32_t context1, int32_t context2, int32_t newId) {
        R* r = dynamic_cast<R*>(record);
        if (r == nullptr) {
            return false;
        }
        try {
            PrepareForWrite();
            if (GetCursor() == nullptr) {
                return false;
            }
            QSqlRecord* buffer = nullptr;
            int32_t id = -1;
            if (GetInsertWithGivenID()) {
                buffer = DbConversionModePrimeRecord(r->IsNew() ? -1 : KeyOf(*r), newId, id);
            } else if (r->IsNew()) {
                id = newId;
                buffer = GetCursor()->PrimeInsert();
            } else {
                if (!GetCursor()->IsValid()) {
                    return false;
                }
                id = KeyOf(*r);
                buffer = GetCursor()->PrimeUpdate();
                SetInsertMode(false);
            }
            if (buffer == nullptr || id == -1) {
                return false;
            }
            SetFieldValue(buffer, IdColumn(), QtDbLongValue(id));
            if (GetTableKind() == kTableKindProject) {
                SetFieldValue(buffer, "PROJECTID", QtDbLongValue(m_nProjectId));
            }
            CQtRowWriter<D> writer(*this, buffer, context1, context2);
            WalkWrite(writer, *r);
            if (!writer.Ok()) {
                return false;
            }
            const auto failed = [this](const QSqlError& error) {
                ReportDeferredWriteFailure(error, m_bLogWriteFailures);
            };
            const int written = IsInsertMode() ? GetCursor()->Insert(true, failed)
                                               : GetCursor()->Update(true, failed);
            if (written != 1) {
                if (m_bLogWriteFailures) {
                    LogDatabaseMessage();
                }
                return false;
            }
            return true;
        } catch (...) {
            if (m_bLogWriteFailures) {
                LogUnexpectedError(kLogError, Place("::WriteEachField").c_str());
            }
            return false;
        }
    }
    // A table that decides what a write stores beyond the record (a time
    // stamp) walks its own WriteColumns(writer, record).
    void WalkWrite(CQtRowWriter<D>& writer, R& r) {
        if constexpr (requires(Table & t) { t.WriteColumns(writer, r); }) {
            static_cast<Table*>(this)->WriteColumns(writer, r);
        } else {
            Table::Columns(writer, r);
        }
    }

    bool m_bLogWriteFailures = true;
};

// A table whose rows are found by a parent column (a description's column
// enum value): the parent seeks select that parent's rows of the project and
// walk them. Base is the table class beneath, a CQtDbTblRows over the same
// description.
template <class D, class R, class Table, int32_t kParentColumn,
          class Base = CQtDbTblRows<D, R, Table>>
class CQtDbTblParentRows : public Base {
public:
    using Base::Base;

    bool SeekByParentID(int32_t parentId, bool& found) override {
        found = false;
        return this->SeekToFirstRecord(QtColumnName<D>(kParentColumn), parentId, &found);
    }
    bool SeekToNextByParentID(int32_t, bool& found) override {
        return this->SeekToNextRecord(QtColumnName<D>(kParentColumn), found);
    }
};

// Rows that name their owner by the first context value: a write without
// one (-1) is refused and writes nothing, as such a row could never be found
// again. Base is the table class beneath, a CQtDbTblRows over the same
// description.
template <class D, class R, class Table, class Base = CQtDbTblRows<D, R, Table>>
class CQtDbTblOwnedRows : public Base {
public:
    using Base::Base;
    using Base::InsertRecordInDatabase;
    using Base::WriteEachField;

    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                int32_t owner) override {
        return owner != -1 && Base::InsertRecordInDatabase(record, newId, owner);
    }
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId, int32_t owner,
                                int32_t context2) override {
        return owner != -1 && Base::InsertRecordInDatabase(record, newId, owner, context2);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t owner) override {
        return owner != -1 && Base::WriteEachField(record, owner);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t owner, int32_t context2) override {
        return owner != -1 && Base::WriteEachField(record, owner, context2);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t owner, int32_t context2,
                        int32_t newId) override {
        return owner != -1 && Base::WriteEachField(record, owner, context2, newId);
    }
};
