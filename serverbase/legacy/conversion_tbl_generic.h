#pragma once
// CCbDbConversionTblGeneric: the base of every table class of an older
// native format. Such a table is only read: its class hands a bare layout
// (name, field and tag arrays, each ended by an entry without a name) to the
// base's Initialize, binds its own columns in BindFields and fills a current
// record in a non-virtual ReadRecord. No old table has a ProjectID column.
//
//     class CCbDb60TblMessageLog : public CCbDbConversionTblGeneric {
//         bool Initialize(CCurrentDBConnectionMgr* m) override {
//             return CCbDbTblGeneric::Initialize(m, "MSGLOG", kFields, kTags);
//         }
//         bool BindFields() override { return BindField(m_fldMessage, "Message"); }
//     };
//
// The generic record read, write, insert, create and pack all fail: no old
// table supplies the per-column reader or writer they stand on.

#include <cstdint>

#include "serverbase/codebase/cb_db_tbl_generic.h"

class CCbDbConversionTblGeneric : public CCbDbTblGeneric {
public:
    CCbDbConversionTblGeneric() = default;
    ~CCbDbConversionTblGeneric() override = default;

    bool IsProjectTable() override { return false; }

    bool CreateTable() override;
    bool PackDatabaseTable() override;
    bool DeleteCurrentRecordFromDatabase(int32_t recordId) override;
    bool DeleteRecordFromDatabase(int32_t recordId) override;
    bool DeleteAllRecords() override;
    bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId, int32_t context1,
                               int32_t context2) override;
    bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                               int32_t context) override;
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t recordId,
                                int32_t context) override;
    bool ReadCurrentRecord(CItemWithDBRecordId* record) override;
    void InsertDefaultRecords() override {}

    // Seeks the first live row whose key on the tag is the number, and the
    // next live row with the same key.
    bool SeekByKey(nbcb::TAG4* tag, int32_t key, bool& found) {
        return SeekByTag(tag, static_cast<double>(key), found);
    }
    bool SeekToNextRecord(int32_t key, bool& found) {
        return SeekToNextRecordByKey(static_cast<double>(key), found);
    }
    using CCbDbTblGeneric::SeekToNextRecord;

    // C and M columns of the old formats, trailing blanks removed (L and T
    // read through the field's own GetLogical and GetDateTime).
    static const char* ReadText(CNBField4& field, CNBString& target);
    static const char* ReadMemo(CNBField4Memo& field, CNBString& target);
};

class CListReport;
class CListWindowAttribute;

// Old list reports and list windows name ten issue fields by 200..209: they
// become 54..63. False, leaving the code, for any other code or no output.
bool MapOldListFieldCode(int32_t code, int32_t* mapped);
// The shown fields of a list report of issues (kind to show 0); a report of
// any other kind is left as it is.
void MapListReportFieldCodes(CListReport& report);
// Every column of the list-window settings.
void MapListColumnFieldCodes(CListWindowAttribute& settings);
