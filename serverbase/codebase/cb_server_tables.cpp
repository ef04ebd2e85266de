#include "serverbase/codebase/cb_server_tables.h"

#include "common/time/date_time.h"

// NBDBS

bool CCbDbTblNBDatabase::SetListOrder(int32_t order) {
    return OnCurrentRow(false, [&] {
        MarkRecordModified();
        return Column(D::ListOrder).AssignLong(order) && StoreAtOnce(GetRecordID());
    });
}

int16_t CCbDbTblNBDatabase::GetListOrder() {
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::ListOrder).GetLong()); });
}

bool CCbDbTblNBDatabase::GetCompactOnce() {
    return OnCurrentRow(false, [&] { return Column(D::CompOnce).GetLogical(); });
}

bool CCbDbTblNBDatabase::SetCompactOnce(bool flag) {
    return OnCurrentRow(false, [&] { return Column(D::CompOnce).AssignLogical(flag); });
}

const char* CCbDbTblNBDatabase::GetStrProjectName(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return Column(D::NBProjName).GetString(target); });
}

const char* CCbDbTblNBDatabase::GetDbPath(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] {
        Column(D::DbPath).GetString(target);
        target.TrimRightChars(". ");
        return target.GetText();
    });
}

int16_t CCbDbTblNBDatabase::GetProjectType() {
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::ProjType).GetLong()); });
}

int32_t CCbDbTblNBDatabase::GetRDMSConnectionID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::RDBMSConn).GetLong(); });
}

const char* CCbDbTblNBDatabase::GetProjectUUID(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return Column(D::NBProjUUID).GetString(target); });
}

// MSGLOG

bool CCbDbTblMessageLog::InitializeNextAvailableValues() {
    // A rollback of the connection's transaction must keep the log's entries.
    return nbcb::d4outsideTran(GetDataFile(), 1) == nbcb::kOk;
}

int16_t CCbDbTblMessageLog::GetLogLevel() {
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::LogLevel).GetLong()); });
}

bool CCbDbTblMessageLog::GetLogDate(CHVBaseDateTime& target) {
    return OnCurrentRow(false,
                        [&] { return ReadDateTimeField(Column(D::LogDate), &target) != nullptr; });
}

bool CCbDbTblMessageLog::AddLogMessage(int32_t& recordId, int32_t kind, const char* text,
                                       int32_t errorNumber, const char* databaseName,
                                       const char* userName, const CHVBaseDateTime* when,
                                       CDbConnection*) {
    try {
        CNBLogMessage entry;
        FillLogEntry(entry, kind, text, errorNumber, databaseName, userName, when);

        // A recalled id of a deleted entry takes the new one in place.
        return WriteRecordToDatabase(&entry, recordId, 0);
    } catch (...) {
        recordId = -1;
        return false;
    }
}

bool CCbDbTblMessageLog::ClearLog() {
    try {
        Top();
        while (!Eof()) {
            MarkRecordModified();
            DeleteCurrentRecord();
            if (!Skip(1)) {
                break;
            }
        }
    } catch (...) {
    }
    return true;
}

bool CCbDbTblMessageLog::ClearLogByDate(const CHVBaseDateTime& when) {
    return Guarded("ClearLogByDate", [&] {
        bool deleted = true;
        // Deleting seeks by record id: walk in that order so the skip goes on
        // from the deleted row.
        SelectTag(Tag(0));
        Top();
        while (!Eof() && deleted) {
            if (!IsDeleted()) {
                CHVDateTime logDate;
                ReadDateTimeField(Column(D::LogDate), &logDate);
                if (when.Compare(logDate, true) >= 0) {
                    deleted = DeleteRecordFromDatabase(GetRecordID());
                }
            }
            if (!Skip(1)) {
                break;
            }
        }
        return deleted;
    });
}

bool CCbDbTblMessageLog::ListLiveRecordIds(std::vector<int32_t>& ids) {
    ids.clear();
    bool ascending = true;
    const bool ok = Guarded("ListLiveRecordIds", [&] {
        return nbcb::d4scanLong(GetDataFile(), Column(D::idRecord).Handle(),
                                [&](uint32_t, bool deleted, int32_t id) {
                                    if (deleted) {
                                        return true;
                                    }
                                    ascending = ids.empty() || id > ids.back();
                                    ids.push_back(id);
                                    return ascending;
                                }) == nbcb::kOk;
    });
    if (!ok || !ascending) {
        ids.clear();
        return false;
    }
    return true;
}

// MAILMSG

bool CCbDbTblMailMessage::WriteEachField(CItemWithDBRecordId* record, int32_t context1,
                                         int32_t context2) {
    if (dynamic_cast<CNBMailMessage*>(record) == nullptr) {
        return false;
    }
    const bool ok = CCbDbTblRows::WriteEachField(record, context1, context2);
    if (record->GetRecordID() != -1 || GetInsertWithGivenID()) {
        return ok;
    }
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    return WriteDateTimeField(Column(D::dateSent), now) && ok;
}

bool CCbDbTblMailMessage::SetNumberOfTries(int16_t tries) {
    return OnCurrentRow(false, [&] { return Column(D::NumOfTries).AssignLong(tries); });
}

bool CCbDbTblMailMessage::SetLastTryDate(const CHVBaseDateTime& when) {
    return OnCurrentRow(false, [&] { return WriteDateTimeField(Column(D::dateLstTry), when); });
}

// MAILRECP

bool CCbDbTblMailRecipient::SetCouldNotSend(bool flag) {
    return OnCurrentRow(false, [&] { return Column(D::CldNotSend).AssignLogical(flag); });
}
